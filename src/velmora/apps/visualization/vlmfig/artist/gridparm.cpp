#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/extremes.h"
#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/cm.h"
#include "plot/collections.h"
#include "plot/colorbar.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/lines.h"
#include "plot/mathtext.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora::vlmfig::gridparm {

namespace {

const QString kBarvis = QStringLiteral("barvis");

QString key(const char *k) { return QString::fromLatin1(k); }

// The colour bar's placement keys, checked.
Record placement(const Record &parm)
{
    const Value &loc = parm.at(QStringLiteral("location"));
    static const QStringList places{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top"),
                                    QStringLiteral("bottom")};
    if (!loc.isText() || !places.contains(loc.toString()))
        throw ValueError(QStringLiteral("'location' must be one of left, right, top, bottom, not %1").arg(loc.repr()));
    const double pad = recordkit::number(parm, QStringLiteral("pad"));
    const double fraction = recordkit::number(parm, QStringLiteral("fraction"));
    const double aspect = recordkit::number(parm, QStringLiteral("aspect"));
    if (!(pad >= 0) || !(fraction > 0) || !(fraction + pad < 1) || !(aspect > 0) || aspect > 1000)
        throw ValueError(QStringLiteral("the colour bar must leave room for the axes (0 < fraction, 0 <= pad, "
                                        "fraction + pad < 1, 0 < aspect <= 1000)"));
    return Record{{QStringLiteral("location"), loc}, {QStringLiteral("pad"), pad},
                  {QStringLiteral("fraction"), fraction}, {QStringLiteral("aspect"), aspect}};
}

// The long axis of a bar ("y" of a vertical one).
QString longSide(const plot::Colorbar *bar)
{
    return bar->orientation() == QLatin1String("vertical") ? QStringLiteral("y") : QStringLiteral("x");
}

Record fontOf(const Record &parm, const QString &suffix)
{
    Record fd;
    const auto take = [&](const char *name, const char *as) {
        const QString k = QString::fromLatin1(name) + suffix;
        if (parm.contains(k) && !parm.at(k).isNull()) fd.insert(QString::fromLatin1(as), parm.at(k));
    };
    take("fontname", "family");
    take("fontstyle", "style");
    take("fontweight", "weight");
    take("fontsize", "size");
    return fd;
}

void checkMathLabel(const Record &parm, const QString &k)
{
    if (parm.contains(k) && parm.at(k).isText()) checkLabelText(parm.at(k).toString());
}

bool isLogKind(const QString &locator)
{
    return locator == u"LogLocator" || locator == u"SymmetricalLogLocator";
}

void checkColourBarKeys(const Record &parm)
{
    checkMathLabel(parm, key("ylabel"));
    for (const char *k : {"ylabel", "blloc", "fontname_yl", "fontstyle_yl", "fontname_ytl", "fontstyle_ytl"})
        if (parm.contains(key(k))) recordkit::text(parm, key(k));
    for (const char *k : {"fontsize_yl", "fontsize_ytl", "pad_yl", "length_yt", "width_yt", "pad_yt"})
        if (parm.contains(key(k))) recordkit::size(parm, key(k));
    for (const char *k : {"fontcolor_yl", "color_yt", "color_ytl"})
        if (parm.contains(key(k))) recordkit::color(parm, key(k));
    if (parm.contains(key("blloc"))) {
        // Along a bar standing beside the axes, or lying above or below them.
        const QString side = parm.value(QStringLiteral("location"), QStringLiteral("right")).asString();
        const QStringList locs = side == u"top" || side == u"bottom"
                                     ? QStringList{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}
                                     : QStringList{QStringLiteral("bottom"), QStringLiteral("center"), QStringLiteral("top")};
        if (!locs.contains(parm.at(key("blloc")).toString()))
            throw ValueError(QStringLiteral("'blloc' must be one of %1 for a bar on the %2")
                                 .arg(locs.join(QStringLiteral(", ")), side));
    }
    // matplotlib takes no logarithm to a base of 0 or below, nor to base 1, and no
    // percentages of a 100% of 0: its ticks fail at every drawing. The engine drew such a
    // bar labelled "0^0" or "inf%" and the record was taken.
    const auto logBase = [](const Value &params, const QString &kind) {
        const Value base = params.isRecord() ? params.toRecord().value(key("base")) : Value();
        if (base.isNumber() && !(base.toDouble() > 0 && base.toDouble() != 1))
            throw ValueError(QStringLiteral("the base of %1 must be above 0 and other than 1, not %2").arg(kind, base.repr()));
    };
    if (parm.value(key("ylocator")).isText() && isLogKind(parm.at(key("ylocator")).toString()))
        logBase(parm.value(key("ylctvalue")), parm.at(key("ylocator")).toString());
    if (parm.value(key("yfmt")).isText()) {
        const QString fmt = parm.at(key("yfmt")).toString();
        if (fmt.startsWith(QLatin1String("LogFormatter"))) logBase(parm.value(key("yfmtvalue")), fmt);
        const Value xmax = parm.value(key("yfmtvalue")).isRecord() ? parm.at(key("yfmtvalue")).toRecord().value(key("xmax")) : Value();
        if (fmt == u"PercentFormatter" && xmax.isNumber() && xmax.toDouble() == 0)
            throw ValueError(QStringLiteral("the xmax (100%) of PercentFormatter cannot be 0"));
    }
    if (parm.contains(key("ylocator")))
        plot::make_locator(recordkit::text(parm, key("ylocator")), parm.value(key("ylctvalue")).toRecord());
    // The editors offer the category formatter, which labels the categories of a text
    // axis: a colour bar has none, and the choice was refused as "KeyError:
    // 'StrCategoryFormatter'".
    if (parm.value(key("yfmt")).isText() && parm.at(key("yfmt")).toString() == u"StrCategoryFormatter")
        throw ValueError(QStringLiteral("StrCategoryFormatter labels the categories of a text axis, and a colour bar has none"));
    if (parm.contains(key("yfmt"))) {
        const std::unique_ptr<plot::Formatter> fmt =
            plot::make_formatter(recordkit::text(parm, key("yfmt")), parm.value(key("yfmtvalue")).toRecord());
        // A format text is only tried when the bar's ticks are labelled: one that cannot
        // label a number ("{y}", "{x:d}") made every later drawing of the figure fail, so
        // the window went blank. Tried here on a number, it refuses the record instead.
        if (const auto *str = dynamic_cast<const plot::StrMethodFormatter *>(fmt.get())) {
            QString label;
            try {
                label = (*str)(0.5, 0);
            } catch (const Error &e) {
                throw ValueError(QStringLiteral("the tick label format %1 cannot label a number: %2").arg(pyQuote(str->fmt()), errorText(e)));
            }
            // Math text the parser cannot read ("${x}^$") failed every drawing the same way.
            plot::require_drawable_math(label, QStringLiteral("tick label"), plot::RcParams::defaults());
        }
        // The unit of an engineering format is written after every tick value.
        if (dynamic_cast<const plot::EngFormatter *>(fmt.get()))
            plot::require_drawable_math((*fmt)(0.5, 0), QStringLiteral("tick label"), plot::RcParams::defaults());
    }
}

} // namespace

