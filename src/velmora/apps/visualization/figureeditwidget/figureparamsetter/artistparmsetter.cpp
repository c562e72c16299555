#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora::figureeditwidget {

ArtistParmSetter::ArtistParmSetter(const Record &settingparm, const QString &artype, QWidget *parent) : QDialog(parent)
{
    // The editor first: a kind without one leaves no dialog behind.
    std::unique_ptr<ArtistEditor> editor(artristparamEditer().make(artype, settingparm));
    setObjectName(QStringLiteral("ArtistFoundationForm"));
    resize(463, 562);
    setWindowTitle(QCoreApplication::translate("ArtistFoundationForm", "Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    vbox = new QVBoxLayout;
    outer->addLayout(vbox);
    auto *buttons = new QHBoxLayout;
    bt_cancel = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Cancel"), this);
    bt_cancel->setMinimumSize(0, 30);
    bt_cancel->setMaximumSize(80, 30);
    bt_ok = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "OK"), this);
    bt_ok->setFixedSize(80, 30);
    bt_ok->setAutoDefault(true);
    bt_ok->setDefault(false);
    bt_apply = new QPushButton(QCoreApplication::translate("ArtistFoundationForm", "Apply"), this);
    bt_apply->setFixedSize(80, 30);
    buttons->addWidget(bt_cancel);
    buttons->addWidget(bt_ok);
    buttons->addWidget(bt_apply);
    outer->addLayout(buttons);
    setwidget = editor.release();
    setwidget->setParent(this);
    vbox->addWidget(setwidget);
    connect(bt_ok, &QPushButton::clicked, this, &ArtistParmSetter::accept);
    connect(bt_apply, &QPushButton::clicked, this, &ArtistParmSetter::apply);
    connect(bt_cancel, &QPushButton::clicked, this, &ArtistParmSetter::reject);
}

void ArtistParmSetter::writesetting() { setwidget->writesetting(); }

Record ArtistParmSetter::readsetting() const { return setwidget->readsetting(); }

bool ArtistParmSetter::emitRead(bool flag)
{
    Record parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        showWarning(this, errorText(e));
        return false;
    }
    emit parmSignal(parm, flag);
    return true;
}

void ArtistParmSetter::accept()
{
    if (emitRead(true)) QDialog::accept();
}

void ArtistParmSetter::apply() { emitRead(false); }

void ArtistParmSetter::reject() { QDialog::reject(); }

} // namespace velmora::figureeditwidget
