/*
 * Turns a channel's scaling properties into a list of steps and runs that list over the raw
 * samples. ChainReader starts at the last scale and follows input sources back to raw data,
 * appending a step only once its inputs have theirs, so list order is a valid running order and
 * the wanted scale ends up last. evaluate() relies on both facts: it assigns scratch slots from
 * the last use of each step, then calls apply() step by step for each block of samples. Property
 * errors are raised while the chain is read, before samples are touched; a formula without a
 * solution for a sample yields NaN there.
 */
#include "tdms/scaling.h"

#include "core/errors.h"
#include "tdms/parallel.h"
#include "tdms/tdms.h"
#include "tdms/thermocouple.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

namespace velmora::tdms {

namespace {

constexpr qint64 kRawSource = 0xFFFFFFFF;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Op { Input, Linear, Polynomial, Table, Rtd, Thermistor, Strain, Thermocouple, Add };

// One step of a channel's chain: its values are a function of its inputs' values at
// the same sample, so the chain runs block by block.
struct Step {
    Op op = Op::Input;
    // Borrowed from the channel, which must outlive the steps.
    const NdArray *input = nullptr;   // Op::Input: raw values
    // Indices into the step list, lower than the step's own; -1 means unused. Only Op::Add fills
    // the second.
    int from[2] = {-1, -1};           // steps whose values it takes
    std::vector<double> c;            // its parameters (see apply)
    // For Op::Table this is the number of points, which tells where the x values in c end and the
    // y values begin.
    int mode = 0;                     // a configuration or type code
};

// Strain gauge bridges (DAQmx codes).
constexpr int kFullBridgeI = 10183, kFullBridgeII = 10184, kFullBridgeIII = 10185;
constexpr int kHalfBridgeI = 10188, kHalfBridgeII = 10189;
constexpr int kQuarterBridgeI = 10271, kQuarterBridgeII = 10272;
// Excitation kinds of a thermistor (DAQmx codes).
constexpr int kCurrentExcitation = 10134, kVoltageExcitation = 10322;

// Reads the scales a channel's properties describe into steps, inputs first.
class ChainReader {
public:
    ChainReader(const Channel &ch, const QString &where) : ch_(ch), props_(ch.properties), where_(where) {}

    // Good for one call, since the steps are moved out at the end. An empty result means the raw
    // values stand as they are; a description that cannot be applied throws instead.
    std::optional<std::vector<Step>> read()
    {
        // A channel that never held values has nothing to scale.
        if (!props_.contains("NI_Number_Of_Scales") || ch_.dataType == DataType::Void)
            return std::nullopt;
        // A missing status counts as unscaled; a present one must be one of the two known texts.
        if (props_.contains("NI_Scaling_Status")) {
            const Value &status = props_.at("NI_Scaling_Status");
            if (status.isText() && status.toString() == QLatin1String("scaled"))
                return std::nullopt;
            if (!status.isText() || status.toString() != QLatin1String("unscaled"))
                fail(QStringLiteral("NI_Scaling_Status %1 is neither \"scaled\" nor \"unscaled\"").arg(props_.at("NI_Scaling_Status").repr()));
        }
        count_ = integer("NI_Number_Of_Scales");
        if (count_ < 0)
            fail(QStringLiteral("NI_Number_Of_Scales is negative"));
        if (count_ == 0)
            return std::nullopt;
        // Tested only after the count, so a text or time channel that states zero scales passes
        // through without an error.
        if (ch_.dataType == DataType::String || ch_.dataType == DataType::TimeStamp || ch_.dataType == DataType::Boolean
            || ch_.dataType == DataType::ComplexSingleFloat || ch_.dataType == DataType::ComplexDoubleFloat)
            fail(QStringLiteral("its values cannot be scaled (data type 0x%1)").arg(unsigned(ch_.dataType), 0, 16));
        resolve(count_ - 1);
        return std::move(steps_);
    }

private:
    // A scale being read, with the scales it waits for.
    struct Frame {
        qint64 scale;
        Step step;
        std::vector<qint64> inputs;
        // Counts the inputs already resolved, and so is also the index in step.from that the next
        // finished input fills.
        size_t next = 0;
    };

