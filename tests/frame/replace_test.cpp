// The frame's file writers replace the old file only with a whole new one: a write
// that fails half-way (a full folder) or is abandoned by an error leaves the old file
// as it was, byte for byte, and no working file beside it.
#include "frame/dataframe.h"
#include "frame/excel.h"

#include "core/errors.h"
#include "smalltmpfs.h"
#include "testutil.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

using namespace velmora;
using namespace velmora::frame;

namespace {

// About 2 MB as text and as a workbook: more than the small folder takes.
DataFrame large()
{
    std::vector<double> a(100000), b(100000);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = double(i) * 1.000000123 + 0.1;
        b[i] = double((i * 2654435761u) % 1000003) / 7.0;
    }
    return DataFrame::fromColumns({{"a", a}, {"b", b}});
}

struct Writer {
    const char *name;
    std::function<void(const QString &)> write;
};

const Writer kWriters[] = {
    {"to_csv", [](const QString &path) { large().to_csv(path); }},
    {"ExcelWriter", [](const QString &path) {
         ExcelWriter w(path);
         large().to_excel(w);
         w.close();
     }},
};

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(FrameWriters, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    test::TempDir dir;
    const QString folder = dir.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = test::inSmallTmpfs(folder, 512 << 10, [&]() -> QString {
        QStringList faults;
        for (const Writer &w : kWriters) {
            const QString target = folder + QStringLiteral("/old.file");
            const QByteArray old(64 << 10, 'o');
            test::writeBytes(target, old);
            try {
                w.write(target);
                faults << QStringLiteral("%1: no error").arg(w.name);
            } catch (const IOError &e) {
                // The file and the cause, not the working file or "Unknown error".
                if (!e.message().contains(target) || e.message().contains(QStringLiteral(".part"))
                    || !e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                    faults << QStringLiteral("%1 says: %2").arg(w.name, e.message());
            }
            if (test::readBytes(target) != old) faults << QStringLiteral("%1: the old file changed").arg(w.name);
            if (entries(folder) != QStringList{"old.file"})
                faults << QStringLiteral("%1: left %2").arg(w.name, entries(folder).join(u','));
            QFile::remove(target);
        }
        return faults.join(u'\n');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

// A workbook still open when an error leaves its scope is not written over the old
// file (it used to be: the writer's end closed it, with whatever sheets it had);
// one that simply goes out of scope is written, as before.
TEST(FrameWriters, AWorkbookDroppedByAnErrorIsNotWritten)
{
    test::TempDir dir;
    const QString target = dir.file("book.xlsx");
    test::writeBytes(target, "old workbook");
    try {
        ExcelWriter w(target);
        large().to_excel(w);
        throw std::runtime_error("the next sheet cannot be made");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(test::readBytes(target), "old workbook");
    EXPECT_EQ(entries(dir.path()), QStringList{"book.xlsx"});
    {
        ExcelWriter w(target);
        large().to_excel(w);
    }
    EXPECT_TRUE(test::readBytes(target).startsWith("PK"));
    EXPECT_EQ(entries(dir.path()), QStringList{"book.xlsx"});
}
