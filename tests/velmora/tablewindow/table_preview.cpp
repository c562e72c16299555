// Renders a table window for looking at it (under xvfb-run -a or the offscreen platform):
//   velmora_table_preview <out.png> [--chinese] [--dialog <dialog.png>]
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>
#include <QTranslator>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_table_preview <out.png> [--chinese] [--dialog <dialog.png>]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    bool chinese = false;
    QString dialogOut;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--chinese") chinese = true;
        else if (a == u"--dialog" && !args.isEmpty()) dialogOut = args.takeFirst();
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTranslator translator;
    if (chinese) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QCoreApplication::installTranslator(&translator);
    }

    auto book = std::make_shared<VlmTbModel>();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    std::vector<double> t(1234), i(1234), e(1234);
    for (int r = 0; r < 1234; ++r) {
        t[size_t(r)] = r * 0.004;
        i[size_t(r)] = 120.0 - (r % 97 == 0 ? 60.0 : 0.0) + (r % 7) * 0.31;
        e[size_t(r)] = 0.5 + (r % 5) * 0.01;
    }
    cols.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::move(t)));
    cols.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::move(i)));
    cols.emplace_back(frame::Scalar("C"), frame::ColumnInput(std::move(e)));
    cols.emplace_back(frame::Scalar("D"), frame::ColumnInput(QStringList(1234, QStringLiteral("event"))));
    VlmArray sheet(frame::DataFrame::fromColumns(cols));
    sheet.setNames(QStringList{QStringLiteral("time"), QStringLiteral("current"), QStringLiteral("error"), QStringLiteral("kind")});
    sheet.setUnits(QStringList{QStringLiteral("s"), QStringLiteral("pA"), QStringLiteral("pA"), QString()});
    sheet.setXylabel(QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("yerr"), QStringLiteral("None")});
    sheet.data().setIat(3, 1, frame::Scalar::nan());
    book->addsheet(QStringLiteral("events"), std::move(sheet));
    book->addnewsheet(std::nullopt, 3, 20);
    book->updateViewsheet(QStringLiteral("events"));

    VlmTablePanel panel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1"), std::nullopt});
    panel.resize(1100, 650);
    panel.show();
    panel.updatelog(QStringLiteral("| stat | current |\n|---|---|\n| mean | 118.2 |\n| std | 0.7 |\n"),
                    QStringLiteral("### sheetname: events, function: mean\n"));
    panel.updatelog(QStringLiteral("See [the guide](https://example.org/guide) for the fit."));
    panel.htview->selectColumn(1);
    QTest::qWait(300);
    if (!panel.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    if (!dialogOut.isEmpty()) {
        SynthesizeData dialog(&panel);
        dialog.show();
        QTest::qWait(200);
        if (!dialog.grab().save(dialogOut)) return 1;
    }
    return 0;
}