    [[noreturn]] void fail(const QString &what) const
    {
        throw FormatError(QStringLiteral("TDMS channel %1: %2").arg(where_, what));
    }
    static QString key(qint64 n, const QString &name) { return QStringLiteral("NI_Scale[%1]_%2").arg(n).arg(name); }

    double number(const QString &name) const
    {
        if (!props_.contains(name))
            fail(QStringLiteral("%1 is missing").arg(name));
        const Value &v = props_.at(name);
        if (!v.isNumber())
            fail(QStringLiteral("%1 is not a number").arg(name));
        return v.toDouble();
    }
    qint64 integer(const QString &name) const
    {
        const double x = number(name);
        // The limit lies just below 2^53 (about 9.007e15), up to which a double holds every whole
        // number exactly. NaN and infinity fail the first test, so the cast below is always
        // defined.
        if (!std::isfinite(x) || x != std::floor(x) || std::abs(x) > 9.0e15)
            fail(QStringLiteral("%1 is not a whole number").arg(name));
        return qint64(x);
    }
    std::vector<double> numbers(qint64 n, const QString &name) const
    {
        const qint64 size = integer(key(n, name + QStringLiteral("_Size")));
        // Each entry needs a property of its own, so a larger size cannot be true. Checking it
        // here stops a huge claimed size before the loop starts.
        if (size < 1 || size > props_.size())
            fail(QStringLiteral("%1 is %2, not a count of the properties present").arg(key(n, name + QStringLiteral("_Size"))).arg(size));
        std::vector<double> v;
        for (qint64 i = 0; i < size; ++i)
            v.push_back(number(key(n, QStringLiteral("%1[%2]").arg(name).arg(i))));
        return v;
    }
    // The scale (or kRawSource) an input source property names.
    qint64 source(qint64 n, const QString &name) const
    {
        // Looks for the type's own property first, then for the general one: for scale 2 of type
        // Linear, NI_Scale[2]_Linear_Input_Source, then NI_Scale[2]_Input_Source. If neither
        // exists the scale takes raw values. The operands of Add skip the general name, as it
        // could not tell left from right.
        QString k = key(n, name);
        if (!props_.contains(k)) {
            k = key(n, QStringLiteral("Input_Source"));
            if (name.endsWith(QLatin1String("Operand_Input_Source")) || !props_.contains(k))
                return kRawSource;
        }
        const qint64 s = integer(k);
        if (s == kRawSource || s == -1)
            return kRawSource;
        if (s < 0 || s >= count_)
            fail(QStringLiteral("%1 is %2, which is no scale of the %3").arg(k).arg(s).arg(count_));
        return s;
    }

    static int wiresLead(qint64 wires)
    {
        switch (wires) {
        case 2: return 2;   // both leads are in the measured resistance
        case 3: return 1;
        case 4: return 0;
        default: return -1;
        }
    }
    double leadTotal(qint64 n, const QString &prefix) const
    {
        const QString k = key(n, prefix + QStringLiteral("_Resistance_Configuration"));
        const int leads = wiresLead(integer(k));
        if (leads < 0)
            fail(QStringLiteral("%1 is %2, not 2, 3 or 4 wires").arg(k).arg(integer(k)));
        // With 0.5 ohm per lead, 2 wires give 1.0, 3 wires 0.5 and 4 wires 0. The lead resistance
        // property is required even with 4 wires.
        return leads * number(key(n, prefix + QStringLiteral("_Lead_Wire_Resistance")));
    }

