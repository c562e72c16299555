// The process set-up of the main window tests and their helpers.
// - Settings, documents and the window-state file live in a temporary home folder.
// - The offscreen screen is 1920 x 1080, larger than the main window (set by the
//   shared test main).
// - The update address points at an unused local port: nothing leaves the machine.
#include "apptest.h"

#include "frame/excel.h"
#include "tabular/table.h"
#include "tdms/tdmswriter.h"
#include "velmora/config/configparams.h"
#include "velmora/fileio/fixtures.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace velmora::test {

// Runs five rounds of delivering events and then waiting 5 ms. One pass would not do: a handler
// may post further events or start a short timer, and those arrive in a later round.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

// ---- dialogs ----

namespace {
bool underWaitCursor()
{
    // overrideCursor() is null while no override cursor is set, so the pointer is tested before
    // its shape is read.
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}
} // namespace

// Records the question first, then takes the next queued answer. With an empty queue it returns Ok
// even if Ok is not among the buttons offered, so a test that needs Yes or No must queue it
// beforehand.
QMessageBox::StandardButton ScriptedDialogs::information(QWidget *, const QString &title, const QString &text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    asked.push_back({QStringLiteral("information"), title, text, QString(), buttons, defaultButton, underWaitCursor()});
    // The parameter hides the queue of the same name, hence this->.
    if (this->buttons.empty())
        return QMessageBox::Ok;
    const QMessageBox::StandardButton b = this->buttons.front();
    this->buttons.pop_front();
    return b;
}

// Takes nothing from the button queue, so a warning between two questions does not use up an
// answer meant for the second.
QMessageBox::StandardButton ScriptedDialogs::warning(QWidget *, const QString &title, const QString &text)
{
    asked.push_back({QStringLiteral("warning"), title, text, QString(), QMessageBox::Ok, QMessageBox::NoButton, underWaitCursor()});
    return QMessageBox::Ok;
}

namespace {
// The null string stands for a cancelled dialog. Open, save and folder dialogs share one queue, so
// a test queues its paths in the order the dialogs come up, whatever their kind.
QString nextFile(std::deque<QString> &q)
{
    if (q.empty())
        return QString();
    QString f = q.front();
    q.pop_front();
    return f;
}
} // namespace

QString ScriptedDialogs::getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    // The entry leaves waitCursor at its default, so false here says nothing about the cursor at
    // the time.
    asked.push_back({QStringLiteral("open"), caption, dir, filter, {}});
    return nextFile(files);
}

QStringList ScriptedDialogs::getOpenFileNames(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    asked.push_back({QStringLiteral("opens"), caption, dir, filter, {}});
    if (fileLists.empty())
        return {};
    QStringList l = fileLists.front();
    fileLists.pop_front();
    return l;
}

QString ScriptedDialogs::getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    asked.push_back({QStringLiteral("save"), caption, dir, filter, {}});
    return nextFile(files);
}

QString ScriptedDialogs::getExistingDirectory(QWidget *, const QString &caption, const QString &dir)
{
    asked.push_back({QStringLiteral("folder"), caption, dir, QString(), {}});
    return nextFile(files);
}

std::optional<Record> ScriptedDialogs::figureExport(const QString &path)
{
    // Recorded before the branch, so the real dialog shows up in asked as well. In that case the
    // queue is left untouched.
    asked.push_back({QStringLiteral("figureexport"), QString(), path, QString(), {}});
    if (realFigureExport)
        return UserDialogs::figureExport(path);
    if (figureExports.empty())
        return std::nullopt;
    std::optional<Record> r = figureExports.front();
    figureExports.pop_front();
    return r;
}

std::optional<qint64> ScriptedDialogs::samplingRate(QWidget *parent, const QString &file, qint64 offered)
{
    asked.push_back({QStringLiteral("samplingrate"), file, QString::number(offered), QString(), {}});
    if (realSamplingRate)
        return UserDialogs::samplingRate(parent, file, offered);
    // Unlike the figure export, an empty queue here accepts: an offered 100000 comes back as
    // 100000. A cancel has to be queued as an explicit nullopt.
    if (rates.empty())
        return offered;
    const std::optional<qint64> r = rates.front();
    rates.pop_front();
    return r;
}

