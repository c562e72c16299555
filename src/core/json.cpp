/*
 * Turns a Value into JSON text by recursion over its type, and text back into a Value by recursive
 * descent in one pass. The writer appends to a single std::string. The Reader moves one pointer
 * through the caller's bytes: value() picks a method by the first byte, that method leaves the
 * pointer just behind what it took, and array() and object() call value() again one level deeper.
 * Syntax errors leave through fail() as an exception, so a caller gets a whole Value or none.
 */
#include "core/json.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <string>

namespace velmora::json {

namespace {

void writeString(std::string &out, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    out += '"';
    for (char ch : utf8) {
        // Where char is signed, a byte such as 0xC3 would be negative and pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void writeDouble(std::string &out, double d)
{
    if (std::isnan(d)) { out += "NaN"; return; }
    if (std::isinf(d)) { out += d < 0 ? "-Infinity" : "Infinity"; return; }
    appendPyFloat(out, d);   // always has '.' or 'e'
}

// Appends to out and calls itself for the items of lists and records. A tuple comes back from
// read() as a list, since both are written alike.
void writeValue(std::string &out, const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(v.toInt()); break;
    case Value::Type::Double: writeDouble(out, v.toDouble()); break;
    case Value::Type::Text: writeString(out, v.toString()); break;
    case Value::Type::List:
    case Value::Type::Tuple: {   // as Python's json module: a tuple is an array
        out += '[';
        bool first = true;
        for (const Value &item : v.toList()) {
            if (!first) out += ", ";
            first = false;
            writeValue(out, item);
        }
        out += ']';
        break;
    }
    case Value::Type::Record: {
        out += '{';
        bool first = true;
        for (const auto &[key, item] : v.toRecord()) {
            if (!first) out += ", ";
            first = false;
            writeString(out, key);
            out += ": ";
            writeValue(out, item);
        }
        out += '}';
        break;
    }
    // The tag is what object() looks for on reading; an empty array keeps it too, and so does not
    // come back as an empty list.
    case Value::Type::Array: {
        out += "{\"__ndarray__\": [";
        bool first = true;
        for (double d : v.toArray()) {
            if (!first) out += ", ";
            first = false;
            writeDouble(out, d);
        }
        out += "]}";
        break;
    }
    }
}

// Holds pointers into the text, not a copy, so the QByteArray must outlive the Reader. The pointer
// never goes back to the beginning: one Reader reads one document.
class Reader {
public:
    explicit Reader(const QByteArray &text) : p_(text.constData()), b_(p_), e_(p_ + text.size()) {}

    Value document()
    {
        Value v = value(0);
        skipSpace();
        if (p_ != e_) fail("trailing characters");
        return v;
    }

private:
    // Bounds the recursion, and so the stack a hostile or broken text can use up. The outermost
    // value has depth 0; an item inside 513 nested arrays has depth 513 and is refused.
    static constexpr int kMaxDepth = 512;

    // Reports the offset where p_ stands, which is why number() sets p_ back to its start before
    // failing.
    [[noreturn]] void fail(const char *what) const
    {
        throw FormatError(QStringLiteral("invalid JSON at offset %1: %2")
                              .arg(qint64(p_ - b_)).arg(QLatin1String(what)));
    }

    void skipSpace()
    {
        while (p_ != e_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Moves p_ only when the whole word matches, and compares lengths first so that memcmp stays
    // inside the text. What follows the word is not looked at: in "truex" the x is left over and
    // fails in the caller.
    bool consume(const char *word)
    {
        const size_t n = std::strlen(word);
        if (size_t(e_ - p_) >= n && std::memcmp(p_, word, n) == 0) { p_ += n; return true; }
        return false;
    }

    // A letter whose word does not match breaks out of the switch to the failure at the end; a
    // byte with no case of its own is left to number() to accept or refuse.
    Value value(int depth)
    {
        if (depth > kMaxDepth) fail("nesting too deep");
        skipSpace();
        if (p_ == e_) fail("unexpected end");
        switch (*p_) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': return Value(string());
        case 't': if (consume("true")) return Value(true); break;
        case 'f': if (consume("false")) return Value(false); break;
        case 'n': if (consume("null")) return Value(); break;
        case 'N': if (consume("NaN")) return Value(std::nan("")); break;
        case 'I': if (consume("Infinity")) return Value(HUGE_VAL); break;
        default: return number();
        }
        fail("unknown literal");
    }

    // Takes the longest run of number characters first, then requires from_chars to use up all of
    // it: "1-2" is gathered whole, but parsing stops after the 1, so it is a bad number. A lone
    // "-" fails the same way.
    Value number()
    {
        const char *start = p_;
        if (p_ != e_ && *p_ == '-') {
            ++p_;
            if (consume("Infinity")) return Value(-HUGE_VAL);
        }
        bool isDouble = false;
        while (p_ != e_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E'
                            || *p_ == '+' || *p_ == '-')) {
            if (*p_ == '.' || *p_ == 'e' || *p_ == 'E') isDouble = true;
            ++p_;
        }
        if (p_ == start) fail("expected a value");
        if (!isDouble) {
            qint64 i = 0;
            auto r = std::from_chars(start, p_, i);
            if (r.ec == std::errc() && r.ptr == p_) return Value(i);
            // An integer too large for qint64 is not an error but goes on to be read as a double:
            // 9223372036854775808 becomes about 9.22e18.
            if (r.ec != std::errc::result_out_of_range) { p_ = start; fail("bad number"); }
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        if (r.ptr != p_ || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
            p_ = start;
            fail("bad number");
        }
        // from_chars leaves d untouched when out of range, so strtod supplies the limit value:
        // 1e999 becomes infinity, 1e-999 becomes 0.
        if (r.ec == std::errc::result_out_of_range) d = std::strtod(std::string(start, p_).c_str(), nullptr);
        return Value(d);
    }

    // Splits the code point into groups of six bits behind a lead byte: 0xE9 gives 0xC3 0xA9.
    static void appendUtf8(std::string &out, uint32_t cp)
    {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        }
    }

    uint32_t hex4()
    {
        if (e_ - p_ < 4) fail("short \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = *p_;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= uint32_t(c - 'A' + 10);
            else fail("bad \\u escape");
        }
        return v;
    }

    // Gathers raw bytes and decoded escapes as UTF-8 and converts once at the end, so that a
    // character of several bytes is never converted in pieces.
    QString string()
    {
        ++p_;   // opening quote
        std::string out;
        while (true) {
            if (p_ == e_) fail("unterminated string");
            const char c = *p_++;
            if (c == '"') break;
            if (c != '\\') { out += c; continue; }
            if (p_ == e_) fail("unterminated escape");
            const char esc = *p_++;
            switch (esc) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp = hex4();
                // A character above 0xFFFF comes as two escapes: D83D and DE00 give 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600. The six bytes asked for are the second escape
                // whole, so the look ahead stays in the text.
                if (cp >= 0xD800 && cp < 0xDC00 && e_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                    p_ += 2;
                    const uint32_t low = hex4();
                    if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else fail("bad surrogate pair");
                }
                appendUtf8(out, cp);
                break;
            }
            default: fail("bad escape");
            }
        }
        return QString::fromUtf8(out.data(), qsizetype(out.size()));
    }

