/*
 * Produces random arrays by one scheme: a method checks its shape parameters, works out the
 * constants that stay the same for all values, and hands draw() a function that makes a single
 * value. Those functions either invert the cumulative distribution at a uniform number, in closed
 * form or by bisection, or combine variates from GSL. All of them advance the one generator held
 * by the instance, so for a given seed the results depend on which methods were called before and
 * in what order.
 */
#include "velmora/fileio/datasets/distribution.h"

#include "core/errors.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <cmath>
#include <numbers>
#include <random>

namespace velmora {

namespace {

constexpr double pi = std::numbers::pi;

// Callers pass the condition that must hold, so a NaN parameter, for which comparisons such as a >
// 0 are false, is refused too. It runs before any draw, which leaves the generator's state
// untouched on failure.
void domain(bool ok, const char *name)
{
    if (!ok)
        throw ValueError(QStringLiteral("Domain error in arguments: the shape parameters are outside the domain of "
                                        "the %1 distribution")
                             .arg(QLatin1String(name)));
}

} // namespace

// Owns the GSL generator and keeps GSL's types out of the header.
struct DistributionData::Rng {
    gsl_rng *r = gsl_rng_alloc(gsl_rng_mt19937);
    ~Rng() { gsl_rng_free(r); }
};

DistributionData::DistributionData(size_t size, std::optional<std::uint64_t> seed)
    : DistributionData(NdArray::Shape{size}, seed)
{
}

DistributionData::DistributionData(NdArray::Shape size, std::optional<std::uint64_t> seed)
    : size_(std::move(size)), rng_(std::make_unique<Rng>())
{
    if (!rng_->r)
        throw std::bad_alloc();
    // GSL's MT19937 uses the low 32 bits of the seed and replaces 0 by its default, 4357, so seeds
    // 0 and 4357 give the same samples.
    gsl_rng_set(rng_->r, seed ? static_cast<unsigned long>(*seed) : static_cast<unsigned long>(std::random_device{}()));
}

// Defined here because the unique_ptr can only destroy Rng where that type is complete.
DistributionData::~DistributionData() = default;

// Leaves out both 0 and 1, which the inversions below need: a 0 would make the negative powers and
// the normal quantile infinite.
double DistributionData::uniform() { return gsl_rng_uniform_pos(rng_->r); }

// Calls the function once per element, in storage order. A shape {2, 3} takes 6 values, a shape
// with a zero dimension takes none, and an empty shape takes one.
template <class Draw> NdArray DistributionData::draw(Draw &&one)
{
    size_t n = 1;
    for (size_t d : size_)
        n *= d;
    std::vector<double> v(n);
    for (double &x : v)
        x = one();
    return NdArray::fromVector(std::move(v), size_);
}

const Record &DistributionData::distributionlist()
{
    // Built on the first call and shared from then on, so the returned reference stays valid.
    static const Record list = [] {
        static const char *const names[] = {
            "alpha", "anglit", "arcsine", "argus", "beta", "betaprime", "bradford", "burr", "burr12", "cauchy", "chi",
            "chi2", "cosine", "crystalball", "dgamma", "dweibull", "erlang", "expon", "exponnorm", "exponpow",
            "exponweib", "f", "fatiguelife", "fisk", "foldcauchy", "foldnorm", "gamma", "gausshyper", "genexpon",
            "genextreme", "gengamma", "genhalflogistic", "genhyperbolic", "geninvgauss", "genlogistic", "gennorm",
            "genpareto", "gibrat", "gilbrat", "gompertz", "gumbel_l", "gumbel_r", "halfcauchy", "halfgennorm",
            "halflogistic", "halfnorm", "hypsecant", "invgamma", "invgauss", "invweibull", "johnsonsb", "johnsonsu",
            "kappa3", "kappa4", "ksone", "kstwo", "kstwobign", "laplace", "laplace_asymmetric", "levy", "levy_l",
            "loggamma", "logistic", "loglaplace", "lognorm", "loguniform", "lomax", "maxwell", "mielke", "moyal",
            "nakagami", "ncf", "nct", "ncx2", "norm", "norminvgauss", "pareto", "pearson3", "powerlaw",
            "powerlognorm", "powernorm", "rayleigh", "rdist", "recipinvgauss", "reciprocal", "rice", "semicircular",
            "skewcauchy", "skewnorm", "studentized_range", "t", "trapezoid", "trapz", "triang", "truncexpon",
            "truncnorm", "truncpareto", "truncweibull_min", "tukeylambda", "uniform", "vonmises", "vonmises_line",
            "wald", "weibull_max", "weibull_min", "wrapcauchy"};
        Record r;
        for (const char *n : names)
            r.insert(QLatin1String(n), Value(QLatin1String(n)));
        return r;
    }();
    return list;
}

// 1 / Y with Y normal(a, 1) cut to Y > 0: Y = a - Phi^-1(u Phi(a)).
NdArray DistributionData::alpha(double a)
{
    domain(a > 0, "alpha");
    // Scaling u by Phi(a) keeps the quantile below a, so the divisor stays positive.
    const double pa = gsl_cdf_ugaussian_P(a);
    return draw([&] { return 1.0 / (a - gsl_cdf_ugaussian_Pinv(uniform() * pa)); });
}

NdArray DistributionData::anglit()
{
    // Inverts F(x) = sin^2(x + pi/4) on [-pi/4, pi/4]; u = 0.5 gives asin(0.7071) - pi/4 = 0.
    return draw([&] { return std::asin(std::sqrt(uniform())) - pi / 4; });
}

NdArray DistributionData::arcsine()
{
    return draw([&] {
        const double s = std::sin(pi * uniform() / 2);
        return s * s;
    });
}

// x = sqrt(1 - 2 Y / chi^2) with Y gamma(3/2) cut to Y <= chi^2 / 2, Y found by
// bisection of the gamma distribution (GSL's own inverse would end the process through
// GSL's default error handler should it ever fail to converge).
NdArray DistributionData::argus(double chi)
{
    domain(chi > 0, "argus");
    // The cut and the gamma probability below it are the same for all values; for chi = 2 the cut
    // is at 2.
    const double top = chi * chi / 2, p = gsl_cdf_gamma_P(top, 1.5, 1.0);
    return draw([&] {
        const double target = uniform() * p;
        double lo = 0, hi = top;
        // Halves the bracket until it is narrow relative to its upper end; the cap of 200 steps
        // ends the loop even if rounding keeps that width from being reached.
        for (int i = 0; i < 200 && hi - lo > 1e-16 * hi; ++i) {
            const double mid = 0.5 * (lo + hi);
            (gsl_cdf_gamma_P(mid, 1.5, 1.0) < target ? lo : hi) = mid;
        }
        return std::sqrt(1 - 0.5 * (lo + hi) / top);
    });
}

NdArray DistributionData::beta(double a, double b)
{
    domain(a > 0 && b > 0, "beta");
    return draw([&] { return gsl_ran_beta(rng_->r, a, b); });
}

NdArray DistributionData::betaprime(double a, double b)
{
    domain(a > 0 && b > 0, "betaprime");
    // The ratio of two independent gamma variates with shapes a and b has this distribution.
    return draw([&] { return gsl_ran_gamma(rng_->r, a, 1.0) / gsl_ran_gamma(rng_->r, b, 1.0); });
}

NdArray DistributionData::bradford(double c)
{
    domain(c > 0, "bradford");
    // Inverts F(x) = log(1 + c x) / log(1 + c): c = 3 and u = 0.5 give (2 - 1) / 3 = 1/3. The
    // log1p and expm1 forms keep precision when c is small.
    return draw([&] { return std::expm1(uniform() * std::log1p(c)) / c; });
}

NdArray DistributionData::burr(double c, double d)
{
    domain(c > 0 && d > 0, "burr");
    // Inverts F(x) = (1 + x^-c)^-d: with c = d = 1, u = 0.25 gives 1/3.
    return draw([&] { return std::pow(std::pow(uniform(), -1 / d) - 1, -1 / c); });
}

NdArray DistributionData::burr12(double c, double d)
{
    domain(c > 0 && d > 0, "burr12");
    // Differs from burr only in the sign of the last exponent. Here u is the probability of
    // exceeding x, (1 + x^c)^-d: with c = d = 1, u = 0.25 gives 3.
    return draw([&] { return std::pow(std::pow(uniform(), -1 / d) - 1, 1 / c); });
}

NdArray DistributionData::cauchy()
{
    return draw([&] { return gsl_ran_cauchy(rng_->r, 1.0); });
}

NdArray DistributionData::chi(double df)
{
    domain(df > 0, "chi");
    return draw([&] { return std::sqrt(gsl_ran_chisq(rng_->r, df)); });
}

NdArray DistributionData::chi2(double df)
{
    domain(df > 0, "chi2");
    return draw([&] { return gsl_ran_chisq(rng_->r, df); });
}

// The inverse of F(x) = (pi + x + sin x) / (2 pi) on [-pi, pi], by bisection (F rises
// everywhere).
NdArray DistributionData::cosine()
{
    return draw([&] {
        // F(x) = u rearranged to x + sin x = 2 pi u - pi, so that the loop need not divide; u =
        // 0.5 gives a target of 0 and thus x = 0.
        const double target = 2 * pi * uniform() - pi;
        double lo = -pi, hi = pi;
        for (int i = 0; i < 100 && hi - lo > 1e-15 * pi; ++i) {
            const double mid = 0.5 * (lo + hi);
            (mid + std::sin(mid) < target ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    });
}

// A standard normal core above -beta and a power-law tail of exponent m below it.
NdArray DistributionData::crystalball(double beta, double m)
{
    domain(beta > 0 && m > 1, "crystalball");
    const double e = std::exp(-beta * beta / 2);
    // The reciprocal of the area under both pieces, tail first. The area of the tail is finite
    // only for m > 1.
    const double N = 1 / (m / (beta * (m - 1)) * e + std::sqrt(pi / 2) * (1 + std::erf(beta / std::sqrt(2.0))));
    const double tail = N * (m / beta) * e / (m - 1);
    // The shift makes the tail meet the core at -beta: for beta = 2 and m = 3, B is -0.5, and a
    // uniform number near 1 gives -0.5 - 1.5 = -2.
    const double B = m / beta - beta, core = gsl_cdf_ugaussian_P(beta);
    return draw([&] {
        // One uniform number picks the piece and a second one places the value in it; reusing the
        // first would tie the position to the choice.
        if (uniform() < tail)
            return B - (m / beta) * std::pow(uniform(), -1 / (m - 1));
        return -gsl_cdf_ugaussian_Pinv(uniform() * core);
    });
}

NdArray DistributionData::dgamma(double a)
{
    domain(a > 0, "dgamma");
    return draw([&] {
        // The magnitude is drawn first and its sign second, each side having probability one half.
        const double g = gsl_ran_gamma(rng_->r, a, 1.0);
        return uniform() < 0.5 ? -g : g;
    });
}

} // namespace velmora
