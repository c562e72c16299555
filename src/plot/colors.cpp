/*
 * Turns colour values (names, hex text, grey levels, number lists, "C0"-style cycle entries) into
 * Rgba, and maps data values through normalisation classes to positions for a colour map. Colour
 * input goes through to_rgba, which resolves a cycle entry first and leaves the rest to
 * toRgbaNoCycle; the array forms call it per item. A norm call goes through operator() to the
 * class's normalize, which may first take missing limits from the data and keep them for later
 * calls, while denormalize needs the limits to be set. make_norm builds a norm from its class name
 * and a keyword record.
 */
#include "plot/colors.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QHash>
#include <QSet>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::plot {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Returns -1 for anything but ASCII hex digits. hexPair and hexSingle do not test for that, so
// text from a caller has to pass allHex first.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// True when nothing follows position from, so a lone "#" passes; the length switch in
// toRgbaNoCycle is what turns it down.
bool allHex(const QString &s, int from)
{
    for (int i = from; i < s.size(); ++i)
        if (hexValue(s[i]) < 0) return false;
    return true;
}

// Reads s[i] and s[i + 1], so both must exist. "7f" gives (7 * 16 + 15) / 255 = 127 / 255, about
// 0.498.
double hexPair(const QString &s, int i)
{
    return (hexValue(s[i]) * 16 + hexValue(s[i + 1])) / 255.0;
}

// Multiplying by 17 is the same as writing the digit twice: "8" gives 136, which is 0x88, so
// "#888" and "#888888" are equal.
double hexSingle(const QString &s, int i)
{
    return (hexValue(s[i]) * 17) / 255.0;
}

// Expects "#rrggbb": position 0 is skipped and no digit is checked, so this is for the built-in
// tables, not for user text.
Rgba parseHex7(const char *hex)
{
    const QString s = QString::fromLatin1(hex);
    return {hexPair(s, 1), hexPair(s, 3), hexPair(s, 5), 1.0};
}

// Name -> colour, with matplotlib's priority: xkcd names (and their "gray"
// spellings) lowest, then CSS4, then Tableau (and "grey" spellings), then letters.
QHash<QString, Rgba> buildNamedColors()
{
    // QHash::insert replaces the value of a key that is already there, so the order of these loops
    // is the priority. Moving a loop changes the colour of each name that two tables share.
    QHash<QString, Rgba> map;
    map.reserve(2400);
    for (int i = 0; i < detail::kXkcdColorCount; ++i)
        map.insert(QString::fromUtf8(detail::kXkcdColors[i].name), parseHex7(detail::kXkcdColors[i].hex));
    // The respelled names go in before the CSS4 table, so a CSS4 colour of the same name still
    // wins.
    for (int i = 0; i < detail::kXkcdColorCount; ++i) {
        QString name = QString::fromUtf8(detail::kXkcdColors[i].name);
        if (name.contains(QLatin1String("grey")))
            map.insert(name.replace(QLatin1String("grey"), QLatin1String("gray")),
                       parseHex7(detail::kXkcdColors[i].hex));
    }
    for (int i = 0; i < detail::kCss4ColorCount; ++i)
        map.insert(QString::fromUtf8(detail::kCss4Colors[i].name), parseHex7(detail::kCss4Colors[i].hex));
    for (int i = 0; i < detail::kTableauColorCount; ++i)
        map.insert(QString::fromUtf8(detail::kTableauColors[i].name), parseHex7(detail::kTableauColors[i].hex));
    // These run after CSS4 and before the base letters, so a respelled Tableau name would replace
    // an equal CSS4 one.
    for (int i = 0; i < detail::kTableauColorCount; ++i) {
        QString name = QString::fromUtf8(detail::kTableauColors[i].name);
        if (name.contains(QLatin1String("gray")))
            map.insert(name.replace(QLatin1String("gray"), QLatin1String("grey")),
                       parseHex7(detail::kTableauColors[i].hex));
    }
    for (int i = 0; i < detail::kBaseColorCount; ++i) {
        const auto &e = detail::kBaseColors[i];
        map.insert(QString::fromUtf8(e.name), Rgba{e.r, e.g, e.b, 1.0});
    }
    return map;
}

// Built on first use and kept for the life of the program, so the reference stays valid.
const QHash<QString, Rgba> &namedColors()
{
    static const QHash<QString, Rgba> map = buildNamedColors();
    return map;
}

} // namespace

// Needs a capital C and at least one digit, as in "C0" or "C12". isDigit also accepts digits of
// other scripts; the limit of 127 keeps those out, because cycleEntry subtracts '0' from the code.
bool is_nth_color(const Value &c)
{
    if (!c.isText()) return false;
    const QString &s = c.toString();
    if (s.size() < 2 || s[0] != QLatin1Char('C')) return false;
    for (int i = 1; i < s.size(); ++i)
        if (!s[i].isDigit() || s[i].unicode() > 127) return false;
    return true;
}

