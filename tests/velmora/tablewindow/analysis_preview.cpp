// Renders the analysis dialogs of the table window for looking at them (under
// xvfb-run -a or the offscreen platform):
//   velmora_tableanalysis_preview <dir> [--chinese] [--theme <name>]
// With a theme the dialogs wear its style sheet.
// writes window.png, query.png, query_operators.png (its Operator menu), statistics.png,
// pivot.png, unpivot.png, concat.png, concat_sheets.png (the open sheet list), merge.png,
// matrix_progress.png,
// replace_progress.png, ols_progress.png, unpivot_progress.png, concat_progress.png,
// norm_progress.png, type_progress.png, paste_progress.png, sort_progress.png,
// split_progress.png, describe_progress.png, merge_progress.png, valuecount_progress.png
// pivot_progress.png, transpose_progress.png and statistics_progress.png into <dir>.
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/tabletool/unpivotpanel.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <atomic>

using namespace velmora;

namespace {

// Shows the widget, lets it settle and writes its picture. The widget is still shown on return, so
// the caller can go on working with it, as main() does with the sheet list of the concat dialog.
void save(QWidget *w, const QString &path)
{
    // grab() renders the widget as it stands, so the show, resize and paint events have to be
    // handled first; qWait() runs the event loop for 150 ms to let that happen.
    w->show();
    QTest::qWait(150);
    w->grab().save(path);
}

} // namespace

