#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::figureeditwidget {

ColorList::ColorList(QWidget *parent) : QWidget(parent)
{
    // The rows sit in a scroll area: in a form of fixed height a dozen rows were
    // squashed to slivers, and forty could not be seen at all.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner_ = new QWidget;
    box_ = new QVBoxLayout(inner_);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(2);
    box_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(inner_);
    outer->addWidget(scroll_);
}

QSize ColorList::sizeHint() const
{
    const int shown = std::min(count(), kShownRows);
    int h = 0;
    for (int i = 0; i < shown; ++i) h += rows_[size_t(i)]->sizeHint().height();
    h += std::max(0, shown - 1) * box_->spacing();
    const int bar = count() > kShownRows ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    return QSize(inner_->sizeHint().width() + bar, std::max(h, 1));
}

QSize ColorList::minimumSizeHint() const
{
    // One row at its full height at least; the others scroll.
    const int h = rows_.empty() ? 1 : rows_.front()->minimumSizeHint().height();
    const int bar = count() > 1 ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    return QSize(inner_->minimumSizeHint().width() + bar, h);
}

void ColorList::setColors(const List &colors)
{
    while (rows_.size() > colors.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    while (rows_.size() < colors.size()) {
        auto *row = new ColorLayout(inner_);
        row->setObjectName(QStringLiteral("color%1").arg(rows_.size()));
        box_->addWidget(row);
        rows_.push_back(row);
    }
    for (size_t i = 0; i < colors.size(); ++i) rows_[i]->setColor(colors[i]);
    updateGeometry();
}

List ColorList::colors() const
{
    List out;
    for (const ColorLayout *row : rows_) out.push_back(row->color());
    return out;
}

List colourList(const Record &record, const QString &key)
{
    const Value &v = record.at(key);
    if (!v.isList()) throw TypeError(QStringLiteral("%1 must be a list of colours, not %2").arg(pyQuote(key), v.repr()));
    return v.toList();
}

} // namespace velmora::figureeditwidget
