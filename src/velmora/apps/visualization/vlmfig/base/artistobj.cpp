#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.base.artistobj")

namespace velmora::vlmfig {

namespace {

const QString kLabel = QStringLiteral("vlmlabel");

double number(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.typeName()));
    return v.toDouble();
}

plot::Point pair(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isList() || v.toList().size() != 2 || !v.toList()[0].isNumber() || !v.toList()[1].isNumber())
        throw TypeError(QStringLiteral("%1 must be a pair of numbers").arg(pyQuote(key)));
    return {v.toList()[0].toDouble(), v.toList()[1].toDouble()};
}

// The place of a text or a note's point: the first two entries of the list, as the
// texts read them; a further entry is ignored (it was refused, and the text drawn at the
// middle of the figure as one whose record cannot be drawn).
plot::Point textpair(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isList() || v.toList().size() < 2 || !v.toList()[0].isNumber() || !v.toList()[1].isNumber())
        throw TypeError(QStringLiteral("%1 must hold two numbers").arg(pyQuote(key)));
    return {v.toList()[0].toDouble(), v.toList()[1].toDouble()};
}

List toList(const plot::Point &p) { return List{p.x, p.y}; }

// A size a record asks of the engine (line width, font size): finite, 0 to 1000
// points, so that a crafted figure file cannot make drawing crawl.
void checkSize(const Value &v, const QString &key)
{
    if (!v.isNumber() || !std::isfinite(v.toDouble()) || v.toDouble() < 0 || v.toDouble() > 1000)
        throw ValueError(QStringLiteral("%1 must be a number from 0 to 1000, not %2").arg(pyQuote(key), v.repr()));
}

// The drawing keywords a record may carry beside its geometry.
Record styleOf(const Record &r, std::initializer_list<const char *> keys)
{
    Record out;
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        if (!r.contains(key) || r.at(key).isNull()) continue;
        if (key == u"linewidth") checkSize(r.at(key), key);
        if (key == u"alpha" && (!r.at(key).isNumber() || !(r.at(key).toDouble() >= 0 && r.at(key).toDouble() <= 1)))
            throw ValueError(QStringLiteral("'alpha' must be a number from 0 to 1, not %1").arg(r.at(key).repr()));
        out.insert(key, r.at(key));
    }
    return out;
}

// A text whose math does not parse (a mistyped command, an open brace) is shown as
// typed: the engine refused it at every layout and draw, so the whole figure stopped
// drawing and its file, laid out once read, did not open again.
void mathOrAsTyped(plot::Text *text, const QString &name)
{
    // Math as the settings ask it (an edit may have mended a text shown as typed).
    text->set_property(QStringLiteral("parse_math"), text->rc().flag(QStringLiteral("text.parse_math")));
    if (!text->get_parse_math() || !plot::is_math_text(text->get_text())) return;
    try {
        text->window_extent(0);
    } catch (const ValueError &e) {
        text->set_property(QStringLiteral("parse_math"), false);
        qCWarning(logger()).noquote() << QStringLiteral("%1: the math of the text does not parse, it is shown as typed: %2")
                                             .arg(name, e.message());
    }
}

const Record &valueOf(const Record &parm)
{
    const Value &v = parm.at(QStringLiteral("value"));
    if (!v.isRecord()) throw TypeError(QStringLiteral("'value' of a text record must be a record"));
    return v.toRecord();
}

// Text keywords from a text record's value: colour, font, box, rotation.
Record textStyle(const Record &value)
{
    Record kw = styleOf(value, {"color", "rotation", "ha", "va"});
    if (value.contains(QStringLiteral("fontdict")) && value.at(QStringLiteral("fontdict")).isRecord()) {
        for (const auto &[k, v] : value.at(QStringLiteral("fontdict")).toRecord()) {
            if (k == u"family" || k == u"style" || k == u"weight") kw.insert(QStringLiteral("font") + k, v);
            else if (k == u"size") {
                checkSize(v, QStringLiteral("size"));
                kw.insert(QStringLiteral("fontsize"), v);
            }
        }
    }
    if (value.contains(QStringLiteral("bbox")) && value.at(QStringLiteral("bbox")).isRecord())
        kw.insert(QStringLiteral("bbox"), value.at(QStringLiteral("bbox")));
    return kw;
}

} // namespace

// ---- VlmArtist --------------------------------------------------------------------

VlmArtist::VlmArtist(QString name, plot::Axes *ax, Record plotparm)
    : ax_(ax), fig_(ax ? ax->get_figure() : nullptr), name_(std::move(name)), parm_(std::move(plotparm))
{
}

VlmArtist::~VlmArtist() = default;

void VlmArtist::setName(const QString &name)
{
    name_ = name;
    if (drawn_) tag(drawn_);
}

void VlmArtist::tag(plot::Artist *a)
{
    a->attrs().insert(kLabel, name_);
    a->set_label(name_);
    a->set_picker(picker());
}

void VlmArtist::redraw()
{
    if (fig_ && drawsitself()) fig_->draw_idle();
}

