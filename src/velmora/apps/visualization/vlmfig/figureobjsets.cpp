/*
 * Keeps the table that maps the registry keys of plot elements to class names and makers, and
 * builds elements from data records. Entries are found by key or by class name, and
 * registerElementKinds passes the same table to the reader returned by artistobj(), which then has
 * a maker for each key it takes. The create functions go another way: helpers check and convert
 * the values under keys such as x, y and z, the element's constructor receives the result, and
 * create() runs before the pointer is returned. A missing required key or a value of the wrong
 * type throws before the element exists.
 */
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmwireframe.h"

#include "core/logging.h"
#include "core/pyformat.h"

#include <cmath>
#include <optional>

#include <QCoreApplication>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.figureobjsets")

namespace velmora::vlmfig {

QString elementNotAvailableText(const QString &className)
{
    // The context "figureobjsets" and the English sentence together are the lookup key of the
    // translation, so changing either one loses the translated text. The class name is inserted
    // after the lookup and must stay out of the literal.
    return QCoreApplication::translate("figureobjsets", "The plot element %1 is not available yet.").arg(className);
}

VlmArtistPtr ElementClass::construct() const
{
    // An entry may carry no maker at all; the check turns that into a NotAvailableYet error that
    // names the class, instead of a call on an empty function.
    if (!make) throw NotAvailableYet(elementNotAvailableText(className));
    return make();
}

namespace {

// Leaving out make gives an entry that can still be looked up by key or class name but that
// construct() refuses.
ElementClass kind(const char *key, const char *className, Artistobj::Maker make = {})
{
    return ElementClass{QString::fromLatin1(key), QString::fromLatin1(className), std::move(make)};
}

// Needs an Element that can be constructed without arguments: the maker yields an empty element,
// to be filled by whoever asked for it.
template <class Element>
Artistobj::Maker maker()
{
    return [] { return std::make_shared<Element>(); };
}

// The numbers under key of a data record; KeyError when absent, TypeError when they
// are no numbers.
std::vector<double> numbers(const Record &plotdata, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!plotdata.contains(k)) throw KeyError(pyQuote(k));
    const Value &v = plotdata.value(k);
    // A number array is returned as it is; only a general list needs the check of each entry
    // below.
    if (v.isArray()) return v.toArray();
    if (v.isList()) {
        std::vector<double> out;
        for (const Value &n : v.toList()) {
            // One entry that is no number refuses the whole list, so callers never get a shortened
            // column whose values have moved against their positions. An empty list passes and
            // gives an empty vector.
            if (!n.isNumber()) throw TypeError(QStringLiteral("the data %1 holds no numbers").arg(pyQuote(k)));
            out.push_back(n.toDouble());
        }
        return out;
    }
    throw TypeError(QStringLiteral("the data %1 holds no numbers").arg(pyQuote(k)));
}

// The columns under key: a list of number arrays.
Columns columns(const Record &plotdata, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!plotdata.contains(k)) throw KeyError(pyQuote(k));
    const Value &v = plotdata.value(k);
    if (!v.isList()) throw TypeError(QStringLiteral("the data %1 holds no columns").arg(pyQuote(k)));
    Columns out;
    for (const Value &c : v.toList()) {
        // Each column is wrapped in a record of its own under the same key, so that numbers() does
        // the conversion and its errors name the key the caller used. Columns may differ in
        // length; nothing here evens them out.
        Record one{{k, c}};
        out.push_back(numbers(one, key));
    }
    return out;
}

// The rows of a matrix under key: a list of number rows.
Matrix matrix(const Record &plotdata, const char *key) { return columns(plotdata, key); }

// The texts under key (numbers by their Python text), or none when they are numbers.
std::optional<QStringList> labelsOf(const Record &plotdata, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!plotdata.contains(k)) throw KeyError(pyQuote(k));
    const Value &v = plotdata.value(k);
    // A number array is not a list, so it ends here as "no labels" and the caller reads it with
    // numbers().
    if (!v.isList()) return std::nullopt;
    bool texts = false;
    // A single text is enough to make the whole list labels: {"a", 2} gives two labels, while {1,
    // 2} gives none and is left to be read as numbers.
    for (const Value &e : v.toList()) texts = texts || e.isText();
    if (!texts) return std::nullopt;
    return v.asStringList();
}

