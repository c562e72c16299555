#include "configenv.h"

#include "core/errors.h"
#include "ini/configobj.h"
#include "velmora/_version.h"
#include "velmora/config/configparams.h"
#include "velmora/config/vlmconfig.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString settingsPath(const test::FakeUserEnvironment &env) { return env.home() + "/.Velmora/setting/sysconfig.ini"; }

Record readFile(const QString &path)
{
    return ini::ConfigObj(path).root();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString sectionValue(const Record &doc, const char *section, const char *key)
{
    return doc.at(section).toRecord().value(key).asString();
}

} // namespace

TEST(Settings, FirstStartCreatesTheFileFromTheDefaults)
{
    test::FakeUserEnvironment env;
    VLMconfig config = initConfig();
    const Record disk = readFile(settingsPath(env));
    EXPECT_EQ(disk.keys(), (QStringList{"General", "matplotlib", "pyqtgraph", "nanopore"}));
    EXPECT_EQ(disk.at("General").toRecord().keys(),
              (QStringList{"version", "windowstyle", "iconstyle", "language", "theme", "modelpath"}));
    EXPECT_EQ(disk.at("matplotlib").toRecord().keys(),
              (QStringList{"pltstyle", "figwidth", "figheight", "figdpi", "colormap", "mplrcpath"}));
    EXPECT_EQ(disk.at("pyqtgraph").toRecord().keys(),
              (QStringList{"originalcolor", "fitcolor", "curvecolor", "plotDataitemcolor", "curosecolor", "curosewidth",
                           "baselinecolor", "labelcolor", "labelmarkersize"}));
    EXPECT_EQ(disk.at("nanopore").toRecord().keys(), (QStringList{"mergeth", "baselinepoint", "th"}));
    EXPECT_EQ(sectionValue(disk, "General", "version"), get_versions());
    EXPECT_EQ(sectionValue(disk, "matplotlib", "figwidth"), "12");   // numbers come back as text
    EXPECT_EQ(sectionValue(disk, "pyqtgraph", "originalcolor"), "#1f77b4ff");
    EXPECT_EQ(sectionValue(disk, "pyqtgraph", "curosecolor"), "#DAA520");
    EXPECT_EQ(sectionValue(disk, "General", "modelpath"), configModuleFolder() + "/vlmdata/model.vlm");
    EXPECT_EQ(sectionValue(disk, "matplotlib", "mplrcpath"), configModuleFolder() + "/mpl-data/matplotlibrc");
    EXPECT_EQ(config.filename(), settingsPath(env));
}

TEST(Settings, EachOperatingSystemKeepsItsFileWhereItBelongs)
{
    const struct { const char *system; const char *relative; const char *sep; } cases[] = {
        {"Linux", "/.Velmora/setting/sysconfig.ini", "/"},
        {"Darwin", "/.Velmora/setting/sysconfig.ini", "/"},
        {"Windows", "\\Velmora\\sysconfig.ini", "\\"},
    };
    for (const auto &c : cases) {
        test::FakeUserEnvironment env(QString::fromLatin1(c.system));
        const QString base = QString(c.system) == "Windows" ? env.appdata() : env.home();
        VLMconfig config = initConfig();
        EXPECT_EQ(config.filename(), base + c.relative) << c.system;
        const Record disk = readFile(config.filename());
        EXPECT_EQ(disk.keys(), (QStringList{"General", "matplotlib", "pyqtgraph", "nanopore"})) << c.system;
        const QString sep = QString::fromLatin1(c.sep);
        EXPECT_EQ(sectionValue(disk, "General", "modelpath"),
                  configModuleFolder() + sep + "vlmdata" + sep + "model.vlm") << c.system;
        // A second start with the same version reads the file it wrote.
        EXPECT_NO_THROW(initConfig());
    }
}

TEST(Settings, SameVersionKeepsUserValuesButResetsInstallationPaths)
{
    test::FakeUserEnvironment env;
    initConfig();
    Record disk = readFile(settingsPath(env));
    disk.at("General").record().insert("theme", "dark");
    disk.at("General").record().insert("language", "eng");
    disk.at("General").record().insert("modelpath", "/elsewhere/model.vlm");
    disk.at("matplotlib").record().remove("figdpi");
    ini::ConfigObj doc;
    doc.root() = disk;
    doc.setFilename(settingsPath(env));
    doc.write();

    initConfig();
    const Record after = readFile(settingsPath(env));
    EXPECT_EQ(sectionValue(after, "General", "theme"), "dark");
    EXPECT_EQ(sectionValue(after, "General", "language"), "eng");
    EXPECT_EQ(sectionValue(after, "General", "modelpath"), configModuleFolder() + "/vlmdata/model.vlm");
    EXPECT_FALSE(after.at("matplotlib").toRecord().contains("figdpi"));   // not filled in
}

TEST(Settings, AnotherOrMissingVersionResetsTheFourSectionsOnly)
{
    const char *generals[] = {"[General]\n    version = 0.0.1\n    theme = dark\n    extra = 1\n",
                              "[General]\n    theme = dark\n    extra = 1\n"};
    for (const char *general : generals) {
        test::FakeUserEnvironment env;
        QDir().mkpath(env.home() + "/.Velmora/setting");
        writeFile(settingsPath(env), QByteArray(general) + "[Mine]\n    keep = me\n[nanopore]\n    th = 9\n");
        initConfig();
        const Record after = readFile(settingsPath(env));
        EXPECT_EQ(sectionValue(after, "General", "theme"), "lightblue");
        EXPECT_EQ(sectionValue(after, "General", "version"), get_versions());
        EXPECT_FALSE(after.at("General").toRecord().contains("extra"));
        EXPECT_EQ(sectionValue(after, "nanopore", "th"), "3");
        EXPECT_EQ(sectionValue(after, "Mine", "keep"), "me");   // a section of another name survives
        EXPECT_EQ(after.keys().indexOf("Mine"), 1);               // and keeps its place
    }
}

