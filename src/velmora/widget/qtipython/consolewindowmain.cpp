// The console as a window of its own: a console with no namespace of the program's.
#include "velmora/widget/qtipython/consoleshowcase.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    try {
        auto *mainWindow = new velmora::ConsoleWidget();
        mainWindow->show();
    } catch (const std::exception &e) {
        velmora::logging::printLine(velmora::errorText(e), velmora::logging::Console::Err);
        return 1;
    }
    return app.exec();
}
