#include "frame/reshape.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <algorithm>
#include <exception>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace velmora::frame {

namespace {

using i64 = std::int64_t;

// A column that is written cell by cell: copied before the first write, upcast when a
// value needs another type.
class CellWriter {
public:
    explicit CellWriter(ColumnPtr c, bool owned = false) : c_(std::move(c)), owned_(owned) {}
    void set(i64 i, const Scalar &v)
    {
        if (!owned_) {
            c_ = c_->copy();
            owned_ = true;
        }
        if (c_->trySet(i, v)) return;
        c_ = c_->astype(c_->typeToHold(v));
        c_->trySet(i, v);
    }
    const ColumnPtr &column() const { return c_; }

private:
    ColumnPtr c_;
    bool owned_;
};

// The arrays of several columns one after the other, copied over row ranges of the
// result on several threads when long (each range written first by its thread).
template <class Get> auto joinedArrays(const std::vector<ColumnPtr> &parts, size_t n, Get &&get)
{
    using A = std::decay_t<decltype(get(*parts.front()))>;
    using T = typename A::value_type;
    std::vector<const T *> from;
    std::vector<size_t> offset{0};
    for (const ColumnPtr &p : parts) {
        const A &a = get(*p);
        from.push_back(a.data());
        offset.push_back(offset.back() + a.size());
    }
    return detail::filledVector<T>(n, [&](T *out, size_t b, size_t e) {
        for (size_t k = 0; k < from.size(); ++k) {
            const size_t lo = std::max(b, offset[k]), hi = std::min(e, offset[k + 1]);
            if (lo < hi) std::copy(from[k] + (lo - offset[k]), from[k] + (hi - offset[k]), out + lo);
        }
    });
}

// Whether a piece holds nothing but missing values (or no rows) in a type that can hold
// them.
bool allMissing(const ColumnPtr &p)
{
    if (!p) return false;
    const DType t = p->dtype();
    if (!(t == DType::Float64 || t == DType::Float32 || t == DType::Object || t == DType::Datetime)) return false;
    for (i64 i = 0; i < p->size(); ++i)
        if (!p->isna(i)) return false;
    return true;
}

// pandas 1.5 leaves pieces of missing values alone (also pieces without rows) out when
// it finds the type of a concatenated column: they take the type of the other pieces
// when that type holds missing values (float, date, text), a date piece only a date
// type. So a sheet of empty cells stacked on dates keeps them dates (the mixed pieces
// made the column an object column). melt reads such values back as dates only
// (`datesOnly`): pandas infers dates from the combined values, nothing else.
std::vector<ColumnPtr> missingPiecesTyped(const std::vector<ColumnPtr> &parts, bool datesOnly)
{
    std::vector<ColumnPtr> regular;
    bool missingPieces = false, absent = false;
    for (const ColumnPtr &p : parts) {
        if (!p) absent = true;
        else if (allMissing(p)) missingPieces = true;
        else regular.push_back(p);
    }
    if (!missingPieces) return parts;
    DType d = DType::Datetime;
    if (datesOnly) {
        i64 total = 0;
        for (const ColumnPtr &p : parts) total += p ? p->size() : 0;
        if (total == 0) return parts;   // nothing to infer dates from
        bool dates = false;
        for (const ColumnPtr &p : parts) {
            if (p && p->dtype() == DType::Datetime) dates = true;
            else if (!allMissing(p)) return parts;
        }
        if (!dates) return parts;
    } else {
        if (regular.empty()) return parts;
        d = regular.front()->dtype();
        bool same = true, numeric = true, dates = true;
        for (const ColumnPtr &p : regular) {
            const DType t = p->dtype();
            same = same && t == d;
            numeric = numeric && (t == DType::Float64 || t == DType::Float32 || t == DType::Int64);
            dates = dates && t == DType::Datetime;
        }
        if (!same || absent) d = numeric ? DType::Float64 : dates ? DType::Datetime : DType::Object;
        if (!(d == DType::Float64 || d == DType::Float32 || d == DType::Datetime || d == DType::Object)) return parts;
    }
    std::vector<ColumnPtr> out = parts;
    for (ColumnPtr &p : out)
        if (allMissing(p) && (p->dtype() != DType::Datetime || d == DType::Datetime)) p = Column::missing(p->size(), d);
    return out;
}

// Whether two category tables hold the same categories in the same order, both ordered
// or both not (pandas' CategoricalDtype equality for such tables).
bool sameCategories(const Categories *a, const Categories *b)
{
    if (a == b) return true;
    if (!a || !b || a->ordered != b->ordered || a->values.size() != b->values.size()) return false;
    return std::equal(a->values.begin(), a->values.end(), b->values.begin(),
                      [](const Scalar &x, const Scalar &y) { return x.kind() == y.kind() && x.sameLabel(y); });
}

// The values of several columns one after the other, in the type that holds them all
// (null entries stand for `rows` missing values of a frame that lacks the column).
ColumnPtr concatColumns(const std::vector<ColumnPtr> &given, const std::vector<i64> &rows, bool datesOnly = false)
{
    const std::vector<ColumnPtr> parts = missingPiecesTyped(given, datesOnly);
    DType common = DType::Object;
    bool first = true, same = true, allNumeric = true, allDates = true, sameCats = true;
    const Categories *cats = nullptr;
    for (const auto &p : parts) {
        if (!p) {
            same = false;
            continue;
        }
        const DType t = p->dtype();
        if (first) {
            common = t;
            first = false;
            if (t == DType::Category) cats = p->cat().categories.get();
        } else if (t != common) {
            same = false;
        }
        // Equal categories are the same dtype to pandas, whichever table holds them: the
        // states of two sheets' Markov groupings stay a category column (they became an
        // object column, as only one shared table counted).
        if (t == DType::Category && !sameCategories(p->cat().categories.get(), cats)) sameCats = false;
        if (!(t == DType::Float64 || t == DType::Float32 || t == DType::Int64)) allNumeric = false;
        if (t != DType::Datetime) allDates = false;
    }
    i64 total = 0;
    for (size_t k = 0; k < parts.size(); ++k) total += parts[k] ? parts[k]->size() : rows[k];
    const size_t n = size_t(total);
    if (first) return Column::missing(total);   // no frame had the column
    if (same && (common != DType::Category || sameCats)) {
        switch (common) {
        case DType::Float64: return Column::float64(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.f64(); }));
        case DType::Float32: return Column::float32(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.f32(); }));
        case DType::Int64: return Column::int64(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.i64(); }));
        case DType::Bool: return Column::boolean(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.b(); }));
        case DType::Datetime: return Column::datetime(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.ns(); }));
        case DType::Category:
            return Column::category(joinedArrays(parts, n, [](const Column &c) -> const auto & { return c.cat().codes; }),
                                    parts.front()->cat().categories);
        default: {
            std::vector<Scalar> v;
            v.reserve(n);
            for (const auto &p : parts) v.insert(v.end(), p->obj().begin(), p->obj().end());
            return Column::object(std::move(v));
        }
        }
    }
    if (allNumeric) {
        std::vector<double> v;
        v.reserve(n);
        for (size_t k = 0; k < parts.size(); ++k) {
            if (!parts[k]) {
                v.insert(v.end(), size_t(rows[k]), std::nan(""));
                continue;
            }
            const std::vector<double> d = parts[k]->toDoubles();
            v.insert(v.end(), d.begin(), d.end());
        }
        return Column::float64(std::move(v));
    }
    if (allDates) {
        std::vector<i64> v;
        v.reserve(n);
        for (size_t k = 0; k < parts.size(); ++k) {
            if (!parts[k]) v.insert(v.end(), size_t(rows[k]), NaT);
            else v.insert(v.end(), parts[k]->ns().begin(), parts[k]->ns().end());
        }
        return Column::datetime(std::move(v));
    }
    std::vector<Scalar> v;
    v.reserve(n);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (!parts[k]) {
            v.insert(v.end(), size_t(rows[k]), Scalar::nan());
            continue;
        }
        for (i64 i = 0; i < parts[k]->size(); ++i) v.push_back(parts[k]->at(i));
    }
    return Column::object(std::move(v));
}

