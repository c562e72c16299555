// Attributes: every kind written and read back, generic reads, replacement,
// listing, removal and the errors of reading the wrong kind.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

using namespace velmora;
using namespace velmora::h5;

namespace {

// The three kinds of owner an attribute can have.
enum class Owner { Root, Group, Dataset };

class AttributeRoundTrip : public ::testing::TestWithParam<Owner> {
protected:
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("attrs.h5"));

    Attributes ownerOf(const File &f, bool create)
    {
        switch (GetParam()) {
        case Owner::Root: return f.attrs();
        case Owner::Group: return create ? f.root().createGroup(QStringLiteral("g")).attrs() : f.group(QStringLiteral("g")).attrs();
        case Owner::Dataset: {
            if (create) {
                const std::vector<float> x{1, 2, 3};
                return f.root().createArray(QStringLiteral("d"), x).attrs();
            }
            return f.dataset(QStringLiteral("d")).attrs();
        }
        }
        return f.attrs();
    }
};

Record sampleRecord()
{
    Record inner{{QStringLiteral("x"), 1}, {QStringLiteral("y"), List{Value(1.5), Value("two"), Value()}}};
    return Record{{QStringLiteral("channelname"), QStringLiteral("Current µA")},
                  {QStringLiteral("fs"), 250000.0},
                  {QStringLiteral("offset"), 0},
                  {QStringLiteral("lowpassfilter"), Value()},
                  {QStringLiteral("nan"), std::nan("")},
                  {QStringLiteral("inf"), -std::numeric_limits<double>::infinity()},
                  {QStringLiteral("flag"), true},
                  {QStringLiteral("nested"), inner},
                  {QStringLiteral("array"), NumArray{1.0, 2.5}}};
}

// Value equality treats NaN as unequal to itself; compare through JSON text.
bool sameValue(const Value &a, const Value &b)
{
    return a.type() == b.type() && a.repr() == b.repr();
}

