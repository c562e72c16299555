#include "plot/contour.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/font.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QPainterPath>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <atomic>
#include <barrier>
#include <functional>
#include <numeric>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::plot {

// ---------------------------------------------------------------------------
// The generator
//
// Every cell is a polygon (a square, the triangle left by one masked corner, or for
// a saddle four triangles around the centre) whose vertices carry their value, an
// identity shared with the neighbouring cells and the cell sides they lie on. A
// band's cell polygon is the cell clipped to lower < z and z <= upper (Sutherland-
// Hodgman, crossings interpolated along the sides). Of its edges, those inside the
// grid cancel against the neighbour's, so only the chords across the cell and the
// pieces of sides on the border of the valid region are kept; joined by their
// vertex identities they make the loops. A line is the chords of the clip to z > level.

namespace {

enum Kind : uint64_t { Corner = 0, HEdge = 1, VEdge = 2, Diag = 3, Spoke = 4, Centre = 5 };

inline uint64_t makeId(uint64_t kind, uint64_t t, uint64_t index)
{
    return (kind << 60) | (t << 40) | index;
}
inline uint64_t kindOf(uint64_t id) { return id >> 60; }

// The mean of four heights; heights near the largest doubles are quartered first, as
// their sum overflows.
inline double meanOf4(double a, double b, double c, double d)
{
    const double m = 0.25 * (a + b + c + d);
    if (std::isinf(m) && std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d))
        return 0.25 * a + 0.25 * b + 0.25 * c + 0.25 * d;
    return m;
}

struct Vtx {
    double x, y, z;
    uint64_t id;
    uint16_t sides;   // bits 0-3: square sides, 4: diagonal, 5-8: spokes
};

struct Side {
    const Vtx *p, *q;   // canonical end points (the same order in both cells)
    uint64_t kind, index;
};

// A cell's polygon while it is cut: at most 16 vertices, as each of the two cuts
// of a square or triangle at most doubles the count.
struct CellPoly {
    Vtx v[16];
    int n = 0;
    void push(const Vtx &x) { v[n++] = x; }
};

constexpr uint16_t kDiagBit = 1u << 4;
constexpr uint16_t kSpokeBits = 0xF << 5;

} // namespace

struct ContourGenerator::Emit {
    uint64_t a, b;
    Point pa, pb;
};

ContourGenerator::ContourGenerator(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool corner_mask)
    : ContourGenerator(X, Y, Z, corner_mask, false)
{
}

ContourGenerator::ContourGenerator(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool corner_mask, bool borrow)
    : rows_(Z.rows), cols_(Z.cols), cornerMask_(corner_mask)
{
    if (Z.channels != 1)
        throw TypeError(QStringLiteral("Input z must be 2D, not 3D"));
    if (rows_ < 2 || cols_ < 2)
        throw TypeError(QStringLiteral("Input z must be at least a (2, 2) shaped array, but has shape (%1, %2)").arg(rows_).arg(cols_));
    const size_t n = Z.size();
    const bool haveXY = !X.empty() || !Y.empty();
    if (haveXY && (X.rows != rows_ || X.cols != cols_ || Y.rows != rows_ || Y.cols != cols_))
        throw TypeError(QStringLiteral("Shapes of x (%1, %2) and z (%3, %4) do not match")
                            .arg(X.rows).arg(X.cols).arg(rows_).arg(cols_));
    // Without coordinates the nodes are at their column and row indices.
    if (!borrow) {
        if (haveXY) {
            xOwn_ = X.data;
            yOwn_ = Y.data;
        }
        zOwn_ = Z.data;
    }
    const std::vector<double> &xv = borrow ? X.data : xOwn_, &yv = borrow ? Y.data : yOwn_,
                              &zv = borrow ? Z.data : zOwn_;
    if (haveXY) {
        x_ = xv.data();
        y_ = yv.data();
    }
    z_ = zv.data();
    // The mask is only made when some node is masked.
    if (!haveXY) {
        // Nodes at their indices: the extent is the index range, and only the values
        // can mask a node. The common case, every value finite, is one pass with
        // no branches to find out and one for the range.
        bool allFinite = true;
        for (size_t k = 0; k < n; ++k)
            allFinite &= std::isfinite(z_[k]);
        double lo = kInf, hi = -kInf;
        if (allFinite) {
            for (size_t k = 0; k < n; ++k) {
                lo = z_[k] < lo ? z_[k] : lo;
                hi = z_[k] > hi ? z_[k] : hi;
            }
        } else {
            nodeMasked_.assign(n, 0);
            for (size_t k = 0; k < n; ++k) {
                if (std::isfinite(z_[k])) {
                    lo = std::min(lo, z_[k]);
                    hi = std::max(hi, z_[k]);
                } else {
                    nodeMasked_[k] = 1;
                    anyMasked_ = true;
                }
            }
        }
        if (lo <= hi) {
            zmin_ = lo;
            zmax_ = hi;
        }
        extent_ = {0.0, 0.0, double(cols_ - 1), double(rows_ - 1)};
        return;
    }
    double x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) {
            const size_t k = size_t(i) * cols_ + j;
            const double xk = x_[k], yk = y_[k];
            if (std::isfinite(xk) && std::isfinite(yk)) {
                x0 = std::min(x0, xk);
                x1 = std::max(x1, xk);
                y0 = std::min(y0, yk);
                y1 = std::max(y1, yk);
            }
            if (!std::isfinite(z_[k]) || !std::isfinite(xk) || !std::isfinite(yk)) {
                if (nodeMasked_.empty())
                    nodeMasked_.assign(n, 0);
                nodeMasked_[k] = 1;
                anyMasked_ = true;
            } else {
                zmin_ = std::isnan(zmin_) ? z_[k] : std::min(zmin_, z_[k]);
                zmax_ = std::isnan(zmax_) ? z_[k] : std::max(zmax_, z_[k]);
            }
        }
    if (x0 <= x1)
        extent_ = {x0, y0, x1, y1};
}

int ContourGenerator::masked_corners(int i, int j) const
{
    if (!anyMasked_)
        return 0;
    const size_t k0 = size_t(i) * cols_ + j, k1 = k0 + cols_;
    return nodeMasked_[k0] + nodeMasked_[k0 + 1] + nodeMasked_[k1] + nodeMasked_[k1 + 1];
}

int ContourGenerator::cell_range(int i, int j, double &lo, double &hi) const
{
    const size_t k0 = size_t(i) * cols_ + j, k1 = k0 + cols_;
    const size_t k[4] = {k0, k0 + 1, k1 + 1, k1};
    if (!anyMasked_) {
        lo = std::min(std::min(std::min(std::min(kInf, z_[k[0]]), z_[k[1]]), z_[k[2]]), z_[k[3]]);
        hi = std::max(std::max(std::max(std::max(-kInf, z_[k[0]]), z_[k[1]]), z_[k[2]]), z_[k[3]]);
        return 0;
    }
    int m = 0;
    lo = kInf;
    hi = -kInf;
    for (size_t kk : k) {
        if (nodeMasked_[kk]) {
            ++m;
        } else {
            lo = std::min(lo, z_[kk]);
            hi = std::max(hi, z_[kk]);
        }
    }
    return m;
}

void ContourGenerator::cell_band(int i, int j, double lo, double hi, bool incLo, bool lineMode, int tlo, int thi,
                                 std::vector<Emit> &out) const
{
    const Band band{lo, hi, incLo, tlo, thi};
    std::vector<Emit> *outs[1] = {&out};
    cell_bands(i, j, &band, 1, lineMode, outs);
}

