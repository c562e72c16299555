#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "velmora/_version.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/inflineparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/apps/visualization/vlmfig/base/figurefile.h"
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"
#include "velmora/config/configparams.h"
#include "velmora/config/globalparam.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes3d.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"
#include "plot/legend.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"
#include "plot/text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velmora::vlmfig {

Q_LOGGING_CATEGORY(figlog, "velmora.apps.visualization.vlmfig.base.figure2dbase")

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("Fig2DCore", text); }

// The cell of the figure's grid a subplot spec lies in (a colour bar splits a cell
// into a grid of its own).
std::shared_ptr<plot::SubplotSpec> baseCell(const std::shared_ptr<plot::SubplotSpec> &spec)
{
    std::shared_ptr<plot::SubplotSpec> s = spec;
    while (s && s->get_gridspec()->parent()) s = s->get_gridspec()->parent();
    return s;
}

// An axes that shares its x axis with one a colour bar beside it has narrowed (the top
// histogram of a density scatter, a twin) takes the same columns of its own cell, so
// that the two x axes line up; the same for a shared y axis and a bar above or below.
// An axes with a colour bar of its own is left to it.
void alignSharedAxes(plot::Figure &fig, const std::vector<std::pair<QString, plot::Axes *>> &axs)
{
    for (const auto &[name, ax] : axs) {
        std::shared_ptr<plot::SubplotSpec> spec = ax->get_subplotspec();
        if (!spec) continue;
        const bool nested = spec->get_gridspec()->parent() != nullptr;
        if (nested) {
            // Another axes within the grid that split this axes' cell: its own colour bar.
            bool ownBar = false;
            for (plot::Axes *o : fig.get_axes()) {
                if (o == ax || !o->get_subplotspec()) continue;
                for (std::shared_ptr<plot::GridSpec> g = o->get_subplotspec()->get_gridspec(); g && !ownBar;
                     g = g->parent() ? g->parent()->get_gridspec() : nullptr)
                    ownBar = g == spec->get_gridspec();
            }
            if (ownBar) continue;
        }
        const std::shared_ptr<plot::SubplotSpec> base = baseCell(spec);
        std::shared_ptr<plot::SubplotSpec> wanted = base;
        for (const bool alongX : {true, false}) {
            plot::Axes *other = alongX ? ax->shared_x() : ax->shared_y();
            const std::shared_ptr<plot::SubplotSpec> ospec = other ? other->get_subplotspec() : nullptr;
            if (!ospec || !ospec->get_gridspec()->parent()) continue;
            const std::shared_ptr<plot::GridSpec> split = ospec->get_gridspec();
            const std::shared_ptr<plot::SubplotSpec> obase = baseCell(ospec);
            if (obase->get_gridspec() != base->get_gridspec()) continue;
            const bool sameColumns = obase->colspan_start() == base->colspan_start() && obase->colspan_stop() == base->colspan_stop();
            const bool sameRows = obase->rowspan_start() == base->rowspan_start() && obase->rowspan_stop() == base->rowspan_stop();
            if (alongX && sameColumns && split->ncols() > 1) {
                Record kw{{QStringLiteral("width_ratios"), Value(split->get_width_ratios())}};
                if (split->overrides().contains(QStringLiteral("wspace"))) kw.insert(QStringLiteral("wspace"), split->overrides().at(QStringLiteral("wspace")));
                wanted = base->subgridspec(1, split->ncols(), kw)->cell(ospec->colspan_start());
            } else if (!alongX && sameRows && split->nrows() > 1) {
                Record kw{{QStringLiteral("height_ratios"), Value(split->get_height_ratios())}};
                if (split->overrides().contains(QStringLiteral("hspace"))) kw.insert(QStringLiteral("hspace"), split->overrides().at(QStringLiteral("hspace")));
                wanted = base->subgridspec(split->nrows(), 1, kw)->cell(ospec->rowspan_start());
            }
        }
        // Nothing changes while the place is the same, so a draw does not stale the figure.
        const auto place = [](const std::shared_ptr<plot::SubplotSpec> &s) {
            const std::shared_ptr<plot::GridSpec> g = s->get_gridspec();
            return std::tuple(g->nrows(), g->ncols(), g->get_width_ratios(), g->get_height_ratios(), g->overrides(), s->num1(), s->num2(),
                              g->parent().get());
        };
        if (wanted == spec || place(wanted) == place(spec)) continue;
        ax->set_subplotspec(wanted);
    }
}

const QString kFigure = QStringLiteral("Figure");

// A setting of the "matplotlib" section as a number (texts are converted). A setting
// the file lacks takes its shipped default: without it no figure window could be made
// at all. A value that is no positive number is refused.
double settingNumber(const Record *section, const QString &key, double fallback)
{
    if (!section || !section->contains(key)) return fallback;
    const Value &v = section->at(key);
    if (v.isNumber()) return v.toDouble();
    bool ok = false;
    const double d = v.asString().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d <= 0)
        throw ValueError(QStringLiteral("matplotlib/%1: %2 is no positive number").arg(key, v.repr()));
    return d;
}

// The parameters of a new figure: the configured style and the rc file over it (the
// window's defautrcparm sets the font embedding over both).
plot::RcParams figureParams(const Record *section)
{
    plot::RcParams rc = plot::RcParams::defaults();
    // A name, or the list of one name that the main window's plot-style choice stores.
    const Value fallback(QStringLiteral("default"));
    rc.use_style_value(section ? section->value(QStringLiteral("pltstyle"), fallback) : fallback);
    if (section && section->contains(QStringLiteral("mplrcpath"))) {
        const QString path = section->at(QStringLiteral("mplrcpath")).asString();
        if (!path.isEmpty()) {
            try {
                rc.read_rc_file(path);
            } catch (const std::exception &e) {
                logging::printLine(errorText(e));
            }
        }
    }
    return rc;
}

List pairList(int a, int b) { return List{a, b}; }

std::pair<int, int> intPair(const Value &v, const QString &what)
{
    if (!v.isList() || v.toList().size() != 2 || !v.toList()[0].isInt() || !v.toList()[1].isInt())
        throw FormatError(QStringLiteral("%1 must be a pair of whole numbers, not %2").arg(what, v.repr()));
    return {int(v.toList()[0].toInt()), int(v.toList()[1].toInt())};
}

std::vector<double> ratios(const Value &v, int n, const QString &what)
{
    if (v.isNull()) return std::vector<double>(size_t(n), 1.0);
    std::vector<double> out;
    if (v.isArray()) {
        out = v.toArray();
    } else if (v.isList()) {
        for (const Value &x : v.toList()) {
            if (!x.isNumber()) throw FormatError(QStringLiteral("%1 holds %2").arg(what, x.repr()));
            out.push_back(x.toDouble());
        }
    } else {
        throw FormatError(QStringLiteral("%1 must be a list of numbers").arg(what));
    }
    if (int(out.size()) != n) throw FormatError(QStringLiteral("%1 must hold %2 numbers").arg(what).arg(n));
    for (double d : out)
        if (!std::isfinite(d) || d <= 0) throw FormatError(QStringLiteral("%1 must be positive").arg(what));
    return out;
}

// The text box edits an element's text through this.
class TextOf : public TextElement {
public:
    explicit TextOf(VlmArtistPtr e) : element(std::move(e)) {}
    QString get_text() const override
    {
        const Value v = element->plotparm().value(QStringLiteral("value"));
        return v.isRecord() ? v.toRecord().value(QStringLiteral("text")).asString() : QString();
    }
    VlmArtistPtr element;
};


// A title or axis label in math text the parser cannot read ("$\\frac{1$") is laid out
// only when drawn, so it made every later drawing of the figure fail: the window went
// blank, and the figure saved so reopened blank. Such a text of an axes editor's record
// is refused with the parser's reason (ValueError) before anything is set.
void requireDrawableTexts(const Record &r, const plot::RcParams &rc)
{
    for (const auto &[k, v] : r) {
        if (v.isRecord()) {
            requireDrawableTexts(v.toRecord(), rc);
            continue;
        }
        if (!v.isText() || !(k == u"title" || k == u"xlabel" || k == u"ylabel" || k == u"zlabel")) continue;
        if (rc.flag(QStringLiteral("text.parse_math"))) plot::require_drawable_math(v.asString(), QStringLiteral("text"), rc);
    }
}

// The stored axes record with the parts an axes editor hands over put in its place (the
// rest, its kind, stays). Which tick labels show ("xtl_show", "ytl_show") is no field of
// the editor: it is kept from the stored part, so that an OK of the axes settings does
// not bring back the tick labels a figure hides on the inner axes of a shared axis.
Record withEditorParts(Record stored, const Record &parts)
{
    for (const auto &[k, v] : parts) {
        Value part = v;
        const Value &old = stored.value(k);
        if (part.isRecord() && old.isRecord())
            for (const QString &key : {QStringLiteral("xtl_show"), QStringLiteral("ytl_show")})
                if (old.toRecord().contains(key) && !part.toRecord().contains(key))
                    part.record().insert(key, old.toRecord().at(key));
        stored.insert(k, part);
    }
    return stored;
}

// The first text `check` gives for the x, y and z axis records among an editor's parts
// (each with its letter), or empty.
QString firstAxisText(const Record &parts, const std::function<QString(const QString &l, const Record &r)> &check)
{
    for (const char *letter : {"x", "y", "z"}) {
        const QString l = QLatin1String(letter);
        const Value &axis = parts.value(l + QStringLiteral("axisparm"));
        if (!axis.isRecord()) continue;
        if (QString text = check(l, axis.toRecord()); !text.isEmpty()) return text;
    }
    return {};
}

// The axis of the editor's parts that asks for fixed ticks without tick positions, or
// empty. The editor hands fixed positions over only from an axis that has them, so
// "FixedLocator" chosen for an axis with automatic ticks comes without them, and the
// model refused the record with a bare missing key ("xaxisparm has no key 'xticks'").
// The dialog says it in words instead, before anything is applied.
QString axisWithoutFixedTicks(const Record &parts)
{
    return firstAxisText(parts, [](const QString &l, const Record &r) {
        return r.value(l + QStringLiteral("locator")).asString() == u"FixedLocator" && !r.contains(l + QStringLiteral("ticks"))
                   ? l
                   : QString();
    });
}

QString noFixedTicksText(const QString &axis)
{
    return tr2("The %1 axis has automatic ticks, so \"FixedLocator\" has no tick positions to keep for it. "
               "Choose another locator for the %1 axis; nothing was applied.")
        .arg(axis);
}

// The words for a major tick count of 0 where the locator needs at least one, or empty:
// MaxNLocator's intervals (the y and z tabs' box goes down to 0) and LogLocator's ticks.
// The model refused such a count with its record path ("yaxisparm['ylctvalue']['nbins']:
// 0 is outside 1 to 1000"), and matplotlib cannot place ticks with it (a division by
// zero); the dialog says it in words. The minor count is not looked at: no axis takes
// the minor locator of the editor, and choosing MaxNLocator puts it at 0.
QString zeroTickCountText(const Record &parts)
{
    return firstAxisText(parts, [](const QString &l, const Record &r) {
        const QString kind = r.value(l + QStringLiteral("locator")).asString();
        const Value &params = r.value(l + QStringLiteral("lctvalue"));
        const QString key = kind == u"MaxNLocator" ? QStringLiteral("nbins")
                            : kind == u"LogLocator" ? QStringLiteral("numticks")
                                                    : QString();
        if (key.isEmpty() || !params.isRecord()) return QString();
        const Value &count = params.toRecord().value(key);
        if (!count.isNumber() || count.toDouble() != 0) return QString();
        return tr2("The %1 axis's major ticks need a count of at least 1: \"%2\" cannot place ticks with 0. "
                   "Set a count of 1 or more; nothing was applied.")
            .arg(l, kind);
    });
}

// The words for a log or symmetrical-log axis whose base is 1 or less (the base boxes
// go down to 0), or for a symmetrical-log axis whose linear range (linthresh) is 0 or
// less (its box starts at 0.00, so choosing "SymmetricalLogLocator" alone met this), or
// empty. The model refused them with their record path ("yaxisparm['ylctvalue']
// ['linthresh']: must be positive").
QString symlogRangeText(const Record &parts)
{
    return firstAxisText(parts, [](const QString &l, const Record &r) {
        const QString kind = r.value(l + QStringLiteral("locator")).asString();
        if (kind != u"LogLocator" && kind != u"SymmetricalLogLocator") return QString();
        const Value &params = r.value(l + QStringLiteral("lctvalue"));
        const Record none;
        const Record &p = params.isRecord() ? params.toRecord() : none;
        const Value &base = p.value(QStringLiteral("base"));
        if (base.isNumber() && !(base.toDouble() > 1))
            return tr2("The %1 axis's \"%2\" needs a base larger than 1, not %3. Set the base; nothing was applied.")
                .arg(l, kind, base.isInt() ? QString::number(base.toInt()) : formatPyFloat(base.toDouble()));
        const Value &linthresh = p.value(QStringLiteral("linthresh"));
        if (kind == u"SymmetricalLogLocator" && linthresh.isNumber() && !(linthresh.toDouble() > 0))
            return tr2("The %1 axis's \"SymmetricalLogLocator\" needs a linear range around 0 (linthresh) larger "
                       "than 0, not %2. Set the linear range; nothing was applied.")
                .arg(l, formatPyFloat(linthresh.toDouble()));
        return QString();
    });
}

