/*
 * Works out where an axis puts its ticks and what text stands beside them. A locator turns a view
 * interval into positions, mostly through the float range helpers at the top. A formatter is first
 * given the whole set of positions by set_locs and then turns single values into text, so offset,
 * exponent and number of decimals depend on the neighbouring ticks. Number text comes from
 * re-implementations of Python's % operator and format mini-language, which lean on cFormat for
 * finite values. Limits, scale, tick space and settings are read through axis(). A mutex-guarded
 * registry maps names to factories that check their parameters with Kwargs before building an
 * object.
 */
#include "plot/ticker.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

VELMORA_LOGGER("velmora.plot.ticker")

namespace velmora::plot {

namespace {

// Starting value for the running minima and maxima below: when nothing passes the filter the
// result stays infinite, and the callers test for that or track it with a flag.
constexpr double kInf = std::numeric_limits<double>::infinity();
// No locator may produce more ticks than this (a tiny step over a huge range would
// otherwise exhaust memory); MAXTICKS only warns.
constexpr double kHardTickLimit = 1e6;
// Widths and precisions beyond this are refused by the number formats.
constexpr int kMaxFieldWidth = 10000;
// The Unicode minus sign that fix_minus puts in place of the ASCII hyphen. Text holding it no
// longer parses as a number, so the replacement has to come after any step that reads the text
// back.
const QChar kMinus(0x2212);

// ---------------------------------------------------------------------------
// Python and numpy arithmetic, operation for operation

// divmod(a, b) for floats: floor quotient and the remainder with the sign of b.
std::pair<double, double> pyDivmod(double a, double b)
{
    // std::fmod gives the remainder the sign of a, while Python gives it the sign of b, hence the
    // correction below. For a = -7, b = 2: mod is -1 and div is -3; the signs differ, so mod
    // becomes 1 and div -4, and -4 * 2 + 1 is -7 again.
    double mod = std::fmod(a, b);
    // Python raises here; this returns the infinity or NaN of the division together with the NaN
    // that fmod gives, so callers have to cope with values that are not finite.
    if (b == 0) return {a / b, mod};
    double div = (a - mod) / b;
    if (mod != 0) {
        if ((b < 0) != (mod < 0)) {
            mod += b;
            div -= 1.0;
        }
    } else {
        // An exact division leaves a zero that carries the sign of b, so a negative divisor yields
        // -0.0.
        mod = std::copysign(0.0, b);
    }
    double floordiv;
    if (div != 0) {
        floordiv = std::floor(div);
        // div should be a whole number but may have been rounded to just below it. Then floor
        // drops one too far: 2.9999999 becomes 2, the difference is above 0.5, and the quotient is
        // put back to 3.
        if (div - floordiv > 0.5) floordiv += 1.0;
    } else {
        // A zero quotient keeps the sign of the true quotient, so -0.0 is not lost.
        floordiv = std::copysign(0.0, a / b);
    }
    return {floordiv, mod};
}

double pyFloorDiv(double a, double b)
{
    return pyDivmod(a, b).first;
}

double pyMod(double a, double b)
{
    return pyDivmod(a, b).second;
}

// Python's round(): halves to even.
double pyRound(double x)
{
    // std::nearbyint follows the current rounding mode, which is to nearest even unless the
    // program changes it: 2.5 gives 2 and 3.5 gives 4. std::round would move both away from zero.
    return std::nearbyint(x);
}

static std::string cFormatRaw(const std::string &pattern, double v);

// The C library's %#g drops a digit where rounding carries the value into the next
// power of ten and so into the exponent form ("%#.2g" of 99.95 gave "1.e+02", where
// Python writes "1.0e+02"): the alternate g is written here as the e or f form that
// the rule of %g chooses, from the exponent of the rounded value.
std::string cFormat(const std::string &pattern, double v)
{
    // The rewriting applies when the conversion letter ends the pattern. Patterns with text after
    // it, without the # flag or with a value that has no exponent go straight to the C library.
    const size_t conv = pattern.find_last_of("gG");
    const size_t start = pattern.rfind('%');
    if (conv == std::string::npos || conv + 1 != pattern.size() || start == std::string::npos || !std::isfinite(v)
        || pattern.find('#', start) == std::string::npos)
        return cFormatRaw(pattern, v);
    const size_t dot = pattern.find('.', start);
    // 6 is the precision %g takes when none is written, and an explicit 0 counts as 1.
    int p = 6;
    if (dot != std::string::npos && dot < conv) p = std::atoi(pattern.c_str() + dot + 1);
    if (p == 0) p = 1;
    // Everything before the dot is kept, so flags and width carry over to the replacement pattern.
    // "%-#.5g" leaves "%-#", and 12.3456 is then printed with "%-#.3f" as 12.346.
    const std::string flags = pattern.substr(0, dot != std::string::npos && dot < conv ? dot : conv);
    // The exponent is read from text already rounded to p digits; log10 of the value would miss
    // the carry. 99.95 with p = 2 prints as 1.0e+02, so x is 2, which is not below p, and the e
    // form is chosen.
    const std::string e = cFormatRaw("%." + std::to_string(p - 1) + "e", v);
    const int x = std::atoi(e.c_str() + e.find('e') + 1);
    const bool upper = pattern[conv] == 'G';
    if (x < -4 || x >= p) return cFormatRaw(flags + "." + std::to_string(p - 1) + (upper ? "E" : "e"), v);
    // In the f form p significant digits leave p - 1 - x decimals, as x + 1 digits stand before
    // the point. For small values x is negative and the number of decimals grows.
    return cFormatRaw(flags + "." + std::to_string(p - 1 - x) + (upper ? "F" : "f"), v);
}

static std::string cFormatRaw(const std::string &pattern, double v)
{
    // The pattern must hold exactly one conversion for a double, because v is the sole argument
    // passed on. Most results fit the small buffer; snprintf reports the full length even when it
    // cuts the text, so a long one, such as "%.0f" of 1e300 with 301 characters, is printed again
    // into a string of the right size.
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, pattern.c_str(), v);
    if (n < 0) throw ValueError(QStringLiteral("cannot format the number"));
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern.c_str(), v);
    // The string was made one character longer for the terminating zero that snprintf writes; this
    // takes it off again.
    out.resize(size_t(n));
    return out;
}

QString cFormatQ(const char *pattern, double v)
{
    return QString::fromStdString(cFormat(pattern, v));
}

// round(x, n) for a float: the correctly rounded decimal value.
double pyRoundDigits(double x, int n)
{
    if (!std::isfinite(x)) return x;
    // Going through decimal text rounds the exact stored value once. Scaling by a power of ten
    // would round twice: 2.675 is stored slightly below that number and correctly gives 2.67 for
    // two digits.
    const std::string s = cFormat("%." + std::to_string(n) + "f", x);
    return std::strtod(s.c_str(), nullptr);
}

double powerOfTen(int n)
{
    // n must not be negative, as it indexes the table directly. Larger powers are built by
    // repeated multiplication from 1e9, the way numpy does it, so that npRound reproduces numpy's
    // last bit.
    static const double p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (n < 9) return p10[n];
    double r = 1e9;
    while (n-- > 9) r *= 10.;
    return r;
}

// numpy.round(x, decimals) for decimals >= 0.
double npRound(double x, int decimals)
{
    const double f = powerOfTen(decimals);
    // Unlike pyRoundDigits this scales, rounds to even and scales back, so the two can differ in
    // the last digit kept. setFormat uses this one to decide how many decimals the ticks need.
    return std::nearbyint(x * f) / f;
}

// math.isclose(x, round(x)).
bool isCloseToInt(double x)
{
    // Needed for logarithms: log(1000) / log(10) comes out as 2.9999999999999996 and must count as
    // 3. The tolerance is purely relative, so a tiny nonzero x is not close to 0. Infinity equals
    // its own rounding and counts as whole; NaN does not.
    const double r = pyRound(x);
    if (x == r) return true;
    if (!std::isfinite(x)) return false;
    return std::abs(x - r) <= 1e-9 * std::max(std::abs(x), std::abs(r));
}

// numpy.isclose with its default tolerances.
bool npIsClose(double a, double b)
{
    // The relative part scales with b alone, so the reference value belongs in the second place.
    return std::abs(a - b) <= 1e-8 + 1e-5 * std::abs(b);
}

void checkTickCount(double n)
{
    // Written as a negated comparison so that a NaN count is refused as well.
    if (!(n <= kHardTickLimit))
        throw ValueError(QStringLiteral("the tick locator would make %1 ticks").arg(n));
}

// numpy.arange(start, stop, step) for floats: start, start + step, then
// start + i * (second - first).
std::vector<double> arange(double start, double stop, double step = 1.0)
{
    // The count is rounded up, so stop itself is excluded: arange(0, 1, 0.3) has ceil(3.33) = 4
    // values, 0 to 0.9. A zero step makes the length infinite, which checkTickCount refuses, or
    // NaN, which the next line refuses. Callers that want the end included pass a stop one step
    // further.
    const double len = std::ceil((stop - start) / step);
    if (std::isnan(len)) throw ValueError(QStringLiteral("arange: the range is not a number"));
    if (len <= 0) return {};
    checkTickCount(len);
    std::vector<double> y(static_cast<size_t>(len));
    y[0] = start;
    if (y.size() > 1) y[1] = start + step;
    // The spacing is taken back from the first two stored values, not from step, because start +
    // step has already been rounded. This keeps later values bit for bit the same as numpy's.
    const double delta = y.size() > 1 ? y[1] - y[0] : 0.0;
    for (size_t i = 2; i < y.size(); ++i) y[i] = start + double(i) * delta;
    return y;
}

// numpy.linspace(start, stop, num).
std::vector<double> linspace(double start, double stop, int num)
{
    if (num < 0) throw ValueError(QStringLiteral("Number of samples, %1, must be non-negative.").arg(num));
    checkTickCount(num);
    std::vector<double> y(static_cast<size_t>(num));
    // With a single sample div is 0; the value 0 is then scaled by delta and shifted, which leaves
    // start.
    const int div = num - 1;
    const double delta = stop - start;
    for (int i = 0; i < num; ++i) y[size_t(i)] = double(i);
    if (div > 0) {
        const double step = delta / div;
        // The division can underflow to zero for a tiny interval. Dividing the index first and
        // multiplying by delta afterwards keeps the samples apart in that case.
        if (step == 0) {
            for (double &v : y) v = v / div * delta;
        } else {
            for (double &v : y) v *= step;
        }
    } else {
        for (double &v : y) v *= delta;
    }
    for (double &v : y) v += start;
    // Rounding could leave the last sample a little off, so the end is set exactly.
    if (num > 1) y.back() = stop;
    return y;
}

// Widens an interval that is empty or too small to draw (matplotlib's
// transforms.nonsingular).
std::pair<double, double> nonsingular(double vmin, double vmax, double expander = 0.001, double tiny = 1e-15,
                                      bool increasing = true)
{
    // Limits that are not finite cannot be widened in proportion, so a small interval around zero
    // stands in for them.
    if (!std::isfinite(vmin) || !std::isfinite(vmax)) return {-expander, expander};
    bool swapped = false;
    if (vmax < vmin) {
        std::swap(vmin, vmax);
        swapped = true;
    }
    // "Too small" is measured against the larger end, not absolutely. For (5, 5) with expander
    // 0.05 the width 0 is below 5 * tiny, so the ends move by 5 percent of themselves to 4.75 and
    // 5.25; an interval of (5, 6) passes unchanged.
    const double maxabs = std::max(std::abs(vmin), std::abs(vmax));
    // matplotlib widens every interval of values below about 1e-287 as if it were
    // empty; here only subnormal values, or a tiny interval too narrow to resolve, are,
    // so that data such as the densities of a histogram over +-1e300 are shown.
    if (maxabs < DBL_MIN || (maxabs < (1e6 / tiny) * DBL_MIN && vmax - vmin <= maxabs * tiny)) {
        vmin = -expander;
        vmax = expander;
    } else if (vmax - vmin <= maxabs * tiny) {
        if (vmax == 0 && vmin == 0) {
            vmin = -expander;
            vmax = expander;
        } else {
            vmin -= expander * std::abs(vmin);
            vmax += expander * std::abs(vmax);
        }
    }
    // The ends come back in ascending order unless the caller passes increasing = false, in which
    // case a reversed interval stays reversed.
    if (swapped && !increasing) std::swap(vmin, vmax);
    return {vmin, vmax};
}

std::pair<double, double> sorted(std::pair<double, double> p)
{
    // View intervals can run downwards on an inverted axis. Callers that test "vmin <= x <= vmax"
    // need them ascending.
    if (p.first > p.second) std::swap(p.first, p.second);
    return p;
}

// Scale (a power of ten near the step) and offset for MaxNLocator.
std::pair<double, double> scaleRange(double vmin, double vmax, double n = 1, double threshold = 100)
{
    // Both results are powers of ten. For 0 to 97 with n = 9, dv / n is 10.8 and the scale is 10.
    // The offset is nonzero when the middle lies at least 100 spans from zero: 10000 to 10001
    // gives 10000, and raw_ticks then works on the small remainders, where doubles resolve more
    // finely.
    const double dv = std::abs(vmax - vmin);
    const double meanv = (vmax + vmin) / 2;
    double offset = 0;
    if (!(std::abs(meanv) / dv < threshold))
        offset = std::copysign(std::pow(10.0, pyFloorDiv(std::log10(std::abs(meanv)), 1)), meanv);
    const double scale = std::pow(10.0, pyFloorDiv(std::log10(dv / n), 1));
    return {scale, offset};
}

// Integer multiples of a step, with slack for floating-point error that grows
// with the offset.
class EdgeInteger {
public:
    EdgeInteger(double step, double offset) : step_(step), offset_(std::abs(offset))
    {
        // The negated test refuses NaN together with zero and negative steps. Both locators that
        // take a step build an EdgeInteger just to get this check.
        if (!(step > 0)) throw ValueError(QStringLiteral("'step' must be positive"));
    }
    double step() const { return step_; }
    bool closeto(double ms, double edge) const
    {
        // The tolerance is in units of one step. It grows with the digits that a large offset uses
        // up: offset 1e6 and step 0.001 lie nine digits apart, which gives 10^(9 - 12) = 0.001.
        // The cap below one half keeps a value from matching both neighbouring multiples.
        double tol = 1e-10;
        if (offset_ > 0) {
            const double digits = std::log10(offset_ / step_);
            tol = std::max(1e-10, std::pow(10.0, digits - 12));
            tol = std::min(0.4999, tol);
        }
        return std::abs(ms - edge) < tol;
    }
    // Largest n with n * step <= x.
    double le(double x) const
    {
        // For x = 0.3 and step 0.1 the floor quotient is 2, with a remainder of almost a full
        // step. closeto sees m / step near 1 and the answer becomes 3, as intended.
        const auto [d, m] = pyDivmod(x, step_);
        if (closeto(m / step_, 1)) return d + 1;
        return d;
    }
    // Smallest n with n * step >= x.
    double ge(double x) const
    {
        // The mirror case: a remainder that is just noise above a multiple counts as zero, so the
        // multiple itself is returned and not the next one. With x = 7 and step 2 the remainder is
        // real and the result is 4.
        const auto [d, m] = pyDivmod(x, step_);
        if (closeto(m / step_, 0)) return d;
        return d + 1;
    }

private:
    double step_;
    double offset_;
};

// Declared ahead because the two functions call each other: negating a value swaps "next power
// below" and "next power above". decadeGreaterEqual(-50, 10) is -decadeLessEqual(50, 10), which is
// -10.
double decadeLessEqual(double x, double base);
double decadeGreaterEqual(double x, double base)
{
    // Zero has no logarithm and is returned as it is; decadeLessEqual treats it the same way.
    if (x == 0) return x;
    if (x < 0) return -decadeLessEqual(-x, base);
    return std::pow(base, std::ceil(std::log(x) / std::log(base)));
}
double decadeLessEqual(double x, double base)
{
    if (x == 0) return x;
    if (x < 0) return -decadeGreaterEqual(-x, base);
    return std::pow(base, std::floor(std::log(x) / std::log(base)));
}
// Declared ahead for the same mutual recursion on negative values.
double decadeGreater(double x, double base);
double decadeLess(double x, double base)
{
    if (x < 0) return -decadeGreater(-x, base);
    // Strictly below: when x is itself a power the result moves one further down, so 100 in base
    // 10 gives 10. LogLocator uses this pair to open up an interval that holds a single value.
    double less = decadeLessEqual(x, base);
    if (less == x) less /= base;
    return less;
}
double decadeGreater(double x, double base)
{
    if (x < 0) return -decadeLess(-x, base);
    double greater = decadeGreaterEqual(x, base);
    if (greater == x) greater *= base;
    return greater;
}

