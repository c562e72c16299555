/*
 * Moves a line record in and out of a set of form controls. LineRows only points at fields of a
 * form set up elsewhere, so one write() and one read() serve each form that has those fields, and
 * LineEditor forwards to them. The constructor stores the record but leaves the controls as the
 * form set them; the values appear once writesetting() runs, and readsetting() reports the
 * controls, not the stored record.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::figureeditwidget {

void LineRows::init(QWidget *top, QFormLayout *form)
{
    // The pickers are not part of the generated form, so they are made here and put into its empty
    // rows. The combo boxes are filled here too, because write() and read() rely on their
    // positions.
    linecolor = new ColorLayout(top);
    eccolor = new ColorLayout(top);
    fccolor = new ColorLayout(top);
    form->setWidget(5, QFormLayout::FieldRole, linecolor);
    form->setWidget(10, QFormLayout::FieldRole, eccolor);
    form->setWidget(11, QFormLayout::FieldRole, fccolor);
    initLineCombos(comboBox_linestyle, comboBox_drawstyle, comboBox_markerstyle, comboBox_fs);
}

// Fills the controls in order and stops at the first key or code that fails, so an exception
// leaves the earlier controls already changed.
void LineRows::write(const Record &p)
{
    linelabeledit->setText(p.at(QStringLiteral("linelabel")).asString());
    linewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    // The box was filled from the same list in the same order, so a position in the codes is the
    // row to select: "--" is at position 1, the row named "dashed".
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, p.at(QStringLiteral("linestyle")), "line style"));
    const QStringList draws = drawstyle();
    comboBox_drawstyle->setCurrentIndex(indexOfCode(List(draws.begin(), draws.end()), p.at(QStringLiteral("drawstyle")), "draw style"));
    linecolor->_initsetcolor(p.at(QStringLiteral("linecolor")));
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, p.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(p.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(p.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(p.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("markerfacecolor")));
    selectNamed(comboBox_fs, fillstyle(), p.at(QStringLiteral("fillstyle")).asString());
}

Record LineRows::read() const
{
    // Codes are taken by row position, not by the shown text, which changes with the language. Row
    // 2 of the line styles gives "-." in any language.
    return Record{{QStringLiteral("linelabel"), linelabeledit->text()},
                  {QStringLiteral("linewidth"), linewidth->value()},
                  {QStringLiteral("linestyle"), linestyle().first.at(size_t(comboBox_linestyle->currentIndex()))},
                  {QStringLiteral("drawstyle"), drawstyle().at(comboBox_drawstyle->currentIndex())},
                  {QStringLiteral("linecolor"), linecolor->color()},
                  {QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                  {QStringLiteral("markersize"), markersize->value()},
                  {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                  {QStringLiteral("markeredgecolor"), eccolor->color()},
                  {QStringLiteral("markerfacecolor"), fccolor->color()},
                  {QStringLiteral("fillstyle"), namedValue(comboBox_fs, fillstyle())}};
}

LineEditor::LineEditor(const Record &lineconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    // Must follow setupUi(): LineRows copies the form's widget pointers, which setupUi() sets. The
    // cast makes the template take the fields from the form base.
    rows_ = std::make_unique<LineRows>(this, static_cast<Ui_LineEditorForm &>(*this));
    rows = rows_.get();
    settingparm_ = lineconfig;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineEditor::writesetting() { rows_->write(settingparm_); }

Record LineEditor::readsetting() const { return rows_->read(); }

void LineEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_LineEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