// The words for "PercentFormatter" with 0 as the value that is 100 % (its box goes down
// to 0), or empty; the model refused it with its record path
// ("xaxisparm['xfmtvalue']['xmax']: must not be 0").
QString percentOfZeroText(const Record &parts)
{
    return firstAxisText(parts, [](const QString &l, const Record &r) {
        if (r.value(l + QStringLiteral("fmt")).asString() != u"PercentFormatter") return QString();
        const Value &params = r.value(l + QStringLiteral("fmtvalue"));
        const Value &xmax = params.isRecord() ? params.toRecord().value(QStringLiteral("xmax")) : Value();
        if (xmax.isNumber() && xmax.toDouble() == 0)
            return tr2("The %1 axis's \"PercentFormatter\" needs a value other than 0 to stand for 100 %. "
                       "Set it; nothing was applied.")
                .arg(l);
        return QString();
    });
}

// Whether the engine takes v for a colour, as the model checks it.
bool takenForColour(const Value &v)
{
    try {
        plot::to_rgba(v);
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace

// The words of the ratio and super-text colour refusals, for the translation (tr2
// looks them up).
[[maybe_unused]] const char *const kRatioTexts[] = {
    QT_TRANSLATE_NOOP("Fig2DCore", "The colour %1 of the super title is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."),
    QT_TRANSLATE_NOOP("Fig2DCore", "The colour %1 of the super x label is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."),
    QT_TRANSLATE_NOOP("Fig2DCore", "The colour %1 of the super y label is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."),
    QT_TRANSLATE_NOOP("Fig2DCore", "The height ratios of the grid's rows must each be larger than 0, not %1. Nothing was applied."),
    QT_TRANSLATE_NOOP("Fig2DCore", "The width ratios of the grid's columns must each be larger than 0, not %1. Nothing was applied.")};

QString Fig2DCore::canvasRefusal(const Record &figureparam)
{
    // Edges that cross were refused by the model with their record path ("ValueError:
    // figureparam['bottom']: bottom must be less than top"), in English whatever the
    // interface's language; a top typed as the size of the top margin (0.1) is the usual
    // way to meet it, so the words say what the fields mean.
    // A width or height of 0 (the size boxes go down to 0.00) was refused by the model
    // as "figureparam['figsize']: each side goes from above 0 to 500 cm", in English
    // whatever the interface's language. matplotlib takes the size and then fails to
    // draw the figure.
    const Value &size = figureparam.value(QStringLiteral("figsize"));
    if (size.isList() && size.toList().size() == 2 && size.toList()[0].isNumber() && size.toList()[1].isNumber()) {
        const double width = size.toList()[0].toDouble(), height = size.toList()[1].toDouble();
        if (!(width > 0 && height > 0))
            return tr2("The width and the height of the figure must each be larger than 0 cm, not %1 cm by %2 cm. "
                       "Nothing was applied.")
                .arg(formatPyFloat(width), formatPyFloat(height));
    }
    // A face colour typed as no colour (a slip, or the field emptied) was refused as
    // "ValueError: figureparam['facecolor']: 'notacolour' is not a colour", in English
    // whatever the interface's language.
    if (figureparam.contains(QStringLiteral("facecolor"))) {
        const Value &fc = figureparam.at(QStringLiteral("facecolor"));
        if (!takenForColour(fc))
            return tr2("The face colour %1 is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey "
                       "level from 0 to 1 (\"0.5\"). Nothing was applied.")
                .arg(fc.repr());
    }
    // The same for the colour of a super title or label ("figureparam['suptitle']
    // ['color']: ... is not a colour").
    for (const auto &[key, text] :
         {std::pair{"suptitle", "The colour %1 of the super title is not a colour: give a name (\"white\"), a hex code "
                                "(\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."},
          std::pair{"supxlabel", "The colour %1 of the super x label is not a colour: give a name (\"white\"), a hex code "
                                 "(\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."},
          std::pair{"supylabel", "The colour %1 of the super y label is not a colour: give a name (\"white\"), a hex code "
                                 "(\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."}}) {
        const Value &part = figureparam.value(QLatin1String(key));
        if (!part.isRecord() || !part.toRecord().contains(QStringLiteral("color"))) continue;
        const Value &colour = part.toRecord().at(QStringLiteral("color"));
        if (!takenForColour(colour)) return tr2(text).arg(colour.repr());
    }
    // A grid's height or width ratio of 0 or less (the ratio cells go down to 0) was
    // refused as "figureparam['width_ratios']: ratios must be positive".
    for (const auto &[key, text] : {std::pair{"height_ratios", "The height ratios of the grid's rows must each be larger "
                                                               "than 0, not %1. Nothing was applied."},
                                    std::pair{"width_ratios", "The width ratios of the grid's columns must each be larger "
                                                              "than 0, not %1. Nothing was applied."}}) {
        const Value &ratios = figureparam.value(QLatin1String(key));
        if (!ratios.isList()) continue;
        for (const Value &v : ratios.toList())
            if (v.isNumber() && !(v.toDouble() > 0))
                return tr2(text).arg(v.isInt() ? QString::number(v.toInt()) : formatPyFloat(v.toDouble()));
    }
    // Laid out automatically, the figure takes no margins from the record, and the model
    // checks none.
    if (figureparam.value(QStringLiteral("autolayout")).truthy()) return {};
    const Value &l = figureparam.value(QStringLiteral("left")), &r = figureparam.value(QStringLiteral("right"));
    const Value &b = figureparam.value(QStringLiteral("bottom")), &t = figureparam.value(QStringLiteral("top"));
    if (b.isNumber() && t.isNumber() && !(b.toDouble() < t.toDouble()))
        return tr2("The bottom edge of the axes (%1) must lie below the top edge (%2): \"bottom\" and \"top\" are "
                   "positions measured from the bottom of the figure, from 0 to 1. Nothing was applied.")
            .arg(formatPyFloat(b.toDouble()), formatPyFloat(t.toDouble()));
    if (l.isNumber() && r.isNumber() && !(l.toDouble() < r.toDouble()))
        return tr2("The left edge of the axes (%1) must lie left of the right edge (%2): \"left\" and \"right\" are "
                   "positions measured from the left of the figure, from 0 to 1. Nothing was applied.")
            .arg(formatPyFloat(l.toDouble()), formatPyFloat(r.toDouble()));
    return {};
}

QString Fig2DCore::axesPartsRefusal(const Record &parts)
{
    // A colour typed as no colour (a title, face, spine, legend, grid, axis label, tick
    // or tick label colour) was refused by the model with its record path ("ValueError:
    // faceparm['titleColor']: 'blu' is not a colour"), in English whatever the
    // interface's language.
    for (const auto &[part, record] : parts) {
        if (!record.isRecord()) continue;
        const Record &r = record.toRecord();
        for (const auto &[key, value] : r) {
            // The legend's and the grid's colours count only while they are shown, as
            // the model reads them.
            if ((key == u"lgcolor" && !r.value(QStringLiteral("lengedShow")).truthy())
                || (key == u"gridlc" && !r.value(QStringLiteral("gridshow")).truthy()))
                continue;
            const bool colour = key == u"titleColor" || key == u"axfc" || key == u"lgcolor" || key == u"gridlc"
                || key == u"topcolor" || key == u"bottomcolor" || key == u"leftcolor" || key == u"rightcolor"
                || key.startsWith(QLatin1String("fontcolor_")) || key.startsWith(QLatin1String("color_"));
            if (colour && !takenForColour(value))
                return tr2("The colour %1 is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey "
                           "level from 0 to 1 (\"0.5\"). Nothing was applied.")
                    .arg(value.repr());
        }
    }
    if (const QString axis = axisWithoutFixedTicks(parts); !axis.isEmpty()) return noFixedTicksText(axis);
    if (const QString why = zeroTickCountText(parts); !why.isEmpty()) return why;
    if (const QString why = symlogRangeText(parts); !why.isEmpty()) return why;
    return percentOfZeroText(parts);
}

// ---- node names -------------------------------------------------------------------

QString encodeNodeName(const QString &name)
{
    if (name.isEmpty()) return QStringLiteral("%00");
    if (name == u".") return QStringLiteral("%2E");
    QString out;
    for (const QChar c : name) {
        if (c == u'%') out += QStringLiteral("%25");
        else if (c == u'/') out += QStringLiteral("%2F");
        else out += c;
    }
    return out;
}

QString decodeNodeName(const QString &node)
{
    if (!node.contains(u'%')) return node;
    if (node == u"%00") return QString();
    QString out;
    for (int i = 0; i < node.size(); ++i) {
        if (node[i] == u'%' && i + 2 < node.size() + 0 && i + 2 <= node.size() - 1) {
            const QString hex = node.mid(i + 1, 2).toUpper();
            if (hex == u"25") { out += u'%'; i += 2; continue; }
            if (hex == u"2F") { out += u'/'; i += 2; continue; }
            if (hex == u"2E") { out += u'.'; i += 2; continue; }
        }
        out += node[i];
    }
    return out;
}

// ---- construction -----------------------------------------------------------------

Fig2DCore::Fig2DCore(QWidget *parent) : FigWidget(parent), figversion(get_versions())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setContextMenuPolicy(Qt::CustomContextMenu);
    skinstyle = vlmtheme().icostyle();
    tag = Record{{QStringLiteral("widgettype"), QStringLiteral("figure")}};

    const Record *section = baseconfig().section(QStringLiteral("matplotlib"));
    const double width = settingNumber(section, QStringLiteral("figwidth"), 12);
    const double height = settingNumber(section, QStringLiteral("figheight"), 10);
    creatfig({width / 2.54, height / 2.54});
    defautrcparm();
    treemenu = new QMenu(figtree);
    addtreeaction();
    retranslate();
    applyActionIcons();

    connect(figtree, &FigTreeWidget::startcopyrtist, this, [this](const TreeSelection &s) {
        try {
            copyartist(s);
        } catch (const std::exception &e) {
            qCCritical(figlog).noquote() << QStringLiteral("the element could not be copied: %1").arg(errorText(e));
        }
    });
    connect(figtree, &FigTreeWidget::stopcopyrtist, this, [this](const TreeSelection &s) {
        try {
            pasteartist(s);
        } catch (const std::exception &e) {
            qCCritical(figlog).noquote() << QStringLiteral("the element could not be pasted: %1").arg(errorText(e));
        }
    });
    connect(figtree, &QTreeWidget::itemDoubleClicked, this, [this] { on_item_double_clicked(); });
    connect(figtree, &QWidget::customContextMenuRequested, this, [this] { figtreecustomMenu(); });
    treeupdate();
}

void Fig2DCore::creatfig(std::pair<double, double> figsize)
{
    const Record *section = baseconfig().section(QStringLiteral("matplotlib"));
    const double dpi = settingNumber(section, QStringLiteral("figdpi"), 100);
    fig_ = std::make_unique<plot::Figure>(
        Record{{QStringLiteral("figsize"), List{figsize.first, figsize.second}}, {QStringLiteral("dpi"), std::round(dpi)}},
        figureParams(section));

    canvas_ = new plot::FigureCanvas(fig_.get());
    toolbar_ = new figureeditwidget::FigToolbar(canvas_, this);
    verticalLayout->addWidget(toolbar_);
    canvas_->mpl_connect(QStringLiteral("button_press_event"), [this](const plot::CanvasEvent &e) { onclick(e); });
    canvas_->mpl_connect(QStringLiteral("pick_event"), [this](const plot::CanvasEvent &e) { on_pick_event(e); });
    canvas_->mpl_connect(QStringLiteral("button_release_event"),
                         [this](const plot::CanvasEvent &e) { on_release_event(e); });
    canvas_->mpl_connect(QStringLiteral("motion_notify_event"), [this](const plot::CanvasEvent &e) { on_move_event(e); });
    canvas_->mpl_connect(QStringLiteral("key_press_event"), [this](const plot::CanvasEvent &e) { on_key_event(e); });
    canvas_->setFocusPolicy(Qt::ClickFocus);
    scrollArea->setWidgetResizable(false);
    scrollArea->setWidget(canvas_);
    // The right button's press reaches the canvas's handlers, which open the canvas
    // menu or leave the press to the navigation (Pan zooms with it).
    canvas_->setContextMenuPolicy(Qt::PreventContextMenu);

    figmenu = new QMenu(canvas_);
    actioncontainer.clear();
    addfigction();
    addtoolbaraction();
    figmenu->addAction(actioncontainer.value(QStringLiteral("actionSetup")));
    toolbar_->addAction(actioncontainer.value(QStringLiteral("actionrefreash")));
    toolbar_->addlocallabel();
    setupio_ = std::make_unique<FigureSetupRw>(fig_.get(), this);
    // The margins of the subplot dialog go into the figure record as the canvas
    // setter's would (automatic: the figure's own layout again). Set on the figure
    // alone they told the project nothing, and the record, which asks for the
    // automatic layout when it is read, had a saved figure reopen laid out anew.
    connect(toolbar_, &figureeditwidget::FigToolbar::subplotsAdjusted, this, [this](bool automatic) {
        Record r = setupio_->figureparam();
        if (r.empty()) r = setupio_->getfigureparm(setupio_->isgrid());
        const plot::SubplotParams &sp = fig_->subplotpars();
        r.insert(QStringLiteral("autolayout"), automatic);
        const std::pair<const char *, double> margins[] = {{"top", sp.top},     {"bottom", sp.bottom},
                                                           {"left", sp.left},   {"right", sp.right},
                                                           {"hspace", sp.hspace}, {"wspace", sp.wspace}};
        for (const auto &[key, value] : margins) r.insert(QString::fromLatin1(key), value);
        try {
            setupio_->setFigureParam(r);
        } catch (const std::exception &e) {
            logging::printLine(errorText(e), logging::Console::Err);
            warn(tr2("Warning"), errorText(e));
        }
    });
    // A figure lays itself out at every draw, as its record's automatic layout says
    // until the user turns it off: a label or tick edited later gets its room, and the
    // figure reopened from a file is laid out as it was shown.
    fig_->set_tight_layout(true);
    // Every change asks for a redraw: the legends follow it at once, and again just
    // before the canvas draws.
    // A change asks for it: the project holding the window learns of it (editedSignal),
    // as it learns of a table window's edits; a redraw that changes nothing (the refresh,
    // a pick let go where it was) asks the canvas alone.
    fig_->set_draw_idle_callback([this] {
        syncLegends();
        alignSharedAxes(*fig_, setupio_->axs());
        if (canvas_) canvas_->draw_idle();
        emit editedSignal();
    });
    canvas_->set_before_draw([this] {
        syncLegends();
        alignSharedAxes(*fig_, setupio_->axs());
        // Texts whose math the parser cannot read (a column name, a stored label) are
        // shown as typed: the engine refuses them at every draw, the canvas stayed blank.
        showUnreadableMathAsTyped(*fig_);
    });
}

void Fig2DCore::defautrcparm()
{
    // Fonts embedded as TrueType in PDF and PostScript, texts kept as texts in SVG.
    const std::pair<const char *, Value> embedding[] = {
        {"pdf.fonttype", 42}, {"ps.fonttype", 42}, {"svg.fonttype", QStringLiteral("none")}};
    for (const auto &[key, value] : embedding) {
        try {
            fig_->rcParams().set(QString::fromLatin1(key), value);
        } catch (const std::exception &) {
            // A key the engine does not keep: its output does what the key asks.
        }
    }
}

void Fig2DCore::clear()
{
    dragged_.reset();
    draggedLegend_ = nullptr;
    picked_.reset();
    for (plot::Axes *ax : fig_->get_axes()) canvas_->forget_axes(ax);
    fig_->clear();
    setupio_->clear();
    treeupdate();
}

Fig2DCore::~Fig2DCore()
{
    if (fig_) fig_->set_draw_idle_callback(nullptr);
    if (canvas_) canvas_->set_before_draw(nullptr);
    // The elements go before the figure that holds their drawings.
    dragged_.reset();
    setupio_.reset();
    // The toolbar and the canvas go before the figure they show.
    delete toolbar_;
    toolbar_ = nullptr;
    if (canvas_) {
        scrollArea->takeWidget();
        delete canvas_;
        canvas_ = nullptr;
    }
}

// ---- document window ----------------------------------------------------------------

void Fig2DCore::closeEvent(QCloseEvent *e)
{
    if (askClose(e)) finishClose(e);
}

void Fig2DCore::resizeCanvas(int width, int height)
{
    if (canvas_) canvas_->resize(width, height);
}

// The engine's refusals in the text are said in the interface's language.
void Fig2DCore::warn(const QString &title, const QString &text) { QMessageBox::warning(this, title, engineWords(text)); }

// ---- grid and registry -----------------------------------------------------------------

std::shared_ptr<plot::GridSpec> Fig2DCore::setgrid(int rows, int cols)
{
    auto gs = fig_->add_gridspec(rows, cols);
    setupio_->setGridspec(gs);
    return gs;
}

plot::Axes *Fig2DCore::addsubplot(const QString &obname, int r0, int r1, int c0, int c1, const QString &axtype)
{
    auto gs = setupio_->gridspecs();
    if (!gs) gs = setgrid(std::max(1, r1), std::max(1, c1));
    plot::Axes *ax = fig_->add_subplot(gs->span(r0, r1, c0, c1));
    addaxs(ax, obname, axtype,
           Record{{QStringLiteral("row"), r1 - r0 == 1 ? pairList(r0, r0) : pairList(r0, r1)},
                  {QStringLiteral("col"), c1 - c0 == 1 ? pairList(c0, c0) : pairList(c0, c1)}});
    return ax;
}

QString Fig2DCore::addaxs(plot::Axes *ax, const QString &obname, const std::optional<QString> &axtype,
                          const Value &gsindexing)
{
    const QString name = setupio_->addaxs(ax, obname, axtype, gsindexing);
    treeupdate();
    return name;
}

void Fig2DCore::syncLegends() const
{
    if (!setupio_ || !fig_) return;
    // Only axes the figure still holds (the registry may lag behind while the window
    // empties the figure).
    const std::vector<plot::Axes *> live = fig_->get_axes();
    for (const auto &[axname, ax] : setupio_->axs()) {
        if (std::find(live.begin(), live.end(), ax) == live.end()) continue;
        plot::Legend *lg = ax->get_legend();
        // A legend given its own handles (a builder's) keeps them.
        if (!lg || !lg->auto_entries()) continue;
        std::vector<VlmArtistPtr> overlays;
        for (const QString &n : setupio_->ax_artistlist(axname))
            if (VlmArtistPtr el = element(axname, n); el && el->isOverlay()) overlays.push_back(el);
        QStringList labels;
        const std::vector<plot::LegendHandle> all = ax->legend_entries(labels);
        std::vector<plot::LegendHandle> keep;
        QStringList keptLabels;
        for (size_t i = 0; i < all.size(); ++i) {
            const plot::Artist *a = all[i].artist;
            const bool overlay = a && std::any_of(overlays.begin(), overlays.end(),
                                                  [a](const VlmArtistPtr &el) { return el->drew(a); });
            if (overlay) continue;
            keep.push_back(all[i]);
            keptLabels << labels[int(i)];
        }
        lg->set_entries(std::move(keep), keptLabels);
    }
}

void Fig2DCore::treeupdate()
{
    std::vector<std::pair<QString, QStringList>> registry;
    for (const auto &[name, ax] : setupio_->axs()) registry.emplace_back(name, setupio_->ax_artistlist(name));
    treeInit(registry);
}

std::optional<QString> Fig2DCore::addtwinax(const QString &twinaxis)
{
    // Nothing selected, or only the "Figure" node: there is no axes to twin.
    const std::optional<QString> base = getcurrentTreeSelected().axes();
    if (!base) return std::nullopt;
    if (twinaxis == u"y") logging::printLine(*base);
    // Only a plain axes takes a twin (a 3-D or polar one took a plain axes laid over
    // it), and only one of each kind (a second came under another name).
    if (setupio_->axtype(setupio_->axes(*base)) != u"default") {
        warn(tr2("Error"), tr2("This type axes don't support twin axis!"));
        return std::nullopt;
    }
    const QString twinName = *base + QStringLiteral("_twin") + twinaxis;
    if (std::any_of(setupio_->axs().begin(), setupio_->axs().end(), [&](const auto &a) { return a.first == twinName; })) {
        warn(tr2("Waraing"), twinaxis == u"x" ? tr2("It seems have already a twinx exist")
                                               : tr2("It seems have already a twiny exist"));
        return std::nullopt;
    }
    const auto [ok, name] = setupio_->add_twinax(*base, twinaxis);
    (void)ok;
    treeupdate();
    figtree->setCurrentItem(mapobjtoitem(name));
    // The twin's new axis takes room beside its axes: the layout makes it, so that its
    // ticks do not run into the neighbouring axes. Margins the user set (the figure
    // laying itself out no more) stay: the layout put its own over them, and the record
    // saved still held the user's.
    if (fig_->get_tight_layout()) fig_->tight_layout();
    fig_->draw_idle();
    return name;
}

QString Fig2DCore::addartist(plot::Axes *ax, const VlmArtistPtr &artist)
{
    artist->setAxobname(setupio_->obname(ax));
    const QString name = setupio_->addartist(ax, artist->name(), artist);
    // The new element's node is added to the tree, which was made anew at every
    // element: a figure of a few thousand series (a labelled scatter of many label
    // values) took minutes to build, the window frozen (6000 series: 47 s).
    if (!treeAppend(artist->axobname(), name)) treeupdate();
    figtree->setCurrentItem(mapobjtoitem(artist->axobname(), name));
    return name;
}

VlmArtistPtr Fig2DCore::element(const QString &axobname, const QString &name) const
{
    return std::dynamic_pointer_cast<VlmArtist>(setupio_->getartist(axobname, name));
}

std::map<QString, std::vector<FitColumn>> Fig2DCore::getfittingdata() const
{
    std::map<QString, std::vector<FitColumn>> out;
    for (const auto &[axname, ax] : setupio_->axs()) {
        for (const QString &n : setupio_->ax_artistlist(axname)) {
            const VlmArtistPtr el = element(axname, n);
            if (!el) continue;
            if (auto cols = el->fitobjdata()) out.emplace(axname + QLatin1Char('_') + n, std::move(*cols));
        }
    }
    return out;
}

void Fig2DCore::deleteartist(const QString &axobname, const QString &name)
{
    const ElementPtr el = setupio_->getartist(axobname, name);
    if (dragged_ && dragged_ == el) dragged_.reset();
    setupio_->deleteartist(setupio_->axes(axobname), name);
    treeupdate();
    expandall();
}

namespace {

// Twins made from this axes, and twins made from those in turn: they go with it.
QStringList twinsMadeFrom(const FigureSetupRw &setupio, const QString &axobname)
{
    QStringList twins;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[name, other] : setupio.axs()) {
            const auto tw = setupio.twinedax(other);
            if (tw && (tw->first == axobname || twins.contains(tw->first)) && !twins.contains(name)) {
                twins << name;
                grew = true;
            }
        }
    }
    return twins;
}

} // namespace

