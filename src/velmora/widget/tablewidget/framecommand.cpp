#include "velmora/widget/tablewidget/framecommand.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QCoreApplication>

VELMORA_LOGGER("velmora.widget.tablewidget.framecommand")

namespace velmora {

namespace {

} // namespace

// ---- SheetCommand -------------------------------------------------------------------

SheetCommand::SheetCommand(VlmTablePanel *table_, const QString &text) : table(table_) { setText(text); }

void SheetCommand::redo()
{
    try {
        doRedo();
        flag = true;
        failure_.clear();
    } catch (const std::exception &e) {
        flag = false;
        failure_ = errorText(e);
        qCWarning(logger).noquote() << text() << "failed:" << failure_;
        table->reset();
    }
}

void SheetCommand::undo()
{
    try {
        doUndo();
    } catch (const std::exception &e) {
        failure_ = errorText(e);
        qCWarning(logger).noquote() << "undo of" << text() << "failed:" << failure_;
        table->reset();
        table->notify(failure_);
    }
}

// ---- Edittablevaluecommand ------------------------------------------------------------

Edittablevaluecommand::Edittablevaluecommand(VlmTablePanel *table_, const CellEdit &edit)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "Edit Cell")), edit_(edit)
{
    sheetname_ = table->tbmodel->currentdataindex().value_or(QString());
    currentgroup_ = table->tbmodel->page();
    vscroll_ = table->tb->verticalScrollBar()->value();
    hscroll_ = table->tb->horizontalScrollBar()->value();
}

void Edittablevaluecommand::write(const frame::Scalar &value, bool forward)
{
    table->sheetlistview->setviewsheet(sheetname_);
    VlmArray &sheet = table->workbook().at(sheetname_);
    if (edit_.editflag == u"info") {
        frame::DataFrame ht = sheet.htinfo();
        ht.setIat(edit_.row, edit_.col, value);
    } else {
        frame::DataFrame df = sheet.data();
        frame::DataFrame ht = sheet.htinfo();
        if (forward) {
            const frame::ColumnPtr before = df.columnAt(edit_.col);
            if (!before->trySet(edit_.row, value)) {
                // The value needs a wider column type: the column is replaced by a
                // converted copy; undo puts the original column back.
                df.setIat(edit_.row, edit_.col, value);
                replaced_ = before;
                replacedType_ = ht.iat(3, edit_.col).str();
                ht.setIat(3, edit_.col, df.columnAt(edit_.col)->dtypeName());
            }
        } else if (replaced_) {
            df.setColumnAt(edit_.col, replaced_);
            ht.setIat(3, edit_.col, replacedType_);
            replaced_.reset();
        } else {
            df.setIat(edit_.row, edit_.col, value);
        }
    }
    table->tbmodel->currentgroup = currentgroup_;
    table->resetview();
    table->tb->verticalScrollBar()->setValue(vscroll_);
    table->tb->horizontalScrollBar()->setValue(hscroll_);
}

void Edittablevaluecommand::doRedo() { write(edit_.newvalue, true); }
void Edittablevaluecommand::doUndo() { write(edit_.oldvalue, false); }

// ---- SheetEditCommand -----------------------------------------------------------------

SheetEditCommand::SheetEditCommand(VlmTablePanel *table_, const QString &text, Apply apply)
    : SheetCommand(table_, text), apply_(std::move(apply))
{
    sheetname_ = table->tbmodel->currentdataindex().value_or(QString());
}

void SheetEditCommand::doRedo()
{
    table->sheetlistview->setviewsheet(sheetname_);
    VlmArray &sheet = table->workbook().at(sheetname_);
    // The frames' own handles share the column arrays with the sheet; the operations
    // put new arrays in place of the columns they change.
    values_ = frame::DataFrame::construct(sheet.data());
    header_ = sheet.htinfo().copy();
    attrs_ = sheet.attrinfo();
    bool applied = false;
    try {
        applied = apply_(sheet);
    } catch (...) {
        // All or nothing: an operation that stopped half-way has its columns put back.
        doUndo();
        throw;
    }
    if (!applied) {
        doUndo();
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "%1 could not be applied to sheet %2").arg(text(), sheetname_));
    }
    table->resetview();
}

void SheetEditCommand::doUndo()
{
    if (!values_ || !header_) return;
    table->sheetlistview->setviewsheet(sheetname_);
    VlmArray &sheet = table->workbook().at(sheetname_);
    sheet.data().assignFrom(*values_);
    sheet.setHtinfo(*header_);
    if (attrs_) sheet.attrinfo() = *attrs_;
    values_.reset();
    header_.reset();
    attrs_.reset();
    table->resetview();
}

// ---- add-sheet commands -----------------------------------------------------------------

