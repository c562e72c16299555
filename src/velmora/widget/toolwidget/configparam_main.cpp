// The demonstration of the collapsible section: ten sections of coloured labels in a
// dock. The command line goes to the application unchanged.
#include "velmora/widget/toolwidget/configparam.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::unique_ptr<QMainWindow> window(velmora::collapsibleDemo());
    return app.exec();
}