void VlmArtist::plot()
{
    plot::Artist *made = draw(parm_);
    if (drawn_) drawn_->remove();
    drawn_ = made;
    tag(drawn_);
    if (redrawsdrawing()) redraw();
}

void VlmArtist::setPlotparm(const Record &parm)
{
    const Record old = parm_;
    plot::Artist *made = draw(parm);   // raises before anything changes
    if (drawn_) drawn_->remove();
    drawn_ = made;
    parm_ = parm;
    stored_.reset();
    tag(drawn_);
    redraw();
    (void)old;
}

void VlmArtist::remove()
{
    if (drawn_) drawn_->remove();
    drawn_ = nullptr;
    if (redrawsremoval()) redraw();
}

void VlmArtist::updatepos(const plot::Point &, const plot::Point &) {}

bool VlmArtist::updatetext(const QString &) { return false; }

bool VlmArtist::setterwidget(QWidget *) { return false; }

std::shared_ptr<VlmArtist> VlmArtist::copy(plot::Axes *ax) const
{
    VlmArtistPtr out = artistobj().make(artisttype());
    // Drawn as this one is; a stored record this one stands in for goes with the copy
    // (a copy made from it failed, and so did the paste of the element).
    out->place(ax, fig_, name_, parm_);
    out->takestoredfrom(*this);
    return out;
}

Record VlmArtist::standin(const Record &) const
{
    throw ValueError(QStringLiteral("%1: the record holds nothing to draw from").arg(name_));
}

void VlmArtist::placestored(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &stored)
{
    storedrefusal_.clear();
    try {
        place(ax, fig, name, stored);
        return;
    } catch (const Error &e) {
        storedrefusal_ = errorText(e);
    }
    // A stored record the drawing refuses used to leave the element out of the figure,
    // and opening a file lost it: it is drawn from what can be drawn of the record now,
    // and the record is kept as it was.
    const QString why = storedrefusal_;
    storedrefusal_.clear();
    plot::Axes *oldAx = ax_;
    plot::Figure *oldFig = fig_;
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : fig;
    const QString oldName = name_;
    name_ = name;
    Record sub;
    try {
        sub = standin(stored);
    } catch (const Error &e) {
        ax_ = oldAx;
        fig_ = oldFig;
        name_ = oldName;
        throw FormatError(QStringLiteral("%1: %2 (%3)").arg(name, why, errorText(e)));
    }
    ax_ = oldAx;
    fig_ = oldFig;
    name_ = oldName;
    try {
        place(ax, fig, name, sub);
    } catch (const Error &e) {
        throw FormatError(QStringLiteral("%1: %2 (%3)").arg(name, why, errorText(e)));
    }
    stored_ = stored;
    storedrefusal_ = why;
    qCWarning(logger()).noquote() << QStringLiteral("%1: %2").arg(name, why);
    qCCritical(logger()).noquote() << "newparm has error, return old parm";
}

void VlmArtist::place(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &parm)
{
    plot::Axes *oldAx = ax_;
    plot::Figure *oldFig = fig_;
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : fig;
    plot::Artist *made = nullptr;
    try {
        made = draw(parm);
    } catch (...) {
        ax_ = oldAx;
        fig_ = oldFig;
        throw;
    }
    if (drawn_) drawn_->remove();
    drawn_ = made;
    name_ = name;
    parm_ = parm;
    stored_.reset();
    storedrefusal_.clear();
    tag(drawn_);
    redraw();
}

void VlmArtist::save(h5::File &, const h5::Group &group) const
{
    group.attrs().writeJson(QStringLiteral("artistinfo"),
                            Record{{QStringLiteral("objtype"), artisttype()},
                                   {QStringLiteral("name"), name_},
                                   {QStringLiteral("plotparm"), plotparm()},
                                   {QStringLiteral("axobname"), axobname_}});
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmArtist::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Value info = group.attrs().readValue(QStringLiteral("artistinfo"));
    if (!info.isRecord()) throw FormatError(QStringLiteral("%1: 'artistinfo' is no record").arg(group.path()));
    const Record &r = info.toRecord();
    const Value name = r.value(QStringLiteral("name"));
    const Value parm = r.value(QStringLiteral("plotparm"));
    if (!name.isText() || name.toString().isEmpty())
        throw FormatError(QStringLiteral("%1: the element has no name").arg(group.path()));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(group.path()));
    placeread(ax, ax ? ax->get_figure() : fig_, name.toString(), parm.toRecord());
    axobname_ = r.value(QStringLiteral("axobname")).asString();
}

void VlmArtist::placeread(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &stored)
{
    storedrefusal_.clear();
    try {
        place(ax, fig, name, stored);
    } catch (const Error &e) {
        throw FormatError(QStringLiteral("%1: %2").arg(name, errorText(e)));
    }
}

// ---- registry ---------------------------------------------------------------------

void Artistobj::registerKind(const QString &key, Maker maker) { kinds_[key] = std::move(maker); }