// The heights "z" (rows) with their column and row positions "x" and "y" (0, 1, ...
// when none are given), read as a sheet whose question is answered already.
MeshData sheetGrid(const Record &plotdata)
{
    MeshData d;
    d.z = matrix(plotdata, "z");
    // Positions given in the record are taken at their own length; only the generated ones are
    // sure to match n. For n = 3 they are 0, 1, 2.
    const auto positions = [&plotdata](const char *key, size_t n) {
        if (plotdata.contains(QString::fromLatin1(key))) return numbers(plotdata, key);
        std::vector<double> p(n);
        for (size_t i = 0; i < n; ++i) p[i] = double(i);
        return p;
    };
    // The first row decides the number of columns, and x runs along the columns while y runs along
    // the rows. Without any rows there is no front() to ask, hence the test for empty.
    d.x.values = positions("x", d.z.empty() ? 0 : d.z.front().size());
    d.y.values = positions("y", d.z.size());
    return d;
}

// The spreadsheet letter of column i: A ... Z, AA, AB, ...
QString columnLetter(size_t i)
{
    QString out;
    // Counts in base 26 without a zero digit, which is why n starts at i + 1 and 1 is taken off
    // before each division. i = 25 gives n = 26 and "Z"; i = 26 gives n = 27, first "A" with n
    // becoming 1, then a second "A" in front, so "AA".
    for (size_t n = i + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + int((n - 1) % 26)));
    return out;
}

// The rows "z" read as a sheet before the element's "Colormesh Init" question: its
// columns, their letters, as long names the text of the column positions "x" (the
// letters when there are none), and the row labels "y" (0, 1, ... when none are given).
MeshSheet gridSheet(const Record &plotdata)
{
    const MeshData d = sheetGrid(plotdata);
    MeshSheet s;
    const size_t cols = d.z.empty() ? 0 : d.z.front().size();
    // The sheet stores columns while z comes as rows, so the loop below swaps the indices. The
    // cells start as NaN so that a row shorter than the first leaves a gap and not a zero; values
    // beyond the width of the first row are dropped. {{1, 2}, {3}} becomes the columns {1, 3} and
    // {2, NaN}.
    s.columns.assign(cols, std::vector<double>(d.z.size(), std::nan("")));
    for (size_t i = 0; i < d.z.size(); ++i)
        for (size_t j = 0; j < cols && j < d.z[i].size(); ++j) s.columns[j][i] = d.z[i][j];
    // sheetGrid fills in 0, 1, ... when x is absent, so its result cannot tell given positions
    // from generated ones; the record itself has to be asked.
    const bool named = plotdata.contains(QStringLiteral("x"));
    for (size_t j = 0; j < cols; ++j) {
        s.letters << columnLetter(j);
        // Columns past the end of a short x list fall back to their letter, which keeps names and
        // letters equally long.
        s.names << (named && j < d.x.values.size() ? formatPyFloat(d.x.values[j]) : s.letters.back());
    }
    s.rows = d.y;
    return s;
}

} // namespace

