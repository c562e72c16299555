#pragma once
// The undo commands of the table window (velmora.widget.tablewidget.framecommand).
//
// Every command changes the window's workbook in redo and takes the change back in
// undo, then refreshes the window. A command that works on the sheet current when it
// was made keeps that sheet's name and its tab position (sheetindex); its redo and undo
// select the tab at that position again first (the linear undo stack keeps names and
// positions together). Errors do not leave redo or undo (Qt's undo stack calls them): a
// failed redo leaves flag false and its message in failure(), written to the error
// output; the window makes the command obsolete and shows no message.
//
// Undo texts are the fixed English texts (text()); the window shows them translated in
// the interface language of the moment (context "VlmTablePanel").
//
// Memory: commands keep what they take away, not copies of what stays. A deleted
// sheet moves into its command and back; a dropped or copied sheet moves between the
// command and the workbook; a cell edit keeps two values (and the column it replaced
// when the new value needed a wider type); a type change or a column formula keeps
// the sheet's column handles, which share their arrays with the sheet, so the columns
// it did not change cost nothing.
#include "frame/dataframe.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/tablewidget/tabledelegator.h"

#include <QUndoCommand>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmora {

class VlmTablePanel;

// A sheet's size in cells, as the steps weigh their work (a sheet without columns
// counts its rows).
inline qint64 sheetCells(const VlmArray &sheet) { return sheet.data().rows() * std::max<qint64>(sheet.data().cols(), 1); }

class SheetCommand : public QUndoCommand {
public:
    // text: the undo text, a source text of the context "VlmTablePanel".
    SheetCommand(VlmTablePanel *table, const char *text);
    void redo() final;
    void undo() final;
    // Success of the last redo (of the last undo too, for the commands that say so).
    bool flag = false;
    // The message of the last failure (empty when none).
    const QString &failure() const { return failure_; }
    // The next redo does nothing: the step has just been run outside the stack, and the
    // stack's push runs it once more.
    void skipRedoOnce() { skipRedo_ = true; }

protected:
    virtual void doRedo() = 0;
    virtual void doUndo() = 0;
    // Thrown by doRedo when the command has nothing to do (a cancelled dialog): flag
    // stays false and, unlike a failure, nothing is written to the error output.
    struct NothingDone {};
    // For a redo whose long work the user cancelled under its progress dialog: nothing
    // has changed, and a redo the undo stack ran steps back once it has finished (an
    // undo that puts nothing back), so that the step is still there to redo. Throws
    // NothingDone.
    [[noreturn]] void cancelRedo();
    // The size in cells from which the window's steps work on a worker (sheetCells).
    static constexpr qint64 kAtOnceCells = qint64(1) << 20;
    // The work of a later redo, done as the step's first run does it: at once, or from
    // 2^20 cells on on a worker under the progress dialog of that run (its object name,
    // title and label, texts of the context "VlmTablePanel"), where the redo froze the
    // window without a word. A cancelled dialog cancels the redo (cancelRedo); what the
    // work throws is thrown again.
    void workUnderProgress(qint64 cells, const char *objectName, const char *title, const char *label,
                           const std::function<void()> &work);
    // The name of the window's current sheet (empty when it shows none).
    QString currentSheetname() const;
    // The tab position of the current sheet (-1 when it shows none).
    int currentSheetindex() const;
    // Selects the tab at sheetindex, which makes its sheet current and shows it from its
    // first page at the top-left corner; that sheet's name. KeyError when no tab stands
    // there (a step is never run on another sheet than its own, nor on none).
    QString selectTab(int sheetindex) const;
    // Writes why the last redo failed (failure()) to the error output, as a warning of
    // the log naming the step.
    virtual void tellfailure() const;
    VlmTablePanel *table;
    bool undoSetsFlag = false;

private:
    QString failure_;
    bool skipRedo_ = false;
    // The last redo was cancelled: the undo the stack runs to step back puts nothing back.
    bool redoCancelled_ = false;
};

