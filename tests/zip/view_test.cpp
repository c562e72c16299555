#include "core/errors.h"
#include "testutil.h"
#include "zip/archive.h"
#include "zip/view.h"
#include "zip/zipformat.h"

#include <QFile>

#include <gtest/gtest.h>


using namespace velmora;

namespace {

QByteArray asQBytes(std::span<const std::byte> s) { return QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size())); }

// Lowers the size from which ZIP64 fields are written for the life of the object.
class Zip64From {
public:
    explicit Zip64From(std::uint64_t limit) : saved_(zip::detail::zip64Limit()) { zip::detail::setZip64Limit(limit); }
    ~Zip64From() { zip::detail::setZip64Limit(saved_); }

private:
    std::uint64_t saved_;
};

const QByteArray kPayload = QByteArray(70000, 'p') + "tail";
const QByteArray kSecond = "second member";

// An archive of a plain file entry, an inner archive of two files, and a data entry.
QString makeNested(const test::TempDir &dir)
{
    test::writeBytes(dir.file("one.h5"), kPayload);
    test::writeBytes(dir.file("two.h5"), kSecond);
    const QString path = dir.file("nested.vlm");
    zip::Writer w(path);
    w.setComment("{\"version\": \"2\"}");
    w.addFile("plain.bin", dir.file("one.h5"));
    w.addArchive(QString::fromUtf8("Mappe ä.vlmfd"), {{"Data.h5", dir.file("one.h5")}, {"Table.h5", dir.file("two.h5")}});
    w.addData("last.txt", "end");
    w.commit();
    return path;
}

struct Zip64Case {
    const char *name;
    std::uint64_t limit;
};

class NestedArchive : public ::testing::TestWithParam<Zip64Case> {};

} // namespace

TEST_P(NestedArchive, ReadInPlaceByLibzipAndByPython)
{
    const Zip64From zip64(GetParam().limit);
    test::TempDir dir;
    const QString path = makeNested(dir);

    const auto mapped = zip::MappedFile::open(path);
    const zip::ArchiveView outer(mapped->bytes(), path);
    EXPECT_EQ(outer.comment(), "{\"version\": \"2\"}");
    ASSERT_EQ(outer.entries().size(), 3u);
    EXPECT_EQ(asQBytes(outer.data(*outer.find("plain.bin"))), kPayload);
    EXPECT_EQ(asQBytes(outer.data(*outer.find("last.txt"))), "end");
    const zip::ArchiveView::Entry *folder = outer.find(QString::fromUtf8("Mappe ä.vlmfd"));
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->stored());
    EXPECT_EQ(outer.verify(), zip::crc32(outer.bytes()));
    EXPECT_TRUE(outer.unlisted().empty());

    const zip::ArchiveView inner(outer.data(*folder), "the folder archive");
    EXPECT_EQ(inner.verify(), folder->crc);   // the CRC joined while streaming is the real one
    EXPECT_EQ(asQBytes(inner.data(*inner.find("Data.h5"))), kPayload);
    EXPECT_EQ(asQBytes(inner.data(*inner.find("Table.h5"))), kSecond);
    EXPECT_EQ(inner.find("absent"), nullptr);

    const zip::Reader byLibzip(path);
    EXPECT_EQ(byLibzip.read("plain.bin"), kPayload);

    const QString out = test::runPython(
        "import io, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "inner = zipfile.ZipFile(io.BytesIO(z.read(z.namelist()[1])))\n"
        "assert inner.testzip() is None\n"
        "print(z.namelist()[1], [(i.filename, i.file_size) for i in inner.infolist()])\n",
        {path});
    EXPECT_EQ(out, QString::fromUtf8("Mappe ä.vlmfd [('Data.h5', 70004), ('Table.h5', 13)]\n"));
}

