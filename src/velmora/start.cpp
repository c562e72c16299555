#include "velmora/start.h"

#include "core/logging.h"

#include <QApplication>
#include <QMainWindow>

VELMORA_LOGGER("velmora.start")

namespace velmora {

int run(int argc, char **argv)
{
    logging::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1200, 800);
    window.show();
    qCInfo(logger) << "Velmora started";
    return QApplication::exec();
}

} // namespace velmora
