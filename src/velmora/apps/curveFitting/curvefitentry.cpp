#include "velmora/apps/curveFitting/curvefitentry.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/lines.h"
#include "velmora/apps/curveFitting/funcmodel/vlmfitmodel.h"
#include "velmora/apps/curveFitting/lmfparamtable.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

VELMORA_LOGGER("velmora.apps.curveFitting.curvefitentry")

namespace velmora {

using namespace curvefit;

namespace {

QString text(const char *source, int n = -1) { return QCoreApplication::translate("NonlinearFitting", source, nullptr, n); }

// The pairs whose x and y are both finite, and how many were not.
struct Finite {
    std::vector<double> x, y;
    int dropped = 0;
};

Finite finitePairs(const std::vector<double> &x, const std::vector<double> &y)
{
    Finite f;
    const size_t n = std::min(x.size(), y.size());
    f.x.reserve(n);
    f.y.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            f.x.push_back(x[i]);
            f.y.push_back(y[i]);
        } else {
            ++f.dropped;
        }
    }
    return f;
}

// A column's values as the plot and the fit take them: a cell that holds no number (a
// text, a date, a category) is a missing value, NaN, left out as NaN is. (The values
// were converted whole, and a text cell kept the window from opening: "could not
// convert 'abc' to float".)
std::vector<double> numbersOf(const frame::Column &column)
{
    switch (column.dtype()) {
    case frame::DType::Object: {
        std::vector<double> out(size_t(column.size()), std::nan(""));
        for (std::int64_t i = 0; i < column.size(); ++i)
            if (const frame::Scalar s = column.at(i); s.isNumber() || s.isBool()) out[size_t(i)] = s.toDouble();
        return out;
    }
    case frame::DType::Datetime:
    case frame::DType::Category: return std::vector<double>(size_t(column.size()), std::nan(""));
    default: return column.toDoubles();
    }
}

// NumPy's var (population variance, ddof 0) of v times 2^-2e, with e the exponent of
// v's largest magnitude: the scaling by a power of two rounds nothing, and keeps the
// squares of values beyond 1e154 from overflowing and of those below 1e-154 from
// underflowing.
double scaledVariance(std::span<const double> v, int &e)
{
    e = 0;
    if (v.empty()) return std::nan("");
    double largest = 0;
    for (double d : v) largest = std::max(largest, std::abs(d));
    if (largest > 0 && std::isfinite(largest)) e = std::ilogb(largest);
    double sum = 0;
    for (double d : v) sum += std::ldexp(d, -e);
    const double mean = sum / double(v.size());
    double s = 0;
    for (double d : v) {
        const double u = std::ldexp(d, -e) - mean;
        s += u * u;
    }
    return s / double(v.size());
}

// The window's R², 1 - var(residual) / var(y); NaN where y holds one value (nothing to
// explain: undefined, where the plain formula gave NaN or -inf).
double rsquaredOf(std::span<const double> residual, std::span<const double> y)
{
    const auto [low, high] = std::minmax_element(y.begin(), y.end());
    if (y.empty() || *low == *high) return std::nan("");
    int er = 0, ey = 0;
    const double vr = scaledVariance(residual, er), vy = scaledVariance(y, ey);
    return 1 - std::ldexp(vr / vy, 2 * (er - ey));
}

QString number6(double v)
{
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::asprintf("%.6g", v);
}

// A value of the parameter table: NaN (an undefined R²) as the word.
QString valueText(double v) { return std::isnan(v) ? text("undefined") : number6(v); }

// A float column of the HTML table as pandas' to_html writes it (six digits for the
// whole column): each value fixed with six decimals, trailing zeros cut alike from all
// of them while all end in one (at least one decimal kept), or, where a value is below
// 1e-6 (and not 0) or one is above 1e6 and its text longer than twelve characters,
// every value in exponent form. NaN is "NaN", infinities "inf" and "-inf".
QStringList htmlColumn(const std::vector<double> &values)
{
    auto form = [&values](const char *spec) {
        QStringList out;
        for (double v : values)
            out << (std::isnan(v) ? QStringLiteral("NaN")
                    : std::isinf(v) ? QString::fromLatin1(v > 0 ? " inf" : "-inf")
                                    : QString::asprintf(spec, v));
        return out;
    };
    // pandas' test for "a number with decimals": digits, a point, digits only.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\.[0-9]*$"));
    auto trimmed = [](QStringList cells) {
        for (;;) {
            bool any = false, allZero = true;
            for (const QString &c : cells)
                if (decimal.match(c).hasMatch()) {
                    any = true;
                    allZero = allZero && c.endsWith(u'0');
                }
            if (!any || !allZero) break;
            for (QString &c : cells)
                if (decimal.match(c).hasMatch()) c.chop(1);
        }
        for (QString &c : cells)
            if (c.endsWith(u'.') && decimal.match(c).hasMatch()) c += u'0';
        return cells;
    };
    QStringList cells = trimmed(form("% .6f"));
    qsizetype longest = 0;
    for (const QString &c : cells) longest = std::max(longest, c.size());
    bool large = false, small = false;
    for (double v : values) {
        large = large || std::abs(v) > 1e6;
        small = small || (std::abs(v) < 1e-6 && std::abs(v) > 0);
    }
    if (small || (longest > 12 && large)) cells = trimmed(form("% .6e"));
    for (QString &c : cells) c = c.trimmed();
    return cells;
}

