/*
 * Implements a labelled table: one index of row labels, one of column labels and a list of column
 * pointers, all held in a state behind a shared pointer. Inputs of several kinds are turned into
 * such a state, and edits keep labels, columns and row count in step. Row selections such as
 * dropping, removing missing values and sorting are reduced to a mask or a position list and end
 * in filter or take; column selections end in selectPositions. The in-place overloads first
 * compute a separate result and then overwrite the contents of the state, so a failure leaves the
 * frame as it was and frame objects on the same state see the change. For long frames with object
 * columns, take, filter and deep copy go through piecewise, which spreads the cells over threads
 * by row ranges.
 */
#include "frame/dataframe.h"

#include "core/errors.h"
#include "frame/parallel.h"
#include "frame/reshape.h"

#include <algorithm>
#include <cmath>

namespace velmora::frame {

// Two rules tie the members together: columns holds one label for each entry of cols, in the same
// order, and each column is as long as index. The row count is read from index, so a frame without
// columns can still have rows.
struct DataFrame::State {
    Index index;
    Index columns;
    // The pointers may be shared with other frames, since shallow copies and selections copy the
    // list but not the columns. Replacing an entry here stays private to this state; writing a
    // cell into the column it points to is seen by each frame that shares it.
    std::vector<ColumnPtr> cols;
};

namespace {
// The expected count is the present length of the axis, the other one the length of the labels
// that were refused.
[[noreturn]] void lengthMismatch(std::int64_t expected, std::int64_t got)
{
    throw ValueError(QStringLiteral("Length mismatch: Expected axis has %1 elements, new values have %2 elements")
                         .arg(expected).arg(got));
}
} // namespace

// ---- FrameInput ---------------------------------------------------------------

FrameInput::FrameInput(const DataFrame &f) : kind_(Kind::Frame), frame_(std::make_shared<DataFrame>(f)) {}
FrameInput::FrameInput(const Series &s) : kind_(Kind::Series), series_(std::make_shared<Series>(s)) {}
FrameInput::FrameInput(const NDArray &a) : kind_(Kind::Array), array_(a) {}
FrameInput::FrameInput(Rows rows) : kind_(Kind::Rows), rows_(std::move(rows)) {}
FrameInput::FrameInput(Mapping m) : kind_(Kind::Mapping), mapping_(std::move(m)) {}
// Stored as an array input, so construct sends it through fromArray like any NDArray.
FrameInput::FrameInput(std::vector<double> v) : kind_(Kind::Array), array_(NDArray::vector(std::move(v))) {}

// Wraps a lone value. There is no row count to spread it over, so construct answers this kind with
// a ValueError.
FrameInput FrameInput::scalar(const Scalar &v)
{
    FrameInput in;
    in.kind_ = Kind::Scalar;
    in.scalar_ = v;
    return in;
}

// May be null, because only an input made from a frame fills the pointer; construct looks at the
// kind before it dereferences the result.
const DataFrame *FrameInput::frame() const { return frame_.get(); }

// ---- construction --------------------------------------------------------------

DataFrame::DataFrame() : d_(std::make_shared<State>()) {}
// Adopts the given state without copying it, so the new frame and the other holders of the pointer
// edit the same table.
DataFrame::DataFrame(std::shared_ptr<State> s) : d_(std::move(s)) {}

// Each kind fills or replaces out, and the optional type conversion then runs once over the
// finished columns, whatever the source was.
DataFrame DataFrame::construct(const FrameInput &data, std::optional<DType> dtype)
{
    DataFrame out;
    switch (data.kind()) {
    case FrameInput::Kind::None: break;
    case FrameInput::Kind::Frame: {
        const DataFrame &f = *data.frame();
        out.d_->index = f.d_->index;
        out.d_->columns = f.d_->columns;
        out.d_->cols = f.d_->cols;   // shares the arrays, not the column list
        break;
    }
    case FrameInput::Kind::Series: {
        const Series &s = *data.series();
        out.d_->index = s.index();
        // A Series without a name gets the column label 0, the label a lone array column would get
        // from fromArray.
        out.d_->columns = Index(std::vector<Scalar>{s.name().isNone() ? Scalar(0) : s.name()});
        out.d_->cols = {s.column()};
        break;
    }
    case FrameInput::Kind::Array: out = fromArray(data.array()); break;
    case FrameInput::Kind::Rows: out = fromRows(data.rows()); break;
    case FrameInput::Kind::Mapping: out = fromColumns(data.mapping()); break;
    case FrameInput::Kind::Scalar: throw ValueError("DataFrame constructor not properly called!");
    }
    // The converted column replaces the pointer in the list of out, so a source frame that shares
    // the old column keeps its type. Columns already of the wanted type are left as they are and
    // stay shared.
    if (dtype)
        for (auto &c : out.d_->cols)
            if (c->dtype() != *dtype) c = c->astype(*dtype);
    return out;
}

// Row labels are taken from the given index, else from the first Series, else from a range as long
// as the arrays. For a three-element array beside a single value, n becomes 3, the index is 0 to 2
// and the single value is materialized for 3 rows.
DataFrame DataFrame::fromColumns(const std::vector<std::pair<Scalar, ColumnInput>> &columns, std::optional<Index> index)
{
    // -1 means that no array has been met yet. Zero can't serve for that, since an empty array has
    // the valid length 0 and leads to a frame of no rows.
    std::int64_t n = -1;
    const Series *firstSeries = nullptr;
    for (const auto &[label, in] : columns) {
        if (in.series() && !firstSeries) firstSeries = in.series();
        const std::int64_t len = in.length();
        // A negative length marks a single value, which sets no row count. Series are left out of
        // the length comparison as well; materialize is handed the row index for them below.
        if (len < 0 || in.series()) continue;
        if (n >= 0 && len != n) throw ValueError("All arrays must be of the same length");
        n = len;
    }
    Index ix;
    if (index) {
        ix = *index;
    } else if (firstSeries) {
        ix = firstSeries->index();
    } else {
        // Reached without a single array or Series. An empty mapping gives a frame of no rows,
        // while single values alone can't tell how many rows to make.
        if (n < 0) {
            if (columns.empty()) n = 0;
            else throw ValueError("If using all scalar values, you must pass an index");
        }
        ix = Index::range(n);
    }
    // Only a given index can disagree with n here: with neither an index nor a Series, ix was just
    // made from n.
    if (!firstSeries && n >= 0 && index && n != ix.size())
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)").arg(n).arg(ix.size()));
    DataFrame out;
    std::vector<Scalar> labels;
    for (const auto &[label, in] : columns) {
        labels.push_back(label);
        // The index goes along with the row count, so that values with labels of their own can be
        // matched to the rows.
        out.d_->cols.push_back(in.materialize(ix.size(), &ix));
    }
    out.d_->index = ix;
    out.d_->columns = Index(labels);
    return out;
}