// ---------------------------------------------------------------------------
// Python's % operator with one number

QString padText(const QString &s, int width, bool left)
{
    // Text that is already wide enough is returned whole; a width does not shorten it.
    if (width <= s.size()) return s;
    const QString fill(width - s.size(), QLatin1Char(' '));
    return left ? s + fill : fill + s;
}

// The decimal digits of trunc(|x|) (exact for any double).
QString integerDigits(double x)
{
    // Truncating first keeps "%.0f" from rounding 9.7 up to 10. The sign is dropped, so callers
    // put it in front themselves.
    return QString::fromStdString(cFormat("%.0f", std::trunc(std::abs(x))));
}

// Copies literal text and replaces exactly one conversion with x. As in Python, a second
// conversion and a pattern without one both raise, while "%%" does not count. "%1.2f s" with
// 3.14159 gives "3.14 s".
QString percentFormat(const QString &fmt, double x)
{
    QString out;
    bool used = false;
    const int n = fmt.size();
    int i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n) throw ValueError(QStringLiteral("incomplete format"));
        // "%(name)d" looks a value up in a dictionary; here the argument is a plain number.
        if (fmt[i] == QLatin1Char('(')) throw TypeError(QStringLiteral("format requires a mapping"));
        bool left = false, plus = false, space = false, alt = false, zero = false;
        // Flags may come in any order and be repeated. A 0 met here is the padding flag; the width
        // starts at the first other digit.
        for (; i < n; ++i) {
            const QChar f = fmt[i];
            if (f == QLatin1Char('-')) left = true;
            else if (f == QLatin1Char('+')) plus = true;
            else if (f == QLatin1Char(' ')) space = true;
            else if (f == QLatin1Char('#')) alt = true;
            else if (f == QLatin1Char('0')) zero = true;
            else break;
        }
        // Reads a run of ASCII digits at i and moves i past it, returning whether there was one.
        // isDigit also accepts digits of other scripts, hence the extra test. The limit is checked
        // after each digit, long before the int could overflow.
        auto number = [&](int &value) {
            if (i < n && fmt[i] == QLatin1Char('*')) throw TypeError(QStringLiteral("* wants int"));
            value = 0;
            bool any = false;
            while (i < n && fmt[i].isDigit() && fmt[i].unicode() < 128) {
                value = value * 10 + (fmt[i].unicode() - '0');
                if (value > kMaxFieldWidth) throw ValueError(QStringLiteral("width or precision too big"));
                ++i;
                any = true;
            }
            return any;
        };
        int width = 0, prec = -1;
        number(width);
        if (i < n && fmt[i] == QLatin1Char('.')) {
            // A dot with no digits after it means precision 0, so "%.f" prints no decimals.
            ++i;
            int p = 0;
            number(p);
            prec = p;
        }
        while (i < n && (fmt[i] == QLatin1Char('h') || fmt[i] == QLatin1Char('l') || fmt[i] == QLatin1Char('L'))) ++i;
        if (i >= n) throw ValueError(QStringLiteral("incomplete format"));
        const QChar conv = fmt[i];
        // Kept for the error text below, because i has moved on by then.
        const int convIndex = i;
        ++i;
        if (conv == QLatin1Char('%')) {
            // The number is not consumed, even when flags or a width stood between the two signs.
            out += QLatin1Char('%');
            continue;
        }
        if (used) throw TypeError(QStringLiteral("not enough arguments for format string"));
        used = true;
        // A conversion letter outside ASCII becomes 0 and ends in the default branch with its
        // error.
        const char cv = char(conv.unicode() < 128 ? conv.unicode() : 0);
        switch (cv) {
        case 'd': case 'i': case 'u': {
            // Integer conversions cut towards zero: -3.7 gives "-3", and -0.5 gives "0" without a
            // sign, since its truncated value is not below zero. NaN and infinities have no
            // integer and raise.
            if (std::isnan(x)) throw ValueError(QStringLiteral("cannot convert float NaN to integer"));
            if (std::isinf(x)) throw ValueError(QStringLiteral("cannot convert float infinity to integer"));
            QString digits = integerDigits(x);
            const bool neg = std::trunc(x) < 0;
            // Precision on an integer is a minimum number of digits: "%.3d" of 7 is "007".
            if (prec > digits.size()) digits = QString(prec - digits.size(), QLatin1Char('0')) + digits;
            const QString sign = neg ? QStringLiteral("-") : plus ? QStringLiteral("+") : space ? QStringLiteral(" ") : QString();
            if (width > sign.size() + digits.size()) {
                const int pad = width - sign.size() - digits.size();
                // Left alignment wins over zero padding. Zeros go between sign and digits, so
                // "%05d" of -42 is "-0042", while spaces go before the sign.
                if (left) out += sign + digits + QString(pad, QLatin1Char(' '));
                else if (zero) out += sign + QString(pad, QLatin1Char('0')) + digits;
                else out += QString(pad, QLatin1Char(' ')) + sign + digits;
            } else {
                out += sign + digits;
            }
            break;
        }
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': {
            // Handled by hand because C's printf pads infinities and NaN with spaces even under
            // the 0 flag.
            if (!std::isfinite(x)) {
                // Python pads inf and nan like numbers, zeros included; NaN has no sign.
                const bool upper = cv == 'E' || cv == 'F' || cv == 'G';
                const QString body = std::isnan(x) ? (upper ? QStringLiteral("NAN") : QStringLiteral("nan"))
                                                   : (upper ? QStringLiteral("INF") : QStringLiteral("inf"));
                const QString sign = (x < 0) ? QStringLiteral("-") : plus ? QStringLiteral("+") : space ? QStringLiteral(" ") : QString();
                const int pad = std::max(0, width - int(sign.size() + body.size()));
                if (left) out += sign + body + QString(pad, QLatin1Char(' '));
                else if (zero) out += sign + QString(pad, QLatin1Char('0')) + body;
                else out += QString(pad, QLatin1Char(' ')) + sign + body;
                break;
            }
            // The pattern is put together again from the parsed parts. What reaches snprintf is
            // then a single conversion for a double with bounded width and precision, without
            // length letters and whatever else the caller's text contained.
            std::string pattern = "%";
            if (left) pattern += '-';
            if (plus) pattern += '+';
            if (space) pattern += ' ';
            if (alt) pattern += '#';
            if (zero) pattern += '0';
            if (width) pattern += std::to_string(width);
            pattern += '.' + std::to_string(prec < 0 ? 6 : prec);
            pattern += cv;
            out += QString::fromStdString(cFormat(pattern, x));
            break;
        }
        case 's': case 'r': case 'a': {
            QString s = formatPyFloat(x);
            // For text conversions the precision cuts the text and does not round the number:
            // "%.3s" of 1.2345 gives "1.2".
            if (prec >= 0) s.truncate(prec);
            out += padText(s, width, left);
            break;
        }
        case 'x': case 'X': case 'o':
            // QString::arg keeps "%%" as two characters: the sign is put in as a character.
            throw TypeError(QLatin1Char('%') + QString(conv) + QStringLiteral(" format: an integer is required, not float"));
        case 'c':
            throw TypeError(QStringLiteral("%c requires int or char"));
        default:
            throw ValueError(QStringLiteral("unsupported format character '%1' (0x%2) at index %3")
                                 .arg(conv).arg(conv.unicode(), 0, 16).arg(convIndex));
        }
    }
    // A pattern that is meant to be constant text has to go through printf_literal, which accepts
    // patterns without a conversion.
    if (!used) throw TypeError(QStringLiteral("not all arguments converted during string formatting"));
    return out;
}

// ---------------------------------------------------------------------------
// Python's format mini-language for floats, ints and texts

struct NumberLayout {
    // The parsed parts of a format such as "*>+10,.2f": fill '*', align '>', sign '+', width 10,
    // grouping ',', precision 2, type 'f'. Parts left out keep the defaults here, a null character
    // or -1, so "not given" stays distinct from an explicit 0.
    QChar fill = QLatin1Char(' ');
    // Tells a space that was asked for from the default one; the zero flag replaces just the
    // default.
    bool fillGiven = false;
    QChar align;        // null: default
    QChar sign;         // null, '+', '-', ' '
    // Drops the minus sign from a number whose printed digits are all zero.
    bool z = false;
    bool alt = false;
    bool zero = false;
    int width = -1;
    QChar grouping;     // null, ',', '_'
    int precision = -1;
    QChar type;         // null: none
};

bool isAlign(QChar c)
{
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('^');
}

NumberLayout parseLayout(const QString &s)
{
    // The parts are optional but their order is fixed, so one pass from left to right is enough.
    // Whatever is left after the type letter makes the format invalid.
    NumberLayout f;
    int i = 0;
    const int n = s.size();
    // The second character is looked at first, because the fill may itself be an alignment
    // character: in "<>5" the '<' is the fill and '>' aligns.
    if (n >= 2 && isAlign(s[1])) {
        f.fill = s[0];
        f.fillGiven = true;
        f.align = s[1];
        i = 2;
    } else if (n >= 1 && isAlign(s[0])) {
        f.align = s[0];
        i = 1;
    }
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-') || s[i] == QLatin1Char(' '))) f.sign = s[i++];
    if (i < n && s[i] == QLatin1Char('z')) { f.z = true; ++i; }
    if (i < n && s[i] == QLatin1Char('#')) { f.alt = true; ++i; }
    // A zero directly before the width is a flag and not part of the number: "010" gives the flag
    // and width 10.
    if (i < n && s[i] == QLatin1Char('0')) { f.zero = true; ++i; }
    auto digits = [&](int &value) {
        bool any = false;
        value = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            value = value * 10 + (s[i].unicode() - '0');
            if (value > kMaxFieldWidth) throw ValueError(QStringLiteral("Too many decimal digits in format string"));
            ++i;
            any = true;
        }
        return any;
    };
    int w = 0;
    // Without digits the width stays -1, which is below the length of any text and so means no
    // padding.
    if (digits(w)) f.width = w;
    if (i < n && (s[i] == QLatin1Char(',') || s[i] == QLatin1Char('_'))) f.grouping = s[i++];
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        int p = 0;
        // Stricter than the % operator: here a dot must be followed by digits.
        if (!digits(p)) throw ValueError(QStringLiteral("Format string missing precision"));
        f.precision = p;
    }
    if (i < n) f.type = s[i++];
    if (i < n) throw ValueError(QStringLiteral("Invalid format string"));
    return f;
}

QString groupDigits(const QString &digits, QChar sep, int every)
{
    QString out;
    const int n = digits.size();
    for (int k = 0; k < n; ++k) {
        // Counts from the right: a separator goes in where the digits still to come are a multiple
        // of the group size. "1234567" in threes becomes "1,234,567", and there is none at the
        // very front.
        if (k > 0 && (n - k) % every == 0) out += sep;
        out += digits[k];
    }
    return out;
}

// Sign/prefix, the integer digits and the rest, aligned and padded as Python does.
QString layoutNumber(const NumberLayout &f, const QString &sign, QString intDigits, const QString &rest,
                     int groupEvery, bool digitsOnly)
{
    // Joins the parts in the order sign, integer digits, rest, and pads the result. digitsOnly is
    // false for text, characters, inf and nan, which must not be cut into groups.
    QChar fill = f.fill;
    QChar align = f.align;
    // The zero flag stands for fill '0' and alignment '=', but an explicit fill or alignment takes
    // precedence.
    if (f.zero) {
        if (!f.fillGiven) fill = QLatin1Char('0');
        if (align.isNull()) align = QLatin1Char('=');
    }
    if (align.isNull()) align = QLatin1Char('>');
    QString body;
    if (!f.grouping.isNull() && digitsOnly) {
        QString grouped = groupDigits(intDigits, f.grouping, groupEvery);
        // Zeros used as padding have to be grouped like the other digits, so they are added before
        // grouping, one at a time. Width 8 for 1234 goes through "01,234" and "001,234" to
        // "0,001,234": a separator is not allowed to lead, so the result may be one wider than
        // asked.
        if (fill == QLatin1Char('0') && align == QLatin1Char('=') && f.width > 0) {
            const int needed = f.width - sign.size() - rest.size();
            while (grouped.size() < needed) {
                intDigits.prepend(QLatin1Char('0'));
                grouped = groupDigits(intDigits, f.grouping, groupEvery);
            }
        }
        body = grouped + rest;
    } else {
        body = intDigits + rest;
    }
    const int len = sign.size() + body.size();
    if (f.width <= len) return sign + body;
    const int pad = f.width - len;
    const QString fillPad(pad, fill);
    if (align == QLatin1Char('<')) return sign + body + fillPad;
    if (align == QLatin1Char('=')) return sign + fillPad + body;
    if (align == QLatin1Char('^')) {
        // When the padding is odd, the extra character goes to the right.
        const int l = pad / 2;
        return QString(l, fill) + sign + body + QString(pad - l, fill);
    }
    return fillPad + sign + body;
}

QString formatFloatAs(double x, const NumberLayout &f)
{
    // The zero character stands for "no type given". A letter outside ASCII becomes '?', which is
    // no known type and so raises.
    const char t = f.type.isNull() ? '\0' : char(f.type.unicode() < 128 ? f.type.unicode() : '?');
    static const std::string floatTypes = "eEfFgGn%";
    if (t != '\0' && floatTypes.find(t) == std::string::npos)
        throw ValueError(QStringLiteral("Unknown format code '%1' for object of type 'float'").arg(f.type));
    if (!f.grouping.isNull() && t == 'n')
        throw ValueError(QStringLiteral("Cannot specify '%1' with 'n'.").arg(f.grouping));
    // Scaled before rounding, so the precision counts decimals of the percentage: 0.256 with ".1%"
    // gives "25.6%". The percent sign itself is added after the digits are made.
    double v = t == '%' ? x * 100 : x;
    // signbit also sees the sign of -0.0, which Python prints. NaN gets no minus. From here on the
    // magnitude is formatted and the sign is handed to layoutNumber on its own, so that padding
    // can go between the two.
    bool neg = std::signbit(v) && !std::isnan(v);
    const double av = std::abs(v);
    const bool upper = t == 'E' || t == 'F' || t == 'G';
    QString digits;
    if (std::isnan(av)) {
        digits = upper ? QStringLiteral("NAN") : QStringLiteral("nan");
    } else if (std::isinf(av)) {
        digits = upper ? QStringLiteral("INF") : QStringLiteral("inf");
    } else {
        const std::string altFlag = f.alt ? "#" : "";
        switch (t) {
        case '\0':
            // No type and no precision means Python's plain text of a float.
            if (f.precision < 0) {
                digits = formatPyFloat(av);
                // The alternate form always shows a decimal point (1.e-05).
                if (f.alt && !digits.contains(QLatin1Char('.')))
                    digits.insert(digits.indexOf(QLatin1Char('e')), QLatin1Char('.'));
            } else {
                // Like 'g', but switching to an exponent one digit earlier and
                // always showing a decimal point.
                const int p = f.precision == 0 ? 1 : f.precision;
                // As in cFormat, the exponent is read after rounding to p digits. With precision
                // 3, 123.0 rounds to 1.23e+02; its exponent 2 is not below p - 1, so it stays
                // "1.23e+02", while 99.9 is printed as "99.9".
                const std::string e = cFormat("%." + std::to_string(p - 1) + "e", av);
                const int exponent = std::atoi(e.c_str() + e.find('e') + 1);
                // Removes trailing zeros from the mantissa and leaves the exponent alone, as the
                // zero in "e+10" matters. The alternate form keeps them.
                auto stripZeros = [&](std::string t) {
                    if (f.alt || t.find('.') == std::string::npos) return t;
                    const size_t epos = t.find('e');
                    std::string mant = t.substr(0, epos), tail = epos == std::string::npos ? "" : t.substr(epos);
                    while (!mant.empty() && mant.back() == '0') mant.pop_back();
                    if (!mant.empty() && mant.back() == '.') mant.pop_back();
                    return mant + tail;
                };
                if (exponent < -4 || exponent >= p - 1)
                    digits = QString::fromStdString(f.alt ? cFormat("%#." + std::to_string(p - 1) + "e", av) : stripZeros(e));
                else
                    digits = QString::fromStdString(stripZeros(cFormat("%" + altFlag + "." + std::to_string(p - 1 - exponent) + "f", av)));
                // A whole number still has to read as a float: 5.0 with precision 3 is stripped to
                // "5" and gets its ".0" back.
                if (!digits.contains(QLatin1Char('.')) && !digits.contains(QLatin1Char('e')))
                    digits += QStringLiteral(".0");
            }
            break;
        case 'f': case 'F': case '%':
            // The percent type shares this branch: its value is already multiplied by 100.
            digits = QString::fromStdString(cFormat("%" + altFlag + "." + std::to_string(f.precision < 0 ? 6 : f.precision) + "f", av));
            break;
        case 'e': case 'E':
            digits = QString::fromStdString(cFormat("%" + altFlag + "." + std::to_string(f.precision < 0 ? 6 : f.precision) + t, av));
            break;
        default: {   // g, G, n
            // 'n' is printed like 'g'. Precision 0 counts as 1, the least number of significant
            // digits.
            const int p = f.precision < 0 ? 6 : (f.precision == 0 ? 1 : f.precision);
            digits = QString::fromStdString(cFormat("%" + altFlag + "." + std::to_string(p) + (t == 'G' ? 'G' : 'g'), av));
        }
        }
    }
    if (t == '%') digits += QLatin1Char('%');
    // Judged on the rounded digits and not on the value: -0.001 with "z.1f" prints "0.0" without a
    // minus. The scan stops at the exponent, whose digits say nothing about the number being zero.
    if (f.z && neg) {
        bool zeroDigits = true;
        for (QChar c : digits) {
            if (c == QLatin1Char('e') || c == QLatin1Char('E')) break;
            if (c.isDigit() && c != QLatin1Char('0')) { zeroDigits = false; break; }
        }
        if (zeroDigits) neg = false;
    }
    const QString sign = neg ? QStringLiteral("-")
                         : f.sign == QLatin1Char('+') ? QStringLiteral("+")
                         : f.sign == QLatin1Char(' ') ? QStringLiteral(" ") : QString();
    // Splits after the leading digits, so that grouping touches the integer part and not the
    // decimals or the exponent. inf and nan are passed whole.
    int k = 0;
    while (k < digits.size() && digits[k].isDigit()) ++k;
    const bool finite = std::isfinite(av);
    return layoutNumber(f, sign, finite ? digits.left(k) : digits, finite ? digits.mid(k) : QString(), 3, finite);
}

