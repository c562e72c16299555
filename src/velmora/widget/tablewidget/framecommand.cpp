#include "velmora/widget/tablewidget/framecommand.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "frame/datetime.h"
#include "frame/parallel.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/tabletool/normpanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <cmath>

VELMORA_LOGGER("velmora.widget.tablewidget.framecommand")

namespace velmora {

// ---- SheetCommand -------------------------------------------------------------------

SheetCommand::SheetCommand(VlmTablePanel *table_, const char *text) : table(table_) { setText(QString::fromUtf8(text)); }

QString SheetCommand::currentSheetname() const { return table->tbmodel->currentdataindex().value_or(QString()); }

int SheetCommand::currentSheetindex() const
{
    const std::optional<QString> name = table->tbmodel->currentdataindex();
    return name ? int(table->sheetlistview->datalist().indexOf(*name)) : -1;
}

QString SheetCommand::selectTab(int sheetindex) const
{
    const QStringList tabs = table->sheetlistview->datalist();
    // Refused with a message rather than run on whatever sheet is current.
    if (sheetindex < 0) throw KeyError(QCoreApplication::translate("VlmTablePanel", "No sheet is shown."));
    if (sheetindex >= tabs.size())
        throw KeyError(QCoreApplication::translate("VlmTablePanel", "There is no sheet at tab %1 any more.").arg(sheetindex + 1));
    table->sheetlistview->setselect(sheetindex);
    return tabs[sheetindex];
}

void SheetCommand::redo()
{
    if (skipRedo_) {
        skipRedo_ = false;
        return;
    }
    redoCancelled_ = false;
    try {
        doRedo();
        flag = true;
        failure_.clear();
    } catch (const NothingDone &) {
        flag = false;
        failure_.clear();
    } catch (const std::exception &e) {
        flag = false;
        failure_ = errorText(e);
        // The step's failure is written out with its reason; the window shows no
        // message for it.
        tellfailure();
        table->reset();
    }
}

void SheetCommand::cancelRedo()
{
    redoCancelled_ = true;
    QUndoStack *stack = table->undoStack;
    const int at = stack->index();
    // Run by the stack, the command stands at the stack's index, which the stack moves
    // past it once redo returns; a first run outside the stack is simply not pushed.
    if (at < stack->count() && stack->command(at) == this) {
        const QUndoCommand *self = this;
        QMetaObject::invokeMethod(
            stack,
            [stack, at, self] {
                // Undoing a redo that changed nothing puts nothing back; it only moves
                // the stack's index.
                if (stack->index() == at + 1 && stack->command(at) == self) stack->undo();
            },
            Qt::QueuedConnection);
    }
    throw NothingDone{};
}

void SheetCommand::workUnderProgress(qint64 cells, const char *objectName, const char *title, const char *label,
                                     const std::function<void()> &work)
{
    if (cells < kAtOnceCells) {
        work();
        return;
    }
    const bool finished =
        runUnderProgress(table, {QString::fromLatin1(objectName), QCoreApplication::translate("VlmTablePanel", title),
                                 QCoreApplication::translate("VlmTablePanel", label), 0},
                         [&](const std::atomic<bool> &, RunProgress &) { work(); });
    if (!finished) cancelRedo();
}

void SheetCommand::tellfailure() const { qCWarning(logger).noquote() << text() << "failed:" << failure_; }

void SheetCommand::undo()
{
    if (std::exchange(redoCancelled_, false)) return;
    try {
        doUndo();
        if (undoSetsFlag) flag = true;
    } catch (const std::exception &e) {
        failure_ = errorText(e);
        // Written to the error output only, as a failed redo is: no box.
        qCWarning(logger).noquote() << "undo of" << text() << "failed:" << failure_;
        table->reset();
    }
}

// ---- Edittablevaluecommand ------------------------------------------------------------

Edittablevaluecommand::Edittablevaluecommand(VlmTablePanel *table_, const CellEdit &valueinfo)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Edit Cell")), sheetname(currentSheetname()),
      sheetindex(currentSheetindex()), vscrollvalue(table_->tb->verticalScrollBar()->value()),
      hscrollvalue(table_->tb->horizontalScrollBar()->value()), currentgroup(table_->tbmodel->page()), edit_(valueinfo)
{
    undoSetsFlag = true;
}

void Edittablevaluecommand::scroolback() { table->restorescroll(vscrollvalue, hscrollvalue); }

namespace {

// A text committed into a datetime column is read as a date, as a datetime column takes
// a text: "nan", "NaN", "NaT", "nat" and the empty text are NaT, a date in any form the
// date parser reads is that timestamp; any other text is kept as text (the column then
// becomes an object column). The date cells edit as texts, so every commit, an unchanged
// one included, made the column an object column.
//
// A float32 column edits as text too (its type has no editor of its own): a text is read
// as Python's float() reads it and stored as the float32 nearest it, so that the column
// stays a float32 column and a cell committed as it opened (by its float32 text) keeps
// its very value; the empty text is NaN; a number beyond the float32 range is kept as
// typed (the column widens to float64); any other text is kept as text. Every commit, an
// unchanged one too, made the column an object column.
frame::Scalar cellFor(const frame::Column &column, const frame::Scalar &value)
{
    if (column.dtype() == frame::DType::Float32 && value.isText()) {
        if (value.toText().trimmed().isEmpty()) return frame::Scalar::nan();
        bool ok = false;
        const double d = parsePyFloat(value.toText(), &ok);
        if (!ok) return value;
        const float f = float(d);
        return std::isinf(f) && !std::isinf(d) ? frame::Scalar(d) : frame::Scalar(double(f));
    }
    if (column.dtype() != frame::DType::Datetime || !value.isText()) return value;
    const QString text = value.toText().trimmed();
    if (text.isEmpty() || text == u"nan" || text == u"NaN" || text == u"NaT" || text == u"nat") return frame::Scalar::nat();
    if (const std::optional<std::int64_t> ns = frame::parseDatetime(text)) return frame::Scalar::timestamp(*ns);
    return value;
}

} // namespace

void Edittablevaluecommand::write(const frame::Scalar &given, bool forward)
{
    VlmArray &sheet = table->workbook().at(selectTab(sheetindex));
    if (edit_.editflag == u"info") {
        frame::DataFrame ht = sheet.htinfo();
        ht.setIat(edit_.row, edit_.col, given);
    } else {
        frame::DataFrame df = sheet.data();
        frame::DataFrame ht = sheet.htinfo();
        if (forward) {
            const frame::ColumnPtr before = df.columnAt(edit_.col);
            const frame::Scalar value = cellFor(*before, given);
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
            df.setIat(edit_.row, edit_.col, cellFor(*df.columnAt(edit_.col), given));
        }
    }
    table->tbmodel->currentgroup = currentgroup;
    table->resetview();
    scroolback();
}

void Edittablevaluecommand::doRedo() { write(edit_.newvalue, true); }
void Edittablevaluecommand::doUndo() { write(edit_.oldvalue, false); }

// ---- SheetEditCommand -----------------------------------------------------------------

SheetEditCommand::SheetEditCommand(VlmTablePanel *table_, const char *text, Scroll scroll, std::optional<int> sheetindex_)
    : SheetCommand(table_, text), sheetname(currentSheetname()), sheetindex(sheetindex_.value_or(currentSheetindex())),
      vscrollvalue(table_->tb->verticalScrollBar()->value()), hscrollvalue(table_->tb->horizontalScrollBar()->value()),
      scroll_(scroll)
{
}

QString SheetEditCommand::refusal() const
{
    return QCoreApplication::translate("VlmTablePanel", "%1 could not be applied to sheet %2")
        .arg(QCoreApplication::translate("VlmTablePanel", text().toUtf8().constData()), sheetname);
}

void SheetEditCommand::scroolback()
{
    table->restorescroll(scroll_ == Scroll::Both ? std::optional<int>(vscrollvalue) : std::nullopt,
                         scroll_ != Scroll::None ? std::optional<int>(hscrollvalue) : std::nullopt);
}

void SheetEditCommand::doRedo()
{
    changed_ = selectTab(sheetindex);
    VlmArray &sheet = table->workbook().at(changed_);
    // The frames' own handles share the column arrays with the sheet; the operations
    // put new arrays in place of the columns they change.
    values_ = frame::DataFrame::construct(sheet.data());
    header_ = sheet.htinfo().copy();
    attrs_ = sheet.attrinfo();
    bool applied = false;
    try {
        applied = apply(sheet);
    } catch (...) {
        // All or nothing: an operation that stopped half-way has its columns put back.
        doUndo();
        throw;
    }
    if (!applied) {
        // A failed step with its reason (written to the error output), rather than a
        // step that did nothing left on the stack.
        doUndo();
        throw ValueError(refusal());
    }
    keepTakenRowsOnly(sheet.data());
    table->resetview();
    scroolback();
}

namespace {

// A plain array with the values `taken` put back at the ascending positions `at`
// between the values `kept`. Ranges of the new array are filled side by side: written
// on one thread, the fresh pages of a column of 10^7 rows (which the kernel zeroes at
// the first touch) held the window for most of a second per undo of a deletion.
template <class T>
frame::Array<T> putBack(const frame::Array<T> &kept, const frame::Array<T> &taken, const std::vector<qint64> &at)
{
    const size_t n = kept.size() + taken.size();
    frame::Array<T> out = frame::Array<T>::unwritten(n);
    frame::detail::forEachRange(std::int64_t(n), frame::detail::kPlainRowsPerThread, 64, [&](std::int64_t b, std::int64_t e) {
        // The taken rows before this range, and so where its kept values begin.
        size_t r = size_t(std::lower_bound(at.begin(), at.end(), qint64(b)) - at.begin());
        size_t to = size_t(b), from = size_t(b) - r;
        const size_t end = size_t(e);
        while (to < end) {
            const size_t next = r < at.size() ? std::min(size_t(at[r]), end) : end;
            std::copy(kept.begin() + from, kept.begin() + from + (next - to), out.begin() + to);
            from += next - to;
            to = next;
            if (to < end) out[to++] = taken[r++];
        }
    });
    return out;
}

// The compact text store of an object column of texts, when its cells are still read
// from it.
const frame::TextStore *textsOf(const frame::Column &c) { return c.dtype() == frame::DType::Object ? c.textStore() : nullptr; }

// Whether a column is held in a plain array that putBack rebuilds as it was (a category
// column only with the category table of its rows taken out).
bool rebuildable(const frame::Column &before, const frame::Column &after)
{
    if (before.dtype() != after.dtype()) return false;
    switch (before.dtype()) {
    case frame::DType::Float64:
    case frame::DType::Float32:
    case frame::DType::Int64:
    case frame::DType::Bool:
    case frame::DType::Datetime: return true;
    case frame::DType::Category: return before.cat().categories == after.cat().categories;
    case frame::DType::Object: {
        // Texts held compactly: their codes into the same table of texts.
        const frame::TextStore *was = textsOf(before), *now = textsOf(after);
        return was && now && was->table() == now->table();
    }
    default: return false;
    }
}

} // namespace

// A deletion of rows of a sheet of 10^7 rows and 10 columns kept the sheet's 800 MB of
// columns per step, and a few deletions ran out of memory; the step keeps the rows it
// took out, and its undo puts them back between the others.
void SheetEditCommand::keepTakenRowsOnly(const frame::DataFrame &after)
{
    // A sort kept the sheet's columns the same way; it keeps where each row went.
    if (std::vector<std::int64_t> *from = rowsReordered(); from && !from->empty() && values_) {
        const frame::DataFrame &before = *values_;
        if (after.cols() != before.cols() || qint64(from->size()) != before.rows() || after.rows() != before.rows()) return;
        takenRows_ = TakenRows{{}, before.index(), before.columns(), {}, {}, std::move(*from)};
        from->clear();
        values_.reset();
        return;
    }
    const std::vector<qint64> *positions = rowsTakenOut();
    if (!positions || positions->empty() || !values_) return;
    const frame::DataFrame &before = *values_;
    if (after.cols() != before.cols() || after.rows() + qint64(positions->size()) != before.rows()) return;
    TakenRows kept{*positions, before.index(), before.columns(), {}, {}, {}};
    for (std::int64_t j = 0; j < before.cols(); ++j) {
        const frame::ColumnPtr was = before.columnAt(j);
        if (rebuildable(*was, *after.columnAt(j))) {
            kept.taken.push_back(was->take(std::vector<std::int64_t>(positions->begin(), positions->end())));
            kept.wholeColumns.push_back(nullptr);
        } else {
            kept.taken.push_back(nullptr);
            kept.wholeColumns.push_back(was);
        }
    }
    takenRows_ = std::move(kept);
    values_.reset();
}

namespace {

// A text column with the texts `taken` put back at the ascending positions `at`: their
// codes, where the column is still read from the table they came from; else its cells
// one by one (an edit since the deletion has held the column's cells as values).
frame::ColumnPtr textsPutBack(const frame::Column &now, const frame::Column &taken, const std::vector<qint64> &at)
{
    const frame::TextStore *kept = textsOf(now), *back = textsOf(taken);
    if (kept && back && kept->table() == back->table())
        return frame::Column::compactTexts(kept->withCodes(putBack(kept->codes(), back->codes(), at)));
    std::vector<frame::Scalar> cells;
    cells.reserve(size_t(now.size() + taken.size()));
    std::int64_t from = 0;
    for (size_t r = 0; r < at.size(); ++r) {
        while (std::int64_t(cells.size()) < at[r]) cells.push_back(now.at(from++));
        cells.push_back(taken.at(std::int64_t(r)));
    }
    while (from < now.size()) cells.push_back(now.at(from++));
    return frame::Column::object(std::move(cells));
}

} // namespace

frame::DataFrame SheetEditCommand::withTakenRows(const frame::DataFrame &after) const
{
    const TakenRows &t = *takenRows_;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    std::vector<std::int64_t> rowsTo;   // for a reordering: where each row as it stood is now
    for (std::int64_t j = 0; j < after.cols(); ++j) {
        if (!t.rowsFrom.empty()) {
            if (rowsTo.empty()) {
                rowsTo.resize(t.rowsFrom.size());
                for (size_t k = 0; k < t.rowsFrom.size(); ++k) rowsTo[size_t(t.rowsFrom[k])] = std::int64_t(k);
            }
            columns.emplace_back(t.columns.at(j), frame::ColumnInput(after.columnAt(j)->take(rowsTo)));
            continue;
        }
        frame::ColumnPtr c = t.wholeColumns[size_t(j)];
        if (!c) {
            const frame::ColumnPtr now = after.columnAt(j), &taken = t.taken[size_t(j)];
            if (taken->dtype() == frame::DType::Object) {
                c = textsPutBack(*now, *taken, t.positions);
                columns.emplace_back(t.columns.at(j), frame::ColumnInput(c));
                continue;
            }
            switch (taken->dtype()) {
            case frame::DType::Float64: c = frame::Column::float64(putBack(now->f64(), taken->f64(), t.positions)); break;
            case frame::DType::Float32: c = frame::Column::float32(putBack(now->f32(), taken->f32(), t.positions)); break;
            case frame::DType::Int64: c = frame::Column::int64(putBack(now->i64(), taken->i64(), t.positions)); break;
            case frame::DType::Bool: c = frame::Column::boolean(putBack(now->b(), taken->b(), t.positions)); break;
            case frame::DType::Datetime: c = frame::Column::datetime(putBack(now->ns(), taken->ns(), t.positions)); break;
            default:
                c = frame::Column::category(putBack(now->cat().codes, taken->cat().codes, t.positions), taken->cat().categories);
                break;
            }
        }
        columns.emplace_back(t.columns.at(j), frame::ColumnInput(c));
    }
    frame::DataFrame before = frame::DataFrame::fromColumns(columns, t.index);
    before.setColumns(t.columns);
    return before;
}

void SheetEditCommand::doUndo()
{
    if ((!values_ && !takenRows_) || !header_) return;
    selectTab(sheetindex);
    VlmArray &sheet = table->workbook().at(changed_);
    // The columns the step made, let go on a worker when the sheet is long: the texts of
    // a split column of 10^7 rows took 1.8 s to free, the window held meanwhile. What
    // they share with the sheet (the columns the step left) only loses a reference.
    frame::DataFrame made = frame::DataFrame::construct(sheet.data());
    const bool long_ = sheetCells(sheet) >= kAtOnceCells;
    if (takenRows_) sheet.data().assignFrom(withTakenRows(sheet.data()));
    else sheet.data().assignFrom(*values_);
    if (long_) QThreadPool::globalInstance()->start([made = std::move(made)]() mutable { made = frame::DataFrame(); });
    else made = frame::DataFrame();
    sheet.setHtinfo(*header_);
    if (attrs_) sheet.attrinfo() = *attrs_;
    values_.reset();
    takenRows_.reset();
    header_.reset();
    attrs_.reset();
    table->resetview();
    scroolback();
}

// ---- the edits of the current sheet ---------------------------------------------------

namespace {

// Writes whole columns and the type names of the columns written into the header's
// type row (VlmArray::replacedata leaves the header as it was).
// The position of each text label of a frame's columns (the first, as a look-up by
// label gives it).
QHash<QString, std::int64_t> positionsOf(const frame::DataFrame &frame)
{
    const frame::Index &labels = frame.columns();
    QHash<QString, std::int64_t> position;
    for (std::int64_t j = labels.size(); j-- > 0;)
        if (const frame::Scalar label = labels.at(j); label.isText()) position.insert(label.str(), j);
    return position;
}

// The Type row of the header follows the new columns of these letters. The positions
// are looked up in tables made once: two searches per column made a rescaling of 8000
// columns take 0.8 s more.
void retype(VlmArray &sheet, const QStringList &letters)
{
    frame::DataFrame ht = sheet.htinfo();
    const frame::DataFrame values = sheet.data();
    const QHash<QString, std::int64_t> inHeader = positionsOf(ht), inValues = positionsOf(values);
    for (const QString &letter : letters) {
        const std::int64_t hj = inHeader.value(letter, -1), j = inValues.value(letter, -1);
        if (hj >= 0 && j >= 0) ht.setIat(3, hj, frame::Scalar(values.columnAt(j)->dtypeName()));
    }
}

bool replaceColumns(VlmArray &sheet, const QStringList &letters, const frame::NDArray &values)
{
    if (!sheet.replacedata(letters, values).ok) return false;
    retype(sheet, letters);
    return true;
}

std::vector<frame::Scalar> labelsOf(const QStringList &letters)
{
    std::vector<frame::Scalar> labels;
    for (const QString &l : letters) labels.emplace_back(l);
    return labels;
}

} // namespace

Dataevalcommand::Dataevalcommand(VlmTablePanel *table_, const QString &exper_, int sheetindex_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Data Eval"), Scroll::Both, sheetindex_), exper(exper_)
{
}

bool Dataevalcommand::apply(VlmArray &sheet) { return sheet.dataeval(Value(exper)).ok; }

QString Dataevalcommand::refusal() const { return QCoreApplication::translate("VlmTablePanel", "The expression %1 cannot be evaluated on sheet %2.").arg(exper, sheetname); }

Pastecommand::Pastecommand(VlmTablePanel *table_, const frame::DataFrame &newdf_, bool combine_,
                           std::optional<VlmArray::Pasted> made)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "paste")), newdf(newdf_), combine(combine_), made_(std::move(made))
{
}

