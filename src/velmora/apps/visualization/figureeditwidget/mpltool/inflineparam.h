#pragma once
// The infinite line dialog (velmora.apps.visualization.figureeditwidget.mpltool
// .inflineparam): the record of a reference line before the figure window adds it.
#include "core/record.h"

#include "ui_infinitylinewindow.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

// {"linetype": "VLine"|"HLine", "pos", "min", "max"} or
// {"linetype": "slopeline", "tansform", "by", "xy1", "slope" | "xy2"}.
class InfinityLineparm : public QDialog, public Ui_InfinityLineForm {
    Q_OBJECT
public:
    explicit InfinityLineparm(QWidget *parent = nullptr);
    Record getparm() const;
    // Runs the dialog: the record on OK, none otherwise; the static form on a new
    // dialog over parent.
    std::optional<Record> getValue();
    static std::optional<Record> getValue(QWidget *parent);
    // OK with a line through two equal points says so and stays open.
    void accept() override;

private:
    void updatetab();
    void updatelabel();
};

} // namespace velmora::figureeditwidget