// A one-dimensional array becomes a single column labelled 0, a two-dimensional one a column for
// each j. Both axes get range labels.
DataFrame DataFrame::fromArray(const NDArray &a)
{
    if (a.ndim() == 0) throw ValueError("DataFrame constructor not properly called!");
    if (a.ndim() > 2) throw ValueError(QStringLiteral("Must pass 2-d input. shape=%1").arg(a.shapeText()));
    DataFrame out;
    // The column count is asked of the array only when it has two dimensions.
    const std::int64_t r = a.rows(), c = a.ndim() == 1 ? 1 : a.cols();
    out.d_->index = Index::range(r);
    out.d_->columns = Index::range(c);
    if (a.ndim() == 1) {
        out.d_->cols = {a.flatPtr()};
    } else {
        for (std::int64_t j = 0; j < c; ++j) out.d_->cols.push_back(a.column(j));
    }
    return out;
}

// Rows may differ in length: the longest sets the width and shorter ones are filled up with
// default Scalars. From {1, 2} and {3}, column 0 holds 1 and 3, column 1 holds 2 and an empty
// value. Two rows without cells give a frame of 2 rows and no columns.
DataFrame DataFrame::fromRows(const std::vector<std::vector<Scalar>> &rows)
{
    DataFrame out;
    size_t width = 0;
    for (const auto &r : rows) width = std::max(width, r.size());
    out.d_->index = Index::range(std::int64_t(rows.size()));
    out.d_->columns = Index::range(std::int64_t(width));
    for (size_t j = 0; j < width; ++j) {
        std::vector<Scalar> vals;
        vals.reserve(rows.size());
        for (const auto &r : rows) vals.push_back(j < r.size() ? r[j] : Scalar());
        out.d_->cols.push_back(Column::fromScalars(vals, DType::Object));
    }
    return out;
}

// ---- shape and labels ----------------------------------------------------------

std::int64_t DataFrame::rows() const { return d_->index.size(); }
// Counts the column pointers, not the labels. Within set and insert the two differ for a moment,
// so the place of the call matters there.
std::int64_t DataFrame::cols() const { return std::int64_t(d_->cols.size()); }
const Index &DataFrame::index() const { return d_->index; }
const Index &DataFrame::columns() const { return d_->columns; }

// The length is checked before anything is replaced, so a refused index leaves the old labels in
// force.
void DataFrame::setIndex(Index ix)
{
    if (ix.size() != rows()) lengthMismatch(rows(), ix.size());
    d_->index = std::move(ix);
}

void DataFrame::setColumns(Index labels)
{
    if (labels.size() != cols()) lengthMismatch(cols(), labels.size());
    d_->columns = std::move(labels);
}

// The range check that the other positional methods rely on. The pointer returned is the frame's
// own column, not a copy of it.
ColumnPtr DataFrame::columnAt(std::int64_t j) const
{
    if (j < 0 || j >= cols())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(j).arg(cols()));
    return d_->cols[size_t(j)];
}

void DataFrame::setColumnAt(std::int64_t j, ColumnPtr c)
{
    // Called just for its range check; the column it returns is dropped.
    columnAt(j);
    // A null pointer is refused even when the frame has no rows, and is reported as length 0.
    if (!c || c->size() != rows())
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)")
                             .arg(c ? c->size() : 0).arg(rows()));
    // Only the entry changes: frames that shared the former column keep it.
    d_->cols[size_t(j)] = std::move(c);
}

DType DataFrame::dtypeAt(std::int64_t j) const { return columnAt(j)->dtype(); }

QStringList DataFrame::dtypes() const
{
    QStringList out;
    for (const auto &c : d_->cols) out << c->dtypeName();
    return out;
}

// Callers in this file take a negative result as "no such label".
std::int64_t DataFrame::columnPosition(const Scalar &label) const { return d_->columns.indexOf(label); }

Series DataFrame::operator[](const Scalar &label) const
{
    const std::int64_t j = d_->columns.getLoc(label);
    // The Series is named with the label stored in the frame, not with the argument that was used
    // to find it.
    return Series(d_->cols[size_t(j)], d_->index, d_->columns.at(j));
}

Series DataFrame::icolumn(std::int64_t j) const
{
    return Series(columnAt(j), d_->index, d_->columns.at(j));
}

// ---- column edits --------------------------------------------------------------

void DataFrame::set(const Scalar &label, const ColumnInput &values)
{
    // A frame with neither rows nor columns takes its row labels from the first values put in. A
    // single value (negative length) or an empty list doesn't trigger this and leaves the frame at
    // 0 rows. Without this step, materialize would be asked for 0 rows.
    if (cols() == 0 && rows() == 0 && values.length() > 0)
        d_->index = values.series() ? values.series()->index() : Index::range(values.length());
    // Done before the column list is touched, so if it throws, labels and columns still match.
    ColumnPtr c = values.materialize(rows(), &d_->index);
    const std::int64_t j = columnPosition(label);
    if (j >= 0) {
        // Replaces the one position that the lookup returned; if the label occurs more than once,
        // the other columns stay.
        d_->cols[size_t(j)] = std::move(c);
    } else {
        d_->cols.push_back(std::move(c));
        // The column has been pushed already, so cols() - 1 is the position of the new one. With 2
        // columns before, cols() is now 3 and the label goes in at 2, the end.
        d_->columns = d_->columns.insert(cols() - 1, label);
    }
}

