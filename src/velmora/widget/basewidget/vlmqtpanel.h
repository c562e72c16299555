#pragma once
// Window chrome shared by the program's windows: menus, actions and the plain menu
// bar with a 10-point font, groups of checkable menu entries, the main window's status
// bar, windows without a system frame (resized from their right and bottom edges and
// their bottom-right corner), the menu bar that acts as such a window's title bar, and
// the floating in-place text editor.
//
// Icons are loaded from the program's style resources by path (":/blue/update.svg",
// ":/icon/primary/close.svg", ...); a missing picture leaves the widget without icon.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QVBoxLayout;

// A menu in the 10-point font that tracks the mouse and draws no border of its own.
// Its style sheet selects it by its class name, so the class is registered with Qt's
// meta-object system as exactly "VLMMenu" (hence outside the namespace); a subclass
// with a class name of its own is not matched by that rule.
class VLMMenu : public QMenu {
    Q_OBJECT
public:
    explicit VLMMenu(QWidget *parent = nullptr);
};

namespace velmora {

using ::VLMMenu;

// A menu or tool-bar entry in the 10-point font.
class VLMAction : public QAction {
    Q_OBJECT
public:
    explicit VLMAction(QObject *parent = nullptr);
};

// The ordinary menu bar (windows that keep their system frame), 10-point font.
class VLMMeauBar : public QMenuBar {
    Q_OBJECT
public:
    explicit VLMMeauBar(QWidget *parent);
};

// Appends one checkable VLMAction per text of actionist to menu, in list order, all in
// one QActionGroup that is a child of menu; the first entry starts checked, the others
// unchecked. With exclusive true exactly one entry stays checked. Every entry's
// triggered signal goes to callback (it receives the new checked state only); no
// callback connects nothing. The entries are children of parent, or of the group
// when parent is null, so they live as long as the menu.
void addgroupaction(QMenu *menu, const QStringList &actionist, bool exclusive = true, QObject *parent = nullptr,
                    const std::function<void(bool)> &callback = {});

// The address of the installation web page: setting General/installpage, else the
// built-in address.
QUrl installationPage();

// The main window's status bar: temporary messages on the left, and at the right end
// the CPU/memory label and, rightmost, the update button (hidden until the update
// check shows it).
class VlmStatusbar : public QStatusBar {
    Q_OBJECT
public:
    explicit VlmStatusbar(QWidget *parent = nullptr);

    QLabel *memlabel = nullptr;
    QPushButton *pbt_update = nullptr;

public slots:
    // Shows newmem in the label as it is.
    void updatemem(const QString &newmem);
    // Opens the installation page with the desktop's URL handler; a failure to open
    // it is not reported.
    void getupdate();

protected:
    // The button's tool tip follows the interface language.
    void changeEvent(QEvent *event) override;
};

// Restores a window through its own show-normal operation: for a VLMFramelessWindow
// (and any class that redeclares the showNormal slot) that class's one, else Qt's.
// Qt's showNormal is not virtual; everyone who restores a window through a plain
// widget pointer goes through here.
void restoreWindow(QWidget *window);

// Sets the window icon from an image path through the window's own setWindowIcon(QString)
// when it has one (VLMFramelessWindow also shows it in its title bar), else Qt's.
void setWindowIconPath(QWidget *window, const QString &icon);

// The three hit regions and the drag state that give a frameless window its edge and
// corner resizing. Positions are whole pixels in the window's own coordinates; each
// region is held by its bounds, both ends included (an empty region contains nothing).
class EdgeResizer {
public:
    enum class Drag { None, Right, Bottom, Corner };

    // w, h: the window's size; top: where the right-edge strip starts minus 20.
    void rebuild(int w, int h, int top);
    void clear() { drag_ = Drag::None; }

    // A left press in a region starts its drag and sets the cursor; true when taken.
    bool press(QWidget *window, QMouseEvent *event);
    // A move with the left button held during a drag resizes window; true when taken.
    bool move(QWidget *window, QMouseEvent *event);
    // Ends any drag and restores the arrow cursor.
    void release(QWidget *window);
    // The cursor for a hover at p.
    void hover(QWidget *window, QPoint p) const;

    Drag drag() const { return drag_; }
    const QRect &rightRect() const { return right_; }
    const QRect &bottomRect() const { return bottom_; }
    const QRect &cornerRect() const { return corner_; }

private:
    QRect right_;
    QRect bottom_;
    QRect corner_;
    Drag drag_ = Drag::None;
};

class FramelessMenuBar;

// The main window without system frame: resizing from the right edge, the bottom edge
// and the bottom-right corner (the left and top edges have none), the matching hover
// cursors, restore at 1366 x 768 centred on the primary screen, and a guard that
// restores the window when a move leaves it larger than its screen. The subclass
// creates a FramelessMenuBar with this window as parent and installs it with
// setMenuBar; the window reads its height and hands it the icon.
class VLMFramelessWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1366;
    static constexpr int defaultHeight = 768;

