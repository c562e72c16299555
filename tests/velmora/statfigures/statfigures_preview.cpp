// Renders the distribution, violin, pair and joint figure windows, their settings
// dialogs, the regression figure and the nanopore summary figure for looking at them (under xvfb-run or the offscreen platform):
//     statfigures_preview <out-prefix> [--chinese] [--theme <name>]
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statjointchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statregchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"

#include "velmora/ui/stylesheet/theme.h"

#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTranslator>

#include <cmath>

using namespace velmora;

namespace {

// Builds the same 300 rows on each call, with no random source, so captures from two runs can be
// compared. Columns are labelled A, B and C; the readable names are stored separately.
VlmArray sheet()
{
    std::vector<double> current, time;
    QStringList pore;
    for (int i = 0; i < 300; ++i) {
        // The sine swings by 15 around -40 and i % 3 subtracts 0, 8 or 16, so values stay between
        // -71 and -25 in three overlapping bands. Row 0 gives exactly -40.
        current.push_back(-40 - 15 * std::sin(i * 0.37) - (i % 3) * 8);
        // The 0.2 offset keeps each time positive even where the cosine nears zero; the factor of
        // 1 to 4 caps it at 4.2.
        time.push_back(0.2 + std::fabs(std::cos(i * 0.11)) * (1 + i % 4));
        // Odd rows are pore A and even rows pore B, giving two groups of 150 with row 0 in pore B.
        pore << (i % 2 ? QStringLiteral("pore A") : QStringLiteral("pore B"));
    }
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(current)},
                                                                {frame::Scalar("B"), frame::Column::float64(time)},
                                                                {frame::Scalar("C"), frame::Column::texts(pore)}})));
    s.setNames(QStringList{QStringLiteral("Current"), QStringLiteral("Time"), QStringLiteral("pore")});
    return s;
}