// The position may equal cols(), which appends. Both checks come before any change, so a refused
// call leaves the frame alone.
void DataFrame::insert(std::int64_t loc, const Scalar &label, const ColumnInput &values, bool allowDuplicates)
{
    if (loc < 0 || loc > cols())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(loc).arg(cols()));
    if (!allowDuplicates && contains(label))
        throw ValueError(QStringLiteral("cannot insert %1, already exists").arg(label.str()));
    // The same rule as in set: a wholly empty frame takes its rows from the values.
    if (cols() == 0 && rows() == 0 && values.length() > 0)
        d_->index = values.series() ? values.series()->index() : Index::range(values.length());
    // Made before the label goes in, since a throw after that would leave a label without a
    // column.
    ColumnPtr c = values.materialize(rows(), &d_->index);
    // Label and column go in at the same position, which keeps them paired: x at 1 into [a, b]
    // gives [a, x, b] in both lists.
    d_->columns = d_->columns.insert(loc, label);
    d_->cols.insert(d_->cols.begin() + loc, std::move(c));
}

DataFrame DataFrame::select(const std::vector<Scalar> &labels, bool copy) const
{
    std::vector<Scalar> missing;
    const std::vector<std::int64_t> pos = d_->columns.positionsOf(labels, &missing);
    // The labels not found are gathered first, so one error names them together.
    if (!missing.empty()) throw KeyError(QStringLiteral("%1 not in index").arg(labelListRepr(missing)));
    return selectPositions(pos, copy);
}

// The positions may repeat or come in any order: {2, 0, 2} gives three columns, and without copy
// the first and last point to the same column. The row index is taken over whole, so an empty list
// leaves a frame of the same rows without columns.
DataFrame DataFrame::selectPositions(const std::vector<std::int64_t> &positions, bool copy) const
{
    DataFrame out;
    out.d_->index = d_->index;
    std::vector<Scalar> labels;
    for (std::int64_t j : positions) {
        // Throws for a position out of range, which also guards the label lookup below.
        ColumnPtr c = columnAt(j);
        out.d_->cols.push_back(copy ? c->copy() : c);
        labels.push_back(d_->columns.at(j));
    }
    out.d_->columns = Index(labels);
    return out;
}

DataFrame DataFrame::drop(const std::vector<Scalar> &labels, Axis axis) const
{
    std::vector<Scalar> missing;
    if (axis == Axis::Rows) {
        std::vector<std::uint8_t> mask = d_->index.maskOf(labels, &missing);
        if (!missing.empty()) throw KeyError(QStringLiteral("%1 not found in axis").arg(labelListRepr(missing)));
        // maskOf marks the rows to drop, while filter expects the rows to keep.
        for (auto &m : mask) m = !m;
        return filter(mask);
    }
    std::vector<std::uint8_t> mask = d_->columns.maskOf(labels, &missing);
    if (!missing.empty()) throw KeyError(QStringLiteral("%1 not found in axis").arg(labelListRepr(missing)));
    std::vector<std::int64_t> keep;
    for (size_t j = 0; j < mask.size(); ++j)
        if (!mask[j]) keep.push_back(std::int64_t(j));
    // The kept columns are shared with this frame, not copied.
    return selectPositions(keep, false);
}

// The frame stays unchanged if a label is missing, because the KeyError leaves the other overload
// before the state is overwritten.
void DataFrame::drop(const std::vector<Scalar> &labels, Axis axis, Inplace)
{
    DataFrame r = drop(labels, axis);
    *d_ = *r.d_;
}

// The subset names labels of the other axis: columns to look at when rows are dropped, rows to
// look at when columns are dropped. Without it, the whole of that axis is checked.
DataFrame DataFrame::dropna(Axis axis, How how, const std::optional<std::vector<Scalar>> &subset) const
{
    if (axis == Axis::Rows) {
        std::vector<std::int64_t> cols;
        if (subset) {
            std::vector<Scalar> missing;
            cols = d_->columns.positionsOf(*subset, &missing);
            if (!missing.empty()) throw KeyError(labelListRepr(missing));
        } else {
            for (std::int64_t j = 0; j < this->cols(); ++j) cols.push_back(j);
        }
        const size_t n = size_t(rows());
        std::vector<std::uint8_t> keep(n, 1);
        if (how == How::Any) {
            // Row ranges on several threads, each through every column.
            std::vector<std::uint8_t> na(n, 0);
            detail::forEachRange(std::int64_t(n), std::int64_t(1) << 16, 64, [&](std::int64_t b, std::int64_t e) {
                // The flags add up over the columns, so after the loop a row is marked if at least
                // one column lacks a value there. Both byte arrays are shared by the threads, but
                // each thread touches only its own [b, e).
                for (std::int64_t j : cols) d_->cols[size_t(j)]->orIsna(na, b, e);
                // The restrict promise holds because na and keep are separate vectors.
                const std::uint8_t *__restrict src = na.data();
                std::uint8_t *__restrict dst = keep.data();
                for (std::int64_t i = b; i < e; ++i) dst[i] = !src[i];
            });
        } else if (!cols.empty()) {
            // Counts the missing cells of each row. With 3 columns, a count of 3 drops the row and
            // a count of 2 keeps it. An empty column list must not get here: the test 0 < 0 would
            // fail and every row would go, whereas keep now stays at 1.
            std::vector<std::uint32_t> count(n, 0);
            std::vector<std::uint8_t> na;
            for (std::int64_t j : cols) {
                // The flags must be cleared for each column, because orIsna adds to what is there
                // and a mark from an earlier column would be counted twice.
                na.assign(n, 0);
                d_->cols[size_t(j)]->orIsna(na);
                for (size_t i = 0; i < n; ++i) count[i] += na[i];
            }
            for (size_t i = 0; i < n; ++i) keep[i] = count[i] < cols.size();
        }
        return filter(keep);
    }
    std::vector<std::int64_t> rowsSel;
    if (subset) {
        std::vector<Scalar> missing;
        rowsSel = d_->index.positionsOf(*subset, &missing);
        if (!missing.empty()) throw KeyError(labelListRepr(missing));
    }
    std::vector<std::int64_t> keepCols;
    for (std::int64_t j = 0; j < cols(); ++j) {
        const Column &c = *d_->cols[size_t(j)];
        std::int64_t nNa = 0, total = 0;
        // Counts the rows looked at along with the missing ones, so that the same test works with
        // and without a subset.
        auto check = [&](std::int64_t i) { ++total; nNa += c.isna(i); };
        if (subset) for (std::int64_t i : rowsSel) check(i);
        else for (std::int64_t i = 0; i < rows(); ++i) check(i);
        // With 4 rows checked and 1 missing, How::Any drops the column and How::All keeps it. The
        // test on total keeps columns when no row was looked at; otherwise 0 == 0 would drop them
        // all.
        const bool dropIt = how == How::Any ? nNa > 0 : (total > 0 && nNa == total);
        if (!dropIt) keepCols.push_back(j);
    }
    return selectPositions(keepCols, false);
}

