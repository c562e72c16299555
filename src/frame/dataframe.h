#pragma once
// DataFrame: labelled columns of typed arrays, a cheap handle to shared state as a
// Python object is. Copying the handle aliases the frame (in-place operations show
// through every handle); copy() deep-copies the columns.
//
// Sharing rule. Columns are held by shared pointer:
//  - df[label] (operator[]) hands out a Series that shares the column; cell writes that
//    the column's type can hold are seen by both (pandas' view);
//  - DataFrame::construct(frame) shares the column arrays with the given frame but has
//    its own labels and its own column list (relabelling or inserting into one never
//    changes the other);
//  - operations that derive rows (take, filter, dropna, sort_values, drop of rows) and
//    astype build new columns and never write into the old ones; column-level edits
//    (insert, drop of columns, select with copy=false) keep the untouched columns' arrays;
//  - set(label, values) replaces the column's array, it does not write into it;
//  - setIat writes in place when the type holds the value, else replaces that column
//    with an upcast copy (the other holders keep the old array).
#include "frame/series.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <utility>
#include <span>
#include <vector>

namespace velmora::frame {

class DataFrame;
class ExcelWriter;

enum class Axis { Rows = 0, Columns = 1 };
enum class How { Any, All };

// What pd.DataFrame(data) accepts here: nothing, a frame, a series, an array (0-d:
// refused, 1-D: one column, 2-D, more dimensions: refused), a list of rows, a mapping
// of column labels to values, or a bare scalar (refused).
class FrameInput {
public:
    using Rows = std::vector<std::vector<Scalar>>;
    using Mapping = std::vector<std::pair<Scalar, ColumnInput>>;
    enum class Kind { None, Frame, Series, Array, Rows, Mapping, Scalar };

    FrameInput() = default;
    FrameInput(std::nullptr_t) {}
    FrameInput(const DataFrame &f);
    FrameInput(const Series &s);
    FrameInput(const NDArray &a);
    FrameInput(Rows rows);
    FrameInput(Mapping m);
    FrameInput(std::vector<double> v);   // a 1-D array
    static FrameInput scalar(const Scalar &v);

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    const DataFrame *frame() const;
    const Series *series() const { return series_.get(); }
    const NDArray &array() const { return array_; }
    const Rows &rows() const { return rows_; }
    const Mapping &mapping() const { return mapping_; }
    const Scalar &scalarValue() const { return scalar_; }

private:
    Kind kind_ = Kind::None;
    std::shared_ptr<DataFrame> frame_;
    std::shared_ptr<Series> series_;
    NDArray array_;
    Rows rows_;
    Mapping mapping_;
    Scalar scalar_;
};

struct CsvOptions {
    QChar sep = u',';
    bool header = true;                  // write a header line
    std::optional<QStringList> names;    // header aliases in place of the column labels
    bool index = true;                   // write the row labels first
    QString naRep;                       // text of missing values
    QString lineTerminator = QStringLiteral("\n");
};

struct ExcelOptions {
    QString sheetName = QStringLiteral("Sheet1");
    bool header = true;
    std::optional<QStringList> names;    // header aliases in place of the column labels
    bool index = true;
};

class DataFrame {
public:
    DataFrame();   // no rows, no columns
    // pd.DataFrame(data, dtype=dtype); see FrameInput. ValueError for what pandas refuses.
    static DataFrame construct(const FrameInput &data, std::optional<DType> dtype = {});
    // Columns in order; every list-like input must have the same length (ValueError "All
    // arrays must be of the same length"); single values are repeated.
    static DataFrame fromColumns(const std::vector<std::pair<Scalar, ColumnInput>> &columns,
                                 std::optional<Index> index = {});
    static DataFrame fromArray(const NDArray &a);
    static DataFrame fromRows(const std::vector<std::vector<Scalar>> &rows);

    std::int64_t rows() const;
    std::int64_t cols() const;
    std::pair<std::int64_t, std::int64_t> shape() const { return {rows(), cols()}; }
    bool empty() const { return rows() == 0 || cols() == 0; }

    const Index &index() const;
    const Index &columns() const;
    // ValueError "Length mismatch: Expected axis has n elements, new values have k elements".
    void setIndex(Index ix);
    void setColumns(Index labels);

