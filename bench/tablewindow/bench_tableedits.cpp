// Sheet edits through the table window's undo stack against the bare sheet operation,
// on a sheet of R rows x 8 float64 columns (default 10^6), run under the offscreen
// platform or Xvfb:
//  1. sort by one column, deletion of 100 selected rows, a type change of one column
//     (float64 -> int64): the best of five runs through the window (the push that runs
//     the step and refreshes the views) and of the operation on a copy of the sheet;
//  2. ten type changes, five deletions of 100 rows and five sorts through the undo
//     stack: the resident memory they add beside the size of one column and of the sheet;
//  3. a sheet of 3 rows x 8000 columns, all selected: the time until the find-and-replace
//     and the fill dialogs come up, and of "Set Label As", "Set Type As" and the data of a
//     figure by role and of a histogram over all of them;
//  4. a paste of 2 rows x 20000 columns (a transposed series) at the first cell of a
//     5-row sheet of 3 columns: the time of the push that extends the sheet;
//  5. random numbers for the largest new sheet (10^7 rows x 10 columns, the new-sheet
//     dialog's record) and a fill block of 10^7 rows x 8 columns (the fill dialog's).
//
//     QT_QPA_PLATFORM=offscreen bench_tableedits [rows]
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / 1048576.0;
}

VlmArray bigSheet(qint64 rows, int cols)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(cols).toList();
    for (int c = 0; c < cols; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        // Not in order, so the sort has work to do.
        for (qint64 r = 0; r < rows; ++r) v[size_t(r)] = double((r * 7919 + c) % rows) * 0.5;
        columns.emplace_back(frame::Scalar(letters[c]), frame::ColumnInput(std::move(v)));
    }
    return VlmArray(frame::DataFrame::fromColumns(columns));
}

