#include "velmora/velmoragui.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "dsp/parallel.h"
#include "h5/h5.h"
#include "velmora/_version.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"
#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/apps/curveFitting/curvefitentry.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/config/configparams.h"
#include "velmora/config/filelayout.h"
#include "velmora/config/vlmconfig.h"
#include "velmora/consoleworkbook.h"
#include "velmora/fileio/importwizard.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/samplingrate.h"
#include "velmora/utils/vlmbase/itempath.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"
#include "velmora/widget/basewidget/messageboxtitle.h"
#include "velmora/widget/basewidget/screenplacement.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/qtipython/consolekernel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/toolwidget/listchoosers.h"
#include "velmora/widget/vlmspewidget/specdataviewer.h"
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"
#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QProgressDialog>
#include <QFontDatabase>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMovie>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <limits>
#include <exception>
#include <utility>
#include <variant>

#if defined(__linux__)
#include <malloc.h>
#endif
#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

VELMORA_LOGGER("velmora.velmoragui")

namespace velmora {

namespace {

const QString kRoot = QStringLiteral("rootitem");
const QString kChild = QStringLiteral("childitem");
const QString kItem = QStringLiteral("itemname");
const QString kTitle = QStringLiteral("Velmora    ");

using logging::printLine;

// A record value as optional text (null: nothing).
std::optional<QString> textOf(const Record &r, const QString &key)
{
    const Value v = r.value(key);
    if (v.isNull())
        return std::nullopt;
    return v.asString();
}

QString requireText(const Record &r, const QString &key)
{
    const std::optional<QString> t = textOf(r, key);
    if (!t)
        throw KeyError(QStringLiteral("None"));
    return *t;
}

// os.path.split: the folder (trailing separators removed unless it is the root) and
// the last component.
std::pair<QString, QString> splitPath(const QString &path)
{
    const bool windows = platformSystem() == u"Windows";
    qsizetype cut = path.lastIndexOf(u'/');
    if (windows)
        cut = std::max(cut, path.lastIndexOf(u'\\'));
    if (cut < 0)
        return {QString(), path};
    QString head = path.left(cut + 1);
    const QString tail = path.mid(cut + 1);
    QString stripped = head;
    while (stripped.size() > 1 && (stripped.endsWith(u'/') || (windows && stripped.endsWith(u'\\'))))
        stripped.chop(1);
    return {stripped, tail};
}

QString joinOsPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return joinPath(platformSystem(), {folder, name});
}

// Returns memory that the heap no longer uses to the system.
void reclaimMemory()
{
#if defined(__linux__)
    malloc_trim(0);
#endif
}

// The project's folders and item names, for the console dump of gcauto.
Record projectDump(const VLMModel &model)
{
    Record dump;
    for (const auto &[name, folder] : model.project) {
        Record groups;
        for (const QString &group : VLMModel::folderstruct)
            groups.insert(group, Value(folder.names(group)));
        dump.insert(name, Value(std::move(groups)));
    }
    return dump;
}

// The tree of folders the folder-change signal carries, as the shell's tree takes it.
FolderTree folderTree(const Record &folders)
{
    FolderTree tree;
    for (const auto &[name, groups] : folders) {
        FolderNode node;
        node.name = name;
        node.groups = groups.isRecord() ? groups.toRecord().keys() : VLMModel::folderstruct;
        tree << node;
    }
    return tree;
}

// What tells one state of a file from another: its size, modification time and (on
// systems that have it) its file number, which a file put in place by a rename
// changes. Empty when there is no file.
QByteArray fileStamp(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QByteArray();
    return QByteArray::number(qint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qint64(st.st_mtim.tv_nsec));
#else
    const QFileInfo info(path);
    if (!info.exists()) return QByteArray();
    return QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
#endif
}

// A folder listing: name -> (size, modification time in ms), to tell which files an
// export wrote.
QHash<QString, std::pair<qint64, qint64>> folderSnapshot(const QString &folder)
{
    QHash<QString, std::pair<qint64, qint64>> out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries)
        out.insert(fi.fileName(), {fi.size(), fi.lastModified().toMSecsSinceEpoch()});
    return out;
}

int writtenFiles(const QHash<QString, std::pair<qint64, qint64>> &before, const QString &folder)
{
    int n = 0;
    const auto after = folderSnapshot(folder);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.constEnd() || *old != *it)
            ++n;
    }
    return n;
}

// A progress dialog over the main window for work its thread waits on: window-modal,
// kept on screen until closed, shown once the work takes minimumDuration.
void setUpWaitProgress(QProgressDialog &dialog, const QString &objectName, const QString &title, int minimumDuration)
{
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(minimumDuration);
}

} // namespace

// ============================================================================
// Process figures
// ============================================================================

qint64 physicalMemory()
{
#if defined(Q_OS_UNIX)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && size > 0)
        return qint64(pages) * qint64(size);
#endif
    return 0;
}

ProcessHandle::ProcessHandle(qint64 pid) : pid_(pid) {}

#if defined(__linux__)
namespace {
// The fields of /proc/<pid>/stat after the command name, from field 3 (the state) on.
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("cannot read the figures of process %1").arg(pid));
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        throw FormatError(QStringLiteral("unreadable figures of process %1").arg(pid));
    return text.mid(close + 1).simplified().split(' ');
}
} // namespace
#endif

double ProcessHandle::cputime() const
{
#if defined(__linux__)
    const QList<QByteArray> f = statFields(pid_);
    // utime and stime are fields 14 and 15 of the whole line, 11 and 12 here.
    if (f.size() < 13)
        throw FormatError(QStringLiteral("unreadable figures of process %1").arg(pid_));
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (f[11].toDouble() + f[12].toDouble()) / (ticks > 0 ? ticks : 100.0);
#elif defined(Q_OS_UNIX)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 + double(usage.ru_stime.tv_sec)
           + usage.ru_stime.tv_usec / 1e6;
#else
    return 0.0;
#endif
}

qint64 ProcessHandle::rss()
{
#if defined(__linux__)
    QFile file(QStringLiteral("/proc/%1/statm").arg(pid_));
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("cannot read the memory of process %1").arg(pid_));
    const QList<QByteArray> f = file.readAll().simplified().split(' ');
    if (f.size() < 2)
        throw FormatError(QStringLiteral("unreadable memory of process %1").arg(pid_));
    return f[1].toLongLong() * qint64(sysconf(_SC_PAGE_SIZE));
#elif defined(Q_OS_MACOS)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss);   // bytes on macOS
#elif defined(Q_OS_UNIX)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
#else
    return 0;
#endif
}

double ProcessHandle::cpu_percent()
{
    const double now = cputime();
    if (!measured_) {
        measured_ = true;
        lastCpu_ = now;
        lastWall_.start();
        return 0.0;
    }
    const double wall = lastWall_.nsecsElapsed() / 1e9;
    const double used = now - lastCpu_;
    lastCpu_ = now;
    lastWall_.restart();
    if (wall <= 0)
        return 0.0;
    return std::round(used / wall * 100.0 * 10.0) / 10.0;
}

double ProcessHandle::memory_percent()
{
    const qint64 total = physicalMemory();
    if (total <= 0)
        return 0.0;
    return double(rss()) / double(total) * 100.0;
}

QString memoryLabel(double cpu, qint64 rssBytes, double memoryPercent)
{
    return QCoreApplication::translate("Velmora", "CPU:%1% | Memory: %2M (%3%)")
        .arg(formatPyFloat(cpu), pyfixed(double(rssBytes) / 1048576.0, 0), pyfixed(memoryPercent, 2));
}

// ============================================================================
// Dialogs
// ============================================================================

namespace {

// The lines a text takes in a message box: a line wraps after about boxColumns columns,
// a wide (CJK) character taking two.
constexpr int boxColumns = 70;

int columnsOf(QChar c) { return c.unicode() >= 0x1100 ? 2 : 1; }

// The box lines one line of text takes.
int boxLinesOfLine(const QString &line)
{
    int columns = 0;
    for (const QChar c : line)
        columns += columnsOf(c);
    return std::max(1, (columns + boxColumns - 1) / boxColumns);
}

int boxLinesOf(const QString &paragraph)
{
    int lines = 0;
    for (const QString &line : paragraph.split(u'\n'))
        lines += boxLinesOfLine(line);
    return lines;
}

// The paragraph cut to about `lines` lines: whole lines while they fit, then the part of
// the next one that fits, cut after a comma or a blank, and "..." for what is left out.
QString cutParagraph(const QString &paragraph, int lines)
{
    QStringList kept;
    int left = lines;
    for (const QString &line : paragraph.split(u'\n')) {
        const int need = boxLinesOfLine(line);
        if (need <= left) {
            kept << line;
            left -= need;
            continue;
        }
        if (left > 0) {
            QString part;
            int columns = 0;
            for (const QChar c : line) {
                columns += columnsOf(c);
                if (columns > left * boxColumns)
                    break;
                part += c;
            }
            const qsizetype at = std::max(part.lastIndexOf(QStringLiteral(", ")), part.lastIndexOf(u' '));
            kept << (at > 0 ? part.left(at) : part) + QStringLiteral(" ...");
        }
        break;
    }
    kept << QStringLiteral("...");
    return kept.join(u'\n');
}

} // namespace

BoxText boxText(const QString &text)
{
    // A box taller than its screen has its buttons out of reach: a drop of a hundred files
    // that could not be read, or the question before a group of four hundred items goes,
    // made a box of 1500 pixels, its Ok, Yes and No below the screen's edge. The longest
    // paragraphs are cut until the box fits, the other paragraphs (the question's answers
    // among them) kept whole, and the whole text is in the box's details.
    constexpr int maxLines = 24;
    QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    const auto total = [&paragraphs] {
        int lines = 0;
        for (const QString &p : paragraphs) lines += boxLinesOf(p) + 1;
        return lines;
    };
    if (total() <= maxLines)
        return {text, QString()};
    for (int round = 0; round < 8 && total() > maxLines; ++round) {
        qsizetype longest = 0;
        for (qsizetype k = 1; k < paragraphs.size(); ++k)
            if (boxLinesOf(paragraphs[k]) > boxLinesOf(paragraphs[longest])) longest = k;
        const int others = total() - boxLinesOf(paragraphs[longest]) - 1;
        const int room = std::max(4, maxLines - others - 2);
        if (boxLinesOf(paragraphs[longest]) <= room)
            break;
        paragraphs[longest] = cutParagraph(paragraphs[longest], room);
    }
    paragraphs << QCoreApplication::translate("Velmora", "The whole text is in the details of this box.");
    return {paragraphs.join(QStringLiteral("\n\n")), text};
}

