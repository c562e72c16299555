/*
 * Installs an event filter on a completer's pop-up that turns Return on a highlighted entry into a
 * plain text change of the line edit. completeOnReturn() creates the filter as a child of the
 * line.
 */
#include "velmora/widget/basewidget/completerreturn.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace velmora {

namespace {

class CompleterReturn : public QObject {
public:
    CompleterReturn(QLineEdit *line, QCompleter *completer) : QObject(line), line_(line), completer_(completer) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QAbstractItemView *offered = completer_ ? completer_->popup() : nullptr;
        // A completer can serve several lines, so its current widget must be this one.
        if (watched == offered && event->type() == QEvent::KeyPress && offered->isVisible()
            && completer_->widget() == line_) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const QModelIndex chosen = offered->currentIndex();
            // With no entry highlighted, the key passes on as usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chosen.isValid()) {
                offered->hide();
                line_->setText(chosen.data(completer_->completionRole()).toString());
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit *line_;
    // The line may outlive its completer; the pointer then turns null and the filter lets
    // everything through.
    QPointer<QCompleter> completer_;
};

} // namespace

void completeOnReturn(QLineEdit *line)
{
    QCompleter *completer = line ? line->completer() : nullptr;
    if (!completer)
        return;
    // Watched before the completer's own filter, which hands the key on to the line.
    completer->popup()->installEventFilter(new CompleterReturn(line, completer));
}

} // namespace velmora