// "Edit Cell": one value of the values frame ("data") or of the header table ("info").
// Undo and redo show the page and the scroll positions of the moment of the edit.
class Edittablevaluecommand : public SheetCommand {
public:
    Edittablevaluecommand(VlmTablePanel *table, const CellEdit &valueinfo);
    const QString sheetname;
    const int sheetindex;
    const int vscrollvalue, hscrollvalue, currentgroup;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void write(const frame::Scalar &given, bool forward);
    void scroolback();
    CellEdit edit_;
    // The column and its header type as they were, when the new value needed a wider
    // column type.
    frame::ColumnPtr replaced_;
    QString replacedType_;
};

// The frame of the edits of the sheet current when the command is made: redo selects
// its tab (which shows its first page at the top-left corner), applies the change,
// refreshes the views and puts the scroll bars back where they stood when the command
// was made (both, only the horizontal one, or none, as the command says); undo puts
// the sheet's column handles, header table and attributes back (no copy of a column),
// refreshes and scrolls back the same way. All or nothing: when apply answers false or
// throws, whatever it changed is put back before the failure is reported.
class SheetEditCommand : public SheetCommand {
public:
    enum class Scroll { Both, Horizontal, None };
    const QString sheetname;
    // The tab of that sheet: its position when the command was made, or the one given.
    const int sheetindex;
    const int vscrollvalue, hscrollvalue;

protected:
    SheetEditCommand(VlmTablePanel *table, const char *text, Scroll scroll = Scroll::Both,
                     std::optional<int> sheetindex = std::nullopt);
    // The change; whether it took effect.
    virtual bool apply(VlmArray &sheet) = 0;
    // The message when apply answers false.
    virtual QString refusal() const;
    void doRedo() override;
    void doUndo() override;
    void scroolback();
    // The positions (ascending, of the sheet before the step) of the rows the last
    // successful apply took out of a sheet whose columns it left otherwise as they were,
    // or null. For such a step undo keeps those rows only, not the sheet's columns.
    virtual const std::vector<qint64> *rowsTakenOut() const { return nullptr; }
    // For a step that only put the rows in another order: rowsFrom[k] is the position
    // before the step of the row now at k, or null. Undo takes that order over (moves it
    // out) and keeps it only.
    virtual std::vector<std::int64_t> *rowsReordered() { return nullptr; }

private:
    // Trades the handles of the columns for the rows taken out of them (rowsTakenOut).
    void keepTakenRowsOnly(const frame::DataFrame &after);
    // The values frame as it was, rebuilt from the sheet's rows and the rows taken out.
    frame::DataFrame withTakenRows(const frame::DataFrame &after) const;
    Scroll scroll_;
    // The sheet the last redo changed, which undo puts back.
    QString changed_;
    std::optional<frame::DataFrame> values_;
    std::optional<frame::DataFrame> header_;
    std::optional<Record> attrs_;
    // When the step took rows out: their positions, the row and column labels as they
    // were, and per column either the values taken out (wholeColumns null there) or, for
    // a column that is not rebuilt from them (objects other than texts held compactly),
    // the column as it was.
    struct TakenRows {
        std::vector<qint64> positions;
        frame::Index index, columns;
        std::vector<frame::ColumnPtr> taken, wholeColumns;
        // For a reordering, the position before of each row as it stands (no values kept).
        std::vector<std::int64_t> rowsFrom;
    };
    std::optional<TakenRows> takenRows_;
};

// "Data Eval": an expression of the frame grammar evaluated on the sheet of the tab
// at sheetindex (the window hands over its current tab); an assignment writes or adds
// a column.
class Dataevalcommand : public SheetEditCommand {
public:
    Dataevalcommand(VlmTablePanel *table, const QString &exper, int sheetindex);
    const QString exper;
    // The name of the sheet current when the command was made.
    const QString &dataindex() const { return sheetname; }

protected:
    bool apply(VlmArray &sheet) override;
    QString refusal() const override;
};

