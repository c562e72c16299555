// Renders every distribution figure, the questions of the builders and the settings
// dialog of each element kind for looking at them (under xvfb-run or offscreen):
//     distribution_preview <out-prefix> [--chinese] [--theme <name>]
// writes <prefix>_<figtype>.png (the pies: two Y columns of differing lengths, one
// wedge pulled out), <prefix>_boxoptions.png, <prefix>_pieoptions.png and
// <prefix>_dialog_<kind>.png, and the warning of "Applied to all hist" over a range
// that ends before it starts, <prefix>_applyall_refused.png; the event editor of three
// and of forty rows, <prefix>_eventeditor.png and <prefix>_eventeditor40.png.
#include "../signalwindow/previewstart.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/vlmfig/ploter/barhchart.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histlinefitconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/ui/stylesheet/theme.h"

#include "frame/dataframe.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <cmath>
#include <random>

using namespace velmora;
using namespace velmora::vlmfig;
using velmora::vlmfig::test::sheetOf;
using velmora::vlmfig::test::textcol;

namespace {

// The argument order differs from the header order: callers pass name, unit, role, while the
// header list is stored as name, role, unit, type. Both are plain strings, so a swapped pair
// compiles without a word and ends up as a column whose role is "pA".
VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit, const QString &role)
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// Takes the picture without a running event loop: main() does not call exec(), so the show, layout
// and paint events are delivered by the processEvents() calls here. The widget is left open;
// closing it is up to the caller.
void show(QWidget *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    // repaint() paints at once instead of queueing; the second processEvents() then delivers
    // whatever that painting posted, so the grab sees the settled state.
    w->repaint();
    QApplication::processEvents();
    // grab() renders this widget and its children, not other top-level windows lying over it,
    // which is why the warning box further down is handed to show() by itself.
    w->grab().save(path);
}

// Returns the window it was given, so that a builder can be made, drawn and stored in one
// expression. Anything _plot() depends on, such as a changed "figtype" tag or the answers of the
// question hooks, has to be in place before this call.
PlotBuilder *shot(PlotBuilder *w, const BuilderData &data, const QString &path)
{
    w->_plot(data);
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    show(w, path);
    return w;
}

