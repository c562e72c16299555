/*
 * Turns key columns into one group number per row, then reduces value columns group by group.
 * keyCodes picks an encoder by dtype; each encoder gives int32 codes, with -1 for a missing key,
 * plus the distinct values in code order. With several keys, factorize packs their codes into one
 * integer per row and sends that through intCodes again. The resulting Grouping (codes, ngroups,
 * keys) is what the reductions read: they walk the rows in order, skip negative codes and use the
 * code as an index into per-group state. GroupBy builds the Grouping once in its constructor, and
 * agg shares it, unchanged, among the columns it reduces.
 */
#include "frame/groupby.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

namespace velmora::frame {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// Codes of one key column: code per row (-1 missing) and the distinct values in code
// order.
struct KeyCodes {
    Array<std::int32_t> codes;
    ColumnPtr uniques;
};

// Renumbers first-appearance codes so that they follow the order of the distinct
// values (`order[k]` is the k-th distinct value in sorted order).
void renumber(Array<std::int32_t> &codes, const std::vector<std::int64_t> &order)
{
    // `map` is the inverse of `order`: old code to new code. Values met as 5, 9, 2 have codes 0,
    // 1, 2 and order {2, 0, 1}, so map becomes {1, 2, 0} and the rows holding 5 go from code 0 to
    // 1. The caller must put its distinct values in the same order, or codes and values no longer
    // match.
    std::vector<std::int32_t> map(order.size());
    for (size_t k = 0; k < order.size(); ++k) map[size_t(order[k])] = std::int32_t(k);
    for (auto &c : codes)
        if (c >= 0) c = map[size_t(c)];
}

// Rows per thread of the parallel loops.
constexpr i64 kRowsPerThread = i64(1) << 16;

[[noreturn]] void tooManyGroups()
{
    throw ValueError("too many groups");
}

// Integer keys (int64, bool, datetime ns with NaT as missing).
KeyCodes intCodes(std::span<const i64> v, bool missingIsNaT, bool sort, DType type)
{
    // Finds the range of the values first, then numbers them through a table indexed by value when
    // the range is narrow, or through a hash map when it is wide. With `sort` the codes follow the
    // values' order, otherwise the order of first appearance, whichever path is taken.
    const size_t n = v.size();
    KeyCodes out;
    // Written in full by each path below (the dense ones on their threads, which so
    // fault the pages in side by side).
    out.codes = Array<std::int32_t>::unwritten(n);
    // The bounds start crossed over, so an empty column or one of nothing but NaT leaves lo > hi.
    // The test below then sends it to the hash path, which gives codes of -1 and no distinct
    // values.
    i64 lo = std::numeric_limits<i64>::max(), hi = std::numeric_limits<i64>::min();
    {
        const auto chunks = detail::rangeChunks(i64(n), kRowsPerThread, 1);
        std::vector<std::pair<i64, i64>> ext(chunks.size(), {lo, hi});
        detail::forEachChunk(chunks, [&](size_t t, i64 b, i64 e) {
            // Each chunk works on local copies and stores its pair once at the end; the pairs are
            // merged after the loop, so the threads share no running minimum or maximum.
            i64 l = ext[t].first, h = ext[t].second;
            for (i64 i = b; i < e; ++i) {
                const i64 x = v[size_t(i)];
                if (missingIsNaT && x == NaT) continue;
                l = std::min(l, x);
                h = std::max(h, x);
            }
            ext[t] = {l, h};
        });
        for (const auto &[l, h] : ext) {
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
    }
    std::vector<i64> uniq;
    // The subtraction is done unsigned because hi - lo can overflow a signed 64-bit integer. The
    // table may have about four slots per row plus a fixed allowance: 1000 rows allow a difference
    // of up to 5023, and 5024 already goes to the hash map.
    if (lo <= hi && u64(hi) - u64(lo) < u64(4 * n + 1024)) {
        // A dense range: a table indexed by value.
        const size_t span = size_t(u64(hi) - u64(lo)) + 1;
        std::vector<std::int32_t> table(span, -1);
        if (sort) {
            // On several threads: each row's offset from the smallest value, and the
            // values present marked (a slot already marked is only read, so the
            // threads do not fight over the few lines of a small table). The offsets
            // are the codes when every value of the range is present.
            const bool offsets = span <= size_t(std::numeric_limits<std::int32_t>::max());
            detail::forEachRange(i64(n), kRowsPerThread, 1, [&](i64 b, i64 e) {
                std::int32_t *codes = out.codes.data();
                for (i64 i = b; i < e; ++i) {
                    const i64 x = v[size_t(i)];
                    if (missingIsNaT && x == NaT) {
                        codes[i] = -1;
                        continue;
                    }
                    // The offset from lo is below `span`, since lo and hi were taken over these
                    // same rows with the same NaT rule; that is what keeps the table index in
                    // bounds.
                    const size_t at = size_t(u64(x) - u64(lo));
                    std::atomic_ref<std::int32_t> slot(table[at]);
                    if (slot.load(std::memory_order_relaxed) != 0) slot.store(0, std::memory_order_relaxed);
                    codes[i] = offsets ? std::int32_t(at) : 0;
                }
            });
            // Until here a slot holds 0 for present and -1 for absent; the scan replaces each 0 by
            // the value's code, in ascending order of value. For 7, 3, 5, 3 lo is 3, slots 0, 2
            // and 4 are marked and get codes 0, 1, 2, and uniq becomes 3, 5, 7.
            std::int32_t next = 0;
            for (size_t k = 0; k < span; ++k)
                if (table[k] == 0) {
                    table[k] = next++;
                    uniq.push_back(i64(u64(lo) + k));
                }
            // In that example the rows hold offsets 4, 0, 2, 0, which the table turns into 2, 0,
            // 1, 0. With no gaps in the range (next == span) offset and code are equal and this
            // second pass is skipped.
            if (!offsets || size_t(next) != span)
                detail::forEachRange(i64(n), kRowsPerThread, 1, [&](i64 b, i64 e) {
                    std::int32_t *codes = out.codes.data();
                    for (i64 i = b; i < e; ++i) {
                        // Missing rows already hold -1 from the first pass, which must not be used
                        // as a table index.
                        if (missingIsNaT && v[size_t(i)] == NaT) continue;
                        // When the offsets do not fit an int32 the first pass stored a placeholder
                        // 0, so the slot is worked out from the value again.
                        codes[i] = table[offsets ? size_t(codes[i]) : size_t(u64(v[size_t(i)]) - u64(lo))];
                    }
                });
        } else if (n < size_t(std::numeric_limits<std::int32_t>::max()) && detail::rangeThreads(i64(n), kRowsPerThread) > 1 &&
                   detail::canRunOnThreads()) {
            // Codes in order of first appearance, on several threads: the first row of
            // every value (the least row that holds it), those rows marked, the marks
            // counted in row order (a value's code is the number of first rows before
            // its own), then every row's code read from the table.
            constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();
            std::vector<std::int32_t> firstRow(span, none);
            const auto chunks = detail::workChunks(i64(n), kRowsPerThread / 4);
            detail::forEachChunk(chunks, [&](size_t, i64 b, i64 e) {
                for (i64 i = b; i < e; ++i) {
                    const i64 x = v[size_t(i)];
                    if (missingIsNaT && x == NaT) continue;
                    std::atomic_ref<std::int32_t> slot(firstRow[size_t(u64(x) - u64(lo))]);
                    std::int32_t cur = slot.load(std::memory_order_relaxed);
                    // An atomic minimum: a failed exchange reloads `cur`, and the loop ends once
                    // the slot holds this row or an earlier one. The result is therefore the same
                    // whichever thread comes first. Relaxed order is enough, as no other data is
                    // handed over through the slot.
                    while (std::int32_t(i) < cur && !slot.compare_exchange_weak(cur, std::int32_t(i), std::memory_order_relaxed)) {
                    }
                }
            });
            // One byte per row, not a packed bit: two values cannot share a first row, so the
            // threads of the next loop write different bytes and need no atomics.
            std::vector<std::uint8_t> isFirst(n, 0);
            detail::forEachRange(i64(span), kRowsPerThread, 64, [&](i64 b, i64 e) {
                for (i64 k = b; k < e; ++k)
                    if (firstRow[size_t(k)] != none) isFirst[size_t(firstRow[size_t(k)])] = 1;
            });
            // Holds each chunk's count of first rows one place to the right, so that the running
            // sum turns entry t into the first code chunk t hands out. Counts of 3, 0 and 2 give
            // 0, 3, 0, 2 and then 0, 3, 3, 5: the last chunk starts at code 3, and uniq has 5
            // entries.
            std::vector<size_t> before(chunks.size() + 1, 0);
            detail::forEachChunk(chunks, [&](size_t t, i64 b, i64 e) {
                size_t c = 0;
                for (i64 i = b; i < e; ++i) c += isFirst[size_t(i)];
                before[t + 1] = c;
            });
            for (size_t t = 0; t < chunks.size(); ++t) before[t + 1] += before[t];
            uniq.resize(before.back());
            // Must run over the same `chunks` as the counting pass, because before[t] is valid for
            // just those bounds. Each chunk fills its own stretch of uniq, and each value's table
            // slot is written once, at its first row.
            detail::forEachChunk(chunks, [&](size_t t, i64 b, i64 e) {
                size_t k = before[t];
                for (i64 i = b; i < e; ++i)
                    if (isFirst[size_t(i)]) {
                        table[size_t(u64(v[size_t(i)]) - u64(lo))] = std::int32_t(k);
                        uniq[k++] = v[size_t(i)];
                    }
            });
            // A pass of its own, because a row can repeat a value whose first row lies in another
            // chunk; the table has to be complete before rows read their codes from it.
            detail::forEachChunk(chunks, [&](size_t, i64 b, i64 e) {
                std::int32_t *codes = out.codes.data();
                for (i64 i = b; i < e; ++i) {
                    const i64 x = v[size_t(i)];
                    codes[i] = missingIsNaT && x == NaT ? -1 : table[size_t(u64(x) - u64(lo))];
                }
            });
        } else {
            for (size_t i = 0; i < n; ++i) {
                if (missingIsNaT && v[i] == NaT) {
                    out.codes[i] = -1;
                    continue;
                }
                std::int32_t &slot = table[size_t(u64(v[i]) - u64(lo))];
                // Here a slot is either -1 or the final code, so one pass both hands out the next
                // code and writes the row.
                if (slot < 0) {
                    slot = std::int32_t(uniq.size());
                    uniq.push_back(v[i]);
                }
                out.codes[i] = slot;
            }
        }
    } else {
        // This path handles wide ranges and columns without values. The codes came unwritten, and
        // the loop skips missing rows, so the fill is what gives those rows their -1.
        std::fill(out.codes.begin(), out.codes.end(), -1);
        std::unordered_map<i64, std::int32_t> seen;
        for (size_t i = 0; i < n; ++i) {
            if (missingIsNaT && v[i] == NaT) continue;
            // The current size of uniq is offered as the code, and emplace keeps the existing
            // entry when the value is known. `fresh` then decides whether uniq grows, which keeps
            // code k pointing at uniq[k].
            auto [it, fresh] = seen.emplace(v[i], std::int32_t(uniq.size()));
            if (fresh) {
                if (uniq.size() >= size_t(std::numeric_limits<std::int32_t>::max())) tooManyGroups();
                uniq.push_back(v[i]);
            }
            out.codes[i] = it->second;
        }
        if (sort) {
            std::vector<i64> order(uniq.size());
            std::iota(order.begin(), order.end(), 0);
            // The entries of uniq are distinct, so no ties arise and an unstable sort still gives
            // one definite order.
            std::sort(order.begin(), order.end(), [&](i64 a, i64 b) { return uniq[size_t(a)] < uniq[size_t(b)]; });
            renumber(out.codes, order);
            std::vector<i64> sorted(uniq.size());
            // Reorders the values by the same `order` that renumber used, restoring the rule that
            // code k stands for uniq[k].
            for (size_t k = 0; k < order.size(); ++k) sorted[k] = uniq[size_t(order[k])];
            uniq = std::move(sorted);
        }
    }
    if (type == DType::Datetime) out.uniques = Column::datetime(std::move(uniq));
    else if (type == DType::Bool) {
        // Bool keys were widened to 0 and 1 for the shared integer code and are narrowed back
        // here, so the group keys keep the dtype of the source column.
        std::vector<std::uint8_t> b(uniq.begin(), uniq.end());
        out.uniques = Column::boolean(std::move(b));
    } else out.uniques = Column::int64(std::move(uniq));
    return out;
}

// Numbers the values by first appearance and, with `sort`, renumbers them by value afterwards. NaN
// rows keep the -1 set at the start. Float32 columns come in as doubles, and `type` says which
// dtype the distinct values go back to.
KeyCodes floatCodes(std::span<const double> v, bool sort, DType type)
{
    const size_t n = v.size();
    KeyCodes out;
    out.codes.assign(n, -1);
    // Codes by first appearance, found in an open-addressing table of the values' bits
    // (linear probing, grown at half full): a node-based map allocated a node per
    // distinct value, and 10^7 distinct values took 12 s (a value count of a column of
    // measurements froze the table window for 15 s).
    std::vector<double> uniq;
    // The size must stay a power of two, since slotOf and the probing wrap around with `mask`.
    // Slots hold indices into uniq, with -1 for free.
    std::vector<std::int32_t> table(1024, -1);
    size_t mask = table.size() - 1;
    // `mask` is captured by reference, so the same lambda gives right slots after the table has
    // grown.
    const auto slotOf = [&mask](std::uint64_t bits) {
        bits ^= bits >> 33;   // the finaliser of MurmurHash3
        bits *= 0xff51afd7ed558ccdull;
        bits ^= bits >> 33;
        bits *= 0xc4ceb9fe1a85ec53ull;
        bits ^= bits >> 33;
        return size_t(bits) & mask;
    };
    // Keys are compared by their bits, which agrees with comparing by value here because NaN is
    // skipped and both zeros are folded into one beforehand.
    const auto bitsOf = [](double x) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(v[i])) continue;
        const double x = v[i] + 0.0;   // -0.0 and 0.0 are one key
        const std::uint64_t bits = bitsOf(x);
        // Walks on from the hashed slot until it meets the same key or a free slot. The walk ends
        // because growth leaves at least half of the slots free.
        size_t at = slotOf(bits);
        while (table[at] >= 0 && bitsOf(uniq[size_t(table[at])]) != bits) at = (at + 1) & mask;
        if (table[at] < 0) {
            if (uniq.size() >= size_t(std::numeric_limits<std::int32_t>::max())) tooManyGroups();
            table[at] = std::int32_t(uniq.size());
            uniq.push_back(x);
            // With 1024 slots the 513th distinct value doubles the table to 2048.
            if (2 * uniq.size() > table.size()) {
                table.assign(table.size() * 2, -1);
                mask = table.size() - 1;
                // A larger mask changes the slots, so everything is inserted again. The entries of
                // uniq are known to differ, so looking for a free slot is enough.
                for (size_t k = 0; k < uniq.size(); ++k) {
                    size_t s = slotOf(bitsOf(uniq[k]));
                    while (table[s] >= 0) s = (s + 1) & mask;
                    table[s] = std::int32_t(k);
                }
            }
            // `at` may refer to a slot of the table before it grew, so the code is taken from
            // uniq, whose last entry is the value just added.
            out.codes[i] = std::int32_t(uniq.size() - 1);
        } else {
            out.codes[i] = table[at];
        }
    }
    if (sort) {
        std::vector<i64> order(uniq.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](i64 a, i64 b) { return uniq[size_t(a)] < uniq[size_t(b)]; });
        renumber(out.codes, order);
        std::vector<double> sorted(uniq.size());
        for (size_t k = 0; k < order.size(); ++k) sorted[k] = uniq[size_t(order[k])];
        uniq = std::move(sorted);
    }
    if (type == DType::Float32) {
        std::vector<float> f(uniq.begin(), uniq.end());
        out.uniques = Column::float32(std::move(f));
    } else {
        out.uniques = Column::float64(std::move(uniq));
    }
    return out;
}