// "paste": a block labelled with the sheet's column letters and row numbers; with
// combine the rows and columns it reaches past the sheet are added.
// `made`: the paste worked out beforehand (off the window's thread, VlmArray::pasted),
// which serves the first redo; a later redo pastes again, a long block off the window's
// thread too.
class Pastecommand : public SheetEditCommand {
public:
    Pastecommand(VlmTablePanel *table, const frame::DataFrame &newdf, bool combine = false,
                 std::optional<VlmArray::Pasted> made = std::nullopt);
    const frame::DataFrame newdf;
    const bool combine;

protected:
    bool apply(VlmArray &sheet) override;

private:
    std::optional<VlmArray::Pasted> made_;
};

// Find and replace, one request of the dialog (its undo text is "Delete rows").
class SeekAndSwapcommand : public SheetEditCommand {
private:
    std::optional<std::vector<frame::ColumnPtr>> columns_;


public:
    // columns: the new columns made beforehand for parm (VlmArray::seekandswapcolumns),
    // which the first redo puts in; later redos work them out again.
    SeekAndSwapcommand(VlmTablePanel *table, const Record &parm, std::optional<std::vector<frame::ColumnPtr>> columns = std::nullopt);
    const Record parm;

protected:
    bool apply(VlmArray &sheet) override;
    QString refusal() const override;
};

