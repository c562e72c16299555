// Every store and export of the project model replaces the old file only with a whole
// new one: a save that fails half-way (a full folder, a figure that cannot be drawn)
// leaves the old file as it was, byte for byte, and no working file beside it, and its
// message names the file and the cause.
#include "persistfixture.h"
#include "smalltmpfs.h"

#include "core/errors.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

using namespace velmora;
using velmora::test::PersistTest;

namespace {

// 100000 values that do not compress: more than the small folder takes in any store.
std::vector<double> noise(size_t n)
{
    QRandomGenerator random(61);
    std::vector<double> v(n);
    for (double &x : v) x = random.generateDouble() * 1e3;
    return v;
}

std::shared_ptr<VlmTbModel> largebook()
{
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(
                                                  {{frame::Scalar("A"), frame::Column::float64(noise(100000))}}))));
    return book;
}

std::shared_ptr<VlmSamData> largeitem()
{
    ChannelMap channels;
    channels.insert(QStringLiteral("Current"),
                    VlmChannel(NdArray::fromVector(noise(100000)), test::channelinfo("Current", "pA", 5e5)));
    auto item = std::make_shared<VlmSamData>();
    item->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("rec.dat")}});
    return item;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST_F(PersistTest, ASaveThatFailsHalfWayLeavesTheOldFileWhole)
{
    model.addDataItem(largeitem(), QStringLiteral("rec"));
    model.addTableItem(largebook(), QStringLiteral("big"));
    addFigure(QStringLiteral("fig"))->failWith = [] { throw IOError(QStringLiteral("the figure cannot be drawn")); };
    const QString folder = file(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString root = QStringLiteral("Folder1");
    const std::shared_ptr<VlmTbModel> book = model.project.at(root).Table.at(QStringLiteral("big"));
    const struct {
        const char *name;
        const char *target;
        std::function<void(const QString &)> save;
    } writers[] = {
        {"data folder store", "d.vlmdat", [&](const QString &p) { model.savedatafolder(p, root); }},
        {"table folder store", "t.vlmtbs", [&](const QString &p) { model.saveonetablefolder(p, root); }},
        {"figure folder store (a figure fails)", "f.vlmfigs", [&](const QString &p) { model.saveonefigfolderv2(p, root); }},
        {"workbook file", "big.vlmtb", [&](const QString &p) { model.savevlmtable(p, root, QStringLiteral("Table"), QStringLiteral("big")); }},
        {"MATLAB export", "big.mat", [&](const QString &p) { book->to_mat(p); }},
        {"CSV export", "big_Sheet1.csv", [&](const QString &p) { book->to_csv(p.chopped(11), false); }},
        {"Excel export", "big.xlsx", [&](const QString &p) {
             show(root, QStringLiteral("Table"));
             model.exporeoneTable(QStringLiteral("big"), QStringLiteral(".xlsx"), QFileInfo(p).absolutePath());
         }},
    };
    const std::optional<QString> result = test::inSmallTmpfs(folder, 256 << 10, [&]() -> QString {
        QStringList faults;
        for (const auto &w : writers) {
            const QString target = folder + u'/' + QLatin1String(w.target);
            const QByteArray old(64 << 10, 'o');
            test::writeBytes(target, old);
            try {
                w.save(target);
                faults << QStringLiteral("%1: no error").arg(w.name);
            } catch (const Error &e) {
                // A write that fails names the file the user chose, never a working
                // file beside it, and says why; the figure's own failure is its own.
                const bool figure = e.message() == QStringLiteral("the figure cannot be drawn");
                if (!figure && (!e.message().contains(target) || e.message().contains(QStringLiteral(".part"))))
                    faults << QStringLiteral("%1: the message names no %2: %3").arg(w.name, target, e.message());
                if (!figure && !e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                    faults << QStringLiteral("%1: the message gives no cause: %2").arg(w.name, e.message());
            }
            if (test::readBytes(target) != old) faults << QStringLiteral("%1: the old file changed").arg(w.name);
            if (entries(folder) != QStringList{QLatin1String(w.target)})
                faults << QStringLiteral("%1: left %2").arg(w.name, entries(folder).join(u','));
            QFile::remove(target);
        }
        return faults.join(u'\n');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

TEST_F(PersistTest, ATextWithANulCharacterFailsTheSaveInsteadOfComingBackCutShort)
{
    // A text with a NUL in it (from the console, or a file of binary junk read as text)
    // came back cut short at the NUL after the project was saved and opened again.
    show(QStringLiteral("Folder1"), QStringLiteral("Table"));
    const QString nul = QString::fromUtf8("ev\0tail", 7);
    const struct {
        const char *what;
        std::function<void(VlmTbModel &)> plant;
    } cases[] = {
        {"a cell", [&](VlmTbModel &b) {
             b.addsheet(QStringLiteral("Sheet1"), VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(
                                                      {{frame::Scalar("A"), frame::Column::texts(QStringList{QStringLiteral("x"), nul})}}))));
         }},
        {"a long name", [&](VlmTbModel &b) {
             b.addsheet(QStringLiteral("Sheet1"), test::sheetof(2));
             b.at(QStringLiteral("Sheet1")).setNames(QStringList{nul, QStringLiteral("b"), QStringLiteral("c")});
         }},
        {"the log", [&](VlmTbModel &b) {
             b.addsheet(QStringLiteral("Sheet1"), test::sheetof(2));
             b.vlmlog = nul;
         }},
    };
    const QString path = file(QStringLiteral("p.vlm"));
    ASSERT_TRUE(model.saveproject(path).first);
    const QByteArray before = test::readBytes(path);
    for (const auto &c : cases) {
        auto book = std::make_shared<VlmTbModel>();
        c.plant(*book);
        const QString name = model.addTableItem(book, QStringLiteral("T"));
        const auto [flag, msg] = model.saveproject(path);
        EXPECT_FALSE(flag) << c.what;
        EXPECT_TRUE(msg.contains(QStringLiteral("save Folder1-Table failed: "))) << c.what << ": " << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral("NUL character"))) << c.what << ": " << msg.toStdString();
        EXPECT_EQ(test::readBytes(path), before) << c.what;
        // The workbook file of the item refuses it too.
        EXPECT_THROW(model.savevlmtable(file(QStringLiteral("t.vlmtb")), QStringLiteral("Folder1"), QStringLiteral("Table"), name),
                     ValueError)
            << c.what;
        model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Table"), name);
    }
}

TEST_F(PersistTest, FilesWithLongNamesAreSavedAndExported)
{
    // Names a file system takes (up to 255 bytes) whose working file's name was too
    // long: the save and the exports failed with "File name too long". 80 Chinese
    // characters are 240 bytes.
    show(QStringLiteral("Folder1"), QStringLiteral("Table"));
    for (const QString &stem : {QString(236, u'x'), QString(80, QChar(0x6570))}) {
        SCOPED_TRACE(stem.left(3).toStdString());
        model.projectInit();
        show(QStringLiteral("Folder1"), QStringLiteral("Table"));
        const QString item = model.addTableItem(test::resultbook(), stem.left(stem.size() - 2));
        const QString path = file(stem + QStringLiteral(".vlm"));
        ASSERT_GT(QFile::encodeName(QFileInfo(path).fileName()).size(), 233);
        const auto [flag, msg] = model.saveproject(path);
        EXPECT_TRUE(flag) << msg.toStdString();
        // Saved again over the first file.
        EXPECT_TRUE(model.saveproject(path).first);
        VLMModel back(QStringLiteral("2.4.0"));
        back.projectInit();
        back.loadproject(path);
        ASSERT_TRUE(back.project[QStringLiteral("Folder1")].Table.contains(item));
        test::expectSameBook(*model.project[QStringLiteral("Folder1")].Table.at(item),
                             *back.project[QStringLiteral("Folder1")].Table.at(item), item);
        check({0});
        const QString out = file(QStringLiteral("out%1").arg(stem.size()));
        ASSERT_TRUE(QDir().mkdir(out));
        for (const char *format : {".xlsx", ".mat", ".vlmtb", ".csv"})
            EXPECT_NO_THROW(model.exportcheckedTable(QString::fromLatin1(format), out)) << format;
        EXPECT_EQ(entries(out).size(), 6);   // the csv file is one a sheet
        for (const QString &name : entries(out)) EXPECT_FALSE(name.endsWith(QStringLiteral(".part"))) << name.toStdString();
        EXPECT_EQ(entries(dir.path()).filter(QStringLiteral(".part")), QStringList());
    }
}