// Works on a finished result like the other in-place overloads, so a KeyError for the subset
// changes nothing.
void DataFrame::dropna(Inplace, Axis axis, How how, const std::optional<std::vector<Scalar>> &subset)
{
    DataFrame r = dropna(axis, how, subset);
    *d_ = *r.d_;
}

// Finds the row order from the key columns and lets take build the sorted frame, so the row labels
// move with their rows.
DataFrame DataFrame::sort_values(const std::vector<Scalar> &by, const std::vector<bool> &ascending) const
{
    // Borrowed pointers: the columns are kept alive by this frame's list while the sort reads
    // them.
    std::vector<const Column *> keys;
    for (const Scalar &label : by) {
        const std::int64_t j = columnPosition(label);
        if (j < 0) throw KeyError(label.repr());
        keys.push_back(d_->cols[size_t(j)].get());
    }
    // No keys means no reordering, but the caller still gets columns of its own, as with a sorted
    // result.
    if (keys.empty()) return copy(true);
    return take(lexsortStable(keys, ascending));
}

DataFrame DataFrame::sort_values(const std::vector<Scalar> &by, bool ascending) const
{
    // Repeats the one direction for each key.
    return sort_values(by, std::vector<bool>(by.size(), ascending));
}

void DataFrame::sort_values(const std::vector<Scalar> &by, bool ascending, Inplace)
{
    DataFrame r = sort_values(by, ascending);
    *d_ = *r.d_;
}

DataFrame DataFrame::reset_index(bool drop) const
{
    // A shallow copy is enough, since only the label lists and the column list change. It has its
    // own state, so d_->index below is still the old index after out has been given the new one.
    DataFrame out = copy(false);
    out.d_->index = Index::range(rows());
    if (drop) return out;
    // Level k is inserted at position k, so the levels stand in their own order ahead of the
    // former columns.
    if (d_->index.nlevels() > 1) {
        // One column per level, "level_0", "level_1", ... (the levels have no names).
        // A label the frame has already is refused, as pandas refuses it ("cannot insert
        // level_0, already exists"): it was inserted beside the other, so a keyed
        // concatenation of sheets with a column "level_0" gave two columns of that name.
        for (int k = 0; k < d_->index.nlevels(); ++k)
            out.insert(k, Scalar(QStringLiteral("level_%1").arg(k)), ColumnInput(d_->index.levelValues(k)), false);
        return out;
    }
    // The label is the index's name, or "index" if it has none. If a column has that label
    // already, "level_0" is used; if that is taken too, insert throws.
    Scalar name = d_->index.name().isNone() ? Scalar(QStringLiteral("index")) : d_->index.name();
    if (out.contains(name)) name = Scalar(QStringLiteral("level_0"));
    out.insert(0, name, ColumnInput(d_->index.values()), false);
    return out;
}

void DataFrame::reset_index(bool drop, Inplace)
{
    DataFrame r = reset_index(drop);
    *d_ = *r.d_;
}

namespace {

// Storage of `n` entries of the same kind as `like` (categories shared).
Column::Storage sizedLike(const Column::Storage &like, size_t n)
{
    // The codes of a categorical column refer to its list of categories, so the new storage must
    // carry the same list for copied codes to keep their meaning. The other entries are
    // placeholders that the fill step overwrites.
    return std::visit(
        [n](const auto &v) -> Column::Storage {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DatetimeStorage>) return DatetimeStorage{detail::sizedVector<std::int64_t>(n, {})};
            else if constexpr (std::is_same_v<T, CategoricalStorage>)
                return CategoricalStorage{detail::sizedVector<std::int32_t>(n, {}), v.categories};
            else return detail::sizedVector<typename T::value_type>(n, {});
        },
        like);
}

// dst[offset + q] = src[pos[q]] for q < count, whatever the storage kind.
void gatherInto(const Column::Storage &src, Column::Storage &dst, const std::int64_t *pos, size_t count, size_t offset)
{
    // Positions are not checked here: take checks them beforehand and filter makes them itself.
    // With pos {4, 1} and offset 3, entry 3 receives row 4 and entry 4 receives row 1.
    std::visit(
        [&](auto &d) {
            using T = std::decay_t<decltype(d)>;
            // Both storages must hold the same kind, or std::get throws. Storage made by sizedLike
            // from the source meets this.
            const T &s = std::get<T>(src);
            if constexpr (std::is_same_v<T, DatetimeStorage>) {
                for (size_t q = 0; q < count; ++q) d.ns[offset + q] = s.ns[size_t(pos[q])];
            } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
                for (size_t q = 0; q < count; ++q) d.codes[offset + q] = s.codes[size_t(pos[q])];
            } else {
                // Source and target must not overlap, which holds for a freshly made target.
                auto *__restrict out = d.data() + offset;
                const auto *__restrict in = s.data();
                for (size_t q = 0; q < count; ++q) out[q] = in[size_t(pos[q])];
            }
        },
        dst);
}

