// TDMS scaling and DAQmx raw data: files written to the format's description with the
// test writer, expected values worked out by hand from the scales' formulas or taken
// from reference tables (NIST ITS-90 thermocouple tables, IEC 60751 Pt100 values).
#include "tdms/tdms.h"
#include "tdmswriter.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::tdms;
using namespace velmora::tdms::test;

namespace {

// The bytes are handed over as a view, and many tests pass a temporary such as read(s.build()).
// The returned File is used after that buffer is gone, so these tests also depend on File keeping
// its own values. Scaled is the default; Raw has to be asked for.
File read(const QByteArray &b, Values values = Values::Scaled)
{
    return readBuffer(std::as_bytes(std::span(b.constData(), size_t(b.size()))), values);
}

// num, whole and text each fix the stored type as well as the value. That matters for
// NI_Number_Of_Scales, which is refused as 1.5, and for a slope written as a text.
Property num(const QString &name, double v) { return prop<double>(name, DataType::DoubleFloat, v); }
Property whole(const QString &name, std::int32_t v) { return prop<std::int32_t>(name, DataType::I32, v); }
Property text(const QString &name, const QString &v) { return propString(name, v); }

// "NI_Scale[n]_<rest>" properties.
QString sc(int n, const QString &rest) { return QStringLiteral("NI_Scale[%1]_%2").arg(n).arg(rest); }

// The order is relied on elsewhere: the status is at index 0, the count at index 1 and the scale's
// own properties start at index 2. Tests overwrite or erase entries by these positions, so a
// property added in front would make them change the wrong one.
std::vector<Property> scales(int count, std::vector<Property> more)
{
    // The count is written as given and is not derived from the properties in more. This lets
    // tests announce 0, -1 or 2 scales while describing another number.
    std::vector<Property> p{text("NI_Scaling_Status", "unscaled"), whole("NI_Number_Of_Scales", count)};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// One channel "/'g'/'c'" of float64 values with the given properties.
QByteArray doubleChannel(const std::vector<double> &v, std::vector<Property> props)
{
    Segment s;
    // The last Index value is a byte size. It stays 0 for fixed-size types; the string channel in
    // MalformedScalesAreRefused has to fill it in.
    s.objects.push_back({objectPath("g", "c"), Index{DataType::DoubleFloat, v.size(), 0}, false, std::move(props)});
    s.raw = values<double>(v);
    return s.build();
}

QByteArray int16Channel(const std::vector<std::int16_t> &v, std::vector<Property> props)
{
    Segment s;
    s.objects.push_back({objectPath("g", "c"), Index{DataType::I16, v.size(), 0}, false, std::move(props)});
    s.raw = values<std::int16_t>(v);
    return s.build();
}

// Everything is compared as float64, which hides the stored type. Tests that care about the type
// check dtype() separately.
std::vector<double> doubles(const NdArray &a) { return a.toDoubleVector(); }

// The result is a reference into f, so it lives no longer than the File. With a temporary File it
// may be used only within the same expression, or must be copied into a Channel as
// SeveralScalersAndSegments does.
const Channel &only(const File &f) { return f.groups.at(0).channels.at(0); }

void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tol)
{
    // A failed ASSERT leaves this helper only, not the calling test. It has to come before the
    // loop, which indexes want by the size of got.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "value " << i;
}

// Without input the source property is left out altogether, which is a case of its own: the scale
// then takes the raw values, as ChainsFollowTheInputSources checks. Within scales() the slope
// lands at index 3, where the malformed cases replace or erase it.
std::vector<Property> linear(int n, double slope, double intercept, std::optional<int> input = std::nullopt)
{
    std::vector<Property> p{text(sc(n, "Scale_Type"), "Linear"), num(sc(n, "Linear_Slope"), slope),
                            num(sc(n, "Linear_Y_Intercept"), intercept)};
    // kRaw arrives here through an int as -1, and the cast back to uint32 restores 0xFFFFFFFF, so
    // the same constant serves here and in thermocouple().
    if (input)
        p.push_back(prop<std::uint32_t>(sc(n, "Linear_Input_Source"), DataType::U32, std::uint32_t(*input)));
    return p;
}

// Direction 0 turns volts into °C and 1 turns °C into volts. The input source is always written
// here, so callers pass kRaw for the measured values.
std::vector<Property> thermocouple(int n, std::int32_t type, int direction, std::uint32_t input)
{
    return {text(sc(n, "Scale_Type"), "Thermocouple"), whole(sc(n, "Thermocouple_Type"), type),
            whole(sc(n, "Thermocouple_Scale_Direction"), direction),
            prop<std::uint32_t>(sc(n, "Thermocouple_Input_Source"), DataType::U32, input)};
}

std::vector<Property> join(std::initializer_list<std::vector<Property>> parts)
{
    std::vector<Property> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// As an input source this value names the raw values instead of a scale. Any other number has to
// be the index of a scale below the announced count.
constexpr std::uint32_t kRaw = 0xFFFFFFFFu;

} // namespace

// Each case is a file with one float64 channel and a single scale 0, so the result is that scale's
// formula applied to the raw values and nothing else.
TEST(TdmsScaling, ScaleTypes)
{
    struct Case {
        const char *what;
        std::vector<double> raw;
        std::vector<Property> props;
        std::vector<double> want;
        double tol;
    };
    // The reading is a voltage: divided by the current it gives ohms, and one lead is taken off
    // before the temperature is solved for. For 0.1005 V: 0.1005 / 1e-3 = 100.5 ohm, less 0.5 is
    // 100 ohm, which is 0 °C. The C coefficient counts only below 0 °C, so the -100 °C value is
    // the one that exercises it.
    const std::vector<Property> pt100{text(sc(0, "Scale_Type"), "RTD"),
                                      num(sc(0, "RTD_Current_Excitation"), 1e-3),
                                      num(sc(0, "RTD_R0_Nominal_Resistance"), 100),
                                      num(sc(0, "RTD_A"), 3.9083e-3),
                                      num(sc(0, "RTD_B"), -5.775e-7),
                                      num(sc(0, "RTD_C"), -4.183e-12),
                                      num(sc(0, "RTD_Lead_Wire_Resistance"), 0.5),
                                      whole(sc(0, "RTD_Resistance_Configuration"), 3)};
    // The excitation decides how a voltage becomes a resistance. With a current, 1.0 V / 1e-4 A =
    // 10000 ohm. With a voltage, the thermistor is in series with R1: 5000 * 1.6667 / (2.5 -
    // 1.6667) = 10000 ohm. Both then go through 1/T = A + B ln R + C (ln R)^3, and the offset of
    // 273.15 turns kelvin into °C.
    auto thermistor = [](std::int32_t excitation, double value) {
        return std::vector<Property>{text(sc(0, "Scale_Type"), "Thermistor"),
                                     whole(sc(0, "Thermistor_Resistance_Configuration"), 4),
                                     whole(sc(0, "Thermistor_Excitation_Type"), excitation),
                                     num(sc(0, "Thermistor_Excitation_Value"), value),
                                     num(sc(0, "Thermistor_R1_Reference_Resistance"), 5000),
                                     num(sc(0, "Thermistor_Lead_Wire_Resistance"), 0),
                                     num(sc(0, "Thermistor_A"), 1.129148e-3),
                                     num(sc(0, "Thermistor_B"), 2.34125e-4),
                                     num(sc(0, "Thermistor_C"), 8.76741e-8),
                                     num(sc(0, "Thermistor_Temperature_Offset"), 273.15)};
    };
    auto strain = [](std::int32_t config, double gain) {
        return std::vector<Property>{text(sc(0, "Scale_Type"), "Strain"),
                                     whole(sc(0, "Strain_Configuration"), config),
                                     num(sc(0, "Strain_Poisson_Ratio"), 0.3),
                                     num(sc(0, "Strain_Gage_Resistance"), 350),
                                     num(sc(0, "Strain_Lead_Wire_Resistance"), 1),
                                     num(sc(0, "Strain_Initial_Bridge_Voltage"), 0.001),
                                     num(sc(0, "Strain_Gage_Factor"), 2),
                                     num(sc(0, "Strain_Bridge_Shunt_Calibration_Gain_Adjustment"), gain),
                                     num(sc(0, "Strain_Voltage_Excitation"), 5)};
    };
    // Both sizes come from the vectors, so a table built here always agrees with its own counts.
    // The pre-scaled values may rise or fall: with {2, 1, 0} to {40, 20, 10}, 0.5 lies halfway
    // between 1 and 0 and gives 15.
    auto table = [](std::vector<double> x, std::vector<double> y) {
        std::vector<Property> p{text(sc(0, "Scale_Type"), "Table"),
                                whole(sc(0, "Table_Pre_Scaled_Values_Size"), std::int32_t(x.size())),
                                whole(sc(0, "Table_Scaled_Values_Size"), std::int32_t(y.size()))};
        for (size_t i = 0; i < x.size(); ++i)
            p.push_back(num(sc(0, QStringLiteral("Table_Pre_Scaled_Values[%1]").arg(i)), x[i]));
        for (size_t i = 0; i < y.size(); ++i)
            p.push_back(num(sc(0, QStringLiteral("Table_Scaled_Values[%1]").arg(i)), y[i]));
        return p;
    };
    // A tolerance of 0 demands the exact value, which works where every step is exact in binary,
    // as in 1 - 2 * 2 + 3 * 4 = 9. Thermocouples S and B get 0.2 °C because they yield only about
    // 10 µV per °C, so a table rounded to 1 µV fixes the temperature less closely.
    const std::vector<Case> cases = {
        {"linear", {-2, 0, 3}, linear(0, 0.5, 1), {0, 1, 2.5}, 0},
        {"polynomial 1 - 2x + 3x^2",
         {-1, 0, 2},
         {text(sc(0, "Scale_Type"), "Polynomial"), whole(sc(0, "Polynomial_Coefficients_Size"), 3),
          num(sc(0, "Polynomial_Coefficients[0]"), 1), num(sc(0, "Polynomial_Coefficients[1]"), -2),
          num(sc(0, "Polynomial_Coefficients[2]"), 3)},
         {6, 1, 9},
         0},
        // Between the points, and held at the end values beyond them.
        {"table", {-1, 0.5, 1.5, 2, 9}, table({0, 1, 2}, {10, 20, 40}), {10, 15, 30, 40, 40}, 1e-12},
        {"table of falling pre-scaled values", {0.5, 1.5}, table({2, 1, 0}, {40, 20, 10}), {15, 30}, 1e-12},
        // Pt100 (IEC 60751): 138.5055 ohm at 100 °C, 60.2558 ohm at -100 °C, plus one
        // 0.5 ohm lead of a 3-wire connection, at 1 mA.
        {"RTD", {0.1390055, 0.06075584, 0.1005}, pt100, {100, -100, 0}, 1e-6},
        // A 10 kohm NTC thermistor is at 25 °C at 10 kohm.
        {"thermistor, current excitation", {1.0, 0.5}, thermistor(10134, 1e-4), {24.99967, 41.57212}, 1e-4},
        {"thermistor, voltage excitation", {2.5 * 10000 / 15000}, thermistor(10322, 2.5), {24.99967}, 1e-4},
        // Vr = (3 mV - 1 mV) / 5 V.
        {"full bridge I", {0.003}, strain(10183, 1), {-2e-4}, 1e-15},
        {"quarter bridge I", {0.003}, strain(10271, 1), {-4 * 4e-4 / (2 * (1 + 8e-4)) * (1 + 1.0 / 350)}, 1e-15},
        {"quarter bridge I, shunt gain 1.01", {0.003}, strain(10271, 1.01), {-4 * 4e-4 / (2 * (1 + 8e-4)) * (1 + 1.0 / 350) * 1.01}, 1e-15},
        {"full bridge III", {0.003}, strain(10185, 1), {-2 * 4e-4 * 1.3 / (2 * (1.3 + 4e-4 * 0.7))}, 1e-15},
        // NIST ITS-90 tables (mV to 1 µV, i.e. about 0.03 °C).
        {"thermocouple K", {4.096e-3, 20.644e-3, -3.554e-3, 54.886e-3}, thermocouple(0, 10073, 0, kRaw), {100, 500, -100, 1372}, 0.05},
        {"thermocouple J", {5.269e-3, 42.919e-3, 69.553e-3}, thermocouple(0, 10072, 0, kRaw), {100, 760, 1200}, 0.05},
        {"thermocouple T", {9.288e-3, -3.379e-3, 20.872e-3}, thermocouple(0, 10086, 0, kRaw), {200, -100, 400}, 0.05},
        {"thermocouple S", {9.587e-3, 18.693e-3}, thermocouple(0, 10085, 0, kRaw), {1000, 1768}, 0.2},
        {"thermocouple B", {4.834e-3}, thermocouple(0, 10047, 0, kRaw), {1000}, 0.2},
        {"thermocouple K, °C to volts", {100, 1000}, thermocouple(0, 10073, 1, kRaw), {4.096e-3, 41.276e-3}, 1e-6},
        {"thermocouple beyond its range", {0.1}, thermocouple(0, 10073, 0, kRaw), {NAN}, 0},
    };
    for (const Case &c : cases) {
        // Names the case in any failure below, since all of them fail on the same source lines.
        SCOPED_TRACE(c.what);
        const File f = read(doubleChannel(c.raw, scales(1, c.props)));
        const Channel &ch = only(f);
        EXPECT_TRUE(ch.scaled);
        // A scaled channel is float64 whatever the file stores; the int16 channels in the other
        // tests are scaled to doubles as well.
        EXPECT_EQ(ch.data.dtype(), DType::Float64);
        const std::vector<double> got = doubles(ch.data);
        // A wrong size ends the whole test here, so the later cases are not run.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN never compares as near to anything, itself included, so it needs its own branch.
            // It is the expected result for a thermocouple voltage outside its range: 0.1 V is far
            // above the 54.886 mV of type K at 1372 °C. A table scale holds its end value instead.
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(got[i])) << got[i];
            else
                EXPECT_NEAR(got[i], c.want[i], c.tol) << "value " << i;
        }
    }
}