// Whether every value that is not missing is a whole number that int64 holds.
bool wholeNumbers(const Column &c)
{
    if (c.dtype() != DType::Float64) return false;
    for (double d : c.f64())
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18) return false;
    return true;
}

// The type pandas' grouping infers for the keys of an object column (each level's
// Index._with_infer): whole numbers alone int64, truth values alone bool, numbers alone
// float64; anything else stays object.
ColumnPtr inferredKeys(const ColumnPtr &k)
{
    if (k->dtype() != DType::Object || k->size() == 0) return k;
    bool ints = true, bools = true, numbers = true;
    for (i64 i = 0; i < k->size() && (ints || bools || numbers); ++i) {
        const Scalar s = k->at(i);
        ints = ints && s.isInt();
        bools = bools && s.isBool();
        numbers = numbers && s.isNumber();
    }
    if (!(ints || bools || numbers)) return k;
    return k->astype(ints ? DType::Int64 : bools ? DType::Bool : DType::Float64);
}

// An object field whose present values are all numbers or truth values (a column of
// truth values with gaps is one) is reduced by the mean and the standard deviation as
// numbers, truth values counting 1 and 0, and summed as numbers when it holds no truth
// values, as pandas reduces it; such a field was refused ("cannot compute the mean of
// object values"), so a truth-value column with a gap could not be pivoted by mean.
// Other object fields are left as they are (and refused by these reductions).
ColumnPtr objectNumbers(const ColumnPtr &c, Agg agg)
{
    if (c->dtype() != DType::Object || !(agg == Agg::Mean || agg == Agg::Std || agg == Agg::Sum)) return c;
    std::vector<double> out(size_t(c->size()));
    for (i64 i = 0; i < c->size(); ++i) {
        if (c->isna(i)) {
            out[size_t(i)] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        const Scalar x = c->at(i);
        // pandas sums truth values in an object field as objects ([True, 1, 0]).
        if (!(x.isNumber() || (x.isBool() && agg != Agg::Sum))) return c;
        out[size_t(i)] = x.toDouble();
    }
    return Column::float64(std::move(out));
}

// pandas sums an object field of texts by joining each group's texts in row order,
// missing values skipped, and gives 0 for a group without any text; such a field was
// refused ("cannot compute the sum of object values"). Null for a field that holds
// something other than texts and missing values.
ColumnPtr textSums(const Column &c, const Grouping &g)
{
    if (c.dtype() != DType::Object) return nullptr;
    for (i64 i = 0; i < c.size(); ++i)
        if (!c.isna(i) && !c.at(i).isText()) return nullptr;
    std::vector<QString> joined(size_t(g.ngroups));
    std::vector<char> any(size_t(g.ngroups), 0);
    for (i64 i = 0; i < c.size(); ++i) {
        const std::int32_t k = g.codes[size_t(i)];
        if (k < 0 || c.isna(i)) continue;
        joined[size_t(k)] += c.at(i).toText();
        any[size_t(k)] = 1;
    }
    std::vector<Scalar> out;
    out.reserve(joined.size());
    for (size_t k = 0; k < joined.size(); ++k) out.push_back(any[k] ? Scalar(joined[k]) : Scalar(std::int64_t(0)));
    return Column::object(std::move(out));
}

// The type pandas' object reductions infer for their results (maybe_convert_objects):
// truth values alone bool, whole numbers alone int64, numbers (with missing ones)
// float64; anything else, truth values beside missing ones too, stays object.
ColumnPtr inferredAggregates(const ColumnPtr &a)
{
    if (a->dtype() != DType::Object || a->size() == 0) return a;
    bool ints = true, bools = true, numbers = true, missing = false;
    for (i64 i = 0; i < a->size(); ++i) {
        if (a->isna(i)) {
            missing = true;
            continue;
        }
        const Scalar s = a->at(i);
        ints = ints && s.isInt();
        bools = bools && s.isBool();
        numbers = numbers && s.isNumber();
    }
    if (bools && !missing) return a->astype(DType::Bool);
    if (ints && !missing) return a->astype(DType::Int64);
    if (numbers) return a->astype(DType::Float64);
    return a;
}

} // namespace

