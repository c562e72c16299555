// The table window's clipboard, find-and-replace, auto-fill, rename and normalisation
// operations: copy of a
// range as tab-separated text, paste of such text as one undo step, find and replace
// through SeekAndSwapDialog, auto fill through DataPad, and the renaming of all columns
// through RenameFields, normalisation of columns through DataNorm.
#include "core/errors.h"
#include "core/logging.h"
#include "frame/parallel.h"
#include "tabular/table.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/tabletool/markovchainpanel.h"
#include "velmora/widget/tablewidget/tabletool/normpanel.h"
#include "velmora/widget/tablewidget/tabletool/olspanel.h"
#include "velmora/widget/tablewidget/tabletool/renamefieldspanel.h"
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <numeric>

namespace velmora {

namespace {

QString tr_(const char *text) { return QCoreApplication::translate("VlmTablePanel", text); }

// A copied block of fewer cells is written at once; a larger one on a worker, pieces of
// about this many cells at a time (some 50 ms each).
constexpr qint64 kCopyAtOnceCells = qint64(1) << 20;
constexpr qint64 kCopyPieceCells = qint64(1) << 18;
// A text replacement or a normalisation over fewer cells, or a least-squares fit of
// fewer rows, is worked out at once; a larger one on a worker under a progress dialog.
constexpr qint64 kEditAtOnceCells = qint64(1) << 20;
// A clipboard text shorter than this is read and pasted at once; a longer one on a
// worker under a progress dialog (some 2^20 cells of a few characters).
constexpr qsizetype kPasteAtOnceCharacters = qsizetype(1) << 23;

// Whether a text of the column holds a carriage return.
bool holdsCarriageReturn(const frame::Column &c)
{
    if (const frame::TextStore *store = c.textStore()) {
        for (std::int64_t i = 0; i < store->size(); ++i)
            if (!store->isna(i) && store->text(i).find('\r') != std::string_view::npos) return true;
        return false;
    }
    const auto holds = [](const frame::Scalar &v) { return v.isText() && v.toText().contains(u'\r'); };
    if (c.dtype() == frame::DType::Object) return std::any_of(c.obj().begin(), c.obj().end(), holds);
    if (c.dtype() == frame::DType::Category)
        return std::any_of(c.cat().categories->values.begin(), c.cat().categories->values.end(), holds);
    return false;
}

} // namespace

void VlmTablePanel::connectcolumndrag()
{
    connect(htview, &HeaderViewWidget::dragdropsignal, this, [this](const std::vector<int> &cols, int aim) {
        try {
            movecolumn(cols, aim);
        } catch (const std::exception &e) {
            printfailure(errorText(e));
        }
    });
}

void VlmTablePanel::copydata()
{
    VlmArray &sheet = currentsheet();
    const frame::DataFrame &values = sheet.data();
    frame::DataFrame block;
    if (const auto cols = htview->selectedCols()) {
        std::vector<std::int64_t> positions(cols->begin(), cols->end());
        block = values.selectPositions(positions, false);
    } else if (const auto rect = tb->selectedrect()) {
        std::vector<std::int64_t> rows;
        for (int r : rect->first) {
            const qint64 row = tbmodel->realindex(r, 0).first;
            if (row < values.rows()) rows.push_back(row);
        }
        std::vector<std::int64_t> positions(rect->second.begin(), rect->second.end());
        block = values.selectPositions(positions, false).take(rows);
    } else {
        return;
    }
    frame::CsvOptions options;
    options.sep = u'\t';
    options.header = false;
    options.index = false;
    // The writer quotes a field that holds a character of the line end only, as pandas'
    // does; a text holding a lone carriage return went out bare, and the paste took it
    // for a line end: one column came back with the text split over two rows, a wider
    // block not at all. Lines end in "\r\n" for such a block, so the text is quoted.
    // The columns are looked through side by side.
    const auto lineEnds = [&block, &options] {
        std::vector<char> holds(static_cast<size_t>(block.cols()), 0);
        frame::detail::forEachColumn(block.cols(), block.rows(),
                                     [&](std::int64_t j) { holds[size_t(j)] = holdsCarriageReturn(*block.columnAt(j)); });
        if (std::find(holds.begin(), holds.end(), 1) != holds.end()) options.lineTerminator = QStringLiteral("\r\n");
    };
    const qint64 rows = block.rows();
    if (rows * std::max<qint64>(block.cols(), 1) < kCopyAtOnceCells) {
        lineEnds();
        QApplication::clipboard()->setText(QString::fromUtf8(block.to_csv(options)));
        return;
    }
    // A large block is written on a worker, a piece of rows at a time into the text,
    // under a progress dialog whose Cancel leaves the clipboard as it was. Written at
    // once on the GUI thread, 10^7 rows of 8 columns froze the window for 18 s and held
    // the whole UTF-8 text beside its UTF-16 copy (4.2 GB beside the sheet's 0.6 GB).
    // The dialog is application-modal: nothing edits the sheet while the worker reads it.
    const qint64 pieceRows = std::max<qint64>(1, kCopyPieceCells / std::max<qint64>(block.cols(), 1));
    QString text;
    // The worker formats a batch of pieces of rows on the frame's pool and appends the
    // pieces in their order.
    const int helpers = std::clamp(QThread::idealThreadCount(), 1, 8);
    const auto piece = [&](qint64 begin) {
        std::vector<std::int64_t> positions(static_cast<size_t>(std::min(rows, begin + pieceRows) - begin));
        std::iota(positions.begin(), positions.end(), std::int64_t(begin));
        return QString::fromUtf8(block.take(positions).to_csv(options));
    };
    const bool copied = runUnderProgress(
        this, {QStringLiteral("copyProgress"), tr_("CopyData"), tr_("Copying the rows to the clipboard..."), rows},
        [&](const std::atomic<bool> &stop, RunProgress &progress) {
            // On the worker too: reading every text of 10^7 rows of 8 text columns held
            // the window for 0.6 s before the dialog came up.
            lineEnds();
            for (qint64 r = 0; r < rows && !stop.load(); r += pieceRows * helpers) {
                std::vector<QString> pieces(static_cast<size_t>(std::min<qint64>(helpers, (rows - r + pieceRows - 1) / pieceRows)));
                frame::detail::forEachColumn(std::int64_t(pieces.size()), pieceRows * std::max<qint64>(block.cols(), 1),
                                             [&](std::int64_t t) { pieces[size_t(t)] = piece(r + t * pieceRows); });
                // Room for the whole text once the first pieces tell its size (the pages
                // not reached are never touched).
                const qint64 end = std::min(rows, r + pieceRows * helpers);
                if (r == 0) {
                    qsizetype first = 0;
                    for (const QString &p : pieces) first += p.size();
                    text.reserve(qsizetype(double(first) * double(rows) / double(end) * 1.05) + 64);
                }
                for (QString &p : pieces) {
                    text += p;
                    p = QString();
                }
                progress.done.store(end);
            }
        });
    if (!copied) return;
    QApplication::clipboard()->setText(text);
}

void VlmTablePanel::pastedata()
{
    // Anchor: the first selected cell, else the sheet's first cell.
    int pageRow = 0;
    qint64 row = 0;
    int col = 0;
    if (const auto rect = tb->selectedrect()) {
        pageRow = rect->first.front();
        row = tbmodel->realindex(pageRow, 0).first;
        col = rect->second.front();
    }
    const QString text = QApplication::clipboard()->text();
    const int rowsOnView = tbmodel->rowCount();
    const int columnsOnView = tbmodel->columnCount();
    // The block, labelled by the cells it covers, and whether it extends the sheet.
    const auto blockOf = [&](const QString &clip) {
        tabular::TextOptions options;
        // Fields are split at tabs only, whatever the lines hold. A kept choice: the
        // clipboard reader of the data-frame library splits at runs of white space
        // unless every one of two or more lines holds the same number of tabs, so a
        // single copied row, or a block with a text holding a space beside rows of
        // another width, would not paste back as copied ("x y" two cells).
        options.columnSeparator = tabular::TextOptions::ColumnSeparator::Tab;
        options.header = std::nullopt;
        options.comment.clear();
        const frame::DataFrame read = tabular::parseText(clip, options);
        if (read.rows() == 0 || read.cols() == 0) throw ValueError(QStringLiteral("No columns to parse from clipboard"));
        // The block's labels name the cells it covers: column letters and sheet rows.
        const qint64 m = read.rows();
        const qint64 n = read.cols();
        const QStringList letters = iter_all_strings(col + n).toList();
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        for (qint64 j = 0; j < n; ++j) columns.emplace_back(frame::Scalar(letters.at(col + j)), frame::ColumnInput(read.columnAt(j)));
        // A block reaching past the rows on view or past the last column extends the
        // sheet to hold it.
        const bool combine = pageRow + m > rowsOnView || col + n > columnsOnView;
        return std::make_pair(frame::DataFrame::fromColumns(columns, frame::Index::range(row, row + m)), combine);
    };
    const auto unreadable = [](const std::exception &e) {
        // Text that is no table: its error goes to the error stream, nothing changes.
        logging::printLine(QStringLiteral("Traceback (most recent call last):\n") + errorText(e), logging::Console::Err);
    };
    // A long block is read and pasted off the window's thread (10^7 rows held it for
    // 3 s), under a progress dialog whose Cancel leaves the sheet and the undo steps as
    // they were; the step then puts in the sheet so made.
    if (text.size() >= kPasteAtOnceCharacters) {
        std::optional<std::pair<frame::DataFrame, bool>> block;
        std::optional<VlmArray::Pasted> made;
        const VlmArray &sheet = currentsheet();
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("pasteProgress"), tr_("paste"), tr_("Pasting the rows..."), 2},
                                        [&](const std::atomic<bool> &stop, RunProgress &progress) {
                                            block = blockOf(text);
                                            ++progress.done;
                                            if (stop) return;
                                            try {
                                                made = sheet.pasted(block->first, block->second);
                                            } catch (const std::exception &) {
                                                // A block the sheet refuses goes through the step, which tells why.
                                            }
                                            ++progress.done;
                                        });
        } catch (const std::exception &e) {
            unreadable(e);
            return;
        }
        if (!finished || !block) return;
        pushCommand(new Pastecommand(this, block->first, block->second, std::move(made)));
        return;
    }
    std::pair<frame::DataFrame, bool> block;
    try {
        block = blockOf(text);
    } catch (const std::exception &e) {
        unreadable(e);
        return;
    }
    pushCommand(new Pastecommand(this, block.first, block.second));
}

