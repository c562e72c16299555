// Renders the style pickers, plot set-up dialogs and small tool dialogs for looking at
// them (under xvfb-run or the offscreen platform):
//   stylepickers_preview <out-prefix> [--chinese] [--theme <name>]
// writes <prefix>_<dialog>.png for each (and the message of a normalisation the chooser
// cannot show). With a theme the dialogs wear its style sheet,
// as they do over the main window.
#include "velmora/apps/visualization/figureeditwidget/mpltool/DialogLineConfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawListedColour.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawpsdparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/figureeditwidget/ui/customui/custompicture.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawcolorform.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/figureeditor.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/toolwidget/bslfitsetup.h"
#include "velmora/widget/toolwidget/configparam.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>

using namespace velmora;
using namespace velmora::figureeditwidget;

namespace {

// Set once in main() before the first picture; save() builds every file name from it.
QString prefix;

void save(QWidget *w, const char *name)
{
    // The widget has to be laid out before it is grabbed. The second round of events takes up what
    // handling the first has posted. The widget is left shown.
    w->show();
    QApplication::processEvents();
    QApplication::processEvents();
    const QString path = prefix + u'_' + QString::fromLatin1(name) + QStringLiteral(".png");
    // A picture that cannot be written, for instance into a missing folder, is reported and the
    // run goes on; the exit code stays 0.
    if (!w->grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

Record lineRecord()
{
    return Record{{"linelabel", "fit"}, {"linewidth", 1.5}, {"linestyle", "--"}, {"drawstyle", "default"},
                  {"linecolor", "#1f77b4ff"}, {"markerstyle", "o"}, {"markersize", 6}, {"markeredgewidth", 1},
                  {"markeredgecolor", "#1f77b4ff"}, {"markerfacecolor", "#ffffffff"}, {"fillstyle", "full"}};
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication takes the options it knows, such as -platform, out of argc and argv, so the
    // arguments are counted only afterwards.
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    prefix = QString::fromLocal8Bit(argv[1]);
    // Installing a translator does not hand over its ownership, so it is declared outside the loop
    // and lives until main() ends.
    QTranslator zh;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--chinese") {
            if (zh.load(QString::fromLatin1(lang_resources::kChineseTranslation))) app.installTranslator(&zh);
            else std::fprintf(stderr, "no Chinese translation\n");
            lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
        } else if (arg == u"--theme" && i + 1 < argc) {
            // The name is consumed here by ++i. A "--theme" with nothing after it fails the test
            // above and is ignored, like any unknown argument.
            vlmtheme().style = QString::fromLocal8Bit(argv[++i]);
            app.setStyleSheet(vlmtheme().readstyle());
        }
    }

    Uniformdrawnorm norm(Record{{"normtype", "BoundaryNorm"}, {"value", Record{{"ncolors", 3}, {"boundaries", List{0.0, 0.5, 1.0}}}}});
    save(&norm, "norm");
    // 0.6000000000000001 is the double next above 0.6, so the picture shows how the dialog
    // presents a limit with many digits.
    Uniformdrawnorm lognorm(Record{{"normtype", "LogNorm"}, {"value", Record{{"vmin", 0.0003}, {"vmax", 0.6000000000000001}}}});
    save(&lognorm, "lognorm");
    MplListColor listed(nullptr, List{"#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff", "#9467bdff"});
    // Looked up by the item's data and not by its shown text, so the language chosen does not
    // matter.
    listed.comboBox_cmap->setCurrentIndex(listed.comboBox_cmap->findData("viridis"));
    save(&listed, "listedcolour");
    HeatmapParam heat;
    save(&heat, "heatmap");
    Coloemeshparm mesh;
    mesh.checkBox_2->setChecked(true);
    save(&mesh, "colormesh");
    DrawPsdParam psd(nullptr, 1000);
    save(&psd, "psd");
    GetboxInitParm box;
    save(&box, "box");
    QWidget row;
    auto *rowLayout = new QVBoxLayout(&row);
    auto *table = new ListTableEditor;
    table->setDatalist(List{0, 0.25, 1.0, 1e-05});
    // Adding the widgets to the layout makes them children of row, which deletes them.
    rowLayout->addWidget(new QLabel(QStringLiteral("explode")));
    rowLayout->addWidget(table);
    row.resize(320, 80);
    save(&row, "valuerow");
    FigLineConfig line(lineRecord());
    save(&line, "linesetting");
    BslfitSet bsl;
    save(&bsl, "baseline");
    CollapsibleBox section(QStringLiteral("Collapsible Box Header-0"));
    auto *content = new QVBoxLayout;
    for (int j = 0; j < 3; ++j) content->addWidget(new QLabel(QString::number(j)));
    section.setContentLayout(content);
    section.resize(260, 40);
    section.show();
    section.toggle_button->click();
    // Runs the event loop for about 50 ms, so that what the click has set going over time can move
    // on; save() alone handles only the events already waiting.
    QTimer::singleShot(50, &app, &QApplication::quit);
    app.exec();
    save(&section, "section");
    QWidget editor;
    Ui_FigEditerForm editorForm;
    editorForm.setupUi(&editor);
    save(&editor, "figureeditor");
    QWidget selector;
    Ui_DrawColorForm selectorForm;
    selectorForm.setupUi(&selector);
    save(&selector, "colorselector");
    QWizard wizard;
    Ui_Wizard wizardForm;
    wizardForm.setupUi(&wizard);
    save(&wizard, "wizard");
    // The wizard can step on because save() has shown it, which starts it at its first page.
    wizard.next();
    save(&wizard, "wizard2");
    // The window is owned here and goes before app, which was declared earlier.
    std::unique_ptr<QMainWindow> demo(collapsibleDemo());
    demo->findChild<CollapsibleBox *>()->toggle_button->click();
    // exec() may be entered again after quit(), so the wait used for the section is repeated.
    QTimer::singleShot(50, &app, &QApplication::quit);
    app.exec();
    save(demo.get(), "demo");
    // The message of a normalisation the chooser cannot show (its limits left to the data).
    QTimer::singleShot(200, &app, [] {
        // Fires while choosenorm() below waits on its message. With no message box on top it does
        // nothing.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            save(box, "normrefused");
            // Closing the message lets choosenorm() return, and the program ends.
            box->accept();
        }
    });
    // The empty record gives neither "vmin" nor "vmax", which brings up the message; the result is
    // not used.
    choosenorm(Record{{"normtype", "Normalize"}, {"value", Record{}}});
    return 0;
}
