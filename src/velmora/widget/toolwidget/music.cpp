#include "velmora/widget/toolwidget/music.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace velmora::music {

void Ui_Dialog::setupUi(QDialog *Dialog)
{
    if (Dialog->objectName().isEmpty())
        Dialog->setObjectName(QStringLiteral("Dialog"));
    Dialog->resize(373, 45);
    verticalLayout = new QVBoxLayout(Dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(Dialog);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0, 1, 1);
    slider = new QSlider(Dialog);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setMinimumSize(0, 25);
    slider->setMaximumSize(16777215, 25);
    slider->setOrientation(Qt::Horizontal);
    gridLayout->addWidget(slider, 0, 1, 1, 1);

    QFont symbols;
    symbols.setFamilies({QStringLiteral("Webdings")});
    symbols.setPointSize(20);
    auto button = [&](const char *name, int column) {
        auto *b = new QPushButton(Dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(25, 25);
        b->setMaximumSize(25, 25);
        b->setFont(symbols);
        b->setFlat(true);
        gridLayout->addWidget(b, 0, column, 1, 1);
        return b;
    };
    btn_pause = button("btn_pause", 4);
    label_2 = new QLabel(Dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 0, 2, 1, 1);
    btn_play = button("btn_play", 3);
    btn_stop = button("btn_stop", 5);
    verticalLayout->addLayout(gridLayout);

    retranslateUi(Dialog);
    QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog *Dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Dialog", text); };
    Dialog->setWindowTitle(tr("Dialog"));
    label->setText(tr("00:00:00"));
    btn_pause->setText(tr(";"));
    label_2->setText(tr("00:00:00"));
    btn_play->setText(tr("4"));
    btn_stop->setText(tr("<"));
}

} // namespace velmora::music
