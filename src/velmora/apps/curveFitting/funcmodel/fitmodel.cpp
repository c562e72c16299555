#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"

#include "core/errors.h"
#include "core/hotloops.h"
#include "core/pyformat.h"
#include "core/longarrays.h"
#include "fit/shares.h"
#include "frame/expr.h"
#include "frame/stats.h"
#include "velmora/apps/curveFitting/funcmodel/minimizers.h"

#include <QCoreApplication>


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>
#include <unordered_map>

namespace velmora::curvefit {

namespace {

// Data longer than this is evaluated in chunks on several threads.
constexpr size_t kParallelPoints = 1 << 15;
constexpr size_t kParallelPointsCostly = 1 << 12;

// Points per share of a long evaluation (see fit/shares.h).
constexpr size_t kSharePoints = 1 << 13;
constexpr size_t kSharePointsCostly = 1 << 10;

// Runs fn(begin, end) over shares of [0, n), on the evaluation threads from `threshold`
// points on; on one thread as a whole, or in shares where `split` (for work that goes
// through several arrays, so that each share stays in the cache).
void forChunks(size_t n, size_t threshold, const std::function<void(size_t, size_t)> &fn, bool split = false)
{
    const size_t share = threshold == kParallelPointsCostly ? kSharePointsCostly : kSharePoints;
    const bool parallel = n >= threshold && fit::shareHelpers() > 0;
    if (!parallel && (!split || n <= share)) {
        fn(0, n);
        return;
    }
    const size_t shares = (n + share - 1) / share, step = (n + shares - 1) / shares;
    fit::runShares(shares, [&](size_t s) { fn(s * step, std::min(n, s * step + step)); }, parallel ? -1 : 0);
}

// The loops over long data, built for AVX2 besides the base instruction set and
// chosen when the program starts: four values an instruction where the base set takes
// two. AVX2 alone fuses no product with a sum, so the values are those of the base build.
#define VELMORA_STREAM VELMORA_CLONED_LOOP

// out = k * shape, each value rounded once: a scaled shape's values (FuncModel::Spec::scaled).
VELMORA_STREAM void scaleInto(double *out, const double *shape, double k, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = k * shape[i];
}

QString pyFloat(double v) { return formatPyFloat(v); }

// printf-style text of a double, with Python's words for the values that are not finite.
QString cformat(const char *spec, double v)
{
    if (std::isnan(v)) return QStringLiteral("nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::asprintf(spec, v);
}

} // namespace

// lmfit's gformat: '%g'-like text of exactly `length` characters.
QString gformat(double val, int length = 11)
{
    int expon = 0;
    if (std::isfinite(val) && val != 0) expon = int(std::log10(std::abs(val)));   // int() truncates
    length = std::max(length, 7);
    char form = 'e';
    int prec = length - 7;
    if (std::abs(expon) > 99)
        prec -= 1;
    else if ((expon > 0 && expon < prec + 4) || (expon <= 0 && -expon < prec - 1)) {
        form = 'f';
        prec += 4;
        if (expon > 0) prec -= expon;
    }
    if (!std::isfinite(val)) {
        const QString word = std::isnan(val) ? QStringLiteral("nan") : (val > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        return word.rightJustified(length);
    }
    return QString::asprintf(form == 'f' ? "%*.*f" : "%*.*e", length, prec, val);
}

// ---- Model ----

std::vector<double> Model::eval(const Parameters &params, std::span<const double> x) const
{
    std::vector<double> out(x.size());
    eval(params, x, out);
    return out;
}

Parameters Model::guess(std::span<const double>, std::span<const double>) const
{
    throw NotImplementedError(QStringLiteral("guess() not implemented for Model"));
}

QString Model::reprstring(bool) const
{
    QString out = name_;
    if (!prefix_.isEmpty()) out += QStringLiteral(", prefix='%1'").arg(prefix_);
    return QStringLiteral("Model(%1)").arg(out);
}

// ---- FuncModel ----

FuncModel::FuncModel(std::shared_ptr<const Spec> spec, QString prefix, NanPolicy policy)
    : Model(spec->name, std::move(prefix), policy), spec_(std::move(spec))
{
}

QStringList FuncModel::param_names() const
{
    QStringList out;
    for (const QString &b : spec_->basenames) out << prefix_ + b;
    return out;
}

std::vector<double> FuncModel::arguments(const Parameters &params) const
{
    const qsizetype n = spec_->basenames.size();
    std::vector<double> args(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const int at = params.indexOf(prefix_ + spec_->basenames[i]);
        args[size_t(i)] = at >= 0 ? params.items()[size_t(at)].value : spec_->defaults[size_t(i)];
    }
    return args;
}

void FuncModel::eval(const Parameters &params, std::span<const double> x, std::span<double> out) const
{
    const std::vector<double> args = arguments(params);
    forChunks(x.size(), spec_->costly ? kParallelPointsCostly : kParallelPoints, [&](size_t b, size_t e) {
        spec_->func(x.subspan(b, e - b), args.data(), out.subspan(b, e - b));
    });
}

void FuncModel::evalScaled(const double *args, std::span<const double> x, double *shape, double *out) const
{
    const double k = spec_->scaleOf(args);
    forChunks(x.size(), spec_->costly ? kParallelPointsCostly : kParallelPoints, [&](size_t b, size_t e) {
        spec_->unscaled(x.subspan(b, e - b), args, k, shape + b, out + b);
    }, true);
}

Parameters FuncModel::make_params() const { return make_params({}); }

Parameters FuncModel::make_params(const std::vector<std::pair<QString, double>> &values) const
{
    Parameters params;
    auto given = [&](const QString &base) -> std::optional<double> {
        std::optional<double> v;
        for (const auto &[k, val] : values)
            if (k == base || k == prefix_ + base) v = val;
        return v;
    };
    const ParamHint *hintOf = nullptr;
    auto findHint = [&](const QString &base) {
        hintOf = nullptr;
        for (const ParamHint &h : spec_->hints)
            if (h.basename == base) hintOf = &h;
        return hintOf;
    };
    for (qsizetype i = 0; i < spec_->basenames.size(); ++i) {
        const QString &base = spec_->basenames[i];
        Parameter p;
        p.name = prefix_ + base;
        if (!std::isnan(spec_->defaults[size_t(i)])) p.value = spec_->defaults[size_t(i)];
        if (const ParamHint *h = findHint(base)) {
            if (h->value) p.value = *h->value;
            if (h->min) p.min = *h->min;
            if (h->max) p.max = *h->max;
        }
        if (auto v = given(base)) p.value = *v;
        params.add(std::move(p));
    }
    // Parameters that only hints define: derived quantities (fwhm, height, ...).
    for (const ParamHint &h : spec_->hints) {
        if (params.contains(prefix_ + h.basename)) {
            if (h.exprFor) {   // a function parameter tied to another (Voigt's gamma)
                Parameter &p = params[prefix_ + h.basename];
                p.expr = QString(h.expr).replace(QStringLiteral("{p}"), prefix_);
                p.exprFn = h.exprFor(prefix_);
                p.vary = false;
            }
            continue;
        }
        if (h.exprFor)
            params.addDerived(prefix_ + h.basename, QString(h.expr).replace(QStringLiteral("{p}"), prefix_), h.exprFor(prefix_));
    }
    params.update_constraints();
    for (Parameter &p : params.items()) p.init_value = p.value;
    return params;
}

Parameters FuncModel::guess(std::span<const double> y, std::span<const double> x) const
{
    if (!spec_->guess) return Model::guess(y, x);
    return spec_->guess(*this, y, x);
}

QString FuncModel::reprstring(bool longForm) const
{
    QStringList opts;
    if (!prefix_.isEmpty()) opts << QStringLiteral("prefix='%1'").arg(prefix_);
    if (longForm && !spec_->option.isEmpty()) opts << QStringLiteral("%1='%2'").arg(spec_->option, spec_->optionValue);
    QString out = name_;
    if (!opts.isEmpty()) out += QStringLiteral(", ") + opts.join(QStringLiteral(", "));
    return QStringLiteral("Model(%1)").arg(out);
}

// ---- CompositeModel ----

namespace {
VELMORA_STREAM void addInto(double *out, const double *v, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] += v[i];
}

VELMORA_STREAM void addInto(double *out, const double *a, const double *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

VELMORA_STREAM void subtractFrom(double *out, const double *v, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] -= v[i];
}

// out = (a + b) - d, rounded as the sum and then the difference.
VELMORA_STREAM void sumMinus(double *out, const double *a, const double *b, const double *d, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) - d[i];
}

// out = ((a + b) - d - f0) * s, rounded as written: a Jacobian column's forward
// difference (s the reciprocal of the step) taken with the residual, in one loop.
VELMORA_STREAM void sumMinusDifference(double *out, const double *a, const double *b, const double *d,
                                                        const double *f0, double s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const double r = (a[i] + b[i]) - d[i];
        out[i] = (r - f0[i]) * s;
    }
}
} // namespace

