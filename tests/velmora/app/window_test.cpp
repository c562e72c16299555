// The main window itself: construction and its callbacks, the start language, the
// title and unsaved mark, the memory watch, language switching, the window-state file
// and closing, the documents folder, fonts and the splash.
#include "apptest.h"

#include "core/errors.h"
#include "velmora/_version.h"
#include "velmora/config/configparams.h"
#include "velmora/config/filelayout.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMovie>
#include <QSettings>
#include <QStatusBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

// Returns the section inside the shared configuration, not a copy, so what a test inserts here is
// seen by the next window built and stays until something overwrites it.
Record *general() { return baseconfig().section(QStringLiteral("General")); }

// Restores the environment and settings a test changed.
struct LocaleEnv {
    // A null value means the variable has to be absent, which the tests treat as a different case
    // from one that is set.
    explicit LocaleEnv(const char *var, const char *value) : var_(var)
    {
        if (value)
            qputenv(var, value);
        else
            qunsetenv(var);
    }
    // Leaves the variable unset and the language at "eng", a fixed state for the next case, rather
    // than putting earlier values back.
    ~LocaleEnv()
    {
        qunsetenv(var_);
        general()->insert(QStringLiteral("language"), QStringLiteral("eng"));
    }
    // Only the pointer is kept and the destructor reads it again, so the name must outlive this
    // object; the tests pass string literals.
    const char *var_;
};

} // namespace

TEST(MainConstruction, NewProjectOfOneFolderWithItsTableGroupCurrent)
{
    // Without a state file the window starts as on a first run, so no stored geometry or version
    // can influence the checks.
    test::removeWindowState();
    // The capture has to exist before the window, because the init message checked at the end is
    // logged during construction.
    test::LogCapture log;
    Window w;
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    const TreeFolderEntry folder = w->treeRoot.value("Folder1");
    ASSERT_NE(folder.id, nullptr);
    EXPECT_EQ(w->treeWidget_PE->topLevelItemCount(), 1);
    EXPECT_EQ(folder.id->childCount(), 3);
    EXPECT_EQ(folder.id->child(0)->text(0), "Data");
    EXPECT_EQ(folder.id->child(2)->text(0), "Figure");
    // Compared as pointers: the current item must be the very tree item that the folder's subtree
    // holds under "Table".
    EXPECT_EQ(w->treeWidget_PE->currentItem(), folder.subtree.value("Table"));
    EXPECT_EQ(w->vlmmodel->childitem(), std::optional<QString>("Table"));
    EXPECT_EQ(w->tableWidget_PE->model(), w->vlmmodel.get());
    EXPECT_EQ(w->vlmmodel->rowCount(), 0);
    // A new project counts as unsaved from the start, so closing a fresh window asks a question.
    // Tests that want a silent close clear this flag first.
    EXPECT_TRUE(w->unsaved);
    EXPECT_FALSE(w->isnamed);
    EXPECT_EQ(w->projectname, "untitled.vlm");
    // An unnamed project shows its file name without a folder, and already carries the mark.
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
    EXPECT_TRUE(w->timer.isActive());
    EXPECT_EQ(w->timer.interval(), 1000);
    // This holds a process object, not a number. It is empty after construction, and the memory
    // tests put their own object here.
    EXPECT_EQ(w->pid, nullptr);
    EXPECT_FALSE(w->_haswarninged);
    EXPECT_EQ(w->version, get_versions());
    EXPECT_EQ(w->vlmmodel->version, get_versions());
    EXPECT_EQ(w->defaultsPath, QDir::homePath() + "/.Velmora/Documents");
    EXPECT_TRUE(log.contains("Project Init: velmora " + get_versions()));
}

TEST(MainConstruction, EveryCallbackIsResolvedButThoseOfWindowsStillToCome)
{
    Window w;
    // Every window has come.
    QStringList later;
    // The list later names the callbacks that may still be unresolved. It is empty, so a single
    // unresolved name fails the comparison. Duplicates are dropped and both lists sorted, so only
    // the set of names counts.
    QStringList unresolved = w->unresolvedCallbacks();
    unresolved.removeDuplicates();
    unresolved.sort();
    later.sort();
    EXPECT_EQ(unresolved, later);
    // Looks each catalogue name up directly, so the test does not depend on unresolvedCallbacks()
    // alone to report a gap.
    for (const QString &name : MainPanel::controllerCallbackNames())
        EXPECT_TRUE(w->callback(name) || later.contains(name)) << name.toStdString();
}

