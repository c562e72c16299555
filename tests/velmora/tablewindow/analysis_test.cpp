// The table window's analysis side: the statistics catalogue against NumPy, the
// describe table, and every dialog driven as a user drives it into a new sheet that
// undo takes away again.
#include "frame/stats.h"
#include "tablefixture.h"
#include "testutil.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"
#include "velmora/widget/tablewidget/tabletool/helppages.h"
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/tabletool/unpivotpanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace velmora {
namespace {

using test::bookOf;
using test::TableWindow;

// NaN compares unequal to itself, so expected values holding it are checked with isnan() rather
// than with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a frame of float columns, each with its label, in the order given. The argument is taken
// by value so that each vector can be moved into its column instead of copied.
frame::DataFrame block(std::vector<std::pair<const char *, std::vector<double>>> cols)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (auto &[name, v] : cols) columns.emplace_back(frame::Scalar(name), frame::ColumnInput(std::move(v)));
    return frame::DataFrame::fromColumns(columns);
}

// Five full rows of three columns, so a statistic gives 3 values along axis 0, 5 along axis 1 and
// 1 over all cells. By hand: the peak-to-peak value of A is 10 - 1 = 9, and the mean of all is
// 64.75 / 15 = 4.31667.
frame::DataFrame cleanBlock()
{
    return block({{"A", {1, 2, 3, 4, 10}}, {"B", {0.5, -2, 7.25, 3, 1}}, {"C", {2, 5, 4, 8, 16}}});
}

// One cell missing in A and none in B, so each expected pair shows the effect of the gap beside an
// untouched column: the mean of A is 7 / 3 and that of B is 11 / 4.
frame::DataFrame gapBlock() { return block({{"A", {1, 2, kNaN, 4}}, {"B", {3, 1, 2, 5}}}); }

struct StatCase {
    // Serves twice: run() picks the statistic by it, and expectValues() wants it back as the name
    // of the result.
    const char *name;
    // 0 gives one value per column, 1 one per row, and no value one number for the whole block.
    StatAxis axis;
    std::vector<double> expected;
};

// Calls the statistic the case names. A percentile is taken at 37.5 whatever the name says after
// the prefix, and a name that matches none of the tests falls through to the variance.
StatValues run(const frame::DataFrame &df, const StatCase &c)
{
    const QString name = QString::fromLatin1(c.name);
    if (name == u"ptp") return SimpleEval::ptp(df, c.axis);
    // On five sorted values 37.5 falls at position 0.375 * 4 = 1.5, half way between the second
    // and the third, so it tests the interpolation: 2.5 for the column 1, 2, 3, 4, 10.
    if (name.startsWith(u"percentile")) return SimpleEval::percentile(df, QStringLiteral("37.5"), c.axis);
    if (name == u"median") return SimpleEval::median(df, c.axis);
    if (name == u"mean") return SimpleEval::mean(df, c.axis);
    if (name == u"std") return SimpleEval::std(df, c.axis);
    return SimpleEval::var(df, c.axis);
}

// Compares name, number and values. The ASSERT on the size leaves this helper before the loop
// would read past the shorter list; the test that called it goes on.
void expectValues(const StatValues &got, const StatCase &c)
{
    EXPECT_EQ(got.name, QString::fromLatin1(c.name));
    ASSERT_EQ(got.values.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        // NaN and infinity need branches of their own: EXPECT_NEAR works on a difference, and both
        // NaN - NaN and inf - inf are NaN, which is within no tolerance.
        if (std::isnan(c.expected[i])) EXPECT_TRUE(std::isnan(got.values[i])) << i;
        else if (std::isinf(c.expected[i])) EXPECT_EQ(got.values[i], c.expected[i]) << i;
        else EXPECT_NEAR(got.values[i], c.expected[i], 1e-12 * std::max(1.0, std::abs(c.expected[i]))) << i;
    }
}

// Literals from statistics_reference.py (NumPy 1.24, pandas 1.5 of Debian 12).
const StatCase kClean[] = {
    {"ptp", 0, {9.0, 9.25, 14.0}},
    {"percentile_37.5", 0, {2.5, 0.75, 4.5}},
    {"median", 0, {3.0, 1.0, 5.0}},
    {"mean", 0, {4.0, 1.95, 7.0}},
    {"std", 0, {3.1622776601683795, 3.0919249667480613, 4.898979485566356}},
    {"variance", 0, {10.0, 9.56, 24.0}},
    {"ptp", 1, {1.5, 7.0, 4.25, 5.0, 15.0}},
    {"percentile_37.5", 1, {0.875, 1.0, 3.75, 3.75, 7.75}},
    {"median", 1, {1.0, 2.0, 4.0, 4.0, 10.0}},
    {"mean", 1, {1.1666666666666667, 1.6666666666666667, 4.75, 5.0, 9.0}},
    {"std", 1, {0.6236095644623235, 2.8674417556808756, 1.8142950880897701, 2.160246899469287, 6.164414002968976}},
    {"variance", 1, {0.38888888888888884, 8.222222222222221, 3.2916666666666665, 4.666666666666667, 38.0}},
    {"ptp", std::nullopt, {18.0}},
    {"percentile_37.5", std::nullopt, {2.25}},
    {"median", std::nullopt, {3.0}},
    {"mean", std::nullopt, {4.316666666666666}},
    {"std", std::nullopt, {4.338266422841682}},
    {"variance", std::nullopt, {18.82055555555556}},
};
// The gap shows the divisor: A keeps 1, 2 and 4 with mean 7 / 3, and its variance is (42 / 9) / 3
// = 1.5556, divided by the 3 cells present and not by 4. In B, sorted 1, 2, 3, 5, the percentile
// lies at position 1.125, giving 2.125.
const StatCase kGaps[] = {
    {"ptp", 0, {kNaN, 4.0}},
    {"percentile_37.5", 0, {kNaN, 2.125}},
    {"median", 0, {kNaN, 2.5}},
    {"mean", 0, {2.3333333333333335, 2.75}},
    {"std", 0, {1.247219128924647, 1.479019945774904}},
    {"variance", 0, {1.5555555555555554, 2.1875}},
};

// An empty fixture that carries the parameter, so that each statistic and axis is a test of its
// own and a failure names its case.
class StatisticsMatchNumPy : public ::testing::TestWithParam<StatCase> {};
// The parameter is passed twice: it chooses what run() works out and holds what that has to equal.
TEST_P(StatisticsMatchNumPy, OnTheCleanBlock) { expectValues(run(cleanBlock(), GetParam()), GetParam()); }
INSTANTIATE_TEST_SUITE_P(Catalogue, StatisticsMatchNumPy, ::testing::ValuesIn(kClean));

class StatisticsWithGaps : public ::testing::TestWithParam<StatCase> {};
// mean, std and var leave a missing cell out; ptp, median and percentile give NaN.
TEST_P(StatisticsWithGaps, AsNumPyOnTheFrame) { expectValues(run(gapBlock(), GetParam()), GetParam()); }
// Runs the six statistics over the columns of the gap block; the rows and the whole block are
// covered by the clean one.
INSTANTIATE_TEST_SUITE_P(Catalogue, StatisticsWithGaps, ::testing::ValuesIn(kGaps));

// Over many values mean, std and var are pandas' to the last bit: its sums are NumPy's
// pairwise ones (the missing cell counted as zero), which one-by-one sums miss by some
// units in the last places at 10^5 values.
TEST(StatisticsOfManyValues, MeanStdAndVarAsPandasToTheLastBit)
{
    std::vector<double> v(100000);
    // Values near 1000 that differ in small steps: adding them leaves rounding in the last places,
    // so another order of the additions would show in the result.
    for (size_t i = 0; i < v.size(); ++i) v[i] = 1000.0 + double(i % 977) * 0.001 + double(i % 13) * 1e-7;
    // One missing cell, so that leaving it out is tested to the last bit too: the sum has a zero
    // in its place and the divisor is 99,999.
    v[17] = kNaN;
    const frame::DataFrame df = block({{"A", v}});
    // np.mean / np.std / np.var of pd.DataFrame({"A": v}) along axis 0 (pandas 1.5).
    EXPECT_EQ(SimpleEval::mean(df, 0).values.at(0), 1000.4869136691146);
    // Compared with EXPECT_EQ, not within a tolerance, since the claim is about the last bit.
    EXPECT_EQ(SimpleEval::std(df, 0).values.at(0), 0.28221463722476464);
    EXPECT_EQ(SimpleEval::var(df, 0).values.at(0), 0.07964510146390552);
}

// A long block is reduced with its columns, or its rows in ranges, side by side: each
// value is the one the column or the row gives alone, in its place.
TEST(StatisticsOfManyValues, LongBlocksGiveEachColumnsAndEachRowsOwnValue)
{
    // With 12 columns this makes 1.2 million cells, enough rows and columns for the work to be
    // divided either way.
    const std::int64_t n = 100'000;
    std::vector<std::pair<const char *, std::vector<double>>> cols;
    static const char *const names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    for (int c = 0; c < 12; ++c) {
        std::vector<double> v(static_cast<size_t>(n));
        // Each column steps through the residues of 101 at a pace of its own, from -50 to 50, so a
        // value put in the wrong place is noticed. Column c is infinite in the rows where i % 17
        // is c; a row holds one infinity at most, and the rows with remainder 12 to 16 hold none.
        for (std::int64_t i = 0; i < n; ++i) v[size_t(i)] = double((i * (7 + 2 * c)) % 101) - 50.0 + (i % 17 == c ? kInf : 0.0);
        cols.emplace_back(names[c], std::move(v));
    }
    const frame::DataFrame df = block(cols);
    for (const char *stat : {"median", "percentile_37.5", "mean", "ptp"}) {
        SCOPED_TRACE(stat);
        // The expected values are left empty: run() reads the name and the axis alone, and the
        // comparison is with a second run further down.
        const StatValues byColumn = run(df, {stat, 0, {}}), byRow = run(df, {stat, 1, {}});
        ASSERT_EQ(byColumn.values.size(), 12u);
        ASSERT_EQ(byRow.values.size(), size_t(n));
        for (int c = 0; c < 12; ++c) {
            // The column is worked out again as a frame of its own. Its label does not matter, as
            // the values alone are compared.
            const StatValues alone = run(block({{"A", cols[size_t(c)].second}}), {stat, 0, {}});
            EXPECT_EQ(byColumn.values[size_t(c)], alone.values[0]) << c;
        }
        // Every 997th row, 101 of them, is enough to reach all parts of the block; building a
        // frame for each of the 100,000 rows would take far longer.
        for (std::int64_t i = 0; i < n; i += 997) {
            std::vector<std::pair<const char *, std::vector<double>>> row;
            // The row is made a frame of one row and twelve columns, so the same axis-1 code gives
            // its value without any division into ranges.
            for (int c = 0; c < 12; ++c) row.emplace_back(names[c], std::vector<double>{cols[size_t(c)].second[size_t(i)]});
            const double alone = run(block(row), {stat, 1, {}}).values[0];
            if (std::isnan(alone)) EXPECT_TRUE(std::isnan(byRow.values[size_t(i)])) << i;
            else EXPECT_EQ(byRow.values[size_t(i)], alone) << i;
        }
    }
}

// Beside an infinite cell the median and the percentile are NumPy's: the median the
// middle value or the mean of the two middle ones, the percentile interpolated from the
// nearer end (NaN where NumPy gives NaN). Columns: 1, 2, inf | -inf, 1, 5 | inf, 5, 2,
// and -inf, 1 | 1, inf.
TEST(StatisticsWithInfinities, MedianAndPercentileAsNumPy)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const frame::DataFrame odd = block({{"A", {1, 2, inf}}, {"B", {-inf, 1, 5}}, {"C", {inf, 5, 2}}});
    const frame::DataFrame even = block({{"A", {-inf, 1}}, {"B", {1, inf}}});
    // Points at one of the two frames above, which outlive the list, instead of copying it into
    // each case.
    struct Case {
        const frame::DataFrame *data;
        const char *q;   // nullptr: the median
        StatCase expected;
    };
    // The median and the 50th percentile part here: for 1 and inf the median is (1 + inf) / 2 =
    // inf, while the percentile steps back from the upper end, inf - inf * 0.5, which is NaN. At 0
    // percent of -inf, 1, 5 the step is inf * 0, again NaN.
    const Case cases[] = {
        {&odd, nullptr, {"median", 0, {2.0, 1.0, 5.0}}},
        {&even, nullptr, {"median", 0, {-inf, inf}}},
        {&odd, "25", {"percentile_25", 0, {1.5, -inf, 3.5}}},
        {&odd, "75", {"percentile_75", 0, {kNaN, 3.0, kNaN}}},
        {&odd, "0", {"percentile_0", 0, {1.0, kNaN, 2.0}}},
        {&even, "50", {"percentile_50", 0, {-inf, kNaN}}},
        {&even, "100", {"percentile_100", 0, {1.0, kNaN}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.name);
        // All cases run along axis 0; a case without q goes to the median, whose name carries no
        // number.
        expectValues(c.q ? SimpleEval::percentile(*c.data, QString::fromLatin1(c.q), 0) : SimpleEval::median(*c.data, 0),
                     c.expected);
    }
}

TEST(StatisticsCatalogue, LabelsNamesAndRefusals)
{
    const frame::DataFrame df = cleanBlock();
    const StatValues mean = SimpleEval::mean(df, 0);
    // The mean of a frame is a labelled series in pandas, so it brings the column labels along;
    // the median comes from NumPy as a bare array and has none.
    ASSERT_EQ(mean.labels.size(), 3u);
    EXPECT_EQ(mean.labels[1].str(), QStringLiteral("B"));
    EXPECT_TRUE(SimpleEval::median(df, 0).labels.empty());
    // q keeps the typed text in the name; 0 gives the minimum.
    EXPECT_EQ(SimpleEval::percentile(df, QStringLiteral("0.50"), 0).name, QStringLiteral("percentile_0.50"));
    // 0 is a proper percentile and must not be taken for a missing one: column B gives its
    // smallest value, -2.
    EXPECT_DOUBLE_EQ(SimpleEval::percentile(df, QStringLiteral("0"), 0).values[1], -2.0);
    // A q that is empty or above 100 is a bad value, a text column a bad type; the two are told
    // apart by the exception.
    EXPECT_THROW(SimpleEval::percentile(df, QString(), 0), ValueError);
    EXPECT_THROW(SimpleEval::percentile(df, QStringLiteral("101"), 0), ValueError);
    frame::DataFrame texts = frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(frame::Column::texts({"a", "b"}))}});
    EXPECT_THROW(SimpleEval::mean(texts, 0), TypeError);
}