// The last scale is the channel's value. Its input source is followed back to the raw values, and
// scales that are not on that path have no effect.
TEST(TdmsScaling, ChainsFollowTheInputSources)
{
    {   // scale 1 takes scale 0's values: 3 (2x + 1) - 4
        // For x = 5: scale 0 gives 2 * 5 + 1 = 11 and scale 1 gives 3 * 11 - 4 = 29.
        const File f = read(int16Channel({-1, 0, 5}, scales(2, join({linear(0, 2, 1, kRaw), linear(1, 3, -4, 0)}))));
        EXPECT_EQ(doubles(only(f).data), std::vector<double>({-7, -1, 29}));
    }
    {   // without an input source a scale takes the raw values: scale 0 is not used
        // Scale 0 multiplies by 100 so that using it would show at once: the first value would be
        // 300 instead of 3.
        const File f = read(int16Channel({1, 2}, scales(2, join({linear(0, 100, 0), linear(1, 3, 0)}))));
        EXPECT_EQ(doubles(only(f).data), std::vector<double>({3, 6}));
    }
    {   // the last scale is the result whatever the order of the chain: 10 (2x + 1)
        // Scale 0 takes scale 1, which has a higher number, so working through the scales in order
        // of their index would fail. For x = 1: scale 1 gives 2, scale 0 gives 3 and scale 2 gives
        // 30.
        const File f = read(int16Channel({1, 2}, scales(3, join({linear(0, 1, 1, 1), linear(1, 2, 0, kRaw), linear(2, 10, 0, 0)}))));
        EXPECT_EQ(doubles(only(f).data), std::vector<double>({30, 50}));
    }
    {   // a thermocouple read with its cold junction at 25 °C: the junction's voltage
        // (thermocouple K at 25 °C, 1.000 mV) added to the measured one before the
        // temperature is taken; 3.096 mV measured is 100 °C (4.096 mV)
        const std::vector<Property> add{text(sc(3, "Scale_Type"), "Add"),
                                        prop<std::uint32_t>(sc(3, "Add_Left_Operand_Input_Source"), DataType::U32, kRaw),
                                        prop<std::uint32_t>(sc(3, "Add_Right_Operand_Input_Source"), DataType::U32, 2)};
        // Scales 0 and 1 only produce the constant 25: a slope of 0 removes the measured value and
        // the intercept supplies the temperature. Scale 2 turns it into volts, scale 3 adds the
        // raw value and scale 4 converts the sum. For the second sample, -1.0 mV + 1.0 mV = 0,
        // which is 0 °C.
        const std::vector<Property> props = scales(
            5, join({linear(0, 0, 0), linear(1, 0, 25, 0), thermocouple(2, 10073, 1, 1), add, thermocouple(4, 10073, 0, 3)}));
        const File f = read(doubleChannel({3.096e-3, -1.0e-3}, props));
        expectNear(doubles(only(f).data), {100, 0}, 0.05);
    }
}