// The table is built at the first call and never changed afterwards, so the references that get()
// and member() return into it stay valid until the program ends. A new kind needs one line here;
// registerElementKinds then picks it up without further edits. Both lookups stop at the first
// match, so keys and class names have to stay unique.
const std::vector<ElementClass> &ArtistSets::obj()
{
    static const std::vector<ElementClass> table{
        kind("barpatchsets", "VlmBarpatch", maker<VlmBarpatch>()),
        kind("box", "VlmBoxPatch", maker<VlmBoxPatch>()),
        kind("QuadContourSetfill", "VlmContourShade", maker<VlmContourShade>()),
        kind("QuadContourSet", "VlmContour", maker<VlmContour>()),
        kind("ellipse", "VlmEllipse", maker<VlmEllipse>()),
        kind("ev", "VlmEvent", maker<VlmEvent>()),
        kind("histmesh", "VlmFrmeHist", maker<VlmFrmeHist>()),
        kind("heatmesh", "VlmHeatmap", maker<VlmHeatmap>()),
        kind("Hist2d", "VlmHist2d", maker<VlmHist2d>()),
        kind("Line2d", "VlmLine2d", maker<VlmLine2d>()),
        kind("histpatch", "VlmHistPatch", maker<VlmHistPatch>()),
        kind("quadmesh", "VlmImshow", maker<VlmImshow>()),
        kind("kdePolygon", "VlmKDEPolygons", maker<VlmKDEPolygons>()),
        kind("Line2d_fill", "VlmLine2dfill", maker<VlmLine2dfill>()),
        kind("colormesh", "VlmColormesh", maker<VlmColormesh>()),
        kind("pie", "VlmPie", maker<VlmPie>()),
        kind("scatterkde2", "VlmScatterKDE", maker<VlmScatterKDE>()),
        kind("scatter", "VlmScatter", maker<VlmScatter>()),
        kind("stackpolygon", "VlmStackPg", maker<VlmStackPg>()),
        kind("stem", "VlmStem", maker<VlmStem>()),
        kind("violin", "VlmViolin", maker<VlmViolin>()),
        kind("InfLine", "VlmInfLine", [] { return std::make_shared<VlmInfLine>(); }),
        kind("InfSpan", "VlmInfSpan", [] { return std::make_shared<VlmInfSpan>(); }),
        // A figure text needs its name: it is rebuilt from the figure group, never empty.
        kind("FigText", "VlmFigureText",
             []() -> VlmArtistPtr { throw TypeError(QStringLiteral("VlmFigureText needs the name of the text")); }),
        kind("TextNote", "VlmTextNote", [] { return std::make_shared<VlmTextNote>(); }),
        kind("scatter3d", "VlmScatter3d", maker<VlmScatter3d>()),
        kind("line3d", "VlmLine3d", maker<VlmLine3d>()),
        kind("surface3d", "VlmSurface", maker<VlmSurface>()),
        kind("wireframe3d", "Vlmwireframe", maker<Vlmwireframe>()),
    };
    return table;
}

// Looks up by registry key, such as "Line2d"; the comparison is case-sensitive, and an unknown key
// throws instead of returning an empty entry.
const ElementClass &ArtistSets::get(const QString &key)
{
    for (const ElementClass &c : obj())
        if (c.key == key) return c;
    throw KeyError(pyQuote(key));
}

// Looks up by class name, such as "VlmLine2d", which differs from the key of the same entry; the
// two are not interchangeable.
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
    // Set before the work starts, so a call that arrives while the registration is still running
    // returns at once instead of starting it again.
    done = true;
    // These two calls come before the loop because the loop passes over keys the reader already
    // holds: a kind registered here together with its editors is not registered a second time with
    // the bare maker from the table.
    registerscatterkinds();   // the scatter kinds with their editors
    registerDataElements();   // the data kinds of the builders with their editors
    Artistobj &reader = artistobj();
    for (const ElementClass &c : ArtistSets::obj()) {
        // The "FigText" entry has a maker, but one that only throws, so it is left out by name.
        if (!c.available() || c.key == u"FigText" || reader.contains(c.key)) continue;
        reader.registerKind(c.key, c.make);
        qCDebug(logger).noquote() << "element kind" << c.key << "registered";
    }
}

// ---- factories ----

