#pragma once
// Parameter dialogs of the sampled-signal window's conditioning tools
// (velmora.widget.vlmdatawidget.samplerecordkit).
//
// - ToolDialog is the non-modal report protocol the tool dialogs share: the box's OK
//   button reads "Apply", its Apply button "Preview"; every button is reported through
//   applysignal(code, record) with code -1 preview (the dialog stays open), 1 apply and
//   0 cancel (no record). Values are range-checked first: a wrong value is named in the
//   dialog's message line and nothing is reported.
// - A window that answers an apply on a worker thread calls hold() from its handler:
//   the dialog then stays open, busy, until finish() closes it or fail() shows why the
//   tool could not run (nothing was written then, and the dialog listens again).
// - Denoise: one of five denoising methods over the cursor range or the whole channel.
// - DataFilter: an IIR filter of the channel (type, padding, band, edges, order) over
//   the cursor range or the whole channel; stays alive when closed.
// - BaselineAdjust: a baseline fit with one method of the baseline catalogue (family
//   and method combos over hidden tab pages of their fields), fitted over the cursor
//   range or the whole trace, subtracted or kept; every report carries the record.
// - WaitDropdata: the small box that stays beside the window while time ranges to be
//   dropped are marked on the plot: "Add Data Range" asks for one more region.
// - DataEvalDia, IvCurve, DataSelect, SampleRateDialog: modal questions asked by
//   getValue(), which runs the dialog and answers only when it was accepted: an
//   expression over the sweep's channels with its range, the IV curve's channels and
//   range, the range of the sweeps to be joined, and the recording's sampling rate.
//
// GUI thread only.
#include "core/record.h"
#include "ui_baselineadjust.h"
#include "ui_datacomputeexpr.h"
#include "ui_dataspan.h"
#include "ui_ivsetparam.h"
#include "ui_samplerate.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QUrl>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QButtonGroup;
class QCompleter;
class QMenu;
class QStandardItemModel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace velmora {

class ToolDialog : public QDialog {
    Q_OBJECT
public:
    // The dialogs stand on Designer forms: after setupUi each hands the form's button box
    // (whose accepted and rejected the form connects) to adoptButtons().
    explicit ToolDialog(QWidget *parent = nullptr);

    // The parameter record of the widgets at this moment.
    virtual Record getValue() const = 0;
    // Why record cannot go to the tool, or an empty text when it can.
    virtual QString check(const Record &record) const { Q_UNUSED(record); return {}; }
    // What a cancel reports besides code 0.
    virtual std::optional<Record> cancelRecord() const { return std::nullopt; }
    // Why Cancel, Escape or the close button cannot report now (the dialog then stays
    // open and names it), or an empty text when they can.
    virtual QString cancelRefusal() const { return {}; }

    QDialogButtonBox *buttonBox = nullptr;
    QLabel *messageLabel = nullptr;

    // From the window's handler of code 1: the dialog stays open until finish() or fail().
    void hold();
    // A request is being worked on: Preview and Apply wait, Cancel stays.
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The held apply was written: the dialog closes.
    void finish();
    // The request could not be done: shows text and listens again.
    void fail(const QString &text);
    // A message line under the parameters (empty hides it).
    void showMessage(const QString &text, bool error = false);
    // Reports code 0 and closes whatever the fields hold: the window withdraws the
    // dialog for another tool.
    void withdraw();

public slots:
    void accept() override;
    void reject() override;
    // The Preview button.
    void apply();

signals:
    void applysignal(int code, const std::optional<velmora::Record> &record);

protected:
    // Takes box as the dialog's button box, wires Preview, relabels the buttons and puts
    // the message line just above the box.
    void adoptButtons(QDialogButtonBox *box);
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    virtual void retranslate();

private:
    bool checked(Record &record);
    bool held_ = false;
    bool busy_ = false;
};

} // namespace velmora

// The denoise form (denoise.ui): the method, the range, one page of fields per method
// and Apply, Cancel and Preview. Its texts keep the dialog's context "velmora::Denoise".
namespace velmora::denoise {
QString formText(const char *source, const char *disambiguation);
} // namespace velmora::denoise
// Ui_Dialog in namespace velmora::denoise (other forms have a Ui_Dialog of their own).
#include "ui_denoise.h"

namespace velmora {

class Denoise : public ToolDialog, public denoise::Ui_Dialog {
    Q_OBJECT
public:
    explicit Denoise(QWidget *parent = nullptr);

    Record getValue() const override;
    QString check(const Record &record) const override;

    // The form's box, which the tool protocol works on too.
    using denoise::Ui_Dialog::buttonBox;

protected:
    void retranslate() override;
};

} // namespace velmora

// The filter form (filter.ui): filter type, padding, the band buttons of buttonGroup
// (each with its "btype" property), the edges, the order, the range and Apply, Cancel
// and Preview. Its texts keep the dialog's context "velmora::DataFilter".
namespace velmora::filter {
QString formText(const char *source, const char *disambiguation);
} // namespace velmora::filter
#include "ui_filter.h"

