// The process set-up of the shell tests and their helpers.
// - The settings live in a temporary home folder, never in the user's.
// - The offscreen screen is 1920 x 1080 (set by the shared test main).
// - The update address points at an unused local port, so nothing leaves the machine
//   even if a test forgot to set it.
#include "guitest.h"

#include "velmora/config/configparams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>


namespace velmora::test {

// Handling one event can post another, so five rounds run, each with a wait of at least 5 ms,
// about 25 ms in total. qWait also carries out deleteLater() requests, which the test of a window
// deleted on close relies on.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

// Tests pred before waiting, so a condition that already holds returns at once.
bool waitFor(const std::function<bool()> &pred, int ms) { return QTest::qWaitFor(pred, ms); }

WindowBase standardBase(const QString &windowstyle)
{
    WindowBase base;
    base.frameless = false;
    base.windowstyle = windowstyle;
    return base;
}

WindowBase framelessBase()
{
    WindowBase base;
    base.frameless = true;
    base.windowstyle = QStringLiteral("frameless");
    return base;
}

namespace {

// Polls for the modal widget and acts on it once.
void onNextModal(const std::function<bool(QWidget *)> &act)
{
    // The timer has no parent and frees itself once act returns true; until then it polls every 10
    // ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Shared because the lambda's own captures are const; a tick after success must not act a
    // second time.
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, act, done] {
        if (*done)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        // When act returns false the modal is of another kind: it stays open and polling goes on.
        if (modal && act(modal)) {
            *done = true;
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

// Call this before the code that opens the box: exec() blocks the caller, and the timer fires
// inside its nested event loop. The returned record is filled only then, so read it after the box
// has closed.
std::shared_ptr<BoxSeen> answerNextMessageBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<BoxSeen>();
    onNextModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        // A box without the wanted button is rejected instead, so the test does not hang in
        // exec(); seen->buttons then shows what was on offer.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
        return true;
    });
    return seen;
}

void rejectNextDialog()
{
    onNextModal([](QWidget *modal) {
        // QMessageBox derives from QDialog, so a message box is rejected here too.
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    });
}

void setSetting(const QString &section, const QString &key, const Value &value)
{
    Record *sec = baseconfig().section(section);
    if (!sec) {
        // The section is looked up again after the insert to get a pointer to the stored record
        // rather than to the temporary.
        baseconfig().setItem(section, Record());
        sec = baseconfig().section(section);
    }
    if (value.isNull())
        sec->remove(key);
    else
        sec->insert(key, value);
}

Value setting(const QString &section, const QString &key)
{
    // A missing section reads as a null Value and is not created by the lookup.
    const Record *sec = baseconfig().section(section);
    return sec ? sec->value(key) : Value();
}

QByteArray settingsFileText()
{
    QFile file(baseconfig().filename());
    // A file that cannot be opened gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString MarkingTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    // For example, "File" in context "MainPanel" becomes "MainPanel|File"; disambiguation and
    // plural count are ignored.
    return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
}

CannedHttpServer::CannedHttpServer(int status, QByteArray body, QByteArray extraHeaders, bool keepOpen)
    : status_(status), body_(std::move(body)), extraHeaders_(std::move(extraHeaders)), keepOpen_(keepOpen)
{
    // Port 0 lets the system pick a free port, which url() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied.
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            struct Pending {
                QByteArray received;
                bool answered = false;
            };
            auto pending = std::make_shared<Pending>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                // One request per connection; answer once its headers are in.
                pending->received.append(socket->readAll());
                // Headers may arrive in pieces, so the bytes collect until the blank line that
                // ends them.
                if (pending->answered || !pending->received.contains("\r\n\r\n"))
                    return;
                pending->answered = true;
                ++requests_;
                QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\n"
                                      "Content-Type: application/json\r\n";
                // Extra headers must bring their own "\r\n" after each line, since only the
                // closing blank line is added below.
                if (extraHeaders_.isEmpty())
                    response += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
                else
                    response += extraHeaders_;
                response += "\r\n" + body_;
                socket->write(response);
                // disconnectFromHost() first sends what is still buffered, so the response is not
                // cut off.
                if (!keepOpen_)
                    socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString CannedHttpServer::url() const { return QStringLiteral("http://127.0.0.1:%1/pypi/velmora/json").arg(server_.serverPort()); }

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
        // A port that nothing listens on.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // Read before close(), because a server that no longer listens reports port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        setSetting(QStringLiteral("General"), QStringLiteral("updateurl"),
                   QStringLiteral("http://127.0.0.1:%1/closed").arg(port));
    }

private:
    QTemporaryDir home_;
};

// The initializer registers the environment before main runs; GoogleTest owns the object and calls
// SetUp() before the first test.
[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
} // namespace velmora::test
