// gallery_stats: the distribution, statistics, polar and 3-D figures of the
// engine beside matplotlib's (and seaborn's) rendering of the same figures, as
// PNG files side by side in the folder given on the command line (ours also as
// SVG).
//
//     gallery_stats OUTDIR [--ours-only]
#include "plot/axes.h"
#include "plot/axes3d.h"
#include "plot/figure.h"
#include "plot/polar.h"
#include "plot/seaborn.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace velmora;
using namespace velmora::plot;

namespace {

// One figure drawn twice. main calls ours on a fresh Figure, then pastes python into a generated
// function whose return value it saves, so the text has to end by returning a figure.
struct Entry {
    const char *name;
    std::function<void(Figure &)> ours;
    // Statements start at column 0, since main adds the four spaces of indentation itself.
    const char *python;   // body of make() returning the figure; data as in the C++ side
};

// Uses no random numbers, so the Python twin in kPyData can compute the same values. For phase 0,
// i = 0 gives 0 and i = 1 gives sin(0.7) * 3 + 0.4 + 0.01, about 2.34.
std::vector<double> sample(int n, double phase = 0)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::sin(i * 0.7 + phase) * 3.0 + (i % 7) * 0.4 + i * 0.01);
    return v;
}

// The exponential keeps the values positive and bunches them low with a long upper tail: the first
// term runs between exp(-1.5), about 0.22, and exp(1.5), about 4.48, and the second adds at most
// 0.4.
std::vector<double> skewed(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::exp(std::sin(i * 1.3) * 1.5) + (i % 5) * 0.1);
    return v;
}

// The same two formulas on whole numpy arrays. A change to sample or skewed above has to be made
// here too, or the two pictures of a figure show different data. The text uses np, so it goes into
// the script after the imports.
const char *kPyData = R"PY(
def sample(n, phase=0.0):
    i = np.arange(n, dtype=float)
    return np.sin(i * 0.7 + phase) * 3.0 + (i % 7) * 0.4 + i * 0.01
def skewed(n):
    i = np.arange(n, dtype=float)
    return np.exp(np.sin(i * 1.3) * 1.5) + (i % 5) * 0.1
)PY";

// The cast is not checked at run time: it relies on the "3d" projection making add_subplot return
// an Axes3D.
Axes3D *ax3d(Figure &f)
{
    return static_cast<Axes3D *>(f.add_subplot(1, 1, 1, {{"projection", "3d"}}));
}

// Builds the layout of np.meshgrid(x, x): X changes along a row, Y from row to row. Rows are
// appended, so the caller passes empty vectors, and n has to be at least 2 because n - 1 is a
// divisor.
void surfaceGrid(int n, std::vector<std::vector<double>> &X, std::vector<std::vector<double>> &Y,
                 std::vector<std::vector<double>> &Z)
{
    for (int i = 0; i < n; ++i) {
        std::vector<double> a, b, c;
        for (int j = 0; j < n; ++j) {
            // Both ends are included, as in np.linspace(-3, 3, n): for n = 40 the step is 6/39,
            // about 0.154, j = 0 gives -3 and j = 39 gives 3.
            const double x = -3 + 6.0 * j / (n - 1), y = -3 + 6.0 * i / (n - 1);
            a.push_back(x);
            b.push_back(y);
            // Height depends on the distance from the centre alone, which gives round ripples. At
            // a corner the distance is sqrt(18), about 4.24, and the height about -0.89.
            c.push_back(std::sin(std::sqrt(x * x + y * y)));
        }
        X.push_back(a);
        Y.push_back(b);
        Z.push_back(c);
    }
}