void Fig2DCore::deleteaxes(const QString &axobname)
{
    plot::Axes *ax = setupio_->axes(axobname);
    // Twins made from this axes go with it, and twins made from those in turn: a twin
    // of a twin left behind named a partner that was gone, and its figure file did
    // not read back.
    const QStringList twins = twinsMadeFrom(*setupio_, axobname);
    if (setupio_->axcount() - twins.size() < 2)
        throw ValueError(QStringLiteral("Only one ax exists, you could delete this figure directly!"));
    // The toolbar's view history forgets them, so Back and Home put no limits of
    // theirs on the axes that stay.
    for (const QString &t : twins) {
        canvas_->forget_axes(setupio_->axes(t));
        setupio_->deleteaxes(t);
    }
    if (dragged_) dragged_.reset();
    canvas_->forget_axes(ax);
    setupio_->deleteaxes(ax);
    treeupdate();
    expandall();
}

void Fig2DCore::deleteSelectedElement()
{
    // Only an element node names an element; any other selection deletes nothing.
    const TreeSelection s = getcurrentTreeSelected();
    if (!s.rootitem || !s.childitem || *s.rootitem == kFigure) return;
    // An element that shows data goes only after asking, as an axes does.
    const VlmArtistPtr el = element(*s.rootitem, *s.childitem);
    if ((!el || !el->isOverlay())
        && QMessageBox::question(this, tr2("delete artist"), tr2("Delete the element %1 and the data it shows?").arg(*s.childitem))
               != QMessageBox::Yes)
        return;
    deleteartist(*s.rootitem, *s.childitem);
}