namespace {

QMessageBox::StandardButton askBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // As Qt's static boxes, but with the text fitted to the screen (boxText).
    const BoxText fitted = boxText(text);
    QMessageBox box(icon, title, fitted.text, buttons, parent);
    if (!fitted.details.isEmpty())
        box.setDetailedText(fitted.details);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

QMessageBox::StandardButton UserDialogs::information(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    return askBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UserDialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    return askBox(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QString UserDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList UserDialogs::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString UserDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString UserDialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

std::optional<Record> UserDialogs::figureExport(const QString &path)
{
    figureeditwidget::FigureExport dialog(path);
    return dialog.getValue();
}

std::optional<qint64> UserDialogs::samplingRate(QWidget *parent, const QString &file, qint64 offered)
{
    SamplingRateDialog dialog(file, offered, parent);
    return dialog.getValue();
}

// ============================================================================
// Module helpers
// ============================================================================

QString shippedFontsFolder() { return configModuleFolder() + QStringLiteral("/vlmdata/fonts"); }

int mplinit(const QString &fontsFolder)
{
    int added = 0;
    const QFileInfoList entries = QDir(fontsFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                                  QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (fi.fileName().startsWith(u'.'))
            continue;
        if (QFontDatabase::addApplicationFont(fi.absoluteFilePath()) >= 0)
            ++added;
    }
    return added;
}

std::optional<QString> windowStateFile(const QString &system)
{
    if (system == u"Windows")
        return joinPath(system, {requireEnvironment("APPDATA"), QStringLiteral("Velmora"), QStringLiteral("VLMconfig.ini")});
    if (system == u"Linux" || system == u"Darwin")
        return joinPath(system, {requireEnvironment("HOME"), QStringLiteral(".Velmora"), QStringLiteral("setting"),
                                 QStringLiteral("VLMconfig.ini")});
    return std::nullopt;
}

std::optional<QString> systemLanguageCode()
{
    if (platformSystem() == u"Windows") {
        const QString name = QLocale::system().name();
        return name.isEmpty() || name == u"C" ? std::nullopt : std::optional<QString>(name);
    }
    for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"}) {
        QString value = qEnvironmentVariable(var);
        if (value.isEmpty())
            continue;
        if (qstrcmp(var, "LANGUAGE") == 0)
            value = value.section(u':', 0, 0);
        const QString code = value.section(u'.', 0, 0).section(u'@', 0, 0);
        if (code.isEmpty() || code == u"C" || code == u"POSIX")
            return std::nullopt;
        return code;
    }
    return std::nullopt;
}

// ============================================================================
// Construction
// ============================================================================

QString Velmora::translated(const char *source) { return QCoreApplication::translate("Velmora", source); }

MainPanel::CallbackTable Velmora::controllerSlots(Velmora *self)
{
    // Each catalogue callback is one user action behind guard().
    auto slot = [self](const char *name, std::function<void()> fn) {
        const QString action = QString::fromLatin1(name);
        return std::pair<QString, Callback>(action, [self, action, fn](bool) { self->guard(action, fn); });
    };
    return {
        // "New Project" and "DeleteAllFolder" share the callback; each asks its own question.
        slot("projectclear", [self] {
            if (self->senderName() == u"actionDeleteAllFolder")
                self->deleteAllFolders();
            else
                self->newProject();
        }),
        slot("loadproject", [self] { self->openProject(); }),
        slot("saveproject", [self] { self->saveproject(self->senderName() == u"actionSaveas"); }),
        slot("addnewFolder", [self] { self->addnewFolder(); }),
        slot("exportResult", [self] { self->exportResult(exportFormat(self->senderName())); }),
        slot("exportFigure", [self] { self->exportFigure(); }),
        slot("gcauto", [self] { self->gcauto(); }),
        slot("allfileEntrance", [self] { self->allfileEntrance(); }),
        slot("mergeresult", [self] { self->mergeresult(); }),
        slot("_toChinese", [self] { self->_toChinese(); }),
        slot("_toEnglish", [self] { self->_toEnglish(); }),
        slot("loadfile", [self] { self->loadfile(); }),
        slot("importResult", [self] { self->importResult(); }),
        slot("viewfittedSignal", [self] { self->viewfittedSignal(); }),
        slot("cluster", [self] { self->cluster(); }),
        slot("importVLMfig", [self] { self->importVLMfig(); }),
        slot("importvlmfigfolder", [self] { self->importvlmfigfolder(); }),
        slot("deletedata", [self] { self->deleteItemsAsked(ItemDeletion::Current); }),
        slot("deletecheckeddata", [self] { self->deleteItemsAsked(ItemDeletion::Checked); }),
        slot("deletealldata", [self] { self->deleteItemsAsked(ItemDeletion::All); }),
        slot("deleteFolder", [self] { self->deleteFolderAsked(); }),
        slot("exporttablefolder", [self] { self->exporttablefolder(); }),
        slot("exportFigureFolder", [self] { self->exportFigureFolder(); }),
        slot("exportDatafolder", [self] { self->exportDatafolder(); }),
        slot("mergedata", [self] { self->mergedata(); }),
        slot("alldatatableEntrance", [self] { self->alldatatableEntrance(); }),
        slot("createNewTable", [self] { self->createNewTable(); }),
        slot("dropfitdata", [self] { self->dropfitdata(); }),
        slot("allentranceOfrawdatafig", [self] { self->allentranceOfrawdatafig(); }),
        slot("openmanualsignalanalysiswidgetV2", [self] { self->openmanualsignalanalysiswidgetV2(); }),
        // The plot actions (figureentrances.cpp).
        slot("allfigureentry", [self] { self->allfigureentry(self->senderName()); }),
        slot("all3dfigureentry", [self] { self->all3dfigureentry(self->senderName()); }),
        slot("freqfigureentry", [self] { self->freqfigureentry(self->senderName()); }),
        slot("curvefitting", [self] { self->curvefitting(); }),
    };
}

Velmora::Velmora() : MainPanel(controllerSlots(this)), dialogs_(std::make_unique<UserDialogs>())
{
    endProgram = [](int code) { QCoreApplication::exit(code); };
    // Every window opens inside the screen, whoever shows it.
    installScreenPlacement(qApp);
    // Every message box is wide enough for its title, in every language.
    installMessageBoxTitleFit(qApp);

    version = get_versions();
    pid.reset();
    lang = QStringLiteral("eng");

    // The language: the stored one when the window-state file is of this version,
    // else the system's.
    try {
        readini();
    } catch (const std::exception &e) {
        printLine(errorMessage(e));
        const std::optional<QString> code = systemLanguageCode();
        lang = code && code->contains(QStringLiteral("zh")) ? QStringLiteral("zh-CN") : QStringLiteral("eng");
        if (Record *general = baseconfig().section(QStringLiteral("General")))
            general->insert(QStringLiteral("language"), lang);
    }
    if (lang == u"zh-CN")
        _toChinese();

    defaultsPath = getdefaultspath();
    // Figure windows start their save dialogs in the parent's defaultsPath.
    mplinit();

    isnamed = false;
    projectname = QStringLiteral("untitled.vlm");

    timer.setInterval(1000);
    links_.push_back(connect(&timer, &QTimer::timeout, this, [this] {
        // A tick that fails is logged once, not shown every second.
        try {
            updatemem();
            memoryFailure_.clear();
        } catch (const std::exception &e) {
            const QString message = errorText(e);
            if (message != memoryFailure_)
                qCWarning(logger).noquote() << "the memory label could not be refreshed:" << message;
            memoryFailure_ = message;
        }
    }));
    timer.start();

    unsaved = true;
    vlmmodel = std::make_unique<VLMModel>(version);
    vlmmodel->setWindows(windowRegistry);
    // A Figure item without a window gets an empty figure of one axes.
    windowFactories.insert(QStringLiteral("Figure"), [](Velmora &self, const ItemPath &path) {
        auto *window = new vlmfig::Fig2DCore;
        window->tag.insert(QStringLiteral("figtype"), QStringLiteral("Figure"));
        window->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
        self.openFigureWindow(window, path);
    });
    windowFactories.insert(QStringLiteral("sampleData"), [](Velmora &w, const ItemPath &path) {
        SampleRecordViewer *viewer =
            SampleRecordViewer::open(w.windows(), *w.vlmmodel, path, w.window(), w.skinstyle(), [&w] { w.updatesavestatus(); });
        // Event extraction results become Table items of the window's folder.
        QObject::connect(viewer, &SampleRecordViewer::extrateSignal, &w,
                         [&w](const QString &uuid, std::shared_ptr<VlmTbModel> result, const QString &folder) {
                             w.guard(QStringLiteral("signalextracted"), [&] { w.signalextracted(uuid, result, folder); });
                         });
        // The samples between the cursors (with the events cut from them) open a toolbox.
        QObject::connect(viewer, &SampleRecordViewer::manualSignal, &w, [&w](const Record &signal, const Record &info) {
            w.guard(QStringLiteral("nanoporeanalysis"), [&] { w.nanoporeanalysis(signal, info); });
        });
        // The cursor range sent to a table becomes a Table item of the window's folder.
        QObject::connect(viewer->signaltransfer, &SignalTransfer::transdatasignal, &w,
                         [&w](const Record &info, std::shared_ptr<VlmTbModel> workbook) {
                             w.guard(QStringLiteral("transdatatotable"), [&] { w.transdatatotable(info, workbook); });
                         });
        // The spectrum becomes a figure the main window draws; the analyses hand over
        // the figure windows they drew (and the IV workbook) to be filed.
        QObject::connect(viewer, &SampleRecordPanel::psdsignal, &w, [&w](const Record &info, const FigureData &data) {
            w.guard(QStringLiteral("genepsdfig"), [&] { w.genepsdfig(info, data); });
        });
        QObject::connect(viewer, &SampleRecordPanel::sigVisualanalysis, &w, [&w](const VisualAnalysis &result) {
            w.guard(QStringLiteral("analyzeapply"), [&] { w.analyzeapply(result); });
        });
    });
    links_.push_back(connect(vlmmodel.get(), &VLMModel::folderchanged, this, [this](const Record &folders) {
        onFolderChanged(folders);
    }));
    vlmmodel->projectInit();
    vlmmodel->initviewfolder();

    tableWidget_PE->setModel(vlmmodel.get());
    // While no group is current (a folder's own node, an opened project, whose last
    // folder is current without a group) the model has no columns to name: the header
    // is hidden rather than shown as a row of blank captions.
    const auto showHeader = [this] { tableWidget_PE->horizontalHeader()->setVisible(vlmmodel->shownGroup().has_value()); };
    links_.push_back(connect(vlmmodel.get(), &QAbstractItemModel::modelReset, this, showHeader));
    showHeader();
    // A dragged item carries "folder,group,name" (the console writes it out).
    tableWidget_PE->getinfo = [this] {
        QHash<QString, QString> info;
        try {
            const Record item = currentSelectedItem();
            if (item.at(kRoot).isText() && item.at(kChild).isText() && item.at(kItem).isText()) {
                info.insert(QStringLiteral("rootItem"), item.at(kRoot).toString());
                info.insert(QStringLiteral("childItem"), item.at(kChild).toString());
                info.insert(QStringLiteral("ItemName"), item.at(kItem).toString());
            }
        } catch (const std::exception &) {
            info.clear();   // no item to drag
        }
        return info;
    };
    myDelegate = std::make_unique<VLMDelegate>();
    tableWidget_PE->setItemDelegate(myDelegate.get());

    links_.push_back(connect(header, &CheckBoxHeader::checksignal, this, [this](bool on) {
        guard(QStringLiteral("headerClick"), [this, on] { vlmmodel->headerClick(on); });
    }));
    connectWidgets();

    // Table items open in table windows; a double-click on an item opens it.
    windowFactories.insert(QStringLiteral("Table"), [](Velmora &w, const ItemPath &path) {
        const bool opened = w.windows().window(path) == nullptr;
        VlmTablePanel *panel = createvlmtable(w.windows(), *w.vlmmodel, path, nullptr, w.defaultsPath, w.skinstyle());
        if (!panel || !opened) return;
        QPointer<Velmora> self(&w);
        // Every edit of the window (an undo step done, undone or redone) changes the
        // workbook the project holds: the project is marked changed, so that New, Open
        // and closing ask before dropping it (the edits reached no change mark before).
        // The steps dropped after a change from the console are no edit: the console's
        // changes leave the mark alone.
        QUndoStack *steps = panel->undoStack;
        connect(steps, &QUndoStack::indexChanged, &w, [self, steps] {
            if (self && steps->count() > 0)
                self->guard(QStringLiteral("updatesavestatus"), [&] { self->updatesavestatus(); });
        });
        // So does a change of its analysis log (saved with the workbook, no undo step).
        connect(panel, &VlmTablePanel::logchanged, &w, [self] {
            if (self) self->guard(QStringLiteral("updatesavestatus"), [&] { self->updatesavestatus(); });
        });
        connect(panel, &VlmTablePanel::resetdataSignal, &w,
                [self](const Record &info, const std::shared_ptr<NamedSheets> &result) {
                    if (!self || !result) return;
                    self->guard(QStringLiteral("resulttableupdate"),
                                [&] { self->resulttableupdate(info, std::move(*result)); });
                });
    });
    links_.push_back(connect(tableWidget_PE, &QAbstractItemView::doubleClicked, this, [this] {
        guard(QStringLiteral("alldatatableEntrance"), [this] { alldatatableEntrance(); });
    }));
    // The entry names no callback in the catalogue; it tells why it offers nothing.
    if (QAction *recent = actionContainer.value(QStringLiteral("actionopenRecent")))
        links_.push_back(connect(recent, &QAction::triggered, this, [this] {
            guard(QStringLiteral("openRecent"), [this] { openRecent(); });
        }));

    update_theme_event();
    updatewindowTitle();
    nptbContain.clear();

    treeWidget_PE->setCurrentItem(groupNode(QStringLiteral("Folder1"), QStringLiteral("Table")));

    links_.push_back(connect(vlmmodel.get(), &VLMModel::projectchanged, this, [this](bool) {
        guard(QStringLiteral("updatemem"), [this] { updatemem(); });
    }));
    links_.push_back(connect(vlmmodel.get(), &VLMModel::projectchanged, this, [this](bool) {
        guard(QStringLiteral("updatesavestatus"), [this] { updatesavestatus(); });
    }));
    _haswarninged = false;

    windowFactories.insert(QStringLiteral("speData"), [](Velmora &main, const ItemPath &path) { main.createSpecDataViewer(path); });
    // The background update check starts once the window is shown (velmora::run): its
    // first request set up the TLS library, part of every start (docs/build.md).
    qCInfo(logger).noquote() << QStringLiteral("Project Init: velmora %1").arg(version);
}

Velmora::~Velmora()
{
    timer.stop();
    // The toolboxes are windows of their own; they go with the main window.
    for (const QPointer<QWidget> &toolbox : std::as_const(nptbContain))
        delete toolbox.data();
    nptbContain.clear();
    for (const QMetaObject::Connection &c : links_)
        disconnect(c);
    links_.clear();
    if (treeWidget_PE && treeWidget_PE->viewport())
        treeWidget_PE->viewport()->removeEventFilter(this);
    // The table lets go of the model before its delegate, both of which go first.
    if (tableWidget_PE) {
        tableWidget_PE->setModel(nullptr);
        tableWidget_PE->setItemDelegate(nullptr);
    }
    QCoreApplication::removeTranslator(&trans);
    lang_resources::useQtTranslation(QString());
}

void Velmora::connectWidgets()
{
    links_.push_back(connect(treeWidget_PE, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (rebuildingTree_)
            return;
        guard(QStringLiteral("updateItemsView"), [this] { updateItemsView(); });
    }));
    // Opening an item's window comes with the document windows.
    links_.push_back(connect(tableWidget_PE, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        guard(QStringLiteral("tabletreeMenu"), [this, pos] { tabletreeMenu(pos); });
    }));
    links_.push_back(connect(treeWidget_PE, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        guard(QStringLiteral("treeMenu"), [this, pos] { treeMenu(pos); });
    }));
    links_.push_back(connect(treeWidget_PE, &myTreeWidget::dargsignal, this, [this](const QStringList &paths) {
        guard(QStringLiteral("dragloadfilewntrance"), [this, paths] { dragloadfilewntrance(paths); });
    }));
    // Dropped files arrive as file addresses, so paths with blanks or letters outside
    // ASCII come through whole.
    treeWidget_PE->viewport()->installEventFilter(this);
}

bool Velmora::eventFilter(QObject *watched, QEvent *event)
{
    if (treeWidget_PE && watched == treeWidget_PE->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QMimeData *data = drop->mimeData();
            // An item of the project (a row of the item table, a sheet tab of a table
            // window) is no file: let go over the tree, its "folder,group,item" text went
            // to the table import, which said that no such file exists (a mend). The
            // tree does not take it.
            if (data && data->hasFormat(ItemPath::mimeType())) {
                drop->ignore();
                return true;
            }
            if (data && data->hasUrls()) {
                QStringList paths;
                for (const QUrl &url : data->urls())
                    if (url.isLocalFile())
                        paths << url.toLocalFile();
                if (paths.isEmpty())
                    return false;
                drop->acceptProposedAction();
                if (type == QEvent::Drop)
                    guard(QStringLiteral("dragloadfilewntrance"), [this, paths] { dragloadfilewntrance(paths); });
                return true;
            }
        }
    }
    return MainPanel::eventFilter(watched, event);
}

void Velmora::setDialogs(std::unique_ptr<UserDialogs> dialogs)
{
    dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<UserDialogs>();
}

void Velmora::holdNotices(bool hold)
{
    holdNotices_ = hold;
    if (hold)
        return;
    auto held = std::move(heldNotices_);
    heldNotices_.clear();
    for (const auto &[title, text] : held)
        dialogs().information(window(), title, text);
}

bool Velmora::notice(const QString &title, const QString &text)
{
    if (holdNotices_) {
        heldNotices_.emplace_back(title, text);
        return true;
    }
    dialogs().information(window(), title, text);
    return true;
}

void Velmora::alert(const QString &text)
{
    if (holdNotices_)
        heldNotices_.emplace_back(translated("Alert"), text);
    else
        dialogs().warning(window(), translated("Alert"), text);
}

void Velmora::alertFailure(const QString &message)
{
    if (holdNotices_)
        heldNotices_.emplace_back(translated("Alert"), message);
    else
        dialogs().warning(window(), translated("Alert"), message);
}

void Velmora::onFolderChanged(const Record &folders)
{
    // Clearing the tree first clears its selection while the old items still stand
    // (a deleted folder among them): the item view keeps the model's current item
    // until the user or the code selects a node of the new tree.
    rebuildingTree_ = true;
    try {
        treeInit(folderTree(folders));
        // The group node whose items the item table still shows is selected again (a
        // new folder beside it, say): with the tree left without a selection, the rows
        // on view could not be opened and "DeleteCurrent" on them failed with a
        // KeyError. A deleted folder's view is gone from the model first, and a view
        // of no group (an opened project's) shows no rows, so the tree stays unselected.
        const std::optional<QString> root = textOf(vlmmodel->currentitem, kRoot);
        const std::optional<QString> group = textOf(vlmmodel->currentitem, kChild);
        if (root && group && treeRoot.contains(*root))
            if (QTreeWidgetItem *node = treeRoot.value(*root).subtree.value(*group))
                treeWidget_PE->setCurrentItem(node);
    } catch (...) {
        rebuildingTree_ = false;
        throw;
    }
    rebuildingTree_ = false;
}

QTreeWidgetItem *Velmora::folderNode(const QString &folder) const
{
    const auto it = treeRoot.constFind(folder);
    if (it == treeRoot.constEnd() || !it->id)
        throw KeyError(pyQuote(folder));
    return it->id;
}

QTreeWidgetItem *Velmora::groupNode(const QString &folder, const QString &group) const
{
    const auto it = treeRoot.constFind(folder);
    if (it == treeRoot.constEnd())
        throw KeyError(pyQuote(folder));
    QTreeWidgetItem *node = it->subtree.value(group);
    if (!node)
        throw KeyError(pyQuote(group));
    return node;
}

// ---- event extraction ----
void Velmora::signalextracted(const QString &uuid, std::shared_ptr<VlmTbModel> result, const QString &folder)
{
    fileResultTable(uuid, std::move(result), folder, QStringLiteral("signal extracted %1/%2"));
}

void Velmora::fileResultTable(const QString &uuid, std::shared_ptr<VlmTbModel> result, const QString &folder,
                              const QString &logText, bool fromProjectGone, std::optional<quint64> fromSerial)
{
    // The tree keeps the names of deleted folders (without nodes): only the project
    // tells whether the folder is still there. A result whose folder went away (deleted
    // while the run went on) goes to the folder on view, or to a new folder when the
    // project has none, and the user is told where: switching the view to the deleted
    // folder lost the result in a KeyError and left the view on a folder not there.
    QString into = folder;
    // A folder of a project replaced or emptied since is gone too, though the project
    // now open may have one of its name ("Folder1"): the result was stored there
    // without a word, as if it were its own.
    // A folder deleted while the run went on and made again under its name (a folder
    // made under a stored name) is another folder: the result went there without a
    // word.
    const ProjectFolder *now = vlmmodel->project.find(folder);
    const bool replaced = !fromProjectGone && now && fromSerial && now->serial != *fromSerial;
    const bool gone = fromProjectGone || !now || replaced;
    if (gone) {
        const std::optional<QString> shown = vlmmodel->rootitem();
        into = shown && vlmmodel->project.contains(*shown) ? *shown : addnewFolder();
        qCWarning(logger).noquote() << QStringLiteral("folder %1 is gone; the result goes to the folder %2").arg(folder, into);
    }
    vlmmodel->updateviewfolder(Record{{QStringLiteral("rootitem"), into}, {QStringLiteral("childitem"), QStringLiteral("Table")}});
    const QString stored = vlmmodel->addTableItem(std::move(result), uuid);
    treeWidget_PE->setCurrentItem(groupNode(into, QStringLiteral("Table")));
    qCInfo(logger).noquote() << logText.arg(folder, uuid);
    updatesavestatus();
    // A toolbox opened from the menu while no folder was selected names none: the box
    // said that the folder "" is gone.
    if (gone && fromProjectGone && !folder.isEmpty())
        notice(translated("Notice"),
               translated("The folder %1 the result came from is gone: the project was replaced or emptied since "
                          "(New Project, Open Project, DeleteAllFolder). The result %2 was stored in the Table group "
                          "of the folder %3 of the project now open.")
                   .arg(folder, stored, into));
    else if (replaced)
        notice(translated("Notice"),
               translated("The folder %1 the result came from was deleted while the work went on; the folder %1 now "
                          "open is another one. The result %2 was stored in the Table group of the folder %3.")
                   .arg(folder, stored, into));
    else if (gone && folder.isEmpty())
        notice(translated("Notice"), translated("The result %1 came from no folder: it was stored in the Table group of the folder %2.")
                                         .arg(stored, into));
    else if (gone)
        notice(translated("Notice"), translated("The folder %1 is gone: the result %2 was stored in the Table group of the folder %3.")
                                         .arg(folder, stored, into));
}

// ---- nanopore toolbox ----

