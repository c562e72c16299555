/*
 * Loads a marker record into seven form controls and reads them back, with the work done by a
 * helper that only points at the controls of whichever form it was given. The editor builds its
 * form, then the helper over it, and passes writesetting() and readsetting() straight on. Markers
 * and fill styles are chosen from lists shared by loading and reading, so both directions must see
 * the same lists.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"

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

void MarkerRows::init(QWidget *top, QFormLayout *form, int edgeRow, int faceRow)
{
    eccolor = new ColorLayout(top);
    fccolor = new ColorLayout(top);
    form->setWidget(edgeRow, QFormLayout::FieldRole, eccolor);
    form->setWidget(faceRow, QFormLayout::FieldRole, fccolor);
    initMarkerCombo(comboBox_markerstyle);
    addShownOptions(comboBox_fs, fillstyle());
}

void MarkerRows::write(const Record &p)
{
    linelabeledit->setText(p.at(QStringLiteral("linelabel")).asString());
    // The box row is the marker's position in markerstyle().first, and read() turns the row back
    // into a code by the same position, so the box must not be sorted or filtered.
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, p.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(p.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(p.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(p.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("markerfacecolor")));
    selectNamed(comboBox_fs, fillstyle(), p.at(QStringLiteral("fillstyle")).asString());
}

Record MarkerRows::read() const
{
    return Record{{QStringLiteral("linelabel"), linelabeledit->text()},
                  {QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                  {QStringLiteral("markersize"), markersize->value()},
                  {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                  {QStringLiteral("markeredgecolor"), eccolor->color()},
                  {QStringLiteral("markerfacecolor"), fccolor->color()},
                  {QStringLiteral("fillstyle"), namedValue(comboBox_fs, fillstyle())}};
}

ScatterEditor::ScatterEditor(const Record &scatterconfig, QWidget *parent)
    : ArtistEditor(parent)
{
    setupUi(this);
    // This copies the control pointers out of the form, so setupUi() must have set them already.
    // The cast picks the form base as the template's Form, which leaves the helper tied to the
    // form's members alone.
    rows_ = std::make_unique<MarkerRows>(this, static_cast<Ui_ScatterEditorForm &>(*this), 5, 6);
    settingparm_ = scatterconfig;
    eccolor = rows_->eccolor;
    fccolor = rows_->fccolor;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void ScatterEditor::writesetting() { rows_->write(settingparm_); }

Record ScatterEditor::readsetting() const { return rows_->read(); }

void ScatterEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_ScatterEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
