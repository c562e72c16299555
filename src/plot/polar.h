#pragma once
// Polar axes: x is the angle theta (radians), y the radius r. Theta runs from
// its zero location (theta_offset) in theta_direction (1 counter-clockwise, -1
// clockwise); the radial limits default to 0 and the autoscaled maximum. The frame
// is a circle, with theta grid lines every 45 degrees labelled in degrees and
// radial grid circles at the radial ticks, labelled along rlabel_position.
#include "plot/axes.h"

namespace velmora::plot {

class PolarAxes : public Axes {
public:
    PolarAxes(Figure *fig, const Bbox &position, const Record &kwargs = {});
    PolarAxes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs = {});
    QString class_name() const override { return QStringLiteral("PolarAxes"); }
    bool isinstance(const QString &name) const override;

    void set_theta_offset(double radians);
    double get_theta_offset() const { return offset_; }
    // "N", "NW", "W", "SW", "S", "SE", "E", "NE", plus an offset in degrees.
    void set_theta_zero_location(const QString &loc, double offsetDeg = 0.0);
    // 1, -1, "counterclockwise"/"anticlockwise", "clockwise".
    void set_theta_direction(const Value &direction);
    int get_theta_direction() const { return direction_; }
    std::pair<double, double> set_rlim(std::optional<double> bottom, std::optional<double> top = std::nullopt);
    std::pair<double, double> get_rlim() { return get_ylim(); }
    void set_rmax(double r) { set_rlim(std::nullopt, r); }
    void set_rmin(double r) { set_rlim(r, std::nullopt); }
    double get_rmax() { return get_ylim().second; }
    double get_rmin() { return get_ylim().first; }
    void set_rticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt);
    // Radial grid circles with labels, and the angle (degrees) the labels sit at.
    void set_rgrids(const std::vector<double> &radii, const std::optional<QStringList> &labels = std::nullopt,
                    std::optional<double> angle = std::nullopt);
    void set_rlabel_position(double degrees) { rlabelPos_ = degrees; stale(); }
    double get_rlabel_position() const { return rlabelPos_; }
    // Theta grid lines at angles in degrees, with labels (default "45°").
    void set_thetagrids(const std::vector<double> &anglesDeg, const std::optional<QStringList> &labels = std::nullopt);
    std::vector<double> theta_ticks_deg() const { return thetaTicks_; }
    // The radial ticks in the view and their labels.
    std::vector<double> r_ticks(QStringList *labels = nullptr);
    // Display position of (theta, r).
    Point polar_to_display(double theta, double r);

    void draw(Renderer &r) override;
    Bbox get_tightbbox(Renderer *r = nullptr) override;

private:
    void initPolar();
    double offset_ = 0;
    int direction_ = 1;
    double rlabelPos_ = 22.5;
    std::vector<double> thetaTicks_{0, 45, 90, 135, 180, 225, 270, 315};
    QStringList thetaLabels_;
    std::vector<Bbox> drawnTextBoxes_;
};

} // namespace velmora::plot
