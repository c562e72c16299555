#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

namespace velmora::figureeditwidget {

namespace {

// The offsets or lengths as the record holds them (an array as its numbers): the
// table shows them unchecked and unconverted, and hands back what it was given where
// no cell was edited.
List numberList(const Value &v, const char *key)
{
    if (v.isArray()) return List(v.toArray().begin(), v.toArray().end());
    if (!v.isList()) throw TypeError(QStringLiteral("'%1' must be a list of numbers, not %2").arg(QLatin1String(key), v.repr()));
    return v.toList();
}

} // namespace

EventEditer::EventEditer(const Record &eventconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    // The form names its top widget; this editor has no name of its own until its host
    // gives it one (applyall then names no editor).
    setObjectName(QString());
    settingparm_ = eventconfig;
    coloredit = fieldControl<ColorListLayout>(formLayout, 2, this);
    lineoffsetsedit = fieldControl<ListTableEditor>(formLayout, 3, this);
    linelengthsedit = fieldControl<ListTableEditor>(formLayout, 4, this);
}

void EventEditer::writesetting()
{
    const Record &p = settingparm_;
    // A style that is none of the eight items leaves the selection as it was.
    ls->setCurrentText(p.at(QStringLiteral("linestyles")).asString());
    lw->setValue(p.at(QStringLiteral("linewidths")).toDouble());
    coloredit->setColors(colourList(p, QStringLiteral("colors")));
    lineoffsetsedit->setDatalist(numberList(p.at(QStringLiteral("lineoffsets")), "lineoffsets"));
    linelengthsedit->setDatalist(numberList(p.at(QStringLiteral("linelengths")), "linelengths"));
}

Record EventEditer::readsetting() const
{
    return Record{{QStringLiteral("linestyles"), ls->currentText()},
                  {QStringLiteral("linewidths"), lw->value()},
                  {QStringLiteral("colors"), coloredit->colors()},
                  {QStringLiteral("lineoffsets"), lineoffsetsedit->datalist()},
                  {QStringLiteral("linelengths"), linelengthsedit->datalist()}};
}

void EventEditer::retranslate()
{
    retranslateForm(this, [this] { Ui_EventEditer::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
