#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>

#include <limits>

namespace velmora::figureeditwidget {

namespace {

QDoubleSpinBox *spin(QWidget *top, const char *name, double lo, double hi, int decimals, double step)
{
    auto *w = new QDoubleSpinBox(top);
    w->setObjectName(QString::fromLatin1(name));
    w->setRange(lo, hi);
    w->setDecimals(decimals);
    w->setSingleStep(step);
    return w;
}

} // namespace

SCEditer2::SCEditer2(const Record &sckdeconfig, QWidget *parent) : ArtistEditor(parent)
{
    setObjectName(QStringLiteral("SCEditer2Form"));
    setMinimumSize(360, 0);
    auto *form = new QFormLayout(this);
    const double big = std::numeric_limits<double>::max();
    legend = new QLineEdit(this);
    legend->setObjectName(QStringLiteral("legend"));
    vmin = spin(this, "vmin", -big, big, 6, 0.1);
    vmax = spin(this, "vmax", -big, big, 6, 0.1);
    cmapname = new QLineEdit(this);
    cmapname->setObjectName(QStringLiteral("cmapname"));
    s = spin(this, "s", 0, 10000, 2, 1);
    marker = new QComboBox(this);
    marker->setObjectName(QStringLiteral("marker"));
    marker->setMaxVisibleItems(10);
    initMarkerCombo(marker);
    alpha = spin(this, "alpha", 0, 1, 2, 0.05);
    barvis = new QCheckBox(this);
    barvis->setObjectName(QStringLiteral("barvis"));
    location = new QComboBox(this);
    location->setObjectName(QStringLiteral("location"));
    location->addItems({QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("bottom")});
    pad = spin(this, "pad", 0, 0.9, 3, 0.01);
    fraction = spin(this, "fraction", 0.01, 0.9, 3, 0.01);
    aspect = spin(this, "aspect", 1, 100, 1, 1);
    barlabel = new QLineEdit(this);
    barlabel->setObjectName(QStringLiteral("barlabel"));
    form->addRow(tr("Legend"), legend);
    form->addRow(tr("Colour minimum"), vmin);
    form->addRow(tr("Colour maximum"), vmax);
    form->addRow(tr("Colour map"), cmapname);
    form->addRow(tr("Marker area (pt²)"), s);
    form->addRow(tr("Marker"), marker);
    form->addRow(tr("Opacity"), alpha);
    form->addRow(tr("Colour bar"), barvis);
    form->addRow(tr("Side"), location);
    form->addRow(tr("Pad"), pad);
    form->addRow(tr("Fraction"), fraction);
    form->addRow(tr("Aspect"), aspect);
    form->addRow(tr("Colour bar label"), barlabel);
    settingparm_ = sckdeconfig;
}

void SCEditer2::writesetting()
{
    const Record &p = settingparm_;
    legend->setText(p.at(QStringLiteral("legend")).asString());
    const Record value = p.at(QStringLiteral("norm")).toRecord().value(QStringLiteral("value")).toRecord();
    vmin->setValue(value.value(QStringLiteral("vmin")).toDouble());
    vmax->setValue(value.value(QStringLiteral("vmax")).toDouble());
    cmapname->setText(p.at(QStringLiteral("cmap")).toRecord().value(QStringLiteral("name")).asString());
    s->setValue(p.at(QStringLiteral("s")).toDouble());
    marker->setCurrentIndex(indexOfCode(markerstyle().first, p.at(QStringLiteral("marker")), "marker"));
    alpha->setValue(p.at(QStringLiteral("alpha")).toDouble());
    barvis->setChecked(p.at(QStringLiteral("barvis")).truthy());
    location->setCurrentText(p.at(QStringLiteral("location")).asString());
    pad->setValue(p.at(QStringLiteral("pad")).toDouble());
    fraction->setValue(p.at(QStringLiteral("fraction")).toDouble());
    aspect->setValue(p.at(QStringLiteral("aspect")).toDouble());
    barlabel->setText(p.value(QStringLiteral("ylabel")).asString());
}

Record SCEditer2::readsetting() const
{
    Record r = settingparm_;
    r.insert(QStringLiteral("legend"), legend->text());
    Record norm = r.value(QStringLiteral("norm")).toRecord();
    Record value = norm.value(QStringLiteral("value")).toRecord();
    value.insert(QStringLiteral("vmin"), vmin->value());
    value.insert(QStringLiteral("vmax"), vmax->value());
    norm.insert(QStringLiteral("value"), value);
    r.insert(QStringLiteral("norm"), norm);
    Record cmap = r.value(QStringLiteral("cmap")).toRecord();
    cmap.insert(QStringLiteral("name"), cmapname->text());
    r.insert(QStringLiteral("cmap"), cmap);
    r.insert(QStringLiteral("s"), s->value());
    r.insert(QStringLiteral("marker"), markerstyle().first.at(size_t(marker->currentIndex())));
    r.insert(QStringLiteral("alpha"), alpha->value());
    r.insert(QStringLiteral("barvis"), barvis->isChecked());
    r.insert(QStringLiteral("location"), location->currentText());
    r.insert(QStringLiteral("pad"), pad->value());
    r.insert(QStringLiteral("fraction"), fraction->value());
    r.insert(QStringLiteral("aspect"), aspect->value());
    r.insert(QStringLiteral("ylabel"), barlabel->text());
    return r;
}

} // namespace velmora::figureeditwidget
