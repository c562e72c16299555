/*
 * Turns NumPy array bytes, alone or as members of a zip archive, into arrays of frame columns. The
 * public readers differ in where the bytes come from; they all end in decode(), which has
 * parseHeader() check the header and then convert() build one column. The header is text in
 * Python's literal syntax, so LiteralParser reads it as data and nothing is evaluated. Sizes are
 * checked in parseHeader() and decode() before an element is touched, and the later loops rely on
 * that. What cannot be represented is refused with a ValueError, except wide unsigned integers,
 * which are rounded and counted.
 */
#include "tabular/npy.h"
#include "tabular/zipmember.h"

#include "core/errors.h"

#include <QFile>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace velmora::tabular {

namespace {

using frame::Column;
using frame::ColumnPtr;

// ---- the header: a Python dictionary literal, parsed as data ---------------------

struct HeaderValue {
    // kind tells which field below carries the value: text for Text, flag for Bool, numbers for
    // Tuple. Other carries none, so a caller must look at kind before it uses a field.
    enum class Kind { Text, Bool, Tuple, Other } kind = Kind::Other;
    QString text;
    bool flag = false;
    std::vector<std::int64_t> numbers;
};

// A one-pass recursive descent over the header text, with i_ as the position of the next unread
// character. The methods either advance i_ past what they accepted or throw through fail(); there
// is no backtracking.
class LiteralParser {
public:
    explicit LiteralParser(const QString &s) : s_(s) {}

    // Gives the entries in text order and keeps repeated keys. A comma may stand before the
    // closing brace, because the loop looks for '}' again after it: "{'a': True, }" gives one
    // entry, and "{}" gives none. Text left over after the brace is an error.
    std::vector<std::pair<QString, HeaderValue>> dict()
    {
        std::vector<std::pair<QString, HeaderValue>> out;
        expect('{');
        while (true) {
            skip();
            if (peek() == '}') {
                ++i_;
                break;
            }
            QString key = string();
            skip();
            expect(':');
            skip();
            out.emplace_back(key, value());
            skip();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            expect('}');
            break;
        }
        skip();
        if (i_ != s_.size())
            fail();
        return out;
    }

private:
    // The quoted header is cut to 200 characters, as its length comes from the file and may be
    // very large.
    [[noreturn]] void fail() const { throw ValueError(QStringLiteral("Cannot parse header: %1").arg(s_.left(200))); }
    // Past the end this gives a null character, which equals none of the characters the parser
    // tests for. Text that stops early therefore ends in fail() and not in a read beyond the
    // string.
    QChar peek() const { return i_ < s_.size() ? s_[i_] : QChar(); }
    void skip()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    void expect(char c)
    {
        skip();
        if (peek() != QLatin1Char(c))
            fail();
        ++i_;
    }
    QString string()
    {
        const QChar q = peek();
        if (q != QLatin1Char('\'') && q != QLatin1Char('"'))
            fail();
        ++i_;
        QString out;
        while (i_ < s_.size() && s_[i_] != q) {
            if (s_[i_] == QLatin1Char('\\'))
                fail();   // no escapes in a valid header
            out += s_[i_++];
        }
        if (i_ >= s_.size())
            fail();
        ++i_;
        return out;
    }
    // Expects i_ to stand on the first character of the value, so dict() skips white space
    // beforehand. True and False are matched as prefixes; in "Truex" the stray x is then rejected
    // by dict(), which wants a comma or a brace.
    HeaderValue value()
    {
        HeaderValue v;
        const QChar c = peek();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            v.kind = HeaderValue::Kind::Text;
            v.text = string();
        } else if (s_.mid(i_, 4) == QLatin1String("True")) {
            v.kind = HeaderValue::Kind::Bool;
            v.flag = true;
            i_ += 4;
        } else if (s_.mid(i_, 5) == QLatin1String("False")) {
            v.kind = HeaderValue::Kind::Bool;
            i_ += 5;
        } else if (c == QLatin1Char('(')) {
            // Tuples hold non-negative integers and nothing else, which is enough for a shape.
            // "(3, 4)" gives 3 and 4, "(3,)" gives 3, and "()" gives an empty list, the shape of
            // an array with no dimensions.
            v.kind = HeaderValue::Kind::Tuple;
            ++i_;
            while (true) {
                skip();
                if (peek() == QLatin1Char(')')) {
                    ++i_;
                    break;
                }
                v.numbers.push_back(integer());
                skip();
                if (peek() == QLatin1Char(',')) {
                    ++i_;
                    continue;
                }
                expect(')');
                break;
            }
        } else if (c == QLatin1Char('[')) {
            // A structured type's field list: recognised only to be refused.
            v.kind = HeaderValue::Kind::Other;
            // Nested lists are passed over by counting brackets; the loop leaves at the bracket
            // that brings depth back to 0. Reaching the end of the text with depth above 0 means
            // the list was not closed.
            int depth = 0;
            while (i_ < s_.size()) {
                const QChar ch = s_[i_++];
                if (ch == QLatin1Char('['))
                    ++depth;
                else if (ch == QLatin1Char(']') && --depth == 0)
                    break;
            }
            if (depth != 0)
                fail();
        } else {
            fail();
        }
        return v;
    }
    // Reads decimal digits with an optional L after them, the mark of a Python 2 long: "3L" gives
    // 3. A sign is not a digit, so "-1" leaves an empty number and fails, as does a value beyond
    // 64 bits. parseHeader() depends on the result not being negative when it casts dimensions to
    // unsigned.
    std::int64_t integer()
    {
        skip();
        const qsizetype start = i_;
        while (i_ < s_.size() && s_[i_].isDigit())
            ++i_;
        if (peek() == QLatin1Char('L'))
            ++i_;
        bool ok = false;
        const qint64 v = s_.mid(start, i_ - start).remove(QLatin1Char('L')).toLongLong(&ok);
        if (!ok || v < 0)
            fail();
        return v;
    }

