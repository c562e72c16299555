#pragma once
// Axis scales: the non-linear part of an axis' data-to-display mapping.
#include "core/record.h"
#include "plot/axisinfo.h"

#include <memory>
#include <string>

namespace velmora::plot {

class Scale {
public:
    virtual ~Scale() = default;
    virtual std::string name() const = 0;
    virtual double forward(double v) const = 0;
    virtual double inverse(double v) const = 0;
    // Keeps limits inside the domain of the scale (positive for log).
    virtual std::pair<double, double> limit_range_for_scale(double vmin, double vmax, double minpos) const
    {
        return {vmin, vmax};
    }
    virtual ScaleInfo info() const = 0;
};

class LinearScale : public Scale {
public:
    std::string name() const override { return "linear"; }
    double forward(double v) const override { return v; }
    double inverse(double v) const override { return v; }
    ScaleInfo info() const override { return {}; }
};

class LogScale : public Scale {
public:
    // nonpositive: "clip" (values <= 0 map far below the axis) or "mask" (NaN).
    explicit LogScale(double base = 10.0, bool clip = true, std::vector<double> subs = {});
    std::string name() const override { return "log"; }
    double forward(double v) const override;
    double inverse(double v) const override;
    std::pair<double, double> limit_range_for_scale(double vmin, double vmax, double minpos) const override;
    ScaleInfo info() const override;
    double base() const { return base_; }
    const std::vector<double> &subs() const { return subs_; }

private:
    double base_;
    double logbase_;
    bool clip_;
    std::vector<double> subs_;
};

class SymLogScale : public Scale {
public:
    SymLogScale(double base = 10.0, double linthresh = 2.0, double linscale = 1.0);
    std::string name() const override { return "symlog"; }
    double forward(double v) const override;
    double inverse(double v) const override;
    ScaleInfo info() const override;

private:
    double base_, linthresh_, linscale_, linscale_adj_, logbase_;
};

// Builds a scale from its name and keyword arguments ("base", "nonpositive",
// "subs", "linthresh", "linscale"); ValueError for an unknown name or value.
std::unique_ptr<Scale> make_scale(const QString &name, const Record &kwargs = {});

} // namespace velmora::plot
