// Figure windows in the main window: a project saved with figures opens with them (also
// when it is named on the command line); a figure file is imported; a figure that
// cannot be read leaves no window and is named; closing a figure window removes its
// item.
#include "figfixture.h"

#include "../app/apptest.h"
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/start.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"
#include "velmora/widget/windowregistry.h"

#include "h5/h5.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiSubWindow>
#include <QTreeWidget>


#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::vlmfig;
using velmora::test::Window;

namespace {

// A figure window filed as an item of the current folder.
Fig2DCore *addFigure(Velmora &v, const QString &name)
{
    Fig2DCore *w = vlmfig::test::newFigure(name);
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 3.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    auto record = std::make_shared<FigureItem>();
    record->figtype = "Line";
    record->figDM = "2D";
    const QString item = v.vlmmodel->addFigureItem(record, name);
    v.openFigureWindow(w, ItemPath{*v.vlmmodel->rootitem(), "Figure", item, std::nullopt});
    return w;
}

// A figure of a project item's name, as an item's window writes itself: its stored
// information carries the name.
Fig2DCore *namedFigure(const QString &name)
{
    Fig2DCore *w = vlmfig::test::newFigure(name);
    w->info.insert(QStringLiteral("itemname"), name);
    return w;
}

Fig2DCore *figureWindow(Velmora &v, const QString &folder, const QString &name)
{
    return dynamic_cast<Fig2DCore *>(v.windows().window(ItemPath{folder, "Figure", name, std::nullopt}));
}

} // namespace

TEST(FigureProject, AProjectSavedWithFiguresOpensWithThem)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("figs.vlm");
    Window w;
    Fig2DCore *one = addFigure(*w, "Graph1");
    one->setupio().axes("ax0")->set_title("first");
    one->setupio().addaxparm(one->setupio().axes("ax0"));
    addFigure(*w, "Graph2");
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), (QStringList{"Graph1", "Graph2"}));
    w.dialogs->files.push_back(path);
    ASSERT_TRUE(w->saveproject());

    Window again;
    again->loadproject(path);
    EXPECT_EQ(velmora::test::items(*again, "Folder1", "Figure"), (QStringList{"Graph1", "Graph2"}));
    Fig2DCore *back = figureWindow(*again, "Folder1", "Graph1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->windowTitle(), "Graph1");
    EXPECT_EQ(back->setupio().axes("ax0")->get_title(), "first");
    EXPECT_EQ(back->setupio().ax_artistlist("ax1"), QStringList{"infline1"});
    EXPECT_TRUE(back->element("ax1", "infline1")->plotparm().identical(one->element("ax1", "infline1")->plotparm()));
    EXPECT_EQ(back->itemPath(), (ItemPath{"Folder1", "Figure", "Graph1", std::nullopt}));

    // Closing a figure window removes its item.
    back->closeWindow(true);
    QApplication::processEvents();
    EXPECT_EQ(velmora::test::items(*again, "Folder1", "Figure"), QStringList{"Graph2"});
}

TEST(FigureProject, ClosingAFigureRemovesOnlyItsItemAndMarksTheProjectChangedEvenWithoutOne)
{
    Window w;
    Fig2DCore *one = addFigure(*w, "Graph1");
    addFigure(*w, "Graph2");
    w->isnamed = true;
    w->projectname = "figs.vlm";
    auto saved = [&w] {
        w->unsaved = false;
        w->updatewindowTitle();
        ASSERT_FALSE(w->window()->windowTitle().endsWith('*'));
    };
    saved();
    one->closeWindow(true);
    QApplication::processEvents();
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), QStringList{"Graph2"});
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith('*'));

    // A figure window whose item is not in the project: its close finds nothing to drop,
    // says nothing and still marks the project changed.
    saved();
    Fig2DCore *stray = vlmfig::test::newFigure("Stray");
    w->openFigureWindow(stray, ItemPath{"Folder1", "Figure", "Stray", std::nullopt});
    stray->closeWindow(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), QStringList{"Graph2"});
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith('*'));
}

