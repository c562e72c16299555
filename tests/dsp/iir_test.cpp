/*
 * Checks the design of recursive filters, mostly against stored SciPy results. A helper packs the
 * parameters into an IirDesign, the iirfilter functions turn that into second-order sections,
 * polynomial coefficients or zeros and poles, and allClose compares the flattened numbers with
 * arrays from ref. Other tests rely on properties instead: poles inside the unit circle, unit gain
 * at zero frequency, identities of the elliptic functions, and ValueError for input that describes
 * no valid filter.
 */
#include "dsp/iir.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

namespace velmora::dsp {
namespace {

using test::allClose;
using test::flattenRows;

// One row of a design table. want points to an array in ref that the row does not own, and name
// labels a failure through SCOPED_TRACE.
struct DesignCase {
    const char *name;
    IirDesign design;
    const std::vector<double> *want;
};

// Builds an IirDesign from positional arguments. rp, rs and fs stay empty unless given, and {}
// skips one: the cheby2 rows pass {} for rp and 40.0 for rs. There is no argument for analog, so
// callers set that field on the result.
IirDesign design(FilterKind kind, int order, std::vector<double> wn, BandType btype = BandType::Lowpass,
             std::optional<double> rp = {}, std::optional<double> rs = {}, std::optional<double> fs = {})
{
    IirDesign s;
    s.kind = kind;
    s.order = order;
    s.wn = std::move(wn);
    s.btype = btype;
    s.rp = rp;
    s.rs = rs;
    s.fs = fs;
    return s;
}

TEST(IirFilterDesign, SectionsMatchScipyForEveryKindAndBand)
{
    using K = FilterKind;
    using B = BandType;
    // Cut-offs are fractions of half the sampling rate unless fs is given. The row "bessel fs 8"
    // passes 1000 at a rate of 10000, which is 1000 / 5000 = 0.2. Bandpass and bandstop rows need
    // two edges, the others one.
    const std::vector<DesignCase> cases = {
        {"butter low 4", design(K::Butter, 4, {0.2}), &ref::kButterLow4},
        {"butter band 3", design(K::Butter, 3, {0.1, 0.4}, B::Bandpass), &ref::kButterBand3},
        {"butter high 5", design(K::Butter, 5, {0.3}, B::Highpass), &ref::kButterHigh5},
        {"butter stop 4", design(K::Butter, 4, {0.2, 0.5}, B::Bandstop), &ref::kButterStop4},
        {"butter low 8", design(K::Butter, 8, {0.1}), &ref::kButterLow8},
        {"butter low 20", design(K::Butter, 20, {0.05}), &ref::kButterLow20},
        {"cheby1 low 4", design(K::Cheby1, 4, {0.3}, B::Lowpass, 1.0), &ref::kCheby1Low4},
        {"cheby1 band 5", design(K::Cheby1, 5, {0.2, 0.6}, B::Bandpass, 0.5), &ref::kCheby1Band5},
        {"cheby2 low 4", design(K::Cheby2, 4, {0.3}, B::Lowpass, {}, 40.0), &ref::kCheby2Low4},
        {"cheby2 high 5", design(K::Cheby2, 5, {0.4}, B::Highpass, {}, 30.0), &ref::kCheby2High5},
        {"ellip low 4", design(K::Ellip, 4, {0.125}, B::Lowpass, 0.01, 120.0), &ref::kEllipLow4},
        {"ellip stop 5", design(K::Ellip, 5, {0.2, 0.5}, B::Bandstop, 1.0, 40.0), &ref::kEllipStop5},
        {"ellip low 3", design(K::Ellip, 3, {0.4}, B::Lowpass, 0.5, 60.0), &ref::kEllipLow3},
        {"bessel phase 4", design(K::BesselPhase, 4, {0.2}), &ref::kBesselPhase4},
        {"bessel delay 5", design(K::BesselDelay, 5, {0.3}), &ref::kBesselDelay5},
        {"bessel mag 3", design(K::BesselMag, 3, {0.25}), &ref::kBesselMag3},
        {"bessel fs 8", design(K::BesselPhase, 8, {1000.0}, B::Lowpass, {}, {}, 10000.0), &ref::kBesselFs8},
        {"bessel high 6", design(K::BesselPhase, 6, {0.3}, B::Highpass), &ref::kBesselHigh6},
        {"bessel delay 25", design(K::BesselDelay, 25, {0.2}), &ref::kBesselDelay25},
        {"bessel band 10", design(K::BesselPhase, 10, {0.1, 0.3}, B::Bandpass), &ref::kBesselBand10},
        {"ellip band 10", design(K::Ellip, 10, {0.2, 0.4}, B::Bandpass, 0.5, 80.0), &ref::kEllipBand10},
        {"cheby1 high 12", design(K::Cheby1, 12, {0.3}, B::Highpass, 0.1), &ref::kCheby1High12},
    };
    for (const DesignCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The magnitude-normalised Bessel depends on a root SciPy finds to ~1e-9.
        const double tol = c.design.kind == K::BesselMag ? 1e-8 : 1e-10;
        EXPECT_TRUE(allClose(flattenRows(iirfilter_sos(c.design)), *c.want, tol));
    }
}

TEST(IirFilterDesign, TransferFunctionAndResponses)
{
    const double wn[] = {0.125};
    IirDesign e = design(FilterKind::Ellip, 4, {0.125}, BandType::Lowpass, 0.01, 120.0);
    // The same filter as the row "ellip low 4", here multiplied out into one pair of polynomials.
    const Ba ba = iirfilter_ba(e);
    EXPECT_TRUE(allClose(ba.b, ref::kEllipBaB, 1e-9));
    EXPECT_TRUE(allClose(ba.a, ref::kEllipBaA, 1e-10));
    const std::vector<Complex> h = freqz(ba, ref::kFreqW);
    // allClose takes real numbers, so the complex response is compared in two parts. This covers
    // the phase as well as the magnitude.
    EXPECT_TRUE(allClose(test::realParts(h), ref::kEllipBaResp_re, 1e-8));
    EXPECT_TRUE(allClose(test::imagParts(h), ref::kEllipBaResp_im, 1e-8));

    const double band[] = {0.2, 0.5};
    // The same filter as the row "ellip stop 5", reached through the ellip shortcut and judged by
    // its response.
    const std::vector<Complex> hs = sosfreqz(ellip(5, 1.0, 40.0, band, BandType::Bandstop), ref::kFreqW);
    EXPECT_TRUE(allClose(test::realParts(hs), ref::kEllipStop5Resp_re, 1e-9));
    EXPECT_TRUE(allClose(test::imagParts(hs), ref::kEllipStop5Resp_im, 1e-9));

    // butter(5, 50 Hz at fs 500): the normalised cut-off 0.2.
    const double cut[] = {50.0};
    const Ba b5 = zpk2tf(iirfilter_zpk(design(FilterKind::Butter, 5, {50.0}, BandType::Lowpass, {}, {}, 500.0)));
    EXPECT_TRUE(allClose(b5.b, ref::kButter5B, 1e-10));
    EXPECT_TRUE(allClose(b5.a, ref::kButter5A, 1e-10));
    // Giving the rate or giving the normalised cut-off must lead to the same sections.
    EXPECT_TRUE(allClose(flattenRows(butter(5, cut, BandType::Lowpass, 500.0)),
                         flattenRows(butter(5, std::vector<double>{0.2}))));
    (void)wn;
}

TEST(IirFilterDesign, PairingsAndAnalogDesigns)
{
    const Zpk z5 = iirfilter_zpk(design(FilterKind::Cheby1, 5, {0.3}, BandType::Lowpass, 1.0));
    // An odd order leaves one real pole without a partner, and in SciPy keep_odd keeps it in a
    // first-order section. That makes order 5 a case where the pairing matters.
    EXPECT_TRUE(allClose(flattenRows(zpk2sos(z5, "keep_odd")), ref::kCheby1Odd5KeepOdd, 1e-12));
    IirDesign a = design(FilterKind::Butter, 4, {10.0});
    // An analog cut-off has no Nyquist limit, so 10.0 is valid here, while a digital design
    // without fs refuses even 1.0.
    a.analog = true;
    EXPECT_TRUE(allClose(flattenRows(iirfilter_sos(a)), ref::kButterAnalog4, 1e-12));
    IirDesign e = design(FilterKind::Ellip, 3, {5.0}, BandType::Highpass, 1.0, 40.0);
    e.analog = true;
    EXPECT_TRUE(allClose(flattenRows(iirfilter_sos(e)), ref::kEllipAnalog3High, 1e-12));
    // In SciPy nearest is a valid pairing but not for analog systems, and closest is no pairing at
    // all.
    EXPECT_THROW(zpk2sos(z5, "nearest", true), ValueError);
    EXPECT_THROW(zpk2sos(z5, "closest"), ValueError);
}

TEST(IirFilterDesign, HighOrderSectionsStayStableAndUnityGain)
{
    // Order 40 Butterworth low-pass: all poles inside the unit circle, 0 dB at DC.
    const double wn[] = {0.01};
    const Sos sos = butter(40, wn);
    // Each section takes two poles, so order 40 gives 20 sections.
    EXPECT_EQ(sos.size(), 20u);
    const Zpk z = iirfilter_zpk(design(FilterKind::Butter, 40, {0.01}));
    // With so low a cut-off the poles crowd close to z = 1, where a small rounding error could
    // move one onto or over the circle.
    for (const Complex &p : z.p)
        EXPECT_LT(std::abs(p), 1.0);
    const double w0[] = {0.0};
    // The response at w = 0 is the product of all twenty section gains, so errors that add up
    // along the cascade show here.
    EXPECT_NEAR(std::abs(sosfreqz(sos, w0)[0]), 1.0, 1e-9);
}

// The filter dialog offers Bessel orders up to 50: the zeros of such polynomials are
// found to SciPy's digits, gains of 1e-30 included.
TEST(IirFilterDesign, HighOrderBesselDesignsMatchScipy)
{
    using K = FilterKind;
    const std::vector<DesignCase> cases = {
        {"bessel phase 50", design(K::BesselPhase, 50, {0.2}), &ref::kBesselPhase50},
        {"bessel mag 40", design(K::BesselMag, 40, {0.25}), &ref::kBesselMag40},
        {"bessel delay band 30", design(K::BesselDelay, 30, {0.1, 0.3}, BandType::Bandpass), &ref::kBesselDelayBand30},
    };
    for (const DesignCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> got = flattenRows(iirfilter_sos(c.design));
        EXPECT_TRUE(allClose(got, *c.want, 1e-10));
        // Stops the test before got[0] is read from an empty vector.
        ASSERT_FALSE(got.empty());
        // allClose measures errors on a scale of at least 1, so a leading coefficient near 1e-30
        // would pass there even as 0. The ratio checks its relative error.
        EXPECT_NEAR(got[0] / c.want->front(), 1.0, 1e-9);
    }
}

TEST(IirFilterDesign, RefusesBadDesigns)
{
    // Both limits are excluded: a digital cut-off must lie strictly between 0 and 1, or between 0
    // and fs/2 when a rate is given. The case of 300 at a rate of 500 fails because the limit is
    // 250.
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {1.0})), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {0.0})), ValueError);
    // Band edges must ascend, and their number must fit the band type, as the next two cases show:
    // one edge is too few for bandpass and two are too many for lowpass.
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {0.4, 0.2}, BandType::Bandpass)), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {0.2}, BandType::Bandpass)), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {0.2, 0.3}, BandType::Lowpass)), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Cheby1, 4, {0.2})), ValueError);   // no rp
    // An elliptic design needs both rp and rs, and only rp is given.
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Ellip, 4, {0.2}, BandType::Lowpass, 1.0)), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, -1, {0.2})), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 1001, {0.2})), ValueError);
    EXPECT_THROW(iirfilter_sos(design(FilterKind::Butter, 4, {300.0}, BandType::Lowpass, {}, {}, 500.0)), ValueError);
    // SciPy's text, the rates as Python prints them.
    for (const auto &[fs, text] : {std::pair{500.0, "(fs=500.0 -> fs/2=250.0)"}, std::pair{1e-3, "(fs=0.001 -> fs/2=0.0005)"}}) {
        try {
            // The cut-off equals the rate and so is twice the limit. The message must show that
            // limit, for example 500.0 / 2 = 250.0.
            iirfilter_sos(design(FilterKind::Butter, 4, {fs}, BandType::Lowpass, {}, {}, fs));
            // ADD_FAILURE records the missing error without leaving the test, so the second rate
            // is still tried.
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_EQ(std::string(e.what()), std::string("Digital filter critical frequencies must be 0 < Wn < fs/2 ") + text);
        }
    }
    EXPECT_THROW(parseBandType("sideways"), ValueError);
    EXPECT_THROW(parseFilterKind("fir"), ValueError);
    EXPECT_EQ(parseBandType("bp"), BandType::Bandpass);
    EXPECT_EQ(parseFilterKind("ellip"), FilterKind::Ellip);
}

