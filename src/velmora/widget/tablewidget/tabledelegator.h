#pragma once
// Cell editors and delegates of the table window
// (velmora.widget.tablewidget.tabledelegator):
//
// - five typed editors (FloatEditer, IntEditer, BoolEditer, CategoryEditer,
//   ObjectEditer) behind one CellEditor interface: setvalue shows a cell value,
//   getvalue reads it back converted to the column's type (errors raise);
// - EditDelegate paints the data cells from the sheet's own values by column type and
//   reports a committed change as a CellEdit flagged "data";
// - HeaderviewDelegate paints and edits the four header rows: Name and Unit leave as
//   CellEdits flagged "info", Type as updatetypesignal, Func as funcsignal; a refused
//   name leaves as refused(message);
// - ListDelegate gives the sheet tab strip an editor that admits identifier names.
//
// The delegates never write a model or a sheet. GUI thread only.
#include "frame/scalar.h"

#include <QComboBox>
#include <QItemDelegate>
#include <QLineEdit>
#include <QMetaType>
#include <QPointer>

#include <optional>
#include <vector>

namespace velmora {

class FrameModel;
class HeadeTBModel;

// One committed cell edit: the value before and after, the position (a sheet row of
// the values frame for "data", a row of the header table for "info") and the flag.
struct CellEdit {
    frame::Scalar oldvalue;
    frame::Scalar newvalue;
    qint64 row = 0;
    int col = 0;
    QString editflag;
};

class CellEditor {
public:
    virtual ~CellEditor() = default;
    virtual void setvalue(const frame::Scalar &value) = 0;
    virtual frame::Scalar getvalue() const = 0;
};

// Text form of a value: texts unchanged, numbers as Python writes them, True/False.
QString cellText(const frame::Scalar &value);

class FloatEditer : public QLineEdit, public CellEditor {
public:
    explicit FloatEditer(QWidget *parent = nullptr);
    void setvalue(const frame::Scalar &value) override;
    frame::Scalar getvalue() const override;   // ValueError for a text that is no number
};

class IntEditer : public QLineEdit, public CellEditor {
public:
    explicit IntEditer(QWidget *parent = nullptr);
    void setvalue(const frame::Scalar &value) override;
    frame::Scalar getvalue() const override;   // ValueError for a text that is no integer
};

class BoolEditer : public QComboBox, public CellEditor {
public:
    explicit BoolEditer(QWidget *parent = nullptr);
    void setvalue(const frame::Scalar &value) override;   // TypeError unless bool or int
    frame::Scalar getvalue() const override;
};

class CategoryEditer : public QComboBox, public CellEditor {
public:
    CategoryEditer(std::vector<frame::Scalar> categorys, QWidget *parent = nullptr);
    const std::vector<frame::Scalar> categorys;
    void setvalue(const frame::Scalar &value) override;   // ValueError for a value that is no category
    frame::Scalar getvalue() const override;              // IndexError without categories
};

class ObjectEditer : public QLineEdit, public CellEditor {
public:
    explicit ObjectEditer(QWidget *parent = nullptr);
    void setvalue(const frame::Scalar &value) override;   // TypeError unless text
    frame::Scalar getvalue() const override;
};

class EditDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit EditDelegate(QObject *parent = nullptr);
    const QString flag = QStringLiteral("data");

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The text a cell is painted with (nothing for missing and empty cells, which are
    // painted as coloured rectangles).
    static std::optional<QString> paintText(const frame::Scalar &value, const QString &type);
    // `text` with each line cut to what could ever fill a cell of `cell` pixels, which
    // paints the same as the whole text.
    static QString fittedText(const QString &text, const QSize &cell);
    // `text` with each line cut to as many characters as `screen` is pixels wide and no
    // more lines than it is pixels high: what a tool tip on that screen can show of it.
    static QString tipText(const QString &text, const QSize &screen);
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void editeredSignal(const velmora::CellEdit &edit) const;

private:
    mutable QPointer<QWidget> editor_;
    mutable std::optional<frame::Scalar> oldvalue_;
    mutable std::pair<qint64, int> valueindex_{0, 0};
};

class HeaderviewDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit HeaderviewDelegate(QObject *parent = nullptr);
    const QStringList datatype{QStringLiteral("object"), QStringLiteral("int64"), QStringLiteral("float64"),
                               QStringLiteral("datetime64"), QStringLiteral("bool"), QStringLiteral("category")};
    const QString flag = QStringLiteral("info");

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    void editeredSignal(const velmora::CellEdit &edit) const;
    void updatetypesignal(int column, const QString &oldtype, const QString &newtype) const;
    void funcsignal(int column, const QString &expression) const;
    void refused(const QString &message) const;

private:
    mutable QString oldvalue_;
    mutable std::pair<int, int> valueindex_{0, 0};
};

class ListDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ListDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Opens on the edited row's own name.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::CellEdit)
