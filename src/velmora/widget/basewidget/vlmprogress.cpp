/*
 * Lays out one bar in a dialog, then moves the bar or closes the dialog as percentages come in.
 */
#include "velmora/widget/basewidget/vlmprogress.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace velmora {

Dialogprogress::Dialogprogress(QWidget *parent) : QDialog(parent)
{
    resize(300, 50);
    setMinimumSize(300, 50);
    setMaximumSize(300, 50);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(24);
    progressBar->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(progressBar);
}

void Dialogprogress::updateprogress(int index)
{
    // Only exactly 100 closes: a caller that steps from 99 to 101 leaves the dialog open with the
    // bar at 99.
    if (index == 100) {
        close();
        return;
    }
    progressBar->setValue(index);
}

} // namespace velmora
