#pragma once
// A column: one contiguous typed array. Numeric columns hold plain arrays (frame::Array,
// no object per cell); object columns hold one Scalar per cell; datetime64[ns] columns int64
// nanoseconds with NaT; category columns int32 codes (-1 missing) into a shared,
// immutable table of categories.
//
// An object column of texts may instead be held compactly (a TextStore: UTF-8 texts and a
// code per cell), as the text reader makes them. It keeps its dtype "object" and answers
// size, cells, missing values, copy, take, filter, slice and equals from the store; any
// other read of its storage (obj(), storage(), visit()) first makes the Scalar cells,
// once, behind a lock, so that threads reading one column together all see the whole
// vector; from then on every read goes to the cells, so writes through the non-const
// accessors (from one thread, as for every column) are seen by all.
//
// Columns are held by shared pointer. Frames, series and indexes that share a column
// see each other's cell writes (pandas' views); every operation that derives rows
// (take, filter, astype, sort) builds a new column and never writes into its input.
#include "frame/array.h"
#include "frame/dtype.h"
#include "frame/scalar.h"
#include "frame/textstore.h"

#include <atomic>
#include <mutex>

#include <cstdint>
#include <memory>
#include <variant>
#include <span>
#include <vector>

namespace velmora::frame {

struct Categories {
    std::vector<Scalar> values;   // unique, in category order
    bool ordered = false;
    std::int64_t indexOf(const Scalar &v) const;   // -1 when absent
};

struct DatetimeStorage {
    Array<std::int64_t> ns;   // NaT = INT64_MIN
};

struct CategoricalStorage {
    Array<std::int32_t> codes;   // -1 = missing
    std::shared_ptr<const Categories> categories;
};

class Column;
using ColumnPtr = std::shared_ptr<Column>;

class Column {
public:
    using Storage = std::variant<Array<double>, Array<float>, Array<std::int64_t>, Array<std::uint8_t>,
                                 std::vector<Scalar>, DatetimeStorage, CategoricalStorage>;

    // A std::vector given up (moved in) becomes the column's array as it is.
    static ColumnPtr float64(Array<double> v);
    static ColumnPtr float32(Array<float> v);
    static ColumnPtr int64(Array<std::int64_t> v);
    static ColumnPtr boolean(Array<std::uint8_t> v);
    static ColumnPtr object(std::vector<Scalar> v);
    static ColumnPtr datetime(Array<std::int64_t> ns);
    static ColumnPtr category(Array<std::int32_t> codes, std::shared_ptr<const Categories> cats);
    static ColumnPtr texts(const QStringList &v);
    // An object column held as the store holds it.
    static ColumnPtr compactTexts(TextStore store);
    // Infers the type as pandas does for a list: all bools -> bool, all ints -> int64,
    // ints/floats with None or NaN -> float64, timestamps with None/NaN/NaT ->
    // datetime64[ns], anything else -> object. An empty list gives `whenEmpty`.
    static ColumnPtr fromScalars(const std::vector<Scalar> &v, DType whenEmpty = DType::Object);
    // n copies of one value, in the type that holds it (None and NaN give float64).
    static ColumnPtr full(std::int64_t n, const Scalar &value);
    // n missing values of a type (NaN, NaT, None or the missing code).
    static ColumnPtr missing(std::int64_t n, DType t = DType::Float64);
    static ColumnPtr empty(DType t);

    explicit Column(Storage s, DType t);
    explicit Column(TextStore texts);
    Column(const Column &o);
    Column(Column &&o) noexcept;
    Column &operator=(const Column &o);
    Column &operator=(Column &&o) noexcept;
    ~Column();

    // A copy of a vector of plain values; a large one goes into memory advised to take
    // huge pages, and a long one is copied over row ranges on several threads, each
    // writing (and so faulting in) the pages of its ranges first.
    static Array<double> copyOf(const std::vector<double> &v);
    static Array<std::int64_t> copyOf(const std::vector<std::int64_t> &v);

    DType dtype() const { return dtype_; }
    QString dtypeName() const { return frame::dtypeName(dtype_); }
    std::int64_t size() const;

    // Cell i; IndexError outside 0..size()-1 (as every positional access here).
    Scalar at(std::int64_t i) const;
    bool isna(std::int64_t i) const;
    void orIsna(std::vector<std::uint8_t> &mask) const;   // mask[i] |= isna(i)
    // The same for the rows [begin, end) only (mask already holds size() entries).
    void orIsna(std::vector<std::uint8_t> &mask, std::int64_t begin, std::int64_t end) const;
    std::vector<std::uint8_t> isnaMask() const;
    bool hasMissing() const;

