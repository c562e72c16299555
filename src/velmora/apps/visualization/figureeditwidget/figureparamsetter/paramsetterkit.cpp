#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::figureeditwidget {

namespace {

// The frame form of a setter dialog: the editor's box (returned) above Cancel, OK and
// Apply, wired to the dialog's reject, accept and apply.
template <class Dialog>
QVBoxLayout *frame(Dialog *d)
{
    d->setupUi(d);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    QObject::connect(d->bt_ok, &QPushButton::clicked, d, &Dialog::accept);
    QObject::connect(d->bt_apply, &QPushButton::clicked, d, &Dialog::apply);
    QObject::connect(d->bt_cancel, &QPushButton::clicked, d, &Dialog::reject);
    return d->vbox;
}

} // namespace

void showWarning(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("ArtistFoundationForm", "Warning"), text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

CanvasParmSetter::CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent) : QDialog(parent)
{
    vbox = frame(this);
    setwidget = new CanvasParamEditer(settingparm, isgrid, this);
    vbox->addWidget(setwidget);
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
    vbox = frame(this);
    setwidget = new AxesEdit(settingparm, axobname, this);
    vbox->addWidget(setwidget);
}

void AxesParmSetter::writesetting() { setwidget->writesetting(); }

Record AxesParmSetter::readsetting() const { return setwidget->readsetting(); }

bool AxesParmSetter::emitRead()
{
    Record parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        showWarning(this, errorText(e));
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