CompositeModel::CompositeModel(ModelPtr left, ModelPtr right)
    : Model(QString(), QString(), left->nanPolicy()), left_(std::move(left)), right_(std::move(right))
{
    const QStringList a = left_->param_names(), b = right_->param_names();
    QStringList clash;
    for (const QString &n : a)
        if (b.contains(n)) clash << QStringLiteral("Two models have parameters named '%1'; use distinct names.").arg(n);
    if (!clash.isEmpty()) throw ValueError(clash.join(QLatin1Char('\n')));
}

QStringList CompositeModel::param_names() const { return left_->param_names() + right_->param_names(); }

void CompositeModel::eval(const Parameters &params, std::span<const double> x, std::span<double> out) const
{
    left_->eval(params, x, out);
    // The right side's values in a buffer kept by the thread, so that long data do
    // not map fresh pages at every evaluation.
    thread_local std::vector<double> scratch;
    std::vector<double> own;
    std::vector<double> &r = scratch.empty() || scratch.size() >= x.size() ? scratch : own;
    if (r.size() < x.size()) r.resize(x.size());
    std::vector<double> right;
    right.swap(r);   // a nested composite may use the buffer too
    right_->eval(params, x, std::span<double>(right.data(), x.size()));
    addInto(out.data(), right.data(), out.size());
    right.swap(r);
}

class EvalMemo {
public:
    explicit EvalMemo(bool *probing) : owner_(std::this_thread::get_id()), probing_(probing) {}
    EvalMemo(const EvalMemo &) = delete;
    EvalMemo &operator=(const EvalMemo &) = delete;
    // (The values' storage is kept for the next fit where it is not large,
    // core/longarrays.h, so that fits in a row do not map and clear fresh pages.)

    // Where the fit says which difference to take of the residuals it asks for (null:
    // none).
    void setDifference(detail::ColumnDifference *const *difference) { difference_ = difference; }
    detail::ColumnDifference *difference() const { return difference_ ? *difference_ : nullptr; }

    // Where the fit puts the Jacobian columns a trial step's pass may take (null: none).
    void setTrial(std::vector<detail::TrialColumn> *const *trial) { trial_ = trial; }
    std::vector<detail::TrialColumn> *trial() const { return trial_ && !*probing_ ? *trial_ : nullptr; }

    bool owns() const { return std::this_thread::get_id() == owner_; }
    bool probing() const { return *probing_; }

    // How a probe (every parameter's value, in the set's order) moves a part from its
    // values at params: not, only in its scaling parameter, or otherwise; the part's
    // arguments at the probe into args. The part must have been looked at (slot).
    enum class Move { None, Scale, Other };
    Move move(const Model &model, const Parameters &params, const std::vector<double> &probe, std::vector<double> &args)
    {
        const Part &p = parts_[&model];
        const auto *shape = dynamic_cast<const FuncModel *>(&model);
        args.resize(p.at.size());
        Move m = Move::None;
        for (size_t k = 0; k < p.at.size(); ++k) {
            if (p.at[k] < 0) {
                args[k] = shape ? shape->spec().defaults[k] : 0.0;
                continue;
            }
            args[k] = probe[size_t(p.at[k])];
            if (std::memcmp(&args[k], &params.items()[size_t(p.at[k])].value, sizeof(double)) == 0) continue;
            m = p.scaled && k == size_t(p.scaled->spec().scaled) && m == Move::None ? Move::Scale : Move::Other;
        }
        return m;
    }

    // The part's values at params over x: remembered, or evaluated and remembered.
    const double *part(const Model &model, const Parameters &params, std::span<const double> x)
    {
        Part &p = partOf(model, params);
        for (Entry *e : {&p.step, &p.probe})
            if (e->valid && e->out.size() == x.size()
                && std::memcmp(e->values.data(), values_.data(), values_.size() * sizeof(double)) == 0)
                return e->out.data();
        Entry &e = *probing_ ? p.probe : p.step;
        e.valid = e.shapeValid = false;
        e.values = values_;
        sized(e.out, x.size());
        if (p.scaled && &e == &p.step) {
            // A step's shape is kept for the probes of its scaling parameter.
            sized(e.shape, x.size());
            p.scaled->evalScaled(p.scaled->arguments(params).data(), x, e.shape.data(), e.out.data());
            e.shapeValid = true;
        } else {
            model.evalRemembering(params, x, e.out, this);
        }
        e.valid = true;
        return e.out.data();
    }

