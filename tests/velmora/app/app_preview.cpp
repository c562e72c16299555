// Renders the main window for looking at it (run under xvfb-run -a or the offscreen
// platform): velmora_app_preview <out.png> [--import FILE...] [--save PROJECT]
// [--load FILE...] [--open PROJECT] [--select FOLDER/GROUP] [--chinese]
// --import files go through the file entrance as a drop on the folder tree brings them
// (text tables with the import wizard's default options), --load files through the
// single-file entrance; the picture is the window as it is drawn, and
// <out>-screen.png the screen.
#include "tabular/table.h"
#include "velmora/velmoragui.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_app_preview out.png [--import FILE...] [--load FILE...] [--save P] [--open P] [--select F/G] [--chinese]\n");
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
    QStringList imports, loads;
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
    QString screen = out;
    screen.replace(QStringLiteral(".png"), QStringLiteral("-screen.png"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        s->grabWindow(0).save(screen);
    std::fprintf(stdout, "%s\n", qPrintable(w.window()->windowTitle()));
    return 0;
}
