// The image, mesh and contour methods of Axes: imshow, pcolormesh, pcolor,
// hist2d, hexbin, contour, contourf and clabel.
#include "plot/axes.h"

#include "core/errors.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/largebuffer.h"
#include "plot/rcparams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <thread>

namespace velmora::plot {

namespace {

// matplotlib's short aliases of collection properties.
Record collectionKw(const Record &kw)
{
    // Each alias maps to the plural name that the code below looks up, so addMesh, addPcolor and
    // hexbin only have to ask for one spelling. No target name is itself an alias, so a key is
    // rewritten at most once.
    static const std::pair<const char *, const char *> aliases[] = {
        {"lw", "linewidths"}, {"linewidth", "linewidths"}, {"ec", "edgecolors"}, {"edgecolor", "edgecolors"},
        {"fc", "facecolors"}, {"facecolor", "facecolors"}, {"aa", "antialiased"}, {"antialiaseds", "antialiased"},
        {"ls", "linestyles"}, {"linestyle", "linestyles"}};
    Record out;
    for (const auto &e : kw) {
        QString k = e.first;
        for (const auto &a : aliases)
            if (k == QLatin1String(a.first))
                k = QLatin1String(a.second);
        // With lw and linewidth both given, each becomes linewidths. The second one finds the key
        // already in out and throws, because one of the two values would otherwise be lost without
        // a word.
        if (out.contains(k) && k != e.first)
            throw TypeError(QStringLiteral("Got both '%1' and '%2', which are aliases of one another").arg(e.first, k));
        out.insert(k, e.second);
    }
    return out;
}

// A null Value means the caller did not give the number, which is kept apart from 0: a vmin or
// cmin of 0 is a real limit, an empty optional is none.
std::optional<double> optNumber(const Value &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.asDouble());
}

// cmap, norm, vmin and vmax onto a mappable, as matplotlib's _scale_norm.
void applyColorMapping(ScalarMappable &m, Record &kw)
{
    // All four keys leave kw here, whether or not they are used, because the callers pass the
    // remaining record on to set() as plain properties.
    const Value cmap = kw.take(QStringLiteral("cmap")), norm = kw.take(QStringLiteral("norm"));
    const Value vmin = kw.take(QStringLiteral("vmin")), vmax = kw.take(QStringLiteral("vmax"));
    if (!cmap.isNull())
        m.set_cmap(cmap);
    m.set_norm(norm);
    // The norm carries its own limits, so separate ones would compete with it. In every caller
    // here the mappable is still held by a local unique_ptr and not yet part of the Axes, so the
    // throw discards it whole.
    if (!norm.isNull() && (!vmin.isNull() || !vmax.isNull()))
        throw ValueError(QStringLiteral("Passing a Normalize instance simultaneously with vmin/vmax is not supported.  "
                                        "Please pass vmin/vmax directly to the norm when creating it."));
    m.set_clim(optNumber(vmin), optNumber(vmax));
    // The given limits go in first and autoscaling follows, so it comes after any explicit vmin or
    // vmax. It works from the values of the mappable, which is why the callers set their data or
    // array before they call this function.
    m.autoscale_None();
}

// Turns n cell centres into n + 1 cell edges. Inner edges lie half way between neighbours, and
// each outer edge lies as far beyond its centre as the nearest inner edge lies before it. Centres
// 1, 2, 4 give the edges 0.5, 1.5, 3, 5. The input needs at least one value.
std::vector<double> edgesFromCentres(const std::vector<double> &c)
{
    const size_t n = c.size();
    std::vector<double> e(n + 1);
    if (n == 1) {
        // One unit about a lone centre: matplotlib's cells of no width draw nothing.
        e = {c[0] - 0.5, c[0] + 0.5};
        return e;
    }
    for (size_t k = 1; k < n; ++k)
        e[k] = 0.5 * (c[k - 1] + c[k]);
    // The outer edges are mirrored from e[1] and e[n - 1], so they can only be computed after the
    // loop above has filled the inner ones.
    e[0] = c[0] - (e[1] - c[0]);
    e[n] = c[n - 1] + (c[n - 1] - e[n - 1]);
    return e;
}

// Corner coordinates (rows + 1) x (cols + 1) of a mesh from 1-D or 2-D
// coordinates, following the shading rule.
// With gouraud shading the corners are the points of the values themselves (C has
// as many rows and columns as the points).
struct Mesh {
    // rows and cols count the drawn cells, not the points. corners is stored row by row with cols
    // + 1 points to a row, so the corner (i, j) is at i * (cols + 1) + j; addPcolor relies on this
    // layout.
    int rows = 0, cols = 0;
    std::vector<Point> corners;
    bool gouraud = false;
};

// The shading asked for; "gouraud" only where the caller draws it (pcolormesh).
QString shadingOf(Record &kw, const RcParams &rc, bool gouraud = false)
{
    // Taking the key out matters as much as reading it: the rest of the record later reaches set()
    // on the collection, which should not see shading. An explicit value wins over the rc setting,
    // and without either the result is auto.
    Value s = kw.take(QStringLiteral("shading"));
    const QString key = QStringLiteral("pcolor.shading");
    const QString sh = !s.isNull() ? s.asString().toLower()
                                   : (rc.contains(key) ? rc.get(key).asString().toLower() : QStringLiteral("auto"));
    // pcolor leaves the gouraud flag false and is refused here, so a gouraud Mesh never gets to
    // addPcolor. The test comes before the general one because gouraud is otherwise a known name.
    if (sh == QLatin1String("gouraud") && !gouraud)
        throw ValueError(QStringLiteral("shading='gouraud' is not valid here; use 'flat', 'nearest' or 'auto'"));
    if (sh != QLatin1String("flat") && sh != QLatin1String("nearest") && sh != QLatin1String("auto") &&
        sh != QLatin1String("gouraud"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for shading; supported values are 'flat', 'nearest', 'gouraud', 'auto'").arg(sh));
    return sh;
}

// Shared by the 1-D and 2-D paths. The 1-D path reports its vectors as one row, so an x of 7
// values shows as X (1, 7).
[[noreturn]] void incompatible(int cr, int cc, int xr, int xc, int yr, int yc)
{
    throw TypeError(QStringLiteral("Dimensions of C (%1, %2) are incompatible with X (%3, %4) and/or Y (%5, %6); see help(pcolormesh)")
                        .arg(cr).arg(cc).arg(xr).arg(xc).arg(yr).arg(yc));
}

// x and y are taken by value because nearest shading replaces them with longer edge vectors. x
// runs along the columns of C and y along its rows.
Mesh meshFrom1D(std::vector<double> x, std::vector<double> y, const Grid2D &C, const QString &shadingIn)
{
    QString shading = shadingIn;
    const int nr = C.rows, nc = C.cols;
    // Take a C of 3 rows and 4 columns. 4 x and 3 y values are centres and give nearest. 5 x and 4
    // y values are edges and give flat. Any other sizes, such as 4 and 4, also become flat and are
    // then refused by the size check below.
    if (shading == QLatin1String("auto"))
        shading = (int(x.size()) == nc && int(y.size()) == nr) ? QStringLiteral("nearest") : QStringLiteral("flat");
    if (shading == QLatin1String("gouraud")) {
        if (int(x.size()) != nc || int(y.size()) != nr)
            incompatible(nr, nc, 1, int(x.size()), 1, int(y.size()));
        // A gouraud cell is spanned by four neighbouring values, so a single row or column would
        // leave no cell to draw.
        if (nr < 2 || nc < 2)
            throw ValueError(QStringLiteral("shading='gouraud' needs at least 2 x 2 values, not %1 x %2").arg(nr).arg(nc));
        // The cells lie between the values, so there is one fewer each way: a C of 3 x 4 gives 2 x
        // 3 cells over 12 points. The corner count then equals the value count, as gouraud shading
        // needs.
        Mesh m{nr - 1, nc - 1, large_vector<Point>(x.size() * y.size()), true};
        for (double yy : y)
            for (double xx : x)
                m.corners.push_back({xx, yy});
        return m;
    }
    if (shading == QLatin1String("nearest")) {
        if (int(x.size()) != nc || int(y.size()) != nr)
            incompatible(nr, nc, 1, int(x.size()), 1, int(y.size()));
        // From here on x and y hold nc + 1 and nr + 1 edges, so nearest and flat share the corner
        // loop below. The sizes must be checked before this step, while they can still be compared
        // with C.
        x = edgesFromCentres(x);
        y = edgesFromCentres(y);
    } else if (int(x.size()) != nc + 1 || int(y.size()) != nr + 1) {
        incompatible(nr, nc, 1, int(x.size()), 1, int(y.size()));
    }
    Mesh m{nr, nc, large_vector<Point>(x.size() * y.size())};
    // y is the outer loop so that corners come out row by row, in the layout that Mesh promises.
    for (double yy : y)
        for (double xx : x)
            m.corners.push_back({xx, yy});
    return m;
}

Mesh meshFrom2D(const Grid2D &X, const Grid2D &Y, const Grid2D &C, const QString &shadingIn)
{
    // X and Y must agree before anything else, since the loops below index both with the size of X
    // and the later checks compare only X with C.
    if (X.rows != Y.rows || X.cols != Y.cols)
        throw TypeError(QStringLiteral("Incompatible X, Y inputs to pcolormesh; see help(pcolormesh)"));
    QString shading = shadingIn;
    const int nr = C.rows, nc = C.cols;
    // The same choice as in meshFrom1D: a shape equal to that of C means centres, and everything
    // else is treated as corners and checked as such at the end.
    if (shading == QLatin1String("auto"))
        shading = (X.rows == nr && X.cols == nc) ? QStringLiteral("nearest") : QStringLiteral("flat");
    if (shading == QLatin1String("gouraud")) {
        if (X.rows != nr || X.cols != nc)
            incompatible(nr, nc, X.rows, X.cols, Y.rows, Y.cols);
        if (nr < 2 || nc < 2)
            throw ValueError(QStringLiteral("shading='gouraud' needs at least 2 x 2 values, not %1 x %2").arg(nr).arg(nc));
        Mesh g{nr - 1, nc - 1, {}, true};
        for (size_t k = 0; k < X.data.size(); ++k)
            g.corners.push_back({X.data[k], Y.data[k]});
        return g;
    }
    Mesh m{nr, nc, {}};
    if (shading == QLatin1String("nearest")) {
        if (X.rows != nr || X.cols != nc)
            incompatible(nr, nc, X.rows, X.cols, Y.rows, Y.cols);
        // Corners half way between the centres, extrapolated at the edges.
        auto grow = [](const Grid2D &G) {
            // Averages in two passes, since a curved grid has no separate x and y edges. The first
            // pass widens each row from c to c + 1 values, the second each column of that result
            // from r to r + 1. A 2 x 2 grid with the rows 0, 1 becomes 3 x 3 with the rows -0.5,
            // 0.5, 1.5.
            const int r = G.rows, c = G.cols;
            // Along columns, then along rows.
            Grid2D h(r, c + 1, std::vector<double>(size_t(r) * (c + 1)));
            for (int i = 0; i < r; ++i) {
                std::vector<double> row(c);
                for (int j = 0; j < c; ++j)
                    row[j] = G(i, j);
                const std::vector<double> e = edgesFromCentres(row);
                for (int j = 0; j <= c; ++j)
                    h(i, j) = e[j];
            }
            Grid2D v(r + 1, c + 1, std::vector<double>(size_t(r + 1) * (c + 1)));
            // Runs over the c + 1 columns of h, not the c columns of G, so the corner points at
            // the four ends are extrapolated both ways.
            for (int j = 0; j <= c; ++j) {
                std::vector<double> col(r);
                for (int i = 0; i < r; ++i)
                    col[i] = h(i, j);
                const std::vector<double> e = edgesFromCentres(col);
                for (int i = 0; i <= r; ++i)
                    v(i, j) = e[i];
            }
            return v;
        };
        // Both coordinates go through the same steps, so gx and gy have equal shapes and one flat
        // index k pairs them.
        const Grid2D gx = grow(X), gy = grow(Y);
        for (size_t k = 0; k < gx.data.size(); ++k)
            m.corners.push_back({gx.data[k], gy.data[k]});
        return m;
    }
    if (X.rows != nr + 1 || X.cols != nc + 1)
        incompatible(nr, nc, X.rows, X.cols, Y.rows, Y.cols);
    for (size_t k = 0; k < X.data.size(); ++k)
        m.corners.push_back({X.data[k], Y.data[k]});
    return m;
}

// Without coordinates the edges are the whole numbers, so the value C(i, j) fills the square from
// (j, i) to (j + 1, i + 1). Flat shading is fixed because the vectors are built one longer than C
// on purpose.
Mesh meshOnly(const Grid2D &C)
{
    std::vector<double> x(size_t(C.cols) + 1), y(size_t(C.rows) + 1);
    std::iota(x.begin(), x.end(), 0.0);
    std::iota(y.begin(), y.end(), 0.0);
    return meshFrom1D(x, y, C, QStringLiteral("flat"));
}

// Run first by every pcolormesh and pcolor overload. The mesh builders count on a C that is not
// empty, as edgesFromCentres reads the first centre without looking at the size.
void checkC(const Grid2D &C)
{
    if (C.channels != 1)
        throw TypeError(QStringLiteral("C must be a 2-D array of values"));
    if (C.empty())
        throw ValueError(QStringLiteral("C must not be empty"));
}

Bbox cornersBox(const std::vector<Point> &corners)
{
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const Point &p : corners) {
        // A corner with one bad coordinate is skipped whole, so its good coordinate does not widen
        // the box either.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // With no finite corner x0 stays at infinity and x1 at minus infinity, so the test fails and
    // the null box is returned. placeGrid then leaves the data limits as they were.
    return x0 <= x1 ? Bbox{x0, y0, x1, y1} : Bbox::null();
}

} // namespace

// ---------------------------------------------------------------------------
// imshow

AxesImage *Axes::imshow(const Grid2D &X, const Record &kwargs)
{
    // A working copy: keys are taken out as they are handled, and what is left at the end is
    // passed to set() as ordinary artist properties.
    Record kw = kwargs;
    auto im = std::make_unique<AxesImage>(&rc());
    im->set_figure(figure_);
    im->set_axes(this);
    im->set_transform(transData_);
    im->set_clip_to_axes(true);
    const Value origin = kw.take(QStringLiteral("origin"));
    if (!origin.isNull())
        im->set_origin(origin.asString());
    const Value interp = kw.take(QStringLiteral("interpolation"));
    if (!interp.isNull())
        im->set_interpolation(interp.asString());
    im->set_data(X);
    const Value extent = kw.take(QStringLiteral("extent"));
    if (!extent.isNull())
        im->set_extent(value_to_array(extent));
    // The aspect belongs to the Axes, not to the image, so it is taken out before im->set(kw) and
    // applied with set_aspect further down.
    const Value aspectV = kw.take(QStringLiteral("aspect"));
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        im->set_alpha(alpha.asDouble());
    // Only single-channel data goes through a colour map. Images with more channels hold their
    // colours already, so the mapping keys are accepted and dropped in the other branch and do not
    // reach set().
    if (X.channels == 1) {
        applyColorMapping(*im, kw);
        im->autoscale_None();
    }
    else {
        for (const char *k : {"cmap", "norm", "vmin", "vmax"})
            kw.remove(QLatin1String(k));
    }
    im->set(kw);
    const Value aspect = aspectV.isNull() ? rc().get(QStringLiteral("image.aspect")) : aspectV;
    set_aspect(aspect);
    // The plain pointer is kept because im is empty after the move into add_child; the Axes then
    // owns the image and the caller gets a borrowed pointer.
    AxesImage *raw = im.get();
    // The size is read before the child is added, so the first child is _child0. A label given by
    // the caller is kept.
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(im));
    // As matplotlib's set_extent: the data limits, sticky edges and the view.
    const std::vector<double> e = raw->get_extent();
    // The extent is ordered left, right, bottom, top, so the two points are opposite corners of
    // the image.
    update_datalim({{e[0], e[2]}, {e[1], e[3]}});
    // Sticky edges are stored in ascending order, while the view limits below keep the order of
    // the extent. An extent of 0, 4, 3, 0 gives the sticky y edges 0 and 3, but a y axis that runs
    // from 3 to 0, which is how a flipped image keeps its direction.
    raw->sticky_x() = {std::min(e[0], e[1]), std::max(e[0], e[1])};
    raw->sticky_y() = {std::min(e[2], e[3]), std::max(e[2], e[3])};
    // A view that the user has fixed is left alone: each axis follows the extent only while its
    // own autoscaling is on.
    if (get_autoscalex_on())
        set_xlim(e[0], e[1], true, std::nullopt);
    if (get_autoscaley_on())
        set_ylim(e[2], e[3], true, std::nullopt);
    return raw;
}

std::vector<AxesImage *> Axes::get_images() const
{
    // Picks the images out of the common list of children, in the order they were added. The
    // pointers are borrowed from children_ and last only as long as the children do.
    std::vector<AxesImage *> out;
    for (const auto &c : children_)
        if (auto *im = dynamic_cast<AxesImage *>(c.get()))
            out.push_back(im);
    return out;
}

// ---------------------------------------------------------------------------
// pcolormesh, pcolor

// Adds a mesh-like collection covering box b: its edges stick to the box and the
// data limits take it in.
template <class C>
C *placeGrid(Axes *ax, std::unique_ptr<C> collection, const Bbox &b)
{
    // Fetched before the move, after which the unique_ptr is empty. The box comes as an argument
    // because the two kinds of collection measure it differently: addMesh asks the QuadMesh,
    // addPcolor uses cornersBox.
    C *raw = collection.get();
    ax->add_collection(std::move(collection), false);
    // A null box means there was no finite corner. The collection is still added and autoscaling
    // still requested, but neither sticky edges nor data limits are touched.
    if (!b.is_null()) {
        raw->sticky_x() = {b.x0, b.x1};
        raw->sticky_y() = {b.y0, b.y1};
        ax->update_datalim({{b.x0, b.y0}, {b.x1, b.y1}});
    }
    ax->request_autoscale_view();
    return raw;
}

// The common end of the pcolormesh overloads. They have already checked C and taken shading out of
// kwargs, and m has been sized to fit C: one value to a cell, or one to a corner with gouraud
// shading. The mesh is taken by value so its corners can be moved on without a copy.
static QuadMesh *addMesh(Axes *ax, Mesh m, const Grid2D &C, const Record &kwargs)
{
    Record kw = collectionKw(kwargs);
    auto qm = std::make_unique<QuadMesh>(m.rows, m.cols, std::move(m.corners), &ax->rc());
    qm->set_gouraud(m.gouraud);
    qm->set_figure(ax->get_figure());
    qm->set_axes(ax);
    // The values are copied because masking writes into them and C belongs to the caller. The scan
    // first means that arrays without infinities skip the masking step.
    std::vector<double> values = large_copy(C.data.data(), C.data.size());
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isinf(v); }))
        maskInfinite(values);   // drawn as missing cells, as in matplotlib
    qm->set_array(std::move(values));
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        qm->set_alpha(alpha.asDouble());
    // Needs the array set above, since the colour limits that were not given come from the values.
    applyColorMapping(*qm, kw);
    const Value ec = kw.take(QStringLiteral("edgecolors"));
    qm->set_edgecolor(ec.isNull() ? Value(QStringLiteral("none")) : ec);
    const Value lw = kw.take(QStringLiteral("linewidths"));
    if (!lw.isNull())
        qm->set_linewidths(value_to_array(lw));
    // These two are accepted but not passed on; they are removed so that the set() below receives
    // only the remaining properties.
    kw.remove(QStringLiteral("antialiased"));
    kw.remove(QStringLiteral("snap"));
    qm->set(kw);
    // Read into a local before the call, since std::move(qm) in the same argument list gives the
    // collection away.
    const Bbox b = qm->get_datalim();
    return placeGrid(ax, std::move(qm), b);
}

