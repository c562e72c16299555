#pragma once
// The infinite span dialog (velmora.apps.visualization.figureeditwidget.mpltool
// .infspanparam): the record of a reference span before the figure window adds it.
#include "core/record.h"

#include "ui_infspanwindow.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

// {"spantype": "vspan"|"hspan", "xmin", "xmax", "ymin", "ymax"}; the pair across the
// span is a fraction of the axes (0 to 1), the other one data.
class InfinitySpanparm : public QDialog, public Ui_InfSpanForm {
    Q_OBJECT
public:
    explicit InfinitySpanparm(QWidget *parent = nullptr);
    Record getparm() const;
    // Runs the dialog: the record on OK, none otherwise; the static form on a new
    // dialog over parent.
    std::optional<Record> getValue();
    static std::optional<Record> getValue(QWidget *parent);

private:
    void updateui();
};

} // namespace velmora::figureeditwidget