// A block with a text column, as a whole sheet often is: the mean, std and var leave the
// text out as pandas does (NumPy's np.mean(df, axis) and the others on pandas 1.5),
// labelled by the columns kept; the median and ptp, NumPy's own on the values, refuse
// it as NumPy does.
TEST(StatisticsCatalogue, MeanStdAndVarLeaveTextColumnsOut)
{
    // The text column stands between the two numeric ones, so the labels checked below show that C
    // keeps its own name after B is dropped. C holds truth values, which count as 1 and 0.
    const frame::DataFrame df = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 2, 4})},
         {frame::Scalar("B"), frame::ColumnInput(frame::Column::texts({"x", "y", "z"}))},
         {frame::Scalar("C"), frame::ColumnInput(frame::Column::boolean(frame::Array<std::uint8_t>(std::vector<std::uint8_t>{1, 0, 1})))}});
    // Along axis 1 a row is reduced over A and C alone: the last row gives (4 + 1) / 2 = 2.5 for
    // the mean and 1.5 squared = 2.25 for the variance.
    const StatCase cases[] = {
        {"mean", 0, {2.3333333333333335, 0.6666666666666666}},
        {"std", 0, {1.247219128924647, 0.4714045207910317}},
        {"variance", 0, {1.5555555555555554, 0.22222222222222224}},
        {"mean", 1, {1.0, 1.0, 2.5}},
        {"std", 1, {0.0, 1.0, 1.5}},
        {"variance", 1, {0.0, 1.0, 2.25}},
    };
    for (const StatCase &c : cases) {
        // The axis can be read without a check, as each case in the list has one.
        SCOPED_TRACE(std::string(c.name) + " axis " + std::to_string(*c.axis));
        const StatValues got = run(df, c);
        expectValues(got, c);
        // Labels are looked at for axis 0 alone, where a value belongs to a column.
        if (*c.axis == 0) {
            ASSERT_EQ(got.labels.size(), 2u);
            EXPECT_EQ(got.labels[0].str(), QStringLiteral("A"));
            EXPECT_EQ(got.labels[1].str(), QStringLiteral("C"));
        }
    }
    // One call per axis, so the refusal is seen both for the columns and for the rows.
    EXPECT_THROW(SimpleEval::median(df, 0), TypeError);
    EXPECT_THROW(SimpleEval::ptp(df, 1), TypeError);
}

// An object column of numbers (a float column with a gap into which whole numbers were
// pasted) is numbers to NumPy and pandas: alone and beside a float column every statistic
// gives their values, where it was refused, and the mean, std and var beside a float
// column left it out as a text. Literals: np.<statistic>(df, axis) on pandas 1.5 and
// NumPy 1.24, A an object column.
TEST(StatisticsCatalogue, AnObjectColumnOfNumbersCountsAsNumbers)
{
    // Wraps scalars in an object column, whose cells keep their own types, as opposed to the float
    // column a vector of doubles makes.
    const auto objects = [](std::vector<frame::Scalar> v) { return frame::ColumnInput(frame::Column::object(std::move(v))); };
    const frame::Scalar seven(std::int64_t(7));
    const frame::DataFrame alone = frame::DataFrame::fromColumns({{frame::Scalar("A"), objects({seven, frame::Scalar(3.5), frame::Scalar(4.5)})}});
    // The missing cell sits in the object column, where it is one more object and not part of a
    // float array.
    const frame::DataFrame beside = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), objects({seven, frame::Scalar(kNaN), frame::Scalar(4.5)})},
         {frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 2, 3})}});
    // The second row of the frame with B shows both rules: the mean leaves the gap out and gives 2
    // with variance 0, the median takes it in and gives NaN. In the first row 7 and 1 have mean 4
    // and variance 9.
    const std::pair<const frame::DataFrame *, StatCase> cases[] = {
        {&alone, {"mean", 0, {5.0}}},
        {&alone, {"std", 0, {1.4719601443879744}}},
        {&alone, {"variance", 0, {2.1666666666666665}}},
        {&alone, {"median", 0, {4.5}}},
        {&alone, {"ptp", 0, {3.5}}},
        {&alone, {"percentile_37.5", 0, {4.25}}},
        {&beside, {"mean", 0, {5.75, 2.0}}},
        {&beside, {"std", 0, {1.25, 0.816496580927726}}},
        {&beside, {"variance", 1, {9.0, 0.0, 0.5625}}},
        {&beside, {"mean", 1, {4.0, 2.0, 3.75}}},
        {&beside, {"median", 0, {kNaN, 2.0}}},
        {&beside, {"median", 1, {4.0, kNaN, 3.75}}},
        {&beside, {"percentile_37.5", 1, {3.25, kNaN, 3.5625}}},
    };
    for (const auto &[df, c] : cases) {
        // The message tells the two frames apart by address, since a case keeps a pointer to its
        // frame.
        SCOPED_TRACE(std::string(c.name) + " axis " + std::to_string(*c.axis) + (df == &alone ? " alone" : " beside"));
        expectValues(run(*df, c), c);
    }
}

// Truth values: NumPy refuses the peak-to-peak value and the percentiles of a block of
// truth values alone (they gave 1 or 0); beside a number column the block is one of
// objects, whose arithmetic takes them as 1 and 0; the median and the mean take them so.
TEST(StatisticsCatalogue, TruthValuesAloneHaveNoPeakToPeakValueNorPercentile)
{
    // Makes a column of type bool from 0 and 1, which is not the same as a column of the numbers 0
    // and 1: the refusal below depends on the type.
    const auto truths = [](std::vector<std::uint8_t> v) { return frame::ColumnInput(frame::Column::boolean(frame::Array<std::uint8_t>(std::move(v)))); };
    const frame::DataFrame alone = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), truths({1, 0, 1})}, {frame::Scalar("B"), truths({0, 0, 1})}});
    // The default StatAxis is the one with no axis, the whole block.
    for (const StatAxis axis : {StatAxis(0), StatAxis(1), StatAxis()}) {
        EXPECT_THROW(SimpleEval::ptp(alone, axis), TypeError);
        EXPECT_THROW(SimpleEval::percentile(alone, QStringLiteral("50"), axis), TypeError);
    }
    // A float column beside the truth values lifts the refusal. With 1 and 0 for the truth values
    // the last row spans 5 - 1 = 4, and the whole block 5 - 0 = 5.
    const frame::DataFrame mixed = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), truths({1, 0, 1})}, {frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 2, 5})}});
    // np.ptp(df.to_numpy(), axis), np.median(bools, 0), np.mean(bools, 0)
    const std::pair<StatValues, std::vector<double>> cases[] = {
        {SimpleEval::ptp(mixed, 0), {1.0, 4.0}},
        {SimpleEval::ptp(mixed, 1), {0.0, 2.0, 4.0}},
        {SimpleEval::ptp(mixed, std::nullopt), {5.0}},
        {SimpleEval::median(alone, 0), {1.0, 0.0}},
        {SimpleEval::mean(alone, 0), {2.0 / 3.0, 1.0 / 3.0}},
    };
    for (const auto &[got, want] : cases) {
        SCOPED_TRACE(got.name.toStdString());
        ASSERT_EQ(got.values.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(got.values[i], want[i]) << i;
    }
}

TEST(StatisticsDialog, RowsFollowTheChosenStatistic)
{
    // The dialog is never shown: its fields are set from code and its result is asked for
    // directly.
    SimpleEval dialog(cleanBlock());
    QStringList names;
    for (int i = 0; i < dialog.formula->count(); ++i) names << dialog.formula->itemText(i);
    EXPECT_EQ(names, (QStringList{"peakTopeakValue", "qthpercentile", "median", "mean", "standarddeviation", "variance"}));
    dialog.formula->setCurrentText(QStringLiteral("qthpercentile"));
    // The form has a label and a field per parameter, so 4 items stand for q and the axis, and the
    // 2 seen after the change to the mean for the axis alone.
    EXPECT_EQ(dialog.formLayout2->count(), 4);
    ASSERT_EQ(dialog.getparm().size(), 2u);
    EXPECT_EQ(dialog.getparm()[0].first, QStringLiteral("q"));
    // The q field takes a percentile on its scale of 0 to 100, two decimals at most,
    // no sign.
    auto *q = dialog.findChild<QLineEdit *>(QStringLiteral("qlineedit"));
    ASSERT_NE(q, nullptr);
    // Typed key by key, so that the field judges each character: the minus sign and the third
    // decimal are refused, and 62.50 is left.
    QTest::keyClicks(q, QStringLiteral("-62.505"));
    EXPECT_EQ(q->text(), QStringLiteral("62.50"));
    EXPECT_FALSE(q->hasAcceptableInput());
    // getparm() hands on the text as typed, with its closing zero, although the field does not
    // count it as finished input.
    EXPECT_EQ(dialog.getparm()[0].second.toString(), QStringLiteral("62.50"));
    dialog.formula->setCurrentText(QStringLiteral("mean"));
    EXPECT_EQ(dialog.formLayout2->count(), 2);
    auto *axis = dialog.findChild<QComboBox *>(QStringLiteral("axiscombox"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->itemText(2), QStringLiteral("None"));
    // Entry 1 is axis 1, one value per row, hence five values for the five rows of the block.
    axis->setCurrentIndex(1);
    const SimpleEval::Result r = dialog.result();
    EXPECT_EQ(r.axis, 1);
    EXPECT_EQ(r.values.values.size(), 5u);
}

// The Chinese interface shows the statistics and the axis translated; the keys, the
// parameter names and the result's name stay.
TEST(StatisticsDialog, ChineseInterfaceShowsTheNamesTranslated)
{
    // Has to be there before the dialog, which takes its texts while it is built.
    test::ChineseInterface chinese;
    SimpleEval dialog(cleanBlock());
    QStringList shown, keys;
    for (int i = 0; i < dialog.formula->count(); ++i) {
        // The shown text is translated, while the item's data keeps the key by which the dialog
        // knows the statistic; the two lists are compared in the same order.
        shown << dialog.formula->itemText(i);
        keys << dialog.formula->itemData(i).toString();
    }
    EXPECT_EQ(shown, (QStringList{"峰峰值", "百分位数", "中位数", "平均值", "标准差", "方差"}));
    EXPECT_EQ(keys, (QStringList{"peakTopeakValue", "qthpercentile", "median", "mean", "standarddeviation", "variance"}));
    // Picked by its translated text, as a user would; the name of the result below is still the
    // untranslated one.
    dialog.formula->setCurrentIndex(dialog.formula->findText(QStringLiteral("标准差")));
    auto *axis = dialog.findChild<QLabel *>(QStringLiteral("axis"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->text(), QStringLiteral("轴"));
    ASSERT_EQ(dialog.getparm().size(), 1u);
    EXPECT_EQ(dialog.getparm()[0].first, QStringLiteral("axis"));
    EXPECT_EQ(dialog.result().values.name, QStringLiteral("std"));
}

TEST(Describe, SummarisesEveryRowAsAPipeTable)
{
    const frame::DataFrame df = block({{"A", {1, 2, 3, 4}}, {"B", {10, kNaN, 30, 50}}});
    const LabelledTable t = describe(df);
    // The rows are count, mean, std, min, the three quartiles and max, so index 2 is the std and
    // index 4 the 25% row. For 1, 2, 3, 4 the first quartile is at position 0.75, which gives
    // 1.75.
    ASSERT_EQ(t.rowlabels.size(), 8u);
    EXPECT_DOUBLE_EQ(t.rows[0][1].toDouble(), 3.0);                 // count leaves NaN out
    EXPECT_NEAR(t.rows[2][0].toDouble(), 1.2909944487358056, 1e-12);   // std, divisor n - 1
    EXPECT_DOUBLE_EQ(t.rows[4][0].toDouble(), 1.75);                // 25%
    // The first three lines are enough for the layout: A has decimals in other rows, so its 4 is
    // padded to keep the points in line, while B stays narrow.
    EXPECT_EQ(toMarkdown(t).section(u'\n', 0, 2).toStdString(),
              QStringLiteral("|       |       A |   B |\n"
                             "|:------|--------:|----:|\n"
                             "| count | 4       |   3 |")
                  .toStdString());
    // A frame without columns has nothing to describe and is refused, not given an empty table.
    EXPECT_THROW(describe(frame::DataFrame()), ValueError);
}

// Long sheets are summarised a column per thread: each column as it is alone, whatever
// its type (float64 with missing values, int64, float32) and wherever it stands.
TEST(Describe, ColumnsOfALongSheetAsEachAlone)
{
    // 131,072 rows, with five columns of four kinds, so that columns that take different paths are
    // worked on side by side.
    const std::int64_t n = std::int64_t(1) << 17;
    std::vector<double> a(static_cast<size_t>(n)), c(static_cast<size_t>(n));
    std::vector<std::int64_t> b(static_cast<size_t>(n));
    std::vector<float> d(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        a[size_t(i)] = i % 97 == 0 ? kNaN : double((i * 7919) % 1000) / 7.0;
        b[size_t(i)] = (i * 31) % 501 - 250;
        c[size_t(i)] = std::sin(double(i));
        d[size_t(i)] = float(i % 13) / 3.0f;
    }
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("a"), frame::ColumnInput(a));
    // A text column in second place. It is left out of the table, so the columns after it move up
    // by one, and a mix-up of positions would give them the wrong values.
    columns.emplace_back(frame::Scalar("t"), frame::ColumnInput(frame::Column::object(std::vector<frame::Scalar>(size_t(n), frame::Scalar("x")))));
    columns.emplace_back(frame::Scalar("b"), frame::ColumnInput(b));
    columns.emplace_back(frame::Scalar("c"), frame::ColumnInput(c));
    columns.emplace_back(frame::Scalar("d"), frame::ColumnInput(frame::Column::float32(frame::Array<float>(d.begin(), d.end()))));
    const frame::DataFrame df = frame::DataFrame::fromColumns(columns);
    const LabelledTable whole = describe(df);
    ASSERT_EQ(whole.columns.size(), 4u);
    for (size_t k = 0; k < whole.columns.size(); ++k) {
        SCOPED_TRACE(whole.columns[k].str().toStdString());
        // The same column in a frame of its own. The label is taken from the finished table, so it
        // does not matter which columns were left out.
        const LabelledTable alone = describe(df.select({whole.columns[k]}, false));
        for (size_t r = 0; r < 8; ++r) {
            const double got = whole.rows[r][k].toDouble(), want = alone.rows[r][0].toDouble();
            // Exact equality, written as a comparison so that the message can show both numbers; a
            // NaN on either side would fail here, and none is expected.
            EXPECT_TRUE(got == want) << r << ": " << got << " against " << want;
        }
    }
    // Multiples of 97 from 0 on are missing. Their number is n / 97 rounded up, written as (n +
    // 96) / 97 = 1352, which leaves 129,720 values.
    EXPECT_EQ(whole.rows[0][0].toDouble(), double(n - (n + 96) / 97));   // the missing values left out
}

// The mean and std of long columns as pandas 1.5's describe() gives them, to the last
// bit (NumPy's pairwise sums in the column's order, a missing value as zero).
TEST(Describe, MeanAndStdOfLongColumnsAsPandasToTheLastBit)
{
    const std::int64_t n = std::int64_t(1) << 17;
    std::vector<double> a(static_cast<size_t>(n)), c(static_cast<size_t>(n));
    std::vector<std::int64_t> b(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        a[size_t(i)] = i % 97 == 0 ? kNaN : double((i * 7919) % 1000) / 7.0;
        b[size_t(i)] = (i * 31) % 501 - 250;
        // Large swings that nearly cancel over a slow rise, so the sum depends on the order in
        // which it is taken.
        c[size_t(i)] = std::sin(double(i)) * 1e6 + 1e-3 * double(i);
    }
    const frame::DataFrame df = frame::DataFrame::fromColumns(
        {{frame::Scalar("a"), frame::ColumnInput(a)}, {frame::Scalar("b"), frame::ColumnInput(b)}, {frame::Scalar("c"), frame::ColumnInput(c)}});
    const LabelledTable t = describe(df);
    // Written in hexadecimal so that each literal is the double itself, with no rounding from
    // decimal digits.
    const double mean[] = {0x1.1d80b90d39343p+6, -0x1.6a00000000000p-8, 0x1.302484e6f358ep+6};
    const double sd[] = {0x1.49e8563741ef9p+5, 0x1.2141f1dbccfffp+7, 0x1.59445b8053d1ep+19};
    for (size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(t.columns[j].str().toStdString());
        EXPECT_EQ(t.rows[1][j].toDouble(), mean[j]);
        EXPECT_EQ(t.rows[2][j].toDouble(), sd[j]);
    }
}

// Whole tables as pandas 1.5's describe().to_markdown() writes them: a column whose
// numbers take exponents, aligned on the "e" where there is no point; object values
// counted by Python's equality (1 and 1.0 one value); a text with a line break over
// two lines of the table; dates among texts with their first and last date; a
// category column counted in category order.
TEST(Describe, TablesAsPandasToMarkdownWritesThem)
{
    // The first member names the case in a failure, the last is the whole expected text, line
    // breaks and padding included.
    struct Case { const char *what; frame::DataFrame df; const char *want; };
    // In the first case 0, 3 and 1e10 are counted as 3 values; the quartiles fall at positions 0.5
    // and 1.5, giving 1.5 and about 5e9. In the second, the top value 1 has frequency 2 because 1
    // and 1.0 are one value, and B counts 3 since its last cell is missing.
    const Case cases[] = {
        {"exponents", block({{"A", {0.0, 3.0, kNaN, 1e10}}}),
         "|       |           A |\n|:------|------------:|\n| count | 3           |\n| mean  | 3.33333e+09 |\n"
         "| std   | 5.7735e+09  |\n| min   | 0           |\n| 25%   | 1.5         |\n| 50%   | 3           |\n"
         "| 75%   | 5e+09       |\n| max   | 1e+10       |"},
        {"objects", frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::object({"a", 1, 1.0, 2})},
                                                   {frame::Scalar("B"), frame::Column::object({"x\ny", "x\ny", "z", frame::Scalar()})}}),
         "|        |   A | B   |\n|:-------|----:|:----|\n| count  |   4 | 3   |\n| unique |   3 | 2   |\n"
         "| top    |   1 | x   |\n|        |     | y   |\n| freq   |   2 | 2   |"},
        // Dates among texts end in their first and last date, missing for the texts.
        {"dates", frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(QStringList{"x", "y", "x", "z"})},
                                                 {frame::Scalar("B"), frame::Column::datetime(frame::Array<std::int64_t>{0, 1000, 0, 5})}}),
         "|        | A   | B                          |\n|:-------|:----|:---------------------------|\n"
         "| count  | 4   | 4                          |\n| unique | 3   | 3                          |\n"
         "| top    | x   | 1970-01-01 00:00:00        |\n| freq   | 2   | 2                          |\n"
         "| first  | nan | 1970-01-01 00:00:00        |\n| last   | nan | 1970-01-01 00:00:00.000001 |"},
        {"dates alone", frame::DataFrame::fromColumns({{frame::Scalar("A"),
                                                        frame::Column::datetime(frame::Array<std::int64_t>{86400000000000, 172800000000000,
                                                                                                            86400000000000, frame::NaT})}}),
         "|        | A                   |\n|:-------|:--------------------|\n| count  | 3                   |\n"
         "| unique | 2                   |\n| top    | 1970-01-02 00:00:00 |\n| freq   | 2                   |\n"
         "| first  | 1970-01-02 00:00:00 |\n| last   | 1970-01-03 00:00:00 |"},
        // A category column's top among equally frequent values is the first category
        // (a before b), its unused categories not counted.
        {"categories",
         frame::DataFrame::fromColumns(
             {{frame::Scalar("A"), frame::Column::category(frame::Array<std::int32_t>{1, 0, 2, 0, 1, -1},
                                                          std::make_shared<const frame::Categories>(
                                                              frame::Categories{{frame::Scalar("a"), frame::Scalar("b"), frame::Scalar("c"), frame::Scalar("d")}}))},
              {frame::Scalar("B"), frame::ColumnInput(QStringList{"x", "y", "x", "z", "y", "y"})}}),
         "|        | A   | B   |\n|:-------|:----|:----|\n| count  | 5   | 6   |\n| unique | 3   | 3   |\n"
         "| top    | a   | y   |\n| freq   | 2   | 3   |"},
        // A date column without a date has no span to tell.
        {"no dates", frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::datetime(frame::Array<std::int64_t>{frame::NaT, frame::NaT})},
                                                    {frame::Scalar("B"), frame::ColumnInput(QStringList{"a", "b"})}}),
         "|        |   A | B   |\n|:-------|----:|:----|\n| count  |   0 | 2   |\n| unique |   0 | 2   |\n"
         "| top    | nan | a   |\n| freq   | nan | 1   |"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toMarkdown(describe(c.df)).toStdString(), c.want);
    }
}