// ---- value counts ------------------------------------------------------------------

ValueCounts value_counts(const Column &column)
{
    std::vector<i64> counts;
    ColumnPtr values;
    if (column.dtype() == DType::Category) {
        const CategoricalStorage &cs = column.cat();
        counts.assign(cs.categories->values.size(), 0);
        for (std::int32_t c : cs.codes)
            if (c >= 0) ++counts[size_t(c)];
        std::vector<std::int32_t> codes(counts.size());
        std::iota(codes.begin(), codes.end(), 0);
        values = Column::category(std::move(codes), cs.categories);
    } else if (column.dtype() == DType::Int64 && column.size() > 0) {
        // Integers over a dense range: one counting pass that also notes the order in
        // which values first appear.
        const auto &v = column.i64();
        i64 lo = v.front(), hi = v.front();
        for (i64 x : v) {   // a plain loop vectorises, minmax_element does not
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const std::uint64_t span = std::uint64_t(hi) - std::uint64_t(lo);
        if (span < std::uint64_t(4 * v.size() + 1024)) {
            // Each chunk of rows counts into its own table (chunks only for a small
            // range of values, so that the tables stay small); the tables are then
            // added up, and the order of first appearance is the chunks' in turn.
            const std::uint64_t base = std::uint64_t(lo);
            const size_t width = size_t(span) + 1;
            const auto chunks = span < (1u << 16) ? detail::rangeChunks(i64(v.size()), i64(1) << 16, 1)
                                                  : std::vector<std::pair<i64, i64>>{{0, i64(v.size())}};
            std::vector<std::vector<i64>> tables(chunks.size()), seen(chunks.size());
            detail::forEachChunk(chunks, [&](size_t t, i64 b, i64 e) {
                std::vector<i64> table(width, 0);
                std::vector<i64> first;
                i64 *__restrict cnt = table.data();
                const i64 *__restrict x = v.data();
                for (i64 i = b; i < e; ++i) {
                    if (cnt[std::uint64_t(x[i]) - base]++ == 0) {
                        first.push_back(x[i]);
                        cnt = table.data();
                    }
                }
                tables[t] = std::move(table);
                seen[t] = std::move(first);
            });
            std::vector<i64> &total = tables.front();
            for (size_t t = 1; t < tables.size(); ++t)
                for (size_t k = 0; k < width; ++k) total[k] += tables[t][k];
            std::vector<std::uint8_t> listed(width, 0);
            std::vector<i64> order;
            for (const auto &s : seen)
                for (i64 x : s) {
                    const size_t k = size_t(std::uint64_t(x) - base);
                    if (!listed[k]) {
                        listed[k] = 1;
                        order.push_back(x);
                    }
                }
            for (i64 x : order) counts.push_back(total[size_t(std::uint64_t(x) - base)]);
            values = Column::int64(std::move(order));
        } else {
            const Grouping g = factorize(column, false, true);
            counts = g.sizes();
            values = g.keys.front();
        }
    } else {
        const Grouping g = factorize(column, false, true);
        counts = g.sizes();
        values = g.keys.front();
    }
    std::vector<i64> order(counts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](i64 a, i64 b) { return counts[size_t(a)] > counts[size_t(b)]; });
    std::vector<i64> sorted(order.size());
    for (size_t k = 0; k < order.size(); ++k) sorted[k] = counts[size_t(order[k])];
    ColumnPtr keys = values->take(order);
    // The counted values of an object column take the type pandas' Index infers for
    // them: whole numbers alone int64, numbers alone float64 (truth values stay objects
    // in pandas 1.5). They stayed an object column, which later steps do not take as
    // numbers.
    if (column.dtype() == DType::Object && keys->size() > 0) {
        bool ints = true, numbers = true;
        for (i64 i = 0; i < keys->size() && numbers; ++i) {
            const Scalar k = keys->at(i);
            ints = ints && k.isInt();
            numbers = numbers && k.isNumber();
        }
        if (numbers) keys = keys->astype(ints ? DType::Int64 : DType::Float64);
    }
    return {keys, Column::int64(std::move(sorted))};
}

// ---- pivot table -------------------------------------------------------------------

