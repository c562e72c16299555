// Saves whose sources are no longer what they were: a raw recording that another
// program overwrote, cut short or extended after its import (it stays mapped), and
// a temporary folder that fills up while the stores are written and read back.
#include "persistfixture.h"
#include "smalltmpfs.h"

#include "core/errors.h"
#include "core/mappedfile.h"

#include <QDir>
#include <QRegularExpression>

#include <sys/statvfs.h>
#include <utime.h>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

// A raw recording of n float32 samples made an hour ago, as a sampled-signal item
// whose channel maps the file the way the raw-sample import does.
struct Recording {
    Recording(const QString &path, size_t n) : path(path), samples(n)
    {
        for (size_t i = 0; i < n; ++i) samples[i] = float(i) * 0.25f - 7.0f;
        test::writeBytes(path, QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(n * 4)));
        const time_t hourAgo = ::time(nullptr) - 3600;
        const struct utimbuf times{hourAgo, hourAgo};
        EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    std::shared_ptr<VlmSamData> item() const
    {
        const std::shared_ptr<const MappedFile> map = MappedFile::open(path);
        NdArray mapped = NdArray::readOnlyView(map, map->bytes().data(), DType::Float32, {samples.size()});
        ChannelMap channels;
        channels.insert(QStringLiteral("Current"), VlmChannel(mapped, test::channelinfo("Current", "pA", 5e5)));
        auto out = std::make_shared<VlmSamData>();
        out->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
        out->setFileinfo(Record{{QStringLiteral("filename"), path}});
        return out;
    }
    QString path;
    std::vector<float> samples;
};

// The samples of the channel "Current" of the data item "rec" of Folder1 in a project file.
std::vector<float> savedSamples(const QString &project)
{
    const std::unique_ptr<ProjectFile> file = ProjectFile::read(project, QStringLiteral("2.4.0"));
    const auto &item = dynamic_cast<const VlmSamData &>(*file->folders.at(QStringLiteral("Folder1")).Data.at(QStringLiteral("rec")));
    return item[QStringLiteral("sweep0")][QStringLiteral("Current")].data().toFloatVector();
}

} // namespace

// Another program changes a recording after its import. Whatever reads its samples
// then says so by the file's name: the project's save fails its data store (the
// previous file keeps the samples as they were imported), the export of the data
// folder fails, and so does a statistic. Samples cut off are not saved as zeros,
// foreign ones not as the recording's, and a cut inside what the store writes
// first is no "Bad address".
TEST_F(PersistTest, ARecordingChangedAfterItsImportIsNeverSavedAsIt)
{
    const size_t n = size_t(1) << 20;   // 4 MiB: its samples go into the file straight from the mapping
    const struct {
        const char *name;
        std::function<void(QFile &)> change;
    } cases[] = {
        {"overwritten in place", [](QFile &f) { ASSERT_TRUE(f.open(QIODevice::ReadWrite)); f.write(QByteArray(64 << 10, 'x')); }},
        {"cut inside the part the store writes itself", [](QFile &f) { ASSERT_TRUE(f.resize(40 << 10)); }},
        {"cut after it", [](QFile &f) { ASSERT_TRUE(f.resize(3 << 20)); }},
        {"extended", [](QFile &f) { ASSERT_TRUE(f.open(QIODevice::Append)); f.write(QByteArray(4096, 'y')); }},
    };
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Recording recording(file(QStringLiteral("rec%1.dat").arg(k)), n);
        const QString project = file(QStringLiteral("p%1.vlm").arg(k++));
        VLMModel m(QStringLiteral("2.4.0"));
        m.projectInit();
        m.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), QStringLiteral("Data")}});
        m.addDataItem(recording.item(), QStringLiteral("rec"));
        m.addTableItem(test::resultbook(), QStringLiteral("book"));
        ASSERT_TRUE(m.saveproject(project).first);

        {
            QFile f(recording.path);
            c.change(f);
        }
        const auto [flag, msg] = m.saveproject(project);
        EXPECT_FALSE(flag);
        const QStringList lines = msg.split(u'\n');
        ASSERT_EQ(lines.size(), 3) << msg.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("save project failed!"));
        EXPECT_EQ(lines[1], QStringLiteral("save Folder1-Data failed: the values mapped from %1 are no longer those it held "
                                           "when it was opened: another program changed %1 (cut it short, wrote to it or "
                                           "extended it); remove its item (or import the file anew) to save the project")
                                .arg(recording.path));
        EXPECT_EQ(lines[2], QStringLiteral("the project was not saved: %1 is left as it was").arg(project));
        EXPECT_EQ(savedSamples(project), recording.samples);

        const VlmChannel &channel = dynamic_cast<const VlmSamData &>(*m.project.at(QStringLiteral("Folder1")).Data.at(QStringLiteral("rec")))
                                        [QStringLiteral("sweep0")][QStringLiteral("Current")];
        for (const auto &[what, read] : std::vector<std::pair<const char *, std::function<void()>>>{
                 {"export of the data folder", [&] { m.savedatafolder(file(QStringLiteral("export.vlmdat")), QStringLiteral("Folder1")); }},
                 {"maximum", [&] { (void)channel.max(); }},
                 {"copy", [&] { (void)channel.deepcopy(); }},
             }) {
            try {
                read();
                ADD_FAILURE() << what << " read the changed recording";
            } catch (const IOError &e) {
                EXPECT_TRUE(e.message().contains(recording.path)) << what << ": " << e.message().toStdString();
            }
        }
    }
}