VlmArtistPtr Artistobj::make(const QString &key) const
{
    const auto it = kinds_.find(key);
    if (it == kinds_.end()) throw KeyError(QStringLiteral("unknown element kind %1").arg(pyQuote(key)));
    return it->second();
}

Artistobj &artistobj()
{
    static Artistobj registry = [] {
        Artistobj r;
        r.registerKind(QStringLiteral("TextNote"), [] { return std::make_shared<VlmTextNote>(); });
        r.registerKind(QStringLiteral("InfLine"), [] { return std::make_shared<VlmInfLine>(); });
        r.registerKind(QStringLiteral("InfSpan"), [] { return std::make_shared<VlmInfSpan>(); });
        return r;
    }();
    return registry;
}

// ---- texts ------------------------------------------------------------------------

namespace {

// Whether a note's record names the coordinates of its point and its text.
bool namesItsCoords(const Record &value)
{
    return value.contains(QStringLiteral("xycoords")) && value.contains(QStringLiteral("textcoords"))
           && value.contains(QStringLiteral("xytext")) && !value.at(QStringLiteral("xytext")).isNull();
}

Record arrowOf(const Record &value)
{
    Record arrow{{QStringLiteral("arrowstyle"), QStringLiteral("->")}};
    if (value.contains(QStringLiteral("arrowprops")) && value.at(QStringLiteral("arrowprops")).isRecord()) {
        arrow = Record{};
        for (const auto &[k, v] : value.at(QStringLiteral("arrowprops")).toRecord())
            if (k == u"arrowstyle" || k == u"connectionstyle" || k == u"facecolor" || k == u"edgecolor"
                || k == u"shrinkA" || k == u"shrinkB")
                arrow.insert(k, v);
    }
    return arrow;
}

} // namespace

// A figure-fraction point in a note's text coordinates ("axes fraction", "data" or
// "figure fraction").
plot::Point VlmTextNote::textPoint(const plot::Point &f, const QString &coords) const
{
    if (coords == u"figure fraction" || !ax_ || !fig_) return f;
    const plot::Bbox box = fig_->bbox();
    const plot::Point display{f.x * box.width(), f.y * box.height()};
    if (coords == u"axes fraction") return ax_->transAxes()->inverted()->transform(display);
    if (coords == u"data") return ax_->transData()->inverted()->transform(display);
    return f;
}

VlmTextNote::VlmTextNote(QString name, plot::Axes *ax, Record plotparm)
    : VlmArtist(std::move(name), ax, std::move(plotparm))
{
}

plot::Artist *VlmTextNote::draw(const Record &parm)
{
    plot::Text *note = drawnote(parm);
    mathOrAsTyped(note, name());
    return note;
}

plot::Text *VlmTextNote::drawnote(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("an axes note needs an axes"));
    const Record &value = valueOf(parm);
    const QString text = value.at(QStringLiteral("text")).asString();
    const plot::Point xy = textpair(value, QStringLiteral("xy"));
    Record kw = textStyle(value);
    if (namesItsCoords(value)) {
        // A record that names its coordinates (the text dialog's): the arrow points at
        // xy in xycoords, the text sits at xytext in textcoords.
        kw.insert(QStringLiteral("xycoords"), value.at(QStringLiteral("xycoords")));
        kw.insert(QStringLiteral("textcoords"), value.at(QStringLiteral("textcoords")));
        kw.insert(QStringLiteral("arrowprops"), arrowOf(value));
        // Drawn whether or not the arrow's point lies inside the axes: the dialog starts
        // that point at the clicked figure fraction, taken here as data, and the
        // annotation's own clipping then hid the whole note (text, arrow and pick) on
        // axes whose limits do not hold it, where the note is to show. The note stays
        // out of the figure's layout: an arrow reaching far beyond the axes squeezed
        // them to a sliver, and a text that moves with its axes, dragged near an edge,
        // would push them on at every move.
        kw.insert(QStringLiteral("annotation_clip"), false);
        plot::Annotation *note = ax_->annotate(text, xy, textpair(value, QStringLiteral("xytext")), kw);
        note->set_in_layout(false);
        return note;
    }
    if (value.contains(QStringLiteral("xytext")) && !value.at(QStringLiteral("xytext")).isNull()) {
        // The text sits at xy (figure fraction); the arrow points at xytext.
        const plot::Point target = textpair(value, QStringLiteral("xytext"));
        kw.insert(QStringLiteral("xycoords"), QStringLiteral("axes fraction"));
        kw.insert(QStringLiteral("textcoords"), QStringLiteral("figure fraction"));
        kw.insert(QStringLiteral("arrowprops"), arrowOf(value));
        return ax_->annotate(text, target, xy, kw);
    }
    kw.insert(QStringLiteral("xycoords"), QStringLiteral("figure fraction"));
    return ax_->annotate(text, xy, std::nullopt, kw);
}

