// The update check against a local server, the version order, about and help, and
// the thread worker.
#include "guitest.h"

#include "core/errors.h"
#include "velmora/widget/basewidget/aboutDlg.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Exercises the update check over real HTTP: CannedHttpServer gives one fixed answer,
// UpdateFixture writes its address into the settings and owns the panel that asks, and the tests
// read the outcome from a callback, the status bar, message boxes or the addresses that would be
// opened. The settings live outside the panel, so a value stays in force for later tests until it
// is overwritten or reset. The checks are asynchronous, so a test waits for the callback or for
// updateCheckPending to turn false before it looks. The last tests run ThreadWorker, first
// directly and then on a QThread.
struct VersionCase {
    const char *a;
    const char *b;
    std::optional<int> order;
};

TEST(Versions, CompareNumberByNumber)
{
    // Parts compare as numbers and a missing part counts as 0, so 2.10.0 is above 2.9.9 and 3.0
    // equals 3.0.0. Text that is not digits separated by single dots, on either side, gives no
    // order at all, which callers have to keep apart from 0.
    const VersionCase cases[] = {
        {"2.2.0", "2.1.9", 1},
        {"2.1.9", "2.1.9", 0},
        {"2.1.9", "2.2.0", -1},
        {"3.0", "2.9.9", 1},      // joining the digits would give 30 < 299
        {"2.10.0", "2.9.9", 1},
        {"2.9.9", "2.10.0", -1},
        {"3.0", "3.0.0", 0},
        {"10", "9.99", 1},
        {"2.2.0rc1", "2.1.0", std::nullopt},
        {"v2.2", "2.1", std::nullopt},
        {"", "2.1", std::nullopt},
        {"2..1", "2.1", std::nullopt},
        {"2.1", "2.1.", std::nullopt},
        {"2.1", "-2.1", std::nullopt},
    };
    for (const VersionCase &c : cases)
        EXPECT_EQ(MainPanel::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
}

// Catches the web addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // The slot is named by a string and found through the meta-object, so renaming open or
        // dropping it from the slots breaks this without a compile error.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlCatcher() override
    {
        // Handlers are registered for the whole process; removing them gives both schemes back to
        // the desktop for the tests that follow.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// A shell running version 2.1.9 that asks server for updates.
struct UpdateFixture {
    explicit UpdateFixture(CannedHttpServer &server) : UpdateFixture(server.url()) {}
    // The member p is already built when this body runs, so the tests depend on the panel reading
    // the addresses and its version at the time of a check, not in its constructor.
    explicit UpdateFixture(const QString &url)
    {
        setSetting("General", "updateurl", url);
        setSetting("General", "installpage", QStringLiteral("https://install.velmora.test/get"));
        p.version = QStringLiteral("2.1.9");
    }
    // Turns the callback into a return value. The callback writes to these locals by reference, so
    // the wait has to last until it has run.
    std::optional<QString> latest()
    {
        bool done = false;
        std::optional<QString> result;
        p.getlatestverion([&](std::optional<QString> v) {
            done = true;
            result = v;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }
    MainPanel p{{}, standardBase()};
};

// The raw string ends just after the opening quote of the version, and the last piece closes it:
// 2.2.0 gives {"info": {"name": "velmora", "version": "2.2.0"}}.
QByteArray document(const char *version) { return QByteArray(R"({"info": {"name": "velmora", "version": ")") + version + "\"}}"; }

TEST(UpdateCheck, ReadsTheVersionOfThePublishedDocument)
{
    CannedHttpServer ok(200, document("2.2.0"));
    UpdateFixture f(ok);
    EXPECT_EQ(f.latest(), QString("2.2.0"));
    EXPECT_EQ(ok.requests(), 1);
}

TEST(UpdateCheck, GivesNothingForErrorsAndBrokenDocuments)
{
    // The first answer carries a good document, so only its status can rule it out. The others
    // fail one step each: no JSON, no version, a version that is a number and not a string, no
    // info, and an array at the top.
    const std::pair<int, QByteArray> answers[] = {
        {404, document("2.2.0")},
        {500, QByteArray()},
        {200, QByteArray("<html>not json</html>")},
        {200, QByteArray(R"({"info": {"name": "velmora"}})")},
        {200, QByteArray(R"({"info": {"version": 220}})")},
        {200, QByteArray(R"({"releases": {}})")},
        {200, QByteArray(R"(["info"])")},
    };
    for (const auto &[status, body] : answers) {
        CannedHttpServer server(status, body);
        UpdateFixture f(server);
        EXPECT_EQ(f.latest(), std::nullopt) << status << " " << body.toStdString();
    }
    // Nobody listening any more.
    QString closed;
    {
        CannedHttpServer gone(200, document("9.9.9"));
        // The address is copied out while the server exists; the end of the block then destroys
        // the server.
        closed = gone.url();
    }
    UpdateFixture f(closed);
    EXPECT_EQ(f.latest(), std::nullopt);
}

TEST(UpdateCheck, RefusesADocumentBeyondItsSizeLimit)
{
    // The servers keep the connection open: only the limit ends the wait (well
    // before the time-out). One announces 100 MB, one sends more than the limit
    // without announcing a length.
    CannedHttpServer announced(200, QByteArray(4096, ' '), "Content-Length: 100000000\r\n", true);
    UpdateFixture f(announced);
    EXPECT_EQ(f.latest(), std::nullopt);
    // 33 * 1024 * 1024 is 34603008 bytes. With no length announced, the check has to count what
    // has arrived.
    CannedHttpServer flood(200, QByteArray(33 * 1024 * 1024, ' '), "Transfer-Encoding: identity\r\n", true);
    UpdateFixture g(flood);
    EXPECT_EQ(g.latest(), std::nullopt);
}

TEST(UpdateCheck, TakesOnlyWebAddressesFromTheSettings)
{
    setSetting("General", "updateurl", QStringLiteral("file:///etc/passwd"));
    // A refused scheme does not give an empty address: an https one takes its place.
    EXPECT_EQ(MainPanel::updateAddress().scheme(), "https");
    EXPECT_NE(MainPanel::updateAddress().toString(), "file:///etc/passwd");
    // Plain http has to stay allowed, as the test with the silent server is reached that way.
    setSetting("General", "updateurl", QStringLiteral("http://127.0.0.1:1/json"));
    EXPECT_EQ(MainPanel::updateAddress(), QUrl("http://127.0.0.1:1/json"));
    setSetting("General", "helppage", QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(MainPanel::helpPage().scheme(), "https");
    setSetting("General", "helppage", Value());
}

TEST(UpdateCheck, TheBackgroundCheckAnnouncesANewerVersionInTheStatusBar)
{
    CannedHttpServer newer(200, document("2.2.0"));
    UpdateFixture f(newer);
    f.p.initchecklog();
    // The check counts as pending as soon as initchecklog returns, before any event has been
    // handled, so waiting for it to end cannot succeed too early.
    EXPECT_TRUE(f.p.updateCheckPending());
    ASSERT_TRUE(waitFor([&] { return !f.p.updateCheckPending(); }));
    // isHidden asks for the button's own state, so it gives an answer even when the window around
    // it was never shown; isVisible would not.
    EXPECT_FALSE(f.p.statusbar->pbt_update->isHidden());
    EXPECT_EQ(f.p.statusbar->currentMessage(), "New Version 2.2.0 is available!");
}

TEST(UpdateCheck, TheBackgroundCheckStaysSilentOtherwise)
{
    // The three cases are an equal version, one without an order because of its suffix, and an
    // older one, as 2.1 counts as 2.1.0.
    for (const char *published : {"2.1.9", "2.1.10rc", "2.1"}) {
        CannedHttpServer same(200, document(published));
        UpdateFixture f(same);
        f.p.initchecklog();
        ASSERT_TRUE(waitFor([&] { return !f.p.updateCheckPending(); }));
        EXPECT_TRUE(f.p.statusbar->pbt_update->isHidden()) << published;
        EXPECT_TRUE(f.p.statusbar->currentMessage().isEmpty());
    }
    CannedHttpServer down(503, QByteArray());
    UpdateFixture f(down);
    // Called directly, without a check: a false flag or a missing version is each enough to keep
    // the button hidden.
    f.p.showupdate(false, QStringLiteral("9.0"));
    f.p.showupdate(true, std::nullopt);
    EXPECT_TRUE(f.p.statusbar->pbt_update->isHidden());
}

TEST(UpdateCheck, TheUserCheckOffersTheInstallationPage)
{
    CannedHttpServer newer(200, document("2.10.0"));
    UrlCatcher urls;
    {
        UpdateFixture f(newer);
        // Set up before the command, so that it is already waiting when the box comes up.
        auto box = answerNextMessageBox(QMessageBox::No);
        f.p.actionContainer.value("actioncheckupdate")->trigger();
        ASSERT_TRUE(waitFor([&] { return box->shown && !f.p.updateCheckPending(); }));
        EXPECT_EQ(box->title, "Updata");
        EXPECT_EQ(box->text, "New version 2.10.0 is available!");
        EXPECT_EQ(box->buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_FALSE(f.p.statusbar->pbt_update->isHidden());
        // The user check tells its news in the box, so unlike the background check it leaves the
        // status bar without a message.
        EXPECT_TRUE(f.p.statusbar->currentMessage().isEmpty());
        EXPECT_TRUE(urls.opened.isEmpty());
    }
    {
        UpdateFixture f(newer);
        auto box = answerNextMessageBox(QMessageBox::Yes);
        f.p.checkupdate();
        ASSERT_TRUE(waitFor([&] { return box->shown && !f.p.updateCheckPending(); }));
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened[0], QUrl("https://install.velmora.test/get"));
    }
}

// Answers every message box that comes up, one after another, with the next button of
// the list, recording what each showed; it stops with owner.
std::shared_ptr<std::vector<BoxSeen>> answerMessageBoxes(QObject *owner, QList<QMessageBox::StandardButton> buttons)
{
    // Shared between the caller and the timer's lambda, so the list lasts as long as either of
    // them needs it.
    auto seen = std::make_shared<std::vector<BoxSeen>>();
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    // Remembers the box already answered, since a later tick may meet it again before it has
    // closed. A plain pointer could take a new box at the same address for the old one; QPointer
    // turns null once the box is deleted.
    auto last = std::make_shared<QPointer<QMessageBox>>();
    QObject::connect(timer, &QTimer::timeout, [timer, seen, last, buttons] {
        // A modal box runs its own event loop, in which timers still fire, so polling can reach a
        // box while the code that opened it is blocked.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == *last || !box->isVisible())
            return;
        *last = box;
        // Recorded before the click, which closes the box. The size after this push picks the
        // answer: the first box makes it 1 and gets buttons[0].
        seen->push_back({true, box->windowTitle(), box->text(), box->standardButtons()});
        const auto button = buttons.value(int(seen->size()) - 1, QMessageBox::NoButton);
        // A box without the wanted button is rejected instead, so that it cannot block the test.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
        if (seen->size() >= size_t(buttons.size()))
            timer->deleteLater();
    });
    timer->start();
    return seen;
}

TEST(UpdateCheck, YesWithoutABrowserSaysWhereTheInstallationPageIs)
{
    CannedHttpServer newer(200, document("2.2.0"));
    UpdateFixture f(newer);
    std::vector<QUrl> tried;
    // Replaces the opener itself, so returning false plays a desktop without a browser while tried
    // still shows which address was asked for.
    f.p.openUrl = [&tried](const QUrl &url) {
        tried.push_back(url);
        return false;
    };
    // Yes accepts the offer, which leads to the failed opening; Ok dismisses the notice that
    // follows.
    auto boxes = answerMessageBoxes(f.p.window(), {QMessageBox::Yes, QMessageBox::Ok});
    f.p.actionContainer.value("actioncheckupdate")->trigger();
    ASSERT_TRUE(waitFor([&] { return boxes->size() == 2 && !f.p.updateCheckPending(); }));
    EXPECT_EQ((*boxes)[0].text, "New version 2.2.0 is available!");
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(tried[0], QUrl("https://install.velmora.test/get"));
    EXPECT_EQ((*boxes)[1].title, "Updata");
    EXPECT_TRUE((*boxes)[1].text.contains("No web browser could be started")) << (*boxes)[1].text.toStdString();
    EXPECT_TRUE((*boxes)[1].text.contains("https://install.velmora.test/get")) << (*boxes)[1].text.toStdString();
    EXPECT_FALSE(f.p.statusbar->pbt_update->isHidden());
}

TEST(UpdateCheck, TheUserCheckReportsLatestOrNoConnection)
{
    CannedHttpServer same(200, document("2.1.9"));
    {
        UpdateFixture f(same);
        auto box = answerNextMessageBox(QMessageBox::Yes);
        f.p.checkupdate();
        f.p.checkupdate();   // a second click while waiting starts nothing
        ASSERT_TRUE(waitFor([&] { return box->shown && !f.p.updateCheckPending(); }));
        EXPECT_EQ(box->text, "The current version is the latest!");
        EXPECT_EQ(box->buttons, QMessageBox::Yes);
        EXPECT_TRUE(f.p.statusbar->pbt_update->isHidden());
        // One request for two calls proves that the second was dropped while the first was
        // pending.
        EXPECT_EQ(same.requests(), 1);
    }
    CannedHttpServer missing(404, QByteArray());
    UpdateFixture f(missing);
    auto box = answerNextMessageBox(QMessageBox::Yes);
    f.p.checkupdate();
    ASSERT_TRUE(waitFor([&] { return box->shown && !f.p.updateCheckPending(); }));
    EXPECT_EQ(box->title, "Updata");
    EXPECT_EQ(box->text, "connection failed");
}

TEST(UpdateCheck, ClosingTheShellWhileWaitingIsSafe)
{
    // A server that accepts but never answers.
    QTcpServer silent;
    // Port 0 lets the system pick a free one, which serverPort then reports.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    setSetting("General", "updateurl", QStringLiteral("http://127.0.0.1:%1/json").arg(silent.serverPort()));
    {
        MainPanel p({}, standardBase());
        p.initchecklog();
        settle();
        EXPECT_TRUE(p.updateCheckPending());
    }
    // Handles the events still queued after the panel is gone, so that a late answer meant for it
    // would come up within this test.
    settle();
}

TEST(AboutAndHelp, AboutBuildsANewBoxEachTimeAndHelpOpensThePage)
{
    MainPanel p({}, standardBase());
    p.version = QStringLiteral("2.1.9");
    p.actionContainer.value("actionAbout")->trigger();
    QPointer<AboutWidget> first = p.aboutDlg;
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), p.window());
    p.about();
    // Holds whether the old box still exists or has been deleted, in which case first is null and
    // the new one is not.
    EXPECT_NE(p.aboutDlg, first);

    UrlCatcher urls;
    setSetting("General", "helppage", QStringLiteral("https://help.velmora.test/"));
    p.actionContainer.value("actionHelp")->trigger();
    // Reset before the assertions, because a failing ASSERT leaves the function and would hand
    // this address on to later tests. The trigger has already used it by then.
    setSetting("General", "helppage", Value());
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0], QUrl("https://help.velmora.test/"));
}

TEST(AboutAndHelp, HelpWithoutABrowserSaysWhereThePageIs)
{
    MainPanel p({}, standardBase());
    std::vector<QUrl> tried;
    p.openUrl = [&tried](const QUrl &url) {
        tried.push_back(url);
        return false;
    };
    setSetting("General", "helppage", QStringLiteral("https://help.velmora.test/"));
    auto box = answerNextMessageBox(QMessageBox::Ok);
    p.actionContainer.value("actionHelp")->trigger();
    setSetting("General", "helppage", Value());
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(tried[0], QUrl("https://help.velmora.test/"));
    // No wait is needed: the box was shown and answered inside trigger.
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Help");
    EXPECT_TRUE(box->text.contains("No web browser could be started")) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains("https://help.velmora.test/")) << box->text.toStdString();
}

