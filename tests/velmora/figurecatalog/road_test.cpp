// The road of a figure through the real windows: a table file imported and opened, its
// columns selected and given roles with the mouse and the header menu, each line plot
// action of the main window triggered, the figure windows checked, the project saved,
// reopened and compared. Plot actions that cannot work say why; none does nothing.
#include "../app/apptest.h"

#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/specialfig/customdrawfigure.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "plot/axes.h"
#include "plot/lines.h"
#include "tdms/tdmswriter.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <optional>

namespace velmora {
namespace {

using test::Window;

// The questions some builders ask while they draw, answered for the test's life.
struct BuilderAnswers {
    BuilderAnswers()
        : twin(vlmfig::Linetwinxy::askTwin()), orientation(vlmfig::VlmEvent::askOrientation()), columns(vlmfig::askColumns())
    {
        vlmfig::Linetwinxy::askTwin() = [](QWidget *) { return std::optional<QString>(QStringLiteral("x")); };
        vlmfig::askColumns() = [](QWidget *, int) { return std::optional<int>(2); };
        vlmfig::VlmEvent::askOrientation() = [] { return std::optional<QString>(QStringLiteral("horizontal")); };
        vlmfig::PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(2); };
        vlmfig::PieChart::askOptions() = [](QWidget *, int) { return std::optional<Record>(Record{{"autopct", "%1.1f%%"}}); };
        vlmfig::VlmBoxPatch::askInitparm() = [] { return std::optional<Record>(); };
        vlmfig::VlmColormesh::askInitparm() = [] { return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}}); };
        vlmfig::VlmHeatmap::askInitparm() = [] { return std::optional<Record>(Record{{"xlabel", "Header"}, {"ylabel", "RowIndex"}}); };
        // The distribution dialog's own reading of its first offer, as OK gives it.
        snsfig::Displot::askOptions() = [](QWidget *parent, const Record &setting) {
            return std::optional<Record>(figureeditwidget::SNSDISEditer(parent, setting).readsetting());
        };
        snsfig::StatViolinChart::askOptions() = [](QWidget *parent, const List &lists) {
            return std::optional<Record>(figureeditwidget::StatViolinEditor(parent, lists).readsetting());
        };
        snsfig::SheetGridChart::askOptions() = [](QWidget *parent, const Record &setting) {
            return std::optional<Record>(figureeditwidget::StatPairEditor(parent, setting).readsetting());
        };
        // The custom grid figure's wizard finished on one axes.
        specialfig::CustomPlot::askLayout() = [](QWidget *) {
            return std::pair{true, std::optional<specialfig::AxesLayout>({{{QStringLiteral("ax0"), {{0, 1}, {0, 1}}}},
                                                                          {QStringLiteral("default")}, {1, 1}, {12, 9}})};
        };
    }
    ~BuilderAnswers()
    {
        vlmfig::PlotBuilder::askGridColumns() = nullptr;
        vlmfig::PieChart::askOptions() = nullptr;
        vlmfig::VlmBoxPatch::askInitparm() = nullptr;
        vlmfig::VlmColormesh::askInitparm() = nullptr;
        vlmfig::VlmHeatmap::askInitparm() = nullptr;
        snsfig::Displot::askOptions() = displot;
        snsfig::StatViolinChart::askOptions() = violin;
        snsfig::SheetGridChart::askOptions() = pair;
        specialfig::CustomPlot::askLayout() = layout;
        vlmfig::Linetwinxy::askTwin() = twin;
        vlmfig::VlmEvent::askOrientation() = orientation;
        vlmfig::askColumns() = columns;
    }
    vlmfig::Linetwinxy::TwinAsk twin;
    vlmfig::VlmEvent::OrientationAsk orientation;
    vlmfig::ColumnAsk columns;
    snsfig::Displot::Ask displot = snsfig::Displot::askOptions();
    snsfig::StatViolinChart::Ask violin = snsfig::StatViolinChart::askOptions();
    snsfig::SheetGridChart::Ask pair = snsfig::SheetGridChart::askOptions();
    specialfig::CustomPlot::LayoutAsk layout = specialfig::CustomPlot::askLayout();
};

