// Renders the main window shell for looking at it:
//   velmora_shell_preview <out.png> [--chinese] [--frameless] [--theme NAME] [--menu OBJECTNAME <menu.png>]
// The settings live in a temporary home folder. The window shows one project folder,
// expanded; --menu also renders that menu, opened, to a second picture.
#include "velmora/config/configparams.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/mainpanel.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

// Builds a MainPanel from the command-line choices, fills it with a literal folder tree, lets it
// draw and saves a grab of its window, then optionally a grab of one menu. The options are
// gathered first, because the window base is a constructor argument and the theme has to be in the
// base configuration before update_theme_event runs. The exit code is 2 without arguments, 1 when
// a picture cannot be written or the menu name is unknown, and 0 otherwise.
int main(int argc, char **argv)
{
    // Declared first, so it is destroyed last: the folder outlives the panel and the application.
    QTemporaryDir home;
    // Set before QApplication exists, so that a home folder looked up from here on is the
    // temporary one.
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_shell_preview <out.png> [--chinese] [--frameless] [--theme NAME] "
                             "[--menu OBJECTNAME <menu.png>]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    bool chinese = false;
    velmora::WindowBase base = velmora::chooseWindowBase(QStringLiteral("default"), QStringLiteral("Linux"));
    QString theme = QStringLiteral("lightblue");
    QString menuName, menuOut;
    // Words that match no branch are dropped without a message. A --menu with fewer than two words
    // after it is dropped as well, and its name is then read as a word of its own.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--chinese")
            chinese = true;
        else if (a == u"--frameless")
            base = velmora::chooseWindowBase(QStringLiteral("frameless"), QStringLiteral("Linux"));
        else if (a == u"--theme" && !args.isEmpty())
            theme = args.takeFirst();
        else if (a == u"--menu" && args.size() >= 2) {
            menuName = args.takeFirst();
            menuOut = args.takeFirst();
        }
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    velmora::baseconfig().section(QStringLiteral("General"))->insert(QStringLiteral("theme"), theme);

    velmora::MainPanel panel({}, base);
    panel.version = QStringLiteral("0.1.0");
    panel.setWindowTitle(QStringLiteral("Velmora"));
    panel.update_theme_event();
    QTranslator translator;
    if (chinese) {
        velmora::lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(velmora::lang_resources::kChineseTranslation)))
            QCoreApplication::installTranslator(&translator);
        velmora::lang_resources::useQtTranslation(QStringLiteral("zh_CN"));   // the buttons Qt names itself, as the program has them
        panel.retranslateUi(panel.window());
        panel.resetText();
    }
    panel.treeInit(velmora::FolderTree{{QStringLiteral("Folder1"), {"Data", "Table", "Figure"}}});
    panel.expandall();
    panel.window()->show();
    QTest::qWait(300);
    if (!panel.window()->grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    if (!menuName.isEmpty()) {
        QMenu *menu = panel.menuContainer.value(menuName);
        if (!menu) {
            std::fprintf(stderr, "no menu %s\n", qPrintable(menuName));
            return 1;
        }
        // popup returns at once, where exec would block until the menu closes, so the grab below
        // can be reached while the menu is open.
        menu->popup(panel.window()->mapToGlobal(QPoint(100, 40)));
        QTest::qWait(300);
        if (!menu->grab().save(menuOut))
            return 1;
    }
    return 0;
}
