#pragma once
// The dialogs that combine sheets (velmora.widget.tablewidget.tabletool
// .concatmergepanel): ConcatTable stacks or joins side by side the sheets ticked in
// its sheet list; MergeTable joins two sheets on key columns. Each hands back the
// record the workbook's concattable or mergetable takes, or nothing.
#include "core/record.h"

#include <QDialog>
#include <QIcon>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace velmora {

// Sheet name with its column letters and long names, in the workbook's order.
using MergeColumns = std::vector<std::pair<QString, std::pair<QStringList, QStringList>>>;

class ConcatTable : public QDialog {
    Q_OBJECT
public:
    ConcatTable(QWidget *parent, const QStringList &sheetlist, const QIcon &ico = QIcon());
    // The record for the present choices: sheetlist (ticked sheets, in list order),
    // colindex ("Name" when the columns are matched by long name, else "Header"),
    // ignore_index, axis (0 along rows, 1 along columns), join ("inner"/"outer") and
    // keys (the comma-separated texts, or null while the keys box is off).
    Record contactparm() const;
    // Runs the dialog; the record on OK with two or more sheets ticked. With fewer it
    // says so and stays open.
    std::optional<Record> getValue();
    void accept() override;

    QListWidget *sheets;
    QRadioButton *radioButton, *radioButton_2;
    QComboBox *comboBox_axis, *comboBox_join;
    QCheckBox *checkBox_keys, *checkBox_ignorindex;
    QLineEdit *lineEdit_keys;
    QDialogButtonBox *buttonBox;
};

class MergeTable : public QDialog {
    Q_OBJECT
public:
    MergeTable(QWidget *parent, const QStringList &sheetlist, MergeColumns colinfo, const QIcon &ico = QIcon());
    // Fills the key lists from the two sheets chosen, by letter or by long name.
    void updateon();
    // The side-key lists are used only while no common key is ticked.
    void unpatesubOnenable();
    // left, right, colindex, how, on (or left_on and right_on), left_index,
    // right_index, sort, indicator, suffixes (the two sheet names).
    Record mergeparm() const;
    // Runs the dialog; the record on OK with two different sheets; else nothing.
    std::optional<Record> getValue();
    void accept() override;

    QComboBox *comboBox_left, *comboBox_right, *comboBox_how;
    QRadioButton *radioButton, *radioButton_2;
    QListWidget *combox_on, *combox_lefton, *combox_righton;
    QCheckBox *checkBox_leftindex, *checkBox_rightindex, *checkBox_sort, *checkBox_indicator;
    QDialogButtonBox *buttonBox;

private:
    MergeColumns colinfo_;
};

// The ticked entries of a checkable list, top to bottom.
QStringList checkedTexts(const QListWidget *list);

} // namespace velmora
