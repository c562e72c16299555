#pragma once
// The settings dialog of one plot element (ArtistParmSetter): hosts the editor that
// artristparamEditer names for the element's kind, built on the element's record.
// OK emits parmSignal(record, true) and closes, Apply emits parmSignal(record, false)
// and stays open, Cancel closes and emits nothing. The dialog applies nothing itself.
// Window-modal over its parent, deleted on close. A kind without an editor is a
// KeyError while it is built: no dialog then. A record the editor cannot read back
// is said in a warning box; nothing is emitted and the dialog stays open. A receiver
// that refuses the record calls refuse(): the reason is said in a warning box and OK
// leaves the dialog open with its edits. Enter in a field is OK (ParmSetterDialog).
// It opens as tall as its editor asks, within the screen.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"

#include "core/record.h"

#include <QDialog>

#include <memory>

namespace velmora::figureeditwidget {

class ArtistEditor;

class ArtistParmSetter : public ParmSetterDialog {
    Q_OBJECT
public:
    ArtistParmSetter(const Record &settingparm, const QString &artype, QWidget *parent = nullptr);
    // On a record held with the caller: the dialog, its editor and the caller hold one
    // record, so what the caller changes in it the next writesetting shows.
    ArtistParmSetter(std::shared_ptr<Record> settingparm, const QString &artype, QWidget *parent = nullptr);
    const std::shared_ptr<Record> &settingparm() const { return settingparm_; }
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply() override;
    void reject() override;

    ArtistEditor *setwidget = nullptr;

signals:
    void parmSignal(const velmora::Record &parm, bool flag);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reads the editor and emits (record, flag); false, with a warning box, when the
    // editor cannot be read back.
    bool emitRead(bool flag);
    std::shared_ptr<Record> settingparm_;
    bool fitted_ = false;
};

} // namespace velmora::figureeditwidget
