#include "configenv.h"

#include "velmora/start.h"
#include "velmora/ui/stylesheet/mplresource/mplcmap.h"
#include "core/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStyleFactory>

#include <memory>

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

TEST(StartPieces, ColourMapsAreReadyAndServedByName)
{
    initcmap();
    EXPECT_EQ(get_cmap(QStringLiteral("viridis"), 5).N(), 5);
    EXPECT_THROW(get_cmap(QStringLiteral("no such map")), ValueError);
}