// Opens the one table of Folder1.
VlmTablePanel *openTable(Window &w)
{
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    return dynamic_cast<VlmTablePanel *>(w->windows().window(path));
}

// The table of Folder1 imported from the CSV text, opened.
VlmTablePanel *openCsv(Window &w, test::TempDir &dir, const QString &csv)
{
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("signals.csv"), csv.toUtf8()));
    return openTable(w);
}

// The table of a CSV file of n rows: t, two signals and their error columns.
VlmTablePanel *importAndOpen(Window &w, test::TempDir &dir, int n = 40)
{
    QString csv = QStringLiteral("t,a,b,ea,eb\n");
    for (int i = 0; i < n; ++i)
        csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                   .arg(i * 0.1)
                   .arg(std::sin(i * 0.3))
                   .arg(std::cos(i * 0.2) + 2)
                   .arg(0.05 + 0.01 * (i % 3))
                   .arg(0.1);
    return openCsv(w, dir, csv);
}

// Clicks the header cell of a column of the header table (ctrl adds to the selection).
void clickColumn(VlmTablePanel &table, int column, bool add)
{
    QHeaderView *header = table.htview->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, at);
}

// Gives the selected columns a role through the header table's menu.
void setRole(VlmTablePanel &table, const QString &role)
{
    std::unique_ptr<QMenu> menu(table.allmenu(true));
    for (QAction *a : menu->actions()[0]->menu()->actions())
        if (a->text() == role) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no role " << role.toStdString();
}

void selectColumns(VlmTablePanel &table, const std::vector<int> &columns)
{
    bool add = false;
    for (int c : columns) {
        clickColumn(table, c, add);
        add = true;
    }
}

// Roles t=X, a=Y, b=Y, ea=eb=yerr, then every column selected.
void prepare(Velmora &w, VlmTablePanel &table)
{
    w.window()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window()));
    selectColumns(table, {0});
    setRole(table, QStringLiteral("X"));
    selectColumns(table, {1, 2});
    setRole(table, QStringLiteral("Y"));
    selectColumns(table, {3, 4});
    setRole(table, QStringLiteral("yerr"));
    selectColumns(table, {0, 1, 2, 3, 4});
}

// Triggers the line plot action over the table window: the text of the one "Alert" box
// it answers with, or nothing when it answers otherwise.
std::optional<QString> alertOfLinePlot(Window &w, VlmTablePanel &table)
{
    w.dialogs->clear();
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(&table));
    w->actionContainer.value(QStringLiteral("actionLineChart"))->trigger();
    test::settle();
    if (w.dialogs->boxes().size() != 1 || w.dialogs->boxes()[0].title != u"Alert") return std::nullopt;
    return w.dialogs->boxes()[0].text;
}

std::vector<vlmfig::Fig2DCore *> figureWindows(Velmora &w)
{
    std::vector<vlmfig::Fig2DCore *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (doc->widgettype() == u"figure") out.push_back(dynamic_cast<vlmfig::Fig2DCore *>(doc));
    return out;
}

// What a figure holds: per axes its name and its elements' kinds and records.
QStringList describe(const vlmfig::Fig2DCore &fig)
{
    QStringList out;
    const vlmfig::FigureSetupCopy setup = fig.setupio().copysetup();
    for (const auto &ax : setup.axes) {
        out << ax.obname;
        for (const auto &el : ax.elements) out << QStringLiteral("  %1 %2").arg(el.artisttype, Value(el.plotparm).repr());
    }
    return out;
}

// Every figure window by title: its type and what it holds.
std::string figuresOf(Velmora &w)
{
    std::map<QString, QString> byTitle;
    for (vlmfig::Fig2DCore *fig : figureWindows(w))
        byTitle[fig->windowTitle()] = fig->tag.value("figtype").asString() + u'\n' + describe(*fig).join(u'\n');
    QString out;
    for (const auto &[title, text] : byTitle) out += title + u' ' + text + u'\n';
    return out.toStdString();
}