void checkDrawingKeys(const Record &parm)
{
    for (const char *k : {"location", "pad", "fraction", "aspect", "norm", "cmap"})
        if (!parm.contains(key(k))) throw KeyError(pyQuote(key(k)));
    placement(parm);
    (void)normOf(parm);
    (void)cmapOf(parm);
}

Record firstrecord(double vmin, double vmax)
{
    return Record{{QStringLiteral("cmap"), Record{{QStringLiteral("name"), QStringLiteral("jet")}, {QStringLiteral("lut"), 256}}},
                  {QStringLiteral("norm"),
                   Record{{QStringLiteral("normtype"), QStringLiteral("Normalize")},
                          {QStringLiteral("value"), Record{{QStringLiteral("vmax"), vmax}, {QStringLiteral("vmin"), vmin}}}}},
                  {QStringLiteral("alpha"), 1},
                  {QStringLiteral("location"), QStringLiteral("right")},
                  {QStringLiteral("pad"), 0.05},
                  {QStringLiteral("fraction"), 0.1},
                  {QStringLiteral("aspect"), 20}};
}

Matrix rowsOf(const std::vector<std::vector<double>> &columns)
{
    size_t rows = 0;
    for (const auto &c : columns) rows = std::max(rows, c.size());
    Matrix out(rows, std::vector<double>(columns.size(), std::nan("")));
    for (size_t j = 0; j < columns.size(); ++j)
        for (size_t i = 0; i < columns[j].size(); ++i) out[i][j] = columns[j][i];
    return out;
}