void Fig2DCore::deleteSelectedAxes()
{
    const std::optional<QString> ax = getcurrentTreeSelected().axes();
    if (!ax) return;
    // A deletion that would be refused is refused before the question: asking and
    // then refusing after Yes was a plain fault.
    if (setupio_->axcount() - twinsMadeFrom(*setupio_, *ax).size() < 2) {
        warn(tr2("Warning"), tr2("Only one ax exists, you could delete this figure directly!"));
        return;
    }
    if (QMessageBox::question(this, tr2("delete Axes"), tr2("Delete the axes %1 and all it holds?").arg(*ax))
        != QMessageBox::Yes)
        return;
    try {
        deleteaxes(*ax);
    } catch (const ValueError &) {
        warn(tr2("Warning"), tr2("Only one ax exists, you could delete this figure directly!"));
    }
}

// ---- texts, notes, lines, spans ----------------------------------------------------------

ItemNameSource geneItemname(const QString &item) { return ItemNameSource(item); }

namespace {

bool walk(const Value &v, const std::function<bool(const Value &)> &yield, bool outermost)
{
    switch (v.type()) {
    case Value::Type::List:
    case Value::Type::Tuple:
        for (const Value &e : v.toList())
            if (!walk(e, yield, false)) return false;
        return true;
    case Value::Type::Array:
        for (double x : v.toArray())
            if (!yield(Value(x))) return false;
        return true;
    case Value::Type::Record:
        for (const QString &key : v.toRecord().keys())
            if (!yield(Value(key))) return false;
        return true;
    case Value::Type::Text:
        if (!outermost) return yield(v);
        for (const QChar c : v.toString())
            if (!yield(Value(QString(c)))) return false;
        return true;
    default:
        if (outermost)
            throw TypeError(QStringLiteral("'%1' object is not iterable").arg(QString::fromLatin1(v.typeName())));
        return yield(v);
    }
}

} // namespace

void flatten(const Value &items, const std::function<bool(const Value &)> &yield) { walk(items, yield, true); }

QString Fig2DCore::nextname(const QString &stem, const QStringList &taken) const
{
    for (int i = 0;; ++i) {
        const QString name = stem + QString::number(i);
        if (!taken.contains(name)) return name;
    }
}

plot::Axes *Fig2DCore::targetAxes(const std::optional<QString> &axobname) const
{
    if (axobname) return setupio_->axes(*axobname);
    // The axes under the pointer at its last move over the canvas; none when it last
    // moved outside every axes.
    if (current_axobname) {
        for (const auto &[name, ax] : setupio_->axs())
            if (name == *current_axobname) return ax;
    }
    return nullptr;
}

VlmArtistPtr Fig2DCore::figuretext(const QString &name) const
{
    for (const auto &[n, t] : setupio_->text())
        if (n == name) return std::dynamic_pointer_cast<VlmArtist>(t);
    return nullptr;
}

QString Fig2DCore::addtext(const Record &textparm, const std::optional<QString> &axobname)
{
    const QString model = textparm.value(QStringLiteral("model")).asString();
    if (model == u"text") {
        QStringList taken;
        for (const auto &[n, t] : setupio_->text()) taken << n;
        const QString name = nextname(QStringLiteral("text"), taken);
        auto text = std::make_shared<VlmFigureText>(name, fig_.get(), textparm);
        text->plot();
        setupio_->text().emplace_back(name, text);
        fig_->draw_idle();   // a figure text leaves redrawing to the window
        return name;
    }
    if (model != u"annotation") throw ValueError(QStringLiteral("unknown text model %1").arg(pyQuote(model)));
    plot::Axes *ax = targetAxes(axobname);
    // An annotation asked for while no axes is current is dropped, without a word.
    if (!ax) return QString();
    auto note = std::make_shared<VlmTextNote>(QStringLiteral("note0"), ax, textparm);
    note->plot();
    return addartist(ax, note);
}

QString Fig2DCore::addinfline(const Record &lineparm, const std::optional<QString> &axobname)
{
    plot::Axes *ax = targetAxes(axobname);
    if (!ax) return QString();   // no current axes: nothing is added
    const QStringList taken = setupio_->ax_artistlist(setupio_->obname(ax));
    QString name = nextline.next();
    while (taken.contains(name)) name = nextline.next();
    auto line = std::make_shared<VlmInfLine>(name, ax, lineparm);
    line->plot();
    return addartist(ax, line);
}

QString Fig2DCore::addinfspan(const Record &spanparm, const std::optional<QString> &axobname)
{
    plot::Axes *ax = targetAxes(axobname);
    if (!ax) return QString();   // no current axes: nothing is added
    const QStringList taken = setupio_->ax_artistlist(setupio_->obname(ax));
    QString name = nextspan.next();
    while (taken.contains(name)) name = nextspan.next();
    auto span = std::make_shared<VlmInfSpan>(name, ax, spanparm);
    span->plot();
    return addartist(ax, span);
}

// ---- element drag between axes and windows ---------------------------------------------

void Fig2DCore::copyartist(const TreeSelection &source)
{
    if (!source.rootitem || !source.childitem || *source.rootitem == kFigure) return;
    const VlmArtistPtr el = element(*source.rootitem, *source.childitem);
    if (!el) throw TypeError(QStringLiteral("the element %1 cannot be copied").arg(pyQuote(*source.childitem)));
    // A copy of the record: the clipboard refers to nothing of this window.
    copyobject().setCopyfunc(
        std::make_shared<ElementCopy>(ElementCopy{el->artisttype(), el->name(), el->plotparm(), el->detach(),
                                                  setupio_->axtype(setupio_->axes(*source.rootitem))}));
}

void Fig2DCore::pasteartist(const TreeSelection &target)
{
    const auto held = copyobject().copyfunc<ElementCopy>();
    if (!held) return;
    const std::optional<QString> axname = target.axes();
    if (!axname) {
        copyobject().setCopyfunc<ElementCopy>(nullptr);
        return;
    }
    plot::Axes *ax = setupio_->axes(*axname);
    // An element goes only onto axes of the kind it was drawn on; it stays in the clipboard.
    if (!held->axtype.isEmpty() && held->axtype != setupio_->axtype(ax)) {
        qCCritical(figlog).noquote() << "can't paste artist to different ax type'";
        return;
    }
    VlmArtistPtr el;
    if (held->element) {
        // A data element: drawn from the data the clipboard holds.
        el = held->element->copy(ax);
    } else {
        // A record the drawing refuses (an element kept so from a figure file) is pasted
        // as it is held: drawn from what can be drawn of it, holding the record.
        el = artistobj().make(held->kind);
        el->placestored(ax, fig_.get(), held->name, held->parm);
    }
    addartist(ax, el);
    // Taken out of the clipboard only once pasted: a copy that fails leaves it there
    // for the next drop.
    copyobject().setCopyfunc<ElementCopy>(nullptr);
    expandall();
}

// ---- the canvas editing ------------------------------------------------------------

std::optional<std::pair<QString, VlmArtistPtr>> Fig2DCore::elementOf(const plot::Artist *a) const
{
    if (!a) return std::nullopt;
    for (const auto &[axname, ax] : setupio_->axs()) {
        for (const QString &n : setupio_->ax_artistlist(axname)) {
            const VlmArtistPtr el = element(axname, n);
            if (el && el->drew(a)) return std::make_pair(axname, el);
        }
    }
    for (const auto &[n, t] : setupio_->text()) {
        const auto el = std::dynamic_pointer_cast<VlmArtist>(t);
        if (el && el->drew(a)) return std::make_pair(QString(), el);
    }
    return std::nullopt;
}

void Fig2DCore::on_pick_event(const plot::CanvasEvent &e)
{
    if (canvas_->mode() != plot::FigureCanvas::Mode::None || !e.mouseevent || e.mouseevent->button != 1) return;
    // A legend, or an overlay: a text, a note, a reference line or a span. A data
    // element (a curve, a scatter) is never picked, so Delete cannot take it away.
    if (auto *lg = dynamic_cast<plot::Legend *>(e.artist)) {
        dragged_.reset();
        draggedLegend_ = lg;
        draggedLegendLoc_ = lg->loc_value();
        return;
    }
    const auto found = elementOf(e.artist);
    if (!found || !found->second->isOverlay()) return;
    draggedLegend_ = nullptr;
    dragMoved_ = false;
    dragged_ = found->second;
    picked_ = found->second;
    if (!found->first.isEmpty()) figtree->setCurrentItem(mapobjtoitem(found->first, found->second->name()));
}

void Fig2DCore::onclick(const plot::CanvasEvent &e)
{
    if (e.button == 3 && !e.dblclick) {
        figcustomMenu();
        return;
    }
    // Pan and zoom change the limits the figure is written with: the release tells
    // whether they did.
    if (canvas_->mode() != plot::FigureCanvas::Mode::None && !e.dblclick) navBefore_ = viewLimits();
    if (e.button != 1) return;
    // The pick of this press has come first (in Pan or Zoom mode nothing is picked).
    if (!e.dblclick) {
        if (canvas_->mode() == plot::FigureCanvas::Mode::None && !dragged_) picked_.reset();
        return;
    }
    if (dragged_) {
        if (dragged_->isText()) edittext(dragged_);
        return;
    }
    if (draggedLegend_) return;
    // A double-click on the empty canvas adds a text there, in Pan and Zoom mode too
    // (the navigation has the single presses and the drags).
    const plot::Bbox box = fig_->bbox();
    const std::pair<double, double> at{e.x / box.width(), e.y / box.height()};
    QTimer::singleShot(0, this, [this, at] {
        const std::optional<Record> r = askText(this, at);
        if (!r) {
            canvas_->draw_idle();   // nothing was added
            return;
        }
        try {
            addtext(*r);
        } catch (const std::exception &ex) {
            // A text that cannot be made is logged; no box.
            qCCritical(figlog).noquote() << errorText(ex);
        }
    });
}

void Fig2DCore::on_move_event(const plot::CanvasEvent &e)
{
    current_axobname.reset();
    if (e.inaxes) {
        for (const auto &[name, ax] : setupio_->axs())
            if (ax == e.inaxes) current_axobname = name;
    }
    if (!dragged_ || textbox_) return;
    const plot::Bbox box = fig_->bbox();
    const plot::Point f{e.x / box.width(), e.y / box.height()};
    plot::Point d = f;
    if (plot::Axes *ax = dragged_->ax()) {
        // An overlay of an axes (a note, a reference line or span) follows the pointer
        // only over that axes: past its edge the element stays where the last move
        // over it left it (it followed the pointer across the window). The pointer is
        // tested against the axes' box rather than the axes under it, so that a twin
        // drawn over the same box does not hold the element still.
        if (!ax->contains_point({e.x, e.y})) return;
        d = ax->transData()->inverted()->transform(plot::Point{e.x, e.y});
    }
    try {
        dragMoved_ = true;
        dragged_->updatepos(d, f);
    } catch (const std::exception &ex) {
        logging::printLine(errorText(ex), logging::Console::Err);
        dragged_.reset();
    }
    // One deferred redraw per move: the overlays move without drawing.
    fig_->draw_idle();
}

void Fig2DCore::updatelegend()
{
    // The legend's new place goes into its axes' face record; the engine moved it.
    for (const auto &[name, ax] : setupio_->axs()) {
        const plot::Legend *lg = ax->get_legend();
        if (lg != draggedLegend_) continue;
        const Value loc = lg && !lg->get_texts().empty() ? lg->loc_value() : Value(0);
        if (!setupio_->updatelegendloc(name, loc))
            qCInfo(figlog).noquote() << QStringLiteral("the legend of %1 moved; the axes keeps no record yet").arg(name);
        return;
    }
}

void Fig2DCore::on_release_event(const plot::CanvasEvent &)
{
    if (navBefore_) {
        const bool moved = viewLimits() != *navBefore_;
        navBefore_.reset();
        if (moved) emit editedSignal();
    }
    if (textbox_) return;
    const bool moved = std::exchange(dragMoved_, false);
    if (draggedLegend_) {
        const Value before = draggedLegendLoc_;
        updatelegend();
        // A legend let go where it lay has changed nothing.
        const bool legendMoved = draggedLegend_->loc_value() != before;
        draggedLegend_ = nullptr;
        if (legendMoved) fig_->draw_idle();
        else canvas_->draw_idle();
        return;
    }
    if (!dragged_) return;
    dragged_.reset();
    // A press on an overlay without a move picks it and changes nothing.
    if (moved) fig_->draw_idle();
    else canvas_->draw_idle();
}

