// Files replaced in one step: the new file takes the old one's place by a rename
// (the old file, still open or linked elsewhere, stays as it was), a write that fails
// leaves the old file whole, read-only targets and links are replaced as before, and
// a writer killed at any moment leaves the old file or the whole new one.
#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/matfile.h"

#include "smalltmpfs.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFile, TheNewFileTakesTheOldOnesPlaceByARename)
{
    test::TempDir dir;
    const QString target = dir.file("model.vlmmd");
    test::writeBytes(target, "old");
    // A reader that has the old file open and a second name of it keep the old bytes:
    // the old file is not rewritten, its name is taken over.
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(dir.file("other")).constData()), 0);
    ino_t written = 0;
    {
        AtomicFile out(target);
        EXPECT_EQ(QFileInfo(out.path()).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(out.path()).fileName().startsWith(".model.vlmmd."));
        EXPECT_EQ(test::readBytes(target), "old");
        test::writeBytes(out.path(), "new");
        written = inodeOf(out.path());
        out.commit();
        EXPECT_TRUE(out.committed());
        EXPECT_THROW(out.commit(), IOError);
    }
    EXPECT_EQ(test::readBytes(target), "new");
    EXPECT_EQ(inodeOf(target), written);
    EXPECT_EQ(reader.readAll(), "old");
    EXPECT_EQ(test::readBytes(dir.file("other")), "old");
    EXPECT_EQ(entries(dir.path()), (QStringList{"model.vlmmd", "other"}));

    // A target that is not there yet is made; so is a file moved in from a stage.
    const QString fresh = dir.file("fresh.tif");
    test::writeBytes(dir.file("staged"), "staged");
    replaceFile(dir.file("staged"), fresh);
    EXPECT_EQ(test::readBytes(fresh), "staged");
    EXPECT_FALSE(QFileInfo::exists(dir.file("staged")));
}

// Whatever goes wrong before the new file is complete and in place, the old file is
// there as it was and no working file is left.
TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole)
{
    struct Case {
        const char *name;
        bool targetIsFolder;
        std::function<void(AtomicFile &)> write;
    };
    const Case cases[] = {
        {"the writer fails", false, [](AtomicFile &f) {
             test::writeBytes(f.path(), "half");
             throw std::runtime_error("disk full");
         }},
        {"the writer stops", false, [](AtomicFile &f) {
             test::writeBytes(f.path(), "half");
             f.discard();
             f.commit();
         }},
        {"the rename is refused", true, [](AtomicFile &f) {
             test::writeBytes(f.path(), "whole");
             f.commit();
         }},
        {"the working file is gone", false, [](AtomicFile &f) {
             QFile::remove(f.path());
             f.commit();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString target = dir.file("f.mat");
        if (c.targetIsFolder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir("f.mat"));
            test::writeBytes(dir.file("f.mat/inside"), "kept");
        } else {
            test::writeBytes(target, "old");
        }
        try {
            AtomicFile f(target);
            c.write(f);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            if (c.targetIsFolder) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains("f.mat")) << e.what();
            }
        }
        if (c.targetIsFolder) {
            EXPECT_EQ(test::readBytes(dir.file("f.mat/inside")), "kept");
        } else {
            EXPECT_EQ(test::readBytes(target), "old");
        }
        EXPECT_EQ(entries(dir.path()), QStringList{"f.mat"});
    }
    // A folder that is not there takes no working file.
    test::TempDir dir;
    EXPECT_THROW(AtomicFile(dir.file("none/f.mat")), IOError);
    test::writeBytes(dir.file("part"), "x");
    EXPECT_THROW(replaceFile(dir.file("part"), dir.file("none/f.mat")), IOError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("part")));
}