QuadMesh *Axes::pcolormesh(const Grid2D &C, const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    // Only gouraud makes a difference without coordinates: flat, nearest and auto all give the
    // unit cells of meshOnly. For a C of 3 x 4 the mesh spans 0 to 4 by 0 to 3 in cells, but 0 to
    // 3 by 0 to 2 with gouraud, where the values sit on the corners.
    if (shadingOf(kw, rc(), true) == QLatin1String("gouraud")) {
        // The values at the points 0 .. cols - 1 across and 0 .. rows - 1 up.
        std::vector<double> x(size_t(C.cols)), y(size_t(C.rows));
        std::iota(x.begin(), x.end(), 0.0);
        std::iota(y.begin(), y.end(), 0.0);
        return addMesh(this, meshFrom1D(x, y, C, QStringLiteral("gouraud")), C, kw);
    }
    return addMesh(this, meshOnly(C), C, kw);
}

QuadMesh *Axes::pcolormesh(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &C,
                           const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    const QString sh = shadingOf(kw, rc(), true);
    return addMesh(this, meshFrom1D(x, y, C, sh), C, kw);
}

QuadMesh *Axes::pcolormesh(const Grid2D &X, const Grid2D &Y, const Grid2D &C, const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    const QString sh = shadingOf(kw, rc(), true);
    return addMesh(this, meshFrom2D(X, Y, C, sh), C, kw);
}