// Handles the dtypes that keyCodes has no case for, one Scalar at a time. Equality comes from
// ScalarSameLabel and order from Scalar::compare, so two keys can be told apart and still have no
// order between them; that matters when sorting.
KeyCodes objectCodes(const Column &c, bool sort)
{
    const i64 n = c.size();
    KeyCodes out;
    out.codes.assign(size_t(n), -1);
    std::unordered_map<Scalar, std::int32_t, ScalarHash, ScalarSameLabel> seen;
    std::vector<Scalar> uniq;
    for (i64 i = 0; i < n; ++i) {
        if (c.isna(i)) continue;
        Scalar v = c.at(i);
        auto [it, fresh] = seen.emplace(v, std::int32_t(uniq.size()));
        if (fresh) uniq.push_back(std::move(v));
        out.codes[size_t(i)] = it->second;
    }
    if (sort) {
        std::vector<i64> order(uniq.size());
        std::iota(order.begin(), order.end(), 0);
        auto less = [&](i64 a, i64 b) { return uniq[size_t(a)].compare(uniq[size_t(b)]) < 0; };
        // compare can throw in the middle of the sort, which may leave `order` partly rearranged.
        // That is why the handler numbers it afresh before partitioning.
        try {
            std::stable_sort(order.begin(), order.end(), less);
        } catch (const TypeError &) {
            // Keys that Python cannot order together (numbers and texts) sort as pandas'
            // safe_sort sorts them: the others first, then the texts, each in its own
            // order. A sorted merge, grouping or pivot on such a key column was refused.
            std::iota(order.begin(), order.end(), 0);
            const auto texts = std::stable_partition(order.begin(), order.end(),
                                                     [&](i64 a) { return !uniq[size_t(a)].isText(); });
            // `texts` is the first text key, so each sort compares within one kind. A TypeError
            // raised by either of these sorts is not caught again and reaches the caller.
            std::stable_sort(order.begin(), texts, less);
            std::stable_sort(texts, order.end(), less);
        }
        renumber(out.codes, order);
        std::vector<Scalar> sorted(uniq.size());
        for (size_t k = 0; k < order.size(); ++k) sorted[k] = uniq[size_t(order[k])];
        uniq = std::move(sorted);
    }
    out.uniques = Column::fromScalars(uniq, DType::Object);
    // When the column built from the scalars has another dtype, the keys of an object column are
    // cast back to object, so grouping does not change the dtype of its key.
    if (out.uniques->dtype() != DType::Object && c.dtype() == DType::Object) out.uniques = out.uniques->astype(DType::Object);
    return out;
}