// A whole file of bytes that does not fit where it goes: the old file is there as it
// was, byte for byte, and no working file is left. (Before, the settings and figure
// writers went through QSaveFile, which behaves alike, but refused read-only targets.)
TEST(AtomicFile, WriteFileAtomicallyIntoAFullFolderKeepsTheOldFile)
{
    test::TempDir dir;
    const QString folder = dir.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = test::inSmallTmpfs(folder, 256 << 10, [&]() -> QString {
        const QString target = folder + QStringLiteral("/settings.ini");
        QByteArray old(100 << 10, 'o');
        writeFileAtomically(target, old);
        try {
            writeFileAtomically(target, QByteArray(400 << 10, 'n'));
            return QStringLiteral("no error");
        } catch (const IOError &e) {
            if (!e.message().contains(target)) return QStringLiteral("message without the path: ") + e.message();
        }
        if (test::readBytes(target) != old) return QStringLiteral("the old file changed");
        return entries(folder).join(u',');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(*result, QStringLiteral("settings.ini"));
}

// What a MATLAB writer's file must be to be put in place: a header and whole
// elements up to its end, one per variable.
TEST(MatFile, OnlyAWholeFileOfItsVariablesPasses)
{
    const auto tag = [](quint32 type, quint32 bytes) {
        QByteArray t(8, '\0');
        std::memcpy(t.data(), &type, 4);
        std::memcpy(t.data() + 4, &bytes, 4);
        return t;
    };
    const QByteArray header(128, 'h');
    // An array: flags, dimensions, name, values (8 + 8, 8 + 8, 8 small, 8 + 16).
    const QByteArray parts = tag(6, 8) + QByteArray(8, 'f') + tag(5, 8) + QByteArray(8, 'd')
                             + tag((2u << 16) | 1u, 0).left(4) + QByteArray("d0\0\0", 4) + tag(9, 16) + QByteArray(16, 'v');
    const QByteArray matrix = tag(14, quint32(parts.size())) + parts;
    // One cut short as matio leaves it: its size fits what was written, its values do not.
    const QByteArray cutMatrix = tag(14, quint32(parts.size() - 8)) + parts.chopped(8);
    // A compressed element: a zlib stream of one array, not padded.
    const auto compressed = [&](const QByteArray &inside) {
        const QByteArray stream = qCompress(inside).mid(4);   // without Qt's length prefix
        return tag(15, quint32(stream.size())) + stream;
    };
    const QByteArray packed = compressed(matrix);
    // One cut short by a full disk as matio leaves it: its size fixed up to what was
    // written, its stream without its end.
    const QByteArray cutPacked = tag(15, quint32(packed.size() - 8 - 6)) + packed.mid(8).chopped(6);
    QByteArray damaged = packed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    const QByteArray small = tag((4u << 16) | 9u, 0).left(4) + "abcd"; // tag and data in eight bytes
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype variables;
        bool whole;
    } cases[] = {
        {"no variable", header, 0, true},
        {"three elements", header + matrix + packed + small, 3, true},
        {"an array cut short with its size fixed up", header + cutMatrix, 1, false},
        {"cut inside the last element", header + matrix + packed.chopped(1), 2, false},
        {"a compressed array cut short with its size fixed up", header + matrix + cutPacked, 2, false},
        {"a compressed array whose bytes changed", header + damaged, 1, false},
        {"a compressed stream of an array cut short", header + compressed(cutMatrix.chopped(8)), 1, false},
        {"a compressed element with bytes after its stream",
         header + tag(15, quint32(packed.size() - 8 + 3)) + packed.mid(8) + "xyz", 1, false},
        {"cut inside a tag", header + matrix + packed.left(5), 2, false},
        {"fewer elements than variables", header + matrix, 2, false},
        {"cut inside the header", header.left(100), 0, false},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(dir.file("f.mat"), c.bytes);
        EXPECT_EQ(isWholeMatFile(dir.file("f.mat"), c.variables), c.whole);
    }
    EXPECT_FALSE(isWholeMatFile(dir.file("none.mat"), 0));
}

// As before, a read-only file is replaced (and stays read-only), and a link is
// followed: the file it leads to is replaced, the link stays a link.
TEST(AtomicFile, ReadOnlyTargetsAndLinksAreReplaced)
{
    test::TempDir dir;
    const QString locked = dir.file("locked.vlmfig");
    test::writeBytes(locked, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    {
        AtomicFile out(locked);
        test::writeBytes(out.path(), "new");
        out.commit();
    }
    EXPECT_EQ(test::readBytes(locked), "new");
    EXPECT_EQ(modeOf(locked), mode_t(0444));

    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.file("real/data.mat");
    test::writeBytes(real, "old");
    ASSERT_TRUE(QFile::link(real, dir.file("link.mat")));
    {
        AtomicFile out(dir.file("link.mat"));
        EXPECT_EQ(QFileInfo(out.path()).absolutePath(), dir.file("real"));
        test::writeBytes(out.path(), "new");
        out.commit();
    }
    EXPECT_TRUE(QFileInfo(dir.file("link.mat")).isSymLink());
    EXPECT_EQ(test::readBytes(real), "new");
}

// A device, pipe or socket under the target's name stays as it is: the save says the
// target is no regular file and leaves no working file, where the rename put a regular
// file in the place of a pipe or of a device such as /dev/full and reported success.
TEST(AtomicFile, ADevicePipeOrSocketIsNotReplaced)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> write;
    };
    const Case writers[] = {
        {"writeFileAtomically", [](const QString &t) { writeFileAtomically(t, "new"); }},
        {"AtomicFile", [](const QString &t) {
             AtomicFile out(t);
             test::writeBytes(out.path(), "new");
             out.commit();
         }},
        {"replaceFile", [](const QString &t) {
             const QString part = QFileInfo(t).absolutePath() + QStringLiteral("/made.part");
             test::writeBytes(part, "new");
             replaceFile(part, t);
         }},
    };
    struct Special {
        const char *name;
        std::function<bool(const QByteArray &)> make;
        mode_t kind;
    };
    const Special specials[] = {
        {"pipe", [](const QByteArray &p) { return ::mkfifo(p.constData(), 0666) == 0; }, S_IFIFO},
        // A device can be made by root only; elsewhere the case is left out.
        {"device", [](const QByteArray &p) { return ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
         S_IFCHR},
    };
    for (const Special &sp : specials)
        for (const Case &c : writers) {
            SCOPED_TRACE(std::string(sp.name) + " / " + c.name);
            test::TempDir dir;
            const QString target = dir.file(QStringLiteral("out put é.csv"));
            const QByteArray local = QFile::encodeName(target);
            if (!sp.make(local)) {
                EXPECT_STRNE(sp.name, "pipe");
                continue;
            }
            const ino_t before = inodeOf(target);
            try {
                c.write(target);
                ADD_FAILURE() << "no error";
            } catch (const IOError &e) {
                EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("not a regular file"))) << e.message().toStdString();
            }
            struct stat st;
            ASSERT_EQ(::lstat(local.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, sp.kind);
            EXPECT_EQ(inodeOf(target), before);
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out put é.csv")});
        }
}

