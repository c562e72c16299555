#pragma once
// Colour bars: the colour map and normalisation of a mappable (a colour-mapped
// scatter or collection, an image, a mesh, a contour set) drawn along an axes of
// their own, with the ticks and labels of that axes' long axis.
//
// Figure::colorbar makes the axes by taking room from the parent axes (location
// "right", "left", "top" or "bottom"; fraction, pad, shrink, aspect, anchor,
// panchor as matplotlib's), or draws into a given cax. The long axis follows the
// norm: linear for Normalize, logarithmic for LogNorm, symlog for SymLogNorm, the
// norm itself as a function scale for the others; boundaries (BoundaryNorm, filled
// contours, given boundaries) are spaced evenly ("uniform") or by value
// ("proportional"). extend adds the triangles (or rectangles, extendrect) for the
// under and over colours; extendfrac sets their length.
#include "plot/artist.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::plot {

class Axes;
class Axis;
class Colormap;
class Locator;
class Formatter;
class Normalize;
class ScalarMappable;
class QuadMesh;

class Colorbar : public Artist {
public:
    // kwargs: orientation, ticklocation, extend, extendfrac, extendrect, drawedges,
    // label, ticks (a list), format ("%.2f", "{x:.1f}"), spacing, boundaries,
    // values, alpha.
    Colorbar(Axes *cax, ScalarMappable *mappable, const Record &kwargs = {});
    ~Colorbar() override;
    QString class_name() const override { return QStringLiteral("Colorbar"); }

    Axes *ax() const { return cax_; }
    ScalarMappable *mappable() const;
    QString orientation() const { return orientation_; }
    QString ticklocation() const { return ticklocation_; }
    QString extend() const { return extend_; }
    QString spacing() const { return spacing_; }
    Axis *long_axis() const;
    Axis *short_axis() const;

    void set_label(const QString &label, const QString &loc = QString(), const Record &kwargs = {});
    // Fixed ticks (and labels) on the long axis.
    void set_ticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt,
                   bool minor = false);
    void set_ticklabels(const QStringList &labels);
    std::vector<double> get_ticks(bool minor = false);
    void set_locator(std::unique_ptr<Locator> l);
    void set_minor_locator(std::unique_ptr<Locator> l);
    void set_formatter(std::unique_ptr<Formatter> f);
    void minorticks_on();
    void minorticks_off();
    // Takes the mappable's (possibly changed) colour map and norm again and resets
    // the scale, locators and formatter to their defaults.
    void update_normal(ScalarMappable *mappable = nullptr);

    // The boundaries and values in use (extensions included), the long-axis limits.
    const std::vector<double> &boundaries() const { return boundaries_; }
    const std::vector<double> &values() const { return values_; }
    std::pair<double, double> limits() const { return {vmin_, vmax_}; }

    void draw(Renderer &r) override;

private:
    void process_values();
    void reset_scale();
    void update();
    bool extend_lower() const;
    bool extend_upper() const;
    std::pair<std::vector<double>, std::vector<double>> proportional_y() const;
    std::vector<Rgba> colors_of(const std::vector<double> &vals);
    Normalize &norm();
    const Colormap &cmap() const;

    Axes *cax_;
    ScalarMappable *mappable_;
    std::weak_ptr<const int> alive_;
    // What is used once the mappable is gone.
    std::unique_ptr<Normalize> normCopy_;
    std::unique_ptr<Colormap> cmapCopy_;
    bool isContour_ = false, contourFilled_ = true;
    QString orientation_, ticklocation_, extend_, spacing_;
    Value extendfrac_;
    bool extendrect_ = false, drawedges_ = false;
    std::vector<double> userBoundaries_, userValues_;
    std::vector<double> boundaries_, values_, y_;
    size_t inside0_ = 0, inside1_ = 0;   // the boundaries inside [vmin, vmax]: [inside0_, size - inside1_)
    double vmin_ = 0, vmax_ = 1;
    std::optional<double> alphaSet_;
    bool userLocator_ = false, userMinor_ = false, userFormatter_ = false;
    std::unique_ptr<QuadMesh> solids_;
    QString normClass_;
    std::optional<double> baseAspect_;
    // Expires with the bar: the axes' locator then falls back to the plain position.
    std::shared_ptr<const int> selfToken_ = std::make_shared<const int>(0);
};

} // namespace velmora::plot
