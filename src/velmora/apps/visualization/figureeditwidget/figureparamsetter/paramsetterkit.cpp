/*
 * Shows settings dialogs that each wrap one editor widget and pass its edited record to whoever
 * listens to parmSignal. A concrete dialog builds its editor and gives it to host, which wires the
 * buttons; OK and Apply then go through handOver, which reads the editor, emits the record and
 * reports whether it was accepted. The receiver answers by calling refuse while the signal is
 * still being delivered, so both sides share the flag refused_. Only OK uses that answer, to
 * decide whether to close.
 */
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/widget/basewidget/followlanguage.h"
#include "velmora/widget/basewidget/wheelguard.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::figureeditwidget {

void showWarning(QWidget *parent, const QString &text)
{
    // The engine's refusals in the text are said in the interface's language.
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("ArtistFoundationForm", "Warning"), vlmfig::engineWords(text),
                                QMessageBox::Ok, parent);
    // open() returns at once, so the box has to outlive this function; it is made on the heap and
    // frees itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- the common frame ---------------------------------------------------------------

ParmSetterDialog::ParmSetterDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
}

void ParmSetterDialog::host(QWidget *editor)
{
    vbox->addWidget(editor);
    // accept and reject are virtual, so these connections reach the overrides of the concrete
    // dialog.
    connect(bt_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bt_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The editors are long forms of lists and number boxes: a wheel turned to scroll the
    // form, or the canvas setter's rows, would otherwise change whichever one passes
    // under the pointer, unseen. They take the wheel once clicked into.
    guardWheel(editor);
}

void ParmSetterDialog::setTitle(std::function<QString()> title)
{
    title_ = std::move(title);
    // An empty function is kept but not called, since calling it would throw; the title on show
    // then stays.
    if (title_) setWindowTitle(title_());
}

void ParmSetterDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm(this, [this] { retranslateUi(this); });
        // Comes after retranslateUi, which can put the form's own title back.
        if (title_) setWindowTitle(title_());
    }
    QDialog::changeEvent(event);
}

void ParmSetterDialog::refuse(const QString &why)
{
    refused_ = true;
    showWarning(this, why);
}

bool ParmSetterDialog::handOver(const std::function<Record()> &read, const std::function<void(const Record &)> &send)
{
    Record parm;
    try {
        parm = read();
    } catch (const std::exception &e) {
        showWarning(this, errorText(e));
        return false;
    }
    // Cleared before each send, so that a refusal of an earlier Apply does not count against this
    // one. The answer is read right after send returns, so the receiver must call refuse within
    // the signal, over a direct connection; a queued one would answer too late and OK would close.
    refused_ = false;
    send(parm);
    return !refused_;
}

// ---- the canvas ---------------------------------------------------------------------

CanvasParmSetter::CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent) : ParmSetterDialog(parent)
{
    setwidget = new CanvasParamEditer(settingparm, isgrid, this);
    host(setwidget);
}

void CanvasParmSetter::writesetting() { setwidget->writesetting(); }

Record CanvasParmSetter::readsetting() const { return setwidget->readsetting(); }

void CanvasParmSetter::accept()
{
    if (handOver([this] { return readsetting(); }, [this](const Record &r) { emit parmSignal(r); })) QDialog::accept();
}

void CanvasParmSetter::apply()
{
    // The result is dropped: Apply leaves the dialog open whether the record was taken or not.
    handOver([this] { return readsetting(); }, [this](const Record &r) { emit parmSignal(r); });
}

void CanvasParmSetter::reject() { QDialog::reject(); }

// ---- one axes -----------------------------------------------------------------------

AxesParmSetter::AxesParmSetter(const Record &settingparm, const QString &name, QWidget *parent)
    : ParmSetterDialog(parent), axobname(name)
{
    setwidget = new AxesEdit(settingparm, axobname, this);
    host(setwidget);
}

void AxesParmSetter::writesetting() { setwidget->writesetting(); }

Record AxesParmSetter::readsetting() const { return setwidget->readsetting(); }

bool AxesParmSetter::emitRead()
{
    return handOver([this] { return readsetting(); }, [this](const Record &r) { emit parmSignal(r, axobname); });
}

void AxesParmSetter::accept()
{
    if (emitRead()) QDialog::accept();
}

void AxesParmSetter::apply() { emitRead(); }

void AxesParmSetter::reject() { QDialog::reject(); }

void AxesParmSetter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only ever widens: at a width of 400 with 60 missing it becomes 460, and with 0 or less
    // missing the size stays. The height is kept.
    if (const int more = setwidget->missingWidth(); more > 0) resize(width() + more, height());
}

} // namespace velmora::figureeditwidget
