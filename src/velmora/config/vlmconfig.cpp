#include "velmora/config/vlmconfig.h"

#include "velmora/_version.h"
#include "velmora/config/filelayout.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora {

QString configModuleFolder()
{
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(appDir + QStringLiteral("/../share/velmora/config"));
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
