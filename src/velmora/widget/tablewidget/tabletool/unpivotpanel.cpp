/*
 * Lets the user sort column names into two lists and returns both as one UnpivotInfo; getValue()
 * runs the dialog and reads the lists through getparm() only after OK.
 */
#include "velmora/widget/tablewidget/tabletool/unpivotpanel.h"

#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"

#include "velmora/widget/tablewidget/tabletool/helppages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace velmora {

UnPivotDialog::UnPivotDialog(QWidget *parent, const QStringList &col, const QIcon &ico) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("UnPivotDialog", "UnPivot"));
    setWindowModality(Qt::NonModal);
    if (!ico.isNull()) setWindowIcon(ico);
    colnames = col;
    rawcol->addItems(colnames);
}

// Filled by position: the identifier list must come first, the value list second.
UnpivotInfo UnPivotDialog::getparm() const { return {listTexts(idvars), listTexts(valuevars)}; }

std::optional<UnpivotInfo> UnPivotDialog::getValue()
{
    // exec() blocks and shows the dialog modally despite the NonModal set in the constructor.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

bool UnPivotDialog::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(tableHelpPage(QStringLiteral("reshapehelppage")));
    // The base class still gets the event, so What's This mode starts as usual.
    return QDialog::event(event);
}

} // namespace velmora
