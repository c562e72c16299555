#include "velmora/apps/clustering/vlmclusterentry.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/ndarray.h"
#include "frame/reshape.h"
#include "velmora/apps/clustering/vlmcluster.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

VELMORA_LOGGER("velmora.apps.clustering.vlmclusterentry")

namespace velmora {

namespace {

QString text(const char *source) { return QCoreApplication::translate("Clustering", source); }

const QStringList kHeaderRows{"Name", "Label", "Unit", "dtype"};

// The header of a block of columns: Name, Label, Unit and dtype rows, each text cut to
// its first 20 characters (code points: a character beyond U+FFFF is one, where a cut of
// 20 UTF-16 units kept fewer and could halve such a character).
frame::DataFrame blockHeader(const QStringList &names, const QStringList &units, const QStringList &dtypes)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(names.size()).toList();
    const auto cut = [](const QString &s) { return frame::NDArray::cutText(s, 20); };
    for (qsizetype c = 0; c < names.size(); ++c)
        columns.emplace_back(letters[c], QStringList{cut(names[c]), QStringLiteral("None"), cut(units[c]), cut(dtypes[c])});
    return frame::DataFrame::fromColumns(columns, frame::Index(kHeaderRows));
}

frame::DataFrame sideBySide(const std::vector<frame::DataFrame> &frames)
{
    frame::ConcatOptions side;
    side.axis = frame::Axis::Columns;
    frame::DataFrame joined = frame::concat(frames, side);
    joined.setColumns(frame::Index(iter_all_strings(joined.cols()).toList()));
    return joined;
}

const Record &resultAttributes()
{
    static const Record attributes{{QStringLiteral("model"), QStringLiteral("customized")},
                                   {QStringLiteral("filename"), QString()},
                                   {QStringLiteral("comments"), QString()},
                                   {QStringLiteral("range"), 0}};
    return attributes;
}

} // namespace

frame::ColumnInput RowLabels::column() const
{
    if (missing.empty()) return std::vector<std::int64_t>(values);
    std::vector<double> out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = missing[i] ? std::numeric_limits<double>::quiet_NaN() : double(values[i]);
    return out;
}

const QStringList Clustering::clustermethods = VLMCluster::methodKeys();

