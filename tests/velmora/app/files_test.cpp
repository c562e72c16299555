// Files entering the project: the dispatcher and its routes, the single-file dialog,
// dropped file addresses, table import of every kind, and the edge cases of opening a
// project file (files that are no project, empty and failing folders).
#include "apptest.h"

#include "core/errors.h"
#include "velmora/fileio/fixtures.h"
#include "velmora/ui/samplingrate.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "zip/archive.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QMimeData>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::Window;

namespace {

// Returns the message shown at this moment, an empty string when there is none. The loads under
// test finish before they return, so the tests read it straight after the call.
QString status(const Window &w) { return w->window()->statusBar()->currentMessage(); }

// Looks an item up by the name that test::items gives, since the project may rename what it takes
// in. The shared pointer lets a test keep hold of the object while the project changes.
std::shared_ptr<VlmDataItem> dataItem(const Window &w, const QString &folder, const QString &name)
{
    return w->vlmmodel->project.at(folder).Data.at(name);
}

std::shared_ptr<VlmTbModel> tableItem(const Window &w, const QString &folder, const QString &name)
{
    return w->vlmmodel->project.at(folder).Table.at(name);
}

// A project archive of the members given (name -> bytes) with a comment.
QString projectFile(const test::TempDir &dir, const QString &name, const QByteArray &comment,
                    const std::vector<std::pair<QString, QByteArray>> &members)
{
    // Writes the archive in the temporary directory and returns its path. The comment is set and
    // the members are added before commit(), which ends the writing. With an empty member list the
    // result is an archive with a comment and no folders, the smallest project the tests open.
    const QString path = dir.file(name);
    zip::Writer writer(path);
    writer.setComment(comment);
    for (const auto &[member, bytes] : members)
        writer.addData(member, bytes);
    writer.commit();
    return path;
}

// Builds an archive in memory that can serve as a member of another one. It goes through a file of
// fixed name, removed first so that a second call does not meet the first one's archive. The bytes
// are read back and returned, so they do not depend on that file afterwards.
QByteArray zipBytes(const test::TempDir &dir, const std::vector<std::pair<QString, QByteArray>> &members)
{
    const QString path = dir.file("inner.zip");
    QFile::remove(path);
    zip::Writer writer(path);
    for (const auto &[member, bytes] : members)
        writer.addData(member, bytes);
    writer.commit();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The archive comment of a project file is JSON. The version in it is a marker: the test that
// opens an archive without folders expects to find 9.9 in the log line of the load.
const QByteArray kComment = R"({
  "version": "9.9",
  "software": "Velmora",
  "Author": "tester",
  "Developer": "Velmora"
})";

} // namespace

// ---- the dispatcher ----

TEST(MainFileEntrances, EachExtensionTakesItsRoad)
{
    // The extension decides the route, and its case matters. Of the ten files, a.tdms, b.abf,
    // s.SPE and s2.spe become data items; t1.csv, c.Spe, d.ABF, x.dat, y.hdf5 and noext go to the
    // table import. That gives the 4 and 6 counted below.
    Window w;
    test::TempDir dir;
    fixtures::Spe spe;
    spe.data = QByteArray(12, '\0');
    const QByteArray table = "x,y\n1,2\n3,4\n";
    const QStringList files{
        test::writeFile(dir, "a.tdms", test::tdmsFile()), test::writeFile(dir, "t1.csv", table),
        test::writeFile(dir, "b.abf", test::abfFile()),   test::writeFile(dir, "s.SPE", spe.build()),
        test::writeFile(dir, "s2.spe", spe.build()),      test::writeFile(dir, "c.Spe", table),
        test::writeFile(dir, "d.ABF", table),             test::writeFile(dir, "x.dat", table),
        test::writeFile(dir, "y.hdf5", table),            test::writeFile(dir, "noext", table),
    };
    w->dragloadfilewntrance(files);
    // Items are listed in the order of the drop, with the table files between them skipped, which
    // is why index 2 and 3 are the two SPE files.
    const QStringList data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 4);
    EXPECT_EQ(dataItem(w, "Folder1", data[0])->vlmtype(), "sampleData");   // a.tdms
    EXPECT_EQ(dataItem(w, "Folder1", data[1])->vlmtype(), "sampleData");   // b.abf
    EXPECT_EQ(dataItem(w, "Folder1", data[2])->vlmtype(), "speData");
    EXPECT_EQ(dataItem(w, "Folder1", data[3])->vlmtype(), "speData");
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 6);
    EXPECT_TRUE(w->treeRoot.value("Folder1").subtree.value("Data")->isExpanded());
    // The last file was a table: its group is the current node.
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Table"));
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // The same .dat through the single-file dialog is a raw sample file.
    test::writeFile(dir, "r.dat", test::rawFile());
    w->loadfile(dir.file("r.dat"));
    const QStringList after = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(after.size(), 5);
    // The new item is the last in the list. The cast yields null for another item type, so the
    // assertion also checks that the .dat was taken as samples and not as a table.
    auto raw = std::dynamic_pointer_cast<VlmSamData>(dataItem(w, "Folder1", after.back()));
    ASSERT_TRUE(raw);
    EXPECT_EQ(status(w), "File load success!");
}

TEST(MainFileEntrances, ContentOfMeasurementFilesArrives)
{
    Window w;
    test::TempDir dir;
    // The fixture is asked for 8 samples per channel, the number the Voltage channel is checked
    // for at the end.
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(8))});
    auto sam = std::dynamic_pointer_cast<VlmSamData>(dataItem(w, "Folder1", test::items(*w, "Folder1", "Data")[0]));
    ASSERT_TRUE(sam);
    ASSERT_EQ(sam->sweeps(), QStringList{"Group1"});
    const VlmDataSweep &sweep = (*sam)["Group1"];
    EXPECT_EQ(sweep.channels(), QStringList({"Current", "Voltage"}));
    EXPECT_EQ(sweep["Current"].info().at("fs"), Value(100000));
    EXPECT_EQ(sweep["Voltage"].size(), 8);
}

