// Renders the axes settings dialog of a figure holding a line, one picture per tab,
// for looking at it (under xvfb-run or the offscreen platform):
// axesparmsetter_preview <out-prefix> [--chinese] writes <prefix>_face.png,
// <prefix>_x.png and <prefix>_y.png.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "plot/axes.h"

#include <QApplication>
#include <QTabWidget>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QTranslator zh;
    if (argc > 2 && QString::fromLatin1(argv[2]) == u"--chinese") {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
        else std::fprintf(stderr, "no Chinese translation\n");
    }
    registerlinekinds(artistobj());
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("Graph1"));
    w->setgrid(1, 1);
    plot::Axes *ax0 = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    std::vector<double> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 0.25);
        y.push_back(std::sin(i * 0.25));
    }
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(x, y), ax0, QStringList{"Time", "Current"},
                                            QStringList{"s", "pA"});
    line->create();
    w->addartist(ax0, line);
    ax0->set_title(QStringLiteral("Trace"));
    w->resize(900, 560);
    w->show();
    app.processEvents();
    figureeditwidget::AxesParmSetter *d = w->openaxessetter(QStringLiteral("ax0"));
    if (!d) return 1;
    const std::pair<int, const char *> tabs[] = {{0, "_face.png"}, {1, "_x.png"}, {2, "_y.png"}};
    for (const auto &[index, suffix] : tabs) {
        d->setwidget->tabWidget->setCurrentIndex(index);
        app.processEvents();
        d->grab().save(prefix + QString::fromLatin1(suffix));
    }
    d->close();
    w->closewithoutconfirm = true;
    w->close();
    return 0;
}
