// gallery: renders a set of figures with the Velmora figure engine and the same
// figures with matplotlib (Debian's python3), and writes them side by side, ours
// on the left, as PNG files into the folder given on the command line (ours also
// as SVG).
//
//     gallery OUTDIR [--ours-only]
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/legend.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace velmora;
using namespace velmora::plot;

namespace {

// One figure described twice, as a C++ lambda and as Python source. The two are kept in step by
// hand, so an edit to one needs the same edit in the other or the pictures stop being comparable.
// Size and style sit outside both bodies because main applies them before either body runs.
struct Entry {
    const char *name;
    std::function<void(Figure &)> ours;
    // Written without indentation, which main adds. It has to end in "return fig", because the
    // generated script calls savefig on the result. plt and np come from the imports at the top of
    // that script. %SCATTER_X% and similar marks are filled in by fillData.
    const char *python;   // body of a function make(plt) that returns the figure
    // Goes whole to the Figure constructor on the C++ side, but just the "figsize" key is carried
    // over to Python. Any other key added here would change our picture alone.
    Record figkw = {};
    // The same name is given to RcParams::use_style and to plt.style.use, so both sides must know
    // it.
    const char *style = "default";
};

// Includes both ends, like np.linspace: linspace(0.5, 9.5, 10) steps by 9 / 9 = 1 and gives 0.5,
// 1.5, ... 9.5. n must be at least 2, since n = 1 divides zero by zero and yields NaN.
std::vector<double> linspace(double a, double b, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = a + (b - a) * i / (n - 1);
    return v;
}

// Stands in for numpy's elementwise expressions, so map(x, sin) here pairs with np.sin(x) there.
// The result has the length of x, and an empty x gives an empty result.
template <class F>
std::vector<double> map(const std::vector<double> &x, F f)
{
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = f(x[i]);
    return y;
}

// The position in this list becomes the number in the file names and in the Python make_N
// functions, so inserting an entry in the middle renames the output of those after it. The lambdas
// capture nothing and run later, from main, once the Figure exists with its style and size.
// Entries that draw random data must also match fillData.
std::vector<Entry> entries()
{
    std::vector<Entry> e;
    e.push_back({"lines",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const auto x = linspace(0, 10, 200);
                     // The five sine curves are shifted by 0.5 from one to the next so that their
                     // dash patterns can be told apart. The empty third argument leaves the format
                     // string out, and the style then comes from the record or the defaults.
                     ax->plot(x, map(x, [](double v) { return std::sin(v); }), {}, {{"label", "solid"}});
                     ax->plot(x, map(x, [](double v) { return std::sin(v) + 0.5; }), "--", {{"label", "dashed"}});
                     ax->plot(x, map(x, [](double v) { return std::sin(v) + 1.0; }), "-.", {{"label", "dashdot"}});
                     ax->plot(x, map(x, [](double v) { return std::sin(v) + 1.5; }), ":", {{"label", "dotted"}, {"lw", 2}});
                     // Dash pattern with offset 0, then 5 on, 2 off, 1 on, 2 off. It nests two
                     // lists just as the Python side nests two tuples.
                     ax->plot(x, map(x, [](double v) { return std::sin(v) + 2.0; }), {}, {{"ls", List{0, List{5, 2, 1, 2}}}, {"label", "dash tuple"}});
                     // With "post" a value holds until the next x: -2 from x = 0 to 1, then -1.5
                     // from 1 to 2. The values stay between -2 and -1.2, below the lowest sine,
                     // which reaches -1.
                     ax->step({0, 1, 2, 3, 4, 5}, {-2, -1.5, -1.8, -1.2, -1.6, -1.4}, "post", {}, {{"label", "steps-post"}});
                     ax->set_xlabel("Time (s)");
                     ax->set_ylabel("Current (pA)");
                     // The doubled backslash is C++ escaping. In the Python text the same title
                     // sits in an r'' string, because without the r Python would turn \t of \tau
                     // into a tab.
                     ax->set_title("Line styles, $\\tau$ = 2 ms");
                     ax->legend({{"loc", "lower right"}, {"ncol", 2}});
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.linspace(0, 10, 200)\n"
                 "ax.plot(x, np.sin(x), label='solid')\n"
                 "ax.plot(x, np.sin(x) + .5, '--', label='dashed')\n"
                 "ax.plot(x, np.sin(x) + 1, '-.', label='dashdot')\n"
                 "ax.plot(x, np.sin(x) + 1.5, ':', label='dotted', lw=2)\n"
                 "ax.plot(x, np.sin(x) + 2, ls=(0, (5, 2, 1, 2)), label='dash tuple')\n"
                 "ax.step([0, 1, 2, 3, 4, 5], [-2, -1.5, -1.8, -1.2, -1.6, -1.4], where='post', label='steps-post')\n"
                 "ax.set_xlabel('Time (s)'); ax.set_ylabel('Current (pA)'); ax.set_title(r'Line styles, $\\tau$ = 2 ms')\n"
                 "ax.legend(loc='lower right', ncol=2)\n"
                 "return fig\n"});
    e.push_back({"markers",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     // Holds 25 codes, and the loop below counts to 25 by hand, so the two numbers
                     // must change together, along with the codes list in the Python text.
                     const char *codes[] = {".", ",", "o", "v", "^", "<", ">", "1", "2", "3", "4", "8", "s", "p",
                                            "*", "h", "H", "+", "x", "D", "d", "|", "_", "P", "X"};
                     const char *fills[] = {"full", "left", "right", "bottom", "top", "none"};
                     // Lays the codes out five to a row: i % 5 is the column and the integer
                     // division i / 5 the row. Code 7, "1", lands at (2, 1). Python needs // to
                     // get the same whole rows.
                     for (int i = 0; i < 25; ++i)
                         ax->plot({double(i % 5)}, {double(i / 5)}, {}, {{"marker", codes[i]}, {"ms", 12}, {"color", "C0"}, {"ls", "None"}});
                     // mfcalt colours the other half of a half-filled marker, so C2 and C1 should
                     // meet inside the four markers from "left" to "top".
                     for (int i = 0; i < 6; ++i)
                         ax->plot({6.0}, {i * 0.8}, {}, {{"marker", "o"}, {"ms", 14}, {"fillstyle", fills[i]}, {"mfcalt", "C1"}, {"ls", "None"}, {"color", "C2"}});
                     // Passes the marker as an integer, not a string: in matplotlib 0 to 11 are
                     // the tick and caret markers, while the string "1" is a different,
                     // three-armed one.
                     for (int i = 0; i < 12; ++i)
                         ax->plot({7.5}, {i * 0.4}, {}, {{"marker", i}, {"ms", 10}, {"color", "k"}, {"ls", "None"}});
                     ax->plot({9.0}, {2.0}, {}, {{"marker", "$\\alpha$"}, {"ms", 20}, {"color", "C3"}});
                     // Fixed limits give both engines the same frame whatever their autoscale
                     // margins. The markers lie in x 0 to 9 and y 0 to 4.4, so none sits on the
                     // border.
                     ax->set_xlim(-1.0, 10.0);
                     ax->set_ylim(-1.0, 5.0);
                     ax->set_title("Marker codes and fill styles");
                 },
                 "fig, ax = plt.subplots()\n"
                 "codes = ['.', ',', 'o', 'v', '^', '<', '>', '1', '2', '3', '4', '8', 's', 'p', '*', 'h', 'H', '+', 'x', 'D', 'd', '|', '_', 'P', 'X']\n"
                 "for i, c in enumerate(codes): ax.plot([i % 5], [i // 5], marker=c, ms=12, color='C0', ls='None')\n"
                 "for i, fs in enumerate(['full', 'left', 'right', 'bottom', 'top', 'none']): ax.plot([6], [i * .8], marker='o', ms=14, fillstyle=fs, mfcalt='C1', ls='None', color='C2')\n"
                 "for i in range(12): ax.plot([7.5], [i * .4], marker=i, ms=10, color='k', ls='None')\n"
                 "ax.plot([9], [2], marker=r'$\\alpha$', ms=20, color='C3')\n"
                 "ax.set_xlim(-1, 10); ax.set_ylim(-1, 5); ax.set_title('Marker codes and fill styles')\n"
                 "return fig\n"});
    e.push_back({"scatter",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     // The seed and the order of draws (x, y, then size for each point) must equal
                     // those in fillData, which repeats them for Python. One extra draw here would
                     // shift the values that follow and the two scatters would show different
                     // data.
                     std::mt19937 g(3);
                     std::normal_distribution<double> n(0, 1);
                     std::vector<double> x, y, c, s;
                     for (int i = 0; i < 300; ++i) {
                         x.push_back(n(g));
                         y.push_back(n(g));
                         // Derived from x and y without a draw, so Python can compute it as x + y
                         // and needs no literal list for it.
                         c.push_back(x.back() + y.back());
                         // fabs keeps the area at 20 or more: a draw of -0.5 gives 20 + 60 * 0.5 =
                         // 50.
                         s.push_back(20 + 60 * std::fabs(n(g)));
                     }
                     ax->scatter(x, y, NumArray(s), NumArray(c), {{"cmap", "viridis"}, {"alpha", 0.7}, {"edgecolors", "k"}, {"linewidths", 0.5}});
                     ax->scatter({-2, -1.5}, {2, 2.5}, 150.0, "red", {{"marker", "*"}, {"label", "stars"}});
                     // The empty Value stands for a colour that isn't given, as in the Python
                     // call, which has no c argument.
                     ax->scatter({2, 2.5}, {-2, -2.3}, 100.0, Value(), {{"marker", "+"}, {"label", "plus"}});
                     ax->legend();
                     ax->set_title("Scatter: sizes in points$^2$, colour map, alpha");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.array([%SCATTER_X%]); y = np.array([%SCATTER_Y%]); s = np.array([%SCATTER_S%])\n"
                 "ax.scatter(x, y, s=s, c=x + y, cmap='viridis', alpha=.7, edgecolors='k', linewidths=.5)\n"
                 "ax.scatter([-2, -1.5], [2, 2.5], s=150, c='red', marker='*', label='stars')\n"
                 "ax.scatter([2, 2.5], [-2, -2.3], s=100, marker='+', label='plus')\n"
                 "ax.legend(); ax.set_title(r'Scatter: sizes in points$^2$, colour map, alpha')\n"
                 "return fig\n"});
    e.push_back({"bars",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const std::vector<double> x = {0, 1, 2, 3};
                     // Shifting by 0.2 either way with width 0.4 makes the two groups meet at the
                     // tick: at x = 0 the control bar covers -0.4 to 0 and the treated one 0 to
                     // 0.4.
                     ax->bar(map(x, [](double v) { return v - 0.2; }), {3, 5, 2, 4}, 0.4, Value(),
                             {{"label", "control"}, {"hatch", "//"}, {"edgecolor", "k"}, {"yerr", NumArray{0.3, 0.5, 0.2, 0.4}}, {"capsize", 4}});
                     ax->bar(map(x, [](double v) { return v + 0.2; }), {2, 4, 3, 5}, 0.4, Value(),
                             {{"label", "treated"}, {"hatch", "xx"}, {"color", "C1"}, {"edgecolor", "k"}});
                     ax->set_xticks(x, QStringList{"A", "B", "C", "D"});
                     // Centred on y = 6.5 with height 0.8, so it spans 6.1 to 6.9 and clears the
                     // tallest error bar, which ends at 5 + 0.5 = 5.5.
                     ax->barh({6.5}, {3}, 0.8, Value(), {{"hatch", "o."}, {"color", "C2"}, {"edgecolor", "k"}});
                     ax->legend({{"loc", "upper left"}});
                     ax->set_ylabel("Events");
                     ax->set_title("Bars with hatches and error bars");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.arange(4)\n"
                 "ax.bar(x - .2, [3, 5, 2, 4], .4, label='control', hatch='//', edgecolor='k', yerr=[.3, .5, .2, .4], capsize=4)\n"
                 "ax.bar(x + .2, [2, 4, 3, 5], .4, label='treated', hatch='xx', color='C1', edgecolor='k')\n"
                 "ax.set_xticks(x, ['A', 'B', 'C', 'D'])\n"
                 "ax.barh([6.5], [3], .8, hatch='o.', color='C2', edgecolor='k')\n"
                 "ax.legend(loc='upper left'); ax.set_ylabel('Events'); ax.set_title('Bars with hatches and error bars')\n"
                 "return fig\n"});
    e.push_back({"hist",
                 [](Figure &f) {
                     const auto axs = f.subplots(1, 3, false, false);
                     // Same seed as the second generator in fillData. a and b are drawn in turn
                     // inside one loop, and filling a first and b afterwards would hand out
                     // different numbers than Python receives.
                     std::mt19937 g(5);
                     std::normal_distribution<double> n(0, 1);
                     std::vector<double> a, b;
                     for (int i = 0; i < 1000; ++i) {
                         a.push_back(n(g));
                         // Scales and shifts the draw to a mean of 1 and a standard deviation of
                         // 0.5, so the two histograms overlap without coinciding.
                         b.push_back(n(g) * 0.5 + 1);
                     }
                     axs[0]->hist(a, 30, {{"density", true}});
                     axs[0]->set_title("density");
                     axs[1]->hist(std::vector<std::vector<double>>{a, b}, 20, {{"histtype", "step"}, {"label", List{"a", "b"}}});
                     axs[1]->legend();
                     axs[1]->set_title("step");
                     axs[2]->hist(std::vector<std::vector<double>>{a, b}, 20, {{"histtype", "stepfilled"}, {"stacked", true}, {"alpha", 0.6}});
                     axs[2]->set_title("stepfilled, stacked");
                     // Comes last on both sides: matplotlib works out the spacing from the titles
                     // and labels present at the moment of the call, and later ones would not be
                     // counted.
                     f.tight_layout();
                 },
                 "fig, axs = plt.subplots(1, 3)\n"
                 "a = np.array([%HIST_A%]); b = np.array([%HIST_B%])\n"
                 "axs[0].hist(a, 30, density=True); axs[0].set_title('density')\n"
                 "axs[1].hist([a, b], 20, histtype='step', label=['a', 'b']); axs[1].legend(); axs[1].set_title('step')\n"
                 "axs[2].hist([a, b], 20, histtype='stepfilled', stacked=True, alpha=.6); axs[2].set_title('stepfilled, stacked')\n"
                 "fig.tight_layout()\n"
                 "return fig\n",
                 Record{{"figsize", List{9, 3.5}}}});
    e.push_back({"errorbar",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const std::vector<double> x = {1, 2, 3, 4, 5};
                     // Mixes the two plain forms of error: a y error for each point and one x
                     // error of 0.1 shared by them all.
                     ax->errorbar(x, {2, 3, 2.5, 4, 3.5}, NumArray{0.3, 0.2, 0.4, 0.3, 0.5}, 0.1, "o-", {{"capsize", 3}, {"label", "symmetric"}});
                     // Two rows mean lower errors first, then upper ones. The first point, y = 1,
                     // gets a bar from 1 - 0.1 = 0.9 to 1 + 0.4 = 1.4.
                     ax->errorbar(x, {1, 1.5, 1.2, 2, 1.8}, List{NumArray{0.1, 0.2, 0.1, 0.2, 0.1}, NumArray{0.4, 0.3, 0.5, 0.2, 0.3}}, Value(), "s",
                                  {{"ecolor", "gray"}, {"elinewidth", 2}, {"capsize", 5}, {"label", "asymmetric"}});
                     // uplims marks the values as upper limits, which matplotlib draws as arrows
                     // pointing down instead of two-sided bars.
                     ax->errorbar(x, {0.2, 0.4, 0.3, 0.6, 0.5}, 0.2, Value(), "^--", {{"uplims", true}, {"label", "upper limits"}});
                     ax->legend();
                     ax->set_title("Error bars with caps and limits");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = [1, 2, 3, 4, 5]\n"
                 "ax.errorbar(x, [2, 3, 2.5, 4, 3.5], yerr=[.3, .2, .4, .3, .5], xerr=.1, fmt='o-', capsize=3, label='symmetric')\n"
                 "ax.errorbar(x, [1, 1.5, 1.2, 2, 1.8], yerr=[[.1, .2, .1, .2, .1], [.4, .3, .5, .2, .3]], fmt='s', ecolor='gray', elinewidth=2, capsize=5, label='asymmetric')\n"
                 "ax.errorbar(x, [.2, .4, .3, .6, .5], yerr=.2, fmt='^--', uplims=True, label='upper limits')\n"
                 "ax.legend(); ax.set_title('Error bars with caps and limits')\n"
                 "return fig\n"});
    e.push_back({"fills",
                 [](Figure &f) {
                     const auto axs = f.subplots(1, 2, false, false);
                     // 6.283 is just under 2 pi, so the curves run through one full period and
                     // cross twice.
                     const auto x = linspace(0, 6.283, 100);
                     const auto y1 = map(x, [](double v) { return std::sin(v); });
                     const auto y2 = map(x, [](double v) { return 0.5 * std::cos(v); });
                     axs[0]->plot(x, y1, "k");
                     axs[0]->plot(x, y2, "k--");
                     std::vector<double> where(x.size());
                     // The comparison is stored as 1.0 or 0.0 because the mask travels as an array
                     // of doubles. Python passes the boolean array y1 > y2 directly.
                     for (size_t i = 0; i < x.size(); ++i)
                         where[i] = y1[i] > y2[i];
                     // interpolate carries the fill on to the exact crossing of the curves.
                     // Without it the fill stops at the last sample inside the mask, up to one
                     // step of 6.283 / 99, about 0.063, short of it.
                     axs[0]->fill_between(x, NumArray(y1), NumArray(y2), {{"where", NumArray(where)}, {"interpolate", true}, {"color", "C2"}, {"alpha", 0.5}});
                     // A band from x = -0.5 to 0 over y from -1 to 1. It lies to the left of the
                     // curves, which start at x = 0.
                     axs[0]->fill_betweenx(linspace(-1, 1, 20), -0.5, 0.0, {{"alpha", 0.3}});
                     axs[0]->set_title("fill_between");
                     // Three layers need three labels. The layers add up, so the top edge is at 1
                     // + 2 + 1 = 4 for x = 1 and at 2 + 3 + 0.5 = 5.5 for x = 4.
                     axs[1]->stackplot({1, 2, 3, 4, 5}, {{1, 2, 3, 2, 1}, {2, 2, 1, 3, 2}, {1, 0.5, 1, 0.5, 1}}, {"a", "b", "c"});
                     axs[1]->legend({{"loc", "upper left"}});
                     axs[1]->set_title("stackplot");
                     f.tight_layout();
                 },
                 "fig, axs = plt.subplots(1, 2)\n"
                 "x = np.linspace(0, 6.283, 100); y1 = np.sin(x); y2 = .5 * np.cos(x)\n"
                 "axs[0].plot(x, y1, 'k'); axs[0].plot(x, y2, 'k--')\n"
                 "axs[0].fill_between(x, y1, y2, where=y1 > y2, interpolate=True, color='C2', alpha=.5)\n"
                 "axs[0].fill_betweenx(np.linspace(-1, 1, 20), -.5, 0, alpha=.3); axs[0].set_title('fill_between')\n"
                 "axs[1].stackplot([1, 2, 3, 4, 5], [1, 2, 3, 2, 1], [2, 2, 1, 3, 2], [1, .5, 1, .5, 1], labels=['a', 'b', 'c'])\n"
                 "axs[1].legend(loc='upper left'); axs[1].set_title('stackplot')\n"
                 "fig.tight_layout()\n"
                 "return fig\n",
                 Record{{"figsize", List{9, 3.5}}}});
    e.push_back({"stem_reflines",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const auto x = linspace(0.5, 9.5, 10);
                     ax->stem(x, map(x, [](double v) { return std::cos(v); }), {{"label", "stem"}});
                     // The 0 and 1 are fractions of the axes, not data values, so the line runs
                     // across the full width. They are also matplotlib's defaults, which is why
                     // the Python call leaves them out. The same holds for the next three calls.
                     ax->axhline(0.5, 0, 1, {{"color", "r"}, {"ls", "--"}});
                     ax->axvline(3.0, 0, 1, {{"color", "purple"}, {"lw", 2}});
                     ax->axhspan(-0.8, -0.6, 0, 1, {{"color", "orange"}, {"alpha", 0.3}});
                     ax->axvspan(6, 7, 0, 1, {{"color", "green"}, {"alpha", 0.2}});
                     // Defined by two points, so the slope is passed as nullopt; here it works out
                     // as (1 - -1) / 10 = 0.2. matplotlib accepts either a second point or a
                     // slope, not both.
                     ax->axline({0, -1}, Point{10, 1}, std::nullopt, {{"color", "gray"}, {"ls", ":"}});
                     ax->legend();
                     ax->set_title("stem, axhline, axvline, spans and axline");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.linspace(.5, 9.5, 10)\n"
                 "ax.stem(x, np.cos(x), label='stem')\n"
                 "ax.axhline(.5, color='r', ls='--'); ax.axvline(3, color='purple', lw=2)\n"
                 "ax.axhspan(-.8, -.6, color='orange', alpha=.3); ax.axvspan(6, 7, color='green', alpha=.2)\n"
                 "ax.axline((0, -1), (10, 1), color='gray', ls=':')\n"
                 "ax.legend(); ax.set_title('stem, axhline, axvline, spans and axline')\n"
                 "return fig\n"});
    e.push_back({"text_annotate",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     // The diagonal also sets the data range of 0 to 10 that the positions below
                     // rely on, since text takes no part in matplotlib's autoscaling.
                     ax->plot({0, 10}, {0, 10}, "C0");
                     ax->text(1, 8, "round box", {{"bbox", Record{{"boxstyle", "round"}, {"fc", "wheat"}}}});
                     ax->text(1, 6, "sawtooth", {{"bbox", Record{{"boxstyle", "sawtooth"}, {"fc", "lightblue"}}}});
                     ax->text(5, 8.5, "rarrow", {{"bbox", Record{{"boxstyle", "rarrow"}, {"fc", "pink"}}}, {"ha", "center"}});
                     ax->text(8, 2, "Rotated 30", {{"rotation", 30}, {"fontsize", 14}, {"color", "C3"}, {"fontstyle", "italic"}});
                     ax->text(3, 1, "Bold serif", {{"family", "serif"}, {"weight", "bold"}, {"fontsize", 12}});
                     ax->text(6.5, 4.2, "$\\frac{\\Delta I}{I_0} = \\sqrt{\\alpha^2+\\beta_i}$", {{"fontsize", 14}});
                     // The first point is the spot the arrow points at, the second is where the
                     // text stands.
                     ax->annotate("peak", {5, 5}, Point{7, 3}, {{"arrowprops", Record{{"arrowstyle", "->"}}}});
                     ax->annotate("fancy", {2, 2}, Point{4, 0.5}, {{"arrowprops", Record{{"arrowstyle", "fancy"}, {"connectionstyle", "arc3,rad=0.3"}, {"fc", "C2"}}}});
                     // Has no "arrowstyle" on purpose of form: in matplotlib that selects the
                     // plain arrow, the kind that accepts keys such as "shrink". Adding an
                     // arrowstyle would make "shrink" an unknown key there.
                     ax->annotate("simple", {8, 8}, Point{8.5, 5.5}, {{"arrowprops", Record{{"facecolor", "black"}, {"shrink", 0.05}}}});
                     // textcoords changes the meaning of the second point alone: the text stands
                     // 60 points left of and 30 points above (5, 5), while (5, 5) itself remains a
                     // data position.
                     ax->annotate("offset", {5, 5}, Point{-60, 30}, {{"textcoords", "offset points"}, {"arrowprops", Record{{"arrowstyle", "-|>"}}}});
                     ax->set_title("Text, boxes and annotations");
                 },
                 "fig, ax = plt.subplots()\n"
                 "ax.plot([0, 10], [0, 10], 'C0')\n"
                 "ax.text(1, 8, 'round box', bbox=dict(boxstyle='round', fc='wheat'))\n"
                 "ax.text(1, 6, 'sawtooth', bbox=dict(boxstyle='sawtooth', fc='lightblue'))\n"
                 "ax.text(5, 8.5, 'rarrow', bbox=dict(boxstyle='rarrow', fc='pink'), ha='center')\n"
                 "ax.text(8, 2, 'Rotated 30', rotation=30, fontsize=14, color='C3', fontstyle='italic')\n"
                 "ax.text(3, 1, 'Bold serif', family='serif', weight='bold', fontsize=12)\n"
                 "ax.text(6.5, 4.2, r'$\\frac{\\Delta I}{I_0} = \\sqrt{\\alpha^2+\\beta_i}$', fontsize=14)\n"
                 "ax.annotate('peak', (5, 5), (7, 3), arrowprops=dict(arrowstyle='->'))\n"
                 "ax.annotate('fancy', (2, 2), (4, .5), arrowprops=dict(arrowstyle='fancy', connectionstyle='arc3,rad=0.3', fc='C2'))\n"
                 "ax.annotate('simple', (8, 8), (8.5, 5.5), arrowprops=dict(facecolor='black', shrink=.05))\n"
                 "ax.annotate('offset', (5, 5), (-60, 30), textcoords='offset points', arrowprops=dict(arrowstyle='-|>'))\n"
                 "ax.set_title('Text, boxes and annotations')\n"
                 "return fig\n"});
    e.push_back({"scales",
                 [](Figure &f) {
                     const auto axs = f.subplots(1, 2, false, false);
                     // Starts at 0.1 because zero has no place on a logarithmic axis. Squared, the
                     // data runs from 0.01 to 10000.
                     const auto x = linspace(0.1, 100, 400);
                     axs[0]->plot(x, map(x, [](double v) { return v * v; }));
                     axs[0]->set_xscale("log");
                     axs[0]->set_yscale("log");
                     axs[0]->grid(true, "both", "both", {{"alpha", 0.4}});
                     axs[0]->set_title("log-log");
                     const auto s = linspace(-100, 100, 400);
                     // A signed square, from -10000 to 10000 through zero, so the scale has to
                     // handle negative values, zero and large values in one curve.
                     axs[1]->plot(s, map(s, [](double v) { return v * std::fabs(v); }));
                     // Linear between -10 and 10 and logarithmic beyond. The curve leaves the
                     // linear part where v * v = 10, at v of about 3.16.
                     axs[1]->set_yscale("symlog", {{"linthresh", 10}});
                     axs[1]->grid(true);
                     axs[1]->set_title("symlog");
                     f.tight_layout();
                 },
                 "fig, axs = plt.subplots(1, 2)\n"
                 "x = np.linspace(.1, 100, 400)\n"
                 "axs[0].plot(x, x * x); axs[0].set_xscale('log'); axs[0].set_yscale('log'); axs[0].grid(True, which='both', alpha=.4); axs[0].set_title('log-log')\n"
                 "s = np.linspace(-100, 100, 400)\n"
                 "axs[1].plot(s, s * np.abs(s)); axs[1].set_yscale('symlog', linthresh=10); axs[1].grid(True); axs[1].set_title('symlog')\n"
                 "fig.tight_layout()\n"
                 "return fig\n",
                 Record{{"figsize", List{9, 3.8}}}});
    e.push_back({"layout",
                 [](Figure &f) {
                     // The ratios give the first column 2 / (2 + 1 + 1), half of the column width,
                     // and the lower row two thirds of the row height.
                     auto gs = f.add_gridspec(2, 3, {{"width_ratios", List{2, 1, 1}}, {"height_ratios", List{1, 2}}});
                     // The ranges are half-open, as the Python gs[0, :] shows: row 0 up to but not
                     // including 1, columns 0 up to but not including 3.
                     Axes *a = f.add_subplot(gs->span(0, 1, 0, 3));
                     Axes *b = f.add_subplot((*gs)(1, 0));
                     // b goes in as the axes to share y with, so it has to be created first. The
                     // nullptr before it leaves x unshared, matching sharey=b in Python.
                     Axes *c = f.add_subplot((*gs)(1, 1), {}, nullptr, b);
                     Axes *d = f.add_subplot((*gs)(1, 2));
                     const auto x = linspace(0, 20, 100);
                     a->plot(x, map(x, [](double v) { return std::sin(v); }), "C0");
                     Axes *t = a->twinx();
                     // Ranges over -100 to 100 while the main curve stays within -1 to 1; on one
                     // common y axis the sine would look flat.
                     t->plot(x, map(x, [](double v) { return 100 * std::cos(v); }), "C1");
                     t->set_ylabel("twin (nA)");
                     a->set_ylabel("main (pA)");
                     b->plot({0, 1}, {0, 1});
                     b->set_ylabel("shared y");
                     c->plot({0, 1}, {1, 0});
                     d->bar({1, 2}, {1, 2});
                     f.suptitle("GridSpec with ratios, span, twin and shared axes");
                     f.supxlabel("supxlabel");
                     f.tight_layout();
                 },
                 "fig = plt.figure()\n"
                 "gs = fig.add_gridspec(2, 3, width_ratios=[2, 1, 1], height_ratios=[1, 2])\n"
                 "a = fig.add_subplot(gs[0, :]); b = fig.add_subplot(gs[1, 0]); c = fig.add_subplot(gs[1, 1], sharey=b); d = fig.add_subplot(gs[1, 2])\n"
                 "x = np.linspace(0, 20, 100)\n"
                 "a.plot(x, np.sin(x), 'C0'); t = a.twinx(); t.plot(x, 100 * np.cos(x), 'C1'); t.set_ylabel('twin (nA)'); a.set_ylabel('main (pA)')\n"
                 "b.plot([0, 1], [0, 1]); b.set_ylabel('shared y'); c.plot([0, 1], [1, 0]); d.bar([1, 2], [1, 2])\n"
                 "fig.suptitle('GridSpec with ratios, span, twin and shared axes'); fig.supxlabel('supxlabel')\n"
                 "fig.tight_layout()\n"
                 "return fig\n",
                 Record{{"figsize", List{7, 5}}}});
    e.push_back({"spines_ticks",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const auto x = linspace(-3, 3, 100);
                     ax->plot(x, map(x, [](double v) { return v * v * v / 9; }));
                     // Puts the left and bottom spines at data value 0, so they cross at the
                     // origin, which the cubic passes through.
                     ax->spines["left"]->set_position("zero");
                     ax->spines["bottom"]->set_position("zero");
                     ax->spines["right"]->set_visible(false);
                     ax->spines["top"]->set_visible(false);
                     // A linear axis in matplotlib has no minor ticks by default, so without this
                     // call the "minor" settings below would have nothing to show.
                     ax->minorticks_on();
                     // "both" names the axes and "which" the kind of tick. The Python call omits
                     // the axis because 'both' is its default there.
                     ax->tick_params("both", {{"which", "major"}, {"direction", "inout"}, {"length", 8}, {"width", 1.5}, {"colors", "navy"}});
                     ax->tick_params("both", {{"which", "minor"}, {"direction", "in"}, {"length", 3}});
                     ax->tick_params("x", {{"labelrotation", 45}});
                     ax->set_title("Centred spines, minor ticks, tick_params", {}, "left");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.linspace(-3, 3, 100); ax.plot(x, x ** 3 / 9)\n"
                 "ax.spines['left'].set_position('zero'); ax.spines['bottom'].set_position('zero')\n"
                 "ax.spines['right'].set_visible(False); ax.spines['top'].set_visible(False)\n"
                 "ax.minorticks_on()\n"
                 "ax.tick_params(which='major', direction='inout', length=8, width=1.5, colors='navy')\n"
                 "ax.tick_params(which='minor', direction='in', length=3)\n"
                 "ax.tick_params(axis='x', labelrotation=45)\n"
                 "ax.set_title('Centred spines, minor ticks, tick_params', loc='left')\n"
                 "return fig\n"});
    e.push_back({"pie",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     // The values add up to 100, so the printed percentages equal them: 15 shows
                     // as 15.0%. The %1.1f in the Python copy of this format looks like a QString
                     // placeholder, which matters where main assembles the script.
                     ax->pie({15, 30, 45, 10}, {{"labels", List{"Frogs", "Hogs", "Dogs", "Logs"}}, {"explode", List{0, 0.1, 0, 0}},
                                                {"autopct", "%1.1f%%"}, {"startangle", 90}});
                     ax->set_title("pie");
                 },
                 "fig, ax = plt.subplots()\n"
                 "ax.pie([15, 30, 45, 10], labels=['Frogs', 'Hogs', 'Dogs', 'Logs'], explode=[0, .1, 0, 0], autopct='%1.1f%%', startangle=90)\n"
                 "ax.set_title('pie')\n"
                 "return fig\n"});
    // The entry ends in an empty record before the style name: the members are filled by position,
    // so style can't be given without figkw.
    e.push_back({"style_ggplot",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const auto x = linspace(0, 10, 50);
                     for (int k = 0; k < 4; ++k)
                         ax->plot(x, map(x, [k](double v) { return std::sin(v + k); }), {}, {{"label", QStringLiteral("phase %1").arg(k)}});
                     ax->bar({2, 4, 6}, {0.5, 0.3, 0.6}, 0.5);
                     ax->legend();
                     ax->set_title("ggplot style");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.linspace(0, 10, 50)\n"
                 "for k in range(4): ax.plot(x, np.sin(x + k), label=f'phase {k}')\n"
                 "ax.bar([2, 4, 6], [.5, .3, .6], .5); ax.legend(); ax.set_title('ggplot style')\n"
                 "return fig\n",
                 {}, "ggplot"});
    e.push_back({"style_dark",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     const auto x = linspace(0, 10, 50);
                     for (int k = 0; k < 3; ++k)
                         ax->plot(x, map(x, [k](double v) { return std::cos(v + k); }), "o-", {{"label", QStringLiteral("series %1").arg(k)}, {"ms", 4}});
                     ax->legend({{"loc", "lower left"}, {"frameon", false}});
                     ax->set_title("dark_background style");
                 },
                 "fig, ax = plt.subplots()\n"
                 "x = np.linspace(0, 10, 50)\n"
                 "for k in range(3): ax.plot(x, np.cos(x + k), 'o-', label=f'series {k}', ms=4)\n"
                 "ax.legend(loc='lower left', frameon=False); ax.set_title('dark_background style')\n"
                 "return fig\n",
                 {}, "dark_background"});
    e.push_back({"legends",
                 [](Figure &f) {
                     Axes *ax = f.add_subplot();
                     ax->plot({0, 1}, {0, 1}, "o-", {{"label", "line with markers"}});
                     ax->scatter({0.2, 0.4}, {0.8, 0.7}, 60.0, Value(), {{"label", "scatter"}});
                     // Two backslashes after C++ escaping. The Python text needs eight in this
                     // source: C++ halves them to four, and Python's ordinary string halves those
                     // to two.
                     ax->bar({0.7}, {0.3}, 0.1, Value(), {{"label", "bar"}, {"hatch", "\\\\"}});
                     ax->errorbar({0.5}, {0.2}, 0.05, Value(), "s", {{"label", "errorbar"}, {"capsize", 3}});
                     // The lower-left edge starts at 0.9 and rises to 1.0 against a constant 0.95,
                     // so the two edges cross at x = 0.5 and the band narrows to nothing there.
                     ax->fill_between({0, 1}, List{0.9, 1.0}, 0.95, {{"label", "filled"}, {"alpha", 0.5}});
                     ax->legend({{"loc", "center right"}, {"title", "Handles"}, {"markerscale", 1.5}, {"fancybox", false},
                                 {"shadow", true}, {"fontsize", "small"}});
                     ax->set_title("Legend handles");
                 },
                 "fig, ax = plt.subplots()\n"
                 "ax.plot([0, 1], [0, 1], 'o-', label='line with markers')\n"
                 "ax.scatter([.2, .4], [.8, .7], s=60, label='scatter')\n"
                 "ax.bar([.7], [.3], .1, label='bar', hatch='\\\\\\\\')\n"
                 "ax.errorbar([.5], [.2], yerr=.05, fmt='s', label='errorbar', capsize=3)\n"
                 "ax.fill_between([0, 1], [.9, 1], .95, label='filled', alpha=.5)\n"
                 "ax.legend(loc='center right', title='Handles', markerscale=1.5, fancybox=False, shadow=True, fontsize='small')\n"
                 "ax.set_title('Legend handles')\n"
                 "return fig\n"});
    return e;
}

