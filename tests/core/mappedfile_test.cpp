#include "core/errors.h"
#include "core/mappedfile.h"
#include "smalltmpfs.h"
#include "testutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;

namespace {

QByteArray asQBytes(std::span<const std::byte> s) { return QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size())); }

// Bytes that differ from page to page and are never zero.
QByteArray pattern(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) b[i] = char('a' + (i / 4096 + i) % 26);
    return b;
}

} // namespace

TEST(MappedFile, RefusesWhatIsNoRegularFile)
{
    test::TempDir dir;
    EXPECT_THROW(MappedFile::open(dir.file("missing.vlm")), IOError);
    EXPECT_THROW(MappedFile::open(dir.path()), IOError);
    test::writeBytes(dir.file("empty.vlm"), {});
    const auto empty = MappedFile::open(dir.file("empty.vlm"));
    EXPECT_TRUE(empty->bytes().empty());
    EXPECT_FALSE(empty->changed());
}

// Another program cuts a mapped file short: the bytes beyond its new end read as
// zeros instead of ending the process with SIGBUS, and the file says it changed.
// A file left alone has not changed.
TEST(MappedFile, CutShortReadsZerosAndSaysSo)
{
    test::TempDir dir;
    const QString path = dir.file("samples.bin");
    const QByteArray good = pattern(5 * 4096 + 100);
    test::writeBytes(path, good);
    const auto mapped = MappedFile::open(path);
    EXPECT_EQ(mapped->path(), path);
    EXPECT_EQ(asQBytes(mapped->bytes()), good);
    EXPECT_FALSE(mapped->changed());
    for (const qint64 cut : {qint64(3 * 4096 + 17), qint64(4096), qint64(0)}) {
        SCOPED_TRACE(cut);
        QFile f(path);
        ASSERT_TRUE(f.resize(cut));
        const std::span<const std::byte> bytes = mapped->bytes();
        ASSERT_EQ(bytes.size(), size_t(good.size()));
        size_t nonzero = 0;
        for (size_t i = size_t((cut + 4095) / 4096 * 4096); i < bytes.size(); ++i) nonzero += bytes[i] != std::byte{0};
        EXPECT_EQ(nonzero, 0u);
        EXPECT_EQ(asQBytes(bytes.first(size_t(cut))), good.left(cut));
        EXPECT_TRUE(mapped->changed());
    }
    // A file written in place (same size, a new time) has changed too.
    test::writeBytes(dir.file("other.bin"), QByteArray(10000, 'o'));
    const auto other = MappedFile::open(dir.file("other.bin"));
    EXPECT_EQ(std::to_integer<char>(other->bytes()[5000]), 'o');
    EXPECT_FALSE(other->changed());
    QFile f(dir.file("other.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    EXPECT_TRUE(other->changed());
    // A new file renamed into its place (as a save does) leaves the mapped one as it was.
    test::writeBytes(dir.file("third.bin"), QByteArray(10000, 't'));
    const auto third = MappedFile::open(dir.file("third.bin"));
    test::writeBytes(dir.file("new.bin"), QByteArray(20, 'n'));
    ASSERT_EQ(::rename(QFile::encodeName(dir.file("new.bin")).constData(), QFile::encodeName(dir.file("third.bin")).constData()), 0);
    EXPECT_FALSE(third->changed());
    EXPECT_EQ(std::to_integer<char>(third->bytes()[9999]), 't');
}

// The handler of SIGBUS answers only for mapped files: any other SIGBUS still
// goes where it went before (it ends the process).
TEST(MappedFile, OtherBusErrorsStillEndTheProcess)
{
    test::TempDir dir;
    test::writeBytes(dir.file("x.bin"), QByteArray(100, 'x'));
    const auto mapped = MappedFile::open(dir.file("x.bin"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A sanitizer's report of the signal is expected, not to be read as a fault.
        if (std::FILE *quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
        raise(SIGBUS);
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Killed by the signal (or, under a sanitizer, reported by its handler).
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child went on after SIGBUS";
    EXPECT_TRUE(!WIFSIGNALED(status) || WTERMSIG(status) == SIGBUS) << status;
}

// What became of a mapped file: another program's change, or a page its full file
// system cannot give (a hole of a file on a full temporary file system), which
// reads as zeros and is no change of the file.
TEST(MappedFile, DamageTellsAChangeFromAPageTheFileSystemCannotGive)
{
    test::TempDir dir;
    const QString path = dir.file("store.bin");
    test::writeBytes(path, pattern(3 * 4096));
    const auto mapped = MappedFile::open(path);
    EXPECT_EQ(mapped->damage(), MappedFile::Damage::None);
    EXPECT_EQ(mapped->damageText(), QString());
    QFile f(path);
    ASSERT_TRUE(f.resize(4096));
    EXPECT_EQ(mapped->damage(), MappedFile::Damage::Changed);
    EXPECT_EQ(mapped->damageText(), "another program changed " + path + " (cut it short, wrote to it or extended it)");

    const QString tmp = dir.file("tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    const std::optional<QString> full = test::inSmallTmpfs(tmp, 64 << 10, [&]() -> QString {
        const QString holed = tmp + "/holed.bin";
        test::writeBytes(holed, pattern(4096));
        QFile(holed).resize(3 * 4096);
        {
            QFile filler(tmp + "/filler");
            if (!filler.open(QIODevice::WriteOnly)) return "no filler";
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {}
        }
        const auto map = MappedFile::open(holed);
        const std::span<const std::byte> bytes = map->bytes();
        const bool zeros = std::all_of(bytes.begin() + 4096, bytes.end(), [](std::byte b) { return b == std::byte{0}; });
        const bool kept = asQBytes(bytes.first(4096)) == pattern(4096);
        return QStringLiteral("%1 %2 %3 %4").arg(zeros).arg(kept).arg(int(map->damage())).arg(map->damageText());
    });
    if (!full) GTEST_SKIP() << "no user and mount namespaces here for a small temporary file system";
    EXPECT_EQ(*full, QStringLiteral("1 1 %1 no space left on the device of %2/holed.bin: a part of it could not be read back")
                         .arg(int(MappedFile::Damage::Unreadable))
                         .arg(tmp));
}
