#include "velmora/widget/tablewidget/derivedcommand.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/expr.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QCoreApplication>

namespace velmora {

namespace {


} // namespace

QString currentSheetName(VlmTablePanel *table)
{
    const std::optional<QString> name = table->workbook().currentdataindex;
    if (!name) throw ValueError(QCoreApplication::translate("VlmTablePanel", "No sheet is shown."));
    return *name;
}

DerivedSheetCommand::DerivedSheetCommand(VlmTablePanel *table_, const char *text, bool source, NewTab newtab)
    : SheetCommand(table_, text), sheetname(source ? std::optional<QString>(currentSheetName(table_)) : std::nullopt),
      sheetindex(source ? currentSheetindex() : -1), newtab_(newtab)
{
}

QString DerivedSheetCommand::refusal(VlmTbModel &) const { return QCoreApplication::translate("VlmTablePanel", "No sheet was made."); }

void DerivedSheetCommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    if (sheetname) selectTab(sheetindex);
    const std::optional<QString> before = book.currentdataindex;
    SheetName added;
    try {
        added = derive(book);
    } catch (...) {
        // Nothing was added; the window shows the source as it was.
        if (before) book.updateViewsheet(*before);
        throw;
    }
    if (!added.ok || !added.payload) {
        // A computation that adds nothing fails with its reason, which goes to the
        // error output with the failed step.
        if (before) book.updateViewsheet(*before);
        throw ValueError(refusal(book));
    }
    // A redo after undo stores the sheet under the name its first redo gave it. That
    // name is free again (the linear stack has undone every later step), while the
    // "Sheet{n}" series would hand out a further number: the later steps that name the
    // sheet (a rename, a deletion, a merge) would then find no sheet on their redo and
    // the redone workbook would not be the one undone.
    if (newsheetname && *added.payload != *newsheetname && !book.contains(*newsheetname)
        && book.updatesheetname(*added.payload, *newsheetname))
        added.payload = newsheetname;
    newsheetname = added.payload;
    table->reset();
    // The tab strip follows the new sheet, which the workbook made current.
    if (newtab_ == NewTab::Selected) table->sheetlistview->setviewsheet(*newsheetname);
}

void DerivedSheetCommand::doUndo()
{
    if (!newsheetname) return;
    table->workbook().deletesheet(*newsheetname);
    table->reset();
}

DataLookupcommand::DataLookupcommand(VlmTablePanel *table_, const QString &exper_)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Date query"), true), exper(exper_)
{
}

SheetName DataLookupcommand::derive(VlmTbModel &book)
{
    // A long sheet is queried on a worker under a progress dialog, the first run and its
    // redos alike (a query comparing two text columns of 10^7 rows held the window for
    // 2.3 s); Cancel or Escape adds no sheet and leaves the undo steps as they were.
    if (book.currentdataindex) {
        const VlmArray &sheet = book.at(*book.currentdataindex);
        const qint64 cells = sheetCells(sheet);
        if (cells >= kAtOnceCells) {
            SheetResult<VlmArray> found;
            workUnderProgress(cells, "queryProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Date query"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Querying the rows..."),
                              [&] { found = sheet.datalookup(Value(exper)); });
            return book.datalookup(Value(exper), std::move(found));
        }
    }
    return book.datalookup(Value(exper));
}

QString DataLookupcommand::refusal(VlmTbModel &book) const
{
    // The sheet logs why the query failed; run it again to name the reason.
    try {
        (void)frame::query(book.viewdf().data(), exper);
    } catch (const std::exception &e) {
        return QCoreApplication::translate("VlmTablePanel", "The query %1 cannot be run: %2").arg(exper, errorText(e));
    }
    return QCoreApplication::translate("VlmTablePanel", "The query %1 gave no sheet.").arg(exper);
}

Pivotcommand::Pivotcommand(VlmTablePanel *table_, const PivotInfo &info)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Pivot"), true, NewTab::Selected), pivotinfo(info),
      agg_(frame::aggFromName(info.aggfunc))   // ValueError before anything is pushed
{
}