// Checks what makes the reader leave values alone: the status "scaled", a count of 0, no count at
// all, or a request for raw values. A missing status alone does not.
TEST(TdmsScaling, WhatIsNotScaled)
{
    const std::vector<Property> lin = linear(0, 2, 0);
    struct Case {
        const char *what;
        std::vector<Property> props;
        Values values;
    };
    // Both variants rest on scales() putting the status first: one overwrites it, the other erases
    // it and keeps the count.
    std::vector<Property> scaledAlready = scales(1, lin);
    scaledAlready[0] = text("NI_Scaling_Status", "scaled");
    std::vector<Property> noStatus = scales(1, lin);
    noStatus.erase(noStatus.begin());
    const std::vector<Case> cases = {
        {"stored scaled: never applied twice", scaledAlready, Values::Scaled},
        {"no scales", scales(0, lin), Values::Scaled},
        {"scales, raw values asked for", scales(1, lin), Values::Raw},
        {"no number of scales", lin, Values::Scaled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const File f = read(int16Channel({3, -4}, c.props), c.values);
        EXPECT_FALSE(only(f).scaled);
        // Values that are not scaled keep the file's type instead of becoming float64.
        EXPECT_EQ(only(f).data.dtype(), DType::Int16);
        EXPECT_EQ(doubles(only(f).data), std::vector<double>({3, -4}));
    }
    // Without a status the scales are applied.
    const File f = read(int16Channel({3, -4}, noStatus));
    EXPECT_EQ(doubles(only(f).data), std::vector<double>({6, -8}));
}

// Messages are compared in full, so their wording, with the channel path in front and the property
// or scale at fault named, is part of what is tested.
TEST(TdmsScaling, MalformedScalesAreRefused)
{
    struct Case {
        const char *what;
        std::vector<Property> props;
        QString message;
    };
    // Only the type is given and none of the properties it would need. The message expected is
    // about the type, so the type has to be judged before missing properties are reported.
    auto typed = [](const QString &type) { return scales(1, {text(sc(0, "Scale_Type"), type)}); };
    // The announced size and the number of coefficients written are independent, so poly(2, 1)
    // announces two and leaves out the one with index 1.
    auto poly = [](std::int32_t size, int present) {
        std::vector<Property> p{text(sc(0, "Scale_Type"), "Polynomial"), whole(sc(0, "Polynomial_Coefficients_Size"), size)};
        for (int i = 0; i < present; ++i)
            p.push_back(num(sc(0, QStringLiteral("Polynomial_Coefficients[%1]").arg(i)), 1));
        return scales(1, p);
    };
    std::vector<Property> textSlope = scales(1, linear(0, 1, 0));
    // Index 3 is the slope: status, count, scale type, slope. The erase for noSlope below counts
    // the same way.
    textSlope[3] = text(sc(0, "Linear_Slope"), "2");
    std::vector<Property> oddStatus = scales(1, linear(0, 1, 0));
    oddStatus[0] = text("NI_Scaling_Status", "raw");
    std::vector<Property> halfScale = scales(1, linear(0, 1, 0));
    halfScale[1] = num("NI_Number_Of_Scales", 1.5);
    std::vector<Property> noSlope = scales(1, linear(0, 1, 0));
    noSlope.erase(noSlope.begin() + 3);
    // The pre-scaled values 0, 2, 1 go up and then down, so an input of 1.5 would match two places
    // in the table. Sizes and values are otherwise complete, which leaves the order as the only
    // reason to refuse it.
    const std::vector<Property> unevenTable{text(sc(0, "Scale_Type"), "Table"),
                                            whole(sc(0, "Table_Pre_Scaled_Values_Size"), 3),
                                            whole(sc(0, "Table_Scaled_Values_Size"), 3),
                                            num(sc(0, "Table_Pre_Scaled_Values[0]"), 0),
                                            num(sc(0, "Table_Pre_Scaled_Values[1]"), 2),
                                            num(sc(0, "Table_Pre_Scaled_Values[2]"), 1),
                                            num(sc(0, "Table_Scaled_Values[0]"), 0),
                                            num(sc(0, "Table_Scaled_Values[1]"), 0),
                                            num(sc(0, "Table_Scaled_Values[2]"), 0)};
    const std::vector<Property> rtd5{text(sc(0, "Scale_Type"), "RTD"),        num(sc(0, "RTD_Current_Excitation"), 1e-3),
                                     num(sc(0, "RTD_R0_Nominal_Resistance"), 100), num(sc(0, "RTD_A"), 3.9083e-3),
                                     num(sc(0, "RTD_B"), -5.775e-7),          num(sc(0, "RTD_C"), 0),
                                     num(sc(0, "RTD_Lead_Wire_Resistance"), 0), whole(sc(0, "RTD_Resistance_Configuration"), 5)};
    const QString at = "TDMS channel /'g'/'c': ";
    // Where several scales are involved, the chain is entered from the last one. In "circle" scale
    // 1 takes scale 0, which takes scale 1 again, and the message names scale 1. In "type missing"
    // two scales are announced and only scale 0 is described, so the lookup stops at scale 1.
    const std::vector<Case> cases = {
        {"slope missing", noSlope, at + "NI_Scale[0]_Linear_Slope is missing"},
        {"slope a text", textSlope, at + "NI_Scale[0]_Linear_Slope is not a number"},
        {"status", oddStatus, at + "NI_Scaling_Status 'raw' is neither \"scaled\" nor \"unscaled\""},
        {"number of scales", halfScale, at + "NI_Number_Of_Scales is not a whole number"},
        {"negative number of scales", scales(-1, {}), at + "NI_Number_Of_Scales is negative"},
        {"type missing", scales(2, linear(0, 1, 0)), at + "NI_Scale[1]_Scale_Type is missing"},
        {"unknown type", typed("Bogus"), at + "scale 0 is of the unknown type \"Bogus\""},
        {"subtract", typed("Subtract"), at + "scale 0 is of type Subtract, which is not applied: the order of its operands is not settled"},
        {"reciprocal", typed("Reciprocal"), at + "scale 0 is of type Reciprocal, which is not applied: its properties are not described"},
        {"advanced API", typed("AdvancedAPI"), at + "scale 0 is of type AdvancedAPI, which is not applied: its formula is not in the file"},
        {"input source past the scales", scales(1, linear(0, 1, 0, 7)), at + "NI_Scale[0]_Linear_Input_Source is 7, which is no scale of the 1"},
        {"circle", scales(2, join({linear(0, 1, 0, 1), linear(1, 1, 0, 0)})), at + "the input sources of its scales go round in a circle through scale 1"},
        {"itself", scales(1, linear(0, 1, 0, 0)), at + "the input sources of its scales go round in a circle through scale 0"},
        {"polynomial without coefficients", poly(0, 0), at + "NI_Scale[0]_Polynomial_Coefficients_Size is 0, not a count of the properties present"},
        {"polynomial coefficient missing", poly(2, 1), at + "NI_Scale[0]_Polynomial_Coefficients[1] is missing"},
        {"table out of order", scales(1, unevenTable), at + "the pre-scaled values of scale 0 do not rise or fall steadily"},
        {"RTD wires", scales(1, rtd5), at + "NI_Scale[0]_RTD_Resistance_Configuration is 5, not 2, 3 or 4 wires"},
        {"thermocouple type", scales(1, thermocouple(0, 1234, 0, kRaw)), at + "NI_Scale[0]_Thermocouple_Type is 1234, no thermocouple type"},
        {"thermocouple direction", scales(1, thermocouple(0, 10073, 2, kRaw)), at + "NI_Scale[0]_Thermocouple_Scale_Direction is 2, neither 0 nor 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand instead of with EXPECT_THROW because the message is compared too.
        // ADD_FAILURE reports a read that returns normally; an exception of another type is not
        // caught and fails the test.
        try {
            read(int16Channel({1, 2}, c.props));
            ADD_FAILURE() << "read";
        } catch (const FormatError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // The raw values stay to be had, as raw.
        EXPECT_EQ(only(read(int16Channel({1, 2}, c.props), Values::Raw)).data.dtype(), DType::Int16);
    }
    // Values that no scale turns into numbers.
    Segment s;
    const QByteArray block = stringBlock({"a"});
    // The scale itself is valid here; the strings are what cannot be scaled. A string channel
    // needs the byte size of its block in the Index, because it does not follow from the count.
    s.objects.push_back({objectPath("g", "t"), Index{DataType::String, 1, std::uint64_t(block.size())}, false, scales(1, linear(0, 1, 0))});
    s.raw = block;
    EXPECT_THROW(read(s.build()), FormatError);
}

TEST(TdmsScaling, AChannelWhoseScalesCannotBeAppliedIsLeftOutAndTheOthersRead)
{
    // int16 channels of one group: "bad" names two scales but describes only scale 1,
    // whose input source is the missing scale 0; "sub" has a refused Subtract scale;
    // "ok" a linear scale and "plain" none.
    const std::vector<Property> halfChain =
        scales(2, linear(1, 2, 0, 0));
    const std::vector<Property> subtract = scales(1, {text(sc(0, "Scale_Type"), "Subtract")});
    Segment s;
    // Raw data lies in the order of the objects, two values each: ok 1, 2; bad 3, 4; plain 5, 6;
    // sub 7, 8. A refused channel stands before "plain", so reading 5, 6 there proves that the
    // refused one's bytes are still stepped over.
    for (auto [name, props] : {std::pair{"ok", scales(1, linear(0, 2, 1))}, std::pair{"bad", halfChain},
                               std::pair{"plain", std::vector<Property>{}}, std::pair{"sub", subtract}})
        s.objects.push_back({objectPath("g", name), Index{DataType::I16, 2, 0}, false, props});
    s.raw = values<std::int16_t>({1, 2, 3, 4, 5, 6, 7, 8});
    const File f = read(s.build());
    ASSERT_EQ(f.groups.size(), 1u);
    const std::vector<Channel> &kept = f.groups[0].channels;
    // The sizes are asserted, not just expected, because the lines after them index into the
    // vectors.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "ok");
    EXPECT_EQ(doubles(kept[0].data), std::vector<double>({3, 5}));
    EXPECT_EQ(kept[1].name, "plain");
    EXPECT_EQ(doubles(kept[1].data), std::vector<double>({5, 6}));
    // Refused channels are listed in the order of the file, each with the same text that the
    // exception carries when no channel is left.
    ASSERT_EQ(f.refused.size(), 2u);
    EXPECT_EQ(f.refused[0].group, "g");
    EXPECT_EQ(f.refused[0].channel, "bad");
    EXPECT_EQ(f.refused[0].reason, "TDMS channel /'g'/'bad': NI_Scale[0]_Scale_Type is missing");
    EXPECT_EQ(f.refused[1].reason,
              "TDMS channel /'g'/'sub': scale 0 is of type Subtract, which is not applied: the order of its operands is not settled");
    // Raw, nothing is refused.
    const File raw = read(s.build(), Values::Raw);
    EXPECT_EQ(raw.groups[0].channels.size(), 4u);
    EXPECT_TRUE(raw.refused.empty());
    // With every channel refused nothing is left: the read fails with the first reason.
    try {
        // This channel is alone in its file, so unlike above there is nothing to return beside the
        // refusal.
        read(int16Channel({1, 2}, halfChain));
        ADD_FAILURE() << "read";
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), "TDMS channel /'g'/'c': NI_Scale[0]_Scale_Type is missing");
    }
}

// The first part checks that each channel gets its own scale when samples alternate. The second
// checks that long data comes out complete and in order across two segments.
TEST(TdmsScaling, ScaledChannelsInInterleavedAndLongSegments)
{
    // Interleaved int16 and float32 channels, each with its own scale.
    Segment s;
    s.interleaved = true;
    s.objects.push_back({objectPath("g", "a"), Index{DataType::I16, 3, 0}, false, scales(1, linear(0, 0.001, 0))});
    s.objects.push_back({objectPath("g", "b"), Index{DataType::SingleFloat, 3, 0}, false, scales(1, linear(0, -1, 1))});
    // One row is an int16 followed by a float32, 6 bytes together. Row 1 holds 1000 and 1.0, which
    // become 1000 * 0.001 = 1 and -1 * 1 + 1 = 0.
    for (int i = 0; i < 3; ++i)
        s.raw += values<std::int16_t>({std::int16_t(1000 * i)}) + values<float>({float(i)});
    const File f = read(s.build());
    EXPECT_EQ(doubles(f.groups[0].channels[0].data), std::vector<double>({0, 1, 2}));
    EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({1, 0, -1}));

    // Long enough to be scaled in many blocks on several threads, in two segments.
    const std::uint64_t n = 3'000'017;
    std::vector<std::int16_t> raw(n);
    // 7919 is odd, so any 65536 values in a row contain each int16 exactly once, and neighbours
    // differ widely. The arithmetic is unsigned: for i = 0 the subtraction wraps around, and the
    // narrowing to int16 yields -32768 as intended.
    for (std::uint64_t i = 0; i < n; ++i)
        raw[i] = std::int16_t(i * 7919 % 65536 - 32768);
    const std::vector<Property> poly = scales(1, {text(sc(0, "Scale_Type"), "Polynomial"), whole(sc(0, "Polynomial_Coefficients_Size"), 2),
                                                  num(sc(0, "Polynomial_Coefficients[0]"), 0.25), num(sc(0, "Polynomial_Coefficients[1]"), 0.5)});
    Segment a, b;
    const std::uint64_t first = n / 3;
    a.objects.push_back({objectPath("g", "c"), Index{DataType::I16, first, 0}, false, poly});
    a.raw = values<std::int16_t>(std::vector<std::int16_t>(raw.begin(), raw.begin() + qsizetype(first)));
    // The second segment continues the object list of the first. It gives the channel a new count
    // but no properties, so the scales stated in the first segment have to go on applying.
    b.newObjList = false;
    b.objects.push_back({objectPath("g", "c"), Index{DataType::I16, n - first, 0}, false, {}});
    b.raw = values<std::int16_t>(std::vector<std::int16_t>(raw.begin() + qsizetype(first), raw.end()));
    const File big = read(a.build() + b.build());
    const std::span<const double> got = only(big).data.span<double>();
    ASSERT_EQ(got.size(), n);
    // Mismatches are counted and checked once, which keeps a failure from printing up to three
    // million lines. Exact comparison is fair because 0.25 + 0.5 * x has no rounding error for an
    // int16 x.
    std::uint64_t wrong = 0;
    for (std::uint64_t i = 0; i < n; ++i)
        wrong += got[i] != 0.25 + 0.5 * raw[i];
    EXPECT_EQ(wrong, 0u);
}

