// The figure window driven as a user drives it: the tree, twin axes, texts, notes,
// lines and spans added and dragged on the canvas, elements dragged between axes and
// windows, the clipboards and the setup copy.
#include "figfixture.h"
#include "testutil.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/inflineparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"
#include "velmora/config/globalparam.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "core/errors.h"
#include "core/meminfo.h"

#include "plot/axes3d.h"
#include "plot/image.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/rcparams.h"
#include "plot/text.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QXmlStreamReader>

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;
using TextDialog = velmora::figureeditwidget::MpltextEditer;

namespace {

// Answers the next modal dialog of type D with fill(dialog) and OK; waits for it to
// come up (a dialog that never comes is a failure, not a hang: it is then closed by
// whoever comes instead).
template <class D>
void answerNextDialog(std::function<void(D *)> fill, bool ok = true)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fill, ok] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            timer->stop();
            timer->deleteLater();
            fill(d);
            if (ok) d->accept();
            else d->reject();
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog came up";
            if (auto *other = qobject_cast<QDialog *>(modal)) other->reject();
        }
    });
    timer->start(5);
}


// Answers the next message box with the button; its text comes back.
std::shared_ptr<QString> answerNextBox(QMessageBox::StandardButton button)
{
    auto text = std::make_shared<QString>();
    QTimer::singleShot(0, [text, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            if (QAbstractButton *b = box->button(button)) b->click();
            else box->close();
        }
    });
    return text;
}

} // namespace

TEST(FigureWindow, TreeFollowsTheRegistryAndATwinJoinsTheSelectedAxes)
{
    FigureGuard w(newFigure());
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "  ax1"}));

    // Nothing selected, or the "Figure" node: no axes to act on; the twin and the two
    // deletes do nothing, without a word.
    for (QTreeWidgetItem *node : {static_cast<QTreeWidgetItem *>(nullptr), w->figtree->topLevelItem(0)}) {
        w->figtree->setCurrentItem(node);
        for (const char *name : {"actiontwinxaxis", "actiondeleteartist", "actiondeleteaxes"})
            w->actioncontainer.value(name)->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "  ax1"}));
    }
    EXPECT_FALSE(w->addtwinax("x"));
    // An axes node selected: "delete artist" has no element to delete.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    w->actioncontainer.value("actiondeleteartist")->trigger();
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "  ax1"}));

    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax1")));
    EXPECT_EQ(w->getcurrentTreeSelected(), (TreeSelection{QStringLiteral("Figure"), QStringLiteral("ax1")}));
    w->actioncontainer.value("actiontwinxaxis")->trigger();
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "  ax1", "  ax1_twinx"}));
    plot::Axes *twin = w->setupio().axes("ax1_twinx");
    EXPECT_EQ(twin->shared_x(), w->setupio().axes("ax1"));
    EXPECT_EQ(w->setupio().twinedax(twin), std::make_pair(QStringLiteral("ax1"), QStringLiteral("x")));
    EXPECT_EQ(w->figtree->currentItem(), w->mapobjtoitem(QStringLiteral("ax1_twinx")));

    // An element under an axes: the selection names the axes and the element.
    const QString line = w->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "    infline1", "  ax1", "  ax1_twinx"}));
    EXPECT_EQ(w->getcurrentTreeSelected(), (TreeSelection{QStringLiteral("ax0"), line}));

    // Deleting the element, then the base axes takes its twin with it.
    w->actioncontainer.value("actiondeleteartist")->trigger();
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{});
    w->deleteaxes("ax1");
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0"}));
    EXPECT_THROW(w->deleteaxes("ax0"), ValueError);
}

namespace {

// Every node with whether it is unfolded, and the current one.
QStringList treeState(const QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        out << QStringLiteral("%1%2%3").arg((*it)->text(0), (*it)->isExpanded() ? "+" : "", *it == tree->currentItem() ? "*" : "");
    return out;
}

} // namespace

// An element registered adds its node to the tree (the tree made anew at every element
// froze the window for minutes over a figure of a few thousand series); the tree is
// the one a rebuild from the registry gives, nodes, folds and current node alike.
TEST(FigureWindow, AnElementRegisteredLeavesTheTreeARebuildWouldGive)
{
    FigureGuard w(newFigure());
    w->figtree->expandAll();   // folds a rebuild would not keep
    int madeAnew = 0;   // the tree emptied, as a rebuild does
    QObject counting;   // goes before the count: the window's tree outlives the test
    QObject::connect(w->figtree->model(), &QAbstractItemModel::modelReset, &counting, [&madeAnew] { ++madeAnew; });
    QObject::connect(w->figtree->model(), &QAbstractItemModel::rowsRemoved, &counting, [&madeAnew] { ++madeAnew; });
    const std::vector<std::pair<QString, double>> steps{{"ax0", 1}, {"ax1", 2}, {"ax1", 3}, {"ax0", 4}, {"ax1", 5}};
    for (const auto &[axes, pos] : steps) {
        madeAnew = 0;
        const QString name = w->addinfline(Record{{"linetype", "HLine"}, {"pos", pos}, {"min", 0.0}, {"max", 1.0}}, axes);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_EQ(madeAnew, 0) << name.toStdString();
        const QStringList appended = treeState(w->figtree);
        EXPECT_EQ(w->getcurrentTreeSelected(), (TreeSelection{axes, name}));
        w->treeupdate();
        w->figtree->setCurrentItem(w->mapobjtoitem(axes, name));
        EXPECT_EQ(appended, treeState(w->figtree)) << name.toStdString();
    }
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{"Figure", "  ax0", "    infline1", "    infline4", "  ax1", "    infline2",
                                                  "    infline3", "    infline5"}));
}