const QStringList kOneModel{QStringLiteral("Linear"), QStringLiteral("Quadratic"), QStringLiteral("Constant")};

} // namespace

struct NonlinearFitting::Job {
    std::atomic<bool> cancel{false};
    std::atomic<long> nfev{0};
    ModelPtr model;
    std::vector<double> x, y;
    Parameters params;
    QString method;
    FitRecord data;     // the data and the report's heading as the fit started
    QString heading;
    std::optional<ModelResult> result;
    std::exception_ptr error;
};

// ============================================================================
// Construction and data sources
// ============================================================================

NonlinearFitting::NonlinearFitting(QWidget *parent, Record info_, Record tag_)
    : CurveFitPanel(parent), info(std::move(info_)), tag(std::move(tag_))
{
    setWindowTitle(QStringLiteral("Curve Fitting Tools"));
    progress_.setInterval(200);
    connect(&progress_, &QTimer::timeout, this, [this] {
        if (job_) labelmsg->setText(text("run fitting... %1 evaluations").arg(job_->nfev.load()));
    });
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &NonlinearFitting::finish);
    ask = [](QWidget *p, const QString &title, const QString &message) {
        return QMessageBox::question(p, title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
}

NonlinearFitting::NonlinearFitting(QWidget *parent, const VlmArray &sheet, Record info_, Record tag_)
    : NonlinearFitting(parent, std::move(info_), std::move(tag_))
{
    table_ = TableSource{sheet.data(), sheet.names(), sheet.columns(), VlmArray()};
    table_->sheet.setData(sheet.data());
    table_->sheet.setHtinfo(sheet.htinfo());
    buildui();
    wire();
    applycount = 0;
    initplot();
    firstmodel();
}

NonlinearFitting::NonlinearFitting(QWidget *parent, FigureFitData data, Record info_, Record tag_)
    : NonlinearFitting(parent, std::move(info_), std::move(tag_))
{
    figure_ = std::move(data);
    buildui();
    wire();
    applycount = 0;
    initplot();
    firstmodel();
}

void NonlinearFitting::firstmodel()
{
    // A window that could not estimate start values used to close before it opened:
    // a column it was not asked for (the second one) holding no number kept the user
    // from choosing the columns that do. It opens and says why instead.
    guarded([this] { buildmodel(); });
}

NonlinearFitting::~NonlinearFitting()
{
    stopfit();
    watcher_.waitForFinished();
}

// Closing (Cancel, Esc, the window's close) used to drop a fit never applied without a
// word; the question comes only while Apply could still hand its result over.
bool NonlinearFitting::mayDropResult()
{
    return !unapplied_
           || ask(this, windowTitle(), text("The result of the last fit has not been applied. Close the window and lose it?"));
}

bool NonlinearFitting::mayClose()
{
    if (!mayDropResult()) return false;
    unapplied_ = false;
    return true;
}

void NonlinearFitting::reject()
{
    if (mayClose()) CurveFitPanel::reject();
}

void NonlinearFitting::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    stopfit();
    watcher_.waitForFinished();
    CurveFitPanel::closeEvent(event);
}

