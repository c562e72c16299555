#pragma once
// Artists and containers of the distribution plots: what Axes::boxplot,
// Axes::violinplot and Axes::eventplot return, and the event collection.
#include "plot/collections.h"
#include "plot/lines.h"
#include "plot/patches.h"

#include <vector>

namespace velmora::plot {

// The parts of a box plot, as the dictionary matplotlib's boxplot returns: boxes
// (PathPatch with patch_artist, else Line2D), whiskers and caps (two per box),
// medians, fliers and means (Line2D).
struct BoxplotResult {
    std::vector<Artist *> boxes;
    std::vector<Line2D *> whiskers, caps, medians, fliers, means;
    // The list of a part by its matplotlib name ("boxes", "whiskers", ...);
    // KeyError for another name.
    std::vector<Artist *> operator[](const QString &part) const;
};

// The parts of a violin plot: the bodies and, where shown, the line collections
// of means, extrema, bars, medians and quantiles (null when not drawn).
struct ViolinResult {
    std::vector<PolyCollection *> bodies;
    LineCollection *cmeans = nullptr, *cmins = nullptr, *cmaxes = nullptr, *cbars = nullptr, *cmedians = nullptr,
                   *cquantiles = nullptr;
};

// A row of event lines: one segment per position, across the row at lineoffset,
// linelength long; horizontal rows put the positions along x.
class EventCollection : public LineCollection {
public:
    EventCollection(std::vector<double> positions, const QString &orientation = QStringLiteral("horizontal"),
                    double lineoffset = 0, double linelength = 1, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("EventCollection"); }
    bool isinstance(const QString &name) const override;
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;

    const std::vector<double> &get_positions() const { return positions_; }
    void set_positions(std::vector<double> p);
    void add_positions(const std::vector<double> &p);
    QString get_orientation() const { return orientation_; }
    void set_orientation(const QString &o);
    bool is_horizontal() const { return orientation_ == QLatin1String("horizontal"); }
    void switch_orientation();
    double get_lineoffset() const { return lineoffset_; }
    void set_lineoffset(double o);
    double get_linelength() const { return linelength_; }
    void set_linelength(double l);

private:
    void rebuild();
    std::vector<double> positions_;
    QString orientation_;
    double lineoffset_, linelength_;
};

// A darker copy of a patch just behind it, offset by (ox, oy) points (what
// pie(shadow=True) draws under each wedge).
class Shadow : public Patch {
public:
    Shadow(Patch *patch, double ox, double oy, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Shadow"); }
    Path get_path() const override;
    Affine2D get_patch_transform() const override;
    Patch *patch() const { return patch_; }

private:
    Patch *patch_;
    double ox_, oy_;
};

} // namespace velmora::plot
