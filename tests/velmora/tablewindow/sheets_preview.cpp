// Renders the new-sheet dialog on its three pages and a table window over a sample
// workbook for looking at them (under xvfb-run -a or the offscreen platform):
//   velmora_tablesheets_preview <dir> [--chinese] [--theme <name>]
// With a theme the windows wear its style sheet.
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/tablewidget/tablefiles.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include "frame/excel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

using namespace velmora;

// Writes newsheet_default, newsheet_figure, newsheet_others and standalone as PNG files, with _zh
// before the extension for the Chinese run. It returns 2 when no directory is given, 1 when at
// least one image could not be saved and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_tablesheets_preview <dir> [--chinese] [--theme <name>]\n");
        return 2;
    }
    // Taking the directory off the list leaves the options for the searches below. QDir does not
    // create it, so a missing directory makes the saves fail and the program return 1.
    const QDir out(args.takeFirst());
    const bool chinese = args.contains(QStringLiteral("--chinese"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTranslator translator;
    if (chinese) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QCoreApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));   // the buttons Qt names itself, as the program has them
    }
    // The bound skips a --theme that has no name after it: with --chinese --theme left in the
    // list, t is 1 and 2 < 2 fails.
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size()) {
        vlmtheme().style = args.at(t + 1);
        app.setStyleSheet(vlmtheme().readstyle());
    }
    const QString suffix = chinese ? QStringLiteral("_zh") : QString();
    bool ok = true;
    {
        SynthesizeData dialog;
        dialog.show();
        const std::pair<QRadioButton *, const char *> pages[] = {
            {dialog.radioButton_1, "default"}, {dialog.radioButton_2, "figure"}, {dialog.radioButton_4, "others"}};
        for (const auto &[button, name] : pages) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(100);
            // The save stands left of && so that a failed page does not keep the later ones from
            // being written.
            ok = dialog.grab().save(out.filePath(QStringLiteral("newsheet_%1%2.png").arg(QString::fromLatin1(name), suffix))) && ok;
        }
    }
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("test.xlsx"));
    {
        frame::ExcelWriter writer(xlsx);
        frame::DataFrame::fromColumns({{frame::Scalar("x"), frame::ColumnInput(std::vector<double>{1, 2})}}).to_excel(writer);
        // The workbook has to be closed before readexcel opens the file below.
        writer.close();
    }
    // readexcel fills its sheets with random numbers and takes no values from the file, so the
    // cells in this image differ from run to run.
    VlmTablePanel window(readexcel(xlsx), ItemPath{QString(), QStringLiteral("Table"), QStringLiteral("test"), std::nullopt});
    window.resize(1000, 600);
    window.show();
    QTest::qWait(300);
    ok = window.grab().save(out.filePath(QStringLiteral("standalone%1.png").arg(suffix))) && ok;
    return ok ? 0 : 1;
}