QString formatIntAs(qint64 v, const NumberLayout &f)
{
    const char t = f.type.isNull() ? '\0' : char(f.type.unicode() < 128 ? f.type.unicode() : '?');
    static const std::string floatTypes = "eEfFgG%";
    // Float types are allowed for an int, which is converted first.
    if (t != '\0' && floatTypes.find(t) != std::string::npos) return formatFloatAs(double(v), f);
    static const std::string intTypes = "dnbxXoc";
    if (t != '\0' && intTypes.find(t) == std::string::npos)
        throw ValueError(QStringLiteral("Unknown format code '%1' for object of type 'int'").arg(f.type));
    if (f.precision >= 0) throw ValueError(QStringLiteral("Precision not allowed in integer format"));
    // The number is a code point and the result is that character. It is laid out as a number, so
    // it is aligned to the right by default.
    if (t == 'c') {
        if (!f.sign.isNull()) throw ValueError(QStringLiteral("Sign not allowed with integer format 'c'"));
        if (v < 0 || v > 0x10FFFF) throw ValueError(QStringLiteral("%c arg not in range(0x110000)"));
        const char32_t code = char32_t(v);
        return layoutNumber(f, QString(), QString::fromUcs4(&code, 1), QString(), 3, false);
    }
    if (!f.grouping.isNull() && t == 'n')
        throw ValueError(QStringLiteral("Cannot specify '%1' with 'n'.").arg(f.grouping));
    if (f.grouping == QLatin1Char(',') && t != '\0' && t != 'd')
        throw ValueError(QStringLiteral("Cannot specify ',' with '%1'.").arg(f.type));
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude does not
    // fit a qint64.
    const quint64 a = neg ? quint64(0) - quint64(v) : quint64(v);
    int base = 10;
    QString prefix;
    if (t == 'b') { base = 2; prefix = QStringLiteral("0b"); }
    else if (t == 'o') { base = 8; prefix = QStringLiteral("0o"); }
    else if (t == 'x') { base = 16; prefix = QStringLiteral("0x"); }
    else if (t == 'X') { base = 16; prefix = QStringLiteral("0X"); }
    QString digits = QString::number(a, base);
    if (t == 'X') digits = digits.toUpper();
    QString sign = neg ? QStringLiteral("-")
                   : f.sign == QLatin1Char('+') ? QStringLiteral("+")
                   : f.sign == QLatin1Char(' ') ? QStringLiteral(" ") : QString();
    // The prefix is treated as part of the sign, which puts zero padding after it: "#06x" of 255
    // gives "0x00ff".
    if (f.alt) sign += prefix;
    // Binary, octal and hexadecimal digits are grouped in fours, decimal ones in threes.
    return layoutNumber(f, sign, digits, QString(), base == 10 ? 3 : 4, true);
}

QString formatTextAs(const QString &s, const NumberLayout &f)
{
    if (!f.type.isNull() && f.type != QLatin1Char('s'))
        throw ValueError(QStringLiteral("Unknown format code '%1' for object of type 'str'").arg(f.type));
    if (!f.sign.isNull()) throw ValueError(QStringLiteral("Sign not allowed in string format"));
    if (f.alt) throw ValueError(QStringLiteral("Alternate form (#) not allowed in string format"));
    if (f.align == QLatin1Char('=')) throw ValueError(QStringLiteral("'=' alignment not allowed in string format"));
    if (!f.grouping.isNull()) throw ValueError(QStringLiteral("Cannot specify '%1' with 's'.").arg(f.grouping));
    // Works on a copy, since for text the zero flag means just a fill of '0'. Left in place it
    // would make layoutNumber choose '=' alignment, which text does not allow. "05" of "ab" gives
    // "ab000", as text is aligned to the left.
    NumberLayout g = f;
    if (g.zero && !g.fillGiven) g.fill = QLatin1Char('0');
    g.zero = false;
    if (g.align.isNull()) g.align = QLatin1Char('<');
    QString body = s;
    // For text the precision is a maximum length.
    if (f.precision >= 0) body.truncate(f.precision);
    return layoutNumber(g, QString(), body, QString(), 3, false);
}

QString formatFloat(double x, const QString &pattern)
{
    return formatFloatAs(x, parseLayout(pattern));
}

// str.format with the keyword fields x (a float) and pos (an int or None).
QString strMethodFormat(const QString &fmt, double x, std::optional<int> pos)
{
    // Gives the text of one replacement field. "x" and "pos" are the two known names; an empty or
    // numeric name would be a positional argument, and since there are none it fails the way
    // Python does.
    auto fieldText = [&](const QString &name, const QString &conv, const QString &pattern) -> QString {
        if (name.isEmpty() || std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); })) {
            throw IndexError(QStringLiteral("Replacement index %1 out of range for positional args tuple")
                                 .arg(name.isEmpty() ? QStringLiteral("0") : name));
        }
        if (name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('[')))
            throw ValueError(QStringLiteral("field attributes and indices are not supported: {%1}").arg(name));
        const bool isX = name == QLatin1String("x");
        if (!isX && name != QLatin1String("pos")) throw KeyError(pyQuote(name));
        // A conversion turns the value into text first, so the format after it is one for text:
        // "{x!r:>8}" works, while "{x!r:.2f}" raises for the type 'f'.
        if (!conv.isEmpty()) {
            if (conv != QLatin1String("r") && conv != QLatin1String("s") && conv != QLatin1String("a"))
                throw ValueError(QStringLiteral("Unknown conversion %1").arg(conv));
            const QString text = isX ? formatPyFloat(x) : (pos ? QString::number(*pos) : QStringLiteral("None"));
            return formatTextAs(text, parseLayout(pattern));
        }
        if (isX) return formatFloatAs(x, parseLayout(pattern));
        // A missing position prints as "None", and like Python's None it takes no format.
        if (!pos) {
            if (!pattern.isEmpty())
                throw TypeError(QStringLiteral("unsupported format string passed to NoneType.__format__"));
            return QStringLiteral("None");
        }
        return formatIntAs(*pos, parseLayout(pattern));
    };

    QString out;
    const int n = fmt.size();
    int i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        // Outside a field a closing brace has to be doubled.
        if (c == QLatin1Char('}')) {
            if (i + 1 < n && fmt[i + 1] == QLatin1Char('}')) {
                out += c;
                i += 2;
                continue;
            }
            throw ValueError(QStringLiteral("Single '}' encountered in format string"));
        }
        if (c != QLatin1Char('{')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == QLatin1Char('{')) {
            out += c;
            i += 2;
            continue;
        }
        // A replacement field, possibly with fields nested in its format.
        int depth = 1;
        // Looks for the matching brace while counting nested ones, so "{x:.{pos}f}" is one field.
        // The loop leaves j one past the closing brace.
        int j = i + 1;
        for (; j < n && depth > 0; ++j) {
            if (fmt[j] == QLatin1Char('{')) ++depth;
            else if (fmt[j] == QLatin1Char('}')) --depth;
        }
        if (depth != 0) throw ValueError(QStringLiteral("expected '}' before end of string"));
        // The text between the outer braces: j - i counts both of them, hence the minus two.
        const QString field = fmt.mid(i + 1, j - i - 2);
        i = j;
        // The name runs to the first '!' or ':', so a '!' inside the format after the colon is not
        // taken for a conversion.
        int k = 0;
        while (k < field.size() && field[k] != QLatin1Char('!') && field[k] != QLatin1Char(':')) ++k;
        const QString name = field.left(k);
        QString conv, pattern;
        if (k < field.size() && field[k] == QLatin1Char('!')) {
            int e = k + 1;
            while (e < field.size() && field[e] != QLatin1Char(':')) ++e;
            conv = field.mid(k + 1, e - k - 1);
            if (conv.size() != 1) throw ValueError(QStringLiteral("expected ':' after the conversion"));
            k = e;
        }
        if (k < field.size() && field[k] == QLatin1Char(':')) pattern = field.mid(k + 1);
        // Fields inside the format are filled in first: with pos = 2, ".{pos}f" becomes ".2f".
        // They are plain names without conversion or format of their own, so one level of nesting
        // is supported.
        if (pattern.contains(QLatin1Char('{'))) {
            QString resolved;
            int p = 0;
            while (p < pattern.size()) {
                if (pattern[p] != QLatin1Char('{')) {
                    resolved += pattern[p++];
                    continue;
                }
                const int e = pattern.indexOf(QLatin1Char('}'), p);
                if (e < 0) throw ValueError(QStringLiteral("unmatched '{' in a format field"));
                resolved += fieldText(pattern.mid(p + 1, e - p - 1), QString(), QString());
                p = e + 1;
            }
            pattern = resolved;
        }
        out += fieldText(name, conv, pattern);
    }
    return out;
}

// A label wholly in math mode as plain text: "$\\mathdefault{2\\times10^{1}}$" -> "2x10^1".
QString stripMath(QString s)
{
    // A label that is not wrapped in dollar signs on both sides is returned unchanged.
    if (s.size() < 2 || s.front() != QLatin1Char('$') || s.back() != QLatin1Char('$')) return s;
    s = s.mid(1, s.size() - 2);
    s.replace(QLatin1String("\\times"), QLatin1String("x"));
    // The order matters: named commands are removed before the lone backslash, otherwise "\\rm"
    // would leave the letters "rm" in the text. "\\times" has been turned into "x" before this for
    // the same reason.
    for (const char *r : {"\\mathdefault", "\\rm", "\\cal", "\\tt", "\\it", "\\", "{", "}"})
        s.remove(QLatin1String(r));
    return s;
}

// ---------------------------------------------------------------------------
// Keyword arguments from a record

class Kwargs {
public:
    // The accessors note which names were asked for, and finish() then refuses the rest. The
    // record is held by reference, so it has to outlive this object. fn is the function name shown
    // in the error texts.
    Kwargs(const QString &fn, const Record &r) : fn_(fn), r_(r) {}

    // Asking has() or isNull() does not count as using the name. A caller that stops there would
    // make finish() refuse the parameter, which is why null values are also fetched with raw() in
    // several places.
    bool has(const QString &k) const { return r_.contains(k); }
    const Value &raw(const QString &k)
    {
        used_.insert(k);
        return r_.at(k);
    }
    // Missing and null are the same here; callers that must tell them apart ask has().
    bool isNull(const QString &k) const { return !r_.contains(k) || r_.at(k).isNull(); }

    double number(const QString &k, double fallback)
    {
        used_.insert(k);
        // The fallback stands in for a missing name. A value that is present goes through the type
        // check, whereas optNumber lets null pass as "not given".
        if (!r_.contains(k)) return fallback;
        return toNumber(k, r_.at(k));
    }
    double requiredNumber(const QString &k)
    {
        if (!r_.contains(k)) missing(k);
        return number(k, 0);
    }
    std::optional<double> optNumber(const QString &k)
    {
        used_.insert(k);
        if (isNull(k)) return std::nullopt;
        return toNumber(k, r_.at(k));
    }
    std::optional<int> optInt(const QString &k)
    {
        const auto v = optNumber(k);
        if (!v) return std::nullopt;
        return toInt(k, *v);
    }
    int integer(const QString &k, int fallback)
    {
        const auto v = optInt(k);
        return v.value_or(fallback);
    }
    bool flag(const QString &k, bool fallback)
    {
        const auto v = optFlag(k);
        return v.value_or(fallback);
    }
    std::optional<bool> optFlag(const QString &k)
    {
        used_.insert(k);
        if (isNull(k)) return std::nullopt;
        const Value &v = r_.at(k);
        // Numbers are accepted as booleans by their truth value, as Python does; text is refused.
        if (v.isBool() || v.isNumber()) return v.truthy();
        throw TypeError(QStringLiteral("%1(): '%2' must be a boolean, not %3").arg(fn_, k, v.typeName()));
    }
    QString text(const QString &k, const QString &fallback)
    {
        const auto v = optText(k);
        return v.value_or(fallback);
    }
    std::optional<QString> optText(const QString &k)
    {
        used_.insert(k);
        if (isNull(k)) return std::nullopt;
        const Value &v = r_.at(k);
        if (!v.isText()) throw TypeError(QStringLiteral("%1(): '%2' must be a text, not %3").arg(fn_, k, v.typeName()));
        return v.toString();
    }
    QString requiredText(const QString &k)
    {
        if (!r_.contains(k)) missing(k);
        const auto v = optText(k);
        if (!v) throw TypeError(QStringLiteral("%1(): '%2' must be a text, not None").arg(fn_, k));
        return *v;
    }
    std::vector<double> numbers(const QString &k)
    {
        used_.insert(k);
        // The name must be present, so callers check with has() or isNull() first.
        return numbersOf(k, r_.at(k));
    }
    std::vector<double> numbersOf(const QString &k, const Value &v) const
    {
        // An array already holds doubles and is taken whole; the items of a list are checked one
        // by one.
        if (v.isArray()) return v.toArray();
        if (!v.isList()) throw TypeError(QStringLiteral("%1(): '%2' must be a list of numbers").arg(fn_, k));
        std::vector<double> out;
        for (const Value &x : v.toList()) out.push_back(toNumber(k, x));
        return out;
    }
    [[noreturn]] void missing(const QString &k) const
    {
        throw TypeError(QStringLiteral("%1() missing 1 required argument: '%2'").arg(fn_, k));
    }
    int toInt(const QString &k, double v) const
    {
        // NaN is unequal to its own floor and is refused here too. The bound on the size keeps the
        // cast to int in range.
        if (v != std::floor(v) || std::abs(v) > 1e9)
            throw TypeError(QStringLiteral("%1(): '%2' must be an integer").arg(fn_, k));
        return int(v);
    }
    double toNumber(const QString &k, const Value &v) const
    {
        if (!v.isNumber())
            throw TypeError(QStringLiteral("%1(): '%2' must be a number, not %3").arg(fn_, k, v.typeName()));
        return v.toDouble();
    }
    void finish() const
    {
        // Has to run after the last read, since it compares the record with the names asked for up
        // to now. On a fresh object it refuses whatever parameter is given, which is how factories
        // without parameters use it.
        for (const auto &e : r_)
            if (!used_.contains(e.first))
                throw TypeError(QStringLiteral("%1() got an unexpected keyword argument '%2'").arg(fn_, e.first));
    }

private:
    QString fn_;
    const Record &r_;
    QSet<QString> used_;
};

Value optToValue(std::optional<bool> v)
{
    // An empty optional becomes a null value, which params() reports where nothing was set.
    return v ? Value(*v) : Value();
}

Value optToValue(std::optional<int> v)
{
    return v ? Value(*v) : Value();
}

Value optToValue(std::optional<double> v)
{
    return v ? Value(*v) : Value();
}

Value numberList(const std::vector<double> &v)
{
    List l;
    l.reserve(v.size());
    for (double x : v) l.push_back(x);
    return Value(std::move(l));
}

} // namespace

