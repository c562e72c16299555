/*
 * Reads typed values out of a record by key and throws an error naming the key when the value does
 * not fit, so callers can use what they get without testing it again. The stricter readers build
 * on the plain ones: size starts from number, and format from text. A separate pair of helpers
 * compares values in depth and writes a colour as hex text.
 */
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/colors.h"
#include "plot/ticker.h"

#include <cmath>

namespace velmora::vlmfig::recordkit {

namespace {

// Being noreturn, it lets the readers convert the value right after their test, with no else
// branch.
[[noreturn]] void wrong(const QString &key, const char *what, const Value &v)
{
    throw TypeError(QStringLiteral("%1 must be %2, not %3").arg(pyQuote(key), QLatin1String(what), v.repr()));
}

} // namespace

// The nested record comes back by reference, not as a copy, so it must not be used after r is
// gone.
const Record &part(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) wrong(key, "a record", v);
    return v.toRecord();
}

// NaN and infinity are refused with the same TypeError as a value of another type.
double number(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isNumber() || !std::isfinite(v.toDouble())) wrong(key, "a number", v);
    return v.toDouble();
}

double size(const Record &r, const QString &key)
{
    const double d = number(r, key);
    // Both ends are allowed. NaN would pass both comparisons, but number has already refused it.
    if (d < 0 || d > 1000)
        throw ValueError(QStringLiteral("%1 must be a number from 0 to 1000, not %2").arg(pyQuote(key), r.at(key).repr()));
    return d;
}

QString text(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isText()) wrong(key, "a text", v);
    return v.toString();
}

bool flag(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isBool() && !v.isNumber()) wrong(key, "true or false", v);
    return v.truthy();
}

const Value &color(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (v.isNull() || !plot::is_color_like(v)) throw ValueError(QStringLiteral("%1 is not a colour: %2").arg(pyQuote(key), v.repr()));
    return v;
}

// count is a minimum: with count 3, a list of five is returned whole, and its last two entries
// must be colours too.
List colors(const Record &r, const QString &key, size_t count)
{
    const Value &v = r.at(key);
    if (!v.isList()) wrong(key, "a list of colours", v);
    const List &l = v.toList();
    if (l.size() < count)
        throw ValueError(QStringLiteral("%1 holds %2 colours, %3 are needed").arg(pyQuote(key)).arg(l.size()).arg(count));
    for (const Value &c : l)
        if (c.isNull() || !plot::is_color_like(c)) throw ValueError(QStringLiteral("%1 holds %2, which is no colour").arg(pyQuote(key), c.repr()));
    return l;
}

QStringList texts(const Record &r, const QString &key, size_t count)
{
    const Value &v = r.at(key);
    if (!v.isList()) wrong(key, "a list of texts", v);
    const QStringList out = v.asStringList();
    if (size_t(out.size()) < count)
        throw ValueError(QStringLiteral("%1 holds %2 texts, %3 are needed").arg(pyQuote(key)).arg(out.size()).arg(count));
    return out;
}

std::vector<double> numbers(const Record &r, const QString &key, size_t count)
{
    const Value &v = r.at(key);
    std::vector<double> out;
    if (v.isArray()) out = v.toArray();
    else if (v.isList())
        for (const Value &n : v.toList()) {
            if (!n.isNumber() || !std::isfinite(n.toDouble())) wrong(key, "a list of numbers", v);
            out.push_back(n.toDouble());
        }
    else wrong(key, "a list of numbers", v);
    if (out.size() < count)
        throw ValueError(QStringLiteral("%1 holds %2 numbers, %3 are needed").arg(pyQuote(key)).arg(out.size()).arg(count));
    return out;
}

QString format(const Record &r, const QString &key)
{
    const QString fmt = text(r, key);
    // A format that converts nothing is written as it stands, as matplotlib writes
    // fmt % value for the NumPy numbers of bars and contour levels (it was refused as
    // "no number format", and the whole record with it).
    if (plot::printf_literal(fmt)) return fmt;
    try {
        // Formatting a trial number catches a format that fails only when applied, so it is
        // refused here and not in the middle of a drawing.
        const plot::FormatStrFormatter f(fmt);
        f(1.5);
    } catch (const Error &) {
        throw ValueError(QStringLiteral("%1 is no number format: %2").arg(pyQuote(key), pyQuote(fmt)));
    }
    if (!fmt.contains(u'%')) throw ValueError(QStringLiteral("%1 is no number format: %2").arg(pyQuote(key), pyQuote(fmt)));
    return fmt;
}

bool same(const Value &a, const Value &b)
{
    if (a.type() != b.type()) return false;
    if (a.isRecord()) {
        const Record &ra = a.toRecord(), &rb = b.toRecord();
        if (ra.size() != rb.size()) return false;
        // With equal sizes, finding each key of ra in rb is enough, and order does not matter: {a:
        // 1, b: 2} matches {b: 2, a: 1}. Lists below are compared position by position.
        for (const auto &[k, v] : ra)
            if (!rb.contains(k) || !same(v, rb.at(k))) return false;
        return true;
    }
    if (a.isList()) {
        const List &la = a.toList(), &lb = b.toList();
        if (la.size() != lb.size()) return false;
        for (size_t i = 0; i < la.size(); ++i)
            if (!same(la[i], lb[i])) return false;
        return true;
    }
    return a == b;
}

QString hex(const Value &color) { return plot::to_hex(color, true); }

} // namespace velmora::vlmfig::recordkit
