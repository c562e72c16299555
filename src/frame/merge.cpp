// Database-style merges of two frames (pd.merge of pandas 1.5).
//
// The steps follow pandas' own order, because its errors, column layout and types
// depend on it: the keys as given are checked, the key columns are taken
// (and the right copy of a shared key column dropped), their types are checked and
// coerced, the rows of both sides are matched through join codes, the columns are
// taken row by row (with suffixes on shared labels), the indicator is added, and the
// shared key columns are filled where only the right side had a row.
#include "frame/reshape.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace velmora::frame {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// Results beyond this many cells are refused before anything is allocated.
constexpr u64 kMaxCells = u64(1) << 28;

using Labels = std::vector<Scalar>;

// One key label per position; nothing where that side's key is its row labels.
using KeyLabels = std::vector<std::optional<Scalar>>;

QString labelsRepr(const Labels &labels)
{
    bool ints = !labels.empty(), floats = !labels.empty();
    for (const Scalar &l : labels) {
        ints = ints && l.isInt();
        floats = floats && l.isNumber();
    }
    const QString list = labelListRepr(labels);
    if (ints) return QStringLiteral("Int64Index(%1, dtype='int64')").arg(list);
    if (floats) return QStringLiteral("Float64Index(%1, dtype='float64')").arg(list);
    return QStringLiteral("Index(%1, dtype='object')").arg(list);
}