DataFrame pivot_table(const DataFrame &df, const std::vector<Scalar> &values, const std::vector<Scalar> &index,
                      const std::vector<Scalar> &columns, Agg aggfunc)
{
    if (index.empty()) throw ValueError("pivot_table needs at least one index field");
    // Kept refusal: without value fields pandas gives the index keys alone, or, with
    // column fields and len, the group sizes; neither is a pivot of anything.
    if (values.empty()) throw ValueError("pivot_table needs at least one value field");
    // Fields are taken by position, as pandas takes them: a value field that several
    // columns share aggregates every one of them (the first column stood in for the
    // others, whose values were lost without a word), each position once; a key field
    // that names several columns cannot group, and is refused as pandas refuses it.
    auto positionsOfLabel = [&](const Scalar &l) {
        std::vector<i64> at;
        for (i64 j = 0; j < df.cols(); ++j)
            if (df.columns().at(j).sameLabel(l)) at.push_back(j);
        if (at.empty()) throw KeyError(l.repr());
        return at;
    };
    std::vector<ColumnPtr> keys;
    for (const auto *fields : {&index, &columns})
        for (const Scalar &k : *fields) {
            const std::vector<i64> at = positionsOfLabel(k);
            if (at.size() > 1) throw ValueError(QStringLiteral("Grouper for '%1' not 1-dimensional").arg(k.str()));
            keys.push_back(df.columnAt(at.front()));
        }
    std::vector<ColumnPtr> source;
    std::vector<Scalar> valueLabels;
    std::vector<i64> taken;
    for (const Scalar &v : values)
        for (i64 j : positionsOfLabel(v))
            if (std::find(taken.begin(), taken.end(), j) == taken.end()) {
                taken.push_back(j);
                source.push_back(df.columnAt(j));
                valueLabels.push_back(v);
            }

    const Grouping g = factorize(keys, true, true);
    std::vector<ColumnPtr> agged;
    // pandas reduces object fields by the mean, the standard deviation and the sum only
    // when no value field is numeric; beside one that is, it leaves the fields that are
    // not numbers (texts, dates) out of these three, and the table holds the numeric
    // fields' aggregates (a mend: a text field beside a number field was refused, so
    // the sum or mean of the numbers could not be had while the text was in the list).
    const auto numericField = [](const ColumnPtr &c) { return isNumeric(c->dtype()) || c->dtype() == DType::Bool; };
    const bool anyNumeric = std::any_of(source.begin(), source.end(), numericField);
    if (anyNumeric && (aggfunc == Agg::Sum || aggfunc == Agg::Mean || aggfunc == Agg::Std))
        for (size_t v = source.size(); v-- > 0;)
            if (!numericField(source[v])) {
                source.erase(source.begin() + std::ptrdiff_t(v));
                valueLabels.erase(valueLabels.begin() + std::ptrdiff_t(v));
            }
    // A field without a maximum or minimum (an unordered category, texts beside numbers
    // in an object column) pandas leaves out of the table beside others: the whole pivot
    // was refused, and an unordered category gave its largest category by the text, as
    // an object column. A table of such fields alone is refused with the first one's
    // reason, where pandas would give the keys alone.
    std::vector<char> joinedTexts(source.size(), 0);
    std::exception_ptr firstFailure;
    std::vector<char> failed(source.size(), 0);
    for (size_t v = 0; v < source.size(); ++v) {
        const ColumnPtr &s = source[v];
        if (!anyNumeric && aggfunc == Agg::Sum)
            if (ColumnPtr sums = textSums(*s, g)) {
                agged.push_back(std::move(sums));
                joinedTexts[v] = 1;
                continue;
            }
        try {
            agged.push_back(aggregate(*(anyNumeric ? s : objectNumbers(s, aggfunc)), g, aggfunc));
        } catch (const TypeError &) {
            if (aggfunc != Agg::Max && aggfunc != Agg::Min) throw;
            if (!firstFailure) firstFailure = std::current_exception();
            failed[v] = 1;
            agged.push_back(nullptr);
        }
    }
    if (firstFailure) {
        if (std::all_of(failed.begin(), failed.end(), [](char f) { return f != 0; })) std::rethrow_exception(firstFailure);
        for (size_t v = source.size(); v-- > 0;)
            if (failed[v]) {
                source.erase(source.begin() + std::ptrdiff_t(v));
                valueLabels.erase(valueLabels.begin() + std::ptrdiff_t(v));
                agged.erase(agged.begin() + std::ptrdiff_t(v));
                joinedTexts.erase(joinedTexts.begin() + std::ptrdiff_t(v));
            }
    }
    // The aggregates of object fields take the type pandas infers for them (truth values
    // alone bool, whole numbers alone int64, numbers float64), over all groups, before
    // the groups without any aggregate go; joined texts stay objects.
    for (size_t v = 0; v < agged.size(); ++v)
        if (source[v]->dtype() == DType::Object && !joinedTexts[v]) {
            // A sum of whole numbers is an integer sum (0 for a group without values).
            bool ints = aggfunc == Agg::Sum && agged[v]->dtype() == DType::Float64;
            for (i64 i = 0; i < source[v]->size() && ints; ++i) ints = source[v]->isna(i) || source[v]->at(i).isInt();
            agged[v] = ints ? agged[v]->astype(DType::Int64) : inferredAggregates(agged[v]);
        }

    // Groups whose aggregates are all missing go.
    std::vector<i64> kept;
    for (i64 j = 0; j < g.ngroups; ++j) {
        bool any = false;
        for (const auto &a : agged) any = any || !a->isna(j);
        if (any) kept.push_back(j);
    }
    for (auto &a : agged) a = a->take(kept);
    // The keys of object fields take the type pandas infers for them, over all groups
    // (the grouping) and again over the groups kept (reset_index); they stayed objects,
    // so the pivot's key columns were no numbers or truth values to later steps.
    std::vector<ColumnPtr> groupKeys;
    for (const auto &k : g.keys) groupKeys.push_back(inferredKeys(inferredKeys(k)->take(kept)));
    // Integer fields whose aggregates came out as whole floats become integers again.
    for (size_t v = 0; v < agged.size(); ++v)
        if (source[v]->dtype() == DType::Int64 && agged[v]->dtype() == DType::Float64 && wholeNumbers(*agged[v]))
            agged[v] = agged[v]->astype(DType::Int64);

    const size_t ni = index.size();
    std::vector<std::pair<Scalar, ColumnInput>> out;
    // Aggregated fields in name order (pandas sorts the column labels), with column
    // fields or without them: without, they came in the order given, so the pivot of
    // "voltage" and "current" was not pandas' table of "current" and "voltage".
    std::vector<i64> order(valueLabels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](i64 a, i64 b) { return valueLabels[size_t(a)].compare(valueLabels[size_t(b)]) < 0; });
    auto dropAllMissing = [](std::vector<std::pair<Scalar, ColumnInput>> &cols, size_t from,
                             std::vector<std::vector<Scalar>> *tuples) {
        for (size_t j = cols.size(); j-- > from;) {
            const ColumnPtr c = cols[j].second.materialize(cols[j].second.length());
            bool any = false;
            for (i64 i = 0; i < c->size() && !any; ++i) any = !c->isna(i);
            if (!any) {
                cols.erase(cols.begin() + std::ptrdiff_t(j));
                if (tuples) tuples->erase(tuples->begin() + std::ptrdiff_t(j));
            }
        }
    };
    if (columns.empty()) {
        for (size_t k = 0; k < ni; ++k) out.emplace_back(index[k], ColumnInput(groupKeys[k]));
        for (i64 v : order) out.emplace_back(valueLabels[size_t(v)], ColumnInput(agged[size_t(v)]));
        dropAllMissing(out, ni, nullptr);
        return DataFrame::fromColumns(out, Index::range(i64(kept.size())));
    }

    // Unstack the column fields: rows are the index-field combinations, columns the
    // column-field combinations, both sorted.
    const std::vector<ColumnPtr> rowKeys(groupKeys.begin(), groupKeys.begin() + std::ptrdiff_t(ni));
    const std::vector<ColumnPtr> colKeys(groupKeys.begin() + std::ptrdiff_t(ni), groupKeys.end());
    const i64 m = i64(kept.size());
    Grouping rows, cols;
    if (m > 0) {
        rows = factorize(rowKeys, true, true);
        cols = factorize(colKeys, true, true);
    } else {
        rows.keys = rowKeys;
        cols.keys = colKeys;
    }
    // pandas refuses tables beyond int32 cells; the limit here is lower still, since
    // the table of cells is built in memory.
    if (rows.ngroups > 0 && cols.ngroups > (i64(1) << 27) / rows.ngroups)
        throw ValueError(QStringLiteral("Unstacked DataFrame is too big (%1 x %2 cells)").arg(rows.ngroups).arg(cols.ngroups));
    std::vector<i64> cell(size_t(rows.ngroups * cols.ngroups), -1);
    for (i64 j = 0; j < m; ++j) cell[size_t(rows.codes[size_t(j)] * cols.ngroups + cols.codes[size_t(j)])] = j;

    std::vector<std::vector<Scalar>> tuples;
    const size_t levels = 1 + columns.size();
    for (size_t k = 0; k < ni; ++k) {
        out.emplace_back(index[k], ColumnInput(rows.keys[k]));
        std::vector<Scalar> t{index[k]};
        t.resize(levels, Scalar(QString()));
        tuples.push_back(std::move(t));
    }
    // When some combination has no group, every field is unstacked with missing
    // cells: integer fields become float64 and truth values objects, in all of their
    // columns (as pandas unstacks a block).
    const bool complete = m == rows.ngroups * cols.ngroups;
    for (i64 v : order) {
        ColumnPtr a = agged[size_t(v)];
        if (!complete && a->dtype() == DType::Int64) a = a->astype(DType::Float64);
        if (!complete && a->dtype() == DType::Bool) a = a->astype(DType::Object);
        for (i64 c = 0; c < cols.ngroups; ++c) {
            std::vector<i64> pos(static_cast<size_t>(rows.ngroups));
            for (i64 r = 0; r < rows.ngroups; ++r) pos[size_t(r)] = cell[size_t(r * cols.ngroups + c)];
            out.emplace_back(valueLabels[size_t(v)], ColumnInput(a->takeWithFill(pos)));
            std::vector<Scalar> t{valueLabels[size_t(v)]};
            for (const auto &k : cols.keys) t.push_back(k->at(c));
            tuples.push_back(std::move(t));
        }
    }
    dropAllMissing(out, ni, &tuples);
    DataFrame result = DataFrame::fromColumns(out, Index::range(rows.ngroups));
    result.setColumns(Index::fromTuples(tuples));
    return result;
}