TEST_P(AttributeRoundTrip, EveryKindComesBackAsWritten)
{
    const List values{
        Value(QStringLiteral("Ünïcode 电流 text")),
        Value(QString()),
        Value(std::numeric_limits<qint64>::max()),
        Value(std::numeric_limits<qint64>::min()),
        Value(-2.5e-12),
        Value(std::nan("")),
        Value(std::numeric_limits<double>::infinity()),
        Value(true),
        Value(false),
        Value(NumArray{0.5, -1.0, 1e300}),
        Value(NumArray{}),
        Value(sampleRecord()),
        Value(Record{}),
        Value(List{Value(1), Value("a"), Value(List{}), Value(2.0)}),
        Value(List{}),
        Value(),
    };
    {
        File f = File::create(path);
        Attributes a = ownerOf(f, true);
        for (size_t i = 0; i < values.size(); ++i)
            a.write(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')), values[i]);
        a.writeTexts(QStringLiteral("texts"), {QStringLiteral("sweep0"), QStringLiteral("扫描 1"), QString()});
        a.writeTexts(QStringLiteral("notexts"), {});
        a.writeArray(QStringLiteral("ints"), std::vector<std::int32_t>{-3, 0, 7});
        a.writeArray(QStringLiteral("bytes"), std::vector<std::uint8_t>{0, 255});
        a.writeJson(QStringLiteral("jsontext"), Value(QStringLiteral("[not a list]")));
    }
    File f = File::open(path);
    Attributes a = ownerOf(f, false);
    for (size_t i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        const Value back = a.readValue(name);
        EXPECT_TRUE(sameValue(back, values[i])) << name.toStdString() << ": " << back.repr().toStdString()
                                                << " != " << values[i].repr().toStdString();
    }
    // Key order of records survives (repr lists the keys in order).
    EXPECT_EQ(a.readRecord(QStringLiteral("v11")).repr(), sampleRecord().repr());

    EXPECT_EQ(a.readTexts(QStringLiteral("texts")),
              (QStringList{QStringLiteral("sweep0"), QStringLiteral("扫描 1"), QString()}));
    EXPECT_EQ(a.readValue(QStringLiteral("texts")),
              Value(List{Value("sweep0"), Value(QStringLiteral("扫描 1")), Value("")}));
    EXPECT_TRUE(a.readTexts(QStringLiteral("notexts")).isEmpty());
    EXPECT_EQ(a.readArray<std::int32_t>(QStringLiteral("ints")), (std::vector<std::int32_t>{-3, 0, 7}));
    EXPECT_EQ(a.readArray<double>(QStringLiteral("ints")), (std::vector<double>{-3, 0, 7}));
    EXPECT_EQ(a.readValue(QStringLiteral("ints")), Value(List{Value(-3), Value(0), Value(7)}));
    EXPECT_EQ(a.readArray<std::uint8_t>(QStringLiteral("bytes")), (std::vector<std::uint8_t>{0, 255}));
    // A text written as JSON comes back as that text, not as what it looks like.
    EXPECT_EQ(a.readValue(QStringLiteral("jsontext")), Value(QStringLiteral("[not a list]")));

    // Typed reads of the same attributes.
    EXPECT_EQ(a.readText(QStringLiteral("v00")), QStringLiteral("Ünïcode 电流 text"));
    EXPECT_EQ(a.readInt(QStringLiteral("v02")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(a.readDouble(QStringLiteral("v02")), double(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(a.readDouble(QStringLiteral("v04")), -2.5e-12);
    EXPECT_TRUE(a.readBool(QStringLiteral("v07")));
    EXPECT_FALSE(a.readBool(QStringLiteral("v08")));
    EXPECT_EQ(a.readArray<double>(QStringLiteral("v09")), (std::vector<double>{0.5, -1.0, 1e300}));
    EXPECT_TRUE(a.readArray<double>(QStringLiteral("v10")).empty());
    EXPECT_EQ(a.readList(QStringLiteral("v13")).size(), 4u);
    EXPECT_EQ(a.readList(QStringLiteral("v09")), (List{Value(0.5), Value(-1.0), Value(1e300)}));
    EXPECT_EQ(a.readTexts(QStringLiteral("v14")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Owners, AttributeRoundTrip, ::testing::Values(Owner::Root, Owner::Group, Owner::Dataset));

class Attrs : public ::testing::Test {
protected:
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("a.h5"));
};

TEST_F(Attrs, ListedInNameOrderReplacedAndRemoved)
{
    File f = File::create(path);
    Group g = f.root().createGroup(QStringLiteral("item"));
    Attributes a = g.attrs();
    a.writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
    a.writeTexts(QStringLiteral("sweeplist"), {QStringLiteral("sweep1"), QStringLiteral("sweep0")});
    a.write(QStringLiteral("fileinfo"), Record{{QStringLiteral("filename"), QStringLiteral("x.abf")}});
    a.writeInt(QStringLiteral("Zed"), 1);
    EXPECT_EQ(a.names(), (QStringList{QStringLiteral("Zed"), QStringLiteral("fileinfo"), QStringLiteral("sweeplist"),
                                      QStringLiteral("vlmtype")}));

    // Writing again replaces, also with another kind.
    a.writeDouble(QStringLiteral("Zed"), 2.5);
    EXPECT_EQ(a.readValue(QStringLiteral("Zed")), Value(2.5));
    EXPECT_EQ(a.names().size(), 4);

    a.remove(QStringLiteral("Zed"));
    EXPECT_FALSE(a.contains(QStringLiteral("Zed")));
    EXPECT_TRUE(a.contains(QStringLiteral("vlmtype")));
    EXPECT_THROW(a.remove(QStringLiteral("Zed")), IOError);
    EXPECT_EQ(a.readRecord(QStringLiteral("fileinfo")).value(QStringLiteral("filename")), Value("x.abf"));
}

TEST_F(Attrs, LargeValuesFit)
{
    // Beyond the 64 KiB a compact attribute may hold.
    NumArray big(100000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = double(i) * 0.5;
    QStringList names;
    for (int i = 0; i < 20000; ++i)
        names << QStringLiteral("Data%1").arg(i);
    {
        File f = File::create(path);
        f.attrs().write(QStringLiteral("big"), Value(big));
        f.attrs().writeTexts(QStringLiteral("datalist"), names);
        f.attrs().writeJson(QStringLiteral("json"), Value(names));
    }
    File f = File::open(path);
    EXPECT_EQ(f.attrs().readValue(QStringLiteral("big")), Value(big));
    EXPECT_EQ(f.attrs().readTexts(QStringLiteral("datalist")), names);
    EXPECT_EQ(f.attrs().readTexts(QStringLiteral("json")), names);
}

TEST_F(Attrs, TextsOutsideTheirHeapAreReportedNotRead)
{
    {
        File f = File::create(path);
        f.root().createGroup(QStringLiteral("g")).attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The text lives in a global heap collection: "GCOL", version, size, then
    // objects of index, references, reserved and size. Claim a huge first object.
    const qsizetype heap = bytes.indexOf("GCOL");
    ASSERT_GT(heap, 0);
    ASSERT_EQ(bytes[heap + 16], 1);
    for (int i = 0; i < 7; ++i)
        bytes[heap + 24 + i] = char(0x7f);
    file.seek(0);
    file.write(bytes);
    file.close();
    File f = File::open(path);
    Attributes a = f.group(QStringLiteral("g")).attrs();
    EXPECT_EQ(a.names(), QStringList{QStringLiteral("vlmtype")});
    try {
        a.readText(QStringLiteral("vlmtype"));
        ADD_FAILURE() << "no error";
    } catch (const FormatError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"vlmtype\""))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
    }
    EXPECT_THROW(a.readValue(QStringLiteral("vlmtype")), FormatError);
}

// A text of no length whose reference still names a heap object is read from the
// heap all the same: its reference is checked like any other.
TEST_F(Attrs, EmptyTextsThatStillNameAHeapObjectAreChecked)
{
    // Headers of the oldest format carry no checksum: a damaged reference in an
    // attribute is read as it stands.
    const QByteArray bytes = test::readBytes(QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/h5py-earliest.h5"));
    // The second text of the root's "datalist": length 5, the collection at 2048,
    // object 1.
    const QByteArray ref("\x05\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 16);
    const qsizetype at = bytes.indexOf(ref);
    ASSERT_GT(at, 0);
    struct Case {
        const char *what;
        QByteArray index;
    };
    const Case cases[] = {
        {"an object that is not there", QByteArray("\x34\x12\x00\x00", 4)},
        {"an object of five bytes", QByteArray("\x01\x00\x00\x00", 4)},
    };
    int serial = 0;
    for (const Case &c : cases) {
        QByteArray damaged = bytes;
        damaged.replace(at, 4, QByteArray(4, '\0'));
        damaged.replace(at + 12, 4, c.index);
        // A file found damaged stays refused: each case has a file of its own.
        const QString file = path + QString::number(++serial);
        test::writeBytes(file, damaged);
        File f = File::open(file);
        try {
            f.attrs().readTexts(QStringLiteral("datalist"));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("outside their heap"))) << c.what << ": " << e.what();
        }
    }
}

// A variable-length text's datatype names the size of its characters; HDF5 sizes
// its conversion buffer by it. A damaged size is reported before HDF5 reads.
TEST_F(Attrs, TextsWhoseCharactersAreNotSingleBytesAreReportedNotRead)
{
    // Headers of the oldest format carry no checksum, so a damaged size is read as
    // it stands.
    QByteArray bytes = test::readBytes(QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/h5py-earliest.h5"));
    // The first text datatype (the root's "datalist"): variable-length string of
    // UTF-8, then its characters' datatype: fixed-point, 1 byte, offset 0, precision 8.
    const QByteArray text("\x19\x01\x01\x00\x10\x00\x00\x00\x10\x00\x00\x00\x01\x00\x00\x00\x00\x00\x08\x00", 20);
    const qsizetype at = bytes.indexOf(text);
    ASSERT_GT(at, 0);
    bytes.replace(at + 12, 4, QByteArray("\x01\x00\x00\x80", 4));
    test::writeBytes(path, bytes);
    File f = File::open(path);
    try {
        f.attrs().readTexts(QStringLiteral("datalist"));
        ADD_FAILURE() << "no error";
    } catch (const FormatError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"datalist\""))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
    }
}

// Attribute messages of the oldest header format carry no checksum; one whose
// lengths claim more than the message holds is a FormatError from every
// attribute call (listing, lookup, reading), from a file and from an image, and
// HDF5 never decodes it. The other attributes of the file still read.
TEST_F(Attrs, DamagedAttributeMessagesAreReportedNotDecoded)
{
    const QByteArray intact = test::readBytes(QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/h5py-earliest.h5"));
    // The message of "arr" (four float64 on Data1): version 1, reserved, the
    // lengths of name, datatype and dataspace, then "arr" padded to 8 bytes, the
    // datatype and the dataspace (version, rank, flags, 5 reserved, dimensions).
    const qsizetype name = intact.indexOf(QByteArray("arr\0\0\0\0\0", 8));
    ASSERT_GT(name, 8);
    ASSERT_EQ(intact[name - 8], 1);
    ASSERT_EQ(intact[name - 6], 4);
    const int typeLength = int(std::uint8_t(intact[name - 4]));
    const qsizetype dims = name + 8 + (typeLength + 7) / 8 * 8 + 8;
    const struct {
        const char *what;
        qsizetype at;
        QByteArray bytes;
    } damage[] = {
        {"datatype length", name - 4, QByteArray("\xff\x7f", 2)},
        {"dataspace length", name - 2, QByteArray("\xff\x7f", 2)},
        {"dimension", dims, QByteArray("\x00\x00\x10\x00\x00\x00\x00\x00", 8)},
        {"datatype class", name + 8, QByteArray("\x1e", 1)},
    };
    for (const auto &d : damage) {
        SCOPED_TRACE(d.what);
        QByteArray bytes = intact;
        bytes.replace(d.at, d.bytes.size(), d.bytes);
        const QString damaged = dir.file(QStringLiteral("damaged.h5"));
        test::writeBytes(damaged, bytes);
        auto image = std::make_shared<QByteArray>(bytes);
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "image" : "file");
            // A file found damaged stays so for the process: a fresh copy each time.
            const QString copy = dir.file(QStringLiteral("copy%1-%2.h5").arg(d.at).arg(int(inMemory)));
            QFile::copy(damaged, copy);
            File f = inMemory ? File::openImage(image->constData(), size_t(image->size()), image, copy) : File::open(copy);
            EXPECT_EQ(f.attrs().readTexts(QStringLiteral("datalist")), (QStringList{QStringLiteral("Data1"), QStringLiteral("Data2")}));
            const Attributes a = f.group(QStringLiteral("Data1")).attrs();
            for (const auto &call : std::vector<std::function<void()>>{
                     [&] { a.names(); }, [&] { a.contains(QStringLiteral("n")); },
                     [&] { a.readValue(QStringLiteral("arr")); }, [&] { a.readInt(QStringLiteral("n")); }}) {
                try {
                    call();
                    ADD_FAILURE() << "no error";
                } catch (const FormatError &e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("\"/Data1\""))) << e.what();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
                }
            }
        }
    }
}

TEST_F(Attrs, WrongKindOrMissingNamesAttributeNodeAndFile)
{
    {
        File f = File::create(path);
        Group g = f.root().createGroup(QStringLiteral("sweep0"));
        g.attrs().writeText(QStringLiteral("name"), QStringLiteral("x"));
        g.attrs().writeDouble(QStringLiteral("fs"), 1.5);
        g.attrs().writeTexts(QStringLiteral("list"), {QStringLiteral("a")});
    }
    File f = File::open(path);
    Attributes a = f.group(QStringLiteral("sweep0")).attrs();
    struct Case {
        const char *label;
        std::function<void()> call;
    };
    const std::vector<Case> cases{
        {"int from text", [&] { a.readInt(QStringLiteral("name")); }},
        {"int from double", [&] { a.readInt(QStringLiteral("fs")); }},
        {"text from double", [&] { a.readText(QStringLiteral("fs")); }},
        {"text from list", [&] { a.readText(QStringLiteral("list")); }},
        {"record from plain text", [&] { a.readRecord(QStringLiteral("name")); }},
        {"bool from double", [&] { a.readBool(QStringLiteral("fs")); }},
        {"array from text", [&] { a.readArray<double>(QStringLiteral("name")); }},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.label << ": no error";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("/sweep0"))) << c.label << ": " << e.what();
            EXPECT_TRUE(e.message().contains(path)) << c.label << ": " << e.what();
        }
    }
    try {
        a.readValue(QStringLiteral("channellist"));
        ADD_FAILURE() << "no error for a missing attribute";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"channellist\""))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("/sweep0"))) << e.what();
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_THROW(a.writeText(QStringLiteral("x"), QStringLiteral("read-only file")), IOError);
    EXPECT_THROW(a.writeText(QString(), QStringLiteral("no name")), ValueError);
}

} // namespace

