// The tool-dialog module started by itself: the baseline fit dialog, with its form's
// starting values and no window behind it, until it is closed (it deletes itself then,
// and the program ends with the exit code of the event loop). The command line goes to
// the application unchanged.
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    (void)velmora::vlmtheme();   // the style resources, among them the buttons' icons
    (new velmora::BaselineAdjust)->show();
    return app.exec();
}
