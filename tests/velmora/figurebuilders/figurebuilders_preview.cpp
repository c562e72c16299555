// Renders every line-family figure and the builders' questions for looking at them
// (under xvfb-run or the offscreen platform): figurebuilders_preview <out-prefix> [--chinese] [--theme <name>]
// writes <prefix>_<figtype>.png for each figure and <prefix>_twin.png, <prefix>_orientation.png.
#include "../signalwindow/previewstart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/apps/visualization/vlmfig/ploter/eventchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/lineshadeerror.h"
#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/stackchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"

#include "frame/dataframe.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// The list runs name, role, unit, number type, the same order as the four header rows built for
// the event sheet in main.
VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit, const QString &role)
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// Draws data in w, shows the window and saves a picture of it. For a builder that asks a modal
// question, grabNextDialog has to be called before this, because _plot does not return until the
// question is closed.
void shot(PlotBuilder *w, const BuilderData &data, const QString &path)
{
    w->_plot(data);
    // The title is the builder's own label with a 1 after it, so a figlabel of LineChart shows as
    // LineChart1.
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    w->show();
    // Runs the pending show and resize events first, so that the canvas is repainted at its final
    // size; the second round delivers what the repaint posted before the window is grabbed.
    QApplication::processEvents();
    w->canvas()->repaint();
    QApplication::processEvents();
    w->grab().save(path);
    w->closewithoutconfirm = true;
    w->close();
}

// Grabs the next modal dialog when it shows, then cancels it.
void grabNextDialog(const QString &path)
{
    // The timer is set before the dialog exists and fires inside the dialog's own event loop. It
    // fires once: if no QInputDialog is visible after 300 ms, no picture is written and nothing is
    // cancelled.
    QTimer::singleShot(300, [path] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QInputDialog *>(top); d && d->isVisible()) {
                // Grabbed before reject, which hides the dialog. Rejecting also ends its modal
                // loop, so the waiting _plot can go on.
                d->grab().save(path);
                d->reject();
            }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    const QString prefix = velmora::test::startPreview(zh);
    // Without an output prefix there is nowhere to write, so it ends with code 2 before any figure
    // is made.
    if (prefix.isEmpty()) return 2;
    // A --theme given as the last argument has no name after it and is ignored.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        vlmtheme().style = app.arguments()[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    std::vector<double> t, a, b, c, e;
    // 200 samples 0.01 apart, so t runs from 0 to 1.99. The three curves lie at different levels,
    // about 50 to 150, -10 to 50 and -50 to -30, and the error e stays between 2 and 8.
    for (int i = 0; i < 200; ++i) {
        t.push_back(i * 0.01);
        a.push_back(std::sin(i * 0.05) * 50 + 100);
        b.push_back(std::cos(i * 0.03) * 30 + 20);
        c.push_back(std::sin(i * 0.11) * 10 - 40);
        e.push_back(5 + 3 * std::sin(i * 0.2));
    }
    const RoleData d{{QStringLiteral("X"), {col(t, QStringLiteral("Time"), QStringLiteral("s"), QStringLiteral("X"))}},
                     {QStringLiteral("Y"),
                      {col(a, QStringLiteral("Current"), QStringLiteral("pA"), QStringLiteral("Y")),
                       col(b, QStringLiteral("Voltage"), QStringLiteral("mV"), QStringLiteral("Y")),
                       col(c, QStringLiteral("Noise"), QString(), QStringLiteral("Y"))}},
                     {QStringLiteral("yerr"),
                      {col(e, QStringLiteral("err1"), QString(), QStringLiteral("yerr")),
                       col(e, QStringLiteral("err2"), QString(), QStringLiteral("yerr")),
                       col(e, QStringLiteral("err3"), QString(), QStringLiteral("yerr"))}}};
    shot(new LineChart, d, prefix + QStringLiteral("_LineChart1ax.png"));
    shot(new LineshadeError, d, prefix + QStringLiteral("_LineshadeError1ax.png"));
    shot(new LineSharedX, d, prefix + QStringLiteral("_LineSharedX.png"));
    shot(new LineWithHstg, d, prefix + QStringLiteral("_LineWithHstg.png"));
    // Set before the shot, since the twin question opens inside _plot.
    grabNextDialog(prefix + QStringLiteral("_twin.png"));
    shot(new Linetwinxy, d, prefix + QStringLiteral("_Linetwinxy.png"));
    shot(new LineYoffsetplot, d, prefix + QStringLiteral("_LineYoffset.png"));
    RoleData few{{QStringLiteral("X"), {col({1, 2, 3, 4, 5}, QStringLiteral("Index"), QString(), QStringLiteral("X"))}},
                 {QStringLiteral("Y"),
                  {col({3, 1, 4, 1, 5}, QStringLiteral("Count"), QString(), QStringLiteral("Y")),
                   col({2, 7, 1, 8, 2}, QStringLiteral("Other"), QString(), QStringLiteral("Y"))}}};
    shot(new StemChart, few, prefix + QStringLiteral("_StemChart1ax.png"));
    shot(new StackChart, few, prefix + QStringLiteral("_StackChart.png"));
    std::vector<std::vector<frame::Scalar>> header{
        {QStringLiteral("dwell A"), QStringLiteral("dwell B")},
        {QStringLiteral("Y"), QStringLiteral("Y")},
        {QString(), QString()},
        {QStringLiteral("float64"), QStringLiteral("float64")}};
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
                             {{frame::Scalar(QStringLiteral("A")), std::vector<double>{1, 2.5, 3, 7}},
                              {frame::Scalar(QStringLiteral("B")), std::vector<double>{0.5, 4, 6, 6.5}}})),
                         frame::FrameInput(frame::DataFrame::fromRows(header)));
    grabNextDialog(prefix + QStringLiteral("_orientation.png"));
    shot(new EventChart, BuilderData(std::move(sheet)), prefix + QStringLiteral("_Event.png"));
    TimeFreqData tf;
    // A ridge of height 1 that winds about row 20 by up to 10 rows: at k = 0 its centre is row 20,
    // where the exponent is 0.
    for (int r = 0; r < 40; ++r) {
        std::vector<double> row;
        for (int k = 0; k < 200; ++k) row.push_back(std::exp(-std::pow((r - 20 - 10 * std::sin(k * 0.05)) / 4.0, 2)));
        tf.ampls.push_back(row);
    }
    // The time range fits the trace: 200 samples at 1000 per second last 0.2 s.
    tf.extent = {0, 0.2, 10, 500};
    tf.y = a;
    tf.fs = 1000;
    shot(new TimeFreqChart, tf, prefix + QStringLiteral("_TimeFreq.png"));
    return 0;
}