double best(int runs, const std::function<void()> &prepare, const std::function<void()> &timed)
{
    double out = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto a = Clock::now();
        timed();
        out = std::min(out, std::chrono::duration<double>(Clock::now() - a).count());
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), bigSheet(rows, 8));
    book->updateViewsheet(QStringLiteral("Sheet1"));
    VlmTablePanel panel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"), std::nullopt});
    panel.resize(900, 600);
    panel.show();
    QApplication::processEvents();
    const VlmArray pristine = book->viewdf().deepcopy();
    VlmArray bare;

    std::printf("%lld rows x 8 float64 columns\n", static_cast<long long>(rows));
    std::printf("%-22s %12s %12s %8s\n", "step", "window s", "bare s", "ratio");
    auto report = [](const char *name, double window, double plain) {
        std::printf("%-22s %12.4f %12.4f %8.2f\n", name, window, plain, window / plain);
    };
    auto undoAll = [&] {
        while (panel.undoStack->canUndo()) panel.undoStack->undo();
        panel.undoStack->clear();
    };

    // Sort descending by column A.
    double w = best(5, [&] { undoAll(); panel.htview->selectColumn(0); }, [&] { panel.sortbycolumn(false); });
    double b = best(5, [&] { bare = pristine.deepcopy(); }, [&] { bare.sort(QStringLiteral("A"), false); });
    report("sort", w, b);

    // Deletion of the first 100 rows of the page, selected in the data table.
    std::vector<frame::Scalar> labels;
    for (int r = 0; r < 100; ++r) labels.emplace_back(std::int64_t(r));
    w = best(5, [&] {
        undoAll();
        panel.tb->clearSelection();
        panel.tb->selectionModel()->select(QItemSelection(panel.tbmodel->index(0, 0), panel.tbmodel->index(99, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }, [&] { panel.deleteRows(); });
    b = best(5, [&] { bare = pristine.deepcopy(); }, [&] { bare.removeRows(labels); });
    report("delete 100 rows", w, b);

    // Type change of column B to int64.
    w = best(5, [&] { undoAll(); panel.htview->selectColumn(1); }, [&] { panel.settypeas(QStringLiteral("int64")); });
    b = best(5, [&] { bare = pristine.deepcopy(); }, [&] { bare.updatetype(QStringLiteral("B"), QStringLiteral("int64")); });
    report("type change", w, b);

    // Ten undo steps of type changes (B, C, ... back and forth).
    undoAll();
    bare = VlmArray();
    QApplication::processEvents();
    const double before = residentMB();
    for (int i = 0; i < 10; ++i) {
        panel.htview->selectColumn(1 + i % 7);
        panel.settypeas(i / 7 % 2 ? QStringLiteral("float64") : QStringLiteral("int64"));
    }
    const double added = residentMB() - before;
    const double column = double(rows) * 8 / 1048576.0;
    std::printf("ten type changes: %.1f MB added (one column %.1f MB, the sheet %.1f MB); steps held %d\n", added,
                column, column * 8, panel.undoStack->count());

    // Five deletions of 100 selected rows through the undo stack: the resident memory the
    // steps add, the slowest step, and the undo of all five.
    undoAll();
    QApplication::processEvents();
    const double beforeDeletions = residentMB();
    double slowest = 0;
    for (int i = 0; i < 5; ++i) {
        panel.tb->clearSelection();
        panel.tb->selectionModel()->select(QItemSelection(panel.tbmodel->index(0, 0), panel.tbmodel->index(99, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const auto a = Clock::now();
        panel.deleteRows();
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - a).count());
    }
    const double deletionsAdded = residentMB() - beforeDeletions;
    const auto undoStart = Clock::now();
    for (int i = 0; i < 5; ++i) panel.undoStack->undo();
    std::printf("five deletions of 100 rows: %.1f MB added (the sheet %.1f MB), slowest %.3f s; the five undone %.3f s\n",
                deletionsAdded, column * 8, slowest, std::chrono::duration<double>(Clock::now() - undoStart).count());

    // Five sorts (by columns A to E, descending) the same way.
    undoAll();
    QApplication::processEvents();
    const double beforeSorts = residentMB();
    slowest = 0;
    for (int i = 0; i < 5; ++i) {
        panel.htview->selectColumn(i);
        const auto a = Clock::now();
        panel.sortbycolumn(false);
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - a).count());
    }
    const double sortsAdded = residentMB() - beforeSorts;
    const auto sortUndoStart = Clock::now();
    for (int i = 0; i < 5; ++i) panel.undoStack->undo();
    std::printf("five sorts: %.1f MB added (the sheet %.1f MB), slowest %.3f s; the five undone %.3f s\n", sortsAdded,
                column * 8, slowest, std::chrono::duration<double>(Clock::now() - sortUndoStart).count());

    // The dialogs over a wide selection: shown, then closed at once.
    auto wideBook = std::make_shared<VlmTbModel>();
    wideBook->addsheet(QStringLiteral("Wide"), bigSheet(3, 8000));
    wideBook->updateViewsheet(QStringLiteral("Wide"));
    VlmTablePanel wide(wideBook, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("W"), std::nullopt});
    wide.resize(900, 600);
    wide.show();
    QApplication::processEvents();
    wide.htview->selectAll();
    for (const char *action : {"actionfindreplace", "actionAutoFill"}) {
        const auto t0 = Clock::now();
        double shown = 0;
        QTimer::singleShot(0, [&] {
            shown = std::chrono::duration<double>(Clock::now() - t0).count();
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
        });
        wide.actioncontainer.value(QString::fromLatin1(action))->trigger();
        std::printf("%s over 8000 selected columns: dialog shown after %.3f s\n", action, shown);
    }
    auto timeOnce = [&](const std::function<void()> &step) {
        wide.htview->selectAll();
        const auto a = Clock::now();
        step();
        return std::chrono::duration<double>(Clock::now() - a).count();
    };
    std::printf("Set Label As Y over 8000 selected columns: %.3f s\n", timeOnce([&] { wide.setaslabel(QStringLiteral("Y")); }));
    std::printf("line figure data (X, Y) of 8000 selected columns: %.3f s\n", timeOnce([&] {
                    (void)wide.getplotdata({QStringLiteral("Line"), {QStringLiteral("X"), QStringLiteral("Y")}});
                }));
    std::printf("histogram data of 8000 selected columns: %.3f s\n",
                timeOnce([&] { (void)wide.getplotdata({QStringLiteral("1DHist"), {}}); }));
    std::printf("Set Type As object over 8000 selected columns: %.3f s\n",
                timeOnce([&] { wide.settypeas(QStringLiteral("object")); }));
    std::printf("Normalization (Z-Score, by column) of 8000 selected columns: %.3f s\n", timeOnce([&] {
                    wide.pushCommand(new StandNormcommand(&wide, wide.currentsheet().columns(),
                                                          {QStringLiteral("Z-Score"), QStringLiteral("col")}));
                }));
    wideBook->addsheet(QStringLiteral("Wide2"), bigSheet(3, 8000));
    const Record sideBySide{{"sheetlist", Value(QStringList{"Wide", "Wide2"})}, {"colindex", Value("Name")},
                            {"ignore_index", Value(false)}, {"axis", Value(1)}, {"join", Value("outer")}, {"keys", Value()}};
    std::printf("concatenation side by side of two sheets of 8000 columns: %.3f s\n",
                timeOnce([&] { (void)wideBook->concatenated(sideBySide); }));

    // A wide block pasted past the sheet's last column.
    QString block;
    for (int r = 0; r < 2; ++r) {
        for (int j = 0; j < 20000; ++j) {
            if (j) block += u'\t';
            block += QString::number(j + r);
        }
        block += u'\n';
    }
    QApplication::clipboard()->setText(block);
    auto narrowBook = std::make_shared<VlmTbModel>();
    narrowBook->addsheet(QStringLiteral("Narrow"), bigSheet(5, 3));
    narrowBook->updateViewsheet(QStringLiteral("Narrow"));
    VlmTablePanel narrow(narrowBook, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("N"), std::nullopt});
    narrow.resize(900, 600);
    narrow.show();
    QApplication::processEvents();
    w = best(3, [&] {
        while (narrow.undoStack->canUndo()) narrow.undoStack->undo();
        narrow.undoStack->clear();
    }, [&] { narrow.actioncontainer.value(QStringLiteral("actionPastedata"))->trigger(); });
    std::printf("paste of 2 x 20000 cells past the last column: %.3f s (%lld columns)\n", w,
                static_cast<long long>(narrowBook->viewdf().colcount()));

    // Random numbers of the new-sheet and fill dialogs.
    SynthesizeData generate;
    generate.spinBox_rows->setValue(10'000'000);
    generate.spinBox_cols->setValue(10);
    std::printf("new sheet of 10^7 x 10 random numbers: %.3f s\n", timeOnce([&] { (void)generate.result(); }));
    std::printf("fill block of 10^7 x 8 random numbers: %.3f s\n",
                timeOnce([&] { (void)DataPad::fillblock(DataPad::Mode::Random, 0, 1, 10'000'000, 8); }));
    return 0;
}
