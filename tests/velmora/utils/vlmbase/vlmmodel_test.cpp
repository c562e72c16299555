// The project model: folders, adding items, the item table's rows, check state,
// lookups and the Qt table-model interface, all under Qt's model tester.
#include "modelfixture.h"

#include "core/errors.h"

using namespace velmora;
using velmora::test::ModelTest;
using velmora::test::sampled;
using velmora::test::workbook;

namespace {

// The expected tree entry of one folder: its three groups in this order, each an empty record
// however many items the folder holds.
const Record kEmptyGroups{{QStringLiteral("Data"), Value(Record())},
                          {QStringLiteral("Table"), Value(Record())},
                          {QStringLiteral("Figure"), Value(Record())}};

// An invalid QVariant also turns into an empty string, so checks for a missing value use isValid()
// instead of this.
QString str(const QVariant &v) { return v.toString(); }

} // namespace

// ---- core -------------------------------------------------------------------------------

TEST(FilterName, ReplacesEightCharactersOneForOne)
{
    // Each of / : * ? " < > | becomes one underscore, so the length of the name does not change.
    EXPECT_EQ(filtername(QStringLiteral("a/b:c*d?e\"f<g>h|i")), QStringLiteral("a_b_c_d_e_f_g_h_i"));
    // The backslash is not among the eight, and dots, spaces and non-ASCII letters pass unchanged
    // too.
    EXPECT_EQ(filtername(QStringLiteral("back\\slash. µ x")), QStringLiteral("back\\slash. µ x"));
    EXPECT_EQ(filtername(QString()), QString());
}

TEST_F(ModelTest, ProjectInitMakesOneEmptyFolder)
{
    // The fixture hands over a model that already has its first folder and has it as the current
    // one.
    EXPECT_EQ(model.project.keys(), QStringList{QStringLiteral("Folder1")});
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Data.empty());
    EXPECT_EQ(model.rootitem(), QStringLiteral("Folder1"));   // initviewfolder
    EXPECT_FALSE(model.childitem().has_value());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.headerinfo().has_value());

    // projectInit has to refill the map where it is: a pointer taken before the call must still
    // refer to the project afterwards.
    NamedMap<ProjectFolder> *held = &model.project;
    model.addDataItem(sampled(QStringLiteral("a.tdms")));
    model.projectInit();
    EXPECT_EQ(held, &model.project);
    EXPECT_EQ(model.project.keys(), QStringList{QStringLiteral("Folder1")});
    EXPECT_EQ(lastTree, (Record{{QStringLiteral("Folder1"), kEmptyGroups}}));
    // A new project has no current folder until one is shown. Adding an item before that fails,
    // hence the show call further down.
    EXPECT_FALSE(model.rootitem().has_value());
    EXPECT_EQ(model.version, QStringLiteral("2.4.0"));
    // Numbering starts again; projectInit sends no projectchanged.
    EXPECT_EQ(events.count(QStringLiteral("projectchanged")), 1);   // the add only
    show(QStringLiteral("Data"));
    model.addDataItem(sampled(QStringLiteral("b.tdms")));
    EXPECT_EQ(model.vieweditemnames(), QStringList{QStringLiteral("Data1")});

    // With true, not even the first folder is made. The folder counter restarts as well, so the
    // next addfolder gives Folder1 again.
    model.projectInit(true);
    EXPECT_TRUE(model.project.empty());
    EXPECT_TRUE(lastTree.empty());
    EXPECT_EQ(model.addfolder().second, QStringLiteral("Folder1"));
}

TEST_F(ModelTest, FolderTreeNamesFoldersOnly)
{
    model.addfolder();
    model.addDataItem(sampled(QStringLiteral("a.tdms")));
    Record tree = model.currentfoldertree();
    EXPECT_EQ(tree.keys(), (QStringList{QStringLiteral("Folder1"), QStringLiteral("Folder2")}));
    // Folder1 holds a Data item by now, yet its entry is the same as that of an empty folder.
    EXPECT_EQ(tree.at(QStringLiteral("Folder1")), Value(kEmptyGroups));
    // The returned tree is the caller's own copy: clearing it leaves the next call's result
    // complete.
    tree.clear();
    EXPECT_EQ(model.currentfoldertree().size(), 2);
}

// ---- adding -----------------------------------------------------------------------------

