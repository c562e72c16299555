// The seaborn-style statistics layer: grouping by hue, the estimators of
// stats.h, and the artists seaborn 0.12 draws for them.
#include "plot/seaborn.h"

#include "core/errors.h"
#include "core/meminfo.h"
#include "core/pyformat.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/contour.h"
#include "plot/image.h"
#include "plot/gridspec.h"
#include "plot/legend.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"
#include "plot/stats.h"

#include <QColor>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <thread>

namespace velmora::plot::sns {

// ---------------------------------------------------------------------------
// Data

void DataTable::add(const QString &name, std::vector<double> values, bool floats)
{
    if (!contains(name))
        order_ << name;
    text_.erase(name);
    num_[name] = std::move(values);
    truths_.erase(name);
    if (floats)
        floats_.insert(name);
    else
        floats_.erase(name);
}

void DataTable::add_truths(const QString &name, std::vector<double> values)
{
    add(name, std::move(values));
    truths_.insert(name);
}

void DataTable::add_like(const DataTable &from, const QString &like, const QString &name, std::vector<double> values)
{
    if (from.truths_.count(like))
        add_truths(name, std::move(values));
    else
        add(name, std::move(values), from.is_float(like));
}

void DataTable::add(const QString &name, const QStringList &categories)
{
    if (!contains(name))
        order_ << name;
    num_.erase(name);
    floats_.erase(name);
    truths_.erase(name);
    text_[name] = categories;
}

bool DataTable::contains(const QString &name) const
{
    return order_.contains(name);
}

bool DataTable::is_numeric(const QString &name) const
{
    return num_.count(name) > 0;
}

const std::vector<double> &DataTable::numbers(const QString &name) const
{
    auto it = num_.find(name);
    if (it == num_.end()) {
        if (text_.count(name))
            throw TypeError(QStringLiteral("column '%1' holds categories, not numbers").arg(name));
        throw KeyError(QStringLiteral("Could not interpret value `%1` for parameter: it is not a column of the data").arg(name));
    }
    return it->second;
}

QStringList DataTable::categories(const QString &name) const
{
    auto it = text_.find(name);
    if (it != text_.end())
        return it->second;
    QStringList out;
    // A float column's levels read as pandas shows them ("1.0"); the legends and
    // titles of a sheet's float column read "1" where seaborn's read "1.0".
    const bool floats = is_float(name);
    const bool truths = truths_.count(name) > 0;
    for (double v : numbers(name))
        out << (std::isnan(v) ? QString()
                : truths      ? QString::fromLatin1(v != 0 ? "True" : "False")
                              : (!floats && v == std::floor(v) && std::fabs(v) < 1e15 ? QString::number(qint64(v)) : formatPyFloat(v)));
    return out;
}

QStringList DataTable::numeric_columns() const
{
    QStringList out;
    for (const QString &c : order_)
        if (is_numeric(c))
            out << c;
    return out;
}

size_t DataTable::rows() const
{
    size_t n = 0;
    for (const auto &e : num_)
        n = std::max(n, e.second.size());
    for (const auto &e : text_)
        n = std::max(n, size_t(e.second.size()));
    return n;
}

// ---------------------------------------------------------------------------
// Colours

Rgba desaturate(const Rgba &c, double prop)
{
    if (prop < 0 || prop > 1)
        throw ValueError(QStringLiteral("prop must be between 0 and 1"));
    // colorsys' HLS, which QColor's HSL matches up to rounding: computed here.
    const double r = c.r, g = c.g, b = c.b;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    if (mx == mn)
        return c;
    const double s = l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2.0 - mx - mn);
    const double rc = (mx - r) / (mx - mn), gc = (mx - g) / (mx - mn), bc = (mx - b) / (mx - mn);
    double h = r == mx ? bc - gc : g == mx ? 2.0 + rc - bc : 4.0 + gc - rc;
    h = std::fmod(h / 6.0, 1.0);
    if (h < 0)
        h += 1;
    const double s2 = s * prop;
    const double m2 = l <= 0.5 ? l * (1.0 + s2) : l + s2 - l * s2;
    const double m1 = 2.0 * l - m2;
    auto v = [&](double hue) {
        hue = std::fmod(hue, 1.0);
        if (hue < 0)
            hue += 1;
        if (hue < 1.0 / 6)
            return m1 + (m2 - m1) * hue * 6.0;
        if (hue < 0.5)
            return m2;
        if (hue < 2.0 / 3)
            return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6.0;
        return m1;
    };
    if (s2 == 0)
        return Rgba{l, l, l, c.a};
    return Rgba{v(h + 1.0 / 3), v(h), v(h - 1.0 / 3), c.a};
}

std::vector<Rgba> husl_palette(int n, double h, double s, double l)
{
    std::vector<Rgba> out;
    for (int i = 0; i < n; ++i) {
        const double hue = std::fmod(double(i) * (1.0 / double(n)) + h, 1.0) * 359.0;   // numpy's linspace steps
        Rgba c = husl_to_rgb(hue, s * 99.0, l * 99.0);
        c.r = std::clamp(c.r, 0.0, 1.0);
        c.g = std::clamp(c.g, 0.0, 1.0);
        c.b = std::clamp(c.b, 0.0, 1.0);
        out.push_back(c);
    }
    return out;
}

std::vector<Rgba> light_palette(const Rgba &color, int n)
{
    const std::array<double, 3> husl = rgb_to_husl(color);
    Rgba gray = husl_to_rgb(husl[0], 0.15 * husl[1], 95);
    gray.r = std::clamp(gray.r, 0.0, 1.0);
    gray.g = std::clamp(gray.g, 0.0, 1.0);
    gray.b = std::clamp(gray.b, 0.0, 1.0);
    Rgba full = color;
    full.a = 1;
    const LinearSegmentedColormap blend = LinearSegmentedColormap::from_list(QStringLiteral("blend"), std::vector<Rgba>{gray, full});
    std::vector<Rgba> out;
    for (int i = 0; i < n; ++i) {
        Rgba c = blend(n > 1 ? double(i) * (1.0 / double(n - 1)) : 0.0);
        c.a = 1;
        out.push_back(c);
    }
    return out;
}

std::vector<Rgba> level_palette(const Value &palette, int n, const RcParams &rc, double huslLightness)
{
    // More levels than the cycle has colours take HUSL hues, so no two levels share a
    // colour (the cycle came round again from the eleventh level).
    if (palette.isNull() && n > int(rc.color_cycle().size())) return husl_palette(n, 0.01, 0.9, huslLightness);
    return color_palette(palette, n, rc);
}

std::vector<Rgba> color_palette(const Value &palette, int n, const RcParams &rc)
{
    std::vector<Rgba> base;
    if (palette.isList() || palette.isArray()) {
        for (const Value &v : palette.isList() ? palette.toList() : List())
            base.push_back(to_rgba(v));
    } else if (palette.isNull()) {
        for (const QString &c : rc.color_cycle())
            base.push_back(to_rgba(c));
    } else {
        static const std::map<QString, QStringList> named = {
            {"deep", {"#4C72B0", "#DD8452", "#55A868", "#C44E52", "#8172B3", "#937860", "#DA8BC3", "#8C8C8C", "#CCB974", "#64B5CD"}},
            {"muted", {"#4878D0", "#EE854A", "#6ACC64", "#D65F5F", "#956CB4", "#8C613C", "#DC7EC0", "#797979", "#D5BB67", "#82C6E2"}},
            {"pastel", {"#A1C9F4", "#FFB482", "#8DE5A1", "#FF9F9B", "#D0BBFF", "#DEBB9B", "#FAB0E4", "#CFCFCF", "#FFFEA3", "#B9F2F0"}},
            {"bright", {"#023EFF", "#FF7C00", "#1AC938", "#E8000B", "#8B2BE2", "#9F4800", "#F14CC1", "#A3A3A3", "#FFC400", "#00D7FF"}},
            {"dark", {"#001C7F", "#B1400D", "#12711C", "#8C0800", "#591E71", "#592F0D", "#A23582", "#3C3C3C", "#B8850A", "#006374"}},
            {"colorblind", {"#0173B2", "#DE8F05", "#029E73", "#D55E00", "#CC78BC", "#CA9161", "#FBAFE4", "#949494", "#ECE133", "#56B4E9"}},
        };
        static const std::map<QString, int> qualitative = {{"tab10", 10}, {"tab20", 20}, {"tab20b", 20}, {"tab20c", 20},
                                                           {"Set1", 9},   {"Set2", 8},   {"Set3", 12},   {"Accent", 8},
                                                           {"Paired", 12}, {"Pastel1", 9}, {"Pastel2", 8}, {"Dark2", 8}};
        const QString name = palette.asString();
        auto it = named.find(name);
        if (it != named.end()) {
            for (const QString &c : it->second)
                base.push_back(to_rgba(c));
        } else {
            auto load = [&]() {
                try {
                    return get_cmap(name);
                } catch (const Error &) {
                    throw ValueError(QStringLiteral("%1 is not a valid palette name").arg(name));
                }
            };
            const Colormap cm = load();
            auto q = qualitative.find(name);
            if (q != qualitative.end()) {
                for (int i = 0; i < std::min(n, q->second); ++i)
                    base.push_back(cm(q->second > 1 ? double(i) / (q->second - 1) : 0.0));
            } else {
                for (int i = 0; i < n; ++i)
                    base.push_back(cm(double(i + 1) / double(n + 1)));
            }
        }
    }
    if (base.empty())
        base.push_back(Rgba{0, 0, 0, 1});
    std::vector<Rgba> out;
    for (int i = 0; i < n; ++i) {
        Rgba c = base[size_t(i) % base.size()];
        c.a = 1.0;
        out.push_back(c);
    }
    return out;
}

namespace {

// One hue level's observations.
struct Group {
    QString level;
    std::vector<double> values, weights;
};

QStringList uniqueInOrder(const QStringList &v)
{
    QStringList out;
    std::set<QString> seen;
    for (const QString &s : v)
        if (!s.isEmpty() && seen.insert(s).second)
            out << s;
    return out;
}

// seaborn's category order: numbers sorted, texts as they first appear.
// Where each text stands in a list of levels (a level given twice stands twice).
QHash<QString, std::vector<size_t>> positionsOf(const QStringList &levels)
{
    QHash<QString, std::vector<size_t>> out;
    out.reserve(levels.size());
    for (int k = 0; k < levels.size(); ++k)
        out[levels[k]].push_back(size_t(k));
    return out;
}

QStringList levelOrder(const DataTable &data, const QString &col, const Value &order)
{
    if (!order.isNull())
        return order.asStringList();
    if (data.is_numeric(col)) {
        std::vector<double> v = stats::finite_only(data.numbers(col));
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        DataTable t;
        t.add_like(data, col, QStringLiteral("c"), v);
        return t.categories(QStringLiteral("c"));
    }
    return uniqueInOrder(data.categories(col));
}

// The data variable's values split by hue (wide form: one level per numeric column).
std::vector<Group> groupsOf(const DataTable &data, const QString &var, const Value &hueV, const Value &hueOrder,
                            const Value &weightsV, QString *hueName = nullptr)
{
    std::vector<Group> out;
    if (var.isEmpty()) {
        for (const QString &c : data.numeric_columns())
            out.push_back({c, data.numbers(c), {}});
        if (hueName)
            *hueName = QString();
        if (out.empty())
            throw ValueError(QStringLiteral("the data hold no numeric column"));
        return out;
    }
    const std::vector<double> &x = data.numbers(var);
    std::vector<double> w;
    if (!weightsV.isNull())
        w = data.numbers(weightsV.asString());
    if (hueV.isNull()) {
        out.push_back({QString(), x, w});
        return out;
    }
    const QString hue = hueV.asString();
    if (hueName)
        *hueName = hue;
    const QStringList cats = data.categories(hue);
    // The rows are dealt to their levels in one pass (each level scanned every row:
    // a hue of 10^5 levels compared 10^10 texts).
    QHash<QString, std::vector<size_t>> groupsAt;
    for (const QString &lvl : levelOrder(data, hue, hueOrder)) {
        groupsAt[lvl].push_back(out.size());
        out.push_back(Group{lvl, {}, {}});
    }
    for (size_t i = 0; i < x.size() && i < size_t(cats.size()); ++i) {
        const auto it = groupsAt.constFind(cats[int(i)]);
        if (it == groupsAt.constEnd())
            continue;
        for (size_t k : *it) {
            out[k].values.push_back(x[i]);
            if (!w.empty())
                out[k].weights.push_back(w[i]);
        }
    }
    return out;
}

// Drops the pairs where a value or its weight is missing.
void dropMissing(Group &g)
{
    std::vector<double> v, w;
    for (size_t i = 0; i < g.values.size(); ++i) {
        if (!std::isfinite(g.values[i]) || (!g.weights.empty() && !std::isfinite(g.weights[i])))
            continue;
        v.push_back(g.values[i]);
        if (!g.weights.empty())
            w.push_back(g.weights[i]);
    }
    g.values = std::move(v);
    g.weights = std::move(w);
}

double total(const Group &g)
{
    return g.weights.empty() ? double(g.values.size()) : std::accumulate(g.weights.begin(), g.weights.end(), 0.0);
}

// log_scale: the values as their base-10 logarithms, in which seaborn bins and
// estimates, leaving out those that have none (zero and below, with their weights).
void toLog10(Group &g)
{
    std::vector<double> v, w;
    for (size_t i = 0; i < g.values.size(); ++i) {
        if (!(g.values[i] > 0))
            continue;
        v.push_back(std::log10(g.values[i]));
        if (!g.weights.empty())
            w.push_back(g.weights[i]);
    }
    g.values = std::move(v);
    g.weights = std::move(w);
}

void fromLog10(std::vector<double> &v)
{
    for (double &x : v)
        x = std::pow(10.0, x);
}

// Colours per level: the palette, or one colour (the given one, else the next of
// the axes' line cycle, or of its patch cycle for filled artists).
std::vector<Rgba> levelColors(Axes *ax, const std::vector<Group> &groups, const Record &kw, bool hue, bool patch = false)
{
    const size_t n = groups.size();
    if (hue || n > 1)
        return level_palette(kw.value(QStringLiteral("palette")), int(n), ax->rc());
    const Value c = kw.value(QStringLiteral("color"));
    return {c.isNull() ? to_rgba(patch ? ax->next_patch_color() : ax->next_color()) : to_rgba(c)};
}

// A text made from a column name or a level (an axis label, a title, a level's tick
// label, a legend's title or entry) in math the parser cannot read ("$x^$") is shown as typed: the
// layout and every drawing refused it, so the figure was not made at all.
void asTypedIfUnreadable(Text *t)
{
    if (!t || !t->get_parse_math() || !is_math_text(t->get_text()))
        return;
    try {
        (void)t->window_extent(0);
    } catch (const ValueError &) {
        t->set_property(QStringLiteral("parse_math"), false);
    }
}

void legendAsTyped(const Legend *lg)
{
    if (!lg)
        return;
    for (Text *t : lg->get_texts())
        asTypedIfUnreadable(t);
    asTypedIfUnreadable(lg->get_title());
}

// The levels a category axis or the violins' fixed labels show as tick labels: the
// labels are set on the axis' ticks (which it keeps) before they are checked, as the
// axis sets them again at each placing.
void levelTickLabelsAsTyped(Axes *ax, Axis *a)
{
    Formatter *f = a->get_major_formatter();
    if (!f || (f->class_name() != QLatin1String("FixedFormatter") && f->class_name() != QLatin1String("StrCategoryFormatter")))
        return;
    ax->unstale_viewLim();
    const std::vector<double> locs = a->get_majorticklocs();
    const QStringList labels = f->format_ticks(locs);
    const std::vector<Tick *> ticks = a->get_major_ticks(locs.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        ticks[i]->set_label(labels.value(int(i)));
        asTypedIfUnreadable(ticks[i]->label1.get());
        asTypedIfUnreadable(ticks[i]->label2.get());
    }
}

void axesTextsAsTyped(Axes *ax)
{
    for (const char *loc : {"left", "center", "right"})
        asTypedIfUnreadable(ax->title_text(QString::fromLatin1(loc)));
    asTypedIfUnreadable(ax->xaxis->get_label());
    asTypedIfUnreadable(ax->yaxis->get_label());
    levelTickLabelsAsTyped(ax, ax->xaxis.get());
    levelTickLabelsAsTyped(ax, ax->yaxis.get());
    legendAsTyped(ax->get_legend());
}

void figureTextsAsTyped(Figure &fig)
{
    for (Axes *ax : fig.get_axes())
        axesTextsAsTyped(ax);
    for (const Legend *lg : fig.legends())
        legendAsTyped(lg);
}

void addLegend(Axes *ax, const std::vector<Group> &groups, const std::vector<Rgba> &colors, const QString &title,
               bool patches, double alpha, const Value &edge = Value())
{
    std::vector<Artist *> handles;
    QStringList labels;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (patches) {
            auto p = std::make_unique<Rectangle>(Point{0, 0}, 1, 1, 0.0, &ax->rc());
            Rgba f = colors[i];
            f.a = alpha;
            p->set_facecolor(Value(List{f.r, f.g, f.b, f.a}));
            p->set_edgecolor(edge.isNull() ? ax->rc().get(QStringLiteral("patch.edgecolor")) : edge);
            p->set_label(groups[i].level);
            p->set_visible(false);
            handles.push_back(ax->add_artist(std::move(p)));
        } else {
            Line2D *l = ax->plot({}, {}, QString(), {{"color", List{colors[i].r, colors[i].g, colors[i].b, 1.0}}});
            l->set_label(QStringLiteral("_") + groups[i].level);
            handles.push_back(l);
        }
        labels << groups[i].level;
    }
    Record lk;
    if (!title.isEmpty())
        lk.insert(QStringLiteral("title"), title);
    ax->legend(handles, labels, lk);
}

Value rgbaValue(const Rgba &c)
{
    return List{c.r, c.g, c.b, c.a};
}

Record subRecord(const Record &kw, const char *key)
{
    const Value v = kw.value(QLatin1String(key));
    return v.isRecord() ? v.toRecord() : Record();
}

QString dataVar(const Record &kw, bool *vertical)
{
    const Value x = kw.value(QStringLiteral("x")), y = kw.value(QStringLiteral("y"));
    if (!x.isNull() && !y.isNull())
        throw NotImplementedError(QStringLiteral("bivariate histograms, ECDFs and rugs are not drawn by this layer"));
    *vertical = y.isNull();
    return !x.isNull() ? x.asString() : !y.isNull() ? y.asString() : QString();
}

// Whether the finite values are all one value (or none): no density can be estimated.
bool withoutSpread(const std::vector<double> &values)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values)
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return !(hi > lo);
}

// A univariate KDE fit as seaborn makes it: SciPy's estimate, bandwidth scaled
// by bw_adjust, support from min - cut bw to max + cut bw within clip.
struct UniKde {
    std::vector<double> support, density;
};

UniKde univariateKde(const Group &g, const Record &kw, const std::vector<double> *commonSupport)
{
    const Value bw = kw.value(QStringLiteral("bw_method"), QStringLiteral("scott"));
    const double adjust = kw.value(QStringLiteral("bw_adjust"), 1.0).asDouble(1.0);
    const double cut = kw.value(QStringLiteral("cut"), 3.0).asDouble(3.0);
    const int gridsize = int(kw.value(QStringLiteral("gridsize"), 200).asInt(200));
    const bool cumulative = kw.value(QStringLiteral("cumulative"), false).truthy();
    const std::vector<double> clip = value_to_array(kw.value(QStringLiteral("clip")));
    stats::GaussianKDE kde(g.values, bw, g.weights);
    kde.set_bandwidth(kde.factor() * adjust);
    UniKde out;
    if (commonSupport) {
        out.support = *commonSupport;
    } else {
        // seaborn lays the grid out from the bandwidth of the unweighted fit (its
        // define_support is not given the weights), so weighted data share it.
        double sd = std::sqrt(kde.covariance()[0]);
        if (!g.weights.empty()) {
            stats::GaussianKDE plain(g.values, bw);
            plain.set_bandwidth(plain.factor() * adjust);
            sd = std::sqrt(plain.covariance()[0]);
        }
        const double mn = *std::min_element(g.values.begin(), g.values.end());
        const double mx = *std::max_element(g.values.begin(), g.values.end());
        const double lo = clip.size() == 2 && std::isfinite(clip[0]) ? clip[0] : -kInf;
        const double hi = clip.size() == 2 && std::isfinite(clip[1]) ? clip[1] : kInf;
        out.support = stats::linspace(std::max(mn - sd * cut, lo), std::min(mx + sd * cut, hi), size_t(gridsize));
    }
    if (cumulative) {
        for (double s : out.support)
            out.density.push_back(kde.integrate_box_1d(out.support.front(), s));
    } else {
        out.density = kde.evaluate(out.support);
    }
    return out;
}