TEST(FigureRoad, TableSelectionToFiguresSavedAndReopened)
{
    const BuilderAnswers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    prepare(*w, *table);
    const VlmArray &sheet = table->currentsheet();
    ASSERT_EQ(sheet.xylabel(), (QStringList{"X", "Y", "Y", "yerr", "yerr"}));
    ASSERT_EQ(table->htview->selectedCols(), (std::optional<std::vector<int>>{{0, 1, 2, 3, 4}}));

    const char *lineActions[] = {"actionLineChart",   "actionLineShadeError", "actionLineSharedX", "actionLineWithHstg",
                                 "actionLinetwinxy",  "actionLineyoffset",    "actionStemChart",   "actionStackChart",
                                 "actionEventChart"};
    int drawn = 0;
    for (const char *name : lineActions) {
        SCOPED_TRACE(name);
        const std::optional<visualization::PlotEntry> entry = visualization::fig2Dpool().get(QString::fromLatin1(name));
        ASSERT_TRUE(entry);
        // The table window is the active document each time.
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QString::fromLatin1(name))->trigger();
        test::settle();
        if (!visualization::figattrsnew().available(entry->figtype)) {
            ASSERT_EQ(w.dialogs->boxes().size(), 1u);
            EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
            EXPECT_EQ(w.dialogs->boxes()[0].text, visualization::notAvailableText(entry->figtype));
            EXPECT_EQ(figureWindows(*w).size(), before);
            continue;
        }
        ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
        ASSERT_EQ(figs.size(), before + 1);
        vlmfig::Fig2DCore *fig = figs.back();
        EXPECT_EQ(fig->tag.value("figtype").asString(), entry->figtype);
        EXPECT_TRUE(fig->isVisible());
        QMdiSubWindow *sub = w->windows().subWindowOf(fig);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->size(), QSize(800, 600));
        EXPECT_TRUE(test::items(*w, "Folder1", "Figure").contains(fig->windowTitle()));
        EXPECT_FALSE(describe(*fig).isEmpty());
        ++drawn;
    }
    EXPECT_EQ(test::items(*w, "Folder1", "Figure").size(), drawn);

    // Saved and reopened: the same figures, element by element.
    const QString project = dir.file(QStringLiteral("road.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(project);
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(figuresOf(*again), figuresOf(*w));
    EXPECT_EQ(test::items(*again, "Folder1", "Figure").size(), drawn);
    // Each came back in its own builder, found by its stored figure type.
    for (vlmfig::Fig2DCore *fig : figureWindows(*again))
        EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(fig)) << fig->windowTitle().toStdString();

    // Closing a figure takes its item out of the project.
    const std::vector<vlmfig::Fig2DCore *> open = figureWindows(*again);
    ASSERT_FALSE(open.empty());
    const QString closed = open.front()->windowTitle();
    open.front()->closewithoutconfirm = true;
    open.front()->close();
    test::settle();
    EXPECT_FALSE(test::items(*again, "Folder1", "Figure").contains(closed));
    EXPECT_EQ(test::items(*again, "Folder1", "Figure").size(), drawn - 1);
}

TEST(FigureRoad, EveryPlotActionOfTheMenusDrawsOrSaysWhy)
{
    const BuilderAnswers answers;
    test::TempDir dir;
    Window w;
    // Without a table window the actions that draw a selection say where to go.
    w->actionContainer.value(QStringLiteral("actionLineChart"))->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Error");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "Select the columns to plot in a table window first.");

    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    prepare(*w, *table);
    int actions = 0;
    for (const ActionRow &row : MainPanel::figaction()) {
        if (!row.obname) continue;
        const QString name = QString::fromLatin1(row.obname);
        SCOPED_TRACE(name.toStdString());
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(name)->trigger();
        test::settle();
        const size_t boxes = w.dialogs->boxes().size();
        const size_t figures = figureWindows(*w).size() - before;
        // One answer: a new figure, or one box saying why not (a figure type without its
        // builder in an "Alert" box that says so); the frequency plot, fed by a signal
        // window, does nothing over a table.
        const QString callback = QString::fromLatin1(row.callback);
        const visualization::PlotPool &pool =
            callback == u"all3dfigureentry" ? visualization::fig3Dpool() : visualization::fig2Dpool();
        const std::optional<visualization::PlotEntry> entry = pool.get(name);
        ASSERT_TRUE(entry);
        const bool answers = callback != u"freqfigureentry";
        EXPECT_EQ(boxes + figures, answers ? 1u : 0u);
        if (!visualization::figattrsnew().available(entry->figtype)) {
            ASSERT_EQ(boxes, 1u);
            EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
            EXPECT_EQ(w.dialogs->boxes()[0].text, visualization::notAvailableText(entry->figtype));
            EXPECT_EQ(figures, 0u);
        }
        ++actions;
    }
    EXPECT_EQ(actions, 43);
    // The table kept its selection and its sheet.
    EXPECT_EQ(table->currentsheet().rowcount(), 40);
}

