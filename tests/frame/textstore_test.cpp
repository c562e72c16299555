// Object columns held as compact text stores: every operation answers as the same
// column of Scalar cells does, the cells are made once however many threads ask for
// them together, and a write leaves copies made before it untouched.
#include "frame/column.h"
#include "frame/dataframe.h"
#include "frame/groupby.h"
#include "frame/reshape.h"
#include "frame/series.h"
#include "frame/textstore.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

using namespace velmora;
using namespace velmora::frame;

namespace {

using Cells = std::vector<std::optional<std::string>>;   // nullopt: missing

// The cells as a store of several blocks (one builder per `perBlock` cells), the way
// the text reader makes one per range of rows.
ColumnPtr compactColumn(const Cells &cells, size_t perBlock = 3)
{
    std::vector<TextStore::Block> blocks;
    std::vector<std::int32_t> local(cells.size());
    // One builder serves all blocks: its codes count from 0 again after each finish(), so a code
    // means nothing without the block it came from.
    TextBlockBuilder builder;
    std::vector<size_t> blockOf(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        local[i] = cells[i] ? builder.add(*cells[i]) : -1;
        // Taken before the push below, so this is the index the block still being filled will get.
        blockOf[i] = blocks.size();
        // The second condition closes a last, partly filled block. Ten cells at 3 per block give
        // blocks of 3, 3, 3 and 1; without it the last cell would name a block that is not in the
        // table.
        if ((i + 1) % perBlock == 0 || i + 1 == cells.size())
            blocks.push_back(builder.finish());
    }
    auto table = std::make_shared<const TextStore::Table>(std::move(blocks));
    Array<std::int32_t> codes(cells.size());
    // A second pass, because firstOf() needs the finished table. With kCells at 3 per block, cell
    // 3 ("b") has local code 0 in block 1; block 0 holds "b" and "a", so its code in the table is
    // 2 + 0 = 2. Missing cells stay -1 and are not shifted.
    for (size_t i = 0; i < cells.size(); ++i)
        codes[i] = local[i] < 0 ? -1 : std::int32_t(table->firstOf(blockOf[i]) + local[i]);
    return Column::compactTexts(TextStore(table, std::move(codes)));
}

ColumnPtr scalarColumn(const Cells &cells)
{
    std::vector<Scalar> v;
    for (const auto &c : cells)
        v.push_back(c ? Scalar(QString::fromStdString(*c)) : Scalar::nan());
    return Column::object(std::move(v));
}

// Type and every cell's repr, or the error's text.
std::string describe(const std::function<ColumnPtr()> &make)
{
    // An exception becomes part of the answer, so a case that fails must fail with the same text
    // in both forms, as when taking position 10 of ten cells.
    try {
        const ColumnPtr c = make();
        std::string out = c->dtypeName().toStdString() + ":";
        // The "?" comes from isna(), the text before it from at(), so the two ways of asking about
        // a cell are compared separately.
        for (std::int64_t i = 0; i < c->size(); ++i)
            out += " " + c->at(i).repr().toStdString() + (c->isna(i) ? "?" : "");
        return out;
    } catch (const std::exception &e) {
        return std::string("error: ") + e.what();
    }
}

std::string describe(const DataFrame &df)
{
    // Column names, then one line per row with its index label and cells. Column types are not
    // part of it, and nothing is caught here: an operation that throws fails the test.
    std::string out = df.columns().toStringList().join(u'|').toStdString();
    for (std::int64_t i = 0; i < df.rows(); ++i) {
        out += "\n" + df.index().at(i).repr().toStdString();
        for (std::int64_t j = 0; j < df.cols(); ++j)
            out += " " + df.iat(i, j).repr().toStdString();
    }
    return out;
}

// "b" repeats at 0, 3 and 7, and the empty text at 6 must stay distinct from the missing cells at
// 2 and 8. The tests rely on these positions and on there being ten cells, so a change here means
// changing their masks, positions and number columns too.
const Cells kCells = {"b", "a", std::nullopt, "b", "中文", "a,b", "", "b", std::nullopt, "z"};

} // namespace

