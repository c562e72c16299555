#pragma once
// The box-plot set-up dialog "Set Plot InitParm" (velmora.apps.visualization.
// figureeditwidget.mpltool.artistparamkit, GetboxInitParm) on its form
// (boxchartinit.h): getValue() runs it and gives {"notch", "showmeans", "vert"}, three
// booleans, on OK (vert false while "horizontal" is chosen) and nothing otherwise.
// GUI thread only.
#include "core/record.h"

#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/boxchartinit.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

class GetboxInitParm : public QDialog, public Ui_BoxChartInitForm {
    Q_OBJECT
public:
    explicit GetboxInitParm(QWidget *parent = nullptr);
    std::optional<Record> getValue();
};

} // namespace velmora::figureeditwidget
