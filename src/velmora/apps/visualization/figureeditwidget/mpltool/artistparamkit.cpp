/*
 * Asks for three box plot options in a modal run and turns the widgets' state into a record only
 * when the user accepts.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"

#include <QCoreApplication>

namespace velmora::figureeditwidget {

GetboxInitParm::GetboxInitParm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("GetboxInitParm", "Set Plot InitParm"));
    orientation->setCurrentIndex(1);   // vertical
    setWindowModality(Qt::NonModal);
}

Record GetboxInitParm::value() const
{
    // Index 1 of the orientation box, the constructor's preset, gives vert true; another index, or
    // no selection (-1), gives false.
    return Record{{QStringLiteral("notch"), notch->isChecked()},
                  {QStringLiteral("showmeans"), showmeans->isChecked()},
                  {QStringLiteral("vert"), orientation->currentIndex() == 1}};
}

std::optional<Record> GetboxInitParm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return value();
}

} // namespace velmora::figureeditwidget