std::pair<double, double> finiteRange(const std::vector<double> &values)
{
    // In blocks on a few threads, each block's extremes merged after.
    constexpr size_t block = size_t(1) << 18;
    std::vector<std::pair<double, double>> parts((values.size() + block - 1) / block);
    diststats::parallelFor(parts.size(), [&](size_t b) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        const size_t end = std::min(values.size(), (b + 1) * block);
        finiteExtremes(values.data() + b * block, end - b * block, lo, hi);
        parts[b] = {lo, hi};
    }, 4);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto &[l, h] : parts) {
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    if (lo > hi) return {std::nan(""), std::nan("")};
    return {lo, hi};
}

std::pair<double, double> finiteRange(const std::vector<std::vector<double>> &rows)
{
    // In blocks of whole rows of about 2^18 values each, merged after.
    std::vector<size_t> starts{0};
    size_t held = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        held += rows[i].size();
        if (held >= (size_t(1) << 18)) {
            starts.push_back(i + 1);
            held = 0;
        }
    }
    if (starts.back() != rows.size()) starts.push_back(rows.size());
    std::vector<std::pair<double, double>> parts(starts.size() - 1);
    diststats::parallelFor(parts.size(), [&](size_t b) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (size_t i = starts[b]; i < starts[b + 1]; ++i) finiteExtremes(rows[i].data(), rows[i].size(), lo, hi);
        parts[b] = {lo, hi};
    }, 4);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto &[l, h] : parts) {
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    if (lo > hi) return {std::nan(""), std::nan("")};
    return {lo, hi};
}

QString logNormMessage(double low)
{
    return QCoreApplication::translate("gridparm", "A logarithmic normalisation needs values above 0, but the values reach %1.")
        .arg(formatPyFloat(low));
}

QString logLimitMessage(double vmin)
{
    return QCoreApplication::translate("gridparm", "A logarithmic normalisation needs values above 0, but its lower limit (vmin) is %1.")
        .arg(formatPyFloat(vmin));
}

Drawn extremes(const Matrix &values)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, positive = lo;
    for (const auto &row : values)
        for (double v : row) {
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (v > 0) positive = std::min(positive, v);
        }
    Drawn d;
    if (lo <= hi) d.lo = lo, d.hi = hi;
    if (std::isfinite(positive)) d.positive = positive;
    return d;
}

std::optional<Record> followLimits(const Record &parm, const Record &held, const Drawn &before, const Drawn &now)
{
    const QString kNorm = QStringLiteral("norm"), kValue = QStringLiteral("value");
    const Value normNow = parm.value(kNorm);
    if (!now.any() || !normNow.isRecord() || normNow != held.value(kNorm)) return std::nullopt;
    Record norm = normNow.toRecord();
    const QString type = norm.value(QStringLiteral("normtype")).asString();
    if (!(type == u"Normalize" || type == u"LogNorm" || type == u"PowerNorm" || type == u"SymLogNorm")) return std::nullopt;
    const bool log = type == u"LogNorm";
    Record value = norm.value(kValue).toRecord();
    const Value vmin = value.value(QStringLiteral("vmin")), vmax = value.value(QStringLiteral("vmax"));
    const bool followed = before.any() && vmin.isNumber() && vmax.isNumber()
                          && vmin.toDouble() == (log ? before.positive : before.lo) && vmax.toDouble() == before.hi;
    if (!followed) return std::nullopt;
    const double low = log && std::isfinite(now.positive) ? now.positive : now.lo;
    if (vmin.isNumber() && vmax.isNumber() && vmin.toDouble() == low && vmax.toDouble() == now.hi) return std::nullopt;
    value.insert(QStringLiteral("vmin"), low);
    value.insert(QStringLiteral("vmax"), now.hi);
    norm.insert(kValue, value);
    Record out = parm;
    out.insert(kNorm, norm);
    out.insert(QStringLiteral("clim"), List{low, now.hi});
    return out;
}

