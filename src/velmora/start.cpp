#include "velmora/start.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/_version.h"
#include "velmora/config/configparams.h"
#include "velmora/config/filelayout.h"
#include "velmora/ui/stylesheet/mplresource/mplcmap.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMessageBox>
#include <QMovie>
#include <QMutex>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <memory>
#include <thread>

VELMORA_LOGGER("velmora.start")

namespace velmora {

namespace {

// Entries of folder matching "*<suffix>" (names starting with a dot do not match),
// in listing order.
QFileInfoList matching(const QString &folder, const QString &suffix)
{
    QFileInfoList out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                             QDir::Unsorted);
    for (const QFileInfo &fi : entries)
        if (fi.fileName().endsWith(suffix) && !fi.fileName().startsWith(u'.'))
            out << fi;
    return out;
}

// Deletes one pruned entry: a file or a link (never what a link points to). A folder
// whose name matches is left with its contents and counts as not deletable.
void removeEntry(const QFileInfo &fi)
{
    const bool ok = (fi.isSymLink() || !fi.isDir()) && QFile::remove(fi.absoluteFilePath());
    if (!ok)
        qCWarning(logger).noquote() << "cannot remove" << fi.absoluteFilePath();
}

} // namespace

QString getlogfilepath()
{
    const QString system = platformSystem();
    const QString name = QStringLiteral("Velmora") + QTime::currentTime().toString(QStringLiteral("HHmmss"))
                         + QStringLiteral(".log");
    QString path;
    if (system == u"Windows") {
        path = joinPath(system, {requireEnvironment("APPDATA"), QStringLiteral("Velmora"), QStringLiteral("log"), name});
        path.replace(u'\\', u'/');
    } else if (system == u"Linux" || system == u"Darwin") {
        path = joinPath(system, {requireEnvironment("HOME"), QStringLiteral(".Velmora"), QStringLiteral("log"), name});
    } else {
        return name;
    }

    const QString logFolder = path.left(path.lastIndexOf(u'/'));
    if (!QFileInfo::exists(logFolder)) {
        makeDirs(logFolder);
    } else {
        QFileInfoList logs = matching(logFolder, QStringLiteral(".log"));
        std::stable_sort(logs.begin(), logs.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.lastModified() < b.lastModified();
        });
        for (qsizetype i = 0; i + 10 < logs.size(); ++i)
            removeEntry(logs[i]);
    }

    const QString backup = QDir::cleanPath(QFileInfo(logFolder).absoluteFilePath() + QStringLiteral("/../backup"));
    if (QFileInfo::exists(backup)) {
        const QFileInfoList projects = matching(backup, QStringLiteral(".vlm"));
        for (qsizetype i = 0; i + 10 < projects.size(); ++i)
            removeEntry(projects[i]);
    } else {
        makeDirs(backup);
    }
    return path;
}

QStringList registerFonts()
{
    // The fonts the figures and the Chinese interface name, from Debian's font
    // packages: a Times-compatible serif, WenQuanYi Micro Hei and Noto Sans CJK
    // (the Source Han Sans design).
    // A file whose family and style the system's fonts already hold is not added again:
    // adding the two Noto Sans CJK collections had fontconfig build the character sets
    // of their twenty faces anew, about 50 ms of every start (docs/build.md).
    struct FontFile {
        const char *file, *family, *style;
    };
    static const FontFile files[] = {
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "Liberation Serif", "Regular"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", "Liberation Serif", "Bold"},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", "Liberation Serif", "Italic"},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei", "Regular"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", "Regular"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC", "Bold"},
    };
    QStringList families;
    for (const FontFile &f : files) {
        const QString family = QString::fromLatin1(f.family);
        if (QFontDatabase::styles(family).contains(QLatin1String(f.style))) {
            families << family;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f.file));
        if (id >= 0)
            families << QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    return families;
}