// ---- melt --------------------------------------------------------------------------

DataFrame melt(const DataFrame &df, const std::optional<std::vector<Scalar>> &id_vars,
               const std::optional<std::vector<Scalar>> &value_vars, const std::optional<Scalar> &var_name,
               const Scalar &value_name)
{
    auto check = [&](const std::vector<Scalar> &labels, const char *what) {
        std::vector<Scalar> missing;
        for (const Scalar &l : labels)
            if (!df.contains(l)) missing.push_back(l);
        if (!missing.empty())
            throw KeyError(QStringLiteral("The following '%1' are not present in the DataFrame: %2")
                               .arg(QLatin1String(what), labelListRepr(missing)));
    };
    const std::vector<Scalar> ids = id_vars.value_or(std::vector<Scalar>{});
    check(ids, "id_vars");
    // Columns are taken by position, as pandas does: a label that several columns share
    // stands for all of them (a value field "c" of two columns "c" melts both; by label
    // the first column's values stood in for the second's). With value_vars, the
    // columns are those of the identifiers and the value fields, each position once.
    auto positionsOfLabel = [&](const Scalar &l) {
        std::vector<i64> at;
        for (i64 j = 0; j < df.cols(); ++j)
            if (df.columns().at(j).sameLabel(l)) at.push_back(j);
        return at;
    };
    std::vector<i64> taken;
    if (value_vars) {
        check(*value_vars, "value_vars");
        std::vector<Scalar> wanted = ids;
        wanted.insert(wanted.end(), value_vars->begin(), value_vars->end());
        for (const Scalar &l : wanted)
            for (i64 j : positionsOfLabel(l))
                if (std::find(taken.begin(), taken.end(), j) == taken.end()) taken.push_back(j);
    } else {
        for (i64 j = 0; j < df.cols(); ++j) taken.push_back(j);
    }
    // The identifiers leave the taken columns one by one (pandas' pop): an identifier
    // that names several columns cannot make one column, one named twice is gone the
    // second time.
    std::vector<i64> idPositions;
    for (const Scalar &id : ids) {
        std::vector<i64> at;
        for (i64 j : taken)
            if (df.columns().at(j).sameLabel(id)) at.push_back(j);
        if (at.empty()) throw KeyError(id.repr());
        if (at.size() > 1) throw ValueError("Per-column arrays must each be 1-dimensional");
        idPositions.push_back(at.front());
        taken.erase(std::find(taken.begin(), taken.end(), at.front()));
    }
    const i64 n = df.rows(), k = i64(taken.size());
    std::vector<std::pair<Scalar, ColumnInput>> out;
    std::vector<i64> tile(size_t(n * k));
    for (i64 r = 0; r < n * k; ++r) tile[size_t(r)] = r % std::max<i64>(n, 1);
    for (size_t q = 0; q < ids.size(); ++q) out.emplace_back(ids[q], ColumnInput(df.columnAt(idPositions[q])->take(tile)));
    std::vector<Scalar> variable;
    variable.reserve(size_t(n * k));
    std::vector<ColumnPtr> parts;
    std::vector<i64> rows;
    for (i64 j : taken) {
        variable.insert(variable.end(), size_t(n), df.columns().at(j));
        parts.push_back(df.columnAt(j));
        rows.push_back(n);
    }
    Scalar varLabel = var_name ? *var_name
                      : df.columns().name().isNone() ? Scalar(QStringLiteral("variable"))
                                                     : df.columns().name();
    out.emplace_back(varLabel, ColumnInput(Column::object(std::move(variable))));
    out.emplace_back(value_name, ColumnInput(parts.empty() ? Column::missing(0) : concatColumns(parts, rows, true)));
    return DataFrame::fromColumns(out, Index::range(n * k));
}

