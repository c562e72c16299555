#pragma once
#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QRadioButton;
class QStandardItemModel;

namespace velmora {

// A combo box whose drop-down list has one check box per entry: a click on an entry ticks
// or clears it and leaves the list open; the box shows the ticked entries joined by the
// separator, and tells of every tick or untick. The sheet and key-column chooser of the
// concatenate and merge dialogs, and the column chooser of find and replace.
class CheckListCombox : public QComboBox {
    Q_OBJECT
public:
    explicit CheckListCombox(QWidget *parent = nullptr, const QString &separator = QStringLiteral("; "));
    // Replaces every entry by these, all unticked.
    void setmodel(const QStringList &items);
    QStringList items() const;
    // The ticked entries, in list order.
    QStringList get_selected() const;
    // What the box shows: the ticked entries joined by the separator.
    QString shownText() const;
    bool isChecked(int row) const;
    void setChecked(int row, bool on);

signals:
    // After an entry was ticked (true) or unticked (false).
    void checkedSignal(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *model_;
    QString separator_;
};

// The single-choice sibling: one radio button per entry of a fixed list in the drop-down,
// none on at first, the one on shown in the box's read-only line. No window builds one.
class radioButtonCombox : public QComboBox {
    Q_OBJECT
public:
    explicit radioButtonCombox(const QStringList &items, QWidget *parent = nullptr);
    // The text of the button that is on, or nothing.
    QStringList get_selected() const;
    // Writes the choice into the line.
    void show_selected();

    QStringList items;
    QList<QRadioButton *> box_list;
    QLineEdit *text;
};

} // namespace velmora
