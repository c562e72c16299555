/*
 * Joins a line editor and up to two error-bar editors as tabs over one nested record. The "exist"
 * flags are read once, in the constructor, and decide which error editors are made; afterwards a
 * null pointer stands for a direction without error bars. Showing and reading are passed on to the
 * child editors, and their results are put together again under the same keys.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>

namespace velmora::figureeditwidget {

namespace {
// Gives a reference into the setting, valid only as long as the setting; the constructor copies
// the result into its members.
const Record &errorPart(const Record &setting, const char *direction)
{
    return setting.at(QStringLiteral("errorparm")).toRecord().at(QString::fromLatin1(direction)).toRecord();
}
} // namespace

LineXYerrEditer::LineXYerrEditer(const Record &linexysetting) : ArtistEditor(nullptr)
{
    setupUi(this);
    settingparm_ = linexysetting;
    const Record &lineconfig = linexysetting.at(QStringLiteral("lineparm")).toRecord();
    xerrorsetting_ = errorPart(linexysetting, "xerr");
    yerrorsetting_ = errorPart(linexysetting, "yerr");
    // Made without a parent; addTab() hands it to the tab widget, which then owns it.
    lineeditor = new LineEditor(lineconfig);
    // The line editor's own button would speak for the line part alone; the outer one covers the
    // line and both error parts.
    lineeditor->pbt_applytoall->hide();
    // The title stays empty until nameTabs(), so that construction and a language switch set
    // titles in one place.
    tabWidget->addTab(lineeditor, QString());
    if (yerrorsetting_.at(QStringLiteral("exist")).truthy()) {
        yerrediter = new ErrorbarEditor(yerrorsetting_);
        tabWidget->addTab(yerrediter, QString());
    }
    if (xerrorsetting_.at(QStringLiteral("exist")).truthy()) {
        xerrediter = new ErrorbarEditor(xerrorsetting_);
        tabWidget->addTab(xerrediter, QString());
    }
    nameTabs();
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineXYerrEditer::nameTabs()
{
    // The tab titles go through the translator like the forms' texts (the catalogue is
    // complete: "Line", "yError" and "xError" have their Chinese entries too).
    tabWidget->setTabText(tabWidget->indexOf(lineeditor), QCoreApplication::translate("LineXYerrEditer", "Line"));
    // The tab is looked up by its widget because positions vary: xError is at 2 when yError
    // exists, otherwise at 1.
    if (yerrediter) tabWidget->setTabText(tabWidget->indexOf(yerrediter), QCoreApplication::translate("LineXYerrEditer", "yError"));
    if (xerrediter) tabWidget->setTabText(tabWidget->indexOf(xerrediter), QCoreApplication::translate("LineXYerrEditer", "xError"));
}

void LineXYerrEditer::writesetting()
{
    lineeditor->writesetting();
    if (yerrediter) yerrediter->writesetting();
    if (xerrediter) xerrediter->writesetting();
}

Record LineXYerrEditer::readsetting() const
{
    const Record line = lineeditor->readsetting();
    // Both branches are wrapped in Value to give the conditional one type. Without an editor the
    // part copied in the constructor is returned.
    const Value yerr = yerrediter ? Value(yerrediter->readsetting()) : Value(yerrorsetting_);
    const Value xerr = xerrediter ? Value(xerrediter->readsetting()) : Value(xerrorsetting_);
    return Record{{QStringLiteral("lineparm"), line},
                  {QStringLiteral("errorparm"), Record{{QStringLiteral("xerr"), xerr}, {QStringLiteral("yerr"), yerr}}}};
}

void LineXYerrEditer::retranslate()
{
    retranslateForm(this, [this] { Ui_LinexyerrorEditorForm::retranslateUi(this); });
    // These tabs were added in code, so the form's own texts do not cover their titles.
    nameTabs();
}

} // namespace velmora::figureeditwidget
