#pragma once
// Reshaping frames as pandas does it: value counts, pivot tables, melt, transpose,
// concatenation along either axis, database-style merges, binning with cut, and the
// combination of two frames by labels (combine_first, update).
#include "frame/dataframe.h"
#include "frame/groupby.h"

#include <optional>
#include <utility>
#include <vector>

namespace velmora::frame {

// Series.value_counts(): each distinct value that is present with the number of rows
// holding it, most frequent first; equal counts keep the order of first appearance.
// Missing values are not counted. A category column lists every category, also those
// no row holds (count 0), equal counts in category order. `values` has the column's
// type, `counts` is int64.
struct ValueCounts {
    ColumnPtr values;
    ColumnPtr counts;
};
ValueCounts value_counts(const Column &column);

// pandas' pivot_table(df, values=values, index=index, columns=columns, aggfunc=aggfunc)
// with every other option at its default, followed by reset_index():
//  - rows with a missing key fall into no group; keys are sorted ascending;
//  - groups whose aggregates are all missing are dropped, then result columns that
//    hold only missing values;
//  - an int64 value column whose aggregate is a float column of whole numbers becomes
//    int64 again (pandas' downcast);
//  - without `columns`: the index fields, then the aggregated fields in the order of
//    `values`, labelled by their names;
//  - with `columns`: one column per aggregated field and combination of column-field
//    values that occurs, sorted by field name and then by those values; labels have
//    several levels: (field, value of each column field) for aggregated columns and
//    (index field, "", ...) for the index columns (Index::tupleAt gives the levels).
//  - beside a numeric value field, Sum, Mean and Std leave the other value fields out;
//    with none, Sum joins the texts of a text field (0 for a group without any).
// KeyError for a field name the frame lacks, ValueError for an empty `index` or
// `values`, TypeError for a reduction the values do not have.
DataFrame pivot_table(const DataFrame &df, const std::vector<Scalar> &values, const std::vector<Scalar> &index,
                      const std::vector<Scalar> &columns, Agg aggfunc);

// pd.melt(frame, id_vars, value_vars, var_name, value_name): for each value field (all
// fields that are not identifiers when value_vars is absent), one row per frame row
// holding the identifier fields, the field's label (column `var_name`, "variable" when
// absent) and its value (column `value_name`); rows numbered from 0. KeyError "The
// following 'id_vars' are not present in the DataFrame: [...]" (and for value_vars).
// A label several columns share stands for all of them, as in pandas; an identifier
// naming several columns is a ValueError.
DataFrame melt(const DataFrame &df, const std::optional<std::vector<Scalar>> &id_vars = std::nullopt,
               const std::optional<std::vector<Scalar>> &value_vars = std::nullopt,
               const std::optional<Scalar> &var_name = std::nullopt, const Scalar &value_name = Scalar("value"));

// DataFrame.T: row i becomes column i. Columns of one type keep it; mixed types take
// the common type (numbers widen to float64, other mixes give object). The row labels
// become the column labels and the other way round.
// The columns as DataFrame::to_numpy interleaves them, and their common type: a category
// column is converted to the type of its categories where pandas takes that type.
std::vector<ColumnPtr> interleavedColumns(const DataFrame &df, DType &common);
DataFrame transpose(const DataFrame &df);

// pd.concat(frames) along the rows: the columns are the union of the frames' columns in
// order of first appearance, a frame lacking a column contributes missing values; a
// column keeps its type where the frames agree, else the type that holds all values.
// With ignore_index the rows are numbered from 0, else each keeps its label.
// ValueError "No objects to concatenate" for none.
DataFrame concat(const std::vector<DataFrame> &frames, bool ignore_index = false);

// How the labels of the other axis are combined by concat: their union (outer) or the
// labels every frame has (inner).
enum class JoinHow { Inner, Outer };
// "inner" or "outer"; ValueError "Only can inner (intersect) or outer (union) join the
// other axis" for another text.
JoinHow joinHowFromName(const QString &name);

struct ConcatOptions {
    Axis axis = Axis::Rows;
    JoinHow join = JoinHow::Outer;
    // One key per frame: the outer level of the labels along `axis`, (key, label). As in
    // pandas, frames beyond the last key are left out and extra keys are ignored.
    std::optional<std::vector<Scalar>> keys;
    bool ignore_index = false;
};

// pd.concat(objs, axis=, join=, keys=, ignore_index=):
//  - along the rows: the columns are the union of the frames' columns in order of first
//    appearance (outer) or the first frame's columns that every frame has (inner); a
//    frame lacking a column contributes missing values (see concat above for the
//    types). Row labels are kept, or (key, label) tuples with keys, or 0..n-1 with
//    ignore_index (which drops the keys as pandas does);
//  - along the columns: the frames side by side, rows aligned by label: frames with the
//    same labels are placed as they are; otherwise the rows are the union of the
//    labels in order of first appearance (outer) or the first frame's labels that every
//    frame has (inner), and a column that gains rows takes the type that holds a
//    missing value. Column labels are kept (repeats allowed), or (key, label) tuples
//    with keys, or 0..m-1 with ignore_index.
// Labels that have to be aligned must be unique in each frame: ValueError "Reindexing
// only valid with uniquely valued Index objects" otherwise. ValueError "No objects to
// concatenate" for no frame (or no key).
DataFrame concat(const std::vector<DataFrame> &objs, const ConcatOptions &options);

// ---- merge ----------------------------------------------------------------------------

enum class MergeHow { Inner, Left, Right, Outer, Cross };
// "inner", "left", "right", "outer" or "cross"; ValueError for another text.
MergeHow mergeHowFromName(const QString &name);
const char *mergeHowName(MergeHow how);

struct MergeOptions {
    MergeHow how = MergeHow::Inner;
    // Key columns by label: `on` for both sides, or left_on with right_on (or with
    // right_index), right_on with left_index. Without any of them and without the
    // index flags, the columns both frames have.
    std::optional<std::vector<Scalar>> on, left_on, right_on;
    // The row labels as the key of that side.
    bool left_index = false, right_index = false;
    // Result rows in key order (missing keys last) instead of pandas' default order.
    bool sort = false;
    // Appended to labels that both sides carry (the shared key columns excepted); no
    // suffix leaves that side's label as it is.
    std::pair<std::optional<QString>, std::optional<QString>> suffixes{QStringLiteral("_x"), QStringLiteral("_y")};
    // Name of a category column telling where each row came from ("left_only",
    // "right_only", "both"); pandas' indicator=True is "_merge". Empty: no such column.
    QString indicator;
};

// pandas' keyword arguments of merge as a record: "how" (text), "on", "left_on",
// "right_on" (a label or a list of labels, null for none), "left_index", "right_index"
// (booleans), "sort" (truth value), "suffixes" (a list of two texts or nulls),
// "indicator" (boolean or column name) and "copy" (no effect). TypeError "merge() got
// an unexpected keyword argument 'x'" for another key, ValueError for values pandas
// refuses ("left_index parameter must be of type bool, not <class 'str'>", "indicator
// option can only accept boolean or string arguments").
MergeOptions mergeOptions(const Record &kwargs);

// pd.merge(left, right, how=, on=, left_on=, right_on=, left_index=, right_index=,
// sort=, suffixes=, indicator=) of pandas 1.5:
//  - keys match by value across numeric types (1 == 1.0); missing keys (NaN, None, NaT)
//    match each other; several keys match as a whole;
//  - row order: "left" keeps the left rows in order, each followed by its matches in
//    right order ("right" the mirror image); "inner" and "outer" group the rows by key,
//    keys in order of first appearance in the left frame and then in the right one,
//    each key's left rows times its right rows; "cross" is every left row with every
//    right row. With sort the keys come in ascending order, missing keys last;
//  - columns: the left frame's, then the right frame's, without the right key column
//    that has the same label as its left key (a left frame without rows gives up its key
//    column instead); where the left side had no row, a shared key column takes the
//    right key's value; labels both sides carry get the suffixes ("a" -> "a_x", "a_y");
//    the indicator column comes last;
//  - types: a column that gains missing values upcasts as a reindex does (int64 to
//    float64, bool to object, others keep their type); a shared key column keeps the
//    common type of both keys;
//  - row labels: 0..n-1; with right_index alone the left labels of the rows (a missing
//    label for rows without a left row), with left_index alone the right ones; with both
//    flags the joined labels (unique labels: the left ones, the right ones, those in
//    both in left order, or the sorted union; repeated labels join as keys, sorted).
// Errors as pandas gives them (ValueError for pandas' MergeError): "No common columns
// to perform merge on. ...", 'Can only pass argument "on" OR "left_on" and
// "right_on", not a combination of both.', "len(right_on) must equal len(left_on)",
// KeyError for a key label a frame lacks, "The column label 'k' is not unique.", "You
// are trying to merge on object and int64 columns. If you wish to proceed you should
// use pd.concat", "columns overlap but no suffix specified: Index([...],
// dtype='object')", "Cannot use name of an existing column for indicator column".
// ValueError "merge result too big (...)" before anything is allocated for a result
// beyond 2^28 cells.
DataFrame merge(const DataFrame &left, const DataFrame &right, const MergeOptions &options = {});

// pd.cut(x, bins=edges, labels=labels, include_lowest=...): the interval (edge i,
// edge i+1] of each value as the category labels[i]; with include_lowest the first
// interval holds its lower edge too. Values outside the edges and missing values give
// a missing entry. The result is an ordered category column. ValueError for edges that
// are not strictly increasing ("Bin edges must be unique: ..." for repeated edges,
// "bins must increase monotonically." otherwise), or a label count other than the
// number of intervals; TypeError for values that are not numbers.
ColumnPtr cut(const Column &x, const std::vector<double> &edges, const std::vector<Scalar> &labels,
              bool include_lowest = false);

// The union of two frames by labels (DataFrame.combine_first): the frame's rows and
// columns first, then those of `other` it lacks, in other's order; a cell keeps its
// value unless it is missing and `other` has a value there. Columns that gain rows
// take the type that holds a missing value (int64 becomes float64, bool object),
// except an int64 or bool column that `other` holds in the same type and fills in
// every added row: it keeps its type, as pandas casts it back.
DataFrame combine_first(const DataFrame &df, const DataFrame &other);
// DataFrame.update(other): every value of `other` that is not missing is written into
// the cell of df with the same row and column labels; cells `other` does not name,
// and labels df lacks, are left alone. A column that cannot hold a written value is
// upcast (as a cell write does). Nothing is written unless every column can be
// computed.
void update(DataFrame &df, const DataFrame &other);

} // namespace velmora::frame
