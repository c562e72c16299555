// The project file: a whole project saved and opened again, the archive's layout and
// comment, the save's result when members fail, a save that cannot finish or is
// killed, saves through links and over read-only files (every failed save reopens
// the file on disk: the previous project, intact), the table of broken, truncated
// and foreign files that must leave the open project as it was, and the folders that
// fail alone.
#include "persistfixture.h"

#include "core/errors.h"
#include "core/json.h"
#include "velmora/_version.h"
#include "zip/archive.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <csignal>
#include <limits>

#include <unistd.h>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

// What the model holds, item by item, to tell that a failed open changed nothing.
QStringList contents(const VLMModel &m)
{
    // Entries look like "Folder1/Data/Data1", in the order of the folders, the groups and the
    // items. The list is not sorted, so comparing two of them also notices items that only changed
    // places. A folder without items leaves no trace here.
    QStringList out;
    for (const auto &[folder, groups] : m.project)
        for (const QString &group : VLMModel::folderstruct)
            for (const QString &item : groups.names(group)) out << folder + u'/' + group + u'/' + item;
    return out;
}

// The names in a folder, sorted.
QStringList entries(const QString &folder)
{
    // Hidden and System bring dot files and dangling links into the list, so a working file left
    // behind cannot escape the checks that use it. The name order lets tests pick entries by
    // index.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// What a model holds of a project file's content: its data and table items, and
// its figures by name, sorted.
QStringList stored(const VLMModel &m)
{
    // Sorted because reopened() puts all figures after the data and table items, whereas
    // contents() lists them folder by folder. Without sorting, the two would differ as soon as a
    // second folder followed a figure.
    QStringList out = contents(m);
    out.sort();
    return out;
}

// The items a project file opens to, its figures by the names in its figure stores.
QStringList reopened(const QString &path)
{
    VLMModel back(QStringLiteral("2.4.0"));
    // Starts without any folder, so whatever is found afterwards came out of the file.
    back.projectInit(true);
    // Loading fills only data and tables into the model; figure names are taken from the stores of
    // the result. The result ends with this function, and its temporary folder goes with it.
    const std::unique_ptr<ProjectFile> opened = back.loadproject(path);
    QStringList out = contents(back);
    for (const ProjectFile::FigureStore &store : opened->figurestores)
        for (const QString &name : store.names) out << store.folder + QStringLiteral("/Figure/") + name;
    out.sort();
    return out;
}

// The system's temporary location moved to a folder of the test's own while it lives.
class TemporaryLocation {
public:
    // The old value is read in the initialiser, before the body overwrites the variable. Qt's
    // temporary path follows TMPDIR on Unix, so code that asks for a temporary folder in this
    // process gets one below the new location.
    explicit TemporaryLocation(const QString &folder) : old_(qgetenv("TMPDIR"))
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryLocation()
    {
        // isNull() tells a variable that was not set from one set to an empty text: the first is
        // unset again, the second is written back.
        if (old_.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", old_);
    }

private:
    QByteArray old_;
};

} // namespace

// Adds to the fixture a project with all kinds of items and two comparisons: expectPrevious for a
// file that a failed save had to leave alone, and expectSameProject for a model filled from a
// file.
class ProjectFileTest : public PersistTest {
protected:
    // Two folders with every kind of item; the second folder's items are named out of
    // alphabetical order.
    void buildProject()
    {
        model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
        model.addDataItem(test::spedata(), QStringLiteral("camera"));
        model.addTableItem(test::resultbook(), QStringLiteral("events"));
        addFigure(QStringLiteral("hist"));
        // New items go to the current folder, so Folder2 has to be added and then shown before the
        // items that belong to it.
        model.addfolder();
        show(QStringLiteral("Folder2"), QStringLiteral("Data"));
        model.addDataItem(test::samdata(QStringLiteral("z.tdms"), 3), QStringLiteral("zeta"));
        model.addDataItem(test::samdata(QStringLiteral("b.tdms"), 5), QStringLiteral("alpha"));
        // A workbook with no sheets, stored last in its folder, covers the case where a table item
        // has nothing but its name and log.
        auto empty = std::make_shared<VlmTbModel>();
        model.addTableItem(test::resultbook(QStringLiteral("singleStepReduced")), QStringLiteral("later"));
        model.addTableItem(empty, QStringLiteral("blank"));
    }

    // A save that failed: the file at path is the one saved before, byte for byte,
    // and opens to the items it held (items, as stored() gave them then).
    void expectPrevious(const QString &path, const QByteArray &before, const QStringList &items)
    {
        EXPECT_EQ(test::readBytes(path), before);
        QStringList back;
        // If reopening throws, back stays empty and the next line reports the difference too, so
        // both the error and the lost items appear in the output.
        EXPECT_NO_THROW(back = reopened(path));
        EXPECT_EQ(back, items);
    }

    void expectSameProject(const VLMModel &loaded)
    {
        // A new start's "Folder1" is the file's own first folder here.
        ASSERT_EQ(loaded.project.keys(), model.project.keys());
        // The key lists were found equal above, so each lookup by name in the loaded project finds
        // its folder. The same holds for the item loops, each of which follows an ASSERT on the
        // keys.
        for (const auto &[name, folder] : model.project) {
            const ProjectFolder &back = loaded.project[name];
            ASSERT_EQ(back.Data.keys(), folder.Data.keys()) << name.toStdString();
            for (const auto &[item, data] : folder.Data) test::expectSameItem(*data, *back.Data[item], item);
            ASSERT_EQ(back.Table.keys(), folder.Table.keys()) << name.toStdString();
            for (const auto &[item, book] : folder.Table) test::expectSameBook(*book, *back.Table[item], item);
            // Opening does not create figure items: it hands out figure stores, from which windows
            // are rebuilt later. A figure in the model at this point would be wrong even though
            // Folder1 was saved with one.
            EXPECT_TRUE(back.Figure.empty());
        }
    }
};

TEST_F(ProjectFileTest, RoundTripKeepsEveryFolderItemAndValue)
{
    buildProject();
    const QString path = file(QStringLiteral("whole.vlm"));
    const auto [flag, msg] = model.saveproject(path);
    EXPECT_TRUE(flag);
    EXPECT_EQ(msg, QStringLiteral("save project finished!"));

    VLMModel fresh(QStringLiteral("2.4.0"));
    fresh.projectInit();
    const std::unique_ptr<ProjectFile> opened = fresh.loadproject(path);
    expectSameProject(fresh);
    EXPECT_EQ(opened->fileversion(), QStringLiteral("2.4.0"));
    // The order of the keys counts here as well, since it is the order in which the comment was
    // written.
    EXPECT_EQ(opened->fileinfo.keys(),
              (QStringList{QStringLiteral("version"), QStringLiteral("software"), QStringLiteral("Author"),
                           QStringLiteral("Developer")}));
    // After opening, the last folder of the file is current and no group is chosen.
    EXPECT_EQ(fresh.rootitem(), QStringLiteral("Folder2"));
    EXPECT_FALSE(fresh.childitem().has_value());

    // The figure stores are there for the figure windows to be rebuilt.
    ASSERT_EQ(opened->figurestores.size(), 2u);
    // There is one store per folder, in folder order, even for Folder2, which has no figure and so
    // an empty list of names.
    EXPECT_EQ(opened->figurestores[0].folder, QStringLiteral("Folder1"));
    EXPECT_EQ(opened->figurestores[0].names, QStringList{QStringLiteral("hist")});
    EXPECT_TRUE(opened->figurestores[1].names.isEmpty());
    // The path lies in the temporary folder owned by opened, so opened has to outlive this file
    // handle.
    const h5::File figures = h5::File::open(opened->figurestores[0].path);
    EXPECT_EQ(figures.group(QStringLiteral("hist")).attrs().readText(QStringLiteral("title")), QStringLiteral("hist"));

    // Saved again from the opened model, it opens to the same project.
    const QString again = file(QStringLiteral("again.vlm"));
    EXPECT_TRUE(fresh.saveproject(again).first);
    VLMModel third(QStringLiteral("2.4.0"));
    third.projectInit();
    third.loadproject(again);
    // Compared with the first model, not with the one it was saved from, so small changes cannot
    // add up unnoticed over two round trips.
    expectSameProject(third);
}

// A sheet of every column kind with the values that a store must keep apart: NaN and
// infinities, the ends of the number types, None beside NaN in an object column,
// texts beyond the BMP, empty texts, line ends and NaT, with names and units beyond ASCII.
static std::shared_ptr<VlmTbModel> everykindbook()
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
    auto cats = std::make_shared<frame::Categories>();
    // The codes in column G index this list: 0, -1, 1, 2, 0, 1 stand for é, missing, empty text,
    // b, é, empty text. A store has to keep the missing entry apart from the category that is an
    // empty text.
    cats->values = {frame::Scalar(QString::fromUtf8("é")), frame::Scalar(QString()), frame::Scalar("b")};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a store that sent integers through
    // double would return 9007199254740992. 5e-324 and 1e-45f come to the smallest positive values
    // of their types, and would turn to zero if subnormals were flushed. All columns need the same
    // six rows.
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{nan, inf, -inf, 1e308, -0.0, 5e-324})},
         {frame::Scalar("B"), frame::Column::float32(std::vector<float>{float(nan), float(inf), 3.4e38f, -1.5f, 0.f, 1e-45f})},
         {frame::Scalar("C"), frame::Column::int64(std::vector<std::int64_t>{lo, hi, 0, -1, 1, 9007199254740993})},
         {frame::Scalar("D"), frame::Column::boolean(std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0})},
         {frame::Scalar("E"), frame::Column::object({frame::Scalar(), frame::Scalar(nan), frame::Scalar(QString::fromUtf8("µA ✓ 中文 😀")),
                                                     frame::Scalar(QString()), frame::Scalar(std::int64_t(9007199254740993)), frame::Scalar(true)})},
         {frame::Scalar("F"), frame::Column::datetime(std::vector<std::int64_t>{0, frame::NaT, 1600000000000000000, -1, 1, 2})},
         {frame::Scalar("G"), frame::Column::category(std::vector<std::int32_t>{0, -1, 1, 2, 0, 1}, cats)},
         {frame::Scalar("H"), frame::Column::texts(QStringList{"", "", "a\tb\nc", QString::fromUtf8("\u2028"), "x", " "})}})));
    // Eight names and eight units for eight columns, matched by position, with empty texts holding
    // the place of columns that have none.
    sheet.setNames(QStringList{QString::fromUtf8("电流"), "", "n n", "b", "o", "t", "c", "s"});
    sheet.setUnits(QStringList{QString::fromUtf8("µA"), "", "", "", "", "", "", ""});
    // The attributes repeat the hard cases outside the sheet: an infinity, the largest int64 and a
    // list that mixes null, number and text.
    sheet.setAttrinfo(Record{{QStringLiteral("comments"), QString::fromUtf8("注释 😀")},
                             {QStringLiteral("low"), -inf},
                             {QStringLiteral("big"), hi},
                             {QStringLiteral("list"), Value(List{Value(), Value(1.5), Value(QStringLiteral("x"))})}});
    List fit;
    fit.emplace_back(NumArray{inf, -0.0, 1e308});
    sheet.fitdata = Value(std::move(fit));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), std::move(sheet));
    // A sheet with neither columns nor rows, placed last, so it is also the sheet that must be
    // current after loading.
    book->addsheet(QStringLiteral("empty"), VlmArray(frame::FrameInput(frame::DataFrame::fromColumns({}))));
    book->vlmlog = QString::fromUtf8("log 😀\n");
    return book;
}