void configureLogging()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    logging::install();
    QString path;
    try {
        path = getlogfilepath();
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << "no log file for this start:" << e.what();
        return;
    }
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qCWarning(logger).noquote() << "cannot open the log file" << path;
        return;
    }
    logging::addSink([file](const QString &line) {
        file->write(line.toUtf8());
        file->write("\n");
        file->flush();
    });
    logging::setLogFilePath(QFileInfo(path).absoluteFilePath());
}

void loadImageFormatPlugins()
{
    // A read that gives a format but not the data: Qt then asks every plugin whether
    // it reads that format, which loads them all.
    QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QBuffer device(&signature);
    QImageReader probe(&device, "png");
    probe.canRead();
}

bool waitUntilExposed(QWidget *window, int limitMs)
{
    if (!window)
        return false;
    if (!window->windowHandle())
        window->createWinId();
    QWindow *handle = window->windowHandle();
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    while (!handle->isExposed() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return handle->isExposed();
}

int MyProxyStyle::pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == QStyle::PM_SmallIconSize)
        return 40;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QString settingsNotice(const VLMconfig &config)
{
    const QString file = QDir::toNativeSeparators(config.filename());
    // A file that could not be read went back to the defaults: said, as the user's
    // settings were otherwise lost without a word.
    if (!config.readProblem().isEmpty() && config.readAside().isEmpty())
        return QCoreApplication::translate("Velmora", "The settings file %1 cannot be read: %2\n\nVelmora starts with "
                                                      "the default settings and leaves the file as it is; changes "
                                                      "to the settings will not be kept.")
            .arg(file, config.readProblem());
    QStringList parts;
    if (!config.readProblem().isEmpty())
        parts << QCoreApplication::translate("Velmora", "The settings file %1 cannot be read: %2\n\nVelmora starts "
                                                        "with the default settings; the file is kept as %3.")
                     .arg(file, config.readProblem(), QDir::toNativeSeparators(config.readAside()));
    if (!config.writeProblem().isEmpty())
        parts << QCoreApplication::translate("Velmora", "The settings cannot be saved: %1\n\nVelmora starts with the "
                                                        "settings read from the file; changes to them will not be "
                                                        "kept.")
                     .arg(config.writeProblem());
    return parts.join(QStringLiteral("\n\n"));
}

QString startFailureNotice(const QString &error, const QString &settingsFile)
{
    if (settingsFile.isEmpty())
        return QCoreApplication::translate("Velmora", "Velmora cannot start: %1").arg(error);
    return QCoreApplication::translate("Velmora", "Velmora cannot start: %1\n\nThe settings are read from %2. A "
                                                  "settings file that lacks a setting the window needs is made anew "
                                                  "from the defaults at the next start once it is moved away.")
        .arg(error, QDir::toNativeSeparators(settingsFile));
}