namespace {

// The toolbox's own copy of the record handed over, its samples copied on all cores into
// pages made ready there: copied in one pass on the window's thread, faulting in each
// page as it went, 5·10^7 samples held the window 0.25 to 0.3 s.
Record toolboxCopy(const Record &given)
{
    Record out;
    for (const auto &[key, value] : given) {
        if (key != u"rawdata" || !value.isArray()) {
            out.insert(key, value);
            continue;
        }
        const NumArray &from = value.toArray();
        NumArray copy = dsp::newArray(from.size());
        dsp::parallelFor(from.size(), std::size_t(1) << 18, [&](std::size_t a, std::size_t b) {
            std::copy(from.begin() + std::ptrdiff_t(a), from.begin() + std::ptrdiff_t(b), copy.begin() + std::ptrdiff_t(a));
        });
        out.insert(key, Value(std::move(copy)));
    }
    return out;
}

} // namespace

void Velmora::openToolbox(const std::optional<Record> &info, const Record *signalinfo)
{
    if (nptbContain.size() >= kToolboxLimit) {
        dialogs().warning(window(), translated("Alert"),
                          translated("Only no more than 5 instance of nanopore toolbox is supported"));
        return;
    }
    auto *toolbox = new DaraveveVidaZod(nullptr, info);
    if (signalinfo) {
        try {
            toolbox->initdata(toolboxCopy(*signalinfo));
        } catch (...) {
            delete toolbox;
            throw;
        }
    }
    // The toolbox outlives the project it was opened in; its result is then filed as
    // one whose folder is gone.
    // The folder it came from is told from a folder made later under its name.
    const QString folder = info ? textOf(*info, kRoot).value_or(QString()) : QString();
    const ProjectFolder *source = vlmmodel->project.find(folder);
    const std::optional<quint64> serial = source ? std::optional<quint64>(source->serial) : std::nullopt;
    connect(toolbox, &DaraveveVidaZodUi::applytable, this,
            [this, opened = projectGeneration_, folder, serial](std::shared_ptr<VlmTbModel> result, const QString &uuid,
                                                                 const Record &from) {
                guard(QStringLiteral("manualanalysisresult"), [&] {
                    const QString into = textOf(from, kRoot).value_or(QString());
                    if (opened != projectGeneration_)
                        fileResultTable(uuid, std::move(result), into, QStringLiteral("signal extracted manual %1/%2"), true);
                    else if (into == folder && serial)
                        fileResultTable(uuid, std::move(result), into, QStringLiteral("signal extracted manual %1/%2"),
                                        false, serial);
                    else
                        manualanalysisresult(result, uuid, from);
                });
            });
    connect(toolbox, &DaraveveVidaZodUi::closesignal, this, [this](const QString &id) { manualanalysisobjclose(id); });
    toolbox->show();
    nptbContain.insert(toolbox->windowIdText(), toolbox);
}

void Velmora::nanoporeanalysis(const Record &signalinfo, const Record &forminfo) { openToolbox(forminfo, &signalinfo); }

void Velmora::openmanualsignalanalysiswidgetV2() { openToolbox(currentSelectedItem(), nullptr); }

void Velmora::manualanalysisobjclose(const QString &winId) { nptbContain.remove(winId); }

void Velmora::manualanalysisresult(std::shared_ptr<VlmTbModel> result, const QString &uuid, const Record &info)
{
    fileResultTable(uuid, std::move(result), textOf(info, kRoot).value_or(QString()),
                    QStringLiteral("signal extracted manual %1/%2"));
}

// ---- event viewer ----

ItemPath Velmora::eventViewerPath(const ItemPath &item)
{
    return ItemPath{item.folder, item.group, item.item, QStringLiteral("result")};
}

void Velmora::viewfittedSignal()
{
    const QString title = translated("View fitted Signal");
    const Record info = currentSelectedItem();
    const Value &name = info.at(kItem);
    // The item menu offers the viewer only on a fitted table; reached otherwise (a
    // selection changed meanwhile), the action says why instead of building a viewer
    // on traces that are not there.
    if (!name.isText() || textOf(info, kChild).value_or(QString()) != u"Table") {
        notice(title, translated("Select the table of an event analysis in the Table group of a folder first."));
        return;
    }
    const ItemPath item = ItemPath::fromLocator(info);
    const ItemPath path = eventViewerPath(item);
    if (DocumentWindow *open = windows().sheetWindow(path)) {
        open->activateWindow();
        if (QMdiSubWindow *sub = windows().subWindowOf(open)) {
            mdiMain->setActiveSubWindow(sub);
            sub->showNormal();
        }
        return;
    }
    auto workbook = [this, &info]() -> std::shared_ptr<VlmTbModel> {
        const ProjectItem found = vlmmodel->getitem(info);
        const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&found);
        return book ? *book : nullptr;
    };
    auto fitted = [](const VlmTbModel &book) {
        return book.keys().contains(QStringLiteral("result")) && !book.at(QStringLiteral("result")).fitdata.isNull();
    };
    std::shared_ptr<VlmTbModel> book = workbook();
    if (!book || !fitted(*book)) {
        notice(title, translated("The table %1 holds no fitted traces of an event analysis.").arg(item.item));
        return;
    }
    ListChooser chooser(book->keys(), window());
    const QString sheet = chooser.getValue().value_or(QStringLiteral("result"));
    // The picker ran an event loop: the item is looked up anew.
    book = workbook();
    // Traces the run left to be made are made now, a long one off the GUI thread; a
    // cancel opens nothing. That ran an event loop too.
    if (book && fitted(*book)) {
        if (!makeFittedTraces(book->at(QStringLiteral("result")).fitdata, window()))
            return;
        book = workbook();
    }
    if (!book || !fitted(*book) || !book->keys().contains(sheet))
        throw KeyError(QStringLiteral("%1 is gone from the project").arg(describe(item)));
    // The viewer steps through an event table, which carries its analysis's model and
    // range: another sheet picked ended in the viewer's bare "KeyError: 'Range'".
    const Record &events = book->at(sheet).attrinfo();
    if (!events.contains(QStringLiteral("model")) || !events.contains(QStringLiteral("Range"))) {
        notice(title, translated("The sheet %1 of the table %2 holds no events of an event analysis.").arg(sheet, item.item));
        return;
    }
    auto viewer = std::make_unique<Cavas2DSignalview>(book->at(QStringLiteral("result")).fitdata.toMatrix(), book->at(sheet));
    viewer->info = item.toLocator();
    viewer->setItemPath(path);
    Cavas2DSignalview *shown = viewer.release();
    // The viewer opens at its own size (its form's), not resized.
    QMdiSubWindow *sub = windows().open(shown, shown);
    // The viewer names itself after the table it shows.
    shown->setItemPath(path);
    sub->setWindowIcon(window()->windowIcon());
    shown->_initplot();
    shown->setFocus();
}

void Velmora::showStatus(const char *source)
{
    statusSource_ = source;
    statusShown_ = translated(source);
    window()->statusBar()->showMessage(statusShown_);
}

void Velmora::retranslateStatus()
{
    // Only while the bar still shows the window's own message.
    if (statusSource_ && window()->statusBar()->currentMessage() == statusShown_)
        showStatus(statusSource_);
}

QAction *Velmora::action(const QString &obname) const
{
    VLMAction *a = actionContainer.value(obname);
    if (!a)
        throw KeyError(pyQuote(obname));
    return a;
}

QString Velmora::senderName() const
{
    const QObject *s = sender();
    return s ? s->objectName() : QString();
}

// ============================================================================
// Memory watch
// ============================================================================

QString Velmora::memusage() const
{
    if (!pid)
        throw AttributeError(QStringLiteral("no process handle to read the memory from"));
    const double resident = double(pid->rss());
    const double cpu = pid->cpu_percent();
    const double share = pid->memory_percent();
    return memoryLabel(cpu, qint64(resident), share);
}

void Velmora::updatemem()
{
    // The start stores the process handle; before that there is nothing to show.
    if (!pid)
        return;
    statusbar->updatemem(memusage());
    if (pid->memory_percent() >= 90.0 && !_haswarninged) {
        _haswarninged = true;
        const QString pad(12, u' ');
        const QString text = QStringLiteral("\n") + pad + QStringLiteral("memory usage has exceed 80%. ") + QStringLiteral("\n\n")
                             + pad + QStringLiteral("Please pay attention to save files.") + QStringLiteral("\n\n") + pad
                             + QStringLiteral("You could close unused data Figure or") + QStringLiteral("\n\n") + pad
                             + QStringLiteral("Delete some big file in Data Folder to save memory!") + QStringLiteral("\n")
                             + pad;
        dialogs().warning(window(), translated("memory waring"), text);
    }
}

// ============================================================================
// Console bridge
// ============================================================================

namespace {

// An item text of too few parts is an IndexError, as the split text's missing part
// is; it says what is wrong with the text and what the function takes (it said no
// more than "list index out of range").
[[noreturn]] void tooFewParts(const QString &function, const QStringList &parts, const char *takes)
{
    throw IndexError(QStringLiteral("%1: the item text %2 has %3 %4; it takes %5, the parts separated by commas")
                         .arg(function, pyQuote(parts.join(u',')))
                         .arg(parts.size())
                         .arg(parts.size() == 1 ? QStringLiteral("part") : QStringLiteral("parts"), QLatin1String(takes)));
}

// The locator of an item text's first three parts; IndexError (Python's) for fewer.
Record itemLocator(const QString &function, const QStringList &parts, const char *takes)
{
    if (parts.size() < 3)
        tooFewParts(function, parts, takes);
    return Record{{kRoot, parts[0]}, {kChild, parts[1]}, {kItem, parts[2]}};
}

// The group part of an item text; IndexError (Python's) when there is none.
QString groupPart(const QString &function, const QStringList &parts, const char *takes)
{
    if (parts.size() < 2)
        tooFewParts(function, parts, takes);
    return parts[1];
}

const char kTablePath[] = "'folder,Table,item' or 'folder,Table,item,sheet'";
const char kFigurePath[] = "'folder,Figure,item'";

} // namespace

void Velmora::consolefunctions(ConsoleNamespace &ns)
{
    ns.setFunction(QStringLiteral("getpj"), ConsoleFunction{{QStringLiteral("text")}, 1, [this](const ConsoleArguments &a) {
                                                                return loadtabletoip(a.text(0));
                                                            }});
    ns.setFunction(QStringLiteral("getfig"), ConsoleFunction{{QStringLiteral("text")}, 1, [this](const ConsoleArguments &a) {
                                                                 return loadfigtoip(a.text(0));
                                                             }});
    ns.setFunction(QStringLiteral("addtb"),
                   ConsoleFunction{{QStringLiteral("data"), QStringLiteral("tablename")}, 1, [this](const ConsoleArguments &a) {
                                       addDataTablefromIpython(a.frame(0), a.optionalText(1));
                                       return ConsoleValue();
                                   }});
    ns.setFunction(QStringLiteral("addsheet"),
                   ConsoleFunction{{QStringLiteral("data"), QStringLiteral("tablename")}, 1, [this](const ConsoleArguments &a) {
                                       addDataSheetfromIpython(a.frame(0), a.optionalText(1));
                                       return ConsoleValue();
                                   }});
    ns.setFunction(QStringLiteral("addfig"),
                   ConsoleFunction{{QStringLiteral("fig"), QStringLiteral("figname")}, 1, [this](const ConsoleArguments &a) {
                                       addfigfromipython(a.object(0), a.optionalText(1));
                                       return ConsoleValue();
                                   }});
}

ConsoleValue Velmora::loadtabletoip(const QString &text)
{
    const QStringList parts = text.split(u',');
    // The locator comes first: a text of fewer than three parts is an IndexError
    // whatever its group.
    const Record info = itemLocator(QStringLiteral("getpj"), parts, kTablePath);
    if (parts[1] != u"Table") {
        ConsoleKernel::print(QStringLiteral("Not a VLM table"));
        return ConsoleValue();
    }
    const ProjectItem item = vlmmodel->getitem(info);
    const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&item);
    if (!book)
        throw TypeError(QStringLiteral("%1 is not a workbook").arg(parts[2]));
    if (parts.size() == 4)
        return ConsoleValue::frame((*book)->at(parts[3]).data());
    // The console may hold the workbook longer than this window lives.
    QPointer<Velmora> self(this);
    std::weak_ptr<VlmTbModel> shown = *book;
    return consoleWorkbook(*book, [self, shown](bool sheetsChanged) {
        if (const std::shared_ptr<VlmTbModel> changed = shown.lock(); changed && self)
            self->followWorkbook(changed, sheetsChanged);
    });
}

void Velmora::followWorkbook(const std::shared_ptr<VlmTbModel> &book, bool sheetsChanged)
{
    for (DocumentWindow *doc : windows().windows()) {
        auto *panel = dynamic_cast<VlmTablePanel *>(doc);
        if (panel && panel->workbookPtr() == book)
            panel->followWorkbook(sheetsChanged);
    }
    // The item table's row of the workbook is read from its first sheet.
    for (const auto &[folder, content] : vlmmodel->project)
        for (const auto &[name, table] : content.Table)
            if (table == book)
                vlmmodel->updateTableItem(ItemPath{folder, QStringLiteral("Table"), name, std::nullopt});
}

ConsoleValue Velmora::loadfigtoip(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (groupPart(QStringLiteral("getfig"), parts, kFigurePath) != u"Figure")
        return ConsoleValue();
    const Record info = itemLocator(QStringLiteral("getfig"), parts, kFigurePath);
    vlmmodel->getitem(info);   // KeyError for an item that is not there
    const ItemPath path = ItemPath::fromLocator(info);
    DocumentWindow *window = windows().window(path);
    VlmFigureIO *figure = window ? window->figureWriter() : nullptr;
    if (!figure)
        throw ValueError(QStringLiteral("the figure %1 has no window to draw it").arg(parts[2]));
    QTemporaryDir folder;
    if (!folder.isValid())
        throw IOError(QStringLiteral("no temporary folder for the picture of %1").arg(parts[2]));
    const QString file = folder.filePath(QStringLiteral("figure.png"));
    figure->savefig(file, 100, false);
    QFile png(file);
    if (!png.open(QIODevice::ReadOnly))
        throw openError(file);
    return ConsoleValue::picture(png.readAll());
}

void Velmora::addDataTablefromIpython(const frame::DataFrame &data, const std::optional<QString> &tablename)
{
    // data is the console's values taken over into a frame of its own.
    const Record info = vlmmodel->addnewTablewithdata(data, tablename);
    ConsoleKernel::print(Value(info).repr());
    openItemWindow(ItemPath::fromLocator(info));
    updatesavestatus();
}

void Velmora::addDataSheetfromIpython(const frame::DataFrame &data, const std::optional<QString> &tablename)
{
    Record info = getcurrentTreeSelected();
    const int row = tableWidget_PE->currentRow();
    if (!tablename) {
        if (row == -1) {
            qCCritical(logger).noquote() << "please set the tablename or select a exist table";
            return;
        }
        if (size_t(row) >= vlmmodel->viewitem.size() || vlmmodel->viewitem[size_t(row)].empty())
            throw IndexError(QStringLiteral("list index out of range"));
        info.insert(kItem, vlmmodel->viewitem[size_t(row)].front());
        addConsoleSheet(info, data);
    } else {
        const QStringList names =
            vlmmodel->document().folder(info.at(kRoot).toString()).names(info.at(kChild).toString());
        if (names.contains(*tablename)) {
            info.insert(kItem, *tablename);
            addConsoleSheet(info, data);
        } else {
            openItemWindow(ItemPath::fromLocator(vlmmodel->addnewTablewithdata(data, tablename)));
        }
    }
    updatesavestatus();
}

void Velmora::addConsoleSheet(const Record &info, const frame::DataFrame &data)
{
    const ProjectItem item = vlmmodel->getitem(info);
    const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&item);
    if (!book)
        throw TypeError(QStringLiteral("%1 is not a workbook").arg(info.at(kItem).asString()));
    const ItemPath path = ItemPath::fromLocator(info);
    if (DocumentWindow *window = windows().window(path)) {
        // The open window adds it through its undo stack, then comes forward.
        auto *table = dynamic_cast<VlmTablePanel *>(window);
        if (!table)
            throw TypeError(QStringLiteral("%1 is not shown as a workbook").arg(info.at(kItem).asString()));
        table->addsheetfromIPython(data);
        table->activateWindow();
    } else {
        (*book)->newsheetwithdata(data);
        openItemWindow(path);
    }
}

void Velmora::addfigfromipython(const PythonObject &, const std::optional<QString> &) {}

QString Velmora::chooseFolder() { return dialogs().getExistingDirectory(nullptr, QString(), QString()); }