TEST(FigureRoad, OnlyATableWindowFeedsThePlotActions)
{
    const BuilderAnswers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    prepare(*w, *table);
    // Nothing selected: the one message of every figure drawn from X and Y, and no window.
    table->htview->clearSelection();
    EXPECT_EQ(alertOfLinePlot(w, *table), "one X and Y must be selected at least!");
    EXPECT_TRUE(figureWindows(*w).empty());
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());

    // A figure window active in front of the table: the plot actions do nothing.
    auto *plain = new vlmfig::Fig2DCore;
    plain->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    w->openFigureWindow(plain, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Figure"), QStringLiteral("plain"), std::nullopt});
    for (const char *action : {"actionLineChart", "action3dLine"}) {
        SCOPED_TRACE(action);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(plain));
        w.dialogs->clear();
        w->actionContainer.value(QString::fromLatin1(action))->trigger();
        test::settle();
        EXPECT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        EXPECT_EQ(figureWindows(*w).size(), 1u);   // the plain one
    }
    plain->closewithoutconfirm = true;
    plain->close();
}

// In Chinese the box over a table with nothing selected says so in Chinese, for the
// figures drawn from roles and for those drawn from every selected column alike.
TEST(FigureRoad, NothingSelectedIsSaidInTheLanguageOfTheInterface)
{
    const BuilderAnswers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    prepare(*w, *table);
    w->_toChinese();
    table->htview->clearSelection();
    const struct {
        const char *action;
        const char *english;
    } cases[] = {
        {"actionLineChart", "one X and Y must be selected at least!"},
        {"actionHistoChart", "no data selected"},   // every selected column
        {"actionHeatmap", "no data selected"},      // a sheet of the selected columns
        {"actionBoxChart", "no data selected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        w.dialogs->clear();
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        const QString chinese = QCoreApplication::translate("PlotBuilder", c.english);
        EXPECT_NE(chinese, QString::fromLatin1(c.english));
        EXPECT_EQ(w.dialogs->boxes()[0].text, chinese);
        EXPECT_TRUE(figureWindows(*w).empty());
    }
    w->_toEnglish();
}

TEST(FigureRoad, WithoutADocumentWindowOnlyATwoDimensionalActionSaysWhereToGo)
{
    const struct {
        const char *action;
        const char *box;   // none: the action does nothing
    } cases[] = {
        {"actionLineChart", "Select the columns to plot in a table window first."},
        {"action3dLine", nullptr},
        {"action3dScatter", nullptr},
        {"actiondrawpsd", nullptr},
    };
    Window w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        w.dialogs->clear();
        w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
        test::settle();
        if (c.box) {
            ASSERT_EQ(w.dialogs->boxes().size(), 1u);
            EXPECT_EQ(w.dialogs->boxes()[0].title, "Error");
            EXPECT_EQ(w.dialogs->boxes()[0].text, c.box);
        } else {
            EXPECT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        }
        EXPECT_TRUE(figureWindows(*w).empty());
        EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
    }
}