// ---- interleaving and transpose ---------------------------------------------------------------------

std::vector<ColumnPtr> interleavedColumns(const DataFrame &df, DType &common)
{
    // pandas' find_common_type over the blocks: a category counts as the type of its
    // categories (the states of a Markov grouping beside float columns interleave as
    // float64), unless every column is a category of equal categories (object). A lone
    // category column gives its categories' type, float64 for ints with a gap. It counted
    // as object in every case, so such a sheet went to the MATLAB export as a cell array.
    std::vector<ColumnPtr> cols;
    for (std::int64_t j = 0; j < df.cols(); ++j) cols.push_back(df.columnAt(j));
    std::vector<DType> types;
    bool categories = false, allSameCategories = !cols.empty(), gapInCategory = false;
    const Categories *first =
        !cols.empty() && cols.front()->dtype() == DType::Category ? cols.front()->cat().categories.get() : nullptr;
    for (const ColumnPtr &c : cols) {
        if (c->dtype() != DType::Category) {
            types.push_back(c->dtype());
            allSameCategories = false;
            continue;
        }
        categories = true;
        const CategoricalStorage &cs = c->cat();
        allSameCategories = allSameCategories && first && sameCategories(cs.categories.get(), first);
        const bool gap = std::any_of(cs.codes.begin(), cs.codes.end(), [](std::int32_t k) { return k < 0; });
        gapInCategory = gapInCategory || gap;
        DType own = Column::fromScalars(cs.categories->values, DType::Object)->dtype();
        if (cols.size() == 1 && gap && own == DType::Int64) own = DType::Float64;
        types.push_back(own);
    }
    if (!categories) {
        common = commonDtype(types);
        return cols;
    }
    common = allSameCategories && cols.size() > 1 ? DType::Object : commonDtype(types);
    // A gap cannot be an integer or a truth value: pandas writes the smallest integer
    // or True there; such columns are interleaved as objects, each cell kept.
    if (gapInCategory && (common == DType::Int64 || common == DType::Bool)) common = DType::Object;
    if (common == DType::Object) return cols;
    std::vector<ColumnPtr> out;
    out.reserve(cols.size());
    for (const ColumnPtr &c : cols) out.push_back(c->dtype() == DType::Category ? c->astype(common) : c);
    return out;
}

DataFrame transpose(const DataFrame &df)
{
    const i64 m = df.rows(), n = df.cols();
    // The rows take the type the values interleave in (DataFrame.to_numpy).
    DType t = DType::Object;
    const std::vector<ColumnPtr> cols = interleavedColumns(df, t);
    if (t == DType::Category) t = DType::Object;
    std::vector<std::pair<Scalar, ColumnInput>> out;
    std::vector<std::vector<double>> dbl;
    if (t == DType::Float64)
        for (i64 j = 0; j < n; ++j) dbl.push_back(cols[size_t(j)]->toDoubles());
    for (i64 i = 0; i < m; ++i) {
        ColumnPtr c;
        switch (t) {
        case DType::Float64: {
            std::vector<double> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = dbl[size_t(j)][size_t(i)];
            c = Column::float64(std::move(v));
            break;
        }
        case DType::Float32: {
            std::vector<float> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = cols[size_t(j)]->f32()[size_t(i)];
            c = Column::float32(std::move(v));
            break;
        }
        case DType::Int64: {
            std::vector<i64> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = cols[size_t(j)]->i64()[size_t(i)];
            c = Column::int64(std::move(v));
            break;
        }
        case DType::Bool: {
            std::vector<std::uint8_t> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = cols[size_t(j)]->b()[size_t(i)];
            c = Column::boolean(std::move(v));
            break;
        }
        case DType::Datetime: {
            std::vector<i64> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = cols[size_t(j)]->ns()[size_t(i)];
            c = Column::datetime(std::move(v));
            break;
        }
        default: {
            std::vector<Scalar> v(static_cast<size_t>(n));
            for (i64 j = 0; j < n; ++j) v[size_t(j)] = cols[size_t(j)]->at(i);
            c = Column::object(std::move(v));
            break;
        }
        }
        out.emplace_back(df.index().at(i), ColumnInput(c));
    }
    DataFrame r = DataFrame::fromColumns(out, Index::range(n));
    r.setIndex(df.columns());
    r.setColumns(df.index());
    return r;
}

// ---- concat ------------------------------------------------------------------------

DataFrame concat(const std::vector<DataFrame> &frames, bool ignore_index)
{
    if (frames.empty()) throw ValueError("No objects to concatenate");
    std::vector<Scalar> labels;
    for (const DataFrame &f : frames)
        for (i64 j = 0; j < f.cols(); ++j) {
            const Scalar l = f.columns().at(j);
            bool seen = false;
            for (const Scalar &x : labels) seen = seen || x.sameLabel(l);
            if (!seen) labels.push_back(l);
        }
    std::vector<i64> rows;
    i64 total = 0;
    for (const DataFrame &f : frames) {
        rows.push_back(f.rows());
        total += f.rows();
    }
    std::vector<std::pair<Scalar, ColumnInput>> out;
    for (const Scalar &l : labels) {
        std::vector<ColumnPtr> parts;
        for (const DataFrame &f : frames) {
            const i64 j = f.columnPosition(l);
            parts.push_back(j >= 0 ? f.columnAt(j) : nullptr);
        }
        out.emplace_back(l, ColumnInput(concatColumns(parts, rows)));
    }
    Index ix = Index::range(total);
    if (!ignore_index) {
        ix = frames.front().index();
        for (size_t k = 1; k < frames.size(); ++k) ix = ix.append(frames[k].index());
    }
    return DataFrame::fromColumns(out, ix);
}

