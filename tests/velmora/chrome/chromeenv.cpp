// The process set-up of the chrome tests.
// - The settings read by the chrome (the installation page) live in a temporary home
//   folder, never in the user's.
// - On the offscreen platform the screen is 1920 x 1080 (the platform's own default
//   is 800 x 800, smaller than the main window's default size), set before the
//   application object reads the platform name.
#include "chrometest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velmora::test {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

namespace {

QString screenConfigPath()
{
    return QDir::tempPath() + QStringLiteral("/velmora-chrome-screen-%1.json").arg(::getpid());
}

// Removes the configuration file when the process ends (listing the tests runs no
// environment set-up).
struct ScreenConfigCleanup {
    ~ScreenConfigCleanup() { QFile::remove(screenConfigPath()); }
};

const bool offscreenScreenConfigured = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    QFile file(screenConfigPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(R"({"screens": [{"name": "chrome", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screenConfigPath().toLocal8Bit());
    static ScreenConfigCleanup cleanup;
    return true;
}();

class ChromeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
        // The platform has read its configuration by now.
        if (offscreenScreenConfigured)
            QFile::remove(screenConfigPath());
    }
private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new ChromeEnvironment);

} // namespace
} // namespace velmora::test