bool Pastecommand::apply(VlmArray &sheet)
{
    // Kept past the first redo, the frames made beforehand would hold a second copy of
    // the changed columns once the step is undone.
    std::optional<VlmArray::Pasted> made = std::exchange(made_, std::nullopt);
    if (!made) {
        bool cancelled = false;
        made = table->pastedUnderProgress(sheet, newdf, combine, cancelled);
        if (cancelled) cancelRedo();
    }
    if (made) return sheet.pastedata(std::move(*made)).ok;
    return sheet.pastedata(newdf, combine).ok;
}

SeekAndSwapcommand::SeekAndSwapcommand(VlmTablePanel *table_, const Record &parm_, std::optional<std::vector<frame::ColumnPtr>> columns)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Delete rows")), columns_(std::move(columns)), parm(parm_)
{
}

bool SeekAndSwapcommand::apply(VlmArray &sheet)
{
    // The columns made beforehand serve the first redo only: kept past it, they would
    // hold a second copy of the columns once the step is undone.
    std::optional<std::vector<frame::ColumnPtr>> columns = std::exchange(columns_, std::nullopt);
    if (!columns) {
        const qint64 cells = sheet.data().rows() * std::max<qint64>(parm.value(QStringLiteral("cols")).asStringList().size(), 1);
        try {
            workUnderProgress(cells, "replaceProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Find and Replace"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Replacing the values of the columns..."),
                              [&] { columns = sheet.seekandswapcolumns(parm); });
        } catch (const std::exception &) {
            // A request the pass refuses goes through the step itself, which tells why.
            columns.reset();
        }
    }
    return sheet.seekandswap(parm, columns ? &*columns : nullptr);
}