SheetName Pivotcommand::derive(VlmTbModel &book)
{
    // A long sheet is pivoted on a worker under a progress dialog, the first run and its
    // redos alike (10^7 rows by 10^7 keys held the window for 3.8 s); Cancel or Escape
    // adds no sheet and leaves the undo steps as they were.
    if (book.currentdataindex) {
        const VlmArray &sheet = book.at(*book.currentdataindex);
        const qint64 cells = sheetCells(sheet);
        if (cells >= kAtOnceCells) {
            SheetResult<VlmArray> made;
            workUnderProgress(cells, "pivotProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Pivot"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Pivoting the sheet..."), [&] {
                                  made = sheet.pivottable(pivotinfo.values, pivotinfo.index, pivotinfo.columns, agg_);
                              });
            return book.pivottable(std::move(made));
        }
    }
    return book.pivottable(pivotinfo.values, pivotinfo.index, pivotinfo.columns, agg_);
}

QString Pivotcommand::refusal(VlmTbModel &) const { return QCoreApplication::translate("VlmTablePanel", "The pivot table cannot be made from these fields."); }

ValueCountcommand::ValueCountcommand(VlmTablePanel *table_, int columnindex_)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Value Count"), true, NewTab::Selected), columnindex(columnindex_)
{
}

SheetName ValueCountcommand::derive(VlmTbModel &book)
{
    // A long column is counted on a worker under a progress dialog, its first run and its
    // redos alike (10^7 distinct values held the window for 1.7 s); Cancel or Escape adds
    // no sheet and leaves the undo steps as they were.
    if (book.currentdataindex) {
        const VlmArray &sheet = book.at(*book.currentdataindex);
        if (sheet.data().rows() >= kAtOnceCells) {
            SheetResult<VlmArray> counted;
            workUnderProgress(sheet.data().rows(), "valuecountProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Value Count"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Counting the values..."),
                              [&] { counted = sheet.valuecounts(columnindex); });
            return book.valuecounts(columnindex, std::move(counted));
        }
    }
    return book.valuecounts(columnindex);
}

QString ValueCountcommand::refusal(VlmTbModel &) const { return QCoreApplication::translate("VlmTablePanel", "The values of this column cannot be counted."); }

UnPivotcommand::UnPivotcommand(VlmTablePanel *table_, const UnpivotInfo &info, std::optional<VlmArray> computed)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "UnPivot"), true, NewTab::Selected), unpivotinfo(info),
      computed_(std::move(computed))
{
}

namespace {
std::optional<QStringList> fields(const QStringList &names) { return names.isEmpty() ? std::nullopt : std::optional<QStringList>(names); }
} // namespace

SheetResult<VlmArray> UnPivotcommand::unpivot(const VlmArray &sheet, const UnpivotInfo &info)
{
    return sheet.unpivottable(fields(info.id_vars), fields(info.value_vars), std::nullopt, QStringLiteral("value"), Value(), true);
}

SheetName UnPivotcommand::derive(VlmTbModel &book)
{
    if (computed_ && book.currentdataindex) {
        VlmArray sheet = std::move(*computed_);
        computed_.reset();
        return book.addsheet(*book.currentdataindex + QStringLiteral("_unpivot"), std::move(sheet));
    }
    computed_.reset();
    const UnpivotInfo &info = unpivotinfo;
    // A long sheet is unpivoted on a worker, as at first.
    if (book.currentdataindex) {
        const VlmArray &sheet = book.at(*book.currentdataindex);
        const qint64 cells = sheetCells(sheet);
        if (cells >= kAtOnceCells) {
            SheetResult<VlmArray> result;
            try {
                workUnderProgress(cells, "unpivotProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "UnPivot"),
                                  QT_TRANSLATE_NOOP("VlmTablePanel", "Unpivoting the sheet..."), [&] { result = unpivot(sheet, info); });
            } catch (const std::exception &) {
                // A sheet that cannot be unpivoted goes through the workbook, which tells why.
                result = {};
            }
            if (result.ok && result.payload)
                return book.addsheet(*book.currentdataindex + QStringLiteral("_unpivot"), std::move(*result.payload));
        }
    }
    return book.unpivottable(fields(info.id_vars), fields(info.value_vars));
}

