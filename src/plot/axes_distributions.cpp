// The distribution plots of Axes: boxplot, violinplot, eventplot and the labels
// of bar containers, with matplotlib's defaults and return values.
#include "plot/axes.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/distributions.h"
#include "plot/figure.h"
#include "plot/rcparams.h"
#include "plot/stats.h"
#include "plot/ticker.h"

#include <algorithm>
#include <cmath>

namespace velmora::plot {

namespace {

// The rc defaults of one box-plot part ("boxplot.<part>props.*") under the user's props.
Record partProps(const RcParams &rc, const QString &part, const Value &user, bool usemarker)
{
    Record out;
    const QString prefix = QStringLiteral("boxplot.%1props.").arg(part);
    for (const char *k : {"color", "linewidth", "linestyle", "marker", "markerfacecolor", "markeredgecolor",
                          "markeredgewidth", "markersize"}) {
        const QString key = prefix + QLatin1String(k);
        // An rc key that does not exist for this part is skipped, so out holds just the defaults
        // that rcparams really has and rc.get is not asked for an unknown key.
        if (!rc.contains(key))
            continue;
        const QString name = QLatin1String(k);
        // This filter covers the rc defaults alone. Marker entries in the user's own props still
        // pass through below, even for parts such as whiskers that are called with usemarker
        // false.
        if (!usemarker && name.startsWith(QLatin1String("marker")))
            continue;
        out.insert(name, rc.get(key));
    }
    if (user.isRecord())
        for (const auto &e : user.toRecord()) {
            // Short aliases are turned into the long names so that they replace the rc default
            // instead of standing beside it. With an rc linewidth of 1 and user props {lw: 3}, out
            // ends with the single entry linewidth 3.
            QString k = e.first;
            if (k == QLatin1String("lw")) k = QStringLiteral("linewidth");
            else if (k == QLatin1String("ls")) k = QStringLiteral("linestyle");
            else if (k == QLatin1String("c")) k = QStringLiteral("color");
            else if (k == QLatin1String("mfc")) k = QStringLiteral("markerfacecolor");
            else if (k == QLatin1String("mec")) k = QStringLiteral("markeredgecolor");
            else if (k == QLatin1String("ms")) k = QStringLiteral("markersize");
            else if (k == QLatin1String("mew")) k = QStringLiteral("markeredgewidth");
            out.insert(k, e.second);
        }
    return out;
}

// A keyword that is null counts as not given and takes the rc value. The caller's false is not
// null, so it does override an rc setting of true.
Value rcOr(const Record &kw, const QString &key, const RcParams &rc, const QString &rcKey)
{
    const Value v = kw.value(key);
    return v.isNull() ? rc.get(rcKey) : v;
}

// Gives one number per box. A bare scalar is repeated, while a list or array must have exactly n
// entries: for n = 3, 0.3 becomes {0.3, 0.3, 0.3}, but [0.3] raises ValueError. Null gives n
// copies of fallback.
std::vector<double> perItem(const Value &v, size_t n, double fallback, const char *what)
{
    if (v.isNull())
        return std::vector<double>(n, fallback);
    std::vector<double> a = value_to_array(v);
    if (a.size() == 1 && !v.isList() && !v.isArray())
        return std::vector<double>(n, a[0]);
    if (a.size() != n)
        throw ValueError(QStringLiteral("List of boxplot statistics and `%1` values must have same the length")
                             .arg(QLatin1String(what)));
    return a;
}

QString formatLabel(const QString &fmt, double value)
{
    // matplotlib 3.6 writes fmt % value with a NumPy number: a format with a percent
    // sign that converts nothing ("100%%") is its text (it was refused, "not all
    // arguments converted"). Without a percent sign the text goes through str.format.
    if (fmt.contains(QLatin1Char('%'))) {
        // The literal test has to come before FormatStrFormatter, which is meant for formats that
        // convert the value.
        if (const std::optional<QString> literal = printf_literal(fmt))
            return *literal;
        return FormatStrFormatter(fmt)(value);
    }
    // StrMethodFormatter knows the value by the name x, so anonymous and numbered fields are
    // renamed first: "{}" becomes "{x}", "{:.1f}" becomes "{x:.1f}" and "{0:.2f}" becomes
    // "{x:.2f}".
    QString f = fmt;
    f.replace(QStringLiteral("{}"), QStringLiteral("{x}"));
    f.replace(QStringLiteral("{:"), QStringLiteral("{x:"));
    f.replace(QStringLiteral("{0"), QStringLiteral("{x"));
    return StrMethodFormatter(f)(value);
}

} // namespace

// ---------------------------------------------------------------------------
// boxplot

BoxplotResult Axes::boxplot(const std::vector<std::vector<double>> &X, const Record &kwIn)
{
    static const QStringList known = {
        QStringLiteral("notch"), QStringLiteral("sym"), QStringLiteral("vert"), QStringLiteral("whis"),
        QStringLiteral("positions"), QStringLiteral("widths"), QStringLiteral("patch_artist"),
        QStringLiteral("bootstrap"), QStringLiteral("usermedians"), QStringLiteral("conf_intervals"),
        QStringLiteral("meanline"), QStringLiteral("showmeans"), QStringLiteral("showcaps"),
        QStringLiteral("showbox"), QStringLiteral("showfliers"), QStringLiteral("boxprops"),
        QStringLiteral("labels"), QStringLiteral("flierprops"), QStringLiteral("medianprops"),
        QStringLiteral("meanprops"), QStringLiteral("capprops"), QStringLiteral("whiskerprops"),
        QStringLiteral("manage_ticks"), QStringLiteral("autorange"), QStringLiteral("zorder"),
        QStringLiteral("capwidths")};
    // Unknown names are refused before any artist is made, so a misspelt keyword leaves the axes
    // as they were. A new option has to be added to the list above as well as read below.
    for (const auto &e : kwIn)
        if (!known.contains(e.first))
            throw TypeError(QStringLiteral("boxplot() got an unexpected keyword argument '%1'").arg(e.first));
    const RcParams &r = rc();
    const Record &kw = kwIn;
    const Value whis = rcOr(kw, QStringLiteral("whis"), r, QStringLiteral("boxplot.whiskers"));
    const Value bootV = rcOr(kw, QStringLiteral("bootstrap"), r, QStringLiteral("boxplot.bootstrap"));
    const int bootstrap = bootV.isNull() ? 0 : int(bootV.asInt());
    const bool autorange = kw.value(QStringLiteral("autorange"), false).truthy();
    const bool notch = rcOr(kw, QStringLiteral("notch"), r, QStringLiteral("boxplot.notch")).truthy();
    const bool vert = rcOr(kw, QStringLiteral("vert"), r, QStringLiteral("boxplot.vertical")).truthy();
    const bool patchArtist = rcOr(kw, QStringLiteral("patch_artist"), r, QStringLiteral("boxplot.patchartist")).truthy();
    const bool meanline = rcOr(kw, QStringLiteral("meanline"), r, QStringLiteral("boxplot.meanline")).truthy();
    const bool showmeans = rcOr(kw, QStringLiteral("showmeans"), r, QStringLiteral("boxplot.showmeans")).truthy();
    const bool showcaps = rcOr(kw, QStringLiteral("showcaps"), r, QStringLiteral("boxplot.showcaps")).truthy();
    const bool showbox = rcOr(kw, QStringLiteral("showbox"), r, QStringLiteral("boxplot.showbox")).truthy();
    bool showfliers = rcOr(kw, QStringLiteral("showfliers"), r, QStringLiteral("boxplot.showfliers")).truthy();
    const bool manageTicks = kw.value(QStringLiteral("manage_ticks"), true).truthy();
    const size_t N = X.size();

    // Statistics, with the caller's medians and notch intervals put in.
    const QStringList labels = kw.value(QStringLiteral("labels")).isNull() ? QStringList()
                                                                           : kw.value(QStringLiteral("labels")).asStringList();
    if (!labels.isEmpty() && size_t(labels.size()) != N)
        throw ValueError(QStringLiteral("Dimensions of labels and X must be compatible"));
    // st runs parallel to X, and positions, widths and capwidths are later brought to the same
    // length N, so index i means the same box in all of them.
    std::vector<stats::BoxStats> st;
    for (size_t i = 0; i < N; ++i) {
        st.push_back(stats::boxplot_stats(X[i], whis, bootstrap, autorange));
        if (!labels.isEmpty())
            st.back().label = labels[int(i)];
    }
    const Value um = kw.value(QStringLiteral("usermedians"));
    if (!um.isNull()) {
        const List l = um.isList() ? um.toList() : List();
        if (l.size() != N)
            throw ValueError(QStringLiteral("'usermedians' and 'x' have different lengths"));
        // A null entry keeps the computed median. With usermedians [null, 4.5] the first box shows
        // its own median and the second is drawn with 4.5.
        for (size_t i = 0; i < N; ++i)
            if (!l[i].isNull())
                st[i].med = l[i].asDouble();
    }
    const Value ci = kw.value(QStringLiteral("conf_intervals"));
    if (!ci.isNull()) {
        const List l = ci.isList() ? ci.toList() : List();
        if (l.size() != N)
            throw ValueError(QStringLiteral("'conf_intervals' and 'x' have different lengths"));
        // As with the medians, a null entry keeps the computed interval. The two values move only
        // the notch, so they have no visible effect unless notch is on.
        for (size_t i = 0; i < N; ++i) {
            if (l[i].isNull())
                continue;
            const std::vector<double> c = value_to_array(l[i]);
            if (c.size() != 2)
                throw ValueError(QStringLiteral("each confidence interval must have two values"));
            st[i].cilo = c[0];
            st[i].cihi = c[1];
        }
    }

    // The flier style is built in layers, each over the one before: rc defaults, then flierprops,
    // then sym. A marker or colour in sym therefore wins over the same entry in flierprops.
    Record flierKw = partProps(r, QStringLiteral("flier"), kw.value(QStringLiteral("flierprops")), true);
    const Value sym = kw.value(QStringLiteral("sym"));
    if (sym.isText()) {
        // An empty sym hides the fliers; otherwise it is a marker and colour format.
        if (sym.toString().isEmpty()) {
            showfliers = false;
        } else {
            const QString s = sym.toString();
            static const QString colorChars = QStringLiteral("bgrcmykw");
            QString marker;
            // Each character is either a one-letter colour or part of the marker. "r+" gives red
            // faces and edges with the marker "+", while "b" alone changes the colours and leaves
            // the marker from rc or flierprops.
            for (QChar ch : s) {
                if (colorChars.contains(ch)) {
                    flierKw.insert(QStringLiteral("markerfacecolor"), QString(ch));
                    flierKw.insert(QStringLiteral("markeredgecolor"), QString(ch));
                } else {
                    marker += ch;
                }
            }
            if (!marker.isEmpty())
                flierKw.insert(QStringLiteral("marker"), marker);
        }
    }
    // With patch_artist the box is a PathPatch, which has an edge and a face where a line has one
    // colour, so its properties are gathered separately below instead of through partProps.
    Record boxKw = patchArtist ? Record() : partProps(r, QStringLiteral("box"), kw.value(QStringLiteral("boxprops")), false);
    if (patchArtist) {
        boxKw.insert(QStringLiteral("edgecolor"), r.get(QStringLiteral("boxplot.boxprops.color")));
        boxKw.insert(QStringLiteral("facecolor"), r.get(QStringLiteral("patch.facecolor")));
        boxKw.insert(QStringLiteral("linewidth"), r.get(QStringLiteral("boxplot.boxprops.linewidth")));
        boxKw.insert(QStringLiteral("linestyle"), r.get(QStringLiteral("boxplot.boxprops.linestyle")));
        const Value user = kw.value(QStringLiteral("boxprops"));
        if (user.isRecord())
            for (const auto &e : user.toRecord()) {
                // A plain color in boxprops paints both outline and interior, so it is split into
                // the two patch properties.
                if (e.first == QLatin1String("color")) {
                    boxKw.insert(QStringLiteral("edgecolor"), e.second);
                    boxKw.insert(QStringLiteral("facecolor"), e.second);
                } else {
                    boxKw.insert(e.first, e.second);
                }
            }
    }
    const Record whiskerKw = partProps(r, QStringLiteral("whisker"), kw.value(QStringLiteral("whiskerprops")), false);
    const Record capKw = partProps(r, QStringLiteral("cap"), kw.value(QStringLiteral("capprops")), false);
    const Record medianKw = partProps(r, QStringLiteral("median"), kw.value(QStringLiteral("medianprops")), false);
    Record meanKw = partProps(r, QStringLiteral("mean"), kw.value(QStringLiteral("meanprops")), true);
    // The mean is normally a single marker, so the rc line style is switched off unless meanprops
    // names a linestyle itself. This branch handles meanprops that is not a record, the next one a
    // record without that key.
    if (!meanline && !kw.value(QStringLiteral("meanprops")).isRecord())
        meanKw.insert(QStringLiteral("linestyle"), QStringLiteral("none"));
    else if (!meanline && !kw.value(QStringLiteral("meanprops")).toRecord().contains(QStringLiteral("linestyle")))
        meanKw.insert(QStringLiteral("linestyle"), QStringLiteral("none"));
    if (meanline)
        meanKw.insert(QStringLiteral("marker"), QStringLiteral(""));
    // Set last so that neither rc nor flierprops can bring a line back: the fliers of a box share
    // one position, and a line through them would run along the whisker.
    flierKw.insert(QStringLiteral("linestyle"), QStringLiteral("none"));

    // Positions and widths.
    std::vector<double> positions;
    if (kw.value(QStringLiteral("positions")).isNull()) {
        // Default positions count from 1, so three data sets stand at 1, 2 and 3.
        for (size_t i = 0; i < N; ++i)
            positions.push_back(double(i + 1));
    } else {
        positions = value_to_array(kw.value(QStringLiteral("positions")));
        if (positions.size() != N)
            throw ValueError(QStringLiteral("List of boxplot statistics and `positions` values must have same the length"));
    }
    // ptp is the distance between the outermost positions. It stays 0 when there are no boxes,
    // since max_element of an empty range must not be dereferenced.
    double ptp = 0;
    if (!positions.empty())
        ptp = *std::max_element(positions.begin(), positions.end()) - *std::min_element(positions.begin(), positions.end());
    // The default width grows with the spread of the positions, within 0.15 to 0.5. One box has
    // ptp 0 and gets 0.15, positions 1 to 3 give 0.15 * 2 = 0.3, and positions 1 to 5 give 0.6,
    // cut to 0.5.
    const std::vector<double> widths = perItem(kw.value(QStringLiteral("widths")), N,
                                               std::clamp(0.15 * ptp, 0.15, 0.5), "widths");
    std::vector<double> capwidths;
    // Caps are half as wide as their box unless capwidths is given, which follows the same scalar
    // or list rule as widths.
    if (kw.value(QStringLiteral("capwidths")).isNull())
        for (double w : widths)
            capwidths.push_back(0.5 * w);
    else
        capwidths = perItem(kw.value(QStringLiteral("capwidths")), N, 0.0, "capwidths");
    const double zorder = kw.value(QStringLiteral("zorder")).isNull() ? 2.0 : kw.value(QStringLiteral("zorder")).asDouble();
    const double zdelta = 0.1;

    BoxplotResult res;
    // Everything below is computed as for vertical boxes, with positions in xs and data values in
    // ys. Swapping the two here is all that makes a horizontal plot. props is taken by value, so
    // the zorder added for one part does not reach the record shared by all boxes.
    auto doPlot = [&](std::vector<double> xs, std::vector<double> ys, Record props, double z) {
        if (!vert)
            std::swap(xs, ys);
        props.insert(QStringLiteral("zorder"), z);
        return plot(xs, ys, QString(), props);
    };
    // The filled counterpart of doPlot for patch_artist, with the same swap. The zorder is set
    // after the properties, so a zorder in boxprops does not take effect. The patch is handed over
    // to the axes and the result keeps a plain pointer.
    auto doPatch = [&](std::vector<double> xs, std::vector<double> ys, Record props, double z) -> Artist * {
        if (!vert)
            std::swap(xs, ys);
        std::vector<Point> pts;
        for (size_t i = 0; i < xs.size(); ++i)
            pts.push_back({xs[i], ys[i]});
        auto p = std::make_unique<PathPatch>(Path::polygon(pts, true), &rc());
        p->set(props);
        p->set_zorder(z);
        p->set_clip_to_axes(true);
        return add_artist(std::move(p));
    };
    for (size_t i = 0; i < N; ++i) {
        const stats::BoxStats &s = st[i];
        const double pos = positions[i], width = widths[i], capwidth = capwidths[i];
        const double boxLeft = pos - width * 0.5, boxRight = pos + width * 0.5;
        std::vector<double> boxX, boxY, medX;
        const std::vector<double> medY{s.med, s.med};
        // The notched outline runs from the lower left corner around the box and pinches in to
        // half its width at the median. At position 1 with width 0.5 the edges are 0.75 and 1.25
        // and the waist is 0.875 to 1.125, which is also where the median line must end.
        if (notch) {
            const double nl = pos - width * 0.25, nr = pos + width * 0.25;
            boxX = {boxLeft, boxRight, boxRight, nr, boxRight, boxRight, boxLeft, boxLeft, nl, boxLeft, boxLeft};
            boxY = {s.q1, s.q1, s.cilo, s.med, s.cihi, s.q3, s.q3, s.cihi, s.med, s.cilo, s.q1};
            medX = {nl, nr};
        } else {
            boxX = {boxLeft, boxRight, boxRight, boxLeft, boxLeft};
            boxY = {s.q1, s.q1, s.q3, s.q3, s.q1};
            medX = {boxLeft, boxRight};
        }
        if (showbox)
            res.boxes.push_back(patchArtist ? doPatch(boxX, boxY, boxKw, zorder) : doPlot(boxX, boxY, boxKw, zorder));
        // Two whiskers are added per box, the lower first, so box i owns whiskers[2 * i] and
        // whiskers[2 * i + 1]. The caps follow the same order when they are shown.
        res.whiskers.push_back(doPlot({pos, pos}, {s.q1, s.whislo}, whiskerKw, zorder));
        res.whiskers.push_back(doPlot({pos, pos}, {s.q3, s.whishi}, whiskerKw, zorder));
        if (showcaps) {
            const double cl = pos - capwidth * 0.5, cr = pos + capwidth * 0.5;
            res.caps.push_back(doPlot({cl, cr}, {s.whislo, s.whislo}, capKw, zorder));
            res.caps.push_back(doPlot({cl, cr}, {s.whishi, s.whishi}, capKw, zorder));
        }
        // Medians and means lie zdelta above the rest, at 2.1 against the default 2.0, so that a
        // filled box does not cover them. This part is drawn without any condition, and the sticky
        // edges below rely on there being one median per box.
        res.medians.push_back(doPlot(medX, medY, medianKw, zorder + zdelta));
        if (showmeans) {
            if (meanline)
                res.means.push_back(doPlot({boxLeft, boxRight}, {s.mean, s.mean}, meanKw, zorder + zdelta));
            else
                res.means.push_back(doPlot({pos}, {s.mean}, meanKw, zorder + zdelta));
        }
        // The one position is repeated to match the number of fliers. A box without fliers still
        // adds an empty line, which keeps fliers[i] in step with box i.
        if (showfliers)
            res.fliers.push_back(doPlot(std::vector<double>(s.fliers.size(), pos), s.fliers, flierKw, zorder));
    }
    if (manageTicks && N > 0) {
        // Half a unit of room beside the outer boxes, held by sticky edges on the
        // medians so that margins do not widen it.
        const double lo = *std::min_element(positions.begin(), positions.end()) - 0.5;
        const double hi = *std::max_element(positions.begin(), positions.end()) + 0.5;
        // Only the position axis is extended: the two flags leave out the other coordinate, whose
        // 0.0 is a filler and would otherwise pull the value axis to zero. Positions 1 to 3 give
        // the range 0.5 to 3.5.
        if (vert)
            update_datalim({{lo, 0.0}, {hi, 0.0}}, true, false);
        else
            update_datalim({{0.0, lo}, {0.0, hi}}, false, true);
        for (size_t i = 0; i < N; ++i) {
            auto &sticky = vert ? res.medians[i]->sticky_x() : res.medians[i]->sticky_y();
            sticky.push_back(positions[i] - 0.5);
            sticky.push_back(positions[i] + 0.5);
        }
        // A box without a label is named by its position. Whole numbers are written without a
        // decimal part, so 2.0 gives "2", while 2.5 goes through formatPyFloat.
        QStringList tl;
        for (size_t i = 0; i < N; ++i)
            tl << (!st[i].label.isEmpty() ? st[i].label
                   : positions[i] == std::floor(positions[i]) ? QString::number(qint64(positions[i]))
                                                              : formatPyFloat(positions[i]));
        if (vert)
            set_xticks(positions, tl);
        else
            set_yticks(positions, tl);
        request_autoscale_view();
    }
    return res;
}

// ---------------------------------------------------------------------------
// violinplot

ViolinResult Axes::violinplot(const std::vector<std::vector<double>> &dataset, const Record &kw)
{
    static const QStringList known = {QStringLiteral("positions"), QStringLiteral("vert"), QStringLiteral("widths"),
                                      QStringLiteral("showmeans"), QStringLiteral("showextrema"),
                                      QStringLiteral("showmedians"), QStringLiteral("quantiles"),
                                      QStringLiteral("points"), QStringLiteral("bw_method")};
    for (const auto &e : kw)
        if (!known.contains(e.first))
            throw TypeError(QStringLiteral("violinplot() got an unexpected keyword argument '%1'").arg(e.first));
    const size_t N = dataset.size();
    const bool vert = kw.value(QStringLiteral("vert"), true).truthy();
    const bool showmeans = kw.value(QStringLiteral("showmeans"), false).truthy();
    const bool showextrema = kw.value(QStringLiteral("showextrema"), true).truthy();
    const bool showmedians = kw.value(QStringLiteral("showmedians"), false).truthy();
    const int points = int(kw.value(QStringLiteral("points"), 100).asInt(100));
    const Value bw = kw.value(QStringLiteral("bw_method"));
    // Sized for all data sets from the start, so that without the quantiles keyword each one has
    // an empty list and the loops below need no special case.
    std::vector<std::vector<double>> quant(N);
    const Value qv = kw.value(QStringLiteral("quantiles"));
    if (!qv.isNull()) {
        const List l = qv.isList() ? qv.toList() : List();
        if (l.size() != N)
            throw ValueError(QStringLiteral("List of violinplot statistics and quantiles values must have the same length"));
        for (size_t i = 0; i < N; ++i)
            quant[i] = value_to_array(l[i]);
    }
    std::vector<stats::ViolinStats> vs;
    for (size_t i = 0; i < N; ++i) {
        // Missing values are left out, as in the box statistics.
        std::vector<double> x;
        for (double v : dataset[i])
            if (!std::isnan(v))
                x.push_back(v);
        // The tests that follow read x[0], so a data set that is empty, or holds nothing but NaN,
        // has to be stopped here.
        if (x.empty())
            throw ValueError(QStringLiteral("data set %1 of violinplot holds no values").arg(i));
        // A kernel density needs some spread in the data, so values that are all equal are kept
        // away from violin_stats.
        if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x[0]; })) {
            // One distinct value: a spike where the value is, as matplotlib falls back to.
            stats::ViolinStats s;
            s.min = s.max = s.mean = s.median = x[0];
            // At least one point is kept so that the largest density can be taken later. For {4,
            // 4, 4} and 100 points, all coords are 4 and all vals are 1, which draws the full
            // width at the height 4.
            s.coords = stats::linspace(x[0], x[0], size_t(std::max(points, 1)));
            s.vals.assign(s.coords.size(), 1.0);
            // Quantiles are given as fractions and percentile expects percent, so 0.25 is passed
            // on as 25.
            for (double q : quant[i])
                s.quantiles.push_back(stats::percentile(x, 100 * q));
            vs.push_back(s);
            continue;
        }
        vs.push_back(stats::violin_stats(x, bw, points, quant[i]));
    }
    std::vector<double> positions;
    if (kw.value(QStringLiteral("positions")).isNull())
        for (size_t i = 0; i < N; ++i)
            positions.push_back(double(i + 1));
    else
        positions = value_to_array(kw.value(QStringLiteral("positions")));
    if (positions.size() != N)
        throw ValueError(QStringLiteral("List of violinplot statistics and `positions` values must have the same length"));
    std::vector<double> widths = value_to_array(kw.value(QStringLiteral("widths"), 0.5));
    // Unlike the widths of boxplot, a list with a single entry is also spread over all violins.
    if (widths.size() == 1)
        widths.assign(N, widths[0]);
    if (widths.size() != N)
        throw ValueError(QStringLiteral("List of violinplot statistics and `widths` values must have the same length"));
    // Taken once for the whole call, so that all bodies and statistic lines share one colour of
    // the cycle.
    const QString color = next_color();
    ViolinResult res;
    std::vector<double> lo(N), hi(N), means, mins, maxes, medians, qs, qlo, qhi;
    for (size_t i = 0; i < N; ++i) {
        // The cross lines for means, extrema, medians and quantiles span half of the violin's
        // width. At position 2 with width 0.5 they run from 1.875 to 2.125.
        lo[i] = -0.25 * widths[i] + positions[i];
        hi[i] = 0.25 * widths[i] + positions[i];
        const stats::ViolinStats &s = vs[i];
        // Dividing by the largest density makes each violin reach its full width at its densest
        // point, whatever the scale of its values. With width 0.5 at position 1 the body spans
        // 0.75 to 1.25 there, and half of that where the density is half the maximum.
        const double vmax = *std::max_element(s.vals.begin(), s.vals.end());
        std::vector<double> a(s.vals.size()), b(s.vals.size());
        for (size_t k = 0; k < s.vals.size(); ++k) {
            const double v = 0.5 * widths[i] * s.vals[k] / vmax;
            a[k] = -v + positions[i];
            b[k] = v + positions[i];
        }
        const Record fk{{"facecolor", color}, {"alpha", 0.3}};
        res.bodies.push_back(vert ? fill_betweenx(s.coords, Value(NumArray(a)), Value(NumArray(b)), fk)
                                  : fill_between(s.coords, Value(NumArray(a)), Value(NumArray(b)), fk));
        means.push_back(s.mean);
        mins.push_back(s.min);
        maxes.push_back(s.max);
        medians.push_back(s.median);
        // The quantiles of all violins go into one flat list because a single call draws them.
        // Each therefore carries the ends of its own violin, as a violin may have several or none.
        for (double q : s.quantiles) {
            qs.push_back(q);
            qlo.push_back(lo[i]);
            qhi.push_back(hi[i]);
        }
    }
    const Record lk{{"colors", color}};
    // Draws lines across the violins: horizontal ones when the violins stand upright, vertical
    // ones when they lie. The bars from minimum to maximum run along the violins and so use the
    // opposite call below.
    auto perp = [&](const std::vector<double> &v, const std::vector<double> &a, const std::vector<double> &b) {
        return vert ? hlines(v, Value(NumArray(a)), Value(NumArray(b)), lk) : vlines(v, Value(NumArray(a)), Value(NumArray(b)), lk);
    };
    if (showmeans)
        res.cmeans = perp(means, lo, hi);
    if (showextrema) {
        res.cmaxes = perp(maxes, lo, hi);
        res.cmins = perp(mins, lo, hi);
        res.cbars = vert ? vlines(positions, Value(NumArray(mins)), Value(NumArray(maxes)), lk)
                         : hlines(positions, Value(NumArray(mins)), Value(NumArray(maxes)), lk);
    }
    if (showmedians)
        res.cmedians = perp(medians, lo, hi);
    if (!qs.empty())
        res.cquantiles = perp(qs, qlo, qhi);
    return res;
}

