/*
 * Stores one table column as a typed array, or as cells of mixed type, next to a dtype tag, and
 * reads, selects, edits and converts it. Values enter through the factory functions, which pair a
 * storage with its tag; later operations branch on either of the two and mostly build a new
 * column. Object columns of texts may start out compact, as a shared store with one code per row.
 * Methods that ask textStore() first work on those codes, while obj() turns the store into real
 * cells once, under a lock. Missing cells are NaN, NaT, a negative code or a missing Scalar,
 * depending on the storage, and int64 and bool columns cannot hold any.
 */
#include "frame/column.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/datetime.h"
#include "frame/parallel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmora::frame {

namespace {

// Declared noreturn so that the typed accessors can end with this call and need no return value
// after it.
[[noreturn]] void wrongStorage(const Column &c, const char *wanted)
{
    throw TypeError(QStringLiteral("a %1 column has no %2 values").arg(c.dtypeName(), QLatin1String(wanted)));
}

// Python's int() of a text: optional blanks and sign, decimal digits (underscores
// between digits allowed). A decimal digit is one of any script, as Python takes it:
// the full-width digits a Chinese input method types convert like 0 to 9, where they
// used to fail the whole column's conversion.
bool pyIntFromText(const QString &text, std::int64_t &out)
{
    // UTF-32 gives each character one element, so a digit outside the basic plane is tested as a
    // whole and not as two surrogates.
    const std::u32string t = text.trimmed().toStdU32String();
    if (t.empty()) return false;
    const auto isDecimal = [](char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; };
    size_t i = 0;
    bool neg = false;
    if (t[0] == U'+' || t[0] == U'-') { neg = t[0] == U'-'; ++i; }
    // A sign with nothing after it is no number; without this test "-" would come out as 0.
    if (i >= t.size()) return false;
    unsigned long long v = 0;
    bool lastDigit = false;
    for (; i < t.size(); ++i) {
        const char32_t c = t[i];
        // An underscore counts only between two digits: "1_000" passes, while "_1", "1__0" and
        // "1_" reach the digit test below and fail there. Clearing lastDigit makes the next
        // character prove itself again.
        if (c == U'_' && lastDigit && i + 1 < t.size() && isDecimal(t[i + 1])) { lastDigit = false; continue; }
        if (!isDecimal(c)) return false;
        const unsigned d = unsigned(QChar::digitValue(c));
        // Tests before multiplying that v * 10 + d stays at or below 2**63, so the unsigned sum
        // cannot wrap. With v = 922337203685477580 a digit 8 gives (2**63 - 8) / 10 =
        // 922337203685477580 and passes; a digit 9 lowers the limit to 922337203685477579 and is
        // refused.
        if (v > (9223372036854775808ull - d) / 10) return false;
        v = v * 10 + d;
        lastDigit = true;
    }
    // The loop lets 2**63 itself through because its negative is a valid int64; without a minus
    // sign it is one too large.
    if (!neg && v > 9223372036854775807ull) return false;
    // Negates while still unsigned: 0 - 2**63 wraps to the bit pattern of the smallest int64,
    // whereas negating a signed value of that size would overflow.
    out = neg ? std::int64_t(0 - v) : std::int64_t(v);
    return true;
}

// Converts one object cell for astype(Int64). None and timestamps fall to the default branch and
// raise TypeError, so a column with a None cell cannot become int64 this way.
std::int64_t pyInt(const Scalar &s)
{
    switch (s.kind()) {
    case Scalar::Kind::Int: return s.toInt();
    case Scalar::Kind::Bool: return s.toBool() ? 1 : 0;
    case Scalar::Kind::Float: {
        const double d = s.toDouble();
        if (std::isnan(d)) throw ValueError("cannot convert float NaN to integer");
        if (std::isinf(d)) throw ValueError("cannot convert float infinity to integer");
        // Casting a double outside the int64 range is undefined behaviour, so the size is tested
        // first. The literal rounds to 2**63, the nearest double.
        if (std::fabs(d) >= 9.223372036854775807e18) throw ValueError("Python int too large to convert to C long");
        // Cuts toward zero as Python's int() does: 3.7 gives 3 and -3.7 gives -3.
        return std::int64_t(std::trunc(d));
    }
    case Scalar::Kind::Text: {
        std::int64_t v = 0;
        if (!pyIntFromText(s.toText(), v))
            throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(s.repr()));
        return v;
    }
    default:
        throw TypeError(QStringLiteral("int() argument must be a string, a bytes-like object or a real number, not '%1'")
                            .arg(QLatin1String(s.typeName())));
    }
}

// Converts one object cell for astype(Float64). Unlike pyInt it accepts None, since a float column
// can show a missing cell as NaN; a timestamp raises TypeError.
double pyFloat(const Scalar &s)
{
    switch (s.kind()) {
    case Scalar::Kind::None: return std::nan("");
    case Scalar::Kind::Int:
    case Scalar::Kind::Bool:
    case Scalar::Kind::Float: return s.toDouble();
    case Scalar::Kind::Text: {
        bool ok = false;
        QString t = s.toText();
        t.remove(u'_');
        const double d = parsePyFloat(t, &ok);
        // Quotes the cell itself and not t, which has already lost its underscores.
        if (!ok) throw ValueError(QStringLiteral("could not convert string to float: %1").arg(s.repr()));
        return d;
    }
    default:
        throw TypeError(QStringLiteral("float() argument must be a string or a real number, not '%1'")
                            .arg(QLatin1String(s.typeName())));
    }
}

// Turns one cell into nanoseconds for astype(Datetime). Numbers are taken as nanosecond counts as
// they stand, and None, NaN and a few spellings of a missing value become NaT. The position serves
// only the error message, so that a bad text can be found in a long column.
std::int64_t toDatetimeNs(const Scalar &s, std::int64_t position)
{
    switch (s.kind()) {
    case Scalar::Kind::None: return NaT;
    case Scalar::Kind::Timestamp: return s.timestampNs();
    case Scalar::Kind::Int: return s.toInt();
    case Scalar::Kind::Float: {
        const double d = s.toDouble();
        if (std::isnan(d)) return NaT;
        // The limit lies a little below 2**63 (about 9.223e18), which keeps the cast after it
        // defined.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ValueError(QStringLiteral("cannot convert input %1 with the unit 'ns'").arg(s.str()));
        return std::int64_t(d);
    }
    case Scalar::Kind::Text: {
        const QString t = s.toText().trimmed();
        // These words are matched exactly, after trimming and with regard to case, and before
        // parsing, so they never count as a bad date. A blank text is a missing date too.
        if (t.isEmpty() || t == u"NaT" || t == u"nan" || t == u"NaN" || t == u"None") return NaT;
        if (auto ns = parseDatetime(t)) return *ns;
        throw ValueError(QStringLiteral("Unknown string format: %1 present at position %2").arg(s.toText()).arg(position));
    }
    case Scalar::Kind::Bool:
        throw TypeError("<class 'bool'> is not convertible to datetime");
    }
    return NaT;
}