QString boolRepr(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

i64 countOf(const DataFrame &df, const Scalar &label)
{
    i64 n = 0;
    for (i64 j = 0; j < df.cols(); ++j) n += df.columns().at(j).sameLabel(label) ? 1 : 0;
    return n;
}

// The column of a key label: KeyError when absent, ValueError when repeated.
ColumnPtr keyColumn(const DataFrame &df, const Scalar &label)
{
    const i64 j = df.columnPosition(label);
    if (j < 0) throw KeyError(label.repr());
    if (countOf(df, label) > 1) throw ValueError(QStringLiteral("The column label '%1' is not unique.").arg(label.str()));
    return df.columnAt(j);
}

// The row labels of one level as a column (the tuples' level for several levels).
std::vector<ColumnPtr> indexLevels(const Index &ix)
{
    if (ix.nlevels() == 1) return {ix.values()};
    std::vector<Labels> levels(size_t(ix.nlevels()));
    for (i64 i = 0; i < ix.size(); ++i) {
        const Labels t = ix.tupleAt(i);
        for (size_t k = 0; k < levels.size(); ++k) levels[k].push_back(t[k]);
    }
    std::vector<ColumnPtr> out;
    for (const Labels &l : levels) out.push_back(Column::fromScalars(l, DType::Object));
    return out;
}

// ---- the types of the keys -------------------------------------------------------------

// lib.infer_dtype(values, skipna=False) of an object column, in the classes the key
// checks tell apart.
QString inferObject(const Column &c)
{
    const std::vector<Scalar> &v = c.obj();
    if (v.empty()) return QStringLiteral("empty");
    size_t nText = 0, nBool = 0, nInt = 0, nFloat = 0, nStamp = 0, nNone = 0, nNaN = 0;
    for (const Scalar &s : v) {
        switch (s.kind()) {
        case Scalar::Kind::None: ++nNone; break;
        case Scalar::Kind::Bool: ++nBool; break;
        case Scalar::Kind::Int: ++nInt; break;
        case Scalar::Kind::Float: ++(std::isnan(s.toDouble()) ? nNaN : nFloat); break;
        case Scalar::Kind::Text: ++nText; break;
        case Scalar::Kind::Timestamp: ++nStamp; break;
        }
    }
    const size_t n = v.size();
    const Scalar *first = nullptr;
    for (const Scalar &s : v)
        if (!s.isMissing()) {
            first = &s;
            break;
        }
    if (!first) {
        if (nStamp > 0 && nStamp + nNone + nNaN == n) return QStringLiteral("datetime");
        return nNone == 0 ? QStringLiteral("floating") : QStringLiteral("mixed");
    }
    auto fallback = [&] { return nInt > 0 ? QStringLiteral("mixed-integer") : QStringLiteral("mixed"); };
    switch (first->kind()) {
    case Scalar::Kind::Int:
        if (nInt == n) return QStringLiteral("integer");
        if (nInt + nNaN == n) return QStringLiteral("integer-na");
        if (nInt + nFloat + nNaN == n) return QStringLiteral("mixed-integer-float");
        return QStringLiteral("mixed-integer");
    case Scalar::Kind::Bool: return nBool == n ? QStringLiteral("boolean") : fallback();
    case Scalar::Kind::Float:
        if (nFloat + nNaN == n) return QStringLiteral("floating");
        if (nInt + nFloat + nNaN == n) return QStringLiteral("mixed-integer-float");
        return fallback();
    case Scalar::Kind::Text: return nText == n ? QStringLiteral("string") : fallback();
    case Scalar::Kind::Timestamp:
        return nStamp + nNone + nNaN == n ? QStringLiteral("datetime") : fallback();
    default: return fallback();
    }
}

QString inferNumeric(DType t)
{
    switch (t) {
    case DType::Bool: return QStringLiteral("boolean");
    case DType::Int64: return QStringLiteral("integer");
    default: return QStringLiteral("floating");
    }
}

// pandas counts bool among the numeric types here.
bool numericKey(DType t) { return isNumeric(t) || t == DType::Bool; }

char kindOf(DType t)
{
    switch (t) {
    case DType::Float64:
    case DType::Float32: return 'f';
    case DType::Int64: return 'i';
    case DType::Bool: return 'b';
    default: return 'O';
    }
}

bool sameCategories(const Column &a, const Column &b)
{
    const Categories &x = *a.cat().categories, &y = *b.cat().categories;
    if (x.ordered != y.ordered || x.values.size() != y.values.size()) return false;
    if (x.ordered) {
        for (size_t k = 0; k < x.values.size(); ++k)
            if (!x.values[k].sameLabel(y.values[k])) return false;
        return true;
    }
    for (const Scalar &v : x.values)
        if (y.indexOf(v) < 0) return false;
    return true;
}

// Whether a pair of key types must be turned into objects to be matched (pandas'
// _maybe_coerce_merge_keys); ValueError for types that cannot be matched at all.
bool needsObjectKeys(const Column &lk, const Column &rk)
{
    if ((lk.size() > 0) != (rk.size() > 0)) return false;
    const DType lt = lk.dtype(), rt = rk.dtype();
    const bool lcat = lt == DType::Category, rcat = rt == DType::Category;
    if (lcat && rcat) {
        if (sameCategories(lk, rk)) return false;
    } else if (!lcat && !rcat && lt == rt) {
        return false;
    }
    const QString msg = QStringLiteral("You are trying to merge on %1 and %2 columns. If you wish to proceed you should "
                                       "use pd.concat")
                            .arg(dtypeName(lt), dtypeName(rt));
    const bool lobj = lt == DType::Object, robj = rt == DType::Object;
    if (numericKey(lt) && numericKey(rt)) {
        const char lkind = kindOf(lt), rkind = kindOf(rt);
        if (lkind == rkind || (lkind == 'f' && rkind == 'i') || (lkind == 'i' && rkind == 'f')) return false;
        if (inferNumeric(lt) == inferNumeric(rt)) return false;
    } else if ((lobj && rt == DType::Bool) || (lt == DType::Bool && robj)) {
        // objects and truth values are matched as objects
    } else if ((lobj && numericKey(rt)) || (numericKey(lt) && robj)) {
        const QString il = lobj ? inferObject(lk) : inferNumeric(lt);
        const QString ir = robj ? inferObject(rk) : inferNumeric(rt);
        static const QStringList boolTypes{QStringLiteral("integer"), QStringLiteral("mixed-integer"),
                                           QStringLiteral("boolean"), QStringLiteral("empty")};
        static const QStringList stringTypes{QStringLiteral("string"), QStringLiteral("mixed"), QStringLiteral("empty")};
        if (!(boolTypes.contains(il) && boolTypes.contains(ir)) && stringTypes.contains(il) != stringTypes.contains(ir))
            throw ValueError(msg);
    } else if ((lt == DType::Datetime) != (rt == DType::Datetime)) {
        throw ValueError(msg);
    } else if (lobj && robj) {
        return false;
    }
    return true;
}

// The column as pandas' coercion leaves it: a category column takes the type of its
// categories, anything else becomes object.
ColumnPtr coerced(const Column &c)
{
    if (c.dtype() == DType::Category) {
        const DType t = Column::fromScalars(c.cat().categories->values, DType::Object)->dtype();
        try {
            return c.astype(t);
        } catch (const Error &) {
            return c.astype(DType::Object);
        }
    }
    return c.astype(DType::Object);
}

// Replaces every column of that label by its coerced form.
DataFrame withCoercedColumn(const DataFrame &df, const Scalar &label)
{
    DataFrame out = df.copy(false);
    for (i64 j = 0; j < out.cols(); ++j)
        if (out.columns().at(j).sameLabel(label)) out.setColumnAt(j, coerced(*out.columnAt(j)));
    return out;
}

// ---- matching the rows -------------------------------------------------------------------

// Arrays, so that the long ones are first written (and their pages faulted in) by the
// threads that fill them.
struct Indexers {
    Array<i64> left, right;   // -1: no row on that side
};

// Join codes of both sides' rows: equal keys share a code, missing keys one code of
// their own. sort: codes in key order, missing last; otherwise in order of first
// appearance, left rows first. The left rows' codes come first, then the right rows'.
struct JoinCodes {
    Array<std::int32_t> codes;
    size_t nl = 0;
    i64 count = 0;
    std::span<const std::int32_t> left() const { return {codes.data(), nl}; }
    std::span<const std::int32_t> right() const { return {codes.data() + nl, codes.size() - nl}; }
};

JoinCodes joinCodes(const std::vector<ColumnPtr> &lkeys, const std::vector<ColumnPtr> &rkeys, bool sort)
{
    JoinCodes out;
    out.nl = size_t(lkeys.front()->size());
    std::vector<ColumnPtr> perKey;
    for (size_t k = 0; k < lkeys.size(); ++k) {
        // Both sides' values in one column of their common type.
        const Scalar label(0);
        const DataFrame both = concat({DataFrame::fromColumns({{label, ColumnInput(lkeys[k])}}),
                                       DataFrame::fromColumns({{label, ColumnInput(rkeys[k])}})},
                                      true);
        Grouping g = factorize(std::vector<ColumnPtr>{both.columnAt(0)}, sort, false);
        // One key: its codes are the join codes, unless an unsorted join has a missing
        // key, whose code (the last) must move to its place of first appearance.
        if (lkeys.size() == 1 && (sort || g.ngroups == 0 || !g.keys.front()->isna(g.ngroups - 1))) {
            out.codes = std::move(g.codes);
            out.count = g.ngroups;
            return out;
        }
        perKey.push_back(Column::int64(std::vector<i64>(g.codes.begin(), g.codes.end())));
    }
    // The combination of the keys, numbered again (which also puts a missing key of an
    // unsorted join in its place of first appearance).
    Grouping all = factorize(perKey, sort, true);
    out.codes = std::move(all.codes);
    out.count = all.ngroups;
    return out;
}

// Rows of each code, in row order (a counting sort).
struct Groups {
    std::vector<i64> start;   // count + 1 offsets
    Array<i64> rows;
    i64 size(i64 g) const { return start[size_t(g) + 1] - start[size_t(g)]; }
    const i64 *begin(i64 g) const { return rows.data() + start[size_t(g)]; }
};

Groups groupRows(std::span<const std::int32_t> codes, i64 count)
{
    Groups g;
    const i64 n = i64(codes.size());
    // Ranges taken by the threads as they come (a thread the busy machine holds back
    // leaves its share to the others) while their tables of counts stay smaller than
    // the rows; one range per thread otherwise.
    auto chunks = detail::workChunks(n, detail::kPlainRowsPerThread / 4);
    if (count * i64(chunks.size()) > n) chunks = detail::rangeChunks(n, detail::kPlainRowsPerThread, 64);
    if (chunks.size() > 1 && count * i64(chunks.size()) <= n && n < i64(std::numeric_limits<std::uint32_t>::max()) &&
        detail::canRunOnThreads()) {
        // On several threads: each range of rows counts its codes; a group's rows of one
        // range follow those of the ranges before it, so every range then puts its rows
        // in place on its own and the order within a group stays the row order.
        const size_t t = chunks.size(), c = size_t(count);
        std::vector<std::uint32_t> at(t * c, 0);   // range r's counts, then its places: at[r * c + code]
        detail::forEachChunk(chunks, [&](size_t r, i64 b, i64 e) {
            std::uint32_t *mine = at.data() + r * c;
            for (i64 i = b; i < e; ++i) ++mine[size_t(codes[size_t(i)])];
        });
        g.start.assign(c + 1, 0);
        for (size_t r = 0; r < t; ++r) {
            const std::uint32_t *mine = at.data() + r * c;
            for (size_t k = 0; k < c; ++k) g.start[k + 1] += mine[k];
        }
        std::partial_sum(g.start.begin(), g.start.end(), g.start.begin());
        detail::forEachRange(count, detail::kPlainRowsPerThread, 64, [&](i64 b, i64 e) {
            for (i64 k = b; k < e; ++k) {
                std::uint32_t place = std::uint32_t(g.start[size_t(k)]);
                for (size_t r = 0; r < t; ++r) {
                    const std::uint32_t here = at[r * c + size_t(k)];
                    at[r * c + size_t(k)] = place;
                    place += here;
                }
            }
        });
        g.rows = Array<i64>::unwritten(codes.size());   // every entry written below
        i64 *rows = g.rows.data();
        detail::forEachChunk(chunks, [&](size_t r, i64 b, i64 e) {
            std::uint32_t *mine = at.data() + r * c;
            for (i64 i = b; i < e; ++i) rows[mine[size_t(codes[size_t(i)])]++] = i;
        });
        return g;
    }
    g.start.assign(size_t(count) + 1, 0);
    for (const std::int32_t c : codes) ++g.start[size_t(c) + 1];
    std::partial_sum(g.start.begin(), g.start.end(), g.start.begin());
    g.rows = Array<i64>::unwritten(codes.size());   // every entry written below
    std::vector<i64> next(g.start.begin(), g.start.end() - 1);
    for (size_t i = 0; i < codes.size(); ++i) g.rows[size_t(next[size_t(codes[i])]++)] = i64(i);
    return g;
}

// a * b, or a value beyond every limit when that overflows.
u64 product(u64 a, u64 b) { return (a != 0 && b > ~u64(0) / a) ? ~u64(0) : a * b; }

void checkSize(u64 rows, i64 cols)
{
    const u64 c = u64(std::max<i64>(cols, 1));
    if (product(rows, c) > kMaxCells)
        throw ValueError(QStringLiteral("merge result too big (%1 rows x %2 columns)").arg(rows).arg(cols));
}

Indexers matchRows(const JoinCodes &codes, MergeHow how, bool sort, i64 resultCols)
{
    const Groups L = groupRows(codes.left(), codes.count), R = groupRows(codes.right(), codes.count);
    u64 total = 0;
    for (i64 g = 0; g < codes.count; ++g) {
        const u64 lc = u64(L.size(g)), rc = u64(R.size(g));
        u64 add = 0;
        switch (how) {
        case MergeHow::Inner: add = product(lc, rc); break;
        case MergeHow::Left: add = rc ? product(lc, rc) : lc; break;
        case MergeHow::Right: add = lc ? product(lc, rc) : rc; break;
        default: add = (lc && rc) ? product(lc, rc) : lc + rc; break;
        }
        total = add > kMaxCells ? add : total + add;
        if (total > kMaxCells) break;   // checkSize below refuses it
    }
    checkSize(total, resultCols);
    Indexers out;
    out.left.reserve(size_t(total));
    out.right.reserve(size_t(total));
    auto put = [&](i64 l, i64 r) {
        out.left.push_back(l);
        out.right.push_back(r);
    };
    // Left rows in their order, each with its matches (left joins without sort).
    auto byRows = [&](std::span<const std::int32_t> own, const Groups &other, bool ownIsLeft) {
        for (size_t i = 0; i < own.size(); ++i) {
            const i64 g = own[i], n = other.size(g);
            if (n == 0) ownIsLeft ? put(i64(i), -1) : put(-1, i64(i));
            for (const i64 *p = other.begin(g); p != other.begin(g) + n; ++p) ownIsLeft ? put(i64(i), *p) : put(*p, i64(i));
        }
    };
    if (how == MergeHow::Left && !sort) {
        byRows(codes.left(), R, true);
        return out;
    }
    if (how == MergeHow::Right && !sort) {
        byRows(codes.right(), L, false);
        return out;
    }
    // Every group's rows from its place in the result on, groups side by side on the
    // threads.
    std::vector<i64> at(size_t(codes.count) + 1, 0);
    for (i64 g = 0; g < codes.count; ++g) {
        const i64 lc = L.size(g), rc = R.size(g);
        const bool kept = lc && rc ? true : lc ? (how == MergeHow::Left || how == MergeHow::Outer)
                                               : rc && (how == MergeHow::Right || how == MergeHow::Outer);
        at[size_t(g) + 1] = at[size_t(g)] + (kept ? std::max<i64>(lc, 1) * std::max<i64>(rc, 1) : 0);
    }
    // Every entry is written below, range of groups by range of groups.
    out.left = Array<i64>::unwritten(size_t(total));
    out.right = Array<i64>::unwritten(size_t(total));
    i64 *outLeft = out.left.data(), *outRight = out.right.data();
    const i64 perChunk = std::max<i64>(1, codes.count * detail::kPlainRowsPerThread / std::max<i64>(1, i64(total)));
    detail::forEachChunk(detail::workChunks(codes.count, perChunk), [&](size_t, i64 first, i64 last) {
        for (i64 g = first; g < last; ++g) {
            const i64 lc = L.size(g), rc = R.size(g);
            const i64 *lb = L.begin(g), *rb = R.begin(g);
            i64 *ol = outLeft + at[size_t(g)], *orr = outRight + at[size_t(g)];
            if (at[size_t(g) + 1] == at[size_t(g)]) continue;
            if (lc && rc) {
                if (how == MergeHow::Right) {
                    for (i64 b = 0; b < rc; ++b)
                        for (i64 a = 0; a < lc; ++a) *ol++ = lb[a], *orr++ = rb[b];
                } else {
                    for (i64 a = 0; a < lc; ++a)
                        for (i64 b = 0; b < rc; ++b) *ol++ = lb[a], *orr++ = rb[b];
                }
            } else if (lc) {
                for (i64 a = 0; a < lc; ++a) *ol++ = lb[a], *orr++ = -1;
            } else {
                for (i64 b = 0; b < rc; ++b) *ol++ = -1, *orr++ = rb[b];
            }
        }
    });
    return out;
}

std::vector<i64> iota(i64 n)
{
    std::vector<i64> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// Row matching by key columns, with pandas' shortcuts for a side without rows.
Indexers joinByKeys(const std::vector<ColumnPtr> &lkeys, const std::vector<ColumnPtr> &rkeys, MergeHow how, bool sort,
                    i64 resultCols)
{
    const i64 nl = lkeys.front()->size(), nr = rkeys.front()->size();
    if (nl == 0 || nr == 0) {
        const bool keepsOther = nl == 0 ? (how == MergeHow::Right || how == MergeHow::Outer)
                                        : (how == MergeHow::Left || how == MergeHow::Outer);
        if (!keepsOther) return {};
        if (!sort) {
            checkSize(u64(std::max(nl, nr)), resultCols);
            return nl == 0 ? Indexers{std::vector<i64>(size_t(nr), -1), iota(nr)}
                           : Indexers{iota(nl), std::vector<i64>(size_t(nl), -1)};
        }
    }
    return matchRows(joinCodes(lkeys, rkeys, sort), how, sort, resultCols);
}

// ---- joining on both frames' row labels ----------------------------------------------------

struct IndexJoin {
    Index index;
    Indexers rows;
};

bool isUnique(const Index &ix)
{
    std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
    for (i64 i = 0; i < ix.size(); ++i)
        if (!seen.insert(ix.at(i)).second) return false;
    return true;
}

// The type of labels joined from indexes of two types (numbers widen, else object).
DType joinedLabelType(const Index &l, const Index &r)
{
    const DType lt = l.values()->dtype(), rt = r.values()->dtype();
    if (lt == rt) return lt;
    if (isNumeric(lt) && isNumeric(rt)) return DType::Float64;
    return DType::Object;
}

Index labelIndex(const Labels &labels, DType type)
{
    ColumnPtr c = Column::fromScalars(labels, type);
    if (c->dtype() != type) {
        try {
            c = c->astype(type);
        } catch (const Error &) {
        }
    }
    return Index(c);
}

// Stable ascending order of labels; the given order when they cannot be ordered.
void sortLabels(Labels &labels)
{
    Labels sorted = labels;
    try {
        std::stable_sort(sorted.begin(), sorted.end(), [](const Scalar &a, const Scalar &b) {
            if (a.isMissing() || b.isMissing()) return !a.isMissing() && b.isMissing();
            return a.compare(b) < 0;
        });
    } catch (const TypeError &) {
        return;
    }
    labels = std::move(sorted);
}

IndexJoin joinIndexes(const Index &l, const Index &r, MergeHow how, bool sort, i64 resultCols)
{
    // A side without rows: the other side's labels as they are, unsorted (pandas'
    // shortcut, taken before anything else).
    if (r.size() == 0 || l.size() == 0) {
        const bool keepLeft = r.size() == 0 ? (how == MergeHow::Left || how == MergeHow::Outer) : false;
        const bool keepRight = r.size() != 0 && (how == MergeHow::Right || how == MergeHow::Outer);
        IndexJoin j;
        if (keepLeft) {
            checkSize(u64(l.size()), resultCols);
            j.index = l;
            j.rows = {iota(l.size()), std::vector<i64>(size_t(l.size()), -1)};
        } else if (keepRight) {
            checkSize(u64(r.size()), resultCols);
            j.index = r;
            j.rows = {std::vector<i64>(size_t(r.size()), -1), iota(r.size())};
        } else {
            j.index = r.size() == 0 && (how == MergeHow::Right || how == MergeHow::Inner) ? r : l;
        }
        return j;
    }
    const DType type = joinedLabelType(l, r);
    if (!isUnique(l) || !isUnique(r)) {
        // Repeated labels join as keys, in sorted order.
        const std::vector<ColumnPtr> lk{l.values()}, rk{r.values()};
        IndexJoin j;
        j.rows = joinByKeys(lk, rk, how, true, resultCols);
        Labels labels;
        labels.reserve(j.rows.left.size());
        for (size_t i = 0; i < j.rows.left.size(); ++i)
            labels.push_back(j.rows.left[i] >= 0 ? l.at(j.rows.left[i]) : r.at(j.rows.right[i]));
        j.index = labelIndex(labels, type);
        return j;
    }
    Labels labels;
    bool asLeft = false, asRight = false;
    switch (how) {
    case MergeHow::Left:
        labels = l.toList();
        asLeft = !sort;
        break;
    case MergeHow::Right:
        labels = r.toList();
        asRight = !sort;
        break;
    case MergeHow::Inner: {
        const Labels rl = r.toList();
        const std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> inRight(rl.begin(), rl.end());
        for (const Scalar &x : l.toList())
            if (inRight.count(x)) labels.push_back(x);
        break;
    }
    default: {
        labels = l.toList();
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen(labels.begin(), labels.end());
        for (const Scalar &x : r.toList())
            if (seen.insert(x).second) labels.push_back(x);
        // The union is sorted whether or not sort is asked for (pandas' Index.union).
        if (l.equals(r)) asLeft = !sort;
        else sortLabels(labels);
        break;
    }
    }
    if (how == MergeHow::Inner && l.equals(r)) asLeft = !sort;
    if (sort) sortLabels(labels);
    checkSize(u64(labels.size()), resultCols);
    IndexJoin j;
    j.index = asLeft ? l : asRight ? r : labelIndex(labels, type);
    j.rows.left = l.positionsOf(labels, nullptr);
    j.rows.right = r.positionsOf(labels, nullptr);
    return j;
}

// The labels at the positions, a missing label (NaN, NaT or None) at -1.
Index takeLabels(const Index &ix, std::span<const i64> positions)
{
    const bool fill = std::any_of(positions.begin(), positions.end(), [](i64 p) { return p < 0; });
    if (!fill) return ix.take(positions);
    if (ix.nlevels() > 1) {
        Labels labels;
        for (i64 p : positions) labels.push_back(p < 0 ? Scalar::nan() : ix.at(p));
        return Index(labels);
    }
    return Index(ix.values()->takeWithFill(positions));
}

// ---- building the result ---------------------------------------------------------------

// Rows at the positions with pandas' "compatible" fill at -1: integer and truth value
// columns take 0 / False (their type stays), others a missing value.
ColumnPtr takeKeeping(const Column &c, std::span<const i64> positions)
{
    if (c.dtype() != DType::Int64 && c.dtype() != DType::Bool) return c.takeWithFill(positions);
    std::vector<i64> p(positions.begin(), positions.end());
    const bool any = std::any_of(p.begin(), p.end(), [](i64 x) { return x < 0; });
    if (!any) return c.take(p);
    if (c.size() == 0) {
        if (c.dtype() == DType::Int64) return Column::int64(std::vector<i64>(p.size(), 0));
        return Column::boolean(std::vector<std::uint8_t>(p.size(), 0));
    }
    std::vector<std::uint8_t> hole(p.size(), 0);
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] < 0) {
            hole[i] = 1;
            p[i] = 0;
        }
    ColumnPtr out = c.take(p);
    for (size_t i = 0; i < p.size(); ++i)
        if (hole[i]) out->trySet(i64(i), c.dtype() == DType::Int64 ? Scalar(0) : Scalar(false));
    return out;
}