TEST(FigureWindow, DeletingAnAxesTakesTheTwinsOfItsTwinsWithIt)
{
    // ax0 twinned, that twin twinned again: the tree, the registry and the figure keep
    // listing the same axes whichever of them goes, and no twin is left naming a
    // partner that is gone (a figure file of such a twin does not read back).
    const struct {
        const char *deleted;
        QStringList left;
    } cases[] = {
        {"ax0", {"Figure", "  ax1"}},
        {"ax0_twinx", {"Figure", "  ax0", "  ax1"}},
        {"ax0_twinx_twiny", {"Figure", "  ax0", "  ax1", "  ax0_twinx"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deleted);
        FigureGuard w(newFigure());
        w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
        w->addtwinax("x");
        w->addtwinax("y");   // the new twin is selected: a twin of the twin
        ASSERT_EQ(w->setupio().twinedax(w->setupio().axes("ax0_twinx_twiny")),
                  std::make_pair(QStringLiteral("ax0_twinx"), QStringLiteral("y")));
        w->deleteaxes(c.deleted);
        EXPECT_EQ(treeTexts(w->figtree), c.left);
        EXPECT_EQ(w->fig()->get_axes().size(), w->setupio().axcount());
        QStringList names;
        for (const auto &[name, ax] : w->setupio().axs()) names << name;
        for (const auto &[name, ax] : w->setupio().axs())
            if (const auto tw = w->setupio().twinedax(ax)) {
                EXPECT_TRUE(names.contains(tw->first)) << name.toStdString();
            }
    }
}

TEST(FigureWindow, ATwinIsRefusedOnA3DOrPolarAxesAndWhereOneIsThere)
{
    // A second twin of the same kind was made (under a second name), a polar axes took
    // one, and a 3-D axes was refused in words of its own.
    struct Case {
        const char *what;
        const char *axtype;
        const char *action;
        bool twinFirst;   // the same twin made once before
        const char *title, *text;
    };
    const Case cases[] = {
        {"3-D, x", "3d", "actiontwinxaxis", false, "Error", "This type axes don't support twin axis!"},
        {"3-D, y", "3d", "actiontwinyaxis", false, "Error", "This type axes don't support twin axis!"},
        {"polar, x", "polar", "actiontwinxaxis", false, "Error", "This type axes don't support twin axis!"},
        {"polar, y", "polar", "actiontwinyaxis", false, "Error", "This type axes don't support twin axis!"},
        {"x twice", "default", "actiontwinxaxis", true, "Waraing", "It seems have already a twinx exist"},
        {"y twice", "default", "actiontwinyaxis", true, "Waraing", "It seems have already a twiny exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *w = new Fig2DCore;
        auto gs = w->setgrid(1, 2);
        const QString type = QString::fromLatin1(c.axtype);
        plot::Axes *ax = w->fig()->add_subplot(gs->span(0, 1, 0, 1),
                                               type == "default" ? Record{} : Record{{"projection", type}});
        w->addaxs(ax, "ax0", type, Record{{"row", List{0, 0}}, {"col", List{0, 0}}});
        w->addsubplot("ax1", 0, 1, 1, 2);
        w->show();
        FigureGuard g(w);
        if (c.twinFirst) {
            w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
            w->actioncontainer.value(c.action)->trigger();
        }
        const QStringList tree = treeTexts(w->figtree);
        const size_t axes = w->fig()->get_axes().size();
        w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
        auto title = std::make_shared<QString>();
        QTimer::singleShot(0, [title] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                *title = box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        w->actioncontainer.value(c.action)->trigger();
        EXPECT_EQ(*title, QStringLiteral("%1|%2").arg(c.title, c.text));
        EXPECT_EQ(treeTexts(w->figtree), tree);
        EXPECT_EQ(w->fig()->get_axes().size(), axes);
        // The plain axes beside it still takes one, and after the x twin so does the y twin.
        w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax1")));
        w->actioncontainer.value(c.action)->trigger();
        EXPECT_EQ(w->fig()->get_axes().size(), axes + 1);
        if (c.twinFirst && std::string(c.action) == "actiontwinxaxis") {
            w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
            w->actioncontainer.value("actiontwinyaxis")->trigger();
            EXPECT_TRUE(w->mapobjtoitem(QStringLiteral("ax0_twiny")));
        }
    }
}

TEST(FigureWindow, TextsAndNotesComeFromTheDialogAndFollowTheMouse)
{
    FigureGuard w(newFigure());
    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->rbnote->setChecked(true);
        d->lineEdittext->setText("Peak");
        d->textX->setValue(1.0);   // the point the arrow shows, in data
        d->textY->setValue(4.0);
        d->arrowX->setValue(0.2);  // the text, in axes fraction
        d->arrowY->setValue(0.6);
    });
    doubleClickEmptyCanvas(*w, QStringLiteral("ax0"));
    ASSERT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"note0"});
    VlmArtistPtr note = w->element("ax0", "note0");
    auto *drawn = dynamic_cast<plot::Annotation *>(note->drawn());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->get_text(), "Peak");
    EXPECT_EQ(drawn->attrs().value("vlmlabel").asString(), "note0");
    EXPECT_EQ(drawn->get_textcoords(), "axes fraction");
    EXPECT_EQ(drawn->get_xy().x, 1.0);

    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->rbtext->setChecked(true);
        d->lineEdittext->setText("Title text");
        d->textX->setValue(0.5);
        d->textY->setValue(0.95);
    });
    doubleClickEmptyCanvas(*w);
    ASSERT_EQ(w->setupio().text().size(), 1u);
    EXPECT_EQ(w->figuretext("text0")->plotparm().at("value").toRecord().at("text").asString(), "Title text");

    // Drag the note: its text follows the pointer in axes fraction, the arrow keeps its point.
    w->canvas()->draw();
    plot::Axes *ax0 = w->setupio().axes("ax0");
    auto atAxes = [&](double fx, double fy) {
        const plot::Point p = ax0->transAxes()->transform(plot::Point{fx, fy});
        return at(*w, p.x, p.y);
    };
    drag(w->canvas(), atAxes(0.2, 0.6) + QPoint(4, 0), atAxes(0.4, 0.3));
    const Record nv = note->plotparm().at("value").toRecord();
    const List xytext = nv.at("xytext").toList();
    EXPECT_NEAR(xytext[0].toDouble(), 0.4, 0.02);
    EXPECT_NEAR(xytext[1].toDouble(), 0.3, 0.02);
    EXPECT_EQ(nv.at("xy").toList(), (List{1.0, 4.0}));
    EXPECT_EQ(w->dragged(), nullptr);
    EXPECT_NEAR(drawn->get_xyann().x, 0.4, 0.02);

    // The figure text is dragged the same way.
    w->canvas()->draw();
    drag(w->canvas(), atFraction(*w, 0.5, 0.95) + QPoint(6, -4), atFraction(*w, 0.1, 0.9) + QPoint(6, -4));
    const List txy = w->figuretext("text0")->plotparm().at("value").toRecord().at("xy").toList();
    // The text's anchor goes to the pointer (6 and 4 pixels off the anchor aimed at).
    EXPECT_NEAR(txy[0].toDouble(), 0.1, 0.02);
    EXPECT_NEAR(txy[1].toDouble(), 0.9, 0.02);

    // A note asked for outside every axes is dropped, without a word.
    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->rbnote->setChecked(true);
        d->lineEdittext->setText("nowhere");
    });
    doubleClickEmptyCanvas(*w);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"note0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A cancelled dialog adds nothing.
    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->lineEdittext->setText("never added");
    }, false);
    doubleClickEmptyCanvas(*w);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"note0"});
}

TEST(FigureWindow, ANoteFromTheDialogShowsWhereverItsArrowPoints)
{
    // The dialog starts the arrow's point (in data) at the clicked figure fraction, which
    // lies outside axes whose limits do not hold it: the note still shows, its text in
    // the axes, and can be picked; the arrow reaching far out leaves the layout alone.
    FigureGuard w(newFigure());
    plot::Axes *ax0 = w->setupio().axes("ax0");
    ax0->set_xlim(100, 200);
    ax0->set_ylim(-2000, -1000);
    w->canvas()->draw();
    const QImage before = w->fig()->render_image();
    const plot::Bbox box0 = ax0->bbox();
    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->rbnote->setChecked(true);
        d->lineEdittext->setText("Far");
    });
    doubleClickEmptyCanvas(*w, QStringLiteral("ax0"));
    ASSERT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"note0"});
    w->canvas()->draw();
    EXPECT_EQ(ax0->bbox(), box0);
    const QImage after = w->fig()->render_image();
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 50);
    // A click on the text picks the note, which Delete then removes.
    auto *drawn = dynamic_cast<plot::Annotation *>(w->element("ax0", "note0")->drawn());
    ASSERT_NE(drawn, nullptr);
    ASSERT_FALSE(drawn->get_window_extent().is_null());
    const plot::Point anchor = drawn->xy_display();   // the text's left end, centred
    const QPoint p = at(*w, anchor.x + 8, anchor.y);
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, p);
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{});
}

TEST(FigureWindow, LinesAndSpansAreDraggedAlongTheirAxis)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    ax->set_ylim(0, 10);

    answerNextDialog<figureeditwidget::InfinityLineparm>([](figureeditwidget::InfinityLineparm *d) {
        d->comboBox_linetype->setCurrentIndex(0);   // vertical
        d->parmpos->setValue(2.0);
    });
    // Outside every axes the menu's "Add infinity line" asks nothing and adds nothing.
    pointTo(*w, atFraction(*w, 0.5, 0.03));
    w->actioncontainer.value("actionaddinfline")->trigger();
    EXPECT_TRUE(w->setupio().ax_artistlist("ax0").isEmpty());
    // The line goes to the axes under the pointer.
    pointTo(*w, atData(*w, ax, 8.0, 8.0));
    w->actioncontainer.value("actionaddinfline")->trigger();
    const QString span = w->addinfspan(Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 6.0}, {"ymax", 8.0},
                                              {"alpha", 0.3}},
                                       QStringLiteral("ax0"));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"infline1", span}));

    w->canvas()->draw();
    drag(w->canvas(), atData(*w, ax, 2.0, 3.0), atData(*w, ax, 5.0, 4.0));
    const Record line = w->element("ax0", "infline1")->plotparm();
    EXPECT_NEAR(line.at("pos").toDouble(), 5.0, 0.1);
    EXPECT_EQ(line.at("linetype").asString(), "VLine");

    // The span keeps its height and is centred on the pointer.
    w->canvas()->draw();
    drag(w->canvas(), atData(*w, ax, 8.0, 7.0), atData(*w, ax, 8.0, 3.0));
    const Record s = w->element("ax0", span)->plotparm();
    EXPECT_NEAR(s.at("ymax").toDouble() - s.at("ymin").toDouble(), 2.0, 1e-9);
    EXPECT_NEAR((s.at("ymax").toDouble() + s.at("ymin").toDouble()) / 2, 3.0, 0.1);
    EXPECT_EQ(w->element("ax0", span)->drawn()->attrs().value("vlmlabel").asString(), span);

    // A bad record changes nothing and is refused.
    EXPECT_THROW(w->addinfline(Record{{"linetype", "Diagonal"}, {"pos", 1.0}}, QStringLiteral("ax0")), ValueError);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0").size(), 2);
}

