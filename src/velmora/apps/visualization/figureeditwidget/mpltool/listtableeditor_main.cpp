// The one-row value table on its own, on the numbers 1 to 4. The command line goes to
// the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::figureeditwidget::ListTableEditor table;
    table.setDatalist(velmora::List{1, 2, 3, 4});
    table.show();
    return app.exec();
}