    Value array(int depth)
    {
        ++p_;
        List items;
        skipSpace();
        if (p_ != e_ && *p_ == ']') { ++p_; return Value(std::move(items)); }
        while (true) {
            items.push_back(value(depth + 1));
            skipSpace();
            if (p_ == e_) fail("unterminated array");
            // After a comma a value must follow: in "[1,]" value() meets the bracket and fails.
            if (*p_ == ',') { ++p_; continue; }
            if (*p_ == ']') { ++p_; break; }
            fail("expected ',' or ']'");
        }
        return Value(std::move(items));
    }

    Value object(int depth)
    {
        ++p_;
        Record rec;
        skipSpace();
        if (p_ != e_ && *p_ == '}') { ++p_; return Value(std::move(rec)); }
        while (true) {
            skipSpace();
            if (p_ == e_ || *p_ != '"') fail("expected a key");
            QString key = string();
            skipSpace();
            if (p_ == e_ || *p_ != ':') fail("expected ':'");
            ++p_;
            rec.insert(key, value(depth + 1));
            skipSpace();
            if (p_ == e_) fail("unterminated object");
            if (*p_ == ',') { ++p_; continue; }
            if (*p_ == '}') { ++p_; break; }
            fail("expected ',' or '}'");
        }
        // A tagged numeric array.
        if (rec.size() == 1 && rec.contains(QStringLiteral("__ndarray__"))) {
            // Only a list under the tag makes a numeric array; with another kind of value there,
            // the object stays a record. Ints among the items become doubles.
            const Value &items = rec.at(QStringLiteral("__ndarray__"));
            if (items.isList()) {
                NumArray a;
                a.reserve(items.toList().size());
                for (const Value &x : items.toList()) {
                    if (!x.isNumber()) fail("non-numeric entry in a numeric array");
                    a.push_back(x.toDouble());
                }
                return Value(std::move(a));
            }
        }
        return Value(std::move(rec));
    }

    // Declared first because the constructor sets the other two from it, and members are
    // initialised in declaration order.
    const char *p_;
    const char *b_;
    const char *e_;
};

} // namespace

QByteArray write(const Value &v)
{
    std::string out;
    writeValue(out, v);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString writeText(const Value &v) { return QString::fromUtf8(write(v)); }

Value read(const QByteArray &utf8) { return Reader(utf8).document(); }

// Offsets in an error count bytes of the UTF-8 form, not characters of the QString.
Value read(const QString &text) { return read(text.toUtf8()); }

Record readRecord(const QByteArray &utf8)
{
    Value v = read(utf8);
    if (!v.isRecord())
        throw FormatError(QStringLiteral("invalid JSON: expected an object, got %1").arg(QLatin1String(v.typeName())));
    // v is local, so its record can be moved out instead of copied.
    return std::move(v.record());
}

} // namespace velmora::json
