#include "configenv.h"

#include "velmora/config/configparams.h"
#include "velmora/start.h"
#include "velmora/ui/stylesheet/mplresource/mplcmap.h"
#include "core/atomicfile.h"
#include "core/errors.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

void touch(const QString &path, int ageSeconds = 0)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

QStringList names(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

TEST(LogFiles, FirstStartCreatesTheLogAndBackupFolders)
{
    test::FakeUserEnvironment env;
    const QString path = getlogfilepath();
    EXPECT_TRUE(QRegularExpression("/\\.Velmora/log/Velmora\\d{6}\\.log$").match(path).hasMatch()) << path.toStdString();
    EXPECT_TRUE(path.startsWith(env.home()));
    EXPECT_TRUE(QDir(env.home() + "/.Velmora/log").exists());
    EXPECT_TRUE(QDir(env.home() + "/.Velmora/backup").exists());
    EXPECT_FALSE(QFile::exists(path));   // the caller creates the file
}

TEST(LogFiles, OnlyTheTenNewestLogsSurvive)
{
    const struct { int logs; int survivors; } cases[] = {{12, 10}, {11, 10}, {10, 10}, {3, 3}};
    for (const auto &c : cases) {
        test::FakeUserEnvironment env;
        const QString log = env.home() + "/.Velmora/log";
        QDir().mkpath(log);
        for (int i = 0; i < c.logs; ++i)
            touch(QString("%1/old%2.log").arg(log).arg(i, 2, 10, QChar('0')), 1000 - i * 10);   // old00 is the oldest
        touch(log + "/notes.txt", 5000);
        touch(log + "/.hidden.log", 5000);
        getlogfilepath();
        const QStringList left = names(log, "old*.log");
        EXPECT_EQ(left.size(), c.survivors);
        if (c.logs > 10) {
            EXPECT_EQ(left.front(), QString("old%1.log").arg(c.logs - 10, 2, 10, QChar('0')));
        }
        EXPECT_TRUE(QFile::exists(log + "/notes.txt"));
        EXPECT_TRUE(QFile::exists(log + "/.hidden.log"));
    }
}

TEST(LogFiles, BackupsArePrunedToTenEvenWhenTheLogFolderIsNew)
{
    test::FakeUserEnvironment env;
    const QString backup = env.home() + "/.Velmora/backup";
    QDir().mkpath(backup);
    for (int i = 0; i < 12; ++i)
        touch(QString("%1/p%2.vlm").arg(backup).arg(i));
    touch(backup + "/keep.txt");
    getlogfilepath();
    EXPECT_EQ(names(backup, "*.vlm").size(), 10);
    EXPECT_TRUE(QFile::exists(backup + "/keep.txt"));
    EXPECT_TRUE(QDir(env.home() + "/.Velmora/log").exists());
}

TEST(LogFiles, WindowsPathsUseForwardSlashesAndUnknownSystemsTouchNothing)
{
    {
        test::FakeUserEnvironment env("Windows");
        const QString path = getlogfilepath();
        EXPECT_FALSE(path.contains('\\'));
        EXPECT_TRUE(path.startsWith(env.appdata() + "/Velmora/log/Velmora"));
    }
    test::FakeUserEnvironment env("Plan9");
    const QString path = getlogfilepath();
    EXPECT_TRUE(QRegularExpression("^Velmora\\d{6}\\.log$").match(path).hasMatch());
    EXPECT_FALSE(QDir(env.home()).exists());
}

TEST(LogFiles, FoldersThatMatchThePatternAreNeverDeleted)
{
    for (const char *folder : {"log", "backup"}) {
        SCOPED_TRACE(folder);
        test::FakeUserEnvironment env;
        const QString dir = env.home() + "/.Velmora/" + folder;
        const QString suffix = QString::fromLatin1(folder) == "log" ? ".log" : ".vlm";
        for (int i = 0; i < 12; ++i) {
            const QString sub = QString("%1/d%2%3").arg(dir).arg(i).arg(suffix);
            QDir().mkpath(sub);
            touch(sub + "/keep.txt");
        }
        getlogfilepath();
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(QFile::exists(QString("%1/d%2%3/keep.txt").arg(dir).arg(i).arg(suffix))) << i;
    }
}

TEST(StartPieces, ProxyStyleMakesSmallIconsFortyPixelsOnly)
{
    MyProxyStyle style(QStringLiteral("Fusion"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 40);
    for (const QStyle::PixelMetric m : {QStyle::PM_LargeIconSize, QStyle::PM_ToolBarIconSize, QStyle::PM_ButtonMargin})
        EXPECT_EQ(style.pixelMetric(m), fusion->pixelMetric(m)) << int(m);
}

// The start loads the image format plugins on a thread of its own: the probe must
// load them all, off the GUI thread, and images still read afterwards on this one.
TEST(StartPieces, TheImageFormatProbeLoadsEveryPluginFromAnotherThread)
{
    const auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
    };
    const QStringList plugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"))
                                    .entryList({QStringLiteral("libq*.so")}, QDir::Files);
    ASSERT_FALSE(plugins.isEmpty());
    const QString before = mapped();
    for (const QString &plugin : plugins)
        EXPECT_FALSE(before.contains(QStringLiteral("imageformats/") + plugin)) << plugin.toStdString();
    std::thread(loadImageFormatPlugins).join();
    const QString after = mapped();
    for (const QString &plugin : plugins)
        EXPECT_TRUE(after.contains(QStringLiteral("imageformats/") + plugin)) << plugin.toStdString();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char *format : {"png", "gif", "jpg", "tiff"}) {
        if (!QImageReader::supportedImageFormats().contains(format))
            continue;
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, format))
            continue; // a format Qt reads only
        const QImage back = QImage::fromData(bytes);
        EXPECT_EQ(back.size(), QSize(4, 3)) << format;
    }
}