std::vector<std::array<double, 4>> Fig2DCore::viewLimits() const
{
    std::vector<std::array<double, 4>> out;
    for (const auto &[name, ax] : setupio_->axs()) {
        const auto [x0, x1] = ax->get_xlim();
        const auto [y0, y1] = ax->get_ylim();
        out.push_back({x0, x1, y0, y1});
    }
    return out;
}

void Fig2DCore::navigate(const std::function<void()> &step)
{
    const auto before = viewLimits();
    step();
    if (viewLimits() != before) emit editedSignal();
}

void Fig2DCore::on_key_event(const plot::CanvasEvent &e)
{
    // Delete removes the element picked last; any key ends the pick.
    const VlmArtistPtr picked = picked_.lock();
    dragged_.reset();
    draggedLegend_ = nullptr;
    picked_.reset();
    if (e.key != u"delete" || !picked) return;
    try {
        for (auto it = setupio_->text().begin(); it != setupio_->text().end(); ++it) {
            if (it->second == picked) {
                logging::printLine(QStringLiteral("delete text"));
                picked->remove();
                setupio_->text().erase(it);
                fig_->draw_idle();
                return;
            }
        }
        deleteartist(picked->axobname(), picked->name());
    } catch (const std::exception &ex) {
        logging::printLine(errorText(ex), logging::Console::Err);
    }
}

void Fig2DCore::edittext(const VlmArtistPtr &text)
{
    auto adapter = std::make_shared<TextOf>(text);
    auto *box = new VLMTextBox(nullptr, *adapter);
    textbox_ = box;
    connect(box, &VLMTextBox::finished, this, [this, adapter](TextElement *, const QString &newtext) {
        // The editor stays open until the pointer leaves it; a text deleted meanwhile (its
        // axes deleted, the figure cleared) has no drawing left to take the edit, which
        // updating ended the program on.
        if (holds(adapter->element)) adapter->element->updatetext(newtext);
        // The edit ends the pick: the text picked by the double-click stayed held, and
        // the pointer moved over the canvas afterwards, no button down, carried it off.
        dragged_.reset();
        fig_->draw_idle();
        textbox_ = nullptr;
    });
    box->move(QCursor::pos());
    box->show();
}

bool Fig2DCore::holds(const VlmArtistPtr &el) const
{
    if (!el) return false;
    for (const auto &[n, t] : setupio_->text())
        if (t.get() == el.get()) return true;
    for (const auto &[axname, ax] : setupio_->axs())
        for (const QString &n : setupio_->ax_artistlist(axname))
            if (element(axname, n) == el) return true;
    return false;
}

void Fig2DCore::on_item_double_clicked()
{
    const TreeSelection s = getcurrentTreeSelected();
    if (s.rootitem && s.childitem && *s.rootitem != kFigure) {
        const VlmArtistPtr el = element(*s.rootitem, *s.childitem);
        if (el && el->isText()) {
            edittext(el);
            return;
        }
        if (el && el->setterwidget(this)) return;
        QMessageBox::information(this, tr2("Settings"), tr2("The element %1 has no settings editor yet.").arg(*s.childitem));
        return;
    }
    // An axes that holds elements opens its own setter; the figure and empty axes the canvas's.
    const auto isAxes = [this](const QString &name) {
        for (const auto &[n, ax] : setupio_->axs())
            if (n == name) return true;
        return false;
    };
    if (s.rootitem && *s.rootitem != kFigure && isAxes(*s.rootitem) && !setupio_->ax_artistlist(*s.rootitem).isEmpty()) {
        openaxessetter(*s.rootitem);
        return;
    }
    opencanvassetter();
}

figureeditwidget::CanvasParmSetter *Fig2DCore::opencanvassetter()
{
    // The record is read from the figure when none is stored yet.
    const Record parm = setupio_->figureparam().empty() ? setupio_->getfigureparm(setupio_->isgrid())
                                                        : setupio_->figureparam();
    auto *dialog = new figureeditwidget::CanvasParmSetter(parm, setupio_->isgrid(), this);
    canvasditer = dialog;
    dialog->writesetting();
    connect(dialog, &figureeditwidget::CanvasParmSetter::parmSignal, this, [this, dialog](const Record &edited) {
        // The editor leaves out a super title or label whose text the user cleared, and
        // the model keeps what a record leaves out: the cleared text stayed on the figure
        // and in its file. It goes in here with an empty text, as a figure's super
        // title set to "" is, so the figure and the saved record show none.
        Record r = edited;
        if (setupio_->isgrid()) {
            const Record &stored = setupio_->figureparam();
            for (const char *key : {"suptitle", "supxlabel", "supylabel"}) {
                const QString k = QLatin1String(key);
                if (r.value(k).isRecord() || !stored.value(k).isRecord()) continue;
                Record cleared = stored.at(k).toRecord();
                cleared.insert(QStringLiteral("label"), QString());
                r.insert(k, cleared);
            }
        }
        if (const QString why = canvasRefusal(r); !why.isEmpty()) {
            dialog->refuse(why);
            return;
        }
        try {
            setupio_->setFigureParam(r);
        } catch (const std::exception &e) {
            // Said in the dialog, which OK then leaves open with the edits.
            logging::printLine(errorText(e), logging::Console::Err);
            dialog->refuse(errorText(e));
        }
    });
    dialog->show();
    return dialog;
}

// ---- the axes setter ------------------------------------------------------------------

figureeditwidget::AxesParmSetter *Fig2DCore::openaxessetter(const QString &axobname)
{
    setupio_->updateaxlim(axobname);
    if (!setupio_->axesparm(axobname).isRecord()) setupio_->addaxparm(setupio_->axes(axobname));
    auto *dialog = new figureeditwidget::AxesParmSetter(setupio_->axesparm(axobname).toRecord(), axobname, this);
    try {
        dialog->writesetting();
    } catch (const std::exception &e) {
        delete dialog;
        warn(tr2("Warning"), tr2("The settings of the axes %1 cannot be shown: %2").arg(axobname, errorText(e)));
        return nullptr;
    }
    axediter = dialog;
    // "Apply to all axes" of the editor: its parts go to every axes that has them (left
    // unconnected, the button would do nothing when pressed).
    connect(dialog->setwidget, &figureeditwidget::AxesEdit::applyall, this, [this](const QString &, const Record &parts) {
        if (const QString why = axesPartsRefusal(parts); !why.isEmpty()) {
            warn(tr2("Warning"), why);
            return;
        }
        try {
            Record parm = figureoptions();
            Record axes = parm.at(QStringLiteral("axesparm")).toRecord();
            for (auto &[name, rec] : axes) {
                if (!rec.isRecord()) continue;
                for (const auto &[k, v] : parts)
                    if (!rec.toRecord().value(k).isNull()) rec.record().insert(k, v);
            }
            parm.insert(QStringLiteral("axesparm"), axes);
            applyfigureoptions(parm);
        } catch (const std::exception &e) {
            logging::printLine(errorText(e), logging::Console::Err);
            warn(tr2("Warning"), errorText(e));
        }
    });
    connect(dialog, &figureeditwidget::AxesParmSetter::parmSignal, this, [this, dialog](const Record &r, const QString &name) {
        try {
            // The editor gives the parts it shows; the rest of the stored record (its kind) stays.
            if (const QString why = axesPartsRefusal(r); !why.isEmpty()) {
                dialog->refuse(why);
                return;
            }
            requireDrawableTexts(r, fig()->rc());
            const Value &stored = setupio_->axesparm(name);
            setupio_->axsetter(withEditorParts(stored.isRecord() ? stored.toRecord() : Record{}, r), name);
        } catch (const std::exception &e) {
            // Said in the dialog, which OK then leaves open with the edits (it closed them
            // away behind the warning).
            logging::printLine(errorText(e), logging::Console::Err);
            dialog->refuse(errorText(e));
        }
    });
    dialog->show();
    return dialog;
}

// ---- the figure options -----------------------------------------------------------

namespace {
Fig2DCore::FigureOptionsMaker &optionsMaker()
{
    static Fig2DCore::FigureOptionsMaker maker;
    return maker;
}
} // namespace

void Fig2DCore::setFigureOptionsMaker(FigureOptionsMaker maker) { optionsMaker() = std::move(maker); }

void Fig2DCore::openParmSetDialog()
{
    if (!optionsMaker()) {
        opencanvassetter();
        return;
    }
    if (!parmsetdialog) {
        buildsetup();
        parmsetdialog->setWindowTitle(tr2("Figure Options"));
    } else {
        parmsetdialog->rebuild();
    }
    parmsetdialog->show();
    parmsetdialog->raise();
}

void Fig2DCore::buildsetup()
{
    if (!optionsMaker()) throw ValueError(QStringLiteral("no figure options dialog is known"));
    FigureOptionsDialog *made = optionsMaker()(this);
    if (parmsetdialog) parmsetdialog->deleteLater();
    parmsetdialog = made;
}

Record Fig2DCore::figureoptions()
{
    setupio_->updateallaxlim();
    Record parm = setupio_->parm();
    if (setupio_->figureparam().empty()) parm.insert(QStringLiteral("figureparam"), setupio_->getfigureparm(setupio_->isgrid()));
    Record axes;
    Record artists;
    for (const auto &[name, ax] : setupio_->axs()) {
        if (!setupio_->axesparm(name).isRecord()) setupio_->addaxparm(ax);
        axes.insert(name, setupio_->axesparm(name));
        for (const QString &n : setupio_->ax_artistlist(name)) {
            const VlmArtistPtr el = element(name, n);
            if (!el || el->plotparm().empty()) continue;
            const QString key = artists.contains(n) ? name + QLatin1Char('/') + n : n;
            artists.insert(key, Record{{QStringLiteral("artristtype"), el->artisttype()},
                                       {QStringLiteral("axname"), name},
                                       {QStringLiteral("parm"), el->plotparm()},
                                       {QStringLiteral("artistname"), n}});
        }
    }
    parm.insert(QStringLiteral("axesparm"), axes);
    parm.insert(QStringLiteral("artristparm"), artists);
    return parm;
}

void Fig2DCore::applyfigureoptions(const Record &parm)
{
    const Record before = figureoptions();
    std::vector<std::function<void()>> undo;
    try {
        const Value &canvas = parm.value(QStringLiteral("figureparam"));
        const Record oldCanvas = before.at(QStringLiteral("figureparam")).toRecord();
        if (canvas.isRecord() && canvas.toRecord() != oldCanvas) {
            setupio_->setFigureParam(canvas.toRecord());
            undo.push_back([this, oldCanvas] { setupio_->setFigureParam(oldCanvas); });
        }
        const Record oldAxes = before.at(QStringLiteral("axesparm")).toRecord();
        const Value &axes = parm.value(QStringLiteral("axesparm"));
        for (const auto &[name, rec] : axes.isRecord() ? axes.toRecord() : Record{}) {
            const Value &old = oldAxes.value(name);
            if (!rec.isRecord() || !old.isRecord()) continue;   // an axes no longer there
            // The editor hands the parts it shows; the rest of the stored record (its kind) stays.
            const Record full = withEditorParts(old.toRecord(), rec.toRecord());
            if (full == old.toRecord()) continue;
            setupio_->axsetter(full, name);
            undo.push_back([this, name, o = old.toRecord()] { setupio_->axsetter(o, name); });
        }
        const Value &artists = parm.value(QStringLiteral("artristparm"));
        for (const auto &[key, value] : artists.isRecord() ? artists.toRecord() : Record{}) {
            if (!value.isRecord()) continue;
            const Record &rec = value.toRecord();
            const QString name = rec.value(QStringLiteral("artistname"), key).asString();
            const VlmArtistPtr el = element(rec.value(QStringLiteral("axname")).asString(), name);
            const Value &newparm = rec.value(QStringLiteral("parm"));
            if (!el || !newparm.isRecord() || newparm.toRecord() == el->plotparm()) continue;
            const Record oldparm = el->plotparm();
            try {
                el->setPlotparm(newparm.toRecord());
            } catch (const Error &e) {
                // Said with the element's name: among the pages of the figure options the
                // drawing's words alone ("minvalue must be less than or equal to maxvalue")
                // did not tell which element refused them.
                throw ValueError(tr2("The settings of the element %1 were refused: %2").arg(name, errorText(e)));
            }
            // A kind that refuses a record keeps its own and says why in refusal() (the
            // box said only that the settings were refused, the reason went to the log);
            // one that takes it may hold it adjusted (colour limits that follow the drawing).
            if (el->plotparm() != newparm.toRecord() && el->plotparm() == oldparm) {
                const QString why = el->refusal();
                throw ValueError(why.isEmpty() ? tr2("The settings of the element %1 were refused.").arg(name)
                                               : tr2("The settings of the element %1 were refused: %2").arg(name, why));
            }
            undo.push_back([el, oldparm] { el->setPlotparm(oldparm); });
        }
    } catch (...) {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            try {
                (*it)();
            } catch (const std::exception &e) {
                logging::printLine(errorText(e), logging::Console::Err);
            }
        }
        throw;
    }
    fig_->draw_idle();
}

} // namespace velmora::vlmfig

