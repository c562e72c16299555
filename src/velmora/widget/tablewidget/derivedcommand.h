#pragma once
// The undo commands that add a sheet derived from the workbook's sheets: a query, a
// pivot, an unpivot, value counts, time sums, a covariance or correlation sheet, a
// concatenation and a merge.
//
// redo computes the new sheet again every time from its source as the linear undo
// stack has left it; undo removes the sheet it added, by the name it was stored under.
// A computation that fails, or that the sheet refuses, adds nothing: flag stays false
// and failure() says why, which goes to the error output (the workbook is unchanged;
// the window shows no message).
#include "frame/groupby.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framecommand.h"

#include <optional>

namespace velmora {

// The frame of the commands below: redo makes the source sheet current again by
// selecting its tab position (sheetindex), runs the workbook's operation and refreshes
// the window; the pivot, value-count and unpivot commands then select the new sheet's
// tab, the others leave the tab strip to the refresh. Undo removes the sheet by the
// name it was stored under (the workbook's first sheet becomes current when it was the
// current one).
class DerivedSheetCommand : public SheetCommand {
public:
    // The name the last successful redo stored the sheet under.
    std::optional<QString> newsheetname;
    // The source sheet and its tab (none for commands over several sheets or a sheet
    // made already).
    const std::optional<QString> sheetname;
    const int sheetindex = -1;

protected:
    enum class NewTab { Selected, Left };
    // source: the current sheet is the source.
    DerivedSheetCommand(VlmTablePanel *table, const char *text, bool source, NewTab newtab = NewTab::Left);
    // The workbook operation that adds the sheet (it works on the current sheet).
    virtual SheetName derive(VlmTbModel &book) = 0;
    // The message when the operation reports failure without an error.
    virtual QString refusal(VlmTbModel &book) const;
    void doRedo() override;
    void doUndo() override;

private:
    NewTab newtab_;
};

// The current sheet's name (ValueError when the window shows none).
QString currentSheetName(VlmTablePanel *table);
// The cells of the two sheets a merge record names (those the workbook holds).
qint64 mergedCells(const VlmTbModel &book, const Record &parm);

// "Date query": the rows of the current sheet where `exper` holds.
class DataLookupcommand : public DerivedSheetCommand {
public:
    DataLookupcommand(VlmTablePanel *table, const QString &exper);
    const QString exper;

protected:
    SheetName derive(VlmTbModel &book) override;
    QString refusal(VlmTbModel &book) const override;
};

struct PivotInfo {
    QStringList index, columns, values;
    QString aggfunc;   // a name frame::aggFromName knows ("sum", "mean", ...)
};
// "Pivot" of the current sheet; fields are long names.
class Pivotcommand : public DerivedSheetCommand {
public:
    Pivotcommand(VlmTablePanel *table, const PivotInfo &pivotinfo);
    const PivotInfo pivotinfo;

protected:
    SheetName derive(VlmTbModel &book) override;
    QString refusal(VlmTbModel &book) const override;

private:
    frame::Agg agg_;
};

// "Value Count" of the column at `columnindex` of the current sheet.
class ValueCountcommand : public DerivedSheetCommand {
public:
    ValueCountcommand(VlmTablePanel *table, int columnindex);
    const int columnindex;

protected:
    SheetName derive(VlmTbModel &book) override;
    QString refusal(VlmTbModel &book) const override;
};

struct UnpivotInfo {
    QStringList id_vars, value_vars;
};
// "UnPivot" of the current sheet; fields are long names.
class UnPivotcommand : public DerivedSheetCommand {
public:
    // computed: the long sheet worked out beforehand (off the window's thread), which
    // serves the first redo; a later redo works it out again.
    UnPivotcommand(VlmTablePanel *table, const UnpivotInfo &unpivotinfo, std::optional<VlmArray> computed = std::nullopt);
    const UnpivotInfo unpivotinfo;
    // The sheet's unpivot as the workbook makes it (its failure an empty result).
    static SheetResult<VlmArray> unpivot(const VlmArray &sheet, const UnpivotInfo &info);

protected:
    SheetName derive(VlmTbModel &book) override;
    QString refusal(VlmTbModel &book) const override;

private:
    std::optional<VlmArray> computed_;
};

// "timesum" of the current sheet from the reference value.
class TimeSumcommand : public DerivedSheetCommand {
public:
    TimeSumcommand(VlmTablePanel *table, double value);
    const double value;

protected:
    SheetName derive(VlmTbModel &book) override;
    QString refusal(VlmTbModel &book) const override;
};

// A sheet built already (covariance, correlation) added under the requested name
// (its undo text "covariance", which the window replaces by what it made); redo adds
// a copy of it each time.
class Covcommand : public DerivedSheetCommand {
public:
    Covcommand(VlmTablePanel *table, VlmArray newItem, const QString &newsheetname);

protected:
    SheetName derive(VlmTbModel &book) override;

private:
    VlmArray newItem_;
    QString requested_;
};

// "Concat" / "Merge" of the sheets the record names (see VlmTbModel::concattable and
// mergetable). Why one failed is printed on standard output, the message alone (no
// log line).
class Concatcommand : public DerivedSheetCommand {
public:
    // computed: the joined sheet worked out beforehand (off the window's thread), which
    // serves the first redo; a later redo joins the sheets again.
    Concatcommand(VlmTablePanel *table, const Record &parm, std::optional<VlmArray> computed = std::nullopt);
    const Record contactparm;

protected:
    SheetName derive(VlmTbModel &book) override;
    void tellfailure() const override;

private:
    std::optional<VlmArray> computed_;
};

class Mergecommand : public DerivedSheetCommand {
public:
    // computed: the joined sheet worked out beforehand (off the window's thread), which
    // serves the first redo; a later redo joins the sheets again, long ones off the
    // window's thread too.
    Mergecommand(VlmTablePanel *table, const Record &parm, std::optional<VlmArray> computed = std::nullopt);
    const Record mergeparm;

protected:
    SheetName derive(VlmTbModel &book) override;
    void tellfailure() const override;

private:
    std::optional<VlmArray> computed_;
};

} // namespace velmora