// Unlike addMesh, which hands over the whole grid, this builds one separate polygon for each cell,
// so cells without a value can be left out altogether.
static PolyCollection *addPcolor(Axes *ax, const Mesh &m, const Grid2D &C, const Record &kwargs)
{
    Record kw = collectionKw(kwargs);
    std::vector<std::vector<Point>> verts;
    std::vector<double> vals;
    // The corners of a row number one more than its cells, so stepping by m.cols would drift by
    // one corner with every row.
    const size_t stride = size_t(m.cols) + 1;
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) {
            const double v = C(i, j);
            // The corners go round the cell, along the lower row of corners and back along the
            // upper one. In any crosswise order the polygon would intersect itself.
            const Point a = m.corners[i * stride + j], b = m.corners[i * stride + j + 1],
                        c = m.corners[(i + 1) * stride + j + 1], d = m.corners[(i + 1) * stride + j];
            bool ok = std::isfinite(v);   // infinite values are masked too, as in matplotlib
            for (const Point &p : {a, b, c, d})
                ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
            if (!ok)
                continue;   // masked cells are left out
            // verts and vals grow together, so the polygon k always takes its colour from the
            // value k even when cells before it were skipped.
            verts.push_back({a, b, c, d});
            vals.push_back(v);
        }
    auto pc = std::make_unique<PolyCollection>(verts, true, &ax->rc());
    pc->set_figure(ax->get_figure());
    pc->set_axes(ax);
    pc->set_array(vals);
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        pc->set_alpha(alpha.asDouble());
    applyColorMapping(*pc, kw);
    const Value ec = kw.take(QStringLiteral("edgecolors"));
    pc->set_edgecolor(ec.isNull() ? Value(QStringLiteral("none")) : ec);
    const Value lw = kw.take(QStringLiteral("linewidths"));
    pc->set_linewidths(lw.isNull() ? std::vector<double>{0.25} : value_to_array(lw));
    kw.remove(QStringLiteral("antialiased"));
    kw.remove(QStringLiteral("snap"));
    pc->set(kw);
    // Measured over all the corners of the mesh, not over the polygons kept, so a masked cell at
    // the border still counts towards the limits.
    const Bbox b = cornersBox(m.corners);
    return placeGrid(ax, std::move(pc), b);
}

