// The two-axis editor on its own, holding no settings. The command line goes to the
// application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::axesconfig::AxesEdit editor{velmora::Value()};
    editor.show();
    return app.exec();
}