    explicit VLMFramelessWindow(QWidget *parent = nullptr);

    // Rebuilds the hit regions from the current size and title bar height; leaves them
    // as they are while no menu bar is installed.
    void getrect();
    // Whether the frame is higher or wider than the full geometry of its screen.
    bool exceedscreen() const;
    // Centres the frame on the primary screen's available area; a frame larger than
    // the area keeps its top-left corner inside it.
    void recenterWidget();
    // Whether a restore can bring the window inside its screen: false when its least
    // size is larger (the move guard then leaves a move alone).
    bool restoreFits() const;
    // The installed title bar, or null.
    FramelessMenuBar *titleBar() const;

    // Read access for the chrome's own checks.
    const EdgeResizer &edges() const { return edges_; }

    // The size a restore gives: 1366 x 768, but never more than the available area
    // of the primary screen, so that a restored window fits and can be moved (on a
    // smaller screen the move guard would otherwise snap it back on every move).
    static QSize normalSize(const QSize &available);

public slots:
    // Leaves the maximised/minimised/full-screen state, then normalSize() centred on
    // the primary screen. Takes the place of Qt's (non-virtual) showNormal; see
    // restoreWindow().
    void showNormal();
    // Sets the window icon from an image path and shows it in the title bar; see
    // setWindowIconPath().
    void setWindowIcon(const QString &icon);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initDrag() { edges_.clear(); }
    EdgeResizer edges_;
};

// A plain widget shown as a window without system frame, with the same edge and corner
// resizing and hover cursors (the right-edge strip starts at y = 20). Restoring,
// moving and the icon are Qt's own.
class BaseFramelessWindow : public QWidget {
    Q_OBJECT
public:
    explicit BaseFramelessWindow(QWidget *parent = nullptr);

    void getrect();
    bool exceedscreen() const;
    const EdgeResizer &edges() const { return edges_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Hover cursors; a subclass that redefines it replaces them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initDrag() { edges_.clear(); }
    EdgeResizer edges_;
};

// One of the title bar's window buttons, 50 x 25 px, flat, borderless, light grey under
// the pointer. Its role ("close", "min" or "max") is a dynamic property set to "true".
// Its pictures are drawn for a light bar; on a dark bar (text lighter than the
// background) the button shows its picture in the text colour, see paintEvent.
class TitleBarButton : public QPushButton {
    Q_OBJECT
public:
    explicit TitleBarButton(const QString &prop, QWidget *parent = nullptr, const QIcon &ico = QIcon());

public slots:
    // close: closes the window through its normal close path; min: restores a
    // minimised window, else minimises it; max: restores a maximised window, else
    // maximises it. Restoring goes through restoreWindow().
    void window_action();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The menu bar that is the title bar of a frameless main window: the application icon
// in its top-left corner, minimise/maximise/close buttons in its top-right corner.
// Dragging its empty space or the title entry (the disabled action named "labelmenu")
// moves the window; a double-click on empty space maximises or restores it; presses on
// menu titles open the menus as usual.
class FramelessMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit FramelessMenuBar(QWidget *parent = nullptr);

    // Shows the image at path in the icon label, squeezed to 25 x 25 px.
    void seticon(const QString &icon);

    // The pointer's global position at the press minus the window's position, while a
    // drag is under way.
    std::optional<QPoint> dragOffset() const { return mposition_; }

    QLabel *icon = nullptr;
    TitleBarButton *closeButton = nullptr;
    TitleBarButton *minimizeButton = nullptr;
    TitleBarButton *maximizeButton = nullptr;
    QHBoxLayout *_layout = nullptr;
    QFrame *_corns = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::optional<QPoint> mposition_;
};

// What the floating text box edits: anything that gives its current text. The element
// belongs to its figure; the box reads the text once and hands the element back.
class TextElement {
public:
    virtual ~TextElement() = default;
    virtual QString get_text() const = 0;
};

// A frameless, translucent one-field plain-text editor, 200 x 30 px, for editing a
// text element in place. When the pointer leaves the box it emits finished once with
// the element and the edited text, closes and deletes itself. The caller moves and
// shows it.
class VLMTextBox : public BaseFramelessWindow {
    Q_OBJECT
public:
    // parent may be null (the box is then a top-level window of its own).
    VLMTextBox(QWidget *parent, TextElement &oldtext);

    TextElement *oldtext = nullptr;
    QVBoxLayout *vbox = nullptr;
    QPlainTextEdit *edit = nullptr;

signals:
    void finished(velmora::TextElement *element, const QString &text);

protected:
    // A Leave ends the editing; no hover cursors. Never swallows an event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool done_ = false;
};

} // namespace velmora
