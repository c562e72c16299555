#pragma once
// The unpivot dialog (velmora.widget.tablewidget.tabletool.unpivotpanel): the sheet's
// long names in one list, dragged into the identifier and the value lists.
#include "velmora/widget/tablewidget/derivedcommand.h"

#include "ui_framunpivot.h"

#include <QDialog>
#include <QIcon>

#include <optional>

namespace velmora {

class UnPivotDialog : public QDialog, public Ui_Dialogframunpivot {
    Q_OBJECT
public:
    UnPivotDialog(QWidget *parent = nullptr, const QStringList &col = {}, const QIcon &ico = QIcon());
    UnpivotInfo getparm() const;
    std::optional<UnpivotInfo> getValue();

    QStringList colnames;

protected:
    bool event(QEvent *event) override;
};

} // namespace velmora
