#pragma once
// The undo commands that add a sheet derived from the workbook's sheets: a query, a
// pivot, an unpivot, value counts, time sums, a covariance or correlation sheet, a
// concatenation and a merge.
//
// redo computes the new sheet again every time from its source as the linear undo
// stack has left it; undo removes the sheet it added, by the name it was stored under.
// A computation that fails, or that the sheet refuses, adds nothing: flag stays false
// and failure() says why, which the window shows (the workbook is unchanged).
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framecommand.h"

#include <functional>
#include <optional>

namespace velmora {

class DerivedSheetCommand : public SheetCommand {
public:
    // The workbook operation that adds the sheet (it works on the current sheet).
    using Derive = std::function<SheetName(VlmTbModel &)>;
    // source: the sheet made current before `derive` runs (none for commands over
    // several sheets). The new sheet's tab is selected after it was added.
    // refused: the message when the operation reports failure without an error.
    using Refused = std::function<QString(VlmTbModel &)>;
    DerivedSheetCommand(VlmTablePanel *table, const QString &text, std::optional<QString> source, Derive derive,
                        Refused refused);
    // The name the last successful redo stored the sheet under.
    std::optional<QString> newsheetname;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    std::optional<QString> source_;
    Derive derive_;
    Refused refused_;
};

// The current sheet's name (ValueError when the window shows none).
QString currentSheetName(VlmTablePanel *table);

// "Data Query": the rows of the current sheet where `exper` holds.
DerivedSheetCommand *DataLookupcommand(VlmTablePanel *table, const QString &exper);
// "value counts" of the column at `columnindex` of the current sheet.
DerivedSheetCommand *ValueCountcommand(VlmTablePanel *table, int columnindex);
// "time sum" of the current sheet from the reference value.
DerivedSheetCommand *TimeSumcommand(VlmTablePanel *table, double value);

struct PivotInfo {
    QStringList index, columns, values;
    QString aggfunc;   // a name frame::aggFromName knows ("sum", "mean", ...)
};
// "pivot table" of the current sheet; fields are long names.
DerivedSheetCommand *Pivotcommand(VlmTablePanel *table, const PivotInfo &pivotinfo);

struct UnpivotInfo {
    QStringList id_vars, value_vars;
};
// "unpivot table" of the current sheet; fields are long names.
DerivedSheetCommand *UnPivotcommand(VlmTablePanel *table, const UnpivotInfo &unpivotinfo);

// A sheet built already (covariance, correlation) added under the requested name; redo
// adds a copy of it each time.
DerivedSheetCommand *Covcommand(VlmTablePanel *table, VlmArray newItem, const QString &newsheetname,
                                const QString &text);

// "concat table" / "merge table" of the sheets the record names (see
// VlmTbModel::concattable and mergetable).
DerivedSheetCommand *Concatcommand(VlmTablePanel *table, const Record &parm);
DerivedSheetCommand *Mergecommand(VlmTablePanel *table, const Record &parm);

} // namespace velmora