void NonlinearFitting::buildui()
{
    lineEdit_datasource->setText(QStringList{info.value(QStringLiteral("rootitem")).asString(),
                                             info.value(QStringLiteral("childitem")).asString(),
                                             info.value(QStringLiteral("itemname")).asString()}
                                     .join(QLatin1Char('_')));
    if (!tag.contains(QStringLiteral("fitenabled"))) throw KeyError("'fitenabled'");
    const bool enabled = tag.value(QStringLiteral("fitenabled")).asBool();
    const QString kind = enabled ? tag.value(QStringLiteral("widgettype")).asString() : QString();
    if (enabled && kind == u"Table" && table_) {
        // y starts on the second column: a sheet without one ended the window's
        // construction on the lookup of an empty column name, and the box said only "''".
        if (table_->columns.size() < 2)
            throw ValueError(text("The sheet has %n column(s): the curve-fit window fits one column of a sheet (y) against "
                                  "another (x).",
                                  int(table_->columns.size())));
        datasource = QStringLiteral("Table");
        comboBox_figobj->setEnabled(false);
        comboBox_xdata->setEnabled(true);
        comboBox_ydata->setEnabled(true);
        comboBox_xdata->addItems(table_->columns);
        comboBox_ydata->addItems(table_->columns);
        comboBox_xdata->setCurrentIndex(0);
        comboBox_ydata->setCurrentIndex(1);
        updatetabledata();
    } else if (enabled && kind == u"figure" && !table_) {
        datasource = QStringLiteral("Figure");
        comboBox_figobj->setEnabled(true);
        comboBox_xdata->setEnabled(false);
        comboBox_ydata->setEnabled(false);
        for (const auto &[name, record] : figure_) comboBox_figobj->addItem(name);
        comboBox_figobj->setCurrentIndex(0);
        if (figure_.empty()) throw ValueError(text("The figure holds no data to fit."));
        fitdata = figure_.front().second;
    }
    QStringList names;
    for (const auto &[name, formula] : getallmodelstr()) names << name;
    comboBox_model->addItems(names);
    comboBox_mm1->addItems(names);
    comboBox_mm2->addItems(names);
    comboBox_degree->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")});
    comboBox_degree->setCurrentIndex(0);
    comboBox_model->setCurrentIndex(5);
    comboBox_mm1->setCurrentIndex(5);
    comboBox_mm2->setCurrentIndex(-1);
}

void NonlinearFitting::guarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        showFailure(QT_TRANSLATE_NOOP("NonlinearFitting", "Model Error!"), errorMessage(e));
    }
}

