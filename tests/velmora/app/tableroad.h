#pragma once
// The road of a figure through the real windows, for the figure tests of the main
// window: a CSV file imported into Folder1 and its table opened, columns selected with
// the mouse and given roles from the header menu, the figure windows open and what
// they hold.
#include "apptest.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmora::test {

// Imports the CSV text as the one table of Folder1 and opens it; null when the import
// did not give one table.
inline VlmTablePanel *importAndOpenTable(Velmora &w, const TempDir &dir, const QString &fileName, const QString &csv)
{
    selectTree(w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w.importResult(writeFile(dir, fileName, csv.toUtf8()));
    const QStringList tables = items(w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w.openItemWindow(path);
    return dynamic_cast<VlmTablePanel *>(w.windows().window(path));
}

// Clicks the header cells of the columns, the later ones with Ctrl.
inline void selectColumns(VlmTablePanel &table, const std::vector<int> &columns)
{
    QHeaderView *header = table.htview->horizontalHeader();
    bool add = false;
    for (int c : columns) {
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, at);
        add = true;
    }
}

// Selects the columns and gives them the role through the header table's menu.
inline void setRole(VlmTablePanel &table, const std::vector<int> &columns, const QString &role)
{
    selectColumns(table, columns);
    std::unique_ptr<QMenu> menu(table.allmenu(true));
    for (QAction *a : menu->actions()[0]->menu()->actions())
        if (a->text() == role) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no role " << role.toStdString();
}

inline std::vector<vlmfig::Fig2DCore *> figureWindows(Velmora &w)
{
    std::vector<vlmfig::Fig2DCore *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (doc->widgettype() == u"figure") out.push_back(dynamic_cast<vlmfig::Fig2DCore *>(doc));
    return out;
}

// Per figure window, by title: its figure type, axes and element records.
inline std::string figuresOf(Velmora &w)
{
    std::map<QString, QString> byTitle;
    for (vlmfig::Fig2DCore *fig : figureWindows(w)) {
        QStringList text{fig->tag.value("figtype").asString()};
        for (const auto &ax : fig->setupio().copysetup().axes) {
            text << ax.obname;
            for (const auto &el : ax.elements) text << QStringLiteral("  %1 %2").arg(el.artisttype, Value(el.plotparm).repr());
        }
        byTitle[fig->windowTitle()] = text.join(u'\n');
    }
    QString out;
    for (const auto &[title, text] : byTitle) out += title + u' ' + text + u'\n';
    return out.toStdString();
}

} // namespace velmora::test