namespace velmora {

class DataFilter : public ToolDialog, public filter::Ui_FDialog {
    Q_OBJECT
public:
    explicit DataFilter(QWidget *parent = nullptr);

    Record getValue() const override;
    QString check(const Record &record) const override;
    // Band edges must lie below this frequency (half the sampling rate); 0: unknown.
    void setNyquist(double nyquist) { nyquist_ = nyquist; }

    // The form's box, which the tool protocol works on too.
    using filter::Ui_FDialog::buttonBox;

protected:
    void retranslate() override;

private:
    double nyquist_ = 0;
};

class BaselineAdjust : public ToolDialog, public Ui_DialogBaseline {
    Q_OBJECT
public:
    explicit BaselineAdjust(QWidget *parent = nullptr);

    // The form's button box is the one the report protocol drives.
    using Ui_DialogBaseline::buttonBox;

    // The record, or nothing while the segment length is not a whole number.
    std::optional<Record> record() const;
    Record getValue() const override { return record().value_or(Record()); }
    QString check(const Record &record) const override;

    // "tabWidget_<family>" -> the family's page of method pages.
    std::vector<std::pair<QString, QTabWidget *>> tabdict;
    // A parameter field by object name (nullptr when there is none).
    QWidget *field(const QString &objectName) const;

    void updatefunc();
    void updatetabwidget();

    std::optional<Record> cancelRecord() const override { return record(); }
    QString cancelRefusal() const override;
    static QString segmentRefusal();

protected:
    void retranslate() override;
    // Entering What's-This mode opens the baseline library's examples page.
    bool event(QEvent *e) override;
};

} // namespace velmora

// The drop-range box's form (dropmanydata.ui), texts in the context "Dialog_dropdata".
#include "ui_dropmanydata.h"

namespace velmora {

class WaitDropdata : public QDialog, public Ui_Dialog_dropdata {
    Q_OBJECT
public:
    // title: the window title, shown as given.
    explicit WaitDropdata(const QString &title, QWidget *parent = nullptr);

    void adddataspan() { emit addsignal(true); }

public slots:
    void accept() override;
    void reject() override;

signals:
    void applysignal(bool confirmed);
    void addsignal(bool add);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();
};

// The address of a tool's help page: the setting General/<key> when it holds an http or
// https address, else the built-in page; keys "expressionhelppage" (the expression
// language's operators) and "baselinehelppage" (the baseline library's examples).
QUrl toolHelpPage(const QString &key);

// An expression over the channels of the sweep on view ("Data Eval"): "Functions",
// "Operator" and "local var" insert a name at the text cursor, the line completes names
// that contain what is typed. getValue() answers {"index": the cursor range is chosen,
// "expr": the text as typed}. Entering What's-This mode opens the expression
// language's page on its operators.
class DataEvalDia : public QDialog, public Ui_DateEvalDialog {
    Q_OBJECT
public:
    explicit DataEvalDia(QWidget *parent = nullptr, const QIcon &ico = QIcon(), QStringList localvar = {});

    std::optional<Record> getValue();
    // The record of the widgets as they stand.
    Record record() const;

    QStringList localvar;
    QStandardItemModel *compModel;
    QCompleter *linecompleter;
    QMenu *funmenu = nullptr;
    QMenu *opmenu = nullptr;
    QMenu *varmenu = nullptr;
    // The operator menu's texts, in order.
    static const QStringList &operators();

    void buildui();
    void addfunc(bool checked = false);

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();
};

// The IV curve's channels ("IV Curve"): voltage (the second name at first) and current
// (the first) of the names given, and whether the means run between the cursors.
// getValue() answers {"vch", "Ich", "dataspan"}.
class IvCurve : public QDialog, public Ui_DialogIV {
    Q_OBJECT
public:
    explicit IvCurve(QWidget *parent = nullptr, const QStringList &chns = {});

    std::optional<Record> getValue();
    Record record() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();
};

// Whole sweeps (checked at first) or only the cursor range, asked before the sweeps are
// joined. getValue() answers true for the cursor range.
class DataSelect : public QDialog, public Ui_Dialog_dataspan {
    Q_OBJECT
public:
    explicit DataSelect(QWidget *parent = nullptr);

    std::optional<bool> getValue();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();
};

// The sampling rate of the recording ("Sampling Rate"), shown as the window uses it and
// corrected by the user (a raw recording read at a rate that was not its own).
// getValue() answers the rate in Hz when the dialog was accepted.
class SampleRateDialog : public QDialog, public Ui_DialogSampleRate {
    Q_OBJECT
public:
    explicit SampleRateDialog(double rate, QWidget *parent = nullptr);

    std::optional<double> getValue();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();

    // The rate the dialog opened with, and the value its field shows for it (rounded to
    // the field's decimals, or held within its range).
    double rate_ = 0, shown_ = 0;
};

} // namespace velmora
