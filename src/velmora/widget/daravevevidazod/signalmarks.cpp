// Marks of the nanopore toolbox window: marking result rows by hand and by a query, the
// export of marked stages and of two-state files, and the statistics of the marks.
//
// A stage row's start and length come from its table's columns "InitialTime" (the
// signal's start, ms, the same in every row) and "Time" (the stage's length, ms); a mark
// is a "marker" of 1.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "core/errors.h"
#include "frame/expr.h"
#include "frame/ndarray.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace velmora {

namespace {


std::vector<double> columnOf(const frame::DataFrame &table, const char *name)
{
    if (!table.contains(frame::Scalar(name)))
        throw KeyError(QStringLiteral("'%1'").arg(QLatin1String(name)));
    return table[frame::Scalar(name)].column()->toDoubles();
}

void setMarks(frame::DataFrame &table, double value)
{
    table.set(frame::Scalar("marker"), frame::ColumnInput(value));
}

// The position of a table's "marker" column, added at the end (NaN in every row) where the
// table has none, as setting a mark through pandas' label indexing enlarges the frame: the
// tables of multistepKmeans carry no such column, and marking their rows used to fail with
// "'marker'" and mark nothing.
std::int64_t markerColumn(frame::DataFrame &table)
{
    if (!table.contains(frame::Scalar("marker")))
        table.set(frame::Scalar("marker"),
                  frame::ColumnInput(std::vector<double>(size_t(table.rows()), std::numeric_limits<double>::quiet_NaN())));
    return table.columnPosition(frame::Scalar("marker"));
}

// Whether a table has a mark set (a "marker" other than 0 and NaN).
bool hasMarks(const frame::DataFrame &table)
{
    if (!table.contains(frame::Scalar("marker")))
        return false;
    const std::vector<double> marks = columnOf(table, "marker");
    return std::any_of(marks.begin(), marks.end(), [](double m) { return m != 0 && !std::isnan(m); });
}

// The sample positions of the trace whose times t satisfy lo <= t <= hi.
std::pair<qint64, qint64> samplesBetween(const nanoporestore::SignalModel &m, double lo, double hi)
{
    const qint64 n = qint64(m.rawdata()->size());
    const double rate = m.fs().value_or(1);
    // A first guess one sample short of the bound, kept to the trace before it is made a
    // whole number (a time far past either end, or infinite, has no sample number).
    const auto before = [&](double t, qint64 from) {
        return qint64(std::clamp(std::floor(t * rate) - 1, double(from), double(n)));
    };
    qint64 a = before(lo, 0);
    while (a < n && m.timeAt(a) < lo)
        ++a;
    qint64 b = before(hi, a);
    while (b < n && m.timeAt(b) <= hi)
        ++b;
    return {a, b};
}

} // namespace

// ---- marking -------------------------------------------------------------------------------

void DaraveveVidaZod::marksignal()
{
    const QList<int> rows = tbselrows();
    if (rows.isEmpty() || !hasCurrentSignal())
        return;
    std::optional<frame::DataFrame> table = signalmodel->currentTable();
    if (!table)
        return;
    const std::int64_t j = markerColumn(*table);
    // The row the user sees is the table's row.
    for (int r : rows)
        if (r >= 0 && r < table->rows())
            table->setIat(r, j, frame::Scalar(1.0));
    ++revision_;
    refreshTable();
}

void DaraveveVidaZod::unmarksignal()
{
    if (hasCurrentSignal())
        if (std::optional<frame::DataFrame> table = signalmodel->currentTable()) {
            // Marks set by hand or by a query cannot be brought back: cleared without a
            // question, whatever rows were selected, they were lost to a slip of the menu.
            if (hasMarks(*table) &&
                !confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "UnMark Signal"),
                         DaraveveVidaZodUi::translate("DaraveveVidaZod", "UnMark Signal clears every mark of the result table of the signal %1. This cannot be undone.")
                                 .arg(*signalmodel->currentindex()) +
                             QStringLiteral("\n\n") + DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes clears them; No keeps them.")))
                return;
            setMarks(*table, 0.0);
            ++revision_;
        }
    refreshTable();
}