    // A part's values at params without evaluating it: `values` where they are
    // remembered; `shape` and `scale` where they are the step's shape scaled anew (only
    // the scaling parameter moved); otherwise, at a step, `store` (the x.size() values
    // to fill, then filled()) and for a scaled shape `shapeStore` (its unscaled shape,
    // filled alike), and at a probe neither (the values are not kept).
    struct Slot {
        const double *values = nullptr;
        const double *shape = nullptr;
        double scale = 0;
        double *store = nullptr;
        double *shapeStore = nullptr;
        const Model *model = nullptr;
    };
    Slot slot(const Model &model, const Parameters &params, std::span<const double> x)
    {
        Part &p = partOf(model, params);
        Slot s;
        s.model = &model;
        for (Entry *e : {&p.step, &p.probe})
            if (e->valid && e->out.size() == x.size()
                && std::memcmp(e->values.data(), values_.data(), values_.size() * sizeof(double)) == 0) {
                s.values = e->out.data();
                return s;
            }
        if (p.scaled && p.step.shapeValid && p.step.shape.size() == x.size() && sameButScale(p, p.step.values)) {
            s.shape = p.step.shape.data();
            const FuncModel::Spec &spec = p.scaled->spec();
            args_.resize(values_.size());
            for (size_t k = 0; k < values_.size(); ++k) args_[k] = p.at[k] >= 0 ? values_[k] : spec.defaults[k];
            s.scale = spec.scaleOf(args_.data());
        }
        if (*probing_) return s;
        p.step.valid = false;
        p.step.values = values_;
        sized(p.step.out, x.size());
        s.store = p.step.out.data();
        if (p.scaled && !s.shape) {
            p.step.shapeValid = false;
            sized(p.step.shape, x.size());
            s.shapeStore = p.step.shape.data();
        }
        return s;
    }
    void filled(const Slot &s)
    {
        Part &p = parts_[s.model];
        p.step.valid = true;
        if (s.shapeStore) p.step.shapeValid = true;
    }

private:
    struct Entry {
        std::vector<double> values;   // the part's parameter values (bit for bit)
        HugeLongVector<double> out;
        bool valid = false;
        HugeLongVector<double> shape;    // a scaled shape's unscaled values (steps only)
        bool shapeValid = false;
    };
    struct Part {
        std::vector<int> at;   // the part's parameters in the set (-1: not there)
        bool ready = false;
        const FuncModel *scaled = nullptr;   // a shape with a scaling parameter
        Entry step, probe;
    };

    // v with n values (overwritten before they are read, and not set by the resize;
    // too small, its values are not moved into the new storage).
    static void sized(HugeLongVector<double> &v, size_t n)
    {
        if (v.capacity() < n) v.clear();
        v.resize(n);
    }

    // The part of a model, its parameters' values at params into values_.
    Part &partOf(const Model &model, const Parameters &params)
    {
        Part &p = parts_[&model];
        if (!p.ready) {
            for (const QString &name : model.param_names()) p.at.push_back(params.indexOf(name));
            const auto *shape = dynamic_cast<const FuncModel *>(&model);
            if (shape && shape->spec().scaled >= 0 && shape->spec().scaleOf && shape->spec().unscaled)
                p.scaled = shape;
            p.ready = true;
        }
        values_.resize(p.at.size());
        for (size_t k = 0; k < p.at.size(); ++k) values_[k] = p.at[k] >= 0 ? params.items()[size_t(p.at[k])].value : 0.0;
        return p;
    }

    // Whether values_ and `values` differ at most in the scaling parameter (bit for bit).
    bool sameButScale(const Part &p, const std::vector<double> &values) const
    {
        if (values.size() != values_.size()) return false;
        const size_t scaled = size_t(p.scaled->spec().scaled);
        for (size_t k = 0; k < values_.size(); ++k)
            if (k != scaled && std::memcmp(&values[k], &values_[k], sizeof(double)) != 0) return false;
        return true;
    }
    std::thread::id owner_;
    bool *probing_;
    detail::ColumnDifference *const *difference_ = nullptr;
    std::vector<detail::TrialColumn> *const *trial_ = nullptr;
    std::unordered_map<const Model *, Part> parts_;
    std::vector<double> values_, args_;
};

void CompositeModel::evalRemembering(const Parameters &params, std::span<const double> x, std::span<double> out,
                                     EvalMemo *memo) const
{
    if (!memo || !memo->owns()) {
        eval(params, x, out);
        return;
    }
    const double *left = memo->part(*left_, params, x);
    const double *right = memo->part(*right_, params, x);
    addInto(out.data(), left, right, out.size());
}

void Model::evalResidual(const Parameters &params, std::span<const double> x, const double *data, std::span<double> out,
                         EvalMemo *memo) const
{
    evalRemembering(params, x, out, memo);
    subtractFrom(out.data(), data, out.size());
}