// NumPy's common type of two key columns (numbers widen, anything else mixed is object).
DType commonKeyType(const Column &a, const Column &b)
{
    const DType x = a.dtype(), y = b.dtype();
    if (x == y) {
        if (x == DType::Category && a.cat().categories != b.cat().categories && !sameCategories(a, b)) return DType::Object;
        return x;
    }
    if (isNumeric(x) && isNumeric(y)) return DType::Float64;
    return DType::Object;
}

// The type of pandas' Index(a).where(mask, b): a's own type when a can hold every
// value of b (whole int64 values in a float column), else the common type.
DType indexWhereType(const Column &a, const Column &b)
{
    if (a.dtype() == DType::Int64 && b.dtype() == DType::Float64) {
        bool whole = true;
        for (double v : b.f64())
            whole = whole && std::isfinite(v) && v == std::trunc(v) && v >= -9.2233720368547758e18 && v < 9.2233720368547758e18;
        if (whole) return DType::Int64;
    }
    return commonKeyType(a, b);
}

// a where useB is 0, b where it is 1, in type t.
ColumnPtr mixColumns(const ColumnPtr &a0, const ColumnPtr &b0, const std::vector<std::uint8_t> &useB, DType t)
{
    const ColumnPtr a = a0->dtype() == t ? a0 : a0->astype(t);
    const ColumnPtr b = b0->dtype() == t ? b0 : b0->astype(t);
    auto mix = [&](auto &dst, const auto &src) {
        for (size_t i = 0; i < useB.size(); ++i)
            if (useB[i]) dst[i] = src[i];
    };
    ColumnPtr out = a->copy();
    switch (t) {
    case DType::Float64: mix(out->f64(), b->f64()); break;
    case DType::Float32: mix(out->f32(), b->f32()); break;
    case DType::Int64: mix(out->i64(), b->i64()); break;
    case DType::Bool: mix(out->b(), b->b()); break;
    case DType::Datetime: mix(out->ns(), b->ns()); break;
    case DType::Object: mix(out->obj(), b->obj()); break;
    case DType::Category: {
        // b's codes recoded into a's table (the same categories, maybe in another order).
        const CategoricalStorage &as = a->cat(), &bs = b->cat();
        Array<std::int32_t> codes = as.codes;
        for (size_t i = 0; i < useB.size(); ++i)
            if (useB[i])
                codes[i] = bs.codes[i] < 0 ? -1
                                           : std::int32_t(as.categories->indexOf(bs.categories->values[size_t(bs.codes[i])]));
        out = Column::category(std::move(codes), as.categories);
        break;
    }
    }
    return out;
}

