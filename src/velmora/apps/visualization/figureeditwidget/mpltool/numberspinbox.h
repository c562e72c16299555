#pragma once
// A number box for values of any size (normalisation limits, a colour scale's gamma):
// a decimal spin box that shows its value in the shortest text that reads back as
// that value, as Python writes it (0.0003, 1e-05, 2.5, 100.0), and takes what is
// typed in the same forms, an exponent included. A box with a fixed count of decimals
// showed 0.0003 as 0.000 and could not take it typed. Steps and range are the spin
// box's own. GUI thread only.
#include <QDoubleSpinBox>

namespace velmora::figureeditwidget {

class NumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    // A number typed beyond the range becomes the nearest limit.
    void fixup(QString &input) const override;
    // A step lands on the decimal value it means (0.17 + 0.01 is 0.18).
    void stepBy(int steps) override;
};

} // namespace velmora::figureeditwidget