// The temporary folder fills up around the size of the first folder's stores:
// a store that cannot be written, or one written whose every part cannot be read
// back (a hole of the file on a full file system raises SIGBUS, which the mapping
// turns into zeros), fails with "no space left", each on its own line, and nothing
// else: the save never takes it for another program's change, nor raises.
TEST_F(PersistTest, AFullTemporaryFolderSaysNoSpaceLeftForEveryStore)
{
    const QString tmp = file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    const QString project = file(QStringLiteral("p.vlm"));
    const std::optional<QString> result = test::inSmallTmpfs(tmp, 4 << 20, [&]() -> QString {
        qputenv("TMPDIR", QFile::encodeName(tmp));
        for (const QString &folder : {QStringLiteral("Folder1"), QStringLiteral("Folder2")}) {
            if (folder != QStringLiteral("Folder1")) model.addfolderwithname(folder);
            show(folder, QStringLiteral("Data"));
            model.addTableItem(test::resultbook(), QStringLiteral("book"));
            addFigure(QStringLiteral("fig"));
        }
        const auto freeBytes = [&] {
            struct statvfs fs;
            return ::statvfs(QFile::encodeName(tmp).constData(), &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : -1;
        };
        // What the first folder's stores take.
        const qint64 empty = freeBytes();
        model.savedatafolder(tmp + QStringLiteral("/d"), QStringLiteral("Folder1"));
        model.saveonetablefolder(tmp + QStringLiteral("/t"), QStringLiteral("Folder1"));
        model.saveonefigfolderv2(tmp + QStringLiteral("/f"), QStringLiteral("Folder1"));
        const qint64 stores = empty - freeBytes();
        for (const char *name : {"/d", "/t", "/f"}) QFile::remove(tmp + QLatin1String(name));
        QStringList out;
        for (qint64 left = stores - 8192; left <= stores + 8192; left += 4096) {
            {
                QFile filler(tmp + QStringLiteral("/filler"));
                if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(empty - left, 'f')) != empty - left)
                    return QStringLiteral("cannot fill the temporary folder");
            }
            bool saved = false;
            try {
                const QString msg = model.saveproject(project).second;
                out << msg;
                saved = msg == QStringLiteral("save project finished!");
            } catch (const std::exception &e) {
                out << QStringLiteral("raised: ") + QString::fromUtf8(e.what());
            }
            QFile::remove(tmp + QStringLiteral("/filler"));
            // The stores' size is measured, not exact: once the project fits, larger
            // room fits too.
            if (saved) break;
        }
        return out.join(QStringLiteral("\n\n"));
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small temporary file system";
    const QRegularExpression storeLine(QStringLiteral("^save Folder[12]-(Data|Table|Figure) failed: "));
    QStringList msgs = result->split(QStringLiteral("\n\n"));
    if (msgs.last() == QStringLiteral("save project finished!")) msgs.removeLast();
    ASSERT_FALSE(msgs.isEmpty()) << "the project fitted in every room left";
    for (const QString &msg : msgs) {
        SCOPED_TRACE(msg.toStdString());
        const QStringList lines = msg.split(u'\n');
        ASSERT_GE(lines.size(), 3);
        // A save that wrote nothing never says it finished.
        EXPECT_EQ(lines.first(), QStringLiteral("save project failed!"));
        EXPECT_EQ(lines.last(), QStringLiteral("the project was not saved: nothing was written to %1").arg(project));
        for (const QString &line : lines.mid(1, lines.size() - 2)) {
            const QRegularExpressionMatch match = storeLine.match(line);
            ASSERT_TRUE(match.hasMatch()) << line.toStdString();
            // The store is named as the user knows it: that part of the folder in the
            // project file, written in the temporary folder; never the staged store.
            const QString folder = line.mid(5, 7);
            EXPECT_TRUE(line.contains(QStringLiteral("the %1 store of folder '%2' of %3 (in the temporary folder %4)")
                                          .arg(match.captured(1), folder, project, tmp)))
                << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("vlm/f"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("no space left"), Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("errno"))) << line.toStdString();
        }
    }
}
