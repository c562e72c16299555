// Exports of the checked items of the item table (workbooks to Excel, CSV, MATLAB and
// single-workbook files, figures to images and figure files) and the merges of checked
// result tables and measurement items.
#include "persistfixture.h"

#include "core/errors.h"

#include <QDir>
#include <QRegularExpression>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

// ---- exports ----------------------------------------------------------------------------

class ExportTest : public PersistTest {
protected:
    ExportTest()
    {
        show(QStringLiteral("Folder1"), QStringLiteral("Table"));
        model.addTableItem(test::resultbook(), QStringLiteral("T"));
        model.addTableItem(test::resultbook(), QStringLiteral("U"));
        QDir().mkpath(out());
    }
    QString out() const { return file(QStringLiteral("out")); }
};

TEST_F(ExportTest, EachTableFormat)
{
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".csv"), out()), 0);   // nothing checked
    EXPECT_TRUE(filesIn(out()).isEmpty());

    check({0});
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".csv"), out()), 1);
    EXPECT_EQ(filesIn(out()), (QStringList{QStringLiteral("T_Sheet1.csv"), QStringLiteral("T_Sheet2.csv"), QStringLiteral("T_result.csv")}));
    EXPECT_TRUE(velmora::test::readBytes(out() + QStringLiteral("/T_result.csv")).startsWith("dwell,count,label\n"));

    check({0, 1});
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".xlsx"), out()), 2);
    // Read back by openpyxl: one worksheet per sheet, in sheet order.
    EXPECT_EQ(test::runPython(QStringLiteral("import sys, openpyxl\n"
                                             "print(openpyxl.load_workbook(sys.argv[1]).sheetnames)"),
                              {out() + QStringLiteral("/T.xlsx")})
                  .trimmed(),
              QStringLiteral("['Sheet1', 'Sheet2', 'result']"));
    EXPECT_TRUE(QFileInfo::exists(out() + QStringLiteral("/U.xlsx")));

    check({1});
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".mat"), out()), 1);
    EXPECT_TRUE(velmora::test::readBytes(out() + QStringLiteral("/U.mat")).startsWith("MATLAB 5.0 MAT-file"));
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".vlmtb"), out()), 1);
    EXPECT_EQ(h5::File::open(out() + QStringLiteral("/U.vlmtb")).attrs().readTexts(QStringLiteral("sheetlist")).size(), 3);

    // Another format writes nothing and still answers the count.
    const QStringList before = filesIn(out());
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".XLSX"), out()), 1);
    EXPECT_EQ(filesIn(out()), before);
}

TEST_F(ExportTest, ReplacesFilesAndStopsAtTheFirstFailure)
{
    QFile stale(out() + QStringLiteral("/T.mat"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    check({0});
    model.exportcheckedTable(QStringLiteral(".mat"), out());
    EXPECT_TRUE(velmora::test::readBytes(out() + QStringLiteral("/T.mat")).startsWith("MATLAB"));

    // The second workbook cannot be written: the first one is, and the error passes.
    model.project[QStringLiteral("Folder1")].Table[QStringLiteral("U")]->insert(QStringLiteral("bad name"), test::sheetof(1));
    check({0, 1});
    EXPECT_THROW(model.exportcheckedTable(QStringLiteral(".csv"), out()), ValueError);
    EXPECT_TRUE(QFileInfo::exists(out() + QStringLiteral("/T_result.csv")));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/U_Sheet1.csv")));

    // Items of another group are no workbooks.
    show(QStringLiteral("Folder1"), QStringLiteral("Data"));
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("D"));
    check({0});
    EXPECT_THROW(model.exportcheckedTable(QStringLiteral(".csv"), out()), TypeError);
}

// Two items whose files are one file of the target folder (names that differ only in
// case, on a USB stick or a Windows share; a link stands in for such a folder here): the
// later one is refused before it replaces the earlier one's file, which the export had
// overwritten while it reported both items written.
TEST_F(ExportTest, ItemsThatAreOneFileOfTheFolderAreRefused)
{
    struct Case {
        const char *format, *first, *second;   // the second's file leads to the first's
    };
    for (const Case &c : {Case{".xlsx", "T.xlsx", "U.xlsx"}, Case{".csv", "T_Sheet2.csv", "U_Sheet2.csv"},
                          Case{".mat", "T.mat", "U.mat"}, Case{".vlmtb", "T.vlmtb", "U.vlmtb"}}) {
        SCOPED_TRACE(c.format);
        const QString folder = file(QStringLiteral("case_") + QString::fromLatin1(c.format).mid(1));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(folder + u'/' + QLatin1String(c.first), folder + u'/' + QLatin1String(c.second)));
        check({0, 1});
        try {
            model.exportcheckedTable(QString::fromLatin1(c.format), folder);
            ADD_FAILURE() << "exported";
        } catch (const IOError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("exported already"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("'T'"))) << e.message().toStdString();
        }
        // The first item's file is there, and nothing of the second was written.
        EXPECT_FALSE(velmora::test::readBytes(folder + u'/' + QLatin1String(c.first)).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/U_Sheet1.csv")));
    }
    // Two different files are written as before.
    check({0, 1});
    EXPECT_EQ(model.exportcheckedTable(QStringLiteral(".mat"), out()), 2);
    EXPECT_EQ(filesIn(out()), (QStringList{QStringLiteral("T.mat"), QStringLiteral("U.mat")}));
}

