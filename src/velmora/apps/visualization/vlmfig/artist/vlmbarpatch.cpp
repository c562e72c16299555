/*
 * Draws one or more series of bars with their error bars and labels, and converts between that
 * drawing and a record of its look. barlayout() turns the data into ticks, positions and a bar
 * width; drawAll() checks the input, creates the bars, applies a look to each series and then
 * stores the result in bars_ and looks_. paramfetchter() reads bars_ back into a record, so it is
 * useful only after a drawing. create() and load() both draw first and dress the axes afterwards,
 * and load() must fill the data members before it draws.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"

#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/collections.h"
#include "plot/lines.h"
#include "plot/colors.h"
#include "plot/mathtext.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmbarpatch")

namespace velmora::vlmfig {

using namespace recordkit;

namespace {

// Supplies the label part of a fetched record. Labels are not read back from the drawing, so
// paramfetchter() gives these values whatever labels are shown.
Record labelTemplate()
{
    return Record{{QStringLiteral("exist"), false},
                  {QStringLiteral("fontdict"),
                   Record{{QStringLiteral("family"), QStringLiteral("Times New Roman")},
                          {QStringLiteral("style"), QStringLiteral("normal")},
                          {QStringLiteral("weight"), QStringLiteral("normal")},
                          {QStringLiteral("size"), 10}}},
                  {QStringLiteral("label_type"), QStringLiteral("center")},
                  {QStringLiteral("padding"), 0},
                  {QStringLiteral("color"), QStringLiteral("#000000ff")},
                  {QStringLiteral("fmt"), QStringLiteral("%g")}};
}

// Names a series by its position, so the third one is "rect2". Records, drawAll() and
// paramfetchter() must agree on this form, because a record key that matches no series is refused.
QString seriesKey(size_t i) { return QStringLiteral("rect%1").arg(i); }

// Gives all bars of one series the same look. The entries are read and checked ahead of the loop,
// so one that is missing or of the wrong type throws before a bar of the series has changed.
void setpatchparm(plot::BarContainer &bars, const Record &series, bool vertical)
{
    const Record &p = part(series, QStringLiteral("barparm"));
    const Value &ls = p.at(QStringLiteral("linestyle"));
    const double lw = size(p, QStringLiteral("linewidth"));
    const Value &fc = color(p, QStringLiteral("fccolor"));
    const Value &ec = color(p, QStringLiteral("egcolor"));
    const Value &hatch = p.at(QStringLiteral("hatch"));
    if (!hatch.isNull() && !hatch.isText()) throw TypeError(QStringLiteral("'hatch' must be a text or None"));
    const bool fill = flag(p, QStringLiteral("fill"));
    // The width is in data units along the category axis, not in points, so it is read with
    // number() and not held to the 0..1000 of size().
    const double w = number(p, QStringLiteral("width"));
    for (plot::Rectangle *r : bars.patches) {
        r->set_linestyle(ls);
        r->set_linewidth(lw);
        r->set_facecolor(fc);
        r->set_edgecolor(ec);
        r->set_hatch(hatch.isNull() ? QString() : hatch.toString());
        r->set_fill(fill);
        // The bar keeps its centre on the category axis.
        if (vertical) {
            // The position is moved before the width is set, because the formula needs the old
            // width. A bar at 1.6 with width 0.8 has its centre at 2.0; for a new width of 0.4 it
            // moves to 0.4 - 0.2 + 1.6 = 1.8, and the centre stays at 2.0.
            r->set_x(r->get_width() / 2.0 - w / 2.0 + r->get_x());
            r->set_width(w);
        } else {
            r->set_y(r->get_height() / 2.0 - w / 2.0 + r->get_y());
            r->set_height(w);
        }
    }
}

// Collects the keyword arguments for bar_label() from the series' record and returns the labels
// made, or an empty list when "exist" is false. The caller has to add them to its own list of
// drawn artists.
std::vector<plot::Annotation *> setbarlabelparm(plot::Axes *ax, plot::BarContainer *bars, const Record &series)
{
    const Record &p = part(series, QStringLiteral("barlabelparm"));
    if (!flag(p, QStringLiteral("exist"))) return {};
    Record kw;
    for (const auto &[k, v] : part(p, QStringLiteral("fontdict"))) {
        // These four arguments are filled from their own entries further down, so a font
        // dictionary that also holds one of them is refused instead of leaving two values to
        // compete.
        if (k == u"label_type" || k == u"padding" || k == u"color" || k == u"fmt")
            throw TypeError(QStringLiteral("bar_label() got multiple values for keyword argument %1").arg(pyQuote(k)));
        // Called only for its check: the result is dropped and the value goes on as the record
        // holds it.
        if (k == u"size") size(part(p, QStringLiteral("fontdict")), k);
        kw.insert(k, v);
    }
    const QString type = text(p, QStringLiteral("label_type"));
    if (type != u"center" && type != u"edge")
        throw ValueError(QStringLiteral("'label_type' must be 'center' or 'edge', not %1").arg(pyQuote(type)));
    kw.insert(QStringLiteral("label_type"), type);
    kw.insert(QStringLiteral("padding"), size(p, QStringLiteral("padding")));
    kw.insert(QStringLiteral("color"), color(p, QStringLiteral("color")));
    const QString fmt = format(p, QStringLiteral("fmt"));
    // A printf-style format without a conversion labels every bar with its text, braces
    // and all (the engine would read braces as a str.format field).
    std::vector<plot::Annotation *> labels;
    if (const std::optional<QString> literal = plot::printf_literal(fmt)) {
        // The list needs one text per bar, so a format "n/a" over three bars gives three labels
        // "n/a".
        labels = ax->bar_label(bars, QStringList(qsizetype(bars->patches.size()), *literal), kw);
    } else {
        kw.insert(QStringLiteral("fmt"), fmt);
        labels = ax->bar_label(bars, {}, kw);
    }
    // The labels are laid out only when drawn: math text the parser cannot read (a
    // format "$%g^$") made every later drawing of the figure fail, so the window went
    // blank. Refused here, the drawing that made them is taken off again.
    QString checked;
    // Only a text that differs from the one before it is parsed, so a literal repeated over all
    // bars is checked once. An empty first label equals the initial value and is skipped.
    for (const plot::Annotation *a : labels)
        if (a->get_text() != checked) {
            checked = a->get_text();
            plot::require_drawable_math(checked, QStringLiteral("bar label"), plot::RcParams::defaults());
        }
    return labels;
}

// Applies the error part of a look: the line settings go to the first line collection, if there is
// one, and the marker settings to every cap. All line and marker sizes may be zero.
void seterrbarparm(plot::ErrorbarContainer &err, const Record &series)
{
    const Record &e = part(series, QStringLiteral("errorparm"));
    const Record &l = part(e, QStringLiteral("errorline"));
    const Record &m = part(e, QStringLiteral("errormarker"));
    const Value &lwv = l.at(QStringLiteral("linewidth"));
    std::vector<double> lws;
    // The width may be one number or a list, and geterrorbarparm() writes a list, so a fetched
    // record can be applied again. size() checks the single number; for a list the loop below
    // refuses an entry under 0 or over 1000.
    if (lwv.isList() || lwv.isArray()) lws = numbers(l, QStringLiteral("linewidth"), 1);
    else lws = {size(l, QStringLiteral("linewidth"))};
    for (double w : lws)
        if (w < 0 || w > 1000) throw ValueError(QStringLiteral("'linewidth' must be from 0 to 1000 points"));
    const Value &lc = color(l, QStringLiteral("linecolor"));
    if (!err.barlinecols.empty()) {
        plot::LineCollection *c = err.barlinecols.front();
        c->set_linewidths(lws);
        c->set_linestyle(l.at(QStringLiteral("linestyle")));
        c->set_color(lc);
    }
    const double ms = size(m, QStringLiteral("markersize")), mew = size(m, QStringLiteral("markeredgewidth"));
    const QString fs = text(m, QStringLiteral("fillstyle"));
    for (plot::Line2D *cap : err.caplines) {
        cap->set_marker(m.at(QStringLiteral("markerstyle")));
        cap->set_markersize(ms);
        cap->set_markeredgewidth(mew);
        cap->set_markeredgecolor(m.at(QStringLiteral("markeredgecolor")));
        cap->set_markerfacecolor(m.at(QStringLiteral("markerfacecolor")));
        cap->set_fillstyle(fs);
    }
}

// A patch's line style by its long name, as matplotlib reports it.
QString styleName(const QString &ls)
{
    if (ls == u"-") return QStringLiteral("solid");
    if (ls == u"--") return QStringLiteral("dashed");
    if (ls == u"-.") return QStringLiteral("dashdot");
    if (ls == u":") return QStringLiteral("dotted");
    // A style that is none of the four short forms, "solid" for instance, passes through
    // unchanged.
    return ls;
}

// Reads the first bar as the sample for its series, which holds because setpatchparm() gives all
// bars the same look. The "width" is the extent along the category axis: the rectangle's width for
// vertical bars, its height for horizontal ones. Colours are written with their alpha.
Record getpatchparm(const plot::BarContainer &bars)
{
    // front() on an empty vector is undefined, so a series without bars raises here, and the error
    // passes through paramfetchter() to its caller.
    if (bars.patches.empty()) throw IndexError(QStringLiteral("a bar series without bars has no look to read"));
    const plot::Rectangle *r = bars.patches.front();
    return Record{{QStringLiteral("label"), bars.label},
                  {QStringLiteral("linewidth"), r->get_linewidth()},
                  {QStringLiteral("linestyle"), styleName(r->get_linestyle())},
                  {QStringLiteral("fccolor"), plot::to_hex(r->get_facecolor(), true)},
                  {QStringLiteral("egcolor"), plot::to_hex(r->get_edgecolor(), true)},
                  {QStringLiteral("hatch"), r->get_hatch().isEmpty() ? Value() : Value(r->get_hatch())},
                  {QStringLiteral("fill"), r->get_fill()},
                  {QStringLiteral("width"), bars.orientation == u"vertical" ? r->get_width() : r->get_height()}};
}

// Takes the first line collection and the first cap without a test, so the caller must make sure
// that both lists hold something. paramfetchter() does this before it calls.
Record geterrorbarparm(const plot::ErrorbarContainer &err)
{
    plot::LineCollection *c = err.barlinecols.front();
    List widths;
    for (double w : c->get_linewidths()) widths.push_back(w);
    const plot::Line2D *cap = err.caplines.front();
    return Record{{QStringLiteral("errorline"),
                   Record{{QStringLiteral("linewidth"), widths},
                          {QStringLiteral("linestyle"), QStringLiteral("-")},
                          {QStringLiteral("linecolor"), plot::to_hex(c->get_color(), true)}}},
                  {QStringLiteral("errormarker"),
                   Record{{QStringLiteral("markerstyle"), cap->get_marker()},
                          {QStringLiteral("markersize"), cap->get_markersize()},
                          {QStringLiteral("markeredgewidth"), cap->get_markeredgewidth()},
                          {QStringLiteral("markeredgecolor"), cap->get_markeredgecolor()},
                          {QStringLiteral("markerfacecolor"), cap->get_markerfacecolor()},
                          {QStringLiteral("fillstyle"), cap->get_fillstyle()}}}};
}

// Looks texts up under one fixed context, which lets the free function barlayout() share its
// translations with the class methods.
QString trc(const char *text) { return QCoreApplication::translate("VlmBarpatch", text); }

} // namespace

// Computes positions without touching the axes, so drawAll() can place the bars and dress() can
// set the ticks from the same rule. Both must pass the same data and stacking, or the ticks would
// not sit under the bars.
BarLayout barlayout(const BarData &data, bool stacked)
{
    const size_t n = data.count();
    // Data without a series counts as one, which keeps the divisions by k below from dividing by
    // zero.
    const size_t k = std::max<size_t>(1, data.y.size());
    BarLayout out;
    double pitch;
    if (!data.numeric) {
        for (size_t i = 0; i < n; ++i) out.ticks.push_back(double(i));
        if (stacked) {
            out.sites.assign(k, out.ticks);
            out.width = 0.8;
            return out;
        }
        // Three series give 0.8 / 3 = 0.2667, rounded to 0.27, so the group then spans 0.81 and
        // not exactly 0.8.
        out.width = std::round(0.8 / double(k) * 100.0) / 100.0;
    } else {
        if (n < 2) throw ValueError(trc("Bars at numeric X values need at least two X values to find the bar width."));
        out.ticks = data.x;
        // The absolute value lets x run downwards: 10 followed by 8 gives a spacing of 2. Later
        // distances are not looked at, so unevenly spaced values still get this one width.
        const double space = std::fabs(data.x[1] - data.x[0]);
        if (stacked) {
            out.sites.assign(k, data.x);
            out.width = space;
            return out;
        }
        out.width = space / double(k);
    }
    pitch = out.width;
    // Spreads the series evenly around each tick, one pitch apart. For two series of width 0.4 at
    // tick 0, the first stands at -0.2 - 0 + 0 = -0.2 and the second at -0.2 - 0 + 0.4 = 0.2; with
    // three series the middle one stands on the tick itself.
    for (size_t j = 0; j < k; ++j) {
        std::vector<double> s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = out.ticks[i] - pitch / 2 - (double(k) / 2 - 1) * pitch + pitch * double(j);
        out.sites.push_back(std::move(s));
    }
    return out;
}

// bars_ and looks_ start empty, so paramfetchter() gives an empty record until something has been
// drawn.
VlmBarpatch::VlmBarpatch(QString name, BarData data, plot::Axes *ax, bool stacked, QString orientation,
                         QStringList ynames, QStringList xnames, Record plotparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), data_(std::move(data)), stacked_(stacked),
      orientation_(std::move(orientation)), ynames_(std::move(ynames)), xnames_(std::move(xnames))
{
}

const QLoggingCategory &VlmBarpatch::log() const { return logger(); }

// Works in stages: check the data, pick a look per series, draw all series, check the record's
// keys, apply the looks. bars_ and looks_ are replaced only at the end, so a throw on the way
// leaves both as they were.
std::vector<plot::Artist *> VlmBarpatch::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (data_.y.empty()) throw ValueError(QStringLiteral("%1: the element has no bars to draw").arg(name()));
    const bool vertical = orientation_ == u"vertical";
    if (!vertical && orientation_ != u"horizontal")
        throw ValueError(QStringLiteral("'orientation' must be 'vertical' or 'horizontal', not %1").arg(pyQuote(orientation_)));
    const size_t n = data_.count();
    // Later loops index each column up to n, so a column of another length is refused before the
    // first bar is drawn.
    for (const auto &c : data_.y)
        if (c.size() != n) throw ValueError(trc("Every Y column must have as many values as the X column."));
    for (const auto &c : data_.yerr)
        if (c.size() != n) throw ValueError(trc("Every error column must have as many values as the X column."));
    const BarLayout layout = barlayout(data_, stacked_);
    std::vector<plot::Artist *> made;
    std::vector<plot::BarContainer *> bars;
    // Holds, per category, the sum of the series drawn so far; it is used for stacked bars only.
    std::vector<double> base(n, 0.0);
    // The look of each series: the record's entry, or, for a series the record does not
    // name, the look it is drawn with now (it stays as drawn).
    std::vector<Record> looks(data_.y.size());
    for (size_t i = 0; i < looks.size(); ++i) {
        const Value entry = parm.value(seriesKey(i));
        // A key that is present but holds no record matches neither branch; its look stays empty
        // here and the key is refused with a TypeError after the drawing.
        if (entry.isRecord()) looks[i] = entry.toRecord();
        else if (!parm.contains(seriesKey(i)) && i < looks_.size()) looks[i] = looks_[i];
    }
    for (size_t i = 0; i < data_.y.size(); ++i) {
        const QString key = seriesKey(i);
        // value() gives an empty text when there are fewer names than series, so a short name list
        // is no error.
        Record kw{{QStringLiteral("linewidth"), 0},
                  {QStringLiteral("label"), ynames_.value(int(i))},
                  {QStringLiteral("error_kw"),
                   Record{{QStringLiteral("lw"), 1}, {QStringLiteral("capsize"), 1}, {QStringLiteral("capthick"), 1}}}};
        // Errors run along the value axis, which is y for vertical bars and x for horizontal ones.
        if (i < data_.yerr.size()) kw.insert(vertical ? QStringLiteral("yerr") : QStringLiteral("xerr"), data_.yerr[i]);
        // A look names the colours: the colour cycle is not drawn on again.
        if (looks[i].value(QStringLiteral("barparm")).isRecord()) {
            const Value fc = looks[i].at(QStringLiteral("barparm")).toRecord().value(QStringLiteral("fccolor"));
            // A value that is no colour is left out here, and setpatchparm() refuses it later
            // through color().
            if (plot::is_color_like(fc)) kw.insert(QStringLiteral("color"), fc);
        }
        const Value bottom = stacked_ ? Value(base) : Value();
        plot::BarContainer *bc = vertical ? ax_->bar(layout.sites[i], data_.y[i], layout.width, bottom, kw)
                                          : ax_->barh(layout.sites[i], data_.y[i], layout.width, bottom, kw);
        // Added only after the series is drawn, so it stands on the series before it and not on
        // itself. With columns {1, 2} and {3, 4}, the second is drawn on {1, 2} and the sums then
        // become {4, 6}.
        if (stacked_)
            for (size_t r = 0; r < n; ++r) base[r] += data_.y[i][r];
        bars.push_back(bc);
        // The returned list has to name each artist made, including caps, error lines and labels:
        // whatever is missing from it is unknown to the caller.
        for (plot::Rectangle *r : bc->patches) made.push_back(r);
        if (bc->errorbar) {
            for (plot::Line2D *l : bc->errorbar->caplines) made.push_back(l);
            for (plot::LineCollection *l : bc->errorbar->barlinecols) made.push_back(l);
            if (bc->errorbar->data_line) made.push_back(bc->errorbar->data_line);
        }
    }
    // The record: every series it names, in its order.
    for (const auto &[key, v] : parm) {
        size_t i = 0;
        // The search stops at bars.size() when no series has the key, so with two series "rect2"
        // raises KeyError.
        for (; i < bars.size() && seriesKey(i) != key; ++i) {}
        if (i == bars.size()) throw KeyError(pyQuote(key));
        if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record").arg(pyQuote(key)));
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        // An empty look means that nothing was asked for, and the series stays as the engine drew
        // it.
        if (looks[i].empty()) continue;
        setpatchparm(*bars[i], looks[i], vertical);
        for (plot::Annotation *a : setbarlabelparm(ax_, bars[i], looks[i])) made.push_back(a);
        if (bars[i]->errorbar) seterrbarparm(*bars[i]->errorbar, looks[i]);
    }
    bars_ = std::move(bars);
    looks_ = std::move(looks);
    return made;
}

// Sets names and ticks on axes that already hold the bars. It writes through ax_ without a test,
// so the element must have its axes by then.
void VlmBarpatch::dress()
{
    const bool vertical = orientation_ == u"vertical";
    const BarLayout layout = barlayout(data_, stacked_);
    QStringList labels = data_.labels;
    if (data_.numeric) {
        labels.clear();
        for (double v : data_.x) labels << formatPyFloat(v);
    }
    const QString catname = xnames_.value(0);
    if (vertical) {
        ax_->set_xlabel(catname);
        // Categories stand at 0, 1, ... and need fixed ticks that carry their texts; numeric x
        // values are true positions, so an automatic locator chooses the ticks.
        if (!data_.numeric) ax_->set_xticks(layout.ticks, labels);
        else ax_->xaxis->set_major_locator(std::make_unique<plot::AutoLocator>());
        ax_->set_ylabel(QStringLiteral("Value"));
    } else {
        ax_->set_ylabel(catname);
        if (!data_.numeric) ax_->set_yticks(layout.ticks, labels);
        else ax_->yaxis->set_major_locator(std::make_unique<plot::AutoLocator>());
        ax_->set_xlabel(QStringLiteral("Value"));
        // invert_yaxis() flips the current direction, so without the test a second call of dress()
        // on the same axes would put the first category at the bottom again.
        if (!ax_->yaxis_inverted()) ax_->invert_yaxis();
    }
    ax_->margins(0.05);
}

// The order matters: paramfetchter() reads bars_, which the drawing fills, and the loop at the end
// reads the record that keep() has just stored. That loop replaces the looks left by drawAll(),
// which are empty for series without a record entry, with complete ones.
void VlmBarpatch::create()
{
    plot();
    dress();
    keep(paramfetchter());
    // The look read from the first drawing is the one a series keeps while a record
    // does not name it.
    for (size_t i = 0; i < looks_.size(); ++i) looks_[i] = plotparm().value(seriesKey(i)).toRecord();
}

Record VlmBarpatch::paramfetchter() const
{
    Record out;
    for (size_t i = 0; i < bars_.size(); ++i) {
        Record series{{QStringLiteral("barparm"), getpatchparm(*bars_[i])}, {QStringLiteral("barlabelparm"), labelTemplate()}};
        // Error bars drawn without caps or without lines get no "errorparm", since
        // geterrorbarparm() reads the first of each.
        if (bars_[i]->errorbar && !bars_[i]->errorbar->barlinecols.empty() && !bars_[i]->errorbar->caplines.empty())
            series.insert(QStringLiteral("errorparm"), geterrorbarparm(*bars_[i]->errorbar));
        out.insert(seriesKey(i), series);
    }
    return out;
}

void VlmBarpatch::save(h5::File &, const h5::Group &group) const
{
    // load() reads the error columns only when this list names "yerr", so the test here must stay
    // the same as the one that writes "yerrdata" below.
    List datalabel{QStringLiteral("x"), QStringLiteral("y")};
    if (!data_.yerr.empty()) datalabel.push_back(QStringLiteral("yerr"));
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("xnames"), QStringLiteral("ynames"), QStringLiteral("orientation"), QStringLiteral("stacked"), QStringLiteral("datalabel")},
             Record{{QStringLiteral("xnames"), xnames_},
                    {QStringLiteral("ynames"), ynames_},
                    {QStringLiteral("orientation"), savedvalue(QStringLiteral("orientation"), orientation_)},
                    {QStringLiteral("stacked"), stacked_},
                    {QStringLiteral("datalabel"), datalabel}});
    // The type of the stored array carries the kind of x: load() finds texts and makes categories,
    // or finds numbers and keeps the values as positions.
    if (data_.numeric) writeArray(group, QStringLiteral("xdata"), data_.x);
    else writeTexts(group, QStringLiteral("xdata"), data_.labels);
    writeColumns(group, QStringLiteral("ydata"), data_.y);
    if (!data_.yerr.empty()) writeColumns(group, QStringLiteral("yerrdata"), data_.yerr);
}

// Everything is read into a local BarData first, so an array that cannot be read throws while the
// element still has its old data.
void VlmBarpatch::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    BarData d;
    if (group.attrs().contains(QStringLiteral("xlabels"))) {
        // Earlier figure files: the category labels as an attribute.
        d.numeric = false;
        d.labels = group.attrs().readTexts(QStringLiteral("xlabels"));
    } else if (holdsTexts(group, QStringLiteral("xdata"))) {
        d.numeric = false;
        d.labels = readTexts(group, QStringLiteral("xdata"));
    } else {
        // d.numeric keeps its default of true on this path, so count() goes by x.
        d.x = readArray(group, QStringLiteral("xdata"));
    }
    d.y = readColumns(group, QStringLiteral("ydata"));
    if (info.value(QStringLiteral("datalabel")).asStringList().contains(QStringLiteral("yerr")))
        d.yerr = readColumns(group, QStringLiteral("yerrdata"));
    // An orientation the bars cannot take would draw no bar at all: they stand upright
    // and keep the stored value (said as a refused setting). A group without one opens
    // the figure without the bars.
    needinfo(info, group, {QStringLiteral("orientation")});
    const Value o = info.value(QStringLiteral("orientation"));
    const bool known = o.isText() && (o.toString() == u"vertical" || o.toString() == u"horizontal");
    // These members are what drawAll() and barlayout() work from, so they must be set before
    // loaddrawn() is called.
    data_ = std::move(d);
    orientation_ = known ? o.toString() : QStringLiteral("vertical");
    stacked_ = info.value(QStringLiteral("stacked")).truthy();
    xnames_ = info.value(QStringLiteral("xnames")).asStringList();
    ynames_ = info.value(QStringLiteral("ynames")).asStringList();
    loaddrawn(ax, info);
    if (!known)
        refusestored(QStringLiteral("orientation"), o,
                     QStringLiteral("must be 'vertical' or 'horizontal', not %1").arg(o.repr()));
    dress();
}

std::shared_ptr<VlmDataArtist> VlmBarpatch::clone() const
{
    // The copy gets its own data and the current record but null axes, so it cannot draw until it
    // is given some. The drawn bars and the per-series looks are not handed over.
    return std::make_shared<VlmBarpatch>(name(), data_, nullptr, stacked_, orientation_, ynames_, xnames_, plotparm());
}

std::shared_ptr<VlmBarpatch> VlmBarpatch::copy(const QString &name, plot::Axes *ax) const
{
    // The cast is valid because clone() above makes a VlmBarpatch.
    auto out = std::static_pointer_cast<VlmBarpatch>(clone());
    placecopy(*out, ax, name);
    // Must follow placecopy(): the clone comes without axes, and dress() would go through a null
    // pointer.
    out->dress();
    return out;
}

VlmArtistPtr VlmBarpatch::copy(plot::Axes *ax) const { return copy(name(), ax); }

} // namespace velmora::vlmfig