Record holdNorm(Record parm)
{
    const QString key = QStringLiteral("norm");
    if (parm.contains(key) && parm.at(key).isRecord() && !parm.at(key).isShared())
        parm.insert(key, Value::shared(parm.at(key).toRecord()));
    return parm;
}

std::unique_ptr<plot::Normalize> normOf(const Record &parm)
{
    const Record &norm = recordkit::part(parm, QStringLiteral("norm"));
    if (!norm.value(QStringLiteral("value")).isRecord()) throw TypeError(QStringLiteral("'norm' needs a record under 'value'"));
    return figureeditwidget::makenorm(norm);
}

plot::Colormap cmapOf(const Record &parm)
{
    const Record &cmap = recordkit::part(parm, QStringLiteral("cmap"));
    const Value lut = cmap.value(QStringLiteral("lut"));
    if (!lut.isNull() && !lut.isNumber()) throw TypeError(QStringLiteral("the colour map's 'lut' must be a number"));
    return plot::get_cmap(recordkit::text(cmap, QStringLiteral("name")),
                          lut.isNull() ? std::nullopt : std::optional<int>(int(lut.toDouble())));
}

void checkLimitOrder(const Record &parm)
{
    // matplotlib takes such limits and then fails at every redraw of the figure; here the
    // mesh was drawn in the colour of its lowest limit everywhere and the record taken.
    const auto refuse = [](double lo, double hi) {
        if (lo > hi) throw ValueError(QStringLiteral("minvalue must be less than or equal to maxvalue"));
    };
    const Value norm = parm.value(QStringLiteral("norm"));
    if (norm.isRecord() && norm.toRecord().value(QStringLiteral("value")).isRecord()) {
        const Record &value = norm.toRecord().at(QStringLiteral("value")).toRecord();
        const Value lo = value.value(QStringLiteral("vmin")), hi = value.value(QStringLiteral("vmax"));
        if (lo.isNumber() && hi.isNumber()) refuse(lo.toDouble(), hi.toDouble());
    }
    const Value clim = parm.value(QStringLiteral("clim"));
    if (clim.isList() && clim.toList().size() == 2 && clim.toList()[0].isNumber() && clim.toList()[1].isNumber())
        refuse(clim.toList()[0].toDouble(), clim.toList()[1].toDouble());
}

QString powerGammaMessage(double gamma)
{
    return QCoreApplication::translate("gridparm", "A power normalisation needs a gamma above 0, but its gamma is %1.")
        .arg(formatPyFloat(gamma));
}

void checkPowerGamma(const Record &parm)
{
    // With a gamma of 0 or below every value maps to 1 or beyond (the lower limit to
    // infinity): matplotlib paints every cell in the top colour and its colour bar runs
    // to 1e20, or fails on the division by 0; here the colour bar could not be drawn and
    // every redraw of the figure failed. The chooser's gamma box takes such numbers.
    const Value norm = parm.value(QStringLiteral("norm"));
    if (!norm.isRecord() || norm.toRecord().value(QStringLiteral("normtype")) != Value(QStringLiteral("PowerNorm"))) return;
    const Value value = norm.toRecord().value(QStringLiteral("value"));
    if (!value.isRecord()) return;
    const Value gamma = value.toRecord().value(QStringLiteral("gamma"));
    if (gamma.isNumber() && !(gamma.toDouble() > 0)) throw ValueError(powerGammaMessage(gamma.toDouble()));
}