TEST(MainFileEntrances, AMeasurementFileIsReadBehindAProgressDialogWhoseCancelBringsNothingIn)
{
    // The measurement readers read on a thread of their own; on the window's thread an
    // SPE file of some gigabytes held the window for seconds without a word.
    Window w;
    test::TempDir dir;
    fixtures::Spe spe;
    spe.width = 1340;
    spe.height = 100;
    spe.frames = 300;
    // Two bytes per pixel: 1340 * 100 * 300 * 2 = 80,400,000 bytes, enough for the read to last
    // until the poll has seen the dialog. The cast to qsizetype on the first factor makes the
    // whole product 64 bits wide.
    spe.data = QByteArray(qsizetype(spe.width) * spe.height * spe.frames * 2, '\x01');
    const QString path = test::writeFile(dir, "kinetics.spe", spe.build());
    // With no delay the progress dialog appears at once, so the test does not depend on how long
    // the read takes before it is shown.
    w->importProgressDelay = 0;
    bool shown = false;
    QTimer poll;
    // The timer can fire only while events are handled, and load() below does not return before
    // the read has ended or been cancelled. A click made here therefore also proves that the
    // window's thread keeps handling events during the read.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto *p : w->window()->findChildren<QProgressDialog *>("measurementLoadProgress"))
            if (p->isVisible() && !shown) {
                // Set before the click, so that later ticks, which may still find the dialog, do
                // not press the button a second time.
                shown = true;
                EXPECT_EQ(p->labelText(), "Reading kinetics.spe ...");
                QTest::mouseClick(p->findChild<QPushButton *>(), Qt::LeftButton);
            }
    });
    // Both entrances are tried with the same file, since a cancel has to leave the project
    // untouched whichever way the file came.
    const std::vector<std::pair<const char *, std::function<void()>>> roads = {
        {"the dialog", [&] { w->loadfile(path); }},
        {"a drop", [&] { w->dragloadfilewntrance({path}); }},
    };
    for (const auto &[road, load] : roads) {
        SCOPED_TRACE(road);
        // The flag is cleared for each road. Without that, the second road would pass on the
        // dialog seen in the first, and the poll would not click at all.
        shown = false;
        poll.start(1);
        load();
        poll.stop();
        // This check gives the next two their meaning: an empty group and no message count as a
        // cancelled read only if the dialog was there to be cancelled.
        EXPECT_TRUE(shown);
        EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
        EXPECT_TRUE(w.dialogs->boxes().empty());
    }

    // Left to its end, the same read brings the frames in.
    w->importProgressDelay = 60000;
    // The poll is stopped by now, so nobody presses the button, and the long delay keeps the
    // dialog back. The item then holds one key per frame, 300 in all.
    w->loadfile(path);
    const QStringList names = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(names.size(), 1);
    auto data = std::dynamic_pointer_cast<VlmSpeData>(dataItem(w, "Folder1", names[0]));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->keys().size(), 300);
    EXPECT_EQ(status(w), "File load success!");
}

TEST(MainFileEntrances, WithoutASelectedFolderEachFileGetsANewOne)
{
    Window w;
    test::TempDir dir;
    // With nothing selected, the first file goes to a new Folder2 and the second to a new Folder3,
    // while Folder1 stays empty. The second file does not join the folder made for the first,
    // although both come in one drop.
    test::clearTree(*w);
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile()), test::writeFile(dir, "b.tdms", test::tdmsFile())});
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2", "Folder3"}));
    EXPECT_EQ(test::items(*w, "Folder2", "Data").size(), 1);
    EXPECT_EQ(test::items(*w, "Folder3", "Data").size(), 1);
    EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
    QTreeWidgetItem *node = w->treeRoot.value("Folder3").subtree.value("Data");
    EXPECT_EQ(w->treeWidget_PE->currentItem(), node);
    EXPECT_TRUE(node->isExpanded());
    // The item table shows what the tree shows.
    EXPECT_EQ(w->vlmmodel->rootitem(), std::optional<QString>("Folder3"));
    // One row, the single recording of Folder3: the table follows the last file and does not add
    // up the items of both new folders.
    EXPECT_EQ(w->vlmmodel->rowCount(), 1);
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

TEST(MainFileEntrances, FilesWithNoFolderToTakeThemAskForOneBeforeAnyWork)
{
    // Nothing selected in the tree (a click beside its nodes, or the folder deleted):
    // table and data-folder files have no folder to go to. They said "KeyError: None",
    // the table import after its wizard had been filled in.
    Window w;
    test::TempDir dir;
    // Preparation: one recording is loaded and its group exported, which gives a valid x.vlmdat.
    // The refusals below are then due to the missing folder and not to the file's content.
    test::selectTree(*w, "Folder1", "Data");
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile())});
    // Answers for file dialogs are queued before the call that opens the dialog. Here it is the
    // name under which the export is written.
    w.dialogs->files.push_back(dir.file("x.vlmdat"));
    w->exportDatafolder();
    const QString csv = test::writeFile(dir, "g.csv", "t,current\n0.0,1.5\n");
    const QStringList before = test::items(*w, "Folder1", "Data");
    const QString ask = "Select the folder that is to hold these files first:";

    test::clearTree(*w);
    w.dialogs->clear();
    w->dragloadfilewntrance({csv, dir.file("x.vlmdat")});
    // One message for the whole drop, with the files listed in the order they were dropped.
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    EXPECT_EQ(w.dialogs->boxes()[0].text, ask + "\n\ng.csv\nx.vlmdat");
    EXPECT_EQ(status(w), "File load Failed!");

    // The single-file dialog, and the table import asks before its file dialog.
    w.dialogs->clear();
    w.dialogs->files.push_back(dir.file("x.vlmdat"));
    w->loadfile();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].text, ask + "\n\nx.vlmdat");
    w.dialogs->clear();
    w->importResult();
    // The list "asked" holds file dialogs as well as messages, while boxes() gives the messages. A
    // single entry here means that the notice came and no file dialog was opened.
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].title, "Notice");
    EXPECT_EQ(w.dialogs->asked[0].text, "Select the folder that is to hold the tables first.");
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    EXPECT_EQ(test::items(*w, "Folder1", "Data"), before);
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());

    // With a folder selected they come in.
    test::selectTree(*w, "Folder1", "Table");
    w.dialogs->clear();
    w->dragloadfilewntrance({csv, dir.file("x.vlmdat")});
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    // Two items: the recording loaded at the start and its copy out of x.vlmdat.
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 2);
}