// Whatever encoder is chosen, the result obeys the same rules: codes are -1 or an index into
// `uniques`, and `sort` decides between value order and first appearance. The factorize functions
// rely on this and do not look at the dtype again.
KeyCodes keyCodes(const Column &c, bool sort)
{
    switch (c.dtype()) {
    case DType::Int64: return intCodes(c.i64(), false, sort, DType::Int64);
    case DType::Datetime: return intCodes(c.ns(), true, sort, DType::Datetime);
    case DType::Bool: {
        std::vector<i64> v(c.b().begin(), c.b().end());
        return intCodes(v, false, sort, DType::Bool);
    }
    case DType::Float64: return floatCodes(c.f64(), sort, DType::Float64);
    case DType::Float32: return floatCodes(c.toDoubles(), sort, DType::Float32);
    case DType::Category: {
        // Group by the categories that occur, in category order (sorted) or by first
        // appearance.
        const CategoricalStorage &cs = c.cat();
        const size_t k = cs.categories->values.size();
        // Maps a category's code to its group code, with -1 for a category not met. For categories
        // a, b, c and codes 2, 0, 2, -1, sorting gives present {0, 2} and codes 1, 0, 1, -1; first
        // appearance gives present {2, 0} and codes 0, 1, 0, -1.
        std::vector<std::int32_t> map(k, -1);
        std::vector<i64> present;
        KeyCodes out;
        out.codes.assign(cs.codes.size(), -1);
        if (sort) {
            std::vector<std::uint8_t> seen(k, 0);
            for (std::int32_t code : cs.codes)
                if (code >= 0) seen[size_t(code)] = 1;
            for (size_t j = 0; j < k; ++j)
                if (seen[j]) {
                    map[j] = std::int32_t(present.size());
                    present.push_back(i64(j));
                }
        } else {
            for (std::int32_t code : cs.codes)
                if (code >= 0 && map[size_t(code)] < 0) {
                    map[size_t(code)] = std::int32_t(present.size());
                    present.push_back(code);
                }
        }
        for (size_t i = 0; i < cs.codes.size(); ++i)
            if (cs.codes[i] >= 0) out.codes[i] = map[size_t(cs.codes[i])];
        std::vector<std::int32_t> ucodes(present.begin(), present.end());
        // The keys refer to the full set of categories, including those without a group, so their
        // codes are the original category codes and not the group codes.
        out.uniques = Column::category(std::move(ucodes), cs.categories);
        return out;
    }
    default: return objectCodes(c, sort);
    }
}

} // namespace