void setLabels(Axes *ax, bool vertical, const QString &var, const QString &stat)
{
    if (vertical) {
        if (ax->get_xlabel().isEmpty())
            ax->set_xlabel(var);
        if (ax->get_ylabel().isEmpty())
            ax->set_ylabel(stat);
    } else {
        if (ax->get_ylabel().isEmpty())
            ax->set_ylabel(var);
        if (ax->get_xlabel().isEmpty())
            ax->set_xlabel(stat);
    }
}

QString capitalized(const QString &s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

} // namespace

// ---------------------------------------------------------------------------
// histplot

// ---------------------------------------------------------------------------
// HUSL colours and the bivariate histogram

namespace {

const double kHuslM[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
const double kHuslMInv[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
const double kRefY = 1.0, kRefU = 0.19784, kRefV = 0.46834, kLabE = 0.008856, kLabK = 903.3;

double huslMaxChroma(double L, double H)
{
    const double hrad = H * M_PI / 180, sinH = std::sin(hrad), cosH = std::cos(hrad);
    const double sub1 = std::pow(L + 16, 3.0) / 1560896.0;
    const double sub2 = sub1 > 0.008856 ? sub1 : L / 903.3;
    double result = kInf;
    for (const auto &row : kHuslM) {
        const double m1 = row[0], m2 = row[1], m3 = row[2];
        const double top = (0.99915 * m1 + 1.05122 * m2 + 1.14460 * m3) * sub2;
        const double rbottom = 0.86330 * m3 - 0.17266 * m2, lbottom = 0.12949 * m3 - 0.38848 * m1;
        const double bottom = (rbottom * sinH + lbottom * cosH) * sub2;
        for (double t : {0.0, 1.0}) {
            const double C = L * (top - 1.05122 * t) / (bottom + 0.17266 * sinH * t);
            if (C > 0.0 && C < result)
                result = C;
        }
    }
    return result;
}

double huslFromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double huslToLinear(double c)
{
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

} // namespace

Rgba husl_to_rgb(double h, double s, double l)
{
    // HUSL -> LCh -> Luv -> XYZ -> RGB
    double L = l, C = 0, H = h;
    if (l > 99.9999999) {
        L = 100;
    } else if (l < 0.00000001) {
        L = 0;
    } else {
        C = huslMaxChroma(L, H) / 100.0 * s;
    }
    if (L == 0)
        return {0, 0, 0, 1};
    const double U = std::cos(H * M_PI / 180) * C, V = std::sin(H * M_PI / 180) * C;
    const double t = (L + 16.0) / 116.0;
    const double varY = std::pow(t, 3.0) > kLabE ? std::pow(t, 3.0) : (116.0 * t - 16.0) / kLabK;
    const double varU = U / (13.0 * L) + kRefU, varV = V / (13.0 * L) + kRefV;
    const double Y = varY * kRefY;
    const double X = 0.0 - (9.0 * Y * varU) / ((varU - 4.0) * varV - varU * varV);
    const double Z = (9.0 * Y - (15.0 * varV * Y) - (varV * X)) / (3.0 * varV);
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = huslFromLinear(kHuslM[i][0] * X + kHuslM[i][1] * Y + kHuslM[i][2] * Z);
    return {rgb[0], rgb[1], rgb[2], 1};
}

std::array<double, 3> rgb_to_husl(const Rgba &c)
{
    const double lin[3] = {huslToLinear(c.r), huslToLinear(c.g), huslToLinear(c.b)};
    double xyz[3];
    for (int i = 0; i < 3; ++i)
        xyz[i] = kHuslMInv[i][0] * lin[0] + kHuslMInv[i][1] * lin[1] + kHuslMInv[i][2] * lin[2];
    const double X = xyz[0], Y = xyz[1], Z = xyz[2];
    double L = 0, U = 0, V = 0;
    if (!(X == 0 && Y == 0 && Z == 0)) {
        const double varU = 4.0 * X / (X + 15.0 * Y + 3.0 * Z), varV = 9.0 * Y / (X + 15.0 * Y + 3.0 * Z);
        const double y = Y / kRefY;
        L = 116.0 * (y > kLabE ? std::pow(y, 1.0 / 3.0) : 7.787 * y + 16.0 / 116.0) - 16.0;
        if (L != 0) {
            U = 13.0 * L * (varU - kRefU);
            V = 13.0 * L * (varV - kRefV);
        }
    }
    const double C = std::sqrt(U * U + V * V);
    double H = std::atan2(V, U) * 180 / M_PI;
    if (H < 0.0)
        H += 360.0;
    if (L > 99.9999999)
        return {H, 0.0, 100.0};
    if (L < 0.00000001)
        return {H, 0.0, 0.0};
    return {H, C / huslMaxChroma(L, H) * 100.0, L};
}

std::vector<Rgba> cmap_colors_from_color(const Rgba &color)
{
    const auto husl = rgb_to_husl(color);
    const int n = int(1.15 * 256);
    std::vector<Rgba> out(256);
    for (int i = 0; i < 256; ++i) {
        const double xx = -1 + 2.0 * i / (n - 1);
        const double l = 35 + 45.0 * i / 255;
        Rgba c = husl_to_rgb(husl[0], husl[1] * std::cos(xx), l);
        c.r = std::clamp(c.r, 0.0, 1.0);
        c.g = std::clamp(c.g, 0.0, 1.0);
        c.b = std::clamp(c.b, 0.0, 1.0);
        out[size_t(255 - i)] = c;   // light first
    }
    return out;
}

namespace {

// numpy.arange(start, stop, step) for doubles: ceil((stop - start) / step) values,
// each start + i * d with d = (start + step) - start, as NumPy fills them (the sum
// of i steps drifts from these, and then edges and counts differ from seaborn's).
std::vector<double> numpyArange(double start, double stop, double step)
{
    const double len = std::ceil((stop - start) / step);
    std::vector<double> out;
    if (!(len > 0))
        return out;
    out.resize(size_t(len));
    out[0] = start;
    if (out.size() > 1) {
        const double d = (start + step) - start;
        for (size_t i = 1; i < out.size(); ++i)
            out[i] = start + double(i) * d;
    }
    return out;
}

// Bin edges of one variable as seaborn's estimator defines them: unit bins around
// the integers when discrete, else bins of binwidth from the start, else numpy's
// rule (or count) for bins; binrange (two numbers) replaces the data's range.
std::vector<double> histogramEdges(const std::vector<double> &x, const std::vector<double> *w, const Value &bins,
                                   const Value &binwidth, const std::vector<double> &binrange, bool discrete)
{
    std::vector<double> f = stats::finite_only(x);
    if (f.empty())
        return std::vector<double>{0.0, 1.0};
    double start = *std::min_element(f.begin(), f.end()), stop = *std::max_element(f.begin(), f.end());
    if (binrange.size() == 2) {
        start = binrange[0];
        stop = binrange[1];
    }
    std::vector<double> e;
    if (discrete) {
        if (stop - start > 1e6)
            throw ValueError(QStringLiteral("discrete bins from %1 to %2 are too many").arg(start).arg(stop));
        e = numpyArange(start - 0.5, stop + 1.5, 1.0);
    } else if (!binwidth.isNull()) {
        const double step = binwidth.asDouble();
        if (!(step > 0))
            throw ValueError(QStringLiteral("binwidth must be positive"));
        // A width far below the range would ask for more edges than memory holds.
        if ((stop - start) / step > 1e6)
            throw ValueError(QStringLiteral("binwidth %1 makes too many bins").arg(step));
        e = numpyArange(start, stop + step, step);
        if (e.empty())
            e.push_back(start);
        if (e.size() < 2 || e.back() < stop)
            e.push_back(e.back() + step);
    } else {
        std::optional<std::pair<double, double>> r;
        if (binrange.size() == 2)
            r = std::make_pair(binrange[0], binrange[1]);
        e = stats::histogram_bin_edges(x, bins, r, w && !w->empty() ? w : nullptr);
    }
    return e;
}

// One value per axis of the bivariate histogram: the value itself, or the axis'
// item of a pair.
Value perAxis(const Value &v, int axis, bool pairIsList = true)
{
    if (v.isList() && v.toList().size() == 2 && pairIsList) {
        const Value item = v.toList()[size_t(axis)];
        // A pair of edge lists or of rules; a list of two numbers is a pair of counts
        // or widths for all but bins, whose plain lists are edges.
        return item;
    }
    return v;
}

// share: as for univariateHistplot; gridVmax: the top of the colour scale that the
// facets of a grid share; fullMax: when given, only the top of this axes' colour
// scale is worked out, into it, and nothing is drawn.
HistPlot bivariateHistplot(Axes *ax, const DataTable &data, const Record &kw, double share = 1.0,
                           std::optional<double> gridVmax = std::nullopt, double *fullMax = nullptr)
{
    const QString xvar = kw.value(QStringLiteral("x")).asString(), yvar = kw.value(QStringLiteral("y")).asString();
    QString hueName;
    std::vector<Group> gx = groupsOf(data, xvar, kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")),
                                     kw.value(QStringLiteral("weights")), &hueName);
    std::vector<Group> gy = groupsOf(data, yvar, kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")),
                                     Value(), nullptr);
    // log_scale: both axes binned in the logarithms, as seaborn bins them; rows
    // without a logarithm of either value (zero or below) are left out.
    const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
    // Rows with both values (and a finite weight) only.
    for (size_t i = 0; i < gx.size(); ++i) {
        Group kx{gx[i].level, {}, {}}, ky{gy[i].level, {}, {}};
        for (size_t k = 0; k < gx[i].values.size() && k < gy[i].values.size(); ++k) {
            const bool hasW = !gx[i].weights.empty();
            if (!std::isfinite(gx[i].values[k]) || !std::isfinite(gy[i].values[k]) ||
                (hasW && !std::isfinite(gx[i].weights[k])))
                continue;
            if (logScale && !(gx[i].values[k] > 0 && gy[i].values[k] > 0))
                continue;
            kx.values.push_back(logScale ? std::log10(gx[i].values[k]) : gx[i].values[k]);
            ky.values.push_back(logScale ? std::log10(gy[i].values[k]) : gy[i].values[k]);
            if (hasW)
                kx.weights.push_back(gx[i].weights[k]);
        }
        gx[i] = std::move(kx);
        gy[i] = std::move(ky);
    }
    const QString stat = kw.value(QStringLiteral("stat"), QStringLiteral("count")).asString();
    static const QStringList stats_ = {"count", "frequency", "density", "probability", "proportion", "percent"};
    if (!stats_.contains(stat))
        throw ValueError(QStringLiteral("The value for `stat` must be one of 'count', 'frequency', 'probability', "
                                        "'proportion', 'percent', 'density', but '%1' was passed.").arg(stat));
    if (kw.value(QStringLiteral("cumulative"), false).truthy())
        throw NotImplementedError(QStringLiteral("Bivariate cumulative histograms are not drawn by this layer"));
    const bool commonBins = kw.value(QStringLiteral("common_bins"), true).truthy();
    const bool commonNorm = kw.value(QStringLiteral("common_norm"), true).truthy();
    const Value threshV = kw.contains(QStringLiteral("thresh")) ? kw.value(QStringLiteral("thresh")) : Value(0);
    const Value pthreshV = kw.value(QStringLiteral("pthresh")), pmaxV = kw.value(QStringLiteral("pmax"));
    const bool hue = !hueName.isEmpty();

    // Bin edges per axis, as seaborn's estimator defines them.
    auto edgesFor = [&](int axis, const std::vector<double> &x, const std::vector<double> *w) {
        const Value bins = [&] {
            const Value b = kw.value(QStringLiteral("bins"), QStringLiteral("auto"));
            if (b.isList() && b.toList().size() == 2 && (b.toList()[0].isList() || b.toList()[0].isText() ||
                                                         b.toList()[1].isList() || b.toList()[1].isText()))
                return b.toList()[size_t(axis)];
            if (b.isList() && b.toList().size() == 2 && b.toList()[0].isNumber() && b.toList()[1].isNumber() &&
                b.toList()[0].isInt() && b.toList()[1].isInt())
                return b.toList()[size_t(axis)];   // a pair of counts
            return b;
        }();
        const Value bw = perAxis(kw.value(QStringLiteral("binwidth")), axis);
        const Value br = kw.value(QStringLiteral("binrange"));
        const std::vector<double> range = br.isList() && br.toList().size() == 2 && br.toList()[0].isList()
                                              ? value_to_array(br.toList()[size_t(axis)])
                                              : value_to_array(br);
        const bool discrete = perAxis(kw.value(QStringLiteral("discrete"), false), axis).truthy();
        return histogramEdges(x, w, bins, bw, range, discrete);
    };
    std::vector<double> allx, ally, allw;
    size_t nAll = 0;
    for (size_t i = 0; i < gx.size(); ++i) {
        allx.insert(allx.end(), gx[i].values.begin(), gx[i].values.end());
        ally.insert(ally.end(), gy[i].values.begin(), gy[i].values.end());
        allw.insert(allw.end(), gx[i].weights.begin(), gx[i].weights.end());
        nAll += gx[i].values.size();
    }
    const std::vector<double> commonX = edgesFor(0, allx, &allw), commonY = edgesFor(1, ally, &allw);

    struct Cells {
        std::vector<double> ex, ey;
        std::vector<std::vector<double>> h;   // [x bin][y bin]
    };
    auto bin = [](const std::vector<double> &e, double v) -> long {
        if (v < e.front() || v > e.back())
            return -1;
        if (v == e.back())
            return long(e.size()) - 2;
        return long(std::upper_bound(e.begin(), e.end(), v) - e.begin()) - 1;
    };
    auto computeOf = [&](const std::vector<double> &xs, const std::vector<double> &ys, const std::vector<double> &ws,
                         bool common) {
        Cells c;
        c.ex = common ? commonX : edgesFor(0, xs, &ws);
        c.ey = common ? commonY : edgesFor(1, ys, &ws);
        const size_t nx = c.ex.size() - 1, ny = c.ey.size() - 1;
        c.h.assign(nx, std::vector<double>(ny, 0.0));
        for (size_t k = 0; k < xs.size(); ++k) {
            const long bx = bin(c.ex, xs[k]), by = bin(c.ey, ys[k]);
            if (bx >= 0 && by >= 0)
                c.h[size_t(bx)][size_t(by)] += ws.empty() ? 1.0 : ws[k];
        }
        double sum = 0;
        for (const auto &row : c.h)
            sum += std::accumulate(row.begin(), row.end(), 0.0);
        for (size_t a = 0; a < nx; ++a)
            for (size_t b = 0; b < ny; ++b) {
                const double area = (c.ex[a + 1] - c.ex[a]) * (c.ey[b + 1] - c.ey[b]);
                double &v = c.h[a][b];
                if (stat == QLatin1String("frequency"))
                    v /= area;
                else if (stat == QLatin1String("density"))
                    v = sum > 0 ? v / sum / area : kNaN;
                else if (stat == QLatin1String("probability") || stat == QLatin1String("proportion"))
                    v = sum > 0 ? v / sum : kNaN;
                else if (stat == QLatin1String("percent"))
                    v = sum > 0 ? v / sum * 100 : kNaN;
            }
        return c;
    };
    std::vector<Cells> cells;
    for (size_t i = 0; i < gx.size(); ++i)
        cells.push_back(computeOf(gx[i].values, gy[i].values, gx[i].weights, commonBins));

    const bool commonColorNorm = !hue || commonNorm;
    std::optional<double> thresh;
    if (!threshV.isNull())
        thresh = threshV.asDouble();
    auto levelOf = [](const std::vector<std::vector<std::vector<double>>> &hs, double p) {
        std::vector<std::vector<double>> flat;
        for (const auto &h : hs)
            flat.insert(flat.end(), h.begin(), h.end());
        return quantile_to_level(flat, {p}).front();
    };
    // The colour scale common to the levels comes from the histogram of all the
    // data together, as seaborn's does.
    std::vector<std::vector<std::vector<double>>> full{computeOf(allx, ally, allw, true).h};
    if (!pthreshV.isNull() && commonColorNorm)
        thresh = levelOf(full, pthreshV.asDouble());
    std::optional<double> vmax;
    if (fullMax) {
        *fullMax = -kInf;
        for (const auto &h : full)
            for (const auto &row : h)
                for (double v : row)
                    if (std::isfinite(v))
                        *fullMax = std::max(*fullMax, v);
        return {};
    }
    if (commonColorNorm) {
        if (!pmaxV.isNull()) {
            vmax = levelOf(full, pmaxV.asDouble());
        } else if (kw.contains(QStringLiteral("vmax"))) {
            vmax = kw.value(QStringLiteral("vmax")).asDouble();
        } else if (gridVmax) {
            vmax = *gridVmax;
        } else {
            double m = -kInf;
            for (const auto &h : full)
                for (const auto &row : h)
                    for (double v : row)
                        if (std::isfinite(v))
                            m = std::max(m, v);
            if (std::isfinite(m))
                vmax = m;
        }
    }
    const double vmin = kw.value(QStringLiteral("vmin"), 0.0).asDouble(0.0);
    const Value colorV = kw.value(QStringLiteral("color"));
    const Rgba baseColor = colorV.isNull() ? to_rgba(QStringLiteral("C0")) : to_rgba(colorV);
    const std::vector<Rgba> levelCols = hue ? level_palette(kw.value(QStringLiteral("palette")), int(gx.size()), ax->rc())
                                            : std::vector<Rgba>{baseColor};
    Record meshKw;
    for (const auto &e : kw) {
        static const QStringList own = {"x", "y", "hue", "weights", "stat", "bins", "binwidth", "binrange", "discrete",
                                        "cumulative", "common_bins", "common_norm", "multiple", "element", "fill",
                                        "shrink", "kde", "kde_kws", "line_kws", "thresh", "pthresh", "pmax", "cbar",
                                        "cbar_ax", "cbar_kws", "color", "palette", "hue_order", "hue_norm", "legend",
                                        "cmap", "vmin", "vmax", "label", "log_scale"};
        if (!own.contains(e.first))
            meshKw.insert(e.first, e.second);
    }
    HistPlot res;
    for (size_t i = 0; i < cells.size(); ++i) {
        Cells &c = cells[i];
        res.levels.push_back(gx[i].level);
        if (gx[i].values.empty()) {
            res.heights2d.push_back({});
            continue;
        }
        if (stat != QLatin1String("count") && commonNorm && nAll > 0)
            for (auto &row : c.h)
                for (double &v : row)
                    v *= double(gx[i].values.size()) / double(nAll) * share;
        std::optional<double> levelVmax = vmax;
        if (!commonColorNorm && !pmaxV.isNull())
            levelVmax = levelOf({c.h}, pmaxV.asDouble());
        std::optional<double> levelThresh = thresh;
        if (!commonColorNorm && !pthreshV.isNull() && pthreshV.asDouble() != 0)
            levelThresh = levelOf({c.h}, pthreshV.asDouble());
        if (levelThresh)
            for (auto &row : c.h)
                for (double &v : row)
                    if (v <= *levelThresh)
                        v = kNaN;
        // The mesh takes rows of y and columns of x.
        const size_t nx = c.ex.size() - 1, ny = c.ey.size() - 1;
        Grid2D C(int(ny), int(nx), std::vector<double>(nx * ny));
        for (size_t a = 0; a < nx; ++a)
            for (size_t b = 0; b < ny; ++b)
                C(int(b), int(a)) = c.h[a][b];
        Record mk = meshKw;
        mk.insert(QStringLiteral("vmin"), vmin);
        if (levelVmax)
            mk.insert(QStringLiteral("vmax"), *levelVmax);
        const Value cmapV = kw.value(QStringLiteral("cmap"));
        if (!hue && cmapV.isText())
            mk.insert(QStringLiteral("cmap"), cmapV);
        if (logScale) {
            fromLog10(c.ex);
            fromLog10(c.ey);
        }
        QuadMesh *mesh = ax->pcolormesh(c.ex, c.ey, C, mk);
        if (hue || !cmapV.isText())
            mesh->set_cmap(ListedColormap(cmap_colors_from_color(levelCols[i])));
        if (levelThresh) {
            // Transparent cells leave the view its margins.
            mesh->sticky_x().clear();
            mesh->sticky_y().clear();
        }
        if (kw.value(QStringLiteral("cbar"), false).truthy())
            ax->get_figure()->colorbar(mesh, ax, subRecord(kw, "cbar_kws"));
        res.meshes.push_back(mesh);
        res.heights2d.push_back(c.h);
        res.edges = c.ex;
        res.yedges = c.ey;
    }
    if (logScale) {
        ax->set_xscale(QStringLiteral("log"));
        ax->set_yscale(QStringLiteral("log"));
    }
    ax->set_xlabel(xvar);
    ax->set_ylabel(yvar);
    if (hue && kw.value(QStringLiteral("legend"), true).truthy())
        addLegend(ax, gx, levelCols, hueName, true, 1.0);
    return res;
}

} // namespace

namespace {

// share: the part of the whole data that this axes shows (a facet of displot), by
// which the normalised stats are scaled under common_norm; 1 for a plot of its own.
// gridData: the values of the whole grid, over which a facet's curves are laid with
// common bins, as seaborn lays them.
HistPlot univariateHistplot(Axes *ax, const DataTable &data, const Record &kwIn, double share, const Group *gridData = nullptr)
{
    Record kw = kwIn;
    if (!kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull())
        return bivariateHistplot(ax, data, kw);
    bool vertical = true;
    const QString var = dataVar(kw, &vertical);
    QString hueName;
    std::vector<Group> groups = groupsOf(data, var, kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")),
                                         kw.value(QStringLiteral("weights")), &hueName);
    for (Group &g : groups)
        dropMissing(g);
    // A logarithmic value axis: bins and curves are made of the logarithms and drawn
    // back in the values, as seaborn's log_scale does (bins evenly spaced in the
    // values were drawn on the log axis, crowded at its top).
    const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
    Group gridLog;
    if (logScale) {
        for (Group &g : groups)
            toLog10(g);
        if (gridData) {
            gridLog = *gridData;
            toLog10(gridLog);
            gridData = &gridLog;
        }
    }
    const bool hue = !hueName.isEmpty() || groups.size() > 1;
    QString stat = kw.value(QStringLiteral("stat"), QStringLiteral("count")).asString();
    static const QStringList stats_ = {"count", "frequency", "density", "probability", "proportion", "percent"};
    if (!stats_.contains(stat))
        throw ValueError(QStringLiteral("The value for `stat` must be one of 'count', 'frequency', 'probability', "
                                        "'proportion', 'percent', 'density', but '%1' was passed.").arg(stat));
    const QString multiple = kw.value(QStringLiteral("multiple"), QStringLiteral("layer")).asString();
    const QString element = kw.value(QStringLiteral("element"), QStringLiteral("bars")).asString();
    if (!QStringList{"layer", "stack", "dodge", "fill"}.contains(multiple))
        throw ValueError(QStringLiteral("`multiple` must be one of 'layer', 'stack', 'dodge', 'fill', not '%1'").arg(multiple));
    if (!QStringList{"bars", "step", "poly"}.contains(element))
        throw ValueError(QStringLiteral("`element` must be one of 'bars', 'step', 'poly', not '%1'").arg(element));
    const bool fill = kw.value(QStringLiteral("fill"), true).truthy();
    const bool cumulative = kw.value(QStringLiteral("cumulative"), false).truthy();
    const bool commonBins = kw.value(QStringLiteral("common_bins"), true).truthy();
    const bool commonNorm = kw.value(QStringLiteral("common_norm"), true).truthy();
    const bool discrete = kw.value(QStringLiteral("discrete"), false).truthy();
    const double shrink = kw.value(QStringLiteral("shrink"), 1.0).asDouble(1.0);
    const bool kde = kw.value(QStringLiteral("kde"), false).truthy();
    const bool legendOn = kw.value(QStringLiteral("legend"), true).truthy();
    Value binsV = kw.value(QStringLiteral("bins"), QStringLiteral("auto"));
    const Value binwidthV = kw.value(QStringLiteral("binwidth"));
    const std::vector<double> binrange = value_to_array(kw.value(QStringLiteral("binrange")));
    // seaborn's own rule: weighted data with the "auto" bins take 10 bins (NumPy's
    // rules refuse weights).
    if (!kw.value(QStringLiteral("weights")).isNull() && binsV == Value(QStringLiteral("auto")) && binwidthV.isNull() && !discrete)
        binsV = 10;

    auto edgesFor = [&](const std::vector<double> &x, const std::vector<double> *w) {
        return histogramEdges(x, w, binsV, binwidthV, binrange, discrete);
    };
    std::vector<double> all, allw;
    for (const Group &g : groups) {
        all.insert(all.end(), g.values.begin(), g.values.end());
        allw.insert(allw.end(), g.weights.begin(), g.weights.end());
    }
    double whole = 0;
    for (const Group &g : groups)
        whole += total(g);
    HistPlot res;
    const std::vector<Rgba> colors = levelColors(ax, groups, kw, !hueName.isEmpty(), fill || element == QLatin1String("bars"));
    double defaultAlpha = 1.0;
    if (fill) {
        if (hue && multiple == QLatin1String("layer"))
            defaultAlpha = element == QLatin1String("bars") ? 0.5 : 0.25;
        else if (kde)
            defaultAlpha = 0.5;
        else
            defaultAlpha = 0.75;
    }
    const double alpha = kw.value(QStringLiteral("alpha"), defaultAlpha).asDouble(defaultAlpha);
    const std::vector<double> commonEdges = edgesFor(all, &allw);

    std::vector<std::vector<double>> heightsAll, edgesAll, widthsAll;
    std::vector<UniKde> kdes(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Group &g = groups[gi];
        const std::vector<double> edges = commonBins ? commonEdges : edgesFor(g.values, &g.weights);
        std::vector<double> h = stats::histogram(g.values, edges, g.weights.empty() ? nullptr : &g.weights);
        std::vector<double> widths;
        for (size_t k = 0; k + 1 < edges.size(); ++k)
            widths.push_back(edges[k + 1] - edges[k]);
        const double part = total(g);
        const double norm = hue && commonNorm ? whole : part;
        for (size_t k = 0; k < h.size(); ++k) {
            // A level's frequencies are scaled by its share of the data too, as
            // seaborn scales every stat but the count under common_norm.
            if (stat == QLatin1String("frequency"))
                h[k] = h[k] / widths[k] * (hue && commonNorm && whole > 0 ? part / whole : 1.0);
            else if (stat == QLatin1String("density"))
                h[k] = norm > 0 ? h[k] / norm / widths[k] : 0;
            else if (stat == QLatin1String("probability") || stat == QLatin1String("proportion"))
                h[k] = norm > 0 ? h[k] / norm : 0;
            else if (stat == QLatin1String("percent"))
                h[k] = norm > 0 ? h[k] / norm * 100 : 0;
            if (commonNorm && stat != QLatin1String("count"))
                h[k] *= share;
        }
        if (cumulative) {
            if (stat == QLatin1String("density") || stat == QLatin1String("frequency")) {
                double c = 0;
                for (size_t k = 0; k < h.size(); ++k) {
                    c += h[k] * widths[k];
                    h[k] = c;
                }
            } else {
                std::partial_sum(h.begin(), h.end(), h.begin());
            }
        }
        // A level without spread gets no curve, as seaborn skips it: the estimate of
        // equal values peaked at some 1e16 and the count axis went with it.
        if (kde && g.values.size() > 1 && !withoutSpread(g.values)) {
            Record kk = subRecord(kw, "kde_kws");
            if (!kk.contains(QStringLiteral("cut")))
                kk.insert(QStringLiteral("cut"), 0.0);
            kk.insert(QStringLiteral("cumulative"), cumulative);
            try {
                std::vector<double> grid;
                if (commonBins && gridData && !gridData->values.empty()) {
                    grid = univariateKde(*gridData, kk, nullptr).support;
                } else if (commonBins && groups.size() > 1) {
                    Group allg;
                    for (const Group &o : groups) {
                        allg.values.insert(allg.values.end(), o.values.begin(), o.values.end());
                        allg.weights.insert(allg.weights.end(), o.weights.begin(), o.weights.end());
                    }
                    grid = univariateKde(allg, kk, nullptr).support;
                }
                kdes[gi] = univariateKde(g, kk, grid.empty() ? nullptr : &grid);
                double histNorm = 0;
                if (cumulative)
                    histNorm = h.empty() ? 0 : *std::max_element(h.begin(), h.end());
                else
                    for (size_t k = 0; k < h.size(); ++k)
                        histNorm += h[k] * widths[k];
                // The curve (a density of its own level) takes the histogram's scale:
                // its area, or its top when cumulative.
                for (double &d : kdes[gi].density)
                    d *= histNorm;
            } catch (const ValueError &) {
                kdes[gi] = {};   // a group the estimator cannot take has no curve, as seaborn warns and skips
            }
        }
        if (logScale) {
            fromLog10(kdes[gi].support);
            std::vector<double> linear = edges;
            fromLog10(linear);
            for (size_t k = 0; k < widths.size(); ++k)
                widths[k] = linear[k + 1] - linear[k];
            heightsAll.push_back(h);
            edgesAll.push_back(linear);
            widthsAll.push_back(widths);
            continue;
        }
        heightsAll.push_back(h);
        edgesAll.push_back(edges);
        widthsAll.push_back(widths);
    }
    // Stacking and filling.
    std::vector<std::vector<double>> bottoms(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi)
        bottoms[gi].assign(heightsAll[gi].size(), 0.0);
    if ((multiple == QLatin1String("stack") || multiple == QLatin1String("fill")) && commonBins) {
        const size_t nb = heightsAll.empty() ? 0 : heightsAll[0].size();
        std::vector<double> sum(nb, 0.0);
        for (const auto &h : heightsAll)
            for (size_t k = 0; k < nb; ++k)
                sum[k] += h[k];
        std::vector<double> cum(nb, 0.0);
        // The last level at the bottom, the first on top, as seaborn stacks them.
        for (size_t gi = groups.size(); gi-- > 0;)
            for (size_t k = 0; k < nb; ++k) {
                double h = heightsAll[gi][k];
                if (multiple == QLatin1String("fill"))
                    h = sum[k] > 0 ? h / sum[k] : 0;
                bottoms[gi][k] = cum[k];
                heightsAll[gi][k] = h;
                cum[k] += h;
            }
    }
    res.edges = commonEdges;
    if (logScale)
        fromLog10(res.edges);
    res.levels.resize(groups.size());
    res.heights.resize(groups.size());
    res.bars.resize(element == QLatin1String("bars") ? groups.size() : 0);
    // seaborn's sticky edges: the stat axis from zero (and to one for "fill", which
    // also keeps the bins' extent without margins); for every element, not the bars only.
    const bool fillMultiple = multiple == QLatin1String("fill");
    const std::vector<double> statEdges = fillMultiple ? std::vector<double>{0.0, 1.0} : std::vector<double>{0.0};
    std::vector<double> dataEdges;
    if (fillMultiple) {
        double lo = kInf, top = -kInf, topWidth = 0;
        for (size_t gi = 0; gi < groups.size(); ++gi)
            for (size_t k = 0; k < widthsAll[gi].size(); ++k) {
                const double e = edgesAll[gi][k] + (1 - shrink) / 2 * widthsAll[gi][k];
                lo = std::min(lo, e);
                if (e > top) {
                    top = e;
                    topWidth = widthsAll[gi][k] * shrink;
                }
            }
        if (lo <= top)
            dataEdges = {lo, top + topWidth};
    }
    auto setSticky = [&](Artist *a) {
        (vertical ? a->sticky_y() : a->sticky_x()) = statEdges;
        (vertical ? a->sticky_x() : a->sticky_y()) = dataEdges;
    };
    // The bars of every level and the thinnest of them, for their outlines.
    std::vector<Rectangle *> allBars;
    double thinnest = kInf;
    // The last level first, so that the first one is drawn on top.
    for (size_t gr = groups.size(); gr-- > 0;) {
        const size_t gi = gr;
        const Group &g = groups[gi];
        res.levels[gi] = g.level;
        std::vector<double> edges(edgesAll[gi].begin(), edgesAll[gi].end() - 1), widths = widthsAll[gi];
        for (size_t k = 0; k < widths.size(); ++k) {
            edges[k] += (1 - shrink) / 2 * widths[k];
            widths[k] *= shrink;
        }
        if (multiple == QLatin1String("dodge") && groups.size() > 1) {
            for (size_t k = 0; k < widths.size(); ++k) {
                if (logScale) {
                    // Each level takes its part of the bin's logarithmic extent.
                    const double lo = std::log10(edges[k]), step = (std::log10(edges[k] + widths[k]) - lo) / double(groups.size());
                    edges[k] = std::pow(10.0, lo + step * double(gi));
                    widths[k] = std::pow(10.0, lo + step * double(gi + 1)) - edges[k];
                    continue;
                }
                widths[k] /= double(groups.size());
                edges[k] += widths[k] * double(gi);
            }
        }
        const std::vector<double> &h = heightsAll[gi];
        res.heights[gi] = h;
        Rgba face = colors[gi];
        face.a = alpha;
        if (element == QLatin1String("bars")) {
            Record bk;
            for (const auto &e : kw) {
                static const QStringList own = {"x", "y", "hue", "weights", "stat", "bins", "binwidth", "binrange",
                                                "discrete", "cumulative", "common_bins", "common_norm", "multiple",
                                                "element", "fill", "shrink", "kde", "kde_kws", "line_kws", "color",
                                                "palette", "hue_order", "hue_norm", "legend", "alpha", "label", "log_scale"};
                if (!own.contains(e.first))
                    bk.insert(e.first, e.second);
            }
            if (fill) {
                bk.insert(QStringLiteral("facecolor"), rgbaValue(face));
                if (!bk.contains(QStringLiteral("edgecolor")) && !bk.contains(QStringLiteral("ec")))
                    bk.insert(QStringLiteral("edgecolor"), ax->rc().get(QStringLiteral("patch.edgecolor")));
            } else {
                bk.insert(QStringLiteral("facecolor"), QStringLiteral("none"));
                bk.insert(QStringLiteral("edgecolor"), rgbaValue(face));
            }
            bk.insert(QStringLiteral("align"), QStringLiteral("edge"));
            if (!hue && kw.contains(QStringLiteral("label")))
                bk.insert(QStringLiteral("label"), kw.value(QStringLiteral("label")));
            BarContainer *bc = vertical ? ax->bar(edges, h, Value(NumArray(widths)), Value(NumArray(bottoms[gi])), bk)
                                        : ax->barh(edges, h, Value(NumArray(widths)), Value(NumArray(bottoms[gi])), bk);
            for (Rectangle *r : bc->patches)
                setSticky(r);
            for (double w : widths)
                thinnest = std::min(thinnest, w);
            allBars.insert(allBars.end(), bc->patches.begin(), bc->patches.end());
            res.bars[gi] = bc;
        } else {
            // Step or polygon outline over the bins.
            std::vector<double> px, py, pb;
            for (size_t k = 0; k < h.size(); ++k) {
                if (element == QLatin1String("step")) {
                    px.insert(px.end(), {edges[k], edges[k] + widths[k]});
                    py.insert(py.end(), {h[k] + bottoms[gi][k], h[k] + bottoms[gi][k]});
                    pb.insert(pb.end(), {bottoms[gi][k], bottoms[gi][k]});
                } else {
                    px.push_back(edges[k] + widths[k] / 2);
                    py.push_back(h[k] + bottoms[gi][k]);
                    pb.push_back(bottoms[gi][k]);
                }
            }
            if (fill) {
                Record fk{{"facecolor", rgbaValue(face)}, {"edgecolor", rgbaValue(colors[gi])}};
                res.fills.push_back(vertical ? ax->fill_between(px, Value(NumArray(pb)), Value(NumArray(py)), fk)
                                             : ax->fill_betweenx(px, Value(NumArray(pb)), Value(NumArray(py)), fk));
                setSticky(res.fills.back());
            } else {
                res.lines.push_back(vertical ? ax->plot(px, py, QString(), {{"color", rgbaValue(face)}})
                                             : ax->plot(py, px, QString(), {{"color", rgbaValue(face)}}));
                setSticky(res.lines.back());
            }
        }
        if (kde && !kdes[gi].support.empty()) {
            Record lk = subRecord(kw, "line_kws");
            lk.insert(QStringLiteral("color"), rgbaValue(colors[gi]));
            Line2D *l = vertical ? ax->plot(kdes[gi].support, kdes[gi].density, QString(), lk)
                                 : ax->plot(kdes[gi].density, kdes[gi].support, QString(), lk);
            (vertical ? l->sticky_y() : l->sticky_x()) = {0.0};
            res.kde_lines.push_back(l);
        }
    }
    if (!allBars.empty() && !kw.contains(QStringLiteral("linewidth")) && !kw.contains(QStringLiteral("lw"))) {
        // A tenth of the thinnest bar of all levels on the axes as drawn, at most the
        // patch width (1.5 times unfilled), once all levels are drawn as seaborn sets
        // it: set per level, each asked the axes for its limits again, and a hue of
        // many levels took minutes.
        const Bbox bb = ax->bbox();
        const auto lim = vertical ? ax->get_xlim() : ax->get_ylim();
        const double span = std::fabs(lim.second - lim.first);
        const double pixels = (vertical ? bb.width() : bb.height());
        const double pts = span > 0 ? thinnest / span * pixels * 72.0 / ax->get_figure()->get_dpi() : 1.0;
        for (Rectangle *r : allBars) {
            double lw = std::min(0.1 * pts, fill ? r->get_linewidth() : r->get_linewidth() * 1.5);
            if (!fill)
                lw = std::max(lw, 0.5);
            r->set_linewidth(lw);
        }
    }
    if (logScale)
        vertical ? ax->set_xscale(QStringLiteral("log")) : ax->set_yscale(QStringLiteral("log"));
    setLabels(ax, vertical, var, capitalized(stat == QLatin1String("proportion") ? stat : stat));
    if (!hueName.isEmpty() && legendOn)
        addLegend(ax, groups, colors, hueName, fill || element == QLatin1String("bars"), alpha);
    return res;
}

} // namespace

HistPlot histplot(Axes *ax, const DataTable &data, const Record &kw)
{
    HistPlot out = univariateHistplot(ax, data, kw, 1.0);
    axesTextsAsTyped(ax);
    return out;
}

// ---------------------------------------------------------------------------
// kdeplot

namespace {

// What the facets of a grid share: the facet's part of the whole data and the
// contour levels from the densities of all facets; fits, the facet's estimates made
// when the levels were worked out (fitsOnly: only those are made, nothing is drawn).
struct FacetDensity {
    double share = 1.0;
    std::optional<std::vector<double>> levels;
    std::vector<std::optional<Kde2d>> fits;
    bool fitsOnly = false;
};

KdePlot bivariateKde(Axes *ax, const DataTable &data, const Record &kw, FacetDensity *facet = nullptr)
{
    const QString xv = kw.value(QStringLiteral("x")).asString(), yv = kw.value(QStringLiteral("y")).asString();
    const std::vector<double> &x = data.numbers(xv), &y = data.numbers(yv);
    const Value hueV = kw.value(QStringLiteral("hue"));
    QStringList levelsHue;
    QStringList cats;
    if (!hueV.isNull()) {
        levelsHue = levelOrder(data, hueV.asString(), kw.value(QStringLiteral("hue_order")));
        cats = data.categories(hueV.asString());
    } else {
        levelsHue << QString();
    }
    const bool fill = kw.value(QStringLiteral("fill"), false).truthy();
    const bool commonNorm = kw.value(QStringLiteral("common_norm"), true).truthy();
    const double thresh = kw.value(QStringLiteral("thresh"), 0.05).asDouble(0.05);
    const Value levelsV = kw.value(QStringLiteral("levels"), 10);
    std::vector<double> iso;
    if (levelsV.isNumber()) {
        iso = stats::linspace(thresh, 1.0, size_t(std::max<qint64>(1, levelsV.asInt())));
    } else {
        iso = value_to_array(levelsV);
        for (double v : iso)
            if (v < 0 || v > 1)
                throw ValueError(QStringLiteral("levels must be in [0, 1]"));
    }
    std::vector<Group> groups;
    for (const QString &lvl : levelsHue)
        groups.push_back({lvl, {}, {}});
    // log_scale: the estimate of the logarithms of both values, as seaborn's; rows
    // without a logarithm of either (zero or below) are left out.
    const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
    std::vector<std::vector<double>> gy(groups.size());
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            continue;
        if (logScale && !(x[i] > 0 && y[i] > 0))
            continue;
        for (size_t g = 0; g < groups.size(); ++g)
            if (hueV.isNull() || cats.value(int(i)) == groups[g].level) {
                groups[g].values.push_back(logScale ? std::log10(x[i]) : x[i]);
                gy[g].push_back(logScale ? std::log10(y[i]) : y[i]);
            }
    }
    size_t whole = 0;
    for (const Group &g : groups)
        whole += g.values.size();
    KdePlot res;
    std::vector<std::optional<Kde2d>> fits(groups.size());
    if (facet && !facet->fitsOnly && facet->fits.size() == groups.size()) {
        fits = std::move(facet->fits);
    } else {
        for (size_t g = 0; g < groups.size(); ++g) {
            // A level without spread along either axis has no estimate: seaborn skips it.
            if (groups[g].values.size() < 3 || withoutSpread(groups[g].values) || withoutSpread(gy[g]))
                continue;
            fits[g] = kde2d(groups[g].values, gy[g], kw);
            const double part = !hueV.isNull() && commonNorm ? double(groups[g].values.size()) / double(whole) : 1.0;
            const double scale = part * (facet && commonNorm ? facet->share : 1.0);
            if (scale != 1.0)
                for (auto &row : fits[g]->density)
                    for (double &d : row)
                        d *= scale;
        }
        if (facet && facet->fitsOnly) {
            facet->fits = std::move(fits);
            return res;
        }
    }
    const std::vector<Rgba> colors = levelColors(ax, groups, kw, !hueV.isNull(), fill);
    // Under common_norm the hue levels share their contour levels, the proportions of
    // the mass of all of them together, as seaborn draws them (each level had levels
    // of its own, so a small level showed as many contours as the largest); the
    // facets of a grid share those of all their levels.
    std::optional<std::vector<double>> sharedLevels;
    if (facet && facet->levels) {
        sharedLevels = facet->levels;
    } else if (!hueV.isNull() && commonNorm) {
        std::vector<std::vector<double>> all;
        for (const auto &f : fits)
            if (f)
                all.insert(all.end(), f->density.begin(), f->density.end());
        if (!all.empty())
            sharedLevels = quantile_to_level(all, iso);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        res.levels.push_back(groups[g].level);
        if (!fits[g])
            continue;
        const Kde2d &k = *fits[g];
        std::vector<double> lv = sharedLevels ? *sharedLevels : quantile_to_level(k.density, iso);
        std::sort(lv.begin(), lv.end());
        lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
        res.iso_levels.push_back(lv);
        List lvList;
        for (double v : lv)
            lvList.push_back(v);
        std::vector<double> flat;
        for (const auto &row : k.density)
            flat.insert(flat.end(), row.begin(), row.end());
        const Grid2D Z(int(k.yy.size()), int(k.xx.size()), flat);
        Record ck;
        if (fill) {
            // The bands take seaborn's sequential map of the level's colour (light to
            // dark in HUSL), each at its layer, the middle of its two levels, scaled
            // from the lowest level to the highest as a filled contour's norm scales
            // them (a tint ramp up to the colour itself was lighter than seaborn's).
            const std::vector<Rgba> cmap = cmap_colors_from_color(colors[g]);
            List cl;
            const size_t nb = lv.size() > 1 ? lv.size() - 1 : 1;
            std::vector<double> layers;
            for (size_t b = 0; b < nb; ++b)
                layers.push_back(lv.size() > 1 ? 0.5 * (lv[b] + lv[b + 1]) : lv.empty() ? 0.0 : lv[0]);
            const double lo = lv.empty() ? 0.0 : lv.front(), hi = lv.empty() ? 0.0 : lv.back();
            for (double layer : layers) {
                const double t = hi > lo ? (layer - lo) / (hi - lo) : 0.0;
                const size_t at = size_t(std::clamp(std::floor(t * double(cmap.size())), 0.0, double(cmap.size() - 1)));
                const Rgba c = cmap[at];
                cl.push_back(List{c.r, c.g, c.b});
            }
            ck.insert(QStringLiteral("colors"), cl);
        } else {
            ck.insert(QStringLiteral("colors"), rgbaValue(colors[g]));
        }
        for (const char *key : {"linewidths", "linestyles", "alpha", "zorder"})
            if (kw.contains(QLatin1String(key)))
                ck.insert(QLatin1String(key), kw.value(QLatin1String(key)));
        std::vector<double> cx = k.xx, cy = k.yy;
        if (logScale) {
            fromLog10(cx);
            fromLog10(cy);
        }
        res.contours.push_back(fill ? ax->contourf(cx, cy, Z, lvList, ck) : ax->contour(cx, cy, Z, lvList, ck));
    }
    if (logScale) {
        ax->set_xscale(QStringLiteral("log"));
        ax->set_yscale(QStringLiteral("log"));
    }
    if (ax->get_xlabel().isEmpty())
        ax->set_xlabel(xv);
    if (ax->get_ylabel().isEmpty())
        ax->set_ylabel(yv);
    if (!hueV.isNull() && kw.value(QStringLiteral("legend"), true).truthy())
        addLegend(ax, groups, colors, hueV.asString(), fill, 1.0);
    return res;
}

} // namespace

std::vector<double> quantile_to_level(const std::vector<std::vector<double>> &density, const std::vector<double> &isoprop)
{
    std::vector<double> values;
    for (const auto &row : density)
        values.insert(values.end(), row.begin(), row.end());
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    const double total = std::accumulate(values.begin(), values.end(), 0.0);
    std::vector<double> cum(sorted.size());
    double c = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        c += sorted[i];
        cum[i] = c / total;
    }
    std::vector<double> out;
    for (double p : isoprop) {
        // searchsorted (left) of 1 - p in the running proportions, clipped.
        size_t idx = size_t(std::lower_bound(cum.begin(), cum.end(), 1 - p) - cum.begin());
        idx = std::min(idx, sorted.size() - 1);
        out.push_back(sorted[idx]);
    }
    return out;
}

namespace {

// share as for univariateHistplot: the densities of a facet are scaled by it.
KdePlot univariateKdeplot(Axes *ax, const DataTable &data, const Record &kw, double share)
{
    bool vertical = true;
    const QString var = dataVar(kw, &vertical);
    QString hueName;
    std::vector<Group> groups = groupsOf(data, var, kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")),
                                         kw.value(QStringLiteral("weights")), &hueName);
    for (Group &g : groups)
        dropMissing(g);
    // A logarithmic value axis: the estimate is made of the logarithms, as seaborn's
    // log_scale makes it, and its support drawn back in the values.
    const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
    if (logScale)
        for (Group &g : groups)
            toLog10(g);
    const bool hue = !hueName.isEmpty() || groups.size() > 1;
    const bool commonNorm = kw.value(QStringLiteral("common_norm"), true).truthy();
    const QString multiple = kw.value(QStringLiteral("multiple"), QStringLiteral("layer")).asString();
    // Stacked and filled levels are filled areas unless fill says otherwise, as in seaborn.
    const Value fillV = kw.value(QStringLiteral("fill"));
    const bool fill = fillV.isNull() ? multiple == QLatin1String("stack") || multiple == QLatin1String("fill") : fillV.truthy();
    // Stacked or filled levels always share the grid, as in seaborn.
    const bool commonGrid = kw.value(QStringLiteral("common_grid"), false).truthy()
                            || (hue && (multiple == QLatin1String("stack") || multiple == QLatin1String("fill")));
    const std::vector<Rgba> colors = levelColors(ax, groups, kw, !hueName.isEmpty(), fill);
    double whole = 0;
    for (const Group &g : groups)
        whole += total(g);
    std::vector<double> common;
    if (commonGrid && groups.size() > 1) {
        Group all;
        for (const Group &g : groups) {
            all.values.insert(all.values.end(), g.values.begin(), g.values.end());
            all.weights.insert(all.weights.end(), g.weights.begin(), g.weights.end());
        }
        common = univariateKde(all, kw, nullptr).support;
    }
    KdePlot res;
    std::vector<UniKde> fits(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        // seaborn skips (and warns about) a level with too few points or without
        // spread: its estimate cannot be made, and the other levels are still drawn
        // (a level of equal values refused the whole figure).
        if (groups[gi].values.size() < 2 || withoutSpread(groups[gi].values))
            continue;
        fits[gi] = univariateKde(groups[gi], kw, common.empty() ? nullptr : &common);
        if (hue && commonNorm)
            for (double &d : fits[gi].density)
                d *= total(groups[gi]) / whole;
        if (commonNorm)
            for (double &d : fits[gi].density)
                d *= share;
    }
    std::vector<std::vector<double>> base(groups.size());
    if ((multiple == QLatin1String("stack") || multiple == QLatin1String("fill")) && groups.size() > 1) {
        if (common.empty())
            throw ValueError(QStringLiteral("multiple='%1' needs common_grid=True").arg(multiple));
        std::vector<double> sum(common.size(), 0.0), cum(common.size(), 0.0);
        for (const UniKde &f : fits)
            for (size_t k = 0; k < f.density.size(); ++k)
                sum[k] += f.density[k];
        // The last level at the bottom, the first on top, as seaborn stacks them.
        for (size_t gi = fits.size(); gi-- > 0;) {
            base[gi] = cum;
            for (size_t k = 0; k < fits[gi].density.size(); ++k) {
                if (multiple == QLatin1String("fill"))
                    fits[gi].density[k] = sum[k] > 0 ? fits[gi].density[k] / sum[k] : 0;
                cum[k] += fits[gi].density[k];
                fits[gi].density[k] = cum[k];
            }
        }
    }
    Record lineKw;
    for (const char *k : {"linewidth", "lw", "linestyle", "ls", "label"})
        if (kw.contains(QLatin1String(k)))
            lineKw.insert(QLatin1String(k), kw.value(QLatin1String(k)));
    const double alpha = kw.value(QStringLiteral("alpha"), fill ? 0.25 : 1.0).asDouble();
    if (logScale)
        for (UniKde &f : fits)
            fromLog10(f.support);
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        res.levels.push_back(groups[gi].level);
        res.support.push_back(fits[gi].support);
        res.density.push_back(fits[gi].density);
    }
    // The last level is drawn first and the first on top, as seaborn draws them (the
    // last level's fill lay over the others); lines and fills stay in level order.
    std::vector<Line2D *> lineOf(groups.size(), nullptr);
    std::vector<PolyCollection *> fillOf(groups.size(), nullptr);
    for (size_t gi = groups.size(); gi-- > 0;) {
        if (fits[gi].support.empty())
            continue;
        const std::vector<double> &s = fits[gi].support, &d = fits[gi].density;
        if (fill) {
            Rgba f = colors[gi];
            f.a = alpha;
            const Value lo = base[gi].empty() ? Value(0.0) : Value(NumArray(base[gi]));
            Record fk{{"facecolor", rgbaValue(f)}, {"edgecolor", rgbaValue(colors[gi])}};
            fk.update(lineKw);
            PolyCollection *pc = vertical ? ax->fill_between(s, lo, Value(NumArray(d)), fk)
                                          : ax->fill_betweenx(s, lo, Value(NumArray(d)), fk);
            (vertical ? pc->sticky_y() : pc->sticky_x()) = {0.0};
            fillOf[gi] = pc;
        } else {
            Record lk = lineKw;
            Rgba c = colors[gi];
            c.a = alpha;
            lk.insert(QStringLiteral("color"), rgbaValue(c));
            Line2D *l = vertical ? ax->plot(s, d, QString(), lk) : ax->plot(d, s, QString(), lk);
            (vertical ? l->sticky_y() : l->sticky_x()) = {0.0};
            lineOf[gi] = l;
        }
    }
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        if (lineOf[gi])
            res.lines.push_back(lineOf[gi]);
        if (fillOf[gi])
            res.fills.push_back(fillOf[gi]);
    }
    if (logScale)
        vertical ? ax->set_xscale(QStringLiteral("log")) : ax->set_yscale(QStringLiteral("log"));
    setLabels(ax, vertical, var, QStringLiteral("Density"));
    if (!hueName.isEmpty() && kw.value(QStringLiteral("legend"), true).truthy())
        addLegend(ax, groups, colors, hueName, fill, alpha);
    return res;
}

} // namespace

