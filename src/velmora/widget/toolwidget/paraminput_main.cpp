// The analysis parameter dialog started by itself: shown with its defaults (no previous
// record, no levels) until it is closed; the program ends with the exit code of the event
// loop. The command line goes to the application unchanged.
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    (void)velmora::vlmtheme();   // the style resources, among them the dialog's icon
    velmora::ParamInput dialog;
    dialog.show();
    return app.exec();
}
