#pragma once
// Controls for the lists of an element record: ColorList shows one colour row
// (colorbutton.h's ColorLayout) per entry of a colour list, and ListTableEditor one
// cell per number of a number list in a single row, each cell edited with a number
// box. GUI thread only. fieldControl places a control in the empty field of a form row.
#include "core/record.h"

#include <QFormLayout>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace velmora::figureeditwidget {

class ColorLayout;

// A new control of the editor, put into the field of the form's row.
template <class Control>
Control *fieldControl(QFormLayout *form, int row, QWidget *editor)
{
    auto *control = new Control(editor);
    form->setWidget(row, QFormLayout::FieldRole, control);
    return control;
}

class ColorList : public QWidget {
    Q_OBJECT
public:
    explicit ColorList(QWidget *parent = nullptr);
    // One row per colour of the list (texts, or RGBA lists shown as "#rrggbbaa").
    void setColors(const List &colors);
    // The colours shown, as text, in order.
    List colors() const;
    int count() const { return int(rows_.size()); }
    ColorLayout *row(int i) const { return rows_.at(size_t(i)); }

private:
    QVBoxLayout *box_;
    std::vector<ColorLayout *> rows_;
};

class ListTableEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit ListTableEditor(QWidget *parent = nullptr);
    // The numbers shown; setting them rebuilds the row.
    const std::vector<double> &datalist() const { return values_; }
    void setDatalist(std::vector<double> values);

private:
    void rebuild();
    std::vector<double> values_;
};

// The number box of a ListTableEditor's cells.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace velmora::figureeditwidget