TEST_F(PersistTest, FigureExport)
{
    show(QStringLiteral("Folder1"), QStringLiteral("Figure"));
    addFigure(QStringLiteral("one"));
    addFigure(QStringLiteral("two"));
    check({0, 1});
    const QString folder = dir.path();
    Record parm{{QStringLiteral("fname"), QString()},
                {QStringLiteral("path"), folder},
                {QStringLiteral("format"), QStringLiteral(".png")},
                {QStringLiteral("dpi"), 300},
                {QStringLiteral("transparent"), true}};
    EXPECT_EQ(model.exportcheckedfig(parm), 2);
    EXPECT_EQ(velmora::test::readBytes(dir.file(QStringLiteral("one.png"))), QByteArray("image one 300 1"));
    EXPECT_EQ(velmora::test::readBytes(dir.file(QStringLiteral("two.png"))), QByteArray("image two 300 1"));

    // One name for all: the file holds the last figure.
    parm.insert(QStringLiteral("fname"), QStringLiteral("all"));
    parm.insert(QStringLiteral("format"), QStringLiteral(".vlmfig"));
    EXPECT_EQ(model.exportcheckedfig(parm), 2);
    EXPECT_EQ(velmora::test::readBytes(dir.file(QStringLiteral("all.vlmfig"))), QByteArray("vlmfig two"));

    // A name holding a folder is refused before any file is written (it wrote beside
    // the chosen folder, which then said no file had been written to it).
    QDir(folder).mkdir(QStringLiteral("chosen"));
    parm.insert(QStringLiteral("path"), dir.file(QStringLiteral("chosen")));
    for (const char *name : {"../x", "sub/x", "..", "a\\b"}) {
        SCOPED_TRACE(name);
        parm.insert(QStringLiteral("fname"), QString::fromLatin1(name));
        EXPECT_THROW(model.exportcheckedfig(parm), ValueError);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.vlmfig"))));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("chosen"))).isEmpty());

    check({});
    EXPECT_EQ(model.exportcheckedfig(parm), 0);

    // Figures whose files are one file of the folder (a link stands in for a folder
    // that does not tell case apart): the second is refused, the first's file kept.
    QDir(folder).mkdir(QStringLiteral("caseless"));
    const QString caseless = dir.file(QStringLiteral("caseless"));
    ASSERT_TRUE(QFile::link(caseless + QStringLiteral("/one.png"), caseless + QStringLiteral("/two.png")));
    check({0, 1});
    parm.insert(QStringLiteral("path"), caseless);
    parm.insert(QStringLiteral("format"), QStringLiteral(".png"));
    parm.insert(QStringLiteral("fname"), QString());
    EXPECT_THROW(model.exportcheckedfig(parm), IOError);
    EXPECT_EQ(velmora::test::readBytes(caseless + QStringLiteral("/one.png")), QByteArray("image one 300 1"));
    // One name for every figure still writes them all to that one file.
    parm.insert(QStringLiteral("fname"), QStringLiteral("all"));
    EXPECT_EQ(model.exportcheckedfig(parm), 2);
    EXPECT_EQ(velmora::test::readBytes(caseless + QStringLiteral("/all.png")), QByteArray("image two 300 1"));
}

// ---- merge of result tables -------------------------------------------------------------

class MergeResultTest : public PersistTest {
protected:
    MergeResultTest() { show(QStringLiteral("Folder1"), QStringLiteral("Table")); }

    void add(const QString &name, std::shared_ptr<VlmTbModel> book)
    {
        model.addTableItem(std::move(book), name);
    }
    std::pair<bool, bool> statusOf(const std::vector<std::shared_ptr<VlmTbModel>> &books)
    {
        VLMModel m(QStringLiteral("2.4.0"));
        m.projectInit();
        m.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), QStringLiteral("Table")}});
        for (const auto &b : books) m.addTableItem(b);
        m.checklist.assign(m.viewitem.size(), true);
        return m.checkmergestatus();
    }
};

