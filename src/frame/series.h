#pragma once
// Series: one labelled column, a cheap handle to shared state as a Python object is.
// Copying a Series handle aliases it (both handles see every change, in-place dropna
// included); copy() makes an independent series. A series taken from a frame column
// shares that column's storage: a cell write that the column's type can hold goes
// through to the frame (pandas' view); a write that needs another type upcasts this
// series alone and detaches it from the frame, as pandas does.
#include "frame/column.h"
#include "frame/index.h"
#include "frame/ndarray.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace velmora::frame {

// Tag for the in-place forms of operations (pandas' inplace=True).
struct Inplace {};
inline constexpr Inplace inplace{};

class Series;

// Anything that becomes the values of one column: nothing (missing values), one value
// (repeated in every row), a list, a typed array, a 1-D NDArray or a Series (aligned
// by row label where a frame takes it).
class ColumnInput {
public:
    ColumnInput() = default;
    ColumnInput(std::nullptr_t) {}
    ColumnInput(const Scalar &v) : scalar_(v), isScalar_(true) {}
    ColumnInput(double v) : ColumnInput(Scalar(v)) {}
    ColumnInput(bool v) : ColumnInput(Scalar(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    ColumnInput(T v) : ColumnInput(Scalar(v)) {}
    ColumnInput(const char *v) : ColumnInput(Scalar(v)) {}
    ColumnInput(const QString &v) : ColumnInput(Scalar(v)) {}
    ColumnInput(std::vector<double> &&v) : column_(Column::float64(std::move(v))) {}
    ColumnInput(std::vector<std::int64_t> &&v) : column_(Column::int64(std::move(v))) {}
    // Copies (large ones into memory given huge pages, see Column::copyOf).
    ColumnInput(const std::vector<double> &v) : column_(Column::float64(Column::copyOf(v))) {}
    ColumnInput(const std::vector<std::int64_t> &v) : column_(Column::int64(Column::copyOf(v))) {}
    ColumnInput(const std::vector<Scalar> &v) : column_(Column::fromScalars(v, DType::Float64)) {}
    ColumnInput(const QStringList &v) : column_(Column::texts(v)) {}
    ColumnInput(ColumnPtr c) : column_(std::move(c)) {}
    ColumnInput(const NDArray &a);
    ColumnInput(const Series &s);

    bool isNone() const { return !isScalar_ && !column_ && !series_; }
    bool isScalar() const { return isScalar_; }
    const Scalar &scalar() const { return scalar_; }
    const Series *series() const { return series_.get(); }
    // Number of values, -1 for nothing or a single value.
    std::int64_t length() const;
    // The values for n rows. A single value is repeated, nothing gives NaN; a Series is
    // aligned by label to `index` when given (labels it lacks give missing values); a
    // list of another length raises ValueError "Length of values (k) does not match
    // length of index (n)". The result may share storage with the input.
    ColumnPtr materialize(std::int64_t n, const Index *index = nullptr) const;

private:
    Scalar scalar_;
    bool isScalar_ = false;
    ColumnPtr column_;
    std::shared_ptr<Series> series_;
};

class Series {
public:
    Series();   // empty float64 series
    explicit Series(ColumnPtr values, std::optional<Index> index = {}, Scalar name = {});
    // A new series from a list or array (labelled 0..n-1) or a copy-free wrap of a
    // Series given (the same object).
    static Series from(const ColumnInput &values);

    std::int64_t size() const;
    DType dtype() const;
    QString dtypeName() const;
    const Column &values() const;
    ColumnPtr column() const;
    const Index &index() const;
    void setIndex(Index ix);   // ValueError on a length mismatch
    const Scalar &name() const;
    void setName(Scalar n);

    // Positional access; IndexError "index 5 is out of bounds for axis 0 with size 3".
    Scalar iat(std::int64_t i) const;
    void setIat(std::int64_t i, const Scalar &v);
    // Label access; KeyError.
    Scalar loc(const Scalar &label) const;
    // Replaces the values (keeps the name); ValueError when the length differs from the index.
    void setValues(ColumnPtr values);

    Series copy(bool deep = true) const;
    std::vector<std::uint8_t> isna() const;
    Series dropna() const;
    void dropna(Inplace);
    Series take(const std::vector<std::int64_t> &positions) const;
    Series filter(std::span<const std::uint8_t> keep) const;
    Series sort_values(bool ascending = true) const;
    Series astype(DType t) const;
    Series astype(const QString &name) const;
    NDArray to_numpy() const;
    // pandas' max/min: missing values skipped by default.
    Scalar max(bool skipna = true) const;
    Scalar min(bool skipna = true) const;

    bool isSameObject(const Series &o) const { return d_ == o.d_; }
    bool sharesValuesWith(const Series &o) const { return column() == o.column(); }
    QString toString() const;

private:
    struct State;
    std::shared_ptr<State> d_;
};

} // namespace velmora::frame
