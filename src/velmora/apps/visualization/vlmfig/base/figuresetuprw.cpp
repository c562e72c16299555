#include "velmora/apps/visualization/vlmfig/base/figuresetuprw.h"

#include "velmora/apps/tools/sizetranslator.h"
#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"
#include "velmora/utils/func.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "plot/axes3d.h"
#include "plot/category.h"
#include "plot/colors.h"
#include "plot/font.h"
#include "plot/legend.h"
#include "plot/mathtext.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QRegularExpression>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.base.figuresetuprw")

namespace velmora::vlmfig {

FigureElement::~FigureElement() = default;
FigureSetupOwner::~FigureSetupOwner() = default;

namespace {

using plot::Axes;
using plot::Axis;

const QString kFigureparam = QStringLiteral("figureparam");
const QString kAxesparm = QStringLiteral("axesparm");

// Bounds on what a record may ask of the engine. Tick counts stay at the engine's
// warning limit, so a crafted record cannot make drawing create millions of ticks.
constexpr qint64 kMaxTickCount = 1000;
constexpr qint64 kMaxFixedTicks = 10000;
constexpr double kMaxFontSize = 1000;        // points
constexpr double kMaxLength = 1000;          // points: line widths, tick lengths, pads
constexpr double kMaxFigureCm = 500;         // per side
constexpr int kMaxFormatWidth = 100;         // widths and precisions in format strings
constexpr int kMaxText = 10000;              // characters of a unit, separator or label

Record newParmContainer()
{
    return Record{{kFigureparam, Record{}},
                  {kAxesparm, Record{}},
                  {QStringLiteral("artristparm"), Record{}},
                  {QStringLiteral("initdrawparm"), Record{}}};
}

// --- checking records: every failure names the record and the key

class Check {
public:
    Check(const Record &rec, QString where) : rec_(rec), where_(std::move(where)) {}

    QString path(const QString &key) const { return QStringLiteral("%1[%2]").arg(where_, pyQuote(key)); }

    const Value &at(const QString &key) const
    {
        if (!rec_.contains(key)) throw KeyError(QStringLiteral("%1 has no key %2").arg(where_, pyQuote(key)));
        return rec_.at(key);
    }
    [[noreturn]] void fail(const QString &key, const QString &what) const
    {
        throw ValueError(QStringLiteral("%1: %2").arg(path(key), what));
    }
    [[noreturn]] void wrongKind(const QString &key, const QString &what) const
    {
        throw TypeError(QStringLiteral("%1 must be %2, not %3").arg(path(key), what, at(key).repr()));
    }

    QString text(const QString &key, int maxLength = kMaxText) const
    {
        const Value &v = at(key);
        if (!v.isText()) wrongKind(key, QStringLiteral("a text"));
        if (v.toString().size() > maxLength) fail(key, QStringLiteral("longer than %1 characters").arg(maxLength));
        return v.toString();
    }
    QString oneOf(const QString &key, const QStringList &choices) const
    {
        const QString s = text(key);
        if (!choices.contains(s))
            fail(key, QStringLiteral("%1 is not one of %2").arg(pyQuote(s), choices.join(QStringLiteral(", "))));
        return s;
    }
    double number(const QString &key, double lo, double hi) const
    {
        const Value &v = at(key);
        if (!v.isNumber()) wrongKind(key, QStringLiteral("a number"));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(key, QStringLiteral("%1 is outside %2 to %3").arg(v.repr(), formatPyFloat(lo), formatPyFloat(hi)));
        return d;
    }
    qint64 count(const QString &key, qint64 lo, qint64 hi) const
    {
        const Value &v = at(key);
        if (!v.isInt() && !(v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::floor(v.toDouble())))
            wrongKind(key, QStringLiteral("a whole number"));
        const double d = v.toDouble();
        if (d < double(lo) || d > double(hi))
            fail(key, QStringLiteral("%1 is outside %2 to %3").arg(v.repr()).arg(lo).arg(hi));
        return qint64(d);
    }
    bool flag(const QString &key) const
    {
        const Value &v = at(key);
        if (!v.isBool()) wrongKind(key, QStringLiteral("true or false"));
        return v.toBool();
    }
    void color(const QString &key) const
    {
        const Value &v = at(key);
        try {
            plot::to_rgba(v);
        } catch (const Error &) {
            fail(key, QStringLiteral("%1 is not a colour").arg(v.repr()));
        }
    }
    void fontweight(const QString &key) const
    {
        const Value &v = at(key);
        if (v.isText()) {
            if (plot::weight_from_name(v.toString()) < 0) fail(key, QStringLiteral("%1 is no font weight").arg(v.repr()));
        } else if (v.isNumber()) {
            number(key, 0, 1000);
        } else {
            wrongKind(key, QStringLiteral("a font weight"));
        }
    }
    void fontstyle(const QString &key) const
    {
        oneOf(key, {QStringLiteral("normal"), QStringLiteral("italic"), QStringLiteral("oblique")});
    }
    std::vector<double> numbers(const QString &key, size_t minCount, size_t maxCount) const
    {
        const Value &v = at(key);
        if (!v.isList() && !v.isArray()) wrongKind(key, QStringLiteral("a list of numbers"));
        std::vector<double> out;
        if (v.isArray()) {
            out = v.toArray();
        } else {
            for (const Value &e : v.toList()) {
                if (!e.isNumber()) wrongKind(key, QStringLiteral("a list of numbers"));
                out.push_back(e.toDouble());
            }
        }
        if (out.size() < minCount || out.size() > maxCount)
            fail(key, QStringLiteral("holds %1 values, not %2 to %3").arg(out.size()).arg(minCount).arg(maxCount));
        for (double d : out)
            if (!std::isfinite(d)) fail(key, QStringLiteral("holds a value that is not finite"));
        return out;
    }
    const Record &record(const QString &key) const
    {
        const Value &v = at(key);
        if (!v.isRecord()) wrongKind(key, QStringLiteral("a dictionary"));
        return v.toRecord();
    }
    const Record &rec() const { return rec_; }
    const QString &where() const { return where_; }

private:
    const Record &rec_;
    QString where_;
};

// A font dictionary of the engine from the record's fontname_/fontstyle_/fontweight_/
// fontsize_ entries with the given suffix.
Record fontDict(const Record &r, const QString &suffix)
{
    return Record{{QStringLiteral("family"), r.at(QStringLiteral("fontname_") + suffix)},
                  {QStringLiteral("style"), r.at(QStringLiteral("fontstyle_") + suffix)},
                  {QStringLiteral("weight"), r.at(QStringLiteral("fontweight_") + suffix)},
                  {QStringLiteral("size"), r.at(QStringLiteral("fontsize_") + suffix)}};
}

void checkFont(const Check &c, const QString &suffix, bool onlyPresent = false)
{
    const auto has = [&](const char *prefix) { return !onlyPresent || c.rec().contains(QLatin1String(prefix) + suffix); };
    if (has("fontname_")) c.text(QStringLiteral("fontname_") + suffix, 200);
    if (has("fontstyle_")) c.fontstyle(QStringLiteral("fontstyle_") + suffix);
    if (has("fontweight_")) c.fontweight(QStringLiteral("fontweight_") + suffix);
    if (has("fontsize_")) c.number(QStringLiteral("fontsize_") + suffix, 0, kMaxFontSize);
}

// A colour as the engine holds it, or its hex form when it holds none of its own.
Value colorValue(const Value &held, const plot::Rgba &effective)
{
    return held.isNull() ? Value(plot::to_hex(effective, true)) : held;
}

Value textColor(const plot::Text *t)
{
    return colorValue(t->get_color_value(), t->get_color());
}

Value lineColor(const plot::Line2D *l)
{
    return l->get_color().isNull() ? Value(QStringLiteral("black")) : l->get_color();
}

// --- str.format patterns that StrMethodFormatter takes from a record: literal text,
// "{{" and "}}", and fields {x} or {pos}, each with an optional !s/!r conversion and a
// format spec [[fill]align][sign][#][0][width][,|_][.precision][type] whose width and
// precision stay small.
void checkFormatPattern(const Check &c, const QString &key, const QString &fmt)
{
    static const QRegularExpression spec(QStringLiteral(
        "^(?:.?[<>=^])?[+\\- ]?#?0?(\\d*)[,_]?(?:\\.(\\d+))?[bcdeEfFgGnosxX%]?$"));
    int fields = 0;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar ch = fmt[i];
        if (ch == QLatin1Char('}')) {
            if (i + 1 < fmt.size() && fmt[i + 1] == QLatin1Char('}')) {
                ++i;
                continue;
            }
            c.fail(key, QStringLiteral("single '}' in the format string"));
        }
        if (ch != QLatin1Char('{')) continue;
        if (i + 1 < fmt.size() && fmt[i + 1] == QLatin1Char('{')) {
            ++i;
            continue;
        }
        const int close = fmt.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) c.fail(key, QStringLiteral("unclosed '{' in the format string"));
        const QString field = fmt.mid(i + 1, close - i - 1);
        if (field.contains(QLatin1Char('{'))) c.fail(key, QStringLiteral("nested fields are not taken"));
        QString name = field, conv, fspec;
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            fspec = name.mid(colon + 1);
            name.truncate(colon);
        }
        const int bang = name.indexOf(QLatin1Char('!'));
        if (bang >= 0) {
            conv = name.mid(bang + 1);
            name.truncate(bang);
            if (conv != QLatin1String("s") && conv != QLatin1String("r"))
                c.fail(key, QStringLiteral("unknown conversion %1").arg(pyQuote(conv)));
        }
        if (name != QLatin1String("x") && name != QLatin1String("pos"))
            c.fail(key, QStringLiteral("only the fields {x} and {pos} are taken, not {%1}").arg(name));
        const auto m = spec.match(fspec);
        if (!m.hasMatch()) c.fail(key, QStringLiteral("format spec %1 is not taken").arg(pyQuote(fspec)));
        // The value is a float: the integer presentations would fail at every label.
        static const QString floatTypes = QStringLiteral("eEfFgGn%");
        if (name == QLatin1String("x") && conv.isEmpty() && !fspec.isEmpty() && fspec.back().isLetter() &&
            !floatTypes.contains(fspec.back()))
            c.fail(key, QStringLiteral("format code %1 does not take the float {x}").arg(pyQuote(QString(fspec.back()))));
        for (int g : {1, 2})
            if (!m.captured(g).isEmpty() && (m.captured(g).size() > 3 || m.captured(g).toInt() > kMaxFormatWidth))
                c.fail(key, QStringLiteral("widths and precisions go up to %1").arg(kMaxFormatWidth));
        ++fields;
        i = close;
    }
    if (fmt.size() > 1000) c.fail(key, QStringLiteral("the format string is too long"));
    Q_UNUSED(fields);
}

// --- axis letters

struct AxisSide {
    QChar letter;
    bool isX;
    QString s(const char *pattern) const { return QString::fromLatin1(pattern).replace(QLatin1Char('@'), letter); }
    bool isZ() const { return letter == QLatin1Char('z'); }
};

const AxisSide kZSide{QLatin1Char('z'), false};

// The 3-D axes whose z axis a z record describes; TypeError for other axes.
plot::Axes3D *axes3dOf(Axes *ax)
{
    auto *a3 = dynamic_cast<plot::Axes3D *>(ax);
    if (!a3) throw TypeError(QStringLiteral("axesparm['zaxisparm']: %1 has no z axis (not 3-D axes)").arg(ax->class_name()));
    return a3;
}

