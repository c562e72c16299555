#pragma once
// The form of the range choice asked before sweeps are joined
// (velmora.widget.vlmdatawidget.sampledataui.dataspan): "Data Range:" with the choices
// between the cursors and the whole trace (checked) over OK and Cancel. Texts in the
// context "Dialog_dataspan".
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace velmora {

class Ui_Dialog_dataspan {
public:
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QLabel *label_15;
    QRadioButton *radioButton;     // between the cursors
    QRadioButton *radioButton_2;   // the whole trace (checked)
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *Dialog_dataspan);
    void retranslateUi(QDialog *Dialog_dataspan);
};

} // namespace velmora
