#include "velmora/widget/tablewidget/tabletool/formulacompute.h"

#include "core/errors.h"
#include "frame/dtype.h"
#include "frame/parallel.h"
#include "frame/stats.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The block as numbers, one vector per column (missing cells NaN).
std::vector<std::vector<double>> numbers(const frame::DataFrame &data)
{
    std::vector<std::vector<double>> cols;
    cols.reserve(size_t(data.cols()));
    for (std::int64_t j = 0; j < data.cols(); ++j) {
        const frame::ColumnPtr c = data.columnAt(j);
        const frame::DType t = c->dtype();
        if (!frame::isNumeric(t) && t != frame::DType::Bool && !holdsNumbers(*c))
            throw TypeError(QCoreApplication::translate("VlmTablePanel", "The column %1 holds %2 values, not numbers.")
                                .arg(data.columns().at(j).str(), c->dtypeName()));
        if (t == frame::DType::Float64) {
            cols.push_back(c->f64().toVector());
            continue;
        }
        std::vector<double> v(size_t(c->size()));
        for (std::int64_t i = 0; i < c->size(); ++i) v[size_t(i)] = c->isna(i) ? kNaN : c->at(i).toDouble();
        cols.push_back(std::move(v));
    }
    return cols;
}

// The block without its text columns, for the mean, the standard deviation and the
// variance: NumPy hands these to pandas' reductions, which leave such columns out (a
// mend: a sheet with a text column, statistics asked of the whole of it, was refused
// with "The column ... holds object values, not numbers.", where pandas gives the
// numbers' values). A block of text columns alone is kept as it is, and refused.
frame::DataFrame withoutTexts(const frame::DataFrame &data)
{
    std::vector<std::int64_t> kept;
    for (std::int64_t j = 0; j < data.cols(); ++j) {
        const frame::ColumnPtr c = data.columnAt(j);
        bool text = false;
        if (c->dtype() == frame::DType::Object)
            for (std::int64_t i = 0; i < c->size() && !text; ++i) text = !c->isna(i) && c->at(i).isText();
        if (!text) kept.push_back(j);
    }
    if (kept.empty() || std::int64_t(kept.size()) == data.cols()) return data;
    return data.selectPositions(kept, false);
}

using Reduce = std::function<double(std::vector<double> &)>;

// The reduction of every column (axis 0), every row (axis 1) or of all cells.
std::vector<double> reduce(const frame::DataFrame &data, StatAxis axis, const Reduce &f)
{
    std::vector<std::vector<double>> cols = numbers(data);
    const size_t rows = size_t(data.rows());
    std::vector<double> out;
    if (!axis) {
        std::vector<double> all;
        all.reserve(rows * cols.size());
        for (const auto &c : cols) all.insert(all.end(), c.begin(), c.end());
        out.push_back(f(all));
    } else if (*axis == 0) {
        // The columns side by side, the rows in ranges side by side: on one thread the
        // median of 10^7 rows x 8 columns held the window for 4.6 s, the row means 1.5 s.
        out.resize(cols.size());
        frame::detail::forEachColumn(std::int64_t(cols.size()), std::int64_t(rows),
                                     [&](std::int64_t j) { out[size_t(j)] = f(cols[size_t(j)]); });
    } else {
        out.resize(rows);
        frame::detail::forEachRange(std::int64_t(rows), std::int64_t(1) << 14, 1, [&](std::int64_t b, std::int64_t e) {
            std::vector<double> row(cols.size());
            for (std::int64_t i = b; i < e; ++i) {
                for (size_t j = 0; j < cols.size(); ++j) row[j] = cols[j][size_t(i)];
                out[size_t(i)] = f(row);
            }
        });
    }
    return out;
}

bool anyNaN(const std::vector<double> &v)
{
    return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}