AddEmptysheetcommand::AddEmptysheetcommand(VlmTablePanel *table_, int cols, int rows)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "new sheet")), cols_(cols), rows_(rows)
{
}

void AddEmptysheetcommand::doRedo()
{
    const SheetName added = table->workbook().addnewsheet(newsheetname, cols_, rows_);
    newsheetname = added.payload;
    table->reset();
    table->sheetlistview->setviewsheet(*newsheetname);
}

void AddEmptysheetcommand::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
    table->sheetlistview->setselect(0);
}

AddDataSheet::AddDataSheet(VlmTablePanel *table_, frame::DataFrame data, std::optional<frame::DataFrame> htinfo)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "add data")), data_(std::move(data)), htinfo_(std::move(htinfo))
{
}

void AddDataSheet::doRedo()
{
    const SheetName added = table->workbook().newsheetwithdata(
        data_, htinfo_ ? frame::FrameInput(*htinfo_) : frame::FrameInput(), newsheetname);
    newsheetname = added.payload;
    table->reset();
    table->sheetlistview->setviewsheet(*newsheetname);
}

void AddDataSheet::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
    table->sheetlistview->setselect(0);
}

Addsheetwithallinfocommand::Addsheetwithallinfocommand(VlmTablePanel *table_, const QString &name, VlmArray sheet)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "add sheet")), newsheetname(name), sheet_(std::move(sheet))
{
}

void Addsheetwithallinfocommand::doRedo()
{
    if (!sheet_) throw ValueError(QCoreApplication::translate("VlmTablePanel", "the sheet to add is gone"));
    const SheetName added = table->workbook().addsheet(newsheetname, std::move(*sheet_));
    sheet_.reset();
    newsheetname = *added.payload;
    table->reset();
    table->sheetlistview->setviewsheet(newsheetname);
}

void Addsheetwithallinfocommand::doUndo()
{
    VlmTbModel &book = table->workbook();
    sheet_.emplace(std::move(book.at(newsheetname)));
    book.deletesheet(newsheetname);
    table->reset();
    table->sheetlistview->setselect(0);
}

CopySheetcommand::CopySheetcommand(VlmTablePanel *table_) : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "copy sheet"))
{
    sheetname_ = table->tbmodel->currentdataindex().value_or(QString());
}

void CopySheetcommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    VlmArray copy = book.at(sheetname_).deepcopy();
    const SheetName added = book.addsheet(sheetname_, std::move(copy));
    newsheetname = added.payload;
    table->reset();
    table->sheetlistview->setviewsheet(*newsheetname);
}

void CopySheetcommand::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
    table->sheetlistview->setviewsheet(sheetname_);
}

// ---- rename and delete ------------------------------------------------------------------

Updatesheetnamecommand::Updatesheetnamecommand(VlmTablePanel *table_, const QString &oldname, const QString &newname)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "sheet rename")), oldname_(oldname), newname_(newname)
{
}

void Updatesheetnamecommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    position_ = book.position(oldname_);
    if (!book.updatesheetname(oldname_, newname_))
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "The sheet %1 of an analysis keeps its name.").arg(oldname_));
    // The renamed sheet keeps its place among the tabs.
    book.moveTo(newname_, position_);
    table->reset();
    table->sheetlistview->setviewsheet(newname_);
}

void Updatesheetnamecommand::doUndo()
{
    VlmTbModel &book = table->workbook();
    if (!book.updatesheetname(newname_, oldname_))
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "The sheet %1 of an analysis keeps its name.").arg(newname_));
    book.moveTo(oldname_, position_);
    table->reset();
    table->sheetlistview->setviewsheet(oldname_);
}

Deletesheetcommand::Deletesheetcommand(VlmTablePanel *table_, int sheetindex, const QString &sheetname)
    : SheetCommand(table_, QCoreApplication::translate("VlmTablePanel", "delete sheet")), sheetindex_(sheetindex), sheetname_(sheetname)
{
    (void)table->workbook().at(sheetname_);   // KeyError now for a sheet that is not there
}

void Deletesheetcommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    VlmArray &sheet = book.at(sheetname_);
    sheetindex_ = book.position(sheetname_);
    prevalve_.emplace(std::move(sheet));
    book.deletesheet(sheetname_);
    table->reset();
    table->sheetlistview->setselect(0);
}

void Deletesheetcommand::doUndo()
{
    if (!prevalve_) return;
    VlmTbModel &book = table->workbook();
    VlmArray &stored = book.insertAt(sheetindex_, sheetname_, std::move(*prevalve_));
    stored.setSheetname(sheetname_);
    prevalve_.reset();
    table->reset();
    table->sheetlistview->setviewsheet(sheetname_);
}

} // namespace velmora