TEST(FigureProject, AFigureFileIsImportedAndABrokenOneLeavesNoWindow)
{
    velmora::test::TempDir dir;
    Window w;
    const QString good = dir.file("good.vlmfig");
    {
        vlmfig::test::FigureGuard f(namedFigure("Imported/one"));
        f->exportvlmfigAs(good);
    }
    w->importVLMfig(good);
    // The item takes the legal form of the figure's name.
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), QStringList{"Imported_one"});

    const QString bad = dir.file("bad.vlmfig");
    {
        vlmfig::test::FigureGuard f(namedFigure("Broken"));
        f->exportvlmfigAs(bad);
        h5::File hf = h5::File::open(bad, h5::File::Mode::ReadWrite);
        hf.root().group("Broken").attrs().remove("axgs");
    }
    const size_t before = w->windows().windows().size();
    try {
        w->importVLMfig(bad);
        ADD_FAILURE() << "imported";
    } catch (const Error &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains("'Broken'")) << e.what();
        EXPECT_TRUE(QString::fromStdString(e.what()).contains("axgs")) << e.what();
    }
    EXPECT_EQ(w->windows().windows().size(), before);
    // The item takes the legal form of the figure's name.
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), QStringList{"Imported_one"});
}

// Several figure files chosen at once: a file that is no figure store ends the import
// there (the files after it are not read) and the error names it together with the
// figures of the earlier files that could not be rebuilt.
TEST(FigureProject, AFileThatIsNoStoreEndsAnImportOfSeveralAndTheEarlierFailuresAreStillNamed)
{
    velmora::test::TempDir dir;
    auto figureFile = [&dir](const QString &name, bool broken) {
        const QString path = dir.file(name + ".vlmfig");
        vlmfig::test::FigureGuard f(namedFigure(name));
        f->exportvlmfigAs(path);
        if (broken) h5::File::open(path, h5::File::Mode::ReadWrite).root().group(name).attrs().remove("axgs");
        return path;
    };
    const QString good = figureFile("Good", false), broken = figureFile("Broken", true), last = figureFile("Last", false);
    const QString junk = dir.file("junk.vlmfig");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no store");
    }
    Window w;
    w.dialogs->fileLists.push_back({good, broken, junk, last});
    try {
        w->importVLMfig();
        ADD_FAILURE() << "no failure reported";
    } catch (const Error &e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains("'Broken'")) << e.what();
        EXPECT_TRUE(message.contains("junk.vlmfig")) << e.what();
    }
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), QStringList{"Good"});
}

// With no folder on view (a click beside the tree's nodes) neither figure import asks
// for a file: it says that a folder is to be selected first.
TEST(FigureProject, WithNoFolderOnViewTheFigureImportsAskForAFolderFirst)
{
    const std::function<void(Velmora &)> imports[] = {[](Velmora &v) { v.importVLMfig(); },
                                                      [](Velmora &v) { v.importvlmfigfolder(); }};
    for (const auto &import : imports) {
        Window w;
        velmora::test::clearTree(*w);
        ASSERT_FALSE(w->vlmmodel->rootitem());
        import(*w);
        ASSERT_EQ(w.dialogs->asked.size(), 1u);
        EXPECT_EQ(w.dialogs->asked[0].title, "Notice");
        EXPECT_EQ(w.dialogs->asked[0].text, "Select the folder that is to hold the figures first.");
    }
}

TEST(FigureProject, AFigureItemWithoutWindowOpensAnEmptyFigure)
{
    Window w;
    auto record = std::make_shared<FigureItem>();
    record->figtype = "Line";
    record->figDM = "2D";
    const QString item = w->vlmmodel->addFigureItem(record, QStringLiteral("Lonely"));
    const ItemPath path{*w->vlmmodel->rootitem(), "Figure", item, std::nullopt};
    ASSERT_TRUE(w->openItemWindow(path));
    Fig2DCore *fig = figureWindow(*w, path.folder, item);
    ASSERT_NE(fig, nullptr);
    EXPECT_EQ(fig->setupio().axcount(), 1);
    EXPECT_EQ(fig->windowTitle(), item);
    // Opening it again raises the same window.
    ASSERT_TRUE(w->openItemWindow(path));
    EXPECT_EQ(w->windows().windows().size(), 1u);
}