KdePlot kdeplot(Axes *ax, const DataTable &data, const Record &kw)
{
    KdePlot out = !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull()
                      ? bivariateKde(ax, data, kw)
                      : univariateKdeplot(ax, data, kw, 1.0);
    axesTextsAsTyped(ax);
    return out;
}

namespace {

// The Gaussian estimate of equally weighted points (x, y) with kernel covariance cov
// (row-major 2 x 2) on the grid xx by yy (evenly spaced), row by row (y) then along
// x: what the estimator's evaluate gives at those points. Along a grid row the
// kernel of one point is a Gaussian in x, so from its largest value outwards each
// next value is the last times a ratio that shrinks by a fixed factor: two
// multiplications per cell in place of an exponential. A row stops where the kernel
// falls below 1e-300 (or starts there: nothing of it is added), and the points are
// shared out among threads, each with its own sums.
std::vector<double> gridDensity(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &cov,
                                const std::vector<double> &xx, const std::vector<double> &yy)
{
    const size_t nx = xx.size(), ny = yy.size(), n = x.size();
    const double det = cov[0] * cov[3] - cov[1] * cov[2];
    const double ia = cov[3] / det, ib = -cov[1] / det, ic = cov[0] / det;
    const double norm = 2 * M_PI * std::sqrt(det) * double(n);
    const double h = nx > 1 ? (xx.back() - xx.front()) / double(nx - 1) : 1.0;
    const double shrink = std::exp(-ia * h * h);
    constexpr double tiny = 1e-300;
    // Beyond this half-quadratic form the kernel is below tiny.
    const double far = -std::log(tiny);
    const unsigned threads = std::max(1u, std::min(8u, std::min(std::thread::hardware_concurrency(), unsigned(n / 2000 + 1))));
    std::vector<std::vector<double>> sums(threads, std::vector<double>(nx * ny, 0.0));
    // The pool's threads stop on the caller's flag; the caller throws.
    const std::atomic<bool> *stop = stats::InterruptScope::current();
    auto work = [&](unsigned t) {
        std::vector<double> &acc = sums[t];
        for (size_t i = t; i < n; i += threads) {
            if ((i / threads) % 1024 == 0 && stats::interrupted(stop)) return;
            for (size_t r = 0; r < ny; ++r) {
                const double dy = yy[r] - y[i];
                // Along the row q(dx) = ia dx^2 + 2 ib dx dy + ic dy^2 is least at
                // dx = -ib dy / ia.
                const double qmin = (ic - ib * ib / ia) * dy * dy;
                if (0.5 * qmin > far) continue;
                const double xpeak = x[i] - ib * dy / ia;
                double kpos = nx > 1 ? std::round((xpeak - xx.front()) / h) : 0;
                const size_t k0 = size_t(std::clamp(kpos, 0.0, double(nx - 1)));
                const double dx0 = xx[k0] - x[i];
                const double e0 = std::exp(-0.5 * (ia * dx0 * dx0 + 2 * ib * dx0 * dy + ic * dy * dy));
                double *row = acc.data() + r * nx;
                row[k0] += e0;
                const double slope = (ia * dx0 + ib * dy) * h;
                double e = e0, ratio = std::exp(-slope - 0.5 * ia * h * h);
                for (size_t k = k0 + 1; k < nx; ++k) {
                    e *= ratio;
                    if (e < tiny) break;
                    row[k] += e;
                    ratio *= shrink;
                }
                e = e0;
                ratio = std::exp(slope - 0.5 * ia * h * h);
                for (size_t k = k0; k-- > 0;) {
                    e *= ratio;
                    if (e < tiny) break;
                    row[k] += e;
                    ratio *= shrink;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread &th : pool)
        th.join();
    stats::check_interrupt(stop);
    std::vector<double> out(nx * ny, 0.0);
    for (const std::vector<double> &part : sums)
        for (size_t j = 0; j < out.size(); ++j)
            out[j] += part[j];
    for (double &v : out)
        v /= norm;
    return out;
}

// The probability that a standard bivariate normal of correlation r lies above h and
// above k (Genz's BVNU, after Drezner and Wesolowsky), which SciPy's box integral of a
// two-dimensional kernel density sums over its kernels.
double bvnu(double h, double k, double r)
{
    static const double w[3][10] = {
        {0.1713244923791705, 0.3607615730481384, 0.4679139345726904},
        {0.04717533638651177, 0.1069393259953183, 0.1600783285433464, 0.2031674267230659, 0.2334925365383547,
         0.2491470458134029},
        {0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475, 0.1019301198172404,
         0.1181945319615184, 0.1316886384491766, 0.1420961093183821, 0.1491729864726037, 0.1527533871307259}};
    static const double x[3][10] = {
        {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970},
        {-0.9815606342467191, -0.9041172563704750, -0.7699026741943050, -0.5873179542866171, -0.3678314989981802,
         -0.1252334085114692},
        {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188, -0.7463319064601508,
         -0.6360536807265150, -0.5108670019508271, -0.3737060887154196, -0.2277858511416451, -0.07652652113349733}};
    const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    const double twopi = 2 * M_PI;
    int ng, lg;
    if (std::fabs(r) < 0.3) {
        ng = 0;
        lg = 3;
    } else if (std::fabs(r) < 0.75) {
        ng = 1;
        lg = 6;
    } else {
        ng = 2;
        lg = 10;
    }
    double hk = h * k, bvn = 0;
    if (std::fabs(r) < 0.925) {
        const double hs = (h * h + k * k) / 2, asr = std::asin(r);
        for (int i = 0; i < lg; ++i) {
            double sn = std::sin(asr * (x[ng][i] + 1) / 2);
            bvn += w[ng][i] * std::exp((sn * hk - hs) / (1 - sn * sn));
            sn = std::sin(asr * (-x[ng][i] + 1) / 2);
            bvn += w[ng][i] * std::exp((sn * hk - hs) / (1 - sn * sn));
        }
        return bvn * asr / (2 * twopi) + phi(-h) * phi(-k);
    }
    if (r < 0) {
        k = -k;
        hk = -hk;
    }
    if (std::fabs(r) < 1) {
        const double as = (1 - r) * (1 + r);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4 - hk) / 8, d = (12 - hk) / 16;
        bvn = a * std::exp(-(bs / as + hk) / 2) * (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
        if (hk > -160) {
            const double b = std::sqrt(bs);
            bvn -= std::exp(-hk / 2) * std::sqrt(twopi) * phi(-b / a) * b * (1 - c * bs * (1 - d * bs / 5) / 3);
        }
        a /= 2;
        for (int i = 0; i < lg; ++i) {
            for (double is : {-1.0, 1.0}) {
                double xs = a * (is * x[ng][i] + 1);
                xs *= xs;
                const double rs = std::sqrt(1 - xs);
                bvn += a * w[ng][i]
                       * (std::exp(-bs / (2 * xs) - hk / (1 + rs)) / rs - std::exp(-(bs / xs + hk) / 2) * (1 + c * xs * (1 + d * xs)));
            }
        }
        bvn = -bvn / twopi;
    }
    if (r > 0) return bvn + phi(-std::max(h, k));
    bvn = -bvn;
    if (k > h) bvn += phi(k) - phi(h);
    return bvn;
}

// The kernel density's mass from the grid's lowest corner up to each grid point, as
// SciPy's integrate_box gives it (rows along y, as the density grid): the cumulative
// surface of a bivariate density. Each kernel's mass of a box is the sum of four upper
// tail integrals; a tail more than 9 kernel widths out (below 1e-19) is taken as 0 or
// as the whole, so only the points near a kernel work out a bivariate integral.
std::vector<double> gridCumulative(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &cov,
                                   const std::vector<double> &xx, const std::vector<double> &yy)
{
    constexpr double far = 9.0;
    const size_t nx = xx.size(), ny = yy.size(), n = x.size();
    const double sx = std::sqrt(cov[0]), sy = std::sqrt(cov[3]);
    const double r = cov[1] / (sx * sy);
    std::vector<double> out(nx * ny, 0.0);
    // The pool's threads stop on the caller's flag; the caller throws.
    const std::atomic<bool> *stop = stats::InterruptScope::current();
    const unsigned threads = std::max(1u, std::min(8u, std::min(std::thread::hardware_concurrency(), unsigned(ny / 8 + 1))));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            std::vector<double> u1(nx), right(nx);
            for (size_t p = 0; p < n; ++p) {
                if (p % 64 == 0 && stats::interrupted(stop)) return;
                const double l1 = (xx.front() - x[p]) / sx, l2 = (yy.front() - y[p]) / sy;
                const double whole = bvnu(l1, l2, r);
                // The first column whose point is not far below the kernel, and the upper
                // tails beyond each column (none past far above it).
                size_t first = nx;
                for (size_t c = 0; c < nx; ++c) {
                    u1[c] = (xx[c] - x[p]) / sx;
                    if (u1[c] >= -far && first == nx) first = c;
                    right[c] = u1[c] >= -far && u1[c] <= far ? bvnu(u1[c], l2, r) : 0.0;
                }
                for (size_t row = t; row < ny; row += threads) {
                    const double u2 = (yy[row] - y[p]) / sy;
                    if (u2 < -far) continue;
                    double *line = out.data() + row * nx;
                    const double top = bvnu(l1, u2, r);
                    for (size_t c = first; c < nx; ++c) {
                        const double both = u2 <= far && u1[c] <= far ? bvnu(u1[c], u2, r) : 0.0;
                        line[c] += whole - right[c] - top + both;
                    }
                }
            }
            for (size_t row = t; row < ny; row += threads)
                for (size_t c = 0; c < nx; ++c)
                    out[row * nx + c] /= double(n);
        });
    for (std::thread &th : pool)
        th.join();
    stats::check_interrupt(stop);
    return out;
}

} // namespace

Kde2d kde2d(const std::vector<double> &xIn, const std::vector<double> &yIn, const Record &kw)
{
    std::vector<double> x, y;
    for (size_t i = 0; i < std::min(xIn.size(), yIn.size()); ++i)
        if (std::isfinite(xIn[i]) && std::isfinite(yIn[i])) {
            x.push_back(xIn[i]);
            y.push_back(yIn[i]);
        }
    stats::GaussianKDE kde(std::vector<std::vector<double>>{x, y}, kw.value(QStringLiteral("bw_method"), QStringLiteral("scott")));
    kde.set_bandwidth(kde.factor() * kw.value(QStringLiteral("bw_adjust"), 1.0).asDouble(1.0));
    const double cut = kw.value(QStringLiteral("cut"), 3.0).asDouble(3.0);
    const size_t n = size_t(kw.value(QStringLiteral("gridsize"), 200).asInt(200));
    const auto &cov = kde.covariance();
    Kde2d out;
    auto support = [&](const std::vector<double> &v, double sd) {
        const double mn = *std::min_element(v.begin(), v.end()), mx = *std::max_element(v.begin(), v.end());
        return stats::linspace(mn - sd * cut, mx + sd * cut, n);
    };
    out.xx = support(x, std::sqrt(cov[0]));
    out.yy = support(y, std::sqrt(cov[3]));
    // cumulative: the mass below and left of each point, as seaborn's estimate gives it
    // (the check box of the density figure was left unread for two variables, and the
    // plain density drawn). seaborn fills its grid with x along the rows and draws it
    // with y along them, which shows the surface mirrored about the diagonal of the
    // grid; here each point holds its own mass.
    const std::vector<double> d = kw.value(QStringLiteral("cumulative"), false).truthy()
                                      ? gridCumulative(x, y, cov, out.xx, out.yy)
                                      : gridDensity(x, y, cov, out.xx, out.yy);
    for (size_t r = 0; r < n; ++r)
        out.density.emplace_back(d.begin() + long(r * n), d.begin() + long((r + 1) * n));
    return out;
}

// ---------------------------------------------------------------------------
// ecdfplot, rugplot

std::vector<Line2D *> ecdfplot(Axes *ax, const DataTable &data, const Record &kw)
{
    if (!kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull())
        throw NotImplementedError(QStringLiteral("Bivariate ECDF plots are not implemented"));
    bool vertical = true;
    const QString var = dataVar(kw, &vertical);
    QString hueName;
    std::vector<Group> groups = groupsOf(data, var, kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")),
                                         kw.value(QStringLiteral("weights")), &hueName);
    // Missing and infinite values are left out, as seaborn drops them: counted, they
    // raised the count's top (and a complementary curve's start) above the curve.
    for (Group &g : groups)
        dropMissing(g);
    const QString stat = kw.value(QStringLiteral("stat"), QStringLiteral("proportion")).asString();
    const bool complementary = kw.value(QStringLiteral("complementary"), false).truthy();
    const std::vector<Rgba> colors = levelColors(ax, groups, kw, !hueName.isEmpty());
    Record lineKw;
    for (const auto &e : kw) {
        static const QStringList own = {"x", "y", "hue", "weights", "stat", "complementary", "color", "palette",
                                        "hue_order", "legend", "log_scale"};
        if (!own.contains(e.first))
            lineKw.insert(e.first, e.second);
    }
    // The last level first, the first on top, as seaborn draws them; the lines are
    // handed back in level order.
    std::vector<Line2D *> out(groups.size(), nullptr);
    for (size_t gi = groups.size(); gi-- > 0;) {
        const stats::Ecdf e = stats::ecdf(groups[gi].values, groups[gi].weights, stat, complementary);
        // From the start value at the first observation, as seaborn's -inf start.
        std::vector<double> xs{e.x.empty() ? 0.0 : e.x.front()}, ys{complementary ? (stat == QLatin1String("count")
                                                                                           ? total(groups[gi])
                                                                                           : stat == QLatin1String("percent") ? 100.0 : 1.0)
                                                                               : 0.0};
        xs.insert(xs.end(), e.x.begin(), e.x.end());
        ys.insert(ys.end(), e.y.begin(), e.y.end());
        Record lk = lineKw;
        lk.insert(QStringLiteral("color"), rgbaValue(colors[gi]));
        lk.insert(QStringLiteral("drawstyle"), QStringLiteral("steps-post"));
        Line2D *l = vertical ? ax->plot(xs, ys, QString(), lk) : ax->plot(ys, xs, QString(), lk);
        // The top is worked out first: GCC 12 assigned the count (the last choice)
        // when the comparisons stood in the braced list given to the conditional.
        const double top = stat == QLatin1String("proportion") ? 1.0 : stat == QLatin1String("percent") ? 100.0 : total(groups[gi]);
        std::vector<double> &statSticky = vertical ? l->sticky_y() : l->sticky_x();
        statSticky = {0.0, top};
        out[gi] = l;
    }
    // The cumulative proportions do not change with the logarithms: only the axis does.
    if (kw.value(QStringLiteral("log_scale"), false).truthy())
        vertical ? ax->set_xscale(QStringLiteral("log")) : ax->set_yscale(QStringLiteral("log"));
    setLabels(ax, vertical, var, capitalized(stat));
    if (!hueName.isEmpty() && kw.value(QStringLiteral("legend"), true).truthy())
        addLegend(ax, groups, colors, hueName, false, 1.0);
    axesTextsAsTyped(ax);
    return out;
}

std::vector<LineCollection *> rugplot(Axes *ax, const DataTable &data, const Record &kw)
{
    const double height = kw.value(QStringLiteral("height"), 0.025).asDouble(0.025);
    const bool expand = kw.value(QStringLiteral("expand_margins"), true).truthy();
    // With x and y both given the rugs mark the points of the pair, the rows holding
    // both values, as seaborn's do (a row missing its y had its x marked too).
    const Value xV = kw.value(QStringLiteral("x")), yV = kw.value(QStringLiteral("y"));
    DataTable paired;
    const bool pair = !xV.isNull() && !yV.isNull() && xV.asString() != yV.asString() && data.contains(xV.asString())
                      && data.contains(yV.asString()) && data.is_numeric(xV.asString()) && data.is_numeric(yV.asString());
    if (pair) {
        const std::vector<double> &xs = data.numbers(xV.asString()), &ys = data.numbers(yV.asString());
        for (const QString &c : data.columns()) {
            if (c != xV.asString() && c != yV.asString()) {
                if (data.is_numeric(c))
                    paired.add_like(data, c, c, data.numbers(c));
                else
                    paired.add(c, data.categories(c));
                continue;
            }
            const std::vector<double> &own = c == xV.asString() ? xs : ys, &other = c == xV.asString() ? ys : xs;
            std::vector<double> kept(own.size());
            for (size_t i = 0; i < own.size(); ++i)
                kept[i] = i < other.size() && std::isfinite(other[i]) ? own[i] : kNaN;
            paired.add_like(data, c, c, std::move(kept));
        }
    }
    const DataTable &rows = pair ? paired : data;
    std::vector<LineCollection *> out;
    for (const char *axisName : {"x", "y"}) {
        const Value v = kw.value(QLatin1String(axisName));
        if (v.isNull())
            continue;
        const bool isX = QByteArray(axisName) == "x";
        QString hueName;
        std::vector<Group> groups =
            groupsOf(rows, v.asString(), kw.value(QStringLiteral("hue")), kw.value(QStringLiteral("hue_order")), Value(), &hueName);
        const std::vector<Rgba> colors = levelColors(ax, groups, kw, !hueName.isEmpty());
        if (expand) {
            // Room for the rug inside the axes: the margin on the other axis grows
            // by the rug's height, as seaborn does.
            const auto m = ax->get_margins();
            if (isX)
                ax->set_ymargin(m.second + height * 2);
            else
                ax->set_xmargin(m.first + height * 2);
        }
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            std::vector<std::vector<Point>> segs;
            for (double val : groups[gi].values)
                if (std::isfinite(val))
                    segs.push_back(isX ? std::vector<Point>{{val, 0}, {val, height}} : std::vector<Point>{{0, val}, {height, val}});
            auto lc = std::make_unique<LineCollection>(segs, &ax->rc());
            lc->set_figure(ax->get_figure());
            lc->set_axes(ax);
            lc->set_transform(isX ? ax->get_xaxis_transform() : ax->get_yaxis_transform());
            lc->set_color(rgbaValue(colors[gi]));
            lc->set_linewidths({kw.value(QStringLiteral("linewidth"), 1.0).asDouble(1.0)});
            if (kw.contains(QStringLiteral("alpha")))
                lc->set_alpha(kw.value(QStringLiteral("alpha")).asDouble());
            auto *raw = static_cast<LineCollection *>(ax->add_collection(std::move(lc), false));
            std::vector<double> vals = stats::finite_only(groups[gi].values);
            if (!vals.empty()) {
                const double mn = *std::min_element(vals.begin(), vals.end()), mx = *std::max_element(vals.begin(), vals.end());
                if (isX)
                    ax->update_datalim({{mn, 0.0}, {mx, 0.0}}, true, false);
                else
                    ax->update_datalim({{0.0, mn}, {0.0, mx}}, false, true);
                ax->request_autoscale_view();
            }
            out.push_back(raw);
        }
    }
    if (out.empty())
        throw ValueError(QStringLiteral("rugplot needs x or y"));
    return out;
}