namespace {

// The text and the point of a text record's stand-in: the text alone in the default look,
// at "xy" in figure fraction, or in the middle of the figure where that is no pair (or
// names coordinates of its own).
Record textstandin(const Record &stored, const QString &model, const QString &name)
{
    const Value value = stored.value(QStringLiteral("value"));
    if (!value.isRecord() || !value.toRecord().contains(QStringLiteral("text")))
        throw ValueError(QStringLiteral("%1: the record holds no text").arg(name));
    const Record &v = value.toRecord();
    List xy{0.5, 0.5};
    if (!namesItsCoords(v)) {
        try {
            xy = toList(textpair(v, QStringLiteral("xy")));
        } catch (const Error &) {
        }
    }
    return Record{{QStringLiteral("model"), model},
                  {QStringLiteral("value"), Record{{QStringLiteral("text"), v.at(QStringLiteral("text")).asString()},
                                                   {QStringLiteral("xy"), xy}}}};
}

} // namespace

Record VlmTextNote::standin(const Record &stored) const
{
    return textstandin(stored, QStringLiteral("annotation"), name());
}

void VlmTextNote::updatepos(const plot::Point &, const plot::Point &f)
{
    auto *note = dynamic_cast<plot::Annotation *>(drawn());
    if (!note) return;
    // A move starts from what is drawn (a stored record the drawing refused is let go).
    Record parm = drawnparm();
    Record value = parm.at(QStringLiteral("value")).toRecord();
    if (namesItsCoords(value)) {
        // The text follows the pointer in its own coordinates; the arrow keeps its point.
        const plot::Point t = textPoint(f, value.at(QStringLiteral("textcoords")).asString());
        value.insert(QStringLiteral("xytext"), toList(t));
        parm.insert(QStringLiteral("value"), value);
        note->set_xyann(t);
        keep(parm);
        if (fig_) fig_->draw_idle();
        return;
    }
    value.insert(QStringLiteral("xy"), toList(f));
    parm.insert(QStringLiteral("value"), value);
    if (value.contains(QStringLiteral("xytext")) && !value.at(QStringLiteral("xytext")).isNull())
        note->set_position(f);
    else
        note->set_xy(f);
    keep(parm);
    if (fig_) fig_->draw_idle();
}

bool VlmTextNote::updatetext(const QString &text)
{
    auto *note = dynamic_cast<plot::Text *>(drawn());
    if (!note) return false;
    Record parm = drawnparm();
    Record value = parm.at(QStringLiteral("value")).toRecord();
    value.insert(QStringLiteral("text"), text);
    parm.insert(QStringLiteral("value"), value);
    note->set_text(text);
    mathOrAsTyped(note, name());
    keep(parm);
    if (fig_) fig_->draw_idle();
    return true;
}

VlmFigureText::VlmFigureText(QString name, plot::Figure *fig, Record plotparm)
    : VlmArtist(std::move(name), nullptr, std::move(plotparm))
{
    fig_ = fig;
}

plot::Artist *VlmFigureText::draw(const Record &parm)
{
    if (!fig_) throw ValueError(QStringLiteral("a figure text needs a figure"));
    const Record &value = valueOf(parm);
    const plot::Point xy = textpair(value, QStringLiteral("xy"));
    plot::Text *text = fig_->text(xy.x, xy.y, value.at(QStringLiteral("text")).asString(), textStyle(value));
    mathOrAsTyped(text, name());
    return text;
}

Record VlmFigureText::standin(const Record &stored) const
{
    return textstandin(stored, QStringLiteral("text"), name());
}

void VlmFigureText::updatepos(const plot::Point &, const plot::Point &f)
{
    auto *text = dynamic_cast<plot::Text *>(drawn());
    if (!text) return;
    Record parm = drawnparm();
    Record value = parm.at(QStringLiteral("value")).toRecord();
    value.insert(QStringLiteral("xy"), toList(f));
    parm.insert(QStringLiteral("value"), value);
    text->set_position(f);
    keep(parm);
}

bool VlmFigureText::updatetext(const QString &newtext)
{
    auto *text = dynamic_cast<plot::Text *>(drawn());
    if (!text) return false;
    Record parm = drawnparm();
    Record value = parm.at(QStringLiteral("value")).toRecord();
    value.insert(QStringLiteral("text"), newtext);
    parm.insert(QStringLiteral("value"), value);
    text->set_text(newtext);
    mathOrAsTyped(text, name());
    keep(parm);
    return true;
}

std::shared_ptr<VlmArtist> VlmFigureText::copy(plot::Axes *) const { return nullptr; }

void VlmFigureText::save(h5::File &, const h5::Group &group) const
{
    group.attrs().writeJson(QStringLiteral("artistinfo"),
                            Record{{QStringLiteral("objtype"), artisttype()},
                                   {QStringLiteral("name"), name()},
                                   {QStringLiteral("plotparm"), plotparm()}});
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

bool VlmFigureText::load(plot::Figure *fig, const h5::Group &group)
{
    fig_ = fig;
    const Value info = group.attrs().readValue(QStringLiteral("artistinfo"));
    if (!info.isRecord()) throw FormatError(QStringLiteral("%1: 'artistinfo' is no record").arg(group.path()));
    const Value name = info.toRecord().value(QStringLiteral("name"));
    const Value parm = info.toRecord().value(QStringLiteral("plotparm"));
    if (!name.isText() || name.toString().isEmpty())
        throw FormatError(QStringLiteral("%1: the text has no name").arg(group.path()));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(group.path()));
    placeread(nullptr, fig, name.toString(), parm.toRecord());
    return true;
}