namespace velmora::vlmfig {

// ---- clipboards ---------------------------------------------------------------------

QMimeData *Fig2DCore::figureMimeData() const
{
    syncLegends();
    auto *mime = new QMimeData;
    const QByteArray svg = fig_->print_to_bytes(QStringLiteral("svg"));
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setText(QString::fromUtf8(svg));
    mime->setImageData(fig_->render_image(600));
    return mime;
}

void Fig2DCore::copyfigure() const { QApplication::clipboard()->setMimeData(figureMimeData()); }

void Fig2DCore::copytoAi() const
{
    syncLegends();
    auto *mime = new QMimeData;
    const QByteArray svg = fig_->print_to_bytes(QStringLiteral("svg"));
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setText(QString::fromUtf8(svg));
    QApplication::clipboard()->setMimeData(mime);
}

void Fig2DCore::copyasbitmap() const
{
    syncLegends();
    QImage image;
    try {
        image = fig_->render_image(600);
    } catch (const ValueError &e) {
        // Said in the program's language, as the save says it.
        figureeditwidget::rethrowImageRefusal(e);
    }
    QApplication::clipboard()->setImage(image);
}

void Fig2DCore::copysetup() const
{
    setupio_->updateallaxlim();
    // The figure record is read when none is stored yet: a paste applies it whole.
    if (setupio_->figureparam().empty()) setupio_->getfigureparm(setupio_->isgrid());
    // A copy of the records as they are now, not the window's own setup model: the
    // window (and its model with it) may be closed before the paste, which then still
    // works; edits made to this window after the copy do not travel with it.
    glfigureparam().setSetupio(std::make_shared<FigureSetupCopy>(setupio_->copysetup()));
}

bool Fig2DCore::pastesetup()
{
    const auto copy = glfigureparam().setupio<FigureSetupCopy>();
    if (!copy) {
        QMessageBox::information(this, tr2("Paste Error"), tr2("Not parm have in copy."), QMessageBox::Yes);
        return false;
    }
    // A setup of another number of axes pairs nothing: nothing is pasted, and nothing said.
    if (copy->axcount() != setupio_->axcount()) return false;
    setupio_->pasteallparm(*copy);
    return true;
}

// ---- writing ------------------------------------------------------------------------

void Fig2DCore::getsavefigIO(h5::File &hf, const h5::Group &figgroup)
{
    const auto gs = setupio_->gridspecs();
    if (!gs) throw ValueError(QStringLiteral("the figure %1 has no grid").arg(pyQuote(windowTitle())));
    // Every element must be one this window can write, before anything is written.
    for (const auto &[axname, ax] : setupio_->axs())
        for (const QString &n : setupio_->ax_artistlist(axname))
            if (!element(axname, n))
                throw TypeError(QStringLiteral("the element %1 of %2 cannot be written").arg(pyQuote(n), pyQuote(axname)));
    // The setup model stays as it is: the axes records are written with the axes'
    // present limits (copies), and a figure record not stored yet is read for the file.
    Record figureparam = setupio_->figureparam();
    if (figureparam.empty()) figureparam = unreadfigureparam_.empty() ? setupio_->readFigureParam() : unreadfigureparam_;
    // The face records say whether a legend shows, from the entries it has now.
    syncLegends();

    const h5::Attributes a = figgroup.attrs();
    a.writeText(QStringLiteral("figtype"), figtype());
    a.writeText(QStringLiteral("figbackend"), QString::fromLatin1(figbackend));
    a.writeText(QStringLiteral("figobjtype"), QString::fromLatin1(figobjtype));
    a.writeJson(QStringLiteral("figurecatalog"), info);
    a.writeJson(QStringLiteral("figureparam"), figureparam);
    const auto [rows, cols] = setupio_->axgs();
    a.writeJson(QStringLiteral("axgs"), pairList(rows, cols));
    List wr, hr;
    for (double d : gs->get_width_ratios()) wr.push_back(d);
    for (double d : gs->get_height_ratios()) hr.push_back(d);
    a.writeJson(QStringLiteral("width_ratios"), wr);
    a.writeJson(QStringLiteral("height_ratios"), hr);
    List axeslist;
    for (const auto &[axname, ax] : setupio_->axs()) axeslist.push_back(axname);
    a.writeJson(QStringLiteral("axeslist"), axeslist);

    for (const auto &[axname, ax] : setupio_->axs()) {
        const h5::Group g = figgroup.createGroup(encodeNodeName(axname));
        const h5::Attributes ga = g.attrs();
        ga.writeText(QStringLiteral("axtype"), setupio_->axtype(ax));
        // A record the axes refused on reading goes back as read until the axes get one.
        ga.writeJson(QStringLiteral("axesparm"), !setupio_->axesparm(axname).isRecord() && unreadaxesparm_.contains(axname)
                                                     ? unreadaxesparm_.value(axname)
                                                     : setupio_->axesparmWithLimits(axname));
        ga.writeJson(QStringLiteral("gsindexing"), setupio_->gsindexing(ax));
        const auto twin = setupio_->twinedax(ax);
        ga.writeJson(QStringLiteral("twinax"), twin ? Value(List{twin->first, twin->second}) : Value());
        auto partner = [&](plot::Axes *other) -> Value {
            if (!other || other == ax) return Value();
            for (const auto &[n, x] : setupio_->axs())
                if (x == other) return n;
            return Value();
        };
        ga.writeJson(QStringLiteral("xshare"), partner(ax->shared_x()));
        ga.writeJson(QStringLiteral("yshare"), partner(ax->shared_y()));
        QStringList names = setupio_->ax_artistlist(axname);
        for (const QString &n : names) element(axname, n)->save(hf, g.createGroup(encodeNodeName(n)));
        // Overlay groups read without anything to draw them from go back as they came
        // (under a free node name when an element took theirs since).
        for (const auto &[unreadax, groups] : unreadgroups_) {
            if (unreadax != axname) continue;
            for (const UnreadGroup &u : groups) {
                QString node = u.node;
                for (int i = 1; names.contains(node); ++i) node = QStringLiteral("%1_%2").arg(u.node).arg(i);
                const h5::Group ug = g.createGroup(encodeNodeName(node));
                ug.attrs().writeJson(QStringLiteral("artistinfo"), u.info);
                ug.attrs().writeText(QStringLiteral("artisttype"), u.kind);
                names << node;
            }
        }
        ga.writeJson(QStringLiteral("artistlist"), List(names.begin(), names.end()));
    }
    Record figtext;
    for (const auto &[n, t] : setupio_->text()) figtext.insert(n, t->plotparm());
    for (const auto &[n, v] : unreadtexts_) {
        QString key = n;
        for (int i = 1; figtext.contains(key); ++i) key = QStringLiteral("%1_%2").arg(n, QString::number(i));   // a name holding "%1" keeps it
        figtext.insert(key, v);
    }
    a.writeJson(QStringLiteral("figtext"), figtext);
}

QString Fig2DCore::exportvlmfigAs(const QString &fname) { return exportFigureFile(*this, fname, figversion); }

void Fig2DCore::exportvlmfig(const QString &fname) { exportvlmfigAs(fname); }

QByteArray Fig2DCore::savefigbytes() { return figureFileBytes(*this, figversion); }

void Fig2DCore::savefig(const QString &path, double dpi, bool transparent)
{
    syncLegends();
    showUnreadableMathAsTyped(*fig_);
    figureeditwidget::saveFigureImage(*fig_, path, Record{{QStringLiteral("dpi"), dpi}, {QStringLiteral("transparent"), transparent}});
}

// ---- reading ------------------------------------------------------------------------

QStringList Fig2DCore::loadfig(const h5::File &hf, const h5::Group &figgroup)
{
    if (!setupio_->axs().empty()) throw ValueError(QStringLiteral("the figure window already holds axes"));
    const h5::Attributes a = figgroup.attrs();
    const QString where = figgroup.path();
    auto need = [&](const h5::Attributes &at, const QString &key, const QString &path) {
        if (!at.contains(key)) throw FormatError(QStringLiteral("%1: the attribute %2 is missing").arg(path, pyQuote(key)));
        return at.readValue(key);
    };
    QStringList problems;
    // A part the figure opens without: listed for the caller, printed and logged.
    const auto openWithout = [&problems](const QString &why) {
        problems << why;
        logging::printLine(why);
        qCWarning(figlog).noquote() << why;
    };
    loadrefusals_.clear();
    unreadgroups_.clear();
    unreadtexts_ = Record();
    unreadaxesparm_ = Record();
    unreadfigureparam_ = Record();

    // 1. grid
    const auto [rows, cols] = intPair(need(a, QStringLiteral("axgs"), where), QStringLiteral("axgs"));
    // The builders lay out one axes per series or column (the shared-x lines one row
    // each), so a figure they made may have hundreds of rows: such a figure, refused
    // past 100, was written and then did not open again. A grid costs its two lists of
    // ratios, not its cells; the bound holds off only what no figure asks.
    constexpr int kMaxGridSide = 10000;
    if (rows < 1 || cols < 1 || rows > kMaxGridSide || cols > kMaxGridSide)
        throw FormatError(QStringLiteral("%1: a grid of %2 x %3 cells").arg(where).arg(rows).arg(cols));
    const std::vector<double> wr = ratios(need(a, QStringLiteral("width_ratios"), where), cols, QStringLiteral("width_ratios"));
    const std::vector<double> hr = ratios(need(a, QStringLiteral("height_ratios"), where), rows, QStringLiteral("height_ratios"));
    const Value figureparam = need(a, QStringLiteral("figureparam"), where);
    auto gs = setgrid(rows, cols);
    gs->set_width_ratios(wr);
    gs->set_height_ratios(hr);

    // 2. names
    QStringList names;
    if (a.contains(QStringLiteral("axeslist"))) {
        const Value v = a.readValue(QStringLiteral("axeslist"));
        if (!v.isList()) throw FormatError(QStringLiteral("%1: 'axeslist' is no list").arg(where));
        for (const Value &n : v.toList()) {
            if (!n.isText()) throw FormatError(QStringLiteral("%1: 'axeslist' holds %2").arg(where, n.repr()));
            names << n.toString();
        }
    } else {
        for (const QString &n : figgroup.childNames(h5::NodeKind::Group)) names << decodeNodeName(n);
    }
    auto axgroup = [&](const QString &name) {
        const QString node = encodeNodeName(name);
        if (!figgroup.exists(node) || figgroup.kind(node) != h5::NodeKind::Group)
            throw FormatError(QStringLiteral("%1: the axes %2 has no group").arg(where, pyQuote(name)));
        return figgroup.group(node);
    };

    // 3. ordinary axes; 4. twins after them
    std::vector<std::pair<QString, Value>> twins;
    for (const QString &name : names) {
        const h5::Group g = axgroup(name);
        const Value twin = need(g.attrs(), QStringLiteral("twinax"), g.path());
        if (!twin.isNull()) {
            twins.emplace_back(name, twin);
            continue;
        }
        const Value gsi = need(g.attrs(), QStringLiteral("gsindexing"), g.path());
        if (!gsi.isRecord()) throw FormatError(QStringLiteral("%1: 'gsindexing' is no record").arg(g.path()));
        const auto [r0, r1] = intPair(gsi.toRecord().value(QStringLiteral("row")), g.path() + QStringLiteral(" row"));
        const auto [c0, c1] = intPair(gsi.toRecord().value(QStringLiteral("col")), g.path() + QStringLiteral(" col"));
        const int rs = r0 == r1 ? r0 : r0, re = r0 == r1 ? r0 + 1 : r1;
        const int cs = c0, ce = c0 == c1 ? c0 + 1 : c1;
        if (rs < 0 || re > rows || rs >= re || cs < 0 || ce > cols || cs >= ce)
            throw FormatError(QStringLiteral("%1: the cells %2 lie outside the grid").arg(g.path(), gsi.repr()));
        const QString axtype = need(g.attrs(), QStringLiteral("axtype"), g.path()).asString();
        Record kw;
        if (axtype == u"polar") kw.insert(QStringLiteral("projection"), QStringLiteral("polar"));
        else if (axtype == u"3d") kw.insert(QStringLiteral("projection"), QStringLiteral("3d"));
        plot::Axes *ax = fig_->add_subplot(gs->span(rs, re, cs, ce), kw);
        const QString used = setupio_->addaxs(ax, name, axtype, gsi);
        if (used != name) throw FormatError(QStringLiteral("%1: the axes name %2 is given twice").arg(where, pyQuote(name)));
    }
    // A twin of a twin (the tree makes one on a twin) is built once its partner is: the
    // twins go in their stored order, each as soon as its partner is there (such a
    // figure was refused, and a figure the window had made did not open again).
    auto registered = [&](const QString &axname) {
        for (const auto &[n, x] : setupio_->axs())
            if (n == axname) return true;
        return false;
    };
    for (const auto &[name, twin] : twins) {
        const h5::Group g = axgroup(name);
        if (!twin.isList() || twin.toList().size() != 2 || !twin.toList()[0].isText())
            throw FormatError(QStringLiteral("%1: 'twinax' is %2").arg(g.path(), twin.repr()));
    }
    std::vector<std::pair<QString, Value>> waiting = twins;
    while (!waiting.empty()) {
        const auto next = std::find_if(waiting.begin(), waiting.end(),
                                       [&](const auto &t) { return registered(t.second.toList()[0].toString()); });
        if (next == waiting.end()) {
            const h5::Group g = axgroup(waiting.front().first);
            throw FormatError(QStringLiteral("%1: the twin's axes %2 is not there")
                                  .arg(g.path(), pyQuote(waiting.front().second.toList()[0].toString())));
        }
        const QString name = next->first;
        const QString parent = next->second.toList()[0].toString();
        const QString kind = next->second.toList()[1].asString();
        waiting.erase(next);
        const auto [ok, made] =
            setupio_->add_twinax(parent, kind == u"x" ? QStringLiteral("x") : QStringLiteral("y"), name);
        (void)ok;
        if (made != name) throw FormatError(QStringLiteral("%1: the axes name %2 is given twice").arg(where, pyQuote(name)));
    }

    // 5. shared axes
    for (const QString &name : names) {
        const h5::Group g = axgroup(name);
        plot::Axes *ax = setupio_->axes(name);
        for (const QString &key : {QStringLiteral("xshare"), QStringLiteral("yshare")}) {
            const Value v = need(g.attrs(), key, g.path());
            if (v.isNull()) continue;
            if (!v.isText() || !names.contains(v.toString()))
                throw FormatError(QStringLiteral("%1: %2 names no axes: %3").arg(g.path(), pyQuote(key), v.repr()));
            plot::Axes *other = setupio_->axes(v.toString());
            if (other == ax) continue;
            if (key == u"xshare") {
                if (ax->shared_x() != other) ax->sharex(other);
            } else if (ax->shared_y() != other) {
                ax->sharey(other);
            }
        }
    }

    // 6. elements and axes records
    std::vector<std::shared_ptr<VlmFigureText>> grouptexts;
    for (const QString &name : names) {
        const h5::Group g = axgroup(name);
        plot::Axes *ax = setupio_->axes(name);
        const Value list = need(g.attrs(), QStringLiteral("artistlist"), g.path());
        if (!list.isList()) throw FormatError(QStringLiteral("%1: 'artistlist' is no list").arg(g.path()));
        for (const Value &n : list.toList()) {
            const QString elname = n.asString();
            try {
                const QString node = encodeNodeName(elname);
                if (!g.exists(node)) throw FormatError(QStringLiteral("%1: the element has no group").arg(elname));
                const h5::Group eg = g.group(node);
                if (!eg.attrs().contains(QStringLiteral("artisttype")))
                    throw FormatError(QStringLiteral("%1: the element has no kind").arg(eg.path()));
                const QString kind = eg.attrs().readText(QStringLiteral("artisttype"));
                if (kind == QLatin1String(VlmFigureText::kind) || kind == u"FigureText") {
                    // A figure text written as an element group (earlier versions named
                    // the kind "FigureText") joins the figure's texts under a free name.
                    auto text = std::make_shared<VlmFigureText>(elname, fig_.get());
                    text->load(fig_.get(), eg);
                    grouptexts.push_back(text);
                    continue;
                }
                if (!artistobj().contains(kind))
                    throw KeyError(QStringLiteral("%1: the element kind %2 is not known").arg(eg.path(), pyQuote(kind)));
                VlmArtistPtr el = artistobj().make(kind);
                el->load(ax, hf, eg);
                el->setAxobname(name);
                // Kept with its stored record, which the drawing refused: said to the user.
                if (const QString why = el->loadrefusal(); !why.isEmpty())
                    loadrefusals_ << QStringLiteral("%1: %2").arg(elname, why);
                setupio_->addartist(ax, el->name(), el);
            } catch (const std::exception &e) {
                QString why = errorText(e);
                // An overlay group (attributes only) that holds nothing to draw from is
                // kept as read and written again with the figure: opening and saving the
                // file does not lose it.
                try {
                    const QString node = encodeNodeName(elname);
                    const h5::Group eg = g.group(node);
                    if (eg.childNames(h5::NodeKind::Group).isEmpty() && eg.childNames(h5::NodeKind::Dataset).isEmpty()
                        && eg.attrs().contains(QStringLiteral("artisttype")) && eg.attrs().contains(QStringLiteral("artistinfo"))) {
                        const QString kind = eg.attrs().readText(QStringLiteral("artisttype"));
                        if (artistobj().contains(kind) && artistobj().make(kind)->isOverlay()) {
                            const Value info = eg.attrs().readValue(QStringLiteral("artistinfo"));
                            auto it = std::find_if(unreadgroups_.begin(), unreadgroups_.end(),
                                                   [&](const auto &p) { return p.first == name; });
                            if (it == unreadgroups_.end()) it = unreadgroups_.insert(unreadgroups_.end(), {name, {}});
                            it->second.push_back(UnreadGroup{elname, kind, info});
                            why = tr2("%1 (kept in the figure file, not drawn)").arg(why);
                        }
                    }
                } catch (const std::exception &) {
                }
                openWithout(why);
            }
        }
        const Value axesparm = need(g.attrs(), QStringLiteral("axesparm"), g.path());
        if (axesparm.isRecord()) {
            // An axes record the axes refuse (a key missing, a value of the wrong kind)
            // leaves that axes as drawn, without its settings, and is said among the
            // parts the figure opened without; the record is kept as read and written
            // again with the figure. Raised, it lost the user the whole figure.
            try {
                setupio_->axsetter(axesparm.toRecord(), name);
            } catch (const std::exception &e) {
                unreadaxesparm_.insert(name, axesparm);
                const QString why = tr2("%1: the axes settings were not applied: %2 (kept in the figure file)")
                                        .arg(name, errorText(e));
                openWithout(why);
            }
        } else if (!axesparm.isNull()) {
            throw FormatError(QStringLiteral("%1: 'axesparm' is no record").arg(g.path()));
        }
    }

    // 7. figure texts
    if (a.contains(QStringLiteral("figtext"))) {
        const Value texts = a.readValue(QStringLiteral("figtext"));
        if (!texts.isRecord()) throw FormatError(QStringLiteral("%1: 'figtext' is no record").arg(where));
        for (const auto &[n, parm] : texts.toRecord()) {
            try {
                if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: the text %2 has no record").arg(where, pyQuote(n)));
                auto text = std::make_shared<VlmFigureText>(n, fig_.get());
                // A stored record the drawing refuses leaves the text out of the figure;
                // it is kept as read and written again with the figure.
                text->placeread(nullptr, fig_.get(), n, parm.toRecord());
                if (const QString why = text->loadrefusal(); !why.isEmpty()) loadrefusals_ << QStringLiteral("%1: %2").arg(n, why);
                setupio_->text().emplace_back(n, text);
            } catch (const std::exception &e) {
                unreadtexts_.insert(n, parm);
                const QString why = tr2("%1 (kept in the figure file, not drawn)").arg(errorText(e));
                openWithout(why);
            }
        }
    }

    for (const auto &text : grouptexts) {
        QStringList taken;
        for (const auto &[tn, t] : setupio_->text()) taken << tn;
        if (taken.contains(text->name())) text->setName(nextname(QStringLiteral("text"), taken));
        if (const QString why = text->loadrefusal(); !why.isEmpty())
            loadrefusals_ << QStringLiteral("%1: %2").arg(text->name(), why);
        setupio_->text().emplace_back(text->name(), text);
    }

    // 8. figure record last
    if (figureparam.isRecord()) {
        // A figure record the figure refuses is said and kept as read, as an axes
        // record is: the figure opens at its drawn size and layout.
        try {
            if (!figureparam.toRecord().empty()) setupio_->setFigureParam(figureparam.toRecord());
        } catch (const std::exception &e) {
            unreadfigureparam_ = figureparam.toRecord();
            const QString why = tr2("the figure settings were not applied: %1 (kept in the figure file)")
                                    .arg(errorText(e));
            openWithout(why);
        }
    } else if (!figureparam.isNull()) {
        throw FormatError(QStringLiteral("%1: 'figureparam' is no record").arg(where));
    }
    treeupdate();
    // The face records made the legends from every labelled artist: the window's rule
    // leaves the overlays out again, as before the figure was saved.
    syncLegends();
    fig_->draw_idle();
    return problems;
}

// ---- actions and menus ----------------------------------------------------------------

void Fig2DCore::refresh()
{
    // A redraw only: no limit or parameter is recorded.
    canvas_->draw_idle();
}

void Fig2DCore::resetview()
{
    for (const auto &[name, ax] : setupio_->axs()) {
        // Limits the user set switched the automatic scaling off: it goes on again, so
        // every axes is fitted to its data.
        ax->relim();
        ax->autoscale(true);
        // A 3-D axes fits its z limits too, as matplotlib's autoscale does: those a zoom
        // had set stayed.
        if (auto *a3 = dynamic_cast<plot::Axes3D *>(ax)) {
            a3->set_autoscalez_on(true);
            a3->autoscale_view3d();
        }
    }
    setupio_->updateallaxlim();
    fig_->draw_idle();   // the axes records took the new limits
}

void Fig2DCore::addaction(const char *obname, const char *text, QWidget *where, bool checkable,
                          std::function<void()> slot, const char *ico, bool parented)
{
    std::unique_ptr<QAction> owned;
    QAction *action = parented ? new VLMAction(this) : (owned = std::make_unique<VLMAction>()).get();
    action->setObjectName(QString::fromLatin1(obname));
    action->setToolTip(tr2(text));
    action->setCheckable(checkable);
    action->setText(tr2(text));
    // A failing action says so and leaves the window as it was.
    if (slot)
        connect(action, &QAction::triggered, this, [this, slot] {
            try {
                slot();
            } catch (const std::exception &e) {
                logging::printLine(errorText(e), logging::Console::Err);
                warn(tr2("Warning"), errorText(e));
            }
        });
    if (where) where->addAction(action);
    if (ico) actionIcons_.emplace_back(action, QString::fromLatin1(ico));
    actioncontainer.insert(action->objectName(), action);
    // The texts follow a switch of the language (every window does).
    actionTexts_.emplace_back(action, text);
    if (owned) {
        toolbar_->_actions.insert(action->objectName(), action);
        toolbarActions_.push_back(std::move(owned));
    }
}

void Fig2DCore::addfigction()
{
    const struct {
        const char *obname, *text;
        std::function<void()> slot;
        const char *ico;
    } rows[] = {
        {"actioncopytoAi", QT_TRANSLATE_NOOP("Fig2DCore", "Copy To Ai"), [this] { copytoAi(); }, nullptr},
        {"actioncopyasbitmap", QT_TRANSLATE_NOOP("Fig2DCore", "Copy as Bitmap"), [this] { copyasbitmap(); }, nullptr},
        {"actionrefreash", QT_TRANSLATE_NOOP("Fig2DCore", "refreash"), [this] { refresh(); }, "reflash"},
        {"actioncopyallfigureparam", QT_TRANSLATE_NOOP("Fig2DCore", "copy all setup"), [this] { copysetup(); }, nullptr},
        {"actionpasteallsetup", QT_TRANSLATE_NOOP("Fig2DCore", "paste all setup"), [this] { pastesetup(); }, nullptr},
        {"actionexportvlmfig", QT_TRANSLATE_NOOP("Fig2DCore", "export fig"), [this] { exportfigure(); }, nullptr},
        // A line or span goes to the axes under the pointer; with none, nothing is asked.
        {"actionaddinfline", QT_TRANSLATE_NOOP("Fig2DCore", "Add infinity line"),
         [this] {
             if (!targetAxes(std::nullopt)) return;
             // A line the axes refuse (a slope on a logarithmic axis) is said, and the
             // dialog comes again with what was typed: it had closed, and the edits
             // were lost with the refusal.
             figureeditwidget::InfinityLineparm dialog(this);
             while (const auto r = dialog.getValue()) {
                 try {
                     addinfline(*r);
                     return;
                 } catch (const std::exception &e) {
                     logging::printLine(errorText(e), logging::Console::Err);
                     warn(tr2("Warning"), errorText(e));
                 }
             }
         },
         nullptr},
        {"actionaddinfspan", QT_TRANSLATE_NOOP("Fig2DCore", "Add infinity span"),
         [this] {
             if (!targetAxes(std::nullopt)) return;
             if (const auto r = figureeditwidget::InfinitySpanparm::getValue(this)) addinfspan(*r);
         },
         nullptr},
    };
    for (const auto &row : rows) addaction(row.obname, row.text, figmenu, false, row.slot, row.ico, true);
}

void Fig2DCore::addtoolbaraction()
{
    figureeditwidget::FigToolbar *t = toolbar_;
    const struct {
        const char *obname, *text;
        bool checkable;
        std::function<void()> slot;
        const char *ico;
    } rows[] = {
        {"Home", QT_TRANSLATE_NOOP("Fig2DCore", "Reset original view"), false, [this, t] { navigate([t] { t->home(); }); },
         "fighome"},
        {"Back", QT_TRANSLATE_NOOP("Fig2DCore", "Back to previous view"), false,
         [this, t] { navigate([t] { t->back(); }); }, "figbackward"},
        {"Forward", QT_TRANSLATE_NOOP("Fig2DCore", "Forward to next view"), false,
         [this, t] { navigate([t] { t->forward(); }); }, "figforward"},
        {"Pan", QT_TRANSLATE_NOOP("Fig2DCore", "Left button pans, Right button zooms"), true, [t] { t->pan(); }, "figpan"},
        {"Zoom", QT_TRANSLATE_NOOP("Fig2DCore", "Zoom to rectangl"), true, [t] { t->zoom(); }, "figzoom"},
        {"Subplots", QT_TRANSLATE_NOOP("Fig2DCore", "Configure subplot"), false, [t] { t->configure_subplots(); }, "figsp"},
        {"actionSetup", QT_TRANSLATE_NOOP("Fig2DCore", "Plot Setup"), false, [this] { openParmSetDialog(); }, "figset"},
        // The figure window's save button opens its figure save dialog.
        {"actionsave_figure", QT_TRANSLATE_NOOP("Fig2DCore", "Figure Save"), false, [this] { opensavedialog(); },
         "save-file-option"},
        {"actionautoscale", QT_TRANSLATE_NOOP("Fig2DCore", "autoscale"), false, [this] { resetview(); }, "scale"},
    };
    for (const auto &row : rows) addaction(row.obname, row.text, toolbar_, row.checkable, row.slot, row.ico, false);
}

void Fig2DCore::addtreeaction()
{
    const struct {
        const char *obname, *text;
        std::function<void()> slot;
        const char *ico;
    } rows[] = {
        {"actionExpandAall", QT_TRANSLATE_NOOP("Fig2DCore", "ExpandAall"), [this] { expandall(); }, "expand"},
        {"actionCollapseAll", QT_TRANSLATE_NOOP("Fig2DCore", "CollapseAll"), [this] { collapseAll(); }, "collapse"},
        {"actiondeleteartist", QT_TRANSLATE_NOOP("Fig2DCore", "delete artist"), [this] { deleteSelectedElement(); },
         "delete"},
        {"actiondeleteaxes", QT_TRANSLATE_NOOP("Fig2DCore", "delete Axes"), [this] { deleteSelectedAxes(); }, "delete"},
        {"actiontwinxaxis", QT_TRANSLATE_NOOP("Fig2DCore", "Add twin Xaxis"), [this] { addtwinax(QStringLiteral("x")); },
         "delete"},
        {"actiontwinyaxis", QT_TRANSLATE_NOOP("Fig2DCore", "Add twin Yaxis"), [this] { addtwinax(QStringLiteral("y")); },
         "delete"},
    };
    for (const auto &row : rows) addaction(row.obname, row.text, treemenu, false, row.slot, row.ico, true);
}

void Fig2DCore::retranslate()
{
    for (const auto &[action, text] : actionTexts_) {
        action->setText(tr2(text));
        action->setToolTip(tr2(text));
    }
    retranslateTree();
}

void Fig2DCore::changeEvent(QEvent *event)
{
    FigWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The theme's style sheet reaches the window as a change of style.
    if (event->type() == QEvent::StyleChange && skinstyle != vlmtheme().icostyle()) {
        skinstyle = vlmtheme().icostyle();
        applyIcon();
        applyActionIcons();
    }
}

namespace {

// One icon for each skin picture, shared by every figure window (and with it the
// pictures an icon has already drawn at its sizes); null for a picture that does not
// exist. Resource pictures never change while the program runs.
QIcon skinIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.constFind(path);
    if (it == icons.constEnd()) it = icons.insert(path, QFile::exists(path) ? QIcon(path) : QIcon());
    return *it;
}

} // namespace