// NumPy's linear percentile of the values (q from 0 to 100); NaN when one is missing
// (see frame::sortedQuantile for the values beside an infinite one).
double linearPercentile(std::vector<double> &v, double q)
{
    if (v.empty() || anyNaN(v)) return kNaN;
    // frame::sortedQuantile reads the k-th and the next order statistic of the values
    // (or the largest twice): those two are placed, the rest is left unsorted.
    const size_t n = v.size();
    const double h = double(n - 1) * (q / 100.0);
    const size_t k = h < double(n - 1) ? size_t(std::floor(h)) : n - 1;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    if (k + 1 < n) {
        const auto next = std::min_element(v.begin() + std::ptrdiff_t(k) + 1, v.end());
        return frame::sortedQuantile(std::vector<double>{v[k], *next}, h - double(k));
    }
    return frame::sortedQuantile(std::vector<double>{v[k]}, 0.0);
}

// NumPy's median: the middle value, or the mean of the two middle values; NaN when one
// is missing. (As the 50th percentile, an infinite value beside the middle made the
// median NaN: 1, 2, inf gave NaN, not 2.)
double middleValue(std::vector<double> &v)
{
    if (v.empty() || anyNaN(v)) return kNaN;
    // The middle order statistics placed, the rest left unsorted.
    const size_t n = v.size();
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(n / 2), v.end());
    if (n % 2) return v[n / 2];
    const double below = *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(n / 2));
    return (below + v[n / 2]) / 2.0;
}

// Mean and population variance of the values present (pandas' skipna reductions, which
// NumPy's mean, std and var call on a frame): the missing values are taken as zero and
// the rest summed by NumPy's pairwise summation, the squared deviations from the mean
// as well, each divided by the count of values present. (Summed one by one, means of
// many values came out some units in the last places off pandas'.)
std::pair<double, double> meanVar(const std::vector<double> &v)
{
    const frame::MeanVar mv = frame::skipnaMeanVar(v, 0);
    return {mv.mean, mv.var};
}

std::vector<frame::Scalar> frameLabels(const frame::DataFrame &data, StatAxis axis)
{
    std::vector<frame::Scalar> labels;
    if (!axis) return labels;
    const frame::Index &ix = *axis == 0 ? data.columns() : data.index();
    labels.reserve(size_t(ix.size()));
    for (std::int64_t i = 0; i < ix.size(); ++i) labels.push_back(ix.at(i));
    return labels;
}

// NumPy subtracts the largest and the smallest value for the peak-to-peak value and the
// neighbouring order statistics for a percentile, which it refuses on a block of truth
// values alone (a mend: such a block gave 1 or 0 where NumPy gives no value). Beside a
// column of numbers the block is one of objects to NumPy, whose arithmetic takes the
// truth values as 1 and 0, as the reductions here do.
void refuseTruthValuesAlone(const frame::DataFrame &data)
{
    if (data.cols() == 0) return;
    for (std::int64_t j = 0; j < data.cols(); ++j)
        if (data.columnAt(j)->dtype() != frame::DType::Bool) return;
    throw TypeError(QCoreApplication::translate("VlmTablePanel",
                                                "numpy boolean subtract, the `-` operator, is not supported, use the "
                                                "bitwise_xor, the `^` operator, or the logical_xor function instead."));
}

StatAxis axisOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

} // namespace

// An object column of numbers is numbers to every statistic: it was refused as holding
// "object values, not numbers", and beside a number column the mean, std and var left it
// out as a text column. Its missing cells are NaN as a float column's, so its
// peak-to-peak value with one is NaN, where NumPy's comparisons of objects give 0.
bool holdsNumbers(const frame::Column &c)
{
    if (c.dtype() != frame::DType::Object) return false;
    for (std::int64_t i = 0; i < c.size(); ++i) {
        if (c.isna(i)) continue;
        const frame::Scalar v = c.at(i);
        if (!v.isNumber() && !v.isBool()) return false;
    }
    return true;
}