namespace {

// The text must have passed is_nth_color. Taking the remainder after each digit gives the same
// index as taking it once at the end, but a long run of digits cannot overflow: "C12" with 10
// colours goes 1, then 12 % 10 = 2.
QString cycleEntry(const QString &s, const QStringList &cycle)
{
    // An empty cycle falls back to black, which also keeps n from being 0 in the remainder below.
    static const QStringList black{QStringLiteral("k")};
    const QStringList &colors = cycle.isEmpty() ? black : cycle;
    const qint64 n = colors.size();
    qint64 index = 0;
    for (int i = 1; i < s.size(); ++i)
        index = (index * 10 + (s[i].unicode() - '0')) % n;
    return colors.at(int(index));
}

// The test is written as a negated range so that NaN fails it too. No alpha at all passes.
void checkAlpha(std::optional<double> alpha)
{
    if (alpha && !(*alpha >= 0.0 && *alpha <= 1.0))
        throw ValueError(QStringLiteral("'alpha' must be between 0 and 1, inclusive"));
}

// The given alpha replaces the fourth number before the range check, so {0, 0, 0, 2} is accepted
// with alpha 0.5 and refused without one. NaN fails the check.
Rgba rgbaFromNumbers(const std::vector<double> &v, const Value &orig, std::optional<double> alpha)
{
    if (v.size() != 3 && v.size() != 4)
        throw ValueError(QStringLiteral("RGBA sequence should have length 3 or 4"));
    Rgba c{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0};
    if (alpha) c.a = *alpha;
    for (double x : {c.r, c.g, c.b, c.a})
        if (!(x >= 0.0 && x <= 1.0))
            throw ValueError(QStringLiteral("RGBA values should be within 0-1 range"));
    return c;
}

// The numbers of a list or array value, or nothing when it holds anything else.
std::optional<std::vector<double>> numbersOf(const Value &c)
{
    if (c.isArray()) return c.toArray();
    if (!c.isList()) return std::nullopt;
    // One item that is not a number makes the whole result empty, while an empty list gives an
    // empty vector. isColorSequence depends on that difference.
    std::vector<double> v;
    v.reserve(c.toList().size());
    for (const Value &x : c.toList()) {
        if (!x.isNumber()) return std::nullopt;
        v.push_back(x.toDouble());
    }
    return v;
}

// Text is tried as "none", then as a name, as hex digits and last as a grey level. Cycle entries
// are resolved before this call, so an entry of the cycle is not looked up in the cycle again.
Rgba toRgbaNoCycle(const Value &c, std::optional<double> alpha)
{
    checkAlpha(alpha);
    if (c.isText()) {
        const QString &s = c.toString();
        // Returned before alpha is applied, so "none" stays fully transparent even with alpha 1.
        if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {0.0, 0.0, 0.0, 0.0};
        const auto &map = namedColors();
        auto it = map.constFind(s);
        // Names of two or more characters are tried again in lower case; single letters must match
        // exactly, so "K" does not find "k" through this line.
        if (it == map.constEnd() && s.size() != 1) it = map.constFind(s.toLower());
        if (it != map.constEnd()) {
            Rgba r = *it;
            r.a = alpha.value_or(1.0);
            return r;
        }
        // The lengths stand for #rrggbb, #rgb, #rrggbbaa and #rgba. An explicit alpha wins over
        // the one in the digits: "#1f77b480" has alpha 128 / 255, about 0.502, unless the caller
        // gives another. Other lengths fall through to the grey level attempt.
        if (s.startsWith(QLatin1Char('#')) && allHex(s, 1)) {
            switch (s.size()) {
            case 7: return {hexPair(s, 1), hexPair(s, 3), hexPair(s, 5), alpha.value_or(1.0)};
            case 4: return {hexSingle(s, 1), hexSingle(s, 2), hexSingle(s, 3), alpha.value_or(1.0)};
            case 9: return {hexPair(s, 1), hexPair(s, 3), hexPair(s, 5), alpha.value_or(hexPair(s, 7))};
            case 5: return {hexSingle(s, 1), hexSingle(s, 2), hexSingle(s, 3), alpha.value_or(hexSingle(s, 4))};
            default: break;
            }
        }
        bool ok = false;
        // Text such as "0.5" is a grey with three equal channels. A bare number is not read this
        // way and ends at the last throw. NaN fails the negated range test and gets the range
        // message.
        const double grey = parsePyFloat(s, &ok);
        if (ok) {
            if (!(grey >= 0.0 && grey <= 1.0))
                throw ValueError(QStringLiteral("Invalid string grayscale value %1. Value must be within 0-1 range")
                                     .arg(pyQuote(s)));
            return {grey, grey, grey, alpha.value_or(1.0)};
        }
        throw ValueError(QStringLiteral("Invalid RGBA argument: %1").arg(pyQuote(s)));
    }
    if (c.isList() || c.isArray()) {
        const auto nums = numbersOf(c);
        // Arrays always yield numbers, so this is a list with some other item in it. The length is
        // looked at first: a two-item list gets the length message whatever it holds.
        if (!nums) {
            if (c.toList().size() != 3 && c.toList().size() != 4)
                throw ValueError(QStringLiteral("RGBA sequence should have length 3 or 4"));
            throw ValueError(QStringLiteral("Invalid RGBA argument: %1").arg(c.repr()));
        }
        return rgbaFromNumbers(*nums, c, alpha);
    }
    throw ValueError(QStringLiteral("Invalid RGBA argument: %1").arg(c.repr()));
}

// A list whose items are themselves colours (not a single numeric colour).
bool isColorSequence(const Value &c)
{
    // An empty list and a list of numbers both give false, ["r", [0, 0, 1]] gives true. One item
    // that is not a number is enough, so [0, "r"] is a sequence too and then fails at its item 0.
    return c.isList() && !numbersOf(c);
}

} // namespace

QColor Rgba::toQColor() const
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// getRgbF writes through float pointers, hence the temporaries. Channels pass through float both
// ways, so a colour that goes to QColor and back may differ slightly from the original.
Rgba Rgba::fromQColor(const QColor &c)
{
    float r, g, b, a;
    c.getRgbF(&r, &g, &b, &a);
    return {double(r), double(g), double(b), double(a)};
}

// With this list as the cycle, "C0" is its first entry and "C10" wraps round to it again.
const QStringList &default_color_cycle()
{
    static const QStringList cycle{
        QStringLiteral("#1f77b4"), QStringLiteral("#ff7f0e"), QStringLiteral("#2ca02c"),
        QStringLiteral("#d62728"), QStringLiteral("#9467bd"), QStringLiteral("#8c564b"),
        QStringLiteral("#e377c2"), QStringLiteral("#7f7f7f"), QStringLiteral("#bcbd22"),
        QStringLiteral("#17becf")};
    return cycle;
}

// A cycle entry is replaced by the text it stands for and then read like any other colour, so
// alpha applies to it in the same way.
Rgba to_rgba(const Value &c, std::optional<double> alpha, const QStringList &cycle)
{
    if (is_nth_color(c)) return toRgbaNoCycle(Value(cycleEntry(c.toString(), cycle)), alpha);
    return toRgbaNoCycle(c, alpha);
}

