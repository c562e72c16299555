#pragma once
// The registry of the document windows of the main window's document area, found by
// the path of the item each shows (the project model's WindowDirectory).
//
// - open() puts a window into a sub-window of its own and shows it; a window leaves
//   the registry when its widget is destroyed, so a closed window is never found.
// - find/activate/close work by item path; the model retitles a window through
//   DocumentWindow::setItemPath when its item is renamed.
// - DocumentWidget is a convenient base for windows that are plain widgets: it keeps
//   the path and takes its last part as the title of the window and its sub-window.
//
// Everything runs on the GUI thread.
#include "velmora/utils/vlmbase/documentwindow.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace velmora {

class WindowRegistry : public QObject, public WindowDirectory {
    Q_OBJECT
public:
    explicit WindowRegistry(QMdiArea *area, QObject *parent = nullptr);

    // Shows widget (which is the DocumentWindow doc) in a new sub-window of the area,
    // deleted with it on close, titled after the item and of the given size (a size
    // that is not valid keeps the widget's own); returns the sub-window. While the
    // active window is maximised, the new one is maximised too once control returns to
    // the event loop: until then it is a normal window, so what the opener sets (its
    // size) is its normal state, to which it returns when restored.
    QMdiSubWindow *open(QWidget *widget, DocumentWindow *doc, const QSize &size = QSize());
    // Registers a window already in a sub-window (or a free-standing one: sub null).
    void add(QWidget *widget, DocumentWindow *doc, QMdiSubWindow *sub = nullptr);

    // The item's own window (the sheet of path plays no part). A window registered
    // under a path with a sheet shows that sheet of the item beside the item's window
    // (the event viewer of a result sheet): only sheetWindow finds it.
    DocumentWindow *window(const ItemPath &path) const override;
    // The window registered under exactly path (a sheet named), or null.
    DocumentWindow *sheetWindow(const ItemPath &path) const;
    std::vector<DocumentWindow *> sheetWindowsOf(const ItemPath &item) const override;
    std::vector<DocumentWindow *> windowsOf(const QString &folder) const override;
    // The window stays open and listed, but no lookup by path finds it any more.
    void release(DocumentWindow *window) override;
    // Every open window, in the order they were opened.
    std::vector<DocumentWindow *> windows() const;
    // The window's widget and its sub-window (null when it has none or is unknown).
    QWidget *widgetOf(const DocumentWindow *doc) const;
    QMdiSubWindow *subWindowOf(const DocumentWindow *doc) const;
    // The window shown in a sub-window, or null.
    DocumentWindow *documentIn(const QMdiSubWindow *sub) const;

    // Raises the item's window; false when it has none.
    bool activate(const ItemPath &path);
    // Closes the item's window now; false when it has none.
    bool close(const ItemPath &path, bool withoutConfirm = false);
    // Closes every window, figure windows without asking.
    void closeAll();

signals:
    // A window left the registry (its widget was destroyed); path is its last item.
    void windowRemoved(const velmora::ItemPath &path);

private:
    struct Entry {
        QPointer<QWidget> widget;
        QPointer<QMdiSubWindow> sub;
        DocumentWindow *doc = nullptr;
        ItemPath lastPath;
        bool released = false;   // its item left the project; found by no path
    };
    void prune();
    const Entry *entryOf(const DocumentWindow *doc) const;
    QMdiArea *area_;
    std::vector<Entry> entries_;
};

// A document window that is a plain widget.
class DocumentWidget : public QWidget, public DocumentWindow {
    Q_OBJECT
public:
    DocumentWidget(const QString &widgettype, const ItemPath &path, QWidget *parent = nullptr);

    QString widgettype() const override { return widgettype_; }
    ItemPath itemPath() const override { return path_; }
    void setItemPath(const ItemPath &path) override;
    void activateWindow() override;
    void closeWindow(bool withoutConfirm = false) override;

protected:
    // Whether the current close was asked without confirmation.
    bool closingWithoutConfirm() const { return withoutConfirm_; }

private:
    QString widgettype_;
    ItemPath path_;
    bool withoutConfirm_ = false;
};

// Gives widget and the sub-window holding it (if any) the item's name as title.
void retitleWindow(QWidget *widget, const ItemPath &path);
// Raises widget (and its sub-window) in the document area.
void raiseWindow(QWidget *widget);
// Closes widget's sub-window, or widget itself when it is in none; the close
// handlers run before this returns.
void closeWindowNow(QWidget *widget);

} // namespace velmora