// The rows of each group in ascending order, as they are appended in one pass. Rows with a missing
// key appear in no group, so the lists together can hold fewer rows than the column.
std::vector<std::vector<std::int64_t>> Grouping::indices() const
{
    std::vector<std::vector<i64>> out(static_cast<size_t>(ngroups));
    const std::vector<i64> n = sizes();
    for (size_t g = 0; g < out.size(); ++g) out[g].reserve(size_t(n[g]));
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] >= 0) out[size_t(codes[i])].push_back(i64(i));
    return out;
}

// Counts rows, not values: a row whose value is missing still counts, while a row whose key is
// missing does not.
std::vector<std::int64_t> Grouping::sizes() const
{
    std::vector<i64> out(size_t(ngroups), 0);
    for (std::int32_t c : codes)
        if (c >= 0) ++out[size_t(c)];
    return out;
}

Grouping factorize(const Column &key, bool sort, bool dropna)
{
    // The group for missing keys is made in the overload for several keys, so that case goes there
    // as a list of one.
    if (!dropna) return factorize(std::vector<ColumnPtr>{std::make_shared<Column>(key)}, sort, dropna);
    KeyCodes kc = keyCodes(key, sort);
    Grouping g;
    g.codes = std::move(kc.codes);
    g.ngroups = kc.uniques->size();
    g.keys = {kc.uniques};
    return g;
}

