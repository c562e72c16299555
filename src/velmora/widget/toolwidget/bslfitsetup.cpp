/*
 * Reads the four fields only after an accepted exec(), which runs the dialog modally even though
 * the constructor sets it non-modal.
 */
#include "velmora/widget/toolwidget/bslfitsetup.h"

#include <QCoreApplication>

namespace velmora {

BslfitSet::BslfitSet(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("BslfitSet", "Baseline correct"));
    setWindowModality(Qt::NonModal);
}

std::optional<BslfitSet::Settings> BslfitSet::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Settings{spinBox->value(), doubleSpinBox->value(), spinBox_2->value(), comboBox->currentIndex()};
}

} // namespace velmora
