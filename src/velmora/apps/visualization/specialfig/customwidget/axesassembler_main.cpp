// The axes wizard on its own: shown without a parent, not modally. The command line
// goes to the application unchanged.
#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::specialfig::AxesWizard wizard;
    wizard.show();
    return app.exec();
}