const std::vector<StatEntry> &SimpleEval::formuladict()
{
    // One validator for every q row; no line edit owns it. Its top of 1 only marks a
    // larger q as half typed, which the field keeps: q runs from 0 to 100.
    static QDoubleValidator *qvalidator = [] {
        auto *v = new QDoubleValidator(0.0, 1.0, 2);
        return v;
    }();
    static const std::vector<StatEntry> catalogue = [] {
        const StatParm axis{QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "axis")), QStringLiteral("combox"), {QVariant(0), QVariant(1), QVariant()}, nullptr};
        const StatParm q{QStringLiteral("q"), QStringLiteral("lineedit"), {}, qvalidator};
        return std::vector<StatEntry>{
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "peakTopeakValue")), QStringLiteral("ptp"), {axis}},
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "qthpercentile")), QStringLiteral("percentile"), {q, axis}},
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "median")), QStringLiteral("median"), {axis}},
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "mean")), QStringLiteral("mean"), {axis}},
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "standarddeviation")), QStringLiteral("std"), {axis}},
            {QStringLiteral(QT_TRANSLATE_NOOP("SimpleEval", "variance")), QStringLiteral("var"), {axis}},
        };
    }();
    return catalogue;
}

StatValues SimpleEval::ptp(const frame::DataFrame &data, StatAxis axis)
{
    refuseTruthValuesAlone(data);
    return {reduce(data, axis,
                   [](std::vector<double> &v) {
                       if (v.empty() || anyNaN(v)) return kNaN;
                       const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
                       return *hi - *lo;
                   }),
            {}, QStringLiteral("ptp")};
}

StatValues SimpleEval::percentile(const frame::DataFrame &data, const QString &q, StatAxis axis)
{
    bool ok = false;
    const double qv = q.trimmed().toDouble(&ok);
    if (!ok) throw ValueError(QCoreApplication::translate("VlmTablePanel", "could not convert string to float: '%1'").arg(q));
    if (!(qv >= 0.0 && qv <= 100.0))
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "Percentiles must be in the range [0, 100]"));
    refuseTruthValuesAlone(data);
    return {reduce(data, axis, [qv](std::vector<double> &v) { return linearPercentile(v, qv); }), {},
            QStringLiteral("percentile_%1").arg(q)};
}

StatValues SimpleEval::median(const frame::DataFrame &data, StatAxis axis)
{
    return {reduce(data, axis, [](std::vector<double> &v) { return middleValue(v); }), {},
            QStringLiteral("median")};
}

StatValues SimpleEval::mean(const frame::DataFrame &block, StatAxis axis)
{
    const frame::DataFrame data = withoutTexts(block);
    return {reduce(data, axis, [](std::vector<double> &v) { return meanVar(v).first; }), frameLabels(data, axis),
            QStringLiteral("mean")};
}

StatValues SimpleEval::std(const frame::DataFrame &block, StatAxis axis)
{
    const frame::DataFrame data = withoutTexts(block);
    return {reduce(data, axis, [](std::vector<double> &v) { return std::sqrt(meanVar(v).second); }),
            frameLabels(data, axis), QStringLiteral("std")};
}

StatValues SimpleEval::var(const frame::DataFrame &block, StatAxis axis)
{
    const frame::DataFrame data = withoutTexts(block);
    return {reduce(data, axis, [](std::vector<double> &v) { return meanVar(v).second; }), frameLabels(data, axis),
            QStringLiteral("variance")};
}

StatValues SimpleEval::compute(const QString &callback, const frame::DataFrame &data, const StatParms &parms)
{
    auto parm = [&](const QString &name) -> QVariant {
        for (const auto &[k, v] : parms)
            if (k == name) return v;
        throw KeyError(name);
    };
    const StatAxis axis = axisOf(parm(QStringLiteral("axis")));
    if (callback == u"ptp") return ptp(data, axis);
    if (callback == u"percentile") return percentile(data, parm(QStringLiteral("q")).toString(), axis);
    if (callback == u"median") return median(data, axis);
    if (callback == u"mean") return mean(data, axis);
    if (callback == u"std") return std(data, axis);
    if (callback == u"var") return var(data, axis);
    throw KeyError(callback);
}

