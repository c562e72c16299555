#include "velmora/widget/vlmspewidget/specdatapanel.h"

#include "core/errors.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/windowregistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace velmora {

namespace specdataviewerform {
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("SpecDataViewer", source, disambiguation);
}
} // namespace specdataviewerform

namespace {
QString panelText(const char *source) { return QCoreApplication::translate("SpecDataPanel", source); }
} // namespace

// ---- region list ------------------------------------------------------------------------

ROICheckview::ROICheckview(QWidget *parent) : QWidget(parent)
{
    verticalLayout = new QVBoxLayout;
    setLayout(verticalLayout);
}

void ROICheckview::setmodel(const QStringList &roilist)
{
    if (roilist.isEmpty()) throw IndexError(QStringLiteral("list index out of range"));
    for (auto &[name, button] : checklist) delete button;
    checklist.clear();
    for (const QString &name : roilist) {
        auto *button = new QRadioButton(this);
        // The name shows as it is: a lone "&" made the next letter a keyboard shortcut
        // and vanished from the label, so it is doubled for the button.
        button->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setObjectName(name);
        button->setFixedHeight(25);
        checklist.emplace_back(name, button);
        verticalLayout->addWidget(button);
        // Only the button that gains the check reports, so a choice is reported once.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (!checked) return;
            if (!keyStep_) {
                updateroi();
                return;
            }
            if (stepPending_) return;
            stepPending_ = true;
            QTimer::singleShot(0, this, [this] { reportPending(); });
        });
        button->installEventFilter(this);
    }
    checklist.front().second->setChecked(true);
}

QString ROICheckview::currentroi() const
{
    for (const auto &[name, button] : checklist)
        if (button->isChecked()) return button->objectName();
    return QString();
}

void ROICheckview::select(const QString &name)
{
    const QSignalBlocker block(this);
    for (const auto &[n, button] : checklist)
        if (n == name) button->setChecked(true);
}

// The arrow keys walk the buttons faster than a large region is drawn: every step drew
// its region and the steps of a held key piled up behind the drawing, as in the frame
// list. A step checks its button at once; the region it stops at is reported when the
// steps queued before it are through.
bool ROICheckview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QRadioButton *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            keyStep_ = true;
            static_cast<QObject *>(watched)->event(event);
            keyStep_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ROICheckview::reportPending()
{
    if (!stepPending_) return;
    stepPending_ = false;
    updateroi();
}

void ROICheckview::updateroi()
{
    const QString name = currentroi();
    if (!name.isEmpty()) emit updatesignal(name);
}

// ---- toolbar and status bar -------------------------------------------------------------

// ---- the window ------------------------------------------------------------------------

SpecDataPanel::SpecDataPanel(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 420);
    // The icon style of the parent window where it offers one.
    if (parent) {
        const QVariant style = parent->property("skinstyle");
        if (style.canConvert<QString>() && !style.toString().isEmpty()) skinstyle = style.toString();
    }
    tag = Record{{QStringLiteral("widgettype"), QStringLiteral("SpeDataFigure")}};
    warn = [this](const QString &title, const QString &text) { QMessageBox::warning(this, title, text); };
    runLong = [this](const QString &label, qint64 frames,
                     const std::function<void(const std::atomic<bool> &, std::atomic<std::int64_t> &)> &work) {
        // The window is not on screen yet while it takes its item: the dialog stands over
        // the nearest window that is.
        QWidget *owner = this;
        while (!owner->isVisible() && owner->parentWidget()) owner = owner->parentWidget();
        return runUnderProgress(owner, ProgressRun{QStringLiteral("specOpenProgress"), panelText("Spectrum Viewer"), label, frames},
                                [&](const std::atomic<bool> &stop, RunProgress &progress) { work(stop, progress.done); });
    };

    statusbar = new DataStatusbar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(statusbar);
    statusbar->progressbar->hide();

    roicheckview = new ROICheckview(this);
    connect(roicheckview, &ROICheckview::updatesignal, this, [this](const QString &roi) {
        updateroi(roi);
        // The arrow keys walk the regions past the list's visible part: the chosen one is
        // scrolled into view.
        for (const auto &[name, button] : roicheckview->checklist)
            if (button->isChecked() && roiscroll) roiscroll->ensureWidgetVisible(button);
    });
    // The list stands in a scroll area, its buttons packed at the top: the regions of a
    // sensor of many tracks (forty and more) made the window taller than the document
    // area, drawn over one another, the last ones out of reach.
    roicheckview->layout()->setAlignment(Qt::AlignTop);
    roiscroll = new QScrollArea(this);
    roiscroll->setObjectName(QStringLiteral("roiscroll"));
    roiscroll->setFrameShape(QFrame::NoFrame);
    roiscroll->setWidgetResizable(true);
    roiscroll->setWidget(roicheckview);
    verticalLayout_roiview->addWidget(roiscroll, 1);

    createtoolbaraction();

    framelistview->installEventFilter(this);

    imv = new Imageview;
    verticalLayout_3->addWidget(imv);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({110, 490});
}

SpecDataPanel::~SpecDataPanel() = default;