// ---------------------------------------------------------------------------
// regplot

RegPlot regplot(Axes *ax, const std::vector<double> &x, const std::vector<double> &y, const Record &kw)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must have the same length"));
    const int order = int(kw.value(QStringLiteral("order"), 1).asInt(1));
    const Value ciV = kw.contains(QStringLiteral("ci")) ? kw.value(QStringLiteral("ci")) : Value(95);
    const int nBoot = int(kw.value(QStringLiteral("n_boot"), 1000).asInt(1000));
    const Value seedV = kw.value(QStringLiteral("seed"));
    const bool scatter = kw.value(QStringLiteral("scatter"), true).truthy();
    const bool fitReg = kw.value(QStringLiteral("fit_reg"), true).truthy();
    const bool truncate = kw.value(QStringLiteral("truncate"), true).truthy();
    const Value colorV = kw.value(QStringLiteral("color"));
    const Rgba color = colorV.isNull() ? to_rgba(ax->next_color()) : to_rgba(colorV);
    RegPlot res;
    std::vector<double> fx, fy;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            fx.push_back(x[i]);
            fy.push_back(y[i]);
        }
    if (scatter) {
        Record sk = subRecord(kw, "scatter_kws");
        if (!sk.contains(QStringLiteral("alpha")))
            sk.insert(QStringLiteral("alpha"), 0.8);
        if (!sk.contains(QStringLiteral("marker")))
            sk.insert(QStringLiteral("marker"), kw.value(QStringLiteral("marker"), QStringLiteral("o")));
        static const QStringList lineMarkers = {"1", "2", "3", "4", "+", "x", "|", "_"};
        const double lw = lineMarkers.contains(sk.value(QStringLiteral("marker")).asString())
                              ? ax->rc().number(QStringLiteral("lines.linewidth"))
                              : ax->rc().number(QStringLiteral("lines.markeredgewidth"));
        if (!sk.contains(QStringLiteral("linewidths")))
            sk.insert(QStringLiteral("linewidths"), lw);
        if (kw.contains(QStringLiteral("label")))
            sk.insert(QStringLiteral("label"), kw.value(QStringLiteral("label")));
        res.points = ax->scatter(fx, fy, Value(), rgbaValue(color), sk);
    }
    if (fitReg && fx.size() > size_t(order)) {
        double lo = *std::min_element(fx.begin(), fx.end()), hi = *std::max_element(fx.begin(), fx.end());
        if (!truncate) {
            const auto xl = ax->get_xlim();
            lo = xl.first;
            hi = xl.second;
        }
        const std::vector<double> grid = stats::linspace(lo, hi, 100);
        const double ci = ciV.isNull() ? 0.0 : ciV.asDouble();
        const unsigned seed = seedV.isNull() ? 0u : unsigned(seedV.asInt());
        res.fit = stats::regression(fx, fy, order, grid, ci, nBoot, seed);
        Record lk = subRecord(kw, "line_kws");
        if (!lk.contains(QStringLiteral("color")))
            lk.insert(QStringLiteral("color"), rgbaValue(color));
        if (!lk.contains(QStringLiteral("linewidth")) && !lk.contains(QStringLiteral("lw")))
            lk.insert(QStringLiteral("linewidth"), ax->rc().number(QStringLiteral("lines.linewidth")) * 1.5);
        res.line = ax->plot(grid, res.fit.yhat, QString(), lk);
        if (!res.fit.lo.empty()) {
            Rgba band = color;
            band.a = 0.15;
            res.band = ax->fill_between(grid, Value(NumArray(res.fit.lo)), Value(NumArray(res.fit.hi)),
                                        {{"facecolor", rgbaValue(band)}, {"edgecolor", "none"}});
        }
    }
    return res;
}

