// The statistical figure window through a stand-in builder: construction and the
// settings' figure, the canvas with its menu and toolbar, the clipboard copies, the
// close question, and a figure written to a figure file and drawn again from it.
#include "statfixture.h"

#include "h5/h5.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/config/configparams.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::snsfig;
using namespace velmora::snsfig::test;

namespace {

// The settings' figure size for one test, put back afterwards.
struct SizeSettings {
    // Lays the given values over the live "matplotlib" section, so code that reads the settings
    // while this object exists sees them. The section must exist, since its pointer is
    // dereferenced straight away.
    explicit SizeSettings(const Record &values)
    {
        section = baseconfig().section(QStringLiteral("matplotlib"));
        saved = *section;
        for (const auto &[k, v] : values) section->insert(k, v);
    }
    // The whole section is written back, which also removes keys that were not there before.
    ~SizeSettings() { *section = saved; }
    Record *section;
    Record saved;
};

// Windows here are made with a bare new and go away through close(). The flag is set first because
// close() would otherwise ask in a modal box. The QPointer turns null if the window is already
// gone, and then nothing is done.
struct Closer {
    explicit Closer(Fig2DCoreSNS *w) : w(w) {}
    ~Closer()
    {
        if (w) {
            w->closewithoutconfirm = true;
            w->close();
        }
    }
    QPointer<Fig2DCoreSNS> w;
};

StandInBuilder *drawnWindow(const Value &answer = Record{{QStringLiteral("kind"), QStringLiteral("hist")}})
{
    auto *w = new StandInBuilder;
    w->answer = answer;
    w->_plot(vlmfig::BuilderData(twoColumnSheet()));
    return w;
}

} // namespace

TEST(StatFigureWindow, ConstructionItemInterfaceAndSettingsFigure)
{
    auto *w = new StandInBuilder;
    Closer guard(w);
    EXPECT_EQ(w->windowTitle(), "Form");
    EXPECT_TRUE(w->rootitem().isNull() && w->childitem().isNull() && w->itemname().isNull());
    // Item name and window title are separate: setting the first leaves the title at "Form".
    w->setItemname(QStringLiteral("fig7"));
    EXPECT_EQ(w->itemname().asString(), "fig7");
    EXPECT_EQ(w->windowTitle(), "Form");
    EXPECT_EQ(w->tag.at(QStringLiteral("figlabel")).asString(), "standin");
    EXPECT_FALSE(w->tag.at(QStringLiteral("fitenabled")).toBool());
    // The font embedding holds over any style or rc file.
    EXPECT_EQ(w->rcparams().get(QStringLiteral("pdf.fonttype")).toInt(), 42);
    EXPECT_EQ(w->rcparams().get(QStringLiteral("ps.fonttype")).toInt(), 42);
    EXPECT_EQ(w->rcparams().get(QStringLiteral("svg.fonttype")).asString(), "none");

    // Sizes as numbers or as texts give the same figure; a resolution must be whole.
    struct Case {
        Record values;
        bool ok;
    };
    const Case cases[] = {
        {Record{{QStringLiteral("figwidth"), 12}, {QStringLiteral("figheight"), 10}, {QStringLiteral("figdpi"), 100}}, true},
        {Record{{QStringLiteral("figwidth"), QStringLiteral("12")}, {QStringLiteral("figheight"), QStringLiteral("10")},
                {QStringLiteral("figdpi"), QStringLiteral("100")}},
         true},
        {Record{{QStringLiteral("figdpi"), QStringLiteral("100.0")}}, false},
        {Record{{QStringLiteral("figwidth"), QStringLiteral("wide")}}, false},
    };
    // One window serves all four cases, so createfig has to read the settings at each call and not
    // once at construction. A case that gives only one key leaves the others as the settings hold
    // them.
    for (const Case &c : cases) {
        SizeSettings settings(c.values);
        if (!c.ok) {
            EXPECT_THROW(w->createfig(), ValueError) << Value(c.values).repr().toStdString();
            continue;
        }
        const std::unique_ptr<plot::Figure> f = w->createfig();
        // The settings are in centimetres and the figure in inches: 12 / 2.54 is about 4.724 and
        // 10 / 2.54 about 3.937.
        EXPECT_NEAR(f->get_size_inches().first, 12 / 2.54, 1e-12);
        EXPECT_NEAR(f->get_size_inches().second, 10 / 2.54, 1e-12);
        EXPECT_EQ(f->get_dpi(), 100);
    }
    // The setup store exists only once the figure is drawn.
    EXPECT_THROW(w->addparm(QStringLiteral("x"), 1), TypeError);
}

