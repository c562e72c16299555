/*
 * Builds a status bar with a label and progress bar grouped in one container, and a tool bar
 * limited to the top and bottom areas.
 */
#include "velmora/widget/basewidget/panelbars.h"

namespace velmora {

DataStatusbar::DataStatusbar(QWidget *parent) : QStatusBar(parent)
{
    setMinimumHeight(25);
    corwidget = new QWidget(this);
    hbox = new QHBoxLayout(corwidget);
    hbox->setContentsMargins(0, 0, 0, 0);
    valuelabe = new QLabel(corwidget);
    valuelabe->setText(QString());
    hbox->addWidget(valuelabe);
    progressbar = new QProgressBar(corwidget);
    progressbar->setMaximumHeight(25);
    progressbar->setMinimumHeight(25);
    progressbar->setValue(0);
    hbox->addWidget(progressbar);
    // Permanent widgets sit at the right and are not covered by temporary messages.
    addPermanentWidget(corwidget);
}

void DataStatusbar::updateprogress(int value) { progressbar->setValue(value); }

PgviewToolBar::PgviewToolBar(QWidget *parent) : QToolBar(parent)
{
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
}

} // namespace velmora