TEST_F(ProjectFileTest, EveryColumnKindAndNamesBeyondAsciiComeBack)
{
    // Cyrillic, Chinese and German names go through item, folder and file names alike, and the
    // emoji in the project's file name needs a surrogate pair in QString.
    model.addDataItem(test::samdata(QString::fromUtf8("файл.tdms")), QString::fromUtf8("данные 1"));
    model.addTableItem(everykindbook(), QString::fromUtf8("表格"));
    model.addfolderwithname(QString::fromUtf8("Ordner ü"));
    show(QString::fromUtf8("Ordner ü"), QStringLiteral("Table"));
    model.addTableItem(everykindbook(), QStringLiteral("again"));
    // Only the folder is made here; the save is given a path whose parent exists.
    ASSERT_TRUE(QDir().mkpath(file(QString::fromUtf8("ü 中"))));
    const QString path = file(QString::fromUtf8("ü 中/proj 😀.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);

    VLMModel fresh(QStringLiteral("2.4.0"));
    // No folder from a new start, so the folder list compared below comes from the file alone.
    fresh.projectInit(true);
    fresh.loadproject(path);
    expectSameProject(fresh);
}

TEST_F(ProjectFileTest, ModelOfTheRunningVersionReadsWhatItWrites)
{
    // The running version's number is below the listed layout's; order must survive.
    VLMModel running(get_versions());
    // A model made outside the fixture has no current folder chosen for it, so one is set here
    // before items are added. The null childitem selects the folder without a group.
    running.projectInit();
    running.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    running.addDataItem(test::samdata(QStringLiteral("z.tdms"), 3), QStringLiteral("zeta"));
    running.addDataItem(test::samdata(QStringLiteral("a.tdms"), 3), QStringLiteral("alpha"));
    const QString path = file(QStringLiteral("running.vlm"));
    ASSERT_TRUE(running.saveproject(path).first);
    VLMModel back(get_versions());
    back.projectInit();
    back.loadproject(path);
    // zeta was added first, so alphabetical order would show that the stored list of names had
    // been ignored.
    EXPECT_EQ(back.project[QStringLiteral("Folder1")].Data.keys(), (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha")}));
    test::expectSameItem(*running.project[QStringLiteral("Folder1")].Data[QStringLiteral("zeta")],
                         *back.project[QStringLiteral("Folder1")].Data[QStringLiteral("zeta")], QStringLiteral("zeta"));
}

TEST_F(ProjectFileTest, ArchiveLayoutAndComment)
{
    buildProject();
    // The Author in the comment is taken from the login name in the environment; setting it makes
    // the expected bytes below independent of who runs the test.
    qputenv("LOGNAME", QString::fromUtf8("Jürgen").toUtf8());
    const QString path = file(QStringLiteral("layout"));   // no extension: used as given
    ASSERT_TRUE(model.saveproject(path).first);
    qunsetenv("LOGNAME");
    ASSERT_TRUE(QFileInfo(path).isFile());

    const zip::Reader archive(path);
    EXPECT_EQ(archive.comment(), QByteArray("{\n  \"version\": \"2.4.0\",\n  \"software\": \"Velmora\",\n"
                                            "  \"Author\": \"J\\u00fcrgen\",\n  \"Developer\": \"The Velmora developers\"\n}"));
    EXPECT_EQ(archive.names(), (QStringList{QStringLiteral("Folder1.vlmfd"), QStringLiteral("Folder2.vlmfd")}));
    test::TempDir scratch;
    // The archive is nested: each outer entry is itself a ZIP, so it is extracted to a file before
    // a second reader can open it.
    for (const zip::EntryInfo &entry : archive.entries()) {
        // Stored means not compressed. It is asked of the outer entries and of the members inside
        // them.
        EXPECT_TRUE(entry.stored);
        const QString inner = scratch.file(entry.name);
        archive.extract(entry.name, inner);
        const zip::Reader folder(inner);
        EXPECT_TRUE(folder.comment().isEmpty());
        // Data, then Table, then Figure: a folder that breaks while being opened keeps the members
        // that come before the broken one, so this order decides what survives.
        EXPECT_EQ(folder.names(),
                  (QStringList{QStringLiteral("Data.vlmdat"), QStringLiteral("Table.vlmtbz"), QStringLiteral("Figure.vlmfigz")}));
        for (const zip::EntryInfo &member : folder.entries()) EXPECT_TRUE(member.stored);
    }
}

TEST_F(ProjectFileTest, OutsideReadersOpenTheFile)
{
    // Python's zipfile, json and h5py read the archive, its comment and its stores.
    buildProject();
    const QString path = file(QStringLiteral("outside.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    // The script gets the project's path as its first argument. It accepts the datalist either as
    // one JSON text or as an array of names, and prints one line per finding for the comparison
    // below.
    const QString out = test::runPython(QStringLiteral(R"PY(
import io, json, sys, zipfile
import h5py
z = zipfile.ZipFile(sys.argv[1])
info = json.loads(z.comment.decode("ascii"))
print(list(info), info["version"], info["software"])
for e in z.infolist():
    inner = zipfile.ZipFile(io.BytesIO(z.read(e)))
    print(e.filename, e.compress_type, inner.namelist(), [m.compress_type for m in inner.infolist()])
    with h5py.File(io.BytesIO(inner.read("Data.vlmdat")), "r") as h:
        names = h.attrs["datalist"]
        names = json.loads(names) if isinstance(names, str) else [str(n) for n in names]
        print(names, [h[n].attrs["vlmtype"] for n in names])
        if "Data1" in names:
            v = h["Data1/sweep1/Voltage"]
            print(v.dtype, v.shape, float(v[:].sum()))
    with h5py.File(io.BytesIO(inner.read("Table.vlmtbz")), "r") as h:
        print(h.attrs["version"], list(h.attrs["tablelist"]))
)PY"),
                                        {path});
    // The zeros are ZIP_STORED, Python's number for no compression. 128.0 is the sum of the 16
    // voltage samples 0.5 to 15.5: 16 times 0.5 plus 0 + 1 + ... + 15 = 120. Trimming removes the
    // last line end, which would otherwise add an empty entry.
    EXPECT_EQ(out.trimmed().split(u'\n'),
              (QStringList{QStringLiteral("['version', 'software', 'Author', 'Developer'] 2.4.0 Velmora"),
                           QStringLiteral("Folder1.vlmfd 0 ['Data.vlmdat', 'Table.vlmtbz', 'Figure.vlmfigz'] [0, 0, 0]"),
                           QStringLiteral("['Data1', 'camera'] ['sampleData', 'speData']"),
                           QStringLiteral("float32 (16,) 128.0"),
                           QStringLiteral("2.4.0 ['events']"),
                           QStringLiteral("Folder2.vlmfd 0 ['Data.vlmdat', 'Table.vlmtbz', 'Figure.vlmfigz'] [0, 0, 0]"),
                           QStringLiteral("['zeta', 'alpha'] ['sampleData', 'sampleData']"),
                           QStringLiteral("2.4.0 ['later', 'blank']")}));
}

TEST_F(ProjectFileTest, LongChannelsReadBackAndByOutsideReaders)
{
    // Channels of several megabytes, of three element types, in two folders: their
    // samples go into the project file from the arrays, and come back as they were,
    // through the project reader and through h5py.
    model.addDataItem(test::samdata(QStringLiteral("long.tdms"), 1500001), QStringLiteral("long"));
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    // A short item stands before the long one in the same folder, so channels of a few bytes and
    // of megabytes share one store.
    model.addDataItem(test::samdata(QStringLiteral("short.tdms"), 7), QStringLiteral("short"));
    model.addDataItem(test::samdata(QStringLiteral("longer.tdms"), 2000003), QStringLiteral("longer"));
    const QString path = file(QStringLiteral("long.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit();
    back.loadproject(path);
    for (const auto &[folder, item] : {std::pair{"Folder1", "long"}, {"Folder2", "short"}, {"Folder2", "longer"}})
        test::expectSameItem(*model.project[QString::fromLatin1(folder)].Data[QString::fromLatin1(item)],
                             *back.project[QString::fromLatin1(folder)].Data[QString::fromLatin1(item)],
                             QString::fromLatin1(item));
    // testzip() returns None only when every entry's checksum is right, asked of the outer and of
    // the inner archive. The expected samples are computed in wide numbers and then cast, so int16
    // wraps the same way as in ramp. float32 stays exact, since the largest value, 2000002.5, is
    // well below 2^23, up to which halves can be held.
    const QString out = test::runPython(QStringLiteral(R"PY(
import io, sys, zipfile
import h5py, numpy as np
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for e in z.infolist():
    inner = zipfile.ZipFile(io.BytesIO(z.read(e)))
    assert inner.testzip() is None
    with h5py.File(io.BytesIO(inner.read("Data.vlmdat")), "r") as h:
        for name in sorted(h):
            for ch, start in (("Voltage", 0.5), ("Current", -3.0), ("Trigger", 7)):
                v = h[name]["sweep0"][ch][:]
                want = (np.arange(v.size) + start).astype(v.dtype)
                print(name, ch, v.dtype, v.size, bool(np.array_equal(v, want)))
)PY"),
                                        {path});
    // Folders come in archive order and names are sorted within each store, so the lines run long,
    // longer, short, although short was added before longer. One line reads "long Voltage float32
    // 1500001 True".
    QStringList want;
    for (const auto &[name, n] : {std::pair{"long", 1500001}, {"longer", 2000003}, {"short", 7}})
        for (const char *channel : {"Voltage float32", "Current float64", "Trigger int16"})
            want << QStringLiteral("%1 %2 %3 True").arg(QLatin1String(name), QLatin1String(channel)).arg(n);
    EXPECT_EQ(out.trimmed().split(u'\n'), want);
}

// The progress of a save: the bytes written never go back, the expected size covers
// the channels of folders not yet written from the start, and the last report is the
// whole file, of about the size expected.
TEST_F(ProjectFileTest, SaveReportsTheBytesWrittenAndExpected)
{
    model.addDataItem(test::samdata(QStringLiteral("long.tdms"), 1500001), QStringLiteral("long"));
    model.addTableItem(test::resultbook(), QStringLiteral("events"));
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    model.addDataItem(test::samdata(QStringLiteral("longer.tdms"), 2000003), QStringLiteral("longer"));
    // Two items with two sweeps each, and per sample 4 bytes of float32, 8 of float64 and 2 of
    // int16: 3500004 * 2 * 14 = 98000112 bytes. This is a lower bound for the file, as the stores
    // and archives add their own bytes.
    const qint64 samples = (1500001 + 2000003) * 2 * (4 + 8 + 2);
    std::vector<std::pair<qint64, qint64>> reports;
    const QString path = file(QStringLiteral("progress.vlm"));
    ASSERT_TRUE(model.saveproject(path, [&](qint64 written, qint64 total) { reports.emplace_back(written, total); }).first);
    ASSERT_GE(reports.size(), 3u);
    // The very first total already covers both folders; a total that grew folder by folder would
    // start below the sum.
    EXPECT_GE(reports.front().second, samples);
    // Equal neighbours are allowed, as a report may come without new bytes, but a smaller one
    // would make a progress bar jump back.
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].first, reports[i - 1].first);
    const qint64 size = QFileInfo(path).size();
    EXPECT_EQ(reports.back().first, size);
    EXPECT_GE(reports.back().second, samples);
    EXPECT_LE(reports.back().second, size);
    // Together with the line above, the expected size has to lie between 4096 bytes below the real
    // size and the real size itself, so a finished save never shows less than 100 percent.
    EXPECT_GE(reports.back().second, size - 4096);
}

// A recording whose channels are named with a "/" (as many imported files name them,
// "I/pA") is saved with the project and reads back equal, its long channel through
// the deferred samples as well; the save failed at the data member and wrote nothing.
TEST_F(ProjectFileTest, ChannelsNamedWithASlashSaveAndReadBack)
{
    // In HDF5 a slash separates the parts of a path, so "I/pA" used as it stands would mean an
    // object pA inside a group I. The names have to come back whole. Two sweeps are made, so
    // sweep1 exists for the last check.
    model.addDataItem(test::onesweep({{QStringLiteral("I/pA"), 700001}, {QStringLiteral("V/mV"), 5}}, 1000.0, 2),
                      QStringLiteral("Data1"));
    const QString path = file(QStringLiteral("slash.vlm"));
    const auto [flag, msg] = model.saveproject(path);
    ASSERT_TRUE(flag) << msg.toStdString();
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit();
    back.loadproject(path);
    // A reference into back, which therefore has to live to the end of the test.
    const VlmDataItem &read = *back.project[QStringLiteral("Folder1")].Data[QStringLiteral("Data1")];
    test::expectSameItem(*model.project[QStringLiteral("Folder1")].Data[QStringLiteral("Data1")], read,
                         QStringLiteral("Data1"));
    const auto *sampled = dynamic_cast<const VlmSamData *>(&read);
    ASSERT_TRUE(sampled);
    // Spells the expected names out, so the check does not depend on both models giving the same
    // wrong list.
    EXPECT_EQ((*sampled)[QStringLiteral("sweep1")].channels(), (QStringList{"I/pA", "V/mV"}));
}

TEST(ProjectComment, EscapesAsJsonWithEnsureAscii)
{
    // json.dumps({...}, indent=2) of Python 3.11.
    EXPECT_EQ(projectcomment(QStringLiteral("2.4.0"), QString::fromUtf8("Zoë \"Q\" \\ 李 😀\t")),
              QByteArray("{\n  \"version\": \"2.4.0\",\n  \"software\": \"Velmora\",\n"
                         "  \"Author\": \"Zo\\u00eb \\\"Q\\\" \\\\ \\u674e \\ud83d\\ude00\\t\",\n"
                         "  \"Developer\": \"The Velmora developers\"\n}"));
    // The reverse direction: the project's own JSON reader has to turn the escape back into the
    // character.
    const Record back = json::readRecord(projectcomment(QStringLiteral("1.0"), QString::fromUtf8("李")));
    EXPECT_EQ(back.at(QStringLiteral("Author")).toString(), QString::fromUtf8("李"));
}

TEST_F(ProjectFileTest, EmptyProjectAndEmptyFolder)
{
    VLMModel none(QStringLiteral("2.4.0"));
    // With no folder at all, the save still has to succeed and give a valid archive: no entries,
    // but the comment with the version.
    none.projectInit(true);
    const QString path = file(QStringLiteral("none.vlm"));
    EXPECT_EQ(none.saveproject(path), std::make_pair(true, QStringLiteral("save project finished!")));
    const zip::Reader archive(path);
    EXPECT_TRUE(archive.names().isEmpty());
    EXPECT_TRUE(archive.comment().startsWith("{\n  \"version\": \"2.4.0\""));

    // A folder with three empty groups still gets all three members.
    const QString one = file(QStringLiteral("one.vlm"));
    ASSERT_TRUE(model.saveproject(one).first);
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit(true);
    back.loadproject(one);
    // The folder itself has to survive although it holds nothing, which contents() could not show,
    // as it lists items only.
    EXPECT_EQ(back.project.keys(), QStringList{QStringLiteral("Folder1")});
    EXPECT_TRUE(contents(back).isEmpty());
}

TEST_F(ProjectFileTest, FailingMembersAreReportedInOrderAndLeaveThePreviousFile)
{
    // Saved whole first: Folder1 with a figure, Folder2.
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    // The window is kept at hand because it writes normally in the first save and is told to fail
    // only before the second.
    test::FakeFigure *figure = addFigure(QStringLiteral("broken"));
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    model.addDataItem(test::samdata(QStringLiteral("b.tdms")), QStringLiteral("Data1"));
    const QString path = file(QStringLiteral("kept.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    // Bytes and item names are recorded before the model changes; later they describe the file,
    // not the model.
    const QByteArray before = test::readBytes(path);
    const QStringList items = stored(model);
    ASSERT_EQ(reopened(path), items);

    // Then Folder1's figure fails with a message and a new Folder3 fails in all three
    // stores, its figure without a message.
    figure->failWith = [] { throw ValueError("no axes to write"); };
    model.addfolder();
    show(QStringLiteral("Folder3"), QStringLiteral("Data"));
    // A name the data store refuses for a channel, which makes this item fail at its store and not
    // earlier, when it is added.
    auto bad = test::onesweep({{QStringLiteral("channellist"), 4}}, 1000.0);
    model.addDataItem(bad, QStringLiteral("Data1"));
    auto book = std::make_shared<VlmTbModel>();
    // Placed with insert() under this key directly, so the name reaches the save and is refused
    // there.
    book->insert(QStringLiteral("not legal"), test::sheetof(2));   // a key no sheet may have
    model.addTableItem(book, QStringLiteral("T"));
    // An error without text, to see that the report line still names the folder and the group.
    addFigure(QStringLiteral("silent"))->failWith = [] { throw ValueError(""); };

    const auto [flag, msg] = model.saveproject(path);
    EXPECT_FALSE(flag);
    const QStringList lines = msg.split(u'\n');
    // Six lines: the heading, Folder1's figure, the three groups of Folder3 and the closing line
    // about the file. Folder2 is sound and gets none. One failing member does not stop the others
    // from being tried, or Folder3 would not appear in full.
    ASSERT_EQ(lines.size(), 6) << msg.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("save project failed!"));
    EXPECT_EQ(lines[1], QStringLiteral("save Folder1-Figure failed: no axes to write"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("save Folder3-Data failed: channel 'channellist'"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("save Folder3-Table failed: sheet name 'not legal'"))) << lines[3].toStdString();
    // Ends in a colon and a blank, because the message after it is empty.
    EXPECT_EQ(lines[4], QStringLiteral("save Folder3-Figure failed: "));
    EXPECT_EQ(lines[5], QStringLiteral("the project was not saved: %1 is left as it was").arg(path));
    expectPrevious(path, before, items);

    // Without a previous file, nothing is written.
    const QString fresh = file(QStringLiteral("new.vlm"));
    const auto [freshFlag, freshMsg] = model.saveproject(fresh);
    EXPECT_FALSE(freshFlag);
    EXPECT_TRUE(freshMsg.endsWith(QStringLiteral("\nthe project was not saved: nothing was written to %1").arg(fresh)));
    // Neither the new file nor any working file may be left beside the one that was saved whole.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("kept.vlm")});
}

TEST_F(ProjectFileTest, SaveThatCannotFinishLeavesThePreviousFile)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    const QString path = file(QStringLiteral("kept.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    const QByteArray before = velmora::test::readBytes(path);

    // A folder name that cannot name a folder archive ends the save.
    const QStringList items = stored(model);
    // The name is put into the model directly. Unlike a failing member, which makes the save
    // return false with a report, a folder name like this raises an error out of saveproject.
    model.project.insert(QStringLiteral("../outside"), ProjectFolder());
    EXPECT_THROW(model.saveproject(path), ValueError);
    // The error leaves the caller without a result, yet the file on disk must be the one from the
    // first save. items was recorded before the folder was added.
    expectPrevious(path, before, items);
    EXPECT_THROW(model.saveproject(file(QStringLiteral("new.vlm"))), ValueError);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("new.vlm"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kept.vlm")});
}

TEST_F(ProjectFileTest, TemporaryFoldersLastNoLongerThanTheirCall)
{
    const QString tmp = file(QStringLiteral("tmp"));
    // Moves the temporary location below the test's own folder, so the listings show only what
    // these calls leave, whatever else runs on the machine.
    const TemporaryLocation moved(tmp);
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    addFigure(QStringLiteral("fig"));
    const QString path = file(QStringLiteral("t.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    // Hides the function of the same name within this test and always lists the moved temporary
    // folder.
    const auto entries = [&] { return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    EXPECT_TRUE(entries().isEmpty());
    model.project.insert(QStringLiteral("a/b"), ProjectFolder());
    // The save ends by an exception here, and its temporary folder has to go all the same, as
    // after a normal return.
    EXPECT_THROW(model.saveproject(file(QStringLiteral("u.vlm"))), ValueError);
    EXPECT_TRUE(entries().isEmpty());

    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit();
    std::unique_ptr<ProjectFile> opened = back.loadproject(path);
    // While the result lives it holds the figure stores, in a folder named ...vlm.
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(entries().first().endsWith(QStringLiteral("vlm")));
    EXPECT_TRUE(QFileInfo(opened->figurestores.at(0).path).isFile());
    // Destroying the result removes the folder with the figure stores, so paths taken from it are
    // of no use after this.
    opened.reset();
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ProjectFileTest, WhatAKilledSaveLeftIsRemovedByTheNextSaveAndOpen)
{
    // In the fast style the child is forked at the EXPECT_EXIT and continues with the model as it
    // stands, including the file already saved and the moved temporary location. The threadsafe
    // style would start the test program anew.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString tmp = file(QStringLiteral("tmp"));
    const TemporaryLocation moved(tmp);
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    test::FakeFigure *figure = addFigure(QStringLiteral("fig"));
    const QString path = file(QStringLiteral("p.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    const QByteArray before = test::readBytes(path);
    const QStringList items = stored(model);

    // Killed while its figure writes itself, after the data and table stores.
    model.addDataItem(test::samdata(QStringLiteral("b.tdms")), QStringLiteral("Data2"));
    // SIGKILL cannot be caught, so no destructor runs and the child leaves its working file and
    // temporary folder behind, just as a killed program would.
    figure->failWith = [] { std::raise(SIGKILL); };
    EXPECT_EXIT(model.saveproject(path), testing::KilledBySignal(SIGKILL), "");
    // The child had its own copy of everything; in this process the function is still set and
    // would kill the test at the next save.
    figure->failWith = nullptr;
    QStringList beside = entries(dir.path());
    ASSERT_EQ(beside.size(), 3) << beside.join(u' ').toStdString();   // p.vlm, its working file, tmp
    // By name order the working file stands between p.vlm and tmp. It is made beside the target,
    // with the target's name in front and .part at the end.
    EXPECT_TRUE(beside[1].startsWith(QStringLiteral("p.vlm.")) && beside[1].endsWith(QStringLiteral(".part")));
    const QStringList killed = entries(tmp);
    ASSERT_EQ(killed.size(), 1);
    EXPECT_TRUE(killed[0].endsWith(QStringLiteral("vlm")));
    expectPrevious(path, before, items);   // an open, which removes the killed folder

    // A project held open keeps its own temporary folder through the next save,
    // which removes the working file.
    VLMModel back(QStringLiteral("2.4.0"));
    back.projectInit(true);
    std::unique_ptr<ProjectFile> opened = back.loadproject(path);
    const QStringList held = entries(tmp);
    ASSERT_EQ(held.size(), 1);
    // The killed save's folder has gone, and the single one found belongs to the project that is
    // open now.
    EXPECT_NE(held, killed);
    ASSERT_TRUE(model.saveproject(path).first);
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("p.vlm"), QStringLiteral("tmp")}));
    // Clearing up must tell a folder still in use from one left by a dead process: the open
    // project's figure stores have to stay readable after this save.
    EXPECT_EQ(entries(tmp), held);
    // Now the model's own items are expected, with Data2, which the killed save did not get into
    // the file.
    EXPECT_EQ(reopened(path), stored(model));
    opened.reset();
    EXPECT_TRUE(entries(tmp).isEmpty());
}

TEST_F(ProjectFileTest, SavesThroughALinkAndRefusesAReadOnlyFile)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms")), QStringLiteral("Data1"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = file(QStringLiteral("real/p.vlm")), link = file(QStringLiteral("p.vlm"));
    ASSERT_TRUE(model.saveproject(real).first);
    // A relative target is resolved from the folder that holds the link, so this one leads to
    // real/p.vlm beside it, whatever the working directory is.
    ASSERT_EQ(::symlink("real/p.vlm", QFile::encodeName(link).constData()), 0);

    // Through the link: the linked file gets the project, the link stays.
    model.addTableItem(test::resultbook(), QStringLiteral("events"));
    ASSERT_TRUE(model.saveproject(link).first);
    // Renaming a finished file onto the link's path would have put a plain file in its place; the
    // save has to follow the link first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(reopened(real), stored(model));
    // Both folders are listed, because a working file could have been left beside the link or
    // beside the linked file.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("p.vlm"), QStringLiteral("real")}));
    EXPECT_EQ(entries(file(QStringLiteral("real"))), QStringList{QStringLiteral("p.vlm")});

    // A read-only file is refused, through the link or not, before anything is written.
    const QByteArray before = test::readBytes(real);
    const QStringList items = stored(model);
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Makes the model differ from the file, so a save that got through would change the bytes that
    // expectPrevious compares.
    model.addDataItem(test::samdata(QStringLiteral("b.tdms")), QStringLiteral("Data2"));
    for (const QString &target : {link, real}) {
        try {
            model.saveproject(target);
            ADD_FAILURE() << "a read-only file was replaced";
        } catch (const IOError &e) {
            // The message names the path as it was given, so the link is reported as the link and
            // not as the file behind it.
            EXPECT_EQ(e.message(), QStringLiteral("cannot write %1: the file is read-only").arg(target));
        }
        expectPrevious(real, before, items);
        EXPECT_EQ(entries(file(QStringLiteral("real"))), QStringList{QStringLiteral("p.vlm")});
    }
}

// ---- broken files -------------------------------------------------------------------

class BrokenFileTest : public ProjectFileTest {
protected:
    // Runs for each test after the fixture's constructor, so Folder1 is current already. The
    // unsorted list in held also records the order of the items.
    void SetUp() override
    {
        // The open project that a failed open must leave alone.
        model.addDataItem(test::samdata(QStringLiteral("held.tdms"), 4), QStringLiteral("held"));
        model.addTableItem(test::resultbook(), QStringLiteral("heldbook"));
        held = contents(model);
    }

    // Members of one good folder, as files in the scratch folder.
    QString member(const QString &name)
    {
        // Built on the first call and kept for the rest of the test, as a table asks for the same
        // members many times. Callers that want a damaged one must work on a copy or on the bytes.
        if (!members) {
            members = std::make_unique<test::TempDir>();
            // A model of its own, so the items made here do not enter the open project whose
            // contents are being watched.
            VLMModel source(QStringLiteral("2.4.0"));
            source.projectInit();
            source.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
            source.addDataItem(test::samdata(QStringLiteral("s.tdms"), 4), QStringLiteral("Data1"));
            source.addTableItem(test::resultbook(), QStringLiteral("T1"));
            source.savedatafolder(members->file(QStringLiteral("Data.vlmdat")), QStringLiteral("Folder1"));
            source.saveonetablefolder(members->file(QStringLiteral("Table.vlmtbz")), QStringLiteral("Folder1"));
            source.saveonefigfolderv2(members->file(QStringLiteral("Figure.vlmfigz")), QStringLiteral("Folder1"));
        }
        return members->file(name);
    }

    // A folder archive from the given members (name to bytes; null bytes: the good one).
    QByteArray folderArchive(const std::vector<std::pair<QString, std::optional<QByteArray>>> &entries)
    {
        // The counter is shared with project(), so no two archives of a test get the same path.
        const QString path = file(QStringLiteral("inner%1.zip").arg(serial++));
        zip::Writer w(path);
        for (const auto &[name, bytes] : entries) {
            // An absent value means the good member, while an empty byte array would be written as
            // an entry of length zero; the two are not the same.
            if (bytes) {
                w.addData(name, *bytes);
            } else {
                w.addFile(name, member(name));
            }
        }
        // The archive is finished by commit(), so the bytes may be read only after it.
        w.commit();
        return velmora::test::readBytes(path);
    }

    QByteArray goodFolder()
    {
        return folderArchive({{QStringLiteral("Data.vlmdat"), std::nullopt},
                              {QStringLiteral("Table.vlmtbz"), std::nullopt},
                              {QStringLiteral("Figure.vlmfigz"), std::nullopt}});
    }

    QString project(const QByteArray &comment, const std::vector<std::pair<QString, QByteArray>> &entries)
    {
        const QString path = file(QStringLiteral("case%1.vlm").arg(serial++));
        zip::Writer w(path);
        // A null comment gives an archive without one, which is how a project older than 2.0.2 is
        // recognised.
        w.setComment(comment);
        for (const auto &[name, bytes] : entries) w.addData(name, bytes);
        w.commit();
        return path;
    }

    // Opening fails with a message and the model keeps what it held.
    void expectRefused(const QString &path, const QString &fragment = QString())
    {
        // Only the project's own Error is accepted. An exception of another type leaves this
        // function and fails the test.
        try {
            model.loadproject(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
            if (!fragment.isEmpty()) {
                EXPECT_TRUE(e.message().contains(fragment)) << e.message().toStdString();
            }
        }
        EXPECT_EQ(contents(model), held) << path.toStdString();
    }

    QStringList held;
    std::unique_ptr<test::TempDir> members;
    int serial = 0;
};

TEST_F(BrokenFileTest, TableOfBrokenAndForeignFiles)
{
    const QByteArray comment = projectcomment(QStringLiteral("2.4.0"), QStringLiteral("me"));
    const QByteArray text = "this is not a store\n";
    QByteArray cutData = velmora::test::readBytes(member(QStringLiteral("Data.vlmdat")));
    // Keeps the first two thirds, so the store begins properly and then ends too early.
    cutData.chop(cutData.size() / 3);
    QByteArray flipped = velmora::test::readBytes(member(QStringLiteral("Table.vlmtbz")));
    // Changes bytes 0, 61, 122 and so on. XOR with a value other than zero alters each of them for
    // certain, the first byte of the store included.
    for (qsizetype i = 0; i < flipped.size(); i += 61) flipped[i] = char(flipped[i] ^ 0x5a);
    // A data store whose list names a group path below an item.
    const QString nested = file(QStringLiteral("nested.vlmdat"));
    // Works on a copy, because the member in the scratch folder is used again by the other cases.
    QFile::copy(member(QStringLiteral("Data.vlmdat")), nested);
    {
        h5::File f = h5::File::open(nested, h5::File::Mode::ReadWrite);
        // As an HDF5 path this leads to a real group, so a plain lookup would succeed; the name
        // has to be refused because it is not that of an item.
        f.attrs().writeTexts(QStringLiteral("datalist"), {QStringLiteral("Data1/sweep0")});
        // Closed inside the block, so the change is in the file before its bytes are read for the
        // table.
        f.close();
    }
    // A table store whose list climbs out of the root.
    const QString climbing = file(QStringLiteral("climbing.vlmtbz"));
    QFile::copy(member(QStringLiteral("Table.vlmtbz")), climbing);
    {
        h5::File f = h5::File::open(climbing, h5::File::Mode::ReadWrite);
        f.attrs().writeTexts(QStringLiteral("tablelist"), {QStringLiteral("..")});
        f.close();
    }
    // A table store whose second workbook's name holds a backslash, which cannot name
    // an item: the folder keeps the first one.
    const QString backslash = file(QStringLiteral("backslash.vlmtbz"));
    {
        h5::File f = h5::File::create(backslash);
        f.attrs().writeText(QStringLiteral("version"), QStringLiteral("2.4.0"));
        f.attrs().writeTexts(QStringLiteral("tablelist"), {QStringLiteral("T1"), QStringLiteral("a\\b")});
        // Both workbooks are valid and differ only in name. T1 is listed first, so it is read
        // before the name that cannot be used.
        test::resultbook()->savefolderstore(f, QStringLiteral("T1"));
        test::resultbook()->savefolderstore(f, QStringLiteral("a\\b"));
        f.close();
    }
    // A figure store naming an absolute path.
    const QString figpath = file(QStringLiteral("fig.vlmfigz"));
    {
        h5::File f = h5::File::create(figpath);
        f.attrs().writeTexts(QStringLiteral("figurelist"), {QStringLiteral("/etc")});
        f.close();
    }

    struct Case {
        const char *what;
        // A function, not a path, so each file is made when its case runs and an error while
        // making it carries the case's name.
        std::function<QString()> make;
        QString fragment;
    };
    // In these cases the whole file is refused, because something is wrong with the archive, its
    // comment or its list of folders. "Folder1.vlmfd" and "Folder1.old" both give the name Folder1
    // once the extension is off. In the last case the first folder is good, but it must not reach
    // the model either.
    const std::vector<Case> cases{
        {"no file", [&] { return file(QStringLiteral("missing.vlm")); }, QStringLiteral("no such file")},
        {"empty file", [&] { velmora::test::writeBytes(file(QStringLiteral("e.vlm")), {}); return file(QStringLiteral("e.vlm")); }, QStringLiteral("empty")},
        {"text file", [&] { velmora::test::writeBytes(file(QStringLiteral("t.vlm")), text); return file(QStringLiteral("t.vlm")); }, QStringLiteral("ZIP")},
        {"HDF5 file", [&] { return member(QStringLiteral("Data.vlmdat")); }, QStringLiteral("ZIP")},
        {"comment not JSON", [&] { return project("Velmora 2.4.0", {{QStringLiteral("Folder1.vlmfd"), goodFolder()}}); }, QStringLiteral("comment")},
        {"folder entry not a ZIP", [&] { return project(comment, {{QStringLiteral("Folder1.vlmfd"), text}}); }, QStringLiteral("Folder1")},
        {"folder name leaving the folder", [&] { return project(comment, {{QStringLiteral("../up.vlmfd"), goodFolder()}}); }, QStringLiteral("../up")},
        {"folder name with a backslash", [&] { return project(comment, {{QStringLiteral("a\\b.vlmfd"), goodFolder()}}); }, QStringLiteral("cannot name a file")},
        {"a workbook file's entries", [&] {
             return project({}, {{QStringLiteral("[Content_Types].xml"), "<Types/>"}, {QStringLiteral("xl/workbook.xml"), "<workbook/>"}});
         }, QStringLiteral("[Content_Types]")},
        {"one folder twice", [&] {   // entry names that differ after the folder name
             return project(comment, {{QStringLiteral("Folder1.vlmfd"), goodFolder()}, {QStringLiteral("Folder1.old"), goodFolder()}});
         }, QStringLiteral("twice")},
        {"second folder no ZIP", [&] {
             return project(comment, {{QStringLiteral("Folder1.vlmfd"), goodFolder()}, {QStringLiteral("Folder2.vlmfd"), text}});
         }, QStringLiteral("Folder2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.make(), c.fragment);
    }

    // The good pieces do make a project that opens.
    const QString good = project(comment, {{QStringLiteral("Folder1.vlmfd"), goodFolder()}});
    // Guards the table itself: if the good pieces did not open, every refusal above could have had
    // the wrong cause.
    VLMModel ok(QStringLiteral("2.4.0"));
    ok.projectInit();
    ok.loadproject(good);
    EXPECT_EQ(contents(ok), (QStringList{QStringLiteral("Folder1/Data/Data1"), QStringLiteral("Folder1/Table/T1")}));
    // Only the last extension leaves the entry name; blanks and dots stay in a folder name.
    const QString named = project(comment, {{QStringLiteral("run.2.vlmfd"), goodFolder()}, {QStringLiteral("my folder.vlmfd"), goodFolder()}});
    ok.loadproject(named);
    EXPECT_EQ(ok.project.keys(), (QStringList{QStringLiteral("Folder1"), QStringLiteral("run.2"), QStringLiteral("my folder")}));

    // A folder that cannot be read fails alone: it keeps what its members before the
    // failing one gave, is named with that member, and the folder after it opens.
    const QString data1 = QStringLiteral("Broken/Data/Data1"), t1 = QStringLiteral("Broken/Table/T1");
    // An empty optional, which folderArchive() replaces by the good member of that name.
    const std::optional<QByteArray> good_;
    const QString D = QStringLiteral("Data.vlmdat"), T = QStringLiteral("Table.vlmtbz"), F = QStringLiteral("Figure.vlmfigz");
    QByteArray damagedArchive = goodFolder();
    // Changes one byte in the middle of the inner archive. project() then stores these bytes as an
    // ordinary entry, so the outer checksum fits and only the inner one can find the damage.
    damagedArchive[damagedArchive.size() / 2] = char(damagedArchive[damagedArchive.size() / 2] ^ 0x5a);
    // kept follows from the reading order: a failing Data leaves nothing, a failing Table leaves
    // data1, a failing Figure leaves both. The backslash case keeps T1 as well, since it was read
    // before the bad name. An empty member means the folder archive itself failed, and an empty
    // fragment accepts any text, as every string contains the empty one.
    const struct {
        const char *what;
        QByteArray folder;
        QString member, fragment;
        QStringList kept;
    } failing[] = {
        {"folder archive damaged", damagedArchive, QString(), QStringLiteral("CRC-32"), {}},
        {"folder without Data", folderArchive({{T, good_}, {F, good_}}), D, QStringLiteral("no member Data.vlmdat"), {}},
        {"folder without Table", folderArchive({{D, good_}, {F, good_}}), T, QStringLiteral("no member Table.vlmtbz"), {data1}},
        {"folder without Figure", folderArchive({{D, good_}, {T, good_}}), F, QStringLiteral("no member Figure.vlmfigz"), {data1, t1}},
        {"Data member not HDF5", folderArchive({{D, text}, {T, good_}, {F, good_}}), D, QString(), {}},
        {"Data member cut short", folderArchive({{D, cutData}, {T, good_}, {F, good_}}), D, QString(), {}},
        {"Table member damaged", folderArchive({{D, good_}, {T, flipped}, {F, good_}}), T, QString(), {data1}},
        {"data store in the Table member", folderArchive({{D, good_}, {T, velmora::test::readBytes(member(D))}, {F, good_}}), T, QString(), {data1}},
        {"Figure member not HDF5", folderArchive({{D, good_}, {T, good_}, {F, text}}), F, QString(), {data1, t1}},
        {"data item path in the list", folderArchive({{D, velmora::test::readBytes(nested)}, {T, good_}, {F, good_}}), D, QStringLiteral("Data1/sweep0"), {}},
        {"table name climbing", folderArchive({{D, good_}, {T, velmora::test::readBytes(climbing)}, {F, good_}}), T, QStringLiteral("'..'"), {data1}},
        {"table name with a backslash", folderArchive({{D, good_}, {T, velmora::test::readBytes(backslash)}, {F, good_}}), T,
         QStringLiteral("cannot name"), {data1, t1}},
        {"figure name absolute", folderArchive({{D, good_}, {T, good_}, {F, velmora::test::readBytes(figpath)}}), F, QStringLiteral("/etc"), {data1, t1}},
    };
    for (const auto &c : failing) {
        SCOPED_TRACE(c.what);
        // The good folder comes after the broken one, so it can only arrive if opening goes on
        // past the failure.
        const QString path = project(comment, {{QStringLiteral("Broken.vlmfd"), c.folder}, {QStringLiteral("Next.vlmfd"), goodFolder()}});
        VLMModel target(QStringLiteral("2.4.0"));
        target.projectInit();
        std::unique_ptr<ProjectFile> opened;
        ASSERT_NO_THROW(opened = target.loadproject(path));
        // Opening does not throw in these cases; a caller learns about the loss only from this
        // list.
        ASSERT_EQ(opened->failedfolders.size(), 1u);
        const ProjectFile::FailedFolder &failed = opened->failedfolders[0];
        EXPECT_EQ(failed.folder, QStringLiteral("Broken"));
        EXPECT_EQ(failed.member, c.member);
        EXPECT_FALSE(failed.message.isEmpty());
        EXPECT_TRUE(failed.message.contains(c.fragment)) << failed.message.toStdString();
        // Broken is in the project even when nothing of it could be read, and Folder1 is the one a
        // new start brings.
        EXPECT_EQ(target.project.keys(), QStringList({QStringLiteral("Folder1"), QStringLiteral("Broken"), QStringLiteral("Next")}));
        EXPECT_EQ(contents(target), c.kept + QStringList({QStringLiteral("Next/Data/Data1"), QStringLiteral("Next/Table/T1")}));
        ASSERT_EQ(opened->figurestores.size(), 1u) << "only the folders read whole bring their figures back";
        EXPECT_EQ(opened->figurestores[0].folder, QStringLiteral("Next"));
    }
}

TEST_F(BrokenFileTest, ACommentWithoutVersionOpensAndOnlyTheVersionFails)
{
    const struct {
        const char *what;
        QByteArray comment;
        QString version;   // empty: fileversion() raises
    } cases[] = {
        {"an object without version", R"({"software": "Velmora"})", QString()},
        {"a JSON list", R"(["2.4.0"])", QString()},
        {"a version that is no text", R"({"version": 240})", QStringLiteral("240")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VLMModel target(QStringLiteral("2.4.0"));
        target.projectInit();
        std::unique_ptr<ProjectFile> opened;
        ASSERT_NO_THROW(opened = target.loadproject(project(c.comment, {{QStringLiteral("Folder7.vlmfd"), goodFolder()}})));
        EXPECT_EQ(contents(target), (QStringList{QStringLiteral("Folder7/Data/Data1"), QStringLiteral("Folder7/Table/T1")}));
        if (c.version.isEmpty()) {
            // The error comes when the version is asked for and not while opening, so a project
            // with such a comment can still be used.
            EXPECT_THROW(opened->fileversion(), Error);
        } else {
            EXPECT_EQ(opened->fileversion(), c.version);
        }
    }
}

TEST_F(BrokenFileTest, FileWithoutCommentIsAnOlderProject)
{
    // The notice about an older project goes to standard output, so capturing has to begin before
    // the file is opened.
    testing::internal::CaptureStdout();
    // No comment at all, unlike the cases above, whose comments are JSON without a usable version.
    const QString path = project({}, {{QStringLiteral("Folder7.vlmfd"), goodFolder()}});
    VLMModel old(QStringLiteral("2.4.0"));
    old.projectInit();
    const std::unique_ptr<ProjectFile> opened = old.loadproject(path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Project version < 2.0.2"), std::string::npos);
    EXPECT_EQ(opened->fileversion(), QStringLiteral("< 2.0.2"));
    // A new start's folder stays in front of the file's.
    EXPECT_EQ(old.project.keys(), (QStringList{QStringLiteral("Folder1"), QStringLiteral("Folder7")}));
    EXPECT_EQ(old.project[QStringLiteral("Folder7")].Data.keys(), QStringList{QStringLiteral("Data1")});
}

TEST_F(BrokenFileTest, CutAtEveryOffset)
{
    VLMModel small(QStringLiteral("2.4.0"));
    small.projectInit();
    small.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    // Three samples keep the file small. Each offset writes a file of its own, so the bytes
    // written grow with the square of the size.
    small.addDataItem(test::onesweep({{QStringLiteral("I"), 3}}, 1000.0), QStringLiteral("Data1"));
    const QString path = file(QStringLiteral("small.vlm"));
    ASSERT_TRUE(small.saveproject(path).first);
    const QByteArray whole = velmora::test::readBytes(path);
    // Makes sure that the loop below has a good number of offsets to go through.
    ASSERT_GT(whole.size(), 1000);

    int opened = 0;
    // From the empty file to the one that lacks a single byte; the whole file is left for the end.
    // A ZIP is found through the record at its end, so a cut anywhere takes away what a reader
    // needs first.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        // A new file each time: rewriting one in place makes the file system flush it.
        const QString cut = file(QStringLiteral("cut%1.vlm").arg(n));
        velmora::test::writeBytes(cut, whole.left(n));
        try {
            model.loadproject(cut);
            // Counted and judged after the loop, so an accepted file does not hide whether the
            // model changed as well.
            ++opened;
        } catch (const Error &) {
        }
        QFile::remove(cut);
        if (contents(model) != held) {
            ADD_FAILURE() << "a file cut at " << n << " changed the project";
            // After one change every later comparison would fail too, and the first offset is the
            // one worth knowing.
            break;
        }
    }
    EXPECT_EQ(opened, 0);
    model.loadproject(path);   // and the whole file opens
    // The file's Folder1 takes the place of the open one, so the held items are gone; this also
    // shows that the model was still fit for use after all the refusals.
    EXPECT_EQ(contents(model), (QStringList{QStringLiteral("Folder1/Data/Data1")}));
}

TEST_F(BrokenFileTest, FlippedBytesNeverCrash)
{
    VLMModel small(QStringLiteral("2.4.0"));
    small.projectInit();
    small.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), Value()}});
    small.addDataItem(test::onesweep({{QStringLiteral("I"), 3}}, 1000.0), QStringLiteral("Data1"));
    small.addTableItem(test::resultbook(), QStringLiteral("T1"));
    const QString path = file(QStringLiteral("small.vlm"));
    ASSERT_TRUE(small.saveproject(path).first);
    const QByteArray whole = velmora::test::readBytes(path);

    // About 1500 positions spread over the whole file.
    const qsizetype step = std::max<qsizetype>(1, whole.size() / 1500) | 1;
    int refused = 0, tried = 0;
    for (qsizetype i = 0; i < whole.size(); i += step, ++tried) {
        QByteArray bytes = whole;
        // Turns over all eight bits, so the byte differs whatever it was.
        bytes[i] = char(bytes[i] ^ 0xff);
        const QString damaged = file(QStringLiteral("flip%1.vlm").arg(i));
        velmora::test::writeBytes(damaged, bytes);
        // A new model for every position, since an accepted file changes the model and would blur
        // the next result.
        VLMModel target(QStringLiteral("2.4.0"));
        target.projectInit();
        try {
            const std::unique_ptr<ProjectFile> opened = target.loadproject(damaged);
            // Three outcomes are allowed: the file opens as if whole, it opens with a folder named
            // as failed, or an Error refuses it. Only the last two count as found.
            if (!opened->failedfolders.empty()) {
                // Found inside the folder: the folder is named and holds nothing
                // of the damaged part.
                ++refused;
                EXPECT_EQ(opened->failedfolders[0].folder, QStringLiteral("Folder1")) << i;
                EXPECT_FALSE(opened->failedfolders[0].message.isEmpty()) << i;
                EXPECT_EQ(target.project.keys(), QStringList{QStringLiteral("Folder1")}) << i;
            }
        } catch (const Error &e) {
            ++refused;
            EXPECT_FALSE(e.message().isEmpty());
            // A refused file leaves exactly what a new start holds: Folder1 and no items.
            EXPECT_EQ(target.project.keys(), QStringList{QStringLiteral("Folder1")}) << i;
            EXPECT_TRUE(contents(target).isEmpty()) << i;
        }
        QFile::remove(damaged);
    }
    // The archive's checksums find almost every damage: the file is refused or the
    // folder is named.
    EXPECT_GT(refused, tried * 9 / 10);
}
