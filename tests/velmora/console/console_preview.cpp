// Renders the main window with its console open, for looking at it (run under
// xvfb-run -a or the offscreen platform):
//   velmora_console_preview <out.png> [--chinese] [--theme NAME] [--width W] [--cascade] [--restart] [--cwd FOLDER]
//                           [--run STATEMENT...]
// The project holds a table "Table1" of two columns; the console is opened from its
// dock, then every --run statement is typed at the prompt (a "\n" in it starts a new
// line, as Ctrl+Enter does). --restart presses the dock's Restart first, --cwd then gives
// the folder to the dock's folder entrance as its dialog would. <out.png> is the window, <out>-console.png the console;
// with --cascade the console's dock is hidden, the document windows are cascaded and
// <out>-documents.png is the document area.
#include "frame/dataframe.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/qtipython/consoledisplay.h"
#include "velmora/widget/qtipython/consoleshowcase.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: velmora_console_preview out.png [--chinese] [--theme NAME] [--width W] [--cascade] [--restart] "
                     "[--cwd FOLDER] [--run STATEMENT...]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    bool chinese = false;
    bool cascade = false;
    bool restart = false;
    QString cwd;
    int width = 520;
    QString theme;
    QStringList statements;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--chinese")
            chinese = true;
        else if (args[i] == u"--theme" && i + 1 < args.size())
            theme = args[++i];
        else if (args[i] == u"--cascade")
            cascade = true;
        else if (args[i] == u"--restart")
            restart = true;
        else if (args[i] == u"--cwd" && i + 1 < args.size())
            cwd = args[++i];
        else if (args[i] == u"--width" && i + 1 < args.size())
            width = args[++i].toInt();
        else if (args[i] == u"--run")
            while (i + 1 < args.size() && !args[i + 1].startsWith(u"--"))
                statements << args[++i];
    }
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    if (chinese)
        w._toChinese();
    if (!theme.isEmpty()) {
        w.theme.style = theme;
        w.update_theme_event();
    }
    using namespace frame;
    w.vlmmodel->addnewTablewithdata(DataFrame::fromColumns(
        {{Scalar("current"), ColumnInput(std::vector<double>{1.5, 2.5, 4.0})}, {Scalar("label"), ColumnInput(QStringList{"a", "b", "c"})}}));
    w.window()->resize(1500, 900);
    w.showWindow();
    w.dockWidget->resize(width, w.dockWidget->height());
    w.window()->resizeDocks({w.dockWidget}, {width}, Qt::Horizontal);
    QTest::mouseClick(w.pbt_ipythonopen, Qt::LeftButton);
    ConsoleWidget *console = w.ipythonqt;
    if (!console) {
        std::fprintf(stderr, "no console\n");
        return 1;
    }
    if (restart)
        QTest::mouseClick(w.pbt_ipythonrestart, Qt::LeftButton);
    if (!cwd.isEmpty()) {
        // What the folder entrance does with the folder its dialog gives.
        w.lineEdit_ipcwd->setText(cwd);
        console->setcwd(cwd);
    }
    for (const QString &statement : statements) {
        const QStringList lines = statement.split(QStringLiteral("\\n"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QTest::keyClicks(console->control(), lines[i]);
            QTest::keyClick(console->control(), Qt::Key_Return, i + 1 < lines.size() ? Qt::ControlModifier : Qt::NoModifier);
        }
    }
    if (cascade) {
        // The console's dock gives the document area its room.
        w.dockWidget->hide();
        QTest::qWait(50);
        w.mdiMain->cascadeSubWindows();
    }
    QTest::qWait(200);
    const bool saved = w.window()->grab().save(out);
    QString consoleOut = out;
    consoleOut.replace(QStringLiteral(".png"), QStringLiteral("-console.png"));
    w.dockWidget->grab().save(consoleOut);
    if (cascade) {
        QString documentsOut = out;
        documentsOut.replace(QStringLiteral(".png"), QStringLiteral("-documents.png"));
        w.mdiMain->grab().save(documentsOut);
    }
    return saved ? 0 : 1;
}