// ---- lines and spans --------------------------------------------------------------

OverlayEditing &overlayEditing()
{
    static OverlayEditing editing;
    return editing;
}

plot::Artist *VlmStyledOverlay::draw(const Record &parm)
{
    plot::Artist *made = drawshape(parm);
    if (settings_ && !lookrefused_) {
        try {
            applysettings(*made, *settings_);
        } catch (...) {
            made->remove();
            throw;
        }
    }
    return made;
}

Record VlmStyledOverlay::settings() const
{
    if (settings_) return *settings_;
    if (!drawn()) return Record();
    return paramfetchter();
}

bool VlmStyledOverlay::parmsetter(const Record &newparm)
{
    plot::Artist *a = drawn();
    const Record before = settings();
    try {
        if (!a) throw ValueError(QStringLiteral("%1: nothing is drawn").arg(name()));
        applysettings(*a, newparm);
    } catch (const Error &e) {
        logging::printLine(errorText(e));
        qCCritical(logger()).noquote() << "newparm has error, return old parm";
        // The former look comes back whole.
        if (a) {
            try {
                applysettings(*a, before);
            } catch (const Error &) {
            }
        }
        return false;
    }
    settings_ = newparm;
    lookrefused_ = false;
    if (fig_) fig_->draw_idle();
    return true;
}

void VlmStyledOverlay::applyset(const Record &parms, bool) { parmsetter(parms); }

bool VlmStyledOverlay::setterwidget(QWidget *parent)
{
    const OverlayEditing &editing = overlayEditing();
    if (!editing.open || !drawn()) return false;
    // The dialog reaches the element only while the figure still holds it.
    std::weak_ptr<VlmArtist> self = weak_from_this();
    const bool shared = !self.expired();
    return editing.open(name(), editorKind(), settings(), parent, [self, shared, raw = this](const Record &r, bool flag) {
        if (!shared) return raw->applyset(r, flag);
        if (auto el = std::dynamic_pointer_cast<VlmStyledOverlay>(self.lock())) el->applyset(r, flag);
    });
}

QWidget *VlmStyledOverlay::getuiparmsetter(QWidget *parent)
{
    const OverlayEditing &editing = overlayEditing();
    if (!editing.editor) return nullptr;
    return editing.editor(editorKind(), settings(), parent);
}

std::shared_ptr<VlmArtist> VlmStyledOverlay::copy(plot::Axes *ax) const
{
    std::shared_ptr<VlmArtist> out = VlmArtist::copy(ax);
    const Record look = settings();
    auto styled = std::dynamic_pointer_cast<VlmStyledOverlay>(out);
    if (!styled || look.empty()) return out;
    if (lookrefused_) {
        // A stored look the drawing refused goes with the copy as it is, not drawn.
        styled->settings_ = look;
        styled->lookrefused_ = true;
        styled->lookrefusal_ = lookrefusal_;
    } else {
        styled->parmsetter(look);
    }
    return out;
}

std::shared_ptr<VlmArtist> VlmStyledOverlay::detach() const
{
    auto out = std::dynamic_pointer_cast<VlmStyledOverlay>(artistobj().make(artisttype()));
    if (!out) return nullptr;
    out->setName(name());
    out->keep(drawnparm());
    out->takestoredfrom(*this);
    const Record look = settings();
    if (!look.empty()) out->settings_ = look;
    out->lookrefused_ = lookrefused_;
    out->lookrefusal_ = lookrefusal_;
    return out;
}

void VlmStyledOverlay::save(h5::File &, const h5::Group &group) const
{
    Record info{{QStringLiteral("objtype"), artisttype()}, {QStringLiteral("name"), name()}, {QStringLiteral("plotparm"), plotparm()}};
    const Record look = settings();
    if (!look.empty()) info.insert(settingsKey(), look);
    info.insert(QStringLiteral("axobname"), axobname());
    group.attrs().writeJson(QStringLiteral("artistinfo"), info);
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmStyledOverlay::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    settings_.reset();
    lookrefused_ = false;
    lookrefusal_.clear();
    VlmArtist::load(ax, hf, group);
    const Value info = group.attrs().readValue(QStringLiteral("artistinfo"));
    const Value look = info.toRecord().value(settingsKey());
    if (look.isNull()) return;   // a figure written before the look was kept
    // A stored look that does not fit keeps a span, drawn as a new one; a line, which
    // has no former look to fall back on, is left out of the figure.
    if (!look.isRecord()) {
        lookrefusal_ = QStringLiteral("%1: '%2' is no record: %3").arg(name(), settingsKey(), look.repr());
    } else {
        try {
            applysettings(*drawn(), look.toRecord());
            settings_ = look.toRecord();
            return;
        } catch (const Error &e) {
            lookrefusal_ = errorText(e);
        }
        if (keepsRefusedLook()) {
            settings_ = look.toRecord();
            lookrefused_ = true;
            VlmArtist::plot();   // a drawing without what the look put on it half-way
        }
    }
    if (!keepsRefusedLook()) {
        const QString why = lookrefusal_;
        lookrefusal_.clear();
        VlmArtist::remove();
        throw FormatError(why);
    }
    qCWarning(logger()).noquote() << lookrefusal_;
    qCCritical(logger()).noquote() << "newparm has error, return old parm";
}