Axis *axisOf(Axes *ax, const AxisSide &side)
{
    if (side.isZ()) return axes3dOf(ax)->zaxis.get();
    return side.isX ? ax->xaxis.get() : ax->yaxis.get();
}

// The tick whose marks and labels stand for the axis when it shows none: every new
// tick of the axis is made from the same parameters.
plot::Tick *templateTick(Axis *a)
{
    return a->get_major_ticks(1).front();
}

// Tick labels shown on the first side (bottom, left) and the second (top, right).
// The record keeps them under "@tl_show" only when they differ from what its side
// gives (labels on the top or right side for "top"/"right", on the bottom or left
// otherwise); a record without the key shows the side's labels, so records and files
// written before the key read as they always did.
const char *const kTickLabelShow = "@tl_show";

std::pair<bool, bool> sideLabels(const AxisSide &side, const QString &position)
{
    const bool second = position == (side.isX ? QLatin1String("top") : QLatin1String("right"));
    return {!second, second};
}

std::pair<bool, bool> shownLabels(Axis *a)
{
    const plot::Tick *t = templateTick(a);
    return {t->label1->get_visible(), t->label2->get_visible()};
}

Record locatorParams(const plot::Locator *loc, const QString &name)
{
    Record p;
    if (name == QLatin1String("LinearLocator")) {
        p.insert(QStringLiteral("numticks"), static_cast<const plot::LinearLocator *>(loc)->numticks());
    } else if (name == QLatin1String("MultipleLocator")) {
        p.insert(QStringLiteral("base"), static_cast<const plot::MultipleLocator *>(loc)->base());
    } else if (name == QLatin1String("MaxNLocator")) {
        const auto *m = static_cast<const plot::MaxNLocator *>(loc);
        p.insert(QStringLiteral("nbins"), m->nbins() == 0 ? Value(QStringLiteral("auto")) : Value(m->nbins()));
        p.insert(QStringLiteral("integer"), m->integer());
    } else if (name == QLatin1String("LogLocator")) {
        const Record all = loc->params();
        p.insert(QStringLiteral("base"), all.at(QStringLiteral("base")));
        p.insert(QStringLiteral("numticks"), all.at(QStringLiteral("numticks")));
    } else if (name == QLatin1String("SymmetricalLogLocator")) {
        const auto *s = static_cast<const plot::SymmetricalLogLocator *>(loc);
        p.insert(QStringLiteral("base"), s->base());
        p.insert(QStringLiteral("linthresh"), s->linthresh());
        p.insert(QStringLiteral("numticks"), s->numticks());
    } else if (name == QLatin1String("FixedLocator")) {
        const auto nb = static_cast<const plot::FixedLocator *>(loc)->nbins();
        p.insert(QStringLiteral("nbins"), nb ? Value(*nb) : Value());
    }
    return p;
}

Record formatterParams(const plot::Formatter *fmt, const QString &name)
{
    Record p;
    if (name == QLatin1String("StrMethodFormatter")) {
        p.insert(QStringLiteral("fmt"), static_cast<const plot::StrMethodFormatter *>(fmt)->fmt());
    } else if (name == QLatin1String("EngFormatter")) {
        const auto *e = static_cast<const plot::EngFormatter *>(fmt);
        p.insert(QStringLiteral("unit"), e->unit());
        p.insert(QStringLiteral("sep"), e->sep());
    } else if (name == QLatin1String("PercentFormatter")) {
        const auto *pf = static_cast<const plot::PercentFormatter *>(fmt);
        p.insert(QStringLiteral("xmax"), pf->xmax());
        p.insert(QStringLiteral("decimals"), pf->decimals() ? Value(*pf->decimals()) : Value());
    } else if (name == QLatin1String("FuncFormatter")) {
        // The scale-factor formatter keeps its factor per axis, so it can be read back;
        // any other function cannot be written down.
        if (const auto *sf = dynamic_cast<const ScaleFactorFormatter *>(fmt)) {
            p.insert(QStringLiteral("func"), vlmfuncformater().front());
            p.insert(QStringLiteral("parm"), Record{{QStringLiteral("scalfactor"), sf->settings()->scalfactor}});
        } else {
            p.insert(QStringLiteral("func"), Value());
        }
    }
    return p;
}

// Shows the axis' label and tick labels as typed where their math does not parse.
void axisMathOrAsTyped(Axes *ax, Axis *a);

Record readAxis(Axes *ax, const AxisSide &side)
{
    Axis *a = axisOf(ax, side);
    // Reading fixed tick labels places them, which measures them.
    if (!side.isZ()) axisMathOrAsTyped(ax, a);
    Record rec;
    const plot::Locator *loc = a->get_major_locator();
    const QString locName = loc->class_name();
    Record lctvalue = locatorParams(loc, locName);
    if (locName == QLatin1String("FixedLocator")) {
        List ticks;
        // All the fixed positions, those outside the view too (get_zticks keeps the view's).
        for (double t : side.isZ() ? a->get_majorticklocs() : side.isX ? ax->get_xticks() : ax->get_yticks())
            ticks.push_back(t);
        // One label per tick, whatever side shows labels, so that the labels fit the
        // ticks when they are set again. Each is the formatter's label of its tick, not
        // the text drawn: labels that would run together are drawn blank, and a blank
        // read here went back as that tick's label for good (a bar chart of many
        // categories kept every k-th name after an OK of the axes dialog or a
        // reopening, however wide its window was made).
        QStringList labels;
        const std::vector<double> locs = a->get_majorticklocs();
        const QStringList texts = a->get_major_formatter()->format_ticks(locs);
        for (size_t i = 0; i < locs.size(); ++i) labels << texts.value(qsizetype(i));
        rec.insert(side.s("@ticks"), Record{{QStringLiteral("ticks"), ticks}, {QStringLiteral("labels"), labels}});
    }
    const plot::Formatter *fmt = a->get_major_formatter();
    const QString fmtName = fmt->class_name();
    const Record fmtvalue = formatterParams(fmt, fmtName);

    // An axis that shows no tick is read from the tick every new tick is made from.
    const std::vector<plot::Text *> labels = side.isZ() ? axes3dOf(ax)->get_zticklabels()
                                             : side.isX  ? ax->get_xticklabels()
                                                         : ax->get_yticklabels();
    plot::Tick *tmpl = templateTick(a);
    const plot::Text *label0 = labels.empty() ? tmpl->label1.get() : labels.front();
    const std::vector<QString> dirs = a->get_ticks_direction();
    const QString dir0 = dirs.empty() ? tmpl->tickdir() : dirs.front();
    const std::vector<plot::Line2D *> lines = a->get_majorticklines();
    const plot::Line2D *line0 = lines.empty() ? tmpl->tick1line.get() : lines.front();
    const std::vector<plot::Tick *> majors = a->get_major_ticks();
    const plot::Tick *major0 = majors.empty() ? tmpl : majors.front();
    const plot::Tick *minor0 = a->get_minor_ticks(1).front();
    const plot::Text *axlabel = a->get_label();
    const auto lim = side.isZ() ? axes3dOf(ax)->get_zlim() : side.isX ? ax->get_xlim() : ax->get_ylim();

    rec.insert(side.s("@label"), side.isZ() ? axes3dOf(ax)->get_zlabel() : side.isX ? ax->get_xlabel() : ax->get_ylabel());
    rec.insert(side.s("@labelloc"), QStringLiteral("center"));
    rec.insert(side.s("pad_@l"), a->labelpad);
    rec.insert(side.s("fontname_@l"), axlabel->get_fontname());
    rec.insert(side.s("fontstyle_@l"), axlabel->get_fontstyle());
    rec.insert(side.s("fontweight_@l"), axlabel->get_fontweight());
    rec.insert(side.s("fontsize_@l"), axlabel->get_fontsize());
    rec.insert(side.s("fontcolor_@l"), textColor(axlabel));
    rec.insert(side.s("@lim"), List{lim.first, lim.second});
    rec.insert(side.s("@axisPos"), side.isZ() ? axes3dOf(ax)->zaxis->get_ticks_position() : a->get_ticks_position());
    if (!side.isZ()) {
        const auto shown = shownLabels(a);
        if (shown != sideLabels(side, rec.at(side.s("@axisPos")).toString()))
            rec.insert(side.s(kTickLabelShow), List{shown.first, shown.second});
    }
    rec.insert(side.s("@locator"), locName);
    rec.insert(side.s("@lctvalue"), lctvalue);
    rec.insert(side.s("@mlocator"), QStringLiteral("NullLocator"));
    rec.insert(side.s("@mlctvalue"), Record{});
    rec.insert(side.s("@fmt"), fmtName);
    rec.insert(side.s("@fmtvalue"), fmtvalue);
    rec.insert(side.s("fontname_@tl"), label0->get_fontname());
    rec.insert(side.s("fontstyle_@tl"), label0->get_fontstyle());
    rec.insert(side.s("fontweight_@tl"), label0->get_fontweight());
    rec.insert(side.s("fontsize_@tl"), label0->get_fontsize());
    if (!side.isZ()) {   // the z record has no prefix or suffix
        rec.insert(side.s("prefix_@tl"), QString());
        rec.insert(side.s("suffix_@tl"), QString());
    }
    rec.insert(side.s("direction_major@t"), dir0);
    rec.insert(side.s("length_major@t"), line0->get_markersize());
    // A tick mark is a marker: its width is the marker's edge width, the one that
    // tick_params(width=) sets and the writer gives back. The line width of a tick line
    // is the line default (1.5) whatever the ticks look like, so reading it made every
    // tick 1.5 points wide once a figure was saved and opened, or its axes applied.
    rec.insert(side.s("width_major@t"), line0->get_markeredgewidth());
    rec.insert(side.s("color_major@t"), lineColor(line0));
    rec.insert(side.s("pad_major@t"), major0->get_pad());
    rec.insert(side.s("direction_minor@t"), dir0);
    rec.insert(side.s("length_minor@t"), minor0->tick1line->get_markersize());
    rec.insert(side.s("width_minor@t"), minor0->tick1line->get_markeredgewidth());
    rec.insert(side.s("color_minor@t"), QStringLiteral("black"));
    rec.insert(side.s("@tl_deg"), label0->get_rotation());
    rec.insert(side.s("color_@tl"), textColor(label0));
    return rec;
}

// --- the axis writer: everything checked and the tickers built before the axis changes

struct AxisPlan {
    AxisSide side;
    Record rec;
    QString labelLoc;
    std::pair<double, double> lim;
    QString locName;
    QString scale;                              // "", "log", "symlog", "linear"
    std::unique_ptr<plot::Locator> locator;     // log, symlog and the table's others
    std::optional<qint64> symlogNumticks;
    std::vector<double> fixedTicks;
    QStringList fixedLabels;
    Value fixedNbins;
    std::unique_ptr<plot::Formatter> formatter; // null: the formatter stays
    bool keepFuncFormatter = false;             // a function formatter the record cannot name
    QString ticksPosition;                      // empty: the side stays
    std::pair<bool, bool> labelsShown{true, false};   // first and second side
};

const QStringList &locatorTable()
{
    static const QStringList names{
        QStringLiteral("AutoLocator"),   QStringLiteral("LinearLocator"),         QStringLiteral("MultipleLocator"),
        QStringLiteral("MaxNLocator"),   QStringLiteral("LogLocator"),            QStringLiteral("SymmetricalLogLocator"),
        QStringLiteral("NullLocator"),   QStringLiteral("StrCategoryLocator"),    QStringLiteral("FixedLocator")};
    return names;
}