// Encodes each key on its own, optionally gives missing keys a code, then joins the codes. With
// `dropna` a row missing in any one key ends up in no group; without it no -1 is left and every
// row belongs to a group.
Grouping factorize(const std::vector<ColumnPtr> &keys, bool sort, bool dropna)
{
    if (keys.empty()) throw ValueError("No group keys passed!");
    const i64 n = keys.front()->size();
    for (const auto &k : keys)
        if (k->size() != n) throw ValueError("Grouper and axis must be same length");
    std::vector<KeyCodes> parts;
    for (const auto &k : keys) {
        KeyCodes kc = keyCodes(*k, sort);
        if (!dropna) {
            // A missing key makes a group of its own, after the others.
            bool any = false;
            // One past the last code in use. With three distinct values the missing rows get code
            // 3, and positions {0, 1, 2, -1} below add a fourth, missing entry to the uniques. It
            // comes last whether or not the keys are sorted.
            const std::int32_t missingCode = std::int32_t(kc.uniques->size());
            for (auto &c : kc.codes)
                if (c < 0) {
                    c = missingCode;
                    any = true;
                }
            // A key without missing rows keeps its uniques as they are, otherwise there would be a
            // group that no row belongs to.
            if (any) {
                std::vector<i64> pos(size_t(missingCode) + 1);
                std::iota(pos.begin(), pos.end(), 0);
                pos.back() = -1;
                kc.uniques = kc.uniques->takeWithFill(pos);
            }
        }
        parts.push_back(std::move(kc));
    }
    Grouping g;
    if (parts.size() == 1) {
        g.codes = std::move(parts[0].codes);
        g.ngroups = parts[0].uniques->size();
        g.keys = {parts[0].uniques};
        return g;
    }
    // Several keys: combine the codes (first key slowest) and number the combinations
    // that occur.
    std::vector<i64> combined(size_t(n), -1);
    std::vector<u64> strides(parts.size(), 1);
    u64 total = 1;
    // Runs from the last key to the first, so the last key has stride 1. Keys with 3 and 4
    // distinct values get strides 4 and 1 and a total of 12; the codes (2, 1) combine to 2 * 4 + 1
    // = 9.
    for (size_t k = parts.size(); k-- > 0;) {
        strides[k] = total;
        // A key column that is missing throughout has no distinct values; counting it as 1 keeps
        // the total above zero and avoids dividing by zero here and when the combinations are
        // taken apart.
        const u64 m = std::max<u64>(1, u64(parts[k].uniques->size()));
        // Tested before multiplying, so the product itself cannot overflow. The total stays at or
        // below 2^62, so each combined code fits a signed 64-bit integer and is never negative,
        // which leaves -1 free for missing rows.
        if (total > (u64(1) << 62) / m) throw ValueError("too many key combinations to group");
        total *= m;
    }
    for (i64 i = 0; i < n; ++i) {
        u64 v = 0;
        bool missing = false;
        for (size_t k = 0; k < parts.size() && !missing; ++k) {
            const std::int32_t c = parts[k].codes[size_t(i)];
            if (c < 0) missing = true;
            else v += u64(c) * strides[k];
        }
        if (!missing) combined[size_t(i)] = i64(v);
    }
    std::vector<i64> plain;
    plain.reserve(size_t(n));
    // intCodes knows a missing entry by NaT, not by -1, so the marker is translated.
    for (i64 c : combined) plain.push_back(c < 0 ? NaT : c);
    // Numbering the combined codes again closes the gaps left by combinations that do not occur.
    // Since the first key weighs most, sorting these integers sorts the groups by the first key,
    // then the second, and so on.
    KeyCodes kc = intCodes(plain, true, sort, DType::Int64);
    g.codes = std::move(kc.codes);
    g.ngroups = kc.uniques->size();
    const auto &groups = kc.uniques->i64();
    for (size_t k = 0; k < parts.size(); ++k) {
        std::vector<i64> pos(groups.size());
        const u64 m = std::max<u64>(1, u64(parts[k].uniques->size()));
        // Undoes the combination: with strides 4 and 1, the 9 from above gives 9 / 4 % 3 = 2 for
        // the first key and 9 / 1 % 4 = 1 for the second. The uniques are then taken at these
        // positions, one per group.
        for (size_t j = 0; j < groups.size(); ++j) pos[j] = i64((u64(groups[j]) / strides[k]) % m);
        g.keys.push_back(parts[k].uniques->take(pos));
    }
    return g;
}