// Joins a storage and its tag. The type of v selects the storage alternative, and nothing here
// checks that t belongs to it, so each caller must pass a matching pair.
template <class V>
ColumnPtr makeColumn(V &&v, DType t)
{
    return std::make_shared<Column>(Column::Storage(std::forward<V>(v)), t);
}

} // namespace

// Searches from the front, so the cost grows with the number of categories and the first match
// wins. The -1 for "not found" looks the same as the code of a missing cell; trySet therefore
// tests v.isMissing() separately before it stores the result.
std::int64_t Categories::indexOf(const Scalar &v) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].sameLabel(v)) return std::int64_t(i);
    return -1;
}

Column::Column(Storage s, DType t) : dtype_(t), data_(std::move(s)) {}

// Starts a compact column. data_ already holds the object alternative, but as an empty vector, so
// until the cells are made the row count and the values must come from texts_.
Column::Column(TextStore texts)
    : dtype_(DType::Object), data_(std::vector<Scalar>()), texts_(std::make_shared<const TextStore>(std::move(texts)))
{
}

// A copy of a compact column shares its store, or takes the cells when the source had
// made them already (no lock needed: made cells never change under a const column).
Column::Column(const Column &o) : dtype_(o.dtype_)
{
    if (o.holdsCells()) {
        data_ = o.data_;
    } else {
        // Only the pointer is copied. The empty vector that follows sets the same starting state
        // as the constructor from a TextStore, and the copy makes its own cells if it ever needs
        // them.
        texts_ = o.texts_;
        data_ = std::vector<Scalar>();
    }
}

// The mutex is not moved, as a std::mutex cannot be; the new column has its own. The boxed flag
// has to travel with the cells and the store, since it tells which of the two holds the values.
Column::Column(Column &&o) noexcept
    : dtype_(o.dtype_), data_(std::move(o.data_)), texts_(std::move(o.texts_)),
      boxed_(o.boxed_.load(std::memory_order_acquire))
{
}

Column &Column::operator=(const Column &o)
{
    // Copies into a temporary first and then moves it in, so a copy that throws leaves this column
    // as it was.
    if (this != &o)
        *this = Column(o);
    return *this;
}

Column &Column::operator=(Column &&o) noexcept
{
    dtype_ = o.dtype_;
    data_ = std::move(o.data_);
    texts_ = std::move(o.texts_);
    boxed_.store(o.boxed_.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
}

// Makes the cells of a compact column on first need, although the column is const. Several threads
// may arrive together: the lock lets one do the work, and the others find the flag set and return.
void Column::boxSlow() const
{
    const std::lock_guard<std::mutex> lock(boxing_);
    // A second look under the lock. Relaxed order is enough, because taking the mutex already
    // makes the earlier writer's changes visible.
    if (boxed_.load(std::memory_order_relaxed))
        return;
    data_ = texts_->toScalars();
    // Must come after data_ is filled. The release store pairs with an acquire load elsewhere, so
    // a thread that sees true also sees the finished cells. texts_ is left in place for readers
    // that still hold it.
    boxed_.store(true, std::memory_order_release);
}

ColumnPtr Column::compactTexts(TextStore store) { return std::make_shared<Column>(std::move(store)); }

ColumnPtr Column::float64(Array<double> v) { return makeColumn(std::move(v), DType::Float64); }
ColumnPtr Column::float32(Array<float> v) { return makeColumn(std::move(v), DType::Float32); }
ColumnPtr Column::int64(Array<std::int64_t> v) { return makeColumn(std::move(v), DType::Int64); }
ColumnPtr Column::boolean(Array<std::uint8_t> v) { return makeColumn(std::move(v), DType::Bool); }
ColumnPtr Column::object(std::vector<Scalar> v) { return makeColumn(std::move(v), DType::Object); }
ColumnPtr Column::datetime(Array<std::int64_t> ns) { return makeColumn(DatetimeStorage{std::move(ns)}, DType::Datetime); }
ColumnPtr Column::category(Array<std::int32_t> codes, std::shared_ptr<const Categories> cats)
{
    // Puts an empty list in place of a null pointer, so later code can read categories->values
    // without a test. Only negative codes make sense with such a list.
    if (!cats) cats = std::make_shared<Categories>();
    return makeColumn(CategoricalStorage{std::move(codes), std::move(cats)}, DType::Category);
}

ColumnPtr Column::texts(const QStringList &v)
{
    std::vector<Scalar> out;
    out.reserve(size_t(v.size()));
    for (const QString &s : v) out.emplace_back(s);
    return object(std::move(out));
}

// Picks the narrowest dtype that fits all the values by counting their kinds first. For example
// [1, 2] gives int64, [1, None, 2.5] gives float64 with NaN in the middle, [timestamp, None] gives
// datetime with NaT, and [1, True] or [None, None] stays object.
ColumnPtr Column::fromScalars(const std::vector<Scalar> &v, DType whenEmpty)
{
    // Has to come first: with no values every count is 0 and equals n, so the bool test below
    // would claim the empty column.
    if (v.empty()) return empty(whenEmpty);
    size_t nNone = 0, nNan = 0, nBool = 0, nInt = 0, nFloat = 0, nText = 0, nTs = 0;
    for (const Scalar &s : v) {
        switch (s.kind()) {
        case Scalar::Kind::None: ++nNone; break;
        case Scalar::Kind::Bool: ++nBool; break;
        case Scalar::Kind::Int: ++nInt; break;
        // NaN is counted apart from real floats because it may also stand for a missing timestamp
        // further down.
        case Scalar::Kind::Float: (std::isnan(s.toDouble()) ? nNan : nFloat)++; break;
        case Scalar::Kind::Text: ++nText; break;
        case Scalar::Kind::Timestamp: ++nTs; break;
        }
    }
    const size_t n = v.size();
    if (nBool == n) {
        std::vector<std::uint8_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = v[i].toBool();
        return boolean(std::move(out));
    }
    if (nInt == n) {
        std::vector<std::int64_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = v[i].toInt();
        return int64(std::move(out));
    }
    // Reached only when the values are not all integers. The sum must exceed 0 so that a list of
    // None alone is not taken for numbers. Integers go through double here, which cannot hold each
    // one beyond 2**53 exactly.
    if (nBool == 0 && nText == 0 && nTs == 0 && (nInt + nFloat + nNan) > 0) {
        std::vector<double> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = v[i].isNone() ? std::nan("") : v[i].toDouble();
        return float64(std::move(out));
    }
    // One real timestamp is required; NaN and None beside it become NaT.
    if (nTs > 0 && nTs + nNone + nNan == n) {
        std::vector<std::int64_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = v[i].isTimestamp() ? v[i].timestampNs() : NaT;
        return datetime(std::move(out));
    }
    return object(v);
}

// Repeats one value n times, with a dtype that follows from its kind; texts and None give an
// object column.
ColumnPtr Column::full(std::int64_t n, const Scalar &value)
{
    // A negative count becomes 0 before the cast; as a size_t it would turn into an enormous
    // length.
    const size_t m = size_t(std::max<std::int64_t>(n, 0));
    switch (value.kind()) {
    case Scalar::Kind::Bool: return boolean(std::vector<std::uint8_t>(m, value.toBool()));
    case Scalar::Kind::Int: return int64(std::vector<std::int64_t>(m, value.toInt()));
    case Scalar::Kind::Float: return float64(std::vector<double>(m, value.toDouble()));
    case Scalar::Kind::Timestamp: return datetime(std::vector<std::int64_t>(m, value.timestampNs()));
    default: return object(std::vector<Scalar>(m, value));
    }
}

// Builds n missing cells in a dtype that can show them, which is not always t: int64 has no
// missing value and comes back as float64, and bool comes back as object. Callers should read the
// dtype from the result. A category column gets codes of -1 and an empty list.
ColumnPtr Column::missing(std::int64_t n, DType t)
{
    const size_t m = size_t(std::max<std::int64_t>(n, 0));
    switch (t) {
    case DType::Float32: return float32(std::vector<float>(m, std::nanf("")));
    case DType::Datetime: return datetime(std::vector<std::int64_t>(m, NaT));
    case DType::Object:
    case DType::Bool: return object(std::vector<Scalar>(m, Scalar::nan()));
    case DType::Category: return category(std::vector<std::int32_t>(m, -1), nullptr);
    default: return float64(std::vector<double>(m, std::nan("")));
    }
}

// Keeps the requested dtype, int64 and bool included, since no cell has to be shown as missing.
ColumnPtr Column::empty(DType t)
{
    switch (t) {
    case DType::Float64: return float64({});
    case DType::Float32: return float32({});
    case DType::Int64: return int64({});
    case DType::Bool: return boolean({});
    case DType::Datetime: return datetime({});
    case DType::Category: return category({}, nullptr);
    default: return object({});
    }
}

std::int64_t Column::size() const
{
    // The store is asked first, because data_ of a compact column is an empty vector and would
    // report 0 rows. Asking it also avoids making the cells.
    if (const TextStore *ts = textStore()) return ts->size();
    return visit([](const auto &v) -> std::int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DatetimeStorage>) return std::int64_t(v.ns.size());
        else if constexpr (std::is_same_v<T, CategoricalStorage>) return std::int64_t(v.codes.size());
        else return std::int64_t(v.size());
    });
}

