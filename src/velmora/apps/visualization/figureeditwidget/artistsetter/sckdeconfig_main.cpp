// The density-scatter editor of the kind "scatterkde" (marker area [size, factor]) on
// its own, as its form leaves it (no record shown); velmora_scatterkdeconfig shows its
// twin of the kind "scatterkde2". The command line goes to the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/sckdeconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::SCEditer editor{velmora::Record()};
    editor.show();
    return app.exec();
}