const QStringList &formatterTable()
{
    static const QStringList names{
        QStringLiteral("ScalarFormatter"),      QStringLiteral("NullFormatter"),
        QStringLiteral("StrMethodFormatter"),   QStringLiteral("EngFormatter"),
        QStringLiteral("PercentFormatter"),     QStringLiteral("StrCategoryFormatter"),
        QStringLiteral("LogFormatterSciNotation"), QStringLiteral("LogFormatterMathtext"),
        QStringLiteral("LogFormatterExponent"), QStringLiteral("FuncFormatter"),
        QStringLiteral("FixedFormatter")};
    return names;
}

// Checks the parameters a locator of the table gets and builds it.
std::unique_ptr<plot::Locator> buildLocator(const Check &outer, const QString &key, const QString &name,
                                            const Record &params, const std::pair<double, double> &lim)
{
    const Check c(params, outer.path(key));
    auto optCount = [&](const QString &k, qint64 lo, qint64 hi, bool autoAllowed) {
        if (!params.contains(k)) return;
        const Value &v = params.at(k);
        if (v.isNull() || (autoAllowed && v.isText() && v.toString() == QLatin1String("auto"))) return;
        c.count(k, lo, hi);
    };
    if (name == QLatin1String("LinearLocator")) {
        optCount(QStringLiteral("numticks"), 0, kMaxTickCount, false);
    } else if (name == QLatin1String("MultipleLocator")) {
        if (params.contains(QStringLiteral("base"))) {
            const double base = c.number(QStringLiteral("base"), 0, 1e300);
            const double span = std::abs(lim.second - lim.first);
            if (!(base > 0) || span / base > double(kMaxTickCount))
                c.fail(QStringLiteral("base"), QStringLiteral("a step of %1 puts more than %2 ticks on the axis")
                                                   .arg(formatPyFloat(base))
                                                   .arg(kMaxTickCount));
        }
    } else if (name == QLatin1String("MaxNLocator")) {
        optCount(QStringLiteral("nbins"), 1, kMaxTickCount, true);
        optCount(QStringLiteral("min_n_ticks"), 1, kMaxTickCount, false);
    } else if (name == QLatin1String("LogLocator")) {
        if (params.contains(QStringLiteral("base"))) c.number(QStringLiteral("base"), 1.0000001, 1e300);
        optCount(QStringLiteral("numticks"), 1, kMaxTickCount, true);
        optCount(QStringLiteral("numdecs"), 0, kMaxTickCount, false);
        if (params.contains(QStringLiteral("subs")) && params.at(QStringLiteral("subs")).isList())
            c.numbers(QStringLiteral("subs"), 0, 100);
    }
    try {
        return plot::make_locator(name, params);
    } catch (const Error &e) {
        throw ValueError(QStringLiteral("%1: %2").arg(outer.path(key), e.message()));
    }
}

std::unique_ptr<plot::Formatter> buildFormatter(const Check &outer, const QString &key, const QString &name,
                                                const Record &params)
{
    const Check c(params, outer.path(key));
    if (name == QLatin1String("StrMethodFormatter")) {
        checkFormatPattern(c, QStringLiteral("fmt"), c.text(QStringLiteral("fmt")));
    } else if (name == QLatin1String("EngFormatter")) {
        for (const char *k : {"unit", "sep"})
            if (params.contains(QLatin1String(k))) c.text(QLatin1String(k), 100);
        if (params.contains(QStringLiteral("places")) && !params.at(QStringLiteral("places")).isNull())
            c.count(QStringLiteral("places"), 0, kMaxFormatWidth);
    } else if (name == QLatin1String("PercentFormatter")) {
        if (params.contains(QStringLiteral("xmax"))) {
            const double xmax = c.number(QStringLiteral("xmax"), -1e300, 1e300);
            if (xmax == 0) c.fail(QStringLiteral("xmax"), QStringLiteral("must not be 0"));
        }
        if (params.contains(QStringLiteral("decimals")) && !params.at(QStringLiteral("decimals")).isNull())
            c.count(QStringLiteral("decimals"), 0, kMaxFormatWidth);
        if (params.contains(QStringLiteral("symbol")) && !params.at(QStringLiteral("symbol")).isNull())
            c.text(QStringLiteral("symbol"), 100);
    } else if (name.startsWith(QLatin1String("LogFormatter"))) {
        if (params.contains(QStringLiteral("base"))) c.number(QStringLiteral("base"), 1.0000001, 1e300);
    }
    try {
        return plot::make_formatter(name, params);
    } catch (const Error &e) {
        throw ValueError(QStringLiteral("%1: %2").arg(outer.path(key), e.message()));
    }
}

AxisPlan planAxis(const AxisSide &side, const Record &rec)
{
    const Check c(rec, side.s("@axisparm"));
    AxisPlan plan;
    plan.side = side;
    plan.rec = rec;
    checkFont(c, side.s("@l"));
    c.text(side.s("@label"));
    c.number(side.s("pad_@l"), -kMaxLength, kMaxLength);
    c.color(side.s("fontcolor_@l"));
    // The z label has no location; its record's "zlabelloc" is not read.
    if (!side.isZ())
        plan.labelLoc = c.oneOf(side.s("@labelloc"), side.isX ? QStringList{"left", "center", "right"}
                                                              : QStringList{"bottom", "center", "top"});
    const std::vector<double> lim = c.numbers(side.s("@lim"), 2, 2);
    plan.lim = {lim[0], lim[1]};

    plan.locName = c.text(side.s("@locator"));
    if (!locatorTable().contains(plan.locName))
        throw KeyError(QStringLiteral("%1: %2 is not a locator of the table").arg(c.path(side.s("@locator")),
                                                                                   pyQuote(plan.locName)));
    if (plan.locName == QLatin1String("StrCategoryLocator")) {
        // a category axis keeps its scale and locator
    } else if (plan.locName == QLatin1String("FixedLocator")) {
        const Record &ticks = c.record(side.s("@ticks"));
        const Check tc(ticks, c.path(side.s("@ticks")));
        plan.fixedTicks = tc.numbers(QStringLiteral("ticks"), 0, kMaxFixedTicks);
        const Value &labels = tc.at(QStringLiteral("labels"));
        if (!labels.isList()) tc.wrongKind(QStringLiteral("labels"), QStringLiteral("a list of texts"));
        for (const Value &l : labels.toList()) {
            if (!l.isText()) tc.wrongKind(QStringLiteral("labels"), QStringLiteral("a list of texts"));
            plan.fixedLabels << l.toString();
        }
        if (plan.fixedLabels.size() != qsizetype(plan.fixedTicks.size()))
            tc.fail(QStringLiteral("labels"), QStringLiteral("%1 labels for %2 ticks")
                                                  .arg(plan.fixedLabels.size())
                                                  .arg(plan.fixedTicks.size()));
        const Record &lct = c.record(side.s("@lctvalue"));
        const Check lc(lct, c.path(side.s("@lctvalue")));
        plan.fixedNbins = lc.at(QStringLiteral("nbins"));
        if (!plan.fixedNbins.isNull()) lc.count(QStringLiteral("nbins"), 1, kMaxTickCount);
    } else if (side.isZ() && plan.locName == QLatin1String("SymmetricalLogLocator")) {
        c.fail(side.s("@locator"), QStringLiteral("the z axis of 3-D axes is linear: no %1").arg(pyQuote(plan.locName)));
    } else if (plan.locName == QLatin1String("SymmetricalLogLocator")) {
        plan.scale = QStringLiteral("symlog");
        const Record &lct = c.record(side.s("@lctvalue"));
        const Check lc(lct, c.path(side.s("@lctvalue")));
        const double linthresh = lc.number(QStringLiteral("linthresh"), 0, 1e300);
        if (!(linthresh > 0)) lc.fail(QStringLiteral("linthresh"), QStringLiteral("must be positive"));
        const double base = lc.number(QStringLiteral("base"), 1.0000001, 1e300);
        plan.symlogNumticks = lc.count(QStringLiteral("numticks"), 2, kMaxTickCount);
        plan.locator = std::make_unique<plot::SymmetricalLogLocator>(base, linthresh);
    } else if (side.isZ() && plan.locName == QLatin1String("LogLocator")) {
        c.fail(side.s("@locator"), QStringLiteral("the z axis of 3-D axes is linear: no %1").arg(pyQuote(plan.locName)));
    } else {
        plan.scale = plan.locName == QLatin1String("LogLocator") ? QStringLiteral("log") : QStringLiteral("linear");
        plan.locator = buildLocator(c, side.s("@lctvalue"), plan.locName, c.record(side.s("@lctvalue")), plan.lim);
    }
    if (plan.scale == QLatin1String("log") && !(plan.lim.first > 0 && plan.lim.second > 0))
        c.fail(side.s("@lim"), QStringLiteral("a log axis needs positive limits"));

    const QString fmtName = c.text(side.s("@fmt"));
    if (!formatterTable().contains(fmtName))
        throw KeyError(
            QStringLiteral("%1: %2 is not a formatter of the table").arg(c.path(side.s("@fmt")), pyQuote(fmtName)));
    const Record &fmtvalue = c.record(side.s("@fmtvalue"));
    if (fmtName == QLatin1String("FuncFormatter")) {
        const Check fc(fmtvalue, c.path(side.s("@fmtvalue")));
        const Value func = fmtvalue.value(QStringLiteral("func"));
        if (!fmtvalue.contains(QStringLiteral("func"))) fc.at(QStringLiteral("func"));
        if (func.isText() && vlmfuncformater().contains(func.toString())) {
            const Record &p = fc.record(QStringLiteral("parm"));
            const Check pc(p, fc.path(QStringLiteral("parm")));
            pc.number(QStringLiteral("scalfactor"), -1e300, 1e300);
            auto settings = std::make_shared<FuncFormater>();
            settings->scalfactor = p.at(QStringLiteral("scalfactor"));
            plan.formatter = makeFuncFormatter(func.toString(), settings);
        } else {
            plan.keepFuncFormatter = true;
        }
    } else if (fmtName != QLatin1String("StrCategoryFormatter") && fmtName != QLatin1String("FixedFormatter")) {
        plan.formatter = buildFormatter(c, side.s("@fmtvalue"), fmtName, fmtvalue);
    }

    checkFont(c, side.s("@tl"), true);   // read only where the axis has tick labels
    const QStringList dirs{QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("inout")};
    for (const char *kind : {"major", "minor"}) {
        const QString k = QString::fromLatin1(kind);
        c.oneOf(side.s("direction_") + k + side.s("@t"), dirs);
        c.number(side.s("length_") + k + side.s("@t"), 0, kMaxLength);
        c.number(side.s("width_") + k + side.s("@t"), 0, kMaxLength);
        c.color(side.s("color_") + k + side.s("@t"));
    }
    c.number(side.s("pad_major@t"), -kMaxLength, kMaxLength);
    c.number(side.s("@tl_deg"), -1e6, 1e6);
    c.color(side.s("color_@tl"));
    const QStringList sides = side.isZ()  ? QStringList{"lower", "upper", "both", "default", "none"}
                              : side.isX ? QStringList{"top", "bottom", "both", "default", "none", "unknown"}
                                         : QStringList{"left", "right", "both", "default", "none", "unknown"};
    plan.ticksPosition = c.oneOf(side.s("@axisPos"), sides);
    if (!side.isZ()) {
        const QString key = side.s(kTickLabelShow);
        plan.labelsShown = sideLabels(side, plan.ticksPosition);
        if (rec.contains(key)) {
            const Value &v = c.at(key);
            if (!v.isList() || v.toList().size() != 2 || !v.toList().at(0).isBool() || !v.toList().at(1).isBool())
                c.wrongKind(key, QStringLiteral("a list of two true or false values"));
            plan.labelsShown = {v.toList().at(0).toBool(), v.toList().at(1).toBool()};
        }
    }
    // "unknown" is what the reader says of a mixed side; writing it back leaves the side.
    if (plan.ticksPosition == QLatin1String("unknown")) plan.ticksPosition.clear();
    return plan;
}

