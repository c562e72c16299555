/*
 * Exercises VlmFilter, which takes samples, a settings record and a sampling rate and does its
 * work in run(). One test rebuilds the same design straight from the dsp functions and compares,
 * which ties the words in the record to the design's enums. The others check the output against a
 * known sine, the refusal of results that blow up, samples of extreme size, and settings that
 * cannot be designed. trace() and record() supply most of the inputs.
 */
#include "velmora/apps/signalfrequency/filter.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Sines of 5, 180 and 420 Hz with amplitudes 1, 0.5 and 0.2, sampled at 1000 Hz. They lie below
// the Nyquist limit of 500 Hz and far enough apart for a cut-off to separate them.
std::vector<double> trace(std::size_t n)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(2 * M_PI * 5.0 * double(i) / 1000.0) + 0.5 * std::sin(2 * M_PI * 180.0 * double(i) / 1000.0)
               + 0.2 * std::sin(2 * M_PI * 420.0 * double(i) / 1000.0);
    return x;
}

// Both edges are stored whatever the band type. A low-pass reads high, a high-pass reads low, and
// the band types read both.
Record record(const QString &type, const QString &pad, const QString &band, double low, double high, int order)
{
    return Record{{"filtertype", type}, {"padmethod", pad}, {"btype", band}, {"low", low},
                  {"high", high},       {"order", order}, {"index", false}};
}

TEST(VlmFilter, RecordMapsOntoTheDesign)
{
    const std::vector<double> x = trace(3000);
    struct Case {
        QString type, pad, band;
        dsp::FilterKind kind;
        dsp::BandType btype;
        dsp::PadType padtype;
        std::vector<double> wn;
    };
    // wn shows which edges are used: of 50 and 100 Hz the low-pass takes 100 and the high-pass 50.
    // "bp" is accepted as a short form of "bandpass", and no padding is asked for with the word
    // "None".
    const Case cases[] = {
        {"butter", "odd", "lowpass", dsp::FilterKind::Butter, dsp::BandType::Lowpass, dsp::PadType::Odd, {100.0}},
        {"bessel", "even", "highpass", dsp::FilterKind::BesselPhase, dsp::BandType::Highpass, dsp::PadType::Even, {50.0}},
        {"cheby1", "constant", "bandpass", dsp::FilterKind::Cheby1, dsp::BandType::Bandpass, dsp::PadType::Constant, {50.0, 100.0}},
        {"cheby2", "None", "bandstop", dsp::FilterKind::Cheby2, dsp::BandType::Bandstop, dsp::PadType::None, {50.0, 100.0}},
        {"ellip", "odd", "bp", dsp::FilterKind::Ellip, dsp::BandType::Bandpass, dsp::PadType::Odd, {50.0, 100.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const std::vector<double> y = VlmFilter(x, record(c.type, c.pad, c.band, 50.0, 100.0, 4), 1000.0).run();
        dsp::IirDesign s;
        s.order = 4;
        s.kind = c.kind;
        s.btype = c.btype;
        s.wn = c.wn;
        s.fs = 1000.0;
        // Ripple belongs to cheby1 and ellip, attenuation to cheby2 and ellip, so ellip gets both
        // and butter and bessel neither.
        if (c.kind == dsp::FilterKind::Cheby1 || c.kind == dsp::FilterKind::Ellip)
            s.rp = VlmFilter::passbandRipple;
        if (c.kind == dsp::FilterKind::Cheby2 || c.kind == dsp::FilterKind::Ellip)
            s.rs = VlmFilter::stopbandAttenuation;
        // Filtering forwards and then backwards cancels the phase shift, so the output stays
        // aligned with the input.
        const std::vector<double> want = dsp::sosfiltfilt(dsp::iirfilter_sos(s), x, c.padtype);
        ASSERT_EQ(y.size(), x.size());
        for (std::size_t i = 0; i < y.size(); i += 37)
            EXPECT_DOUBLE_EQ(y[i], want[i]);
    }
}

TEST(VlmFilter, LowPassRemovesTheHighComponentsAndLeavesTheInputAlone)
{
    const std::vector<double> x = trace(4000);
    const std::vector<double> copy = x;
    // The low edge of 0 is no obstacle here, because a low-pass does not use it.
    const std::vector<double> y = VlmFilter(x, record("butter", "odd", "lowpass", 0.0, 20.0, 6), 1000.0).run();
    EXPECT_EQ(x, copy);
    // With no phase shift the output can be held against the 5 Hz sine sample by sample. The first
    // and last 500 samples are left out, where the padding still has influence.
    for (std::size_t i = 500; i < 3500; i += 101)
        EXPECT_NEAR(y[i], std::sin(2 * M_PI * 5.0 * double(i) / 1000.0), 0.02);
    // Float samples give the same result.
    const std::vector<float> xf(x.begin(), x.end());
    const std::vector<double> yf = VlmFilter(xf, record("butter", "odd", "lowpass", 0.0, 20.0, 6), 1000.0).run();
    EXPECT_NEAR(yf[2000], y[2000], 1e-6);
}

// Designs of high order with band edges close together cannot be computed in double
// precision: their results grow by orders of magnitude (SciPy's as well) and are refused
// with the order named; the same kinds of lower order filter as usual.
TEST(VlmFilter, RefusesAResultFarLargerThanTheSamples)
{
    std::vector<float> x(5000);
    // A level of 100, a sine of 10 and a repeating jitter from -6 to 6 keep the samples between 84
    // and 116, so the limit of 200 below leaves room for ordinary filtering but not for a result
    // that grows by orders of magnitude.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(100 + 10 * std::sin(double(i) * 0.01) + double((i * 7919) % 13) - 6.0);
    struct Case {
        const char *type;
        int order;
        bool refused;
    };
    // Order alone does not decide: at order 50 butter and bessel are refused while ellip and
    // cheby2 pass. A fixed upper limit on the order would fail these cases.
    const Case cases[] = {{"butter", 50, true}, {"bessel", 50, true}, {"cheby1", 40, true},
                          {"butter", 12, false}, {"cheby1", 12, false}, {"ellip", 50, false}, {"cheby2", 50, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.order));
        const Record r = record(c.type, "odd", "bandstop", 100.0, 1000.0, c.order);
        if (c.refused) {
            try {
                VlmFilter(x, r, 10000.0).run();
                // Reached when run() returns without throwing. It records the failure and lets the
                // remaining cases run.
                ADD_FAILURE() << "not refused";
            } catch (const ValueError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("order %1").arg(c.order))) << e.message().toStdString();
            }
        } else {
            const std::vector<double> y = VlmFilter(x, r, 10000.0).run();
            EXPECT_LT(*std::max_element(y.begin(), y.end()), 200.0);
        }
    }
}

