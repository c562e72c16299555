// The listed colour picker on its own: opened (not modally) on eight colours. The
// command line goes to the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawListedColour.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    using velmora::List;
    velmora::figureeditwidget::MplListColor picker(
        nullptr, List{"#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff", "#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff"});
    picker.show();
    return app.exec();
}
