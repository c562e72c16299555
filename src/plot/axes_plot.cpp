// The plotting methods of Axes: plot, scatter, bar, errorbar, fill_between,
// stackplot, stem, hist, pie, vlines/hlines, text, annotate and the reference
// lines and spans, with matplotlib's defaults.
#include "plot/axes.h"

#include "core/errors.h"
#include "plot/colors.h"
#include "plot/distributions.h"
#include "plot/figure.h"
#include "plot/legend.h"
#include "plot/markers.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace velmora::plot {

namespace {

bool isNoneText(const Value &v)
{
    return v.isText() && v.toString().toLower() == QLatin1String("none");
}

// matplotlib's short aliases of Line2D/Patch properties.
QString canonical(const QString &k)
{
    static const std::pair<const char *, const char *> aliases[] = {
        {"c", "color"}, {"lw", "linewidth"}, {"ls", "linestyle"}, {"mec", "markeredgecolor"},
        {"mew", "markeredgewidth"}, {"mfc", "markerfacecolor"}, {"mfcalt", "markerfacecoloralt"},
        {"ms", "markersize"}, {"ds", "drawstyle"}, {"aa", "antialiased"}, {"ec", "edgecolor"},
        {"fc", "facecolor"}};
    for (const auto &a : aliases)
        if (k == QLatin1String(a.first))
            return QLatin1String(a.second);
    return k;
}

Record normalized(const Record &kw)
{
    Record out;
    for (const auto &e : kw) {
        const QString k = canonical(e.first);
        if (out.contains(k) && k != e.first)
            throw TypeError(QStringLiteral("Got both '%1' and '%2', which are aliases of one another").arg(e.first, k));
        out.insert(k, e.second);
    }
    return out;
}

std::vector<double> broadcast(const Value &v, size_t n, const char *what)
{
    std::vector<double> a = value_to_array(v);
    if (a.size() == 1)
        return std::vector<double>(n, a[0]);
    if (a.size() != n)
        throw ValueError(QStringLiteral("%1 must be a scalar or have the same length as the data (%2), not %3")
                             .arg(QLatin1String(what)).arg(n).arg(a.size()));
    return a;
}

std::vector<double> arange(size_t n)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = double(i);
    return v;
}

// Runs of indices where mask holds: [start, stop) pairs.
std::vector<std::pair<size_t, size_t>> contiguousRegions(const std::vector<bool> &mask)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t i = 0;
    while (i < mask.size()) {
        while (i < mask.size() && !mask[i])
            ++i;
        const size_t s = i;
        while (i < mask.size() && mask[i])
            ++i;
        if (i > s)
            out.emplace_back(s, i);
    }
    return out;
}

// A wedge's share written through the pie's percentage format. matplotlib hands the
// share to Python's % as a NumPy number, which % takes for a mapping: a format that
// converts nothing ("", "n/a", "100%%") is written as it stands, "%%" as "%", where a
// plain float is refused ("not all arguments converted"). An empty format so leaves the
// wedges without percentages instead of failing the pie.
QString pyPercent(const QString &fmt, double v)
{
    if (const std::optional<QString> literal = printf_literal(fmt)) return *literal;
    return FormatStrFormatter(fmt)(v);
}

} // namespace

// ---------------------------------------------------------------------------
// Format strings

void Axes::parse_fmt(const QString &fmt, Record &kw) const
{
    if (fmt.isEmpty())
        return;
    QString linestyle, marker;
    Value color;
    // A colour alone ("red", "0.5", "#ff0000", "C1")?
    if (is_color_like(fmt)) {
        bool isInt = false;
        fmt.toInt(&isInt);
        if (!isInt) {
            kw.insert(QStringLiteral("color"), fmt);
            kw.insert(QStringLiteral("linestyle"), rc().get(QStringLiteral("lines.linestyle")));
            kw.insert(QStringLiteral("marker"), QStringLiteral("None"));
            return;
        }
    }
    static const QStringList twoStyles = {"--", "-."};
    static const QStringList oneStyles = {"-", ":"};
    static const QString markerChars = QStringLiteral(".,ov^<>12348sp*hH+xDd|_PX");
    static const QString colorChars = QStringLiteral("bgrcmykw");
    auto err = [&](const QString &why) {
        return ValueError(QStringLiteral("'%1' is not a valid format string (%2)").arg(fmt, why));
    };
    int i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (twoStyles.contains(fmt.mid(i, 2))) {
            if (!linestyle.isEmpty())
                throw err(QStringLiteral("two linestyle symbols"));
            linestyle = fmt.mid(i, 2);
            i += 2;
        } else if (oneStyles.contains(QString(c))) {
            if (!linestyle.isEmpty())
                throw err(QStringLiteral("two linestyle symbols"));
            linestyle = c;
            i += 1;
        } else if (markerChars.contains(c)) {
            if (!marker.isEmpty())
                throw err(QStringLiteral("two marker symbols"));
            marker = c;
            i += 1;
        } else if (colorChars.contains(c)) {
            if (!color.isNull())
                throw err(QStringLiteral("two color symbols"));
            color = QString(c);
            i += 1;
        } else if (c == QLatin1Char('C') && i < fmt.size() - 1 && fmt[i + 1].isDigit()) {
            if (!color.isNull())
                throw err(QStringLiteral("two color symbols"));
            color = fmt.mid(i, 2);
            i += 2;
        } else {
            throw err(QStringLiteral("unrecognized character '%1'").arg(c));
        }
    }
    if (linestyle.isEmpty() && marker.isEmpty())
        linestyle = rc().text(QStringLiteral("lines.linestyle"));
    if (linestyle.isEmpty())
        linestyle = QStringLiteral("None");
    if (marker.isEmpty())
        marker = QStringLiteral("None");
    kw.insert(QStringLiteral("linestyle"), linestyle);
    kw.insert(QStringLiteral("marker"), marker);
    if (!color.isNull())
        kw.insert(QStringLiteral("color"), color);
}

// ---------------------------------------------------------------------------
// plot

Line2D *Axes::plot(const std::vector<double> &x, const std::vector<double> &y, const QString &fmt, const Record &kwargs)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must have same first dimension, but have shapes (%1,) and (%2,)")
                             .arg(x.size()).arg(y.size()));
    Record kw;
    parse_fmt(fmt, kw);
    const Record user = normalized(kwargs);
    for (const auto &e : user)
        kw.insert(e.first, e.second);
    if (!kw.contains(QStringLiteral("color")) || kw.value(QStringLiteral("color")).isNull())
        kw.insert(QStringLiteral("color"), next_color());
    Value transform = kw.take(QStringLiteral("transform"));
    auto line = std::make_unique<Line2D>(x, y, &rc());
    line->set_figure(figure_);
    line->set_axes(this);
    if (!transform.isNull())
        line->set_transform(transform_from_value(transform));
    line->set(kw);
    Line2D *raw = add_line(std::move(line));
    request_autoscale_view();
    return raw;
}

Line2D *Axes::plot(const std::vector<double> &y)
{
    return plot(arange(y.size()), y, QString(), Record());
}