// The start waits for the main window's exposure by its events (Qt's own wait sleeps
// between looks): a shown window is exposed, one never shown is not after the limit.
TEST(StartPieces, TheWaitForTheWindowEndsOnceItIsExposed)
{
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    EXPECT_TRUE(waitUntilExposed(&shown, 5000));
    EXPECT_TRUE(shown.windowHandle()->isExposed());

    QWidget hidden;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntilExposed(&hidden, 50));
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_FALSE(waitUntilExposed(nullptr, 50));
}

TEST(StartPieces, ColourMapsAreReadyAndServedByName)
{
    initcmap();
    EXPECT_EQ(get_cmap(QStringLiteral("viridis"), 5).N(), 5);
    EXPECT_THROW(get_cmap(QStringLiteral("no such map")), ValueError);
}

// The serif, WenQuanYi Micro Hei and Noto Sans CJK with their styles are there after the
// fonts are registered, whether the system already held them or they were added; a
// second start of the registration adds nothing and finds the same families.
TEST(StartPieces, FontsTheFiguresAndTheChineseInterfaceNameAreThere)
{
    for (const char *file : {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                             "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"})
        if (!QFileInfo::exists(QString::fromLatin1(file)))
            GTEST_SKIP() << file << " is not installed";
    const QStringList families = registerFonts();
    const struct {
        const char *family;
        QStringList styles;
    } wanted[] = {{"Liberation Serif", {"Regular", "Bold", "Italic"}},
                  {"WenQuanYi Micro Hei", {"Regular"}},
                  {"Noto Sans CJK SC", {"Regular", "Bold"}}};
    for (const auto &w : wanted) {
        const QString family = QString::fromLatin1(w.family);
        EXPECT_TRUE(families.contains(family)) << w.family;
        const QStringList styles = QFontDatabase::styles(family);
        for (const QString &style : w.styles) EXPECT_TRUE(styles.contains(style)) << w.family << " " << qPrintable(style);
    }
    const QStringList before = QFontDatabase::families();
    EXPECT_EQ(registerFonts(), families);
    EXPECT_EQ(QFontDatabase::families(), before);
}

// A read-only settings file once stopped the program (exit status 1 and one log
// line): it now starts with the settings read, says in its log that they cannot be
// saved, and tells the user once the window is up.
TEST(ProgramStart, AWriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("project.vlm"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 the write failed with the system's reason, 3 it did not fail,
        // 4 another failure.
        setUpProcessSignals();
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomically(path, QByteArray(64 << 10, 'x'));
        } catch (const IOError &e) {
            std::_Exit(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))) ? 0 : 4);
        } catch (...) {
            std::_Exit(4);
        }
        std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProgramStart, AReadOnlySettingsFileDoesNotStopTheStart)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmora";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    test::FakeUserEnvironment env;
    {
        VLMconfig settings = initConfig();
        // No network: the update address is a local port nothing listens on.
        settings.section("General")->insert("updateurl", "http://127.0.0.1:1/closed");
        settings.write();
        EXPECT_EQ(settingsNotice(settings), QString());
    }
    const QString path = env.home() + "/.Velmora/setting/sysconfig.ini";
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString notice = settingsNotice(initConfig());
    EXPECT_EQ(notice, "The settings cannot be saved: cannot write " + path +
                          ": the file is read-only\n\nVelmora starts with the settings read from the file; changes to "
                          "them will not be kept.");

    QProcess velmora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    velmora.setProcessEnvironment(environment);
    velmora.start(program, {});
    ASSERT_TRUE(velmora.waitForStarted(10000));
    const auto logText = [&] {
        QString text;
        for (const QFileInfo &fi : QDir(env.home() + "/.Velmora/log").entryInfoList({"*.log"}, QDir::Files)) {
            QFile f(fi.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
        }
        return text;
    };
    const bool started = QTest::qWaitFor([&] { return logText().contains("Velmora started"); }, 30000);
    const bool running = velmora.state() == QProcess::Running;
    velmora.kill();
    velmora.waitForFinished(10000);
    ASSERT_TRUE(started) << velmora.readAllStandardError().toStdString();
    EXPECT_TRUE(running);
    const QString log = logText();
    EXPECT_TRUE(log.contains("[WARNING]") && log.contains("the settings cannot be saved (cannot write " + path))
        << log.toStdString();
    EXPECT_FALSE(log.contains("[ERROR]")) << log.toStdString();
}

