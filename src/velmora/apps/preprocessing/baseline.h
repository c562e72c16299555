#pragma once
// Vlmbaseline: fits the baseline of one trace with one method of the baseline
// catalogue, off the GUI thread, and answers through resultsignal.
//
// Typical use (the sample-data view): build one estimator per fit request, move it to
// a new QThread, connect the thread's started() to run() and resultsignal to a slot on
// the GUI thread, start the thread. run() emits resultsignal exactly once with
// [true, baseline array] or [false, error text]; every failure, a record without
// "segment", "method" or "func" and an unknown family or method included, ends in
// [false, text], so the receiver is never left waiting.
//
// Ownership: xdata and ydata are views of arrays the caller owns; they must stay alive
// and unchanged until the result has arrived (the view keeps its central area disabled
// meanwhile). parm is the caller's record, shared and not copied: run() removes
// "segment", "method" and "func" from it, so a caller that still needs the record
// hands over a copy.
#include "baseline/baseline.h"
#include "core/record.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora {

// One family of the catalogue: method name -> method, in insertion order.
class BaselineTable {
public:
    void insert(const QString &name, const baseline::Method &method);
    bool contains(const QString &name) const;
    // The method of that name; KeyError when the family has none.
    const baseline::Method &operator[](const QString &name) const;
    bool remove(const QString &name);
    QStringList keys() const;
    int size() const { return int(entries_.size()); }
private:
    std::vector<std::pair<QString, baseline::Method>> entries_;
};

// The catalogue: family name -> family table, in insertion order.
class BaselineCatalogue {
public:
    void insert(const QString &name, BaselineTable table);
    bool contains(const QString &name) const;
    // The family of that name; KeyError when the catalogue has none.
    const BaselineTable &operator[](const QString &name) const;
    BaselineTable &operator[](const QString &name);
    bool remove(const QString &name);
    QStringList keys() const;
    int size() const { return int(entries_.size()); }
private:
    std::vector<std::pair<QString, BaselineTable>> entries_;
};

class Vlmbaseline : public QObject {
    Q_OBJECT
public:
    using Samples = std::optional<std::span<const double>>;
    using Segments = std::vector<std::span<const double>>;

    explicit Vlmbaseline(Samples xdata = std::nullopt, Samples ydata = std::nullopt,
                         std::shared_ptr<Record> parm = nullptr, QObject *parent = nullptr);
    ~Vlmbaseline() override;

    // x value of every sample (the channel's time axis), or absent.
    Samples xdata;
    // The sample values, or absent; their count is the trace length N.
    Samples ydata;
    // The parameter record ("segment", "method", "func" and the method's keywords).
    std::shared_ptr<Record> parm;
    // Samples per segment, set by run() from the record's "segment".
    qint64 nums = 0;

    // The x and y segments of the trace (views, in trace order): g = ceil(N / nums)
    // groups, the last one taking up the remainder, so g - 1 segments of nums samples
    // but the last, which holds nums + 1 to 2 nums. Defined for nums > 0 and
    // N > 2 nums; ValueError otherwise, TypeError when x or y data are absent.
    std::pair<Segments, Segments> splitgroup() const;

    // The catalogue: the six families in their order, each read from its accessor.
    virtual BaselineCatalogue fitfunc() const;
    // The same catalogue without an estimator at hand.
    static BaselineCatalogue funcs();
    BaselineTable poly_baseline() const;
    BaselineTable whittaker_baseline() const;
    BaselineTable morphological_baseline() const;
    BaselineTable spline_baseline() const;
    BaselineTable smooth_baseline() const;
    BaselineTable classification_baseline() const;
    // "beads": outside the catalogue, reachable only here.
    BaselineTable misc_baseline() const;

public slots:
    // Fits and emits resultsignal once.
    void run();

signals:
    // [true, baseline (NumArray of N values)] or [false, error text]
    void resultsignal(velmora::List result);

private:
    NumArray fit(const baseline::Method &method) const;
    void fail(const QString &text);
};

} // namespace velmora