// The tick-label font goes to the tick labels the axis has once its locator and
// formatter are set, key by key for each label; an axis without tick labels reads none
// of the four keys, so a record without them applies there. A key missing while there
// are labels is a KeyError, and the axes goes back to how it was.
//
// The font goes to the labels of both sides of every major tick: the side and the
// labels shown are set after it, and a record that moves the labels to the other
// side (a y axis to the right, x to the top) or shows the second side's labels had
// them drawn in the default font, and read back so.
void setTickLabelFont(Axis *a, const Record &r, const AxisSide &side)
{
    if (a->get_ticklabels().empty()) return;
    for (plot::Tick *tick : a->get_major_ticks()) {
        for (plot::Text *t : {tick->label1.get(), tick->label2.get()}) {
            t->set_fontname(r.at(side.s("fontname_@tl")).toString());
            t->set_fontsize(r.at(side.s("fontsize_@tl")));
            t->set_fontstyle(r.at(side.s("fontstyle_@tl")).toString());
            t->set_fontweight(r.at(side.s("fontweight_@tl")));
        }
    }
}

// The z axis of 3-D axes: always linear, so a locator is set without a scale, and
// the tick parameters go to the z axis object itself.
void applyZAxis(plot::Axes3D *ax, AxisPlan &plan)
{
    const AxisSide &side = plan.side;
    const Record &r = plan.rec;
    plot::ZAxis *a = ax->zaxis.get();
    ax->set_zlabel(r.at(side.s("@label")).toString(), fontDict(r, side.s("@l")), r.at(side.s("pad_@l")).toDouble(),
                   Record{{QStringLiteral("color"), r.at(side.s("fontcolor_@l"))}});
    ax->set_zlim(plan.lim.first, plan.lim.second);
    // A function formatter the record cannot name stays, fixed ticks or not.
    std::unique_ptr<plot::Formatter> kept;
    if (!plan.formatter && plan.keepFuncFormatter) kept = a->get_major_formatter()->clone();
    if (plan.locator) {
        a->set_major_locator(std::move(plan.locator));
    } else if (plan.locName == QLatin1String("FixedLocator")) {
        ax->set_zticks(plan.fixedTicks, plan.fixedLabels);
        a->get_major_locator()->set_params(Record{{QStringLiteral("nbins"), plan.fixedNbins}});
    }
    if (plan.formatter)
        a->set_major_formatter(std::move(plan.formatter));
    else if (kept)
        a->set_major_formatter(std::move(kept));
    // The label and tick labels in math the parser cannot read are shown as typed
    // before the tick-label font measures them (the record failed, the figure file
    // holding it did not open).
    axisMathOrAsTyped(ax, a);

    setTickLabelFont(a, r, side);
    a->set_tick_params(QStringLiteral("major"), Record{{QStringLiteral("direction"), r.at(side.s("direction_major@t"))},
                                                       {QStringLiteral("length"), r.at(side.s("length_major@t"))},
                                                       {QStringLiteral("width"), r.at(side.s("width_major@t"))},
                                                       {QStringLiteral("color"), r.at(side.s("color_major@t"))},
                                                       {QStringLiteral("pad"), r.at(side.s("pad_major@t"))}});
    a->set_tick_params(QStringLiteral("minor"), Record{{QStringLiteral("direction"), r.at(side.s("direction_minor@t"))},
                                                       {QStringLiteral("length"), r.at(side.s("length_minor@t"))},
                                                       {QStringLiteral("width"), r.at(side.s("width_minor@t"))},
                                                       {QStringLiteral("color"), r.at(side.s("color_minor@t"))}});
    a->set_tick_params(QStringLiteral("major"), Record{{QStringLiteral("labelrotation"), r.at(side.s("@tl_deg"))},
                                                       {QStringLiteral("labelcolor"), r.at(side.s("color_@tl"))}});
    a->set_ticks_position(plan.ticksPosition);
}

void applyAxis(Axes *ax, AxisPlan &plan)
{
    const AxisSide &side = plan.side;
    if (plan.side.isZ()) {
        applyZAxis(axes3dOf(ax), plan);
        return;
    }
    const Record &r = plan.rec;
    Axis *a = axisOf(ax, side);
    const Record fontL = fontDict(r, side.s("@l"));
    const Record labelKw{{QStringLiteral("color"), r.at(side.s("fontcolor_@l"))}};
    const double pad = r.at(side.s("pad_@l")).toDouble();
    // Limits the record leaves as the axes shows them are not set again: an axis that
    // follows its data goes on following it (set, it stopped, and after any OK of the
    // axes dialog or a reopening a histogram switched from counts to densities kept
    // the counts' limits). Limits the user changed are set and stay.
    if (side.isX) {
        ax->set_xlabel(r.at(side.s("@label")).toString(), fontL, pad, plan.labelLoc, labelKw);
        if (ax->get_xlim() != plan.lim) ax->set_xlim(plan.lim.first, plan.lim.second);
    } else {
        ax->set_ylabel(r.at(side.s("@label")).toString(), fontL, pad, plan.labelLoc, labelKw);
        if (ax->get_ylim() != plan.lim) ax->set_ylim(plan.lim.first, plan.lim.second);
    }
    // A formatter the record keeps survives the scale change, which resets formatters.
    std::unique_ptr<plot::Formatter> kept;
    if (!plan.formatter && (plan.keepFuncFormatter || plan.locName != QLatin1String("FixedLocator")))
        kept = a->get_major_formatter()->clone();
    if (!plan.scale.isEmpty()) {
        if (side.isX)
            ax->set_xscale(plan.scale);
        else
            ax->set_yscale(plan.scale);
        a->set_major_locator(std::move(plan.locator));
        if (plan.symlogNumticks)
            a->get_major_locator()->set_params(Record{{QStringLiteral("numticks"), *plan.symlogNumticks}});
        // Limits the old scale could not take (a log axis refuses non-positive ones)
        // are set on the new scale.
        if ((side.isX ? ax->get_xlim() : ax->get_ylim()) != plan.lim) {
            if (side.isX)
                ax->set_xlim(plan.lim.first, plan.lim.second);
            else
                ax->set_ylim(plan.lim.first, plan.lim.second);
        }
    } else if (plan.locName == QLatin1String("FixedLocator")) {
        if (side.isX) {
            ax->set_xticks(plan.fixedTicks);
            ax->set_xticklabels(plan.fixedLabels);
        } else {
            ax->set_yticks(plan.fixedTicks);
            ax->set_yticklabels(plan.fixedLabels);
        }
        a->get_major_locator()->set_params(Record{{QStringLiteral("nbins"), plan.fixedNbins}});
        // Fixed ticks widen the view to show them all; the record's limits stand.
        if (side.isX)
            ax->set_xlim(plan.lim.first, plan.lim.second);
        else
            ax->set_ylim(plan.lim.first, plan.lim.second);
    }
    if (plan.formatter)
        a->set_major_formatter(std::move(plan.formatter));
    else if (kept)
        a->set_major_formatter(std::move(kept));
    // The label and tick labels in math the parser cannot read are shown as typed
    // before the tick-label font measures them (the record failed, the figure file
    // holding it did not open).
    axisMathOrAsTyped(ax, a);

    setTickLabelFont(a, r, side);
    const QString axisName = side.isX ? QStringLiteral("x") : QStringLiteral("y");
    ax->tick_params(axisName, Record{{QStringLiteral("which"), QStringLiteral("major")},
                                     {QStringLiteral("direction"), r.at(side.s("direction_major@t"))},
                                     {QStringLiteral("length"), r.at(side.s("length_major@t"))},
                                     {QStringLiteral("width"), r.at(side.s("width_major@t"))},
                                     {QStringLiteral("color"), r.at(side.s("color_major@t"))},
                                     {QStringLiteral("pad"), r.at(side.s("pad_major@t"))}});
    ax->tick_params(axisName, Record{{QStringLiteral("which"), QStringLiteral("minor")},
                                     {QStringLiteral("direction"), r.at(side.s("direction_minor@t"))},
                                     {QStringLiteral("length"), r.at(side.s("length_minor@t"))},
                                     {QStringLiteral("width"), r.at(side.s("width_minor@t"))},
                                     {QStringLiteral("color"), r.at(side.s("color_minor@t"))}});
    a->set_tick_params(QStringLiteral("major"), Record{{QStringLiteral("labelrotation"), r.at(side.s("@tl_deg"))},
                                                       {QStringLiteral("labelcolor"), r.at(side.s("color_@tl"))}});
    if (!plan.ticksPosition.isEmpty()) {
        a->set_ticks_position(plan.ticksPosition);
        // Both axes put their label on the side of their ticks.
        const QString labelSide = plan.ticksPosition;
        if (labelSide != QLatin1String("both") && labelSide != QLatin1String("default") &&
            labelSide != QLatin1String("none"))
            a->set_label_position(labelSide);
    }
    ax->tick_params(axisName, Record{{QStringLiteral("which"), QStringLiteral("both")},
                                     {side.isX ? QStringLiteral("labelbottom") : QStringLiteral("labelleft"),
                                      plan.labelsShown.first},
                                     {side.isX ? QStringLiteral("labeltop") : QStringLiteral("labelright"),
                                      plan.labelsShown.second}});
}

// --- the face record

const char *const kSides[] = {"bottom", "top", "left", "right"};

void checkFace(const Record &f)
{
    const Check c(f, QStringLiteral("faceparm"));
    checkFont(c, QStringLiteral("tl"));
    c.text(QStringLiteral("title"));
    c.color(QStringLiteral("titleColor"));
    c.color(QStringLiteral("axfc"));
    const Value &aspect = c.at(QStringLiteral("aspecttype"));
    if (aspect.isText() && aspect.toString() == QLatin1String("customed")) {
        const double v = c.number(QStringLiteral("aspectvalue"), 0, 1e6);
        if (!(v > 0)) c.fail(QStringLiteral("aspectvalue"), QStringLiteral("must be positive"));
    } else {
        c.oneOf(QStringLiteral("aspecttype"), {"customed", "auto", "equal", "scaled", "tight", "image", "square", "on",
                                               "off"});
    }
    for (const char *s : kSides) {
        const QString side = QString::fromLatin1(s);
        c.flag(side + QStringLiteral("Vis"));
        c.number(side + QStringLiteral("width"), 0, kMaxLength);
        c.color(side + QStringLiteral("color"));
        const QString key = side + QStringLiteral("loc");
        const Value &pos = c.at(key);
        bool ok = pos.isText() && (pos.toString() == QLatin1String("center") || pos.toString() == QLatin1String("zero"));
        if (pos.isList() && pos.toList().size() == 2) {
            const List &l = pos.toList();
            ok = l[0].isText() && QStringList{"outward", "axes", "data"}.contains(l[0].toString()) && l[1].isNumber() &&
                 std::isfinite(l[1].toDouble()) && std::abs(l[1].toDouble()) <= 1e12;
        }
        if (!ok) c.fail(key, QStringLiteral("%1 is no spine position").arg(pos.repr()));
    }
    // "lengedShow" and "gridshow" choose a branch by their truth value, as the writer
    // reads them (1 or 0 from a hand-made file works as true or false).
    if (c.at(QStringLiteral("lengedShow")).truthy()) {
        checkFont(c, QStringLiteral("lg"));
        const Value &loc = c.at(QStringLiteral("lengedloc"));
        try {
            bool pair = false;
            plot::Legend::loc_code_of(loc, true, &pair);
            if (pair) c.numbers(QStringLiteral("lengedloc"), 2, 2);
        } catch (const ValueError &e) {
            c.fail(QStringLiteral("lengedloc"), e.message());
        }
        c.color(QStringLiteral("lgcolor"));
        c.flag(QStringLiteral("lgframeon"));
        c.count(QStringLiteral("lgncol"), 1, 100);
    }
    if (c.at(QStringLiteral("gridshow")).truthy()) {
        c.number(QStringLiteral("gridlw"), 0, kMaxLength);
        c.oneOf(QStringLiteral("gridls"), {"-", "--", "-.", ":", "solid", "dashed", "dashdot", "dotted", "None", "none",
                                           " ", ""});
        c.color(QStringLiteral("gridlc"));
    }
}

