// The project through its whole life: files of every kind imported through the file
// entrance into folders, saved, the window closed, the file opened again and compared;
// saving in place, under a new name and with a failing member; a folder whose figures
// do not come back; folder and item exports and re-imports; merges; the program started
// with the project on its command line.
#include "apptest.h"

#include "core/errors.h"
#include "velmora/config/configparams.h"
#include "h5/h5.h"
#include "velmora/fileio/fixtures.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "velmora/widget/windowregistry.h"
#include "zip/archive.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace velmora;
using velmora::test::Window;

namespace {

QString status(const Window &w) { return w->window()->statusBar()->currentMessage(); }

// Every measurement, table and text file kind, imported into two folders the way a
// user brings them: a drop on the tree, the import dialogs, the single-file dialog.
void importEverything(Window &w, const test::TempDir &dir)
{
    fixtures::Spe spe;
    spe.data = QByteArray(12, '\x05');
    fixtures::Xdat xdat;
    xdat.samples = {1, 10, 2, 20, 3, 30};
    xdat.dataCount = 3;
    xdat.dataBytes = 24;
    test::selectTree(*w, "Folder1", "Data");
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(16)), test::writeFile(dir, "b.abf", test::abfFile(32)),
                             test::writeFile(dir, "c.SPE", spe.build()), test::writeFile(dir, "d.xdat", xdat.build())});
    w.dialogs->files.push_back(test::writeFile(dir, "e.dat", test::rawFile(12)));
    w->loadfile();

    w->addnewFolder();
    test::selectTree(*w, "Folder2", "Table");
    const QString xlsx = dir.file("f.xlsx");
    test::writeXlsx(xlsx, {{"first", {"p|q", "1|2.5", "3|4.5"}}, {"second", {"name", "alpha", "beta"}}});
    w.dialogs->fileLists.push_back({test::writeFile(dir, "g.csv", "t,current\n0.0,1.5\n0.1,-2.25\n"), xlsx,
                                    test::writeFile(dir, "h.npy", test::npyFile({7, 8, 9}))});
    w->importResult();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
}

void expectSameData(const VlmDataItem &a, const VlmDataItem &b)
{
    ASSERT_EQ(a.vlmtype(), b.vlmtype());
    EXPECT_EQ(a.sweepcounts(), b.sweepcounts());
    if (auto *sa = dynamic_cast<const VlmSamData *>(&a)) {
        const auto *sb = dynamic_cast<const VlmSamData *>(&b);
        ASSERT_NE(sb, nullptr);
        ASSERT_EQ(sa->sweeps(), sb->sweeps());
        for (const QString &sweep : sa->sweeps()) {
            ASSERT_EQ((*sa)[sweep].channels(), (*sb)[sweep].channels());
            for (const QString &ch : (*sa)[sweep].channels()) {
                EXPECT_EQ((*sa)[sweep][ch].data().toDoubleVector(), (*sb)[sweep][ch].data().toDoubleVector()) << ch.toStdString();
                EXPECT_EQ((*sa)[sweep][ch].info(), (*sb)[sweep][ch].info());
            }
        }
    } else {
        const auto *pa = dynamic_cast<const VlmSpeData *>(&a);
        const auto *pb = dynamic_cast<const VlmSpeData *>(&b);
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(pa->frames(), pb->frames());
        EXPECT_EQ(pa->rois(), pb->rois());
    }
    EXPECT_EQ(a.fileinfo(), b.fileinfo());
}

void expectSameTable(const VlmTbModel &a, const VlmTbModel &b)
{
    ASSERT_EQ(a.keys(), b.keys());
    for (const QString &sheet : a.keys()) {
        EXPECT_TRUE(a.at(sheet).data().equals(b.at(sheet).data())) << sheet.toStdString();
        EXPECT_EQ(a.at(sheet).attrinfo(), b.at(sheet).attrinfo());
    }
}