// ---------------------------------------------------------------------------
// TickHelper

Value TickHelper::rc(const QString &key, const Value &fallback) const
{
    // Looks the setting up through the axis this helper serves; a null result counts as not set.
    const Value v = axis().rc(key);
    return v.isNull() ? fallback : v;
}

bool TickHelper::rcFlag(const QString &key, bool fallback) const
{
    // This and the two lookups after it check the type of the setting and use the fallback when it
    // does not fit, so a setting of the wrong type does not raise while ticks are drawn.
    const Value v = axis().rc(key);
    if (v.isBool() || v.isNumber()) return v.truthy();
    return fallback;
}

double TickHelper::rcNumber(const QString &key, double fallback) const
{
    const Value v = axis().rc(key);
    return v.isNumber() ? v.toDouble() : fallback;
}

QString TickHelper::rcText(const QString &key, const QString &fallback) const
{
    const Value v = axis().rc(key);
    return v.isText() ? v.toString() : fallback;
}

// ---------------------------------------------------------------------------
// Locators

void Locator::set_params(const Record &kwargs)
{
    // Locators with parameters override this. The base has none, so it reports them and goes on
    // without an error.
    if (!kwargs.empty())
        qCWarning(logger).noquote() << "'set_params()' not defined for locator of type" << class_name();
}

std::vector<double> Locator::operator()() const
{
    // The usual way in: the current view interval goes to tick_values. AutoMinorLocator overrides
    // this, because it also needs the major ticks.
    const auto [vmin, vmax] = axis().get_view_interval();
    return tick_values(vmin, vmax);
}

std::pair<double, double> Locator::nonsingular(double v0, double v1) const
{
    // The namespace is spelled out because the member function of the same name would hide the
    // free one. An empty interval is widened by 5 percent at either end.
    return plot::nonsingular(v0, v1, 0.05);
}

std::pair<double, double> Locator::view_limits(double vmin, double vmax) const
{
    return plot::nonsingular(vmin, vmax);
}

std::vector<double> Locator::raise_if_exceeds(std::vector<double> locs) const
{
    // Just a warning: the list is returned whole. The limit that does stop a runaway step is
    // checkTickCount, which is called before the memory is reserved.
    if (locs.size() >= size_t(MAXTICKS))
        qCWarning(logger).noquote() << QStringLiteral("Locator attempting to generate %1 ticks ([%2, ..., %3]), which "
                                                      "exceeds Locator.MAXTICKS (%4).")
                                           .arg(locs.size())
                                           .arg(formatPyFloat(locs.front()), formatPyFloat(locs.back()))
                                           .arg(MAXTICKS);
    return locs;
}

// --- FixedLocator

FixedLocator::FixedLocator(std::vector<double> locs, std::optional<int> nbins) : locs_(std::move(locs))
{
    // At least two bins, so that thinning leaves more than one interval to work with.
    if (nbins) nbins_ = std::max(*nbins, 2);
}

Record FixedLocator::params() const
{
    return Record{{QStringLiteral("locs"), numberList(locs_)}, {QStringLiteral("nbins"), optToValue(nbins_)}};
}

void FixedLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    const auto nbins = kw.optInt(QStringLiteral("nbins"));
    kw.finish();
    if (nbins) nbins_ = *nbins;
}

std::vector<double> FixedLocator::tick_values(double, double) const
{
    // Without nbins the positions are returned as given, with no thinning and no count check.
    if (!nbins_) return locs_;
    const size_t n = locs_.size();
    // Takes every step-th position so that at most nbins remain: 10 positions and nbins 4 give
    // ceil(2.5) = 3. The view limits are ignored, so positions outside the view are returned as
    // well.
    const size_t step = size_t(std::max(std::ceil(double(n) / double(*nbins_)), 1.0));
    auto every = [&](size_t from) {
        std::vector<double> t;
        for (size_t i = from; i < n; i += step) t.push_back(locs_[i]);
        return t;
    };
    auto minAbs = [](const std::vector<double> &v) {
        double m = kInf;
        for (double x : v) m = std::min(m, std::abs(x));
        return m;
    };
    std::vector<double> ticks = every(0);
    // Of the possible starting points the one whose ticks come nearest to zero wins, so that zero
    // stays labelled if it is among the positions. For -4 to 5 in steps of 1 and a step of 3,
    // starting at index 1 gives -3, 0, 3. The strict comparison keeps the earlier start on a tie.
    for (size_t i = 1; i < step; ++i) {
        const auto t1 = every(i);
        if (!t1.empty() && minAbs(t1) < minAbs(ticks)) ticks = t1;
    }
    return raise_if_exceeds(ticks);
}

// --- LinearLocator

LinearLocator::LinearLocator(std::optional<int> numticks, Presets presets)
    : numticks_(numticks), presets_(std::move(presets))
{
}

Record LinearLocator::params() const
{
    return Record{{QStringLiteral("numticks"), numticks()}};
}

void LinearLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    const auto numticks = kw.optInt(QStringLiteral("numticks"));
    kw.finish();
    // Assigned after finish(), so an unknown name leaves the locator as it was.
    if (numticks) numticks_ = *numticks;
}

std::vector<double> LinearLocator::tick_values(double vmin, double vmax) const
{
    std::tie(vmin, vmax) = plot::nonsingular(vmin, vmax, 0.05);
    if (vmax < vmin) std::swap(vmin, vmax);
    // Ready-made tick lists are keyed by the exact pair of limits after widening and ordering; a
    // limit that differs in its last bit does not match.
    const auto it = presets_.find({vmin, vmax});
    if (it != presets_.end()) return it->second;
    // Zero ticks is a valid request and gives an empty list.
    if (numticks() == 0) return {};
    return raise_if_exceeds(linspace(vmin, vmax, numticks()));
}

std::pair<double, double> LinearLocator::view_limits(double vmin, double vmax) const
{
    if (vmax < vmin) std::swap(vmin, vmax);
    if (vmin == vmax) {
        vmin -= 1;
        vmax += 1;
    }
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        // The limits are rounded to a power of the number of intervals, not of ten. With 11 ticks
        // that is 10 intervals and a divisor of 1. For 0.3 to 47, log10(46.7) is 1.67, so the
        // exponent is 1, the scale 0.1, and the limits become 0 and 50.
        const double divisor = std::log10(std::max(numticks() - 1, 1));
        // With fewer than three ticks there is no step to round to.
        if (divisor > 0) {
            auto [exponent, remainder] = pyDivmod(std::log10(vmax - vmin), divisor);
            // When the span is small within its power, rounding to that power would leave much
            // empty space, so the next finer one is used.
            exponent -= (remainder < .5) ? 1 : 0;
            const double scale = std::pow(double(std::max(numticks() - 1, 1)), -exponent);
            vmin = std::floor(scale * vmin) / scale;
            vmax = std::ceil(scale * vmax) / scale;
        }
    }
    return plot::nonsingular(vmin, vmax);
}

// --- MultipleLocator

MultipleLocator::MultipleLocator(double base) : step_(base)
{
    EdgeInteger(base, 0);   // validates the step
}

Record MultipleLocator::params() const
{
    return Record{{QStringLiteral("base"), step_}};
}

void MultipleLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    // The name is required, though a null value leaves the step unchanged.
    if (!kw.has(QStringLiteral("base"))) kw.missing(QStringLiteral("base"));
    const auto base = kw.optNumber(QStringLiteral("base"));
    kw.finish();
    if (base) {
        // Checks the new step before it is stored; a step that is not positive raises and the old
        // one stays.
        EdgeInteger(*base, 0);
        step_ = *base;
    }
}

std::vector<double> MultipleLocator::tick_values(double vmin, double vmax) const
{
    if (vmax < vmin) std::swap(vmin, vmax);
    const EdgeInteger edge(step_, 0);
    // The first multiple at or above the lower limit. For step 10 and a view of 3 to 27 this is
    // 10.
    vmin = edge.ge(vmin) * step_;
    // Whole steps from that first tick to the upper limit; the thousandth of a step makes up for
    // an upper tick lost to rounding. In the example 17.01 holds 1 whole step.
    const double n = pyFloorDiv(vmax - vmin + 0.001 * step_, step_);
    std::vector<double> locs = arange(0, n + 3);
    // One tick is added before the first and one after the last inside the view: arange(0, 4)
    // gives 0, 10, 20 and 30 in the example.
    for (double &v : locs) v = vmin - step_ + v * step_;
    return raise_if_exceeds(locs);
}

std::pair<double, double> MultipleLocator::view_limits(double dmin, double dmax) const
{
    double vmin = dmin, vmax = dmax;
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        const EdgeInteger edge(step_, 0);
        // Rounds outwards to multiples of the step, so 3 to 27 with step 10 becomes 0 to 30.
        vmin = edge.le(dmin) * step_;
        vmax = edge.ge(dmax) * step_;
        // Both ends on the same multiple would leave an empty view.
        if (vmin == vmax) {
            vmin -= 1;
            vmax += 1;
        }
    }
    return plot::nonsingular(vmin, vmax);
}

// --- MaxNLocator

namespace {
// Multiples of a power of ten that may serve as step when the steps parameter is null.
const std::vector<double> kDefaultSteps{1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};

std::vector<double> validateSteps(const std::vector<double> &steps)
{
    const QString msg = QStringLiteral("steps argument must be an increasing sequence of numbers between 1 and 10 inclusive");
    // The checks are written as negated comparisons, so a NaN among the steps fails them as well.
    if (steps.empty()) throw ValueError(msg);
    for (size_t i = 1; i < steps.size(); ++i)
        if (!(steps[i] - steps[i - 1] > 0)) throw ValueError(msg);
    if (!(steps.back() <= 10) || !(steps.front() >= 1)) throw ValueError(msg);
    std::vector<double> s = steps;
    // The list is completed to span a whole decade: {2, 5} becomes {1, 2, 5, 10}. After this there
    // are at least two entries, which staircase relies on when it reads steps[1].
    if (s.front() != 1) s.insert(s.begin(), 1.0);
    if (s.back() != 10) s.push_back(10.0);
    return s;
}

std::vector<double> staircase(const std::vector<double> &steps)
{
    // Extends the steps by the decade below and one step above: {1, 2, 5, 10} becomes {0.1, 0.2,
    // 0.5, 1, 2, 5, 10, 20}. raw_ticks can then go down when a step yields too few ticks and up
    // when the limits are rounded outwards.
    std::vector<double> out;
    for (size_t i = 0; i + 1 < steps.size(); ++i) out.push_back(0.1 * steps[i]);
    out.insert(out.end(), steps.begin(), steps.end());
    out.push_back(10 * steps[1]);
    return out;
}
} // namespace

MaxNLocator::MaxNLocator(const Record &kwargs)
{
    // The defaults are merged with the given parameters and applied together, so that set_params
    // sees all the names and sets all the members. That includes the extended steps, without which
    // raw_ticks has no candidates.
    Record all{{QStringLiteral("nbins"), 10},
               {QStringLiteral("steps"), Value()},
               {QStringLiteral("integer"), false},
               {QStringLiteral("symmetric"), false},
               {QStringLiteral("prune"), Value()},
               {QStringLiteral("min_n_ticks"), 2}};
    all.update(kwargs);
    set_params(all);
}

Record MaxNLocator::params() const
{
    // 0 is the stored form of "auto" and is translated back here.
    return Record{{QStringLiteral("nbins"), nbins_ == 0 ? Value("auto") : Value(nbins_)},
                  {QStringLiteral("steps"), numberList(steps_)},
                  {QStringLiteral("integer"), integer_},
                  {QStringLiteral("symmetric"), symmetric_},
                  {QStringLiteral("prune"), prune_.isEmpty() ? Value() : Value(prune_)},
                  {QStringLiteral("min_n_ticks"), minNTicks_}};
}

void MaxNLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    if (kw.has(QStringLiteral("nbins"))) {
        const Value &v = kw.raw(QStringLiteral("nbins"));
        if (v.isText() && v.toString() == QLatin1String("auto")) {
            // Marks "auto": raw_ticks then derives the number from the tick space of the axis. The
            // check after the branches keeps an explicit number from ending up as 0 and being
            // taken for it.
            nbins_ = 0;
        } else if (v.isNumber()) {
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::abs(d) > 1e6) throw ValueError(QStringLiteral("nbins must be a count"));
            // Fractions are cut off, so 4.7 bins become 4.
            nbins_ = int(std::trunc(d));
        } else if (v.isText()) {
            bool ok = false;
            const int n = v.toString().trimmed().toInt(&ok);
            if (!ok) throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(v.toString())));
            nbins_ = n;
        } else {
            throw TypeError(QStringLiteral("nbins must be an int or 'auto', not %1").arg(v.typeName()));
        }
        if (nbins_ < 1 && !(v.isText() && v.toString() == QLatin1String("auto")))
            throw ValueError(QStringLiteral("nbins must be at least 1"));
    }
    if (kw.has(QStringLiteral("symmetric"))) symmetric_ = kw.flag(QStringLiteral("symmetric"), false);
    if (kw.has(QStringLiteral("prune"))) {
        const auto p = kw.optText(QStringLiteral("prune"));
        // An absent or null value turns pruning off, which is stored as an empty text.
        if (p && *p != QLatin1String("upper") && *p != QLatin1String("lower") && *p != QLatin1String("both"))
            throw ValueError(QStringLiteral("%1 is not a valid value for prune; supported values are 'upper', "
                                            "'lower', 'both', None").arg(pyQuote(*p)));
        prune_ = p.value_or(QString());
    }
    if (kw.has(QStringLiteral("min_n_ticks")))
        minNTicks_ = std::max(1, kw.integer(QStringLiteral("min_n_ticks"), 2));
    if (kw.has(QStringLiteral("steps"))) {
        if (kw.isNull(QStringLiteral("steps"))) {
            // isNull() does not mark the name as used; this read does, so that finish() accepts
            // it.
            kw.raw(QStringLiteral("steps"));
            steps_ = kDefaultSteps;
        } else {
            steps_ = validateSteps(kw.numbers(QStringLiteral("steps")));
        }
        // raw_ticks reads the extended list and not steps_, so the two have to change together.
        extendedSteps_ = staircase(steps_);
    }
    if (kw.has(QStringLiteral("integer"))) integer_ = kw.flag(QStringLiteral("integer"), false);
    kw.finish();
}

std::vector<double> MaxNLocator::raw_ticks(double vmin, double vmax) const
{
    // Limits near the largest doubles, whose span or whose round step beyond an end
    // overflows (matplotlib fails on them): the ticks of a tenth of them, times ten,
    // those that stay finite.
    const bool finiteEnds = std::isfinite(vmin) && std::isfinite(vmax);
    const auto tenth = [&] {
        // Dividing both ends by ten brings the span back into range, so the nested call does not
        // return here for the same reason.
        std::vector<double> ticks = raw_ticks(vmin / 10, vmax / 10);
        std::vector<double> out;
        for (double t : ticks)
            if (std::isfinite(t * 10))
                out.push_back(t * 10);
        return out;
    };
    if (finiteEnds && !std::isfinite(vmax - vmin))
        return tenth();
    // For auto, the room on the axis decides, but with no fewer bins than the required ticks need
    // and at most 9. The upper bound is applied last and wins.
    double nbins = nbins_;
    if (nbins_ == 0) {
        const double lo = std::max(1, minNTicks_ - 1);
        nbins = std::min(std::max(double(axis().get_tick_space()), lo), 9.0);
    }
    // Chooses the step for the example 0 to 97 with 9 bins and steps 1, 2, 2.5, 5, 10: the scale
    // is 10, the raw step 10.8, and the first candidate not below it is 20. The ticks become 0,
    // 20, 40, 60, 80 and 100.
    const auto [scale, offset] = scaleRange(vmin, vmax, nbins);
    const double lvmin = vmin - offset;
    const double lvmax = vmax - offset;
    const double rawStep = (lvmax - lvmin) / nbins;
    std::vector<double> steps;
    for (double s : extendedSteps_) {
        const double v = s * scale;
        // For integer ticks, fractional steps above 1 such as 2.5 are dropped while 25 is kept.
        // Steps below 1 stay, because the loop further down raises them to 1 when the view holds
        // enough whole numbers.
        if (integer_ && !(v < 1 || std::abs(v - std::nearbyint(v)) < 0.001)) continue;
        steps.push_back(v);
    }
    if (steps.empty()) throw ValueError(QStringLiteral("no tick step fits"));
    // If no candidate reaches the raw step, the largest one is used.
    size_t istep = steps.size() - 1;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] >= rawStep) {
            istep = i;
            break;
        }
    }
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        // With rounded limits the ticks start at a multiple of the step at or below the lower
        // limit, so the same number of bins may no longer reach the upper one. Larger steps are
        // tried until it does.
        for (; istep < steps.size(); ++istep) {
            const double step = steps[istep];
            const double bestVmin = pyFloorDiv(lvmin, step) * step;
            const double bestVmax = bestVmin + step * nbins;
            if (bestVmax >= lvmax) break;
        }
        istep = std::min(istep, steps.size() - 1);
    }
    std::vector<double> ticks;
    // Walks from the chosen step to smaller ones until enough ticks fall inside the view. The test
    // decrements after comparing, so index 0 is still visited and the unsigned counter does not
    // run on below it.
    for (size_t k = istep + 1; k-- > 0;) {
        double step = steps[k];
        // Applies when the view contains enough whole numbers to satisfy the minimum; a narrower
        // view keeps its fractional step.
        if (integer_ && std::floor(lvmax) - std::ceil(lvmin) >= minNTicks_ - 1) step = std::max(1.0, step);
        // Ticks are counted from the multiple of the step at or below the lower limit, which keeps
        // the multipliers small and the products accurate.
        const double bestVmin = pyFloorDiv(lvmin, step) * step;
        if (finiteEnds && !std::isfinite(bestVmin))
            return tenth();
        // The offset was subtracted above, but the values still carry its rounding error, so it is
        // passed on to widen the tolerance.
        const EdgeInteger edge(step, offset);
        const double low = edge.le(lvmin - bestVmin);
        const double high = edge.ge(lvmax - bestVmin);
        // arange leaves out its end, hence the plus one. A limit that is not itself a tick gets
        // the next tick outside the view, which view_limits uses as rounded limit.
        ticks = arange(low, high + 1);
        int nticks = 0;
        for (double &t : ticks) {
            t = t * step + bestVmin;
            // Ticks outside the limits do not count towards the minimum.
            if (t <= lvmax && t >= lvmin) ++nticks;
        }
        if (finiteEnds && std::any_of(ticks.begin(), ticks.end(), [](double t) { return !std::isfinite(t); }))
            return tenth();
        if (nticks >= minNTicks_) break;
    }
    // Back from the shifted coordinates; the offset is added last so that the arithmetic above
    // keeps its precision.
    for (double &t : ticks) t += offset;
    return ticks;
}