TEST(FigureRoad, DataWithNothingToDrawIsSaidAndMakesNoFigure)
{
    struct Case {
        const char *csv;   // none: a new sheet of three columns and no rows
        const char *message;
    };
    const Case cases[] = {
        {nullptr, "The sheet \"Sheet1\" has no rows to plot."},
        {"t,a,b\n0,1,\n1,2,\n2,3,\n", "The Y column \"b\" holds no finite value to plot."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir dir;
        Window w;
        VlmTablePanel *table = nullptr;
        if (c.csv) {
            table = openCsv(w, dir, QString::fromLatin1(c.csv));
        } else {
            test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
            auto book = std::make_shared<VlmTbModel>();
            book->addnewsheet(QStringLiteral("Sheet1"), 3, 0);
            w->vlmmodel->addTableItem(book, QStringLiteral("empty"));
            table = openTable(w);
        }
        ASSERT_NE(table, nullptr);
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        selectColumns(*table, {0});
        setRole(*table, QStringLiteral("X"));
        selectColumns(*table, {1, 2});
        setRole(*table, QStringLiteral("Y"));
        selectColumns(*table, {0, 1, 2});
        const test::LogCapture log;
        EXPECT_EQ(alertOfLinePlot(w, *table), QString::fromLatin1(c.message));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.message))) << log.lines().join(u'\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Unsupported Fig!")));
        EXPECT_TRUE(figureWindows(*w).empty());
        EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
    }
}

// The figures of a reopened project are open figures: they hold their numbers, so a
// figure drawn next takes the number after them, and its title is its item's name.
TEST(FigureRoad, AFigureDrawnAfterAReopenTakesTheNextNumber)
{
    const BuilderAnswers answers;
    test::TempDir dir;
    const QString project = dir.file(QStringLiteral("numbers.vlm"));
    {
        Window w;
        VlmTablePanel *table = importAndOpen(w, dir);
        ASSERT_NE(table, nullptr);
        prepare(*w, *table);
        for (int k = 0; k < 2; ++k) ASSERT_EQ(alertOfLinePlot(w, *table), std::nullopt);
        ASSERT_EQ(test::items(*w, "Folder1", "Figure"), (QStringList{"LineChart1", "LineChart2"}));
        w.dialogs->files.push_back(project);
        ASSERT_TRUE(w->saveproject());
    }
    Window again;
    again->loadproject(project);
    test::settle();
    ASSERT_EQ(figureWindows(*again).size(), 2u);
    VlmTablePanel *table = openTable(again);
    ASSERT_NE(table, nullptr);
    again->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again->window()));
    selectColumns(*table, {0, 1, 2, 3, 4});
    ASSERT_EQ(alertOfLinePlot(again, *table), std::nullopt);
    EXPECT_EQ(test::items(*again, "Folder1", "Figure"), (QStringList{"LineChart1", "LineChart2", "LineChart3"}));
    QStringList titles;
    for (vlmfig::Fig2DCore *fig : figureWindows(*again)) titles << fig->windowTitle();
    EXPECT_TRUE(titles.contains(QStringLiteral("LineChart3"))) << titles.join(u' ').toStdString();
}

// A sheet drawn as a matrix (or as rows of events) with one column that holds no value:
// the figure shows the other columns, that one blank as matplotlib leaves it; a sheet
// with no value at all is still refused, naming its first column.
struct MatrixCase {
    const char *action;
    const char *csv;
    const char *element;   // the element kind drawn, or none for the refusal below
};

class MatrixWithAnEmptyColumn : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixWithAnEmptyColumn, DrawsTheOtherColumns)
{
    const MatrixCase &c = GetParam();
    const BuilderAnswers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openCsv(w, dir, QString::fromLatin1(c.csv));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    std::vector<int> all(size_t(table->currentsheet().colcount()));
    std::iota(all.begin(), all.end(), 0);
    selectColumns(*table, all);
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w.dialogs->clear();
    w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
    test::settle();
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    if (!c.element) {
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].text, "The column \"t\" holds no finite value to plot.");
        EXPECT_TRUE(figs.empty());
        return;
    }
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(figs.size(), 1u);
    const QStringList held = describe(*figs[0]);
    ASSERT_GE(held.size(), 2);
    EXPECT_TRUE(held[1].startsWith(QStringLiteral("  %1 ").arg(QString::fromLatin1(c.element)))) << held.join(u'\n').toStdString();
}

const char *const kOneEmptyColumn = "t,a,b\n0,,3\n1,,1\n2,,4\n3,,2\n";