TEST(IirFilterDesign, EllipticFunctions)
{
    // K(0) = pi/2, K(0.5) = 1.8540746773013719; sn/cn/dn satisfy the identities.
    EXPECT_NEAR(ellipk(0.0), M_PI / 2, 1e-15);
    EXPECT_NEAR(ellipk(0.5), 1.8540746773013719, 1e-14);
    // ellipkm1 takes the distance from 1. The tolerance is loose because K grows without bound
    // near 1, and rounding 1.0 - 1e-12 to a double can alone shift the result by about 3e-5.
    EXPECT_NEAR(ellipkm1(1e-12), ellipk(1.0 - 1e-12), 1e-3);
    double sn, cn, dn;
    ellipj(0.7, 0.3, sn, cn, dn);
    EXPECT_NEAR(sn * sn + cn * cn, 1.0, 1e-15);
    // The second argument of ellipj is the parameter m, the square of the modulus, so the identity
    // uses 0.3 itself and not 0.09.
    EXPECT_NEAR(dn * dn + 0.3 * sn * sn, 1.0, 1e-15);
    // The identities would also hold for a wrong first argument, so one known value of sn fixes
    // the result.
    EXPECT_NEAR(sn, 0.6323047763108646, 1e-13);
}

} // namespace
} // namespace velmora::dsp
