// Long columns and frames, which take, filter, copy and merge work on over row ranges
// on several threads: every result is checked cell by cell against what the rows ask
// for, read one at a time from the inputs.
#include "frame/groupby.h"
#include "frame/reshape.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <random>

using namespace velmora;
using namespace velmora::frame;

namespace {

const double NaN = std::nan("");
constexpr std::int64_t kRows = 300'001;   // several ranges for plain and for object columns

// One long column of each storage kind, with missing values where the type holds them.
std::vector<std::pair<const char *, ColumnPtr>> longColumns()
{
    std::mt19937_64 rng(7);
    std::vector<double> f64(kRows);
    std::vector<float> f32(kRows);
    std::vector<std::int64_t> i64(kRows), ns(kRows);
    std::vector<std::uint8_t> b(kRows);
    std::vector<Scalar> obj(kRows);
    std::vector<std::int32_t> codes(kRows);
    for (std::int64_t i = 0; i < kRows; ++i) {
        const std::uint64_t r = rng();
        f64[size_t(i)] = r % 97 == 0 ? NaN : double(r % 100000) / 8;
        f32[size_t(i)] = r % 89 == 0 ? std::nanf("") : float(r % 1000) / 4;
        i64[size_t(i)] = std::int64_t(r % 1000003) - 500000;
        ns[size_t(i)] = r % 83 == 0 ? NaT : std::int64_t(r % 1'000'000) * 1'000'000'000;
        b[size_t(i)] = r & 1;
        switch (r % 5) {
        case 0: obj[size_t(i)] = Scalar(); break;
        case 1: obj[size_t(i)] = Scalar::nan(); break;
        case 2: obj[size_t(i)] = Scalar(std::int64_t(r % 50)); break;
        default: obj[size_t(i)] = Scalar(QStringLiteral("t%1").arg(r % 1000)); break;
        }
        codes[size_t(i)] = r % 71 == 0 ? -1 : std::int32_t(r % 3);
    }
    auto cats = std::make_shared<Categories>();
    cats->values = {Scalar("u"), Scalar("v"), Scalar("w")};
    return {{"float64", Column::float64(std::move(f64))}, {"float32", Column::float32(std::move(f32))},
            {"int64", Column::int64(std::move(i64))},     {"bool", Column::boolean(std::move(b))},
            {"object", Column::object(std::move(obj))},   {"datetime", Column::datetime(std::move(ns))},
            {"category", Column::category(std::move(codes), cats)}};
}

// The first row (or -1) whose cell differs from the expected cell; sameLabel makes
// missing values equal each other.
std::int64_t firstDifference(const Column &got, const std::function<Scalar(std::int64_t)> &want, std::int64_t n)
{
    if (got.size() != n) return -2;
    for (std::int64_t i = 0; i < n; ++i) {
        const Scalar g = got.at(i), w = want(i);
        if (!g.sameLabel(w) || g.kind() != w.kind()) return i;
    }
    return -1;
}

struct Masks {
    const char *name;
    std::vector<std::uint8_t> keep;
};

std::vector<Masks> masks(std::int64_t n)
{
    std::mt19937_64 rng(11);
    const size_t m = size_t(n);
    std::vector<std::uint8_t> half(m), few(m), none(m, 0), all(m, 1), edges(m, 0);
    for (auto &k : half) k = rng() % 2;
    for (auto &k : few) k = rng() % 10 == 0;
    // Kept rows only at the first and last row and around the multiples of 64, where
    // ranges begin and end.
    for (std::int64_t i = 0; i < n; ++i) edges[size_t(i)] = i % 64 == 0 || i % 64 == 63 || i == n - 1;
    return {{"half", half}, {"few", few}, {"none", none}, {"all", all}, {"edges", edges}};
}

} // namespace