// ---- DAQmx raw data -------------------------------------------------------------------

namespace {

// DAQmx channel "/'t'/'<name>'" with its scalers, raw buffer widths and properties.
Object daqmxChannel(const QString &name, std::uint64_t count, std::vector<Scaler> scalers, std::vector<std::uint32_t> widths,
                    std::vector<Property> props = {}, bool digital = false)
{
    // DaqmxIndex takes the place of the ordinary Index, which stays empty. A scaler is written as
    // type, raw buffer, offset within that buffer's sample, and scale id; the offset counts bytes,
    // or bits when digital is set. The widths are the bytes per sample of each raw buffer, and
    // every channel of a segment has to state the same ones.
    Object o{objectPath("t", name), std::nullopt, false, std::move(props), DaqmxIndex{count, std::move(scalers), std::move(widths), digital}};
    return o;
}

// The scales a DAQmx AI channel carries: scale 0 is its scaler, scale 1 a polynomial
// of it.
std::vector<Property> daqmxVolts(double c0, double c1)
{
    // Two scales are announced but only scale 1 is described. That is valid here because the
    // scaler with scale id 0 supplies scale 0; an ordinary channel with the same gap is refused.
    // With c0 = 0.5 and c1 = 0.001, a raw 100 becomes 0.6.
    return scales(2, {text(sc(1, "Scale_Type"), "Polynomial"), whole(sc(1, "Polynomial_Coefficients_Size"), 2),
                      num(sc(1, "Polynomial_Coefficients[0]"), c0), num(sc(1, "Polynomial_Coefficients[1]"), c1),
                      prop<std::uint32_t>(sc(1, "Polynomial_Input_Source"), DataType::U32, 0)});
}

} // namespace

