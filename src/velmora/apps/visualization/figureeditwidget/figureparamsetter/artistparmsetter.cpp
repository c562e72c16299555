#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <memory>

namespace velmora::figureeditwidget {

ArtistParmSetter::ArtistParmSetter(const Record &settingparm, const QString &artype, QWidget *parent)
    : ArtistParmSetter(std::make_shared<Record>(settingparm), artype, parent)
{
}

ArtistParmSetter::ArtistParmSetter(std::shared_ptr<Record> settingparm, const QString &artype, QWidget *parent)
    : QDialog(parent), settingparm_(settingparm ? std::move(settingparm) : std::make_shared<Record>())
{
    // The editor first: a kind without one leaves no dialog behind.
    std::unique_ptr<ArtistEditor> editor(artristparamEditer().make(artype, settingparm_));
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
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
    refused_ = false;
    emit parmSignal(parm, flag);
    return !refused_;
}

void ArtistParmSetter::refuse(const QString &why)
{
    refused_ = true;
    showWarning(this, why);
}

void ArtistParmSetter::accept()
{
    if (emitRead(true)) QDialog::accept();
}

void ArtistParmSetter::apply() { emitRead(false); }

void ArtistParmSetter::reject() { QDialog::reject(); }

} // namespace velmora::figureeditwidget