TEST(FigureWindow, AnElementIsCopiedToAnotherAxesAndToAnotherWindowThatOutlivesItsSource)
{
    FigureGuard a(newFigure("a"));
    const QString span = a->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}},
                                       QStringLiteral("ax0"));
    // Within the window, onto ax1.
    a->copyartist(TreeSelection{QStringLiteral("ax0"), span});
    a->pasteartist(TreeSelection{QStringLiteral("Figure"), QStringLiteral("ax1")});
    EXPECT_EQ(a->setupio().ax_artistlist("ax1"), QStringList{span});
    EXPECT_FALSE(copyobject().hasCopyfunc());
    EXPECT_TRUE(a->element("ax1", span)->plotparm().identical(a->element("ax0", span)->plotparm()));
    EXPECT_NE(a->element("ax1", span)->drawn(), a->element("ax0", span)->drawn());

    // Onto another window, after the source window closed.
    FigureGuard b(newFigure("b"));
    a->copyartist(TreeSelection{QStringLiteral("ax0"), span});
    const Record parm = a->element("ax0", span)->plotparm();
    a->closewithoutconfirm = true;
    a->close();
    QApplication::processEvents();
    b->pasteartist(TreeSelection{QStringLiteral("ax1"), std::nullopt});
    ASSERT_EQ(b->setupio().ax_artistlist("ax1"), QStringList{span});
    EXPECT_TRUE(b->element("ax1", span)->plotparm().identical(parm));
    EXPECT_EQ(b->element("ax1", span)->drawn()->axes(), b->setupio().axes("ax1"));

    // A paste without a copied element, or onto nothing, does nothing.
    b->pasteartist(TreeSelection{QStringLiteral("ax0"), std::nullopt});
    EXPECT_EQ(b->setupio().ax_artistlist("ax0"), QStringList{});
}

TEST(FigureWindow, TheClipboardGetsParsableSvgAndA600DpiImage)
{
    FigureGuard w(newFigure());
    w->addtext(noteRecord(0.3, 0.5, "Label & <b>"), QStringLiteral("ax0"));
    std::unique_ptr<QMimeData> mime(w->figureMimeData());
    ASSERT_TRUE(mime->hasFormat("image/svg+xml"));
    const QByteArray svg = mime->data("image/svg+xml");
    QXmlStreamReader xml(svg);
    bool rootIsSvg = false, textKept = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"svg") rootIsSvg = true;
        if (xml.isCharacters() && xml.text().contains(u"Label & <b>")) textKept = true;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(rootIsSvg);
    EXPECT_TRUE(textKept);   // texts stay texts
    EXPECT_TRUE(QSvgRenderer(svg).isValid());

    const auto [win, hin] = w->fig()->get_size_inches();
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    EXPECT_EQ(image.width(), qRound(win * 600));
    EXPECT_EQ(image.height(), qRound(hin * 600));

    w->actioncontainer.value("actioncopytoAi")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));
    w->actioncontainer.value("actioncopyasbitmap")->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().width(), qRound(win * 600));
}

TEST(FigureWindow, ABitmapCopyLargerThanTheMemoryFreeIsRefusedInWords)
{
    // Near the largest figure, 600 dpi asks for an image of many gigabytes: the system
    // granted it and ended the program once its pixels were written.
    FigureGuard w(newFigure());
    w->fig()->set_size_inches(109, 109);   // 65400 x 65400 pixels at 600 dpi, 17 GB
    const double bytes = 65400.0 * 65400.0 * 4;
    const double free = availableMemory();
    // Only where the image is plainly more than the memory free: elsewhere it could be made.
    if (free < 0 || free > 0.8 * bytes) GTEST_SKIP() << "the memory free now would hold the image";
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    const auto text = answerNextBox(QMessageBox::Ok);
    w->actioncontainer.value("actioncopyasbitmap")->trigger();
    EXPECT_TRUE(text->contains(QStringLiteral("Not enough memory for an image of 65400x65400 pixels"))) << text->toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(FigureWindow, ABitmapCopyTooLargeIsRefusedInTheProgramsLanguage)
{
    FigureGuard w(newFigure());
    w->fig()->set_size_inches(1e6, 0.5);   // 600000000 x 300 pixels at 600 dpi
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QCoreApplication::installTranslator(&zh);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    const auto text = answerNextBox(QMessageBox::Ok);
    w->actioncontainer.value("actioncopyasbitmap")->trigger();
    QCoreApplication::removeTranslator(&zh);
    const QString said =
        zh.translate("FigureStore", "Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.")
            .arg(QStringLiteral("600000000"), QStringLiteral("300"));
    ASSERT_FALSE(said.startsWith(u"Image size"));
    EXPECT_TRUE(text->contains(said)) << text->toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(FigureWindow, ASetupCopiedIsPastedAfterItsWindowClosed)
{
    // Nothing copied yet: "paste all setup" says so and changes nothing.
    glfigureparam().clear();
    {
        FigureGuard none(newFigure("none"));
        const auto said = answerNextBox(QMessageBox::Yes);
        none->actioncontainer.value("actionpasteallsetup")->trigger();
        EXPECT_EQ(*said, "Not parm have in copy.");
    }
    FigureGuard a(newFigure("a"));
    a->setupio().axes("ax0")->set_xlim(-3, 3);
    a->setupio().axes("ax0")->set_title("Copied");
    a->setupio().addaxparm(a->setupio().axes("ax0"));
    a->setupio().addaxparm(a->setupio().axes("ax1"));
    a->actioncontainer.value("actioncopyallfigureparam")->trigger();
    a->closewithoutconfirm = true;
    a->close();
    QApplication::processEvents();

    FigureGuard b(newFigure("b"));
    EXPECT_TRUE(b->pastesetup());
    EXPECT_EQ(b->setupio().axes("ax0")->get_title(), "Copied");
    EXPECT_DOUBLE_EQ(b->setupio().axes("ax0")->get_xlim().first, -3);

    // A figure of another number of axes keeps its setup; nothing is said.
    FigureGuard c(newFigure("c"));
    c->figtree->setCurrentItem(c->mapobjtoitem(QStringLiteral("ax0")));
    c->addtwinax("x");
    EXPECT_FALSE(c->pastesetup());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(c->setupio().axes("ax0")->get_title(), "Copied");
}

TEST(FigureWindow, ClosingAsksUnlessToldAndSignalsOnce)
{
    auto *w = newFigure();
    QPointer<Fig2DCore> guard(w);
    int signals_ = 0;
    QObject::connect(w, &Fig2DCore::closeSignal, [&](const Record &, const QString &title) {
        ++signals_;
        EXPECT_EQ(title, "figure1");
    });
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Delete the current figure!");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(signals_, 0);
    EXPECT_TRUE(w->isVisible());
    w->closeWindow(true);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(signals_, 1);
    EXPECT_TRUE(guard.isNull());
}

TEST(FigureWindow, AnElementDroppedOnAnotherWindowsTreeIsCopiedThere)
{
    FigureGuard a(newFigure("a"));
    FigureGuard b(newFigure("b"));
    const QString line = a->addinfline(Record{{"linetype", "HLine"}, {"pos", 4.0}, {"min", 0.0}, {"max", 1.0}},
                                       QStringLiteral("ax0"));
    // The drag's start puts a copy into the element clipboard; the drop on b's ax1 node
    // draws it there.
    a->copyartist(a->getcurrentTreeSelected());
    b->expandall();
    QTreeWidgetItem *target = b->mapobjtoitem(QStringLiteral("ax1"));
    const QPoint pos = b->figtree->visualItemRect(target).center();
    QMimeData mime;
    mime.setData("application/x-velmora-figure-element", ("ax0," + line).toUtf8());
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(b->figtree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    {
        // A drop that comes from no figure tree (from outside) is refused.
        velmora::test::LogCapture log;
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(b->figtree->viewport(), &drop);
        EXPECT_TRUE(log.contains("not accepted drag source"));
        EXPECT_TRUE(b->setupio().ax_artistlist("ax1").isEmpty());
    }
    // Within a's tree onto the element's own axes: refused, the clipboard keeps it.
    {
        velmora::test::LogCapture log;
        EXPECT_FALSE(a->figtree->dropFrom(a->figtree, mime, a->mapobjtoitem(QStringLiteral("ax0"))));
        EXPECT_TRUE(log.contains("reject copy to self source"));
        EXPECT_TRUE(copyobject().hasCopyfunc());
    }
    // Onto polar axes, from default ones: refused, the clipboard keeps it.
    {
        auto *polar = new Fig2DCore;
        FigureGuard c(polar);
        polar->setgrid(1, 1);
        polar->addsubplot(QStringLiteral("pax"), 0, 1, 0, 1, QStringLiteral("polar"));
        velmora::test::LogCapture log;
        polar->pasteartist(TreeSelection{QStringLiteral("pax"), std::nullopt});
        EXPECT_TRUE(log.contains("can't paste artist to different ax type'"));
        EXPECT_TRUE(polar->setupio().ax_artistlist("pax").isEmpty());
        EXPECT_TRUE(copyobject().hasCopyfunc());
    }
    EXPECT_TRUE(b->figtree->dropFrom(a->figtree, mime, target));
    EXPECT_EQ(b->setupio().ax_artistlist("ax1"), QStringList{line});
    EXPECT_EQ(a->setupio().ax_artistlist("ax0"), QStringList{line});
    EXPECT_EQ(treeTexts(b->figtree), (QStringList{"Figure", "  ax0", "  ax1", "    " + line}));

    // Other drags (files, say) are not taken.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.vlmfig")});
    QDragEnterEvent other(pos, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(b->figtree->viewport(), &other);
    EXPECT_FALSE(other.isAccepted());
}

namespace {

// A curve whose next copies fail, as a copy onto axes that cannot take it would.
class FailingCopyLine : public VlmLine2d {
public:
    FailingCopyLine(XYDataPtr data, plot::Axes *ax, std::shared_ptr<int> failures)
        : VlmLine2d(QStringLiteral("line0"), std::move(data), ax), failures_(std::move(failures))
    {
    }
    VlmArtistPtr copy(plot::Axes *ax) const override
    {
        if (*failures_ > 0) {
            --*failures_;
            throw ValueError(QStringLiteral("the curve cannot be drawn there"));
        }
        return VlmLine2d::copy(ax);
    }
    VlmArtistPtr detach() const override { return std::make_shared<FailingCopyLine>(data(), nullptr, failures_); }

private:
    std::shared_ptr<int> failures_;
};

} // namespace

TEST(FigureWindow, AFailedPasteKeepsTheElementForTheNextDrop)
{
    FigureGuard w(newFigure());
    plot::Axes *ax0 = w->setupio().axes("ax0");
    auto failures = std::make_shared<int>(1);
    auto curve = std::make_shared<FailingCopyLine>(makeXYData({0, 1, 2}, {1, 3, 2}), ax0, failures);
    curve->create();
    w->addartist(ax0, curve);
    w->copyartist(TreeSelection{QStringLiteral("ax0"), QStringLiteral("line0")});

    const TreeSelection onAx1{QStringLiteral("Figure"), QStringLiteral("ax1")};
    EXPECT_THROW(w->pasteartist(onAx1), ValueError);
    EXPECT_TRUE(w->setupio().ax_artistlist("ax1").isEmpty());
    EXPECT_TRUE(copyobject().hasCopyfunc());

    // The next drop pastes what the clipboard still holds, and takes it out.
    w->pasteartist(onAx1);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"line0"});
    auto pasted = std::dynamic_pointer_cast<VlmLine2d>(w->element("ax1", "line0"));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->ydata(), (std::vector<double>{1, 3, 2}));
    EXPECT_FALSE(copyobject().hasCopyfunc());
}

TEST(FigureWindow, ADragOfManyMovesAsksForOneRedrawPerFrame)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->canvas()->draw();
    const int before = w->canvas()->draw_count();
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 2.0, 0.5));
    for (int i = 0; i < 40; ++i) {
        const QPoint p = atData(*w, ax, 2.0 + i * 0.1, 0.5);
        QMouseEvent move(QEvent::MouseMove, p, w->canvas()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w->canvas(), &move);
    }
    EXPECT_EQ(w->canvas()->draw_count(), before);   // nothing drawn inside the moves
    QTest::qWait(50);
    EXPECT_EQ(w->canvas()->draw_count(), before + 1);
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 5.9, 0.5));
    EXPECT_NEAR(w->element("ax0", "infline1")->plotparm().at("pos").toDouble(), 5.9, 0.1);
}

