/*
 * Shows a list of scatter records as tabs, one marker editor for each group, and reads them back
 * as a list in the same order. The constructor makes the tabs but loads nothing into them;
 * writesetting() hands each editor its record and fills it.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

#include <QEvent>
#include <QPushButton>
#include <QTabWidget>

namespace velmora::figureeditwidget {

ScatterLabelEditor::ScatterLabelEditor(const List &scatterlabelconfig) : QWidget(nullptr)
{
    setupUi(this);
    settingparm_ = scatterlabelconfig;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ScatterLabelEditor::applytoall);
    for (size_t i = 0; i < settingparm_.size(); ++i) {
        const Value &group = settingparm_[i];
        // An entry that is no record still gets its tab, so tab numbers match list positions.
        auto *editor = new ScatterEditor(group.isRecord() ? group.toRecord() : Record());
        // This widget's own button sends all groups at once, so the one in each tab is hidden.
        editor->pbt_applytoall->hide();
        sclabelEditer.push_back(editor);
        tabWidget->addTab(editor, QStringLiteral("label%1").arg(i));
    }
}

void ScatterLabelEditor::writesetting()
{
    for (size_t k = 0; k < sclabelEditer.size(); ++k) {
        // Checked on each step, so the tabs before a missing record are already filled when this
        // throws.
        if (k >= settingparm_.size()) throw IndexError(QStringLiteral("list index out of range"));
        sclabelEditer[k]->setSettingparm(settingparm_[k].toRecord());
        sclabelEditer[k]->writesetting();
    }
}

List ScatterLabelEditor::readsetting() const
{
    List out;
    for (const ScatterEditor *editor : sclabelEditer) out.push_back(editor->readsetting());
    return out;
}

void ScatterLabelEditor::applytoall() { emit applyall(objectName(), readsetting()); }

void ScatterLabelEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslateForm(this, [this] { retranslateUi(this); });
    QWidget::changeEvent(event);
}

} // namespace velmora::figureeditwidget