namespace {
[[noreturn]] void outOfBounds(std::int64_t i, std::int64_t n)
{
    throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(n));
}

// IndexError unless every position lies in [lowest, n).
void checkPositions(std::span<const std::int64_t> pos, std::int64_t n, std::int64_t lowest)
{
    // The smallest and largest positions are enough to judge them all. When both are wrong the low
    // one is reported: positions 2, -3 and 9 against size 5 name -3. The empty case is tested
    // separately, as it has no extremes to compare.
    const auto [lo, hi] = detail::extremes(pos);
    if (!pos.empty() && (lo < lowest || hi >= n)) outOfBounds(lo < lowest ? lo : hi, n);
}
} // namespace

// Boxes a single row as a Scalar. Negative positions are not counted from the end but raise
// IndexError. A float32 value widens to double, and a category row yields the category's value, or
// NaN for a negative code.
Scalar Column::at(std::int64_t i) const
{
    if (i < 0 || i >= size()) outOfBounds(i, size());
    if (const TextStore *ts = textStore()) return ts->at(i);
    return visit([i](const auto &v) -> Scalar {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Array<double>>) return Scalar(v[size_t(i)]);
        else if constexpr (std::is_same_v<T, Array<float>>) return Scalar(double(v[size_t(i)]));
        else if constexpr (std::is_same_v<T, Array<std::int64_t>>) return Scalar(v[size_t(i)]);
        else if constexpr (std::is_same_v<T, Array<std::uint8_t>>) return Scalar(bool(v[size_t(i)]));
        else if constexpr (std::is_same_v<T, std::vector<Scalar>>) return v[size_t(i)];
        else if constexpr (std::is_same_v<T, DatetimeStorage>) return Scalar::timestamp(v.ns[size_t(i)]);
        else {
            const std::int32_t code = v.codes[size_t(i)];
            return code < 0 ? Scalar::nan() : v.categories->values[size_t(code)];
        }
    });
}

// Agrees with at() on which rows are missing, but mostly answers without building a Scalar. Int64
// and bool rows fall to the last branch and are never missing.
bool Column::isna(std::int64_t i) const
{
    if (i < 0 || i >= size()) outOfBounds(i, size());
    if (const TextStore *ts = textStore()) return ts->isna(i);
    return visit([i](const auto &v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Array<double>> || std::is_same_v<T, Array<float>>)
            return std::isnan(v[size_t(i)]);
        else if constexpr (std::is_same_v<T, std::vector<Scalar>>) return v[size_t(i)].isMissing();
        else if constexpr (std::is_same_v<T, DatetimeStorage>) return v.ns[size_t(i)] == NaT;
        else if constexpr (std::is_same_v<T, CategoricalStorage>) return v.codes[size_t(i)] < 0;
        else return false;
    });
}

// Sets bits and never clears them, so one mask can gather the missing rows of several columns in
// turn. The mask grows to this column's length if it is shorter and is not cut if it is longer.
void Column::orIsna(std::vector<std::uint8_t> &mask) const
{
    const size_t n = size_t(size());
    if (mask.size() < n) mask.resize(n, 0);
    orIsna(mask, 0, std::int64_t(n));
}

