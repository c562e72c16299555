#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::figureeditwidget {

namespace {

constexpr int kSpacing = 2;   // between two rows

} // namespace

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
    scroll_->setWidget(inner_);
    outer->addWidget(scroll_);
    // Each row at the height it asks for, one under the other from the top; the rows
    // in view are made as the list scrolls or grows.
    inner_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
}

ColorLayout *ColorList::makeRow(size_t i) const
{
    auto *made = new ColorLayout(inner_);
    made->setObjectName(QStringLiteral("color%1").arg(i));
    made->setColor(texts_.at(qsizetype(i)));
    rows_[i] = made;
    // Tab goes from row to row in their order, whichever was made first.
    for (size_t j = i; j-- > 0;)
        if (rows_[j]) {
            QWidget::setTabOrder(rows_[j]->button, made->lineedit);
            break;
        }
    QWidget::setTabOrder(made->lineedit, made->button);
    for (size_t j = i + 1; j < rows_.size(); ++j)
        if (rows_[j]) {
            QWidget::setTabOrder(made->button, rows_[j]->lineedit);
            break;
        }
    if (i > 0) {
        const int h = rows_[0] ? rows_[0]->sizeHint().height() : made->sizeHint().height();
        made->setGeometry(0, int(i) * (h + kSpacing), inner_->width(), h);
    }
    made->show();
    return made;
}

ColorLayout *ColorList::row(int i) const
{
    ColorLayout *r = rows_.at(size_t(i));
    return r ? r : makeRow(size_t(i));
}

void ColorList::placeRows() const
{
    if (rows_.empty()) return;
    const int h = row(0)->sizeHint().height();
    const int step = h + kSpacing;
    const int n = int(rows_.size());
    inner_->setMinimumSize(row(0)->minimumSizeHint().width(), n * h + (n - 1) * kSpacing);
    // The rows in view and a screen on either side.
    const int top = scroll_->verticalScrollBar()->value();
    const int screen = std::max(scroll_->viewport()->height(), step);
    const int first = std::max(0, (top - screen) / step);
    const int last = std::min(n - 1, (top + 2 * screen) / step + 1);
    for (int i = first; i <= last; ++i) row(i);
    const int width = inner_->width();
    for (int i = 0; i < n; ++i)
        if (ColorLayout *r = rows_[size_t(i)]) {
            const QRect place(0, i * step, width, h);
            if (r->geometry() != place) r->setGeometry(place);
        }
}

bool ColorList::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == inner_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) ||
        (watched == scroll_->viewport() && event->type() == QEvent::Resize))
        placeRows();
    return QWidget::eventFilter(watched, event);
}

QSize ColorList::sizeHint() const
{
    const int shown = std::min(count(), kShownRows);
    int h = 0;
    for (int i = 0; i < shown; ++i) h += row(i)->sizeHint().height();
    h += std::max(0, shown - 1) * kSpacing;
    const int bar = count() > kShownRows ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    const int w = rows_.empty() ? 0 : row(0)->sizeHint().width();
    return QSize(w + bar, std::max(h, 1));
}

QSize ColorList::minimumSizeHint() const
{
    // One row at its full height at least; the others scroll.
    const int h = rows_.empty() ? 1 : row(0)->minimumSizeHint().height();
    const int bar = count() > 1 ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    const int w = rows_.empty() ? 0 : row(0)->minimumSizeHint().width();
    return QSize(w + bar, h);
}

void ColorList::setColors(const List &colors)
{
    // Every text first: a colour a row cannot show leaves the list as it was.
    QStringList texts;
    texts.reserve(qsizetype(colors.size()));
    for (const Value &c : colors) texts.push_back(ColorLayout::textOf(c));
    while (rows_.size() > colors.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    texts_ = texts;
    rows_.resize(colors.size(), nullptr);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]) rows_[i]->setColor(texts_.at(qsizetype(i)));
    for (int i = 0; i < std::min(count(), kShownRows); ++i) row(i);
    placeRows();
    updateGeometry();
}

List ColorList::colors() const
{
    List out;
    out.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) out.push_back(rows_[i] ? rows_[i]->color() : texts_.at(qsizetype(i)));
    return out;
}

List colourList(const Record &record, const QString &key)
{
    const Value &v = record.at(key);
    if (!v.isList()) throw TypeError(QStringLiteral("%1 must be a list of colours, not %2").arg(pyQuote(key), v.repr()));
    return v.toList();
}

} // namespace velmora::figureeditwidget