TEST_F(ModelTest, AddFolderSignalsInsideOneReset)
{
    // The returned tree holds the new folder alone, not the whole project; the name is returned
    // beside it.
    const auto [tree, name] = model.addfolder();
    EXPECT_EQ(name, QStringLiteral("Folder2"));
    EXPECT_EQ(tree, (Record{{QStringLiteral("Folder2"), kEmptyGroups}}));
    EXPECT_EQ(events, (QStringList{QStringLiteral("begin"), QStringLiteral("projectchanged"),
                                   QStringLiteral("folderchanged"), QStringLiteral("end")}));
    EXPECT_EQ(model.rootitem(), QStringLiteral("Folder1"));   // the current folder stays
}

TEST_F(ModelTest, FoldersOfAnOpenedProject)
{
    // Puts back Folder1, so the first call below names a folder that already exists.
    model.projectInit();
    events.clear();
    model.addfolderwithname(QStringLiteral("Folder1"));
    model.addfolderwithname(QStringLiteral("Folder2"));
    // A name already present is no error and adds no second folder. Each call sends folderchanged
    // alone, without the reset and the projectchanged that addfolder sends.
    EXPECT_EQ(events, (QStringList{QStringLiteral("folderchanged"), QStringLiteral("folderchanged")}));
    EXPECT_EQ(model.project.keys(), (QStringList{QStringLiteral("Folder1"), QStringLiteral("Folder2")}));
    // Folder2 was taken by name, so the automatic numbering has to go on to 3.
    EXPECT_EQ(model.addfolder().second, QStringLiteral("Folder3"));
    // A stored folder name becomes an archive member name and a store key: it must be
    // one path component; any other text is taken as it is.
    for (const char *bad : {"../evil", "a/b", "a\\b", "", ".", ".."})
        EXPECT_THROW(model.addfolderwithname(QString::fromUtf8(bad)), ValueError) << bad;
    // None of the six refused names left a folder behind.
    EXPECT_EQ(model.project.size(), 3);
    // A dot inside a name, a space and non-ASCII text are all accepted; only "." and ".." as whole
    // names are refused.
    for (const char *good : {"run.2", "Folder 4", "\xe6\x95\xb0\xe6\x8d\xae-1"})
        EXPECT_NO_THROW(model.addfolderwithname(QString::fromUtf8(good))) << good;
    // mid(3) skips Folder1 to Folder3 and leaves the three names just added, in the order they
    // were given.
    EXPECT_EQ(model.project.keys().mid(3), (QStringList{QStringLiteral("run.2"), QStringLiteral("Folder 4"),
                                                        QString::fromUtf8("\xe6\x95\xb0\xe6\x8d\xae-1")}));
}

TEST_F(ModelTest, DataItemNames)
{
    model.addfolder();
    model.addDataItem(sampled(QStringLiteral("a")));
    show(QStringLiteral("Data"), QStringLiteral("Folder2"));
    model.addDataItem(sampled(QStringLiteral("b")));
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Data.keys(), QStringList{QStringLiteral("Data1")});
    // The Data counter runs across folders: Folder1 used Data1, so the first unnamed item of
    // Folder2 is Data2 although that folder was empty.
    EXPECT_EQ(model.project[QStringLiteral("Folder2")].Data.keys(), QStringList{QStringLiteral("Data2")});
    for (int i = 0; i < 3; ++i) model.addDataItem(sampled(QStringLiteral("r")), QStringLiteral("run"));
    // The suffix goes onto the last name tried, not onto the original. The third "run" finds "run"
    // taken, then "run_0" taken, and so becomes "run_0_1".
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("Data2"), QStringLiteral("run"),
                                                    QStringLiteral("run_0"), QStringLiteral("run_0_1")}));
    // A slash in a data name is refused, where addTableItem replaces it. The four rows counted
    // next show that nothing was stored.
    EXPECT_THROW(model.addDataItem(sampled(QStringLiteral("x")), QStringLiteral("a/b")), ValueError);
    EXPECT_EQ(model.rowCount(), 4);
    model.addDataItem(sampled(QStringLiteral("x")), QStringLiteral("a.tdms"));   // used without cleaning
    EXPECT_EQ(model.vieweditemnames().last(), QStringLiteral("a.tdms"));
    // The stored object is the caller's.
    auto item = sampled(QStringLiteral("mine"));
    model.addDataItem(item, QStringLiteral("mine"));
    // Comparing the shared pointers proves that the model keeps the caller's object and not a copy
    // of it.
    EXPECT_EQ(std::get<std::shared_ptr<VlmDataItem>>(model.getitem(locator(QStringLiteral("Folder2"),
                                                                           QStringLiteral("Data"),
                                                                           QStringLiteral("mine")))),
              item);
}