const char *aggName(Agg agg)
{
    switch (agg) {
    case Agg::Sum: return "sum";
    case Agg::Mean: return "mean";
    case Agg::Max: return "max";
    case Agg::Min: return "min";
    case Agg::Std: return "std";
    case Agg::Size: return "size";
    case Agg::Count: return "count";
    }
    return "?";
}

// Names must match exactly, including case. Several names lead to one Agg, so the way back through
// aggName can differ: "amax" comes back as "max".
Agg aggFromName(const QString &name)
{
    static const std::pair<const char *, Agg> names[] = {
        {"sum", Agg::Sum}, {"mean", Agg::Mean}, {"max", Agg::Max}, {"amax", Agg::Max}, {"min", Agg::Min},
        {"amin", Agg::Min}, {"std", Agg::Std}, {"size", Agg::Size}, {"len", Agg::Size}, {"count", Agg::Count},
    };
    for (const auto &[n, a] : names)
        if (name == QLatin1String(n)) return a;
    throw ValueError(QStringLiteral("'%1' is not a supported reduction").arg(name));
}

namespace {

[[noreturn]] void noReduction(const Column &c, Agg agg)
{
    throw TypeError(QStringLiteral("cannot compute the %1 of %2 values").arg(QLatin1String(aggName(agg)), c.dtypeName()));
}

// Kahan's sum and Welford's update of one group, one value at a time.
struct GroupAccumulator {
    // Two sets of running state that share cnt: sum and comp serve sums and means, mean and m2
    // serve the standard deviation. A group must be fed with the same `welford` flag throughout,
    // and result(Agg::Std) needs it to be true.
    double sum = 0.0, comp = 0.0, mean = 0.0, m2 = 0.0;
    i64 cnt = 0;
    void add(double x, bool welford)
    {
        if (std::isnan(x)) return;
        ++cnt;
        if (welford) {
            // `d` uses the mean before the update and the second factor the mean after it; both
            // are needed for m2 to be the sum of squared deviations. For 2 and then 4, the mean
            // goes 2, 3 and m2 goes 0, 2, so the deviation is sqrt(2 / 1).
            const double d = x - mean;
            mean += d / double(cnt);
            m2 += d * (x - mean);
        } else {
            // comp holds the rounding error of the last addition. Adding 1 twice to 1e16: the
            // first 1 is lost, comp becomes -1, the next y is 2 and the sum reaches 1e16 + 2. The
            // steps must keep this order, and floating-point options that let the compiler regroup
            // terms would cancel comp to zero.
            const double y = x - comp;
            const double t = sum + y;
            comp = (t - sum) - y;
            sum = t;
        }
    }
    // A group without values has sum 0 but a mean of NaN. The standard deviation divides by cnt -
    // 1, so a single value gives NaN too.
    double result(Agg agg) const
    {
        switch (agg) {
        case Agg::Sum: return sum;
        case Agg::Mean: return cnt ? sum / double(cnt) : std::nan("");
        default: return cnt > 1 ? std::sqrt(m2 / double(cnt - 1)) : std::nan("");
        }
    }
};

// Sum, mean and standard deviation of numbers per group (doubles, missing skipped),
// every group in row order. One thread per column: the loop runs at the speed memory
// delivers the codes and values, so several columns go side by side (GroupBy::agg),
// while splitting one column's rows would change the sums' bits and putting the values
// in group order first moves more bytes than it saves (see docs/frame.md).
ColumnPtr floatReduction(std::span<const double> v, const Grouping &g, Agg agg)
{
    const size_t k = size_t(g.ngroups);
    std::vector<double> out(k);
    if (agg == Agg::Std) {
        std::vector<GroupAccumulator> acc(k);
        for (size_t i = 0; i < v.size(); ++i)
            if (g.codes[i] >= 0) acc[size_t(g.codes[i])].add(v[i], true);
        for (size_t j = 0; j < k; ++j) out[j] = acc[j].result(agg);
        return Column::float64(std::move(out));
    }
    // Kahan's sum, as GroupAccumulator::add, with each group's state in 16 bytes.
    struct Kahan {
        double sum = 0.0, comp = 0.0;
    };
    std::vector<Kahan> acc(k);
    std::vector<i64> cnt(k, 0);
    // The __restrict pointers promise that the four arrays do not overlap, so writes to the group
    // state do not force codes and values to be reloaded. The codes must be at least as long as
    // `v`; aggregate checks the lengths before it comes here.
    const std::int32_t *__restrict codes = g.codes.data();
    const double *__restrict x = v.data();
    Kahan *__restrict a = acc.data();
    i64 *__restrict c = cnt.data();
    for (size_t i = 0; i < v.size(); ++i) {
        const std::int32_t code = codes[i];
        const double value = x[i];
        if (code < 0 || std::isnan(value)) continue;
        Kahan &s = a[code];
        ++c[code];
        const double y = value - s.comp;
        const double t = s.sum + y;
        s.comp = (t - s.sum) - y;
        s.sum = t;
    }
    for (size_t j = 0; j < k; ++j)
        out[j] = agg == Agg::Sum ? acc[j].sum : cnt[j] ? acc[j].sum / double(cnt[j]) : std::nan("");
    return Column::float64(std::move(out));
}

} // namespace

