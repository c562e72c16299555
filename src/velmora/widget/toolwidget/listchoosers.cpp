/*
 * Fills the list once at construction and reads the choice after a modal exec(); if the list is
 * empty, OK gives an empty string, not nullopt.
 */
#include "velmora/widget/toolwidget/listchoosers.h"

#include <QCoreApplication>

namespace velmora {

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