// Works on rows [begin, end) and never resizes the mask, so pointers into it stay valid.
void Column::orIsna(std::vector<std::uint8_t> &mask, std::int64_t begin, std::int64_t end) const
{
    const size_t b = size_t(std::clamp<std::int64_t>(begin, 0, size()));
    // Cuts the end to both the column and the mask, and lifts it to b when the range is reversed.
    // With 10 rows, a mask of 8 and the range [3, 20), rows 3 to 7 are handled; [9, 4) gives b = e
    // = 9 and does nothing.
    const size_t e = std::max(b, size_t(std::clamp<std::int64_t>(end, 0, std::min<std::int64_t>(size(), std::int64_t(mask.size())))));
    if (const TextStore *ts = textStore()) {
        const std::int32_t *codes = ts->codes().data();
        for (size_t i = b; i < e; ++i) mask[i] |= std::uint8_t(codes[i] < 0);
        return;
    }
    visit([&mask, b, e](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Array<double>> || std::is_same_v<T, Array<float>>) {
            // Plain pointers: a byte store could alias the vector otherwise, which
            // keeps the compiler from vectorising the loop.
            const auto *__restrict src = v.data();
            std::uint8_t *__restrict dst = mask.data();
            // NaN is the one value unequal to itself, so this finds it without a call or a branch.
            // A build option that lets the compiler assume there are no NaNs would break it.
            for (size_t i = b; i < e; ++i) dst[i] |= std::uint8_t(src[i] != src[i]);
        } else if constexpr (std::is_same_v<T, std::vector<Scalar>>) {
            for (size_t i = b; i < e; ++i) mask[i] |= std::uint8_t(v[i].isMissing());
        } else if constexpr (std::is_same_v<T, DatetimeStorage>) {
            for (size_t i = b; i < e; ++i) mask[i] |= std::uint8_t(v.ns[i] == NaT);
        } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
            for (size_t i = b; i < e; ++i) mask[i] |= std::uint8_t(v.codes[i] < 0);
        }
    });
}

std::vector<std::uint8_t> Column::isnaMask() const
{
    std::vector<std::uint8_t> m(size_t(size()), 0);
    orIsna(m);
    return m;
}

bool Column::hasMissing() const
{
    // These two dtypes have no way to store a missing cell, so no scan is needed.
    if (dtype_ == DType::Int64 || dtype_ == DType::Bool) return false;
    if (const TextStore *ts = textStore()) return ts->hasMissing();
    // Floats are read straight from their storage, without a type test for every cell.
    const auto anyNan = [](const auto &v) { return std::any_of(v.begin(), v.end(), [](auto x) { return std::isnan(x); }); };
    if (const auto *p = std::get_if<Array<double>>(&data_)) return anyNan(*p);
    if (const auto *p = std::get_if<Array<float>>(&data_)) return anyNan(*p);
    // Object, datetime and category columns are tested row by row, stopping at the first missing
    // one.
    const std::int64_t n = size();
    for (std::int64_t i = 0; i < n; ++i)
        if (isna(i)) return true;
    return false;
}

// Generates a const and a non-const accessor for each plain storage. A mismatch raises TypeError
// and never converts. The const_cast is valid because the non-const version runs only on a column
// that is itself not const.
#define VELMORA_TYPED_ACCESS(name, T, wanted)                                            \
    const T &Column::name() const                                                        \
    {                                                                                    \
        if (auto p = std::get_if<T>(&data_)) return *p;                                  \
        wrongStorage(*this, wanted);                                                     \
    }                                                                                    \
    T &Column::name() { return const_cast<T &>(std::as_const(*this).name()); }

VELMORA_TYPED_ACCESS(f64, Array<double>, "float64")
VELMORA_TYPED_ACCESS(f32, Array<float>, "float32")
VELMORA_TYPED_ACCESS(i64, Array<std::int64_t>, "int64")
VELMORA_TYPED_ACCESS(b, Array<std::uint8_t>, "bool")
#undef VELMORA_TYPED_ACCESS

const std::vector<Scalar> &Column::obj() const
{
    // Must run before the storage is looked at: a compact column already has a cell vector, only
    // an empty one, and the lookup would succeed and return no rows.
    box();
    if (auto p = std::get_if<std::vector<Scalar>>(&data_)) return *p;
    wrongStorage(*this, "object");
}

std::vector<Scalar> &Column::obj()
{
    // A write may follow: from here on the cells are the column's values (the store
    // stays, unread, for threads that may be reading it still).
    box();
    if (auto p = std::get_if<std::vector<Scalar>>(&data_)) return *p;
    wrongStorage(*this, "object");
}

const Array<std::int64_t> &Column::ns() const
{
    // Returns the raw nanoseconds, in which a missing date is the value NaT; callers that compare
    // or compute have to test for it.
    if (auto p = std::get_if<DatetimeStorage>(&data_)) return p->ns;
    wrongStorage(*this, "datetime64[ns]");
}
Array<std::int64_t> &Column::ns() { return const_cast<Array<std::int64_t> &>(std::as_const(*this).ns()); }

const CategoricalStorage &Column::cat() const
{
    // Gives access to codes and categories together, since a code means nothing without its list.
    // Negative codes must be tested before they are used as an index.
    if (auto p = std::get_if<CategoricalStorage>(&data_)) return *p;
    wrongStorage(*this, "category");
}

