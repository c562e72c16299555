#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/colors.h"

namespace velmora::figureeditwidget {

namespace {

const Record &sub(const Record &r, const char *key)
{
    const Value &v = r.at(QString::fromLatin1(key));
    if (!v.isRecord()) throw TypeError(QStringLiteral("'%1' must be a record, not %2").arg(QString::fromLatin1(key), v.repr()));
    return v.toRecord();
}

List colorsOf(const Record &r, const char *key)
{
    const Value &v = r.at(QString::fromLatin1(key));
    if (!v.isList()) throw TypeError(QStringLiteral("'%1' must be a list of colours, not %2").arg(QString::fromLatin1(key), v.repr()));
    return v.toList();
}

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
    wedgecolor = new ColorList(this);
    textfont = new Fontlayout(this);
    textcolor = new ColorLayout(this);
    autotextfont = new Fontlayout(this);
    autotextcolor = new ColorLayout(this);
    formLayout->setWidget(0, QFormLayout::FieldRole, wedgecolor);
    formLayout->setWidget(1, QFormLayout::FieldRole, textfont);
    formLayout->setWidget(2, QFormLayout::FieldRole, textcolor);
    formLayout->setWidget(3, QFormLayout::FieldRole, autotextfont);
    formLayout->setWidget(4, QFormLayout::FieldRole, autotextcolor);
}

void PieEditor::writesetting()
{
    wedgecolor->setColors(colorsOf(sub(settingparm_, "wedges"), "color"));
    showText(sub(settingparm_, "texts"), textfont, textcolor);
    showText(sub(settingparm_, "autotexts"), autotextfont, autotextcolor);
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
    polygonfccolor = new ColorList(this);
    polygonedgecolor = new ColorList(this);
    formLayout->setWidget(1, QFormLayout::FieldRole, polygonfccolor);
    formLayout->setWidget(3, QFormLayout::FieldRole, polygonedgecolor);
}

void KDEPolygonEditor::writesetting()
{
    const Record &p = settingparm_;
    lineEdit->setText(p.at(QStringLiteral("label")).asStringList().join(u','));
    polygonfccolor->setColors(colorsOf(p, "fc"));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).asDouble());
    polygonedgecolor->setColors(colorsOf(p, "ec"));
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
