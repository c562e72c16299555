#pragma once
// The pivot dialog (velmora.widget.tablewidget.tabletool.pivotpanel): the sheet's long
// names in one list, dragged into the pivot's index, column and value lists, and one
// of six aggregations.
#include "velmora/widget/tablewidget/derivedcommand.h"

#include "ui_frampivot.h"

#include <QDialog>
#include <QIcon>

#include <optional>

namespace velmora {

class PivotDialog : public QDialog, public Ui_Dialogframpivot {
    Q_OBJECT
public:
    // The aggregations offered, in order, with the reduction each stands for ("count"
    // counts a group's entries, empty ones included).
    static const std::vector<std::pair<QString, QString>> &aggfunc();

    PivotDialog(QWidget *parent = nullptr, const QStringList &col = {}, const QIcon &ico = QIcon());
    // The choice the lists and the aggregation box show now (empty lists stay empty).
    PivotInfo getparm() const;
    std::optional<PivotInfo> getValue();

    QStringList colnames;

protected:
    bool event(QEvent *event) override;
};

// The texts of a list's items, top to bottom.
QStringList listTexts(const QListWidget *list);

} // namespace velmora