namespace {

// A copy of v (an Array or a vector), made over row ranges on several threads for a
// large one, each range written first by its thread.
template <class V> auto copiedVector(const V &v)
{
    using T = typename V::value_type;
    // Plain values live in an Array, which can be created without being filled; Scalars stay in a
    // std::vector and need real assignments, so they skip this path.
    if constexpr (std::is_same_v<ColumnArray<T>, Array<T>>) {
        // A copy of plain values is nothing but memory traffic, and one thread cannot
        // have enough of it on its way to use the memory's bandwidth: from
        // kParallelCopyBytes on it goes to the threads in short ranges (a frame of ten
        // columns of 10^5 rows, whose sources are no longer in the caches, built in
        // about 0.5 ms instead of 0.8-1.1 ms; large arrays too, so that a thread
        // preempted on a busy machine holds back a short range only). Each range
        // stores past the caches, as a copy of the whole array would.
        const size_t bytes = v.size() * sizeof(T);
        if (bytes >= detail::kParallelCopyBytes && detail::canRunOnThreads()) {
            // The elements hold no values yet. The chunks below must cover every row exactly, or
            // the result would contain garbage.
            Array<T> out = Array<T>::unwritten(v.size());
            T *dst = out.data();
            const T *src = v.data();
            detail::forEachChunk(detail::workChunks(std::int64_t(v.size()), detail::copyRowsPerChunk<T>()),
                                 [dst, src](size_t, std::int64_t b, std::int64_t e) {
                                     detail::streamToFresh(dst + b, src + b, size_t(e - b) * sizeof(T));
                                 });
            return out;
        }
    }
    // Small inputs, and calls made where no threads may be started, are copied right here.
    if (!detail::rowParallel<T>(std::int64_t(v.size())) || !detail::canRunOnThreads()) {
        if constexpr (std::is_same_v<ColumnArray<T>, Array<T>>) {
            // On one thread too (a copy made inside a loop of the pool) the copy stores
            // past the caches from 256 KiB on: the new array's lines are then not read
            // before they are written.
            Array<T> out = Array<T>::unwritten(v.size());
            // With no elements there is nothing to copy, and the pointers may be null.
            if (!v.empty()) detail::copyToFresh(out.data(), v.data(), v.size() * sizeof(T));
            return out;
        } else {
            std::vector<T> out;
            out.reserve(v.size());
            // Placed between reserve and assign because the advice is of use only while the pages
            // have not been touched.
            detail::adviseHugePages(out.data(), v.size() * sizeof(T));
            out.assign(v.begin(), v.end());
            return out;
        }
    }
    const T *src = v.data();
    return detail::filledVector<T>(v.size(), [src](T *dst, size_t b, size_t e) {
        // Raw bytes may be copied only for trivially copyable types. A Scalar can hold a text with
        // a reference count, so each one has to be assigned.
        if constexpr (std::is_trivially_copyable_v<T>) detail::copyToFresh(dst + b, src + b, (e - b) * sizeof(T));
        else for (size_t i = b; i < e; ++i) dst[i] = src[i];
    });
}

// out[i] = v[pos[i]], or `fill` where pos[i] < 0 (when withFill).
template <class V> auto gathered(const V &v, std::span<const std::int64_t> pos, bool withFill, const typename V::value_type &fill)
{
    using T = typename V::value_type;
    // Positions are not checked from here on. Callers must have verified that each is below
    // v.size(), and that none is negative unless withFill is set: without it a -1 would index far
    // outside the array.
    const T *src = v.data();
    const std::int64_t *p = pos.data();
    // Rows taken from a column larger than the caches are mostly misses: each is asked
    // for some rows ahead, so that many are on their way at once.
    constexpr size_t ahead = 16;
    // Prefetching starts above 1 MiB of source data, which is more than 131072 values of 8 bytes;
    // for smaller sources the extra work per row is not worth it.
    const bool far = std::is_trivially_copyable_v<T> && v.size() * sizeof(T) > (size_t(1) << 20);
    return detail::filledVector<T>(pos.size(), [&, src, p](T *dst, size_t b, size_t e) {
        // A range of 16 rows or fewer skips this block, which also keeps e - ahead from falling
        // below b.
        if (far && e - b > ahead) {
            const size_t stop = e - ahead;
            for (size_t i = b; i < stop; ++i) {
                const std::int64_t q = p[i + ahead];
                // Row 0 stands in for a missing position, so that no address before the array is
                // formed. The prefetch is a hint and does not change the result.
                __builtin_prefetch(src + (q < 0 ? 0 : q));
                dst[i] = withFill && p[i] < 0 ? fill : src[size_t(p[i])];
            }
            // The last 16 rows have no row 16 places ahead to ask for; the plain loops below
            // finish them. For rows 0 to 99 this block covers 0 to 83 and leaves 84 to 99.
            b = stop;
        }
        if (withFill)
            for (size_t i = b; i < e; ++i) dst[i] = p[i] < 0 ? fill : src[size_t(p[i])];
        else
            for (size_t i = b; i < e; ++i) dst[i] = src[size_t(p[i])];
    });
}

// A storage of the same kind with every array copied (categories shared).
Column::Storage copiedStorage(const Column::Storage &s)
{
    // The categories can be shared because columns hold them as const; an edit to a copied column
    // changes its own codes only.
    return std::visit(
        [](const auto &v) -> Column::Storage {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DatetimeStorage>) return DatetimeStorage{copiedVector(v.ns)};
            else if constexpr (std::is_same_v<T, CategoricalStorage>)
                return CategoricalStorage{copiedVector(v.codes), v.categories};
            else return copiedVector(v);
        },
        s);
}

} // namespace

// Lets plain vectors use the same threaded copy as the columns.
Array<double> Column::copyOf(const std::vector<double> &v) { return copiedVector(v); }
Array<std::int64_t> Column::copyOf(const std::vector<std::int64_t> &v) { return copiedVector(v); }

Column::~Column()
{
    // A large object column lets go of its cells on several threads: each cell may hold
    // a text whose reference count is touched, which one thread does slowly.
    auto *cells = std::get_if<std::vector<Scalar>>(&data_);
    // A small column is left to the ordinary destructor of the vector, as are the other storages
    // and a column that has been moved from.
    if (!cells || !detail::rowParallel<Scalar>(std::int64_t(cells->size()))) return;
    // An exception must not leave a destructor, as that would end the program. Failing to start
    // threads costs only speed here.
    try {
        Scalar *v = cells->data();
        detail::forEachChunk(detail::workChunks(std::int64_t(cells->size()), detail::kObjectRowsPerThread),
                             [v](size_t, std::int64_t b, std::int64_t e) {
                                 for (std::int64_t i = b; i < e; ++i) v[i] = Scalar();
                             });
    } catch (...) {
        // The vector's own destructor releases whatever is left.
    }
}

// The result shares no array with this column. A compact column stays compact: its store is copied
// and no cells are made.
ColumnPtr Column::copy() const
{
    if (const TextStore *ts = textStore()) return compactTexts(*ts);
    return std::make_shared<Column>(copiedStorage(data_), dtype_);
}

// Builds a column with row pos[i] at place i. Positions may repeat and come in any order, and the
// dtype stays the same; with an empty pos the result is an empty column of that dtype.
ColumnPtr Column::take(std::span<const std::int64_t> pos) const
{
    // The only bounds check on this path, since gathered() does none.
    checkPositions(pos, size(), 0);
    // For a compact column only the codes are gathered, so no text is touched.
    if (const TextStore *ts = textStore()) return compactTexts(ts->withCodes(gathered(ts->codes(), pos, false, std::int32_t(-1))));
    return visit([&](const auto &v) -> ColumnPtr {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DatetimeStorage>) {
            return datetime(gathered(v.ns, pos, false, NaT));
        } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
            return category(gathered(v.codes, pos, false, std::int32_t(-1)), v.categories);
        } else {
            // The last argument is a filler that is never read, because withFill is false.
            return makeColumn(gathered(v, pos, false, typename T::value_type()), dtype_);
        }
    });
}