std::optional<VlmArray::Pasted> VlmTablePanel::pastedUnderProgress(const VlmArray &sheet, const frame::DataFrame &block, bool combine,
                                                                   bool &cancelled)
{
    cancelled = false;
    // A block of the size a long clipboard text gives is pasted on a worker, as its first
    // run was: a redo of 10^7 pasted rows held the window for seconds without a word.
    if (block.rows() * block.cols() < kEditAtOnceCells) return std::nullopt;
    std::optional<VlmArray::Pasted> made;
    cancelled = !runUnderProgress(this, {QStringLiteral("pasteProgress"), tr_("paste"), tr_("Pasting the rows..."), 1},
                                  [&](const std::atomic<bool> &, RunProgress &progress) {
                                      try {
                                          made = sheet.pasted(block, combine);
                                      } catch (const std::exception &) {
                                          // A block the sheet refuses goes through the step, which tells why.
                                      }
                                      ++progress.done;
                                  });
    if (cancelled) made.reset();
    return made;
}

void VlmTablePanel::seekandswap()
{
    VlmArray &sheet = currentsheet();
    QStringList cols, types;
    if (const auto selected = htview->selectedCols()) {
        // The sheet's letters and types listed once: a look-up per column lists them all
        // (the dialog of 8000 selected columns came up after 4 s).
        const QStringList letters = sheet.columns(), dtypes = sheet.dtypes();
        for (int c : *selected) {
            cols << letters.value(c);
            types << dtypes.value(c);
        }
    } else {
        cols = sheet.columns();
        types = sheet.dtypes();
    }
    SeekAndSwapDialog dialog(this, cols, types, windowIcon());
    dialog.warn = [this](QWidget *parent, const QString &text) { dialogs().warning(parent, tr_("Find and Replace"), text); };
    const std::optional<Record> parm = dialog.getValue();
    if (!parm) return;
    // A text replacement over this many cells or more has its new columns made off the
    // window's thread (a "regex" over 10^7 text rows froze the window for 4.5 s), under
    // a progress dialog whose Cancel leaves the sheet and the undo steps as they were.
    std::optional<std::vector<frame::ColumnPtr>> columns;
    if (sheet.data().rows() * std::max<qint64>(parm->value(QStringLiteral("cols")).asStringList().size(), 1) >= kEditAtOnceCells) {
        bool finished = true;
        try {
            finished = runUnderProgress(
                this, {QStringLiteral("replaceProgress"), tr_("Find and Replace"), tr_("Replacing the values of the columns..."), 0},
                [&](const std::atomic<bool> &stop, RunProgress &progress) {
                    progress.total.store(parm->value(QStringLiteral("cols")).asStringList().size());
                    columns = sheet.seekandswapcolumns(*parm, &stop, &progress.done);
                });
        } catch (const std::exception &) {
            // A request the pass refuses goes through the step itself, which tells why.
            columns.reset();
        }
        if (!finished) return;
    }
    pushCommand(new SeekAndSwapcommand(this, *parm, std::move(columns)));
}