TEST(TextStoreColumn, AnswersAsTheColumnOfScalarCells)
{
    // Out of order, with the last cell first and cell 4 twice.
    const std::vector<std::int64_t> positions = {9, 0, 2, 4, 4, 7};
    // Here -1 asks for a missing cell, whereas the other entries are positions.
    const std::vector<std::int64_t> withMissing = {-1, 3, 2, -1, 5};
    // One flag per cell; keeps 0, 2, 3, 6, 7 and 8, so both missing cells and the empty text pass
    // through.
    const std::vector<std::uint8_t> keep = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
    struct Case {
        const char *what;
        std::function<ColumnPtr(const ColumnPtr &)> op;
    };
    const std::vector<Case> cases = {
        {"itself", [](const ColumnPtr &c) { return c; }},
        {"copy", [](const ColumnPtr &c) { return c->copy(); }},
        {"take", [&](const ColumnPtr &c) { return c->take(positions); }},
        {"take outside", [](const ColumnPtr &c) { return c->take(std::vector<std::int64_t>{10}); }},
        {"take with fill", [&](const ColumnPtr &c) { return c->takeWithFill(withMissing); }},
        {"filter", [&](const ColumnPtr &c) { return c->filter(keep); }},
        {"slice", [](const ColumnPtr &c) { return c->slice(3, 4); }},
        {"slice past the end", [](const ColumnPtr &c) { return c->slice(8, 9); }},
        {"astype object", [](const ColumnPtr &c) { return c->astype(DType::Object); }},
        {"astype str", [](const ColumnPtr &c) { return c->astype(QStringLiteral("str")); }},
        {"astype category", [](const ColumnPtr &c) { return c->astype(DType::Category); }},
        {"astype float", [](const ColumnPtr &c) { return c->astype(DType::Float64); }},
        {"astype bool", [](const ColumnPtr &c) { return c->astype(DType::Bool); }},
        {"sort order", [](const ColumnPtr &c) {
             // Positions are wrapped in an int64 column so that describe() can compare them like
             // any other result.
             const std::vector<std::int64_t> p = argsortStable(*c, false);
             return Column::int64(std::vector<std::int64_t>(p.begin(), p.end()));
         }},
        {"group codes", [](const ColumnPtr &c) {
             const Grouping g = factorize(*c);
             return Column::int64(std::vector<std::int64_t>(g.codes.begin(), g.codes.end()));
         }},
        {"isna mask", [](const ColumnPtr &c) { return Column::boolean(c->isnaMask()); }},
        {"missing, max", [](const ColumnPtr &c) { return Column::fromScalars({c->hasMissing(), c->max(true)}); }},
        {"set a cell", [](const ColumnPtr &c) {
             // Writes to a copy, and returns it whatever trySet() answers: the cells show whether
             // the write took place.
             const ColumnPtr w = c->copy();
             w->trySet(1, Scalar(QStringLiteral("new")));
             return w;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = describe([&] { return c.op(scalarColumn(kCells)); });
        // At 1 or 3 per block "b" is held three times, under codes 0, 2 and 6; at 100 all cells
        // share one block and "b" is code 0 throughout. Sorting, grouping and the rest must
        // therefore go by the text, not the code. Each run builds a fresh column, so no case sees
        // cells made by an earlier one.
        for (size_t perBlock : {1, 3, 100})
            EXPECT_EQ(describe([&] { return c.op(compactColumn(kCells, perBlock)); }), expected) << perBlock << " per block";
    }
    // Equality with either form, and a difference in one cell or one missing value.
    Cells other = kCells;
    // A leading part of the text it replaces, so a comparison that stopped at the shorter length
    // would miss the difference.
    other[4] = "中";
    Cells lessMissing = kCells;
    // The text "nan" must not pass for a missing cell.
    lessMissing[2] = "nan";
    for (const ColumnPtr &a : {compactColumn(kCells), scalarColumn(kCells)}) {
        EXPECT_TRUE(compactColumn(kCells, 1)->equals(*a));
        EXPECT_TRUE(a->equals(*compactColumn(kCells, 2)));
        EXPECT_FALSE(compactColumn(other)->equals(*a));
        EXPECT_FALSE(a->equals(*compactColumn(lessMissing)));
    }
}

TEST(TextStoreColumn, FrameOperationsAsWithScalarCells)
{
    // The numbers are paired with the ten cells by position: "b" stands in rows 0, 3 and 7, so its
    // group sum is 5 + 4 + 2 = 11.
    auto frameOf = [](const ColumnPtr &texts) {
        return DataFrame::fromColumns({{Scalar("t"), ColumnInput(texts)},
                                       {Scalar("v"), ColumnInput(Column::int64(std::vector<std::int64_t>{5, 3, 1, 4, 1, 5, 9, 2, 6, 5}))}});
    };
    struct Case {
        const char *what;
        std::function<DataFrame(const DataFrame &)> op;
    };
    const std::vector<Case> cases = {
        {"dropna", [](const DataFrame &df) { return df.dropna(); }},
        {"sort by text", [](const DataFrame &df) { return df.sort_values({Scalar("t")}); }},
        {"take", [](const DataFrame &df) { return df.take({3, 3, 0}); }},
        {"value counts", [](const DataFrame &df) {
             // Values and counts are put into a frame so that one describe() serves all cases.
             const ValueCounts vc = value_counts(*df.columnAt(0));
             return DataFrame::fromColumns({{Scalar("t"), ColumnInput(vc.values)}, {Scalar("n"), ColumnInput(vc.counts)}});
         }},
        {"group sums", [](const DataFrame &df) { return GroupBy(df, {Scalar("t")}).agg(Agg::Sum); }},
        {"merge on text", [](const DataFrame &df) {
             // The right side is rows 0 and 5, "b" and "a,b", so all three "b" rows on the left
             // match the same right row.
             MergeOptions o;
             o.on = std::vector<Scalar>{Scalar("t")};
             return merge(df, df.take({0, 5}), o);
         }},
        {"set a cell", [](const DataFrame &df) {
             DataFrame c = df.copy();
             c.setIat(0, 0, Scalar(QStringLiteral("y")));
             return c;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(c.op(frameOf(compactColumn(kCells)))), describe(c.op(frameOf(scalarColumn(kCells)))));
    }
}

TEST(TextStoreColumn, LongFramesKeepTheTextsCompact)
{
    // Long enough that the frame's row operations go range by range on the threads,
    // beside a column of Scalar cells.
    Cells texts;
    std::vector<Scalar> other;
    std::vector<std::uint8_t> mask, few;
    for (int i = 0; i < 60000; ++i) {
        // Every fifth text is missing, 12000 of 60000. The column beside it has no missing cell,
        // so dropna must decide by the compact column alone and leave 48000 rows.
        texts.push_back(i % 5 == 0 ? std::nullopt : std::optional<std::string>("r" + std::to_string(i % 777)));
        other.push_back(i % 2 ? Scalar(std::int64_t(i)) : Scalar(QStringLiteral("o%1").arg(i)));
        // This mask keeps 40000 rows, the other only 5455, for the two filter cases.
        mask.push_back(i % 3 != 0);
        few.push_back(i % 11 == 0);
    }
    std::vector<std::int64_t> backwards(texts.size());
    for (size_t i = 0; i < backwards.size(); ++i)
        backwards[i] = std::int64_t(backwards.size() - 1 - i);
    auto frameOf = [&](const ColumnPtr &t) {
        return DataFrame::fromColumns({{Scalar("t"), ColumnInput(t)}, {Scalar("o"), ColumnInput(Column::object(other))}});
    };
    const std::vector<std::pair<const char *, std::function<DataFrame(const DataFrame &)>>> cases = {
        {"take", [&](const DataFrame &df) { return df.take(backwards); }},
        {"filter, most rows", [&](const DataFrame &df) { return df.filter(mask); }},
        {"filter, few rows", [&](const DataFrame &df) { return df.filter(few); }},
        {"copy", [](const DataFrame &df) { return df.copy(); }},
        {"dropna", [](const DataFrame &df) { return df.dropna(); }},
    };
    for (const auto &[what, op] : cases) {
        SCOPED_TRACE(what);
        const DataFrame fromCompact = op(frameOf(compactColumn(texts, 7000)));
        // Equal contents would also be found if the operation had turned the texts into Scalar
        // cells; only this line notices that.
        EXPECT_NE(fromCompact.columnAt(0)->textStore(), nullptr);
        EXPECT_EQ(describe(fromCompact), describe(op(frameOf(scalarColumn(texts)))));
    }
}

TEST(TextStoreColumn, CellsMadeOnceForThreadsReadingTogether)
{
    Cells cells;
    // The checks below depend on this pattern: cell 1 is "t1", 7 is missing, 999 is "t999", and
    // cells 2 and 1002 are both "t2".
    for (int i = 0; i < 200000; ++i)
        cells.push_back(i % 7 == 0 ? std::nullopt : std::optional<std::string>("t" + std::to_string(i % 1000)));
    const ColumnPtr expected = scalarColumn(cells);
    // The cells of a column can be made for the first time only once, so each round starts with a
    // new one.
    for (int round = 0; round < 4; ++round) {
        const ColumnPtr c = compactColumn(cells, 30000);
        // Copied while the column has only its store; it is read after the threads have made the
        // cells of the original.
        const ColumnPtr earlyCopy = std::make_shared<Column>(*c);
        std::vector<const void *> seen(8);
        // Bytes rather than vector<bool>, whose packed bits would make threads writing
        // neighbouring results race with each other.
        std::vector<std::uint8_t> same(8);
        std::vector<std::thread> readers;
        for (size_t t = 0; t < seen.size(); ++t)
            readers.emplace_back([&, t] {
                // Each reader reaches the cells another way; all must get the one whole vector.
                const std::vector<Scalar> &v = t % 3 == 0 ? c->obj()
                                               : t % 3 == 1 ? std::get<std::vector<Scalar>>(c->storage())
                                                            : c->visit([](const auto &s) -> const std::vector<Scalar> & {
                                                                  // The lambda names a reference as its return type;
                                                                  // with a deduced type it would return a copy, and
                                                                  // the address compared below would not be that of
                                                                  // the column's own vector.
                                                                  if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::vector<Scalar>>)
                                                                      return s;
                                                                  else
                                                                      throw std::logic_error("not object cells");
                                                              });
                // Each reader writes only its own slot, and the results are checked after the
                // join, so no lock is needed.
                seen[t] = &v;
                same[t] = v.size() == cells.size() && v[1].toText() == u"t1" && v[7].isMissing() && c->at(999).toText() == u"t999";
            });
        for (std::thread &r : readers)
            r.join();
        for (size_t t = 0; t < seen.size(); ++t) {
            EXPECT_EQ(seen[t], seen[0]) << "reader " << t;
            EXPECT_TRUE(same[t]) << "reader " << t;
        }
        EXPECT_TRUE(c->equals(*expected));
        // Equal texts share one buffer.
        EXPECT_EQ(c->obj()[2].toText().constData(), c->obj()[1002].toText().constData());
        // A copy made before the cells were there, and one made after, read the same.
        EXPECT_TRUE(earlyCopy->equals(*expected));
        EXPECT_TRUE(std::make_shared<Column>(*c)->equals(*expected));
    }
}

TEST(TextStoreColumn, AWriteLeavesEarlierCopiesAsTheyWere)
{
    const ColumnPtr c = compactColumn(kCells);
    // Both are made while the column is still compact, before the first write.
    const ColumnPtr copied = c->copy(), taken = c->take(std::vector<std::int64_t>{0, 1});
    ASSERT_TRUE(c->trySet(0, Scalar(QStringLiteral("w"))));
    EXPECT_EQ(c->textStore(), nullptr);
    EXPECT_EQ(c->at(0).toText(), u"w");
    // A second write, through the vector itself. It puts a number among the texts, which the store
    // could not hold.
    c->obj()[1] = Scalar(std::int64_t(3));
    // The first 22 characters cover the type and cells 0 to 3: both writes, and the untouched
    // missing cell and "b" after them.
    EXPECT_EQ(describe([&] { return c; }).substr(0, 22), "object: 'w' 3 nan? 'b'");
    for (const ColumnPtr &kept : {copied, taken}) {
        EXPECT_EQ(kept->at(0).toText(), u"b");
        EXPECT_EQ(kept->at(1).toText(), u"a");
    }
}

TEST(TextStore, CodesCheckedAndRepeatsHeldOnce)
{
    TextBlockBuilder b;
    EXPECT_EQ(b.add("x"), 0);
    EXPECT_EQ(b.add(""), 1);
    EXPECT_EQ(b.add("x"), 0);
    EXPECT_EQ(b.add(""), 1);
    EXPECT_EQ(b.count(), 2);
    // Empty blocks on either side must not shift the numbering: codes 0 and 1 still find the texts
    // of the middle block.
    auto table = std::make_shared<const TextStore::Table>(std::vector<TextStore::Block>{TextStore::Block{}, b.finish(), TextStore::Block{}});
    EXPECT_EQ(table->count(), 2);
    EXPECT_EQ(table->text(0), "x");
    EXPECT_EQ(table->text(1), "");
    // With two texts the valid codes are -1 (missing), 0 and 1, so these are the nearest bad ones
    // on each side. They come after a good code, so checking just the first would not do.
    for (std::int32_t bad : {-2, 2})
        EXPECT_THROW(TextStore(table, Array<std::int32_t>{0, bad}), ValueError) << bad;
    EXPECT_THROW(TextStore(nullptr, Array<std::int32_t>{}), ValueError);

    // Distinct texts: the builder stops looking them up, every one is an entry of its own.
    TextBlockBuilder distinct;
    for (int i = 0; i < 20000; ++i)
        distinct.add(std::to_string(i));
    // "7" is already held, yet it gets a new entry, hence 20001. Equal texts can thus have
    // different codes even within one block.
    distinct.add("7");
    EXPECT_EQ(distinct.count(), 20001);
    // Texts that repeat are held once, as many as there are.
    TextBlockBuilder few;
    // The first 3000 texts are all new before any repeats, and the builder must still be looking
    // texts up by then.
    for (int i = 0; i < 100000; ++i)
        few.add("k" + std::to_string(i % 3000));
    EXPECT_EQ(few.count(), 3000);
}