// Works like take(), but -1 marks a row with no source, which becomes missing. Anything below -1
// is an error. The dtype changes only if a missing row really occurs: int64 [10, 20] taken at [1,
// 0] stays int64, while [1, -1] gives float64 [20.0, NaN].
ColumnPtr Column::takeWithFill(std::span<const std::int64_t> pos) const
{
    const auto [lo, hi] = detail::extremes(pos);
    if (!pos.empty() && (lo < -1 || hi >= size())) outOfBounds(lo < -1 ? lo : hi, size());
    const bool needsFill = !pos.empty() && lo < 0;
    if (const TextStore *ts = textStore())
        return compactTexts(ts->withCodes(gathered(ts->codes(), pos, needsFill, std::int32_t(-1))));
    if (!needsFill) {
        return visit([&](const auto &v) -> ColumnPtr {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DatetimeStorage>) return datetime(gathered(v.ns, pos, false, NaT));
            else if constexpr (std::is_same_v<T, CategoricalStorage>)
                return category(gathered(v.codes, pos, false, std::int32_t(-1)), v.categories);
            else return makeColumn(gathered(v, pos, false, typename T::value_type()), dtype_);
        });
    }
    // Neither dtype has a missing value, so the whole column is converted before rows are picked.
    // The pointer keeps the converted column alive while src refers to it.
    const ColumnPtr base = (dtype_ == DType::Int64) ? astype(DType::Float64)
                           : (dtype_ == DType::Bool) ? astype(DType::Object)
                                                     : nullptr;
    const Column &src = base ? *base : *this;
    return src.visit([&](const auto &v) -> ColumnPtr {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DatetimeStorage>) {
            return datetime(gathered(v.ns, pos, true, NaT));
        } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
            return category(gathered(v.codes, pos, true, std::int32_t(-1)), v.categories);
        } else if constexpr (std::is_same_v<T, Array<double>> || std::is_same_v<T, Array<float>>) {
            using E = typename T::value_type;
            // The tag comes from src and not from this column: after the conversion above, the
            // values of an int64 column are float64.
            return makeColumn(gathered(v, pos, true, E(NAN)), src.dtype());
        } else if constexpr (std::is_same_v<T, std::vector<Scalar>>) {
            return object(gathered(v, pos, true, Scalar::nan()));
        } else {
            // Int64 and bool arrays were converted above, so no storage is left that could arrive
            // here.
            Q_UNREACHABLE();
            return nullptr;
        }
    });
}

// Keeps the rows whose byte in keep marks them, in their old order.
ColumnPtr Column::filter(std::span<const std::uint8_t> keep) const
{
    // Uses the shorter of column and mask, so rows without a mask byte are dropped and surplus
    // mask bytes are ignored.
    const std::int64_t n = std::min(size(), std::int64_t(keep.size()));
    const std::int64_t perThread = dtype_ == DType::Object ? detail::kObjectRowsPerThread : detail::kPlainRowsPerThread;
    if (const TextStore *ts = textStore()) {
        // A compact column carries the dtype Object, but what moves are plain codes, hence the row
        // limit for plain values and not perThread.
        const detail::MaskChunks chunks = detail::maskChunks(keep.data(), n, detail::kPlainRowsPerThread);
        return compactTexts(ts->withCodes(detail::compacted(ts->codes(), keep.data(), chunks)));
    }
    const detail::MaskChunks chunks = detail::maskChunks(keep.data(), n, perThread);
    return visit([&](const auto &v) -> ColumnPtr {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DatetimeStorage>) return datetime(detail::compacted(v.ns, keep.data(), chunks));
        else if constexpr (std::is_same_v<T, CategoricalStorage>)
            return category(detail::compacted(v.codes, keep.data(), chunks), v.categories);
        else return makeColumn(detail::compacted(v, keep.data(), chunks), dtype_);
    });
}

ColumnPtr Column::slice(std::int64_t start, std::int64_t count) const
{
    const std::int64_t n = size();
    // The start has to be clamped first, because n - start is the upper limit for the count and
    // must not be negative. With 5 rows, start 3 and count 10 become 3 and 2, giving rows 3 and 4.
    // A negative start becomes 0 and does not count from the end.
    start = std::clamp<std::int64_t>(start, 0, n);
    count = std::clamp<std::int64_t>(count, 0, n - start);
    std::vector<std::int64_t> pos(static_cast<size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) pos[size_t(i)] = start + i;
    return take(pos);
}

// Tells which dtype the column needs in order to hold v, without changing anything. trySet()
// writes only if the answer is the present dtype.
DType Column::typeToHold(const Scalar &v) const
{
    switch (dtype_) {
    case DType::Object: return DType::Object;
    case DType::Float64:
        return (v.isNumber() || v.isNone()) ? DType::Float64 : DType::Object;
    case DType::Float32:
        if (v.isNone()) return DType::Float32;
        if (v.isNumber()) {
            const double d = v.toDouble();
            // A number stays in float32 only if the trip there and back returns the same value:
            // 0.5 does, 0.1 does not and asks for float64. NaN needs its own test because it never
            // equals itself.
            return (std::isnan(d) || double(float(d)) == d) ? DType::Float32 : DType::Float64;
        }
        return DType::Object;
    case DType::Int64:
        if (v.isInt()) return DType::Int64;
        if (v.isNone()) return DType::Float64;
        if (v.isFloat()) {
            const double d = v.toDouble();
            // A whole float such as 3.0 fits an int64 column; 3.5, NaN and infinity ask for
            // float64. The size limit keeps the later cast to int64 within range.
            return (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) ? DType::Int64 : DType::Float64;
        }
        return DType::Object;
    case DType::Bool: return v.isBool() ? DType::Bool : DType::Object;
    case DType::Datetime:
        return (v.isTimestamp() || v.isNone() || (v.isFloat() && std::isnan(v.toDouble()))) ? DType::Datetime
                                                                                              : DType::Object;
    // Says Category for any value, even one that is not in the list, so trySet() has to check the
    // value itself.
    case DType::Category: return DType::Category;
    }
    return DType::Object;
}

// Writes v into row i, or returns false and leaves the column unchanged if its dtype cannot hold
// v. A caller can then convert with astype(typeToHold(v)) and set the value in the result.
// Category columns never return false: an unknown value raises TypeError.
bool Column::trySet(std::int64_t i, const Scalar &v)
{
    if (i < 0 || i >= size()) outOfBounds(i, size());
    // Handled before the general test, since typeToHold() would accept any value here.
    if (dtype_ == DType::Category) {
        auto &cs = std::get<CategoricalStorage>(data_);
        std::int64_t code = v.isMissing() ? -1 : cs.categories->indexOf(v);
        // A code of -1 has two sources, a missing value and a failed search. Only the second is an
        // error.
        if (code < 0 && !v.isMissing())
            throw TypeError("Cannot setitem on a Categorical with a new category, set the categories first");
        cs.codes[size_t(i)] = std::int32_t(code);
        return true;
    }
    if (typeToHold(v) != dtype_) return false;
    const size_t k = size_t(i);
    switch (dtype_) {
    case DType::Float64: f64()[k] = v.isNone() ? std::nan("") : v.toDouble(); break;
    case DType::Float32: f32()[k] = v.isNone() ? std::nanf("") : float(v.toDouble()); break;
    // The cast is exact, because typeToHold() has let through only whole floats of fitting size.
    case DType::Int64: i64()[k] = v.isInt() ? v.toInt() : std::int64_t(v.toDouble()); break;
    case DType::Bool: b()[k] = v.toBool(); break;
    // The non-const obj() makes the cells of a compact column before the write.
    case DType::Object: obj()[k] = v; break;
    case DType::Datetime: ns()[k] = v.isTimestamp() ? v.timestampNs() : NaT; break;
    default: return false;
    }
    return true;
}

