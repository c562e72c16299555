/*
 * Implements a labelled column, whose values, index and name live together in one State, and the
 * adapter that turns a scalar, an array, a series or nothing into a column of a wanted length. The
 * rule throughout is that the index has as many entries as the values; the constructor, setIndex
 * and setValues each check it. Selections, sorting and type conversions build a new Series through
 * that constructor, while the setters and the in-place dropna replace parts of the existing State.
 */
#include "frame/series.h"

#include "core/errors.h"

#include <cmath>

namespace velmora::frame {

// The size is read from values alone, so code that changes the number of rows must replace values
// and index together.
struct Series::State {
    ColumnPtr values;
    Index index;
    Scalar name;
};

// A zero-dimensional array acts as a scalar that can be repeated to any length. Shape (3, 1) is
// accepted as a column of three values; shape (1, 3) is refused.
ColumnInput::ColumnInput(const NDArray &a)
{
    if (a.ndim() == 0) {
        scalar_ = a.at(0);
        isScalar_ = true;
    } else if (a.ndim() == 1 || (a.ndim() == 2 && a.cols() == 1)) {
        column_ = a.flatPtr();
    } else {
        throw ValueError(QStringLiteral("Expected a 1D array, got an array with shape %1").arg(a.shapeText()));
    }
}

ColumnInput::ColumnInput(const Series &s) : series_(std::make_shared<Series>(s)) {}

// Returns -1 for a scalar or an absent value, which have no length of their own; the caller then
// has to choose one for materialize.
std::int64_t ColumnInput::length() const
{
    if (series_) return series_->size();
    if (column_) return column_->size();
    return -1;
}

ColumnPtr ColumnInput::materialize(std::int64_t n, const Index *index) const
{
    if (isScalar_) return Column::full(n, scalar_);
    if (isNone()) return Column::missing(n);
    if (series_) {
        // Different labels mean alignment by label instead of position: the result follows the
        // order of the target index. Lengths are compared only when no index is given or the
        // labels already agree.
        if (index && !series_->index().equals(*index)) {
            std::vector<Scalar> labels = index->toList();
            return series_->values().takeWithFill(series_->index().positionsOf(labels, nullptr));
        }
        if (series_->size() != n)
            throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)").arg(series_->size()).arg(n));
        return series_->column();
    }
    if (column_->size() != n)
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)").arg(column_->size()).arg(n));
    // Hands out the held column itself, not a copy, just as the series branch does.
    return column_;
}

Series::Series() : Series(Column::empty(DType::Float64)) {}

Series::Series(ColumnPtr values, std::optional<Index> index, Scalar name) : d_(std::make_shared<State>())
{
    d_->values = values ? std::move(values) : Column::empty(DType::Float64);
    // Must follow the assignment of values, because the default labels 0 to n-1 take their count
    // from it.
    d_->index = index ? std::move(*index) : Index::range(d_->values->size());
    d_->name = std::move(name);
    if (d_->index.size() != d_->values->size())
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)")
                             .arg(d_->values->size()).arg(d_->index.size()));
}

// An absent value gives an empty series, whereas a scalar gives one row, even if that scalar is
// itself missing. A series input comes back with its own labels and name.
Series Series::from(const ColumnInput &values)
{
    if (const Series *s = values.series()) return *s;
    if (values.isNone()) return Series();
    if (values.isScalar()) return Series(Column::full(1, values.scalar()));
    return Series(values.materialize(values.length()));
}

std::int64_t Series::size() const { return d_->values->size(); }
DType Series::dtype() const { return d_->values->dtype(); }
QString Series::dtypeName() const { return d_->values->dtypeName(); }
const Column &Series::values() const { return *d_->values; }
ColumnPtr Series::column() const { return d_->values; }
const Index &Series::index() const { return d_->index; }

void Series::setIndex(Index ix)
{
    if (ix.size() != size())
        throw ValueError(QStringLiteral("Length mismatch: Expected axis has %1 elements, new values have %2 elements")
                             .arg(size()).arg(ix.size()));
    d_->index = std::move(ix);
}

const Scalar &Series::name() const { return d_->name; }
void Series::setName(Scalar n) { d_->name = std::move(n); }

