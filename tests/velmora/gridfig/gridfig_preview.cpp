// Renders every grid figure for looking at it (under xvfb-run or offscreen):
//     gridfig_preview <out-prefix> [--chinese] [--theme <name>]
// writes <prefix>_<figtype>.png, and <prefix>_ContourShadeHuge.png and
// <prefix>_HeatmapHuge.png of values spread over -1.7e308 .. 1.7e308, and
// <prefix>_Hist2dEmpty.png of two columns of no values.
#include "../signalwindow/previewstart.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/framehstgconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/vlmfig/ploter/contourchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/framehstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/heatmapchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/apps/visualization/vlmfig/ploter/imshowchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include <QApplication>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// Plots the data into the given window, shows it and saves what it looks like under the path. main
// enters no event loop, so the events that lay out and paint the window are run by hand here;
// without them the picture could be taken before the layout has settled.
void shot(PlotBuilder *w, const BuilderData &data, const QString &path)
{
    w->_plot(data);
    // The title is the figure's label with a 1 behind it: a label "framehist" would give
    // "framehist1", the form that the hand-written titles further down also have.
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    // repaint() paints at once instead of queueing an update; the second round of events then
    // takes up whatever that painting posted.
    w->repaint();
    QApplication::processEvents();
    w->grab().save(path);
    w->closewithoutconfirm = true;
    w->close();
}

