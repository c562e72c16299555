// Renders the distribution dialog with its palette list open, the violin dialog, the axes wizard, the pie
// options, the line setting dialog and a message box for looking at them in a language
// and a theme (under xvfb-run or the offscreen platform):
//     themelanguage_preview <out-prefix> [--chinese] [--theme <name>]
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/DialogLineConfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/basewidget/messageboxtitle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <cstdio>

using namespace velmora;

namespace {

// Brings a window to its final look before it is grabbed. Showing a widget only queues much of the
// layout, polish and paint work, and handling those events can queue more, hence several passes
// instead of one.
void settle(QWidget *w)
{
    w->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // repaint() paints at once, where update() would only queue a paint; the last pass then
    // handles what the painting itself has posted.
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // QApplication has already taken out the options Qt knows, such as -platform offscreen, so
    // they do not shift the positions read below.
    const QStringList args = app.arguments();
    // The prefix is taken by position, so it has to stand before the options. It is put in front
    // of each picture's name: "out" gives out_wizard.png.
    const QString prefix = args.size() > 1 ? args[1] : QStringLiteral("themelanguage");
    // installTranslator() keeps just a pointer, so the translator lives in main's own scope and
    // outlasts the dialogs built below.
    QTranslator zh;
    if (args.contains(QStringLiteral("--chinese"))) {
        lang_resources::qInitResources();
        // When the load fails, nothing is installed and the preview goes on with the texts as they
        // stand in the source.
        if (zh.load(QString::fromLatin1(lang_resources::kChineseTranslation))) app.installTranslator(&zh);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    // The second test keeps a --theme at the very end from reading past the list. With {program,
    // out, --theme, dark}, t is 2, 3 is below the size 4, and the style becomes "dark". It is set
    // before the dialogs are built, so one that reads the theme in its constructor sees it.
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size())
        vlmtheme().style = args[t + 1];
    installMessageBoxTitleFit(&app);

    // This figure is never drawn: it is here because prepareparm() works out from the sheet the
    // settings record that the distribution dialog opens with.
    snsfig::Displot probe;
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 3})},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>{4, 1, 9})}})));
    // "A" and "B" stay the columns' keys, while "current" and "time" are the names shown; the
    // violin dialog below is given both as matching lists.
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("time")});
    probe.data = sheet.deepcopy();
    probe.prepareparm();
    probe.closewithoutconfirm = true;
    {
        figureeditwidget::SNSDISEditer dialog(nullptr, probe.displotsetting);
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_displot_dialog.png"));
        dialog.comboBox_cmap->showPopup();
        QApplication::processEvents();
        // An open combo box shows its list in a top-level window of its own, which a grab of the
        // dialog leaves out. The view's window() leads to it.
        QWidget *popup = dialog.comboBox_cmap->view()->window();
        popup->grab().save(prefix + QStringLiteral("_palettes.png"));
        dialog.comboBox_cmap->hidePopup();
    }
    {
        // The two lists run in parallel, shown names first and keys second: "current" stands for
        // "A", and the last entry "None" for an empty value.
        figureeditwidget::StatViolinEditor dialog(nullptr, List{List{"current", "time", "None"}, List{"A", "B", Value()}});
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_violin_dialog.png"));
    }
    {
        specialfig::AxesWizard wizard;
        settle(&wizard);
        wizard.grab().save(prefix + QStringLiteral("_wizard.png"));
    }
    {
        vlmfig::GetPieInitParm pie(nullptr, 4);
        settle(&pie);
        pie.grab().save(prefix + QStringLiteral("_pie.png"));
    }
    {
        const Record line{{"linelabel", "fit"}, {"linewidth", 1}, {"linestyle", "-"}, {"drawstyle", "default"},
                          {"linecolor", "#1f77b4ff"}, {"markerstyle", "None"}, {"markersize", 3},
                          {"markeredgewidth", 0}, {"markeredgecolor", "C1"}, {"markerfacecolor", "C1"},
                          {"fillstyle", "right"}};
        figureeditwidget::FigLineConfig d(line);
        // This dialog is handed the theme's stylesheet here, before settle(), so that the grabbed
        // picture already has it.
        d.setStyleSheet(vlmtheme().readstyle());
        settle(&d);
        d.grab().save(prefix + QStringLiteral("_linesetting.png"));
    }
    {
        // A long pair grid of regressions: its drawing's progress dialog, then Cancel.
        std::vector<double> a, b;
        // The many points keep the drawing busy beyond the 300 ms after which the timer looks for
        // its progress dialog. b follows half of a plus a second wave, so the regressions have a
        // slope to show.
        for (int i = 0; i < 20000; ++i) {
            a.push_back(std::sin(i * 0.37));
            b.push_back(0.5 * a.back() + std::cos(i * 1.3));
        }
        VlmArray longsheet(frame::FrameInput(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::Column::float64(a)}, {frame::Scalar("B"), frame::Column::float64(b)}})));
        auto *pair = new snsfig::Pairplot;
        pair->closewithoutconfirm = true;
        pair->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                                {"palette", "tab10"}, {"kind", "reg"}, {"diag_kind", "auto"}, {"height", 2.5},
                                {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
        // Set before _plot(), which returns only when the drawing has ended or was cancelled. The
        // callback can run in between because events are still handled while the progress dialog
        // is up.
        QTimer::singleShot(300, [&prefix] {
            // The progress dialog is made inside _plot(), so no pointer to it is at hand and it is
            // looked up among the application's widgets.
            for (QWidget *w : QApplication::allWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                    // The picture comes before the click, since cancelling changes or hides the
                    // dialog.
                    d->grab().save(prefix + QStringLiteral("_drawing.png"));
                    if (auto *button = d->findChild<QPushButton *>()) button->click();
                }
        });
        try {
            // The sheet is moved into the builder data and must not be used afterwards. A
            // cancelled drawing leaves _plot() as an exception, caught here so that the remaining
            // pictures are still made.
            pair->_plot(vlmfig::BuilderData(std::move(longsheet)));
        } catch (const vlmfig::Cancelled &) {
            std::printf("long drawing cancelled\n");
        }
        pair->close();
        // A violin of 30000 distinct values as groups and hue: after its Cancel the dialog
        // stays, without Cancel, until the drawing has stopped.
        std::vector<double> distinct;
        // The values run 0, 0.5, 1 and so on up to 14999.5 with no repeats, so a grouping by this
        // column has 30000 groups of one row.
        for (int i = 0; i < 30000; ++i) distinct.push_back(i * 0.5);
        VlmArray violinsheet(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(distinct)}})));
        auto *violin = new snsfig::StatViolinChart;
        violin->closewithoutconfirm = true;
        // The same column serves as x, y and hue, which makes the number of groups, not of rows,
        // the heavy part.
        violin->drawparm = Record{{"x", "A"}, {"y", "A"}, {"hue", "A"}, {"bw", "scott"}, {"cut", 2.0}, {"scale", "area"},
                                  {"scale_hue", true}, {"gridsize", 100}, {"width", 0.8}, {"inner", "box"}, {"split", false},
                                  {"dodge", true}, {"color", Value()}, {"palette", Value()}, {"saturation", 0.75}};
        QTimer::singleShot(300, [&prefix] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                    if (auto *button = d->findChild<QPushButton *>()) {
                        button->click();
                        // Looks again 50 ms after the click, while the drawing may still be
                        // winding down. A dialog already hidden by then gives no picture.
                        QTimer::singleShot(50, [d, &prefix] {
                            if (d->isVisible()) d->grab().save(prefix + QStringLiteral("_stopping.png"));
                        });
                    }
        });
        try {
            violin->_plot(vlmfig::BuilderData(std::move(violinsheet)));
        } catch (const vlmfig::Cancelled &) {
            std::printf("long violin cancelled\n");
        }
        violin->close();
    }
    {
        // Set before the box is opened, because QMessageBox::information() blocks in its own event
        // loop until the box is closed. Without the accept() in this callback the program would
        // wait there for a user.
        QTimer::singleShot(200, [&prefix] {
            // The static call hands out no pointer to its box, so it is found as the active modal
            // widget.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box->grab().save(prefix + QStringLiteral("_notice.png"));
                std::printf("notice box: width %d, title \"%s\"\n", box->width(), qPrintable(box->windowTitle()));
                box->accept();
            }
        });
        // The first argument is the context the translation is looked up under. It has to match
        // the one in the translation file, or the English text comes back unchanged.
        QMessageBox::information(nullptr, QCoreApplication::translate("DaraveveVidaZod", "Notice"),
                                 QCoreApplication::translate("DaraveveVidaZod", "finished!"));
    }
    return 0;
}