void VlmTablePanel::autofill()
{
    const QStringList letters = selectedLetters();
    if (letters.isEmpty()) return;
    // The command asks the fill dialog for its block.
    pushCommand(new Autofillcommand(this, letters));
}

void VlmTablePanel::renamefields()
{
    RenameFields dialog(this);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm) return;
    pushCommand(new RenameFieldscommand(this, *parm));
}

void VlmTablePanel::normalization()
{
    DataNorm dialog(this, windowIcon());
    const auto answer = dialog.getValue();
    if (!answer) return;
    const QStringList letters = selectedLetters();
    if (letters.isEmpty()) return;
    // Many cells are rescaled off the window's thread (10^7 rows of 8 columns held it for
    // 2.2 s), under a progress dialog whose Cancel leaves the sheet and the undo steps as
    // they were; the step then writes the columns so made.
    std::optional<StandNormcommand::Prepared> prepared;
    const VlmArray &sheet = currentsheet();
    if (sheet.data().rows() * letters.size() >= kEditAtOnceCells) {
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("normProgress"), tr_("Normalization"), tr_("Rescaling the columns..."), 0},
                                        [&](const std::atomic<bool> &, RunProgress &) {
                                            prepared = StandNormcommand::prepare(sheet, letters, *answer);
                                        });
        } catch (const std::exception &) {
            // Columns that cannot be rescaled go through the step itself, which tells why.
            prepared.reset();
        }
        if (!finished) return;
    }
    pushCommand(new StandNormcommand(this, letters, *answer, std::move(prepared)));
}

