#include "velmora/widget/windowregistry.h"

#include "velmora/widget/basewidget/screenplacement.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

QMdiSubWindow *subWindowHolding(QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) return sub;
    return nullptr;
}

// A document's sub-window, which paints every pixel of itself: the area then paints
// no window under it. New windows open over the others, and each opening painted every
// window beneath (a style sheet's background is not opaque to the painting), a cost
// that grew with every window open: a table made from the console took 0.13 s at the
// first and 0.68 s at the 500th.
class DocumentSubWindow : public QMdiSubWindow {
public:
    DocumentSubWindow() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The background the widget would have had, under the frame and the content.
            QPainter p(this);
            p.setClipRegion(event->region());
            p.fillRect(rect(), palette().brush(backgroundRole()));
            if (testAttribute(Qt::WA_StyledBackground)) {
                QStyleOption option;
                option.initFrom(this);
                style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
            }
        }
        QMdiSubWindow::paintEvent(event);
    }
};

// Has a maximised sub-window keep its own title bar and buttons: the area would
// otherwise move them into the main window's menu bar, in place of its corner widgets.
class KeepTitleBarStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Workspace_FillSpaceOnMaximize)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// In the frameless main window the menu bar is the title bar, and its corners hold the
// window's icon and its minimise, maximise and close buttons. A maximised document
// window took both corners, so while one was maximised the main window could not be
// minimised or closed from its title bar, and its close button closed the document.
void keepMenuBarCorners(QMdiArea *area, QMdiSubWindow *sub)
{
    auto *main = qobject_cast<QMainWindow *>(area->window());
    if (!main || !qobject_cast<FramelessMenuBar *>(main->menuWidget()))
        return;
    auto *style = area->findChild<KeepTitleBarStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        style = new KeepTitleBarStyle;
        style->setParent(area);
    }
    sub->setStyle(style);
}

} // namespace

void retitleWindow(QWidget *widget, const ItemPath &path)
{
    if (!widget) return;
    widget->setWindowTitle(path.item);
    if (QMdiSubWindow *sub = subWindowHolding(widget)) sub->setWindowTitle(path.item);
}

void raiseWindow(QWidget *widget)
{
    if (!widget) return;
    if (QMdiSubWindow *sub = subWindowHolding(widget)) {
        sub->show();
        if (QMdiArea *area = sub->mdiArea()) area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    widget->show();
    widget->raise();
    widget->activateWindow();
}

void closeWindowNow(QWidget *widget)
{
    if (!widget) return;
    if (QMdiSubWindow *sub = subWindowHolding(widget)) sub->close();
    else widget->close();
}

// ---- registry --------------------------------------------------------------------------

WindowRegistry::WindowRegistry(QMdiArea *area, QObject *parent) : QObject(parent), area_(area) {}

QMdiSubWindow *WindowRegistry::open(QWidget *widget, DocumentWindow *doc, const QSize &size)
{
    widget->setAttribute(Qt::WA_DeleteOnClose);
    auto *sub = new DocumentSubWindow;
    sub->setWidget(widget);
    // Sized before the area takes it: the area finds the new window its place on
    // adding it, for the size it has then, and the placement below checks that size.
    // Resized afterwards, a table window (800 x 600) was placed for its small default
    // size and ran past the area's right and bottom edges.
    if (size.isValid()) sub->resize(size);
    area_->addSubWindow(sub);
    keepMenuBarCorners(area_, sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    add(widget, doc, sub);
    retitleWindow(widget, doc->itemPath());
    // The area would maximise the new window on activation when the active one is
    // maximised; whoever opened it then sizes a maximised window, which is left without
    // its title bar and short of the area. It opens normal, so its size is its normal
    // size, and is maximised once the opener is done.
    QPointer<QMdiSubWindow> previous = area_->activeSubWindow();
    const bool maximised = previous && previous->isVisible() && previous->isMaximized();
    const bool keep = area_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    sub->show();
    // A window larger than the area, or placed past its edge, would open partly out of sight.
    placeInArea(sub);
    area_->setActiveSubWindow(sub);
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keep);
    if (maximised)
        QTimer::singleShot(0, sub, [sub, previous] {
            // A window the item view hid meanwhile stays hidden.
            if (!sub->isVisible()) return;
            // As on activation: only the active window stays maximised.
            if (previous && previous != sub && previous->isMaximized()) previous->showNormal();
            sub->showMaximized();
        });
    return sub;
}

void WindowRegistry::add(QWidget *widget, DocumentWindow *doc, QMdiSubWindow *sub)
{
    prune();
    entries_.push_back(Entry{widget, sub ? QPointer<QMdiSubWindow>(sub) : QPointer<QMdiSubWindow>(subWindowHolding(widget)),
                             doc, doc->itemPath()});
    // The entry goes with the widget; destroyed() comes after the derived parts are
    // gone, so only the pointer is compared, never called.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        auto it = std::find_if(entries_.begin(), entries_.end(), [widget](const Entry &e) {
            return e.widget.isNull() || e.widget.data() == widget;
        });
        if (it == entries_.end()) return;
        const ItemPath path = it->lastPath;
        entries_.erase(it);
        emit windowRemoved(path);
    });
}