// The main window's plot-style choice stores a list of one name; a window made after it
// takes that style (a name as the settings file first holds it works the same).
TEST(StatFigureWindow, TakesTheSettingsStyleAsANameOrAList)
{
    for (const Value &style : {Value("ggplot"), Value(List{Value("ggplot")})}) {
        // The style must be in the settings before the window is constructed, because nothing is
        // drawn here and rcparams is read straight after construction. The guard is declared
        // later, so the window closes before the settings are put back.
        SizeSettings settings(Record{{QStringLiteral("pltstyle"), style}});
        auto *w = new StandInBuilder;
        Closer guard(w);
        // This grey is the axes background of the ggplot style, so it shows that the style was
        // really applied.
        EXPECT_EQ(w->rcparams().text(QStringLiteral("axes.facecolor")), "#E5E5E5") << style.repr().toStdString();
        EXPECT_EQ(w->rcparams().get(QStringLiteral("pdf.fonttype")).toInt(), 42);
    }
}

TEST(StatFigureWindow, CancelledOptionsDrawNothingAndCloseWithoutAsking)
{
    auto *w = new StandInBuilder;
    QPointer<Fig2DCoreSNS> alive(w);
    QSignalSpy closed(w, &vlmfig::FigureDocument::closeSignal);
    // A try block is used because the message is checked as well as the type. The answer is left
    // null, so _plot throws before createfig, which is why drawparm and canvas are still null
    // afterwards.
    try {
        w->_plot(vlmfig::BuilderData(twoColumnSheet()));
        ADD_FAILURE() << "no error";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "Cancel plot");
    }
    EXPECT_TRUE(w->drawparm.isNull());
    EXPECT_EQ(w->canvas, nullptr);
    w->closewithoutconfirm = true;
    w->close();
    // A deferred delete normally waits for the event loop. Sending it by hand destroys the window
    // now, so the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(alive.isNull());
}

TEST(StatFigureWindow, CanvasMenuToolbarAndClipboard)
{
    StandInBuilder *w = drawnWindow();
    Closer guard(w);
    w->resize(300, 200);
    w->show();
    // The canvas keeps the figure's own pixel size inside the scroll area.
    EXPECT_EQ(w->qsa->widget(), w->canvas);
    EXPECT_FALSE(w->qsa->widgetResizable());
    // At 100 dots per inch, 12 cm is 472.44 pixels and 10 cm is 393.70, rounded to 472 and 394.
    // The window was made 300 by 200, so the canvas has not shrunk to fit it.
    EXPECT_EQ(w->canvas->size(), QSize(472, 394));
    const QStringList menu{"actioncopytoAi", "actioncopyasbitmap", "actionrefreash", "actionexportvlmfig"};
    const QStringList bar{"Home", "Back", "Forward", "Pan", "Zoom", "Subplots", "actionsave_figure", "actionautoscale"};
    // Four menu actions and eight toolbar actions make twelve, so an extra entry under another
    // name fails here.
    EXPECT_EQ(w->actioncontainer.size(), menu.size() + bar.size());
    QStringList shown;
    for (QAction *a : w->figmenu->actions()) shown << a->objectName();
    EXPECT_EQ(shown, menu);
    for (const QString &name : menu + bar) {
        QAction *a = w->actioncontainer.value(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->font().pointSize(), 10);
        EXPECT_EQ(a->toolTip(), a->text());
        EXPECT_TRUE(a->shortcut().isEmpty());
        // Compares two truths: a toolbar name must lead to the same QAction object in the toolbar,
        // and a menu name must not.
        EXPECT_EQ(bar.contains(name), w->toolbar->_actions.value(name) == a) << name.toStdString();
    }
    EXPECT_EQ(w->actioncontainer.value("actionrefreash")->text(), "refreash");
    EXPECT_FALSE(w->actioncontainer.value("actionrefreash")->icon().isNull());

    // A right click opens the menu unless pan or zoom is on.
    int opened = 0;
    // An open popup menu may hold up the click that opened it, so the closing is queued
    // beforehand. The 120 ms wait after each click outlasts the 50 ms timer, which has then run
    // even when no menu came up.
    auto closeMenu = [&opened] {
        QTimer::singleShot(50, [&opened] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                ++opened;
                m->close();
            }
        });
    };
    const QPoint mid(w->canvas->width() / 2, w->canvas->height() / 2);
    closeMenu();
    QTest::mouseClick(w->canvas, Qt::RightButton, {}, mid);
    QTest::qWait(120);
    EXPECT_EQ(opened, 1);
    QTest::mouseClick(w->canvas, Qt::LeftButton, {}, mid);
    w->actioncontainer.value("Pan")->trigger();
    EXPECT_TRUE(w->actioncontainer.value("Pan")->isChecked());
    closeMenu();
    QTest::mouseClick(w->canvas, Qt::RightButton, {}, mid);
    QTest::qWait(120);
    // Still 1: with Pan on, the second right click brought up no menu for the timer to count.
    EXPECT_EQ(opened, 1);
    w->actioncontainer.value("Pan")->trigger();

    w->actioncontainer.value("actioncopytoAi")->trigger();
    // Read before the next action, which replaces the clipboard's content with the bitmap.
    const QString svg = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(80).toStdString();
    w->actioncontainer.value("actioncopyasbitmap")->trigger();
    // 600 dots per inch of the figure as shown (its size follows the canvas's pixels).
    const QImage image = QGuiApplication::clipboard()->image();
    const auto [inW, inH] = w->fig()->get_size_inches();
    // A canvas of 472 by 394 pixels at 100 dots per inch is 4.72 by 3.94 inches, which gives an
    // image of 2832 by 2364.
    EXPECT_EQ(image.width(), int(std::lround(inW * 600)));
    EXPECT_EQ(image.height(), int(std::lround(inH * 600)));
    // The tolerance covers the rounding to whole pixels: 4.72 against 4.7244.
    EXPECT_NEAR(inW, 12 / 2.54, 0.01);
}