TEST(Settings, AnUnreadableFileIsKeptAsideAndRebuilt)
{
    test::FakeUserEnvironment env;
    QDir().mkpath(env.home() + "/.Velmora/setting");
    writeFile(settingsPath(env), "[General\nthis is not ini\n");
    VLMconfig config = initConfig();
    EXPECT_EQ(sectionValue(readFile(settingsPath(env)), "General", "theme"), "lightblue");
    QFile aside(settingsPath(env) + ".broken");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "[General\nthis is not ini\n");
    // The start learns why and where the file went, to say so on screen.
    EXPECT_EQ(config.readProblem(), "Cannot compute the section depth at line 1.");
    EXPECT_EQ(config.readAside(), settingsPath(env) + ".broken");
    EXPECT_EQ(config.writeProblem(), QString());
    EXPECT_EQ(initConfig().readProblem(), QString());   // the rebuilt file reads
}

// An unreadable file that cannot be moved aside (here a folder of the aside's name
// that cannot be replaced) does not stop the start: the defaults are used in memory and
// the file stays as it was, never written over. It used to fail the start.
TEST(Settings, AnUnreadableFileThatCannotBeMovedIsLeftAsItIs)
{
    test::FakeUserEnvironment env;
    QDir().mkpath(env.home() + "/.Velmora/setting");
    const QByteArray text = "[General\nthis is not ini\n";
    writeFile(settingsPath(env), text);
    ASSERT_TRUE(QDir().mkpath(settingsPath(env) + ".broken/inside"));
    std::optional<VLMconfig> config;
    ASSERT_NO_THROW(config.emplace(initConfig()));
    EXPECT_EQ(sectionValue(config->document(), "General", "theme"), "lightblue");
    EXPECT_FALSE(config->readProblem().isEmpty());
    EXPECT_EQ(config->readAside(), QString());
    EXPECT_EQ(config->writeProblem(), "cannot write " + settingsPath(env) + ": it could not be read and is kept as it is");
    EXPECT_THROW(config->write(), IOError);
    EXPECT_EQ(config->filename(), settingsPath(env));
    QFile file(settingsPath(env));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}

TEST(Settings, ItemAccessAndWrites)
{
    test::FakeUserEnvironment env;
    VLMconfig config = initConfig();

    testing::internal::CaptureStdout();
    EXPECT_EQ(config.item("NoSuchSection"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "'NoSuchSection'\n");

    // A change through a live section waits for write().
    config.section("General")->insert("theme", "dark");
    EXPECT_EQ(sectionValue(readFile(settingsPath(env)), "General", "theme"), "lightblue");
    config.write("/somewhere/else.ini");   // the argument has no effect
    EXPECT_EQ(sectionValue(readFile(settingsPath(env)), "General", "theme"), "dark");
    EXPECT_FALSE(QFile::exists("/somewhere/else.ini"));

    // Setting a whole section replaces it in place and writes at once.
    config.setItem("General", Record{{"language", "eng"}});
    const Record disk = readFile(settingsPath(env));
    EXPECT_EQ(disk.at("General").toRecord().keys(), QStringList{"language"});
    EXPECT_EQ(disk.keys().front(), "General");

    // After a new file name, writes go there only.
    const QString other = env.home() + "/other.ini";
    config.setFilename(other);
    config.write();
    EXPECT_TRUE(QFile::exists(other));

    VLMconfig empty;
    EXPECT_NO_THROW(empty.setItem("S", Record{{"k", 1}}));
    EXPECT_NO_THROW(empty.write());
}

// A settings file the user made read-only stops nothing: the start builds the
// settings in memory as it would have written them (the user's values of this
// version, the defaults for another), leaves the file as it is and says why the
// settings cannot be saved; later writes keep failing with that reason.
TEST(Settings, AReadOnlyFileGivesTheSettingsReadAndSaysTheyCannotBeSaved)
{
    const struct {
        const char *name;
        QByteArray general;
        const char *theme;
    } cases[] = {
        {"this version", "[General]\n    version = " + get_versions().toUtf8() + "\n    theme = darkblue\n", "darkblue"},
        {"another version", "[General]\n    version = 0.0.1\n    theme = darkblue\n", "lightblue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeUserEnvironment env;
        QDir().mkpath(env.home() + "/.Velmora/setting");
        const QString path = settingsPath(env);
        const QByteArray text = c.general + "[matplotlib]\n    figdpi = 300\n";
        writeFile(path, text);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        test::LogCapture log;
        std::optional<VLMconfig> config;
        ASSERT_NO_THROW(config.emplace(initConfig()));
        EXPECT_EQ(config->writeProblem(), "cannot write " + path + ": the file is read-only");
        EXPECT_EQ(sectionValue(config->document(), "General", "theme"), c.theme);
        EXPECT_EQ(sectionValue(config->document(), "General", "modelpath"), configModuleFolder() + "/vlmdata/model.vlm");
        EXPECT_EQ(sectionValue(config->document(), "matplotlib", "mplrcpath"), configModuleFolder() + "/mpl-data/matplotlibrc");
        EXPECT_EQ(test::readBytes(path), text);
        EXPECT_EQ(log.lines().filter("[WARNING]").filter("the settings cannot be saved (cannot write " + path).size(), 1)
            << log.lines().join('\n').toStdString();
        EXPECT_THROW(config->write(), IOError);
        EXPECT_EQ(test::readBytes(path), text);
    }
    // A file that can be written has no problem to tell.
    test::FakeUserEnvironment env;
    EXPECT_EQ(initConfig().writeProblem(), QString());
}