void applyFace(Axes *ax, const Record &f)
{
    ax->set_title(f.at(QStringLiteral("title")).toString(), fontDict(f, QStringLiteral("tl")), QString(), std::nullopt,
                  std::nullopt, Record{{QStringLiteral("color"), f.at(QStringLiteral("titleColor"))}});
    ax->set_facecolor(f.at(QStringLiteral("axfc")));
    const Value &aspect = f.at(QStringLiteral("aspecttype"));
    if (aspect.toString() == QLatin1String("customed"))
        ax->set_aspect(f.at(QStringLiteral("aspectvalue")));
    else if (aspect.toString() == QLatin1String("auto"))
        ax->set_aspect(aspect);   // axis("auto") would also autoscale the limits away
    else
        ax->axis(aspect.toString());
    for (const char *s : kSides) {
        const QString side = QString::fromLatin1(s);
        plot::Spine *sp = ax->spines[side];
        sp->set_visible(f.at(side + QStringLiteral("Vis")).toBool());
        sp->set_linewidth(f.at(side + QStringLiteral("width")).toDouble());
        sp->set_edgecolor(f.at(side + QStringLiteral("color")));
        sp->set_position(f.at(side + QStringLiteral("loc")));
    }
    if (f.at(QStringLiteral("lengedShow")).truthy()) {
        plot::Legend *lg = ax->legend(Record{{QStringLiteral("loc"), f.at(QStringLiteral("lengedloc"))},
                                             {QStringLiteral("prop"), fontDict(f, QStringLiteral("lg"))},
                                             {QStringLiteral("labelcolor"), f.at(QStringLiteral("lgcolor"))},
                                             {QStringLiteral("frameon"), f.at(QStringLiteral("lgframeon"))},
                                             {QStringLiteral("ncol"), f.at(QStringLiteral("lgncol"))}});
        if (lg) lg->set_draggable(true);
    } else if (ax->get_legend()) {
        try {
            ax->remove_legend();
        } catch (const std::exception &) {
            // a legend that cannot be taken off stays; the grid is still set
        }
    }
    if (f.at(QStringLiteral("gridshow")).truthy()) {
        const Value &lc = f.at(QStringLiteral("gridlc"));
        ax->grid(true, QStringLiteral("major"), QStringLiteral("both"),
                 Record{{QStringLiteral("linewidth"), f.at(QStringLiteral("gridlw"))},
                        {QStringLiteral("linestyle"), f.at(QStringLiteral("gridls"))},
                        {QStringLiteral("color"), lc},
                        {QStringLiteral("alpha"), plot::to_rgba(lc).a},
                        {QStringLiteral("zorder"), 1}});
    } else {
        ax->grid(false);
    }
}

// --- the figure record

Record readSupText(const plot::Text *t)
{
    const plot::Point p = t->get_position();
    return Record{{QStringLiteral("label"), t->get_text()},
                  {QStringLiteral("font"), Record{{QStringLiteral("family"), t->get_fontname()},
                                                  {QStringLiteral("style"), t->get_fontstyle()},
                                                  {QStringLiteral("weight"), t->get_fontweight()},
                                                  {QStringLiteral("size"), t->get_fontsize()}}},
                  {QStringLiteral("ha"), t->get_ha()},
                  {QStringLiteral("va"), t->get_va()},
                  {QStringLiteral("pos"), List{p.x, p.y}},
                  {QStringLiteral("color"), plot::to_hex(t->get_color(), true)}};
}

void checkSupText(const Check &outer, const QString &key)
{
    const Check c(outer.record(key), outer.path(key));
    c.text(QStringLiteral("label"));
    c.numbers(QStringLiteral("pos"), 2, 1000);   // x and y are its first two items
    c.oneOf(QStringLiteral("ha"), {"left", "center", "right"});
    c.oneOf(QStringLiteral("va"), {"top", "center", "bottom", "baseline", "center_baseline"});
    c.color(QStringLiteral("color"));
    // The font is handed over as a font dictionary: the keys it has are checked, a key
    // it lacks is left to the super text's defaults.
    const Check fc(c.record(QStringLiteral("font")), c.path(QStringLiteral("font")));
    const Record &font = fc.rec();
    if (font.contains(QStringLiteral("family"))) fc.text(QStringLiteral("family"), 200);
    if (font.contains(QStringLiteral("style"))) fc.fontstyle(QStringLiteral("style"));
    if (font.contains(QStringLiteral("weight"))) fc.fontweight(QStringLiteral("weight"));
    if (font.contains(QStringLiteral("size"))) fc.number(QStringLiteral("size"), 0, kMaxFontSize);
}

void checkLayout(const Check &c)
{
    const double top = c.number(QStringLiteral("top"), 0, 1), bottom = c.number(QStringLiteral("bottom"), 0, 1);
    const double left = c.number(QStringLiteral("left"), 0, 1), right = c.number(QStringLiteral("right"), 0, 1);
    c.number(QStringLiteral("hspace"), 0, 100);
    c.number(QStringLiteral("wspace"), 0, 100);
    if (!(left < right)) c.fail(QStringLiteral("left"), QStringLiteral("left must be less than right"));
    if (!(bottom < top)) c.fail(QStringLiteral("bottom"), QStringLiteral("bottom must be less than top"));
}

Record layoutKw(const Record &r)
{
    Record kw;
    for (const char *k : {"top", "bottom", "left", "right", "hspace", "wspace"})
        kw.insert(QLatin1String(k), r.at(QLatin1String(k)));
    return kw;
}

} // namespace

// ---------------------------------------------------------------------------
// The model and its axes registry

FigureSetupRw::FigureSetupRw(plot::Figure *fig, FigureSetupOwner *parent)
    : fig_(fig), axAdditional_{{QStringLiteral("frameon"), true}}, parm_(newParmContainer()), parent_(parent)
{
    if (!fig_) throw ValueError(QStringLiteral("a figure setup needs a figure"));
}

const Record &FigureSetupRw::figureparam() const
{
    return parm_.at(kFigureparam).toRecord();
}

const Value &FigureSetupRw::axesparm(const QString &axobname) const
{
    return parm_.at(kAxesparm).toRecord().at(axobname);
}

bool FigureSetupRw::hasName(const QString &axobname) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const AxesEntry &e) { return e.obname == axobname; });
}

FigureSetupRw::AxesEntry &FigureSetupRw::entry(const QString &axobname)
{
    for (AxesEntry &e : entries_)
        if (e.obname == axobname) return e;
    throw KeyError(pyQuote(axobname));
}

const FigureSetupRw::AxesEntry &FigureSetupRw::entry(const QString &axobname) const
{
    return const_cast<FigureSetupRw *>(this)->entry(axobname);
}

FigureSetupRw::AxesEntry &FigureSetupRw::entryOf(const plot::Axes *ax)
{
    for (AxesEntry &e : entries_)
        if (e.ax == ax) return e;
    throw KeyError(QStringLiteral("the axes is not registered"));
}

const FigureSetupRw::AxesEntry &FigureSetupRw::entryOf(const plot::Axes *ax) const
{
    return const_cast<FigureSetupRw *>(this)->entryOf(ax);
}

void FigureSetupRw::rebuildAxsView()
{
    axs_.clear();
    for (const AxesEntry &e : entries_) axs_.emplace_back(e.obname, e.ax);
}

void FigureSetupRw::drawIdle()
{
    fig_->draw_idle();
}

QString FigureSetupRw::addaxs(plot::Axes *ax, const QString &obname, const std::optional<QString> &axtype,
                              const Value &gsindexing)
{
    if (!ax) throw ValueError(QStringLiteral("no axes to register"));
    if (obname.isEmpty()) throw ValueError(QStringLiteral("an axes is registered under a name"));
    if (ax->get_figure() != fig_) throw ValueError(QStringLiteral("the axes belongs to another figure"));
    if (std::any_of(entries_.begin(), entries_.end(), [&](const AxesEntry &e) { return e.ax == ax; }))
        throw ValueError(QStringLiteral("the axes is registered already"));
    QString name = obname;
    while (hasName(name)) name = func::nextname(name);
    AxesEntry e;
    e.obname = name;
    e.ax = ax;
    e.axtype = axtype ? *axtype : QStringLiteral("default");
    e.gsindexing = gsindexing;
    entries_.push_back(std::move(e));
    rebuildAxsView();
    axesparmRecord().insert(name, Value());
    return name;
}

std::pair<bool, QString> FigureSetupRw::add_twinax(const QString &axobname, const QString &twinaxis)
{
    return add_twinax(axobname, twinaxis, axobname + QStringLiteral("_twin") + twinaxis);
}

std::pair<bool, QString> FigureSetupRw::add_twinax(const QString &axobname, const QString &twinaxis,
                                                   const QString &obname)
{
    AxesEntry &partner = entry(axobname);
    plot::Axes *twin = twinaxis == QLatin1String("x") ? partner.ax->twinx() : partner.ax->twiny();
    // The twin's colour cycle goes on from its partner's, so that lines drawn on it
    // later do not repeat the colours already on the partner: with a fresh cycle the
    // first line of each scale was drawn in the same colour, and nothing told the two
    // apart.
    for (size_t i = 0; i < partner.ax->get_lines().size(); ++i) twin->next_color();
    for (size_t i = 0; i < partner.ax->get_collections().size(); ++i) twin->next_patch_color();
    const Value gsindexing = partner.gsindexing;
    const QString name = addaxs(twin, obname, std::nullopt, gsindexing);
    entry(name).twinedax = std::make_pair(axobname, twinaxis);
    return {true, name};
}

plot::Axes *FigureSetupRw::axes(const QString &axobname) const
{
    return entry(axobname).ax;
}

QString FigureSetupRw::obname(const plot::Axes *ax) const
{
    return entryOf(ax).obname;
}

QString FigureSetupRw::axtype(const plot::Axes *ax) const
{
    return entryOf(ax).axtype;
}

Value FigureSetupRw::gsindexing(const plot::Axes *ax) const
{
    return entryOf(ax).gsindexing;
}

std::optional<std::pair<QString, QString>> FigureSetupRw::twinedax(const plot::Axes *ax) const
{
    return entryOf(ax).twinedax;
}

bool FigureSetupRw::isgrid() const
{
    return gs_ && gs_->ncols() * gs_->nrows() > 1;
}

std::pair<int, int> FigureSetupRw::axgs() const
{
    if (!gs_) throw ValueError(QStringLiteral("the figure has no grid spec"));
    return {gs_->nrows(), gs_->ncols()};
}

void FigureSetupRw::clear()
{
    parm_ = newParmContainer();
    entries_.clear();
    axs_.clear();
    text_ = {};
    gs_.reset();
}

// ---------------------------------------------------------------------------
// The element registry

