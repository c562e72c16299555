// The curve-fit window started by itself: its frame without data, until it is closed;
// the program ends with the exit code of the event loop.
#include "velmora/apps/curveFitting/curvefitpanel.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto *panel = new velmora::CurveFitPanel;   // deletes itself when closed
    panel->show();
    return app.exec();
}