    // Scale n read from its properties, and the scales its values come from.
    Frame readScale(qint64 n) const
    {
        Frame f{n, Step(), {}, 0};
        // leaf() has already found this property; readScale() must not be called for a scale
        // without it.
        const Value &typeValue = props_.at(key(n, QStringLiteral("Scale_Type")));
        if (!typeValue.isText())
            fail(QStringLiteral("%1 is not a text").arg(key(n, QStringLiteral("Scale_Type"))));
        const QString type = typeValue.toString();
        Step &s = f.step;
        // Parameter names carry the type as prefix, for example NI_Scale[0]_Linear_Slope.
        auto p = [&](const QString &name) { return number(key(n, type + QLatin1Char('_') + name)); };
        if (type == QLatin1String("Linear")) {
            s.op = Op::Linear;
            s.c = {p("Slope"), p("Y_Intercept")};
        } else if (type == QLatin1String("Polynomial")) {
            s.op = Op::Polynomial;
            s.c = numbers(n, QStringLiteral("Polynomial_Coefficients"));
        } else if (type == QLatin1String("Table")) {
            s.op = Op::Table;
            std::vector<double> x = numbers(n, QStringLiteral("Table_Pre_Scaled_Values"));
            std::vector<double> y = numbers(n, QStringLiteral("Table_Scaled_Values"));
            if (x.size() != y.size())
                fail(QStringLiteral("scale %1 has %2 pre-scaled and %3 scaled values").arg(n).arg(x.size()).arg(y.size()));
            // tableValue() searches rising x values, so a falling table is turned round together
            // with its y values: x {5, 3, 1} with y {10, 20, 30} becomes {1, 3, 5} with {30, 20,
            // 10}, the same curve.
            if (x.size() > 1 && x.front() > x.back()) {
                std::reverse(x.begin(), x.end());
                std::reverse(y.begin(), y.end());
            }
            // Equal neighbours are refused too, because interpolation divides by their difference.
            // Writing the test as !(a > b) makes any failed comparison count as an error.
            for (size_t i = 0; i < x.size(); ++i)
                if (!std::isfinite(x[i]) || (i > 0 && !(x[i] > x[i - 1])))
                    fail(QStringLiteral("the pre-scaled values of scale %1 do not rise or fall steadily").arg(n));
            s.mode = int(x.size());
            s.c = std::move(x);
            s.c.insert(s.c.end(), y.begin(), y.end());
        } else if (type == QLatin1String("RTD")) {
            s.op = Op::Rtd;
            s.c = {p("Current_Excitation"), p("R0_Nominal_Resistance"), p("A"), p("B"), p("C"), leadTotal(n, type)};
            // These are divisors in rtdCelsius(): the excitation, R0, and A when B is zero or B
            // otherwise.
            if (s.c[0] == 0 || s.c[1] == 0 || (s.c[2] == 0 && s.c[3] == 0))
                fail(QStringLiteral("scale %1 has a zero excitation, R0 or A and B").arg(n));
        } else if (type == QLatin1String("Thermistor")) {
            s.op = Op::Thermistor;
            const QString k = key(n, QStringLiteral("Thermistor_Excitation_Type"));
            const qint64 excitation = integer(k);
            if (excitation != kCurrentExcitation && excitation != kVoltageExcitation)
                fail(QStringLiteral("%1 is %2, neither current (10134) nor voltage (10322)").arg(k).arg(excitation));
            s.mode = int(excitation);
            // The order here is the one thermistorTemperature() indexes by. The reference resistor
            // belongs to the voltage divider only, so it is not asked for under current
            // excitation.
            s.c = {p("Excitation_Value"), excitation == kVoltageExcitation ? p("R1_Reference_Resistance") : 0.0,
                   leadTotal(n, type), p("A"), p("B"), p("C"), p("Temperature_Offset")};
        } else if (type == QLatin1String("Strain")) {
            s.op = Op::Strain;
            const QString k = key(n, QStringLiteral("Strain_Configuration"));
            const qint64 config = integer(k);
            // Every code in this set has a case in strain(). A code added here without a formula
            // there would give a strain of zero instead of an error.
            static const std::set<qint64> known{kFullBridgeI, kFullBridgeII, kFullBridgeIII, kHalfBridgeI, kHalfBridgeII,
                                                kQuarterBridgeI, kQuarterBridgeII};
            if (!known.count(config))
                fail(QStringLiteral("%1 is %2, no strain gauge bridge").arg(k).arg(config));
            s.mode = int(config);
            s.c = {p("Poisson_Ratio"), p("Gage_Resistance"), p("Lead_Wire_Resistance"), p("Initial_Bridge_Voltage"),
                   p("Gage_Factor"), p("Bridge_Shunt_Calibration_Gain_Adjustment"), p("Voltage_Excitation")};
            if (s.c[4] == 0 || s.c[6] == 0 || s.c[1] == 0)
                fail(QStringLiteral("scale %1 has a zero gage factor, gage resistance or excitation").arg(n));
        } else if (type == QLatin1String("Thermocouple")) {
            s.op = Op::Thermocouple;
            const QString k = key(n, QStringLiteral("Thermocouple_Type"));
            const auto tc = thermocoupleType(integer(k));
            if (!tc)
                fail(QStringLiteral("%1 is %2, no thermocouple type").arg(k).arg(integer(k)));
            s.mode = int(*tc);
            const QString dk = key(n, QStringLiteral("Thermocouple_Scale_Direction"));
            // A missing direction means 0, voltage to temperature; 1 is temperature to voltage.
            const qint64 direction = props_.contains(dk) ? integer(dk) : 0;
            if (direction != 0 && direction != 1)
                fail(QStringLiteral("%1 is %2, neither 0 nor 1").arg(dk).arg(direction));
            s.c = {double(direction)};
        } else if (type == QLatin1String("Add")) {
            s.op = Op::Add;
            // Add has two inputs and returns here; the other applied types leave the branch and
            // get their single input below.
            f.inputs = {source(n, QStringLiteral("Add_Left_Operand_Input_Source")),
                        source(n, QStringLiteral("Add_Right_Operand_Input_Source"))};
            return f;
        } else if (type == QLatin1String("Subtract")) {
            fail(QStringLiteral("scale %1 is of type Subtract, which is not applied: the order of its operands is not settled").arg(n));
        } else if (type == QLatin1String("Reciprocal")) {
            fail(QStringLiteral("scale %1 is of type Reciprocal, which is not applied: its properties are not described").arg(n));
        } else if (type == QLatin1String("AdvancedAPI") || type == QLatin1String("Advanced API")) {
            fail(QStringLiteral("scale %1 is of type %2, which is not applied: its formula is not in the file").arg(n).arg(type));
        } else {
            fail(QStringLiteral("scale %1 is of the unknown type \"%2\"").arg(n).arg(type));
        }
        f.inputs = {source(n, type + QStringLiteral("_Input_Source"))};
        return f;
    }

