#pragma once
// Pie figures (figure type "Pie"): one pie per Y column, labelled by its X column (one
// X serves every Y; surplus X columns are not drawn), each on an axes of a grid whose
// column count is asked for two or more pies. Before anything is drawn the pie options
// are asked once for the whole figure (GetPieInitParm: the explode list, one entry
// per value of the first Y column, the percentage format and distance, shadow,
// normalisation, label distance, start angle, radius); Cancel draws nothing
// ("Cancel plot"). Each pie takes the explode list sized to its own wedges (entries
// wedge by wedge, missing ones 0, surplus ones dropped). A reopened figure asks
// nothing: the options are in its elements.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "core/record.h"
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/editorforms.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace velmora::figureeditwidget {
class ListTableEditor;
}

namespace velmora::vlmfig {

class GetPieInitParm : public QDialog, public piechartIniteditor::Ui_Dialog {
    Q_OBJECT
public:
    explicit GetPieInitParm(QWidget *parent = nullptr, int dim = 0);
    // Runs the dialog: the options when accepted, none otherwise.
    std::optional<Record> getValue();
    // The options the dialog shows.
    Record value() const;
    void updateUI();

    figureeditwidget::ListTableEditor *explodlist = nullptr;
};

class PieChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit PieChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;

    // How the pie options are asked (parent, wedge count): the options, none when
    // cancelled. The default runs GetPieInitParm; tests replace it.
    using OptionsAsk = std::function<std::optional<Record>(QWidget *, int)>;
    static OptionsAsk &askOptions();
};

} // namespace velmora::vlmfig
