#pragma once
// The analysis parameter dialog (velmora.widget.toolwidget.paraminput): the modal
// "Nanopore Analysis" dialog in which the user picks an event-analysis model and its
// settings, and the parameter record it returns.
//
// - Ui_ParmDialog builds the form: the pre-processing group, the data range, the
//   model and level group and the "Advanced" group (texts under the context
//   "ParmDialog").
// - ParamInput fills it from the previous record (or a level pair), shows and enables
//   only the fields the chosen model reads, keeps the Savitzky-Golay window odd, and on
//   OK checks the input before it closes: a polynomial order that is not below the
//   window length keeps the dialog open with a message under the fields.
// - The caller names the models it can run; no other model is offered, and a model that
//   takes downward events only gets the direction "Downward" with the choice disabled.
//
// GUI thread only.
#include "core/record.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace velmora {

// The eleven model names in dialog order: the nine analysis models of the engine, then
// "cutsignal" and "manual", which the callers handle themselves.
const QStringList &analysisModelNames();
// The low-pass choices, label to cut-off frequency in hertz, in order.
const std::vector<std::pair<QString, double>> &cutoffFrequencies();
// The models that take upward events too; the others analyse downward events only.
bool modelTakesUpward(const QString &model);

// The form of the dialog; one member per widget, named by its object name.
class Ui_ParmDialog {
public:
    QVBoxLayout *verticalLayout_4;
    QFrame *frameS1;
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QGridLayout *gridLayout;
    QCheckBox *checkBox_wavelets;
    QCheckBox *checkBox_issavgolfilter;
    QCheckBox *checkBox_isFilter;
    QCheckBox *checkBox_resampling;
    QComboBox *comboBox_filterNum;
    QGridLayout *gridLayout_4;
    QLabel *label_3;
    QLabel *label_2;
    QSpinBox *sf_wl;
    QSpinBox *sf_po;
    QFrame *frame;
    QRadioButton *radioButton_fulltrace;
    QRadioButton *radioButton_incursor;
    QLabel *label_4;
    QFrame *frameS2;
    QVBoxLayout *verticalLayout_2;
    QLabel *label_7;
    QFrame *line_2;
    QGridLayout *gridLayout_2;
    QDoubleSpinBox *doubleSpinBox_fluctuation;
    QComboBox *comboBox_model;
    QDoubleSpinBox *doubleSpinBox_baseline;
    QLabel *label_threhold;
    QLabel *label_fluctuation2;
    QDoubleSpinBox *doubleSpinBox_fluctuation2;
    QLabel *label_fluctuation;
    QLabel *label_direction;
    QLabel *label_baseline;
    QDoubleSpinBox *doubleSpinBox_Threhold;
    QLabel *label_model;
    QComboBox *comboBox_signalDirection;
    QDoubleSpinBox *doubleSpinBox_ignortime;
    QLabel *label_direction_2;
    QFrame *frameS3;
    QVBoxLayout *verticalLayout_3;
    QLabel *label_11;
    QFrame *line_3;
    QGridLayout *gridLayout_3;
    QLabel *label_stopdiff;
    QSpinBox *spinBox_StopNum;
    QLabel *label_baselinenum;
    QLabel *label_clusternum;
    QSpinBox *spinBox_BaseNum;
    QLabel *label_kernelsize;
    QLabel *label_stopnum;
    QSpinBox *spinBox_Sigma;
    QSpinBox *spinBox_KernelSize;
    QDoubleSpinBox *doubleSpinBox_StopDiff;
    QLabel *label_sigma;
    QSpinBox *spinBox_ClusterNum;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *ParmDialog);
    void retranslateUi(QDialog *ParmDialog);
};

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
};

} // namespace velmora
