#pragma once
// The dialogs of the figure window's overlays: the text dialog on a new text, the
// infinite line dialog and the span dialog. Each returns the record its element kind
// draws (artistobj.h) when accepted, none when cancelled.
#include "core/record.h"

#include "ui_infinitylinewindow.h"
#include "ui_infspanwindow.h"

#include <QDialog>

#include <optional>

namespace velmora::vlmfig {

// The text dialog (drawtextset.h) on a new text clicked at the figure-fraction
// point: the dialog record {"model", "eventsite", "value"} when confirmed.
std::optional<Record> askText(QWidget *parent, std::pair<double, double> point);

// An infinite line: {"linetype": "VLine"|"HLine", "pos", "min", "max"} or
// {"linetype": "slopeline", "tansform", "by", "xy1", "slope" | "xy2"}.
class InfLineDialog : public QDialog, public Ui_InfinityLineForm {
    Q_OBJECT
public:
    explicit InfLineDialog(QWidget *parent = nullptr);
    Record getparm() const;
    static std::optional<Record> getValue(QWidget *parent);
    // OK with a line through two equal points says so and stays open.
    void accept() override;

private:
    void updatetab();
    void updatelabel();
};

// An infinite span: {"spantype": "vspan"|"hspan", "xmin", "xmax", "ymin", "ymax"}; the
// pair across the span is a fraction of the axes (0 to 1), the other one data.
class InfSpanDialog : public QDialog, public Ui_InfSpanForm {
    Q_OBJECT
public:
    explicit InfSpanDialog(QWidget *parent = nullptr);
    Record getparm() const;
    static std::optional<Record> getValue(QWidget *parent);

private:
    void updateui();
};

} // namespace velmora::vlmfig