    QString s_;
    qsizetype i_ = 0;
};

// ---- element types ------------------------------------------------------------------

enum class Kind { Bool, Int, UInt, Float, Text, Bytes, Datetime };

// What convert() needs to know about one element. size counts bytes, also for Text, where NumPy's
// own number counts characters. nsPerUnit has a meaning for Datetime alone.
struct Descr {
    Kind kind = Kind::Float;
    int size = 8;           // bytes per element
    bool swap = false;      // stored in the other byte order
    std::int64_t nsPerUnit = 1;
    QString name;           // NumPy's name
};

// Splits a type string into byte order, kind letter, number and bracketed unit. "<M8[ns]" becomes
// order '<', letter M, number 8 and unit "ns"; ">i4" becomes a swapped four-byte integer. In the
// switch, a break means that the letter is known but its size is not accepted, which leads to the
// "not supported" error at the end.
Descr parseDescr(const QString &d)
{
    if (d.isEmpty())
        throw ValueError(QStringLiteral("data type '' not understood"));
    QString rest = d;
    bool big = false;
    const QChar order = rest[0];
    if (order == QLatin1Char('<') || order == QLatin1Char('>') || order == QLatin1Char('|') || order == QLatin1Char('=')) {
        big = order == QLatin1Char('>');
        rest = rest.mid(1);
    }
    if (rest.isEmpty())
        throw ValueError(QStringLiteral("data type '%1' not understood").arg(d));
    const QChar k = rest[0];
    QString unit;
    QString digits = rest.mid(1);
    const qsizetype br = digits.indexOf(QLatin1Char('['));
    if (br >= 0) {
        if (!digits.endsWith(QLatin1Char(']')))
            throw ValueError(QStringLiteral("data type '%1' not understood").arg(d));
        unit = digits.mid(br + 1, digits.size() - br - 2);
        digits = digits.left(br);
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    // The upper bound keeps the int products below from overflowing: at most 4 * 2^20 bytes for
    // the size and 32 * 2^20 for the number in the name.
    if (!ok || n <= 0 || n > (1 << 20))
        throw ValueError(QStringLiteral("data type '%1' not understood").arg(d));
    Descr out;
    out.size = n;
    switch (k.toLatin1()) {
    case 'O':
        throw ValueError(QStringLiteral("Object arrays cannot be loaded when allow_pickle=False"));
    case 'b':
        if (n != 1)
            break;
        out.kind = Kind::Bool;
        out.name = QStringLiteral("bool");
        return out;
    case 'i':
    case 'u':
        if (n != 1 && n != 2 && n != 4 && n != 8)
            break;
        out.kind = k == QLatin1Char('i') ? Kind::Int : Kind::UInt;
        out.name = QStringLiteral("%1int%2").arg(k == QLatin1Char('u') ? QStringLiteral("u") : QString()).arg(8 * n);
        // A single byte has no order, so swap stays off for one-byte integers whatever the prefix
        // says.
        out.swap = big && n > 1;
        return out;
    case 'f':
        if (n != 2 && n != 4 && n != 8)
            break;
        out.kind = Kind::Float;
        out.name = QStringLiteral("float%1").arg(8 * n);
        out.swap = big;
        return out;
    case 'U':
        out.kind = Kind::Text;
        // Text is stored as four-byte code points, so "<U5" takes 20 bytes per element.
        out.size = n * 4;
        out.name = QStringLiteral("str%1").arg(32 * n);
        out.swap = big;
        return out;
    case 'S':
    case 'a':
        out.kind = Kind::Bytes;
        out.name = QStringLiteral("bytes%1").arg(8 * n);
        return out;
    case 'M': {
        if (n != 8)
            break;
        // Weeks and shorter units have a fixed length in nanoseconds. Months and years do not, so
        // they are missing here and are refused, as are a type without a unit and one with a
        // multiple such as "25s".
        static const std::pair<const char *, std::int64_t> units[] = {
            {"W", 7LL * 86400 * 1000000000}, {"D", 86400LL * 1000000000}, {"h", 3600LL * 1000000000},
            {"m", 60LL * 1000000000}, {"s", 1000000000}, {"ms", 1000000}, {"us", 1000}, {"ns", 1}};
        for (const auto &[name, ns] : units)
            if (unit == QLatin1String(name)) {
                out.kind = Kind::Datetime;
                out.nsPerUnit = ns;
                out.swap = big;
                out.name = QStringLiteral("datetime64[%1]").arg(unit);
                return out;
            }
        throw ValueError(QStringLiteral("datetime64[%1] arrays are not supported").arg(unit));
    }
    case 'c':
        // A sheet has no column of complex values: refused with a message rather than
        // keeping only one part.
        throw ValueError(QStringLiteral("complex arrays are not supported"));
    default:
        break;
    }
    throw ValueError(QStringLiteral("data type '%1' not supported").arg(d));
}

// Copies the bytes instead of casting the pointer: the data starts wherever the header ends, so it
// need not be aligned for T. T has to be a plain numeric type, as its bytes are reversed and
// copied back.
template <class T> T load(const std::byte *p, bool swap)
{
    T v;
    if (swap) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, p, sizeof(T));
        std::reverse(b, b + sizeof(T));
        std::memcpy(&v, b, sizeof(T));
    } else {
        std::memcpy(&v, p, sizeof(T));
    }
    return v;
}

