#include "velmora/apps/visualization/figureeditwidget/mpltool/numberspinbox.h"

#include "core/pyformat.h"

#include <QRegularExpression>

#include <cmath>

namespace velmora::figureeditwidget {

NumberSpinBox::NumberSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // As many decimals as a double can hold: the value is kept as it was given.
    setDecimals(323);
}

QString NumberSpinBox::textFromValue(double value) const { return formatPyFloat(value); }

double NumberSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const double v = parsePyFloat(QStringView(text).trimmed(), &ok);
    return ok && std::isfinite(v) ? v : value();
}

QValidator::State NumberSpinBox::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    // What a number is while it is being typed: "-", "1.", "2e", "2e-".
    static const QRegularExpression partial(QStringLiteral("^[+-]?\\d*\\.?\\d*([eE][+-]?\\d*)?$"));
    if (!partial.match(text).hasMatch()) return QValidator::Invalid;
    bool ok = false;
    const double v = parsePyFloat(text, &ok);
    if (!ok || !std::isfinite(v)) return QValidator::Intermediate;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

// A number typed beyond the range (1e30 in a box that ends at 1e27, or 1e400) is
// taken as the nearest limit, as a value given out of range is shown. Left to the spin
// box, the text went back to the last value read while typing: 1e30 gave 1000.
void NumberSpinBox::fixup(QString &input) const
{
    bool ok = false;
    const double v = parsePyFloat(QStringView(input).trimmed(), &ok);
    if (!ok || std::isnan(v)) return;
    if (v > maximum()) input = textFromValue(maximum());
    else if (v < minimum()) input = textFromValue(minimum());
}

// The sum of a value and its steps carries the binary error of the step: 0.17 + 0.01
// is 0.18000000000000002, which the box showed as it is. Fifteen significant digits
// hold every decimal a step of a few digits makes and drop that error.
void NumberSpinBox::stepBy(int steps)
{
    const double v = value() + steps * singleStep();
    bool ok = false;
    const double tidy = QString::number(v, 'g', 15).toDouble(&ok);
    setValue(ok && std::isfinite(tidy) ? tidy : v);
    selectAll();
}

} // namespace velmora::figureeditwidget