void check(const Record &parm, double dataMin)
{
    std::unique_ptr<plot::Normalize> norm = normOf(parm);
    if (recordkit::part(parm, QStringLiteral("norm")).at(QStringLiteral("normtype")).toString() == u"LogNorm") {
        const Value vmin = recordkit::part(parm, QStringLiteral("norm")).at(QStringLiteral("value")).toRecord().value(QStringLiteral("vmin"));
        const double low = vmin.isNumber() ? vmin.toDouble() : dataMin;
        // A lower limit of its own is named as such: the message said "the values reach
        // 0.0" for a vmin of 0 over data that are all above 0.
        if (!(low > 0)) throw ValueError(vmin.isNumber() ? logLimitMessage(low) : logNormMessage(low));
    }
    cmapOf(parm);
    const double alpha = recordkit::number(parm, QStringLiteral("alpha"));
    if (!(alpha >= 0 && alpha <= 1)) throw ValueError(QStringLiteral("'alpha' must lie in 0..1"));
    if (parm.contains(QStringLiteral("legend"))) recordkit::text(parm, QStringLiteral("legend"));
    checkMathLabel(parm, QStringLiteral("legend"));
    if (recordkit::flag(parm, kBarvis)) placement(parm);
    checkColourBarKeys(parm);
    // Every grid element, not the histograms alone: a colour mesh, contour, image or
    // surface took such limits too and was drawn in one colour.
    checkLimitOrder(parm);
    checkPowerGamma(parm);
}

void ColourBar::drop()
{
    if (!bar_) return;
    if (plot::Figure *f = ax_ ? ax_->get_figure() : nullptr) f->delaxes(bar_->ax());
    // The axes gets back the room the colour bar took.
    if (spec_ && ax_) ax_->set_subplotspec(spec_);
    bar_ = nullptr;
}

void ColourBar::make(plot::Axes *ax, plot::ScalarMappable *mappable, const Record &parm)
{
    drop();
    if (!parm.value(kBarvis, true).truthy()) return;
    ax_ = ax;
    spec_ = ax->get_subplotspec();
    bar_ = ax->get_figure()->colorbar(mappable, ax, placement(parm));
    try {
        setcolorbarparm(bar_, parm);
    } catch (...) {
        drop();
        throw;
    }
}

void setcolorbarparm(plot::Colorbar *bar, const Record &parm)
{
    if (parm.contains(key("ylabel")))
        bar->set_label(parm.at(key("ylabel")).toString(),
                       parm.value(key("blloc")).isText() ? parm.at(key("blloc")).toString() : QString());
    plot::Axis *axis = bar->long_axis();
    plot::Text *label = axis->get_label();
    const Record labelFont = fontOf(parm, QStringLiteral("_yl"));
    if (!labelFont.empty()) label->set_fontdict(labelFont);
    if (parm.contains(key("fontcolor_yl"))) label->set_color(parm.at(key("fontcolor_yl")));
    if (parm.contains(key("pad_yl"))) axis->labelpad = parm.at(key("pad_yl")).toDouble();
    // A locator or formatter the bar has already is left to it, so the bar keeps
    // following its mappable's levels and limits.
    const plot::Locator *loc = axis->get_major_locator();
    // "AutoLocator" is the bar's own choice: a bar of contour levels (or of a boundary
    // normalisation) keeps its ticks at those boundaries. The editors offer no fixed
    // locator, so every Apply turned a contour bar's ticks into steps of 0.2. A fixed
    // locator in a record is only ever the one read back from a bar of levels, so it
    // stands for the bar's own too: its places are the levels of the drawing it was
    // read from, and a logarithmic normalisation (other levels) or a record pasted from
    // a contour figure of other values put the ticks at levels that were not drawn.
    const QString asked = parm.value(key("ylocator")).asString();
    const bool ownFixed = loc && loc->class_name() == u"FixedLocator" && (asked == u"AutoLocator" || asked == u"FixedLocator");
    if (parm.contains(key("ylocator")) && !ownFixed
        && !(loc && loc->class_name() == parm.at(key("ylocator")).toString()
             && recordkit::same(Value(loc->params()), Value(parm.value(key("ylctvalue")).toRecord()))))
        bar->set_locator(plot::make_locator(parm.at(key("ylocator")).toString(), parm.value(key("ylctvalue")).toRecord()));
    const plot::Formatter *fmt = axis->get_major_formatter();
    if (parm.contains(key("yfmt"))
        && !(fmt && fmt->class_name() == parm.at(key("yfmt")).toString()
             && recordkit::same(Value(fmt->params()), Value(parm.value(key("yfmtvalue")).toRecord()))))
        bar->set_formatter(plot::make_formatter(parm.at(key("yfmt")).toString(), parm.value(key("yfmtvalue")).toRecord()));
    Record ticks;
    const auto tick = [&](const char *from, const char *to) {
        if (parm.contains(key(from))) ticks.insert(key(to), parm.at(key(from)));
    };
    tick("length_yt", "size");
    tick("width_yt", "width");
    tick("color_yt", "color");
    tick("pad_yt", "pad");
    tick("fontsize_ytl", "labelsize");
    tick("color_ytl", "labelcolor");
    if (!ticks.empty()) bar->ax()->tick_params(longSide(bar), ticks);
    const Record tickFont = fontOf(parm, QStringLiteral("_ytl"));
    if (!tickFont.empty() && (tickFont.size() > 1 || !tickFont.contains(QStringLiteral("size"))))
        for (plot::Tick *t : axis->get_major_ticks()) t->label1->set_fontdict(tickFont), t->label2->set_fontdict(tickFont);
}