// Both layouts have to give the same values; only the widths, the second channel's scaler and the
// order of the bytes differ.
TEST(TdmsDaqmx, OneScalerPerChannelInterleavedAndContiguous)
{
    // Interleaved: one raw buffer of 4 bytes per sample, an int16 for each channel.
    // Contiguous: each channel in a raw buffer of its own.
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one buffer" : "a buffer each");
        Segment s;
        const std::vector<std::uint32_t> widths = shared ? std::vector<std::uint32_t>{4} : std::vector<std::uint32_t>{2, 2};
        s.objects.push_back(daqmxChannel("ai0", 3, {{3, 0, 0, 0}}, widths, daqmxVolts(0.5, 0.001)));
        // In the shared buffer ai1 sits at byte 2, behind ai0's int16. With a buffer each it is
        // buffer 1 at byte 0.
        s.objects.push_back(daqmxChannel("ai1", 3, {{3, shared ? 0u : 1u, shared ? 2u : 0u, 0}}, widths));
        const std::vector<std::int16_t> a{100, -200, 300}, b{7, 8, 9};
        // The index describes 3 samples and the raw data is written twice, so the reader has to
        // work out from the size that there are two chunks, giving 6 values per channel.
        for (int chunk = 0; chunk < 2; ++chunk) {
            if (shared) {
                for (int i = 0; i < 3; ++i)
                    s.raw += values<std::int16_t>({a[size_t(i)], b[size_t(i)]});
            } else {
                s.raw += values<std::int16_t>(a) + values<std::int16_t>(b);
            }
        }
        const File f = read(s.build());
        const Group &g = f.groups.at(0);
        EXPECT_TRUE(g.channels[0].scaled);
        expectNear(doubles(g.channels[0].data), {0.6, 0.3, 0.8, 0.6, 0.3, 0.8}, 1e-12);
        // No scales: the scaler's own values.
        EXPECT_FALSE(g.channels[1].scaled);
        // The channel goes on reporting the DAQmx type; the type of its values comes from the
        // scaler.
        EXPECT_EQ(g.channels[1].dataType, DataType::DAQmxRawData);
        EXPECT_EQ(g.channels[1].data.dtype(), DType::Int16);
        EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({7, 8, 9, 7, 8, 9}));
    }
}

