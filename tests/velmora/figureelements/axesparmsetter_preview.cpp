// Renders the axes settings dialog and the figure options of a figure holding a line
// and 3-D axes, one picture per page, for looking at them (under xvfb-run or the
// offscreen platform):
//   axesparmsetter_preview <out-prefix> [--chinese | --switch] [--theme <name>]
// (--switch builds every dialog in English and switches the language to Chinese while
// it is open, just before its picture is taken, and back afterwards)
// writes <prefix>_axes_<tab>.png of the axes dialog (frame, x, y, z, common),
// <prefix>_axes2d_y.png of the y tab of a 2-D axes with a long limit, <prefix>_canvas.png
// of the canvas setter and
// <prefix>_options_<page>.png of the figure options (canvas, axes, line; unshown and
// unshown_box: over a line whose record cannot be shown, and the warning saying so) and
// <prefix>_marginal_<tab>.png of the marginal-axes editor and <prefix>_twoaxis_<tab>.png
// of the two-axis editor.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/gridspec.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

QString prefix;
QTranslator *liveSwitch = nullptr;

void save(QWidget *w, const QString &name)
{
    if (liveSwitch) QCoreApplication::installTranslator(liveSwitch);
    QApplication::processEvents();
    QApplication::processEvents();
    const QString path = prefix + u'_' + name + QStringLiteral(".png");
    if (!w->grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    if (liveSwitch) {
        QCoreApplication::removeTranslator(liveSwitch);
        QApplication::processEvents();
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    prefix = QString::fromLocal8Bit(argv[1]);
    QTranslator zh;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--chinese") {
            if (zh.load(QString::fromLatin1(lang_resources::kChineseTranslation))) app.installTranslator(&zh);
            else std::fprintf(stderr, "no Chinese translation\n");
            lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
        } else if (arg == u"--switch") {
            if (zh.load(QString::fromLatin1(lang_resources::kChineseTranslation))) liveSwitch = &zh;
            else std::fprintf(stderr, "no Chinese translation\n");
        } else if (arg == u"--theme" && i + 1 < argc) {
            vlmtheme().style = QString::fromLocal8Bit(argv[++i]);
            app.setStyleSheet(vlmtheme().readstyle());
        }
    }
    registerlinekinds(artistobj());
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("Graph1"));
    w->setgrid(1, 2);
    plot::Axes *ax0 = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    plot::Axes *ax3 = w->fig()->add_subplot(w->setupio().gridspecs()->span(0, 1, 1, 2), Record{{"projection", "3d"}});
    w->addaxs(ax3, QStringLiteral("ax1"), QStringLiteral("3d"));
    AxParmParts parts;
    parts.zaxis = true;
    w->setupio().addaxparm(ax3, std::nullopt, parts);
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

    figureeditwidget::AxesParmSetter *d = w->openaxessetter(QStringLiteral("ax1"));
    if (!d) return 1;
    const char *const tabs[] = {"frame", "x", "y", "z", "common"};
    for (int i = 0; i < 5; ++i) {
        d->setwidget->tabWidget->setCurrentIndex(i);
        // the x tab with a parameter page and the formatter page showing
        if (i == 1) d->setwidget->xmajorlocator->setCurrentText(QStringLiteral("SymmetricalLogLocator"));
        if (i == 2) {
            d->setwidget->ytformatter->setCurrentText(QStringLiteral("FuncFormatter"));
        }
        save(d, QStringLiteral("axes_") + QString::fromLatin1(tabs[i]));
    }
    d->close();

    // The y tab of the 2-D axes, with a limit whose shortest text is long and ticks on
    // both sides (a side the list shows only for a record that holds it).
    ax0->set_ylim(-0.15000000000000002, 3.1500000000000004);
    ax0->yaxis->set_ticks_position(QStringLiteral("both"));
    w->setupio().addaxparm(ax0);
    d = w->openaxessetter(QStringLiteral("ax0"));
    if (!d) return 1;
    d->setwidget->tabWidget->setCurrentIndex(2);
    save(d, QStringLiteral("axes2d_y"));
    d->close();

    // The canvas setter.
    if (auto *canvas = w->opencanvassetter()) {
        save(canvas, QStringLiteral("canvas"));
        canvas->close();
    }

    w->openParmSetDialog();
    auto *options = qobject_cast<figureeditwidget::FigureParamEditer *>(w->parmsetdialog.data());
    if (!options) return 1;
    options->resize(900, 680);
    save(options, QStringLiteral("options_canvas"));
    const std::pair<const char *, const char *> nodes[] = {{"ax0", "options_axes"}, {"line0", "options_line"}};
    for (const auto &[text, name] : nodes) {
        const auto found = options->treeWidget->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return 1;
        options->treeWidget->setCurrentItem(found.front());
        save(options, QString::fromLatin1(name));
    }
    options->close();

    // The figure options over a line whose record its editor cannot show: the line is
    // left out, and the warning says so once the dialog shows.
    {
        Record parm = w->figureoptions();
        Record artists = parm.at(QStringLiteral("artristparm")).toRecord();
        Record line = artists.at(QStringLiteral("line0")).toRecord();
        Record p = line.at(QStringLiteral("parm")).toRecord();
        p.remove(QStringLiteral("linewidth"));
        line.insert(QStringLiteral("parm"), p);
        artists.insert(QStringLiteral("line0"), line);
        parm.insert(QStringLiteral("artristparm"), artists);
        figureeditwidget::FigureParamEditer unshown(w, parm, true);
        unshown.resize(900, 680);
        unshown.show();
        app.processEvents();
        save(&unshown, QStringLiteral("options_unshown"));
        for (QMessageBox *box : unshown.findChildren<QMessageBox *>()) {
            save(box, QStringLiteral("options_unshown_box"));
            box->close();
        }
    }

    // The marginal-axes editor over the settings it reads from itself.
    figureeditwidget::AxesmarginalEdit marginal{Value()};
    *marginal.axesconfig = Value(marginal.readsetting());
    marginal.writesetting();
    marginal.show();
    const char *const margintabs[] = {"frame", "x", "y", "marginx", "marginy"};
    for (int i = 0; i < 5; ++i) {
        marginal.tabWidget->setCurrentIndex(i);
        save(&marginal, QStringLiteral("marginal_") + QString::fromLatin1(margintabs[i]));
    }
    marginal.close();

    // The two-axis editor over the record it reads from itself.
    figureeditwidget::axesconfig::AxesEdit twoaxis{Value()};
    twoaxis.axesconfig = Value(twoaxis.readsetting());
    twoaxis.writesetting();
    twoaxis.xmajorlocator->setCurrentText(QStringLiteral("LogLocator"));
    twoaxis.show();
    const char *const twotabs[] = {"frame", "x", "y", "z", "common"};
    for (int i = 0; i < twoaxis.tabWidget->count() && i < 5; ++i) {
        twoaxis.tabWidget->setCurrentIndex(i);
        save(&twoaxis, QStringLiteral("twoaxis_") + QString::fromLatin1(twotabs[i]));
    }
    twoaxis.close();
    w->closewithoutconfirm = true;
    w->close();
    return 0;
}
