#pragma once
// Helpers of the picker and dialog tests: answering a modal dialog as a user would,
// reading what a form shows, and translators that show which context a text was
// asked under.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWizardPage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::test {

// Runs act on the next modal widget of type W once it is up (the dialog under test or
// a message box of it); a widget that never comes fails the test instead of hanging it.
template <class W>
void whenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *w = qobject_cast<W *>(modal)) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 400) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << W::staticMetaObject.className() << " came up";
            if (auto *other = qobject_cast<QDialog *>(modal)) other->reject();
        }
    });
    timer->start(5);
}

// Presses OK (or Cancel) of the dialog's button box.
inline void press(QDialog *d, bool ok)
{
    auto *box = d->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

// The text a widget shows: a label's or button's text, a line edit's, a page's title,
// a window's title, or a combo box's items joined by "|".
inline QString shownText(const QObject *o)
{
    if (auto *w = qobject_cast<const QLabel *>(o)) return w->text();
    if (auto *w = qobject_cast<const QAbstractButton *>(o)) return w->text();
    if (auto *w = qobject_cast<const QLineEdit *>(o)) return w->text();
    if (auto *w = qobject_cast<const QWizardPage *>(o)) return w->title();
    if (auto *w = qobject_cast<const QComboBox *>(o)) {
        QStringList items;
        for (int i = 0; i < w->count(); ++i) items << w->itemText(i);
        return items.join(u'|');
    }
    if (auto *w = qobject_cast<const QWidget *>(o)) return w->windowTitle();
    return QString();
}

// Every text of one context comes back marked with "译" in front.
class MarkingTranslator : public QTranslator {
public:
    explicit MarkingTranslator(QString context = QString()) : context_(std::move(context)) {}
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (!context_.isEmpty() && QLatin1String(context) != context_) return QString();
        return QStringLiteral("译") + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }

private:
    QString context_;
};

// Installs a marking translator while it lives.
struct Marked {
    explicit Marked(const QString &context = QString()) : t(context) { QCoreApplication::installTranslator(&t); }
    ~Marked() { QCoreApplication::removeTranslator(&t); }
    MarkingTranslator t;
};

} // namespace velmora::test
