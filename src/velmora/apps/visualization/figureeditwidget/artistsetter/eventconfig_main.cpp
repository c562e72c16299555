// The event-raster editor on its own, on a sample of two rows (its form has no defaults
// of its own for the colours, offsets and lengths). The command line goes to the
// application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using velmora::List;
    using velmora::Record;
    const Record sample{{"linestyles", "solid"},
                        {"linewidths", 1.5},
                        {"colors", List{"#1f77b4ff", "#ff7f0eff"}},
                        {"lineoffsets", List{1.0, 2.0}},
                        {"linelengths", List{0.8, 0.8}}};
    QApplication app(argc, argv);
    velmora::figureeditwidget::EventEditer editor(sample);
    editor.writesetting();
    editor.show();
    return app.exec();
}
