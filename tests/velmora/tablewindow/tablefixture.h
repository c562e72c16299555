#pragma once
// Small workbooks and a table window with scripted dialogs for the table window tests.
#include "frame/dataframe.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include <QSignalSpy>
#include <QTranslator>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
class MyListview;
}

namespace velmora::test {

// A sheet of rows x cols float64 values; cell (r, c) holds r * 10 + c.
VlmArray numberSheet(qint64 rows, int cols);
// A workbook of sheets with these names (each numberSheet(rows, 3)); the first current.
std::shared_ptr<VlmTbModel> bookOf(const QStringList &names, qint64 rows = 5);

// Dialogs that record the warnings and answer from queues.
class ScriptedTableDialogs : public TableDialogs {
public:
    std::vector<QString> warnings;
    std::deque<std::optional<QString>> texts;
    std::deque<QString> files;
    std::vector<QString> proposedFiles;   // the file names the save dialogs proposed
    std::deque<std::optional<GenerateParm>> generated;
    // Answers to the Yes/No questions (Yes when none is queued); the questions asked.
    std::deque<bool> answers;
    std::vector<QString> questions;
    bool question(QWidget *, const QString &, const QString &text) override
    {
        questions.push_back(text);
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void warning(QWidget *, const QString &, const QString &text) override { warnings.push_back(text); }
    std::optional<QString> getText(QWidget *, const QString &, const QString &) override;
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override;
    std::optional<GenerateParm> generateSheet(QWidget *) override;
};

// A shown table window over a workbook, with scripted dialogs.
struct TableWindow {
    explicit TableWindow(std::shared_ptr<VlmTbModel> book, const QString &item = QStringLiteral("Table1"));
    ~TableWindow();
    std::shared_ptr<VlmTbModel> book;
    std::unique_ptr<VlmTablePanel> panel;
    ScriptedTableDialogs *dialogs = nullptr;
    VlmTablePanel *operator->() const { return panel.get(); }
};

// Records the window's selections of a tab (MyListview::setselect, each of which shows
// the tab's sheet from its first page), not the selection changes Qt reports besides.
class TabSelections {
public:
    explicit TabSelections(MyListview *tabs);
    int count() const;
    void clear();

private:
    QSignalSpy spy_;
};

// Notes whether a progress dialog of this object name is shown while the spy is
// installed as the application's event filter: a quick run ends before the dialog's
// loop runs, and only its Show event tells it came up.
struct ShowSpy : QObject {
    explicit ShowSpy(const QString &dialogName) : name(dialogName) {}
    bool eventFilter(QObject *o, QEvent *e) override;
    QString name;
    bool shown = false;
};

// Runs `drive` on the next modal dialog as soon as it is shown.
void whenModal(std::function<void(QWidget *)> drive);
// Types `text` into the next expression dialog (query or eval) and accepts it.
void acceptExpression(const QString &text);

// The program's Chinese catalogue installed while the object lives (the switch reaches
// the open windows before the constructor and the destructor return).
class ChineseInterface {
public:
    ChineseInterface();
    ~ChineseInterface();
private:
    QTranslator translator_;
};

} // namespace velmora::test
