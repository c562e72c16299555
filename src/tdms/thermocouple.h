#pragma once
// The NIST ITS-90 reference functions of the letter-designated thermocouple types:
// the thermoelectric voltage of a temperature (the reference junction at 0 °C) and
// the inverse functions, each piece over its own range.
#include <optional>

namespace velmora::tdms {

enum class ThermocoupleType { B, E, J, K, N, R, S, T };

// The type of a DAQmx thermocouple type code (10047 B, 10055 E, 10072 J, 10073 K,
// 10077 N, 10082 R, 10085 S, 10086 T).
std::optional<ThermocoupleType> thermocoupleType(long long daqmxCode);

// Millivolts at a temperature in °C; NaN outside the type's range.
double thermocoupleMillivolts(ThermocoupleType type, double celsius);
// °C at a voltage in millivolts (the inverse functions); NaN outside their range.
double thermocoupleCelsius(ThermocoupleType type, double millivolts);

} // namespace velmora::tdms