// Quartiles beside infinite values as pandas 1.5's describe() gives them (numpy's
// interpolation from the nearer end): columns 1, 2, inf | -inf, 1, NaN | 1, inf, inf.
TEST(Describe, QuartilesBesideInfiniteValuesAsPandas)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const frame::DataFrame df = block({{"a", {1, 2, inf}}, {"b", {-inf, 1, kNaN}}, {"c", {1, inf, inf}}});
    const LabelledTable t = describe(df);
    // One list per column, for the 25%, 50% and 75% rows. The middle of 1, 2, inf is NaN and not
    // 2: the position is exact, but the step to the infinite neighbour is still multiplied by 0.
    // For -inf and 1 the median steps back from 1 by half of infinity and is -inf.
    const std::vector<std::vector<double>> quartiles{{1.5, kNaN, kNaN}, {kNaN, -inf, -inf}, {kNaN, kNaN, kNaN}};
    for (size_t j = 0; j < 3; ++j)
        for (size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "column " << j << " row " << r + 4);
            // The quartiles are rows 4 to 6 of the table, after count, mean, std and min.
            const double got = t.rows[r + 4][j].toDouble(), want = quartiles[j][r];
            if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << got;
            else EXPECT_EQ(got, want);
        }
}

// ---- the window, driven through its dialogs -----------------------------------------

using test::whenModal;

// Accepts a dialog through its OK button, as a user does, so that whatever hangs on the click runs
// too. A failed ASSERT leaves this helper, not the test.
void clickOk(QWidget *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Runs an action of the window by its name. A dialog it opens is modal and keeps trigger() from
// returning, so whatever answers the dialog has to be set up with whenModal() beforehand.
void trigger(TableWindow &w, const char *action)
{
    QAction *a = w->actioncontainer.value(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    // Lets events that the action has posted be delivered before the test looks at the outcome.
    QApplication::processEvents();
}

// Moves the item `text` of `from` into `to` as a drop of a drag from `from` does.
void dragItem(QListWidget *from, const QString &text, QListWidget *to)
{
    // The drag enters the list, moves over it and drops there.
    const auto found = from->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    from->setCurrentItem(found.front());
    // The data comes from the source list's own model, so it has the format that the lists
    // exchange in a real drag.
    QMimeData *mime = from->model()->mimeData({from->indexFromItem(found.front())});
    // The drop point moves down by 20 pixels for each item the list already holds; with an empty
    // list it is the centre.
    const QPoint at = to->viewport()->rect().center() + QPoint(0, to->count() * 20);
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // A drop event sent by hand has no drag behind it to settle the action, so the move is set
    // here.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(to->viewport(), &drop);
    // In a real drag the source removes the row once the move is done. With events sent to the
    // target alone nothing does so, and without this line the field would stand in both lists.
    delete from->takeItem(from->row(found.front()));
    // mimeData() leaves the object to its caller, and the events only point at it, so it is
    // deleted after the last of them.
    delete mime;
}

// Ticks or clears the entry `text` of a check-list combo box with a click in its open list.
void tick(QComboBox *box, const QString &text)
{
    // The list has to be open for its rows to have a place on the screen that can be clicked.
    box->showPopup();
    QAbstractItemView *view = box->view();
    // Looks for the whole text from the first row on and stops at one hit, so a text that occurs
    // twice is ticked at its first place.
    const QModelIndexList found =
        box->model()->match(box->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found.front()).center());
    // A click leaves the list open, so it is closed here; otherwise it would still be in front
    // when the next control is clicked.
    box->hidePopup();
}

TEST(QueryWindow, RowsIntoANewSheetWithUndoAndTheReasonOfAFailure)
{
    // The cells of this workbook are ten times the row plus the column, so A runs 0, 10, 20, 30,
    // 40, and a query for more than 20 keeps two rows.
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    // The number of remembered expressions at the start; each accepted text is expected to add
    // one, the refused query included.
    const int history = w->compModel->rowCount();
    whenModal([](QWidget *dialog) {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("querylineEdit"));
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, QStringLiteral("A > 20"));
        clickOk(dialog);
    });
    // The handler for the dialog was registered first, because this call returns only after the
    // dialog is closed.
    trigger(w, "actiondatalookup");
    ASSERT_EQ(w.book->datalist().size(), 2);
    const QString added = w.book->datalist().back();
    EXPECT_EQ(w.book->at(added).data().rows(), 2);                 // A = 30 and 40
    EXPECT_EQ(*w.book->currentdataindex, added);
    // The query selects no tab (a pivot would select the new one): none is marked, and
    // DelSheet, which deletes the marked tab's sheet, deletes nothing.
    EXPECT_FALSE(w->sheetlistview->currentIndex().isValid());
    trigger(w, "actionDelSheet");
    EXPECT_EQ(w.book->datalist().size(), 2);
    EXPECT_EQ(w->compModel->rowCount(), history + 1);
    // Undo takes the new sheet out and redo brings it back; both are read from the list of sheets,
    // not from the tabs.
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    w->undoStack->redo();
    EXPECT_EQ(w.book->datalist().size(), 2);

    // A query the grammar refuses: nothing is added, and no box is shown (the reason
    // goes to the error output).
    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    const int steps = w->undoStack->count();
    whenModal([](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("querylineEdit")), QStringLiteral("A >"));
        clickOk(dialog);
    });
    trigger(w, "actiondatalookup");
    EXPECT_EQ(w.book->datalist().size(), 2);
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_FALSE(w->undoStack->canRedo() && w->undoStack->count() > steps);
    EXPECT_EQ(w->compModel->rowCount(), history + 2);   // offered again, like any accepted text
}

