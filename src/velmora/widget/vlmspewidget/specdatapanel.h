#pragma once
// The spectrum document window's core (velmora.widget.vlmspewidget.specdatapanel):
// SpecDataPanel lists the frames of one spectrum-image item and the regions of interest
// of its first frame, shows the chosen one in the image view (specimageview.h), and
// carries the toolbar ("Extract Spectrum", "autoscale") and a status bar. The spectrum
// window proper (SpecDataViewer) derives from it and supplies the extraction.
//
// - setmodel keeps a deep copy of the item as backup, wraps the item itself in the view
//   model and shows its first region of its first frame. An item without frames, or
//   whose first frame has no region, is refused (ValueError) before anything changes.
// - Choosing a frame that lacks the region in view gives a message and leaves the
//   window as it was (frame list and view model included).
// - A region chosen in the region list is drawn once.
// - The arrow and page keys step the frame list at once; the frame they stop at is drawn
//   once the window has caught up with the keys (a held key or quick presses over large
//   frames drew every frame they passed).
// - reset shows a fresh copy of the backup; play has nothing to do.
// - A switch of the application's language retranslates the open window: form, toolbar,
//   region tools and the status.
//
// GUI thread only.
#include "velmora/widget/basewidget/panelbars.h"
#include "core/errors.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/widget/vlmspewidget/specimageview.h"
#include "velmora/widget/vlmspewidget/specmodel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>


namespace velmora {

namespace specdataviewerform {
// The form's texts: QCoreApplication::translate("SpecDataViewer", source, disambiguation).
QString formText(const char *source, const char *disambiguation);
} // namespace specdataviewerform
} // namespace velmora

#include "ui_specdataviewer.h"

namespace velmora {

// The radio buttons of the regions of interest; updatesignal names the one chosen (once
// the window has caught up with the arrow keys, for the region their steps stop at).
class ROICheckview : public QWidget {
    Q_OBJECT
public:
    explicit ROICheckview(QWidget *parent = nullptr);
    QVBoxLayout *verticalLayout = nullptr;
    // Region name -> its button, in list order.
    std::vector<std::pair<QString, QRadioButton *>> checklist;

    // One button per name (earlier buttons are removed), the first checked; emits
    // updatesignal once with the first name. IndexError for an empty list (nothing
    // changed).
    void setmodel(const QStringList &roilist);
    // The first checked button's name, or an empty text.
    QString currentroi() const;
    // Emits updatesignal with currentroi().
    void updateroi();
    // Reports the region the arrow keys stepped to, when it is not reported yet.
    void reportPending();
    // Checks the button of a name without reporting it (nothing for an unknown name).
    void select(const QString &name);

signals:
    void updatesignal(const QString &name);

protected:
    // The arrow keys' steps between the buttons report the region they stop at.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyStep_ = false;
    bool stepPending_ = false;
};

// One toolbar action row: object name, shown text, target, checkable, operation, icon
// key, shortcut; and the translation context and source text the shown text comes from.
struct PanelActionRow {
    QString objectname;
    QString text;
    QWidget *target = nullptr;
    bool checkable = false;
    std::function<void()> slot;
    QString icon;
    QString shortcut;
    const char *context = nullptr;
    const char *source = nullptr;
};

// The user cancelled the opening of an item (its copy): nothing is shown, nothing to tell.
class OpenCancelled : public Error {
public:
    using Error::Error;
    const char *kind() const noexcept override { return "OpenCancelled"; }
};

class SpecDataPanel : public QMainWindow, public specdataviewerform::Ui_SpecDataViewer, public DocumentWindow {
    Q_OBJECT
public:
    explicit SpecDataPanel(QWidget *parent = nullptr);
    ~SpecDataPanel() override;

    QString skinstyle = QStringLiteral("blue");
    Record tag;
    // The locator of the item shown: {"rootitem", "childitem", "itemname"}.
    Record info;
    DataStatusbar *statusbar = nullptr;
    ROICheckview *roicheckview = nullptr;
    // Holds the region list, which scrolls when its regions outgrow the pane.
    QScrollArea *roiscroll = nullptr;
    std::vector<PanelActionRow> actions;
    std::map<QString, QAction *> actioncontainer;
    Imageview *imv = nullptr;
    std::shared_ptr<VlmSpeData> backupdata;
    std::unique_ptr<SpecModel> model;

    // How messages reach the user (a warning box by default; tests replace it).
    std::function<void(const QString &title, const QString &text)> warn;
    // Runs the copy of a large item off the GUI thread under a progress dialog with
    // Cancel: work(stop, done) counts the frames copied in done and looks at stop before
    // each frame; false when the user cancelled. Tests replace it.
    std::function<bool(const QString &label, qint64 frames,
                       const std::function<void(const std::atomic<bool> &stop, std::atomic<std::int64_t> &done)> &work)>
        runLong;
    // Items holding more bytes than this are copied under runLong; smaller ones at once.
    qint64 longCopyBytes = qint64(64) << 20;

    // Throws OpenCancelled when the user cancels the copy of a large item.
    void setmodel(std::shared_ptr<VlmSpeData> datas);
    void buildtree();
    void updateframe(QListWidgetItem *item);
    void updateroi(const QString &roi);
    void updateplot();
    // Redraws of the image so far.
    int imageRedraws() const { return imageRedraws_; }
    // Draws the frame (and the region) the keys have stepped the lists to, when it is not
    // drawn yet.
    void showPendingFrame();

    // ---- toolbar and view operations ----
    void createtoolbaraction();
    QToolBar *addnewtoolbar(const QString &obname, Qt::ToolBarArea area = Qt::TopToolBarArea);
    void setIcon(QAction *item, const QString &ico);
    // Another icon style: the actions' icons follow.
    void setSkinstyle(const QString &style);
    void autoscale();
    void reset();
    void play();
    // The extraction, supplied by the spectrum window.
    virtual void getroidata() = 0;

    // ---- the document window ----
    QString widgettype() const override;
    QString rootitem() const;
    QString childitem() const;
    QString itemname() const;
    ItemPath itemPath() const override;
    void setItemPath(const ItemPath &path) override;
    void activateWindow() override;
    void closeWindow(bool withoutConfirm = false) override;

signals:
    void closeSignal(const velmora::Record &info, const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;
    // A switch of the language retranslates the form, the actions and the status; a
    // switch of the theme gives the actions the icons of its icon style.
    void changeEvent(QEvent *event) override;
    // The keys' steps in the frame list draw the frame they stop at.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The status "idle", in the language of the moment.
    void showIdle();

private:
    void retranslate();
    bool holdsRegion(const QString &frame, const QString &roi) const;
    QMetaObject::Connection frameLink_;
    QString idleShown_;
    int imageRedraws_ = 0;
    bool keyStep_ = false;
    bool stepPending_ = false;
};

} // namespace velmora