// Settings that cannot be set up at all (here ".Velmora" is a file, so no settings
// folder can be made) end the start with the box naming the error: asking for the
// settings again for the box threw out of its handler, and the program ended by abort.
TEST(ProgramStart, SettingsThatCannotBeSetUpAreSaidInABox)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmora";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    test::FakeUserEnvironment env;
    QDir().mkpath(env.home());
    QFile blocker(env.home() + "/.Velmora");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess velmora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    velmora.setProcessEnvironment(environment);
    velmora.start(program, {});
    ASSERT_TRUE(velmora.waitForStarted(10000));
    QByteArray err;
    const bool said = QTest::qWaitFor(
        [&] {
            err += velmora.readAllStandardError();
            return err.contains("the main window could not be built") || velmora.state() != QProcess::Running;
        },
        30000);
    // The box waits for its answer: the program is still there, not aborted.
    QTest::qWait(1000);
    err += velmora.readAllStandardError();
    const bool waiting = velmora.state() == QProcess::Running;
    const int status = waiting ? 0 : velmora.exitStatus() == QProcess::CrashExit ? -1 : velmora.exitCode();
    velmora.kill();
    velmora.waitForFinished(10000);
    ASSERT_TRUE(said) << err.toStdString();
    EXPECT_TRUE(waiting) << "ended with " << status << ": " << err.toStdString();
    EXPECT_FALSE(err.contains("terminate called")) << err.toStdString();
    EXPECT_EQ(startFailureNotice("IOError: cannot create the folder x", QString()),
              "Velmora cannot start: IOError: cannot create the folder x");
}

// A settings file that cannot be read is said once the window is up: the settings
// went back to the defaults without a word, the reason only in the log.
TEST(ProgramStart, AnUnreadableSettingsFileIsSaid)
{
    test::FakeUserEnvironment env;
    const QString path = env.home() + "/.Velmora/setting/sysconfig.ini";
    QDir().mkpath(env.home() + "/.Velmora/setting");
    const struct {
        const char *name;
        bool movable;
    } cases[] = {{"kept aside", true}, {"left where it is", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General\n");
        f.close();
        QDir(path + ".broken").removeRecursively();
        QFile::remove(path + ".broken");
        if (!c.movable) {
            ASSERT_TRUE(QDir().mkpath(path + ".broken/inside"));
        }
        const VLMconfig config = initConfig();
        const QString why = config.readProblem();
        ASSERT_FALSE(why.isEmpty());
        EXPECT_EQ(settingsNotice(config),
                  c.movable ? "The settings file " + path + " cannot be read: " + why +
                                  "\n\nVelmora starts with the default settings; the file is kept as " + path +
                                  ".broken."
                            : "The settings file " + path + " cannot be read: " + why +
                                  "\n\nVelmora starts with the default settings and leaves the file as it is; "
                                  "changes to the settings will not be kept.");
    }
}

// A main window that cannot be built (here a settings file of this version without
// General/theme) ends the start with status 1 and says why in a box; before, the
// program ended without a word, the reason only in the log.
TEST(ProgramStart, AMainWindowThatCannotBeBuiltIsSaidInABox)
{
    Record *general = baseconfig().section("General");
    ASSERT_NE(general, nullptr);
    const Value theme = general->value("theme");
    general->remove("theme");
    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + "|" + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(20);
    char name[] = "velmora";
    char *argv[] = {name, nullptr};
    int argc = 1;
    const int status = run(argc, argv);
    closer.stop();
    general->insert("theme", theme);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], "Velmora|" + startFailureNotice("KeyError: 'theme'", baseconfig().filename()));
    EXPECT_TRUE(seen[0].contains("Velmora cannot start: KeyError: 'theme'\n\nThe settings are read from " +
                                 QDir::toNativeSeparators(baseconfig().filename())))
        << seen[0].toStdString();
}

// The start leaves the C library's numbers in the C locale whatever the system's: on a
// German one QApplication set them from the environment, and tick labels, printed
// reports and numbers read from files came out with a decimal comma or were cut at the
// point ("1.5" read as 1).
TEST(ProgramStart, NumbersAreWrittenAndReadWithAPointWhateverTheSystemLocale)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray locpath = qgetenv("LOCPATH");
    Record *general = baseconfig().section("General");
    ASSERT_NE(general, nullptr);
    const Value theme = general->value("theme");
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_NUMERIC, "C");
        if (locpath.isNull()) qunsetenv("LOCPATH"); else qputenv("LOCPATH", locpath);
        general->insert("theme", theme);
    });
    if (!test::commaDecimalLocale(folder.path())) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    // A start that ends early (no theme: the main window cannot be built) has set the
    // numbers by then.
    general->remove("theme");
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->done(QMessageBox::Ok);
    });
    closer.start(20);
    char name[] = "velmora";
    char *argv[] = {name, nullptr};
    int argc = 1;
    EXPECT_EQ(run(argc, argv), 1);
    closer.stop();
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
    char written[32];
    std::snprintf(written, sizeof written, "%g", 1.5);
    EXPECT_STREQ(written, "1.5");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}