std::vector<double> MaxNLocator::tick_values(double vmin, double vmax) const
{
    // The view is mirrored around zero: -3 to 7 is treated as -7 to 7.
    if (symmetric_) {
        vmax = std::max(std::abs(vmin), std::abs(vmax));
        vmin = -vmax;
    }
    // Far smaller tolerances than the default, because this locator can place ticks in very narrow
    // views.
    std::tie(vmin, vmax) = plot::nonsingular(vmin, vmax, 1e-13, 1e-14);
    std::vector<double> locs = raw_ticks(vmin, vmax);
    // Pruning removes the first or last of the computed ticks, and "both" checks again in between,
    // as a single tick is gone after the first removal.
    if (prune_ == QLatin1String("lower") && !locs.empty()) locs.erase(locs.begin());
    else if (prune_ == QLatin1String("upper") && !locs.empty()) locs.pop_back();
    else if (prune_ == QLatin1String("both")) {
        if (!locs.empty()) locs.erase(locs.begin());
        if (!locs.empty()) locs.pop_back();
    }
    return raise_if_exceeds(locs);
}

std::pair<double, double> MaxNLocator::view_limits(double dmin, double dmax) const
{
    if (symmetric_) {
        dmax = std::max(std::abs(dmin), std::abs(dmax));
        dmin = -dmax;
    }
    std::tie(dmin, dmax) = plot::nonsingular(dmin, dmax, 1e-12, 1e-13);
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        // The outermost computed ticks become the limits, so 0 to 97 turns into 0 to 100 when the
        // step is 20.
        const auto t = raw_ticks(dmin, dmax);
        if (!t.empty()) return {t.front(), t.back()};
    }
    return {dmin, dmax};
}

AutoLocator::AutoLocator()
    : MaxNLocator(Record{{QStringLiteral("nbins"), QStringLiteral("auto")},
                         {QStringLiteral("steps"), List{1, 2, 2.5, 5, 10}}})
{
}

// --- LogLocator

LogLocator::LogLocator(double base, const Value &subs, int numdecs, const Value &numticks)
    : base_(base), numdecs_(numdecs)
{
    // The same setters serve the constructor and set_params, so both accept the same values.
    setSubs(subs);
    setNumticks(numticks);
}

void LogLocator::setSubs(const Value &subs)
{
    // Two states are possible: a mode name with an empty list, or an empty mode with explicit
    // multipliers. Null means "auto". tick_values tells them apart by whether the mode is empty.
    if (subs.isNull()) {
        subsMode_ = QStringLiteral("auto");
        subs_.clear();
    } else if (subs.isText()) {
        if (subs.toString() != QLatin1String("all") && subs.toString() != QLatin1String("auto"))
            throw ValueError(QStringLiteral("%1 is not a valid value for subs; supported values are 'all', 'auto'")
                                 .arg(pyQuote(subs.toString())));
        subsMode_ = subs.toString();
        subs_.clear();
    } else {
        std::vector<double> v;
        if (subs.isArray()) {
            v = subs.toArray();
        } else if (subs.isList()) {
            for (const Value &x : subs.toList()) {
                if (!x.isNumber())
                    throw ValueError(QStringLiteral("subs must be None, 'all', 'auto' or a sequence of floats, not %1")
                                         .arg(subs.repr()));
                v.push_back(x.toDouble());
            }
        } else if (subs.isNumber()) {
            throw ValueError(QStringLiteral("A sequence passed to subs must be 1-dimensional, not 0-dimensional."));
        } else {
            throw ValueError(QStringLiteral("subs must be None, 'all', 'auto' or a sequence of floats, not %1").arg(subs.repr()));
        }
        subsMode_.clear();
        subs_ = v;
    }
}

void LogLocator::setNumticks(const Value &numticks)
{
    // Null and "auto" are stored as they are, because they differ in classic mode: null then means
    // 15 ticks, while "auto" still follows the space on the axis.
    if (numticks.isNull() || (numticks.isText() && numticks.toString() == QLatin1String("auto"))) {
        numticks_ = numticks;
        return;
    }
    if (!numticks.isNumber() || numticks.toDouble() != std::floor(numticks.toDouble()))
        throw TypeError(QStringLiteral("numticks must be an int or 'auto', not %1").arg(numticks.repr()));
    if (numticks.toDouble() < 1 || numticks.toDouble() > 1e6) throw ValueError(QStringLiteral("numticks must be at least 1"));
    // Stored as an integer; tick_values recognises an explicit number by the type of this value.
    numticks_ = Value(numticks.toInt());
}

Record LogLocator::params() const
{
    Value subs = subsMode_.isEmpty() ? numberList(subs_) : Value(subsMode_);
    Value numticks = numticks_.isNull() ? Value(QStringLiteral("auto")) : numticks_;
    // Reports the number that tick_values would use for null in classic mode.
    if (numticks_.isNull() && rcFlag(QStringLiteral("_internal.classic_mode"), false)) numticks = 15;
    return Record{{QStringLiteral("base"), base_},
                  {QStringLiteral("subs"), subs},
                  {QStringLiteral("numdecs"), numdecs_},
                  {QStringLiteral("numticks"), numticks}};
}

void LogLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    const auto base = kw.optNumber(QStringLiteral("base"));
    // A null for subs or numticks leaves the present setting alone. raw() is still called on it,
    // so that finish() does not take the name for an unknown one.
    const bool hasSubs = !kw.isNull(QStringLiteral("subs"));
    const Value subs = kw.has(QStringLiteral("subs")) ? kw.raw(QStringLiteral("subs")) : Value();
    const auto numdecs = kw.optInt(QStringLiteral("numdecs"));
    const bool hasNumticks = !kw.isNull(QStringLiteral("numticks"));
    const Value numticks = kw.has(QStringLiteral("numticks")) ? kw.raw(QStringLiteral("numticks")) : Value();
    kw.finish();
    if (base) base_ = *base;
    if (hasSubs) setSubs(subs);
    if (numdecs) numdecs_ = *numdecs;
    if (hasNumticks) setNumticks(numticks);
}

std::vector<double> LogLocator::tick_values(double vmin, double vmax) const
{
    double numticks;
    if (numticks_.isInt() || numticks_.isDouble()) {
        numticks = numticks_.toDouble();
    } else if (numticks_.isNull() && rcFlag(QStringLiteral("_internal.classic_mode"), false)) {
        numticks = 15;
    } else {
        // Between 2 and 9 decades labelled, depending on the room along the axis.
        numticks = std::min(std::max(double(axis().get_tick_space()), 2.0), 9.0);
    }
    const double b = base_;
    // Logarithms need positive limits, so the smallest positive data value replaces a lower limit
    // at or below zero.
    if (vmin <= 0.0) {
        vmin = axis().get_minpos();
        if (vmin <= 0.0 || !std::isfinite(vmin))
            throw ValueError(QStringLiteral("Data has no positive values, and therefore can not be log-scaled."));
    }
    if (vmax < vmin) std::swap(vmin, vmax);
    if (!std::isfinite(vmax)) throw ValueError(QStringLiteral("cannot place log ticks up to infinity"));
    const double logVmin = std::log(vmin) / std::log(b);
    const double logVmax = std::log(vmax) / std::log(b);
    // Whole decades inside the view. For 2 to 50000 the logarithms are 0.30 and 4.70, so this is 4
    // - 1 = 3.
    const double numdec = std::floor(logVmax) - std::ceil(logVmin);

    std::vector<double> subs;
    if (!subsMode_.isEmpty()) {
        // "auto" leaves the powers themselves out, in base 10 giving the multiples 2 to 9, while
        // "all" starts at 1 and includes them.
        const double first = subsMode_ == QLatin1String("auto") ? 2.0 : 1.0;
        // With more than ten decades, or a base too small to have multiples in between, there is
        // no room: "auto" then gives no ticks and "all" just the powers.
        if (numdec > 10 || b < 3) {
            if (subsMode_ == QLatin1String("auto")) return {};
            subs = {1.0};
        } else {
            subs = arange(first, b);
        }
    } else {
        subs = subs_;
    }
    const bool classic = rcFlag(QStringLiteral("_internal.classic_mode"), false);
    // How many decades to advance from tick to tick. 20 whole decades with room for 9 ticks give
    // 21 // 9 + 1 = 3, so every third power is marked.
    double stride = classic ? std::max(std::ceil(numdec / (numticks - 1)), 1.0)
                            : pyFloorDiv(numdec + 1, numticks) + 1;
    // A stride as long as the view could leave a single tick inside, so it is shortened. With 3
    // decades and a stride of 3 it becomes 2.
    if (stride >= numdec) stride = std::max(1.0, numdec - 1);
    // An empty list and the single multiplier 1 both mean plain powers.
    const bool haveSubs = subs.size() > 1 || (subs.size() == 1 && subs[0] != 1.0);
    // Starts one stride below the view and ends beyond it, so ticks just outside are present too.
    const std::vector<double> decades = arange(std::floor(logVmin) - stride, std::ceil(logVmax) + 2 * stride, stride);
    std::vector<double> ticklocs;
    if (haveSubs) {
        // Multiples make sense between neighbouring powers. When powers are skipped no such ticks
        // are made at all.
        if (stride == 1) {
            checkTickCount(double(subs.size()) * double(decades.size()));
            for (double d : decades) {
                const double start = std::pow(b, d);
                for (double s : subs) ticklocs.push_back(s * start);
            }
        }
    } else {
        for (double d : decades) ticklocs.push_back(std::pow(b, d));
    }
    if (subs.size() > 1 && stride == 1) {
        // In a view such as 2.1 to 2.9 no multiple of a power falls inside. With at most one
        // visible tick the axis would be unreadable, so evenly spaced linear ticks replace the
        // logarithmic ones.
        int inside = 0;
        for (double t : ticklocs)
            if (vmin <= t && t <= vmax) ++inside;
        if (inside <= 1) return AutoLocator().tick_values(vmin, vmax);
    }
    return raise_if_exceeds(ticklocs);
}

std::pair<double, double> LogLocator::view_limits(double vmin, double vmax) const
{
    // This is the member function below, which makes the limits positive; the free function of
    // that name does not.
    std::tie(vmin, vmax) = nonsingular(vmin, vmax);
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        vmin = decadeLessEqual(vmin, base_);
        vmax = decadeGreaterEqual(vmax, base_);
    }
    return {vmin, vmax};
}

std::pair<double, double> LogLocator::nonsingular(double vmin, double vmax) const
{
    if (vmin > vmax) std::swap(vmin, vmax);
    // Limits that are not finite, or hold no positive data, give the decade from 1 to 10, the
    // latter with a warning.
    if (!std::isfinite(vmin) || !std::isfinite(vmax)) {
        vmin = 1;
        vmax = 10;
    } else if (vmax <= 0) {
        qCWarning(logger) << "Data has no positive values, and therefore cannot be log-scaled.";
        vmin = 1;
        vmax = 10;
    } else {
        double minpos = axis().get_minpos();
        // Without a finite smallest positive value, a tiny positive number keeps the logarithm
        // defined.
        if (!std::isfinite(minpos)) minpos = 1e-300;
        if (vmin <= 0) vmin = minpos;
        if (vmin == vmax) {
            // A single value is given a decade on both sides: 100 becomes 10 to 1000, and 50
            // becomes 10 to 100. Both calls return powers strictly beyond the value.
            vmin = decadeLess(vmin, base_);
            vmax = decadeGreater(vmax, base_);
        }
    }
    return {vmin, vmax};
}

// --- SymmetricalLogLocator

SymmetricalLogLocator::SymmetricalLogLocator(double base, double linthresh, std::vector<double> subs)
    : base_(base), linthresh_(linthresh), subs_(subs.empty() ? std::vector<double>{1.0} : std::move(subs))
{
}

// Takes base and threshold from the axis's scale description; an empty list of multipliers is
// turned into {1} by the other constructor.
SymmetricalLogLocator::SymmetricalLogLocator(const ScaleInfo &transform, std::vector<double> subs)
    : SymmetricalLogLocator(transform.base, transform.linthresh, std::move(subs))
{
}

Record SymmetricalLogLocator::params() const
{
    return Record{{QStringLiteral("base"), base_},
                  {QStringLiteral("linthresh"), linthresh_},
                  {QStringLiteral("subs"), numberList(subs_)},
                  {QStringLiteral("numticks"), numticks_}};
}

void SymmetricalLogLocator::set_params(const Record &kwargs)
{
    Kwargs kw(QStringLiteral("set_params"), kwargs);
    std::vector<double> subs;
    if (kw.has(QStringLiteral("subs"))) {
        const Value &v = kw.raw(QStringLiteral("subs"));
        if (!v.isNull()) subs = kw.numbersOf(QStringLiteral("subs"), v);
    }
    const auto numticks = kw.optInt(QStringLiteral("numticks"));
    kw.finish();
    if (numticks) {
        // tick_values divides by numticks - 1, so a single tick is refused.
        if (*numticks < 2) throw ValueError(QStringLiteral("numticks must be at least 2"));
        numticks_ = *numticks;
    }
    // An empty list is ignored, which keeps subs_ non-empty; tick_values reads its first element
    // without a check.
    if (!subs.empty()) subs_ = subs;
}