void ContourGenerator::cell_bands(int i, int j, const Band *bands, int nbands, bool lineMode,
                                  std::vector<Emit> *const *outs) const
{
    const int ncx = cols_ - 1, ncy = rows_ - 1;
    auto valid = [&](int ci, int cj) {
        if (ci < 0 || cj < 0 || ci >= ncy || cj >= ncx)
            return false;
        const int m = masked_corners(ci, cj);
        return m == 0 || (m == 1 && cornerMask_);
    };
    const size_t c = size_t(i) * ncx + j;
    double cmin, cmax;
    const int m = cell_range(i, j, cmin, cmax);
    if (m > 1 || (m == 1 && !cornerMask_))
        return;
    // What the cell is, whatever the band: its corners, sides and polygon (the
    // square or the triangle of three unmasked corners).
    int interior = -1;   // whether the four neighbours are valid: found when needed
    const size_t k[4] = {size_t(i) * cols_ + j, size_t(i) * cols_ + j + 1, size_t(i + 1) * cols_ + j + 1,
                         size_t(i + 1) * cols_ + j};
    Vtx corner[4];
    int masked = -1;
    for (int q = 0; q < 4; ++q) {
        // Corners 1 and 2 are a column on, 2 and 3 a row on.
        corner[q] = {!x_ ? double(j + (q == 1 || q == 2)) : x_[k[q]],
                     !y_ ? double(i + (q >= 2)) : y_[k[q]], z_[k[q]], makeId(Corner, 0, k[q]),
                     uint16_t((1u << q) | (1u << ((q + 3) % 4)) | (1u << (5 + q)))};
        if (anyMasked_ && nodeMasked_[k[q]])
            masked = q;
    }
    // Canonical side end points: lower column (row) first.
    Side sides[9];
    sides[0] = {&corner[0], &corner[1], HEdge, size_t(i) * ncx + j};
    sides[1] = {&corner[1], &corner[2], VEdge, size_t(i) * cols_ + j + 1};
    sides[2] = {&corner[3], &corner[2], HEdge, size_t(i + 1) * ncx + j};
    sides[3] = {&corner[0], &corner[3], VEdge, size_t(i) * cols_ + j};
    CellPoly poly;
    if (masked >= 0) {
        const int a = (masked + 1) % 4, b = (masked + 2) % 4, d = (masked + 3) % 4;
        corner[a].sides |= kDiagBit;
        corner[d].sides |= kDiagBit;
        sides[4] = {&corner[a], &corner[d], Diag, c};
        poly.push(corner[a]);
        poly.push(corner[b]);
        poly.push(corner[d]);
    } else {
        for (int q = 0; q < 4; ++q)
            poly.push(corner[q]);
    }
    Vtx centre{};
    bool spokes = false;   // centre and spokes set up (the first time a band finds a saddle)
    auto crossing = [&](const Vtx &a, const Vtx &b, double t, int tIdx) {
        const uint16_t common = a.sides & b.sides;
        Vtx v;
        if (common) {
            const int s = __builtin_ctz(common);
            const Side &sd = sides[s];
            const double f = span_fraction(t, sd.p->z, sd.q->z);
            v = {sd.p->x + f * (sd.q->x - sd.p->x), sd.p->y + f * (sd.q->y - sd.p->y), t,
                 makeId(sd.kind, uint64_t(tIdx), sd.index), uint16_t(1u << s)};
        } else {
            const double f = span_fraction(t, a.z, b.z);
            v = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), t, makeId(Centre, uint64_t(tIdx) + 1, c), 0};
        }
        return v;
    };
    auto clip = [&](const CellPoly &p, CellPoly &res, double t, int tIdx, bool keepAbove, bool ge) {
        res.n = 0;
        const Vtx *in = p.v;
        const size_t n = size_t(p.n);
        auto inside = [&](const Vtx &v) { return keepAbove ? (ge ? v.z >= t : v.z > t) : v.z <= t; };
        for (size_t q = 0; q < n; ++q) {
            const Vtx &prev = in[(q + n - 1) % n], &cur = in[q];
            const bool ci = inside(cur), pi = inside(prev);
            if (ci) {
                if (!pi)
                    res.push(crossing(prev, cur, t, tIdx));
                res.push(cur);
            } else if (pi) {
                res.push(crossing(prev, cur, t, tIdx));
            }
        }
    };
    for (int bi = 0; bi < nbands; ++bi) {
        const Band &band = bands[bi];
        const double lo = band.lo, hi = band.hi;
        const bool incLo = band.incLo;
        const bool useLo = lo != -kInf;
        const bool useHi = hi != kInf;
        std::vector<Emit> &out = *outs[bi];
        auto aboveLo = [&](double z) { return incLo ? z >= lo : z > lo; };
        if (useLo && !aboveLo(cmax))
            continue;   // wholly below
        if (useHi && cmin > hi)
            continue;   // wholly above
        if ((!useLo || aboveLo(cmin)) && (!useHi || cmax <= hi) && m == 0) {
            if (lineMode)
                continue;   // wholly inside, nothing on a border
            if (interior < 0)
                interior = valid(i - 1, j) && valid(i + 1, j) && valid(i, j - 1) && valid(i, j + 1);
            if (interior)
                continue;
        }
        bool saddle = false;
        if (masked < 0) {
            auto isSaddle = [&](double t, bool strictGE) {
                if (!std::isfinite(t))
                    return false;
                bool up[4];
                for (int q = 0; q < 4; ++q)
                    up[q] = strictGE ? corner[q].z >= t : corner[q].z > t;
                return up[0] == up[2] && up[1] == up[3] && up[0] != up[1];
            };
            saddle = (useLo && isSaddle(lo, incLo)) || (useHi && isSaddle(hi, false));
            if (saddle && !spokes) {
                centre = {0.25 * (corner[0].x + corner[1].x + corner[2].x + corner[3].x),
                          0.25 * (corner[0].y + corner[1].y + corner[2].y + corner[3].y),
                          meanOf4(corner[0].z, corner[1].z, corner[2].z, corner[3].z), makeId(Centre, 0, c),
                          kSpokeBits};
                for (int q = 0; q < 4; ++q)
                    sides[5 + q] = {&corner[q], &centre, Spoke, c * 4 + q};
                spokes = true;
            }
        }
        auto emitPoly = [&](const CellPoly &cp) {
            const Vtx *p = cp.v;
            const size_t n = size_t(cp.n);
            if (n < 2)
                return;
            for (size_t q = 0; q < n; ++q) {
                const Vtx &a = p[q], &b = p[(q + 1) % n];
                const uint16_t common = a.sides & b.sides;
                if (common) {
                    if (lineMode || (common & kSpokeBits))
                        continue;
                    if (!(common & kDiagBit)) {
                        const int s = __builtin_ctz(common);
                        static const int di[4] = {-1, 0, 1, 0}, dj[4] = {0, 1, 0, -1};
                        if (valid(i + di[s], j + dj[s]))
                            continue;
                    }
                }
                if (a.id == b.id)
                    continue;
                out.push_back({a.id, b.id, {a.x, a.y}, {b.x, b.y}});
            }
        };
        auto process = [&](const CellPoly &p) {
            CellPoly above, between;
            const CellPoly *cur = &p;
            if (useLo) {
                clip(*cur, above, lo, band.tlo, true, incLo);
                cur = &above;
            }
            if (useHi && !lineMode) {
                clip(*cur, between, hi, band.thi, false, false);
                cur = &between;
            }
            emitPoly(*cur);
        };
        if (saddle) {
            for (int q = 0; q < 4; ++q) {
                CellPoly tri;
                tri.push(corner[q]);
                tri.push(corner[(q + 1) % 4]);
                tri.push(centre);
                tri.v[0].sides = uint16_t((1u << q) | (1u << (5 + q)));
                tri.v[1].sides = uint16_t((1u << q) | (1u << (5 + (q + 1) % 4)));
                process(tri);
            }
        } else {
            process(poly);
        }
    }
}

