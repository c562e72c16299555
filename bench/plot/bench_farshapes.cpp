// bench_farshapes: figures whose shapes reach far beyond the view or to infinity,
// each drawn to a 640 x 480 image (antialiased, as the canvas draws), beside the same
// figure with finite values in view: a surface with one infinite height, a surface and
// a wireframe zoomed a million times, NaN and infinity in the grid, heights near the
// largest doubles, 3-D polygons, filled contours, area fills (plain and hatched) and
// violins with infinite values and zoomed far in. Prints the best time of each.
//
//     bench_farshapes [repeats] [case ...]
#include "plot/axes3d.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/patches.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

using namespace velmora;
using namespace velmora::plot;

namespace {

using Grid = std::vector<std::vector<double>>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Sheet {
    Grid X, Y, Z;
};

// X counts columns and Y rows, so node [2][3] lies at x = 3, y = 2, and the heights stay within -1
// and 1. Cases that need a bad value overwrite single nodes of their own copy.
Sheet sheet(int n)
{
    Sheet s;
    s.X = s.Y = s.Z = Grid(size_t(n), std::vector<double>(size_t(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s.X[size_t(i)][size_t(j)] = j;
            s.Y[size_t(i)][size_t(j)] = i;
            s.Z[size_t(i)][size_t(j)] = std::sin(0.5 * i) * std::cos(0.4 * j);
        }
    return s;
}

// The 3d projection is what makes the cast succeed: for another axes type it would give null, and
// the cases use the pointer at once.
Axes3D *axes3d(Figure &f)
{
    return dynamic_cast<Axes3D *>(f.add_subplot(1, 1, 1, {{"projection", "3d"}}));
}

// Limits a million times narrower than the data's, about the middle of a 50 x 50 sheet.
void zoom3d(Axes3D *ax, const Sheet &s)
{
    ax->set_xlim(24.5 - 1e-5, 24.5 + 1e-5);
    ax->set_ylim(24.5 - 1e-5, 24.5 + 1e-5);
    // Reads node [24][24], so the sheet must have at least 25 rows and columns: the 5 x 5 sheets
    // cannot be passed here.
    ax->set_zlim(s.Z[24][24] - 1e-6, s.Z[24][24] + 1e-6);
}

// half is half the side of the window in data units: 25e-9 shows 5e-8 of a sheet 49 wide, about
// 1e9 times narrower.
void zoom2d(Axes *ax, double x, double y, double half)
{
    ax->set_xlim(x - half, x + half);
    ax->set_ylim(y - half, y + half);
}

// The name is both the printed label and the word matched against the command line, so renaming a
// case changes how it is selected. build fills an empty figure; its own time is not counted.
struct Case {
    const char *name;
    std::function<void(Figure &)> build;
};

// Built on the first call and kept until the program ends, so main may hold references into it.
// Each lambda makes its own data, so a repeat starts afresh.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {"surface 5x5", [](Figure &f) { const Sheet s = sheet(5); axes3d(f)->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}}); }},
        {"surface 5x5, one +inf", [](Figure &f) {
             Sheet s = sheet(5);
             s.Z[2][2] = kInf;
             axes3d(f)->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}});
         }},
        {"surface 5x5, NaN in X, inf in Y", [](Figure &f) {
             Sheet s = sheet(5);
             // Nodes [1][1] and [3][3] have no cell in common, so no cell has both a NaN and an
             // infinity among its corners.
             s.X[1][1] = kNaN;
             s.Y[3][3] = kInf;
             axes3d(f)->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}});
         }},
        {"surface 5x5, heights +-1.7e308", [](Figure &f) {
             Sheet s = sheet(5);
             // Each height is finite, just below the largest double (about 1.797e308), but their
             // difference, 3.4e308, overflows to infinity: a z range found by plain subtraction is
             // no longer finite.
             s.Z[1][1] = 1.7e308;
             s.Z[3][3] = -1.7e308;
             axes3d(f)->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}});
         }},
        {"surface 50x50", [](Figure &f) { const Sheet s = sheet(50); axes3d(f)->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}}); }},
        {"surface 50x50, zoomed 1e6", [](Figure &f) {
             const Sheet s = sheet(50);
             Axes3D *ax = axes3d(f);
             ax->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}});
             zoom3d(ax, s);
         }},
        {"surface 50x50 with edges, zoomed 1e6", [](Figure &f) {
             const Sheet s = sheet(50);
             Axes3D *ax = axes3d(f);
             ax->plot_surface(s.X, s.Y, s.Z, {{"cmap", "jet"}, {"edgecolor", "k"}, {"linewidth", 0.5}});
             zoom3d(ax, s);
         }},
        {"wireframe 50x50", [](Figure &f) { const Sheet s = sheet(50); axes3d(f)->plot_wireframe(s.X, s.Y, s.Z, {{"lw", 3}}); }},
        {"wireframe 50x50, zoomed 1e6", [](Figure &f) {
             const Sheet s = sheet(50);
             Axes3D *ax = axes3d(f);
             ax->plot_wireframe(s.X, s.Y, s.Z, {{"lw", 3}});
             zoom3d(ax, s);
         }},
        {"3-D polygons, one corner at inf", [](Figure &f) {
             Axes3D *ax = axes3d(f);
             std::vector<std::vector<std::array<double, 3>>> polys{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}},
                                                                  {{0, 0, 1}, {1, 0, kInf}, {1, 1, 0}}};
             auto pc = std::make_unique<Poly3DCollection>(polys, &f.rc());
             ax->add_collection(std::move(pc), false);
         }},
        {"filled contours 50x50", [](Figure &f) { f.add_subplot()->contourf(Grid2D(sheet(50).Z)); }},
        {"filled contours 50x50, +-inf cells", [](Figure &f) {
             Sheet s = sheet(50);
             s.Z[10][10] = kInf;
             s.Z[30][20] = -kInf;
             f.add_subplot()->contourf(Grid2D(s.Z));
         }},
        {"filled contours 50x50, zoomed 1e9", [](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->contourf(Grid2D(sheet(50).Z));
             zoom2d(ax, 24.3, 24.2, 25e-9);
         }},
        {"area fill, hatched", [](Figure &f) {
             f.add_subplot()->fill_between({0, 1, 2}, List{0.0, 2.0, 0.0}, 0.0, {{"hatch", "/"}});
         }},
        {"area fill, hatched, zoomed 1e7", [](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->fill_between({0, 1, 2}, List{0.0, 2.0, 0.0}, 0.0, {{"hatch", "/"}});
             // (1, 1) lies halfway between the baseline and the peak at (1, 2), so the window is
             // wholly inside the fill and the outline is far out of view.
             zoom2d(ax, 1, 1, 1e-7);
         }},
        {"area fill, spike of 1e300", [](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->fill_between({0, 1, 2}, List{0.0, 1e300, 0.0}, 0.0, {{"hatch", "/"}});
             // The sides climb to 1e300 over one unit of x, so they leave the top of this view
             // 2e-300 from the ends of the baseline and look vertical.
             ax->set_ylim(0, 2);
         }},
        {"violins", [](Figure &f) { f.add_subplot()->violinplot({{1, 2, 3, 2, 1, 2.5}}); }},
        {"violins, zoomed 1e9", [](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->violinplot({{1, 2, 3, 2, 1, 2.5}});
             zoom2d(ax, 1, 2, 1e-9);
         }},
        {"lines, zoomed 1e9", [](Figure &f) {
             Axes *ax = f.add_subplot();
             for (int k = 0; k < 50; ++k)
                 ax->plot({0, 1}, {k / 50.0, 1 - k / 50.0}, "--", {{"lw", 3}});
             // Line k runs from k/50 to 1 - k/50, for k = 10 from 0.2 to 0.8, so all 50 cross at
             // (0.5, 0.5) and the tiny window still holds a piece of each.
             zoom2d(ax, 0.5, 0.5, 1e-9);
         }},
        {"circle, zoomed 1e9", [](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->add_patch(std::make_unique<Circle>(Point{0.5, 0.5}, 0.3));
             // (0.8, 0.5) is the rightmost point of the circle, 0.5 + 0.3, so the rim itself
             // crosses the view.
             zoom2d(ax, 0.8, 0.5, 1e-9);
         }},
    };
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 3;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        // toInt accepts an argument only if the whole of it is a number: "5" sets the repeats,
        // while "surface 5x5" is taken as a case name. The last number wins, and 0 or less becomes
        // 1.
        if (number)
            repeats = std::max(1, n);
        else
            only << QString::fromLocal8Bit(argv[i]);
    }
    for (const Case &c : cases()) {
        // Whole names are compared, so "surface 5x5" does not select its variants, and an unknown
        // name selects nothing.
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(c.name)))
            continue;
        double best = INFINITY;
        QString error;
        // The first exception ends the repeats of its case; the remaining cases still run.
        for (int r = 0; r < repeats && error.isEmpty(); ++r) {
            Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
            try {
                c.build(fig);
                QElapsedTimer t;
                t.start();
                fig.render_image();
                best = std::min(best, t.nsecsElapsed() / 1e6);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        if (error.isEmpty())
            std::printf("%-40s %10.1f ms\n", c.name, best);
        else
            std::printf("%-40s fails: %s\n", c.name, qPrintable(error));
        std::fflush(stdout);
    }
    return 0;
}
