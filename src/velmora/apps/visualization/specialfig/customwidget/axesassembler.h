#pragma once
// The axes wizard (velmora.apps.visualization.specialfig.customwidget.axesassembler):
// the four pages in which the user lays out the axes of a custom grid figure before it
// is drawn (form Ui_Wizard, texts in the context "Wizard"):
//   0 the figure size in centimetres and the number of grid rows and columns;
//   1 the grid table: each press of "Add Axes" paints the selected cells as a new axes
//     (names ax0, ax1, ... and the ten Tableau colours in turn, never reused within
//     one design; a later axes may paint over an earlier one);
//   2 one type chooser per axes ("default", "3d", "polar");
//   3 a preview of the empty axes, each marked with its name.
// Entering page 1 (forwards or back) rebuilds the grid empty and resets the design
// (Back from page 2 asks first when axes were painted);
// entering page 2 reads the grid (a cell without axes is reported and the layout is
// refused); entering page 3 makes the layout and the preview.
//
// getValue() runs the wizard modally and returns (flag, layout): the layout when the
// wizard was finished, none when it was cancelled; flag is true only when the preview
// of the current design was built, and only then may the layout be used. GUI thread
// only.
#include "velmora/apps/visualization/figureeditwidget/ui/customui/custompicture.h"

#include <QStringList>
#include <QWizard>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;

namespace velmora::plot {
class Figure;
class FigureCanvas;
} // namespace velmora::plot

namespace velmora::specialfig {

// The grid cells of one axes: rows (first, end) and columns (first, end), zero-based,
// the end one past the last cell (the bounding rectangle of the axes' cells).
struct AxesExtent {
    std::pair<int, int> row, col;
    bool operator==(const AxesExtent &) const = default;
};

// Axes name ("ax0", "ax1", ... without gaps) to its extent, in axes order.
using AxesInfo = std::vector<std::pair<QString, AxesExtent>>;

// The designed layout.
struct AxesLayout {
    AxesInfo axesinfo;
    QStringList axtype;                  // one type per axes, in the order of axesinfo
    std::pair<int, int> gridspec;        // (rows, columns) of the grid
    std::pair<double, double> figsize;   // (width, height) in centimetres
};

// The axes number of every grid cell, row by row.
struct AxesGrid {
    int rows = 0, cols = 0;
    std::vector<int> cells;
    int at(int row, int col) const { return cells[std::size_t(row) * std::size_t(cols) + std::size_t(col)]; }
    // The distinct axes numbers, ascending.
    std::vector<int> numbers() const;
};

class AxesWizard : public QWizard, public Ui_Wizard {
    Q_OBJECT
public:
    explicit AxesWizard(QWidget *parent = nullptr);
    ~AxesWizard() override;

    // Runs the wizard modally: (flag, layout), the layout none after a cancel.
    std::pair<bool, std::optional<AxesLayout>> getValue();

    // ---- the design
    AxesInfo axesinfo;
    bool flag = false;
    std::optional<AxesGrid> temp_arr;
    std::vector<QComboBox *> comboxlist;
    QStringList axtype;
    std::pair<int, int> gridspec{1, 1};

    // The page now shown was entered.
    void updatedata(int id);
    // The grid table of spinBox_row x spinBox_col empty cells, and the design reset.
    void buildtable();
    // The selected cells painted as one new axes; nothing without a selection.
    void addaxes();
    // Resets the design: no axes, names and colours from the first again, no type rows.
    void clear();
    // The axes numbers of the grid table, or none after reporting an empty cell.
    std::optional<AxesGrid> buildgridspec();
    // One labelled type chooser per axes of temp_arr on the type page.
    void setaxetype();
    // The layout of the design and its preview on the last page.
    void buildfig();

    // The preview shown on the last page, null before one was built.
    plot::Figure *previewFigure() const { return preview_.get(); }
    plot::FigureCanvas *previewCanvas() const { return previewCanvas_; }

private:
    QString nextAxesName();
    QString nextColor();
    int nextAxes_ = 0;
    std::size_t nextColor_ = 0;
    std::unique_ptr<plot::Figure> preview_;
    plot::FigureCanvas *previewCanvas_ = nullptr;
};

} // namespace velmora::specialfig
