// The table window's analysis side: the descriptive statistics of a sheet into the
// log, queries, value counts, time sums, pivots and unpivots of the current sheet,
// concatenations and merges of several sheets, simple statistics, covariance and
// correlation sheets. Every new sheet comes from one command on the undo
// stack; a command that fails tells the user why and leaves the workbook as it was.
#include "core/errors.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/unpivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmora {

namespace {

QString tr_(const char *text) { return QCoreApplication::translate("VlmTablePanel", text); }

// A matrix of a selection of this many cells or more is worked out off the window's
// thread (Kendall's of 8 columns of 10^7 rows took 20 s; with values missing, where each
// pair is ranked over its own rows, minutes), under a progress dialog whose Cancel makes
// no sheet; so is the unpivot of a sheet of this many cells.
constexpr std::int64_t kMatrixAtOnceCells = std::int64_t(1) << 20;

std::optional<SheetResult<DerivedSheet>> matrixSheet(QWidget *parent, const VlmArray &part, const QString &title,
                                                     const std::function<SheetResult<DerivedSheet>(const frame::PairsProgress &)> &compute)
{
    const frame::DataFrame &values = part.data();
    if (values.rows() * std::max<std::int64_t>(values.cols(), 1) < kMatrixAtOnceCells) return compute({});
    std::optional<SheetResult<DerivedSheet>> out;
    const bool finished = runUnderProgress(parent, {QStringLiteral("matrixProgress"), title, tr_("Working out the matrix of the columns..."), 0},
                                           [&](const std::atomic<bool> &stop, RunProgress &progress) {
                                               out = compute({&stop, &progress.done, &progress.total});
                                           });
    if (!finished) return std::nullopt;
    return out;
}

} // namespace

void VlmTablePanel::datadestribe()
{
    const QString name = currentSheetName(this);
    const frame::DataFrame &values = currentsheet().data();
    // A long sheet is described on a worker under a progress dialog whose Cancel logs
    // nothing (10^7 rows of 8 columns held the window for 2.3 s).
    std::optional<LabelledTable> described;
    if (values.rows() * std::max<std::int64_t>(values.cols(), 1) >= kMatrixAtOnceCells) {
        if (!runUnderProgress(this, {QStringLiteral("describeProgress"), tr_("Des"), tr_("Describing the columns..."), 0},
                              [&](const std::atomic<bool> &, RunProgress &) { described = describe(values); }))
            return;
    } else {
        described = describe(values);
    }
    const QString table = toMarkdown(*described);
    updatelog(table + u'\n', QStringLiteral("### sheetname: %1, event: descriptive statistics\n").arg(name));
}

void VlmTablePanel::datalookup()
{
    DataLookupdailog dialog(this, linecompleter, tr_("Data Query"), windowIcon(), workbook().columns());
    const std::optional<QString> text = dialog.getValue();
    if (!text || text->isEmpty()) return;
    compModel->appendRow(new QStandardItem(*text));
    pushCommand(new DataLookupcommand(this, *text));
}

void VlmTablePanel::valuecount()
{
    const auto cols = htview->selectedCols();
    if (!cols || cols->empty()) return;
    pushCommand(new ValueCountcommand(this, cols->front()));
}

void VlmTablePanel::timesum()
{
    bool ok = false;
    const double value = QInputDialog::getDouble(this, tr_("spit value"), tr_("ref value"), 0, -2147483647, 2147483647, 1, &ok);
    if (!ok) return;
    pushCommand(new TimeSumcommand(this, value));
}

void VlmTablePanel::sheetpivot()
{
    PivotDialog dialog(this, workbook().nameinfo(), windowIcon());
    const std::optional<PivotInfo> info = dialog.getValue();
    if (!info) return;
    pushCommand(new Pivotcommand(this, *info));
}

