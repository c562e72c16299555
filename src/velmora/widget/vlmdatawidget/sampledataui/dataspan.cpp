/*
 * Lays out a small dialog that offers two data ranges as radio buttons over OK and Cancel. setupUi
 * fills the form's pointers, presets the full trace, sets the texts through retranslateUi and
 * connects the buttons last. The dialog passed in owns the widgets, so the pointers hold only
 * while it lives.
 */
#include "velmora/widget/vlmdatawidget/sampledataui/dataspan.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

void Ui_Dialog_dataspan::setupUi(QDialog *Dialog_dataspan)
{
    if (Dialog_dataspan->objectName().isEmpty())
        Dialog_dataspan->setObjectName(QStringLiteral("Dialog_dataspan"));
    Dialog_dataspan->resize(294, 101);
    Dialog_dataspan->setMaximumSize(345, 110);
    verticalLayout = new QVBoxLayout(Dialog_dataspan);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label_15 = new QLabel(Dialog_dataspan);
    label_15->setObjectName(QStringLiteral("label_15"));
    // Only the width is capped here: 80 plus twice 120 for the radio buttons is 320, leaving 25 of
    // the dialog's maximum 345 for margins and gaps.
    label_15->setMaximumSize(80, 16777215);
    label_15->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(label_15, 0, 0, 1, 1);
    radioButton = new QRadioButton(Dialog_dataspan);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setMinimumSize(0, 25);
    radioButton->setMaximumSize(120, 25);
    gridLayout->addWidget(radioButton, 0, 1, 1, 1);
    radioButton_2 = new QRadioButton(Dialog_dataspan);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setMinimumSize(0, 25);
    radioButton_2->setMaximumSize(120, 25);
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // start with one choice set. It happens before any slot is connected by name, so such a slot
    // does not see the preset.
    radioButton_2->setChecked(true);
    gridLayout->addWidget(radioButton_2, 0, 2, 1, 1);
    verticalLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(Dialog_dataspan);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(Dialog_dataspan);
    // accept and reject are virtual, so a dialog class that overrides them gets its own version
    // called.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, Dialog_dataspan, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, Dialog_dataspan, &QDialog::reject);
    QMetaObject::connectSlotsByName(Dialog_dataspan);
}

// Run by setupUi once the widgets exist; a later call renews the texts and leaves the chosen range
// as it is.
void Ui_Dialog_dataspan::retranslateUi(QDialog *Dialog_dataspan)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Dialog_dataspan", text); };
    Dialog_dataspan->setWindowTitle(tr("Dialog"));
    label_15->setText(tr("Data Range:"));
    radioButton->setText(tr("between curose"));
    radioButton_2->setText(tr("Full Trace"));
}

} // namespace velmora