Line2D *Axes::step(const std::vector<double> &x, const std::vector<double> &y, const QString &where, const QString &fmt,
                   const Record &kwargs)
{
    if (where != QLatin1String("pre") && where != QLatin1String("post") && where != QLatin1String("mid"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for where; supported values are 'pre', 'post', 'mid'").arg(where));
    Record kw = kwargs;
    kw.insert(QStringLiteral("drawstyle"), QStringLiteral("steps-") + where);
    return plot(x, y, fmt, kw);
}

// ---------------------------------------------------------------------------
// scatter

PathCollection *Axes::scatter(const std::vector<double> &x, const std::vector<double> &y, const Value &sIn,
                              const Value &cIn, const Record &kwargs)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must be the same size"));
    const size_t n = x.size();
    Record kw = normalized(kwargs);
    std::vector<double> s;
    if (sIn.isNull()) {
        const double ms = rc().number(QStringLiteral("lines.markersize"));
        s = {ms * ms};
    } else {
        s = value_to_array(sIn);
        if (s.size() != 1 && s.size() != n)
            throw ValueError(QStringLiteral("s must be a scalar, or float array-like with the same size as x and y"));
    }
    Value edgecolors = kw.take(QStringLiteral("edgecolors"));
    if (edgecolors.isNull())
        edgecolors = kw.take(QStringLiteral("edgecolor"));
    else
        kw.remove(QStringLiteral("edgecolor"));
    Value facecolors = kw.take(QStringLiteral("facecolors"));
    const Value fc2 = kw.take(QStringLiteral("facecolor"));
    if (!fc2.isNull())
        facecolors = fc2;
    const Value kwcolor = kw.take(QStringLiteral("color"));
    Value c = cIn;
    if (!kwcolor.isNull() && !c.isNull())
        throw ValueError(QStringLiteral("Supply a 'c' argument or a 'color' kwarg but not both; they differ but their functionalities overlap."));
    if (!kwcolor.isNull()) {
        try {
            to_rgba_array(kwcolor, std::nullopt, rc().color_cycle());
        } catch (const ValueError &) {
            throw ValueError(QStringLiteral("'color' kwarg must be a color or sequence of color specs.  For a sequence of "
                                            "values to be color-mapped, use the 'c' argument instead."));
        }
        if (edgecolors.isNull())
            edgecolors = kwcolor;
        if (facecolors.isNull())
            facecolors = kwcolor;
    }
    if (edgecolors.isNull())
        edgecolors = rc().get(QStringLiteral("scatter.edgecolors"));
    const bool cWasNone = c.isNull();
    if (c.isNull())
        c = !facecolors.isNull() ? facecolors : Value(next_patch_color());
    // Values to map, or colours?
    bool mapped = false;
    std::vector<double> cvals;
    Value colors;
    const bool cIsText = c.isText() || (c.isList() && !c.toList().empty() && c.toList()[0].isText());
    if (!cWasNone && kwcolor.isNull() && !cIsText) {
        std::vector<double> a = value_to_array(c);
        const bool rowOfColour = c.isList() && c.toList().size() == 1 && c.toList()[0].isList();
        if (!rowOfColour && !a.empty() && a.size() == n && !(c.isList() && !c.toList().empty() && c.toList()[0].isList())) {
            mapped = true;
            cvals = a;
        }
    }
    if (!mapped) {
        std::vector<Rgba> rows;
        try {
            rows = to_rgba_array(c, std::nullopt, rc().color_cycle());
        } catch (const ValueError &) {
            throw ValueError(QStringLiteral("'c' argument must be a color, a sequence of colors, or a sequence of numbers, not %1").arg(c.repr()));
        }
        if (rows.size() > 1 && rows.size() != n)
            throw ValueError(QStringLiteral("'c' argument has %1 elements, which is inconsistent with 'x' and 'y' with size %2.")
                                 .arg(rows.size()).arg(n));
        colors = c;
    }
    const Value markerV = kw.take(QStringLiteral("marker"), rc().get(QStringLiteral("scatter.marker")));
    const MarkerStyle marker(markerV.isNull() ? rc().get(QStringLiteral("scatter.marker")) : markerV);
    Path path = marker.get_path().transformed(marker.get_transform());
    Value linewidths = kw.take(QStringLiteral("linewidths"));
    if (linewidths.isNull())
        linewidths = kw.take(QStringLiteral("linewidth"));
    if (!marker.is_filled()) {
        if (marker.get_fillstyle() == QLatin1String("none")) {
            edgecolors = mapped ? Value() : colors;
            colors = QStringLiteral("none");
        } else {
            edgecolors = QStringLiteral("face");
        }
        if (linewidths.isNull())
            linewidths = rc().number(QStringLiteral("lines.linewidth"));
    }
    std::vector<Point> offsets;
    offsets.reserve(n);
    for (size_t i = 0; i < n; ++i)
        offsets.push_back({x[i], y[i]});
    // As matplotlib (plotnonfinite false): a point whose mapped value or size is not a
    // finite number is masked, neither drawn nor taken into the limits or the colour
    // scale. A NaN offset is what the collection skips.
    for (size_t i = 0; i < n; ++i) {
        const bool badValue = mapped && !std::isfinite(cvals[i]);
        const bool badSize = s.size() == n && !std::isfinite(s[i]);
        if (badValue || badSize) {
            offsets[i] = {kNaN, kNaN};
            if (mapped) cvals[i] = kNaN;
        }
    }
    auto col = std::make_unique<PathCollection>(std::vector<Path>{path}, s, &rc());
    col->set_figure(figure_);
    col->set_axes(this);
    col->set_offsets(std::move(offsets));
    const Value transform = kw.take(QStringLiteral("transform"));
    col->set_offset_transform(transform.isNull() ? transData_ : transform_from_value(transform));
    if (!mapped)
        col->set_facecolor(colors);
    else if (isNoneText(facecolors))
        col->set_facecolor(QStringLiteral("none"));
    col->set_edgecolor(edgecolors);
    if (!linewidths.isNull())
        col->set_linewidths(value_to_array(linewidths));
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (alpha.isList() || alpha.isArray())
        col->set_alphas(value_to_array(alpha));
    else if (!alpha.isNull())
        col->set_alpha(alpha.asDouble());
    const Value cmap = kw.take(QStringLiteral("cmap")), norm = kw.take(QStringLiteral("norm"));
    const Value vmin = kw.take(QStringLiteral("vmin")), vmax = kw.take(QStringLiteral("vmax"));
    kw.remove(QStringLiteral("plotnonfinite"));
    if (mapped) {
        col->set_array(cvals);
        col->set_cmap(cmap);
        col->set_norm(norm);
        if (!norm.isNull() && (!vmin.isNull() || !vmax.isNull()))
            throw ValueError(QStringLiteral("Passing a Normalize instance simultaneously with vmin/vmax is not supported.  "
                                            "Please pass vmin/vmax directly to the norm when creating it."));
        col->set_clim(vmin.isNull() ? std::nullopt : std::optional<double>(vmin.asDouble()),
                      vmax.isNull() ? std::nullopt : std::optional<double>(vmax.asDouble()));
        col->autoscale_None();
    }
    col->set(kw);
    PathCollection *raw = col.get();
    col->set_transform(identity_transform());
    add_collection(std::move(col));
    request_autoscale_view();
    return raw;
}

// ---------------------------------------------------------------------------
// bar

static BarContainer *barImpl(Axes *ax, const std::vector<double> &x, const std::vector<double> &heightIn,
                             const Value &widthV, const Value &bottomV, const Record &kwargsIn, bool vertical,
                             std::vector<std::unique_ptr<BarContainer>> &store)
{
    Record kw = normalized(kwargsIn);
    Value color = kw.take(QStringLiteral("color"));
    const bool colorGiven = !color.isNull();
    Value edgecolor = kw.take(QStringLiteral("edgecolor"));
    const Value linewidth = kw.take(QStringLiteral("linewidth"));
    const Value hatch = kw.take(QStringLiteral("hatch"));
    const Value xerr = kw.take(QStringLiteral("xerr")), yerr = kw.take(QStringLiteral("yerr"));
    Record errorKw = kw.take(QStringLiteral("error_kw")).isRecord() ? kwargsIn.value(QStringLiteral("error_kw")).toRecord() : Record();
    Value ezorder = errorKw.take(QStringLiteral("zorder"));
    if (ezorder.isNull() && kw.contains(QStringLiteral("zorder")))
        ezorder = kw.value(QStringLiteral("zorder")).asDouble() + 0.01;
    if (!ezorder.isNull())
        errorKw.setDefault(QStringLiteral("zorder"), ezorder);
    errorKw.setDefault(QStringLiteral("ecolor"), kw.take(QStringLiteral("ecolor"), QStringLiteral("k")));
    errorKw.setDefault(QStringLiteral("capsize"), kw.take(QStringLiteral("capsize"), ax->rc().number(QStringLiteral("errorbar.capsize"))));
    const bool log = kw.take(QStringLiteral("log"), false).truthy();
    const Value label = kw.take(QStringLiteral("label"), QString());
    const Value tickLabel = kw.take(QStringLiteral("tick_label"));
    const QString align = kw.take(QStringLiteral("align"), QStringLiteral("center")).asString();
    if (align != QLatin1String("center") && align != QLatin1String("edge"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for align; supported values are 'center', 'edge'").arg(align));
    const size_t n = std::max(x.size(), heightIn.size());
    std::vector<double> pos = x.size() == 1 ? std::vector<double>(n, x[0]) : x;
    std::vector<double> height = heightIn.size() == 1 ? std::vector<double>(n, heightIn[0]) : heightIn;
    if (pos.size() != n || height.size() != n)
        throw ValueError(QStringLiteral("shape mismatch: objects cannot be broadcast to a single shape"));
    const std::vector<double> width = broadcast(widthV, n, vertical ? "width" : "height");
    const std::vector<double> bottom = bottomV.isNull() ? std::vector<double>(n, 0.0) : broadcast(bottomV, n, vertical ? "bottom" : "left");
    if (log) {
        if (vertical)
            ax->set_yscale(QStringLiteral("log"), {{"nonpositive", "clip"}});
        else
            ax->set_xscale(QStringLiteral("log"), {{"nonpositive", "clip"}});
    }
    if (!colorGiven)
        color = ax->next_patch_color();
    const std::vector<Rgba> colors = to_rgba_array(color, std::nullopt, ax->rc().color_cycle());
    std::vector<Rgba> edges;
    if (!edgecolor.isNull())
        edges = to_rgba_array(edgecolor, std::nullopt, ax->rc().color_cycle());
    const std::vector<double> lws = linewidth.isNull() ? std::vector<double>{} : value_to_array(linewidth);
    QStringList hatches;
    if (hatch.isList())
        hatches = hatch.asStringList();
    else if (!hatch.isNull())
        hatches << hatch.asString();
    QStringList patchLabels;
    QString containerLabel;
    if (label.isList()) {
        containerLabel = QStringLiteral("_nolegend_");
        patchLabels = label.asStringList();
        if (size_t(patchLabels.size()) != n)
            throw ValueError(QStringLiteral("number of labels (%1) does not match number of bars (%2).").arg(patchLabels.size()).arg(n));
    } else {
        containerLabel = label.asString();
        for (size_t i = 0; i < n; ++i)
            patchLabels << QStringLiteral("_nolegend_");
    }
    auto bc = std::make_unique<BarContainer>();
    bc->orientation = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    bc->label = containerLabel;
    std::vector<double> lefts(n), bottoms(n);
    for (size_t i = 0; i < n; ++i) {
        double l, b, w, h;
        if (vertical) {
            w = width[i];
            h = height[i];
            l = align == QLatin1String("center") ? pos[i] - w / 2 : pos[i];
            b = bottom[i];
        } else {
            w = height[i];
            h = width[i];
            b = align == QLatin1String("center") ? pos[i] - h / 2 : pos[i];
            l = bottom[i];
        }
        lefts[i] = l;
        bottoms[i] = b;
        auto r = std::make_unique<Rectangle>(Point{l, b}, w, h, 0.0, &ax->rc());
        // As matplotlib's bars: their edges follow the circles of polar axes.
        r->set_interpolation_steps(100);
        r->set_figure(ax->get_figure());
        r->set_axes(ax);
        r->set_facecolor(colors.empty() ? Value(QStringLiteral("none")) : Value(List{colors[i % colors.size()].r, colors[i % colors.size()].g, colors[i % colors.size()].b, colors[i % colors.size()].a}));
        if (!edges.empty())
            r->set_edgecolor(List{edges[i % edges.size()].r, edges[i % edges.size()].g, edges[i % edges.size()].b, edges[i % edges.size()].a});
        else if (isNoneText(edgecolor))
            r->set_edgecolor(QStringLiteral("none"));
        if (!lws.empty())
            r->set_linewidth(lws[i % lws.size()]);
        if (!hatches.isEmpty())
            r->set_hatch(hatches[int(i % size_t(hatches.size()))]);
        r->set_label(patchLabels[int(i)]);
        r->set(kw);
        if (vertical)
            r->sticky_y().push_back(b);
        else
            r->sticky_x().push_back(l);
        bc->patches.push_back(static_cast<Rectangle *>(ax->add_patch(std::move(r))));
    }
    if (!xerr.isNull() || !yerr.isNull()) {
        std::vector<double> ex(n), ey(n);
        for (size_t i = 0; i < n; ++i) {
            const Rectangle *r = bc->patches[i];
            if (vertical) {
                ex[i] = r->get_x() + 0.5 * r->get_width();
                ey[i] = r->get_y() + r->get_height();
            } else {
                ex[i] = r->get_x() + r->get_width();
                ey[i] = r->get_y() + 0.5 * r->get_height();
            }
        }
        errorKw.setDefault(QStringLiteral("label"), QStringLiteral("_nolegend_"));
        bc->errorbar = ax->errorbar(ex, ey, yerr, xerr, QStringLiteral("none"), errorKw);
    }
    ax->request_autoscale_view();
    if (!tickLabel.isNull()) {
        QStringList tl = tickLabel.isText() ? QStringList{tickLabel.toString()} : tickLabel.asStringList();
        while (size_t(tl.size()) < n && !tl.isEmpty())
            tl << tl.back();
        if (vertical)
            ax->set_xticks(pos, tl);
        else
            ax->set_yticks(pos, tl);
    }
    BarContainer *raw = bc.get();
    store.push_back(std::move(bc));
    return raw;
}

BarContainer *Axes::bar(const std::vector<double> &x, const std::vector<double> &height, const Value &width,
                        const Value &bottom, const Record &kwargs)
{
    return barImpl(this, x, height, width, bottom, kwargs, true, barContainers_);
}

BarContainer *Axes::barh(const std::vector<double> &y, const std::vector<double> &width, const Value &height,
                         const Value &left, const Record &kwargs)
{
    return barImpl(this, y, width, height, left, kwargs, false, barContainers_);
}

BarContainer *Axes::bar_categories(const QStringList &categories, const std::vector<double> &height, const Value &width,
                        const Value &bottom, const Record &kwargs)
{
    const std::vector<double> pos = categories_to_positions(true, categories);
    return bar(pos, height, width, bottom, kwargs);
}

// ---------------------------------------------------------------------------
// errorbar

ErrorbarContainer *Axes::errorbar(const std::vector<double> &x, const std::vector<double> &y, const Value &yerr,
                                  const Value &xerr, const QString &fmt, const Record &kwargsIn)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("'x' and 'y' must have the same size"));
    const size_t n = x.size();
    Record kw;
    for (const auto &e : normalized(kwargsIn))
        if (!e.second.isNull())
            kw.insert(e.first, e.second);
    kw.setDefault(QStringLiteral("zorder"), 2);
    const Value ecolorV = kw.take(QStringLiteral("ecolor"));
    const Value elinewidth = kw.take(QStringLiteral("elinewidth"));
    Value capsizeV = kw.take(QStringLiteral("capsize"));
    const bool barsabove = kw.take(QStringLiteral("barsabove"), false).truthy();
    const Value capthick = kw.take(QStringLiteral("capthick"));
    const Value lolimsV = kw.take(QStringLiteral("lolims"), false), uplimsV = kw.take(QStringLiteral("uplims"), false);
    const Value xlolimsV = kw.take(QStringLiteral("xlolims"), false), xuplimsV = kw.take(QStringLiteral("xuplims"), false);
    const Value errorevery = kw.take(QStringLiteral("errorevery"), 1);
    const QString label = kw.take(QStringLiteral("label"), QString()).asString();
    const double zorder = kw.value(QStringLiteral("zorder")).asDouble();

    // The data line and the style its children inherit.
    Record base;
    parse_fmt(fmt.toLower() == QLatin1String("none") ? QString() : fmt, base);
    for (const auto &e : kw)
        base.insert(e.first, e.second);
    auto ec = std::make_unique<ErrorbarContainer>();
    ec->label = label;
    ec->has_xerr = !xerr.isNull();
    ec->has_yerr = !yerr.isNull();
    if (fmt.toLower() != QLatin1String("none")) {
        Record lk = base;
        lk.insert(QStringLiteral("label"), QStringLiteral("_nolegend_"));
        lk.insert(QStringLiteral("zorder"), barsabove ? zorder - 0.1 : zorder + 0.1);
        ec->data_line = plot(x, y, QString(), lk);
        base.insert(QStringLiteral("color"), ec->data_line->get_color());
    } else {
        if (!base.contains(QStringLiteral("color")))
            base.insert(QStringLiteral("color"), QStringLiteral("C0"));
    }
    const Value ecolor = ecolorV.isNull() ? base.value(QStringLiteral("color")) : ecolorV;
    for (const char *k : {"marker", "markersize", "markerfacecolor", "markerfacecoloralt", "markeredgewidth",
                          "markeredgecolor", "markevery", "linestyle", "fillstyle", "drawstyle", "dash_capstyle",
                          "dash_joinstyle", "solid_capstyle", "solid_joinstyle", "dashes"})
        base.remove(QLatin1String(k));
    Record lineStyle = base;
    lineStyle.insert(QStringLiteral("color"), ecolor);
    if (!elinewidth.isNull())
        lineStyle.insert(QStringLiteral("linewidth"), elinewidth);
    lineStyle.remove(QStringLiteral("label"));
    Record capStyle = base;
    capStyle.insert(QStringLiteral("linestyle"), QStringLiteral("none"));
    capStyle.remove(QStringLiteral("label"));
    const double capsize = capsizeV.isNull() ? rc().number(QStringLiteral("errorbar.capsize")) : capsizeV.asDouble();
    if (capsize > 0)
        capStyle.insert(QStringLiteral("markersize"), 2.0 * capsize);
    if (!capthick.isNull())
        capStyle.insert(QStringLiteral("markeredgewidth"), capthick);
    if (kw.contains(QStringLiteral("markeredgewidth")))
        capStyle.insert(QStringLiteral("markeredgewidth"), kw.value(QStringLiteral("markeredgewidth")));
    capStyle.insert(QStringLiteral("color"), ecolor);

    // every
    std::vector<bool> every(n, false);
    if (errorevery.isInt()) {
        const qint64 e = std::max<qint64>(1, errorevery.toInt());
        for (size_t i = 0; i < n; i += size_t(e))
            every[i] = true;
    } else if (errorevery.isList() && errorevery.toList().size() == 2) {
        const qint64 st = errorevery.toList()[0].asInt(), e = std::max<qint64>(1, errorevery.toList()[1].asInt());
        for (qint64 i = st; i < qint64(n); i += e)
            every[size_t(i)] = true;
    } else
        throw ValueError(QStringLiteral("errorevery=%1 is a not a tuple of two integers").arg(errorevery.repr()));

    auto errPair = [&](const Value &err, const char *name, std::vector<double> &lo, std::vector<double> &hi) {
        const QString nm = QLatin1String(name);
        if (err.isNumber()) {
            lo.assign(n, err.toDouble());
            hi = lo;
        } else if (err.isList() && err.toList().size() == 2 && (err.toList()[0].isList() || err.toList()[0].isArray())) {
            lo = value_to_array(err.toList()[0]);
            hi = value_to_array(err.toList()[1]);
            if (lo.size() == 1) lo.assign(n, lo[0]);
            if (hi.size() == 1) hi.assign(n, hi[0]);
        } else {
            lo = value_to_array(err);
            if (lo.size() == 1)
                lo.assign(n, lo[0]);
            hi = lo;
        }
        if (lo.size() != n || hi.size() != n)
            throw ValueError(QStringLiteral("'%1' (shape: (%2,)) must be a scalar or a 1D or (2, n) array-like whose "
                                            "shape matches '%3' (shape: (%4,))").arg(nm).arg(lo.size()).arg(nm.left(1)).arg(n));
        for (size_t i = 0; i < n; ++i)
            if (lo[i] < 0 || hi[i] < 0)
                throw ValueError(QStringLiteral("'%1' must not contain negative values").arg(nm));
    };
    auto limsOf = [&](const Value &v) {
        std::vector<bool> out(n, false);
        if (v.isBool() || v.isNumber()) {
            out.assign(n, v.truthy());
        } else if (v.isList()) {
            const List &l = v.toList();
            for (size_t i = 0; i < n && i < l.size(); ++i)
                out[i] = l[i].truthy();
        }
        return out;
    };
    std::vector<Line2D *> capsX, capsY;
    struct Dir {
        bool isX;
        const Value *err;
        const Value *lol, *upl;
    };
    const Dir dirs[2] = {{true, &xerr, &xlolimsV, &xuplimsV}, {false, &yerr, &lolimsV, &uplimsV}};
    for (const Dir &d : dirs) {
        if (d.err->isNull())
            continue;
        std::vector<double> elo, ehi;
        errPair(*d.err, d.isX ? "xerr" : "yerr", elo, ehi);
        const std::vector<bool> lol = limsOf(*d.lol), upl = limsOf(*d.upl);
        const std::vector<double> &dep = d.isX ? x : y;
        const std::vector<double> &indep = d.isX ? y : x;
        std::vector<double> low(n), high(n);
        for (size_t i = 0; i < n; ++i) {
            low[i] = dep[i] - (lol[i] ? 0.0 : elo[i]);
            high[i] = dep[i] + (upl[i] ? 0.0 : ehi[i]);
        }
        std::vector<double> mi, ml, mh;
        for (size_t i = 0; i < n; ++i)
            if (every[i]) {
                mi.push_back(indep[i]);
                ml.push_back(low[i]);
                mh.push_back(high[i]);
            }
        Record ls = lineStyle;
        LineCollection *lc = d.isX ? hlines(mi, NumArray(ml), NumArray(mh), ls) : vlines(mi, NumArray(ml), NumArray(mh), ls);
        ec->barlinecols.push_back(lc);
        // Caps on points without limits.
        std::vector<double> ci, clo, chi;
        for (size_t i = 0; i < n; ++i)
            if (every[i] && !lol[i] && !upl[i]) {
                ci.push_back(indep[i]);
                clo.push_back(low[i]);
                chi.push_back(high[i]);
            }
        if (!ci.empty() && capsize > 0) {
            for (const std::vector<double> *lh : {&clo, &chi}) {
                auto line = std::make_unique<Line2D>(d.isX ? *lh : ci, d.isX ? ci : *lh, &rc());
                line->set_figure(figure_);
                line->set_axes(this);
                Record cs = capStyle;
                cs.insert(QStringLiteral("marker"), d.isX ? QStringLiteral("|") : QStringLiteral("_"));
                line->set(cs);
                (d.isX ? capsX : capsY).push_back(line.get());
                line->set_label(QStringLiteral("_nolegend_"));
                add_line(std::move(line));
            }
        }
        // Limit markers: carets where only one side of the bar is drawn.
        for (int idx = 0; idx < 2; ++idx) {
            const std::vector<bool> &lims = idx == 0 ? lol : upl;
            const std::vector<double> &hl = idx == 0 ? high : low;
            std::vector<double> lx, ly;
            for (size_t i = 0; i < n; ++i)
                if (lims[i] && every[i]) {
                    lx.push_back(d.isX ? hl[i] : x[i]);
                    ly.push_back(d.isX ? y[i] : hl[i]);
                }
            if (lx.empty())
                continue;
            const bool inverted = d.isX ? xaxis_inverted() : yaxis_inverted();
            const int lomarker = d.isX ? 9 : 10, himarker = d.isX ? 8 : 11;   // CARETRIGHTBASE/LEFTBASE, UPBASE/DOWNBASE
            auto line = std::make_unique<Line2D>(lx, ly, &rc());
            line->set_figure(figure_);
            line->set_axes(this);
            Record cs = capStyle;
            cs.insert(QStringLiteral("marker"), (inverted != (idx == 1)) ? himarker : lomarker);
            line->set(cs);
            line->set_label(QStringLiteral("_nolegend_"));
            (d.isX ? capsX : capsY).push_back(line.get());
            add_line(std::move(line));
        }
    }
    ec->caplines = capsX;
    ec->caplines.insert(ec->caplines.end(), capsY.begin(), capsY.end());
    request_autoscale_view();
    ErrorbarContainer *raw = ec.get();
    errContainers_.push_back(std::move(ec));
    return raw;
}

// ---------------------------------------------------------------------------
// vlines, hlines

static LineCollection *linesImpl(Axes *ax, bool vertical, const std::vector<double> &pos, const Value &lo,
                                 const Value &hi, const Record &kwIn)
{
    Record kw = normalized(kwIn);
    const size_t n = pos.size();
    const std::vector<double> a = broadcast(lo, n, vertical ? "ymin" : "xmin");
    const std::vector<double> b = broadcast(hi, n, vertical ? "ymax" : "xmax");
    std::vector<std::vector<Point>> segs;
    for (size_t i = 0; i < n; ++i)
        segs.push_back(vertical ? std::vector<Point>{{pos[i], a[i]}, {pos[i], b[i]}}
                                : std::vector<Point>{{a[i], pos[i]}, {b[i], pos[i]}});
    auto lc = std::make_unique<LineCollection>(segs, &ax->rc());
    lc->set_figure(ax->get_figure());
    lc->set_axes(ax);
    Value colors = kw.take(QStringLiteral("colors"));
    if (colors.isNull())
        colors = kw.take(QStringLiteral("color"));
    else
        kw.remove(QStringLiteral("color"));
    lc->set_color(colors.isNull() ? ax->rc().get(QStringLiteral("lines.color")) : colors);
    const Value ls = kw.take(QStringLiteral("linestyles"), kw.take(QStringLiteral("linestyle"), QStringLiteral("solid")));
    lc->set_linestyle(ls);
    lc->set_label(kw.take(QStringLiteral("label"), QString()).asString());
    LineCollection *raw = lc.get();
    ax->add_collection(std::move(lc), false);
    raw->set(kw);
    if (n > 0) {
        double p0 = kInf, p1 = -kInf, q0 = kInf, q1 = -kInf;
        // As matplotlib's common mask: a line with a position or an end that is no
        // finite number counts in neither limit (a stem at an empty x cell does not
        // stretch the y limits to its head).
        for (size_t i = 0; i < n; ++i) {
            if (!(std::isfinite(pos[i]) && std::isfinite(a[i]) && std::isfinite(b[i])))
                continue;
            p0 = std::min(p0, pos[i]);
            p1 = std::max(p1, pos[i]);
            q0 = std::min({q0, a[i], b[i]});
            q1 = std::max({q1, a[i], b[i]});
        }
        if (p0 <= p1 && vertical)
            ax->update_datalim({{p0, q0}, {p1, q1}});
        else if (p0 <= p1)
            ax->update_datalim({{q0, p0}, {q1, p1}});
        ax->request_autoscale_view();
    }
    return raw;
}

LineCollection *Axes::vlines(const std::vector<double> &x, const Value &ymin, const Value &ymax, const Record &kwargs)
{
    return linesImpl(this, true, x, ymin, ymax, kwargs);
}

LineCollection *Axes::hlines(const std::vector<double> &y, const Value &xmin, const Value &xmax, const Record &kwargs)
{
    return linesImpl(this, false, y, xmin, xmax, kwargs);
}

// ---------------------------------------------------------------------------
// fill_between, fill_betweenx, stackplot

static PolyCollection *fillBetweenImpl(Axes *ax, bool alongX, const std::vector<double> &ind, const Value &d1V,
                                       const Value &d2V, const Record &kwIn)
{
    Record kw = normalized(kwIn);
    if (!kw.contains(QStringLiteral("color")) && !kw.contains(QStringLiteral("facecolor")))
        kw.insert(QStringLiteral("facecolor"), ax->next_patch_color());
    const size_t n = ind.size();
    const std::vector<double> d1 = broadcast(d1V, n, alongX ? "y1" : "x1");
    const std::vector<double> d2 = broadcast(d2V, n, alongX ? "y2" : "x2");
    std::vector<bool> where(n, true);
    const Value whereV = kw.take(QStringLiteral("where"));
    if (!whereV.isNull()) {
        const std::vector<double> w = value_to_array(whereV);
        if (w.size() != n)
            throw ValueError(QStringLiteral("where size (%1) does not match %2 size (%3)").arg(w.size()).arg(alongX ? "x" : "y").arg(n));
        for (size_t i = 0; i < n; ++i)
            where[i] = w[i] != 0 && !std::isnan(w[i]);
    }
    // Missing values (NaN) leave gaps, as masked values do.
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(ind[i]) || !std::isfinite(d1[i]) || !std::isfinite(d2[i]))
            where[i] = false;
    const bool interpolate = kw.take(QStringLiteral("interpolate"), false).truthy();
    const Value stepV = kw.take(QStringLiteral("step"));
    std::vector<std::vector<Point>> polys;
    for (const auto &[i0, i1] : contiguousRegions(where)) {
        std::vector<double> is(ind.begin() + long(i0), ind.begin() + long(i1));
        std::vector<double> a(d1.begin() + long(i0), d1.begin() + long(i1));
        std::vector<double> b(d2.begin() + long(i0), d2.begin() + long(i1));
        if (!stepV.isNull()) {
            const QString ds = QStringLiteral("steps-") + stepV.asString();
            std::vector<double> ix, ia, ib, dummy;
            steps_convert(ds, is, a, ix, ia);
            steps_convert(ds, is, b, dummy, ib);
            is = ix;
            a = ia;
            b = ib;
        }
        if (is.empty())
            continue;
        const size_t N = is.size();
        Point start{is[0], b[0]}, end{is[N - 1], b[N - 1]};
        if (interpolate) {
            auto interp = [&](size_t idx) -> Point {
                const size_t im1 = idx > 0 ? idx - 1 : 0;
                const size_t hiIdx = std::min(idx, n - 1);
                if (im1 == hiIdx)
                    return {ind[im1], d1[im1]};
                const double da = d1[im1] - d2[im1], db = d1[hiIdx] - d2[hiIdx];
                if (!std::isfinite(db)) return {ind[im1], d1[im1]};
                if (!std::isfinite(da)) return {ind[hiIdx], d1[hiIdx]};
                double root;
                if (da == db)
                    root = ind[im1];
                else {
                    // np.interp(0, sorted diffs, inds)
                    double lo = da, hi = db, xlo = ind[im1], xhi = ind[hiIdx];
                    if (lo > hi) { std::swap(lo, hi); std::swap(xlo, xhi); }
                    root = 0 <= lo ? xlo : (0 >= hi ? xhi : xlo + (0 - lo) / (hi - lo) * (xhi - xlo));
                }
                double y0 = d1[im1], y1 = d1[hiIdx], xa = ind[im1], xb = ind[hiIdx];
                if (xa > xb) { std::swap(xa, xb); std::swap(y0, y1); }
                const double dep = root <= xa ? y0 : (root >= xb ? y1 : y0 + (root - xa) / (xb - xa) * (y1 - y0));
                return {root, dep};
            };
            start = interp(i0);
            end = interp(i1);
        }
        std::vector<Point> pts;
        pts.reserve(2 * N + 2);
        pts.push_back(start);
        for (size_t k = 0; k < N; ++k)
            pts.push_back({is[k], a[k]});
        pts.push_back(end);
        for (size_t k = N; k-- > 0;)
            pts.push_back({is[k], b[k]});
        if (!alongX)
            for (Point &p : pts)
                std::swap(p.x, p.y);
        polys.push_back(std::move(pts));
    }
    auto pc = std::make_unique<PolyCollection>(polys, true, &ax->rc());
    pc->set_figure(ax->get_figure());
    pc->set_axes(ax);
    pc->set(kw);
    std::vector<Point> lim;
    for (size_t i = 0; i < n; ++i)
        if (where[i]) {
            lim.push_back(alongX ? Point{ind[i], d1[i]} : Point{d1[i], ind[i]});
            lim.push_back(alongX ? Point{ind[i], d2[i]} : Point{d2[i], ind[i]});
        }
    ax->update_datalim(lim);
    PolyCollection *raw = pc.get();
    ax->add_collection(std::move(pc), false);
    ax->request_autoscale_view();
    return raw;
}

