#pragma once
// The plot of the nanopore toolbox window (its `pw`), on the sampled-signal window's
// trace plot: the whole trace from its min/max pyramid, and on top of it what the
// toolbox draws:
//
// - points: the samples of the shown signal as small dots (one group per colour); when
//   pickable, the point under the pointer is highlighted and a double-click on a point
//   reports its index (pointDoubleClicked); marked points are drawn large;
// - curves: fit curves of the shown signal (drawn from their samples, thinned to the
//   screen by the plot), and curves of the whole record drawn from a pyramid of their
//   own (trace-sized fit traces);
// - movable lines (TraceLine of the trace plot): level, step and cursor lines; a drag of
//   one is reported when it starts and when it ends (lineDragStarted/lineDragFinished);
// - regions (RegionItem): a band between two vertical edges that the user drags by an
//   edge or by the band; marker scatters, arrows, labelled bands and fixed lines.
//
// clearplot() takes everything off; a region keeps its edges (its object lives on) and
// is shown again only by making a new one. GUI thread only.
#include "trace/minmaxpyramid.h"
#include "velmora/widget/vlmdatawidget/traceplot.h"

#include <QColor>
#include <QPen>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class ToolboxPlot;

// A band between two vertical edges on the time axis. Each edge stays within the
// bounds, also when the program moves it.
class RegionItem : public QObject {
    Q_OBJECT
public:
    RegionItem(ToolboxPlot *plot, double lo, double hi, const QPen &pen);
    ~RegionItem() override;

    // (lower edge, upper edge).
    std::pair<double, double> getRegion() const;
    void setRegion(double a, double b);
    void setBounds(double lo, double hi);
    std::pair<double, double> bounds() const { return bounds_; }
    // Whether its band is on the plot (clearplot takes it off).
    bool onPlot() const { return band_ != nullptr; }
    // The label on its first edge (a labelled band).
    void setLabel(const QString &text, const QColor &color, double at);
    void setMovable(bool movable) { movable_ = movable; }
    bool movable() const { return movable_; }

signals:
    void sigRegionChanged();

private:
    friend class ToolboxPlot;
    void place();
    void detach();
    ToolboxPlot *plot_;
    double edges_[2];
    std::pair<double, double> bounds_{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    bool movable_ = true;
    QCPItemRect *band_ = nullptr;
    QCPItemStraightLine *lines_[2] = {nullptr, nullptr};
    QCPItemText *label_ = nullptr;
    double labelAt_ = 0.97;
};

class ToolboxPlot : public TracePlot {
    Q_OBJECT
public:
    explicit ToolboxPlot(QWidget *parent = nullptr);
    ~ToolboxPlot() override;

    // Everything off the plot: trace, points, curves, lines, regions, markers.
    void clearplot();
    // One movable line off the plot (deleted).
    void removeLine(TraceLine *line);
    // The whole trace at rate fs, drawn from its pyramid.
    void showTrace(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs);

    // ---- points --------------------------------------------------------------------
    // One group of points (symbol "o", the colour as outline and fill). The first group
    // is the one that pickable points and marks refer to (indexes into its samples).
    QCPGraph *addPoints(const std::vector<double> &x, const std::vector<double> &y, const QColor &color, double size);
    // The same with the points paired already, sorted by key (no copy of them is made).
    QCPGraph *addPoints(QVector<QCPGraphData> data, const QColor &color, double size);
    QCPGraph *points() const { return points_; }
    const std::vector<QCPGraph *> &pointGroups() const { return pointGroups_; }
    // Highlight under the pointer and double-clicks on the first group.
    void setPickable(bool pickable);
    bool pickable() const { return pickable_; }
    // Draws point index of the first group large (blue outline, red fill, size 10).
    void markPoint(int index);
    int markedCount() const;
    // The index of the point of the first group nearest to a widget position within a
    // few pixels, or -1.
    int pointAt(const QPointF &pos) const;
    // The point shown under the pointer, or -1.
    int hoveredPoint() const { return hovered_; }