// ---------------------------------------------------------------------------
// eventplot

std::vector<EventCollection *> Axes::eventplot(const std::vector<std::vector<double>> &positions, const Record &kwIn)
{
    // Works on a copy from which the keywords handled here are taken out. What remains is passed
    // to each collection by set() further down.
    Record kw = kwIn;
    const QString orientation = kw.take(QStringLiteral("orientation"), QStringLiteral("horizontal")).asString();
    if (orientation != QLatin1String("horizontal") && orientation != QLatin1String("vertical") && !orientation.isEmpty()
        && orientation != QLatin1String("None"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'horizontal', "
                                        "'vertical'").arg(orientation));
    const bool vertical = orientation == QLatin1String("vertical");
    const size_t n = positions.size();
    if (n == 0)
        return {};
    // Both spellings are removed even when only one is used, otherwise the singular would stay in
    // kw and be applied a second time by set(). The plural wins when both are given.
    auto take2 = [&](const char *plural, const char *singular) {
        Value v = kw.take(QLatin1String(plural));
        const Value s = kw.take(QLatin1String(singular));
        return v.isNull() ? s : v;
    };
    Value offV = kw.take(QStringLiteral("lineoffsets"), 1.0);
    Value lenV = kw.take(QStringLiteral("linelengths"), 1.0);
    Value lwV = take2("linewidths", "linewidth");
    Value colV = take2("colors", "color");
    Value lsV = take2("linestyles", "linestyle");
    if (lsV.isNull())
        lsV = QStringLiteral("solid");
    std::vector<double> offsets = value_to_array(offV), lengths = value_to_array(lenV);
    // One offset for several rows is the step between them, starting from 0: the default 1.0 puts
    // three rows at 0, 1 and 2. A single row keeps the value as its own offset and stands at 1.
    if (offsets.size() == 1 && n != 1) {
        const double step = offsets[0];
        offsets.assign(n, 0.0);
        for (size_t i = 1; i < n; ++i)
            offsets[i] = offsets[i - 1] + step;
    }
    if (lengths.size() == 1)
        lengths.assign(n, lengths[0]);
    List widths;
    if (lwV.isList())
        widths = lwV.toList();
    else if (lwV.isArray())
        for (double v : lwV.toArray())
            widths.push_back(v);
    else
        widths = List(n, lwV);
    if (widths.size() == 1)
        widths = List(n, widths[0]);
    List colors;
    // A list of numbers of three or four is one RGB(A) colour, a list of anything
    // else a colour per row.
    const bool oneColour = !colV.isList() || (colV.toList().size() >= 3 && colV.toList().size() <= 4
                                              && std::all_of(colV.toList().begin(), colV.toList().end(),
                                                             [](const Value &v) { return v.isNumber(); }));
    // For two rows, [0.1, 0.2, 0.5] is one RGB colour used for both, while ["r", "b"] gives each
    // row its own. A missing colour also counts as one and is replaced by lines.color in the loop
    // below.
    if (oneColour)
        colors = List(n, colV);
    else
        colors = colV.toList();
    if (colors.size() == 1)
        colors = List(n, colors[0]);
    // A list that starts with a number is taken as the description of one dash pattern and
    // repeated whole. Any other list that is not empty holds one style per row.
    List styles = lsV.isList() && !lsV.toList().empty() && !lsV.toList()[0].isNumber() ? lsV.toList() : List(n, lsV);
    if (styles.size() == 1)
        styles = List(n, styles[0]);
    // The sizes are compared after single values have been spread, and before the first collection
    // is added, so a mismatch leaves no half-drawn rows on the axes.
    if (offsets.size() != n)
        throw ValueError(QStringLiteral("lineoffsets and positions are unequal sized sequences"));
    if (lengths.size() != n)
        throw ValueError(QStringLiteral("linelengths and positions are unequal sized sequences"));
    if (widths.size() != n)
        throw ValueError(QStringLiteral("linewidths and positions are unequal sized sequences"));
    if (colors.size() != n)
        throw ValueError(QStringLiteral("colors and positions are unequal sized sequences"));
    if (styles.size() != n)
        throw ValueError(QStringLiteral("linestyles and positions are unequal sized sequences"));
    std::vector<EventCollection *> out;
    for (size_t i = 0; i < n; ++i) {
        auto c = std::make_unique<EventCollection>(positions[i], orientation, offsets[i], lengths[i], &rc());
        c->set_figure(get_figure());
        c->set_axes(this);
        c->set_color(colors[i].isNull() ? rc().get(QStringLiteral("lines.color")) : colors[i]);
        if (!widths[i].isNull())
            c->set_linewidths({widths[i].asDouble()});
        c->set_linestyle(styles[i]);
        // The axes take over ownership in the next call, so the pointer is kept for setting the
        // remaining keywords and for the returned list. Those keywords come last and can override
        // the colour, width and style set above.
        EventCollection *raw = c.get();
        add_collection(std::move(c), false);
        raw->set(kw);
        out.push_back(raw);
    }
    double minpos = kInf, maxpos = -kInf;
    bool any = false;
    // Just the finite events count towards the limits. If there are none, the infinite start
    // values must not reach the data limits, which is what any guards against.
    for (const auto &p : positions)
        for (double v : p)
            if (std::isfinite(v)) {
                any = true;
                minpos = std::min(minpos, v);
                maxpos = std::max(maxpos, v);
            }
    if (any) {
        // matplotlib spans offset ± the whole length here, not half of it.
        double minline = kInf, maxline = -kInf;
        // With the defaults and three rows, offsets 0, 1, 2 and length 1 give the range -1 to 3.
        for (size_t i = 0; i < n; ++i) {
            minline = std::min(minline, offsets[i] - lengths[i]);
            maxline = std::max(maxline, offsets[i] + lengths[i]);
        }
        if (vertical)
            update_datalim({{minline, minpos}, {maxline, maxpos}});
        else
            update_datalim({{minpos, minline}, {maxpos, maxline}});
        request_autoscale_view();
    }
    return out;
}