void Fig2DCore::applyActionIcons()
{
    // The skin's picture of each icon name; a skin without one leaves the action's own.
    for (const auto &[action, name] : actionIcons_) {
        const QIcon icon = skinIcon(iconPath(skinstyle, name));
        if (!icon.isNull()) action->setIcon(icon);
    }
}

void Fig2DCore::setIconPath(const QString &path)
{
    // ":/<style>/<name>_<style>.svg": the name is what stays across the styles.
    static const QRegularExpression form(QStringLiteral("^:/([^/]+)/(.+)_\\1\\.svg$"));
    const QRegularExpressionMatch m = form.match(path);
    if (!m.hasMatch()) {
        iconName_.clear();
        setWindowIcon(QIcon(path));
        return;
    }
    iconName_ = m.captured(2);
    applyIcon();
}

void Fig2DCore::applyIcon()
{
    if (iconName_.isEmpty()) return;
    const QIcon icon = skinIcon(iconPath(skinstyle, iconName_));
    setWindowIcon(icon);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->setWindowIcon(icon);
}

void Fig2DCore::figtreecustomMenu() { treemenu->exec(QCursor::pos()); }

void Fig2DCore::figcustomMenu()
{
    for (const char *mode : {"Pan", "Zoom"})
        if (const QAction *a = actioncontainer.value(QString::fromLatin1(mode)); a && a->isChecked()) return;
    figmenu->exec(QCursor::pos());
}

