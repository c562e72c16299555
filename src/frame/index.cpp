/*
 * Builds, searches and reshapes the row and column labels of frames. Most operations branch on
 * whether labels_ is null: without a column, labels are computed as start_ + i * step_ and
 * look-ups are solved by arithmetic; with one, the labels are scanned, hashed or passed to the
 * column's own take and filter. Derived indexes are returned as new objects and the source stays
 * unchanged, which lets values() hand out the label column itself. Tuple labels live twice, as
 * text in labels_ for look-ups and split by level in levels_.
 */
#include "frame/index.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace velmora::frame {

Index::Index() = default;

Index Index::range(std::int64_t n) { return range(0, n, 1); }

Index Index::range(std::int64_t start, std::int64_t stop, std::int64_t step)
{
    // A zero step would divide by zero in the size below and in the remainder taken by indexOf.
    if (step == 0) throw ValueError("Step must not be zero");
    Index ix;
    ix.start_ = start;
    ix.step_ = step;
    const std::int64_t span = step > 0 ? stop - start : start - stop;
    const std::int64_t st = step > 0 ? step : -step;
    // Division rounded up, since stop is exclusive: range(0, 10, 3) has span 10 and (10 + 2) / 3 =
    // 4 labels, 0, 3, 6 and 9. A span that runs against the step gives an empty range.
    ix.size_ = span <= 0 ? 0 : (span + st - 1) / st;
    return ix;
}

Index::Index(ColumnPtr labels, Scalar name) : labels_(std::move(labels)), name_(std::move(name))
{
    // A null labels_ marks the range form, so a null column is replaced by an empty one before its
    // size is read.
    if (!labels_) labels_ = Column::empty(DType::Object);
    size_ = labels_->size();
}

Index::Index(const std::vector<Scalar> &labels) : Index(Column::fromScalars(labels, DType::Object)) {}

Index::Index(const QStringList &labels) : Index(Column::texts(labels)) {}

Index Index::fromTuples(const std::vector<std::vector<Scalar>> &tuples, const std::vector<DType> &emptyLevels)
{
    if (tuples.empty() && emptyLevels.size() > 1) {
        Index ix(std::vector<Scalar>{});
        for (DType t : emptyLevels) ix.levels_.push_back(Column::empty(t));
        return ix;
    }
    const size_t levels = tuples.empty() ? 0 : tuples.front().size();
    std::vector<Scalar> texts;
    std::vector<std::vector<Scalar>> byLevel(levels);
    for (const auto &t : tuples) {
        // The first tuple sets the number of levels. Checking each tuple before its parts are
        // stored keeps all level columns as long as the label texts.
        if (t.size() != levels) throw ValueError("all label tuples must have the same length");
        QStringList parts;
        for (size_t k = 0; k < levels; ++k) {
            parts << t[k].repr();
            byLevel[k].push_back(t[k]);
        }
        texts.emplace_back(QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", "))));
    }
    Index ix(texts);
    // One-element tuples leave levels_ empty, so nlevels() is 1 and tupleAt returns the tuple's
    // text.
    if (levels > 1)
        for (auto &l : byLevel) ix.levels_.push_back(Column::fromScalars(l, DType::Object));
    return ix;
}

std::vector<Scalar> Index::tupleAt(std::int64_t i) const
{
    if (levels_.empty()) return {at(i)};
    std::vector<Scalar> out;
    for (const auto &l : levels_) out.push_back(l->at(i));
    return out;
}

ColumnPtr Index::levelValues(int level) const
{
    if (level < 0 || level >= nlevels())
        throw IndexError(QStringLiteral("Too many levels: Index has only %1 levels, not %2").arg(nlevels()).arg(level + 1));
    return levels_.empty() ? values() : levels_[size_t(level)];
}

std::int64_t Index::size() const { return size_; }

Scalar Index::at(std::int64_t i) const
{
    // Negative positions are rejected, not counted from the end as in Python.
    if (i < 0 || i >= size_)
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(i).arg(size_));
    if (!labels_) return Scalar(start_ + i * step_);
    return labels_->at(i);
}