TEST(MainConstruction, StartLanguageFromTheStateFileOrTheSystem)
{
    QTranslator reference;
    // Loads the same built-in catalogue separately, so the expected Chinese text is looked up and
    // not written into the test.
    ASSERT_TRUE(reference.load(":/lang/zh-CN.qm"));
    const QString chinese = reference.translate("MainPanel", "New Project");
    ASSERT_FALSE(chinese.isEmpty());   // the translation is built in
    struct Case {
        const char *what;
        bool stateFile;
        // Empty together with stateFile set gives a file that has no version entry; without a
        // state file the value is not used.
        std::optional<QString> storedVersion;   // of the state file
        // Null removes the setting instead of storing an empty one.
        const char *setting;                    // General/language before the start
        const char *lang;                       // LANG of the environment
        const char *expected;
        // Kept apart from expected because the two can differ: with a state file of another
        // version the window starts in "eng" while the setting stays "zh-CN".
        const char *settingAfter;
    };
    const QString running = get_versions();
    // Without a state file the system locale decides and the setting is overwritten: zh_CN and
    // zh_TW both give "zh-CN", en_US or no locale gives "eng". With a file of the running version,
    // or one without a version, the setting wins over the locale, even an unknown name such as
    // "klingon". A missing setting under zh_CN ends as "zh-CN" and is stored.
    const Case cases[] = {
        {"first start, Chinese system", false, std::nullopt, "eng", "zh_CN.UTF-8", "zh-CN", "zh-CN"},
        {"first start, Taiwanese system", false, std::nullopt, "eng", "zh_TW", "zh-CN", "zh-CN"},
        {"first start, English system", false, std::nullopt, "zh-CN", "en_US.UTF-8", "eng", "eng"},
        {"first start, no locale", false, std::nullopt, "zh-CN", nullptr, "eng", "eng"},
        {"state of this version, Chinese setting", true, running, "zh-CN", "en_US", "zh-CN", "zh-CN"},
        {"state without version, Chinese setting", true, std::nullopt, "zh-CN", nullptr, "zh-CN", "zh-CN"},
        {"state of this version, other setting", true, running, "klingon", "zh_CN", "klingon", "klingon"},
        {"state of another version", true, QString("0.0.1"), "zh-CN", "zh_CN", "eng", "zh-CN"},
        {"state of this version, no language setting", true, running, nullptr, "zh_CN", "zh-CN", "zh-CN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stateFile)
            test::writeWindowState(c.storedVersion);
        else
            test::removeWindowState();
        // Declared before the window, so it is undone only after the window is destroyed. The
        // file, the environment and the setting must all be in place before construction, which is
        // when the language is chosen.
        LocaleEnv env("LANG", c.lang);
        if (c.setting)
            general()->insert("language", QString::fromLatin1(c.setting));
        else
            general()->remove("language");
        // Must start before the window is built, since the messages about the state file are
        // printed during construction.
        test::StdoutCapture out;
        Window w;
        EXPECT_EQ(w->lang, c.expected);
        EXPECT_EQ(general()->value("language").asString(), c.settingAfter);
        const bool inChinese = QString(c.expected) == "zh-CN";
        // The action text shows that the catalogue was really applied and not just the code
        // stored. For "klingon" the text stays English.
        EXPECT_EQ(w->actionContainer.value("actionnewpj")->text(), inChinese ? chinese : "New Project");
        if (!c.stateFile) {
            EXPECT_TRUE(out.text().contains("No ini file exist"));
        }
        // Only the "0.0.1" case gets here; a file without a version is not reported as a different
        // one.
        if (c.storedVersion && *c.storedVersion != running) {
            EXPECT_TRUE(out.text().contains("Version: 0.0.1"));
        }
        // Switches back before the window goes, so that a Chinese case does not carry over into
        // the next one.
        w->_toEnglish();
    }
    test::removeWindowState();
}

TEST(MainConstruction, LanguageCodeOfTheEnvironment)
{
    // The code ends where the encoding, the modifier or the next list entry begins: "zh_CN.UTF-8"
    // gives "zh_CN", "de_DE@euro" gives "de_DE", and "zh_TW:en" gives its first entry. "C" and
    // "POSIX" name no language and count like an unset variable.
    const struct {
        const char *var;
        const char *value;
        std::optional<QString> code;
    } cases[] = {
        {"LANG", "zh_CN.UTF-8", QString("zh_CN")}, {"LC_ALL", "de_DE@euro", QString("de_DE")},
        {"LANGUAGE", "zh_TW:en", QString("zh_TW")}, {"LANG", "C", std::nullopt},
        {"LC_ALL", "POSIX", std::nullopt},           {"LANG", nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        // Sets just the one variable of the case. The cases without a result therefore count on
        // the other two naming no language when the tests start.
        LocaleEnv env(c.var, c.value);
        EXPECT_EQ(systemLanguageCode(), c.code) << c.var << "=" << (c.value ? c.value : "");
    }
}

// ---- title and unsaved state ----

TEST(MainTitle, TheMarkFollowsChangesOfANamedProjectOnly)
{
    Window w;
    // The unnamed project already shows the mark, so the signal must leave the title as it is.
    emit w->vlmmodel->projectchanged(true);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
    EXPECT_TRUE(w->unsaved);

    // Puts the window by hand into the state of a saved project. The title is built from these
    // strings alone, so the path need not exist.
    w->isnamed = true;
    w->unsaved = false;
    w->defaultsPath = "/data/runs";
    w->projectname = "p.vlm";
    w->updatewindowTitle();
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    /data/runs/p.vlm");
    w->addnewFolder();   // a change of the project
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    /data/runs/p.vlm*");
    EXPECT_TRUE(w->unsaved);
    // A second change must not add a second star.
    emit w->vlmmodel->projectchanged(true);
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    /data/runs/p.vlm*");

    // Here the title goes back to the bare file name, without the folder.
    w->projectupdate();
    EXPECT_EQ(w->window()->windowTitle(), "Velmora    p.vlm*");
}

TEST(MainTitle, AChangeRefreshesTheMemoryLabelBeforeTheMark)
{
    Window w;
    w->isnamed = true;
    w->unsaved = false;
    w->updatewindowTitle();
    // Notes the window title at the moment the memory share is read, which makes the order of the
    // two steps inside one signal visible.
    struct Probe : test::FakeProcess {
        QMainWindow *window = nullptr;
        QStringList titles;
        double memory_percent() override
        {
            titles << window->windowTitle();
            return FakeProcess::memory_percent();
        }
    };
    auto probe = std::make_shared<Probe>();
    probe->window = w->window();
    w->pid = probe;
    emit w->vlmmodel->projectchanged(true);
    ASSERT_FALSE(probe->titles.isEmpty());
    // The first reading must still see the title without the star. If the mark were set before the
    // label was refreshed, this title would already end with "*".
    EXPECT_FALSE(probe->titles.front().endsWith("*"));
    EXPECT_TRUE(w->window()->windowTitle().endsWith("*"));
}

TEST(MainTitle, CurrentSelectedItem)
{
    Window w;
    Record item = w->currentSelectedItem();
    EXPECT_EQ(item.value("rootitem"), Value("Folder1"));
    EXPECT_EQ(item.value("childitem"), Value("Table"));
    // -1 means that no table row is selected; it is a number, not a null value like the two fields
    // above it can be.
    EXPECT_EQ(item.value("itemname"), Value(-1));
    // The Table group is current, so the new entry lands in the visible list as row 0 under the
    // name "Table1".
    w->vlmmodel->addnewTable();
    w->tableWidget_PE->selectRow(0);
    EXPECT_EQ(w->currentSelectedItem().value("itemname"), Value("Table1"));
    // With no tree item left, the folder and group become null while the item name keeps its -1.
    test::clearTree(*w);
    w->tableWidget_PE->clearSelection();
    item = w->currentSelectedItem();
    EXPECT_TRUE(item.value("rootitem").isNull());
    EXPECT_TRUE(item.value("childitem").isNull());
    EXPECT_EQ(item.value("itemname"), Value(-1));
}

// ---- memory watch ----

TEST(MainMemory, LabelText)
{
    // The resident size is given in bytes and shown in units of 1048576, rounded to a whole
    // number: 10 units plus one byte stay "10M". The processor figure keeps one decimal and the
    // share two, so 1.4648 becomes "1.46%".
    const struct {
        double cpu;
        qint64 rss;
        double share;
        const char *text;
    } cases[] = {
        {12.5, 240 * 1048576LL, 1.4648, "CPU:12.5% | Memory: 240M (1.46%)"},
        {0.0, 1048576LL / 2 * 3, 0.0, "CPU:0.0% | Memory: 2M (0.00%)"},   // 1.5 rounds to even
        {103.2, 1048576LL * 10 + 1, 90.0, "CPU:103.2% | Memory: 10M (90.00%)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(memoryLabel(c.cpu, c.rss, c.share), c.text);
}

TEST(MainMemory, TheWarningComesOnceAtNinetyPercent)
{
    Window w;
    auto process = std::make_shared<test::FakeProcess>();
    w->pid = process;
    // Just below the limit. Together with the 90.0 further down it fixes the limit as inclusive:
    // 89.99 is silent and 90.0 warns.
    process->share = 89.99;
    w->updatemem();
    EXPECT_EQ(w->statusbar->memlabel->text(), "CPU:12.5% | Memory: 240M (89.99%)");
    EXPECT_TRUE(w.dialogs->boxes().empty());

    process->share = 90.0;
    w->gcauto();   // refreshes the label, never warns
    EXPECT_EQ(w->statusbar->memlabel->text(), "CPU:12.5% | Memory: 240M (90.00%)");
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // The share is still 90.0 from above, so the warning comes from this path and not from a new
    // reading.
    w->addnewFolder();   // a change refreshes at once
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    const test::Asked box = w.dialogs->boxes().front();
    EXPECT_EQ(box.kind, "warning");
    EXPECT_EQ(box.title, "memory waring");
    // The twelve spaces are part of the message: they start each text line and stand alone on the
    // last one. The comparison is exact, so a change of the layout fails here.
    const QString pad(12, ' ');
    EXPECT_EQ(box.text, "\n" + pad + "memory usage has exceed 80%. \n\n" + pad + "Please pay attention to save files.\n\n"
                            + pad + "You could close unused data Figure or\n\n" + pad
                            + "Delete some big file in Data Folder to save memory!\n" + pad);
    EXPECT_TRUE(w->_haswarninged);

    // The flag stays set when the share falls to 50 and also when the project is cleared, so 99
    // brings no second box.
    process->share = 50;
    w->updatemem();
    process->share = 99;
    w->projectclear();
    w->updatemem();
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
}

TEST(MainMemory, TheTimerRefreshesTheLabel)
{
    Window w;
    auto process = std::make_shared<test::FakeProcess>();
    w->pid = process;
    // Shortened from 1000 ms so the test need not wait a full second for a tick.
    w->timer.setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->statusbar->memlabel->text() == "CPU:12.5% | Memory: 240M (1.46%)"; }, 2000));
    // The label proves one refresh. A read count that grows further proves that the timer repeats.
    const int reads = process->reads;
    EXPECT_TRUE(QTest::qWaitFor([&] { return process->reads > reads; }, 2000));
}

TEST(MainMemory, FiguresOfThisProcess)
{
    ProcessHandle self(QCoreApplication::applicationPid());
    // The first call has no earlier reading to compare with and gives 0. The next call covers the
    // time since this one, so this call must come before the busy loop.
    EXPECT_EQ(self.cpu_percent(), 0.0);
    // Busy for 200 ms: many ticks of the processor clock.
    volatile double sink = 0;
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 200)
        for (int i = 0; i < 100000; ++i)
            sink = sink + i * 1e-9;
    const double cpu = self.cpu_percent();
    EXPECT_GT(cpu, 0.0);
    // The figure arrives already rounded to one decimal, so rounding it again must not change it.
    EXPECT_EQ(cpu, std::round(cpu * 10) / 10);
    const qint64 rss = self.rss();
    // A low bound that still catches a wrong unit: 100 MB counted in 4 KB pages would be only
    // about 25600.
    EXPECT_GT(rss, 4 * 1048576LL);
    const double share = self.memory_percent();
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 100.0);
    // The resident size is read a second time and may have moved since the share was taken, hence
    // the tolerance of half a percentage point.
    EXPECT_NEAR(share, double(self.rss()) / double(physicalMemory()) * 100, 0.5);
}