// The settings dialog of the first element of the window's first axes.
void dialog(PlotBuilder *w, const QString &path)
{
    // Both front() calls need something to be there: the window must already be drawn, with at
    // least one axes and one element on it.
    const auto &[axname, ax] = w->setupio().axs().front();
    const QString name = w->setupio().ax_artistlist(axname).front();
    VlmArtistPtr el = w->element(axname, name);
    // The dialog is made as a descendant of w, which is how findChild() reaches it on the next
    // line. If none was opened, no picture is written and the run goes on.
    el->setterwidget(w);
    if (auto *d = w->findChild<figureeditwidget::ArtistParmSetter *>()) {
        show(d, path);
        d->reject();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    // Without a prefix there is nowhere to write, so the run stops with status 2 before a window
    // is built.
    const QString prefix = velmora::test::startPreview(zh);
    if (prefix.isEmpty()) return 2;
    // indexOf() gives -1 when the option is absent, and the second test covers "--theme" as the
    // last argument with no name after it; in both cases the style is left as it was.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        // Set before readstyle(), which takes no argument and so has to find the chosen name in
        // the theme object.
        vlmtheme().style = app.arguments()[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    registerDataElements();
    // The fixed seed repeats the same data from run to run with the same standard library, so
    // pictures can be compared. The three columns share one generator: an extra draw in the loop
    // below changes the values that come after it.
    std::mt19937_64 rng(3);
    std::normal_distribution<double> g(0, 1);
    std::vector<double> a, b, c;
    // Three shapes of data: a is normal around 100 with deviation 10, b is skewed to the right
    // with its median near 30, and c has two peaks, 667 values around 60 and 1333 around 90.
    for (int i = 0; i < 2000; ++i) {
        a.push_back(g(rng) * 10 + 100);
        b.push_back(std::exp(g(rng) * 0.5) * 30);
        c.push_back(i % 3 == 0 ? g(rng) * 5 + 60 : g(rng) * 8 + 90);
    }
    // The hooks answer in place of the dialogs, so the run waits for nobody. They are static and
    // stay in force until replaced, and therefore each must be set before the shot() that asks.
    PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(0); };
    VlmBoxPatch::askInitparm() = [] { return std::optional<Record>(); };
    // One explode entry per pore, with the second wedge pulled out by 0.1. The autopct text is a
    // printf format with one decimal and a percent sign: 30 of 12 + 30 + 21 gives 47.6%.
    PieChart::askOptions() = [](QWidget *, int) {
        return std::optional<Record>(Record{{QStringLiteral("explode"), List{0.0, 0.1, 0.0}}, {QStringLiteral("autopct"), QStringLiteral("%1.1f%%")},
                                            {QStringLiteral("shadow"), false}, {QStringLiteral("startangle"), 90.0}});
    };
    const RoleData hists{{QStringLiteral("Y"), {col(a, QStringLiteral("Depth"), QStringLiteral("pA"), QStringLiteral("Y")),
                                                col(c, QStringLiteral("Blockade"), QStringLiteral("pA"), QStringLiteral("Y"))}}};
    // Keep X first and Y second: the pie below picks its columns by position, at(0) for the labels
    // and at(1).front() for "Events". The two yerr columns match the two Y columns in number and
    // in length.
    const RoleData bars{{QStringLiteral("X"), {textcol({"pore A", "pore B", "pore C"}, QStringLiteral("Pore"))}},
                        {QStringLiteral("Y"), {col({12, 30, 21}, QStringLiteral("Events"), QString(), QStringLiteral("Y")),
                                               col({8, 14, 25}, QStringLiteral("Blanks"), QString(), QStringLiteral("Y"))}},
                        {QStringLiteral("yerr"), {col({2, 3, 2.5}, QStringLiteral("err"), QString(), QStringLiteral("yerr")),
                                                  col({1, 2, 3}, QStringLiteral("err2"), QString(), QStringLiteral("yerr"))}}};
    const BuilderData sheet = sheetOf({a, b, c}, {QStringLiteral("Depth"), QStringLiteral("Dwell"), QStringLiteral("Blockade")});
    // The order of the pushes matters twice: the list of kinds below names the dialogs by the same
    // index, and windows[0] is later taken to be the plain histogram.
    std::vector<PlotBuilder *> windows;
    windows.push_back(shot(new HistoChart, hists, prefix + QStringLiteral("_1DHist.png")));
    std::vector<double> w(a.size(), 1.0);
    // Weights run 1, 2, 3, 4, 5 and start over, one for each value of a. Over 2000 values they sum
    // to 6000, so the weighted histogram differs visibly in height from a plain count.
    for (size_t i = 0; i < w.size(); ++i) w[i] = 1 + double(i % 5);
    windows.push_back(shot(new HistoChartWeighted,
                           RoleData{{QStringLiteral("Y"), {col(a, QStringLiteral("Depth"), QStringLiteral("pA"), QStringLiteral("Y"))}},
                                    {QStringLiteral("weights"), {col(w, QStringLiteral("w"), QString(), QStringLiteral("weights"))}}},
                           prefix + QStringLiteral("_1DHistweighted.png")));
    // Two grid columns for the two pies; the answer goes back to 0 right after, before the next
    // builders are drawn.
    PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    // The NAN leaves "Blanks" with two finite values against three in "Events", so the two pies
    // differ in their number of wedges while sharing one explode list of three entries.
    windows.push_back(shot(new PieChart,
                           RoleData{{QStringLiteral("X"), bars.at(0).second},
                                    {QStringLiteral("Y"), {bars.at(1).second.front(),
                                                           col({8, NAN, 25}, QStringLiteral("Blanks"), QString(), QStringLiteral("Y"))}}},
                           prefix + QStringLiteral("_Pie.png")));
    PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(0); };
    for (const char *figtype : {"BarPlot1ax", "BarhstackChart1ax"}) {
        auto *bw = new Barplot;
        // One class draws both bar figures and the tag tells them apart, so it is replaced before
        // shot() calls _plot(). The same text ends up in the file name.
        bw->tag.insert(QStringLiteral("figtype"), QString::fromLatin1(figtype));
        windows.push_back(shot(bw, bars, prefix + QStringLiteral("_%1.png").arg(QLatin1String(figtype))));
    }
    // X and Y columns go in pairs: the first pair is the histogram, the second the fitted line.
    // Both use the same positions 1 to 5, so X is given twice.
    windows.push_back(shot(new HistFitLineChart,
                           RoleData{{QStringLiteral("X"), {col({1, 2, 3, 4, 5}, QStringLiteral("Current"), QStringLiteral("pA"), QStringLiteral("X")),
                                                           col({1, 2, 3, 4, 5}, QStringLiteral("Current"), QStringLiteral("pA"), QStringLiteral("X"))}},
                                    {QStringLiteral("Y"), {col({1, 4, 6, 3, 1}, QStringLiteral("Density"), QString(), QStringLiteral("Y")),
                                                           col({1.2, 3.8, 5.6, 3.3, 0.9}, QStringLiteral("Fit"), QString(), QStringLiteral("Y"))}}},
                           prefix + QStringLiteral("_Histfitline1ax.png")));
    windows.push_back(shot(new KdeChart, sheet, prefix + QStringLiteral("_KdeChart.png")));
    windows.push_back(shot(new ViolinChart, sheet, prefix + QStringLiteral("_Violin.png")));
    windows.push_back(shot(new BoxChart, sheet, prefix + QStringLiteral("_Box.png")));
    // Runs parallel to the windows, nine of each. A figure added above needs its name at the same
    // place here, or the dialog pictures get wrong names and the last index runs past the list.
    const QStringList kinds{"hist", "histweighted", "pie", "bar", "barhstack", "histfit", "kde", "violin", "box"};
    for (size_t i = 0; i < windows.size(); ++i) dialog(windows[i], prefix + QStringLiteral("_dialog_%1.png").arg(kinds[int(i)]));
    // "Applied to all hist" over a range that ends before it starts: the warning box.
    {
        const auto &[axname, ax] = windows[0]->setupio().axs().front();
        windows[0]->element(axname, windows[0]->setupio().ax_artistlist(axname).front())->setterwidget(windows[0]);
        if (auto *d = windows[0]->findChild<figureeditwidget::ArtistParmSetter *>()) {
            // The cast gives null for any other editor, and then the refusal picture is left out.
            if (auto *he = qobject_cast<figureeditwidget::HistoEditor *>(d->setwidget)) {
                // The range 150 to 80 is the reversed one that provokes the warning.
                he->binmin->setValue(150);
                he->binmax->setValue(80);
                // click() runs the connected slots before it returns, so the warning box can be
                // looked for straight away.
                he->pbt_applytoall->click();
                // Looks among the dialog's own descendants; the visibility test leaves out boxes
                // that exist but are not open.
                for (QMessageBox *b : d->findChildren<QMessageBox *>())
                    if (b->isVisible()) show(b, prefix + QStringLiteral("_applyall_refused.png"));
            }
            d->reject();
        }
    }
    figureeditwidget::GetboxInitParm box;
    show(&box, prefix + QStringLiteral("_boxoptions.png"));
    // The 4 is the number of wedges offered, one cell of the explode list for each. Unticking the
    // box switches that list on, so the picture shows it enabled.
    GetPieInitParm pie(nullptr, 4);
    pie.checkBox->setChecked(false);
    show(&pie, prefix + QStringLiteral("_pieoptions.png"));
    {
        // A pie editor of forty wedges: its colour list scrolls.
        List colours;
        // Multiplying by 0x060504 steps red by 6, green by 5 and blue by 4, so neighbouring rows
        // differ: 1 gives #060504ff and 39 gives #eac39cff. The channels stay separate up to 42;
        // at 43 red would need more than two digits.
        for (int i = 0; i < 40; ++i) colours.push_back(QStringLiteral("#%1ff").arg(i * 0x060504, 6, 16, QLatin1Char('0')));
        const Record text{{QStringLiteral("color"), QStringLiteral("#000000ff")}, {QStringLiteral("fontname"), QStringLiteral("DejaVu Sans")},
                          {QStringLiteral("fontstyle"), QStringLiteral("normal")}, {QStringLiteral("fontweight"), QStringLiteral("normal")},
                          {QStringLiteral("fontsize"), 10}};
        figureeditwidget::PieEditor wedges(Record{{QStringLiteral("wedges"), Record{{QStringLiteral("color"), colours}}},
                                                  {QStringLiteral("texts"), text}, {QStringLiteral("autotexts"), text}});
        wedges.writesetting();
        show(&wedges, prefix + QStringLiteral("_pieeditor40.png"));
    }
    {
        // A legend after its line was edited: new label, colour and width; the
        // reference line is not listed.
        auto *w = new vlmfig::Fig2DCore;
        // In this block w is the figure window and hides the vector of weights with the same name.
        w->setgrid(1, 1);
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
        for (const char *n : {"line0", "line1"}) {
            // The digit at the end of the name shifts the curve: "line0" runs 0, 1, 3, 2 and
            // "line1" runs 1, 2, 4, 3. This holds for names of four letters and one digit.
            const double off = n[4] - '0';
            auto el = std::make_shared<vlmfig::VlmLine2d>(n, vlmfig::makeXYData({0, 1, 2, 3}, {off, 1 + off, 3 + off, 2 + off}), ax);
            // Created on the axes first, then handed to the window under its axes; element("ax0",
            // "line0") below relies on that second step.
            el->create();
            w->addartist(ax, el);
        }
        w->addinfline(Record{{QStringLiteral("linetype"), QStringLiteral("VLine")}, {QStringLiteral("pos"), 1.5},
                             {QStringLiteral("min"), 0.0}, {QStringLiteral("max"), 1.0}},
                      QStringLiteral("ax0"));
        w->setupio().addaxparm(ax);
        Record rec = w->setupio().get_axparm(ax);
        // The key has to stay spelled "lengedShow". The edit is made in a local record and reaches
        // the axes through axsetter(), before the line is changed, so the picture shows whether an
        // existing legend follows the edit.
        rec[QStringLiteral("faceparm")].record().insert(QStringLiteral("lengedShow"), true);
        w->setupio().axsetter(rec, QStringLiteral("ax0"));
        auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(w->element(QStringLiteral("ax0"), QStringLiteral("line0")));
        // Starts from the full set of the line's parameters, so the settings not replaced below go
        // back unchanged.
        Record parm = line->plotparm();
        parm.insert(QStringLiteral("linelabel"), QStringLiteral("Current"));
        parm.insert(QStringLiteral("linecolor"), QStringLiteral("#d62728ff"));
        parm.insert(QStringLiteral("linewidth"), 4.0);
        line->parmsetter(parm);
        w->resize(820, 560);
        show(w, prefix + QStringLiteral("_legendafteredit.png"));
        // Set ahead of close() so that it already holds when the close is handled.
        w->closewithoutconfirm = true;
        w->close();
    }
    // Style and width are single values for all rows, while colours, offsets and lengths hold one
    // entry per row and so must agree in length, here three.
    figureeditwidget::EventEditer events(Record{{QStringLiteral("linestyles"), QStringLiteral("dashed")},
                                                {QStringLiteral("linewidths"), 1.5},
                                                {QStringLiteral("colors"), List{"#1f77b4ff", "#ff7f0eff", "#2ca02cff"}},
                                                {QStringLiteral("lineoffsets"), List{1.0, 2.0, 3.0}},
                                                {QStringLiteral("linelengths"), List{0.8, 0.8, 0.8}}});
    events.writesetting();
    show(&events, prefix + QStringLiteral("_eventeditor.png"));
    // Forty event rows: the offsets and lengths scroll.
    figureeditwidget::EventEditer manyEvents(vlmfig::VlmEvent::firstrecord(40));
    manyEvents.writesetting();
    show(&manyEvents, prefix + QStringLiteral("_eventeditor40.png"));
    const Record font{{QStringLiteral("family"), QStringLiteral("Times New Roman")}, {QStringLiteral("style"), QStringLiteral("normal")},
                      {QStringLiteral("weight"), QStringLiteral("normal")}, {QStringLiteral("size"), 10}};
    // The null hatch stands for no pattern, in contrast to the marker style further down, which is
    // the text "None".
    figureeditwidget::BarPatchEditor series(Record{
        {QStringLiteral("barparm"), Record{{QStringLiteral("label"), QStringLiteral("Events")}, {QStringLiteral("linewidth"), 1.0},
                                           {QStringLiteral("linestyle"), QStringLiteral("-")}, {QStringLiteral("fccolor"), QStringLiteral("#1f77b4ff")},
                                           {QStringLiteral("egcolor"), QStringLiteral("#000000ff")}, {QStringLiteral("hatch"), Value()},
                                           {QStringLiteral("fill"), true}, {QStringLiteral("width"), 0.8}}},
        {QStringLiteral("barlabelparm"), Record{{QStringLiteral("exist"), true}, {QStringLiteral("label_type"), QStringLiteral("edge")},
                                                {QStringLiteral("padding"), 0.0}, {QStringLiteral("color"), QStringLiteral("#000000ff")},
                                                {QStringLiteral("fontdict"), font}, {QStringLiteral("fmt"), QStringLiteral("%g")}}}});
    series.writesetting();
    show(&series, prefix + QStringLiteral("_bareditor.png"));
    // Read back from the editor rather than written out again, so the histogram-with-fit editor
    // starts from a record in the shape the bar editor returns. Removing "width" touches this
    // local record, not the bar editor.
    Record barpart = series.readsetting().at(QStringLiteral("barparm")).toRecord();
    barpart.remove(QStringLiteral("width"));
    const Record fitline{{QStringLiteral("linelabel"), QStringLiteral("fit")}, {QStringLiteral("linewidth"), 1.5},
                         {QStringLiteral("linestyle"), QStringLiteral("-")}, {QStringLiteral("drawstyle"), QStringLiteral("default")},
                         {QStringLiteral("linecolor"), QStringLiteral("#d62728ff")}, {QStringLiteral("markerstyle"), QStringLiteral("None")},
                         {QStringLiteral("markersize"), 6.0}, {QStringLiteral("markeredgewidth"), 1.0},
                         {QStringLiteral("markeredgecolor"), QStringLiteral("#d62728ff")},
                         {QStringLiteral("markerfacecolor"), QStringLiteral("#d62728ff")}, {QStringLiteral("fillstyle"), QStringLiteral("full")}};
    figureeditwidget::HistfitLineEditor histfit(Record{{QStringLiteral("barparm"), barpart}, {QStringLiteral("lineparm"), fitline}});
    histfit.writesetting();
    show(&histfit, prefix + QStringLiteral("_histfiteditor.png"));
    // The last two hex digits of a colour are its opacity: 80 is 128 of 255, about half, so the
    // area is translucent while its edge is opaque.
    const Record polygon{{QStringLiteral("label"), QStringLiteral("area")}, {QStringLiteral("pygonfc"), QStringLiteral("#1f77b480")},
                         {QStringLiteral("edgewidth"), 1.5}, {QStringLiteral("edgecolor"), QStringLiteral("#000000ff")}};
    // One record serves both entries; the keys "A" and "B" tell them apart. The list is pictured
    // without a writesetting() call, unlike the single editor after it.
    figureeditwidget::PolygonEditorlist polygons(Record{{QStringLiteral("A"), polygon}, {QStringLiteral("B"), polygon}});
    show(&polygons, prefix + QStringLiteral("_polygonlist.png"));
    // A record with the fill colour alone, at 40 hex or about a quarter opacity, shows the editor
    // without label and edge entries.
    figureeditwidget::PolygonEditor span(Record{{QStringLiteral("fc"), QStringLiteral("#ff7f0e40")}});
    span.writesetting();
    show(&span, prefix + QStringLiteral("_polygoneditor.png"));
    // Closed at the very end because the dialogs above were opened on these windows, the
    // histogram's twice.
    for (PlotBuilder *pw : windows) {
        pw->closewithoutconfirm = true;
        pw->close();
    }
    return 0;
}
