#pragma once
// What every figure builder shares. A builder is a figure window (Fig2DCore) that lays
// out its own axes and elements from the data of one figure request:
// - its constructor sets the window icon, `tag` {widgettype, figtype, fitenabled,
//   figlabel} and an empty `info`, and draws nothing (a saved figure is rebuilt into
//   a freshly constructed builder by loadfig, without _plot);
// - _plot(data) draws the whole figure once; it raises ValueError with a message
//   meant for the user when the data cannot be drawn, and then has drawn nothing.
//
// The data of a request (BuilderData): by role the selected columns (RoleData, the
// table window's record), a sheet of the selected columns (the "Event" raster), or
// the transform of a sampled signal (TimeFreqData). GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::vlmfig {

// Role ("X", "Y", "yerr", ...) to its columns, in the catalogue's role order.
using RoleData = std::vector<std::pair<QString, std::vector<VlmSeriers>>>;

// A superlet amplitude map with the samples it was computed from.
struct TimeFreqData {
    // Rows along frequency (the first row is drawn at the bottom), columns along time.
    std::vector<std::vector<double>> ampls;
    // Where the map lies: left, right (seconds), bottom, top (hertz).
    std::array<double, 4> extent{0, 1, 0, 1};
    std::vector<double> y;   // the samples
    double fs = 0;           // their sampling rate in hertz
};

using BuilderData = std::variant<std::monostate, RoleData, VlmArray, TimeFreqData>;

// The message of a request without an X or without a Y column; the same for every
// figure drawn from X and Y.
QString noXYMessage();

// One X column paired with one Y column, read as numbers.
struct XYPair {
    std::vector<double> x, y;
    QString xname, yname, xunit, yunit;
    std::optional<std::vector<double>> yerr;   // the error column of the pair, if any
};

// The pairs of a request: X and Y of the record (one X serves every Y when fewer X
// than Y are given; surplus X columns are dropped). KeyError naming the role when the
// record has no "X" or no "Y" key; ValueError noXYMessage() when the data is not a
// role record or its X or Y list is empty; ValueError naming the column for an X or
// Y column whose values are not numbers. With withErrors, the "yerr" columns are
// matched to the Y columns by position: a Y column without a usable one (none, one
// not made of numbers, one of another length) has no band (surplus error columns are
// ignored).
std::vector<XYPair> xyPairs(const BuilderData &data, bool withErrors = false);

// The columns of a role: KeyError naming the role ("'Y'") when the record has no such
// key, ValueError noXYMessage() when the data is not a role record. An empty list is
// returned as it is: what it means is the builder's.
const std::vector<VlmSeriers> &rolelist(const BuilderData &data, const QString &role);
// The numbers of a column; ValueError naming the column when they are not numbers.
std::vector<double> columnValues(const VlmSeriers &column, const QString &role);
// The columns of a role, or null when the request has no such role.
const std::vector<VlmSeriers> *columnsOf(const BuilderData &data, const QString &role);
// Whether a column holds numbers (integers or floats), and its values as texts
// (Python's str of each).
bool isNumericColumn(const VlmSeriers &column);
QStringList columnTexts(const VlmSeriers &column);

// The selected columns of a sheet: the numbers of each, its long names and units.
struct SheetColumns {
    std::vector<std::vector<double>> values;
    QStringList names, units;
    // With firstMayBeTexts: the texts of a first column that holds no numbers (its
    // values then all missing) and the message that refuses it as cells.
    std::optional<QStringList> firstTexts;
    QString firstRefusal;
};
// ValueError "no data selected" for anything but a sheet with columns; ValueError
// naming a column that does not hold numbers (but for the first of two or more
// columns when firstMayBeTexts: it may give the row labels), by the role the figure
// gives its columns ("Y" or "Z").
SheetColumns sheetColumns(const BuilderData &data, bool firstMayBeTexts = false, const QString &role = QStringLiteral("Y"));

class PlotBuilder : public Fig2DCore {
    Q_OBJECT
public:
    explicit PlotBuilder(QWidget *parent = nullptr);
    // Draws the figure from data, once.
    virtual void _plot(const BuilderData &data) = 0;

protected:
    // The constructor's part: icon, tag and empty info.
    void settag(const QString &icon, const QString &figtype, bool fitenabled, const QString &figlabel);
    // A grid of rows x cols with one axes "ax0" in cell (0, 0), registered.
    plot::Axes *creatax(int rows = 1, int cols = 1);
    // An axes in grid cell (row, col) of the stored grid under obname, registered.
    plot::Axes *cellax(const QString &obname, int row, int col, plot::Axes *sharex = nullptr,
                       plot::Axes *sharey = nullptr);
    // Files an element under its axes and selects it in the tree.
    void creatartist(plot::Axes *ax, const VlmArtistPtr &element);
    // Hides the major and minor tick labels of one axis ("x" or "y") of ax.
    static void hideticklabels(plot::Axes *ax, const QString &axis);
    // The figure's parameters into the setup model: the last step of every _plot.
    void getfigureparam();

public:
    // How the number of grid columns of a figure of several axes is asked ("Set
    // columns", 2 at first, at most `count`): the number, none when cancelled. The
    // default shows an integer dialog over the window; tests replace it.
    using ColumnsAsk = std::function<std::optional<int>(QWidget *parent, int count)>;
    static ColumnsAsk &askGridColumns();
    // The default question: the integer dialog over `parent`, in the theme's style.
    static std::optional<int> gridColumnsDialog(QWidget *parent, int count);
    // That integer dialog with its texts given (titled `title`, asking `label`), from no
    // lower bound of its own to `maximum`: the number, none when cancelled.
    static std::optional<int> columnCountDialog(QWidget *parent, const QString &title, const QString &label, int maximum);
    // (rows, columns) of a grid for count axes: asked when there is more than one; a
    // cancelled question gives 2 columns. 0 columns give one axes for all when
    // zeroIsOne, else fail; fewer fail as a grid of no rows does (ValueError).
    std::pair<int, int> gridshape(int count, bool zeroIsOne = true);
    static std::pair<int, int> gridrows(int count, int cols, bool zeroIsOne);
};

} // namespace velmora::vlmfig
