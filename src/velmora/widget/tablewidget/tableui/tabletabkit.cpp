#include "velmora/widget/tablewidget/tableui/tabletabkit.h"

#include <QCoreApplication>
#include <QEvent>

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
    cornertoolbar = new QWidget;
    cornertoolbar->setFixedHeight(30);
    cornlayout = new QHBoxLayout(cornertoolbar);
    cornlayout->setContentsMargins(0, 0, 0, 0);
    sheetinfolabel = new QLabel;
    cornlayout->addWidget(sheetinfolabel);
    tabtoolbar = new QToolBar;
    tabtoolbar->setIconSize(QSize(16, 16));
    tabtoolbar->setStyleSheet(kCornerBarStyle);
    cornlayout->addWidget(tabtoolbar);
    foldbutton = new QPushButton;
    foldbutton->setFixedHeight(25);
    foldbutton->setFixedWidth(25);
    foldbutton->setText(QStringLiteral("↑"));
    cornlayout->addWidget(foldbutton);
    setCornerWidget(cornertoolbar);

    redotolbar = new QToolBar;
    redotolbar->setIconSize(QSize(16, 16));
    redotolbar->setStyleSheet(kCornerBarStyle);
    setCornerWidget(redotolbar, Qt::TopLeftCorner);

    tabBar()->setFixedHeight(kFoldedHeight);
    setMinimumHeight(kFoldedHeight);
    setMaximumHeight(95);
    const QString pane = QStringLiteral("QTabWidget::pane { border: 0; }");
    tabBar()->setStyleSheet(pane);
    setStyleSheet(pane);

    animation_ = new QPropertyAnimation(this, "maximumHeight", this);
    connect(foldbutton, &QPushButton::clicked, this, &ToolTabwidget::start_animation);
}

void ToolTabwidget::addtoolbar(QWidget *widget, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setObjectName(QStringLiteral("verticalLayout") + name);
    layout->addWidget(widget);
    page->setLayout(layout);
    addTab(page, name);
}

void ToolTabwidget::updatelabel(qint64 rows, qint64 columns)
{
    shownSize_ = std::make_pair(rows, columns);
    sheetinfolabel->setText(QCoreApplication::translate("VlmTablePanel", "Rows: %1, Columns:%2").arg(rows).arg(columns));
}

void ToolTabwidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && shownSize_) updatelabel(shownSize_->first, shownSize_->second);
    QTabWidget::changeEvent(event);
}

void ToolTabwidget::start_animation()
{
    const int current = height();
    // The unfolded height, taken at the first press. A strip squeezed to its tab bar at
    // that press takes its own size hint instead, or it could never unfold again.
    if (!toggleDEFAULT_) toggleDEFAULT_ = current == kFoldedHeight ? std::max(sizeHint().height(), kFoldedHeight) : current;
    QAbstractAnimation::Direction direction;
    if (current == kFoldedHeight) {
        direction = QAbstractAnimation::Backward;
        foldbutton->setText(QStringLiteral("↑"));
    } else {
        direction = QAbstractAnimation::Forward;
        foldbutton->setText(QStringLiteral("↓"));
    }
    // A press while a run goes on turns it round where it stands; start() leaves a
    // running animation as it is.
    animation_->setDirection(direction);
    animation_->setDuration(150);
    animation_->setStartValue(*toggleDEFAULT_);
    animation_->setEndValue(kFoldedHeight);
    animation_->start();
}

ToolTabBar::ToolTabBar(QWidget *parent) : QTabBar(parent) { setFixedHeight(30); }

} // namespace velmora
