#pragma once
// The table window (velmora.widget.tablewidget.vlmtablepanel): VlmTablePanel shows one
// workbook of the project (a Table item) and edits it.
//
// - Layout (form tablefoundationv3): the tool strip on top, the four-row header table
//   above the paged data table with the vertical scroll bar beside both, the bottom
//   strip with the sheet tabs, a small tool bar and the horizontal scroll bar; the
//   analysis log beside it all, hidden until the log is shown.
// - Paging: the data table shows 500 rows of the current sheet; reaching either end of
//   the vertical scroll bar turns the page, the floating buttons jump to the first and
//   the last row.
// - Every change of the workbook is an undo command on undoStack (limit 10); a command
//   that fails leaves no undo step and its message is shown (dialogs().warning).
//   Refused names (header cells, sheet tabs) are shown the same way.
// - Undo (Ctrl+Z) and redo (Ctrl+Shift+Z) act wherever the window has the focus, also
//   right after an edit was committed in a cell; the shortcuts of the other actions
//   act within the window, whichever tool tab is shown.
// - Every shown text follows a switch of the interface language while the window is
//   open (changeEvent).
// - The window holds the workbook by shared pointer; the project owns it. It finds the
//   sheets of other windows through getpj (the project's sheet lookup by path).
//
// GUI thread only.
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/tabledelegator.h"
#include "velmora/widget/windowregistry.h"

#include "ui_tablefoundationv3.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QCompleter>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class DataViewWidget;
class FrameModel;
class HeaderViewWidget;
class MyListview;
class PreviewSheet;
class TableToolBar;
class ToolTabwidget;
class VLMAction;
class VLMModel;
struct GenerateParm;

// The data a figure gets from the selected columns: by role (each role with its
// columns, in the figure's role order), a sheet of the columns, or nothing.
using RoleData = std::vector<std::pair<QString, std::vector<VlmSeriers>>>;
using PlotData = std::variant<std::monostate, RoleData, VlmArray>;
// Sheets by name, as the main window's refresh of a result table takes them.
using NamedSheets = std::vector<std::pair<QString, VlmArray>>;
// What a figure type asks for: its type and the roles it takes.
struct FigureRequest {
    QString figtype;
    QStringList datalabel;
};

// The questions the table window asks its user; tests answer them.
class TableDialogs {
public:
    virtual ~TableDialogs();
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    virtual std::optional<QString> getText(QWidget *parent, const QString &title, const QString &label);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                    const QString &filter);
    virtual std::optional<GenerateParm> generateSheet(QWidget *parent);
    // A Yes/No question; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text);
};

class VlmTablePanel : public DocumentWidget, public Ui_DataStoreTable {
    Q_OBJECT
public:
    VlmTablePanel(std::shared_ptr<VlmTbModel> data, const ItemPath &path, QWidget *parent = nullptr,
                  const QString &defaultsPath = QString(), const QString &skinstyle = QStringLiteral("blue"));
    ~VlmTablePanel() override;

    void setItemPath(const ItemPath &path) override;
    // Raises the window, back in its normal size when it was minimised.
    void activateWindow() override;

    QString defaultsPath;
    QString skinstyle;
    QStandardItemModel *compModel;
    QCompleter *linecompleter;
    // The project's sheet lookup (null until the main window sets it).
    std::function<VlmArray &(const ItemPath &)> getpj;

    ToolTabwidget *tabtool;
    TableToolBar *toolbar, *toolbar_eval, *toolbar_sheet, *toolbar2;
    HeaderViewWidget *htview;
    DataViewWidget *tb;
    QScrollBar *verticalScrollBar, *horizontalScrollBar;
    MyListview *sheetlistview;
    PreviewSheet *preview;
    QUndoStack *undoStack;
    QAction *undoAction, *redoAction;
    QHash<QString, QAction *> actioncontainer;
    FrameModel *tbmodel = nullptr;
    EditDelegate *tbdelegate = nullptr;

    VlmTbModel &workbook() { return *data_; }
    const std::shared_ptr<VlmTbModel> &workbookPtr() const { return data_; }
    VlmArray &currentsheet();

    // The conversions of these columns of the sheet to the type, made on a worker under a
    // progress dialog when they are long, else nothing (the step converts them itself);
    // `cancelled` when the user cancelled the dialog. The steps use it for their first
    // run and for a later redo alike.
    std::optional<std::vector<VlmArray::TypeConversion>> convertUnderProgress(const VlmArray &sheet, const QStringList &letters,
                                                                              const QString &newtype, bool &cancelled);
    // The paste of a block into the sheet (VlmArray::pasted), worked out on a worker under a
    // progress dialog when the block is long, else nothing (the step pastes it itself);
    // `cancelled` as above. For a later redo of a paste: its first run reads and pastes
    // the clipboard's text under one dialog.
    std::optional<VlmArray::Pasted> pastedUnderProgress(const VlmArray &sheet, const frame::DataFrame &block, bool combine,
                                                        bool &cancelled);
    TableDialogs &dialogs() { return *dialogs_; }
    void setDialogs(std::unique_ptr<TableDialogs> dialogs);

