#include "velmora/apps/visualization/figureeditwidget/artistsetter/framehstgconfig.h"

#include <QCoreApplication>

namespace velmora::figureeditwidget {

FrameHstgEditer::FrameHstgEditer(const Record &frmaehistoconfig, QWidget *parent) : HistColorbarEditor(frmaehistoconfig, parent)
{
    for (QWidget *w : std::initializer_list<QWidget *>{label_18, label_19, yrangemin, yrangemax, pbt_applytoall, ybins, label_21, label_22})
        w->hide();
    nameRange();
}

// The one range's captions, over the form's x range captions.
void FrameHstgEditer::nameRange()
{
    label_16->setText(QCoreApplication::translate("hist2dedit", "Min"));
    label_17->setText(QCoreApplication::translate("hist2dedit", "Max"));
}

void FrameHstgEditer::retranslate()
{
    HistColorbarEditor::retranslate();
    nameRange();
}

void FrameHstgEditer::writesetting()
{
    const Record &p = settingparm_;
    writehead();
    xbins->setValue(int(p.at(QStringLiteral("bins")).toInt()));
    const Value &range = p.at(QStringLiteral("range"));
    showExact(xrangemin, item(range, 0).toDouble());
    showExact(xrangemax, item(range, 1).toDouble());
    writetail();
}

Record FrameHstgEditer::readsetting() const
{
    Record out = readhead();
    out.insert(QStringLiteral("bins"), xbins->value());
    out.insert(QStringLiteral("range"), List{exactValue(xrangemin), exactValue(xrangemax)});
    return readtail(std::move(out));
}

} // namespace velmora::figureeditwidget
