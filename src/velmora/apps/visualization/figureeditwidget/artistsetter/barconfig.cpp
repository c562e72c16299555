/*
 * Fills the bar form's controls from a record, builds a record back from them, and tests the
 * number format of the bar labels. The constructor builds the form, the shared bar rows and the
 * pickers before it fills the lists, so writesetting() finds entries to select; readsetting() then
 * reads the controls, not the stored record. The format test takes a text apart into one
 * conversion and the text around it, applies that to four sample numbers and reports whether all
 * four passed. Whole numbers under some types are laid out here, while the other cases go to the
 * plot library's formatter.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/logging.h"
#include "plot/ticker.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <cstdlib>
#include <optional>

namespace velmora::figureeditwidget {

namespace {
// The bar-label types in the order of the form's list, shown translated.
const QStringList &barLabelTypes()
{
    // Both writesetting() and readsetting() pass this list, so its order has to stay that of the
    // form's entries: a swap here alone would pair each shown place with the other name.
    static const QStringList names{QStringLiteral("edge"), QStringLiteral("center")};
    return names;
}
} // namespace


bool formatsOneNumber(const QString &text)
{
    // Starts false and is set by formatSamples(); the sample lines themselves are dropped.
    bool all = false;
    formatSamples(text, &all);
    return all;
}

namespace {

// The one conversion of a number format, and what surrounds it.
struct Conversion {
    QString before, after;   // the text around it, "%%" already a percent sign
    // Kept whole because the plot formatter takes it as it stands; the parts below serve
    // wholeNumber().
    QString spec;            // the conversion as written ("%5.2f")
    QString flags;
    int width = 0;
    // -1 means no precision was written, which differs from 0: "%.f" has a point without digits
    // and gives 0.
    int precision = -1;
    QChar type;
};

QString percentSigns(const QString &text) { return QString(text).replace(QStringLiteral("%%"), QStringLiteral("%")); }

// A format of exactly one conversion that Python's % operator can read; none for any
// other text (no conversion, two, a key, a "*", a type it does not know, cut short).
std::optional<Conversion> oneConversion(const QString &text)
{
    // The type letter is optional on purpose, so that a percent sign starting no full conversion
    // still matches and can be refused. In "%*d" or "%(key)s" the match is the bare "%", with no
    // type captured. "%%" is tried first, so "%%d" is a percent sign followed by a plain d.
    static const QRegularExpression conversion(
        QStringLiteral("%(?:%|([#0\\- +]*)(\\d*)(?:\\.(\\d*))?[hlL]?([diouxXeEfFgGcrsa])?)"));
    std::optional<Conversion> found;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == u"%%") continue;
        // The loop runs on after the first conversion, because a second one, or a broken one
        // further along, must refuse the whole text.
        if (m.captured(4).isEmpty() || found) return std::nullopt;
        Conversion c;
        c.before = percentSigns(text.left(m.capturedStart(0)));
        c.after = percentSigns(text.mid(m.capturedEnd(0)));
        c.spec = m.captured(0);
        c.flags = m.captured(1);
        c.width = m.captured(2).toInt();
        c.precision = m.capturedStart(3) >= 0 ? m.captured(3).toInt() : -1;
        c.type = m.captured(4).front();
        found = c;
    }
    return found;
}

// Never cuts: a text already as long as the width comes back unchanged.
QString padded(const QString &s, int width, bool left)
{
    if (s.size() >= width) return s;
    const QString fill(width - s.size(), QLatin1Char(' '));
    return left ? s + fill : fill + s;
}

// A whole number under a conversion that shows it otherwise than as a float: s, r and
// a as its digits, o, x and X in that base, c as the character of that code.
QString wholeNumber(const Conversion &c, long long n)
{
    const bool left = c.flags.contains(u'-');
    const QChar t = c.type;
    if (t == u'c') return padded(QString(QChar(char16_t(n))), c.width, left);
    if (t == u's' || t == u'r' || t == u'a') {
        QString digits = QString::number(n);
        // The cut counts the minus sign too: -5 under "%.1s" gives "-".
        if (c.precision >= 0) digits.truncate(c.precision);
        return padded(digits, c.width, left);
    }
    QString digits = QString::number(std::llabs(n), t == u'o' ? 8 : 16);
    if (t == u'X') digits = digits.toUpper();
    // Precision is a least number of digits here, filled with zeros: 5 under "%.3x" gives "005".
    if (c.precision > digits.size()) digits = QString(c.precision - digits.size(), QLatin1Char('0')) + digits;
    const QString prefix = !c.flags.contains(u'#') ? QString() : t == u'o' ? QStringLiteral("0o") : t == u'X' ? QStringLiteral("0X") : QStringLiteral("0x");
    const QString sign = n < 0 ? QStringLiteral("-") : c.flags.contains(u'+') ? QStringLiteral("+") : c.flags.contains(u' ') ? QStringLiteral(" ") : QString();
    const int pad = c.width - int(sign.size() + prefix.size() + digits.size());
    // Zeros go between the prefix and the digits, so the sign stays in front: "%#06x" turns 5 into
    // "0x0005" and -5 into "-0x005". A "-" flag overrules the "0" flag, and the spaces are then
    // added on the right.
    if (pad > 0 && !left && c.flags.contains(u'0')) return sign + prefix + QString(pad, QLatin1Char('0')) + digits;
    return padded(sign + prefix + digits, c.width, left);
}

} // namespace

QStringList formatSamples(const QString &text, bool *all)
{
    struct Sample {
        double value;
        bool whole;
    };
    static const Sample samples[] = {{5, true}, {0.25, false}, {-5, true}, {-0.25, false}};
    QStringList lines;
    // Cleared before anything can return, so each early exit below reports failure without setting
    // it again.
    if (all) *all = false;
    const std::optional<Conversion> c = oneConversion(text);
    if (!c) return lines;
    for (const Sample &s : samples) {
        QString shown;
        if (QStringView(u"oxXc").contains(c->type)) {
            if (!s.whole) return lines;   // these take whole numbers only
            shown = wholeNumber(*c, static_cast<long long>(s.value));
        } else if (s.whole && QStringView(u"sra").contains(c->type)) {
            shown = wholeNumber(*c, static_cast<long long>(s.value));
        } else {
            try {
                // The formatter gets the conversion alone; the surrounding text, its percent signs
                // already single, is joined on afterwards.
                shown = plot::FormatStrFormatter(c->spec)(s.value);
            } catch (const std::exception &) {
                return lines;
            }
        }
        lines << c->before + shown + c->after;
    }
    if (all) *all = true;
    return lines;
}

void checkNumberFormat(QLineEdit *field)
{
    bool all = false;
    // The loop has to come before the test of all, since the call in its header sets it. Lines
    // produced before a failing sample are printed as well.
    for (const QString &line : formatSamples(field->text(), &all)) logging::printLine(line);
    // setText() clears a line edit's undo history, so this goes back no further than the text last
    // set by the program.
    if (!all) field->undo();
}

void BarRows::init(QWidget *top, QFormLayout *form, int edgeRow, int faceRow)
{
    barec = new ColorLayout(top);
    barfc = new ColorLayout(top);
    form->setWidget(edgeRow, QFormLayout::FieldRole, barec);
    form->setWidget(faceRow, QFormLayout::FieldRole, barfc);
}

void BarRows::initcontrol()
{
    addShownOptions(barls, linestyle().second);
    // The null hatch becomes an empty entry, which write() selects again by setting the text "".
    for (const Value &h : HistoEditor::hatchstyle()) barhatch->addItem(h.isNull() ? QString() : h.toString());
}

void BarRows::write(const Record &bar)
{
    barlabel->setText(bar.at(QStringLiteral("label")).asString());
    barlw->setValue(bar.at(QStringLiteral("linewidth")).toDouble());
    const Value &style = bar.at(QStringLiteral("linestyle"));
    const auto [codes, labels] = linestyle();
    // A code's position is also the index in the box, because initcontrol() adds the labels in the
    // order of the codes; read() relies on the same pairing.
    const auto code = std::find(codes.begin(), codes.end(), style);
    if (code != codes.end()) barls->setCurrentIndex(int(code - codes.begin()));
    else if (styleByName && style.isText() && labels.contains(style.toString())) selectNamed(barls, labels, style.toString());
    barec->_initsetcolor(bar.at(QStringLiteral("egcolor")));
    barfc->_initsetcolor(bar.at(QStringLiteral("fccolor")));
    const Value &hatch = bar.at(QStringLiteral("hatch"));
    barhatch->setCurrentText(hatch.isNull() ? QString() : hatch.asString());
    checkBox->setChecked(bar.at(QStringLiteral("fill")).truthy());
}

Record BarRows::read() const
{
    // The hatch as the list shows it: the first entry (no hatch) reads back as "".
    const QString hatch = barhatch->currentText();
    return Record{{QStringLiteral("label"), barlabel->text()},
                  {QStringLiteral("linewidth"), barlw->value()},
                  {QStringLiteral("linestyle"), linestyle().first.at(size_t(barls->currentIndex()))},
                  {QStringLiteral("fccolor"), barfc->color()},
                  {QStringLiteral("egcolor"), barec->color()},
                  {QStringLiteral("hatch"), hatch},
                  {QStringLiteral("fill"), checkBox->isChecked()}};
}

BarPatchEditor::BarPatchEditor(const Record &barconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = barconfig;
    // Needs setupUi() first: BarRows copies the form's control pointers when it is constructed.
    rows_ = std::make_unique<BarRows>(this, static_cast<Ui_barpatchEditorForm &>(*this), 3, 4);
    barec = rows_->barec;
    barfc = rows_->barfc;
    blcolor = new ColorLayout(this);
    blfont = new Fontlayout;
    formLayout_2->setWidget(10, QFormLayout::FieldRole, blcolor);
    formLayout_2->setWidget(9, QFormLayout::FieldRole, blfont);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
    _initcontrol();
    connect(fmt, &QLineEdit::editingFinished, this, &BarPatchEditor::checkstringvalid);
}

// A second call would append the hatches to the list again.
void BarPatchEditor::_initcontrol() { rows_->initcontrol(); }

std::pair<List, QStringList> BarPatchEditor::linestyle() { return figureeditwidget::linestyle(); }
List BarPatchEditor::hatchstyle() { return HistoEditor::hatchstyle(); }
QStringList BarPatchEditor::drawstyle() { return figureeditwidget::drawstyle(); }
std::pair<List, QStringList> BarPatchEditor::markerstyle() { return figureeditwidget::markerstyle(); }
QStringList BarPatchEditor::fillstyle() { return figureeditwidget::fillstyle(); }

void BarPatchEditor::writesetting()
{
    const Record &bar = settingparm_.at(QStringLiteral("barparm")).toRecord();
    rows_->write(bar);
    // The one optional key: without it the box keeps its value, and readsetting() still returns a
    // width.
    if (bar.contains(QStringLiteral("width"))) barwidth->setValue(bar.at(QStringLiteral("width")).toDouble());

    const Record &label = settingparm_.at(QStringLiteral("barlabelparm")).toRecord();
    blshow->setChecked(label.at(QStringLiteral("exist")).truthy());
    selectNamed(bltype, barLabelTypes(), label.at(QStringLiteral("label_type")).asString());
    blpad->setValue(label.at(QStringLiteral("padding")).toDouble());
    blfont->setfont(label.at(QStringLiteral("fontdict")).toRecord());
    blcolor->_initsetcolor(label.at(QStringLiteral("color")));
    fmt->setText(label.at(QStringLiteral("fmt")).asString());
}

Record BarPatchEditor::readsetting() const
{
    Record bar = rows_->read();
    // The width is added here because BarRows does not hold that control.
    bar.insert(QStringLiteral("width"), barwidth->value());
    const Record label{{QStringLiteral("exist"), blshow->isChecked()},
                       {QStringLiteral("label_type"), namedValue(bltype, barLabelTypes())},
                       {QStringLiteral("padding"), blpad->value()},
                       {QStringLiteral("color"), blcolor->color()},
                       {QStringLiteral("fontdict"), blfont->font()},
                       {QStringLiteral("fmt"), fmt->text()}};
    return Record{{QStringLiteral("barparm"), bar}, {QStringLiteral("barlabelparm"), label}};
}

void BarPatchEditor::checkstringvalid() { checkNumberFormat(fmt); }

void BarPatchEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_barpatchEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