    // ---- refresh and paging ----
    void reset();
    void resetview();
    void dataviewupdate();
    void updategroup();
    void scrolltotop();
    void scrolltobottom();
    // Hands a value still being typed into a cell (of the data table, the header table
    // or a tab's name) to the window, as leaving the editor does, before a step or a page
    // turn refreshes the views (the refresh closed the editor and dropped the value).
    void finishEdits();
    // Puts the data table's scroll bars where a step found them, without turning a page.
    void restorescroll(std::optional<int> vertical, std::optional<int> horizontal);
    // The workbook was changed from outside the window (the console): the tabs, the
    // header and the data table show the current sheet from its first page. When its
    // sheets changed (not only which one is current) the steps to undo go, as they name
    // sheets by their names and places.
    void followWorkbook(bool sheetsChanged = true);

    // ---- edits ----
    void edittablevalue(const CellEdit &valueinfo);
    void columndataeval(int column, const QString &expression);
    void updatetype(int column, const QString &oldtype, const QString &newtype);
    void editsheetname(const QString &oldname, const QString &newname);

    // ---- rows and columns (of the columns selected in the header table, the rows in
    // the data table) ----
    void sortbycolumn(bool ascending);
    void insertColumn();
    void deleteColumns();
    void deleteRows();
    void deletenanrows();
    void dataeval();
    void transcope();
    // Plot role and value type of the columns selected in the header table.
    void setaslabel(const QString &role);
    void settypeas(const QString &type);

    // ---- figures ----
    // The data for a figure of the request's type from the columns selected in the
    // header table: "1DHist" every selected column as Y, missing values dropped per
    // column; mesh types a sheet of the selected columns; the statistical-graphics
    // types a copy of the whole sheet; any other type the selected columns that have
    // one of its roles, rows with a missing value dropped. ValueError "no data
    // selected" for the first two without a selection.
    PlotData getplotdata(const FigureRequest &request) const;

    // ---- context menus ----
    // The roles and types the header table's menu offers.
    static QStringList labelRoles();
    static QStringList typeNames();
    // The menus of the sheet tabs, the header table and the data table (shown at the
    // cursor by their requests); the caller owns the menu.
    QMenu *listviewmenu();
    QMenu *allmenu(bool headerTable);

    // ---- sheets ----
    void addsheet();
    void deletesheet();
    void copysheet();
    void generatesheet();
    void dragdropsheet(const ItemPath &sheet);

    // ---- sheets handed over by the main window (tablehandoffs.cpp); each is one undo
    // step that adds the sheet as the last one and makes it current ----
    // A curve-fit result sheet, with its header and fit data, under the name asked for
    // (the next free "Sheet{n}" when that name is taken or no sheet name).
    void addcurvefitsheet(const QString &newsheetname, VlmArray newdf);
    // A clustering result: the requested sheet name and the sheet.
    void addclustersheet(std::pair<QString, VlmArray> result);
    // Values handed over from the console, as a sheet under the next free "Sheet{n}"
    // with the header the sheet builds for them.
    void addsheetfromIPython(const frame::DataFrame &data);

    // ---- analysis log ----
    void updatelog(const std::optional<QString> &log = std::nullopt, const std::optional<QString> &info = std::nullopt);
    void showlog();
    void clearlog();
    void manualaddlog();
    void exportvlmlog();

    // ---- analysis: describe into the log, query, statistics, reshaping and combining
    // sheets (vlmtableanalysis.cpp); every new sheet is one undo step ----
    void datadestribe();
    void datalookup();
    void valuecount();
    void timesum();
    void sheetpivot();
    void sheetunpivot();
    void concattable();
    void mergetable();
    void simplestatics();
    void evalCov();
    void evalCorr();

    // ---- clipboard, find and replace, auto fill, rename, normalisation (tableedits.cpp) ----
    // Copies the selected header columns (every row) or the block of selected cells as
    // tab-separated rows, no header, missing values empty.
    void copydata();
    // Pastes tab-separated clipboard rows at the first selected cell (the first cell
    // without a selection) as one undo step; a block reaching past the sheet grows it
    // only when the user agrees. Text that is no table changes nothing.
    void pastedata();
    // Opens the find-and-replace dialog over the selected header columns (all columns
    // without a selection) and applies its request as one undo step.
    void seekandswap();
    // Fills the selected header columns with the series or random numbers the auto-fill
    // dialog gives, as one undo step (redo writes the same numbers again).
    void autofill();
    // Renames all columns of the sheet (numbered or lettered, with prefix and suffix)
    // through the rename dialog, as one undo step.
    void renamefields();
    // Rescales the selected header columns by the method and scope the normalisation
    // dialog gives, as one undo step.
    void normalization();
    // Splits the first selected header column at a separator asked for (one character
    // literally, longer texts as a regular expression) into new columns, as one undo step.
    void splitColumn();
    // Reorders the columns dragged in the header table (positions) to stand as one block
    // before the column dropped on (-1: at the end), as one undo step.
    void movecolumn(const std::vector<int> &selectedcolumn, int aimcolumn);
    // The new order of n columns for such a drag; nothing when the order stays.
    static std::optional<std::vector<int>> columnorder(int n, const std::vector<int> &dragged, int aim);
    // Adds a column of the group numbers of the intervals between the cut points that
    // the Markov-chain dialog gives for the column it names, as one undo step.
    void markovchaingroup();
    // Fits Y on X by ordinary least squares for the pair of columns the OLS dialog gives
    // and adds the fitted values and bands to the sheet, as one undo step; the fit report
    // goes into the analysis log (again on every redo).
    void smOLSfit();

