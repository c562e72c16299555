// Renders the main window for looking at it (run under xvfb-run -a or the offscreen
// platform): velmora_app_preview <out.png> [--import FILE...] [--save PROJECT]
// [--load FILE...] [--open PROJECT] [--select FOLDER/GROUP] [--chinese] [--trigger ACTION...]
// --import files go through the file entrance as a drop on the folder tree brings them
// (text tables with the import wizard's default options), --load files through the
// single-file entrance; the picture is the window as it is drawn, and
// <out>-screen.png the screen. --trigger fires catalogue actions by object name once the
// window is shown; every box they (or the entrances before them) raise is drawn into
// <out>-box<N>.png and left with Escape.
#include "tabular/table.h"
#include "velmora/velmoragui.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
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
        std::fprintf(stderr, "usage: velmora_app_preview out.png [--import FILE...] [--load FILE...] [--save P] [--open P] [--select F/G] [--chinese] [--trigger ACTION...]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    Velmora w;
    w.pid = std::make_shared<ProcessHandle>(QCoreApplication::applicationPid());
    w.endProgram = [](int) {};
    // Boxes wait and are never shown: the picture is taken without anyone to answer.
    w.holdNotices(true);
    w.importWizard = [](QWidget *, const QString &path) -> std::optional<frame::DataFrame> {
        return tabular::readTextFile(path, tabular::TextOptions{});
    };
    QStringList imports, loads, triggers;
    QString save, open, select;
    bool chinese = false;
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
        } else if (args[i] == u"--chinese") {
            chinese = true;
        }
    }
    if (chinese)
        w._toChinese();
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
    restoreWindow(w.window());
    w.updatemem();
    if (!select.isEmpty()) {
        const QString folder = select.section(u'/', 0, 0), group = select.section(u'/', 1);
        const TreeFolderEntry entry = w.treeRoot.value(folder);
        if (QTreeWidgetItem *node = group.isEmpty() ? entry.id : entry.subtree.value(group))
            w.treeWidget_PE->setCurrentItem(node);
    }
    w.expandall();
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
    QString screen = out;
    screen.replace(QStringLiteral(".png"), QStringLiteral("-screen.png"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        s->grabWindow(0).save(screen);
    std::fprintf(stdout, "%s\n", qPrintable(w.window()->windowTitle()));
    return 0;
}