TEST(EvalWindow, SharesTheQueryDialogAndItsHistoryAndWorksOnTheCurrentTab)
{
    // Two sheets of the same shape, with the second made current, so that a step working on the
    // first by mistake would be noticed.
    TableWindow w(bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 5));
    w->sheetlistview->setviewsheet(QStringLiteral("Sheet2"));
    test::acceptExpression(QStringLiteral("A > 20"));
    trigger(w, "actiondatalookup");
    // The result is kept by name because the test looks at it again before the undo.
    const QString query = w.book->datalist().back();
    // The query has made its own sheet the current one; the eval has to start from Sheet2.
    w->sheetlistview->setviewsheet(QStringLiteral("Sheet2"));

    QString title;
    QStringList variables, offered;
    QCompleter *completer = nullptr;
    whenModal([&](QWidget *dialog) {
        auto *eval = qobject_cast<DataLookupdailog *>(dialog);
        ASSERT_NE(eval, nullptr) << "the eval asks in the query dialog";
        title = eval->windowTitle();
        for (const QAction *a : eval->varmenu->actions()) variables << a->text();
        completer = eval->lineEdit->completer();
        // The query typed before is offered again.
        eval->lineEdit->setText(QStringLiteral("A >"));
        // The completer is asked directly, without its popup: setCurrentRow() is false past the
        // last match and so ends the loop.
        completer->setCompletionPrefix(QStringLiteral("A >"));
        for (int r = 0; completer->setCurrentRow(r); ++r) offered << completer->currentCompletion();
        eval->lineEdit->clear();
        QTest::keyClicks(eval->lineEdit, QStringLiteral("D = A * 2"));
        clickOk(dialog);
    });
    trigger(w, "actionEval");
    EXPECT_EQ(title, QStringLiteral("Data Eval"));
    EXPECT_EQ(variables, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(completer, w->linecompleter);
    EXPECT_TRUE(offered.contains(QStringLiteral("A > 20"))) << offered.join(u'|').toStdString();

    // The step works on the tab that was current, whatever the user looks at later.
    const VlmArray &sheet2 = w.book->at(QStringLiteral("Sheet2"));
    ASSERT_EQ(sheet2.colcount(), 4);
    // Row 3 holds 30 in A, so the new column D, the fourth, holds 60.
    EXPECT_DOUBLE_EQ(sheet2.data().iat(3, 3).toDouble(), 60.0);
    // index() is the place where the next step would go, so the step just done is the one before
    // it.
    const auto *step = dynamic_cast<const Dataevalcommand *>(w->undoStack->command(w->undoStack->index() - 1));
    ASSERT_NE(step, nullptr);
    // The step remembers the position of its sheet, 1 for Sheet2, and not whichever sheet is
    // current when it is undone.
    EXPECT_EQ(step->sheetindex, 1);
    // Another sheet is brought up before the undo, to show that the undo goes back to Sheet2 by
    // itself.
    w->sheetlistview->setviewsheet(query);
    w->undoStack->undo();
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("Sheet2"));
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet2")).colcount(), 3);

    // The eval expression is offered in the query dialog in turn.
    QStringList queried;
    whenModal([&](QWidget *dialog) {
        auto *lookup = qobject_cast<DataLookupdailog *>(dialog);
        ASSERT_NE(lookup, nullptr);
        QCompleter *c = lookup->lineEdit->completer();
        c->setCompletionPrefix(QStringLiteral("D ="));
        for (int r = 0; c->setCurrentRow(r); ++r) queried << c->currentCompletion();
        // Escape closes the dialog without running anything; the test wants only the list of
        // offers.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    trigger(w, "actiondatalookup");
    EXPECT_EQ(queried, QStringList{"D = A * 2"});
}

// Which tabs a step selects, each selection showing its sheet from the first page: the
// source tab (by position) first for the steps computed from the current sheet, then the
// new sheet's tab for the pivot, the value counts and the unpivot only.
struct TabCase {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores
    // only and must differ from the others.
    const char *name;
    // Makes the command later, since it needs the panel of a window that does not exist yet when
    // the cases are listed.
    std::function<QUndoCommand *(VlmTablePanel *)> make;
    // 2 is the source tab and then the new one, 1 the source tab alone, and 0 for the commands
    // that name their sheets, or bring their result, themselves.
    int selections;
};

std::vector<TabCase> tabCases()
{
    using W = VlmTablePanel *;
    // Builds the record of choices that the concat and merge dialogs would hand over, keeping the
    // order of the entries.
    auto record = [](std::initializer_list<std::pair<QString, Value>> entries) {
        Record r;
        for (const auto &[k, v] : entries) r.insert(k, v);
        return r;
    };
    return {
        // No columns field: the numbers of one would label columns that cannot be joined.
        {"Pivot", [](W w) { return new Pivotcommand(w, PivotInfo{{"signalLabel"}, {}, {"Current"}, "sum"}); }, 2},
        {"ValueCount", [](W w) { return new ValueCountcommand(w, 0); }, 2},
        {"UnPivot", [](W w) { return new UnPivotcommand(w, UnpivotInfo{{"signalLabel"}, {"Current"}}); }, 2},
        {"TimeSum", [](W w) { return new TimeSumcommand(w, 1.0); }, 1},
        {"DataLookup", [](W w) { return new DataLookupcommand(w, QStringLiteral("A > 1")); }, 1},
        {"Cov", [](W w) { return new Covcommand(w, test::numberSheet(2, 2), QStringLiteral("S_cov")); }, 0},
        {"Concat",
         [record](W w) {
             return new Concatcommand(w, record({{"sheetlist", Value(QStringList{"S", "T"})}, {"colindex", Value(false)},
                                                 {"ignore_index", Value(true)}, {"axis", Value(0)},
                                                 {"join", Value("outer")}, {"keys", Value()}}));
         },
         0},
        {"Merge",
         [record](W w) {
             return new Mergecommand(w, record({{"left", Value("S")}, {"right", Value("T")}, {"colindex", Value("Header")},
                                                {"how", Value("inner")}, {"on", Value(QStringList{"A"})}}));
         },
         0},
    };
}

class DerivedSheetTabs : public ::testing::TestWithParam<TabCase> {};

TEST_P(DerivedSheetTabs, SourceTabAgainThenTheNewOneOnlyForReshapes)
{
    // S: signal labels 1, 1, 1, 2, 2, 2 with currents and times; T: its copy.
    VlmArray sheet = test::numberSheet(6, 3);
    // Replaces the first column by two runs of three equal labels, so the pivot, the counts and
    // the time sum have groups to work on.
    sheet.data().set(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 1, 1, 2, 2, 2}));
    sheet.setNames(QStringList{"signalLabel", "Current", "Time"});
    auto book = std::make_shared<VlmTbModel>();
    // The first sheet gets a deep copy because the original is moved into the second.
    book->addsheet(QStringLiteral("S"), sheet.deepcopy());
    book->addsheet(QStringLiteral("T"), std::move(sheet));
    book->updateViewsheet(QStringLiteral("S"));
    TableWindow w(book);
    // Starts to watch after the window is built, so the selections made while it opens are not
    // counted.
    test::TabSelections selections(w->sheetlistview);
    // The command goes through the window's own pushCommand(), and a warning it raised is shown if
    // it is refused.
    ASSERT_TRUE(w->pushCommand(GetParam().make(w.panel.get()))) << (w.dialogs->warnings.empty() ? "" : w.dialogs->warnings[0].toStdString());
    EXPECT_EQ(selections.count(), GetParam().selections);
    const QString added = w.book->datalist().back();
    EXPECT_EQ(*w.book->currentdataindex, added);
    // Only the steps that select the new sheet's tab mark it; after the others the
    // refreshed strip marks no tab.
    EXPECT_EQ(w->sheetlistview->currentIndex().data().toString(), GetParam().selections == 2 ? added : QString());

    // The source is found by its tab: a redo after its sheet was renamed outside the
    // window still computes from it.
    const bool fromSource = GetParam().selections > 0;
    // The new sheet is gone, and the list is S and T again; for the cases that read a source tab
    // the name under that tab is now changed.
    w->undoStack->undo();
    if (fromSource) {
        ASSERT_TRUE(w.book->updatesheetname(QStringLiteral("S"), QStringLiteral("R")));
        // Puts the renamed sheet back in first place, since the step looks for its source by
        // position; reset() then makes the tabs follow the workbook.
        w.book->moveTo(QStringLiteral("R"), 0);
        w->reset();
    }
    // The other sheet is brought up, so the redo has to select its source again and cannot rely on
    // the current one.
    w->sheetlistview->setviewsheet(QStringLiteral("T"));
    selections.clear();
    w->undoStack->redo();
    EXPECT_EQ(selections.count(), GetParam().selections);
    // The source, T and the new sheet: the redo has made exactly one.
    EXPECT_EQ(w.book->size(), 3) << w.book->datalist().join(u',').toStdString();
    EXPECT_TRUE(w.dialogs->warnings.empty()) << (w.dialogs->warnings.empty() ? "" : w.dialogs->warnings[0].toStdString());
}

// The function at the end names each test after its command, where GoogleTest would otherwise
// number them.
INSTANTIATE_TEST_SUITE_P(EveryCommand, DerivedSheetTabs, ::testing::ValuesIn(tabCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QueryDialog, MenusInsertAtTheCursor)
{
    DataLookupdailog dialog(nullptr, nullptr, QStringLiteral("Data Query"), QIcon(), {QStringLiteral("A"), QStringLiteral("B")});
    // With the cursor at 2, between the plus sign and B, the function goes in there and the rest
    // of the line stays behind it.
    dialog.lineEdit->setText(QStringLiteral("A+B"));
    dialog.lineEdit->setCursorPosition(2);
    dialog.funmenu->findChild<QAction *>(QStringLiteral("sin"), Qt::FindDirectChildrenOnly);
    for (QAction *a : dialog.funmenu->actions())
        if (a->objectName() == u"sin") a->trigger();
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("A+sin()B"));
    // setText() leaves the cursor at the end, so the operator, which brings its own leading blank,
    // is put after A.
    dialog.lineEdit->setText(QStringLiteral("A"));
    for (QAction *a : dialog.opmenu->actions())
        if (a->text() == u" /") a->trigger();
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("A /"));
    // One entry for each of the two columns passed in.
    EXPECT_EQ(dialog.varmenu->actions().size(), 2);
}

// Return on a word the completer offers puts it in and leaves the dialog open for the
// rest of the expression; it closed the dialog and ran the bare word.
TEST(QueryDialog, ReturnOnACompletionPutsItInWithoutClosingTheDialog)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 4));
    // Uses the window's own completer, because the completion popup is what is tested here.
    DataLookupdailog dialog(nullptr, w->linecompleter, QStringLiteral("Data Query"), QIcon(), {QStringLiteral("A")});
    bool openAfterCompletion = false;
    QString lineAfterCompletion;
    // getValue() below does not return until the dialog is closed, so the typing is queued first
    // and runs from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        dialog.activateWindow();
        // Key presses and the popup depend on the dialog being the active window with the focus in
        // its line.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.lineEdit->setFocus();
        QTest::keyClicks(dialog.lineEdit, QStringLiteral("sq"));
        QWidget *offered = w->linecompleter->popup();
        ASSERT_TRUE(offered->isVisible());
        // Down selects the first offer for "sq" and Return takes it. The keys go to the popup,
        // which holds the keyboard while it is open.
        QTest::keyClick(offered, Qt::Key_Down);
        QTest::keyClick(offered, Qt::Key_Return);
        QCoreApplication::processEvents();
        openAfterCompletion = dialog.isVisible();
        lineAfterCompletion = dialog.lineEdit->text();
        // Nothing more can be typed into a closed dialog; the two values noted above then tell
        // what happened.
        if (!dialog.isVisible()) return;
        QTest::keyClicks(dialog.lineEdit, QStringLiteral("(A) > 1"));
        QTest::keyClick(dialog.lineEdit, Qt::Key_Return);
    });
    // The word from the list and the text typed after it make up one expression, and the second
    // Return, with no popup open, accepts it.
    EXPECT_EQ(dialog.getValue(), std::optional<QString>(QStringLiteral("sqrt(A) > 1")));
    EXPECT_TRUE(openAfterCompletion);
    EXPECT_EQ(lineAfterCompletion, QStringLiteral("sqrt"));
}

// Every menu row shows its text, the "&" operator and a column name holding "&"
// included (a menu reads a lone "&" as a shortcut mark: the rows were empty or cut),
// and choosing it puts that text in.
TEST(QueryDialog, EveryMenuRowShowsWhatItPutsIn)
{
    // A column named by the sign alone, one with the sign inside and a plain one; no completer is
    // needed for the menus.
    DataLookupdailog dialog(nullptr, nullptr, QStringLiteral("Data Query"), QIcon(),
                            {QStringLiteral("&"), QStringLiteral("Q&A"), QStringLiteral("B")});
    for (QMenu *menu : {dialog.funmenu, dialog.opmenu, dialog.varmenu}) {
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage shown = menu->grab().toImage();
        // A pixel near the top edge, half way across, stands for the background, so the test does
        // not depend on the colours in use.
        const QRgb background = shown.pixel(shown.width() / 2, 1);
        for (QAction *a : menu->actions()) {
            SCOPED_TRACE(a->toolTip().toStdString());
            // The row is drawn in by a few pixels so that a frame is not taken for text, and cut
            // to the picture so that no pixel outside it is read.
            const QRect row = menu->actionGeometry(a).adjusted(4, 1, -4, -1).intersected(shown.rect());
            int inked = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x)
                    inked += qGray(shown.pixel(x, y)) < qGray(background) - 60;
            EXPECT_GT(inked, 3);
            dialog.lineEdit->clear();
            a->trigger();
            // The tool tip holds the plain text, which is what goes into the line.
            EXPECT_EQ(dialog.lineEdit->text(), a->toolTip());
            // In a menu text a doubled sign is shown as a single one, so undoing the doubling has
            // to give the plain text back.
            EXPECT_EQ(QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), a->toolTip());
        }
        menu->hide();
    }
}

TEST(StatisticsWindow, AxisOneAddsAColumnAxisZeroLogsARow)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 4));
    whenModal([](QWidget *dialog) {
        auto *eval = qobject_cast<SimpleEval *>(dialog);
        ASSERT_NE(eval, nullptr);
        eval->formula->setCurrentText(QStringLiteral("mean"));
        // Entry 1 is one value per row; these fit the sheet as a new column, so the step changes
        // it and can be undone.
        dialog->findChild<QComboBox *>(QStringLiteral("axiscombox"))->setCurrentIndex(1);
        clickOk(dialog);
    });
    trigger(w, "actionsimplestatics");
    VlmArray &sheet = w.book->at(QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.data().cols(), 4);
    EXPECT_EQ(sheet.names().back(), QStringLiteral("mean"));
    EXPECT_DOUBLE_EQ(sheet.data().iat(2, 3).toDouble(), 21.0);   // (20 + 21 + 22) / 3
    w->undoStack->undo();
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1")).data().cols(), 3);

    // The axis is left at its first entry here, one value per column; such a result has no place
    // in the sheet and goes to the log.
    w->htview->selectColumn(1);
    const int steps = w->undoStack->count();
    whenModal([](QWidget *dialog) {
        qobject_cast<SimpleEval *>(dialog)->formula->setCurrentText(QStringLiteral("median"));
        clickOk(dialog);
    });
    trigger(w, "actionsimplestatics");
    // Writing to the log is no step: the number on the undo stack stays as it was.
    EXPECT_EQ(w->undoStack->count(), steps);
    EXPECT_TRUE(w.book->vlmlog.contains(QStringLiteral("### sheetname: Sheet1, function: median\n")));
    EXPECT_TRUE(w.book->vlmlog.contains(QStringLiteral("| median |")));
}

// A block of 2^20 cells or more is reduced on a worker under a progress dialog (the median
// of all cells of 10^7 rows x 8 columns held the window for 1 s); the column it adds is
// the one a short run gives, and Cancel or Escape adds nothing.
TEST(StatisticsWindow, ALongBlockIsReducedUnderAProgressDialogThatCancels)
{
    // With 3 columns this is 6 million cells, well above the 2^20 (1,048,576) from which the
    // dialog is used.
    const std::int64_t n = 2'000'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 3));
    // Worked out directly, before the window exists, as the value that the run under the dialog
    // has to reproduce.
    const StatValues want = SimpleEval::median(book->viewdf().data(), 1);
    TableWindow w(book);
    const auto chooseMedianOfRows = [](QWidget *dialog) {
        qobject_cast<SimpleEval *>(dialog)->formula->setCurrentText(QStringLiteral("median"));
        dialog->findChild<QComboBox *>(QStringLiteral("axiscombox"))->setCurrentIndex(1);
    };
    whenModal([&](QWidget *dialog) {
        chooseMedianOfRows(dialog);
        clickOk(dialog);
    });
    test::ShowSpy spy(QStringLiteral("statisticsProgress"));
    // A filter on the application sees the events of each widget, so the dialog is noticed even if
    // it is up for a moment only. It is taken off again right after the run, before the spy goes
    // out of scope.
    qApp->installEventFilter(&spy);
    trigger(w, "actionsimplestatics");
    qApp->removeEventFilter(&spy);
    EXPECT_TRUE(spy.shown);
    VlmArray &sheet = w.book->at(QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.data().cols(), 4);
    EXPECT_EQ(sheet.data().columnAt(3)->toDoubles(), want.values);
    EXPECT_EQ(w->undoStack->count(), 1);

    // The two ways a user can stop the run: the dialog's only button, and the Escape key.
    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        whenModal([&](QWidget *dialog) {
            chooseMedianOfRows(dialog);
            // The handler for the progress dialog is set up before OK is clicked, so that it is
            // waiting when the run starts.
            whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QStringLiteral("statisticsProgress"));
                cancel(d);
            });
            clickOk(dialog);
        });
        trigger(w, "actionsimplestatics");
        // Four columns, the three at the start and the one from the run that was left to finish:
        // the cancelled run has added none.
        EXPECT_EQ(w.book->at(QStringLiteral("Sheet1")).data().cols(), 4);
        EXPECT_EQ(w->undoStack->count(), 1);
    }
}

TEST(DescribeWindow, HeadingThenTableOfAllRows)
{
    // A round number of rows that can be found again in the count line of the log.
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 1200));
    trigger(w, "actiondestribe");
    const QString log = w.book->vlmlog;
    const qsizetype heading = log.indexOf(QStringLiteral("### sheetname: Sheet1, event: descriptive statistics"));
    ASSERT_GE(heading, 0);
    const qsizetype count = log.indexOf(QStringLiteral("| count |"));
    EXPECT_GT(count, heading);
    // Only the line of the count is searched, up to its line break, so a 1200 elsewhere in the
    // table would not do.
    EXPECT_TRUE(log.mid(count, log.indexOf(u'\n', count) - count).contains(QStringLiteral(" 1200 ")));
    // Describing changes no sheet, so there is nothing to undo.
    EXPECT_EQ(w->undoStack->count(), 0);
}