Scalar Series::iat(std::int64_t i) const
{
    // Negative positions count from the end: with three rows, -1 becomes 2, while -4 becomes -1
    // and is rejected below.
    if (i < 0) i += size();
    if (i < 0 || i >= size())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(size()));
    return d_->values->at(i);
}

void Series::setIat(std::int64_t i, const Scalar &v)
{
    if (i < 0) i += size();
    if (i < 0 || i >= size())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(size()));
    // The write goes into the existing column when its type can hold the value. Otherwise a
    // converted column receives the value and then replaces the old one, which keeps its contents
    // for other holders.
    if (d_->values->trySet(i, v)) return;
    ColumnPtr up = d_->values->astype(d_->values->typeToHold(v));
    up->trySet(i, v);
    d_->values = std::move(up);
}

// Takes a label, not a position, so -1 is looked up in the index and does not mean the last row.
Scalar Series::loc(const Scalar &label) const { return d_->values->at(d_->index.getLoc(label)); }

void Series::setValues(ColumnPtr values)
{
    // A null column is refused even for an empty series and is reported as length 0.
    if (!values || values->size() != d_->index.size())
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)")
                             .arg(values ? values->size() : 0).arg(d_->index.size()));
    d_->values = std::move(values);
}

// A shallow copy shares the column object, so a later setIat that needs no type change is seen
// through both series.
Series Series::copy(bool deep) const
{
    return Series(deep ? d_->values->copy() : d_->values, d_->index, d_->name);
}

std::vector<std::uint8_t> Series::isna() const { return d_->values->isnaMask(); }

Series Series::dropna() const
{
    std::vector<std::uint8_t> keep = isna();
    // Turns the mask of missing rows into the mask of rows to keep, as filter expects.
    for (auto &k : keep) k = !k;
    return filter(keep);
}

void Series::dropna(Inplace)
{
    // The filtered result is complete before anything is assigned, so an exception while building
    // it leaves this series as it was. The name stays untouched.
    Series r = dropna();
    d_->values = r.d_->values;
    d_->index = r.d_->index;
}

// Values and labels are picked with the same positions, so each row keeps its label; sort_values
// relies on this to carry the labels along.
Series Series::take(const std::vector<std::int64_t> &positions) const
{
    return Series(d_->values->take(positions), d_->index.take(positions), d_->name);
}

Series Series::filter(std::span<const std::uint8_t> keep) const
{
    if (std::int64_t(keep.size()) != size())
        throw ValueError(QStringLiteral("Item wrong length %1 instead of %2.").arg(keep.size()).arg(size()));
    return Series(d_->values->filter(keep), d_->index.filter(keep), d_->name);
}

Series Series::sort_values(bool ascending) const { return take(argsortStable(*d_->values, ascending)); }

Series Series::astype(DType t) const { return Series(d_->values->astype(t), d_->index, d_->name); }
Series Series::astype(const QString &name) const { return Series(d_->values->astype(name), d_->index, d_->name); }

NDArray Series::to_numpy() const { return NDArray::vector(d_->values); }

Scalar Series::max(bool skipna) const
{
    // An empty series answers NaN whatever its type, without asking the column.
    if (size() == 0) return Scalar::nan();
    return d_->values->max(skipna);
}

Scalar Series::min(bool skipna) const
{
    if (size() == 0) return Scalar::nan();
    return d_->values->min(skipna);
}

QString Series::toString() const
{
    QStringList labels = d_->index.toStringList();
    int lw = 0;
    // The longest label sets the width: beside a label of three characters, a one-character label
    // gets two spaces of padding before the four-space gap.
    for (const QString &l : labels) lw = std::max(lw, int(l.size()));
    QStringList lines;
    for (std::int64_t i = 0; i < size(); ++i) {
        const Scalar v = d_->values->at(i);
        // A float NaN is spelled NaN here instead of taking the text of str().
        const QString text = v.isFloat() && std::isnan(v.toDouble()) ? QStringLiteral("NaN") : v.str();
        lines << labels[qsizetype(i)].leftJustified(lw) + QStringLiteral("    ") + text;
    }
    QString tail;
    // Without a name the last line holds only the dtype.
    if (!d_->name.isNone()) tail = QStringLiteral("Name: %1, ").arg(d_->name.str());
    lines << tail + QStringLiteral("dtype: %1").arg(dtypeName());
    return lines.join(u'\n');
}

} // namespace velmora::frame