void VlmTablePanel::sheetunpivot()
{
    UnPivotDialog dialog(this, workbook().nameinfo(), windowIcon());
    const std::optional<UnpivotInfo> info = dialog.getValue();
    if (!info) return;
    // A long sheet is unpivoted off the window's thread (10^7 rows of 8 columns held the
    // window for 3 s), under a progress dialog whose Cancel leaves the workbook and the
    // undo steps as they were; the step then adds the sheet so made.
    std::optional<VlmArray> computed;
    const VlmArray &sheet = currentsheet();
    if (sheet.data().rows() * std::max<std::int64_t>(sheet.data().cols(), 1) >= kMatrixAtOnceCells) {
        SheetResult<VlmArray> result;
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("unpivotProgress"), tr_("UnPivot"), tr_("Unpivoting the sheet..."), 0},
                                        [&](const std::atomic<bool> &, RunProgress &) { result = UnPivotcommand::unpivot(sheet, *info); });
        } catch (const std::exception &) {
            // A sheet that cannot be unpivoted goes through the step itself, which tells why.
            result = {};
        }
        if (!finished) return;
        if (result.ok && result.payload) computed = std::move(*result.payload);
    }
    pushCommand(new UnPivotcommand(this, *info, std::move(computed)));
}

void VlmTablePanel::concattable()
{
    ConcatTable dialog(this, workbook().datalist(), windowIcon());
    const std::optional<Record> parm = dialog.getValue();
    if (!parm) return;
    // Long sheets are joined off the window's thread (two sheets of 5 * 10^6 rows of 8
    // columns held the window for 0.7 to 1.2 s), under a progress dialog whose Cancel
    // leaves the workbook and the undo steps as they were; the step then adds the sheet
    // so made.
    std::optional<VlmArray> computed;
    const VlmTbModel &book = workbook();
    std::int64_t cells = 0;
    for (const QString &name : parm->value(QStringLiteral("sheetlist")).asStringList())
        if (book.contains(name)) cells += book.at(name).data().rows() * std::max<std::int64_t>(book.at(name).data().cols(), 1);
    if (cells >= kMatrixAtOnceCells) {
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("concatProgress"), tr_("Concat"), tr_("Joining the sheets..."), 0},
                                        [&](const std::atomic<bool> &, RunProgress &) { computed = book.concatenated(*parm); });
        } catch (const std::exception &) {
            // Sheets that cannot be joined go through the step itself, which tells why.
            computed.reset();
        }
        if (!finished) return;
    }
    pushCommand(new Concatcommand(this, *parm, std::move(computed)));
}

void VlmTablePanel::mergetable()
{
    MergeColumns colinfo;
    VlmTbModel &book = workbook();
    for (const QString &name : book.datalist()) {
        const VlmArray &sheet = book.at(name);
        colinfo.emplace_back(name, std::make_pair(sheet.columns(), sheet.names()));
    }
    MergeTable dialog(this, book.datalist(), colinfo, windowIcon());
    const std::optional<Record> parm = dialog.getValue();
    if (!parm) return;
    // Long sheets are joined off the window's thread (two sheets of 5 * 10^6 rows held
    // the window for 1 to 2.2 s), under a progress dialog whose Cancel leaves the
    // workbook and the undo steps as they were; the step then adds the sheet so made.
    std::optional<VlmArray> computed;
    if (mergedCells(book, *parm) >= kMatrixAtOnceCells) {
        bool finished = true;
        try {
            finished = runUnderProgress(this, {QStringLiteral("mergeProgress"), tr_("Merge"), tr_("Merging the sheets..."), 0},
                                        [&](const std::atomic<bool> &, RunProgress &) { computed = book.merged(*parm); });
        } catch (const std::exception &) {
            // Sheets that cannot be joined go through the step itself, which tells why.
            computed.reset();
        }
        if (!finished) return;
    }
    pushCommand(new Mergecommand(this, *parm, std::move(computed)));
}

