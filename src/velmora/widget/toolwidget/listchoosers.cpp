#include "velmora/widget/toolwidget/listchoosers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>

namespace velmora {

namespace listchooser {

void Ui_Dialog::setupUi(QDialog *Dialog)
{
    if (Dialog->objectName().isEmpty())
        Dialog->setObjectName(QStringLiteral("Dialog"));
    Dialog->resize(250, 130);
    Dialog->setMinimumSize(QSize(250, 130));
    Dialog->setMaximumSize(QSize(250, 130));
    label = new QLabel(Dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(60, 20, 101, 16));
    comboBox_2 = new QComboBox(Dialog);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    comboBox_2->setGeometry(QRect(60, 50, 100, 25));
    comboBox_2->setMinimumSize(QSize(100, 25));
    comboBox_2->setMaximumSize(QSize(100, 25));
    buttonBox = new QDialogButtonBox(Dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(QRect(10, 90, 197, 30));
    buttonBox->setMinimumSize(QSize(0, 30));
    buttonBox->setMaximumSize(QSize(16777215, 30));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    retranslateUi(Dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog *Dialog)
{
    Dialog->setWindowTitle(QCoreApplication::translate("Dialog", "Dialog"));
    label->setText(QCoreApplication::translate("Dialog", "Reference Sheet"));
}

} // namespace listchooser

ListChooser::ListChooser(const QStringList &sheets, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("ListChooser", "Set Reference"));
    setWindowModality(Qt::NonModal);
    comboBox_2->addItems(sheets);
}

std::optional<QString> ListChooser::getValue()
{
    if (exec() == QDialog::Accepted)
        return comboBox_2->currentText();
    return std::nullopt;
}

} // namespace velmora