TEST(FigureWindow, ADoubleClickOnANoteEditsItInPlace)
{
    FigureGuard w(newFigure());
    w->addtext(noteRecord(0.3, 0.6, "old"), QStringLiteral("ax0"));
    w->canvas()->draw();
    const QPoint p = atFraction(*w, 0.3, 0.6) + QPoint(4, -4);
    QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, p);
    VLMTextBox *box = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<VLMTextBox *>(top); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->edit->toPlainText(), "old");
    box->edit->setPlainText("new text");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    const VlmArtistPtr note = w->element("ax0", "note0");
    EXPECT_EQ(note->plotparm().at("value").toRecord().at("text").asString(), "new text");
    EXPECT_EQ(dynamic_cast<plot::Text *>(note->drawn())->get_text(), "new text");
}

// A text edited in place is let go when the editing ends: the pointer moved over the
// canvas afterwards, with no button held, leaves it where it stands.
TEST(FigureWindow, ATextEditedInPlaceIsLetGoWhenTheEditEnds)
{
    struct Case {
        const char *model;
        const char *name;
    };
    for (const Case c : {Case{"annotation", "note0"}, Case{"text", "text0"}}) {
        SCOPED_TRACE(c.model);
        FigureGuard w(newFigure());
        Record r = noteRecord(0.3, 0.6, "old");
        r.insert("model", QString::fromLatin1(c.model));
        w->addtext(r, QStringLiteral("ax0"));
        w->canvas()->draw();
        const VlmArtistPtr text = QString::fromLatin1(c.model) == u"text" ? w->figuretext(c.name) : w->element("ax0", c.name);
        ASSERT_NE(text, nullptr);
        QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, atFraction(*w, 0.3, 0.6) + QPoint(4, -4));
        VLMTextBox *box = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<VLMTextBox *>(top); b && b->isVisible()) box = b;
        ASSERT_NE(box, nullptr);
        box->edit->setPlainText("new text");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString placed = text->plotparm().at("value").repr();
        EXPECT_TRUE(placed.contains("'new text'")) << placed.toStdString();
        pointTo(*w, atFraction(*w, 0.15, 0.3));
        pointTo(*w, atFraction(*w, 0.2, 0.35));
        EXPECT_EQ(text->plotparm().at("value").repr(), placed);
        // It is picked and dragged again as before.
        drag(w->canvas(), atFraction(*w, 0.3, 0.6) + QPoint(4, -4), atFraction(*w, 0.35, 0.65) + QPoint(4, -4));
        EXPECT_NE(text->plotparm().at("value").repr(), placed);
    }
}

