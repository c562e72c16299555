// What the measurement readers say of a file they refuse reaches the user through the
// load's "error:" message: in Chinese when the interface is, from every reader but
// the TDMS one (whose texts are its own, but for a file changed while it is read).
#include "fixtures.h"
#include "tdms/tdmswriter.h"

#include "testutil.h"
#include "velmora/fileio/fileunifiedgateway.h"
#include "velmora/lang/lang_resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace velmora;

TEST(ReaderTexts, RefusedFilesAreExplainedInTheLanguageOfTheInterface)
{
    test::TempDir dir;
    fixtures::Xdat shortPair;
    shortPair.samples = {1.0f};   // one value, no pair
    fixtures::Xdat badRate;
    badRate.rate = 6;
    fixtures::Spe noFrames;
    noFrames.frames = -1;
    const struct {
        const char *name;
        QByteArray bytes;   // empty with a null name: no file at all
        const char *english;
        const char *chinese;
    } cases[] = {
        {"gone.xdat", QByteArray(), "[Errno 2] No such file or directory: '%1'", "[Errno 2] 没有那个文件或目录：'%1'"},
        {"short.xdat", QByteArray(10, '\0'), "unpack requires a buffer of 4 bytes", "解包需要 4 字节的缓冲区"},
        {"odd.xdat", shortPair.build(), "cannot reshape array of size 1 into shape (0,2)", "无法将大小为 1 的数组重塑为形状 (0,2)"},
        {"rate.xdat", badRate.build(), "list index out of range", "列表索引超出范围"},
        {"empty.dat", QByteArray(""), "cannot mmap an empty file", "无法映射空文件"},
        {"ten.dat", QByteArray(10, '\1'), "Size of available data is not a multiple of the data-type size.",
         "可用数据的大小不是数据类型大小的整数倍。"},
        {"short.abf", QByteArray(5, '\0'), "not an ABF file (too short)", "不是 ABF 文件（文件过短）"},
        {"nosig.abf", QByteArray(7000, '\0'), "not an ABF file (no ABF signature)", "不是 ABF 文件（没有 ABF 签名）"},
        {"field.abf", "ABF " + QByteArray(100, '\0'), "ABF header field at byte 366 lies beyond the end of the file",
         "位于第 366 字节的 ABF 文件头字段超出了文件末尾"},
        {"frames.spe", noFrames.build(), "negative frame count -1", "帧数 -1 为负数"},
    };
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        if (!QByteArray(c.name).startsWith("gone")) test::writeBytes(path, c.bytes);
    }

    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const bool inChinese : {false, true}) {
        if (inChinese) QCoreApplication::installTranslator(&chinese);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inChinese ? " (Chinese)" : ""));
            const QString path = dir.file(QString::fromLatin1(c.name));
            const LoadResult answer = DataLoad(path).read();
            EXPECT_FALSE(answer.flag);
            const QString text = QString::fromUtf8(inChinese ? c.chinese : c.english);
            EXPECT_EQ(answer.msg, QStringLiteral("error:") + (text.contains(QStringLiteral("%1")) ? text.arg(path) : text))
                << answer.msg.toStdString();
        }
    }
    QCoreApplication::removeTranslator(&chinese);
}

// A TDMS file cut short while it is read is told as the readers that map their files
// tell it, in the language of the interface.
TEST(ReaderTexts, ATdmsFileCutShortWhileItIsReadIsToldAsAChange)
{
    test::TempDir dir;
    tdms::test::Segment s;
    s.objects.push_back({tdms::objectPath("g", "c"), tdms::test::Index{tdms::DataType::DoubleFloat, 512, 0}, false, {}});
    s.raw = tdms::test::values<double>(std::vector<double>(512, 1.0));
    const QString path = dir.file(QStringLiteral("cut.tdms"));
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const bool inChinese : {false, true}) {
        SCOPED_TRACE(inChinese ? "Chinese" : "English");
        test::writeBytes(path, s.build());
        tdms::detail::setDuringRead([&](const QString &, tdms::detail::ReadStage stage) {
            if (stage == tdms::detail::ReadStage::MetadataRead) QFile(path).resize(100);
        });
        if (inChinese) QCoreApplication::installTranslator(&chinese);
        const LoadResult answer = DataLoad(path).read();
        QCoreApplication::removeTranslator(&chinese);
        tdms::detail::setDuringRead({});
        EXPECT_FALSE(answer.flag);
        const QString text = inChinese ? QStringLiteral("%1 在读取期间被其他程序更改") : QStringLiteral("%1 changed while it was read");
        EXPECT_EQ(answer.msg, QStringLiteral("error:") + text.arg(path)) << answer.msg.toStdString();
    }
}