QString FigureSetupRw::addartist(plot::Axes *ax, const QString &objname, ElementPtr obj)
{
    if (!obj) throw ValueError(QStringLiteral("no element to register"));
    AxesEntry &e = entryOf(ax);
    QString name = objname;
    while (e.names.contains(name)) {
        name = func::nextname(name);
        obj->setName(name);
    }
    e.elements.emplace_back(name, std::move(obj));
    e.names.insert(name);
    drawIdle();
    return name;
}

void FigureSetupRw::deleteartist(plot::Axes *ax, const QString &objname)
{
    AxesEntry &e = entryOf(ax);
    auto it = std::find_if(e.elements.begin(), e.elements.end(), [&](const auto &p) { return p.first == objname; });
    if (it == e.elements.end()) throw KeyError(pyQuote(objname));
    it->second->remove();
    e.names.remove(it->first);
    e.elements.erase(it);
    drawIdle();
}

void FigureSetupRw::deleteaxes(const QString &axobnameRef)
{
    const QString axobname = axobnameRef;
    if (entries_.size() < 2) throw ValueError(QStringLiteral("Only one ax exists, you could delete this figure directly!"));
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const AxesEntry &e) { return e.obname == axobname; });
    if (it == entries_.end()) throw KeyError(pyQuote(axobname));
    // The elements take off what they drew beside the axes first: a density scatter's
    // or a heat map's colour bar is an axes of its own, which stayed on the figure,
    // out of the tree and out of the figure file. One that cannot is logged; the axes
    // goes all the same.
    for (const auto &[name, el] : it->elements) {
        try {
            el->remove();
        } catch (const std::exception &e) {
            qCWarning(logger).noquote() << QStringLiteral("%1 of %2 was not taken off before its axes: %3").arg(name, axobname, errorText(e));
        }
    }
    fig_->delaxes(it->ax);
    entries_.erase(it);
    rebuildAxsView();
    axesparmRecord().remove(axobname);
    drawIdle();
}

void FigureSetupRw::deleteaxes(plot::Axes *ax)
{
    if (entries_.size() < 2) throw ValueError(QStringLiteral("Only one ax exists, you could delete this figure directly!"));
    const QString name = entryOf(ax).obname;   // a copy: the entry goes
    deleteaxes(name);
}

ElementPtr FigureSetupRw::getartist(const QString &axobname, const QString &name) const
{
    for (const auto &p : entry(axobname).elements)
        if (p.first == name) return p.second;
    throw KeyError(pyQuote(name));
}

std::optional<std::vector<ElementPtr>> FigureSetupRw::get_sameartist(const QString &axobname,
                                                                     const FigureElement &artist) const
{
    std::vector<ElementPtr> same;
    const QString kind = artist.artisttype();
    for (const auto &p : entry(axobname).elements)
        if (p.second->artisttype() == kind) same.push_back(p.second);
    if (same.empty()) return std::nullopt;
    return same;
}

QSet<QString> FigureSetupRw::get_artisttype(const QString &axobname) const
{
    QSet<QString> kinds;
    for (const auto &p : entry(axobname).elements) kinds.insert(p.second->artisttype());
    return kinds;
}

QStringList FigureSetupRw::ax_artistlist(const QString &axobname) const
{
    QStringList names;
    for (const auto &p : entry(axobname).elements) names << p.first;
    return names;
}

// ---------------------------------------------------------------------------
// Axes records

Record FigureSetupRw::get_axparm(plot::Axes *ax, const AxParmParts &parts)
{
    const AxesEntry &e = entryOf(ax);
    AxParmParts p = parts;
    if (p.autoFlags) {
        if (e.twinedax && e.twinedax->second == QLatin1String("x")) p.face = p.xaxis = false;
        if (ax->shared_x()) p.xaxis = false;
        if (e.twinedax && e.twinedax->second == QLatin1String("y")) p.face = p.yaxis = false;
        if (ax->shared_y()) p.yaxis = false;
    }
    Record rec{{QStringLiteral("type"), e.axtype}};
    if (p.face) rec.insert(QStringLiteral("faceparm"), get_axfaceparm(ax));
    if (p.xaxis) rec.insert(QStringLiteral("xaxisparm"), get_xaxisparm(ax));
    if (p.yaxis) rec.insert(QStringLiteral("yaxisparm"), get_yaxisparm(ax));
    if (p.zaxis && e.axtype == QLatin1String("3d")) rec.insert(QStringLiteral("zaxisparm"), get_zaxisparm(ax));
    axesparmRecord().insert(e.obname, rec);
    return rec;
}

void FigureSetupRw::addaxparm(plot::Axes *ax, const std::optional<Record> &parm, const AxParmParts &parts)
{
    if (parm)
        axesparmRecord().insert(entryOf(ax).obname, *parm);
    else
        get_axparm(ax, parts);
}

Value FigureSetupRw::axesparmWithLimits(const QString &axobname) const
{
    plot::Axes *ax = entry(axobname).ax;
    Value stored = axesparm(axobname);
    if (!stored.isRecord()) return stored;
    Record &rec = stored.record();
    // The label texts too: an element may rename its axis (a histogram's "Density" or
    // "Counts"), and the figure file must not give back the former name.
    if (rec.contains(QStringLiteral("xaxisparm")) && rec.at(QStringLiteral("xaxisparm")).isRecord()) {
        const auto lim = ax->get_xlim();
        Record &x = rec.at(QStringLiteral("xaxisparm")).record();
        x.insert(QStringLiteral("xlim"), List{lim.first, lim.second});
        if (x.contains(QStringLiteral("xlabel"))) x.insert(QStringLiteral("xlabel"), ax->get_xlabel());
    }
    if (rec.contains(QStringLiteral("yaxisparm")) && rec.at(QStringLiteral("yaxisparm")).isRecord()) {
        const auto lim = ax->get_ylim();
        Record &y = rec.at(QStringLiteral("yaxisparm")).record();
        y.insert(QStringLiteral("ylim"), List{lim.first, lim.second});
        if (y.contains(QStringLiteral("ylabel"))) y.insert(QStringLiteral("ylabel"), ax->get_ylabel());
    }
    // A 3-D zoom changes the z limits too.
    auto *a3 = dynamic_cast<plot::Axes3D *>(ax);
    if (a3 && rec.contains(QStringLiteral("zaxisparm")) && rec.at(QStringLiteral("zaxisparm")).isRecord()) {
        const auto lim = a3->get_zlim();
        rec.at(QStringLiteral("zaxisparm")).record().insert(QStringLiteral("zlim"), List{lim.first, lim.second});
    }
    return stored;
}

void FigureSetupRw::updateaxlim(const QString &axobname)
{
    Value &stored = axesparmRecord().at(axobname);
    if (stored.isRecord()) stored = axesparmWithLimits(axobname);
}

bool FigureSetupRw::updatelegendloc(const QString &axobname, const Value &loc)
{
    Value &stored = axesparmRecord().at(axobname);
    if (!stored.isRecord()) return false;
    Record &rec = stored.record();
    if (!rec.contains(QStringLiteral("faceparm")) || !rec.at(QStringLiteral("faceparm")).isRecord()) return false;
    rec.at(QStringLiteral("faceparm")).record().insert(QStringLiteral("lengedloc"), loc);
    return true;
}

void FigureSetupRw::updateallaxlim()
{
    for (const auto &[name, ax] : axs_) updateaxlim(name);
}

void FigureSetupRw::setaxparm(plot::Axes *ax, const Record &axesparm, const Value &oldparm)
{
    static const QString keys[] = {QStringLiteral("faceparm"), QStringLiteral("xaxisparm"), QStringLiteral("yaxisparm"),
                                   QStringLiteral("zaxisparm")};
    // Which parts change: a part that is null or absent leaves its side as it is.
    std::vector<QString> parts;
    for (const QString &k : keys) {
        const Value nv = axesparm.value(k);
        if (nv.isNull()) continue;
        if (!nv.isRecord()) throw TypeError(QStringLiteral("axesparm[%1] must be a dictionary, not %2").arg(pyQuote(k), nv.repr()));
        // A part the stored record lacks counts as changed and is written: a twin's
        // record has no face or shared axis part, and a pasted record that carries one
        // used to end the paste half done with a KeyError.
        if (oldparm.isRecord() && oldparm.toRecord().contains(k) && oldparm.toRecord().at(k) == nv) continue;
        parts.push_back(k);
    }
    if (std::find(parts.begin(), parts.end(), keys[3]) != parts.end()) axes3dOf(ax);   // only 3-D axes have z

    // Check every part and build its tickers before anything changes.
    const Record *face = nullptr;
    std::vector<AxisPlan> plans;
    for (const QString &k : parts) {
        const Record &part = axesparm.at(k).toRecord();
        if (k == keys[0]) {
            checkFace(part);
            face = &part;
        } else {
            plans.push_back(planAxis(k == keys[1]   ? AxisSide{QLatin1Char('x'), true}
                                     : k == keys[2] ? AxisSide{QLatin1Char('y'), false}
                                                    : kZSide,
                                     part));
        }
    }
    if (!face && plans.empty()) return;

    // What the axes looks like now, to go back to should the engine refuse a step.
    std::optional<Record> oldFace;
    std::vector<std::optional<AxisPlan>> undo;
    try {
        if (face) oldFace = get_axfaceparm(ax);
        for (const AxisPlan &p : plans) {
            // The way back sets the very locator and formatter the axis has now.
            AxisPlan u = planAxis(p.side, readAxis(ax, p.side));
            Axis *a = axisOf(ax, p.side);
            if (u.locator) u.locator = a->get_major_locator()->clone();
            u.formatter = a->get_major_formatter()->clone();
            undo.push_back(std::move(u));
        }
    } catch (const Error &) {
        // an axes that cannot be read back is applied without a way back
    }
    try {
        if (face) applyFace(ax, *face);
        for (AxisPlan &p : plans) applyAxis(ax, p);
    } catch (const Error &e) {
        try {
            if (oldFace) applyFace(ax, *oldFace);
            for (auto &u : undo)
                if (u) applyAxis(ax, *u);
        } catch (const Error &) {
        }
        throw ValueError(QStringLiteral("the axes record was not applied: %1").arg(e.message()));
    }
}

void FigureSetupRw::checkAxesRecord(const Record &axesparm) const
{
    for (const char *k : {"faceparm", "xaxisparm", "yaxisparm", "zaxisparm"}) {
        const Value v = axesparm.value(QLatin1String(k));
        if (v.isNull()) continue;
        if (!v.isRecord())
            throw TypeError(QStringLiteral("axesparm[%1] must be a dictionary, not %2").arg(pyQuote(QLatin1String(k)), v.repr()));
        if (QLatin1String(k) == QLatin1String("faceparm"))
            checkFace(v.toRecord());
        else if (QLatin1String(k) == QLatin1String("xaxisparm"))
            planAxis({QLatin1Char('x'), true}, v.toRecord());
        else if (QLatin1String(k) == QLatin1String("yaxisparm"))
            planAxis({QLatin1Char('y'), false}, v.toRecord());
        else
            planAxis(kZSide, v.toRecord());
    }
}

void FigureSetupRw::axsetter(const Record &newparm, const QString &axobname)
{
    plot::Axes *ax = entry(axobname).ax;
    const Value oldparm = axesparmRecord().at(axobname);
    setaxparm(ax, newparm, oldparm);
    // A title, label or tick label of the record in math the parser cannot read is
    // shown as typed (the figure would stop drawing, its file fail to open).
    showUnreadableMathAsTyped(ax);
    drawIdle();
    // Before newparm is stored: it may be the stored record itself.
    shareTickRecords(ax, newparm);
    axesparmRecord().insert(axobname, newparm);
}