// A name that holds "%" followed by digits ("run%1", a file "10%25KCl.tdms") keeps
// them when it is made unique, in every group: the suffix is appended to the name.
TEST_F(ModelTest, TakenNamesWithPercentSignsKeepThem)
{
    // The names contain what QString::arg treats as place markers. Using such a name as the
    // pattern for the suffix would replace "%1" instead of appending to it.
    struct Case {
        const char *group, *name;
        std::vector<const char *> stored;   // after three adds of the name
    };
    const std::vector<Case> cases{
        {"Data", "run%1", {"run%1", "run%1_0", "run%1_0_1"}},
        {"Data", "10%25KCl", {"10%25KCl", "10%25KCl_0", "10%25KCl_0_1"}},
        {"Table", "x%2y", {"x%2y", "x%2y_0", "x%2y_0_1"}},
        {"Figure", "%1 of %2", {"%1 of %2", "%1 of %2_0", "%1 of %2_0_1"}},
    };
    for (const Case &c : cases) {
        const QString group = QString::fromLatin1(c.group), name = QString::fromLatin1(c.name);
        // Starts every case from an empty project with fresh names. It also clears the current
        // folder, so show must follow before anything can be added.
        model.projectInit();
        show(group);
        for (int i = 0; i < 3; ++i) {
            if (group == u"Data") model.addDataItem(sampled(QStringLiteral("r")), name);
            else if (group == u"Table") model.addTableItem(workbook(), name);
            else model.addFigureItem(std::make_shared<FigureItem>(), name);
        }
        QStringList expected;
        for (const char *s : c.stored) expected << QString::fromLatin1(s);
        // Joined into one std::string per side, so a failure prints both lists as readable text.
        EXPECT_EQ(model.vieweditemnames().join(QStringLiteral(" | ")).toStdString(),
                  expected.join(QStringLiteral(" | ")).toStdString())
            << c.group;
    }
}

TEST_F(ModelTest, AddingWithoutACurrentFolderFails)
{
    // Null values for both keys leave the model without a current folder and group, although
    // Folder1 is still in the project.
    model.updateviewfolder(Record{{QStringLiteral("rootitem"), Value()}, {QStringLiteral("childitem"), Value()}});
    events.clear();
    // An add stores into the current folder. Without one it must fail before it sends a signal or
    // stores anything, which the two checks at the end confirm.
    EXPECT_THROW(model.addDataItem(sampled(QStringLiteral("a"))), KeyError);
    EXPECT_THROW(model.addTableItem(workbook(), QStringLiteral("t")), KeyError);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Data.empty());
}

TEST_F(ModelTest, TableItemNames)
{
    // Table names are filtered first and made unique afterwards: the second "a/b" becomes "a_b",
    // finds it taken and ends as "a_b_0".
    EXPECT_EQ(model.addTableItem(workbook(), QStringLiteral("a/b")), QStringLiteral("a_b"));
    EXPECT_EQ(model.addTableItem(workbook(), QStringLiteral("a/b")), QStringLiteral("a_b_0"));
    EXPECT_EQ(model.addTableItem(workbook()), QStringLiteral("Table1"));
    // A given name that clashes gets a suffix and does not advance the counter, so "Table2" just
    // below is still free to be given by hand.
    EXPECT_EQ(model.addTableItem(workbook(), QStringLiteral("Table1")), QStringLiteral("Table1_0"));
    EXPECT_EQ(model.addTableItem(workbook(), QStringLiteral("Table2")), QStringLiteral("Table2"));
    EXPECT_EQ(model.addTableItem(workbook()), QStringLiteral("Table3"));   // Table2 drawn and skipped
    // Names kept by the store readers and the toolbox pass as they are.
    EXPECT_EQ(model.addTableItem(workbook(), QStringLiteral("run 2.tdms_120000")), QStringLiteral("run 2.tdms_120000"));
    // The filter leaves these three as they are, and none of them can serve as an item name, so
    // they are refused.
    for (const char *bad : {"", ".", ".."}) EXPECT_THROW(model.addTableItem(workbook(), QString::fromUtf8(bad)), ValueError);
}