// main never enters app.exec(), so queued events run only when pumped by hand. The first pass
// delivers what show() queued, repaint() then draws at once, and the second pass handles whatever
// the drawing queued.
void settle(QWidget *w)
{
    w->show();
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared at function scope because installTranslator() does not take ownership; a translator
    // local to the if block would be removed again on leaving it.
    QTranslator zh;
    // Recognised only as the second argument, whereas --theme may stand anywhere. If the
    // translation fails to load, the run goes on untranslated.
    if (argc > 2 && QString::fromLatin1(argv[2]) == u"--chinese") {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
    }
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("statfig");
    // The bounds test ignores a trailing --theme with no name. For "prog out --chinese --theme
    // dark", t is 3 and 4 < 5, so "dark" is used.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        vlmtheme().style = app.arguments()[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }

    // Never shown: it only supplies the settings record that the dialog below is built from.
    snsfig::Displot probe;
    probe.data = sheet();
    probe.prepareparm();
    {
        figureeditwidget::SNSDISEditer dialog(nullptr, probe.displotsetting);
        dialog.combox_hue->setCurrentText(QStringLiteral("pore"));
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_dialog.png"));
    }
    // Replaces the options prompt with a function that fills in an editor without showing it and
    // returns its settings, so plotting needs no user. It must be assigned before _plot() runs.
    snsfig::Displot::askOptions() = [](QWidget *, const Record &setting) {
        figureeditwidget::SNSDISEditer d(nullptr, setting);
        d.combox_hue->setCurrentText(QStringLiteral("pore"));
        d.checkBox_rugshow->setChecked(true);
        return std::optional<Record>(d.readsetting());
    };
    auto *dis = new snsfig::Displot;
    dis->_plot(vlmfig::BuilderData(sheet()));
    dis->setWindowTitle(QStringLiteral("displot1"));
    dis->resize(700, 600);
    settle(dis);
    dis->grab().save(prefix + QStringLiteral("_displot.png"));

    // Collects the figures for closing at the end. The first is entered by hand because it was
    // captured at its own size, not through shoot.
    std::vector<vlmfig::FigureDocument *> windows{dis};
    auto shoot = [&](vlmfig::FigureDocument *w, const char *title, const char *file) {
        w->setWindowTitle(QString::fromLatin1(title));
        w->resize(760, 640);
        settle(w);
        w->grab().save(prefix + QString::fromLatin1(file));
        windows.push_back(w);
    };
    {
        snsfig::StatViolinChart probeViolin;
        probeViolin.closewithoutconfirm = true;
        probeViolin.data = sheet();
        // Unlike the distribution editor, this one is built from the data lists, not from a
        // prepared settings record.
        figureeditwidget::StatViolinEditor dialog(nullptr, probeViolin.datalistparm());
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_violindialog.png"));
    }
    snsfig::StatViolinChart::askOptions() = [](QWidget *, const List &lists) {
        figureeditwidget::StatViolinEditor d(nullptr, lists);
        d.combox_xdata->setCurrentText(QStringLiteral("pore"));
        d.combox_hue->setCurrentText(QStringLiteral("None"));
        return std::optional<Record>(d.readsetting());
    };
    auto *violin = new snsfig::StatViolinChart;
    violin->_plot(vlmfig::BuilderData(sheet()));
    shoot(violin, "violinchart1", "_violin.png");
    {
        snsfig::Pairplot probePair;
        probePair.closewithoutconfirm = true;
        probePair.data = sheet();
        probePair.prepareparm();
        figureeditwidget::StatPairEditor dialog(nullptr, probePair.pairplotsetting);
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_pairdialog.png"));
        dialog.combox_hue->showPopup();
        QApplication::processEvents();
        dialog.grab().save(prefix + QStringLiteral("_pairdialog_hue.png"));
        // An open popup is a window of its own, so grabbing the dialog does not include it; the
        // list is captured through its view.
        dialog.combox_hue->view()->grab().save(prefix + QStringLiteral("_pairdialog_huelist.png"));
        // A column ticked as a user ticks it: it takes the place of "None".
        dialog.combox_hue->box_list.front()->click();
        QApplication::processEvents();
        dialog.combox_hue->view()->grab().save(prefix + QStringLiteral("_pairdialog_huepicked.png"));
        // The popup is closed first so that the next capture shows the combo box with the picked
        // column.
        dialog.combox_hue->hidePopup();
        QApplication::processEvents();
        dialog.grab().save(prefix + QStringLiteral("_pairdialog_huechosen.png"));
    }
    const char *kind = "scatter";
    int diag = 0;   // the diagonal kind's row: "auto" (0) or "None" (3), in either language
    bool textVar = false;   // the text column "pore" among the variables, no hue
    // One hook serves the three pair plots and the joint plot. It captures kind, diag and textVar
    // by reference, so each plot uses the values they hold when its _plot() runs; set them before
    // that call.
    snsfig::SheetGridChart::askOptions() = [&kind, &diag, &textVar](QWidget *, const Record &setting) {
        figureeditwidget::StatPairEditor d(nullptr, setting);
        d.combox_kind->setCurrentText(QString::fromLatin1(kind));
        d.combox_diagkind->setCurrentIndex(diag);
        if (textVar) {
            // Boxes follow the sheet's column order, so 0 is Current and 2 is pore. The last box
            // is unticked before the columns are ticked.
            d.combox_vars->box_list.back()->setChecked(false);
            d.combox_vars->box_list[0]->setChecked(true);
            d.combox_vars->box_list[2]->setChecked(true);
        } else {
            d.combox_hue->box_list.back()->setChecked(false);
            d.combox_hue->box_list[2]->setChecked(true);
        }
        return std::optional<Record>(d.readsetting());
    };
    auto *pair = new snsfig::Pairplot;
    pair->_plot(vlmfig::BuilderData(sheet()));
    shoot(pair, "pairplot1", "_pair.png");
    // Nothing on the diagonal: its axes keep the row's scale and the outer labels.
    diag = 3;
    auto *bare = new snsfig::Pairplot;
    bare->_plot(vlmfig::BuilderData(sheet()));
    shoot(bare, "pairplot2", "_pairnodiag.png");
    // A text column among the variables: category axes.
    diag = 0;
    textVar = true;
    auto *texts = new snsfig::Pairplot;
    texts->_plot(vlmfig::BuilderData(sheet()));
    shoot(texts, "pairplot3", "_pairtext.png");
    // Reset before the joint plot, which goes through the same hook and would otherwise get the
    // text column as a variable instead of as hue.
    textVar = false;
    kind = "kde";
    auto *joint = new snsfig::JointPlot;
    joint->_plot(vlmfig::BuilderData(sheet()));
    shoot(joint, "jointplot1", "_joint.png");
    {
        VlmArray s = sheet();
        auto *reg = new snsfig::StatRegChart;
        // Columns are passed by role, and looked up by their labels A and B, not by the names
        // Current and Time.
        reg->_plot(vlmfig::RoleData{{QStringLiteral("X"), {s.getcolitem(QStringLiteral("A"))}},
                                    {QStringLiteral("Y"), {s.getcolitem(QStringLiteral("B"))}}});
        shoot(reg, "Regplot1", "_regplot.png");
    }

    auto *summary = new specialfig::VerovudaVuvo;
    VlmArray s = sheet();
    // plotTable() receives only the frame, so the readable names are first made its column labels;
    // otherwise it would be handed A, B and C.
    s.setColumns(s.names());
    summary->plotTable(s.data());
    summary->setWindowTitle(QStringLiteral("infofig_1"));
    // Captured without shoot, so the window keeps its own size instead of 760 by 640; that is also
    // why it is added to the list by hand.
    settle(summary);
    summary->grab().save(prefix + QStringLiteral("_summary.png"));

    windows.push_back(summary);
    for (vlmfig::FigureDocument *w : windows) {
        // Set before close(), since a confirmation prompt would stall an unattended run.
        w->closewithoutconfirm = true;
        w->close();
    }
    return 0;
}