QString SeekAndSwapcommand::refusal() const { return QCoreApplication::translate("VlmTablePanel", "The values of sheet %1 could not be replaced.").arg(sheetname); }

Autofillcommand::Autofillcommand(VlmTablePanel *table_, const QStringList &selectedcolumn_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Auto fill"), Scroll::None), selectedcolumn(selectedcolumn_)
{
    DataPad dialog(table);
    tempdata = dialog.getValue(table->currentsheet().rowcount(), int(selectedcolumn.size()));
}

bool Autofillcommand::apply(VlmArray &sheet)
{
    // The block was drawn once, so a redo writes the same numbers.
    if (!tempdata) throw NothingDone{};
    return replaceColumns(sheet, selectedcolumn, *tempdata);
}

StandNormcommand::StandNormcommand(VlmTablePanel *table_, const QStringList &selectedcolumn_,
                                   const std::pair<QString, QString> &ref_, std::optional<Prepared> prepared)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Normalization")), selectedcolumn(selectedcolumn_), method(ref_.first),
      ref(ref_.second),
      // A copy of its own: a cell edit writes into its column in place, and a column
      // shared with the sheet took the later edits and their undos, so a redo after a
      // step that rebuilt the columns (a sort) computed from the values undone.
      prevalve_(prepared ? prepared->prevalve : table_->currentsheet().data().select(labelsOf(selectedcolumn_), true))
{
    if (prepared) rescaled_ = std::move(prepared->rescaled);
}

frame::NDArray StandNormcommand::getvalue() const { return standnorm(prevalve_, method, ref); }

StandNormcommand::Prepared StandNormcommand::prepare(const VlmArray &sheet, const QStringList &selectedcolumn,
                                                     const std::pair<QString, QString> &ref)
{
    Prepared out{sheet.data().select(labelsOf(selectedcolumn), true), {}};
    const frame::NDArray values = standnorm(out.prevalve, ref.first, ref.second);
    for (qsizetype i = 0; i < selectedcolumn.size(); ++i) out.rescaled.push_back(values.column(i));
    return out;
}

bool StandNormcommand::apply(VlmArray &sheet)
{
    if (rescaled_) {
        // The columns worked out when the step was made serve its first redo.
        std::vector<frame::ColumnPtr> rescaled = std::move(*rescaled_);
        rescaled_.reset();
        frame::DataFrame values = sheet.data();
        const QHash<QString, std::int64_t> position = positionsOf(values);
        for (const QString &c : selectedcolumn)
            if (!position.contains(c)) throw KeyError(frame::Scalar(c).repr());
        for (qsizetype i = 0; i < selectedcolumn.size(); ++i)
            values.setColumnAt(position.value(selectedcolumn[i]), rescaled[size_t(i)]);
        retype(sheet, selectedcolumn);
        return true;
    }
    // Computed whole before anything is written.
    std::optional<frame::NDArray> values;
    workUnderProgress(prevalve_.rows() * prevalve_.cols(), "normProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Normalization"),
                      QT_TRANSLATE_NOOP("VlmTablePanel", "Rescaling the columns..."), [&] { values = getvalue(); });
    return replaceColumns(sheet, selectedcolumn, *values);
}