// Widens a 16-bit float without loss. Exponent 0 marks zero and subnormals, 31 infinity and NaN.
// Otherwise the hidden bit 0x400 is added: 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^(15
// - 25) = 1.0. The sign is put in as a bit at the end, so that negative zero keeps it.
float halfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = std::uint32_t(h & 0x8000) << 16;
    const int exp = (h >> 10) & 0x1F;
    const std::uint32_t mant = h & 0x3FF;
    float f;
    if (exp == 0) {
        f = std::ldexp(float(mant), -24);
    } else if (exp == 31) {
        f = mant ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    } else {
        f = std::ldexp(float(mant | 0x400), exp - 25);
    }
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits |= sign;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Element i of the stored order, element `at(i)` gives the stored position of the
// i-th element in row-major order.
// changed: the number of values that a column of doubles could not hold exactly (only
// unsigned 64-bit integers beyond the int64 range make one).
ColumnPtr convert(const Descr &d, const std::byte *data, std::size_t n, const std::vector<std::size_t> &order,
                  std::size_t &changed)
{
    // An empty order means that the stored order is already row-major, which spares an index per
    // element. The caller must have checked that n elements of d.size bytes lie behind data.
    auto src = [&](std::size_t i) { return data + (order.empty() ? i : order[i]) * std::size_t(d.size); };
    switch (d.kind) {
    case Kind::Bool: {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = *src(i) != std::byte{0};
        return Column::boolean(std::move(v));
    }
    case Kind::Int: {
        std::vector<std::int64_t> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (d.size) {
            case 1: v[i] = load<std::int8_t>(src(i), false); break;
            case 2: v[i] = load<std::int16_t>(src(i), d.swap); break;
            case 4: v[i] = load<std::int32_t>(src(i), d.swap); break;
            default: v[i] = load<std::int64_t>(src(i), d.swap); break;
            }
        }
        return Column::int64(std::move(v));
    }
    case Kind::UInt: {
        std::vector<std::uint64_t> u(n);
        // One value above the int64 range changes the type of the whole column, so the values are
        // gathered as unsigned first and the column type is chosen after the loop.
        bool fits = true;
        for (std::size_t i = 0; i < n; ++i) {
            switch (d.size) {
            case 1: u[i] = load<std::uint8_t>(src(i), false); break;
            case 2: u[i] = load<std::uint16_t>(src(i), d.swap); break;
            case 4: u[i] = load<std::uint32_t>(src(i), d.swap); break;
            default: u[i] = load<std::uint64_t>(src(i), d.swap); break;
            }
            fits = fits && u[i] <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        }
        // The frame has no unsigned 64-bit column: int64 holds the values exactly when
        // all are below 2^63; otherwise they become the nearest doubles, and those that
        // the doubles cannot hold (above 2^53, NumPy keeps them exact) are counted so
        // that the reader's caller can say so.
        if (fits)
            return Column::int64(std::vector<std::int64_t>(u.begin(), u.end()));
        std::vector<double> v(u.begin(), u.end());
        // Casting back finds the rounded values: 2^63 + 1 becomes the double 2^63, which differs,
        // so it is counted. The comparison with 2^64 must come first, since the largest values
        // round up to 2^64 and casting that to 64 bits is undefined.
        for (std::size_t i = 0; i < n; ++i)
            if (v[i] >= 18446744073709551616.0 || std::uint64_t(v[i]) != u[i])
                ++changed;
        return Column::float64(std::move(v));
    }
    case Kind::Float: {
        if (d.size == 8) {
            std::vector<double> v(n);
            // Native doubles in row-major order are copied in one block. With n at 0 the vector
            // may have no storage, and memcpy must not be given a null pointer.
            if (order.empty() && !d.swap) {
                if (n)
                    std::memcpy(v.data(), data, n * 8);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    v[i] = load<double>(src(i), d.swap);
            }
            return Column::float64(std::move(v));
        }
        // Half precision has no column type of its own here and shares float32, which holds each
        // of its values exactly.
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = d.size == 4 ? load<float>(src(i), d.swap) : halfToFloat(load<std::uint16_t>(src(i), d.swap));
        return Column::float32(std::move(v));
    }
    case Kind::Text: {
        std::vector<frame::Scalar> v(n);
        const int chars = d.size / 4;
        std::vector<char32_t> buf(static_cast<std::size_t>(chars));
        for (std::size_t i = 0; i < n; ++i) {
            // len ends one past the last non-zero character, so the zero padding of short texts is
            // dropped while a zero inside a text stays: 'a', 0, 'b', 0 gives three characters.
            // Surrogates and values beyond Unicode become U+FFFD, as they are not characters.
            int len = 0;
            for (int k = 0; k < chars; ++k) {
                std::uint32_t c = load<std::uint32_t>(src(i) + 4 * k, d.swap);
                if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                    c = 0xFFFD;
                buf[std::size_t(k)] = c;
                if (c)
                    len = k + 1;
            }
            v[i] = QString::fromUcs4(buf.data(), len);
        }
        return Column::object(std::move(v));
    }
    case Kind::Bytes: {
        std::vector<frame::Scalar> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char *p = reinterpret_cast<const char *>(src(i));
            // Trailing zero bytes are padding and are cut off; zeros further inside are kept.
            // Latin-1 maps each byte to one character, so no byte value can fail to decode.
            int len = d.size;
            while (len > 0 && p[len - 1] == '\0')
                --len;
            v[i] = QString::fromLatin1(p, len);
        }
        return Column::object(std::move(v));
    }
    case Kind::Datetime: {
        std::vector<std::int64_t> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            // NaT is tested before scaling, since multiplying it by the unit would overflow and
            // turn a missing value into an error. A product that happens to equal NaT is refused,
            // or a real time would read as missing.
            const std::int64_t x = load<std::int64_t>(src(i), d.swap);
            std::int64_t ns;
            if (x == frame::NaT)
                ns = frame::NaT;
            else if (__builtin_mul_overflow(x, d.nsPerUnit, &ns) || ns == frame::NaT)
                throw ValueError(QStringLiteral("datetime value out of the datetime64[ns] range"));
            v[i] = ns;
        }
        return Column::datetime(std::move(v));
    }
    }
    // Not reached, as the cases above cover each Kind and return.
    return Column::float64({});
}

