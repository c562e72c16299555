// Renders the figures whose labels once ran together or were cut off, for looking at
// them (under xvfb-run or the offscreen platform):
//     figlayout_preview <out-prefix> [--chinese] [--theme NAME]
// writes <prefix>_timefreq.png (a superlet map up to 250 kHz), _psd.png (a power
// spectrum up to 250 kHz), _histfit.png (a histogram with its fitted curve),
// _summary.png (the nanopore summary figure), _summarynone.png (the same of no events).
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"
#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// The arguments come as name, unit, role, but the header list is stored as name, role, unit, type,
// so the last two swap places here. The vector is taken by value, so callers passing a named
// vector keep their own copy.
VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit, const QString &role)
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// Shows one figure, saves what it draws to path, then closes it. The figure must already be
// plotted and, where a fixed size is wanted, resized.
void shoot(FigureDocument *w, const QString &title, const QString &path, const QString &qss)
{
    w->setWindowTitle(title);
    w->setStyleSheet(qss);
    w->show();
    // No event loop is ever started in main, so pending show, layout and paint events are
    // delivered here by hand. Without this the grab could catch a figure not yet laid out.
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
    w->grab().save(path);
    // Has to be set before close() is called, otherwise the flag comes too late for that call.
    w->closewithoutconfirm = true;
    w->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    QString prefix = QStringLiteral("figlayout");
    QString qss;
    const QStringList args = QCoreApplication::arguments();
    // Options are handled before any figure is built, so the translator and theme are in place
    // when the charts create their texts. If several plain arguments are given, the last one
    // becomes the prefix.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--chinese") {
            if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
        } else if (args[i] == u"--theme" && i + 1 < args.size()) {
            // The style name must be stored before readstyle() is called. The ++i also consumes
            // the name, so it is not taken for the prefix on the next pass.
            vlmtheme().style = args[++i];
            qss = vlmtheme().readstyle();
        } else {
            prefix = args[i];
        }
    }

    TimeFreqData tf;
    for (int r = 0; r < 60; ++r) {
        std::vector<double> row;
        // A bright ridge about 5 rows wide whose centre swings between rows 18 and 42. At k = 0 it
        // sits on row 30, where the value is 1.
        for (int k = 0; k < 300; ++k) row.push_back(std::exp(-std::pow((r - 30 - 12 * std::sin(k * 0.04)) / 5.0, 2)));
        tf.ampls.push_back(row);
    }
    // The time span matches the samples: 300 columns at 500000 per second last 0.0006 s. The top
    // frequency, 250000, is half the sampling rate.
    tf.extent = {0, 0.0006, 1000, 250000};
    for (int k = 0; k < 300; ++k) tf.y.push_back(100 + 20 * std::sin(k * 0.3));
    tf.fs = 500000;
    auto *map = new TimeFreqChart;
    map->_plot(tf);
    map->resize(640, 480);
    shoot(map, QStringLiteral("r1_timefreq1"), prefix + QStringLiteral("_timefreq.png"), qss);

    std::vector<double> f, pxx;
    // The bound is inclusive, giving 501 points from 0 to 250000 Hz in steps of 500.
    for (int i = 0; i <= 500; ++i) {
        f.push_back(i * 500.0);
        pxx.push_back(1e-3 / (1 + i * 0.05) + 1e-6);
    }
    auto *psd = new LineChart;
    psd->_plot(RoleData{{QStringLiteral("X"), {col(f, QStringLiteral("Frequency"), QStringLiteral("Hz"), QStringLiteral("X"))}},
                        {QStringLiteral("Y"), {col(pxx, QStringLiteral("PSD"), QStringLiteral("pA^2/Hz"), QStringLiteral("Y"))}}});
    psd->resize(760, 560);
    shoot(psd, QStringLiteral("r1_PSD1"), prefix + QStringLiteral("_psd.png"), qss);

    std::vector<double> centre, count, xfit, yfit;
    for (int i = 0; i < 30; ++i) {
        const double x = -120 + i * 3.0;
        centre.push_back(x);
        // The i % 3 term adds 0, 1 or 2, so the bars stray a little from the smooth curve. At i =
        // 15, x is -75 and the count is 80.
        count.push_back(std::round(80 * std::exp(-std::pow((x + 75) / 15, 2)) + (i % 3)));
    }
    // The same curve as the bars but without the added term, on a finer grid of 201 points from
    // -120 to -30.
    for (int i = 0; i <= 200; ++i) {
        const double x = -120 + i * 0.45;
        xfit.push_back(x);
        yfit.push_back(80 * std::exp(-std::pow((x + 75) / 15, 2)));
    }
    auto *hist = new HistFitLineChart;
    // Bars come first and the fit second under both roles, so each X column stands at the same
    // position as the Y column of equal length: 30 values, then 201.
    hist->_plot(RoleData{{QStringLiteral("X"), {col(centre, QStringLiteral("x"), QString(), QStringLiteral("X")),
                                                col(xfit, QStringLiteral("x_fit"), QString(), QStringLiteral("X"))}},
                         {QStringLiteral("Y"), {col(count, QStringLiteral("y"), QString(), QStringLiteral("Y")),
                                                col(yfit, QStringLiteral("y_fit"), QString(), QStringLiteral("Y"))}}});
    hist->resize(640, 480);
    shoot(hist, QStringLiteral("Histfit1"), prefix + QStringLiteral("_histfit.png"), qss);

    std::vector<double> current, time;
    for (int i = 0; i < 300; ++i) {
        // The fractional part of a multiple scatters the values without a random generator, so
        // every run draws the same points. Currents stay from -120 up to -40; i = 1 gives -70.56.
        current.push_back(-120.0 + 80.0 * std::fmod(i * 0.618, 1.0));
        // The 0.05 offset keeps every time above zero.
        time.push_back(0.05 + 12.0 * std::fmod(i * 0.377, 1.0));
    }
    auto *summary = new specialfig::VerovudaVuvo;
    summary->plotTable(frame::DataFrame::fromColumns(
        {{frame::Scalar("Current"), frame::ColumnInput(current)}, {frame::Scalar("Time"), frame::ColumnInput(time)}}));
    shoot(summary, QStringLiteral("infofig_1"), prefix + QStringLiteral("_summary.png"), qss);

    // A run without events.
    auto *none = new specialfig::VerovudaVuvo;
    // Both columns are still present, only with no rows.
    none->plotTable(frame::DataFrame::fromColumns({{frame::Scalar("Current"), frame::ColumnInput(std::vector<double>{})},
                                                   {frame::Scalar("Time"), frame::ColumnInput(std::vector<double>{})}}));
    shoot(none, QStringLiteral("infofig_2"), prefix + QStringLiteral("_summarynone.png"), qss);
    return 0;
}
