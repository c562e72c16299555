#pragma once
// The undo commands of the table window (velmora.widget.tablewidget.framecommand).
//
// Every command changes the window's workbook in redo and takes the change back in
// undo, then refreshes the window. A command names its sheet by name, never by tab
// position. Errors do not leave redo or undo (Qt's undo stack calls them): a failed
// redo leaves flag false and its message in failure(), and the window makes the
// command obsolete and shows the message.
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

#include <functional>
#include <optional>

namespace velmora {

class VlmTablePanel;

class SheetCommand : public QUndoCommand {
public:
    SheetCommand(VlmTablePanel *table, const QString &text);
    void redo() final;
    void undo() final;
    // Success of the last redo.
    bool flag = false;
    // The message of the last failure (empty when none).
    const QString &failure() const { return failure_; }

protected:
    virtual void doRedo() = 0;
    virtual void doUndo() = 0;
    VlmTablePanel *table;

private:
    QString failure_;
};

// "Edit Cell": one value of the values frame ("data") or of the header table ("info").
class Edittablevaluecommand : public SheetCommand {
public:
    Edittablevaluecommand(VlmTablePanel *table, const CellEdit &edit);

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void write(const frame::Scalar &value, bool forward);
    CellEdit edit_;
    QString sheetname_;
    int currentgroup_;
    int vscroll_, hscroll_;
    // The column and its header type as they were, when the new value needed a wider
    // column type.
    frame::ColumnPtr replaced_;
    QString replacedType_;
};

// A change of the current sheet made by `apply`, taken back by putting the sheet's
// column handles, header table and attributes back (no copy of a column). All or
// nothing: when `apply` answers false or throws, whatever it changed is put back
// before the failure is reported.
class SheetEditCommand : public SheetCommand {
public:
    using Apply = std::function<bool(VlmArray &)>;
    SheetEditCommand(VlmTablePanel *table, const QString &text, Apply apply);

protected:
    void doRedo() override;
    void doUndo() override;

private:
    Apply apply_;
    QString sheetname_;
    std::optional<frame::DataFrame> values_;
    std::optional<frame::DataFrame> header_;
    std::optional<Record> attrs_;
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

// "copy sheet": a deep copy of the sheet current when the command was made.
class CopySheetcommand : public SheetCommand {
public:
    explicit CopySheetcommand(VlmTablePanel *table);
    std::optional<QString> newsheetname;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    QString sheetname_;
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
