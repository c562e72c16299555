#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>

namespace velmora::figureeditwidget {

ScatterEditor::ScatterEditor(const Record &scatterconfig, QWidget *parent) : ArtistEditor(parent)
{
    setObjectName(QStringLiteral("ScatterEditorForm"));
    setMinimumSize(360, 0);
    auto *form = new QFormLayout(this);
    linelabeledit = new QLineEdit(this);
    linelabeledit->setObjectName(QStringLiteral("linelabeledit"));
    comboBox_markerstyle = new QComboBox(this);
    comboBox_markerstyle->setObjectName(QStringLiteral("comboBox_markerstyle"));
    comboBox_markerstyle->setMaxVisibleItems(10);
    initMarkerCombo(comboBox_markerstyle);
    markersize = new QDoubleSpinBox(this);
    markersize->setObjectName(QStringLiteral("markersize"));
    markeredgewidth = new QDoubleSpinBox(this);
    markeredgewidth->setObjectName(QStringLiteral("markeredgewidth"));
    eccolor = new ColorLayout(this);
    eccolor->setObjectName(QStringLiteral("eccolor"));
    fccolor = new ColorLayout(this);
    fccolor->setObjectName(QStringLiteral("fccolor"));
    comboBox_fs = new QComboBox(this);
    comboBox_fs->setObjectName(QStringLiteral("comboBox_fs"));
    comboBox_fs->addItems(fillstyle());
    form->addRow(tr("Label"), linelabeledit);
    form->addRow(tr("Marker"), comboBox_markerstyle);
    form->addRow(tr("size"), markersize);
    form->addRow(tr("edgewidth"), markeredgewidth);
    form->addRow(tr("edgecolor"), eccolor);
    form->addRow(tr("facecolor"), fccolor);
    form->addRow(tr("fillstyle"), comboBox_fs);
    settingparm_ = scatterconfig;
}

void ScatterEditor::writesetting()
{
    const Record &p = settingparm_;
    linelabeledit->setText(p.at(QStringLiteral("linelabel")).asString());
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, p.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(p.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(p.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(p.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("markerfacecolor")));
    comboBox_fs->setCurrentText(p.at(QStringLiteral("fillstyle")).asString());
}

Record ScatterEditor::readsetting() const
{
    return Record{{QStringLiteral("linelabel"), linelabeledit->text()},
                  {QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                  {QStringLiteral("markersize"), markersize->value()},
                  {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                  {QStringLiteral("markeredgecolor"), eccolor->color()},
                  {QStringLiteral("markerfacecolor"), fccolor->color()},
                  {QStringLiteral("fillstyle"), comboBox_fs->currentText()}};
}

} // namespace velmora::figureeditwidget
