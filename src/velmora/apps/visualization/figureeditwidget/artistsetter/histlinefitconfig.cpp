#include "velmora/apps/visualization/figureeditwidget/artistsetter/histlinefitconfig.h"

#include "velmora/widget/basewidget/followlanguage.h"

#include <QPushButton>

namespace velmora::figureeditwidget {

HistfitLineEditor::HistfitLineEditor(const Record &histfitlineconfig) : ArtistEditor(nullptr)
{
    setupUi(this);
    settingparm_ = histfitlineconfig;
    bar_ = std::make_unique<BarRows>(this, static_cast<Ui_histfitlineEditorForm &>(*this), 4, 5);
    bar_->styleByName = false;
    bar_->initcontrol();
    line_ = std::make_unique<LineRows>(this, static_cast<Ui_histfitlineEditorForm &>(*this));
    bar = bar_.get();
    line = line_.get();
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void HistfitLineEditor::writesetting()
{
    bar_->write(settingparm_.at(QStringLiteral("barparm")).toRecord());
    line_->write(settingparm_.at(QStringLiteral("lineparm")).toRecord());
}

Record HistfitLineEditor::readsetting() const
{
    return Record{{QStringLiteral("barparm"), bar_->read()}, {QStringLiteral("lineparm"), line_->read()}};
}

void HistfitLineEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_histfitlineEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