// The position in this list becomes the number in the file names, so an entry put in the middle
// renumbers the ones after it. The lambdas capture nothing and make their data when main calls
// them.
std::vector<Entry> entries()
{
    std::vector<Entry> e;
    e.push_back({"boxplot",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     std::vector<double> a = sample(40);
                     // The three extra values lie outside the range of sample(40), which stays
                     // between -3 and 5.8, so the first box gets far points. The groups then hold
                     // 43, 30 and 50 values.
                     a.insert(a.end(), {9, -8, 12});
                     ax->boxplot({a, skewed(30), sample(50, 1)}, {{"notch", true}, {"showmeans", true}, {"patch_artist", true},
                                                                 {"labels", QStringList{"one", "two", "three"}}});
                     ax->set_title("Box plots");
                 },
                 "fig, ax = plt.subplots()\n"
                 "a = np.r_[sample(40), [9, -8, 12]]\n"
                 "ax.boxplot([a, skewed(30), sample(50, 1)], notch=True, showmeans=True, patch_artist=True, labels=['one','two','three'])\n"
                 "ax.set_title('Box plots')\nreturn fig\n"});
    e.push_back({"violinplot",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     // quantiles takes one inner list per data set, and their lengths may differ:
                     // two marks on the first violin, one on the second.
                     ax->violinplot({sample(30), skewed(30)}, {{"showmeans", true}, {"showmedians", true},
                                                              {"quantiles", List{List{0.25, 0.75}, List{0.1}}}});
                     ax->set_title("Violins");
                 },
                 "fig, ax = plt.subplots()\n"
                 "ax.violinplot([sample(30), skewed(30)], showmeans=True, showmedians=True, quantiles=[[0.25, 0.75], [0.1]])\n"
                 "ax.set_title('Violins')\nreturn fig\n"});
    e.push_back({"eventplot_barlabel",
                 [](Figure &f) {
                     auto axs = f.subplots(1, 2);
                     axs[0]->eventplot({sample(20), skewed(15)}, {{"colors", List{"C0", "C1"}}, {"linelengths", 0.7}});
                     // Width and the empty Value() are spelled out to reach the options argument;
                     // the Python call omits them, as 0.8 is matplotlib's default width. The data
                     // cover a negative bar and an error of zero.
                     BarContainer *bc = axs[1]->bar({0, 1, 2}, {3.25, -1.5, 2.0}, 0.8, Value(), {{"yerr", List{0.5, 0.25, 0.0}}});
                     // The same container is labelled twice: first at the bar ends, moved out by
                     // the padding, then in white at the bar centres with one decimal.
                     axs[1]->bar_label(bc, {}, {{"padding", 3}});
                     axs[1]->bar_label(bc, {}, {{"fmt", "%.1f"}, {"label_type", "center"}, {"color", "w"}});
                 },
                 "fig, axs = plt.subplots(1, 2)\n"
                 "axs[0].eventplot([sample(20), skewed(15)], colors=['C0', 'C1'], linelengths=0.7)\n"
                 "bc = axs[1].bar([0, 1, 2], [3.25, -1.5, 2.0], yerr=[0.5, 0.25, 0.0])\n"
                 "axs[1].bar_label(bc, padding=3)\naxs[1].bar_label(bc, fmt='%.1f', label_type='center', color='w')\nreturn fig\n"});
    e.push_back({"sns_histplot",
                 [](Figure &f) {
                     sns::DataTable t;
                     t.add("value", sample(300));
                     QStringList g;
                     // The remainder is zero for every third row, starting with the first, so "b"
                     // gets 100 rows, "a" gets 200, and "b" is the first group met in the data.
                     for (int i = 0; i < 300; ++i)
                         g << (i % 3 ? "a" : "b");
                     t.add("group", g);
                     sns::histplot(f.add_subplot(), t, {{"x", "value"}, {"hue", "group"}, {"kde", true}});
                 },
                 "import seaborn as sns\nimport pandas as pd\n"
                 "g = ['a' if i % 3 else 'b' for i in range(300)]\n"
                 "d = pd.DataFrame({'value': sample(300), 'group': g})\n"
                 "fig, ax = plt.subplots()\nsns.histplot(data=d, x='value', hue='group', kde=True, ax=ax)\nreturn fig\n"});
    e.push_back({"sns_kde_ecdf_rug",
                 [](Figure &f) {
                     auto axs = f.subplots(1, 2);
                     sns::DataTable t;
                     // The column name travels with the table here. The Python side passes bare
                     // arrays, which have no name, and therefore sets its x labels by hand.
                     t.add("x", sample(60));
                     sns::kdeplot(axs[0], t, {{"x", "x"}, {"fill", true}, {"bw_adjust", 0.5}});
                     sns::rugplot(axs[0], t, {{"x", "x"}});
                     sns::ecdfplot(axs[1], t, {{"x", "x"}});
                 },
                 "import seaborn as sns\nfig, axs = plt.subplots(1, 2)\nx = sample(60)\n"
                 "sns.kdeplot(x=x, fill=True, bw_adjust=0.5, ax=axs[0])\nsns.rugplot(x=x, ax=axs[0])\n"
                 "sns.ecdfplot(x=x, ax=axs[1])\naxs[0].set_xlabel('x'); axs[1].set_xlabel('x')\nreturn fig\n"});
    e.push_back({"sns_kde2d",
                 [](Figure &f) {
                     sns::DataTable t;
                     // The columns are paired by row, so point i is (sample[i], skewed[i]); both
                     // need the same length.
                     t.add("a", sample(200));
                     t.add("b", skewed(200));
                     auto axs = f.subplots(1, 2);
                     sns::kdeplot(axs[0], t, {{"x", "a"}, {"y", "b"}});
                     sns::kdeplot(axs[1], t, {{"x", "a"}, {"y", "b"}, {"fill", true}});
                 },
                 "import seaborn as sns\nfig, axs = plt.subplots(1, 2)\n"
                 "sns.kdeplot(x=sample(200), y=skewed(200), ax=axs[0])\nsns.kdeplot(x=sample(200), y=skewed(200), fill=True, ax=axs[1])\n"
                 "for a in axs: a.set_xlabel('a'); a.set_ylabel('b')\nreturn fig\n"});
    e.push_back({"sns_regplot",
                 [](Figure &f) {
                     std::vector<double> x, y;
                     for (int i = 0; i < 60; ++i) {
                         x.push_back(i * 0.25);
                         y.push_back(1.0 + 0.5 * x.back() + std::sin(i * 1.7) * 1.5);
                     }
                     // The confidence band comes from random resampling; the seed makes it repeat
                     // from run to run.
                     sns::regplot(f.add_subplot(), x, y, {{"seed", 1}});
                 },
                 "import seaborn as sns\ni = np.arange(60)\nx = i * 0.25\ny = 1.0 + 0.5 * x + np.sin(i * 1.7) * 1.5\n"
                 "fig, ax = plt.subplots()\nsns.regplot(x=x, y=y, ax=ax, seed=1)\nreturn fig\n"});
    e.push_back({"sns_violinplot",
                 [](Figure &f) {
                     sns::DataTable t;
                     std::vector<double> v = sample(120);
                     QStringList day, sex;
                     // The two patterns have periods 3 and 4, so together they repeat every 12
                     // rows and visit each day and sex pair twice in that span: 20 rows for each
                     // of the six half violins.
                     for (int i = 0; i < 120; ++i) {
                         day << (i % 3 == 0 ? "Thu" : i % 3 == 1 ? "Fri" : "Sat");
                         sex << (i % 4 < 2 ? "F" : "M");
                     }
                     t.add("value", v);
                     t.add("day", day);
                     t.add("sex", sex);
                     // split joins the two hue levels as the halves of one violin, which works
                     // here because sex has exactly two values.
                     sns::violinplot(f.add_subplot(), t, {{"x", "day"}, {"y", "value"}, {"hue", "sex"}, {"split", true}});
                 },
                 "import seaborn as sns\nimport pandas as pd\n"
                 "day = [('Thu' if i % 3 == 0 else 'Fri' if i % 3 == 1 else 'Sat') for i in range(120)]\n"
                 "sex = ['F' if i % 4 < 2 else 'M' for i in range(120)]\n"
                 "d = pd.DataFrame({'value': sample(120), 'day': day, 'sex': sex})\n"
                 "fig, ax = plt.subplots()\nsns.violinplot(data=d, x='day', y='value', hue='sex', split=True, ax=ax)\nreturn fig\n"});
    e.push_back({"sns_pairplot",
                 [](Figure &f) {
                     sns::DataTable t;
                     // c uses another phase than a, so the panel of a against c shows a curve and
                     // not a straight diagonal.
                     std::vector<double> a = sample(90), b = skewed(90), c = sample(90, 2.0);
                     QStringList g;
                     for (int i = 0; i < 90; ++i)
                         g << (i % 3 == 0 ? "p" : "q");
                     t.add("a", a);
                     t.add("b", b);
                     t.add("c", c);
                     t.add("kind", g);
                     // Takes the figure and not an axes, because the call lays out its own grid:
                     // three numeric columns give 3 by 3 panels, with kind used for colour. The
                     // Python side likewise returns the figure of seaborn's grid.
                     sns::pairplot(f, t, {{"hue", "kind"}});
                 },
                 "import seaborn as sns\nimport pandas as pd\n"
                 "g = ['p' if i % 3 == 0 else 'q' for i in range(90)]\n"
                 "d = pd.DataFrame({'a': sample(90), 'b': skewed(90), 'c': sample(90, 2.0), 'kind': g})\n"
                 "return sns.pairplot(d, hue='kind').figure\n"});
    e.push_back({"sns_displot",
                 [](Figure &f) {
                     sns::DataTable t;
                     QStringList g;
                     for (int i = 0; i < 200; ++i)
                         g << (i % 2 ? "left" : "right");
                     t.add("value", sample(200));
                     t.add("side", g);
                     // height is per panel and in inches, so in seaborn two square panels make a
                     // figure of 7 by 3.5 inches instead of the default size.
                     sns::displot(f, t, {{"x", "value"}, {"col", "side"}, {"kind", "hist"}, {"rug", true}, {"height", 3.5}});
                 },
                 "import seaborn as sns\nimport pandas as pd\n"
                 "g = ['left' if i % 2 else 'right' for i in range(200)]\n"
                 "d = pd.DataFrame({'value': sample(200), 'side': g})\n"
                 "return sns.displot(d, x='value', col='side', kind='hist', rug=True, height=3.5).figure\n"});
    e.push_back({"plot_surface",
                 [](Figure &f) {
                     std::vector<std::vector<double>> X, Y, Z;
                     surfaceGrid(40, X, Y, Z);
                     Axes3D *ax = ax3d(f);
                     // The 40 by 40 grid is below matplotlib's default limit of 50 samples per
                     // direction, so its side draws the surface without thinning the grid.
                     ax->plot_surface(X, Y, Z, {{"cmap", "viridis"}});
                     ax->set_xlabel("X");
                     ax->set_ylabel("Y");
                     ax->set_zlabel("Z");
                 },
                 "x = np.linspace(-3, 3, 40)\nX, Y = np.meshgrid(x, x)\nZ = np.sin(np.sqrt(X**2 + Y**2))\n"
                 "fig = plt.figure()\nax = fig.add_subplot(projection='3d')\nax.plot_surface(X, Y, Z, cmap='viridis')\n"
                 "ax.set_xlabel('X'); ax.set_ylabel('Y'); ax.set_zlabel('Z')\nreturn fig\n"});
    e.push_back({"wireframe_shaded",
                 [](Figure &f) {
                     std::vector<std::vector<double>> X, Y, Z;
                     surfaceGrid(30, X, Y, Z);
                     auto *a = static_cast<Axes3D *>(f.add_subplot(1, 2, 1, {{"projection", "3d"}}));
                     a->plot_wireframe(X, Y, Z, {{"rstride", 2}, {"cstride", 2}});
                     auto *b = static_cast<Axes3D *>(f.add_subplot(1, 2, 2, {{"projection", "3d"}, {"elev", 45}, {"azim", 30}}));
                     // With one colour and no colour map, the relief shows through shading alone,
                     // unlike in the plot_surface entry.
                     b->plot_surface(X, Y, Z, {{"color", "C1"}});
                 },
                 "x = np.linspace(-3, 3, 30)\nX, Y = np.meshgrid(x, x)\nZ = np.sin(np.sqrt(X**2 + Y**2))\n"
                 "fig = plt.figure()\na = fig.add_subplot(1, 2, 1, projection='3d')\na.plot_wireframe(X, Y, Z, rstride=2, cstride=2)\n"
                 "b = fig.add_subplot(1, 2, 2, projection='3d', elev=45, azim=30)\nb.plot_surface(X, Y, Z, color='C1')\nreturn fig\n"});
    e.push_back({"line_scatter_3d",
                 [](Figure &f) {
                     std::vector<double> t, x, y;
                     for (int i = 0; i < 100; ++i) {
                         // t is both angle and height: 100 points from 0 to 9.9 radians make a
                         // helix of about 1.6 turns.
                         t.push_back(i * 0.1);
                         x.push_back(std::cos(i * 0.1));
                         y.push_back(std::sin(i * 0.1));
                     }
                     Axes3D *ax = ax3d(f);
                     ax->plot3D(x, y, t);
                     // Uses the same points as the line, so a marker off the curve would reveal a
                     // difference between the two projections.
                     ax->scatter3D(x, y, t, 20.0, Value(), {{"c", "C1"}});
                 },
                 "t = np.arange(100) * 0.1\nfig = plt.figure()\nax = fig.add_subplot(projection='3d')\n"
                 "ax.plot3D(np.cos(t), np.sin(t), t)\nax.scatter3D(np.cos(t), np.sin(t), t, s=20, c='C1')\nreturn fig\n"});
    e.push_back({"polar",
                 [](Figure &f) {
                     auto *ax = static_cast<PolarAxes *>(f.add_subplot(1, 1, 1, {{"projection", "polar"}}));
                     std::vector<double> t, r;
                     for (int i = 0; i < 200; ++i) {
                         // Angles are in radians and run past a full turn, to 9.95, while the
                         // radius grows from 0.5 to 2.49; the line must go on round and not wrap
                         // back.
                         t.push_back(i * 0.05);
                         r.push_back(0.5 + i * 0.01);
                     }
                     ax->plot(t, r);
                     // Zero at the top and direction -1 turn the plot into a compass: angles grow
                     // clockwise, so a quarter turn points right.
                     ax->set_theta_zero_location("N");
                     ax->set_theta_direction(-1);
                     ax->set_title("Spiral");
                 },
                 "i = np.arange(200)\nfig = plt.figure()\nax = fig.add_subplot(projection='polar')\n"
                 "ax.plot(i * 0.05, 0.5 + i * 0.01)\nax.set_theta_zero_location('N')\nax.set_theta_direction(-1)\n"
                 "ax.set_title('Spiral')\nreturn fig\n"});
    e.push_back({"polar_sectors",
                 [](Figure &f) {
                     auto *a = static_cast<PolarAxes *>(f.add_subplot(1, 2, 1, {{"projection", "polar"}}));
                     a->plot({0.2, 0.6, 1.2, 2.0}, {1, 2, 3.5, 2.5});
                     // The limits are in degrees although the data are in radians. The points lie
                     // at about 11, 34, 69 and 115 degrees, so the first two fall outside the 45
                     // to 200 sector and the line enters it at its edge.
                     a->set_thetamin(45);
                     a->set_thetamax(200);
                     auto *b = static_cast<PolarAxes *>(f.add_subplot(1, 2, 2, {{"projection", "polar"}}));
                     b->plot({0.2, 0.6, 1.2}, {1, 2, 3.5});
                     b->set_theta_zero_location("N");
                     b->set_theta_direction(-1);
                     // Here all three points, up to about 69 degrees, are inside the sector, which
                     // opens clockwise from the top.
                     b->set_thetalim({{"thetamin", 0}, {"thetamax", 120}});
                 },
                 "fig = plt.figure()\na = fig.add_subplot(1, 2, 1, projection='polar')\n"
                 "a.plot([0.2, 0.6, 1.2, 2.0], [1, 2, 3.5, 2.5])\na.set_thetamin(45)\na.set_thetamax(200)\n"
                 "b = fig.add_subplot(1, 2, 2, projection='polar')\nb.plot([0.2, 0.6, 1.2], [1, 2, 3.5])\n"
                 "b.set_theta_zero_location('N')\nb.set_theta_direction(-1)\nb.set_thetalim(thetamin=0, thetamax=120)\n"
                 "return fig\n"});
    return e;
}

} // namespace