// What decode() needs from the header. dataBytes is computed from the shape and the element size,
// not measured, so it still has to be compared with the bytes present.
struct Header {
    Descr descr;
    bool fortran = false;
    std::vector<std::int64_t> shape;
    std::size_t dataOffset = 0;
    std::size_t dataBytes = 0;
};

// Reads the magic text and the header; nothing beyond what the bytes hold.
Header parseHeader(std::span<const std::byte> b)
{
    static const char magic[] = "\x93NUMPY";
    if (b.size() < 10 || std::memcmp(b.data(), magic, 6) != 0)
        throw ValueError(QStringLiteral("the file is not a NumPy array (no magic text)"));
    const auto major = std::uint8_t(b[6]);
    // Version 1 stores the header length in two bytes, so the text starts at byte 10; versions 2
    // and 3 use four bytes and start at 12. The size checks before this use make sure that
    // b.size() - start cannot wrap around.
    std::size_t headerLen, start;
    if (major == 1) {
        headerLen = load<std::uint16_t>(b.data() + 8, false);
        start = 10;
    } else if (major == 2 || major == 3) {
        if (b.size() < 12)
            throw ValueError(QStringLiteral("the NumPy header ends early"));
        headerLen = load<std::uint32_t>(b.data() + 8, false);
        start = 12;
    } else {
        throw ValueError(QStringLiteral("unknown NumPy format version %1").arg(major));
    }
    if (headerLen > b.size() - start)
        throw ValueError(QStringLiteral("the NumPy header ends early"));
    const QByteArray raw(reinterpret_cast<const char *>(b.data() + start), qsizetype(headerLen));
    const QString text = major == 3 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    Header h;
    bool haveDescr = false, haveOrder = false, haveShape = false;
    // Unknown keys are ignored, and of a repeated key the last value counts. dict() returns its
    // vector by value, so the loop does not depend on the temporary parser.
    for (auto &[key, v] : LiteralParser(text.trimmed()).dict()) {
        if (key == QLatin1String("descr")) {
            if (v.kind != HeaderValue::Kind::Text)
                throw ValueError(QStringLiteral("structured arrays are not supported"));
            h.descr = parseDescr(v.text);
            haveDescr = true;
        } else if (key == QLatin1String("fortran_order")) {
            if (v.kind != HeaderValue::Kind::Bool)
                throw ValueError(QStringLiteral("fortran_order is not a boolean"));
            h.fortran = v.flag;
            haveOrder = true;
        } else if (key == QLatin1String("shape")) {
            if (v.kind != HeaderValue::Kind::Tuple)
                throw ValueError(QStringLiteral("shape is not a tuple"));
            h.shape = v.numbers;
            haveShape = true;
        }
    }
    if (!haveDescr || !haveOrder || !haveShape)
        throw ValueError(QStringLiteral("the NumPy header lacks descr, fortran_order or shape"));
    h.dataOffset = start + headerLen;
    // Starting at 1 gives an empty shape one element, as a scalar has. The overflow checks keep a
    // huge shape from wrapping to a small size that would pass the test in decode(): 2^32 by 2^32
    // would otherwise count as 0 elements.
    std::uint64_t count = 1;
    for (std::int64_t d : h.shape)
        if (__builtin_mul_overflow(count, std::uint64_t(d), &count))
            throw ValueError(QStringLiteral("array shape too large"));
    std::uint64_t bytes;
    if (__builtin_mul_overflow(count, std::uint64_t(h.descr.size), &bytes) || bytes > std::numeric_limits<std::size_t>::max())
        throw ValueError(QStringLiteral("array shape too large"));
    h.dataBytes = std::size_t(bytes);
    // An array without elements holds no bytes to check its other dimensions
    // against; they still size the frame made of it (its columns, its rows), so none
    // may exceed the size of the file.
    if (count == 0)
        for (std::int64_t d : h.shape)
            if (std::uint64_t(d) > b.size())
                throw ValueError(QStringLiteral("an empty array of shape (%1) is larger than its file").arg([&] {
                    QStringList dims;
                    for (std::int64_t x : h.shape)
                        dims << QString::number(x);
                    return dims.join(QStringLiteral(", "));
                }()));
    return h;
}

