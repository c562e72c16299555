#include "velmora/utils/func.h"

#include "core/errors.h"

namespace velmora::func {

namespace {

// The decimal digit that ends at position `end` of `string` (one UTF-16 unit, or a
// surrogate pair for the digits beyond U+FFFF, such as the mathematical digits
// U+1D7CE..U+1D7FF, which Python's "\\d" takes as well): its length in units, 0 when
// none ends there.
qsizetype digitBefore(const QString &string, qsizetype end)
{
    if (end <= 0) return 0;
    const QChar last = string.at(end - 1);
    if (last.isLowSurrogate() && end >= 2 && string.at(end - 2).isHighSurrogate())
        return QChar::isDigit(QChar::surrogateToUcs4(string.at(end - 2), last)) ? 2 : 0;
    return last.isDigit() ? 1 : 0;
}

// Where the trailing digit run of `string` starts (Python's leftmost match of "\d+$",
// whose end anchor also stands before one final line feed), and where it ends; the
// start equals the end when there is no run.
std::pair<qsizetype, qsizetype> trailingDigits(const QString &string)
{
    qsizetype end = string.size();
    // "$" matches at the very end and before a final line feed; the leftmost match
    // wins, so a run before the line feed is taken when the text ends in "\n".
    if (end > 0 && string.at(end - 1) == u'\n') --end;
    qsizetype k = end;
    while (const qsizetype n = digitBefore(string, k))
        k -= n;
    if (k == end) return {string.size(), string.size()};
    return {k, end};
}

// The decimal digits of a run as ASCII without leading zeros ("0" for all zeros).
QString asciiDigits(const QString &string, qsizetype from, qsizetype to)
{
    QString out;
    out.reserve(to - from);
    for (const char32_t c : QStringView(string).mid(from, to - from).toUcs4()) {
        const int d = QChar::digitValue(c);
        if (out.isEmpty() && d == 0) continue;
        out.append(QChar(u'0' + d));
    }
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// A decimal text plus one.
QString plusOne(QString digits)
{
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == u'9') {
        digits[i] = u'0';
        --i;
    }
    if (i < 0) return QStringLiteral("1") + digits;
    digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}

} // namespace

std::pair<QString, std::optional<qint64>> split_string_by_number(const QString &string)
{
    const auto [from, to] = trailingDigits(string);
    if (from == to) return {string, std::nullopt};
    bool ok = false;
    const qint64 number = asciiDigits(string, from, to).toLongLong(&ok);
    if (!ok) throw ValueError(QStringLiteral("the number at the end of '%1' does not fit in 64 bits").arg(string));
    return {string.left(from), number};
}

QString nextname(const QString &name)
{
    const auto [from, to] = trailingDigits(name);
    if (from == to) return name + QStringLiteral("0");
    return name.left(from) + plusOne(asciiDigits(name, from, to));
}

} // namespace velmora::func