PolyCollection *Axes::pcolor(const Grid2D &C, const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    // Called for its effects only: it rejects a bad shading name and takes the key out of kw. The
    // result is not needed, as cells without coordinates are the same for every mode allowed here.
    shadingOf(kw, rc());
    return addPcolor(this, meshOnly(C), C, kw);
}

PolyCollection *Axes::pcolor(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &C,
                             const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    const QString sh = shadingOf(kw, rc());
    return addPcolor(this, meshFrom1D(x, y, C, sh), C, kw);
}

PolyCollection *Axes::pcolor(const Grid2D &X, const Grid2D &Y, const Grid2D &C, const Record &kwargs)
{
    checkC(C);
    Record kw = kwargs;
    const QString sh = shadingOf(kw, rc());
    return addPcolor(this, meshFrom2D(X, Y, C, sh), C, kw);
}

// ---------------------------------------------------------------------------
// hist2d

namespace {

std::vector<double> linspaceEdges(double lo, double hi, int n)
{
    // A range of no width, as from points that all share one x, is widened by half a unit each
    // way. With lo and hi both 3 the bins cover 2.5 to 3.5, and the step below is not zero.
    if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
    std::vector<double> e(size_t(n) + 1);
    const double step = (hi - lo) / n;
    for (int k = 0; k <= n; ++k)
        e[k] = lo + k * step;
    // lo + n * step can miss hi by a rounding error. BinFinder takes the last edge as its upper
    // bound, so an edge slightly too low would drop the largest point from the counts.
    e[n] = hi;
    return e;
}

// numpy's bin of a value: searchsorted right, the last edge in the last bin; -1
// outside. Even edges are found by arithmetic and checked against the edges.
struct BinFinder {
    // Points into the vector given to the constructor and owns nothing, so that vector must
    // outlive the finder and must not be resized meanwhile. Copies of the finder share the same
    // edges.
    const double *e;
    bool uniform;
    double lo, hi, scale;
    long nb;
    BinFinder(const std::vector<double> &edges, bool u)
        : e(edges.data()), uniform(u), lo(edges.front()), hi(edges.back()), nb(long(edges.size()) - 1)
    {
        // Bins per unit of value, for the direct lookup of even edges. The guard avoids a division
        // by zero when all the edges are equal.
        scale = hi > lo ? double(nb) / (hi - lo) : 0.0;
    }
    long operator()(double v) const
    {
        // Written as a negated test so that NaN, for which both comparisons are false, lands
        // outside as well.
        if (!(v >= lo && v <= hi))
            return -1;
        // Every other bin is open at its right end. Without this case a value equal to the last
        // edge would get the index nb, one past the end.
        if (v == hi)
            return nb - 1;
        // upper_bound finds the first edge above v, and the bin starts one edge before it. With
        // the edges 0, 1, 3 the value 1 gives the edge index 2 and so bin 1: a value on an inner
        // edge belongs to the bin on its right.
        if (!uniform)
            return long(std::upper_bound(e, e + nb + 1, v) - e) - 1;
        // The product may round across an edge, so the guess is compared with the real edges and
        // moved by one bin if needed. It can't go below 0, because v is at least lo, which is
        // e[0].
        long k = std::clamp(long((v - lo) * scale), 0L, nb - 1);
        if (v < e[k])
            --k;
        else if (k + 1 < nb && v >= e[k + 1])
            ++k;
        return k;
    }
};

// The counts (or summed weights) of the points [a, b) added into out, bins along y
// running fastest. The finders are taken by value, so the loop keeps them at hand.
template <class Count>
void countPoints(const double *x, const double *y, const double *w, size_t a, size_t b, BinFinder fx, BinFinder fy,
                 size_t ny, Count *out)
{
    for (size_t k = a; k < b; ++k) {
        const long i = fx(x[k]), j = fy(y[k]);
        // A point outside in either direction is skipped, so it adds to neither the counts nor the
        // total that density divides by.
        if (i < 0 || j < 0)
            continue;
        out[size_t(i) * ny + size_t(j)] += w ? Count(w[k]) : Count(1);
    }
}

} // namespace

