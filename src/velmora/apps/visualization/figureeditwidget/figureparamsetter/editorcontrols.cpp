/*
 * Moves values between a record and the controls, so that translated list texts and rounded boxes
 * do not alter what is read back.
 */
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QComboBox>
#include <QDoubleSpinBox>

#include <cmath>

namespace velmora::figureeditwidget {

void selectValue(QComboBox *box, const QStringList &values, const Value &v)
{
    const int i = v.isText() ? values.indexOf(v.toString()) : -1;
    if (i >= 0) box->setCurrentIndex(i);
}

QString valueOf(const QComboBox *box, const QStringList &values)
{
    const int i = box->currentIndex();
    // The shown text is returned when nothing is selected or the list has more items than values.
    return i >= 0 && i < values.size() ? values[i] : box->currentText();
}

void selectText(QComboBox *box, const Value &v)
{
    if (!v.isText()) return;
    const int i = box->findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) box->setCurrentIndex(i);
}

double numberOf(const Value &v, const QString &key)
{
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    return v.toDouble();
}

bool oneOf(const QString &s, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (s == QLatin1String(n)) return true;
    return false;
}

// With two decimals, 12.3456 shows as 12.35; the gap 0.0044 is within 0.005001, so the pair is
// held. In a box ending at 1, 1.3 becomes 1 and any older pair is erased.
void HeldNumbers::show(QDoubleSpinBox *box, double v)
{
    box->setValue(v);
    // Only what the box rounded: a value it clamped to its range comes back clamped.
    if (std::abs(box->value() - v) <= 0.5001 * std::pow(10.0, -box->decimals())) held_[box] = {box->value(), v};
    else held_.erase(box);
}

double HeldNumbers::read(const QDoubleSpinBox *box) const
{
    const auto it = held_.find(box);
    // Exact comparison works because both numbers come from the box's own value().
    return it != held_.end() && box->value() == it->second.first ? it->second.second : box->value();
}

} // namespace velmora::figureeditwidget
