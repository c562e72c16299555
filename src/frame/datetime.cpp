/*
 * Converts between calendar date-times and signed 64-bit counts of nanoseconds from 1970-01-01,
 * and reads and writes those counts as text. parseDatetime tries the strict ISO reader first, then
 * digit-only forms, then a token-based reader for loose text. The three routes meet in
 * toNanoseconds, which checks the date and the 64-bit range but leaves the clock fields to its
 * callers. The way back runs through fromNanoseconds into the text functions. Zone offsets are
 * subtracted while parsing and not kept, so a text with an offset yields a UTC count. Loose
 * parsing also depends on the current date, for two-digit years and for times given without a
 * date.
 */
#include "frame/datetime.h"

#include "frame/scalar.h"

#include <QDate>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace velmora::frame {

namespace {
constexpr std::int64_t kNsPerSec = 1'000'000'000;
constexpr std::int64_t kNsPerDay = 86'400 * kNsPerSec;

// Rounds towards minus infinity, where C++ division truncates towards zero. With a = -1 and b =
// kNsPerDay, a / b is 0 and is corrected to -1, so an instant just before 1970 belongs to the
// previous day. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
} // namespace

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day becomes the last day of its year.
    y -= m <= 2;
    // An era is 400 years, after which the Gregorian calendar repeats. Subtracting 399 for
    // negative years makes the truncating division round down, which keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March; (153 * k + 2) / 5 gives the days before the k-th month from March. April
    // has k = 1, giving 155 / 5 = 31.
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in an era and 719468 the days from 0000-03-01 to 1970-01-01.
    // For 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Inverse of daysFromCivil: splits off the era, then the year within it, then the month counted
// from March.
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The terms remove leap days before dividing by 365. On the last day of an era, doe = 146096
    // gives (146096 - 100 + 4 - 1) / 365 = 399; plain division would give 400, a year outside the
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is 0 for March up to 11 for February; the lines below map it back to 1..12 and give
    // January and February the next year number.
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// The month must be checked before it indexes the table. The year is not limited here;
// toNanoseconds does that.
bool validDate(int y, int m, int d)
{
    if (m < 1 || m > 12 || d < 1) return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int md = mdays[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) md = 29;
    return d <= md;
}

// Hour, minute and second are not checked here, so a caller must reject values such as 25:00
// first; they would otherwise carry into the next day.
std::optional<std::int64_t> toNanoseconds(const CivilTime &t)
{
    // A coarse bound: 64-bit nanoseconds reach about 292 years either side of 1970, so the exact
    // test on ns below cuts further. It also refuses the placeholder year 1 that parseFree uses
    // for a missing year.
    if (!validDate(t.year, t.month, t.day) || t.year < 1600 || t.year > 2300) return std::nullopt;
    // 128-bit arithmetic lets the sum exceed 64 bits without overflow, so the range can be tested
    // afterwards.
    const __int128 days = daysFromCivil(t.year, t.month, t.day);
    const __int128 ns = days * kNsPerDay + __int128(t.hour) * 3600 * kNsPerSec + __int128(t.minute) * 60 * kNsPerSec
                        + __int128(t.second) * kNsPerSec + t.nanosecond;
    // NaT itself is refused too, so a real time cannot be mistaken for a missing one.
    if (ns <= __int128(NaT) || ns > __int128(INT64_MAX)) return std::nullopt;
    return std::int64_t(ns);
}

// NaT gets no special treatment here or in appendTimestamp; test for it beforehand, as
// timestampText does.
CivilTime fromNanoseconds(std::int64_t ns)
{
    CivilTime t;
    const std::int64_t days = floorDiv(ns, kNsPerDay);
    // Floor division keeps rem within 0..kNsPerDay - 1, so no clock field is negative. For ns =
    // -1, days is -1 and the result is 1969-12-31 23:59:59.999999999.
    std::int64_t rem = ns - days * kNsPerDay;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rem / (3600 * kNsPerSec));
    rem %= 3600 * kNsPerSec;
    t.minute = int(rem / (60 * kNsPerSec));
    rem %= 60 * kNsPerSec;
    t.second = int(rem / kNsPerSec);
    t.nanosecond = rem % kNsPerSec;
    return t;
}