// The in-place editor stays open until the pointer leaves it. A text that goes
// meanwhile (its node deleted, its axes deleted, the figure cleared, Delete on the
// canvas) takes the edit with it; a figure text outlives an axes deleted and takes it.
// Updating the text that had gone ended the program.
TEST(FigureWindow, ATextDeletedWhileItsEditorIsOpenTakesTheEditWithIt)
{
    struct Case {
        const char *model, *how;
        bool kept;
    };
    const Case cases[] = {
        {"annotation", "delete artist", false}, {"annotation", "delete axes", false},
        {"annotation", "clear", false},         {"annotation", "Delete key", false},
        {"text", "delete axes", true},          {"text", "clear", false},
        {"text", "Delete key", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + ", " + c.how);
        FigureGuard w(newFigure());
        Record r = noteRecord(0.3, 0.6, "old");
        r.insert("model", QString::fromLatin1(c.model));
        const QString name = w->addtext(r, QStringLiteral("ax0"));
        const bool figureText = QString::fromLatin1(c.model) == u"text";
        const VlmArtistPtr text = figureText ? w->figuretext(name) : w->element("ax0", name);
        ASSERT_NE(text, nullptr);
        w->canvas()->draw();
        QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, atFraction(*w, 0.3, 0.6) + QPoint(4, -4));
        QPointer<VLMTextBox> box;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<VLMTextBox *>(top); b && b->isVisible()) box = b;
        ASSERT_TRUE(box);
        box->edit->setPlainText("new text");

        const std::string how = c.how;
        if (how == "delete artist") {
            w->figtree->setCurrentItem(w->mapobjtoitem("ax0", name));
            w->actioncontainer.value("actiondeleteartist")->trigger();
        } else if (how == "delete axes") {
            answerNextBox(QMessageBox::Yes);
            w->figtree->setCurrentItem(w->mapobjtoitem("ax0"));
            w->actioncontainer.value("actiondeleteaxes")->trigger();
        } else if (how == "clear") {
            w->clear();
        } else {
            QTest::keyClick(w->canvas(), Qt::Key_Delete);
        }
        ASSERT_TRUE(box);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box);
        w->canvas()->draw();
        bool axesLeft = false;
        for (const auto &[n, a] : w->setupio().axs()) axesLeft = axesLeft || n == u"ax0";
        EXPECT_EQ(figureText ? w->figuretext(name) != nullptr : axesLeft && w->setupio().ax_artistlist("ax0").contains(name),
                  c.kept);
        if (c.kept) {
            EXPECT_EQ(dynamic_cast<plot::Text *>(text->drawn())->get_text(), "new text");
        }
    }
}

TEST(FigureWindow, MenusHoldTheirActions)
{
    FigureGuard w(newFigure());
    auto names = [](const QList<QAction *> &actions) {
        QStringList out;
        for (QAction *a : actions)
            if (!a->objectName().isEmpty()) out << a->objectName();
        return out;
    };
    EXPECT_EQ(names(w->figmenu->actions()),
              (QStringList{"actioncopytoAi", "actioncopyasbitmap", "actionrefreash", "actioncopyallfigureparam",
                           "actionpasteallsetup", "actionexportvlmfig", "actionaddinfline", "actionaddinfspan", "actionSetup"}));
    EXPECT_EQ(names(w->toolbar()->actions()),
              (QStringList{"Home", "Back", "Forward", "Pan", "Zoom", "Subplots", "actionSetup", "actionsave_figure",
                           "actionautoscale", "actionrefreash"}));
    EXPECT_EQ(names(w->treemenu->actions()), (QStringList{"actionExpandAall", "actionCollapseAll", "actiondeleteartist",
                                                          "actiondeleteaxes", "actiontwinxaxis", "actiontwinyaxis"}));
    // One action per object name, shown in both places where it stands twice.
    EXPECT_EQ(w->actioncontainer.size(), 23);
    EXPECT_EQ(w->figmenu->actions().contains(w->actioncontainer.value("actionrefreash")), true);
    EXPECT_EQ(w->toolbar()->_actions.size(), 9);
    // The location label stands at the toolbar's end.
    ASSERT_NE(w->toolbar()->locLabel, nullptr);
    EXPECT_EQ(w->toolbar()->widgetForAction(w->toolbar()->actions().last()), w->toolbar()->locLabel);
    for (auto it = w->actioncontainer.cbegin(); it != w->actioncontainer.cend(); ++it) {
        QAction *a = it.value();
        EXPECT_TRUE(qobject_cast<VLMAction *>(a)) << it.key().toStdString();
        EXPECT_EQ(a->font().pointSize(), 10) << it.key().toStdString();
        EXPECT_EQ(a->toolTip(), a->text()) << it.key().toStdString();
        // The toolbar's actions belong to no object; the others to the window.
        EXPECT_EQ(a->parent(), w->toolbar()->_actions.contains(it.key()) ? nullptr : static_cast<QObject *>(&*w))
            << it.key().toStdString();
    }
    EXPECT_TRUE(w->actioncontainer.value("Pan")->isCheckable());
    EXPECT_TRUE(w->actioncontainer.value("Zoom")->isCheckable());
    EXPECT_FALSE(w->actioncontainer.value("Home")->isCheckable());
    EXPECT_EQ(w->actioncontainer.value("Subplots")->text(), "Configure subplot");
    EXPECT_EQ(w->actioncontainer.value("actiontwinxaxis")->text(), "Add twin Xaxis");
    // Icons of the theme's icon style.
    const std::pair<const char *, const char *> icons[] = {
        {"Home", "fighome"},        {"Back", "figbackward"},     {"Forward", "figforward"},
        {"Pan", "figpan"},          {"Zoom", "figzoom"},         {"Subplots", "figsp"},
        {"actionSetup", "figset"},  {"actionsave_figure", "save-file-option"}, {"actionautoscale", "scale"},
        {"actionrefreash", "reflash"}, {"actionExpandAall", "expand"}, {"actiondeleteaxes", "delete"}};
    for (const auto &[name, ico] : icons)
        EXPECT_EQ(w->actioncontainer.value(name)->icon().pixmap(16).toImage(),
                  QIcon(iconPath(w->skinstyle, ico)).pixmap(16).toImage())
            << name;
    EXPECT_TRUE(w->actioncontainer.value("actioncopytoAi")->icon().isNull());
    // "Configure subplot" opens the subplot margins of the figure.
    w->actioncontainer.value("Subplots")->trigger();
    QDialog *subplots = w->toolbar()->findChild<QDialog *>();
    ASSERT_NE(subplots, nullptr);
    EXPECT_TRUE(subplots->isVisible());
    subplots->close();
    // The export action asks for a file; a cancel writes nothing.
    QTimer::singleShot(0, [] { if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject(); });
    w->actioncontainer.value("actionexportvlmfig")->trigger();
}

namespace {

// What a right-button press at p does: the canvas menu that came up (closed again),
// or null when none did. The press is followed by a drag to drag and a release there.
QMenu *rightPress(Fig2DCore &w, QPoint p, QPoint drag)
{
    auto shown = std::make_shared<QPointer<QMenu>>();
    QTimer::singleShot(0, [shown] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            *shown = m;
            m->close();
        }
    });
    QTest::mousePress(w.canvas(), Qt::RightButton, {}, p);
    QApplication::processEvents();
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = p + (drag - p) * i / 4;
        QMouseEvent move(QEvent::MouseMove, at, w.canvas()->mapToGlobal(at), Qt::NoButton, Qt::RightButton, {});
        QApplication::sendEvent(w.canvas(), &move);
    }
    QTest::mouseRelease(w.canvas(), Qt::RightButton, {}, drag);
    return shown->data();
}

} // namespace

// A right-button press opens the canvas menu, unless Pan or Zoom is on: then the press
// belongs to the navigation (Pan zooms with the right button, Zoom zooms out).
TEST(FigureWindow, TheRightButtonOpensTheMenuOnlyOutsidePanAndZoom)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    w->canvas()->draw();
    const QPoint from = atData(*w, ax, 1.5, 4.0), to = atData(*w, ax, 2.5, 6.0);
    EXPECT_EQ(rightPress(*w, from, from), w->figmenu);
    EXPECT_EQ(w->figmenu->actions().size(), 9);

    for (const char *name : {"Pan", "Zoom"}) {
        SCOPED_TRACE(name);
        QAction *mode = w->actioncontainer.value(name);
        mode->trigger();
        ASSERT_TRUE(mode->isChecked());
        const auto xlim = ax->get_xlim(), ylim = ax->get_ylim();
        // A drag that ends where a menu entry would stand runs nothing: no menu, and
        // the axes' view changed.
        EXPECT_EQ(rightPress(*w, from, to), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_NE(std::make_pair(ax->get_xlim(), ax->get_ylim()), std::make_pair(xlim, ylim));
        mode->trigger();
        EXPECT_FALSE(mode->isChecked());
        w->actioncontainer.value("Home")->trigger();
    }
    // Back to no mode: the menu again.
    EXPECT_EQ(rightPress(*w, from, from), w->figmenu);
}