// The whole content of two projects compared.
void expectSameProject(const Velmora &a, const Velmora &b)
{
    ASSERT_EQ(test::folders(a), test::folders(b));
    for (const QString &folder : test::folders(a)) {
        for (const QString &group : VLMModel::folderstruct)
            ASSERT_EQ(test::items(a, folder, group), test::items(b, folder, group)) << folder.toStdString();
        const ProjectFolder &fa = a.vlmmodel->project.at(folder);
        const ProjectFolder &fb = b.vlmmodel->project.at(folder);
        for (const QString &name : fa.names("Data"))
            expectSameData(*fa.Data.at(name), *fb.Data.at(name));
        for (const QString &name : fa.names("Table"))
            expectSameTable(*fa.Table.at(name), *fb.Table.at(name));
    }
}

// A workbook whose sheet "result" is an analysis result of a model over a range.
std::shared_ptr<VlmTbModel> resultBook(const char *model, const char *filename, double from, double to)
{
    auto book = std::make_shared<VlmTbModel>();
    Record attrs{{"model", model},
                 {"filename", filename},
                 {"comments", "events"},
                 {"Range", Value(List{Value(from), Value(to)})},
                 {"fs", Value(100000)}};
    book->addsheet(QStringLiteral("result"),
                   VlmArray(frame::FrameInput::Rows{{frame::Scalar(from), frame::Scalar(1.0)}, {frame::Scalar(to), frame::Scalar(2.0)}},
                            {}, Value(attrs)));
    book->at(QStringLiteral("result")).fitdata = Value(List{Value(NumArray{from, 1.0}), Value(NumArray{to, 2.0})});
    return book;
}

void check(Velmora &w, int row) { w.vlmmodel->setData(w.vlmmodel->index(row, 0), Qt::Checked, Qt::CheckStateRole); }

} // namespace

TEST(MainProjectLife, ImportSaveCloseReopenAndFindEverythingBack)
{
    test::TempDir dir;
    const QString path = dir.file("run one.vlm");
    Window w;
    importEverything(w, dir);
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 5);
    EXPECT_EQ(test::items(*w, "Folder2", "Table").size(), 3);

    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(status(w), "Project saving finished");
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "save project finished!");
    EXPECT_TRUE(w->isnamed);
    EXPECT_FALSE(w->unsaved);
    EXPECT_EQ(w->defaultsPath, dir.path());
    EXPECT_EQ(w->projectname, "run one.vlm");
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    " + path);

    // Closing a saved project asks nothing.
    w->window()->show();
    EXPECT_TRUE(w->window()->close());
    EXPECT_EQ(w.exits, std::vector<int>{1});
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);

    Window again;
    again->loadproject(path);
    EXPECT_TRUE(again.dialogs->boxes().empty());
    EXPECT_TRUE(again->isnamed);
    EXPECT_FALSE(again->unsaved);
    EXPECT_EQ(again->window()->windowTitle(), "Velmora    " + path);
    EXPECT_EQ(again->treeWidget_PE->currentItem(), nullptr);
    EXPECT_EQ(again->vlmmodel->currentitem.value("rootitem"), Value("Folder2"));
    // No group is current, so the item table has no columns to name: no header (it
    // showed a row of blank captions). A group chosen shows its captions.
    again->window()->show();
    QHeaderView *header = again->tableWidget_PE->horizontalHeader();
    EXPECT_FALSE(header->isVisible());
    test::selectTree(*again, "Folder2", "Table");
    ASSERT_TRUE(header->isVisible());
    QStringList captions;
    for (int c = 0; c < header->count(); ++c) captions << header->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"", "Name", "Model", "Events", "Comments"}));
    EXPECT_EQ(header->model()->rowCount(), test::items(*again, "Folder2", "Table").size());
    test::selectTree(*again, "Folder2");
    EXPECT_FALSE(header->isVisible());
    expectSameProject(*w, *again);

    // A change marks it; saving in place asks nothing and writes the same file.
    test::selectTree(*again, "Folder2", "Table");
    again->vlmmodel->addnewTable();
    EXPECT_TRUE(again->unsaved);
    EXPECT_EQ(again->window()->windowTitle(), "Velmora    " + path + "*");
    again.dialogs->clear();
    again->actionContainer.value("actionSave")->trigger();
    EXPECT_TRUE(again.dialogs->asked.size() == 1 && again.dialogs->asked[0].kind == "information");
    EXPECT_FALSE(again->unsaved);
    Window third;
    third->loadproject(path);
    expectSameProject(*again, *third);
}

