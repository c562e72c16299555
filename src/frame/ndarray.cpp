/*
 * Stores an array as a shape plus one flat column in row-major order, and turns row and column
 * indices into positions in it. The factories all end in the constructor that takes a shape and a
 * column, which rejects a column whose length differs from the product of the shape. The two-index
 * accessors rely on that check: once an index lies within the shape, its flat position lies within
 * the column.
 */
#include "frame/ndarray.h"

#include "core/errors.h"

namespace velmora::frame {

// The shape is one dimension of length 0, not an empty shape, which would count as one element and
// disagree with the empty column.
NDArray::NDArray() : shape_{0}, flat_(Column::empty(DType::Float64)) {}

NDArray::NDArray(std::vector<std::int64_t> shape, ColumnPtr flat) : shape_(std::move(shape)), flat_(std::move(flat))
{
    // Must come before the size check and the accessors, which dereference flat_ without testing
    // it.
    if (!flat_) flat_ = Column::empty(DType::Float64);
    if (size() != flat_->size())
        throw ValueError(QStringLiteral("cannot reshape array of size %1 into shape %2").arg(flat_->size()).arg(shapeText()));
}

std::int64_t NDArray::size() const
{
    // Starting at 1 gives an empty shape one element, as scalar() needs; a zero dimension makes
    // the whole product 0.
    std::int64_t n = 1;
    for (std::int64_t d : shape_) n *= d;
    return n;
}

NDArray NDArray::scalar(const Scalar &v) { return NDArray({}, Column::full(1, v)); }

NDArray NDArray::vector(std::vector<double> v)
{
    // Read the length before the move, which may leave v empty.
    const std::int64_t n = std::int64_t(v.size());
    return NDArray({n}, Column::float64(std::move(v)));
}

NDArray NDArray::vector(ColumnPtr c)
{
    const std::int64_t n = c ? c->size() : 0;
    return NDArray({n}, std::move(c));
}

NDArray NDArray::matrix(std::int64_t rows, std::int64_t cols, std::vector<double> rowMajor)
{
    return NDArray({rows, cols}, Column::float64(std::move(rowMajor)));
}

NDArray NDArray::fromRows(const std::vector<std::vector<double>> &rows)
{
    const std::int64_t r = std::int64_t(rows.size());
    // The first row sets the width the others must match; no rows at all gives shape (0, 0).
    const std::int64_t c = rows.empty() ? 0 : std::int64_t(rows.front().size());
    std::vector<double> flat;
    flat.reserve(size_t(r * c));
    for (const auto &row : rows) {
        if (std::int64_t(row.size()) != c)
            throw ValueError("setting an array element with a sequence. The requested array has an inhomogeneous shape after 1 dimensions.");
        flat.insert(flat.end(), row.begin(), row.end());
    }
    return matrix(r, c, std::move(flat));
}

NDArray NDArray::textRows(const std::vector<std::vector<Scalar>> &rows, int width)
{
    const std::int64_t r = std::int64_t(rows.size());
    const std::int64_t c = rows.empty() ? 0 : std::int64_t(rows.front().size());
    std::vector<Scalar> flat;
    flat.reserve(size_t(r * c));
    for (const auto &row : rows) {
        if (std::int64_t(row.size()) != c)
            throw ValueError("setting an array element with a sequence. The requested array has an inhomogeneous shape after 1 dimensions.");
        for (const Scalar &v : row) {
            flat.emplace_back(cutText(v.str(), width));
        }
    }
    return NDArray({r, c}, Column::object(std::move(flat)));
}

QString NDArray::cutText(QString s, int width)
{
    // Counts UTF-16 units and code points side by side. For a letter, a surrogate pair and a
    // letter with width 2, units goes 1, then 3, so the pair is kept whole. A high surrogate at
    // the very end counts as one unit, which keeps units within the text.
    qsizetype units = 0;
    int points = 0;
    while (units < s.size() && points < width) {
        units += (s[units].isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
        ++points;
    }
    s.truncate(units);
    return s;
}

Scalar NDArray::at(std::int64_t r, std::int64_t c) const
{
    if (ndim() != 2) throw IndexError(QStringLiteral("too many indices for array: array is %1-dimensional, but 2 were indexed").arg(ndim()));
    if (r < 0 || r >= rows())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(r).arg(rows()));
    if (c < 0 || c >= cols())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 1 with size %2").arg(c).arg(cols()));
    // Row-major position: in a 2 x 3 array, (1, 2) is 1 * 3 + 2 = 5.
    return flat_->at(r * cols() + c);
}

ColumnPtr NDArray::column(std::int64_t c) const
{
    if (ndim() == 1 && c == 0) return flat_;   // a 1-D array is one column
    if (ndim() != 2) throw IndexError(QStringLiteral("too many indices for array: array is %1-dimensional, but 2 were indexed").arg(ndim()));
    const std::int64_t r = rows(), nc = cols();
    if (c < 0 || c >= nc)
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 1 with size %2").arg(c).arg(nc));
    std::vector<std::int64_t> pos(static_cast<size_t>(r));
    // Entries of one column lie nc apart: column 1 of a 2 x 3 array takes positions 1 and 4.
    for (std::int64_t i = 0; i < r; ++i) pos[size_t(i)] = i * nc + c;
    return flat_->take(pos);
}

QString NDArray::shapeText() const
{
    QStringList parts;
    for (std::int64_t d : shape_) parts << QString::number(d);
    // One dimension is written like a Python one-element tuple, "(3,)"; an empty shape falls
    // through to "()".
    if (parts.size() == 1) return QStringLiteral("(%1,)").arg(parts[0]);
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

} // namespace velmora::frame
