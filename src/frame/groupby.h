#pragma once
// Grouping rows by the values of key columns (pandas' groupby and factorize) and the
// per-group reductions that pivot tables and the sheet's groupings use.
#include "frame/dataframe.h"

#include <cstdint>
#include <vector>

namespace velmora::frame {

struct Grouping {
    // The group of each row; -1 for a row that belongs to no group (a missing key).
    Array<std::int32_t> codes;
    std::int64_t ngroups = 0;
    // One column per key column: the key value of each group, in group order.
    std::vector<ColumnPtr> keys;

    // Row positions of each group, in row order.
    std::vector<std::vector<std::int64_t>> indices() const;
    // Number of rows of each group.
    std::vector<std::int64_t> sizes() const;
};

// Groups rows by one or more key columns of equal length. With sort the groups come in
// ascending order of their keys (the first key varying slowest; TypeError for keys that
// cannot be ordered), else in order of first appearance. A row with a missing key
// (NaN, NaT, None) belongs to no group when dropna. Category keys group by their
// values; only categories that occur make groups.
Grouping factorize(const std::vector<ColumnPtr> &keys, bool sort = true, bool dropna = true);
// The same for one key column.
Grouping factorize(const Column &key, bool sort = true, bool dropna = true);

// The reductions of one column per group, as pandas' groupby computes them:
//  - Sum: missing values skipped, an empty or all-missing group sums to 0; int64 and
//    bool give int64, floats float64;
//  - Mean: missing values skipped, NaN for a group without values; float64 (dates: the
//    mean of their nanoseconds cut toward zero, NaT for a group without any);
//  - Max, Min: missing values skipped (NaN/NaT/None for a group without values); the
//    column's type (texts compare as Python does);
//  - Std: sample standard deviation (ddof 1), NaN below two values; float64;
//  - Size: the number of rows, missing values included (Python's len); int64;
//  - Count: the number of values that are not missing; int64.
// TypeError for a reduction the column's type does not have (the mean of texts, ...).
// Each group is reduced in row order, so the result never depends on the threads.
enum class Agg { Sum, Mean, Max, Min, Std, Size, Count };
ColumnPtr aggregate(const Column &values, const Grouping &grouping, Agg agg);
// pandas' name of a reduction ("sum", "mean", "max", "min", "std", "size", "count").
const char *aggName(Agg agg);
// A reduction by name: the names above, NumPy's "amax" and "amin", and "len" (Python's
// len, as Size). ValueError for another name.
Agg aggFromName(const QString &name);

// df.groupby(by): the grouping of a frame's rows by key columns named by their labels.
class GroupBy {
public:
    // KeyError for a label the frame lacks, ValueError "No group keys passed!" for none.
    GroupBy(const DataFrame &df, const std::vector<Scalar> &by, bool sort = true, bool dropna = true);

    const Grouping &grouping() const { return grouping_; }
    std::int64_t ngroups() const { return grouping_.ngroups; }
    const std::vector<Scalar> &by() const { return by_; }
    // One row per group: the keys as leading columns, then each named column reduced
    // (all columns that are not keys when `columns` is empty). Long columns are reduced
    // side by side on the pool's threads; a failure is the first column's in order.
    DataFrame agg(Agg agg, const std::vector<Scalar> &columns = {}) const;

private:
    DataFrame df_;
    std::vector<Scalar> by_;
    Grouping grouping_;
};

} // namespace velmora::frame