QString VlmStyledOverlay::loadrefusal() const
{
    const QString place = VlmArtist::loadrefusal();
    if (place.isEmpty()) return lookrefusal_;
    return lookrefusal_.isEmpty() ? place : place + QStringLiteral("; ") + lookrefusal_;
}

Record VlmInfLine::paramfetchter() const
{
    auto *line = dynamic_cast<plot::Line2D *>(drawn());
    if (!line) throw ValueError(QStringLiteral("%1: nothing is drawn").arg(name()));
    if (!overlayEditing().readline) return Record();
    return overlayEditing().readline(*line);
}

void VlmInfLine::applysettings(plot::Artist &drawn, const Record &parm) const
{
    auto *line = dynamic_cast<plot::Line2D *>(&drawn);
    if (!line) throw TypeError(QStringLiteral("%1: the drawn object is no line").arg(name()));
    if (parm.empty() && !overlayEditing().applyline) return;
    if (!overlayEditing().applyline) throw ValueError(QStringLiteral("%1: lines cannot be restyled here").arg(name()));
    overlayEditing().applyline(*line, parm);
}

Record VlmInfSpan::paramfetchter() const
{
    auto *band = dynamic_cast<plot::Patch *>(drawn());
    if (!band) throw ValueError(QStringLiteral("%1: nothing is drawn").arg(name()));
    const std::optional<double> alpha = band->get_alpha();
    return Record{{QStringLiteral("fc"), plot::to_hex(band->get_facecolor(), true)},
                  {QStringLiteral("alpha"), alpha ? Value(*alpha) : Value()}};
}

void VlmInfSpan::applysettings(plot::Artist &drawn, const Record &parm) const
{
    auto *band = dynamic_cast<plot::Patch *>(&drawn);
    if (!band) throw TypeError(QStringLiteral("%1: the drawn object is no span").arg(name()));
    // Checked whole first, so a refused record changes nothing.
    const Value fc = parm.at(QStringLiteral("fc"));
    plot::to_rgba(fc);
    const Value alpha = parm.at(QStringLiteral("alpha"));
    if (!alpha.isNull() && (!alpha.isNumber() || !(alpha.toDouble() >= 0 && alpha.toDouble() <= 1)))
        throw ValueError(QStringLiteral("'alpha' must be a number from 0 to 1 or null, not %1").arg(alpha.repr()));
    band->set_facecolor(fc);
    band->set_alpha(alpha.isNull() ? std::nullopt : std::optional<double>(alpha.toDouble()));
}

VlmInfLine::VlmInfLine(QString name, plot::Axes *ax, Record plotparm)
    : VlmStyledOverlay(std::move(name), ax, std::move(plotparm))
{
}

plot::Artist *VlmInfLine::drawshape(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("an infinite line needs an axes"));
    const QString type = parm.at(QStringLiteral("linetype")).asString();
    // Every line runs past the axes frame and is picked within 5 points; it starts red.
    Record kw{{QStringLiteral("clip_on"), false}, {QStringLiteral("picker"), 5}};
    plot::Line2D *line = nullptr;
    if (type == u"VLine") {
        line = ax_->axvline(number(parm, QStringLiteral("pos")), parm.value(QStringLiteral("min"), 0.0).asDouble(),
                            parm.value(QStringLiteral("max"), 1.0).asDouble(), kw);
    } else if (type == u"HLine") {
        line = ax_->axhline(number(parm, QStringLiteral("pos")), parm.value(QStringLiteral("min"), 0.0).asDouble(),
                            parm.value(QStringLiteral("max"), 1.0).asDouble(), kw);
    } else if (type == u"slopeline") {
        const plot::Point xy1 = pair(parm, QStringLiteral("xy1"));
        const QString by = parm.at(QStringLiteral("by")).asString();
        if (by == u"coord") {
            line = ax_->axline(xy1, pair(parm, QStringLiteral("xy2")), std::nullopt, kw);
        } else if (by == u"slope") {
            if (parm.value(QStringLiteral("tansform")).asString() == u"axes")
                kw.insert(QStringLiteral("transform"), QStringLiteral("axes"));
            line = ax_->axline(xy1, std::nullopt, number(parm, QStringLiteral("slope")), kw);
        } else {
            throw ValueError(QStringLiteral("a slope line is given by 'coord' or 'slope', not %1").arg(pyQuote(by)));
        }
    } else {
        throw ValueError(QStringLiteral("unknown line type %1").arg(pyQuote(type)));
    }
    line->set_color(QStringLiteral("red"));
    return line;
}

