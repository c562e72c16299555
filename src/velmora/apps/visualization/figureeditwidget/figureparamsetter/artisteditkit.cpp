/*
 * Maps kinds of plot elements to the widgets that edit their records, and holds the behaviour
 * those widgets share. A lookup takes two steps: the fixed rows turn a kind into a class name, and
 * a second map turns that name into a function that builds the editor. One table serves the whole
 * program; it starts with three classes, and other code adds its own through the two functions at
 * the end. A built editor reads its controls, has the record checked for colour bar ticks that
 * cannot be placed, and only then emits it.
 */
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QEvent>

namespace velmora::figureeditwidget {

// Called for the records of all kinds of editor, so most of its tests exist to let unrelated
// records through. An empty result means there is no objection.
QString colourBarTickCountRefusal(const Record &parm)
{
    const QString kind = parm.value(QStringLiteral("ylocator")).asString();
    const Value &params = parm.value(QStringLiteral("ylctvalue"));
    // The editors give a symmetric log locator its count and base only: without the
    // linear range around 0 it cannot be made, and the drawing refused every such
    // record in words of its own ("Either transform, or both linthresh and base, must
    // be provided.").
    if (kind == u"SymmetricalLogLocator" && (!params.isRecord() || !params.toRecord().contains(QStringLiteral("linthresh"))))
        return QCoreApplication::translate("ArtistEditor", "The colour bar's ticks cannot be placed by \"SymmetricalLogLocator\": it needs a "
                                                           "linear range around 0 (linthresh), which the colour bar's settings do not "
                                                           "hold. Choose another locator; nothing was applied.");
    // Only these two locators have a count to check; any other kind leaves key empty and passes at
    // the next line.
    const QString key = kind == u"MaxNLocator" ? QStringLiteral("nbins")
                        : kind == u"LogLocator" ? QStringLiteral("numticks")
                                                : QString();
    if (key.isEmpty() || !params.isRecord()) return {};
    const Value &count = params.toRecord().value(key);
    // Only a number equal to zero is refused: "nbins" 0 on a "MaxNLocator" gives the message, 5
    // passes. A count that is missing or not a number also passes here.
    if (!count.isNumber() || count.toDouble() != 0) return {};
    // The kind is filled in after translation, so the lookup text stays constant and a translation
    // may place %1 where its grammar needs it.
    return QCoreApplication::translate("ArtistEditor", "The colour bar's ticks need a count of at least 1: \"%1\" cannot "
                                                       "place ticks with 0. Set a count of 1 or more; nothing was applied.")
        .arg(kind);
}

void ArtistEditor::applytoall()
{
    // Settings the editor cannot read back (a histogram range that ends before it
    // starts, a damaged colour) are said over the editor and nothing is handed on: the
    // error escaped the button's click and ended the program.
    Record parm;
    // readsetting is virtual and each editor throws its own errors, hence the catch of the common
    // base class. parm is declared outside the block because the check and the emission below
    // still need it.
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        showWarning(this, errorText(e));
        return;
    }
    if (const QString why = colourBarTickCountRefusal(parm); !why.isEmpty()) {
        showWarning(this, why);
        return;
    }
    // The object name is the receiver's only hint of which elements are meant, so whoever creates
    // the editor has to set it; an unnamed editor emits an empty string.
    emit applyall(objectName(), parm);
}

void ArtistEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    // Called for each event type, as QWidget does its own work on changes of font, style or
    // enabled state here.
    QWidget::changeEvent(event);
}

// Renews list items only. An editor with a form of its own overrides this to renew the form's
// texts as well.
void ArtistEditor::retranslate() { relabelItems(this); }

