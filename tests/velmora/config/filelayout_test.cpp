/*
 * Checks where getdefaultspath, buildfile and joinPath place files on each system, and what they
 * leave on disk. Every test but the last builds a FakeUserEnvironment for a named system before
 * asking for a path, since the expected paths lie in that environment's folders. The results are
 * compared as exact text, and the disk is then checked for folders that should or should not
 * exist.
 */
#include "configenv.h"

#include "core/errors.h"
#include "velmora/config/filelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;

TEST(FileLayout, LinuxAndMacKeepEverythingUnderDotVelmora)
{
    for (const char *system : {"Linux", "Darwin"}) {
        test::FakeUserEnvironment env(QString::fromLatin1(system));
        const QString base = env.home() + "/.Velmora";
        EXPECT_EQ(getdefaultspath().value(), base + "/Documents");
        EXPECT_TRUE(QFileInfo(base + "/Documents").isDir());
        EXPECT_EQ(getdefaultspath().value(), base + "/Documents");   // second call: same, nothing new
        EXPECT_EQ(getdefaultspath("sysconfig").value(), base + "/setting/sysconfig.ini");
        EXPECT_EQ(getdefaultspath("uiconfig").value(), base + "/setting/VLMconfig.ini");
        EXPECT_TRUE(QFileInfo(base + "/setting").isDir());
        EXPECT_FALSE(QFile::exists(base + "/setting/sysconfig.ini"));   // only folders are made
        EXPECT_EQ(buildfile("trace.csv"), base + "/Documents/trace.csv");
    }
}

TEST(FileLayout, WindowsUsesProfileAndApplicationData)
{
    test::FakeUserEnvironment env("Windows");
    // Separators are part of the result: on Windows the Doc path uses forward slashes and ends in
    // one, while the two ini paths below use backslashes.
    EXPECT_EQ(getdefaultspath("Doc").value(), env.userprofile() + "/Documents/");
    EXPECT_EQ(getdefaultspath("sysconfig").value(), env.appdata() + "\\Velmora\\sysconfig.ini");
    EXPECT_EQ(getdefaultspath("uiconfig").value(), env.appdata() + "\\Velmora\\VLMconfig.ini");
}

TEST(FileLayout, OtherKindsAndSystemsGiveNothingAndCreateNothing)
{
    {
        test::FakeUserEnvironment env("Linux");
        // Kinds match by case, so "doc" is not "Doc". An empty kind also gives nothing, unlike
        // leaving the argument out, which gives the Documents folder.
        for (const char *ref : {"doc", "SYSCONFIG", "", "42"})
            EXPECT_FALSE(getdefaultspath(QString::fromLatin1(ref)).has_value()) << ref;
        EXPECT_FALSE(QFileInfo::exists(env.home() + "/.Velmora"));
    }
    test::FakeUserEnvironment env("Haiku");
    for (const char *ref : {"Doc", "uiconfig", "sysconfig"})
        EXPECT_FALSE(getdefaultspath(QString::fromLatin1(ref)).has_value());
    EXPECT_FALSE(QFileInfo::exists(env.home()));
}

TEST(FileLayout, MissingHomeIsAnErrorNamingIt)
{
    test::FakeUserEnvironment env("Linux");
    env.unset("HOME");
    try {
        getdefaultspath();
        FAIL();
    } catch (const KeyError &e) {
        EXPECT_TRUE(e.message().contains("HOME"));
    }
}

TEST(FileLayout, AFileWhereTheFolderShouldBeIsLeftAlone)
{
    test::FakeUserEnvironment env("Linux");
    // QFile::open creates no folders, so the parent has to be there first; Documents itself is not
    // made, which leaves its name free for the file.
    QDir().mkpath(env.home() + "/.Velmora");
    QFile f(env.home() + "/.Velmora/Documents");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(getdefaultspath().value(), env.home() + "/.Velmora/Documents");
    EXPECT_TRUE(QFileInfo(f.fileName()).isFile());
}

TEST(FileLayout, JoinFollowsTheSystemsSeparator)
{
    EXPECT_EQ(joinPath("Linux", {"/a", "b", "c"}), "/a/b/c");
    EXPECT_EQ(joinPath("Linux", {"/a/", "b"}), "/a/b");
    // An empty last part leaves a trailing separator, while a part that already ends in one gets
    // no second: "C:\\x\\" and "y" give "C:\\x\\y".
    EXPECT_EQ(joinPath("Windows", {"C:\\x", "y", ""}), "C:\\x\\y\\");
    EXPECT_EQ(joinPath("Windows", {"C:\\x\\", "y"}), "C:\\x\\y");
}
