/*
 * Ties a figure window to the QMdiSubWindow that may wrap it and carries it through closing. The
 * parent is looked up at each request, so the same calls serve a window standing alone. Closing
 * runs in two steps, askClose for consent and then finishClose, which share closed_.
 */
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace velmora::vlmfig {

FigureDocument::FigureDocument(QWidget *parent) : QWidget(parent) {}

FigureDocument::~FigureDocument() = default;

QString FigureDocument::figtype() const { return tag.value(QStringLiteral("figtype")).asString(); }

void FigureDocument::setItemPath(const ItemPath &path)
{
    path_ = path.itemOnly();
    info = path_.toLocator();
    setWindowTitle(path_.item);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->setWindowTitle(path_.item);
}

void FigureDocument::activateWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
    }
    raise();
}

void FigureDocument::closeWindow(bool withoutConfirm)
{
    // The flag is only raised here, never lowered, so a later call with false still closes without
    // asking.
    if (withoutConfirm) closewithoutconfirm = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close();
    else close();
}

bool FigureDocument::askClose(QCloseEvent *e)
{
    if (closed_ || closewithoutconfirm) return true;
    const auto answer = QMessageBox::information(this, QCoreApplication::translate("Fig2DCore", "Close"),
                                                 QCoreApplication::translate("Fig2DCore", "Delete the current figure!"),
                                                 QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) return true;
    e->ignore();
    return false;
}

void FigureDocument::finishClose(QCloseEvent *e)
{
    if (!closed_) {
        // Set before the signal goes out, so that a slot closing this window again cannot make it
        // emit twice.
        closed_ = true;
        emit closeSignal(info, windowTitle());
    }
    e->accept();
}

} // namespace velmora::vlmfig
