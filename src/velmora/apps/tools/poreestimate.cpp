#include "velmora/apps/tools/poreestimate.h"

#include "core/pyformat.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QEvent>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Rounds to the given decimals as Python's round does: from the number's binary value,
// an exact tie to the even digit. Scaling first rounds the product, which made ties of
// values just off them: a diameter of 0.925 (0.92500000000000004) showed 0.92 and one
// of 1.075 (1.07499999999999996) 1.08, where round gives 0.93 and 1.07.
double rounded(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    return formatPyFixed(v, decimals).toDouble();
}

} // namespace

Cacl::Cacl(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    textEdit->setText(QStringLiteral("0"));
    textEdit_lq->setText(QStringLiteral("0"));
    connect(pushButton_11, &QPushButton::clicked, this, &Cacl::poresize);
    for (QDoubleSpinBox *box : {doubleSpinBox_2, doubleSpinBox_3, doubleSpinBox_4, doubleSpinBox_5, doubleSpinBox_lq}) {
        connect(box, &QDoubleSpinBox::editingFinished, this, &Cacl::poresize);
        // A group separator typed is dropped: "3,7" stood in an English field while the
        // thickness computed was 37.
        refuseGroupSeparators(box);
    }
}

std::optional<double> Cacl::diameter(double G, double l, double sigma)
{
    constexpr double pi = std::numbers::pi;
    // sigma pi d^2 - G pi d - 4 G l = 0 without its root d = 0.
    if (sigma == 0)
        return std::nullopt;
    if (l == 0)
        return G / sigma;   // the one solution, 0 included (shown 0.00, as sympy solves it)
    const double disc = G * G * pi * pi + 16 * pi * sigma * G * l;
    const double d = (G * pi + std::sqrt(disc)) / (2 * pi * sigma);
    if (!std::isfinite(d) || d == 0)
        return std::nullopt;
    return d;
}

// Fixed decimals, as the results are given (a diameter with two, the ratio with three):
// the shortest text dropped the zeros at the end, so 256.10 showed 256.1 and a ratio of
// 1.000 showed 1.0.
QString Cacl::numberText(double v, int decimals) { return formatPyFixed(v, decimals); }

void Cacl::changeEvent(QEvent *event)
{
    // A switch of the language shows the form's texts in the new language; the two results
    // stay (the form's texts would put its sample figures back in their place).
    if (event->type() == QEvent::LanguageChange) {
        const QString diameterShown = textEdit->toPlainText(), ratioShown = textEdit_lq->toPlainText();
        retranslateUi(this);
        textEdit->setText(diameterShown);
        textEdit_lq->setText(ratioShown);
    }
    QMainWindow::changeEvent(event);
}

void Cacl::poresize()
{
    const double V = doubleSpinBox_2->value(), I = doubleSpinBox_3->value(), l = doubleSpinBox_4->value(),
                 sigma = doubleSpinBox_5->value();
    if (V == 0)
        return;   // no conductance: nothing changes
    const std::optional<double> d = diameter(I / V * 1e-6, l * 1e-9, sigma);
    d0 = d ? rounded(*d * 1000000000, 2) : 0;
    // No diameter shows the whole number 0; a diameter that rounds to nothing shows 0.00.
    textEdit->setText(d ? numberText(d0, 2) : QStringLiteral("0"));
    const double a = doubleSpinBox_lq->value();
    if (!(a > 0) || d0 <= a)
        return;   // no analyte, or one that does not fit: the ratio stays
    constexpr double pi = std::numbers::pi;
    const double d1 = std::sqrt(d0 * d0 - a * a);
    const double g0 = sigma / (4 * l / (pi * d0 * d0) + 1 / d0), g1 = sigma / (4 * l / (pi * d1 * d1) + 1 / d1);
    const double ratio = g1 / g0;
    if (std::isfinite(ratio))
        textEdit_lq->setText(numberText(rounded(ratio, 3), 3));
}

} // namespace velmora