// dst[offset[t]..] = the rows of src in [b, e) whose mask entry is set.
void compactInto(const Column::Storage &src, Column::Storage &dst, const std::uint8_t *keep, std::int64_t b, std::int64_t e,
                 size_t offset, size_t count)
{
    // Here count has to be the number of set mask entries in [b, e), and offset the number set
    // before b. Ranges then fill neighbouring stretches of the target without touching one
    // another.
    std::visit(
        [&](auto &d) {
            using T = std::decay_t<decltype(d)>;
            const T &s = std::get<T>(src);
            if constexpr (std::is_same_v<T, DatetimeStorage>)
                detail::compactRange(s.ns.data(), d.ns.data() + offset, keep, b, e, count);
            else if constexpr (std::is_same_v<T, CategoricalStorage>)
                detail::compactRange(s.codes.data(), d.codes.data() + offset, keep, b, e, count);
            else detail::compactRange(s.data(), d.data() + offset, keep, b, e, count);
        },
        dst);
}

// dst[b..e) = src[b..e) (the storages have the same kind and length).
void copyInto(const Column::Storage &src, Column::Storage &dst, std::int64_t b, std::int64_t e)
{
    // Source and target positions are equal, so threads working on different ranges never write
    // the same entry.
    std::visit(
        [&](auto &d) {
            using T = std::decay_t<decltype(d)>;
            const T &s = std::get<T>(src);
            if constexpr (std::is_same_v<T, DatetimeStorage>) std::copy(s.ns.begin() + b, s.ns.begin() + e, d.ns.begin() + b);
            else if constexpr (std::is_same_v<T, CategoricalStorage>)
                std::copy(s.codes.begin() + b, s.codes.begin() + e, d.codes.begin() + b);
            else std::copy(s.begin() + b, s.begin() + e, d.begin() + b);
        },
        dst);
}

// The columns of a long frame's result of n rows, made by fill(source storage, result
// storage, range number, begin, end) for every range of `chunks`. Plain columns are
// made whole on one thread each (the array made, then filled, by the same thread);
// the arrays of object columns are made beside them, and their cells, the slow part,
// are then filled range by range on all threads. Columns of compact texts are made
// whole by `whole` (the same rows through the column's own operation), which keeps
// them compact.
template <class Fill, class Whole>
std::vector<ColumnPtr> piecewise(const std::vector<ColumnPtr> &cols, size_t n,
                                 const std::vector<std::pair<std::int64_t, std::int64_t>> &chunks, Fill &&fill,
                                 Whole &&whole)
{
    // Each column ends up in one of two places: made for the compact texts, storage for the rest.
    // The ranges mean what fill takes them to mean: take cuts up the rows of the result, filter
    // the rows of the source. In either case different ranges must write to different parts of the
    // result.
    std::vector<Column::Storage> storage(cols.size());
    std::vector<ColumnPtr> made(cols.size());
    auto isObject = [&](size_t j) { return cols[j]->dtype() == DType::Object && !cols[j]->textStore(); };
    detail::forEachColumn(std::int64_t(cols.size()), std::int64_t(n) * 2, [&](std::int64_t j) {
        if (cols[size_t(j)]->textStore()) {
            made[size_t(j)] = whole(*cols[size_t(j)]);
            return;
        }
        storage[size_t(j)] = sizedLike(cols[size_t(j)]->storage(), n);
        // The array exists now, but its cells are left to the second pass, where several threads
        // can share one column.
        if (isObject(size_t(j))) return;
        for (size_t t = 0; t < chunks.size(); ++t)
            fill(cols[size_t(j)]->storage(), storage[size_t(j)], t, chunks[t].first, chunks[t].second);
    });
    // With object columns 1 and 4 and three ranges this lists six pieces, so a thread that is done
    // with one column can go on with the other.
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;   // (object column, range)
    for (size_t j = 0; j < cols.size(); ++j)
        if (isObject(j))
            for (size_t t = 0; t < chunks.size(); ++t) pieces.emplace_back(std::int64_t(j), std::int64_t(t));
    // Must follow the column pass, because it writes into the arrays made there.
    detail::forEachChunk(pieces, [&](size_t, std::int64_t j, std::int64_t t) {
        const auto &[b, e] = chunks[size_t(t)];
        fill(cols[size_t(j)]->storage(), storage[size_t(j)], size_t(t), b, e);
    });
    std::vector<ColumnPtr> out;
    out.reserve(cols.size());
    // A compact text column is taken over as made; the others are built from their storage with
    // the type of the source. The order of the sources is kept, which filter relies on when it
    // takes its label column off the end.
    for (size_t j = 0; j < cols.size(); ++j)
        out.push_back(made[j] ? std::move(made[j]) : std::make_shared<Column>(std::move(storage[j]), cols[j]->dtype()));
    return out;
}

// Whether a frame of these columns and this many rows shares its object cells out
// over the threads (see piecewise); other frames go a column per thread.
bool byRanges(const std::vector<ColumnPtr> &cols, std::int64_t rows)
{
    // Both conditions are needed: enough rows to be worth splitting, and at least one object
    // column that isn't kept as compact text.
    return detail::rowParallel<Scalar>(rows)
           && std::any_of(cols.begin(), cols.end(),
                          [](const ColumnPtr &c) { return c->dtype() == DType::Object && !c->textStore(); });
}

// IndexError unless every position lies in [0, n).
void checkPositions(const std::vector<std::int64_t> &pos, std::int64_t n)
{
    // The smallest and largest position decide for the whole list. For {0, 7, -1} and n = 5 they
    // are -1 and 7, and the message names -1. An empty list passes.
    const auto [lo, hi] = detail::extremes(pos);
    if (!pos.empty() && (lo < 0 || hi >= n))
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(lo < 0 ? lo : hi).arg(n));
}

} // namespace