void ContourGenerator::cells(double lo, double hi, bool incLo, bool lineMode, int tlo, int thi,
                             std::vector<Emit> &out, std::vector<uint32_t> *cellOf) const
{
    const int ncx = cols_ - 1, ncy = rows_ - 1;
    for (int i = 0; i < ncy; ++i)
        for (int j = 0; j < ncx; ++j) {
            cell_band(i, j, lo, hi, incLo, lineMode, tlo, thi, out);
            if (cellOf)
                cellOf->resize(out.size(), uint32_t(size_t(i) * size_t(ncx) + size_t(j)));
        }
}

namespace {

// Walks the chain of edges from edge start: each next edge is next(e) (-1 when
// there is none), up to an edge that ends where the chain began. Crossings on the
// spokes of saddle cells are left out, so a chord through a saddle is one segment.
template <class E, class Next>
void walkChain(const std::vector<E> &edges, size_t start, bool keepClosingPoint, std::vector<char> &used,
               const Next &next, std::vector<std::vector<Point>> &out)
{
    std::vector<Point> pts;
    size_t e = start;
    used[e] = 1;
    const uint64_t first = edges[e].a;
    if (kindOf(first) != Spoke)
        pts.push_back(edges[e].pa);
    for (;;) {
        const uint64_t b = edges[e].b;
        const long k = b == first ? -1 : next(e);
        if (kindOf(b) != Spoke || k < 0)
            pts.push_back(edges[e].pb);
        if (k < 0) {
            if (b == first && !keepClosingPoint && pts.size() > 1)
                pts.pop_back();
            break;
        }
        e = size_t(k);
        used[e] = 1;
    }
    if (pts.size() >= 2)
        out.push_back(std::move(pts));
}

// Joins directed edges into chains by their vertex identities: open chains first,
// from the edges whose start no edge reaches, in the order of their start ids; then
// closed ones, which end on their first point again, each from its smallest start
// id that is not on a saddle's spoke (any start when all are), in the order of
// those ids. Where edges share a start vertex (a band touching itself), the first
// unused of them in the order the edges were made is taken.
template <class E>
std::vector<std::vector<Point>> stitchSorted(const std::vector<E> &edges, bool keepClosingPoint)
{
    const size_t n = edges.size();
    // Edges in the order of their start ids, and those ids side by side for the
    // searches. Sorted as (id, edge) pairs, in memory order; should two edges start
    // at one vertex, by the ids alone, so that such edges keep the order they are
    // walked in.
    std::vector<uint32_t> byA(n);
    std::vector<uint64_t> starts(n);
    {
        std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
        for (size_t k = 0; k < n; ++k)
            keyed[k] = {edges[k].a, uint32_t(k)};
        std::sort(keyed.begin(), keyed.end());
        bool shared = false;
        for (size_t k = 1; k < n && !shared; ++k)
            shared = keyed[k].first == keyed[k - 1].first;
        if (!shared) {
            for (size_t k = 0; k < n; ++k) {
                starts[k] = keyed[k].first;
                byA[k] = keyed[k].second;
            }
        } else {
            for (size_t k = 0; k < n; ++k)
                byA[k] = uint32_t(k);
            std::sort(byA.begin(), byA.end(), [&](uint32_t p, uint32_t q) { return edges[p].a < edges[q].a; });
            for (size_t k = 0; k < n; ++k)
                starts[k] = edges[byA[k]].a;
        }
    }
    std::vector<uint64_t> ends(n);
    for (size_t k = 0; k < n; ++k)
        ends[k] = edges[k].b;
    std::sort(ends.begin(), ends.end());
    std::vector<char> used(n, 0);
    auto next = [&](size_t e) -> long {
        const uint64_t id = edges[e].b;
        for (size_t k = size_t(std::lower_bound(starts.begin(), starts.end(), id) - starts.begin()); k < n && starts[k] == id; ++k)
            if (!used[byA[k]])
                return long(byA[k]);
        return -1;
    };
    std::vector<std::vector<Point>> out;
    // Open chains first, from the edges whose start no edge reaches.
    for (size_t q = 0; q < n; ++q)
        if (!used[byA[q]] && !std::binary_search(ends.begin(), ends.end(), starts[q]))
            walkChain(edges, byA[q], keepClosingPoint, used, next, out);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t q = 0; q < n; ++q)
            if (!used[byA[q]] && (pass == 1 || kindOf(starts[q]) != Spoke))
                walkChain(edges, byA[q], keepClosingPoint, used, next, out);
    return out;
}

// The same chains as stitchSorted, without sorting the edges. When every vertex
// starts at most one edge and ends at most one, the edges form separate open
// chains and loops: each edge's successor is looked up once in a hash table of the
// start ids, each chain's or loop's first edge found by following successors, and
// only the chains and loops are put in order. Other edge sets go to stitchSorted.
template <class E>
std::vector<std::vector<Point>> stitch(const std::vector<E> &edges, bool keepClosingPoint,
                                       const std::vector<uint32_t> *cellOf = nullptr)
{
    const size_t n = edges.size();
    if (n == 0)
        return {};
    constexpr uint32_t kNone = UINT32_MAX;
    size_t cap = 16;
    while (cap < 2 * n)
        cap <<= 1;
    const int shift = 64 - __builtin_ctzll(cap);
    std::vector<uint64_t> keys(cap);
    std::vector<uint32_t> owners(cap, kNone);
    auto home = [&](uint64_t id) { return size_t((id * 0x9E3779B97F4A7C15ull) >> shift); };
    for (size_t k = 0; k < n; ++k) {
        const uint64_t id = edges[k].a;
        size_t h = home(id);
        for (; owners[h] != kNone; h = (h + 1) & (cap - 1))
            if (keys[h] == id)
                return stitchSorted(edges, keepClosingPoint);   // a vertex starts two edges
        keys[h] = id;
        owners[h] = uint32_t(k);
    }
    std::vector<uint32_t> succ(n);
    std::vector<uint8_t> reached(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const uint64_t id = edges[k].b;
        uint32_t s = kNone;
        for (size_t h = home(id); owners[h] != kNone; h = (h + 1) & (cap - 1))
            if (keys[h] == id) {
                s = owners[h];
                break;
            }
        succ[k] = s;
        if (s != kNone && reached[s]++)
            return stitchSorted(edges, keepClosingPoint);   // a vertex ends two edges
    }
    // Open chains from the edges no edge reaches (group 0, by their start id), then
    // loops from their smallest start off the spokes (group 1) or, when all their
    // starts are on spokes, their smallest start (group 2).
    //
    // Contour lines (given the cell of each edge) come in matplotlib's order: the edges
    // are made cell by cell in row order, so the first edge of a chain names the cell
    // it starts in. Open lines go by that cell, then loops by their lowest cell, each
    // loop starting where it crosses the right side of that cell. The lines are the
    // same either way, but the labels are placed along them from their first point and
    // in their order, so other starts put the labels elsewhere than matplotlib does.
    const bool linesOrder = cellOf != nullptr;
    struct First {
        int group;
        uint64_t cell, id;
        uint32_t edge;
    };
    std::vector<First> firsts;
    std::vector<char> seen(n, 0);
    for (size_t k = 0; k < n; ++k)
        if (!reached[k]) {
            firsts.push_back({0, linesOrder ? (*cellOf)[k] : 0, edges[k].a, uint32_t(k)});
            for (uint32_t e = uint32_t(k); e != kNone && !seen[e]; e = succ[e])
                seen[e] = 1;
        }
    for (size_t k = 0; k < n; ++k) {
        if (seen[k])
            continue;
        First off{1, 0, UINT64_MAX, kNone}, any{2, 0, UINT64_MAX, kNone};
        uint32_t e = uint32_t(k);
        do {
            seen[e] = 1;
            const uint64_t id = edges[e].a;
            if (kindOf(id) != Spoke && id < off.id)
                off = {1, 0, id, e};
            if (id < any.id)
                any = {2, 0, id, e};
            e = succ[e];
        } while (e != uint32_t(k));
        if (linesOrder) {
            // k is the loop's first edge made, in its lowest cell: the loop begins at
            // the first crossing of a column line from there (the cell's right side;
            // past the spokes of a saddle cell), else at that edge.
            uint32_t from = uint32_t(k);
            for (uint32_t q = uint32_t(k), steps = 0; steps < 8; q = succ[q], ++steps) {
                if (kindOf(edges[q].a) == VEdge) {
                    from = q;
                    break;
                }
                if (succ[q] == uint32_t(k))
                    break;
            }
            firsts.push_back({1, (*cellOf)[k], 0, from});
            continue;
        }
        firsts.push_back(off.edge != kNone ? off : any);
    }
    std::sort(firsts.begin(), firsts.end(), [](const First &p, const First &q) {
        return p.group != q.group ? p.group < q.group : p.cell != q.cell ? p.cell < q.cell : p.id < q.id;
    });
    std::vector<char> used(n, 0);
    auto next = [&](size_t e) -> long {
        const uint32_t s = succ[e];
        return s != kNone && !used[s] ? long(s) : -1;
    };
    std::vector<std::vector<Point>> out;
    for (const First &f : firsts)
        walkChain(edges, f.edge, keepClosingPoint, used, next, out);
    return out;
}

} // namespace