TEST(ThreadWorker, ReportsTheResultOrTheFailure)
{
    int calls = 0;
    ThreadWorker worker([&calls]() -> QVariant {
        ++calls;
        return calls;
    });
    QSignalSpy finished(&worker, &ThreadWorker::finished);
    // start is a signal, and on one thread emitting it runs the function before emit returns, so
    // both results can be counted right away. The label has no part in the result.
    emit worker.start(QStringLiteral("any label"));
    emit worker.start(QString());
    ASSERT_EQ(finished.count(), 2);
    // finished carries a single argument, a list of the success flag and the value, hence the
    // double index before toList.
    EXPECT_EQ(finished[0][0].toList(), (QVariantList{true, 1}));
    EXPECT_EQ(finished[1][0].toList(), (QVariantList{true, 2}));
    EXPECT_TRUE(worker.flag);

    // run turns the exception into a result with false and an invalid value; nothing is thrown to
    // the caller.
    ThreadWorker failing([]() -> QVariant { throw ValueError("no answer"); });
    QSignalSpy failed(&failing, &ThreadWorker::finished);
    failing.run();
    ASSERT_EQ(failed.count(), 1);
    const QVariantList result = failed[0][0].toList();
    EXPECT_EQ(result[0], QVariant(false));
    EXPECT_FALSE(result[1].isValid());
    EXPECT_FALSE(failing.flag);
}

