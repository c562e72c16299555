#pragma once
// Reshaping frames as pandas does it: value counts, pivot tables, melt, transpose, row
// concatenation, binning with cut, and the combination of two frames by labels
// (combine_first, update).
#include "frame/dataframe.h"
#include "frame/groupby.h"

#include <optional>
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
// KeyError for a field name the frame lacks, ValueError for an empty `index` or
// `values`, TypeError for a reduction the values do not have.
DataFrame pivot_table(const DataFrame &df, const std::vector<Scalar> &values, const std::vector<Scalar> &index,
                      const std::vector<Scalar> &columns, Agg aggfunc);

// pd.melt(frame, id_vars, value_vars, var_name, value_name): for each value field (all
// fields that are not identifiers when value_vars is absent), one row per frame row
// holding the identifier fields, the field's label (column `var_name`, "variable" when
// absent) and its value (column `value_name`); rows numbered from 0. KeyError "The
// following 'id_vars' are not present in the DataFrame: [...]" (and for value_vars).
DataFrame melt(const DataFrame &df, const std::optional<std::vector<Scalar>> &id_vars = std::nullopt,
               const std::optional<std::vector<Scalar>> &value_vars = std::nullopt,
               const std::optional<Scalar> &var_name = std::nullopt, const Scalar &value_name = Scalar("value"));

// DataFrame.T: row i becomes column i. Columns of one type keep it; mixed types take
// the common type (numbers widen to float64, other mixes give object). The row labels
// become the column labels and the other way round.
DataFrame transpose(const DataFrame &df);

// pd.concat(frames) along the rows: the columns are the union of the frames' columns in
// order of first appearance, a frame lacking a column contributes missing values; a
// column keeps its type where the frames agree, else the type that holds all values.
// With ignore_index the rows are numbered from 0, else each keeps its label.
// ValueError "No objects to concatenate" for none.
DataFrame concat(const std::vector<DataFrame> &frames, bool ignore_index = false);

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
// take the type that holds a missing value (int64 becomes float64, bool object).
DataFrame combine_first(const DataFrame &df, const DataFrame &other);
// DataFrame.update(other): every value of `other` that is not missing is written into
// the cell of df with the same row and column labels; cells `other` does not name,
// and labels df lacks, are left alone. A column that cannot hold a written value is
// upcast (as a cell write does). Nothing is written unless every column can be
// computed.
void update(DataFrame &df, const DataFrame &other);

} // namespace velmora::frame