TEST_F(ModelTest, NewWorkbooks)
{
    // The Data group is on view, yet the new workbook goes to the Table group of the same folder,
    // as the returned locator states.
    show(QStringLiteral("Data"));
    const Record info = model.addnewTable();
    EXPECT_EQ(info, locator(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1")));
    const auto book = std::get<std::shared_ptr<VlmTbModel>>(model.getitem(info));
    EXPECT_EQ(book->datalist(), QStringList{QStringLiteral("Sheet1")});
    // A new workbook starts with one sheet of 50 rows and 2 columns.
    EXPECT_EQ(book->viewdf().shape(), (std::pair<qint64, qint64>{50, 2}));

    // The colon is filtered out of the name. The returned locator carries the stored name,
    // "in_put", so later lookups must use it and not the name passed in.
    const Record fromData = model.addnewTablewithdata(frame::NDArray::matrix(2, 1, {1, 2}), QStringLiteral("in:put"));
    EXPECT_EQ(fromData.at(QStringLiteral("itemname")), Value(QStringLiteral("in_put")));
    EXPECT_EQ(std::get<std::shared_ptr<VlmTbModel>>(model.getitem(fromData))->viewdf().shape(),
              (std::pair<qint64, qint64>{2, 1}));
}

TEST_F(ModelTest, FigureItemsAreNamedForTheirWindows)
{
    test::DocWindow *first = nullptr, *second = nullptr;
    auto a = openFigure(QStringLiteral("Histogram"), &first);
    auto b = openFigure(QStringLiteral("Histogram"), &second);
    EXPECT_EQ(addFigure(a, QStringLiteral("Histogram")), QStringLiteral("Histogram"));
    // The clash is settled while adding, so the window, its parent and the window registry all
    // have to take on the final name. The checks below go through all three.
    EXPECT_EQ(addFigure(b, QStringLiteral("Histogram")), QStringLiteral("Histogram_0"));
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Figure.keys(),
              (QStringList{QStringLiteral("Histogram"), QStringLiteral("Histogram_0")}));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Histogram_0"));
    EXPECT_EQ(second->parentWidget()->windowTitle(), QStringLiteral("Histogram_0"));
    EXPECT_EQ(windows.window(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Figure"), QStringLiteral("Histogram_0"),
                                      std::nullopt}),
              second);
    // The two named figures did not use up a number, so the first unnamed one is Figure1.
    EXPECT_EQ(addFigure(openFigure(QStringLiteral("Line"))), QStringLiteral("Figure1"));
    // A missing figure record and a name of dots are both refused, which leaves the count at the
    // three figures added above.
    EXPECT_THROW(model.addFigureItem(nullptr, QStringLiteral("x")), ValueError);
    EXPECT_THROW(model.addFigureItem(std::make_shared<FigureItem>(), QStringLiteral("..")), ValueError);
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Figure.size(), 3);
}

// ---- rows and view ----------------------------------------------------------------------

