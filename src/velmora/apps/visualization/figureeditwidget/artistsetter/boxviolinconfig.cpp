/*
 * Fills the box and violin panels from settingparm_ in writesetting() and builds a fresh record
 * from the controls in readsetting(). Both constructors run the generated setupUi() first, then
 * place the colour controls in form rows, and leave the values to writesetting(). For the box
 * editor the keys in settingparm_ also decide which optional sections are read back, so it is both
 * the input and the outline of the output. None of the read or write methods changes it.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

namespace velmora::figureeditwidget {

using vlmfig::recordkit::part;

// setupUi() has to come first, since the colour controls go into the formLayout it creates and
// _initcontrol() needs its marker box. box_fc is a ColorList because fc is handled as a list of
// colours; the other controls take one colour each.
BoxEditor::BoxEditor(const Record &boxconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = boxconfig;
    box_ec = fieldControl<ColorLayout>(formLayout, 2, this);
    box_fc = fieldControl<ColorList>(formLayout, 3, this);
    caps_lc = fieldControl<ColorLayout>(formLayout, 6, this);
    means_ec = fieldControl<ColorLayout>(formLayout, 11, this);
    means_fc = fieldControl<ColorLayout>(formLayout, 12, this);
    medians_lc = fieldControl<ColorLayout>(formLayout, 15, this);
    whiskers_lc = fieldControl<ColorLayout>(formLayout, 18, this);
    _initcontrol();
}

void BoxEditor::writesetting()
{
    const Record &p = settingparm_;
    const Record box = part(p, QStringLiteral("box"));
    box_lw->setValue(box.at(QStringLiteral("linewidth")).asDouble());
    box_ec->setColor(box.at(QStringLiteral("ec")));
    box_fc->setColors(colourList(box, QStringLiteral("fc")));
    // These four sections are optional and tested by key, while box above is read without a test.
    const bool caps = p.contains(QStringLiteral("caps")), means = p.contains(QStringLiteral("means")),
               medians = p.contains(QStringLiteral("medians")), whiskers = p.contains(QStringLiteral("whiskers"));
    if (caps) {
        const Record c = part(p, QStringLiteral("caps"));
        cap_lw->setValue(c.at(QStringLiteral("linewidth")).asDouble());
        caps_lc->setColor(c.at(QStringLiteral("lc")));
    }
    if (means) {
        const Record m = part(p, QStringLiteral("means"));
        // The marker box works by position: the index of the code in markerstyle() picks the
        // entry, and readsetting() uses the index to get the code back. The list and the box
        // entries must keep the same order.
        comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, m.at(QStringLiteral("marker")), "marker"));
        markersize->setValue(m.at(QStringLiteral("markersize")).asDouble());
        markeredgewidth->setValue(m.at(QStringLiteral("ew")).asDouble());
        means_ec->setColor(m.at(QStringLiteral("ec")));
        means_fc->setColor(m.at(QStringLiteral("fc")));
    }
    if (medians) {
        const Record m = part(p, QStringLiteral("medians"));
        medians_lw->setValue(m.at(QStringLiteral("lw")).asDouble());
        medians_lc->setColor(m.at(QStringLiteral("lc")));
    }
    if (whiskers) {
        const Record w = part(p, QStringLiteral("whiskers"));
        whiskers_lw->setValue(w.at(QStringLiteral("lw")).asDouble());
        whiskers_lc->setColor(w.at(QStringLiteral("lc")));
    }
    // Every section stays on view: the rows of a part the record lacks keep what they
    // showed and are not read back.
}

// Builds the record anew instead of editing a copy, so keys without a control here do not come
// back. The optional sections follow settingparm_, not the rows on view: a record with only box
// and medians gives back just those two, whatever the caps rows show.
Record BoxEditor::readsetting() const
{
    const Record &p = settingparm_;
    Record out{{QStringLiteral("box"),
                Record{{QStringLiteral("linewidth"), box_lw->value()},
                       {QStringLiteral("ec"), box_ec->color()},
                       {QStringLiteral("fc"), box_fc->colors()}}}};
    if (p.contains(QStringLiteral("caps")))
        out.insert(QStringLiteral("caps"), Record{{QStringLiteral("linewidth"), cap_lw->value()}, {QStringLiteral("lc"), caps_lc->color()}});
    // The lookup needs a selected entry, as the index is cast to size_t; writesetting() selects
    // one when the record has means.
    if (p.contains(QStringLiteral("means")))
        out.insert(QStringLiteral("means"),
                   Record{{QStringLiteral("marker"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                          {QStringLiteral("markersize"), markersize->value()},
                          {QStringLiteral("ew"), markeredgewidth->value()},
                          {QStringLiteral("ec"), means_ec->color()},
                          {QStringLiteral("fc"), means_fc->color()}});
    // Medians and whiskers keep their width under lw, box and caps under linewidth; writesetting()
    // reads the same keys, so change both methods together.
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
    polygoncolor = fieldControl<ColorList>(formLayout, 1, this);
    polygonedgecolor = fieldControl<ColorLayout>(formLayout, 3, this);
    qlinecolor = fieldControl<ColorLayout>(formLayout, 6, this);
    clinecolor = fieldControl<ColorLayout>(formLayout, 8, this);
    centercolor = fieldControl<ColorLayout>(formLayout, 9, this);
}

// The violin record is flat, and its keys are read without a presence test, unlike the optional
// sections of the box record.
void ViolinEditor::writesetting()
{
    const Record &p = settingparm_;
    polygoncolor->setColors(colourList(p, QStringLiteral("pygonfc")));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).asDouble());
    polygonedgecolor->setColor(p.at(QStringLiteral("edgecolor")));
    qlinewidth->setValue(p.at(QStringLiteral("qlinewidth")).asDouble());
    qlinecolor->setColor(p.at(QStringLiteral("qlinecolor")));
    clinewidth->setValue(p.at(QStringLiteral("clinewidth")).asDouble());
    clinecolor->setColor(p.at(QStringLiteral("clinecolor")));
    centercolor->setColor(p.at(QStringLiteral("centercolor")));
    centersize->setValue(p.at(QStringLiteral("centersize")).asDouble());
}

// Gives back the same nine keys that writesetting() reads, whether or not the user touched them.
// The values come from the controls, so a number returns as its box holds it and not as the record
// stored it.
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

// The lambda hands over this form's own generated text setter, so both editors here can share
// retranslateForm().
void BoxEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_FormBox::retranslateUi(this); });
}

void ViolinEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_Form::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