// ---- language ----

TEST(MainLanguage, SwitchingRetranslatesFormAndCatalogue)
{
    Window w;
    w->updatewindowTitle();
    // Kept to show that retranslating the form does not replace the project title with a text of
    // the form.
    const QString title = w->window()->windowTitle();
    QAction *newProject = w->actionContainer.value("actionnewpj");
    QTranslator reference;
    ASSERT_TRUE(reference.load(":/lang/zh-CN.qm"));
    w->_toChinese();
    // Switching to the language already active must change nothing; the English switch is repeated
    // for the same reason.
    w->_toChinese();
    EXPECT_EQ(w->lang, "zh-CN");
    EXPECT_EQ(newProject->text(), reference.translate("MainPanel", "New Project"));
    EXPECT_EQ(w->dockWidget_2->windowTitle(), reference.translate("MainWindow", "Project Manager"));
    // Guards against a catalogue entry that merely repeats the English text, which would make the
    // line above prove nothing.
    EXPECT_NE(w->dockWidget_2->windowTitle(), "Project Manager");
    EXPECT_EQ(w->window()->windowTitle(), title);
    w->_toEnglish();
    w->_toEnglish();
    EXPECT_EQ(w->lang, "eng");
    EXPECT_EQ(newProject->text(), "New Project");
    EXPECT_EQ(w->dockWidget_2->windowTitle(), "Project Manager");
    w->actionContainer.value("actionChinese")->trigger();
    EXPECT_EQ(w->lang, "zh-CN");
    w->actionContainer.value("actionEnglish")->trigger();
    EXPECT_EQ(w->lang, "eng");
}