void DaraveveVidaZod::unmarksignalall()
{
    if (!signalmodel)
        return;
    // As "UnMark Signal", for the marks of every table.
    const std::vector<nanoporestore::SignalArray> held = signalmodel->values();
    const bool marks = std::any_of(held.begin(), held.end(), [](const nanoporestore::SignalArray &s) {
        return s.signal() && s.signal()->contains(frame::Scalar("marker")) && hasMarks(*s.signal());
    });
    if (marks && !confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Unmark"),
                          DaraveveVidaZodUi::translate("DaraveveVidaZod", "Unmark clears the marks of every result table. This cannot be undone.") +
                              QStringLiteral("\n\n") + DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes clears them; No keeps them.")))
        return;
    for (const nanoporestore::SignalArray &s : signalmodel->values())
        if (std::optional<frame::DataFrame> table = s.signal(); table && table->contains(frame::Scalar("marker"))) {
            setMarks(*table, 0.0);
            ++revision_;
        }
    refreshTable();
}

void DaraveveVidaZod::querymarksignal()
{
    if (!signalmodel)
        return;
    nptbdialog::DataLookupdailog dialog(this, translate("Daravevevidazod", "Data Query"), windowIcon());
    const std::optional<QString> expression = dialog.getValue();
    if (!expression || expression->isEmpty())
        return;
    markByQuery(*expression);
}

void DaraveveVidaZod::markByQuery(const QString &expression)
{
    // The expression is parsed and evaluated by the frame library's engine, which reads
    // only the table's columns. Every table is queried before any mark is set, so a
    // query that a table refuses marks nothing.
    //
    // The matching rows are marked where they stand, not looked up by their row labels:
    // a table of an older model file may repeat a label, and the lookup marked the first
    // row of that label (one the query did not match) in place of the matching one.
    std::vector<std::pair<frame::DataFrame, std::vector<std::uint8_t>>> matches;
    for (const nanoporestore::SignalArray &s : model().values()) {
        const std::optional<frame::DataFrame> &table = s.signal();
        if (!table)
            continue;
        matches.emplace_back(*table, frame::queryMask(*table, expression));
    }
    for (auto &[table, rows] : matches) {
        if (std::none_of(rows.begin(), rows.end(), [](std::uint8_t m) { return m != 0; }))
            continue;
        const std::int64_t j = markerColumn(table);
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r])
                table.setIat(std::int64_t(r), j, frame::Scalar(1.0));
    }
    if (!matches.empty())
        ++revision_;
    refreshTable();
}

// ---- marked stages ----------------------------------------------------------------------------

std::vector<MarkerSegment> DaraveveVidaZod::getmarkersignal() const
{
    const nanoporestore::SignalModel &m = model();
    std::vector<MarkerSegment> out;
    for (const QString &key : m.datalist()) {
        const nanoporestore::SignalArray s = m.at(key);
        const std::optional<frame::DataFrame> &table = s.signal();
        if (!table || !table->contains(frame::Scalar("marker")))
            continue;
        const std::vector<double> marks = columnOf(*table, "marker");
        if (std::find(marks.begin(), marks.end(), 1.0) == marks.end())
            continue;
        // The tables of IDMS hold no start of the event ("InitialTime"), so where their
        // stages lie on the trace is not known: the export said only "'InitialTime'".
        if (!table->contains(frame::Scalar("InitialTime")))
            throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod",
                                                          "The result table of %1 gives no start time (\"InitialTime\"), as the tables of IDMS do not: its marked stages cannot be cut from the trace. Nothing was exported.")
                                 .arg(key));
        const std::vector<double> length = columnOf(*table, "Time");
        const std::vector<double> offset = columnOf(*table, "InitialTime");
        // A marked stage whose start or length is no number (NaN, as a model file may
        // hold) lies nowhere known on the trace: it was cut as the rest of the trace from
        // its start, or as no sample, and the file written without a word.
        const auto unknown = [&](qint64 stage) {
            return ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod",
                                                           "The marked stage %2 of %1 cannot be placed on the trace: a start (\"InitialTime\") or a length (\"Time\") that places it is not a number. Nothing was exported.")
                                  .arg(key)
                                  .arg(stage));
        };
        if (marks.size() == 1) {
            // A single-step table has no stage rows: its one row is the event's only
            // level, and marking it marks that level (stage 0), from the event's start
            // to the end of its "Time". Read as stage rows alone, a marked single-step
            // event gave no file and the export still said it had finished.
            if (std::isnan(offset[0]) || std::isnan(length[0]))
                throw unknown(0);
            const auto [a, b] = samplesBetween(m, offset[0] / 1000, (offset[0] + length[0]) / 1000);
            MarkerSegment segment;
            segment.data = m.rawdata()->slice(a, b).toDoubleVector();
            segment.fs = fs();
            segment.name = QStringLiteral("markersignal%1_stage0").arg(s.name());
            out.push_back(std::move(segment));
            continue;
        }
        double before = 0;   // S(i): the stages before stage i, ms
        for (size_t i = 0; i + 1 < marks.size(); ++i) {
            const double after = before + length[i + 1];
            if (marks[i + 1] == 1) {
                const double start = offset[i + 1] + before, end = offset[i + 1] + after;
                if (std::isnan(start) || std::isnan(end))
                    throw unknown(qint64(i));
                const auto [a, b] = samplesBetween(m, start / 1000, end / 1000);
                MarkerSegment segment;
                segment.data = m.rawdata()->slice(a, b).toDoubleVector();
                segment.fs = fs();
                segment.name = QStringLiteral("markersignal%1_stage%2").arg(s.name()).arg(i);
                out.push_back(std::move(segment));
            }
            before = after;
        }
    }
    return out;
}