TEST(FigureProject, AFigureFolderWithABrokenFigureOpensTheOthersAndNamesIt)
{
    velmora::test::TempDir dir;
    const QString store = dir.file("figures.vlmfigz");
    {
        h5::File hf = h5::File::create(store);
        hf.attrs().writeTexts("figurelist", QStringList{"First", "Broken", "Last"});
        for (const QString &name : {QStringLiteral("First"), QStringLiteral("Broken"), QStringLiteral("Last")}) {
            vlmfig::test::FigureGuard f(namedFigure(name));
            f->getsavefigIO(hf, hf.root().createGroup(name));
        }
        hf.root().group("Broken").attrs().writeJson("axeslist", List{"ax0", "nowhere"});
    }
    Window w;
    try {
        w->importvlmfigfolder(store);
        ADD_FAILURE() << "no failure reported";
    } catch (const Error &e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains("'Broken'")) << e.what();
        EXPECT_FALSE(message.contains("'First'")) << e.what();
    }
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), (QStringList{"First", "Last"}));
    EXPECT_NE(figureWindow(*w, "Folder1", "Last"), nullptr);
}

TEST(FigureProject, RestoredFiguresOpenAt800By600AndAFigureWithoutNameAsNewfig)
{
    velmora::test::TempDir dir;
    const QString store = dir.file("figures.vlmfigz");
    {
        h5::File hf = h5::File::create(store);
        hf.attrs().writeTexts("figurelist", QStringList{"Small", "Nameless", "Broken"});
        for (const QString &name : {QStringLiteral("Small"), QStringLiteral("Nameless"), QStringLiteral("Broken")}) {
            vlmfig::test::FigureGuard f(namedFigure(name));
            f->resize(320, 240);
            f->getsavefigIO(hf, hf.root().createGroup(name));
        }
        hf.root().group("Nameless").attrs().writeJson("figurecatalog", Record{{"rootitem", "Folder1"}, {"childitem", "Figure"}});
        hf.root().group("Broken").attrs().writeJson("axeslist", List{"ax0", "nowhere"});
    }
    Window w;
    w->window()->show();   // the document area has its size once the window is shown
    velmora::test::LogCapture log;
    EXPECT_THROW(w->importvlmfigfolder(store), Error);
    EXPECT_EQ(velmora::test::items(*w, "Folder1", "Figure"), (QStringList{"Small", "newfig"}));
    for (const QString &item : {QStringLiteral("Small"), QStringLiteral("newfig")}) {
        Fig2DCore *fig = figureWindow(*w, "Folder1", item);
        ASSERT_NE(fig, nullptr) << item.toStdString();
        EXPECT_EQ(w->windows().subWindowOf(fig)->size(), QSize(800, 600)) << item.toStdString();
    }
    EXPECT_TRUE(log.contains("figure:Broken, load error!"));
}

namespace {

// The picture of an icon, to compare icons by what they show.
QImage picture(const QIcon &icon) { return icon.pixmap(QSize(24, 24)).toImage(); }

// Chooses a theme as its entry in the theme menu does.
void chooseTheme(Velmora &v, const QString &name)
{
    for (QAction *entry : v.themeGroup->actions())
        if (entry->data().toString() == name && !entry->isChecked()) entry->trigger();
    QApplication::processEvents();
}

} // namespace

TEST(FigureProject, AFigureWindowsIconFollowsTheThemeSoItNeverStandsDarkOnDark)
{
    Window w;
    w->window()->show();
    chooseTheme(*w, "dark");
    auto *fig = static_cast<Fig2DCore *>(visualization::figattrsnew().make("LineChart1ax").release());
    const QString item = w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), "Line1");
    w->openFigureWindow(fig, ItemPath{*w->vlmmodel->rootitem(), "Figure", item, std::nullopt});
    QMdiSubWindow *sub = w->windows().subWindowOf(fig);
    ASSERT_NE(sub, nullptr);
    sub->setWindowIcon(fig->windowIcon());
    EXPECT_EQ(picture(fig->windowIcon()), picture(QIcon(":/white/line_white.svg")));
    // Back to a light theme: the window and its sub-window take the dark ink again.
    chooseTheme(*w, "lightblue");
    EXPECT_EQ(picture(fig->windowIcon()), picture(QIcon(":/blue/line_blue.svg")));
    EXPECT_EQ(picture(sub->windowIcon()), picture(QIcon(":/blue/line_blue.svg")));
    fig->closewithoutconfirm = true;
    fig->close();
}

