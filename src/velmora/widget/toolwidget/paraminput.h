#pragma once
// The analysis parameter dialog (velmora.widget.toolwidget.paraminput): the modal
// "Nanopore Analysis" dialog in which the user picks an event-analysis model and its
// settings, and the parameter record it returns.
//
// - The form (sampledataui/paramZipDlg.ui, class Ui_ParmDialog) holds the pre-processing
//   group, the data range, the model and level group and the "Advanced" group (texts
//   under the context "ParmDialog").
// - ParamInput fills it from the previous record (or a level pair), shows and enables
//   only the fields the chosen model reads, keeps the Savitzky-Golay window odd, and on
//   OK checks the input before it closes: a polynomial order that is not below the
//   window length, or a field the chosen model cannot take (NaN, infinite, 0 where it
//   needs more: stepreply::parameterProblem), keeps the dialog open with a message
//   under the fields that names the field.
// - The caller names the models it can run; no other model is offered, and a model that
//   takes downward events only gets the direction "Downward" with the choice disabled.
//
// GUI thread only.
#include "core/record.h"
#include "ui_paramZipDlg.h"

#include <QDialog>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>


namespace velmora {

// The eleven model names in dialog order: the nine analysis models of the engine, then
// "cutsignal" and "manual", which the callers handle themselves.
const QStringList &analysisModelNames();
// The low-pass choices, label to cut-off frequency in hertz, in order.
const std::vector<std::pair<QString, double>> &cutoffFrequencies();
// The models that take upward events too; the others analyse downward events only.
bool modelTakesUpward(const QString &model);

// A number field that takes no group separator: one typed or pasted is dropped at once.
// A spin box reads the separator and skips it, so "0,5" stood in an English field (and
// "0.5" in a German one) while its value was 5.
void refuseGroupSeparators(QAbstractSpinBox *box);
// The same for a line edit of whole numbers: a QIntValidator lets "1,024" stand, which
// no reading of a whole number takes.
void refuseGroupSeparators(QLineEdit *edit);

class ParamInput : public QDialog, public Ui_ParmDialog {
    Q_OBJECT
public:
    // tempparm: the record of the previous run (it wins over initlevel); initlevel: the
    // pair (baseline, threshold); offered: the models the caller can run, in dialog
    // order (empty: all eleven). KeyError for a previous record that lacks a key,
    // ValueError for one whose model is none of the eleven.
    explicit ParamInput(QWidget *parent = nullptr, const std::optional<Record> &tempparm = std::nullopt,
                        const std::optional<std::pair<double, double>> &initlevel = std::nullopt,
                        const QStringList &offered = QStringList());

    QStringList modeltext;   // the models in the combo, in order

    // Runs the dialog modally: (true, the new record) on OK, (false, nothing) otherwise.
    std::pair<bool, std::optional<Record>> getValue();
    // The record the widgets hold now.
    Record getInput() const;
    void autosetup(double baseline, double threhold);
    void setwidgetmodel();
    void updatezise();
    void checkinput();
    // Empty when the input may be accepted, else what is wrong.
    QString inputProblem() const;

    QLabel *label_problem = nullptr;   // the message of a refused OK

public slots:
    void accept() override;

signals:
    void dialogSignel(bool, const velmora::Record &);

private:
    void _setModel(const QStringList &offered);
    void _initInput(const Record &parm);
    // Sets a field from a record or level value; one it cannot hold (NaN, infinite)
    // is kept aside under its record key and checked on OK until the field is edited.
    void setField(QDoubleSpinBox *box, const char *key, double value);
    void showProblem(const QString &problem);
    // The height at which no shown group is squeezed under its fields.
    int neededHeight() const;

    std::map<QString, double> unheldValues_;
};

} // namespace velmora
