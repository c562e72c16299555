// Query, pivot, merge and describe through the table window (the undo command pushed on the
// window's stack, new sheet and refresh included) against the frame operation the
// command calls, and against pandas (Debian's python3) on the same data in the same run.
//
//     QT_QPA_PLATFORM=offscreen bench_tableanalysis [rows] [columns]
//
// Then the merge dialog over two sheets of `columns` columns (50000 by default): built,
// and its key lists filled anew for another right sheet; and the statistics dialog's
// median and percentile of each column and mean of each row of 10^7 rows x 8 float64
// columns.
//
// Data: key A = r % 1000 (int64), B = "g" + r % 7 (text), C = (r * 37 % 1000) / 1000.0,
// D = r * 0.5; the right sheet of the merge: A = 0..999, E = A * 2.0.
#include "frame/expr.h"
#include "frame/reshape.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"
#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QAction>
#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// Best of n runs, in seconds.
double best(int n, const std::function<void()> &f)
{
    // Starts above any real duration, so the first run replaces it; with n = 0 the caller would
    // get 1e30 back.
    double b = 1e30;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        f();
        b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return b;
}

frame::DataFrame leftFrame(qint64 rows)
{
    std::vector<std::int64_t> a(static_cast<size_t>(rows));
    QStringList b;
    b.reserve(rows);
    std::vector<double> c(static_cast<size_t>(rows)), d(static_cast<size_t>(rows));
    for (qint64 r = 0; r < rows; ++r) {
        // Keys come round again after 1000 rows, and 1000 and 7 share no factor, so 7000 rows in a
        // row cover each key and group pair once. Row 1234 gets A = 234, B = "g2", C = 0.658 and D
        // = 617.0.
        a[size_t(r)] = r % 1000;
        b << QStringLiteral("g%1").arg(r % 7);
        // 37 and 1000 share no factor, so 1000 consecutive rows take each of 0.000 to 0.999 once,
        // in mixed order. "C > 0.5" therefore keeps 499 rows of each full thousand, 0.501 to
        // 0.999.
        c[size_t(r)] = double(r * 37 % 1000) / 1000.0;
        d[size_t(r)] = double(r) * 0.5;
    }
    // The number vectors are moved into the frame, so a, c and d must not be read after this
    // point.
    return frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(std::move(a))},
                                          {frame::Scalar("B"), frame::ColumnInput(frame::Column::texts(b))},
                                          {frame::Scalar("C"), frame::ColumnInput(std::move(c))},
                                          {frame::Scalar("D"), frame::ColumnInput(std::move(d))}});
}

frame::DataFrame rightFrame()
{
    std::vector<std::int64_t> a(1000);
    std::vector<double> e(1000);
    for (int i = 0; i < 1000; ++i) {
        // Each key stands here once, so the inner merge on A finds exactly one partner for each
        // left row and its result is as long as the left sheet.
        a[size_t(i)] = i;
        e[size_t(i)] = i * 2.0;
    }
    return frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(std::move(a))},
                                          {frame::Scalar("E"), frame::ColumnInput(std::move(e))}});
}

// Builds the same data by the same formulas as leftFrame and rightFrame, so a change there must be
// made here too. It prints one time in seconds per line, in the order query, pivot, merge,
// describe; main picks them by position.
const char *kPython = R"(
import sys, time
import numpy as np, pandas as pd
n = int(sys.argv[1])
r = np.arange(n, dtype=np.int64)
df = pd.DataFrame({"A": r % 1000, "B": pd.Series(r % 7).map(lambda k: "g%d" % k), "C": (r * 37 % 1000) / 1000.0, "D": r * 0.5})
right = pd.DataFrame({"A": np.arange(1000, dtype=np.int64), "E": np.arange(1000) * 2.0})
def best(f, k=3):
    b = 1e30
    for _ in range(k):
        t = time.perf_counter(); f(); b = min(b, time.perf_counter() - t)
    return b
print(best(lambda: df.query("C > 0.5").copy()))
print(best(lambda: pd.pivot_table(df, values=["D"], index=["A"], columns=["B"], aggfunc=np.sum)))
print(best(lambda: pd.merge(df, right, how="inner", on=["A"])))
print(best(lambda: df.describe()))
)";