// "Auto fill": the fill dialog is asked when the command is made; redo writes its
// block (drawn once) into the columns. A cancelled dialog leaves flag false.
class Autofillcommand : public SheetEditCommand {
public:
    Autofillcommand(VlmTablePanel *table, const QStringList &selectedcolumn);
    const QStringList selectedcolumn;
    std::optional<frame::NDArray> tempdata;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Normalization" of the selected columns by method ("Z-Score", "Min-Max",
// "Sigmoid") and scope ref ("all", "col").
class StandNormcommand : public SheetEditCommand {
public:
    // The selected columns as they are (a copy of their own) and their rescaled columns,
    // worked out beforehand (off the window's thread); the rescaled ones serve the first
    // redo, a later redo computes them again from the copy.
    struct Prepared {
        frame::DataFrame prevalve;
        std::vector<frame::ColumnPtr> rescaled;
    };
    StandNormcommand(VlmTablePanel *table, const QStringList &selectedcolumn, const std::pair<QString, QString> &ref,
                     std::optional<Prepared> prepared = std::nullopt);
    const QStringList selectedcolumn;
    const QString method, ref;
    // The rescaled values of the selected columns as they were when the command was
    // made, one column per entry of selectedcolumn; ValueError when they cannot be
    // computed.
    frame::NDArray getvalue() const;
    // The copy and the rescaled columns of the sheet's selected columns, as the command
    // makes them (ValueError or TypeError when they cannot be computed).
    static Prepared prepare(const VlmArray &sheet, const QStringList &selectedcolumn, const std::pair<QString, QString> &ref);

protected:
    bool apply(VlmArray &sheet) override;

private:
    frame::DataFrame prevalve_;
    std::optional<std::vector<frame::ColumnPtr>> rescaled_;
};

// "Delete rows": the rows at these positions of the whole sheet.
class DeleteRowscommand : public SheetEditCommand {
public:
    DeleteRowscommand(VlmTablePanel *table, const std::vector<qint64> &existrows);
    const std::vector<qint64> existrows;

protected:
    bool apply(VlmArray &sheet) override;
    const std::vector<qint64> *rowsTakenOut() const override { return &removed_; }

private:
    std::vector<qint64> removed_;
};

// "Drop NaN rows": every row with a missing value.
class Deletenanrowscommand : public SheetEditCommand {
public:
    explicit Deletenanrowscommand(VlmTablePanel *table);

protected:
    bool apply(VlmArray &sheet) override;
    const std::vector<qint64> *rowsTakenOut() const override { return &removed_; }

private:
    std::vector<qint64> removed_;
};

// "Sort by column": the rows by the columns `by`, ascending when order. Undo brings
// back the order the rows had (not the opposite sort); only the horizontal scroll bar
// is put back.
class Sortbycolumncommand : public SheetEditCommand {
public:
    Sortbycolumncommand(VlmTablePanel *table, const QStringList &by, bool order);
    const QStringList by;
    const bool order;

protected:
    bool apply(VlmArray &sheet) override;
    std::vector<std::int64_t> *rowsReordered() override { return &rowsFrom_; }

private:
    std::vector<std::int64_t> rowsFrom_;
};

// "transpose": rows become columns named col0, col1, ...; no scroll position is kept.
class Transcopecommand : public SheetEditCommand {
public:
    explicit Transcopecommand(VlmTablePanel *table);

protected:
    bool apply(VlmArray &sheet) override;
};

// "Insert columns": one column at `column` (the column count: a last one), named
// newcolname ("newCol{}" when none) and holding data (missing values when none).
class InsertColumncommand : public SheetEditCommand {
public:
    InsertColumncommand(VlmTablePanel *table, int column, const std::optional<QString> &newcolname = std::nullopt,
                        const std::optional<std::vector<double>> &data = std::nullopt);
    const int column;
    const std::optional<QString> newcolname;
    const std::optional<std::vector<double>> data;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Insert columns" too: the text values of column `columnindex` split at expr into new
// columns right after it.
class SplitColumncommand : public SheetEditCommand {
public:
    SplitColumncommand(VlmTablePanel *table, int columnindex, const QString &exper);
    const int columnindex;
    const QString expr;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Delete columns": the columns at these positions.
class DeleteColumnscommand : public SheetEditCommand {
public:
    DeleteColumnscommand(VlmTablePanel *table, const std::vector<int> &columns);
    const std::vector<int> columns;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Move columns": newindex[k] is the position before the move of the column that goes
// to position k, newcolndex the same order as letters.
class Movecolumncommand : public SheetEditCommand {
public:
    Movecolumncommand(VlmTablePanel *table, const std::vector<int> &newindex, const QStringList &newcolndex);
    const std::vector<int> newindex;
    const QStringList newcolndex;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Update Type" of one column, from the header table's Type row.
// A conversion made beforehand (off the window's thread, VlmArray::convertedcolumn)
// serves the first redo; a later redo converts again, a long column off the window's
// thread too.
class Updatetypecommand : public SheetEditCommand {
public:
    Updatetypecommand(VlmTablePanel *table, int columnindex, const QString &oldtype, const QString &newtype,
                      std::optional<VlmArray::TypeConversion> made = std::nullopt);
    const int columnindex;
    const QString oldtype, newtype, columnname;

protected:
    bool apply(VlmArray &sheet) override;

private:
    std::optional<VlmArray::TypeConversion> made_;
};

// "Update Type" of the selected columns; all of them or none.
// The conversions made beforehand, one per letter of columnname, serve the first redo;
// a later redo converts again, long columns off the window's thread too.
class Settypeascommand : public SheetEditCommand {
public:
    Settypeascommand(VlmTablePanel *table, const QStringList &columnname, const std::vector<int> &columnindex,
                     const QString &newtype, std::optional<std::vector<VlmArray::TypeConversion>> made = std::nullopt);
    const QStringList columnname;
    const std::vector<int> columnindex;
    const QString newtype;

protected:
    bool apply(VlmArray &sheet) override;

private:
    std::optional<std::vector<VlmArray::TypeConversion>> made_;
};

// "Update Label": the plot role newlabel for the columns of these letters.
class Setaslabelcommand : public SheetEditCommand {
public:
    Setaslabelcommand(VlmTablePanel *table, const QString &newlabel, const QStringList &columns);
    const QStringList colname;
    const QString newlabel;

protected:
    bool apply(VlmArray &sheet) override;
};

// The long names of all columns renamed (its undo text is "Auto fill"); no scroll
// position is kept.
class RenameFieldscommand : public SheetEditCommand {
public:
    RenameFieldscommand(VlmTablePanel *table, const Record &parms);
    const Record parms;

protected:
    bool apply(VlmArray &sheet) override;
};

// "Markovchain": a column of the group numbers of the intervals between the cut points
// for the column of letter `column`.
class MarkovChaincommand : public SheetEditCommand {
public:
    MarkovChaincommand(VlmTablePanel *table, const QString &colnumname, const std::vector<double> &cutlist);
    const QString column;
    const std::vector<double> cutlist;

protected:
    bool apply(VlmArray &sheet) override;
};

// The least-squares line of the y column on the x column (letters), its fitted values
// and prediction bands as new columns; the report goes into the analysis log on every
// redo (its undo text is "Markovchain").
class SMOLScommand : public SheetEditCommand {
private:
    std::optional<frame::OlsFit> fit_;


public:
    // fit: the line worked out beforehand (VlmArray::olsline), which the first redo
    // uses; later redos fit again.
    SMOLScommand(VlmTablePanel *table, const QStringList &colnumname, std::optional<frame::OlsFit> fit = std::nullopt);
    const QStringList column;

protected:
    bool apply(VlmArray &sheet) override;
};

// "new sheet": an empty sheet of cols x rows.
class AddEmptysheetcommand : public SheetCommand {
public:
    AddEmptysheetcommand(VlmTablePanel *table, int cols = 2, int rows = 50);
    std::optional<QString> newsheetname;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    int cols_, rows_;
};

// "add data": a sheet made from values (and a header table).
class AddDataSheet : public SheetCommand {
public:
    AddDataSheet(VlmTablePanel *table, frame::DataFrame data, std::optional<frame::DataFrame> htinfo = std::nullopt);
    std::optional<QString> newsheetname;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    frame::DataFrame data_;
    std::optional<frame::DataFrame> htinfo_;
};

// "add sheet": a whole sheet (one dropped from another window); it moves into the
// workbook on redo and back into the command on undo.
class Addsheetwithallinfocommand : public SheetCommand {
public:
    Addsheetwithallinfocommand(VlmTablePanel *table, const QString &newsheetname, VlmArray sheet);
    QString newsheetname;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    std::optional<VlmArray> sheet_;
};

// "add cluster sheet": a clustering result sheet, added and taken back as a whole
// sheet is.
class Addnewsheetfromclustercommand : public Addsheetwithallinfocommand {
public:
    Addnewsheetfromclustercommand(VlmTablePanel *table, const QString &newsheetname, VlmArray sheet);
};

// "add fit sheet": a curve-fit sheet, added and taken back as a whole sheet is (with
// the views refreshed both ways, so they never show a workbook whose new sheet has no
// tab). No window operation pushes it: the fit results the
// main window hands over come through addcurvefitsheet as "add sheet".
class Addcurvefitsheetcommand : public Addsheetwithallinfocommand {
public:
    Addcurvefitsheetcommand(VlmTablePanel *table, const QString &newsheetname, VlmArray newdf);
};

// "copy sheet": a deep copy of the sheet current when the command was made (its tab
// is selected again first).
class copysheet : public SheetCommand {
public:
    explicit copysheet(VlmTablePanel *table);
    std::optional<QString> newsheetname;
    const QString sheetname;
    const int sheetindex;

protected:
    void doRedo() override;
    void doUndo() override;
};

// "sheet rename".
class Updatesheetnamecommand : public SheetCommand {
public:
    Updatesheetnamecommand(VlmTablePanel *table, const QString &oldname, const QString &newname);

protected:
    void doRedo() override;
    void doUndo() override;

private:
    QString oldname_, newname_;
    int position_ = -1;
};

// "delete sheet": the sheet moves into the command and back to its place on undo.
class Deletesheetcommand : public SheetCommand {
public:
    Deletesheetcommand(VlmTablePanel *table, int sheetindex, const QString &sheetname);

protected:
    void doRedo() override;
    void doUndo() override;

private:
    int sheetindex_;
    QString sheetname_;
    std::optional<VlmArray> prevalve_;
};

} // namespace velmora
