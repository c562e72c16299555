#pragma once
// The colour-mapped settings every grid element (contour lines, filled contours,
// colour meshes, images) keeps in its record, checked, applied and read back in one
// place, and the colour bar such an element draws beside its axes.
//
// The record (its colour-mapped part):
//   cmap {name, lut}, norm {normtype, value}, alpha (0..1), legend, clim [low, high]
//   (shown by the editors; the limits applied are those in norm);
//   barvis, location ("left", "right", "top", "bottom"), pad, fraction, aspect;
//   the colour bar's label and ticks: ylabel, blloc, fontname_yl, fontstyle_yl,
//   fontweight_yl, fontsize_yl, fontcolor_yl, pad_yl, length_yt, width_yt, color_yt,
//   pad_yt, fontname_ytl, fontstyle_ytl, fontweight_ytl, fontsize_ytl, color_ytl,
//   ylocator, ylctvalue, yfmt, yfmtvalue.
// A record is checked whole (check) before anything is drawn from it, so a record the
// drawing cannot take changes nothing. GUI thread only.
#include "core/record.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::plot {
class Axes;
class Colorbar;
class Colormap;
class Normalize;
class ScalarMappable;
class SubplotSpec;
} // namespace velmora::plot

namespace velmora::vlmfig {
// A value matrix: rows of equal length, row 0 drawn at the bottom.
using Matrix = std::vector<std::vector<double>>;
} // namespace velmora::vlmfig

namespace velmora::vlmfig::gridparm {

// The matrix of a sheet's columns: one row per sheet row, one column per column
// (shorter columns padded with missing values).
Matrix rowsOf(const std::vector<std::vector<double>> &columns);

// cmap, norm (Normalize over [vmin, vmax]), alpha and the colour bar's placement of a
// first drawing.
Record firstrecord(double vmin, double vmax);

// The smallest and largest finite value of a matrix; NaN both when it holds none.
std::pair<double, double> finiteRange(const std::vector<double> &values);
// The same over the rows of a matrix.
std::pair<double, double> finiteRange(const std::vector<std::vector<double>> &rows);

// Refuses a record the drawing cannot take (KeyError, TypeError or ValueError naming
// the entry). dataMin is the smallest value drawn: a log normalisation whose lower
// limit (or, without one, whose data) is not above 0 is refused with a message that
// says so.
void check(const Record &parm, double dataMin);
// Refuses colour limits the wrong way round: a normalisation whose "vmin" is above its
// "vmax", or a "clim" whose first limit is above its second (ValueError, matplotlib's
// message). check() refuses them so for every grid element.
void checkLimitOrder(const Record &parm);
// Refuses a power normalisation ("PowerNorm" under "norm") whose gamma is not above 0
// (ValueError, powerGammaMessage). check() refuses it so for every grid element.
void checkPowerGamma(const Record &parm);
QString powerGammaMessage(double gamma);

std::unique_ptr<plot::Normalize> normOf(const Record &parm);

// Refuses a record whose keys a histogram's drawing reads before anything else is
// applied (the colour map, the normalisation and the bar's placement) when the drawing
// could not take them; the grid histograms read back from a figure file without them
// are left out.
void checkDrawingKeys(const Record &parm);

// The record with its "norm" held as a shared record (Value::shared), contents
// unchanged: the colour-mapped elements (2-D and frame histograms, colour mesh, heat
// map, image, contours, density scatter) keep it so, and their editor's normalisation
// is then that very record. A norm already shared stays the one it is.
Record holdNorm(Record parm);
plot::Colormap cmapOf(const Record &parm);

// What a log normalisation of values that are not all above 0 is told.
QString logNormMessage(double low);
// What a log normalisation whose own lower limit (vmin) is not above 0 is told.
QString logLimitMessage(double vmin);

// The extremes of the values drawn: the smallest, the largest and the smallest above
// 0 (NaN each when there is none).
struct Drawn {
    double lo = std::nan(""), hi = std::nan(""), positive = std::nan("");
    bool any() const { return std::isfinite(lo) && std::isfinite(hi); }
};
Drawn extremes(const Matrix &values);

// The colour limits of a histogram follow what it draws unless the user set them. The
// limits of parm's normalisation (Normalize, LogNorm, PowerNorm, SymLogNorm) follow
// the values drawn now when parm keeps the held record's normalisation (the user
// picked no other) and its limits are those that followed the drawing before (its
// extremes, the smallest above 0 for a logarithmic one). The record with the new
// limits in "norm" and "clim", or nothing when they stay as they are. Limits were
// left as they were by a new bin count or range (0 to 2 over cells holding 5).
std::optional<Record> followLimits(const Record &parm, const Record &held, const Drawn &before, const Drawn &now);

// The colour bar of one element: made from the record's placement and styled from its
// label and tick keys; dropping it gives the axes back the room it took.
class ColourBar {
public:
    plot::Colorbar *bar() const { return bar_; }
    // Drops the former bar and, with "barvis" true, makes a new one for mappable.
    void make(plot::Axes *ax, plot::ScalarMappable *mappable, const Record &parm);
    void drop();

private:
    plot::Axes *ax_ = nullptr;
    plot::Colorbar *bar_ = nullptr;
    std::shared_ptr<plot::SubplotSpec> spec_;
};

// Gives a colour bar the record's label, tick-mark, tick-label, locator and formatter
// settings (the keys the record holds).
void setcolorbarparm(plot::Colorbar *bar, const Record &parm);

// legend, clim, barvis and the colour bar's label and tick keys of a drawn mappable
// and its colour bar (none: barvis false and the keys of a bar as it would be drawn).
Record readback(const plot::ScalarMappable *mappable, const QString &legend, const plot::Colorbar *bar,
                const Record &placement);

} // namespace velmora::vlmfig::gridparm