// Failures are printed, not asked about.
class PrintedDialogs : public TableDialogs {
public:
    void warning(QWidget *, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const frame::DataFrame left = leftFrame(rows);
    const frame::DataFrame right = rightFrame();

    // The panel and main share the book, and the sheet names given here are the ones that the
    // commands below look up.
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("left"), VlmArray(frame::FrameInput(left)));
    book->addsheet(QStringLiteral("right"), VlmArray(frame::FrameInput(right)));
    // The left sheet now has names beside its letters: the pivot command below addresses the
    // names, while the query and the merge use the letters A and C.
    book->at(QStringLiteral("left")).setNames(QStringList{"key", "group", "share", "value"});
    book->updateViewsheet(QStringLiteral("left"));
    VlmTablePanel panel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1"), std::nullopt});
    // Set before the first command is pushed, so that a failing step writes a line instead of
    // waiting for someone to close a box.
    panel.setDialogs(std::make_unique<PrintedDialogs>());
    panel.resize(1000, 600);
    panel.show();
    // Handles the events of the first show now, so that they don't fall into the first timed run.
    QApplication::processEvents();

    // Through the window: push the command, then undo it (the undo is not timed).
    auto windowRun = [&](const std::function<QUndoCommand *()> &make) {
        double b = 1e30;
        for (int i = 0; i < 3; ++i) {
            // A command may leave its result sheet in view, so the source sheet is brought back
            // first, outside the timed span.
            panel.sheetlistview->setviewsheet(QStringLiteral("left"));
            const auto t0 = Clock::now();
            // make() is called inside the timed span, so building the command counts as well as
            // running it.
            if (!panel.pushCommand(make())) std::fprintf(stderr, "command failed\n");
            b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count());
            // Takes the result back before the next run, so that the three runs start from the
            // same book.
            panel.undoStack->undo();
        }
        return b;
    };
    // A copy under the window's column names, so that the bare pivot can ask for the same fields
    // as the command. left keeps A to D, which the bare query and merge need.
    const frame::DataFrame named = [&] {
        frame::DataFrame d = left.copy(false);
        d.setColumns(frame::Index(std::vector<frame::Scalar>{"key", "group", "share", "value"}));
        return d;
    }();

    // The copy belongs to the measured work, since the pandas line ends in .copy() as well.
    const double qFrame = best(3, [&] { (void)frame::query(left, QStringLiteral("C > 0.5")).copy(true); });
    const double qWindow = windowRun([&] { return new DataLookupcommand(&panel, QStringLiteral("C > 0.5")); });
    const double pFrame = best(3, [&] {
        (void)frame::pivot_table(named, {frame::Scalar("value")}, {frame::Scalar("key")}, {frame::Scalar("group")},
                                 frame::Agg::Sum);
    });
    // With at least 7000 rows both pivots sum into 1000 keys x 7 groups.
    const double pWindow = windowRun([&] {
        return new Pivotcommand(&panel, PivotInfo{{"key"}, {"group"}, {"value"}, QStringLiteral("sum")});
    });
    Record on{{"how", Value("inner")}, {"on", Value(QStringList{"A"})}};
    // The options are read from the record once, ahead of the clock, so mFrame holds the merge
    // alone; what Mergecommand does with its own record falls inside its time.
    const frame::MergeOptions options = frame::mergeOptions(on);
    const double mFrame = best(3, [&] { (void)frame::merge(left, right, options); });
    Record parm{{"left", Value("left")},         {"right", Value("right")},     {"colindex", Value("Header")},
                {"how", Value("inner")},         {"on", Value(QStringList{"A"})}, {"left_on", Value()},
                {"right_on", Value()},           {"left_index", Value(false)}, {"right_index", Value(false)},
                {"sort", Value(false)},          {"indicator", Value(false)},
                {"suffixes", Value(QStringList{"left", "right"})}};
    const double mWindow = windowRun([&] { return new Mergecommand(&panel, parm); });
    // Describe writes its table into the analysis log (no undo step).
    const double dFrame = best(3, [&] { (void)describe(left); });
    // Uses best, as there is no command for windowRun to push and undo. The switch to the left
    // sheet therefore lies inside this time.
    const double dWindow = best(3, [&] {
        panel.sheetlistview->setviewsheet(QStringLiteral("left"));
        // The action is found by its object name and used without a check, so this spelling must
        // match the one the panel gives it.
        panel.findChild<QAction *>(QStringLiteral("actiondestribe"))->trigger();
    });

    // Started after the window and frame timings, so that the two processes don't compete for the
    // machine.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(rows)});
    // Waits up to ten minutes.
    py.waitForFinished(600000);
    const QStringList ref = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A line that is absent or not a number counts as 0, so without python3 or pandas the table
    // still prints, with zeros in the pandas columns.
    auto pandas = [&](int i) { return i < ref.size() ? ref[i].toDouble() : 0.0; };

    std::printf("%lld rows            window     frame   window/frame    pandas   pandas/window\n", rows);
    const struct {
        const char *name;
        double w, f, p;
    } lines[] = {{"query C > 0.5", qWindow, qFrame, pandas(0)},
                 {"pivot sum      ", pWindow, pFrame, pandas(1)},
                 {"merge on A     ", mWindow, mFrame, pandas(2)},
                 {"describe       ", dWindow, dFrame, pandas(3)}};
    // The first ratio shows what the window adds, the second how much faster it is than pandas: 30
    // ms in the window, 20 ms bare and 60 ms in pandas give 1.50 and 2.00.
    for (const auto &l : lines)
        std::printf("  %-15s %8.1f ms %8.1f ms   %6.2f      %8.1f ms   %6.2f\n", l.name, l.w * 1e3, l.f * 1e3, l.w / l.f,
                    l.p * 1e3, l.p / l.w);

    // The merge dialog's key lists over wide sheets (a transposed long sheet).
    const int columns = argc > 2 ? std::atoi(argv[2]) : 50000;
    const QStringList letters = iter_all_strings(columns).toList();
    QStringList longNames;
    for (int c = 0; c < columns; ++c) longNames << QStringLiteral("event%1").arg(c);
    // Both sheets carry the same lists, so the refill handles as many names as the first build.
    const MergeColumns wide{{QStringLiteral("wide1"), {letters, longNames}}, {QStringLiteral("wide2"), {letters, longNames}}};
    MergeTable *dialog = nullptr;
    const auto t0 = Clock::now();
    dialog = new MergeTable(nullptr, {QStringLiteral("wide1"), QStringLiteral("wide2")}, wide);
    const double built = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto t1 = Clock::now();
    // Slots connected directly to the box's change signal run before this call returns, so the
    // span covers their refill.
    dialog->comboBox_right->setCurrentIndex(1);
    const double refilled = std::chrono::duration<double>(Clock::now() - t1).count();
    // The dialog has no parent to delete it; this is done after both spans have been read.
    delete dialog;
    std::printf("merge dialog over two sheets of %d columns: built %.1f ms, another right sheet %.1f ms\n", columns,
                built * 1e3, refilled * 1e3);

    // The statistics dialog's reductions of a long block.
    {
        // The block takes 8 x 10^7 x 8 bytes, about 610 MB, and goes at the end of this scope.
        const std::int64_t n = 10'000'000;
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> block;
        for (int c = 0; c < 8; ++c) {
            std::vector<double> v(static_cast<size_t>(n));
            // The product reaches about 7.9 x 10^10, so i has to be 64 bits wide. The multiplier
            // differs by column: row 1 holds 79.19 in A and 79.20 in B.
            for (std::int64_t i = 0; i < n; ++i) v[size_t(i)] = double((i * (7919 + c)) % 100003) * 0.01;
            block.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(std::move(v)));
        }
        const frame::DataFrame values = frame::DataFrame::fromColumns(block);
        // Axis 0 gives one result per column, axis 1 below one per row, which makes 10^7 means of
        // eight values.
        const double median = best(3, [&] { (void)SimpleEval::median(values, 0); });
        const double percentile = best(3, [&] { (void)SimpleEval::percentile(values, QStringLiteral("37.5"), 0); });
        const double rowMean = best(3, [&] { (void)SimpleEval::mean(values, 1); });
        std::printf("statistics of 10^7 rows x 8 columns: median of each column %.0f ms, percentile %.0f ms, mean of each row %.0f ms\n",
                    median * 1e3, percentile * 1e3, rowMean * 1e3);
    }
    return 0;
}
