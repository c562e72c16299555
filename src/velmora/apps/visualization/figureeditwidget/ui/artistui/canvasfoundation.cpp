/*
 * Builds the layouts of a bare window and sets its translated title; setupUi comes first, and
 * retranslateUi can run again alone after a language change.
 */
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/canvasfoundation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora {

void Ui_BaseForm::setupUi(QWidget *BaseForm)
{
    // A name the caller has already given the window is kept.
    if (BaseForm->objectName().isEmpty())
        BaseForm->setObjectName("BaseForm");
    BaseForm->setWindowModality(Qt::WindowModal);
    BaseForm->resize(520, 422);
    BaseForm->setStyleSheet(QStringLiteral("border; none;"));
    horizontalLayout = new QHBoxLayout(BaseForm);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; addLayout below gives it to horizontalLayout, so it goes with the
    // window.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName("verticalLayout");
    horizontalLayout->addLayout(verticalLayout);
    retranslateUi(BaseForm);
    QMetaObject::connectSlotsByName(BaseForm);
}

void Ui_BaseForm::retranslateUi(QWidget *BaseForm)
{
    BaseForm->setWindowTitle(QCoreApplication::translate("BaseForm", "Form"));
}

} // namespace velmora