void CompositeModel::evalResidual(const Parameters &params, std::span<const double> x, const double *data,
                                  std::span<double> out, EvalMemo *memo) const
{
    if (!memo || !memo->owns()) {
        Model::evalResidual(params, x, data, out, memo);
        return;
    }
    const auto *leftShape = dynamic_cast<const FuncModel *>(left_.get());
    const auto *rightShape = dynamic_cast<const FuncModel *>(right_.get());
    if (!leftShape || !rightShape) {
        const double *left = memo->part(*left_, params, x);
        const double *right = memo->part(*right_, params, x);
        sumMinus(out.data(), left, right, data, out.size());
        return;
    }
    // Two line shapes: each part remembered is read, each other one evaluated share by
    // share together with the sum (its values kept at a step, passed on from a buffer
    // the size of a share at a probe), so that long data are gone through once. A
    // scaled shape whose other parameters are the step's is the step's shape times its
    // new scale; at a step a scaled shape's unscaled values are kept too.
    const EvalMemo::Slot kept[2] = {memo->slot(*left_, params, x), memo->slot(*right_, params, x)};
    const FuncModel *shapes[2] = {leftShape, rightShape};
    std::vector<double> args[2];
    double scales[2] = {0, 0};
    bool costly = false;
    for (int k = 0; k < 2; ++k)
        if (!kept[k].values && !kept[k].shape) {
            args[k] = shapes[k]->arguments(params);
            costly = costly || shapes[k]->spec().costly;
            if (kept[k].shapeStore) scales[k] = shapes[k]->spec().scaleOf(args[k].data());
        }
    const size_t n = x.size();
    // A Jacobian column's difference, taken while the share is in the cache.
    detail::ColumnDifference *const difference = memo->difference();
    // At a trial step of leastsq, the Jacobian columns there that cost little more than
    // their pass (detail::TrialColumn): those whose probe moves a cheap part, a scaled
    // shape's scale alone, or nothing. Their values are those the columns' own passes
    // give, bit for bit.
    struct TrialTaken {
        detail::TrialColumn *column;
        int part;           // the part the probe moves, -1: none
        const double *shape;   // scaled: the part's unscaled shape, to scale by `scale`
        double scale;
        std::vector<double> args;   // otherwise the part's arguments at the probe
    };
    std::vector<TrialTaken> trialTaken;
    if (std::vector<detail::TrialColumn> *trial = memo->trial(); trial && !difference) {
        std::vector<double> a[2];
        for (detail::TrialColumn &c : *trial) {
            const EvalMemo::Move m[2] = {memo->move(*left_, params, c.values, a[0]),
                                         memo->move(*right_, params, c.values, a[1])};
            if (m[0] != EvalMemo::Move::None && m[1] != EvalMemo::Move::None) continue;
            const int k = m[0] != EvalMemo::Move::None ? 0 : m[1] != EvalMemo::Move::None ? 1 : -1;
            TrialTaken t{&c, k, nullptr, 0, {}};
            if (k >= 0) {
                const double *shape = kept[k].shapeStore ? kept[k].shapeStore : kept[k].shape;
                if (m[k] == EvalMemo::Move::Scale && shape) {
                    t.shape = shape;
                    t.scale = shapes[k]->spec().scaleOf(a[k].data());
                } else if (shapes[k]->spec().cheap) {
                    t.args = a[k];
                } else {
                    continue;
                }
            }
            trialTaken.push_back(std::move(t));
        }
    }
    forChunks(n, costly ? kParallelPointsCostly : kParallelPoints, [&](size_t b, size_t e) {
        thread_local std::vector<double> buffer;
        const double *part[2];
        for (int k = 0; k < 2; ++k) {
            if (kept[k].values) {
                part[k] = kept[k].values + b;
                continue;
            }
            double *into = kept[k].store ? kept[k].store + b : nullptr;
            if (!into) {
                if (buffer.size() < 2 * (e - b)) buffer.resize(2 * (e - b));
                into = buffer.data() + size_t(k) * (e - b);
            }
            if (kept[k].shape) {
                scaleInto(into, kept[k].shape + b, kept[k].scale, e - b);
            } else if (kept[k].shapeStore) {
                shapes[k]->spec().unscaled(x.subspan(b, e - b), args[k].data(), scales[k], kept[k].shapeStore + b, into);
            } else {
                shapes[k]->spec().func(x.subspan(b, e - b), args[k].data(), std::span<double>(into, e - b));
            }
            part[k] = into;
        }
        if (difference)
            sumMinusDifference(out.data() + b, part[0], part[1], data + b, difference->f0 + b, difference->s, e - b);
        else
            sumMinus(out.data() + b, part[0], part[1], data + b, e - b);
        for (const TrialTaken &t : trialTaken) {
            const double *q[2] = {part[0], part[1]};
            if (t.part >= 0) {
                thread_local std::vector<double> moved;
                if (moved.size() < e - b) moved.resize(e - b);
                if (t.shape)
                    scaleInto(moved.data(), t.shape + b, t.scale, e - b);
                else
                    shapes[t.part]->spec().func(x.subspan(b, e - b), t.args.data(), std::span<double>(moved.data(), e - b));
                q[t.part] = moved.data();
            }
            sumMinusDifference(t.column->out + b, q[0], q[1], data + b, out.data() + b, t.column->s, e - b);
        }
    }, true);
    for (const EvalMemo::Slot &s : kept)
        if (s.store) memo->filled(s);
    if (difference) difference->taken = true;
    for (const TrialTaken &t : trialTaken) t.column->taken = true;
}

namespace {

// A probe's column of a sum of two line shapes, by rows: each part remembered is read,
// one whose step shape only takes a new scale is scaled, the other evaluated, then the
// sum minus the data and the difference, as evalResidual's pass over a share does.
class SumColumnRows final : public ColumnRows {
public:
    const FuncModel *shapes[2] = {nullptr, nullptr};
    EvalMemo::Slot kept[2];
    std::vector<double> args[2];
    std::span<const double> x;
    const double *data = nullptr, *f0 = nullptr;
    double s = 0;

    void run(std::size_t b, std::size_t e, double *out) const override
    {
        thread_local std::vector<double> buffer;
        if (buffer.size() < 2 * (e - b)) buffer.resize(2 * (e - b));
        const double *part[2];
        for (int k = 0; k < 2; ++k) {
            if (kept[k].values) {
                part[k] = kept[k].values + b;
                continue;
            }
            double *into = buffer.data() + size_t(k) * (e - b);
            if (kept[k].shape)
                scaleInto(into, kept[k].shape + b, kept[k].scale, e - b);
            else
                shapes[k]->spec().func(x.subspan(b, e - b), args[k].data(), std::span<double>(into, e - b));
            part[k] = into;
        }
        sumMinusDifference(out, part[0], part[1], data + b, f0 + b, s, e - b);
    }
};

} // namespace

bool CompositeModel::plansDifferences() const
{
    return dynamic_cast<const FuncModel *>(left_.get()) && dynamic_cast<const FuncModel *>(right_.get());
}

std::unique_ptr<ColumnRows> CompositeModel::planDifference(const Parameters &params, std::span<const double> x,
                                                           const double *data, const double *f0, double s,
                                                           EvalMemo *memo) const
{
    const auto *leftShape = dynamic_cast<const FuncModel *>(left_.get());
    const auto *rightShape = dynamic_cast<const FuncModel *>(right_.get());
    // At a probe the memo keeps nothing new: its slots are only read.
    if (!memo || !memo->owns() || !memo->probing() || !leftShape || !rightShape) return nullptr;
    auto plan = std::make_unique<SumColumnRows>();
    plan->shapes[0] = leftShape;
    plan->shapes[1] = rightShape;
    plan->kept[0] = memo->slot(*left_, params, x);
    plan->kept[1] = memo->slot(*right_, params, x);
    for (int k = 0; k < 2; ++k)
        if (!plan->kept[k].values && !plan->kept[k].shape) plan->args[k] = plan->shapes[k]->arguments(params);
    plan->x = x;
    plan->data = data;
    plan->f0 = f0;
    plan->s = s;
    return plan;
}

