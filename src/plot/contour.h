#pragma once
// Contours: lines of equal value (contour) and the bands between levels
// (contourf) of a grid of values, by marching squares.
//
// Each grid cell is cut where a level crosses its sides, the crossings found by
// linear interpolation along the sides. A saddle cell (corners alternately above
// and below a level) is decided by the mean of its four corners, as matplotlib's
// default algorithm does. NaN values (and non-finite coordinates) mask their grid
// point: a cell with a masked corner is left out, unless corner_mask is on and
// only one corner is masked, in which case the triangle of the other three is
// contoured. Lines come out as polylines (closed ones repeat their first point);
// a band as closed loops, outer boundaries and holes running opposite ways.
//
// Levels: an int N asks matplotlib's automatic levels (MaxNLocator(N + 1) over the
// data range, trimmed), a list gives them. Bands are lower < z <= upper, the first
// one including its lower level; extend "min", "max" or "both" adds the bands
// beyond the first and last level, coloured with the colour map's under and over
// colours.
#include "plot/artist.h"
#include "plot/collections.h"
#include "plot/image.h"

#include <vector>

namespace velmora::plot {

class Text;

// The contour generator on its own (no axes): a grid of nodes with coordinates.
class ContourGenerator {
public:
    // X, Y, Z: rows x cols each (X and Y may be empty: column and row indices).
    ContourGenerator(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool corner_mask = true);
    ContourGenerator(const ContourGenerator &) = delete;
    ContourGenerator &operator=(const ContourGenerator &) = delete;
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Polylines at a level; closed lines end with their first point again.
    std::vector<std::vector<Point>> lines(double level) const;
    // Closed loops around lower < z <= upper (lower <= z with include_lower). Either
    // bound may be infinite.
    std::vector<std::vector<Point>> filled(double lower, double upper, bool include_lower = false) const;
    // Every band between consecutive bounds in one sweep over the grid.
    std::vector<std::vector<std::vector<Point>>> filled_all(const std::vector<double> &bounds) const;
    std::pair<double, double> zrange() const { return {zmin_, zmax_}; }
    Bbox extent() const { return extent_; }

private:
    friend class ContourSet;
    // borrow: read X, Y and Z where they are instead of copying them (for a caller
    // that keeps them while the generator lives).
    ContourGenerator(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool corner_mask, bool borrow);
    struct Emit;
    // The edges of every cell in row order; with cellOf, the cell of each edge too.
    void cells(double lo, double hi, bool incLo, bool lines, int tlo, int thi, std::vector<Emit> &out,
               std::vector<uint32_t> *cellOf = nullptr) const;
    // Masked corners of cell (i, j); with the range of its other values.
    int masked_corners(int i, int j) const;
    int cell_range(int i, int j, double &lo, double &hi) const;
    void cell_band(int i, int j, double lo, double hi, bool incLo, bool lines, int tlo, int thi,
                   std::vector<Emit> &out) const;
    // A band to cut a cell for: lower < z <= upper (lower <= z with incLo), and the
    // identities of the crossings at its two bounds.
    struct Band {
        double lo, hi;
        bool incLo;
        int tlo, thi;
    };
    // Cell (i, j) cut for each of nbands bands, the edges of band k into outs[k]:
    // the cell's corners and sides are set up once for all of them.
    void cell_bands(int i, int j, const Band *bands, int nbands, bool lines, std::vector<Emit> *const *outs) const;

    int rows_ = 0, cols_ = 0;
    std::vector<double> xOwn_, yOwn_, zOwn_;
    // The coordinates (null: column and row indices) and values, owned or borrowed.
    const double *x_ = nullptr, *y_ = nullptr, *z_ = nullptr;
    std::vector<uint8_t> nodeMasked_;
    bool anyMasked_ = false;
    bool cornerMask_;
    double zmin_ = kNaN, zmax_ = kNaN;
    Bbox extent_ = Bbox::null();
};

class ContourSet : public Artist, public ScalarMappable {
public:
    // levels: null (7 automatic levels), an int (that many automatic levels) or a
    // list of increasing levels. kwargs: colors, cmap, norm, vmin, vmax, alpha,
    // extend, linewidths, linestyles, corner_mask, antialiased, zorder, label.
    ContourSet(Axes *ax, const Grid2D &X, const Grid2D &Y, const Grid2D &Z, bool filled, const Value &levels,
               const Record &kwargs);
    ~ContourSet() override;
    QString class_name() const override { return filled_ ? QStringLiteral("QuadContourSet") : QStringLiteral("QuadContourSet"); }
    bool isinstance(const QString &name) const override;

    bool filled() const { return filled_; }
    // The levels asked for; with the extension bounds (+-1e250) when extended.
    const std::vector<double> &levels() const { return levels_; }
    const std::vector<double> &extended_levels() const { return xlevels_; }
    // The value each level (lines) or band (filled) is coloured by.
    const std::vector<double> &layers() const { return layers_; }
    const std::vector<double> &cvalues() const { return cvalues_; }
    QString extend() const { return extend_; }
    double zmin() const { return zmin_; }
    double zmax() const { return zmax_; }
    // The box of the grid's coordinates.
    Bbox data_extent() const { return extent_; }
    // Per level (lines) or band (filled), the polylines or loops in data coordinates.
    const std::vector<std::vector<std::vector<Point>>> &allsegs() const { return allsegs_; }
    // The colour of each level or band as drawn.
    std::vector<Rgba> tcolors();
    // Colours given as a list (not a colour map).
    bool has_colors() const { return !colors_.isNull(); }

    // Labels on the line contours of the given levels (all when empty): fontsize,
    // inline (true: the line is broken under the label), inline_spacing (pixels),
    // fmt (a %-format or a {x} format; default: a plain scalar format of all the
    // labelled levels), colors, rightside_up. Returns the texts added to the axes.
    std::vector<Text *> clabel(const std::vector<double> &levels = {}, const Record &kwargs = {});
    const std::vector<Text *> &labelTexts() const { return labelTexts_; }

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool set_property(const QString &name, const Value &v) override;

private:
    void process_levels(const Value &levels);
    void compute(const ContourGenerator &g);
    // The lines of one level through the renderer's strips; false where it cannot.
    bool draw_level_in_strips(Renderer &r, const std::vector<std::vector<Point>> &segs, const Transform *t,
                              const GraphicsContext &gc) const;
    Bbox extent_ = Bbox::null();

    bool filled_;
    bool cornerMask_ = true;
    std::vector<double> levels_, xlevels_, layers_, cvalues_;
    QString extend_ = QStringLiteral("neither");
    double zmin_ = kNaN, zmax_ = kNaN;
    std::vector<std::vector<std::vector<Point>>> allsegs_;
    // The lines as drawn: the segments, broken under inline labels (bands are
    // drawn from allsegs_).
    std::vector<std::vector<std::vector<Point>>> drawn_;
    Value colors_;
    std::vector<double> linewidths_;
    Value linestyles_;
    bool antialiased_ = true;
    std::vector<Text *> labelTexts_;
};

} // namespace velmora::plot