// Rows come out in the order of the positions, which may repeat.
DataFrame DataFrame::take(const std::vector<std::int64_t> &rowPositions) const
{
    DataFrame out;
    out.d_->index = d_->index.take(rowPositions);
    out.d_->columns = d_->columns;
    // Sized beforehand so that each thread assigns its own entry and the list never grows while
    // they run.
    out.d_->cols.resize(d_->cols.size());
    if (!byRanges(d_->cols, std::int64_t(rowPositions.size()))) {
        detail::forEachColumn(cols(), std::int64_t(rowPositions.size()),
                              [&](std::int64_t j) { out.d_->cols[size_t(j)] = d_->cols[size_t(j)]->take(rowPositions); });
        return out;
    }
    // Needed on this path because gatherInto reads the source without a range check.
    checkPositions(rowPositions, rows());
    const auto chunks = detail::workChunks(std::int64_t(rowPositions.size()), detail::kObjectRowsPerThread);
    out.d_->cols = piecewise(d_->cols, rowPositions.size(), chunks,
                             [&](const Column::Storage &src, Column::Storage &dst, size_t, std::int64_t b, std::int64_t e) {
                                 // The ranges cut up the position list, and entry i of the list
                                 // fills row i of the result. Range [100, 200) thus reads
                                 // positions 100 to 199 and writes the same rows.
                                 gatherInto(src, dst, rowPositions.data() + b, size_t(e - b), size_t(b));
                             },
                             [&](const Column &c) { return c.take(rowPositions); });
    return out;
}

// Any nonzero entry keeps its row. There are three ways to the same result, chosen by the number
// of rows, the share kept and the kinds of column; in each of them the kept rows stay in their
// order.
DataFrame DataFrame::filter(std::span<const std::uint8_t> rowMask) const
{
    if (std::int64_t(rowMask.size()) != rows())
        throw ValueError(QStringLiteral("Item wrong length %1 instead of %2.").arg(rowMask.size()).arg(rows()));
    constexpr std::int64_t kMinPerThread = std::int64_t(1) << 15;
    std::int64_t keptRows = 0;
    for (std::uint8_t m : rowMask) keptRows += m != 0;
    // Taken when fewer than a quarter of the rows stay: of 1,000,000 rows, 249,999 kept gives
    // 999,996 and qualifies, 250,000 doesn't.
    if (detail::rangeThreads(rows(), kMinPerThread) > 1 && keptRows * 4 < rows()) {
        // Long frames of which few rows are kept: the rows are cut into chunks; each
        // chunk finds its kept rows once, then they are copied for every column and
        // chunk into their place in the result. (When most rows stay, compacting
        // each range by the mask is faster.)
        const auto chunks = detail::rangeChunks(rows(), kMinPerThread, 64);
        std::vector<std::vector<std::int64_t>> kept(chunks.size());
        detail::forEachChunk(chunks, [&](size_t t, std::int64_t b, std::int64_t e) {
            std::vector<std::int64_t> &pos = kept[t];
            pos.resize(size_t(e - b) + 1);
            size_t k = 0;
            const std::uint8_t *m = rowMask.data();
            for (std::int64_t i = b; i < e; ++i) {
                // Each row is written, but k moves on only for a kept one, so the next row
                // overwrites a dropped one without a branch. For rows 10 to 13 with mask 0, 1, 0,
                // 1 the list ends as {11, 13}. As k never exceeds i - b, the write stays inside
                // the list.
                pos[k] = i;
                k += m[i] ? 1 : 0;
            }
            pos.resize(k);
        });
        // Running totals of the kept rows: sizes 3, 0 and 2 give 0, 3, 3, 5. Chunk t writes from
        // offset[t] up to offset[t + 1], and the last entry is the length of the result.
        std::vector<size_t> offset(chunks.size() + 1, 0);
        for (size_t t = 0; t < chunks.size(); ++t) offset[t + 1] = offset[t] + kept[t].size();
        const size_t total = offset.back();
        DataFrame out;
        out.d_->cols = piecewise(d_->cols, total, chunks,
                                 [&](const Column::Storage &src, Column::Storage &dst, size_t t, std::int64_t, std::int64_t) {
                                     // The range bounds aren't needed, because kept[t] holds row
                                     // numbers of the whole frame, not of the chunk.
                                     gatherInto(src, dst, kept[t].data(), kept[t].size(), offset[t]);
                                 },
                                 [&](const Column &c) { return c.filter(rowMask); });
        // Filled only for a range index, whose labels can be computed; other indexes take theirs
        // from the positions further down.
        std::vector<std::int64_t> labels(d_->index.isRange() ? total : 0);
        detail::forEachChunk(chunks, [&](size_t t, std::int64_t, std::int64_t) {
            const std::vector<std::int64_t> &pos = kept[t];
            if (d_->index.isRange()) {
                const std::int64_t start = d_->index.isDefaultRange() ? 0 : d_->index.at(0).toInt();
                // Label = start + position * step: in a range 10, 12, 14 and so on, position 3
                // gives 16. The second label is read only if there is one.
                const std::int64_t step = d_->index.size() > 1 ? d_->index.at(1).toInt() - start : 1;
                for (size_t q = 0; q < pos.size(); ++q) labels[offset[t] + q] = start + pos[q] * step;
            }
        });
        if (d_->index.isRange()) {
            // The labels left over need not be evenly spaced, so they are stored as plain
            // integers, with the name carried over.
            out.d_->index = Index(Column::int64(std::move(labels)), d_->index.name());
        } else {
            std::vector<std::int64_t> all;
            all.reserve(total);
            // Joined in chunk order, so the labels line up with the rows that the offsets placed.
            for (const auto &pos : kept) all.insert(all.end(), pos.begin(), pos.end());
            out.d_->index = d_->index.take(all);
        }
        out.d_->columns = d_->columns;
        return out;
    }
    DataFrame out;
    out.d_->columns = d_->columns;
    out.d_->cols.resize(d_->cols.size());
    if (!byRanges(d_->cols, rows())) {
        // Each column, and the index, compacted on its own thread.
        detail::forEachColumn(cols() + 1, rows(), [&](std::int64_t j) {
            // The extra slot after the last column stands for the row index, which is thus
            // compacted beside the columns.
            if (j == cols()) out.d_->index = d_->index.filter(rowMask);
            else out.d_->cols[size_t(j)] = d_->cols[size_t(j)]->filter(rowMask);
        });
        return out;
    }
    // Each column compacted range by range, every range into its place; row labels
    // other than a range are compacted beside the columns.
    const detail::MaskChunks m = detail::maskChunks(rowMask.data(), rows(), detail::kObjectRowsPerThread);
    const bool labelColumn = !d_->index.isRange();
    // A list of its own, so the label column can be added without changing this frame.
    std::vector<ColumnPtr> sources = d_->cols;
    if (labelColumn) sources.push_back(d_->index.values());
    out.d_->cols = piecewise(sources, m.kept(), m.chunks,
                             [&](const Column::Storage &src, Column::Storage &dst, size_t t, std::int64_t b, std::int64_t e) {
                                 // The difference of two neighbouring offsets is the number of
                                 // rows this range keeps.
                                 compactInto(src, dst, rowMask.data(), b, e, m.offset[t], m.offset[t + 1] - m.offset[t]);
                             },
                             [&](const Column &c) { return c.filter(rowMask); });
    if (labelColumn) {
        // The labels were added last, so they come back last; they must be taken off again or the
        // frame would have one column more than labels.
        out.d_->index = Index(out.d_->cols.back(), d_->index.name());
        out.d_->cols.pop_back();
    } else {
        out.d_->index = d_->index.filter(rowMask);
    }
    return out;
}

