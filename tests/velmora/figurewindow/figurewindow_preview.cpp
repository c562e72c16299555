// Renders a figure window and its overlay dialogs for looking at them (under xvfb-run
// or the offscreen platform): figurewindow_preview <out-prefix> [--chinese]
// writes <prefix>_window.png, <prefix>_canvas.png, <prefix>_text.png, <prefix>_line.png, <prefix>_span.png
// and <prefix>_menu.png.
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"

#include "plot/axes.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTranslator>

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
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("Graph1"));
    w->setgrid(1, 2);
    for (int c = 0; c < 2; ++c) {
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
        ax->plot({0, 1, 2, 3, 4}, {0, 1, 4, 9, 16}, {}, {});
    }
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    w->addtwinax(QStringLiteral("x"));
    w->addtext(Record{{"model", "annotation"},
                      {"value", Record{{"text", "Peak"}, {"xy", List{0.25, 0.7}}, {"color", "black"}}}},
               QStringLiteral("ax0"));
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}},
                  QStringLiteral("ax1"));
    w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 1.5}, {"ymin", 0.0}, {"ymax", 1.0}, {"alpha", 0.3}},
                  QStringLiteral("ax1"));
    w->expandall();
    w->resize(820, 560);
    w->show();
    app.processEvents();
    w->canvas()->repaint();
    app.processEvents();
    w->grab().save(prefix + QStringLiteral("_window.png"));

    TextDialog text(nullptr);
    text.show();
    app.processEvents();
    text.grab().save(prefix + QStringLiteral("_text.png"));
    InfLineDialog line(nullptr);
    line.show();
    app.processEvents();
    line.grab().save(prefix + QStringLiteral("_line.png"));
    InfSpanDialog span(nullptr);
    span.show();
    app.processEvents();
    span.grab().save(prefix + QStringLiteral("_span.png"));

    if (auto *setter = w->opencanvassetter()) {
        app.processEvents();
        setter->grab().save(prefix + QStringLiteral("_canvas.png"));
        setter->close();
        app.processEvents();
    }

    w->figmenu->popup(w->mapToGlobal(QPoint(300, 200)));
    app.processEvents();
    w->figmenu->grab().save(prefix + QStringLiteral("_menu.png"));
    w->figmenu->hide();
    w->treemenu->popup(w->mapToGlobal(QPoint(50, 100)));
    app.processEvents();
    w->treemenu->grab().save(prefix + QStringLiteral("_treemenu.png"));
    w->treemenu->hide();
    w->closewithoutconfirm = true;
    w->close();
    app.processEvents();
    return 0;
}