TEST(LongColumns, TakeFilterAndCopyGiveTheRowsAsked)
{
    std::mt19937_64 rng(3);
    std::vector<std::int64_t> positions(kRows + 12345), withHoles(kRows);
    for (auto &p : positions) p = std::int64_t(rng() % kRows);
    for (auto &p : withHoles) p = rng() % 13 == 0 ? -1 : std::int64_t(rng() % kRows);
    for (const auto &[name, c] : longColumns()) {
        SCOPED_TRACE(name);
        const ColumnPtr taken = c->take(positions);
        EXPECT_EQ(taken->dtype(), c->dtype());
        EXPECT_EQ(firstDifference(*taken, [&](std::int64_t i) { return c->at(positions[size_t(i)]); }, std::int64_t(positions.size())), -1);
        // A missing value where the position is -1; int64 becomes float64 and bool object.
        const ColumnPtr filled = c->takeWithFill(withHoles);
        const DType filledType = c->dtype() == DType::Int64 ? DType::Float64 : c->dtype() == DType::Bool ? DType::Object : c->dtype();
        EXPECT_EQ(filled->dtype(), filledType);
        const Scalar missing = c->dtype() == DType::Datetime ? Scalar::nat() : Scalar::nan();
        EXPECT_EQ(firstDifference(*filled,
                                  [&](std::int64_t i) {
                                      const std::int64_t p = withHoles[size_t(i)];
                                      if (p < 0) return missing;
                                      const Scalar v = c->at(p);
                                      return c->dtype() == DType::Int64 ? Scalar(double(v.toInt())) : v;
                                  },
                                  kRows),
                  -1);
        // Without a -1 the type stays.
        EXPECT_EQ(c->takeWithFill(positions)->dtype(), c->dtype());
        for (const Masks &m : masks(kRows)) {
            SCOPED_TRACE(m.name);
            std::vector<std::int64_t> kept;
            for (std::int64_t i = 0; i < kRows; ++i)
                if (m.keep[size_t(i)]) kept.push_back(i);
            const ColumnPtr f = c->filter(m.keep);
            EXPECT_EQ(f->dtype(), c->dtype());
            EXPECT_EQ(firstDifference(*f, [&](std::int64_t i) { return c->at(kept[size_t(i)]); }, std::int64_t(kept.size())), -1);
        }
        const ColumnPtr copied = c->copy();
        EXPECT_TRUE(copied->equals(*c));
        EXPECT_NE(&copied->storage(), &c->storage());
    }
}

// The permutation a stable comparison sort gives, missing values last in row order.
std::vector<std::int64_t> comparisonOrder(const Column &c, bool ascending, std::vector<std::int64_t> perm)
{
    std::vector<Scalar> cells(static_cast<size_t>(c.size()));
    for (std::int64_t i = 0; i < c.size(); ++i) cells[size_t(i)] = c.at(i);
    const auto present = std::stable_partition(perm.begin(), perm.end(), [&](std::int64_t p) { return !cells[size_t(p)].isMissing(); });
    std::stable_sort(perm.begin(), present, [&](std::int64_t a, std::int64_t b) {
        const int cmp = cells[size_t(a)].compare(cells[size_t(b)]);
        return ascending ? cmp < 0 : cmp > 0;
    });
    return perm;
}

TEST(LongColumns, SortsAgreeWithAStableComparisonSort)
{
    // Long enough for the digit passes on the threads; keys spread widely, bunched in a
    // few digits (as normal numbers are), heavily repeated, all alike, and negative.
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> spread(kRows), bunched(kRows);
    std::vector<std::int64_t> few(kRows), same(kRows, 42), wide(kRows);
    for (std::int64_t i = 0; i < kRows; ++i) {
        const std::uint64_t r = rng();
        spread[size_t(i)] = r % 61 == 0 ? NaN : std::ldexp(double(r % 1000) - 500.0, int(r % 200) - 100);
        bunched[size_t(i)] = r % 53 == 0 ? NaN : r % 29 == 0 ? -0.0 : normal(rng);
        few[size_t(i)] = std::int64_t(r % 5) - 2;
        wide[size_t(i)] = std::int64_t(rng());
    }
    std::vector<std::pair<const char *, ColumnPtr>> cases = longColumns();
    cases.erase(std::remove_if(cases.begin(), cases.end(), [](const auto &c) { return c.second->dtype() == DType::Object; }),
                cases.end());
    cases.insert(cases.end(), {{"spread floats", Column::float64(spread)},
                               {"normal floats", Column::float64(bunched)},
                               {"five ints", Column::int64(few)},
                               {"one int", Column::int64(same)},
                               {"any int", Column::int64(wide)}});
    std::vector<std::int64_t> identity(kRows), shuffled(kRows);
    std::iota(identity.begin(), identity.end(), 0);
    shuffled = identity;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (const auto &[name, c] : cases)
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(name) + (ascending ? " ascending" : " descending"));
            EXPECT_EQ(argsortStable(*c, ascending), comparisonOrder(*c, ascending, identity));
            if (!ascending) continue;
            // A later pass of a sort by several keys starts from another order.
            std::vector<std::int64_t> perm = shuffled;
            stableSortBy(*c, ascending, perm);
            EXPECT_EQ(perm, comparisonOrder(*c, ascending, shuffled));
        }
}