TEST(StatFigureWindow, CloseAsksAndNoKeepsTheWindow)
{
    StandInBuilder *w = drawnWindow();
    QPointer<Fig2DCoreSNS> alive(w);
    QSignalSpy closed(w, &vlmfig::FigureDocument::closeSignal);
    w->setWindowTitle(QStringLiteral("standin1"));
    w->show();
    // Queued before close(), which does not return until its modal question is answered.
    answerNextBox(QMessageBox::No);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->setupio(), nullptr);
    EXPECT_EQ(closed.count(), 0);
    answerNextBox(QMessageBox::Yes);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An ASSERT, because the next line reads the first recorded signal. Its second argument is the
    // window title.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(1).toString(), "standin1");
    EXPECT_TRUE(alive.isNull());
}

TEST(StatFigureWindow, FigureFileDrawsAgainWithoutTheDialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fig.vlmfig"));
    const Record options{{QStringLiteral("kind"), QStringLiteral("kde")}, {QStringLiteral("bins"), 12}};
    {
        StandInBuilder *w = drawnWindow(options);
        Closer guard(w);
        w->setWindowTitle(QStringLiteral("standin3"));
        w->info = Record{{QStringLiteral("itemname"), QStringLiteral("standin3")}};
        // A figure width changed by hand is kept by the file.
        w->fig()->set_size_inches(5, 4);
        // The store exists now that the figure is drawn. The parameters are taken after the
        // resize, so they hold the 5 by 4 inches.
        w->addparm(QStringLiteral("figureparam"), w->setupio()->getfigureparam());
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    const h5::Group g = hf.group(QStringLiteral("standin3"));
    EXPECT_EQ(g.attrs().readText(QStringLiteral("figtype")), "SNS_TEST");
    EXPECT_EQ(g.attrs().readText(QStringLiteral("figbackend")), "sns");
    EXPECT_EQ(g.attrs().readText(QStringLiteral("figobjtype")), "2D");
    // This builder's answer is null, so a dialog would raise the count and throw. Loading succeeds
    // only because drawparm is filled from the file before _plot tests it.
    auto *again = new StandInBuilder;
    Closer guard(again);
    again->loadfig(hf, g);
    EXPECT_EQ(again->dialogs, 0);
    EXPECT_EQ(again->drawparm, Value(options));
    // Five inches is the size set by hand; the settings alone would give about 4.72.
    EXPECT_NEAR(again->fig()->get_size_inches().first, 5, 1e-9);
    // The sheet comes back lettered, with the long names in its header.
    EXPECT_EQ(again->data.columns(), (QStringList{"current", "time"}));
    EXPECT_EQ(again->setupio()->parm.at(QStringLiteral("initdrawparm")), Value(options));

    // A group without its parameter record does not load.
    h5::File broken = h5::File::create(dir.filePath(QStringLiteral("broken.vlmfig")));
    const h5::Group bg = broken.root().createGroup(QStringLiteral("x"));
    // The sheet and its header are written, so the parameter record is what the load misses.
    writeframe(bg, QStringLiteral("data"), twoColumnSheet().data());
    writeframe(bg, QStringLiteral("htinfo"), twoColumnSheet().htinfo());
    auto *none = new StandInBuilder;
    Closer guard2(none);
    EXPECT_THROW(none->loadfig(broken, bg), KeyError);
    // The load fails before anything is drawn.
    EXPECT_EQ(none->canvas, nullptr);
}
