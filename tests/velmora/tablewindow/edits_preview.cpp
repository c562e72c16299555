// Renders the find-and-replace and auto-fill dialogs for looking at them (under
// xvfb-run -a or the offscreen platform):
//   velmora_tableedits_preview <find.png> <fill.png> [--chinese] [--numeric] [--theme <name>]
// With a theme the dialogs wear its style sheet.
// The rename, normalisation, Markov-chain and OLS dialogs go beside fill.png
// (fill-rename.png, fill-norm.png, fill-markov.png, fill-ols.png).
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/tabletool/markovchainpanel.h"
#include "velmora/widget/tablewidget/tabletool/normpanel.h"
#include "velmora/widget/tablewidget/tabletool/olspanel.h"
#include "velmora/widget/tablewidget/tabletool/renamefieldspanel.h"
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velmora_tableedits_preview <find.png> <fill.png> [--chinese] [--numeric]\n");
        return 2;
    }
    const QString findOut = args.takeFirst(), fillOut = args.takeFirst();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTranslator translator;
    if (args.contains(QStringLiteral("--chinese"))) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QCoreApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));   // the buttons Qt names itself, as the program has them
    }
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size()) {
        vlmtheme().style = args.at(t + 1);
        app.setStyleSheet(vlmtheme().readstyle());
    }
    SeekAndSwapDialog find(nullptr, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                           {QStringLiteral("float64"), QStringLiteral("object"), QStringLiteral("int64")});
    if (args.contains(QStringLiteral("--numeric"))) {
        find.comboBox_datatype->setCurrentIndex(2);
        find.radioButton_numor->click();
    }
    find.show();
    DataPad fill;
    fill.show();
    RenameFields rename;
    rename.show();
    DataNorm norm;
    norm.show();
    const QStringList names{QStringLiteral("time"), QStringLiteral("current")};
    MarkvchainInput markov(nullptr, names);
    markov.show();
    OLSdailog ols(nullptr, names);
    ols.show();
    QApplication::processEvents();
    QString stem = fillOut;
    stem.chop(4);
    return find.grab().save(findOut) && fill.grab().save(fillOut) && rename.grab().save(stem + QStringLiteral("-rename.png")) &&
                   norm.grab().save(stem + QStringLiteral("-norm.png")) && markov.grab().save(stem + QStringLiteral("-markov.png")) &&
                   ols.grab().save(stem + QStringLiteral("-ols.png"))
               ? 0
               : 1;
}
