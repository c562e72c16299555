/*
 * Builds the widgets of an expression dialog on a QDialog the caller passes in and hands their
 * pointers back through the form's members. setupUi creates and places everything, then calls
 * retranslateUi for the texts and wires the signals last. The widgets are children of the dialog,
 * so Qt deletes them with it and the form's pointers dangle from then on.
 */
#include "velmora/widget/vlmdatawidget/sampledataui/datacomputeexpr.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

void Ui_DateEvalDialog::setupUi(QDialog *DateEvalDialog)
{
    // A name the caller has already given the dialog is kept.
    if (DateEvalDialog->objectName().isEmpty())
        DateEvalDialog->setObjectName(QStringLiteral("DateEvalDialog"));
    DateEvalDialog->resize(385, 162);
    DateEvalDialog->setMinimumSize(385, 162);
    // With the minimum above, the user can resize by only 5 pixels in width and 8 in height.
    DateEvalDialog->setMaximumSize(390, 170);
    verticalLayout = new QVBoxLayout(DateEvalDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    // A positive maxWidth also pins the height to 25; 0 leaves the widget's size limits alone, as
    // for label_2. 16777215 is Qt's own widget maximum, so it leaves the width unbounded.
    auto place = [&](QWidget *w, const char *name, int maxWidth, int row, int col, int colspan) {
        w->setObjectName(QString::fromLatin1(name));
        if (maxWidth > 0) {
            w->setMinimumSize(0, 25);
            w->setMaximumSize(maxWidth, 25);
        }
        gridLayout->addWidget(w, row, col, 1, colspan);
    };
    // Widgets are created out of grid order, and Qt's default tab order follows creation, not the
    // row and column.
    pbt_operate = new QPushButton(DateEvalDialog);
    place(pbt_operate, "pbt_operate", 200, 3, 1, 1);
    pbt_func = new QPushButton(DateEvalDialog);
    place(pbt_func, "pbt_func", 16777215, 3, 2, 1);
    radioButton_incursor = new QRadioButton(DateEvalDialog);
    place(radioButton_incursor, "radioButton_incursor", 16777215, 1, 1, 1);
    lineEdit_expr = new QLineEdit(DateEvalDialog);
    place(lineEdit_expr, "lineEdit_expr", 16777215, 2, 1, 2);
    label = new QLabel(DateEvalDialog);
    label->setAlignment(Qt::AlignCenter);
    place(label, "label", 16777215, 2, 0, 1);
    radioButton_fulltrace = new QRadioButton(DateEvalDialog);
    place(radioButton_fulltrace, "radioButton_fulltrace", 16777215, 1, 2, 1);
    label_2 = new QLabel(DateEvalDialog);
    label_2->setAlignment(Qt::AlignCenter);
    place(label_2, "label_2", 0, 1, 0, 1);
    pbt_localvar = new QPushButton(DateEvalDialog);
    place(pbt_localvar, "pbt_localvar", 200, 3, 0, 1);
    verticalLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(DateEvalDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(DateEvalDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, DateEvalDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, DateEvalDialog, &QDialog::reject);
    // Matches slots named on_object_signal to child object names, so it has to come after every
    // setObjectName.
    QMetaObject::connectSlotsByName(DateEvalDialog);
}

// Needs the pointers setupUi fills; it sets texts only, so it can run again after a change of
// language.
void Ui_DateEvalDialog::retranslateUi(QDialog *DateEvalDialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("DateEvalDialog", text); };
    DateEvalDialog->setWindowTitle(tr("Dialog"));
    pbt_operate->setText(tr("Operator"));
    pbt_func->setText(tr("Functions"));
    radioButton_incursor->setText(tr("In cursor"));
    label->setText(tr("expression"));
    radioButton_fulltrace->setText(tr("Full trace"));
    label_2->setText(tr("dataSpan"));
    pbt_localvar->setText(tr("local var"));
}

} // namespace velmora
