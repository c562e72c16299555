// Renders the main window for looking at it (run under xvfb-run -a or the offscreen
// platform): velmora_app_preview <out.png> [--import FILE...] [--save PROJECT]
// [--load FILE...] [--open PROJECT] [--select FOLDER/GROUP] [--tables N [--maximise]] [--theme NAME]
// [--log] [--chinese] [--ratedialog] [--settingsnotice] [--trigger ACTION...]
// --import files go through the file entrance as a drop on the folder tree brings them
// (text tables with the import wizard's default options), --load files through the
// single-file entrance; --tables opens N new tables through "New Table" (with
// --maximise the first is maximised before the others open); --log shows the Log page
// (this run's log is a file in a temporary log folder); --chinese switches the running
// window to Chinese once all that is done; --ratedialog draws the sampling-rate question
// of a raw sample file after a refused entry into <out>-rate.png; the picture is the
// window as it is drawn, and
// <out>-screen.png the screen. --trigger fires catalogue actions by object name once the
// window is shown; every box they (or the entrances before them) raise is drawn into
// <out>-box<N>.png and left with Escape.
#include "core/logging.h"
#include "tabular/table.h"
#include "velmora/config/configparams.h"
#include "velmora/start.h"
#include "velmora/ui/samplingrate.h"
#include "velmora/velmoragui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QAction>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_app_preview out.png [--import FILE...] [--load FILE...] [--save P] [--open P] "
                             "[--select F/G] [--tables N [--maximise]] [--theme NAME] [--log] [--chinese] [--ratedialog] "
                             "[--settingsnotice] [--trigger ACTION...]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    // This run's log file, as the start writes it, for the Log page.
    logging::install();
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/.Velmora/log"));
    auto logfile = std::make_shared<QFile>(home.path() + QStringLiteral("/.Velmora/log/Velmora120000.log"));
    if (logfile->open(QIODevice::WriteOnly)) {
        logging::addSink([logfile](const QString &line) {
            logfile->write(line.toUtf8() + "\n");
            logfile->flush();
        });
        logging::setLogFilePath(logfile->fileName());
    }
    // --settingsnotice: the start meets a settings file it cannot read; what it says of
    // it is drawn to <out>-settings.png.
    const bool settingsnotice = args.contains(QStringLiteral("--settingsnotice"));
    if (settingsnotice) {
        QDir().mkpath(home.path() + QStringLiteral("/.Velmora/setting"));
        QFile broken(home.path() + QStringLiteral("/.Velmora/setting/sysconfig.ini"));
        if (broken.open(QIODevice::WriteOnly))
            broken.write("[General\n    theme = dark\n");
    }
    Velmora w;
    w.pid = std::make_shared<ProcessHandle>(QCoreApplication::applicationPid());
    w.endProgram = [](int) {};
    // Boxes wait and are never shown: the picture is taken without anyone to answer.
    w.holdNotices(true);
    w.importWizard = [](QWidget *, const QString &path) -> std::optional<frame::DataFrame> {
        return tabular::readTextFile(path, tabular::TextOptions{});
    };
    QStringList imports, loads, triggers;
    QString save, open, select, theme;
    bool chinese = false, maximise = false, log = false, ratedialog = false;
    int tables = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--import") {
            while (i + 1 < args.size() && !args[i + 1].startsWith(u"--"))
                imports << QDir(args[++i]).absolutePath();
        } else if (args[i] == u"--load") {
            while (i + 1 < args.size() && !args[i + 1].startsWith(u"--"))
                loads << QDir(args[++i]).absolutePath();
        } else if (args[i] == u"--save" && i + 1 < args.size()) {
            save = QDir(args[++i]).absolutePath();
        } else if (args[i] == u"--open" && i + 1 < args.size()) {
            open = QDir(args[++i]).absolutePath();
        } else if (args[i] == u"--select" && i + 1 < args.size()) {
            select = args[++i];
        } else if (args[i] == u"--trigger") {
            while (i + 1 < args.size() && !args[i + 1].startsWith(u"--"))
                triggers << args[++i];
        } else if (args[i] == u"--tables" && i + 1 < args.size()) {
            tables = args[++i].toInt();
        } else if (args[i] == u"--maximise") {
            maximise = true;
        } else if (args[i] == u"--theme" && i + 1 < args.size()) {
            theme = args[++i];
        } else if (args[i] == u"--log") {
            log = true;
        } else if (args[i] == u"--chinese") {
            chinese = true;
        } else if (args[i] == u"--ratedialog") {
            ratedialog = true;
        }
    }
    if (!theme.isEmpty()) {
        w.theme.style = theme;
        w.update_theme_event();
    }
    // Shown first, as the start does, so that a project's figures are placed in the area.
    restoreWindow(w.window());
    if (!open.isEmpty())
        w.guard(QStringLiteral("open"), [&] { w.loadproject(open); });
    if (!imports.isEmpty())
        w.guard(QStringLiteral("import"), [&] { w.dragloadfilewntrance(imports); });
    for (const QString &file : loads)
        w.guard(QStringLiteral("load"), [&] { w.loadfile(file); });
    if (!save.isEmpty()) {
        w.guard(QStringLiteral("save"), [&] {
            w.isnamed = true;
            const qsizetype cut = save.lastIndexOf(u'/');
            w.defaultsPath = save.left(cut);
            w.projectname = save.mid(cut + 1);
            w.saveproject();
        });
    }
    for (int i = 0; i < tables; ++i) {
        w.actionContainer.value(QStringLiteral("actionNewTable"))->trigger();
        QTest::qWait(50);
        if (i == 0 && maximise)
            if (QMdiSubWindow *sub = w.mdiMain->activeSubWindow())
                sub->showMaximized();
    }
    if (chinese)
        w._toChinese();
    w.updatemem();
    if (!select.isEmpty()) {
        const QString folder = select.section(u'/', 0, 0), group = select.section(u'/', 1);
        const TreeFolderEntry entry = w.treeRoot.value(folder);
        if (QTreeWidgetItem *node = group.isEmpty() ? entry.id : entry.subtree.value(group))
            w.treeWidget_PE->setCurrentItem(node);
    }
    w.expandall();
    if (log) {
        QTabBar *bar = w.tabTree->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    }
    QTest::qWait(1500);
    w.window()->grab().save(out);
    if (!triggers.isEmpty()) {
        int boxes = 0;
        QString boxPath = out;
        boxPath.replace(QStringLiteral(".png"), QStringLiteral("-box%1.png"));
        QTimer grabber;
        QObject::connect(&grabber, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            modal->grab().save(boxPath.arg(++boxes));
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        grabber.start(800);
        w.holdNotices(false);
        for (const QString &name : triggers)
            if (QAction *a = w.actionContainer.value(name))
                a->trigger();
        QTest::qWait(1000);
    }
    if (settingsnotice) {
        QString settingsPath = out;
        settingsPath.replace(QStringLiteral(".png"), QStringLiteral("-settings.png"));
        QTimer::singleShot(800, [settingsPath] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modal->grab().save(settingsPath);
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        w.dialogs().warning(w.window(), QCoreApplication::translate("Velmora", "Alert"), settingsNotice(baseconfig()));
    }
    if (ratedialog) {
        SamplingRateDialog dialog(QDir::current().absoluteFilePath(QStringLiteral("recording.dat")), w.rawSamplingRate,
                                  w.window());
        dialog.show();
        if (auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_fs")))
            entry->setText(QStringLiteral("250 kHz"));
        dialog.accept();
        QTest::qWait(300);
        QString ratePath = out;
        dialog.grab().save(ratePath.replace(QStringLiteral(".png"), QStringLiteral("-rate.png")));
    }
    QString screen = out;
    screen.replace(QStringLiteral(".png"), QStringLiteral("-screen.png"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        s->grabWindow(0).save(screen);
    std::fprintf(stdout, "%s\n", qPrintable(w.window()->windowTitle()));
    return 0;
}