VlmArtistPtr ArtistSets::createbox(const Record &plotdata, plot::Axes *ax, const QStringList &longnames, const QString &name)
{
    // The factories share one pattern: the record is converted while the constructor's arguments
    // are evaluated, create() follows as a separate step, and the caller gets the pointer only
    // after both. An exception from create() therefore leaves the caller without an element. The
    // axes pointer is passed on as it came.
    auto el = std::make_shared<VlmBoxPatch>(name, columns(plotdata, "z"), ax, longnames);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createbarpatch(const Record &plotdata, plot::Axes *ax, const QStringList &xnames,
                                        const QStringList &ynames, const QString &name, bool stacked,
                                        const QString &orientation)
{
    BarData d;
    // Text under x makes the bars categorical and d.x stays unset; otherwise d.labels stays unset
    // and x must be numbers. A missing x throws KeyError in labelsOf already.
    if (const std::optional<QStringList> labels = labelsOf(plotdata, "x")) {
        d.numeric = false;
        d.labels = *labels;
    } else {
        d.x = numbers(plotdata, "x");
    }
    const Value y = plotdata.value(QStringLiteral("y"));
    // The first entry decides between several series and one: {{1, 2}, {3, 4}} is read as two
    // columns, {1, 2, 3} as a single column of three. An empty list or a plain number array also
    // takes the single branch.
    d.y = y.isList() && !y.toList().empty() && (y.toList().front().isList() || y.toList().front().isArray())
              ? columns(plotdata, "y")
              : Columns{numbers(plotdata, "y")};
    // Error values are optional, and their shape is judged separately from that of y by the same
    // test on the first entry.
    if (plotdata.contains(QStringLiteral("yerr"))) {
        const Value e = plotdata.value(QStringLiteral("yerr"));
        d.yerr = e.isList() && !e.toList().empty() && (e.toList().front().isList() || e.toList().front().isArray())
                     ? columns(plotdata, "yerr")
                     : Columns{numbers(plotdata, "yerr")};
    }
    auto el = std::make_shared<VlmBarpatch>(name, std::move(d), ax, stacked, orientation, ynames, xnames);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createcontourfill(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    // columns() and matrix() convert in the same way; the choice of name only tells that the inner
    // lists are meant as rows here.
    auto el = std::make_shared<VlmContourShade>(name, matrix(plotdata, "z"), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createcontour(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    auto el = std::make_shared<VlmContour>(name, matrix(plotdata, "z"), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createllipse(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QStringList &units, const QString &name)
{
    auto el = std::make_shared<VlmEllipse>(name, makeXYData(numbers(plotdata, "x"), numbers(plotdata, "y")), ax, longnames,
                                           units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createevent(const Record &plotdata, plot::Axes *ax, const QStringList &longnames)
{
    // The name is fixed because this factory, unlike the others, takes none from its caller.
    auto el = std::make_shared<VlmEvent>(QStringLiteral("ev1"), columns(plotdata, "z"), ax, longnames);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createframehstg(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    auto el = std::make_shared<VlmFrmeHist>(name, matrix(plotdata, "z"), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createheatmap(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    // The matrix' columns, named by their numbers; the element asks its question.
    const Matrix z = matrix(plotdata, "z");
    // Builds its own sheet instead of calling gridSheet: letters and names are both the column
    // numbers, rows are counted from 0, and any x or y in the record is ignored. {{1, 2}, {3, 4}}
    // becomes the columns {1, 3} and {2, 4}, named "0" and "1". Cells that a short row does not
    // supply stay 0 here, where gridSheet has NaN.
    MeshSheet sheet;
    const size_t cols = z.empty() ? 0 : z.front().size();
    sheet.columns.assign(cols, std::vector<double>(z.size()));
    for (size_t r = 0; r < z.size(); ++r)
        for (size_t c = 0; c < cols && c < z[r].size(); ++c) sheet.columns[c][r] = z[r][c];
    for (size_t c = 0; c < cols; ++c) sheet.letters << QString::number(c);
    sheet.names = sheet.letters;
    for (size_t r = 0; r < z.size(); ++r) sheet.rows.values.push_back(double(r));
    auto el = std::make_shared<VlmHeatmap>(name, std::move(sheet), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createhist2d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QString &name)
{
    // The names are used only as a complete pair; with none, one or three of them both axes fall
    // back to "X" and "Y".
    auto el = std::make_shared<VlmHist2d>(name, numbers(plotdata, "x"), numbers(plotdata, "y"), ax, Record(),
                                          longnames.size() == 2 ? longnames : QStringList{QStringLiteral("X"), QStringLiteral("Y")});
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createline2d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QStringList &units, const QString &name)
{
    auto el = std::make_shared<VlmLine2d>(name, makeXYData(numbers(plotdata, "x"), numbers(plotdata, "y")), ax,
                                          longnames, units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createhistpatch(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                         const QStringList &units, const QString &orientation, const QString &name)
{
    // Only y is read, as the values to be counted. With empty lists the name falls back to "Y" and
    // the unit to an empty text, since value() with an index does not fail on a short list.
    auto el = std::make_shared<VlmHistPatch>(name, numbers(plotdata, "y"), ax, longnames.value(0, QStringLiteral("Y")),
                                             units.value(0), Record(), orientation);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createimshow(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    auto el = std::make_shared<VlmImshow>(name, columns(plotdata, "z"), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createkde(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                   const QStringList &units, const QString &name)
{
    auto el = std::make_shared<VlmKDEPolygons>(name, ax, columns(plotdata, "z"), longnames, units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createerrorband(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                         const QStringList &units, const QString &name)
{
    // Here yerr is required, unlike for bars: a record without it throws KeyError.
    auto el = std::make_shared<VlmLine2dfill>(
        name, makeXYData(numbers(plotdata, "x"), numbers(plotdata, "y"), numbers(plotdata, "yerr")), ax, longnames, units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createpcolor(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    // create() asks "Colormesh Init" before it draws.
    auto el = std::make_shared<VlmColormesh>(name, gridSheet(plotdata), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createpie(const Record &plotdata, plot::Axes *ax, const Record &initparm, const QString &name)
{
    const std::optional<QStringList> texts = labelsOf(plotdata, "x");
    QStringList labels;
    // Labels that are numbers are written as Python floats, so 2 becomes "2.0". A list with at
    // least one text is taken over as texts instead.
    if (texts) labels = *texts;
    else
        for (double v : numbers(plotdata, "x")) labels << formatPyFloat(v);
    auto el = std::make_shared<VlmPie>(name, labels, numbers(plotdata, "y"), ax, Record(), initparm);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createkdescatter(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                          const QStringList &units, const QString &name)
{
    // An absent key leaves the optional empty, which is not the same as a key with an empty list:
    // that one passes on an existing vector of length 0.
    std::optional<std::vector<double>> color, size;
    if (plotdata.contains(QStringLiteral("color"))) color = numbers(plotdata, "color");
    if (plotdata.contains(QStringLiteral("size"))) size = numbers(plotdata, "size");
    auto el = std::make_shared<VlmScatterKDE>(
        name, makeScatterKDEData(numbers(plotdata, "x"), numbers(plotdata, "y"), std::move(color), std::move(size)), ax,
        longnames, units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createscatter(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                       const QStringList &units, const QString &name)
{
    auto el = std::make_shared<VlmScatter>(name, makeXYData(numbers(plotdata, "x"), numbers(plotdata, "y")), ax, longnames,
                                           units);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createstack(const Record &plotdata, plot::Axes *ax, const QStringList &ynames,
                                     const QString &name)
{
    // All series share the one x, and y has to be a list of columns even for a single series: {{1,
    // 2, 3}} is accepted, while a flat {1, 2, 3} throws TypeError because its entries are no
    // arrays. createbarpatch accepts both shapes.
    auto el = std::make_shared<VlmStackPg>(name, numbers(plotdata, "x"), columns(plotdata, "y"), ax, ynames);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createstem(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                    const QStringList &units, const QString &linefmt, const QString &name)
{
    // The nullopt only holds the place of an optional argument so that linefmt can be given after
    // it.
    auto el = std::make_shared<VlmStem>(name, makeXYData(numbers(plotdata, "x"), numbers(plotdata, "y")), ax, longnames,
                                        units, std::nullopt, linefmt);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createviolin(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QString &name)
{
    auto el = std::make_shared<VlmViolin>(name, columns(plotdata, "z"), ax, Record(), longnames);
    el->create();
    return el;
}
namespace {

// Shared by the kinds drawn from single points in space. Element needs a constructor taking name,
// point data, axes, names and units in this order; x, y and z must all be present, and no
// positions are generated for a missing one.
template <class Element>
VlmArtistPtr points3d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames, const QStringList &units,
                      const QString &name)
{
    auto el = std::make_shared<Element>(
        name, makeXYZData(numbers(plotdata, "x"), numbers(plotdata, "y"), numbers(plotdata, "z")), ax, longnames, units);
    el->create();
    return el;
}

} // namespace

VlmArtistPtr ArtistSets::createscatter3d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                         const QStringList &units, const QString &name)
{
    return points3d<VlmScatter3d>(plotdata, ax, longnames, units, name);
}
VlmArtistPtr ArtistSets::createline3d(const Record &plotdata, plot::Axes *ax, const QStringList &longnames,
                                      const QStringList &units, const QString &name)
{
    return points3d<VlmLine3d>(plotdata, ax, longnames, units, name);
}
VlmArtistPtr ArtistSets::createsurface(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    // A surface is given as a grid and not as points: z holds the rows, and x and y may be absent,
    // in which case gridSheet names the columns by letter and numbers the rows from 0.
    auto el = std::make_shared<VlmSurface>(name, gridSheet(plotdata), ax);
    el->create();
    return el;
}
VlmArtistPtr ArtistSets::createwireframe(const Record &plotdata, plot::Axes *ax, const QString &name)
{
    // Takes the same sheet as the surface, so a record that suits one suits the other.
    auto el = std::make_shared<Vlmwireframe>(name, gridSheet(plotdata), ax);
    el->create();
    return el;
}

} // namespace velmora::vlmfig