std::vector<std::vector<Point>> ContourGenerator::lines(double level) const
{
    std::vector<Emit> e;
    if (!std::isfinite(level))
        return {};
    std::vector<uint32_t> cellOf;
    cells(level, kInf, false, true, 0, 0, e, &cellOf);
    return stitch(e, true, &cellOf);
}

std::vector<std::vector<Point>> ContourGenerator::filled(double lower, double upper, bool include_lower) const
{
    std::vector<Emit> e;
    if (!(lower < upper))
        return {};
    cells(lower, upper, include_lower, false, 0, 1, e);
    return stitch(e, false);
}

std::vector<std::vector<std::vector<Point>>> ContourGenerator::filled_all(const std::vector<double> &bounds) const
{
    // One sweep over the cells in row order (the grid stays in the cache), each
    // cell cut for the bands it touches; rows in blocks on a few threads, each
    // with its own edges per band, joined in row order and stitched per band.
    const int ncx = cols_ - 1, ncy = rows_ - 1;
    const size_t nb = bounds.size() - 1;
    auto bandOf = [&](double v) -> long {
        const long k = long(std::lower_bound(bounds.begin(), bounds.end(), v) - bounds.begin()) - 1;
        return v == bounds.front() ? 0 : k;
    };
    // Band b: bounds[b] < z <= bounds[b + 1], the first band with its lower bound.
    std::vector<Band> bands(nb);
    for (size_t b = 0; b < nb; ++b)
        bands[b] = {bounds[b], bounds[b + 1], b == 0, 0, 1};
    auto rowsOf = [&](int ia, int ib, std::vector<std::vector<Emit>> &edges) {
        // Neighbouring cells mostly lie in the same band: that band is tried first.
        long hint = -1;
        auto bandNear = [&](double v) {
            if (hint >= 0 && hint < long(nb) && bounds[size_t(hint)] < v && v <= bounds[size_t(hint) + 1])
                return hint;
            return hint = bandOf(v);
        };
        std::vector<std::vector<Emit> *> outs(nb);
        for (size_t b = 0; b < nb; ++b)
            outs[b] = &edges[b];
        auto cut = [&](int i, int j, long b0raw, long b1raw) {
            const long b0 = std::max(b0raw, 0L), b1 = std::min(b1raw, long(nb) - 1);
            cell_bands(i, j, bands.data() + b0, int(b1 - b0 + 1), false, outs.data() + b0);
        };
        if (!anyMasked_) {
            // Without missing values a cell's bands run from the band of its
            // smallest corner to that of its largest: each node's band is found
            // once, a cell's are the least and greatest of its four. Two rows of
            // node bands at a time, the lower one taken over from the row before.
            std::vector<int32_t> rowA(static_cast<size_t>(cols_)), rowB(static_cast<size_t>(cols_));
            auto nodeRow = [&](int i, std::vector<int32_t> &row) {
                const double *z = z_ + size_t(i) * size_t(cols_);
                for (int j = 0; j < cols_; ++j)
                    row[size_t(j)] = int32_t(bandNear(z[j]));
            };
            nodeRow(ia, rowB);
            for (int i = ia; i < ib; ++i) {
                std::swap(rowA, rowB);
                nodeRow(i + 1, rowB);
                const int32_t *r0 = rowA.data(), *r1 = rowB.data();
                const bool innerRow = i > 0 && i < ncy - 1;
                auto cell = [&](int j) {
                    const int32_t b0raw = std::min(std::min(r0[j], r0[j + 1]), std::min(r1[j], r1[j + 1]));
                    const int32_t b1raw = std::max(std::max(r0[j], r0[j + 1]), std::max(r1[j], r1[j + 1]));
                    if (b1raw < 0 || b0raw >= long(nb))
                        return;
                    // A cell wholly inside one band, away from the border of the
                    // grid, gives that band nothing: skipped without cutting it.
                    if (b0raw == b1raw && innerRow && j > 0 && j < ncx - 1)
                        return;
                    cut(i, j, b0raw, b1raw);
                };
                int j = 0;
#if defined(__SSE2__)
                // Inside the grid, four cells at a time: those whose four corners lie
                // in one band are passed over together.
                if (innerRow && ncx > 1) {
                    cell(0);
                    for (j = 1; j + 4 <= ncx - 1; j += 4) {
                        auto at = [](const int32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
                        const __m128i a0 = at(r0 + j), a1 = at(r0 + j + 1), c0 = at(r1 + j), c1 = at(r1 + j + 1);
                        const __m128i same =
                            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(a0, a1), _mm_cmpeq_epi32(a0, c0)), _mm_cmpeq_epi32(c0, c1));
                        const int m = _mm_movemask_ps(_mm_castsi128_ps(same));
                        if (m == 0xF)
                            continue;
                        for (int q = 0; q < 4; ++q)
                            if (!((m >> q) & 1))
                                cell(j + q);
                    }
                }
#endif
                for (; j < ncx; ++j)
                    cell(j);
            }
            return;
        }
        for (int i = ia; i < ib; ++i)
            for (int j = 0; j < ncx; ++j) {
                double cmin, cmax;
                const int m = cell_range(i, j, cmin, cmax);
                if (m > 1 || (m == 1 && !cornerMask_))
                    continue;
                const long b0raw = bandNear(cmin);
                const long b1raw = (b0raw >= 0 && b0raw < long(nb) && cmax <= bounds[size_t(b0raw) + 1]) ? b0raw : bandOf(cmax);
                if (b1raw < 0 || b0raw >= long(nb))
                    continue;
                cut(i, j, b0raw, b1raw);
            }
    };
    const int nth = size_t(ncx) * size_t(ncy) > 100000 ? int(std::min<unsigned>(4, std::max(1u, std::thread::hardware_concurrency()))) : 1;
    std::vector<std::vector<std::vector<Emit>>> parts(static_cast<size_t>(nth), std::vector<std::vector<Emit>>(nb));
    std::vector<std::vector<std::vector<Point>>> out(nb);
    auto stitchBand = [&](size_t b) {
        if (nth == 1) {
            out[b] = stitch(parts[0][b], false);
            return;
        }
        std::vector<Emit> all;
        size_t total = 0;
        for (const auto &p : parts)
            total += p[b].size();
        all.reserve(total);
        for (const auto &p : parts)
            all.insert(all.end(), p[b].begin(), p[b].end());
        out[b] = stitch(all, false);
    };
    if (nth <= 1) {
        rowsOf(0, ncy, parts[0]);
        for (size_t b = 0; b < nb; ++b)
            stitchBand(b);
        return out;
    }
    // One group of threads, the caller among them: each cuts its block of rows,
    // then, once every block is cut, they join the bands one at a time.
    std::atomic<size_t> next{0};
    std::barrier blocksCut(nth);
    auto work = [&](int t) {
        rowsOf(ncy * t / nth, ncy * (t + 1) / nth, parts[size_t(t)]);
        blocksCut.arrive_and_wait();
        for (size_t b; (b = next++) < nb;)
            stitchBand(b);
    };
    std::vector<std::thread> th;
    for (int t = 1; t < nth; ++t)
        th.emplace_back(work, t);
    work(0);
    for (auto &t : th)
        t.join();
    return out;
}