    // The raw values a step reads: the channel's, or one DAQmx scaler's.
    int inputStep(const NdArray &values)
    {
        Step s;
        s.op = Op::Input;
        s.input = &values;
        steps_.push_back(std::move(s));
        return int(steps_.size()) - 1;
    }

    // The step of a scale whose values need no other scale, or -1.
    int leaf(qint64 n)
    {
        const bool daqmx = ch_.dataType == DataType::DAQmxRawData;
        if (n == kRawSource) {
            // With several scalers nothing tells which one "the raw values" means, so the channel
            // is refused rather than read from an arbitrary one.
            if (daqmx && ch_.scalers.size() != 1)
                fail(QStringLiteral("a scale takes the raw values, but there are %1 DAQmx scalers").arg(ch_.scalers.size()));
            return inputStep(daqmx ? ch_.scalers.front().data : ch_.data);
        }
        // -1 tells resolve() that the scale must be read and its inputs resolved first.
        if (props_.contains(key(n, QStringLiteral("Scale_Type"))))
            return -1;
        // In DAQmx data a scale without a type may stand for a scaler's output: the first scaler
        // whose scaleId equals the scale number supplies the values.
        if (daqmx)
            for (const DaqmxScaler &sc : ch_.scalers)
                if (sc.scaleId == std::uint32_t(n))
                    return inputStep(sc.data);
        fail(QStringLiteral("%1 is missing").arg(key(n, QStringLiteral("Scale_Type"))));
    }