ArtistEditorTable::ArtistEditorTable()
{
    // Each kind may appear once: lookups stop at the first match, so a second row for the same
    // kind would never be reached. A class name may repeat, as "PCMEditor" does.
    static const char *const rows[][2] = {
        {"SNS_DIS", "SNSDISEditer"},
        {"Line2d_fill", "LineshadeEditor"},
        {"Hist2d", "Hist2dEditor"},
        {"Line2d", "LineEditor"},
        {"histpatch", "HistoEditor"},
        {"FrameHstg", "FrameHstgEditer"},
        {"polygon", "PolygonEditor"},
        {"polygonv2", "PolygonEditorv2"},
        {"kdePolygon", "KDEPolygonEditor"},
        {"stackpolygon", "KDEPolygonEditor"},
        {"histmesh", "FrameHstgEditer"},
        {"scatterkde", "SCEditer"},
        {"scatterkde2", "SCEditer2"},
        {"scatter", "ScatterEditor"},
        {"barpatch", "BarPatchEditor"},
        {"errorbar", "ErrorbarEditor"},
        {"barpatchsets", "BarPatchSetsEditer"},
        {"quadmesh", "PCMEditor"},
        {"colormesh", "PCMEditor"},
        {"heatmesh", "PCMEditor"},
        {"QuadContourSet", "ContourEditer"},
        {"QuadContourSetfill", "ContourEditer"},
        {"violin", "ViolinEditor"},
        {"box", "BoxEditor"},
        {"ellipse", "EllipseEditor"},
        {"ev", "EventEditer"},
        {"stem", "StemEditor"},
        {"pie", "PieEditor"},
        {"scatter3d", "ScatterEditor"},
        {"line3d", "LineEditor"},
        {"surface3d", "PCMEditor"},
    };
    for (const auto &r : rows) rows_.push_back({QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
}

QStringList ArtistEditorTable::keys() const
{
    QStringList out;
    for (const Row &r : rows_) out << r.kind;
    return out;
}

QString ArtistEditorTable::editorClass(const QString &kind) const
{
    for (const Row &r : rows_)
        if (r.kind == kind) return r.editorClass;
    return QString();
}

// An unknown kind gives an empty class name, which is never a key of makers_ because addClass
// accepts only names found in the rows. "line3d" leads to "LineEditor" and is true once that class
// is added.
bool ArtistEditorTable::contains(const QString &kind) const { return makers_.count(editorClass(kind)) > 0; }

ArtistEditor *ArtistEditorTable::make(const QString &kind, std::shared_ptr<Record> settingparm, QWidget *parent) const
{
    // A null pointer is replaced by an empty record, so the dereference below is valid and editor
    // and table never hold null.
    if (!settingparm) settingparm = std::make_shared<Record>();
    // The editors only keep their record when built (writesetting reads it): holding the
    // caller's one from here on is holding it from the start.
    ArtistEditor *editor = make(kind, *settingparm, parent);
    // The pointer is moved only after its last use above. If building throws, this line is not
    // reached and the caller's record is untouched.
    editor->shareSettingparm(std::move(settingparm));
    return editor;
}

ArtistEditor *ArtistEditorTable::make(const QString &kind, const Record &settingparm, QWidget *parent) const
{
    const auto it = makers_.find(editorClass(kind));
    if (it == makers_.end()) throw KeyError(QStringLiteral("no editor for the element kind %1").arg(pyQuote(kind)));
    // The result is a plain new widget: its parent deletes it, and without a parent the caller has
    // to.
    return it->second(settingparm, parent);
}

void ArtistEditorTable::addClass(const QString &editorClass, Maker maker)
{
    // Only the first row naming the class matters, since makers_ has one entry per class. Adding a
    // class again replaces its maker; a name in no row throws, which catches a misspelling at
    // registration.
    for (const Row &r : rows_) {
        if (r.editorClass == editorClass) {
            makers_[editorClass] = std::move(maker);
            return;
        }
    }
    throw KeyError(QStringLiteral("no element kind is edited by %1").arg(pyQuote(editorClass)));
}

namespace {
// Every program that holds the element editors gives its figure windows the figure options.
[[maybe_unused]] const bool kFigureOptions = (registerFigureOptions(), true);

ArtistEditorTable &editorTable()
{
    // Built on first use, so code that registers an editor during static initialisation finds the
    // table ready whatever the order of the source files.
    static ArtistEditorTable table = [] {
        ArtistEditorTable t;
        t.addClass(QStringLiteral("LineshadeEditor"), [](const Record &r, QWidget *p) { return new LineshadeEditor(r, p); });
        t.addClass(QStringLiteral("LineEditor"), [](const Record &r, QWidget *p) { return new LineEditor(r, p); });
        t.addClass(QStringLiteral("StemEditor"), [](const Record &r, QWidget *p) { return new StemEditor(r, p); });
        return t;
    }();
    return table;
}
} // namespace

// Gives read access only; additions go through the two functions below.
const ArtistEditorTable &artristparamEditer() { return editorTable(); }

void addEditorClass(const QString &editorClass, ArtistEditorTable::Maker maker)
{
    editorTable().addClass(editorClass, std::move(maker));
}

// Registers for the whole class behind the kind: a maker given for "quadmesh" also serves
// "colormesh", "heatmesh" and "surface3d".
void addArtistEditor(const QString &kind, ArtistEditorTable::Maker maker)
{
    const QString cls = editorTable().editorClass(kind);
    // Checked here so that the error names the kind the caller passed; addClass could only
    // complain about an empty class name.
    if (cls.isEmpty()) throw KeyError(QStringLiteral("%1 is no element kind with an editor").arg(pyQuote(kind)));
    editorTable().addClass(cls, std::move(maker));
}

} // namespace velmora::figureeditwidget