TEST(MainProjectLife, SaveAsMovesTheProjectToTheNewFile)
{
    test::TempDir dir;
    Window w;
    w->vlmmodel->addnewTable();
    w.dialogs->files.push_back(dir.file("first.vlm"));
    w->saveproject();
    w.dialogs->clear();
    w.dialogs->files.push_back(dir.file("second"));   // no extension: kept as typed
    w->actionContainer.value("actionSaveas")->trigger();
    ASSERT_GE(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].kind, "save");
    EXPECT_EQ(w.dialogs->asked[0].text, dir.file("first.vlm"));
    EXPECT_TRUE(QFileInfo(dir.file("second")).isFile());
    EXPECT_EQ(w->projectname, "second");
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    " + dir.file("second"));

    // A cancelled "Save as" changes nothing.
    w.dialogs->clear();
    w->saveproject(true);
    EXPECT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w->projectname, "second");
}

TEST(MainProjectLife, AFailedMemberLeavesTheProjectUnsaved)
{
    test::TempDir dir;
    Window w;
    // A figure item whose window cannot write itself makes the Figure member fail.
    test::selectTree(*w, "Folder1", "Figure");
    test::addPlainFigure(*w, QStringLiteral("plot"));
    const QString path = dir.file("p.vlm");
    w.dialogs->files.push_back(path);
    w->saveproject();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    EXPECT_TRUE(w.dialogs->boxes()[0].text.startsWith("save project failed!\nsave Folder1-Figure failed: "));
    EXPECT_TRUE(w->isnamed);
    EXPECT_TRUE(w->unsaved);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    " + path + "*");
    // Closing asks, because the file lacks the figures.
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::No);
    w->window()->show();
    EXPECT_FALSE(w->window()->close());
}

namespace {

// What a user sees in the status bar of a save: its message and cursor each time it
// was painted.
class StatusPainted : public QObject {
public:
    QStringList messages;
    std::vector<bool> waiting;   // the wait cursor shown
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            messages << static_cast<QStatusBar *>(watched)->currentMessage();
            waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        }
        return false;
    }
};

} // namespace

