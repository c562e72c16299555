#pragma once
// Row and column labels. An Index is immutable: either the range form 0..n-1 (stored as
// start/step/size, no array) or a column of labels of any type. Look-ups use Python's
// label equality (1 == 1.0), and the first occurrence wins where labels repeat.
#include "frame/column.h"

#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace velmora::frame {

class Index {
public:
    Index();   // empty range
    static Index range(std::int64_t n);
    static Index range(std::int64_t start, std::int64_t stop, std::int64_t step = 1);
    explicit Index(ColumnPtr labels, Scalar name = {});
    Index(const std::vector<Scalar> &labels);
    Index(const QStringList &labels);
    // Multi-level labels, one tuple per label (all of the same length). Look-ups and
    // derived indexes see each label as the text of its tuple ("('I', 'mean')");
    // tupleAt gives the levels themselves.
    // Without tuples, `emptyLevels` (when it names two or more) gives the levels' types,
    // so that an empty multi-level index keeps its levels.
    static Index fromTuples(const std::vector<std::vector<Scalar>> &tuples, const std::vector<DType> &emptyLevels = {});
    int nlevels() const { return levels_.empty() ? 1 : int(levels_.size()); }
    std::vector<Scalar> tupleAt(std::int64_t i) const;
    // The labels of one level (0..nlevels()-1) as a column; the labels themselves for
    // a single level. IndexError for another level.
    ColumnPtr levelValues(int level) const;

    std::int64_t size() const;
    bool isRange() const { return !labels_; }
    // True for the range form starting at 0 with step 1.
    bool isDefaultRange() const { return !labels_ && start_ == 0 && step_ == 1; }
    Scalar at(std::int64_t i) const;
    std::vector<Scalar> toList() const;
    QStringList toStringList() const;   // str() of every label
    // The labels as a column (int64 for the range form).
    ColumnPtr values() const;
    QString dtypeName() const;

    const Scalar &name() const { return name_; }
    void setName(Scalar n) { name_ = std::move(n); }

    // First position of a label, or -1.
    std::int64_t indexOf(const Scalar &label) const;
    bool contains(const Scalar &label) const { return indexOf(label) >= 0; }
    // First position of a label; KeyError (the label's repr) when absent.
    std::int64_t getLoc(const Scalar &label) const;
    // Positions of several labels (first occurrence each); the labels not found are
    // reported in `missing` (in the given order) and get -1.
    std::vector<std::int64_t> positionsOf(const std::vector<Scalar> &labels, std::vector<Scalar> *missing) const;
    // Every position whose label is among `labels` (all occurrences), as a mask.
    std::vector<std::uint8_t> maskOf(const std::vector<Scalar> &labels, std::vector<Scalar> *missing) const;

    Index take(std::span<const std::int64_t> positions) const;
    Index take(const std::vector<std::int64_t> &positions) const { return take(std::span(positions)); }
    Index filter(std::span<const std::uint8_t> keep) const;
    Index insert(std::int64_t loc, const Scalar &label) const;
    Index append(const Index &other) const;

    bool equals(const Index &o) const;   // same labels in the same order

private:
    std::int64_t start_ = 0, step_ = 1, size_ = 0;
    ColumnPtr labels_;   // null: range form
    std::vector<ColumnPtr> levels_;   // multi-level labels: one column per level
    Scalar name_;
};

// Python's repr of a label list, as pandas' messages show it: ['A', 'B'] or [1, 2].
QString labelListRepr(const std::vector<Scalar> &labels);

} // namespace velmora::frame