// The filter is linear: samples of any magnitude a double holds are filtered as the same
// trace at unit scale, times the scale. Beyond 1e154 (below 1e-162) the check against
// results far larger than the samples squared them out of range and refused every filter.
TEST(VlmFilter, SamplesOfAnyMagnitudeAreFilteredAsAtUnitScale)
{
    const std::vector<double> x = trace(3000);
    const Record r = record("butter", "odd", "bandpass", 50.0, 200.0, 4);
    const std::vector<double> unit = VlmFilter(x, r, 1000.0).run();
    // 1e200 squared is 1e400, beyond the largest double of about 1.8e308, and 1e-200 squared
    // underflows to 0. Any check that squares samples has to scale them first.
    for (const double scale : {1e300, 1e200, 1e-200, 1e-300}) {
        SCOPED_TRACE(scale);
        std::vector<double> scaled(x.size());
        std::transform(x.begin(), x.end(), scaled.begin(), [scale](double v) { return v * scale; });
        const std::vector<double> y = VlmFilter(scaled, r, 1000.0).run();
        ASSERT_EQ(y.size(), unit.size());
        for (std::size_t i = 0; i < y.size(); i += 29)
            EXPECT_NEAR(y[i] / scale, unit[i], 1e-9);
    }
}

TEST(VlmFilter, RefusesWhatItCannotDesign)
{
    const std::vector<double> x = trace(1000);
    // At the default rate of 1000 Hz the Nyquist limit is 500 Hz, so an edge of 600 is refused
    // while 100 is fine.
    auto run = [&](const Record &r, double fs = 1000.0) { return VlmFilter(x, r, fs).run(); };
    EXPECT_THROW(run(record("fir", "odd", "lowpass", 1, 100, 4)), ValueError);
    EXPECT_THROW(run(record("butter", "mirror", "lowpass", 1, 100, 4)), ValueError);
    EXPECT_THROW(run(record("butter", "odd", "sideways", 1, 100, 4)), ValueError);
    EXPECT_THROW(run(record("butter", "odd", "lowpass", 1, 600, 4)), ValueError);   // above Nyquist
    EXPECT_THROW(run(record("butter", "odd", "bandpass", 200, 100, 4)), ValueError);   // low above high
    EXPECT_THROW(run(record("butter", "odd", "lowpass", 1, 100, 0)), ValueError);
    EXPECT_THROW(run(record("butter", "odd", "lowpass", 1, 100, 4), 0.0), ValueError);
    Record r = record("butter", "odd", "lowpass", 1, 100, 4);
    // Replaces the order in the record. 2.5 has the right type but is not whole, hence ValueError;
    // the text "4" is not converted and gives TypeError.
    r.insert("order", 2.5);
    EXPECT_THROW(run(r), ValueError);
    r.insert("order", "4");
    EXPECT_THROW(run(r), TypeError);
    // Built anew, because the bad order left in r would be a second reason to throw.
    r = record("butter", "odd", "lowpass", 1, 100, 4);
    r.remove("padmethod");
    EXPECT_THROW(run(r), KeyError);
    // Too short for the padding.
    const std::vector<double> shortTrace(10, 1.0);
    // Odd padding is made from the trace's own samples, so the trace has to be longer than the
    // padding; ten samples are too few here.
    EXPECT_THROW(VlmFilter(shortTrace, record("butter", "odd", "lowpass", 1, 100, 4), 1000.0).run(), ValueError);
    EXPECT_EQ(VlmFilter::filtertypes().size(), 5);
}

} // namespace
} // namespace velmora