std::vector<Asked> ScriptedDialogs::boxes() const
{
    std::vector<Asked> out;
    for (const Asked &a : asked)
        if (a.kind == u"information" || a.kind == u"warning")
            out.push_back(a);
    return out;
}

// Both strings must match in full; a box whose text merely contains the one given does not count.
bool ScriptedDialogs::showed(const QString &title, const QString &text) const
{
    for (const Asked &a : boxes())
        if (a.title == title && a.text == text)
            return true;
    return false;
}

// ---- the window ----

Window::Window()
{
    w = std::make_unique<Velmora>();
    auto d = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before the move, because d is empty once ownership has passed on.
    dialogs = d.get();
    w->setDialogs(std::move(d));
    // The lambda keeps this, so the object must stay at its address. It can be neither copied nor
    // moved, owing to its unique_ptr member and its declared destructor.
    w->endProgram = [this](int code) { exits.push_back(code); };
    w->importWizard = defaultWizard();
}

Window::~Window() = default;

void selectTree(Velmora &w, const QString &folder, const QString &group)
{
    const TreeFolderEntry entry = w.treeRoot.value(folder);
    QTreeWidgetItem *node = group.isEmpty() ? entry.id : entry.subtree.value(group);
    // A failed ASSERT leaves this helper alone; the calling test runs on with the failure recorded
    // and the selection unchanged.
    ASSERT_NE(node, nullptr) << folder.toStdString() << "/" << group.toStdString();
    w.treeWidget_PE->setCurrentItem(node);
}

void addPlainFigure(Velmora &w, const QString &name)
{
    auto fig = std::make_shared<FigureItem>();
    fig->figtype = "line";
    fig->figDM = "2D";
    // The document's path below is built from the name the model returns, not from the one asked
    // for, so the item has to be added before its window is made.
    const QString item = w.vlmmodel->addFigureItem(fig, name);
    auto *window = new DocumentWidget(QStringLiteral("figure"),
                                      ItemPath{*w.vlmmodel->rootitem(), QStringLiteral("Figure"), item, std::nullopt});
    w.windows().open(window, window);
}

void clearTree(Velmora &w)
{
    // Qt keeps the current item and the selection apart, so both are reset.
    w.treeWidget_PE->setCurrentItem(nullptr);
    w.treeWidget_PE->clearSelection();
}

QStringList folders(const Velmora &w) { return w.vlmmodel->project.keys(); }

QStringList items(const Velmora &w, const QString &folder, const QString &group)
{
    // An unknown folder gives an empty list, which looks the same as a group without items.
    const ProjectFolder *f = w.vlmmodel->project.find(folder);
    return f ? f->names(group) : QStringList();
}

QStringList actionNames(const QMenu *menu)
{
    QStringList out;
    // Actions without an object name, such as plain separators, yield empty strings and so keep
    // their place in the list.
    for (QAction *a : menu->actions())
        out << (a->menu() ? a->menu()->objectName() : a->objectName());
    return out;
}

// Redirects file descriptor 1 rather than a stream object, so output through printf and std::cout
// is caught alike. The flush comes first so that text buffered earlier still goes to the old
// target. After dup2 descriptor 1 refers to the file by itself, and closing f does not end the
// capture.
StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    path_ = dir_.file(QStringLiteral("stdout.txt"));
    saved_ = ::dup(1);
    FILE *f = std::fopen(path_.toLocal8Bit().constData(), "w");
    ::dup2(::fileno(f), 1);
    std::fclose(f);
}

StdoutCapture::~StdoutCapture()
{
    // Text still buffered belongs to the capture, so it is flushed before descriptor 1 is pointed
    // back.
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
}

