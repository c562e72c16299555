// The three folder stores of a project folder as the project model writes and reads
// them: data items, workbooks and figures, their order, the older data layout, what a
// reader tolerates and what it refuses, and the figure folder's zip form.
#include "persistfixture.h"

#include "core/errors.h"
#include "velmora/_version.h"
#include "zip/archive.h"

#include <QDir>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

// Two tests match this exact wording in the captured log: a store without its "datalist" must log
// it in exactly one line, while the older layout's return to the store's order must not log it.
const QString kSafeWay = QStringLiteral("错误重新排序保存的顺序，使用安全方法打开");

} // namespace

// ---- data store -----------------------------------------------------------------------

TEST_F(PersistTest, DataStoreKeepsOrderTypesAndInformation)
{
    // Added in reverse name order, so a store or reader that sorted its items would give alpha,
    // camera, zeta and fail the checks on the list below.
    model.addDataItem(test::samdata(QStringLiteral("z.tdms")), QStringLiteral("zeta"));
    model.addDataItem(test::spedata(), QStringLiteral("camera"));
    model.addDataItem(test::samdata(QStringLiteral("a.tdms"), 2), QStringLiteral("alpha"));
    const QString path = file(QStringLiteral("d.vlmdat"));
    EXPECT_EQ(model.savedatafolder(path, QStringLiteral("Folder1")), path);

    const h5::File store = h5::File::open(path);
    EXPECT_EQ(store.attrs().readTexts(QStringLiteral("datalist")),
              (QStringList{QStringLiteral("zeta"), QStringLiteral("camera"), QStringLiteral("alpha")}));
    EXPECT_EQ(store.group(QStringLiteral("zeta")).attrs().readText(QStringLiteral("vlmtype")), QStringLiteral("sampleData"));
    EXPECT_EQ(store.group(QStringLiteral("camera")).attrs().readText(QStringLiteral("vlmtype")), QStringLiteral("speData"));
    // Channel arrays are plain, whole arrays of their own type.
    const h5::Dataset voltage = store.dataset(QStringLiteral("zeta/sweep1/Voltage"));
    // Not chunked also means not compressed, as HDF5 applies its filters to chunked datasets
    // alone.
    EXPECT_FALSE(voltage.isChunked());
    EXPECT_EQ(voltage.dtype(), h5::DType::Float32);

    // Read into a folder that already holds "alpha": the newcomer is renamed.
    VLMModel other(QStringLiteral("2.4.0"));
    other.projectInit();
    // loaddatafolder is given a path and no folder, so the target has to be selected first; here
    // that is Folder1 with no child item.
    other.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    other.addDataItem(test::samdata(QStringLiteral("old.tdms"), 1), QStringLiteral("alpha"));
    other.loaddatafolder(path);
    const DataGroup &data = other.project[QStringLiteral("Folder1")].Data;
    // The resident "alpha" keeps its place and its name. The stored items follow in the order of
    // "datalist", and the third, whose name is taken, gets the suffix _0.
    EXPECT_EQ(data.keys(), (QStringList{QStringLiteral("alpha"), QStringLiteral("zeta"), QStringLiteral("camera"),
                                        QStringLiteral("alpha_0")}));
    const DataGroup &orig = model.project[QStringLiteral("Folder1")].Data;
    test::expectSameItem(*orig[QStringLiteral("zeta")], *data[QStringLiteral("zeta")], QStringLiteral("zeta"));
    test::expectSameItem(*orig[QStringLiteral("camera")], *data[QStringLiteral("camera")], QStringLiteral("camera"));
    // The renamed item must hold what was stored under "alpha", not what the reading folder held
    // there. The two were built with different arguments, 2 and 1, so a mix-up shows.
    test::expectSameItem(*orig[QStringLiteral("alpha")], *data[QStringLiteral("alpha_0")], QStringLiteral("alpha"));
}