Parameters CompositeModel::make_params() const { return left_->make_params() + right_->make_params(); }

QString CompositeModel::reprstring(bool longForm) const
{
    return QStringLiteral("(%1 + %2)").arg(left_->reprstring(longForm), right_->reprstring(longForm));
}

ModelPtr operator+(const ModelPtr &left, const ModelPtr &right) { return std::make_shared<CompositeModel>(left, right); }

// ---- ExpressionModel ----

namespace {

// The constants of asteval's table besides inf and Inf (which the engine knows): they
// are no parameters. nan, NAN and infty were taken for parameters that a fit then
// varied (a mend).
const std::vector<std::pair<QString, double>> &constants()
{
    static const std::vector<std::pair<QString, double>> table{
        {QStringLiteral("pi"), M_PI}, {QStringLiteral("e"), M_E}, {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("NAN"), std::nan("")}, {QStringLiteral("infty"), std::numeric_limits<double>::infinity()}};
    return table;
}

bool isConstant(const QString &name)
{
    for (const auto &c : constants())
        if (c.first == name) return true;
    return false;
}

} // namespace

struct ExpressionModel::Parsed {
    frame::Expression expression;
    std::vector<std::pair<QString, double>> constants;   // the constants it reads
};

ExpressionModel::ExpressionModel(const QString &expr, NanPolicy policy)
    : Model(QStringLiteral("_eval"), QString(), policy), expr_(expr.trimmed())
{
    frame::Expression e = frame::Expression::parse(expr_, frame::ExprDialect::Asteval);
    if (e.statementCount() != 1 || e.isAssignment(0))
        throw ValueError(QStringLiteral("An expression of x is needed, not an assignment: %1").arg(expr_));
    const QStringList names = e.names();
    if (!names.contains(QStringLiteral("x"))) throw ValueError(QStringLiteral("No independent variable found in\n %1").arg(expr_));
    for (const QString &n : names)
        if (n != u"x" && !isConstant(n) && !params_.contains(n)) params_ << n;
    std::vector<std::pair<QString, double>> used;
    for (const auto &c : constants())
        if (names.contains(c.first)) used.push_back(c);
    parsed_ = std::make_shared<Parsed>(Parsed{std::move(e), std::move(used)});
}

void ExpressionModel::eval(const Parameters &params, std::span<const double> x, std::span<double> out) const
{
    const size_t n = x.size();
    auto constant = [n](double v) {
        NdArray a(DType::Float64, NdArray::Shape{n});
        std::fill_n(a.mutableData<double>(), n, v);
        return a;
    };
    std::vector<std::pair<QString, NdArray>> arrays;
    NdArray xs(DType::Float64, NdArray::Shape{n});
    std::copy(x.begin(), x.end(), xs.mutableData<double>());
    arrays.emplace_back(QStringLiteral("x"), xs);
    for (const auto &[name, value] : parsed_->constants) arrays.emplace_back(name, constant(value));
    for (const QString &p : params_) arrays.emplace_back(p, constant(params.value(p)));
    const NdArray r = parsed_->expression.evaluate(arrays);
    if (r.size() != n) throw ValueError(QStringLiteral("the expression does not give one value per x: %1").arg(expr_));
    if (r.dtype() == DType::Float64) {
        std::copy_n(r.data<double>(), n, out.data());
    } else {
        const std::vector<double> v = r.toDoubleVector();
        std::copy(v.begin(), v.end(), out.begin());
    }
}

Parameters ExpressionModel::make_params() const
{
    Parameters params;
    for (const QString &p : params_) params.add(p, -kInf);
    return params;
}

// ---- fit ----

namespace {

// lmfit's eval_stderr: the standard error of a derived parameter from the covariance
// of the varied ones, by its gradient.
void derivedErrors(Parameters &params, const QStringList &varNames, const std::vector<double> &covar)
{
    const size_t n = size_t(varNames.size());
    for (Parameter &d : params.items()) {
        if (!d.isDerived()) continue;
        std::vector<double> grad(n);
        for (size_t k = 0; k < n; ++k) {
            Parameters probe = params;
            Parameter &p = probe[varNames[qsizetype(k)]];
            const double v0 = p.value;
            const double h = 1e-6 * std::max(std::abs(v0), p.stderror.value_or(0.0) > 0 ? *p.stderror : 1e-6);
            p.value = v0 + h;
            const double up = d.exprFn(probe);
            p.value = v0 - h;
            const double down = d.exprFn(probe);
            grad[k] = (up - down) / (2 * h);
        }
        double var = 0;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) var += grad[i] * grad[j] * covar[i * n + j];
        d.stderror = std::sqrt(var);
    }
}

QString modelText(const char *source) { return QCoreApplication::translate("CurveFitModel", source); }

// "a = 1.0, b = 0.5": the values a fit starts or stops at (derived ones left out).
QString valuesText(const Parameters &params)
{
    QStringList parts;
    for (const Parameter &p : params.items())
        if (!p.isDerived()) parts << QStringLiteral("%1 = %2").arg(p.name, pyFloat(p.value));
    return parts.join(QStringLiteral(", "));
}

// sum((v - shift)²) in order. Apart from fit(), whose many values left the sum no
// register: kept in memory, each addition waited on a store.
[[gnu::noinline]] double sumOfSquares(const double *v, size_t n, double shift = 0.0)
{
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += (v[i] - shift) * (v[i] - shift);
    return s;
}

// The first value that is not a finite number, or -1.
long firstNonFinite(std::span<const double> v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (!std::isfinite(v[i])) return long(i);
    return -1;
}

// The methods that do not start from the start values: they sample between the bounds.
bool samplesTheBounds(const QString &method)
{
    return method == u"brute" || method == u"differential_evolution" || method == u"shgo" || method == u"dual_annealing";
}

} // namespace