void SpecDataPanel::setmodel(std::shared_ptr<VlmSpeData> datas)
{
    if (!datas) throw ValueError(panelText("There is no spectrum item to show."));
    if (datas->nframes() == 0) throw ValueError(panelText("The spectrum item holds no frame to show."));
    if (datas->rois().isEmpty())
        throw ValueError(panelText("The first frame of the spectrum item holds no region of interest."));
    // The backup of a large item is copied off the GUI thread, frame by frame, with
    // progress and Cancel: the copy of 1000 frames of 1024 x 1024 pixels froze the
    // window for 1.5 s before it showed. A cancelled copy opens nothing.
    qint64 bytes = 0;
    for (const auto &[name, frame] : *datas) bytes += frame.memusage();
    std::shared_ptr<VlmSpeData> backup;
    if (bytes <= longCopyBytes) {
        backup = std::make_shared<VlmSpeData>(datas->deepcopy());
    } else {
        const VlmSpeData &source = *datas;
        const bool finished = runLong(panelText("Opening the spectrum item..."), qint64(source.nframes()),
                                      [&](const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) {
                                          backup = std::make_shared<VlmSpeData>(source.deepcopy(stop, done));
                                      });
        if (!finished) throw OpenCancelled(panelText("The opening of the spectrum item was cancelled."));
    }
    backupdata = std::move(backup);
    model = std::make_unique<SpecModel>(std::move(datas));
    buildtree();
    roicheckview->setmodel(model->model->rois());
}

void SpecDataPanel::buildtree()
{
    {
        const QSignalBlocker block(framelistview);
        framelistview->clear();
        const QStringList frames = model->frames();
        framelistview->addItems(frames);
        framelistview->setCurrentRow(0);
        if (!frames.isEmpty()) model->currentviewframe = frames.front();
    }
    if (!frameLink_)
        frameLink_ = connect(framelistview, &QListWidget::currentItemChanged, this,
                             [this](QListWidgetItem *current, QListWidgetItem *) {
                                 if (!keyStep_) {
                                     updateframe(current);
                                     return;
                                 }
                                 if (stepPending_) return;
                                 stepPending_ = true;
                                 QTimer::singleShot(0, this, [this] { showPendingFrame(); });
                             });
}