JoinHow joinHowFromName(const QString &name)
{
    if (name == QLatin1String("inner")) return JoinHow::Inner;
    if (name == QLatin1String("outer")) return JoinHow::Outer;
    throw ValueError("Only can inner (intersect) or outer (union) join the other axis");
}

namespace {

bool hasRepeats(const Index &ix)
{
    std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
    for (i64 i = 0; i < ix.size(); ++i)
        if (!seen.insert(ix.at(i)).second) return true;
    return false;
}

[[noreturn]] void unalignable() { throw ValueError("Reindexing only valid with uniquely valued Index objects"); }

// The labels of several indexes combined: equal indexes stay as they are; otherwise
// the union in order of first appearance (outer) or the first index's labels present
// in every other (inner), each index free of repeats.
Index combinedLabels(const std::vector<Index> &indexes, JoinHow join)
{
    bool allEqual = true;
    for (const Index &ix : indexes) allEqual = allEqual && ix.equals(indexes.front());
    if (allEqual) return indexes.front();
    for (const Index &ix : indexes)
        if (hasRepeats(ix)) unalignable();
    std::vector<Scalar> labels;
    if (join == JoinHow::Inner) {
        std::vector<std::unordered_set<Scalar, ScalarHash, ScalarSameLabel>> sets;
        for (size_t k = 1; k < indexes.size(); ++k) {
            const std::vector<Scalar> l = indexes[k].toList();
            sets.emplace_back(l.begin(), l.end());
        }
        for (const Scalar &l : indexes.front().toList()) {
            bool everywhere = true;
            for (const auto &s : sets) everywhere = everywhere && s.count(l) > 0;
            if (everywhere) labels.push_back(l);
        }
    } else {
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
        for (const Index &ix : indexes)
            for (const Scalar &l : ix.toList())
                if (seen.insert(l).second) labels.push_back(l);
    }
    return Index(Column::fromScalars(labels, indexes.front().values()->dtype()));
}

// Rows stacked (the labels of the rows not yet touched).
DataFrame stackRows(std::vector<DataFrame> frames, JoinHow join, bool ignore_index)
{
    bool repeated = false;
    for (const DataFrame &f : frames) repeated = repeated || hasRepeats(f.columns());
    if (repeated) {
        // Repeated labels are matched by position, which needs the same labels everywhere.
        for (const DataFrame &f : frames)
            if (!f.columns().equals(frames.front().columns())) unalignable();
        const Index labels = frames.front().columns();
        for (DataFrame &f : frames) {
            f = f.copy(false);
            f.setColumns(Index::range(f.cols()));
        }
        DataFrame out = concat(frames, ignore_index);
        out.setColumns(labels);
        return out;
    }
    if (join == JoinHow::Inner) {
        std::vector<Index> cols;
        for (const DataFrame &f : frames) cols.push_back(f.columns());
        const std::vector<Scalar> common = combinedLabels(cols, JoinHow::Inner).toList();
        for (DataFrame &f : frames) f = f.select(common, false);
    }
    return concat(frames, ignore_index);
}

// Frames side by side, rows aligned by label; columns labelled by position (the caller
// labels them).
DataFrame placeSideBySide(const std::vector<DataFrame> &frames, JoinHow join)
{
    std::vector<Index> indexes;
    for (const DataFrame &f : frames) indexes.push_back(f.index());
    const Index rows = combinedLabels(indexes, join);
    std::vector<std::pair<Scalar, ColumnInput>> cols;
    i64 n = 0;
    for (const DataFrame &f : frames) {
        const bool same = f.index().equals(rows);
        std::vector<i64> positions;
        if (!same) {
            std::vector<Scalar> missing;
            positions = f.index().positionsOf(rows.toList(), &missing);
        }
        for (i64 j = 0; j < f.cols(); ++j)
            cols.emplace_back(Scalar(n++), ColumnInput(same ? f.columnAt(j) : f.columnAt(j)->takeWithFill(positions)));
    }
    return DataFrame::fromColumns(cols, rows);
}

} // namespace

DataFrame concat(const std::vector<DataFrame> &objs, const ConcatOptions &options)
{
    std::vector<DataFrame> frames = objs;
    if (options.keys && options.keys->size() < frames.size()) frames.resize(options.keys->size());
    if (frames.empty()) throw ValueError("No objects to concatenate");
    if (!options.keys && options.join == JoinHow::Outer) {
        // As pandas, an outer join without keys leaves out the frames without rows and
        // columns (while any other remains): they would make an int column float.
        std::vector<DataFrame> kept;
        for (const DataFrame &f : frames)
            if (f.rows() + f.cols() > 0) kept.push_back(f);
        if (!kept.empty()) frames = std::move(kept);
    }
    // (key, label) tuples along the axis, for keys without ignore_index.
    const bool keyed = options.keys && !options.ignore_index;
    auto keyedLabels = [&](auto labelsOf) {
        std::vector<std::vector<Scalar>> tuples;
        for (size_t k = 0; k < frames.size(); ++k)
            for (const Scalar &l : labelsOf(frames[k]).toList()) tuples.push_back({(*options.keys)[k], l});
        // Frames without labels still give two levels, as in pandas (so a keyed stack of
        // empty sheets has its key and row-number columns).
        std::vector<Scalar> keys(options.keys->begin(), options.keys->begin() + i64(frames.size()));
        return Index::fromTuples(tuples, {Column::fromScalars(keys)->dtype(), labelsOf(frames.front()).values()->dtype()});
    };
    if (options.axis == Axis::Rows) {
        DataFrame out = stackRows(frames, options.join, options.ignore_index);
        if (keyed) out.setIndex(keyedLabels([](const DataFrame &f) { return f.index(); }));
        return out;
    }
    DataFrame out = placeSideBySide(frames, options.join);
    if (keyed) {
        out.setColumns(keyedLabels([](const DataFrame &f) { return f.columns(); }));
    } else if (!options.ignore_index) {
        Index labels = frames.front().columns();
        for (size_t k = 1; k < frames.size(); ++k) labels = labels.append(frames[k].columns());
        out.setColumns(labels);
    }
    return out;
}