// A data or table store dropped while the tree shows the other group: the item table
// shows the group that took the items and the tree selects it, so that deleting the
// row the user picked removes that item. With the other node left selected, the row's
// name was looked up in the other group and an item of that name there was removed.
TEST(MainFileEntrances, ADroppedStoreSelectsTheGroupThatTookItsItems)
{
    // "group" is the one the store was exported from and has to return to; "other" is the one the
    // tree shows when the file is dropped.
    struct Case {
        const char *store, *group, *other;
    };
    for (const Case c : {Case{"x.vlmdat", "Data", "Table"}, Case{"x.vlmtbz", "Table", "Data"}}) {
        SCOPED_TRACE(c.store);
        Window w;
        test::TempDir dir;
        // One data item and one table, both named "same", exported as the two stores.
        test::selectTree(*w, "Folder1", "Data");
        // The smallest data item with content: one sweep with one channel of three values, and the
        // channel's record beside them.
        auto item = std::make_shared<VlmSamData>();
        ChannelMap channels;
        channels.insert(QStringLiteral("ch0"),
                        VlmChannel(NdArray::fromVector(std::vector<double>{1, 2, 3}),
                                   Record{{QStringLiteral("channelname"), QStringLiteral("ch0")}, {QStringLiteral("unit"), QStringLiteral("pA")},
                                          {QStringLiteral("offset"), 0}, {QStringLiteral("fs"), 1000.0}, {QStringLiteral("lowpassfilter"), Value()}}));
        item->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
        item->fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("same.dat")}});
        w->vlmmodel->addDataItem(item, QStringLiteral("same"));
        auto book = std::make_shared<VlmTbModel>();
        book->newtable(QStringLiteral("Sheet1"));
        // The same name in both groups is what makes the test sharp: a deletion that looked in the
        // wrong group would find an item called "same" there and remove it without any error.
        w->vlmmodel->addTableItem(book, QStringLiteral("same"));
        test::selectTree(*w, "Folder1", c.group);
        w.dialogs->files.push_back(dir.file(c.store));
        if (QLatin1String(c.group) == u"Data") w->exportDatafolder();
        else w->exporttablefolder();
        ASSERT_TRUE(QFileInfo::exists(dir.file(c.store)));

        // The tree now shows the group that does not take the items, so the drop itself has to
        // turn the selection.
        test::selectTree(*w, "Folder1", c.other);
        w->dragloadfilewntrance({dir.file(c.store)});
        test::settle();
        EXPECT_EQ(w->getcurrentTreeSelected().value(QStringLiteral("childitem")).toString(), QLatin1String(c.group));
        // The store brings back an item whose name is in use, so it arrives as "same_0" beside the
        // "same" that stayed in the project.
        EXPECT_EQ(w->vlmmodel->vieweditemnames(), (QStringList{"same", "same_0"}));
        // The user deletes the first row shown.
        w->tableWidget_PE->selectRow(0);
        // Row 0 is "same". If the deletion follows the group shown, "same_0" is left there and the
        // other group still has its own "same".
        w->deletedata();
        test::settle();
        EXPECT_EQ(test::items(*w, "Folder1", c.group), QStringList{"same_0"});
        EXPECT_EQ(test::items(*w, "Folder1", c.other), QStringList{"same"});
    }
}

// A data or figure folder file that cannot be read is reported once the files dropped
// after it are read: it ended the drop, and those files were left unread without a word.
TEST(MainFileEntrances, AnUnreadableFolderFileLetsTheFilesAfterItIn)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Data");
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile())});
    w.dialogs->files.push_back(dir.file("good.vlmdat"));
    w->exportDatafolder();
    const QString bad = test::writeFile(dir, "bad.vlmdat", "no store"), badfig = test::writeFile(dir, "bad.vlmfigz", "no store");
    // One item, which is also what good.vlmdat holds. Each drop of that store adds one more: 1
    // before, 2 after the first drop, 3 after the second. The counts prove that the good file was
    // read although the files before it failed.
    const qsizetype before = test::items(*w, "Folder1", "Data").size();

    // One failure: its own error, after the good store came in.
    EXPECT_THROW(w->dragloadfilewntrance({bad, dir.file("good.vlmdat")}), Error);
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 2 * before);
    EXPECT_EQ(status(w), "File load Failed!");
    // Two: both named in one error.
    try {
        w->dragloadfilewntrance({bad, badfig, dir.file("good.vlmdat")});
        // Reached only when the drop returned normally. Without it a drop that swallowed both
        // errors would pass this part unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("bad.vlmdat: ") && e.message().contains("bad.vlmfigz: ")) << e.message().toStdString();
    }
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 3 * before);
}

TEST(MainFileEntrances, AnUnreadableFileIsReportedAndTheRestGoOn)
{
    Window w;
    test::TempDir dir;
    // The bad file has the right extension and opening letters and then ends, so it gets as far as
    // the reader before it fails. Unlike an unreadable folder file, a failed recording is told in
    // a message box and no error leaves the call.
    w->dragloadfilewntrance({test::writeFile(dir, "bad.abf", "ABF2 but nothing else"),
                             test::writeFile(dir, "good.tdms", test::tdmsFile())});
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    const test::Asked box = w.dialogs->boxes()[0];
    EXPECT_EQ(box.title, "Notice");
    EXPECT_TRUE(box.text.startsWith("error:")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("The file bad.abf was not loaded.")) << box.text.toStdString();
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);

    w.dialogs->clear();
    // The single-file route with the same file: the status bar tells of the failure, and the one
    // good item stays the only one.
    w->loadfile(dir.file("bad.abf"));
    EXPECT_EQ(status(w), "File load Failed!");
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
    // This file does not exist on disk, yet the message speaks of its format: the extension is
    // judged before the file is looked for.
    w->loadfile(dir.file("unknown.xyz"));
    EXPECT_TRUE(w.dialogs->showed("Notice", "Not supportted data file format\n\nThe file unknown.xyz was not loaded."));
}

TEST(MainFileEntrances, TheStatusBarTellsHowTheLastLoadWent)
{
    test::TempDir dir;
    // A data folder, a table folder and a figure folder, written by another window.
    {
        // The inner block ends this window before the cases begin. They share nothing with it but
        // the files it wrote.
        Window other;
        other->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile())});
        other->vlmmodel->savedatafolder(dir.file("data.vlmdat"), "Folder1");
        test::selectTree(*other, "Folder1", "Table");
        other->vlmmodel->addnewTable();
        other->vlmmodel->saveonetablefolder(dir.file("tables.vlmtbz"), "Folder1");
        test::selectTree(*other, "Folder1", "Figure");
        const QString figure = other->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QStringLiteral("plot"));
        ASSERT_TRUE(other->openItemWindow(ItemPath{"Folder1", "Figure", figure, std::nullopt}));
        other->vlmmodel->saveonefigfolderv2(dir.file("figures.vlmfigz"), "Folder1");
    }
    const QString bad = test::writeFile(dir, "bad.abf", "ABF2 but nothing else");
    // The loads take the window as an argument because every case runs in a fresh one, created
    // inside the loop.
    const struct {
        const char *what;
        std::function<void(Velmora &)> load;
    } cases[] = {
        {"a measurement dropped", [&](Velmora &w) { w.dragloadfilewntrance({dir.file("a.tdms")}); }},
        {"a data folder dropped", [&](Velmora &w) { w.dragloadfilewntrance({dir.file("data.vlmdat")}); }},
        {"a data folder through the dialog", [&](Velmora &w) { w.loadfile(dir.file("data.vlmdat")); }},
        {"a table folder dropped", [&](Velmora &w) { w.dragloadfilewntrance({dir.file("tables.vlmtbz")}); }},
        {"a figure folder dropped", [&](Velmora &w) { w.dragloadfilewntrance({dir.file("figures.vlmfigz")}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        test::selectTree(*w, "Folder1", "Data");
        // A load that fails comes first in every case, so the status bar holds the failure text.
        // The success text read at the end can then only come from the load under test, and a load
        // that set no message would be caught.
        w->dragloadfilewntrance({bad});
        ASSERT_EQ(status(w), "File load Failed!");
        w.dialogs->clear();
        c.load(*w);
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(status(w), "File load success!");
    }
}

// ---- raw samples ----

TEST(MainRawSamples, TheImportAsksForTheSamplingRateAndOffersTheLastOne)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Data");
    // Runs one import through the menu with both answers prepared: the file, then the rate, where
    // nullopt stands for a cancelled rate dialog. The record is cleared first, so asked[0] is
    // always the file dialog of this import and asked[1] the question for the rate.
    auto importRaw = [&w, &dir](const QString &name, std::optional<qint64> answer) {
        w.dialogs->clear();
        w.dialogs->files.push_back(test::writeFile(dir, name, test::rawFile(10)));
        w.dialogs->rates.push_back(answer);
        w->actionContainer.value("actionimportfile")->trigger();
    };
    // Gives -1 for an item that is not sample data. No rate can be negative, so the comparison
    // fails with a readable value instead of the test going through a null pointer.
    auto rateOf = [&w](const QString &item) {
        auto raw = std::dynamic_pointer_cast<VlmSamData>(w->vlmmodel->project.at("Folder1").Data.at(item));
        return raw ? (*raw)["sweep0"]["Current"].fs() : -1.0;
    };
    test::LogCapture log;
    importRaw("a.dat", 250000);
    ASSERT_EQ(w.dialogs->asked.size(), 2u);
    EXPECT_EQ(w.dialogs->asked[1].kind, "samplingrate");
    EXPECT_EQ(w.dialogs->asked[1].title, dir.file("a.dat"));
    // The text of the entry is the rate offered. In a new window it is 500000; after the answer
    // 250000 the next file is offered 250000.
    EXPECT_EQ(w.dialogs->asked[1].text, "500000");
    QStringList data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(rateOf(data[0]), 250000.0);
    EXPECT_TRUE(log.contains("250000 Hz"));

    // The next file is offered the rate given last.
    importRaw("b.dat", 1000000);
    EXPECT_EQ(w.dialogs->asked[1].text, "250000");
    data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(rateOf(data[1]), 1000000.0);

    // Cancelled: nothing is read, nothing is said.
    importRaw("c.dat", std::nullopt);
    // Still the two items of the earlier imports.
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 2);
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // A text table named .dat that is dropped goes to the table import, unasked.
    w.dialogs->clear();
    // The drop has no rate prepared and needs none. The same extension leads to two results:
    // samples through the import menu, a table through the drop.
    w->dragloadfilewntrance({test::writeFile(dir, "t.dat", "x,y\n1,2\n")});
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    for (const test::Asked &a : w.dialogs->asked)
        EXPECT_NE(a.kind, "samplingrate");

    // The loader itself refuses a rate that is not positive.
    for (qint64 rate : {qint64(0), qint64(-500000)})
        EXPECT_THROW(DataLoad(dir.file("a.dat"), rate), ValueError);
}