Hist2dResult Axes::hist2d(const std::vector<double> &x, const std::vector<double> &y, const Value &bins,
                          const Record &kwargs)
{
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must have the same length"));
    Record kw = kwargs;
    const Value rangeV = kw.take(QStringLiteral("range"));
    const bool density = kw.take(QStringLiteral("density"), false).truthy();
    const Value weightsV = kw.take(QStringLiteral("weights"));
    const Value cminV = kw.take(QStringLiteral("cmin")), cmaxV = kw.take(QStringLiteral("cmax"));
    std::vector<double> w;
    if (!weightsV.isNull()) {
        w = value_to_array(weightsV);
        if (w.size() != x.size())
            throw ValueError(QStringLiteral("weights must have the same length as x and y"));
    }
    // Ranges from the data (finite values) or as given.
    double xr[2], yr[2];
    // A given range is used as it is and points outside it are simply not counted. Without one the
    // range comes from the data, and any NaN or infinity throws. That happens before bins is
    // looked at, so it holds even when explicit edges are given.
    if (!rangeV.isNull()) {
        const List r = rangeV.toList();
        if (r.size() != 2)
            throw ValueError(QStringLiteral("range must be [[xmin, xmax], [ymin, ymax]]"));
        const std::vector<double> a = value_to_array(r[0]), b = value_to_array(r[1]);
        if (a.size() != 2 || b.size() != 2 || !(a[0] <= a[1]) || !(b[0] <= b[1]))
            throw ValueError(QStringLiteral("max must be larger than min in range parameter."));
        xr[0] = a[0]; xr[1] = a[1]; yr[0] = b[0]; yr[1] = b[1];
    } else {
        xr[0] = yr[0] = kInf;
        xr[1] = yr[1] = -kInf;
        for (size_t k = 0; k < x.size(); ++k) {
            if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
                throw ValueError(QStringLiteral("autodetected range of [%1, %2] is not finite").arg(x[k]).arg(y[k]));
            xr[0] = std::min(xr[0], x[k]);
            xr[1] = std::max(xr[1], x[k]);
            yr[0] = std::min(yr[0], y[k]);
            yr[1] = std::max(yr[1], y[k]);
        }
        // With no points the limits would still be infinite, so the unit square stands in and the
        // result is a grid of zero counts.
        if (x.empty()) {
            xr[0] = yr[0] = 0;
            xr[1] = yr[1] = 1;
        }
    }
    std::vector<double> xe, ye;
    bool xu = true, yu = true;
    // The test !(d >= 1) turns away NaN along with zero and negative numbers, and the upper bound
    // keeps the conversion to int within range.
    auto countOf = [](const Value &v) {
        const double d = v.asDouble();
        if (!(d >= 1) || d != std::floor(d) || d > 1e7)
            throw ValueError(QStringLiteral("`bins` must be a positive integer, not %1").arg(v.repr()));
        return int(d);
    };
    if (bins.isNumber()) {
        xe = linspaceEdges(xr[0], xr[1], countOf(bins));
        ye = linspaceEdges(yr[0], yr[1], countOf(bins));
    } else {
        const List l = bins.isList() ? bins.toList() : List{};
        // Two plain numbers are bin counts, not edges: [10, 20] means 10 bins along x and 20 along
        // y. A list such as [0, 1, 3] holds no pair and is read further down as one set of edges
        // for both axes.
        if (l.size() == 2 && (l[0].isNumber() && l[1].isNumber())) {
            xe = linspaceEdges(xr[0], xr[1], countOf(l[0]));
            ye = linspaceEdges(yr[0], yr[1], countOf(l[1]));
        } else if (l.size() == 2 && !l[0].isNumber()) {
            xe = l[0].isNumber() ? linspaceEdges(xr[0], xr[1], countOf(l[0])) : value_to_array(l[0]);
            ye = l[1].isNumber() ? linspaceEdges(yr[0], yr[1], countOf(l[1])) : value_to_array(l[1]);
            // Edges supplied by the caller may be uneven, so these flags send BinFinder to its
            // binary search. The arithmetic guess is corrected by one bin at most and holds only
            // for edges from linspaceEdges.
            xu = l[0].isNumber();
            yu = l[1].isNumber();
        } else {
            xe = ye = value_to_array(bins);
            xu = yu = false;
        }
        for (const auto *e : {&xe, &ye}) {
            if (e->size() < 2)
                throw ValueError(QStringLiteral("`bins` must have at least two edges"));
            // Equal neighbours pass and only a step down is refused. The negated comparison also
            // catches NaN among the edges, which the search could not order.
            for (size_t k = 1; k < e->size(); ++k)
                if (!((*e)[k] >= (*e)[k - 1]))
                    throw ValueError(QStringLiteral("`bins` must increase monotonically, when an array"));
        }
    }
    const size_t nx = xe.size() - 1, ny = ye.size() - 1;
    // One flat array with y running fastest: the bin (i, j) is at i * ny + j, the same layout that
    // countPoints writes.
    std::vector<double> H(nx * ny, 0.0);
    const BinFinder fx(xe, xu), fy(ye, yu);
    const double *weights = w.empty() ? nullptr : w.data();
    auto count = [&](size_t a, size_t b, auto *out) { countPoints(x.data(), y.data(), weights, a, b, fx, fy, ny, out); };
    // Points in bands on a few threads, each with counts of its own, summed after in a
    // fixed order (the same totals whatever the timing). A band's counts are whole
    // numbers, kept as such; every band covers at least as many points as there are
    // bins, so the partial counts never outweigh the points.
    const size_t bins2 = nx * ny;
    // hardware_concurrency may report 0, hence the lower bound of 1. The next line then limits the
    // threads by points per bin: 300000 points in 300 x 300 bins give 300000 / 90000 = 3, so at
    // most 3 threads run.
    size_t nth = x.size() > 200000 ? std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency())) : 1;
    nth = std::max<size_t>(1, std::min(nth, x.size() / std::max<size_t>(bins2, 1)));
    // The argument only carries the type of the counts; its value is not used. Each thread fills
    // its own element of part and the vector itself is not resized meanwhile, so no lock is
    // needed. The captured locals stay alive because all threads are joined before the lambda
    // returns.
    const auto inBands = [&](auto zero) {
        using Count = decltype(zero);
        std::vector<std::vector<Count>> part(nth);
        std::vector<std::thread> th;
        for (size_t t = 0; t < nth; ++t)
            th.emplace_back([&, t] {
                part[t].assign(bins2, Count(0));
                // Each band ends where the next one begins, so no point is missed or counted
                // twice. Ten points on three threads give 0 to 3, 3 to 6 and 6 to 10.
                count(x.size() * t / nth, x.size() * (t + 1) / nth, part[t].data());
            });
        for (auto &t : th)
            t.join();
        for (const auto &p : part)
            for (size_t q = 0; q < bins2; ++q)
                H[q] += double(p[q]);
    };
    if (nth <= 1)
        count(0, x.size(), H.data());
    else if (w.empty() && x.size() / nth < std::numeric_limits<std::uint32_t>::max())
        inBands(std::uint32_t(0));
    else
        inBands(0.0);
    if (density) {
        double total = 0;
        for (double v : H)
            total += v;
        for (size_t i = 0; i < nx; ++i)
            for (size_t j = 0; j < ny; ++j)
                H[i * ny + j] /= total * (xe[i + 1] - xe[i]) * (ye[j + 1] - ye[j]);
    }
    // Applied after the density step, so with density on the limits are compared with densities,
    // not counts. The cells outside become NaN both in the returned h and in the mesh.
    const std::optional<double> cmin = optNumber(cminV), cmax = optNumber(cmaxV);
    for (double &v : H) {
        if (cmin && v < *cmin)
            v = kNaN;
        if (cmax && v > *cmax)
            v = kNaN;
    }
    Hist2dResult res;
    res.xedges = xe;
    res.yedges = ye;
    res.h.assign(nx, std::vector<double>(ny));
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j < ny; ++j)
            res.h[i][j] = H[i * ny + j];
    // The mesh has y along rows: the transpose of the counts.
    Grid2D C(int(ny), int(nx), std::vector<double>(nx * ny));
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j < ny; ++j)
            C(int(j), int(i)) = H[i * ny + j];
    // xe and ye are edges, one more than the bins each way, which is exactly what flat shading
    // expects. A shading from the caller or the rc settings is therefore overridden.
    kw.remove(QStringLiteral("shading"));
    kw.insert(QStringLiteral("shading"), QStringLiteral("flat"));
    res.mesh = pcolormesh(xe, ye, C, kw);
    // The view is set to the edges outright, after the mesh has made its own autoscale request, so
    // the plot ends at the outermost bins.
    set_xlim(xe.front(), xe.back());
    set_ylim(ye.front(), ye.back());
    return res;
}

