#pragma once
// GridSpec and SubplotSpec: the grid of subplot cells of a figure, with width
// and height ratios, spacing and spans; nested grids inside a cell.
#include "core/record.h"
#include "plot/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora::plot {

class Figure;
class SubplotSpec;

// Subplot layout parameters in figure fraction.
struct SubplotParams {
    double left = 0.125, bottom = 0.11, right = 0.9, top = 0.88, wspace = 0.2, hspace = 0.2;
    // Sets the given keys ("left", "bottom", "right", "top", "wspace", "hspace");
    // ValueError when left >= right or bottom >= top.
    void update(const Record &kw);
};

class GridSpec : public std::enable_shared_from_this<GridSpec> {
public:
    // kwargs: left, bottom, right, top, wspace, hspace, width_ratios, height_ratios.
    // A parent cell makes a nested grid inside that cell.
    GridSpec(int nrows, int ncols, Figure *figure = nullptr, const Record &kwargs = {},
             std::shared_ptr<SubplotSpec> parent = nullptr);

    int nrows() const { return nrows_; }
    int ncols() const { return ncols_; }
    std::pair<int, int> get_geometry() const { return {nrows_, ncols_}; }
    std::vector<double> get_width_ratios() const { return widthRatios_; }
    std::vector<double> get_height_ratios() const { return heightRatios_; }
    // ValueError when the count does not match the grid.
    void set_width_ratios(const std::vector<double> &r);
    void set_height_ratios(const std::vector<double> &r);
    // Overrides of the figure's subplot parameters (unset keys follow the figure).
    void update(const Record &kw);
    // Re-lays out the axes of the figure that use this grid.
    void update_axes();
    SubplotParams get_subplot_params(const Figure *fig) const;
    const Record &overrides() const { return overrides_; }
    Figure *figure() const { return figure_; }
    std::shared_ptr<SubplotSpec> parent() const { return parent_; }

    // Cell (row, col); negative indices count from the end. IndexError outside.
    std::shared_ptr<SubplotSpec> operator()(int row, int col);
    // Rows row0..row1-1 and columns col0..col1-1 (Python slices gs[r0:r1, c0:c1]).
    std::shared_ptr<SubplotSpec> span(int row0, int row1, int col0, int col1);
    // The cell with flat index num (row major).
    std::shared_ptr<SubplotSpec> cell(int num);

    // Edges of every row and column in figure fraction, as matplotlib computes them.
    void get_grid_positions(const Figure *fig, std::vector<double> &bottoms, std::vector<double> &tops,
                            std::vector<double> &lefts, std::vector<double> &rights) const;

private:
    int nrows_, ncols_;
    Figure *figure_;
    Record overrides_;
    std::vector<double> widthRatios_, heightRatios_;
    std::shared_ptr<SubplotSpec> parent_;
};

class SubplotSpec : public std::enable_shared_from_this<SubplotSpec> {
public:
    SubplotSpec(std::shared_ptr<GridSpec> gs, int num1, int num2);
    std::shared_ptr<GridSpec> get_gridspec() const { return gs_; }
    int num1() const { return num1_; }
    int num2() const { return num2_; }
    int rowspan_start() const { return num1_ / gs_->ncols(); }
    int rowspan_stop() const { return num2_ / gs_->ncols() + 1; }
    int colspan_start() const { return std::min(num1_ % gs_->ncols(), num2_ % gs_->ncols()); }
    int colspan_stop() const { return std::max(num1_ % gs_->ncols(), num2_ % gs_->ncols()) + 1; }
    bool is_first_row() const { return rowspan_start() == 0; }
    bool is_last_row() const { return rowspan_stop() == gs_->nrows(); }
    bool is_first_col() const { return colspan_start() == 0; }
    bool is_last_col() const { return colspan_stop() == gs_->ncols(); }
    // The cell box in figure fraction.
    Bbox get_position(const Figure *fig) const;
    // A grid nested in this cell.
    std::shared_ptr<GridSpec> subgridspec(int nrows, int ncols, const Record &kwargs = {});
    bool operator==(const SubplotSpec &o) const { return gs_ == o.gs_ && num1_ == o.num1_ && num2_ == o.num2_; }
    // The top-level grid (following nested grids up).
    std::shared_ptr<GridSpec> get_topmost_gridspec() const;

private:
    std::shared_ptr<GridSpec> gs_;
    int num1_, num2_;
};

} // namespace velmora::plot
