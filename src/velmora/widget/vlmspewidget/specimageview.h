#pragma once
// The image view of the spectrum window (velmora.widget.vlmspewidget.specdatapanel,
// Imageview, with its plots): one region of interest of one frame shown as a
// false-colour image (columns across, rows down, row 0 at the top) with a colour-level
// panel beside it; under it the profile of the region drawn on the image, one value per
// spectral column (the mean over a rectangle's rows or across a line's width) against
// the column, the axis labelled with wavelengths; a crosshair on the profile reports
// wavelength and value; a tool column chooses the region kind, switches the reference
// (background) region on and sets its row offset.
//
// - setimage shows a new region of interest: axis function, x limits, image, levels
//   (the data's minimum and maximum), then the regions are fitted and the profile
//   drawn. Regions stay where the user left them while the image keeps its shape.
// - The reference region follows the region moved by the offset in rows, and the
//   profile subtracts its mean spectrum while it is on.
// - getroidata/getArrayRegion/backgrounddata read the pixels under the regions
//   (specregion.h); wavelengthfunc is the straight line from the first to the last
//   column's wavelength.
//
// Drawn with QCustomPlot. GUI thread only.
#include "velmora/utils/vlmbase/vlmspe.h"
#include "velmora/widget/vlmspewidget/specregion.h"
#include "velmora/widget/vlmspewidget/spectrumaxis.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>


namespace velmora {

namespace imageviewerpanel {
// The form's texts: QCoreApplication::translate("Form", source, disambiguation).
QString formText(const char *source, const char *disambiguation);
} // namespace imageviewerpanel
} // namespace velmora

#include "ui_imageviewerpanel.h"

namespace velmora {

// Draws one region: its outline in its pen and its handles.
class RoiGraphic : public QCPAbstractItem {
public:
    RoiGraphic(QCustomPlot *plot, RegionOfInterest *region);
    double selectTest(const QPointF &, bool, QVariant * = nullptr) const override { return -1; }
    RegionOfInterest *region() const { return region_; }

protected:
    void draw(QCPPainter *painter) override;

private:
    QPointer<RegionOfInterest> region_;
};

// The image plot: drags of the regions' handles and bodies go to the regions, other
// drags pan and zoom. Rectangles snap to whole pixels (their corners and position).
class ImagePlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit ImagePlot(QWidget *parent = nullptr);
    // The regions a press may grab, first come first served.
    std::function<std::vector<RegionOfInterest *>()> regions;
    // The image point under a widget position, and back.
    QPointF toImage(const QPointF &pixel) const;
    QPointF toPixel(const QPointF &point) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<RegionOfInterest> dragged_;
    int handle_ = -1;
    QPointF start_;
    RoiState startState_;
};

// The colour-level panel: the gradient, the histogram of the image's values and two
// level lines the user drags; the gradient is chosen from its context menu.
class LevelPanel : public QCustomPlot {
    Q_OBJECT
public:
    explicit LevelPanel(QWidget *parent = nullptr);
    QCPColorScale *gradientBar = nullptr;
    void setHistogram(const std::vector<double> &edges, const std::vector<double> &counts);
    void setLevels(double low, double high);
    QCPRange levels() const;

signals:
    void levelsChanged(double low, double high);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeLines();
    QCPGraph *histogram_ = nullptr;
    QCPItemStraightLine *low_ = nullptr, *high_ = nullptr;
    int dragging_ = 0;   // 1 low, 2 high
};

class Imageview : public QWidget, public imageviewerpanel::Ui_Form {
    Q_OBJECT
public:
    explicit Imageview(QWidget *parent = nullptr);
    ~Imageview() override;

    // ---- members (the regions are children of the view) ----
    RegionOfInterest *roi = nullptr;
    RegionOfInterest *rfroi = nullptr;
    ImagePlot *imageplot = nullptr;
    QCPColorMap *imgitem = nullptr;
    LevelPanel *histochart = nullptr;
    QCustomPlot *linechart = nullptr;
    QCPGraph *lineDataitem = nullptr;
    QSharedPointer<SpectrumAxis> linplotaxis;
    QCPItemStraightLine *vertical_line = nullptr;
    QCPItemStraightLine *horizontal_line = nullptr;
    QCPItemText *crosshairLabel = nullptr;
    QString roitype = QStringLiteral("rectROI");
    QWidget *toolwidget = nullptr;
    QVBoxLayout *vbox_toolwidget = nullptr;
    QRadioButton *rbt_rectroi = nullptr;
    QRadioButton *rbt_lineroi = nullptr;
    QCheckBox *cbt_rfroi = nullptr;
    QLabel *rfoffsetlabel = nullptr;
    QSpinBox *rfoffset = nullptr;
    // The region of interest shown (its arrays are shared, not copied).
    std::optional<VlmROI> data;

    // ---- display ----
    void setimage(const VlmROI &data);
    void updatePlot();
    // The crosshair at a widget position of the profile plot (what the rate-limited
    // mouse moves deliver).
    void update_crosshair(const QPointF &pixel);
    void autoscale();
    // The x limits of both plots (xMin, xMax).
    std::pair<double, double> xLimits() const { return limits_; }
    QCPRange levels() const;
    void setLevels(double low, double high);
    // The column bounds the crosshair's vertical line is held to.
    std::pair<double, double> crosshairBounds() const { return bounds_; }

    // ---- regions ----
    void changeroitype(const QString &type);
    void addroi(const QString &type = QStringLiteral("rectROI"));
    void addrfROI();
    void updaterfroi();
    void updateroi();

    // ---- region data ----
    RegionValues getroidata() const;
    // The main region over another region of interest's data (another frame's).
    RegionValues getArrayRegion(const VlmROI &other) const;
    // The reference region's spectrum (over the shown data when none is given).
    std::vector<double> backgrounddata(const VlmROI *other = nullptr, const QString &method = QStringLiteral("mean")) const;
    std::function<double(double)> wavelengthfunc() const;

    // Redraws of the profile so far (each updatePlot that drew one counts).
    int profileRedraws() const { return redraws_; }

protected:
    // A switch of the language retranslates the region tools and the profile's axis.
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyLimits(QCPAxis *axis, const QCPRange &range);
    RegionOfInterest *makeRegion(bool reference);
    void dropRegion(RegionOfInterest *&region);
    std::pair<double, double> limits_{0, 0};
    std::pair<double, double> bounds_{0, 0};
    std::pair<qint64, qint64> shownDim_{-1, -1};
    QTimer crosshairTimer_;
    QPointF crosshairPending_;
    int redraws_ = 0;
    bool linking_ = false;
};

} // namespace velmora
