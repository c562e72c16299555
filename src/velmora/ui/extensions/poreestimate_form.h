#pragma once
// The pore-size calculator's form (velmora.ui.extensions.poreestimate_form): Ui_CaclNanopore
// on a QMainWindow "CaclNanopore" of 400 x 400: voltage, current, thickness,
// conductivity and analyte diameter on the left, the diameter and I/I0 outputs and the
// "Run" button on the right, the conductance formula below. Texts in "CaclNanopore".
#include <QString>

namespace velmora::poreestimate_form {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_poreestimate_form.h"
