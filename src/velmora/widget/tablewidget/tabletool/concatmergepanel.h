#pragma once
// The dialogs that combine sheets (velmora.widget.tablewidget.tabletool
// .concatmergepanel): ConcatTable stacks or joins side by side the sheets ticked in
// its sheet chooser; MergeTable joins two sheets on key columns. Each stands on its
// Designer form (tableui/concattable.ui, tableui/mergetable.ui), puts its own
// check-list choosers into the grid cells the form leaves free, and hands back the
// record the workbook's concattable or mergetable takes, or nothing.
#include "core/record.h"

#include "ui_concattable.h"
#include "ui_mergetable.h"
#include "velmora/widget/tablewidget/tabletool/checklistcombox.h"

#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

class QRegularExpressionValidator;
class QStandardItemModel;

namespace velmora {

// Sheet name with its column letters and long names, in the workbook's order.
using MergeColumns = std::vector<std::pair<QString, std::pair<QStringList, QStringList>>>;

// The help page both dialogs open on entering What's This mode: setting
// General/mergehelppage when it holds an http or https address, else the data-frame
// library's user guide on merging.
QUrl mergeHelpPage();

class ConcatTable : public QDialog, public Ui_ConcatTable {
    Q_OBJECT
public:
    ConcatTable(QWidget *parent, const QStringList &sheetlist, const QIcon &ico = QIcon());
    // The record for the present choices: sheetlist (ticked sheets, in list order),
    // colindex ("Name" when the columns are matched by long name, else "Header"),
    // ignore_index, axis (0 along rows, 1 along columns), join ("inner"/"outer") and
    // keys (null while the keys box is off; with it on, the key text cut at every
    // comma when that gives one piece per ticked sheet, else the ticked sheet names).
    Record contactparm() const;
    // Runs the dialog; the record on OK with two or more sheets ticked. With fewer, once
    // the dialog has closed, a warning (Yes or No, either ends it) and nothing.
    std::optional<Record> getValue();

    QStringList sheetlist;
    // Letters and digits in runs parted by single commas, the key text's validator.
    QRegularExpressionValidator *valid;
    // The sheet chooser, beside the "sheet" caption.
    CheckListCombox *comboBox_sheetlist;

protected:
    bool event(QEvent *event) override;
};

class MergeTable : public QDialog, public Ui_MergeTable {
    Q_OBJECT
public:
    MergeTable(QWidget *parent, const QStringList &sheetlist, MergeColumns colinfo, const QIcon &ico = QIcon());
    // Fills the key lists from the two sheets chosen, by letter or by long name; each
    // starts with "None" ticked.
    void updateon();
    // The side-key lists are used only while no common key is ticked.
    void unpatesubOnenable();
    // left, right, colindex, how, on (or left_on and right_on), left_index,
    // right_index, sort, indicator, suffixes (the two sheet names).
    Record mergeparm() const;
    // Runs the dialog; the record on OK with two different sheets; else, the same
    // sheet on both sides included, nothing.
    std::optional<Record> getValue();

    QStringList sheetlist;
    // Common keys beside "on", the left sheet's beside "left_on", the right's beside
    // "right_on".
    CheckListCombox *combox_on, *combox_lefton, *combox_righton;

protected:
    bool event(QEvent *event) override;

private:
    MergeColumns colinfo_;
};

} // namespace velmora