// 17 significant digits are enough to bring a double back bit for bit, so 0.1 is written as
// 0.10000000000000001. Fewer digits could give Python slightly different data. An empty vector
// gives an empty string.
QString joinNumbers(const std::vector<double> &v)
{
    QStringList s;
    for (double x : v)
        s << QString::number(x, 'g', 17);
    return s.join(QLatin1Char(','));
}

// The random data the C++ side draws, passed to python as literals.
QString fillData(QString py)
{
    // Repeats the draws of the "scatter" lambda with the same seed and order. Seeding numpy with 3
    // would not do, since its generator and normal sampling give other numbers, hence the
    // literals.
    std::mt19937 g(3);
    std::normal_distribution<double> n(0, 1);
    std::vector<double> x, y, s;
    for (int i = 0; i < 300; ++i) {
        x.push_back(n(g));
        y.push_back(n(g));
        s.push_back(20 + 60 * std::fabs(n(g)));
    }
    // Runs for every entry, and replace does nothing where a mark is absent. The inserted text is
    // numbers and commas, so it can't form a new mark.
    py.replace(QStringLiteral("%SCATTER_X%"), joinNumbers(x));
    py.replace(QStringLiteral("%SCATTER_Y%"), joinNumbers(y));
    py.replace(QStringLiteral("%SCATTER_S%"), joinNumbers(s));
    // Repeats the draws of the "hist" lambda. It takes a new distribution as well as a new engine,
    // because a normal_distribution may hold back a spare value from earlier draws, which would
    // shift the sequence.
    std::mt19937 h(5);
    std::normal_distribution<double> m(0, 1);
    std::vector<double> a, b;
    for (int i = 0; i < 1000; ++i) {
        a.push_back(m(h));
        b.push_back(m(h) * 0.5 + 1);
    }
    py.replace(QStringLiteral("%HIST_A%"), joinNumbers(a));
    py.replace(QStringLiteral("%HIST_B%"), joinNumbers(b));
    return py;
}

