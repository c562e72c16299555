#pragma once
// The sample-data plot window (velmora.widget.vlmdatawidget.samplerecordpanel): the
// base of the sampled-signal document window. One sampled-signal project item is shown
// as a tree of its sweeps and channels beside a fast trace plot of the current channel,
// two bounded time cursors, the baseline and threshold lines, a playback row (Play,
// Stop, speed, slider), a status bar with a value label and a progress bar, and two
// tool bars whose 23 actions are bound by name to the window's operations.
//
// - The window works on the project item itself; every edit it makes is reported by
//   edited(), which the main window turns into the project's unsaved mark. backup()
//   keeps the item as it was bound: binding makes the item's samples read-only and the
//   backup shares them, so it costs nothing until an edit writes, which copies them
//   first; reset() writes a copy of it (sharing those samples again) back into the
//   project item, so the project holds what the window shows, before and after a reset.
// - The trace is drawn from a min/max pyramid per channel, built on worker threads when
//   a channel is first shown; the view is drawn from what is built while the rest is
//   built, and the level lines and a pending auto-range follow when it is done. A
//   channel's pyramid is stopped before its samples change.
// - The cursor mask runs from the first cursor to the second (nothing when they stand
//   in reverse order), kept inside the channel on screen.
//
// The concrete window calls createtoolbaraction() at the end of its constructor, so the
// names of the action table bind to its operations (operation()).
//
// GUI thread only.
#include "velmora/widget/basewidget/panelbars.h"
#include "core/record.h"
#include "trace/minmaxpyramid.h"
#include "velmora/utils/vlmbase/itempath.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmivcurve.h"
#include "velmora/widget/vlmdatawidget/samplerecordmodel.h"
#include "velmora/widget/vlmdatawidget/traceplot.h"

#include "ui_samplerecordviewer.h"

class QEvent;
class QToolButton;

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTreeWidgetItem;

namespace velmora {

namespace vlmfig {
class FigureDocument;
} // namespace vlmfig

// A figure window an analysis of the window has built, drawn and titled, as the main
// window receives it. The window holds it (hidden) until the main window places it in
// a sub-window of its document area (which it keeps as the item's form); the rest is
// what the Figure item records.
struct FigureEntry {
    QPointer<vlmfig::FigureDocument> widgetID;
    QString figtype;
    QString figDM = QStringLiteral("2D");
    bool viewed = true;
};

// One analysis result message of sigVisualanalysis, by its kind (name):
// - "allpointhist", "timefreq": the figure under content;
// - "ivcurve": the figure under fig, the IV workbook (table) and a copy of the
//   window's own item record (info, the data item's, not the figure's).
struct VisualAnalysis {
    QString name;
    FigureEntry content;
    FigureEntry fig;
    Record info;
    std::shared_ptr<VlmTbModel> table;
};

// One row of the action table.
struct SampleAction {
    const char *obname;
    const char *text;       // source text, context "SampleRecordPanel"
    bool analysis;          // on toolBarAnalysis, else on toolBar
    const char *callback;
    const char *ico;
    const char *shortcut;   // nullptr: none
};
// The 23 rows in table order.
const std::vector<SampleAction> &sampleActionTable();

class SampleRecordPanel : public QMainWindow, public Ui_SampleRecordViewer {
    Q_OBJECT
public:
    // skin: the icon style of the main window ("blue" when empty).
    explicit SampleRecordPanel(QWidget *parent = nullptr, const QString &skin = QString());
    ~SampleRecordPanel() override;

    // ---- members of the construction ----
    QString skinstyle;
    Record tag;                      // {"widgettype": "RawDataFigure"}
    ItemPath info;                   // the item shown
    DataStatusbar *statusbar;
    QToolBar *toolBarAnalysis;
    TracePlot *pw;
    QPushButton *btn_start;
    QPushButton *btn_pause;
    QLabel *s_label;
    QComboBox *speed_Combox;
    const std::vector<double> speed_base{2, 1, 0.5, 0.2, 0.1};
    QSlider *slider;
    QHBoxLayout *hLayout_view;
    QTimer timer;
    double ptr = 0;
    std::pair<std::optional<QString>, std::optional<QString>> currentview;
    std::vector<const SampleAction *> actions;
    QHash<QString, QAction *> actioncontainer;

    // ---- binding and drawing ----
    std::unique_ptr<SampleRecordModel> model;
    // The item as it was bound: its samples are shared read-only with the item's.
    const std::shared_ptr<VlmSamData> &backup() const { return backupdata_; }
    // ValueError, binding nothing, when a channel has no positive sampling rate.
    void setmodel(std::shared_ptr<VlmSamData> datas);
    void updateview();
    void updateplot(bool autoscale = true);
    QString widgettypeName() const { return tag.at(QStringLiteral("widgettype")).asString(); }

    // ---- tree ----
    void buildtree();
    std::pair<std::optional<QString>, std::optional<QString>> getcurrentTreeSelected() const;

    // ---- cursors and level lines ----
    TraceLine *cv1 = nullptr;
    TraceLine *cv2 = nullptr;
    TraceLine *baselinecurose = nullptr;
    TraceLine *levelcurose = nullptr;
    void addcurose();
    static QString cursortext(const QString &name, const QString &pos);
    void updatecurose(TraceLine *ev);
    void updatecurosebound();
    void bringcursors();
    void extendcursor();
    void bringcursor1();
    void bringcursor2();
    void addlevelline(double baseline, double signalstep);
    void updatelevelline(TraceLine *ev);
    void guessbaselineandsignal();

    // ---- housekeeping ----
    void autoscale();
    void reset();