void VlmTablePanel::simplestatics()
{
    const QString name = currentSheetName(this);
    VlmArray &sheet = currentsheet();
    frame::DataFrame input = sheet.data();
    if (const auto cols = htview->selectedCols(); cols && !cols->empty()) {
        const QStringList letters = workbook().columns();
        std::vector<frame::Scalar> labels;
        for (int c : *cols) labels.emplace_back(letters.at(c));
        input = input.select(labels, false);
    }
    SimpleEval dialog(input, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A long block is reduced on a worker under a progress dialog (the median of all
    // cells of 10^7 rows x 8 columns held the window for 1 s without a word, the
    // statistic of each column 0.3 s). The rows' choices are read here.
    const std::function<SimpleEval::Result()> compute = dialog.computation();
    std::optional<SimpleEval::Result> result;
    if (input.rows() * std::max<std::int64_t>(input.cols(), 1) >= kMatrixAtOnceCells) {
        if (!runUnderProgress(this, {QStringLiteral("statisticsProgress"), tr_("Statics"), tr_("Computing the statistic..."), 0},
                              [&](const std::atomic<bool> &, RunProgress &) { result = compute(); }))
            return;
    } else {
        result = compute();
    }
    const StatValues &v = result->values;
    if (result->axis == 1) {
        pushCommand(new InsertColumncommand(this, int(sheet.data().cols()), v.name, v.values));
    } else if (result->axis == 0) {
        LabelledTable table;
        for (size_t i = 0; i < v.values.size(); ++i) {
            table.columns.push_back(v.labels.empty() ? frame::Scalar(std::int64_t(i)) : v.labels[i]);
        }
        table.rowlabels = {v.name};
        std::vector<frame::Scalar> row;
        for (double x : v.values) row.emplace_back(x);
        table.rows.push_back(std::move(row));
        updatelog(toMarkdown(table), QStringLiteral("### sheetname: %1, function: %2\n").arg(name, v.name));
    }
}

void VlmTablePanel::evalCov()
{
    const auto cols = htview->selectedCols();
    if (!cols || cols->empty()) return;
    const QStringList all = workbook().columns();
    QStringList letters;
    for (int c : *cols) letters << all.at(c);
    const VlmArray part = currentsheet().getitem(letters);
    std::optional<SheetResult<DerivedSheet>> cov = matrixSheet(this, part, tr_("Covariance"), [&](const frame::PairsProgress &p) {
        return part.covariance(p);
    });
    if (!cov) return;   // cancelled
    if (!cov->ok || !cov->payload) throw ValueError(tr_("The covariance of these columns cannot be computed."));
    auto *command = new Covcommand(this, std::move(cov->payload->sheet), cov->payload->name);
    command->setText(QString::fromUtf8(QT_TRANSLATE_NOOP("VlmTablePanel", "Covariance")));
    pushCommand(command);
}

void VlmTablePanel::evalCorr()
{
    const auto cols = htview->selectedCols();
    if (!cols || cols->empty()) return;
    bool ok = false;
    const QString method = QInputDialog::getItem(this, tr_("Correlation method"), tr_("Method:"),
                                                 {QStringLiteral("pearson"), QStringLiteral("kendall"), QStringLiteral("spearman")},
                                                 0, false, &ok);
    if (!ok) return;
    const QStringList all = workbook().columns();
    QStringList letters;
    for (int c : *cols) letters << all.at(c);
    const VlmArray part = currentsheet().getitem(letters);
    std::optional<SheetResult<DerivedSheet>> corr = matrixSheet(this, part, tr_("Correlation"), [&](const frame::PairsProgress &p) {
        return part.correlation(method, p);
    });
    if (!corr) return;   // cancelled
    if (!corr->ok || !corr->payload) throw ValueError(tr_("The correlation of these columns cannot be computed."));
    auto *command = new Covcommand(this, std::move(corr->payload->sheet), corr->payload->name);
    command->setText(QString::fromUtf8(QT_TRANSLATE_NOOP("VlmTablePanel", "Correlation")));
    pushCommand(command);
}

} // namespace velmora