// A sheet of 2^20 cells or more is described on a worker under a progress dialog (10^7
// rows of 8 columns held the window for 2.3 s); the log gets the table a short run
// gives, and Cancel or Escape logs nothing.
TEST(DescribeWindow, ALongSheetIsDescribedUnderAProgressDialogThatCancels)
{
    // Long enough that the dialog is caught under way.
    const std::int64_t n = 2'000'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 3));
    // The same two functions are called directly, so the whole table in the log can be compared as
    // text.
    const QString want = toMarkdown(describe(book->viewdf().data()));
    TableWindow w(book);
    test::ShowSpy spy(QStringLiteral("describeProgress"));
    qApp->installEventFilter(&spy);
    trigger(w, "actiondestribe");
    qApp->removeEventFilter(&spy);
    EXPECT_TRUE(spy.shown);
    EXPECT_TRUE(w.book->vlmlog.contains(want));
    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        // The log is kept as it was before the cancelled run and compared whole: not even the
        // heading may be added.
        const QString before = w.book->vlmlog;
        whenModal([&](QWidget *dialog) {
            auto *d = qobject_cast<QProgressDialog *>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), QStringLiteral("describeProgress"));
            cancel(d);
        });
        trigger(w, "actiondestribe");
        EXPECT_EQ(w.book->vlmlog, before);
    }
    EXPECT_EQ(w->undoStack->count(), 0);
}

TEST(DerivedSheets, ValueCountsCovarianceAndCorrelationFromTheSelection)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    // Column 1 is B; its label becomes part of the new sheet's name.
    w->htview->selectColumn(1);
    trigger(w, "actionValuecount");
    EXPECT_TRUE(w.book->contains(QStringLiteral("Sheet1_colB_counts")));

    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    w->htview->selectColumn(0);
    // Adds column 2 to the selection. selectColumn() would have replaced column 0, and the matrix
    // needs two columns.
    w->htview->selectionModel()->select(w->htview->model()->index(0, 2),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    trigger(w, "actionCov");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_cov")));
    // Two columns give a matrix of two rows; the third column of the sheet is the first one, which
    // holds the labels.
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_cov")).data().shape(), (std::pair<std::int64_t, std::int64_t>{2, 3}));
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Covariance"));

    // The new sheet has become the current one, so the source is brought back before columns are
    // selected again.
    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    w->htview->selectColumn(0);
    w->htview->selectionModel()->select(w->htview->model()->index(0, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    whenModal([](QWidget *dialog) {
        auto *combo = dialog->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        // The first choice offered is Pearson; another one is picked to show that the choice
        // reaches the result.
        EXPECT_EQ(combo->currentText(), QStringLiteral("pearson"));
        combo->setCurrentText(QStringLiteral("spearman"));
        clickOk(dialog);
    });
    trigger(w, "actionCorr");
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Correlation"));
    const QString corr = w.book->datalist().back();
    // Row A against column B, which is at 2 after the labels and A itself. Both columns rise from
    // row to row, so their ranks agree and the coefficient is 1.
    EXPECT_DOUBLE_EQ(w.book->at(corr).data().iat(0, 2).toDouble(), 1.0);
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(corr));
}

// The matrix of a long selection is worked out off the window's thread under a
// progress dialog: the sheet it makes is the one worked out at once, and Cancel (the
// button or Escape) makes none. Columns with values missing in other rows, so that each
// pair is ranked over its own rows.
TEST(DerivedSheets, TheMatrixOfALongSelectionRunsUnderAProgressDialogThatCancels)
{
    // Four columns of this length make 1.2 million cells, above the 2^20 from which the dialog is
    // used.
    const std::int64_t n = 300'000;
    VlmArray sheet = test::numberSheet(n, 4);
    for (int c = 0; c < 4; ++c) {
        std::vector<double> v(static_cast<size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            v[size_t(i)] = i % (11 + c) == 0 ? kNaN : std::sin(double(i) * (c + 1)) + double(i % 7) * 0.1;
        sheet.data().set(sheet.data().columns().at(c), frame::ColumnInput(std::move(v)));
    }
    // Taken before the sheet is moved into the workbook.
    const frame::DataFrame want = frame::corr(sheet.data(), frame::CorrMethod::Spearman);
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), std::move(sheet));
    TableWindow w(book);
    // Answers the question for the method and, if asked to, the progress dialog after it. The
    // inner functions take copies of the arguments, as they run after this one has returned.
    const auto chooseMethod = [](const char *method, std::function<void(QProgressDialog *)> then) {
        whenModal([method, then](QWidget *dialog) {
            dialog->findChild<QComboBox *>()->setCurrentText(QString::fromLatin1(method));
            clickOk(dialog);
            if (then)
                whenModal([then](QWidget *progress) {
                    auto *d = qobject_cast<QProgressDialog *>(progress);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QStringLiteral("matrixProgress"));
                    then(d);
                });
        });
    };

    w->htview->selectAll();
    bool shown = false;
    // A timer of 0 ms fires whenever the event loop is idle, also in the loop of the dialog
    // itself, and so sees the dialog while it is up.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto *d = w->findChild<QProgressDialog *>(QStringLiteral("matrixProgress")); d && d->isVisible()) shown = true;
    });
    probe.start(0);
    chooseMethod("spearman", nullptr);
    trigger(w, "actionCorr");
    probe.stop();
    EXPECT_TRUE(shown);
    ASSERT_EQ(w->undoStack->undoText(), QStringLiteral("Correlation"));
    const frame::DataFrame &got = w.book->at(w.book->datalist().back()).data();
    // The sheet has the labels in its first column, hence j + 1. The values are compared exactly:
    // working off the window's thread must not change a bit.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(got.iat(i, j + 1).toDouble(), want.iat(i, j).toDouble()) << i << ", " << j;

    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        // Counted anew for each way of cancelling; both numbers have to be the same afterwards.
        const int sheets = w.book->size(), steps = w->undoStack->count();
        w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
        w->htview->selectAll();
        chooseMethod("kendall", cancel);
        trigger(w, "actionCorr");
        EXPECT_EQ(w.book->size(), sheets);
        EXPECT_EQ(w->undoStack->count(), steps);
        // The dialog is to be gone, not merely hidden, once the run is over.
        EXPECT_EQ(w->findChild<QProgressDialog *>(QStringLiteral("matrixProgress")), nullptr);
        EXPECT_TRUE(w.dialogs->warnings.empty());
    }
}

// Four sales with each kind at each site once, so a pivot by kind and site fills all its cells.
// Two text columns and a number column, with long names that differ from the labels.
std::shared_ptr<VlmTbModel> salesBook()
{
    auto book = std::make_shared<VlmTbModel>();
    frame::DataFrame df = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(frame::Column::texts({"x", "y", "x", "y"}))},
         {frame::Scalar("B"), frame::ColumnInput(frame::Column::texts({"p", "p", "q", "q"}))},
         {frame::Scalar("C"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4})}});
    VlmArray sheet{frame::FrameInput(df)};
    sheet.setNames(QStringList{"kind", "site", "amount"});
    book->addsheet(QStringLiteral("Sheet1"), std::move(sheet));
    return book;
}

TEST(PivotWindow, DraggedFieldsMakeAPivotSheetThatUndoRemoves)
{
    TableWindow w(salesBook());
    whenModal([](QWidget *dialog) {
        auto *pivot = qobject_cast<PivotDialog *>(dialog);
        ASSERT_NE(pivot, nullptr);
        // The fields are offered by their long names, not by the labels A, B and C.
        EXPECT_EQ(listTexts(pivot->rawcol), (QStringList{"kind", "site", "amount"}));
        // Each drag takes the field out of the raw list, so a field can serve in one place only.
        dragItem(pivot->rawcol, QStringLiteral("kind"), pivot->pivotindex);
        dragItem(pivot->rawcol, QStringLiteral("site"), pivot->pivotcol);
        dragItem(pivot->rawcol, QStringLiteral("amount"), pivot->pivotvalue);
        pivot->comboBox_aggfunc->setCurrentText(QStringLiteral("sum"));
        EXPECT_EQ(pivot->getparm().index, QStringList{"kind"});
        clickOk(dialog);
    });
    trigger(w, "actionpivot");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_pivot"))) << w.dialogs->warnings.size();
    // One row per kind, x and y; the sites have become columns.
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_pivot")).data().rows(), 2);
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("Sheet1_pivot"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    w->undoStack->redo();
    EXPECT_TRUE(w.book->contains(QStringLiteral("Sheet1_pivot")));
}

// Text fields among the values, as pandas pivots them: beside a number field the mean
// leaves them out, alone the sum joins each group's texts (both were refused, and the
// pivot made nothing).
TEST(PivotWindow, TextValueFieldsArePivotedAsPandasPivotsThem)
{
    struct Case { QStringList values; const char *aggfunc; QStringList names; QStringList cells; };
    // For x the mean of the amounts is (1 + 3) / 2 = 2 and for y (2 + 4) / 2 = 3, with the site
    // left out. Summing the site alone joins p and q in row order to "pq" for both kinds.
    const Case cases[] = {
        {{"site", "amount"}, "mean", {"kind", "amount"}, {"x", "2.0", "y", "3.0"}},
        {{"site"}, "sum", {"kind", "site"}, {"x", "pq", "y", "pq"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aggfunc);
        TableWindow w(salesBook());
        whenModal([&c](QWidget *dialog) {
            auto *pivot = qobject_cast<PivotDialog *>(dialog);
            ASSERT_NE(pivot, nullptr);
            dragItem(pivot->rawcol, QStringLiteral("kind"), pivot->pivotindex);
            // Dragged in the given order, so with two fields the text one comes first and the
            // number one has to be found behind it.
            for (const QString &v : c.values) dragItem(pivot->rawcol, v, pivot->pivotvalue);
            pivot->comboBox_aggfunc->setCurrentText(QString::fromLatin1(c.aggfunc));
            clickOk(dialog);
        });
        trigger(w, "actionpivot");
        ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_pivot")));
        const VlmArray &sheet = w.book->at(QStringLiteral("Sheet1_pivot"));
        EXPECT_EQ(sheet.names(), c.names);
        QStringList cells;
        // Read row by row, which puts each kind in front of its value in the flat list.
        for (std::int64_t i = 0; i < sheet.data().rows(); ++i)
            for (std::int64_t j = 0; j < sheet.data().cols(); ++j) cells << sheet.data().iat(i, j).str();
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Pivot"));
    }
}

TEST(UnpivotWindow, IdAndValueFieldsMakeALongSheet)
{
    TableWindow w(salesBook());
    whenModal([](QWidget *dialog) {
        auto *unpivot = qobject_cast<UnPivotDialog *>(dialog);
        ASSERT_NE(unpivot, nullptr);
        // One field to keep and one to unfold: each of the four rows gives one row per value
        // field, so four in all.
        dragItem(unpivot->rawcol, QStringLiteral("kind"), unpivot->idvars);
        dragItem(unpivot->rawcol, QStringLiteral("amount"), unpivot->valuevars);
        clickOk(dialog);
    });
    trigger(w, "actionunpivot");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_unpivot")).data().rows(), 4);
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
}

// The unpivot of a long sheet is worked out off the window's thread under a progress
// dialog: the sheet it adds is the one worked out at once, undo and redo keep it, and
// Cancel (the button or Escape) adds none; a short sheet shows no dialog.
// The redo of an undone step that made a long sheet: Cancel and Escape of its progress
// dialog leave the workbook (its sheets) and the step to redo; then a redo under the
// dialog makes the sheet.
void redoUnderProgress(TableWindow &w, const char *progress, const QStringList &sheets)
{
    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    // The place on the undo stack before the redo. A cancelled redo has to leave it there, and one
    // that runs to its end has to move it on by one.
    const int at = w->undoStack->index();
    for (const auto &cancel : cancels) {
        whenModal([&](QWidget *dialog) {
            auto *d = qobject_cast<QProgressDialog *>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), QString::fromLatin1(progress));
            cancel(d);
        });
        w->undoStack->redo();
        // Whatever the cancelled run has posted is delivered before the workbook and the stack are
        // looked at.
        QApplication::processEvents();
        EXPECT_EQ(w.book->datalist(), sheets);
        EXPECT_EQ(w->undoStack->index(), at);
        // The user must be able to try again, so the action has to stay enabled as well as the
        // step.
        EXPECT_TRUE(w->redoAction->isEnabled());
    }
    test::ShowSpy spy{QString::fromLatin1(progress)};
    qApp->installEventFilter(&spy);
    // Nobody cancels this time, and the spy sees that the dialog came up for this run too.
    w->undoStack->redo();
    qApp->removeEventFilter(&spy);
    EXPECT_TRUE(spy.shown);
    EXPECT_EQ(w->undoStack->index(), at + 1);
}

TEST(UnpivotWindow, ALongSheetIsUnpivotedUnderAProgressDialogThatCancels)
{
    // 1.2 million cells in three columns, above the 2^20 from which the dialog is used.
    const std::int64_t n = 400'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 3));
    // No value fields are named, which matches what the user does below: only the field to keep is
    // dragged, and the remaining columns are unfolded.
    const SheetResult<VlmArray> want = book->viewdf().unpivottable(QStringList{QStringLiteral("A")}, std::nullopt);
    ASSERT_TRUE(want.ok);
    TableWindow w(book);
    // Drags A to the fields to keep and accepts; `then` drives the progress dialog that follows,
    // and without it the run is left to finish.
    const auto placeId = [](std::function<void(QProgressDialog *)> then) {
        whenModal([then](QWidget *dialog) {
            auto *unpivot = qobject_cast<UnPivotDialog *>(dialog);
            ASSERT_NE(unpivot, nullptr);
            dragItem(unpivot->rawcol, QStringLiteral("A"), unpivot->idvars);
            clickOk(dialog);
            if (then)
                whenModal([then](QWidget *progress) {
                    auto *d = qobject_cast<QProgressDialog *>(progress);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QStringLiteral("unpivotProgress"));
                    then(d);
                });
        });
    };
    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto *d = w->findChild<QProgressDialog *>(QStringLiteral("unpivotProgress")); d && d->isVisible()) shown = true;
    });
    probe.start(0);
    placeId(nullptr);
    trigger(w, "actionunpivot");
    probe.stop();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
    // A sheet as text, its data and its header information, so that two sheets can be compared
    // whole in one step.
    const auto text = [](const VlmArray &s) { return s.data().to_csv() + "|" + s.htinfo().to_csv(); };
    const QByteArray made = text(w.book->at(QStringLiteral("Sheet1_unpivot")));
    EXPECT_EQ(made, text(*want.payload));
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("Sheet1_unpivot"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    // A redo unpivots again under the dialog, as at first (it froze the window); its
    // Cancel or Escape adds nothing and leaves the step to redo.
    redoUnderProgress(w, "unpivotProgress", QStringList{"Sheet1"});
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
    EXPECT_EQ(text(w.book->at(QStringLiteral("Sheet1_unpivot"))), made);

    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        // By now the source and the first result are in the workbook, and neither number may
        // change through a cancelled run.
        const int sheets = w.book->size(), steps = w->undoStack->count();
        w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
        placeId(cancel);
        trigger(w, "actionunpivot");
        EXPECT_EQ(w.book->size(), sheets);
        EXPECT_EQ(w->undoStack->count(), steps);
        EXPECT_EQ(w->findChild<QProgressDialog *>(QStringLiteral("unpivotProgress")), nullptr);
    }

    TableWindow small(bookOf({QStringLiteral("Sheet1")}, 5));
    // The flag is used a second time, now to show that 15 cells bring up no dialog. Here it is
    // enough that the dialog exists, visible or not.
    shown = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (small->findChild<QProgressDialog *>(QStringLiteral("unpivotProgress"))) shown = true;
    });
    probe.start(0);
    placeId(nullptr);
    trigger(small, "actionunpivot");
    probe.stop();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(small.book->contains(QStringLiteral("Sheet1_unpivot")));
}

