#pragma once
// The tree half of a figure window (velmora.apps.visualization.vlmfig.base.figure2dbase):
// the form of the window, and the element tree that mirrors the setup model's
// registry: the "Figure" node, one node per axes under it, one node per element under
// its axes. The tree is rebuilt whole from the registry after every change of it.
// The root shows "Figure" translated and keeps "Figure" as its key (item data), which
// the selection records carry.
//
// An element node dragged onto an axes node of this or another figure window copies
// the element there (startcopyrtist at the start, stopcopyrtist at the drop).
#include "ui_figcanvas.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <optional>

class QMimeData;

namespace velmora::vlmfig {

// The tree's current node as the window reads it: element node (axes, element); axes
// node with elements (axes, none); axes node without elements ("Figure", axes);
// "Figure" node ("Figure", none) or ("", none) without axes; nothing selected (none, none).
struct TreeSelection {
    std::optional<QString> rootitem;
    std::optional<QString> childitem;
    // The axes the selection names, or none (nothing selected, the "Figure" node).
    std::optional<QString> axes() const;
    bool operator==(const TreeSelection &) const = default;
};

class FigTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit FigTreeWidget(QWidget *parent = nullptr);
    TreeSelection getcurrentTreeSelected() const;
    static TreeSelection selectionOf(const QTreeWidgetItem *item);
    // A drop of an element dragged from source ("axes,element" under the element mime
    // type) on target: refused with a logged error when the drag comes from no figure
    // tree ("not accepted drag source") or, within this tree, lands on the element's
    // own axes ("reject copy to self source"); else stopcopyrtist. Whether it was taken.
    bool dropFrom(const QObject *source, const QMimeData &mime, QTreeWidgetItem *target);

signals:
    void startcopyrtist(const velmora::vlmfig::TreeSelection &source);
    void stopcopyrtist(const velmora::vlmfig::TreeSelection &target);

protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
};

class FigWidget : public FigureDocument, protected Ui_FigCanvas {
    Q_OBJECT
public:
    explicit FigWidget(QWidget *parent = nullptr);

    FigTreeWidget *figtree = nullptr;

    // Rebuilds the tree from the registry (axes name -> element names, in order).
    void treeInit(const std::vector<std::pair<QString, QStringList>> &registry);
    // Adds the node of an element registered last on an axes that has its node, and
    // leaves the tree as treeInit of the registry would (the other axes folded); false,
    // changing nothing, when the axes has no node or the element has one already.
    bool treeAppend(const QString &ax, const QString &element);
    // The node of an axes, or of an element under it; null when there is none.
    QTreeWidgetItem *mapobjtoitem(const std::optional<QString> &ax, const std::optional<QString> &artist = {}) const;
    TreeSelection getcurrentTreeSelected() const { return figtree->getcurrentTreeSelected(); }
    // The root's shown text in the language of the moment (its key stays "Figure").
    void retranslateTree();
    void expandall() { figtree->expandAll(); }
    void collapseAll() { figtree->collapseAll(); }

private:
    struct AxesNode {
        QTreeWidgetItem *id = nullptr;
        std::map<QString, QTreeWidgetItem *> artrist;
    };
    QTreeWidgetItem *root_ = nullptr;
    std::map<QString, AxesNode> treeRoot_;
};

} // namespace velmora::vlmfig
