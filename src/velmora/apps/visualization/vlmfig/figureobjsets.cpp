#include "velmora/apps/visualization/vlmfig/figureobjsets.h"

#include "core/logging.h"
#include "core/pyformat.h"

#include <QCoreApplication>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.figureobjsets")

namespace velmora::vlmfig {

QString elementNotAvailableText(const QString &className)
{
    return QCoreApplication::translate("figureobjsets", "The plot element %1 is not available yet.").arg(className);
}

VlmArtistPtr ElementClass::construct() const
{
    if (!make) throw NotAvailableYet(elementNotAvailableText(className));
    return make();
}

namespace {

ElementClass kind(const char *key, const char *className, Artistobj::Maker make = {})
{
    return ElementClass{QString::fromLatin1(key), QString::fromLatin1(className), std::move(make)};
}

[[noreturn]] void notAvailable(const char *className)
{
    throw NotAvailableYet(elementNotAvailableText(QString::fromLatin1(className)));
}

} // namespace

const std::vector<ElementClass> &ArtistSets::obj()
{
    static const std::vector<ElementClass> table{
        kind("barpatchsets", "VlmBarpatch"),
        kind("box", "VlmBoxPatch"),
        kind("QuadContourSetfill", "VlmContourShade"),
        kind("QuadContourSet", "VlmContour"),
        kind("ellipse", "VlmEllipse"),
        kind("ev", "VlmEvent"),
        kind("histmesh", "VlmFrmeHist"),
        kind("heatmesh", "VlmHeatmap"),
        kind("Hist2d", "VlmHist2d"),
        kind("Line2d", "VlmLine2d"),
        kind("histpatch", "VlmHistPatch"),
        kind("quadmesh", "VlmImshow"),
        kind("kdePolygon", "VlmKDEPolygons"),
        kind("Line2d_fill", "VlmLine2dfill"),
        kind("colormesh", "VlmColormesh"),
        kind("pie", "VlmPie"),
        kind("scatterkde2", "VlmScatterKDE"),
        kind("scatter", "VlmScatter"),
        kind("stackpolygon", "VlmStackPg"),
        kind("stem", "VlmStem"),
        kind("violin", "VlmViolin"),
        kind("InfLine", "VlmInfLine", [] { return std::make_shared<VlmInfLine>(); }),
        kind("InfSpan", "VlmInfSpan", [] { return std::make_shared<VlmInfSpan>(); }),
        // A figure text needs its name: it is rebuilt from the figure group, never empty.
        kind("FigText", "VlmFigureText",
             []() -> VlmArtistPtr { throw TypeError(QStringLiteral("VlmFigureText needs the name of the text")); }),
        kind("TextNote", "VlmTextNote", [] { return std::make_shared<VlmTextNote>(); }),
        kind("scatter3d", "VlmScatter3d"),
        kind("line3d", "VlmLine3d"),
        kind("surface3d", "VlmSurface"),
        kind("wireframe3d", "Vlmwireframe"),
    };
    return table;
}

const ElementClass &ArtistSets::get(const QString &key)
{
    for (const ElementClass &c : obj())
        if (c.key == key) return c;
    throw KeyError(pyQuote(key));
}

const ElementClass &ArtistSets::member(const QString &className)
{
    for (const ElementClass &c : obj())
        if (c.className == className) return c;
    throw KeyError(pyQuote(className));
}

void registerElementKinds()
{
    static bool done = false;
    if (done) return;
    done = true;
    Artistobj &reader = artistobj();
    for (const ElementClass &c : ArtistSets::obj()) {
        if (!c.available() || c.key == u"FigText" || reader.contains(c.key)) continue;
        reader.registerKind(c.key, c.make);
        qCDebug(logger).noquote() << "element kind" << c.key << "registered";
    }
}

// ---- factories ----

VlmArtistPtr ArtistSets::createbox(const Record &, plot::Axes *, const QStringList &, const QString &)
{
    notAvailable("VlmBoxPatch");
}
VlmArtistPtr ArtistSets::createbarpatch(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                        const QString &, bool, const QString &)
{
    notAvailable("VlmBarpatch");
}
VlmArtistPtr ArtistSets::createcontourfill(const Record &, plot::Axes *, const QString &) { notAvailable("VlmContourShade"); }
VlmArtistPtr ArtistSets::createcontour(const Record &, plot::Axes *, const QString &) { notAvailable("VlmContourShade"); }
VlmArtistPtr ArtistSets::createllipse(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                      const QString &)
{
    notAvailable("VlmEllipse");
}
VlmArtistPtr ArtistSets::createevent(const Record &, plot::Axes *, const QStringList &) { notAvailable("VlmEvent"); }
VlmArtistPtr ArtistSets::createframehstg(const Record &, plot::Axes *, const QString &) { notAvailable("VlmFrmeHist"); }
VlmArtistPtr ArtistSets::createheatmap(const Record &, plot::Axes *, const QString &) { notAvailable("VlmHeatmap"); }
VlmArtistPtr ArtistSets::createhist2d(const Record &, plot::Axes *, const QStringList &, const QString &)
{
    notAvailable("VlmHist2d");
}
VlmArtistPtr ArtistSets::createline2d(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                      const QString &)
{
    notAvailable("VlmLine2d");
}
VlmArtistPtr ArtistSets::createhistpatch(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                         const QString &, const QString &)
{
    notAvailable("VlmHistPatch");
}
VlmArtistPtr ArtistSets::createimshow(const Record &, plot::Axes *, const QString &) { notAvailable("VlmImshow"); }
VlmArtistPtr ArtistSets::createkde(const Record &, plot::Axes *, const QStringList &, const QStringList &, const QString &)
{
    notAvailable("VlmKDEPolygons");
}
VlmArtistPtr ArtistSets::createerrorband(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                         const QString &)
{
    notAvailable("VlmLine2dfill");
}
VlmArtistPtr ArtistSets::createpcolor(const Record &, plot::Axes *, const QString &) { notAvailable("VlmColormesh"); }
VlmArtistPtr ArtistSets::createpie(const Record &, plot::Axes *, const Record &, const QString &) { notAvailable("VlmPie"); }
VlmArtistPtr ArtistSets::createkdescatter(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                          const QString &)
{
    notAvailable("VlmScatterKDE");
}
VlmArtistPtr ArtistSets::createscatter(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                       const QString &)
{
    notAvailable("VlmScatter");
}
VlmArtistPtr ArtistSets::createstack(const Record &, plot::Axes *, const QStringList &, const QString &)
{
    notAvailable("VlmStackPg");
}
VlmArtistPtr ArtistSets::createstem(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                    const QString &, const QString &)
{
    notAvailable("VlmStem");
}
VlmArtistPtr ArtistSets::createviolin(const Record &, plot::Axes *, const QStringList &, const QString &)
{
    notAvailable("VlmViolin");
}
VlmArtistPtr ArtistSets::createscatter3d(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                         const QString &)
{
    notAvailable("VlmScatter3d");
}
VlmArtistPtr ArtistSets::createline3d(const Record &, plot::Axes *, const QStringList &, const QStringList &,
                                      const QString &)
{
    notAvailable("VlmLine3d");
}
VlmArtistPtr ArtistSets::createsurface(const Record &, plot::Axes *, const QString &) { notAvailable("VlmSurface"); }
VlmArtistPtr ArtistSets::createwireframe(const Record &, plot::Axes *, const QString &) { notAvailable("Vlmwireframe"); }

} // namespace velmora::vlmfig
