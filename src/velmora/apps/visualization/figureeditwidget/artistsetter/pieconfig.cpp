#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/colors.h"

namespace velmora::figureeditwidget {

using vlmfig::recordkit::colors;
using vlmfig::recordkit::part;

namespace {

void showText(const Record &t, Fontlayout *font, ColorLayout *color)
{
    font->initFont(t.at(QStringLiteral("fontname")), t.at(QStringLiteral("fontstyle")), t.at(QStringLiteral("fontweight")),
                   t.at(QStringLiteral("fontsize")));
    color->setColor(t.at(QStringLiteral("color")));
}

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
    wedgecolor = fieldControl<ColorList>(formLayout, 0, this);
    textfont = fieldControl<Fontlayout>(formLayout, 1, this);
    textcolor = fieldControl<ColorLayout>(formLayout, 2, this);
    autotextfont = fieldControl<Fontlayout>(formLayout, 3, this);
    autotextcolor = fieldControl<ColorLayout>(formLayout, 4, this);
}

void PieEditor::writesetting()
{
    wedgecolor->setColors(colors(part(settingparm_, QStringLiteral("wedges")), QStringLiteral("color"), 0));
    showText(part(settingparm_, QStringLiteral("texts")), textfont, textcolor);
    showText(part(settingparm_, QStringLiteral("autotexts")), autotextfont, autotextcolor);
}

Record PieEditor::readsetting() const
{
    return Record{{QStringLiteral("wedges"), Record{{QStringLiteral("color"), wedgecolor->colors()}}},
                  {QStringLiteral("texts"), readText(textfont, textcolor)},
                  {QStringLiteral("autotexts"), readText(autotextfont, autotextcolor)}};
}

KDEPolygonEditor::KDEPolygonEditor(const Record &polygonconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = polygonconfig;
    polygonfccolor = fieldControl<ColorList>(formLayout, 1, this);
    polygonedgecolor = fieldControl<ColorList>(formLayout, 3, this);
}

void KDEPolygonEditor::writesetting()
{
    const Record &p = settingparm_;
    lineEdit->setText(p.at(QStringLiteral("label")).asStringList().join(u','));
    polygonfccolor->setColors(colors(p, QStringLiteral("fc"), 0));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).asDouble());
    polygonedgecolor->setColors(colors(p, QStringLiteral("ec"), 0));
    const bool kde = p.contains(QStringLiteral("bw_method"));
    if (kde) {
        comboBox_method->setCurrentText(p.at(QStringLiteral("bw_method")).asString());
        spinBox_evnum->setValue(int(p.value(QStringLiteral("num")).asInt(200)));
    }
    for (QWidget *w : {static_cast<QWidget *>(comboBox_method), static_cast<QWidget *>(spinBox_evnum),
                       static_cast<QWidget *>(label_13), static_cast<QWidget *>(label_14)})
        w->setVisible(kde);
}

Record KDEPolygonEditor::readsetting() const
{
    const List fc = polygonfccolor->colors();
    double alpha = 1;
    try {
        if (!fc.empty()) alpha = plot::to_rgba(fc.front()).a;
    } catch (const Error &) {
    }
    Record out{{QStringLiteral("label"), lineEdit->text().split(u',')},
               {QStringLiteral("fc"), fc},
               {QStringLiteral("edgewidth"), edgewidth->value()},
               {QStringLiteral("ec"), polygonedgecolor->colors()},
               {QStringLiteral("alpha"), alpha}};
    if (settingparm_.contains(QStringLiteral("bw_method"))) {
        out.insert(QStringLiteral("bw_method"), comboBox_method->currentText());
        out.insert(QStringLiteral("num"), spinBox_evnum->value());
    }
    return out;
}

} // namespace velmora::figureeditwidget