// Value counts and a pivot of a long sheet are worked out off the window's thread under
// a progress dialog, the first run and a redo alike: the sheet they make is the one made
// at once, and Cancel (the button or Escape) makes none and no step.
TEST(DerivedSheets, ALongSheetIsCountedAndPivotedUnderAProgressDialogThatCancels)
{
    // Exactly 2^20 rows, so either column alone reaches the limit for the dialog.
    const std::int64_t n = std::int64_t(1) << 20;
    struct Case {
        // The action to trigger, the object name of its progress dialog and the name of the sheet
        // it makes.
        const char *action, *progress, *sheet;
        // Gives the same sheet by a direct call on the source, without the window.
        std::function<SheetResult<VlmArray>(const VlmArray &)> want;
        // What the user picks before the step runs; `then` drives the progress dialog
        // that follows (none: it is left to run).
        std::function<void(TableWindow &, std::function<void(QWidget *)> then)> ask;
    };
    // The two differ in what comes first: the value counts ask nothing, so the progress dialog is
    // the first modal one; the pivot has its own dialog, and the handler for the progress is set
    // up from inside that.
    const Case cases[] = {
        {"actionValuecount", "valuecountProgress", "Sheet1_colB_counts",
         [](const VlmArray &s) { return s.valuecounts(1); },
         [](TableWindow &w, std::function<void(QWidget *)> then) {
             w->htview->selectColumn(1);
             if (then) whenModal(then);
         }},
        {"actionpivot", "pivotProgress", "Sheet1_pivot",
         [](const VlmArray &s) { return s.pivottable({"b"}, {"a"}, {}, frame::Agg::Sum); },
         [](TableWindow &, std::function<void(QWidget *)> then) {
             whenModal([then](QWidget *dialog) {
                 auto *pivot = qobject_cast<PivotDialog *>(dialog);
                 ASSERT_NE(pivot, nullptr);
                 dragItem(pivot->rawcol, QStringLiteral("a"), pivot->pivotindex);
                 dragItem(pivot->rawcol, QStringLiteral("b"), pivot->pivotvalue);
                 pivot->comboBox_aggfunc->setCurrentText(QStringLiteral("sum"));
                 clickOk(dialog);
                 if (then) whenModal(then);
             });
         }},
    };
    const auto text = [](const VlmArray &s) { return s.data().to_csv() + "|" + s.htinfo().to_csv(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // A new workbook and window for each case, so the sheets and steps of one do not count in
        // the other.
        auto book = std::make_shared<VlmTbModel>();
        VlmArray source = test::numberSheet(n, 2);
        source.setNames(QStringList{"a", "b"});
        book->addsheet(QStringLiteral("Sheet1"), std::move(source));
        const SheetResult<VlmArray> want = c.want(book->viewdf());
        ASSERT_TRUE(want.ok);
        TableWindow w(book);
        const QString made = QString::fromLatin1(c.sheet), progress = QString::fromLatin1(c.progress);
        bool shown = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (auto *d = w->findChild<QProgressDialog *>(progress); d && d->isVisible()) shown = true;
        });
        probe.start(0);
        c.ask(w, nullptr);
        trigger(w, c.action);
        probe.stop();
        EXPECT_TRUE(shown);
        ASSERT_TRUE(w.book->contains(made));
        // The text is kept, because after undo and redo the sheet is made anew and has to be the
        // same.
        const QByteArray first = text(w.book->at(made));
        EXPECT_EQ(first, text(*want.payload));
        EXPECT_EQ(*w.book->currentdataindex, made);
        w->undoStack->undo();
        EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
        redoUnderProgress(w, c.progress, QStringList{"Sheet1"});
        ASSERT_TRUE(w.book->contains(made));
        EXPECT_EQ(text(w.book->at(made)), first);

        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        for (const auto &cancel : cancels) {
            const int sheets = w.book->size(), steps = w->undoStack->count();
            w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
            c.ask(w, [cancel, progress](QWidget *dialog) {
                auto *d = qobject_cast<QProgressDialog *>(dialog);
                ASSERT_NE(d, nullptr);
                // Makes sure that it is the progress dialog which is cancelled and not another
                // modal one.
                EXPECT_EQ(d->objectName(), progress);
                cancel(d);
            });
            trigger(w, c.action);
            EXPECT_EQ(w.book->size(), sheets);
            EXPECT_EQ(w->undoStack->count(), steps);
            EXPECT_EQ(w->findChild<QProgressDialog *>(progress), nullptr);
        }
    }
}

// A query of a long sheet is run off the window's thread under a progress dialog, the
// first run and a redo alike (a query comparing text columns of 10^7 rows held the window
// for 2.3 s): the sheet it adds is the one the sheet's own query gives, and Cancel (the
// button or Escape) adds none and no step; a short sheet shows no dialog.
TEST(DerivedSheets, ALongSheetIsQueriedUnderAProgressDialogThatCancels)
{
    const QString progress = QStringLiteral("queryProgress");
    const auto text = [](const VlmArray &s) { return s.data().to_csv() + "|" + s.htinfo().to_csv(); };
    // Two columns each: 2^19 rows make exactly 2^20 cells, the smallest sheet that gets the
    // dialog, and 1000 rows make 2000 cells and get none.
    for (const std::int64_t n : {std::int64_t(1) << 19, std::int64_t(1000)}) {
        const bool large = n * 2 >= (std::int64_t(1) << 20);
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 2));
        const SheetResult<VlmArray> want = book->viewdf().datalookup(Value(QStringLiteral("A > 10")));
        ASSERT_TRUE(want.ok);
        TableWindow w(book);
        // Sets up the answers and triggers the action in one go; `then`, if given, meets the
        // progress dialog.
        const auto query = [&](std::function<void(QWidget *)> then) {
            whenModal([then](QWidget *dialog) {
                auto *lookup = qobject_cast<DataLookupdailog *>(dialog);
                ASSERT_NE(lookup, nullptr);
                lookup->lineEdit->setText(QStringLiteral("A > 10"));
                clickOk(dialog);
                if (then) whenModal(then);
            });
            trigger(w, "actiondatalookup");
        };
        test::ShowSpy spy{progress};
        qApp->installEventFilter(&spy);
        query(nullptr);
        qApp->removeEventFilter(&spy);
        // One check for both sizes: the dialog is to be seen for the large sheet and not for the
        // small one.
        EXPECT_EQ(spy.shown, large) << n;
        ASSERT_EQ(w.book->size(), 2);
        const QString made = w.book->datalist().back();
        EXPECT_EQ(text(w.book->at(made)), text(*want.payload));
        w->undoStack->undo();
        EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
        // The short sheet has no dialog to cancel, so the rest is for the long one.
        if (!large) continue;
        redoUnderProgress(w, "queryProgress", QStringList{"Sheet1"});
        ASSERT_TRUE(w.book->contains(made));
        EXPECT_EQ(text(w.book->at(made)), text(*want.payload));

        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        for (const auto &cancel : cancels) {
            const int sheets = w.book->size(), steps = w->undoStack->count();
            w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
            query([cancel, progress](QWidget *dialog) {
                auto *d = qobject_cast<QProgressDialog *>(dialog);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), progress);
                cancel(d);
            });
            EXPECT_EQ(w.book->size(), sheets);
            EXPECT_EQ(w->undoStack->count(), steps);
        }
    }
}

// The message box that comes up next, as "title: text | buttons", answered with `answer`.
void answerBox(QString &seen, QMessageBox::StandardButton answer)
{
    whenModal([&seen, answer](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr) << "no message box came up";
        QStringList buttons;
        // The buttons are written as hexadecimal numbers and sorted, since their order in the box
        // depends on the platform's style.
        for (QAbstractButton *b : box->buttons()) buttons << QString::number(int(box->standardButton(b)), 16);
        buttons.sort();
        seen = box->windowTitle() + QStringLiteral(": ") + box->text() + QStringLiteral(" | ") + buttons.join(u',');
        box->button(answer)->click();
    });
}

// The Yes and No buttons in the form that answerBox() writes them, sorted in the same way so that
// the two texts can be compared.
const QString kYesNo = [] {
    QStringList b{QString::number(int(QMessageBox::Yes), 16), QString::number(int(QMessageBox::No), 16)};
    b.sort();
    return b.join(u',');
}();

TEST(CombineWindow, ConcatenateTickedSheetsAndWarnOfOne)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 5));
    // One sheet: OK closes the dialog, the warning follows (Yes or No alike) and nothing
    // is joined.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        QString seen;
        whenModal([&seen, answer](QWidget *dialog) {
            auto *concat = qobject_cast<ConcatTable *>(dialog);
            ASSERT_NE(concat, nullptr);
            tick(concat->comboBox_sheetlist, QStringLiteral("Sheet1"));
            // Set up before OK is clicked: the warning is the next modal window, and it comes up
            // only after this dialog has closed.
            answerBox(seen, answer);
            clickOk(dialog);
        });
        trigger(w, "actionconcat");
        // The sentence ends in a full-width exclamation mark, which is not Latin-1, so the literal
        // is read as UTF-8.
        EXPECT_EQ(seen, QString::fromUtf8("Warning: Only one sheet is selected！ | ") + kYesNo);
        EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
        EXPECT_EQ(w->undoStack->count(), 0);
    }
    // The dialog is a new one with nothing ticked, so both sheets have to be chosen.
    whenModal([](QWidget *dialog) {
        auto *concat = qobject_cast<ConcatTable *>(dialog);
        ASSERT_NE(concat, nullptr);
        tick(concat->comboBox_sheetlist, QStringLiteral("Sheet1"));
        tick(concat->comboBox_sheetlist, QStringLiteral("Sheet2"));
        clickOk(dialog);
    });
    trigger(w, "actionconcat");
    ASSERT_TRUE(w.book->contains(QStringLiteral("concatedSheet1_Sheet2")));
    // The five rows of each sheet below one another.
    EXPECT_EQ(w.book->at(QStringLiteral("concatedSheet1_Sheet2")).data().rows(), 10);
    w->undoStack->undo();
    w->undoStack->redo();
    EXPECT_EQ(w.book->at(QStringLiteral("concatedSheet1_Sheet2")).data().rows(), 10);
}

// Long sheets are joined off the window's thread under a progress dialog: the sheet it
// adds is the workbook's concatenation, undo and redo keep it, and Cancel (the button or
// Escape) adds none.
TEST(CombineWindow, LongSheetsAreJoinedUnderAProgressDialogThatCancels)
{
    // Each sheet has 600,000 cells and so stays below 2^20; together they have 1.2 million, which
    // shows that the sheets are counted as one.
    const std::int64_t n = 200'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 3));
    book->addsheet(QStringLiteral("Sheet2"), test::numberSheet(n, 3));
    book->updateViewsheet(QStringLiteral("Sheet1"));
    // The record that the dialog gives when only the two sheets are ticked: matched by header,
    // along the rows, the outer join and no keys.
    const Record parm{{"sheetlist", Value(QStringList{"Sheet1", "Sheet2"})}, {"colindex", Value("Header")},
                      {"ignore_index", Value(false)}, {"axis", Value(0)}, {"join", Value("outer")}, {"keys", Value()}};
    const auto text = [](const VlmArray &s) { return s.data().to_csv() + "|" + s.htinfo().to_csv(); };
    const QByteArray want = text(book->concatenated(parm));
    TableWindow w(book);
    // Ticks the two sheets and accepts; the progress dialog that follows is driven by `then`, if
    // there is one.
    const auto tickBoth = [](std::function<void(QProgressDialog *)> then) {
        whenModal([then](QWidget *dialog) {
            auto *concat = qobject_cast<ConcatTable *>(dialog);
            ASSERT_NE(concat, nullptr);
            tick(concat->comboBox_sheetlist, QStringLiteral("Sheet1"));
            tick(concat->comboBox_sheetlist, QStringLiteral("Sheet2"));
            clickOk(dialog);
            if (then)
                whenModal([then](QWidget *progress) {
                    auto *d = qobject_cast<QProgressDialog *>(progress);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QStringLiteral("concatProgress"));
                    then(d);
                });
        });
    };
    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto *d = w->findChild<QProgressDialog *>(QStringLiteral("concatProgress")); d && d->isVisible()) shown = true;
    });
    probe.start(0);
    tickBoth(nullptr);
    trigger(w, "actionconcat");
    probe.stop();
    EXPECT_TRUE(shown);
    const QString joined = QStringLiteral("concatedSheet1_Sheet2");
    ASSERT_TRUE(w.book->contains(joined));
    EXPECT_EQ(w.book->at(joined).data().rows(), 2 * n);
    EXPECT_EQ(text(w.book->at(joined)), want);
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
    redoUnderProgress(w, "concatProgress", QStringList{"Sheet1", "Sheet2"});
    ASSERT_TRUE(w.book->contains(joined));
    EXPECT_EQ(text(w.book->at(joined)), want);

    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        // The names are compared and not just their number, so a sheet that replaced another would
        // be noticed.
        const QStringList sheets = w.book->datalist();
        const int steps = w->undoStack->count();
        tickBoth(cancel);
        trigger(w, "actionconcat");
        EXPECT_EQ(w.book->datalist(), sheets);
        EXPECT_EQ(w->undoStack->count(), steps);
        EXPECT_EQ(w->findChild<QProgressDialog *>(QStringLiteral("concatProgress")), nullptr);
    }
}