// ---------------------------------------------------------------------------
// hexbin

PolyCollection *Axes::hexbin(const std::vector<double> &xIn, const std::vector<double> &yIn, const Value &CV,
                             const Record &kwargs)
{
    if (xIn.size() != yIn.size())
        throw ValueError(QStringLiteral("x and y must be the same size"));
    Record kw = collectionKw(kwargs);
    std::vector<double> Cin;
    if (!CV.isNull()) {
        Cin = value_to_array(CV);
        if (Cin.size() != xIn.size())
            throw ValueError(QStringLiteral("C must have the same length as x and y"));
    }
    // Points with a missing coordinate (or value) are left out.
    std::vector<double> x, y, C;
    // x, y and C are filtered together so that the index k keeps meaning the same point in all
    // three. Infinite values of C stay in; only NaN counts as missing there.
    for (size_t k = 0; k < xIn.size(); ++k) {
        if (!std::isfinite(xIn[k]) || !std::isfinite(yIn[k]) || (!Cin.empty() && std::isnan(Cin[k])))
            continue;
        x.push_back(xIn[k]);
        y.push_back(yIn[k]);
        if (!Cin.empty())
            C.push_back(Cin[k]);
    }
    const Value gs = kw.take(QStringLiteral("gridsize"), 100);
    long nx, ny;
    if (gs.isNumber()) {
        nx = gs.asInt();
        // A hexagon below is sx wide and 2/3 sy high, which is regular when sy is sqrt(3) times
        // sx. Over equal spans that needs ny = nx / sqrt(3): a gridsize of 100 gives 57 rows.
        ny = long(double(nx) / std::sqrt(3.0));
    } else {
        const std::vector<double> g = value_to_array(gs);
        if (g.size() != 2)
            throw ValueError(QStringLiteral("gridsize must be an int or a pair of ints"));
        nx = long(g[0]);
        ny = long(g[1]);
    }
    if (nx < 1 || ny < 1 || nx > 10000 || ny > 10000)
        throw ValueError(QStringLiteral("gridsize must give between 1 and 10000 hexagons across each direction"));
    for (const char *k : {"xscale", "yscale"}) {
        const Value s = kw.take(QLatin1String(k));
        if (!s.isNull() && s.asString() != QLatin1String("linear"))
            throw ValueError(QStringLiteral("hexbin supports linear scales only"));
    }
    double xmin, xmax, ymin, ymax;
    const Value extent = kw.take(QStringLiteral("extent"));
    if (!extent.isNull()) {
        const std::vector<double> e = value_to_array(extent);
        if (e.size() != 4)
            throw ValueError(QStringLiteral("extent must be (xmin, xmax, ymin, ymax)"));
        xmin = e[0]; xmax = e[1]; ymin = e[2]; ymax = e[3];
    } else {
        xmin = ymin = 0;
        xmax = ymax = 1;
        if (!x.empty()) {
            xmin = *std::min_element(x.begin(), x.end());
            xmax = *std::max_element(x.begin(), x.end());
            ymin = *std::min_element(y.begin(), y.end());
            ymax = *std::max_element(y.begin(), y.end());
        }
        // Widens a range of almost no width, since sx and sy divide by it later. Two limits of 5
        // become 4.5 and 5.5, and two zeros become -0.1 and 0.1. An extent given by the caller
        // does not pass through here.
        auto ns = [](double &a, double &b) {
            if (b - a <= std::max(std::fabs(a), std::fabs(b)) * 1e-15) {
                if (a == 0 && b == 0) {
                    a = -0.1;
                    b = 0.1;
                } else {
                    a -= 0.1 * std::fabs(a);
                    b += 0.1 * std::fabs(b);
                }
            }
        };
        ns(xmin, xmax);
        ns(ymin, ymax);
    }
    // The hexagons form two interleaved lattices: one centred on the whole grid steps, with nx + 1
    // by ny + 1 members, and one shifted by half a step both ways, with nx by ny. For nx = 2 and
    // ny = 1 that is 6 and 2 hexagons.
    const long nx1 = nx + 1, ny1 = ny + 1, nx2 = nx, ny2 = ny;
    // The shifted lattice ends exactly at xmin and xmax. Without the padding a point at xmax could
    // have ix equal to nx, so that floor gives a column that does not exist and the point is lost.
    const double padding = 1e-9 * (xmax - xmin);
    xmin -= padding;
    xmax += padding;
    const double sx = (xmax - xmin) / double(nx), sy = (ymax - ymin) / double(ny);
    const size_t n1 = size_t(nx1 * ny1), n2 = size_t(nx2 * ny2);
    std::vector<long> which(x.size(), -1);   // hexagon of each point (-1: outside)
    for (size_t k = 0; k < x.size(); ++k) {
        const double ix = (x[k] - xmin) / sx, iy = (y[k] - ymin) / sy;
        // Python's round: halves to even.
        const long ix1 = long(std::nearbyint(ix)), iy1 = long(std::nearbyint(iy));
        const long ix2 = long(std::floor(ix)), iy2 = long(std::floor(iy));
        // The nearest centre of each lattice is found, and the closer one wins. The factor 3 is
        // the squared ratio sy / sx of a regular hexagon. For ix = 1.2 and iy = 0.4, d1 = 0.04 +
        // 0.48 = 0.52 and d2 = 0.09 + 0.03 = 0.12, so the point goes to the shifted lattice. A tie
        // goes there too.
        const double d1 = (ix - ix1) * (ix - ix1) + 3.0 * (iy - iy1) * (iy - iy1);
        const double d2 = (ix - ix2 - 0.5) * (ix - ix2 - 0.5) + 3.0 * (iy - iy2 - 0.5) * (iy - iy2 - 0.5);
        if (d1 < d2) {
            if (ix1 >= 0 && ix1 < nx1 && iy1 >= 0 && iy1 < ny1)
                which[k] = ix1 * ny1 + iy1;
        } else if (ix2 >= 0 && ix2 < nx2 && iy2 >= 0 && iy2 < ny2) {
            // Both lattices share one numbering: the first takes 0 to n1 - 1 and the shifted one
            // follows from n1. The drawing loop below has to undo exactly this formula.
            which[k] = long(n1) + ix2 * ny2 + iy2;
        }
    }
    const Value mincntV = kw.take(QStringLiteral("mincnt"));
    std::vector<double> accum(n1 + n2, 0.0);
    if (C.empty()) {
        for (long h : which)
            if (h >= 0)
                accum[size_t(h)] += 1;
        // Without mincnt the empty hexagons stay and are drawn with the count 0. With it, those
        // below the limit become NaN, the mark for not drawn.
        if (!mincntV.isNull())
            for (double &a : accum)
                if (a < mincntV.asDouble())
                    a = kNaN;
    } else {
        const QString reduce = kw.take(QStringLiteral("reduce_C_function"), QStringLiteral("mean")).asString();
        static const QStringList known = {"mean", "sum", "max", "min", "median", "count"};
        if (!known.contains(reduce))
            throw ValueError(QStringLiteral("'%1' is not a valid value for reduce_C_function; supported values are %2")
                                 .arg(reduce, known.join(QStringLiteral(", "))));
        std::vector<std::vector<double>> cs(n1 + n2);
        for (size_t k = 0; k < x.size(); ++k)
            if (which[k] >= 0)
                cs[size_t(which[k])].push_back(C[k]);
        const double mincnt = mincntV.isNull() ? 0 : mincntV.asDouble();
        for (size_t h = 0; h < cs.size(); ++h) {
            auto &v = cs[h];
            // Here a hexagon needs strictly more points than mincnt, while the plain counts above
            // keep one that just equals it. The default of 0 leaves out empty hexagons, so the
            // reductions below never see an empty list.
            if (!(double(v.size()) > mincnt)) {
                accum[h] = kNaN;
                continue;
            }
            if (reduce == QLatin1String("mean"))
                accum[h] = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
            else if (reduce == QLatin1String("sum"))
                accum[h] = std::accumulate(v.begin(), v.end(), 0.0);
            else if (reduce == QLatin1String("max"))
                accum[h] = *std::max_element(v.begin(), v.end());
            else if (reduce == QLatin1String("min"))
                accum[h] = *std::min_element(v.begin(), v.end());
            else if (reduce == QLatin1String("count"))
                accum[h] = double(v.size());
            else {
                // The remaining name is median. Sorting in place is fine because the list is not
                // used again; 1, 2, 4, 10 gives the mean of the middle pair, 3.
                std::sort(v.begin(), v.end());
                const size_t m = v.size();
                accum[h] = m % 2 ? v[m / 2] : 0.5 * (v[m / 2 - 1] + v[m / 2]);
            }
        }
    }
    std::vector<Point> offsets;
    std::vector<double> vals;
    for (size_t h = 0; h < n1 + n2; ++h) {
        if (std::isnan(accum[h]))
            continue;
        double ox, oy;
        // Turns the number back into lattice steps. With nx = 2 and ny = 1, the number 5 gives the
        // column 5 / 2 = 2 and the row 5 % 2 = 1, while 7 is the second shifted hexagon, at 1.5
        // and 0.5.
        if (h < n1) {
            ox = double(long(h) / ny1);
            oy = double(long(h) % ny1);
        } else {
            const long q = long(h - n1);
            ox = double(q / ny2) + 0.5;
            oy = double(q % ny2) + 0.5;
        }
        offsets.push_back({ox * sx + xmin, oy * sy + ymin});
        vals.push_back(accum[h]);
    }
    // One outline around the origin, sx wide and 2/3 sy high, serves for all: the collection
    // repeats it at every offset. Both lattices together cover the plane with it without gaps.
    const std::vector<Point> hexagon = {{0.5 * sx, -0.5 * sy / 3}, {0.5 * sx, 0.5 * sy / 3}, {0.0, sy / 3},
                                        {-0.5 * sx, 0.5 * sy / 3}, {-0.5 * sx, -0.5 * sy / 3}, {0.0, -sy / 3}};
    auto pc = std::make_unique<PolyCollection>(std::vector<std::vector<Point>>{hexagon}, true, &rc());
    pc->set_figure(figure_);
    pc->set_axes(this);
    pc->set_offsets(offsets);
    pc->set_offset_transform(transData_);
    // The hexagon is in data units: the linear part of the data transform.
    pc->set_transform(dynamic_affine([this]() {
        const Point o = transData_->transform(0, 0), ex = transData_->transform(1, 0), ey = transData_->transform(0, 1);
        return Affine2D(ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, 0, 0);
    }));
    Value binsV = kw.take(QStringLiteral("bins"));
    if (binsV.isText()) {
        if (binsV.toString() != QLatin1String("log"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for bins; supported values are 'log'").arg(binsV.toString()));
        // vmin and vmax move into the norm record, because applyColorMapping refuses them beside a
        // norm. A norm from the caller is kept, and the log request then changes nothing.
        if (kw.value(QStringLiteral("norm")).isNull()) {
            Record nk;
            for (const char *k : {"vmin", "vmax"}) {
                const Value v = kw.take(QLatin1String(k));
                if (!v.isNull())
                    nk.insert(QLatin1String(k), v);
            }
            nk.insert(QStringLiteral("class"), QStringLiteral("LogNorm"));
            kw.insert(QStringLiteral("norm"), nk);
        }
        binsV = Value();
    }
    if (!binsV.isNull() && !vals.empty()) {
        std::vector<double> edges;
        if (binsV.isNumber()) {
            // bins classes need one edge fewer, and each value is replaced by the number of edges
            // below it. With bins = 4 and values from 0 to 9 the edges are 0, 3, 6: the value 0
            // becomes 0, 3 becomes 1, 4 becomes 2 and 9 becomes 3. One bin gives no edges, so all
            // values become 0.
            const long nb = binsV.asInt() - 1;
            const double lo = *std::min_element(vals.begin(), vals.end()), hi = *std::max_element(vals.begin(), vals.end());
            for (long k = 0; k < nb; ++k)
                edges.push_back(lo + (hi - lo) * double(k) / double(nb));
        } else {
            edges = value_to_array(binsV);
            // lower_bound below requires ascending edges, and the caller may give them in any
            // order.
            std::sort(edges.begin(), edges.end());
        }
        for (double &v : vals)
            v = double(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin());
    }
    // Set after the binning, so the colour limits follow the class numbers where bins was given
    // and the counts or reduced values otherwise.
    pc->set_array(vals);
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        pc->set_alpha(alpha.asDouble());
    applyColorMapping(*pc, kw);
    const Value ec = kw.take(QStringLiteral("edgecolors"), QStringLiteral("face"));
    pc->set_edgecolor(ec.isNull() ? Value(QStringLiteral("face")) : ec);
    const Value lw = kw.take(QStringLiteral("linewidths"));
    pc->set_linewidths(lw.isNull() ? std::vector<double>{1.0} : value_to_array(lw));
    if (kw.take(QStringLiteral("marginals")).truthy())
        throw ValueError(QStringLiteral("hexbin: marginals are not available"));
    pc->set(kw);
    // The limits cover the gridded area, not just the hexagons drawn, so they do not depend on
    // mincnt. The throw statements of this method all stand above this line, so a call they refuse
    // leaves the data limits unchanged.
    update_datalim({{xmin, ymin}, {xmax, ymax}});
    autoscale_view(true, false, false);
    request_autoscale_view();
    PolyCollection *raw = pc.get();
    add_collection(std::move(pc), false);
    return raw;
}

// ---------------------------------------------------------------------------
// contour, contourf, clabel

ContourSet *Axes::contour_impl(bool filled, const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels,
                               const Record &kwargs)
{
    // All the contour and contourf overloads end here and differ only in the filled flag and in
    // how X and Y are made. The levels and keywords go to the ContourSet unread.
    auto cs = std::make_unique<ContourSet>(this, X, Y, Z, filled, levels, kwargs);
    ContourSet *raw = cs.get();
    raw->set_transform(transData_);
    raw->set_clip_to_axes(true);
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(cs));
    // Read through raw because cs has been moved into the children by now. A null extent leaves
    // the data limits as they are.
    const Bbox e = raw->data_extent();
    if (!e.is_null())
        update_datalim({{e.x0, e.y0}, {e.x1, e.y1}});
    autoscale_view(true);
    return raw;
}

static void gridsFrom1D(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &Z, Grid2D &X, Grid2D &Y)
{
    // x must match the columns and y the rows exactly, as contours run between points and not
    // between cell edges. The checks come first because the loop indexes x and y by the size of Z.
    if (int(x.size()) != Z.cols)
        throw TypeError(QStringLiteral("Length of x (%1) must match number of columns in z (%2)").arg(x.size()).arg(Z.cols));
    if (int(y.size()) != Z.rows)
        throw TypeError(QStringLiteral("Length of y (%1) must match number of rows in z (%2)").arg(y.size()).arg(Z.rows));
    // Spreads the vectors over the shape of Z, so that the value Z(i, j) sits at the point (x[j],
    // y[i]). Whatever X and Y held before is replaced.
    X = Grid2D(Z.rows, Z.cols, std::vector<double>(Z.size()));
    Y = X;
    for (int i = 0; i < Z.rows; ++i)
        for (int j = 0; j < Z.cols; ++j) {
            X(i, j) = x[j];
            Y(i, j) = y[i];
        }
}

ContourSet *Axes::contour(const Grid2D &Z, const Value &levels, const Record &kwargs)
{
    // Empty grids stand for coordinates that were not given; choosing them is left to the
    // ContourSet.
    return contour_impl(false, {}, {}, Z, levels, kwargs);
}

ContourSet *Axes::contour(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &Z,
                          const Value &levels, const Record &kwargs)
{
    Grid2D X, Y;
    gridsFrom1D(x, y, Z, X, Y);
    return contour_impl(false, X, Y, Z, levels, kwargs);
}

ContourSet *Axes::contour(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels, const Record &kwargs)
{
    return contour_impl(false, X, Y, Z, levels, kwargs);
}

ContourSet *Axes::contourf(const Grid2D &Z, const Value &levels, const Record &kwargs)
{
    return contour_impl(true, {}, {}, Z, levels, kwargs);
}

ContourSet *Axes::contourf(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &Z,
                           const Value &levels, const Record &kwargs)
{
    Grid2D X, Y;
    gridsFrom1D(x, y, Z, X, Y);
    return contour_impl(true, X, Y, Z, levels, kwargs);
}

ContourSet *Axes::contourf(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels, const Record &kwargs)
{
    return contour_impl(true, X, Y, Z, levels, kwargs);
}

std::vector<Text *> Axes::clabel(ContourSet *cs, const std::vector<double> &levels, const Record &kwargs)
{
    // The pointer is checked here because the labelling itself is a method of the contour set,
    // which can't be called on null.
    if (!cs)
        throw ValueError(QStringLiteral("clabel needs a contour set"));
    return cs->clabel(levels, kwargs);
}

} // namespace velmora::plot