void NonlinearFitting::wire()
{
    auto slot = [this](void (NonlinearFitting::*fn)()) {
        return [this, fn] { guarded([this, fn] { (this->*fn)(); }); };
    };
    // A change of the data also builds the model where none could be built so far.
    auto dataSlot = [this](void (NonlinearFitting::*fn)()) {
        return [this, fn] {
            guarded([this, fn] {
                (this->*fn)();
                retrymodel();
            });
        };
    };
    connect(comboBox_xdata, &QComboBox::currentIndexChanged, this, dataSlot(&NonlinearFitting::updatetabledata));
    connect(comboBox_ydata, &QComboBox::currentIndexChanged, this, dataSlot(&NonlinearFitting::updatetabledata));
    connect(comboBox_figobj, &QComboBox::currentIndexChanged, this, dataSlot(&NonlinearFitting::updatefigobjdata));
    connect(comboBox_model, &QComboBox::currentIndexChanged, this, slot(&NonlinearFitting::buildmodel));
    connect(comboBox_degree, &QComboBox::currentIndexChanged, this, slot(&NonlinearFitting::buildmodel));
    connect(comboBox_mm1, &QComboBox::currentIndexChanged, this, slot(&NonlinearFitting::buildmodel));
    connect(comboBox_mm2, &QComboBox::currentIndexChanged, this, slot(&NonlinearFitting::buildmodel));
    connect(lineEdit_func, &QLineEdit::returnPressed, this, slot(&NonlinearFitting::buildmodel));
    connect(pbt_fit, &QPushButton::clicked, this, [this] {
        if (fitting())
            stopfit();
        else
            guarded([this] { runfit(); });
    });
    connect(pbt_apply, &QPushButton::clicked, this, slot(&NonlinearFitting::applyfit));
    connect(pbt_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(pushButton_4, &QPushButton::clicked, this, slot(&NonlinearFitting::cuntomedparm));
    // After the form's own connection, which enables the parameter button when the box
    // is unchecked (the expression page unchecks it).
    connect(checkBox, &QCheckBox::toggled, this, [this] {
        if (fitting()) pushButton_4->setEnabled(false);
    });
}

void NonlinearFitting::lockparameters(bool locked)
{
    checkBox->setEnabled(!locked);
    pushButton_4->setEnabled(!locked && !checkBox->isChecked());
}

void NonlinearFitting::updatetabledata()
{
    readtablecolumns();
    initplot();
}

void NonlinearFitting::readtablecolumns()
{
    const QString xcol = comboBox_xdata->currentText(), ycol = comboBox_ydata->currentText();
    FitRecord record;
    record.x = {table_->names.value(comboBox_xdata->currentIndex()), numbersOf(table_->data[frame::Scalar(xcol)].values())};
    record.y = {table_->names.value(comboBox_ydata->currentIndex()), numbersOf(table_->data[frame::Scalar(ycol)].values())};
    fitdata = std::move(record);
}

void NonlinearFitting::updatefigobjdata()
{
    const QString name = comboBox_figobj->currentText();
    for (const auto &[n, record] : figure_)
        if (n == name) {
            fitdata = record;
            initplot();
            return;
        }
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

void NonlinearFitting::retrymodel()
{
    // No model yet (the columns the window opened on gave no start values): the new
    // data may give one, and the message about the old ones goes. The expression page
    // builds only when asked (it opens the parameter dialog).
    if (parms || modeltype == u"customedmodel") return;
    buildmodel();
    textBrowser->clear();
}

// ============================================================================
// Fit range and model building
// ============================================================================

std::pair<std::vector<double>, std::vector<double>> NonlinearFitting::updatefitdata() const
{
    const double lower = rangeFrom->value(), upper = RangeTo->value();
    if (!fitdata) throw AttributeError("no data to fit");
    if (!(checkBox_setrange->isChecked() && lower < upper)) return {fitdata->x.data, fitdata->y.data};
    std::vector<double> x, y;
    for (size_t i = 0; i < fitdata->x.data.size(); ++i) {
        const double v = fitdata->x.data[i];
        if (v >= lower && v <= upper) {
            x.push_back(v);
            y.push_back(fitdata->y.data.at(i));
        }
    }
    return {x, y};
}

QString NonlinearFitting::nopointsmessage() const
{
    const bool table = datasource == u"Table";
    const QString xname = table ? comboBox_xdata->currentText() : fitdata->x.name;
    const QString yname = table ? comboBox_ydata->currentText() : fitdata->y.name;
    if (checkBox_setrange->isChecked() && rangeFrom->value() < RangeTo->value())
        return text("No point to fit: no row of x \"%1\" and y \"%2\" within the fit range %3 to %4 holds two finite "
                    "numbers.")
            .arg(xname, yname)
            .arg(rangeFrom->value())
            .arg(RangeTo->value());
    return text("No point to fit: no row of x \"%1\" and y \"%2\" holds two finite numbers.").arg(xname, yname);
}

void NonlinearFitting::buildmodel()
{
    editedparms_.reset();
    builtkind_ = modeltype;
    const auto [xAll, yAll] = updatefitdata();
    // Start values are estimated from the points that can be fitted.
    const Finite f = finitePairs(xAll, yAll);
    // The start-value estimates need points: without this check they failed in their
    // own words ("max() arg is an empty sequence"), and the window would not open.
    if (modeltype != u"customedmodel" && f.x.empty()) throw ValueError(nopointsmessage());
    const std::vector<double> &x = f.x, &y = f.y;
    std::optional<QString> formula;
    ModelArgs args;
    args.nan_policy = NanPolicy::Propagate;
    if (modeltype == u"buildinmodel") {
        const QString name = comboBox_model->currentText();
        const int index = comboBox_degree->currentIndex();
        if (name == u"Polynomial") {
            args.degree = index + 1;
            fitmodel = modelFactory(name)(args);
            parms = fitmodel->guess(y, x);
            formula = modelFormula(name);
        } else if (index == 0 || kOneModel.contains(name)) {
            fitmodel = modelFactory(name)(args);
            parms = fitmodel->guess(y, x);
            formula = modelFormula(name);
        } else {
            const ModelFactory &factory = modelFactory(name);
            const QString F = modelFormula(name);
            args.prefix = QStringLiteral("comp1_");
            ModelPtr model = factory(args);
            Parameters params = model->guess(y, x);
            for (int i = 0; i < index; ++i) {
                args.prefix = QStringLiteral("comp%1_").arg(i + 2);
                const ModelPtr component = factory(args);
                const Parameters cp = component->guess(y, x);
                model = model + component;
                params = params + cp;
            }
            fitmodel = model;
            parms = params;
            QStringList copies;
            for (int i = 0; i <= index; ++i) copies << F;
            formula = copies.join(QLatin1Char('+'));
        }
    } else if (modeltype == u"customedmodel") {
        fitmodel = std::make_shared<ExpressionModel>(lineEdit_func->text(), NanPolicy::Propagate);
        parms = fitmodel->make_params();
        cuntomedparm();
        formula = lineEdit_func->text();
    } else if (modeltype == u"multimodel") {
        // The second selector starts without a model: its empty name was looked up and
        // the window said only "''".
        if (comboBox_mm1->currentIndex() < 0 || comboBox_mm2->currentIndex() < 0)
            throw ValueError(text("Choose the two models of the sum first."));
        args.prefix = QStringLiteral("comp1_");
        const ModelPtr first = modelFactory(comboBox_mm1->currentText())(args);
        Parameters p1 = first->guess(y, x);
        args.prefix = QStringLiteral("comp2_");
        const ModelPtr second = modelFactory(comboBox_mm2->currentText())(args);
        const Parameters p2 = second->guess(y, x);
        p1.update(p2);
        fitmodel = first + second;
        parms = p1;
    }
    if (formula) {
        try {
            mathText->settext(*formula);
        } catch (const std::exception &) {
            // a formula the math text cannot show: the model is built all the same
        }
    }
    initplot();
}

// ============================================================================
// Fit run, report and parameter editing
// ============================================================================

QString NonlinearFitting::stalecolumns() const
{
    const QStringList letters = table_->sheet.columns(), names = table_->sheet.names();
    for (const QComboBox *box : {comboBox_xdata, comboBox_ydata}) {
        const QString letter = box->currentText();
        const qsizetype at = letters.indexOf(letter);
        if (at < 0)
            return text("The sheet has no column %1 any more. Open the curve-fit window again to choose among its "
                        "columns.")
                .arg(letter);
        // The table letters its columns anew when one is deleted or inserted, so the
        // letter may name another column now. A column renamed in its place (as many
        // columns, its old name gone, its new one not listed before) is still the one
        // chosen.
        const QString listed = table_->names.value(box->currentIndex()), now = names.value(at);
        // A name that several columns share (or none has) cannot tell them apart once
        // columns were inserted or deleted.
        if (now == listed && letters.size() != table_->names.size()
            && (listed.isEmpty() || table_->names.count(listed) > 1 || names.count(now) > 1))
            return text("Columns were inserted or deleted in the sheet, and column %1 cannot be told from the others by its "
                        "name. Open the curve-fit window again to choose among the sheet's columns.")
                .arg(letter);
        if (now != listed
            && (letters.size() != table_->names.size() || names.contains(listed) || table_->names.contains(now)))
            return text("Column %1 of the sheet is another column now (\"%2\", listed as \"%3\"): columns were deleted "
                        "or inserted before it. Open the curve-fit window again to choose among the sheet's columns.")
                .arg(letter, now, listed);
    }
    return {};
}

void NonlinearFitting::runfit()
{
    if (fitting()) return;
    // The chosen columns as the sheet holds them now. They were read when they were
    // chosen, so a value corrected in the table (or rows deleted) since was not fitted:
    // the fit, its report and Apply's sheet gave the old values as the table's.
    if (datasource == u"Table") {
        if (const QString stale = stalecolumns(); !stale.isEmpty()) {
            showFailure(QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!"), stale);
            return;
        }
        readtablecolumns();   // drawn below, with the model built anew or the edited start values
    }
    const auto [xAll, yAll] = updatefitdata();
    Finite f = finitePairs(xAll, yAll);
    if (f.x.empty()) {
        showFailure(QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!"), nopointsmessage());
        return;
    }
    // The system's description builds the model again at every Fit, which took the start
    // values and bounds of the parameter dialog back to the estimates: with "Auto Parms"
    // off, the edits of a built-in model or a sum were dropped without a word and the fit
    // ran from the estimates. They are what such a fit starts from now; an expression's
    // start values are asked for at every Fit, as described.
    if (editedparms_ && !checkBox->isChecked() && editedkind_ == modeltype) {
        parms = *editedparms_;
        initplot();   // the data alone while the fit runs, as after a build
    } else
        buildmodel();
    // Apply goes off once the new model stands: a model that cannot be built leaves the
    // last fit and its Apply as they were.
    pbt_apply->setEnabled(false);
    unapplied_ = false;
    setStatus(QT_TRANSLATE_NOOP("NonlinearFitting", "run fitting..."));
    leftout = f.dropped;
    if (leftout > 0)
        qCInfo(logger).noquote() << QStringLiteral("%1 points with NaN or infinite values were left out of the fit").arg(leftout);
    auto job = std::make_shared<Job>();
    job->model = fitmodel;
    job->x = std::move(f.x);
    job->y = std::move(f.y);
    job->params = *parms;
    job->method = comboBox_methods->currentText();
    job->data = *fitdata;
    job->heading = datasource == u"Figure" ? QStringLiteral("## Fitting Report (%1)").arg(comboBox_figobj->currentText())
                                          : QStringLiteral("## Fitting Report (col:%1_%2)")
                                                .arg(comboBox_xdata->currentText(), comboBox_ydata->currentText());
    job_ = job;
    // A fit may take up to 50,000 evaluations: it runs on a worker so that the window
    // stays responsive, counts its evaluations in the status line and can be stopped
    // (the Fit button reads "Stop" meanwhile).
    pbt_fit->setText(text("Stop"));
    lockparameters(true);
    progress_.start();
    watcher_.setFuture(QtConcurrent::run([job] {
        try {
            FitOptions o;
            o.method = job->method;
            o.max_nfev = 50000;
            o.cancel = &job->cancel;
            o.progress = [job](long n) { job->nfev.store(n); };
            job->result = fit(job->model, job->y, job->params, job->x, o);
        } catch (...) {
            job->error = std::current_exception();
        }
    }));
}

void NonlinearFitting::stopfit()
{
    if (job_) job_->cancel.store(true);
}

void NonlinearFitting::showFailure(const char *status, const QString &message)
{
    logging::printLine(message);
    textBrowser->clear();
    textBrowser->append(message);
    setStatus(status);
}

void NonlinearFitting::setStatus(const char *source)
{
    status_ = source;
    labelmsg->setText(QCoreApplication::translate(qstrcmp(source, "idle...") == 0 ? "CurveFitLayout" : "NonlinearFitting",
                                                  source));
}

void NonlinearFitting::retranslate()
{
    setWindowTitle(QStringLiteral("Curve Fitting Tools"));   // in every language
    pbt_fit->setText(job_ ? text("Stop") : QCoreApplication::translate("CurveFitLayout", "Fit"));
    if (!job_) setStatus(status_);   // a running fit's count comes with the next tick
}

void NonlinearFitting::finish()
{
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    progress_.stop();
    pbt_fit->setText(QCoreApplication::translate("CurveFitLayout", "Fit"));
    lockparameters(false);
    if (!job) return;
    try {
        if (job->error) std::rethrow_exception(job->error);
        ModelResult &r = *job->result;
        if (!r.success) {
            // The last step of a fit that stopped early is no result: reporting it as a
            // fitted curve would show a failure as a success, so it is said as a
            // failure, Apply stays off and the plot shows the data only. So is a fit
            // that ended where its residuals or chi-square are not finite numbers.
            const QString why = r.cancelled    ? text("The fit was stopped before it converged.")
                                : r.nonfinite ? r.message
                                              : text("The fit did not converge: %1").arg(r.message);
            const char *status = r.cancelled    ? QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting stopped.")
                                 : r.nonfinite ? QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!")
                                               : QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting did not converge!");
            showFailure(status, why);
            initplot();
            setStatus(status);
            emit fitFinished();
            return;
        }
        // The system's description takes 1 - var(r) / var(y) as it comes, NaN or -inf
        // for a constant y; here such an R² is undefined and says why.
        const double r2 = rsquaredOf(r.residual, job->y);
        if (std::isinf(r2)) {
            // Residuals whose spread is beyond 1e308 times that of y (data near 1e-300,
            // where the methods' absolute tolerances are met at the start values): no
            // fit of these data, and no R² to show (it was "-inf" after "fitting
            // success!").
            size_t largest = 0;
            for (size_t i = 1; i < r.residual.size(); ++i)
                if (std::abs(r.residual[i]) > std::abs(r.residual[largest])) largest = i;
            showFailure(QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!"),
                        text("The fit ended with an R-squared of -inf: the spread of its residuals (the largest %1 at "
                             "x = %2) is beyond 1e308 times that of y, so the fit does not follow the data. Fit them "
                             "in units that make them larger.")
                            .arg(formatPyFloat(r.residual[largest]), formatPyFloat(job->x[largest])));
            initplot();
            setStatus(QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!"));
            emit fitFinished();
            return;
        }
        result = std::move(r);
        rsquared = r2;
        fitteddata = std::move(job->data);
        fittedheading = job->heading;
        parms = result->params;
        textBrowser->clear();
        if (leftout > 0)
            textBrowser->append(text("%1 points with NaN or infinite values were left out of the fit.").arg(leftout));
        textBrowser->append(QStringLiteral("<pre>%1</pre>").arg(result->fit_report().toHtmlEscaped()));
        textBrowser->append(QStringLiteral("rsquared: %1\n").arg(rsquaredtext()));
        const std::vector<FitParamRow> table = fitParamTable();
        QGuiApplication::clipboard()->setText(tableClipboard(table));
        textBrowser->append(tableHtml(table));
        pbt_apply->setEnabled(true);
        unapplied_ = true;
        resultplot();
        setStatus(QT_TRANSLATE_NOOP("NonlinearFitting", "fitting success!"));
    } catch (const std::exception &e) {
        showFailure(QT_TRANSLATE_NOOP("NonlinearFitting", "Fitting Error!"), errorMessage(e));
    }
    emit fitFinished();
}

QString NonlinearFitting::rsquaredtext() const
{
    if (!rsquared) throw AttributeError("no fit yet: there is no rsquared");
    return std::isnan(*rsquared) ? text("undefined (y is constant)") : formatPyFloat(*rsquared);
}

std::vector<FitParamRow> NonlinearFitting::fitParamTable() const
{
    if (!rsquared || !result) throw AttributeError("no fit yet: there is no rsquared");
    // The fit's own parameters. The system's description reads `parms`, which a model
    // chosen after the fit or the parameter dialog replace with start values: Apply's
    // sheet, the report and the copied table then gave those beside the fit's curve.
    std::vector<FitParamRow> rows;
    for (const Parameter &p : result->params.items()) rows.push_back({p.name, p.value, p.stderror.value_or(std::nan(""))});
    rows.push_back({QStringLiteral("rsquared"), *rsquared, 0.0});
    return rows;
}

void NonlinearFitting::copyresult()
{
    QGuiApplication::clipboard()->setText(tableClipboard(fitParamTable()));
}

QString NonlinearFitting::tableHtml(const std::vector<FitParamRow> &rows)
{
    QString html = QStringLiteral("<table border=\"1\" class=\"dataframe\"><thead><tr style=\"text-align: right;\">"
                                  "<th></th><th>name</th><th>value</th><th>stderr</th></tr></thead><tbody>");
    // The numbers as pandas writes a float column, the column as a whole (each value with
    // six significant digits before, as "0.26088" for pandas' "0.260880").
    std::vector<double> values, errors;
    for (const FitParamRow &r : rows) {
        values.push_back(r.value);
        errors.push_back(r.stderror);
    }
    const QStringList valueCells = htmlColumn(values), errorCells = htmlColumn(errors);
    for (size_t i = 0; i < rows.size(); ++i)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(i)
                    .arg(rows[i].name.toHtmlEscaped(),
                         std::isnan(rows[i].value) ? valueText(rows[i].value) : valueCells[qsizetype(i)],
                         errorCells[qsizetype(i)]);
    return html + QStringLiteral("</tbody></table>");
}

QString NonlinearFitting::tableMarkdown(const std::vector<FitParamRow> &rows)
{
    std::vector<QStringList> cells;
    cells.push_back({QString(), QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("stderr")});
    for (size_t i = 0; i < rows.size(); ++i)
        cells.push_back({QString::number(i), rows[i].name, valueText(rows[i].value),
                         std::isnan(rows[i].stderror) ? QStringLiteral("nan") : number6(rows[i].stderror)});
    int width[4] = {0, 0, 0, 0};
    for (const QStringList &r : cells)
        for (int c = 0; c < 4; ++c) width[c] = std::max<int>(width[c], int(r[c].size()));
    QStringList lines;
    for (size_t k = 0; k < cells.size(); ++k) {
        QStringList out;
        for (int c = 0; c < 4; ++c)
            out << (c == 1 ? cells[k][c].leftJustified(width[c]) : cells[k][c].rightJustified(width[c]));
        lines << QStringLiteral("| ") + out.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        if (k == 0)
            lines << QStringLiteral("|%1:|:%2|%3:|%4:|")
                         .arg(QString(width[0] + 1, QLatin1Char('-')), QString(width[1] + 1, QLatin1Char('-')),
                              QString(width[2] + 1, QLatin1Char('-')), QString(width[3] + 1, QLatin1Char('-')));
    }
    return lines.join(QLatin1Char('\n'));
}

QString NonlinearFitting::tableClipboard(const std::vector<FitParamRow> &rows)
{
    QString out = QStringLiteral("\tname\tvalue\tstderr\n");
    for (size_t i = 0; i < rows.size(); ++i)
        out += QStringLiteral("%1\t%2\t%3\t%4\n")
                   .arg(i)
                   .arg(rows[i].name, std::isnan(rows[i].value) ? QString() : formatPyFloat(rows[i].value),
                        std::isnan(rows[i].stderror) ? QString() : formatPyFloat(rows[i].stderror));
    return out;
}

QString NonlinearFitting::buildlog() const
{
    if (!result) throw AttributeError("no fit yet: there is no result");
    // Headed with the columns (or figure element) the fit was made of, not those chosen
    // since (they named other data than the report's).
    const QString &heading = fittedheading;
    const std::vector<FitParamRow> table = fitParamTable();
    QGuiApplication::clipboard()->setText(tableClipboard(table));
    return QStringList{heading, result->repr_html(), QStringLiteral("rsquared: %1\n").arg(rsquaredtext()),
                       tableMarkdown(table)}
        .join(QLatin1Char('\n'));
}

void NonlinearFitting::cuntomedparm()
{
    if (!parms) throw AttributeError("no model has been built yet");
    // The dialog edits parms in place, and a fit that ends while it is open replaces
    // them: its answer then took the fit's values back to the start values (beside the
    // fit's curve and R²), or the table looked up names the fit's set did not hold and
    // the program crashed (a new expression entered during the fit). Nothing is edited
    // while a fit runs: a new expression's start values are asked for by the next Fit.
    if (fitting()) return;
    LMFitParmsWidget dialog(*parms);
    const auto [accepted, edited] = dialog.getValue();
    parms = edited;
    if (accepted && modeltype != u"customedmodel") {
        editedparms_ = edited;
        editedkind_ = builtkind_;   // a page shown since the last build holds that build's set
    }
}

// ============================================================================
// Result sheet and plots
// ============================================================================

void NonlinearFitting::applyfit()
{
    if (!result || !fitteddata) throw AttributeError("no fit yet");
    // The data the fit was made of, not the columns chosen since: the sheet paired the
    // newly chosen x and y with the old fit's curve, parameters and report.
    const FitRecord &data = *fitteddata;
    resultdata = {data.x, data.y};
    resultdata.push_back({data.x.name + QStringLiteral("_fitx"), {result->x.begin(), result->x.end()}});
    resultdata.push_back({data.y.name + QStringLiteral("_fity"), {result->best_fit.begin(), result->best_fit.end()}});
    resultdata.push_back({data.y.name + QStringLiteral("_uncertainty"), result->eval_uncertainty()});
    const std::vector<FitParamRow> params = fitParamTable();
    QGuiApplication::clipboard()->setText(tableClipboard(params));
    size_t rows = params.size();
    for (const FitEntry &e : resultdata) rows = std::max(rows, e.data.size());
    auto padded = [rows](const std::vector<double> &v) {
        std::vector<double> out(rows, std::nan(""));
        std::copy(v.begin(), v.end(), out.begin());
        return out;
    };
    std::vector<frame::Scalar> names(rows, frame::Scalar::nan());
    std::vector<double> values(rows, std::nan("")), errors(rows, std::nan(""));
    for (size_t i = 0; i < params.size(); ++i) {
        names[i] = frame::Scalar(params[i].name);
        values[i] = params[i].value;
        errors[i] = params[i].stderror;
    }
    frame::FrameInput::Mapping columns;
    const char *labels[] = {"x", "y", "x_fit", "y_fit", "residual"};
    for (size_t i = 0; i < resultdata.size(); ++i)
        columns.emplace_back(frame::Scalar(QString::fromLatin1(labels[i])), frame::ColumnInput(padded(resultdata[i].data)));
    columns.emplace_back(frame::Scalar(QStringLiteral("parmname")), frame::ColumnInput(frame::Column::fromScalars(names)));
    columns.emplace_back(frame::Scalar(QStringLiteral("value")), frame::ColumnInput(std::move(values)));
    columns.emplace_back(frame::Scalar(QStringLiteral("stderr")), frame::ColumnInput(std::move(errors)));
    // A frame first, so that the column labels become the sheet's long names.
    const frame::DataFrame table = frame::DataFrame::construct(frame::FrameInput(std::move(columns)));
    auto sheet = std::make_shared<VlmArray>(frame::FrameInput(table));

    CurveFitApplied applied;
    applied.datasource = datasource;
    applied.info = info;
    if (datasource == u"Figure") {
        applied.plotdata = {{QStringLiteral("X"), {sheet->getcolitem(QStringLiteral("A")), sheet->getcolitem(QStringLiteral("C"))}},
                            {QStringLiteral("Y"), {sheet->getcolitem(QStringLiteral("B")), sheet->getcolitem(QStringLiteral("D"))}}};
        auto workbook = std::make_shared<VlmTbModel>();
        workbook->appendlog(buildlog());
        workbook->addsheet(QStringLiteral("sheet1"), std::move(*sheet));
        applied.workbook = workbook;
    } else {
        if (!info.contains(QStringLiteral("sheetname"))) throw KeyError("'sheetname'");
        applied.sheetname = info.value(QStringLiteral("sheetname")).asString() + QStringLiteral("_fit%1").arg(applycount);
        applied.sheet = sheet;
        ++applycount;
    }
    applied.report = buildlog();
    unapplied_ = false;   // resultNotTaken() when it could not be added
    emit applysignal(applied);
}

void NonlinearFitting::initplot()
{
    if (!fitdata) throw AttributeError("no data to plot");
    ax->clear();
    ax->set_xlabel(fitdata->x.name);
    ax->set_ylabel(fitdata->y.name);
    ax->plot(fitdata->x.data, fitdata->y.data);
    figure->tight_layout();
    canvas->draw_idle();
    setStatus("idle...");
}

void NonlinearFitting::resultplot()
{
    // The fitted curve over the data it was fitted to (a fit that ended after other
    // columns were chosen drew its curve over those).
    const FitRecord &data = *fitteddata;
    ax->clear();
    ax->set_xlabel(data.x.name);
    ax->set_ylabel(data.y.name);
    ax->plot(data.x.data, data.y.data);
    ax->plot({result->x.begin(), result->x.end()}, {result->best_fit.begin(), result->best_fit.end()});
    figure->tight_layout();
    canvas->draw_idle();
}

} // namespace velmora