// ---- cut ---------------------------------------------------------------------------

ColumnPtr cut(const Column &x, const std::vector<double> &edges, const std::vector<Scalar> &labels, bool include_lowest)
{
    if (!(isNumeric(x.dtype()) || x.dtype() == DType::Bool || x.dtype() == DType::Object))
        throw TypeError(QStringLiteral("cannot cut %1 values into bins").arg(x.dtypeName()));
    for (size_t k = 1; k < edges.size(); ++k)
        if (edges[k] < edges[k - 1]) throw ValueError("bins must increase monotonically.");
    for (size_t k = 1; k < edges.size(); ++k)
        if (edges[k] == edges[k - 1] && edges.size() != 2) {
            QStringList parts;
            for (double e : edges) parts << Scalar(e).repr();
            throw ValueError(QStringLiteral("Bin edges must be unique: array([%1]).\nYou can drop duplicate edges by setting "
                                            "the 'duplicates' kwarg")
                                 .arg(parts.join(QStringLiteral(", "))));
        }
    if (edges.size() < 2 || labels.size() != edges.size() - 1)
        throw ValueError("Bin labels must be one fewer than the number of bin edges");
    {
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
        for (const Scalar &l : labels)
            if (!seen.insert(l).second) throw ValueError("labels must be unique if ordered=True; pass ordered=False for duplicate labels");
    }
    const std::vector<double> v = x.toDoubles();
    std::vector<std::int32_t> codes(v.size(), -1);
    const i64 nb = i64(edges.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const double d = v[i];
        if (std::isnan(d)) continue;
        // searchsorted(edges, d, side="left"): the first edge not below d.
        i64 id = i64(std::lower_bound(edges.begin(), edges.end(), d) - edges.begin());
        if (include_lowest && d == edges.front()) id = 1;
        if (id == 0 || id == nb) continue;
        codes[i] = std::int32_t(id - 1);
    }
    auto cats = std::make_shared<Categories>();
    cats->values = labels;
    cats->ordered = true;
    return Column::category(std::move(codes), std::move(cats));
}

// ---- combine_first and update ------------------------------------------------------

DataFrame combine_first(const DataFrame &df, const DataFrame &other)
{
    // Result rows: df's, then other's it lacks; the same for the columns.
    std::vector<Scalar> rowLabels = df.index().toList();
    const std::vector<Scalar> otherRows = other.index().toList();
    {
        std::vector<Scalar> missing;
        df.index().positionsOf(otherRows, &missing);
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> added;
        for (const Scalar &r : missing)
            if (added.insert(r).second) rowLabels.push_back(r);
    }
    const Index rowIndex = i64(rowLabels.size()) == df.rows() ? df.index() : Index(rowLabels);
    const std::vector<i64> fromOther = other.index().positionsOf(rowLabels, nullptr);
    std::vector<i64> fromDf(rowLabels.size(), -1);
    for (i64 i = 0; i < df.rows(); ++i) fromDf[size_t(i)] = i;

    std::vector<std::pair<Scalar, ColumnInput>> out;
    const bool grows = i64(rowLabels.size()) > df.rows();
    for (i64 j = 0; j < df.cols(); ++j) {
        const Scalar label = df.columns().at(j);
        CellWriter w(grows ? df.columnAt(j)->takeWithFill(fromDf) : df.columnAt(j), grows);
        const i64 oj = other.columnPosition(label);
        if (oj >= 0) {
            const ColumnPtr oc = other.columnAt(oj);
            for (size_t r = 0; r < rowLabels.size(); ++r) {
                const i64 p = fromOther[r];
                if (p < 0 || oc->isna(p) || !w.column()->isna(i64(r))) continue;
                w.set(i64(r), oc->at(p));
            }
            // An integer or truth-value column that both frames hold in that type goes
            // back to it when the other frame has filled every added row (pandas casts
            // the combined columns to the common type of both).
            const DType t = df.columnAt(j)->dtype();
            const ColumnPtr combined = w.column();
            if (grows && combined->dtype() != t && oc->dtype() == t && (t == DType::Int64 || t == DType::Bool) &&
                !combined->hasMissing()) {
                out.emplace_back(label, ColumnInput(combined->astype(t)));
                continue;
            }
        }
        out.emplace_back(label, ColumnInput(w.column()));
    }
    for (i64 oj = 0; oj < other.cols(); ++oj) {
        const Scalar label = other.columns().at(oj);
        if (df.contains(label)) continue;
        out.emplace_back(label, ColumnInput(other.columnAt(oj)->takeWithFill(fromOther)));
    }
    return DataFrame::fromColumns(out, rowIndex);
}

void update(DataFrame &df, const DataFrame &other)
{
    const std::vector<i64> rowPos = df.index().positionsOf(other.index().toList(), nullptr);
    // The columns looked up at once (one look-up per column made a frame of 20000
    // columns take seconds).
    const std::vector<i64> colPos = df.columns().positionsOf(other.columns().toList(), nullptr);
    std::vector<std::pair<i64, ColumnPtr>> changed;
    for (i64 oj = 0; oj < other.cols(); ++oj) {
        const i64 j = colPos[size_t(oj)];
        if (j < 0) continue;
        const ColumnPtr oc = other.columnAt(oj);
        CellWriter w(df.columnAt(j));
        bool any = false;
        for (i64 r = 0; r < other.rows(); ++r) {
            const i64 p = rowPos[size_t(r)];
            if (p < 0 || oc->isna(r)) continue;
            w.set(p, oc->at(r));
            any = true;
        }
        if (any) changed.emplace_back(j, w.column());
    }
    for (auto &[j, c] : changed) df.setColumnAt(j, c);
}

} // namespace velmora::frame