DeleteRowscommand::DeleteRowscommand(VlmTablePanel *table_, const std::vector<qint64> &existrows_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Delete rows")), existrows(existrows_)
{
}

bool DeleteRowscommand::apply(VlmArray &sheet)
{
    // The rows are numbered 0 to n-1: a position is the row's label.
    const frame::Index &index = sheet.data().index();
    std::vector<frame::Scalar> labels;
    for (qint64 row : existrows) {
        if (row < 0 || row >= index.size()) throw IndexError(QCoreApplication::translate("VlmTablePanel", "Sheet %1 has no row %2.").arg(sheetname).arg(row));
        labels.push_back(index.at(row));
    }
    removed_.assign(existrows.begin(), existrows.end());
    std::sort(removed_.begin(), removed_.end());
    removed_.erase(std::unique(removed_.begin(), removed_.end()), removed_.end());
    return sheet.removeRows(labels).ok;
}

Deletenanrowscommand::Deletenanrowscommand(VlmTablePanel *table_) : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Drop NaN rows")) {}

bool Deletenanrowscommand::apply(VlmArray &sheet)
{
    // The rows with a missing value, which undo puts back.
    const frame::DataFrame values = sheet.data();
    removed_.clear();
    std::vector<std::uint8_t> missing;
    for (std::int64_t j = 0; j < values.cols(); ++j) {
        const frame::ColumnPtr c = values.columnAt(j);
        if (!c->hasMissing()) continue;
        if (missing.empty()) missing.assign(size_t(values.rows()), 0);
        c->orIsna(missing);
    }
    for (size_t i = 0; i < missing.size(); ++i)
        if (missing[i]) removed_.push_back(qint64(i));
    return sheet.deletenanrows().ok;
}

Sortbycolumncommand::Sortbycolumncommand(VlmTablePanel *table_, const QStringList &by_, bool order_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Sort by column"), Scroll::Horizontal), by(by_), order(order_)
{
    undoSetsFlag = true;
}

bool Sortbycolumncommand::apply(VlmArray &sheet)
{
    // A long sheet is sorted on a worker under a progress dialog, its first run and its
    // redos alike (10^7 rows sorted by a text column held the window for 4.5 s).
    const qint64 cells = sheetCells(sheet);
    return sheet
        .sort(by, order,
              [&](const std::function<void()> &work) {
                  workUnderProgress(cells, "sortProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Sort by column"),
                                    QT_TRANSLATE_NOOP("VlmTablePanel", "Sorting the rows..."), work);
              },
              &rowsFrom_)
        .ok;
}

Transcopecommand::Transcopecommand(VlmTablePanel *table_) : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "transpose"), Scroll::None) {}