ModelResult fit(const ModelPtr &model, std::span<const double> y, const Parameters &params, std::span<const double> x,
                const FitOptions &options)
{
    if (!detail::knownMethod(options.method))
        throw ValueError(QStringLiteral("Unknown fitting method: %1").arg(options.method));
    if (y.size() != x.size())
        throw ValueError(QStringLiteral("x and y have different lengths (%1 and %2)").arg(x.size()).arg(y.size()));
    for (const QString &name : model->param_names())
        if (!params.contains(name)) throw ValueError(QStringLiteral("Missing parameters: ['%1']").arg(name));
    ModelResult r;
    r.model = model;
    r.method = options.method;
    r.init_params = params;
    // (Copied whole: an assign copies the values one by one through the allocator.)
    r.data.resize(y.size());
    r.x.resize(x.size());
    if (!y.empty()) std::memcpy(r.data.data(), y.data(), y.size() * sizeof(double));
    if (!x.empty()) std::memcpy(r.x.data(), x.data(), x.size() * sizeof(double));
    for (const Parameter &p : params.items()) {
        if (p.vary && !p.isDerived() && !std::isfinite(p.value))
            throw ValueError(QStringLiteral("parameter '%1' has no start value").arg(p.name));
        // Bounds set on a parameter's fields bypass Parameters::add: crossed or meeting
        // ones would send the fit through the evaluation limit to nothing.
        if (!p.isDerived()) checkBounds(p.name, p.min, p.max);
    }
    const long badData = firstNonFinite(r.data);
    if (badData >= 0)
        throw ValueError(modelText("The data to fit hold %1 at point %2 of %3 (x = %4); leave such points out.")
                             .arg(pyFloat(r.data[size_t(badData)]))
                             .arg(badData + 1)
                             .arg(r.data.size())
                             .arg(pyFloat(r.x[size_t(badData)])));
    bool probing = false;
    EvalMemo memo(&probing);
    r.init_fit.resize(x.size());
    model->evalRemembering(params, r.x, r.init_fit, &memo);
    // A start where the model is not a number gives the methods nothing to go by
    // (MINPACK then reports convergence on a NaN gradient, the simplex keeps its start):
    // refused, naming the point, for every method that starts there.
    const long badStart = samplesTheBounds(options.method) ? -1 : firstNonFinite(r.init_fit);
    if (badStart >= 0)
        throw ValueError(modelText("The fit cannot start: the model is %1 at x = %2 (point %3 of %4) with the start "
                                   "values %5. Choose start values where the model is defined.")
                             .arg(pyFloat(r.init_fit[size_t(badStart)]), pyFloat(r.x[size_t(badStart)]))
                             .arg(badStart + 1)
                             .arg(r.x.size())
                             .arg(valuesText(params)));

    const HugeLongVector<double> &data = r.data;
    const HugeLongVector<double> &xs = r.x;
    auto residual = [&model, &data, &xs, &memo](const Parameters &p, std::span<double> whole) {
        // Fewer points than varied parameters: the rows past the data are zeros (below).
        if (whole.size() > data.size()) std::fill(whole.begin() + std::ptrdiff_t(data.size()), whole.end(), 0.0);
        const std::span<double> out = whole.first(data.size());
        if (model->nanPolicy() != NanPolicy::Raise) {
            model->evalResidual(p, xs, data.data(), out, &memo);
            return;
        }
        model->evalRemembering(p, xs, out, &memo);
        if (!std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }))
            throw ValueError("The model function generated NaN values and the fit aborted! Please check your model "
                             "function and/or set boundaries on parameters where applicable. In cases like this, using "
                             "\"nan_policy='omit'\" will probably not work.");
        subtractFrom(out.data(), data.data(), out.size());
    };
    long maxNfev = options.max_nfev;
    detail::Objective obj(params, residual, y.size(), 0, options.cancel, options.progress);
    if (obj.nvar() == 0) throw ValueError("nothing to fit: no parameter is varied");
    if (y.empty()) throw ValueError("nothing to fit: no data point");
    // Fewer points than varied parameters fit as in lmfit: MINPACK refuses them with
    // SciPy's words, the other methods minimise all the same (SciPy's least_squares
    // takes such a Jacobian as it is) and leave no uncertainties. The trust-region step
    // works on the Jacobian's square triangle: rows of zeros, in the residual and in the
    // Jacobian alike, fill it to a square, which changes neither the sum of squares, its
    // gradient nor any step (the singular values they add are 0).
    const bool underdetermined = y.size() < obj.nvar();
    if (underdetermined && options.method == u"leastsq")
        throw TypeError(QStringLiteral("Improper input: func input vector length N=%1 must not exceed func output "
                                       "vector length M=%2")
                            .arg(obj.nvar())
                            .arg(y.size()));
    if (underdetermined) {
        obj.points = obj.m;
        obj.m = obj.nvar();
    }
    obj.maxNfev = maxNfev > 0 ? maxNfev : 2000 * long(obj.nvar() + 1);
    obj.probing = &probing;
    if (!underdetermined && model->nanPolicy() != NanPolicy::Raise && model->plansDifferences())
        obj.planner = [&model, &data, &xs, &memo](const Parameters &p, const double *f0, double s) {
            return model->planDifference(p, xs, data.data(), f0, s, &memo);
        };
    memo.setDifference(&obj.difference);
    memo.setTrial(&obj.trial);

    detail::Outcome out;
    if (options.method == u"leastsq")
        out = detail::leastsq(obj);
    else if (options.method == u"least_squares")
        out = detail::least_squares(obj);
    else
        out = detail::scalar_minimize(obj, options.method);

    const long methodCount = options.method == u"leastsq" ? obj.nfev : (out.nfev >= 0 ? out.nfev : obj.nfev);
    obj.setParams(out.x.data(), out.transformed);
    r.residual.resize(obj.m);
    obj.residualAtParams(r.residual.data());
    r.residual.resize(y.size());
    if (underdetermined) out.covar.clear();   // JᵀJ is singular: lmfit's inv fails
    r.params = obj.params;
    r.var_names = obj.varNames;
    r.nfev = methodCount;
    r.method = detail::shownMethod(options.method);
    r.aborted = obj.aborted;
    r.cancelled = obj.cancelled;
    r.success = out.success && !obj.aborted;
    r.nonfinite = out.nonfinite && !obj.aborted;
    r.message = out.message;
    // Whatever a method reports, a point where a residual is not a finite number is no
    // result.
    const long badEnd = firstNonFinite(r.residual);
    if (r.success && badEnd >= 0) {
        r.success = false;
        r.nonfinite = true;
        r.message = modelText("The fit ended where the model is not defined: it is %1 at x = %2 (point %3 of %4) with %5.")
                        .arg(pyFloat(r.residual[size_t(badEnd)] + data[size_t(badEnd)]), pyFloat(xs[size_t(badEnd)]))
                        .arg(badEnd + 1)
                        .arg(xs.size())
                        .arg(valuesText(r.params));
    }

    // Statistics (lmfit's _calculate_statistics).
    r.nvarys = int(obj.nvar());
    r.ndata = int(r.residual.size());
    r.nfree = r.ndata - r.nvarys;
    // The sums of squares in their own function (see sumOfSquares), in the same order.
    const double chisqr = sumOfSquares(r.residual.data(), r.residual.size());
    // (Only where every residual is finite: a residual that is not has its reason above,
    // which this one, of squares too large, took the place of.)
    if ((r.success || r.nonfinite) && badEnd < 0 && (!std::isfinite(chisqr) || (r.nonfinite && r.message.isEmpty()))) {
        // Residuals too large to square and add (data far beyond 1e150): the methods
        // went by their own scaled norms and reported convergence, but a chi-square of
        // inf leaves no statistic and no uncertainty to report. (least_squares stops
        // at once on such a sum of squares, which it cannot make smaller, and leaves
        // the reason to this.)
        size_t largest = 0;
        for (size_t i = 1; i < r.residual.size(); ++i)
            if (std::abs(r.residual[i]) > std::abs(r.residual[largest])) largest = i;
        r.success = false;
        r.nonfinite = true;
        r.message = modelText("The fit ended with a chi-square of %1: the squares of its residuals (the largest %2 at x = "
                              "%3) are beyond the range of floating-point numbers. Fit the data in units that make them "
                              "smaller.")
                        .arg(pyFloat(chisqr), pyFloat(r.residual[largest]), pyFloat(xs[largest]));
    }
    r.redchi = chisqr / std::max(1, r.nfree);
    r.chisqr = std::max(chisqr, 1.e-250 * r.ndata);
    const double neg2LogLikel = r.ndata * std::log(r.chisqr / r.ndata);
    r.aic = neg2LogLikel + 2 * r.nvarys;
    r.bic = neg2LogLikel + std::log(double(r.ndata)) * r.nvarys;

    // Uncertainties and correlations (_calculate_uncertainties_correlations).
    if (!out.covar.empty() && !obj.aborted) {
        const size_t n = obj.nvar();
        r.covar = out.covar;
        for (double &c : r.covar) c *= r.redchi;
        r.errorbars = true;
        for (Parameter &p : r.params.items()) {
            p.stderror = 0.0;
            p.correl.reset();
        }
        for (size_t i = 0; i < n; ++i) {
            Parameter &p = r.params[r.var_names[qsizetype(i)]];
            p.stderror = std::sqrt(r.covar[i * n + i]);
            r.errorbars = r.errorbars && *p.stderror > 0.0;
            std::map<QString, double> correl;
            for (size_t j = 0; j < n; ++j)
                if (j != i) correl[r.var_names[qsizetype(j)]] = r.covar[i * n + j] / (*p.stderror * std::sqrt(r.covar[j * n + j]));
            p.correl = std::move(correl);
        }
        derivedErrors(r.params, r.var_names, r.covar);
    }
    const auto [low, high] = std::minmax_element(r.data.begin(), r.data.end());
    r.constantData = !r.data.empty() && *low == *high;
    if (r.data.size() > 1 && r.residual.size() > 1) {
        const double mean = std::accumulate(r.data.begin(), r.data.end(), 0.0) / double(r.data.size());
        const double sstot = sumOfSquares(r.data.data(), r.data.size(), mean);
        // Data of one value have no spread to explain: R² is undefined there (lmfit's
        // floor of the spread gave 1 for an exact fit and -1e15 times the chi-square
        // otherwise).
        r.rsquared = r.constantData ? std::nan("") : 1.0 - chisqr / std::max(tiny, sstot);
    }
    r.best_fit.resize(x.size());
    model->evalRemembering(r.params, r.x, r.best_fit, &memo);
    return r;
}

