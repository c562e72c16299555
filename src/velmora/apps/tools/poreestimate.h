#pragma once
// The pore-size calculator (velmora.apps.tools.poreestimate): Cacl, a small window on
// Ui_CaclNanopore. From the bias voltage V (mV), the open-pore current I (nA), the
// membrane thickness l (nm) and the conductivity sigma (S/m) it solves the conductance
// model with access resistance, G = sigma (4 l / (pi d^2) + 1 / d)^-1 with G = I / V,
// for the pore diameter d (its positive root, in nm, rounded to two decimals, kept in
// d0), and, with an analyte diameter a > 0, the current left while the analyte sits in
// the pore, I/I0 = g(sqrt(d0^2 - a^2)) / g(d0), rounded to three decimals. It recomputes
// on "Run" and whenever editing of an input finishes. A computation it cannot carry out
// (V = 0, an analyte as wide as the pore or wider, no diameter) leaves what it has not
// reached as it was; no infinity or NaN is ever shown. No diameter (I = 0, or sigma = 0)
// shows 0. The form follows a switch of the language while open, the results kept.
#include "velmora/ui/extensions/poreestimate_form.h"

#include <QMainWindow>

#include <optional>

namespace velmora {

class Cacl : public QMainWindow, public poreestimate_form::Ui_CaclNanopore {
    Q_OBJECT
public:
    explicit Cacl(QWidget *parent = nullptr);
    void poresize();
    // The last diameter in nm (0 after construction and when there is none).
    double d0 = 0;

    // The positive diameter in metres of the model for conductance G (S), length l (m)
    // and conductivity sigma (S/m); none when the equation has no solution but 0 (with
    // l = 0 its one solution is G / sigma, 0 when there is no current).
    static std::optional<double> diameter(double G, double l, double sigma);
    // A rounded number with a fixed count of decimals ("12.98", "12.50", "0.00").
    static QString numberText(double v, int decimals);

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace velmora