SimpleEval::SimpleEval(frame::DataFrame data, QWidget *parent) : QDialog(parent), data_(std::move(data))
{
    setWindowTitle(QCoreApplication::translate("SimpleEval", "Statics"));
    setMinimumWidth(300);
    vb = new QVBoxLayout(this);
    formLayout = new QFormLayout();
    formLayout2 = new QFormLayout();
    vb->addLayout(formLayout);
    vb->addLayout(formLayout2);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(true);
    vb->addWidget(buttonBox);
    label = new QLabel(QCoreApplication::translate("SimpleEval", "formula"), this);
    label->setObjectName(QStringLiteral("label1"));
    label->setMinimumSize(0, 25);
    label->setMaximumSize(16777215, 25);
    formula = new QComboBox(this);
    formula->setMinimumHeight(25);
    formula->setMaximumHeight(25);
    formula->setEditable(false);
    // The item's data is the statistic's key; its text the key translated.
    for (const StatEntry &e : formuladict())
        formula->addItem(QCoreApplication::translate("SimpleEval", e.displayname.toUtf8().constData()), e.displayname);
    formLayout->addRow(label, formula);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(formula, &QComboBox::currentIndexChanged, this, [this](int) { buildui(); });
    buildui();
}

void SimpleEval::removeoldui()
{
    while (formLayout2->count() > 0) {
        QWidget *w = formLayout2->itemAt(0)->widget();
        if (!w) {
            delete formLayout2->takeAt(0);
            continue;
        }
        w->setParent(nullptr);
        w->deleteLater();
    }
}

void SimpleEval::buildui()
{
    removeoldui();
    parmwidget_.clear();
    const StatEntry *entry = nullptr;
    for (const StatEntry &e : formuladict())
        if (e.displayname == formula->currentData().toString()) entry = &e;
    if (!entry) return;
    callback_ = entry->callback;
    int row = 0;
    for (const StatParm &p : entry->parm) {
        // The label shows the parameter's name translated; its object name is the key.
        auto *lab = new QLabel(QCoreApplication::translate("SimpleEval", p.name.toUtf8().constData()), this);
        lab->setObjectName(p.name);
        lab->setMinimumSize(0, 25);
        lab->setMaximumSize(16777215, 25);
        formLayout2->setWidget(row, QFormLayout::LabelRole, lab);
        if (p.parmcalss == u"combox") {
            auto *box = new QComboBox(this);
            box->setObjectName(p.name + QStringLiteral("combox"));
            box->setMinimumHeight(25);
            box->setMaximumHeight(25);
            for (const QVariant &c : p.choices) box->addItem(c.isValid() ? c.toString() : QStringLiteral("None"), c);
            formLayout2->setWidget(row, QFormLayout::FieldRole, box);
            parmwidget_.emplace_back(p.name, [box] { return box->currentData(); });
        } else {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(p.name + QStringLiteral("lineedit"));
            edit->setMinimumHeight(25);
            edit->setMaximumHeight(25);
            edit->setValidator(p.validator);
            formLayout2->setWidget(row, QFormLayout::FieldRole, edit);
            parmwidget_.emplace_back(p.name, [edit] { return QVariant(edit->text()); });
        }
        ++row;
    }
}

StatParms SimpleEval::getparm() const
{
    StatParms out;
    for (const auto &[name, getter] : parmwidget_) out.emplace_back(name, getter());
    return out;
}

SimpleEval::Result SimpleEval::result() const { return computation()(); }

std::function<SimpleEval::Result()> SimpleEval::computation() const
{
    const StatParms parms = getparm();
    StatAxis axis;
    for (const auto &[k, v] : parms)
        if (k == u"axis") axis = axisOf(v);
    return [callback = callback_, data = data_, parms, axis] { return Result{compute(callback, data, parms), axis}; };
}

std::optional<SimpleEval::Result> SimpleEval::getvalue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return result();
}

} // namespace velmora