// The rate dialog made as small as it goes, after a refused entry, still shows its note
// and what it said about the entry whole.
TEST(MainRawSamples, TheRateDialogShowsItsTextsWholeAtTheSmallestSize)
{
    SamplingRateDialog dialog(QStringLiteral("/data/run.dat"), 500000);
    dialog.show();
    auto *entry = dialog.findChild<QLineEdit *>("lineEdit_fs");
    // Words in place of a number, so that OK refuses the entry and the dialog stays open with its
    // error label filled. The sizes are measured in that state, where the dialog has most text to
    // show.
    entry->setText(QStringLiteral("five hundred thousand samples a second"));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(dialog.isVisible());
    QCoreApplication::processEvents();
    // The two widths are the smallest and the one the dialog had before any resizing: the list is
    // evaluated once, before the loop body runs. Qt does not go below a window's minimum size, so
    // the zeros ask for the smallest size the layout allows.
    for (const int width : {0, dialog.width()}) {
        dialog.resize(width, 0);
        QCoreApplication::processEvents();
        for (const char *name : {"label_note", "label_error"}) {
            auto *label = dialog.findChild<QLabel *>(name);
            ASSERT_TRUE(label->isVisible()) << name;
            // A label that wraps its text needs more height as it gets narrower. A height below
            // heightForWidth() at the present width would mean that lines are cut off.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " at " << width;
        }
    }
}

TEST(MainRawSamples, TheRateDialogTakesOnlyAPositiveWholeNumberAndStaysOtherwise)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Data");
    // Lets the real dialog come up in place of a prepared answer, so that its own checks of the
    // entry are exercised.
    w.dialogs->realSamplingRate = true;
    // The ways an entry can fail: empty, no number, zero, negative, not finite, too large for a
    // double (1e400), not whole (2.5), and a number followed by other text.
    const QStringList refused{"", "abc", "0", "-500000", "nan", "inf", "1e400", "2.5", "250000 Hz"};
    QString offered;
    QStringList stayed, said;
    bool closed = false;
    // Has to be set up before loadfile(), which does not return while the rate dialog is open. The
    // callback runs inside the dialog's event loop and works the dialog from there; the results
    // are kept in the variables above and checked after the load.
    QTimer::singleShot(0, [&] {
        QDialog *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "SamplingRateDialog" && top->isVisible())
                dialog = qobject_cast<QDialog *>(top);
        // An assertion in a lambda leaves the lambda only, not the test, so the checks after
        // loadfile() still run.
        ASSERT_NE(dialog, nullptr);
        auto *entry = dialog->findChild<QLineEdit *>("lineEdit_fs");
        auto *message = dialog->findChild<QLabel *>("label_error");
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
        offered = entry->text();
        // Enters the text as a user would. The old content is selected and deleted first, so the
        // empty text really leaves an empty entry and no case is mixed with the one before it.
        auto enter = [entry, ok](const QString &text) {
            entry->selectAll();
            QTest::keyClick(entry, Qt::Key_Delete);
            QTest::keyClicks(entry, text);
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        for (const QString &text : refused) {
            enter(text);
            // The entries are collected, and both lists are compared with the refused ones
            // afterwards. A difference then shows which entry closed the dialog or went without a
            // message.
            if (dialog->isVisible())
                stayed << text;
            if (message->isVisible() && message->text().contains("positive whole number"))
                said << text;
        }
        // Exponent notation is accepted when the value is whole: 2.5e5 is 250000, the rate found
        // in the channel below. It comes last because it closes the dialog.
        enter("2.5e5");
        closed = !dialog->isVisible();
    });
    w->loadfile(test::writeFile(dir, "a.dat", test::rawFile(10)));

    EXPECT_EQ(offered, "500000");
    EXPECT_EQ(stayed, refused);
    EXPECT_EQ(said, refused);
    EXPECT_TRUE(closed);
    const QStringList data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 1);
    auto raw = std::dynamic_pointer_cast<VlmSamData>(w->vlmmodel->project.at("Folder1").Data.at(data[0]));
    ASSERT_TRUE(raw);
    EXPECT_EQ((*raw)["sweep0"]["Current"].fs(), 250000.0);
    // The accepted rate is also kept in the window, as the number that the next raw file is
    // offered.
    EXPECT_EQ(w->rawSamplingRate, 250000);
}

