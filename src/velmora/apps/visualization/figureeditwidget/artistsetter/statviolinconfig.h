#pragma once
// The settings dialog of the statistical violin figure
// (velmora.apps.visualization.figureeditwidget.artistsetter.statviolinconfig), "ViolinChart
// Editer" on its form (statviolineditor.ui). It is handed [labels shown, column keys]
// (the last pair "None"/null: no column) and returns, on OK, the 15 keywords of the
// violin plot: x, y, hue (the label shown, null for "None"), bw, cut, scale,
// scale_hue, gridsize, width, inner (null for "None"), split, dodge, color, palette,
// saturation. The three number fields are read as they stand: an empty or unreadable
// one raises ValueError. GUI thread only; the dialog is modal.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"

#include "core/record.h"

#include "ui_statviolineditor.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

class StatViolinEditor : public QDialog, public Ui_snsviolinedit {
    Q_OBJECT
public:
    // parent is not the dialog's owner: the dialog is a window of its own.
    // violinconfig: a pair of lists of equal length; TypeError otherwise.
    StatViolinEditor(QWidget *parent, const List &violinconfig);

    List datalist;
    ColorLayout *color = nullptr;

    // The column key of a label shown; KeyError for a label not offered.
    Value getcolumn(const QString &index) const;
    bool isunivariate() const;
    void updateunivariate();
    Record readsetting() const;
    void applytoall();
    // Runs the dialog: the keywords on OK, nothing otherwise.
    std::optional<Record> getValue();

signals:
    void applyall(const velmora::Record &setting);

private:
    void _initcontrol();
};

} // namespace velmora::figureeditwidget