bool Velmora::confirm(const QString &title, const QString &text)
{
    return dialogs().information(window(), title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Velmora::openProjectFile(const QString &path)
{
    // The built-in test project (the one caller, "Open Test Model") opens as a project
    // without a file of its own: it was named by the installation's file, so Save
    // replaced the test project the program ships with the user's work (or, where the
    // installation cannot be written, failed naming it). Save now asks for a file in the
    // documents folder; nothing changed, nothing is asked on closing.
    const int before = projectGeneration_;
    loadproject(path);
    if (projectGeneration_ == before)
        return;   // the file could not be opened: the project open stays as it was
    isnamed = false;
    projectFileStamp_.reset();
    defaultsPath = getdefaultspath();
    updatewindowTitle();
}

void Velmora::gcauto()
{
    qCInfo(logger) << "Auto memory recall!";
    printLine(QString(54, u'_'));
    printLine(projectDump(*vlmmodel).repr());
    printLine(QString(55, u'_'));
    if (pid)
        statusbar->updatemem(memusage());
    reclaimMemory();
}

// ============================================================================
// Title and unsaved state
// ============================================================================

Record Velmora::currentSelectedItem() const
{
    const int row = tableWidget_PE->currentRow();
    Record info = getcurrentTreeSelected();
    if (row != -1) {
        if (row < 0 || size_t(row) >= vlmmodel->viewitem.size() || vlmmodel->viewitem[size_t(row)].empty())
            throw IndexError(QStringLiteral("list index out of range"));
        info.insert(kItem, vlmmodel->viewitem[size_t(row)].front());
    } else {
        info.insert(kItem, Value(-1));
    }
    return info;
}

QString Velmora::projectTitle() const
{
    return isnamed ? kTitle + defaultsPath + u'/' + projectname : kTitle + projectname + u'*';
}

void Velmora::updatewindowTitle() { setWindowTitle(projectTitle()); }

void Velmora::updatesavestatus(bool changed)
{
    if (!isnamed)
        return;
    // Made from the project, never from the title shown: while a document window is
    // maximised the document area adds that window's name to the title.
    setWindowTitle(projectTitle() + u'*');
    unsaved = changed;
}

void Velmora::projectupdate()
{
    setWindowTitle(kTitle + projectname + u'*');
    printLine(QStringLiteral("project changed"));
}

// ============================================================================
// New and open
// ============================================================================

bool Velmora::holdsWork() const
{
    if (vlmmodel->project.size() != 1 || vlmmodel->project.first().first != u"Folder1")
        return true;
    return holdsItems(vlmmodel->project.first().second);
}

bool Velmora::holdsTable(const std::shared_ptr<VlmTbModel> &book) const
{
    if (!book) return false;
    for (const auto &[name, folder] : vlmmodel->project)
        for (const auto &[item, held] : folder.Table)
            if (held == book) return true;
    return false;
}

bool Velmora::holdsItems(const ProjectFolder &folder)
{
    for (const QString &group : VLMModel::folderstruct)
        if (!folder.names(group).isEmpty())
            return true;
    return false;
}

bool Velmora::confirmDeletion(const QString &title, const QString &what, const QString &answers)
{
    const QString text = what + QStringLiteral("\n\n") + answers;
    return dialogs().information(window(), title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void Velmora::deleteConfirmed(const std::function<bool(const ItemPath &)> &goes, const std::function<void()> &deletion)
{
    // The user has answered Yes to the deletion: a figure window that asked "Delete the
    // current figure!" once more, answered No, stayed open while its item went from the
    // project, so that the figure the user had just kept was not saved (and a second
    // question after the first asked the same). The windows that go close unasked.
    std::vector<QPointer<vlmfig::FigureDocument>> unasked;
    for (DocumentWindow *doc : windows().windows())
        if (auto *figure = dynamic_cast<vlmfig::FigureDocument *>(doc); figure && !figure->closewithoutconfirm && goes(figure->itemPath())) {
            figure->closewithoutconfirm = true;
            unasked.emplace_back(figure);
        }
    const auto restore = qScopeGuard([&unasked] {
        for (const QPointer<vlmfig::FigureDocument> &figure : unasked)
            if (figure) figure->closewithoutconfirm = false;
    });
    deletion();
}

QMessageBox::StandardButton Velmora::unsavedQuestion(const QString &title, const QString &consequence,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    const QString text = translated("Please confirm the file have saved!") + QStringLiteral("\n\n") + consequence;
    return dialogs().information(window(), title, text, buttons, defaultButton);
}

void Velmora::finishEdits()
{
    // An editor gives its text to its view when it loses the focus (the item delegates
    // commit on a focus out). New, Open and closing looked at the unsaved mark first, so
    // a value typed and not yet confirmed was dropped without a question, and Save wrote
    // the file without it.
    // The focus then goes back where it was (to the view, when the editor closed on the
    // commit): left nowhere, the keys of the window worked on went nowhere too, so Ctrl+Z
    // after a Save undid nothing until the user clicked into the table again.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    std::vector<QPointer<QWidget>> chain;
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.emplace_back(w);
    focus->clearFocus();
    for (const QPointer<QWidget> &w : chain)
        if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool Velmora::maybeSave(const QString &title)
{
    finishEdits();
    if (!unsaved || !holdsWork())
        return true;
    const QMessageBox::StandardButton answer = unsavedQuestion(
        title,
        translated("The project has unsaved changes. Save saves it first; Discard drops the changes; Cancel keeps "
                   "the project as it is."),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // A save that was cancelled, failed or left parts out keeps the project open.
    return saveproject();
}

bool Velmora::maySignalRunsStop(bool quitting)
{
    // The windows' close handlers would ask too, but the project goes on to be cleared
    // after a window kept open: the question comes before anything is closed.
    for (SampleRecordViewer *viewer : window()->findChildren<SampleRecordViewer *>())
        if (!viewer->mayStopRun(quitting))
            return false;
    return true;
}

void Velmora::newProject()
{
    if (maybeSave(translated("New Project")) && maySignalRunsStop(false))
        projectclear();
}

void Velmora::deleteAllFolders()
{
    if (holdsWork() &&
        !confirmDeletion(translated("Delete all folders"),
                         translated("DeleteAllFolder removes every folder of the project with all its data, tables "
                                    "and figures. This cannot be undone."),
                         translated("Yes empties the project; No keeps it.")))
        return;
    if (!maySignalRunsStop(false))
        return;
    deleteConfirmed([](const ItemPath &) { return true; }, [this] { projectclear(); });
}

void Velmora::openProject()
{
    if (maybeSave(translated("Open Project")))
        loadproject();
}

void Velmora::projectclear()
{
    mdiMain->closeAllSubWindows();
    // A figure window whose user refused to close it stays open outside the new
    // project: it shows no item of it, so that the new project's items of the same
    // names are not taken for its items (a mend: they found the kept window).
    for (DocumentWindow *doc : windows().windows())
        windows().release(doc);
    vlmmodel->projectInit();
    ++projectGeneration_;
    defaultsPath = getdefaultspath();
    isnamed = false;
    projectFileStamp_.reset();
    unsaved = true;
    projectname = QStringLiteral("untitled.vlm");
    updatewindowTitle();
    treeWidget_PE->setCurrentItem(folderNode(QStringLiteral("Folder1")));
    qCInfo(logger) << "Delete all Folder";
}

void Velmora::initLoadproject()
{
    removeallsubwindows();
    treeWidget_PE->clear();
    treeRoot.clear();
    projectclear();
    qCInfo(logger) << "Open a new project";
}

void Velmora::loadproject(const QString &fnload)
{
    showStatus("In progress Open Project ...");
    QString path = fnload;
    if (path.isEmpty())
        path = dialogs().getOpenFileName(window(), translated("Open Project"), QString(),
                                         QStringLiteral("Velmora Project File (*.vlm)"));
    if (path.isEmpty())
        return;   // cancelled: the message stays
    // The project keeps the file's folder as its home: a path relative to the working
    // folder (a command line's "velmora p.vlm") is made whole now, as the working folder
    // may change (the console's folder button moves it). The home was the empty text,
    // the title showed "/p.vlm" and Save wrote "p.vlm" into whatever folder was then the
    // working one, leaving the file opened as it was (a mend).
    path = QFileInfo(path).absoluteFilePath();

    // As a save, the open runs on this thread (the figure windows read themselves back),
    // so no event is handled until it ends: the status bar is painted at once and the
    // wait cursor shows until the project is on screen, where a big file held the window
    // with the status of the step before and no sign that anything was happening.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restoreCursor = std::optional(qScopeGuard([] { QApplication::restoreOverrideCursor(); }));
    window()->statusBar()->repaint();

    // The whole file is read aside first: a file that is damaged, truncated or no
    // project raises here and the open project stays as it was.
    std::unique_ptr<ProjectFile> file;
    const QByteArray openedStamp = fileStamp(path);   // before the read: a file replaced meanwhile is another one
    try {
        file = ProjectFile::read(path, vlmmodel->version);
    } catch (...) {
        showStatus("Project open failed!");
        throw;
    }

    const std::optional<QString> lastfolder =
        file->folders.empty() ? std::nullopt : std::optional<QString>(file->folders.keys().last());
    // A run of a sampled-signal window is lost with its window: asked first.
    if (!maySignalRunsStop(false))
        return;   // kept: the message stays, as for a cancelled file dialog
    try {
        initLoadproject();
        vlmmodel->applyproject(*file);
    } catch (...) {
        showStatus("Project open failed!");
        throw;
    }

    // Folders the file's directory lost, folders that could not be read completely,
    // and data items of a kind this program does not know are named.
    QStringList failures;
    for (const QString &folder : file->unlistedfolders)
        failures << translated("%1: the folder was left out: the file's directory does not list it").arg(folder);
    for (const ProjectFile::FailedFolder &failed : file->failedfolders) {
        const QString line = failed.member.isEmpty()
                                 ? translated("%1: the folder could not be read: %2").arg(failed.folder, failed.message)
                                 : translated("%1: %2 could not be read, the folder holds what came before it: %3")
                                       .arg(failed.folder, failed.member, failed.message);
        printLine(line);
        failures << line;
    }
    for (const ProjectFile::LeftOut &item : file->leftout)
        failures << translated("%1: the data item %2 of unknown kind %3 was left out")
                        .arg(item.folder, pyQuote(item.item), pyQuote(item.vlmtype));
    // The figure windows of each folder come back from its figure store.
    for (const ProjectFile::FigureStore &store : file->figurestores) {
        if (store.names.isEmpty())
            continue;
        vlmmodel->updateviewfolder(Record{{kRoot, store.folder}, {kChild, Value()}});
        try {
            importvlmfigfolder(store.path);
        } catch (const std::exception &e) {
            printLine(errorText(e));
            failures << QStringLiteral("%1: %2").arg(store.folder, errorText(e));
        }
    }
    // As the folders were read one after the other: the last one is the model's
    // current folder and the item table shows it; a file without folders leaves the
    // new project's "Folder1" current in the tree.
    if (lastfolder)
        vlmmodel->updateviewfolder(Record{{kRoot, *lastfolder}, {kChild, Value()}});
    else
        treeWidget_PE->setCurrentItem(folderNode(QStringLiteral("Folder1")));

    const auto [folderpart, filename] = splitPath(path);
    defaultsPath = folderpart;
    if (failures.isEmpty()) {
        projectname = filename;
        isnamed = true;
        projectFileStamp_ = openedStamp;
        updatewindowTitle();
        unsaved = false;
        // fileversion() raises for a comment without a version: the project stays
        // open, named and saved, without the success message.
        qCInfo(logger).noquote() << QStringLiteral("Load project %1, File version: %2").arg(path, file->fileversion());
        showStatus("Project Load success!");
        return;
    }
    // Parts of the file did not come back: the project stays unnamed and unsaved, so a
    // save cannot replace the file with what was read.
    projectname = QStringLiteral("untitled.vlm");
    isnamed = false;
    unsaved = true;
    updatewindowTitle();
    showStatus("Project loaded incompletely!");
    restoreCursor.reset();   // the box that follows waits for the user
    QString text = translated("The project {} could not be read completely:").replace(QStringLiteral("{}"), path)
                   + QStringLiteral("\n\n") + failures.join(u'\n') + QStringLiteral("\n\n");
    if (!file->unlistedfolders.isEmpty())
        text += translated("Saving the project will not keep the folders left out.") + QStringLiteral("\n\n");
    if (!file->failedfolders.empty())
        text += translated("Saving the project will not keep what could not be read.") + QStringLiteral("\n\n");
    if (!file->leftout.empty())
        text += translated("Saving the project will not keep the data items left out.") + QStringLiteral("\n\n");
    text += translated("What was read stays open as an unsaved project; save it under a new name to keep the file as it is.");
    alert(text);
    qCWarning(logger).noquote() << QStringLiteral("Load project %1, File version: %2, incomplete: %3")
                                       .arg(path, file->fileversion(), failures.join(QStringLiteral("; ")));
}

void Velmora::openFigureWindow(vlmfig::FigureDocument *window, const ItemPath &path, const QSize &size)
{
    window->setItemPath(path);
    // Closing the window removes its item.
    connect(window, &vlmfig::FigureDocument::closeSignal, this, [this, folder = path.folder](const Record &, const QString &) {
        auto *closing = qobject_cast<vlmfig::FigureDocument *>(sender());
        const QString name = closing ? closing->itemPath().item : QString();
        guard(QStringLiteral("closeFigure"), [&] {
            // An item already gone is passed over; the project is marked changed and the
            // item table refreshed all the same.
            // Only the item's own window removes it: a window kept open when its item
            // was deleted shows no item, whatever item has taken its name since.
            const bool own = closing && windows().window(closing->itemPath()) == static_cast<DocumentWindow *>(closing);
            if (own && vlmmodel->project.contains(folder)
                && vlmmodel->project.at(folder).contains(QStringLiteral("Figure"), name))
                vlmmodel->dropitemwithname(folder, QStringLiteral("Figure"), name);
            updatesavestatus();
            vlmmodel->currentviewupdate();
        });
    });
    // Every edit of the figure changes what the project saves of it: the project is
    // marked changed, so that New, Open and closing ask before dropping it (the edits
    // reached no change mark before). A window kept open when its item went is no part
    // of the project any more: its edits mark nothing.
    connect(window, &vlmfig::FigureDocument::editedSignal, this, [this] {
        auto *edited = qobject_cast<vlmfig::FigureDocument *>(sender());
        if (!edited || windows().window(edited->itemPath()) != static_cast<DocumentWindow *>(edited)) return;
        guard(QStringLiteral("updatesavestatus"), [&] { updatesavestatus(); });
    });
    windows().open(window, window, size);
}

void Velmora::loadprojectFigv2(const h5::File &hf, const QString &figgroup)
{
    // The window is shown only once the whole figure was read: a failure leaves none.
    std::unique_ptr<vlmfig::FigureDocument> window;
    QStringList problems, refused;
    Record catalog;
    QString figtype;
    try {
        const h5::Group group = hf.root().group(figgroup);
        figtype = group.attrs().readText(QStringLiteral("figtype"));
        if (group.attrs().contains(QStringLiteral("figurecatalog"))) {
            const Value c = group.attrs().readValue(QStringLiteral("figurecatalog"));
            if (c.isRecord()) catalog = c.toRecord();
        }
        // The builder of the stored figure type, with every element kind it may hold.
        window = visualization::windowForStoredFigure(figtype);
        problems = window->loadfig(hf, group);
        refused = window->loadrefusals();
    } catch (const std::exception &e) {
        const Value stored = catalog.value(QStringLiteral("itemname"));
        qCCritical(logger).noquote() << QStringLiteral("figure:%1, load error!")
                                            .arg(stored.isText() ? stored.toString() : vlmfig::decodeNodeName(figgroup));
        throw IOError(QStringLiteral("the figure %1 could not be read: %2")
                          .arg(pyQuote(vlmfig::decodeNodeName(figgroup)), errorText(e)));
    }
    // A figure whose information names no item (or an empty one, which cannot be an
    // item's name) comes back as "newfig".
    const Value itemname = catalog.value(QStringLiteral("itemname"));
    const QString name = itemname.isText() && !itemname.toString().isEmpty() ? itemname.toString() : QStringLiteral("newfig");
    auto record = std::make_shared<FigureItem>();
    record->figtype = figtype;
    record->figDM = QStringLiteral("2D");
    // The name it was stored under, as the item table showed it.
    const QString item = vlmmodel->addStoredFigureItem(record, name);
    vlmfig::FigureDocument *raw = window.release();
    // Every restored figure opens at 800 by 600, whatever size it was saved at.
    openFigureWindow(raw, ItemPath{*vlmmodel->rootitem(), QStringLiteral("Figure"), item, std::nullopt}, QSize(800, 600));
    if (!problems.isEmpty()) {
        qCWarning(logger).noquote() << QStringLiteral("figure %1 opened without: %2").arg(item, problems.join(QStringLiteral("; ")));
        alert(translated("The figure {} was opened without these parts:").replace(QStringLiteral("{}"), item)
              + QStringLiteral("\n\n") + vlmfig::engineWords(problems.join(u'\n')));
    }
    if (!refused.isEmpty()) {
        // Kept with their stored settings (saved again as they were), drawn as new ones.
        qCWarning(logger).noquote() << QStringLiteral("figure %1: stored settings refused: %2").arg(item, refused.join(QStringLiteral("; ")));
        alert(translated("In the figure {} these elements are drawn with their first settings, as their stored settings could not be drawn; the stored settings are kept:")
                  .replace(QStringLiteral("{}"), item)
              + QStringLiteral("\n\n") + vlmfig::engineWords(refused.join(u'\n')));
    }
}

bool Velmora::figureFolderOnView()
{
    // Figures are filed in the folder on view: with none (a click beside the tree's
    // nodes) every figure failed in "KeyError: None"; the user is asked for one first,
    // as New Table does.
    const std::optional<QString> shown = vlmmodel->rootitem();
    if (shown && vlmmodel->project.contains(*shown)) return true;
    notice(translated("Notice"), translated("Select the folder that is to hold the figures first."));
    return false;
}

bool Velmora::folderOnView() const
{
    const std::optional<QString> shown = vlmmodel->rootitem();
    return shown && vlmmodel->project.contains(*shown);
}

void Velmora::importvlmfigfolder(const QString &fn)
{
    if (!figureFolderOnView()) return;
    QString path = fn;
    if (path.isEmpty()) {
        path = dialogs().getOpenFileName(window(), translated("Open vlmfigure Folder"), QString(),
                                         QStringLiteral("All supported File(*.vlmfigz);;VLM Table File(*.vlmfigz)"));
        if (path.isEmpty())
            return;
    }
    statusOfLoad([&] {
        const h5::File hf = h5::File::open(path, h5::File::Mode::ReadOnly);
        // A figure that cannot be rebuilt, or a listed name without its group, is passed
        // over and the next one read; the failed ones are named together at the end, so
        // that no figure is skipped without a word and none after it is lost.
        QStringList failures;
        for (const QString &name : figurestorenames(hf)) {
            try {
                loadprojectFigv2(hf, name);
            } catch (const std::exception &e) {
                failures << errorText(e);
            }
        }
        if (!failures.isEmpty()) throw IOError(failures.join(QStringLiteral("; ")));
    });
}

void Velmora::importVLMfig(const QString &fnload)
{
    if (!figureFolderOnView()) return;
    QStringList files;
    if (fnload.isEmpty())
        files = dialogs().getOpenFileNames(window(), translated("Open vlmfigure file"), QString(),
                                           QStringLiteral("All supported File(*.vlmfig);;VLM Table File(*.vlmfig)"));
    else
        files << fnload;
    if (files.isEmpty())
        return;
    statusOfLoad([&] {
        // Failed figures are named together once the others are open (see importvlmfigfolder).
        QStringList failures;
        for (const QString &file : files) {
            // A file that is no store ends the import; the figures that failed before it
            // are named with it (its error alone dropped them without a word).
            const h5::File hf = [&] {
                try {
                    return h5::File::open(file, h5::File::Mode::ReadOnly);
                } catch (const std::exception &e) {
                    if (failures.isEmpty()) throw;
                    failures << errorText(e);
                    throw IOError(failures.join(QStringLiteral("; ")));
                }
            }();
            for (const QString &name : hf.root().childNames(h5::NodeKind::Group)) {
                try {
                    loadprojectFigv2(hf, name);
                } catch (const std::exception &e) {
                    failures << QStringLiteral("%1: %2").arg(file, errorText(e));
                }
            }
        }
        if (!failures.isEmpty()) throw IOError(failures.join(QStringLiteral("; ")));
    });
}

// ============================================================================
// Save
// ============================================================================

bool Velmora::saveproject(bool saveas)
{
    finishEdits();
    QString target;
    const QString current = joinOsPath(defaultsPath, projectname);
    if (isnamed && !saveas)
        target = current;
    else
        target = dialogs().getSaveFileName(window(), translated("Save Project"), current,
                                           QStringLiteral("Velmora Project File (*.vlm)"));
    if (target.isEmpty())
        return false;
    target = QFileInfo(target).absoluteFilePath();   // the home, as for an open
    // Two windows (of this program or two of its runs) may hold the same project: a
    // save in place replaced a file that another one had saved since, and what that
    // one saved was lost without a word (a mend). Replacing it is now asked first; a
    // file deleted since is written anew, and Save Project as asks in its dialog.
    if (isnamed && !saveas && projectFileStamp_) {
        const QByteArray now = fileStamp(target);
        if (!now.isEmpty() && now != *projectFileStamp_) {
            const QMessageBox::StandardButton answer = dialogs().information(
                window(), translated("Save Project"),
                translated("%1 was changed on the disk after this window opened or saved it, by another program or "
                           "another Velmora window.\n\nSave replaces it with the project shown here, and what was "
                           "saved there is lost; Cancel keeps the file as it is (Save Project as can keep both).")
                    .arg(target),
                QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
            if (answer != QMessageBox::Save)
                return false;
        }
    }
    showStatus("Project saving ......");
    // The save runs on this thread (figure windows write themselves, and nothing may
    // change the project meanwhile), so no event is handled until it ends: the status
    // bar is painted at once instead, and a save that takes a while counts its progress
    // there ("Project saving ...... 42%"). A big project took seconds with the status
    // of the step before and no sign that anything was happening.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QStatusBar *bar = window()->statusBar();
    bar->repaint();
    QElapsedTimer clock;
    clock.start();
    int shownPercent = -1;
    const auto progress = [&](qint64 written, qint64 total) {
        if (clock.elapsed() < saveProgressDelay) return;
        // The size expected grows as the tables and figures of each folder are written:
        // the count never goes back.
        const int percent =
            std::max(shownPercent, total > 0 ? int(std::min<qint64>(99, written * 100 / total)) : 0);
        if (percent == shownPercent) return;
        shownPercent = percent;
        bar->showMessage(QStringLiteral("%1 %2%").arg(statusShown_).arg(percent));
        bar->repaint();
    };
    bool flag = false;
    QString report;
    try {
        std::tie(flag, report) = vlmmodel->saveproject(target, progress);
    } catch (...) {
        showStatus("Project saving failed!");
        throw;
    }
    // A save with a failed member wrote no file (see VLMModel::saveproject).
    showStatus(flag ? "Project saving finished" : "Project saving failed!");
    const auto [folder, name] = splitPath(target);
    defaultsPath = folder;
    projectname = name;
    isnamed = true;
    // The file now in place: this save's, or (when a member failed and nothing was
    // written) the one the user chose to replace.
    projectFileStamp_ = fileStamp(target);
    updatewindowTitle();
    qCInfo(logger).noquote() << QStringLiteral("Save project %1").arg(target);
    if (flag) {
        unsaved = false;
    } else {
        // Parts of the project are missing from the file: it is not saved.
        qCWarning(logger).noquote() << QStringLiteral("Save project %1 incomplete: %2").arg(target, report);
        updatesavestatus(true);
    }
    // The model's report keeps its English key "save project finished!" (callers and
    // stored logs compare it); the notice shows it in the interface language, as it shows
    // "save project failed!", which read in Chinese while a save that went well did not.
    if (flag && report == u"save project finished!")
        report = QCoreApplication::translate("VLMModel", "save project finished!");
    notice(translated("Notice"), report);
    return flag;
}

// ============================================================================
// Language
// ============================================================================

void Velmora::_toChinese()
{
    (void)trans.load(QString::fromLatin1(lang_resources::kChineseTranslation));
    // Qt's dialogs and standard buttons follow the interface.
    lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    QCoreApplication::removeTranslator(&trans);
    QCoreApplication::installTranslator(&trans);
    retranslateUi(window());
    resetText();
    retranslateStatus();
    lang = QStringLiteral("zh-CN");
}

void Velmora::_toEnglish()
{
    QCoreApplication::removeTranslator(&trans);
    lang_resources::useQtTranslation(QString());
    retranslateUi(window());
    resetText();
    retranslateStatus();
    lang = QStringLiteral("eng");
}

// ============================================================================
// File entrances
// ============================================================================

namespace {

const char *const kAllFilesFilter =
    "All supported File(*.txt *.csv *.xlsx *.xls *.spe *.SPE *.hdf5 *.abf *.xdat *.tdms *.vlmdat *.vlmtb *.vlmtbz "
    "*.vlmfig *.vlmfigz *.vlm *.npy *.npz);;Text File (*.csv *.txt);;Excel File(*.xlsx *.xls);;VLM Data File "
    "(*.vlmdat);;VLM Table File(*.vlmtb *.vlmtbz);;VLM Figure File (*.vlmfig *.vlmfigz);;Sample File(*.abf  *.xdat "
    "*.tdms);;Princeton Instruments LightField (*.spe *.SPE);;All File(*)";
const char *const kMeasurementFilter =
    "All supported File(*.abf *.spe *.SPE *.xdat *.dat *.tdms *.vlmdat);;Abf Files (*.abf);;Xdat Files "
    "(*.xdat);;Tdms Files (*.tdms);;Princeton Instruments LightField (*.spe *.SPE);;Pure Data Files (*.dat);;VLM "
    "Data Files (*.vlmdat)";
const char *const kTableFilter =
    "All supported File(*.txt *.csv *.xlsx *.xls *.hdf5 *.vlmtb *.vlmtbz *.npy *.npz);;Text File (*.csv *.txt "
    "*);;Excel File(*.xlsx *.xls);;VLM Table File(*.vlmtb);;VLM Table Folder File(*.vlmtbz)";

} // namespace

void Velmora::allfileEntrance()
{
    const QStringList files =
        dialogs().getOpenFileNames(window(), translated("Open file"), QString(), QString::fromLatin1(kAllFilesFilter));
    if (!files.isEmpty())
        dragloadfilewntrance(files);
}

void Velmora::dragloadfilewntrance(const QStringList &filename)
{
    Record info = getcurrentTreeSelected();
    // A figure file shows the folder's Figure group while it is read. The tree then
    // selects that group when a figure came in, and otherwise the item table goes back
    // to what the tree shows: the table's rows are read against the tree's node, and a
    // figure list under the Table node opened a figure's name as a table (KeyError).
    const auto importFigures = [this, &info](const std::function<void()> &import) {
        info.insert(kChild, QStringLiteral("Figure"));
        vlmmodel->updateviewfolder(info);
        const std::optional<QString> root = textOf(info, kRoot);
        const auto count = [this, &root] {
            return root && vlmmodel->project.contains(*root)
                       ? vlmmodel->document().folder(*root).names(QStringLiteral("Figure")).size()
                       : qsizetype(0);
        };
        const qsizetype before = count();
        const auto follow = [&] {
            QTreeWidgetItem *node = root && treeRoot.contains(*root) ? treeRoot.value(*root).subtree.value(QStringLiteral("Figure")) : nullptr;
            if (node && count() > before) treeWidget_PE->setCurrentItem(node);
            else updateItemsView();
        };
        try {
            import();
        } catch (...) {
            follow();
            throw;
        }
        follow();
    };
    static const QStringList measurement{".abf", ".tdms", ".xdat", ".spe", ".SPE"};
    // Table and data-folder files go to the folder selected in the tree. With none (a
    // click beside the tree's nodes, the folder deleted) they are named together in one
    // question for a folder: they said "KeyError: None", the table import only after its
    // wizard had been filled in, and the files after the first were not read.
    QStringList unplaced;
    const auto selectedFolder = [this, &info] {
        const std::optional<QString> root = textOf(info, kRoot);
        return root && vlmmodel->project.contains(*root);
    };
    const auto tellUnplaced = [this, &unplaced] {
        if (unplaced.isEmpty())
            return;
        showStatus("File load Failed!");
        notice(translated("Notice"),
               translated("Select the folder that is to hold these files first:") + QStringLiteral("\n\n") + unplaced.join(u'\n'));
    };
    // A data or figure folder file that cannot be read no longer ends the drop: the
    // files after it are read, and the failures are raised at the end (a mend: the
    // files dropped after it were left unread without a word).
    std::vector<std::exception_ptr> failed;
    QStringList failedTexts;
    const auto keepGoing = [&failed, &failedTexts](const QString &path, const std::function<void()> &load) {
        try {
            load();
        } catch (const std::exception &e) {
            failed.push_back(std::current_exception());
            failedTexts << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), errorText(e));
        }
    };
    // Table files dropped one after the other are imported together, as the files chosen
    // in Import Table are: the files that brought nothing in are named in one box. Each
    // was imported on its own, so a drop of thirty files that failed gave thirty boxes,
    // one after the other, each "These files could not be imported:" and one name.
    static const QStringList notTables{".abf", ".tdms", ".xdat", ".spe", ".SPE", ".vlmdat", ".vlm", ".vlmfig", ".vlmfigz"};
    QStringList tables;
    const auto importTables = [this, &info, &tables] {
        if (tables.isEmpty())
            return;
        const QStringList files = std::exchange(tables, QStringList());
        info.insert(kChild, QStringLiteral("Table"));
        vlmmodel->updateviewfolder(info);
        importTableFiles(files);
    };
    for (const QString &path : filename) {
        const QString ext = pathSuffix(path);
        if (notTables.contains(ext))
            importTables();
        if (measurement.contains(ext)) {
            const std::optional<LoadResult> answer = loadMeasurementOffThread(path, PureData_io::defaultFs);
            if (!answer) {
                qCInfo(logger).noquote() << QStringLiteral("%1 not loaded: the read was cancelled").arg(path);
                continue;
            }
            info.insert(kChild, QStringLiteral("Data"));
            fileloadCallback(*answer, info, path);
        } else if (ext == u".vlmdat") {
            if (!selectedFolder()) {
                unplaced << QFileInfo(path).fileName();
                continue;
            }
            info.insert(kChild, QStringLiteral("Data"));
            vlmmodel->updateviewfolder(info);
            // The item table now shows the folder's Data group: the tree selects that
            // group too, also when the file failed part-way. The rows are read against
            // the tree's node, so with the Table node still selected, deleting the first
            // row removed the table of that row's name, not the data item shown (a mend).
            const QString folder = requireText(info, kRoot);
            keepGoing(path, [&] { statusOfLoad([&] { vlmmodel->loaddatafolder(path); }); });
            treeWidget_PE->setCurrentItem(groupNode(folder, QStringLiteral("Data")));
        } else if (ext == u".vlm") {
            const QMessageBox::StandardButton answer =
                dialogs().information(window(), translated("Load Project"), translated("Load Project will delete current data!)"),
                                      QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::No)
                break;
            loadproject(path);
            // The files after it go where the tree of the project now open points: the
            // folder selected before the drop went with the old project.
            info = getcurrentTreeSelected();
        } else if (ext == u".vlmfig" || ext == u".vlmfigz") {
            // Figures go to the folder selected too. With none, the item view was set to
            // the Figure group of no folder and the drop ended in "KeyError: None" before
            // any file was read (a mend): they are named with the others.
            if (!selectedFolder()) {
                unplaced << QFileInfo(path).fileName();
                continue;
            }
            if (ext == u".vlmfig")
                keepGoing(path, [&] { importFigures([&] { importVLMfig(path); }); });
            else
                keepGoing(path, [&] { importFigures([&] { importvlmfigfolder(path); }); });
        } else {
            // Table files (".csv", ".txt", ".xls", ".xlsx", ".vlmtb", ".vlmtbz", ".npy",
            // ".npz") and every other extension.
            if (!selectedFolder()) {
                unplaced << QFileInfo(path).fileName();
                continue;
            }
            tables << path;
        }
    }
    importTables();
    tellUnplaced();
    if (failed.empty())
        return;
    showStatus("File load Failed!");
    if (failed.size() == 1)
        std::rethrow_exception(failed.front());
    throw IOError(failedTexts.join(u'\n'));
}

void Velmora::loadfile(const std::optional<QString> &filename)
{
    const Record info = getcurrentTreeSelected();
    QString path;
    if (!filename)
        path = dialogs().getOpenFileName(window(), translated("Open file"), QString(),
                                         QString::fromLatin1(kMeasurementFilter));
    else
        path = *filename;
    if (path.isEmpty()) {
        qCWarning(logger) << "No file selected!";
        return;
    }
    if (pathSuffix(path) == u".vlmdat") {
        // The items go to the folder on view; with none the user is asked for one (it
        // said "KeyError: None").
        if (!folderOnView()) {
            showStatus("File load Failed!");
            notice(translated("Notice"), translated("Select the folder that is to hold these files first:")
                                             + QStringLiteral("\n\n") + QFileInfo(path).fileName());
            return;
        }
        statusOfLoad([&] { vlmmodel->loaddatafolder(path); });
        return;
    }
    qint64 rate = PureData_io::defaultFs;
    if (pathSuffix(path) == u".dat") {
        // Raw samples carry no sampling rate; every time and dwell depends on it.
        const std::optional<qint64> given = dialogs().samplingRate(window(), path, rawSamplingRate);
        if (!given) {
            qCInfo(logger).noquote() << QStringLiteral("%1 not loaded: no sampling rate was given").arg(path);
            return;
        }
        rate = rawSamplingRate = *given;
        qCInfo(logger).noquote() << QStringLiteral("raw samples of %1 are read at %2 Hz").arg(path).arg(rate);
    }
    const std::optional<LoadResult> answer = loadMeasurementOffThread(path, rate);
    if (!answer) {
        qCInfo(logger).noquote() << QStringLiteral("%1 not loaded: the read was cancelled").arg(path);
        return;
    }
    fileloadCallback(*answer, info, path);
}

void Velmora::statusOfLoad(const std::function<void()> &load)
{
    // Every load, figure files included, leaves its own outcome in the status bar: the
    // message of an earlier failed load would otherwise stay over a load that went well.
    try {
        load();
    } catch (...) {
        showStatus("File load Failed!");
        throw;
    }
    showStatus("File load success!");
}

void Velmora::fileloadCallback(const LoadResult &answer, const Record &info, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!answer.flag) {
        qCWarning(logger).noquote() << "File load Failed!" << path << answer.msg;
        showStatus("File load Failed!");
        const QString reason = QCoreApplication::translate("Velmora", answer.msg.toUtf8().constData());
        dialogs().information(window(), translated("Notice"),
                              name.isEmpty() ? reason
                                             : reason + QStringLiteral("\n\n")
                                                   + translated("The file {} was not loaded.").replace(QStringLiteral("{}"), name));
        return;
    }
    // A file that ended early: what it held is loaded, and the user learns what is missing.
    auto loaded = [this, &answer, &name, &path] {
        if (answer.warning.isEmpty()) {
            showStatus("File load success!");
            return;
        }
        qCWarning(logger).noquote() << QStringLiteral("File loaded incompletely: %1: %2").arg(path, answer.warning);
        showStatus("File loaded incompletely!");
        notice(translated("Notice"), translated("The file {} was loaded incompletely:").replace(QStringLiteral("{}"), name)
                                         + QStringLiteral("\n\n") + answer.warning);
    };
    // The folder selected when the load began may have gone since (a project opened
    // earlier in the same drop replaced it): the measurement is then filed as with no
    // folder selected. It went into the model's current folder while the tree lookup
    // of the gone folder failed ("KeyError"), which ended the drop.
    const std::optional<QString> root = textOf(info, kRoot);
    if (root && vlmmodel->project.contains(*root)) {
        // Into the folder the load began with: the model files it in the folder it shows,
        // and what it shows may have changed while the file was read off the window's
        // thread (a toolbox's result filed meanwhile turns the view to its folder), so the
        // recording went to another folder than the one the tree then showed.
        vlmmodel->updateviewfolder(Record{{kRoot, *root}, {kChild, QStringLiteral("Data")}});
        vlmmodel->addDataItem(answer.data);
        QTreeWidgetItem *node = groupNode(*root, QStringLiteral("Data"));
        node->setExpanded(true);
        treeWidget_PE->setCurrentItem(node);
        vlmmodel->updateviewfolder(info);
        loaded();
        return;
    }
    // No folder selected: a new one takes the measurement, and the item table shows
    // it, as the tree does (the locator taken at the start names no folder to show).
    const QString folder = addnewFolder();
    treeWidget_PE->setCurrentItem(groupNode(folder, QStringLiteral("Data")));
    vlmmodel->addDataItem(answer.data);
    QTreeWidgetItem *node = groupNode(folder, QStringLiteral("Data"));
    node->setExpanded(true);
    treeWidget_PE->setCurrentItem(node);
    loaded();
}

// ============================================================================
// Folders and the item view
// ============================================================================

QString Velmora::addnewFolder() { return vlmmodel->addfolder().second; }

void Velmora::addloadfolder(const QString &foldername) { vlmmodel->addfolderwithname(foldername); }

void Velmora::deleteFolder()
{
    const Record info = getcurrentTreeSelected();
    const Value folder = info.value(kRoot);
    if (folder.isNull())
        throw KeyError(QStringLiteral("None"));
    vlmmodel->deletefolder(folder.toString());
    qCInfo(logger).noquote() << QStringLiteral("Delete %1").arg(folder.toString());
    reclaimMemory();
}

void Velmora::deleteFolderAsked()
{
    // The folder goes with every item in it and cannot be brought back: a folder that
    // holds anything is deleted once the user confirmed, as "DeleteAllFolder" asks
    // before it empties the project (a mend: its data, tables and figures went at one
    // click without a word). An empty folder goes at once.
    const Value folder = getcurrentTreeSelected().value(kRoot);
    // No folder selected (as right after a folder was deleted, when the tree selects no
    // node): the entry says what it needs, where it said "KeyError: None".
    if (folder.isNull()) {
        notice(translated("Notice"), translated("Select the folder to delete first."));
        return;
    }
    if (vlmmodel->project.contains(folder.toString()) &&
        holdsItems(vlmmodel->project.at(folder.toString())) &&
        !confirmDeletion(translated("Delete folder"),
                         translated("DeleteFolder removes the folder %1 with all its data, tables and figures. This "
                                    "cannot be undone.")
                             .arg(folder.toString()),
                         translated("Yes deletes the folder; No keeps it.")))
        return;
    deleteConfirmed([name = folder.toString()](const ItemPath &item) { return item.folder == name; },
                    [this, name = folder.toString()] {
                        // The folder the question named: the tree may have turned to another
                        // folder while it was up (a toolbox's result filed meanwhile selects
                        // its own folder's Table group), and that folder went in its place.
                        if (getcurrentTreeSelected().value(kRoot) != Value(name) && vlmmodel->project.contains(name)) {
                            vlmmodel->deletefolder(name);
                            qCInfo(logger).noquote() << QStringLiteral("Delete %1").arg(name);
                            reclaimMemory();
                            return;
                        }
                        deleteFolder();
                    });
}

void Velmora::updateItemsView()
{
    const Record info = getcurrentTreeSelected();
    vlmmodel->updateviewfolder(info);
    updateshowedwidgets(info);
}

WidgetInfo Velmora::widgetinfo(QMdiSubWindow *window) const
{
    const DocumentWindow *doc = windowRegistry->documentIn(window);
    if (!doc) {
        const QString title = window ? window->windowTitle() : QString();
        throw AttributeError(QStringLiteral("the sub-window %1 holds no document window of the project").arg(pyQuote(title)));
    }
    const ItemPath path = doc->itemPath();
    return WidgetInfo{doc->widgettype(), path.folder, path.group};
}

void Velmora::updateshowedwidgets(const Record &newnode)
{
    const std::optional<QString> folder = textOf(newnode, kRoot);
    const std::optional<QString> group = textOf(newnode, kChild);
    static const QStringList dataKinds{"BlfFigure", "RawDataFigure", "SpeDataFigure"};
    static const QStringList tableKinds{"Table", "figure", "SignalFigure"};
    for (QMdiSubWindow *sub : mdiMain->subWindowList()) {
        const WidgetInfo w = widgetinfo(sub);
        std::optional<bool> show;
        if (!folder)
            show = false;
        else if (!group)
            show = w.rootitem == *folder;
        else if (*group == u"Data")
            show = w.rootitem == *folder && w.childitem == u"Data" && dataKinds.contains(w.widgettype);
        else if (*group == u"Table")
            show = w.rootitem == *folder && (w.childitem == u"Table" || w.childitem == u"Figure")
                   && tableKinds.contains(w.widgettype);
        else if (*group == u"Figure")
            show = w.rootitem == *folder && w.childitem == u"Figure" && QStringLiteral("figure").contains(w.widgettype);
        if (!show)
            continue;
        if (*show)
            sub->show();
        else
            sub->hide();
    }
}

QString Velmora::getdefaultspath()
{
    const QString system = platformSystem();
    QString path;
    if (system == u"Windows") {
        path = joinPath(system, {requireEnvironment("USERPROFILE"), QStringLiteral("Documents"), QString()});
        path.replace(u'\\', u'/');
    } else if (system == u"Linux" || system == u"Darwin") {
        path = joinPath(system, {requireEnvironment("HOME"), QStringLiteral(".Velmora"), QStringLiteral("Documents")});
    } else {
        throw ValueError(QStringLiteral("no documents folder on the system %1").arg(pyQuote(system)));
    }
    if (!QFileInfo::exists(path))
        makeDirs(path);
    return path;
}

// ============================================================================
// Exports
// ============================================================================

QString Velmora::exportFormat(const QString &actionName)
{
    if (actionName == u"actionToCSV")
        return QStringLiteral(".csv");
    if (actionName == u"actionToMatlabfile")
        return QStringLiteral(".mat");
    if (actionName == u"actionToExcel")
        return QStringLiteral(".xlsx");
    if (actionName == u"actionToVlmTable")
        return QStringLiteral(".vlmtb");
    return QStringLiteral(".xlsx");
}

void Velmora::exportGroupFolder(const char *caption, const char *pattern, const char *filter, const char *message,
                                const std::function<void(const QString &, const QString &)> &write)
{
    // A value still being typed into a cell goes to the sheet first: the File menu leaves
    // the cell's editor open, and the store was written without it.
    finishEdits();
    // With no folder on view there is nothing to export: the user is asked for one
    // before the file dialog, which proposed "None_None..." and then ended in
    // "KeyError: None".
    if (!folderOnView()) {
        notice(translated("Notice"), translated("Select the folder to export first."));
        return;
    }
    const QString folder = vlmmodel->rootitem().value_or(QStringLiteral("None"));
    const QString group = vlmmodel->childitem().value_or(QStringLiteral("None"));
    const QString proposed =
        joinOsPath(defaultsPath, QString::fromLatin1(pattern).arg(folder, group));
    const QString file = dialogs().getSaveFileName(window(), translated(caption), proposed, QString::fromLatin1(filter));
    if (file.isEmpty())
        return;
    // The folder the file was named after: the view may have turned to another folder
    // while the dialog was up (a toolbox's result filed meanwhile turns it to its own),
    // and that folder's group was written under this one's name.
    const std::optional<QString> root = folder;
    if (!vlmmodel->project.contains(folder))
        throw KeyError(pyQuote(folder));
    {
        // Written on this thread, as the project's save is: a folder of long recordings
        // takes seconds, during which the window handles no event; the wait cursor says
        // so (the window froze with the arrow).
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        write(file, *root);
    }
    if (!QFileInfo(file).isFile())
        throw IOError(QStringLiteral("%1 was not written").arg(file));
    notice(translated("Notice"), translated(message));
}

void Velmora::exportDatafolder()
{
    exportGroupFolder("Save Data", "%1_%2.vlmdat", "Velmora Data File (*.vlmdat)", "Data export succeed!",
                      [this](const QString &file, const QString &root) { vlmmodel->savedatafolder(file, root); });
}

void Velmora::exporttablefolder()
{
    exportGroupFolder("Save Table Folder", "%1_%2.vlmtbz", "Velmora Tabel Folder File (*.vlmtbz)",
                      "Data folder export succeed!",
                      [this](const QString &file, const QString &root) { vlmmodel->saveonetablefolder(file, root); });
}

void Velmora::exportFigureFolder()
{
    exportGroupFolder("Save Figure Folder", "%1_%2.vlmfigz", "Velmora Figure Folder File (*.vlmfigz)",
                      "Data export succeed!",
                      [this](const QString &file, const QString &root) { vlmmodel->saveonefigfolderv2(file, root); });
}

void Velmora::exportResult(const QString &format)
{
    // A value still being typed into a cell goes to the sheet first: the File menu leaves
    // the cell's editor open, and the files were written without it.
    finishEdits();
    // The items checked as the dialog opens: the view may turn while it is up (a
    // toolbox's result filed meanwhile turns it to its own Table group, unchecking every
    // row), and the export then said nothing was checked or wrote that group's items.
    const VLMModel::CheckedItems checked = vlmmodel->checkeditems();
    const QString folder = dialogs().getExistingDirectory(nullptr, QString(), QString());
    if (folder.isEmpty())
        return;
    const auto before = folderSnapshot(folder);
    // The spreadsheet, text and MATLAB files are written on a thread of their own: a
    // table of a million rows took 4.6 s to reach an ".xlsx" file, the window frozen
    // without a word and no way out.
    std::vector<VLMModel::TableExportStep> steps = vlmmodel->checkedTableExportSteps(format, folder, checked);
    const int count = steps.empty() ? vlmmodel->exportcheckedTable(format, folder, checked) : int(steps.size());
    if (count <= 0) {
        notice(translated("Notice"), translated("Please set checked the result needed export!"));
        return;
    }
    if (!steps.empty()) {
        const size_t total = steps.size();
        const size_t done = exportOffThread(std::move(steps));
        if (done < total) {
            qCInfo(logger).noquote() << QStringLiteral("Export Result cancelled after %1 of %2 tables").arg(done).arg(total);
            notice(translated("Notice"), translated("The export was cancelled: %1 of %2 tables were written.").arg(done).arg(total));
            showStatus("Result Export cancelled!");
            return;
        }
    }
    // Success is what reached the folder, not how many items were checked.
    if (writtenFiles(before, folder) == 0)
        throw IOError(QStringLiteral("no file was written to %1").arg(folder));
    notice(translated("Notice"), translated("Result Export Success!"));
    qCInfo(logger) << "Export Result!";
    showStatus("Result Export Success!");
}

void Velmora::exportFigure()
{
    // The figures checked as the dialog opens, whatever the view turned to while it was up.
    const VLMModel::CheckedItems checked = vlmmodel->checkeditems();
    const std::optional<Record> parm = dialogs().figureExport(defaultsPath);
    if (!parm)
        return;
    const QString path = parm->value(QStringLiteral("path")).asString();
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        notice(translated("Alert"), translated("Path not exist"));
        return;
    }
    const auto before = folderSnapshot(path);
    // Each figure is drawn into its file on this thread (the figure windows draw here):
    // five figures of 200000 points took 14 s at 300 dpi, the window frozen without a
    // word. Between figures a progress dialog, shown once the export takes
    // exportProgressDelay, names the next one, and its Cancel stops the export there.
    QProgressDialog progress(QString(), translated("Cancel"), 0, 1, window());
    setUpWaitProgress(progress, QStringLiteral("figureExportProgress"), translated("Export Figure"), exportProgressDelay);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    int started = 0;
    const int count = vlmmodel->exportcheckedfig(*parm, checked, [&](const QString &item, int index, int total) {
        progress.setMaximum(total);
        progress.setLabelText(translated("Exporting {} ...").replace(QStringLiteral("{}"), item));
        progress.setValue(index);
        // Until the dialog is shown nothing blocks the window: the user's clicks and keys
        // wait for the end of the export, as they would in a frozen window.
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (progress.wasCanceled())
            return false;
        started = index + 1;
        return true;
    });
    progress.hide();
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    if (count <= 0) {
        notice(translated("Notice"), translated("Please set checked the figure needed export!"));
        return;
    }
    if (started < count) {
        qCInfo(logger).noquote() << QStringLiteral("Export Figure cancelled after %1 of %2 figures").arg(started).arg(count);
        notice(translated("Notice"), translated("The export was cancelled: %1 of %2 figures were written.").arg(started).arg(count));
        showStatus("Figure Export cancelled!");
        return;
    }
    if (writtenFiles(before, path) == 0)
        throw IOError(QStringLiteral("no file was written to %1").arg(path));
    notice(translated("Notice"), translated("Result Export Success!"));
    showStatus("Figure Export Success!");
    qCInfo(logger).noquote() << QStringLiteral("Export Figure to %1").arg(path);
}

// ============================================================================
// Deletion and merging
// ============================================================================

void Velmora::deletedata()
{
    const Record info = getcurrentTreeSelected();
    vlmmodel->dropitem(requireText(info, kRoot), requireText(info, kChild), tableWidget_PE->currentRow());
}

void Velmora::deletealldata()
{
    const Record info = getcurrentTreeSelected();
    vlmmodel->dropallitenms(requireText(info, kRoot), requireText(info, kChild));
}

void Velmora::deletecheckeddata()
{
    const Record info = getcurrentTreeSelected();
    vlmmodel->dropcheckedItem(requireText(info, kRoot), requireText(info, kChild));
}

void Velmora::deleteItemsAsked(ItemDeletion which)
{
    // The items go with their data, tables or figures and cannot be brought back: the
    // entries of the item table's menu delete once the user confirmed, as DeleteFolder
    // and DeleteAllFolder ask (a mend: a recording or a result table went at one click,
    // all of a group's items with "DeleteAll", without a word). Nothing to delete
    // asks nothing.
    const Record info = getcurrentTreeSelected();
    const Value folder = info.value(kRoot);
    const Value group = info.value(kChild);
    QStringList names;
    const auto nameAt = [this](int row) -> std::optional<QString> {
        if (row < 0 || size_t(row) >= vlmmodel->viewitem.size() || vlmmodel->viewitem[size_t(row)].empty())
            return std::nullopt;
        return vlmmodel->viewitem[size_t(row)].at(0).toString();
    };
    if (folder.isText() && group.isText()) {
        switch (which) {
        case ItemDeletion::Current:
            if (const std::optional<QString> name = nameAt(tableWidget_PE->currentRow())) names << *name;
            break;
        case ItemDeletion::Checked:
            for (const int row : vlmmodel->checkitemindexs())
                if (const std::optional<QString> name = nameAt(row)) names << *name;
            break;
        case ItemDeletion::All:
            for (int row = 0; size_t(row) < vlmmodel->viewitem.size(); ++row)
                if (const std::optional<QString> name = nameAt(row)) names << *name;
            break;
        }
    }
    // No row picked, or no group whose items are on view: nothing to remove.
    if ((names.isEmpty() && which == ItemDeletion::Current) || !folder.isText() || !group.isText())
        return;
    // The rows on view as the question is asked, to tell whether the view turned meanwhile.
    const QStringList shown = vlmmodel->vieweditemnames();
    if (!names.isEmpty()) {
        // The box is titled as the entry the user picked.
        static const char *const entries[] = {"actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"};
        const QAction *entry = actionContainer.value(QString::fromLatin1(entries[int(which)]));
        // The folder and group as the tree shows them (group names in the interface's language).
        const QTreeWidgetItem *node = treeWidget_PE->currentItem();
        const QString where = node && node->parent() ? node->parent()->text(0) + u'/' + node->text(0)
                                                     : folder.toString() + u'/' + group.toString();
        const QString what =
            names.size() == 1
                ? translated("The item %1 of %2 goes with all it holds. This cannot be undone.").arg(names.first(), where)
                : translated("The %1 items of %2 go with all they hold: %3. This cannot be undone.")
                      .arg(names.size())
                      .arg(where, names.join(QStringLiteral(", ")));
        if (!confirmDeletion(entry ? entry->text() : translated("Delete items"), what,
                             translated("Yes deletes them; No keeps them.")))
            return;
    }
    const auto goes = [folder = folder.toString(), group = group.toString(), names](const ItemPath &item) {
        return item.folder == folder && item.group == group && names.contains(item.item);
    };
    deleteConfirmed(goes, [this, which, &folder, &group, &names, &shown] {
        // The items confirmed, from the group the question named: the view may have turned
        // to another folder while it was up (a toolbox's result filed meanwhile turns it to
        // its own Table group), and the picked row, the checked rows or all the items of
        // that group went in their place.
        if (!names.isEmpty() &&
            (vlmmodel->rootitem() != folder.toString() || vlmmodel->childitem() != group.toString() ||
             vlmmodel->vieweditemnames() != shown || getcurrentTreeSelected().value(kRoot) != folder ||
             getcurrentTreeSelected().value(kChild) != group)) {
            for (const QString &name : names)
                vlmmodel->dropitemwithname(folder.toString(), group.toString(), name);
            return;
        }
        switch (which) {
        case ItemDeletion::Current: deletedata(); break;
        case ItemDeletion::Checked: deletecheckeddata(); break;
        case ItemDeletion::All: deletealldata(); break;
        }
    });
}

void Velmora::mergeresult()
{
    // A value still being typed into one of the tables is part of what is merged (the
    // menu leaves the cell's editor open).
    finishEdits();
    if (vlmmodel->checkitemindexs().empty()) {
        notice(translated("Notice"), translated("Please set checked the Table needed merge!"));
        return;
    }
    const auto [mergeable, fit] = vlmmodel->checkmergestatus();
    if (mergeable)
        vlmmodel->mergeresult(fit);
    else
        notice(translated("Notice"), translated("Cannot merge the selected files!"));
}

void Velmora::mergedata()
{
    finishEdits();
    if (vlmmodel->checkitemindexs().empty())
        return;
    try {
        vlmmodel->mergedatas();
    } catch (const std::exception &e) {
        dialogs().warning(window(), translated("Alert"), errorMessage(e));
    }
}

// ============================================================================
// Context menus
// ============================================================================

VLMMenu *Velmora::buildTableMenu()
{
    const Record info = getcurrentTreeSelected();
    const QString group = textOf(info, kChild).value_or(QString());
    if (tablemenu)
        tablemenu->deleteLater();
    tablemenu = new VLMMenu(tableWidget_PE);
    tablemenuexport = nullptr;
    auto add = [this](const char *name) { tablemenu->addAction(action(QString::fromLatin1(name))); };
    const int row = tableWidget_PE->currentRow();
    if (row != -1) {
        if (group == u"Data") {
            for (const char *name : {"actionOpenDataTable", "actionimportfile", "actionOpenDataFig", "actionMergedata"})
                add(name);
        } else if (group == u"Table") {
            for (const char *name : {"actionOpenDataTable", "actionNewTable", "actionImportTable", "actionMergeresult"})
                add(name);
            bool fitted = false;
            const ProjectItem item = vlmmodel->getcurrentitem(row);
            if (const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&item)) {
                if (*book && (*book)->keys().contains(QStringLiteral("result")))
                    fitted = !(*book)->at(QStringLiteral("result")).fitdata.isNull();
            }
            if (fitted) {
                add("actionViewfittedSignal");
                add("actionDropfittedSignal");
            }
            tablemenuexport = tablemenu->addMenu(translated("Export Result"));
            tablemenuexport->setObjectName(QStringLiteral("Export Result"));
            tablemenuexport->setIcon(QIcon(QStringLiteral(":/%1/export_%1.svg").arg(skinstyle())));
            for (const char *name : {"actionToCSV", "actionToMatlabfile", "actionToExcel", "actionToVlmTable"})
                tablemenuexport->addAction(action(QString::fromLatin1(name)));
        } else if (group == u"Figure") {
            add("actionImportVLMfig");
            add("actionExportFigure");
        }
        for (const char *name : {"actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"})
            add(name);
    } else {
        if (group == u"Table") {
            add("actionNewTable");
            add("actionImportTable");
        } else if (group == u"Data") {
            add("actionimportfile");
        } else if (group == u"Figure") {
            add("actionImportVLMfig");
            add("actionImportVLMfigfolder");
        }
    }
    return tablemenu;
}

VLMMenu *Velmora::buildTreeMenu()
{
    const Record info = getcurrentTreeSelected();
    const QString group = textOf(info, kChild).value_or(QString());
    if (treemenu)
        treemenu->deleteLater();
    treemenu = new VLMMenu(treeWidget_PE);
    for (const char *name : {"actionNewFolder", "actionDeleteFolder", "actionDeleteAllFolder", "actionExpandAall",
                             "actionCollapseAll"})
        treemenu->addAction(action(QString::fromLatin1(name)));
    if (group == u"Table")
        treemenu->addAction(action(QStringLiteral("actionExportTableFolder")));
    else if (group == u"Figure")
        treemenu->addAction(action(QStringLiteral("actionExportFigureFolder")));
    else if (group == u"Data")
        treemenu->addAction(action(QStringLiteral("actionTovlmdata")));
    return treemenu;
}

void Velmora::tabletreeMenu(const QPoint &)
{
    QPointer<VLMMenu> menu = buildTableMenu();
    menu->exec(QCursor::pos());
}

void Velmora::treeMenu(const QPoint &)
{
    QPointer<VLMMenu> menu = buildTreeMenu();
    menu->exec(QCursor::pos());
}

// ============================================================================
// Other entries of the menus
// ============================================================================

void Velmora::alldatatableEntrance()
{
    if (tableWidget_PE->currentRow() == -1)
        return;
    const Record info = currentSelectedItem();
    const QString group = textOf(info, kChild).value_or(QString());
    if (group == u"Data") {
        allentranceOfrawdatafig();
        return;
    }
    if (group == u"Table") {
        openItemWindow(ItemPath::fromLocator(info));
    } else if (group == u"Figure") {
        const ItemPath path = ItemPath::fromLocator(info);
        openItemWindow(path);
        // The figure's sub-window comes back in its normal size when it was minimised.
        if (DocumentWindow *doc = windows().window(path))
            if (QMdiSubWindow *sub = windows().subWindowOf(doc); sub && sub->isMinimized())
                sub->showNormal();
    }
}

void Velmora::allentranceOfrawdatafig()
{
    const QString group = textOf(getcurrentTreeSelected(), kChild).value_or(QString());
    if (tableWidget_PE->currentRow() == -1 || group != u"Data")
        return;
    openItemWindow(ItemPath::fromLocator(currentSelectedItem()));
}

QString Velmora::itemKind(const ItemPath &path) const
{
    const ProjectItem item = vlmmodel->getitem(path.toLocator());
    if (const auto *data = std::get_if<std::shared_ptr<VlmDataItem>>(&item)) return (*data)->vlmtype();
    return path.group;
}

bool Velmora::openItemWindow(const ItemPath &path)
{
    if (windowRegistry->activate(path)) return true;
    const auto factory = windowFactories.constFind(itemKind(path));
    if (factory == windowFactories.constEnd()) return false;
    (*factory)(*this, path.itemOnly());
    return true;
}

// ---- spectrum windows ----

void Velmora::createSpecDataViewer(const ItemPath &path)
{
    const ProjectItem item = vlmmodel->item(path);
    const auto *data = std::get_if<std::shared_ptr<VlmDataItem>>(&item);
    auto spectrum = data ? std::dynamic_pointer_cast<VlmSpeData>(*data) : nullptr;
    if (!spectrum) throw TypeError(QStringLiteral("%1 is no spectrum item").arg(describe(path)));
    auto *window = new SpecDataViewer(this->window());
    window->setSkinstyle(skinstyle());
    window->info = path.itemOnly().toLocator();
    connect(window, &SpecDataViewer::transdatasignal, this,
            [this](const Record &info, std::shared_ptr<VlmTbModel> workbook) {
                guard(QStringLiteral("transdatatotable"), [&] { transdatatotable(info, workbook); });
            });
    window->setWindowTitle(path.item);
    // The window takes its item before it takes a place in the document area: an item it
    // cannot show (no frame, no region in its first frame) leaves no empty window behind,
    // and the user is told why, where the error used to end the opening without a word.
    try {
        window->setmodel(spectrum);
    } catch (const OpenCancelled &) {
        // The user cancelled the copy of a large item: no window, nothing to tell.
        delete window;
        return;
    } catch (const Error &e) {
        delete window;
        dialogs().warning(this->window(), QCoreApplication::translate("SpecDataPanel", "Spectrum Viewer"), e.message());
        return;
    }
    windows().open(window, window);
}

void Velmora::transdatatotable(const Record &info, std::shared_ptr<VlmTbModel> workbook)
{
    const ItemPath from = ItemPath::fromLocator(info);
    QTreeWidgetItem *node = groupNode(from.folder, QStringLiteral("Table"));
    if (!node) throw KeyError(pyQuote(from.folder));
    // Selecting the folder's Table group makes it the model's current folder.
    treeWidget_PE->setCurrentItem(node);
    vlmmodel->updateviewfolder(Record{{QStringLiteral("rootitem"), from.folder}, {QStringLiteral("childitem"), QStringLiteral("Table")}});
    const QString name = vlmmodel->addTableItem(std::move(workbook));
    openItemWindow(ItemPath{from.folder, QStringLiteral("Table"), name, std::nullopt});
}

void Velmora::addIvTable(const Record &info, std::shared_ptr<VlmTbModel> workbook)
{
    const ItemPath from = ItemPath::fromLocator(info);
    QTreeWidgetItem *node = groupNode(from.folder, QStringLiteral("Table"));
    if (!node) throw KeyError(pyQuote(from.folder));
    // Selecting the folder's Table group makes it the model's current folder.
    treeWidget_PE->setCurrentItem(node);
    vlmmodel->updateviewfolder(Record{{QStringLiteral("rootitem"), from.folder}, {QStringLiteral("childitem"), QStringLiteral("Table")}});
    vlmmodel->addTableItem(std::move(workbook), QStringLiteral("IV") + from.item);
    updatesavestatus();
}

void Velmora::genepsdfig(Record info, const FigureData &data)
{
    info.insert(QStringLiteral("childitem"), QStringLiteral("Figure"));
    const QString title = info.value(QStringLiteral("rootitem")).asString() + QStringLiteral("Figure") + QStringLiteral("psd");
    vlmfig::RoleData roles;
    for (const auto &[role, columns] : data)
        roles.emplace_back(role, columns);
    openfigurewindow(info, QStringLiteral("LineChart1ax"), std::move(roles), QStringLiteral("2D"), title);
}

void Velmora::analyzeapply(const VisualAnalysis &result)
{
    if (result.name == u"allpointhist") {
        if (placeAnalysisFigure(result.content)) updatesavestatus();
    } else if (result.name == u"ivcurve") {
        // The figure goes to the folder on view, the workbook to the window's folder.
        placeAnalysisFigure(result.fig);
        if (result.table)
            addIvTable(result.info, result.table);
        else
            updatesavestatus();
    } else if (result.name == u"timefreq") {
        if (placeAnalysisFigure(result.content)) updatesavestatus();
    }
}

bool Velmora::placeAnalysisFigure(const FigureEntry &entry)
{
    vlmfig::FigureDocument *fig = entry.widgetID;
    // A window closed before the message came has nothing left to file.
    if (!fig) return false;
    auto record = std::make_shared<FigureItem>();
    record->figtype = entry.figtype;
    record->figDM = entry.figDM;
    record->viewed = entry.viewed;
    placefigurewindow(fig, std::move(record), fig->info.value(QStringLiteral("rootitem")).asString());
    return true;
}

void Velmora::createNewTable()
{
    if (!vlmmodel->rootitem()) {
        notice(translated("New Table"), translated("Select the folder that is to hold the new table first."));
        return;
    }
    openItemWindow(ItemPath::fromLocator(vlmmodel->addnewTable()));
    updatesavestatus();
}

void Velmora::dropfitdata()
{
    const Record info = getcurrentTreeSelected();
    const int row = tableWidget_PE->currentRow();
    if (row == -1)
        return;
    // The fitted signal is the result of an event fit and cannot be brought back: the
    // entry drops it once the user confirmed, as the deletions of items ask (a mend: it
    // went at one click, without a word).
    const QStringList shown = vlmmodel->vieweditemnames();
    if (size_t(row) < vlmmodel->viewitem.size() && !vlmmodel->viewitem[size_t(row)].empty()) {
        const QAction *entry = actionContainer.value(QStringLiteral("actionDropfittedSignal"));
        const QTreeWidgetItem *node = treeWidget_PE->currentItem();
        const QString where = node && node->parent() ? node->parent()->text(0) + u'/' + node->text(0)
                                                     : textOf(info, kRoot).value_or(QString()) + u'/'
                                                           + textOf(info, kChild).value_or(QString());
        const QString what = translated("The fitted signal of the item %1 of %2 goes; the item and its sheets stay. "
                                        "This cannot be undone.")
                                 .arg(vlmmodel->viewitem[size_t(row)].at(0).toString(), where);
        if (!confirmDeletion(entry ? entry->text() : translated("Drop fitted Signal"), what,
                             translated("Yes drops it; No keeps it.")))
            return;
        // The item the question named: the view may have turned to another folder while
        // it was up (a toolbox's result filed meanwhile turns it to its own Table group),
        // and the fit of the item at that row of the other group went in its place.
        if (vlmmodel->vieweditemnames() != shown || vlmmodel->rootitem() != textOf(info, kRoot) ||
            vlmmodel->childitem() != textOf(info, kChild)) {
            vlmmodel->dropfitdatawithname(requireText(info, kRoot), requireText(info, kChild), shown.at(row));
            return;
        }
    }
    vlmmodel->dropfitdata(requireText(info, kRoot), requireText(info, kChild), row);
}

void Velmora::openRecent()
{
    notice(translated("Recent Project"),
           translated("Velmora keeps no list of recent projects. Open a project file with Open Project (Ctrl+O) or "
                      "drop it on the folder tree."));
}

// ============================================================================
// Window state and closing
// ============================================================================

void Velmora::writeini()
{
    const std::optional<QString> path = windowStateFile(platformSystem());
    if (!path)
        return;
    const QString folder = QFileInfo(*path).absolutePath();
    if (!QFileInfo::exists(folder))
        makeDirs(folder);
    {
        QSettings settings(*path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("version"), version);
        settings.setValue(QStringLiteral("geometry"), window()->saveGeometry());
        settings.setValue(QStringLiteral("windowState"), window()->saveState());
        try {
            baseconfig().write();
        } catch (const std::exception &) {
            // The settings file is written again at the next close.
        }
        settings.sync();
    }
}

void Velmora::readini()
{
    const std::optional<QString> path = windowStateFile(platformSystem());
    if (!path)
        return;
    if (!QFileInfo::exists(*path))
        throw IOError(QStringLiteral("No ini file exist"));
    QSettings settings(*path, QSettings::IniFormat);
    if (settings.contains(QStringLiteral("version"))) {
        const QString stored = settings.value(QStringLiteral("version")).toString();
        if (stored != version) {
            printLine(QStringLiteral("Version: ") + stored);
            return;
        }
    }
    const Record *general = baseconfig().section(QStringLiteral("General"));
    if (!general || !general->contains(QStringLiteral("language")))
        throw KeyError(QStringLiteral("'language'"));
    lang = general->at(QStringLiteral("language")).asString();
    geometryRestored_ = window()->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    window()->restoreState(settings.value(QStringLiteral("windowState")).toByteArray());
}

void Velmora::showWindow()
{
    // Restoring the normal state here would drop the stored size and maximised state.
    if (geometryRestored_)
        window()->show();
    else
        restoreWindow(window());
}

void Velmora::closeEvent(QCloseEvent *event)
{
    finishEdits();
    try {
        writeini();
    } catch (const std::exception &e) {
        // The window state is lost for this run; the close goes on.
        qCWarning(logger).noquote() << "the window state could not be written:" << errorText(e);
    }
    // A toolbox's model is no part of the project: each toolbox whose model changed since
    // it was saved or loaded asks its own close question first, and No keeps the program
    // open. The toolboxes used to be deleted with the main window without a question.
    for (const QPointer<QWidget> &open : std::as_const(nptbContain)) {
        auto *toolbox = qobject_cast<DaraveveVidaZod *>(open.data());
        if (!toolbox || (!toolbox->modelChanged() && !toolbox->batchRunning()))
            continue;
        toolbox->raise();
        toolbox->activateWindow();
        if (!toolbox->mayDropChanges()) {
            event->ignore();
            return;
        }
    }
    // A curve-fit or clustering window with a result not applied asks its own close
    // question too: the tools went with the main window, their results with them,
    // without a question (a mend; they are no part of the project either).
    const auto asksToKeep = [](auto *tool) {
        if (!tool->isVisible() || tool->mayDropResult())
            return false;
        tool->raise();
        tool->activateWindow();
        return true;
    };
    for (NonlinearFitting *fit : window()->findChildren<NonlinearFitting *>())
        if (asksToKeep(fit)) {
            event->ignore();
            return;
        }
    // So does a sampled-signal window whose event run is still going (a mend: the run
    // went with the program without a question).
    if (!maySignalRunsStop(true)) {
        event->ignore();
        return;
    }
    for (Clustering *tool : window()->findChildren<Clustering *>())
        if (asksToKeep(tool)) {
            event->ignore();
            return;
        }
    // A close that goes through ends the program with status 1.
    if (!unsaved) {
        event->accept();
        endProgram(1);
        return;
    }
    const QMessageBox::StandardButton answer =
        dialogs().information(window(), translated("Close"), translated("Please confirm the file have saved!"),
                              QMessageBox::Ok | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Ok) {
        event->accept();
        endProgram(1);
    } else {
        event->ignore();
    }
}

// ============================================================================
// Table import
// ============================================================================

void Velmora::importResult(const QString &fnload)
{
    // The workbooks go to the folder on view: with none the user is asked for one
    // before any file dialog or import wizard, whose work was lost in "KeyError: None".
    if (!folderOnView()) {
        notice(translated("Notice"), translated("Select the folder that is to hold the tables first."));
        return;
    }
    QStringList files;
    if (fnload.isEmpty())
        files = dialogs().getOpenFileNames(window(), translated("Open file"), QString(), QString::fromLatin1(kTableFilter));
    else
        files << fnload;
    importTableFiles(files);
}

void Velmora::importTableFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    if (!folderOnView()) {
        notice(translated("Notice"), translated("Select the folder that is to hold the tables first."));
        return;
    }
    const Record treeNode = getcurrentTreeSelected();
    const std::optional<QString> intoFolder = vlmmodel->rootitem();
    // Each file that brings nothing in, with the reason. They are listed in one box at
    // the end: the importer only prints and logs its errors, so a file that failed would
    // otherwise bring nothing in without a word to the user.
    QStringList failures;
    QStringList changed;
    bool added = false;
    auto nodata = [](const QString &path, const QString &reason) {
        qCWarning(logger).noquote() << QStringLiteral("None data is tried to imported!");
        qCWarning(logger).noquote() << QStringLiteral("%1: %2").arg(path, reason);
    };
    auto failed = [&failures, &nodata](const QString &path, const QString &reason) {
        nodata(path, reason);
        failures << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason);
    };
    for (const QString &path : files) {
        if (pathSuffix(path) == u".vlmtbz") {
            // A folder file that cannot be read is listed with the others and the files
            // after it are still read, as after any file that brings no workbook.
            // The tree selects the Table group that took the workbooks, as it does for
            // a workbook below: the item table's rows are read against the tree's node
            // (a mend: a dropped store left the Data node selected over the Table rows,
            // and deleting a row removed the data item of that row's name).
            const QString folder = requireText(vlmmodel->currentitem, kRoot);
            const qsizetype before = vlmmodel->document().folder(folder).Table.size();
            try {
                vlmmodel->loadtablefolder(path);
                showStatus("File load success!");
            } catch (const std::exception &e) {
                failed(path, errorText(e));
            }
            if (vlmmodel->document().folder(folder).Table.size() > before) {
                treeWidget_PE->setCurrentItem(groupNode(folder, QStringLiteral("Table")));
                added = true;
            }
            continue;
        }
        DataImport importer(path, window());
        importer.version = version;
        importer.wizard = importWizard ? importWizard : DataImport::Wizard(runImportWizard);
        static const QStringList offThread{".npy", ".npz", ".xls", ".xlsx"};
        std::pair<std::shared_ptr<VlmTbModel>, Value> loaded;
        QString warning;
        if (offThread.contains(pathSuffix(path))) {
            std::optional<std::pair<std::shared_ptr<VlmTbModel>, Value>> read = loadOffThread(std::move(importer), warning);
            if (!read) {
                nodata(path, QStringLiteral("the import was cancelled"));
                continue;
            }
            loaded = std::move(*read);
        } else {
            loaded = importer.load();
            warning = importer.warning;
        }
        const auto &[book, flag] = loaded;
        if (!book) {
            // A cancelled wizard is the user's choice: logged as any file that brought
            // no workbook, but not listed as failed.
            if (flag.isBool() && !flag.toBool()) {
                nodata(path, QStringLiteral("the import was cancelled"));
                continue;
            }
            failed(path, flag.isText() ? flag.toString() : translated("the file holds no table"));
            continue;
        }
        if (flag.isBool() && flag.toBool()) {
            // Into the folder on view at the start, which the model may no longer show:
            // a toolbox's result filed while the file was read off the window's thread
            // turned the view to its own folder, and the table went there.
            if (intoFolder && vlmmodel->project.contains(*intoFolder))
                vlmmodel->updateviewfolder(Record{{kRoot, *intoFolder}, {kChild, QStringLiteral("Table")}});
            vlmmodel->addTableItem(book);
            // The Table node of the folder that was selected, or, with no node
            // selected, of the folder that took the workbook: a tree without a current
            // node named no folder, so the import stopped after its first workbook and
            // read none of the files after it.
            const std::optional<QString> folder = textOf(treeNode, kRoot);
            treeWidget_PE->setCurrentItem(groupNode(folder ? *folder : requireText(vlmmodel->currentitem, kRoot),
                                                    QStringLiteral("Table")));
            showStatus("File load success!");
            added = true;
            if (!warning.isEmpty()) {
                qCWarning(logger).noquote() << QStringLiteral("File imported with changed values: %1: %2").arg(path, warning);
                changed << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), warning);
            }
        }
    }
    // The drop showed the Table group of the folder before the import; with nothing
    // added the item table goes back to what the tree shows.
    if (!added)
        updateItemsView();
    // A table whose values are not all those of its file is kept, and the user learns
    // which and why (unsigned 64-bit integers that a sheet holds only as doubles).
    if (!changed.isEmpty())
        notice(translated("Notice"),
               translated("These files were imported with values changed:") + QStringLiteral("\n\n") + changed.join(u'\n'));
    if (failures.isEmpty())
        return;
    showStatus("File load Failed!");
    alert(translated("These files could not be imported:") + QStringLiteral("\n\n") + failures.join(u'\n'));
}