void DaraveveVidaZod::exportmarkersignal()
{
    const std::vector<MarkerSegment> segments = getmarkersignal();
    if (segments.empty()) {
        // Nothing marked is said as such, not as an export that finished.
        notice(DaraveveVidaZodUi::translate("DaraveveVidaZod", "No stage is marked: nothing was exported."));
        return;
    }
    if (workfolder.isEmpty())
        workfolder = dialogs().getExistingDirectory(nullptr, QString(), QString());
    // Behind a busy dialog with Cancel: each file is flushed to the disk, so thousands of
    // marked stages took seconds, on a slow disk minutes, with the window frozen. A
    // Cancel ends the export before its next file, the files written kept whole.
    const QString folder = workfolder;
    std::size_t written = 0;
    const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Exporting the marked stages..."), true,
                                       [&](const std::atomic<bool> &stop) {
                                           for (const MarkerSegment &segment : segments) {
                                               if (stop.load())
                                                   return;
                                               stepreply::writeMatrixMat(QDir(folder).filePath(segment.name + QStringLiteral(".mat")),
                                                                         "f", segment.data, 1, segment.data.size());
                                               ++written;
                                           }
                                       });
    if (end == RunEnd::Cancelled && written < segments.size()) {
        statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The marked stage export was stopped. %1 file(s) were written.")
                                   .arg(written));
        return;
    }
    notice(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Export markersignal finished!"));
}

void DaraveveVidaZod::exportRTstate()
{
    const nanoporestore::SignalModel &m = model();
    const qint64 length = qint64(m.rawdata()->size());
    const double rate = fs();
    qint64 n = 0;
    for (const nanoporestore::SignalArray &s : m.values()) {
        const std::optional<frame::DataFrame> &table = s.signal();
        if (!table)
            continue;
        const qint64 number = n++;
        // A table without a "marker" column carries no marks, and the NaN a mark leaves in
        // the other rows of such a table is no mark: the NaN made the sum NaN and the
        // table wrote nothing, or, taken as true, an unmarked stage became a T state.
        if (!table->contains(frame::Scalar("marker")))
            continue;
        std::vector<double> marks = columnOf(*table, "marker");
        for (double &v : marks)
            if (std::isnan(v))
                v = 0;
        const double marked = std::accumulate(marks.begin(), marks.end(), 0.0);
        if (table->rows() <= 2 || !(marked > 0))
            continue;
        const std::vector<double> dwell = columnOf(*table, "Time");
        std::vector<double> bounds{columnOf(*table, "InitialTime")[0] / 1000};
        for (size_t j = 1; j < dwell.size(); ++j)
            bounds.push_back(bounds.back() + dwell[j] / 1000);
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
            const qint64 a = std::clamp<qint64>(qint64(std::trunc(bounds[k] * rate)) + 10, 0, length);
            const qint64 e = std::clamp<qint64>(qint64(std::trunc(bounds[k + 1] * rate)) - 10, 0, length);
            std::vector<double> rows;
            for (qint64 i = a; i < e; ++i) {
                rows.push_back(m.timeAt(i));
                rows.push_back(m.rawdata()->at(size_t(i)));
            }
            const QString name = QStringLiteral("%1state_sig%2_s%3.mat")
                                     .arg(marks[k + 1] != 0 ? QStringLiteral("T") : QStringLiteral("R"))
                                     .arg(number)
                                     .arg(k);
            stepreply::writeMatrixMat(QDir(workfolder).filePath(name), "d0", rows, rows.size() / 2, 2);
        }
    }
}

// ---- statistics of the marks ---------------------------------------------------------------------

MarkInfo DaraveveVidaZod::getOneSignalInfo(const frame::DataFrame &data)
{
    // A table without a "marker" column (k-means before any mark) carries no marks: it
    // made the sheet and the chart of every signal fail with "'marker'".
    const std::vector<double> marks = data.contains(frame::Scalar("marker")) ? columnOf(data, "marker") : std::vector<double>();
    const std::vector<double> time = columnOf(data, "Time");
    if (time.empty())
        throw KeyError(QStringLiteral("0"));
    MarkInfo info;
    const double t0 = time[0];
    double sum = 0;
    for (double v : marks)
        if (!std::isnan(v))
            sum += v;
    if (!(sum > 0)) {
        info.unmkSigTimeSum = t0;
        return info;
    }
    const size_t n = marks.size();
    if (n < 2)
        throw KeyError(QStringLiteral("1"));
    info.marked = true;
    info.num_mksignal = sum;
    for (size_t r = 0; r < n; ++r)
        if (marks[r] == 1) {
            info.timeratio.push_back(time[r] / t0);
            info.mkSigTimeSum += time[r];
        }
    double start = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (marks[i + 1] == 1)
            info.starttimeratio.push_back(start / t0);
        start += time[i + 1];
    }
    info.mkSigINstart = marks[1] == 1;
    info.mkSigINend = marks[n - 1] == 1;
    info.bothstrtandend = info.mkSigINend && info.mkSigINstart;
    info.unmkSigTimeSum = t0 - info.mkSigTimeSum;
    info.mkSigTimeratio = info.mkSigTimeSum / t0;
    return info;
}

