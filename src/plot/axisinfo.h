#pragma once
// AxisInfo: what a tick locator or formatter may ask of the axis it serves.
//
// Locators and formatters work on their own (axis == nullptr: callers pass the
// interval explicitly to tick_values) or attached to an axis, from which they read
// the view and data intervals, the number of ticks that fit, the scale and the
// figure's rc parameters. The figure engine's axis implements this interface;
// tests and stand-alone users can fill a SimpleAxisInfo.
#include "core/record.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::plot {

// The scale of an axis, as the tick machinery needs it.
struct ScaleInfo {
    std::string name = "linear";   // "linear", "log", "symlog", "logit", "function"
    double base = 10.0;             // log and symlog
    double linthresh = 2.0;         // symlog: half-width of the linear band
    double linscale = 1.0;          // symlog: width of the linear band in decades
};

class AxisInfo {
public:
    virtual ~AxisInfo() = default;

    // "x" or "y" (selects the xtick.* / ytick.* rc parameters).
    virtual std::string axis_name() const = 0;

    // Current view limits (may be inverted: first > second).
    virtual std::pair<double, double> get_view_interval() const = 0;
    // Extent of the data on this axis.
    virtual std::pair<double, double> get_data_interval() const = 0;
    // Smallest positive data value (for log scales); +inf when there is none.
    virtual double get_minpos() const = 0;

    // How many tick labels fit along the axis: axes length in points divided by
    // 3x (x axis) or 2x (y axis) the tick label font size.
    virtual int get_tick_space() const = 0;

    // Locations of the major ticks in the current view (for minor locators).
    virtual std::vector<double> get_majorticklocs() const = 0;

    virtual ScaleInfo get_scale() const = 0;

    // The figure's rc parameter `key` ("axes.formatter.limits", ...); a null Value
    // when the key is not set, so the caller falls back to matplotlib's default.
    virtual Value rc(const QString &key) const = 0;

    // How far the value moves on this axis, at most, when the point drawn for it moves
    // one pixel either way along the axis as it is drawn now (what a pointer there can
    // tell apart); none where the axis does not run straight across the screen, or
    // serves no drawn axes (a formatter of its own then takes a tiny part of the view).
    virtual std::optional<double> pixel_step(double value) const
    {
        (void)value;
        return std::nullopt;
    }
};

// A plain-data AxisInfo for tests and stand-alone use.
struct SimpleAxisInfo : AxisInfo {
    std::string name = "x";
    std::pair<double, double> view{0.0, 1.0};
    std::pair<double, double> data{0.0, 1.0};
    double minpos = std::numeric_limits<double>::infinity();
    int tick_space = 9;
    std::vector<double> majorlocs;
    ScaleInfo scale;
    Record rcparams;

    std::string axis_name() const override { return name; }
    std::pair<double, double> get_view_interval() const override { return view; }
    std::pair<double, double> get_data_interval() const override { return data; }
    double get_minpos() const override { return minpos; }
    int get_tick_space() const override { return tick_space; }
    std::vector<double> get_majorticklocs() const override { return majorlocs; }
    ScaleInfo get_scale() const override { return scale; }
    Value rc(const QString &key) const override { return rcparams.value(key); }
};

} // namespace velmora::plot
