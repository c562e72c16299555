#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "core/errors.h"

namespace velmora::figureeditwidget {

namespace {

Record sub(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) throw TypeError(QStringLiteral("'%1' must be a record, not %2").arg(key, v.repr()));
    return v.toRecord();
}

List colorList(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isList()) throw TypeError(QStringLiteral("'%1' must be a list of colours, not %2").arg(key, v.repr()));
    return v.toList();
}

void showRow(QFormLayout *form, int row, bool visible)
{
    form->setRowVisible(row, visible);
}

} // namespace

BoxEditor::BoxEditor(const Record &boxconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = boxconfig;
    box_ec = new ColorLayout(this);
    box_fc = new ColorList(this);
    caps_lc = new ColorLayout(this);
    means_ec = new ColorLayout(this);
    means_fc = new ColorLayout(this);
    medians_lc = new ColorLayout(this);
    whiskers_lc = new ColorLayout(this);
    formLayout->setWidget(1, QFormLayout::FieldRole, box_ec);
    formLayout->setWidget(2, QFormLayout::FieldRole, box_fc);
    formLayout->setWidget(4, QFormLayout::FieldRole, caps_lc);
    formLayout->setWidget(8, QFormLayout::FieldRole, means_ec);
    formLayout->setWidget(9, QFormLayout::FieldRole, means_fc);
    formLayout->setWidget(11, QFormLayout::FieldRole, medians_lc);
    formLayout->setWidget(13, QFormLayout::FieldRole, whiskers_lc);
    initMarkerCombo(comboBox_markerstyle);
}

void BoxEditor::writesetting()
{
    const Record &p = settingparm_;
    const Record box = sub(p, QStringLiteral("box"));
    box_lw->setValue(box.at(QStringLiteral("linewidth")).asDouble());
    box_ec->setColor(box.at(QStringLiteral("ec")));
    box_fc->setColors(colorList(box, QStringLiteral("fc")));
    const bool caps = p.contains(QStringLiteral("caps")), means = p.contains(QStringLiteral("means")),
               medians = p.contains(QStringLiteral("medians")), whiskers = p.contains(QStringLiteral("whiskers"));
    if (caps) {
        const Record c = sub(p, QStringLiteral("caps"));
        cap_lw->setValue(c.at(QStringLiteral("linewidth")).asDouble());
        caps_lc->setColor(c.at(QStringLiteral("lc")));
    }
    if (means) {
        const Record m = sub(p, QStringLiteral("means"));
        comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, m.at(QStringLiteral("marker")), "marker"));
        markersize->setValue(m.at(QStringLiteral("markersize")).asDouble());
        markeredgewidth->setValue(m.at(QStringLiteral("ew")).asDouble());
        means_ec->setColor(m.at(QStringLiteral("ec")));
        means_fc->setColor(m.at(QStringLiteral("fc")));
    }
    if (medians) {
        const Record m = sub(p, QStringLiteral("medians"));
        medians_lw->setValue(m.at(QStringLiteral("lw")).asDouble());
        medians_lc->setColor(m.at(QStringLiteral("lc")));
    }
    if (whiskers) {
        const Record w = sub(p, QStringLiteral("whiskers"));
        whiskers_lw->setValue(w.at(QStringLiteral("lw")).asDouble());
        whiskers_lc->setColor(w.at(QStringLiteral("lc")));
    }
    for (int row : {3, 4}) showRow(formLayout, row, caps);
    for (int row : {5, 6, 7, 8, 9}) showRow(formLayout, row, means);
    for (int row : {10, 11}) showRow(formLayout, row, medians);
    for (int row : {12, 13}) showRow(formLayout, row, whiskers);
}

Record BoxEditor::readsetting() const
{
    const Record &p = settingparm_;
    Record out{{QStringLiteral("box"),
                Record{{QStringLiteral("linewidth"), box_lw->value()},
                       {QStringLiteral("ec"), box_ec->color()},
                       {QStringLiteral("fc"), box_fc->colors()}}}};
    if (p.contains(QStringLiteral("caps")))
        out.insert(QStringLiteral("caps"), Record{{QStringLiteral("linewidth"), cap_lw->value()}, {QStringLiteral("lc"), caps_lc->color()}});
    if (p.contains(QStringLiteral("means")))
        out.insert(QStringLiteral("means"),
                   Record{{QStringLiteral("marker"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                          {QStringLiteral("markersize"), markersize->value()},
                          {QStringLiteral("ew"), markeredgewidth->value()},
                          {QStringLiteral("ec"), means_ec->color()},
                          {QStringLiteral("fc"), means_fc->color()}});
    if (p.contains(QStringLiteral("medians")))
        out.insert(QStringLiteral("medians"), Record{{QStringLiteral("lw"), medians_lw->value()}, {QStringLiteral("lc"), medians_lc->color()}});
    if (p.contains(QStringLiteral("whiskers")))
        out.insert(QStringLiteral("whiskers"),
                   Record{{QStringLiteral("lw"), whiskers_lw->value()}, {QStringLiteral("lc"), whiskers_lc->color()}});
    return out;
}

ViolinEditor::ViolinEditor(const Record &violinconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = violinconfig;
    polygoncolor = new ColorList(this);
    polygonedgecolor = new ColorLayout(this);
    qlinecolor = new ColorLayout(this);
    clinecolor = new ColorLayout(this);
    centercolor = new ColorLayout(this);
    formLayout->setWidget(0, QFormLayout::FieldRole, polygoncolor);
    formLayout->setWidget(2, QFormLayout::FieldRole, polygonedgecolor);
    formLayout->setWidget(4, QFormLayout::FieldRole, qlinecolor);
    formLayout->setWidget(6, QFormLayout::FieldRole, clinecolor);
    formLayout->setWidget(7, QFormLayout::FieldRole, centercolor);
}

void ViolinEditor::writesetting()
{
    const Record &p = settingparm_;
    polygoncolor->setColors(colorList(p, QStringLiteral("pygonfc")));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).asDouble());
    polygonedgecolor->setColor(p.at(QStringLiteral("edgecolor")));
    qlinewidth->setValue(p.at(QStringLiteral("qlinewidth")).asDouble());
    qlinecolor->setColor(p.at(QStringLiteral("qlinecolor")));
    clinewidth->setValue(p.at(QStringLiteral("clinewidth")).asDouble());
    clinecolor->setColor(p.at(QStringLiteral("clinecolor")));
    centercolor->setColor(p.at(QStringLiteral("centercolor")));
    centersize->setValue(p.at(QStringLiteral("centersize")).asDouble());
}

Record ViolinEditor::readsetting() const
{
    return Record{{QStringLiteral("pygonfc"), polygoncolor->colors()},
                  {QStringLiteral("edgewidth"), edgewidth->value()},
                  {QStringLiteral("edgecolor"), polygonedgecolor->color()},
                  {QStringLiteral("qlinewidth"), qlinewidth->value()},
                  {QStringLiteral("qlinecolor"), qlinecolor->color()},
                  {QStringLiteral("clinewidth"), clinewidth->value()},
                  {QStringLiteral("clinecolor"), clinecolor->color()},
                  {QStringLiteral("centercolor"), centercolor->color()},
                  {QStringLiteral("centersize"), centersize->value()}};
}

} // namespace velmora::figureeditwidget