// ---------------------------------------------------------------------------
// violinplot

ViolinPlot violinplot(Axes *ax, const DataTable &data, const Record &kw)
{
    const Value xV = kw.value(QStringLiteral("x")), yV = kw.value(QStringLiteral("y"));
    // As seaborn 0.12: hue needs both x and y (without either it drew an empty axes
    // with a legend), and a single variable is one violin whatever hue says.
    if (xV.isNull() && yV.isNull() && !kw.value(QStringLiteral("hue")).isNull())
        throw ValueError(QStringLiteral("Cannot use `hue` without `x` and `y`"));
    const Value hueV = xV.isNull() || yV.isNull() ? Value() : kw.value(QStringLiteral("hue"));
    QString orient = kw.value(QStringLiteral("orient")).isNull() ? QString() : kw.value(QStringLiteral("orient")).asString().left(1).toLower();
    // Groups of values: by the categorical variable, or one per numeric column.
    struct Cell {
        std::vector<double> values;
        QStringList hues;
    };
    std::vector<Cell> cells;
    QStringList groupNames;
    QString valueName, groupName;
    if (xV.isNull() && yV.isNull()) {
        for (const QString &c : data.numeric_columns()) {
            groupNames << c;
            cells.push_back({data.numbers(c), {}});
        }
        if (orient.isEmpty())
            orient = QStringLiteral("v");
    } else {
        QString valueVar, groupVar;
        if (!xV.isNull() && !yV.isNull()) {
            const bool xNum = data.is_numeric(xV.asString()), yNum = data.is_numeric(yV.asString());
            if (orient.isEmpty())
                orient = (xNum && !yNum) ? QStringLiteral("h") : QStringLiteral("v");
            valueVar = orient == QLatin1String("h") ? xV.asString() : yV.asString();
            groupVar = orient == QLatin1String("h") ? yV.asString() : xV.asString();
        } else {
            valueVar = xV.isNull() ? yV.asString() : xV.asString();
            if (orient.isEmpty())
                orient = xV.isNull() ? QStringLiteral("v") : QStringLiteral("h");
        }
        valueName = valueVar;
        groupName = groupVar;
        const std::vector<double> &vals = data.numbers(valueVar);
        const QStringList hueCats = hueV.isNull() ? QStringList() : data.categories(hueV.asString());
        if (groupVar.isEmpty()) {
            groupNames << QString();
            cells.push_back({vals, hueCats});
        } else {
            const QStringList cats = data.categories(groupVar);
            groupNames = levelOrder(data, groupVar, kw.value(QStringLiteral("order")));
            // The rows go to their groups in one pass, each group keeping them in row
            // order (a scan of all rows for every group took the square of the rows for
            // a column of distinct numbers, minutes at 10^5 rows).
            cells.resize(size_t(groupNames.size()));
            const QHash<QString, std::vector<size_t>> groupAt = positionsOf(groupNames);
            for (size_t i = 0; i < vals.size() && i < size_t(cats.size()); ++i) {
                const auto at = groupAt.constFind(cats[int(i)]);
                if (at == groupAt.cend())
                    continue;
                for (size_t g : *at) {
                    cells[g].values.push_back(vals[i]);
                    if (!hueCats.isEmpty())
                        cells[g].hues << hueCats.value(int(i));
                }
            }
        }
    }
    const bool vert = orient != QLatin1String("h");
    QStringList hueNames;
    if (!hueV.isNull())
        hueNames = levelOrder(data, hueV.asString(), kw.value(QStringLiteral("hue_order")));
    const Value bw = kw.value(QStringLiteral("bw"), QStringLiteral("scott"));
    const double cut = kw.value(QStringLiteral("cut"), 2.0).asDouble(2.0);
    const QString scale = kw.value(QStringLiteral("scale"), QStringLiteral("area")).asString();
    const bool scaleHue = kw.value(QStringLiteral("scale_hue"), true).truthy();
    const int gridsize = int(kw.value(QStringLiteral("gridsize"), 100).asInt(100));
    const double width = kw.value(QStringLiteral("width"), 0.8).asDouble(0.8);
    const Value innerV = kw.contains(QStringLiteral("inner")) ? kw.value(QStringLiteral("inner")) : Value(QStringLiteral("box"));
    const QString inner = innerV.isNull() ? QString() : innerV.asString();
    // Without hue there is nothing to split: seaborn draws whole violins (refused here
    // as "two hue levels" when the violin dialog's split was ticked without hue).
    const bool split = kw.value(QStringLiteral("split"), false).truthy() && !hueV.isNull();
    const bool dodge = kw.value(QStringLiteral("dodge"), true).truthy();
    const double saturation = kw.value(QStringLiteral("saturation"), 0.75).asDouble(0.75);
    const double linewidth = kw.value(QStringLiteral("linewidth")).isNull() ? ax->rc().number(QStringLiteral("lines.linewidth"))
                                                                            : kw.value(QStringLiteral("linewidth")).asDouble();
    if (!QStringList{"area", "width", "count"}.contains(scale))
        throw ValueError(QStringLiteral("scale method '%1' not recognized").arg(scale));
    if (split && hueNames.size() != 2)
        throw ValueError(QStringLiteral("There must be exactly two hue levels to use `split`.'"));
    const size_t nGroups = cells.size(), nHue = std::max<size_t>(1, size_t(hueNames.size()));
    // Colours: the palette over hue levels, or over groups (one colour when color is given).
    std::vector<Rgba> colors;
    const size_t nColors = hueNames.isEmpty() ? nGroups : nHue;
    // One colour without hue levels; with them, seaborn's light palette of the colour,
    // where every level took the same colour and the levels could not be told apart.
    if (!kw.value(QStringLiteral("color")).isNull() && kw.value(QStringLiteral("palette")).isNull())
        colors = hueNames.isEmpty() ? std::vector<Rgba>(nColors, to_rgba(kw.value(QStringLiteral("color"))))
                                    : light_palette(to_rgba(kw.value(QStringLiteral("color"))), int(nColors));
    else
        colors = level_palette(kw.value(QStringLiteral("palette")), int(nColors), ax->rc(), 0.7);
    // Below 1 only, as seaborn desaturates: a saturation above 1 leaves the colours as
    // they are (it was refused as a proportion outside 0 to 1); below 0 is refused.
    if (saturation < 1)
        for (Rgba &c : colors)
            c = desaturate(c, saturation);
    double lum = 1;
    for (const Rgba &c : colors) {
        const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        lum = std::min(lum, (mx + mn) / 2);
    }
    lum *= 0.6;
    // Rounded as matplotlib's rgb2hex rounds (halves to even); QColor's 16-bit channels
    // rounded the halves up, a grey one unit lighter.
    const QString gray = to_hex(Rgba{lum, lum, lum, 1.0});
    // Densities.
    struct Est {
        std::vector<double> support, density, data;
        double count = 0, maxd = 0;
    };
    // Only the cells of a group and hue level that hold values are kept, by level in
    // order: a group times hue grid of every pair (a column of distinct numbers as both)
    // took gigabytes and the square of the rows to fill.
    std::vector<std::vector<std::pair<size_t, Est>>> est(nGroups);
    const QHash<QString, std::vector<size_t>> hueAt = positionsOf(hueNames);
    const Est none;
    const auto cellOf = [&est, &none](size_t i, size_t j) -> const Est & {
        const auto &row = est[i];
        const auto at = std::lower_bound(row.begin(), row.end(), j, [](const auto &c, size_t k) { return c.first < k; });
        return at != row.end() && at->first == j ? at->second : none;
    };
    for (size_t i = 0; i < nGroups; ++i) {
        std::map<size_t, Est> byHue;
        for (size_t k = 0; k < cells[i].values.size(); ++k) {
            const double v = cells[i].values[k];
            if (!std::isfinite(v))
                continue;
            if (hueNames.isEmpty()) {
                byHue[0].data.push_back(v);
                continue;
            }
            const auto at = hueAt.constFind(cells[i].hues.value(int(k)));
            if (at != hueAt.cend())
                for (size_t j : *at)
                    byHue[j].data.push_back(v);
        }
        for (auto &[j, e] : byHue)
            est[i].emplace_back(j, std::move(e));
    }
    // Thousands of groups (a column of distinct numbers) take long: a stop flag is
    // looked at once a group.
    const std::atomic<bool> *stop = stats::InterruptScope::current();
    for (size_t i = 0; i < nGroups; ++i)
        for (auto &[j, e] : est[i]) {
            stats::check_interrupt(stop);
            std::vector<double> uniq = e.data;
            std::sort(uniq.begin(), uniq.end());
            uniq.erase(std::unique(uniq.begin(), uniq.end()), uniq.end());
            if (uniq.size() == 1) {
                e.support = uniq;
                e.density = {1.0};
                e.count = 1;
                continue;
            }
            // NumPy's errors, as seaborn meets them: a grid of no points had been read
            // past its end (and a negative one taken as a huge one).
            if (gridsize < 0)
                throw ValueError(QStringLiteral("Number of samples, %1, must be non-negative.").arg(gridsize));
            if (gridsize == 0)
                throw ValueError(QStringLiteral("zero-size array to reduction operation maximum which has no identity"));
            stats::GaussianKDE kde(e.data, bw);
            const double bwUsed = kde.factor() * stats::stddev(e.data, 1);
            const double mn = uniq.front(), mx = uniq.back();
            e.support = stats::linspace(mn - bwUsed * cut, mx + bwUsed * cut, size_t(gridsize));
            e.density = kde.evaluate(e.support);
            e.count = double(e.data.size());
            e.maxd = *std::max_element(e.density.begin(), e.density.end());
        }
    double maxAll = 0, countAll = 0;
    std::vector<double> maxRow(nGroups, 0), countRow(nGroups, 0);
    for (size_t i = 0; i < nGroups; ++i)
        for (const auto &[j, e] : est[i]) {
            maxAll = std::max(maxAll, e.maxd);
            maxRow[i] = std::max(maxRow[i], e.maxd);
            countAll = std::max(countAll, e.count);
            countRow[i] = std::max(countRow[i], e.count);
        }
    for (size_t i = 0; i < nGroups; ++i)
        for (auto &[j, e] : est[i]) {
            if (e.density.size() == 1 && scale == QLatin1String("count")) {
                // A single observation's line scales by its count too (seaborn's
                // scale_count); the other rules leave it at full width.
                const double cmax = hueNames.isEmpty() ? countAll : (scaleHue ? countRow[i] : countAll);
                e.density[0] = cmax > 0 ? e.count / cmax : 0.0;
            }
            if (e.density.size() <= 1)
                continue;
            double div = 1;
            if (scale == QLatin1String("area"))
                div = hueNames.isEmpty() ? maxAll : (scaleHue ? maxRow[i] : maxAll);
            else if (scale == QLatin1String("width"))
                div = e.maxd;
            else {
                const double cmax = hueNames.isEmpty() ? countAll : (scaleHue ? countRow[i] : countAll);
                div = cmax > 0 ? e.maxd / (e.count / cmax) : 1;
            }
            for (double &d : e.density)
                d = div > 0 ? d / div : 0;
        }
    const double dwidth = hueNames.isEmpty() || !dodge || split ? width / 2 : width / (2.0 * double(nHue));
    // The levels' places beside the group's: dodged levels spread over the width. A
    // split violin draws its two halves at the group's place, but the line of a level
    // of a single observation keeps its dodged place, so that it covers that level's
    // half only, as seaborn draws it.
    std::vector<double> dodged(nHue, 0.0);
    if (!hueNames.isEmpty() && dodge) {
        const double each = width / double(nHue);
        for (size_t j = 0; j < nHue; ++j)
            dodged[j] = each * double(j);
        const double m = std::accumulate(dodged.begin(), dodged.end(), 0.0) / double(nHue);
        for (double &o : dodged)
            o -= m;
    }
    const std::vector<double> offsets = split ? std::vector<double>(nHue, 0.0) : dodged;
    ViolinPlot res;
    res.groups = std::vector<QString>(groupNames.begin(), groupNames.end());
    res.hues = std::vector<QString>(hueNames.begin(), hueNames.end());
    auto line = [&](std::vector<double> a, std::vector<double> b, double lw, const Record &extra = {}) {
        if (!vert)
            std::swap(a, b);
        Record k{{"linewidth", lw}, {"color", gray}};
        k.update(extra);
        Line2D *l = ax->plot(a, b, QString(), k);
        res.inner.push_back(l);
        return l;
    };
    auto densityAt = [](const Est &e, double v) {
        // seaborn's draw_to_density: the scaled density at the grid point nearest v
        // (the first of equals), a hundredth short, so the line stays inside the body.
        const auto &s = e.support;
        if (s.empty())
            return 0.0;
        size_t best = 0;
        for (size_t k = 1; k < s.size(); ++k)
            if (std::fabs(s[k] - v) < std::fabs(s[best] - v))
                best = k;
        return e.density[best] * 0.99;
    };
    auto drawInner = [&](const Est &e, const std::vector<double> &dataAll, double center, const QString &side) {
        if (inner.startsWith(QLatin1String("box"))) {
            const std::vector<double> q = stats::percentiles(dataAll, {25, 50, 75});
            const double wl = 1.5 * (q[2] - q[0]);
            double h1 = kInf, h2 = -kInf;
            for (double v : dataAll) {
                if (v >= q[0] - wl)
                    h1 = std::min(h1, v);
                if (v <= q[2] + wl)
                    h2 = std::max(h2, v);
            }
            line({center, center}, {h1, h2}, linewidth);
            line({center, center}, {q[0], q[2]}, linewidth * 3);
            // The median as one white marker (s = (2 lw)^2 points², so size 2 lw).
            line({center}, {q[1]}, 0.0,
                 {{"marker", "o"}, {"markersize", linewidth * 2}, {"markerfacecolor", "white"}, {"markeredgecolor", gray},
                  {"linestyle", "none"}, {"zorder", 3}});
        } else if (inner.startsWith(QLatin1String("quart"))) {
            const std::vector<double> q = stats::percentiles(e.data, {25, 50, 75});
            const double dashes[3] = {linewidth * 1.5, linewidth * 3, linewidth * 1.5};
            for (int k = 0; k < 3; ++k) {
                const double w = densityAt(e, q[size_t(k)]) * dwidth;
                const double a = side == QLatin1String("right") ? center : center - w;
                const double b = side == QLatin1String("left") ? center : center + w;
                line({a, b}, {q[size_t(k)], q[size_t(k)]}, linewidth,
                     {{"dashes", List{dashes[k], k == 1 ? linewidth : dashes[k]}}});
            }
        } else if (inner.startsWith(QLatin1String("stick"))) {
            for (double v : e.data) {
                const double w = densityAt(e, v) * dwidth;
                const double a = side == QLatin1String("right") ? center : center - w;
                const double b = side == QLatin1String("left") ? center : center + w;
                line({a, b}, {v, v}, linewidth * 0.5);
            }
        } else if (inner.startsWith(QLatin1String("point"))) {
            std::vector<double> xs(dataAll.size(), center);
            Record sk{{"color", gray}, {"s", linewidth * 2 * linewidth * 2}, {"zorder", 3}};
            PathCollection *pc = vert ? ax->scatter(xs, dataAll, linewidth * 2 * linewidth * 2, gray, {{"zorder", 3}})
                                      : ax->scatter(dataAll, xs, linewidth * 2 * linewidth * 2, gray, {{"zorder", 3}});
            res.inner.push_back(pc);
        } else if (!inner.isEmpty()) {
            throw ValueError(QStringLiteral("inner must be one of 'box', 'quartile', 'point', 'stick' or None, not '%1'").arg(inner));
        }
    };
    for (size_t i = 0; i < nGroups; ++i) {
        stats::check_interrupt(stop);
        for (const auto &[j, e] : est[i]) {
            if (e.support.empty())
                continue;
            const double center = double(i) + offsets[j];
            const Rgba face = colors[hueNames.isEmpty() ? i : j];
            if (e.support.size() == 1) {
                const double dw = (split ? 0.5 : 1.0) * e.density[0] * dwidth;
                const double at = double(i) + dodged[j];
                line({at - dw, at + dw}, {e.support[0], e.support[0]}, linewidth);
                continue;
            }
            std::vector<double> a(e.support.size()), b(e.support.size());
            for (size_t k = 0; k < e.support.size(); ++k) {
                const double d = e.density[k] * dwidth;
                const double c = split ? double(i) : center;
                a[k] = split && j == 1 ? c : c - d;
                b[k] = split && j == 0 ? c : c + d;
            }
            const Record fk{{"facecolor", rgbaValue(face)}, {"edgecolor", gray}, {"linewidth", linewidth}};
            PolyCollection *body = vert ? ax->fill_betweenx(e.support, Value(NumArray(a)), Value(NumArray(b)), fk)
                                        : ax->fill_between(e.support, Value(NumArray(a)), Value(NumArray(b)), fk);
            res.bodies.push_back(body);
            if (inner.isEmpty())
                continue;
            if (split) {
                if (inner.startsWith(QLatin1String("quart")) || inner.startsWith(QLatin1String("stick")))
                    drawInner(e, e.data, double(i), j == 0 ? QStringLiteral("left") : QStringLiteral("right"));
                // The box or points of the whole group, once: after the second half,
                // or after the first where the second has no body (a category
                // without that level had none).
                else if (j == 1 || cellOf(i, 1).support.size() < 2) {
                    std::vector<double> all;
                    for (double v : cells[i].values)
                        if (std::isfinite(v))
                            all.push_back(v);
                    drawInner(e, all, double(i), QString());
                }
            } else {
                drawInner(e, e.data, center, QString());
            }
        }
    }
    // Categorical axis: ticks at the groups, half a unit of room at each end.
    std::vector<double> ticks;
    for (size_t i = 0; i < nGroups; ++i)
        ticks.push_back(double(i));
    // Every group's tick carries its name, an empty one for the violin of a single
    // variable, as seaborn labels them (left to the number formatter, that violin's tick
    // read "0").
    const std::optional<QStringList> tickNames = groupNames.size() == qsizetype(nGroups) ? std::optional<QStringList>(groupNames) : std::nullopt;
    if (vert) {
        ax->set_xticks(ticks, tickNames);
        ax->set_xlim(-0.5, double(nGroups) - 0.5);
        ax->xaxis->grid(false, QStringLiteral("major"), {});
        if (!groupName.isEmpty())
            ax->set_xlabel(groupName);
        if (!valueName.isEmpty())
            ax->set_ylabel(valueName);
    } else {
        ax->set_yticks(ticks, tickNames);
        ax->set_ylim(double(nGroups) - 0.5, -0.5);
        ax->yaxis->grid(false, QStringLiteral("major"), {});
        if (!groupName.isEmpty())
            ax->set_ylabel(groupName);
        if (!valueName.isEmpty())
            ax->set_xlabel(valueName);
    }
    if (!hueNames.isEmpty()) {
        std::vector<Group> gs;
        for (const QString &h : hueNames)
            gs.push_back({h, {}, {}});
        addLegend(ax, gs, colors, hueV.asString(), true, 1.0, gray);
    }
    axesTextsAsTyped(ax);
    return res;
}

