/*
 * Builds the widgets of the table window and turns drags on them into signals that carry column
 * numbers or a sheet's path; the changes to the workbook are left to the listeners. The data table
 * and the header table use the same row header width, column width and pixel scrolling, so that
 * their columns can stand exactly above one another. The views have to get their model through
 * setmodel before selections, tab names or the current tab are asked for, since those methods use
 * the models mostly without a check. A tab drag runs from mousePressEvent over mouseMoveEvent to
 * startDrag, which packs what dragData builds; takeDrop unpacks the same two formats on the
 * receiving strip.
 */
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabledelegator.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <set>

VELMORA_LOGGER("velmora.widget.tablewidget.vlmtablepanel")

namespace velmora {

// ---- FloatingButtonWidget -----------------------------------------------------------

FloatingButtonWidget::FloatingButtonWidget(QWidget *parent, int left, int bottom)
    : QPushButton(parent), paddingLeft(left), paddingBottom(bottom)
{
    setFixedSize(25, 25);
}

// Places the button from the size of the viewport, but in the coordinates of the parent, which
// also hold the row header to the left. With a viewport 600 wide and paddingLeft -20, x is 600 -
// 25 + 20 = 595; as the viewport starts after the 50 pixel row header, the button still lies
// wholly over the cells. Nothing calls this when the parent changes size, so the parent has to do
// it in its own resizeEvent.
void FloatingButtonWidget::update_position()
{
    QWidget *parent = parentWidget();
    if (!parent) return;
    QRect rect = parent->rect();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent)) rect = QRect(QPoint(0, 0), area->viewport()->size());
    if (rect.isNull()) return;
    const int x = rect.width() - width() - paddingLeft;
    const int y = rect.height() - height() - paddingBottom;
    setGeometry(x, y, width(), height());
}

// ---- DataViewWidget -----------------------------------------------------------------

DataViewWidget::DataViewWidget(QWidget *parent) : QTableView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pixel scrolling makes a horizontal offset mean the same in this table and in the header
    // table; scrolling by item would count columns instead.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setFixedWidth(50);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setFixedHeight(30);
    horizontalHeader()->hide();
    setAcceptDrops(true);
    setWordWrap(true);
    // The paddings stack the buttons: the lower one keeps the default bottom padding of 2 and is
    // 25 high, so it reaches up to 27, and the upper one at 28 leaves a gap of one pixel.
    floating_button_down = new FloatingButtonWidget(this, -20);
    floating_button_down->setText(QStringLiteral("↓"));
    floating_button_up = new FloatingButtonWidget(this, -20, 28);
    floating_button_up->setText(QStringLiteral("↑"));
}

// Minimum, maximum and default width are all 100, the same as in HeaderViewWidget::setmodel;
// changing one table alone would shift its columns against the other. Qt gives the view a new
// selection model with every setModel, so connections to selectionModel() have to be made after
// this call.
void DataViewWidget::setmodel(QAbstractItemModel *model)
{
    setModel(model);
    horizontalHeader()->setMaximumSectionSize(100);
    horizontalHeader()->setMinimumSectionSize(100);
    horizontalHeader()->setDefaultSectionSize(100);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// The numbers are rows of the model; no page offset is added here.
std::optional<std::vector<int>> DataViewWidget::selectedRows() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    std::vector<int> out;
    for (const QModelIndex &i : rows) out.push_back(i.row());
    return out;
}

// Rows and columns are collected independently, so the result is a grid that can hold cells nobody
// selected: cells (2,0) and (5,3) give rows {2,5} and columns {0,3}, which also covers (2,3) and
// (5,0).
std::optional<std::pair<std::vector<int>, std::vector<int>>> DataViewWidget::selectedrect() const
{
    const QModelIndexList cells = selectedIndexes();
    if (cells.isEmpty()) return std::nullopt;
    std::set<int> rows, cols;
    for (const QModelIndex &i : cells) {
        rows.insert(i.row());
        cols.insert(i.column());
    }
    return std::make_pair(std::vector<int>(rows.begin(), rows.end()), std::vector<int>(cols.begin(), cols.end()));
}