TEST_F(ModelTest, RowsPerGroup)
{
    model.addDataItem(sampled(QStringLiteral("first.tdms"), 1000));
    model.addDataItem(sampled(QStringLiteral("second.abf"), 4, 3));
    show(QStringLiteral("Data"));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerinfo(), (QStringList{QString(), QStringLiteral("Name"), QStringLiteral("Size"),
                                               QStringLiteral("Sweeps"), QStringLiteral("Comments")}));
    // 3.91 KB is 4000 bytes divided by 1024, about 3.906, which fits 1000 samples of four bytes.
    // The last entry, the comment, starts out as the file name.
    EXPECT_EQ(model.viewitem[0], (List{Value(QStringLiteral("Data1")), Value(QStringLiteral("3.91 KB")), Value(1),
                                       Value(QStringLiteral("first.tdms"))}));
    // Column 0 of the table is the check box, so entry i of a row is shown in column i + 1: the
    // sweep count is entry 2 and appears in column 3.
    EXPECT_EQ(str(model.data(at(1, 3))), QStringLiteral("3"));
    EXPECT_EQ(model.checklist, (std::vector<bool>{false, false}));

    // A workbook shows its first sheet, whichever is current.
    auto book = workbook(QStringLiteral("stepfit"), QStringLiteral("events of run 1"), 12);
    book->addnewsheet(QStringLiteral("later"), 2, 3);
    model.addTableItem(book);
    model.addTableItem(std::make_shared<VlmTbModel>(), QStringLiteral("bare"));
    show(QStringLiteral("Table"));
    EXPECT_EQ(model.viewitem[0], (List{Value(QStringLiteral("Table1")), Value(QStringLiteral("stepfit")), Value(12),
                                       Value(QStringLiteral("events of run 1"))}));
    // A workbook without any sheet still gets a row, with empty texts and a count of 0, instead of
    // failing.
    EXPECT_EQ(model.viewitem[1], (List{Value(QStringLiteral("bare")), Value(QString()), Value(0), Value(QString())}));

    addFigure(openFigure(QStringLiteral("Scatter")));
    show(QStringLiteral("Figure"));
    EXPECT_EQ(model.viewitem[0], (List{Value(QStringLiteral("Figure1")), Value(QStringLiteral("Scatter"))}));
    EXPECT_EQ(model.headerinfo(), (QStringList{QString(), QStringLiteral("Name"), QStringLiteral("figType")}));
    // The header has one entry more than the row, for the check box column: two figure fields give
    // three columns.
    EXPECT_EQ(model.columnCount(), 3);

    show(QStringLiteral("Figure"), QStringLiteral("Folder1"));
    model.addfolder();
    show(QStringLiteral("Data"), QStringLiteral("Folder2"));
    // An empty group has no rows but keeps its header, unlike a model with no current group.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.headerinfo().has_value());
}

TEST_F(ModelTest, AddingClearsCheckMarks)
{
    model.addDataItem(sampled(QStringLiteral("a")));
    model.addDataItem(sampled(QStringLiteral("b")));
    show(QStringLiteral("Data"));
    model.headerClick(true);
    // The rows on view belong to Data and do not change, but any add rebuilds them, and the
    // rebuild starts with every row unchecked.
    model.addTableItem(workbook());   // another group of the same folder
    EXPECT_EQ(model.checklist, (std::vector<bool>{false, false}));
}

TEST_F(ModelTest, InitViewWithoutFolders)
{
    // With no folder to choose, initviewfolder leaves folder and group unset and does not fail.
    model.projectInit(true);
    model.initviewfolder();
    EXPECT_FALSE(model.rootitem().has_value());
    EXPECT_FALSE(model.childitem().has_value());
}

TEST_F(ModelTest, BrokenRowsEndTheReset)
{
    auto book = workbook();
    // Without this entry the sheet cannot supply the comment column, so building its row throws.
    // The reset already begun must still be ended then, or the attached model tester and any view
    // would be left waiting for it.
    book->viewdf().attrinfo().remove(QStringLiteral("comments"));
    show(QStringLiteral("Table"));
    model.addTableItem(workbook());
    EXPECT_THROW(model.addTableItem(book), KeyError);   // stored, but its row cannot be built
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Table.size(), 2);
    EXPECT_EQ(model.rowCount(), 1);   // the rows before the failing item
    show(QStringLiteral("Data"));
    // The item is still stored, so each rebuild of this group fails at the same place and again
    // keeps the one row before it.
    EXPECT_THROW(show(QStringLiteral("Table")), KeyError);
    EXPECT_EQ(model.rowCount(), 1);
    // Here the folder lookup itself fails, before any row is built, so the table ends up empty.
    EXPECT_THROW(show(QStringLiteral("Table"), QStringLiteral("NoSuchFolder")), KeyError);
    EXPECT_EQ(model.rowCount(), 0);
}

