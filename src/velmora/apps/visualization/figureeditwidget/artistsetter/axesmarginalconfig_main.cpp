// The marginal-axes editor on its own, holding no settings. The command line goes to
// the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::AxesmarginalEdit editor{velmora::Value()};
    editor.show();
    return app.exec();
}