// The values in the type pandas' Index constructor infers for them: object numbers
// become int64 (all whole numbers) or float64 (with a fraction, NaN or None among
// them, None becoming NaN), object truth values bool. The key columns filled in below
// pass through it, so object keys may come back as floats.
ColumnPtr asIndexValues(const ColumnPtr &c)
{
    if (c->dtype() != DType::Object || c->size() == 0) return c;
    bool numbers = true, bools = true, anyValue = false, floats = false;
    for (const Scalar &s : c->obj()) {
        bools = bools && s.isBool();
        if (s.isNone()) {
            floats = true;
            continue;
        }
        anyValue = true;
        if (s.isFloat()) floats = true;
        else if (!s.isInt()) numbers = false;
    }
    if (bools) return c->astype(DType::Bool);
    if (!numbers || !anyValue) return c;
    if (!floats) return c->astype(DType::Int64);
    std::vector<double> v;
    v.reserve(size_t(c->size()));
    for (const Scalar &s : c->obj()) v.push_back(s.isNone() ? std::nan("") : s.toDouble());
    return Column::float64(std::move(v));
}

ColumnPtr castTo(const ColumnPtr &c, DType t) { return c->dtype() == t ? c : c->astype(t); }

bool shouldFill(const std::optional<Scalar> &l, const std::optional<Scalar> &r)
{
    if (!l || !r || !l->isText() || !r->isText()) return true;
    return l->toText() == r->toText();
}