// A save runs on the window's thread, which handles no event meanwhile: the status bar
// is painted at once, and a save that takes a while counts its progress there (in the
// window's language) and shows the wait cursor until it has ended.
TEST(MainProjectLife, ASaveThatTakesAWhileShowsItsProgress)
{
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        test::TempDir dir;
        Window w;
        if (chinese) w->actionContainer.value(QStringLiteral("actionChinese"))->trigger();
        w->window()->show();
        test::selectTree(*w, "Folder1", "Data");
        w.dialogs->files.push_back(test::writeFile(dir, "long.dat", test::rawFile(1 << 22)));
        w->loadfile();
        w->addnewFolder();
        test::selectTree(*w, "Folder2", "Data");
        w.dialogs->files.push_back(test::writeFile(dir, "second.dat", test::rawFile(1 << 22)));
        w->loadfile();
        test::settle();
        w.dialogs->clear();
        w->saveProgressDelay = 0;
        StatusPainted seen;
        w->window()->statusBar()->installEventFilter(&seen);
        w.dialogs->files.push_back(dir.file("p.vlm"));
        const QString saving = chinese ? QString::fromUtf8("正在保存项目......") : QStringLiteral("Project saving ......");
        EXPECT_TRUE(w->saveproject());
        w->window()->statusBar()->removeEventFilter(&seen);
        ASSERT_GE(seen.messages.size(), 3);
        EXPECT_EQ(seen.messages[0], saving);
        std::vector<int> percents;
        for (const QString &m : seen.messages.mid(1)) {
            ASSERT_TRUE(m.startsWith(saving + u' ') && m.endsWith(u'%')) << m.toStdString();
            percents.push_back(m.mid(saving.size() + 1).chopped(1).toInt());
        }
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_GE(percents.back(), 50);
        EXPECT_LE(percents.back(), 99);
        for (const bool waiting : seen.waiting) EXPECT_TRUE(waiting);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// An open runs on the window's thread too: the status bar is painted at once and the
// wait cursor shows while the file is read, and goes before a box about what could not
// be read.
TEST(MainProjectLife, AnOpenShowsTheWaitCursorWhileItReads)
{
    test::TempDir dir;
    const QString path = dir.file("p.vlm");
    {
        Window w;
        test::selectTree(*w, "Folder1", "Data");
        w.dialogs->files.push_back(test::writeFile(dir, "long.dat", test::rawFile(1 << 20)));
        w->loadfile();
        test::settle();
        w.dialogs->clear();
        w.dialogs->files.push_back(path);
        ASSERT_TRUE(w->saveproject());
    }
    Window w;
    w->window()->show();
    test::settle();
    StatusPainted seen;
    w->window()->statusBar()->installEventFilter(&seen);
    w->loadproject(path);
    w->window()->statusBar()->removeEventFilter(&seen);
    ASSERT_FALSE(seen.messages.isEmpty());
    EXPECT_EQ(seen.messages[0], "In progress Open Project ...");
    for (const bool waiting : seen.waiting) EXPECT_TRUE(waiting);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);

    // A file that is no project: the cursor goes with the failure.
    const QString broken = test::writeFile(dir, "broken.vlm", QByteArray("no project"));
    EXPECT_ANY_THROW(w->loadproject(broken));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// The project file saved at saved, written again at path with each folder's members
// as change gives them (the member's bytes in, the bytes to write out; nothing leaves
// the member out).
QString rewrittenProject(const test::TempDir &dir, const QString &saved, const QString &path,
                         const std::function<std::optional<QByteArray>(const QString &folder, const QString &part,
                                                                       const QByteArray &bytes)> &change)
{
    zip::Reader outer(saved);
    zip::Writer writer(path);
    writer.setComment(outer.comment());
    for (const QString &member : outer.names()) {
        const QString folderFile = dir.file("folder.vlmfd");
        QFile::remove(folderFile);
        outer.extract(member, folderFile);
        zip::Reader inner(folderFile);
        const QString rebuilt = dir.file("rebuilt-" + member);
        QFile::remove(rebuilt);
        zip::Writer folder(rebuilt);
        for (const QString &part : inner.names())
            if (const std::optional<QByteArray> bytes = change(QFileInfo(member).completeBaseName(), part, inner.read(part)))
                folder.addData(part, *bytes);
        folder.commit();
        writer.addFile(member, rebuilt);
    }
    writer.commit();
    return path;
}

} // namespace

TEST(MainProjectLife, AFolderThatCannotBeReadIsNamedAndTheFoldersAfterItOpen)
{
    test::TempDir dir;
    const QString saved = dir.file("saved.vlm");
    {
        Window w;
        w->vlmmodel->addnewTable();
        w->addnewFolder();
        test::selectTree(*w, "Folder2", "Table");
        w->vlmmodel->addnewTable();
        w->addnewFolder();
        test::selectTree(*w, "Folder3", "Table");
        w->vlmmodel->addnewTable();
        w.dialogs->files.push_back(saved);
        w->saveproject();
    }
    // Folder1 lost its table store, Folder2's is damaged.
    const QString path = rewrittenProject(dir, saved, dir.file("broken.vlm"), [](const QString &folder, const QString &part, QByteArray bytes) -> std::optional<QByteArray> {
        if (part != "Table.vlmtbz") return bytes;
        if (folder == "Folder1") return std::nullopt;
        if (folder == "Folder2") return QByteArray("not a store");
        return bytes;
    });
    Window w;
    w->vlmmodel->addnewTable();
    w.dialogs->buttons.push_back(QMessageBox::Discard);
    w.dialogs->files.push_back(path);
    test::StdoutCapture out;
    w->actionContainer.value("actionopenpj")->trigger();
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2", "Folder3"}));
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
    EXPECT_TRUE(test::items(*w, "Folder2", "Table").isEmpty());
    EXPECT_EQ(test::items(*w, "Folder3", "Table").size(), 1);
    ASSERT_EQ(w.dialogs->boxes().size(), 2u);
    EXPECT_EQ(w.dialogs->boxes()[1].title, "Alert");
    const QString text = w.dialogs->boxes()[1].text;
    EXPECT_TRUE(text.contains("Folder1: Table.vlmtbz could not be read, the folder holds what came before it: the folder "
                              "archive has no member Table.vlmtbz")) << text.toStdString();
    EXPECT_TRUE(text.contains("Folder2: Table.vlmtbz could not be read")) << text.toStdString();
    EXPECT_TRUE(text.contains("Saving the project will not keep what could not be read.")) << text.toStdString();
    EXPECT_TRUE(out.text().contains("Folder1: Table.vlmtbz could not be read")) << out.text().toStdString();
    EXPECT_EQ(status(w), "Project loaded incompletely!");
    EXPECT_FALSE(w->isnamed);
    EXPECT_TRUE(w->unsaved);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
    // As after reading the folders one by one: the last one is the model's current
    // folder, and the rebuilt tree has no selection.
    EXPECT_EQ(w->vlmmodel->currentitem.value("rootitem"), Value("Folder3"));
    EXPECT_EQ(w->treeWidget_PE->currentItem(), nullptr);
}

