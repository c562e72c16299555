// Renders the event viewer and the second analysis-parameter form for looking at them
// (run under xvfb-run -a): velmora_signalmodel_preview <out-prefix> [--chinese]
// writes <prefix>-overview.png, <prefix>-event.png, <prefix>-merged.png, <prefix>-making.png
// (the progress dialog of long fitted traces), <prefix>-form.png.
#include "velmora/lang/lang_resources.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"
#include "velmora/widget/daravevevidazod/nptbdialog/paramfetch.h"
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"
#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fusion is drawn by Qt itself, so the pictures do not change with the desktop's native style.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_signalmodel_preview out-prefix [--chinese]\n");
        return 2;
    }
    // The first argument is taken as the prefix whatever it says, so --chinese has to follow it.
    const QString out = args.takeFirst();
    // installTranslator does not take ownership, so the translator lives at main's scope and
    // outlasts the widgets that use it.
    QTranslator translator;
    // The language is set up before the widgets are built, because texts fetched during
    // construction are not translated afterwards by themselves.
    if (args.contains(u"--chinese")) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    const qint64 n = 40000;
    std::vector<double> v;
    std::vector<double> it, dur, cur;
    for (qint64 e = 0; e < 8; ++e) {
        // Times are in milliseconds and start at 500. Event 3 begins at 500 + 200 + 1200 = 1900,
        // lasts 35 and sits at level 63. Starts are 400 apart and the longest event is 55, so
        // events never overlap.
        it.push_back(500.0 + 200.0 + double(e) * 400.0);
        dur.push_back(20.0 + double(e) * 5);
        cur.push_back(60.0 + double(e));
    }
    for (qint64 k = 0; k < n; ++k) {
        // Ten samples per millisecond match the fs of 10000 below, and the 40000 samples run from
        // 500 to 4499.9, which is the Range of 0.5 to 4.5 in seconds.
        const double t = 500.0 + double(k) / 10.0;
        double level = 100.0;
        for (size_t e = 0; e < it.size(); ++e)
            if (t >= it[e] && t < it[e] + dur[e])
                level = cur[e];
        v.push_back(t);
        // The ripple and the modulo term stand in for noise but depend only on k, so each run
        // gives the same trace.
        v.push_back(level + 3 * std::sin(double(k) * 1.7) + double((k * 7919) % 11) / 11.0);
        v.push_back(level);
    }
    VlmArray sheet(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(it)},
                                                  {frame::Scalar("B"), frame::ColumnInput(dur)},
                                                  {frame::Scalar("C"), frame::ColumnInput(cur)}}));
    sheet.setNames(QStringList{"InitialTime", "Time", "Current"});
    sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"Range", List{Value(0.5), Value(4.5)}}, {"fs", 10000.0}});
    // v holds interleaved rows of time, signal and fitted level, so the shape must stay n by 3 in
    // step with the three push_back calls.
    Cavas2DSignalview w(NdArray::fromVector(std::move(v), {size_t(n), 3}), sheet);
    w.setItemPath(ItemPath{"Folder1", "Table", "Rofrec_120000", std::nullopt});
    w.resize(800, 500);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    w._initplot();
    // qWait runs the event loop, letting pending paints finish before the grab.
    QTest::qWait(200);
    w.grab().save(out + "-overview.png");
    // The key presses build on each other: A acts on the state that Right left behind, so their
    // order decides what the later pictures show.
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::qWait(200);
    w.grab().save(out + "-event.png");
    QTest::keyClick(&w, Qt::Key_A);
    QTest::qWait(200);
    w.grab().save(out + "-merged.png");

    // The progress dialog of long fitted traces made for the viewer (a slow fill keeps
    // it up for about a second).
    const FitData slow = FitData::later(fittedTracesDialogRows, 3, [](std::size_t a, std::size_t b, double *o) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Rows a up to but not including b are filled, three doubles each.
        std::fill(o, o + (b - a) * 3, 0.0);
    });
    // The timer is armed before makeFittedTraces because the dialog exists only during that call.
    // If no visible dialog has that name when it fires, no -making.png is written.
    QTimer::singleShot(600, [&out] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"fittedTracesProgress" && top->isVisible())
                top->grab().save(out + "-making.png");
    });
    makeFittedTraces(slow, &w);

    QDialog d;
    paramfetch::Ui_Dialog ui;
    ui.setupUi(&d);
    d.show();
    (void)QTest::qWaitForWindowExposed(&d);
    QTest::qWait(200);
    d.grab().save(out + "-form.png");

    // The PSD figure of a signal, as the batch PSD writes it (and as PNG to look at).
    std::vector<double> f, p, t, x;
    for (int k = 1; k < 129; ++k) {
        // Starting at k = 1 avoids dividing by zero in 1.0 / k. The last bin, 128 * 39.0625 =
        // 5000, is half the 10000 sampling rate.
        f.push_back(k * 39.0625);
        p.push_back(1.0 / k + 0.01);
    }
    for (int k = 0; k < 2000; ++k) {
        // Here time is in seconds, unlike the viewer's data: 2000 samples cover 0.2 s, with the 40
        // pA dip at samples 801 to 1199.
        t.push_back(k / 10000.0);
        x.push_back(100 + 3 * std::sin(k * 1.7) - (k > 800 && k < 1200 ? 40 : 0));
    }
    const QFileInfo prefix(out);
    // The prefix is split because the function takes name and folder separately. The returned path
    // is then reopened to make the PNG copy.
    const QString tif = nanoporestore::SignalModel::linechartpsd(f, p, t, x, prefix.fileName() + "-signal0", "pA",
                                                                 prefix.absolutePath());
    QImage(tif).save(out + "-psd.png");
    return 0;
}