struct KeyChoice {
    KeyLabels left_on, right_on;   // equal lengths; nothing for a row-label key
    bool left_index = false, right_index = false;
};

// The keys as given, checked as pandas checks them before a merge.
KeyChoice keyChoice(const DataFrame &left, const DataFrame &right, const MergeOptions &o)
{
    KeyChoice s;
    s.left_index = o.left_index;
    s.right_index = o.right_index;
    auto some = [](const Labels &l) {
        KeyLabels out;
        for (const Scalar &x : l) out.emplace_back(x);
        return out;
    };
    if (o.how == MergeHow::Cross) {
        if (o.left_index || o.right_index || o.on || o.left_on || o.right_on)
            throw ValueError("Can not pass on, right_on, left_on or set right_index=True or left_index=True");
        return s;
    }
    if (!o.on && !o.left_on && !o.right_on) {
        if (o.left_index && o.right_index) return s;
        if (o.left_index) throw ValueError("Must pass right_on or right_index=True");
        if (o.right_index) throw ValueError("Must pass left_on or left_index=True");
        Labels common;
        const Labels rl = right.columns().toList();
        const std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> inRight(rl.begin(), rl.end());
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
        for (const Scalar &x : left.columns().toList())
            if (inRight.count(x) && seen.insert(x).second) common.push_back(x);
        if (common.empty())
            throw ValueError(QStringLiteral("No common columns to perform merge on. Merge options: left_on=None, "
                                            "right_on=None, left_index=%1, right_index=%2")
                                 .arg(boolRepr(o.left_index), boolRepr(o.right_index)));
        for (const Scalar &x : common)
            if (countOf(left, x) > 1 || countOf(right, x) > 1)
                throw ValueError(QStringLiteral("Data columns not unique: %1").arg(labelsRepr(common)));
        s.left_on = s.right_on = some(common);
    } else if (o.on) {
        if (o.left_on || o.right_on)
            throw ValueError("Can only pass argument \"on\" OR \"left_on\" and \"right_on\", not a combination of both.");
        if (o.left_index || o.right_index)
            throw ValueError("Can only pass argument \"on\" OR \"left_index\" and \"right_index\", not a combination of "
                             "both.");
        s.left_on = s.right_on = some(*o.on);
    } else if (o.left_on) {
        if (o.left_index) throw ValueError("Can only pass argument \"left_on\" OR \"left_index\" not both.");
        if (!o.right_index && !o.right_on) throw ValueError("Must pass \"right_on\" OR \"right_index\".");
        s.left_on = some(*o.left_on);
        if (o.right_index) {
            if (i64(o.left_on->size()) != right.index().nlevels())
                throw ValueError("len(left_on) must equal the number of levels in the index of \"right\"");
            s.right_on.assign(o.left_on->size(), std::nullopt);
        } else {
            s.right_on = some(*o.right_on);
        }
    } else {
        if (o.right_index) throw ValueError("Can only pass argument \"right_on\" OR \"right_index\" not both.");
        if (!o.left_index) throw ValueError("Must pass \"left_on\" OR \"left_index\".");
        if (i64(o.right_on->size()) != left.index().nlevels())
            throw ValueError("len(right_on) must equal the number of levels in the index of \"left\"");
        s.right_on = some(*o.right_on);
        s.left_on.assign(o.right_on->size(), std::nullopt);
    }
    if (s.left_on.size() != s.right_on.size()) throw ValueError("len(right_on) must equal len(left_on)");
    if (s.left_on.empty()) throw ValueError("No keys to merge on: the list of key columns is empty");
    return s;
}

