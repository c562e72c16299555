#pragma once
// The element registry (velmora.apps.visualization.vlmfig.figureobjsets): every plot
// element class by its element type key, the key each element writes into its group of
// a figure file and by which a saved figure is rebuilt, and the factories that build,
// draw and return an element of a fixed kind in one call.
//
// - ArtistSets::obj() is the table of the 29 element kinds: type key, class name and
//   how to make an empty element of it. get(key) finds a kind by its key, member(name)
//   by its class name; keys are case-sensitive and compared exactly ("Line2d", but
//   "line3d"). Kinds whose element class is not in this build are listed all the same;
//   making one raises NotAvailableYet with a clear text.
// - registerElementKinds() teaches the figure window's reader (vlmfig::artistobj())
//   every kind that can be made here, so saved figures with those elements reopen.
//   The line template of the builders also calls itself "Line2d"; only the real line
//   element is registered under that key.
// - A factory's data record holds number arrays: "x" and "y" for the line and the stems, "x", "y" and "yerr" for the band
//   line, "x" and the
//   list of layers "y" for the stacked area, "y" for the histogram, the list of
//   columns "z" for the event raster, the rows "z" (a list of number rows) for the
//   image and the contours, with the numbers "x" and "y" (optional) for the colour
//   mesh.
// - A factory hands its arguments to the element's constructor, calls create() (draw,
//   axis labels, parameter record read back) and returns the element; registering it
//   with the figure window (addartist) stays with the caller. Errors of the
//   constructor or of create() reach the caller unchanged.
//
// GUI thread only; the tables are immutable once built.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

#include "core/errors.h"
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// Something the program lists but this build cannot do yet (a figure type without
// its builder, an element kind without its class).
class NotAvailableYet : public NotImplementedError {
public:
    using NotImplementedError::NotImplementedError;
    const char *kind() const noexcept override { return "NotAvailableYet"; }
};

namespace vlmfig {

// The user's text for an element kind that cannot be made yet.
QString elementNotAvailableText(const QString &className);

// One element kind.
struct ElementClass {
    QString key;         // artisttype
    QString className;   // the element class
    Artistobj::Maker make;   // an empty element (no argument); null: not in this build
    bool available() const { return bool(make); }
    // An empty element of the kind, ready for load(); NotAvailableYet when the class
    // is not in this build.
    VlmArtistPtr construct() const;
};

class ArtistSets {
public:
    // The 29 kinds in the order of their keys' table.
    static const std::vector<ElementClass> &obj();
    // The kind of a type key; KeyError carrying the key for one the table lacks.
    static const ElementClass &get(const QString &key);
    // The kind of a class name; KeyError for a name that is no element class.
    static const ElementClass &member(const QString &className);

    // ---- factories (each passes a name; the element's own default never applies) ----
    static VlmArtistPtr createbox(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                  const QString &name = QStringLiteral("box1"));
    static VlmArtistPtr createbarpatch(const Record &plotdata, plot::Axes *ax, const QStringList &xnames,
                                       const QStringList &ynames, const QString &name = QStringLiteral("barpatch1"),
                                       bool stacked = false, const QString &orientation = QStringLiteral("vertical"));
    static VlmArtistPtr createcontourfill(const Record &plotdata, plot::Axes *ax,
                                          const QString &name = QStringLiteral("qscf1"));
    // The contour-line element (createcontourfill: the filled one) of the rows "z".
    static VlmArtistPtr createcontour(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("qcs1"));
    static VlmArtistPtr createllipse(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                     const QStringList &units, const QString &name);
    // Every event element it builds is named "ev1".
    static VlmArtistPtr createevent(const Record &plotdata, plot::Axes *ax, const QStringList &longnames);
    static VlmArtistPtr createframehstg(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("qm1"));
    static VlmArtistPtr createheatmap(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("qm1"));
    static VlmArtistPtr createhist2d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                     const QString &name = QStringLiteral("histmesh0"));
    static VlmArtistPtr createline2d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                     const QStringList &units, const QString &name = QStringLiteral("line0"));
    // The fifth value is the orientation, the name comes after it.
    static VlmArtistPtr createhistpatch(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                        const QStringList &units, const QString &orientation = QStringLiteral("vertical"),
                                        const QString &name = QStringLiteral("hist0"));
    static VlmArtistPtr createimshow(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("image1"));
    static VlmArtistPtr createkde(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                  const QStringList &units, const QString &name = QStringLiteral("kde1"));
    static VlmArtistPtr createerrorband(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                        const QStringList &units, const QString &name = QStringLiteral("errfill0"));
    // The colour mesh, the surface and the wireframe read the rows "z" as a sheet and
    // ask "Colormesh Init" (VlmColormesh::askInitparm) before they draw; a cancelled
    // question is the element's ValueError "Cancel plot".
    static VlmArtistPtr createpcolor(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("mesh1"));
    static VlmArtistPtr createpie(const Record &plotdata, plot::Axes *ax, const Record &initparm,
                                  const QString &name = QStringLiteral("pie0"));
    static VlmArtistPtr createkdescatter(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                         const QStringList &units, const QString &name = QStringLiteral("sckde0"));
    static VlmArtistPtr createscatter(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QStringList &units, const QString &name = QStringLiteral("sc0"));
    // ynames become the stacked element's long names.
    static VlmArtistPtr createstack(const Record &plotdata, plot::Axes *ax, const QStringList &ynames,
                                    const QString &name = QStringLiteral("stack0"));
    static VlmArtistPtr createstem(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                   const QStringList &units, const QString &linefmt,
                                   const QString &name = QStringLiteral("stem"));
    static VlmArtistPtr createviolin(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                     const QString &name = QStringLiteral("violin0"));
    static VlmArtistPtr createscatter3d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                        const QStringList &units, const QString &name = QStringLiteral("sc3d0"));
    static VlmArtistPtr createline3d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                     const QStringList &units, const QString &name = QStringLiteral("line3d0"));
    static VlmArtistPtr createsurface(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("surface0"));
    static VlmArtistPtr createwireframe(const Record &plotdata, plot::Axes *ax, const QString &name = QStringLiteral("wf0"));
};

// Registers every kind of obj() that can be made here with the figure window's reader;
// once per process (later calls do nothing).
void registerElementKinds();

} // namespace vlmfig
} // namespace velmora
