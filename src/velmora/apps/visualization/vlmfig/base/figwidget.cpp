#include "velmora/apps/visualization/vlmfig/base/figwidget.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.base.figwidget")

namespace velmora::vlmfig {

namespace {
// The drag carries no element: only this mime type with "axes,element", so that a drop
// on a figure tree knows an element drag is under way and where it came from (the
// element waits in the element clipboard).
const QString kElementMime = QStringLiteral("application/x-velmora-figure-element");

const QString kFigure = QStringLiteral("Figure");

// The root shows "Figure" in the language of the moment and keeps the key as its data.
QString rootText() { return QCoreApplication::translate("Fig2DCore", "Figure"); }

// The name a node stands for: the root's key, or the axes or element name it shows.
QString nodeName(const QTreeWidgetItem *item)
{
    const QVariant key = item->data(0, Qt::UserRole);
    return key.isValid() ? key.toString() : item->text(0);
}
} // namespace

std::optional<QString> TreeSelection::axes() const
{
    if (!rootitem) return std::nullopt;
    if (*rootitem == kFigure) return childitem;
    if (rootitem->isEmpty()) return std::nullopt;
    return rootitem;
}

FigTreeWidget::FigTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    setDragEnabled(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TreeSelection FigTreeWidget::selectionOf(const QTreeWidgetItem *item)
{
    if (!item) return {};
    if (item->childCount() > 0) return {nodeName(item), std::nullopt};
    // A childless node without a parent is the "Figure" node of a figure without axes.
    if (!item->parent()) return {QString(), std::nullopt};
    return {nodeName(item->parent()), nodeName(item)};
}

TreeSelection FigTreeWidget::getcurrentTreeSelected() const { return selectionOf(currentItem()); }

void FigTreeWidget::startDrag(Qt::DropActions)
{
    const TreeSelection source = getcurrentTreeSelected();
    // Only element nodes are dragged.
    if (!source.rootitem || !source.childitem || *source.rootitem == kFigure) return;
    emit startcopyrtist(source);
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // "axes,element", as the node's record reads.
    mime->setData(kElementMime, (*source.rootitem + u',' + *source.childitem).toUtf8());
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void FigTreeWidget::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasFormat(kElementMime)) e->acceptProposedAction();
    else e->ignore();
}

void FigTreeWidget::dragMoveEvent(QDragMoveEvent *e)
{
    if (e->mimeData()->hasFormat(kElementMime)) e->acceptProposedAction();
    else e->ignore();
}

void FigTreeWidget::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasFormat(kElementMime) ||
        !dropFrom(e->source(), *e->mimeData(), itemAt(e->position().toPoint()))) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

bool FigTreeWidget::dropFrom(const QObject *source, const QMimeData &mime, QTreeWidgetItem *target)
{
    if (!qobject_cast<const QTreeWidget *>(source)) {
        qCCritical(logger).noquote() << "not accepted drag source";
        return false;
    }
    if (!target) return false;
    const TreeSelection aim = selectionOf(target);
    const QString sourceAxes = QString::fromUtf8(mime.data(kElementMime)).section(u',', 0, 0);
    if (source == this && aim.rootitem == sourceAxes) {
        qCCritical(logger).noquote() << "reject copy to self source";
        return false;
    }
    emit stopcopyrtist(aim);
    return true;
}

FigWidget::FigWidget(QWidget *parent) : FigureDocument(parent)
{
    setupUi(this);
    figtree = new FigTreeWidget(this);
    verticalLayout_2->addWidget(figtree);
    figtree->setMaximumWidth(150);
    figtree->setColumnCount(1);
}

void FigWidget::treeInit(const std::vector<std::pair<QString, QStringList>> &registry)
{
    figtree->clear();
    treeRoot_.clear();
    root_ = new QTreeWidgetItem(figtree, QStringList{rootText()});
    root_->setData(0, Qt::UserRole, kFigure);
    for (const auto &[axname, elements] : registry) {
        AxesNode node;
        node.id = new QTreeWidgetItem(root_, QStringList{axname});
        for (const QString &el : elements) node.artrist[el] = new QTreeWidgetItem(node.id, QStringList{el});
        treeRoot_[axname] = std::move(node);
    }
}

bool FigWidget::treeAppend(const QString &ax, const QString &element)
{
    const auto it = treeRoot_.find(ax);
    if (!root_ || it == treeRoot_.end() || it->second.artrist.count(element)) return false;
    it->second.artrist[element] = new QTreeWidgetItem(it->second.id, QStringList{element});
    // A tree made anew has every node folded (selecting an element unfolds its own).
    for (auto &[name, node] : treeRoot_)
        if (name != ax) node.id->setExpanded(false);
    return true;
}

void FigWidget::retranslateTree()
{
    if (root_) root_->setText(0, rootText());
}

QTreeWidgetItem *FigWidget::mapobjtoitem(const std::optional<QString> &ax, const std::optional<QString> &artist) const
{
    if (!ax) return nullptr;
    const auto it = treeRoot_.find(*ax);
    if (it == treeRoot_.end()) return nullptr;
    if (!artist) return it->second.id;
    const auto el = it->second.artrist.find(*artist);
    return el == it->second.artrist.end() ? nullptr : el->second;
}

} // namespace velmora::vlmfig
