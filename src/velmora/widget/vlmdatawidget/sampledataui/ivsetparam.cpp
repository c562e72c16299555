/*
 * Builds the form of the IV dialog: a grid with one combo for the voltage channel, one for the
 * current channel and two range choices, above centred OK and Cancel buttons. setupUi() creates
 * the widgets once and calls retranslateUi() near its end; the latter alone can run again after a
 * change of language. The combos are left empty here, for the dialog that owns the form to fill.
 */
#include "velmora/widget/vlmdatawidget/sampledataui/ivsetparam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

void Ui_DialogIV::setupUi(QDialog *DialogIV)
{
    if (DialogIV->objectName().isEmpty())
        DialogIV->setObjectName(QStringLiteral("DialogIV"));
    DialogIV->resize(321, 139);
    verticalLayout = new QVBoxLayout(DialogIV);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Names a widget and puts it in one grid cell with a minimum height of 25. The names have to
    // be set before connectSlotsByName() runs below, as it matches slots by object name.
    auto place = [&](QWidget *w, const char *name, int row, int col) {
        w->setObjectName(QString::fromLatin1(name));
        w->setMinimumSize(0, 25);
        gridLayout->addWidget(w, row, col, 1, 1);
    };
    label_2 = new QLabel(DialogIV);
    place(label_2, "label_2", 0, 0);
    comboBox_vols = new QComboBox(DialogIV);
    place(comboBox_vols, "comboBox_vols", 0, 1);
    label = new QLabel(DialogIV);
    place(label, "label", 1, 0);
    comboBox_curr = new QComboBox(DialogIV);
    place(comboBox_curr, "comboBox_curr", 1, 1);
    radioButton = new QRadioButton(DialogIV);
    radioButton->setChecked(true);
    place(radioButton, "radioButton", 2, 0);
    radioButton_2 = new QRadioButton(DialogIV);
    place(radioButton_2, "radioButton_2", 2, 1);
    verticalLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(DialogIV);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(DialogIV);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, DialogIV, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, DialogIV, &QDialog::reject);
    QMetaObject::connectSlotsByName(DialogIV);
}

// Sets the window title to the form's plain "Dialog", so a dialog with a title of its own has to
// set it again after each call.
void Ui_DialogIV::retranslateUi(QDialog *DialogIV)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("DialogIV", text); };
    DialogIV->setWindowTitle(tr("Dialog"));
    label_2->setText(tr("Voltage Channel"));
    label->setText(tr("Curent Channel"));
    radioButton->setText(tr("between Curose"));
    radioButton_2->setText(tr("Full Trace"));
}

} // namespace velmora
