#pragma once
// The form of the IV-curve dialog (velmora.widget.vlmdatawidget.sampledataui.
// ivsetparam): the voltage and current channel combos and the averaging range over OK
// and Cancel. Texts in the context "DialogIV".
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace velmora {

class Ui_DialogIV {
public:
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QLabel *label_2;
    QComboBox *comboBox_vols;
    QLabel *label;
    QComboBox *comboBox_curr;
    QRadioButton *radioButton;     // between the cursors (checked)
    QRadioButton *radioButton_2;   // the whole trace
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *DialogIV);
    void retranslateUi(QDialog *DialogIV);
};

} // namespace velmora
