#include "core/errors.h"
#include "core/mappedfile.h"
#include "testutil.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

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