void VlmTablePanel::splitColumn()
{
    const auto cols = htview->selectedCols();
    if (!cols) return;
    const int column = cols->front();
    const std::optional<QString> exper = dialogs().getText(this, tr_("Split Column by"), tr_("text"));
    if (!exper) return;
    pushCommand(new SplitColumncommand(this, column, *exper));
}

std::optional<std::vector<int>> VlmTablePanel::columnorder(int n, const std::vector<int> &dragged, int aim)
{
    if (dragged.empty() || std::find(dragged.begin(), dragged.end(), aim) != dragged.end()) return std::nullopt;
    std::vector<int> rest;
    for (int i = 0; i < n; ++i)
        if (std::find(dragged.begin(), dragged.end(), i) == dragged.end()) rest.push_back(i);
    std::vector<int> order;
    const auto at = aim < 0 ? rest.end() : std::find(rest.begin(), rest.end(), aim);
    if (aim >= 0 && at == rest.end()) return std::nullopt;   // dropped on no column of the sheet
    order.insert(order.end(), rest.begin(), at);
    order.insert(order.end(), dragged.begin(), dragged.end());
    order.insert(order.end(), at, rest.end());
    std::vector<int> present(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) present[size_t(i)] = i;
    if (order == present) return std::nullopt;
    return order;
}

void VlmTablePanel::movecolumn(const std::vector<int> &selectedcolumn, int aimcolumn)
{
    const VlmArray &sheet = currentsheet();
    const auto order = columnorder(int(sheet.colcount()), selectedcolumn, aimcolumn);
    if (!order) return;
    QStringList letters;
    const QStringList all = sheet.columns();   // once, not a listing per column
    for (int p : *order) letters << all.value(p);
    pushCommand(new Movecolumncommand(this, *order, letters));
}

void VlmTablePanel::markovchaingroup()
{
    VlmArray &sheet = currentsheet();
    MarkvchainInput dialog(this, sheet.names());
    const auto choice = dialog.getValue();
    if (!choice || choice->second.size() < 2) return;
    const QString letter = sheet.columns().value(choice->first);
    if (letter.isEmpty()) return;
    pushCommand(new MarkovChaincommand(this, letter, choice->second));
}

void VlmTablePanel::smOLSfit()
{
    VlmArray &sheet = currentsheet();
    OLSdailog dialog(this, sheet.names());
    const auto pair = dialog.getValue();
    if (!pair) return;
    const QStringList letters = sheet.columns();
    const QStringList xy{letters.value(pair->first), letters.value(pair->second)};
    if (xy[0].isEmpty() || xy[1].isEmpty()) return;
    // A long sheet is fitted off the window's thread (10^7 rows froze it for 3 to 5 s),
    // under a progress dialog whose Cancel leaves the sheet and the undo steps as they were.
    std::optional<frame::OlsFit> fit;
    if (sheet.data().rows() >= kEditAtOnceCells) {
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("olsProgress"), tr_("OLSFit"), tr_("Fitting the least-squares line..."), 0},
                                        [&](const std::atomic<bool> &, RunProgress &) { fit = sheet.olsline(xy); });
        } catch (const std::exception &) {
            // Columns the fit refuses go through the step itself, which tells why.
            fit.reset();
        }
        if (!finished) return;
    }
    pushCommand(new SMOLScommand(this, xy, std::move(fit)));
}

} // namespace velmora