TEST_F(MergeResultTest, Status)
{
    const auto resultbook = [](const QString &model = QStringLiteral("singleStepOriginal"),
                               const QString &filename = QStringLiteral("rec.dat"), double start = 0, double end = 10) {
        return test::eventbook(model, filename, start, end);
    };
    const QString single = QStringLiteral("singleStepOriginal"), f = QStringLiteral("rec.dat");
    struct Case {
        const char *what;
        std::vector<std::shared_ptr<VlmTbModel>> books;
        std::pair<bool, bool> status;
    };
    const std::vector<Case> cases{
        {"one workbook", {resultbook()}, {true, true}},
        {"touching ranges of one file", {resultbook(single, f, 10, 20), resultbook(single, f, 0, 10)}, {true, true}},
        {"overlapping ranges", {resultbook(single, f, 0, 10), resultbook(single, QStringLiteral("x.dat"), 5, 20)}, {true, false}},
        {"two files", {resultbook(single, f, 0, 10), resultbook(single, QStringLiteral("x.dat"), 10, 20)}, {true, false}},
        {"two models", {resultbook(single), resultbook(QStringLiteral("singleStepReduced"))}, {false, false}},
        {"made by hand", {resultbook(single), resultbook(QStringLiteral("customized"))}, {false, false}},
        {"two merged results", {resultbook(QStringLiteral("xmerged"), QString(), 0, -1), resultbook(QStringLiteral("xmerged"), QString(), 0, -1)}, {true, true}},
    };
    for (const Case &c : cases) EXPECT_EQ(statusOf(c.books), c.status) << c.what;

    // Nothing checked: (true, false).
    add(QStringLiteral("A"), resultbook());
    EXPECT_EQ(model.checkmergestatus(), std::make_pair(true, false));
}