NpyArray decode(std::span<const std::byte> b)
{
    // parseHeader() has made sure that dataOffset is within b and that the product of the
    // dimensions fits, so neither the subtraction nor the multiplication below can wrap. Bytes
    // after the array are ignored.
    const Header h = parseHeader(b);
    if (h.dataBytes > b.size() - h.dataOffset)
        throw ValueError(QStringLiteral("the array holds fewer elements than its shape needs"));
    std::size_t n = 1;
    for (std::int64_t d : h.shape)
        n *= std::size_t(d);
    std::vector<std::size_t> order;
    if (h.fortran && h.shape.size() > 1 && n > 0) {
        // Row-major position i -> stored (column-major) position.
        order.resize(n);
        const std::size_t nd = h.shape.size();
        // idx counts through the positions in row-major order, last dimension fastest, while
        // stride grows from the first dimension, as column-major storage does. For shape (2, 3)
        // the order becomes 0, 2, 4, 1, 3, 5: element (0, 1) is the second in row-major order and
        // is stored at 2.
        std::vector<std::size_t> idx(nd, 0);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t pos = 0, stride = 1;
            for (std::size_t k = 0; k < nd; ++k) {
                pos += idx[k] * stride;
                stride *= std::size_t(h.shape[k]);
            }
            order[i] = pos;
            for (std::size_t k = nd; k-- > 0;) {
                if (++idx[k] < std::size_t(h.shape[k]))
                    break;
                idx[k] = 0;
            }
        }
    }
    NpyArray out;
    out.dtypeName = h.descr.name;
    out.shape = h.shape;
    out.values = frame::NDArray(h.shape, convert(h.descr, b.data() + h.dataOffset, n, order, out.changedValues));
    return out;
}