TEST(MainFileEntrances, TheSingleFileDialog)
{
    Window w;
    test::LogCapture log;
    // No answer is queued, which the test dialogs treat as a cancelled choice: the dialog is
    // recorded, the log notes it, and nothing is loaded.
    w->actionContainer.value("actionimportfile")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].kind, "open");
    EXPECT_EQ(w.dialogs->asked[0].title, "Open file");
    EXPECT_EQ(w.dialogs->asked[0].filter,
              "All supported File(*.abf *.spe *.SPE *.xdat *.dat *.tdms *.vlmdat);;Abf Files (*.abf);;Xdat Files "
              "(*.xdat);;Tdms Files (*.tdms);;Princeton Instruments LightField (*.spe *.SPE);;Pure Data Files "
              "(*.dat);;VLM Data Files (*.vlmdat)");
    EXPECT_TRUE(log.contains("No file selected!"));

    // A folder node: the locator handed back keeps no group.
    test::TempDir dir;
    // Only the folder is selected, no group in it. The recording still finds its way to the Data
    // group, and afterwards the model has the folder-only selection back.
    test::selectTree(*w, "Folder1");
    w.dialogs->files.push_back(test::writeFile(dir, "a.tdms", test::tdmsFile()));
    w->actionContainer.value("actionimportfile")->trigger();
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
    EXPECT_EQ(w->vlmmodel->childitem(), std::nullopt);
}

TEST(MainFileEntrances, TheAllFilesDialog)
{
    Window w;
    w->actionContainer.value("actionImportData")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].kind, "opens");
    EXPECT_TRUE(w.dialogs->asked[0].filter.startsWith("All supported File(*.txt *.csv *.xlsx *.xls *.spe *.SPE *.hdf5 "
                                                      "*.abf *.xdat *.tdms *.vlmdat"));
    EXPECT_TRUE(w.dialogs->asked[0].filter.contains("Sample File(*.abf  *.xdat *.tdms)"));
    test::TempDir dir;
    // This dialog takes several files, so its answer is a list and has a queue of its own, apart
    // from the single-file one.
    w.dialogs->fileLists.push_back({test::writeFile(dir, "t.csv", "a\n1\n")});
    w->actionContainer.value("actionImportData")->trigger();
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
}

TEST(MainFileEntrances, AProjectInTheListAsksFirst)
{
    test::TempDir dir;
    const QString project = projectFile(dir, "p.vlm", kComment, {});
    // The project stands in the middle on purpose: the file before it shows what the answer does
    // to work already done, the file after it whether the drop goes on.
    const QStringList files{test::writeFile(dir, "a.tdms", test::tdmsFile()), project,
                            test::writeFile(dir, "b.csv", "x\n1\n")};
    {
        Window w;
        // The answer No ends the drop at the project. a.tdms, read before the question, stays, and
        // b.csv is not read.
        w.dialogs->buttons.push_back(QMessageBox::No);
        w->dragloadfilewntrance(files);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].title, "Load Project");
        EXPECT_EQ(w.dialogs->boxes()[0].text, "Load Project will delete current data!)");
        EXPECT_EQ(w.dialogs->boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
        EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
        EXPECT_FALSE(w->isnamed);
    }
    Window w;
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    w->dragloadfilewntrance(files);
    EXPECT_TRUE(w->isnamed);
    EXPECT_EQ(w->projectname, "p.vlm");
    EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());   // replaced by the project
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);    // b.csv after it
}

// Recordings dropped after a project in the same list: the folder selected before the
// drop went with the old project. They go where the tree of the opened project points,
// as the tables after it do; they were filed into the opened project's last folder
// while the drop ended in "KeyError: 'Folder2'", the files after them not read. A
// recording whose folder went while it was read gets a new folder, as with none selected.
TEST(MainFileEntrances, RecordingsWhoseFolderWentGoWhereTheTreeNowPoints)
{
    test::TempDir dir;
    const QString project = projectFile(dir, "p.vlm", kComment, {});
    const QString a = test::writeFile(dir, "a.tdms", test::tdmsFile(8));
    Window w;
    // The project opened by the drop has no Folder2, so a folder is added and selected here that
    // is certain to be gone when the recordings are read.
    w->addnewFolder();
    test::selectTree(*w, "Folder2", "Data");
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    w->dragloadfilewntrance({project, a, test::writeFile(dir, "b.tdms", test::tdmsFile(12))});
    EXPECT_EQ(w->projectname, "p.vlm");
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);   // the project's question only
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Load Project");
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    // Both recordings are in Folder1, so the second one did not fall back on the vanished folder
    // either.
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 2);
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Data"));
    EXPECT_EQ(status(w), "File load success!");

    w.dialogs->clear();
    // Calls the last step of a load directly, with a locator to a folder that does not exist. The
    // Folder2 seen afterwards is a new folder that got the next free name, as the list checked
    // above held Folder1 alone.
    w->fileloadCallback(DataLoad(a).read(), Record{{"rootitem", "Folder2"}, {"childitem", "Data"}}, a);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2"}));
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 2);
    EXPECT_EQ(test::items(*w, "Folder2", "Data").size(), 1);
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder2").subtree.value("Data"));
}

// A recording or table read off the window's thread goes to the folder the load began
// with, though the view turned to another folder while it was read (as a toolbox's result
// filed meanwhile turns it): it went into the other folder, while the tree showed the
// first one's group without it.
TEST(MainFileEntrances, AFileGoesToTheFolderItsLoadBeganWithThoughTheViewTurnedWhileItWasRead)
{
    test::TempDir dir;
    const struct {
        const char *what;
        QString file;
        const char *group;
    } cases[] = {
        {"recording", test::writeFile(dir, "a.tdms", test::tdmsFile(400000)), "Data"},
        {"array", test::writeFile(dir, "a.npy", test::npyFile(std::vector<qint64>(2000000, 7))), "Table"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        const QString other = w->addnewFolder();
        test::selectTree(*w, "Folder1", c.group);
        // The view turns to the other folder during the read.
        QTimer::singleShot(0, [&w, &other] { test::selectTree(*w, other, "Figure"); });
        w->dragloadfilewntrance({c.file});
        test::settle();
        EXPECT_EQ(test::items(*w, "Folder1", c.group).size(), 1);
        // The folder the view turned to must have stayed empty in both groups, whichever kind of
        // file was read.
        for (const char *group : {"Data", "Table"})
            EXPECT_TRUE(test::items(*w, other, group).isEmpty()) << group;
        EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value(c.group));
        EXPECT_EQ(w->vlmmodel->rowCount(), 1);
    }
}

TEST(MainFileEntrances, DroppedFileAddressesKeepBlanksAndLetters)
{
    Window w;
    test::TempDir dir;
    // The address has a blank in the folder, another in the file name, and letters outside ASCII,
    // the characters that change when an address is written in encoded form.
    QDir().mkpath(dir.file("my data"));
    const QString path = dir.file(QString::fromUtf8("my data/Grüße 1.tdms"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::tdmsFile());
    }
    w->window()->show();
    QWidget *viewport = w->treeWidget_PE->viewport();
    QMimeData mime;
    // The drop carries the address twice, as a URL and as encoded text with a line end, as file
    // managers hand it over. In the text a blank is %20 and each of the two letters is a pair of
    // encoded bytes, so a path taken from it undecoded would name no file.
    mime.setUrls({QUrl::fromLocalFile(path)});
    mime.setText(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + "\r\n");
    const QPoint at(5, 5);
    // A drop is preceded by a drag-enter event, and the widget has to accept that one. Both are
    // sent to the viewport, which is the part of a tree widget that receives mouse and drag
    // events.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() returns after the event has been handled, so the project can be checked on the
    // next line without waiting.
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    const QStringList data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(dataItem(w, "Folder1", data[0])->fileinfo().value("filename").asString().isEmpty(), false);
}