// Converts the whole column into a new one and leaves this one unchanged, also when a cell cannot
// be converted and an exception is thrown.
ColumnPtr Column::astype(DType t) const
{
    // Even with nothing to convert the caller gets a column of its own, so changing the result
    // does not reach back here.
    if (t == dtype_) return copy();
    const size_t n = size_t(size());
    if (dtype_ == DType::Category) {
        // Work on the values themselves.
        const auto &cs = cat();
        std::vector<Scalar> vals(n);
        for (size_t i = 0; i < n; ++i)
            vals[i] = cs.codes[i] < 0 ? Scalar::nan() : cs.categories->values[size_t(cs.codes[i])];
        // fromScalars() picks a plain dtype for the values, never Category, so the second astype()
        // cannot come back to this branch. Categories of integers with a missing cell pass through
        // float64, and asking for int64 then raises ValueError because of the NaN.
        const ColumnPtr converted = Column::fromScalars(vals, DType::Object)->astype(t);
        // pandas converts the categories and takes them by code, a missing code giving NaN:
        // truth values with a missing cell become an object column that keeps it missing
        // (here the missing cells became True).
        if (t == DType::Bool && std::any_of(cs.codes.begin(), cs.codes.end(), [](std::int32_t c) { return c < 0; })) {
            std::vector<Scalar> out(n);
            for (size_t i = 0; i < n; ++i) out[i] = cs.codes[i] < 0 ? Scalar::nan() : converted->at(std::int64_t(i));
            return object(std::move(out));
        }
        return converted;
    }
    switch (t) {
    case DType::Float64: {
        std::vector<double> out(n);
        switch (dtype_) {
        case DType::Float32: for (size_t i = 0; i < n; ++i) out[i] = double(f32()[i]); break;
        case DType::Int64: for (size_t i = 0; i < n; ++i) out[i] = double(i64()[i]); break;
        case DType::Bool: for (size_t i = 0; i < n; ++i) out[i] = b()[i] ? 1.0 : 0.0; break;
        case DType::Object: for (size_t i = 0; i < n; ++i) out[i] = pyFloat(obj()[i]); break;
        case DType::Datetime: throw TypeError("Cannot cast DatetimeArray to dtype float64");
        default: break;
        }
        return float64(std::move(out));
    }
    case DType::Float32: {
        if (dtype_ == DType::Datetime) throw TypeError("Cannot cast DatetimeArray to dtype float32");
        // Other dtypes go through float64 first and so share its rules for texts, None and dates.
        // The pointer must stay in scope, as src refers into that column; it is null when this
        // column can be read directly.
        const ColumnPtr d = dtype_ == DType::Float64 ? nullptr : astype(DType::Float64);
        const auto &src = d ? d->f64() : f64();
        std::vector<float> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = float(src[i]);
        return float32(std::move(out));
    }
    case DType::Int64: {
        std::vector<std::int64_t> out(n);
        // Checks every value before converting any, so the cast at the end is defined. A
        // non-finite value anywhere is reported ahead of one that is out of range. The upper limit
        // is exclusive, because 2**63 is a double but not an int64. Fractions are cut toward zero.
        auto fromFloat = [&](auto const &v) {
            for (size_t i = 0; i < n; ++i)
                if (!std::isfinite(v[i])) throw ValueError("Cannot convert non-finite values (NA or inf) to integer");
            // A value beyond int64 is refused as Python's int() of such a cell is: NumPy's
            // cast gave -9223372036854775808 for 1e20 without a word (a warning in pandas).
            for (size_t i = 0; i < n; ++i)
                if (!(double(v[i]) >= -9.223372036854775808e18 && double(v[i]) < 9.223372036854775808e18))
                    throw ValueError(QStringLiteral("Cannot convert %1 to int64: it lies outside -2**63 to 2**63")
                                         .arg(Scalar(double(v[i])).repr()));
            for (size_t i = 0; i < n; ++i) out[i] = std::int64_t(v[i]);
        };
        switch (dtype_) {
        case DType::Float64: fromFloat(f64()); break;
        case DType::Float32: fromFloat(f32()); break;
        case DType::Bool: for (size_t i = 0; i < n; ++i) out[i] = b()[i]; break;
        case DType::Object: for (size_t i = 0; i < n; ++i) out[i] = pyInt(obj()[i]); break;
        case DType::Datetime: out = ns().toVector(); break;
        default: break;
        }
        return int64(std::move(out));
    }
    case DType::Bool: {
        std::vector<std::uint8_t> out(n);
        switch (dtype_) {
        // NaN differs from 0.0 and therefore becomes True.
        case DType::Float64: for (size_t i = 0; i < n; ++i) out[i] = f64()[i] != 0.0; break;
        case DType::Float32: for (size_t i = 0; i < n; ++i) out[i] = f32()[i] != 0.0f; break;
        case DType::Int64: for (size_t i = 0; i < n; ++i) out[i] = i64()[i] != 0; break;
        case DType::Object: for (size_t i = 0; i < n; ++i) out[i] = obj()[i].truthy(); break;
        case DType::Datetime: for (size_t i = 0; i < n; ++i) out[i] = ns()[i] != 0; break;
        default: break;
        }
        return boolean(std::move(out));
    }
    case DType::Object: {
        std::vector<Scalar> out(n);
        // Goes through at(), so float32 cells become doubles and dates become timestamp Scalars.
        for (size_t i = 0; i < n; ++i) out[i] = at(std::int64_t(i));
        return object(std::move(out));
    }
    case DType::Datetime: {
        std::vector<std::int64_t> out(n);
        switch (dtype_) {
        // Integers are already nanoseconds and are taken over unchanged.
        case DType::Int64: out = i64().toVector(); break;
        case DType::Float64:
        case DType::Float32:
            for (size_t i = 0; i < n; ++i) out[i] = toDatetimeNs(at(std::int64_t(i)), std::int64_t(i));
            break;
        case DType::Bool: throw TypeError("Cannot cast BooleanArray to dtype datetime64[ns]");
        case DType::Object:
            for (size_t i = 0; i < n; ++i) out[i] = toDatetimeNs(obj()[i], std::int64_t(i));
            break;
        default: break;
        }
        return datetime(std::move(out));
    }
    case DType::Category: {
        // Categories: the distinct present values, sorted when they can be ordered,
        // else in order of appearance.
        std::vector<Scalar> uniq;
        std::unordered_map<Scalar, std::int32_t, ScalarHash, ScalarSameLabel> seen;
        for (size_t i = 0; i < n; ++i) {
            if (isna(std::int64_t(i))) continue;
            Scalar v = at(std::int64_t(i));
            // Keeps the first occurrence of each value. The 0 is a placeholder: the real code is
            // known only after sorting. For ["b", "a", "b", NaN] this leaves "b", "a"; sorting
            // gives "a", "b", and the codes become 1, 0, 1, -1.
            if (seen.emplace(v, 0).second) uniq.push_back(std::move(v));
        }
        // Sorted on a copy: a comparison that throws half-way leaves the range it sorts
        // in an unspecified state (values moved out), so the values are only replaced
        // once the sort has finished.
        try {
            std::vector<Scalar> sorted = uniq;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Scalar &a, const Scalar &b) { return a.compare(b) < 0; });
            uniq = std::move(sorted);
        } catch (const TypeError &) {
        }
        auto cats = std::make_shared<Categories>();
        // Has to run before the next statement moves uniq away. It replaces the placeholders with
        // the final places.
        for (size_t i = 0; i < uniq.size(); ++i) seen[uniq[i]] = std::int32_t(i);
        cats->values = std::move(uniq);
        std::vector<std::int32_t> codes(n, -1);
        // at() finds every value here, because the first loop entered each one that is not
        // missing; missing rows keep the -1 they were created with.
        for (size_t i = 0; i < n; ++i)
            if (!isna(std::int64_t(i))) codes[i] = seen.at(at(std::int64_t(i)));
        return category(std::move(codes), std::move(cats));
    }
    }
    return copy();
}