QString UnPivotcommand::refusal(VlmTbModel &) const { return QCoreApplication::translate("VlmTablePanel", "The sheet cannot be unpivoted with these fields."); }

TimeSumcommand::TimeSumcommand(VlmTablePanel *table_, double value_)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "timesum"), true), value(value_)
{
}

SheetName TimeSumcommand::derive(VlmTbModel &book) { return book.mergetime(value); }

QString TimeSumcommand::refusal(VlmTbModel &) const { return QCoreApplication::translate("VlmTablePanel", "The time sums of this sheet cannot be made."); }

Covcommand::Covcommand(VlmTablePanel *table_, VlmArray newItem, const QString &newsheetname_)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "covariance"), false), newItem_(std::move(newItem)), requested_(newsheetname_)
{
    newsheetname = newsheetname_;
}

SheetName Covcommand::derive(VlmTbModel &book)
{
    // A redo after undo asks for the name the sheet had.
    SheetName added = book.addsheet(newsheetname.value_or(requested_), newItem_.deepcopy());
    return added;
}

Concatcommand::Concatcommand(VlmTablePanel *table_, const Record &parm, std::optional<VlmArray> computed)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Concat"), false), contactparm(parm),
      computed_(std::move(computed))
{
}

SheetName Concatcommand::derive(VlmTbModel &book)
{
    if (computed_) {
        VlmArray sheet = std::move(*computed_);
        computed_.reset();
        return book.addconcatenated(contactparm, std::move(sheet));
    }
    // Long sheets are joined on a worker, as at first.
    qint64 cells = 0;
    for (const QString &name : contactparm.value(QStringLiteral("sheetlist")).asStringList())
        if (book.contains(name)) cells += sheetCells(book.at(name));
    if (cells >= kAtOnceCells) {
        std::optional<VlmArray> joined;
        try {
            workUnderProgress(cells, "concatProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Concat"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Joining the sheets..."), [&] { joined = book.concatenated(contactparm); });
        } catch (const std::exception &) {
            // Sheets that cannot be joined go through the workbook, which tells why.
            joined.reset();
        }
        if (joined) return book.addconcatenated(contactparm, std::move(*joined));
    }
    return book.concattable(contactparm);
}

void Concatcommand::tellfailure() const { logging::printLine(failure()); }

Mergecommand::Mergecommand(VlmTablePanel *table_, const Record &parm, std::optional<VlmArray> computed)
    : DerivedSheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Merge"), false), mergeparm(parm),
      computed_(std::move(computed))
{
}

qint64 mergedCells(const VlmTbModel &book, const Record &parm)
{
    qint64 cells = 0;
    for (const char *side : {"left", "right"}) {
        const QString name = parm.value(QString::fromLatin1(side)).isText() ? parm.value(QString::fromLatin1(side)).toString() : QString();
        if (book.contains(name)) cells += sheetCells(book.at(name));
    }
    return cells;
}

SheetName Mergecommand::derive(VlmTbModel &book)
{
    if (computed_) {
        VlmArray sheet = std::move(*computed_);
        computed_.reset();
        return book.addmerged(mergeparm, std::move(sheet));
    }
    // Long sheets are joined on a worker, as at first.
    const qint64 cells = mergedCells(book, mergeparm);
    if (cells >= kAtOnceCells) {
        std::optional<VlmArray> joined;
        try {
            workUnderProgress(cells, "mergeProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Merge"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Merging the sheets..."), [&] { joined = book.merged(mergeparm); });
        } catch (const std::exception &) {
            // Sheets that cannot be joined go through the workbook, which tells why.
            joined.reset();
        }
        if (joined) return book.addmerged(mergeparm, std::move(*joined));
    }
    return book.mergetable(mergeparm);
}

void Mergecommand::tellfailure() const { logging::printLine(failure()); }

} // namespace velmora