TEST_F(PersistTest, EmptyDataGroupAndReplacedFile)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    const QString path = file(QStringLiteral("d.vlmdat"));
    model.savedatafolder(path, QStringLiteral("Folder1"));
    model.addfolder();
    // Folder2 has no data items, so this save writes an empty group over a file that holds Data1.
    model.savedatafolder(path, QStringLiteral("Folder2"));   // replaces the file whole
    const h5::File store = h5::File::open(path);
    EXPECT_TRUE(store.attrs().readTexts(QStringLiteral("datalist")).isEmpty());
    // Data1 would still be a child of the root here if the second save had opened the old file and
    // written into it.
    EXPECT_TRUE(store.root().children().empty());

    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    testing::internal::CaptureStdout();
    model.loaddatafolder(path);
    // The comparison takes in the whole output with its line end, so anything more printed during
    // the load breaks it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Datalist: []\n");
    EXPECT_TRUE(model.project[QStringLiteral("Folder2")].Data.empty());
}

TEST_F(PersistTest, StoreLayoutNumber)
{
    // The number is the version's digits with the dots dropped: "2.3.9" gives 239 and "2.10.1"
    // gives 2101. Such numbers do not sort as versions do, since "2.4" gives 24, which is below
    // 239.
    EXPECT_EQ(VLMModel(QStringLiteral("2.3.9")).storelayout(), 239);
    EXPECT_EQ(VLMModel(QStringLiteral("2.4")).storelayout(), 24);
    EXPECT_EQ(VLMModel(QStringLiteral("2.10.1")).storelayout(), 2101);
    EXPECT_EQ(VLMModel(QStringLiteral("2.4.0")).storelayout(), 240);
    // The running program reads the layout it writes, whatever its own number.
    EXPECT_EQ(VLMModel(get_versions()).storelayout(), kListedStoreVersion);
    // Text before the digits is not skipped: this is an error and not the number 202.
    EXPECT_THROW(VLMModel(QStringLiteral("< 2.0.2")).storelayout(), ValueError);
}

TEST_F(PersistTest, OlderLayoutOrdersByTheNumbersInTheNames)
{
    // Written in the order Data10, Data2; the store lists Data10 first as well.
    model.addDataItem(test::samdata(QStringLiteral("ten.tdms")), QStringLiteral("Data10"));
    // Data10 comes before Data2 in the written order and in text order alike ('1' sorts before
    // '2'). Only a comparison of the numbers, 2 before 10, can give the order expected below.
    model.addDataItem(test::samdata(QStringLiteral("two.tdms")), QStringLiteral("Data2"));
    const QString path = file(QStringLiteral("old.vlmdat"));
    model.savedatafolder(path, QStringLiteral("Folder1"));

    // The file is an ordinary one from the current model. It is the reading model's version, with
    // layout number 239, that selects the older way of ordering.
    VLMModel old(QStringLiteral("2.3.9"));
    old.projectInit();
    old.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    old.loaddatafolder(path);
    const DataGroup &data = old.project[QStringLiteral("Folder1")].Data;
    EXPECT_EQ(data.keys(), (QStringList{QStringLiteral("Data2"), QStringLiteral("Data10")}));
    // Channels come in the store's order there, not the written one.
    EXPECT_EQ((*std::dynamic_pointer_cast<VlmSamData>(data[QStringLiteral("Data2")]))[QStringLiteral("sweep1")].channels(),
              (QStringList{QStringLiteral("Current"), QStringLiteral("Trigger"), QStringLiteral("Voltage")}));

    // One name without a number keeps the store's order, without a warning.
    model.addDataItem(test::samdata(QStringLiteral("x.tdms")), QStringLiteral("Dataxx"));
    // Dataxx has no number to sort by, and that one name turns off the number order for the whole
    // store: Data2 no longer moves ahead of Data10.
    model.savedatafolder(path, QStringLiteral("Folder1"));
    // A fresh model is needed, since `old` already holds Data10 and Data2 and the same names read
    // again would be renamed.
    VLMModel older(QStringLiteral("2.3.9"));
    older.projectInit();
    older.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    // The capture has to exist before the load, or the check for a missing warning would pass
    // without having looked at anything.
    test::LogCapture log;
    older.loaddatafolder(path);
    EXPECT_EQ(older.project[QStringLiteral("Folder1")].Data.keys(),
              (QStringList{QStringLiteral("Data10"), QStringLiteral("Data2"), QStringLiteral("Dataxx")}));
    EXPECT_FALSE(log.contains(kSafeWay));
}