bool Transcopecommand::apply(VlmArray &sheet)
{
    // A long sheet is transposed on a worker under a progress dialog, its first run and
    // its redos alike (10^6 rows of 4 columns held the window for 1.3 to 2.7 s).
    const qint64 cells = sheetCells(sheet);
    return sheet
        .transcope([&](const std::function<void()> &work) {
            workUnderProgress(cells, "transposeProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "transpose"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Transposing the sheet..."), work);
        })
        .ok;
}

InsertColumncommand::InsertColumncommand(VlmTablePanel *table_, int column_, const std::optional<QString> &newcolname_,
                                         const std::optional<std::vector<double>> &data_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Insert columns")), column(column_), newcolname(newcolname_), data(data_)
{
}

bool InsertColumncommand::apply(VlmArray &sheet)
{
    if (data) return sheet.insertColumn(column, newcolname, frame::ColumnInput(*data)).ok;
    return sheet.insertColumn(column, newcolname).ok;
}

SplitColumncommand::SplitColumncommand(VlmTablePanel *table_, int columnindex_, const QString &exper)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Insert columns")), columnindex(columnindex_), expr(exper)
{
}

bool SplitColumncommand::apply(VlmArray &sheet)
{
    // A long column is cut on a worker under a progress dialog, its first run and its
    // redos alike (10^7 texts cut at a pattern held the window for 6 s).
    const qint64 cells = sheet.data().rows();
    return sheet
        .splitcolumn(columnindex, expr,
                     [&](const std::function<void()> &work) {
                         workUnderProgress(cells, "splitProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "Split"),
                                           QT_TRANSLATE_NOOP("VlmTablePanel", "Splitting the column..."), work);
                     })
        .ok;
}

DeleteColumnscommand::DeleteColumnscommand(VlmTablePanel *table_, const std::vector<int> &columns_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Delete columns")), columns(columns_)
{
}

bool DeleteColumnscommand::apply(VlmArray &sheet) { return sheet.removeColumns(columns).ok; }

Movecolumncommand::Movecolumncommand(VlmTablePanel *table_, const std::vector<int> &newindex_,
                                     const QStringList &newcolndex_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Move columns")), newindex(newindex_), newcolndex(newcolndex_)
{
    undoSetsFlag = true;
}

bool Movecolumncommand::apply(VlmArray &sheet) { return sheet.columndrag(newcolndex).ok; }

Updatetypecommand::Updatetypecommand(VlmTablePanel *table_, int columnindex_, const QString &oldtype_,
                                     const QString &newtype_, std::optional<VlmArray::TypeConversion> made)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Update Type")), columnindex(columnindex_), oldtype(oldtype_), newtype(newtype_),
      columnname(table_->currentsheet().mapindextocol(columnindex_)), made_(std::move(made))
{
}

bool Updatetypecommand::apply(VlmArray &sheet)
{
    std::optional<VlmArray::TypeConversion> made = std::move(made_);
    made_.reset();
    if (!made) {
        bool cancelled = false;
        std::optional<std::vector<VlmArray::TypeConversion>> again = table->convertUnderProgress(sheet, {columnname}, newtype, cancelled);
        if (cancelled) cancelRedo();
        if (again && again->size() == 1) made = std::move(again->front());
    }
    return sheet.updatetype(columnname, newtype, std::move(made)).ok;
}

Settypeascommand::Settypeascommand(VlmTablePanel *table_, const QStringList &columnname_,
                                   const std::vector<int> &columnindex_, const QString &newtype_,
                                   std::optional<std::vector<VlmArray::TypeConversion>> made)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Update Type")), columnname(columnname_), columnindex(columnindex_), newtype(newtype_),
      made_(std::move(made))
{
}

bool Settypeascommand::apply(VlmArray &sheet)
{
    std::optional<std::vector<VlmArray::TypeConversion>> made = std::move(made_);
    made_.reset();
    if (!made) {
        bool cancelled = false;
        made = table->convertUnderProgress(sheet, columnname, newtype, cancelled);
        if (cancelled) cancelRedo();
    }
    if (made && made->size() != size_t(columnname.size())) made.reset();
    // Every column is tried; one that fails puts them all back.
    bool all = true;
    for (qsizetype i = 0; i < columnname.size(); ++i)
        all = sheet.updatetype(columnname[i], newtype, made ? std::optional((*made)[size_t(i)]) : std::nullopt).ok && all;
    return all;
}

Setaslabelcommand::Setaslabelcommand(VlmTablePanel *table_, const QString &newlabel_, const QStringList &columns)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Update Label")), colname(columns), newlabel(newlabel_)
{
}

bool Setaslabelcommand::apply(VlmArray &sheet)
{
    sheet.setxylabel(colname, newlabel);
    return true;
}

RenameFieldscommand::RenameFieldscommand(VlmTablePanel *table_, const Record &parms_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Auto fill"), Scroll::None), parms(parms_)
{
}

bool RenameFieldscommand::apply(VlmArray &sheet)
{
    return sheet
        .renamefields(parms.value(QStringLiteral("index"), QStringLiteral("number")).asString(),
                      parms.value(QStringLiteral("prefix"), QStringLiteral("newCol")).asString(),
                      parms.value(QStringLiteral("suffix"), QString()).asString())
        .ok;
}

MarkovChaincommand::MarkovChaincommand(VlmTablePanel *table_, const QString &colnumname,
                                       const std::vector<double> &cutlist_)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Markovchain")), column(colnumname), cutlist(cutlist_)
{
}

bool MarkovChaincommand::apply(VlmArray &sheet)
{
    std::vector<double> cutvalue = cutlist;   // the sheet extends and sorts its own copy
    return sheet.markovchaingroupby(column, cutvalue).ok;
}

SMOLScommand::SMOLScommand(VlmTablePanel *table_, const QStringList &colnumname, std::optional<frame::OlsFit> fit)
    : SheetEditCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "Markovchain")), fit_(std::move(fit)), column(colnumname)
{
}

bool SMOLScommand::apply(VlmArray &sheet)
{
    // The line fitted beforehand serves the first redo only (kept, it would hold its
    // columns of fitted values and bands beside the sheet's for the life of the step).
    std::optional<frame::OlsFit> given = std::exchange(fit_, std::nullopt);
    // A long sheet is fitted on a worker, as at first; a short one by olsfit itself.
    if (!given && sheet.data().rows() >= kAtOnceCells) {
        try {
            workUnderProgress(sheet.data().rows(), "olsProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "OLSFit"),
                              QT_TRANSLATE_NOOP("VlmTablePanel", "Fitting the least-squares line..."),
                              [&] { given = sheet.olsline(column); });
        } catch (const std::exception &) {
            // Columns the fit refuses go through the step itself, which tells why.
            given.reset();
        }
    }
    const SheetResult<OlsFitResult> fit = sheet.olsfit(column, given ? &*given : nullptr);
    // The fit report goes into the analysis log on every redo; undo leaves it there.
    if (fit.ok && fit.payload) table->updatelog(fit.payload->report);
    return fit.ok;
}

// ---- add-sheet commands -----------------------------------------------------------------

AddEmptysheetcommand::AddEmptysheetcommand(VlmTablePanel *table_, int cols, int rows)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "new sheet")), cols_(cols), rows_(rows)
{
}

