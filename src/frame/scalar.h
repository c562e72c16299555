#pragma once
// One cell value of the frame library, and the value of a row or column label.
//
// A Scalar is None, a bool, a 64-bit int, a double, a text or a timestamp (nanoseconds
// since 1970-01-01, NaT being the missing timestamp). It follows Python's rules where
// tables rely on them:
//  - equality: numbers compare by value across bool, int and float (True == 1 == 1.0),
//    NaN and NaT equal nothing, None equals None, texts compare exactly;
//  - ordering (compare): numbers among themselves, texts among themselves, timestamps
//    among themselves; any other pair raises TypeError with Python's message
//    ("'<' not supported between instances of 'str' and 'int'");
//  - str() and repr() give Python's text forms (None, True, 1, 1.5, 'a',
//    Timestamp('2020-01-01 00:00:00')).
#include "core/record.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <variant>

namespace velmora::frame {

// The missing timestamp, stored as the smallest int64 (as NumPy does).
inline constexpr std::int64_t NaT = std::numeric_limits<std::int64_t>::min();

struct Timestamp {
    std::int64_t ns = NaT;
    bool isNaT() const { return ns == NaT; }
    bool operator==(const Timestamp &o) const = default;
};

class Scalar {
public:
    enum class Kind { None, Bool, Int, Float, Text, Timestamp };

    Scalar() = default;
    Scalar(std::nullptr_t) {}
    Scalar(bool b) : d_(b) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Scalar(T i) : d_(std::int64_t(i)) {}
    Scalar(double d) : d_(d) {}
    Scalar(float f) : d_(double(f)) {}
    Scalar(const char *s) : d_(QString::fromUtf8(s)) {}
    Scalar(const QString &s) : d_(s) {}
    Scalar(QString &&s) : d_(std::move(s)) {}
    Scalar(Timestamp t) : d_(t) {}
    template <class T> Scalar(T *) = delete;

    static Scalar nan();
    static Scalar nat() { return Scalar(Timestamp{NaT}); }
    static Scalar timestamp(std::int64_t ns) { return Scalar(Timestamp{ns}); }

    Kind kind() const { return Kind(d_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isFloat() const { return kind() == Kind::Float; }
    bool isText() const { return kind() == Kind::Text; }
    bool isTimestamp() const { return kind() == Kind::Timestamp; }
    // int or float (bools are not counted as numbers here)
    bool isNumber() const { return isInt() || isFloat(); }
    // None, NaN or NaT: what pandas' isna reports as missing.
    bool isMissing() const;

    // Strict accessors: TypeError for another kind. toDouble takes bools and ints too,
    // toInt takes bools.
    bool toBool() const;
    std::int64_t toInt() const;
    double toDouble() const;
    const QString &toText() const;
    std::int64_t timestampNs() const;

    // Python's truth value: None, False, 0, 0.0 and "" are false; NaN and NaT are true.
    bool truthy() const;

    QString str() const;    // Python str()
    QString repr() const;   // Python repr()
    // Python's type name: NoneType, bool, int, float, str, Timestamp (NaTType for NaT).
    const char *typeName() const;

    // Python ==.
    bool operator==(const Scalar &o) const;
    bool operator!=(const Scalar &o) const { return !(*this == o); }
    // Identity of labels: like == but NaN matches NaN and NaT matches NaT (what index
    // look-ups do).
    bool sameLabel(const Scalar &o) const;
    // -1, 0 or 1; TypeError for kinds that Python cannot order. Missing values must be
    // handled by the caller (NaN compares as "equal" here to keep sorts total).
    int compare(const Scalar &o) const;
    // Hash consistent with sameLabel (1, 1.0 and True hash alike).
    std::size_t hash() const;

    // Conversion from and to the record type (timestamps become their ISO text).
    static Scalar fromValue(const Value &v);
    Value toValue() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, QString, Timestamp> d_;
};

struct ScalarHash {
    std::size_t operator()(const Scalar &s) const { return s.hash(); }
};
struct ScalarSameLabel {
    bool operator()(const Scalar &a, const Scalar &b) const { return a.sameLabel(b); }
};

// Python's "'<' not supported between instances of 'a' and 'b'".
[[noreturn]] void throwUnorderable(const Scalar &a, const Scalar &b);

} // namespace velmora::frame