TEST_F(PersistTest, DataStoreWithoutListTakesTheSafeWay)
{
    // Written as beta, alpha, so that the name order expected from the fallback differs from the
    // written one.
    model.addDataItem(test::samdata(QStringLiteral("b.tdms")), QStringLiteral("beta"));
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("alpha"));
    const QString path = file(QStringLiteral("nolist.vlmdat"));
    model.savedatafolder(path, QStringLiteral("Folder1"));
    {
        h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
        // The items themselves stay in the file; just the list that gives their order goes. The
        // block closes the file before the model opens it again.
        f.attrs().remove(QStringLiteral("datalist"));
        f.close();
    }
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    test::LogCapture log;
    model.loaddatafolder(path);
    EXPECT_EQ(model.project[QStringLiteral("Folder2")].Data.keys(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    // One warning for the whole load, although two items are read.
    EXPECT_EQ(log.lines().filter(kSafeWay).size(), 1);
}

TEST_F(PersistTest, DataStoreReaderSkipsUnknownKindsAndRefusesBadNames)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    model.addDataItem(test::samdata(QStringLiteral("b.tdms")), QStringLiteral("Data2"));
    const QString path = file(QStringLiteral("kinds.vlmdat"));
    model.savedatafolder(path, QStringLiteral("Folder1"));
    {
        h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
        // "datalist" still names Data2, so the reader meets the unknown kind on a listed item and
        // has to pass over it without an error.
        f.group(QStringLiteral("Data2")).attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("videoData"));
        f.close();
    }
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    model.loaddatafolder(path);
    EXPECT_EQ(model.project[QStringLiteral("Folder2")].Data.keys(), QStringList{QStringLiteral("Data1")});

    // A sweep list climbing out of its item: the load ends there with the error, the
    // items read before it stay.
    {
        h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
        // Sets the order this part rests on: Data1 has to be read before the item that fails, or
        // there would be nothing to find in Folder3.
        f.attrs().writeTexts(QStringLiteral("datalist"), {QStringLiteral("Data1"), QStringLiteral("Data2")});
        // Back to a known kind. As "videoData" the item would be skipped and its sweep list might
        // never be looked at.
        f.group(QStringLiteral("Data2")).attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
        // The entry points at a sweep that does exist, in the neighbouring item. The refusal
        // therefore has to come from the form of the name, not from a missing group.
        f.group(QStringLiteral("Data2")).attrs().writeTexts(QStringLiteral("sweeplist"), {QStringLiteral("../Data1/sweep0")});
        f.close();
    }
    model.addfolder();
    show(QStringLiteral("Folder3"), QStringLiteral("Data"));
    try {
        // Written as try and catch because the message is checked too: it has to quote the entry
        // that was refused.
        model.loaddatafolder(path);
        ADD_FAILURE() << "read";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("../Data1/sweep0"))) << e.message().toStdString();
    }
    // A load is not all or nothing: after an error the folder keeps the items finished before it,
    // and a caller has to expect a partly filled group.
    EXPECT_EQ(model.project[QStringLiteral("Folder3")].Data.keys(), QStringList{QStringLiteral("Data1")});

    // Any text that can be one store key is a name: blanks and dots included.
    model.addfolder();
    show(QStringLiteral("Folder4"), QStringLiteral("Data"));
    DataItemList spaced{{QStringLiteral("my data.2"), test::samdata(QStringLiteral("s.tdms"), 2)}};
    // The free function takes the list directly, so the name reaches the store as given, without
    // passing through a model's addDataItem. It also replaces the altered file from above.
    velmora::savedatafolder(path, spaced);
    model.loaddatafolder(path);
    EXPECT_EQ(model.project[QStringLiteral("Folder4")].Data.keys(), QStringList{QStringLiteral("my data.2")});
}

