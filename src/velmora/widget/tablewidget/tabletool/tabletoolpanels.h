#pragma once
// Table tool dialogs (velmora.widget.tablewidget.tabletool.tabletoolpanels): the new
// sheet dialog SynthesizeData. The user chooses an empty sheet of rows x cols or one
// filled with an evenly spaced series, powers of a base, or standard normal numbers.
// The sample-table choices stay disabled: the program carries no sample tables yet.
#include "frame/dataframe.h"

#include "ui_synthesizedata.h"

#include <QDialog>

#include <optional>

namespace velmora {

// What the dialog hands back: mode "empty" with cols and rows, or "generation" with
// the values (rows x cols, float64).
struct GenerateParm {
    QString mode;
    int cols = 0;
    int rows = 0;
    std::optional<frame::DataFrame> data;
};

class SynthesizeData : public QDialog, public Ui_Dialog_generate_table {
    Q_OBJECT
public:
    // Generated sheets above this many cells are refused with a message.
    static constexpr qint64 kMaxCells = 100'000'000;

    explicit SynthesizeData(QWidget *parent = nullptr);
    void updateui(QAbstractButton *btn);
    // Runs the dialog; nothing when it is cancelled.
    std::optional<GenerateParm> getValue();
    // The record for the present choices (what OK gives). ValueError for a generated
    // sheet above kMaxCells cells.
    GenerateParm result() const;
};

} // namespace velmora