// Returns a column with one row per group, row j belonging to group j, which is how it lines up
// with the keys of the Grouping. The length check comes first because the loops index values and
// codes by the same row number.
ColumnPtr aggregate(const Column &values, const Grouping &g, Agg agg)
{
    if (i64(g.codes.size()) != values.size()) throw ValueError("the values and the grouping have different lengths");
    const size_t k = size_t(g.ngroups);
    const DType t = values.dtype();
    switch (agg) {
    case Agg::Size: return Column::int64(g.sizes());
    case Agg::Count: {
        std::vector<i64> cnt(k, 0);
        // Differs from Size in leaving out rows whose value is missing; both leave out rows whose
        // key is missing.
        const std::vector<std::uint8_t> na = values.isnaMask();
        for (size_t i = 0; i < g.codes.size(); ++i)
            if (g.codes[i] >= 0 && !na[i]) ++cnt[size_t(g.codes[i])];
        return Column::int64(std::move(cnt));
    }
    case Agg::Sum:
        if (t == DType::Int64 || t == DType::Bool) {
            const Array<i64> v = t == DType::Int64 ? values.i64() : Array<i64>(values.b().begin(), values.b().end());
            // Summed as unsigned, so an overflow wraps modulo 2^64 instead of being undefined
            // behaviour. Bools add up as 0 and 1, so true, true, false gives 2.
            std::vector<u64> sum(k, 0);
            for (size_t i = 0; i < v.size(); ++i)
                if (g.codes[i] >= 0) sum[size_t(g.codes[i])] += u64(v[i]);
            std::vector<i64> out(sum.begin(), sum.end());
            return Column::int64(std::move(out));
        }
        [[fallthrough]];
    case Agg::Mean:
    case Agg::Std:
        if (t == DType::Datetime && agg == Agg::Mean) {
            // pandas takes the mean of dates as that of their nanoseconds (missing ones
            // skipped), cut toward zero to whole nanoseconds; NaT for a group without
            // dates (a mend: the mean of dates was refused, so a pivot of a date field
            // by its mean made nothing).
            const Array<i64> ns = values.ns();
            std::vector<double> x(ns.size());
            // NaT has to become NaN, the one mark of a missing value that floatReduction skips; as
            // a plain number it would enter the mean.
            for (size_t i = 0; i < ns.size(); ++i) x[i] = ns[i] == NaT ? std::nan("") : double(ns[i]);
            const ColumnPtr means = floatReduction(x, g, Agg::Mean);
            std::vector<i64> out(k);
            for (size_t j = 0; j < k; ++j) {
                const double m = means->f64()[j];
                // The NaN test has to come before the cast, since converting NaN to an integer is
                // undefined.
                out[j] = std::isnan(m) ? NaT : i64(std::trunc(m));
            }
            return Column::datetime(std::move(out));
        }
        if (!isNumeric(t) && t != DType::Bool) noReduction(values, agg);
        // float64 values are reduced where they are.
        if (t == DType::Float64) return floatReduction(values.f64(), g, agg);
        return floatReduction(values.toDoubles(), g, agg);
    case Agg::Max:
    case Agg::Min: {
        const bool wantMax = agg == Agg::Max;
        if (t == DType::Int64 || t == DType::Datetime || t == DType::Bool) {
            const Array<i64> v = t == DType::Int64      ? values.i64()
                                 : t == DType::Datetime ? values.ns()
                                                        : Array<i64>(values.b().begin(), values.b().end());
            std::vector<i64> best(k, 0);
            // A separate flag is needed because the starting 0 in `best` is also a possible value:
            // without it, the maximum of -5 and -3 would come out as 0.
            std::vector<std::uint8_t> found(k, 0);
            for (size_t i = 0; i < v.size(); ++i) {
                const std::int32_t c = g.codes[i];
                if (c < 0 || (t == DType::Datetime && v[i] == NaT)) continue;
                const size_t j = size_t(c);
                if (!found[j] || (wantMax ? v[i] > best[j] : v[i] < best[j])) best[j] = v[i];
                found[j] = 1;
            }
            if (t == DType::Datetime) {
                for (size_t j = 0; j < k; ++j)
                    if (!found[j]) best[j] = NaT;
                return Column::datetime(std::move(best));
            }
            // An int64 or bool column has no value for a group without a result, so one such group
            // changes the output dtype: integers become float64 with NaN, bools become objects.
            // With no groups at all, all_of is true and the dtype stays.
            const bool allFound = std::all_of(found.begin(), found.end(), [](std::uint8_t f) { return f; });
            if (t == DType::Bool) {
                if (allFound) return Column::boolean(std::vector<std::uint8_t>(best.begin(), best.end()));
                std::vector<Scalar> out(k);
                for (size_t j = 0; j < k; ++j) out[j] = found[j] ? Scalar(bool(best[j])) : Scalar::nan();
                return Column::object(std::move(out));
            }
            if (allFound) return Column::int64(std::move(best));
            std::vector<double> out(k);
            for (size_t j = 0; j < k; ++j) out[j] = found[j] ? double(best[j]) : std::nan("");
            return Column::float64(std::move(out));
        }
        if (t == DType::Float64 || t == DType::Float32) {
            const std::vector<double> v = values.toDoubles();
            // NaN serves as the mark for nothing found yet, which works because NaN values are
            // skipped; no flags are needed, and a group without values comes out as NaN.
            std::vector<double> best(k, std::nan(""));
            for (size_t i = 0; i < v.size(); ++i) {
                const std::int32_t c = g.codes[i];
                if (c < 0 || std::isnan(v[i])) continue;
                double &b = best[size_t(c)];
                if (std::isnan(b) || (wantMax ? v[i] > b : v[i] < b)) b = v[i];
            }
            ColumnPtr out = Column::float64(std::move(best));
            // The comparison ran on doubles, so a float32 column is cast back to keep its dtype.
            return t == DType::Float32 ? out->astype(DType::Float32) : out;
        }
        if (t == DType::Category) {
            // As pandas reduces a categorical: in the order of its categories, into the
            // same categories, and only when that order is one; the values' own order
            // gave the maximum of ("z" before "x") as "z" and an object column.
            const CategoricalStorage &cs = values.cat();
            if (!cs.categories->ordered)
                throw TypeError(QStringLiteral("Categorical is not ordered for operation %1\nyou can use .as_ordered() "
                                               "to change the Categorical to an ordered one")
                                    .arg(QLatin1String(aggName(agg))));
            // Codes are positions in the category order, so comparing codes compares categories:
            // with low, mid, high, a group with codes 2 and 0 has maximum 2, high. A group left at
            // -1 comes out as missing.
            std::vector<std::int32_t> best(k, -1);
            for (size_t i = 0; i < g.codes.size(); ++i) {
                const std::int32_t c = g.codes[i], code = cs.codes[i];
                if (c < 0 || code < 0) continue;
                std::int32_t &b = best[size_t(c)];
                if (b < 0 || (wantMax ? code > b : code < b)) b = code;
            }
            return Column::category(Array<std::int32_t>(std::move(best)), cs.categories);
        }
        // Objects (and category values): Python's ordering, missing values skipped.
        std::vector<Scalar> best(k, Scalar::nan());
        std::vector<std::uint8_t> found(k, 0);
        for (size_t i = 0; i < g.codes.size(); ++i) {
            const std::int32_t c = g.codes[i];
            if (c < 0 || values.isna(i64(i))) continue;
            const size_t j = size_t(c);
            Scalar v = values.at(i64(i));
            // found[j] is tested first, so the NaN placeholder is never passed to compare. Values
            // that have no order between them make compare throw, and the error goes on to the
            // caller.
            if (!found[j] || (wantMax ? v.compare(best[j]) > 0 : v.compare(best[j]) < 0)) best[j] = std::move(v);
            found[j] = 1;
        }
        return Column::object(std::move(best));
    }
    }
    // Each case above returns or throws, so this is reached only with an Agg value outside the
    // enumerators listed. noReduction does not return, which is why no column has to be returned
    // here.
    noReduction(values, agg);
}

