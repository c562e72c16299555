#include "core/errors.h"
#include "smalltmpfs.h"
#include "testutil.h"
#include "zip/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The names in a folder, sorted.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

// A process number that is no longer in use: that of a child that has ended.
pid_t goneProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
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

TEST(Zip, AFolderThatTakesNoNewFileIsNamedAsTheCause)
{
    // The archive is written aside first: when the folder refuses that file, the
    // message said "cannot create <file>", also of a file that was there.
    test::TempDir dir;
    const QString missing = dir.file("no/such/folder/x.vlm");
    try {
        zip::Writer w(missing);
        ADD_FAILURE() << "no error";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("cannot write %1: its folder takes no new file: ").arg(missing)))
            << e.message().toStdString();
    }
    if (::geteuid() == 0) return;   // a folder's permissions do not hold for root
    const QString path = makeArchive(dir, "kept.vlm");
    const QByteArray before = test::readBytes(path);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        zip::Writer w(path);
        ADD_FAILURE() << "no error";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains("its folder takes no new file")) << e.message().toStdString();
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(test::readBytes(path), before);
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

// Written through a symbolic link, the file the link leads to is replaced and the
// link stays a link; the working file goes beside the file, not the link.
TEST(ZipWriter, WritesThroughSymbolicLinks)
{
    struct Case {
        const char *what;
        QString link;     // the path given to the writer
        QString target;   // the file that must get the archive
        std::function<void()> make;
    };
    test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real") && QDir(dir.path()).mkpath("links"));
    const auto link = [&](const QString &to, const QString &at) { ASSERT_EQ(::symlink(to.toUtf8(), dir.file(at).toUtf8()), 0); };
    const Case cases[] = {
        {"relative link", dir.file("links/a.vlm"), dir.file("real/a.vlm"),
         [&] {
             test::writeBytes(dir.file("real/a.vlm"), "old");
             link("../real/a.vlm", "links/a.vlm");
         }},
        {"absolute link", dir.file("links/b.vlm"), dir.file("real/b.vlm"),
         [&] {
             test::writeBytes(dir.file("real/b.vlm"), "old");
             link(dir.file("real/b.vlm"), "links/b.vlm");
         }},
        {"chain of links", dir.file("links/c.vlm"), dir.file("real/c.vlm"),
         [&] {
             test::writeBytes(dir.file("real/c.vlm"), "old");
             link("../real/c.vlm", "real/c-link.vlm");
             link("../real/c-link.vlm", "links/c.vlm");
         }},
        {"link to no file yet", dir.file("links/d.vlm"), dir.file("real/d.vlm"),
         [&] { link("../real/d.vlm", "links/d.vlm"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QStringList linksBefore = entries(dir.file("links"));
        zip::Writer w(c.link);
        w.addData("x.txt", "new");
        w.commit();
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(zip::Reader(c.target).read("x.txt"), "new");
        EXPECT_EQ(entries(dir.file("links")), linksBefore);
    }
    EXPECT_EQ(entries(dir.file("real")), (QStringList{"a.vlm", "b.vlm", "c-link.vlm", "c.vlm", "d.vlm"}));
    EXPECT_TRUE(QFileInfo(dir.file("real/c-link.vlm")).isSymLink());

    // A loop of links is refused with the system's word for it.
    link("loop2", "links/loop1");
    link("loop1", "links/loop2");
    try {
        zip::Writer w(dir.file("links/loop1"));
        ADD_FAILURE() << "a loop of links was written";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains("symbolic links")) << e.message().toStdString();
    }
}

// A target that may not be replaced is refused before anything is made beside it,
// and stays as it was.
TEST(ZipWriter, RefusesReadOnlyTargetsBeforeWriting)
{
    test::TempDir dir;
    const QString readonly = makeArchive(dir, "ro.vlm");
    const QByteArray before = test::readBytes(readonly);
    ASSERT_TRUE(QFile::setPermissions(readonly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_EQ(::symlink("ro.vlm", dir.file("ro-link.vlm").toUtf8()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vlm"));
    const QStringList listed = entries(dir.path());
    const std::pair<QString, const char *> refused[] = {
        {readonly, "the file is read-only"},
        {dir.file("ro-link.vlm"), "the file is read-only"},
        {dir.file("folder.vlm"), "it is not a regular file"},
    };
    for (const auto &[path, why] : refused) {
        SCOPED_TRACE(path.toStdString());
        try {
            zip::Writer w(path);
            ADD_FAILURE() << "the writer was made";
        } catch (const IOError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("cannot write %1: %2").arg(path, why));
        }
        EXPECT_EQ(entries(dir.path()), listed);
    }
    EXPECT_EQ(test::readBytes(readonly), before);
    EXPECT_EQ(zip::Reader(readonly).read("second.txt"), "hello");
}

// A writer killed while writing leaves its working file; the next writer of the
// same target removes it, and only what is certainly a leftover of that target.
TEST(ZipWriter, NextWriterOfATargetRemovesWhatKilledWritersLeft)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    test::TempDir dir;
    const QString path = makeArchive(dir, "p.vlm");
    const QByteArray before = test::readBytes(path);
    const QStringList kept = entries(dir.path());
    EXPECT_EXIT(
        {
            zip::Writer w(path);
            w.addData("half.txt", QByteArray(1 << 20, 'h'));
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    QStringList left = entries(dir.path());
    for (const QString &name : kept) left.removeOne(name);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith("p.vlm.") && left[0].endsWith(".part")) << left[0].toStdString();
    EXPECT_EQ(test::readBytes(path), before);

    const QString gone = QString::number(goneProcess());
    const QString self = QString::number(::getpid());
    // Names that stay: other targets, other patterns, and an unlocked working file of
    // a living process that was written a moment ago.
    const QStringList others = {"p.vlm.bak", "p.vlm." + gone + ".ABC.part", "p.vlm." + gone + ".part",
                                "p.vlm.x" + gone + ".abc.part", "q.vlm." + gone + ".abc.part",
                                "p.vlm." + self + ".fresh.part"};
    // Left over: of a process that is gone, or unlocked and untouched for long.
    const QStringList leftovers = {"p.vlm." + gone + ".abc.part", "p.vlm." + self + ".old.part"};
    for (const QString &name : others + leftovers) test::writeBytes(dir.file(name), "x");
    const timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(dir.file("p.vlm." + self + ".old.part").toUtf8(), old), 0);
    // A working file of the same target that a writer running now holds.
    zip::Writer running(path);
    QStringList withRunning = entries(dir.path());
    {
        zip::Writer next(path);
        next.addData("next.txt", "next");
        next.commit();
    }
    QStringList expected = kept + others;
    for (const QString &name : withRunning)
        if (name.startsWith("p.vlm." + self + ".") && !others.contains(name) && !leftovers.contains(name)) expected << name;
    expected.sort();
    EXPECT_EQ(entries(dir.path()), expected);
    EXPECT_EQ(zip::Reader(path).read("next.txt"), "next");
}

// A member whose file has a hole that its full file system cannot give (a store
// written into a full temporary folder) is named with "no space left", not taken
// for a file another program changed; every such member is named.
TEST(ZipWriter, AddArchiveNamesTheMembersItCouldNotReadBack)
{
    test::TempDir dir;
    const QString tmp = dir.file("tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    const QString target = dir.file("p.vlm");
    const std::optional<QString> result = test::inSmallTmpfs(tmp, 256 << 10, [&]() -> QString {
        const QString whole = tmp + "/Data.vlmdat", holed = tmp + "/Table.vlmtbz";
        test::writeBytes(whole, QByteArray(5000, 'd'));
        test::writeBytes(holed, QByteArray(4096, 't'));
        QFile(holed).resize(3 * 4096);   // two pages of hole
        {
            QFile filler(tmp + "/filler");
            if (!filler.open(QIODevice::WriteOnly)) return "no filler";
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {}
        }
        zip::Writer w(target);
        try {
            w.addArchive("Folder1.vlmfd", {{"Data.vlmdat", whole}, {"Table.vlmtbz", holed}});
            return "added";
        } catch (const zip::SourceError &e) {
            QStringList out;
            for (const zip::SourceError::Failure &f : e.failures()) out << f.member + " | " + f.damage;
            return out.join('\n');
        } catch (const Error &e) {
            return QString::fromLatin1(e.kind()) + ": " + e.message();
        }
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small temporary file system";
    EXPECT_EQ(*result, "Table.vlmtbz | no space left on the device of " + tmp + "/Table.vlmtbz: a part of it could not be read back");
    EXPECT_FALSE(QFileInfo::exists(target));
}
