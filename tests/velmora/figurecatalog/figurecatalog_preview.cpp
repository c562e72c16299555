// Renders the road of a line figure for looking at it (under xvfb-run -a or the
// offscreen platform): figurecatalog_preview <out-prefix> [--chinese] [--theme <name>]
// A table of three signals is imported and opened, its columns get the roles X, Y, Y,
// yerr, yerr and are selected, and the line and error band actions draw their figures:
// <prefix>-main.png is the main window; <prefix>-box<N>.png the boxes of a plot action
// without a table window and of one whose figure type is not available yet;
// <prefix>-psd.png the frequency figure of a sine read from a TDMS file.
#include "tabular/table.h"
#include "tdms/tdmswriter.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: figurecatalog_preview out-prefix [--chinese]\n");
        return 2;
    }
    const QString prefix = args[0];
    Velmora w;
    w.endProgram = [](int) {};
    w.importWizard = [](QWidget *, const QString &path) -> std::optional<frame::DataFrame> {
        return tabular::readTextFile(path, tabular::TextOptions{});
    };
    if (args.contains(QStringLiteral("--chinese"))) w._toChinese();
    // --theme <name>: the theme entry of that name is chosen, as from the menu.
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size())
        for (QAction *entry : w.themeGroup->actions())
            if (entry->data().toString() == args[t + 1] && !entry->isChecked()) entry->trigger();
    w.window()->resize(1366, 768);
    w.window()->show();

    int boxes = 0;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->grab().save(QStringLiteral("%1-box%2.png").arg(prefix).arg(++boxes));
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    grabber.start(300);
    // No table window yet.
    w.actionContainer.value(QStringLiteral("actionLineChart"))->trigger();

    QTemporaryDir dir;
    QString csv = QStringLiteral("time,current,voltage,ec,ev\n");
    for (int i = 0; i < 200; ++i)
        csv += QStringLiteral("%1,%2,%3,%4,%5\n").arg(i * 0.01).arg(std::sin(i * 0.05)).arg(0.5 * std::cos(i * 0.03) + 1.5).arg(0.1).arg(0.15);
    QFile f(dir.filePath(QStringLiteral("signals.csv")));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(csv.toUtf8());
    f.close();
    w.guard(QStringLiteral("import"), [&] { w.importResult(f.fileName()); });
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), w.vlmmodel->viewitem.at(0).front().asString(), std::nullopt};
    w.openItemWindow(path);
    auto *table = dynamic_cast<VlmTablePanel *>(w.windows().window(path));
    if (!table) return 1;
    const std::pair<std::vector<int>, const char *> roles[] = {{{0}, "X"}, {{1, 2}, "Y"}, {{3, 4}, "yerr"}};
    for (const auto &[cols, role] : roles) {
        table->htview->clearSelection();
        for (int c : cols)
            table->htview->selectionModel()->select(table->htview->model()->index(0, c),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Columns);
        table->setaslabel(QString::fromLatin1(role));
    }
    table->htview->selectAll();
    for (const char *action : {"actionLineChart", "actionLineShadeError", "actionScattering"}) {
        w.mdiMain->setActiveSubWindow(w.windows().subWindowOf(table));
        w.actionContainer.value(QString::fromLatin1(action))->trigger();
    }
    w.mdiMain->tileSubWindows();
    QTest::qWait(1200);
    w.window()->grab().save(prefix + QStringLiteral("-main.png"));

    // The frequency figure of a sine with an offset, sampled at 100 kHz.
    {
        namespace tw = tdms::test;
        tw::Segment seg;
        seg.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "run")}});
        seg.objects.push_back(tw::Object{tdms::objectPath("Group1", "Current"),
                                         tw::Index{tdms::DataType::DoubleFloat, std::uint64_t(8192), 0},
                                         false,
                                         {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 1e-5),
                                          tw::propString("NI_UnitDescription", "pA")}});
        std::vector<double> current;
        for (int i = 0; i < 8192; ++i)
            current.push_back(3.0 + std::sin(2 * M_PI * 1562.5 * i * 1e-5) + 0.05 * std::sin(i * 1.7));
        seg.raw = tw::values<double>(current);
        QFile t(dir.filePath(QStringLiteral("sine.tdms")));
        if (!t.open(QIODevice::WriteOnly)) return 1;
        t.write(seg.build());
        t.close();
        w.treeWidget_PE->setCurrentItem(w.treeRoot.value(QStringLiteral("Folder1")).subtree.value(QStringLiteral("Data")));
        w.guard(QStringLiteral("load"), [&] { w.loadfile(t.fileName()); });
        const ItemPath data{QStringLiteral("Folder1"), QStringLiteral("Data"), w.vlmmodel->viewitem.at(0).front().asString(),
                            std::nullopt};
        w.openItemWindow(data);
        if (DocumentWindow *signal = w.windows().window(data)) {
            w.mdiMain->setActiveSubWindow(w.windows().subWindowOf(signal));
            w.actionContainer.value(QStringLiteral("actiondrawpsd"))->trigger();
        }
        QTest::qWait(800);
        for (DocumentWindow *doc : w.windows().windows())
            if (auto *fig = dynamic_cast<vlmfig::Fig2DCore *>(doc); fig && fig->tag.value("figtype").asString() == u"psdplot") {
                w.windows().subWindowOf(fig)->showMaximized();
                QTest::qWait(600);
                w.window()->grab().save(prefix + QStringLiteral("-psd.png"));
            }
    }
    std::fprintf(stdout, "%d boxes\n", boxes);
    return 0;
}
