#include "velmora/widget/tablewidget/tableui/tabletabkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTabBar>

namespace velmora {

namespace {
constexpr int kFoldedHeight = 25;
// The corner bars sit beside the 25-pixel tab bar. The themes' tool bar and tool button
// padding would leave their 16-pixel icons 9 pixels high there, too small for the strokes
// of the light icons of the dark themes to be seen; the corners keep only a pixel.
const QString kCornerBarStyle = QStringLiteral("QToolBar { padding: 0px; border: none; spacing: 1px; }"
                                               " QToolButton { padding: 1px; }");
} // namespace

ToolTabwidget::ToolTabwidget(QWidget *parent) : QTabWidget(parent)
{
    auto *corner = new QWidget(this);
    auto *layout = new QHBoxLayout(corner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    sheetinfolabel = new QLabel(corner);
    tabtoolbar = new QToolBar(corner);
    tabtoolbar->setIconSize(QSize(16, 16));
    tabtoolbar->setStyleSheet(kCornerBarStyle);
    foldbutton = new QPushButton(QStringLiteral("↑"), corner);
    foldbutton->setFixedSize(22, 22);
    layout->addWidget(sheetinfolabel);
    layout->addWidget(tabtoolbar);
    layout->addWidget(foldbutton);
    setCornerWidget(corner, Qt::TopRightCorner);

    redotolbar = new QToolBar(this);
    redotolbar->setIconSize(QSize(16, 16));
    redotolbar->setStyleSheet(kCornerBarStyle);
    setCornerWidget(redotolbar, Qt::TopLeftCorner);

    tabBar()->setFixedHeight(kFoldedHeight);
    setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; }"));

    animation_ = new QPropertyAnimation(this, "maximumHeight", this);
    animation_->setDuration(150);
    connect(foldbutton, &QPushButton::clicked, this, &ToolTabwidget::start_animation);
}

void ToolTabwidget::addtoolbar(QWidget *widget, const QString &name)
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    addTab(page, name);
}

void ToolTabwidget::updatelabel(qint64 rows, qint64 columns)
{
    shownSize_ = std::make_pair(rows, columns);
    sheetinfolabel->setText(QCoreApplication::translate("VlmTablePanel", "Rows: %1, Columns: %2").arg(rows).arg(columns));
}

void ToolTabwidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && shownSize_) updatelabel(shownSize_->first, shownSize_->second);
    QTabWidget::changeEvent(event);
}

void ToolTabwidget::start_animation()
{
    if (unfoldedHeight_ < 0) unfoldedHeight_ = std::max(height(), sizeHint().height());
    animation_->stop();
    animation_->setStartValue(unfoldedHeight_);
    animation_->setEndValue(kFoldedHeight);
    if (folded_) {
        animation_->setDirection(QAbstractAnimation::Backward);
        foldbutton->setText(QStringLiteral("↑"));
    } else {
        animation_->setDirection(QAbstractAnimation::Forward);
        foldbutton->setText(QStringLiteral("↓"));
    }
    folded_ = !folded_;
    animation_->start();
}

} // namespace velmora