// ---------------------------------------------------------------------------
// ContourSet

ContourSet::ContourSet(Axes *ax, const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool filled, const Value &levels,
                       const Record &kwargs)
    : Artist(&ax->rc()), filled_(filled)
{
    set_figure(ax->get_figure());
    set_axes(ax);
    zorder_ = filled ? 1 : 2;
    Record kw = kwargs;
    const Value ext = kw.take(QStringLiteral("extend"), QStringLiteral("neither"));
    extend_ = ext.isNull() ? QStringLiteral("neither") : ext.asString();
    if (!QStringList{"neither", "both", "min", "max"}.contains(extend_))
        throw ValueError(QStringLiteral("'%1' is not a valid value for extend; supported values are 'neither', 'both', 'min', 'max'").arg(extend_));
    const Value cm = kw.take(QStringLiteral("corner_mask"));
    cornerMask_ = cm.isNull() ? rc().get(QStringLiteral("contour.corner_mask")).truthy() : cm.truthy();
    colors_ = kw.take(QStringLiteral("colors"));
    const Value cmap = kw.take(QStringLiteral("cmap"));
    if (!colors_.isNull() && !cmap.isNull())
        throw ValueError(QStringLiteral("Either colors or cmap must be None"));
    const Value norm = kw.take(QStringLiteral("norm"));
    const Value vmin = kw.take(QStringLiteral("vmin")), vmax = kw.take(QStringLiteral("vmax"));
    set_cmap(cmap);
    set_norm(norm);
    const Value lw = kw.take(QStringLiteral("linewidths"));
    if (!lw.isNull())
        linewidths_ = value_to_array(lw);
    linestyles_ = kw.take(QStringLiteral("linestyles"));
    const Value aa = kw.take(QStringLiteral("antialiased"));
    antialiased_ = aa.isNull() ? !filled : aa.truthy();
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        set_alpha(alpha.asDouble());
    // The generator is always this one; other choices would be silently wrong.
    const Value algorithm = kw.take(QStringLiteral("algorithm"));
    if (!algorithm.isNull() && !QStringList{"mpl2014", "mpl2005", "serial", "threaded"}.contains(algorithm.asString()))
        throw ValueError(QStringLiteral("Unrecognised contour algorithm '%1'").arg(algorithm.asString()));
    const Value nchunk = kw.take(QStringLiteral("nchunk"));
    (void)nchunk;   // chunking changes nothing in the result
    for (const char *k : {"locator", "hatches", "origin", "extent"}) {
        const Value v = kw.take(QLatin1String(k));
        if (!v.isNull())
            throw ValueError(QStringLiteral("contour: '%1' is not available; give the x and y coordinates or the levels instead")
                                 .arg(QLatin1String(k)));
    }
    Value lv = levels;
    if (lv.isNull())
        lv = kw.take(QStringLiteral("levels"));
    else
        kw.remove(QStringLiteral("levels"));
    set(kw);
    // On a log scale the values at or below zero are masked, as matplotlib does (with
    // a warning): the levels and bands come from the positive values.
    Grid2D positive;
    const bool logscale = norm_->class_name() == QLatin1String("LogNorm");
    if (logscale) {
        bool nonPositive = false;
        for (int r = 0; r < Z.rows && !nonPositive; ++r)
            for (int c = 0; c < Z.cols && !nonPositive; ++c)
                nonPositive = Z(r, c) <= 0;
        if (nonPositive) {
            positive = Z;
            for (int r = 0; r < positive.rows; ++r)
                for (int c = 0; c < positive.cols; ++c)
                    if (positive(r, c) <= 0)
                        positive(r, c) = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // X, Y and Z outlive the generator: it reads them where they are.
    const ContourGenerator g(X, Y, positive.empty() ? Z : positive, cornerMask_, true);
    std::tie(zmin_, zmax_) = g.zrange();
    extent_ = g.extent();
    if (std::isnan(zmin_))
        throw ValueError(QStringLiteral("Contour data has no finite values"));
    process_levels(lv);
    // As matplotlib: the mappable's array is the levels; limits from them.
    set_array(levels_);
    if (!vmin.isNull() || !vmax.isNull())
        set_clim(vmin.isNull() ? std::nullopt : std::optional<double>(vmin.asDouble()),
                 vmax.isNull() ? std::nullopt : std::optional<double>(vmax.asDouble()));
    if (!norm_->scaled())
        norm_->autoscale_None(levels_);
    if (extend_ != QLatin1String("neither"))
        norm_->set_clip(false);
    compute(g);
}

ContourSet::~ContourSet() = default;

bool ContourSet::isinstance(const QString &name) const
{
    return name == QLatin1String("ContourSet") || name == QLatin1String("QuadContourSet")
           || name == QLatin1String("ScalarMappable") || Artist::isinstance(name);
}

void ContourSet::process_levels(const Value &levelsArg)
{
    const bool logscale = norm_->class_name() == QLatin1String("LogNorm");
    if (levelsArg.isNull() || levelsArg.isNumber()) {
        const int N = levelsArg.isNull() ? 7 : levelsArg.asInt();
        if (N < 0 || N > 100000)
            throw ValueError(QStringLiteral("the number of contour levels must be between 0 and 100000, not %1").arg(N));
        std::vector<double> lev;
        if (logscale) {
            LogLocator loc;
            lev = loc.tick_values(zmin_, zmax_);
        } else {
            MaxNLocator loc(Record{{QStringLiteral("nbins"), N + 1}, {QStringLiteral("min_n_ticks"), 1}});
            lev = loc.tick_values(zmin_, zmax_);
        }
        // Trim what the locator gave beyond the data.
        long i0 = 0, i1 = long(lev.size());
        for (long k = 0; k < long(lev.size()); ++k)
            if (lev[k] < zmin_)
                i0 = k;
        for (long k = 0; k < long(lev.size()); ++k)
            if (lev[k] > zmax_) {
                i1 = k + 1;
                break;
            }
        if (extend_ == QLatin1String("min") || extend_ == QLatin1String("both"))
            ++i0;
        if (extend_ == QLatin1String("max") || extend_ == QLatin1String("both"))
            --i1;
        if (i1 - i0 < 3) {
            i0 = 0;
            i1 = long(lev.size());
        }
        levels_.assign(lev.begin() + i0, lev.begin() + i1);
        // Data near the largest doubles: the level beyond them overflows and is not
        // there, so the data's own end closes the bands (else the values past the last
        // level were left unfilled).
        if (filled_ && !levels_.empty()) {
            if (levels_.front() > zmin_ && extend_ != QLatin1String("min") && extend_ != QLatin1String("both"))
                levels_.insert(levels_.begin(), zmin_);
            if (levels_.back() < zmax_ && extend_ != QLatin1String("max") && extend_ != QLatin1String("both"))
                levels_.push_back(zmax_);
        }
    } else {
        levels_ = value_to_array(levelsArg);
    }
    if (!filled_) {
        bool any = false;
        for (double l : levels_)
            any = any || (l > zmin_ && l < zmax_);
        if (!any)
            levels_ = {zmin_};
    }
    if (filled_ && levels_.size() < 2)
        throw ValueError(QStringLiteral("Filled contours require at least 2 levels."));
    for (size_t k = 1; k < levels_.size(); ++k)
        if (!(levels_[k] > levels_[k - 1]))
            throw ValueError(QStringLiteral("Contour levels must be increasing"));
    xlevels_ = levels_;
    // The extended ends lie beyond the levels, also for levels past +-1e250.
    const double lower = logscale ? 1e-250 : (levels_.front() <= -1e250 ? -DBL_MAX : -1e250);
    const double upper = levels_.back() >= 1e250 ? DBL_MAX : 1e250;
    if (extend_ == QLatin1String("both") || extend_ == QLatin1String("min"))
        xlevels_.insert(xlevels_.begin(), lower);
    if (extend_ == QLatin1String("both") || extend_ == QLatin1String("max"))
        xlevels_.push_back(upper);
    if (!filled_) {
        layers_ = levels_;
    } else {
        layers_.clear();
        for (size_t k = 0; k + 1 < xlevels_.size(); ++k)
            layers_.push_back(logscale ? std::sqrt(xlevels_[k]) * std::sqrt(xlevels_[k + 1])
                                       : std::midpoint(xlevels_[k], xlevels_[k + 1]));
    }
    if (has_colors()) {
        // Colours by index: the list is a listed map, the extended bands its ends.
        long i0 = 0, i1 = long(levels_.size());
        if (filled_) {
            --i1;
            if (extend_ == QLatin1String("both") || extend_ == QLatin1String("min"))
                --i0;
            if (extend_ == QLatin1String("both") || extend_ == QLatin1String("max"))
                ++i1;
        }
        cvalues_.clear();
        for (long k = i0; k < i1; ++k)
            cvalues_.push_back(double(k));
        std::vector<Rgba> cols = to_rgba_array(colors_, std::nullopt, rc().color_cycle());
        if (cols.empty())
            throw ValueError(QStringLiteral("colors must not be empty"));
        const int ncolors = int(levels_.size()) - (filled_ ? 1 : 0);
        const bool emin = filled_ && (extend_ == QLatin1String("both") || extend_ == QLatin1String("min"));
        const bool emax = filled_ && (extend_ == QLatin1String("both") || extend_ == QLatin1String("max"));
        const bool underOver = int(cols.size()) == ncolors + int(emin) + int(emax) && (emin || emax);
        std::vector<Rgba> listed(cols.begin() + (underOver && emin ? 1 : 0), cols.end());
        ListedColormap cm(listed, QStringLiteral("from_list"), std::max(1, ncolors));
        if (underOver && emin)
            cm.set_under(List{cols.front().r, cols.front().g, cols.front().b, cols.front().a});
        if (underOver && emax)
            cm.set_over(List{cols.back().r, cols.back().g, cols.back().b, cols.back().a});
        ScalarMappable::set_cmap(cm);
    } else {
        cvalues_ = layers_;
    }
}

std::vector<Rgba> ContourSet::tcolors()
{
    if (has_colors()) {
        std::vector<Rgba> out;
        for (double v : cvalues_)
            out.push_back(cmap_.from_index(qint64(v), alpha_));
        return out;
    }
    if (!norm_->scaled())
        norm_->autoscale_None(levels_);
    return to_rgba(cvalues_, alpha_);
}

void ContourSet::compute(const ContourGenerator &g)
{
    const size_t n = filled_ ? xlevels_.size() - 1 : levels_.size();
    allsegs_.assign(n, {});
    // Levels are independent: large grids use a few threads.
    std::vector<double> bounds;
    if (filled_) {
        // The extended ends reach to infinity; the levels themselves are cut as given,
        // also those past +-1e250.
        bounds = xlevels_;
        if (extend_ == QLatin1String("min") || extend_ == QLatin1String("both"))
            bounds.front() = -kInf;
        if (extend_ == QLatin1String("max") || extend_ == QLatin1String("both"))
            bounds.back() = kInf;
    }
    if (filled_) {
        // Bands take no labels: they are drawn from allsegs_ itself, not a copy.
        allsegs_ = g.filled_all(bounds);
        const Bbox e = g.extent();
        if (!e.is_null()) {
            sticky_x() = {e.x0, e.x1};
            sticky_y() = {e.y0, e.y1};
        }
        return;
    }
    auto one = [&](size_t k) { allsegs_[k] = g.lines(levels_[k]); };
    const size_t work = size_t(g.rows()) * size_t(g.cols()) * n;
    const size_t nthreads = work > 200000 ? std::min<size_t>({4, n, std::max(1u, std::thread::hardware_concurrency())}) : 1;
    if (nthreads <= 1) {
        for (size_t k = 0; k < n; ++k)
            one(k);
    } else {
        std::atomic<size_t> nextK{0};
        std::vector<std::thread> th;
        for (size_t t = 0; t < nthreads; ++t)
            th.emplace_back([&] {
                for (size_t k; (k = nextK++) < n;)
                    one(k);
            });
        for (auto &t : th)
            t.join();
    }
    drawn_ = allsegs_;
    Bbox e = g.extent();
    // The view stops at the grid's edges, as matplotlib's contour sets.
    if (!e.is_null()) {
        sticky_x() = {e.x0, e.x1};
        sticky_y() = {e.y0, e.y1};
    }
}

Bbox ContourSet::get_window_extent(Renderer *)
{
    if (!axes_)
        return Bbox::null();
    return extent_.is_null() ? Bbox::null() : axes_->transData()->transform_bbox(extent_);
}

bool ContourSet::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("cmap"))
        set_cmap(v);
    else if (k == QLatin1String("norm"))
        set_norm(v);
    else
        return Artist::set_property(k, v);
    return true;
}