TEST_F(PersistTest, ChannelNamedLikeTheChannelListIsRefused)
{
    // A sweep group keeps its list of channels in the attribute "channellist" and each channel's
    // record in an attribute named after the channel (the Python script further down writes the
    // same layout). A channel of this name would need the same attribute for both.
    model.addDataItem(test::onesweep({{QStringLiteral("channellist"), 4}}, 1000.0), QStringLiteral("Data1"));
    try {
        model.savedatafolder(file(QStringLiteral("x.vlmdat")), QStringLiteral("Folder1"));
        ADD_FAILURE() << "stored";
    } catch (const ValueError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("channel 'channellist'"))) << e.message().toStdString();
    }
    // Folder1 still holds the item that cannot be stored, but the folder asked for does not exist,
    // which is a KeyError and not a ValueError.
    EXPECT_THROW(model.savedatafolder(file(QStringLiteral("y.vlmdat")), QStringLiteral("Nowhere")), KeyError);
}

// ---- table store ----------------------------------------------------------------------

TEST_F(PersistTest, TableStoreRoundTrip)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Table"));
    model.addTableItem(test::resultbook(), QStringLiteral("zeta"));
    auto plain = std::make_shared<VlmTbModel>();
    plain->addsheet(QStringLiteral("S"), test::sheetof(5));
    // One-dimensional on purpose: the form does not survive the store. {1, 2, 3} goes in as one
    // array and comes back as three rows of one value, so the check below compares with the rows
    // and not with the original.
    plain->at(QStringLiteral("S")).fitdata = Value(NumArray{1.0, 2.0, 3.0});   // one-dimensional
    model.addTableItem(plain, QStringLiteral("alpha"));
    const QString path = file(QStringLiteral("t.vlmtbz"));
    EXPECT_EQ(model.saveonetablefolder(path, QStringLiteral("Folder1")), path);
    {
        const h5::File store = h5::File::open(path);
        EXPECT_EQ(store.attrs().readText(QStringLiteral("version")), QStringLiteral("2.4.0"));
        EXPECT_EQ(store.attrs().readTexts(QStringLiteral("tablelist")), (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha")}));
        // A sheet without fit data gets no "fitdata" node at all, rather than an empty one; in
        // this workbook "result" has one and Sheet1 does not.
        EXPECT_FALSE(store.exists(QStringLiteral("zeta/Sheet1/fitdata")));
        EXPECT_TRUE(store.exists(QStringLiteral("zeta/result/fitdata")));
    }

    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Table"));
    // Takes the name "zeta" in Folder2 beforehand, so that the stored workbook of that name has to
    // come in as zeta_0 while alpha keeps its own.
    model.addTableItem(test::resultbook(), QStringLiteral("zeta"));
    model.loadtablefolder(path);
    const TableGroup &books = model.project[QStringLiteral("Folder2")].Table;
    EXPECT_EQ(books.keys(), (QStringList{QStringLiteral("zeta"), QStringLiteral("zeta_0"), QStringLiteral("alpha")}));
    test::expectSameBook(*model.project[QStringLiteral("Folder1")].Table[QStringLiteral("zeta")], *books[QStringLiteral("zeta_0")],
                         QStringLiteral("zeta"));
    // One-dimensional fit data comes back as one column.
    EXPECT_EQ(books[QStringLiteral("alpha")]->at(QStringLiteral("S")).fitdata,
              Value(List{Value(NumArray{1.0}), Value(NumArray{2.0}), Value(NumArray{3.0})}));

    // An empty Table group: the two root attributes and nothing else.
    model.addfolder();
    // Saved over the store with two workbooks, so an empty root also shows that neither of them
    // was carried over.
    model.saveonetablefolder(path, QStringLiteral("Folder3"));
    const h5::File empty = h5::File::open(path);
    EXPECT_TRUE(empty.attrs().readTexts(QStringLiteral("tablelist")).isEmpty());
    EXPECT_TRUE(empty.root().children().empty());
}

TEST_F(PersistTest, TableStoreReaderToleratesOnlyLogAndHeader)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Table"));
    // Written by hand: no "tablelist", no "sheetlist", no log, one sheet without its
    // header table and one whose name is not legal.
    const QString path = file(QStringLiteral("hand.vlmtbz"));
    {
        h5::File store = h5::File::create(path);
        // writestoredsheet writes a single sheet, so the lists and the log that a workbook
        // normally carries are never made. The two sheets differ in their rows, 2 and 3, which
        // tells them apart after the rename.
        writestoredsheet(store.root(), QStringLiteral("book/b_sheet"), test::sheetof(2));
        writestoredsheet(store.root(), QStringLiteral("book/a sheet"), test::sheetof(3));
        store.group(QStringLiteral("book/b_sheet")).remove(QStringLiteral("dfinfo"));
        store.close();
    }
    model.loadtablefolder(path);
    const VlmTbModel &book = *model.project[QStringLiteral("Folder1")].Table[QStringLiteral("book")];
    EXPECT_TRUE(book.vlmlog.isEmpty());
    // The store's (name) order; the illegal name becomes a generated one.
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("b_sheet")}));
    // Without the header table the column names are made up by position, A to C, while the 2 by 3
    // values are untouched.
    EXPECT_EQ(book[QStringLiteral("b_sheet")].names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(book[QStringLiteral("b_sheet")].shape(), std::make_pair(qint64(2), qint64(3)));

    // Without its values frame a sheet is an error: the workbook read before it ("book")
    // is added, the one being read ("book2") is dropped.
    {
        h5::File store = h5::File::open(path, h5::File::Mode::ReadWrite);
        writestoredsheet(store.root(), QStringLiteral("book2/s"), test::sheetof(2));
        // The missing header above was tolerated, but the values have no substitute. "book" sorts
        // before "book2", so it is complete by the time the error comes.
        store.group(QStringLiteral("book2/s")).remove(QStringLiteral("df"));
        store.close();
    }
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Table"));
    EXPECT_THROW(model.loadtablefolder(path), Error);
    EXPECT_EQ(model.project[QStringLiteral("Folder2")].Table.keys(), QStringList{QStringLiteral("book")});
}

