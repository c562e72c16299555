/*
 * Resolves a plot request in two steps: a menu action's object name gives a figure type with its
 * data roles, and the figure type gives the builder that makes a window and draws in it. A fresh
 * figure is made with make and then drawn with plot under the same figure type, while a stored one
 * goes through windowForStoredFigure, which falls back to a plain window for a type without a
 * builder. The figure type text is the key that ties the pools, the builder rows and the sample
 * groups together, so it has to be spelled the same in all of them.
 */
#include "velmora/apps/visualization/figurecatalog.h"

#include "core/logging.h"
#include "velmora/apps/visualization/figureentry.h"
#include "core/pyformat.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/apps/visualization/specialfig/customdrawfigure.h"
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"
#include "velmora/apps/visualization/vlmfig/ploter/barhchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/contourchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/framehstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/heatmapchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/imshowchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/eventchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/lineshadeerror.h"
#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/psdchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"
#include "velmora/apps/visualization/vlmfig/ploter/stackchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"

#include <QCoreApplication>

VELMORA_LOGGER("velmora.apps.visualization.figurecatalog")

namespace velmora::visualization {

QString notAvailableText(const QString &figtype)
{
    // The type is put in after the translation, because the lookup needs the literal source text
    // with its %1. Translating at each call makes the text follow the language in use at that
    // moment.
    return QCoreApplication::translate("figurecatalog", "The figure type %1 is not available yet.").arg(figtype);
}

QString noXYText() { return vlmfig::noXYMessage(); }

// Returns a copy of the entry, so the caller may keep or change it without touching the shared
// table.
std::optional<PlotEntry> PlotPool::get(const QString &obname) const
{
    // A scan in row order: if a name stood twice, the first row would win and the second would not
    // be reached. The vector also keeps the order in which rows() hands the actions out.
    for (const auto &[name, entry] : rows_)
        if (name == obname) return entry;
    return std::nullopt;
}

namespace {

// Both texts are read as Latin-1, one character per byte, so a figure type or grid code given here
// has to stay within plain ASCII to come out as written.
PlotEntry entry(const char *figtype, QStringList roles, const char *grid)
{
    return PlotEntry{QString::fromLatin1(figtype), std::move(roles), QString::fromLatin1(grid)};
}

// The role texts shared by the rows of both pools. They are set up during static initialisation
// and copied when a pool is first asked for, so the pools should not be called from the static
// initialisers of other files.
const QString X = QStringLiteral("X"), Y = QStringLiteral("Y"), Z = QStringLiteral("Z");
const QString yerr = QStringLiteral("yerr"), xerr = QStringLiteral("xerr");

} // namespace

// Each row ties an action's object name to a figure type, its roles and its grid code:
// "actionBarPlot" gives "BarPlot1ax" with X, Y and yerr on "s". Renaming an action in the form
// without changing its row makes get return nothing for it. The order of the roles matters, since
// the data is collected in that order.
const PlotPool &fig2Dpool()
{
    // The Error Band action of the menus is "actionLineShadeError"; the entry is keyed
    // by that name so the action finds it.
    static const PlotPool pool({
        {QStringLiteral("actionLineChart"), entry("LineChart1ax", {X, Y}, "s")},
        {QStringLiteral("actionStemChart"), entry("StemChart1ax", {X, Y}, "s")},
        {QStringLiteral("actionStackChart"), entry("StackChart", {X, Y}, "s")},
        {QStringLiteral("actionLineyoffset"), entry("LineYoffset", {X, Y}, "s")},
        {QStringLiteral("actionConfidenceellipseChart"), entry("ConfidenceEllipse", {X, Y}, "s")},
        {QStringLiteral("actionViolinChart"), entry("Violin", {Y}, "s")},
        {QStringLiteral("actionBoxChart"), entry("Box", {Y}, "s")},
        {QStringLiteral("actionEventChart"), entry("Event", {Y}, "s")},
        {QStringLiteral("actionScattering"), entry("2DScattering1ax", {X, Y}, "s")},
        {QStringLiteral("actionHistoChart"), entry("1DHist", {Y}, "m")},
        {QStringLiteral("actionHistweightsPlot"), entry("1DHistweighted", {Y, QStringLiteral("weights")}, "m")},
        {QStringLiteral("actionPieChart"), entry("Pie", {X, Y}, "m")},
        {QStringLiteral("actionBarPlot"), entry("BarPlot1ax", {X, Y, yerr}, "s")},
        {QStringLiteral("actionBarhChart"), entry("BarhChart1ax", {X, Y, yerr}, "s")},
        {QStringLiteral("actionBarstackChart"), entry("BarstackChart1ax", {X, Y, yerr}, "s")},
        {QStringLiteral("actionBarhstackChart"), entry("BarhstackChart1ax", {X, Y, yerr}, "s")},
        {QStringLiteral("actionScatterkde"),
         entry("Scatteringkde", {X, Y, QStringLiteral("color"), QStringLiteral("size")}, "m")},
        {QStringLiteral("actionScatterlabel"), entry("Scatternlabel", {X, Y, QStringLiteral("label")}, "m")},
        {QStringLiteral("actionLineXYerror"), entry("Linexyerror1ax", {X, Y, xerr, yerr}, "s")},
        {QStringLiteral("actionLineShadeError"), entry("LineshadeError1ax", {X, Y, yerr}, "s")},
        {QStringLiteral("actionLinetwinxy"), entry("Linetwinxy", {X, Y, yerr}, "s")},
        {QStringLiteral("actionLineSharedX"), entry("LineSharedX", {X, Y, yerr}, "m")},
        {QStringLiteral("actionLineWithHstg"), entry("LineWithHstg", {X, Y, yerr}, "s")},
        {QStringLiteral("actionScatterDist"), entry("Scatterkdehist", {X, Y, QStringLiteral("color")}, "s")},
        {QStringLiteral("actionScHist"), entry("ScatterHstg", {X, Y}, "s")},
        {QStringLiteral("actionHist2d"), entry("Hist2d", {X, Y}, "m")},
        {QStringLiteral("actionKdeChart"), entry("KdeChart", {Z}, "s")},
        {QStringLiteral("actionPcolorMesh"), entry("PcolormeshChart", {Z}, "s")},
        {QStringLiteral("actionHeatmap"), entry("Heatmap", {Z}, "s")},
        {QStringLiteral("actionFrameHstg"), entry("FrameHstg", {Z}, "s")},
        {QStringLiteral("actionContour"), entry("ContourChart", {Z}, "s")},
        {QStringLiteral("actionContourfill"), entry("ContourShadeChart", {Z}, "s")},
        {QStringLiteral("actionImshow"), entry("Imshow", {Z}, "s")},
        {QStringLiteral("actionsnsdisp"), entry("SNS_DIS", {Y}, "s")},
        {QStringLiteral("actionsnspair"), entry("SNS_PAIR", {Y}, "m")},
        {QStringLiteral("actionsnsviolin"), entry("SNS_Violin", {X, Y}, "s")},
        {QStringLiteral("actionstatregchart"), entry("SNS_regplot", {X, Y}, "s")},
        {QStringLiteral("actiondrawpsd"), entry("psdplot", {Y}, "s")},
        {QStringLiteral("actioncustomplot"), entry("customplot", {Y}, "s")},
    });
    return pool;
}

// Kept apart from the 2D actions: a lookup in one pool does not go on to the other, so
// "action3dLine" is found here and gives nothing in fig2Dpool. The wireframe and the surface take
// Z alone, the line and the scatter all three roles.
const PlotPool &fig3Dpool()
{
    static const PlotPool pool({
        {QStringLiteral("action3dLine"), entry("3DLine", {X, Y, Z}, "s")},
        {QStringLiteral("action3dScatter"), entry("3DScattering", {X, Y, Z}, "s")},
        {QStringLiteral("action3dwireframe"), entry("Wireframe3D", {Z}, "s")},
        {QStringLiteral("action3dsurface"), entry("Surface3D", {Z}, "s")},
        {QStringLiteral("actionBar3D"), entry("Bar3D", {X, Y}, "s")},
    });
    return pool;
}

// ---- builders ----

namespace {

// The binding of a builder class.
template <class Builder>
BuilderBinding bind()
{
    // The casting in plot is unchecked: the window has to be one that make of the same binding
    // produced, and a window of another builder class would be undefined behaviour. Neither lambda
    // captures anything, so a binding can be copied freely. The class name stays empty here and is
    // filled in by row.
    return BuilderBinding{QString(), [] { return std::make_unique<Builder>(); },
                          [](vlmfig::FigureDocument &w, const FigureData &data) { static_cast<Builder &>(w)._plot(data); }};
}

// Left without a binding, a row has an empty make: the type is then listed, available() is false
// for it, and BuilderTable::make throws FigureNotAvailable instead of KeyError.
BuilderEntry row(const char *figtype, const char *builderClass, BuilderBinding binding = {})
{
    // The name is stored in the binding first and then copied from it into the entry. The braces
    // below evaluate from left to right, so that copy is taken before the binding is moved away.
    binding.builderClass = QString::fromLatin1(builderClass);
    return BuilderEntry{QString::fromLatin1(figtype), binding.builderClass, std::move(binding)};
}

// The class name and the template argument of bind are given separately and nothing compares them,
// so a builder that is renamed needs both changed. The rows don't mirror the pools:
// "Histfitline1ax", "TimeFreq" and "verovudavuvo" have a builder but no action in fig2Dpool or
// fig3Dpool.
std::vector<BuilderEntry> builderRows()
{
    return {
        row("LineChart1ax", "LineChart", bind<vlmfig::LineChart>()),
        row("LineYoffset", "LineYoffsetplot", bind<vlmfig::LineYoffsetplot>()),
        row("2DScattering1ax", "Scattering", bind<vlmfig::Scattering>()),
        row("ConfidenceEllipse", "ConfidenceellipseChart", bind<vlmfig::ConfidenceellipseChart>()),
        row("1DHist", "HistoChart", bind<vlmfig::HistoChart>()),
        row("1DHistweighted", "HistoChartWeighted", bind<vlmfig::HistoChartWeighted>()),
        row("StackChart", "StackChart", bind<vlmfig::StackChart>()),
        row("StemChart1ax", "StemChart", bind<vlmfig::StemChart>()),
        row("Pie", "PieChart", bind<vlmfig::PieChart>()),
        // One bar builder: "Barh" in the type draws horizontal bars, "stack" stacked ones.
        row("BarPlot1ax", "Barplot", bind<vlmfig::Barplot>()),
        row("BarhChart1ax", "Barplot", bind<vlmfig::Barplot>()),
        row("BarstackChart1ax", "Barplot", bind<vlmfig::Barplot>()),
        row("BarhstackChart1ax", "Barplot", bind<vlmfig::Barplot>()),
        row("Scatteringkde", "Scatteringkde", bind<vlmfig::Scatteringkde>()),
        row("LineshadeError1ax", "LineshadeError", bind<vlmfig::LineshadeError>()),
        row("Linetwinxy", "Linetwinxy", bind<vlmfig::Linetwinxy>()),
        row("LineSharedX", "LineSharedX", bind<vlmfig::LineSharedX>()),
        row("LineWithHstg", "LineWithHstg", bind<vlmfig::LineWithHstg>()),
        row("ScatterHstg", "ScatterHstg", bind<vlmfig::ScatterHstg>()),
        row("Scatternlabel", "ScatterNlabel", bind<vlmfig::ScatterNlabel>()),
        row("FrameHstg", "FrameHstg", bind<vlmfig::FrameHstg>()),
        row("Hist2d", "Hist2dChart", bind<vlmfig::Hist2dChart>()),
        row("Histfitline1ax", "HistFitLineChart", bind<vlmfig::HistFitLineChart>()),
        row("PcolormeshChart", "PcolormeshChart", bind<vlmfig::PcolormeshChart>()),
        row("Heatmap", "HeatmapChart", bind<vlmfig::HeatmapChart>()),
        row("ContourChart", "ContourChart", bind<vlmfig::ContourChart>()),
        row("ContourShadeChart", "ContourShadeChart", bind<vlmfig::ContourShadeChart>()),
        row("Imshow", "ImshowChart", bind<vlmfig::ImshowChart>()),
        row("Violin", "ViolinChart", bind<vlmfig::ViolinChart>()),
        row("Box", "BoxChart", bind<vlmfig::BoxChart>()),
        row("Event", "EventChart", bind<vlmfig::EventChart>()),
        row("SNS_DIS", "Displot", bind<snsfig::Displot>()),
        row("SNS_PAIR", "Pairplot", bind<snsfig::Pairplot>()),
        row("SNS_Violin", "StatViolinChart", bind<snsfig::StatViolinChart>()),
        row("Scatterkdehist", "Scatterkdehistochart", bind<vlmfig::Scatterkdehistochart>()),
        row("KdeChart", "KdeChart", bind<vlmfig::KdeChart>()),
        row("TimeFreq", "TimeFreqChart", bind<vlmfig::TimeFreqChart>()),
        row("3DScattering", "Scattering3D", bind<vlmfig::Scattering3D>()),
        row("3DLine", "Line3D", bind<vlmfig::Line3D>()),
        row("Wireframe3D", "Wireframe3DChart", bind<vlmfig::Wireframe3DChart>()),
        row("Surface3D", "Surface3DChart", bind<vlmfig::Surface3DChart>()),
        row("verovudavuvo", "VerovudaVuvo", bind<specialfig::VerovudaVuvo>()),
        row("customplot", "CustomPlot", bind<specialfig::CustomPlot>()),
        // The frequency figure of a sampled signal's cursor range.
        row("psdplot", "PsdChart", bind<vlmfig::PsdChart>()),
    };
}

} // namespace

// The pointer leads into rows_ and stays valid as long as the table does, which for the table of
// figattrsnew is until the program ends. The other lookups of the class go through here, so the
// exact match is decided in one place.
const BuilderEntry *BuilderTable::find(const QString &figtype) const
{
    for (const BuilderEntry &r : rows_)
        if (r.figtype == figtype) return &r;
    return nullptr;
}

// Turns the null of find into an exception for make and plot, which cannot go on without a row.
// Code that only wants to ask should use find, contains or available, which do not throw for an
// unknown type.
const BuilderEntry &BuilderTable::at(const QString &figtype) const
{
    if (const BuilderEntry *r = find(figtype)) return *r;
    throw KeyError(pyQuote(figtype));
}

// False covers two cases, a type without a row and a row without a make function; at tells them
// apart by throwing for the first only.
bool BuilderTable::available(const QString &figtype) const
{
    const BuilderEntry *r = find(figtype);
    return r && r->available();
}

// The checks run from the general to the particular: an unknown type ends in at with KeyError, a
// listed one without a builder in FigureNotAvailable. The caller owns the window returned, which
// is never null.
std::unique_ptr<vlmfig::FigureDocument> BuilderTable::make(const QString &figtype) const
{
    const BuilderEntry &r = at(figtype);
    // Calling an empty std::function would throw std::bad_function_call, whose text means nothing
    // to the user, so the case is caught first.
    if (!r.available()) throw FigureNotAvailable(notAvailableText(figtype));
    std::unique_ptr<vlmfig::FigureDocument> window = r.binding.make();
    // The make function of a binding may be any callable with that signature. The ones from bind
    // do not return null, but another could, and callers use the result without testing it.
    if (!window) throw FigureNotAvailable(notAvailableText(figtype));
    return window;
}

// The figure type must be the one the window was made with, since the binding casts the window to
// its own builder class. Rows that share a builder, such as the four bar types, agree on that
// class.
void BuilderTable::plot(const QString &figtype, vlmfig::FigureDocument &window, const FigureData &data) const
{
    const BuilderEntry &r = at(figtype);
    // Tested on its own because a binding could carry make without plot; available looks only at
    // make.
    if (!r.binding.plot) throw FigureNotAvailable(notAvailableText(figtype));
    r.binding.plot(window, data);
}

// The registration stands outside the static's one-time setup and so runs at every call, which
// means it has to bear being repeated.
const BuilderTable &figattrsnew()
{
    // The element kinds are known before any builder draws or a figure is read.
    vlmfig::registerElementKinds();
    // Built by the first call and shared by the later ones, so references and pointers to its rows
    // can be kept.
    static const BuilderTable table(builderRows());
    return table;
}

// A type listed here gets its data by group, whatever roles its pool entry names: "Violin" has the
// role Y in fig2Dpool but belongs to "meshdata". "1DHistweighted" is not listed, so unlike
// "1DHist" it takes its columns by role.
const std::vector<std::pair<QString, QStringList>> &figuresamplestype()
{
    static const std::vector<std::pair<QString, QStringList>> groups{
        {QStringLiteral("meshdata"),
         {QStringLiteral("PcolormeshChart"), QStringLiteral("ContourChart"), QStringLiteral("ContourShadeChart"),
          QStringLiteral("Imshow"), QStringLiteral("FrameHstg"), QStringLiteral("Heatmap"), QStringLiteral("KdeChart"),
          QStringLiteral("Violin"), QStringLiteral("Box"), QStringLiteral("Wireframe3D"), QStringLiteral("Surface3D"),
          QStringLiteral("Event")}},
        {QStringLiteral("colData"), {QStringLiteral("1DHist")}},
        {QStringLiteral("snsdata"), {QStringLiteral("SNS_DIS"), QStringLiteral("SNS_PAIR"), QStringLiteral("SNS_Violin")}},
    };
    return groups;
}

// "Box" is not in "colData", is found in "meshdata" and gives that name; "LineChart1ax" is in no
// group and gives an empty text.
QString sampleGroupOf(const QString &figtype)
{
    // The order of this list, not that of the table, decides which group wins if a type were
    // entered in two. A group added to figuresamplestype has to be named here as well, or its
    // types are taken as role-based.
    for (const char *group : {"colData", "meshdata", "snsdata"})
        for (const auto &[name, types] : figuresamplestype())
            if (name == QLatin1String(group) && types.contains(figtype)) return name;
    return QString();
}

// Asks available before make, so a figure type that is unknown here does not raise and the saved
// figure can still be opened. The window comes back without its contents; nothing is drawn here.
std::unique_ptr<vlmfig::FigureDocument> windowForStoredFigure(const QString &figtype)
{
    // Going through figattrsnew also registers the element kinds, so that is done even when the
    // plain window is used.
    const BuilderTable &table = figattrsnew();
    std::unique_ptr<vlmfig::FigureDocument> window;
    if (table.available(figtype)) {
        // One builder may draw several figure types (the bars): it learns which it holds.
        window = table.make(figtype);
    } else {
        // The user sees no message for this case, only the log has it. noquote leaves out the
        // quotation marks Qt would put around the string.
        qCInfo(logger).noquote() << QStringLiteral("figure type %1 has no builder here; opened as a plain figure").arg(figtype);
        window = std::make_unique<vlmfig::Fig2DCore>();
    }
    // The make function gets no figure type, so a window for "BarhChart1ax" and one for
    // "BarstackChart1ax" come from the same call on Barplot and differ only by this tag. On a
    // plain window it keeps the stored type, which would otherwise be lost.
    window->tag.insert(QStringLiteral("figtype"), figtype);
    // A reopened figure is an open figure and holds its number, so the next one drawn
    // takes the number after it (it took 1 again, and a reopened LineChart1 made the new
    // line figure "LineChart1_0").
    figureNumber(window.get());
    return window;
}

} // namespace velmora::visualization
