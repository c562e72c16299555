/*
 * Shows the wedge colours of a pie and the font and colour of its two kinds of labels, and builds
 * a record of the same three parts from the controls. One pair of helpers, showText and readText,
 * serves both kinds of labels. The constructor only stores the record and places the controls; the
 * values reach them when writesetting runs.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"
#include "velmora/widget/basewidget/followlanguage.h"


namespace velmora::figureeditwidget {

using vlmfig::recordkit::part;

namespace {

void showText(const Record &t, Fontlayout *font, ColorLayout *color)
{
    font->initFont(t.at(QStringLiteral("fontname")), t.at(QStringLiteral("fontstyle")), t.at(QStringLiteral("fontweight")),
                   t.at(QStringLiteral("fontsize")));
    color->setColor(t.at(QStringLiteral("color")));
}

// Gives back the five keys showText reads, so a record read here can be shown again; a key added
// to one helper belongs in the other.
Record readText(const Fontlayout *font, const ColorLayout *color)
{
    const Record &f = font->font();
    return Record{{QStringLiteral("color"), color->color()},
                  {QStringLiteral("fontname"), f.value(QStringLiteral("family"))},
                  {QStringLiteral("fontstyle"), f.value(QStringLiteral("style"))},
                  {QStringLiteral("fontweight"), f.value(QStringLiteral("weight"))},
                  {QStringLiteral("fontsize"), f.value(QStringLiteral("size"))}};
}

} // namespace

PieEditor::PieEditor(const Record &pieconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = pieconfig;
    // The row numbers have to match the empty field cells of the form, so a row inserted there
    // shifts them.
    wedgecolor = fieldControl<ColorList>(formLayout, 0, this);
    labelfont = fieldControl<Fontlayout>(formLayout, 1, this);
    labelfont->setFixedHeight(25);
    labelcolor = fieldControl<ColorLayout>(formLayout, 2, this);
    pctfont = fieldControl<Fontlayout>(formLayout, 3, this);
    pctfont->setFixedHeight(25);
    pctcolor = fieldControl<ColorLayout>(formLayout, 4, this);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void PieEditor::writesetting()
{
    // A missing key in a later part stops the load with the wedge colours already replaced.
    wedgecolor->setColors(colourList(part(settingparm_, QStringLiteral("wedges")), QStringLiteral("color")));
    showText(part(settingparm_, QStringLiteral("texts")), labelfont, labelcolor);
    showText(part(settingparm_, QStringLiteral("autotexts")), pctfont, pctcolor);
}

Record PieEditor::readsetting() const
{
    // Starts from an empty record: other keys the stored parts held are not carried over.
    return Record{{QStringLiteral("wedges"), Record{{QStringLiteral("color"), wedgecolor->colors()}}},
                  {QStringLiteral("texts"), readText(labelfont, labelcolor)},
                  {QStringLiteral("autotexts"), readText(pctfont, pctcolor)}};
}

void PieEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_pieEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
