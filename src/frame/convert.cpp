/*
 * Turns whole columns into numbers or nanosecond timestamps, picking a path by dtype. Columns that
 * already fit go back as the same shared pointer, so the caller may hold the input itself; object
 * cells are read one by one through at(). The numeric path collects candidate values first and
 * settles the result type only after the last cell, then narrows to float32 if asked. Under
 * Errors::Ignore the first cell that cannot be converted ends the work and hands back the input
 * column.
 */
#include "frame/convert.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/datetime.h"

#include <cmath>

namespace velmora::frame {

namespace {

// Reads a decimal integer text (blanks and a sign allowed); `overflow` tells a
// well-formed integer outside int64.
bool readInt(QStringView t, std::int64_t &out, bool &overflow)
{
    overflow = false;
    t = t.trimmed();
    if (t.isEmpty()) return false;
    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'+' || t[0] == u'-') { neg = t[0] == u'-'; ++i; }
    if (i >= t.size()) return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < u'0' || c > u'9') return false;
        const unsigned d = unsigned(c.unicode() - u'0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently: v * 10 + d fits
        // in 64 bits exactly when v <= (2^64 - 1 - d) / 10.
        if (v > (18446744073709551615ull - d) / 10) { overflow = true; v = ~0ull; continue; }
        v = v * 10 + d;
    }
    // The negative side reaches one further than the positive: "-9223372036854775808" is accepted,
    // "9223372036854775808" is not.
    if (overflow || (!neg && v > 9223372036854775807ull) || (neg && v > 9223372036854775808ull)) {
        overflow = true;
        return false;
    }
    // Negating while still unsigned keeps the lowest int64 representable; -int64(v) would overflow
    // for it.
    out = neg ? std::int64_t(0 - v) : std::int64_t(v);
    return true;
}

// Tries the narrowing on every value and gives it up at the first that moves too far. 0.1 passes;
// the int64 16777217 becomes 16777216 as a float, off by 1, so that column comes back as float64,
// not int64.
ColumnPtr downcastFloat(const ColumnPtr &c)
{
    if (c->dtype() == DType::Bool || c->dtype() == DType::Float32 || !isNumeric(c->dtype())) return c;
    const std::vector<double> d = c->toDoubles();
    std::vector<float> f(d.size());
    bool close = true;
    for (size_t i = 0; i < d.size() && close; ++i) {
        f[i] = float(d[i]);
        const double back = double(f[i]);
        // NaN and infinities need their own tests, because NaN == NaN is false and inf - inf is
        // NaN. The infinity branch also rejects a finite value such as 1e300 that turns infinite
        // as a float.
        if (std::isnan(d[i])) close = std::isnan(back);
        else if (std::isinf(d[i]) || std::isinf(back)) close = back == d[i];
        else close = std::fabs(back - d[i]) <= 5e-4;
    }
    if (close) return Column::float32(std::move(f));
    return c->dtype() == DType::Float64 ? c : Column::float64(d);
}

} // namespace

ColumnPtr to_numeric(const ColumnPtr &values, Errors errors, Downcast downcast)
{
    ColumnPtr result;
    switch (values->dtype()) {
    case DType::Float64:
    case DType::Float32:
    case DType::Int64:
    case DType::Bool: result = values; break;
    case DType::Datetime: result = Column::int64(values->ns()); break;
    default: {
        const std::int64_t n = values->size();
        std::vector<double> dbl(static_cast<size_t>(n));
        std::vector<std::int64_t> ints(static_cast<size_t>(n));
        // allBool starts false for an empty column, and allInt is checked together with n > 0
        // below, so no rows give float64.
        bool allBool = n > 0, allInt = true;
        for (std::int64_t i = 0; i < n; ++i) {
            const Scalar v = values->at(i);
            const size_t k = size_t(i);
            if (!v.isBool()) allBool = false;
            switch (v.kind()) {
            case Scalar::Kind::None: dbl[k] = std::nan(""); allInt = false; break;
            case Scalar::Kind::Bool:
            case Scalar::Kind::Int: ints[k] = v.toInt(); dbl[k] = double(ints[k]); break;
            case Scalar::Kind::Float: dbl[k] = v.toDouble(); allInt = false; break;
            case Scalar::Kind::Text: {
                const QString &t = v.toText();
                bool overflow = false;
                if (t.isEmpty()) { dbl[k] = std::nan(""); allInt = false; break; }
                // Integers are tried before floats so that digits beyond 2^53 survive:
                // "9007199254740993" stays exact in ints, though its copy in dbl is rounded.
                if (readInt(t, ints[k], overflow)) { dbl[k] = double(ints[k]); break; }
                bool ok = false;
                const double d = parsePyFloat(t, &ok);
                // Checked ahead of ok, as an integer too big for int64 may still read as a float.
                // Raise refuses it; Coerce and Ignore keep the float value.
                if (overflow && errors == Errors::Raise)
                    throw ValueError(QStringLiteral("Integer out of range. at position %1").arg(i));
                if (ok) { dbl[k] = d; allInt = false; break; }
                if (errors == Errors::Raise)
                    throw ValueError(QStringLiteral("Unable to parse string \"%1\" at position %2").arg(t).arg(i));
                if (errors == Errors::Ignore) return values;
                dbl[k] = std::nan("");
                allInt = false;
                break;
            }
            case Scalar::Kind::Timestamp:
                if (errors == Errors::Raise)
                    throw TypeError(QStringLiteral("Invalid object type at position %1").arg(i));
                if (errors == Errors::Ignore) return values;
                dbl[k] = std::nan("");
                allInt = false;
                break;
            }
        }
        // Bools leave allInt true as well, so this test must come first. [True, 2] gives int64 [1,
        // 2]; [1, "2", ""] gives float64 [1, 2, NaN].
        if (allBool) {
            std::vector<std::uint8_t> b(static_cast<size_t>(n));
            for (size_t k = 0; k < size_t(n); ++k) b[k] = ints[k] != 0;
            result = Column::boolean(std::move(b));
        } else if (allInt && n > 0) {
            result = Column::int64(std::move(ints));
        } else {
            result = Column::float64(std::move(dbl));
        }
        break;
    }
    }
    if (downcast == Downcast::Float) result = downcastFloat(result);
    return result;
}

