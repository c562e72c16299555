// Renders a figure window and its overlay dialogs for looking at them (under xvfb-run
// or the offscreen platform): figurewindow_preview <out-prefix> [--chinese [extra.qm]]
// [--theme <name>]
// writes <prefix>_window.png, <prefix>_canvas.png, <prefix>_text.png, <prefix>_note.png,
// <prefix>_font.png, <prefix>_save.png, <prefix>_export.png, <prefix>_line.png,
// <prefix>_slopeline.png, <prefix>_span.png, <prefix>_menu.png, <prefix>_treemenu.png,
// <prefix>_subplots.png, <prefix>_pantext.png (the screen with the text dialog that a
// double-click opens in Pan mode) and <prefix>_notwin.png (the message of a twin asked of
// a 3-D axes), <prefix>_polar.png (a polar axes with reference lines and spans).
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/inflineparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"

#include "plot/axes.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

using namespace velmora;
using namespace velmora::vlmfig;

// Builds one figure window filled with sample overlays, drives it and its dialogs as a user would,
// and saves a picture at each stop. The event loop is never started with exec(), so the code calls
// processEvents() by hand between showing a widget and grabbing it. The steps share the window w
// and build on each other: a mode switched on is switched off again before the next step, and w is
// closed before the separate 3-D window is made. Modal dialogs are answered by timers armed before
// the action that opens them.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QApplication takes argc by reference and removes the options it knows, such as -platform
    // offscreen, so this count and the argv positions below hold only the program's own arguments.
    // Exit code 2 means no prefix was given.
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    // installTranslator() does not take ownership, so both translators live in main's scope for as
    // long as the windows need them.
    QTranslator zh;
    // --chinese counts only directly after the prefix, while --theme is searched for in the whole
    // list.
    if (argc > 2 && QString::fromLatin1(argv[2]) == u"--chinese") {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
        else std::fprintf(stderr, "no Chinese translation\n");
        // Qt's own texts (the OK and Cancel of the button boxes) as the program shows them.
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    // A further translation file to look at texts before they reach the program's own.
    QTranslator extra;
    // argv[3] is tried whatever argv[2] is: with "out --theme dark" it is "dark". A load that
    // fails installs nothing. Qt asks the translator installed last first, so texts in this file
    // win over the Chinese ones.
    if (argc > 3 && extra.load(QString::fromLocal8Bit(argv[3]))) app.installTranslator(&extra);
    // --theme <name> anywhere after the prefix: the window in that theme.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        // A --theme with no name after it is ignored. The name is stored before readstyle() is
        // called, and the sheet is set before the first window exists.
        vlmtheme().style = app.arguments()[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("Graph1"));
    w->setgrid(1, 2);
    for (int c = 0; c < 2; ++c) {
        // The numbers are row start and stop, then column start and stop, with the stop left out:
        // c = 1 gives row 0, column 1 of the 1 x 2 grid.
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
        ax->plot({0, 1, 2, 3, 4}, {0, 1, 4, 9, 16}, {}, {});
    }
    // addtwinax() takes no axes name and works on the node selected in the tree. With nothing
    // selected it would add no twin.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    w->addtwinax(QStringLiteral("x"));
    w->addtext(Record{{"model", "annotation"},
                      {"value", Record{{"text", "Peak"}, {"xy", List{0.25, 0.7}}, {"color", "black"}}}},
               QStringLiteral("ax0"));
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}},
                  QStringLiteral("ax1"));
    // The band from x = 1.0 to 1.5 ends left of the line at x = 2.0, so both can be told apart in
    // the picture.
    w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 1.5}, {"ymin", 0.0}, {"ymax", 1.0}, {"alpha", 0.3}},
                  QStringLiteral("ax1"));
    // A slope line in axes fraction through the middle of ax0, and a figure text.
    w->addinfline(Record{{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"}, {"xy1", List{0.5, 0.5}}, {"slope", 0.5}},
                  QStringLiteral("ax0"));
    // No axes name is passed: a record with model "text" belongs to the figure, and its xy is a
    // fraction of the figure, here near the top edge. The "annotation" above belongs to ax0.
    w->addtext(Record{{"model", "text"},
                      {"value", Record{{"text", "Figure text"}, {"xy", List{0.4, 0.93}}, {"color", "black"}}}});
    w->expandall();
    w->resize(820, 560);
    w->show();
    // show() leaves layout and painting to events. They run first, then the canvas is repainted at
    // its final size, and only then is the window grabbed.
    app.processEvents();
    w->canvas()->repaint();
    app.processEvents();
    w->grab().save(prefix + QStringLiteral("_window.png"));

    // A polar axes with the four reference overlays: <prefix>_polar.png.
    {
        auto *p = new Fig2DCore;
        p->setWindowTitle(QStringLiteral("Graph2"));
        const auto grid = p->setgrid(1, 1);
        // This axes is made on the figure directly, so the window does not know it until addaxs()
        // registers it as "pax", the name the overlay calls below look it up by.
        plot::Axes *ax = p->fig()->add_subplot(grid->span(0, 1, 0, 1), {{"projection", "polar"}});
        // The same cell is written two ways: span(0, 1, 0, 1) above leaves out its stops, while
        // row {0, 0} and col {0, 0} name the first and last index.
        p->addaxs(ax, QStringLiteral("pax"), QStringLiteral("polar"),
                  Record{{"row", List{0, 0}}, {"col", List{0, 0}}});
        ax->plot({0, 1, 2, 3, 4, 5, 6}, {1, 2, 1.5, 3, 2.5, 2, 1}, {}, {});
        ax->set_xlabel(QStringLiteral("angle"));
        ax->set_ylabel(QStringLiteral("radius"));
        // On polar axes x is the angle and y the radius, so the HLine keeps the radius 2.0 and the
        // VLine below keeps the angle 1.0.
        p->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}},
                      QStringLiteral("pax"));
        p->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C2"}},
                      QStringLiteral("pax"));
        p->addinfspan(Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 0.25}, {"ymin", 0.5}, {"ymax", 1.0}, {"alpha", 0.3}},
                      QStringLiteral("pax"));
        p->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 3.5}, {"xmax", 4.2}, {"ymin", 0.0}, {"ymax", 1.0}, {"alpha", 0.3}},
                      QStringLiteral("pax"));
        p->expandall();
        p->resize(820, 560);
        p->show();
        app.processEvents();
        p->canvas()->repaint();
        app.processEvents();
        p->grab().save(prefix + QStringLiteral("_polar.png"));
        // Hidden so that it does not stand in the picture of the whole screen taken later.
        p->hide();
    }

    // Zoom on, a rectangle dragged from the middle of ax1 past its top right corner:
    // the band stops at the axes' box.
    {
        w->actioncontainer.value(QStringLiteral("Zoom"))->trigger();
        const plot::Bbox b = w->setupio().axes(QStringLiteral("ax1"))->bbox();
        // The axes' box is in figure pixels with y growing upwards. to_widget() turns such a point
        // into widget coordinates, which mouse events need.
        const QPoint from = w->canvas()->to_widget(QPointF((b.xmin() + b.xmax()) / 2, (b.ymin() + b.ymax()) / 2)).toPoint();
        const QPoint past = w->canvas()->to_widget(QPointF(b.xmax() + 40, b.ymax() + 30)).toPoint();
        QMouseEvent press(QEvent::MouseButtonPress, from, w->canvas()->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w->canvas(), &press);
        // A move has no button that caused it, hence NoButton, but the held buttons must include
        // the left one for it to count as a drag.
        QMouseEvent move(QEvent::MouseMove, past, w->canvas()->mapToGlobal(past), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w->canvas(), &move);
        app.processEvents();
        // Grabbed before the release, since the band is there only while the drag lasts.
        w->grab().save(prefix + QStringLiteral("_zoomband.png"));
        QMouseEvent release(QEvent::MouseButtonRelease, past, w->canvas()->mapToGlobal(past), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(w->canvas(), &release);
        // The release has zoomed ax1, so Home brings the first view back. The second trigger of
        // the checkable Zoom action turns the mode off.
        w->actioncontainer.value(QStringLiteral("Home"))->trigger();
        w->actioncontainer.value(QStringLiteral("Zoom"))->trigger();
        app.processEvents();
    }

    // With Pan on, a double-click on the canvas opens the text dialog over the window.
    w->actioncontainer.value(QStringLiteral("Pan"))->trigger();
    // Armed before the double-click because a modal dialog can hold the caller in its own event
    // loop, where this timer still fires. The 200 ms let the dialog paint first.
    QTimer::singleShot(200, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(prefix + QStringLiteral("_pantext.png"));
            // Closed even when there is no screen to grab, or the modal dialog would stay in the
            // way of the steps below.
            dialog->close();
        }
    });
    {
        QWidget *canvas = w->canvas();
        const QPointF at(canvas->width() * 0.3, canvas->height() * 0.5);
        const QPointF global = canvas->mapToGlobal(at);
        // Qt reports a double-click as press, release, double-click, release: the second press
        // arrives as MouseButtonDblClick. The left button therefore counts as held for the first
        // and third event only.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(canvas, &e);
        }
        // Each wait is bounded: 50 turns of 10 ms make about 500 ms, longer than the timer's 200
        // ms, and a dialog that never comes does not hang the program.
        for (int i = 0; i < 50 && !QApplication::activeModalWidget(); ++i) {
            app.processEvents();
            QThread::msleep(10);
        }
        for (int i = 0; i < 50 && QApplication::activeModalWidget(); ++i) {
            app.processEvents();
            QThread::msleep(10);
        }
    }
    w->actioncontainer.value(QStringLiteral("Pan"))->trigger();

    Record textparm{{"model", Value()}, {"eventsite", List{0.3, 0.6}}};
    figureeditwidget::MpltextEditer text(textparm);
    // show() returns at once, unlike exec(), so main can go on to change the dialog and grab it
    // again. The dialogs from here to span live on the stack and stay open until main returns.
    text.show();
    app.processEvents();
    text.grab().save(prefix + QStringLiteral("_text.png"));
    text.rbnote->click();
    text.checkBox->setChecked(true);
    app.processEvents();
    text.grab().save(prefix + QStringLiteral("_note.png"));
    Record font{{"family", "DejaVu Sans"}, {"style", "italic"}, {"weight", "bold"}, {"size", 12}};
    figureeditwidget::MplFont chooser(font);
    chooser.show();
    app.processEvents();
    chooser.grab().save(prefix + QStringLiteral("_font.png"));
    figureeditwidget::FigureStore store;
    store.init(QStringLiteral("Graph1"), QStringLiteral("/home/user/figures"));
    store.show();
    app.processEvents();
    store.grab().save(prefix + QStringLiteral("_save.png"));
    figureeditwidget::FigureExport exporter(QStringLiteral("/home/user/figures"));
    exporter.show();
    app.processEvents();
    exporter.grab().save(prefix + QStringLiteral("_export.png"));
    figureeditwidget::InfinityLineparm line(nullptr);
    line.show();
    app.processEvents();
    line.grab().save(prefix + QStringLiteral("_line.png"));
    // The same dialog is switched to another line type and then to another entry of comboBox_by
    // for a second picture.
    line.comboBox_linetype->setCurrentIndex(2);
    line.comboBox_by->setCurrentIndex(1);
    app.processEvents();
    line.grab().save(prefix + QStringLiteral("_slopeline.png"));
    figureeditwidget::InfinitySpanparm span(nullptr);
    span.show();
    app.processEvents();
    span.grab().save(prefix + QStringLiteral("_span.png"));

    // Set only now, so the title is missing from _window.png but is on the figure when the canvas
    // setter opens.
    w->fig()->suptitle(QStringLiteral("Runs"), Record{});
    if (auto *setter = w->opencanvassetter()) {
        app.processEvents();
        setter->grab().save(prefix + QStringLiteral("_canvas.png"));
        setter->close();
        app.processEvents();
    }

    // popup() returns while the menu is open, which exec() would not, and it takes screen
    // coordinates. The menu is hidden before the next one opens because an open popup holds mouse
    // and keyboard.
    w->figmenu->popup(w->mapToGlobal(QPoint(300, 200)));
    app.processEvents();
    w->figmenu->grab().save(prefix + QStringLiteral("_menu.png"));
    w->figmenu->hide();
    w->treemenu->popup(w->mapToGlobal(QPoint(50, 100)));
    app.processEvents();
    w->treemenu->grab().save(prefix + QStringLiteral("_treemenu.png"));
    w->treemenu->hide();
    // The toolbar's "Configure subplot".
    w->actioncontainer.value(QStringLiteral("Subplots"))->trigger();
    app.processEvents();
    // The dialog is found as a child of the toolbar. If there is none, no picture is written.
    if (QDialog *subplots = w->toolbar()->findChild<QDialog *>()) {
        subplots->grab().save(prefix + QStringLiteral("_subplots.png"));
        subplots->close();
    }
    // Without this flag close() asks for confirmation in a modal box, and nothing here would
    // answer it.
    w->closewithoutconfirm = true;
    w->close();
    app.processEvents();

    // A twin asked of a 3-D axes: the message it gives.
    auto *w3 = new velmora::vlmfig::Fig2DCore;
    w3->setgrid(1, 1);
    w3->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1, QStringLiteral("3d"));
    w3->resize(900, 600);
    w3->show();
    // The twin action needs a selected axes: without one it does nothing and no message box
    // appears.
    w3->figtree->setCurrentItem(w3->mapobjtoitem(QStringLiteral("ax0")));
    // Armed before the trigger, which returns only once the message box is closed.
    QTimer::singleShot(50, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->grab().save(prefix + QStringLiteral("_notwin.png"));
            // Ends the box's event loop, so that trigger() below can return.
            box->accept();
        }
    });
    w3->actioncontainer.value(QStringLiteral("actiontwinxaxis"))->trigger();
    w3->closewithoutconfirm = true;
    w3->close();
    app.processEvents();
    return 0;
}