bool ContourSet::draw_level_in_strips(Renderer &r, const std::vector<std::vector<Point>> &segs, const Transform *t,
                                      const GraphicsContext &gc) const
{
    std::vector<double> px, py;
    std::vector<size_t> starts;
    starts.reserve(segs.size());
    size_t total = 0;
    for (const auto &seg : segs)
        total += seg.size();
    px.reserve(total);
    py.reserve(total);
    const bool affine = t->is_affine();
    const Affine2D m = affine ? t->affine() : Affine2D();
    for (const auto &seg : segs) {
        const size_t b = px.size();
        starts.push_back(b);
        for (const Point &q : seg) {
            if (affine) {
                px.push_back(m.a * q.x + m.c * q.y + m.e);
                py.push_back(m.b * q.x + m.d * q.y + m.f);
            } else {
                px.push_back(q.x);
                py.push_back(q.y);
            }
        }
        if (!affine && px.size() > b)
            t->transform_many(px.data() + b, py.data() + b, px.size() - b);
    }
    return r.draw_polylines(px, py, starts, gc);
}

void ContourSet::draw(Renderer &r)
{
    if (!visible_ || !axes_)
        return;
    const std::vector<Rgba> cols = tcolors();
    const TransformPtr t = axes_->transData();
    GraphicsContext base;
    set_gc_clip(base);
    base.antialiased = antialiased_;
    if (filled_) {
        std::vector<double> xs, ys;
        for (size_t k = 0; k < allsegs_.size(); ++k) {
            const Rgba c = cols[std::min(k, cols.size() - 1)];
            if (c.a <= 0 || allsegs_[k].empty())
                continue;
            QPainterPath qp;
            qp.setFillRule(Qt::WindingFill);
            size_t elements = 0;
            for (const auto &loop : allsegs_[k])
                elements += loop.size() + 1;
            qp.reserve(int(std::min<size_t>(elements, size_t(INT_MAX))));
            for (const auto &loop : allsegs_[k]) {
                xs.resize(loop.size());
                ys.resize(loop.size());
                for (size_t q = 0; q < loop.size(); ++q) {
                    xs[q] = loop[q].x;
                    ys[q] = loop[q].y;
                }
                t->transform_many(xs.data(), ys.data(), xs.size());
                qp.moveTo(r.to_qt(xs[0], ys[0]));
                for (size_t q = 1; q < xs.size(); ++q)
                    qp.lineTo(r.to_qt(xs[q], ys[q]));
                qp.closeSubpath();
            }
            GraphicsContext gc = base;
            gc.linewidth = 0;
            const QColor face = c.toQColor();
            r.draw_path(qp, gc, &face);
        }
        return;
    }
    const Value lwDefault = rc().get(QStringLiteral("contour.linewidth"));
    const double lw0 = lwDefault.isNull() ? rc().number(QStringLiteral("lines.linewidth")) : lwDefault.asDouble();
    // Single-colour contours draw negative levels with contour.negative_linestyle.
    const bool mono = has_colors() && to_rgba_array(colors_, std::nullopt, rc().color_cycle()).size() == 1;
    for (size_t k = 0; k < drawn_.size(); ++k) {
        const Rgba c = cols[std::min(k, cols.size() - 1)];
        GraphicsContext gc = base;
        gc.linewidth = linewidths_.empty() ? lw0 : linewidths_[k % linewidths_.size()];
        gc.color = c.toQColor();
        gc.capstyle = Qt::FlatCap;
        Value ls = QStringLiteral("solid");
        if (linestyles_.isList() && !linestyles_.toList().empty())
            ls = linestyles_.toList()[k % linestyles_.toList().size()];
        else if (!linestyles_.isNull())
            ls = linestyles_;
        else if (mono && levels_[k] < 0)
            ls = rc().get(QStringLiteral("contour.negative_linestyle"));
        DashSpec d = parse_linestyle(ls, rc());
        if (d.none)
            continue;
        scale_dashes(d, gc.linewidth, rc());
        gc.dashes = d.pattern;
        gc.dash_offset = d.offset;
        // A level of many lines (a noisy grid's: 10^5 short lines and more) goes to the
        // renderer whole, which draws them in strips on several threads, each line as
        // it is drawn alone; the points are carried to the display as draw_polyline
        // carries them.
        if (drawn_[k].size() >= 4096 && draw_level_in_strips(r, drawn_[k], t.get(), gc))
            continue;
        for (const auto &seg : drawn_[k]) {
            std::vector<double> xs(seg.size()), ys(seg.size());
            for (size_t q = 0; q < seg.size(); ++q) {
                xs[q] = seg[q].x;
                ys[q] = seg[q].y;
            }
            r.draw_polyline(xs.data(), ys.data(), xs.size(), t.get(), gc);
        }
    }
}