// Appends to out without clearing it. Digits finer than the chosen resolution are cut, not
// rounded.
void appendTimestamp(std::string &out, std::int64_t ns, DateResolution res)
{
    const CivilTime t = fromNanoseconds(ns);
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    if (res != DateResolution::DatesOnly)
        len += std::snprintf(buf + len, sizeof buf - size_t(len), " %02d:%02d:%02d", t.hour, t.minute, t.second);
    switch (res) {
    case DateResolution::Milli: len += std::snprintf(buf + len, sizeof buf - size_t(len), ".%03lld", (long long)(t.nanosecond / 1'000'000)); break;
    case DateResolution::Micro: len += std::snprintf(buf + len, sizeof buf - size_t(len), ".%06lld", (long long)(t.nanosecond / 1000)); break;
    case DateResolution::Nano: len += std::snprintf(buf + len, sizeof buf - size_t(len), ".%09lld", (long long)t.nanosecond); break;
    default: break;
    }
    out.append(buf, size_t(len));
}

QString timestampText(std::int64_t ns)
{
    if (ns == NaT) return QStringLiteral("NaT");
    // The remainder of a negative count is negative in C++; adding a second and reducing again
    // makes it the forward fraction. For ns = -1 this gives 999999999.
    const std::int64_t frac = ((ns % kNsPerSec) + kNsPerSec) % kNsPerSec;
    // The shortest of 0, 6 or 9 fraction digits that loses nothing: half a second prints as
    // .500000, and one nanosecond needs all nine.
    const DateResolution res = frac == 0 ? DateResolution::Seconds
                               : (frac % 1000 != 0) ? DateResolution::Nano
                                                    : DateResolution::Micro;
    std::string s;
    appendTimestamp(s, ns, res);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

namespace {

// Word text is stored in lower case and a Sep holds one character, which the comparisons in
// parseFree rely on.
struct Token {
    enum Kind { Num, Word, Sep } kind;
    QString text;
};

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        // Spaces leave no token, so "10:30pm" and "10:30 pm" read alike.
        if (c.isSpace()) { ++i; continue; }
        int j = i;
        if (c.isDigit()) {
            while (j < n && s[j].isDigit()) ++j;
            out.push_back({Token::Num, s.mid(i, j - i)});
        } else if (c.isLetter()) {
            while (j < n && s[j].isLetter()) ++j;
            out.push_back({Token::Word, s.mid(i, j - i).toLower()});
        } else {
            j = i + 1;
            out.push_back({Token::Sep, QString(c)});
        }
        i = j;
    }
    return out;
}

// Returns 1..12, or 0 for a word that is no month. w must already be lower case; full names,
// three-letter forms and "sept" match.
int monthFromWord(const QString &w)
{
    static const char *names[] = {"january", "february", "march", "april", "may", "june", "july",
                                  "august", "september", "october", "november", "december"};
    if (w.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        const QString full = QLatin1String(names[m]);
        if (w == full || (w.size() == 3 && full.startsWith(w)) || (m == 8 && w == u"sept")) return m + 1;
    }
    return 0;
}

// parseFree uses this to skip weekday names; they are not compared with the date.
bool isWeekday(const QString &w)
{
    static const char *names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    for (const char *n : names) {
        const QString full = QLatin1String(n);
        if (w == full || (w.size() == 3 && full.startsWith(w))) return true;
    }
    return w == u"tues" || w == u"thur" || w == u"thurs";
}

// Places a two-digit year in the window from 50 years before the current year to 49 after it. If
// the current year were 2025, 74 would give 2074 and 75 would give 1975; in 2080, 20 would give
// 2120. The result therefore changes with the clock.
int expandYear(int y)
{
    const int now = QDate::currentDate().year();
    int full = y + (now / 100) * 100;
    if (full >= now + 50) full -= 100;
    else if (full < now - 50) full += 100;
    return full;
}

// Pads on the right because the digits are a decimal fraction: "5" becomes 500000000. Digits past
// the ninth are dropped.
std::int64_t fractionNs(const QString &digits)
{
    QString d = digits.left(9);
    while (d.size() < 9) d += u'0';
    return d.toLongLong();
}