TEST_F(PersistTest, SingleWorkbookFileOfAnItem)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Table"));
    model.addTableItem(test::resultbook(), QStringLiteral("T"));
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("D"));
    const QString path = file(QStringLiteral("T.vlmtb"));
    EXPECT_EQ(model.savevlmtable(path, QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T")), path);
    // In a single workbook's file "sheetlist" sits on the root; in a folder's table store it sits
    // on the group of each workbook.
    EXPECT_EQ(h5::File::open(path).attrs().readTexts(QStringLiteral("sheetlist")),
              (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("result")}));
    // Two different errors for a caller to tell apart: an item that exists but is no workbook
    // gives TypeError, and a name that is not in the group gives KeyError.
    EXPECT_THROW(model.savevlmtable(path, QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("D")), TypeError);
    EXPECT_THROW(model.savevlmtable(path, QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("none")), KeyError);
}

// ---- figure store ---------------------------------------------------------------------

TEST_F(PersistTest, FigureStoreFollowsTheGroupOrder)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Figure"));
    // zebra is added before apple, so the group's order and the name order differ and the list
    // read back shows which of them was used.
    addFigure(QStringLiteral("zebra"));
    addFigure(QStringLiteral("apple"), QStringLiteral("Scatter"));
    const QString path = file(QStringLiteral("f.vlmfigz"));
    model.saveonefigfolderv2(path, QStringLiteral("Folder1"));
    {
        const h5::File store = h5::File::open(path);
        EXPECT_EQ(store.attrs().readText(QStringLiteral("version")), QStringLiteral("2.4.0"));
        EXPECT_EQ(figurestorenames(store), (QStringList{QStringLiteral("zebra"), QStringLiteral("apple")}));
        EXPECT_EQ(store.group(QStringLiteral("apple")).attrs().readText(QStringLiteral("figtype")), QStringLiteral("Scatter"));
    }

    model.addfolder();
    model.saveonefigfolderv2(path, QStringLiteral("Folder2"));
    const h5::File empty = h5::File::open(path);
    EXPECT_TRUE(empty.attrs().readTexts(QStringLiteral("figurelist")).isEmpty());
    EXPECT_TRUE(empty.root().children().empty());
}

