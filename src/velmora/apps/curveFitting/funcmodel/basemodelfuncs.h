#pragma once
// The library of curve model functions (module basemodelfuncs): twenty-two curve
// models, two step-shaped models and a constant level, the unit step, two parameter
// guards, and the catalogue originlabfunclist of seventeen named models with their
// start values, lower bounds and derived-quantity texts.
//
// Every model takes the abscissae first (x, or t for the step-shaped models) and then
// its parameters in the order documented below; each has a form for one number and
// one for an array, which evaluates element by element. Divisors and scales named in
// the comments pass through not_zero / positive_not_zero first, whose smallest
// magnitude is tiny (1e-15). Beyond the guards nothing is checked: an element whose
// computation divides by zero, overflows or takes the logarithm or a fractional power
// of a negative number is ±inf or NaN, and the others are computed all the same.
// allometric1 delivers its values as the only element of a one-element sequence.
// No state; any thread.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velmora::curvefit::basemodelfuncs {

inline constexpr double tiny = 1.0e-15;

// |value| at least tiny, with value's sign bit (a NaN gives tiny with its sign bit).
double not_zero(double value);
// not_zero of value, with negative values taken as +0 first.
double positive_not_zero(double value);

// 0 below 0, 1 above 0, NaN for NaN (0.5 at 0).
std::vector<double> heaviside(std::span<const double> t);

// Step shapes over times t (arrays only).
std::vector<double> stepReplyFunc(std::span<const double> t, double tau1, double tau2, double mu1, double mu2, double a,
                                  double b);
std::vector<double> multiStateFunc(std::span<const double> t, double tau, double mu, double a);
// The constant level c itself, not spread over t.
double baseline(std::span<const double> t, double c = 0.0);

// A model on one number; the array form applies it to every element.
#define VELMORA_CURVE_MODEL(name, ...)                                            \
    double name(double x, __VA_ARGS__);                                           \
    std::vector<double> name(std::span<const double> x, __VA_ARGS__);

VELMORA_CURVE_MODEL(gaussianAmp, double y0, double amplitude, double center, double sigma)
VELMORA_CURVE_MODEL(asymptotic1, double a, double b, double c)
VELMORA_CURVE_MODEL(belehradek, double a, double b, double c)
VELMORA_CURVE_MODEL(bet, double a, double b)
VELMORA_CURVE_MODEL(beta, double y0, double xc, double A, double w1, double w2, double w3)
VELMORA_CURVE_MODEL(boltzman, double A1, double A2, double x0, double dx)
VELMORA_CURVE_MODEL(dhyperbl, double P1, double P2, double P3, double P4, double P5)
VELMORA_CURVE_MODEL(hyperbl, double P1, double P2)
VELMORA_CURVE_MODEL(expassoc, double y0, double A1, double t1, double A2, double t2)
VELMORA_CURVE_MODEL(expdec1, double y0, double a, double t)               // t: not_zero
VELMORA_CURVE_MODEL(expdec2, double y0, double A1, double t1, double A2, double t2)
VELMORA_CURVE_MODEL(expdec3, double y0, double A1, double t1, double A2, double t2, double A3, double t3)
VELMORA_CURVE_MODEL(expdecay1, double y0, double x0, double a, double t)  // t: not_zero
VELMORA_CURVE_MODEL(expgrow1, double y0, double x0, double A1, double t1)  // t1: positive_not_zero
VELMORA_CURVE_MODEL(expgrow2, double y0, double x0, double A1, double t1, double A2, double t2)   // t1, t2: pnz
VELMORA_CURVE_MODEL(gauss, double y0, double xc, double w, double A)
VELMORA_CURVE_MODEL(gaussamp, double y0, double xc, double w, double A)
VELMORA_CURVE_MODEL(logistic, double A1, double A2, double x0, double p)   // p: pnz
VELMORA_CURVE_MODEL(lognormal, double y0, double xc, double w, double A)   // xc, w: pnz
VELMORA_CURVE_MODEL(lorentz, double y0, double xc, double w, double A)     // w, A: pnz
VELMORA_CURVE_MODEL(poisson, double y0, double r)                          // r: pnz
#undef VELMORA_CURVE_MODEL

// a * x^b, delivered as the only element of a one-element sequence.
std::vector<double> allometric1(double x, double a, double b);
std::vector<std::vector<double>> allometric1(std::span<const double> x, double a, double b);

// ---- the catalogue ----

// A model function over an array and its parameters in the function's order.
using CatalogueFunc = std::function<std::vector<double>(std::span<const double> x, std::span<const double> args)>;

struct ParmSpec {
    QString name;
    double value = 0;
    bool isReal = false;               // the value is a real, not an integer
    std::optional<double> min;         // a mapping of value and min, not a bare value
    bool minFirst = false;             // the mapping's field order: min before value
};

struct CatalogueRecord {
    CatalogueFunc func;
    QString funcName;                  // the module function the record names
    QStringList funcParams;            // that function's parameters after x
    std::vector<ParmSpec> parms;       // in the record's order
    // Derived quantities: name -> expression text (absent for eight records).
    std::optional<std::vector<std::pair<QString, QString>>> hint;
};

// The seventeen records in their order ("Asymptotic1" first, "Poisson" last).
const std::vector<std::pair<QString, CatalogueRecord>> &originlabfunclist();
// The record of a model name; KeyError for a name that is not there.
const CatalogueRecord &catalogueRecord(const QString &name);

} // namespace velmora::curvefit::basemodelfuncs