// ---------------------------------------------------------------------------
// Figure-level functions

namespace {

// One univariate plot of the given kind on an axes.
void univariate(Axes *ax, const QString &kind, const DataTable &data, Record kw, double share = 1.0,
                std::optional<double> gridVmax = std::nullopt, FacetDensity *density = nullptr,
                const Group *gridData = nullptr)
{
    const bool bivariate = !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull();
    if (kind == QLatin1String("hist"))
        bivariate ? bivariateHistplot(ax, data, kw, share, gridVmax) : univariateHistplot(ax, data, kw, share, gridData);
    else if (kind == QLatin1String("kde"))
        bivariate ? bivariateKde(ax, data, kw, density) : univariateKdeplot(ax, data, kw, share);
    else if (kind == QLatin1String("ecdf"))
        ecdfplot(ax, data, kw);
    else
        throw ValueError(QStringLiteral("`kind` must be one of 'hist', 'kde', 'ecdf', not '%1'").arg(kind));
}

DataTable subset(const DataTable &data, const std::vector<bool> &keep)
{
    DataTable out;
    for (const QString &c : data.columns()) {
        if (data.is_numeric(c)) {
            std::vector<double> v;
            const auto &src = data.numbers(c);
            for (size_t i = 0; i < src.size() && i < keep.size(); ++i)
                if (keep[i])
                    v.push_back(src[i]);
            out.add_like(data, c, c, v);
        } else {
            QStringList v;
            const QStringList src = data.categories(c);
            for (int i = 0; i < src.size() && size_t(i) < keep.size(); ++i)
                if (keep[size_t(i)])
                    v << src[i];
            out.add(c, v);
        }
    }
    return out;
}

// Each axes of a grid holds about 100 kB before anything is drawn in it (its ticks,
// spines and labels), twice that once drawn: a pair grid of a sheet of hundreds of
// columns (a transposed sheet) took the machine's whole memory and was killed.
void checkGridMemory(qsizetype rows, qsizetype cols)
{
    constexpr double kBytesPerAxes = 200e3;
    const double bytes = double(rows) * double(cols) * kBytesPerAxes;
    if (bytes <= double(std::uint64_t(1) << 30))
        return;
    const double available = availableMemory();
    if (available >= 0 && bytes > available)
        throw ValueError(QStringLiteral("Not enough memory for a grid of %1x%2 axes").arg(rows).arg(cols));
}

std::vector<Axes *> makeGrid(Figure &fig, int rows, int cols, double height, double aspect, bool sharex, bool sharey)
{
    checkGridMemory(rows, cols);
    fig.set_size_inches(cols * height * aspect, rows * height);
    auto gs = std::make_shared<GridSpec>(rows, cols, &fig);
    std::vector<Axes *> axes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Axes *sx = sharex && !axes.empty() ? axes.front() : nullptr;
            Axes *sy = sharey && !axes.empty() ? axes.front() : nullptr;
            axes.push_back(fig.add_subplot((*gs)(r, c), {}, sx, sy));
        }
    return axes;
}

void despine(Axes *ax)
{
    ax->spines.top->set_visible(false);
    ax->spines.right->set_visible(false);
}

// As seaborn's grid makes room for its legend: the figure is widened by the legend's
// width and the axes keep to the left of it (a fixed right edge of 0.85 left the
// legend over the last column, and on the window's tight layout the axes covered it
// whole).
void makeLegendRoom(Figure &fig, FacetGrid &fg)
{
    if (!fg.legend)
        return;
    const double dpi = fig.get_dpi();
    const auto size = fig.get_size_inches();
    const double first = fg.legend->get_window_extent().width() / dpi;
    fig.set_size_inches(size.first + first, size.second);
    const double width = fg.legend->get_window_extent().width() / dpi;
    const double right = 1.0 - (0.01 + width / (size.first + first));
    fg.layout_right = right;
    // Every later tight layout of the figure (the window's, one at each drawing
    // after a reopening or an edit of the figure record) keeps the legend's room.
    fig.set_tight_layout_rect(Bbox{0.0, 0.0, right, 1.0});
    fig.tight_layout();
}

} // namespace