// ISO 8601: YYYY[-MM[-DD]][(T| )HH:MM[:SS[.f]]][Z|(+|-)HH[:MM]]
std::optional<std::optional<std::int64_t>> parseIso(const QString &s)
{
    // The two optionals carry different answers. An empty outer one means the text is not in this
    // form and another reader may try; a set outer one with an empty inner one means the form fits
    // but the value is impossible, which is final. "2024/01/05" gives the first, "2024-13-01" the
    // second.
    const int n = int(s.size());
    // Reads exactly count ASCII-range or other decimal digits after checking the end of the text,
    // so callers may pass a position at or past the end. out changes on success alone.
    auto digits = [&](int at, int count, int &out) {
        if (at + count > n) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const QChar c = s[at + k];
            if (!c.isDigit()) return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        out = v;
        return true;
    };
    CivilTime t;
    int p = 0;
    // Requiring a dash after the year sends "20240105" on to the digit-only branch of
    // parseDatetime.
    if (!digits(0, 4, t.year) || (n > 4 && s[4] != u'-')) return std::nullopt;
    p = 4;
    if (p < n) {
        if (!digits(p + 1, 2, t.month)) return std::nullopt;
        p += 3;
        if (p < n && s[p] == u'-') {
            if (!digits(p + 1, 2, t.day)) return std::nullopt;
            p += 3;
        } else if (p < n) {
            return std::nullopt;
        }
    }
    std::int64_t offsetNs = 0;
    if (p < n) {
        if (s[p] != u'T' && s[p] != u' ') return std::nullopt;
        ++p;
        if (!digits(p, 2, t.hour) || p + 2 >= n || s[p + 2] != u':' || !digits(p + 3, 2, t.minute)) return std::nullopt;
        p += 5;
        if (p < n && s[p] == u':') {
            if (!digits(p + 1, 2, t.second)) return std::nullopt;
            p += 3;
            if (p < n && (s[p] == u'.' || s[p] == u',')) {
                int q = p + 1;
                while (q < n && s[q].isDigit()) ++q;
                if (q == p + 1) return std::nullopt;
                t.nanosecond = fractionNs(s.mid(p + 1, q - p - 1));
                p = q;
            }
        }
        if (p < n) {
            if (s[p] == u'Z' && p + 1 == n) {
                p = n;
            } else if (s[p] == u'+' || s[p] == u'-') {
                const int sign = s[p] == u'-' ? -1 : 1;
                int oh = 0, om = 0;
                if (!digits(p + 1, 2, oh)) return std::nullopt;
                int q = p + 3;
                if (q < n && s[q] == u':') ++q;
                if (q < n) {
                    if (!digits(q, 2, om) || q + 2 != n) return std::nullopt;
                } else if (q != n) {
                    return std::nullopt;
                }
                // The form already matched, so an impossible offset is a final refusal and not a
                // reason to try parseFree.
                if (oh > 23 || om > 59) return std::optional<std::int64_t>();
                offsetNs = sign * (std::int64_t(oh) * 3600 + std::int64_t(om) * 60) * kNsPerSec;
                p = n;
            } else {
                // Trailing text such as " PM" leaves the ISO form here and gets its chance in
                // parseFree.
                return std::nullopt;
            }
        }
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::optional<std::int64_t>();
    auto ns = toNanoseconds(t);
    if (!ns) return std::optional<std::int64_t>();
    // Local time minus its offset is UTC: 10:00+02:00 becomes 08:00. The range is tested again
    // because the shift can push a time near the limits out of 64 bits.
    const __int128 utc = __int128(*ns) - offsetNs;
    if (utc <= __int128(NaT) || utc > __int128(INT64_MAX)) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(std::int64_t(utc));
}

// One pass over the tokens collects a month name, a time, an offset and the remaining numbers in
// order. The date is assigned afterwards, when the count and widths of those numbers are known.
// Unknown words refuse the whole text.
std::optional<std::int64_t> parseFree(const QString &s)
{
    const std::vector<Token> tok = tokenize(s);
    struct Num { int value; int width; };
    std::vector<Num> nums;
    int month = 0;
    bool haveTime = false;
    int hour = 0, minute = 0, second = 0;
    std::int64_t frac = 0;
    int ampm = 0;   // 1 am, 2 pm
    std::int64_t offsetNs = 0;
    bool haveOffset = false;
    // Starting at tok.size() keeps the tests against timeEnd + 1 false until a time has been read.
    size_t timeEnd = tok.size();   // index of the last token of the time

    for (size_t i = 0; i < tok.size(); ++i) {
        const Token &t = tok[i];
        auto sepIs = [&](size_t k, const char *c) {
            return k < tok.size() && tok[k].kind == Token::Sep && tok[k].text == QLatin1String(c);
        };
        auto numAt = [&](size_t k) { return k < tok.size() && tok[k].kind == Token::Num; };
        if (t.kind == Token::Num) {
            // Nine digits still fit in an int.
            if (t.text.size() > 9) return std::nullopt;
            const int v = t.text.toInt();
            if (sepIs(i + 1, ":") && numAt(i + 2) && !haveTime) {
                haveTime = true;
                hour = v;
                minute = tok[i + 2].text.toInt();
                // Leaves i on the last token used, since the loop's own increment steps past it.
                i += 2;
                if (sepIs(i + 1, ":") && numAt(i + 2)) {
                    second = tok[i + 2].text.toInt();
                    i += 2;
                    if ((sepIs(i + 1, ".") || sepIs(i + 1, ",")) && numAt(i + 2)) {
                        frac = fractionNs(tok[i + 2].text);
                        i += 2;
                    }
                }
                timeEnd = i;
                continue;
            }
            if (i + 1 < tok.size() && tok[i + 1].kind == Token::Word
                && (tok[i + 1].text == u"am" || tok[i + 1].text == u"pm") && !haveTime) {
                haveTime = true;
                hour = v;
                timeEnd = i + 1;
                continue;   // the am/pm word is read next
            }
            // Split into three numbers with a four-digit first width, so the year-first case below
            // handles it: 20240105 becomes 2024, 1, 5.
            if (t.text.size() == 8 && nums.empty()) {   // YYYYMMDD
                nums.push_back({v / 10000, 4});
                nums.push_back({(v / 100) % 100, 2});
                nums.push_back({v % 100, 2});
                continue;
            }
            if (t.text.size() > 4) return std::nullopt;
            nums.push_back({v, int(t.text.size())});
        } else if (t.kind == Token::Word) {
            if (const int m = monthFromWord(t.text)) {
                if (month) return std::nullopt;
                month = m;
            } else if (t.text == u"am" || t.text == u"pm") {
                if (!haveTime) return std::nullopt;
                ampm = t.text == u"am" ? 1 : 2;
                // Counts the am/pm word as part of the time, so an offset sign right after it is
                // still recognised.
                if (i == timeEnd + 1) timeEnd = i;
            } else if (t.text == u"z" || t.text == u"utc" || t.text == u"gmt") {
                haveOffset = true;
            } else if (isWeekday(t.text) || t.text == u"t" || t.text == u"at" || t.text == u"on"
                       || t.text == u"of" || t.text == u"the" || t.text == u"and") {
            } else {
                return std::nullopt;
            }
        } else {
            const QString &c = t.text;
            // A dash can also separate date parts, so a sign counts as an offset just when it
            // directly follows the time. In "Jan 5 2024 10:30 -0500" it does, and the result is
            // 15:30 UTC.
            if ((c == u"+" || c == u"-") && haveTime && i == timeEnd + 1 && numAt(i + 1) && !haveOffset) {
                const QString d = tok[i + 1].text;
                int oh = 0, om = 0;
                // Tokens consumed after the sign: one for "0500" or "5", three for "05:00".
                size_t used = 1;
                if (d.size() == 4) { oh = d.left(2).toInt(); om = d.mid(2).toInt(); }
                else if (d.size() <= 2) {
                    oh = d.toInt();
                    if (sepIs(i + 2, ":") && numAt(i + 3)) { om = tok[i + 3].text.toInt(); used = 3; }
                } else return std::nullopt;
                if (oh > 23 || om > 59) return std::nullopt;
                offsetNs = (c == u"-" ? -1 : 1) * (std::int64_t(oh) * 3600 + om * 60) * kNsPerSec;
                haveOffset = true;
                i += used;
                continue;
            }
            if (c != u"-" && c != u"/" && c != u"." && c != u",") return std::nullopt;
        }
    }

    if (ampm) {
        if (hour > 12) return std::nullopt;
        // 12 pm stays 12 and 12 am becomes 0; other pm hours gain 12.
        if (ampm == 2 && hour < 12) hour += 12;
        if (ampm == 1 && hour == 12) hour = 0;
    }
    CivilTime ct;
    // Year 1 marks a year that was not given. toNanoseconds refuses it, so "Jan 5" fails instead
    // of getting a guessed year.
    ct.year = 1; ct.month = 1; ct.day = 1;
    // A time without a date takes today's date in the local zone.
    if (nums.empty() && !month) {
        if (!haveTime) return std::nullopt;
        const QDate today = QDate::currentDate();
        ct.year = today.year(); ct.month = today.month(); ct.day = today.day();
    } else if (month) {
        ct.month = month;
        if (nums.size() > 2) return std::nullopt;
        if (nums.size() == 1) {
            // Beside a month name, a lone number is a year if it has four digits or exceeds 31,
            // else a day: "Jan 2024" means 1 January 2024.
            if (nums[0].width == 4 || nums[0].value > 31)
                ct.year = nums[0].width <= 2 ? expandYear(nums[0].value) : nums[0].value;
            else ct.day = nums[0].value;
        } else if (nums.size() == 2) {
            // Day first unless the first number looks like a year, so "5 Jan 2024" and "2024 Jan
            // 5" agree.
            Num a = nums[0], b = nums[1];
            if (a.width == 4 || a.value > 31) std::swap(a, b);   // year first
            ct.day = a.value;
            ct.year = b.width <= 2 ? expandYear(b.value) : b.value;
        }
    } else {
        if (nums.size() == 1) {
            if (nums[0].width != 4) return std::nullopt;
            ct.year = nums[0].value;
        } else if (nums.size() == 2) {
            Num a = nums[0], b = nums[1];
            if (a.width == 4) { ct.year = a.value; ct.month = b.value; }
            else if (b.width == 4) { ct.month = a.value; ct.year = b.value; }
            else { ct.month = a.value; ct.day = b.value; }   // no year: out of range below
        } else if (nums.size() == 3) {
            if (nums[0].width == 4 || nums[0].value > 31) {
                ct.year = nums[0].width <= 2 ? expandYear(nums[0].value) : nums[0].value;
                ct.month = nums[1].value; ct.day = nums[2].value;
                // Swaps when the middle number cannot be a month: "2024/25/03" is 25 March. The
                // dashed form does not get here, as parseIso has already refused it.
                if (ct.month > 12 && ct.day <= 12) std::swap(ct.month, ct.day);
            } else {
                int a = nums[0].value, b = nums[1].value;
                // Month first by default: "3/4/2024" is 4 March, while "13/4/2024" is 13 April. If
                // both exceed 12, nothing is swapped and validDate refuses the date.
                if (a > 12 && b <= 12) std::swap(a, b);   // day first
                ct.month = a; ct.day = b;
                ct.year = nums[2].width <= 2 ? expandYear(nums[2].value) : nums[2].value;
            }
        } else {
            return std::nullopt;
        }
    }
    // Needed before the conversion, which does not check clock fields.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    ct.hour = hour; ct.minute = minute; ct.second = second; ct.nanosecond = frac;
    auto ns = toNanoseconds(ct);
    if (!ns) return std::nullopt;
    const __int128 utc = __int128(*ns) - offsetNs;
    if (utc <= __int128(NaT) || utc > __int128(INT64_MAX)) return std::nullopt;
    return std::int64_t(utc);
}

} // namespace

// An empty result, not NaT, reports text that cannot be read, including blank text and text over
// 200 characters.
std::optional<std::int64_t> parseDatetime(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > 200) return std::nullopt;
    // Returns the inner optional even when it is empty, so an impossible ISO date is not
    // reinterpreted by the looser reader.
    if (auto iso = parseIso(s)) return *iso;
    bool allDigits = true;
    for (QChar c : s) allDigits = allDigits && c.isDigit();
    // Digit runs are settled by length before parseFree, which would refuse the 14 digits of
    // YYYYMMDDHHMMSS as too long. Lengths not handled here are refused.
    if (allDigits) {
        if (s.size() == 4) return toNanoseconds(CivilTime{s.toInt(), 1, 1});
        if (s.size() == 8) {
            const int v = s.toInt();
            return toNanoseconds(CivilTime{v / 10000, (v / 100) % 100, v % 100});
        }
        if (s.size() == 14) {
            CivilTime t{s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt(),
                        s.mid(8, 2).toInt(), s.mid(10, 2).toInt(), s.mid(12, 2).toInt()};
            if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
            return toNanoseconds(t);
        }
        return std::nullopt;
    }
    return parseFree(s);
}

} // namespace velmora::frame
