// Renders a table window for looking at it (under xvfb-run -a or the offscreen platform):
//   velmora_table_preview <out.png> [--chinese] [--switch] [--theme <name>] [--width <pixels>]
//                         [--tab <index>] [--dialog <dialog.png>] [--eval <eval.png>]
//                         [--query <expression>] [--values]
// --values shows a sheet "values" of very large and very small numbers in a float64,
// a float32 and an object column instead of the events.
// --eval opens the Eval action's dialog and writes it, and <eval>-history.png, the
// completer's list of earlier expressions. --query runs a query into a new sheet first
// (the new sheet is shown, and no tab is marked, as the query selects none).
// The window sits in a document area of a main window that carries the theme's style
// sheet, as in the program; --switch builds it in English and then switches the
// interface to Chinese while it is open. <out>-strip.png is the tool strip three times
// as large, for its small corner icons.
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QCompleter>
#include <QStandardItem>
#include <QTimer>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTranslator>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_table_preview <out.png> [--chinese] [--switch] [--theme <name>] "
                             "[--width <pixels>] [--tab <index>] [--dialog <dialog.png>] [--eval <eval.png>]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    bool chinese = false, switchLanguage = false, values = false;
    QString dialogOut, evalOut, query;
    int width = 1100, tab = 0;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--chinese") chinese = true;
        else if (a == u"--switch") switchLanguage = true;
        else if (a == u"--theme" && !args.isEmpty()) vlmtheme().style = args.takeFirst();
        else if (a == u"--width" && !args.isEmpty()) width = args.takeFirst().toInt();
        else if (a == u"--tab" && !args.isEmpty()) tab = args.takeFirst().toInt();
        else if (a == u"--dialog" && !args.isEmpty()) dialogOut = args.takeFirst();
        else if (a == u"--eval" && !args.isEmpty()) evalOut = args.takeFirst();
        else if (a == u"--query" && !args.isEmpty()) query = args.takeFirst();
        else if (a == u"--values") values = true;
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTranslator translator;
    lang_resources::qInitResources();
    if (chinese && translator.load(QString::fromLatin1(lang_resources::kChineseTranslation))) {
        QCoreApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));   // the buttons Qt names itself, as the program has them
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
    if (values) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> numbers;
        numbers.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{2.5, 1e300, 1e-300, 0.1234567}));
        numbers.emplace_back(frame::Scalar("B"), frame::ColumnInput(frame::Column::float32(std::vector<float>{2.5f, 1e20f, 1e-7f, 0.1234567f})));
        numbers.emplace_back(frame::Scalar("C"), frame::ColumnInput(frame::Column::object(
                                                     {frame::Scalar(2.5), frame::Scalar(1e300), frame::Scalar(1e-300), frame::Scalar("text")})));
        book->addsheet(QStringLiteral("values"), VlmArray(frame::DataFrame::fromColumns(numbers)));
        book->updateViewsheet(QStringLiteral("values"));
    }

    QMainWindow host;
    host.setStyleSheet(CommonHelper::readQss(vlmtheme().qssfile()));
    auto *area = new QMdiArea(&host);
    host.setCentralWidget(area);
    auto *panelPtr = new VlmTablePanel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1"), std::nullopt},
                                       nullptr, QString(), vlmtheme().icostyle());
    VlmTablePanel &panel = *panelPtr;
    QMdiSubWindow *sub = area->addSubWindow(panelPtr);
    host.resize(width + 20, 700);
    host.show();
    sub->showMaximized();
    // One step to undo (made before a switch of language, when there is one).
    panel.htview->selectColumn(2);
    panel.setaslabel(QStringLiteral("yerr"));
    if (switchLanguage && translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
        QCoreApplication::installTranslator(&translator);
    panel.updatelog(QStringLiteral("| stat | current |\n|---|---|\n| mean | 118.2 |\n| std | 0.7 |\n"),
                    QStringLiteral("### sheetname: events, function: mean\n"));
    panel.updatelog(QStringLiteral("See [the guide](https://example.org/guide) for the fit."));
    if (!query.isEmpty()) panel.pushCommand(new DataLookupcommand(&panel, query));
    panel.htview->selectColumn(1);
    panel.tabtool->setCurrentIndex(tab);
    QTest::qWait(300);
    if (!host.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    const QPixmap strip = panel.tabtool->grab();
    QString stripOut = out;
    stripOut.replace(QStringLiteral(".png"), QStringLiteral("-strip.png"));
    strip.scaled(strip.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation).save(stripOut);
    if (!evalOut.isEmpty()) {
        // The eval dialog as the action opens it, offering an earlier query.
        panel.compModel->appendRow(new QStandardItem(QStringLiteral("B > 100")));
        QTimer::singleShot(300, [&] {
            auto *d = qobject_cast<DataLookupdailog *>(QApplication::activeModalWidget());
            if (!d) return;
            QTest::keyClicks(d->lineEdit, QStringLiteral("> 1"));
            QTest::qWait(300);
            d->grab().save(evalOut);
            QString popupOut = evalOut;
            popupOut.replace(QStringLiteral(".png"), QStringLiteral("-history.png"));
            if (QWidget *popup = d->lineEdit->completer()->popup(); popup && popup->isVisible())
                popup->grab().save(popupOut);
            d->reject();
        });
        panel.actioncontainer.value(QStringLiteral("actionEval"))->trigger();
    }
    if (!dialogOut.isEmpty()) {
        SynthesizeData dialog(&panel);
        dialog.show();
        QTest::qWait(200);
        if (!dialog.grab().save(dialogOut)) return 1;
    }
    return 0;
}