std::vector<double> SymmetricalLogLocator::tick_values(double vmin, double vmax) const
{
    const double base = base_;
    const double linthresh = linthresh_;
    if (vmax < vmin) std::swap(vmin, vmax);
    // Inside the linear part there are no decades to mark, so the two limits themselves are
    // returned.
    if (-linthresh < vmin && vmin < vmax && vmax < linthresh) return {vmin, vmax};
    // The view is split into a negative logarithmic part, the linear part around zero and a
    // positive logarithmic part. With base 10, threshold 1 and a view of 0 to 500 the last two
    // apply and give the ticks 0, 1, 10 and 100.
    const bool hasA = vmin < -linthresh;
    const bool hasC = vmax > linthresh;
    const bool hasB = (hasA && vmax > -linthresh) || (hasC && vmin < linthresh);
    auto logRange = [&](double lo, double hi) {
        // Exponents from the power at or below the inner end to the one at or above the outer end.
        // The upper one is excluded when arange runs over them.
        return std::make_pair(std::floor(std::log(lo) / std::log(base)), std::ceil(std::log(hi) / std::log(base)));
    };
    double aLo = 0, aHi = 0, cLo = 0, cHi = 0;
    // One is added to the outer limit so that a limit which is itself a power is kept: for 100 the
    // logarithm of 101 rounds up to 3, and the range still contains 2.
    if (hasA) std::tie(aLo, aHi) = logRange(std::abs(std::min(-linthresh, vmax)), std::abs(vmin) + 1);
    if (hasC) std::tie(cLo, cHi) = logRange(std::max(linthresh, vmin), vmax + 1);
    double totalTicks = (aHi - aLo) + (cHi - cLo);
    if (hasB) totalTicks += 1;
    // The stride grows with the number of decades in both parts together, so the two sides are
    // thinned equally.
    const double stride = std::max(pyFloorDiv(totalTicks, numticks_ - 1), 1.0);

    std::vector<double> decades;
    if (hasA) {
        auto e = arange(aLo, aHi, stride);
        // The exponents grow away from zero, so on the negative side they are read backwards to
        // give ascending ticks.
        for (auto it = e.rbegin(); it != e.rend(); ++it) decades.push_back(-1 * std::pow(base, *it));
    }
    if (hasB) decades.push_back(0.0);
    if (hasC)
        for (double e : arange(cLo, cHi, stride)) decades.push_back(std::pow(base, e));

    const std::vector<double> &subs = subs_;
    std::vector<double> ticklocs;
    if (subs.size() > 1 || subs[0] != 1.0) {
        checkTickCount(double(subs.size()) * double(decades.size()));
        for (double d : decades) {
            // Zero is added once; multiplying it by the multipliers would repeat the same tick.
            if (d == 0) ticklocs.push_back(d);
            else
                for (double s : subs) ticklocs.push_back(s * d);
        }
    } else {
        ticklocs = decades;
    }
    return raise_if_exceeds(ticklocs);
}

std::pair<double, double> SymmetricalLogLocator::view_limits(double vmin, double vmax) const
{
    const double b = base_;
    if (vmax < vmin) std::swap(vmin, vmax);
    if (rcText(QStringLiteral("axes.autolimit_mode"), QStringLiteral("data")) == QLatin1String("round_numbers")) {
        // Rounds outwards to powers with the sign kept: in base 10, -50 to 700 becomes -100 to
        // 1000.
        vmin = decadeLessEqual(vmin, b);
        vmax = decadeGreaterEqual(vmax, b);
        if (vmin == vmax) {
            vmin = decadeLess(vmin, b);
            vmax = decadeGreater(vmax, b);
        }
    }
    return plot::nonsingular(vmin, vmax);
}

// --- AutoMinorLocator

Record AutoMinorLocator::params() const
{
    return Record{{QStringLiteral("n"), optToValue(ndivs_)}};
}

std::vector<double> AutoMinorLocator::operator()() const
{
    // Equal divisions of a major interval are not evenly spaced on a logarithmic axis, so no minor
    // ticks are offered there.
    if (axis().get_scale().name == "log") {
        qCWarning(logger) << "AutoMinorLocator does not work with logarithmic scale";
        return {};
    }
    const std::vector<double> majorlocs = axis().get_majorticklocs();
    if (majorlocs.size() < 2) return {};
    // The first interval stands for all of them, which presumes evenly spaced major ticks.
    const double majorstep = majorlocs[1] - majorlocs[0];
    // Equal or unusable major ticks leave no interval to divide.
    if (!(majorstep != 0) || !std::isfinite(majorstep)) return {};
    int ndivs;
    if (ndivs_) {
        ndivs = *ndivs_;
    } else {
        // The leading factor of the major step without its power of ten. A step of 20 gives 2 and
        // is divided into 4 parts of 5; a step of 25 gives 2.5 and is divided into 5. The
        // comparison with 10 catches a logarithm rounded to just below a whole number.
        const double noExponent = std::pow(10.0, pyMod(std::log10(majorstep), 1));
        ndivs = (npIsClose(noExponent, 1.0) || npIsClose(noExponent, 2.5) || npIsClose(noExponent, 5.0) ||
                 npIsClose(noExponent, 10.0)) ? 5 : 4;
    }
    const double minorstep = majorstep / ndivs;
    const auto [vmin, vmax] = sorted(axis().get_view_interval());
    const double t0 = majorlocs[0];
    // Positions are counted from the first major tick, starting strictly above the lower limit.
    // With major ticks 20 apart from 0, a minor step of 5 and a view of 0 to 100, tmin is 5 and
    // tmax 105, which gives 5 to 100. Places shared with major ticks are included.
    const double tmin = (pyFloorDiv(vmin - t0, minorstep) + 1) * minorstep;
    const double tmax = (pyFloorDiv(vmax - t0, minorstep) + 1) * minorstep;
    std::vector<double> locs = arange(tmin, tmax, minorstep);
    for (double &v : locs) v += t0;
    return raise_if_exceeds(locs);
}

std::vector<double> AutoMinorLocator::tick_values(double, double) const
{
    // The limits alone are not enough for this locator; it is meant to be called without
    // arguments.
    throw NotImplementedError(QStringLiteral("Cannot get tick locations for a AutoMinorLocator type."));
}

// ---------------------------------------------------------------------------
// Formatters

QStringList Formatter::format_ticks(const std::vector<double> &values)
{
    // Must come before the loop, because many formatters choose offset, decimals or the labels to
    // show from the whole set.
    set_locs(values);
    QStringList out;
    out.reserve(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) out << (*this)(values[i], int(i));
    return out;
}

QString Formatter::fix_minus(const QString &s) const
{
    // Replaces each hyphen in the text, those in exponents too, unless the setting turns it off.
    if (!rcFlag(QStringLiteral("axes.unicode_minus"), true)) return s;
    QString r = s;
    r.replace(QLatin1Char('-'), kMinus);
    return r;
}

// --- Fixed, Func, FormatStr, StrMethod

Record FixedFormatter::params() const
{
    return Record{{QStringLiteral("seq"), Value(seq_)}};
}

FixedFormatter::FixedFormatter(QStringList seq, std::vector<double> locs) : seq_(std::move(seq)), at_(std::move(locs))
{
    // Up to 32 positions are searched one after the other; beyond that a lookup table saves a full
    // scan per label. emplace keeps the first index of a repeated position, the same one the scan
    // would find, and NaN is left out because it equals nothing.
    if (at_.size() <= 32) return;
    firstAt_.reserve(at_.size());
    for (size_t i = 0; i < at_.size() && i < size_t(seq_.size()); ++i)
        if (!std::isnan(at_[i])) firstAt_.emplace(at_[i], i);
}

QString FixedFormatter::operator()(double x, std::optional<int> pos) const
{
    // A value found among the known positions gets their text whatever its index. Only when there
    // is no match does the index decide.
    if (!firstAt_.empty()) {
        const auto at = firstAt_.find(x);
        if (at != firstAt_.end()) return seq_.at(int(at->second));
    } else {
        for (size_t i = 0; i < at_.size() && i < size_t(seq_.size()); ++i)
            if (at_[i] == x) return seq_.at(int(i));
    }
    // Past the end of the texts the label is empty. Negative indices count from the back as in a
    // Python list, so -1 is the last text.
    if (!pos || *pos >= seq_.size()) return {};
    int i = *pos;
    if (i < 0) i += int(seq_.size());
    if (i < 0) throw IndexError(QStringLiteral("list index out of range"));
    return seq_.at(i);
}

Record FuncFormatter::params() const
{
    // The function has no form in a record, so null stands in its place.
    return Record{{QStringLiteral("func"), Value()}};
}

QString FuncFormatter::operator()(double x, std::optional<int> pos) const
{
    if (!func_) throw TypeError(QStringLiteral("FuncFormatter has no function"));
    return func_(x, pos);
}

Record FormatStrFormatter::params() const
{
    return Record{{QStringLiteral("fmt"), fmt_}};
}

QString FormatStrFormatter::operator()(double x, std::optional<int>) const
{
    return percentFormat(fmt_, x);
}

Record StrMethodFormatter::params() const
{
    return Record{{QStringLiteral("fmt"), fmt_}};
}

QString StrMethodFormatter::operator()(double x, std::optional<int> pos) const
{
    return strMethodFormat(fmt_, x, pos);
}

// --- ScalarFormatter

ScalarFormatter::ScalarFormatter(const Value &useOffset, std::optional<bool> useMathText, std::optional<bool> useLocale)
    : useMathText_(useMathText), useLocale_(useLocale)
{
    // The setter keeps the argument, the switch and the fixed offset consistent with one another.
    set_useOffset(useOffset);
}

Record ScalarFormatter::params() const
{
    return Record{{QStringLiteral("useOffset"), useOffsetArg_},
                  {QStringLiteral("useMathText"), optToValue(useMathText_)},
                  {QStringLiteral("useLocale"), optToValue(useLocale_)}};
}

bool ScalarFormatter::get_useOffset() const
{
    return useOffset_.value_or(rcFlag(QStringLiteral("axes.formatter.useoffset"), true));
}

void ScalarFormatter::set_useOffset(const Value &val)
{
    // Three kinds of value: null follows the settings, a boolean turns the computed offset on or
    // off, and any other number is a fixed offset.
    if (val.isNull()) {
        useOffsetArg_ = Value();
        useOffset_.reset();
        offset_ = 0;
        return;
    }
    if (!val.isBool() && !val.isNumber())
        throw TypeError(QStringLiteral("useOffset must be a bool or a number, not %1").arg(val.typeName()));
    useOffsetArg_ = val;
    // As in Python, 1 and 0 count as True and False.
    if (val.isBool() || val.toDouble() == 0.0 || val.toDouble() == 1.0) {
        useOffset_ = val.truthy();
        offset_ = 0;
    } else {
        // The computed offset is switched off so that set_locs does not call computeOffset, which
        // would overwrite the fixed one.
        useOffset_ = false;
        offset_ = val.toDouble();
    }
}

bool ScalarFormatter::get_useMathText() const
{
    return useMathText_.value_or(rcFlag(QStringLiteral("axes.formatter.use_mathtext"), false));
}

bool ScalarFormatter::get_useLocale() const
{
    return useLocale_.value_or(rcFlag(QStringLiteral("axes.formatter.use_locale"), false));
}

bool ScalarFormatter::usetex() const
{
    return rcFlag(QStringLiteral("text.usetex"), false);
}

std::pair<int, int> ScalarFormatter::powerlimits() const
{
    // An explicit pair comes first, then the setting if it is a list of two numbers, then -5 and
    // 6.
    if (powerlimits_) return *powerlimits_;
    const Value v = axis().rc(QStringLiteral("axes.formatter.limits"));
    if (v.isList() && v.toList().size() == 2 && v.toList()[0].isNumber() && v.toList()[1].isNumber())
        return {int(v.toList()[0].toDouble()), int(v.toList()[1].toDouble())};
    return {-5, 6};
}

QString ScalarFormatter::formatNumber(const QString &fmt, double v) const
{
    // The format may carry text around its conversion, such as a math wrapper; percentFormat
    // copies that unchanged.
    QString s = percentFormat(fmt, v);
    if (get_useLocale()) {
        const QLocale loc;
        if (loc.language() != QLocale::C) {
            // Group the integer digits and use the locale's decimal sign.
            QString out;
            // Skips the sign and any leading markup, groups the first run of digits and leaves the
            // rest as it is apart from the decimal sign. 1234567.5 in a German locale becomes
            // "1.234.567,5".
            int i = 0;
            while (i < s.size() && !s[i].isDigit()) out += s[i++];
            int j = i;
            while (j < s.size() && s[j].isDigit()) ++j;
            out += groupDigits(s.mid(i, j - i), loc.groupSeparator().front(), 3);
            QString rest = s.mid(j);
            if (rest.startsWith(QLatin1Char('.'))) rest.replace(0, 1, loc.decimalPoint());
            s = out + rest;
        }
    }
    return fix_minus(s);
}

QString ScalarFormatter::operator()(double x, std::optional<int>) const
{
    if (locs_.empty()) return {};
    // The label shows what is left after taking out the offset and the power of ten; get_offset
    // writes those once for the whole axis. With an offset of 10000 the value 10002 is labelled 2.
    // Results depend on the last set_locs.
    double xp = (x - offset_) / std::pow(10., orderOfMagnitude_);
    // A rounding residue such as -1e-17 would otherwise print as a negative zero.
    if (std::abs(xp) < 1e-8) xp = 0;
    return formatNumber(format_, xp);
}

void ScalarFormatter::set_locs(const std::vector<double> &locs)
{
    locs_ = locs;
    if (locs_.empty()) return;
    // The order is fixed: the order of magnitude depends on whether there is an offset, and the
    // format needs both to know the numbers that will be printed.
    if (get_useOffset()) computeOffset();
    setOrderOfMagnitude();
    setFormat();
}

void ScalarFormatter::computeOffset()
{
    const auto [vmin, vmax] = sorted(axis().get_view_interval());
    double lmin = kInf, lmax = -kInf;
    bool any = false;
    for (double l : locs_) {
        // Ticks outside the view have no visible label and must not influence the offset.
        if (!(vmin <= l && l <= vmax)) continue;
        any = true;
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
    }
    // No offset when nothing is visible, when there is a single value, when the ticks reach or
    // cross zero, or when an end is not finite.
    if (!any || lmin == lmax || (lmin <= 0 && 0 <= lmax) || !std::isfinite(lmin) || !std::isfinite(lmax)) {
        offset_ = 0;
        return;
    }
    // Works on magnitudes and puts the sign back at the end, which is possible because both ends
    // lie on the same side of zero.
    const double absMin = std::min(std::abs(lmin), std::abs(lmax));
    const double absMax = std::max(std::abs(lmin), std::abs(lmax));
    const double sign = std::copysign(1.0, lmin);
    const double oomMax = std::ceil(std::log10(absMax));
    auto p10 = [](double e) { return std::pow(10.0, e); };
    // The smallest power of ten at which the two ends agree.
    double oom = oomMax;
    // For ticks from 10001 to 10005 the floors agree for 10^5 down to 10 and differ at 1, so oom
    // ends at 0 and is raised to 1. The guard bounds the search.
    for (int guard = 0; guard < 2200; ++guard, oom -= 1)
        if (pyFloorDiv(absMin, p10(oom)) != pyFloorDiv(absMax, p10(oom))) break;
    oom += 1;
    // 99999 to 100001 differ already at 10^5, though they share nearly everything. The spread is
    // tiny against that power, so the search is repeated, now allowing the floors to differ by
    // one; it stops at 1 and the offset becomes 100000.
    if ((absMax - absMin) / p10(oom) <= 1e-2) {
        // The ticks straddle a multiple of a large power of ten.
        oom = oomMax;
        for (int guard = 0; guard < 2200; ++guard, oom -= 1)
            if (pyFloorDiv(absMax, p10(oom)) - pyFloorDiv(absMin, p10(oom)) > 1) break;
        oom += 1;
    }
    // An offset has to save enough digits to be worth it. With a threshold of 4, n is 3 and q must
    // reach 1000: 10005 // 10 is 1000, so the offset of 10000 is used.
    const int n = int(rcNumber(QStringLiteral("axes.formatter.offset_threshold"), 4)) - 1;
    const double q = pyFloorDiv(absMax, p10(oom));
    offset_ = q >= std::pow(10.0, n) ? sign * q * p10(oom) : 0;
}

void ScalarFormatter::setOrderOfMagnitude()
{
    if (!scientific_) {
        orderOfMagnitude_ = 0;
        return;
    }
    const auto lims = powerlimits();
    // Two equal limits other than zero fix the exponent, whatever the ticks are.
    if (lims.first == lims.second && lims.first != 0) {
        orderOfMagnitude_ = lims.first;
        return;
    }
    const auto [vmin, vmax] = sorted(axis().get_view_interval());
    double val = -kInf;
    bool any = false;
    for (double l : locs_) {
        if (!(vmin <= l && l <= vmax)) continue;
        any = true;
        val = std::max(val, std::abs(l));
    }
    if (!any) {
        orderOfMagnitude_ = 0;
        return;
    }
    double oom;
    // With an offset the labels show differences, so the width of the view sets their size;
    // without one the largest visible tick does.
    if (offset_ != 0) {
        oom = vmax > vmin ? std::floor(std::log10(vmax - vmin)) : 0;
    } else {
        oom = (val == 0 || !std::isfinite(val)) ? 0 : std::floor(std::log10(val));
    }
    // The limits themselves already switch to an exponent. With -5 and 6, a largest tick of
    // 2000000 has order 6 and is scaled, while 500000 has order 5 and is written out.
    if (oom <= lims.first || oom >= lims.second) orderOfMagnitude_ = int(oom);
    else orderOfMagnitude_ = 0;
}

