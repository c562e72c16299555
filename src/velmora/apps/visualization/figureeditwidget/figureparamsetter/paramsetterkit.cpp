#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::figureeditwidget {

CanvasParmSetter::CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("ArtistFoundationForm", "Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(this);
    vbox = new QVBoxLayout;
    outer->addLayout(vbox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bt_ok = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "OK"));
    bt_apply = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Apply"));
    bt_cancel = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Cancel"));
    buttons->addWidget(bt_ok);
    buttons->addWidget(bt_apply);
    buttons->addWidget(bt_cancel);
    outer->addLayout(buttons);
    setwidget = new CanvasParamEditer(settingparm, isgrid, this);
    vbox->addWidget(setwidget);
    connect(bt_ok, &QPushButton::clicked, this, &CanvasParmSetter::accept);
    connect(bt_apply, &QPushButton::clicked, this, &CanvasParmSetter::apply);
    connect(bt_cancel, &QPushButton::clicked, this, &CanvasParmSetter::reject);
}

void CanvasParmSetter::writesetting() { setwidget->writesetting(); }

Record CanvasParmSetter::readsetting() const { return setwidget->readsetting(); }

void CanvasParmSetter::accept()
{
    const Record parm = readsetting();
    emit parmSignal(parm);
    QDialog::accept();
}

void CanvasParmSetter::apply() { emit parmSignal(readsetting()); }

void CanvasParmSetter::reject() { QDialog::reject(); }

AxesParmSetter::AxesParmSetter(const Record &settingparm, const QString &name, QWidget *parent)
    : QDialog(parent), axobname(name)
{
    setWindowTitle(QCoreApplication::translate("ArtistFoundationForm", "Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(this);
    vbox = new QVBoxLayout;
    outer->addLayout(vbox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bt_ok = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "OK"));
    bt_apply = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Apply"));
    bt_cancel = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Cancel"));
    buttons->addWidget(bt_ok);
    buttons->addWidget(bt_apply);
    buttons->addWidget(bt_cancel);
    outer->addLayout(buttons);
    setwidget = new AxesEdit(settingparm, axobname, this);
    vbox->addWidget(setwidget);
    connect(bt_ok, &QPushButton::clicked, this, &AxesParmSetter::accept);
    connect(bt_apply, &QPushButton::clicked, this, &AxesParmSetter::apply);
    connect(bt_cancel, &QPushButton::clicked, this, &AxesParmSetter::reject);
}

void AxesParmSetter::writesetting() { setwidget->writesetting(); }

Record AxesParmSetter::readsetting() const { return setwidget->readsetting(); }

bool AxesParmSetter::emitRead()
{
    Record parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("ArtistFoundationForm", "Warning"),
                                    errorText(e), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    emit parmSignal(parm, axobname);
    return true;
}

void AxesParmSetter::accept()
{
    if (emitRead()) QDialog::accept();
}

void AxesParmSetter::apply() { emitRead(); }

void AxesParmSetter::reject() { QDialog::reject(); }

} // namespace velmora::figureeditwidget
