#pragma once
// The views of the table window (part of velmora.widget.tablewidget.vlmtablepanel):
//
// - DataViewWidget: the paged data table; its scroll bars live outside it (the window
//   installs its own), two floating buttons over its lower right corner jump to the
//   first and the last row; it takes text drags and does nothing with a drop.
// - HeaderViewWidget: the four-row header table above it, columns selected whole; a
//   drag of its own selected columns dropped on it leaves as dragdropsignal.
// - MyListview: the sheet tab strip. A drag carries the sheet's path encoded under
//   ItemPath::mimeType() beside the sheet source text "folder,group,item,sheet"; a drop
//   from another table window's strip leaves as dropsignal(path), read from the encoded
//   path (names may hold commas) or, without one, from the text.
// - TableToolBar: a tool bar allowed at the top and the bottom only.
// - MyStyle: a proxy style drawing an item view's drop indicator across the view's
//   whole width; MyHeader: a clickable horizontal header that ignores resizes. No view
//   of the window installs either.
// - The signals datachangedsignal and mergetablesignal are declared for the views'
//   listeners; the views themselves do not emit them.
//
// GUI thread only.
#include "velmora/utils/vlmbase/itempath.h"

#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QProxyStyle>
#include <QVariantList>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class FrameModel;
class HeadeTBModel;
class HeaderviewDelegate;
class ListModel;
class VlmTbModel;

class FloatingButtonWidget : public QPushButton {
    Q_OBJECT
public:
    explicit FloatingButtonWidget(QWidget *parent = nullptr, int paddingLeft = -15, int paddingBottom = 2);
    void update_position();
    const int paddingLeft;
    const int paddingBottom;
};

class DataViewWidget : public QTableView {
    Q_OBJECT
public:
    explicit DataViewWidget(QWidget *parent = nullptr);
    FloatingButtonWidget *floating_button_down;
    FloatingButtonWidget *floating_button_up;

    void setmodel(QAbstractItemModel *model);
    // Rows of which every column is selected, in the selection model's order; nothing
    // when there are none.
    std::optional<std::vector<int>> selectedRows() const;
    // The rows and columns holding selected cells, each ascending; nothing for none.
    std::optional<std::pair<std::vector<int>, std::vector<int>>> selectedrect() const;

signals:
    void dragdropsignal(const std::vector<int> &existcols, int aimcol);
    void datachangedsignal(const QVariantList &change);
    void mergetablesignal(const QVariantList &sheets);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class HeaderViewWidget : public QTableView {
    Q_OBJECT
public:
    explicit HeaderViewWidget(QWidget *parent = nullptr);
    HeadeTBModel *htmodel = nullptr;
    HeaderviewDelegate *htvdelegate = nullptr;

    void setmodel(VlmTbModel *model);
    std::optional<std::vector<int>> selectedCols() const;

signals:
    void dragdropsignal(const std::vector<int> &existcols, int aimcol);
    void datachangedsignal(const QVariantList &change);

protected:
    void dropEvent(QDropEvent *event) override;
};

// Draws the drop indicator of item views from the left edge to the widget's width;
// every other element as the base style draws it.
class MyStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

// A horizontal header whose sections are clickable and which does nothing on a resize.
class MyHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit MyHeader(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class MyListview : public QListView {
    Q_OBJECT
public:
    explicit MyListview(QWidget *parent = nullptr);
    ListModel *listmodel = nullptr;
    // The item the window shows; a drag carries its path with the sheet's name.
    std::optional<ItemPath> sheetinfo;

    void setmodel(VlmTbModel *model);
    QStringList datalist() const;
    // Makes tab row current and tells the selection's listeners once more.
    void setselect(int row);
    // setselect of the sheet's first position; nothing when it is absent.
    void setviewsheet(const QString &sheetname);
    // What a drag of the current sheet carries (null without a sheet or an item).
    QMimeData *dragData() const;
    // Drags the current sheet (the view's own drag start stays as Qt has it).
    void startDrag();
    using QListView::startDrag;
    // A drop of mime from source: a sheet from another table window's strip leaves as
    // dropsignal; anything else is ignored.
    void takeDrop(const QMimeData *mime, const QObject *source);

signals:
    void dropsignal(const velmora::ItemPath &sheet);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint pressPos_;
    bool pressed_ = false;
};

class TableToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TableToolBar(QWidget *parent = nullptr);
};

} // namespace velmora