// Long sheets (2^20 cells or more together) are merged on a worker under a progress
// dialog (two sheets of 5 * 10^6 rows held the window for 1 to 2.2 s), the first run and
// a later redo alike; the sheet is the workbook's own merge, and Cancel or Escape adds no
// sheet and no step (on redo, leaves the step to redo).
TEST(CombineWindow, LongSheetsAreMergedUnderAProgressDialogThatCancels)
{
    // Long enough that the dialog is caught under way.
    const std::int64_t n = 1'000'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), test::numberSheet(n, 3));
    book->addsheet(QStringLiteral("Sheet2"), test::numberSheet(n, 3));
    book->updateViewsheet(QStringLiteral("Sheet1"));
    // What the merge dialog hands over for A as the common key: the side keys are empty, and the
    // sheet names serve as the suffixes of the columns that both have.
    const Record parm{{"left", Value("Sheet1")}, {"right", Value("Sheet2")}, {"colindex", Value("Header")}, {"how", Value("inner")},
                      {"on", Value(QStringList{"A"})}, {"left_on", Value()}, {"right_on", Value()}, {"left_index", Value(false)},
                      {"right_index", Value(false)}, {"sort", Value(false)}, {"indicator", Value(false)},
                      {"suffixes", Value(QStringList{"Sheet1", "Sheet2"})}};
    const auto text = [](const VlmArray &s) { return s.data().to_csv() + "|" + s.htinfo().to_csv(); };
    const QByteArray want = text(book->merged(parm));
    TableWindow w(book);
    const auto fill = [](std::function<void(QProgressDialog *)> then) {
        whenModal([then](QWidget *dialog) {
            auto *merge = qobject_cast<MergeTable *>(dialog);
            ASSERT_NE(merge, nullptr);
            merge->comboBox_right->setCurrentIndex(1);
            // "None" is ticked at the start and has to be cleared, as it stands for no common key;
            // then A is ticked.
            tick(merge->combox_on, QStringLiteral("None"));
            tick(merge->combox_on, QStringLiteral("A"));
            clickOk(dialog);
            if (then)
                whenModal([then](QWidget *progress) {
                    auto *d = qobject_cast<QProgressDialog *>(progress);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QStringLiteral("mergeProgress"));
                    then(d);
                });
        });
    };
    test::ShowSpy spy(QStringLiteral("mergeProgress"));
    qApp->installEventFilter(&spy);
    fill(nullptr);
    trigger(w, "actionmergetable");
    qApp->removeEventFilter(&spy);
    EXPECT_TRUE(spy.shown);
    const QString joined = QStringLiteral("mergeded_Sheet1_Sheet2");
    ASSERT_TRUE(w.book->contains(joined));
    EXPECT_EQ(text(w.book->at(joined)), want);
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
    redoUnderProgress(w, "mergeProgress", QStringList{"Sheet1", "Sheet2"});
    ASSERT_TRUE(w.book->contains(joined));
    EXPECT_EQ(text(w.book->at(joined)), want);

    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        const QStringList sheets = w.book->datalist();
        const int steps = w->undoStack->count();
        fill(cancel);
        trigger(w, "actionmergetable");
        EXPECT_EQ(w.book->datalist(), sheets);
        EXPECT_EQ(w->undoStack->count(), steps);
    }
}

TEST(CombineWindow, MergeOnAKeyColumnAndTellWhyAMergeFails)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 5));
    whenModal([](QWidget *dialog) {
        auto *merge = qobject_cast<MergeTable *>(dialog);
        ASSERT_NE(merge, nullptr);
        // Both sides start on the first sheet.
        EXPECT_EQ(merge->comboBox_left->currentText(), QStringLiteral("Sheet1"));
        EXPECT_EQ(merge->comboBox_right->currentText(), QStringLiteral("Sheet1"));
        merge->comboBox_right->setCurrentIndex(1);
        tick(merge->combox_on, QStringLiteral("None"));
        tick(merge->combox_on, QStringLiteral("A"));
        EXPECT_FALSE(merge->combox_lefton->isEnabled());
        clickOk(dialog);
    });
    trigger(w, "actionmergetable");
    ASSERT_TRUE(w.book->contains(QStringLiteral("mergeded_Sheet1_Sheet2"))) << (w.dialogs->warnings.empty() ? "" : w.dialogs->warnings[0].toStdString());
    // A matches each row with one row of the other sheet, so five rows are left. The five columns
    // are A once, and B and C from either side.
    EXPECT_EQ(w.book->at(QStringLiteral("mergeded_Sheet1_Sheet2")).data().shape(), (std::pair<std::int64_t, std::int64_t>{5, 5}));
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(QStringLiteral("mergeded_Sheet1_Sheet2")));

    // A sheet with itself: OK closes the dialog and nothing follows, not even a word.
    whenModal([](QWidget *dialog) { clickOk(dialog); });
    trigger(w, "actionmergetable");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));

    // A record the merge refuses: the workbook stays, and no box is shown.
    Record bad{{"left", Value("Sheet1")}, {"right", Value("Nowhere")}, {"colindex", Value("Header")}};
    EXPECT_FALSE(w->pushCommand(new Mergecommand(w.panel.get(), bad)));
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
}

// ---- the concatenate and merge dialogs on their forms --------------------------------

MergeColumns mergeColumns()
{
    // The left sheet has the long name "time" twice, for testing lists by name, and the right one
    // has more columns, so that the lists differ as soon as the sheet is changed.
    return {{QStringLiteral("left"), {{"A", "B", "C"}, {"time", "level", "time"}}},
            {QStringLiteral("right"), {{"A", "B", "C", "D", "E"}, {"time", "a", "b", "c", "d"}}}};
}

// The name of what fills a grid cell: a widget's or a nested layout's object name, or
// nothing for a free cell.
QString cellName(QGridLayout *grid, int row, int column)
{
    // A control that spans several cells is found in each of them, so a span shows as the same
    // name in neighbouring cells.
    QLayoutItem *item = grid->itemAtPosition(row, column);
    if (!item) return QString();
    if (item->widget()) return item->widget()->objectName();
    return item->layout() ? item->layout()->objectName() : QString();
}

