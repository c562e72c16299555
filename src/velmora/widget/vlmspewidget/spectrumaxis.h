#pragma once
// The bottom axis of the spectrum profile (velmora.widget.vlmspewidget.specdatapanel,
// SpectrumAxis): ticks on a regular grid of column positions, each labelled with the
// wavelength a mapping function gives for it. A QCustomPlot ticker; the plot draws it.
//
// - tickSpacing gives the levels (spacing, offset), major first, for a visible range
//   and an axis length in pixels (about one major tick per 100 pixels, spacings 1, 2,
//   5 times a power of ten).
// - tickValues places each level's ticks from the first multiple of its spacing at or
//   above the range's start, leaving out positions within a hundredth of the spacing of
//   one already placed by an earlier level.
// - tickStrings labels positions with the function's value: "%g" below 0.001 or from
//   10000 on in magnitude, otherwise fixed with as many decimals as the step between two
//   labels needs (0.6 nm a step: one), and one more where a label would lie more than a
//   twentieth of the step from its value, so neighbours never read alike. Without a
//   function the positions themselves are labelled.
#include <qcustomplot.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace velmora {

class SpectrumAxis : public QCPAxisTicker {
public:
    using Level = std::pair<double, std::vector<double>>;   // (spacing, positions)

    SpectrumAxis() = default;

    void setfunc(std::function<double(double)> func, std::vector<double> wavelength);
    const std::function<double(double)> &wavefunc() const { return wavefunc_; }
    const std::vector<double> &wavelength() const { return wavelength_; }

    // The axis length in pixels that tickSpacing works with.
    void setAxisLength(double pixels) { length_ = pixels; }
    double axisLength() const { return length_; }
    double scale = 1.0;

    std::vector<std::pair<double, double>> tickSpacing(double minVal, double maxVal, double size) const;
    std::vector<Level> tickValues(double minVal, double maxVal, double size) const;
    QStringList tickStrings(const std::vector<double> &values, double scale, double spacing) const;

    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision, QVector<double> &ticks,
                  QVector<double> *subTicks, QVector<QString> *tickLabels) override;

private:
    std::function<double(double)> wavefunc_;
    std::vector<double> wavelength_;
    double length_ = 500;
};

} // namespace velmora
