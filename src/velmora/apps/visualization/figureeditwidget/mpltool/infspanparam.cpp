/*
 * Collects the bounds of a vertical or horizontal reference span as a record. The radio buttons
 * drive updateui(), which swaps the roles of the x and y pairs: one is held to 0 to 1, the other
 * takes data values. getValue() runs the dialog and reads the fields after OK.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"

#include <QIcon>

namespace velmora::figureeditwidget {

namespace {

constexpr double kLow = -1e49, kHigh = 1e56;

} // namespace

InfinitySpanparm::InfinitySpanparm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Infinity Span"));
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setWindowModality(Qt::NonModal);
    connect(rb_h, &QRadioButton::toggled, this, &InfinitySpanparm::updateui);
    connect(rb_v, &QRadioButton::toggled, this, &InfinitySpanparm::updateui);
    // Checked after the connections, so that the toggle runs updateui() and sets the ranges for a
    // vertical span.
    rb_v->setChecked(true);
}

void InfinitySpanparm::updateui()
{
    // The pair across the span is a fraction of the axes, reset to the whole of it.
    QDoubleSpinBox *lo = xmin, *hi = xmax, *dlo = ymin, *dhi = ymax;
    // For a vertical span the y pair becomes the fraction and the x pair the data. The new data
    // pair keeps its numbers, so it starts from the former 0 and 1.
    if (!rb_h->isChecked()) {
        std::swap(lo, dlo);
        std::swap(hi, dhi);
    }
    lo->setValue(0);
    hi->setValue(1);
    lo->setRange(0, 1);
    hi->setRange(0, 1);
    dhi->setRange(kLow, kHigh);
    dlo->setRange(kLow, kHigh);
}

Record InfinitySpanparm::getparm() const
{
    return Record{{QStringLiteral("spantype"), rb_v->isChecked() ? QStringLiteral("vspan") : QStringLiteral("hspan")},
                  {QStringLiteral("xmin"), xmin->value()},
                  {QStringLiteral("xmax"), xmax->value()},
                  {QStringLiteral("ymin"), ymin->value()},
                  {QStringLiteral("ymax"), ymax->value()}};
}

std::optional<Record> InfinitySpanparm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

std::optional<Record> InfinitySpanparm::getValue(QWidget *parent)
{
    return InfinitySpanparm(parent).getValue();
}

} // namespace velmora::figureeditwidget