    // ---- sampling rate ----
    // The status bar's button that shows the rate of the channel on screen and asks for
    // a correction ("Sampling Rate").
    QToolButton *ratebutton;
    void asksamplingrate();
    // Every channel of the item sampled at the rate of the channel on screen takes rate,
    // as the window's other edits are made (Reset undoes it, a save keeps it): times,
    // the view and the cursors follow, the cursors staying on their samples. ValueError
    // for a rate that is no positive number.
    void setsamplingrate(double rate);

    // ---- playback ----
    void viewstart();
    void viewpause();
    void update_view_range();
    void slider_changed(int value);

    // ---- view range ----
    std::pair<double, double> xaxisrange() const;
    std::pair<double, double> yaxisrange() const;
    double viewdx() const;
    double viewdy() const;

    // ---- tool bars ----
    QToolBar *addnewtoolbar(const QString &obname, Qt::ToolBarArea area = Qt::TopToolBarArea);
    void createtoolbaraction();
    // Icon ":/{skin}/{ico}_{skin}.svg" of the current skin.
    QIcon skinIcon(const QString &ico) const;
    // Gives every action the icon of another skin. The window follows the theme of the
    // process on its own: when its style changes (the main window took another theme)
    // it takes the theme's icon style.
    void setSkinstyle(const QString &style);
    template <class Item> void setIcon(Item *item, const QString &ico) { item->setIcon(skinIcon(ico)); }

    // The pyramid of a channel of the bound item, started when missing.
    std::shared_ptr<trace::MinMaxPyramid> traceOf(const QString &sweep, const QString &channel);
    // The trace on screen is still being built or followed up (level lines, auto-range).
    bool tracePending() const { return traceTimer_.isActive(); }
    // Stops and forgets the pyramids (before samples change).
    void dropTraces();
    // Before an edit of the item's samples: no pyramid reads the samples any more.
    void prepareEdit();
    // An edit's long work: over kLongEditSamples samples or more it runs on a thread of
    // its own under a modal progress dialog with Cancel (10^8 samples held the window for
    // 0.5 to 1.3 s), below that here at once. The work asks `stopped` between its steps
    // and changes nothing the window shows: the caller puts its result in place when the
    // answer is true. False: cancelled, or the window was asked to close meanwhile (it
    // closes once the work has stopped); the result is to be dropped.
    static constexpr qint64 kLongEditSamples = qint64(1) << 22;
    bool runEdit(qint64 samples, const QString &title, const QString &label,
                 const std::function<void(const std::function<bool()> &stopped)> &work);

    // How many edits the window has made to the item's samples (edited() counts them),
    // so that a result computed from the samples can tell that they changed since.
    quint64 editcount() const { return editcount_; }
    // The status bar's progress bar serves every long work of the window (an event
    // extraction, a transfer's run, a tool): one that ends hides it only when no other
    // goes on, else leaves it as that one shows it.
    void endProgress();

signals:
    // closeSignal(info, window title), from the close handling.
    void closeSignal(const velmora::Record &info, const QString &title);
    // The window changed the project item's samples.
    void edited();
    // The cursor range was taken again: a cursor moved, or the channel on screen was
    // drawn anew (another channel, other samples).
    void rangeChanged();
    // The spectrum of the cursor range, for the main window's line chart: a copy of the
    // window's item record and {"X": [frequencies], "Y": [densities]}.
    void psdsignal(const velmora::Record &info, const velmora::FigureData &data);
    // An analysis result whose figure window the window has built, drawn and titled,
    // for the main window to place and file.
    void sigVisualanalysis(const velmora::VisualAnalysis &result);

protected:
    // Every text the window shows, in the language now installed (a language switch
    // while the window is open calls it; the item's title stays).
    virtual void retranslate();
    void changeEvent(QEvent *event) override;
    // The operation bound to an action-table name: a callable, a null callable for an
    // operation this window does not offer yet (its action is disabled), or nullopt for
    // a name the window does not know (AttributeError stops createtoolbaraction).
    virtual std::optional<std::function<void()>> operation(const QString &name);
    void closeEvent(QCloseEvent *event) override;
    // The range of the progress bar that a work still going shows (0 to 0: busy), or
    // nothing when none goes on.
    virtual std::optional<int> progressStillShown() const { return std::nullopt; }

private:
    bool editRunning_ = false;
    bool closeAfterEdit_ = false;
    std::atomic<bool> stopEdit_{false};
    void onTraceProgress();
    void finishTrace();
    QString valuetext(qint64 index) const;
    // A level line's label: "baseline 1.00pA" as created, "baseline 1.00 pA" once moved.
    QString levelText(const TraceLine *line) const;
    // The tool bars' extension buttons (they lay out the actions a bar has no room for)
    // drawn in the bar's text colour: the style's own arrows are dark in every theme.
    void drawExtensionButtons();
    void showIdle();
    void showRate();
    // The channel entries' tool tips, from the channels' information as it is now.
    void refreshChannelTips();

    QHash<QPair<QString, QString>, std::shared_ptr<trace::MinMaxPyramid>> traces_;
    std::shared_ptr<VlmSamData> backupdata_;
    QTimer traceTimer_;            // follows the build of the pyramid on screen
    bool levelsPending_ = false;   // level lines wait for the pyramid's mean
    quint64 editcount_ = 0;
    bool levelMoved_[2] = {false, false};   // baseline, threshold
    QString idleShown_;                     // the "idle" text on the status bar
};

// An independent copy of a sampled-signal file; samples that are read-only (a file
// mapping, or frozen) are shared (nothing can write through them: a write copies them
// first). With samples false the copy has its own sweeps, channels and records but
// shares every sample array.
VlmSamData copySamData(const VlmSamData &data, bool samples = true);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::VisualAnalysis)
