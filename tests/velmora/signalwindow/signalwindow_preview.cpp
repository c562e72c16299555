// Renders the main window with the sampled-signal window of one measurement file (run
// under xvfb-run -a or the offscreen platform):
//   velmora_signalwindow_preview <out.png> <file> [--chinese] [--zoom T0 T1]
//                                [--theme NAME] [--size W H] [--rate HZ]
// The file goes through the single-file entrance, its Data item opens through "View
// Data", the window is maximised in the document area (or given the size W x H) and the
// picture is taken once its trace is built. --theme switches the main window to a
// theme while the window is open. --rate answers the sampling-rate question of a raw
// ".dat" file.
#include "velmora/velmoragui.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>

using namespace velmora;

namespace {

// Qt's own boxes, but the sampling rate of a raw file is the one given.
class GivenRate : public UserDialogs {
public:
    explicit GivenRate(qint64 rate) : rate_(rate) {}
    std::optional<qint64> samplingRate(QWidget *, const QString &, qint64) override { return rate_; }

private:
    qint64 rate_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velmora_signalwindow_preview out.png FILE [--chinese] [--zoom T0 T1] [--theme NAME] "
                             "[--size W H] [--rate HZ]\n");
        return 2;
    }
    const QString out = args.takeFirst(), file = QDir(args.takeFirst()).absolutePath();
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    if (args.contains(u"--chinese"))
        w._toChinese();
    if (const int r = int(args.indexOf(u"--rate")); r >= 0 && r + 1 < args.size())
        w.setDialogs(std::make_unique<GivenRate>(args[r + 1].toLongLong()));
    w.guard(QStringLiteral("load"), [&] { w.loadfile(file); });
    w.window()->resize(1400, 800);
    w.window()->show();
    const QString folder = w.vlmmodel->project.begin()->first;
    w.treeWidget_PE->setCurrentItem(w.treeRoot.value(folder).subtree.value(QStringLiteral("Table")));
    w.treeWidget_PE->setCurrentItem(w.treeRoot.value(folder).subtree.value(QStringLiteral("Data")));
    w.tableWidget_PE->selectRow(0);
    std::fprintf(stderr, "folder %s: %d data items, %d rows, current row %d\n", qPrintable(folder),
                 int(w.vlmmodel->project.begin()->second.Data.size()), w.tableWidget_PE->model()->rowCount(),
                 w.tableWidget_PE->currentRow());
    w.actionContainer.value(QStringLiteral("actionOpenDataFig"))->trigger();
    QTest::qWait(300);
    const int sized = int(args.indexOf(u"--size"));
    for (DocumentWindow *doc : w.windows().windows()) {
        if (QMdiSubWindow *sub = w.windows().subWindowOf(doc)) {
            if (sized >= 0 && sized + 2 < args.size() + 1) {
                sub->showNormal();
                sub->resize(args[sized + 1].toInt(), args[sized + 2].toInt());
            } else {
                sub->showMaximized();
            }
        }
        if (auto *v = dynamic_cast<SampleRecordViewer *>(doc)) {
            QTest::qWait(500);
            const int z = int(args.indexOf(u"--zoom"));
            if (z >= 0 && z + 2 < args.size() + 0) {
                v->pw->setXRange(args[z + 1].toDouble(), args[z + 2].toDouble());
                v->bringcursors();
            }
        }
    }
    if (const int t = int(args.indexOf(u"--theme")); t >= 0 && t + 1 < args.size()) {
        w.theme.style = args[t + 1];
        w.update_theme_event();
    }
    QTest::qWait(1200);
    w.window()->grab().save(out);
    std::fprintf(stdout, "%s\n", qPrintable(w.window()->windowTitle()));
    return 0;
}