Record readback(const plot::ScalarMappable *mappable, const QString &legend, const plot::Colorbar *bar, const Record &)
{
    const auto [lo, hi] = mappable->get_clim();
    Record out{{QStringLiteral("legend"), legend},
               {QStringLiteral("clim"), List{lo ? Value(*lo) : Value(), hi ? Value(*hi) : Value()}},
               {kBarvis, bar != nullptr}};
    if (!bar) return out;
    const plot::Axis *axis = const_cast<plot::Colorbar *>(bar)->long_axis();
    const plot::Text *label = axis->get_label();
    out.insert(key("ylabel"), label->get_text());
    out.insert(key("blloc"), QStringLiteral("center"));
    out.insert(key("fontname_yl"), label->get_fontname());
    out.insert(key("fontstyle_yl"), label->get_fontstyle());
    out.insert(key("fontweight_yl"), label->get_fontweight());
    out.insert(key("fontsize_yl"), label->get_fontsize());
    out.insert(key("fontcolor_yl"), plot::to_hex(label->get_color(), true));
    out.insert(key("pad_yl"), axis->labelpad);
    plot::Tick *t = const_cast<plot::Axis *>(axis)->get_major_ticks(1).front();
    out.insert(key("length_yt"), t->get_size());
    // The tick mark's width is its marker edge width, the one tick_params(width=) sets
    // above; its line width is the line default (1.5) whatever the bar shows.
    out.insert(key("width_yt"), t->tick1line->get_markeredgewidth());
    out.insert(key("color_yt"), plot::to_hex(t->tick1line->get_color(), true));
    out.insert(key("pad_yt"), t->get_pad());
    out.insert(key("fontname_ytl"), t->label1->get_fontname());
    out.insert(key("fontstyle_ytl"), t->label1->get_fontstyle());
    out.insert(key("fontweight_ytl"), t->label1->get_fontweight());
    out.insert(key("fontsize_ytl"), t->label1->get_fontsize());
    out.insert(key("color_ytl"), plot::to_hex(t->label1->get_color(), true));
    const plot::Locator *loc = axis->get_major_locator();
    const plot::Formatter *fmt = axis->get_major_formatter();
    out.insert(key("ylocator"), loc ? loc->class_name() : QStringLiteral("AutoLocator"));
    out.insert(key("ylctvalue"), loc ? loc->params() : Record());
    out.insert(key("yfmt"), fmt ? fmt->class_name() : QStringLiteral("ScalarFormatter"));
    out.insert(key("yfmtvalue"), fmt ? fmt->params() : Record());
    return out;
}

} // namespace velmora::vlmfig::gridparm