// ---- window state and closing ----

TEST(MainWindowState, WrittenAtCloseAndRestoredAtStart)
{
    test::removeWindowState();
    // Takes the folder away as well, so the state file has to be stored even when its folder was
    // missing beforehand.
    QDir(QDir::homePath() + "/.Velmora/setting").removeRecursively();
    {
        Window w;
        // Without this the close would ask about the unsaved project first.
        w->unsaved = false;
        w->window()->resize(900, 640);
        w->window()->show();
        EXPECT_TRUE(w->window()->close());
        // The test window records the exit status instead of ending the program, so the test can
        // go on after a close.
        EXPECT_EQ(w.exits, std::vector<int>{1});
    }
    ASSERT_TRUE(QFile::exists(test::windowStatePath()));
    {
        QSettings s(test::windowStatePath(), QSettings::IniFormat);
        EXPECT_EQ(s.value("version").toString(), get_versions());
        EXPECT_FALSE(s.value("geometry").toByteArray().isEmpty());
        EXPECT_FALSE(s.value("windowState").toByteArray().isEmpty());
    }
    Window again;
    EXPECT_EQ(again->window()->width(), 900);
    EXPECT_NEAR(again->window()->height(), 640, 40);   // the platform's frame estimate

    // A file of another version restores nothing; the next close stores this version.
    {
        // The block matters: QSettings writes pending changes at the latest when it is destroyed,
        // so the changed version is on disk before the next window reads it.
        QSettings s(test::windowStatePath(), QSettings::IniFormat);
        s.setValue("version", "0.0.1");
    }
    test::StdoutCapture out;
    Window other;
    // The stored width was 900, so any other width shows that the geometry was not taken from the
    // file.
    EXPECT_NE(other->window()->width(), 900);
    EXPECT_TRUE(out.text().contains("Version: 0.0.1"));
    other->writeini();
    QSettings s(test::windowStatePath(), QSettings::IniFormat);
    EXPECT_EQ(s.value("version").toString(), get_versions());
}