FacetGrid displot(Figure &fig, const DataTable &dataIn, const Record &kwIn)
{
    Record kw = kwIn;
    const QString kind = kw.take(QStringLiteral("kind"), QStringLiteral("hist")).asString();
    // A column of texts as x or y is drawn on a category axis, as seaborn draws it (it
    // was refused as "holds categories, not numbers"): its categories take the
    // positions 0, 1, ... in the order they first appear, a histogram counts each in
    // a bar of its own, and a density of categories is refused with seaborn's words.
    // The positions go into a column of their own under a name no sheet column has,
    // and the text column stays for a hue, row or col of the same column (its levels
    // and titles read as the texts); the axes take the column's own name back.
    std::map<QString, QStringList> catOrder;
    std::map<QString, QString> aliasOf;   // position column -> the text column's name
    bool catX = false, catY = false;
    QString catXName, catYName;
    for (const char *axis : {"x", "y"}) {
        const Value v = kw.value(QString::fromLatin1(axis));
        if (v.isNull() || !dataIn.contains(v.asString()) || dataIn.is_numeric(v.asString()))
            continue;
        if (kind == QLatin1String("kde"))
            throw TypeError(QStringLiteral("The %1 variable is categorical, but one of ['numeric', 'datetime'] is required").arg(QLatin1String(axis)));
        const QString name = v.asString();
        catOrder[name] = uniqueInOrder(dataIn.categories(name));
        (axis[0] == 'x' ? catX : catY) = true;
        (axis[0] == 'x' ? catXName : catYName) = name;
    }
    DataTable coded;
    if (!catOrder.empty()) {
        for (const QString &c : dataIn.columns()) {
            if (dataIn.is_numeric(c))
                coded.add_like(dataIn, c, c, dataIn.numbers(c));
            else
                coded.add(c, dataIn.categories(c));
        }
        for (const auto &[name, order] : catOrder) {
            QString alias = QStringLiteral("\x01") + name;
            while (coded.contains(alias))
                alias.prepend(QChar(1));
            std::vector<double> pos;
            for (const QString &t : dataIn.categories(name)) {
                const qsizetype k = t.isEmpty() ? -1 : order.indexOf(t);
                pos.push_back(k < 0 ? kNaN : double(k));
            }
            coded.add(alias, std::move(pos));
            aliasOf[alias] = name;
            for (const char *axis : {"x", "y"})
                if (kw.value(QString::fromLatin1(axis)).asString() == name && !kw.value(QString::fromLatin1(axis)).isNull())
                    kw.insert(QString::fromLatin1(axis), alias);
        }
        if (kind == QLatin1String("hist") && !kw.contains(QStringLiteral("discrete"))) {
            const bool both = !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull();
            kw.insert(QStringLiteral("discrete"), both ? Value(List{catX, catY}) : Value(true));
        }
    }
    const DataTable &data = catOrder.empty() ? dataIn : coded;
    const bool rug = kw.take(QStringLiteral("rug"), false).truthy();
    const Record rugKw = subRecord(kw, "rug_kws");
    kw.remove(QStringLiteral("rug_kws"));
    const Value rowV = kw.take(QStringLiteral("row")), colV = kw.take(QStringLiteral("col"));
    const double height = kw.take(QStringLiteral("height"), 5.0).asDouble(5.0);
    const double aspect = kw.take(QStringLiteral("aspect"), 1.0).asDouble(1.0);
    const int colWrap = int(kw.take(QStringLiteral("col_wrap"), 0).asInt(0));
    if (!QStringList{"hist", "kde", "ecdf"}.contains(kind))
        throw ValueError(QStringLiteral("`kind` must be one of 'hist', 'kde', 'ecdf', not '%1'").arg(kind));
    // Wide form (neither x nor y): each numeric column is a level of its own, as in
    // seaborn, which refuses hue and facets then (they drew a figure of no meaning).
    const bool wide = kw.value(QStringLiteral("x")).isNull() && kw.value(QStringLiteral("y")).isNull();
    if (wide)
        for (const auto &[name, v] : {std::pair{"hue", kw.value(QStringLiteral("hue"))}, std::pair{"row", rowV}, std::pair{"col", colV}})
            if (!v.isNull())
                throw ValueError(QStringLiteral("The following variable cannot be assigned with wide-form data: `%1`").arg(QLatin1String(name)));
    FacetGrid fg;
    fg.row_names = rowV.isNull() ? QStringList{QString()} : levelOrder(data, rowV.asString(), Value());
    fg.col_names = colV.isNull() ? QStringList{QString()} : levelOrder(data, colV.asString(), Value());
    int nrow = int(fg.row_names.size()), ncol = int(fg.col_names.size());
    const int nFacets = nrow * ncol;
    if (colWrap > 0 && rowV.isNull() && !colV.isNull()) {
        ncol = std::min(colWrap, ncol);
        nrow = (int(fg.col_names.size()) + ncol - 1) / ncol;
    }
    const std::vector<Axes *> axes = makeGrid(fig, nrow, ncol, height, aspect, true, true);
    fg.axes.assign(size_t(nrow), std::vector<Axes *>(size_t(ncol), nullptr));
    // The facets share their axes, so the first one names the categories for all.
    if (catX)
        axes.front()->categories_to_positions(true, catOrder.at(catXName));
    if (catY)
        axes.front()->categories_to_positions(false, catOrder.at(catYName));
    // Colours of hue levels are fixed over all facets.
    const QString hue = kw.value(QStringLiteral("hue")).isNull() ? QString() : kw.value(QStringLiteral("hue")).asString();
    if (!hue.isEmpty() && !kw.contains(QStringLiteral("hue_order")))
        kw.insert(QStringLiteral("hue_order"), levelOrder(data, hue, Value()));
    // One set of bins for every facet, from all the data, as seaborn's grid uses.
    const Value xvar = kw.value(QStringLiteral("x")).isNull() ? kw.value(QStringLiteral("y")) : kw.value(QStringLiteral("x"));
    if (kind == QLatin1String("hist") && !xvar.isNull() && !kw.contains(QStringLiteral("binwidth"))
        && !kw.value(QStringLiteral("discrete"), false).truthy() && !kw.value(QStringLiteral("bins")).isList()) {
        const Value binsV = kw.value(QStringLiteral("bins"), QStringLiteral("auto"));
        const Value brV = kw.value(QStringLiteral("binrange"));
        auto edgesOf = [&](const std::vector<double> &values, int axis) {
            const std::vector<double> br = brV.isList() && brV.toList().size() == 2 && brV.toList()[0].isList()
                                               ? value_to_array(brV.toList()[size_t(axis)])
                                               : value_to_array(brV);
            std::optional<std::pair<double, double>> range;
            if (br.size() == 2)
                range = std::make_pair(br[0], br[1]);
            List e;
            for (double v : stats::histogram_bin_edges(values, binsV, range))
                e.push_back(v);
            return e;
        };
        // The bins are laid over the rows every assigned grouping has a value in, as
        // seaborn lays them over its data without missing values: a row without a hue,
        // row or column level is drawn nowhere, and it had stretched the bins.
        std::vector<bool> grouped(data.rows(), true);
        for (const Value &v : {kw.value(QStringLiteral("hue")), rowV, colV})
            if (!v.isNull()) {
                const QStringList levels = data.categories(v.asString());
                for (size_t i = 0; i < grouped.size(); ++i)
                    grouped[i] = grouped[i] && !levels.value(int(i)).isEmpty();
            }
        const auto groupedValues = [&](const QString &name) {
            std::vector<double> out;
            const std::vector<double> &all = data.numbers(name);
            for (size_t i = 0; i < all.size(); ++i)
                if (i < grouped.size() && grouped[i])
                    out.push_back(all[i]);
            return out;
        };
        const Value yvar = kw.value(QStringLiteral("y"));
        if (!kw.value(QStringLiteral("x")).isNull() && !yvar.isNull()) {
            // A bivariate histogram has bins of its own along each axis, from the rows
            // holding both values (the x bins were laid along y too, and what fell
            // outside them was lost).
            const std::vector<double> &xs = data.numbers(xvar.asString()), &ys = data.numbers(yvar.asString());
            std::vector<double> bx, by;
            const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
            for (size_t i = 0; i < xs.size() && i < ys.size(); ++i)
                if (grouped[i] && std::isfinite(xs[i]) && std::isfinite(ys[i]) && (!logScale || (xs[i] > 0 && ys[i] > 0))) {
                    bx.push_back(logScale ? std::log10(xs[i]) : xs[i]);
                    by.push_back(logScale ? std::log10(ys[i]) : ys[i]);
                }
            if (!bx.empty())
                kw.insert(QStringLiteral("bins"), List{edgesOf(bx, 0), edgesOf(by, 1)});
        } else if (kw.value(QStringLiteral("log_scale"), false).truthy()) {
            // The grid's bins in the logarithms, as the facets' histograms bin them.
            std::vector<double> logs;
            for (double v : groupedValues(xvar.asString()))
                if (v > 0 && std::isfinite(v))
                    logs.push_back(std::log10(v));
            kw.insert(QStringLiteral("bins"), edgesOf(logs, 0));
        } else {
            kw.insert(QStringLiteral("bins"), edgesOf(groupedValues(xvar.asString()), 0));
        }
    }
    // Under common_norm seaborn normalises over the data of the whole grid, so each
    // facet's densities and proportions are its share of them (every facet was
    // normalised on its own). The rows counted are those every variable assigned
    // has a value in, as seaborn drops the others.
    std::vector<double> rowWeight(data.rows(), 0.0);
    double wholeWeight = 0;
    if (!xvar.isNull() && (!rowV.isNull() || !colV.isNull())) {
        const std::vector<double> &xv = data.numbers(xvar.asString());
        const Value wV = kw.value(QStringLiteral("weights"));
        const std::vector<double> *wv = wV.isNull() ? nullptr : &data.numbers(wV.asString());
        QList<QStringList> cats;
        for (const Value &v : {kw.value(QStringLiteral("hue")), rowV, colV})
            if (!v.isNull())
                cats << data.categories(v.asString());
        const Value yv = kw.value(QStringLiteral("y"));
        const std::vector<double> *ys = !kw.value(QStringLiteral("x")).isNull() && !yv.isNull() ? &data.numbers(yv.asString()) : nullptr;
        const bool logScale = kw.value(QStringLiteral("log_scale"), false).truthy();
        for (size_t i = 0; i < rowWeight.size(); ++i) {
            double w = i < xv.size() && std::isfinite(xv[i]) && (!logScale || xv[i] > 0) ? 1.0 : 0.0;
            if (ys && !(i < ys->size() && std::isfinite((*ys)[i]) && (!logScale || (*ys)[i] > 0)))
                w = 0;
            if (wv)
                w = w > 0 && i < wv->size() && std::isfinite((*wv)[i]) ? (*wv)[i] : 0.0;
            for (const QStringList &c : cats)
                if (c.value(int(i)).isEmpty())
                    w = 0;
            rowWeight[i] = w;
            wholeWeight += w;
        }
    }
    // The facets of a bivariate histogram share one colour scale, the top of the
    // highest facet's, as seaborn's grid draws them (each facet had its own).
    auto facetRows = [&](int r, int c) {
        std::vector<bool> keep(data.rows(), true);
        if (!rowV.isNull()) {
            const QStringList cats = data.categories(rowV.asString());
            for (size_t i = 0; i < keep.size(); ++i)
                keep[i] = keep[i] && cats.value(int(i)) == fg.row_names[r];
        }
        if (!colV.isNull()) {
            const QStringList cats = data.categories(colV.asString());
            for (size_t i = 0; i < keep.size(); ++i)
                keep[i] = keep[i] && cats.value(int(i)) == fg.col_names[c];
        }
        return keep;
    };
    std::optional<double> gridVmax;
    if (kind == QLatin1String("hist") && !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull()
        && (!rowV.isNull() || !colV.isNull())) {
        double top = -kInf;
        for (int r = 0; r < int(fg.row_names.size()); ++r)
            for (int c = 0; c < int(fg.col_names.size()); ++c) {
                double m = -kInf;
                bivariateHistplot(nullptr, subset(data, facetRows(r, c)), kw, 1.0, std::nullopt, &m);
                top = std::max(top, m);
            }
        if (std::isfinite(top))
            gridVmax = top;
    }
    // The histogram's curves of a facet span the data of the whole grid (cut 0), as
    // seaborn's common grid does (each spanned its own facet's values); along y as
    // along x (a histogram of y alone kept each facet's own span).
    Group gridData;
    if (wholeWeight > 0 && kind == QLatin1String("hist")
        && (kw.value(QStringLiteral("x")).isNull() || kw.value(QStringLiteral("y")).isNull())) {
        const std::vector<double> &xv = data.numbers(xvar.asString());
        const Value wV = kw.value(QStringLiteral("weights"));
        for (size_t i = 0; i < rowWeight.size(); ++i)
            if (rowWeight[i] > 0) {
                gridData.values.push_back(xv[i]);
                if (!wV.isNull())
                    gridData.weights.push_back(rowWeight[i]);
            }
    }
    auto shareOf = [&](const std::vector<bool> &keep) {
        if (!(wholeWeight > 0))
            return 1.0;
        double facetWeight = 0;
        for (size_t i = 0; i < keep.size(); ++i)
            facetWeight += keep[i] ? rowWeight[i] : 0.0;
        return facetWeight / wholeWeight;
    };
    // The facets of a bivariate density take their contour levels from the densities
    // of all of them under common_norm, as seaborn's grid does (each facet had the
    // levels of its own mass); the estimates are made once.
    std::map<std::pair<int, int>, FacetDensity> densities;
    if (kind == QLatin1String("kde") && !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull()
        && (!rowV.isNull() || !colV.isNull()) && kw.value(QStringLiteral("common_norm"), true).truthy()) {
        std::vector<std::vector<double>> all;
        for (int r = 0; r < int(fg.row_names.size()); ++r)
            for (int c = 0; c < int(fg.col_names.size()); ++c) {
                const std::vector<bool> keep = facetRows(r, c);
                FacetDensity &fd = densities[{r, c}];
                fd.share = shareOf(keep);
                fd.fitsOnly = true;
                bivariateKde(nullptr, subset(data, keep), kw, &fd);
                fd.fitsOnly = false;
                for (const auto &f : fd.fits)
                    if (f)
                        all.insert(all.end(), f->density.begin(), f->density.end());
            }
        if (!all.empty()) {
            const Value levelsV = kw.value(QStringLiteral("levels"), 10);
            const double thresh = kw.value(QStringLiteral("thresh"), 0.05).asDouble(0.05);
            const std::vector<double> iso = levelsV.isNumber() ? stats::linspace(thresh, 1.0, size_t(std::max<qint64>(1, levelsV.asInt())))
                                                               : value_to_array(levelsV);
            const std::vector<double> levels = quantile_to_level(all, iso);
            for (auto &[key, fd] : densities)
                fd.levels = levels;
        }
    }
    int idx = 0;
    for (int r = 0; r < int(fg.row_names.size()); ++r)
        for (int c = 0; c < int(fg.col_names.size()); ++c, ++idx) {
            if (idx >= nFacets)
                break;
            const int gr = colWrap > 0 && rowV.isNull() ? idx / ncol : r;
            const int gc = colWrap > 0 && rowV.isNull() ? idx % ncol : c;
            Axes *ax = axes[size_t(gr * ncol + gc)];
            fg.axes[size_t(gr)][size_t(gc)] = ax;
            std::vector<bool> keep(data.rows(), true);
            QStringList title;
            if (!rowV.isNull()) {
                const QStringList cats = data.categories(rowV.asString());
                for (size_t i = 0; i < keep.size(); ++i)
                    keep[i] = keep[i] && cats.value(int(i)) == fg.row_names[r];
                title << QStringLiteral("%1 = %2").arg(rowV.asString(), fg.row_names[r]);
            }
            if (!colV.isNull()) {
                const QStringList cats = data.categories(colV.asString());
                for (size_t i = 0; i < keep.size(); ++i)
                    keep[i] = keep[i] && cats.value(int(i)) == fg.col_names[c];
                title << QStringLiteral("%1 = %2").arg(colV.asString(), fg.col_names[c]);
            }
            const DataTable part = subset(data, keep);
            Record k = kw;
            k.insert(QStringLiteral("legend"), false);
            const auto density = densities.find({r, c});
            univariate(ax, kind, part, k, shareOf(keep), gridVmax, density == densities.end() ? nullptr : &density->second,
                       gridData.values.empty() ? nullptr : &gridData);
            if (rug && wide) {
                // A rug per column in its level's colour, as seaborn draws the wide form
                // (the rug refused a figure without x or y).
                const QStringList columns = part.numeric_columns();
                const std::vector<Rgba> colors = level_palette(kw.value(QStringLiteral("palette")), int(columns.size()), fig.rc());
                for (int i = 0; i < columns.size(); ++i) {
                    Record rk = rugKw;
                    rk.insert(QStringLiteral("x"), columns[i]);
                    rk.insert(QStringLiteral("color"), rgbaValue(colors[size_t(i)]));
                    rugplot(ax, part, rk);
                }
            } else if (rug) {
                Record rk = rugKw;
                for (const char *key : {"x", "y", "hue", "hue_order", "palette", "color"})
                    if (kw.contains(QLatin1String(key)))
                        rk.insert(QLatin1String(key), kw.value(QLatin1String(key)));
                rugplot(ax, part, rk);
            }
            if (!title.isEmpty())
                ax->set_title(title.join(QStringLiteral(" | ")), {{"fontsize", fig.rc().get(QStringLiteral("axes.labelsize"))}});
            despine(ax);
            if (gc != 0) {
                ax->set_ylabel(QString());
                ax->tick_params(QStringLiteral("y"), {{"labelleft", false}});
            }
            if (gr != nrow - 1) {
                ax->set_xlabel(QString());
                ax->tick_params(QStringLiteral("x"), {{"labelbottom", false}});
            }
        }
    // A category y axis runs downwards, as seaborn's does.
    if (catY && !axes.front()->yaxis_inverted())
        axes.front()->invert_yaxis();
    for (Axes *ax : axes) {
        if (const auto it = aliasOf.find(ax->get_xlabel()); it != aliasOf.end())
            ax->set_xlabel(it->second);
        if (const auto it = aliasOf.find(ax->get_ylabel()); it != aliasOf.end())
            ax->set_ylabel(it->second);
    }
    // Hidden axes of a wrapped grid.
    for (int i = nFacets; i < nrow * ncol; ++i)
        axes[size_t(i)]->set_visible(false);
    // The levels' legend; in wide form the columns', without a title (it had none, so
    // the colours of the columns were not told apart).
    if ((!hue.isEmpty() || wide) && kw.value(QStringLiteral("legend"), true).truthy()) {
        std::vector<Group> gs;
        for (const QString &h : wide ? data.numeric_columns() : kw.value(QStringLiteral("hue_order")).asStringList())
            gs.push_back({h, {}, {}});
        const std::vector<Rgba> colors = level_palette(kw.value(QStringLiteral("palette")), int(gs.size()), fig.rc());
        std::vector<Artist *> handles;
        QStringList labels;
        // The keys as seaborn draws them: a patch for bars and filled densities, a
        // line for density curves and ECDFs (all were patches).
        const bool filledKde = kind == QLatin1String("kde") && kw.value(QStringLiteral("fill"), false).truthy();
        // The keys of a bivariate histogram or filled density are the level's colour
        // itself, outlined in it, as seaborn draws them (they were the half or quarter
        // transparent keys of the one-variable bars and fills).
        const bool bivariate = !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull();
        for (size_t i = 0; i < gs.size(); ++i) {
            const Rgba c = colors[i];
            if (kind == QLatin1String("hist") || filledKde) {
                auto p = std::make_unique<Rectangle>(Point{0, 0}, 1, 1, 0.0, &fig.rc());
                p->set_facecolor(rgbaValue(Rgba{c.r, c.g, c.b, bivariate ? 1.0 : filledKde ? 0.25 : 0.5}));
                // The bars' outline (the figure's patch edge colour), or the density's.
                p->set_edgecolor(filledKde || bivariate ? rgbaValue(Rgba{c.r, c.g, c.b, 1.0})
                                                        : fig.rc().get(QStringLiteral("patch.edgecolor")));
                p->set_visible(false);
                handles.push_back(axes[0]->add_artist(std::move(p)));
            } else {
                // Held by the figure, not the axes, whose lines are the curves alone;
                // without points it draws nothing itself.
                auto l = std::make_unique<Line2D>(std::vector<double>{}, std::vector<double>{}, &fig.rc());
                l->set_color(rgbaValue(Rgba{c.r, c.g, c.b, 1.0}));
                l->set_label(QStringLiteral("_") + gs[i].level);
                handles.push_back(fig.add_artist(std::move(l)));
            }
            labels << gs[i].level;
        }
        // Without a frame, beside the axes, as seaborn's grid places it (framed over
        // a fixed right edge of 0.85, it covered the last bins, and the window's tight
        // layout spread the axes under it whole).
        fg.legend = fig.legend(handles, labels, {{"loc", "center right"}, {"title", hue}, {"frameon", false}});
    }
    figureTextsAsTyped(fig);
    fig.tight_layout();
    makeLegendRoom(fig, fg);
    return fg;
}