// A data store written elsewhere may hold an item whose file information names no file.
// Read back, the Data group shows every item, that one with an empty comment that an
// edit fills; its row had failed and left the group without rows.
TEST_F(ModelTest, AStoredItemWithoutAFileNameStillShowsItsRow)
{
    test::TempDir dir;
    auto nameless = sampled(QStringLiteral("raw.tdms"));
    // Removed before the item is added and saved, so the stored copy lacks the name too.
    nameless->fileinfo().remove(QStringLiteral("filename"));
    model.addDataItem(sampled(QStringLiteral("a.tdms")), QStringLiteral("first"));
    model.addDataItem(nameless, QStringLiteral("nameless"));
    model.addDataItem(sampled(QStringLiteral("c.tdms")), QStringLiteral("last"));
    model.savedatafolder(dir.file(QStringLiteral("d.vlmdat")), QStringLiteral("Folder1"));
    // Loading goes into the current folder. A new, empty Folder2 lets the three items keep their
    // names, which are still taken in Folder1.
    model.addfolder();
    show(QStringLiteral("Data"), QStringLiteral("Folder2"));
    model.loaddatafolder(dir.file(QStringLiteral("d.vlmdat")));
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("first"), QStringLiteral("nameless"), QStringLiteral("last")}));
    EXPECT_EQ(str(model.data(at(0, 4))), QStringLiteral("a.tdms"));
    EXPECT_EQ(str(model.data(at(1, 4))), QString());
    EXPECT_EQ(str(model.data(at(2, 4))), QStringLiteral("c.tdms"));
    EXPECT_TRUE(model.setData(at(1, 4), QStringLiteral("found again"), Qt::EditRole));
    // The row is looked up by name again, so the check does not depend on where the item stands
    // after the edit.
    EXPECT_EQ(str(model.data(at(model.vieweditemnames().indexOf(QStringLiteral("nameless")), 4))), QStringLiteral("found again"));
}

// ---- check state and lookup -------------------------------------------------------------

