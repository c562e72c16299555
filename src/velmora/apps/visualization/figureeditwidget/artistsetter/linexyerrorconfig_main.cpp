// The x/y error-line editor on its own, on a sample with both error directions and
// no values (the tabs show their forms' initial values). The command line goes to the
// application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using velmora::Record;
    const Record part{{"exist", true}, {"errorline", Record()}, {"errormarker", Record()}};
    const Record sample{{"lineparm", Record()}, {"errorparm", Record{{"xerr", part}, {"yerr", part}}}};
    QApplication app(argc, argv);
    velmora::figureeditwidget::LineXYerrEditer editor(sample);
    editor.show();
    return app.exec();
}