TEST(CombineForms, GridCellsSizesAndStartingStates)
{
    ConcatTable concat(nullptr, {QStringLiteral("s1"), QStringLiteral("s2")});
    MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")}, mergeColumns());
    struct Cell {
        QGridLayout *grid;
        int row, column;
        const char *name;
    };
    // The sheet list of the concat form is named in two cells of its row, and the nested layout of
    // the keys in the first and last of its cells, which fixes how far they reach. An empty name
    // stands for a free cell.
    const Cell cells[] = {
        {concat.gridLayout_2, 0, 0, "label"},         {concat.gridLayout_2, 0, 1, "comboBox_sheetlist"},
        {concat.gridLayout_2, 0, 2, "comboBox_sheetlist"}, {concat.gridLayout_2, 0, 3, "checkBox_ignorindex"},
        {concat.gridLayout_2, 1, 0, "label_5"},       {concat.gridLayout_2, 1, 1, "radioButton"},
        {concat.gridLayout_2, 1, 2, "radioButton_2"}, {concat.gridLayout_2, 1, 3, ""},
        {concat.gridLayout_2, 2, 0, "label_2"},       {concat.gridLayout_2, 2, 1, "comboBox_axis"},
        {concat.gridLayout_2, 2, 2, "label_3"},       {concat.gridLayout_2, 2, 3, "comboBox_join"},
        {concat.gridLayout_2, 3, 0, "label_4"},       {concat.gridLayout_2, 3, 1, "gridLayout"},
        {concat.gridLayout_2, 3, 3, "gridLayout"},    {concat.gridLayout, 0, 0, "checkBox_keys"},
        {concat.gridLayout, 0, 1, "lineEdit_keys"},
        {merge.gridLayout, 0, 0, "label"},            {merge.gridLayout, 0, 1, "comboBox_left"},
        {merge.gridLayout, 0, 2, "label_2"},          {merge.gridLayout, 0, 3, "comboBox_right"},
        {merge.gridLayout, 1, 0, "label_7"},          {merge.gridLayout, 1, 1, "radioButton"},
        {merge.gridLayout, 1, 2, "radioButton_2"},    {merge.gridLayout, 1, 3, ""},
        {merge.gridLayout, 2, 0, "label_3"},          {merge.gridLayout, 2, 1, "comboBox_how"},
        {merge.gridLayout, 2, 2, "label_4"},          {merge.gridLayout, 2, 3, "combox_on"},
        {merge.gridLayout, 3, 0, "label_5"},          {merge.gridLayout, 3, 1, "combox_lefton"},
        {merge.gridLayout, 3, 2, "label_6"},          {merge.gridLayout, 3, 3, "combox_righton"},
        {merge.gridLayout, 4, 0, "checkBox_leftindex"}, {merge.gridLayout, 4, 1, "checkBox_rightindex"},
        {merge.gridLayout, 4, 2, "checkBox_sort"},    {merge.gridLayout, 4, 3, "checkBox_indicator"},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(cellName(c.grid, c.row, c.column), QString::fromLatin1(c.name))
            << c.grid->objectName().toStdString() << " " << c.row << "," << c.column;

    struct Bounds {
        QDialog *dialog;
        QSize size;
        int minHeight, maxHeight;
    };
    // The height may vary within narrow limits, from 150 to 210 and from 200 to 230, while the
    // width has no upper bound: QWIDGETSIZE_MAX is Qt's value for none.
    for (const Bounds &b : {Bounds{&concat, {465, 197}, 150, 210}, Bounds{&merge, {400, 200}, 200, 230}}) {
        EXPECT_EQ(b.dialog->size(), b.size) << b.dialog->objectName().toStdString();
        EXPECT_EQ(b.dialog->minimumHeight(), b.minHeight);
        EXPECT_EQ(b.dialog->maximumHeight(), b.maxHeight);
        EXPECT_EQ(b.dialog->maximumWidth(), QWIDGETSIZE_MAX);
        // Every control, the dialog's own choosers included, is one 25-pixel row high.
        for (QWidget *w : b.dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            EXPECT_EQ(w->minimumHeight(), 25) << w->objectName().toStdString();
            EXPECT_EQ(w->maximumHeight(), 25) << w->objectName().toStdString();
        }
        for (auto *label : b.dialog->findChildren<QLabel *>())
            EXPECT_EQ(label->alignment(), Qt::AlignCenter) << label->objectName().toStdString();
    }
    EXPECT_EQ(concat.objectName(), QStringLiteral("ConcatTable"));
    EXPECT_EQ(merge.objectName(), QStringLiteral("MergeTable"));
    EXPECT_EQ(concat.verticalLayout->contentsMargins().bottom(), 0);

    auto itemTexts = [](const QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(itemTexts(concat.comboBox_axis), (QStringList{"along Row", "along Column"}));
    EXPECT_EQ(concat.comboBox_axis->currentIndex(), 0);
    EXPECT_EQ(itemTexts(concat.comboBox_join), (QStringList{"inner", "outer"}));
    // The outer join is the second entry and still the one chosen at the start.
    EXPECT_EQ(concat.comboBox_join->currentIndex(), 1);
    EXPECT_EQ(itemTexts(merge.comboBox_how), (QStringList{"inner", "outer", "left", "right", "cross"}));
    EXPECT_EQ(merge.comboBox_how->currentIndex(), 0);
    // Matching columns by header is the starting choice in both forms, by name the other one.
    for (QRadioButton *on : {concat.radioButton, merge.radioButton}) EXPECT_TRUE(on->isChecked());
    for (QRadioButton *off : {concat.radioButton_2, merge.radioButton_2}) EXPECT_FALSE(off->isChecked());
    EXPECT_TRUE(concat.checkBox_keys->text().isEmpty());
    EXPECT_EQ(concat.lineEdit_keys->placeholderText(), QStringLiteral("input a list separate with\",\""));
    EXPECT_FALSE(concat.lineEdit_keys->isEnabled());
    EXPECT_TRUE(concat.comboBox_sheetlist->get_selected().isEmpty());
    EXPECT_EQ(concat.label->text(), QStringLiteral("sheet"));
    EXPECT_EQ(merge.label->text(), QStringLiteral("Leftsheet"));
    EXPECT_EQ(merge.label_2->text(), QStringLiteral("rightsheet"));

    // The column-matching buttons exclude each other.
    QTest::mouseClick(merge.radioButton_2, Qt::LeftButton);
    EXPECT_FALSE(merge.radioButton->isChecked());
}

TEST(ConcatDialog, KeysFieldFollowsClicksOnItsBoxOnly)
{
    ConcatTable concat(nullptr, {QStringLiteral("s1"), QStringLiteral("s2")});
    concat.show();
    // A real click, since the field listens to clicks; two of them switch it on and off again.
    QTest::mouseClick(concat.checkBox_keys, Qt::LeftButton);
    EXPECT_TRUE(concat.lineEdit_keys->isEnabled());
    QTest::mouseClick(concat.checkBox_keys, Qt::LeftButton);
    EXPECT_FALSE(concat.lineEdit_keys->isEnabled());
    // A check set from code is no click: the field stays as it was.
    concat.checkBox_keys->setChecked(true);
    EXPECT_FALSE(concat.lineEdit_keys->isEnabled());
}

TEST(ConcatDialog, KeyTextTakesLettersAndDigitsAndNamesThePartsOnlyWhenItFits)
{
    struct Case {
        // What is typed and what the field then shows; they differ where the field refuses a
        // character.
        const char *typed, *shown;
        QStringList keys;
    };
    // The names of the ticked sheets, which serve as keys when the number of pieces typed is not
    // the number of sheets.
    const QStringList sheets{"s1", "s3"};
    const Case cases[] = {
        {"a,b", "a,b", {"a", "b"}},
        {"b2,a1", "b2,a1", {"b2", "a1"}},
        {"a", "a", sheets},         // one piece for two sheets
        {"a,b,c", "a,b,c", sheets}, // three pieces
        {"", "", sheets},           // the empty text is one empty piece
        {"a,", "a,", {"a", ""}},    // a beginning is taken as it stands
        {" a, b", "a,b", {"a", "b"}},   // no blanks get in
        {",a", "a", sheets},        // nor a leading comma
        {"a,,b", "a,b", {"a", "b"}},    // nor two commas in a row
        {"x-y;z", "xyz", sheets},   // nor other characters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ConcatTable concat(nullptr, {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
        concat.show();
        // The first and the last of three sheets, so the fallback has to follow the ticks and not
        // the list.
        tick(concat.comboBox_sheetlist, QStringLiteral("s1"));
        tick(concat.comboBox_sheetlist, QStringLiteral("s3"));
        EXPECT_TRUE(concat.lineEdit_keys->text().isEmpty());
        QTest::mouseClick(concat.checkBox_keys, Qt::LeftButton);
        // Sent as single keys, so the field can refuse one character and take the next: " a, b"
        // loses its blanks and keeps the rest.
        QTest::keyClicks(concat.lineEdit_keys, QString::fromLatin1(c.typed));
        EXPECT_EQ(concat.lineEdit_keys->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(concat.contactparm().at(QStringLiteral("keys")), Value(c.keys));
        // The box clicked off: no keys, whatever the text.
        QTest::mouseClick(concat.checkBox_keys, Qt::LeftButton);
        // No keys at all is a null value, which is not the same as an empty list or the sheet
        // names.
        EXPECT_TRUE(concat.contactparm().at(QStringLiteral("keys")).isNull());
    }
}

TEST(MergeDialog, NothingTickedInTheCommonListIsAnEmptyKeyList)
{
    MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")}, mergeColumns());
    merge.show();
    merge.comboBox_right->setCurrentIndex(1);
    // "None" is ticked at the start, so this click clears it and leaves the list with nothing
    // ticked.
    tick(merge.combox_on, QStringLiteral("None"));
    EXPECT_TRUE(merge.combox_on->get_selected().isEmpty());
    EXPECT_FALSE(merge.combox_lefton->isEnabled());
    const Record parm = merge.mergeparm();
    // An empty list, not a null: the common list is in force because "None" is off, although no
    // key is chosen. The side keys are null, as their lists are switched off.
    EXPECT_EQ(parm.at(QStringLiteral("on")), Value(QStringList{}));
    EXPECT_TRUE(parm.at(QStringLiteral("left_on")).isNull());
    EXPECT_TRUE(parm.at(QStringLiteral("right_on")).isNull());
    // With "None" back, an empty side list is an empty key list too.
    tick(merge.combox_on, QStringLiteral("None"));
    // The other side still has its "None", so one side gives an empty list and the other a null.
    tick(merge.combox_lefton, QStringLiteral("None"));
    EXPECT_EQ(merge.mergeparm().at(QStringLiteral("left_on")), Value(QStringList{}));
    EXPECT_TRUE(merge.mergeparm().at(QStringLiteral("right_on")).isNull());
}

// Takes the web pages the desktop would open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    PageCatcher()
    {
        // Qt calls the handler's slot by its name, so the class needs Q_OBJECT and `open` has to
        // be declared as a slot; the moc output for it is included at the end of the file.
        for (const char *scheme : {"http", "https"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~PageCatcher() override
    {
        // QDesktopServices keeps a pointer to the handler, so the schemes are released before the
        // object is gone.
        for (const char *scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The pages in the order in which they were asked for, repeats included.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST(TableDialogs, WhatsThisOpensTheDataFrameGuideAndGoesOnToTheDialog)
{
    // Created before the dialogs and there for the whole test, so no page reaches a real browser.
    PageCatcher pages;
    ConcatTable concat(nullptr, {QStringLiteral("s1"), QStringLiteral("s2")});
    MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")}, mergeColumns());
    PivotDialog pivot(nullptr, {QStringLiteral("a")});
    UnPivotDialog unpivot(nullptr, {QStringLiteral("a")});
    const struct {
        QDialog *dialog;
        const char *key, *path;
    } cases[] = {
        {&concat, "mergehelppage", "/docs/user_guide/merging.html"},
        {&merge, "mergehelppage", "/docs/user_guide/merging.html"},
        {&pivot, "reshapehelppage", "/docs/user_guide/reshaping.html"},
        {&unpivot, "reshapehelppage", "/docs/user_guide/reshaping.html"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        // One catcher serves all four dialogs, so the list is emptied for each.
        pages.opened.clear();
        const QUrl page = tableHelpPage(QString::fromLatin1(c.key));
        EXPECT_EQ(page.host(), QStringLiteral("pandas.pydata.org"));
        EXPECT_EQ(page.path(), QString::fromLatin1(c.path));
        // This is the event Qt sends when the question mark of the title bar is pressed. It is
        // sent twice to show that the page opens each time, not only once per dialog.
        QEvent enter(QEvent::EnterWhatsThisMode);
        QCoreApplication::sendEvent(c.dialog, &enter);
        QCoreApplication::sendEvent(c.dialog, &enter);
        EXPECT_EQ(pages.opened, (QList<QUrl>{page, page}));
        // An unrelated event has to pass without opening a page, so the count stays at two.
        QEvent other(QEvent::ToolTipChange);
        QCoreApplication::sendEvent(c.dialog, &other);
        EXPECT_EQ(pages.opened.size(), 2);
    }
}

// A catalogue that gives some form texts another wording, and records the contexts it
// was asked under.
class WordingTranslator : public QTranslator {
public:
    // Looked up by context and source text with a slash between them, so the same word can be
    // worded differently in two dialogs.
    QHash<QString, QString> wording;
    QSet<QString> contexts;
    // A translator without a loaded file calls itself empty; this one answers from its own table
    // and therefore says that it is not.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString key = QString::fromLatin1(context) + u'/' + QString::fromUtf8(source);
        // translate() is const in the base class, so noting the context needs the cast.
        const_cast<WordingTranslator *>(this)->contexts.insert(QString::fromLatin1(context));
        // A text that is not in the table gives a null string, by which Qt knows that there is no
        // translation and goes on to the source text.
        return wording.value(key);
    }
};

TEST(ConcatDialog, RecordFromTheChoicesWhateverLanguageTheFormShows)
{
    WordingTranslator translator;
    translator.wording = {{"ConcatTable/inner", QString::fromUtf8("内连接")},
                          {"ConcatTable/sheet", QString::fromUtf8("工作表")},
                          {"MergeTable/left", QString::fromUtf8("左连接")},
                          {"MergeTable/on", QString::fromUtf8("键")}};
    // In place only while the two dialogs are built, which is when they take their texts. The
    // record is read later, from what they show then.
    QCoreApplication::installTranslator(&translator);
    ConcatTable concat(nullptr, {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
    MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")}, mergeColumns());
    QCoreApplication::removeTranslator(&translator);
    EXPECT_TRUE(translator.contexts.contains(QStringLiteral("ConcatTable")));
    EXPECT_TRUE(translator.contexts.contains(QStringLiteral("MergeTable")));
    EXPECT_EQ(concat.label->text(), QString::fromUtf8("工作表"));
    EXPECT_EQ(merge.label_4->text(), QString::fromUtf8("键"));

    concat.show();
    // Ticked in the reverse order: the record has to list the sheets as they stand in the list, s1
    // before s3.
    tick(concat.comboBox_sheetlist, QStringLiteral("s3"));
    tick(concat.comboBox_sheetlist, QStringLiteral("s1"));
    QTest::mouseClick(concat.radioButton_2, Qt::LeftButton);
    QTest::mouseClick(concat.checkBox_ignorindex, Qt::LeftButton);
    concat.comboBox_axis->setCurrentIndex(1);
    concat.comboBox_join->setCurrentIndex(0);
    // The join is shown in the other wording, while the record below has to hold the plain word.
    EXPECT_EQ(concat.comboBox_join->currentText(), QString::fromUtf8("内连接"));
    QTest::mouseClick(concat.checkBox_keys, Qt::LeftButton);
    QTest::keyClicks(concat.lineEdit_keys, QStringLiteral("a,b"));
    const Record parm = concat.contactparm();
    // The order of the entries is checked along with their names.
    EXPECT_EQ(parm.keys(), (QStringList{"sheetlist", "colindex", "ignore_index", "axis", "join", "keys"}));
    EXPECT_EQ(parm.at(QStringLiteral("sheetlist")), Value(QStringList{"s1", "s3"}));
    EXPECT_EQ(parm.at(QStringLiteral("colindex")), Value(QStringLiteral("Name")));
    EXPECT_EQ(parm.at(QStringLiteral("ignore_index")), Value(true));
    EXPECT_EQ(parm.at(QStringLiteral("axis")), Value(1));
    EXPECT_EQ(parm.at(QStringLiteral("join")), Value(QStringLiteral("inner")));
    EXPECT_EQ(parm.at(QStringLiteral("keys")), Value(QStringList{"a", "b"}));

    // Entry 2 is "left", the join for which the translator had another wording as well.
    merge.comboBox_how->setCurrentIndex(2);
    EXPECT_EQ(merge.mergeparm().at(QStringLiteral("how")), Value(QStringLiteral("left")));
}

TEST(MergeDialog, KeyListsFollowTheSheetsAndTheColumnMode)
{
    MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")}, mergeColumns());
    merge.show();
    // The order of the common list is not part of what is tested, so it is sorted before it is
    // compared; the side lists are compared as they stand.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Both sides start on the first sheet: the same keys everywhere.
    EXPECT_EQ(merge.comboBox_right->currentText(), QStringLiteral("left"));
    EXPECT_EQ(merge.combox_righton->items(), (QStringList{"None", "A", "B", "C"}));
    EXPECT_EQ(sorted(merge.combox_on->items()), (QStringList{"A", "B", "C", "None"}));
    merge.comboBox_right->setCurrentIndex(1);
    EXPECT_EQ(merge.combox_lefton->items(), (QStringList{"None", "A", "B", "C"}));
    EXPECT_EQ(merge.combox_righton->items(), (QStringList{"None", "A", "B", "C", "D", "E"}));
    // The common list holds the columns of either sheet once each: A to C are in both, D and E
    // only in the right one.
    EXPECT_EQ(sorted(merge.combox_on->items()), (QStringList{"A", "B", "C", "D", "E", "None"}));
    for (CheckListCombox *box : {merge.combox_on, merge.combox_lefton, merge.combox_righton})
        EXPECT_EQ(box->get_selected(), QStringList{"None"}) << box->objectName().toStdString();

    // By long name: a name twice in a sheet is offered twice there, once in common.
    QTest::mouseClick(merge.radioButton_2, Qt::LeftButton);
    // The labels give way to the long names in the column order, so "time" stands on both sides of
    // "level".
    EXPECT_EQ(merge.combox_lefton->items(), (QStringList{"None", "time", "level", "time"}));
    EXPECT_EQ(merge.combox_on->items().count(QStringLiteral("time")), 1);

    // Side keys count while "None" is ticked in the common list; a common key turns them off.
    tick(merge.combox_lefton, QStringLiteral("level"));
    tick(merge.combox_lefton, QStringLiteral("None"));
    tick(merge.combox_righton, QStringLiteral("None"));
    tick(merge.combox_righton, QStringLiteral("a"));
    Record parm = merge.mergeparm();
    EXPECT_TRUE(parm.at(QStringLiteral("on")).isNull());
    EXPECT_EQ(parm.at(QStringLiteral("left_on")), Value(QStringList{"level"}));
    EXPECT_EQ(parm.at(QStringLiteral("right_on")), Value(QStringList{"a"}));
    // A common key is ticked while "None" is still on; the side lists stay in use until the next
    // click clears "None".
    tick(merge.combox_on, QStringLiteral("time"));
    EXPECT_TRUE(merge.combox_lefton->isEnabled());
    tick(merge.combox_on, QStringLiteral("None"));
    EXPECT_FALSE(merge.combox_lefton->isEnabled());
    EXPECT_FALSE(merge.combox_righton->isEnabled());
    parm = merge.mergeparm();
    // With "None" cleared the common key counts, and the side keys ticked before are left out of
    // the record, though they were not cleared.
    EXPECT_EQ(parm.at(QStringLiteral("on")), Value(QStringList{"time"}));
    EXPECT_TRUE(parm.at(QStringLiteral("left_on")).isNull());
    EXPECT_EQ(parm.at(QStringLiteral("colindex")), Value(QStringLiteral("Name")));
    EXPECT_EQ(parm.at(QStringLiteral("suffixes")), Value(QStringList{"left", "right"}));

    // Another sheet brings every list back with "None" alone ticked and the side lists on.
    merge.comboBox_right->setCurrentIndex(0);
    for (CheckListCombox *box : {merge.combox_on, merge.combox_lefton, merge.combox_righton})
        EXPECT_EQ(box->get_selected(), QStringList{"None"}) << box->objectName().toStdString();
    EXPECT_TRUE(merge.combox_lefton->isEnabled());
    EXPECT_EQ(merge.combox_righton->items(), (QStringList{"None", "time", "level", "time"}));
}

// The choosers of concatenate and merge, and find and replace's column chooser.
TEST(CheckListCombox, AClickTicksOnceAndLeavesTheListOpenInEveryStyle)
{
    // The two kinds of chooser are each tried in two styles, since a combo box draws and handles
    // its list as the style wants.
    for (const bool findReplace : {false, true})
    for (const char *styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        SCOPED_TRACE(findReplace ? "find and replace" : "concatenate and merge");
        // setStyle() does not take ownership, so the style is declared before the box and is
        // destroyed after it.
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_NE(style, nullptr);
        std::unique_ptr<CheckListCombox> owned(findReplace ? new CheckCombox({}) : new CheckListCombox);
        CheckListCombox &box = *owned;
        box.setStyle(style.get());
        box.setmodel({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Takes down each signal with its value, so a click that ticked twice would leave one
        // entry too many.
        std::vector<bool> told;
        QObject::connect(&box, &CheckListCombox::checkedSignal, [&told](bool on) { told.push_back(on); });
        box.show();
        box.showPopup();
        QAbstractItemView *view = box.view();
        auto click = [&](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box.model()->index(row, 0)).center());
        };
        // The third entry is ticked before the first, yet the selection and the line below are in
        // list order, "a; c".
        click(2);
        EXPECT_TRUE(view->isVisible());
        click(0);
        EXPECT_EQ(box.get_selected(), (QStringList{"a", "c"}));
        EXPECT_EQ(box.shownText(), QStringLiteral("a; c"));
        click(2);
        EXPECT_EQ(box.get_selected(), QStringList{"a"});
        EXPECT_EQ(box.shownText(), QStringLiteral("a"));
        // One signal per click: two for the ticks and one for the entry that was cleared.
        EXPECT_EQ(told, (std::vector<bool>{true, true, false}));
        box.hidePopup();
        // A refill starts unticked and tells nothing.
        box.setmodel({QStringLiteral("a")});
        EXPECT_TRUE(box.get_selected().isEmpty());
        EXPECT_EQ(told.size(), 3u);
    }
}

TEST(RadioButtonCombox, OneChoiceAtMostShownInItsLine)
{
    radioButtonCombox box({QStringLiteral("x"), QStringLiteral("y")});
    // One button per text, in the order given, and as many entries in the box itself.
    ASSERT_EQ(box.box_list.size(), 2);
    EXPECT_EQ(box.count(), 2);
    EXPECT_TRUE(box.get_selected().isEmpty());
    EXPECT_TRUE(box.text->isReadOnly());
    // The line follows the button that is switched on; being read-only, it takes no other text.
    box.box_list[1]->setChecked(true);
    EXPECT_EQ(box.get_selected(), QStringList{"y"});
    EXPECT_EQ(box.text->text(), QStringLiteral("y"));
    // Switching on the first button switches the second one off, so the selection holds one text
    // at most.
    box.box_list[0]->setChecked(true);
    EXPECT_FALSE(box.box_list[1]->isChecked());
    EXPECT_EQ(box.get_selected(), QStringList{"x"});
    EXPECT_EQ(box.text->text(), QStringLiteral("x"));
}

TEST(TimeSumWindow, CancelChangesNothing)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    // Escape leaves the question unanswered; neither a sheet nor a step may come of it.
    whenModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    trigger(w, "actiontimesum");
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    EXPECT_EQ(w->undoStack->count(), 0);
}

} // namespace
} // namespace velmora

#include "analysis_test.moc"