// Turns a list into a Python tuple, recursing into nested lists, and leaves other values to
// repr(). main uses it for figsize, a list of two numbers.
QString pyLiteral(const Value &v)
{
    if (v.isList()) {
        QStringList s;
        for (const Value &x : v.toList())
            s << pyLiteral(x);
        return QStringLiteral("(") + s.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    return v.repr();
}

} // namespace

// Works in three stages linked by files in OUTDIR: render our figures while collecting the Python
// script, run that script, then load the PNG files back and join them. A figure or Python run that
// fails is reported on stderr and the exit code stays 0; a missing OUTDIR gives 2.
int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, as that is when the platform is chosen. It lets
    // the program run without a display unless the user has named a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery OUTDIR [--ours-only]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The flag is recognised as the second argument and nowhere else, since the first is always
    // taken as the folder.
    const bool oursOnly = argc > 2 && QByteArray(argv[2]) == "--ours-only";
    QDir().mkpath(out);
    const std::vector<Entry> list = entries();
    QString script = QStringLiteral("import sys\nimport matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\n"
                                    "import numpy as np\nout = sys.argv[1]\n");
    int idx = 0;
    for (const Entry &e : list) {
        ++idx;
        // Pads the number to two digits, as in "01_lines" and "13_pie", so that the files sort in
        // list order. The last loop has to build the same name to find them.
        const QString base = QStringLiteral("%1_%2").arg(idx, 2, 10, QLatin1Char('0')).arg(QLatin1String(e.name));
        // A new RcParams for each figure keeps one entry's style from reaching the next. The
        // script gets the same effect by applying 'default' before the named style.
        RcParams rc;
        rc.use_style(QLatin1String(e.style));
        Figure fig(e.figkw, rc);
        // An exception from one figure is reported by name and the loop goes on. Its Python
        // counterpart is still added to the script below.
        try {
            e.ours(fig);
            fig.savefig(out + QLatin1Char('/') + base + QStringLiteral("_velmora.png"));
            fig.savefig(out + QLatin1Char('/') + base + QStringLiteral("_velmora.svg"));
        } catch (const std::exception &ex) {
            std::fprintf(stderr, "%s: %s\n", e.name, ex.what());
        }
        QString body = fillData(QLatin1String(e.python));
        // Indents the second and later lines of the body by four spaces. The first line gets its
        // indent from the function template, or from the end of the figsize line when there is
        // one.
        body.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        QString figsize;
        // Set through rcParams because the bodies call plt.subplots() without a size. It follows
        // the style calls in the function, so a style can't override it, and the next function's
        // 'default' resets it.
        if (e.figkw.contains(QStringLiteral("figsize")))
            figsize = QStringLiteral("plt.rcParams['figure.figsize'] = %1\n    ").arg(pyLiteral(e.figkw.value(QStringLiteral("figsize"))));
        // The last three values go in through one arg() call, which substitutes them in a single
        // pass. Chained calls would search the inserted body too and would replace the %1 inside
        // the pie's '%1.1f%%'.
        script += QStringLiteral("def make_%1():\n    plt.style.use('default')\n    plt.style.use('%2')\n    %3%4\n")
                      .arg(idx).arg(QLatin1String(e.style), figsize, body);
        // The call follows its definition at module level, so a Python error in one figure ends
        // the script and the later figures get no matplotlib image. Closing the figures keeps them
        // from piling up in memory.
        script += QStringLiteral("make_%1().savefig(out + '/%2_matplotlib.png'); plt.close('all')\n\n").arg(idx).arg(base);
    }
    // With --ours-only the script is neither written nor run. The joining loop below still picks
    // up matplotlib images that are already in the folder.
    if (!oursOnly) {
        const QString scriptPath = out + QStringLiteral("/gallery_matplotlib.py");
        QFile f(scriptPath);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(script.toUtf8());
            // Closing flushes the buffered text, so Python reads the complete script.
            f.close();
        }
        QProcess py;
        // Python's messages go straight to this program's own output, which leaves the traceback
        // visible when a figure fails.
        py.setProcessChannelMode(QProcess::ForwardedChannels);
        py.start(QStringLiteral("/usr/bin/python3"), {scriptPath, out});
        // One limit of 5 minutes covers the whole script. waitForFinished also returns false when
        // python3 could not be started.
        if (!py.waitForFinished(300000) || py.exitCode() != 0)
            std::fprintf(stderr, "matplotlib side failed (is python3-matplotlib installed?)\n");
    }
    // Side by side: ours | matplotlib, with a caption strip.
    idx = 0;
    for (const Entry &e : list) {
        ++idx;
        const QString base = out + QStringLiteral("/%1_%2").arg(idx, 2, 10, QLatin1Char('0')).arg(QLatin1String(e.name));
        const QImage a(base + QStringLiteral("_velmora.png"));
        const QImage b(base + QStringLiteral("_matplotlib.png"));
        // A file that is missing or unreadable loads as a null image. Without ours the entry is
        // skipped; without matplotlib's the picture is still made, with ours alone.
        if (a.isNull())
            continue;
        const int caption = 24;
        // Two 640 x 480 images give 640 + 10 + 640 = 1290 by 480 + 24 = 504. A null image has
        // height 0, so it doesn't affect the maximum.
        const int w = a.width() + (b.isNull() ? 0 : b.width() + 10), h = std::max(a.height(), b.height()) + caption;
        QImage s(w, h, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so the caption strip and the space under a
        // shorter image must be filled first.
        s.fill(Qt::white);
        QPainter p(&s);
        p.drawImage(0, caption, a);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, a.width(), caption), Qt::AlignCenter, QStringLiteral("Velmora: %1").arg(QLatin1String(e.name)));
        if (!b.isNull()) {
            // A grey bar in the 10 pixel gap, over the full height including the caption strip.
            p.fillRect(QRect(a.width(), 0, 10, h), QColor(200, 200, 200));
            p.drawImage(a.width() + 10, caption, b);
            p.drawText(QRect(a.width() + 10, 0, b.width(), caption), Qt::AlignCenter, QStringLiteral("matplotlib"));
        }
        // Ends painting before the image is saved, so the painter is no longer active on s when
        // its pixels are written out.
        p.end();
        s.save(base + QStringLiteral("_side_by_side.png"));
        std::printf("%s\n", qPrintable(base + QStringLiteral("_side_by_side.png")));
    }
    return 0;
}
