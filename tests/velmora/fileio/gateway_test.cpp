// The import front end: measurement loading by suffix with its status triple, and
// table import with sheet building for text, Excel, NumPy files and workbook stores.
#include "fixtures.h"
#include "tdms/tdmswriter.h"

#include "core/errors.h"
#include "core/logging.h"
#include "testutil.h"
#include "tabular/table.h"
#include "velmora/fileio/fileunifiedgateway.h"
#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <map>

#include <gtest/gtest.h>

using namespace velmora;
using frame::DataFrame;
using frame::Scalar;

namespace {

// Writes a file into the test's folder, replacing an older one of that name, and returns its path.
// The file is closed when f goes out of scope, so all bytes are on disk before the caller passes
// the path on.
QString write(const velmora::test::TempDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// Makes a ZIP archive in memory, for the .npz and .xlsx files below. Members are stored in the
// order given, which the archive test relies on when it compares sheet names.
QByteArray makeZip(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close releases the archive's reference to src. Without a second one the buffer would be
    // gone before the finished bytes are read from it.
    zip_source_keep(src);
    zip_t *z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto &[name, data] : entries) {
        // The source only points at the caller's bytes (the final 0 means libzip does not free
        // them), and they are read as late as zip_close.
        zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    // The archive exists in src only from here on. Seeking to the end and asking for the position
    // gives its size, then reading starts over from 0.
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

// Puts the type and the shape into the header as written and appends the data unchecked. The
// caller has to supply as many bytes as the shape asks for, or none of the reader's other rules
// are reached.
QByteArray npy(const QString &descr, const QString &shape, const QByteArray &data)
{
    QByteArray header = QStringLiteral("{'descr': '%1', 'fortran_order': False, 'shape': %2, }").arg(descr, shape).toLatin1();
    // Magic, version, length, header text and newline together must end on a multiple of 64, where
    // the data begins.
    while ((10 + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    // Only the low byte of the 16-bit header length is filled, so the padded header has to stay
    // below 256 bytes.
    return QByteArray("\x93NUMPY\x01\x00", 8) + char(header.size()) + char(0) + header + data;
}

// An .xlsx workbook with one worksheet per entry (rows of inline texts and numbers;
// an entry without rows is a worksheet whose part is missing).
QByteArray xlsx(const std::vector<std::pair<QString, std::optional<QStringList>>> &sheets)
{
    QString wb = "<workbook xmlns:r=\"r\"><sheets>";
    QString rels = "<Relationships>";
    std::vector<std::pair<QString, QByteArray>> entries;
    for (size_t i = 0; i < sheets.size(); ++i) {
        wb += QStringLiteral("<sheet name=\"%1\" r:id=\"rId%2\"/>").arg(sheets[i].first).arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"worksheet\" Target=\"worksheets/s%1.xml\"/>").arg(i + 1);
        // The sheet is already listed in the workbook and the relationships at this point; only
        // its part is left out. Later sheets keep their own numbers, so A, missing B and C leave
        // the parts s1.xml and s3.xml.
        if (!sheets[i].second)
            continue;
        QString xml = "<worksheet><sheetData>";
        for (const QString &row : *sheets[i].second) {
            xml += "<row>";
            for (const QString &cell : row.split(QLatin1Char('|'))) {
                bool num = false;
                // A cell becomes a number if its whole text parses as one, and an inline text
                // otherwise: "x|1" gives a text cell and a numeric one.
                cell.toDouble(&num);
                xml += num ? QStringLiteral("<c><v>%1</v></c>").arg(cell)
                           : QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(cell);
            }
            xml += "</row>";
        }
        xml += "</sheetData></worksheet>";
        entries.emplace_back(QStringLiteral("xl/worksheets/s%1.xml").arg(i + 1), xml.toUtf8());
    }
    entries.emplace_back("xl/workbook.xml", (wb + "</sheets></workbook>").toUtf8());
    entries.emplace_back("xl/_rels/workbook.xml.rels", (rels + "</Relationships>").toUtf8());
    return makeZip(entries);
}

// Gives a reference into the workbook without sharing ownership. The pointer must not be null, so
// callers assert it first, and it has to outlive the reference.
VlmTbModel &book(const std::shared_ptr<VlmTbModel> &w) { return *w; }

} // namespace

// ---- measurement files --------------------------------------------------------------------

TEST(DataLoad, SuffixTable)
{
    struct Case {
        QString name;
        QString suffix;
        bool supported;
    };
    // The suffix is matched by exact case, with .spe and .SPE as the two accepted spellings of one
    // format. A dot in a folder name or at the start of the file name gives no suffix at all.
    const std::vector<Case> cases = {
        {"/a/b.abf", ".abf", true},   {"b.xdat", ".xdat", true},     {"x.y.tdms", ".tdms", true},
        {"s.spe", ".spe", true},      {"s.SPE", ".SPE", true},       {"r.dat", ".dat", true},
        {"s.Spe", ".Spe", false},     {"b.ABF", ".ABF", false},      {"b.Tdms", ".Tdms", false},
        {"/dir.tdms/file", "", false}, {"/x/.abf", "", false},       {"noext", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const DataLoad d(c.name);
        EXPECT_EQ(d.filesuffix, c.suffix);
        // A new capture per case, so the counts below belong to this one read.
        velmora::test::LogCapture log;
        const LoadResult r = d.read();
        EXPECT_FALSE(r.flag);   // none of these files exists
        EXPECT_EQ(r.data, nullptr);
        // A supported name gets as far as opening the file, which fails and is logged once. An
        // unsupported one is turned down by its name, without a log line.
        if (c.supported) {
            EXPECT_TRUE(r.msg.startsWith("error:")) << r.msg.toStdString();
            EXPECT_EQ(log.lines().size(), 1);
        } else {
            EXPECT_EQ(r.msg, "Not supportted data file format");
            EXPECT_TRUE(log.lines().isEmpty());
        }
    }
}

TEST(DataLoad, ReadsAndReportsErrors)
{
    velmora::test::TempDir dir;
    // Two raw floats and no header, so the sampling rate and the unit checked below cannot come
    // from the file; they are the reader's own values.
    const float samples[2] = {1, 2};
    const QString raw = write(dir, "r.dat", QByteArray(reinterpret_cast<const char *>(samples), 8));
    velmora::test::LogCapture log;
    const LoadResult ok = DataLoad(raw).read();
    EXPECT_TRUE(ok.flag);
    EXPECT_EQ(ok.msg, "File Load success");
    auto sam = std::dynamic_pointer_cast<VlmSamData>(ok.data);
    ASSERT_TRUE(sam);
    EXPECT_EQ((*sam)["sweep0"]["Current"].info().at("fs"), Value(500000));
    EXPECT_EQ((*sam)["sweep0"]["Current"].unit(), "pA");
    EXPECT_TRUE(log.lines().isEmpty());

    const QString missing = dir.file("missing.xdat");
    const LoadResult bad = DataLoad(missing).read();
    EXPECT_EQ(bad.msg, QStringLiteral("error:[Errno 2] No such file or directory: '%1'").arg(missing));
    // Asserted, not expected, because the next lines index the first entry. The logged text is the
    // same reason as in the message, with "----" before it in place of "error:".
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("[ERROR]"));
    EXPECT_TRUE(log.lines()[0].endsWith(QStringLiteral("----[Errno 2] No such file or directory: '%1'").arg(missing)));

    // Only the root object with one property: a well-formed TDMS file that has no group or
    // channel, and so nothing to load.
    tdms::test::Segment noGroups;
    noGroups.objects.push_back({"/", std::nullopt, false, {tdms::test::propString("name", "x")}});
    const LoadResult empty = DataLoad(write(dir, "e.tdms", noGroups.build())).read();
    EXPECT_EQ(empty.msg, "error:Not data exist in this file!");
    // A second read tries the file again.
    const QString later = write(dir, "later.xdat", QByteArray(10, '\0'));
    // One loader is used for both reads. The first meets 10 bytes, too few for the 96-byte header;
    // the second finds a complete header under the same path and succeeds, even without samples.
    const DataLoad loader(later);
    EXPECT_FALSE(loader.read().flag);
    write(dir, "later.xdat", fixtures::Xdat{}.build());
    EXPECT_TRUE(loader.read().flag);
    const LoadResult spe = DataLoad(write(dir, "s.SPE", [] {
                                        fixtures::Spe s;
                                        // Two frames of three 16-bit values, as the default header
                                        // states, are 12 bytes.
                                        s.data = QByteArray(12, '\0');
                                        return s.build();
                                    }()))
                               .read();
    EXPECT_TRUE(spe.flag);
    EXPECT_EQ(spe.data->vlmtype(), "speData");
}

TEST(DataLoad, FilesThatCannotBeOpenedSayWhy)
{
    // Messages as Python's open() words them: a folder is no missing file.
    velmora::test::TempDir dir;
    // A folder is made under each name, so the suffix still chooses the reader and each one has to
    // report the folder in the same words.
    for (const char *name : {"f.xdat", "f.tdms", "f.dat", "f.spe", "f.abf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        ASSERT_TRUE(QDir().mkdir(path));
        EXPECT_EQ(DataLoad(path).read().msg, QStringLiteral("error:[Errno 21] Is a directory: '%1'").arg(path));
    }
    for (const char *name : {"f.npy", "f.npz", "f.xlsx", "f.xls"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        ASSERT_TRUE(QDir().mkdir(path));
        // DataImport returns the reason as its flag, without the "error:" that DataLoad puts in
        // front.
        EXPECT_EQ(DataImport(path).load().second, Value(QStringLiteral("[Errno 21] Is a directory: '%1'").arg(path)));
    }
    EXPECT_EQ(DataLoad(dir.file("none.tdms")).read().msg,
              QStringLiteral("error:[Errno 2] No such file or directory: '%1'").arg(dir.file("none.tdms")));
}

// Takes all permissions from a valid file, so that the refusal can only come from opening it and
// not from its contents.
TEST(DataLoad, FileWithoutReadPermission)
{
    velmora::test::TempDir dir;
    const QString locked = write(dir, "locked.xdat", fixtures::Xdat{}.build());
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Some users, such as root, can read a file whatever its permissions say. Opening it here
    // finds that out, and the test is skipped where the error cannot be provoked.
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "files without permissions stay readable for this user";
    EXPECT_EQ(DataLoad(locked).read().msg, QStringLiteral("error:[Errno 13] Permission denied: '%1'").arg(locked));
}

// ---- tables ---------------------------------------------------------------------------------

TEST(DataImport, RoutesAndWizard)
{
    struct Case {
        QString name;
        bool wizard;
    };
    // Only the exact lower-case suffixes lead to a reader of their own. Other names, including
    // capitals, .hdf5 and no suffix, go to the text wizard.
    const std::vector<Case> cases = {{"a.csv", true},  {"a.CSV", true},   {"a.txt", true},  {"a.XLSX", true},
                                     {"a.Npy", true},  {"a.hdf5", true},  {"noext", true},  {"a.xlsx", false},
                                     {"a.xls", false}, {"a.npy", false},  {"a.npz", false}, {"a.vlmtb", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        DataImport imp(c.name);
        bool asked = false;
        // The wizard checks what it is handed and then cancels by returning no table. The flag
        // false lets the caller tell a cancelled import from a failed one, whose flag is text.
        imp.wizard = [&](QWidget *parent, const QString &path) -> std::optional<DataFrame> {
            asked = true;
            EXPECT_EQ(parent, nullptr);
            EXPECT_EQ(path, c.name);
            return std::nullopt;
        };
        velmora::test::LogCapture log;
        const auto [data, flag] = imp.load();
        EXPECT_EQ(asked, c.wizard);
        EXPECT_EQ(data, nullptr);
        if (c.wizard) {
            EXPECT_EQ(flag, Value(false));   // cancelled: no message, no log
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            EXPECT_TRUE(flag.isText());      // the file does not exist
            EXPECT_EQ(log.lines().size(), 1);
        }
    }
    DataImport empty("t.csv");
    // A header line without rows gives a table with no cells. That is no error: the flag is true,
    // yet there is no workbook to add.
    empty.wizard = [](QWidget *, const QString &) { return std::optional<DataFrame>(tabular::parseText("x,y\n", {})); };
    const auto [d, f] = empty.load();
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(f, Value(true));
}

// A new DataImport has no wizard set. Loading a text file then has to answer with a message and
// one log line, before it matters whether the file exists.
TEST(DataImport, TextTableWithoutAWizardIsAnError)
{
    // The readers hold no dialog of their own: the caller hands the wizard in.
    velmora::test::LogCapture log;
    const auto [data, flag] = DataImport("t.csv").load();
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(flag, Value(QStringLiteral("no text import wizard to read 't.csv'")));
    EXPECT_EQ(log.lines().size(), 1);
}

// Thirty columns are enough to pass column Z, and the first two carry names that need adjusting:
// one contains a comma, the other is too long.
TEST(DataImport, TextSheetBuilding)
{
    QString header;
    QString row;
    for (int i = 0; i < 30; ++i) {
        // The quotes keep the comma inside the first name, so the line still splits into 30
        // fields. The sheet drops that comma ("ab") and cuts the 25 letters of the second name to
        // 20.
        header += (i ? "," : "") + (i == 0 ? QStringLiteral("\"a,b\"") : i == 1 ? QString(25, 'n') : QStringLiteral("c%1").arg(i));
        row += (i ? "," : "") + QString::number(i);
    }
    DataImport imp("/data/t.csv");
    imp.wizard = [&](QWidget *, const QString &) {
        return std::optional<DataFrame>(tabular::parseText(header + "\n" + row + "\n", {}));
    };
    const auto [data, flag] = imp.load();
    ASSERT_TRUE(data);
    EXPECT_EQ(flag, Value(true));
    VlmTbModel &b = book(data);
    EXPECT_EQ(b.datalist(), QStringList({"Sheet1"}));
    const VlmArray &s = b.at("Sheet1");
    // Columns count from 0, so 24 and 25 are Y and Z, and 26 begins the two-letter names with AA.
    EXPECT_EQ(s.columns().mid(24, 6), QStringList({"Y", "Z", "AA", "AB", "AC", "AD"}));
    EXPECT_EQ(s.names()[0], "ab");
    EXPECT_EQ(s.names()[1], QString(20, 'n'));
    EXPECT_EQ(s.xylabel()[0], "None");
    EXPECT_EQ(s.units()[0], "");
    EXPECT_EQ(s.htinfo().iat(3, 0).str(), "int64");
    // A text table has no worksheet name, so the comment is the bare path; sheets from Excel put
    // the worksheet's name in front of it.
    EXPECT_EQ(s.attrinfo(), (Record{{"model", "customized"}, {"filename", "/data/t.csv"}, {"comments", "/data/t.csv"}, {"range", 0}}));
}

// The wizard's path field may name another file: the sheet names the file its cells
// came from, and that file must be text as the one first chosen.
TEST(DataImport, TheSheetNamesTheFileTheWizardReadFrom)
{
    velmora::test::TempDir dir;
    const QString first = write(dir, "first.csv", "a\n1\n");
    const QString other = write(dir, "other.csv", "p,q\n5,6\n");
    // Mostly zero bytes, which is what marks the file as binary although its suffix is .csv.
    QByteArray bytes(64, '\0');
    bytes[3] = '\x7f';
    const QString binary = write(dir, "binary.csv", bytes);
    // Makes a wizard that behaves as if the user had picked another file: it changes the path
    // through the reference and reads from there. The path is captured by value, since the lambda
    // is used after this function has returned.
    auto movedTo = [](const QString &path) {
        return [path](QWidget *, QString &filepath) {
            filepath = path;
            return std::optional<DataFrame>(tabular::readTextFile(path, {}));
        };
    };
    DataImport imp(first);
    imp.wizard = movedTo(other);
    const auto [data, flag] = imp.load();
    ASSERT_TRUE(data);
    EXPECT_EQ(flag, Value(true));
    const VlmArray &s = book(data).at("Sheet1");
    EXPECT_EQ(s.names(), QStringList({"p", "q"}));
    EXPECT_EQ(s.attrinfo().value("filename"), Value(other));
    EXPECT_EQ(s.attrinfo().value("comments"), Value(other));

    // The first file is text, so the refusal must come from a second check, made on the path the
    // wizard left behind.
    DataImport toBinary(first);
    toBinary.wizard = movedTo(binary);
    velmora::test::LogCapture log;
    const auto [none, why] = toBinary.load();
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(why.isText() && why.toString().startsWith("The file is not text")) << why.repr().toStdString();
}

// A workbook, an array or a recording whose suffix is written in capitals comes to the
// text import, which refuses it as no text: the user learns that the name's ending is
// what keeps it from its own reader, not that a workbook is a raw recording to be read
// with "ImportFile".
TEST(DataImport, ABinaryFileWhoseSuffixIsInCapitalsIsToldSo)
{
    velmora::test::TempDir dir;
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    const QByteArray binary("PK\x03\x04\0\0\x08\0\x08\0\0\0", 12);
    struct Case {
        const char *name, *own;
    };
    for (const Case &c : {Case{"BOOK.XLSX", ".xlsx"}, Case{"old.Xls", ".xls"}, Case{"a.NPY", ".npy"}, Case{"a.Npz", ".npz"},
                          Case{"t.VLMTB", ".vlmtb"}, Case{"run.TDMS", ".tdms"}, Case{"rec.DAT", ".dat"},
                          Case{"cell.ABF", ".abf"}, Case{"x.XDAT", ".xdat"}, Case{"s.Spe", ".spe"}}) {
        SCOPED_TRACE(c.name);
        DataImport imp(write(dir, c.name, binary));
        // These files exist and are binary, so they must be refused before the wizard is asked. A
        // call is recorded as a failure even if the message below turned out right.
        imp.wizard = [](QWidget *, QString &) -> std::optional<DataFrame> {
            ADD_FAILURE() << "the wizard ran";
            return std::nullopt;
        };
        velmora::test::LogCapture log;
        const auto [none, why] = imp.load();
        EXPECT_EQ(none, nullptr);
        ASSERT_TRUE(why.isText());
        // Taken from the last dot with its case kept, because the message quotes the ending as the
        // user wrote it: ".XLSX" for the name's own and ".xlsx" for the one that would work.
        const QString suffix = QString::fromLatin1(c.name).mid(QString::fromLatin1(c.name).lastIndexOf('.'));
        EXPECT_EQ(why.toString(), QStringLiteral("The file is not text, so the text import cannot read it. Its name ends in "
                                                 "\"%1\", and only files whose names end in \"%2\" (in small letters) are "
                                                 "read by their own reader: rename the file to read it.")
                                      .arg(suffix, QLatin1String(c.own)));
    }
    // Other binary files keep the advice on raw recordings.
    DataImport other(write(dir, "blob.bin", binary));
    other.wizard = [](QWidget *, QString &) -> std::optional<DataFrame> { return std::nullopt; };
    velmora::test::LogCapture log;
    const auto [none, why] = other.load();
    EXPECT_TRUE(why.toString().contains("\"ImportFile\"")) << why.repr().toStdString();
}

TEST(DataImport, ExcelWorksheets)
{
    velmora::test::TempDir dir;
    // B is listed in the workbook but has no part. It is passed over without an error and without
    // using up a number, so C becomes Sheet2 and, as the last one added, the current sheet.
    const QString three = write(dir, "three.xlsx", xlsx({{"A", QStringList{"x|y", "1|2"}}, {"B", std::nullopt}, {"C", QStringList{"z", "3"}}}));
    const auto [data, flag] = DataImport(three).load();
    ASSERT_TRUE(data) << flag.repr().toStdString();
    VlmTbModel &b = book(data);
    EXPECT_EQ(b.datalist(), QStringList({"Sheet1", "Sheet2"}));
    EXPECT_EQ(b.currentdataindex, QString("Sheet2"));
    // The original worksheet name survives only in the comment, joined to the path with an
    // underscore.
    EXPECT_EQ(b.at("Sheet1").attrinfo().at("comments"), Value("A_" + three));
    EXPECT_EQ(b.at("Sheet2").attrinfo().at("comments"), Value("C_" + three));
    EXPECT_EQ(b.at("Sheet2").names(), QStringList({"z"}));

    // C has a part but no rows. One such worksheet makes the whole import yield nothing, although
    // A and B have cells; the flag stays true because it does not count as an error.
    const QString emptyThird = write(dir, "e.xlsx", xlsx({{"A", QStringList{"x", "1"}}, {"B", QStringList{"y", "2"}}, {"C", QStringList{}}}));
    const auto [none, ok] = DataImport(emptyThird).load();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ok, Value(true));
    const auto [broken, why] = DataImport(write(dir, "bad.xlsx", "not a workbook")).load();
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(why.isText());
}

TEST(DataImport, NumPyArraysAndArchives)
{
    velmora::test::TempDir dir;
    std::vector<std::int64_t> five = {1, 2, 3, 4, 5};
    // Five 8-byte integers make the 40 bytes. A one-dimensional array becomes a single column,
    // named by its letter since the file gives no names.
    const auto [one, f1] = DataImport(write(dir, "a.npy", npy("<i8", "(5,)", QByteArray(reinterpret_cast<const char *>(five.data()), 40)))).load();
    ASSERT_TRUE(one) << f1.repr().toStdString();
    const VlmArray &s = book(one).at("Sheet1");
    EXPECT_EQ(s.columns(), QStringList({"A"}));
    EXPECT_EQ(s.rowcount(), 5);
    EXPECT_EQ(s.names(), QStringList({"A"}));
    EXPECT_EQ(s.htinfo().iat(3, 0).str(), "int64");

    // Twenty-eight columns go two past Z. The data is 3 x 28 values of 4 bytes.
    const auto [wide, f2] = DataImport(write(dir, "w.npy", npy("<f4", "(3, 28)", QByteArray(3 * 28 * 4, '\0')))).load();
    ASSERT_TRUE(wide);
    const VlmArray &w = book(wide).at("Sheet1");
    EXPECT_EQ(w.colcount(), 28);
    EXPECT_EQ(w.columns().mid(26), QStringList({"AA", "AB"}));
    EXPECT_EQ(w.htinfo().iat(3, 27).str(), "float32");
    // An array without rows still has its four columns, and so gives a sheet, unlike a text table
    // that has only a header.
    const auto [zero, f3] = DataImport(write(dir, "z.npy", npy("<f8", "(0, 4)", {}))).load();
    ASSERT_TRUE(zero);
    EXPECT_EQ(book(zero).at("Sheet1").colcount(), 4);
    // The data lengths fit the shapes (2 x 3 x 4 x 8 = 192), so the first two are refused for
    // their number of dimensions and the last for holding objects, not for missing bytes.
    for (const auto &[name, bytes] : {std::pair{"3d.npy", npy("<f8", "(2, 3, 4)", QByteArray(192, '\0'))},
                                      std::pair{"0d.npy", npy("<f8", "()", QByteArray(8, '\0'))},
                                      std::pair{"obj.npy", npy("|O", "(1,)", QByteArray(8, '\0'))}}) {
        const auto [d, f] = DataImport(write(dir, name, bytes)).load();
        EXPECT_EQ(d, nullptr) << name;
        EXPECT_TRUE(f.isText()) << name;
    }

    const QByteArray x = npy("<f8", "(1,)", QByteArray(8, '\0'));
    // Two of the names, 1st and a-b, are not used for sheets and get the next free SheetN. As 1st
    // takes Sheet1, the array that is really called Sheet1 has to move to Sheet2, and a-b becomes
    // Sheet3.
    const auto [arch, f4] = DataImport(write(dir, "a.npz", makeZip({{"x.npy", x}, {"1st.npy", x}, {"Sheet1.npy", x}, {"a-b.npy", x}, {"y.npy", x}}))).load();
    ASSERT_TRUE(arch) << f4.repr().toStdString();
    EXPECT_EQ(book(arch).datalist(), QStringList({"x", "Sheet1", "Sheet2", "Sheet3", "y"}));
    EXPECT_EQ(book(arch).currentdataindex, QString("y"));
    // One array that cannot be read fails the whole archive; the good one before it is not
    // returned.
    const auto [bad, f5] = DataImport(write(dir, "b.npz", makeZip({{"x.npy", x}, {"o.npy", npy("|O", "(1,)", QByteArray(8, '\0'))}}))).load();
    EXPECT_EQ(bad, nullptr);
    EXPECT_TRUE(f5.isText());
}

// A sheet holds uint64 values of 2^63 and more only as doubles: the table is kept and
// the warning says how many values are not the stored ones; values a double holds
// exactly, and every other array, bring no warning.
TEST(DataImport, UnsignedValuesThatBecameOtherNumbersAreNamedInTheWarning)
{
    velmora::test::TempDir dir;
    // Doubles have 53 significant bits. 2^64 - 1 rounds to 2^64 and 2^53 + 1 to 2^53, while 2^63
    // is a power of two and stays exact, so two of the three values change.
    const std::vector<std::uint64_t> big = {~std::uint64_t(0), std::uint64_t(1) << 63, (std::uint64_t(1) << 53) + 1};
    const QByteArray changed = npy("<u8", "(3,)", QByteArray(reinterpret_cast<const char *>(big.data()), 24));
    const std::vector<std::uint64_t> fine = {std::uint64_t(1) << 63, 3};
    const QByteArray kept = npy("<u8", "(2,)", QByteArray(reinterpret_cast<const char *>(fine.data()), 16));

    DataImport one(write(dir, "u.npy", changed));
    const auto [b1, f1] = one.load();
    ASSERT_TRUE(b1) << f1.repr().toStdString();
    const VlmArray &s = book(b1).at("Sheet1");
    EXPECT_EQ(s.data().dtypeAt(0), frame::DType::Float64);
    EXPECT_EQ(s.data().iat(0, 0).toDouble(), 18446744073709551616.0);
    // The warning is left on the importer by load, next to a successful result, so it has to be
    // read from the same object after the call.
    EXPECT_TRUE(one.warning.contains("unsigned 64-bit integers")) << one.warning.toStdString();
    EXPECT_TRUE(one.warning.contains(" 2 of them")) << one.warning.toStdString();

    DataImport exact(write(dir, "k.npy", kept));
    ASSERT_TRUE(exact.load().first);
    EXPECT_EQ(exact.warning, QString());

    // In an archive the warning names the array it is about, and the one whose values were kept
    // does not appear in it.
    DataImport arch(write(dir, "a.npz", makeZip({{"ok.npy", kept}, {"big.npy", changed}})));
    ASSERT_TRUE(arch.load().first);
    EXPECT_TRUE(arch.warning.startsWith("'big': ")) << arch.warning.toStdString();
    EXPECT_FALSE(arch.warning.contains("'ok'"));
    EXPECT_TRUE(arch.warning.contains(" 2 of them"));
}

// Writes a workbook through the program's own code and reads it back, so sheets, fit data,
// attributes and log have to survive the round trip.
TEST(DataImport, WorkbookStoreWrittenByTheWorkbook)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("w.vlmtb");
    {
        // The inner scope ends the workbook before the file is read, so that nothing below can
        // depend on it.
        VlmTbModel w;
        VlmArray first(DataFrame::fromColumns({{Scalar("x"), frame::ColumnInput(std::vector<double>{1, 2})}}));
        first.setAttrinfo(Record{{"comments", "first"}});
        w.addsheet(QString("Sheet1"), std::move(first));
        VlmArray result(DataFrame::fromColumns({{Scalar("y"), frame::ColumnInput(std::vector<double>{3})}}));
        result.setAttrinfo(Record{{"model", "stepfit"}});
        result.fitdata = Value(List{Value(NumArray{7}), Value(NumArray{8})});
        w.addsheet(QString("result"), std::move(result));
        w.vlmlog = "# log";
        w.savevlmtable(path);
    }
    struct Case {
        QString version;
        QStringList sheets;
    };
    // The versions fall on both sides of 2.4, where reading changes from sheets in name order to
    // the stored sheet list. Here both orders agree, as capital S sorts before r, so the same
    // result is expected from each.
    for (const Case &c : std::vector<Case>{{"2.4.0", {"Sheet1", "result"}}, {"2.10.0", {"Sheet1", "result"}},
                                           {"2.3.9", {"Sheet1", "result"}}, {"10.0", {"Sheet1", "result"}}}) {
        SCOPED_TRACE(c.version.toStdString());
        DataImport imp(path);
        imp.version = c.version;
        const auto [data, flag] = imp.load();
        ASSERT_TRUE(data) << flag.repr().toStdString();
        EXPECT_EQ(data->datalist(), c.sheets);
        EXPECT_EQ(data->currentdataindex, QString("result"));
        EXPECT_EQ(data->vlmlog, "# log");
        const VlmArray &r = data->at("result");
        EXPECT_EQ(r.attrinfo().at("model"), Value("stepfit"));
        EXPECT_EQ(r.fitdata, Value(List{Value(NumArray{7}), Value(NumArray{8})}));
        EXPECT_EQ(data->at("Sheet1").attrinfo().at("comments"), Value("first"));
        EXPECT_FALSE(data->at("Sheet1").fitdata.truthy());
    }
    {   // without the log and the sheet list
        // Removes two root attributes from the stored file and closes it, so the imports below
        // open the changed version.
        h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
        f.root().attrs().remove("vlmlog");
        f.root().attrs().remove("sheetlist");
        f.close();
    }
    // From 2.4.0 on the sheet list is required and its absence is an error. For an older version
    // the sheets are found by their names, and a missing log reads as empty text.
    DataImport noList(path);
    noList.version = "2.4.0";
    const auto [none, why] = noList.load();
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(why.isText());
    DataImport old(path);
    old.version = "2.3.9";
    const auto [data, flag] = old.load();
    ASSERT_TRUE(data) << flag.repr().toStdString();
    EXPECT_EQ(data->datalist(), QStringList({"Sheet1", "result"}));
    EXPECT_EQ(data->vlmlog, "");
    DataImport bad(write(dir, "bad.vlmtb", "not a store"));
    EXPECT_TRUE(bad.load().second.isText());
}

TEST(DataImport, WorkbookStoreKeepsItsSheetOrderAndCurrentSheet)
{
    // Sheets added out of name order: the last one added is current.
    velmora::test::TempDir dir;
    const QString path = dir.file("order.vlmtb");
    VlmTbModel w;
    // The names are chosen so that stored order and name order differ, which tells the two ways of
    // reading apart.
    for (const char *name : {"zeta", "Sheet1", "alpha"})
        w.addsheet(QString(name), VlmArray(DataFrame::fromColumns({{Scalar("x"), frame::ColumnInput(std::vector<double>{1})}})));
    ASSERT_EQ(w.currentdataindex, QString("alpha"));
    w.savevlmtable(path);

    // Name order puts capitals first, hence Sheet1 before alpha. The last sheet read becomes the
    // current one: alpha by the list, zeta by name.
    const QStringList stored{"zeta", "Sheet1", "alpha"}, byName{"Sheet1", "alpha", "zeta"};
    struct Case {
        std::optional<QString> version;   // none: the running program's own
        QStringList sheets;
        QString current;
    };
    // Versions have to be compared part by part. With the digits joined, 3.0 would give 30 and
    // look older than 240, and 2.3.10 would give 2310 and look newer.
    const std::vector<Case> cases = {
        {std::nullopt, stored, "alpha"},
        {"2.4.0", stored, "alpha"},
        {"2.10.1", stored, "alpha"},
        {"3.0", stored, "alpha"},     // the digits joined give 30
        {"2.3.10", byName, "zeta"},   // the digits joined give 2310
        {"2.3.9", byName, "zeta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.value_or("running").toStdString());
        DataImport imp(path);
        // Without a value the importer keeps its default version, which must follow the stored
        // list too.
        if (c.version)
            imp.version = *c.version;
        const auto [data, flag] = imp.load();
        ASSERT_TRUE(data) << flag.repr().toStdString();
        EXPECT_EQ(data->datalist(), c.sheets);
        EXPECT_EQ(data->currentdataindex, c.current);
    }
    DataImport bad(path);
    // A part that is not a plain number is refused with a message that quotes the version, instead
    // of being read as 2.4.0.
    bad.version = "2.4.0rc1";
    const auto [none, why] = bad.load();
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(why.toString().contains("2.4.0rc1")) << why.repr().toStdString();
}

// A workbook file that pandas wrote (PyTables' marks on the root, pandas' frame layout,
// attributes kept as pickles) is no store of this program's layout: it is refused in
// those words, where the message spoke of an attribute that "holds no JSON value".
TEST(DataImport, AWorkbookFileWrittenByPandasIsRefusedInThoseWords)
{
    velmora::test::TempDir dir;
    // The file is tried with and without a sheet list, each under a version that reads the list
    // and one that does not. All four must give the same message, so the check for pandas has to
    // come before any use of the list.
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "with its sheet list" : "without a sheet list");
        const QString path = dir.file(withList ? "pandas.vlmtb" : "older.vlmtb");
        {
            // The handles live in this block only, so the file is closed again before it is
            // imported.
            const h5::File f = h5::File::create(path);
            const h5::Group root = f.root();
            root.attrs().writeText(QStringLiteral("PYTABLES_FORMAT_VERSION"), QStringLiteral("2.1"));
            root.attrs().writeText(QStringLiteral("vlmlog"), QStringLiteral("# log"));
            if (withList)
                root.attrs().writeText(QStringLiteral("sheetlist"), QStringLiteral("(lp0\nVSheet1\np1\na."));
            const h5::Group df = root.requireGroup(QStringLiteral("Sheet1/df"));
            df.attrs().writeText(QStringLiteral("pandas_type"), QStringLiteral("frame"));
            df.attrs().writeText(QStringLiteral("metadata"), QStringLiteral("(dp0\nVmodel\np1\nVcustomized\np2\ns."));
        }
        for (const QString &version : {QStringLiteral("2.4.0"), QStringLiteral("2.3.0")}) {
            DataImport imp(path);
            imp.version = version;
            velmora::test::LogCapture log;
            const auto [none, why] = imp.load();
            EXPECT_EQ(none, nullptr);
            EXPECT_EQ(why, Value(QStringLiteral("%1 was written by pandas (its sheets are in pandas' HDF5 layout), "
                                                "which this program does not read: only workbook files written by this "
                                                "program are read").arg(path)));
        }
    }
    // A store of this program's layout is read as ever.
    const QString ours = dir.file("ours.vlmtb");
    {
        VlmTbModel w;
        w.addsheet(QString("Sheet1"), VlmArray(DataFrame::fromColumns({{Scalar("x"), frame::ColumnInput(std::vector<double>{1, 2})}})));
        w.savevlmtable(ours);
    }
    // In this scope the name book is the loaded workbook and hides the helper function of that
    // name.
    const auto [book, flag] = DataImport(ours).load();
    ASSERT_TRUE(book) << flag.repr().toStdString();
    EXPECT_EQ(book->datalist(), QStringList({"Sheet1"}));
}

// Damages a valid store in many places and accepts two answers only: a refusal with a text, or a
// workbook with its sheet list intact.
TEST(DataImport, DamagedWorkbookStoresAreRefusedWithAMessage)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("good.vlmtb");
    {
        VlmTbModel w;
        w.addsheet(QString("Sheet1"), VlmArray(DataFrame::fromColumns({{Scalar("x"), frame::ColumnInput(std::vector<double>{1, 2, 3})}})));
        w.savevlmtable(path);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // A load may succeed, since the damage can fall on bytes the reader does not use or on a cell
    // value. Cell values are therefore not compared; only the flag and the sheet list are.
    const auto expectRefusedOrWhole = [&](const QByteArray &bytes, const char *what, qsizetype at) {
        DataImport imp(write(dir, QStringLiteral("d%1.vlmtb").arg(at), bytes));
        const auto [data, flag] = imp.load();
        if (data) {
            EXPECT_EQ(flag, Value(true)) << what << " " << at;
            EXPECT_EQ(data->datalist(), QStringList({"Sheet1"})) << what << " " << at;
        } else {
            EXPECT_TRUE(flag.isText() && !flag.toString().isEmpty()) << what << " " << at;
        }
    };
    // Begins with an empty file. Steps of 97 bytes keep the number of loads small, and being odd
    // they cut at changing alignments.
    for (qsizetype cut = 0; cut < good.size(); cut += 97)
        expectRefusedOrWhole(good.left(cut), "cut at", cut);
    for (qsizetype at = 0; at < good.size(); at += 53) {
        QByteArray b = good;
        // XOR with a non-zero value changes the byte whatever it was, so no copy is left undamaged
        // by chance.
        b[at] = char(b[at] ^ 0x5a);
        expectRefusedOrWhole(b, "flipped at", at);
    }
}