void WindowRegistry::prune()
{
    std::erase_if(entries_, [](const Entry &e) { return e.widget.isNull(); });
}

DocumentWindow *WindowRegistry::window(const ItemPath &path) const
{
    const ItemPath item = path.itemOnly();
    for (const Entry &e : entries_) {
        if (e.widget.isNull() || e.released) continue;
        if (e.doc->itemPath() == item) return e.doc;
    }
    return nullptr;
}

DocumentWindow *WindowRegistry::sheetWindow(const ItemPath &path) const
{
    if (!path.sheet) return nullptr;
    for (const Entry &e : entries_)
        if (!e.widget.isNull() && !e.released && e.doc->itemPath() == path) return e.doc;
    return nullptr;
}

std::vector<DocumentWindow *> WindowRegistry::sheetWindowsOf(const ItemPath &item) const
{
    std::vector<DocumentWindow *> out;
    const ItemPath own = item.itemOnly();
    for (const Entry &e : entries_) {
        if (e.widget.isNull() || e.released) continue;
        const ItemPath path = e.doc->itemPath();
        if (path.sheet && path.itemOnly() == own) out.push_back(e.doc);
    }
    return out;
}

void WindowRegistry::release(DocumentWindow *window)
{
    for (Entry &e : entries_)
        if (!e.widget.isNull() && e.doc == window) e.released = true;
}

std::vector<DocumentWindow *> WindowRegistry::windowsOf(const QString &folder) const
{
    std::vector<DocumentWindow *> out;
    for (const Entry &e : entries_)
        if (!e.widget.isNull() && e.doc->itemPath().folder == folder) out.push_back(e.doc);
    return out;
}

std::vector<DocumentWindow *> WindowRegistry::windows() const
{
    std::vector<DocumentWindow *> out;
    for (const Entry &e : entries_)
        if (!e.widget.isNull()) out.push_back(e.doc);
    return out;
}

const WindowRegistry::Entry *WindowRegistry::entryOf(const DocumentWindow *doc) const
{
    for (const Entry &e : entries_)
        if (!e.widget.isNull() && e.doc == doc) return &e;
    return nullptr;
}

QWidget *WindowRegistry::widgetOf(const DocumentWindow *doc) const
{
    const Entry *e = entryOf(doc);
    return e ? e->widget.data() : nullptr;
}

QMdiSubWindow *WindowRegistry::subWindowOf(const DocumentWindow *doc) const
{
    const Entry *e = entryOf(doc);
    return e ? e->sub.data() : nullptr;
}

DocumentWindow *WindowRegistry::documentIn(const QMdiSubWindow *sub) const
{
    for (const Entry &e : entries_)
        if (!e.widget.isNull() && sub && e.sub.data() == sub) return e.doc;
    return nullptr;
}

bool WindowRegistry::activate(const ItemPath &path)
{
    DocumentWindow *doc = window(path);
    if (!doc) return false;
    doc->activateWindow();
    return true;
}

bool WindowRegistry::close(const ItemPath &path, bool withoutConfirm)
{
    DocumentWindow *doc = window(path);
    if (!doc) return false;
    doc->closeWindow(withoutConfirm);
    return true;
}

void WindowRegistry::closeAll()
{
    // The list is taken once: windows that close meanwhile do not change the walk.
    std::vector<std::pair<QPointer<QWidget>, DocumentWindow *>> open;
    for (const Entry &e : entries_)
        if (!e.widget.isNull()) open.emplace_back(e.widget, e.doc);
    for (auto &[widget, doc] : open)
        if (widget) doc->closeWindow(doc->widgettype() == u"figure");
}

// ---- a plain widget as document window -----------------------------------------------

DocumentWidget::DocumentWidget(const QString &widgettype, const ItemPath &path, QWidget *parent)
    : QWidget(parent), widgettype_(widgettype), path_(path)
{
    setWindowTitle(path.item);
}

void DocumentWidget::setItemPath(const ItemPath &path)
{
    path_ = path;
    retitleWindow(this, path);
}

void DocumentWidget::activateWindow() { raiseWindow(this); }

void DocumentWidget::closeWindow(bool withoutConfirm)
{
    withoutConfirm_ = withoutConfirm;
    closeWindowNow(this);
    withoutConfirm_ = false;
}

} // namespace velmora