// ---- table import ----

TEST(MainTableImport, FilesOfEveryKindInOrder)
{
    Window w;
    test::TempDir dir;
    const QString csv = test::writeFile(dir, "a.csv", "name,value\nx,1.5\ny,2.5\n");
    const QString xlsx = dir.file("b.xlsx");
    // The fixture separates cells by "|". The first row is read as column names: "first" has two
    // rows and two columns of values, "second" a single row.
    test::writeXlsx(xlsx, {{"first", {"p|q", "1|2", "3|4"}}, {"second", {"z", "7"}}});
    const QString npy = test::writeFile(dir, "c.npy", test::npyFile({5, 6, 7}));
    w.dialogs->fileLists.push_back({csv, xlsx, npy});
    w->addnewFolder();
    // The Data group is selected, yet the tables go to the Table group of the same folder, and the
    // tree moves there.
    test::selectTree(*w, "Folder2", "Data");
    w->actionContainer.value("actionImportTable")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].title, "Open file");
    EXPECT_EQ(w.dialogs->asked[0].filter,
              "All supported File(*.txt *.csv *.xlsx *.xls *.hdf5 *.vlmtb *.vlmtbz *.npy *.npz);;Text File (*.csv "
              "*.txt *);;Excel File(*.xlsx *.xls);;VLM Table File(*.vlmtb);;VLM Table Folder File(*.vlmtbz)");
    const QStringList names = test::items(*w, "Folder2", "Table");
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder2").subtree.value("Table"));

    auto a = tableItem(w, "Folder2", names[0]);
    ASSERT_EQ(a->keys().size(), 1);
    EXPECT_EQ(a->viewdf().data().columns().size(), 2);
    auto b = tableItem(w, "Folder2", names[1]);
    // The sheets are numbered in their order in the workbook; the names "first" and "second" are
    // not carried over.
    EXPECT_EQ(b->keys(), QStringList({"Sheet1", "Sheet2"}));
    EXPECT_EQ(b->at("Sheet1").data().shape().first, 2);
    EXPECT_EQ(b->at("Sheet1").data().shape().second, 2);
    EXPECT_EQ(b->at("Sheet2").data().shape().first, 1);
    auto c = tableItem(w, "Folder2", names[2]);
    // A one-dimensional array becomes a single column, one row per number.
    EXPECT_EQ(c->viewdf().data().shape().first, 3);
    EXPECT_EQ(c->viewdf().data().shape().second, 1);
}

TEST(MainTableImport, AnArrayIsReadBehindAProgressDialogWhoseCancelBringsNothingIn)
{
    // The array and workbook readers read on a thread of their own; on the window's
    // thread 10^8 numbers of an ".npy" held the window for 1.6 s without a word.
    Window w;
    test::TempDir dir;
    // Five million 64-bit numbers, 40 MB, so that the read lasts long enough to be cancelled. Each
    // value equals its index, which lets the last row checked below prove that the whole array
    // came in, in order.
    std::vector<qint64> values(5000000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = qint64(i);
    const QString npy = test::writeFile(dir, "long.npy", test::npyFile(values));
    w->addnewFolder();
    test::selectTree(*w, "Folder2", "Table");
    w->importProgressDelay = 0;
    bool shown = false;
    QTimer poll;
    // The same scheme as for the recordings: the timer fires within the import, which shows that
    // the window stays alive, and clicks once. The table import has a progress dialog with an
    // object name of its own.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto *p : w->window()->findChildren<QProgressDialog *>("tableImportProgress"))
            if (p->isVisible() && !shown) {
                shown = true;
                QTest::mouseClick(p->findChild<QPushButton *>(), Qt::LeftButton);
            }
    });
    poll.start(1);
    w->importResult(npy);
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(test::items(*w, "Folder2", "Table").isEmpty());
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // Left to its end, the same read brings the table in.
    w->importProgressDelay = 60000;
    w->importResult(npy);
    const QStringList names = test::items(*w, "Folder2", "Table");
    ASSERT_EQ(names.size(), 1);
    auto t = tableItem(w, "Folder2", names[0]);
    EXPECT_EQ(t->viewdf().data().shape().first, 5000000);
    EXPECT_EQ(t->viewdf().data().iat(4999999, 0).str(), "4999999");
}

TEST(MainTableImport, AnArrayWhoseValuesChangedIsImportedAndTheUserIsTold)
{
    // uint64 values beyond the int64 range are read as the nearest doubles: the table
    // comes in, and a notice names the file and how many values are not the stored
    // ones (the bytes of -1 are 2^64 - 1, which becomes 2^64).
    Window w;
    test::TempDir dir;
    QByteArray bytes = test::npyFile({-1, 5});
    // Only the type in the header is changed, from signed to unsigned. The replacement has the
    // same length, so the header's size and the place of the data stay as they were, and the same
    // bytes are read as other numbers.
    bytes.replace("'<i8'", "'<u8'");
    const QString npy = test::writeFile(dir, "counts.npy", bytes);
    // The same values left signed fit the range exactly. This file must not appear in the notice,
    // which shows that the notice is due to the change of values.
    const QString plain = test::writeFile(dir, "plain.npy", test::npyFile({-1, 5}));
    w.dialogs->fileLists.push_back({npy, plain});
    w->importResult();
    ASSERT_EQ(test::items(*w, "Folder1", "Table").size(), 2);
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    const QString text = w.dialogs->boxes()[0].text;
    EXPECT_TRUE(text.startsWith("These files were imported with values changed:\n\ncounts.npy: ")) << text.toStdString();
    // One of the two values: 5 is held exactly by a double, 2^64 - 1 is not.
    EXPECT_TRUE(text.contains("1 of them")) << text.toStdString();
    EXPECT_FALSE(text.contains("plain.npy"));
}

TEST(MainTableImport, CancelledUnreadableAndOtherCases)
{
    Window w;
    w->importResult();
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());

    test::TempDir dir;
    test::LogCapture log;
    // The first file has the extension of a workbook but no workbook inside, so it brings the one
    // warning counted below. The second has a table folder's extension in capitals and is read as
    // text, which gives the one table.
    w.dialogs->fileLists.push_back({test::writeFile(dir, "bad.xlsx", "no workbook"), test::writeFile(dir, "u.VLMTBZ", "k\n1\n")});
    w->importResult();
    EXPECT_EQ(log.lines().filter("None data is tried to imported!").size(), 1);
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);   // the other case went to the importer

    // A cancelled wizard adds nothing and shows nothing; the log has the warning of a
    // file that brought no workbook.
    w.dialogs->clear();
    // A second capture, so that the warning logged by the first import is not counted again.
    test::LogCapture cancelled;
    w->importWizard = [](QWidget *, const QString &) { return std::optional<frame::DataFrame>(); };
    w->importResult(test::writeFile(dir, "n.csv", "k\n1\n"));
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(cancelled.lines().filter("None data is tried to imported!").size(), 1);
    // The pattern with "$" demands that the line ends with the message, so nothing such as an
    // error text may follow it.
    EXPECT_EQ(cancelled.lines().filter(QRegularExpression("None data is tried to imported!$")).size(), 1);
}

