#include "velmora/widget/tablewidget/derivedcommand.h"

#include "core/errors.h"
#include "frame/expr.h"
#include "frame/groupby.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QCoreApplication>

namespace velmora {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("VlmTablePanel", text); }

DerivedSheetCommand::Refused fixedRefusal(const QString &message)
{
    return [message](VlmTbModel &) { return message; };
}

} // namespace

QString currentSheetName(VlmTablePanel *table)
{
    const std::optional<QString> name = table->workbook().currentdataindex;
    if (!name) throw ValueError(tr("No sheet is shown."));
    return *name;
}

DerivedSheetCommand::DerivedSheetCommand(VlmTablePanel *table_, const QString &text, std::optional<QString> source,
                                         Derive derive, Refused refused)
    : SheetCommand(table_, text), source_(std::move(source)), derive_(std::move(derive)), refused_(std::move(refused))
{
}

void DerivedSheetCommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    if (source_) {
        if (!book.contains(*source_)) throw KeyError(tr("The sheet %1 is not in the workbook.").arg(*source_));
        table->sheetlistview->setviewsheet(*source_);
        book.updateViewsheet(*source_);
    }
    const std::optional<QString> before = book.currentdataindex;
    SheetName added;
    try {
        added = derive_(book);
    } catch (...) {
        // Nothing was added; the window shows the source as it was.
        if (before) book.updateViewsheet(*before);
        throw;
    }
    if (!added.ok || !added.payload) {
        if (before) book.updateViewsheet(*before);
        throw ValueError(refused_ ? refused_(book) : tr("No sheet was made."));
    }
    newsheetname = added.payload;
    table->reset();
    // The tab strip follows the new sheet, which the workbook made current.
    table->sheetlistview->setviewsheet(*newsheetname);
}

void DerivedSheetCommand::doUndo()
{
    if (!newsheetname) return;
    VlmTbModel &book = table->workbook();
    book.deletesheet(*newsheetname);
    table->reset();
    if (source_ && book.contains(*source_)) table->sheetlistview->setviewsheet(*source_);
    else table->sheetlistview->setselect(0);
}

DerivedSheetCommand *DataLookupcommand(VlmTablePanel *table, const QString &exper)
{
    return new DerivedSheetCommand(
        table, tr("Data Query"), currentSheetName(table),
        [exper](VlmTbModel &book) { return book.datalookup(Value(exper)); },
        [exper](VlmTbModel &book) {
            // The sheet logs why the query failed; run it again to tell the user.
            try {
                (void)frame::query(book.viewdf().data(), exper);
            } catch (const std::exception &e) {
                return tr("The query %1 cannot be run: %2").arg(exper, errorText(e));
            }
            return tr("The query %1 gave no sheet.").arg(exper);
        });
}

DerivedSheetCommand *ValueCountcommand(VlmTablePanel *table, int columnindex)
{
    return new DerivedSheetCommand(
        table, tr("value counts"), currentSheetName(table),
        [columnindex](VlmTbModel &book) { return book.valuecounts(columnindex); },
        fixedRefusal(tr("The values of this column cannot be counted.")));
}

DerivedSheetCommand *TimeSumcommand(VlmTablePanel *table, double value)
{
    return new DerivedSheetCommand(
        table, tr("time sum"), currentSheetName(table), [value](VlmTbModel &book) { return book.mergetime(value); },
        fixedRefusal(tr("The time sums of this sheet cannot be made.")));
}

DerivedSheetCommand *Pivotcommand(VlmTablePanel *table, const PivotInfo &info)
{
    const frame::Agg agg = frame::aggFromName(info.aggfunc);   // ValueError before anything is pushed
    return new DerivedSheetCommand(
        table, tr("pivot table"), currentSheetName(table),
        [info, agg](VlmTbModel &book) { return book.pivottable(info.values, info.index, info.columns, agg); },
        fixedRefusal(tr("The pivot table cannot be made from these fields.")));
}

DerivedSheetCommand *UnPivotcommand(VlmTablePanel *table, const UnpivotInfo &info)
{
    return new DerivedSheetCommand(
        table, tr("unpivot table"), currentSheetName(table),
        [info](VlmTbModel &book) {
            return book.unpivottable(info.id_vars.isEmpty() ? std::nullopt : std::optional<QStringList>(info.id_vars),
                                     info.value_vars.isEmpty() ? std::nullopt
                                                               : std::optional<QStringList>(info.value_vars));
        },
        fixedRefusal(tr("The sheet cannot be unpivoted with these fields.")));
}

DerivedSheetCommand *Covcommand(VlmTablePanel *table, VlmArray newItem, const QString &newsheetname,
                                const QString &text)
{
    auto item = std::make_shared<VlmArray>(std::move(newItem));
    auto name = std::make_shared<QString>(newsheetname);
    return new DerivedSheetCommand(
        table, text, std::nullopt,
        [item, name](VlmTbModel &book) {
            SheetName added = book.addsheet(*name, item->deepcopy());
            if (added.payload) *name = *added.payload;
            return added;
        },
        {});
}

DerivedSheetCommand *Concatcommand(VlmTablePanel *table, const Record &parm)
{
    return new DerivedSheetCommand(
        table, tr("concat table"), std::nullopt, [parm](VlmTbModel &book) { return book.concattable(parm); },
        {});
}

DerivedSheetCommand *Mergecommand(VlmTablePanel *table, const Record &parm)
{
    return new DerivedSheetCommand(
        table, tr("merge table"), std::nullopt, [parm](VlmTbModel &book) { return book.mergetable(parm); },
        {});
}

} // namespace velmora
