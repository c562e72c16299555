// Renders every 3-D figure for looking at it (under xvfb-run or offscreen):
//     fig3d_preview <out-prefix> [--chinese] [--dark]
// writes <prefix>_<figtype>.png, and <prefix>_Surface3DInfinite.png of the surface
// with a cell of +inf and one of -inf (their faces left out), and
// <prefix>_3DLineOffsets.png of a line whose tick labels need an offset or multiplier.
#include "../signalwindow/previewstart.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// Set at most once, by main before the first picture, and read by shot() for each window.
bool dark = false;

// Plots the data in the given builder, shows it at 900 x 600 and saves a grab of the whole window,
// not just the figure, to path.
void shot(PlotBuilder *w, const BuilderData &data, const QString &path)
{
    if (dark)
        w->setStyleSheet(vlmtheme().readstyle());
    w->_plot(data);
    // The title comes from the figlabel tag, which the surface and wireframe share, so both read
    // "Surface3D1"; the file name tells the pictures apart.
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    w->show();
    // Delivers the pending show, resize and layout events, so that the grab finds the window at
    // its final size.
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
    w->grab().save(path);
    w->closewithoutconfirm = true;
    w->close();
}

// The header strings go in the order name, role, unit, data type. The values are taken by value,
// so a caller that passes a named vector keeps its own intact.
VlmSeriers column(std::vector<double> v, const char *name, const char *role, const char *unit)
{
    return VlmSeriers(std::move(v), QStringList{QString::fromLatin1(name), QString::fromLatin1(role), QString::fromLatin1(unit),
                                                QStringLiteral("float64")});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    const QString prefix = velmora::test::startPreview(zh);
    if (prefix.isEmpty()) return 2;
    // Has to come before the first shot(), which reads the theme's style sheet while preparing the
    // window.
    if (app.arguments().contains(QStringLiteral("--dark"))) {
        dark = true;
        vlmtheme().style = QStringLiteral("dark");
    }
    registerDataElements();
    // Two peaks over 40 x 30 cells, a few cells missing.
    std::vector<std::vector<double>> cols(40, std::vector<double>(30));
    QStringList names;
    for (int c = 0; c < 40; ++c) {
        names << QStringLiteral("c%1").arg(c);
        // The outer index is the column. At c = 12, r = 10 the first term is 1 and the second
        // about 0.002; at c = 28, r = 20 the second gives 0.6, a lower and broader peak.
        for (int r = 0; r < 30; ++r)
            cols[c][r] = std::exp(-((c - 12) * (c - 12) + (r - 10) * (r - 10)) / 40.0)
                         + 0.6 * std::exp(-((c - 28) * (c - 28) + (r - 20) * (r - 20)) / 60.0);
    }
    // Rows 14 to 16 of column 20 lie midway between the two peaks.
    for (int r = 14; r < 17; ++r) cols[20][r] = std::nan("");
    const BuilderData sheet = velmora::vlmfig::test::sheetOf(cols, names);
    // The surface and wireframe builders ask this hook for their settings while plotting; the
    // fixed answer lets the run go on unattended.
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("None")}, {QStringLiteral("ylabel"), QStringLiteral("RowIndex")},
                                            {QStringLiteral("trs"), false}});
    };
    shot(new Surface3DChart, sheet, prefix + QStringLiteral("_Surface3D.png"));
    shot(new Wireframe3DChart, sheet, prefix + QStringLiteral("_Wireframe3D.png"));
    // Written only after the first two pictures, which thus show finite and missing cells alone;
    // the sheet is built anew from the changed columns.
    cols[6][24] = INFINITY;
    cols[33][6] = -INFINITY;
    shot(new Surface3DChart, velmora::vlmfig::test::sheetOf(cols, names), prefix + QStringLiteral("_Surface3DInfinite.png"));
    std::vector<double> t, x, y, t2, x2, y2;
    // s runs from 0 to 19.95, so the first curve climbs a helix of radius 3 for a little over
    // three turns.
    for (int i = 0; i < 400; ++i) {
        const double s = i * 0.05;
        t.push_back(s);
        x.push_back(std::cos(s) * 3);
        y.push_back(std::sin(s) * 3);
        t2.push_back(s);
        x2.push_back(std::cos(s * 1.3) * 2);
        y2.push_back(std::sin(s * 0.7) * 2 + 1);
    }
    // Columns are matched by position: the first X, Y and Z make one element, the second ones
    // another.
    const RoleData triples{{QStringLiteral("X"), {column(x, "Current", "X", "pA"), column(x2, "Current 2", "X", "pA")}},
                           {QStringLiteral("Y"), {column(y, "Voltage", "Y", "mV"), column(y2, "Voltage 2", "Y", "mV")}},
                           {QStringLiteral("Z"), {column(t, "Time", "Z", "s"), column(t2, "Time 2", "Z", "s")}}};
    shot(new Line3D, triples, prefix + QStringLiteral("_3DLine.png"));
    shot(new Scattering3D, triples, prefix + QStringLiteral("_3DScattering.png"));
    // Values whose tick labels are written with an offset or a multiplier beside the axis.
    for (size_t i = 0; i < t.size(); ++i) {
        // Rescaled in place: x shrinks to within 3e-9 of zero, y spans about 2e8 to 8e8, and t
        // keeps its span of about 20 on top of 1e7.
        x[i] *= 1e-9;
        y[i] = 5e8 + 1e8 * y[i];
        t[i] += 1e7;
    }
    const RoleData shifted{{QStringLiteral("X"), {column(x, "Current", "X", "A")}},
                           {QStringLiteral("Y"), {column(y, "Voltage", "Y", "mV")}},
                           {QStringLiteral("Z"), {column(t, "Time", "Z", "s")}}};
    shot(new Line3D, shifted, prefix + QStringLiteral("_3DLineOffsets.png"));
    VlmColormesh::askInitparm() = nullptr;
    return 0;
}