// ---------------------------------------------------------------------------
// bar_label

std::vector<Annotation *> Axes::bar_label(BarContainer *container, const QStringList &labels, const Record &kwIn)
{
    if (!container)
        throw ValueError(QStringLiteral("bar_label needs a bar container"));
    Record kw = kwIn;
    const QString fmt = kw.take(QStringLiteral("fmt"), QStringLiteral("%g")).asString();
    const QString labelType = kw.take(QStringLiteral("label_type"), QStringLiteral("edge")).asString();
    const double padding = kw.take(QStringLiteral("padding"), 0.0).asDouble();
    if (labelType != QLatin1String("edge") && labelType != QLatin1String("center"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for label_type; supported values are 'edge', 'center'")
                             .arg(labelType));
    // Any orientation other than "horizontal" is handled as vertical bars.
    const bool vertical = container->orientation != QLatin1String("horizontal");
    // On an inverted value axis the labels stand beyond the bars' ends all the same, as
    // matplotlib places them (they went inside the bars, over their ends).
    const std::pair<double, double> ylim = get_ylim(), xlim = get_xlim();
    const bool yInverted = ylim.first > ylim.second, xInverted = xlim.first > xlim.second;
    // Segment i of the first bar-line collection is taken as the error bar of patch i. Without
    // error bars errs stays empty and the labels sit at the bar ends.
    std::vector<std::vector<Point>> errs;
    if (container->errorbar && !container->errorbar->barlinecols.empty() && container->errorbar->barlinecols[0])
        errs = container->errorbar->barlinecols[0]->get_segments();
    auto sign = [](double x) { return x >= 0 ? 1.0 : -1.0; };
    std::vector<Annotation *> out;
    for (size_t i = 0; i < container->patches.size(); ++i) {
        Rectangle *bar = container->patches[i];
        const Bbox b = bar->get_bbox();
        const double x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
        const double xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
        // dat keeps the sign of the bar, which the ends of its box alone do not tell. It decides
        // which end is the outer one and on which side the label goes.
        const double dat = vertical ? bar->get_height() : bar->get_width();
        double extrema, length;
        if (vertical) {
            // The outer end is the one away from the base. A bar of height 3 on a base of 2 has
            // extrema 5 and length 3, and one of height -3 from 0 has extrema -3.
            extrema = dat >= 0 ? std::max(y0, y1) : std::min(y0, y1);
            length = std::fabs(y0 - y1);
        } else {
            extrema = dat >= 0 ? std::max(x0, x1) : std::min(x0, x1);
            length = std::fabs(x0 - x1);
        }
        double endpt = extrema;
        // The label moves out to the far end of the error bar so as not to overlap it. A bar up to
        // 5 with an error of 0.5 is labelled at 5.5, yet the text still shows 5 because it is made
        // from extrema.
        if (i < errs.size() && !errs[i].empty()) {
            double mx = -kInf, mn = kInf;
            for (const Point &p : errs[i]) {
                const double v = vertical ? p.y : p.x;
                mx = std::max(mx, v);
                mn = std::min(mn, v);
            }
            endpt = dat >= 0 ? mx : mn;
        }
        // An edge label shows the coordinate of the bar's end, a centre label the signed size of
        // the bar itself. For the bar from 2 to 5 these are 5 and 3, which matters for stacked
        // bars.
        const double value = labelType == QLatin1String("center") ? sign(dat) * length : extrema;
        Point xy = labelType == QLatin1String("center") ? Point{xc, yc} : (vertical ? Point{xc, endpt} : Point{endpt, yc});
        // Padding is a distance on screen, so its sign turns with an inverted axis. With padding
        // 3, a positive vertical bar gets an offset of 3 points, or -3 when the y axis is
        // inverted. Centre labels are shifted by it too.
        const double direction = (vertical ? yInverted : xInverted) ? -1.0 : 1.0;
        const Point xytext = vertical ? Point{0, direction * sign(dat) * padding} : Point{direction * sign(dat) * padding, 0};
        QString ha, va;
        // Past the end away from the base: below a bar on an inverted axis (a NaN
        // height takes the side of a negative one on it, of a positive one otherwise).
        const bool towardsLow = (vertical ? yInverted : xInverted) ? dat > 0 : dat < 0;
        if (labelType == QLatin1String("center")) {
            ha = va = QStringLiteral("center");
        } else if (vertical) {
            ha = QStringLiteral("center");
            va = towardsLow ? QStringLiteral("top") : QStringLiteral("bottom");
        } else {
            ha = towardsLow ? QStringLiteral("right") : QStringLiteral("left");
            va = QStringLiteral("center");
        }
        QString lbl;
        // A bar without a value gets an empty text even if the caller supplied a label for it. The
        // annotation is still made, so the result has one entry per patch.
        if (std::isnan(dat))
            lbl = QString();
        else if (int(i) < labels.size())
            lbl = labels[int(i)];
        else
            lbl = formatLabel(fmt, value);
        // These entries are written over the caller's keywords, so ha, va and textcoords cannot be
        // changed through kwargs. xytext is an offset in points from xy and would be misplaced
        // under any other textcoords.
        Record ak = kw;
        ak.insert(QStringLiteral("textcoords"), QStringLiteral("offset points"));
        ak.insert(QStringLiteral("ha"), ha);
        ak.insert(QStringLiteral("va"), va);
        out.push_back(annotate(lbl, xy, xytext, ak));
    }
    return out;
}

} // namespace velmora::plot
