// The band editor on its own, showing a sample line with a band. The command line goes
// to the application unchanged.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using velmora::Record;
    const Record line{{"linelabel", "line"},          {"linewidth", 1.5},           {"linestyle", "-"},
                      {"drawstyle", "default"},       {"linecolor", "#1f77b4ff"},   {"markerstyle", "None"},
                      {"markersize", 6.0},            {"markeredgewidth", 1.0},     {"markeredgecolor", "#1f77b4ff"},
                      {"markerfacecolor", "#1f77b4ff"}, {"fillstyle", "full"}};
    const Record sample{{"lineparm", line},
                        {"fillparm", Record{{"exist", true},
                                            {"pgparm", Record{{"fc", "#1f77b433"}, {"alpha", 0.2}}}}}};
    QApplication app(argc, argv);
    velmora::figureeditwidget::LineshadeEditor editor(sample);
    editor.writesetting();
    editor.show();
    return app.exec();
}