// A view without ownership: the byte array must outlive the span, which is why callers keep it in
// a named variable.
std::span<const std::byte> bytesOf(const QByteArray &b) { return std::as_bytes(std::span(b.constData(), std::size_t(b.size()))); }

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw openError(path);
    return f.readAll();
}

// Closes the archive without writing anything back, which suits archives opened for reading. It
// also runs when readArchive() throws.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Gives the members in archive order under their names without ".npy"; equal names are kept as
// separate entries. One member that cannot be decoded fails the whole read, so a caller gets all
// arrays or an exception.
std::vector<std::pair<QString, NpyArray>> readArchive(zip_t *z)
{
    std::vector<std::pair<QString, NpyArray>> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            throw ValueError(QStringLiteral("broken archive entry %1").arg(i));
        const QString entry = QString::fromUtf8(st.name);
        const QByteArray bytes = readZipMember(z, zip_uint64_t(i), entry, QStringLiteral("archive member"), false);
        QString name = entry;
        if (name.endsWith(QLatin1String(".npy")))
            name.chop(4);
        // The member is named: "the file is not a NumPy array" alone spoke of the
        // archive, which is one, and left the user to guess which of its members is not.
        try {
            out.emplace_back(name, decode(bytesOf(bytes)));
        } catch (const ValueError &e) {
            throw ValueError(QStringLiteral("archive member %1: %2").arg(entry, e.message()));
        }
    }
    return out;
}

} // namespace

NpyArray readNpyBuffer(std::span<const std::byte> bytes) { return decode(bytes); }

NpyArray readNpy(const QString &path)
{
    const QByteArray b = readWhole(path);
    return decode(bytesOf(b));
}

std::vector<std::pair<QString, NpyArray>> readNpzBuffer(const QByteArray &bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It reads from the caller's bytes directly, so
    // they must stay alive and unchanged until the archive is closed, which happens before this
    // function returns.
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    if (!src)
        throw ValueError(QStringLiteral("cannot read the archive"));
    std::unique_ptr<zip_t, ZipCloser> z(zip_open_from_source(src, ZIP_RDONLY, &err));
    if (!z) {
        // Opening takes over the source only when it succeeds, so after a failure it is freed
        // here. The message is copied before zip_error_fini(), which may release the text it
        // points to.
        zip_source_free(src);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw ValueError(QStringLiteral("File is not a zip file (%1)").arg(why));
    }
    zip_error_fini(&err);
    return readArchive(z.get());
}

std::vector<std::pair<QString, NpyArray>> readNpz(const QString &path)
{
    // Opening the file once through Qt separates a file that cannot be opened, reported by
    // openError(), from one that libzip rejects, reported below as not being a zip file.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw openError(path);
    probe.close();
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!z) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw ValueError(QStringLiteral("File is not a zip file (%1)").arg(why));
    }
    return readArchive(z.get());
}

} // namespace velmora::tabular
