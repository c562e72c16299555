#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include <limits>

namespace velmora::figureeditwidget {

ColorList::ColorList(QWidget *parent) : QWidget(parent)
{
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(2);
}

void ColorList::setColors(const List &colors)
{
    while (rows_.size() > colors.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    while (rows_.size() < colors.size()) {
        auto *row = new ColorLayout(this);
        row->setObjectName(QStringLiteral("color%1").arg(rows_.size()));
        box_->addWidget(row);
        rows_.push_back(row);
    }
    for (size_t i = 0; i < colors.size(); ++i) rows_[i]->setColor(colors[i]);
}

List ColorList::colors() const
{
    List out;
    for (const ColorLayout *row : rows_) out.push_back(row->color());
    return out;
}

ListTableEditor::ListTableEditor(QWidget *parent) : QTableWidget(1, 0, parent)
{
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setFixedHeight(30);
    setItemDelegate(new ListCellDelegate(this));
    connect(this, &QTableWidget::cellChanged, this, [this](int, int col) {
        bool ok = false;
        const double v = item(0, col)->data(Qt::EditRole).toDouble(&ok);
        if (!ok || size_t(col) >= values_.size() || v == values_[size_t(col)]) return;
        std::vector<double> next = values_;
        next[size_t(col)] = v;
        setDatalist(std::move(next));
    });
}

void ListTableEditor::setDatalist(std::vector<double> values)
{
    values_ = std::move(values);
    rebuild();
}

void ListTableEditor::rebuild()
{
    const QSignalBlocker block(this);
    setColumnCount(int(values_.size()));
    for (int c = 0; c < int(values_.size()); ++c) {
        auto *it = new QTableWidgetItem;
        it->setData(Qt::EditRole, values_[size_t(c)]);
        setItem(0, c, it);
    }
}

QWidget *ListCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QDoubleSpinBox(parent);
    box->setDecimals(4);
    box->setRange(-1e9, 1e9);
    box->setSingleStep(0.1);
    return box;
}

void ListCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QDoubleSpinBox *>(editor)->setValue(index.data(Qt::EditRole).toDouble());
}

void ListCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = static_cast<QDoubleSpinBox *>(editor);
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

} // namespace velmora::figureeditwidget