DataFrame dropLabel(const DataFrame &df, const Scalar &label)
{
    std::vector<i64> keep;
    for (i64 j = 0; j < df.cols(); ++j)
        if (!df.columns().at(j).sameLabel(label)) keep.push_back(j);
    return df.selectPositions(keep, false);
}

bool hasLabel(const DataFrame &df, const Scalar &label) { return df.columnPosition(label) >= 0; }

} // namespace

MergeHow mergeHowFromName(const QString &name)
{
    static const std::pair<const char *, MergeHow> names[] = {{"inner", MergeHow::Inner},
                                                              {"left", MergeHow::Left},
                                                              {"right", MergeHow::Right},
                                                              {"outer", MergeHow::Outer},
                                                              {"cross", MergeHow::Cross}};
    for (const auto &[text, how] : names)
        if (name == QLatin1String(text)) return how;
    throw ValueError(QStringLiteral("%1 is not a merge type: how must be 'inner', 'left', 'right', 'outer' or 'cross'")
                         .arg(Scalar(name).repr()));
}

const char *mergeHowName(MergeHow how)
{
    switch (how) {
    case MergeHow::Inner: return "inner";
    case MergeHow::Left: return "left";
    case MergeHow::Right: return "right";
    case MergeHow::Outer: return "outer";
    case MergeHow::Cross: return "cross";
    }
    return "inner";
}

namespace {

// Python's class text of a record value, as pandas' messages show it.
QString pyClass(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return QStringLiteral("<class 'NoneType'>");
    case Value::Type::Bool: return QStringLiteral("<class 'bool'>");
    case Value::Type::Int: return QStringLiteral("<class 'int'>");
    case Value::Type::Double: return QStringLiteral("<class 'float'>");
    case Value::Type::Text: return QStringLiteral("<class 'str'>");
    case Value::Type::List: return QStringLiteral("<class 'list'>");
    case Value::Type::Tuple: return QStringLiteral("<class 'tuple'>");
    case Value::Type::Record: return QStringLiteral("<class 'dict'>");
    default: return QStringLiteral("<class 'numpy.ndarray'>");
    }
}

std::optional<Labels> labelsOf(const Value &v)
{
    if (v.isNull()) return std::nullopt;
    Labels out;
    if (v.isList()) {
        for (const Value &x : v.toList()) out.push_back(Scalar::fromValue(x));
    } else {
        out.push_back(Scalar::fromValue(v));
    }
    return out;
}

} // namespace

