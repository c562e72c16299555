/*
 * Edits a density scatter: colour settings, marker and marker size. The base class leaves the
 * colour block to its ColourMapControls object and adds the marker, while the two subclasses
 * differ in how they treat "s", passing a size loader into load() and a size value into read().
 * One takes a plain number; the other a pair whose second number builds up over reads, so its
 * readsetting() changes the editor even though it is const.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "plot/markers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::figureeditwidget {

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

// The engine's name of a marker code (its first entry of that code).
QString markerName(const Value &code)
{
    // The type must match as well as the value, so the number 1 and the text "1" stay different
    // codes.
    for (const auto &[c, name] : plot::MarkerStyle::markers())
        if (c.type() == code.type() && c == code) return name;
    throw ValueError(QStringLiteral("Unrecognized marker style %1").arg(code.repr()));
}

} // namespace

std::pair<List, QStringList> SCEditerBase::markerstyle() { return figureeditwidget::markerstyle(); }

SCEditerBase::SCEditerBase(const Record &sckdeconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = sckdeconfig;
    colourmap = std::make_unique<ColourMapControls>(ColourMapWidgets::of(*this, sclabeledit, gridLayout_35, gridLayout_11),
                                                    this, false);
    formLayout->setWidget(16, QFormLayout::FieldRole, colourmap->ylfont);
    formLayout->setWidget(17, QFormLayout::FieldRole, colourmap->ylcolor);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
    // The boxes are filled before connectBoxes(), so that filling them does not set off the
    // handlers it connects.
    _initcontrol();
    colourmap->connectBoxes();
}

void SCEditerBase::_initcontrol()
{
    colourmap->fillBoxes();
    comboBox_cmap->view()->setFixedWidth(250);
    initMarkerCombo(mkstyle);
    // The resources' own marker pictures, where they hold one, over the drawn ones.
    const QStringList names = markerstyle().second;
    for (int i = 0; i < names.size(); ++i) {
        const QString picture = QStringLiteral(":/marker/{}.svg").replace(QStringLiteral("{}"), names[i]);
        // A marker without a picture in the resources keeps the icon initMarkerCombo() gave it.
        if (!QFile::exists(picture)) continue;
        QIcon icon;
        icon.addFile(picture, QSize(50, 50));
        mkstyle->setItemIcon(i, icon);
    }
    mkstyle->setMaxVisibleItems(10);
}

void SCEditerBase::load(const std::function<void()> &loadSize)
{
    const Record &sp = settingparm_;
    // The callback refers to this call's locals, so it may run only until load() returns. An error
    // thrown by loadSize() leaves the marker box untouched.
    colourmap->write(sp, [&] {
        loadSize();
        // The engine's name of the code picks the row (every code the engine knows has
        // one, "none" and "" the row "nothing" too), found among the list's own names:
        // the box shows them translated, so its texts matched nothing in another
        // language and OK then stored the first marker.
        const int row = int(markerstyle().second.indexOf(markerName(sp.at(key("marker")))));
        if (row >= 0) mkstyle->setCurrentIndex(row);
    });
}

Record SCEditerBase::read(const Value &s) const
{
    const Record shown = colourmap->read();
    Record out{{key("legend"), shown.at(key("legend"))}, {key("norm"), shown.at(key("norm"))},
               {key("alpha"), shown.at(key("alpha"))},   {key("cmap"), shown.at(key("cmap"))},
               {key("clim"), shown.at(key("clim"))},     {key("s"), s},
               {key("marker"), markerstyle().first.at(size_t(std::max(0, mkstyle->currentIndex())))}};
    // The first seven keys are set above in their fixed order; the rest follow as the colour block
    // gives them, without replacing s or marker.
    for (const auto &[k, v] : shown)
        if (!out.contains(k)) out.insert(k, v);
    return out;
}

SCEditer2::SCEditer2(const Record &sckdeconfig, QWidget *parent) : SCEditerBase(sckdeconfig, parent) {}

void SCEditer2::writesetting()
{
    load([this] { mksize->setValue(settingparm_.at(key("s")).toDouble()); });
}

Record SCEditer2::readsetting() const { return read(mksize->value()); }

SCEditer::SCEditer(const Record &sckdeconfig, QWidget *parent) : SCEditerBase(sckdeconfig, parent) {}

void SCEditer::writesetting()
{
    load([this] {
        const List &s = settingparm_.at(key("s")).toList();
        if (s.size() < 2) throw KeyError(QStringLiteral("'s' needs a size and a factor"));
        factor_ = s[1].toDouble();
        // A pair [20, 0] shows 20, while [1, 5] shows 1 and keeps the 5 in factor_.
        mksize->setValue(factor_ == 0 ? s[0].toDouble() : 1.0);
    });
}

Record SCEditer::readsetting() const
{
    const double v = mksize->value();
    // With factor 5 and the box at 2 this gives [2, 10], then the box returns to 1 and factor_
    // becomes 10, so a second read gives [1, 10]. The pair must be built before factor_ changes.
    // With factor 0, an unchanged box at 20 gives [20, 0] on each read.
    const Record out = read(List{v, factor_ * v});
    if (factor_ != 0) mksize->setValue(1);
    factor_ *= v;
    return out;
}

void SCEditerBase::retranslate()
{
    retranslateForm(this, [this] { Ui_sckdeedit::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
