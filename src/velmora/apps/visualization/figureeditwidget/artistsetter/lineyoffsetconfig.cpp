/*
 * Edits a line that carries a vertical offset: the shared LineRows load and read the line's own
 * settings, and this class adds the offset spin box around them.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineyoffsetconfig.h"

#include "velmora/widget/basewidget/followlanguage.h"

#include <QDoubleSpinBox>
#include <QPushButton>

namespace velmora::figureeditwidget {

LineYoffsetEditor::LineYoffsetEditor(const Record &lineconfig) : ArtistEditor(nullptr)
{
    setupUi(this);
    settingparm_ = lineconfig;
    // The rows work on the form's widgets, so setupUi has to create them first; rows_ owns the
    // object and the public pointer only borrows it.
    rows_ = std::make_unique<LineRows>(this, static_cast<Ui_LineyoffsetEditorForm &>(*this));
    rows = rows_.get();
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineYoffsetEditor::writesetting()
{
    rows_->write(settingparm_);
    yoffset->setValue(settingparm_.at(QStringLiteral("yoffset")).toDouble());
}

Record LineYoffsetEditor::readsetting() const
{
    Record out = rows_->read();
    out.insert(QStringLiteral("yoffset"), yoffset->value());
    return out;
}

void LineYoffsetEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_LineyoffsetEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