TEST(MainProjectLife, FiguresThatDoNotComeBackKeepTheProjectUnsaved)
{
    test::TempDir dir;
    const QString saved = dir.file("saved.vlm");
    {
        Window w;
        w->vlmmodel->addnewTable();
        w.dialogs->files.push_back(saved);
        w->saveproject();
    }
    // The same file with a figure in the store of Folder1.
    const QString figures = dir.file("Figure.vlmfigz");
    {
        h5::File store = h5::File::create(figures);
        store.attrs().writeTexts("figurelist", {"Figure1"});
        store.root().createGroup("Figure1");
    }
    const QString path = dir.file("withfigure.vlm");
    {
        zip::Reader outer(saved);
        zip::Writer writer(path);
        writer.setComment(outer.comment());
        for (const QString &member : outer.names()) {
            const QString folderFile = dir.file("folder.vlmfd");
            QFile::remove(folderFile);
            outer.extract(member, folderFile);
            zip::Reader inner(folderFile);
            const QString rebuilt = dir.file("rebuilt-" + member);
            zip::Writer folder(rebuilt);
            for (const QString &part : inner.names())
                folder.addData(part, part == "Figure.vlmfigz" ? [&] {
                    QFile f(figures);
                    f.open(QIODevice::ReadOnly);
                    return f.readAll();
                }() : inner.read(part));
            folder.commit();
            writer.addFile(member, rebuilt);
        }
        writer.commit();
    }
    Window w;
    w->loadproject(path);
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);   // what could be read is there
    EXPECT_FALSE(w->isnamed);
    EXPECT_TRUE(w->unsaved);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
    EXPECT_TRUE(w.dialogs->boxes()[0].text.contains("Folder1: "));
    EXPECT_FALSE(w.dialogs->boxes()[0].waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status(w), "Project loaded incompletely!");
    // Saving asks for a file, starting beside the one opened.
    w.dialogs->clear();
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].text, dir.file("untitled.vlm"));
}

// ---- folder exports and their re-import ----

TEST(MainExports, FolderStoresWrittenAndReadBack)
{
    test::TempDir dir;
    Window w;
    importEverything(w, dir);
    w.dialogs->clear();

    test::selectTree(*w, "Folder1", "Data");
    w.dialogs->files.push_back(dir.file("data.vlmdat"));
    w->actionContainer.value("actionTovlmdata")->trigger();
    EXPECT_TRUE(w.dialogs->showed("Notice", "Data export succeed!"));
    test::selectTree(*w, "Folder2", "Table");
    w.dialogs->files.push_back(dir.file("tables.vlmtbz"));
    w->actionContainer.value("actionExportTableFolder")->trigger();
    EXPECT_TRUE(w.dialogs->showed("Notice", "Data folder export succeed!"));
    test::selectTree(*w, "Folder2", "Figure");
    w.dialogs->files.push_back(dir.file("figures.vlmfigz"));
    w->actionContainer.value("actionExportFigureFolder")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 3u);
    EXPECT_EQ(w.dialogs->boxes()[2].text, "Data export succeed!");

    Window other;
    test::selectTree(*other, "Folder1", "Table");
    other->dragloadfilewntrance({dir.file("data.vlmdat"), dir.file("tables.vlmtbz"), dir.file("figures.vlmfigz")});
    EXPECT_TRUE(other.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*other, "Folder1", "Data"), test::items(*w, "Folder1", "Data"));
    EXPECT_EQ(test::items(*other, "Folder1", "Table"), test::items(*w, "Folder2", "Table"));
    for (const QString &name : test::items(*w, "Folder1", "Data"))
        expectSameData(*w->vlmmodel->project.at("Folder1").Data.at(name), *other->vlmmodel->project.at("Folder1").Data.at(name));

    // The data store through the single-file dialog goes to the model's current folder.
    other->addnewFolder();
    test::selectTree(*other, "Folder2", "Data");
    other->loadfile(dir.file("data.vlmdat"));
    EXPECT_EQ(test::items(*other, "Folder2", "Data").size(), 5);
}

