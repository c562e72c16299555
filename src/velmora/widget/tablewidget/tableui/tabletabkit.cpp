#include "velmora/widget/tablewidget/tableui/tabletabkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velmora {

namespace {
constexpr int kFoldedHeight = 25;
// The corner bars sit beside the 25-pixel tab bar. The themes' tool bar and tool button
// padding would leave their 16-pixel icons 9 pixels high there, too small for the strokes
// of the light icons of the dark themes to be seen; the corners keep only a pixel.
const QString kCornerBarStyle = QStringLiteral("QToolBar { padding: 0px; border: none; spacing: 1px; }"
                                               " QToolButton { padding: 1px; }");

// A label that, held narrower than its text, draws the text cut short with an ellipsis;
// text() keeps the whole text.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect room = contentsRect();
        if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// The undo and redo buttons keep at least the first two letters of their text.
int shortestText(const QFontMetrics &fm, const QString &text)
{
    return std::min(fm.horizontalAdvance(text), fm.horizontalAdvance(text.left(2) + QStringLiteral("…")));
}
} // namespace

ToolTabwidget::ToolTabwidget(QWidget *parent) : QTabWidget(parent)
{
    cornertoolbar = new QWidget;
    cornertoolbar->setFixedHeight(30);
    cornlayout = new QHBoxLayout(cornertoolbar);
    cornlayout->setContentsMargins(0, 0, 0, 0);
    sheetinfolabel = new ElidingLabel;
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
    redotolbar->installEventFilter(this);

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
    fitCorners();
}

void ToolTabwidget::resizeEvent(QResizeEvent *event)
{
    fitCorners();
    QTabWidget::resizeEvent(event);
}

void ToolTabwidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    queueFit();
}

bool ToolTabwidget::eventFilter(QObject *watched, QEvent *event)
{
    // An undo or redo button takes its action's whole text again when the action
    // changes; it is cut to its room once the button has done so.
    if (watched == redotolbar) {
        const QEvent::Type type = event->type();
        if (type == QEvent::ActionAdded || type == QEvent::ActionChanged || type == QEvent::ActionRemoved) queueFit();
    }
    return QTabWidget::eventFilter(watched, event);
}

void ToolTabwidget::queueFit()
{
    if (fitQueued_) return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fitQueued_ = false;
        fitCorners();
    });
}

void ToolTabwidget::fitCorners()
{
    // The tab widget gives each corner its size hint and the tab bar what is left, so
    // on a narrow window the corners' texts squeezed the tabs down to their scroll
    // arrows. The tab bar keeps its size hint here; the corners' texts give way.
    if (fitting_) return;
    fitting_ = true;
    QList<QToolButton *> buttons;
    for (QAction *action : redotolbar->actions())
        if (auto *button = qobject_cast<QToolButton *>(redotolbar->widgetForAction(action))) buttons << button;
    // The natural widths, every text whole.
    sheetinfolabel->setMaximumWidth(QWIDGETSIZE_MAX);
    tabtoolbar->setMaximumWidth(QWIDGETSIZE_MAX);
    for (QToolButton *button : buttons) {
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        if (button->defaultAction()) button->setText(button->defaultAction()->iconText());
    }
    int excess = redotolbar->sizeHint().width() + cornertoolbar->sizeHint().width() + tabBar()->sizeHint().width() - width();
    // First the sheet size.
    const int label = sheetinfolabel->sizeHint().width();
    const int labelCut = std::clamp(excess, 0, label);
    if (labelCut > 0) sheetinfolabel->setMaximumWidth(label - labelCut);
    sheetinfolabel->setToolTip(labelCut > 0 ? sheetinfolabel->text() : QString());
    excess -= labelCut;
    // Then the undo and redo texts, the longest first, each down to a few letters.
    if (excess > 0 && !buttons.isEmpty()) {
        const QFontMetrics fm = buttons.first()->fontMetrics();
        QList<int> texts, floors;
        int longest = 0;
        for (QToolButton *button : buttons) {
            texts << fm.horizontalAdvance(button->text());
            floors << shortestText(fm, button->text());
            longest = std::max(longest, texts.last());
        }
        auto cut = [&](int c) {
            int total = 0;
            for (int i = 0; i < texts.size(); ++i) total += std::max(0, texts[i] - std::max(c, floors[i]));
            return total;
        };
        int cap = longest;
        while (cap > 0 && cut(cap) < excess) --cap;
        for (int i = 0; i < buttons.size(); ++i) {
            QToolButton *button = buttons[i];
            const int room = std::max(cap, floors[i]);
            if (texts[i] <= room) continue;
            const int padding = button->sizeHint().width() - texts[i];
            button->setText(fm.elidedText(button->text(), Qt::ElideRight, room));
            button->setMaximumWidth(room + padding);
        }
        excess -= cut(cap);
    }
    // Last the log bar, whose buttons then go to its overflow menu.
    if (excess > 0) {
        const int bar = tabtoolbar->sizeHint().width();
        tabtoolbar->setMaximumWidth(std::max(tabtoolbar->minimumSizeHint().width(), bar - excess));
    }
    fitting_ = false;
}

void ToolTabwidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && shownSize_) updatelabel(shownSize_->first, shownSize_->second);
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        queueFit();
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