// Gives one row per colour, and no rows for "none", an empty list or an empty array. A list or
// array of numbers is a single colour, so [0.1, 0.2, 0.3] gives one row and not three greys.
std::vector<Rgba> to_rgba_array(const Value &c, std::optional<double> alpha, const QStringList &cycle)
{
    checkAlpha(alpha);
    if (c.isText()) {
        if (c.toString().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
        // alpha was checked above, so a ValueError here concerns the colour text or the cycle
        // entry it leads to; it is reworded for callers that accept many colours.
        try {
            return {to_rgba(c, alpha, cycle)};
        } catch (const ValueError &) {
            throw ValueError(QStringLiteral("%1 is not a valid color value.").arg(pyQuote(c.toString())));
        }
    }
    if (c.isArray()) {
        if (c.toArray().empty()) return {};
        return {to_rgba(c, alpha, cycle)};
    }
    if (!c.isList()) return {to_rgba(c, alpha, cycle)};
    if (!isColorSequence(c)) {
        if (c.toList().empty()) return {};
        return {to_rgba(c, alpha, cycle)};
    }
    std::vector<Rgba> rows;
    rows.reserve(c.toList().size());
    // Items are converted without alpha, and a given alpha then overwrites each row. So "none"
    // inside a list is a row of its own, and its alpha of 0 is replaced as well.
    for (const Value &item : c.toList()) rows.push_back(to_rgba(item, std::nullopt, cycle));
    if (alpha)
        for (Rgba &r : rows) r.a = *alpha;
    return rows;
}

// Pairs colours with alphas. One colour is repeated for each alpha, one alpha is used for all
// colours, and otherwise the counts must agree: 1 with 3 gives 3 rows, 3 with 1 gives 3, 2 with 3
// throws. No alphas give no rows for a single colour but throw for a sequence.
std::vector<Rgba> to_rgba_array(const Value &c, const std::vector<double> &alphas, const QStringList &cycle)
{
    for (double a : alphas) checkAlpha(a);
    if (!isColorSequence(c)) {
        if (c.isText() && c.toString().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return {};
        std::vector<Rgba> rows;
        rows.reserve(alphas.size());
        for (double a : alphas) rows.push_back(to_rgba(c, a, cycle));
        return rows;
    }
    std::vector<Rgba> rows = to_rgba_array(c, std::nullopt, cycle);
    // Must come before the counts are compared, so that a one-item list behaves like a single
    // colour.
    if (rows.size() == 1 && alphas.size() > 1) rows.resize(alphas.size(), rows.front());
    if (alphas.size() == 1) {
        for (Rgba &r : rows) r.a = alphas.front();
    } else if (alphas.size() == rows.size()) {
        for (size_t i = 0; i < rows.size(); ++i) rows[i].a = alphas[i];
    } else {
        throw ValueError(QStringLiteral("The number of colors must match the number of alpha values "
                                        "if there are more than one of each."));
    }
    return rows;
}

QString to_hex(const Rgba &c, bool keep_alpha)
{
    const double channels[4] = {c.r, c.g, c.b, c.a};
    QString out = QStringLiteral("#");
    for (int i = 0; i < (keep_alpha ? 4 : 3); ++i) {
        // Python's round(): halves go to the even neighbour.
        const int v = int(std::nearbyint(channels[i] * 255.0));
        out += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString to_hex(const Value &c, bool keep_alpha, const QStringList &cycle)
{
    return to_hex(to_rgba(c, std::nullopt, cycle), keep_alpha);
}

// A cycle entry counts as a colour without looking at a cycle. A list of several colours does not,
// since to_rgba takes one colour. Exceptions other than ValueError pass through to the caller.
bool is_color_like(const Value &c)
{
    if (is_nth_color(c)) return true;
    try {
        to_rgba(c);
    } catch (const ValueError &) {
        return false;
    }
    return true;
}

bool same_color(const Value &c1, const Value &c2, const QStringList &cycle)
{
    const auto a = to_rgba_array(c1, std::nullopt, cycle);
    const auto b = to_rgba_array(c2, std::nullopt, cycle);
    // "none" yields no rows but is counted as one here, so comparing it with "r" gives false
    // instead of throwing. Two colours against one do throw.
    const size_t n1 = std::max<size_t>(a.size(), 1);
    const size_t n2 = std::max<size_t>(b.size(), 1);
    if (n1 != n2) throw ValueError(QStringLiteral("Different number of elements passed."));
    return a == b;
}

// A vector keeps the order of the table, which the lookup hash does not. Built once, like the
// tables below.
const std::vector<std::pair<QString, Rgba>> &base_colors()
{
    static const auto table = [] {
        std::vector<std::pair<QString, Rgba>> t;
        for (int i = 0; i < detail::kBaseColorCount; ++i) {
            const auto &e = detail::kBaseColors[i];
            t.emplace_back(QString::fromUtf8(e.name), Rgba{e.r, e.g, e.b, 1.0});
        }
        return t;
    }();
    return table;
}

namespace {
// The hex text is kept as it is in the table and not turned into an Rgba, unlike in base_colors.
std::vector<std::pair<QString, QString>> namedTable(const detail::NamedColorEntry *entries, int n)
{
    std::vector<std::pair<QString, QString>> t;
    t.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        t.emplace_back(QString::fromUtf8(entries[i].name), QString::fromLatin1(entries[i].hex));
    return t;
}
} // namespace

const std::vector<std::pair<QString, QString>> &tableau_colors()
{
    static const auto t = namedTable(detail::kTableauColors, detail::kTableauColorCount);
    return t;
}

const std::vector<std::pair<QString, QString>> &css4_colors()
{
    static const auto t = namedTable(detail::kCss4Colors, detail::kCss4ColorCount);
    return t;
}

const std::vector<std::pair<QString, QString>> &xkcd_colors()
{
    static const auto t = namedTable(detail::kXkcdColors, detail::kXkcdColorCount);
    return t;
}

// ---------------------------------------------------------------------------
// Normalisations

namespace {

// Smallest and largest finite value; nothing when there is none.
std::optional<std::pair<double, double>> finiteRange(const std::vector<double> &a)
{
    // The bounds start crossed, so when no finite value turns up, lo stays above hi and the last
    // test returns nothing. This covers empty input as well.
    double lo = kInf, hi = -kInf;
    const size_t n = a.size();
    size_t i = 0;
#if defined(__SSE2__)
    // Two values at a time (images have millions): v - v is 0 for finite values
    // only, and the others are replaced by the bound that leaves the result as it is.
    {
        const __m128d zero = _mm_setzero_pd(), inf = _mm_set1_pd(kInf), ninf = _mm_set1_pd(-kInf);
        __m128d vlo = inf, vhi = ninf;
        for (; i + 2 <= n; i += 2) {
            // An unaligned load, because nothing here guarantees that the vector's storage starts
            // on a 16-byte boundary.
            const __m128d v = _mm_loadu_pd(a.data() + i);
            // Each lane becomes all ones for a finite value and all zeros otherwise. The masks
            // below then pick either v or the neutral bound, so no NaN reaches the min and max.
            const __m128d fin = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);
            vlo = _mm_min_pd(_mm_or_pd(_mm_and_pd(fin, v), _mm_andnot_pd(fin, inf)), vlo);
            vhi = _mm_max_pd(_mm_or_pd(_mm_and_pd(fin, v), _mm_andnot_pd(fin, ninf)), vhi);
        }
        double l[2], h[2];
        _mm_storeu_pd(l, vlo);
        _mm_storeu_pd(h, vhi);
        lo = std::min(l[0], l[1]);
        hi = std::max(h[0], h[1]);
    }
#endif
    // Goes on from where the paired loop stopped, so it sees at most one value with SSE2 and all
    // of them without. For {3, NaN, -1} the pair gives 3 and 3, and this loop lowers lo to -1.
    for (; i < n; ++i) {
        const double v = a[i];
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!(lo <= hi)) return std::nullopt;
    return std::make_pair(lo, hi);
}

// For LogNorm, whose limits must have a logarithm: zeros, negatives, NaN and infinities are
// dropped. The result may be empty.
std::vector<double> positiveFinite(const std::vector<double> &a)
{
    std::vector<double> out;
    out.reserve(a.size());
    for (double v : a)
        if (std::isfinite(v) && v > 0.0) out.push_back(v);
    return out;
}

// NaN stays NaN instead of turning into a limit; an infinity becomes the limit on its side.
double clipTo(double v, double lo, double hi)
{
    if (std::isnan(v)) return v;
    return std::min(std::max(v, lo), hi);
}

std::vector<double> allNaN(size_t n)
{
    return std::vector<double>(n, kNaN);
}

// Whether hi - lo overflows for finite limits.
bool spanOverflows(double lo, double hi)
{
    // For -1e308 and 1e308 the difference, 2e308, is beyond the largest double, so this is true.
    // Limits that are themselves infinite give false and take the plain formulas.
    return std::isfinite(lo) && std::isfinite(hi) && !std::isfinite(hi - lo);
}

// numpy.interp for an increasing three-point table, with the given values outside.
double interp3(double x, const double xp[3], const double fp[3], double left, double right)
{
    if (std::isnan(x)) return x;
    if (x < xp[0]) return left;
    if (x > xp[2]) return right;
    // j ends as the last point not above x. With two equal points the later one wins: for xp {0,
    // 0, 5} and x = 0, j is 1 and the result fp[1]. Past the next test x lies strictly between two
    // points, so the division below is never by zero.
    int j = 0;
    for (int i = 1; i < 3 && x >= xp[i]; ++i) j = i;
    if (j == 2 || xp[j] == x) return fp[j];
    // A piece whose span overflows: its slope would be 0 or infinite.
    if (spanOverflows(xp[j], xp[j + 1]) || spanOverflows(fp[j], fp[j + 1]))
        return span_value(span_fraction(x, xp[j], xp[j + 1]), fp[j], fp[j + 1]);
    const double slope = (fp[j + 1] - fp[j]) / (xp[j + 1] - xp[j]);
    double r = slope * (x - xp[j]) + fp[j];
    // Infinite points can give 0 * infinity. With xp[j] = -infinity the slope is 0 and the first
    // formula is NaN; measured from the right-hand point it gives fp[j + 1]. If that fails too, a
    // flat piece still has a known value.
    if (std::isnan(r)) {
        r = slope * (x - xp[j + 1]) + fp[j + 1];
        if (std::isnan(r) && fp[j] == fp[j + 1]) r = fp[j];
    }
    return r;
}

} // namespace

double span_fraction(double v, double lo, double hi)
{
    if (spanOverflows(lo, hi))
        return (0.5 * v - 0.5 * lo) / (0.5 * hi - 0.5 * lo);
    return (v - lo) / (hi - lo);
}

// The inverse of span_fraction, with the same halving: f = 0.5 between -1e308 and 1e308 gives 2 *
// (-0.5e308 + 0.5e308) = 0.
double span_value(double f, double lo, double hi)
{
    if (spanOverflows(lo, hi))
        return 2.0 * (0.5 * lo + f * (0.5 * hi - 0.5 * lo));
    return lo + f * (hi - lo);
}

Normalize::Normalize(std::optional<double> vmin, std::optional<double> vmax, bool clip)
    : vmin_(vmin), vmax_(vmax), clip_(clip)
{
}

// Copies limits and settings into an independent object. Each subclass overrides this with its own
// type; without that a clone would be cut down to a plain Normalize.
std::unique_ptr<Normalize> Normalize::clone() const
{
    return std::make_unique<Normalize>(*this);
}

// Goes through a one-element vector, so missing limits are taken from that single value: a plain
// Normalize without limits called with 5 returns 0 and keeps 5 as both limits.
double Normalize::operator()(double value, std::optional<bool> clip)
{
    return normalize({value}, clip.value_or(clip_)).front();
}

std::vector<double> Normalize::operator()(const std::vector<double> &values, std::optional<bool> clip)
{
    return normalize(values, clip.value_or(clip_));
}

double Normalize::inverse(double value) const
{
    return denormalize({value}).front();
}

std::vector<double> Normalize::inverse(const std::vector<double> &values) const
{
    return denormalize(values);
}

// Replaces both limits, even ones set by hand, and throws when there is no finite value.
// autoscale_None fills in only what is missing and then stays silent.
void Normalize::autoscale(const std::vector<double> &A)
{
    const auto r = finiteRange(A);
    if (!r) throw ValueError(QStringLiteral("autoscale needs at least one finite value"));
    set_vmin(r->first);
    set_vmax(r->second);
}

// With vmin = 0 set and data 2 to 9, only vmax changes, to 9. When both limits are set the data is
// not scanned at all.
void Normalize::autoscale_None(const std::vector<double> &A)
{
    if (vmin_ && vmax_) return;
    const auto r = finiteRange(A);
    if (!r) return;
    if (!vmin_) set_vmin(r->first);
    if (!vmax_) set_vmax(r->second);
}

// Not const, because missing limits are taken from these values and kept: the first data seen
// fixes the scale for later calls. With limits 0 and 10, 5 gives 0.5 and 12 gives 1.2, or 1 with
// clip. If no limits can be found the results are all NaN.
std::vector<double> Normalize::normalize(const std::vector<double> &values, bool clip)
{
    if (!vmin_ || !vmax_) autoscale_None(values);
    if (!vmin_ || !vmax_) return allNaN(values.size());
    const double vmin = *vmin_, vmax = *vmax_;
    std::vector<double> out(values);
    // Equal limits would make span_fraction divide by zero, so everything but NaN maps to 0.
    if (vmin == vmax) {
        for (double &v : out)
            if (!std::isnan(v)) v = 0.0;
        return out;
    }
    if (vmin > vmax) throw ValueError(QStringLiteral("minvalue must be less than or equal to maxvalue"));
    for (double &v : out) {
        if (clip) v = clipTo(v, vmin, vmax);
        v = span_fraction(v, vmin, vmax);
    }
    return out;
}

// Cannot autoscale, since fractions say nothing about the data range, so both limits must be set
// already.
std::vector<double> Normalize::denormalize(const std::vector<double> &values) const
{
    if (!scaled()) throw ValueError(QStringLiteral("Not invertible until both vmin and vmax are set"));
    const double vmin = *vmin_, vmax = *vmax_;
    std::vector<double> out(values);
    for (double &v : out) v = span_value(v, vmin, vmax);
    return out;
}

// --- LogNorm

LogNorm::LogNorm(std::optional<double> vmin, std::optional<double> vmax, bool clip)
    : Normalize(vmin, vmax, clip)
{
}

std::unique_ptr<Normalize> LogNorm::clone() const
{
    return std::make_unique<LogNorm>(*this);
}

// Only positive values count: {-1, 0, 0.1, 100} gives limits 0.1 and 100. Data without a positive
// value throws here, while autoscale_None leaves the limits unset.
void LogNorm::autoscale(const std::vector<double> &A)
{
    Normalize::autoscale(positiveFinite(A));
}

void LogNorm::autoscale_None(const std::vector<double> &A)
{
    Normalize::autoscale_None(positiveFinite(A));
}

// Equal steps in the result are equal ratios in the data: with limits 1 and 100, 10 gives (1 - 0)
// / (2 - 0) = 0.5.
std::vector<double> LogNorm::normalize(const std::vector<double> &values, bool clip)
{
    if (!vmin_ || !vmax_) autoscale_None(values);
    if (!vmin_ || !vmax_) return allNaN(values.size());
    const double vmin = *vmin_, vmax = *vmax_;
    if (vmin > vmax) throw ValueError(QStringLiteral("vmin must be less or equal to vmax"));
    std::vector<double> out(values);
    if (vmin == vmax) {
        for (double &v : out)
            if (!std::isnan(v)) v = 0.0;
        return out;
    }
    // A limit of 0 gives -infinity and a negative one NaN, so this test also rejects limits set by
    // hand that have no logarithm.
    const double tmin = std::log10(vmin), tmax = std::log10(vmax);
    if (!std::isfinite(tmin) || !std::isfinite(tmax))
        throw ValueError(QStringLiteral("Invalid vmin or vmax"));
    for (double &v : out) {
        if (clip) v = clipTo(v, vmin, vmax);
        // Zero and negative values end as NaN, as do infinities, through the finite test below.
        // With clip they have already been moved to a limit, so zero gives 0 instead.
        double t = v > 0.0 ? std::log10(v) : (v == 0.0 ? -kInf : kNaN);
        t -= tmin;
        t /= (tmax - tmin);
        v = std::isfinite(t) ? t : kNaN;
    }
    return out;
}

std::vector<double> LogNorm::denormalize(const std::vector<double> &values) const
{
    if (!scaled()) throw ValueError(QStringLiteral("Not invertible until scaled"));
    const double vmin = *vmin_, vmax = *vmax_;
    if (vmin > vmax) throw ValueError(QStringLiteral("vmin must be less or equal to vmax"));
    const double tmin = std::log10(vmin), tmax = std::log10(vmax);
    if (!std::isfinite(tmin) || !std::isfinite(tmax))
        throw ValueError(QStringLiteral("Invalid vmin or vmax"));
    std::vector<double> out(values);
    // Undoes the steps of normalize in reverse order: with limits 1 and 100, 0.5 becomes 0.5 * 2 +
    // 0 = 1 and then 10.
    for (double &v : out) {
        double r = v * (tmax - tmin);
        r += tmin;
        v = std::pow(10.0, r);
    }
    return out;
}

// --- SymLogNorm

SymLogNorm::SymLogNorm(double linthresh, double linscale, std::optional<double> vmin,
                       std::optional<double> vmax, bool clip, double base)
    : Normalize(vmin, vmax, clip), linthresh_(linthresh), linscale_(linscale), base_(base)
{
    // The negated tests reject NaN too. A base above 1 keeps both 1 - 1 / base and log(base)
    // positive, which transform divides by.
    if (!(base > 1.0)) throw ValueError(QStringLiteral("'base' must be larger than 1"));
    if (!(linthresh > 0.0)) throw ValueError(QStringLiteral("'linthresh' must be positive"));
    if (!(linscale > 0.0)) throw ValueError(QStringLiteral("'linscale' must be positive"));
}

std::unique_ptr<Normalize> SymLogNorm::clone() const
{
    return std::make_unique<SymLogNorm>(*this);
}

// Nothing derived from the threshold is stored, so the next call uses the new one. The limits stay
// as they are.
void SymLogNorm::set_linthresh(double v)
{
    if (!(v > 0.0)) throw ValueError(QStringLiteral("'linthresh' must be positive"));
    linthresh_ = v;
}

// Linear up to linthresh on both sides of zero and logarithmic beyond. The pieces meet at the
// threshold because log(1) is 0 there. With base 10, linscale 1 and linthresh 1, adj is 1 / 0.9,
// about 1.111, so 1 maps to 1.111 and 10 to 2.111.
double SymLogNorm::transform(double a) const
{
    const double adj = linscale_ / (1.0 - std::pow(base_, -1.0));
    const double absA = std::abs(a);
    if (absA <= linthresh_) return a * adj;
    // NaN fails the comparison above and reaches this line, where it is carried on as the sign.
    const double sign = a > 0 ? 1.0 : (a < 0 ? -1.0 : (std::isnan(a) ? kNaN : 0.0));
    return sign * linthresh_ * (adj + std::log(absA / linthresh_) / std::log(base_));
}

double SymLogNorm::inverse_transform(double a) const
{
    const double adj = linscale_ / (1.0 - std::pow(base_, -1.0));
    // The border between the two pieces, moved to the transformed scale. With the numbers given
    // for transform, 2.111 is above 1.111, so the result is 10 to the power 2.111 - 1.111, which
    // is 10.
    const double invlinthresh = transform(linthresh_);
    const double absA = std::abs(a);
    if (absA <= invlinthresh) return a / adj;
    const double sign = a > 0 ? 1.0 : (a < 0 ? -1.0 : (std::isnan(a) ? kNaN : 0.0));
    return sign * linthresh_ * std::pow(base_, absA / linthresh_ - adj);
}

std::vector<double> SymLogNorm::normalize(const std::vector<double> &values, bool clip)
{
    if (!vmin_ || !vmax_) autoscale_None(values);
    if (!vmin_ || !vmax_) return allNaN(values.size());
    const double vmin = *vmin_, vmax = *vmax_;
    if (vmin > vmax) throw ValueError(QStringLiteral("vmin must be less or equal to vmax"));
    std::vector<double> out(values);
    if (vmin == vmax) {
        for (double &v : out)
            if (!std::isnan(v)) v = 0.0;
        return out;
    }
    // Scaling happens after the transform, so limits of -10 and 10 put 0 at 0.5. Unlike in
    // LogNorm, limits may be zero or negative.
    const double tmin = transform(vmin), tmax = transform(vmax);
    if (!std::isfinite(tmin) || !std::isfinite(tmax))
        throw ValueError(QStringLiteral("Invalid vmin or vmax"));
    for (double &v : out) {
        if (clip) v = clipTo(v, vmin, vmax);
        double t = transform(v);
        t -= tmin;
        t /= (tmax - tmin);
        v = std::isfinite(t) ? t : kNaN;
    }
    return out;
}

std::vector<double> SymLogNorm::denormalize(const std::vector<double> &values) const
{
    if (!scaled()) throw ValueError(QStringLiteral("Not invertible until scaled"));
    const double vmin = *vmin_, vmax = *vmax_;
    if (vmin > vmax) throw ValueError(QStringLiteral("vmin must be less or equal to vmax"));
    const double tmin = transform(vmin), tmax = transform(vmax);
    if (!std::isfinite(tmin) || !std::isfinite(tmax))
        throw ValueError(QStringLiteral("Invalid vmin or vmax"));
    std::vector<double> out(values);
    for (double &v : out) {
        double r = v * (tmax - tmin);
        r += tmin;
        v = inverse_transform(r);
    }
    return out;
}

// --- PowerNorm

PowerNorm::PowerNorm(double gamma, std::optional<double> vmin, std::optional<double> vmax, bool clip)
    : Normalize(vmin, vmax, clip), gamma_(gamma)
{
}

std::unique_ptr<Normalize> PowerNorm::clone() const
{
    return std::make_unique<PowerNorm>(*this);
}

// Raises the distance from vmin to the power gamma: with gamma 0.5 and limits 0 and 4, 1 gives 1 /
// 2 = 0.5. Values below vmin are set to 0 first, since a negative number to a fractional power is
// NaN; values above vmax still go beyond 1 for a positive gamma.
std::vector<double> PowerNorm::normalize(const std::vector<double> &values, bool clip)
{
    autoscale_None(values);
    if (!vmin_ || !vmax_) return allNaN(values.size());
    const double vmin = *vmin_, vmax = *vmax_;
    if (vmin > vmax) throw ValueError(QStringLiteral("minvalue must be less than or equal to maxvalue"));
    std::vector<double> out(values);
    if (vmin == vmax) {
        for (double &v : out)
            if (!std::isnan(v)) v = 0.0;
        return out;
    }
    const double denom = std::pow(vmax - vmin, gamma_);
    // A span (or its power) beyond the largest double, or a power too small for one:
    // the power of the fraction, which is the same ratio.
    const bool wide = !std::isfinite(denom) || denom == 0.0;
    for (double &v : out) {
        if (clip) v = clipTo(v, vmin, vmax);
        // With a span of 1e200 and gamma 2 the denominator would be 1e400, which overflows. Here
        // the middle value is first reduced to 0.5 and then squared to 0.25.
        if (wide) {
            v = span_fraction(v, vmin, vmax);
            if (v < 0) v = 0.0;
            v = std::pow(v, gamma_);
            continue;
        }
        v -= vmin;
        if (v < 0) v = 0.0;
        v = std::pow(v, gamma_);
        v /= denom;
    }
    return out;
}

std::vector<double> PowerNorm::denormalize(const std::vector<double> &values) const
{
    if (!scaled()) throw ValueError(QStringLiteral("Not invertible until scaled"));
    const double vmin = *vmin_, vmax = *vmax_;
    std::vector<double> out(values);
    // With gamma 0.5 and limits 0 and 4, 0.5 is squared to 0.25 and gives 1. All values below vmin
    // were normalised to 0, so they come back as vmin.
    for (double &v : out) v = span_value(std::pow(v, 1.0 / gamma_), vmin, vmax);
    return out;
}

// --- CenteredNorm

CenteredNorm::CenteredNorm(double vcenter, std::optional<double> halfrange, bool clip)
    : Normalize(std::nullopt, std::nullopt, clip), vcenter_(vcenter)
{
    // The base class starts without limits because here they follow from the centre and the half
    // range. Without a half range they stay unset until data arrives.
    set_halfrange(halfrange);
}

std::unique_ptr<Normalize> CenteredNorm::clone() const
{
    return std::make_unique<CenteredNorm>(*this);
}

// halfrange_ must be set, as it is read without a test.
void CenteredNorm::setLimitsFromHalfrange()
{
    vmax_ = vcenter_ + *halfrange_;
    vmin_ = vcenter_ - *halfrange_;
}

// Passing nothing clears the limits as well, so the next data scales the norm anew. The sign of a
// half range is ignored.
void CenteredNorm::set_halfrange(std::optional<double> h)
{
    if (!h) {
        halfrange_.reset();
        vmin_.reset();
        vmax_.reset();
        return;
    }
    halfrange_ = std::abs(*h);
    setLimitsFromHalfrange();
}

// The half range grows to keep the old limits inside: with -10 and 10 around 0, moving the centre
// to 2 gives max(12, 8) = 12 and limits -10 and 14. Without limits only the centre moves.
void CenteredNorm::set_vcenter(double v)
{
    vcenter_ = v;
    if (vmax_ && vmin_) {
        halfrange_ = std::max(vcenter_ - *vmin_, *vmax_ - vcenter_);
        setLimitsFromHalfrange();
    }
}

void CenteredNorm::autoscale(const std::vector<double> &A)
{
    const auto r = finiteRange(A);
    if (!r) throw ValueError(QStringLiteral("autoscale needs at least one finite value"));
    // The farther end of the data sets the range: -1 to 5 around 0 gives -5 and 5. If all data
    // lies on one side, one distance is negative and the other wins, as for 3 to 5 around 2, which
    // gives -1 and 5.
    halfrange_ = std::max(vcenter_ - r->first, r->second - vcenter_);
    setLimitsFromHalfrange();
}

void CenteredNorm::autoscale_None(const std::vector<double> &A)
{
    // The half range, not the limits, tells whether the norm is scaled. Looking for a finite value
    // first keeps autoscale from throwing.
    if (!halfrange_ && finiteRange(A)) autoscale(A);
}

std::vector<double> CenteredNorm::normalize(const std::vector<double> &values, bool clip)
{
    // The limits are derived values: any that were changed on their own are put back symmetric
    // about the centre before use.
    if (halfrange_) setLimitsFromHalfrange();
    return Normalize::normalize(values, clip);
}

// --- TwoSlopeNorm

TwoSlopeNorm::TwoSlopeNorm(double vcenter, std::optional<double> vmin, std::optional<double> vmax)
    : Normalize(vmin, vmax, false), vcenter_(vcenter)
{
    // Limits that are given must lie strictly on either side of the centre. Autoscaling is looser
    // and may put a limit on it.
    if ((vmax && vcenter >= *vmax) || (vmin && vcenter <= *vmin))
        throw ValueError(QStringLiteral("vmin, vcenter, and vmax must be in ascending order"));
}

std::unique_ptr<Normalize> TwoSlopeNorm::clone() const
{
    return std::make_unique<TwoSlopeNorm>(*this);
}

// Data on one side of the centre stretches the range to reach it: 2 to 5 around 0 gives vmin 0 and
// vmax 5. The centre itself then still maps to 0.5, because interp3 takes the later of two equal
// points.
void TwoSlopeNorm::autoscale_None(const std::vector<double> &A)
{
    Normalize::autoscale_None(A);
    if (vmin_ && *vmin_ > vcenter_) vmin_ = vcenter_;
    if (vmax_ && *vmax_ < vcenter_) vmax_ = vcenter_;
}

// Each side has a slope of its own: with -1, 0 and 10, -0.5 gives 0.25 and 5 gives 0.75. Values
// outside the limits become minus or plus infinity, and the clip argument is ignored.
std::vector<double> TwoSlopeNorm::normalize(const std::vector<double> &values, bool)
{
    // Called even when both limits are set, because it also moves a limit that lies on the wrong
    // side back to the centre. After that only a NaN can fail the order test below.
    autoscale_None(values);
    if (!vmin_ || !vmax_) return allNaN(values.size());
    if (!(*vmin_ <= vcenter_ && vcenter_ <= *vmax_))
        throw ValueError(QStringLiteral("vmin, vcenter, vmax must increase monotonically"));
    const double xp[3] = {*vmin_, vcenter_, *vmax_};
    const double fp[3] = {0.0, 0.5, 1.0};
    std::vector<double> out(values);
    for (double &v : out) v = interp3(v, xp, fp, -kInf, kInf);
    return out;
}

std::vector<double> TwoSlopeNorm::denormalize(const std::vector<double> &values) const
{
    if (!scaled()) throw ValueError(QStringLiteral("Not invertible until both vmin and vmax are set"));
    // The same table with its columns swapped, so 0.75 with limits -1, 0 and 10 gives 5. The
    // limits are now the function values, which is why interp3 checks both columns for overflow.
    const double xp[3] = {0.0, 0.5, 1.0};
    const double fp[3] = {*vmin_, vcenter_, *vmax_};
    std::vector<double> out(values);
    for (double &v : out) v = interp3(v, xp, fp, -kInf, kInf);
    return out;
}

// --- BoundaryNorm

namespace {
QString numberListRepr(const std::vector<double> &v)
{
    QStringList parts;
    for (double x : v) parts << formatPyFloat(x);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

BoundaryNorm::BoundaryNorm(std::vector<double> boundaries, int ncolors, bool clip, const QString &extend)
    : Normalize(std::nullopt, std::nullopt, clip), boundaries_(std::move(boundaries)), ncolors_(ncolors),
      extend_(extend)
{
    if (clip && extend != QLatin1String("neither"))
        throw ValueError(QStringLiteral("'clip=True' is not compatible with 'extend'"));
    static const QStringList extends{QStringLiteral("neither"), QStringLiteral("both"),
                                     QStringLiteral("min"), QStringLiteral("max")};
    if (!extends.contains(extend))
        throw ValueError(QStringLiteral("%1 is not a valid value for extend; supported values are "
                                        "'neither', 'both', 'min', 'max'").arg(pyQuote(extend)));
    if (boundaries_.size() < 2)
        throw ValueError(QStringLiteral("You must provide at least 2 boundaries (1 region) but you "
                                        "passed in %1").arg(numberListRepr(boundaries_)));
    // Equal neighbours are accepted and make a region of zero width that no value falls into. NaN
    // is tested separately because it passes any "less than" comparison unnoticed.
    for (size_t i = 0; i < boundaries_.size(); ++i) {
        if (std::isnan(boundaries_[i]) || (i > 0 && boundaries_[i] < boundaries_[i - 1]))
            throw ValueError(QStringLiteral("boundaries must be monotonically increasing"));
    }
    vmin_ = boundaries_.front();
    vmax_ = boundaries_.back();
    // n boundaries make n - 1 regions, and each extension adds one. Four boundaries with "both"
    // make 5; offset_ then moves the inner regions up by one index, so that they leave index 0
    // free.
    nRegions_ = int(boundaries_.size()) - 1;
    if (extend == QLatin1String("min") || extend == QLatin1String("both")) {
        ++nRegions_;
        offset_ = 1;
    }
    if (extend == QLatin1String("max") || extend == QLatin1String("both")) ++nRegions_;
    if (nRegions_ > ncolors_)
        throw ValueError(QStringLiteral("There are %1 color bins including extensions, but ncolors = %2; "
                                        "ncolors must equal or exceed the number of bins")
                             .arg(nRegions_).arg(ncolors_));
}

std::unique_ptr<Normalize> BoundaryNorm::clone() const
{
    return std::make_unique<BoundaryNorm>(*this);
}

// Returns whole colour indices, not fractions: -1 below the first boundary, ncolors from the last
// one on, or ncolors - 1 there with clip. The limits are always set, since the constructor takes
// them from the end boundaries.
std::vector<double> BoundaryNorm::normalize(const std::vector<double> &values, bool clip)
{
    const double vmin = *vmin_, vmax = *vmax_;
    const int maxCol = clip ? ncolors_ - 1 : ncolors_;
    std::vector<double> out(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        double xx = values[k];
        // Left to the search, NaN would count as beyond the last boundary, because no comparison
        // with it is true.
        if (std::isnan(xx)) {
            out[k] = kNaN;
            continue;
        }
        if (clip) xx = clipTo(xx, vmin, vmax);
        // numpy.digitize: the number of boundaries <= xx.
        const auto bin = std::upper_bound(boundaries_.begin(), boundaries_.end(), xx) - boundaries_.begin();
        double iret = double(bin) - 1 + offset_;
        // With more colours than regions the indices are spread from 0 to ncolors - 1: for 3
        // regions and 256 colours the middle one gets 255 / 2 * 1 = 127.5, cut to 127. A single
        // region would divide by zero, so it takes the middle colour, also 127.
        if (ncolors_ > nRegions_) {
            if (nRegions_ == 1) {
                if (iret == 0) iret = double((ncolors_ - 1) / 2);
            } else {
                iret = double(ncolors_ - 1) / double(nRegions_ - 1) * iret;
            }
        }
        iret = std::trunc(iret);
        // These come after the spreading so that the markers for values outside the boundaries are
        // not scaled with the rest.
        if (xx < vmin) iret = -1;
        else if (xx >= vmax) iret = maxCol;
        out[k] = iret;
    }
    return out;
}

// A whole region shares one index, so no single value could be given back.
std::vector<double> BoundaryNorm::denormalize(const std::vector<double> &) const
{
    throw ValueError(QStringLiteral("BoundaryNorm is not invertible"));
}

// --- construction by name

namespace {

// Keyword arguments of a constructor, read from a record as Python binds them.
class Kwargs {
public:
    // Each reader notes the name it was asked for, and finish then refuses names nobody asked for.
    // So read every accepted argument first and call finish before building the norm.
    Kwargs(const QString &fn, const Record &r) : fn_(fn), r_(r) {}

    bool has(const QString &k) const { return r_.contains(k); }

    // An absent argument and an explicit None both give nothing, which the norms take as a limit
    // still to be found.
    std::optional<double> optNumber(const QString &k)
    {
        used_.insert(k);
        if (!r_.contains(k) || r_.at(k).isNull()) return std::nullopt;
        return number(k, r_.at(k));
    }
    double number(const QString &k, double fallback)
    {
        return optNumber(k).value_or(fallback);
    }
    // Being absent and being None are both errors here, with a message for each.
    double required(const QString &k)
    {
        if (!r_.contains(k))
            throw TypeError(QStringLiteral("%1() missing 1 required argument: '%2'").arg(fn_, k));
        const auto v = optNumber(k);
        if (!v) throw TypeError(QStringLiteral("%1(): '%2' must be a number, not None").arg(fn_, k));
        return *v;
    }
    // None counts as false here, not as the fallback; a number is true unless it is 0.
    bool flag(const QString &k, bool fallback)
    {
        used_.insert(k);
        if (!r_.contains(k)) return fallback;
        const Value &v = r_.at(k);
        if (v.isBool() || v.isNumber() || v.isNull()) return v.truthy();
        throw TypeError(QStringLiteral("%1(): '%2' must be a boolean, not %3").arg(fn_, k, v.typeName()));
    }
    QString text(const QString &k, const QString &fallback)
    {
        used_.insert(k);
        if (!r_.contains(k)) return fallback;
        const Value &v = r_.at(k);
        if (!v.isText()) throw TypeError(QStringLiteral("%1(): '%2' must be a text, not %3").arg(fn_, k, v.typeName()));
        return v.toString();
    }
    // An empty list is returned as it is; BoundaryNorm's constructor is what demands two
    // boundaries.
    std::vector<double> numbers(const QString &k)
    {
        used_.insert(k);
        if (!r_.contains(k))
            throw TypeError(QStringLiteral("%1() missing 1 required argument: '%2'").arg(fn_, k));
        const Value &v = r_.at(k);
        if (v.isArray()) return v.toArray();
        if (!v.isList()) throw TypeError(QStringLiteral("%1(): '%2' must be a list of numbers").arg(fn_, k));
        std::vector<double> out;
        for (const Value &x : v.toList()) {
            if (!x.isNumber()) throw TypeError(QStringLiteral("%1(): '%2' must be a list of numbers").arg(fn_, k));
            out.push_back(x.toDouble());
        }
        return out;
    }
    // 3.0 is accepted and 2.5 is not. NaN differs from itself and so fails the first test; the
    // bound of 1e9 stops infinities and keeps the cast within int.
    int integer(const QString &k)
    {
        const double v = required(k);
        if (v != std::floor(v) || std::abs(v) > 1e9)
            throw TypeError(QStringLiteral("%1(): '%2' must be an integer").arg(fn_, k));
        return int(v);
    }
    void finish() const
    {
        for (const auto &e : r_)
            if (!used_.contains(e.first))
                throw TypeError(QStringLiteral("%1() got an unexpected keyword argument '%2'").arg(fn_, e.first));
    }

private:
    // Chosen over the public overload when the second argument is a Value rather than a fallback
    // number.
    double number(const QString &k, const Value &v) const
    {
        if (!v.isNumber())
            throw TypeError(QStringLiteral("%1(): '%2' must be a number, not %3").arg(fn_, k, v.typeName()));
        return v.toDouble();
    }
    QString fn_;
    // Held by reference, so the record must outlive this object.
    const Record &r_;
    QSet<QString> used_;
};

} // namespace

// These names have to match the branches of make_norm; a new norm needs an entry in both.
QStringList norm_names()
{
    return {QStringLiteral("Normalize"), QStringLiteral("LogNorm"), QStringLiteral("SymLogNorm"),
            QStringLiteral("PowerNorm"), QStringLiteral("CenteredNorm"), QStringLiteral("TwoSlopeNorm"),
            QStringLiteral("BoundaryNorm")};
}

// Argument errors are TypeErrors raised before construction, and the constructors then check the
// values themselves. Each branch reads exactly the names its class accepts, so clip is an error
// for TwoSlopeNorm, as vmin is for BoundaryNorm. An unknown class name throws KeyError without
// looking at the arguments.
std::unique_ptr<Normalize> make_norm(const QString &className, const Record &kwargs)
{
    Kwargs kw(className, kwargs);
    std::unique_ptr<Normalize> norm;
    if (className == QLatin1String("Normalize") || className == QLatin1String("LogNorm")) {
        const auto vmin = kw.optNumber(QStringLiteral("vmin"));
        const auto vmax = kw.optNumber(QStringLiteral("vmax"));
        const bool clip = kw.flag(QStringLiteral("clip"), false);
        kw.finish();
        if (className == QLatin1String("Normalize")) norm = std::make_unique<Normalize>(vmin, vmax, clip);
        else norm = std::make_unique<LogNorm>(vmin, vmax, clip);
    } else if (className == QLatin1String("SymLogNorm")) {
        const double linthresh = kw.required(QStringLiteral("linthresh"));
        const double linscale = kw.number(QStringLiteral("linscale"), 1.0);
        const auto vmin = kw.optNumber(QStringLiteral("vmin"));
        const auto vmax = kw.optNumber(QStringLiteral("vmax"));
        const bool clip = kw.flag(QStringLiteral("clip"), false);
        const double base = kw.number(QStringLiteral("base"), 10.0);
        kw.finish();
        norm = std::make_unique<SymLogNorm>(linthresh, linscale, vmin, vmax, clip, base);
    } else if (className == QLatin1String("PowerNorm")) {
        const double gamma = kw.required(QStringLiteral("gamma"));
        const auto vmin = kw.optNumber(QStringLiteral("vmin"));
        const auto vmax = kw.optNumber(QStringLiteral("vmax"));
        const bool clip = kw.flag(QStringLiteral("clip"), false);
        kw.finish();
        norm = std::make_unique<PowerNorm>(gamma, vmin, vmax, clip);
    } else if (className == QLatin1String("CenteredNorm")) {
        const double vcenter = kw.number(QStringLiteral("vcenter"), 0.0);
        const auto halfrange = kw.optNumber(QStringLiteral("halfrange"));
        const bool clip = kw.flag(QStringLiteral("clip"), false);
        kw.finish();
        norm = std::make_unique<CenteredNorm>(vcenter, halfrange, clip);
    } else if (className == QLatin1String("TwoSlopeNorm")) {
        const double vcenter = kw.required(QStringLiteral("vcenter"));
        const auto vmin = kw.optNumber(QStringLiteral("vmin"));
        const auto vmax = kw.optNumber(QStringLiteral("vmax"));
        kw.finish();
        norm = std::make_unique<TwoSlopeNorm>(vcenter, vmin, vmax);
    } else if (className == QLatin1String("BoundaryNorm")) {
        auto boundaries = kw.numbers(QStringLiteral("boundaries"));
        const int ncolors = kw.integer(QStringLiteral("ncolors"));
        const bool clip = kw.flag(QStringLiteral("clip"), false);
        const QString extend = kw.text(QStringLiteral("extend"), QStringLiteral("neither"));
        kw.finish();
        norm = std::make_unique<BoundaryNorm>(std::move(boundaries), ncolors, clip, extend);
    } else {
        throw KeyError(pyQuote(className));
    }
    return norm;
}

} // namespace velmora::plot
