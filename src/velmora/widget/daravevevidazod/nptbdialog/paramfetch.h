#pragma once
// The second analysis-parameter form (velmora.widget.daravevevidazod.nptbdialog.paramfetch):
// the pre-processing, general-setup and advanced groups of the analysis parameters and an
// OK/Cancel box, without a data-range group; texts under the context "Dialog". The form
// builds and names the widgets only: it fills no model list and checks no value.
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace velmora::paramfetch {

class Ui_Dialog {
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

    void setupUi(QDialog *Dialog);
    void retranslateUi(QDialog *Dialog);
};
} // namespace velmora::paramfetch