INSTANTIATE_TEST_SUITE_P(FigureRoad, MatrixWithAnEmptyColumn,
                         ::testing::Values(MatrixCase{"actionHeatmap", kOneEmptyColumn, "heatmesh"},
                                           MatrixCase{"actionImshow", kOneEmptyColumn, "quadmesh"},
                                           MatrixCase{"actionPcolorMesh", kOneEmptyColumn, "colormesh"},
                                           MatrixCase{"actionEventChart", kOneEmptyColumn, "ev"},
                                           MatrixCase{"action3dwireframe", kOneEmptyColumn, "wireframe3d"},
                                           MatrixCase{"actionHeatmap", "t,a\n,\n,\n", nullptr}));

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A TDMS file of one channel "Current" (pA) of a 1562.5 Hz sine sampled at 100 kHz:
// a Welch segment of 256 samples puts it exactly on its fifth frequency bin.
QByteArray sineFile(int n)
{
    namespace tw = tdms::test;
    tw::Segment s;
    s.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "run")}});
    s.objects.push_back(tw::Object{tdms::objectPath("Group1", "Current"),
                                   tw::Index{tdms::DataType::DoubleFloat, std::uint64_t(n), 0},
                                   false,
                                   {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 1e-5),
                                    tw::propString("NI_UnitDescription", "pA")}});
    std::vector<double> current;
    for (int i = 0; i < n; ++i) current.push_back(3.0 + std::sin(2 * M_PI * 1562.5 * i * 1e-5));
    s.raw = tw::values<double>(current);
    return s.build();
}

TEST(FrequencyFigure, TheSamplesOfASignalWindowAsTheirPowerSpectrum)
{
    test::TempDir dir;
    Window w;

    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Data"));
    w->loadfile(test::writeFile(dir, QStringLiteral("sine.tdms"), sineFile(4096)));
    const QStringList data = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Data"));
    ASSERT_EQ(data.size(), 1);
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Data"), data[0], std::nullopt};
    ASSERT_TRUE(w->openItemWindow(path));
    DocumentWindow *signal = w->windows().window(path);
    ASSERT_NE(signal, nullptr);
    ASSERT_EQ(signal->widgettype(), "RawDataFigure");
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(signal));
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actiondrawpsd"))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    ASSERT_EQ(figs.size(), 1u);
    vlmfig::Fig2DCore *fig = figs[0];
    EXPECT_EQ(fig->tag.value("figtype").asString(), "psdplot");
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").contains(fig->windowTitle()));
    const auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(fig->element(QStringLiteral("ax0"), QStringLiteral("line0")));
    ASSERT_TRUE(line && line->artist());
    const std::vector<double> &f = line->artist()->get_xdata();
    const std::vector<double> &p = line->artist()->get_ydata();
    ASSERT_EQ(f.size(), 128u);   // 129 one-sided bins of 256 samples, the zero frequency left out
    EXPECT_DOUBLE_EQ(f.front(), 390.625);
    EXPECT_DOUBLE_EQ(f.back(), 50000.0);
    const size_t peak = size_t(std::max_element(p.begin(), p.end()) - p.begin());
    EXPECT_DOUBLE_EQ(f[peak], 1562.5);
    // The constant offset was removed: the density far from the sine is tiny.
    EXPECT_LT(p.back(), p[peak] * 1e-6);
    plot::Axes *ax = fig->setupio().axes(QStringLiteral("ax0"));
    EXPECT_EQ(ax->get_yscale(), "log");
    EXPECT_EQ(ax->get_xlabel(), "Frequency/Hz");
    EXPECT_EQ(ax->get_ylabel(), QStringLiteral("PSD of Current/pA²/Hz"));

    // Between the cursors: 200 samples make one shorter segment of 500 Hz bins.
    auto *viewer = dynamic_cast<SampleRecordViewer *>(signal);
    ASSERT_TRUE(viewer && viewer->model);
    viewer->model->updatemask(0.0, 0.002);
    // The figure takes the samples under "Y" (named after the channel, in its unit, of
    // type "float64") and their times under "X", which tell their rate.
    const visualization::FigureData sent = Velmora::frequencydata(*viewer);
    const auto *roles = std::get_if<vlmfig::RoleData>(&sent);
    ASSERT_TRUE(roles);
    ASSERT_EQ(roles->size(), 2u);
    const std::pair<const char *, QStringList> headers[] = {{"X", {"time", "X", "s", "float64"}},
                                                            {"Y", {"Current", "Y", "pA", "float64"}}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*roles)[i].first, headers[i].first);
        ASSERT_EQ((*roles)[i].second.size(), 1u);
        const VlmSeriers &col = (*roles)[i].second[0];
        EXPECT_EQ(col.shape(), 200);
        QStringList header;
        for (int k = 0; k < 4; ++k) header << col.headerSeries().iat(k).str();
        EXPECT_EQ(header, headers[i].second);
    }
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(signal));
    w->actionContainer.value(QStringLiteral("actiondrawpsd"))->trigger();
    test::settle();
    ASSERT_EQ(figureWindows(*w).size(), 2u);
    const auto part = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(
        figureWindows(*w).back()->element(QStringLiteral("ax0"), QStringLiteral("line0")));
    ASSERT_TRUE(part && part->artist());
    ASSERT_EQ(part->artist()->get_xdata().size(), 100u);
    EXPECT_DOUBLE_EQ(part->artist()->get_xdata().front(), 500.0);
}