namespace {

// A figure window that writes nothing but notes the cursor shown while it is asked to.
class CursorNotingFigure : public DocumentWidget, public VlmFigureIO {
public:
    using DocumentWidget::DocumentWidget;
    std::vector<bool> waiting;
    VlmFigureIO *figureWriter() override { return this; }
    QString figtype() const override { return QStringLiteral("line"); }
    void getsavefigIO(h5::File &, const h5::Group &) override
    {
        waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    }
    void savefig(const QString &, double, bool) override {}
    void exportvlmfig(const QString &) override {}
};

} // namespace

// A folder export is written on the window's thread, which handles no event meanwhile:
// the wait cursor shows while it writes and goes when it is done or has failed.
TEST(MainExports, AFolderExportShowsTheWaitCursorWhileItWrites)
{
    test::TempDir dir;
    Window w;
    test::selectTree(*w, "Folder1", "Figure");
    auto record = std::make_shared<FigureItem>();
    record->figtype = "line";
    record->figDM = "2D";
    const QString item = w->vlmmodel->addFigureItem(record, QStringLiteral("noted"));
    auto *figure = new CursorNotingFigure(QStringLiteral("figure"), ItemPath{"Folder1", "Figure", item, std::nullopt});
    w->windows().open(figure, figure);
    test::selectTree(*w, "Folder1", "Figure");
    w.dialogs->files.push_back(dir.file("figures.vlmfigz"));
    w->actionContainer.value("actionExportFigureFolder")->trigger();
    EXPECT_TRUE(w.dialogs->showed("Notice", "Data export succeed!"));
    EXPECT_EQ(figure->waiting, std::vector<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A window that cannot write itself fails the export; the cursor goes all the same.
    test::addPlainFigure(*w, QStringLiteral("plain"));
    test::selectTree(*w, "Folder1", "Figure");
    w.dialogs->clear();
    w.dialogs->files.push_back(dir.file("again.vlmfigz"));
    w->actionContainer.value("actionExportFigureFolder")->trigger();
    EXPECT_FALSE(w.dialogs->showed("Notice", "Data export succeed!"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainExports, CheckedTablesInEachFormat)
{
    test::TempDir dir;
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    const QString xlsx = dir.file("in.xlsx");
    test::writeXlsx(xlsx, {{"a", {"x|y", "1|2"}}, {"b", {"z", "3"}}});
    w->importResult(xlsx);
    w->importResult(test::writeFile(dir, "in.csv", "k\n1\n"));
    const QStringList names = test::items(*w, "Folder1", "Table");
    ASSERT_EQ(names.size(), 2);

    // Nothing checked: told to check, once a folder is given.
    w.dialogs->files.push_back(dir.path());
    w->actionContainer.value("actionExportResult")->trigger();
    EXPECT_TRUE(w.dialogs->showed("Notice", "Please set checked the result needed export!"));

    const struct {
        const char *action;
        QStringList files;
    } cases[] = {
        {"actionToCSV", {names[0] + "_Sheet1.csv", names[0] + "_Sheet2.csv"}},
        {"actionToExcel", {names[0] + ".xlsx"}},
        {"actionExportResult", {names[0] + ".xlsx"}},
        {"actionToMatlabfile", {names[0] + ".mat"}},
        {"actionToVlmTable", {names[0] + ".vlmtb"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        test::TempDir out;
        test::selectTree(*w, "Folder1", "Table");
        check(*w, 0);
        w.dialogs->clear();
        w.dialogs->files.push_back(out.path());
        test::LogCapture log;
        w->actionContainer.value(c.action)->trigger();
        EXPECT_TRUE(w.dialogs->showed("Notice", "Result Export Success!"));
        EXPECT_EQ(status(w), "Result Export Success!");
        EXPECT_TRUE(log.contains("Export Result!"));
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), c.files);
    }

    // A checked workbook without sheets writes nothing as CSV: no success is claimed.
    test::TempDir out;
    w->vlmmodel->addTableItem(std::make_shared<VlmTbModel>(), QStringLiteral("empty"));
    check(*w, 2);
    w.dialogs->clear();
    w.dialogs->files.push_back(out.path());
    w->actionContainer.value("actionToCSV")->trigger();
    EXPECT_FALSE(w.dialogs->showed("Notice", "Result Export Success!"));
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
}

// ---- merges ----

TEST(MainMerges, ResultTablesAndMeasurements)
{
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addTableItem(resultBook("stepfit", "f.tdms", 0, 10), QStringLiteral("r1"));
    w->vlmmodel->addTableItem(resultBook("stepfit", "f.tdms", 10, 20), QStringLiteral("r2"));
    w->vlmmodel->addTableItem(resultBook("adept", "f.tdms", 20, 30), QStringLiteral("r3"));
    check(*w, 0);
    check(*w, 2);
    w->actionContainer.value("actionMergeresult")->trigger();
    EXPECT_TRUE(w.dialogs->showed("Notice", "Cannot merge the selected files!"));
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 3);

    w.dialogs->clear();
    test::selectTree(*w, "Folder1");
    test::selectTree(*w, "Folder1", "Table");   // a new view starts unchecked
    check(*w, 0);
    check(*w, 1);
    w->mergeresult();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    const QStringList tables = test::items(*w, "Folder1", "Table");
    ASSERT_EQ(tables.size(), 4);
    EXPECT_TRUE(tables.back().startsWith("Rofmerged_"));
    const VlmArray &merged = w->vlmmodel->project.at("Folder1").Table.at(tables.back())->at("result");
    EXPECT_EQ(merged.data().shape().first, 4);
    EXPECT_FALSE(merged.fitdata.isNull());

    // Measurements of different sampling rates are refused with the model's words.
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Data");
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(8))});
    w->loadfile(test::writeFile(dir, "b.dat", test::rawFile(8)));
    test::selectTree(*w, "Folder1", "Data");
    ASSERT_EQ(w->vlmmodel->rowCount(), 2);
    check(*w, 0);
    check(*w, 1);
    w.dialogs->clear();
    w->actionContainer.value("actionMergedata")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].kind, "warning");
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "data is not the same sampling rate or channels");
    EXPECT_EQ(w->vlmmodel->rowCount(), 2);
}

