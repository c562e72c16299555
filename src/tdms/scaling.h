#pragma once
// Scaling of TDMS channels by NI's scaling properties.
//
// "NI_Number_Of_Scales" N scales, numbered 0 to N-1; "NI_Scale[n]_Scale_Type" says
// what scale n does and takes its input from "NI_Scale[n]_<type>_Input_Source" (or
// "NI_Scale[n]_Input_Source"): another scale's number, or 0xFFFFFFFF (also -1) for
// the raw values, which is also what a missing input source means. The channel's
// values are those of scale N-1. In DAQmx raw data, a scale that has no type is the
// DAQmx scaler of that scale id. "NI_Scaling_Status" "scaled" says the stored values
// are scaled already: nothing is applied.
//
// Scale types (volts in and out where a sensor is concerned):
//  - "Linear": slope x + y intercept ("_Slope", "_Y_Intercept");
//  - "Polynomial": sum of c[i] x^i ("_Coefficients_Size", "_Coefficients[i]");
//  - "Table": linear interpolation between "_Pre_Scaled_Values[i]" and
//    "_Scaled_Values[i]" (sizes "..._Size"), held at the end values beyond them;
//  - "RTD": volts to °C by Callendar-Van Dusen ("_Current_Excitation",
//    "_R0_Nominal_Resistance", "_A", "_B", "_C", "_Lead_Wire_Resistance",
//    "_Resistance_Configuration" 2, 3 or 4 wires);
//  - "Thermistor": volts to temperature by Steinhart-Hart, 1 / (A + B ln R +
//    C ln^3 R) less "_Temperature_Offset" ("_Excitation_Type" 10134 current or 10322
//    voltage through "_R1_Reference_Resistance", "_Excitation_Value",
//    "_Lead_Wire_Resistance", "_Resistance_Configuration", "_A", "_B", "_C");
//  - "Strain": bridge volts to strain ("_Configuration" full bridge I/II/III 10183,
//    10184, 10185, half bridge I/II 10188, 10189, quarter bridge I/II 10271, 10272;
//    "_Poisson_Ratio", "_Gage_Resistance", "_Lead_Wire_Resistance",
//    "_Initial_Bridge_Voltage", "_Gage_Factor",
//    "_Bridge_Shunt_Calibration_Gain_Adjustment", "_Voltage_Excitation");
//  - "Thermocouple": NIST ITS-90 functions of "_Type" (a DAQmx type code), volts to
//    °C, or °C to volts when "_Scale_Direction" is 1;
//  - "Add": the sum of the scales named by "_Left_Operand_Input_Source" and
//    "_Right_Operand_Input_Source".
// Refused: "Subtract" (which operand is taken from which is not settled),
// "Reciprocal" (its properties are not described), "AdvancedAPI" (its formula stays
// inside the acquisition software) and every other type.
#include "core/ndarray.h"

#include <QString>

#include <optional>

namespace velmora::tdms {

struct Channel;

// The channel's values put through its scales (float64), or nothing when its
// properties ask for no scaling. FormatError naming `where` and the property at
// fault for scales that are missing, malformed, refused or go round in a circle,
// and for channels whose values cannot be scaled (texts, timestamps, complex).
std::optional<NdArray> scaledValues(const Channel &channel, const QString &where);

} // namespace velmora::tdms