TEST(MainWindowState, ReadingWithoutFileOrOnAnotherSystem)
{
    Window w;
    // Removed only after the window is built. Construction copes with a missing file by printing a
    // message, while calling readini() directly throws.
    test::removeWindowState();
    try {
        w->readini();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(QString(e.what()).indexOf("No ini file exist"), -1);
    }
    EXPECT_FALSE(QFile::exists(test::windowStatePath()));
    // On a system it does not know, reading and writing both do nothing: no error although the
    // file is missing, and no file created.
    setPlatformSystemOverride("Plan9");
    EXPECT_NO_THROW(w->readini());
    EXPECT_NO_THROW(w->writeini());
    setPlatformSystemOverride(QString());
    EXPECT_FALSE(QFile::exists(test::windowStatePath()));
    EXPECT_EQ(windowStateFile("Plan9"), std::nullopt);
    qputenv("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
    // The system is passed by name, so the Windows path with its backslashes can be checked on any
    // platform.
    EXPECT_EQ(windowStateFile("Windows"), QString("C:\\Users\\u\\AppData\\Roaming\\Velmora\\VLMconfig.ini"));
    EXPECT_EQ(windowStateFile("Darwin"), QDir::homePath() + "/.Velmora/setting/VLMconfig.ini");
}

TEST(MainClosing, AnUnsavedProjectAsksAndClosesThatGoThroughEndWithStatusOne)
{
    struct Case {
        const char *what;
        bool unsaved;
        // Empty when no question is expected; otherwise the answer that the replaced dialogs will
        // give.
        std::optional<QMessageBox::StandardButton> answer;
        bool closes;
    };
    // Only Ok lets the close go through. Dismissing the box counts as a refusal, the same as No.
    const Case cases[] = {
        {"saved", false, std::nullopt, true},
        {"unsaved, Ok", true, QMessageBox::Ok, true},
        {"unsaved, No", true, QMessageBox::No, false},
        {"unsaved, box dismissed", true, QMessageBox::Escape, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without the file, so finding it later shows that it was written in this
        // case, even when the close was refused.
        test::removeWindowState();
        Window w;
        w->unsaved = c.unsaved;
        // Queued beforehand, because the question is asked and answered inside close().
        if (c.answer)
            w.dialogs->buttons.push_back(*c.answer);
        w->window()->show();
        EXPECT_EQ(w->window()->close(), c.closes);
        EXPECT_TRUE(QFile::exists(test::windowStatePath()));   // written before the question
        EXPECT_EQ(w.exits, c.closes ? std::vector<int>{1} : std::vector<int>{});
        const auto boxes = w.dialogs->boxes();
        if (!c.unsaved) {
            EXPECT_TRUE(boxes.empty());
            // The remaining checks concern the question box, which a saved project does not get.
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Close");
        EXPECT_EQ(boxes[0].text, "Please confirm the file have saved!");
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok | QMessageBox::No);
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::NoButton);
        EXPECT_EQ(w->window()->isVisible(), !c.closes);
    }
}

TEST(MainClosing, TheExitActionClosesTheWindow)
{
    Window w;
    w->unsaved = false;
    w->window()->show();
    w->actionContainer.value("actionExit")->trigger();
    EXPECT_FALSE(w->window()->isVisible());
    EXPECT_EQ(w.exits, std::vector<int>{1});
}

TEST(MainClosing, AStateFileThatCannotBeWrittenDoesNotStopTheClose)
{
    Window w;
    // Kept so it can be put back right after the close; later tests build their paths from the
    // home folder.
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    // The project is still unsaved here, so the question comes as usual and needs an answer.
    w.dialogs->buttons.push_back(QMessageBox::Ok);
    w->window()->show();
    EXPECT_TRUE(w->window()->close());
    qputenv("HOME", home);
    EXPECT_EQ(w.exits, std::vector<int>{1});
}

// ---- documents folder ----

TEST(MainDocumentsFolder, PerSystem)
{
    const QString doc = Velmora::getdefaultspath();
    EXPECT_EQ(doc, QDir::homePath() + "/.Velmora/Documents");
    EXPECT_TRUE(QFileInfo(doc).isDir());
    // The folder exists by now, so a second call must accept it and return the same path.
    EXPECT_EQ(Velmora::getdefaultspath(), doc);

    test::TempDir profile;
    qputenv("USERPROFILE", profile.path().toLocal8Bit());
    setPlatformSystemOverride("Windows");
    // Stored first and compared after the override is lifted, so that the checks below run under
    // the real system again.
    const QString windows = Velmora::getdefaultspath();
    setPlatformSystemOverride("Plan9");
    EXPECT_THROW(Velmora::getdefaultspath(), ValueError);
    setPlatformSystemOverride(QString());
    // The Windows path ends with a slash, unlike the one above; code that appends a file name has
    // to cope with both forms.
    EXPECT_EQ(windows, profile.path() + "/Documents/");
    EXPECT_FALSE(windows.contains('\\'));
    EXPECT_TRUE(QFileInfo(profile.path() + "/Documents").isDir());
}

// ---- fonts and splash ----

TEST(MainFonts, ShippedFontsAreAddedAndOthersSkipped)
{
    test::TempDir dir;
    const QString font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test needs this system font; without it there would be nothing valid to copy.
    ASSERT_TRUE(QFile::exists(font));
    QFile::copy(font, dir.file("a.ttf"));
    test::writeFile(dir, "b.ttf", "no font");
    QFile::copy(font, dir.file("c.ttf"));
    QFile::copy(font, dir.file(".hidden.ttf"));
    // Only a.ttf and c.ttf count. The broken b.ttf is passed over without stopping the rest, and
    // the hidden file is left out although its content is a valid font.
    EXPECT_EQ(mplinit(dir.path()), 2);
    EXPECT_EQ(mplinit(dir.file("missing")), 0);
}

TEST(MainSplash, AnimatesOnTopAndIgnoresTheMouse)
{
    // Declared before the splash, which works with a pointer to it, so the movie is destroyed
    // last.
    QMovie movie(":/blue/1.gif");
    ASSERT_TRUE(movie.isValid());
    SplashPanel splash(&movie);
    EXPECT_TRUE(splash.font().bold());
    EXPECT_EQ(splash.font().pointSize(), 14);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    // Nothing here starts the movie, so the splash must have done it on construction.
    EXPECT_EQ(movie.state(), QMovie::Running);
    splash.show();
    // Frames arrive through the event loop, which the wait keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.pixmap().isNull(); }, 2000));
    // A plain QSplashScreen hides when it is clicked; this one has to stay visible.
    QTest::mouseClick(&splash, Qt::LeftButton);
    QTest::mouseDClick(&splash, Qt::LeftButton);
    QTest::mouseMove(&splash, QPoint(5, 5));
    EXPECT_TRUE(splash.isVisible());
    splash.showMessage("In progress Open Velmora ......", Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
    EXPECT_EQ(splash.message(), "In progress Open Velmora ......");
    QMainWindow main;
    // Shown before finish(), which waits for the main window to appear before it closes the
    // splash.
    main.show();
    splash.finish(&main);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 2000));
}

