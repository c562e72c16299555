#pragma once
// The item table's widgets: the select-all header and the name-editing delegate over
// the project model (velmora.utils.vlmbase.vlmmodel).
#include <QHeaderView>
#include <QItemDelegate>

namespace velmora {

// A header view with a select-all check box in the section of logical index 0, at
// the box geometry it is made with: _x_offset pixels from the section's left edge,
// _width x _height, centred vertically. A press strictly inside the box (any mouse
// button) flips isOn and emits checksignal; every press then goes on to the base
// header view. The box is drawn as the item check boxes of the rows are, so the
// theme's style sheet draws it as it draws them.
class CheckBoxHeader : public QHeaderView {
    Q_OBJECT
public:
    struct Box {
        int x_offset = 0;
        int width = 0;
        int height = 0;
    };
    // The main window's item table: 20 x 20, flush left.
    static constexpr Box kItemTableBox{0, 20, 20};

    explicit CheckBoxHeader(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    explicit CheckBoxHeader(Box box, Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    const int _x_offset;
    const int _width;
    const int _height;
    // Distance of the box from the top of the section: every painted section stores
    // (section height - _height) / 2, truncated toward zero; 0 before the first.
    mutable int _y_offset = 0;
    bool isOn = false;

signals:
    void checksignal(bool on);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The item table's delegate: names of Table items are edited in a line editor that
// admits only legal names; other editable cells get the base delegate's editor. Every
// editor opens with the cell's text.
class VLMDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit VLMDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace velmora