    // ---- curves ---------------------------------------------------------------------
    QCPGraph *addCurve(const std::vector<double> &x, const std::vector<double> &y, const QPen &pen);
    QCPGraph *addCurve(QVector<QCPGraphData> data, const QPen &pen);
    static void setCurveData(QCPGraph *curve, const std::vector<double> &x, const std::vector<double> &y);
    // A curve of the whole record at rate fs, drawn from its pyramid.
    QCPGraph *addPyramidCurve(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs, const QPen &pen);
    // The curves added, in order (the trace and pyramid curves not included).
    const std::vector<QCPGraph *> &curves() const { return curves_; }
    const std::vector<QCPGraph *> &pyramidCurves() const { return pyramidGraphs_; }
    // The pyramid pyramid curve i is drawn from.
    const std::shared_ptr<trace::MinMaxPyramid> &curvePyramid(size_t i) const { return pyramidCurves_.at(i).pyramid; }

    // ---- regions, markers, arrows ---------------------------------------------------------
    RegionItem *addRegion(double lo, double hi, const QPen &pen);
    const std::vector<QPointer<RegionItem>> &regions() const { return regions_; }
    // A scatter of marks (size 15, symbol triangle pointing down, red).
    QCPGraph *addMarkerScatter();
    static void addMarkerPoint(QCPGraph *scatter, double x, double y);
    // An arrow pointing straight down with its tip at (x, y).
    QCPItemLine *addArrow(double x, double y, const QColor &color);
    const std::vector<QCPItemLine *> &arrows() const { return arrows_; }
    // A line that does not move and does not count for the automatic range.
    QCPItemStraightLine *addFixedLine(Qt::Orientation orientation, double value);
    const std::vector<QCPItemStraightLine *> &fixedLines() const { return fixedLines_; }

    // ---- view -------------------------------------------------------------------------
    // The whole of what is drawn: the x limits (or the data's span) and the values of the
    // trace, points and curves; lines and fixed lines do not count.
    void autorange();
    // The view at these ranges, kept also once the pyramids drawn meanwhile are built.
    void holdRange(const QCPRange &x, const QCPRange &y);
    // Labels of the axes: "Current (unit)" and "Time (s)".
    void setAxisLabels(const QString &yName, const QString &yUnit, const QString &xName, const QString &xUnit);

signals:
    void pointDoubleClicked(int index);
    void lineDragStarted(velmora::TraceLine *line);
    void lineDragFinished(velmora::TraceLine *line);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class RegionItem;
    TraceLine *nearLine(const QPointF &pos) const;
    void refreshPyramidCurves();
    // The pyramids are built on worker threads after they are handed in: until every one
    // is built the plot is drawn again from what is ready, and the automatic range asked
    // for meanwhile is taken again once they are (unless the user moved the view).
    bool pyramidsReady() const;
    void followBuild();
    void onBuildTick();
    void setHovered(int index);

    double traceFs_ = 1;
    QCPGraph *points_ = nullptr;
    std::vector<QCPGraph *> pointGroups_;
    QCPGraph *marked_ = nullptr;
    QCPGraph *hover_ = nullptr;
    bool pickable_ = false;
    int hovered_ = -1;
    std::vector<QCPGraph *> curves_;
    std::vector<QCPGraph *> markerScatters_;
    struct PyramidCurve {
        QCPGraph *graph;
        std::shared_ptr<trace::MinMaxPyramid> pyramid;
        double fs;
    };
    std::vector<PyramidCurve> pyramidCurves_;
    int curveColumns_ = -1;   // pixel columns of the last refresh of the pyramid curves
    std::vector<QCPGraph *> pyramidGraphs_;
    std::vector<QPointer<RegionItem>> regions_;
    std::vector<QCPItemLine *> arrows_;
    std::vector<QCPItemStraightLine *> fixedLines_;

    // A drag in progress: a trace line, an edge of a region (0, 1) or its band (2).
    TraceLine *draggedLine_ = nullptr;
    RegionItem *draggedRegion_ = nullptr;
    int draggedPart_ = -1;
    double dragStart_ = 0;
    std::pair<double, double> regionAtStart_;
    std::vector<double> pos_, val_;
    QTimer buildTimer_;
    bool rangePending_ = false;
};

} // namespace velmora