Clustering::Clustering(QWidget *parent, const VlmArray &sheet, const Record &info_, const Value &tag_)
    : ClusterWidget(parent, info_), tag(tag_)
{
    warn = [](QWidget *p, const QString &title, const QString &message) { QMessageBox::warning(p, title, message); };
    inform = [](QWidget *p, const QString &title, const QString &message) { QMessageBox::information(p, title, message); };
    ask = [](QWidget *p, const QString &title, const QString &message) {
        return QMessageBox::question(p, title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    drawNumber = [] { return int(QRandomGenerator::global()->bounded(100)); };
    setWindowTitle(text("Clustering Tools"));
    // The sheet's own values and header, shared.
    data.setData(sheet.data());
    data.setHtinfo(sheet.htinfo());
    comboBox_model->addItems(clustermethods);
    lineEdit_datasource->setText(QStringList{info.at(QStringLiteral("rootitem")).toString(),
                                             info.at(QStringLiteral("childitem")).toString(),
                                             info.at(QStringLiteral("itemname")).toString()}
                                     .join(u'_'));
    guard([this] { preparedata(); });
    connect(comboBox_xdata, &QComboBox::currentIndexChanged, this, [this] { guard([this] { updatedata(); }); });
    connect(comboBox_ydata, &QComboBox::currentIndexChanged, this, [this] { guard([this] { updatedata(); }); });
    connect(pbt_fit, &QPushButton::clicked, this, [this] { guard([this] { runfit(); }); });
    connect(pbt_record, &QPushButton::clicked, this, [this] { guard([this] { recordresult(); }); });
    connect(pbt_apply, &QPushButton::clicked, this, [this] { guard([this] { applyfit(); }); });
    connect(pbt_break, &QPushButton::clicked, this, &Clustering::breakfit);
    connect(pbt_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(pushButton, &QPushButton::clicked, this, &Clustering::showHelp);
    // HELP now says something, and as the dialog's only auto-default button it took
    // Enter: a value typed into a parameter field and confirmed with Enter brought up
    // the help box. Enter clicks none of the buttons, as with the five of the form.
    pushButton->setAutoDefault(false);
    pbt_apply->setEnabled(false);
    pbt_break->setEnabled(false);
}

Clustering::~Clustering()
{
    // A fit still running ends on its own and is dropped.
    if (stop_) stop_->store(true);
}

void Clustering::guard(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        const QString message = errorMessage(e);
        qCWarning(logger).noquote() << "clustering:" << errorText(e);
        warn(this, windowTitle(), message);
    }
}

void Clustering::log(const QString &line) { textBrowser->append(line); }

void Clustering::preparedata()
{
    const QStringList columns = data.columns();
    listedNames_ = data.names();
    comboBox_xdata->addItems(columns);
    comboBox_ydata->addItems(columns);
    comboBox_xdata->setCurrentIndex(0);
    // A sheet of one column shows it against itself.
    comboBox_ydata->setCurrentIndex(std::min<int>(1, int(columns.size()) - 1));
    updatedata();
}

void Clustering::updatedata(const std::optional<RowLabels> &labels)
{
    vlmfig::RoleData d{{QStringLiteral("X"), {}}, {QStringLiteral("Y"), {}}, {QStringLiteral("label"), {}}};
    if (labels && fitXs_ && fitYs_) {
        // The labels belong to the rows the fit read: drawn beside the sheet's rows of now,
        // a table edited while the fit ran (rows added or removed, cells changed) coloured
        // the points of other rows.
        d[0].second.push_back(*fitXs_);
        d[1].second.push_back(*fitYs_);
    } else {
        if (std::optional<VlmSeriers> x = data[comboBox_xdata->currentText()]) d[0].second.push_back(*x);
        if (std::optional<VlmSeriers> y = data[comboBox_ydata->currentText()]) d[1].second.push_back(*y);
    }
    if (labels) {
        frame::ColumnInput shown = labels->column();
        if (!labels->missing.empty()) {
            // Whole numbers beside the rows left out: as floats with NaN the figure named
            // its groups "label_1.0".
            std::vector<frame::Scalar> cells(labels->values.size());
            for (std::size_t i = 0; i < cells.size(); ++i)
                cells[i] = labels->missing[i] ? frame::Scalar::nan() : frame::Scalar(labels->values[i]);
            shown = frame::ColumnInput(frame::Column::object(std::move(cells)));
        }
        d[2].second.push_back(VlmSeriers(std::move(shown), QStringList{QStringLiteral("label"), QStringLiteral("label"),
                                                                       QString(), QStringLiteral("int64")}));
    }
    currentdata = std::move(d);
    // Record belongs to the columns of the latest fit only.
    pbt_record->setEnabled(false);
    updateplot(currentdata);
}

void Clustering::runfit()
{
    if (fitting()) return;
    ++fitcounts;
    // The chosen columns as the sheet holds them now. The columns taken when they were
    // chosen went stale once the table was sorted or edited (its commands give the
    // sheet new arrays): the fit clustered the old rows, while the figure drawn after it
    // and Record paired its labels with the rows the sheet holds now.
    const QString xl = comboBox_xdata->currentText(), yl = comboBox_ydata->currentText();
    const std::optional<VlmSeriers> xs = data[xl], ys = data[yl];
    if (xl.isEmpty() || yl.isEmpty()) throw ValueError(text("Choose an X and a Y column of the sheet first."));
    // A column deleted from the table since the window listed it.
    for (const QString &letter : {xl, yl})
        if (!data.data().contains(letter)) throw KeyError(text("The sheet has no column %1 any more.").arg(letter));
    if (!xs || !ys) throw ValueError(text("Choose an X and a Y column of the sheet first."));
    // The table letters its columns anew when one is deleted or inserted: the letter
    // chosen may then name another column, which the fit took without a word. A column
    // renamed in its place is still the one chosen.
    const QStringList letters = data.columns(), names = data.names(), units = data.units();
    for (const auto &[letter, listedAt] : {std::pair{xl, comboBox_xdata->currentIndex()}, {yl, comboBox_ydata->currentIndex()}}) {
        const QString listed = listedNames_.value(listedAt), now = names.value(letters.indexOf(letter));
        // A name that several columns share (or none has) cannot tell them apart once
        // columns were inserted or deleted: the fit took whichever had come to the letter.
        if (now == listed && letters.size() != listedNames_.size()
            && (listed.isEmpty() || listedNames_.count(listed) > 1 || names.count(now) > 1))
            throw ValueError(text("Columns were inserted or deleted in the sheet, and column %1 cannot be told from the "
                                  "others by its name. Open Cluster again to choose among the sheet's columns.")
                                 .arg(letter));
        if (now != listed && (letters.size() != listedNames_.size() || names.contains(listed) || listedNames_.contains(now)))
            throw ValueError(text("Column %1 of the sheet is another column now (\"%2\", listed as \"%3\"): columns were "
                                  "deleted or inserted before it. Open Cluster again to choose among the sheet's columns.")
                                 .arg(letter, now, listed));
    }
    const std::vector<double> x = vlmfig::columnValues(*xs, QStringLiteral("X"));
    const std::vector<double> y = vlmfig::columnValues(*ys, QStringLiteral("Y"));
    const QString method = comboBox_model->currentText();
    log(text("start fitting: %1; method: %2").arg(fitcounts).arg(method));
    const Record parm = getclusterparm(method);
    // Rows with a missing value in either column are left out.
    std::vector<std::size_t> rows;
    std::vector<double> points;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isnan(x[i]) && !std::isnan(y[i])) {
            rows.push_back(i);
            points.insert(points.end(), {x[i], y[i]});
        }
    if (rows.empty())
        throw ValueError(text("No row of the columns %1 and %2 holds two numbers.")
                             .arg(comboBox_xdata->currentText(), comboBox_ydata->currentText()));
    fitRows_ = std::move(rows);
    fitRowCount_ = n;
    fitMethod_ = method;
    // Record writes the values the labels belong to: the system's description takes
    // them from the sheet when the fit is recorded, which paired the labels with other
    // rows once the table had been sorted, or rows deleted, after the fit.
    const frame::DataFrame values = data.data();
    fitNames_ = {names.value(letters.indexOf(xl)), names.value(letters.indexOf(yl))};
    fitUnits_ = {units.value(letters.indexOf(xl)), units.value(letters.indexOf(yl))};
    fitSheetNames_ = names;
    fitX_ = values.select({xl});
    fitY_ = values.select({yl});
    // Copies for the figure drawn when the fit ends: the sheet's own arrays take the
    // table's edits made in place while the fit runs.
    fitXs_ = xs->deepcopy();
    fitYs_ = ys->deepcopy();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    progress_ = std::make_shared<std::atomic<int>>(-1);
    if (!progressTimer_) {
        progressTimer_ = new QTimer(this);
        progressTimer_->setInterval(200);
        connect(progressTimer_, &QTimer::timeout, this, [this] {
            if (fitting()) labelmsg->setText(fittingText());
        });
    }
    watcher_ = new QFutureWatcher<Outcome>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, &Clustering::finishFit);
    const Record request{{QStringLiteral("methods"), method}, {QStringLiteral("fitparm"), parm}};
    // The engine takes the points over without a copy.
    auto shared = std::make_shared<const std::vector<double>>(std::move(points));
    watcher_->setFuture(QtConcurrent::run([points = std::move(shared), request, stop = stop_, progress = progress_]() {
        Outcome out;
        try {
            VLMCluster engine(points, 2, request, clustering::StopFlag(stop.get(), progress.get()));
            out.labels = engine.run_fit();
        } catch (const clustering::Cancelled &) {
            out.cancelled = true;
        } catch (const std::exception &e) {
            out.error = errorMessage(e);
        }
        return out;
    }));
    setFitting(true);
}

