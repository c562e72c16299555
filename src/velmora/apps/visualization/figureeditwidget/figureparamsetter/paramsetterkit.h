#pragma once
// The setter dialogs that host one settings editor each
// (velmora.apps.visualization.figureeditwidget.figureparamsetter.paramsetterkit):
// OK emits the edited record and closes, Apply emits it and stays open, Cancel closes
// and emits nothing. The dialog applies nothing: the caller connects parmSignal.
// Window-modal, deleted on close. Both stand on the frame form artistfoundation.ui
// (the editor's box vbox above Cancel, OK and Apply).
#include "core/record.h"

#include "ui_artistfoundation.h"

#include <QDialog>

namespace velmora::figureeditwidget {

class CanvasParamEditer;
class AxesEdit;

// A warning box over parent that does not block the caller (deleted when closed).
void showWarning(QWidget *parent, const QString &text);

class CanvasParmSetter : public QDialog, public Ui_ArtistFoundationForm {
    Q_OBJECT
public:
    CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent = nullptr);
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply();
    void reject() override;

    CanvasParamEditer *setwidget = nullptr;

signals:
    void parmSignal(const velmora::Record &parm);
};

// The settings dialog of one axes: hosts the axes editor on the axes' record. OK and
// Apply emit (edited record, axes name); the name is the one the dialog was made with.
// A record the editor cannot read back (a limit that is no number) is said in a
// warning box; nothing is emitted and the dialog stays open.
class AxesParmSetter : public QDialog, public Ui_ArtistFoundationForm {
    Q_OBJECT
public:
    AxesParmSetter(const Record &settingparm, const QString &axobname, QWidget *parent = nullptr);
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply();
    void reject() override;

    QString axobname;
    AxesEdit *setwidget = nullptr;

signals:
    void parmSignal(const velmora::Record &parm, const QString &axobname);

private:
    bool emitRead();
};

} // namespace velmora::figureeditwidget
