/*
 * Collects the choices for a find-and-replace and turns them into a request record. The data type
 * box drives most of it: updatefind stores the choice in aimtype, and that decides which columns
 * qualify, which page is read and how the values are parsed. On OK, accept builds the record once
 * as a trial and keeps the dialog open if a number cannot be read. After the dialog has closed,
 * getValue calls getparm, which builds the record again from the unchanged fields.
 */
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/tablewidget/tabletool/helppages.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStylePainter>

VELMORA_LOGGER("velmora.widget.tablewidget.tabletool.seekandswappanel")

namespace velmora {

namespace {

QString tr_(const char *text) { return QCoreApplication::translate("SeekAndSwapDialog", text); }

// A number of the data type from a field, read in the C locale whatever the language
// of the moment, as the sheet operation writes and compares numbers.
Value readNumber(const QString &type, const QString &text, const QString &field)
{
    // Only the parsing uses the trimmed text; the messages quote the field as it was typed.
    const QString t = text.trimmed();
    bool ok = false;
    if (type == u"int") {
        // A value outside the 64-bit range also clears ok, so it is refused with the same message
        // as "1.5" or an empty field.
        const qlonglong v = QLocale::c().toLongLong(t, &ok);
        if (ok) return Value(qint64(v));
        throw ValueError(tr_("%1: \"%2\" is not a whole number").arg(field, text));
    }
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok) return Value(v);
    throw ValueError(tr_("%1: \"%2\" is not a number (use a point before the decimals)").arg(field, text));
}

// The condition names the sheet operation knows, in the order of the form's items. The
// boxes show them translated ("正则表达式" for "regex"), so the request carries the
// name of the chosen item's place: the shown text made every text condition but "=",
// "!=" an unknown name in the Chinese interface, and nothing was replaced.
QString conditionName(const QComboBox *box, bool numeric)
{
    // The order has to follow the items of the form's boxes, since only the position links the
    // two: position 2 of a number box gives ">", position 0 of a text box "regex". An item added
    // or moved in the form needs the same change here.
    static const QStringList numbers{QStringLiteral("="), QStringLiteral("!="), QStringLiteral(">"),
                                     QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<=")};
    static const QStringList texts{QStringLiteral("regex"),       QStringLiteral("="),           QStringLiteral("!="),
                                   QStringLiteral("startwith"),   QStringLiteral("not startwith"), QStringLiteral("endwith"),
                                   QStringLiteral("not endwith"), QStringLiteral("contain"),     QStringLiteral("not contain")};
    // A position outside the list, such as -1 for no choice, falls back to the shown text.
    return (numeric ? numbers : texts).value(box->currentIndex(), box->currentText());
}

} // namespace

// ---- CheckCombox ------------------------------------------------------------------------

CheckCombox::CheckCombox(const QStringList &items, QWidget *parent) : CheckListCombox(parent)
{
    setmodel(items);
}

void CheckCombox::setChecked(const QString &text, bool on)
{
    // Ticks by text instead of position: items with equal texts all change together, and an
    // unknown text changes nothing.
    const QStringList all = items();
    for (int i = 0; i < all.size(); ++i)
        if (all[i] == text) CheckListCombox::setChecked(i, on);
}

// ---- SeekAndSwapDialog -------------------------------------------------------------------

SeekAndSwapDialog::SeekAndSwapDialog(QWidget *parent, const QStringList &cols, const QStringList &dtypes_, const QIcon &ico)
    : QDialog(parent), colnames(cols), dtypes(dtypes_)
{
    setupUi(this);
    setWindowTitle(tr_("Find and Replace"));
    if (!ico.isNull()) setWindowIcon(ico);
    // accept calls warn without testing it, so whatever replaces this default has to be callable.
    // openUrl may stay empty, as event tests it first.
    warn = [](QWidget *w, const QString &text) { QMessageBox::warning(w, tr_("Warning"), text); };
    // Created without a parent; adding it to the layout below hands it to the dialog's widgets,
    // which then delete it. It has to exist before updateselect runs, which uses the pointer.
    comboBox_cols = new CheckCombox(colnames);
    comboBox_cols->setObjectName(QStringLiteral("comboBox_cols"));
    comboBox_cols->setEnabled(false);
    gridLayout_3->addWidget(comboBox_cols, 1, 1, 1, 1);
    // Without the tab bar there are no tabs to click, and the page follows the data type through
    // updatefind.
    tabWidget->tabBar()->hide();
    // The three updates run once by hand because the signals connected below report changes only,
    // not the state the form starts in.
    updateselect();
    updatefind();
    updatemorecondition();
    connect(comboBox_range, &QComboBox::currentIndexChanged, this, &SeekAndSwapDialog::updateselect);
    connect(comboBox_datatype, &QComboBox::currentIndexChanged, this, &SeekAndSwapDialog::updatefind);
    // buttonClicked comes from clicks, not from setChecked in code; code that switches these
    // buttons has to call updatemorecondition itself.
    connect(buttonGroup_num, &QButtonGroup::buttonClicked, this, &SeekAndSwapDialog::updatemorecondition);
    connect(buttonGroup_str, &QButtonGroup::buttonClicked, this, &SeekAndSwapDialog::updatemorecondition);
}

void SeekAndSwapDialog::updateselect() { comboBox_cols->setEnabled(comboBox_range->currentIndex() == 1); }

void SeekAndSwapDialog::updatefind()
{
    const int kind = comboBox_datatype->currentIndex();   // 0 str, 1 int, 2 float
    if (kind == 1 || kind == 2) {
        tabWidget->setCurrentIndex(0);
        // A validator limits typing but leaves the present text alone. "1.5" entered for float is
        // still there after a switch to int, and it is readNumber that refuses it on OK.
        for (QLineEdit *e : {lineEdit_numcond1, lineEdit_numcond2, lineEdit_replace}) {
            QValidator *v = kind == 1 ? static_cast<QValidator *>(new QIntValidator(e))
                                      : static_cast<QValidator *>(new QDoubleValidator(e));
            // Typing follows the reading: a point before the decimals in every locale.
            v->setLocale(QLocale::c());
            // setValidator does not delete the validator it replaces. As a child of the field, the
            // old one would live on until the dialog goes, one more for each change of type.
            delete e->validator();
            e->setValidator(v);
        }
        // A change of type discards the replacement typed so far: it becomes "0" for numbers and
        // empty for text.
        lineEdit_replace->setText(QStringLiteral("0"));
        aimtype = kind == 1 ? QStringLiteral("int") : QStringLiteral("float");
    } else {
        tabWidget->setCurrentIndex(1);
        // The replacement field serves both pages, so its number rule has to go or no text could
        // be typed. The number conditions keep theirs, as they are not read for text.
        delete lineEdit_replace->validator();
        lineEdit_replace->setValidator(nullptr);
        lineEdit_replace->clear();
        aimtype = QStringLiteral("str");
    }
}

void SeekAndSwapDialog::updatemorecondition()
{
    // Disabled fields keep their text. makeparm tests the same "none" buttons, so a leftover
    // second condition does not reach the request.
    const bool num = !radioButton_numnone->isChecked();
    comboBox_numcond2->setEnabled(num);
    lineEdit_numcond2->setEnabled(num);
    const bool str = !radioButton_strnone->isChecked();
    comboBox_strcond2->setEnabled(str);
    lineEdit_strcond2->setEnabled(str);
}

QStringList SeekAndSwapDialog::getaimtype() const
{
    // getaimcolnums compares these names whole, so the types handed to the constructor have to be
    // spelled exactly like this; an "int32" column qualifies for no choice.
    if (aimtype == u"int") return {QStringLiteral("int64")};
    if (aimtype == u"float") return {QStringLiteral("float64")};
    return {QStringLiteral("object"), QStringLiteral("datetime64")};
}

QStringList SeekAndSwapDialog::getaimcolnums() const
{
    const QStringList types = getaimtype();
    QStringList targets;
    // Names and types are paired by position; if one list is shorter, the surplus of the other is
    // ignored.
    for (qsizetype i = 0; i < colnames.size() && i < dtypes.size(); ++i)
        if (types.contains(dtypes[i])) targets << colnames[i];
    if (comboBox_range->currentIndex() != 1) return targets;
    // With columns A, B, C of types int64, object, int64 and "int" chosen, targets holds A and C;
    // ticks on B and C then leave only C.
    const QStringList ticked = comboBox_cols->get_selected();
    QStringList chosen;
    // Walking the targets rather than the ticks keeps the order in which the columns were handed
    // over.
    for (const QString &c : targets)
        if (ticked.contains(c)) chosen << c;
    return chosen;
}

std::optional<Record> SeekAndSwapDialog::getparm()
{
    const QStringList cols = getaimcolnums();
    qCInfo(logger).noquote() << "find and replace in columns:" << cols.join(QStringLiteral(", "));
    if (cols.isEmpty()) {
        // Whichever button closes the box, nothing is replaced.
        QMessageBox::warning(this, tr_("Warning"), tr_("no meets columns！"), QMessageBox::Yes | QMessageBox::No);
        return std::nullopt;
    }
    // After getValue the number fields have already passed accept; a direct call of getparm can
    // still end in the ValueError from readNumber.
    return makeparm(cols);
}

Record SeekAndSwapDialog::makeparm(const QStringList &cols) const
{
    Record parm;
    parm.insert(QStringLiteral("cols"), Value(cols));
    parm.insert(QStringLiteral("type"), Value(aimtype));
    const QString valueField = tr_("Value");
    if (aimtype != u"str") {
        parm.insert(QStringLiteral("cond1"), Value(Record{{QStringLiteral("cond"), Value(conditionName(comboBox_numcond1, true))},
                                                          {QStringLiteral("value"), readNumber(aimtype, lineEdit_numcond1->text(), valueField)}}));
        // "bool" and "cond2" are written together or not at all, so a reader can take either as
        // the sign of a second condition.
        if (!radioButton_numnone->isChecked()) {
            parm.insert(QStringLiteral("bool"), Value(radioButton_numand->isChecked() ? QStringLiteral("and") : QStringLiteral("or")));
            parm.insert(QStringLiteral("cond2"), Value(Record{{QStringLiteral("cond"), Value(conditionName(comboBox_numcond2, true))},
                                                              {QStringLiteral("value"), readNumber(aimtype, lineEdit_numcond2->text(), valueField)}}));
        }
        parm.insert(QStringLiteral("newvalue"), readNumber(aimtype, lineEdit_replace->text(), tr_("Replace")));
        return parm;
    }
    // Text values are taken as typed, neither trimmed nor checked, so this branch raises no
    // ValueError of its own. It also serves date columns, which getaimtype counts under "str".
    parm.insert(QStringLiteral("cond1"), Value(Record{{QStringLiteral("cond"), Value(conditionName(comboBox_strcond1, false))},
                                                      {QStringLiteral("value"), Value(lineEdit_strcond1->text())},
                                                      {QStringLiteral("case"), Value(checkBox_strcase->isChecked())}}));
    if (!radioButton_strnone->isChecked()) {
        parm.insert(QStringLiteral("bool"), Value(radioButton_strand->isChecked() ? QStringLiteral("and") : QStringLiteral("or")));
        parm.insert(QStringLiteral("cond2"), Value(Record{{QStringLiteral("cond"), Value(conditionName(comboBox_strcond2, false))},
                                                          {QStringLiteral("value"), Value(lineEdit_strcond2->text())},
                                                          {QStringLiteral("case"), Value(checkBox_strcase_2->isChecked())}}));
    }
    parm.insert(QStringLiteral("replacetype"), Value(re_matched->isChecked() ? QStringLiteral("match") : QStringLiteral("cell")));
    parm.insert(QStringLiteral("newvalue"), Value(lineEdit_replace->text()));
    return parm;
}

void SeekAndSwapDialog::accept()
{
    // A number field that holds no number of the chosen type is refused here and the
    // dialog stays open with what was typed. Without a column to search the dialog
    // closes and getparm says so.
    if (const QStringList cols = getaimcolnums(); !cols.isEmpty()) {
        try {
            // Called only for the exception it may throw; the record is dropped.
            makeparm(cols);
        } catch (const std::exception &e) {
            const QString text = errorText(e);
            qCInfo(logger).noquote() << "find and replace refused:" << text;
            warn(this, errorMessage(e));
            // Returning without QDialog::accept leaves exec running, so the user can correct the
            // field.
            return;
        }
    }
    QDialog::accept();
}

std::optional<Record> SeekAndSwapDialog::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

QUrl SeekAndSwapDialog::helpPage() { return tableHelpPage(QStringLiteral("replacehelppage")); }

bool SeekAndSwapDialog::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode) {
        const QUrl page = helpPage();
        if (openUrl) openUrl(page);
        else QDesktopServices::openUrl(page);
    }
    return QDialog::event(event);
}

} // namespace velmora