TEST(MainClosing, TheRealQuestionBoxAsksOkOrNo)
{
    // The window's own dialogs: Qt's box, answered by clicking its buttons.
    auto w = std::make_unique<Velmora>();
    std::vector<int> exits;
    // Replaces the step that would end the program, so the test survives the close and can check
    // the status.
    w->endProgram = [&exits](int code) { exits.push_back(code); };
    w->window()->show();
    QString title, text;
    QList<QAbstractButton *> buttons;
    // The box blocks inside close() until it is answered, so the click has to be scheduled before
    // close() is called.
    auto answer = [&](QMessageBox::StandardButton which) {
        // Runs after this helper has returned, so the button is captured by value; the other
        // captures refer to variables of the test body that are still alive.
        QTimer::singleShot(100, [&, which] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The texts are copied before the click, since the click ends the box.
                title = box->windowTitle();
                text = box->text();
                // These pointers belong to the box, so after the click only their number may be
                // used.
                buttons = box->buttons();
                QTest::mouseClick(box->button(which), Qt::LeftButton);
            }
        });
    };
    // No comes first because it leaves the window open, so the same window can then be closed with
    // Ok.
    answer(QMessageBox::No);
    EXPECT_FALSE(w->window()->close());
    EXPECT_EQ(title, "Close");
    EXPECT_EQ(text, "Please confirm the file have saved!");
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(w->window()->isVisible());
    answer(QMessageBox::Ok);
    EXPECT_TRUE(w->window()->close());
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(w->unsaved);   // nothing was saved on the way out
}