void AddEmptysheetcommand::doRedo()
{
    const SheetName added = table->workbook().addnewsheet(newsheetname, cols_, rows_);
    newsheetname = added.payload;
    table->reset();
    // The tab strip follows the new sheet, the last one.
    table->sheetlistview->setselect(int(table->sheetlistview->datalist().size()) - 1);
}

// The undo of the commands that add a sheet: the workbook's first sheet becomes current
// when the removed one was; no tab is selected.
void AddEmptysheetcommand::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
}

AddDataSheet::AddDataSheet(VlmTablePanel *table_, frame::DataFrame data, std::optional<frame::DataFrame> htinfo)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "add data")), data_(std::move(data)), htinfo_(std::move(htinfo))
{
}

void AddDataSheet::doRedo()
{
    const SheetName added = table->workbook().newsheetwithdata(
        data_, htinfo_ ? frame::FrameInput(*htinfo_) : frame::FrameInput(), newsheetname);
    newsheetname = added.payload;
    table->reset();
}

void AddDataSheet::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
}

Addsheetwithallinfocommand::Addsheetwithallinfocommand(VlmTablePanel *table_, const QString &name, VlmArray sheet)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "add sheet")), newsheetname(name), sheet_(std::move(sheet))
{
}

void Addsheetwithallinfocommand::doRedo()
{
    if (!sheet_) throw ValueError(QCoreApplication::translate("VlmTablePanel", "the sheet to add is gone"));
    const SheetName added = table->workbook().addsheet(newsheetname, std::move(*sheet_));
    sheet_.reset();
    newsheetname = *added.payload;
    table->reset();
}