// A shallow copy has lists of its own but shares the columns: a column replaced in one frame
// doesn't show in the other, a cell written by setIat into a shared column does. A deep copy
// replaces each pointer with a new column.
DataFrame DataFrame::copy(bool deep) const
{
    DataFrame out;
    out.d_->index = d_->index;
    out.d_->columns = d_->columns;
    out.d_->cols = d_->cols;
    if (!deep) return out;
    if (!byRanges(d_->cols, rows())) {
        detail::forEachColumn(cols(), rows(), [&](std::int64_t j) { out.d_->cols[size_t(j)] = d_->cols[size_t(j)]->copy(); });
    } else {
        out.d_->cols = piecewise(d_->cols, size_t(rows()), detail::workChunks(rows(), detail::kObjectRowsPerThread),
                                 [](const Column::Storage &src, Column::Storage &dst, size_t, std::int64_t b, std::int64_t e) {
                                     copyInto(src, dst, b, e);
                                 },
                                 [](const Column &c) { return c.copy(); });
    }
    return out;
}

DataFrame DataFrame::astype(DType t) const
{
    // Shallow, because each entry is replaced by the converted column anyway; this frame keeps its
    // columns even if a conversion throws.
    DataFrame out = copy(false);
    for (auto &c : out.d_->cols) c = c->astype(t);
    return out;
}

DataFrame DataFrame::astype(const QString &name) const
{
    DataFrame out = copy(false);
    for (auto &c : out.d_->cols) c = c->astype(name);
    return out;
}

// ---- cells and arrays ----------------------------------------------------------

Scalar DataFrame::iat(std::int64_t i, std::int64_t j) const
{
    // Checked before the row, so if both positions are wrong the error names the column.
    const ColumnPtr c = columnAt(j);
    if (i < 0 || i >= rows())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(rows()));
    return c->at(i);
}

// Tries to write in place and, if the column's type can't take the value, converts the column to a
// type that can. The write in place reaches frames that share the column; a converted column
// belongs to this state alone.
void DataFrame::setIat(std::int64_t i, std::int64_t j, const Scalar &v)
{
    ColumnPtr c = columnAt(j);
    if (i < 0 || i >= rows())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(rows()));
    if (c->trySet(i, v)) return;
    // The wider type is chosen from the value itself, so the second attempt is made on a column
    // meant to hold it.
    ColumnPtr up = c->astype(c->typeToHold(v));
    up->trySet(i, v);
    d_->cols[size_t(j)] = std::move(up);
}

Scalar DataFrame::at(const Scalar &row, const Scalar &column) const
{
    const std::int64_t j = d_->columns.getLoc(column);
    return d_->cols[size_t(j)]->at(d_->index.getLoc(row));
}

void DataFrame::setAt(const Scalar &row, const Scalar &column, const Scalar &v)
{
    // Labels are turned into positions here, and setIat does the write, including any change of
    // type.
    const std::int64_t j = d_->columns.getLoc(column);
    setIat(d_->index.getLoc(row), j, v);
}

// The target is the position the column has afterwards. Moving column 0 of [a, b, c, d] to 2 first
// lists 1, 2, 3 and then puts 0 in at 2, which gives [b, c, a, d].
void DataFrame::moveColumn(std::int64_t from, std::int64_t to)
{
    if (from < 0 || from >= cols() || to < 0 || to >= cols())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(from < 0 || from >= cols() ? from : to).arg(cols()));
    std::vector<std::int64_t> order;
    for (std::int64_t j = 0; j < cols(); ++j)
        if (j != from) order.push_back(j);
    order.insert(order.begin() + to, from);
    *d_ = *selectPositions(order, false).d_;
}

void DataFrame::assignFrom(const DataFrame &other)
{
    // Both frames use the same state already, so there is nothing to take over.
    if (other.d_ == d_) return;
    *d_ = *other.d_;
}

