#pragma once
// The statistics layer after seaborn's vocabulary (0.12): axes-level histplot,
// kdeplot, ecdfplot, rugplot, regplot and violinplot, and the figure-level
// displot, pairplot and jointplot, with hue grouping and facets.
//
// Data come as a DataTable of named columns (numbers or category texts), the way
// seaborn takes a data frame and column names: {{"x", "current"}, {"hue", "pore"}}.
// Without x and y the numeric columns are taken one by one (wide form).
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/stats.h"

#include <array>
#include <map>
#include <set>

namespace velmora::plot {
class ContourSet;
class QuadMesh;
}

namespace velmora::plot::sns {

class DataTable {
public:
    // floats: a column of floating-point numbers, whose categories read as Python
    // shows floats ("1.0"); otherwise whole numbers read as integers ("1").
    void add(const QString &name, std::vector<double> values, bool floats = false);
    // A column of truth values as the numbers 1 and 0 (NaN for a missing one), as
    // seaborn takes a bool column, whose categories read "True" and "False".
    void add_truths(const QString &name, std::vector<double> values);
    // Numbers under name of the kind the column from[like] holds (floats, truths).
    void add_like(const DataTable &from, const QString &like, const QString &name, std::vector<double> values);
    void add(const QString &name, const QStringList &categories);
    bool contains(const QString &name) const;
    bool is_numeric(const QString &name) const;
    bool is_float(const QString &name) const { return floats_.count(name) > 0; }
    // KeyError for a column the table lacks; TypeError for the wrong kind.
    const std::vector<double> &numbers(const QString &name) const;
    // A column as category texts (numbers through Python's repr).
    QStringList categories(const QString &name) const;
    QStringList columns() const { return order_; }
    QStringList numeric_columns() const;
    size_t rows() const;

private:
    QStringList order_;
    std::map<QString, std::vector<double>> num_;
    std::map<QString, QStringList> text_;
    std::set<QString> floats_;
    std::set<QString> truths_;
};

// The colours of a palette: null (the colour cycle), a seaborn name ("deep",
// "muted", "pastel", "bright", "dark", "colorblind"), a colour-map name (sampled
// evenly inside its ends; qualitative maps give their colours in order) or a list
// of colours. ValueError for an unknown name.
std::vector<Rgba> color_palette(const Value &palette, int n, const RcParams &rc);
// n hues evenly spaced round the HUSL circle from h (0..1), at saturation s and
// lightness l (0..1), clipped to the RGB cube.
std::vector<Rgba> husl_palette(int n, double h = 0.01, double s = 0.9, double l = 0.65);
// The colours of n levels as seaborn gives them: the palette, and without one the
// colour cycle while it has a colour for each level, else evenly spaced HUSL hues at
// lightness huslLightness (0.65 for hue levels, 0.7 for the categories of a violin plot).
// seaborn's light_palette: n colours blended from a light grey of the colour's hue
// (HUSL saturation 0.15 of its own, lightness 95) to the colour itself.
std::vector<Rgba> light_palette(const Rgba &color, int n);
std::vector<Rgba> level_palette(const Value &palette, int n, const RcParams &rc, double huslLightness = 0.65);
// The colour with its HLS saturation scaled by prop (0..1).
Rgba desaturate(const Rgba &c, double prop);
// HUSL (human-friendly HSL) conversions: hue in degrees, saturation and lightness
// 0..100.
Rgba husl_to_rgb(double h, double s, double l);
std::array<double, 3> rgb_to_husl(const Rgba &c);
// The 256 colours of the sequential map seaborn makes from one colour for
// bivariate histograms: light (lightness 80) to dark (35) at the colour's hue.
std::vector<Rgba> cmap_colors_from_color(const Rgba &color);

struct HistPlot {
    std::vector<double> edges;
    std::vector<QString> levels;                  // hue levels (one empty level without hue)
    std::vector<std::vector<double>> heights;     // per level, per bin (stacked: own part)
    std::vector<BarContainer *> bars;             // element "bars"
    std::vector<PolyCollection *> fills;          // element "step"/"poly", filled
    std::vector<Line2D *> lines;                  // unfilled step/poly outlines
    std::vector<Line2D *> kde_lines;
    // Bivariate (x and y): the y edges, the cell values per level ([x bin][y bin],
    // masked cells as NaN) and one mesh per level.
    std::vector<double> yedges;
    std::vector<std::vector<std::vector<double>>> heights2d;
    std::vector<QuadMesh *> meshes;
};
// kwargs: x or y, hue, weights, stat (count, frequency, density, probability,
// proportion, percent), bins, binwidth, binrange, discrete, cumulative,
// common_bins, common_norm, multiple (layer, stack, dodge, fill), element (bars,
// step, poly), fill, shrink, kde, kde_kws, color, palette, hue_order, legend,
// alpha, label, log_scale (bins of the logarithms on a log axis) and bar properties. With x and y: a bivariate histogram drawn as a
// pcolormesh per hue level, bins (a count, a rule or a list of edges, for both or
// as a pair), binwidth, binrange and discrete for both or as pairs, stat, thresh
// (0: cells at or below it are transparent; null: none), pthresh, pmax, cmap,
// cbar and cbar_kws, common_bins, common_norm; each level's colour map runs from
// light to its colour as seaborn makes it.
HistPlot histplot(Axes *ax, const DataTable &data, const Record &kwargs = {});

struct KdePlot {
    std::vector<QString> levels;
    std::vector<std::vector<double>> support, density;
    std::vector<Line2D *> lines;
    std::vector<PolyCollection *> fills;
    std::vector<ContourSet *> contours;   // bivariate: one set per level
    std::vector<std::vector<double>> iso_levels;   // bivariate: density of each contour
};
// kwargs: x or y, hue, weights, bw_method, bw_adjust, cut, clip, gridsize,
// cumulative, common_norm, common_grid, fill, multiple (layer, stack, fill),
// color, palette, hue_order, legend, alpha, linewidth, label, log_scale (one variable:
// the estimate of the logarithms on a log axis). With x and y: the
// bivariate estimate drawn as iso-proportion contours (levels: a count, 10, or
// proportions in [0, 1]; thresh 0.05), filled with fill.
KdePlot kdeplot(Axes *ax, const DataTable &data, const Record &kwargs = {});
// The bivariate estimate on a gridsize x gridsize grid (what kdeplot with x and y
// contours): support per axis and density[row = y][col = x].
// The densities that enclose the given proportions of the mass (seaborn's
// iso-proportion levels).
std::vector<double> quantile_to_level(const std::vector<std::vector<double>> &density, const std::vector<double> &isoprop);
struct Kde2d {
    std::vector<double> xx, yy;
    std::vector<std::vector<double>> density;
};
Kde2d kde2d(const std::vector<double> &x, const std::vector<double> &y, const Record &kwargs = {});

// kwargs: x or y, hue, weights, stat (proportion, count, percent), complementary,
// log_scale, color, palette, hue_order, legend, label, line properties.
std::vector<Line2D *> ecdfplot(Axes *ax, const DataTable &data, const Record &kwargs = {});
// kwargs: x and/or y, hue, height (axes fraction, 0.025), expand_margins, color,
// palette, linewidth, alpha.
std::vector<LineCollection *> rugplot(Axes *ax, const DataTable &data, const Record &kwargs = {});

struct RegPlot {
    PathCollection *points = nullptr;
    Line2D *line = nullptr;
    PolyCollection *band = nullptr;
    stats::RegressionFit fit;
};
// kwargs: order, ci (95; null: no band), n_boot (1000), seed, scatter, fit_reg,
// truncate, color, marker, label, scatter_kws, line_kws.
RegPlot regplot(Axes *ax, const std::vector<double> &x, const std::vector<double> &y, const Record &kwargs = {});

struct ViolinPlot {
    std::vector<QString> groups, hues;
    std::vector<PolyCollection *> bodies;
    // Inner artists in drawing order, as the axes holds them.
    std::vector<Artist *> inner;
};
// kwargs: x, y, hue, order, hue_order, bw, cut, scale (area, count, width),
// scale_hue, gridsize, width, inner (box, quartile, point, stick or null), split,
// dodge, orient ("v" or "h"), linewidth, color, palette, saturation.
ViolinPlot violinplot(Axes *ax, const DataTable &data, const Record &kwargs = {});

// A grid of axes made by a figure-level function.
struct FacetGrid {
    std::vector<std::vector<Axes *>> axes;        // [row][col], null where nothing is drawn
    QStringList row_names, col_names;
    Legend *legend = nullptr;
    // The right edge, in figure fraction, that a tight layout of the grid keeps to
    // so that its legend stays clear of the axes (pairplot with hue).
    std::optional<double> layout_right;
    Axes *ax_joint = nullptr, *ax_marg_x = nullptr, *ax_marg_y = nullptr;   // jointplot
};
// kind (hist, kde, ecdf), x, y, hue, row, col, rug, height (5), aspect (1),
// col_wrap, palette, hue_order, color, legend, and the kind's kwargs. The figure
// is resized to the grid and laid out tightly.
FacetGrid displot(Figure &fig, const DataTable &data, const Record &kwargs = {});
// vars, x_vars, y_vars, hue, hue_order, palette, kind (scatter, kde, hist, reg),
// diag_kind (auto, hist, kde, None), height (2.5), aspect (1), corner, dropna,
// plot_kws, diag_kws.
FacetGrid pairplot(Figure &fig, const DataTable &data, const Record &kwargs = {});
// x, y (the first two numeric columns when absent), hue, kind (scatter, kde, hist,
// reg), height (6), ratio (5), space (0.2), palette, color, marginal_kws.
FacetGrid jointplot(Figure &fig, const DataTable &data, const Record &kwargs = {});

} // namespace velmora::plot::sns