// The steps of the arrow and page keys come faster than a large frame is drawn (4096 x
// 4096 pixels take a quarter of a second and more): every step drew its frame, the steps
// of a held key or of quick presses piled up behind the drawing, and the window went on
// stepping, deaf to the user, long after the key was let go. A key's step moves the list
// at once; the frame it stops at is drawn when the steps queued before it are through.
bool SpecDataPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == framelistview && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        static const int steps[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                    Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
        if (std::find(std::begin(steps), std::end(steps), key) != std::end(steps)) {
            keyStep_ = true;
            static_cast<QObject *>(framelistview)->event(event);
            keyStep_ = false;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void SpecDataPanel::showPendingFrame()
{
    roicheckview->reportPending();
    if (!stepPending_) return;
    stepPending_ = false;
    QListWidgetItem *item = framelistview->currentItem();
    if (item && model && item->text() != model->currentviewframe.value_or(QString())) updateframe(item);
}

void SpecDataPanel::updateframe(QListWidgetItem *item)
{
    if (!item || !model) return;
    const std::optional<QString> before = model->currentviewframe;
    model->currentviewframe = item->text();
    try {
        updateplot();
    } catch (const Error &e) {
        // The frame cannot show the region in view: everything stays as it was.
        model->currentviewframe = before;
        if (before) {
            const QSignalBlocker block(framelistview);
            const QList<QListWidgetItem *> found = framelistview->findItems(*before, Qt::MatchExactly);
            if (!found.isEmpty()) framelistview->setCurrentItem(found.front());
        }
        const QString roi = model->currentviewroi.value_or(QString());
        const QString text = !holdsRegion(item->text(), roi)
                                 ? panelText("Frame %1 holds no region %2 to show.").arg(item->text(), roi)
                                 : panelText("Frame %1 cannot be shown: %2").arg(item->text(), e.message());
        warn(panelText("Spectrum Viewer"), text);
    }
}

void SpecDataPanel::updateroi(const QString &roi)
{
    if (!model) return;
    const std::optional<QString> before = model->currentviewroi;
    model->currentviewroi = roi;
    try {
        updateplot();
    } catch (const Error &e) {
        model->currentviewroi = before;
        // The list marks the region on view again: left on the refused one, it named a
        // region the image does not show, and a second click on it did nothing.
        roicheckview->select(before.value_or(QString()));
        const QString frame = model->currentviewframe.value_or(QString());
        warn(panelText("Spectrum Viewer"), !holdsRegion(frame, roi)
                                               ? panelText("Frame %1 holds no region %2 to show.").arg(frame, roi)
                                               : panelText("Frame %1 cannot be shown: %2").arg(frame, e.message()));
    }
}

// Whether the item holds the region in the frame. A region that is there but cannot be
// shown (a key of its record missing) raised the same missing-key error as a region that
// is not, and was told as missing.
bool SpecDataPanel::holdsRegion(const QString &frame, const QString &roi) const
{
    if (!model || !model->model || !model->model->contains(frame)) return false;
    return (*model->model)[frame].regionmap().contains(roi);
}

void SpecDataPanel::updateplot()
{
    if (!model) throw AttributeError(QStringLiteral("'SpecDataPanel' object has no attribute 'model'"));
    imv->setimage(model->viewdata());
    ++imageRedraws_;
    showIdle();
}

void SpecDataPanel::showIdle()
{
    idleShown_ = panelText("idle");
    statusbar->showMessage(idleShown_);
}

void SpecDataPanel::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
    // A switch of the theme reaches the window as a change of style: the icons follow
    // its icon style, so none stands dark on a dark tool bar or light on a light one.
    if (event->type() == QEvent::StyleChange && skinstyle != vlmtheme().icostyle()) setSkinstyle(vlmtheme().icostyle());
}

void SpecDataPanel::retranslate()
{
    // The form names the window; the window keeps the title of its item.
    const QString title = windowTitle();
    retranslateUi(this);
    setWindowTitle(title);
    for (PanelActionRow &row : actions) {
        if (!row.source) continue;
        row.text = QCoreApplication::translate(row.context, row.source);
        QAction *action = actioncontainer.at(row.objectname);
        action->setToolTip(row.text);
        action->setText(row.text);
    }
    if (!idleShown_.isEmpty() && statusbar->currentMessage() == idleShown_) showIdle();
}

void SpecDataPanel::createtoolbaraction()
{
    actions = {
        PanelActionRow{QStringLiteral("actionreset"), panelText("Extract Spectrum"), toolBar, false, [this] { getroidata(); },
                       QString(), QString(), "SpecDataPanel", QT_TRANSLATE_NOOP("SpecDataPanel", "Extract Spectrum")},
        PanelActionRow{QStringLiteral("actionautoscale"), QCoreApplication::translate("SampleRecordPanel", "autoscale"),
                       toolBar, false, [this] { autoscale(); }, QStringLiteral("scale"), QString(), "SampleRecordPanel",
                       QT_TRANSLATE_NOOP("SampleRecordPanel", "autoscale")},
    };
    actioncontainer.clear();
    for (const PanelActionRow &row : actions) {
        auto *action = new QAction(this);
        action->setObjectName(row.objectname);
        action->setToolTip(row.text);
        action->setCheckable(row.checkable);
        action->setText(row.text);
        if (row.slot) connect(action, &QAction::triggered, this, [slot = row.slot] { slot(); });
        if (row.target) row.target->addAction(action);
        if (!row.icon.isEmpty()) setIcon(action, row.icon);
        if (!row.shortcut.isEmpty()) action->setShortcut(QKeySequence(row.shortcut));
        addAction(action);
        actioncontainer[row.objectname] = action;
    }
}

QToolBar *SpecDataPanel::addnewtoolbar(const QString &obname, Qt::ToolBarArea area)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(obname);
    bar->setWindowTitle(obname);
    bar->setMinimumSize(40, 40);
    addToolBar(area, bar);
    return bar;
}

void SpecDataPanel::setIcon(QAction *item, const QString &ico)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/%1/%2_%1.svg").arg(skinstyle, ico), QSize(), QIcon::Normal, QIcon::Off);
    item->setIcon(icon);
}

void SpecDataPanel::setSkinstyle(const QString &style)
{
    if (style.isEmpty()) return;
    skinstyle = style;
    for (const PanelActionRow &row : actions)
        if (!row.icon.isEmpty()) setIcon(actioncontainer.at(row.objectname), row.icon);
}

void SpecDataPanel::autoscale() { imv->autoscale(); }

void SpecDataPanel::reset()
{
    if (!model) throw AttributeError(QStringLiteral("'SpecDataPanel' object has no attribute 'model'"));
    model->model = std::make_shared<VlmSpeData>(backupdata->deepcopy());
    buildtree();
    updateplot();
}

void SpecDataPanel::play()
{
    // Playback is not offered: the frame list shows one frame at a time.
}

QString SpecDataPanel::widgettype() const { return tag.at(QStringLiteral("widgettype")).toString(); }
QString SpecDataPanel::rootitem() const { return info.at(QStringLiteral("rootitem")).toString(); }
QString SpecDataPanel::childitem() const { return info.at(QStringLiteral("childitem")).toString(); }
QString SpecDataPanel::itemname() const { return info.at(QStringLiteral("itemname")).toString(); }

ItemPath SpecDataPanel::itemPath() const { return ItemPath::fromLocator(info); }

void SpecDataPanel::setItemPath(const ItemPath &path)
{
    info = path.itemOnly().toLocator();
    retitleWindow(this, path);
}

void SpecDataPanel::activateWindow() { raiseWindow(this); }

void SpecDataPanel::closeWindow(bool) { closeWindowNow(this); }

void SpecDataPanel::closeEvent(QCloseEvent *event)
{
    emit closeSignal(info, windowTitle());
    event->accept();
}

} // namespace velmora