void DataViewWidget::resizeEvent(QResizeEvent *event)
{
    // The base class settles the header margins first, as these change the viewport size the
    // buttons are placed by.
    QTableView::resizeEvent(event);
    floating_button_down->update_position();
    floating_button_up->update_position();
}

void DataViewWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}
// The empty overrides keep the base class from scrolling or marking a target during a drag, and
// from handing the dropped data to the model.
void DataViewWidget::dragMoveEvent(QDragMoveEvent *) {}
void DataViewWidget::dragLeaveEvent(QDragLeaveEvent *) {}
void DataViewWidget::dropEvent(QDropEvent *) {}

// ---- MyStyle, MyHeader ----------------------------------------------------------------

void MyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (element == PE_IndicatorItemViewItemDrop && option && !option->rect.isNull()) {
        // The option is const, so a copy is widened. An indicator at 200 to 299 in a widget 800
        // wide is drawn from 0 to 800; a null rectangle means there is no drop target and goes to
        // the base style as it is.
        QStyleOption across(*option);
        across.rect.setLeft(0);
        if (widget) across.rect.setRight(widget->width());
        QProxyStyle::drawPrimitive(element, &across, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

MyHeader::MyHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }

void MyHeader::resizeEvent(QResizeEvent *) {}

// ---- HeaderViewWidget ---------------------------------------------------------------

HeaderViewWidget::HeaderViewWidget(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("headertableview"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectColumns);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setFixedWidth(50);
    horizontalHeader()->setFixedHeight(30);
    // Internal moves only let in drags that began in this view. The move itself is not left to Qt,
    // as dropEvent replaces the base handling.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragDropOverwriteMode(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// The model and the delegate become children of the view and are destroyed with it.
void HeaderViewWidget::setmodel(VlmTbModel *model)
{
    htmodel = new HeadeTBModel(model);
    htmodel->setParent(this);
    setModel(htmodel);
    htvdelegate = new HeaderviewDelegate(this);
    setItemDelegate(htvdelegate);
    horizontalHeader()->setMaximumSectionSize(100);
    horizontalHeader()->setMinimumSectionSize(100);
    horizontalHeader()->setDefaultSectionSize(100);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

std::optional<std::vector<int>> HeaderViewWidget::selectedCols() const
{
    const QModelIndexList cols = selectionModel()->selectedColumns();
    if (cols.isEmpty()) return std::nullopt;
    std::vector<int> out;
    for (const QModelIndex &i : cols) out.push_back(i.column());
    return out;
}

// Reports the wish to move columns without touching the model. The selection lists every cell of a
// selected column, so the set reduces them to ascending column numbers: dragging columns 3 and 1
// onto column 5 emits ({1,3}, 5). A drop beside the cells gives -1 as the target.
void HeaderViewWidget::dropEvent(QDropEvent *event)
{
    if (event->source() != this) return;
    std::set<int> cols;
    for (const QModelIndex &i : selectionModel()->selection().indexes()) cols.insert(i.column());
    const QModelIndex target = indexAt(event->position().toPoint());
    emit dragdropsignal(std::vector<int>(cols.begin(), cols.end()), target.isValid() ? target.column() : -1);
}

// ---- MyListview -----------------------------------------------------------------------

MyListview::MyListview(QWidget *parent) : QListView(nullptr)
{
    // The parent is not passed on, so the strip has no owner until a layout or setParent adopts
    // it.
    Q_UNUSED(parent);
    setObjectName(QStringLiteral("sheetlist"));
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFlow(QListView::LeftToRight);
    setMinimumHeight(25);
    setMaximumHeight(25);
    setSpacing(1);
    // Each name reads as a tab: a little room around it, the current one marked.
    setStyleSheet(QStringLiteral("QListView::item { padding: 0px 8px; border-right: 1px solid palette(mid); }"
                                 "QListView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
}

void MyListview::setmodel(VlmTbModel *model)
{
    ListModel *old = listmodel;
    // The new model is installed before the old one is deleted, so the view never points to a
    // destroyed model. On the first call old is null and the delete does nothing.
    listmodel = new ListModel(model);
    listmodel->setParent(this);
    setModel(listmodel);
    setItemDelegate(new ListDelegate(this));
    delete old;
}

QStringList MyListview::datalist() const { return listmodel->datalist(); }

void MyListview::setselect(int row)
{
    setCurrentIndex(listmodel->index(row, 0));
    // Qt reports a selection only when it changes; this emission also reaches the listeners when
    // the tab was current already. Its two selections are empty, so a listener has to read the
    // current index instead of the arguments.
    emit selectionModel()->selectionChanged(QItemSelection(), QItemSelection());
}

void MyListview::setviewsheet(const QString &sheetname)
{
    const qsizetype row = datalist().indexOf(sheetname);
    if (row >= 0) setselect(int(row));
}

// Builds the path from the shown item and the current tab's name. The caller owns the returned
// object.
QMimeData *MyListview::dragData() const
{
    if (!sheetinfo || !listmodel) return nullptr;
    const QStringList names = datalist();
    const int row = currentIndex().row();
    if (row < 0 || row >= names.size()) return nullptr;
    ItemPath path = sheetinfo->itemOnly();
    path.sheet = names[row];
    auto *mime = new QMimeData;
    // The text is needed even beside the encoded path: the dragEnterEvent handlers here accept a
    // drag only when it has text.
    mime->setText(path.sheetSource());
    mime->setData(ItemPath::mimeType(), path.encode());
    return mime;
}

// The drag takes over the mime data, and exec returns only when the drag has ended. Its result is
// not used, so the tab stays in this strip even after a move.
void MyListview::startDrag()
{
    QMimeData *mime = dragData();
    if (!mime) return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void MyListview::mousePressEvent(QMouseEvent *event)
{
    // The base class makes the pressed tab current first; dragData reads the current index, so a
    // drag would otherwise carry the tab selected before.
    QListView::mousePressEvent(event);
    pressed_ = event->button() == Qt::LeftButton;
    pressPos_ = event->position().toPoint();
}

// The base handler is not called, which keeps Qt's own item drag from starting as well.
void MyListview::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts once the pointer has moved the platform's drag distance with the
    // button held, so a click on a tab stays a click.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: with a limit of 10, a move of 6 right and 3 down is
    // still a click, and 6 right and 4 down starts the drag.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag runs, so one press starts at most one drag.
    pressed_ = false;
    startDrag();
}

void MyListview::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}
void MyListview::dragMoveEvent(QDragMoveEvent *) {}
void MyListview::dragLeaveEvent(QDragLeaveEvent *) {}

void MyListview::dropEvent(QDropEvent *event) { takeDrop(event->mimeData(), event->source()); }

void MyListview::takeDrop(const QMimeData *mime, const QObject *source)
{
    // The source is null for a drag from another application, so it is tested before its name is
    // read.
    if (!mime || source == this || !source || source->objectName() != u"sheetlistview") return;
    // Decoding may raise an Error on malformed data; it is logged here so that it does not escape
    // into Qt's event delivery, and no signal is sent.
    try {
        const ItemPath path = mime->hasFormat(ItemPath::mimeType()) ? ItemPath::decode(mime->data(ItemPath::mimeType()))
                                                                      : ItemPath::fromSheetSource(mime->text());
        // A path that names only an item has no sheet to hand over.
        if (!path.sheet) return;
        emit dropsignal(path);
    } catch (const Error &e) {
        qCWarning(logger).noquote() << "a dropped sheet could not be read:" << e.message();
    }
}

// ---- TableToolBar ---------------------------------------------------------------------

TableToolBar::TableToolBar(QWidget *parent) : QToolBar(parent)
{
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setContentsMargins(0, 0, 0, 0);
    // The buttons that do not fit are reached through the bar's overflow button. Qt's is
    // only as wide as the style's extension extent (12 pixels), which the themes' tool
    // button padding leaves no room to draw in; it shows a chevron in the theme's text
    // colour without padding instead.
    if (auto *more = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        // The button is found by a name internal to Qt; without a match the bar keeps its usual
        // look. The icon is emptied because a tool button shows its text in the default style only
        // when it has no icon.
        more->setIcon(QIcon());
        more->setText(QStringLiteral("\u00bb"));
        more->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; font-weight: bold; }"));
    }
}

} // namespace velmora
