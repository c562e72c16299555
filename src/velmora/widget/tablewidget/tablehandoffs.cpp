// Sheets that the main window hands to an open table window: curve-fit and clustering
// results and values from the console, each added by one undo command.
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include <QCoreApplication>

namespace velmora {

Addnewsheetfromclustercommand::Addnewsheetfromclustercommand(VlmTablePanel *table_, const QString &name, VlmArray sheet)
    : Addsheetwithallinfocommand(table_, name, std::move(sheet))
{
    setText(QString::fromUtf8(QT_TRANSLATE_NOOP("VlmTablePanel", "add cluster sheet")));
}

Addcurvefitsheetcommand::Addcurvefitsheetcommand(VlmTablePanel *table_, const QString &name, VlmArray newdf)
    : Addsheetwithallinfocommand(table_, name, std::move(newdf))
{
    setText(QString::fromUtf8(QT_TRANSLATE_NOOP("VlmTablePanel", "add fit sheet")));
}

void VlmTablePanel::addcurvefitsheet(const QString &newsheetname, VlmArray newdf)
{
    pushCommand(new Addsheetwithallinfocommand(this, newsheetname, std::move(newdf)));
}

void VlmTablePanel::addclustersheet(std::pair<QString, VlmArray> result)
{
    pushCommand(new Addnewsheetfromclustercommand(this, result.first, std::move(result.second)));
}

void VlmTablePanel::addsheetfromIPython(const frame::DataFrame &data)
{
    // A copy: the console's frame and the new sheet do not change each other.
    pushCommand(new AddDataSheet(this, data.copy(true)));
}

} // namespace velmora