TEST_F(Attrs, TextsHoldingANulCharacterAreRefusedNotCutShort)
{
    // HDF5 keeps a text up to its first NUL only: such a text is refused where it would
    // have come back cut short ("a" for "a\0b") without a word.
    const QString nul = QString::fromUtf8("a\0b", 3);
    File f = File::create(path);
    Group g = f.root();
    const auto refused = [](const std::function<void()> &write, const char *what) {
        try {
            write();
            ADD_FAILURE() << what << " was written";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("NUL character"))) << what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("'a\\x00b'"))) << what << ": " << e.message().toStdString();
        }
    };
    refused([&] { g.attrs().writeText(QStringLiteral("log"), nul); }, "text attribute");
    refused([&] { g.attrs().writeTexts(QStringLiteral("names"), {QStringLiteral("x"), nul}); }, "text list attribute");
    refused([&] { g.createTextArray(QStringLiteral("cells"), {QStringLiteral("x"), nul}); }, "text dataset");
    refused([&] { g.createTextArray(QStringLiteral("fixed"), {nul}, TextForm::Fixed); }, "fixed text dataset");
    // Nothing was left behind; JSON texts keep the character as an escape.
    EXPECT_TRUE(g.attrs().names().isEmpty());
    EXPECT_FALSE(g.exists(QStringLiteral("cells")));
    EXPECT_FALSE(g.exists(QStringLiteral("fixed")));
    g.attrs().write(QStringLiteral("info"), Record{{QStringLiteral("note"), nul}});
    EXPECT_EQ(g.attrs().readRecord(QStringLiteral("info")).value(QStringLiteral("note")), Value(nul));
}
