#pragma once
#include <QComboBox>
#include <QString>
#include <QStringList>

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

} // namespace velmora