QString StdoutCapture::text()
{
    std::fflush(stdout);
    // Reads through a handle of its own, so the capture goes on and a later call returns the text
    // from the start again.
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

// Worked out anew at each call, so it follows the HOME set in SetUp.
QString windowStatePath() { return QDir::homePath() + QStringLiteral("/.Velmora/setting/VLMconfig.ini"); }

void removeWindowState() { QFile::remove(windowStatePath()); }

void writeWindowState(const std::optional<QString> &version)
{
    QDir().mkpath(QFileInfo(windowStatePath()).absolutePath());
    // The old file goes first so that no key of it survives; without a version the key is then
    // truly absent. QSettings writes its values out at the latest when s is destroyed, so the file
    // is complete on return.
    QFile::remove(windowStatePath());
    QSettings s(windowStatePath(), QSettings::IniFormat);
    if (version)
        s.setValue(QStringLiteral("version"), *version);
    s.setValue(QStringLiteral("geometry"), QByteArray());
    s.setValue(QStringLiteral("windowState"), QByteArray());
}

// ---- files ----

QString writeFile(const TempDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

QByteArray tdmsFile(int n)
{
    namespace tw = tdms::test;
    tw::Segment s;
    s.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "run")}});
    for (const char *channel : {"Current", "Voltage"})
        s.objects.push_back(tw::Object{tdms::objectPath("Group1", channel),
                                       tw::Index{tdms::DataType::DoubleFloat, std::uint64_t(n), 0},
                                       false,
                                       {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 1e-5)}});
    std::vector<double> current, voltage;
    for (int i = 0; i < n; ++i) {
        current.push_back(i * 0.5);
        voltage.push_back(100.0 - i);
    }
    // The raw block holds one channel after the other, in the order the objects were added. For n
    // = 8 that is Current 0 to 3.5, then Voltage 100 down to 93.
    s.raw = tw::values<double>(current) + tw::values<double>(voltage);
    return s.build();
}

QByteArray abfFile(int n)
{
    fixtures::Abf2 abf;
    // Samples rise by 100 and must fit 16 bits: the default 16 end at 1500, and n = 328 ends at
    // 32700, the last that fits.
    for (int i = 0; i < n; ++i)
        abf.raw.push_back(std::int16_t(i * 100));
    return abf.build();
}

QByteArray rawFile(int n)
{
    std::vector<float> v;
    // Quarter steps are exact in float32, so tests can compare for equality. Ten samples run from
    // 0 to 2.25 and take 40 bytes.
    for (int i = 0; i < n; ++i)
        v.push_back(float(i) / 4);
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * 4));
}

QByteArray npyFile(const std::vector<qint64> &values)
{
    QByteArray header = QStringLiteral("{'descr': '<i8', 'fortran_order': False, 'shape': (%1,), }").arg(values.size()).toLatin1();
    // Pads with spaces until the 10 leading bytes, the header and its newline fill a multiple of
    // 64. For one value the text has 57 characters: 10 + 57 + 1 = 68, so 60 spaces bring the total
    // to 128.
    while ((10 + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    // The length 8 is given explicitly because the literal contains a zero byte. The header length
    // follows as two bytes, low byte first; at 118 it fits the low one, so the high one is 0.
    return QByteArray("\x93NUMPY\x01\x00", 8) + char(header.size()) + char(0) + header
           + QByteArray(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * 8));
}

// The rows of a sheet are joined into one text and parsed with "|" as a column separator, so "a|b"
// and "1|2" give two columns.
void writeXlsx(const QString &path, const std::vector<std::pair<QString, QStringList>> &sheets)
{
    VlmTbModel book;
    for (const auto &[name, rows] : sheets) {
        tabular::TextOptions options;
        options.otherColumn = QStringLiteral("|");
        book.addsheet(name, VlmArray(tabular::parseText(rows.join(u'\n'), options)));
    }
    frame::ExcelWriter writer(path);
    book.to_excel(writer);
    writer.close();
}

DataImport::Wizard defaultWizard()
{
    return [](QWidget *, const QString &path) -> std::optional<frame::DataFrame> {
        return tabular::readTextFile(path, tabular::TextOptions{});
    };
}

// ---- the process ----

namespace {

// GoogleTest runs SetUp before the first test and owns this object, so the temporary home outlasts
// the tests.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // Set before baseconfig() is called below, so that home folder lookups from here on lead
        // to the temporary one.
        qputenv("HOME", home_.path().toLocal8Bit());
        // The language comes from the settings or the environment, never the machine.
        for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"})
            qunsetenv(var);
        // Port 0 lets the system pick a free port. Its number is read while the probe still
        // listens, since a closed server reports 0; after the close, connections to it are
        // refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        Record *general = baseconfig().section(QStringLiteral("General"));
        ASSERT_NE(general, nullptr);
        general->insert(QStringLiteral("updateurl"), QStringLiteral("http://127.0.0.1:%1/closed").arg(port));
    }

private:
    QTemporaryDir home_;
};

// Registered during static initialisation, before main runs the tests. The variable exists just
// for that side effect, hence maybe_unused.
[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
} // namespace velmora::test
