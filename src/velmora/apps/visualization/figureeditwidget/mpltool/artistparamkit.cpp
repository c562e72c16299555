#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"

#include <QCoreApplication>

namespace velmora::figureeditwidget {

GetboxInitParm::GetboxInitParm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("GetboxInitParm", "Set Plot InitParm"));
    setWindowModality(Qt::NonModal);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<Record> GetboxInitParm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Record{{QStringLiteral("notch"), checkBox->isChecked()},
                  {QStringLiteral("showmeans"), checkBox_2->isChecked()},
                  {QStringLiteral("vert"), radioButton->isChecked()}};
}

} // namespace velmora::figureeditwidget