TEST(TdmsDaqmx, SeveralScalersAndSegments)
{
    // Scaler 0: an int32 in buffer 1 (8 bytes a sample, at byte 4); scaler 1: a uint16
    // in buffer 0 (2 bytes a sample). Scale 2 adds them.
    const std::vector<Property> sum = scales(3, {text(sc(2, "Scale_Type"), "Add"),
                                                 prop<std::uint32_t>(sc(2, "Add_Left_Operand_Input_Source"), DataType::U32, 0),
                                                 prop<std::uint32_t>(sc(2, "Add_Right_Operand_Input_Source"), DataType::U32, 1)});
    // A chunk holds all samples of buffer 0, then all of buffer 1. The -1 fills bytes 0 to 3 of
    // each 8-byte sample, so a reader that ignores the scaler's offset of 4 gets -1 instead of the
    // value.
    auto chunk = [](std::vector<std::uint16_t> low, std::vector<std::int32_t> high) {
        QByteArray b = values<std::uint16_t>(low);
        for (std::int32_t v : high)
            b += values<std::int32_t>({-1, v});
        return b;
    };
    QByteArray file;
    {
        Segment s;
        // The scaler with scale id 0 lies in buffer 1 and the one with id 1 in buffer 0, so scale
        // ids and buffer numbers cannot be mistaken for each other unnoticed.
        s.objects.push_back(daqmxChannel("x", 2, {{5, 1, 4, 0}, {2, 0, 0, 1}}, {2, 8}, sum));
        s.raw = chunk({1, 2}, {1000, 2000}) + chunk({3, 4}, {3000, 4000});
        file += s.build();
    }
    {   // the index reused
        Segment s;
        s.newObjList = false;
        // The flag stands for "same index as before": neither scalers, widths nor scales are
        // repeated, and all of them have to carry over from the first segment.
        s.objects.push_back({objectPath("t", "x"), std::nullopt, true, {}});
        s.raw = chunk({5, 6}, {5000, 6000});
        file += s.build();
    }
    {   // no metadata at all
        Segment s;
        s.newObjList = false;
        // The segment is raw data only, so the objects and their indexes come entirely from the
        // segments before it. Its first sum is -7000 + 7 = -6993.
        s.metadata = false;
        s.raw = chunk({7, 8}, {-7000, -8000});
        file += s.build();
    }
    // A copy, because the File is a temporary and a reference into it would dangle after this
    // line.
    const Channel scaled = only(read(file));
    EXPECT_EQ(doubles(scaled.data), std::vector<double>({1001, 2002, 3003, 4004, 5005, 6006, -6993, -7992}));

    const Channel raw = only(read(file, Values::Raw));
    // Raw, the two scalers have no single value per sample. They are returned separately in
    // scalers, each with its own type, and data stays empty.
    ASSERT_EQ(raw.scalers.size(), 2u);
    EXPECT_EQ(raw.scalers[0].scaleId, 0u);
    EXPECT_EQ(raw.scalers[0].data.dtype(), DType::Int32);
    EXPECT_EQ(doubles(raw.scalers[0].data), std::vector<double>({1000, 2000, 3000, 4000, 5000, 6000, -7000, -8000}));
    EXPECT_EQ(raw.scalers[1].data.dtype(), DType::UInt16);
    EXPECT_EQ(doubles(raw.scalers[1].data), std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(raw.data.empty());

    // Several scalers and nothing that says how they make one value.
    Segment bare;
    // The same scalers without properties. A lone scaler can stand for the channel by itself, as
    // ai1 does above, but two cannot.
    bare.objects.push_back(daqmxChannel("x", 1, {{5, 1, 4, 0}, {2, 0, 0, 1}}, {2, 8}));
    bare.raw = chunk({1}, {2});
    try {
        read(bare.build());
        ADD_FAILURE() << "read";
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), "TDMS channel /'t'/'x' holds DAQmx raw data of 2 scalers and no scales that combine them");
    }
}

