// Opening a project file that another program cuts short while it is read: the
// open ends in an error naming the file as damaged, never in a signal, and the
// model that asked is untouched.
#include "persistfixture.h"

#include "core/errors.h"
#include "core/mappedfile.h"
#include "testutil.h"

#include <QDateTime>
#include <QFile>

#include <chrono>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

// Whether a file of that path is mapped into this process.
bool isMapped(const QString &path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string wanted = QFile::encodeName(path).toStdString();
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
    return false;
}

} // namespace

class ProjectOpenTest : public PersistTest {};

TEST_F(ProjectOpenTest, AFileCutShortWhileItIsReadIsReportedAsDamaged)
{
    // Three folders with channels of several megabytes, so that reading takes a
    // while after the file is mapped.
    model.addDataItem(test::samdata(QStringLiteral("a.tdms"), 1500001), QStringLiteral("long"));
    model.addTableItem(test::resultbook(), QStringLiteral("events"));
    for (const char *folder : {"Folder2", "Folder3"}) {
        model.addfolder();
        show(QString::fromLatin1(folder), QStringLiteral("Data"));
        model.addDataItem(test::samdata(QStringLiteral("b.tdms"), 1500001), QStringLiteral("longer"));
        model.addTableItem(test::resultbook(), QStringLiteral("events"));
    }
    const QString saved = file(QStringLiteral("saved.vlm"));
    ASSERT_TRUE(model.saveproject(saved).first);
    const qint64 size = QFileInfo(saved).size();
    ASSERT_NO_THROW(ProjectFile::read(saved, model.version));

    int errors = 0;
    // Cut at the end (the central directories go), in the middle (a folder's
    // stores go) and near the start (everything goes).
    // A busy machine may let a read finish before its cut: the cuts are tried again
    // until one of them lands while its file is read.
    for (int round = 0; round < 20 && errors == 0; ++round)
    for (const qint64 cut : {size - 100, size / 2, size / 5, qint64(4096)}) {
        SCOPED_TRACE(cut);
        const QString path = file(QStringLiteral("cut%1_%2.vlm").arg(cut).arg(round));
        ASSERT_TRUE(QFile::copy(saved, path));
        std::exception_ptr error;
        std::thread reader([&] {
            try {
                ProjectFile::read(path, model.version);
            } catch (...) {
                error = std::current_exception();
            }
        });
        const auto start = std::chrono::steady_clock::now();
        while (!isMapped(path) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::yield();
        ASSERT_TRUE(QFile(path).resize(cut));
        reader.join();
        QFile::remove(path);
        if (!error)
            continue;   // the read was done before the cut: nothing to tell
        ++errors;
        try {
            std::rethrow_exception(error);
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("another program changed it"))) << e.what();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not a FormatError: " << e.what();
        }
    }
    EXPECT_GT(errors, 0) << "every read was done before its file was cut";
}

// Another program cuts the project file short, empties it, writes other bytes over
// it or extends it right after the open has mapped it, before a byte of it is read:
// each open ends in the error naming the file as changed, whatever the changed bytes
// made of its archives and stores.
TEST_F(ProjectOpenTest, AFileChangedRightAfterItIsMappedIsReportedAsChanged)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms"), 100001), QStringLiteral("rec"));
    model.addTableItem(test::resultbook(), QStringLiteral("events"));
    const QString saved = file(QStringLiteral("saved.vlm"));
    ASSERT_TRUE(model.saveproject(saved).first);
    const QByteArray bytes = test::readBytes(saved);
    const QString path = file(QStringLiteral("changing.vlm"));
    const struct {
        const char *name;
        std::function<void(QFile &)> change;
    } changes[] = {
        {"cut short", [&](QFile &f) { ASSERT_TRUE(f.resize(bytes.size() / 2)); }},
        {"emptied", [&](QFile &f) { ASSERT_TRUE(f.resize(0)); }},
        {"written over", [&](QFile &f) {
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(bytes.size(), '\x5a'));
         }},
        {"written over at its end", [&](QFile &f) {
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(bytes.size() - 4096));
             f.write(QByteArray(4096, '\xff'));
         }},
        {"extended", [&](QFile &f) {
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(4096, '\x22'));
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        test::writeBytes(path, bytes);
        {
            // An hour old, so that a write in place shows in its time.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        int changed = 0;
        velmora::detail::setAfterMapping([&](const QString &mapped) {
            if (mapped != path || changed++)
                return;
            QFile f(path);
            c.change(f);
        });
        std::string got = "opened";
        try {
            ProjectFile::read(path, model.version);
        } catch (const FormatError &e) {
            got = "FormatError: " + std::string(e.what());
        } catch (const std::exception &e) {
            got = "other: " + std::string(e.what());
        }
        velmora::detail::setAfterMapping({});
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(got, QStringLiteral("FormatError: cannot open project %1: the file is damaged: another program changed "
                                      "it (cut it short or wrote to it) while it was read")
                           .arg(path)
                           .toStdString());
    }
}