// With Pan or Zoom on the single presses and drags navigate, but a left double-click
// on the empty canvas still opens the text dialog at that point, and the text is added;
// the click itself neither pans nor zooms.
TEST(FigureWindow, InPanAndZoomADoubleClickOnTheCanvasOpensTheTextDialog)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    w->canvas()->draw();
    for (const char *name : {"Pan", "Zoom"}) {
        SCOPED_TRACE(name);
        QAction *mode = w->actioncontainer.value(name);
        mode->trigger();
        ASSERT_TRUE(mode->isChecked());
        const auto xlim = ax->get_xlim(), ylim = ax->get_ylim();
        const size_t texts = w->setupio().text().size();
        QString title;
        answerNextDialog<TextDialog>([&](TextDialog *d) {
            title = d->windowTitle();
            d->rbtext->setChecked(true);
            d->lineEdittext->setText(QString::fromLatin1(name));
        });
        const QPoint p = atData(*w, ax, 2.0, 5.0);
        QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, p);
        QTest::qWait(20);
        EXPECT_EQ(title, "Text Editer");
        ASSERT_EQ(w->setupio().text().size(), texts + 1);
        const auto &[textname, text] = w->setupio().text().back();
        const VlmArtistPtr added = w->figuretext(textname);
        ASSERT_TRUE(added);
        const Record value = added->plotparm().at("value").toRecord();
        EXPECT_EQ(value.at("text").asString(), QString::fromLatin1(name));
        const plot::Bbox box = w->fig()->bbox();
        const plot::Point at = ax->transData()->transform(plot::Point{2.0, 5.0});
        EXPECT_NEAR(value.at("xy").toList()[0].toDouble(), at.x / box.width(), 0.01);
        EXPECT_NEAR(value.at("xy").toList()[1].toDouble(), at.y / box.height(), 0.01);
        EXPECT_EQ(std::make_pair(ax->get_xlim(), ax->get_ylim()), std::make_pair(xlim, ylim));
        EXPECT_TRUE(mode->isChecked());
        // Cancelled, the dialog adds nothing.
        answerNextDialog<TextDialog>([](TextDialog *) {}, false);
        QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 1.0, 5.0));
        QTest::qWait(20);
        EXPECT_EQ(w->setupio().text().size(), texts + 1);
        mode->trigger();
    }
}

TEST(FigureWindow, TheFigureNodeOpensTheCanvasSetterWhoseApplyChangesTheFigure)
{
    FigureGuard w(newFigure());
    w->figtree->setCurrentItem(w->figtree->topLevelItem(0));   // "Figure"
    emit w->figtree->itemDoubleClicked(w->figtree->topLevelItem(0), 0);
    figureeditwidget::CanvasParmSetter *dialog = w->canvasditer;
    ASSERT_NE(dialog, nullptr);
    figureeditwidget::CanvasParamEditer *editor = dialog->setwidget;
    const auto [win, hin] = w->fig()->get_size_inches();
    EXPECT_NEAR(editor->figwidth->value(), win * 2.54, 0.01);
    EXPECT_TRUE(editor->wtb->isVisible());   // two columns
    EXPECT_FALSE(editor->htb->isVisible());  // one row

    // Apply: the figure takes the new size and ratios, the dialog stays.
    editor->figwidth->setValue(20);
    editor->wtb->item(0, 1)->setText("3");
    dialog->bt_apply->click();
    EXPECT_NEAR(w->fig()->get_size_inches().first, 20 / 2.54, 0.01);
    EXPECT_EQ(w->setupio().gridspecs()->get_width_ratios(), (std::vector<double>{1, 3}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NEAR(w->canvas()->width(), 20 / 2.54 * 100, 1);

    // A record the figure refuses is told, and changes nothing.
    editor->figwidth->setValue(0);
    QTimer::singleShot(0, [] { if (auto *m = QApplication::activeModalWidget()) m->close(); });
    dialog->bt_apply->click();
    EXPECT_NEAR(w->fig()->get_size_inches().first, 20 / 2.54, 0.01);

    // Cancel emits nothing and closes.
    QPointer<figureeditwidget::CanvasParmSetter> guard(dialog);
    dialog->bt_cancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // An axes holding elements opens its own setter.
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    emit w->figtree->itemDoubleClicked(w->mapobjtoitem(QStringLiteral("ax0")), 0);
    ASSERT_TRUE(w->axediter);
    EXPECT_EQ(w->axediter->axobname, "ax0");
    w->axediter->close();
}

TEST(FigureWindow, DeleteRemovesThePickedElementAndADoubleClickOnTheCanvasAddsAText)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax1");
    ax->set_xlim(0, 10);
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 4.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 8.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    w->canvas()->draw();
    const QPoint p = atData(*w, ax, 4.0, 1.0);
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, p);
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"infline2"});
    // Another key only ends the pick.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 8.0, 1.0));
    QTest::keyClick(w->canvas(), Qt::Key_A);
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"infline2"});

    // A double-click beside everything opens the text dialog at that point.
    answerNextDialog<TextDialog>([](TextDialog *d) {
        d->rbtext->setChecked(true);
        d->lineEdittext->setText("added");
    });
    QTest::mouseDClick(w->canvas(), Qt::LeftButton, {}, atFraction(*w, 0.5, 0.03));
    QTest::qWait(20);
    ASSERT_EQ(w->setupio().text().size(), 1u);
    const List xy = w->figuretext("text0")->plotparm().at("value").toRecord().at("xy").toList();
    EXPECT_NEAR(xy[0].toDouble(), 0.5, 0.01);
    EXPECT_NEAR(xy[1].toDouble(), 0.03, 0.01);
}


TEST(FigureWindow, AClickPicksOnlyOverlaysAndADataElementGoesOnlyAfterAsking)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax1");
    ax->set_xlim(0, 10);
    ax->set_ylim(0, 10);
    auto curve = std::make_shared<VlmLine2d>("line0", makeXYData({0, 10}, {5, 5}), ax);
    curve->create();
    w->addartist(ax, curve);
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 4.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    w->canvas()->draw();

    // A click on the curve and Delete: the curve stays; a drag does not move it.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 7.0, 5.0));
    EXPECT_EQ(w->dragged(), nullptr);
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), (QStringList{"line0", "infline1"}));
    drag(w->canvas(), atData(*w, ax, 7.0, 5.0), atData(*w, ax, 7.0, 8.0));
    EXPECT_EQ(curve->ydata(), (std::vector<double>{5, 5}));
    // Where the line crosses the curve, the line is picked.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax, 4.0, 5.0));
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"line0"});

    // The tree's delete artist asks before a data element goes: No keeps it, Yes removes it.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax1"), QStringLiteral("line0")));
    const auto asked = answerNextBox(QMessageBox::No);
    w->actioncontainer.value("actiondeleteartist")->trigger();
    EXPECT_EQ(*asked, "Delete the element line0 and the data it shows?");
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"line0"});
    answerNextBox(QMessageBox::Yes);
    w->actioncontainer.value("actiondeleteartist")->trigger();
    EXPECT_TRUE(w->setupio().ax_artistlist("ax1").isEmpty());

    // An overlay goes without a question.
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0"), QStringLiteral("infline2")));
    const auto none = answerNextBox(QMessageBox::No);
    w->actioncontainer.value("actiondeleteartist")->trigger();
    EXPECT_TRUE(w->setupio().ax_artistlist("ax0").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(none->isEmpty());
}