    // Typed storage; TypeError when the column has another type.
    const Array<double> &f64() const;
    Array<double> &f64();
    const Array<float> &f32() const;
    Array<float> &f32();
    const Array<std::int64_t> &i64() const;
    Array<std::int64_t> &i64();
    const Array<std::uint8_t> &b() const;
    Array<std::uint8_t> &b();
    const std::vector<Scalar> &obj() const;
    std::vector<Scalar> &obj();
    // The compact store of an object column of texts while its cells are read from it;
    // null once the Scalar cells are made (or for any other column).
    const TextStore *textStore() const
    {
        return texts_ && !boxed_.load(std::memory_order_acquire) ? texts_.get() : nullptr;
    }
    const Array<std::int64_t> &ns() const;
    Array<std::int64_t> &ns();
    const CategoricalStorage &cat() const;

    const Storage &storage() const
    {
        box();
        return data_;
    }
    template <class F> decltype(auto) visit(F &&f) const
    {
        box();
        return std::visit(std::forward<F>(f), data_);
    }

    ColumnPtr copy() const;
    // Rows at the given positions (each 0 <= p < size(), else IndexError).
    ColumnPtr take(std::span<const std::int64_t> positions) const;
    ColumnPtr take(const std::vector<std::int64_t> &positions) const { return take(std::span(positions)); }
    // As take, -1 giving a missing value; int64 becomes float64 and bool object when a
    // missing value is needed (as pandas' reindex does).
    ColumnPtr takeWithFill(std::span<const std::int64_t> positions) const;
    ColumnPtr takeWithFill(const std::vector<std::int64_t> &positions) const { return takeWithFill(std::span(positions)); }
    ColumnPtr filter(std::span<const std::uint8_t> keep) const;
    ColumnPtr slice(std::int64_t start, std::int64_t count) const;

    // Cell write in place when this type holds the value; false when it does not
    // (then typeToHold tells the type to upcast to). Category columns raise TypeError
    // for a value outside their categories.
    bool trySet(std::int64_t i, const Scalar &v);
    DType typeToHold(const Scalar &v) const;

    // pandas' astype: float <-> int (int refuses NaN/inf: ValueError "Cannot convert
    // non-finite values (NA or inf) to integer"; fractions are cut toward zero),
    // object -> numbers by Python's int()/float() of each cell (ValueError/TypeError
    // with Python's messages), anything -> bool by truth value, -> object boxing each
    // value, -> datetime64[ns] (numbers as ns, texts parsed; ValueError for a text
    // that is no date), -> category (sorted distinct values).
    ColumnPtr astype(DType t) const;
    // astype by name; "str" gives object texts made with str() (missing NaN: "nan").
    ColumnPtr astype(const QString &name) const;

    // Same type and values (missing values equal each other).
    bool equals(const Column &o) const;
    // Numbers (and bools) as doubles, missing as NaN; TypeError for other types.
    std::vector<double> toDoubles() const;

    // Largest/smallest value. skipna false: a NaN propagates (NumPy's max); skipna
    // true: missing values are ignored and an all-missing column gives NaN (nanmax).
    // ValueError for an empty column; TypeError for values that cannot be ordered.
    Scalar max(bool skipna) const;
    Scalar min(bool skipna) const;

private:
    // Makes the Scalar cells of a compact column, once (see the top of this file).
    void box() const
    {
        if (texts_ && !boxed_.load(std::memory_order_acquire))
            boxSlow();
    }
    void boxSlow() const;
    bool holdsCells() const { return !texts_ || boxed_.load(std::memory_order_acquire); }

    DType dtype_;
    mutable Storage data_;   // written by box() alone while the column is const
    std::shared_ptr<const TextStore> texts_;
    mutable std::atomic<bool> boxed_{false};
    mutable std::mutex boxing_;
};

// Stable sort permutation of one column, missing values last in either direction;
// equal keys keep their order. Numeric and datetime keys use a radix sort; object
// keys compare as Python does (TypeError for mixed kinds).
std::vector<std::int64_t> argsortStable(const Column &c, bool ascending);
// Stable permutation for several keys, the first varying slowest.
std::vector<std::int64_t> lexsortStable(const std::vector<const Column *> &keys,
                                        const std::vector<bool> &ascending);
// Reorders an existing permutation stably by one more key (used by lexsortStable).
void stableSortBy(const Column &key, bool ascending, std::vector<std::int64_t> &perm);

} // namespace velmora::frame