MergeOptions mergeOptions(const Record &kwargs)
{
    MergeOptions o;
    for (const auto &[key, v] : kwargs) {
        if (key == QLatin1String("how")) {
            if (!v.isText()) throw TypeError(QStringLiteral("how must be a text, not %1").arg(pyClass(v)));
            o.how = mergeHowFromName(v.toString());
        } else if (key == QLatin1String("on")) {
            o.on = labelsOf(v);
        } else if (key == QLatin1String("left_on")) {
            o.left_on = labelsOf(v);
        } else if (key == QLatin1String("right_on")) {
            o.right_on = labelsOf(v);
        } else if (key == QLatin1String("left_index") || key == QLatin1String("right_index")) {
            if (!v.isBool())
                throw ValueError(QStringLiteral("%1 parameter must be of type bool, not %2").arg(key, pyClass(v)));
            (key == QLatin1String("left_index") ? o.left_index : o.right_index) = v.toBool();
        } else if (key == QLatin1String("sort")) {
            o.sort = v.truthy();
        } else if (key == QLatin1String("suffixes")) {
            const QString why = QStringLiteral("suffixes must be a list of two texts or nulls");
            if (!v.isList()) throw TypeError(why);
            const List &l = v.toList();
            if (l.size() != 2) throw ValueError(why);
            std::optional<QString> pair[2];
            for (int k = 0; k < 2; ++k) {
                if (l[k].isNull()) continue;
                if (!l[k].isText()) throw TypeError(why);
                pair[k] = l[k].toString();
            }
            o.suffixes = {pair[0], pair[1]};
        } else if (key == QLatin1String("indicator")) {
            if (v.isBool()) o.indicator = v.toBool() ? QStringLiteral("_merge") : QString();
            else if (v.isText()) o.indicator = v.toString();
            else throw ValueError("indicator option can only accept boolean or string arguments");
        } else if (key == QLatin1String("copy")) {
            // The result never shares the inputs' arrays.
        } else {
            throw TypeError(QStringLiteral("merge() got an unexpected keyword argument '%1'").arg(key));
        }
    }
    return o;
}