TEST_F(MergeResultTest, MergedWorkbook)
{
    add(QStringLiteral("first"), test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 0, 10, 3));
    add(QStringLiteral("skipped"), test::eventbook());
    add(QStringLiteral("second"), test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 10, 20, 5));
    check({0, 2});
    ASSERT_EQ(model.checkmergestatus(), std::make_pair(true, true));
    model.mergeresult(true);

    const TableGroup &books = model.project[QStringLiteral("Folder1")].Table;
    ASSERT_EQ(books.size(), 4);
    const QString name = books.keys().last();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\ARofmerged_[0-9]{6}\\z")).match(name).hasMatch()) << name.toStdString();
    const VlmTbModel &merged = *books[name];
    ASSERT_EQ(merged.datalist(), QStringList{QStringLiteral("result")});
    EXPECT_EQ(merged.currentdataindex, QStringLiteral("result"));
    const VlmArray &sheet = merged[QStringLiteral("result")];
    const VlmArray &a = books[QStringLiteral("first")]->at(QStringLiteral("result"));
    const VlmArray &b = books[QStringLiteral("second")]->at(QStringLiteral("result"));
    ASSERT_EQ(sheet.shape(), std::make_pair(qint64(8), qint64(3)));
    EXPECT_EQ(sheet.data().index().size(), 8);
    for (std::int64_t i = 0; i < 8; ++i) {
        const VlmArray &src = i < 3 ? a : b;
        EXPECT_EQ(sheet.data().iat(i, 0).repr(), src.data().iat(i < 3 ? i : i - 3, 0).repr()) << i;
        EXPECT_EQ(sheet.dataindex().at(size_t(i)).repr(), QString::number(i));
    }
    EXPECT_TRUE(sheet.htinfo().equals(a.htinfo()));
    test::expectSameRecord(sheet.attrinfo(),
                           Record{{QStringLiteral("filename"), QString()},
                                  {QStringLiteral("model"), QStringLiteral("singleStepOriginalmerged")},
                                  {QStringLiteral("comments"), QStringLiteral("merged result")},
                                  {QStringLiteral("Range"), Value(List{Value(0), Value(-1)})},
                                  {QStringLiteral("fs"), 250000.0}},
                           QStringLiteral("merged attributes"));
    // The fit data rows of the first, then of the second.
    ASSERT_TRUE(sheet.fitdata.isList());
    ASSERT_EQ(sheet.fitdata.toList().size(), 8u);
    EXPECT_EQ(sheet.fitdata.toList()[3], Value(NumArray{10.0, -1.5, 2.0}));
    // The sources stay.
    EXPECT_EQ(a.shape().first, 3);
    EXPECT_FALSE(a.fitdata.isNull());

    // Without fit data, and a second merge in the same folder gets its own name (adding
    // an item rebuilds the rows, which clears the checks).
    check({0, 2});
    model.mergeresult(false);
    ASSERT_EQ(books.size(), 5);
    EXPECT_NE(books.keys()[4], name);
    EXPECT_TRUE(books[books.keys()[4]]->at(QStringLiteral("result")).fitdata.isNull());
}

TEST_F(MergeResultTest, SavedAndOpenedTheMergedFitRowsStayAListAndMatricesStayMatrices)
{
    add(QStringLiteral("first"), test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 0, 10, 3));
    add(QStringLiteral("second"), test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 10, 20, 5));
    // A result whose fitted traces are one matrix, as an analysis gives them.
    auto traces = test::eventbook();
    traces->at(QStringLiteral("result")).fitdata = FitData(NdArray::fromVector(std::vector<double>{1, 2, 3, 4, 5, 6}, NdArray::Shape{2, 3}));
    add(QStringLiteral("traces"), traces);
    check({0, 1});
    model.mergeresult(true);
    const QString merged = model.project[QStringLiteral("Folder1")].Table.keys().last();
    const FitData saved = model.project[QStringLiteral("Folder1")].Table[merged]->at(QStringLiteral("result")).fitdata;
    ASSERT_TRUE(saved.isList());

    const QString path = file(QStringLiteral("merged.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit();
    back.loadproject(path);
    const TableGroup &books = back.project[QStringLiteral("Folder1")].Table;
    const VlmArray &sheet = books[merged]->at(QStringLiteral("result"));
    EXPECT_EQ(sheet.sheetname(), QStringLiteral("result"));
    // The list of rows comes back as a list of rows, value for value.
    EXPECT_FALSE(sheet.fitdata.isMatrix());
    ASSERT_TRUE(sheet.fitdata.isList());
    ASSERT_EQ(sheet.fitdata.toList().size(), saved.toList().size());
    for (size_t i = 0; i < saved.toList().size(); ++i)
        EXPECT_EQ(sheet.fitdata.toList()[i], saved.toList()[i]) << i;
    // A matrix stays one.
    const FitData &matrix = books[QStringLiteral("traces")]->at(QStringLiteral("result")).fitdata;
    ASSERT_TRUE(matrix.isMatrix());
    EXPECT_EQ(matrix.matrixShape(), std::make_pair(size_t(2), size_t(3)));
    EXPECT_EQ(matrix.matrix().data<double>()[5], 6.0);
}

TEST_F(MergeResultTest, FailuresLeaveTheProjectAsItWas)
{
    add(QStringLiteral("good"), test::eventbook());
    auto nofit = test::eventbook();
    nofit->at(QStringLiteral("result")).fitdata = Value();
    add(QStringLiteral("nofit"), nofit);
    auto wide = test::eventbook();
    wide->at(QStringLiteral("result")).fitdata = Value(List{Value(NumArray{1.0, 2.0})});
    add(QStringLiteral("wide"), wide);
    auto plain = std::make_shared<VlmTbModel>();
    VlmArray events = test::sheetof(2);
    events.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("singleStepOriginal")}});
    plain->addsheet(QStringLiteral("events"), std::move(events));
    add(QStringLiteral("plain"), plain);
    const QStringList before = model.project[QStringLiteral("Folder1")].Table.keys();

    check({0, 1});
    EXPECT_THROW(model.mergeresult(true), ValueError);
    check({0, 2});
    EXPECT_THROW(model.mergeresult(true), ValueError);
    check({0, 3});
    try {
        model.mergeresult(false);
        ADD_FAILURE() << "merged";
    } catch (const KeyError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'plain'"))) << e.message().toStdString();
    }
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Table.keys(), before);
}