namespace {

// A number of a stand-in record: the stored one where it is a finite number, else fallback.
double numberOr(const Record &r, const QString &key, double fallback)
{
    const Value v = r.value(key);
    return v.isNumber() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
}

List pairOr(const Record &r, const QString &key, const List &fallback)
{
    try {
        const plot::Point p = pair(r, key);
        if (std::isfinite(p.x) && std::isfinite(p.y)) return toList(p);
    } catch (const Error &) {
    }
    return fallback;
}

} // namespace

Record VlmInfLine::standin(const Record &stored) const
{
    const QString type = stored.value(QStringLiteral("linetype")).asString();
    if (!ax_) throw ValueError(QStringLiteral("an infinite line needs an axes"));
    const auto [x0, x1] = ax_->get_xlim();
    const auto [y0, y1] = ax_->get_ylim();
    Record out{{QStringLiteral("linetype"), type}};
    if (type == u"VLine" || type == u"HLine") {
        out.insert(QStringLiteral("pos"), numberOr(stored, QStringLiteral("pos"), type == u"VLine" ? (x0 + x1) / 2 : (y0 + y1) / 2));
        out.insert(QStringLiteral("min"), numberOr(stored, QStringLiteral("min"), 0.0));
        out.insert(QStringLiteral("max"), numberOr(stored, QStringLiteral("max"), 1.0));
        return out;
    }
    if (type != u"slopeline")
        throw ValueError(QStringLiteral("%1: the line type %2 is none of VLine, HLine, slopeline").arg(name(), stored.value(QStringLiteral("linetype")).repr()));
    const bool axes = stored.value(QStringLiteral("tansform")).asString() == u"axes";
    const List centre = axes ? List{0.5, 0.5} : List{(x0 + x1) / 2, (y0 + y1) / 2};
    const List xy1 = pairOr(stored, QStringLiteral("xy1"), centre);
    out.insert(QStringLiteral("tansform"), axes ? QStringLiteral("axes") : QStringLiteral("data"));
    out.insert(QStringLiteral("xy1"), xy1);
    if (stored.value(QStringLiteral("by")).asString() == u"coord") {
        out.insert(QStringLiteral("by"), QStringLiteral("coord"));
        List xy2 = pairOr(stored, QStringLiteral("xy2"), List{xy1[0].toDouble() + 1, xy1[1].toDouble() + 1});
        if (xy2 == xy1) xy2 = List{xy1[0].toDouble() + 1, xy1[1].toDouble() + 1};
        out.insert(QStringLiteral("xy2"), xy2);
    } else {
        out.insert(QStringLiteral("by"), QStringLiteral("slope"));
        out.insert(QStringLiteral("slope"), numberOr(stored, QStringLiteral("slope"), 1.0));
    }
    return out;
}

void VlmInfLine::updatepos(const plot::Point &d, const plot::Point &f)
{
    auto *line = dynamic_cast<plot::Line2D *>(drawn());
    if (!line) return;
    Record parm = drawnparm();
    const QString type = linetype();
    if (type == u"VLine") {
        line->set_xdata({d.x, d.x});
        parm.insert(QStringLiteral("pos"), d.x);
    } else if (type == u"HLine") {
        line->set_ydata({d.y, d.y});
        parm.insert(QStringLiteral("pos"), d.y);
    } else if (type == u"slopeline") {
        auto *axline = dynamic_cast<plot::AxLine *>(line);
        if (!axline) return;
        // The first point follows the pointer, in the coordinates the line lies in: a
        // line with a slope keeps its slope, a line through two points turns about its
        // second one. A line through two points lies in data coordinates whatever its
        // "tansform" says, so only a slope line in axes fraction takes the pointer so.
        const bool axesfraction = parm.value(QStringLiteral("tansform")).asString() == u"axes"
                                  && parm.value(QStringLiteral("by")).asString() == u"slope";
        plot::Point p = d;
        if (axesfraction && ax_ && fig_) {
            const plot::Bbox box = fig_->bbox();
            p = ax_->transAxes()->inverted()->transform(plot::Point{f.x * box.width(), f.y * box.height()});
        }
        axline->set_xy1(p);
        parm.insert(QStringLiteral("xy1"), toList(p));
    } else {
        return;
    }
    keep(parm);
}

VlmInfSpan::VlmInfSpan(QString name, plot::Axes *ax, Record plotparm)
    : VlmStyledOverlay(std::move(name), ax, std::move(plotparm))
{
}

