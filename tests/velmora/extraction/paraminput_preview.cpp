// Renders the analysis parameter dialog (run under xvfb-run -a or offscreen):
//   velmora_paraminput_preview <out.png> [model] [--chinese] [--refused | --zero | --unheld]
//   velmora_paraminput_preview <out.png> --window [--chinese] [--nothing]
// The dialog opens over the main window (whose language switch it follows) with the
// model chosen, and a refused OK when --refused (a polyorder not below the window) or
// --zero (a fluctuation of 0) is given; --unheld opens it on a baseline level that is
// no number. With --window, a sampled-signal window of a long trace is pictured
// during a run (out.png) and after it (out-done.png); --nothing runs it with a
// threshold below the trace and pictures the box that says so (out-notice.png);
// --cut runs the cutting model instead (into a temporary folder), and --dark gives
// the window the dark theme (--light the light one, whatever the settings say).
#include "velmora/velmoragui.h"
#include "velmora/widget/toolwidget/paraminput.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_paraminput_preview out.png [model] [--chinese] [--refused]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    if (args.contains(u"--chinese"))
        w._toChinese();
    if (args.contains(u"--dark") || args.contains(u"--light")) {
        vlmtheme().style = args.contains(u"--dark") ? QStringLiteral("dark") : QStringLiteral("lightblue");
        w.window()->setStyleSheet(vlmtheme().readstyle());
    }
    QTemporaryDir cuts;
    if (args.contains(u"--window")) {
        const qsizetype n = 20'000'000;
        std::vector<float> x(std::size_t(n), 120.0f);
        for (qsizetype i = 0; i < n; ++i)
            x[std::size_t(i)] += float((i * 7919) % 13) / 13.0f - 0.5f - ((i % 5000) > 2000 && (i % 5000) < 2300 ? 40.0f : 0.0f);
        ChannelMap channels;
        channels.insert("Current", VlmChannel(NdArray::fromVector(std::move(x)),
                                              Record{{"channelname", "Current"}, {"unit", "pA"}, {"fs", 100000}}));
        std::vector<std::pair<QString, VlmDataSweep>> sweeps;
        sweeps.emplace_back("sweep0", VlmDataSweep(std::move(channels), "sweep0"));
        auto item = std::make_shared<VlmSamData>(std::move(sweeps));
        item->fileinfo() = Record{{"filename", "preview.dat"}, {"fileformat", "dat"}};
        w.vlmmodel->addDataItem(item, QStringLiteral("rec"));
        w.window()->resize(1200, 700);
        w.window()->show();
        const ItemPath path{"Folder1", "Data", "rec", std::nullopt};
        w.openItemWindow(path);
        auto *v = dynamic_cast<SampleRecordViewer *>(w.windows().window(path));
        if (QMdiSubWindow *sub = w.windows().subWindowOf(v))
            sub->showMaximized();
        QTest::qWait(800);
        Record parm = ParamInput().getInput();
        parm.insert("dataspan", false);
        parm.insert("baseLine", 120.0);
        parm.insert("stepThrehold", args.contains(u"--nothing") ? 10.0 : 100.0);
        parm.insert("prepareParm", Record{{"waveletChecked", true}, {"filterChecked", true}, {"filterNum", "5k Hz"},
                                          {"savgolfilterchecked", true}, {"window_length", 21}, {"polyorder", 3}});
        if (args.contains(u"--cut")) {
            parm.insert("model", "cutsignal");
            parm.insert("fluctuation", 5.0);
            v->chooseCutFolder = [&] { return cuts.path(); };
        }
        v->runsignalExtraction(true, parm);
        QTest::qWait(150);
        w.window()->grab().save(out);
        while (v->signalextraction || v->signalcutting)
            QTest::qWait(20);
        QTest::qWait(300);
        QString done = out;
        done.replace(".png", "-done.png");
        w.window()->grab().save(done);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"extractionNotice" && top->isVisible()) {
                QString notice = out;
                top->grab().save(notice.replace(".png", "-notice.png"));
            }
        return 0;
    }
    const double baseline = args.contains(u"--unheld") ? std::nan("") : 120.0;
    ParamInput d(w.window(), std::nullopt, std::make_pair(baseline, 100.0));
    if (!args.isEmpty() && !args.first().startsWith(u"--"))
        d.comboBox_model->setCurrentText(args.first());
    d.show();
    if (args.contains(u"--refused")) {
        d.sf_wl->setValue(5);
        d.sf_po->setValue(7);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    if (args.contains(u"--zero")) {
        d.doubleSpinBox_fluctuation->setValue(0);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    QTest::qWait(400);
    d.grab().save(out);
    return 0;
}