// Works in three steps that hand over through files in the output folder: draw our figures while
// collecting the Python script, run that script once for all figures, then load both PNGs of each
// entry and join them. A figure that fails is reported on stderr and does not change the exit
// code.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery_stats OUTDIR [--ours-only]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool oursOnly = argc > 2 && QByteArray(argv[2]) == "--ours-only";
    QDir().mkpath(out);
    const std::vector<Entry> list = entries();
    // The backend is chosen before pyplot is imported, so no display is needed.
    QString script = QStringLiteral("import sys\nimport matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\n"
                                    "import numpy as np\nout = sys.argv[1]\n") + QString::fromUtf8(kPyData);
    int idx = 0;
    for (const Entry &e : list) {
        ++idx;
        // Gives for example s01_boxplot. The last loop builds the same name again to find the
        // files, so both have to change together.
        const QString base = QStringLiteral("s%1_%2").arg(idx, 2, 10, QLatin1Char('0')).arg(QLatin1String(e.name));
        Figure fig;
        // An exception costs this entry alone: the loop goes on, and its matplotlib function is
        // still added to the script.
        try {
            e.ours(fig);
            fig.savefig(out + QLatin1Char('/') + base + QStringLiteral("_velmora.png"));
            fig.savefig(out + QLatin1Char('/') + base + QStringLiteral("_velmora.svg"));
        } catch (const std::exception &ex) {
            std::fprintf(stderr, "%s: %s\n", e.name, ex.what());
        }
        QString body = QLatin1String(e.python);
        // Indents every line after the first; the template below supplies the four spaces of the
        // first one.
        body.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        // The body is inserted last, so its own percent signs, as in '%.1f', are not searched for
        // place markers. Resetting the style keeps settings of one figure from reaching the next.
        script += QStringLiteral("def make_%1():\n    plt.style.use('default')\n    %2\n").arg(idx).arg(body);
        // Each function is called right after its definition, so an error in Python ends the
        // script there, but the pictures saved before it remain.
        script += QStringLiteral("make_%1().savefig(out + '/%2_matplotlib.png'); plt.close('all')\n\n").arg(idx).arg(base);
    }
    if (!oursOnly) {
        const QString scriptPath = out + QStringLiteral("/gallery_stats_matplotlib.py");
        QFile f(scriptPath);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(script.toUtf8());
            f.close();
        }
        QProcess py;
        // Lets Python's own error messages appear in this program's output.
        py.setProcessChannelMode(QProcess::ForwardedChannels);
        py.start(QStringLiteral("/usr/bin/python3"), {scriptPath, out});
        // The five minutes cover all figures together. The wait also fails when Python could not
        // be started; either way this is a warning, and the joining below still runs.
        if (!py.waitForFinished(300000) || py.exitCode() != 0)
            std::fprintf(stderr, "matplotlib side failed (are python3-matplotlib and python3-seaborn installed?)\n");
    }
    idx = 0;
    for (const Entry &e : list) {
        ++idx;
        const QString base = out + QStringLiteral("/s%1_%2").arg(idx, 2, 10, QLatin1Char('0')).arg(QLatin1String(e.name));
        const QImage a(base + QStringLiteral("_velmora.png"));
        const QImage b(base + QStringLiteral("_matplotlib.png"));
        // Without our picture there is nothing to compare; a missing matplotlib picture still
        // gives a sheet with ours alone.
        if (a.isNull())
            continue;
        const int caption = 24;
        // Two pictures of 640 by 480 give a sheet of 1290 by 504: both widths, a 10 pixel gap and
        // the caption row. A null image has size 0, so the height also holds without b.
        const int w = a.width() + (b.isNull() ? 0 : b.width() + 10), h = std::max(a.height(), b.height()) + caption;
        QImage s(w, h, QImage::Format_RGB32);
        s.fill(Qt::white);
        QPainter p(&s);
        p.drawImage(0, caption, a);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, a.width(), caption), Qt::AlignCenter, QStringLiteral("Velmora: %1").arg(QLatin1String(e.name)));
        if (!b.isNull()) {
            p.fillRect(QRect(a.width(), 0, 10, h), QColor(200, 200, 200));
            p.drawImage(a.width() + 10, caption, b);
            p.drawText(QRect(a.width() + 10, 0, b.width(), caption), Qt::AlignCenter, QStringLiteral("matplotlib"));
        }
        // Painting has to end before the image is saved, while the painter is still alive.
        p.end();
        s.save(base + QStringLiteral("_side_by_side.png"));
        std::printf("%s\n", qPrintable(base + QStringLiteral("_side_by_side.png")));
    }
    return 0;
}
