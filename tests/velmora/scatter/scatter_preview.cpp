// Renders every scatter figure and the settings dialogs of the scatter kinds for
// looking at them (under xvfb-run or the offscreen platform):
//     scatter_preview <out-prefix> [--chinese] [--theme NAME]
// --theme gives the application the style sheet of that theme (as the main window's).
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterhstgconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include "plot/figurecanvas.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QTabWidget>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <random>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// The argument order is name, unit, role, but the info list stores name, role, unit, dtype, so
// col(t, "Time", "s", "X") yields {"Time", "X", "s", "float64"}.
VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit, const QString &role)
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// Events are handled before the repaint so the window has been shown and laid out at 900 x 600,
// and again afterwards so anything the repaint queued is done before a grab.
void show(Fig2DCore *w)
{
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    w->canvas()->repaint();
    QApplication::processEvents();
}

// The builder is not deleted here, so a caller that keeps its pointer can still open dialogs on
// the drawn elements.
void shot(PlotBuilder *w, const BuilderData &data, const QString &path)
{
    w->_plot(data);
    show(w);
    w->grab().save(path);
}

// The dialog is looked up among the visible top-level widgets, since nothing returned by
// setterwidget is used. This relies on setterwidget coming back while the dialog is still open.
void dialogShot(VlmArtist &el, QWidget *parent, const QString &path)
{
    el.setterwidget(parent);
    QApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<figureeditwidget::ArtistParmSetter *>(top); d && d->isVisible()) {
            // The new size has to be laid out before the grab, hence another round of events.
            d->adjustSize();
            QApplication::processEvents();
            d->grab().save(path);
            // Closing it keeps the next call from finding this dialog as well and saving it under
            // the wrong name.
            d->close();
        }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QApplication has already removed the options Qt itself handles, such as -platform offscreen,
    // so the count covers only what is left and argv[1] is the prefix.
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    // installTranslator does not take ownership, so the translator lives in main as long as the
    // windows that use it.
    QTranslator zh;
    const QStringList args = app.arguments();
    if (args.contains(u"--chinese")) {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
        else std::fprintf(stderr, "no Chinese translation\n");
    }
    // indexOf gives -1 when the option is absent, and a trailing --theme without a name is
    // ignored. For "scatter_preview out --theme NAME", t is 2 and the name is args[3].
    if (const qsizetype t = args.indexOf(u"--theme"); t > 0 && t + 1 < args.size()) {
        vlmtheme().style = args[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    // The fixed seed gives the same points on every run with the same standard library, so
    // pictures of two runs can be compared.
    std::mt19937 rng(5);
    std::normal_distribution<double> g;
    std::vector<double> t, a, b, lab;
    for (int i = 0; i < 800; ++i) {
        // t must be pushed first, as a and b are built from t.back(): a rises with t at slope 0.7,
        // b falls at slope 0.3 with twice the noise.
        t.push_back(g(rng) * 2);
        a.push_back(t.back() * 0.7 + g(rng));
        b.push_back(-t.back() * 0.3 + g(rng) * 2);
        lab.push_back(i % 3);
    }
    // Replaces the column question, which would otherwise wait for a user; it has to be set before
    // the first figure with several pairs is drawn.
    askColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    const RoleData xy{{QStringLiteral("X"), {col(t, "Time", "s", "X")}},
                      {QStringLiteral("Y"), {col(a, "Current", "pA", "Y"), col(b, "Voltage", "mV", "Y")}}};
    RoleData labelled = xy;
    labelled.push_back({QStringLiteral("label"), {col(lab, "Cluster", "", "label")}});
    // The density scatter with histograms refuses more than one pair, so it gets its own data.
    const RoleData one{{QStringLiteral("X"), {col(t, "Time", "s", "X")}}, {QStringLiteral("Y"), {col(a, "Current", "pA", "Y")}}};

    auto *sc = new Scattering;
    shot(sc, xy, prefix + QStringLiteral("_scatter.png"));
    auto *kde = new Scatteringkde;
    shot(kde, xy, prefix + QStringLiteral("_kde.png"));
    shot(new ScatterNlabel, labelled, prefix + QStringLiteral("_label.png"));
    shot(new ScatterHstg, xy, prefix + QStringLiteral("_hist.png"));
    shot(new Scatterkdehistochart, one, prefix + QStringLiteral("_kdehist.png"));
    auto *ell = new ConfidenceellipseChart;
    shot(ell, xy, prefix + QStringLiteral("_ellipse.png"));
    // The results of element() are dereferenced unchecked, so these names must match those the
    // builders give the first pair.
    dialogShot(*sc->element(QStringLiteral("ax0"), QStringLiteral("sc0")), sc, prefix + QStringLiteral("_scatterdialog.png"));
    dialogShot(*kde->element(QStringLiteral("ax0"), QStringLiteral("sckde0")), kde, prefix + QStringLiteral("_kdedialog.png"));
    dialogShot(*ell->element(QStringLiteral("ax0"), QStringLiteral("ellipse0")), ell, prefix + QStringLiteral("_ellipsedialog.png"));

    // The editors no element opens yet, on their own.
    const Record marks = sc->element(QStringLiteral("ax0"), QStringLiteral("sc0"))->plotparm();
    const auto hist = [](const QString &label, const QString &orientation) {
        return Record{{QStringLiteral("bins"), QStringLiteral("sqrt")}, {QStringLiteral("range"), List{0.0, 10.0}},
                      {QStringLiteral("density"), true}, {QStringLiteral("histtype"), QStringLiteral("bar")},
                      {QStringLiteral("facecolor"), QStringLiteral("#1f77b4ff")}, {QStringLiteral("edgecolor"), QStringLiteral("#000000ff")},
                      {QStringLiteral("linewidth"), 0.5}, {QStringLiteral("label"), label}, {QStringLiteral("stacked"), false},
                      {QStringLiteral("orientation"), orientation}, {QStringLiteral("rwidth"), 1.0}};
    };
    // The x histogram stands upright and the y histogram lies on its side, as on the margins of
    // the figure.
    figureeditwidget::ScatterhstgEditor withHists(Record{{QStringLiteral("scaterparm"), marks},
                                                         {QStringLiteral("histxparm"), hist(QStringLiteral("x"), QStringLiteral("vertical"))},
                                                         {QStringLiteral("histyparm"), hist(QStringLiteral("y"), QStringLiteral("horizontal"))}});
    figureeditwidget::ScatterLabelEditor groups(List{marks, marks});
    withHists.writesetting();
    groups.writesetting();
    for (int tab : {0, 1}) {
        withHists.tabWidget->setCurrentIndex(tab);
        withHists.show();
        QApplication::processEvents();
        withHists.grab().save(prefix + QStringLiteral("_scatterhstg%1.png").arg(tab));
    }
    groups.show();
    QApplication::processEvents();
    groups.grab().save(prefix + QStringLiteral("_scatterlabel.png"));

    // The progress dialog of a labelled scatter of many groups, taken while it is up.
    std::vector<double> mx, my, ml;
    // Every point has its own label value, so 6000 groups keep the drawing busy long enough for
    // the progress dialog to appear.
    for (int i = 0; i < 6000; ++i) mx.push_back(i), my.push_back(g(rng)), ml.push_back(i);
    const RoleData many{{QStringLiteral("X"), {col(mx, "Time", "s", "X")}},
                        {QStringLiteral("Y"), {col(my, "Current", "pA", "Y")}},
                        {QStringLiteral("label"), {col(ml, "Cluster", "", "label")}}};
    // _plot occupies this thread, so the timer must be started before it and fires only while the
    // drawing lets events through.
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(top); d && d->isVisible() && !d->wasCanceled()) {
                d->grab().save(prefix + QStringLiteral("_labelprogress.png"));
                // Cancelling ends the long drawing once the picture is saved, and wasCanceled()
                // keeps a later tick from saving it again.
                d->cancel();
            }
    });
    grabber.start(20);
    auto *bulk = new ScatterNlabel;
    // Cancelled is the expected way out here, raised after the timer cancels the dialog; other
    // exceptions are not caught.
    try {
        bulk->_plot(many);
    } catch (const Cancelled &) {
    }
    return 0;
}
