#pragma once
// The event viewer (Cavas2DSignalview): the measured current of an analysed range with
// the level trace fitted to it, as an overview, one event at a time with 100 samples of
// margin on either side, or all events laid over each other from a common origin.
//
// Keys: Return the first event, Right / Left the next / previous one (wrapping), Escape
// the overview, A all events merged. A model whose name contains "merged" takes no keys.
// The level marker of a single event can be dragged; its label follows the level.
//
// The fit data is a rows x 3 (or 4) array, one row per sample of the range: time in
// ms, current, fitted level (and the second fit of singleStepAdept2). The event table
// is a copy of the sheet's values; its columns are found by their long names. GUI
// thread only.
#include "core/ndarray.h"
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/canvasfoundation.h"
#include "velmora/utils/vlmbase/documentwindow.h"

#include <QFont>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPTextElement;

namespace velmora {

namespace trace {
class MinMaxPyramid;
}
class VlmArray;

class Cavas2DSignalview : public QWidget, public Ui_BaseForm, public DocumentWindow {
    Q_OBJECT
public:
    // KeyError when the sheet lacks the attribute "model" or "Range", or (for
    // multistepsvlm) the column "stageindex"; ValueError for fit data that is not a
    // two-dimensional array of at least three columns.
    Cavas2DSignalview(const NdArray &data, const VlmArray &signal);
    ~Cavas2DSignalview() override;

    Record tag;
    Record info;   // the item shown: "rootitem", "childitem", "itemname"
    QCustomPlot *pw = nullptr;
    QFont font;
    std::optional<NdArray> fitdata;
    frame::DataFrame signal;
    QString model;
    QStringList longname;
    double fs = 100000;
    List range;
    qint64 rowcount = 0;
    qint64 viewindex = 0;
    QCPItemStraightLine *vLine = nullptr;
    QCPItemText *vLineLabel = nullptr;

    QString rootitem() const;
    QString childitem() const;
    QString itemname() const;

    void _initplot();
    void updateview();
    void updateVLINE();
    void mergeviewsignal();
    // The label of the column whose long name is name; KeyError when there is none.
    QString cnth(const QString &name) const;
    // The fit-data rows [start, end) of the event at position i (with margins).
    std::pair<qint64, qint64> eventRows(qint64 i, bool merged = false) const;
    // The title shown above the plot.
    QString plotTitle() const;
    double markerLevel() const;
    void setMarkerLevel(double level);

    // DocumentWindow
    QString widgettype() const override { return tag.at(QStringLiteral("widgettype")).toString(); }
    ItemPath itemPath() const override { return path_; }
    void setItemPath(const ItemPath &path) override;
    void activateWindow() override;
    void closeWindow(bool withoutConfirm = false) override;

signals:
    void closeSignal(const velmora::Record &info, const QString &title);

protected:
    void keyPressEvent(QKeyEvent *ev) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int key);
    double eventValue(qint64 row, const QString &name) const;
    void clearPlot();
    void setLabels(const QString &title);
    void addCurve(qint64 start, qint64 end, int column, const QPen &pen, bool points = false, double shift = 0);

    // The overview's curves and the pyramids they are drawn from (empty while another
    // view is shown).
    struct OverviewCurve {
        QCPGraph *graph;
        std::shared_ptr<trace::MinMaxPyramid> pyramid;
    };
    void refreshOverview();
    // The time (column 0) at a fractional row position.
    double timeAt(double row) const;
    std::vector<OverviewCurve> overview_;
    ItemPath path_;
    QCPTextElement *title_ = nullptr;
    bool dragging_ = false;
};

} // namespace velmora