    // One action of the window: object name, text (also its tool tip), checkable state;
    // on actionwidget when given, running callback when given (an error it raises is
    // written to the error output). The catalogue's actions are built with it.
    VLMAction *addoneAction(const QString &obname, const QString &text, QWidget *actionwidget, bool Checkable = false,
                            void (VlmTablePanel::*callback)() = nullptr);

    // Pushes a command; one that failed is made obsolete and dropped. Whether it held.
    bool pushCommand(QUndoCommand *command);
    // Writes the failure of a step that ended before its command was pushed to the
    // error output; no box is shown, and nothing has changed.
    void printfailure(const QString &message);

    void setHTsection();
    void setTBsection();
    void resizecolumn(int index, int oldSize, int newSize);

    // Gives every shown text of the window in the current interface language.
    void retranslate();

signals:
    void closeSignal(const velmora::ItemPath &path, const QString &title);
    // The window's item was renamed (or moved): path is its new one.
    void itemPathChanged(const velmora::ItemPath &path);
    // Hands the main window new sheets for the workbook item named by info (its result
    // table refresh), the sheets to be taken over by the receiver; the window itself
    // does not emit it.
    void resetdataSignal(const velmora::Record &info, const std::shared_ptr<velmora::NamedSheets> &result);
    // The workbook's analysis log took an entry or was cleared. The log is saved with the
    // workbook and its changes are no undo steps, so the main window marks the project
    // changed on this signal (an entry made after a save was dropped on closing without
    // a question).
    void logchanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the log pane, with a width when it was dragged shut.
    void showLogPane();
    // Marks the tab of the row without telling the window (the sheet shown stays).
    void markTab(int row);
    // One action of the window: its object name, its source text (translated in the
    // context "VlmTablePanel"), the bar it stands on (null: the menus only), the
    // operation it runs, its icon and its shortcut (both optional).
    struct ActionRow {
        const char *obname;
        const char *text;
        QWidget *bar;
        void (VlmTablePanel::*callback)();
        const char *ico;
        const char *shortcut;
    };
    // Builds the rows' actions into actioncontainer. An operation's error is shown; a
    // shortcut acts while the focus is anywhere in the window.
    void buildActions(std::span<const ActionRow> rows);
    void sortAscending();
    void sortDescending();
    QStringList selectedLetters() const;
    void createtoolbaraction();
    // Columns dragged in the header table move (tableedits.cpp).
    void connectcolumndrag();
    void createundoactions();
    void updateundotexts();
    QIcon skinIcon(const QString &name) const;
    void connectPaging(bool on);
    // The cell cursor's sheet row and column, and the cursor put back on the page now shown.
    std::optional<std::pair<qint64, int>> cellCursor() const;
    void keepCellCursor(const std::optional<std::pair<qint64, int>> &cursor, bool atTop);
    // An arrow or page key past the first or the last row of a page goes on over the
    // page before or after; true when it turned one.
    bool keyTurnsPage(int key);

    std::shared_ptr<VlmTbModel> data_;
    std::unique_ptr<TableDialogs> dialogs_;
    QMetaObject::Connection pagingLink_;
    bool finishingEdits_ = false;   // finishEdits runs the edit's step; a refresh in it takes no further one
    // The actions with the source texts they show, for a switch of language.
    std::vector<std::pair<QAction *, const char *>> actionTexts_;
    // The icon name of each action that has one, for a switch of theme.
    std::vector<std::pair<QAction *, const char *>> actionIcons_;
    // Icons of the theme in force (a switch of theme reaches the window as a change of style).
    void followSkin();
};

// Opens the table window of a Table item in the registry's document area, with the
// project's sheet lookup; returns the window.
VlmTablePanel *createvlmtable(WindowRegistry &windows, VLMModel &project, const ItemPath &path,
                              QWidget *parent, const QString &defaultsPath, const QString &skinstyle);
// The open table window of the workbook, whatever its item is named now; null when none
// shows it (or book is null).
VlmTablePanel *tableWindowOf(const WindowRegistry &windows, const std::shared_ptr<VlmTbModel> &book);

} // namespace velmora