// ---------------------------------------------------------------------------
// Labels

namespace {

// The labels placed so far, by the cell of a square grid they lie in, so that the
// question whether a spot lies closer than r to one of them looks at the cells around
// the spot alone (a figure of thousands of labels asked every label for every spot).
// The answer is the one the whole list gives: every label nearer than r lies in the
// cells looked at, and each is measured as before. Labels far out of any grid (or
// spots whose cells would be too many to look at) go through the whole list.
class PlacedLabels {
public:
    bool anyCloserThan(const Point &p, double r)
    {
        if (!(r > 0) || !std::isfinite(p.x) || !std::isfinite(p.y))
            return false;   // nothing is nearer than that (or than a point not finite)
        if (cell_ == 0)
            cell_ = r;
        auto closer = [&](const Point &o) { return std::hypot(p.x - o.x, p.y - o.y) < r; };
        for (const Point &o : far_)
            if (closer(o))
                return true;
        const double x0 = std::floor((p.x - r) / cell_) - 1, x1 = std::floor((p.x + r) / cell_) + 1;
        const double y0 = std::floor((p.y - r) / cell_) - 1, y1 = std::floor((p.y + r) / cell_) + 1;
        if (!inGrid(x0) || !inGrid(x1) || !inGrid(y0) || !inGrid(y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > 4096)
            return std::any_of(all_.begin(), all_.end(), closer);
        // The spot's own cell first, where a near label is most likely, then the others.
        const std::int64_t ox = std::int64_t(std::floor(p.x / cell_)), oy = std::int64_t(std::floor(p.y / cell_));
        auto inCell = [&](std::int64_t gx, std::int64_t gy) {
            const auto it = cells_.find(key(gx, gy));
            return it != cells_.end() && std::any_of(it->second.begin(), it->second.end(), closer);
        };
        if (inCell(ox, oy))
            return true;
        for (double gx = x0; gx <= x1; ++gx)
            for (double gy = y0; gy <= y1; ++gy)
                if ((std::int64_t(gx) != ox || std::int64_t(gy) != oy) && inCell(std::int64_t(gx), std::int64_t(gy)))
                    return true;
        return false;
    }
    void add(const Point &p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;   // never nearer than anything
        all_.push_back(p);
        const double gx = cell_ > 0 ? std::floor(p.x / cell_) : kInf, gy = cell_ > 0 ? std::floor(p.y / cell_) : kInf;
        if (inGrid(gx) && inGrid(gy))
            cells_[key(std::int64_t(gx), std::int64_t(gy))].push_back(p);
        else
            far_.push_back(p);
    }

private:
    static bool inGrid(double g) { return std::fabs(g) < 1e15; }
    static std::uint64_t key(std::int64_t gx, std::int64_t gy)
    {
        // Two cells may share a key: their labels are then both measured, as all are.
        return std::uint64_t(gx) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(gy);
    }
    double cell_ = 0;
    std::vector<Point> all_, far_;
    std::unordered_map<std::uint64_t, std::vector<Point>> cells_;
};

} // namespace

std::vector<Text *> ContourSet::clabel(const std::vector<double> &which, const Record &kwargs)
{
    if (filled_)
        throw ValueError(QStringLiteral("clabel labels line contours; this contour set is filled"));
    if (!axes_)
        return {};
    Record kw = kwargs;
    const Value fsV = kw.take(QStringLiteral("fontsize"));
    FontProperties fp = FontProperties::from_rc(rc());
    if (!fsV.isNull())
        fp.set_size(fsV, rc());
    const double fontsize = fp.size;
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    // A label's width is that of its text laid out as a Text, as matplotlib measures
    // it; the ink of the glyphs is a few pixels narrower ("0.15" at 10 points: 28.8
    // where the text is 31 wide), and the blocks of a line, the room it needs and the
    // distance kept from other labels all follow from that width.
    // Math the parser cannot read is measured by its ink, as before: the labels are
    // made all the same and refused when they are drawn (or checked) with their text.
    const QFont qf = fp.qfont(rc(), fontsize * dpi / 72.0);
    auto labelWidth = [&](const QString &s) {
        Text probe(0, 0, s, &rc());
        probe.set_figure(figure_);
        probe.set_fontsize(fontsize);
        try {
            return probe.window_extent(dpi).width();
        } catch (const Error &) {
            return measure_text(s, qf).width;
        }
    };
    const bool inlineOn = kw.take(QStringLiteral("inline"), true).truthy();
    const double spacing = kw.take(QStringLiteral("inline_spacing"), 5.0).asDouble();
    const Value fmt = kw.take(QStringLiteral("fmt"));
    const Value colorsV = kw.take(QStringLiteral("colors"));
    const bool rightside = kw.take(QStringLiteral("rightside_up"), true).truthy();
    kw.remove(QStringLiteral("use_clabeltext"));
    kw.remove(QStringLiteral("manual"));
    if (!kw.empty())
        throw TypeError(QStringLiteral("clabel() got an unexpected keyword argument '%1'").arg(kw.begin()->first));

    std::vector<size_t> idx;
    for (size_t k = 0; k < levels_.size(); ++k) {
        if (which.empty() || std::any_of(which.begin(), which.end(), [&](double v) { return v == levels_[k]; }))
            idx.push_back(k);
    }
    std::vector<double> labelLevels;
    for (size_t k : idx)
        labelLevels.push_back(levels_[k]);
    // Texts: a plain scalar format shared by all labelled levels, or the given format.
    QStringList texts;
    if (fmt.isNull()) {
        ScalarFormatter f(false);
        texts = f.format_ticks(labelLevels);
    } else {
        const QString f = fmt.asString();
        for (double v : labelLevels) {
            // A format that converts nothing is written as it stands, as matplotlib 3.6's
            // fmt % level writes it for a NumPy level (it was refused).
            if (f.contains(QLatin1Char('{')))
                texts << StrMethodFormatter(f)(v);
            else if (const std::optional<QString> literal = printf_literal(f))
                texts << *literal;
            else
                texts << FormatStrFormatter(f)(v);
        }
    }
    const std::vector<Rgba> lineCols = tcolors();
    std::vector<Rgba> labelCols;
    if (!colorsV.isNull())
        labelCols = to_rgba_array(colorsV, std::nullopt, rc().color_cycle());
    const TransformPtr t = axes_->transData();
    const TransformPtr inv = t->inverted();
    PlacedLabels placed;
    std::vector<Text *> made;
    for (size_t n = 0; n < idx.size(); ++n) {
        const size_t k = idx[n];
        const QString s = texts[int(n)];
        const double lw = labelWidth(s);
        std::vector<std::vector<Point>> kept;
        for (const auto &seg : drawn_[k]) {
            std::vector<Point> d(seg.size());
            for (size_t q = 0; q < seg.size(); ++q)
                d[q] = t->transform(seg[q]);
            double px0 = kInf, px1 = -kInf, py0 = kInf, py1 = -kInf;
            for (const Point &p : d) {
                px0 = std::min(px0, p.x);
                px1 = std::max(px1, p.x);
                py0 = std::min(py0, p.y);
                py1 = std::max(py1, p.y);
            }
            // Long enough to hold the label?
            if (!(double(d.size()) > 10 * lw || px1 - px0 > 1.2 * lw || py1 - py0 > 1.2 * lw)) {
                kept.push_back(seg);
                continue;
            }
            // The straightest block of about a label width, away from other labels.
            const size_t m = d.size();
            const size_t nb = lw > 1 ? size_t(std::ceil(double(m) / lw)) : 1;
            const size_t bs = nb == 1 ? m : size_t(lw);
            std::vector<std::pair<double, size_t>> dist;
            for (size_t b = 0; b < nb; ++b) {
                auto P = [&](size_t q) { return d[(b * bs + q) % m]; };
                const Point f = P(0), l = P(bs - 1);
                const double len = std::hypot(l.x - f.x, l.y - f.y);
                double sum = 0;
                for (size_t q = 0; q < bs; ++q) {
                    const Point p = P(q);
                    const double sv = (f.y - p.y) * (l.x - f.x) - (f.x - p.x) * (l.y - f.y);
                    sum += len > 0 ? std::fabs(sv) / len : kInf;
                }
                dist.push_back({sum, b});
            }
            std::stable_sort(dist.begin(), dist.end(), [](auto &a, auto &b) { return a.first < b.first; });
            size_t at = (dist[0].second * bs + bs / 2) % m;
            for (const auto &[_, b] : dist) {
                const size_t cand = (b * bs + bs / 2) % m;
                if (!placed.anyCloserThan(d[cand], 1.2 * lw)) {
                    at = cand;
                    break;
                }
            }
            // Rotation along the line around the label; the line cut under it.
            std::vector<double> arc(m, 0.0);
            for (size_t q = 1; q < m; ++q)
                arc[q] = arc[q - 1] + std::hypot(d[q].x - d[q - 1].x, d[q].y - d[q - 1].y);
            auto pointAt = [&](double sa) {
                sa = std::clamp(sa, 0.0, arc.back());
                const size_t q = size_t(std::upper_bound(arc.begin(), arc.end(), sa) - arc.begin());
                if (q == 0)
                    return d.front();
                if (q >= m)
                    return d.back();
                const double f = (sa - arc[q - 1]) / std::max(1e-12, arc[q] - arc[q - 1]);
                return Point{d[q - 1].x + f * (d[q].x - d[q - 1].x), d[q - 1].y + f * (d[q].y - d[q - 1].y)};
            };
            const double s0 = arc[at];
            const Point a = pointAt(s0 - lw / 2), b = pointAt(s0 + lw / 2);
            double rot = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
            if (rightside) {
                // Never upside down: (rotation + 90) % 180 - 90, Python's modulo.
                double m = std::fmod(rot + 90, 180.0);
                if (m < 0)
                    m += 180;
                rot = m - 90;
            }
            const Point c = d[at];
            placed.add(c);
            const Point cd = inv->transform(c);
            const Rgba col = labelCols.empty() ? lineCols[std::min(k, lineCols.size() - 1)] : labelCols[n % labelCols.size()];
            Text *tx = axes_->text(cd.x, cd.y, s,
                                   Record{{QStringLiteral("rotation"), rot}, {QStringLiteral("ha"), QStringLiteral("center")},
                                          {QStringLiteral("va"), QStringLiteral("center")}, {QStringLiteral("fontsize"), fontsize},
                                          {QStringLiteral("color"), List{col.r, col.g, col.b, col.a}},
                                          {QStringLiteral("clip_on"), true}});
            made.push_back(tx);
            if (!inlineOn) {
                kept.push_back(seg);
                continue;
            }
            const double cut0 = s0 - lw / 2 - spacing / 2, cut1 = s0 + lw / 2 + spacing / 2;
            const bool closed = m > 2 && d.front().x == d.back().x && d.front().y == d.back().y;
            auto piece = [&](double from, double to) {
                std::vector<Point> out;
                out.push_back(inv->transform(pointAt(from)));
                for (size_t q = 0; q < m; ++q)
                    if (arc[q] > from && arc[q] < to)
                        out.push_back(seg[q]);
                out.push_back(inv->transform(pointAt(to)));
                return out;
            };
            if (closed) {
                // One piece from the far side of the cut round to its near side.
                std::vector<Point> p1 = cut1 < arc.back() ? piece(cut1, arc.back()) : std::vector<Point>{};
                std::vector<Point> p2 = cut0 > 0 ? piece(0, cut0) : std::vector<Point>{};
                if (!p1.empty() && !p2.empty())
                    p1.insert(p1.end(), p2.begin() + 1, p2.end());
                else if (p1.empty())
                    p1 = p2;
                if (p1.size() >= 2)
                    kept.push_back(p1);
            } else {
                if (cut0 > 0)
                    kept.push_back(piece(0, cut0));
                if (cut1 < arc.back())
                    kept.push_back(piece(cut1, arc.back()));
            }
        }
        drawn_[k] = kept;
    }
    labelTexts_.insert(labelTexts_.end(), made.begin(), made.end());
    stale();
    return made;
}

} // namespace velmora::plot