void Clustering::retranslate()
{
    setWindowTitle(text("Clustering Tools"));
    labelmsg->setText(fitting() ? fittingText() : QCoreApplication::translate("ClusterLayout", "idle..."));
}

QString Clustering::fittingText() const
{
    const int percent = progress_ ? progress_->load(std::memory_order_relaxed) : -1;
    return percent < 0 ? text("fitting...") : text("fitting... %1%").arg(percent);
}

void Clustering::setFitting(bool on)
{
    pbt_fit->setEnabled(!on);
    pbt_break->setEnabled(on);
    comboBox_model->setEnabled(!on);
    comboBox_xdata->setEnabled(!on);
    comboBox_ydata->setEnabled(!on);
    labelmsg->setText(on ? fittingText() : QCoreApplication::translate("ClusterLayout", "idle..."));
    if (progressTimer_) {
        if (on) progressTimer_->start();
        else progressTimer_->stop();
    }
}

void Clustering::finishFit()
{
    const Outcome outcome = watcher_->result();
    watcher_->deleteLater();
    watcher_ = nullptr;
    setFitting(false);
    if (outcome.cancelled) {
        log(text("Fitting stopped."));
    } else if (!outcome.error.isEmpty()) {
        log(text("Fitting failed: %1").arg(outcome.error));
        qCWarning(logger).noquote() << fitMethod_ << "fit failed:" << outcome.error;
        warn(this, windowTitle(), outcome.error);
    } else {
        RowLabels labels;
        labels.values.assign(fitRowCount_, 0);
        if (fitRows_.size() < fitRowCount_) labels.missing.assign(fitRowCount_, 1);
        for (std::size_t i = 0; i < fitRows_.size(); ++i) {
            labels.values[fitRows_[i]] = outcome.labels[i];
            if (!labels.missing.empty()) labels.missing[fitRows_[i]] = 0;
        }
        fitresult = FitResult{false, labels, fitMethod_, fitX_, fitY_, fitNames_, fitUnits_, fitSheetNames_};
        bool drawn = false;
        guard([&] {
            updatedata(labels);
            drawn = true;
        });
        if (drawn) {
            pbt_record->setEnabled(true);
            log(text("Fitting finished!"));
        }
    }
    emit fitEnded();
}