plot::Artist *VlmInfSpan::drawshape(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("a span needs an axes"));
    const QString type = parm.at(QStringLiteral("spantype")).asString();
    Record kw = styleOf(parm, {"color", "alpha", "facecolor", "edgecolor"});
    // Half transparent unless the record says otherwise: an opaque band hid the data under it.
    if (!kw.contains(QStringLiteral("alpha"))) kw.insert(QStringLiteral("alpha"), 0.5);
    // Not cut at the axes frame, picked within 5 points.
    kw.insert(QStringLiteral("clip_on"), false);
    kw.insert(QStringLiteral("picker"), 5);
    const double xmin = number(parm, QStringLiteral("xmin")), xmax = number(parm, QStringLiteral("xmax"));
    const double ymin = number(parm, QStringLiteral("ymin")), ymax = number(parm, QStringLiteral("ymax"));
    if (type == u"vspan") return ax_->axvspan(xmin, xmax, ymin, ymax, kw);
    if (type == u"hspan") return ax_->axhspan(ymin, ymax, xmin, xmax, kw);
    throw ValueError(QStringLiteral("unknown span type %1").arg(pyQuote(type)));
}

Record VlmInfSpan::standin(const Record &stored) const
{
    const QString type = stored.value(QStringLiteral("spantype")).asString();
    if (type != u"vspan" && type != u"hspan")
        throw ValueError(QStringLiteral("%1: the span type %2 is neither vspan nor hspan").arg(name(), stored.value(QStringLiteral("spantype")).repr()));
    if (!ax_) throw ValueError(QStringLiteral("a span needs an axes"));
    const bool vertical = type == u"vspan";
    const auto [a0, a1] = vertical ? ax_->get_xlim() : ax_->get_ylim();
    const QString lo = vertical ? QStringLiteral("xmin") : QStringLiteral("ymin");
    const QString hi = vertical ? QStringLiteral("xmax") : QStringLiteral("ymax");
    const QString across0 = vertical ? QStringLiteral("ymin") : QStringLiteral("xmin");
    const QString across1 = vertical ? QStringLiteral("ymax") : QStringLiteral("xmax");
    Record out{{QStringLiteral("spantype"), type}};
    const Value l = stored.value(lo), h = stored.value(hi);
    const bool along = l.isNumber() && h.isNumber() && std::isfinite(l.toDouble()) && std::isfinite(h.toDouble());
    out.insert(lo, along ? l.toDouble() : a0 + (a1 - a0) / 3);
    out.insert(hi, along ? h.toDouble() : a0 + 2 * (a1 - a0) / 3);
    out.insert(across0, numberOr(stored, across0, 0.0));
    out.insert(across1, numberOr(stored, across1, 1.0));
    return out;
}

void VlmInfSpan::updatepos(const plot::Point &d, const plot::Point &)
{
    Record parm = drawnparm();
    const QString type = parm.value(QStringLiteral("spantype")).asString();
    if (type != u"vspan" && type != u"hspan") return;
    const bool vertical = type == u"vspan";
    const QString lo = vertical ? QStringLiteral("xmin") : QStringLiteral("ymin");
    const QString hi = vertical ? QStringLiteral("xmax") : QStringLiteral("ymax");
    const double width = number(parm, hi) - number(parm, lo);
    const double centre = vertical ? d.x : d.y;
    double newlo = centre - width / 2, newhi = centre + width / 2;
    auto *band = dynamic_cast<plot::Polygon *>(drawn());
    if (!band) return;
    // On an axis that is not linear (a logarithmic one) the width is halved on the
    // axis' scale, so the band keeps the width it shows and stays centred under the
    // pointer: halved in data units, a band dragged on a logarithmic axis got a lower
    // end below zero and ran out to the edge of the axes. A linear axis keeps the plain
    // arithmetic above; so does a band whose ends the scale cannot map.
    if (ax_) {
        const plot::Scale &scale = (vertical ? ax_->xaxis : ax_->yaxis)->scale();
        if (scale.name() != "linear") {
            const double l = number(parm, lo), h = number(parm, hi);
            // A logarithmic scale maps no end at or below zero (it clips it far below).
            const bool inDomain = scale.name() != "log" || (l > 0 && h > 0 && centre > 0);
            const double flo = scale.forward(l), fhi = scale.forward(h), fc = scale.forward(centre);
            const double a = scale.inverse(fc - (fhi - flo) / 2), b = scale.inverse(fc + (fhi - flo) / 2);
            if (inDomain && std::isfinite(flo) && std::isfinite(fhi) && std::isfinite(fc) && std::isfinite(a)
                && std::isfinite(b)) {
                newlo = a;
                newhi = b;
            }
        }
    }
    // The corners move on the band drawn: a band drawn anew at every move joined the
    // axes' data limits each time, so one dragged towards the edge of an axes whose
    // limits follow its data pushed them outwards move after move.
    if (vertical) {
        const double y0 = number(parm, QStringLiteral("ymin")), y1 = number(parm, QStringLiteral("ymax"));
        band->set_xy({{newlo, y0}, {newlo, y1}, {newhi, y1}, {newhi, y0}});
    } else {
        const double x0 = number(parm, QStringLiteral("xmin")), x1 = number(parm, QStringLiteral("xmax"));
        band->set_xy({{x0, newlo}, {x0, newhi}, {x1, newhi}, {x1, newlo}});
    }
    parm.insert(lo, newlo);
    parm.insert(hi, newhi);
    keep(parm);
    redraw();
}

} // namespace velmora::vlmfig