// A long range is made into the figure's columns under a progress dialog, and its
// spectrum under another: the figure is the one the samples give, and a Cancel of
// either leaves no figure and no box.
TEST(FrequencyFigure, ALongRangeIsWorkedOutUnderProgressDialogsWithCancel)
{
    test::TempDir dir;
    Window w;
    const int n = 1 << 22;
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Data"));
    w->loadfile(test::writeFile(dir, QStringLiteral("sine.tdms"), sineFile(n)));
    const QStringList data = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Data"));
    ASSERT_EQ(data.size(), 1);
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Data"), data[0], std::nullopt};
    ASSERT_TRUE(w->openItemWindow(path));
    DocumentWindow *signal = w->windows().window(path);
    ASSERT_NE(signal, nullptr);
    auto *viewer = dynamic_cast<SampleRecordViewer *>(signal);
    ASSERT_TRUE(viewer && viewer->model);
    viewer->model->updatemask(0.0, 1e9);   // every sample
    // Notes the progress dialogs shown, and cancels the one named.
    QStringList shown;
    QString cancel;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(top);
            if (!d || !d->isVisible() || shown.contains(d->objectName())) continue;
            shown << d->objectName();
            if (d->objectName() == cancel)
                if (auto *button = d->findChild<QPushButton *>()) button->click();
        }
    });
    poll.start();
    const auto draw = [&](const QString &cancelled) {
        shown.clear();
        cancel = cancelled;
        w.dialogs->clear();
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(signal));
        w->actionContainer.value(QStringLiteral("actiondrawpsd"))->trigger();
        test::settle();
    };

    draw(QString());
    EXPECT_EQ(shown, (QStringList{"frequencyProgress", "psdProgress"}));
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    ASSERT_EQ(figs.size(), 1u);
    const auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(figs[0]->element(QStringLiteral("ax0"), QStringLiteral("line0")));
    ASSERT_TRUE(line && line->artist());
    const std::vector<double> &f = line->artist()->get_xdata();
    const std::vector<double> &p = line->artist()->get_ydata();
    ASSERT_EQ(f.size(), 128u);
    EXPECT_DOUBLE_EQ(f[size_t(std::max_element(p.begin(), p.end()) - p.begin())], 1562.5);
    const QStringList items = test::items(*w, "Folder1", "Figure");

    for (const char *which : {"frequencyProgress", "psdProgress"}) {
        SCOPED_TRACE(which);
        draw(QString::fromLatin1(which));
        EXPECT_TRUE(shown.contains(QString::fromLatin1(which)));
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(figureWindows(*w).size(), 1u);
        EXPECT_EQ(test::items(*w, "Folder1", "Figure"), items);
    }
}

} // namespace
} // namespace velmora
