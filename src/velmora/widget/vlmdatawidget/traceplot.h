#pragma once
// The trace plot of the sampled-signal window: a QCustomPlot with one curve fed from a
// min/max pyramid, so that only the points visible at screen resolution reach the
// plot, and movable straight lines (the time cursors and the level lines).
//
// - setTrace() shows a channel: its pyramid (built elsewhere, possibly still building)
//   and its rate; every change of the visible range draws the envelope of the visible
//   samples on the plot's pixel columns again.
// - X limits hold the view inside the recorded time span: a pan stops at either end, a
//   zoom out stops at the whole span; y is not limited.
// - A line is dragged with the left mouse button when the press lands within a few
//   pixels of it; otherwise the press pans the view; the wheel zooms.
//
// GUI thread only.
#include "trace/minmaxpyramid.h"

#include <QColor>
#include <QObject>
#include <QPen>
#include <QString>

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class TracePlot;

// A movable infinite line with a text label and a triangle marker at one end: vertical
// lines stand at a time, horizontal ones at a sample value. Its position always lies in
// its bounds.
class TraceLine : public QObject {
    Q_OBJECT
public:
    TraceLine(TracePlot *plot, Qt::Orientation orientation, const QString &name, const QPen &pen,
              const QColor &labelColor, double labelAt, double markerAt);
    ~TraceLine() override;

    QString name() const { return name_; }
    Qt::Orientation orientation() const { return orientation_; }
    double value() const { return value_; }
    // Moves the line (clamped to its bounds); emits sigPositionChanged when it moved.
    void setPos(double value);
    // Moves a line outside the new bounds onto the nearer one.
    void setBounds(double lo, double hi);
    std::pair<double, double> bounds() const { return bounds_; }
    void setLabelText(const QString &text);
    QString labelText() const;
    // The fill behind the label's text, so that it reads over the trace.
    void setLabelBackdrop(const QColor &color);
    QColor labelBackdrop() const { return label_->brush().color(); }
    // Distance in pixels from a point of the plot widget to the line.
    double pixelDistance(const QPointF &point) const;
    void setVisible(bool visible);
    bool isVisible() const;

signals:
    void sigPositionChanged(velmora::TraceLine *line);

private:
    friend class TracePlot;
    void place();
    TracePlot *plot_;
    Qt::Orientation orientation_;
    QString name_;
    double value_ = 0;
    std::pair<double, double> bounds_{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    QCPItemStraightLine *line_;
    QCPItemText *label_;
    QCPItemText *marker_;
    double labelAt_;
    double markerAt_;
};

class TracePlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit TracePlot(QWidget *parent = nullptr);
    ~TracePlot() override;

    QCPGraph *curve() const { return curve_; }
    // Shows the samples of pyramid at rate fs (samples per second).
    void setTrace(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs);
    void clearTrace();
    const std::shared_ptr<trace::MinMaxPyramid> &pyramid() const { return pyramid_; }
    // The view never leaves [lo, hi] on x.
    void setXLimits(double lo, double hi);
    std::pair<double, double> xLimits() const { return xLimits_; }

    QCPRange xRange() const { return xAxis->range(); }
    QCPRange yRange() const { return yAxis->range(); }
    void setXRange(double lo, double hi);
    void setYRange(double lo, double hi);
    // Pans the view by dx seconds, as a drag does.
    void panBy(double dx);
    // The whole time span and the whole value range of the samples (when the pyramid
    // does not know it yet, the y range follows once it does, unless the user moved
    // the view first).
    void autoRange();
    bool autoRangePending() const { return autoRangePending_; }
    // Draws the envelope of the visible samples again (queued replot).
    void refreshTrace();
    // Points handed to the curve by the last refresh.
    int drawnPoints() const { return drawnPoints_; }

    TraceLine *addLine(Qt::Orientation orientation, const QString &name, const QPen &pen, const QColor &labelColor,
                       double labelAt, double markerAt);
    // Removes every line and the curve's data.
    void clearItems();
    // Removes one line and deletes it.
    void removeLine(TraceLine *line);
    // The fill behind the lines' labels.
    static QColor labelBackdrop();
    const std::vector<TraceLine *> &lines() const { return lines_; }

signals:
    // The user pressed a button or turned the wheel over the plot.
    void userInteracted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onXRangeChanged(const QCPRange &range);
    // Axes, ticks, labels and grid in the colours of the window's theme.
    void applyPalette();
    TraceLine *lineAt(const QPointF &point) const;
    friend class TraceLine;

    QCPGraph *curve_;
    std::shared_ptr<trace::MinMaxPyramid> pyramid_;
    double fs_ = 1;
    std::pair<double, double> xLimits_{0, 1};
    bool limited_ = false;
    bool autoRangePending_ = false;
    int drawnPoints_ = 0;
    int columns_ = 0;   // pixel columns of the last refresh
    std::vector<TraceLine *> lines_;
    TraceLine *dragged_ = nullptr;
    std::vector<double> pos_, val_;
};

} // namespace velmora
