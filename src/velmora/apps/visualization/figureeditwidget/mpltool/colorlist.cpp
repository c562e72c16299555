#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include <QVBoxLayout>

namespace velmora::figureeditwidget {

ColorList::ColorList(QWidget *parent) : QWidget(parent)
{
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(2);
}

void ColorList::setColors(const List &colors)
{
    while (rows_.size() > colors.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    while (rows_.size() < colors.size()) {
        auto *row = new ColorLayout(this);
        row->setObjectName(QStringLiteral("color%1").arg(rows_.size()));
        box_->addWidget(row);
        rows_.push_back(row);
    }
    for (size_t i = 0; i < colors.size(); ++i) rows_[i]->setColor(colors[i]);
}

List ColorList::colors() const
{
    List out;
    for (const ColorLayout *row : rows_) out.push_back(row->color());
    return out;
}

} // namespace velmora::figureeditwidget