// A measurement item of a kind this program does not know, as a later version (or
// one flipped bit of a stored kind) writes it.
class LaterKindItem : public VlmSamData {
public:
    QString vlmtype() const override { return QStringLiteral("videoData"); }
};

// Items of an unknown kind are left out of their folder, as before, but no longer
// without a word: the opened file lists them by folder, item and kind in file
// order, and each is logged as a warning.
TEST_F(ProjectOpenTest, DataItemsOfAnUnknownKindAreLeftOutAndListed)
{
    auto later = [] {
        auto item = std::make_shared<LaterKindItem>();
        item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("clip.mp4")}});
        return item;
    };
    model.addDataItem(test::samdata(QStringLiteral("a.tdms"), 4), QStringLiteral("Data1"));
    model.addDataItem(later(), QStringLiteral("clip"));
    model.addDataItem(test::samdata(QStringLiteral("b.tdms"), 4), QStringLiteral("Data3"));
    model.addfolder();
    show(QStringLiteral("Folder2"), QStringLiteral("Data"));
    model.addDataItem(later(), QStringLiteral("movie"));
    const QString path = file(QStringLiteral("kinds.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);

    const test::LogCapture log;
    const std::unique_ptr<ProjectFile> opened = ProjectFile::read(path, model.version);
    EXPECT_EQ(opened->folders.at(QStringLiteral("Folder1")).Data.keys(), (QStringList{QStringLiteral("Data1"), QStringLiteral("Data3")}));
    EXPECT_TRUE(opened->folders.at(QStringLiteral("Folder2")).Data.empty());
    QStringList leftout;
    for (const ProjectFile::LeftOut &item : opened->leftout) leftout << item.folder + u'/' + item.item + u'/' + item.vlmtype;
    EXPECT_EQ(leftout, (QStringList{QStringLiteral("Folder1/clip/videoData"), QStringLiteral("Folder2/movie/videoData")}));
    for (const char *name : {"'clip'", "'movie'"})
        EXPECT_EQ(log.lines().filter(QStringLiteral("[WARNING]")).filter(QLatin1String(name)).filter(QStringLiteral("('videoData') and is left out")).size(), 1)
            << log.lines().join(u'\n').toStdString();
}

// A folder archive whose record the project file's directory lost: the read gives the
// other folders as before and names the lost one, wherever it stood, also when it
// was the only folder (which read as an empty project without a word).
TEST_F(ProjectOpenTest, FoldersTheDirectoryLacksAreNamed)
{
    model.addDataItem(test::samdata(QStringLiteral("a.tdms"), 4), QStringLiteral("Data1"));
    for (const char *folder : {"Folder2", "Folder3"}) {
        model.addfolder();
        show(QString::fromLatin1(folder), QStringLiteral("Data"));
        model.addTableItem(test::resultbook(), QStringLiteral("events"));
    }
    const QString saved = file(QStringLiteral("saved.vlm"));
    ASSERT_TRUE(model.saveproject(saved).first);
    EXPECT_TRUE(ProjectFile::read(saved, model.version)->unlistedfolders.isEmpty());

    const struct {
        QStringList dropped, read;
    } cases[] = {
        {{"Folder1"}, {"Folder2", "Folder3"}},
        {{"Folder2"}, {"Folder1", "Folder3"}},
        {{"Folder1", "Folder3"}, {"Folder2"}},
        {{"Folder1", "Folder2", "Folder3"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dropped.join(u',').toStdString());
        QStringList entries;
        for (const QString &f : c.dropped) entries << f + QStringLiteral(".vlmfd");
        const QString path = file(QStringLiteral("lost.vlm"));
        test::writeBytes(path, test::withoutZipRecords(test::readBytes(saved), entries));
        const std::unique_ptr<ProjectFile> opened = ProjectFile::read(path, model.version);
        EXPECT_EQ(opened->folders.keys(), c.read);
        EXPECT_EQ(opened->unlistedfolders, c.dropped);
    }
}
