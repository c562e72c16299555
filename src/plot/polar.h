#pragma once
// Polar axes: x is the angle theta (radians), y the radius r. Theta runs from
// its zero location (theta_offset) in theta_direction (1 counter-clockwise, -1
// clockwise); the radial limits default to 0 and the autoscaled maximum. The frame
// is a circle, with theta grid lines every 45 degrees labelled in degrees and
// radial grid circles at the radial ticks, labelled along rlabel_position: each
// label's lower left corner on the grid circle it names.
//
// Angular limits narrower than a full turn make a sector: the sector is scaled to
// fill the (square) axes box, framed by its arc and two radial lines, its theta
// ticks come from a locator on degree steps and the radial labels run along the
// radial line at the lower angular limit.
#include "plot/axes.h"
#include "plot/text.h"

#include <QPainterPath>

namespace velmora::plot {

class PolarAxes : public Axes {
public:
    PolarAxes(Figure *fig, const Bbox &position, const Record &kwargs = {});
    PolarAxes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs = {});
    QString class_name() const override { return QStringLiteral("PolarAxes"); }
    bool isinstance(const QString &name) const override;
    // The pointer's place as matplotlib's polar axes read it: "θ=0.250π (45.0°),
    // r=0.515", each number with the digits one pixel around the point resolves.
    QString format_coord(double theta, double r) const override;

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
    // Angular limits in degrees.
    void set_thetamin(double degrees);
    void set_thetamax(double degrees);
    double get_thetamin();
    double get_thetamax();
    // Angular limits in radians (as set_xlim takes them), or as keywords "thetamin"
    // and "thetamax" in degrees; returns the new limits in degrees. A range wider
    // than a full turn is a ValueError and keeps the limits as they were.
    std::pair<double, double> set_thetalim(std::optional<double> minRadians, std::optional<double> maxRadians);
    std::pair<double, double> set_thetalim(const Record &kwargs);
    // Whether the angular limits span the full circle.
    bool is_full_circle();
    // The box around the sector in the frame of the unit circle (centre 0.5, 0.5,
    // radius 0.5), widened to a square: the part of that frame the axes box shows.
    Bbox axes_lim() const;
    // The blended transforms of reference lines and spans: x as theta with y a
    // fraction of the radial limits (a line at an angle runs along the radius), and
    // x a fraction of the angular limits with y as the radius (a line at a radius
    // runs round the circle).
    TransformPtr get_xaxis_transform(const QString &which = QStringLiteral("grid")) const override;
    TransformPtr get_yaxis_transform(const QString &which = QStringLiteral("grid")) const override;
    const QPainterPath *clip_outline() const override { return clipOutline_.isEmpty() ? nullptr : &clipOutline_; }
    void set_rticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt);
    // Radial grid circles with labels, and the angle (degrees) the labels sit at.
    void set_rgrids(const std::vector<double> &radii, const std::optional<QStringList> &labels = std::nullopt,
                    std::optional<double> angle = std::nullopt);
    void set_rlabel_position(double degrees) { rlabelPos_ = degrees; stale(); }
    double get_rlabel_position() const { return rlabelPos_; }
    // Theta grid lines at angles in degrees, with labels (default "45°").
    void set_thetagrids(const std::vector<double> &anglesDeg, const std::optional<QStringList> &labels = std::nullopt);
    std::vector<double> theta_ticks_deg() const { return thetaTicks_; }
    // The theta ticks shown (degrees) and their labels: the grid angles on a full
    // circle, those within the limits of a sector.
    std::vector<double> theta_ticks(QStringList *labels = nullptr);
    // The radial ticks in the view and their labels (the one at the centre only on
    // a sector).
    std::vector<double> r_ticks(QStringList *labels = nullptr);
    // Where a radius lies between the radial limits r0 (0) and r1 (1), through the
    // radial scale: linear, log or symlog alike.
    double radial_fraction(double r, double r0, double r1) const;
    double radius_at_fraction(double s, double r0, double r1) const;
    // Display position of (theta, r).
    Point polar_to_display(double theta, double r);
    // A radial tick label as last drawn: its text, the display point it is anchored
    // at, its alignment there and its extent in display pixels.
    struct RadialLabel {
        QString text;
        Point anchor;
        QString ha, va;
        Bbox extent;
    };
    const std::vector<RadialLabel> &radial_labels() const { return radialLabels_; }

    // What Axes::clear resets, and the polar frame's own state: the full circle, the
    // default zero location, direction, grid angles and radial label position.
    void clear() override;

    void draw(Renderer &r) override;
    // The box around the frame and its texts (tick labels, axis labels, titles) as
    // they are drawn at the current size; for layout the axis labels count only
    // across their axis.
    Bbox get_tightbbox(Renderer *r = nullptr) override;
    Bbox get_tightbbox_for_layout(Renderer *r) override;

private:
    void initPolar();
    // A tick label of the frame: its text, the display point it stands at and its
    // alignment there; radial or theta.
    struct FrameText {
        QString text;
        Point at;
        QString ha, va;
        bool radial;
    };
    // What drawing and layout start from: the radial limit from 0 unless the data go
    // below it, and the square box.
    void prepare_frame();
    std::vector<FrameText> frame_texts(double dpi);
    std::unique_ptr<Text> make_frame_text(const FrameText &f) const;
    // Puts the axis labels beside the boxes of the theta and radial labels.
    void place_axis_labels(const std::vector<Bbox> &theta, const std::vector<Bbox> &radial, double dpi);
    Bbox frame_tightbbox(double dpi, bool forLayout);
    double offset_ = 0;
    int direction_ = 1;
    double rlabelPos_ = 22.5;
    std::vector<double> thetaTicks_{0, 45, 90, 135, 180, 225, 270, 315};
    QStringList thetaLabels_;
    bool thetaTicksSet_ = false;
    QPainterPath clipOutline_;
    std::vector<Bbox> drawnTextBoxes_;
    std::vector<RadialLabel> radialLabels_;
};

} // namespace velmora::plot