TEST(TdmsDaqmx, ManyScalersSummed)
{
    // 1000 uint16 scalers in one raw buffer, summed by 999 Add scales that each take
    // a scaler first: every scaler is read before the first sum, so the chain holds
    // 1000 blocks at once.
    constexpr std::uint32_t k = 1000;
    std::vector<Scaler> scalers;
    // Scaler j is the uint16 at byte 2 * j and provides scale j, so scales 0 to 999 are taken and
    // the Add scales start at 1000.
    for (std::uint32_t j = 0; j < k; ++j)
        scalers.push_back({2, 0, 2 * j, j});
    std::vector<Property> props;
    // The Add scales are numbered downwards from 1998 to 1000. Scale 1998 adds scaler 0 and scale
    // 1997, and so on down to scale 1000 (j = 998), which has no sum left to take and adds scalers
    // 998 and 999.
    for (std::uint32_t j = 0; j + 1 < k; ++j) {
        const int n = int(2 * k - 2 - j);
        props.push_back(text(sc(n, "Scale_Type"), "Add"));
        props.push_back(prop<std::uint32_t>(sc(n, "Add_Left_Operand_Input_Source"), DataType::U32, j));
        props.push_back(prop<std::uint32_t>(sc(n, "Add_Right_Operand_Input_Source"), DataType::U32, j + 1 == k - 1 ? k - 1 : std::uint32_t(n - 1)));
    }
    Segment s;
    s.objects.push_back(daqmxChannel("sum", 3, scalers, {2 * k}, scales(int(2 * k - 1), props)));
    // Sample i holds j + i for each scaler j, so its sum is 499500 + 1000 * i.
    for (std::uint16_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < k; ++j)
            s.raw += values<std::uint16_t>({std::uint16_t(j + i)});
    EXPECT_EQ(doubles(only(read(s.build())).data), std::vector<double>({499500, 500500, 501500}));
}

TEST(TdmsDaqmx, DigitalLines)
{
    // Lines 0, 3 and 9 of a 2-byte port sample (bit offsets into the sample).
    Segment s;
    // The three channels share one 2-byte buffer and differ only in the bit they pick. Bit 9 lies
    // in the second byte, so the offset has to reach beyond the first.
    for (auto [name, bit] : {std::pair{"l0", 0u}, std::pair{"l3", 3u}, std::pair{"l9", 9u}})
        s.objects.push_back(daqmxChannel(name, 4, {{0, 0, bit, 0}}, {2}, {}, true));
    // 0x0209 has bits 0, 3 and 9 set, so all lines read 1. 0xFFF6 has bits 0 and 3 clear and bit 9
    // set, which gives 0, 0, 1.
    s.raw = values<std::uint16_t>({0x0001, 0x0008, 0x0209, 0xFFF6});
    const File f = read(s.build());
    const Group &g = f.groups.at(0);
    EXPECT_EQ(doubles(g.channels[0].data), std::vector<double>({1, 0, 1, 0}));
    EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({0, 1, 1, 0}));
    EXPECT_EQ(doubles(g.channels[2].data), std::vector<double>({0, 0, 1, 1}));
}