INSTANTIATE_TEST_SUITE_P(Zip64, NestedArchive,
                         ::testing::Values(Zip64Case{"Plain", 0xffffffffu}, Zip64Case{"Everywhere", 0},
                                           Zip64Case{"FromTheSecondEntry", 1000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZipView, DamagedArchivesAreFormatErrorsNeverReadsOutside)
{
    test::TempDir dir;
    const QByteArray good = test::readBytes(makeNested(dir));
    const auto readAll = [](const QByteArray &bytes) {
        const std::span<const std::byte> s(reinterpret_cast<const std::byte *>(bytes.constData()), size_t(bytes.size()));
        const zip::ArchiveView view(s, "x");
        view.verify();
        for (const auto &e : view.entries())
            if (e.stored() && e.name.endsWith(".vlmfd")) zip::ArchiveView(view.data(e), "inner").verify();
    };
    for (qsizetype cut = 0; cut < good.size(); cut += 7) {
        // a copy of exactly `cut` bytes, so a read past its end is caught by the sanitizers
        const QByteArray part(good.constData(), cut);
        EXPECT_THROW(readAll(part), FormatError) << "cut at " << cut;
    }
    for (qsizetype i = 0; i < good.size(); i += 61) {
        QByteArray flipped = good;
        flipped[i] = char(flipped[i] ^ 0x21);
        try {
            readAll(flipped);
        } catch (const FormatError &) {
        }
    }
    // A flipped byte inside an inner member is caught by the CRC check.
    QByteArray bad = good;
    const qsizetype at = bad.indexOf(QByteArray(64, 'p'), bad.indexOf("Data.h5"));
    ASSERT_GT(at, 0);
    bad[at] = 'q';
    EXPECT_THROW(readAll(bad), FormatError);
}

// A mapped archive that another program cuts short: every byte read by several
// threads at once, as the project reader does, and the archive fails its CRC
// check instead of the process ending with SIGBUS.
TEST(ZipView, AnArchiveInAMappedFileCutShortFailsItsCheck)
{
    test::TempDir dir;
    const QString path = makeNested(dir);
    const QByteArray good = test::readBytes(path);
    const auto mapped = zip::MappedFile::open(path);
    const zip::ArchiveView view(mapped->bytes(), path);
    EXPECT_FALSE(mapped->changed());
    for (const qint64 cut : {qint64(good.size()) - 5000, qint64(30000), qint64(0)}) {
        SCOPED_TRACE(cut);
        QFile f(path);
        ASSERT_TRUE(f.resize(cut));
        EXPECT_THROW(view.verify(), FormatError);
        const std::span<const std::byte> bytes = mapped->bytes();
        ASSERT_EQ(bytes.size(), size_t(good.size()));
        size_t nonzero = 0;
        for (size_t i = size_t((cut + 4095) / 4096 * 4096); i < bytes.size(); ++i) nonzero += bytes[i] != std::byte{0};
        EXPECT_EQ(nonzero, 0u);
        EXPECT_EQ(asQBytes(bytes.first(size_t(cut))), good.left(cut));
        EXPECT_TRUE(mapped->changed());
    }
}

TEST(ZipView, MembersWithReplacedRangesCarryTheGivenBytes)
{
    test::TempDir dir;
    const QByteArray base = QByteArray(400000, 'f') + "end of file";
    test::writeBytes(dir.file("base.h5"), base);
    const QByteArray head(1000, 'H'), middle(300000, 'M'), tail("LAST");
    const auto span = [](const QByteArray &b) {
        return std::as_bytes(std::span<const char>(b.constData(), size_t(b.size())));
    };
    // At the start, in the middle (given out of order) and up to the very end.
    const std::vector<zip::Writer::Patch> patches{
        {50000, span(middle)}, {0, span(head)}, {std::uint64_t(base.size() - tail.size()), span(tail)}};
    QByteArray want = base;
    want.replace(0, head.size(), head);
    want.replace(50000, middle.size(), middle);
    want.replace(base.size() - tail.size(), tail.size(), tail);
    const QString path = dir.file("patched.vlm");
    {
        zip::Writer w(path);
        w.addArchive("F.vlmfd", {{"Data.h5", dir.file("base.h5"), patches}, {"Plain.h5", dir.file("base.h5")}});
        w.commit();
    }
    const auto mapped = zip::MappedFile::open(path);
    const zip::ArchiveView outer(mapped->bytes(), path);
    const zip::ArchiveView inner(outer.data(*outer.find("F.vlmfd")), "the folder archive");
    EXPECT_EQ(inner.verify(), outer.find("F.vlmfd")->crc);
    EXPECT_EQ(asQBytes(inner.data(*inner.find("Data.h5"))), want);
    EXPECT_EQ(asQBytes(inner.data(*inner.find("Plain.h5"))), base);
    EXPECT_EQ(test::runPython("import io, sys, zipfile\n"
                              "z = zipfile.ZipFile(sys.argv[1])\n"
                              "inner = zipfile.ZipFile(io.BytesIO(z.read('F.vlmfd')))\n"
                              "print(z.testzip(), inner.testzip(), inner.read('Data.h5')[:3], inner.read('Data.h5')[-4:])\n",
                              {path})
                  .trimmed(),
              QStringLiteral("None None b'HHH' b'LAST'"));

    // Ranges beyond the file or over one another are refused.
    const std::vector<std::vector<zip::Writer::Patch>> refused{
        {{std::uint64_t(base.size()) - 2, span(tail)}},
        {{std::uint64_t(base.size()) + 1, span(QByteArray())}},
        {{100, span(head)}, {600, span(head)}},
    };
    for (const auto &bad : refused) {
        zip::Writer w(dir.file("refused.vlm"));
        EXPECT_THROW(w.addArchive("F.vlmfd", {{"Data.h5", dir.file("base.h5"), bad}}), IOError);
    }
}

// An entry whose record the central directory lost is still in the archive's bytes:
// the view lists the entries it has and names the ones whose local headers lie
// unlisted before the directory, wherever they were; a whole archive has none.
TEST(ZipView, EntriesTheDirectoryLacksAreNamed)
{
    test::TempDir dir;
    const QByteArray good = test::readBytes(makeNested(dir));
    const QString folder = QString::fromUtf8("Mappe ä.vlmfd");
    const struct {
        QStringList dropped;
        QStringList listed;
    } cases[] = {
        {{}, {"plain.bin", folder, "last.txt"}},
        {{"plain.bin"}, {folder, "last.txt"}},
        {{folder}, {"plain.bin", "last.txt"}},
        {{"last.txt"}, {"plain.bin", folder}},
        {{"plain.bin", folder}, {"last.txt"}},
        {{"plain.bin", folder, "last.txt"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dropped.join(u',').toStdString());
        const QByteArray bytes = test::withoutZipRecords(good, c.dropped);
        const zip::ArchiveView view(std::span(reinterpret_cast<const std::byte *>(bytes.constData()), size_t(bytes.size())), "x");
        QStringList listed, unlisted;
        for (const auto &e : view.entries()) listed << e.name;
        for (const auto &u : view.unlisted()) unlisted << u.name;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(unlisted, c.dropped);
    }
}