// The editor of the figure's element, as its settings dialog shows it.
void editorShot(PlotBuilder *w, const BuilderData &data, const QString &element, const QString &path)
{
    // The figure is plotted so that the element can be looked up in it, but its window is not
    // shown: the picture is of the editor alone.
    w->_plot(data);
    // A name that finds no element, or an element that is no VlmDataArtist, ends in a null pointer
    // here. No editor is then made and no picture written, while the window is still closed below.
    const auto el = std::dynamic_pointer_cast<VlmDataArtist>(w->element(QStringLiteral("ax0"), element));
    if (QWidget *editor = el ? el->getuiparmsetter(nullptr) : nullptr) {
        editor->show();
        QApplication::processEvents();
        editor->grab().save(path);
        // The editor was asked for with a null argument and is deleted by hand, before the window
        // that holds its element is closed.
        delete editor;
    }
    w->closewithoutconfirm = true;
    w->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    const QString prefix = velmora::test::startPreview(zh);
    if (prefix.isEmpty()) return 2;
    // The name is the argument after "--theme". With the arguments program, out, --theme, dark the
    // flag is at 2 and 3 is below the count of 4, so "dark" is taken; with the flag in last place
    // 3 is not below 3 and the style stays as it was.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        vlmtheme().style = app.arguments()[t + 1];
        // Read after the style has been set, so that the sheet is the one of the chosen theme, and
        // before any window is built.
        app.setStyleSheet(vlmtheme().readstyle());
    }
    registerDataElements();
    // Two peaks over 40 x 30 cells, a few cells missing.
    std::vector<std::vector<double>> cols(40, std::vector<double>(30));
    QStringList names;
    for (int c = 0; c < 40; ++c) {
        names << QStringLiteral("c%1").arg(c);
        // The first peak is 1 high at column 12, row 10, the second 0.6 high at column 28, row 20.
        // At the first one the other adds 0.6 * exp(-356 / 60), about 0.0016, so the largest value
        // of the sheet is about 1.0016.
        for (int r = 0; r < 30; ++r)
            cols[c][r] = std::exp(-((c - 12) * (c - 12) + (r - 10) * (r - 10)) / 40.0)
                         + 0.6 * std::exp(-((c - 28) * (c - 28) + (r - 20) * (r - 20)) / 60.0);
    }
    // Three cells, rows 14 to 16 of column 20, lie between the peaks, so the figures below also
    // have to draw around a gap.
    for (int r = 14; r < 17; ++r) cols[20][r] = std::nan("");
    const BuilderData sheet = velmora::vlmfig::test::sheetOf(cols, names);
    shot(new ContourChart, sheet, prefix + QStringLiteral("_ContourChart.png"));
    shot(new ContourShadeChart, sheet, prefix + QStringLiteral("_ContourShadeChart.png"));
    // The elements are found by name: contour lines are "qcs1" in their figure, filled contours
    // "qscf1".
    editorShot(new ContourChart, sheet, QStringLiteral("qcs1"), prefix + QStringLiteral("_ContourEditer.png"));
    editorShot(new ContourShadeChart, sheet, QStringLiteral("qscf1"), prefix + QStringLiteral("_ContourEditerFilled.png"));
    {
        // The contour lines after an Apply of their dialog as it opens: black labels,
        // colour-bar ticks at the levels.
        auto *w = new ContourChart;
        // The steps of shot() are written out here because the settings have to be applied between
        // plotting and showing.
        w->_plot(sheet);
        const auto el = std::dynamic_pointer_cast<VlmDataArtist>(w->element(QStringLiteral("ax0"), QStringLiteral("qcs1")));
        if (auto *editor = el ? qobject_cast<figureeditwidget::ArtistEditor *>(el->getuiparmsetter(nullptr)) : nullptr) {
            // The record goes from the editor straight back to the element with nothing edited in
            // between, and the editor is deleted once it has been read.
            el->parmsetter(editor->readsetting());
            delete editor;
        }
        w->setWindowTitle(QStringLiteral("colormesh1"));
        w->expandall();
        w->resize(900, 600);
        w->show();
        QApplication::processEvents();
        w->repaint();
        QApplication::processEvents();
        w->grab().save(prefix + QStringLiteral("_ContourApplied.png"));
        w->closewithoutconfirm = true;
        w->close();
    }
    shot(new ImshowChart, sheet, prefix + QStringLiteral("_Imshow.png"));
    // The function assigned here gives the figure its starting parameters. It has to be in place
    // before the chart is plotted, and it stays in place, so the editor picture after this one is
    // made with the same answer.
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("Header")}, {QStringLiteral("ylabel"), QStringLiteral("RowIndex")},
                                            {QStringLiteral("trs"), false}});
    };
    shot(new PcolormeshChart, sheet, prefix + QStringLiteral("_PcolormeshChart.png"));
    editorShot(new PcolormeshChart, sheet, QStringLiteral("mesh1"), prefix + QStringLiteral("_PCMEditor.png"));
    // A heat map of 8 x 6 cells with their values written on them.
    std::vector<std::vector<double>> small(8, std::vector<double>(6));
    // Sine times cosine times 10 keeps each value within -10 .. 10; the huge heat map further down
    // relies on this bound when it scales these values.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 6; ++r) small[size_t(c)][size_t(r)] = std::sin(c * 0.7) * std::cos(r * 0.5) * 10;
    // A missing value at column 3, row 2 leaves one cell without a number to write on it.
    small[3][2] = std::nan("");
    VlmHeatmap::askInitparm() = [] {
        return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("Name")}, {QStringLiteral("ylabel"), QStringLiteral("RowIndex")},
                                            {QStringLiteral("annot"), true}, {QStringLiteral("fmt"), QStringLiteral(".2g")}});
    };
    // The sheet has eight columns, so only the first eight of the forty names, c0 to c7, go with
    // it.
    shot(new HeatmapChart, velmora::vlmfig::test::sheetOf(small, names.mid(0, 8)), prefix + QStringLiteral("_Heatmap.png"));
    // Rows named by a first column of texts, "First Column" answered.
    {
        // The six texts match the six rows of the value columns added next to them.
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> named{
            {frame::Scalar("A"), frame::Column::texts(QStringList{"pore 1", "pore 2", "pore 3", "pore 4", "pore 5", "pore 6"})}};
        // Columns B to F take small[0] to small[4]; the one with the missing value, small[3],
        // becomes column E.
        for (int c = 0; c < 5; ++c) named.emplace_back(frame::Scalar(QString(QChar(u'B' + c))), small[size_t(c)]);
        // The header has four rows, name, role, unit and type, and a column for each of the six
        // data columns. It is filled row by row, which is why it goes through fromRows() while the
        // data go through fromColumns().
        std::vector<std::vector<frame::Scalar>> header(4);
        for (int c = 0; c < 6; ++c) {
            // Entry 0 belongs to the column of texts, so the value columns are headed c1 to c5.
            header[0].push_back(c == 0 ? QStringLiteral("pore") : names.value(c));
            header[1].push_back(QStringLiteral("Y"));
            header[2].push_back(QStringLiteral("pA"));
            header[3].push_back(c == 0 ? QStringLiteral("object") : QStringLiteral("float64"));
        }
        const BuilderData rowsNamed = VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(named)),
                                 frame::FrameInput(frame::DataFrame::fromRows(header)));
        VlmHeatmap::askInitparm() = [] {
            return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("Header")}, {QStringLiteral("ylabel"), QStringLiteral("First Column")},
                                                {QStringLiteral("annot"), true}, {QStringLiteral("fmt"), QStringLiteral(".2g")}});
        };
        shot(new HeatmapChart, rowsNamed, prefix + QStringLiteral("_HeatmapRowsNamed.png"));
        // Puts the earlier answer back: the huge heat map below uses this function again and its
        // sheet has no column of texts to name the rows by.
        VlmHeatmap::askInitparm() = [] {
            return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("Name")}, {QStringLiteral("ylabel"), QStringLiteral("RowIndex")},
                                                {QStringLiteral("annot"), true}, {QStringLiteral("fmt"), QStringLiteral(".2g")}});
        };
    }
    // The same values spread over -1.7e308 .. 1.7e308: the span of their colours
    // overflows.
    {
        // The largest finite value scales the sheet below; the missing cells are passed over.
        double top = 0;
        for (const auto &c : cols)
            for (double v : c)
                if (std::isfinite(v)) top = std::max(top, v);
        std::vector<std::vector<double>> huge = cols;
        // Maps 0 to -1.7e308, half of top to 0 and top to 1.7e308. Each value still fits a double,
        // which ends near 1.8e308, but the distance between the ends, 3.4e308, does not. Missing
        // cells stay missing.
        for (auto &c : huge)
            for (double &v : c) v = 1.7e308 * (2 * v / top - 1);
        shot(new ContourShadeChart, velmora::vlmfig::test::sheetOf(huge, names), prefix + QStringLiteral("_ContourShadeHuge.png"));
        std::vector<std::vector<double>> hugeSmall = small;
        // With values of at most 10 in size the products stay within 1.7e308. The extremes, about
        // 9.85 and -9.82, become about 1.67e308 and -1.67e308, so their difference overflows here
        // too.
        for (auto &c : hugeSmall)
            for (double &v : c) v *= 1.7e307;
        shot(new HeatmapChart, velmora::vlmfig::test::sheetOf(hugeSmall, names.mid(0, 8)), prefix + QStringLiteral("_HeatmapHuge.png"));
    }
    // 16 x 12 cells labelled by their headers, their values written smaller to fit.
    std::vector<std::vector<double>> dense(16, std::vector<double>(12));
    // The added 0.123 gives the numbers decimals to write: column 0 is 0.123 throughout, and
    // column 4, row 0 is about 100.08, which ".4g" writes as 100.1.
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 12; ++r) dense[size_t(c)][size_t(r)] = 100 * std::sin(c * 0.4) * std::cos(r * 0.3) + 0.123;
    VlmHeatmap::askInitparm() = [] {
        return std::optional<Record>(Record{{QStringLiteral("xlabel"), QStringLiteral("Header")}, {QStringLiteral("ylabel"), QStringLiteral("RowIndex")},
                                            {QStringLiteral("annot"), true}, {QStringLiteral("fmt"), QStringLiteral(".4g")}});
    };
    shot(new HeatmapChart, velmora::vlmfig::test::sheetOf(dense, names.mid(0, 16)), prefix + QStringLiteral("_HeatmapDense.png"));
    std::vector<double> depth, dwell;
    // The parameter runs from 0 to about 6.28 in 20000 steps. The points begin at depth 1, dwell 2
    // and stay within 4 and 2.5 of zero, a dense curve for the bins to count.
    for (int i = 0; i < 20000; ++i) {
        const double t = i * 0.000314;
        depth.push_back(std::sin(t * 7.3) * 3 + std::cos(t * 1.1));
        dwell.push_back(std::cos(t * 5.9) * 2 + std::sin(t * 13.7) * 0.5);
    }
    // Each series carries the same four header entries as a sheet column, in the same order: name,
    // role, unit and type.
    const RoleData pairs{{QStringLiteral("X"), {VlmSeriers(depth, QStringList{QStringLiteral("Depth"), QStringLiteral("X"), QStringLiteral("pA"), QStringLiteral("float64")})}},
                         {QStringLiteral("Y"), {VlmSeriers(dwell, QStringList{QStringLiteral("Dwell"), QStringLiteral("Y"), QStringLiteral("ms"), QStringLiteral("float64")})}}};
    // Frame histograms take their first range from the whole matrix, which a missing
    // value leaves without one: the picture uses the same columns without the gap.
    std::vector<std::vector<double>> whole = cols;
    // Fills the three missing cells with their neighbours from column 19, in a copy, so that the
    // other figures keep their gap.
    for (int r = 14; r < 17; ++r) whole[20][r] = whole[19][r];
    shot(new FrameHstg, velmora::vlmfig::test::sheetOf(whole, names), prefix + QStringLiteral("_FrameHstg.png"));
    {
        // The same with density switched off: the bar reads counts.
        auto *w = new FrameHstg;
        w->_plot(velmora::vlmfig::test::sheetOf(whole, names));
        if (const auto el = std::dynamic_pointer_cast<VlmDataArtist>(w->element(QStringLiteral("ax0"), QStringLiteral("qm1")))) {
            // The whole record is read, one entry changed and the whole handed back, so the other
            // settings stay as the first drawing had them.
            Record p = el->plotparm();
            p.insert(QStringLiteral("density"), false);
            el->parmsetter(p);
        }
        w->setWindowTitle(QStringLiteral("framehist1"));
        w->expandall();
        w->resize(900, 600);
        w->show();
        QApplication::processEvents();
        w->repaint();
        QApplication::processEvents();
        w->grab().save(prefix + QStringLiteral("_FrameHstgCounts.png"));
        w->closewithoutconfirm = true;
        w->close();
    }
    shot(new Hist2dChart, pairs, prefix + QStringLiteral("_Hist2d.png"));
    // The two columns keep their full headers and have no values, so the chart has names and units
    // but nothing to take a range from.
    const RoleData none{{QStringLiteral("X"), {VlmSeriers(std::vector<double>{}, QStringList{QStringLiteral("Depth"), QStringLiteral("X"), QStringLiteral("pA"), QStringLiteral("float64")})}},
                        {QStringLiteral("Y"), {VlmSeriers(std::vector<double>{}, QStringList{QStringLiteral("Dwell"), QStringLiteral("Y"), QStringLiteral("ms"), QStringLiteral("float64")})}}};
    shot(new Hist2dChart, none, prefix + QStringLiteral("_Hist2dEmpty.png"));
    // The two histogram editors as the preview entry shows them: the form's defaults.
    figureeditwidget::Hist2dEditor hist2d{Record()};
    figureeditwidget::FrameHstgEditer frames{Record()};
    for (QWidget *editor : {static_cast<QWidget *>(&hist2d), static_cast<QWidget *>(&frames)}) {
        editor->show();
        QApplication::processEvents();
    }
    hist2d.grab().save(prefix + QStringLiteral("_hist2deditor.png"));
    frames.grab().save(prefix + QStringLiteral("_framehstgeditor.png"));
    figureeditwidget::Coloemeshparm init;
    init.show();
    QApplication::processEvents();
    init.grab().save(prefix + QStringLiteral("_colormeshinit.png"));
    return 0;
}
