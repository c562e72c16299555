// A project file holding data items of a kind this program does not know, or whose
// directory lost a folder: the open leaves them out, names each in its box and on the
// Log page, and keeps the project unnamed so that Save cannot replace the file with
// what was read.
#include "apptest.h"

#include "velmora/utils/vlmbase/vlmdata.h"

#include <QStatusBar>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

// An item as a later version writes one of its own kind.
class LaterKindItem : public VlmSamData {
public:
    QString vlmtype() const override { return QStringLiteral("videoData"); }
};

// A project of Folder1 with a table and the data items "rec" (known) and "clip" (of
// the kind "videoData").
QString projectWithALaterKind(const test::TempDir &dir)
{
    VLMModel model(QStringLiteral("2.4.0"));
    model.projectInit();
    model.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), QStringLiteral("Data")}});
    ChannelMap channels;
    channels.insert(QStringLiteral("Current"), VlmChannel(NdArray::fromVector(std::vector<float>{1, 2, 3}),
                                                          Record{{QStringLiteral("channelname"), QStringLiteral("Current")},
                                                                 {QStringLiteral("unit"), QStringLiteral("pA")},
                                                                 {QStringLiteral("offset"), 0},
                                                                 {QStringLiteral("fs"), 500000}}));
    auto known = std::make_shared<VlmSamData>();
    known->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
    known->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("rec.dat")}});
    model.addDataItem(known, QStringLiteral("rec"));
    auto later = std::make_shared<LaterKindItem>();
    later->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("clip.mp4")}});
    model.addDataItem(later, QStringLiteral("clip"));
    model.addnewTable();
    const QString path = dir.file(QStringLiteral("later.vlm"));
    EXPECT_TRUE(model.saveproject(path).first);
    return path;
}

} // namespace

TEST(LeftOutItems, TheOpenSaysWhichItemsItLeftOutAndThatSavingDropsThem)
{
    const struct {
        bool chinese;
        QString title, text, status;
    } cases[] = {
        {false, QStringLiteral("Alert"),
         QStringLiteral("The project %1 could not be read completely:\n\nFolder1: the data item 'clip' of unknown kind "
                        "'videoData' was left out\n\nSaving the project will not keep the data items left out.\n\nWhat was "
                        "read stays open as an unsaved project; save it under a new name to keep the file as it is."),
         QStringLiteral("Project loaded incompletely!")},
        {true, QString::fromUtf8("警告"),
         QString::fromUtf8("项目 %1 未能完整读取：\n\nFolder1：未知类型 'videoData' 的数据项 'clip' 被略去\n\n保存项目不会保留被略去的数据项。\n\n"
                           "已读取的内容将作为未保存的项目保持打开；请以新名称保存，以保留原文件不变。"),
         QString::fromUtf8("项目未完全加载！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chinese ? "Chinese" : "English");
        test::TempDir dir;
        const QString path = projectWithALaterKind(dir);
        Window w;
        if (c.chinese) w->actionContainer.value(QStringLiteral("actionChinese"))->trigger();
        w.dialogs->clear();
        const test::LogCapture log;
        w->loadproject(path);

        EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Data")), QStringList{QStringLiteral("rec")});
        EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table")).size(), 1);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].title, c.title);
        EXPECT_EQ(w.dialogs->boxes()[0].text, c.text.arg(path));
        EXPECT_EQ(w->window()->statusBar()->currentMessage(), c.status);
        EXPECT_FALSE(w->isnamed);
        EXPECT_TRUE(w->unsaved);
        EXPECT_EQ(log.lines().filter(QStringLiteral("[WARNING]")).filter(QStringLiteral("'clip'")).size(), 2)
            << log.lines().join(u'\n').toStdString();
    }
}

// A project file whose directory lost a folder's record: the open says which folder
// it left out and that saving drops it, keeps the project unnamed, and with the only
// folder gone it says so instead of opening an empty project in silence.
TEST(LeftOutItems, TheOpenSaysWhichFoldersTheFileLost)
{
    test::TempDir dir;
    const QString saved = projectWithALaterKind(dir);   // Folder1 with rec, clip and a table
    VLMModel two(QStringLiteral("2.4.0"));
    two.projectInit();
    two.addfolder();
    two.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder2")}, {QStringLiteral("childitem"), QStringLiteral("Table")}});
    two.addnewTable();
    const QString both = dir.file(QStringLiteral("two.vlm"));
    ASSERT_TRUE(two.saveproject(both).first);
    const struct {
        bool chinese;
        QString source, dropped, text;
        QStringList folders;
    } cases[] = {
        {false, both, QStringLiteral("Folder1.vlmfd"),
         QStringLiteral("The project %1 could not be read completely:\n\nFolder1: the folder was left out: the file's "
                        "directory does not list it\n\nSaving the project will not keep the folders left out.\n\nWhat was "
                        "read stays open as an unsaved project; save it under a new name to keep the file as it is."),
         {QStringLiteral("Folder1"), QStringLiteral("Folder2")}},
        {false, saved, QStringLiteral("Folder1.vlmfd"),
         QStringLiteral("The project %1 could not be read completely:\n\nFolder1: the folder was left out: the file's "
                        "directory does not list it\n\nSaving the project will not keep the folders left out.\n\nWhat was "
                        "read stays open as an unsaved project; save it under a new name to keep the file as it is."),
         {QStringLiteral("Folder1")}},
        {true, both, QStringLiteral("Folder2.vlmfd"),
         QString::fromUtf8("项目 %1 未能完整读取：\n\nFolder2：该文件夹被略去：文件的目录中没有列出它\n\n保存项目不会保留被略去的文件夹。\n\n"
                           "已读取的内容将作为未保存的项目保持打开；请以新名称保存，以保留原文件不变。"),
         {QStringLiteral("Folder1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString path = dir.file(QStringLiteral("lost.vlm"));
        test::writeBytes(path, test::withoutZipRecords(test::readBytes(c.source), {c.dropped}));
        Window w;
        if (c.chinese) w->actionContainer.value(QStringLiteral("actionChinese"))->trigger();
        w.dialogs->clear();
        w->loadproject(path);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].text, c.text.arg(path));
        // As after New Project, the opened folders follow an empty "Folder1".
        EXPECT_EQ(w->vlmmodel->project.keys().join(u','), c.folders.join(u','));
        EXPECT_TRUE(w->vlmmodel->project.at(QStringLiteral("Folder1")).Data.empty());
        EXPECT_FALSE(w->isnamed);
        EXPECT_TRUE(w->unsaved);
    }
}