void Clustering::breakfit()
{
    if (!watcher_) return;
    // The worker stops at its next step; its result is not waited for.
    stop_->store(true);
    watcher_->disconnect(this);
    watcher_->deleteLater();
    watcher_ = nullptr;
    setFitting(false);
    log(text("Fitting stopped."));
    emit fitEnded();
}

void Clustering::recordresult()
{
    if (!fitresult || fitresult->record) return;
    const QString xl = comboBox_xdata->currentText(), yl = comboBox_ydata->currentText();
    const frame::DataFrame values = data.data();
    for (const QString &letter : {xl, yl})
        if (!values.contains(letter)) throw KeyError(text("The sheet has no column %1 any more.").arg(letter));
    const frame::DataFrame labels = frame::DataFrame::fromColumns({{QStringLiteral("label"), fitresult->data.column()}});
    const frame::DataFrame block = sideBySide({fitresult->x, fitresult->y, labels});
    // The names and units of the columns the fit read, beside their values: taken at the
    // lists' positions when Record is pressed, a column deleted or inserted in the table
    // since the fit put another column's name over them. The column still at its letter
    // (its name unchanged, or renamed in its place) gives its name and unit of now.
    QStringList names = fitresult->names, units = fitresult->units;
    const QStringList letters = data.columns(), namesNow = data.names(), unitsNow = data.units();
    const QStringList &namesThen = fitresult->sheetNames;
    for (int c = 0; c < 2; ++c) {
        const qsizetype at = letters.indexOf(c == 0 ? xl : yl);
        const QString now = namesNow.value(at);
        const bool renamed = letters.size() == namesThen.size() && !namesNow.contains(names[c]) && !namesThen.contains(now);
        if (now == names[c] || renamed) {
            names[c] = now;
            units[c] = unitsNow.value(at);
        }
    }
    const frame::DataFrame header = blockHeader({names.value(0), names.value(1), QStringLiteral("label")},
                                                {units.value(0), units.value(1), QString()}, block.dtypes());
    if (!record) {
        auto sheet = std::make_shared<VlmArray>(block, header);
        sheet->setAttrinfo(resultAttributes());
        record = ClusterSheet{QStringLiteral("cluster_%1_%2").arg(fitresult->method).arg(drawNumber()), sheet};
    } else {
        const VlmArray &pending = *record->sheet;
        auto sheet = std::make_shared<VlmArray>(sideBySide({pending.data(), block}), sideBySide({pending.htinfo(), header}));
        sheet->setAttrinfo(resultAttributes());
        record->sheet = sheet;
    }
    fitresult->record = true;
    pbt_record->setEnabled(false);
    pbt_apply->setEnabled(true);
}

void Clustering::applyfit()
{
    if (!record) return;
    const ClusterSheet applied = *record;
    record.reset();
    emit applysignal(info, applied);
}

void Clustering::keepPending(const ClusterSheet &sheet)
{
    if (record) return;   // a newer sheet is pending already
    record = sheet;
    pbt_apply->setEnabled(true);
}

// Closing used to drop a recorded sheet never applied without a word: the fits it
// holds side by side would have to be made and recorded again. A fit shown and not
// recorded went the same way, its labels on screen only (a mend: nothing was asked).
bool Clustering::fitNotRecorded() const { return fitresult && !fitresult->record && pbt_record->isEnabled(); }

bool Clustering::mayDropResult()
{
    const bool fit = fitNotRecorded();
    if (!record && !fit) return true;
    QString question;
    if (record && fit)
        question = text("The recorded result sheet %1 has not been applied, and the latest fit has not been recorded. "
                        "Close the window and lose them?")
                       .arg(record->name);
    else if (record)
        question = text("The recorded result sheet %1 has not been applied. Close the window and lose it?").arg(record->name);
    else
        question = text("The latest fit has not been recorded. Close the window and lose it?");
    return ask(this, windowTitle(), question);
}

bool Clustering::mayClose()
{
    if (!mayDropResult()) return false;
    // Asked once: the close that follows Esc asks nothing more.
    record.reset();
    pbt_record->setEnabled(false);
    return true;
}

void Clustering::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    ClusterWidget::closeEvent(event);
}

void Clustering::reject()
{
    if (mayClose()) ClusterWidget::reject();
}

void Clustering::showHelp()
{
    inform(this, windowTitle(),
           text("Choose the X and Y columns and a method, set the method's parameters and press Fit. Record keeps "
                "the columns and the labels of the latest fit in a result sheet, several fits side by side; Apply "
                "adds that sheet to the table window's workbook. Rows with a missing value are left out and get no "
                "label."));
}

} // namespace velmora