// Axes sharing an axis share its ticks (the engine sets a locator or formatter on all
// of them), so the records stored for the others name the ticks just applied too.
// Else a figure reopened, or a sibling's record applied, set the former ticks on all
// of them again: ticks chosen for the bottom axes of stacked axes, or for an axes with
// a twin, were lost in the figure file.
void FigureSetupRw::shareTickRecords(plot::Axes *ax, const Record &newparm)
{
    for (const QChar c : {QLatin1Char('x'), QLatin1Char('y')}) {
        const QString part = QString(c) + QStringLiteral("axisparm");
        const Value nv = newparm.value(part);
        if (!nv.isRecord()) continue;
        const Record &applied = nv.toRecord();
        const std::vector<plot::Axes *> siblings = c == u'x' ? ax->shared_x_siblings() : ax->shared_y_siblings();
        const QString ticksKey = QString(c) + QStringLiteral("ticks");
        for (const auto &[name, other] : axs_) {
            if (other == ax || std::find(siblings.begin(), siblings.end(), other) == siblings.end()) continue;
            if (!axesparmRecord().contains(name)) continue;
            Value &stored = axesparmRecord()[name];
            if (!stored.isRecord() || !stored.toRecord().contains(part) || !stored.toRecord().at(part).isRecord()) continue;
            const Record old = stored.toRecord().at(part).toRecord();
            // The fixed ticks ("xticks") go first, as the reader puts them.
            Record rec;
            if (applied.contains(ticksKey)) rec.insert(ticksKey, applied.at(ticksKey));
            for (const auto &[k, v] : old) {
                if (k == ticksKey) continue;
                rec.insert(k, v);
            }
            for (const char *k : {"locator", "lctvalue", "fmt", "fmtvalue"}) {
                const QString key = QString(c) + QLatin1String(k);
                if (applied.contains(key)) rec.insert(key, applied.at(key));
            }
            stored.record().insert(part, rec);
        }
    }
}

// ---------------------------------------------------------------------------
// Face and axis records

Record FigureSetupRw::get_axfaceparm(plot::Axes *ax) const
{
    Record f;
    const plot::Text *title = ax->title_text();
    f.insert(QStringLiteral("title"), ax->get_title());
    f.insert(QStringLiteral("titleColor"), textColor(title));
    f.insert(QStringLiteral("fontname_tl"), title->get_fontname());
    f.insert(QStringLiteral("fontstyle_tl"), title->get_fontstyle());
    f.insert(QStringLiteral("fontweight_tl"), title->get_fontweight());
    f.insert(QStringLiteral("fontsize_tl"), title->get_fontsize());
    f.insert(QStringLiteral("axfc"), colorValue(ax->get_facecolor_value(), ax->get_facecolor()));
    const Value aspect = ax->get_aspect();
    f.insert(QStringLiteral("aspecttype"), aspect.isNumber() ? Value(QStringLiteral("square")) : aspect);
    f.insert(QStringLiteral("aspectvalue"), 1);
    for (const char *s : kSides) {
        const QString side = QString::fromLatin1(s);
        const plot::Spine *sp = ax->spines[side];
        if (!sp) throw KeyError(pyQuote(side));
        f.insert(side + QStringLiteral("width"), sp->get_linewidth());
        f.insert(side + QStringLiteral("color"), colorValue(sp->get_original_edgecolor(), sp->get_edgecolor()));
        f.insert(side + QStringLiteral("Vis"), sp->get_visible());
        f.insert(side + QStringLiteral("loc"), sp->get_position());
    }
    const plot::Legend *lg = ax->get_legend();
    const std::vector<plot::Text *> texts = lg ? lg->get_texts() : std::vector<plot::Text *>{};
    const Value frameon = axAdditional_.at(QStringLiteral("frameon"));
    if (!texts.empty()) {
        const plot::Text *t0 = texts.front();
        f.insert(QStringLiteral("lengedShow"), true);
        f.insert(QStringLiteral("lengedloc"), lg->loc_value());
        f.insert(QStringLiteral("lgframeon"), frameon);
        f.insert(QStringLiteral("fontname_lg"), t0->get_fontname());
        f.insert(QStringLiteral("fontstyle_lg"), t0->get_fontstyle());
        f.insert(QStringLiteral("fontweight_lg"), t0->get_fontweight());
        f.insert(QStringLiteral("fontsize_lg"), t0->get_fontsize());
        f.insert(QStringLiteral("lgcolor"), textColor(t0));
        f.insert(QStringLiteral("lgncol"), lg->get_ncols());
    } else {
        f.insert(QStringLiteral("lengedShow"), false);
        f.insert(QStringLiteral("lengedloc"), 0);
        f.insert(QStringLiteral("lgframeon"), frameon);
        f.insert(QStringLiteral("fontname_lg"), QStringLiteral("Times New Roman"));
        f.insert(QStringLiteral("fontstyle_lg"), QStringLiteral("normal"));
        f.insert(QStringLiteral("fontweight_lg"), QStringLiteral("normal"));
        f.insert(QStringLiteral("fontsize_lg"), 10);
        f.insert(QStringLiteral("lgcolor"), QStringLiteral("black"));
        f.insert(QStringLiteral("lgncol"), 1);
    }
    const std::vector<plot::Line2D *> grid = ax->xaxis->get_gridlines();
    if (!grid.empty()) {
        const plot::Line2D *g = grid.front();
        f.insert(QStringLiteral("gridshow"), g->get_visible());
        f.insert(QStringLiteral("gridlw"), g->get_linewidth());
        f.insert(QStringLiteral("gridls"), g->get_linestyle());
        f.insert(QStringLiteral("gridlc"), lineColor(g));
    } else {
        f.insert(QStringLiteral("gridshow"), false);
        f.insert(QStringLiteral("gridlw"), 1);
        f.insert(QStringLiteral("gridls"), QStringLiteral("--"));
        f.insert(QStringLiteral("gridlc"), QStringLiteral("grey"));
    }
    return f;
}

void FigureSetupRw::setaxfaceparm(plot::Axes *ax, const Record &faceparm)
{
    setaxparm(ax, Record{{QStringLiteral("faceparm"), faceparm}});
}

Record FigureSetupRw::get_xaxisparm(plot::Axes *ax) const
{
    return readAxis(ax, {QLatin1Char('x'), true});
}

Record FigureSetupRw::get_yaxisparm(plot::Axes *ax) const
{
    return readAxis(ax, {QLatin1Char('y'), false});
}

Record FigureSetupRw::get_zaxisparm(plot::Axes *ax) const
{
    return readAxis(ax, kZSide);
}

void FigureSetupRw::setxaxisparm(plot::Axes *ax, const Record &xaxisparm)
{
    setaxparm(ax, Record{{QStringLiteral("xaxisparm"), xaxisparm}});
}

void FigureSetupRw::setyaxisparm(plot::Axes *ax, const Record &yaxisparm)
{
    setaxparm(ax, Record{{QStringLiteral("yaxisparm"), yaxisparm}});
}

void FigureSetupRw::setzaxisparm(plot::Axes *ax, const Record &zaxisparm)
{
    setaxparm(ax, Record{{QStringLiteral("zaxisparm"), zaxisparm}});
}

QStringList FigureSetupRw::vlmlocator()
{
    return locatorTable();
}

QStringList FigureSetupRw::vlmformatter()
{
    return formatterTable();
}

// ---------------------------------------------------------------------------
// The figure record

Record FigureSetupRw::subplotsparm() const
{
    const plot::SubplotParams &sp = fig_->subplotpars();
    return Record{{QStringLiteral("autolayout"), true},  {QStringLiteral("top"), sp.top},
                  {QStringLiteral("bottom"), sp.bottom}, {QStringLiteral("left"), sp.left},
                  {QStringLiteral("right"), sp.right},   {QStringLiteral("hspace"), sp.hspace},
                  {QStringLiteral("wspace"), sp.wspace}};
}

void FigureSetupRw::setSubplotsparm(const Record &layout)
{
    const Check c(layout, QStringLiteral("subplotsparm"));
    const bool autolayout = c.at(QStringLiteral("autolayout")).truthy();
    // The automatic layout is made again at every draw, so texts and ticks edited
    // later keep their room, and a reopened figure looks as it did.
    fig_->set_tight_layout(autolayout);
    // The layout measures every text: math it cannot read is shown as typed first.
    showUnreadableMathAsTyped(*fig_);
    if (autolayout)
        fig_->tight_layout();
    else {
        checkLayout(c);
        fig_->subplots_adjust(layoutKw(layout));
    }
    drawIdle();
}

Record FigureSetupRw::getfigureparm(bool)
{
    Record r = readFigureParam();
    parm_.insert(kFigureparam, r);
    return r;
}

Record FigureSetupRw::readFigureParam() const
{
    Record r;
    const auto size = fig_->get_size_inches();
    const SizePair cm = inchtocm(SizePair{size.first, size.second});
    r.insert(QStringLiteral("figsize"), List{cm.first, cm.second});
    r.insert(QStringLiteral("facecolor"), plot::to_hex(fig_->get_facecolor(), true));
    if (isgrid()) {
        List h, w;
        for (double v : gs_->get_height_ratios()) h.push_back(v);
        for (double v : gs_->get_width_ratios()) w.push_back(v);
        r.insert(QStringLiteral("height_ratios"), h);
        r.insert(QStringLiteral("width_ratios"), w);
        if (fig_->get_suptitle()) r.insert(QStringLiteral("suptitle"), readSupText(fig_->get_suptitle()));
        if (fig_->get_supxlabel()) r.insert(QStringLiteral("supxlabel"), readSupText(fig_->get_supxlabel()));
        if (fig_->get_supylabel()) r.insert(QStringLiteral("supylabel"), readSupText(fig_->get_supylabel()));
    }
    r.update(subplotsparm());
    return r;
}

void FigureSetupRw::resizeCanvas(double widthInches, double heightInches)
{
    // As many pixels per inch as the figure has dots, where the description takes 100
    // whatever the figure's resolution: the canvas gives the figure the size of the
    // widget at its resolution, so a figure made at another resolution than 100 (the
    // settings' figdpi) shrank or grew at each canvas edit and at every reopening.
    const double dpi = fig_->get_dpi();
    if (parent_) parent_->resizeCanvas(int(std::lround(widthInches * dpi)), int(std::lround(heightInches * dpi)));
}

void FigureSetupRw::checkFigureParam(const Record &r) const
{
    const Check c(r, QStringLiteral("figureparam"));
    const std::vector<double> cm = c.numbers(QStringLiteral("figsize"), 2, 2);
    if (!(cm[0] > 0 && cm[1] > 0 && cm[0] <= kMaxFigureCm && cm[1] <= kMaxFigureCm))
        c.fail(QStringLiteral("figsize"), QStringLiteral("each side goes from above 0 to %1 cm").arg(kMaxFigureCm));
    c.color(QStringLiteral("facecolor"));
    if (isgrid()) {
        for (const char *k : {"width_ratios", "height_ratios"}) {
            const size_t n = size_t(QLatin1String(k) == QLatin1String("width_ratios") ? gs_->ncols() : gs_->nrows());
            for (double v : c.numbers(QLatin1String(k), n, n))
                if (!(v > 0)) c.fail(QLatin1String(k), QStringLiteral("ratios must be positive"));
        }
    }
    for (const char *k : {"suptitle", "supxlabel", "supylabel"})
        if (!r.value(QLatin1String(k)).isNull()) checkSupText(c, QLatin1String(k));
    // "autolayout", "alignedx" and "alignedy" count by their truth value.
    if (!c.at(QStringLiteral("autolayout")).truthy()) checkLayout(c);
}

