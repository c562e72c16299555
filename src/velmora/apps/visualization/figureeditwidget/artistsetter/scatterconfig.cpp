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

EllipseEditor::EllipseEditor(const Record &ellipseconfig, QWidget *parent) : ScatterEditor(ellipseconfig, parent)
{
    setObjectName(QStringLiteral("EllipseEditorForm"));
    auto *form = static_cast<QFormLayout *>(layout());
    linewidth = new QDoubleSpinBox(this);
    linewidth->setObjectName(QStringLiteral("linewidth"));
    comboBox_linestyle = new QComboBox(this);
    comboBox_linestyle->setObjectName(QStringLiteral("comboBox_linestyle"));
    comboBox_linestyle->addItems(linestyle().second);
    ec = new ColorLayout(this);
    ec->setObjectName(QStringLiteral("ec"));
    fc = new ColorLayout(this);
    fc->setObjectName(QStringLiteral("fc"));
    nstd = new QDoubleSpinBox(this);
    nstd->setObjectName(QStringLiteral("nstd"));
    nstd->setRange(0.1, 10);
    nstd->setSingleStep(0.5);
    form->addRow(tr("Ellipse line width"), linewidth);
    form->addRow(tr("Ellipse line style"), comboBox_linestyle);
    form->addRow(tr("Ellipse edge colour"), ec);
    form->addRow(tr("Ellipse face colour"), fc);
    form->addRow(tr("Standard deviations"), nstd);
}

void EllipseEditor::writesetting()
{
    ScatterEditor::writesetting();
    const Record &p = settingparm_;
    linewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, p.at(QStringLiteral("linestyle")), "line style"));
    ec->_initsetcolor(p.at(QStringLiteral("ec")));
    fc->_initsetcolor(p.at(QStringLiteral("fc")));
    const bool hasNstd = p.contains(QStringLiteral("nstd"));
    nstd->setVisible(hasNstd);
    if (auto *form = static_cast<QFormLayout *>(layout()); form->labelForField(nstd)) form->labelForField(nstd)->setVisible(hasNstd);
    if (hasNstd) nstd->setValue(p.at(QStringLiteral("nstd")).toDouble());
}

Record EllipseEditor::readsetting() const
{
    Record r = ScatterEditor::readsetting();
    r.insert(QStringLiteral("linewidth"), linewidth->value());
    r.insert(QStringLiteral("linestyle"), linestyle().first.at(size_t(comboBox_linestyle->currentIndex())));
    r.insert(QStringLiteral("ec"), ec->color());
    r.insert(QStringLiteral("fc"), fc->color());
    if (settingparm_.contains(QStringLiteral("nstd"))) r.insert(QStringLiteral("nstd"), nstd->value());
    return r;
}

} // namespace velmora::figureeditwidget
