/*
 * Joins the shared marker rows with the ellipse's own rows on one form. writesetting() hands the
 * record to rows_ and then fills the ellipse controls; readsetting() takes the record from
 * rows_->read() and adds the ellipse keys to it. settingparm_ also decides whether nstd is given
 * back.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/ellipseconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace velmora::figureeditwidget {

EllipseEditor::EllipseEditor(const Record &ellipseconfig, QWidget *parent)
    : ArtistEditor(parent)
{
    setupUi(this);
    // Needs setupUi() before it, as the rows work on the form's widgets; 9 and 10 are the rows of
    // the marker colour pickers.
    rows_ = std::make_unique<MarkerRows>(this, static_cast<Ui_ellipseEditorForm &>(*this), 9, 10);
    settingparm_ = ellipseconfig;
    // These two only point at the pickers rows_ holds, while eccolor2 and fccolor2 are made here.
    eccolor = rows_->eccolor;
    fccolor = rows_->fccolor;
    eccolor2 = new ColorLayout(this);
    fccolor2 = new ColorLayout(this);
    formLayout->setWidget(18, QFormLayout::FieldRole, eccolor2);
    formLayout->setWidget(19, QFormLayout::FieldRole, fccolor2);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
    _initcontrol();
}

std::pair<List, QStringList> EllipseEditor::markerstyle() { return figureeditwidget::markerstyle(); }
std::pair<List, QStringList> EllipseEditor::linestyle() { return figureeditwidget::linestyle(); }
QStringList EllipseEditor::fillstyle() { return figureeditwidget::fillstyle(); }

void EllipseEditor::_initcontrol() { addShownOptions(comboBox_linestyle, linestyle().second); }

void EllipseEditor::writesetting()
{
    const Record &p = settingparm_;
    rows_->write(p);
    linewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    // The position of the code in linestyle() selects the entry, and readsetting() turns the
    // position back into the code.
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, p.at(QStringLiteral("linestyle")), "line style"));
    eccolor2->setColor(p.at(QStringLiteral("ec")));
    fccolor2->setColor(p.at(QStringLiteral("fc")));
    if (p.contains(QStringLiteral("nstd"))) nstd->setValue(p.at(QStringLiteral("nstd")).toDouble());
}

Record EllipseEditor::readsetting() const
{
    Record r = rows_->read();
    r.insert(QStringLiteral("linewidth"), linewidth->value());
    r.insert(QStringLiteral("linestyle"), linestyle().first.at(size_t(comboBox_linestyle->currentIndex())));
    r.insert(QStringLiteral("fc"), fccolor2->color());
    r.insert(QStringLiteral("ec"), eccolor2->color());
    // Tests the held record, not the box: without nstd in the record, a value set in the box is
    // not given back.
    if (settingparm_.contains(QStringLiteral("nstd"))) r.insert(QStringLiteral("nstd"), nstd->value());
    return r;
}

void EllipseEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_ellipseEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
