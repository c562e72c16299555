// The table window's tool strip on its own, with no tabs. The command line goes to the
// application unchanged; the program ends with the event loop's return value.
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::ToolTabwidget strip;
    strip.show();
    return app.exec();
}