void showWindowAndOpenProject(Velmora &window, const QStringList &arguments, QSplashScreen *splash)
{
    // The window is shown before the project is read (the start used to read it first):
    // the figure windows it brings back are placed inside the window's area, which a
    // window never shown does not have yet, so each came back as a stub of 100 by 30
    // at the top left.
    window.showWindow();
    if (arguments.size() < 2)
        return;
    const QString file = arguments.at(1);
    // The window has chosen the interface language by now.
    if (splash)
        splash->showMessage(QCoreApplication::translate("Velmora", "In progress Open Project ") + file,
                            Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
    if (QFileInfo(file).isFile() && file.endsWith(QStringLiteral(".vlm")))
        window.guard(QStringLiteral("loadproject"), [&window, file] { window.loadproject(file); });
}

void setUpProcessSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

int run(int argc, char **argv)
{
    setUpProcessSignals();
    // No shared OpenGL contexts are asked for: nothing in the program draws with
    // OpenGL (no OpenGL widget, Qt Quick or web view), and with the attribute set Qt
    // made an OpenGL context as the application started, loading the system's GL
    // driver into a program of some 160 libraries: about 70 ms of a start on an X
    // display (docs/build.md).
    std::unique_ptr<QApplication> owned;
    if (!QApplication::instance())
        owned = std::make_unique<QApplication>(argc, argv);
    // QApplication sets the process's locale from the environment, numbers included: on
    // a German system the C library then wrote and read "1,5", so tick labels, printed
    // reports and numbers read from files came out with commas or cut at the point. The
    // program's numbers are the C locale's (Qt's own texts keep the user's language).
    // Set before any thread of ours starts.
    std::setlocale(LC_NUMERIC, "C");
    // The first image read without a format loads every image format plugin and its
    // libraries (the menu bar's and the status bar's icons are such reads): about a
    // twentieth of a start, now on a thread of its own beside the window's
    // construction (docs/build.md). The thread is joined when run returns.
    std::jthread imageFormats(loadImageFormatPlugins);
    configureLogging();
    registerFonts();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    auto process = std::make_shared<ProcessHandle>(QCoreApplication::applicationPid());
    QApplication::setStyle(QStringLiteral("Fusion"));

    // The splash plays while the main window is built and a project is opened.
    QMovie movie(QStringLiteral(":/blue/1.gif"));
    auto *splash = new SplashPanel(&movie);
    QCoreApplication::processEvents();
    splash->show();
    const int placement = Qt::AlignHCenter | Qt::AlignBottom;
    splash->showMessage(QStringLiteral("In progress Open Velmora ......"), placement, Qt::white);

    std::unique_ptr<Velmora> mainWindow;
    try {
        mainWindow = std::make_unique<Velmora>();
    } catch (const std::exception &e) {
        qCCritical(logger).noquote() << "the main window could not be built:" << errorText(e);
        delete splash;
        // Said in a box as well: the program started from a desktop would otherwise
        // end without a word (a settings file lacking General/theme, say, ends every
        // start so), the reason only in the log.
        // The settings themselves may be what failed (a settings folder that cannot be
        // made): asked for again here, they threw out of this handler and the program
        // ended by abort without the box.
        QString settingsFile;
        try {
            settingsFile = baseconfig().filename();
        } catch (const std::exception &) {
        }
        QMessageBox::critical(nullptr, QStringLiteral("Velmora"), startFailureNotice(errorText(e), settingsFile));
        return 1;
    }
    mainWindow->pid = process;
    // Boxes raised while the splash is up wait until the window is shown.
    mainWindow->holdNotices(true);

    showWindowAndOpenProject(*mainWindow, QCoreApplication::arguments(), splash);
    mainWindow->guard(QStringLiteral("updatemem"), [&mainWindow] { mainWindow->updatemem(); });
    mainWindow->window()->raise();
    // QSplashScreen::finish polls for the window's exposure, sleeping 10 ms between
    // looks; waiting for the events instead closes the splash as soon as the window is
    // exposed (finish then finds it so and only closes the splash).
    waitUntilExposed(mainWindow->window(), 1000);
    splash->finish(mainWindow->window());
    splash->deleteLater();
    Velmora *window = mainWindow.get();
    QTimer::singleShot(0, window, [window] { window->holdNotices(false); });
    // Read-only settings do not stop the start; the user learns that changes to them
    // will not be kept once the window is up.
    if (const QString notice = settingsNotice(baseconfig()); !notice.isEmpty())
        QTimer::singleShot(0, window, [window, notice] {
            window->dialogs().warning(window->window(), QCoreApplication::translate("Velmora", "Alert"), notice);
        });
    qCInfo(logger) << "Velmora started";
    // Work the window does not show waits until it is up (docs/build.md): the colour
    // maps' name table (built ahead of the first figure) and the background update
    // check, whose first request sets up the TLS library; both used to run before the
    // window was shown.
    QTimer::singleShot(0, window, [window] {
        initcmap();
        window->guard(QStringLiteral("initchecklog"), [window] { window->initchecklog(); });
    });
    return QApplication::exec();
}

} // namespace velmora
