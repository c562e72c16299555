/*
 * Turns the choices made in two modal dialogs into records for combining sheets. In each, getValue
 * runs the dialog, checks the sheets chosen and then has contactparm or mergeparm read the
 * widgets, which still hold their state after closing. In the merge dialog a change of sheet or of
 * column naming refills the three key lists through updateon, and the ticks in the common-key list
 * decide whether the side-key lists are open. Join words are taken by the position of the chosen
 * item, so the lists here must keep the order of the items in the forms.
 */
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"

#include "velmora/widget/tablewidget/tabletool/helppages.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace velmora {

namespace {

QString ctr(const char *text) { return QCoreApplication::translate("ConcatTable", text); }
QString mtr(const char *text) { return QCoreApplication::translate("MergeTable", text); }

// The join words are the frame library's own; the record carries the word of the chosen
// item whatever language the box shows it in.
const QStringList &concatJoins()
{
    // Position 1 in the join box gives "outer"; a position outside the list, such as -1 for no
    // choice, gives an empty word.
    static const QStringList joins{QStringLiteral("inner"), QStringLiteral("outer")};
    return joins;
}

const QStringList &mergeJoins()
{
    static const QStringList joins{QStringLiteral("inner"), QStringLiteral("outer"), QStringLiteral("left"),
                                   QStringLiteral("right"), QStringLiteral("cross")};
    return joins;
}

} // namespace

QUrl mergeHelpPage() { return tableHelpPage(QStringLiteral("mergehelppage")); }

// ---- ConcatTable ------------------------------------------------------------------------

ConcatTable::ConcatTable(QWidget *parent, const QStringList &sheets, const QIcon &ico)
    : QDialog(parent), sheetlist(sheets)
{
    setupUi(this);
    setWindowTitle(ctr("Concat Sheet"));
    if (!ico.isNull()) setWindowIcon(ico);
    valid = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([A-Za-z0-9]+)(,[A-Za-z0-9]+)*")), this);
    // Unfinished text such as "a," can still stand in the field, as the validator refuses only
    // what cannot become a match; contactparm therefore counts the pieces itself.
    lineEdit_keys->setValidator(valid);
    lineEdit_keys->clear();
    comboBox_sheetlist = new CheckListCombox();
    comboBox_sheetlist->setmodel(sheetlist);
    comboBox_sheetlist->setObjectName(QStringLiteral("comboBox_sheetlist"));
    // The chooser is made without a parent; adding it to the grid makes it a child of the dialog,
    // which then deletes it.
    gridLayout_2->addWidget(comboBox_sheetlist, 0, 1, 1, 2);
}

// Reads the widgets as they stand and does not check how many sheets are ticked; getValue does
// that first.
Record ConcatTable::contactparm() const
{
    const QStringList chosen = comboBox_sheetlist->get_selected();
    Record parm;
    parm.insert(QStringLiteral("sheetlist"), Value(chosen));
    parm.insert(QStringLiteral("colindex"), Value(radioButton_2->isChecked() ? QStringLiteral("Name") : QStringLiteral("Header")));
    parm.insert(QStringLiteral("ignore_index"), Value(checkBox_ignorindex->isChecked()));
    parm.insert(QStringLiteral("axis"), Value(comboBox_axis->currentIndex()));
    parm.insert(QStringLiteral("join"), Value(concatJoins().value(comboBox_join->currentIndex())));
    if (checkBox_keys->isChecked()) {
        // Every piece as typed, empty ones too; a count that does not fit the sheets
        // gives the sheet names.
        const QStringList keys = lineEdit_keys->text().split(u',');
        // With two sheets ticked, "x,y" gives the keys x and y, and "x," gives x and an empty key;
        // "x,y,z" or an empty field, which counts as one empty piece, gives the two sheet names.
        parm.insert(QStringLiteral("keys"), Value(keys.size() == chosen.size() ? keys : chosen));
    } else {
        parm.insert(QStringLiteral("keys"), Value());
    }
    return parm;
}

std::optional<Record> ConcatTable::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    if (comboBox_sheetlist->get_selected().size() < 2) {
        // Whichever button closes the box, nothing is concatenated.
        QMessageBox::warning(this, ctr("Warning"), ctr("Only one sheet is selected！"),
                             QMessageBox::Yes | QMessageBox::No);
        return std::nullopt;
    }
    return contactparm();
}

bool ConcatTable::event(QEvent *event)
{
    // The event still goes on to the base class after the page is opened.
    if (event->type() == QEvent::EnterWhatsThisMode) QDesktopServices::openUrl(mergeHelpPage());
    return QDialog::event(event);
}

// ---- MergeTable -------------------------------------------------------------------------