std::vector<double> ModelResult::eval_uncertainty(double sigma) const
{
    const size_t ndataHere = x.size();
    for (const Parameter &p : params.items())
        if (!p.stderror) return std::vector<double>(ndataHere, 0.0);
    const size_t n = size_t(nvarys);
    std::vector<std::vector<double>> fjac(n);
    Parameters pars = params;
    for (size_t i = 0; i < n; ++i) {
        Parameter &p = pars[var_names[qsizetype(i)]];
        const double val0 = p.value;
        const double dval = *p.stderror / 3.0;
        // The steps stay within the parameter's bounds, as lmfit's value setter keeps
        // them (a sigma near 0 with a large error is evaluated at 0, not below it).
        p.setValue(val0 + dval);
        pars.update_constraints();
        const std::vector<double> res1 = model->eval(pars, x);
        p.setValue(val0 - dval);
        pars.update_constraints();
        const std::vector<double> res2 = model->eval(pars, x);
        p.value = val0;
        pars.update_constraints();
        fjac[i].resize(ndataHere);
        for (size_t k = 0; k < ndataHere; ++k) fjac[i][k] = (res1[k] - res2[k]) / (2 * dval);
    }
    std::vector<double> df2(ndataHere, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < ndataHere; ++k) df2[k] += fjac[i][k] * fjac[j][k] * covar[i * n + j];
    const double prob = sigma < 1.0 ? sigma : std::erf(sigma / std::sqrt(2.0));
    // With no degree of freedom left (as many points as varied parameters) the t
    // quantile is NaN, as SciPy's is, and so is the band: GSL's quantile raised its
    // domain error there, whose handler ends the program.
    const double scale = frame::studentTQuantile((prob + 1) / 2.0, double(ndata - nvarys));
    for (double &v : df2) v = scale * std::sqrt(v);
    return df2;
}

// ---- reports ----

namespace {

bool allclose(double a, double b)
{
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::abs(a - b) <= 1e-8 + 1e-5 * std::abs(b);
}

QString percent(double stderror, double value)
{
    if (value == 0) return QString();
    return QStringLiteral("(%1%)").arg(cformat("%.2f", std::abs(stderror / value) * 100.0));
}

QString intOrFloat(double v) { return gformat(v).trimmed(); }

// The reports' R² of data that hold one value.
const QString kUndefinedR2 = QStringLiteral("undefined (y is constant)");

struct Correlation {
    QString a, b;
    double value;
};

std::vector<Correlation> sortedCorrelations(const Parameters &params, double minCorrel)
{
    std::vector<Correlation> out;
    const QStringList names = params.names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Parameter &p = params[names[i]];
        if (!p.vary || !p.correl) continue;
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            const auto it = p.correl->find(names[j]);
            if (names[j] != names[i] && it != p.correl->end() && std::abs(it->second) > minCorrel)
                out.push_back({names[i], names[j], it->second});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Correlation &l, const Correlation &r) { return std::abs(l.value) < std::abs(r.value); });
    std::reverse(out.begin(), out.end());
    return out;
}

QString initText(const Parameter &p)
{
    return p.init_value ? QStringLiteral("(init = %1)").arg(cformat("%.7g", *p.init_value)) : QStringLiteral("(init = ?)");
}

} // namespace

