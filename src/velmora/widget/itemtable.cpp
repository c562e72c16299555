#include "velmora/widget/itemtable.h"

#include "velmora/utils/vlmbase/vlmmodel.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace velmora {

// ---- the select-all header -------------------------------------------------------------

CheckBoxHeader::CheckBoxHeader(Qt::Orientation orientation, QWidget *parent)
    : CheckBoxHeader(kItemTableBox, orientation, parent)
{
}

CheckBoxHeader::CheckBoxHeader(Box box, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), _x_offset(box.x_offset), _width(box.width), _height(box.height)
{
}

void CheckBoxHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // Centred in the section; a section lower than the box keeps it inside, from its top.
    _y_offset = std::max(0, (rect.height() - _height) / 2);   // integer division truncates toward zero
    if (logicalIndex != 0)
        return;
    // Drawn as the item check boxes of the rows below are, with the header as the
    // widget, so the theme's style sheet draws it as it draws them.
    QStyleOptionViewItem option;
    option.initFrom(this);
    // The box keeps its place and its clickable square; the indicator inside has the
    // size the theme gives the rows' indicators.
    const QRect box(rect.x() + _x_offset, rect.y() + _y_offset, _width, std::min(_height, rect.height()));
    option.rect = QRect(0, 0, std::min(_width, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)),
                        std::min(_height, style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)));
    option.rect.moveCenter(box.center());
    option.state = QStyle::State_Enabled | QStyle::State_Active | (isOn ? QStyle::State_On : QStyle::State_Off);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = isOn ? Qt::Checked : Qt::Unchecked;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, painter, this);
}

void CheckBoxHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (logicalIndexAt(p) == 0) {
        // Where section 0 is drawn now (also when the header is scrolled).
        const int x0 = sectionViewportPosition(0);
        const bool hit = x0 + _x_offset < p.x() && p.x() < x0 + _x_offset + _width && _y_offset < p.y()
                         && p.y() < _y_offset + _height;
        if (hit) {
            isOn = !isOn;
            emit checksignal(isOn);
            updateSection(0);
        }
    }
    QHeaderView::mousePressEvent(event);
}

// ---- the delegate ----------------------------------------------------------------------

VLMDelegate::VLMDelegate(QObject *parent) : QItemDelegate(parent) {}

void VLMDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}

QWidget *VLMDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VLMModel *>(index.model());
    if (model && index.column() == 1 && model->shownGroup() == QLatin1String("Table")) {
        auto *editor = new QLineEdit(parent);
        editor->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$")), editor));
        return editor;
    }
    return QItemDelegate::createEditor(parent, option, index);
}

void VLMDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VLMModel *>(index.model());
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (model && line && index.row() >= 0 && size_t(index.row()) < model->viewitem.size() && index.column() >= 1) {
        const List &row = model->viewitem[size_t(index.row())];
        if (size_t(index.column() - 1) < row.size()) {
            line->setText(row[size_t(index.column() - 1)].asString());
            return;
        }
    }
    QItemDelegate::setEditorData(editor, index);
}

void VLMDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QItemDelegate::setModelData(editor, model, index);
}

} // namespace velmora
