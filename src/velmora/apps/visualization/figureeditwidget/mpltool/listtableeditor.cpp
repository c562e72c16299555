#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTableWidget>

#include <limits>

namespace velmora::figureeditwidget {

namespace {

// The spin box reaches the offsets and lengths a figure may hold, below zero too.
constexpr double kLimit = 1e12;
constexpr int kDecimals = 6;

// The spin box's fix-up drops a group separator wherever it stands: "0,5" in English
// (and "0.5" in German) became 5 on Return, changing the entry without a word. Only a
// number grouped as the locale groups it ("1,000") is taken; any other text holding
// the separator stays unfinished and is not fixed up, so Return or leaving the cell
// keeps the entry as it was. The value is read when the edit ends, not at each key:
// else "0", on the way to "0,5", would be what is kept.
class GroupedSpinBox : public QDoubleSpinBox {
public:
    explicit GroupedSpinBox(QWidget *parent) : QDoubleSpinBox(parent) { setKeyboardTracking(false); }
    void fixup(QString &) const override {}
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QDoubleSpinBox::validate(text, pos);
        const QString group = locale().groupSeparator();
        if (state != QValidator::Acceptable || group.isEmpty() || !text.contains(group)) return state;
        bool grouped = false;
        locale().toDouble(text.trimmed(), &grouped);
        return grouped ? state : QValidator::Intermediate;
    }

protected:
    // Enter ends the edit of the cell and goes no further, as in a table of Qt's own:
    // the row rebuilt on the finished edit had let the key through to the dialog holding
    // the row, whose OK it pressed (the pie set-up dialog drew the pie at the first
    // value confirmed).
    void keyPressEvent(QKeyEvent *event) override
    {
        QDoubleSpinBox::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
    }
};

} // namespace

namespace listtableeditor {

QWidget *DoubleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &at) const
{
    auto *box = new GroupedSpinBox(parent);
    box->setRange(-kLimit, kLimit);
    box->setDecimals(kDecimals);
    edit = box;
    connect(box, &QDoubleSpinBox::editingFinished, this, &DoubleDelegate::emitvalue);
    index = at.column();
    return box;
}

void DoubleDelegate::setEditorData(QWidget *editor, const QModelIndex &at) const
{
    QItemDelegate::setEditorData(editor, at);
    if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) shown_ = box->value();
}

void DoubleDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

bool DoubleDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (auto *box = qobject_cast<QDoubleSpinBox *>(object))
            disconnect(box, &QDoubleSpinBox::editingFinished, this, &DoubleDelegate::emitvalue);
    }
    return QItemDelegate::eventFilter(object, event);
}

void DoubleDelegate::emitvalue()
{
    if (!edit || edit->value() == shown_) return;
    shown_ = edit->value();
    emit dataChanged(index, edit->value());
}

} // namespace listtableeditor

ListTableEditor::ListTableEditor(QWidget *parent) : QWidget(parent)
{
    layout_ = new QHBoxLayout;
    layout_->setContentsMargins(0, 0, 0, 0);
    htb = new QTableWidget;
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(htb->sizePolicy().hasHeightForWidth());
    htb->setSizePolicy(policy);
    htb->setMinimumSize(0, 25);
    htb->setMaximumSize(QWIDGETSIZE_MAX, 50);
    htb->setFrameShape(QFrame::Panel);
    htb->setFrameShadow(QFrame::Plain);
    htb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row scrolls only when its cells no longer fit at a width that shows their
    // numbers (forty event rows, a pie of many wedges); else no scroll bar, as before.
    // Always off, the cells past the width were out of reach of the mouse.
    htb->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    htb->setDragDropOverwriteMode(false);
    htb->setSelectionMode(QAbstractItemView::SingleSelection);
    htb->setGridStyle(Qt::SolidLine);
    htb->setRowCount(1);
    htb->horizontalHeader()->setVisible(false);
    // The columns share the width, down to the header's least section width.
    htb->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    htb->verticalHeader()->setVisible(false);
    deletaget = std::make_unique<listtableeditor::DoubleDelegate>();
    connect(deletaget.get(), &listtableeditor::DoubleDelegate::dataChanged, this, &ListTableEditor::updatedata);
    layout_->addWidget(htb);
    setLayout(layout_);
}

ListTableEditor::~ListTableEditor()
{
    // The table may still hold an editor of the delegate.
    delete htb;
}

void ListTableEditor::setDatalist(List values)
{
    datalist_ = std::move(values);
    buildui();
}

void ListTableEditor::buildui()
{
    htb->clearContents();
    htb->setColumnCount(int(datalist_.size()));
    for (int i = 0; i < int(datalist_.size()); ++i) {
        auto *item = new QTableWidgetItem(datalist_[size_t(i)].asString());
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        htb->setItem(0, i, item);
    }
    htb->setItemDelegate(deletaget.get());
}

void ListTableEditor::updatedata(int column, double value)
{
    if (column < 0 || column >= int(datalist_.size())) return;
    List copy = datalist_;
    copy[size_t(column)] = value;
    setDatalist(std::move(copy));
}

} // namespace velmora::figureeditwidget