TEST(MainTableImport, AFileThatIsNoTextIsRefusedBeforeTheWizardWithTheMenuThatReadsIt)
{
    Window w;
    test::TempDir dir;
    QStringList wizardSaw;
    // Stands in for the wizard: it notes which file reached it and returns no table, as a
    // cancelled wizard does. No case can therefore add an item, and both groups are empty at the
    // end.
    w->importWizard = [&wizardSaw](QWidget *, const QString &path) {
        wizardSaw << QFileInfo(path).fileName();
        return std::optional<frame::DataFrame>();
    };
    struct Case {
        const char *what;
        QString name;
        QByteArray bytes;
        bool text;
    };
    // The image and the UTF-16 text contain zero bytes, so their lengths, 16 and 10, are given;
    // otherwise QByteArray would stop at the first zero. The UTF-16 case shows that zero bytes
    // alone do not make a file count as binary, and the Latin-1 case that text need not be valid
    // UTF-8.
    const Case cases[] = {
        {"raw float samples", "rec.dat", test::rawFile(4000), false},
        {"an image", "pic.bin", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"a text table under .dat", "table.dat", "x,y\n1,2\n", true},
        {"UTF-16 text with its mark", "wide.txt", QByteArray("\xFF\xFEx\0,\0y\0\n\0", 10), true},
        {"Latin-1 text", "latin.csv", "name,\xe9t\xe9\n1,2\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wizardSaw.clear();
        w.dialogs->clear();
        w.dialogs->fileLists.push_back({test::writeFile(dir, c.name, c.bytes)});
        w->actionContainer.value("actionImportData")->trigger();
        // The wizard sees the text files and no others. A refused file is stopped before it, so
        // the user does not fill in a wizard for nothing.
        EXPECT_EQ(wizardSaw, c.text ? QStringList{c.name} : QStringList());
        if (c.text) {
            EXPECT_TRUE(w.dialogs->boxes().empty());
            continue;
        }
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        const QString text = w.dialogs->boxes()[0].text;
        EXPECT_TRUE(text.contains(c.name + ": The file is not text")) << text.toStdString();
        EXPECT_TRUE(text.contains("\"ImportFile\": select \"Data\" in the Project Explorer and open the context menu of "
                                  "the item list below it.")) << text.toStdString();
    }
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
    EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
}

// The refusal of a file that is not text names the menu where the entry is, in the words
// the window shows, in English and in Chinese: the entry of the item list's menu with the
// Data node selected, that node's text and the tab of the tree (it named the menu of "the
// Data group", which has no such entry, and "Data 组" where the tree shows "数据").
TEST(MainTableImport, TheRefusalOfARecordingNamesTheMenuAsTheWindowShowsIt)
{
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        Window w;
        if (chinese)
            w->_toChinese();
        // An assertion leaves the test function at once; the guard switches the language back in
        // that case too. It is declared after the window and so runs while the window still
        // exists.
        const auto restore = qScopeGuard([&] {
            if (chinese)
                w->_toEnglish();
        });
        test::TempDir dir;
        w->importWizard = [](QWidget *, const QString &) { return std::optional<frame::DataFrame>(); };
        w.dialogs->fileLists.push_back({test::writeFile(dir, "rec.dat", test::rawFile(4000))});
        w->actionContainer.value("actionImportData")->trigger();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        const QString text = w.dialogs->boxes()[0].text;

        // Has to come before the menu is built, since the entry sought belongs to the menu shown
        // with the Data node selected.
        test::selectTree(*w, "Folder1", "Data");
        const QString node = w->treeRoot.value("Folder1").subtree.value("Data")->text(0);
        QString entry;
        for (QAction *a : w->buildTableMenu()->actions())
            if (a->objectName() == u"actionimportfile")
                entry = a->text();
        ASSERT_FALSE(entry.isEmpty());
        QString tab;
        // The tab is found through the widget it contains, not by its text or position, so the
        // test holds whatever the tab is called.
        for (QTabWidget *tabs : w->treeWidget_PE->window()->findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(w->treeWidget_PE))
                    tab = tabs->tabText(i);
        ASSERT_FALSE(tab.isEmpty());
        // The quotation marks belong to the language as well: curly ones in Chinese, straight ones
        // in English.
        const QString open = chinese ? QStringLiteral("“") : QStringLiteral("\""),
                      close = chinese ? QStringLiteral("”") : QStringLiteral("\"");
        EXPECT_TRUE(text.contains(open + entry + close)) << text.toStdString();
        EXPECT_TRUE(text.contains(open + node + close)) << text.toStdString() << " / " << node.toStdString();
        EXPECT_TRUE(text.contains(tab)) << text.toStdString() << " / " << tab.toStdString();
        // Checks that the language really changed: without it both rounds could compare English
        // with English and pass.
        EXPECT_EQ(chinese, node == QStringLiteral("数据"));
    }
}

TEST(MainTableImport, ResultTableUpdateKeepsTheItem)
{
    Window w;
    auto original = std::make_shared<VlmTbModel>();
    original->newtable(QStringLiteral("Sheet1"));
    original->newtable(QStringLiteral("result"));
    const QString name = w->vlmmodel->addTableItem(original, QStringLiteral("res"));
    // The project is made to look named and saved, so that the mark of a change seen at the end
    // can only come from the update.
    w->isnamed = true;
    w->unsaved = false;
    std::vector<std::pair<QString, VlmArray>> result;
    // Two rows of one value each, for a sheet the item already has; "extra" is new and empty.
    result.emplace_back(QStringLiteral("result"), VlmArray(frame::FrameInput::Rows{{frame::Scalar(1.0)}, {frame::Scalar(2.0)}}));
    result.emplace_back(QStringLiteral("extra"), VlmArray());
    w->resulttableupdate(Record{{"rootitem", "Folder1"}, {"childitem", "Table"}, {"itemname", name}}, std::move(result));
    // The pointers are compared: the update fills the existing item and does not put another in
    // its place, so whoever holds the item sees the new content.
    EXPECT_EQ(tableItem(w, "Folder1", name), original);
    // The sheets are now those of the result in its order. "Sheet1" is gone, as the result does
    // not contain it.
    EXPECT_EQ(original->keys(), QStringList({"result", "extra"}));
    EXPECT_EQ(original->at("result").data().shape().first, 2);
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith("*"));
}

// ---- opening project files ----

