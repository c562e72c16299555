#include "velmora/config/vlmconfig.h"

#include "velmora/_version.h"
#include "velmora/config/filelayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

// A folder holds the settings when it has the plotting parameters in it.
bool holdsSettings(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/mpl-data/matplotlibrc"));
}

} // namespace

QString configModuleFolder()
{
    // An installed program has its settings folder one level above its own. The
    // programs of a build tree (the program, the tests, the benches, the previews) sit
    // in folders of differing depths, so when nothing is found beside the program the
    // build's own settings folder, whose path is compiled in, is taken: every program
    // of one build reads the same settings, wherever it or its libraries sit.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString beside = QDir::cleanPath(appDir + QStringLiteral("/../share/velmora/config"));
#ifdef VELMORA_BUILD_CONFIG_DIR
    if (!holdsSettings(beside)) {
        const QString built = QDir::cleanPath(QStringLiteral(VELMORA_BUILD_CONFIG_DIR));
        if (holdsSettings(built)) return built;
    }
#endif
    return beside;
}

const Record &defaultconfig()
{
    static const Record defaults = [] {
        const QString system = platformSystem();
        const QString folder = configModuleFolder();
        Record general{
            {"version", get_versions()},
            {"windowstyle", "default"},
            {"iconstyle", "blue"},
            {"language", "zh-CN"},
            {"theme", "lightblue"},
            {"modelpath", joinPath(system, {folder, QStringLiteral("vlmdata"), QStringLiteral("model.vlm")})},
        };
        Record matplotlib{
            {"pltstyle", "default"},
            {"figwidth", 12},
            {"figheight", 10},
            {"figdpi", 100},
            {"colormap", "jet"},
            {"mplrcpath", joinPath(system, {folder, QStringLiteral("mpl-data"), QStringLiteral("matplotlibrc")})},
        };
        Record pyqtgraph{
            {"originalcolor", "#1f77b4ff"},
            {"fitcolor", "#ff7f0eff"},
            {"curvecolor", "#2ca02cff"},
            {"plotDataitemcolor", "blue"},
            {"curosecolor", "#DAA520"},
            {"curosewidth", 3},
            {"baselinecolor", "red"},
            {"labelcolor", "#DAA520"},
            {"labelmarkersize", 15},
        };
        Record nanopore{
            {"mergeth", 1},
            {"baselinepoint", 100},
            {"th", 3},
        };
        return Record{{"General", general}, {"matplotlib", matplotlib}, {"pyqtgraph", pyqtgraph}, {"nanopore", nanopore}};
    }();
    return defaults;
}

} // namespace velmora
