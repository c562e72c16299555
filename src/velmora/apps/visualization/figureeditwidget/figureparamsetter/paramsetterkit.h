#pragma once
// The setter dialogs that host one settings editor each
// (velmora.apps.visualization.figureeditwidget.figureparamsetter.paramsetterkit):
// OK emits the edited record and closes, Apply emits it and stays open, Cancel closes
// and emits nothing. The dialog applies nothing: the caller connects parmSignal.
// Window-modal, deleted on close. All stand on the frame form artistfoundation.ui
// (the editor's box vbox above Cancel, OK and Apply), through ParmSetterDialog.
#include "core/record.h"

#include "ui_artistfoundation.h"

#include <QDialog>

#include <functional>

namespace velmora::figureeditwidget {

class CanvasParamEditer;
class AxesEdit;

// A warning box over parent that does not block the caller (deleted when closed).
void showWarning(QWidget *parent, const QString &text);

// What every setter dialog shares. OK is the default button, so Enter in a field of the
// editor applies and closes (it used to press Cancel, first in the row, and every edit
// was lost). A record the editor cannot read back is said in a warning box and nothing
// is emitted; a receiver that refuses the record it was handed calls refuse(), which
// says why: either way OK leaves the dialog open with its edits (it used to close them
// away whatever the receiver answered). Lists and number boxes of the editor take the
// mouse wheel only while they have the focus (guardWheel).
class ParmSetterDialog : public QDialog, public Ui_ArtistFoundationForm {
    Q_OBJECT
public:
    // Called by the receiver of parmSignal when it refused the record.
    void refuse(const QString &why);
    virtual void apply() = 0;
    // A title in the language of the moment: shown now and again after every switch of
    // the language (without one the dialog keeps its form's title).
    void setTitle(std::function<QString()> title);

protected:
    explicit ParmSetterDialog(QWidget *parent);
    // The dialog follows a switch of the interface language while open: its frame's
    // texts and title (the hosted editor follows by itself).
    void changeEvent(QEvent *event) override;
    // Places the editor in the box, wires the buttons and guards the wheel.
    void host(QWidget *editor);
    // Reads the editor (a failure is said) and hands the record to send; whether it was
    // read and not refused.
    bool handOver(const std::function<Record()> &read, const std::function<void(const Record &)> &send);

private:
    bool refused_ = false;
    std::function<QString()> title_;
};

class CanvasParmSetter : public ParmSetterDialog {
    Q_OBJECT
public:
    CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent = nullptr);
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply() override;
    void reject() override;

    CanvasParamEditer *setwidget = nullptr;

signals:
    void parmSignal(const velmora::Record &parm);
};

// The settings dialog of one axes: hosts the axes editor on the axes' record. OK and
// Apply emit (edited record, axes name); the name is the one the dialog was made with.
// A record the editor cannot read back (a limit that is no number) or the receiver
// refuses is said in a warning box, and the dialog stays open.
class AxesParmSetter : public ParmSetterDialog {
    Q_OBJECT
public:
    AxesParmSetter(const Record &settingparm, const QString &axobname, QWidget *parent = nullptr);
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply() override;
    void reject() override;

    QString axobname;
    AxesEdit *setwidget = nullptr;

signals:
    void parmSignal(const velmora::Record &parm, const QString &axobname);

protected:
    // Widens the dialog where a field of the editor needs more room than it has.
    void showEvent(QShowEvent *event) override;

private:
    bool emitRead();
};

} // namespace velmora::figureeditwidget
