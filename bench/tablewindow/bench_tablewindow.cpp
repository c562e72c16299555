// The table window on large sheets (run under the offscreen platform or Xvfb):
//  1. open: a window on a sheet of R rows x 8 float64 columns (default 10^7) built,
//     shown and painted once; the resident memory it adds (it must not copy the sheet);
//  2. paging: page turns through the scroll bar and scroll steps inside a page, each
//     with its repaint, mean and worst;
//  3. undo memory: ten undo steps of each kind on a 10^6-row sheet (cell edits, type
//     changes of one column, column formulas), as resident memory added;
//  4. log: appends to an analysis log of N entries, the last ones timed;
//  5. long texts: scroll steps with repaint over a page of 500 rows x 4 text columns
//     of 2*10^5 characters each (sequences, say), and the tool tip of one of them;
//  6. copy: the whole of R rows x 8 text columns copied to the clipboard, its time and
//     the longest the window's event loop waits meanwhile (the block is written on a
//     worker under a progress dialog);
//  7. many sheets: workbooks of 3000 and 9000 small sheets, the window opened and
//     painted, then a new sheet, a copy, a rename, a deletion and its undo, each with
//     the refresh of the tab strip.
//
//     QT_QPA_PLATFORM=offscreen bench_tablewindow [rows]
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/markdowneditor/previewsheet.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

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

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / 1048576.0;
}

std::shared_ptr<VlmTbModel> bigBook(qint64 rows, int cols)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(cols).toList();
    for (int c = 0; c < cols; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (qint64 r = 0; r < rows; ++r) v[size_t(r)] = double(r) * 0.5 + c;
        columns.emplace_back(frame::Scalar(letters[c]), frame::ColumnInput(std::move(v)));
    }
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), VlmArray(frame::DataFrame::fromColumns(columns)));
    return book;
}

void paint(QWidget *w)
{
    w->repaint();
    QApplication::processEvents();
}