TEST_F(PersistTest, FigureWindowThatFailsEndsTheStore)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Figure"));
    addFigure(QStringLiteral("first"));
    test::FakeFigure *second = addFigure(QStringLiteral("second"));
    addFigure(QStringLiteral("third"));
    const QString path = file(QStringLiteral("f.vlmfigz"));
    model.saveonefigfolderv2(path, QStringLiteral("Folder1"));
    // Taken while all three figures can still be drawn; it is the content that the failed save
    // below must leave in place.
    const QByteArray whole = test::readBytes(path);
    // The failing figure ends the store, and the store written so far does not
    // replace the file (it used to: the old file was lost to a partial store).
    second->failWith = [] { throw ValueError("cannot draw"); };
    EXPECT_THROW(model.saveonefigfolderv2(path, QStringLiteral("Folder1")), ValueError);
    EXPECT_EQ(test::readBytes(path), whole);
    // Hidden files are listed too, so a working file left under a name with a leading dot would
    // also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.vlmfigz")});

    // A record whose window has gone.
    auto orphan = std::make_shared<FigureItem>();
    model.project[QStringLiteral("Folder1")].Figure.insert(QStringLiteral("orphan"), orphan);
    // "second" has to go, as it comes before the orphan in the group: its ValueError would end the
    // save before the record without a window was reached.
    model.project[QStringLiteral("Folder1")].Figure.remove(QStringLiteral("second"));
    EXPECT_THROW(model.saveonefigfolderv2(path, QStringLiteral("Folder1")), AttributeError);
}

