// Renders a figure window holding a line, a band and stems, and the settings dialog of
// each, for looking at them (under xvfb-run or the offscreen platform):
// figureelements_preview <out-prefix> [--chinese | --switch] [--theme <name>] writes
// <prefix>_window.png, <prefix>_line.png, <prefix>_band.png and <prefix>_stem.png, and
// the offset-line, error-bar and x/y error-line editors on their own as
// <prefix>_yoffset.png, <prefix>_errorbar.png and <prefix>_xyerror.png. --switch opens
// the dialogs and editors in English and switches the language to Chinese while they
// are open, just before each picture; --theme applies a theme's style sheet ("dark").
#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineyoffsetconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/axes.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTabWidget>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

// Returns 2 without an output prefix and 0 otherwise. Arguments that match no option are passed
// over.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    // Lives in main because installTranslator does not take ownership, and grab uses the same
    // object again for each picture.
    QTranslator zh;
    bool live = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The bound on i keeps the reading of the name inside argv; a --theme at the very end is
        // passed over.
        if (arg == u"--theme" && i + 1 < argc) {
            vlmtheme().style = QString::fromLocal8Bit(argv[++i]);
            app.setStyleSheet(vlmtheme().readstyle());
        } else if (arg == u"--switch" || arg == u"--chinese") {
            live = arg == u"--switch";
            // Without the translation the run goes on, and the pictures keep the English texts.
            // Only --chinese installs it here; with --switch that is left to grab.
            if (!zh.load(QStringLiteral(":/lang/zh-CN.qm"))) std::fprintf(stderr, "no Chinese translation\n");
            else if (!live) app.installTranslator(&zh);
        }
    }
    // With --switch: the open window in Chinese for its picture, and back to English.
    const auto grab = [&](QWidget *d, const QString &path) {
        // The widget is already open at this point, so its picture shows how it follows the
        // switch. Removing the translator afterwards lets the next dialog open in English again.
        if (live) app.installTranslator(&zh);
        app.processEvents();
        app.processEvents();
        d->grab().save(path);
        if (live) {
            app.removeTranslator(&zh);
            app.processEvents();
            app.processEvents();
        }
    };
    registerlinekinds(artistobj());
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("Graph1"));
    w->setgrid(1, 2);
    plot::Axes *ax0 = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    plot::Axes *ax1 = w->addsubplot(QStringLiteral("ax1"), 0, 1, 1, 2);
    std::vector<double> x, y, e, ys;
    // Forty points with x from 0 to 9.75. The error grows from 0.1 to 0.88, so the band visibly
    // widens along the curve.
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 0.25);
        y.push_back(std::sin(i * 0.25));
        e.push_back(0.1 + 0.02 * i);
        ys.push_back(std::cos(i * 0.5));
    }
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(x, ys), ax0, QStringList{"Time", "Current"},
                                            QStringList{"s", "pA"});
    line->create();
    w->addartist(ax0, line);
    auto band = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(x, y, e), ax0, QStringList{"Time", "Current"},
                                                QStringList{"s", "pA"});
    band->create();
    w->addartist(ax0, band);
    // The stems take the first 12 points, x from 0 to 2.75; both lists are cut alike so that they
    // stay equally long.
    std::vector<double> sx(x.begin(), x.begin() + 12), sy(ys.begin(), ys.begin() + 12);
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData(sx, sy), ax1, QStringList{"Time", "Step"},
                                          QStringList{"s", ""}, std::nullopt, QStringLiteral("C2-"));
    stem->create();
    w->addartist(ax1, stem);
    w->expandall();
    w->resize(900, 560);
    w->show();
    // The pending events are handled first, so the canvas is repainted at its final size, and the
    // picture is taken only after that.
    app.processEvents();
    w->canvas()->repaint();
    app.processEvents();
    w->grab().save(prefix + QStringLiteral("_window.png"));

    // Plain pointers are enough, since the shared pointers above live until main returns.
    const std::pair<VlmArtist *, const char *> shots[] = {{line.get(), "_line.png"}, {band.get(), "_band.png"},
                                                          {stem.get(), "_stem.png"}};
    for (const auto &[el, suffix] : shots) {
        el->setterwidget(w);
        auto *d = w->findChild<figureeditwidget::ArtistParmSetter *>();
        // Without a dialog the picture is left out and the next element follows.
        if (!d) continue;
        grab(d, prefix + QString::fromLatin1(suffix));
        d->close();
        // Carries out a pending delete of the closed dialog now. findChild returns the first
        // match, so a dialog still waiting to be deleted could be found again in place of the next
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Used for the error-bar editor and for both directions of the x/y editor; exist has to be
    // true there for the error tabs to appear.
    const Record errorbars{{"exist", true},
                           {"errorline", Record{{"linewidth", 1.0}, {"linestyle", "--"}, {"linecolor", "#d62728ff"}}},
                           {"errormarker", Record{{"markerstyle", "_"}, {"markersize", 6.0}, {"markeredgewidth", 1.0},
                                                  {"markeredgecolor", "#d62728ff"}, {"markerfacecolor", "#d62728ff"},
                                                  {"fillstyle", "full"}}}};
    // A record of its own: the line's settings with a yoffset added, so that the offset editor has
    // a value to show.
    Record offsetLine = line->plotparm();
    offsetLine.insert("yoffset", -2.5);
    figureeditwidget::LineYoffsetEditor yoffset(offsetLine);
    figureeditwidget::ErrorbarEditor errorbar(errorbars);
    figureeditwidget::LineXYerrEditer xyerror(
        Record{{"lineparm", line->plotparm()}, {"errorparm", Record{{"xerr", errorbars}, {"yerr", errorbars}}}});
    // With both directions present, index 1 is the yError tab.
    xyerror.tabWidget->setCurrentIndex(1);
    const std::pair<figureeditwidget::ArtistEditor *, const char *> editors[] = {
        {&yoffset, "_yoffset.png"}, {&errorbar, "_errorbar.png"}, {&xyerror, "_xyerror.png"}};
    for (const auto &[ed, suffix] : editors) {
        // Fills the controls from the record; without it the pictures would show first items and
        // zeros instead of the settings.
        ed->writesetting();
        ed->show();
        grab(ed, prefix + QString::fromLatin1(suffix));
        // The editors are local objects of main, so they are only hidden here and destroyed when
        // it returns.
        ed->hide();
    }
    // Set before close, which would otherwise ask for a confirmation that nobody is there to give.
    w->closewithoutconfirm = true;
    w->close();
    return 0;
}