    // Scales are visited depth first with a stack of their own, so that a long
    // chain costs no call depth; a scale met again on the stack is a circle.
    int resolve(qint64 root)
    {
        std::vector<Frame> stack;
        std::set<qint64> open;
        // Returns the step of scale n if it is known or a leaf. Otherwise it pushes a frame for
        // the scale and returns -1, and the loop below delivers the step to the waiting frame
        // later.
        auto start = [&](qint64 n) -> int {
            auto done = done_.find(n);
            if (done != done_.end())
                return done->second;
            if (open.count(n))
                fail(QStringLiteral("the input sources of its scales go round in a circle through scale %1").arg(n));
            const int step = leaf(n);
            if (step >= 0) {
                // Raw data is remembered under kRawSource like any scale, so several scales that
                // read it share one input step.
                done_[n] = step;
                return step;
            }
            stack.push_back(readScale(n));
            open.insert(n);
            return -1;
        };
        // Example: scale 1 adds scale 0 to itself, and scale 0 is Linear on raw data. Frames 1 and
        // 0 are pushed, raw data becomes step 0 and scale 0 step 1, which fills the left operand.
        // The right operand finds scale 0 in done_, and the Add becomes step 2 with from {1, 1}.
        int result = start(root);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next < f.inputs.size()) {
                // start() may push a frame and so move the vector's storage; f must not be used
                // after this call. On -1 the count in next stays put, because the new frame fills
                // that input when it is popped.
                const int step = start(f.inputs[f.next]);
                if (step >= 0)
                    stack.back().step.from[stack.back().next++] = step;
                continue;
            }
            steps_.push_back(std::move(f.step));
            result = int(steps_.size()) - 1;
            done_[f.scale] = result;
            open.erase(f.scale);
            stack.pop_back();
            if (!stack.empty())
                stack.back().step.from[stack.back().next++] = result;
        }
        return result;
    }

    const Channel &ch_;
    const Record &props_;
    QString where_;
    qint64 count_ = 0;
    std::vector<Step> steps_;
    std::map<qint64, int> done_;
};

// ---- the formulas -------------------------------------------------------------------

double rtdCelsius(const std::vector<double> &c, double volts)
{
    // Volts over current is the measured resistance, from which the leads are taken off. With R0 =
    // 100, A = 0.0039, B = 0 and 139 ohm left, the ratio is 1.39 and t = 0.39 / 0.0039 = 100.
    const double r = volts / c[0] - c[5], r0 = c[1], a = c[2], b = c[3], cc = c[4];
    const double ratio = r / r0;
    // Above 0 °C: r / r0 = 1 + A t + B t^2.
    double t;
    if (b == 0) {
        t = (ratio - 1) / a;
    } else {
        const double disc = a * a - 4 * b * (1 - ratio);
        // No real temperature gives this resistance, so the sample becomes NaN and the others go
        // on.
        if (disc < 0)
            return kNaN;
        // For positive A the plus sign picks the root that is 0 at ratio 1, the one on the
        // sensor's curve.
        t = (-a + std::sqrt(disc)) / (2 * b);
    }
    // With C zero the quadratic holds on both sides of 0 °C and is already the answer.
    if (ratio >= 1 || cc == 0)
        return t;
    // Below 0 °C the C term joins: r / r0 = 1 + A t + B t^2 + C (t - 100) t^3,
    // solved by Newton's method from the quadratic's root.
    for (int i = 0; i < 50; ++i) {
        const double f = 1 + a * t + b * t * t + cc * (t - 100) * t * t * t - ratio;
        const double df = a + 2 * b * t + cc * (4 * t * t * t - 300 * t * t);
        if (df == 0)
            return kNaN;
        const double dt = f / df;
        t -= dt;
        // The tolerance is absolute for |t| up to 1 and relative beyond. If 50 rounds do not reach
        // it, the last estimate is returned.
        if (std::abs(dt) < 1e-12 * std::max(1.0, std::abs(t)))
            break;
    }
    return t;
}

double thermistorTemperature(const Step &s, double volts)
{
    const std::vector<double> &c = s.c;
    // Under current excitation this is Ohm's law. Under voltage excitation the thermistor is the
    // lower half of a divider with R1: 5000 ohm, 2.5 V excitation and 0.5 V measured give 5000 *
    // 0.5 / 2 = 1250 ohm.
    double r = s.mode == kCurrentExcitation ? volts / c[0] : c[1] * volts / (c[0] - volts);
    r -= c[2];
    const double l = std::log(r);
    // The Steinhart-Hart equation, which yields kelvin; an offset of 273.15 turns that into °C. A
    // negative resistance has already become NaN in the logarithm.
    return 1.0 / (c[3] + c[4] * l + c[5] * l * l * l) - c[6];
}