// ---- merge of measurement items ---------------------------------------------------------

class MergeDataTest : public PersistTest {
protected:
    void add(const QString &name, std::shared_ptr<VlmSamData> item) { model.addDataItem(std::move(item), name); }
    QString refusal()
    {
        const QStringList before = model.project[QStringLiteral("Folder1")].Data.keys();
        try {
            model.mergedatas();
        } catch (const Error &e) {
            EXPECT_EQ(model.project[QStringLiteral("Folder1")].Data.keys(), before);
            return e.message();
        }
        return QString();
    }
};

TEST_F(MergeDataTest, JoinsChannelsByPosition)
{
    add(QStringLiteral("A"), test::onesweep({{QStringLiteral("Current"), 1000}, {QStringLiteral("Voltage"), 1000}}, 1e5));
    auto second = test::onesweep({{QStringLiteral("I2"), 500}, {QStringLiteral("V2"), 500}}, 1e5);
    (*second)[QStringLiteral("sweep0")][QStringLiteral("I2")].info().insert(QStringLiteral("gain"), 2);
    add(QStringLiteral("B"), second);
    check({0, 1});
    model.mergedatas();

    const DataGroup &data = model.project[QStringLiteral("Folder1")].Data;
    ASSERT_EQ(data.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("merged_datas")}));
    const auto merged = std::dynamic_pointer_cast<VlmSamData>(data[QStringLiteral("merged_datas")]);
    ASSERT_TRUE(merged);
    test::expectSameRecord(merged->fileinfo(),
                           Record{{QStringLiteral("filename"), QStringLiteral("merged_datas")}, {QStringLiteral("createdBy"), QStringLiteral("Velmora")}},
                           QStringLiteral("fileinfo"));
    ASSERT_EQ(merged->sweeps(), QStringList{QStringLiteral("sweep0")});
    const VlmDataSweep &sweep = (*merged)[QStringLiteral("sweep0")];
    EXPECT_EQ(sweep.sweepname(), QStringLiteral("sweep0"));
    ASSERT_EQ(sweep.channels(), (QStringList{QStringLiteral("ch0"), QStringLiteral("ch1")}));
    const VlmChannel &ch0 = sweep[QStringLiteral("ch0")];
    ASSERT_EQ(ch0.size(), 1500);
    EXPECT_EQ(ch0.data().dtype(), DType::Float32);
    EXPECT_EQ(ch0.data().at(999), 999.0);
    EXPECT_EQ(ch0.data().at(1000), 0.0);   // the second item's first sample
    EXPECT_EQ(sweep[QStringLiteral("ch1")].data().at(1000), 1000.0);
    // The union of the information, the last item's values winning.
    EXPECT_EQ(ch0.info().at(QStringLiteral("channelname")), Value(QStringLiteral("I2")));
    EXPECT_EQ(ch0.info().at(QStringLiteral("gain")), Value(2));
    EXPECT_EQ(ch0.info().keys().first(), QStringLiteral("channelname"));
    // The sources keep their own arrays and records.
    const auto a = std::dynamic_pointer_cast<VlmSamData>(data[QStringLiteral("A")]);
    EXPECT_EQ((*a)[QStringLiteral("sweep0")][QStringLiteral("Current")].size(), 1000);
    EXPECT_FALSE((*a)[QStringLiteral("sweep0")][QStringLiteral("Current")].info().contains(QStringLiteral("gain")));
    EXPECT_FALSE(ch0.data().sharesStorageWith((*a)[QStringLiteral("sweep0")][QStringLiteral("Current")].data()));

    // Merging again gives merged_datas_0, then merged_datas_0_1.
    check({0});
    model.mergedatas();
    check({0});
    model.mergedatas();
    EXPECT_EQ(data.keys().mid(3), (QStringList{QStringLiteral("merged_datas_0"), QStringLiteral("merged_datas_0_1")}));
}

