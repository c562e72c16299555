#pragma once
// The set-up dialogs of matrix plots (velmora.apps.visualization.figureeditwidget.
// mpltool.heatmapparam) on the heatmap form (heatmapdlg.h), in the theme's style:
// - HeatmapParam "Heatmap Init": {"xlabel": "Header" | "Name" | "First Row" | "None",
//   "ylabel": "RowIndex" | "First Column", "annot": bool, "fmt": text as typed};
// - Coloemeshparm "Colormesh Init": the same, "xlabel" "None" at first, and "trs" (the
//   matrix transposed) last; its captions swap while "transpose" is checked.
// The values are the lists' own texts in every language. getValue() runs the dialog:
// the record on OK, nothing otherwise. The heat map's OK refuses a cell format that
// cannot write a number, saying so, and the dialog stays open. GUI thread only.
#include "core/record.h"

#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/heatmapdlg.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

class HeatmapParam : public QDialog, public Ui_heatmapDlglog {
    Q_OBJECT
public:
    explicit HeatmapParam(QWidget *parent = nullptr);

    virtual Record getparm() const;
    std::optional<Record> getValue();
    void accept() override;

protected:
    HeatmapParam(const QString &title, QWidget *parent);

private:
    bool checksFormat_ = false;   // the heat map writes its cells with "fmt"
};

class Coloemeshparm : public HeatmapParam {
    Q_OBJECT
public:
    explicit Coloemeshparm(QWidget *parent = nullptr);

    Record getparm() const override;
    void updatelabel();
};

} // namespace velmora::figureeditwidget