class QuietDialogs : public TableDialogs {
public:
    void warning(QWidget *, const QString &, const QString &text) override
    {
        std::printf("  warning: %s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("big"), std::nullopt};

    // ---- 1. open ----
    {
        auto book = bigBook(rows, 8);
        const double before = residentMB();
        const auto t0 = Clock::now();
        VlmTablePanel panel(book, path);
        panel.resize(1200, 800);
        panel.show();
        paint(&panel);
        const auto t1 = Clock::now();
        const double after = residentMB();
        std::printf("open: %lld rows x 8 float64 columns (%.0f MB of values): %.3f s, resident memory added %.1f MB\n",
                    (long long)rows, double(rows) * 8 * 8 / 1048576.0, seconds(t0, t1), after - before);

        // ---- 2. paging ----
        QScrollBar *bar = panel.verticalScrollBar;
        std::vector<double> turns, scrolls;
        for (int i = 0; i < 40; ++i) {
            const auto a = Clock::now();
            bar->setValue(bar->maximum());   // the next page
            paint(panel.tb);
            turns.push_back(seconds(a, Clock::now()) * 1000);
            for (int k = 0; k < 3; ++k) {
                const auto b = Clock::now();
                bar->setValue(bar->value() + 30);
                paint(panel.tb);
                scrolls.push_back(seconds(b, Clock::now()) * 1000);
            }
        }
        const auto c = Clock::now();
        panel.scrolltobottom();
        paint(panel.tb);
        const double bottom = seconds(c, Clock::now()) * 1000;
        auto report = [](const char *what, const std::vector<double> &ms) {
            double sum = 0;
            for (double v : ms) sum += v;
            std::printf("%s: %zu steps, mean %.2f ms, worst %.2f ms\n", what, ms.size(), sum / double(ms.size()),
                        *std::max_element(ms.begin(), ms.end()));
        };
        report("page turn", turns);
        report("scroll step", scrolls);
        std::printf("jump to the last page (page %d of %d): %.2f ms\n", panel.tbmodel->page() + 1,
                    panel.tbmodel->groups(), bottom);
    }

    // ---- 3. undo memory ----
    {
        const qint64 undoRows = 1'000'000;
        auto book = bigBook(undoRows, 8);
        VlmTablePanel panel(book, path);
        panel.setDialogs(std::make_unique<QuietDialogs>());
        panel.show();
        paint(&panel);
        const double sheetMB = double(undoRows) * 8 * 8 / 1048576.0;
        struct Kind {
            const char *name;
            std::function<void(int)> step;
        };
        const Kind kinds[] = {
            {"cell edits", [&](int i) { panel.edittablevalue(CellEdit{double(i) * 0.5, -1.0 - i, i, 0, QStringLiteral("data")}); }},
            {"type changes of one column", [&](int i) {
                 panel.updatetype(i % 8, QString(), i % 2 ? QStringLiteral("float64") : QStringLiteral("object"));
             }},
            {"column formulas", [&](int i) { panel.columndataeval(i % 8, QStringLiteral("B*2")); }},
        };
        for (const Kind &kind : kinds) {
            panel.undoStack->clear();
            const double before = residentMB();
            for (int i = 0; i < 10; ++i) kind.step(i);
            const double after = residentMB();
            std::printf("ten undo steps, %s, on a %lld-row sheet of 8 columns (%.0f MB): %.1f MB added (%d steps held)\n",
                        kind.name, (long long)undoRows, sheetMB, after - before, panel.undoStack->count());
        }
    }

    // ---- 4. log ----
    {
        PreviewSheet preview;
        preview.resize(400, 600);
        preview.show();
        QString log = QStringLiteral("## <center>Analysis report</center>\n");
        const QString entry = QStringLiteral("### sheetname: Sheet1, function: mean\n\n| A | B |\n|---|---|\n| 1.5 | 2.5 |\n");
        std::vector<double> ms;
        for (int i = 0; i < 2000; ++i) {
            log += QStringLiteral("\n\n") + entry;
            const auto a = Clock::now();
            preview.setLog(log);
            QApplication::processEvents();
            if (i >= 1900) ms.push_back(seconds(a, Clock::now()) * 1000);
        }
        const auto b = Clock::now();
        preview.setLog(log + QStringLiteral(" "));   // not an append: rendered whole
        QApplication::processEvents();
        const double whole = seconds(b, Clock::now()) * 1000;
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("log of 2000 entries: append %.2f ms (mean of the last 100), whole render %.1f ms\n",
                    sum / double(ms.size()), whole);
    }

    // ---- 5. long texts ----
    {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        const char *bases = "ACGT";
        for (int c = 0; c < 4; ++c) {
            QStringList texts;
            for (int r = 0; r < 500; ++r) {
                QString t(200000, u'A');
                for (qsizetype i = 0; i < t.size(); ++i) t[i] = QLatin1Char(bases[(i * 7 + r + c) % 4]);
                texts << t;
            }
            columns.emplace_back(frame::Scalar(QStringLiteral("Seq%1").arg(c)), frame::ColumnInput(texts));
        }
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("Reads"), VlmArray(frame::DataFrame::fromColumns(columns)));
        VlmTablePanel panel(book, path);
        panel.resize(1200, 800);
        panel.show();
        paint(&panel);
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i) {
            const auto a = Clock::now();
            panel.verticalScrollBar->setValue(panel.verticalScrollBar->value() + 30);
            paint(panel.tb);
            ms.push_back(seconds(a, Clock::now()) * 1000);
        }
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("scroll step over 4 text columns of 2*10^5 characters: mean %.1f ms, worst %.1f ms\n",
                    sum / double(ms.size()), *std::max_element(ms.begin(), ms.end()));
        // The tool tip of such a cell, shown as the mouse rests on it.
        const QRect cell = panel.tb->visualRect(panel.tbmodel->index(panel.tbmodel->rowCount() / 2, 1));
        const auto a = Clock::now();
        QHelpEvent hover(QEvent::ToolTip, cell.center(), panel.tb->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(panel.tb->viewport(), &hover);
        QApplication::processEvents();
        std::printf("tool tip of a cell of 2*10^5 characters: %.1f ms\n", seconds(a, Clock::now()) * 1000);
        QToolTip::hideText();
    }

    // ---- 6. copy ----
    {
        frame::ColumnPtr texts;
        {
            QStringList t;
            t.reserve(rows);
            for (qint64 r = 0; r < rows; ++r) t << QStringLiteral("run %1").arg(r % 100000);
            texts = frame::Column::texts(t);
        }
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        for (int c = 0; c < 8; ++c) columns.emplace_back(frame::Scalar(QStringLiteral("T%1").arg(c)), frame::ColumnInput(texts));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("Runs"), VlmArray(frame::DataFrame::fromColumns(columns)));
        VlmTablePanel panel(book, path);
        panel.show();
        paint(&panel);
        panel.htview->selectAll();
        QElapsedTimer clock;
        qint64 last = 0, held = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            held = std::max(held, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(0);
        clock.start();
        panel.actioncontainer.value(QStringLiteral("actionCopydata"))->trigger();
        const qint64 total = clock.elapsed();
        held = std::max(held, total - last);
        std::printf("copy of %lld rows x 8 text columns (%lld characters): %.2f s, the window held %lld ms at most\n",
                    (long long)rows, (long long)QApplication::clipboard()->text().size(), double(total) / 1000.0,
                    (long long)held);
        QApplication::clipboard()->clear();
    }

    // ---- 7. many sheets ----
    for (const int sheets : {3000, 9000}) {
        auto book = std::make_shared<VlmTbModel>();
        for (int i = 0; i < sheets; ++i) book->addsheet(QStringLiteral("S%1").arg(i), bigBook(3, 2)->at(QStringLiteral("Sheet1")).deepcopy());
        book->updateViewsheet(QStringLiteral("S0"));
        auto a = Clock::now();
        VlmTablePanel panel(book, path);
        panel.setDialogs(std::make_unique<QuietDialogs>());
        panel.resize(1200, 800);
        panel.show();
        paint(&panel);
        std::printf("%d sheets: open %.0f ms", sheets, seconds(a, Clock::now()) * 1000);
        const std::vector<std::pair<const char *, std::function<void()>>> steps{
            {"new sheet", [&] { panel.addsheet(); }},
            {"copy", [&] { panel.sheetlistview->setselect(sheets / 2); panel.copysheet(); }},
            {"rename", [&] { panel.editsheetname(QStringLiteral("S20"), QStringLiteral("Renamed")); }},
            {"delete", [&] { panel.sheetlistview->setselect(10); panel.deletesheet(); }},
            {"undo", [&] { panel.undoStack->undo(); }},
        };
        for (const auto &[what, step] : steps) {
            a = Clock::now();
            step();
            paint(&panel);
            std::printf(", %s %.0f ms", what, seconds(a, Clock::now()) * 1000);
        }
        std::printf("\n");
    }
    return 0;
}
