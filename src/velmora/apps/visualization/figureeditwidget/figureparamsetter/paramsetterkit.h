#pragma once
// The setter dialogs that host one settings editor each
// (velmora.apps.visualization.figureeditwidget.figureparamsetter.paramsetterkit):
// OK emits the edited record and closes, Apply emits it and stays open, Cancel closes
// and emits nothing. The dialog applies nothing: the caller connects parmSignal.
// Window-modal, deleted on close.
#include "core/record.h"

#include <QDialog>

class QVBoxLayout;
class QPushButton;

namespace velmora::figureeditwidget {

class CanvasParamEditer;

class CanvasParmSetter : public QDialog {
    Q_OBJECT
public:
    CanvasParmSetter(const Record &settingparm, bool isgrid, QWidget *parent = nullptr);
    void writesetting();
    Record readsetting() const;
    void accept() override;
    void apply();
    void reject() override;

    CanvasParamEditer *setwidget = nullptr;
    QVBoxLayout *vbox = nullptr;
    QPushButton *bt_ok = nullptr, *bt_apply = nullptr, *bt_cancel = nullptr;

signals:
    void parmSignal(const velmora::Record &parm);
};

} // namespace velmora::figureeditwidget
