// The settings folder seen from a program that sits deeper in the build tree than the
// program itself (as the benches do): it is the folder the program in bin/ finds beside
// it, and its plotting parameters read without an error.
#include "velmora/config/vlmconfig.h"

#include "plot/rcparams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

TEST(SettingsFolder, AProgramDeeperInTheBuildFindsTheProgramsSettings)
{
    // Nothing beside this program: the lookup beside it alone would miss.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora/config");
    ASSERT_FALSE(QFileInfo::exists(beside + QStringLiteral("/mpl-data/matplotlibrc")));

    const QString program = QStringLiteral(VELMORA_PROGRAM_DIR "/../share/velmora/config");
    ASSERT_TRUE(QFileInfo::exists(program + QStringLiteral("/mpl-data/matplotlibrc")));
    EXPECT_EQ(canonical(configModuleFolder()), canonical(program));

    const Record &matplotlib = defaultconfig().at(QStringLiteral("matplotlib")).toRecord();
    const QString rc = matplotlib.at(QStringLiteral("mplrcpath")).asString();
    EXPECT_EQ(canonical(rc), canonical(program + QStringLiteral("/mpl-data/matplotlibrc")));
    plot::RcParams params = plot::RcParams::defaults();
    EXPECT_NO_THROW(params.read_rc_file(rc));
}