void ScalarFormatter::setFormat()
{
    std::vector<double> l = locs_;
    const bool few = locs_.size() < 2;
    // One tick has no range, so the ends of the view are added to measure it. They are removed
    // again before the decimals are tested, since they are not labelled.
    if (few) {
        const auto view = axis().get_view_interval();
        l.push_back(view.first);
        l.push_back(view.second);
    }
    const double scale = std::pow(10., orderOfMagnitude_);
    for (double &v : l) v = (v - offset_) / scale;
    double lo = kInf, hi = -kInf, maxAbs = 0;
    for (double v : l) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        maxAbs = std::max(maxAbs, std::abs(v));
    }
    double locRange = hi - lo;
    // With all values equal their size replaces the range, and 1 replaces a range that is still
    // zero or not finite, because the logarithm below needs a positive number.
    if (locRange == 0) locRange = maxAbs;
    if (locRange == 0 || !std::isfinite(locRange)) locRange = 1;
    if (few) l.resize(l.size() - 2);
    const int locRangeOom = int(std::floor(std::log10(locRange)));
    // Starts with more decimals than needed and drops them while all ticks stay within a
    // thousandth of the range's power of ten. For 0, 0.25, 0.5, 0.75 and 1 it starts at 3; 2
    // decimals are exact, 1 is not, so the loop ends at 1.
    int sigfigs = std::max(0, 3 - locRangeOom);
    const double thresh = 1e-3 * std::pow(10.0, locRangeOom);
    while (sigfigs >= 0) {
        double worst = 0;
        for (double v : l) worst = std::max(worst, std::abs(v - npRound(v, sigfigs)));
        if (worst < thresh) --sigfigs;
        else break;
    }
    // The loop stops at the first number of decimals that is too small, or at -1, so one is added:
    // the example gives "%1.2f".
    sigfigs += 1;
    format_ = QStringLiteral("%1.") + QString::number(sigfigs) + QStringLiteral("f");
    if (usetex() || get_useMathText()) format_ = QStringLiteral("$\\mathdefault{%1}$").arg(format_);
}

QString ScalarFormatter::format_data(double value) const
{
    if (!std::isfinite(value)) return fix_minus(formatPyFloat(value));
    if (value == 0) return QStringLiteral("0");
    const int e = int(std::floor(std::log10(std::abs(value))));
    // Rounding to ten decimals removes the noise of the division, so that a whole significand is
    // recognised below and printed without decimals. 1234 gives exponent 3 and significand 1.234,
    // hence "1.234e3".
    const double s = pyRoundDigits(value / std::pow(10.0, e), 10);
    const QString exponent = formatNumber(QStringLiteral("%d"), e);
    const QString significand = formatNumber(pyMod(s, 1) == 0 ? QStringLiteral("%d") : QStringLiteral("%1.10g"), s);
    if (e == 0) return significand;
    if (get_useMathText() || usetex()) {
        // In math form a significand of 1 is left out, and the text comes without dollar signs:
        // get_offset puts it inside its own.
        const QString ex = QStringLiteral("10^{%1}").arg(exponent);
        return s == 1 ? ex : QStringLiteral("%1 \\times %2").arg(significand, ex);
    }
    return significand + QLatin1Char('e') + exponent;
}

QString ScalarFormatter::format_data_short(double value) const
{
    if (std::isnan(value)) return {};
    // As many digits as one pixel of the drawn axis resolves, as matplotlib takes
    // them; a formatter serving no drawn axis takes a ten-thousandth of the view.
    const std::optional<double> step = axis().pixel_step(value);
    const auto [a, b] = axis().get_view_interval();
    // The smallest difference worth showing at this value; it sets the number of significant
    // digits.
    const double delta = step ? *step : std::abs(b - a) / 1e4;
    // The # flag keeps trailing zeros, so the text shows the resolution and not just the digits
    // that happen to be nonzero.
    return formatNumber(QStringLiteral("%-#.") + QString::number(g_sig_digits(value, delta)) + QStringLiteral("g"), value);
}

QString ScalarFormatter::get_offset() const
{
    if (locs_.empty()) return {};
    QString s;
    const bool math = get_useMathText() || usetex();
    // Writes what operator() took out of the labels: an order of magnitude of 6 gives "1e6" and an
    // offset of 10000 gives "+1e4". The plus tells an offset from a factor; a negative offset
    // brings its own sign.
    if (orderOfMagnitude_ || offset_) {
        QString offsetStr, sciNotStr;
        if (offset_) {
            offsetStr = format_data(offset_);
            if (offset_ > 0) offsetStr = QLatin1Char('+') + offsetStr;
        }
        if (orderOfMagnitude_) {
            if (math) sciNotStr = format_data(std::pow(10.0, orderOfMagnitude_));
            else sciNotStr = QStringLiteral("1e%1").arg(orderOfMagnitude_);
        }
        if (math) {
            if (!sciNotStr.isEmpty()) sciNotStr = QStringLiteral("\\times\\mathdefault{%1}").arg(sciNotStr);
            s = QStringLiteral("$%1\\mathdefault{%2}$").arg(sciNotStr, offsetStr);
        } else {
            s = sciNotStr + offsetStr;
        }
    }
    return fix_minus(s);
}

// --- LogFormatter and its forms

LogFormatter::LogFormatter(double base, bool labelOnlyBase, std::optional<std::pair<double, double>> minor_thresholds,
                           std::optional<double> linthresh)
    : base_(base), labelOnlyBase_(labelOnlyBase), minorThresholds_(minor_thresholds), linthresh_(linthresh)
{
}

Record LogFormatter::params() const
{
    Value thresholds;
    if (minorThresholds_) thresholds = List{minorThresholds_->first, minorThresholds_->second};
    return Record{{QStringLiteral("base"), base_},
                  {QStringLiteral("labelOnlyBase"), labelOnlyBase_},
                  {QStringLiteral("minor_thresholds"), thresholds},
                  {QStringLiteral("linthresh"), optToValue(linthresh_)}};
}

void LogFormatter::set_locs(const std::vector<double> &locs)
{
    locs_ = locs;
    // The two thresholds are numbers of decades. Views wider than the first label powers alone,
    // views wider than the second label some multiples too, and narrower ones label all. The
    // result is kept in sublabels_ for skipLabel.
    std::pair<double, double> thresholds{1, 0.4};
    if (minorThresholds_) thresholds = *minorThresholds_;
    else if (rcFlag(QStringLiteral("_internal.classic_mode"), false)) thresholds = {0, 0};
    // An infinite threshold turns the filter off: without a set of coefficients skipLabel lets
    // them all through.
    if (std::isinf(thresholds.first)) {
        sublabels_.reset();
        return;
    }
    std::optional<double> linthresh = linthresh_;
    if (!linthresh) {
        const ScaleInfo scale = axis().get_scale();
        if (scale.name == "symlog") linthresh = scale.linthresh;
    }
    auto [vmin, vmax] = sorted(axis().get_view_interval());
    // The logarithm of the lower limit would not exist, so just the powers are labelled.
    if (!linthresh && vmin <= 0) {
        sublabels_ = std::vector<double>{1};
        return;
    }
    const double b = base_;
    double numdec;
    if (linthresh) {
        // On a symmetrical scale the decades of the negative and the positive part are added, and
        // the linear part between them counts as nothing. Both values in the first quotient are
        // negative, so its logarithm is defined.
        numdec = 0;
        if (vmin < -*linthresh) {
            const double rhs = std::min(vmax, -*linthresh);
            numdec += std::log(vmin / rhs) / std::log(b);
        }
        if (vmax > *linthresh) {
            const double lhs = std::max(vmin, *linthresh);
            numdec += std::log(vmax / lhs) / std::log(b);
        }
    } else {
        vmin = std::log(vmin) / std::log(b);
        vmax = std::log(vmax) / std::log(b);
        numdec = std::abs(vmax - vmin);
    }
    if (numdec > thresholds.first) {
        sublabels_ = std::vector<double>{1};
    } else if (numdec > thresholds.second) {
        // Coefficients spaced evenly in log between 1 and the base (1, 2, 3, 4, 6, 10
        // for base 10).
        const int num = int(b) / 2 + 1;
        std::vector<double> c = linspace(0, std::log10(b), num);
        for (double &v : c) v = std::pow(10.0, v);
        if (!c.empty()) c.front() = 1;
        if (c.size() > 1) c.back() = b;
        for (double &v : c) v = std::nearbyint(v);
        sublabels_ = c;
    } else {
        sublabels_ = arange(1, b + 1);
    }
}

bool LogFormatter::skipLabel(double x, bool labelOnlyBase) const
{
    // Splits x into coefficient and power of the base: for 20 in base 10 the exponent is 1 and the
    // coefficient 2, which is hidden when only 1 is among the sublabels. x has to be positive.
    const double fx = std::log(x) / std::log(base_);
    const bool isDecade = isCloseToInt(fx);
    // For a power whose logarithm falls just short of a whole number, floor would give the
    // exponent below and a coefficient of 10 in place of 1, and the label would be lost.
    const double exponent = isDecade ? pyRound(fx) : std::floor(fx);
    const double coeff = pyRound(std::pow(base_, fx - exponent));
    if (labelOnlyBase && !isDecade) return true;
    if (sublabels_ && std::find(sublabels_->begin(), sublabels_->end(), coeff) == sublabels_->end()) return true;
    return false;
}

QString LogFormatter::label(double x, bool labelOnlyBase) const
{
    // Zero has no logarithm and so is answered before skipLabel.
    if (x == 0.0) return QStringLiteral("0");
    x = std::abs(x);
    if (skipLabel(x, labelOnlyBase)) return {};
    const auto view = axis().get_view_interval();
    const auto [vmin, vmax] = plot::nonsingular(view.first, view.second, 0.05);
    return fix_minus(numToString(x, vmin, vmax));
}

QString LogFormatter::operator()(double x, std::optional<int>) const
{
    return label(x, labelOnlyBase_);
}

QString LogFormatter::numToString(double x, double vmin, double vmax) const
{
    // Values above 10000 or below 1 are written as one digit with an exponent. In between, the
    // width of the view sets the decimals.
    if (x > 10000) return cFormatQ("%1.0e", x);
    if (x < 1) return cFormatQ("%1.0e", x);
    return pprintVal(x, vmax - vmin);
}

QString LogFormatter::pprintVal(double x, double d)
{
    // Small whole numbers are printed without decimals. For others d, the width of the view,
    // chooses the format: 12.5 in a view 50 wide gets one decimal.
    if (std::abs(x) < 1e4 && x == std::trunc(x)) return integerDigits(x).prepend(x < 0 ? QStringLiteral("-") : QString());
    const char *fmt = d < 1e-2 ? "%1.3e" : d <= 1 ? "%1.3f" : d <= 10 ? "%1.2f" : d <= 1e5 ? "%1.1f" : "%1.1e";
    QString s = cFormatQ(fmt, x);
    const int e = s.indexOf(QLatin1Char('e'));
    // The formats above all print decimals, so the point stops the removal of zeros before it
    // reaches the integer part: "100.0" becomes "100".
    auto strip = [](QString m) {
        while (m.endsWith(QLatin1Char('0'))) m.chop(1);
        if (m.endsWith(QLatin1Char('.'))) m.chop(1);
        return m;
    };
    if (e >= 0) {
        const QString mantissa = strip(s.left(e));
        // Reading the exponent as a number drops its plus sign and leading zeros, and an exponent
        // of zero is left out.
        const int exponent = s.mid(e + 1).toInt();
        return exponent ? QStringLiteral("%1e%2").arg(mantissa).arg(exponent) : mantissa;
    }
    return strip(s);
}

QString LogFormatter::format_data(double value) const
{
    // Ignores the "only powers" option, as this gives the text for one value and not for a tick,
    // and takes off the math markup that derived classes add.
    return stripMath(label(value, false));
}

QString LogFormatter::format_data_short(double value) const
{
    return cFormatQ("%-12g", value);
}

QString LogFormatterExponent::numToString(double x, double vmin, double vmax) const
{
    // The label is the exponent itself: 1000 in base 10 becomes 3. The view's width is converted
    // to the same logarithmic measure, since pprintVal chooses decimals by it.
    const double fx = std::log(x) / std::log(base_);
    if (std::abs(fx) > 10000) return cFormatQ("%1.0g", fx);
    if (std::abs(fx) < 1) return cFormatQ("%1.0g", fx);
    const double fd = std::log(vmax - vmin) / std::log(base_);
    return pprintVal(fx, fd);
}

QString LogFormatterMathtext::nonDecadeFormat(const QString &sign, const QString &base, double fx) const
{
    // Between powers the base gets a fractional exponent: 20 in base 10 is written as 10 to the
    // power 1.30. LogFormatterSciNotation overrides this with a coefficient.
    return QStringLiteral("$\\mathdefault{%1%2^{%3}}$").arg(sign, base, cFormatQ("%.2f", fx));
}

QString LogFormatterMathtext::mathLabel(double x, bool labelOnlyBase) const
{
    const int minExp = int(rcNumber(QStringLiteral("axes.formatter.min_exponent"), 0));
    if (x == 0) return QStringLiteral("$\\mathdefault{0}$");
    // The sign is set aside because the logarithm needs the magnitude; it goes back in front of
    // the base.
    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    x = std::abs(x);
    const double b = base_;
    double fx = std::log(x) / std::log(b);
    const bool isDecade = isCloseToInt(fx);
    if (skipLabel(x, labelOnlyBase)) return {};
    if (isDecade) fx = pyRound(fx);
    // A whole base is written without ".0".
    const QString base = std::fmod(b, 1.0) == 0.0 ? integerDigits(b) : formatPyFloat(b);
    // Small powers can be written out: with a minimum exponent of 2, the value 10 is shown as 10
    // and not as a power. The default of 0 never does this.
    if (std::abs(fx) < minExp) return QStringLiteral("$\\mathdefault{%1%2}$").arg(sign, cFormatQ("%g", x));
    if (!isDecade) return nonDecadeFormat(sign, base, fx);
    return QStringLiteral("$\\mathdefault{%1%2^{%3}}$").arg(sign, base, integerDigits(fx).prepend(fx < 0 ? QStringLiteral("-") : QString()));
}

QString LogFormatterMathtext::operator()(double x, std::optional<int>) const
{
    return mathLabel(x, labelOnlyBase_);
}

QString LogFormatterMathtext::format_data(double value) const
{
    return stripMath(mathLabel(value, false));
}

QString LogFormatterSciNotation::nonDecadeFormat(const QString &sign, const QString &base, double fx) const
{
    const double b = base.toDouble();
    const double exponent = std::floor(fx);
    // For 20 the exponent is 1 and the coefficient 2, giving 2 times 10 to the power 1. A
    // coefficient such as 1.9999999999999998 is rounded to the whole number it stands for.
    double coeff = std::pow(b, fx - exponent);
    if (isCloseToInt(coeff)) coeff = pyRound(coeff);
    return QStringLiteral("$\\mathdefault{%1%2\\times%3^{%4}}$")
        .arg(sign, cFormatQ("%g", coeff), base, integerDigits(exponent).prepend(exponent < 0 ? QStringLiteral("-") : QString()));
}

// --- EngFormatter

EngFormatter::EngFormatter(QString unit, std::optional<int> places, QString sep, std::optional<bool> usetex,
                           std::optional<bool> useMathText)
    : unit_(std::move(unit)), places_(places), sep_(std::move(sep)), usetex_(usetex), useMathText_(useMathText)
{
    if (places && (*places < 0 || *places > 100)) throw ValueError(QStringLiteral("places must be between 0 and 100"));
}

Record EngFormatter::params() const
{
    return Record{{QStringLiteral("unit"), unit_},
                  {QStringLiteral("places"), optToValue(places_)},
                  {QStringLiteral("sep"), sep_},
                  {QStringLiteral("usetex"), optToValue(usetex_)},
                  {QStringLiteral("useMathText"), optToValue(useMathText_)}};
}

