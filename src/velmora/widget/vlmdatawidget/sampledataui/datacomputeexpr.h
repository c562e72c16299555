#pragma once
// The form of the expression evaluation dialog
// (velmora.widget.vlmdatawidget.sampledataui.datacomputeexpr): the range choice, the
// expression line and the three menu buttons (channels, operators, functions) in a
// grid over OK and Cancel. Texts in the context "DateEvalDialog".
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace velmora {

class Ui_DateEvalDialog {
public:
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QPushButton *pbt_operate;
    QPushButton *pbt_func;
    QRadioButton *radioButton_incursor;
    QLineEdit *lineEdit_expr;
    QLabel *label;
    QRadioButton *radioButton_fulltrace;
    QLabel *label_2;
    QPushButton *pbt_localvar;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *DateEvalDialog);
    void retranslateUi(QDialog *DateEvalDialog);
};

} // namespace velmora