// ---- the program ----

TEST(MainProjectLife, AProjectOpenedByARelativePathIsSavedBackToItsFile)
{
    // "velmora p.vlm" in the project's folder: the home was the empty text, the title
    // read "/p.vlm", and once the working folder had moved (the console's folder
    // button moves it) Save wrote p.vlm there, leaving the file opened as it was.
    test::TempDir dir;
    test::TempDir elsewhere;
    {
        Window w;
        test::selectTree(*w, "Folder1", "Table");
        w->vlmmodel->addnewTable();
        w.dialogs->files.push_back(dir.file("p.vlm"));
        ASSERT_TRUE(w->saveproject());
    }
    const QString cwd = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(cwd); });
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Window w;
    w->loadproject(QStringLiteral("p.vlm"));
    const QString folder = QFileInfo(dir.path()).absoluteFilePath();
    EXPECT_EQ(w->defaultsPath, folder);
    EXPECT_EQ(w->window()->windowTitle(), QStringLiteral("Velmora    %1/p.vlm").arg(folder));
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addnewTable();
    ASSERT_TRUE(w->saveproject());
    EXPECT_FALSE(QFileInfo::exists(elsewhere.file("p.vlm")));
    Window again;
    again->loadproject(dir.file("p.vlm"));
    EXPECT_EQ(test::items(*again, "Folder1", "Table").size(), 2);
}