void Addsheetwithallinfocommand::doUndo()
{
    VlmTbModel &book = table->workbook();
    sheet_.emplace(std::move(book.at(newsheetname)));
    book.deletesheet(newsheetname);
    table->reset();
}

copysheet::copysheet(VlmTablePanel *table_)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "copy sheet")), sheetname(currentSheetname()),
      sheetindex(currentSheetindex())
{
}

void copysheet::doRedo()
{
    selectTab(sheetindex);
    VlmTbModel &book = table->workbook();
    // A long sheet is copied on a worker under a progress dialog, its first run and its
    // redos alike (10^7 rows of 8 columns held the window for 0.7 s, most of it the
    // kernel handing out the copy's fresh pages); Cancel adds no sheet.
    const VlmArray &source = book.at(sheetname);
    VlmArray copy;
    workUnderProgress(sheetCells(source), "copyProgress", QT_TRANSLATE_NOOP("VlmTablePanel", "copy sheet"),
                      QT_TRANSLATE_NOOP("VlmTablePanel", "Copying the sheet..."), [&] { copy = source.deepcopy(); });
    // A redo after undo asks for the name the copy had (free again), as the other
    // add-sheet commands do: the source's name, always taken, would draw a further
    // "Sheet{n}" and leave the later steps that name the copy without it.
    const SheetName added = book.addsheet(newsheetname.value_or(sheetname), std::move(copy));
    newsheetname = added.payload;
    table->reset();
}