DataFrame merge(const DataFrame &left0, const DataFrame &right0, const MergeOptions &o)
{
    const KeyChoice keys = keyChoice(left0, right0, o);
    DataFrame left = left0, right = right0;
    const bool cross = o.how == MergeHow::Cross;

    // The key columns of both sides, and the labels the keys are known by.
    std::vector<ColumnPtr> lkeys, rkeys;
    std::vector<std::optional<Scalar>> names;
    std::vector<Scalar> leftDrop, rightDrop;
    if (!keys.left_index || !keys.right_index) {
        const std::vector<ColumnPtr> lIndexKeys = keys.left_index ? indexLevels(left.index()) : std::vector<ColumnPtr>{};
        const std::vector<ColumnPtr> rIndexKeys = keys.right_index ? indexLevels(right.index()) : std::vector<ColumnPtr>{};
        for (size_t i = 0; i < keys.left_on.size(); ++i) {
            const auto &lk = keys.left_on[i];
            const auto &rk = keys.right_on[i];
            rkeys.push_back(rk ? keyColumn(right, *rk) : rIndexKeys[i]);
            lkeys.push_back(lk ? keyColumn(left, *lk) : lIndexKeys[i]);
            names.push_back(lk ? lk : rk);
            if (lk && rk && *lk == *rk) (left.rows() > 0 ? rightDrop : leftDrop).push_back(*rk);
        }
    }
    for (const Scalar &l : leftDrop) left = dropLabel(left, l);
    for (const Scalar &r : rightDrop) right = dropLabel(right, r);
    for (size_t i = 0; i < lkeys.size(); ++i) {
        if (!needsObjectKeys(*lkeys[i], *rkeys[i]) || !names[i]) continue;
        if (hasLabel(left, *names[i])) left = withCoercedColumn(left, *names[i]);
        if (hasLabel(right, *names[i])) right = withCoercedColumn(right, *names[i]);
    }

    const bool indicator = !o.indicator.isEmpty();
    if (indicator) {
        for (const char *helper : {"_left_indicator", "_right_indicator"})
            if (hasLabel(left0, Scalar(helper)) || hasLabel(right0, Scalar(helper)))
                throw ValueError(
                    QStringLiteral("Cannot use `indicator=True` option when data contains a column named %1").arg(helper));
        if (hasLabel(left0, Scalar(o.indicator)) || hasLabel(right0, Scalar(o.indicator)))
            throw ValueError("Cannot use name of an existing column for indicator column");
    }

    // Labels of the result's columns, with the suffixes on labels both sides carry.
    const Labels llabels0 = left.columns().toList(), rlabels0 = right.columns().toList();
    Labels llabels = llabels0, rlabels = rlabels0;
    {
        const std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> inRight(rlabels0.begin(), rlabels0.end());
        Labels overlap;
        std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
        for (const Scalar &x : llabels0)
            if (inRight.count(x) && seen.insert(x).second) overlap.push_back(x);
        if (!overlap.empty()) {
            if (!o.suffixes.first.value_or(QString()).size() && !o.suffixes.second.value_or(QString()).size())
                throw ValueError(QStringLiteral("columns overlap but no suffix specified: %1").arg(labelsRepr(overlap)));
            auto rename = [&](Labels &labels, const std::optional<QString> &suffix) {
                if (!suffix) return;
                for (Scalar &x : labels)
                    if (seen.count(x)) x = Scalar(x.str() + *suffix);
            };
            rename(llabels, o.suffixes.first);
            rename(rlabels, o.suffixes.second);
        }
    }
    const i64 resultCols = left.cols() + right.cols() + (indicator ? 1 : 0);

    // The rows of both sides in the result, and the result's row labels.
    Indexers rows;
    Index joinIndex;
    bool leftIdentity = false, rightIdentity = false;
    if (cross) {
        const i64 nl = left.rows(), nr = right.rows();
        checkSize(product(u64(nl), u64(nr)), resultCols);
        rows.left.reserve(size_t(nl * nr));
        rows.right.reserve(size_t(nl * nr));
        for (i64 a = 0; a < nl; ++a)
            for (i64 b = 0; b < nr; ++b) {
                rows.left.push_back(a);
                rows.right.push_back(b);
            }
        joinIndex = Index::range(i64(rows.left.size()));
    } else if (keys.left_index && keys.right_index) {
        IndexJoin j = joinIndexes(left.index(), right.index(), o.how, o.sort, resultCols);
        rows = std::move(j.rows);
        joinIndex = j.index;
    } else {
        rows = joinByKeys(lkeys, rkeys, o.how, o.sort, resultCols);
        const i64 n = i64(rows.left.size());
        // A left join on the right frame's labels that keeps every left row once (and
        // its mirror image) leaves that side as it is: pandas then has no row map of
        // that side, which spares the key columns their filling.
        leftIdentity = keys.right_index && o.how == MergeHow::Left && !o.sort && n == left.rows();
        rightIdentity = keys.left_index && o.how == MergeHow::Right && !o.sort && n == right.rows();
        if (leftIdentity) {
            joinIndex = left.index();
        } else if (rightIdentity) {
            joinIndex = right.index();
        } else if (keys.right_index) {
            joinIndex = left.rows() > 0 ? takeLabels(left.index(), rows.left) : right.index().take(std::span<const i64>(rows.right));
        } else if (keys.left_index) {
            joinIndex = right.rows() > 0 ? takeLabels(right.index(), rows.right) : left.index().take(std::span<const i64>(rows.left));
        } else {
            joinIndex = Index::range(n);
        }
    }
    const i64 n = i64(rows.left.size());
    if (n == 0) joinIndex = Index(Column::empty(DType::Object));

    std::vector<std::pair<Scalar, ColumnInput>> cols;
    for (i64 j = 0; j < left.cols(); ++j)
        cols.emplace_back(llabels[size_t(j)], ColumnInput(left.columnAt(j)->takeWithFill(std::span<const i64>(rows.left))));
    for (i64 j = 0; j < right.cols(); ++j)
        cols.emplace_back(rlabels[size_t(j)], ColumnInput(right.columnAt(j)->takeWithFill(std::span<const i64>(rows.right))));
    DataFrame result = DataFrame::fromColumns(cols, joinIndex);

    if (indicator) {
        std::vector<std::int32_t> codes(static_cast<size_t>(n));
        for (size_t i = 0; i < codes.size(); ++i)
            codes[i] = std::int32_t((rows.left[i] >= 0 ? 1 : 0) + (rows.right[i] >= 0 ? 2 : 0) - 1);
        auto cats = std::make_shared<Categories>();
        cats->values = {Scalar("left_only"), Scalar("right_only"), Scalar("both")};
        result.insert(result.cols(), Scalar(o.indicator), ColumnInput(Column::category(std::move(codes), cats)), true);
    }

    // Shared key columns take the other side's key where their own side had no row.
    if (cross) return result;
    // Whether some or all result rows lack a left (right) row: the extremes tell.
    const auto [leftLowest, leftHighest] = detail::extremes(std::span<const i64>(rows.left));
    const auto [rightLowest, rightHighest] = detail::extremes(std::span<const i64>(rows.right));
    const bool anyLeftMissing = n > 0 && leftLowest < 0, allLeftMissing = n == 0 || leftHighest < 0;
    const bool anyRightMissing = n > 0 && rightLowest < 0, allRightMissing = n == 0 || rightHighest < 0;
    // The rows without a left row, made when first needed.
    std::vector<std::uint8_t> leftMissing;
    auto leftMissingMask = [&]() -> const std::vector<std::uint8_t> & {
        if (leftMissing.empty() && n > 0) {
            leftMissing.resize(size_t(n));
            for (size_t i = 0; i < size_t(n); ++i) leftMissing[i] = rows.left[i] < 0;
        }
        return leftMissing;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        if (!shouldFill(keys.left_on[i], keys.right_on[i]) || leftIdentity) continue;
        const std::optional<Scalar> &name = names[i];
        ColumnPtr takeLeft, takeRight;
        const bool inResult = name && hasLabel(result, *name);
        if (inResult) {
            if (rightIdentity) continue;
            const ColumnPtr current = result.columnAt(result.columnPosition(*name));
            if (hasLabel(left, *name)) {
                if (anyLeftMissing) {
                    takeRight = rkeys[i];
                    const ColumnPtr own = left.columnAt(left.columnPosition(*name));
                    if (current->dtype() != own->dtype()) takeLeft = own;
                }
            } else if (hasLabel(right, *name)) {
                if (anyRightMissing) {
                    takeLeft = lkeys[i];
                    const ColumnPtr own = right.columnAt(right.columnPosition(*name));
                    if (current->dtype() != own->dtype()) takeRight = own;
                }
            }
        } else {
            takeLeft = lkeys[i];
            takeRight = rkeys[i];
        }
        if (!takeLeft && !takeRight) continue;
        const ColumnPtr current = inResult ? result.columnAt(result.columnPosition(*name)) : nullptr;
        const ColumnPtr lvals = takeLeft ? takeKeeping(*takeLeft, rows.left) : current;
        const ColumnPtr rvals = takeRight ? takeKeeping(*takeRight, rows.right) : current;
        ColumnPtr key;
        if (allLeftMissing) {
            key = castTo(asIndexValues(rvals), rvals->dtype());
        } else if (!rightIdentity && allRightMissing) {
            key = castTo(asIndexValues(lvals), lvals->dtype());
        } else if (inResult) {
            const ColumnPtr base = asIndexValues(lvals);
            key = castTo(mixColumns(base, rvals, leftMissingMask(), commonKeyType(*base, *rvals)), commonKeyType(*lvals, *rvals));
        } else {
            // A key column the result lost to the suffixes (a row-label key beside a right
            // key whose label the left frame carries as well) is inserted as pandas' Index
            // where gives it, not cast to the common type: with a left row for every
            // result row it keeps the left type, and whole numbers from the right leave
            // whole-number row labels whole. (Cast to the common type, the row numbers of
            // a left_index merge on a float key came out as 0.0, 1.0, ...)
            const ColumnPtr base = asIndexValues(lvals);
            key = !anyLeftMissing ? base : mixColumns(base, rvals, leftMissingMask(), indexWhereType(*base, *rvals));
        }
        if (inResult) {
            result.setColumnAt(result.columnPosition(*name), key);
        } else {
            const Scalar label = name && name->truthy() ? *name : Scalar(QStringLiteral("key_%1").arg(i));
            result.insert(i64(i), label, ColumnInput(key), true);
        }
    }
    return result;
}

} // namespace velmora::frame