TEST(ThreadWorker, RunsOnItsThreadOnceTheThreadStarts)
{
    QThread thread;
    // Atomic, because the worker's thread writes it while this one reads it.
    std::atomic<QThread *> ranOn{nullptr};
    auto *worker = new ThreadWorker([&ranOn]() -> QVariant {
        ranOn = QThread::currentThread();
        return QStringLiteral("2.2.0");
    });
    // From here the worker belongs to the other thread, so the start emitted below is queued for
    // that thread and not run here.
    worker->moveToThread(&thread);
    emit worker->start(QStringLiteral("start init log"));
    QVariantList received;
    // With qApp as the context the lambda runs on the main thread, so received is never touched
    // from two threads.
    QObject::connect(worker, &ThreadWorker::finished, qApp, [&received](const QVariantList &r) { received = r; });
    QTest::qWait(20);
    EXPECT_EQ(ranOn.load(), nullptr);   // queued until the thread runs its loop
    thread.start();
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(ranOn.load(), &thread);
    EXPECT_EQ(received, (QVariantList{true, QStringLiteral("2.2.0")}));
    // The thread has to be finished before the worker is deleted from here, as an object must not
    // be deleted while its own thread may still be delivering events to it.
    thread.quit();
    thread.wait();
    delete worker;
}

} // namespace
} // namespace velmora::test

#include "update_test.moc"
