/*
 * Sends the user's answer through applysignal, then lets QDialog close the box.
 */
#include "velmora/utils/vlmbase/waitDlg.h"

namespace velmora {

WaitDialog::WaitDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    // Creates label, so it must precede setText.
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);
    label->setText(text);
}

void WaitDialog::accept()
{
    emit applysignal(true);
    QDialog::accept();
}

void WaitDialog::reject()
{
    emit applysignal(false);
    // Closing also schedules the deletion that WA_DeleteOnClose asks for.
    QDialog::reject();
}

} // namespace velmora