std::unique_ptr<VlmArray> DaraveveVidaZod::createstaticssheet() const
{
    const nanoporestore::SignalModel &m = model();
    if (m.fitmode() != u"multistepsvlm" && m.fitmode() != u"manual")
        return nullptr;
    std::vector<std::int64_t> index;
    std::vector<double> count, timeSum, untimeSum, ratio;
    std::vector<frame::Scalar> inStart, inEnd, both;
    for (const nanoporestore::SignalArray &s : m.values()) {
        if (!s.signal())
            continue;
        const MarkInfo info = getOneSignalInfo(*s.signal());
        index.push_back(s.name());
        count.push_back(info.num_mksignal);
        inStart.emplace_back(info.mkSigINstart);
        inEnd.emplace_back(info.mkSigINend);
        both.emplace_back(info.bothstrtandend);
        timeSum.push_back(info.mkSigTimeSum);
        untimeSum.push_back(info.unmkSigTimeSum);
        ratio.push_back(info.mkSigTimeratio);
    }
    const QStringList letters = nanoporestore::iter_all_strings(8);
    const frame::DataFrame values = frame::DataFrame::fromColumns({
        {frame::Scalar(letters[0]), frame::ColumnInput(std::move(index))},
        {frame::Scalar(letters[1]), frame::ColumnInput(std::move(count))},
        {frame::Scalar(letters[2]), frame::ColumnInput(frame::Column::fromScalars(inStart, frame::DType::Bool))},
        {frame::Scalar(letters[3]), frame::ColumnInput(frame::Column::fromScalars(inEnd, frame::DType::Bool))},
        {frame::Scalar(letters[4]), frame::ColumnInput(frame::Column::fromScalars(both, frame::DType::Bool))},
        {frame::Scalar(letters[5]), frame::ColumnInput(std::move(timeSum))},
        {frame::Scalar(letters[6]), frame::ColumnInput(std::move(untimeSum))},
        {frame::Scalar(letters[7]), frame::ColumnInput(std::move(ratio))},
    });
    const QStringList names{"signalindex",    "num_mksignal", "mkSigINstart", "mkSigINend",
                            "bothstrtandend", "mkSigTimeSum", "unmkSigTimeSum", "mkSigTimeRatio"};
    const QStringList units{"", "", "", "", "", "ms", "ms", ""};
    const QStringList types = values.dtypes();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> header;
    for (qsizetype j = 0; j < 8; ++j)
        header.emplace_back(frame::Scalar(letters[j]),
                            frame::ColumnInput(QStringList{frame::NDArray::cutText(names[j], 20), QStringLiteral("None"), units[j],
                                                           frame::NDArray::cutText(types.value(j), 20)}));   // 20 code points
    auto sheet = std::make_unique<VlmArray>(values, frame::DataFrame::fromColumns(header));
    sheet->setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("customed")},
                              {QStringLiteral("fs"), fs()},
                              {QStringLiteral("filename"), QString()},
                              {QStringLiteral("Range"), List{Value(0), Value(-1)}},
                              {QStringLiteral("comments"), QStringLiteral("manual analysis result")}});
    return sheet;
}

void DaraveveVidaZod::statistics()
{
    const nanoporestore::SignalModel &m = model();
    if (workfolder.isEmpty())
        workfolder = dialogs().getExistingDirectory(nullptr, QString(), QString());
    std::map<double, double> signalsPerCount;
    for (const nanoporestore::SignalArray &s : m.values())
        if (s.signal())
            signalsPerCount[getOneSignalInfo(*s.signal()).num_mksignal] += 1;
    std::vector<double> x, height;
    for (const auto &[count, number] : signalsPerCount) {
        x.push_back(count);
        height.push_back(number);
    }
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(1, 1, 1);
    plot::BarContainer *bars = ax->bar(x, height);
    ax->set_xticks(x);
    QStringList labels;
    for (double h : height)
        labels << QString::number(h);
    ax->bar_label(bars, labels, Record{{QStringLiteral("padding"), 3}});
    fig.savefig(QDir(workfolder).filePath(QStringLiteral("mkNum.tif")), Record{{QStringLiteral("dpi"), 300}});
}

} // namespace velmora
