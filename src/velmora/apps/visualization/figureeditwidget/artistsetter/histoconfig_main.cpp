// The histogram editor on its own, as its form leaves it (no record shown). The command line goes to
// the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::HistoEditor editor{velmora::Record()};
    editor.show();
    return app.exec();
}