TEST(FigureWindow, DeletingTheLastAxesIsRefusedBeforeAnyQuestion)
{
    FigureGuard w(newFigure());
    // Two axes: the question comes first, and Yes deletes.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax1")));
    const auto asked = answerNextBox(QMessageBox::Yes);
    w->actioncontainer.value("actiondeleteaxes")->trigger();
    EXPECT_EQ(*asked, "Delete the axes ax1 and all it holds?");
    ASSERT_EQ(w->setupio().axcount(), 1);
    // One axes left: the refusal is the first and only box, and the axes stays.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    const auto first = answerNextBox(QMessageBox::Ok);
    w->actioncontainer.value("actiondeleteaxes")->trigger();
    EXPECT_EQ(*first, "Only one ax exists, you could delete this figure directly!");
    EXPECT_EQ(w->setupio().axcount(), 1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(FigureWindow, PicksTheLeftButtonsOverlayRecordsALegendMovedAndPrintsADeletedText)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax1");
    Record text = noteRecord(0.5, 0.9, "Figure title");
    text.insert("model", "text");
    const QString name = w->addtext(text);
    w->canvas()->draw();
    const plot::Bbox tb = w->figuretext(name)->drawn()->get_window_extent();
    const QPoint onText = at(*w, (tb.x0 + tb.x1) / 2, (tb.y0 + tb.y1) / 2);

    // The right button picks nothing (it opens the canvas menu); a left press picks the
    // text until the release.
    EXPECT_EQ(rightPress(*w, onText, onText), w->figmenu);
    EXPECT_EQ(w->dragged(), nullptr);
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(w->dragged(), w->figuretext(name));
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(w->dragged(), nullptr);

    // Delete of a figure text prints it.
    testing::internal::CaptureStdout();
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "delete text\n");
    EXPECT_TRUE(w->setupio().text().empty());

    // A legend dragged: its new place goes into the axes' face record.
    ax->get_lines().front()->set_label("data");
    w->setupio().addaxparm(ax);
    Record rec = w->setupio().get_axparm(ax);
    rec["faceparm"].record().insert("lengedShow", true);
    w->setupio().axsetter(rec, "ax1");
    w->canvas()->draw();
    plot::Legend *lg = ax->get_legend();
    ASSERT_NE(lg, nullptr);
    const plot::Bbox lb = lg->get_window_extent();
    const QPoint from = at(*w, (lb.x0 + lb.x1) / 2, (lb.y0 + lb.y1) / 2);
    drag(w->canvas(), from, from + QPoint(-60, 40));
    const Value loc = w->setupio().axesparm("ax1").toRecord().at("faceparm").toRecord().at("lengedloc");
    EXPECT_TRUE(loc.isList()) << loc.repr().toStdString();
    EXPECT_EQ(loc, lg->loc_value());
}

// A figure text is picked within 15 points of its glyphs, and over a reference line
// that crosses it (the text is drawn on top); it was picked on its glyphs alone, and
// the line under it was taken instead.
TEST(FigureWindow, AFigureTextIsPickedNearItsGlyphsAndOverALineUnderIt)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    Record text = noteRecord(0.25, 0.5, "Caption");
    text.insert("model", "text");
    const QString name = w->addtext(text);
    w->canvas()->draw();
    const plot::Bbox tb = w->figuretext(name)->drawn()->get_window_extent();
    const double pt = w->fig()->get_dpi() / 72.0;   // display pixels per point
    const double midY = (tb.y0 + tb.y1) / 2;
    // A vertical line through the middle of the text.
    const double midX = ax->transData()->inverted()->transform(plot::Point{(tb.x0 + tb.x1) / 2, midY}).x;
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", midX}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->canvas()->draw();

    struct Case {
        const char *where;
        QPoint press;
        bool picksText;
    };
    const Case cases[] = {
        {"on the glyphs, over the line", at(*w, (tb.x0 + tb.x1) / 2, midY), true},
        {"10 points right of the glyphs", at(*w, tb.x1 + 10 * pt, midY), true},
        {"10 points above them", at(*w, tb.x0 + 2, tb.y1 + 10 * pt), true},
        {"20 points right of them", at(*w, tb.x1 + 20 * pt, midY), false},
    };
    for (const Case &c : cases) {
        QTest::mousePress(w->canvas(), Qt::LeftButton, {}, c.press);
        EXPECT_EQ(w->dragged() == w->figuretext(name), c.picksText) << c.where;
        QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, c.press);
    }
    // A press beside the glyphs drags the text.
    drag(w->canvas(), at(*w, tb.x1 + 10 * pt, midY), atFraction(*w, 0.3, 0.3));
    const List xy = w->figuretext(name)->plotparm().at("value").toRecord().at("xy").toList();
    EXPECT_NEAR(xy[0].toDouble(), 0.3, 0.01);
    EXPECT_NEAR(xy[1].toDouble(), 0.3, 0.01);
    EXPECT_NEAR(w->element("ax0", "infline1")->plotparm().at("pos").toDouble(), midX, 1e-9) << "the line stayed";
}

// A dragged reference line follows the pointer over its axes only: moved past the edge
// (into the next axes, or off the figure) it stays where the last move over its axes
// left it. It followed the pointer across the window.
TEST(FigureWindow, ADraggedReferenceLineStaysOverItsAxes)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    ax->set_ylim(0, 10);
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    w->canvas()->draw();
    const plot::Bbox box = ax->bbox();
    struct Case {
        const char *line;
        QPoint press, inside, past;
    };
    const Case cases[] = {
        {"infline1", atData(*w, ax, 2.0, 7.0), atData(*w, ax, 8.0, 7.0), at(*w, box.x1 + 120, (box.y0 + box.y1) / 2)},
        {"infline2", atData(*w, ax, 7.0, 2.0), atData(*w, ax, 7.0, 9.0), at(*w, (box.x0 + box.x1) / 2, box.y1 + 200)},
    };
    for (const Case &c : cases) {
        QTest::mousePress(w->canvas(), Qt::LeftButton, {}, c.press);
        ASSERT_EQ(w->dragged(), w->element("ax0", c.line)) << c.line;
        for (const QPoint &p : {c.inside, c.past}) {
            QMouseEvent move(QEvent::MouseMove, p, w->canvas()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(w->canvas(), &move);
        }
        QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, c.past);
        const VlmArtistPtr line = w->element("ax0", c.line);
        EXPECT_NEAR(line->plotparm().at("pos").toDouble(), c.line == QStringLiteral("infline1") ? 8.0 : 9.0, 0.1) << c.line;
        const std::vector<double> data = c.line == QStringLiteral("infline1")
                                             ? dynamic_cast<plot::Line2D *>(line->drawn())->get_xdata()
                                             : dynamic_cast<plot::Line2D *>(line->drawn())->get_ydata();
        EXPECT_NEAR(data.front(), line->plotparm().at("pos").toDouble(), 1e-9) << c.line << ": the drawn line is where its record says";
    }
}

TEST(FigureWindow, ClearEmptiesTheFigureTheSetupAndTheTree)
{
    FigureGuard w(newFigure());
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    w->clear();
    EXPECT_TRUE(w->fig()->get_axes().empty());
    EXPECT_EQ(w->setupio().axcount(), 0);
    EXPECT_FALSE(w->setupio().gridspecs());
    EXPECT_TRUE(w->getfittingdata().empty());
    EXPECT_EQ(treeTexts(w->figtree), QStringList{"Figure"});
}

TEST(FigureWindow, FontsAreEmbeddedAndSvgKeepsTexts)
{
    FigureGuard w(newFigure());
    const plot::RcParams &rc = w->fig()->rc();
    EXPECT_EQ(rc.get("pdf.fonttype"), Value(42));
    EXPECT_EQ(rc.get("ps.fonttype"), Value(42));
    EXPECT_EQ(rc.get("svg.fonttype"), Value("none"));
}

TEST(FigureWindow, ActionsSpeakChineseWithTheChineseTranslation)
{
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QApplication::installTranslator(&zh);
    {
        FigureGuard w(newFigure());
        EXPECT_EQ(w->actioncontainer.value("actiontwinxaxis")->text(), QString::fromUtf8("添加双 X 轴"));
        EXPECT_EQ(w->actioncontainer.value("actionexportvlmfig")->text(), QString::fromUtf8("导出图形"));
    }
    QApplication::removeTranslator(&zh);
}