// Rows keep their number and order, so the old index still fits.
Series to_numeric(const Series &s, Errors errors, Downcast downcast)
{
    return Series(to_numeric(s.column(), errors, downcast), s.index(), s.name());
}

ColumnPtr to_datetime(const ColumnPtr &values, Errors errors)
{
    const std::int64_t n = values->size();
    switch (values->dtype()) {
    case DType::Datetime: return values;
    case DType::Int64: return Column::datetime(values->i64());
    // Refused by dtype alone, so under Raise even a bool column without rows throws.
    case DType::Bool:
        if (errors == Errors::Raise) throw TypeError("dtype bool cannot be converted to datetime64[ns]");
        if (errors == Errors::Ignore) return values;
        return Column::missing(n, DType::Datetime);
    default: break;
    }
    // Prefilled with NaT, so a case below that breaks without writing out[k] leaves the cell
    // missing; Coerce relies on this.
    std::vector<std::int64_t> out(size_t(n), NaT);
    for (std::int64_t i = 0; i < n; ++i) {
        const Scalar v = values->at(i);
        const size_t k = size_t(i);
        switch (v.kind()) {
        case Scalar::Kind::None: break;
        case Scalar::Kind::Timestamp: out[k] = v.timestampNs(); break;
        case Scalar::Kind::Int: out[k] = v.toInt(); break;
        case Scalar::Kind::Float: {
            const double d = v.toDouble();
            if (std::isnan(d)) break;
            // The bound lies just under 2^63 (about 9.223e18), beyond which the cast is undefined.
            // The cast drops fractions: 1.9 becomes 1 ns.
            if (std::isfinite(d) && std::fabs(d) < 9.2e18) { out[k] = std::int64_t(d); break; }
            if (errors == Errors::Raise)
                throw ValueError(QStringLiteral("cannot convert input %1 with the unit 'ns'").arg(v.str()));
            if (errors == Errors::Ignore) return values;
            break;
        }
        case Scalar::Kind::Text: {
            const QString t = v.toText().trimmed();
            // Spellings are matched exactly after trimming; another one, such as "NAN", goes on to
            // parseDatetime.
            if (t.isEmpty() || t == u"NaT" || t == u"nat" || t == u"nan" || t == u"NaN" || t == u"None") break;
            if (auto ns = parseDatetime(t)) { out[k] = *ns; break; }
            if (errors == Errors::Raise)
                throw ValueError(QStringLiteral("Unknown string format: %1 present at position %2").arg(v.toText()).arg(i));
            if (errors == Errors::Ignore) return values;
            break;
        }
        case Scalar::Kind::Bool:
            if (errors == Errors::Raise) throw TypeError("<class 'bool'> is not convertible to datetime");
            if (errors == Errors::Ignore) return values;
            break;
        }
    }
    return Column::datetime(std::move(out));
}

Series to_datetime(const Series &s, Errors errors)
{
    return Series(to_datetime(s.column(), errors), s.index(), s.name());
}

} // namespace velmora::frame
