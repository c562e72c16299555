#include "core/logging.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The offscreen platform's own screen is 800 x 800, smaller than the main window's
// default size: give it a 1920 x 1080 screen through a configuration file, which the
// platform reads once when the application object is made.
QString configureOffscreenScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return {};
    const QString path = QDir::tempPath() + QStringLiteral("/velmora-test-screen-%1.json").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const QString screenConfig = configureOffscreenScreen();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/velmora-xdg-runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (!screenConfig.isEmpty())
        QFile::remove(screenConfig);
    velmora::logging::install();
    velmora::logging::setConsoleEnabled(qEnvironmentVariableIsSet("VELMORA_TEST_LOG"));
    return RUN_ALL_TESTS();
}