TEST_F(PersistTest, FigureFolderZipForm)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Figure"));
    addFigure(QStringLiteral("b_fig"));
    addFigure(QStringLiteral("console"), QStringLiteral("ipythonfig"));
    // In the zip form a figure that fails is reported on stderr and left out, and the export goes
    // on; the store form above stops at the first failure.
    addFigure(QStringLiteral("bad"))->failWith = [] { throw ValueError("no export"); };
    addFigure(QStringLiteral("a_fig"));
    testing::internal::CaptureStderr();
    const QByteArray bytes = model.saveonefigfolder(QStringLiteral("Folder1"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no export"), std::string::npos);
    // The figure of type "ipythonfig" is left out as well, but without a message, unlike the one
    // that failed.
    EXPECT_EQ(err.find("console"), std::string::npos);

    const QString path = file(QStringLiteral("figs.zip"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closed before the archive is opened, since QFile buffers its writes and the end of the file
    // could still be missing.
    out.close();
    const zip::Reader archive(path);
    EXPECT_EQ(archive.names(), (QStringList{QStringLiteral("b_fig.vlmfig"), QStringLiteral("a_fig.vlmfig")}));
    EXPECT_EQ(archive.read(QStringLiteral("a_fig.vlmfig")), QByteArray("figure a_fig"));

    // Into a named file; an empty group gives an archive without entries.
    model.addfolder();
    const QString named = file(QStringLiteral("empty.zip"));
    // With a path the archive goes into that file and the returned bytes are empty; without one,
    // as above, the bytes are the archive.
    EXPECT_TRUE(model.saveonefigfolder(QStringLiteral("Folder2"), named).isEmpty());
    EXPECT_TRUE(zip::Reader(named).names().isEmpty());
}

// ---- stores of the same layout written through PyTables ------------------------------------

// The three stores as PyTables and pandas write them (lists and records pickled), alone
// and as the members of a project file: each reader says what the file is, where it
// said that an attribute "holds no JSON value". A store of the program's own that
// carries PyTables' mark on its root still reads.
TEST_F(PersistTest, StoresWrittenByPyTablesAreRefusedInThoseWords)
{
    // The program's own data store, marked on its root as PyTables marks its files.
    model.addDataItem(test::samdata(QStringLiteral("own.tdms")), QStringLiteral("own"));
    // This must come before the script runs, as the script packs own.vlmdat into the second folder
    // of the project file.
    model.savedatafolder(file(QStringLiteral("own.vlmdat")), QStringLiteral("Folder1"));
    {
        h5::File store = h5::File::open(file(QStringLiteral("own.vlmdat")), h5::File::Mode::ReadWrite);
        // Adds the mark and leaves the lists and records as the program wrote them. A reader that
        // refused on the mark alone would fail the checks on "own" below.
        store.attrs().writeText(QStringLiteral("PYTABLES_FORMAT_VERSION"), QStringLiteral("2.1"));
        store.close();
    }
    // PyTables pickles a Python list or dict that is set as an attribute, which gives the form to
    // be refused. The script changes to the test's folder, passed as its argument, so its plain
    // file names match those built with file().
    const QString out = test::runPython(QStringLiteral(R"PY(
import io, json, os, sys, warnings, zipfile
import numpy as np, pandas as pd, tables
warnings.simplefilter("ignore")
os.chdir(sys.argv[1])
f = tables.open_file("Data.vlmdat", "w")
f.root._v_attrs.datalist = ["Data1"]
g = f.create_group("/", "Data1", filters=tables.Filters(complib="blosc", complevel=9))
g._v_attrs.fileinfo = {"filename": "a.tdms"}
g._v_attrs.vlmtype = "sampleData"
g._v_attrs.sweeplist = ["sweep0"]
s = f.create_group(g, "sweep0")
s._v_attrs.channellist = ["Current"]
f.create_array(s, "Current", np.arange(4, dtype=np.float32))
s._v_attrs.Current = {"channelname": "Current", "unit": "pA", "fs": 1000.0}
f.close()
st = pd.HDFStore("Table.vlmtbz", "w", complevel=9, complib="blosc:blosclz")
st.put("book/Sheet1/df", pd.DataFrame({"A": [1.0, 2.0]}))
st.get_storer("book/Sheet1/df").attrs.metadata = {"model": "customized"}
st.root._v_attrs.version = "2.4.0"
st.root._v_attrs.tablelist = ["book"]
st.root.book._v_attrs.vlmlog = ""
st.root.book._v_attrs.sheetlist = ["Sheet1"]
st.close()
st = pd.HDFStore("Figure.vlmfigz", "w", complevel=9, complib="blosc:blosclz")
st.root._v_attrs.version = "2.4.0"
st.root._v_attrs.figurelist = ["hist"]
st.close()
folder = io.BytesIO()
with zipfile.ZipFile(folder, "w", zipfile.ZIP_STORED) as z:
    for m in ["Data.vlmdat", "Table.vlmtbz", "Figure.vlmfigz"]:
        z.write(m)
with zipfile.ZipFile("old.vlm", "w", zipfile.ZIP_STORED) as z:
    z.comment = json.dumps({"version": "2.4.0", "software": "Velmora", "Author": "a", "Developer": "d"}, indent=2).encode()
    z.writestr("Folder1.vlmfd", folder.getvalue())
    # A folder whose data store is the program's own, its table store pandas'.
    own = io.BytesIO()
    with zipfile.ZipFile(own, "w", zipfile.ZIP_STORED) as y:
        y.write("own.vlmdat", "Data.vlmdat")
        y.write("Table.vlmtbz")
        y.write("Figure.vlmfigz")
    z.writestr("Folder2.vlmfd", own.getvalue())
print("written")
)PY"),
                                        {dir.path()});
    // The script prints this word last, so it shows that all the files were made; the checks after
    // it mean nothing without them.
    ASSERT_EQ(out.trimmed(), QStringLiteral("written"));
    const QString words = QStringLiteral(" was written by PyTables or pandas (its lists and records are Python pickles), "
                                         "which this program does not read: only stores written by this program are read");
    // Gives the message of a FormatError, or "no error" when the read succeeds. An error of
    // another type is not caught here and fails the test.
    const auto refusal = [&](const std::function<void()> &read) {
        try {
            read();
        } catch (const FormatError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    EXPECT_EQ(refusal([&] { model.loaddatafolder(file(QStringLiteral("Data.vlmdat"))); }), file(QStringLiteral("Data.vlmdat")) + words);
    show(QStringLiteral("Folder2"), QStringLiteral("Table"));
    EXPECT_EQ(refusal([&] { model.loadtablefolder(file(QStringLiteral("Table.vlmtbz"))); }), file(QStringLiteral("Table.vlmtbz")) + words);
    // This reader gets an open store and no path, yet its message has to name the file as the
    // others do.
    EXPECT_EQ(refusal([&] { (void)figurestorenames(h5::File::open(file(QStringLiteral("Figure.vlmfigz")))); }),
              file(QStringLiteral("Figure.vlmfigz")) + words);
    // A refused store leaves nothing behind in the folder it was to be read into.
    EXPECT_TRUE(model.project[QStringLiteral("Folder2")].Data.empty());
    EXPECT_TRUE(model.project[QStringLiteral("Folder2")].Table.empty());

    // The own store with the mark reads as ever.
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    model.loaddatafolder(file(QStringLiteral("own.vlmdat")));
    EXPECT_EQ(model.project[QStringLiteral("Folder2")].Data.keys(), QStringList{QStringLiteral("own")});

    // In a project file: each folder fails at its first such member, with those words.
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit(true);
    // Folders that cannot be read do not make the load throw; it returns, and each of them is an
    // entry in failedfolders.
    const std::unique_ptr<ProjectFile> opened = back.loadproject(file(QStringLiteral("old.vlm")));
    ASSERT_EQ(opened->failedfolders.size(), 2u);
    const QString inside = file(QStringLiteral("old.vlm"));
    EXPECT_EQ(opened->failedfolders[0].member, QStringLiteral("Data.vlmdat"));
    // For a member inside a project the name in the message is a chain: the project file, the
    // folder's archive in it, then the store in that.
    EXPECT_EQ(opened->failedfolders[0].message, inside + QStringLiteral("/Folder1.vlmfd/Data.vlmdat") + words);
    // Folder2's data store is the program's own and reads, so the first failure is its table
    // store. Its figure store is pandas' as well but gets no entry, which keeps the count at two.
    EXPECT_EQ(opened->failedfolders[1].member, QStringLiteral("Table.vlmtbz"));
    EXPECT_EQ(opened->failedfolders[1].message, inside + QStringLiteral("/Folder2.vlmfd/Table.vlmtbz") + words);
    // What was read before the failing member stays in the project, so a folder listed as failed
    // may still hold items.
    EXPECT_EQ(back.project[QStringLiteral("Folder2")].Data.keys(), QStringList{QStringLiteral("own")});
}
