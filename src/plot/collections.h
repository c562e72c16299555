#pragma once
// Collections: many paths drawn with cycling colours and widths, optionally
// coloured from data values through a colour map and a normalisation.
//
// PathCollection (scatter): one marker path per point, scaled by the point's size
// in points², placed at offsets in data coordinates. LineCollection: polylines in
// data coordinates (error bars, stems, vlines/hlines). PolyCollection: filled
// polygons in data coordinates (fill_between, stackplot).
#include "plot/artist.h"
#include "plot/cm.h"

#include <memory>

namespace velmora::plot {

// Colour mapping shared by collections (and, later, images and meshes).
class ScalarMappable {
public:
    ScalarMappable();
    virtual ~ScalarMappable();
    void set_array(std::vector<double> a);
    const std::vector<double> &get_array() const { return array_; }
    bool has_array() const { return hasArray_; }
    void set_cmap(const Value &cmap);            // a name or null (the rc default)
    void set_cmap(const Colormap &cmap);
    const Colormap &get_cmap() const { return cmap_; }
    void set_norm(std::unique_ptr<Normalize> norm);
    void set_norm(const Value &norm);            // a class name or null (Normalize)
    Normalize &get_norm() { return *norm_; }
    const Normalize &get_norm() const { return *norm_; }
    void set_clim(std::optional<double> vmin, std::optional<double> vmax);
    std::pair<std::optional<double>, std::optional<double>> get_clim() const;
    // The norm's missing limits from the array (an image: from its data).
    virtual void autoscale_None();
    // Colours of values through the norm and the map.
    std::vector<Rgba> to_rgba(const std::vector<double> &values, std::optional<double> alpha = std::nullopt);
    // Expires when the mappable is deleted (a colour bar keeps it to know).
    std::weak_ptr<const int> lifetime_token() const { return lifetime_; }

protected:
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    std::vector<double> array_;
    bool hasArray_ = false;
    Colormap cmap_;
    std::unique_ptr<Normalize> norm_;
};

class Collection : public Artist, public ScalarMappable {
public:
    explicit Collection(const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Collection"); }
    bool isinstance(const QString &name) const override;

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool contains(const MouseEventInfo &e) override;
    // Indices of the items under the display point (the pick event's "ind").
    std::vector<int> contains_indices(const MouseEventInfo &e);
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;

    // Paths in their own coordinates: pixels (with offsets) or data (without).
    void set_paths(std::vector<Path> p) { paths_ = std::move(p); stale(); }
    const std::vector<Path> &get_paths() const { return paths_; }
    void set_offsets(std::vector<Point> o) { offsets_ = std::move(o); hasOffsets_ = true; stale(); }
    const std::vector<Point> &get_offsets() const { return offsets_; }
    bool has_offsets() const { return hasOffsets_; }
    void set_offset_transform(TransformPtr t) { offsetTransform_ = std::move(t); }
    TransformPtr get_offset_transform() const;

    void set_facecolor(const Value &c);
    void set_edgecolor(const Value &c);
    virtual void set_color(const Value &c);
    // Colours as drawn (after colour mapping), cycling over the items.
    std::vector<Rgba> get_facecolors();
    std::vector<Rgba> get_edgecolors();
    const Value &get_facecolor_value() const { return facecolor_; }
    const Value &get_edgecolor_value() const { return edgecolor_; }
    void set_linewidths(std::vector<double> lw) { linewidths_ = std::move(lw); stale(); }
    std::vector<double> get_linewidths() const;
    void set_linestyle(const Value &ls);
    const std::vector<DashSpec> &get_dashes() const { return dashes_; }
    void set_hatch(const QString &h) { hatch_ = h; stale(); }
    QString get_hatch() const { return hatch_; }
    void set_alpha(std::optional<double> a) override;
    void set_alphas(std::vector<double> a) { alphas_ = std::move(a); stale(); }
    double get_pickradius() const { return pickradius_; }
    void set_pickradius(double r) { pickradius_ = r; }
    Qt::PenCapStyle capstyle = Qt::FlatCap;
    Qt::PenJoinStyle joinstyle = Qt::RoundJoin;

    // Data limits: the offsets' box when there are offsets, else the paths'.
    Bbox get_datalim() const;

protected:
    // Per-item scale of the path (sizes of a scatter), in pixels.
    virtual double item_scale(size_t i, double dpi) const;
    // Whether every item has the same scale.
    virtual bool uniform_item_scale() const;
    virtual Rgba default_facecolor() const;
    virtual Value default_edgecolor() const;
    virtual double default_linewidth() const;
    bool face_is_mapped() const;
    bool edge_is_mapped() const;

    std::vector<Path> paths_;
    std::vector<Point> offsets_;
    bool hasOffsets_ = false;
    TransformPtr offsetTransform_;
    Value facecolor_;          // null: default
    Value edgecolor_;          // null: default; "face": as the face
    std::vector<double> linewidths_;
    Value linestyle_ = QStringLiteral("solid");
    std::vector<DashSpec> dashes_;
    QString hatch_;
    std::vector<double> alphas_;
    bool antialiased_ = true;
    double pickradius_ = 5.0;
    bool edge_default_ = false;
};

class PathCollection : public Collection {
public:
    PathCollection(std::vector<Path> paths, std::vector<double> sizes, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("PathCollection"); }
    void set_sizes(std::vector<double> s) { sizes_ = std::move(s); stale(); }
    const std::vector<double> &get_sizes() const { return sizes_; }
    bool set_property(const QString &name, const Value &v) override;

protected:
    double item_scale(size_t i, double dpi) const override;
    bool uniform_item_scale() const override;

private:
    std::vector<double> sizes_;
};

class LineCollection : public Collection {
public:
    LineCollection(const std::vector<std::vector<Point>> &segments, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("LineCollection"); }
    void set_segments(const std::vector<std::vector<Point>> &segments);
    std::vector<std::vector<Point>> get_segments() const;
    // For legend handles and readers: the first colour and width.
    Rgba get_color();
    // The lines' colour only, as matplotlib's: the face stays none (a polyline's
    // colour had filled it too, and stems took the slow way of filled paths).
    void set_color(const Value &c) override { set_edgecolor(c); }

protected:
    Rgba default_facecolor() const override { return Rgba{0, 0, 0, 0}; }
    Value default_edgecolor() const override;
    double default_linewidth() const override;
};

class PolyCollection : public Collection {
public:
    PolyCollection(const std::vector<std::vector<Point>> &verts, bool closed = true, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("PolyCollection"); }
    void set_verts(const std::vector<std::vector<Point>> &verts, bool closed = true);
};

} // namespace velmora::plot
