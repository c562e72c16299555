/*
 * Edits one error-bar record made of a line section and a marker section. The constructor reads
 * both sections once as a check, places three colour pickers and fills the option boxes;
 * writesetting() must follow to show the record's values. readsetting() builds both sections anew
 * from the controls and does not look at settingparm_.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace velmora::figureeditwidget {

ErrorbarEditor::ErrorbarEditor(const Record &errorbarconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    // Both results are dropped: the calls make a record that lacks a section stop here, before it
    // is stored, and not later in writesetting().
    errorbarconfig.at(QStringLiteral("errorline")).toRecord();
    errorbarconfig.at(QStringLiteral("errormarker")).toRecord();
    settingparm_ = errorbarconfig;
    linecolor = new ColorLayout(this);
    eccolor = new ColorLayout(this);
    fccolor = new ColorLayout(this);
    formLayout->setWidget(3, QFormLayout::FieldRole, linecolor);
    formLayout->setWidget(8, QFormLayout::FieldRole, eccolor);
    formLayout->setWidget(9, QFormLayout::FieldRole, fccolor);
    // The option boxes have to be filled before writesetting() can select an entry in them by
    // position.
    addShownOptions(comboBox_linestyle, linestyle().second);
    initMarkerCombo(comboBox_markerstyle);
    addShownOptions(comboBox_fs, fillstyle());
}

void ErrorbarEditor::writesetting()
{
    const Record &line = settingparm_.at(QStringLiteral("errorline")).toRecord();
    const Record &marker = settingparm_.at(QStringLiteral("errormarker")).toRecord();
    linewidth->setValue(line.at(QStringLiteral("linewidth")).toDouble());
    // The code is looked up in the same list that readsetting() indexes, so the box entries must
    // stay in the order of linestyle().
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, line.at(QStringLiteral("linestyle")), "line style"));
    linecolor->_initsetcolor(line.at(QStringLiteral("linecolor")));
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, marker.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(marker.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(marker.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(marker.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(marker.at(QStringLiteral("markerfacecolor")));
    // The fill style goes through selectNamed() with its text instead of a code index;
    // namedValue() with the same list is the counterpart in readsetting().
    selectNamed(comboBox_fs, fillstyle(), marker.at(QStringLiteral("fillstyle")).asString());
}

Record ErrorbarEditor::readsetting() const
{
    const Record line{{QStringLiteral("linewidth"), linewidth->value()},
                      {QStringLiteral("linestyle"), linestyle().first.at(size_t(comboBox_linestyle->currentIndex()))},
                      {QStringLiteral("linecolor"), linecolor->color()}};
    const Record marker{{QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                        {QStringLiteral("markersize"), markersize->value()},
                        {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                        {QStringLiteral("markeredgecolor"), eccolor->color()},
                        {QStringLiteral("markerfacecolor"), fccolor->color()},
                        {QStringLiteral("fillstyle"), namedValue(comboBox_fs, fillstyle())}};
    // The result gives exist as true whatever the held record says, and carries over no keys
    // beyond those built here.
    return Record{{QStringLiteral("exist"), true}, {QStringLiteral("errorline"), line}, {QStringLiteral("errormarker"), marker}};
}

void ErrorbarEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_errorEditerForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
