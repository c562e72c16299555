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
    colors = fieldControl<ColorList>(formLayout, 2, this);
    lineoffsets = fieldControl<ListTableEditor>(formLayout, 3, this);
    linelengths = fieldControl<ListTableEditor>(formLayout, 4, this);
}

void EventEditer::writesetting()
{
    const Record &p = settingparm_;
    const QString style = p.at(QStringLiteral("linestyles")).asString();
    if (comboBox_linestyle->findText(style) < 0) comboBox_linestyle->addItem(style);
    comboBox_linestyle->setCurrentText(style);
    linewidth->setValue(p.at(QStringLiteral("linewidths")).asDouble());
    colors->setColors(vlmfig::recordkit::colors(p, QStringLiteral("colors"), 0));
    lineoffsets->setDatalist(toList(numberList(p.at(QStringLiteral("lineoffsets")), "lineoffsets")));
    linelengths->setDatalist(toList(numberList(p.at(QStringLiteral("linelengths")), "linelengths")));
}

Record EventEditer::readsetting() const
{
    return Record{{QStringLiteral("linestyles"), comboBox_linestyle->currentText()},
                  {QStringLiteral("linewidths"), linewidth->value()},
                  {QStringLiteral("colors"), colors->colors()},
                  {QStringLiteral("lineoffsets"), lineoffsets->datalist()},
                  {QStringLiteral("linelengths"), linelengths->datalist()}};
}

} // namespace velmora::figureeditwidget
