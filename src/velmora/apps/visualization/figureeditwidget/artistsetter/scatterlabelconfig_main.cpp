// The labelled-scatter editor on its own, on three label groups without settings (the
// tabs label0 to label2 as the form leaves them). The command line goes to the
// application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::ScatterLabelEditor editor(velmora::List{velmora::Record(), velmora::Record(), velmora::Record()});
    editor.show();
    return app.exec();
}