QString ModelResult::fit_report(double minCorrel) const
{
    QStringList buff;
    const QStringList parnames = params.names();
    qsizetype namelen = 0;
    for (const QString &n : parnames) namelen = std::max(namelen, n.size());
    buff << QStringLiteral("[[Model]]") << QStringLiteral("    ") + model->reprstring(true);
    buff << QStringLiteral("[[Fit Statistics]]");
    buff << QStringLiteral("    # fitting method   = %1").arg(method);
    buff << QStringLiteral("    # function evals   = %1").arg(nfev);
    buff << QStringLiteral("    # data points      = %1").arg(ndata);
    buff << QStringLiteral("    # variables        = %1").arg(nvarys);
    buff << QStringLiteral("    chi-square         = %1").arg(intOrFloat(chisqr));
    buff << QStringLiteral("    reduced chi-square = %1").arg(intOrFloat(redchi));
    buff << QStringLiteral("    Akaike info crit   = %1").arg(intOrFloat(aic));
    buff << QStringLiteral("    Bayesian info crit = %1").arg(intOrFloat(bic));
    if (rsquared) buff << QStringLiteral("    R-squared          = %1").arg(constantData ? kUndefinedR2 : intOrFloat(*rsquared));
    if (!errorbars) {
        buff << QStringLiteral("##  Warning: uncertainties could not be estimated:");
        if (method == u"leastsq" || method == u"least_squares") {
            for (const Parameter &p : params.items()) {
                if (!p.vary) continue;
                const QString space(namelen - p.name.size(), QLatin1Char(' '));
                if (p.init_value && *p.init_value != 0 && allclose(p.value, *p.init_value))
                    buff << QStringLiteral("    %1:%2  at initial value").arg(p.name, space);
                if (allclose(p.value, p.min) || allclose(p.value, p.max))
                    buff << QStringLiteral("    %1:%2  at boundary").arg(p.name, space);
            }
        } else {
            buff << QStringLiteral("    this fitting method does not natively calculate uncertainties");
        }
    }
    buff << QStringLiteral("[[Variables]]");
    for (const Parameter &p : params.items()) {
        const QString nout = p.name + QLatin1Char(':') + QString(namelen - p.name.size(), QLatin1Char(' '));
        QString sval = gformat(p.value);
        if (p.stderror) sval = QStringLiteral("%1 +/-%2 %3").arg(sval, gformat(*p.stderror), percent(*p.stderror, p.value));
        if (p.vary)
            buff << QStringLiteral("    %1 %2 %3").arg(nout, sval, initText(p));
        else if (p.isDerived())
            buff << QStringLiteral("    %1 %2 == '%3'").arg(nout, sval, p.expr);
        else
            buff << QStringLiteral("    %1 %2 (fixed)").arg(nout, cformat("% .7g", p.value));
    }
    const std::vector<Correlation> correls = sortedCorrelations(params, minCorrel);
    if (!correls.empty()) {
        buff << QStringLiteral("[[Correlations]] (unreported correlations are < %1)").arg(cformat("%.3f", minCorrel));
        qsizetype maxlen = 0;
        for (const Correlation &c : correls) maxlen = std::max(maxlen, c.a.size() + 2 + c.b.size());
        for (const Correlation &c : correls) {
            const QString name = c.a + QStringLiteral(", ") + c.b;
            const qsizetype lspace = std::min<qsizetype>(30, std::max<qsizetype>(0, maxlen - name.size()));
            buff << QStringLiteral("    C(%1)%2 = %3").arg(name, QString(lspace, QLatin1Char(' ')), cformat("%.3f", c.value));
        }
    }
    return buff.join(QLatin1Char('\n'));
}

QString ModelResult::repr_html(double minCorrel) const
{
    QString html;
    auto statRow = [&html](const QString &label, const QString &val, const QString &val2 = QString()) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(label, val, val2);
    };
    html += QStringLiteral("<h2>Fit Statistics</h2><table>");
    statRow(QStringLiteral("fitting method"), method);
    statRow(QStringLiteral("# function evals"), QString::number(nfev));
    statRow(QStringLiteral("# data points"), QString::number(ndata));
    statRow(QStringLiteral("# variables"), QString::number(nvarys));
    statRow(QStringLiteral("chi-square"), gformat(chisqr));
    statRow(QStringLiteral("reduced chi-square"), gformat(redchi));
    statRow(QStringLiteral("Akaike info crit."), gformat(aic));
    statRow(QStringLiteral("Bayesian info crit."), gformat(bic));
    if (rsquared) statRow(QStringLiteral("R-squared"), constantData ? kUndefinedR2 : gformat(*rsquared));
    html += QStringLiteral("</table><h2>Variables</h2>");
    // params_html_table
    bool hasErr = false, hasExpr = false;
    for (const Parameter &p : params.items()) {
        hasErr = hasErr || p.stderror.has_value();
        hasExpr = hasExpr || p.isDerived();
    }
    auto cell = [&html](const QString &x, const char *cat = "td") {
        html += QStringLiteral("<%1> %2 </%1>").arg(QLatin1String(cat), x);
    };
    html += QStringLiteral("<table><tr>");
    QStringList headers{QStringLiteral("name"), QStringLiteral("value")};
    if (hasErr) headers << QStringLiteral("standard error") << QStringLiteral("relative error");
    headers << QStringLiteral("initial value") << QStringLiteral("min") << QStringLiteral("max") << QStringLiteral("vary");
    if (hasExpr) headers << QStringLiteral("expression");
    for (const QString &h : headers) cell(h, "th");
    html += QStringLiteral("</tr>");
    for (const Parameter &p : params.items()) {
        QStringList rows{p.name, gformat(p.value)};
        if (hasErr) {
            QString serr, spercent;
            if (p.stderror) {
                serr = gformat(*p.stderror);
                spercent = percent(*p.stderror, p.value);
            }
            rows << serr << spercent;
        }
        rows << (p.init_value ? pyFloat(*p.init_value) : QStringLiteral("None")) << gformat(p.min) << gformat(p.max)
             << (p.vary ? QStringLiteral("True") : QStringLiteral("False"));
        if (hasExpr) rows << p.expr;
        html += QStringLiteral("<tr>");
        for (const QString &c : rows) cell(c);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    const std::vector<Correlation> correls = sortedCorrelations(params, minCorrel);
    if (!correls.empty()) {
        html += QStringLiteral("<h2>Correlations (unreported correlations are < %1)</h2><table>").arg(cformat("%.3f", minCorrel));
        for (const Correlation &c : correls) statRow(c.a, c.b, cformat("%.4f", c.value));
        html += QStringLiteral("</table>");
    }
    return QStringLiteral("<h2> Model</h2> %1 %2").arg(model->reprstring(true), html);
}

} // namespace velmora::curvefit
