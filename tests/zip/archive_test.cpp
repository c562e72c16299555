#include "core/errors.h"
#include "testutil.h"
#include "zip/archive.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString makeArchive(const test::TempDir &dir, const QString &name)
{
    const QString source = dir.file("payload.bin");
    test::writeBytes(source, QByteArray(5000, 'x') + "end");
    const QString path = dir.file(name);
    zip::Writer w(path);
    w.setComment("{\n  \"version\": \"1.0\"\n}");
    w.addFile(QString::fromUtf8("Földer.vlmfd"), source);
    w.addData("second.txt", "hello");
    w.commit();
    return path;
}

} // namespace

TEST(Zip, RoundTripKeepsOrderCommentAndStoredEntries)
{
    test::TempDir dir;
    const QString path = makeArchive(dir, "a.vlm");
    zip::Reader r(path);
    EXPECT_EQ(r.comment(), "{\n  \"version\": \"1.0\"\n}");
    EXPECT_EQ(r.names(), (QStringList{QString::fromUtf8("Földer.vlmfd"), "second.txt"}));
    for (const zip::EntryInfo &e : r.entries())
        EXPECT_TRUE(e.stored) << e.name.toStdString();
    EXPECT_EQ(r.read(QString::fromUtf8("Földer.vlmfd")), QByteArray(5000, 'x') + "end");
    EXPECT_EQ(r.read("second.txt"), "hello");
    EXPECT_THROW(r.read("second.txt", 2), IOError);
    EXPECT_THROW(r.read("absent"), IOError);
    r.extract("second.txt", dir.file("out.txt"));
    EXPECT_EQ(test::readBytes(dir.file("out.txt")), "hello");
}

TEST(Zip, PythonsZipfileReadsOurArchives)
{
    test::TempDir dir;
    const QString path = makeArchive(dir, "py.vlm");
    const QString out = test::runPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(z.comment.decode())\n"
        "for i in z.infolist():\n"
        "    print(i.filename, i.compress_type, i.flag_bits & 0x800, i.file_size)\n",
        {path});
    EXPECT_EQ(out, QString::fromUtf8("{\n  \"version\": \"1.0\"\n}\nFölder.vlmfd 0 2048 5003\nsecond.txt 0 0 5\n"));
}

TEST(Zip, AnArchiveWithoutEntriesStillCarriesItsComment)
{
    test::TempDir dir;
    const QString path = dir.file("empty.vlm");
    zip::Writer w(path);
    w.setComment("{}");
    w.commit();
    zip::Reader r(path);
    EXPECT_EQ(r.comment(), "{}");
    EXPECT_TRUE(r.names().isEmpty());
}

TEST(Zip, AnAbandonedWriteLeavesThePreviousFileUntouched)
{
    test::TempDir dir;
    const QString path = makeArchive(dir, "keep.vlm");
    const QByteArray before = test::readBytes(path);
    {
        zip::Writer w(path);
        w.addData("new.txt", "new");
        // no commit: an error happened in between
    }
    EXPECT_EQ(test::readBytes(path), before);
    EXPECT_THROW(zip::Writer(dir.file("no/such/folder/x.vlm")).commit(), IOError);
}

TEST(Zip, DamagedArchivesRaiseAndNeverCrash)
{
    test::TempDir dir;
    const QByteArray good = test::readBytes(makeArchive(dir, "good.vlm"));
    const QString path = dir.file("bad.vlm");
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        test::writeBytes(path, good.left(cut));
        try {
            zip::Reader r(path);
            for (const QString &name : r.names())
                r.read(name);
        } catch (const Error &) {
            // a clear error is the expected outcome
        }
    }
    QByteArray flipped = good;
    for (qsizetype i = 30; i < flipped.size(); i += 97)
        flipped[i] = char(flipped[i] ^ 0x5a);
    test::writeBytes(path, flipped);
    bool raised = false;
    try {
        zip::Reader r(path);
        for (const QString &name : r.names())
            r.read(name);
    } catch (const Error &) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    test::writeBytes(path, "this is not a zip file at all");
    EXPECT_THROW(zip::Reader{path}, FormatError);
    EXPECT_THROW(zip::Reader{dir.file("missing.vlm")}, IOError);
}