FacetGrid pairplot(Figure &fig, const DataTable &dataIn, const Record &kwIn)
{
    Record kw = kwIn;
    const QString kind = kw.value(QStringLiteral("kind"), QStringLiteral("scatter")).asString();
    QString diag = kw.value(QStringLiteral("diag_kind"), QStringLiteral("auto")).asString();
    const Value hueV = kw.value(QStringLiteral("hue"));
    const QString hue = hueV.isNull() ? QString() : hueV.asString();
    const double height = kw.value(QStringLiteral("height"), 2.5).asDouble(2.5);
    const double aspect = kw.value(QStringLiteral("aspect"), 1.0).asDouble(1.0);
    const bool corner = kw.value(QStringLiteral("corner"), false).truthy();
    const bool dropna = kw.value(QStringLiteral("dropna"), false).truthy();
    if (!QStringList{"scatter", "kde", "hist", "reg"}.contains(kind))
        throw ValueError(QStringLiteral("Plot kind '%1' not understood").arg(kind));
    if (diag == QLatin1String("auto")) {
        if (hue.isEmpty())
            diag = kind == QLatin1String("kde") ? QStringLiteral("kde") : QStringLiteral("hist");
        else
            diag = kind == QLatin1String("hist") ? QStringLiteral("hist") : QStringLiteral("kde");
    }
    QStringList vars;
    const Value varsV = kw.value(QStringLiteral("vars"));
    if (!varsV.isNull()) {
        vars = varsV.asStringList();
    } else {
        for (const QString &c : dataIn.numeric_columns())
            if (c != hue)
                vars << c;
    }
    // As seaborn's PairGrid: vars, when given, spans both sides whatever x_vars and
    // y_vars say (they had been taken over it).
    QStringList xv = kw.value(QStringLiteral("x_vars")).isNull() || !varsV.isNull() ? vars : kw.value(QStringLiteral("x_vars")).asStringList();
    QStringList yv = kw.value(QStringLiteral("y_vars")).isNull() || !varsV.isNull() ? vars : kw.value(QStringLiteral("y_vars")).asStringList();
    if (xv.isEmpty())
        throw ValueError(QStringLiteral("No variables found for grid columns."));
    if (yv.isEmpty())
        throw ValueError(QStringLiteral("No variables found for grid rows."));
    checkGridMemory(yv.size(), xv.size());
    // dropna leaves out the missing values of each plot's own variables, as seaborn's
    // grid does: a value missing from one column took the whole row out of every
    // plot, the other columns' histograms included. Each plot below leaves its
    // missing values out, so the option changes nothing more.
    (void)dropna;
    // Columns of texts among the variables are drawn on category axes, as seaborn
    // draws them (they were refused): the scatters and histograms take their
    // positions 0, 1, ... in the order the texts first appear, a histogram counts
    // each category in a bar of its own, and a category y axis runs downwards. A
    // density or a regression of categories is refused, as seaborn refuses it.
    std::map<QString, QStringList> catOrder;
    for (const QStringList *side : {&xv, &yv})
        for (const QString &v : *side)
            if (dataIn.contains(v) && !dataIn.is_numeric(v) && !catOrder.count(v))
                catOrder[v] = uniqueInOrder(dataIn.categories(v));
    DataTable coded;
    if (!catOrder.empty()) {
        const auto refuse = [&](const QString &axis) {
            throw TypeError(QStringLiteral("The %1 variable is categorical, but one of ['numeric', 'datetime'] is required").arg(axis));
        };
        const bool diagDensity = diag == QLatin1String("kde");
        const bool offDensity = kind == QLatin1String("kde") || kind == QLatin1String("reg");
        for (int r = 0; r < int(yv.size()); ++r)
            for (int c = 0; c < int(xv.size()); ++c) {
                if (corner && c > r)
                    continue;
                const bool isDiag = xv[c] == yv[r];
                if (isDiag ? diagDensity : offDensity) {
                    if (catOrder.count(xv[c]))
                        refuse(QStringLiteral("x"));
                    if (!isDiag && catOrder.count(yv[r]))
                        refuse(QStringLiteral("y"));
                }
            }
        for (const QString &c : dataIn.columns()) {
            const auto it = catOrder.find(c);
            if (it == catOrder.end()) {
                if (dataIn.is_numeric(c))
                    coded.add_like(dataIn, c, c, dataIn.numbers(c));
                else
                    coded.add(c, dataIn.categories(c));
                continue;
            }
            std::vector<double> pos;
            for (const QString &t : dataIn.categories(c)) {
                const qsizetype k = t.isEmpty() ? -1 : it->second.indexOf(t);
                pos.push_back(k < 0 ? kNaN : double(k));
            }
            coded.add(c, std::move(pos));
        }
    }
    // A hue of a column drawn on category axes keeps its texts as levels, in a copy
    // under a name no sheet column has (its levels read as the positions 0, 1, ...).
    QString hueKey = hue;
    if (!hue.isEmpty() && catOrder.count(hue)) {
        hueKey = QStringLiteral("\x01") + hue;
        while (coded.contains(hueKey))
            hueKey.prepend(QChar(1));
        coded.add(hueKey, dataIn.categories(hue));
    }
    const DataTable &data = catOrder.empty() ? dataIn : coded;
    const auto categoryAxes = [&](Axes *ax, const QString &xvar, const QString &yvar) {
        if (const auto it = catOrder.find(xvar); it != catOrder.end())
            ax->categories_to_positions(true, it->second);
        if (const auto it = catOrder.find(yvar); it != catOrder.end())
            ax->categories_to_positions(false, it->second);
    };
    const int nr = int(yv.size()), nc = int(xv.size());
    fig.set_size_inches(nc * height * aspect, nr * height);
    auto gs = std::make_shared<GridSpec>(nr, nc, &fig);
    FacetGrid fg;
    fg.row_names = yv;
    fg.col_names = xv;
    fg.axes.assign(size_t(nr), std::vector<Axes *>(size_t(nc), nullptr));
    QStringList hueOrder;
    if (!hue.isEmpty())
        hueOrder = kw.value(QStringLiteral("hue_order")).isNull() ? levelOrder(data, hueKey, Value())
                                                                  : kw.value(QStringLiteral("hue_order")).asStringList();
    const std::vector<Rgba> colors = level_palette(kw.value(QStringLiteral("palette")), std::max(1, int(hueOrder.size())), fig.rc());
    const QStringList hueCats = hue.isEmpty() ? QStringList() : data.categories(hueKey);
    // The rows of each hue level (without a hue, every row), found in one pass: each
    // level scanned every row, for every pair of columns.
    std::vector<std::vector<size_t>> levelRows(size_t(std::max(1, int(hueOrder.size()))));
    if (hue.isEmpty()) {
        for (size_t i = 0; i < data.rows(); ++i)
            levelRows[0].push_back(i);
    } else {
        QHash<QString, std::vector<size_t>> levelsOf;
        for (int l = 0; l < hueOrder.size(); ++l)
            levelsOf[hueOrder[l]].push_back(size_t(l));
        for (int i = 0; i < hueCats.size(); ++i)
            if (const auto it = levelsOf.constFind(hueCats[i]); it != levelsOf.constEnd())
                for (size_t l : *it)
                    levelRows[l].push_back(size_t(i));
    }
    std::vector<Axes *> colAxes(size_t(nc), nullptr), rowAxes(size_t(nr), nullptr);
    Axes *firstDiag = nullptr;
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            // A grid of thousands of cells takes seconds: a stop asked for ends it here.
            stats::check_interrupt();
            if (corner && c > r)
                continue;
            // As seaborn's PairGrid: every cell where a row and a column name one
            // variable takes the diagonal's plot, on a grid whose rows and columns
            // differ too (map_diag draws there, map_offdiag skips it); such a cell
            // was left empty.
            const bool isDiag = xv[c] == yv[r];
            Axes *sx = colAxes[size_t(c)];
            Axes *sy = rowAxes[size_t(r)];
            Axes *ax = fig.add_subplot((*gs)(r, c), {}, sx, sy);
            if (!colAxes[size_t(c)])
                colAxes[size_t(c)] = ax;
            if (!rowAxes[size_t(r)])
                rowAxes[size_t(r)] = ax;
            fg.axes[size_t(r)][size_t(c)] = ax;
            despine(ax);
            categoryAxes(ax, xv[c], yv[r]);
            const Record diagKw = subRecord(kw, "diag_kws");
            const Record plotKw = subRecord(kw, "plot_kws");
            if (isDiag && (diag == QLatin1String("None") || diag.isEmpty())) {
                // Nothing on the diagonal: the axes stays, empty, with its row's scale
                // and the outer labels, as seaborn leaves it (hidden, the top row had no
                // y label or values and the last column no x label).
            } else if (isDiag) {
                Record k = diagKw;
                k.insert(QStringLiteral("x"), xv[c]);
                if (!hue.isEmpty()) {
                    k.insert(QStringLiteral("hue"), hueKey);
                    k.insert(QStringLiteral("hue_order"), hueOrder);
                    k.insert(QStringLiteral("palette"), kw.value(QStringLiteral("palette")));
                    k.insert(QStringLiteral("legend"), false);
                } else {
                    k.insert(QStringLiteral("color"), rgbaValue(colors[0]));
                }
                if (diag == QLatin1String("kde") && !k.contains(QStringLiteral("fill")))
                    k.insert(QStringLiteral("fill"), true);
                if (catOrder.count(xv[c]) && !k.contains(QStringLiteral("discrete")))
                    k.insert(QStringLiteral("discrete"), true);
                // The diagonal plot goes on a twin with its own, hidden, y axis, so
                // that the axes keeps the row's scale, as seaborn draws it.
                Axes *dax = ax->twinx();
                // Diagonal histograms share their count axis, as seaborn's pairplot
                // shares it (diag_sharey for "hist" only): each had a scale of its
                // own, so a column of few bins and a spread one stood equally tall.
                if (diag == QLatin1String("hist")) {
                    if (firstDiag)
                        dax->sharey(firstDiag);
                    else
                        firstDiag = dax;
                }
                univariate(dax, diag, data, k);
                dax->set_ylabel(QString());
                dax->yaxis->set_visible(false);
                for (Spine *sp : dax->spines.all())
                    sp->set_visible(false);
                // A corner grid hides the diagonal's own y axis, its label and its left
                // spine, as seaborn's does (the first one showed the row's name beside
                // the histogram, and the later ones the row's scale).
                if (corner) {
                    ax->yaxis->set_visible(false);
                    ax->spines.left->set_visible(false);
                }
            } else {
                const std::vector<double> &x = data.numbers(xv[c]), &y = data.numbers(yv[r]);
                if (kind == QLatin1String("reg")) {
                    // One regression per hue level in its colour, as seaborn's grid maps
                    // regplot over the levels (all points took the first level's colour
                    // under one fit of the whole data).
                    const int nl = std::max(1, int(hueOrder.size()));
                    for (int l = 0; l < nl; ++l) {
                        std::vector<double> px, py;
                        for (size_t i : levelRows[size_t(l)])
                            if (i < x.size() && i < y.size()) {
                                px.push_back(x[i]);
                                py.push_back(y[i]);
                            }
                        if (!hue.isEmpty() && px.empty())
                            continue;
                        Record k = plotKw;
                        k.insert(QStringLiteral("color"), rgbaValue(colors[size_t(l)]));
                        if (!hue.isEmpty())
                            k.insert(QStringLiteral("label"), hueOrder[l]);
                        regplot(ax, px, py, k);
                    }
                } else if (kind == QLatin1String("kde") || kind == QLatin1String("hist")) {
                    Record k = plotKw;
                    k.insert(QStringLiteral("x"), xv[c]);
                    k.insert(QStringLiteral("y"), yv[r]);
                    if (!hue.isEmpty()) {
                        k.insert(QStringLiteral("hue"), hueKey);
                        k.insert(QStringLiteral("hue_order"), hueOrder);
                        k.insert(QStringLiteral("palette"), kw.value(QStringLiteral("palette")));
                        k.insert(QStringLiteral("legend"), false);
                    } else {
                        k.insert(QStringLiteral("color"), rgbaValue(colors[0]));
                    }
                    if (kind == QLatin1String("hist") && !k.contains(QStringLiteral("discrete"))
                        && (catOrder.count(xv[c]) || catOrder.count(yv[r])))
                        k.insert(QStringLiteral("discrete"), List{bool(catOrder.count(xv[c])), bool(catOrder.count(yv[r]))});
                    if (kind == QLatin1String("hist"))
                        histplot(ax, data, k);
                    else
                        kdeplot(ax, data, k);
                    ax->set_xlabel(QString());
                    ax->set_ylabel(QString());
                } else {
                    // Scatters per hue level.
                    const int nl = std::max(1, int(hueOrder.size()));
                    for (int l = 0; l < nl; ++l) {
                        std::vector<double> px, py;
                        for (size_t i : levelRows[size_t(l)])
                            if (i < x.size() && i < y.size() && std::isfinite(x[i]) && std::isfinite(y[i])) {
                                px.push_back(x[i]);
                                py.push_back(y[i]);
                            }
                        Record k = plotKw;
                        if (!k.contains(QStringLiteral("edgecolor")))
                            k.insert(QStringLiteral("edgecolor"), QStringLiteral("w"));
                        if (!k.contains(QStringLiteral("linewidths")))
                            k.insert(QStringLiteral("linewidths"), 0.5);
                        ax->scatter(px, py, Value(), rgbaValue(colors[size_t(l)]), k);
                    }
                }
            }
            ax->set_xlabel(r == nr - 1 ? xv[c] : QString());
            ax->set_ylabel(c == 0 ? yv[r] : QString());
            // Tick labels on the outer axes only, in a corner grid too: seaborn's hides
            // them on the diagonal above the last row (they were shown there).
            if (c > 0)
                ax->tick_params(QStringLiteral("y"), {{"labelleft", false}});
            if (r < nr - 1)
                ax->tick_params(QStringLiteral("x"), {{"labelbottom", false}});
        }
    for (int r = 0; r < nr; ++r)
        if (catOrder.count(yv[r]) && rowAxes[size_t(r)] && !rowAxes[size_t(r)]->yaxis_inverted())
            rowAxes[size_t(r)]->invert_yaxis();
    if (!hue.isEmpty()) {
        std::vector<Artist *> handles;
        // The keys as seaborn draws them after the plots off the diagonal: markers for
        // points, a line for densities, a patch for histograms (all were markers).
        for (size_t i = 0; i < size_t(hueOrder.size()); ++i) {
            if (kind == QLatin1String("hist")) {
                auto p = std::make_unique<Rectangle>(Point{0, 0}, 1, 1, 0.0, &fig.rc());
                p->set_facecolor(rgbaValue(colors[i]));
                p->set_edgecolor(rgbaValue(colors[i]));
                p->set_visible(false);
                handles.push_back(fg.axes[0][0]->add_artist(std::move(p)));
                continue;
            }
            Line2D *l = fg.axes[0][0]->plot({}, {}, kind == QLatin1String("kde") ? QString() : QStringLiteral("o"),
                                            {{"color", rgbaValue(colors[i])}});
            l->set_label(QStringLiteral("_") + hueOrder[int(i)]);
            handles.push_back(l);
        }
        fg.legend = fig.legend(handles, hueOrder, {{"loc", "center right"}, {"title", hue}, {"frameon", false}});
    }
    figureTextsAsTyped(fig);
    fig.tight_layout();
    makeLegendRoom(fig, fg);
    return fg;
}

FacetGrid jointplot(Figure &fig, const DataTable &dataIn, const Record &kw)
{
    const QStringList nums = dataIn.numeric_columns();
    QString x = kw.value(QStringLiteral("x")).isNull() ? QString() : kw.value(QStringLiteral("x")).asString();
    QString y = kw.value(QStringLiteral("y")).isNull() ? QString() : kw.value(QStringLiteral("y")).asString();
    const QString hue = kw.value(QStringLiteral("hue")).isNull() ? QString() : kw.value(QStringLiteral("hue")).asString();
    QStringList rest;
    for (const QString &c : nums)
        if (c != hue && c != x && c != y)
            rest << c;
    if (x.isEmpty() && !rest.isEmpty())
        x = rest.takeFirst();
    if (y.isEmpty() && !rest.isEmpty())
        y = rest.takeFirst();
    if (x.isEmpty() || y.isEmpty())
        throw ValueError(QStringLiteral("jointplot needs two numeric columns"));
    DataTable data = dataIn;
    if (kw.value(QStringLiteral("dropna"), false).truthy()) {
        std::vector<bool> keep(data.rows(), true);
        for (const QString &c : {x, y})
            for (size_t i = 0; i < keep.size(); ++i)
                if (i >= data.numbers(c).size() || !std::isfinite(data.numbers(c)[i]))
                    keep[i] = false;
        data = subset(data, keep);
    }
    const QString kind = kw.value(QStringLiteral("kind"), QStringLiteral("scatter")).asString();
    if (!QStringList{"scatter", "kde", "hist", "reg", "hex", "resid"}.contains(kind))
        throw ValueError(QStringLiteral("Use of `hue` with `kind='%1'` is not currently supported.").arg(kind));
    if (!hue.isEmpty() && (kind == QLatin1String("reg") || kind == QLatin1String("hex") || kind == QLatin1String("resid")))
        throw ValueError(QStringLiteral("Use of `hue` with `kind='%1'` is not currently supported.").arg(kind));
    const double height = kw.value(QStringLiteral("height"), 6.0).asDouble(6.0);
    const int ratio = int(kw.value(QStringLiteral("ratio"), 5).asInt(5));
    const double space = kw.value(QStringLiteral("space"), 0.2).asDouble(0.2);
    fig.set_size_inches(height, height);
    auto gs = std::make_shared<GridSpec>(ratio + 1, ratio + 1, &fig);
    FacetGrid fg;
    fg.ax_joint = fig.add_subplot(gs->span(1, ratio + 1, 0, ratio));
    fg.ax_marg_x = fig.add_subplot(gs->span(0, 1, 0, ratio), {}, fg.ax_joint, nullptr);
    fg.ax_marg_y = fig.add_subplot(gs->span(1, ratio + 1, ratio, ratio + 1), {}, nullptr, fg.ax_joint);
    fg.axes = {{fg.ax_marg_x, nullptr}, {fg.ax_joint, fg.ax_marg_y}};
    const Value color = kw.value(QStringLiteral("color"));
    const QStringList hueOrder = hue.isEmpty() ? QStringList() : levelOrder(data, hue, kw.value(QStringLiteral("hue_order")));
    const std::vector<Rgba> colors = level_palette(kw.value(QStringLiteral("palette")), std::max(1, int(hueOrder.size())), fig.rc());
    const Rgba one = color.isNull() ? colors[0] : to_rgba(color);
    const std::vector<double> &xs = data.numbers(x), &ys = data.numbers(y);
    // The joint axes as seaborn draws each kind; the margins follow it.
    Record hueKw;
    if (!hue.isEmpty()) {
        hueKw.insert(QStringLiteral("hue"), hue);
        hueKw.insert(QStringLiteral("hue_order"), hueOrder);
        hueKw.insert(QStringLiteral("palette"), kw.value(QStringLiteral("palette")));
        hueKw.insert(QStringLiteral("legend"), false);
    } else {
        hueKw.insert(QStringLiteral("color"), rgbaValue(one));
    }
    Record jk = hueKw;
    jk.remove(QStringLiteral("legend"));   // the densities and histograms label their own levels
    jk.insert(QStringLiteral("x"), x);
    jk.insert(QStringLiteral("y"), y);
    if (kind == QLatin1String("reg")) {
        regplot(fg.ax_joint, xs, ys, {{"color", rgbaValue(one)}});
    } else if (kind == QLatin1String("kde")) {
        kdeplot(fg.ax_joint, data, jk);
    } else if (kind == QLatin1String("hist")) {
        histplot(fg.ax_joint, data, jk);
    } else {
        const QStringList cats = hue.isEmpty() ? QStringList() : data.categories(hue);
        const int nl = std::max(1, int(hueOrder.size()));
        for (int l = 0; l < nl; ++l) {
            std::vector<double> px, py;
            for (size_t i = 0; i < xs.size() && i < ys.size(); ++i)
                if (hue.isEmpty() || cats.value(int(i)) == hueOrder[l]) {
                    px.push_back(xs[i]);
                    py.push_back(ys[i]);
                }
            fg.ax_joint->scatter(px, py, Value(), rgbaValue(hue.isEmpty() ? one : colors[size_t(l)]),
                                 {{"edgecolor", "w"}, {"linewidths", 0.5}, {"label", hue.isEmpty() ? QString() : hueOrder[l]}});
        }
    }
    Record mk = subRecord(kw, "marginal_kws");
    for (const auto &[key, value] : hueKw)
        mk.insert(key, value);
    // Scatter: histograms, or filled densities by hue; kde: densities; hist:
    // histograms; reg: histograms with their density.
    QString marg = QStringLiteral("hist");
    if (kind == QLatin1String("kde") || (kind == QLatin1String("scatter") && !hue.isEmpty()))
        marg = QStringLiteral("kde");
    if (kind == QLatin1String("scatter") && !hue.isEmpty() && !mk.contains(QStringLiteral("fill")))
        mk.insert(QStringLiteral("fill"), true);
    if (kind == QLatin1String("reg") && !mk.contains(QStringLiteral("kde")))
        mk.insert(QStringLiteral("kde"), true);
    Record mx = mk, my = mk;
    mx.insert(QStringLiteral("x"), x);
    my.insert(QStringLiteral("y"), y);
    univariate(fg.ax_marg_x, marg, data, mx);
    univariate(fg.ax_marg_y, marg, data, my);
    for (Axes *m : {fg.ax_marg_x, fg.ax_marg_y}) {
        m->set_xlabel(QString());
        m->set_ylabel(QString());
        despine(m);
    }
    fg.ax_marg_x->set_yticks({});
    fg.ax_marg_y->set_xticks({});
    fg.ax_marg_x->tick_params(QStringLiteral("x"), {{"labelbottom", false}});
    fg.ax_marg_y->tick_params(QStringLiteral("y"), {{"labelleft", false}});
    fg.ax_marg_x->spines.left->set_visible(false);
    fg.ax_marg_y->spines.bottom->set_visible(false);
    fg.ax_joint->set_xlabel(x);
    fg.ax_joint->set_ylabel(y);
    despine(fg.ax_joint);
    if (!hue.isEmpty())
        fg.legend = fg.ax_joint->get_legend() ? fg.ax_joint->get_legend() : fg.ax_joint->legend({{"title", hue}});
    figureTextsAsTyped(fig);
    fig.tight_layout();
    fig.subplots_adjust({{"hspace", space}, {"wspace", space}});
    return fg;
}

} // namespace velmora::plot::sns