double strain(const Step &s, double volts)
{
    const double nu = s.c[0], rg = s.c[1], rl = s.c[2], gf = s.c[4], gain = s.c[5];
    // The change from the unstrained bridge voltage per volt of excitation. A quarter bridge with
    // gage factor 2, 10 V excitation, no initial voltage and no lead resistance that reads 0.001 V
    // has vr = 0.0001 and a strain of about -0.0002.
    const double vr = (volts - s.c[3]) / s.c[6];
    // Corrects for the signal lost in the lead wires; only the quarter and half bridge formulas
    // use it.
    const double leads = 1 + rl / rg;
    double e = 0;
    switch (s.mode) {
    case kQuarterBridgeI:
    case kQuarterBridgeII: e = -4 * vr / (gf * (1 + 2 * vr)) * leads; break;
    case kHalfBridgeI: e = -4 * vr / (gf * ((1 + nu) - 2 * vr * (nu - 1))) * leads; break;
    case kHalfBridgeII: e = -2 * vr / gf * leads; break;
    case kFullBridgeI: e = -vr / gf; break;
    case kFullBridgeII: e = -2 * vr / (gf * (nu + 1)); break;
    case kFullBridgeIII: e = -2 * vr * (nu + 1) / (gf * ((nu + 1) - vr * (nu - 1))); break;
    default: break;
    }
    return e * gain;
}

double tableValue(const Step &s, double x)
{
    const size_t n = size_t(s.mode);
    const double *xs = s.c.data(), *ys = s.c.data() + n;
    // NaN would fail both range tests below and make upper_bound return n, so that ys[i] lay past
    // the table.
    if (std::isnan(x))
        return kNaN;
    // Values outside the table are held at its end points, not extrapolated. A table of one point
    // is therefore a constant, and the interpolation below always has a point on each side.
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];
    const size_t i = size_t(std::upper_bound(xs, xs + n, x) - xs);   // xs[i-1] <= x < xs[i]
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
}

double polynomial(const std::vector<double> &c, double x)
{
    double acc = 0;
    // Horner's scheme, with the coefficients stored from the lowest power up: {1, 2, 3} at x = 2
    // goes 3, 3 * 2 + 2 = 8, 8 * 2 + 1 = 17.
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        acc = acc * x + *it;
    return acc;
}

// y[0, m) from the inputs' values (which may be y itself) for the samples from `at`.
void apply(const Step &s, const double *x, const double *x2, double *y, size_t m, size_t at)
{
    // Each sample is read before its own place is written and no other sample is needed, which is
    // what allows y to be the input's block.
    const auto each = [&](auto f) {
        for (size_t j = 0; j < m; ++j)
            y[j] = f(x[j]);
    };
    switch (s.op) {
    case Op::Input:
        visitDType(s.input->dtype(), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // Only the raw array is indexed from the channel's start; x, x2 and y already point at
            // the block. Integers of 64 bits beyond 2^53 are rounded by the conversion.
            const T *src = static_cast<const T *>(s.input->rawData()) + at;
            for (size_t j = 0; j < m; ++j)
                y[j] = double(src[j]);
        });
        return;
    case Op::Linear: {
        const double slope = s.c[0], intercept = s.c[1];
        each([&](double v) { return v * slope + intercept; });
        return;
    }
    case Op::Polynomial: each([&](double v) { return polynomial(s.c, v); }); return;
    case Op::Table: each([&](double v) { return tableValue(s, v); }); return;
    case Op::Rtd: each([&](double v) { return rtdCelsius(s.c, v); }); return;
    case Op::Thermistor: each([&](double v) { return thermistorTemperature(s, v); }); return;
    case Op::Strain: each([&](double v) { return strain(s, v); }); return;
    case Op::Thermocouple: {
        const auto type = ThermocoupleType(s.mode);
        // The thermocouple functions work in millivolts, the chain in volts, hence the factors:
        // 0.001 V goes in as 1 mV.
        if (s.c[0] == 0)
            each([&](double v) { return thermocoupleCelsius(type, v * 1e3); });
        else
            each([&](double v) { return thermocoupleMillivolts(type, v) * 1e-3; });
        return;
    }
    case Op::Add:
        for (size_t j = 0; j < m; ++j)
            y[j] = x[j] + x2[j];
        return;
    }
}