MergeTable::MergeTable(QWidget *parent, const QStringList &sheets, MergeColumns colinfo, const QIcon &ico)
    : QDialog(parent), sheetlist(sheets), colinfo_(std::move(colinfo))
{
    setupUi(this);
    setWindowTitle(mtr("Merge Sheet"));
    if (!ico.isNull()) setWindowIcon(ico);
    comboBox_left->addItems(sheetlist);
    comboBox_right->addItems(sheetlist);
    // Connected only after the sheet boxes are filled: adding the first item changes the current
    // index, and updateon would then use the key choosers before they exist.
    connect(comboBox_left, &QComboBox::currentIndexChanged, this, [this](int) { updateon(); });
    connect(comboBox_right, &QComboBox::currentIndexChanged, this, [this](int) { updateon(); });
    connect(radioButton, &QRadioButton::toggled, this, [this](bool) { updateon(); });
    connect(radioButton_2, &QRadioButton::toggled, this, [this](bool) { updateon(); });
    auto place = [this](const char *name, int row, int column) {
        auto *box = new CheckListCombox();
        box->setObjectName(QString::fromLatin1(name));
        gridLayout->addWidget(box, row, column, 1, 1);
        return box;
    };
    combox_on = place("combox_on", 2, 3);
    combox_lefton = place("combox_lefton", 3, 1);
    combox_righton = place("combox_righton", 3, 3);
    updateon();
    // The first updateon has already run, and set the side lists itself at its end; from here on
    // each tick in the common list does so.
    connect(combox_on, &CheckListCombox::checkedSignal, this, [this](bool) { unpatesubOnenable(); });
}

// Refilling drops the ticks made so far, so a change of either sheet, or of letters to long names,
// puts all three lists back to "None".
void MergeTable::updateon()
{
    const bool byHeader = radioButton->isChecked();
    auto keysOf = [&](const QString &sheet) {
        // A sheet that colinfo_ does not name has no keys, and its list offers "None" alone.
        for (const auto &[name, cols] : colinfo_)
            if (name == sheet) return byHeader ? cols.first : cols.second;
        return QStringList();
    };
    const QStringList left = keysOf(comboBox_left->currentText());
    const QStringList right = keysOf(comboBox_right->currentText());
    // Each key once, in the order met; a set of the keys met tells the repeats (a search
    // of the list for each key took a time growing with the square of the columns: a
    // sheet of 50000 columns froze the dialog for seconds at every change of a sheet).
    QStringList common;
    QSet<QString> met;
    // Left keys A, B and right keys B, C give A, B, C.
    for (const QString &k : left + right)
        if (!met.contains(k)) {
            met.insert(k);
            common << k;
        }
    combox_on->setmodel(QStringList{QStringLiteral("None")} + common);
    combox_lefton->setmodel(QStringList{QStringLiteral("None")} + left);
    combox_righton->setmodel(QStringList{QStringLiteral("None")} + right);
    // Row 0 is "None" in all three lists, which is why it is put first above.
    for (CheckListCombox *box : {combox_on, combox_lefton, combox_righton}) box->setChecked(0, true);
    unpatesubOnenable();
}

void MergeTable::unpatesubOnenable()
{
    // What counts is the tick on "None", not the ticks on keys: with both "None" and "A" ticked
    // the side lists stay open, and mergeparm gives no common key. "None" has to be cleared before
    // "A" takes effect.
    const bool noKey = combox_on->get_selected().contains(QStringLiteral("None"));
    combox_lefton->setEnabled(noKey);
    combox_righton->setEnabled(noKey);
}

Record MergeTable::mergeparm() const
{
    // "None" among the ticks means no key; nothing ticked at all is an empty key list.
    auto keys = [](const CheckListCombox *box) {
        const QStringList ticked = box->get_selected();
        return ticked.contains(QStringLiteral("None")) ? Value() : Value(ticked);
    };
    Record parm;
    parm.insert(QStringLiteral("left"), Value(comboBox_left->currentText()));
    parm.insert(QStringLiteral("right"), Value(comboBox_right->currentText()));
    parm.insert(QStringLiteral("colindex"), Value(radioButton_2->isChecked() ? QStringLiteral("Name") : QStringLiteral("Header")));
    parm.insert(QStringLiteral("how"), Value(mergeJoins().value(comboBox_how->currentIndex())));
    const Value on = keys(combox_on);
    parm.insert(QStringLiteral("on"), on);
    // Closing the side lists leaves their ticks in place, so they are left out here as well. With
    // "A" alone ticked in the common list, on is the list of "A", and left_on and right_on are
    // null; with "None" ticked there, on is null and the side lists are read.
    parm.insert(QStringLiteral("left_on"), on.isNull() ? keys(combox_lefton) : Value());
    parm.insert(QStringLiteral("right_on"), on.isNull() ? keys(combox_righton) : Value());
    parm.insert(QStringLiteral("left_index"), Value(checkBox_leftindex->isChecked()));
    parm.insert(QStringLiteral("right_index"), Value(checkBox_rightindex->isChecked()));
    parm.insert(QStringLiteral("sort"), Value(checkBox_sort->isChecked()));
    parm.insert(QStringLiteral("indicator"), Value(checkBox_indicator->isChecked()));
    // Through getValue the two names always differ, as it returns before this for a sheet paired
    // with itself.
    parm.insert(QStringLiteral("suffixes"), Value(QStringList{comboBox_left->currentText(), comboBox_right->currentText()}));
    return parm;
}

std::optional<Record> MergeTable::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    // A sheet merged with itself gives nothing, without a word.
    if (comboBox_left->currentText() == comboBox_right->currentText()) return std::nullopt;
    return mergeparm();
}

bool MergeTable::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode) QDesktopServices::openUrl(mergeHelpPage());
    return QDialog::event(event);
}

} // namespace velmora
