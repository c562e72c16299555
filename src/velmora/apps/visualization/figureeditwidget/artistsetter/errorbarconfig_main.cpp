// The error-bar editor on its own, showing a sample set of error bars. The command
// line goes to the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using velmora::Record;
    const Record sample{{"exist", true},
                        {"errorline", Record{{"linewidth", 1.0}, {"linestyle", "-"}, {"linecolor", "#1f77b4ff"}}},
                        {"errormarker", Record{{"markerstyle", "_"}, {"markersize", 6.0}, {"markeredgewidth", 1.0},
                                               {"markeredgecolor", "#1f77b4ff"}, {"markerfacecolor", "#1f77b4ff"},
                                               {"fillstyle", "full"}}}};
    QApplication app(argc, argv);
    velmora::figureeditwidget::ErrorbarEditor editor(sample);
    editor.writesetting();
    editor.show();
    return app.exec();
}