std::vector<Scalar> Index::toList() const
{
    std::vector<Scalar> out;
    out.reserve(size_t(size_));
    for (std::int64_t i = 0; i < size_; ++i) out.push_back(at(i));
    return out;
}

QStringList Index::toStringList() const
{
    QStringList out;
    out.reserve(qsizetype(size_));
    for (std::int64_t i = 0; i < size_; ++i) out << at(i).str();
    return out;
}

ColumnPtr Index::values() const
{
    if (labels_) return labels_;
    std::vector<std::int64_t> v(static_cast<size_t>(size_));
    for (std::int64_t i = 0; i < size_; ++i) v[size_t(i)] = start_ + i * step_;
    return Column::int64(std::move(v));
}

QString Index::dtypeName() const { return labels_ ? labels_->dtypeName() : QStringLiteral("int64"); }

std::int64_t Index::indexOf(const Scalar &label) const
{
    if (!labels_) {
        std::int64_t v = 0;
        // True is looked up as 1 and 2.0 as 2, while 2.5, NaN and texts are absent. The bound
        // keeps the conversion within int64 and also turns away infinities, which pass the trunc
        // test.
        if (label.isInt() || label.isBool()) v = label.toInt();
        else if (label.isFloat() && std::trunc(label.toDouble()) == label.toDouble() && std::fabs(label.toDouble()) < 9e18)
            v = std::int64_t(label.toDouble());
        else return -1;
        const std::int64_t off = v - start_;
        // For the labels 10, 7, 4, 1 (step -3), label 4 has offset -6 and position 2; label 5 has
        // offset -5, which leaves a remainder. Label 13 divides evenly but gives position -1, so
        // the bounds are still tested.
        if (off % step_ != 0) return -1;
        const std::int64_t i = off / step_;
        return (i >= 0 && i < size_) ? i : -1;
    }
    for (std::int64_t i = 0; i < size_; ++i)
        if (labels_->at(i).sameLabel(label)) return i;
    return -1;
}

std::int64_t Index::getLoc(const Scalar &label) const
{
    const std::int64_t i = indexOf(label);
    if (i < 0) throw KeyError(label.repr());
    return i;
}

std::vector<std::int64_t> Index::positionsOf(const std::vector<Scalar> &labels, std::vector<Scalar> *missing) const
{
    std::vector<std::int64_t> out(labels.size(), -1);
    // Ranges need no table, and for fewer than 8 labels separate scans are used instead of hashing
    // the whole index.
    if (!labels_ || labels.size() < 8) {
        for (size_t k = 0; k < labels.size(); ++k) out[k] = indexOf(labels[k]);
    } else {
        std::unordered_map<Scalar, std::int64_t, ScalarHash, ScalarSameLabel> first;
        first.reserve(size_t(size_));
        // emplace leaves an existing entry alone, so a repeated label keeps its first position, as
        // in indexOf.
        for (std::int64_t i = 0; i < size_; ++i) first.emplace(labels_->at(i), i);
        for (size_t k = 0; k < labels.size(); ++k) {
            auto it = first.find(labels[k]);
            if (it != first.end()) out[k] = it->second;
        }
    }
    // Labels are appended to missing without clearing it, and a label asked for twice is reported
    // twice.
    if (missing)
        for (size_t k = 0; k < labels.size(); ++k)
            if (out[k] < 0) missing->push_back(labels[k]);
    return out;
}

std::vector<std::uint8_t> Index::maskOf(const std::vector<Scalar> &labels, std::vector<Scalar> *missing) const
{
    std::vector<std::uint8_t> mask(size_t(size_), 0);
    if (!labels_) {
        for (const Scalar &l : labels) {
            const std::int64_t i = indexOf(l);
            if (i >= 0) mask[size_t(i)] = 1;
            else if (missing) missing->push_back(l);
        }
        return mask;
    }
    std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> wanted(labels.begin(), labels.end());
    // Remembers which wanted labels occurred, so the absent ones can be reported in the caller's
    // order after the scan.
    std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> found;
    for (std::int64_t i = 0; i < size_; ++i) {
        const Scalar l = labels_->at(i);
        if (wanted.count(l)) {
            mask[size_t(i)] = 1;
            found.insert(l);
        }
    }
    if (missing)
        for (const Scalar &l : labels)
            if (!found.count(l)) missing->push_back(l);
    return mask;
}