void FigureSetupRw::applyFigureParam(const Record &r)
{
    checkFigureParam(r);   // everything is checked before the figure changes
    const Check c(r, QStringLiteral("figureparam"));
    const std::vector<double> cm = c.numbers(QStringLiteral("figsize"), 2, 2);
    std::vector<double> wr, hr;
    if (isgrid()) {
        wr = c.numbers(QStringLiteral("width_ratios"), 0, size_t(gs_->ncols()));
        hr = c.numbers(QStringLiteral("height_ratios"), 0, size_t(gs_->nrows()));
    }
    const QString supKeys[] = {QStringLiteral("suptitle"), QStringLiteral("supxlabel"), QStringLiteral("supylabel")};
    const bool autolayout = r.at(QStringLiteral("autolayout")).truthy();

    const SizePair inch = cmtoinch(SizePair{cm[0], cm[1]});
    fig_->set_size_inches(inch.first, inch.second);
    resizeCanvas(inch.first, inch.second);
    fig_->set_facecolor(r.at(QStringLiteral("facecolor")));
    if (isgrid()) {
        gs_->set_width_ratios(wr);
        gs_->set_height_ratios(hr);
        gs_->update_axes();
    }
    for (const QString &k : supKeys) {
        const Value s = r.value(k);
        if (s.isNull()) continue;
        const Record &st = s.toRecord();
        const List &pos = st.at(QStringLiteral("pos")).toList();
        Record kw{{QStringLiteral("x"), pos[0]},
                  {QStringLiteral("y"), pos[1]},
                  {QStringLiteral("ha"), st.at(QStringLiteral("ha"))},
                  {QStringLiteral("va"), st.at(QStringLiteral("va"))},
                  {QStringLiteral("color"), st.at(QStringLiteral("color"))},
                  {QStringLiteral("fontdict"), st.at(QStringLiteral("font"))}};
        // The figure's title size and weight would otherwise override the record's.
        const Record &font = st.at(QStringLiteral("font")).toRecord();
        if (font.contains(QStringLiteral("size"))) kw.insert(QStringLiteral("fontsize"), font.at(QStringLiteral("size")));
        if (font.contains(QStringLiteral("weight"))) kw.insert(QStringLiteral("fontweight"), font.at(QStringLiteral("weight")));
        const QString label = st.at(QStringLiteral("label")).toString();
        if (k == supKeys[0])
            fig_->suptitle(label, kw);
        else if (k == supKeys[1])
            fig_->supxlabel(label, kw);
        else
            fig_->supylabel(label, kw);
    }
    if (r.value(QStringLiteral("alignedx")).truthy()) fig_->align_xlabels();
    if (r.value(QStringLiteral("alignedy")).truthy()) fig_->align_ylabels();
    fig_->set_tight_layout(autolayout);
    // The layout measures every text: math it cannot read is shown as typed first.
    showUnreadableMathAsTyped(*fig_);
    if (autolayout)
        fig_->tight_layout();
    else
        fig_->subplots_adjust(layoutKw(r));
}

void FigureSetupRw::setFigureParam(const Record &newFigureParam)
{
    checkFigureParam(newFigureParam);
    const Record before = readFigureParam();
    try {
        applyFigureParam(newFigureParam);
    } catch (const Error &e) {
        // Should the engine refuse a step, the figure goes back to how it was.
        try {
            applyFigureParam(before);
        } catch (const Error &) {
        }
        throw ValueError(QStringLiteral("the figure record was not applied: %1").arg(e.message()));
    }
    drawIdle();
    parm_[kFigureparam].record().update(newFigureParam);
}

// ---------------------------------------------------------------------------
// Paste

FigureSetupCopy FigureSetupRw::copysetup() const
{
    FigureSetupCopy copy;
    const Record &axesparm = parm_.at(kAxesparm).toRecord();
    for (const AxesEntry &e : entries_) {
        FigureSetupCopy::AxesSetup a;
        a.obname = e.obname;
        a.axtype = e.axtype;
        a.axesparm = axesparm.value(e.obname);
        for (const auto &p : e.elements) a.elements.push_back({p.second->artisttype(), p.second->setupparm()});
        copy.axes.push_back(std::move(a));
    }
    copy.figureparam = figureparam();
    if (gs_) copy.grid = axgs();
    return copy;
}

void FigureSetupRw::pasteallparm(const FigureSetupCopy &source)
{
    if (source.axcount() != axcount()) return;
    // The records that will travel are checked before anything is pasted.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].axtype == source.axes[i].axtype && source.axes[i].axesparm.isRecord())
            checkAxesRecord(source.axes[i].axesparm.toRecord());
    checkFigureParam(source.figureparam);
    for (size_t i = 0; i < entries_.size(); ++i) {
        AxesEntry &e = entries_[i];
        const FigureSetupCopy::AxesSetup &src = source.axes[i];
        const size_t n = std::min(e.elements.size(), src.elements.size());
        for (size_t j = 0; j < n; ++j) {
            FigureElement &el = *e.elements[j].second;
            // An element whose record cannot be assigned (an axes note) keeps its own.
            if (el.artisttype() == src.elements[j].artisttype && el.acceptsPlotparm())
                el.setSetupparm(src.elements[j].plotparm);
        }
        // A copied axes that was never recorded has no record to give.
        if (e.axtype == src.axtype && src.axesparm.isRecord()) axsetter(src.axesparm.toRecord(), e.obname);
    }
    setFigureParam(source.figureparam);
}

void FigureSetupRw::pastecanvasparm(const FigureSetupCopy &source)
{
    const Record r = source.figureparam;
    if (!source.grid) throw ValueError(QStringLiteral("the copied figure has no grid spec"));
    if (*source.grid == axgs()) {
        setFigureParam(r);
    } else {
        qCWarning(logger).noquote() << "this two fig have different gridspec, some parm will lost";
        const Check c(r, QStringLiteral("figureparam"));
        const std::vector<double> cm = c.numbers(QStringLiteral("figsize"), 2, 2);
        if (!(cm[0] > 0 && cm[1] > 0 && cm[0] <= kMaxFigureCm && cm[1] <= kMaxFigureCm))
            c.fail(QStringLiteral("figsize"), QStringLiteral("each side goes from above 0 to %1 cm").arg(kMaxFigureCm));
        c.color(QStringLiteral("facecolor"));
        checkLayout(c);   // the margins apply whatever autolayout says
        // ... and stay: the figure stops laying itself out at every draw, which would
        // put its own margins over the pasted ones at the next draw.
        fig_->set_tight_layout(false);
        const SizePair inch = cmtoinch(SizePair{cm[0], cm[1]});
        fig_->set_size_inches(inch.first, inch.second);
        resizeCanvas(inch.first, inch.second);
        fig_->set_facecolor(r.at(QStringLiteral("facecolor")));
        fig_->subplots_adjust(layoutKw(r));
    }
    drawIdle();
    Record &mine = parm_[kFigureparam].record();
    for (const auto &[k, v] : r)
        if (mine.contains(k)) mine.insert(k, v);
}

void FigureSetupRw::pasteallaxesparm(const FigureSetupCopy &source) const
{
    if (!source.grid) throw ValueError(QStringLiteral("the copied figure has no grid spec"));
    (void)(*source.grid == axgs());
}

// ---------------------------------------------------------------------------
// Texts in math the parser cannot read

namespace {

// Math as the settings ask it while the parser reads the text, as typed while it
// cannot: the engine refuses such math at every layout and draw, so one label made
// the whole figure stop drawing (and its file, laid out once read, fail to open).
void mathOrAsTyped(plot::Text *t, const char *what)
{
    if (!t || !t->rc().flag(QStringLiteral("text.parse_math"))) return;
    const QString s = t->get_text();
    if (!plot::is_math_text(s)) return;
    const bool asTyped = !t->get_parse_math();
    // Shown as typed before: the text may have been mended since.
    if (asTyped) t->set_property(QStringLiteral("parse_math"), true);
    try {
        (void)t->window_extent(0);
    } catch (const ValueError &e) {
        t->set_property(QStringLiteral("parse_math"), false);
        if (!asTyped)
            qCWarning(logger).noquote() << QStringLiteral("the %1 %2 is math that does not parse, it is shown as typed: %3")
                                               .arg(QLatin1String(what), pyQuote(s), e.message());
    }
}

// Formatters that write only numbers, or math of their own making.
bool writesNumbersOnly(const plot::Formatter *f)
{
    if (!f) return true;
    static const QSet<QString> numeric{QStringLiteral("NullFormatter"), QStringLiteral("ScalarFormatter"),
                                       QStringLiteral("LogFormatter"), QStringLiteral("LogFormatterExponent"),
                                       QStringLiteral("LogFormatterMathtext"),
                                       QStringLiteral("LogFormatterSciNotation")};
    return numeric.contains(f->class_name());
}

// The tick labels the axis shows next, checked before they are placed: placing them
// measures them to thin out labels that run together, which the engine refuses for
// math it cannot read (the labels set here are those placing sets again).
void tickLabelsMathOrAsTyped(Axis *a, bool minor)
{
    plot::Formatter *f = minor ? a->get_minor_formatter() : a->get_major_formatter();
    if (writesNumbersOnly(f)) return;
    const std::vector<double> locs = minor ? a->get_minorticklocs() : a->get_majorticklocs();
    const QStringList labels = f->format_ticks(locs);
    const std::vector<plot::Tick *> ticks = minor ? a->get_minor_ticks(locs.size()) : a->get_major_ticks(locs.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        ticks[i]->set_label(labels.value(int(i)));
        mathOrAsTyped(ticks[i]->label1.get(), "tick label");
        mathOrAsTyped(ticks[i]->label2.get(), "tick label");
    }
}

void axisMathOrAsTyped(Axes *ax, Axis *a)
{
    if (!a) return;
    mathOrAsTyped(a->get_label(), "axis label");
    ax->unstale_viewLim();
    tickLabelsMathOrAsTyped(a, false);
    tickLabelsMathOrAsTyped(a, true);
    mathOrAsTyped(a->get_offset_text(), "axis offset text");
}

void legendMathOrAsTyped(const plot::Legend *lg)
{
    if (!lg) return;
    for (plot::Text *t : lg->get_texts()) mathOrAsTyped(t, "legend text");
    mathOrAsTyped(lg->get_title(), "legend title");
}

} // namespace

void showUnreadableMathAsTyped(plot::Axes *ax)
{
    if (!ax) return;
    for (const char *loc : {"left", "center", "right"}) mathOrAsTyped(ax->title_text(QString::fromLatin1(loc)), "title");
    axisMathOrAsTyped(ax, ax->xaxis.get());
    axisMathOrAsTyped(ax, ax->yaxis.get());
    if (auto *a3 = dynamic_cast<plot::Axes3D *>(ax)) mathOrAsTyped(a3->zaxis->get_label(), "axis label");
    legendMathOrAsTyped(ax->get_legend());
}

void showUnreadableMathAsTyped(plot::Figure &fig)
{
    for (plot::Axes *ax : fig.get_axes()) showUnreadableMathAsTyped(ax);
    mathOrAsTyped(fig.get_suptitle(), "super title");
    mathOrAsTyped(fig.get_supxlabel(), "super x label");
    mathOrAsTyped(fig.get_supylabel(), "super y label");
    for (const plot::Legend *lg : fig.legends()) legendMathOrAsTyped(lg);
}

} // namespace velmora::vlmfig