TEST(FigureWindow, AnOpenWindowFollowsASwitchOfTheLanguage)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    auto curve = std::make_shared<VlmLine2d>("line0", makeXYData({0, 1, 2}, {1, 3, 2}), ax);
    curve->create();
    w->addartist(ax, curve);
    QTreeWidgetItem *root = w->figtree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Figure");
    // The subplot dialog open meanwhile follows too (it stayed in English).
    QDialog *subplots = w->toolbar()->configure_subplots();
    EXPECT_EQ(subplots->windowTitle(), "Subplot configuration");

    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QApplication::installTranslator(&zh);
    QApplication::processEvents();
    EXPECT_EQ(w->actioncontainer.value("actiontwinxaxis")->text(), QString::fromUtf8("添加双 X 轴"));
    EXPECT_EQ(w->actioncontainer.value("actionSetup")->toolTip(), QString::fromUtf8("绘图设置"));
    EXPECT_EQ(w->actioncontainer.value("Home")->toolTip(), QString::fromUtf8("重置为原始视图"));
    EXPECT_EQ(root->text(0), QString::fromUtf8("图形"));
    EXPECT_EQ(subplots->windowTitle(), QString::fromUtf8("子图配置"));
    subplots->close();
    // The root keeps its key: the selections and what acts on them are as in English.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax1")));
    EXPECT_EQ(w->getcurrentTreeSelected(), (TreeSelection{QStringLiteral("Figure"), QStringLiteral("ax1")}));
    answerNextBox(QMessageBox::Yes);
    w->actioncontainer.value("actiondeleteaxes")->trigger();
    EXPECT_EQ(treeTexts(w->figtree), (QStringList{QString::fromUtf8("图形"), "  ax0", "    line0"}));
    // The element's settings dialog is titled in Chinese too.
    QTreeWidgetItem *node = w->mapobjtoitem(QStringLiteral("ax0"), QStringLiteral("line0"));
    w->figtree->setCurrentItem(node);
    emit w->figtree->itemDoubleClicked(node, 0);
    ASSERT_NE(curve->parmsetdialog(), nullptr);
    EXPECT_EQ(curve->parmsetdialog()->windowTitle(), QString::fromUtf8("line0 参数设置"));
    curve->parmsetdialog()->close();

    QApplication::removeTranslator(&zh);
    QApplication::processEvents();
    EXPECT_EQ(w->actioncontainer.value("actiontwinxaxis")->text(), "Add twin Xaxis");
    EXPECT_EQ(w->figtree->topLevelItem(0)->text(0), "Figure");
}

TEST(FigureWindow, AutoscaleFitsAxesWhoseLimitsTheUserSet)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    w->setupio().addaxparm(ax);
    ax->set_xlim(100, 200);   // as the axes dialog sets them: automatic scaling goes off
    ax->set_ylim(-50, -40);
    QToolButton *button = qobject_cast<QToolButton *>(w->toolbar()->widgetForAction(w->actioncontainer.value("actionautoscale")));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    const auto [x0, x1] = ax->get_xlim();
    const auto [y0, y1] = ax->get_ylim();
    EXPECT_LE(x0, 0);
    EXPECT_GE(x1, 3);
    EXPECT_LT(x1, 10);
    EXPECT_LE(y0, 0);
    EXPECT_GE(y1, 9);
    EXPECT_LT(y1, 20);
    // The new limits are recorded.
    const Value xlim = w->setupio().axesparm("ax0").toRecord().at("xaxisparm").toRecord().at("xlim");
    EXPECT_NEAR(plot::value_to_array(xlim).front(), x0, 1e-9);
    // "refreash" only redraws: limits set since are not recorded.
    ax->set_xlim(100, 200);
    w->actioncontainer.value("actionrefreash")->trigger();
    EXPECT_EQ(w->setupio().axesparm("ax0").toRecord().at("xaxisparm").toRecord().at("xlim"), xlim);
}

TEST(FigureWindow, AutoscaleFitsImagesContoursAnd3DAxesAsMatplotlibDoes)
{
    // The data limits were measured again without the images and contour sets, so an
    // axes showing one kept the limits the user set; a 3-D axes kept the z limits a
    // zoom had set. matplotlib's autoscale (after the same limits set) gives these.
    using Lim = std::pair<double, double>;
    const Lim none{0, 0};
    struct Case {
        const char *what;
        Lim x, y, z;
    };
    const Case cases[] = {
        {"image", {-0.5, 2.5}, {-0.5, 1.5}, none},
        {"filled contours", {0, 2}, {0, 2}, none},
        {"3-D line", {-0.1, 2.1}, {-0.2, 4.2}, {0, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *w = new Fig2DCore;
        FigureGuard g(w);
        auto gs = w->setgrid(1, 1);
        const bool threeD = c.z != none;
        plot::Axes *ax = w->fig()->add_subplot(gs->span(0, 1, 0, 1), threeD ? Record{{"projection", "3d"}} : Record{});
        w->addaxs(ax, "ax0", threeD ? QStringLiteral("3d") : QStringLiteral("default"),
                  Record{{"row", List{0, 0}}, {"col", List{0, 0}}});
        auto *a3 = dynamic_cast<plot::Axes3D *>(ax);
        if (threeD)
            a3->plot3D({0, 1, 2}, {0, 1, 4}, {0, 2, 3});
        else if (std::string(c.what) == "image")
            ax->imshow(plot::Grid2D(std::vector<std::vector<double>>{{1, 2, 3}, {3, 40, 5}}));
        else
            ax->contourf(plot::Grid2D(std::vector<std::vector<double>>{{1, 2, 3}, {3, 40, 5}, {1, 1, 1}}));
        w->resize(900, 600);
        w->show();
        w->canvas()->draw();
        ax->set_xlim(-10, 10);
        ax->set_ylim(-20, 20);
        if (threeD) a3->set_zlim(-10, 10);
        w->actioncontainer.value("actionautoscale")->trigger();
        w->canvas()->draw();
        const auto near = [](Lim a, Lim b) { return std::abs(a.first - b.first) < 1e-9 && std::abs(a.second - b.second) < 1e-9; };
        EXPECT_PRED2(near, ax->get_xlim(), c.x);
        EXPECT_PRED2(near, ax->get_ylim(), c.y);
        if (threeD) {
            EXPECT_PRED2(near, a3->get_zlim(), c.z);
        }
    }
}

// Line and span names count from 1 per window and never come back: a deleted line's
// number is not given again, and a name already on the axes is passed over.
TEST(FigureWindow, LinesAndSpansAreNumberedFromOneWithoutReuse)
{
    ItemNameSource vlines = geneItemname();
    EXPECT_EQ(vlines.next(), "vline1");
    EXPECT_EQ(vlines.next(), "vline2");
    EXPECT_EQ(vlines.next(), "vline3");
    EXPECT_EQ(geneItemname().next(), "vline1");   // every source counts by itself
    EXPECT_EQ(geneItemname("infspan").next(), "infspan1");

    FigureGuard w(newFigure());
    const Record vline{{"linetype", "VLine"}, {"pos", 4.0}, {"min", 0.0}, {"max", 1.0}};
    const Record hspan{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 6.0}, {"ymax", 8.0}, {"alpha", 0.3}};
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax1")), "infline1");
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax1")), "infline2");
    EXPECT_EQ(w->addinfspan(hspan, QStringLiteral("ax1")), "infspan1");
    w->deleteartist(QStringLiteral("ax1"), QStringLiteral("infline2"));
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), (QStringList{"infline1", "infspan1"}));
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax1")), "infline3");
    // Another axes draws from the same source.
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax0")), "infline4");
    // A name taken on the axes (as a reopened figure's may be) is passed over.
    w->nextline = ItemNameSource(QStringLiteral("infline"));
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax1")), "infline2");
    EXPECT_EQ(w->addinfline(vline, QStringLiteral("ax1")), "infline4");
}

TEST(FigureWindow, FlattenHandsOutTheLeavesDepthFirst)
{
    auto leaves = [](const Value &v, int most = -1) {
        List out;
        flatten(v, [&](const Value &leaf) {
            out.push_back(leaf);
            return most < 0 || int(out.size()) < most;
        });
        return out;
    };
    const struct {
        const char *what;
        Value in;
        List out;
    } cases[] = {
        {"nested lists", List{1, List{2, List{3, "ab"}}, List{4}, List{}, "xy"}, List{1, 2, 3, "ab", 4, "xy"}},
        {"a record gives its keys", Record{{"ax0", 1}, {"ax1", List{2}}}, List{"ax0", "ax1"}},
        {"the outermost text is walked", "abc", List{"a", "b", "c"}},
        {"an array in place", List{NumArray{1.5, 2.5}, 3}, List{1.5, 2.5, 3}},
        {"an empty list", List{}, List{}},
    };
    for (const auto &c : cases) EXPECT_EQ(leaves(c.in), c.out) << c.what;
    // The consumer stops the walk early.
    EXPECT_EQ(leaves(List{1, List{2, 3}, 4}, 2), (List{1, 2}));
    EXPECT_THROW(leaves(Value(5)), TypeError);
    EXPECT_THROW(leaves(Value()), TypeError);
}

