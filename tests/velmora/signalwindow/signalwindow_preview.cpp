// Renders the main window with the sampled-signal window of one measurement file (run
// under xvfb-run -a or the offscreen platform):
//   velmora_signalwindow_preview <out.png> <file> [--chinese] [--zoom T0 T1]
//                                [--theme NAME] [--size W H] [--rate HZ]
//                                [--analysis ACTION]
// The file goes through the single-file entrance, its Data item opens through "View
// Data", the window is maximised in the document area (or given the size W x H) and the
// picture is taken once its trace is built. --theme switches the main window to a
// theme while the window is open. --rate answers the sampling-rate question of a raw
// ".dat" file. --analysis runs an analysis action of the window ("actionallhist",
// "actionIVcurve", "actionPSD", "actionsuperfreq") over the middle half of the trace
// (the I-V curve on the file with its sweep taken twice, its dialog accepted) and takes
// the picture with the figure window it made on top. --close-running starts an event
// extraction over the whole trace, closes the window under it and takes the picture of
// the question that close asks (answered Yes then); --close-computing does the same
// under an expression's run.
#include "velmora/velmoragui.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
    const int analysis = int(args.indexOf(u"--analysis"));
    const QString action = analysis >= 0 && analysis + 1 < args.size() ? args[analysis + 1] : QString();
    if (action == u"actionIVcurve") {
        auto &data = w.vlmmodel->project.begin()->second.Data;
        if (auto item = std::dynamic_pointer_cast<VlmSamData>(data.begin()->second)) {
            // A second sweep 50 higher, and each sweep's channel again as its voltage.
            const QString first = item->sweeps().value(0);
            VlmDataSweep second = (*item)[first].deepcopy();
            for (auto &[name, ch] : second.channelmap()) {
                float *p = ch.data().mutableData<float>();
                for (size_t i = 0; i < ch.data().size(); ++i) p[i] += 50;
            }
            item->insert(first + QStringLiteral("_2"), std::move(second));
            for (auto &[sweepname, sweep] : *item) {
                const VlmChannel current = sweep.channelmap().begin()->second;
                sweep.channelmap().insert(QStringLiteral("Voltage"), current);
            }
        }
    }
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
    if (!action.isEmpty()) {
        for (DocumentWindow *doc : w.windows().windows()) {
            auto *v = dynamic_cast<SampleRecordViewer *>(doc);
            if (!v || !v->model) continue;
            const double end = double(v->model->viewdata().size()) / v->model->fs();
            v->cv1->setPos(end / 4);
            v->cv2->setPos(end * 3 / 4);
            QTimer accept;   // accepts the I-V dialog
            accept.setInterval(50);
            QObject::connect(&accept, &QTimer::timeout, [] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->accept();
            });
            accept.start();
            v->actioncontainer.value(action)->trigger();
            v->signaltransfer->waitForRun();
            break;
        }
    }
    if (args.contains(u"--close-running") || args.contains(u"--close-computing")) {
        for (DocumentWindow *doc : w.windows().windows()) {
            auto *v = dynamic_cast<SampleRecordViewer *>(doc);
            if (!v || !v->model) continue;
            Record parm = ParamInput().getInput();
            parm.insert("model", "multistepsvlm");
            parm.insert("dataspan", false);
            parm.insert("baseLine", 120.0);
            parm.insert("stepThrehold", 100.0);
            parm.insert("fluctuation", 5.0);
            if (args.contains(u"--close-computing"))
                v->signaltransfer->applyExpression(
                    Record{{"index", false}, {"expr", *v->model->currentviewchannel + QStringLiteral(" * 2")}});
            else
                v->runsignalExtraction(true, parm);
            QTimer answer;
            answer.setInterval(50);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) return;
                answer.stop();
                QTest::qWait(300);
                box->grab().save(out);
                box->button(QMessageBox::Yes)->click();
            });
            answer.start();
            w.windows().subWindowOf(doc)->close();
            QTest::qWait(500);
            return 0;
        }
    }
    QTest::qWait(1200);
    w.window()->grab().save(out);
    std::fprintf(stdout, "%s\n", qPrintable(w.window()->windowTitle()));
    return 0;
}