// Runs the steps over blocks of samples on several threads. Each step's block lives
// in a slot of a small scratch area until its last reader has run, and a step whose
// input ends with it writes over that input; the last step writes the result.
NdArray evaluate(const std::vector<Step> &steps, size_t n)
{
    const int last = int(steps.size()) - 1;
    // Steps are walked in order, so the last reader to write its index wins.
    std::vector<int> lastUse(steps.size(), -1);
    for (int i = 0; i <= last; ++i)
        for (int f : steps[size_t(i)].from)
            if (f >= 0)
                lastUse[size_t(f)] = i;
    std::vector<int> slot(steps.size(), -1);
    std::vector<int> free;
    int slotCount = 0;
    for (int i = 0; i <= last; ++i) {
        const Step &s = steps[size_t(i)];
        for (int k = 0; k < 2; ++k) {
            const int f = s.from[k];
            // An Add of one step to itself must release that slot once; released twice, it would
            // be handed to two steps whose values are both still needed.
            if (f >= 0 && lastUse[size_t(f)] == i && (k == 0 || f != s.from[0]))
                free.push_back(slot[size_t(f)]);
        }
        // The last step writes straight into the result and needs no slot, so a chain of one step
        // has slotCount 0.
        if (i == last)
            break;
        // Inputs were released just above, so a step can take over its own input's slot. A plain
        // chain of Input, Linear and Polynomial gets by with one slot.
        if (free.empty()) {
            slot[size_t(i)] = slotCount++;
        } else {
            slot[size_t(i)] = free.back();
            free.pop_back();
        }
    }
    NdArray out = detail::freshArray(DType::Float64, {n});
    double *result = out.mutableData<double>();
    // Blocks of 2048 samples, fewer when a chain holds many blocks at once (many
    // DAQmx scalers read before the scales that take them), so that the scratch area
    // of a thread stays within 8 MB whatever the file says.
    constexpr size_t kScratchBytes = size_t(8) << 20;
    // 8 MB hold 1048576 doubles, so up to 512 slots keep the full 2048 samples, while 1024 slots
    // get blocks of 1024.
    const size_t block = std::clamp<size_t>(kScratchBytes / sizeof(double) / size_t(std::max(1, slotCount)), 1, 2048);
    // A job covers about 65536 samples: 32 blocks of 2048. For 100000 samples that makes 49 blocks
    // in 2 jobs.
    const size_t blocksPerJob = std::max<size_t>(1, 65536 / block);
    const size_t blocks = (n + block - 1) / block;
    std::vector<std::vector<double>> scratch(detail::kThreads);
    // Below 524288 samples (4 MB of results) the thread count comes out as 0 or 1 and the caller
    // does all the work.
    detail::inParallel((blocks + blocksPerJob - 1) / blocksPerJob, n * sizeof(double) / detail::kBytesPerThread,
                       [&](size_t job, unsigned worker) {
                           // Each worker keeps its own area, so slots are never shared between
                           // threads, and only its first job allocates. Jobs write separate ranges
                           // of the result and need no lock.
                           std::vector<double> &area = scratch[worker];
                           area.resize(size_t(slotCount) * block);
                           const size_t endBlock = std::min(blocks, (job + 1) * blocksPerJob);
                           for (size_t b = job * blocksPerJob; b < endBlock; ++b) {
                               const size_t at = b * block, m = std::min(block, n - at);
                               auto values = [&](int step) {
                                   return step == last ? result + at : area.data() + size_t(slot[size_t(step)]) * block;
                               };
                               for (int i = 0; i <= last; ++i) {
                                   const Step &s = steps[size_t(i)];
                                   apply(s, s.from[0] >= 0 ? values(s.from[0]) : nullptr, s.from[1] >= 0 ? values(s.from[1]) : nullptr,
                                         values(i), m, at);
                               }
                           }
                       });
    return out;
}

} // namespace

std::optional<NdArray> scaledValues(const Channel &channel, const QString &where)
{
    // The reader is gone after this line, but the steps point into the channel's arrays, not into
    // the reader.
    std::optional<std::vector<Step>> steps = ChainReader(channel, where).read();
    if (!steps)
        return std::nullopt;
    // The inputs are as long as each other (a channel's DAQmx scalers share its count).
    size_t n = std::numeric_limits<size_t>::max();
    // Every chain ends in at least one input step, so n always gets a real size. Taking the
    // smallest keeps each raw read within its array.
    for (const Step &s : *steps)
        if (s.op == Op::Input)
            n = std::min(n, s.input->size());
    return evaluate(*steps, n);
}

} // namespace velmora::tdms
