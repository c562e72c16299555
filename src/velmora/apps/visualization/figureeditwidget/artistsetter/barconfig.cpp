#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include <QRegularExpression>

namespace velmora::figureeditwidget {

namespace {
// The bar-label types in the order of the form's list, shown translated.
const QStringList &barLabelTypes()
{
    static const QStringList names{QStringLiteral("edge"), QStringLiteral("center")};
    return names;
}
} // namespace


bool formatsOneNumber(const QString &text)
{
    // "%", then flags, width, precision, an ignored length modifier and the conversion;
    // a percent sign followed by anything else (a key, a "*", nothing) takes no type.
    static const QRegularExpression conversion(QStringLiteral("%(?:%|[#0\\- +]*\\d*(?:\\.\\d*)?[hlL]?([diouxXeEfFgGcrsa])?)"));
    int conversions = 0;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == u"%%") continue;
        const QString type = m.captured(1);
        if (type.isEmpty() || QStringLiteral("oxXc").contains(type)) return false;
        ++conversions;
    }
    return conversions == 1;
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
    barls->addItems(shownOptions(linestyle().second));
    for (const Value &h : HistoEditor::hatchstyle()) barhatch->addItem(h.isNull() ? QString() : h.toString());
}

void BarRows::write(const Record &bar)
{
    barlabel->setText(bar.at(QStringLiteral("label")).asString());
    barlw->setValue(bar.at(QStringLiteral("linewidth")).toDouble());
    const Value &style = bar.at(QStringLiteral("linestyle"));
    const auto [codes, labels] = linestyle();
    const auto code = std::find(codes.begin(), codes.end(), style);
    if (code != codes.end()) barls->setCurrentIndex(int(code - codes.begin()));
    else if (style.isText() && labels.contains(style.toString())) selectNamed(barls, labels, style.toString());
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
    bar.insert(QStringLiteral("width"), barwidth->value());
    const Record label{{QStringLiteral("exist"), blshow->isChecked()},
                       {QStringLiteral("label_type"), namedValue(bltype, barLabelTypes())},
                       {QStringLiteral("padding"), blpad->value()},
                       {QStringLiteral("color"), blcolor->color()},
                       {QStringLiteral("fontdict"), blfont->font()},
                       {QStringLiteral("fmt"), fmt->text()}};
    return Record{{QStringLiteral("barparm"), bar}, {QStringLiteral("barlabelparm"), label}};
}

void BarPatchEditor::checkstringvalid()
{
    if (!formatsOneNumber(fmt->text())) fmt->undo();
}

} // namespace velmora::figureeditwidget