TEST(LongColumns, PositionsOutsideTheColumnAreRefused)
{
    const ColumnPtr c = Column::float64(std::vector<double>(kRows, 1.0));
    std::vector<std::int64_t> positions(kRows, 0);
    positions[200'000] = kRows;
    const struct {
        std::int64_t bad;
        bool fill;
        const char *message;
    } cases[] = {{kRows, false, "index 300001 is out of bounds for axis 0 with size 300001"},
                 {-1, false, "index -1 is out of bounds for axis 0 with size 300001"},
                 {-2, true, "index -2 is out of bounds for axis 0 with size 300001"},
                 {kRows + 5, true, "index 300006 is out of bounds for axis 0 with size 300001"}};
    for (const auto &k : cases) {
        positions[200'000] = k.bad;
        try {
            (void)(k.fill ? c->takeWithFill(positions) : c->take(positions));
            ADD_FAILURE() << k.bad;
        } catch (const IndexError &e) {
            EXPECT_EQ(e.message().toStdString(), k.message);
        }
    }
}

TEST(LongFrames, FilterTakeAndCopyKeepRowLabelsAndCells)
{
    // Frames with an object column share its cells out over the threads; frames of
    // plain columns go a column per thread.
    const auto columns = longColumns();
    std::vector<std::pair<Scalar, ColumnInput>> withObjects, plain;
    for (const auto &[name, c] : columns) {
        withObjects.emplace_back(Scalar(name), ColumnInput(c));
        if (c->dtype() != DType::Object) plain.emplace_back(Scalar(name), ColumnInput(c));
    }
    const struct {
        const char *name;
        Index index;
    } indexes[] = {{"default", Index::range(kRows)},
                   {"stepped", Index::range(10, 10 + 3 * kRows, 3)},
                   {"labels", Index(columns[4].second)}};
    std::mt19937_64 rng(5);
    std::vector<std::int64_t> positions(kRows / 2);
    for (auto &p : positions) p = std::int64_t(rng() % kRows);
    for (const auto *in : {&withObjects, &plain})
    for (const auto &ix : indexes) {
        SCOPED_TRACE(std::string(ix.name) + (in == &withObjects ? " with objects" : " plain"));
        const DataFrame df = DataFrame::fromColumns(*in, ix.index);
        auto expectRows = [&](const DataFrame &got, const std::vector<std::int64_t> &rows) {
            ASSERT_EQ(got.rows(), std::int64_t(rows.size()));
            EXPECT_EQ(got.dtypes(), df.dtypes());
            EXPECT_EQ(got.columns().toStringList(), df.columns().toStringList());
            for (std::int64_t j = 0; j < df.cols(); ++j)
                EXPECT_EQ(firstDifference(*got.columnAt(j), [&](std::int64_t i) { return df.iat(rows[size_t(i)], j); },
                                          got.rows()),
                          -1)
                    << df.columns().at(j).str().toStdString();
            EXPECT_EQ(firstDifference(*got.index().values(), [&](std::int64_t i) { return df.index().at(rows[size_t(i)]); },
                                      got.rows()),
                      -1);
        };
        for (const Masks &m : masks(kRows)) {
            SCOPED_TRACE(m.name);
            std::vector<std::int64_t> kept;
            for (std::int64_t i = 0; i < kRows; ++i)
                if (m.keep[size_t(i)]) kept.push_back(i);
            expectRows(df.filter(m.keep), kept);
        }
        expectRows(df.take(positions), positions);
        std::vector<std::int64_t> all(static_cast<size_t>(kRows));
        for (std::int64_t i = 0; i < kRows; ++i) all[size_t(i)] = i;
        // A deep copy holds its own arrays: writing into it leaves the frame alone, and
        // letting it go leaves the frame's cells as they were.
        {
            DataFrame copied = df.copy(true);
            expectRows(copied, all);
            copied.setIat(7, 0, Scalar(-1.0));
            copied.setIat(9, 2, Scalar(std::int64_t(-7)));
            EXPECT_NE(df.iat(7, 0).str(), "-1.0");
            EXPECT_NE(df.iat(9, 2).str(), "-7");
            if (in == &withObjects) {
                copied.setIat(9, 4, Scalar("changed"));
                EXPECT_NE(df.iat(9, 4).str(), "changed");
            }
        }
        expectRows(df, all);
    }
}

namespace {

// What a merge on the key "k" must give, worked out row by row from pandas' rules:
// left and right joins keep their side's rows in order; inner and outer joins take the
// keys in order of first appearance, left first; sorted joins take the keys in order,
// missing keys last, with a right join's matches right-major; a missing key matches
// a missing key.
std::vector<std::pair<std::int64_t, std::int64_t>> expectedRows(const std::vector<double> &lk, const std::vector<double> &rk,
                                                                 MergeHow how, bool sort)
{
    // Keys as ordered values; NaN as the largest, so that it sorts last.
    auto keyOf = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; };
    std::map<double, std::vector<std::int64_t>> L, R;
    std::vector<double> appearance;
    auto note = [&](double k) {
        if (!L.count(k) && !R.count(k)) appearance.push_back(k);
    };
    for (size_t i = 0; i < lk.size(); ++i) {
        note(keyOf(lk[i]));
        L[keyOf(lk[i])].push_back(std::int64_t(i));
    }
    for (size_t i = 0; i < rk.size(); ++i) {
        note(keyOf(rk[i]));
        R[keyOf(rk[i])].push_back(std::int64_t(i));
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    auto rowsOf = [](const std::map<double, std::vector<std::int64_t>> &m, double k) {
        const auto it = m.find(k);
        return it == m.end() ? std::vector<std::int64_t>{} : it->second;
    };
    if (!sort && how == MergeHow::Left) {
        for (size_t i = 0; i < lk.size(); ++i) {
            const auto r = rowsOf(R, keyOf(lk[i]));
            if (r.empty()) out.emplace_back(i, -1);
            for (std::int64_t b : r) out.emplace_back(i, b);
        }
        return out;
    }
    if (!sort && how == MergeHow::Right) {
        for (size_t i = 0; i < rk.size(); ++i) {
            const auto l = rowsOf(L, keyOf(rk[i]));
            if (l.empty()) out.emplace_back(-1, i);
            for (std::int64_t a : l) out.emplace_back(a, i);
        }
        return out;
    }
    std::vector<double> keys = appearance;
    if (sort) std::sort(keys.begin(), keys.end());
    for (double k : keys) {
        const auto l = rowsOf(L, k), r = rowsOf(R, k);
        if (!l.empty() && !r.empty()) {
            if (how == MergeHow::Right)
                for (std::int64_t b : r)
                    for (std::int64_t a : l) out.emplace_back(a, b);
            else
                for (std::int64_t a : l)
                    for (std::int64_t b : r) out.emplace_back(a, b);
        } else if (!l.empty() && (how == MergeHow::Left || how == MergeHow::Outer)) {
            for (std::int64_t a : l) out.emplace_back(a, -1);
        } else if (!r.empty() && (how == MergeHow::Right || how == MergeHow::Outer)) {
            for (std::int64_t b : r) out.emplace_back(-1, b);
        }
    }
    return out;
}

} // namespace

TEST(LongFrames, MergesMatchTheRowsOfEveryJoin)
{
    // Left: many rows, keys repeated, some missing, some without a partner; right: a
    // few rows with repeated and missing keys and keys only it has.
    std::mt19937_64 rng(21);
    const std::int64_t nl = 150'000, nr = 300;
    std::vector<double> lk(nl), rk(nr), w(nr);
    std::vector<std::int64_t> v(nl);
    std::vector<Scalar> s(nl);
    for (std::int64_t i = 0; i < nl; ++i) {
        const std::uint64_t r = rng();
        lk[size_t(i)] = r % 101 == 0 ? NaN : double(r % 260);
        v[size_t(i)] = std::int64_t(r % 1000);
        s[size_t(i)] = r % 7 == 0 ? Scalar() : Scalar(QStringLiteral("s%1").arg(r % 100));
    }
    for (std::int64_t i = 0; i < nr; ++i) {
        rk[size_t(i)] = i % 50 == 0 ? NaN : double(rng() % 250 + 40);
        w[size_t(i)] = double(i) / 4;
    }
    const DataFrame left = DataFrame::fromColumns({{"k", ColumnInput(lk)}, {"s", ColumnInput(Column::object(s))}, {"v", ColumnInput(v)}});
    const DataFrame right = DataFrame::fromColumns({{"k", ColumnInput(rk)}, {"w", ColumnInput(w)}});
    for (const MergeHow how : {MergeHow::Inner, MergeHow::Left, MergeHow::Right, MergeHow::Outer})
        for (const bool sort : {false, true}) {
            SCOPED_TRACE(std::string(mergeHowName(how)) + (sort ? " sorted" : ""));
            MergeOptions o;
            o.how = how;
            o.on = std::vector<Scalar>{Scalar("k")};
            o.sort = sort;
            const DataFrame got = merge(left, right, o);
            const auto rows = expectedRows(lk, rk, how, sort);
            ASSERT_EQ(got.rows(), std::int64_t(rows.size()));
            const bool holes = std::any_of(rows.begin(), rows.end(), [](const auto &p) { return p.first < 0; });
            EXPECT_EQ(got.columns().toStringList(), (QStringList{"k", "s", "v", "w"}));
            EXPECT_EQ(got.dtypes(), (QStringList{"float64", "object", holes ? "float64" : "int64", "float64"}));
            auto cell = [&](std::int64_t j, std::int64_t i) -> Scalar {
                const auto [a, b] = rows[size_t(i)];
                switch (j) {
                case 0: return a >= 0 ? Scalar(lk[size_t(a)]) : Scalar(rk[size_t(b)]);
                case 1: return a >= 0 ? s[size_t(a)] : Scalar::nan();
                case 2: return a >= 0 ? (holes ? Scalar(double(v[size_t(a)])) : Scalar(v[size_t(a)])) : Scalar::nan();
                default: return b >= 0 ? Scalar(w[size_t(b)]) : Scalar::nan();
                }
            };
            for (std::int64_t j = 0; j < 4; ++j)
                EXPECT_EQ(firstDifference(*got.columnAt(j), [&](std::int64_t i) { return cell(j, i); }, got.rows()), -1) << j;
            // The result holds arrays of its own.
            for (std::int64_t j = 0; j < got.cols(); ++j)
                for (const DataFrame *input : {&left, &right})
                    for (std::int64_t q = 0; q < input->cols(); ++q)
                        EXPECT_NE(&got.columnAt(j)->storage(), &input->columnAt(q)->storage());
        }
    // No key in common: no rows, the types of the short case.
    const DataFrame apart = DataFrame::fromColumns({{"k", ColumnInput(std::vector<double>(nr, -5.0))}, {"w", ColumnInput(w)}});
    MergeOptions inner;
    inner.on = std::vector<Scalar>{Scalar("k")};
    const DataFrame none = merge(left, apart, inner);
    EXPECT_EQ(none.rows(), 0);
    EXPECT_EQ(none.dtypes(), merge(left.take({0, 1}), apart.take({0}), inner).dtypes());
}

TEST(LongFrames, IntegerKeysGroupAndMergeInOrderOfFirstAppearance)
{
    // Dense integer keys (the table path) over many rows, some of them missing (NaT in
    // a date column): codes by first appearance, as one pass in row order gives them.
    std::mt19937_64 rng(5);
    const std::int64_t n = 400'000;
    std::vector<std::int64_t> keys(n), stamps(n);
    for (std::int64_t i = 0; i < n; ++i) {
        keys[size_t(i)] = std::int64_t(rng() % 30'000) - 7000;
        stamps[size_t(i)] = i % 13 == 0 ? NaT : keys[size_t(i)] * 1'000'000'000;
    }
    for (const bool dates : {false, true}) {
        SCOPED_TRACE(dates ? "datetime" : "int64");
        const ColumnPtr c = dates ? Column::datetime(stamps) : Column::int64(keys);
        const Grouping g = factorize(*c, false, true);
        std::map<std::int64_t, std::int32_t> seen;
        std::vector<std::int64_t> order;
        std::int64_t wrong = -1;
        for (std::int64_t i = 0; i < n && wrong < 0; ++i) {
            const std::int64_t x = dates ? stamps[size_t(i)] : keys[size_t(i)];
            std::int32_t want = -1;
            if (x != NaT || !dates) {
                const auto [it, fresh] = seen.emplace(x, std::int32_t(seen.size()));
                if (fresh) order.push_back(x);
                want = it->second;
            }
            if (g.codes[size_t(i)] != want) wrong = i;
        }
        EXPECT_EQ(wrong, -1);
        ASSERT_EQ(g.ngroups, std::int64_t(order.size()));
        EXPECT_TRUE((dates ? g.keys[0]->ns() : g.keys[0]->i64()) == order);
    }
    // The same keys merged with a shorter frame, inner and outer, unsorted.
    const std::int64_t nr = 20'000;
    std::vector<std::int64_t> rk(nr);
    std::vector<double> lkd(keys.begin(), keys.end()), rkd(nr);
    for (std::int64_t i = 0; i < nr; ++i) rkd[size_t(i)] = double(rk[size_t(i)] = std::int64_t(rng() % 40'000) - 12'000);
    std::vector<std::int64_t> lrow(n), rrow(nr);
    std::iota(lrow.begin(), lrow.end(), 0);
    std::iota(rrow.begin(), rrow.end(), 0);
    const DataFrame left = DataFrame::fromColumns({{"k", ColumnInput(keys)}, {"a", ColumnInput(lrow)}});
    const DataFrame right = DataFrame::fromColumns({{"k", ColumnInput(rk)}, {"b", ColumnInput(rrow)}});
    for (const MergeHow how : {MergeHow::Inner, MergeHow::Outer}) {
        SCOPED_TRACE(mergeHowName(how));
        MergeOptions o;
        o.how = how;
        o.on = std::vector<Scalar>{Scalar("k")};
        const DataFrame got = merge(left, right, o);
        const auto rows = expectedRows(lkd, rkd, how, false);
        ASSERT_EQ(got.rows(), std::int64_t(rows.size()));
        // Row numbers of a side with holes come back as floats.
        const bool fa = got.columnAt(1)->dtype() == DType::Float64, fb = got.columnAt(2)->dtype() == DType::Float64;
        auto want = [](std::int64_t r, bool asFloat) { return r < 0 ? Scalar::nan() : asFloat ? Scalar(double(r)) : Scalar(r); };
        std::int64_t wrong = -1;
        for (std::int64_t i = 0; i < got.rows() && wrong < 0; ++i) {
            const auto [a, b] = rows[size_t(i)];
            if (!got.columnAt(1)->at(i).sameLabel(want(a, fa)) || !got.columnAt(2)->at(i).sameLabel(want(b, fb))) wrong = i;
        }
        EXPECT_EQ(wrong, -1);
    }
}
