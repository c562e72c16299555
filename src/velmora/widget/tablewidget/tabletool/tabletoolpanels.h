#pragma once
// Table tool dialogs (velmora.widget.tablewidget.tabletool.tabletoolpanels): the new
// sheet dialog SynthesizeData. The user chooses an empty sheet of rows x cols, one
// filled with an evenly spaced series, powers of a base, or standard normal numbers,
// or one of the sample tables: a figure sample ("Figuredata") or a built-in data set
// ("others"). The distributions page is filled but its choice stays disabled.
#include "frame/dataframe.h"

#include "ui_datalookup.h"
#include "ui_synthesizedata.h"

#include <QCompleter>
#include <QDialog>
#include <QIcon>
#include <QMenu>

#include <optional>

namespace velmora {

// What the dialog hands back: mode "empty" with cols and rows, "generation" with the
// values (rows x cols, float64), or "buildin" with a copy of the chosen sample table
// (the stored tables are shared by the process and never handed out themselves).
struct GenerateParm {
    QString mode;
    int cols = 0;
    int rows = 0;
    std::optional<frame::DataFrame> data;
};

class SynthesizeData : public QDialog, public Ui_Dialog_generate_table {
    Q_OBJECT
public:
    // Generated sheets above this many cells are refused with a message.
    static constexpr qint64 kMaxCells = 100'000'000;

    explicit SynthesizeData(QWidget *parent = nullptr);
    void updateui(QAbstractButton *btn);
    // Runs the dialog; nothing when it is cancelled.
    std::optional<GenerateParm> getValue();
    // The record for the present choices (what OK gives). ValueError for a generated
    // sheet above kMaxCells cells.
    GenerateParm result() const;
};

// The expression dialog of the table window (query and evaluation): one line with a
// completer over earlier expressions and menus that insert functions, operators and
// the caller's variable names at the cursor. The text is handed back unchecked; it is
// run by the frame library's expression grammar, which reaches only the sheet's
// columns. Entering What's This mode opens the grammar's reference pages.
class DataLookupdailog : public QDialog, public Ui_QueryDialog {
    Q_OBJECT
public:
    DataLookupdailog(QWidget *parent = nullptr, QCompleter *linecompleter = nullptr, const QString &title = QString(),
                     const QIcon &ico = QIcon(), const QStringList &localvar = {});
    void buildui();
    // Inserts the text of the menu entry that sent the signal at the cursor.
    void addfunc(bool ac = false);
    // Runs the dialog; the line's text (untrimmed, possibly empty) on OK, else nothing.
    std::optional<QString> getValue();

    QStringList localvar;
    QMenu *funmenu = nullptr, *opmenu = nullptr, *varmenu = nullptr;

protected:
    bool event(QEvent *event) override;
};

} // namespace velmora
