/*
 * Shows a combo box whose entries carry check marks, and one whose entries are radio buttons. In
 * the first, the check states in the item model are the one record of the choice: a click caught
 * by the event filter and a call of setChecked both change an item there, and the model's change
 * signal then repaints the box and reports the tick. The painted text is put together from the
 * model at each paint. The second keeps its choice in the buttons themselves and copies it to the
 * line edit when one toggles.
 */
#include "velmora/widget/tablewidget/tabletool/checklistcombox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace velmora {

CheckListCombox::CheckListCombox(QWidget *parent, const QString &separator)
    : QComboBox(parent), model_(new QStandardItemModel(this)), separator_(separator)
{
    setModel(model_);
    setMinimumHeight(25);
    setMaximumHeight(25);
    // Clicks in the list are taken here, before the popup and the item delegate, which
    // would close the list or, in some styles, tick the entry a second time.
    view()->viewport()->installEventFilter(this);
    // Ticks set by code come through here too, so setChecked emits checkedSignal just as a click
    // does; setting a state the item already has emits nothing.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        update();
        emit checkedSignal(item->checkState() == Qt::Checked);
    });
}

void CheckListCombox::setmodel(const QStringList &entries)
{
    // Clearing and adding rows announce no tick: only a changed check state does.
    model_->clear();
    for (const QString &text : entries) {
        auto *item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The state is stored before the item joins the model, so it sends no change; without a
        // stored state the list would draw no check box.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        model_->appendRow(item);
    }
    update();
}

QStringList CheckListCombox::items() const
{
    QStringList out;
    for (int i = 0; i < model_->rowCount(); ++i) out << model_->item(i)->text();
    return out;
}

QStringList CheckListCombox::get_selected() const
{
    QStringList out;
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->item(i)->checkState() == Qt::Checked) out << model_->item(i)->text();
    return out;
}

QString CheckListCombox::shownText() const { return get_selected().join(separator_); }

bool CheckListCombox::isChecked(int row) const
{
    const QStandardItem *item = model_->item(row);
    return item && item->checkState() == Qt::Checked;
}

void CheckListCombox::setChecked(int row, bool on)
{
    // A row outside the list gives no item and changes nothing.
    if (QStandardItem *item = model_->item(row)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool CheckListCombox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release beside the entries finds no item and goes on to the base class.
            if (QStandardItem *item = model_->itemFromIndex(view()->indexAt(mouse->position().toPoint()))) {
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The second press of a double click; its release ticks again.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckListCombox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The ticked texts replace the current entry's: with "a" and "c" ticked and "; " as separator
    // the box reads "a; c", whatever the current index is.
    option.currentText = shownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

radioButtonCombox::radioButtonCombox(const QStringList &entries, QWidget *parent) : QComboBox(parent), items(entries)
{
    text = new QLineEdit;
    text->setReadOnly(true);
    auto *list = new QListWidget;
    for (const QString &entry : items) {
        auto *button = new QRadioButton;
        button->setText(entry);
        auto *row = new QListWidgetItem(list);
        list->setItemWidget(row, button);
        // The buttons share the list's viewport as parent, so one on turns the other off.
        connect(button, &QRadioButton::toggled, this, &radioButtonCombox::show_selected);
        box_list << button;
    }
    setLineEdit(text);
    // The list's own model has to be set before the list becomes the view.
    setModel(list->model());
    setView(list);
}

QStringList radioButtonCombox::get_selected() const
{
    for (const QRadioButton *button : box_list)
        if (button->isChecked()) return {button->text()};
    return {};
}

// A change of choice toggles two buttons and so runs this twice; the buttons are read afresh each
// time.
void radioButtonCombox::show_selected()
{
    text->clear();
    text->setText(get_selected().join(QStringLiteral("; ")));
}

} // namespace velmora