// A read of a file that shares nothing with the window, on a thread of its own: a
// progress dialog ("Reading <file> ...", objectName) shows once the read takes delay ms,
// and its Cancel lets the read run to its end unseen (its result dropped): nothing is
// given back then. A read still going when the program quits ends with it.
template <class Result>
std::optional<Result> Velmora::readOffThread(const QString &path, const QString &objectName, int delay,
                                             std::function<Result()> read)
{
    struct Run {
        std::function<Result()> read;
        Result result;
    };
    auto run = std::make_shared<Run>();
    run->read = std::move(read);
    const QString name = QFileInfo(path).fileName();
    QThread *worker = QThread::create([run] { run->result = run->read(); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog dialog(translated("Reading {} ...").replace(QStringLiteral("{}"), name), translated("Cancel"), 0, 0, window());
    setUpWaitProgress(dialog, objectName, translated("Import"), delay);
    dialog.setValue(0);   // starts the clock of the minimum duration
    bool cancelled = false;
    const auto cancel = [&] {
        cancelled = true;
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &loop, cancel);
    QPointer<QThread> watch(worker);
    worker->start();
    // Until the dialog shows, the user's clicks and keys wait for the end of the read,
    // as they do in an export: a click on another folder, a New Project or a close went
    // through in the middle of it (a drop of many files that each read in less than the
    // delay showed no dialog at all). The modal dialog blocks them after.
    bool shown = false;
    QTimer::singleShot(delay, &loop, [&] {
        shown = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (shown && !cancelled && watch && !watch->isFinished())
        loop.exec();
    dialog.hide();
    if (cancelled && watch && !watch->isFinished())
        return std::nullopt;
    if (watch)
        watch->wait();
    return std::move(run->result);
}

// The array and workbook readers ran on the window's thread: 10^8 numbers of an ".npy"
// held the window 1.6 s, with no word and no way out. They read on a thread of their
// own (they share nothing with the window; the workbook store, read through HDF5, and
// the wizard's text tables stay here).
std::optional<std::pair<std::shared_ptr<VlmTbModel>, Value>> Velmora::loadOffThread(DataImport importer, QString &warning)
{
    importer.parent = nullptr;
    const QString path = importer.filename;
    auto shared = std::make_shared<DataImport>(std::move(importer));
    auto read = readOffThread<std::pair<std::shared_ptr<VlmTbModel>, Value>>(
        path, QStringLiteral("tableImportProgress"), importProgressDelay, [shared] { return shared->load(); });
    // Given back only when the read has ended (a cancelled one is still running).
    if (read)
        warning = shared->warning;
    return read;
}

// The measurement readers ran on the window's thread: an SPE file of some gigabytes,
// or an xdat or ABF recording as large, held the window for seconds with no word and
// no way out. The readers share nothing with the window.
std::optional<LoadResult> Velmora::loadMeasurementOffThread(const QString &path, qint64 rate)
{
    return readOffThread<LoadResult>(path, QStringLiteral("measurementLoadProgress"), importProgressDelay,
                                     [path, rate] { return DataLoad(path, rate).read(); });
}

size_t Velmora::exportOffThread(std::vector<VLMModel::TableExportStep> steps)
{
    struct Run {
        std::vector<VLMModel::TableExportStep> steps;
        std::atomic<size_t> done{0};
        std::atomic<int> writing{-1};   // the step being written (none before the first)
        std::atomic<bool> cancelled{false};
        std::exception_ptr error;
    };
    auto run = std::make_shared<Run>();
    run->steps = std::move(steps);
    const size_t total = run->steps.size();
    QThread *worker = QThread::create([run] {
        try {
            for (size_t k = 0; k < run->steps.size(); ++k) {
                if (run->cancelled) return;
                run->writing = int(k);
                run->steps[k].write();
                ++run->done;
            }
        } catch (...) {
            run->error = std::current_exception();
        }
    });
    QEventLoop loop;
    bool finished = false;
    QObject::connect(worker, &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QProgressDialog dialog(QString(), translated("Cancel"), 0, int(total), window());
    // Shown below once the export takes exportProgressDelay, never by itself.
    setUpWaitProgress(dialog, QStringLiteral("tableExportProgress"), translated("Export Result"), std::numeric_limits<int>::max());
    const auto follow = [&] {
        const int at = run->writing;
        if (at >= 0) {
            const QString &item = run->steps[size_t(at)].item;
            dialog.setLabelText(run->cancelled ? translated("Cancelling after {} ...").replace(QStringLiteral("{}"), item)
                                               : translated("Exporting {} ...").replace(QStringLiteral("{}"), item));
        }
        dialog.setValue(int(run->done.load()));
    };
    follow();   // starts the clock of the minimum duration
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &dialog, follow);
    ticks.start(100);
    // The table being written is finished (its file is replaced whole or not at all);
    // the tables after it are not written.
    // The dialog stays up, saying so, until that table is written: the window is not
    // given back in the middle of it.
    const auto cancel = [&] {
        run->cancelled = true;
        if (!finished)
            dialog.show();
        follow();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &dialog, cancel);
    worker->start();
    // Until the dialog is shown nothing blocks the window: the user's clicks and keys
    // wait for the end of the export (a New Project or a close in the middle of it
    // would pull the window from under the export); the modal dialog blocks them after.
    QTimer::singleShot(exportProgressDelay, &loop, [&] {
        if (finished) return;
        dialog.show();
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        loop.exec();
    worker->wait();
    delete worker;
    ticks.stop();
    dialog.hide();
    if (run->error)
        std::rethrow_exception(run->error);
    return run->done;
}

void Velmora::resulttableupdate(const Record &info, std::vector<std::pair<QString, VlmArray>> result)
{
    const ProjectItem item = vlmmodel->getitem(info);
    const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&item);
    if (!book || !*book)
        throw TypeError(QStringLiteral("the item %1 is not a workbook").arg(pyQuote(info.value(kItem).asString())));
    (*book)->NamedMap<VlmArray>::clear();
    for (auto &[name, sheet] : result)
        (*book)->insert(name, std::move(sheet));
    updatesavestatus();
    updatemem();
}

// ============================================================================
// Clustering
// ============================================================================

void Velmora::cluster()
{
    // A value still being typed into a cell goes to the sheet first: a menu or a shortcut
    // leaves the cell's editor open, and the tool took the sheet without it.
    finishEdits();
    DocumentWindow *doc = currentDocumentWindow();
    auto *table = doc && doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr;
    if (!table || !table->workbook().currentdataindex) return;
    Record info = table->itemPath().toLocator();
    info.insert(QStringLiteral("sheetname"), *table->workbook().currentdataindex);
    auto *tool = new Clustering(window(), table->currentsheet(), info);
    clusterobj = tool;
    const QPointer<VlmTablePanel> source(table);
    const std::weak_ptr<VlmTbModel> book = table->workbookPtr();
    const QPointer<Clustering> toolPtr(tool);
    // The data-source line names the table under its present name: after a rename it
    // still showed the old one, while Apply went to the renamed table.
    connect(table, &VlmTablePanel::itemPathChanged, tool, [tool](const ItemPath &path) {
        tool->lineEdit_datasource->setText(QStringList{path.folder, path.group, path.item}.join(u'_'));
    });
    connect(tool, &Clustering::applysignal, this,
            [this, source, book, toolPtr, opened = projectGeneration_](const Record &result, const ClusterSheet &sheet) {
        // Its table went with the project it was opened in (New Project, Open Project,
        // DeleteAllFolder): said so, and the sheet kept, where the box said that the
        // table was deleted from the project now open.
        if (opened != projectGeneration_) {
            qCWarning(logger).noquote() << "the clustering result" << sheet.name
                                        << "was not added: its project was replaced or emptied";
            if (toolPtr) {
                toolPtr->keepPending(sheet);
                dialogs().information(toolPtr, translated("Alert"),
                                      translated("The result sheet %1 was not added: its table went with its project, "
                                                 "which was replaced or emptied since (New Project, Open Project, "
                                                 "DeleteAllFolder).").arg(sheet.name));
            }
            return;
        }
        // The window closed meanwhile: the table's window opened again, whatever its
        // name, never a window that took the old name since (the result went there).
        VlmTablePanel *into = source ? source.data() : tableWindowOf(windows(), book.lock());
        if (!into) {
            qCWarning(logger).noquote() << "the clustering result" << sheet.name
                                        << "was not added: no table window shows its table";
            // Said, and kept for another Apply, where it used to go with a log line only.
            if (toolPtr) {
                toolPtr->keepPending(sheet);
                // A table deleted from the project cannot be opened again: the advice to
                // open it would send the user looking for it.
                dialogs().information(toolPtr, translated("Alert"),
                                      holdsTable(book.lock())
                                          ? translated("The result sheet %1 was not added: no table window shows its table. "
                                                       "Open the table and press Apply again.").arg(sheet.name)
                                          : translated("The result sheet %1 was not added: its table was deleted from the "
                                                       "project.").arg(sheet.name));
            }
            return;
        }
        guard(QStringLiteral("clusterapply"), [&] { clusterapply(result, sheet, into); });
    });
    tool->show();
}

void Velmora::clusterapply(const Record &info, const ClusterSheet &result, VlmTablePanel *source)
{
    // The window the tool was opened from, under its present name; else the window
    // that shows the item now.
    const ItemPath path = source ? source->itemPath() : ItemPath::fromLocator(info);
    auto *table = dynamic_cast<VlmTablePanel *>(windows().window(path));
    if (!table) {
        qCWarning(logger).noquote() << "the clustering result" << result.name << "was not added: no table window shows"
                                    << path.item;
        return;
    }
    table->addclustersheet({result.name, result.sheet->deepcopy()});
}

// ============================================================================
// Splash
// ============================================================================

SplashPanel::SplashPanel(QMovie *movie_) : QSplashScreen(QPixmap(), Qt::WindowStaysOnTopHint), movie(movie_)
{
    QFont font;
    font.setBold(true);
    font.setPointSize(14);
    setFont(font);
    if (movie) {
        connect(movie, &QMovie::frameChanged, this, [this](int) { onNextFrame(); });
        movie->start();
    }
}

void SplashPanel::onNextFrame()
{
    if (movie)
        setPixmap(movie->currentPixmap());
}

void SplashPanel::mousePressEvent(QMouseEvent *) {}
void SplashPanel::mouseDoubleClickEvent(QMouseEvent *) {}
void SplashPanel::enterEvent(QEnterEvent *) {}
void SplashPanel::mouseMoveEvent(QMouseEvent *) {}

} // namespace velmora
