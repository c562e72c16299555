/*
 * Folds a section by animating height limits instead of hiding widgets. The constructor builds the
 * header, the closed area and three animations without heights; setContentLayout() measures the
 * content and gives them their end points, so it has to run before the first press. Each press
 * then only picks a direction and starts the shared group. The demo builds its boxes in that same
 * order.
 */
#include "velmora/widget/toolwidget/configparam.h"

#include <QColor>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

CollapsibleBox::CollapsibleBox(const QString &title, QWidget *parent) : QWidget(parent)
{
    toggle_button = new QToolButton;
    toggle_button->setText(title);
    toggle_button->setCheckable(true);
    toggle_button->setChecked(false);
    toggle_button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    toggle_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_button->setArrowType(Qt::RightArrow);
    connect(toggle_button, &QToolButton::pressed, this, &CollapsibleBox::on_pressed);
    toggle_animation = new QParallelAnimationGroup(this);
    content_area = new QScrollArea;
    // Both limits at 0 keep the area closed at first; only the maximum is animated later, so the
    // minimum never holds it open.
    content_area->setMaximumHeight(0);
    content_area->setMinimumHeight(0);
    content_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_area->setFrameShape(QFrame::NoFrame);
    auto *lay = new QVBoxLayout(this);
    lay->setSpacing(0);
    lay->setContentsMargins(0, 0, 0, 0);
    // Adding the button and the area to this layout also makes the section their parent, which
    // then deletes them.
    lay->addWidget(toggle_button);
    lay->addWidget(content_area);
    toggle_animation->addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    toggle_animation->addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    // The area's animation has to stay last in the group: setContentLayout() finds it by that
    // position.
    toggle_animation->addAnimation(new QPropertyAnimation(content_area, "maximumHeight"));
}

void CollapsibleBox::on_pressed()
{
    // The button flips its checked state when the click completes: this is the state
    // before it.
    const bool checked = toggle_button->isChecked();
    toggle_button->setArrowType(checked ? Qt::RightArrow : Qt::DownArrow);
    // Backward plays the same values from end to start, so closing needs no animations of its own.
    toggle_animation->setDirection(checked ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    toggle_animation->start();
}

void CollapsibleBox::setContentLayout(QLayout *layout)
{
    content_area->setLayout(layout);
    // Height of the section without its content: the area's current maximum, 0 while closed, is
    // taken off the hint.
    const int collapsed = sizeHint().height() - content_area->maximumHeight();
    const int content = layout->sizeHint().height();
    const int count = toggle_animation->animationCount();
    // With a header of 20 and content of 200, the section's minimum and maximum both run from 20
    // to 220. The cast relies on the group holding property animations only.
    for (int i = 0; i < count; ++i) {
        auto *a = static_cast<QPropertyAnimation *>(toggle_animation->animationAt(i));
        a->setDuration(10);
        a->setStartValue(collapsed);
        a->setEndValue(collapsed + content);
    }
    // The area has no header, so its values from the loop are replaced: 0 to 200 in that example.
    auto *area = static_cast<QPropertyAnimation *>(toggle_animation->animationAt(count - 1));
    area->setDuration(10);
    area->setStartValue(0);
    area->setEndValue(content);
}

QMainWindow *collapsibleDemo()
{
    auto *w = new QMainWindow;
    w->setCentralWidget(new QWidget);
    auto *dock = new QDockWidget(QStringLiteral("Collapsible Demo"));
    w->addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto *scroll = new QScrollArea;
    dock->setWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    auto *vlay = new QVBoxLayout(content);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < 10; ++i) {
        auto *box = new CollapsibleBox(QStringLiteral("Collapsible Box Header-%1").arg(i));
        vlay->addWidget(box);
        auto *lay = new QVBoxLayout;
        for (int j = 0; j < 8; ++j) {
            auto *label = new QLabel(QString::number(j));
            const QColor color(random->bounded(256), random->bounded(256), random->bounded(256));
            label->setStyleSheet(QStringLiteral("background-color: %1; color : white;").arg(color.name()));
            label->setAlignment(Qt::AlignCenter);
            lay->addWidget(label);
        }
        // Handed over only after the labels are in, since the open height is measured here.
        box->setContentLayout(lay);
    }
    // The stretch takes the spare height, keeping folded sections together at the top.
    vlay->addStretch();
    w->resize(640, 480);
    w->show();
    return w;
}

} // namespace velmora