// Lays the cells out row by row in one flat column: cell (i, j) goes to i * nc + j, so in a frame
// of 2 rows and 3 columns cell (1, 2) is entry 5.
NDArray DataFrame::to_numpy() const
{
    // Read before the local list named cols hides the method.
    const std::int64_t r = rows(), nc = cols();
    DType t = DType::Object;
    // Also sets t, the common type that picks the branch below.
    const std::vector<ColumnPtr> cols = interleavedColumns(*this, t);
    // A frame without columns has float64 values, as pandas' empty block manager gives
    // them: they were object, so the MATLAB export wrote a sheet without columns as an
    // empty cell array where SciPy writes an empty double.
    if (nc == 0) t = DType::Float64;
    const size_t total = size_t(r * nc);
    ColumnPtr flat;
    // For types where each column already holds an array of the result's element type, so the
    // cells are copied unchanged.
    auto interleave = [&](auto &dst, auto get) {
        for (std::int64_t j = 0; j < nc; ++j) {
            const auto &src = get(*cols[size_t(j)]);
            for (std::int64_t i = 0; i < r; ++i) dst[size_t(i * nc + j)] = src[size_t(i)];
        }
    };
    switch (t) {
    case DType::Float64: {
        std::vector<double> v(total);
        // This branch accepts columns of other types too. Their converted values are kept here
        // until the copy below is done, because src points into them.
        std::vector<std::vector<double>> conv(static_cast<size_t>(nc));
        for (std::int64_t j = 0; j < nc; ++j)
            if (cols[size_t(j)]->dtype() != DType::Float64) conv[size_t(j)] = cols[size_t(j)]->toDoubles();
        for (std::int64_t j = 0; j < nc; ++j) {
            const Column &c = *cols[size_t(j)];
            const double *src = c.dtype() == DType::Float64 ? c.f64().data() : conv[size_t(j)].data();
            for (std::int64_t i = 0; i < r; ++i) v[size_t(i * nc + j)] = src[size_t(i)];
        }
        flat = Column::float64(std::move(v));
        break;
    }
    case DType::Float32: {
        std::vector<float> v(total);
        interleave(v, [](const Column &c) -> const Array<float> & { return c.f32(); });
        flat = Column::float32(std::move(v));
        break;
    }
    case DType::Int64: {
        std::vector<std::int64_t> v(total);
        interleave(v, [](const Column &c) -> const Array<std::int64_t> & { return c.i64(); });
        flat = Column::int64(std::move(v));
        break;
    }
    case DType::Bool: {
        std::vector<std::uint8_t> v(total);
        interleave(v, [](const Column &c) -> const Array<std::uint8_t> & { return c.b(); });
        flat = Column::boolean(std::move(v));
        break;
    }
    case DType::Datetime: {
        std::vector<std::int64_t> v(total);
        interleave(v, [](const Column &c) -> const Array<std::int64_t> & { return c.ns(); });
        flat = Column::datetime(std::move(v));
        break;
    }
    // The types without a branch of their own become an object array, read cell by cell.
    default: {
        std::vector<Scalar> v(total);
        for (std::int64_t j = 0; j < nc; ++j) {
            const Column &c = *cols[size_t(j)];
            for (std::int64_t i = 0; i < r; ++i) v[size_t(i * nc + j)] = c.at(i);
        }
        flat = Column::object(std::move(v));
        break;
    }
    }
    return NDArray({r, nc}, flat);
}

// Columns are compared by position. Comparing the shapes first ensures that each j is valid in the
// other frame too.
bool DataFrame::equals(const DataFrame &o) const
{
    if (shape() != o.shape() || !d_->index.equals(o.d_->index) || !d_->columns.equals(o.d_->columns)) return false;
    for (std::int64_t j = 0; j < cols(); ++j)
        if (!d_->cols[size_t(j)]->equals(*o.d_->cols[size_t(j)])) return false;
    return true;
}

QString DataFrame::toString() const
{
    // Without cells there is no table to draw, so the labels of both axes are listed instead.
    if (cols() == 0 || rows() == 0) {
        return QStringLiteral("Empty DataFrame\nColumns: %1\nIndex: %2")
            .arg(labelListRepr(d_->columns.toList()), labelListRepr(d_->index.toList()));
    }
    // Show at most 60 rows: the first and last 5 of longer frames.
    std::vector<std::int64_t> shown;
    const std::int64_t r = rows();
    if (r <= 60) {
        for (std::int64_t i = 0; i < r; ++i) shown.push_back(i);
    } else {
        for (std::int64_t i = 0; i < 5; ++i) shown.push_back(i);
        // -1 stands for the row of dots. A frame of 61 rows shows rows 0 to 4, the dots and rows
        // 56 to 60.
        shown.push_back(-1);
        for (std::int64_t i = r - 5; i < r; ++i) shown.push_back(i);
    }
    auto cellText = [](const Scalar &v) {
        if (v.isFloat() && std::isnan(v.toDouble())) return QStringLiteral("NaN");
        return v.str();
    };
    // Built by column: entry 0 holds the row labels under a blank heading, entry j + 1 holds
    // column j under its label. Each has one heading and one text for each shown row, so a line
    // number fits them all.
    std::vector<QStringList> table(size_t(cols()) + 1);
    table[0] << QString();
    for (std::int64_t i : shown) table[0] << (i < 0 ? QStringLiteral("...") : d_->index.at(i).str());
    for (std::int64_t j = 0; j < cols(); ++j) {
        QStringList &col = table[size_t(j) + 1];
        col << d_->columns.at(j).str();
        for (std::int64_t i : shown) col << (i < 0 ? QStringLiteral("...") : cellText(d_->cols[size_t(j)]->at(i)));
    }
    QStringList lines;
    for (qsizetype line = 0; line < table[0].size(); ++line) {
        QString text;
        for (size_t j = 0; j < table.size(); ++j) {
            // The width covers the heading and the shown cells only; hidden rows of a long frame
            // don't widen a column.
            int w = 0;
            for (const QString &s : table[j]) w = std::max(w, int(s.size()));
            if (j == 0) text += table[j][line].leftJustified(w);
            else text += QStringLiteral("  ") + table[j][line].rightJustified(w);
        }
        lines << text;
    }
    // The line break at the start leaves a blank line between the table and the size.
    if (r > 60) lines << QStringLiteral("\n[%1 rows x %2 columns]").arg(r).arg(cols());
    return lines.join(u'\n');
}

} // namespace velmora::frame
