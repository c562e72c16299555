#pragma once
// A NumPy-like array: a shape and one typed flat column in row-major order. It is what
// frames and series hand out as `values`/`to_numpy`, and one of the inputs a frame can
// be built from. Arrays are immutable values (the flat column is shared, never written).
#include "frame/column.h"

#include <QStringList>

#include <vector>

namespace velmora::frame {

class NDArray {
public:
    NDArray();   // 1-D, empty, float64
    NDArray(std::vector<std::int64_t> shape, ColumnPtr flat);

    // 0-d array holding one value (a "bare scalar").
    static NDArray scalar(const Scalar &v);
    static NDArray vector(std::vector<double> v);
    static NDArray vector(ColumnPtr c);
    // rows x cols doubles given row by row.
    static NDArray matrix(std::int64_t rows, std::int64_t cols, std::vector<double> rowMajor);
    // Rows of equal length; ValueError for ragged rows.
    static NDArray fromRows(const std::vector<std::vector<double>> &rows);
    // A fixed-width text array (NumPy "U<width>"): each entry becomes its str() cut to
    // `width` characters (code points), as np.array(rows, dtype="U20") does.
    static NDArray textRows(const std::vector<std::vector<Scalar>> &rows, int width);
    // A text cut to its first `width` characters (code points: a surrogate pair is one),
    // as one entry of a NumPy "U<width>" array holds it.
    static QString cutText(QString s, int width);

    int ndim() const { return int(shape_.size()); }
    const std::vector<std::int64_t> &shape() const { return shape_; }
    std::int64_t size() const;
    std::int64_t rows() const { return shape_.empty() ? 1 : shape_[0]; }
    std::int64_t cols() const { return shape_.size() < 2 ? 1 : shape_[1]; }
    DType dtype() const { return flat_->dtype(); }
    QString dtypeName() const { return flat_->dtypeName(); }
    const Column &flat() const { return *flat_; }
    ColumnPtr flatPtr() const { return flat_; }

    // Flat and (row, column) access; IndexError outside the array.
    Scalar at(std::int64_t i) const { return flat_->at(i); }
    Scalar at(std::int64_t r, std::int64_t c) const;
    // Column c of a 2-D array as a new column (row r of a 1-D array for c == 0).
    ColumnPtr column(std::int64_t c) const;
    std::vector<double> toDoubles() const { return flat_->toDoubles(); }

    // NumPy's max/min (a NaN propagates) and nanmax/nanmin (missing values ignored;
    // NaN when all are missing); ValueError when empty.
    Scalar max() const { return flat_->max(false); }
    Scalar min() const { return flat_->min(false); }
    Scalar nanmax() const { return flat_->max(true); }
    Scalar nanmin() const { return flat_->min(true); }

    QString shapeText() const;   // "(2, 3)"

private:
    std::vector<std::int64_t> shape_;
    ColumnPtr flat_;
};

} // namespace velmora::frame