TEST(TdmsDaqmx, IncompleteLastSegment)
{
    // Two buffers per chunk; the file stops inside the second buffer of the second
    // chunk: only the samples that every buffer holds are read.
    Segment s;
    // Leaves the segment's length unstated, so the reader has to take it from the end of the file.
    s.unsetNextOffset = true;
    s.objects.push_back(daqmxChannel("a", 2, {{3, 0, 0, 0}}, {2, 2}));
    s.objects.push_back(daqmxChannel("b", 2, {{3, 1, 0, 0}}, {2, 2}));
    // A chunk is 8 bytes: two samples of a, then two of b. The second chunk is 3, 4 and only 30,
    // so the 4 is present in the file but dropped, because b has no sample to go with it.
    s.raw = values<std::int16_t>({1, 2, 10, 20, 3, 4, 30});
    const File f = read(s.build());
    EXPECT_FALSE(f.complete);
    EXPECT_EQ(doubles(f.groups[0].channels[0].data), std::vector<double>({1, 2, 3}));
    EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({10, 20, 30}));
}

TEST(TdmsDaqmx, BrokenIndexesAreRefused)
{
    // 16 zero bytes are enough for two samples of the widest buffer used with it (8 bytes), so the
    // data is not too short and the index is what gets refused.
    auto one = [](Object o) {
        Segment s;
        s.objects.push_back(std::move(o));
        s.raw = QByteArray(16, '\0');
        return s.build();
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // In the first case an int16 at byte 1 would end at byte 3 of a sample 2 bytes wide. In the
    // second, buffer 1 is named while only buffer 0 has a width.
    std::vector<Case> cases = {
        {"scaler past its buffer's width", one(daqmxChannel("a", 2, {{3, 0, 1, 0}}, {2}))},
        {"buffer that is not there", one(daqmxChannel("a", 2, {{3, 1, 0, 0}}, {2}))},
        {"unknown DAQmx type", one(daqmxChannel("a", 2, {{42, 0, 0, 0}}, {8}))},
        {"no scaler", one(daqmxChannel("a", 2, {}, {2}))},
        {"two scalers of one scale id", one(daqmxChannel("a", 2, {{3, 0, 0, 0}, {3, 0, 2, 0}}, {4}))},
        {"digital line of floats", one(daqmxChannel("a", 2, {{9, 0, 0, 0}}, {8}, {}, true))},
    };
    {
        Segment s;
        s.objects.push_back(daqmxChannel("a", 2, {{3, 0, 0, 0}}, {4}));
        // Each channel is consistent by itself; the conflict is that one says 4 bytes per sample
        // for buffer 0 and the other 6.
        s.objects.push_back(daqmxChannel("b", 2, {{3, 0, 2, 0}}, {6}));
        s.raw = QByteArray(24, '\0');
        cases.push_back({"channels describing the buffers differently", s.build()});
    }
    {
        Segment s;
        s.objects.push_back(daqmxChannel("a", 2, {{3, 0, 0, 0}}, {2}));
        // The raw data has the right size for both channels (4 + 4 bytes), so it is the mixture of
        // DAQmx and ordinary channels in one segment that is refused.
        s.objects.push_back({objectPath("t", "b"), Index{DataType::I16, 2, 0}, false, {}});
        s.raw = QByteArray(8, '\0');
        cases.push_back({"DAQmx beside other raw data", s.build()});
    }
    {
        Segment s1, s2;
        s1.objects.push_back(daqmxChannel("a", 1, {{3, 0, 0, 0}}, {2}));
        s1.raw = QByteArray(2, '\0');
        // The same channel goes from int16 to int32 between segments. Its values form one array of
        // one type, so the second segment cannot be appended.
        s2.objects.push_back(daqmxChannel("a", 1, {{5, 0, 0, 0}}, {4}));
        s2.raw = QByteArray(4, '\0');
        cases.push_back({"scalers changing", s1.build() + s2.build()});
    }
    // Only the exception's type is checked here; the case name in the output tells which index was
    // accepted.
    for (const Case &c : cases)
        EXPECT_THROW(read(c.bytes), FormatError) << c.what;

    // Cut anywhere, a DAQmx file gives an error or a part of its values.
    Segment s;
    s.objects.push_back(daqmxChannel("a", 3, {{3, 0, 0, 0}, {5, 1, 0, 1}}, {2, 4}, scales(3, {text(sc(2, "Scale_Type"), "Add"),
        prop<std::uint32_t>(sc(2, "Add_Left_Operand_Input_Source"), DataType::U32, 0),
        prop<std::uint32_t>(sc(2, "Add_Right_Operand_Input_Source"), DataType::U32, 1)})));
    s.raw = values<std::int16_t>({1, 2, 3}) + values<std::int32_t>({10, 20, 30});
    // From here to the end of the test this name hides the helper whole().
    const QByteArray whole = s.build();
    // Shows first that the uncut file reads correctly (1 + 10 = 11), so the cuts below start from
    // valid data.
    EXPECT_EQ(doubles(only(read(whole)).data), std::vector<double>({11, 22, 33}));
    // Tries every shorter length from 0 up, so cuts fall in the segment's header, its metadata and
    // its raw data. A FormatError is fine; another exception fails the test, as do more than the 3
    // values written.
    for (int cut = 0; cut < whole.size(); ++cut) {
        try {
            const File f = read(whole.left(cut));
            // A cut file may be read without error and still hold no channel, and only() needs
            // one.
            if (!f.groups.empty() && !f.groups[0].channels.empty()) {
                EXPECT_LE(only(f).data.size(), 3u);
            }
        } catch (const FormatError &) {
        }
    }
}