    ColumnPtr columnAt(std::int64_t j) const;   // IndexError when out of range
    // Replaces column j's array (same length required).
    void setColumnAt(std::int64_t j, ColumnPtr c);
    DType dtypeAt(std::int64_t j) const;
    QStringList dtypes() const;

    // First position of a column label, or -1.
    std::int64_t columnPosition(const Scalar &label) const;
    bool contains(const Scalar &label) const { return columnPosition(label) >= 0; }
    // df[label]: a Series sharing the column (name = label, index = the frame's); KeyError.
    Series operator[](const Scalar &label) const;
    // Column j as such a Series.
    Series icolumn(std::int64_t j) const;

    // df[label] = values: replaces the column's array or appends a new column.
    void set(const Scalar &label, const ColumnInput &values);
    // Inserts a column at loc (0..cols(); IndexError outside); ValueError "cannot insert
    // X, already exists" for a present label unless allowDuplicates.
    void insert(std::int64_t loc, const Scalar &label, const ColumnInput &values, bool allowDuplicates = false);
    // df[[labels]]: the columns in the given order, copied; KeyError "['Q'] not in index".
    DataFrame select(const std::vector<Scalar> &labels, bool copy = true) const;
    DataFrame selectPositions(const std::vector<std::int64_t> &positions, bool copy = true) const;
    // drop(labels, axis): KeyError "['Q'] not found in axis" when a label is absent.
    DataFrame drop(const std::vector<Scalar> &labels, Axis axis = Axis::Rows) const;
    void drop(const std::vector<Scalar> &labels, Axis axis, Inplace);
    // dropna(axis, how, subset): one mask over the subset (labels of the other axis).
    DataFrame dropna(Axis axis = Axis::Rows, How how = How::Any,
                     const std::optional<std::vector<Scalar>> &subset = {}) const;
    void dropna(Inplace, Axis axis = Axis::Rows, How how = How::Any,
                const std::optional<std::vector<Scalar>> &subset = {});
    // Stable sort by one or more columns, missing values last; KeyError for a label
    // that is absent.
    DataFrame sort_values(const std::vector<Scalar> &by, const std::vector<bool> &ascending) const;
    DataFrame sort_values(const std::vector<Scalar> &by, bool ascending = true) const;
    void sort_values(const std::vector<Scalar> &by, bool ascending, Inplace);
    // Row labels back to 0..m-1; without drop the old labels become a first column
    // named after the index ("index" when it has no name), or, for labels of several
    // levels, one leading column per level ("level_0", "level_1", ...).
    DataFrame reset_index(bool drop = false) const;
    void reset_index(bool drop, Inplace);

    DataFrame take(const std::vector<std::int64_t> &rowPositions) const;
    DataFrame filter(std::span<const std::uint8_t> rowMask) const;
    DataFrame copy(bool deep = true) const;
    DataFrame astype(DType t) const;
    DataFrame astype(const QString &name) const;

    // Positional cell access; IndexError when outside.
    Scalar iat(std::int64_t i, std::int64_t j) const;
    void setIat(std::int64_t i, std::int64_t j, const Scalar &v);
    // Label cell access (pandas' .at); KeyError for an absent row or column label.
    Scalar at(const Scalar &row, const Scalar &column) const;
    void setAt(const Scalar &row, const Scalar &column, const Scalar &v);
    // Moves column `from` to position `to` (both 0..cols()-1); the arrays are kept.
    void moveColumn(std::int64_t from, std::int64_t to);
    // Makes this frame, as every handle to it sees it, hold other's labels and columns
    // (the arrays are shared): how an edit prepared on a copy is put in place at once.
    void assignFrom(const DataFrame &other);

    // All values as one rows x cols array of the columns' common type.
    NDArray to_numpy() const;

    // pandas' to_csv with its defaults (see CsvOptions): writes the file (IOError when it
    // cannot be written) or returns the text.
    void to_csv(const QString &path, const CsvOptions &options = {}) const;
    QByteArray to_csv(const CsvOptions &options = {}) const;
    // One worksheet into an open writer (see excel.h).
    void to_excel(ExcelWriter &writer, const ExcelOptions &options = {}) const;

    // Same labels, types and values (missing values equal).
    bool equals(const DataFrame &o) const;
    bool isSameObject(const DataFrame &o) const { return d_ == o.d_; }
    QString toString() const;

private:
    struct State;
    explicit DataFrame(std::shared_ptr<State> s);
    std::shared_ptr<State> d_;
};

} // namespace velmora::frame