TEST(FigureProject, AFigureFileOpenedOverTheTableNodeShowsAndOpensFromTheFigureNode)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("LineChart1.vlmfig");
    {
        vlmfig::test::FigureGuard f(namedFigure("LineChart1"));
        f->exportvlmfigAs(path);
    }
    Window w;
    velmora::test::selectTree(*w, "Folder1", "Table");
    w->dragloadfilewntrance({path});
    velmora::test::settle();
    // The tree moves to the group whose items the table shows.
    QTreeWidgetItem *node = w->treeWidget_PE->currentItem();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(0), "Figure");
    ASSERT_TRUE(node->parent());
    EXPECT_EQ(node->parent()->text(0), "Folder1");
    ASSERT_EQ(w->tableWidget_PE->model()->rowCount(), 1);
    ASSERT_EQ(w->vlmmodel->viewitem.size(), 1u);
    EXPECT_EQ(w->vlmmodel->viewitem[0].front(), Value("LineChart1"));

    // A double-click on the row raises the figure, no missing table is reported.
    Fig2DCore *fig = figureWindow(*w, "Folder1", "LineChart1");
    ASSERT_NE(fig, nullptr);
    w.dialogs->clear();
    const QModelIndex first = w->tableWidget_PE->model()->index(0, 0);
    w->tableWidget_PE->setCurrentIndex(first);
    const QRect r = w->tableWidget_PE->visualRect(first);
    QTest::mouseDClick(w->tableWidget_PE->viewport(), Qt::LeftButton, {}, r.center());
    velmora::test::settle();
    EXPECT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes().front().text.toStdString();
    EXPECT_EQ(w->windows().windows().size(), 1u);
}

namespace {

// Where and how large each figure window of the area is, and whether it is minimised.
QStringList placements(const Velmora &v)
{
    QStringList out;
    for (QMdiSubWindow *sub : v.mdiMain->subWindowList())
        out << QStringLiteral("%1 at %2,%3 %4x%5%6")
                   .arg(sub->windowTitle())
                   .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                   .arg(sub->isMinimized() ? QStringLiteral(" minimised") : QString());
    return out;
}

} // namespace

// A project named on the command line brings its figures back as File > Open does:
// placed and sized in the shown window's area, not as stubs of 100 by 30 at the top
// left (the project was read before the window was first shown).
TEST(FigureProject, AProjectOpenedAtTheStartPlacesItsFiguresAsFileOpenDoes)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("figs.vlm");
    {
        Window w;
        addFigure(*w, "Graph1");
        addFigure(*w, "Graph2");
        w.dialogs->files.push_back(path);
        ASSERT_TRUE(w->saveproject());
    }
    Window opened;
    restoreWindow(opened->window());
    velmora::test::settle();
    opened->loadproject(path);
    velmora::test::settle();
    const QStringList expected = placements(*opened);
    ASSERT_EQ(expected.size(), 2);

    Window started;
    showWindowAndOpenProject(*started, {QStringLiteral("velmora"), path}, nullptr);
    velmora::test::settle();
    EXPECT_TRUE(started->window()->isVisible());
    EXPECT_EQ(velmora::test::items(*started, "Folder1", "Figure"), (QStringList{"Graph1", "Graph2"}));
    EXPECT_EQ(placements(*started).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    for (QMdiSubWindow *sub : started->mdiMain->subWindowList())
        EXPECT_GT(sub->width(), 300) << sub->windowTitle().toStdString();
    EXPECT_TRUE(started->isnamed);
}