// ---- a writer killed while it saves ---------------------------------------------------------

constexpr qsizetype kBytes = 4 << 20;

// Version v of the file: v in its first eight bytes, then bytes that depend on v.
QByteArray content(quint64 v)
{
    QByteArray b(kBytes, Qt::Uninitialized);
    std::memcpy(b.data(), &v, sizeof v);
    for (qsizetype i = sizeof v; i < b.size(); ++i)
        b[i] = char((i * 31 + qsizetype(v) * 7) & 0xff);
    return b;
}

void saveByHand(const QString &target, const QByteArray &bytes)
{
    AtomicFile out(target);
    const int fd = ::open(QFile::encodeName(out.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        throw IOError("write");
    ::close(fd);
    out.commit();
}

// A child saves new versions of a large file one after another and is killed at a
// random moment; meanwhile the file is looked for without pause. It must be there at
// every look and, after the kill, be the version it was before or one of the child's,
// whole.
// Each writer is run in turn: a working file written by hand, and the helper that
// writes a whole file of bytes (the figure, settings and log writers use it).
class KilledWriter : public ::testing::TestWithParam<const char *> {};

INSTANTIATE_TEST_SUITE_P(Writers, KilledWriter, ::testing::Values("by hand", "writeFileAtomically"),
                         [](const auto &info) { return std::string(info.param[0] == 'b' ? "ByHand" : "WriteFileAtomically"); });

TEST_P(KilledWriter, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const auto save = std::string(GetParam()) == "by hand"
                          ? std::function<void(const QString &, const QByteArray &)>(saveByHand)
                          : [](const QString &t, const QByteArray &b) { writeFileAtomically(t, b); };
    test::TempDir dir;
    const QString target = dir.file("model.vlmmd");
    const QByteArray path = QFile::encodeName(target);
    QElapsedTimer clock;
    clock.start();
    save(target, content(0));
    // How long one save takes here, to spread the kills over a few of them.
    const qint64 saveNs = std::max<qint64>(clock.nsecsElapsed(), 1000000);
    quint64 before = 0;
    int missing = 0, newer = 0, kills = 0;
    QElapsedTimer budget;
    budget.start();
    while (kills < 20 || (newer == 0 && budget.elapsed() < 5000)) {
        const quint64 base = quint64(kills + 1) * 1000;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (quint64 v = base;; ++v) {
                try {
                    save(target, content(v));
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        const qint64 wait = qint64(QRandomGenerator::global()->bounded(quint64(3 * saveNs)));
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < wait)
            if (::access(path.constData(), F_OK) != 0)
                ++missing;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++kills;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no file after kill " << kills;
        const QByteArray got = f.readAll();
        ASSERT_EQ(got.size(), kBytes) << "kill " << kills;
        quint64 v = 0;
        std::memcpy(&v, got.constData(), sizeof v);
        ASSERT_TRUE(v == before || (v >= base && v < base + 1000)) << v;
        ASSERT_TRUE(got == content(v)) << "version " << v << " is not whole";
        if (v != before)
            ++newer;
        before = v;
    }
    EXPECT_EQ(missing, 0) << "the file was missing at some moments";
    EXPECT_GT(newer, 0) << "no kill came after a save";
}

} // namespace
} // namespace velmora