// Looks up each label and groups by the columns in the order given, so grouping_.keys[k] belongs
// to by_[k]. An unknown label raises KeyError before any grouping work starts.
GroupBy::GroupBy(const DataFrame &df, const std::vector<Scalar> &by, bool sort, bool dropna) : df_(df), by_(by)
{
    if (by.empty()) throw ValueError("No group keys passed!");
    std::vector<ColumnPtr> keys;
    for (const Scalar &label : by) {
        const std::int64_t j = df.columnPosition(label);
        if (j < 0) throw KeyError(label.repr());
        keys.push_back(df.columnAt(j));
    }
    grouping_ = factorize(keys, sort, dropna);
}

// The result starts with the key columns in the order of by_, followed by one reduced column per
// wanted label, with rows numbered 0 to ngroups - 1. The keys are ordinary columns, not the index.
DataFrame GroupBy::agg(Agg agg, const std::vector<Scalar> &columns) const
{
    std::vector<std::pair<Scalar, ColumnInput>> out;
    for (size_t k = 0; k < by_.size(); ++k) out.emplace_back(by_[k], ColumnInput(grouping_.keys[k]));
    std::vector<Scalar> wanted = columns;
    // An empty list means all columns that are not keys, in the order of the frame.
    if (wanted.empty()) {
        for (std::int64_t j = 0; j < df_.cols(); ++j) {
            const Scalar label = df_.columns().at(j);
            bool isKey = false;
            for (const Scalar &b : by_) isKey = isKey || b.sameLabel(label);
            if (!isKey) wanted.push_back(label);
        }
    }
    // All labels are resolved before any reduction, so an unknown one raises KeyError at once,
    // ahead of any error from aggregate.
    std::vector<ColumnPtr> sources;
    for (const Scalar &label : wanted) {
        const std::int64_t j = df_.columnPosition(label);
        if (j < 0) throw KeyError(label.repr());
        sources.push_back(df_.columnAt(j));
    }
    // The columns side by side; the error raised is the one of the first failing
    // column, as when they are reduced one after the other.
    std::vector<ColumnPtr> reduced(sources.size());
    std::vector<std::exception_ptr> errors(sources.size());
    detail::forEachColumn(std::int64_t(sources.size()), std::int64_t(grouping_.codes.size()), [&](std::int64_t j) {
        // An exception must not leave the function run by a worker thread, so it is stored and
        // raised later on the calling thread. Each column writes to its own slots of `reduced` and
        // `errors`, so no lock is needed.
        try {
            reduced[size_t(j)] = aggregate(*sources[size_t(j)], grouping_, agg);
        } catch (...) {
            errors[size_t(j)] = std::current_exception();
        }
    });
    for (const std::exception_ptr &e : errors)
        if (e) std::rethrow_exception(e);
    for (size_t j = 0; j < wanted.size(); ++j) out.emplace_back(wanted[j], ColumnInput(std::move(reduced[j])));
    return DataFrame::fromColumns(out, Index::range(grouping_.ngroups));
}

} // namespace velmora::frame