// Returns 2 when no directory is given and 0 once the pictures have been gone through. The dialogs
// are locals declared after the panel that is their parent, so they are destroyed before it, in
// reverse order, and the panel never deletes a stack object.
int main(int argc, char **argv)
{
    // QApplication takes the options it knows itself, such as -platform, out of the arguments
    // before they are read below; what is left after the program name is the directory and this
    // tool's own options.
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return 2;
    // The directory has to come first, with the options after it. QDir names the directory without
    // creating it, so it must exist for the pictures to be written.
    const QDir dir(args.first());
    // A fixed style keeps the pictures from depending on the style of the desktop they are made
    // on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // installTranslator() does not take ownership, so the translator lives in main() beside the
    // widgets that ask it. If the load below fails it is not installed and the source texts are
    // shown.
    QTranslator translator;
    if (args.contains(QStringLiteral("--chinese"))) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QCoreApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));   // the buttons Qt names itself, as the program has them
    }
    // indexOf() gives -1 without the option, and a trailing --theme with no name is ignored: with
    // the arguments "out --theme", t is 1 and t + 1 = 2 is not below the size 2.
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size()) {
        // The name goes into the theme object first because readstyle() takes no argument. The
        // style sheet is set on the application before a widget exists, so each one is built
        // wearing it.
        vlmtheme().style = args.at(t + 1);
        app.setStyleSheet(vlmtheme().readstyle());
    }
    auto book = std::make_shared<VlmTbModel>();
    // Two sheets, since the concat dialog ticks entries 0 and 1 further down and the merge dialog
    // has a left and a right side to fill.
    for (const char *name : {"events", "levels"}) {
        VlmArray sheet(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 2, 3})},
             {frame::Scalar("B"), frame::ColumnInput(std::vector<double>{4, 5, 6})}}));
        sheet.setNames(QStringList{QStringLiteral("time"), QStringLiteral("current")});
        book->addsheet(QString::fromLatin1(name), std::move(sheet));
    }
    // A sheet is made the viewed one before the panel is built; the dialogs below take their
    // columns, names and data from the viewed sheet.
    book->updateViewsheet(QStringLiteral("events"));
    VlmTablePanel panel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1"), std::nullopt});
    panel.resize(1100, 650);
    save(&panel, dir.filePath(QStringLiteral("window.png")));

    DataLookupdailog query(&panel, panel.linecompleter, QCoreApplication::translate("VlmTablePanel", "Data Query"),
                           panel.windowIcon(), book->columns());
    // Over the rows (1, 4), (2, 5) and (3, 6) this would keep the middle one alone. The text is
    // there to be seen: the dialog is shown but not run.
    query.lineEdit->setText(QStringLiteral("A > 1 and B < 6"));
    save(&query, dir.filePath(QStringLiteral("query.png")));
    // popup() returns at once, where exec() would wait for a choice; the events are then processed
    // so that the menu is painted before it is grabbed. It is hidden afterwards so that it does
    // not lie open over the next dialogs.
    query.opmenu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    query.opmenu->grab().save(dir.filePath(QStringLiteral("query_operators.png")));
    query.opmenu->hide();
    SimpleEval stats(book->viewdf().data(), &panel);
    // Entry 1 is the percentile, which has a field for q beside the axis, so the picture shows the
    // fuller form.
    stats.formula->setCurrentIndex(1);
    save(&stats, dir.filePath(QStringLiteral("statistics.png")));
    PivotDialog pivot(&panel, book->nameinfo(), panel.windowIcon());
    save(&pivot, dir.filePath(QStringLiteral("pivot.png")));
    UnPivotDialog unpivot(&panel, book->nameinfo(), panel.windowIcon());
    save(&unpivot, dir.filePath(QStringLiteral("unpivot.png")));
    ConcatTable concat(&panel, book->datalist(), panel.windowIcon());
    concat.comboBox_sheetlist->setChecked(0, true);
    concat.comboBox_sheetlist->setChecked(1, true);
    save(&concat, dir.filePath(QStringLiteral("concat.png")));
    // The sheet chooser's open list.
    concat.comboBox_sheetlist->showPopup();
    QTest::qWait(150);
    // The list's view sits in a popup window of its own; grabbing that window takes the frame
    // around the list too.
    concat.comboBox_sheetlist->view()->window()->grab().save(dir.filePath(QStringLiteral("concat_sheets.png")));
    concat.comboBox_sheetlist->hidePopup();
    MergeColumns colinfo;
    // For each sheet, in the workbook's order, its name with a pair of its column labels and its
    // long names; the merge dialog fills its key lists from these.
    for (const QString &n : book->datalist()) colinfo.emplace_back(n, std::make_pair(book->at(n).columns(), book->at(n).names()));
    MergeTable merge(&panel, book->datalist(), colinfo, panel.windowIcon());
    // Entry 0 of a key list is "None", so entry 1 is the first column.
    merge.combox_lefton->setChecked(1, true);
    save(&merge, dir.filePath(QStringLiteral("merge.png")));

    // The progress dialogs of a long correlation matrix (a third of the way), a long
    // replacement (a column of two done), a long least-squares fit and a long unpivot.
    const auto progressShot = [&](const QString &file, const QString &name, const char *title, const char *label,
                                  int total, int done) {
        // Set on the window's thread and read by the work on its own, hence atomic. It holds the
        // work until the picture is taken.
        std::atomic<bool> grabbed{false};
        // Armed before the run, because runUnderProgress() comes back only when the work has
        // ended. The flag is set even when no modal dialog is up; otherwise the work would wait on
        // it without end.
        QTimer::singleShot(300, [&] {
            if (QWidget *d = QApplication::activeModalWidget()) d->grab().save(dir.filePath(file));
            grabbed.store(true);
        });
        runUnderProgress(&panel,
                         {name, QCoreApplication::translate("VlmTablePanel", title),
                          QCoreApplication::translate("VlmTablePanel", label), total},
                         [&](const std::atomic<bool> &stop, RunProgress &progress) {
                             // Stands for a step caught half way: the count is stored once and
                             // then stays, so 1 of 3 is pictured as a third done. A cancel ends
                             // the loop as well.
                             progress.done.store(done);
                             while (!grabbed.load() && !stop.load()) QThread::msleep(10);
                         });
    };
    progressShot(QStringLiteral("matrix_progress.png"), QStringLiteral("matrixProgress"), "Correlation",
                 "Working out the matrix of the columns...", 3, 1);
    progressShot(QStringLiteral("replace_progress.png"), QStringLiteral("replaceProgress"), "Find and Replace",
                 "Replacing the values of the columns...", 2, 1);
    // The steps given 0 of 0 have no count of columns to report, unlike the matrix, the
    // replacement, the type change and the paste, which pass a real total.
    progressShot(QStringLiteral("ols_progress.png"), QStringLiteral("olsProgress"), "OLSFit",
                 "Fitting the least-squares line...", 0, 0);
    progressShot(QStringLiteral("unpivot_progress.png"), QStringLiteral("unpivotProgress"), "UnPivot",
                 "Unpivoting the sheet...", 0, 0);
    progressShot(QStringLiteral("concat_progress.png"), QStringLiteral("concatProgress"), "Concat",
                 "Joining the sheets...", 0, 0);
    progressShot(QStringLiteral("norm_progress.png"), QStringLiteral("normProgress"), "Normalization",
                 "Rescaling the columns...", 0, 0);
    progressShot(QStringLiteral("type_progress.png"), QStringLiteral("typeProgress"), "Update Type",
                 "Converting the columns...", 2, 1);
    progressShot(QStringLiteral("paste_progress.png"), QStringLiteral("pasteProgress"), "paste",
                 "Pasting the rows...", 2, 1);
    progressShot(QStringLiteral("sort_progress.png"), QStringLiteral("sortProgress"), "Sort by column",
                 "Sorting the rows...", 0, 0);
    progressShot(QStringLiteral("split_progress.png"), QStringLiteral("splitProgress"), "Split",
                 "Splitting the column...", 0, 0);
    progressShot(QStringLiteral("describe_progress.png"), QStringLiteral("describeProgress"), "Des",
                 "Describing the columns...", 0, 0);
    progressShot(QStringLiteral("merge_progress.png"), QStringLiteral("mergeProgress"), "Merge",
                 "Merging the sheets...", 0, 0);
    progressShot(QStringLiteral("valuecount_progress.png"), QStringLiteral("valuecountProgress"), "Value Count",
                 "Counting the values...", 0, 0);
    progressShot(QStringLiteral("pivot_progress.png"), QStringLiteral("pivotProgress"), "Pivot",
                 "Pivoting the sheet...", 0, 0);
    progressShot(QStringLiteral("transpose_progress.png"), QStringLiteral("transposeProgress"), "transpose",
                 "Transposing the sheet...", 0, 0);
    progressShot(QStringLiteral("statistics_progress.png"), QStringLiteral("statisticsProgress"), "Statics",
                 "Computing the statistic...", 0, 0);
    progressShot(QStringLiteral("copy_progress.png"), QStringLiteral("copyProgress"), "copy sheet",
                 "Copying the sheet...", 0, 0);
    progressShot(QStringLiteral("query_progress.png"), QStringLiteral("queryProgress"), "Date query",
                 "Querying the rows...", 0, 0);
    return 0;
}