PolyCollection *Axes::fill_between(const std::vector<double> &x, const Value &y1, const Value &y2, const Record &kwargs)
{
    return fillBetweenImpl(this, true, x, y1, y2, kwargs);
}

PolyCollection *Axes::fill_betweenx(const std::vector<double> &y, const Value &x1, const Value &x2, const Record &kwargs)
{
    return fillBetweenImpl(this, false, y, x1, x2, kwargs);
}

std::vector<PolyCollection *> Axes::stackplot(const std::vector<double> &x, const std::vector<std::vector<double>> &ys,
                                              const QStringList &labels, const Record &kwargsIn)
{
    Record kw = kwargsIn;
    const Value colorsV = kw.take(QStringLiteral("colors"));
    const QString baseline = kw.take(QStringLiteral("baseline"), QStringLiteral("zero")).asString();
    static const QStringList baselines = {"zero", "sym", "wiggle", "weighted_wiggle"};
    if (!baselines.contains(baseline))
        throw ValueError(QStringLiteral("'%1' is not a valid value for baseline; supported values are 'zero', 'sym', 'wiggle', 'weighted_wiggle'").arg(baseline));
    const size_t m = ys.size(), n = x.size();
    for (const auto &row : ys)
        if (row.size() != n)
            throw ValueError(QStringLiteral("all stacked rows must have the length of x"));
    std::vector<std::vector<double>> stack(m, std::vector<double>(n, 0.0));
    for (size_t j = 0; j < n; ++j) {
        double acc = 0;
        for (size_t i = 0; i < m; ++i) {
            acc += ys[i][j];
            stack[i][j] = acc;
        }
    }
    std::vector<double> first(n, 0.0);
    if (baseline == QLatin1String("sym")) {
        for (size_t j = 0; j < n; ++j) {
            double s = 0;
            for (size_t i = 0; i < m; ++i) s += ys[i][j];
            first[j] = -s * 0.5;
        }
    } else if (baseline == QLatin1String("wiggle")) {
        for (size_t j = 0; j < n; ++j) {
            double s = 0;
            for (size_t i = 0; i < m; ++i) s += ys[i][j] * (double(m) - 0.5 - double(i));
            first[j] = -s / double(m);
        }
    } else if (baseline == QLatin1String("weighted_wiggle")) {
        std::vector<double> total(n, 0.0), center(n, 0.0);
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < m; ++i) total[j] += ys[i][j];
        double acc = 0;
        for (size_t j = 0; j < n; ++j) {
            const double inv = total[j] > 0 ? 1.0 / total[j] : 0.0;
            double c = 0;
            for (size_t i = 0; i < m; ++i) {
                const double inc = j == 0 ? ys[i][0] : ys[i][j] - ys[i][j - 1];
                const double below = total[j] - stack[i][j] + 0.5 * ys[i][j];
                const double moveUp = j == 0 ? 0.5 : below * inv;
                c += (moveUp - 0.5) * inc;
            }
            acc += c;
            center[j] = acc;
            first[j] = center[j] - 0.5 * total[j];
        }
    }
    if (baseline != QLatin1String("zero"))
        for (auto &row : stack)
            for (size_t j = 0; j < n; ++j)
                row[j] += first[j];
    QStringList colors;
    if (!colorsV.isNull())
        colors = colorsV.asStringList();
    std::vector<PolyCollection *> out;
    for (size_t i = 0; i < m; ++i) {
        Record k = kw;
        k.insert(QStringLiteral("facecolor"), colors.isEmpty() ? next_color() : colors[int(i % size_t(colors.size()))]);
        if (int(i) < labels.size())
            k.insert(QStringLiteral("label"), labels[int(i)]);
        PolyCollection *pc = fill_between(x, NumArray(i == 0 ? first : stack[i - 1]), NumArray(stack[i]), k);
        if (i == 0)
            pc->sticky_y() = {0.0};
        out.push_back(pc);
    }
    return out;
}