TEST_F(ModelTest, SelectAllAndCheckedRows)
{
    // Selecting all with no rows must leave the list empty and not create an entry.
    model.headerClick(true);
    EXPECT_TRUE(model.checklist.empty());
    for (const char *n : {"c", "a", "b"}) model.addDataItem(sampled(QStringLiteral("f")), QString::fromUtf8(n));
    show(QStringLiteral("Data"));
    model.headerClick(true);
    EXPECT_EQ(model.checkitemindexs(), (std::vector<int>{0, 1, 2}));
    model.headerClick(false);
    EXPECT_TRUE(model.checkitemindexs().empty());
    // Clearing the marks sets them to false; the list keeps one entry per row.
    EXPECT_EQ(model.checklist.size(), 3u);
    EXPECT_TRUE(model.setData(at(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(at(2, 0), Qt::Checked, Qt::CheckStateRole));
    // Names come in row order, which is the order of adding: rows 0 and 2 are "c" and "b", and
    // nothing is sorted.
    EXPECT_EQ(model.checkitemnames(), (QStringList{QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // Switching to another group replaces the rows, and the marks do not carry over.
    show(QStringLiteral("Table"));
    EXPECT_TRUE(model.checkitemindexs().empty());
}

TEST_F(ModelTest, Lookups)
{
    auto book = workbook();
    model.addTableItem(book, QStringLiteral("T"));
    Record info = locator(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"));
    // getitem ignores keys it does not need, so a locator with extra entries still finds its item.
    // A missing "itemname" is an error.
    info.insert(QStringLiteral("widgetID"), Value(7));
    EXPECT_EQ(std::get<std::shared_ptr<VlmTbModel>>(model.getitem(info)), book);
    info.remove(QStringLiteral("itemname"));
    EXPECT_THROW(model.getitem(info), KeyError);
    EXPECT_THROW(model.getitem(locator(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("U"))), KeyError);
    EXPECT_THROW(model.getitem(locator(QStringLiteral("Folder1"), QStringLiteral("Other"), QStringLiteral("T"))), KeyError);

    VlmArray &sheet = model.getsheet(QStringLiteral("Folder1,Table,T,Sheet1"));
    // The addresses match, so getsheet returns the workbook's own sheet, and changes made through
    // the reference reach the project.
    EXPECT_EQ(&sheet, &(*book)[QStringLiteral("Sheet1")]);
    // The text must split at its commas into exactly four parts. Three or five give ValueError,
    // while four parts with an unknown name give KeyError.
    EXPECT_THROW(model.getsheet(QStringLiteral("Folder1,Table,T")), ValueError);
    EXPECT_THROW(model.getsheet(QStringLiteral("Folder1,Table,T,Sheet1,x")), ValueError);
    EXPECT_THROW(model.getsheet(QStringLiteral("Folder1,Table,T,Sheet9")), KeyError);
    EXPECT_THROW(model.getsheet(QStringLiteral("Folder1, Table,T,Sheet1")), KeyError);   // no trimming
    // A dragged sheet's path finds it whatever its names hold.
    auto commaBook = workbook();
    EXPECT_EQ(model.addTableItem(commaBook, QStringLiteral("a,b")), QStringLiteral("a,b"));
    const ItemPath withComma{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("a,b"), QStringLiteral("Sheet1")};
    // The comma in "a,b" turns the plain text form into five parts, so it is refused. The encoded
    // form brings the same four names back unchanged.
    EXPECT_THROW(model.getsheet(withComma.sheetSource()), ValueError);
    EXPECT_EQ(&model.getsheet(ItemPath::decode(withComma.encode())), &(*commaBook)[QStringLiteral("Sheet1")]);
    // A path without a sheet part names no sheet, which counts as a failed lookup.
    EXPECT_THROW(model.getsheet(withComma.itemOnly()), KeyError);

    show(QStringLiteral("Table"));
    EXPECT_EQ(std::get<std::shared_ptr<VlmTbModel>>(model.getcurrentitem(0)), book);
    // The group holds two workbooks, so row 2 is the first one past the end.
    EXPECT_THROW(model.getcurrentitem(2), IndexError);
}

// ---- the Qt table model -----------------------------------------------------------------

TEST_F(ModelTest, TableModelContract)
{
    // Before a group is chosen the model reports five columns but has no header text for them.
    EXPECT_EQ(model.columnCount(), 5);   // no current group
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    show(QStringLiteral("Table"));
    EXPECT_EQ(model.rowCount(), 0);
    // There is no row 0 yet. The answer must be an invalid value, not an error, since views may
    // ask at any time.
    EXPECT_FALSE(model.data(at(0, 1)).isValid());
    model.addTableItem(workbook(QStringLiteral("stepfit")), QStringLiteral("T"));
    EXPECT_EQ(str(model.headerData(0, Qt::Horizontal)), QString());
    EXPECT_EQ(str(model.headerData(2, Qt::Horizontal)), QStringLiteral("Model"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Column 0 carries the check state alone and has no text to show. The other columns are the
    // reverse: text, but no check state.
    EXPECT_FALSE(model.data(at(0, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(at(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(model.data(at(0, 1), Qt::CheckStateRole).isValid());
    // Display, edit and tooltip give the same text, here the 50 rows of the workbook's first
    // sheet.
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
        EXPECT_EQ(str(model.data(at(0, 3), role)), QStringLiteral("50"));
    EXPECT_EQ(model.data(at(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model.data(at(0, 1), Qt::DecorationRole).isValid());

    // What can be edited depends on the group: in Table the name in column 1 but not the comments
    // in column 4, in Data the comments but not the name.
    EXPECT_EQ(model.flags(at(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(at(0, 1)), Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(at(0, 4)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    model.addDataItem(sampled(QStringLiteral("f")));
    show(QStringLiteral("Data"));
    EXPECT_EQ(model.flags(at(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(at(0, 4)), Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

TEST_F(ModelTest, CheckMarksTouchOnlyTheirRow)
{
    for (int i = 0; i < 3; ++i) model.addTableItem(workbook());
    show(QStringLiteral("Table"));
    events.clear();
    EXPECT_TRUE(model.setData(at(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.checklist, (std::vector<bool>{false, false, true}));
    // A check mark is view state and not project content, so it is announced by a reset without
    // projectchanged.
    EXPECT_EQ(events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    // Column 0 accepts only the check state role; the edit role is turned down and the mark stays
    // until the next line clears it.
    EXPECT_FALSE(model.setData(at(2, 0), Qt::Unchecked, Qt::EditRole));
    EXPECT_TRUE(model.setData(at(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.checkitemindexs().empty());
}

TEST_F(ModelTest, RenamingInTheItemTable)
{
    model.addTableItem(workbook(), QStringLiteral("A"));
    model.addTableItem(workbook(), QStringLiteral("B"));
    model.addTableItem(workbook(), QStringLiteral("C"));
    // Puts the name "D" into the Data group, to show further down that names have to be unique
    // within a group only.
    model.addDataItem(sampled(QStringLiteral("f")), QStringLiteral("D"));
    model.addfolder();
    show(QStringLiteral("Table"));
    test::DocWindow *window = openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("A"));
    // Row 1 is checked beforehand so that a refused rename, which must not rebuild the rows, can
    // be told from an accepted one, which clears the marks.
    model.setData(at(1, 0), Qt::Checked, Qt::CheckStateRole);
    events.clear();

    // Refusals change nothing, not even the check marks.
    EXPECT_FALSE(model.setData(at(0, 1), QStringLiteral("B"), Qt::EditRole));
    // Row 0 is "A" itself: renaming an item to its own name is refused like any other taken name.
    EXPECT_FALSE(model.setData(at(0, 1), QStringLiteral("A"), Qt::EditRole));
    EXPECT_FALSE(model.setData(at(0, 1), QString(), Qt::EditRole));
    EXPECT_FALSE(model.setData(at(0, 1), QStringLiteral("E"), Qt::DisplayRole));
    for (const char *bad : {"a/b", "a\\b", "..", "."})
        EXPECT_FALSE(model.setData(at(0, 1), QString::fromUtf8(bad), Qt::EditRole)) << bad;
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(model.checkitemindexs(), std::vector<int>{1});
    EXPECT_TRUE(events.isEmpty());

    // A name used in another group is free here; the item goes last, windows follow.
    EXPECT_TRUE(model.setData(at(0, 1), QStringLiteral("D"), Qt::EditRole));
    // A renamed item leaves its place and is added again at the end, so A, B, C becomes B, C, D.
    // Row numbers held from before the rename no longer fit.
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_TRUE(model.checkitemindexs().empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("D"));
    // The window's stored path has to change with its title, or a later lookup through it would
    // ask for "A", which is gone.
    EXPECT_EQ(window->itemPath().item, QStringLiteral("D"));
    EXPECT_EQ(window->parentWidget()->windowTitle(), QStringLiteral("D"));
    EXPECT_EQ(events.count(QStringLiteral("projectchanged")), 1);
    EXPECT_EQ(events.first(), QStringLiteral("begin"));
    // Here projectchanged follows the end of the reset, while addfolder sends it inside.
    EXPECT_EQ(events.last(), QStringLiteral("projectchanged"));
    // No window: nothing to retitle.
    EXPECT_TRUE(model.setData(at(0, 1), QStringLiteral("B2"), Qt::EditRole));
    // Row 0 was "B" by then, so that is the item renamed and moved to the end.
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("B2")}));
}

TEST_F(ModelTest, RenamingFiguresAndFailures)
{
    test::DocWindow *window = nullptr;
    auto fig = openFigure(QStringLiteral("Line"), &window);
    addFigure(fig, QStringLiteral("plot"));
    show(QStringLiteral("Figure"));
    // Figure names are free text: only a name that cannot be a store key is refused.
    EXPECT_FALSE(model.setData(at(0, 1), QStringLiteral("a/b"), Qt::EditRole));
    // Spaces and parentheses are accepted, and the window takes the new title at once.
    EXPECT_TRUE(model.setData(at(0, 1), QStringLiteral("my plot (2)"), Qt::EditRole));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("my plot (2)"));
    EXPECT_TRUE(model.setData(at(0, 1), QStringLiteral("plot_2"), Qt::EditRole));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("plot_2"));
    EXPECT_EQ(window->parentWidget()->windowTitle(), QStringLiteral("plot_2"));
    EXPECT_EQ(window->itemPath().item, QStringLiteral("plot_2"));

    // Without its window the item is renamed alone.
    delete window->parentWidget();
    EXPECT_TRUE(model.setData(at(0, 1), QStringLiteral("plot_3"), Qt::EditRole));
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Figure.contains(QStringLiteral("plot_3")));
}

TEST_F(ModelTest, EditingTheCommentsOfADataRow)
{
    auto item = sampled(QStringLiteral("raw.tdms"));
    model.addDataItem(item);
    show(QStringLiteral("Data"));
    // Column 2 is the size, which is derived from the data and cannot be edited.
    EXPECT_FALSE(model.setData(at(0, 2), QStringLiteral("x"), Qt::EditRole));
    EXPECT_TRUE(model.setData(at(0, 4), QStringLiteral("pore 3, 1 M KCl"), Qt::EditRole));
    // The comment column has no field of its own: the edit overwrites the item's file name entry.
    // The caller's pointer sees it because the model shares the item.
    EXPECT_EQ(item->filename(), Value(QStringLiteral("pore 3, 1 M KCl")));
    EXPECT_EQ(str(model.data(at(0, 4))), QStringLiteral("pore 3, 1 M KCl"));
    // Only the edit role changes a cell, for comments just as for names.
    EXPECT_FALSE(model.setData(at(0, 4), QStringLiteral("y"), Qt::DisplayRole));
}