// Takes dtype names, and "str", which is no dtype of its own: the result is an object column in
// which every cell is a text. None is written out as a word, so missing cells no longer count as
// missing afterwards.
ColumnPtr Column::astype(const QString &name) const
{
    if (name == u"str") {
        const size_t n = size_t(size());
        std::vector<Scalar> out(n);
        for (size_t i = 0; i < n; ++i) {
            const Scalar v = at(std::int64_t(i));
            out[i] = v.isNone() ? Scalar(QStringLiteral("None")) : Scalar(v.str());
        }
        return object(std::move(out));
    }
    return astype(dtypeFromName(name));
}

// Compares dtype, length and then each row. Two missing cells count as equal, whatever kind of
// missing value they are, so None matches NaN in object columns.
bool Column::equals(const Column &o) const
{
    if (dtype_ != o.dtype_ || size() != o.size()) return false;
    // Used only if both sides are compact; a mixed pair is compared row by row below, which reads
    // the compact side without making its cells.
    if (textStore() && o.textStore()) return textStore()->sameCells(*o.textStore());
    const std::int64_t n = size();
    for (std::int64_t i = 0; i < n; ++i) {
        const bool na = isna(i), ona = o.isna(i);
        if (na != ona) return false;
        if (na) continue;
        if (!at(i).sameLabel(o.at(i))) return false;
        // Equal labels are not enough: an integer 1 and a float 1.0 in object columns must count
        // as different.
        if (at(i).kind() != o.at(i).kind()) return false;
    }
    return true;
}

// Gives numbers for calculation and is stricter than astype(Float64) on object columns: a text
// such as "3" raises TypeError here, where astype() would parse it. Dates and categories are
// refused outright.
std::vector<double> Column::toDoubles() const
{
    switch (dtype_) {
    case DType::Float64: return f64().toVector();
    case DType::Object: {
        const size_t n = size_t(size());
        std::vector<double> out(n);
        for (size_t i = 0; i < n; ++i) {
            const Scalar &s = obj()[i];
            if (s.isNone()) out[i] = std::nan("");
            else if (s.isNumber() || s.isBool()) out[i] = s.toDouble();
            else throw TypeError(QStringLiteral("could not convert %1 to float").arg(s.repr()));
        }
        return out;
    }
    case DType::Datetime:
    case DType::Category:
        throw TypeError(QStringLiteral("a %1 column holds no numbers").arg(dtypeName()));
    default: {
        const ColumnPtr c = astype(DType::Float64);
        // The converted column was made for this call alone, so its array can be moved out without
        // harm to anyone.
        return std::move(c->f64()).toVector();
    }
    }
}

namespace {
// Shared by min() and max(). With skipna missing cells are passed over, and a column with nothing
// else gives a missing value; without it the first NaN or NaT found is the answer. An empty column
// raises ValueError in both cases.
Scalar extreme(const Column &c, bool skipna, bool wantMax)
{
    const std::int64_t n = c.size();
    if (n == 0)
        throw ValueError(QStringLiteral("zero-size array to reduction operation %1 which has no identity")
                             .arg(skipna ? (wantMax ? "fmax" : "fmin") : (wantMax ? "maximum" : "minimum")));
    auto better = [wantMax](auto a, auto b) { return wantMax ? (a > b) : (a < b); };
    switch (c.dtype()) {
    case DType::Float64:
    case DType::Float32: {
        // float64 is read in place; float32 through a converted copy.
        const Array<double> converted = c.dtype() == DType::Float32 ? Array<double>(c.toDoubles()) : Array<double>();
        const Array<double> &v = c.dtype() == DType::Float64 ? c.f64() : converted;
        bool found = false;
        double best = 0;
        for (double d : v) {
            if (std::isnan(d)) {
                if (!skipna) return Scalar::nan();
                continue;
            }
            // The found flag is needed because best starts at 0: without it the maximum of -3 and
            // -1 would come out as 0.
            if (!found || better(d, best)) { best = d; found = true; }
        }
        return found ? Scalar(best) : Scalar::nan();
    }
    case DType::Int64: {
        const auto &v = c.i64();
        // Reading the first element is valid since the empty column was refused above.
        std::int64_t best = v[0];
        for (std::int64_t x : v) if (better(x, best)) best = x;
        return Scalar(best);
    }
    case DType::Bool: {
        const auto &v = c.b();
        std::uint8_t best = v[0];
        for (std::uint8_t x : v) if (better(x, best)) best = x;
        return Scalar(bool(best));
    }
    case DType::Datetime: {
        bool found = false;
        std::int64_t best = 0;
        for (std::int64_t x : c.ns()) {
            if (x == NaT) {
                if (!skipna) return Scalar::nat();
                continue;
            }
            if (!found || better(x, best)) { best = x; found = true; }
        }
        return found ? Scalar::timestamp(best) : Scalar::nat();
    }
    // Object and category columns compare the values themselves, so the order of the category list
    // plays no part.
    default: {
        bool found = false;
        Scalar best;
        for (std::int64_t i = 0; i < n; ++i) {
            Scalar v = c.at(i);
            if (v.isMissing() && !v.isNone()) {
                if (!skipna) return v;
                continue;
            }
            // Without skipna a None is not returned at once as NaN is, but goes on to compare()
            // like any other value.
            if (v.isNone() && skipna) continue;
            if (!found) { best = std::move(v); found = true; continue; }
            const int cmp = v.compare(best);
            // A strict comparison, so among equal values the first one is kept.
            if (wantMax ? cmp > 0 : cmp < 0) best = std::move(v);
        }
        return found ? best : Scalar::nan();
    }
    }
}
} // namespace

Scalar Column::max(bool skipna) const { return extreme(*this, skipna, true); }
Scalar Column::min(bool skipna) const { return extreme(*this, skipna, false); }

} // namespace velmora::frame
