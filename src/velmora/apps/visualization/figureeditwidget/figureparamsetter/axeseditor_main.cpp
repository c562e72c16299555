// The axes editor on its own, over empty face, x and y parts (the z tab is disabled)
// and not filled from them. The command line goes to the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    using velmora::Record;
    velmora::figureeditwidget::AxesEdit editor(
        Record{{"faceparm", Record{}}, {"xaxisparm", Record{}}, {"yaxisparm", Record{}}});
    editor.show();
    return app.exec();
}