TEST(MainProjectLife, ASaveOverAFileAnotherWindowSavedSinceAsksFirst)
{
    // Two windows (or two runs of the program) with the same project: the second save
    // replaced what the first had saved, without a word.
    test::TempDir dir;
    const QString path = dir.file("shared.vlm");
    {
        Window w;
        w.dialogs->files.push_back(path);
        ASSERT_TRUE(w->saveproject());
    }
    const auto tablesInFile = [&] {
        Window reader;
        reader->loadproject(path);
        return test::items(*reader, "Folder1", "Table").size();
    };
    const auto addTable = [](Window &w) {
        test::selectTree(*w, "Folder1", "Table");
        w->vlmmodel->addnewTable();
    };
    Window first;
    first->loadproject(path);
    {   // its own saves, one after the other, ask nothing
        addTable(first);
        ASSERT_TRUE(first->saveproject());
        addTable(first);
        ASSERT_TRUE(first->saveproject());
        EXPECT_TRUE(first.dialogs->boxes().size() == 2u) << "the two save reports only";
        first.dialogs->clear();
    }
    Window second;
    second->loadproject(path);
    for (int i = 0; i < 3; ++i) addTable(second);
    ASSERT_TRUE(second->saveproject());   // 5 tables in the file
    ASSERT_EQ(tablesInFile(), 5);

    addTable(first);   // 3 tables here
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Escape}) {
        first.dialogs->clear();
        first.dialogs->buttons.push_back(answer);
        EXPECT_FALSE(first->saveproject());
        const auto boxes = first.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Save Project");
        EXPECT_TRUE(boxes[0].text.contains(path)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Save | QMessageBox::Cancel);
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Cancel);
        EXPECT_TRUE(first->unsaved);
        EXPECT_EQ(tablesInFile(), 5);
    }
    first.dialogs->clear();
    first.dialogs->buttons.push_back(QMessageBox::Save);
    EXPECT_TRUE(first->saveproject());
    EXPECT_EQ(tablesInFile(), 3);
    EXPECT_FALSE(first->unsaved);

    // A file deleted since is written anew without a question; so is one saved as.
    first.dialogs->clear();
    ASSERT_TRUE(QFile::remove(path));
    addTable(first);
    EXPECT_TRUE(first->saveproject());
    EXPECT_EQ(tablesInFile(), 4);
    const QString other = dir.file("other.vlm");
    first.dialogs->files.push_back(other);
    EXPECT_TRUE(first->saveproject(true));
    addTable(first);
    EXPECT_TRUE(first->saveproject());
    for (const test::Asked &box : first.dialogs->boxes())
        EXPECT_NE(box.title, "Save Project") << box.text.toStdString();
}

TEST(MainProgram, StartsWithTheProjectOfItsCommandLine)
{
    test::TempDir dir;
    const QString path = dir.file("start.vlm");
    {
        Window w;
        importEverything(w, dir);
        w.dialogs->files.push_back(path);
        w->saveproject();
    }
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmora";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    test::TempDir home;
    {   // the test's own settings, whose update address is a closed local port: no network
        QDir().mkpath(home.path() + "/.Velmora/setting");
        VLMconfig settings = baseconfig();
        settings.setFilename(home.path() + "/.Velmora/setting/sysconfig.ini");
        settings.write();
    }
    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    velmora.setProcessEnvironment(env);
    velmora.start(program, {path});
    ASSERT_TRUE(velmora.waitForStarted(10000));
    auto logText = [&] {
        QString text;
        for (const QFileInfo &fi : QDir(home.path() + "/.Velmora/log").entryInfoList({"*.log"}, QDir::Files)) {
            QFile f(fi.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    };
    const bool started = QTest::qWaitFor([&] { return logText().contains("Velmora started"); }, 30000);
    velmora.kill();
    velmora.waitForFinished(10000);
    ASSERT_TRUE(started) << velmora.readAllStandardError().toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Load project %1, File version: ").arg(path))) << log.toStdString();
    EXPECT_TRUE(log.contains("Project Init: velmora "));
    EXPECT_FALSE(log.contains("[ERROR]")) << log.toStdString();
}
