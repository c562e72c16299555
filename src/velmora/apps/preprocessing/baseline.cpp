/*
 * Keeps the baseline methods in ordered name tables and runs one of them over a trace. run() takes
 * the segment length, family and method name out of the record, looks the method up in fitfunc()
 * and hands it to fit(), with what is left in the record as its keywords. fit() treats the trace
 * whole or, when it is long enough, piece by piece through splitgroup(). Errors travel as
 * exceptions up to run(), which turns them into the failure answer.
 */
#include "velmora/apps/preprocessing/baseline.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/stop.h"

#include <QMetaType>

#include <cmath>

VELMORA_LOGGER("velmora.apps.preprocessing.baseline")

namespace velmora {

// ---------------------------------------------------------------------------
// BaselineTable / BaselineCatalogue

void BaselineTable::insert(const QString &name, const baseline::Method &method)
{
    // A known name keeps its position and only its method is replaced, so keys() never lists a
    // name twice.
    for (auto &e : entries_)
        if (e.first == name) { e.second = method; return; }
    entries_.emplace_back(name, method);
}

bool BaselineTable::contains(const QString &name) const
{
    for (const auto &e : entries_)
        if (e.first == name) return true;
    return false;
}

const baseline::Method &BaselineTable::operator[](const QString &name) const
{
    // The reference points into the vector, so a later insert or remove on this table can leave it
    // dangling.
    for (const auto &e : entries_)
        if (e.first == name) return e.second;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

bool BaselineTable::remove(const QString &name)
{
    // Erasing invalidates the iterator, so the loop returns at once; insert() keeps names unique,
    // so there is no second match to look for.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == name) { entries_.erase(it); return true; }
    return false;
}

QStringList BaselineTable::keys() const
{
    QStringList k;
    for (const auto &e : entries_) k << e.first;
    return k;
}

void BaselineCatalogue::insert(const QString &name, BaselineTable table)
{
    for (auto &e : entries_)
        if (e.first == name) { e.second = std::move(table); return; }
    entries_.emplace_back(name, std::move(table));
}

bool BaselineCatalogue::contains(const QString &name) const
{
    for (const auto &e : entries_)
        if (e.first == name) return true;
    return false;
}

const BaselineTable &BaselineCatalogue::operator[](const QString &name) const
{
    for (const auto &e : entries_)
        if (e.first == name) return e.second;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

BaselineTable &BaselineCatalogue::operator[](const QString &name)
{
    // Unlike std::map, the writable lookup does not create a missing family; new ones come in
    // through insert() only.
    for (auto &e : entries_)
        if (e.first == name) return e.second;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

bool BaselineCatalogue::remove(const QString &name)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == name) { entries_.erase(it); return true; }
    return false;
}

QStringList BaselineCatalogue::keys() const
{
    QStringList k;
    for (const auto &e : entries_) k << e.first;
    return k;
}

// ---------------------------------------------------------------------------
// Vlmbaseline

namespace {
// The table follows the order of names, not that of the module, and a method of the module that is
// not listed stays out.
BaselineTable tableOf(const std::vector<baseline::Method> &module, const QStringList &names)
{
    BaselineTable t;
    for (const QString &name : names) t.insert(name, baseline::method(module, name));
    return t;
}
} // namespace

Vlmbaseline::Vlmbaseline(Samples xdata_, Samples ydata_, std::shared_ptr<Record> parm_, QObject *parent)
    : QObject(parent), xdata(xdata_), ydata(ydata_), parm(std::move(parm_))
{
    // A queued connection can carry the result to another thread only if its type is registered
    // under the name used in the signal.
    qRegisterMetaType<velmora::List>("velmora::List");
}

Vlmbaseline::~Vlmbaseline() = default;

BaselineTable Vlmbaseline::poly_baseline() const
{
    return tableOf(baseline::polynomialMethods(),
                   {"poly", "modpoly", "imodpoly", "penalized_poly", "loess", "quant_reg", "goldindec"});
}

BaselineTable Vlmbaseline::whittaker_baseline() const
{
    return tableOf(baseline::whittakerMethods(),
                   {"asls", "iasls", "airpls", "arpls", "drpls", "iarpls", "aspls", "psalsa", "derpsalsa"});
}

BaselineTable Vlmbaseline::morphological_baseline() const
{
    return tableOf(baseline::morphologicalMethods(),
                   {"mpls", "mor", "imor", "mormol", "amormol", "rolling_ball", "mwmv", "tophat",
                    "mpspline", "jbcd"});
}

BaselineTable Vlmbaseline::spline_baseline() const
{
    return tableOf(baseline::splineMethods(),
                   {"mixture_model", "irsqr", "corner_cutting", "pspline_asls", "pspline_iasls",
                    "pspline_airpls", "pspline_arpls", "pspline_drpls", "pspline_iarpls", "pspline_aspls",
                    "pspline_psalsa", "pspline_derpsalsa"});
}

BaselineTable Vlmbaseline::smooth_baseline() const
{
    return tableOf(baseline::smoothMethods(), {"noise_median", "snip", "swima", "ipsa", "ria"});
}

BaselineTable Vlmbaseline::classification_baseline() const
{
    return tableOf(baseline::classificationMethods(),
                   {"dietrich", "golotvin", "std_distribution", "fastchrom", "cwt_br", "fabc"});
}

BaselineTable Vlmbaseline::misc_baseline() const
{
    return tableOf(baseline::miscMethods(), {"beads"});
}

BaselineCatalogue Vlmbaseline::fitfunc() const
{
    // Insertion order is what keys() later reports, so moving a line here reorders the families
    // for every reader.
    BaselineCatalogue c;
    c.insert(QStringLiteral("poly"), poly_baseline());
    c.insert(QStringLiteral("whittaker"), whittaker_baseline());
    c.insert(QStringLiteral("morphological"), morphological_baseline());
    c.insert(QStringLiteral("spline"), spline_baseline());
    c.insert(QStringLiteral("smooth"), smooth_baseline());
    c.insert(QStringLiteral("classification"), classification_baseline());
    return c;
}

BaselineCatalogue Vlmbaseline::funcs()
{
    // The accessors use no trace or record, so an empty estimator is enough. It is a plain
    // Vlmbaseline: a subclass's override of fitfunc() does not show here.
    const Vlmbaseline estimator;
    return estimator.fitfunc();
}

std::pair<Vlmbaseline::Segments, Vlmbaseline::Segments> Vlmbaseline::splitgroup() const
{
    if (!ydata) throw TypeError(QStringLiteral("ydata is absent: the trace cannot be cut into segments"));
    if (!xdata) throw TypeError(QStringLiteral("xdata is absent: the trace cannot be cut into segments"));
    const qint64 n = qint64(ydata->size());
    const qint64 s = nums;
    // More than two full segments of samples means g is at least 3, so the loop below yields at
    // least one segment and start is never negative.
    if (s <= 0 || n <= 2 * s)
        throw ValueError(QStringLiteral("splitgroup needs a segment length above 0 and more than twice "
                                        "as many samples (%1 samples, segment %2)").arg(n).arg(s));
    // Both spans are cut at the same offsets, so a shorter xdata would be read past its end.
    if (qint64(xdata->size()) != n)
        throw ValueError(QStringLiteral("xdata has %1 values but ydata has %2").arg(xdata->size()).arg(n));
    const qint64 g = qint64(std::ceil(double(n) / double(s)));
    Segments xs, ys;
    // Only the first g - 2 groups are cut here; the last two are merged below so that no short
    // remainder is fitted alone. With 10 samples and s = 4, g is 3: one segment covers samples 0
    // to 3 and the last covers 4 to 9.
    for (qint64 k = 0; k + 2 < g; ++k) {
        xs.push_back(xdata->subspan(size_t(k * s), size_t(s)));
        ys.push_back(ydata->subspan(size_t(k * s), size_t(s)));
    }
    const qint64 start = (g - 2) * s;
    xs.push_back(xdata->subspan(size_t(start)));
    ys.push_back(ydata->subspan(size_t(start)));
    return {xs, ys};
}

NumArray Vlmbaseline::fit(const baseline::Method &method) const
{
    if (!ydata) throw TypeError(QStringLiteral("ydata is absent: there is no trace to fit"));
    const bool takesX = method.declares(QStringLiteral("x_data"));
    const Record &kwargs = *parm;
    const qint64 n = qint64(ydata->size());
    // Three cases reach the method: a default XArg if it declares no x_data, the x values if there
    // are any, and an explicit none if it wants x but the trace has none.
    auto xArgFor = [&](std::optional<std::span<const double>> x) {
        if (!takesX) return baseline::XArg();
        return x ? baseline::XArg(*x) : baseline::XArg::none();
    };
    // With nums = 100, a trace of 200 samples is fitted whole and one of 201 is split into 100 and
    // 101. Splitting needs xdata even for a method that takes no x, since splitgroup() throws
    // without it.
    if (nums > 0 && n > 2 * nums) {
        const auto [xs, ys] = splitgroup();
        NumArray joined;
        joined.reserve(size_t(n));
        for (size_t k = 0; k < ys.size(); ++k) {
            // A fit nobody waits for any more (withdrawn, its window closed) ends between
            // segments: a long trace takes a minute in segments.
            dsp::stopPoint();
            const baseline::Result r = method(ys[k], xArgFor(xs[k]), kwargs);
            // Segments are joined by plain appending, so one wrong length would shift all later
            // values against the trace.
            if (r.baseline.size() != ys[k].size())
                throw ValueError(QStringLiteral("%1 returned %2 values for a segment of %3")
                                     .arg(method.name).arg(r.baseline.size()).arg(ys[k].size()));
            joined.insert(joined.end(), r.baseline.begin(), r.baseline.end());
        }
        return joined;
    }
    baseline::Result r = method(*ydata, xArgFor(xdata), kwargs);
    if (qint64(r.baseline.size()) != n)
        throw ValueError(QStringLiteral("%1 returned %2 values for a trace of %3")
                             .arg(method.name).arg(r.baseline.size()).arg(n));
    // The explicit move is needed because a member of a local is not moved implicitly on return;
    // without it the whole array would be copied.
    return std::move(r.baseline);
}

void Vlmbaseline::fail(const QString &text)
{
    logging::printLine(text);
    emit resultsignal(List{Value(false), Value(text)});
}

void Vlmbaseline::run()
{
    // The record's three keys are taken out in order, as the fit consumes them; any
    // failure, including a missing key or a name the catalogue lacks, is answered.
    const baseline::Method *method = nullptr;
    // Declared outside the try block because method points into it and must stay valid until fit()
    // has returned.
    BaselineCatalogue catalogue;
    try {
        if (!parm) throw TypeError(QStringLiteral("parm is absent: there is no parameter record"));
        if (!parm->contains(QStringLiteral("segment"))) throw KeyError(QStringLiteral("'segment'"));
        // Taking the keys out leaves only the method's keywords for fit(). It also means a second
        // run() on the same record ends in KeyError unless the keys are put back.
        const Value segment = parm->take(QStringLiteral("segment"));
        // Zero or a negative number switches segmenting off in fit().
        nums = segment.toInt();
        if (!parm->contains(QStringLiteral("method"))) throw KeyError(QStringLiteral("'method'"));
        const QString family = parm->take(QStringLiteral("method")).toString();
        if (!parm->contains(QStringLiteral("func"))) throw KeyError(QStringLiteral("'func'"));
        const QString func = parm->take(QStringLiteral("func")).toString();
        catalogue = fitfunc();
        method = &catalogue[family][func];
    } catch (const Error &e) {
        qCWarning(logger) << "baseline fit not started:" << errorText(e);
        fail(errorText(e));
        return;
    }
    try {
        NumArray result = fit(*method);
        // Success emits here and each failure path emits once through fail(), which keeps it to
        // one answer per run.
        emit resultsignal(List{Value(true), Value(std::move(result))});
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("MemoryError: not enough memory for the baseline fit"));
    } catch (const std::exception &e) {
        fail(errorText(e));
    }
}

} // namespace velmora
