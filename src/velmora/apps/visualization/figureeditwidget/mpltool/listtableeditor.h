#pragma once
// The one-row value table (velmora.apps.visualization.figureeditwidget.mpltool.
// listtableeditor, ListTableEditor): a short list of numbers shown as the cells of one
// table row, each edited in place with a spin box. Assigning datalist rebuilds the
// row; a finished edit stores a new list with that entry replaced (a changed entry
// becomes a floating-point number, an entry left as it was keeps its value), so a
// list a caller kept is never changed. Cells show integers by their digits and other
// numbers in their shortest form that keeps a point or an exponent (1.0, 1e-05).
// GUI thread only.
#include "core/record.h"

#include <QDoubleSpinBox>
#include <QItemDelegate>
#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QTableWidget;

namespace velmora::figureeditwidget {

namespace listtableeditor {

// The table's cell editor: a spin box whose finished edit reports (column, value).
// Its own, beside the canvas editor's delegate of the same name.
class DoubleDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit DoubleDelegate(QObject *parent = nullptr) : QItemDelegate(parent) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // The table is rebuilt from the list, so nothing is written into a cell.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void emitvalue();
    // Escape closes the editor without its value: the spin box then loses its focus,
    // which would report the typed value as a finished edit.
    bool eventFilter(QObject *object, QEvent *event) override;

    // The editor made last and the column it edits.
    mutable QPointer<QDoubleSpinBox> edit;
    mutable int index = -1;

signals:
    void dataChanged(int column, double value);

private:
    mutable double shown_ = 0.0;   // the value the editor opened with
};

} // namespace listtableeditor

class ListTableEditor : public QWidget {
    Q_OBJECT
public:
    explicit ListTableEditor(QWidget *parent = nullptr);
    ~ListTableEditor() override;

    const List &datalist() const { return datalist_; }
    void setDatalist(List values);

    void buildui();
    void updatedata(int column, double value);

    QHBoxLayout *layout_ = nullptr;
    QTableWidget *htb = nullptr;
    std::unique_ptr<listtableeditor::DoubleDelegate> deletaget;

private:
    List datalist_;
};

} // namespace velmora::figureeditwidget
