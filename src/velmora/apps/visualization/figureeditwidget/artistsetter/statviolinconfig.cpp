/*
 * Runs a modal dialog that collects the keywords of a violin plot. Construction checks and stores
 * the column list, then fills the controls from it, so the form must be set up before either step.
 * Both ways out, the OK path of getValue and the applyall signal, take their record from the same
 * readsetting, which reads the controls afresh each time. Nothing is written back into datalist,
 * which serves only for labels and for looking up their keys.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QIntValidator>
#include <QLocale>
#include <QCoreApplication>
#include <QMessageBox>

namespace velmora::figureeditwidget {

namespace {

// The bandwidth rules and width scalings in the order of the form's lists, shown translated.
const QStringList &bandwidthRules()
{
    static const QStringList names{QStringLiteral("scott"), QStringLiteral("silverman")};
    return names;
}
const QStringList &widthScalings()
{
    static const QStringList names{QStringLiteral("area"), QStringLiteral("count"), QStringLiteral("width")};
    return names;
}

// Throws instead of returning a default, because a validator treats an empty field as unfinished
// rather than wrong, so such text can still be there when the form is read.
double floatOf(const QLineEdit *edit)
{
    bool ok = false;
    const double d = parsePyFloat(edit->text(), &ok);
    if (!ok) throw ValueError(QStringLiteral("could not convert string to float: %1").arg(pyQuote(edit->text())));
    return d;
}

qint64 intOf(const QLineEdit *edit)
{
    // Surrounding blanks are dropped first, so " 100 " gives 100, while "", "12.5" and "1e3" leave
    // ok false and throw.
    bool ok = false;
    const qint64 i = edit->text().trimmed().toLongLong(&ok);
    if (!ok) throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(edit->text())));
    return i;
}

} // namespace

StatViolinEditor::StatViolinEditor(QWidget *, const List &violinconfig) : QDialog(nullptr)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("snsviolinedit", "ViolinChart Editer"));
    setStyleSheet(vlmtheme().readstyle());
    (void)columnListLabels(violinconfig);
    // The call above is made only for its check: a malformed pair throws before datalist is set.
    // _initcontrol reads datalist, so it has to come after this assignment.
    datalist = violinconfig;
    _initcontrol();
}

void StatViolinEditor::_initcontrol()
{
    // The fields are read as Python reads numbers: their validators take the C locale's
    // digits, so a decimal comma or a group separator of the user's locale cannot be
    // typed (it was let through and OK then failed to read it).
    QLocale digits = QLocale::c();
    // The C locale still accepts a comma between digit groups when it parses, so without this
    // option "1,000" would count as a number here.
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    auto *cut = new QDoubleValidator(0.0, 100, 2, lineEdit_cut);
    // Standard notation keeps exponents such as "1e1" out; the default would let them be typed.
    cut->setNotation(QDoubleValidator::StandardNotation);
    cut->setLocale(digits);
    lineEdit_cut->setValidator(cut);
    auto *gridsize = new QIntValidator(10, 10000000, lineEdit_gridsize);
    gridsize->setLocale(digits);
    lineEdit_gridsize->setValidator(gridsize);
    auto *width = new QDoubleValidator(0.1, 10, 2, lineEdit_width);
    width->setNotation(QDoubleValidator::StandardNotation);
    width->setLocale(digits);
    lineEdit_width->setValidator(width);
    fillPaletteBox(comboBox_cmap);
    // Has to follow the fill, since a box that is not editable can select only an item it already
    // holds.
    comboBox_cmap->setCurrentText(QStringLiteral("tab10"));
    const QStringList labels = columnListLabels(datalist);
    for (QComboBox *box : {combox_xdata, combox_ydata, combox_hue}) {
        box->addItems(labels);
        box->setCurrentIndex(0);
    }
    color = new ColorLayout(this);
    color->_initsetcolor(QStringLiteral("#1f77b4ff"));
    color->setFixedHeight(25);
    // Row 10 must have an empty field cell in the form: QFormLayout does not replace a widget that
    // is already there.
    formLayout->setWidget(10, QFormLayout::FieldRole, color);
    for (const char *inner : {"box", "quartile", "point", "stick"})
        combox_inner->addItem(QString::fromLatin1(inner), QString::fromLatin1(inner));
    // The other items carry their code as item data; this one carries an invalid QVariant, which
    // readsetting turns into a null value. The choice is therefore read from the data and not from
    // the text shown.
    combox_inner->addItem(QStringLiteral("None"), QVariant());
    combox_inner->setCurrentIndex(0);
}

Value StatViolinEditor::getcolumn(const QString &index) const { return columnListKey(datalist, index); }

bool StatViolinEditor::isunivariate() const
{
    // The inequality acts as an exclusive or. With x set and y "None" it compares false with true
    // and gives true; with both set, or both "None", the two sides are equal and it gives false.
    return (combox_xdata->currentText() == u"None") != (combox_ydata->currentText() == u"None");
}

void StatViolinEditor::updateunivariate()
{
    if (combox_xdata->currentText() == u"None" && combox_ydata->currentText() == u"None") {
        // The box speaks the interface's language, as the whole catalogue does.
        QMessageBox::information(this, QCoreApplication::translate("snsviolinedit", "Alert"),
                                 QCoreApplication::translate("snsviolinedit", "Please Set xdata or ydata at least One!"),
                                 QMessageBox::Ok);
        // Reached once the message box is closed. Row 0 is the first label of the list, so x gets
        // a column as long as the list has one before its "None"; y stays as it was.
        combox_xdata->setCurrentIndex(0);
    }
}

// The number fields are read in the order cut, gridsize, width. The first unreadable one throws
// and the partly filled record is dropped, so a caller gets all the keywords or none.
Record StatViolinEditor::readsetting() const
{
    Record r;
    r.insert(QStringLiteral("x"), columnText(combox_xdata));
    r.insert(QStringLiteral("y"), columnText(combox_ydata));
    r.insert(QStringLiteral("hue"), columnText(combox_hue));
    r.insert(QStringLiteral("bw"), namedValue(combox_bw, bandwidthRules()));
    r.insert(QStringLiteral("cut"), floatOf(lineEdit_cut));
    r.insert(QStringLiteral("scale"), namedValue(combox_scale, widthScalings()));
    r.insert(QStringLiteral("scale_hue"), checkBox_scale_hue->isChecked());
    r.insert(QStringLiteral("gridsize"), intOf(lineEdit_gridsize));
    r.insert(QStringLiteral("width"), floatOf(lineEdit_width));
    const QVariant inner = combox_inner->currentData();
    r.insert(QStringLiteral("inner"), inner.isValid() ? Value(inner.toString()) : Value());
    r.insert(QStringLiteral("split"), checkBox_split_3->isChecked());
    r.insert(QStringLiteral("dodge"), checkBox_dodge->isChecked());
    r.insert(QStringLiteral("color"), color->lineedit->text());
    r.insert(QStringLiteral("palette"), comboBox_cmap->currentText());
    r.insert(QStringLiteral("saturation"), alpha->value());
    return r;
}

// The record is read before the signal goes out, so a field that cannot be read means no emission.
void StatViolinEditor::applytoall() { emit applyall(readsetting()); }

std::optional<Record> StatViolinEditor::getValue()
{
    // exec() blocks until the dialog closes. The fields are read only after OK, so unreadable text
    // does not matter on Cancel.
    if (exec() == QDialog::Accepted) return readsetting();
    return std::nullopt;
}

} // namespace velmora::figureeditwidget