TEST_F(MergeDataTest, Refusals)
{
    add(QStringLiteral("one"), test::onesweep({{QStringLiteral("I"), 10}}, 1e5));
    add(QStringLiteral("two"), test::onesweep({{QStringLiteral("I"), 10}, {QStringLiteral("V"), 10}}, 1e5));
    add(QStringLiteral("fast"), test::onesweep({{QStringLiteral("I"), 10}}, 2.5e5));
    add(QStringLiteral("sweeps"), test::onesweep({{QStringLiteral("I"), 10}}, 1e5, 2));
    auto none = std::make_shared<VlmSamData>();
    none->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("empty.dat")}});
    add(QStringLiteral("none"), none);
    model.addDataItem(test::spedata(), QStringLiteral("spectrum"));

    const QString sweeps = QStringLiteral("not support the data with multi sweeps!");
    const QString same = QStringLiteral("data is not the same sampling rate or channels");
    check({3});
    EXPECT_EQ(refusal(), sweeps);
    check({0, 3});
    EXPECT_EQ(refusal(), sweeps);
    check({0, 1});
    EXPECT_EQ(refusal(), same);
    check({0, 2});
    EXPECT_EQ(refusal(), same);
    check({4});
    EXPECT_TRUE(refusal().contains(QStringLiteral("no sweep")));
    check({0, 5});
    EXPECT_TRUE(refusal().contains(QStringLiteral("not a sampled-signal")));
}

// A column added to one of the sheets: the columns are matched by letter, and the
// merged sheet keeps the names, labels and units of the first sheet, a column that the
// first lacks those of the first sheet that has it, and the types of the merged values.
// A later sheet wider than the first gave a header of letters only, every column's name
// lost (and long names came out cut to 20 characters); the first sheet's types stayed,
// so that a column of integers there and of fractions in a later sheet showed the
// fractions cut to whole numbers.
TEST_F(MergeResultTest, TheHeaderKeepsTheNamesWhenTheSheetsDifferInWidth)
{
    const QString longname = QStringLiteral("extra: the current blockade level (pA)");
    struct Case {
        const char *what;
        int widened;   // the item (0 or 1) that gets a column of the long name
        int at;        // at this position
        QStringList names;
    };
    const Case cases[] = {
        {"the later one wider", 1, 3, {"dwell", "count", "label", longname}},
        {"the first one wider", 0, 1, {"dwell", longname, "count", "label"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PersistTest::model.projectInit();
        show(QStringLiteral("Folder1"), QStringLiteral("Table"));
        std::shared_ptr<VlmTbModel> books[] = {
            test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 0, 10, 3),
            test::eventbook(QStringLiteral("singleStepOriginal"), QStringLiteral("rec.dat"), 10, 20, 5)};
        ASSERT_TRUE(books[c.widened]->at(QStringLiteral("result")).insertColumn(c.at, longname).ok);
        add(QStringLiteral("first"), books[0]);
        add(QStringLiteral("second"), books[1]);
        check({0, 1});
        model.mergeresult(false);
        const TableGroup &group = model.project[QStringLiteral("Folder1")].Table;
        const VlmArray &sheet = group[group.keys().last()]->at(QStringLiteral("result"));
        ASSERT_EQ(sheet.shape(), std::make_pair(qint64(8), qint64(4)));
        QStringList names, units;
        for (std::int64_t col = 0; col < 4; ++col) {
            names << sheet.htinfo().iat(0, col).str();
            units << sheet.htinfo().iat(2, col).str();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(units, QStringList({"ms", "", "", ""}));
        // The types the table shows by are those of the merged values.
        EXPECT_EQ(sheet.dtypes(), sheet.data().dtypes());
    }
}