TEST(MainOpenProject, FilesThatAreNoProjectLeaveTheOpenProjectAlone)
{
    Window w;
    // The table makes the project unsaved, which brings the question about unsaved changes, and it
    // is the content that has to survive the failed opening.
    w->vlmmodel->addnewTable();
    test::TempDir dir;
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"not a zip", test::writeFile(dir, "a.vlm", "plain text")},
        {"comment not JSON", projectFile(dir, "b.vlm", "{broken", {})},
        {"missing", dir.file("missing.vlm")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w.dialogs->clear();
        w.dialogs->buttons.push_back(QMessageBox::Discard);   // the unsaved table
        w.dialogs->files.push_back(c.path);
        w->actionContainer.value("actionopenpj")->trigger();
        // Two messages: the question, answered with Discard, and then the alert about the file.
        ASSERT_EQ(w.dialogs->boxes().size(), 2u);
        EXPECT_EQ(w.dialogs->boxes()[1].title, "Alert");
        EXPECT_EQ(status(w), "Project open failed!");
        // Discard by itself throws nothing away. The table is still there because the file failed
        // before the open project was touched.
        EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
        EXPECT_FALSE(w->isnamed);
        EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
    }
}

TEST(MainOpenProject, CancelledDialogChangesNothing)
{
    Window w;
    w->vlmmodel->addnewTable();
    // The question is answered but no file is queued, so the file dialog counts as cancelled. The
    // two entries below are the question and that dialog.
    w.dialogs->buttons.push_back(QMessageBox::Discard);
    w->actionContainer.value("actionopenpj")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 2u);
    EXPECT_EQ(w.dialogs->asked[1].title, "Open Project");
    EXPECT_EQ(w.dialogs->asked[1].filter, "Velmora Project File (*.vlm)");
    EXPECT_EQ(status(w), "In progress Open Project ...");   // the message stays
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
}

TEST(MainOpenProject, ACommentWithoutVersionOpensTheProjectAndFailsAtTheEnd)
{
    test::TempDir dir;
    Window w;
    // Valid JSON, so the file passes as a project; the missing version is met only after the
    // project has been replaced. That is why the window shows the new project's name together with
    // an alert.
    const QString path = projectFile(dir, "c.vlm", R"({"software": "Velmora"})", {});
    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionopenpj")->trigger();
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    EXPECT_TRUE(w->isnamed);
    EXPECT_FALSE(w->unsaved);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    " + path);
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
    EXPECT_TRUE(w.dialogs->boxes()[0].text.contains("version")) << w.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(status(w), "In progress Open Project ...");   // no success message
}

TEST(MainOpenProject, AnArchiveWithoutFoldersGivesTheEmptyNamedProject)
{
    test::TempDir dir;
    for (const bool withComment : {true, false}) {
        SCOPED_TRACE(withComment);
        Window w;
        // An unsaved table that the load has to remove. loadproject() is called directly here and
        // asks nothing, as the empty list of dialogs shows; the question belongs to the menu
        // action.
        w->vlmmodel->addnewTable();
        test::LogCapture log;
        test::StdoutCapture out;
        const QString path = projectFile(dir, withComment ? "p.vlm" : "old.vlm", withComment ? kComment : QByteArray(), {});
        w->loadproject(path);
        EXPECT_TRUE(w.dialogs->asked.empty());
        EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
        EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
        EXPECT_TRUE(w->isnamed);
        EXPECT_FALSE(w->unsaved);
        EXPECT_EQ(w->defaultsPath, dir.path());
        EXPECT_EQ(w->projectname, withComment ? "p.vlm" : "old.vlm");
        EXPECT_EQ(w->window()->windowTitle(), "Velmora    " + path);
        EXPECT_EQ(status(w), "Project Load success!");
        // An archive without a comment is taken for one from before version 2.0.2. This is
        // reported in the log and on standard output, while a version found in the comment goes to
        // the log alone.
        const QString version = withComment ? "9.9" : "< 2.0.2";
        EXPECT_TRUE(log.contains(QStringLiteral("Load project %1, File version: %2").arg(path, version)));
        EXPECT_EQ(out.text().contains("Project version < 2.0.2"), !withComment);

        // A new project afterwards is unnamed again, in the documents folder.
        w->projectclear();
        EXPECT_FALSE(w->isnamed);
        EXPECT_TRUE(w->unsaved);
        EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
        EXPECT_EQ(w->defaultsPath, QDir::homePath() + "/.Velmora/Documents");
    }
}

TEST(MainOpenProject, AFolderEntryThatIsNoArchiveRefusesTheFileBeforeAnythingChanges)
{
    test::TempDir dir;
    // A real archive, so that the second case turns on the folder's name: "../up" would lead out
    // of the directory the folder is unpacked or saved in.
    const QByteArray noData = zipBytes(dir, {{"Table.vlmtbz", "x"}, {"Figure.vlmfigz", "x"}});
    const struct {
        const char *what;
        std::vector<std::pair<QString, QByteArray>> members;
    } cases[] = {
        {"a folder that is no archive", {{"B.vlmfd", "not a zip"}}},
        {"a folder name that cannot name a file", {{"../up.vlmfd", noData}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w->vlmmodel->addnewTable();
        // Leaves an empty project that is named and saved. The table added next makes it unsaved,
        // so every part of the state checked below (name, title, mark of change, content) has a
        // value that a partial load would disturb.
        w->loadproject(projectFile(dir, "p.vlm", kComment, {}));   // named, saved
        w->vlmmodel->addnewTable();
        const QString title = w->window()->windowTitle();
        const QString path = projectFile(dir, "broken.vlm", kComment, c.members);
        // The answers are for the file dialog and for the question about the unsaved table. The
        // second message must then be the refusal.
        w.dialogs->files.push_back(path);
        w.dialogs->buttons.push_back(QMessageBox::Discard);
        w->actionContainer.value("actionopenpj")->trigger();
        ASSERT_EQ(w.dialogs->boxes().size(), 2u);
        EXPECT_EQ(w.dialogs->boxes()[1].title, "Alert");
        EXPECT_TRUE(w.dialogs->boxes()[1].text.contains("broken.vlm")) << w.dialogs->boxes()[1].text.toStdString();
        EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
        // The one table added after p.vlm was opened; the earlier one went with the first project.
        EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
        EXPECT_EQ(w->projectname, "p.vlm");
        EXPECT_TRUE(w->isnamed);
        EXPECT_TRUE(w->unsaved);
        EXPECT_EQ(w->window()->windowTitle(), title);
    }
}

// ---- saving ----

TEST(MainSaveProject, TheDialogAndItsCancel)
{
    Window w;
    // No answer is queued, so the dialog counts as cancelled. The name proposed is the default
    // folder with untitled.vlm, and the project stays unnamed, with its mark of unsaved changes
    // and no message in the status bar.
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].title, "Save Project");
    EXPECT_EQ(w.dialogs->asked[0].text, w->defaultsPath + "/untitled.vlm");
    EXPECT_EQ(w.dialogs->asked[0].filter, "Velmora Project File (*.vlm)");
    EXPECT_EQ(status(w), "");
    EXPECT_FALSE(w->isnamed);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
}