// ---- figure save and export dialogs ------------------------------------------------

namespace {

// The wait cursor while a figure is written on the window's thread: an image at a high
// resolution takes seconds (a 6.4 x 4.8 inch PNG at 2400 dpi 2.5 s), and the arrow
// stayed over a window that did not answer.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

figureeditwidget::FigureStore *Fig2DCore::opensavedialog()
{
    if (!savedialog_) {
        savedialog_ = new figureeditwidget::FigureStore(this);
        proposedName_ = safeFileName(windowTitle());
        savedialog_->init(proposedName_, QDir::homePath());
        connect(savedialog_, &figureeditwidget::FigureStore::saveSignal, this,
                [this](bool accepted, const Record &saveparm) {
                    if (!accepted) return;
                    try {
                        // The record joins folder and name: both are checked here first.
                        const QString name = savedialog_->fn->text();
                        if (savedialog_->path->text().isEmpty()) throw ValueError(tr2("Please choose a folder."));
                        if (name.contains(u'/') || name.contains(u'\\'))
                            throw ValueError(tr2("A file name cannot hold a folder: %1").arg(name));
                        if (!mayReplace(saveparm.at(QStringLiteral("fname")).asString(), savedialog_->windowTitle())) {
                            savedialog_->refuse();   // the dialog stays open for another name
                            return;
                        }
                        savefigure(saveparm);
                    } catch (const std::exception &e) {
                        // Said, and the dialog stays open with what was typed.
                        logging::printLine(errorText(e), logging::Console::Err);
                        savedialog_->refuse();
                        warn(tr2("Warning"), errorText(e));
                    }
                });
    }
    // A figure renamed since the dialog was filled gets its new name, unless the user
    // has typed a name of their own: the dialog kept offering the former title.
    if (const QString proposed = safeFileName(windowTitle()); savedialog_->fn->text() == proposedName_) {
        savedialog_->fn->setText(proposed);
        proposedName_ = proposed;
    }
    savedialog_->show();
    savedialog_->raise();
    return savedialog_;
}

QString Fig2DCore::savefigure(const Record &saveparm)
{
    const QString fname = saveparm.at(QStringLiteral("fname")).asString();
    if (fname.isEmpty()) throw ValueError(tr2("Please give the figure a file name."));
    const QFileInfo info(fname);
    if (info.completeBaseName().isEmpty()) throw ValueError(tr2("Please give the figure a file name."));
    if (!info.dir().exists()) throw ValueError(tr2("The folder %1 does not exist.").arg(info.path()));
    syncLegends();
    showUnreadableMathAsTyped(*fig_);
    const WaitCursor busy;
    figureeditwidget::writeFigureImage(*fig_, fname, info.suffix(), saveparm.at(QStringLiteral("dpi")).asDouble(),
                                       saveparm.at(QStringLiteral("transparent")).truthy());
    return fname;
}

QString Fig2DCore::exportfigure()
{
    figureeditwidget::FigureExport dialog(QDir::homePath(), this);
    // An export that is refused (a name with a folder in it, a folder that is gone, a
    // write that fails) or a file the user keeps brings the dialog back with what was
    // chosen, as the save dialog stays open: it had closed, and the folder, name, format
    // and resolution had to be chosen again. Cancel ends it.
    while (const auto parm = dialog.getValue()) {
        // A name with a folder in it is refused below, before anything is asked.
        const QString name = parm->at(QStringLiteral("fname")).asString();
        if (!name.contains(u'/') && !name.contains(u'\\') && !mayReplace(exportTarget(*parm), dialog.windowTitle()))
            continue;
        try {
            return exportfigure(*parm);
        } catch (const std::exception &e) {
            logging::printLine(errorText(e), logging::Console::Err);
            warn(tr2("Warning"), errorText(e));
        }
    }
    return {};
}

QString Fig2DCore::exportTarget(const Record &saveparm) const
{
    QString name = saveparm.at(QStringLiteral("fname")).asString();
    if (name.isEmpty()) name = safeFileName(windowTitle());
    return QDir(saveparm.at(QStringLiteral("path")).asString()).filePath(name + saveparm.at(QStringLiteral("format")).asString());
}

bool Fig2DCore::mayReplace(const QString &target, const QString &title)
{
    // A file already there is replaced only when the user says so, as a file dialog
    // asks: the save went over an image of the same name (another window's of the same
    // title, say) without a word.
    if (target.isEmpty() || !QFileInfo(target).isFile()) return true;
    return QMessageBox::question(this, title,
                                 tr2("The file %1 exists already. Do you want to replace it?")
                                     .arg(QDir::toNativeSeparators(target)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString Fig2DCore::exportfigure(const Record &saveparm)
{
    const QString folder = saveparm.at(QStringLiteral("path")).asString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) throw ValueError(tr2("The folder %1 does not exist.").arg(folder));
    QString name = saveparm.at(QStringLiteral("fname")).asString();
    if (name.contains(u'/') || name.contains(u'\\'))
        throw ValueError(tr2("A file name cannot hold a folder: %1").arg(name));
    const QString format = saveparm.at(QStringLiteral("format")).asString();
    const QString target = exportTarget(saveparm);
    const WaitCursor busy;
    if (format == u".vlmfig") return exportvlmfigAs(target);
    syncLegends();
    showUnreadableMathAsTyped(*fig_);
    figureeditwidget::writeFigureImage(*fig_, target, format.mid(1), saveparm.at(QStringLiteral("dpi")).asDouble(),
                                       saveparm.at(QStringLiteral("transparent")).truthy(),
                                       saveparm.value(QStringLiteral("metadata")).isRecord()
                                           ? saveparm.at(QStringLiteral("metadata")).toRecord()
                                           : Record{});
    return target;
}

QString Fig2DCore::safeFileName(const QString &title)
{
    // A window title names a file of one folder: separators and characters that
    // file systems refuse become "_".
    QString out = title;
    for (QChar &c : out)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|' || c.unicode() < 32)
            c = u'_';
    out = out.trimmed();
    if (out.isEmpty() || out == u"." || out == u"..") out = QStringLiteral("figure");
    return out;
}

} // namespace velmora::vlmfig
