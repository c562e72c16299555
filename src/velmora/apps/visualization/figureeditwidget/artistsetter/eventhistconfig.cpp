#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"

namespace velmora::figureeditwidget {

namespace {

std::vector<double> numberList(const Value &v, const char *key)
{
    if (v.isArray()) return v.toArray();
    if (!v.isList()) throw TypeError(QStringLiteral("'%1' must be a list of numbers, not %2").arg(QLatin1String(key), v.repr()));
    std::vector<double> out;
    for (const Value &n : v.toList()) out.push_back(n.asDouble());
    return out;
}

List toList(const std::vector<double> &v)
{
    List out;
    for (double d : v) out.push_back(d);
    return out;
}

} // namespace

EventEditer::EventEditer(const Record &eventconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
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
    coloredit->setColors(vlmfig::recordkit::colors(p, QStringLiteral("colors"), 0));
    lineoffsetsedit->setDatalist(toList(numberList(p.at(QStringLiteral("lineoffsets")), "lineoffsets")));
    linelengthsedit->setDatalist(toList(numberList(p.at(QStringLiteral("linelengths")), "linelengths")));
}

Record EventEditer::readsetting() const
{
    return Record{{QStringLiteral("linestyles"), ls->currentText()},
                  {QStringLiteral("linewidths"), lw->value()},
                  {QStringLiteral("colors"), coloredit->colors()},
                  {QStringLiteral("lineoffsets"), lineoffsetsedit->datalist()},
                  {QStringLiteral("linelengths"), linelengthsedit->datalist()}};
}

} // namespace velmora::figureeditwidget