// ---------------------------------------------------------------------------
// stem

StemContainer *Axes::stem(const std::vector<double> &locs, const std::vector<double> &heads, const Record &kwargsIn)
{
    if (locs.size() != heads.size())
        throw ValueError(QStringLiteral("x and y must have the same length"));
    Record kw = kwargsIn;
    const QString linefmt = kw.take(QStringLiteral("linefmt"), QStringLiteral("C0-")).asString();
    const QString markerfmt = kw.take(QStringLiteral("markerfmt"), QStringLiteral("o")).asString();
    const QString basefmt = kw.take(QStringLiteral("basefmt"), QStringLiteral("C3-")).asString();
    const double bottom = kw.take(QStringLiteral("bottom"), 0.0).asDouble();
    const QString label = kw.take(QStringLiteral("label"), QString()).asString();
    const QString orientation = kw.take(QStringLiteral("orientation"), QStringLiteral("vertical")).asString();
    if (orientation != QLatin1String("vertical") && orientation != QLatin1String("horizontal"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'vertical', 'horizontal'").arg(orientation));
    const bool vertical = orientation == QLatin1String("vertical");
    auto fmtOf = [&](const QString &f) {
        Record r;
        parse_fmt(f, r);
        return r;
    };
    const Record lf = fmtOf(linefmt), bf = fmtOf(basefmt);
    Record mf = fmtOf(markerfmt);
    // As matplotlib: markers without a colour of their own take the stems' format colour.
    if (!mf.contains(QStringLiteral("color"))) mf.insert(QStringLiteral("color"), lf.value(QStringLiteral("color"), QStringLiteral("C0")));
    auto sc = std::make_unique<StemContainer>();
    sc->label = label;
    Record lk{{"linestyles", lf.value(QStringLiteral("linestyle"), rc().get(QStringLiteral("lines.linestyle")))},
              {"label", "_nolegend_"}};
    if (lf.contains(QStringLiteral("color")))
        lk.insert(QStringLiteral("colors"), lf.value(QStringLiteral("color")));
    else
        lk.insert(QStringLiteral("colors"), next_color());
    sc->stemlines = vertical ? vlines(locs, bottom, NumArray(heads), lk) : hlines(locs, bottom, NumArray(heads), lk);
    Record mk = mf;
    mk.insert(QStringLiteral("label"), QStringLiteral("_nolegend_"));
    sc->markerline = vertical ? plot(locs, heads, QString(), mk) : plot(heads, locs, QString(), mk);
    Record bk = bf;
    bk.insert(QStringLiteral("label"), QStringLiteral("_nolegend_"));
    double lmin = kInf, lmax = -kInf;
    for (double v : locs)
        if (std::isfinite(v)) { lmin = std::min(lmin, v); lmax = std::max(lmax, v); }
    if (locs.empty()) { lmin = lmax = 0; }
    sc->baseline = vertical ? plot({lmin, lmax}, {bottom, bottom}, QString(), bk) : plot({bottom, bottom}, {lmin, lmax}, QString(), bk);
    StemContainer *raw = sc.get();
    stemContainers_.push_back(std::move(sc));
    return raw;
}

void Axes::remove_stem(StemContainer *sc)
{
    const auto it = std::find_if(stemContainers_.begin(), stemContainers_.end(),
                                 [sc](const std::unique_ptr<StemContainer> &p) { return p.get() == sc; });
    if (it == stemContainers_.end()) throw ValueError(QStringLiteral("the stem container is not on these axes"));
    for (Artist *part : {static_cast<Artist *>(sc->markerline), static_cast<Artist *>(sc->stemlines),
                         static_cast<Artist *>(sc->baseline)})
        if (part && part->has_remove_method()) part->remove();
    stemContainers_.erase(it);
}

// ---------------------------------------------------------------------------
// hist

namespace {

// NumPy's histogram_bin_edges, as the statistics layer computes them.
std::vector<double> binEdges(const std::vector<double> &data, const Value &bins, std::optional<std::pair<double, double>> range,
                             const std::vector<double> *weights)
{
    return stats::histogram_bin_edges(data, bins, range, weights);
}

std::vector<double> histogram(const std::vector<double> &x, const std::vector<double> &edges, const std::vector<double> *w,
                              bool density)
{
    const size_t nb = edges.empty() ? 0 : edges.size() - 1;
    std::vector<double> counts(nb, 0.0);
    if (nb == 0)
        return counts;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        if (!std::isfinite(v) || v < edges.front() || v > edges.back())
            continue;
        size_t k = size_t(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin());
        k = k == 0 ? 0 : k - 1;
        if (k >= nb)
            k = nb - 1;   // the last bin includes its right edge
        counts[k] += w ? (*w)[i] : 1.0;
    }
    if (density) {
        double total = std::accumulate(counts.begin(), counts.end(), 0.0);
        for (size_t k = 0; k < nb; ++k)
            counts[k] = total > 0 ? counts[k] / total / (edges[k + 1] - edges[k]) : kNaN;
    }
    return counts;
}

} // namespace

HistResult Axes::hist(const std::vector<double> &x, const Value &bins, const Record &kwargs)
{
    return hist(std::vector<std::vector<double>>{x}, bins, kwargs);
}

HistResult Axes::hist(const std::vector<std::vector<double>> &xs, const Value &binsIn, const Record &kwargsIn)
{
    Record kw = normalized(kwargsIn);
    const Value rangeV = kw.take(QStringLiteral("range"));
    const bool density = kw.take(QStringLiteral("density"), false).truthy();
    const Value weightsV = kw.take(QStringLiteral("weights"));
    const Value cumulativeV = kw.take(QStringLiteral("cumulative"), false);
    const Value bottomV = kw.take(QStringLiteral("bottom"));
    QString histtype = kw.take(QStringLiteral("histtype"), QStringLiteral("bar")).asString();
    const QString align = kw.take(QStringLiteral("align"), QStringLiteral("mid")).asString();
    const QString orientation = kw.take(QStringLiteral("orientation"), QStringLiteral("vertical")).asString();
    const Value rwidthV = kw.take(QStringLiteral("rwidth"));
    const bool log = kw.take(QStringLiteral("log"), false).truthy();
    const Value colorV = kw.take(QStringLiteral("color"));
    const Value labelV = kw.take(QStringLiteral("label"));
    bool stacked = kw.take(QStringLiteral("stacked"), false).truthy();
    static const QStringList types = {"bar", "barstacked", "step", "stepfilled"};
    if (!types.contains(histtype))
        throw ValueError(QStringLiteral("'%1' is not a valid value for histtype; supported values are 'bar', 'barstacked', 'step', 'stepfilled'").arg(histtype));
    if (align != QLatin1String("left") && align != QLatin1String("mid") && align != QLatin1String("right"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for align; supported values are 'left', 'mid', 'right'").arg(align));
    if (orientation != QLatin1String("horizontal") && orientation != QLatin1String("vertical"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'horizontal', 'vertical'").arg(orientation));
    if (histtype == QLatin1String("barstacked"))
        stacked = true;
    const size_t nx = xs.size();
    // weights: one row per data set
    std::vector<std::vector<double>> ws;
    if (!weightsV.isNull()) {
        if (weightsV.isList() && !weightsV.toList().empty() && (weightsV.toList()[0].isList() || weightsV.toList()[0].isArray())) {
            for (const Value &r : weightsV.toList())
                ws.push_back(value_to_array(r));
        } else
            ws.push_back(value_to_array(weightsV));
        if (ws.size() != nx)
            throw ValueError(QStringLiteral("weights should have the same shape as x"));
        for (size_t i = 0; i < nx; ++i)
            if (ws[i].size() != xs[i].size())
                throw ValueError(QStringLiteral("weights should have the same shape as x"));
    }
    std::vector<Value> colors;
    if (colorV.isNull()) {
        for (size_t i = 0; i < nx; ++i)
            colors.push_back(next_color());
    } else {
        const std::vector<Rgba> rows = to_rgba_array(colorV, std::nullopt, rc().color_cycle());
        if (rows.size() != nx)
            throw ValueError(QStringLiteral("The 'color' keyword argument must have one color per dataset, but %1 datasets and %2 colors were provided").arg(nx).arg(rows.size()));
        for (const Rgba &c : rows)
            colors.push_back(List{c.r, c.g, c.b, c.a});
    }
    std::optional<std::pair<double, double>> range;
    if (!rangeV.isNull()) {
        const std::vector<double> r = value_to_array(rangeV);
        if (r.size() != 2)
            throw ValueError(QStringLiteral("range must be a pair"));
        range = std::make_pair(r[0], r[1]);
    } else {
        double mn = kInf, mx = -kInf;
        for (const auto &x : xs)
            for (double v : x)
                if (std::isfinite(v)) { mn = std::min(mn, v); mx = std::max(mx, v); }
        if (mn <= mx)
            range = std::make_pair(mn, mx);
    }
    const Value bins = binsIn.isNull() ? rc().get(QStringLiteral("hist.bins")) : binsIn;
    std::vector<double> all;
    for (const auto &x : xs)
        all.insert(all.end(), x.begin(), x.end());
    std::vector<double> allw;
    for (const auto &w : ws)
        allw.insert(allw.end(), w.begin(), w.end());
    const std::vector<double> edges = binEdges(all, bins, range, ws.empty() ? nullptr : &allw);
    std::vector<std::vector<double>> tops;
    for (size_t i = 0; i < nx; ++i)
        tops.push_back(histogram(xs[i], edges, ws.empty() ? nullptr : &ws[i], density && !stacked));
    const size_t nb = edges.size() - 1;
    if (stacked) {
        for (size_t i = 1; i < nx; ++i)
            for (size_t k = 0; k < nb; ++k)
                tops[i][k] += tops[i - 1][k];
        if (density && nx > 0) {
            double s = 0;
            for (size_t k = 0; k < nb; ++k) s += tops[nx - 1][k];
            for (auto &t : tops)
                for (size_t k = 0; k < nb; ++k)
                    t[k] = t[k] / (edges[k + 1] - edges[k]) / s;
        }
    }
    if (cumulativeV.truthy()) {
        const bool reverse = cumulativeV.isNumber() && cumulativeV.toDouble() < 0;
        for (auto &t : tops) {
            std::vector<double> v = t;
            if (density)
                for (size_t k = 0; k < nb; ++k)
                    v[k] *= edges[k + 1] - edges[k];
            if (reverse) {
                double acc = 0;
                for (size_t k = nb; k-- > 0;) { acc += v[k]; v[k] = acc; }
            } else {
                double acc = 0;
                for (size_t k = 0; k < nb; ++k) { acc += v[k]; v[k] = acc; }
            }
            t = v;
        }
    }
    HistResult res;
    res.bins = edges;
    res.n = tops;
    const bool vertical = orientation == QLatin1String("vertical");
    if (histtype.startsWith(QLatin1String("bar"))) {
        std::vector<double> totw(nb);
        for (size_t k = 0; k < nb; ++k)
            totw[k] = edges[k + 1] - edges[k];
        double dr;
        if (!rwidthV.isNull())
            dr = std::clamp(rwidthV.asDouble(), 0.0, 1.0);
        else if (nx > 1 && !stacked)
            dr = 0.8;
        else
            dr = 1.0;
        std::vector<double> width(nb), boffset(nb), dw(nb, 0.0);
        for (size_t k = 0; k < nb; ++k) {
            if (histtype == QLatin1String("bar") && !stacked) {
                width[k] = dr * totw[k] / double(nx);
                dw[k] = width[k];
                boffset[k] = -0.5 * dr * totw[k] * (1.0 - 1.0 / double(nx));
            } else {
                width[k] = dr * totw[k];
                boffset[k] = 0.0;
            }
            if (align == QLatin1String("mid"))
                boffset[k] += 0.5 * totw[k];
            else if (align == QLatin1String("right"))
                boffset[k] += totw[k];
        }
        std::vector<double> bottom = bottomV.isNull() ? std::vector<double>(nb, 0.0) : broadcast(bottomV, nb, "bottom");
        for (size_t i = 0; i < nx; ++i) {
            std::vector<double> pos(nb), height(nb);
            for (size_t k = 0; k < nb; ++k) {
                pos[k] = edges[k] + boffset[k];
                height[k] = stacked ? tops[i][k] - bottom[k] : tops[i][k];
            }
            Record bk{{"align", "center"}, {"log", log}, {"color", colors[i]}};
            BarContainer *bc = vertical ? bar(pos, height, NumArray(width), NumArray(bottom), bk)
                                        : barh(pos, height, NumArray(width), NumArray(bottom), bk);
            std::vector<Patch *> ps(bc->patches.begin(), bc->patches.end());
            res.patches.push_back(ps);
            if (stacked)
                bottom = tops[i];
            for (size_t k = 0; k < nb; ++k)
                boffset[k] += dw[k];
        }
        for (size_t i = 1; i < res.patches.size(); ++i)
            for (Patch *p : res.patches[i]) {
                p->sticky_x().clear();
                p->sticky_y().clear();
            }
    } else {
        // The perimeter: along the tops left to right, then back along the bottom.
        std::vector<double> bx, by;
        const double bottom = bottomV.isNull() ? 0.0 : bottomV.asDouble();
        const bool fill = histtype == QLatin1String("stepfilled");
        if (align == QLatin1String("left") || align == QLatin1String("right")) {
            // handled by shifting below
        }
        const double shift = align == QLatin1String("left") ? -0.5 * (edges[1] - edges[0])
                             : align == QLatin1String("right") ? 0.5 * (edges[1] - edges[0]) : 0.0;
        // log puts the count axis on a log scale for the step outlines too, as the
        // bars do it.
        if (log) {
            if (vertical)
                set_yscale(QStringLiteral("log"), {{"nonpositive", "clip"}});
            else
                set_xscale(QStringLiteral("log"), {{"nonpositive", "clip"}});
        }
        std::vector<std::pair<std::vector<double>, std::vector<double>>> shapes;
        for (size_t i = 0; i < nx; ++i) {
            std::vector<double> X, Y;
            // top edge: (e0, b0) (e0, t0) (e1, t0) (e1, t1) ... (en, t_{n-1}) (en, b)
            const std::vector<double> &base = stacked && i > 0 ? tops[i - 1] : std::vector<double>(nb, 0.0);
            auto baseAt = [&](size_t k) { return (stacked && i > 0) ? base[k] + bottom : bottom; };
            X.push_back(edges[0] + shift);
            Y.push_back(baseAt(0));
            for (size_t k = 0; k < nb; ++k) {
                X.push_back(edges[k] + shift);
                Y.push_back(tops[i][k] + bottom);
                X.push_back(edges[k + 1] + shift);
                Y.push_back(tops[i][k] + bottom);
            }
            X.push_back(edges[nb] + shift);
            Y.push_back(baseAt(nb - 1));
            if (fill) {
                // back along the bottom (the previous top when stacked)
                for (size_t k = nb; k-- > 0;) {
                    X.push_back(edges[k + 1] + shift);
                    Y.push_back(baseAt(k));
                    X.push_back(edges[k] + shift);
                    Y.push_back(baseAt(k));
                }
            }
            if (!vertical)
                std::swap(X, Y);
            shapes.emplace_back(X, Y);
        }
        std::vector<std::vector<Patch *>> polys;
        for (size_t ii = nx; ii-- > 0;) {
            Record fk{{"facecolor", colors[ii]}};
            if (fill) {
                fk.insert(QStringLiteral("closed"), true);
            } else {
                fk.insert(QStringLiteral("edgecolor"), colors[ii]);
                fk.insert(QStringLiteral("fill"), false);
                fk.insert(QStringLiteral("closed"), false);
                fk.insert(QStringLiteral("zorder"), 2);
            }
            std::vector<Polygon *> pg = this->fill(shapes[ii].first, shapes[ii].second, fk);
            std::vector<Patch *> pp(pg.begin(), pg.end());
            for (Patch *p : pp) {
                if (vertical)
                    p->sticky_y().push_back(0);
                else
                    p->sticky_x().push_back(0);
            }
            polys.push_back(pp);
        }
        std::reverse(polys.begin(), polys.end());
        res.patches = polys;
    }
    QStringList labels;
    if (labelV.isList())
        labels = labelV.asStringList();
    else if (!labelV.isNull())
        labels << labelV.asString();
    for (size_t i = 0; i < res.patches.size(); ++i) {
        auto &pl = res.patches[i];
        if (pl.empty())
            continue;
        pl[0]->set(kw);
        if (int(i) < labels.size())
            pl[0]->set_label(labels[int(i)]);
        for (size_t k = 1; k < pl.size(); ++k) {
            pl[k]->set(kw);
            pl[k]->set_label(QStringLiteral("_nolegend_"));
        }
    }
    return res;
}

// ---------------------------------------------------------------------------
// fill, pie

std::vector<Polygon *> Axes::fill(const std::vector<double> &x, const std::vector<double> &y, const Record &kwargsIn)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must have same first dimension"));
    Record kw = normalized(kwargsIn);
    const bool closed = kw.take(QStringLiteral("closed"), true).truthy();
    Value facecolor = kw.take(QStringLiteral("color"));
    if (facecolor.isNull())
        facecolor = next_patch_color();
    std::vector<Point> pts(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        pts[i] = {x[i], y[i]};
    auto p = std::make_unique<Polygon>(pts, closed, &rc());
    p->set_figure(figure_);
    p->set_axes(this);
    p->set_facecolor(facecolor);
    p->set(kw);
    Polygon *raw = static_cast<Polygon *>(add_patch(std::move(p)));
    request_autoscale_view();
    return {raw};
}

namespace {
// NumPy's pairwise sum of float32 values, in float32 (what x.sum() gives of a float32
// array): blocks of eight partial sums up to 128 values, halves beyond.
float float32Sum(const float *a, size_t n)
{
    if (n < 8) {
        float r = 0.f;
        for (size_t i = 0; i < n; ++i)
            r += a[i];
        return r;
    }
    if (n <= 128) {
        float r[8];
        for (int k = 0; k < 8; ++k)
            r[k] = a[k];
        size_t i = 8;
        for (; i < n - (n % 8); i += 8)
            for (int k = 0; k < 8; ++k)
                r[k] += a[i + size_t(k)];
        float res = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i)
            res += a[i];
        return res;
    }
    size_t n2 = n / 2;
    n2 -= n2 % 8;
    return float32Sum(a, n2) + float32Sum(a + n2, n - n2);
}
} // namespace

std::vector<Wedge *> Axes::pie(const std::vector<double> &xIn, const Record &kwargsIn, std::vector<Text *> *texts,
                               std::vector<Text *> *autotexts)
{
    Record kw = kwargsIn;
    std::vector<double> x = xIn;
    double sx = 0;
    for (double v : x) {
        if (v < 0)
            throw ValueError(QStringLiteral("Wedge sizes 'x' must be non negative values"));
        sx += v;
    }
    const bool normalize = kw.take(QStringLiteral("normalize"), true).truthy();
    if (normalize && sx == 0)
        throw ValueError(QStringLiteral("Cannot plot an empty pie because the sum of the wedge sizes is zero."));
    // matplotlib takes the sizes as float32 and divides by their float32 sum, so its
    // shares (and the percentages written from them) are those: 0.3 of 0.6 is 50%
    // there, where the share in double, just below one half, wrote 49% through "%d".
    std::vector<float> xf(x.begin(), x.end());
    const float sxf = float32Sum(xf.data(), xf.size());
    // Sizes whose single-precision sum is 0 (all below about 1e-45) or infinite (one
    // beyond about 3.4e38) have no shares: the wedges came out as NaN and "nan%" was
    // written on them. matplotlib fails there too, with no word about the sizes.
    if (normalize && !(sxf > 0 && std::isfinite(sxf)))
        throw ValueError(QStringLiteral("Cannot plot a pie of these wedge sizes: in single precision, as the wedges are "
                                        "drawn, their sum is %1").arg(sxf > 0 ? QStringLiteral("infinite") : QStringLiteral("zero")));
    // As matplotlib refuses it: unnormalised sizes beyond a whole drew wedges past the
    // full circle, lying over each other.
    if (!normalize && sxf > 1)
        throw ValueError(QStringLiteral("Cannot plot an unnormalized pie with sum(x) > 1"));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(normalize ? xf[i] / sxf : xf[i]);
    const QStringList labels = kw.value(QStringLiteral("labels")).isNull() ? QStringList() : kw.take(QStringLiteral("labels")).asStringList();
    kw.remove(QStringLiteral("labels"));
    const std::vector<double> explode = kw.value(QStringLiteral("explode")).isNull() ? std::vector<double>(x.size(), 0.0)
                                                                                      : value_to_array(kw.value(QStringLiteral("explode")));
    kw.remove(QStringLiteral("explode"));
    if (explode.size() != x.size())
        throw ValueError(QStringLiteral("'explode' must be of length 'x'"));
    const QStringList colors = kw.value(QStringLiteral("colors")).isNull() ? QStringList() : kw.value(QStringLiteral("colors")).asStringList();
    kw.remove(QStringLiteral("colors"));
    const Value autopct = kw.take(QStringLiteral("autopct"));
    const double pctdistance = kw.take(QStringLiteral("pctdistance"), 0.6).asDouble();
    // labeldistance None draws no labels (they are for a legend only).
    const bool labelsOn = !kw.value(QStringLiteral("labeldistance"), 1.1).isNull();
    const double labeldistance = kw.take(QStringLiteral("labeldistance"), 1.1).asDouble();
    const double startangle = kw.take(QStringLiteral("startangle"), 0.0).asDouble();
    const double radius = kw.take(QStringLiteral("radius"), 1.0).asDouble();
    const bool counterclock = kw.take(QStringLiteral("counterclock"), true).truthy();
    const Record wedgeprops = kw.value(QStringLiteral("wedgeprops")).isRecord() ? kw.value(QStringLiteral("wedgeprops")).toRecord() : Record();
    kw.remove(QStringLiteral("wedgeprops"));
    const Record textprops = kw.value(QStringLiteral("textprops")).isRecord() ? kw.value(QStringLiteral("textprops")).toRecord() : Record();
    kw.remove(QStringLiteral("textprops"));
    const std::vector<double> center = kw.value(QStringLiteral("center")).isNull() ? std::vector<double>{0, 0}
                                                                                   : value_to_array(kw.value(QStringLiteral("center")));
    kw.remove(QStringLiteral("center"));
    const bool frame = kw.take(QStringLiteral("frame"), false).truthy();
    const bool rotatelabels = kw.take(QStringLiteral("rotatelabels"), false).truthy();
    const bool shadow = kw.take(QStringLiteral("shadow"), false).truthy();
    if (!kw.empty())
        throw TypeError(QStringLiteral("pie() got an unexpected keyword argument '%1'").arg(kw.entryAt(0).first));
    set_aspect(QStringLiteral("equal"));
    std::vector<Wedge *> wedges;
    double theta1 = startangle / 360.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double frac = x[i];
        double cx = center[0], cy = center[1];
        const double theta2 = counterclock ? theta1 + frac : theta1 - frac;
        const double thetam = 2 * M_PI * 0.5 * (theta1 + theta2);
        cx += explode[i] * std::cos(thetam);
        cy += explode[i] * std::sin(thetam);
        auto w = std::make_unique<Wedge>(Point{cx, cy}, radius, 360.0 * std::min(theta1, theta2), 360.0 * std::max(theta1, theta2),
                                         std::nullopt, &rc());
        w->set_figure(figure_);
        w->set_axes(this);
        w->set_facecolor(colors.isEmpty() ? next_patch_color() : colors[int(i % size_t(colors.size()))]);
        w->set_clip_on(false);
        w->set_label(i < size_t(labels.size()) ? labels[int(i)] : QString());
        w->set(wedgeprops);
        wedges.push_back(static_cast<Wedge *>(add_patch(std::move(w))));
        if (shadow) {
            auto sh = std::make_unique<Shadow>(wedges.back(), -0.02, -0.02, &rc());
            sh->set_figure(figure_);
            sh->set_axes(this);
            sh->set_clip_on(false);
            add_patch(std::move(sh));
        }
        if (labelsOn && i < size_t(labels.size())) {
            const double xt = cx + labeldistance * radius * std::cos(thetam);
            const double yt = cy + labeldistance * radius * std::sin(thetam);
            const QString ha = xt > 0 ? QStringLiteral("left") : QStringLiteral("right");
            QString va = QStringLiteral("center");
            double rot = 0;
            if (rotatelabels) {
                va = yt > 0 ? QStringLiteral("bottom") : QStringLiteral("top");
                rot = thetam * 180 / M_PI + (xt < 0 ? 180 : 0);
            }
            Record tk{{"clip_on", false}, {"horizontalalignment", ha}, {"verticalalignment", va}, {"rotation", rot},
                      {"size", rc().font_size(QStringLiteral("xtick.labelsize"))}};
            tk.update(textprops);
            Text *t = text(xt, yt, labels[int(i)], tk);
            if (texts)
                texts->push_back(t);
        }
        if (!autopct.isNull()) {
            const double xt = cx + pctdistance * radius * std::cos(thetam);
            const double yt = cy + pctdistance * radius * std::sin(thetam);
            const QString s = pyPercent(autopct.asString(), 100.0 * frac);
            Record tk{{"clip_on", false}, {"horizontalalignment", "center"}, {"verticalalignment", "center"}};
            tk.update(textprops);
            Text *t = text(xt, yt, s, tk);
            if (autotexts)
                autotexts->push_back(t);
        }
        theta1 = theta2;
    }
    if (!frame) {
        set_frame_on(false);
        set_xticks({});
        set_yticks({});
        set_xlim(-1.25 + center[0], 1.25 + center[0]);
        set_ylim(-1.25 + center[1], 1.25 + center[1]);
    }
    return wedges;
}

// ---------------------------------------------------------------------------
// text, annotate

Text *Axes::text(double x, double y, const QString &s, const Record &kwargsIn)
{
    Record kw = kwargsIn;
    Record fontdict = kw.value(QStringLiteral("fontdict")).isRecord() ? kw.value(QStringLiteral("fontdict")).toRecord() : Record();
    kw.remove(QStringLiteral("fontdict"));
    const Value transform = kw.take(QStringLiteral("transform"));
    auto t = std::make_unique<Text>(x, y, s, &rc());
    t->set_figure(figure_);
    t->set_axes(this);
    t->set_va(QStringLiteral("baseline"));
    t->set_ha(QStringLiteral("left"));
    t->set_clip_on(false);
    t->set_transform(transform.isNull() ? transData_ : transform_from_value(transform));
    t->set(fontdict);
    t->set(kw);
    if (t->get_clip_on())
        t->set_clip_to_axes(true);
    return add_text(std::move(t));
}

Annotation *Axes::annotate(const QString &s, Point xy, std::optional<Point> xytext, const Record &kwargsIn)
{
    Record kw = kwargsIn;
    const QString xycoords = kw.take(QStringLiteral("xycoords"), QStringLiteral("data")).asString();
    const Value tc = kw.take(QStringLiteral("textcoords"));
    const Value arrowprops = kw.take(QStringLiteral("arrowprops"));
    const Value clip = kw.take(QStringLiteral("annotation_clip"));
    const Value xyt = kw.take(QStringLiteral("xytext"));
    if (!xytext && !xyt.isNull()) {
        const std::vector<double> a = value_to_array(xyt);
        if (a.size() == 2)
            xytext = Point{a[0], a[1]};
    }
    auto a = std::make_unique<Annotation>(s, xy, xytext, xycoords, tc.isNull() ? QString() : tc.asString(),
                                          arrowprops.isRecord() ? arrowprops.toRecord() : Record(), arrowprops.isRecord(), &rc());
    a->set_figure(figure_);
    a->set_axes(this);
    if (!clip.isNull())
        a->set_annotation_clip(clip.truthy());
    a->set_transform(identity_transform());
    const bool clipGiven = kw.contains(QStringLiteral("clip_on"));
    a->set(kw);
    if (clipGiven && a->get_clip_on())
        a->set_clip_to_axes(true);
    Annotation *raw = a.get();
    add_child(std::move(a));
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size() - 1));
    return raw;
}

// ---------------------------------------------------------------------------
// Reference lines and spans

namespace {
// Pieces a horizontal reference line or span is cut into on polar axes (matplotlib's
// GRIDLINE_INTERPOLATION_STEPS).
constexpr int kGridInterpolationSteps = 180;
} // namespace

Line2D *Axes::axhline(double y, double xmin, double xmax, const Record &kwargs)
{
    if (kwargs.contains(QStringLiteral("transform")))
        throw ValueError(QStringLiteral("'transform' is not allowed as a keyword argument; axhline generates its own transform."));
    const auto [ymin, ymax] = get_ybound();
    const bool scaley = y < ymin || y > ymax;
    auto l = std::make_unique<Line2D>(std::vector<double>{xmin, xmax}, std::vector<double>{y, y}, &rc());
    l->set_figure(figure_);
    l->set_axes(this);
    l->set_transform(get_yaxis_transform());
    // On polar axes the line runs round the circle at radius y. matplotlib 3.6
    // leaves its two ends at the same angle and draws nothing for the full line;
    // it is cut into the steps its later versions take, to come out as the circle.
    l->set_interpolation_steps(kGridInterpolationSteps);
    l->attrs().insert(QStringLiteral("_datax"), false);
    l->set(normalized(kwargs));
    Line2D *raw = add_line(std::move(l));
    if (scaley)
        request_autoscale_view(false, true);
    return raw;
}

Line2D *Axes::axvline(double x, double ymin, double ymax, const Record &kwargs)
{
    if (kwargs.contains(QStringLiteral("transform")))
        throw ValueError(QStringLiteral("'transform' is not allowed as a keyword argument; axvline generates its own transform."));
    const auto [xmin, xmax] = get_xbound();
    const bool scalex = x < xmin || x > xmax;
    auto l = std::make_unique<Line2D>(std::vector<double>{x, x}, std::vector<double>{ymin, ymax}, &rc());
    l->set_figure(figure_);
    l->set_axes(this);
    l->set_transform(get_xaxis_transform());
    l->attrs().insert(QStringLiteral("_datay"), false);
    l->set(normalized(kwargs));
    Line2D *raw = add_line(std::move(l));
    if (scalex)
        request_autoscale_view(true, false);
    return raw;
}

AxLine::AxLine(Axes *ax, Point xy1, std::optional<Point> xy2, std::optional<double> slope, TransformPtr points)
    : Line2D({xy1.x, xy2 ? xy2->x : xy1.x}, {xy1.y, xy2 ? xy2->y : xy1.y}, &ax->rc()), ax_(ax), p1_(xy1), p2_(xy2),
      slope_(slope), points_(std::move(points))
{
}

void AxLine::set_xy1(Point p)
{
    p1_ = p;
    stale();
}

void AxLine::draw(Renderer &r)
{
    if (!get_visible())
        return;
    std::vector<double> xs, ys;
    endpoints(xs, ys);
    if (xs.size() != 2)
        return;
    // As matplotlib's infinite line: the draw style steps from one end to the other, and
    // the markers stand at the two ends, where the line leaves the view.
    draw_styled_line(r, xs, ys);
    draw_markers_at(r, xs.data(), ys.data(), 2);
}

void AxLine::endpoints(std::vector<double> &xs, std::vector<double> &ys) const
{
    // The points (and a slope) in the coordinates of the points transform: the data
    // unless the line was given another one (the axes fraction).
    const TransformPtr t = points_ ? points_ : ax_->transData();
    const Point a = t->transform(p1_);
    Point b;
    if (p2_) {
        b = t->transform(*p2_);
    } else if (!points_ && (ax_->get_xscale() != QLatin1String("linear") || ax_->get_yscale() != QLatin1String("linear"))) {
        // Data on a scale that is not linear (the line was drawn before its axes were
        // turned to log): as matplotlib, the slope holds in the scaled coordinates, a
        // second point one unit away there (a decade of a log axis). Taken in the data,
        // the line ran nearly upright, or vanished where that point was not positive.
        const TransformPtr scale = ax_->transScale();
        const Point s = scale->transform(p1_);
        b = t->transform(scale->inverted()->transform(Point{s.x + 1.0, s.y + *slope_}));
    } else {
        // A second point one unit away in those coordinates (linear scales).
        b = t->transform(Point{p1_.x + 1.0, p1_.y + *slope_});
    }
    const Bbox box = ax_->bbox();
    const double dx = b.x - a.x, dy = b.y - a.y;
    xs.clear();
    ys.clear();
    if ((dx == 0 && dy == 0) || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // As matplotlib does: where the line meets the lines through the four edges of the
    // view, the middle two of those points sorted along x. Inside the view these are
    // where it enters and leaves the box; a line that misses the view (its point out
    // of the limits, the view zoomed or panned away) keeps to the view's width or
    // height beside it, where a reach far to both sides drew it, unclipped, across the
    // whole figure.
    if (dy == 0) {
        xs = {box.xmin(), box.xmax()};
        ys = {a.y, a.y};
        return;
    }
    if (dx == 0) {
        xs = {a.x, a.x};
        ys = {box.ymin(), box.ymax()};
        return;
    }
    const double m = dy / dx;
    std::array<Point, 4> hits{Point{box.xmin(), a.y + (box.xmin() - a.x) * m},
                              Point{box.xmax(), a.y + (box.xmax() - a.x) * m},
                              Point{a.x + (box.ymin() - a.y) / m, box.ymin()},
                              Point{a.x + (box.ymax() - a.y) / m, box.ymax()}};
    std::sort(hits.begin(), hits.end(), [](const Point &l, const Point &r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    xs = {hits[1].x, hits[2].x};
    ys = {hits[1].y, hits[2].y};
}

Bbox AxLine::get_window_extent(Renderer *)
{
    std::vector<double> xs, ys;
    endpoints(xs, ys);
    if (xs.size() != 2)
        return Bbox::null();
    return {std::min(xs[0], xs[1]), std::min(ys[0], ys[1]), std::max(xs[0], xs[1]), std::max(ys[0], ys[1])};
}

bool AxLine::contains(const MouseEventInfo &e)
{
    std::vector<double> xs, ys;
    endpoints(xs, ys);
    if (xs.size() != 2)
        return false;
    const double dx = xs[1] - xs[0], dy = ys[1] - ys[0];
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((e.x - xs[0]) * dx + (e.y - ys[0]) * dy) / l2, 0.0, 1.0) : 0.0;
    const double dpi = figure() ? figure()->get_dpi() : 100.0;
    return std::hypot(xs[0] + t * dx - e.x, ys[0] + t * dy - e.y) <= get_pickradius() * dpi / 72.0;
}

Line2D *Axes::axline(Point xy1, std::optional<Point> xy2, std::optional<double> slope, const Record &kwargs)
{
    if ((xy2.has_value()) == (slope.has_value()))
        throw TypeError(QStringLiteral("Exactly one of 'xy2' and 'slope' must be given"));
    if (slope && (get_xscale() != QLatin1String("linear") || get_yscale() != QLatin1String("linear")))
        throw TypeError(QStringLiteral("'slope' cannot be used with non-linear scales"));
    // Points given in another transform (the axes fraction) leave the data limits alone.
    Record kw = normalized(kwargs);
    const Value transform = kw.take(QStringLiteral("transform"));
    auto l = std::make_unique<AxLine>(this, xy1, xy2, slope, transform.isNull() ? nullptr : transform_from_value(transform));
    l->set_figure(figure_);
    l->set_axes(this);
    l->set_transform(transData_);
    l->set(kw);
    l->set_clip_to_axes(true);
    AxLine *raw = l.get();
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(l));
    if (transform.isNull()) {
        std::vector<Point> lim = {xy1};
        if (xy2)
            lim.push_back(*xy2);
        update_datalim(lim);
    }
    request_autoscale_view();
    return raw;
}

Polygon *Axes::axhspan(double ymin, double ymax, double xmin, double xmax, const Record &kwargs)
{
    auto p = std::make_unique<Polygon>(std::vector<Point>{{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}}, true, &rc());
    p->set_figure(figure_);
    p->set_axes(this);
    p->set_transform(get_yaxis_transform());
    // An annulus on polar axes (matplotlib 3.6 draws it as a line; see axhline).
    p->set_interpolation_steps(kGridInterpolationSteps);
    p->attrs().insert(QStringLiteral("_datax"), false);
    p->set(normalized(kwargs));
    Polygon *raw = static_cast<Polygon *>(add_patch(std::move(p)));
    request_autoscale_view(false, true);
    return raw;
}

Polygon *Axes::axvspan(double xmin, double xmax, double ymin, double ymax, const Record &kwargs)
{
    auto p = std::make_unique<Polygon>(std::vector<Point>{{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}}, true, &rc());
    p->set_figure(figure_);
    p->set_axes(this);
    p->set_transform(get_xaxis_transform());
    // A wedge between the two angles on polar axes, as matplotlib's.
    p->set_interpolation_steps(100);
    p->attrs().insert(QStringLiteral("_datay"), false);
    p->set(normalized(kwargs));
    Polygon *raw = static_cast<Polygon *>(add_patch(std::move(p)));
    request_autoscale_view(true, false);
    return raw;
}

} // namespace velmora::plot