QString EngFormatter::format_eng(double num) const
{
    // Prefixes from 10^-24 to 10^24 in steps of three, with the empty one for 10^0 in the middle,
    // at index 8. The index below is (pow10 + 24) / 3, so the list and the clamp have to match.
    static const char *const prefixes[] = {"y", "z", "a", "f", "p", "n", "\xC2\xB5", "m", "",
                                           "k", "M", "G", "T", "P", "E", "Z", "Y"};
    const QString fmt = places_ ? QStringLiteral(".%1f").arg(*places_) : QStringLiteral("g");
    double sign = 1;
    if (num < 0) {
        sign = -1;
        num = -num;
    }
    int pow10 = 0;
    // The exponent is brought down to a multiple of three: 12345 has log10 4.09, a third of which
    // floors to 1, so pow10 is 3 and the mantissa 12.345. Zero, NaN and infinity keep exponent 0.
    if (num != 0 && std::isfinite(num)) pow10 = int(std::floor(std::log10(num) / 3) * 3);
    else if (num == 0) num = 0.0;
    // Beyond the last prefix the mantissa simply grows or shrinks.
    pow10 = std::clamp(pow10, -24, 24);
    double mant = sign * num / std::pow(10.0, pow10);
    // Checks the rounded text, because rounding can carry the mantissa to 1000: 999.96 with one
    // place would print "1000.0". It moves to the next prefix and prints as "1.0" with "k".
    if (std::isfinite(mant) && std::abs(formatFloat(mant, fmt).toDouble()) >= 1000 && pow10 < 24) {
        mant /= 1000;
        pow10 += 3;
    }
    const QString prefix = QString::fromUtf8(prefixes[(pow10 + 24) / 3]);
    const bool math = usetex_.value_or(rcFlag(QStringLiteral("text.usetex"), false)) ||
                      useMathText_.value_or(rcFlag(QStringLiteral("axes.formatter.use_mathtext"), false));
    if (math) return QLatin1Char('$') + formatFloat(mant, fmt) + QLatin1Char('$') + sep_ + prefix;
    return formatFloat(mant, fmt) + sep_ + prefix;
}

QString EngFormatter::operator()(double x, std::optional<int>) const
{
    QString s = format_eng(x) + unit_;
    // Without prefix and unit the text would end in the separator, so it is taken off.
    if (!sep_.isEmpty() && s.endsWith(sep_)) s.chop(sep_.size());
    return fix_minus(s);
}

// --- PercentFormatter

PercentFormatter::PercentFormatter(double xmax, std::optional<int> decimals, std::optional<QString> symbol, bool is_latex)
    : xmax_(xmax + 0.0), decimals_(decimals), symbol_(std::move(symbol)), isLatex_(is_latex)
{
    if (decimals && (*decimals < 0 || *decimals > 100)) throw ValueError(QStringLiteral("decimals must be between 0 and 100"));
}

Record PercentFormatter::params() const
{
    return Record{{QStringLiteral("xmax"), xmax_},
                  {QStringLiteral("decimals"), optToValue(decimals_)},
                  {QStringLiteral("symbol"), symbol_ ? Value(*symbol_) : Value()},
                  {QStringLiteral("is_latex"), isLatex_}};
}

QString PercentFormatter::symbol() const
{
    QString s = symbol_.value_or(QString());
    if (s.isEmpty()) return {};
    // The backslash comes first in the list, so the backslashes added for the other characters are
    // not escaped again. A symbol declared as LaTeX is left as it is.
    if (rcFlag(QStringLiteral("text.usetex"), false) && !isLatex_) {
        for (QChar special : QStringLiteral("\\#$%&~_^{}"))
            s.replace(special, QStringLiteral("\\") + special);
    }
    return s;
}

QString PercentFormatter::format_pct(double x, double display_range) const
{
    x = 100.0 * (x / xmax_);
    int decimals;
    if (!decimals_) {
        // The decimals follow from the width of the view in percent. With xmax 1 and a width of
        // 0.05 this is 5, and 2 - log10(10) gives one decimal, so 0.025 prints as "2.5" and the
        // symbol. The result is kept between 0 and 5.
        const double scaledRange = 100.0 * (display_range / xmax_);
        if (scaledRange <= 0 || std::isnan(scaledRange)) {
            decimals = 0;
        } else {
            const double d = std::ceil(2.0 - std::log10(2.0 * scaledRange));
            decimals = d > 5 ? 5 : (d < 0 ? 0 : int(d));
        }
    } else {
        decimals = *decimals_;
    }
    return formatFloat(x, QStringLiteral("0.%1f").arg(decimals)) + symbol();
}

QString PercentFormatter::operator()(double x, std::optional<int>) const
{
    // The width is taken without sign, so an inverted axis gets the same decimals.
    const auto [lo, hi] = axis().get_view_interval();
    return fix_minus(format_pct(x, std::abs(hi - lo)));
}

// ---------------------------------------------------------------------------
// Registry

namespace {

std::optional<std::pair<double, double>> thresholdsOf(Kwargs &kw)
{
    // Null counts as not given, but a null that is present still has to be read once for finish()
    // to accept it.
    if (kw.isNull(QStringLiteral("minor_thresholds"))) {
        if (kw.has(QStringLiteral("minor_thresholds"))) kw.raw(QStringLiteral("minor_thresholds"));
        return std::nullopt;
    }
    const auto v = kw.numbers(QStringLiteral("minor_thresholds"));
    if (v.size() != 2) throw ValueError(QStringLiteral("minor_thresholds must be two numbers"));
    return std::make_pair(v[0], v[1]);
}

// T needs the four-argument constructor of LogFormatter, which lets one function build that class
// and its derived forms. name appears in the error texts.
template <class T>
std::unique_ptr<Formatter> makeLogFormatter(const QString &name, const Record &p)
{
    Kwargs kw(name, p);
    const double base = kw.number(QStringLiteral("base"), 10.0);
    const bool labelOnlyBase = kw.flag(QStringLiteral("labelOnlyBase"), false);
    const auto thresholds = thresholdsOf(kw);
    const auto linthresh = kw.optNumber(QStringLiteral("linthresh"));
    kw.finish();
    return std::make_unique<T>(base, labelOnlyBase, thresholds, linthresh);
}

// The mutex guards both lists. They are vectors and not maps so that the names are listed in the
// order of registration.
struct Registry {
    QMutex mutex;
    std::vector<std::pair<QString, LocatorFactory>> locators;
    std::vector<std::pair<QString, FormatterFactory>> formatters;
};

Registry &registry()
{
    // Filled on the first call, which C++ makes safe when several threads arrive at once. The
    // object is not deleted, so it can still be used by code that runs while the program exits.
    static Registry *reg = [] {
        auto *r = new Registry;
        auto &L = r->locators;
        L.emplace_back(QStringLiteral("AutoLocator"), [](const Record &p) {
            // A Kwargs from which nothing was read refuses any parameter at all.
            Kwargs(QStringLiteral("AutoLocator"), p).finish();
            return std::make_unique<AutoLocator>();
        });
        L.emplace_back(QStringLiteral("LinearLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("LinearLocator"), p);
            const auto numticks = kw.optInt(QStringLiteral("numticks"));
            kw.finish();
            if (numticks && (*numticks < 0 || *numticks > 1000000)) throw ValueError(QStringLiteral("numticks out of range"));
            return std::make_unique<LinearLocator>(numticks);
        });
        L.emplace_back(QStringLiteral("MultipleLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("MultipleLocator"), p);
            const double base = kw.number(QStringLiteral("base"), 1.0);
            kw.finish();
            return std::make_unique<MultipleLocator>(base);
        });
        L.emplace_back(QStringLiteral("MaxNLocator"), [](const Record &p) { return std::make_unique<MaxNLocator>(p); });
        L.emplace_back(QStringLiteral("LogLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("LogLocator"), p);
            const double base = kw.number(QStringLiteral("base"), 10.0);
            // A missing value means powers only, whereas an explicit null goes through to setSubs
            // and means "auto".
            const Value subs = kw.has(QStringLiteral("subs")) ? kw.raw(QStringLiteral("subs")) : Value(List{Value(1.0)});
            const int numdecs = kw.integer(QStringLiteral("numdecs"), 4);
            const Value numticks = kw.has(QStringLiteral("numticks")) ? kw.raw(QStringLiteral("numticks")) : Value();
            kw.finish();
            return std::make_unique<LogLocator>(base, subs, numdecs, numticks);
        });
        L.emplace_back(QStringLiteral("SymmetricalLogLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("SymmetricalLogLocator"), p);
            const auto base = kw.optNumber(QStringLiteral("base"));
            const auto linthresh = kw.optNumber(QStringLiteral("linthresh"));
            const bool hasSubs = !kw.isNull(QStringLiteral("subs"));
            std::vector<double> subs{1.0};
            if (hasSubs) subs = kw.numbers(QStringLiteral("subs"));
            else if (kw.has(QStringLiteral("subs"))) kw.raw(QStringLiteral("subs"));
            const auto numticks = kw.optInt(QStringLiteral("numticks"));
            kw.finish();
            // Here there is no scale to take the values from, so both have no default.
            if (!base || !linthresh)
                throw ValueError(QStringLiteral("Either transform, or both linthresh and base, must be provided."));
            auto loc = std::make_unique<SymmetricalLogLocator>(*base, *linthresh, subs);
            // The constructor takes no number of ticks; set_params also checks it.
            if (numticks) loc->set_params(Record{{QStringLiteral("numticks"), *numticks}});
            return loc;
        });
        L.emplace_back(QStringLiteral("NullLocator"), [](const Record &p) {
            Kwargs(QStringLiteral("NullLocator"), p).finish();
            return std::make_unique<NullLocator>();
        });
        L.emplace_back(QStringLiteral("FixedLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("FixedLocator"), p);
            if (!kw.has(QStringLiteral("locs"))) kw.missing(QStringLiteral("locs"));
            auto locs = kw.numbers(QStringLiteral("locs"));
            const auto nbins = kw.optInt(QStringLiteral("nbins"));
            kw.finish();
            return std::make_unique<FixedLocator>(std::move(locs), nbins);
        });
        L.emplace_back(QStringLiteral("AutoMinorLocator"), [](const Record &p) {
            Kwargs kw(QStringLiteral("AutoMinorLocator"), p);
            const auto n = kw.optInt(QStringLiteral("n"));
            kw.finish();
            if (n && *n < 1) throw ValueError(QStringLiteral("n must be at least 1"));
            return std::make_unique<AutoMinorLocator>(n);
        });

        auto &F = r->formatters;
        F.emplace_back(QStringLiteral("ScalarFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("ScalarFormatter"), p);
            const Value useOffset = kw.has(QStringLiteral("useOffset")) ? kw.raw(QStringLiteral("useOffset")) : Value();
            const auto useMathText = kw.optFlag(QStringLiteral("useMathText"));
            const auto useLocale = kw.optFlag(QStringLiteral("useLocale"));
            kw.finish();
            return std::make_unique<ScalarFormatter>(useOffset, useMathText, useLocale);
        });
        F.emplace_back(QStringLiteral("NullFormatter"), [](const Record &p) {
            Kwargs(QStringLiteral("NullFormatter"), p).finish();
            return std::make_unique<NullFormatter>();
        });
        F.emplace_back(QStringLiteral("StrMethodFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("StrMethodFormatter"), p);
            const QString fmt = kw.requiredText(QStringLiteral("fmt"));
            kw.finish();
            return std::make_unique<StrMethodFormatter>(fmt);
        });
        F.emplace_back(QStringLiteral("EngFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("EngFormatter"), p);
            const QString unit = kw.text(QStringLiteral("unit"), QString());
            const auto places = kw.optInt(QStringLiteral("places"));
            const QString sep = kw.text(QStringLiteral("sep"), QStringLiteral(" "));
            const auto usetex = kw.optFlag(QStringLiteral("usetex"));
            const auto useMathText = kw.optFlag(QStringLiteral("useMathText"));
            kw.finish();
            return std::make_unique<EngFormatter>(unit, places, sep, usetex, useMathText);
        });
        F.emplace_back(QStringLiteral("PercentFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("PercentFormatter"), p);
            const double xmax = kw.number(QStringLiteral("xmax"), 100.0);
            const auto decimals = kw.optInt(QStringLiteral("decimals"));
            std::optional<QString> symbol = QStringLiteral("%");
            // A missing symbol means the percent sign, and an explicit null means none.
            if (kw.has(QStringLiteral("symbol"))) symbol = kw.optText(QStringLiteral("symbol"));
            const bool isLatex = kw.flag(QStringLiteral("is_latex"), false);
            kw.finish();
            return std::make_unique<PercentFormatter>(xmax, decimals, symbol, isLatex);
        });
        F.emplace_back(QStringLiteral("LogFormatterSciNotation"), [](const Record &p) {
            return makeLogFormatter<LogFormatterSciNotation>(QStringLiteral("LogFormatterSciNotation"), p);
        });
        F.emplace_back(QStringLiteral("LogFormatterMathtext"), [](const Record &p) {
            return makeLogFormatter<LogFormatterMathtext>(QStringLiteral("LogFormatterMathtext"), p);
        });
        F.emplace_back(QStringLiteral("LogFormatterExponent"), [](const Record &p) {
            return makeLogFormatter<LogFormatterExponent>(QStringLiteral("LogFormatterExponent"), p);
        });
        // The name is registered so that it appears in formatter_names and gives a clear error in
        // place of an unknown name.
        F.emplace_back(QStringLiteral("FuncFormatter"), [](const Record &) -> std::unique_ptr<Formatter> {
            throw TypeError(QStringLiteral("a FuncFormatter is made from a function, not from parameters"));
        });
        F.emplace_back(QStringLiteral("FixedFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("FixedFormatter"), p);
            if (!kw.has(QStringLiteral("seq"))) kw.missing(QStringLiteral("seq"));
            const Value &seq = kw.raw(QStringLiteral("seq"));
            kw.finish();
            if (!seq.isList() && !seq.isArray()) throw TypeError(QStringLiteral("FixedFormatter(): 'seq' must be a list"));
            return std::make_unique<FixedFormatter>(seq.asStringList());
        });
        F.emplace_back(QStringLiteral("FormatStrFormatter"), [](const Record &p) {
            Kwargs kw(QStringLiteral("FormatStrFormatter"), p);
            const QString fmt = kw.requiredText(QStringLiteral("fmt"));
            kw.finish();
            return std::make_unique<FormatStrFormatter>(fmt);
        });
        F.emplace_back(QStringLiteral("LogFormatter"), [](const Record &p) {
            return makeLogFormatter<LogFormatter>(QStringLiteral("LogFormatter"), p);
        });
        return r;
    }();
    return *reg;
}

// Returns a pointer into the list, or null for an unknown name. A later registration may move the
// entries, so the pointer may be used just while the lock is held.
template <class Entries>
auto findFactory(const Entries &entries, const QString &name) -> const typename Entries::value_type::second_type *
{
    for (const auto &e : entries)
        if (e.first == name) return &e.second;
    return nullptr;
}

} // namespace

QStringList locator_names()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const auto &e : r.locators) names << e.first;
    return names;
}

QStringList formatter_names()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const auto &e : r.formatters) names << e.first;
    return names;
}

std::unique_ptr<Locator> make_locator(const QString &name, const Record &params)
{
    LocatorFactory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto *f = findFactory(r.locators, name);
        if (!f) throw KeyError(pyQuote(name));
        // The factory is copied under the lock and called after it is released. QMutex is not
        // recursive, so a factory that itself uses the registry would otherwise block forever.
        factory = *f;
    }
    return factory(params);
}

std::unique_ptr<Formatter> make_formatter(const QString &name, const Record &params)
{
    FormatterFactory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto *f = findFactory(r.formatters, name);
        if (!f) throw KeyError(pyQuote(name));
        factory = *f;
    }
    return factory(params);
}

void register_locator(const QString &name, LocatorFactory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // A known name gets the new factory in its old place, so built-in classes can be replaced and
    // the order of the names stays the same.
    for (auto &e : r.locators)
        if (e.first == name) {
            e.second = std::move(factory);
            return;
        }
    r.locators.emplace_back(name, std::move(factory));
}

void register_formatter(const QString &name, FormatterFactory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto &e : r.formatters)
        if (e.first == name) {
            e.second = std::move(factory);
            return;
        }
    r.formatters.emplace_back(name, std::move(factory));
}

std::optional<QString> printf_literal(const QString &fmt)
{
    // The counterpart of percentFormat for patterns without a conversion, which that function
    // refuses: "100%%" gives "100%". At the first other percent sign, a lone one at the end
    // included, nothing is returned and the pattern has to be formatted with a value.
    QString out;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != QLatin1Char('%')) {
            out += fmt[i];
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

QString python_percent(const QString &pattern, double value)
{
    return percentFormat(pattern, value);
}

int g_sig_digits(double value, double delta)
{
    // A zero, negative or NaN resolution is replaced by the distance to the next double, the
    // finest difference the value can show.
    if (!(delta > 0)) delta = std::abs(std::nextafter(std::abs(value), kInf) - std::abs(value));
    if (!std::isfinite(value) || !std::isfinite(delta)) return 0;
    // Digits before the decimal point, with zero counting as one. For 123.456 and a delta of 0.01
    // this is 3, and the two decimals of delta bring the result to 5, enough for 123.46. A coarse
    // delta cannot push the result below 0.
    const int before = value != 0 ? int(std::floor(std::log10(std::abs(value)))) + 1 : 1;
    return std::max(0, before - int(std::floor(std::log10(delta))));
}

} // namespace velmora::plot