Index Index::take(std::span<const std::int64_t> positions) const
{
    if (!labels_) {
        // The range form: the labels are computed, no array of all labels is made.
        const auto [lo, hi] = detail::extremes(positions);
        // The extremes settle the usual case at once; the loop runs only to name the first bad
        // position in the error.
        if (!positions.empty() && (lo < 0 || hi >= size_))
            for (const std::int64_t p : positions)
                if (p < 0 || p >= size_)
                    throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(p).arg(size_));
        const std::int64_t *p = positions.data();
        const std::int64_t start = start_, step = step_;
        Array<std::int64_t> out = detail::filledVector<std::int64_t>(
            positions.size(), [p, start, step](std::int64_t *dst, size_t b, size_t e) {
                for (size_t k = b; k < e; ++k) dst[k] = start + p[k] * step;
            });
        return Index(Column::int64(std::move(out)), name_);
    }
    Index ix(labels_->take(positions), name_);
    return ix;
}

Index Index::filter(std::span<const std::uint8_t> keep) const
{
    if (!labels_) {
        // Rows beyond the end of a shorter mask are dropped, and surplus mask entries are ignored.
        const std::int64_t n = std::min<std::int64_t>(size_, std::int64_t(keep.size()));
        const detail::MaskChunks m = detail::maskChunks(keep.data(), n, detail::kPlainRowsPerThread);
        Array<std::int64_t> out = detail::sizedVector<std::int64_t>(m.kept(), m.outputChunks());
        std::int64_t *data = out.data();
        const std::uint8_t *mask = keep.data();
        const std::int64_t start = start_, step = step_;
        detail::forEachChunk(m.chunks, [&](size_t t, std::int64_t b, std::int64_t e) {
            // Each chunk writes from its own offset, so chunks never overlap and row order holds:
            // if three chunks keep 3, 2 and 4 rows, they start at 0, 3 and 5.
            std::int64_t *dst = data + m.offset[t];
            for (std::int64_t i = b; i < e; ++i)
                if (mask[i]) *dst++ = start + i * step;
        });
        return Index(Column::int64(std::move(out)), name_);
    }
    return Index(labels_->filter(keep), name_);
}

Index Index::insert(std::int64_t loc, const Scalar &label) const
{
    std::vector<Scalar> l = toList();
    // A position past the end appends, and a negative one inserts at the front.
    loc = std::clamp<std::int64_t>(loc, 0, std::int64_t(l.size()));
    l.insert(l.begin() + loc, label);
    Index ix(l);
    ix.name_ = name_;
    return ix;
}

Index Index::append(const Index &other) const
{
    std::vector<Scalar> l = toList();
    for (std::int64_t i = 0; i < other.size(); ++i) l.push_back(other.at(i));
    // The result carries no name, and labels present on both sides are repeated.
    return Index(l);
}

bool Index::equals(const Index &o) const
{
    if (size_ != o.size_) return false;
    // Two empty ranges are equal whatever their start and step.
    if (!labels_ && !o.labels_) return size_ == 0 || (start_ == o.start_ && step_ == o.step_);
    // Mixed forms are compared label by label, so the range 0, 1 equals a column holding 0.0, 1.0.
    // Names and types play no part.
    for (std::int64_t i = 0; i < size_; ++i)
        if (!at(i).sameLabel(o.at(i))) return false;
    return true;
}

QString labelListRepr(const std::vector<Scalar> &labels)
{
    QStringList parts;
    for (const Scalar &l : labels) parts << l.repr();
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

} // namespace velmora::frame
