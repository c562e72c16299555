/*
 * Turns three drag-and-drop lists and an aggregation box into a PivotInfo. The constructor fills
 * the list of raw columns and the box, and getparm reads the target lists back as they stand, so
 * it can also be called while the dialog is open.
 */
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"

#include "velmora/widget/tablewidget/tabletool/helppages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace velmora {

const std::vector<std::pair<QString, QString>> &PivotDialog::aggfunc()
{
    // The first text is shown in the box, the second goes into the request; choosing "count" thus
    // requests "len".
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("sum"), QStringLiteral("sum")},   {QStringLiteral("mean"), QStringLiteral("mean")},
        {QStringLiteral("max"), QStringLiteral("max")},   {QStringLiteral("min"), QStringLiteral("min")},
        {QStringLiteral("count"), QStringLiteral("len")}, {QStringLiteral("std"), QStringLiteral("std")},
    };
    return table;
}

QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

PivotDialog::PivotDialog(QWidget *parent, const QStringList &col, const QIcon &ico) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("PivotDialog", "Pivot"));
    setWindowModality(Qt::NonModal);
    if (!ico.isNull()) setWindowIcon(ico);
    colnames = col;
    rawcol->addItems(colnames);
    for (const auto &[key, reduction] : aggfunc()) comboBox_aggfunc->addItem(key);
}

PivotInfo PivotDialog::getparm() const
{
    PivotInfo info{listTexts(pivotindex), listTexts(pivotcol), listTexts(pivotvalue), QString()};
    // The shown key is looked up again in the same table; if none matches, aggfunc stays an empty
    // string.
    for (const auto &[key, reduction] : aggfunc())
        if (key == comboBox_aggfunc->currentText()) info.aggfunc = reduction;
    return info;
}

std::optional<PivotInfo> PivotDialog::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

bool PivotDialog::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(tableHelpPage(QStringLiteral("reshapehelppage")));
    // The base class still gets the event, so What's This mode starts besides the page opening.
    return QDialog::event(event);
}

} // namespace velmora
