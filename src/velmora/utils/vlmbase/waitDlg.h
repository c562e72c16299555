#pragma once
// A small non-modal box that a window shows while the user finishes an interactive
// step in that window (drawing a trend line, say). It answers once through
// applysignal, true for OK and false for Cancel (Escape and the close button count
// as Cancel), and destroys itself when it closes.
#include "velmora/ui/extensions/waitforevent.h"

#include <QDialog>

namespace velmora {

class WaitDialog : public QDialog, public waitforevent::Ui_Dialog {
    Q_OBJECT
public:
    // text is shown as given (not translated). The box is built hidden; the creator
    // connects applysignal and calls show(). Once the signal has arrived the creator
    // must drop its pointer: the box is deleted after it closes.
    explicit WaitDialog(const QString &text, QWidget *parent = nullptr);

signals:
    // Emitted before the box closes, while it is still shown.
    void applysignal(bool confirmed);

public slots:
    void accept() override;
    void reject() override;
};

} // namespace velmora
