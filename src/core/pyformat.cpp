/*
 * Turns floating-point numbers and strings into the text Python writes for them, and reads number
 * text back. The double and float32 writers both take the shortest scientific text from
 * std::to_chars and pass it to one layout routine, which chooses between plain and exponent
 * notation. NaN and the infinities are answered before that step, since their text has no exponent
 * to lay out. No state is kept between calls.
 */
#include "core/pyformat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmora {

void appendReprLayout(std::string &out, std::string_view sci)
{
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const size_t epos = sci.find('e');
    std::string digits;
    digits += sci[0];
    // In "1e-05" the 'e' is at index 1 and there is no fraction. A later 'e' means index 1 holds
    // the point, so the remaining digits start at index 2.
    if (epos > 1) digits.append(sci.substr(2, epos - 2));
    int exponent = 0;
    const char *expBegin = sci.data() + epos + 1;
    // std::from_chars does not accept a leading '+', and the exponent would stay 0.
    if (*expBegin == '+') ++expBegin;
    std::from_chars(expBegin, sci.data() + sci.size(), exponent);

    if (negative) out += '-';
    // Plain notation covers exponents -4 to 15: "1.5e+15" becomes 1500000000000000.0, while
    // "1e+16" and "1e-05" keep their exponent, written with at least two digits.
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int ae = std::abs(exponent);
        if (ae < 10) out += '0';
        out += std::to_string(ae);
        return;
    }
    if (exponent < 0) {
        // "1.5e-04" has exponent -4, so three zeros go before the digits "15", giving 0.00015.
        out += "0.";
        out.append(size_t(-exponent - 1), '0');
        out += digits;
        return;
    }
    // "1.234e+02" has three integer digits and becomes 123.4. "5e+02" runs out of digits, is
    // padded with two zeros and gets ".0", so the text still reads as a float: 500.0.
    const size_t intDigits = size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits);
    }
}

void appendPyFloat(std::string &out, double d)
{
    if (std::isnan(d)) { out += "nan"; return; }
    if (std::isinf(d)) { out += d < 0 ? "-inf" : "inf"; return; }
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    appendReprLayout(out, std::string_view(buf, size_t(res.ptr - buf)));
}

QString formatPyFloat(double d)
{
    std::string s;
    appendPyFloat(s, d);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString formatPyFixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

QString formatPyFloat32(float f)
{
    if (std::isnan(f)) return QStringLiteral("nan");
    if (std::isinf(f)) return f < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    std::string s;
    appendReprLayout(s, std::string_view(buf, size_t(res.ptr - buf)));
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

double parsePyFloat(QStringView text, bool *ok)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char *b = latin.constData();
    const char *e = b + latin.size();
    // Cleared up front, so each refusal below only has to return NaN. Without ok, a caller cannot
    // tell refused text from the text "nan".
    if (ok) *ok = false;
    if (b == e) return std::nan("");
    const char *p = b;
    bool negative = false;
    if (*p == '+' || *p == '-') { negative = *p == '-'; ++p; }
    const qsizetype rest = e - p;
    // The lengths must match first, so neither "in" nor "info" passes for "inf"; letter case is
    // ignored.
    auto word = [&](const char *w) { return rest == qsizetype(std::strlen(w)) && qstrnicmp(p, w, uint(rest)) == 0; };
    if (word("nan")) { if (ok) *ok = true; return std::nan(""); }
    if (word("inf") || word("infinity")) {
        if (ok) *ok = true;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    double v = 0.0;
    // from_chars does not take a leading '+', and takes a '-' after it, which float()
    // refuses ("+-1" used to read as -1).
    if (p != b && p != e && (*p == '+' || *p == '-')) return std::nan("");
    const char *start = (*b == '+') ? b + 1 : b;
    auto res = std::from_chars(start, e, v, std::chars_format::general);
    // from_chars leaves v untouched here and does not tell which end of the range was passed.
    // strtod does: "1e400" gives infinity and "1e-400" gives zero.
    if (res.ec == std::errc::result_out_of_range && res.ptr == e) {
        // Overflow to infinity or underflow to zero, as float() does.
        v = std::strtod(std::string(start, e).c_str(), nullptr);
        if (ok) *ok = true;
        return v;
    }
    // A number followed by anything else, such as "1.5x", stops before e and is refused as a
    // whole.
    if (res.ec != std::errc() || res.ptr != e) return std::nan("");
    if (ok) *ok = true;
    return v;
}

QString pyQuote(const QString &s)
{
    const bool hasSingle = s.contains(u'\'');
    const bool hasDouble = s.contains(u'"');
    // Double quotes are used only when the text has a single quote and no double one: it's becomes
    // "it's". With both kinds present, single quotes enclose the text and the inner single ones
    // are escaped.
    const QChar quote = (hasSingle && !hasDouble) ? u'"' : u'\'';
    QString out;
    out.reserve(s.size() + 2);
    out += quote;
    for (QChar c : s) {
        if (c == quote || c == u'\\') { out += u'\\'; out += c; }
        else if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') out += QStringLiteral("\\r");
        else if (c == u'\t') out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else out += c;
    }
    out += quote;
    return out;
}

} // namespace velmora