void copysheet::doUndo()
{
    table->workbook().deletesheet(*newsheetname);
    table->reset();
}

// ---- rename and delete ------------------------------------------------------------------

Updatesheetnamecommand::Updatesheetnamecommand(VlmTablePanel *table_, const QString &oldname, const QString &newname)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "sheet rename")), oldname_(oldname), newname_(newname)
{
}

void Updatesheetnamecommand::doRedo()
{
    VlmTbModel &book = table->workbook();
    position_ = book.position(oldname_);
    // A "result" sheet of an analysis keeps its name: the step fails (its reason goes to
    // the error output) and leaves no undo step.
    if (!book.updatesheetname(oldname_, newname_))
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "The sheet %1 of an analysis keeps its name.").arg(oldname_));
    // The renamed sheet keeps its place among the tabs.
    book.moveTo(newname_, position_);
    table->reset();
}

void Updatesheetnamecommand::doUndo()
{
    VlmTbModel &book = table->workbook();
    if (!book.updatesheetname(newname_, oldname_))
        throw ValueError(QCoreApplication::translate("VlmTablePanel", "The sheet %1 of an analysis keeps its name.").arg(newname_));
    book.moveTo(oldname_, position_);
    table->reset();
}

Deletesheetcommand::Deletesheetcommand(VlmTablePanel *table_, int sheetindex, const QString &sheetname)
    : SheetCommand(table_, QT_TRANSLATE_NOOP("VlmTablePanel", "delete sheet")), sheetindex_(sheetindex), sheetname_(sheetname)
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
    table->sheetlistview->setselect(sheetindex_);
}

} // namespace velmora
