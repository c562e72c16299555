/*
 * Holds a sampled trace, a fit trace with as many rows and an ordered list of signals, each a
 * sample range with an optional result table, and does the reading, editing, saving and exporting
 * on them. A model starts from handed-over samples (initdata) or from a file (readModelFile, which
 * picks between two layouts). Windows around a signal are clamped to the trace, and edits,
 * analyses and exports cut their samples through them. The fit trace may share the trace's
 * storage, be made at its first reading or stay in compact columns; a write first gives it an
 * array of its own. The sampling rate must be set before the trace, because times are computed
 * from both.
 */
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include "core/atomicfile.h"
#include "core/matfile.h"
#include "core/errors.h"
#include "core/pyformat.h"
#include "core/versionorder.h"
#include "dsp/parallel.h"
#include "dsp/spectral.h"
#include "dsp/stop.h"
#include "frame/excel.h"
#include "frame/ndarray.h"
#include "frame/reshape.h"
#include "frame/stats.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "velmora/_version.h"
#include "zip/archive.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <matio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <thread>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace velmora::nanoporestore {

// ---- module constants ------------------------------------------------------------------

const QStringList &analysismodel()
{
    // The mode "manual", which initdata() gives a new model and colnames() treats apart, is not
    // one of these names. They are compared as text: resetsignal() tests for "singleStepAdept2",
    // so a changed spelling here must be changed there too.
    static const QStringList names{"singleStepOriginal", "singleStepReduced", "singleStepAdept2", "multistepsvlm",
                                   "IDMS",               "faradayStep",       "multistepKmeans",  "extremejump"};
    return names;
}

namespace {

// (name, unit) of the base columns; "I" stands for the current unit, "C" for the charge unit.
const std::vector<std::pair<const char *, const char *>> &baseColumns()
{
    // The order is part of the stored form. A result table saved without a "columns" attribute is
    // matched to these names by position, and typesFor() gives the last of them, marker, the type
    // bool. A column added or moved here therefore changes how such files are read.
    static const std::vector<std::pair<const char *, const char *>> cols{
        {"Baseline", "I"},    {"Baseline_std", "I"}, {"Current", "I"},    {"I_I0", ""},       {"DeltaI", "I"},
        {"DeltaI_I0", ""},    {"Time", "ms"},        {"Charge", "C"},     {"std", "I"},       {"InitialTime", "ms"},
        {"timediff", "ms"},   {"tau1", "ms"},        {"tau2", "ms"},      {"signalLabel", ""}, {"stageCount", ""},
        {"stageindex", ""},   {"marker", ""}};
    return cols;
}

// Turns the unit codes of the base columns into units: with "pA", Current gets "pA", Charge gets
// "pC", and Time keeps its "ms". The order of baseColumns() is kept.
std::vector<std::pair<QString, QString>> headFor(const QString &currentUnit)
{
    // The charge unit borrows its first letter from the current unit, so an empty unit cannot be
    // served. buildhtinfo() comes through here, and with it initdata() and readCommon(): both must
    // set the unit before they build the header.
    if (currentUnit.isEmpty())
        throw IndexError(QStringLiteral("string index out of range"));
    const QString charge = currentUnit.left(1) + u'C';
    std::vector<std::pair<QString, QString>> out;
    for (const auto &[name, u] : baseColumns()) {
        const QString code = QString::fromLatin1(u);
        out.emplace_back(QString::fromLatin1(name),
                         code == u"I" ? currentUnit : code == u"C" ? charge : code);
    }
    return out;
}

// The last column is the boolean marker and the others are numbers: for 17 columns this gives 16
// times "float64" and one "bool", for one column just "bool", for none an empty list.
QStringList typesFor(qsizetype n)
{
    QStringList t;
    for (qsizetype i = 0; i + 1 < n; ++i)
        t << QStringLiteral("float64");
    if (n > 0)
        t << QStringLiteral("bool");
    return t;
}

} // namespace

const QStringList &head()
{
    // Built at the first call and kept for the life of the program, so the reference handed out
    // stays valid. C++ makes the initialisation of a local static happen once, also when two
    // threads arrive together.
    static const QStringList names = [] {
        QStringList n;
        for (const auto &[name, u] : baseColumns())
            n << QString::fromLatin1(name);
        return n;
    }();
    return names;
}

// The units for currents in pA, whatever model is open. The units of a particular model come from
// its own basehead(), which uses the model's unit.
const QStringList &unit()
{
    static const QStringList units = [] {
        QStringList n;
        for (const auto &p : headFor(QStringLiteral("pA")))
            n << p.second;
        return n;
    }();
    return units;
}

const QStringList &dtype()
{
    static const QStringList t = typesFor(head().size());
    return t;
}

// Names columns as a spreadsheet does: 3 gives A, B, C. buildhtinfo() and readCommon() both label
// the header table this way, so the labels need not be stored in the file. A count of zero or less
// gives an empty list.
QStringList iter_all_strings(qint64 num)
{
    QStringList out;
    for (qint64 k = 0; k < num; ++k) {
        // Bijective base 26: 0 -> A, 25 -> Z, 26 -> AA.
        QString label;
        // Counting starts at one because this numbering has no digit for zero. For k = 27, v is
        // 28: one less is 27, the remainder 1 gives B and v becomes 1; one less is 0, which gives
        // A in front, and v ends at 0. The label is AB.
        qint64 v = k + 1;
        while (v > 0) {
            // The step down comes before the remainder is taken. Without it Z would not be reached
            // by 26, and the first two-letter label would not be AA.
            --v;
            label.prepend(QChar(u'A' + int(v % 26)));
            v /= 26;
        }
        out << label;
    }
    return out;
}

// ---- SignalArray ----------------------------------------------------------------------

SignalArray::SignalArray(std::shared_ptr<SignalRecord> datalist) : d_(std::move(datalist))
{
    // A null record is refused here once, so the other methods can follow d_ without a test. The
    // object is a handle: its copies refer to the same record, which is why resetsignal() can work
    // on a copy it got by value.
    if (!d_)
        throw TypeError(QStringLiteral("datalist must be a signal record"));
}

// Zero stands for "no result table", which is also the answer that makes no stage masks in
// stepslice(). Otherwise the count is taken from the row labelled 0, so a table must carry that
// row label.
double SignalArray::stepsize() const
{
    if (!d_->signal)
        return 0;
    const frame::DataFrame &t = *d_->signal;
    // Looked up first so that a table without the column is reported by the column's name.
    const qint64 col = t.columnPosition(frame::Scalar("stageCount"));
    if (col < 0)
        throw KeyError(QStringLiteral("'stageCount'"));
    return t.at(frame::Scalar(qint64(0)), frame::Scalar("stageCount")).toDouble();
}

// The order name, start, stop is the row layout of the stored signal table: saveTo() writes these
// three numbers one after another, and loadmodelv2() reads them back at i * 3, i * 3 + 1 and i * 3
// + 2.
std::array<qint64, 3> SignalArray::get_infotable() const { return {name(), startindex(), stopindex()}; }

// ---- SignalModel: fields and map ------------------------------------------------------

SignalModel::SignalModel() : version(get_versions())
{
    // The key must exist from the start: fetchdatainfo() throws for a model without it. The
    // defaults set here are the same ones writeCommon() writes for a key that is missing.
    attrinfo.insert(QStringLiteral("filename"), QString());
    attrinfo.insert(QStringLiteral("comments"), QString());
    attrinfo.insert(QStringLiteral("Range"), List{Value(0), Value(-1)});
}

// Sample times are not stored. The length, the time of the last sample and the step are worked out
// here from the rate of this moment, and timeAt() computes from them. With 10001 samples at 1000
// Hz the last time is 10 s and the step 0.001 s.
void SignalModel::setRawdata(NdArray data)
{
    rawdata_ = std::move(data);
    if (!fs_)
        throw TypeError(QStringLiteral("the sampling rate must be set before the trace"));
    const qint64 n = qint64(rawdata_->size());
    timeCount_ = n;
    timeLast_ = n > 0 ? double(n - 1) / *fs_ : 0.0;
    // A single sample has no step, and n - 1 would be a division by zero; step and last time are
    // then both 0.
    timeStep_ = n > 1 ? timeLast_ / double(n - 1) : 0.0;
}

double SignalModel::timeAt(qint64 k) const
{
    // The last sample gets the stored end time rather than k times the step, whose rounding could
    // miss it by a last bit. NumPy's linspace pins its end point in the same way.
    if (k == timeCount_ - 1)
        return timeLast_;
    return double(k) * timeStep_;
}

// Times of the samples from start up to but not including stop. Both ends are brought into the
// trace: of 100 samples, -5 to 120 gives the times of 0 to 99.
std::vector<double> SignalModel::rawtime(qint64 start, qint64 stop) const
{
    start = std::clamp<qint64>(start, 0, timeCount_);
    // Clamped from the start already corrected, not from 0: a stop before the start becomes an
    // empty range, and the size computed below cannot go negative.
    stop = std::clamp<qint64>(stop, start, timeCount_);
    std::vector<double> t(size_t(stop - start));
    for (qint64 k = start; k < stop; ++k)
        t[size_t(k - start)] = timeAt(k);
    return t;
}

bool SignalModel::contains(const QString &key) const { return positions_.contains(key); }

// positions_ gives the place of a key in entries_, so a lookup does not walk the list. What comes
// back is a handle on the stored record, not a copy of its data.
SignalArray SignalModel::at(const QString &key) const
{
    const auto it = positions_.constFind(key);
    if (it == positions_.cend())
        throw KeyError(pyQuote(key));
    return entries_[*it].second;
}

// A key that exists keeps its place in the order and only its signal is exchanged; a new key goes
// to the end. The order matters beyond display: addsignal() numbers from the last entry, and files
// and exports follow it.
void SignalModel::set(const QString &key, SignalArray value)
{
    const auto it = positions_.constFind(key);
    if (it != positions_.cend()) {
        entries_[*it].second = std::move(value);
        return;
    }
    // The position is noted before the entry is appended, while the size of the list is still the
    // index the new entry will get. The other way round each position would be one too high.
    positions_.insert(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
}

SignalArray SignalModel::pop(const QString &key)
{
    const auto it = positions_.constFind(key);
    if (it == positions_.cend())
        throw KeyError(pyQuote(key));
    // Copied out of the map, since reindex() clears it below. Every entry behind the removed one
    // moves up by one place, so the positions held until now are wrong and have to be built anew.
    const size_t at = *it;
    SignalArray v = entries_[at].second;
    entries_.erase(entries_.begin() + std::ptrdiff_t(at));
    reindex();
    return v;
}

// Restores the rule the lookups depend on: for each i, positions_ maps the key of entries_[i] to
// i. It must run after any change that moves entries.
void SignalModel::reindex()
{
    positions_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        positions_.insert(entries_[i].first, i);
}

// By place in the order, counted from 0. A negative index is refused; it does not count from the
// end as it would in Python.
const QString &SignalModel::keyAt(qint64 i) const
{
    if (i < 0 || i >= qint64(entries_.size()))
        throw IndexError(QStringLiteral("list index out of range"));
    return entries_[size_t(i)].first;
}

QStringList SignalModel::datalist() const
{
    QStringList keys;
    for (const auto &e : entries_)
        keys << e.first;
    return keys;
}

std::vector<SignalArray> SignalModel::values() const
{
    std::vector<SignalArray> v;
    for (const auto &e : entries_)
        v.push_back(e.second);
    return v;
}

// ---- reading --------------------------------------------------------------------------

std::pair<std::vector<double>, NdArray> SignalModel::readrawdata() const
{
    return {rawtime(0, timeCount_), rawdata_ ? *rawdata_ : NdArray()};
}

// Asking for the fit trace here makes one that is still to be made, on the calling thread, and
// turns a compact one into a whole array. fitColumn() reads a single column without that cost.
std::pair<std::vector<double>, NdArray> SignalModel::readfitdata() const
{
    const std::optional<NdArray> &fit = fitdata();
    return {rawtime(0, timeCount_), fit ? *fit : NdArray()};
}

// This throws when there is no trace, and window() calls it. The methods that take a window first
// can therefore use rawdata_ afterwards without a test of their own; keep that order when changing
// them.
qint64 SignalModel::datasize() const
{
    if (!rawdata_)
        throw TypeError(QStringLiteral("the model holds no trace"));
    return qint64(rawdata_->size());
}

QString SignalModel::dataduration() const
{
    const qint64 n = datasize();
    if (!fs_ || *fs_ == 0)
        throw ValueError(QStringLiteral("division by zero"));
    // Below one second the text is in milliseconds: 500 samples at 1000 Hz read "500.00 ms", 1500
    // read "1.50 s", and exactly 1000 read "1.00 s".
    const double d = double(n) / *fs_;
    if (d < 1)
        return formatPyFixed(d * 1000, 2) + QStringLiteral(" ms");
    return formatPyFixed(d, 2) + QStringLiteral(" s");
}

// currentindex_ holds a key, not a position. Both failures come out as a KeyError: no signal
// chosen, and a chosen key that the model no longer holds.
SignalArray SignalModel::currentsignal() const
{
    if (!currentindex_)
        throw KeyError(QStringLiteral("None"));
    return at(*currentindex_);
}

std::optional<frame::DataFrame> SignalModel::currentTable() const { return currentsignal().signal(); }

// The signal's range widened by baseindex samples on both sides and cut to the trace. With a
// margin of 100 and a trace of 1000 samples, a signal from 50 to 300 gives 0 to 400, and one from
// 800 to 950 gives 700 to 1000.
Window SignalModel::window(qint64 s_index, qint64 end_index) const
{
    const qint64 n = datasize();
    Window w;
    w.start = std::clamp<qint64>(s_index - baseindex, 0, n);
    // The lower limit is the start just computed, so a reversed range gives an empty window
    // instead of one of negative size.
    w.stop = std::clamp<qint64>(end_index + baseindex, w.start, n);
    return w;
}

Window SignalModel::currentWindow() const
{
    const SignalArray s = currentsignal();
    return window(s.startindex(), s.stopindex());
}

NdArray SignalModel::currentrawdata() const
{
    const Window w = currentWindow();
    return rawdata_->slice(w.start, w.stop);
}

std::vector<double> SignalModel::currentrawtime() const
{
    const Window w = currentWindow();
    return rawtime(w.start, w.stop);
}

NdArray SignalModel::currentfitdata() const
{
    const Window w = currentWindow();
    const std::optional<NdArray> &fit = fitdata();
    if (!fit)
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    // slice() counts rows, so a fit trace of two columns gives both columns of the window.
    // fitColumn() is the way to one of them.
    return fit->slice(w.start, w.stop);
}

namespace {

// ValueError unless values (one value fills) can be written into n elements.
void checkBroadcast(qint64 n, std::span<const double> values)
{
    // The NumPy rule for one dimension: a single value fills any number of elements, also none,
    // and otherwise the counts must agree exactly. Nothing is cut short or repeated.
    if (values.size() != 1 && qint64(values.size()) != n)
        throw ValueError(QStringLiteral("could not broadcast input array from shape (%1,) into shape (%2,)")
                             .arg(values.size())
                             .arg(n));
}

// Writes values (one value fills) into rows [start, stop) of a 1-D array of any number
// type, or into column `column` of those rows of a 2-D one. The rows of a fit trace of two
// columns lie two values apart: written as a flat stretch, a window landed on rows half its
// place and on both columns.
void writeInto(NdArray &target, qint64 start, qint64 stop, std::span<const double> values, std::size_t column = 0)
{
    // The rows are not checked against the array here. Callers clamp start and stop first; only
    // the count of values and the column are tested.
    const qint64 n = stop - start;
    checkBroadcast(n, values);
    const std::size_t cols = target.ndim() == 2 ? target.shape()[1] : 1;
    if (column >= cols)
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 1 with size %2").arg(column).arg(cols));
    // visitDType() passes a pointer whose type names the element type. Only that type is used, the
    // pointer itself is not followed.
    visitDType(target.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // Steps to the first element to write, counted in values, not rows. For two columns, start
        // 10 and column 1 this is value 21, and the loop then goes on to 23, 25 and so on, leaving
        // column 0 untouched.
        T *p = target.mutableData<T>() + std::size_t(start) * cols + column;
        // The values are converted to the element type of the target, so an integer fit trace
        // drops the fraction: 2.7 is stored as 2.
        for (qint64 i = 0; i < n; ++i)
            p[std::size_t(i) * cols] = static_cast<T>(values.size() == 1 ? values[0] : values[size_t(i)]);
    });
}

} // namespace

// The values cover the whole current window with its margins, not just the signal between its
// start and stop index, unless a single value is given to fill it.
void SignalModel::setCurrentfitdata(std::span<const double> values, std::size_t column)
{
    const Window w = currentWindow();
    if (!fitdata())
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    // This has to come before writableFitdata(), which may copy the entire trace to give the fit
    // its own storage.
    checkBroadcast(w.size(), values);   // a refused write copies nothing
    writeInto(writableFitdata(), w.start, w.stop, values, column);
}

// Sets one value over a range of rows given in trace positions, without regard to the current
// signal. The range is cut to the fit trace's own rows, so one that lies outside writes nothing.
void SignalModel::setFitRows(qint64 start, qint64 stop, double value, std::size_t column)
{
    if (!fitdata())
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    NdArray &fit = writableFitdata();
    const qint64 n = qint64(fit.ndim() ? fit.shape()[0] : 0);
    start = std::clamp<qint64>(start, 0, n);
    stop = std::clamp<qint64>(stop, start, n);
    writeInto(fit, start, stop, std::span<const double>(&value, 1), column);
}

// Start and stop of the current signal with its margins. Only the lower end is held inside the
// trace; the upper one may lie past the last sample. window() gives the pair cut at both ends.
std::array<qint64, 2> SignalModel::sliceindex() const
{
    const SignalArray s = currentsignal();
    return {std::max<qint64>(0, s.startindex() - baseindex), s.stopindex() + baseindex};
}

NdArray SignalModel::getrawdata(qint64 s_index, qint64 end_index) const
{
    const Window w = window(s_index, end_index);
    return rawdata_->slice(w.start, w.stop);
}

std::vector<double> SignalModel::getrawtime(qint64 s_index, qint64 end_index) const
{
    const Window w = window(s_index, end_index);
    return rawtime(w.start, w.stop);
}

NdArray SignalModel::getfitdata(qint64 s_index, qint64 end_index) const
{
    const Window w = window(s_index, end_index);
    const std::optional<NdArray> &fit = fitdata();
    if (!fit)
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    return fit->slice(w.start, w.stop);
}

SignalModel::SignalWindows SignalModel::readsignal(const QString &name) const
{
    const SignalArray s = at(name);
    SignalWindows out;
    out.rawdata = getrawdata(s.startindex(), s.stopindex());
    out.rawtime = getrawtime(s.startindex(), s.stopindex());
    // A signal without a result table leaves the fit data and the table unset, and the fit trace
    // is not asked for, so one that is made late is not made for it.
    if (s.signal()) {
        out.fitdata = getfitdata(s.startindex(), s.stopindex());
        out.fitresult = s.signal();
    }
    return out;
}

// Each mask has one entry per sample of the current window, not of the trace. The first marks the
// stretch before the event, the following ones its stages in order. A signal without a table gives
// no value rather than an empty list.
std::optional<std::vector<std::vector<std::uint8_t>>> SignalModel::stepslice() const
{
    const std::optional<frame::DataFrame> table = currentTable();
    if (!table)
        return std::nullopt;
    if (!fs_ || *fs_ == 0)
        throw ValueError(QStringLiteral("division by zero"));
    const std::vector<double> t = currentrawtime();
    const frame::Scalar row0(qint64(0));
    // The table keeps its times in milliseconds while the trace's times are in seconds, hence the
    // division here and for the durations below.
    const double inittime = table->at(row0, frame::Scalar("InitialTime")).toDouble() / 1000.0;
    std::vector<std::vector<std::uint8_t>> masks;
    auto mask = [&](double lo, double hi) {
        std::vector<std::uint8_t> m(t.size());
        // Open on the left and closed on the right, so that a sample exactly on the border between
        // two stages belongs to the earlier one and to no other.
        for (size_t i = 0; i < t.size(); ++i)
            m[i] = lo < t[i] && t[i] <= hi;
        return m;
    };
    // 100 / fs is the time 100 samples take, so this marks about the last 100 samples up to the
    // initial time. At 100 kHz that is 1 ms.
    masks.push_back(mask(inittime - 100.0 / *fs_, inittime));
    const double steps = currentsignal().stepsize();
    if (steps == 1) {
        const double d = table->at(row0, frame::Scalar("Time")).toDouble() / 1000.0;
        masks.push_back(mask(inittime, inittime + d));
    } else if (steps > 1) {
        const std::vector<double> times = (*table)[frame::Scalar("Time")].column()->toDoubles();
        double lo = 0;
        // Starts at row 1: in a table of several stages row 0 does not give a stage of its own.
        // With times of 9, 2 and 3 ms the masks run from 0 to 2 ms and from 2 to 5 ms after the
        // initial time.
        for (size_t k = 1; k < times.size(); ++k) {
            const double hi = lo + times[k] / 1000.0;
            masks.push_back(mask(inittime + lo, inittime + hi));
            // The end of one stage is carried over as the very same number, so rounding opens no
            // gap between neighbours and lets them share no sample.
            lo = hi;
        }
    }
    return masks;
}

// ---- editing --------------------------------------------------------------------------

QString SignalModel::addsignal(std::shared_ptr<SignalRecord> newsig)
{
    SignalArray sig(std::move(newsig));
    QString key = QStringLiteral("signal0");
    if (!entries_.empty()) {
        // The new number follows the key at the end of the list, which need not be the highest one
        // in it. The six letters of "signal" are skipped, so "signal12" gives 12.
        const QString last = entries_.back().first;
        bool ok = false;
        const qint64 n = last.mid(6).toLongLong(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(last.mid(6))));
        // The number after the last key's, or the next one free: a derived key never
        // replaces a signal the model holds.
        qint64 next = n + 1;
        // With the keys signal6 and signal5 in this order, the number after the last is 6, which
        // is taken, and the new signal becomes signal7.
        while (contains(QStringLiteral("signal%1").arg(next)))
            ++next;
        // Record and key must carry the same number: the current file layout stores only the
        // record's number, and loadmodelv2() builds the key from it again.
        sig.setName(next);
        key = QStringLiteral("signal%1").arg(next);
    }
    set(key, sig);
    return key;
}

// The current key is not moved on to another signal. Until the caller sets a new one,
// currentsignal() and what builds on it throw a KeyError.
bool SignalModel::deletesignal()
{
    if (!currentindex_)
        throw KeyError(QStringLiteral("None"));
    pop(*currentindex_);
    return true;
}

// Puts the trace's own samples back into the fit of the current window and drops the result table.
// The mode tested first is left untouched and answered with no value, which callers can tell from
// true.
std::optional<bool> SignalModel::resetsignal()
{
    if (fitmode_ == u"singleStepAdept2")
        return std::nullopt;
    SignalArray s = currentsignal();
    // A fit trace that is still the trace itself holds the samples there already.
    if (fitdata() && !fitIsTrace()) {
        // Copied out before the write. The values are the window's samples, margins included,
        // which is the count setCurrentfitdata() expects; they go into column 0.
        const std::vector<double> raw = currentrawdata().toDoubleVector();
        setCurrentfitdata(raw);
        // The k-means level numbers of a two-column fit trace go back to -1, the number of
        // the samples outside every event: the reset signal's points are drawn in one
        // colour again, not in the clusters of the results it no longer has.
        if (fitColumnCount() == 2) {
            const Window w = currentWindow();
            writeInto(writableFitdata(), w.start, w.stop, std::vector<double>{-1.0}, 1);
        }
    }
    // Reaches the signal in the model although s was returned by value, because both hold the same
    // record.
    s.setSignal(std::nullopt);
    return true;
}

// The signals stay with their ranges; only their tables and the fitted samples go. resetfitdata()
// throws when there is no trace, after the tables have been dropped.
void SignalModel::resetyallsignal()
{
    for (auto &e : entries_)
        e.second.setSignal(std::nullopt);
    resetfitdata();
}

namespace {

// An independent copy of a trace. A long float64 trace (what the sampled-signal window
// hands over) is copied on all cores into pages faulted in on the worker threads: a
// trace of 10^8 samples is copied in a fraction of the time one thread needs.
NdArray copyTrace(const NdArray &trace)
{
    // About a million samples, 8 MiB of doubles. Shorter traces, other number types and arrays of
    // two columns take the plain copy.
    constexpr size_t kParallel = size_t(1) << 20;
    if (trace.dtype() != DType::Float64 || trace.ndim() != 1 || trace.size() < kParallel)
        return trace.copy();
    std::vector<double> out = dsp::newArray(trace.size());
    const double *src = trace.data<double>();
    // Each call gets a stretch [a, b) of its own, so the workers write to separate parts of the
    // buffer and need no lock.
    dsp::parallelFor(trace.size(), kParallel, [&](size_t a, size_t b) {
        std::memcpy(out.data() + a, src + a, (b - a) * sizeof(double));
    });
    return NdArray::fromVector(std::move(out));
}

} // namespace

// The array object is copied, not its samples. From here on a write must go through
// writableFitdata(), which sees the read-only mark and makes the copy first; writing in any other
// way would reach for the trace's own samples.
void SignalModel::resetfitdata()
{
    if (!rawdata_)
        throw TypeError(QStringLiteral("the model holds no trace to copy"));
    // The fit trace starts as the trace's own samples, shared and made read-only; it gets
    // samples of its own at its first write (writableFitdata). Until a hand edit or a run's
    // result the trace is held once, not twice: it used to be copied here whole, which
    // doubled the memory of every toolbox from the moment it opened.
    NdArray fit = *rawdata_;
    if (!fit.isReadOnly())
        fit.freeze();
    setFitdata(std::move(fit));
}

namespace {
// Rows [first, first + count) of a compact fit trace, both columns side by side, into
// rows (2 * count values), made on all cores.
void interleaveFitColumns(const FitColumns &columns, std::size_t first, std::size_t count, double *rows)
{
    // Works in stretches of at least 65536 rows where there are that many. Each needs only a small
    // buffer for one column, so the extra memory depends on the stretches in work, not on the
    // length of the trace.
    dsp::parallelFor(count, std::size_t(1) << 16, [&](std::size_t a, std::size_t b) {
        std::vector<double> column(b - a);
        for (std::size_t c = 0; c < 2; ++c) {
            columns.readColumn(c, first + a, b - a, column.data());
            // Both rows and the loop count from the first row asked for, not from the start of the
            // trace. Row 3 of the block puts its two values at places 6 and 7.
            for (std::size_t i = a; i < b; ++i)
                rows[2 * i + c] = column[i - a];
        }
    });
}
} // namespace

// The whole N x 2 array, row by row: 16 bytes a row, so 10^8 rows take 1.6 GB. Code that needs one
// column or a block reads the compact form instead.
NdArray wholeFitColumns(const FitColumns &columns)
{
    const std::size_t n = columns.rows();
    std::vector<double> rows = dsp::newArray(2 * n);
    interleaveFitColumns(columns, 0, n, rows.data());
    return NdArray::fromVector(std::move(rows), {n, 2});
}

// One of the two functions is set, depending on the constructor, and makeColumns_ decides the way
// taken later: without it get() makes the array directly, with it the columns come first and the
// array is built from them only if someone asks.
LaterFitdata::LaterFitdata(std::function<NdArray()> make) : make_(std::move(make)) {}

LaterFitdata::LaterFitdata(std::function<std::shared_ptr<const FitColumns>()> makeColumns)
    : makeColumns_(std::move(makeColumns))
{
}

const std::optional<NdArray> &LaterFitdata::get()
{
    // The quick way without the lock. The acquire here pairs with the release store made after
    // fit_ was filled, so a thread that sees the flag also sees the array. In the compact form the
    // flag speaks of the columns, not of fit_, and cannot be used for this.
    if (!makeColumns_ && made_.load(std::memory_order_acquire))
        return fit_;
    // Threads that ask at the same time wait here, and the first one does the work for the others.
    // The test is made again under the lock because another thread may have finished meanwhile.
    const std::lock_guard lock(mutex_);
    if (makeColumns_) {
        if (!fit_)
            fit_ = wholeFitColumns(*columnsLocked());
    } else if (!made_.load(std::memory_order_relaxed)) {
        // If the function throws, the flag stays false and the lock is let go, so the next call
        // tries again.
        fit_ = make_();
        made_.store(true, std::memory_order_release);
    }
    // The reference outlives the lock. It holds until release() empties fit_, so it must not be
    // kept across a call that may write to the fit trace.
    return fit_;
}

// The caller must hold mutex_. get() uses this instead of columns(), which would try to take the
// same lock a second time.
std::shared_ptr<const FitColumns> LaterFitdata::columnsLocked()
{
    if (!columns_) {
        columns_ = makeColumns_();
        made_.store(true, std::memory_order_release);
    }
    return columns_;
}

std::shared_ptr<const FitColumns> LaterFitdata::columns()
{
    // Null is the answer for a fit that has no compact form; fitColumn() and writeCommon() read it
    // as the sign to use the array.
    if (!makeColumns_)
        return nullptr;
    const std::lock_guard lock(mutex_);
    return columnsLocked();
}

void LaterFitdata::release()
{
    // Takes back what was made but keeps the function that made it. Columns already handed out
    // live on through their shared pointer; references returned by get() do not.
    const std::lock_guard lock(mutex_);
    made_.store(false, std::memory_order_release);
    fit_.reset();
    columns_.reset();
}

// Although const, this may do the work of making the fit trace and block the caller until it is
// done. Take the reference again after any write: writableFitdata() can replace the array behind
// it.
const std::optional<NdArray> &SignalModel::fitdata() const
{
    return laterFit_ ? laterFit_->get() : fitdata_;
}

std::shared_ptr<const FitColumns> SignalModel::compactFitdata() const
{
    return laterFit_ ? laterFit_->columns() : nullptr;
}

// 0 means no fit trace, 1 a plain curve. The compact form has two columns by definition and is
// answered without making anything; a late fit of the other kind is made to find out.
std::size_t SignalModel::fitColumnCount() const
{
    if (laterFit_ && laterFit_->isCompact())
        return 2;
    const std::optional<NdArray> &fit = fitdata();
    return !fit ? 0 : fit->ndim() == 2 ? fit->shape()[1] : 1;
}

namespace {
// A column the fit trace does not have is refused: read past the last column, the rows of
// an N x 2 array came from the wrong offset, and a compact one gave its last column again.
void checkFitColumn(std::size_t column, std::size_t columns)
{
    if (column >= columns)
        throw IndexError(QStringLiteral("the fit trace has no column %1: it has %2 column(s)").arg(column).arg(columns));
}
} // namespace

// Gives one column of the rows from start to stop, in trace positions, from whichever form the fit
// has. The range is cut to the rows there are. The pointer taken first keeps the compact columns
// alive while they are read.
std::vector<double> SignalModel::fitColumn(qint64 start, qint64 stop, std::size_t column) const
{
    const std::shared_ptr<const FitColumns> columns = compactFitdata();
    // With compact columns the reference is bound to fitdata_ only to have something to refer to.
    // Calling fitdata() there would build the whole array, which this method exists to avoid.
    const std::optional<NdArray> &fit = columns ? fitdata_ : fitdata();
    if (!columns && !fit)
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    const qint64 n = qint64(columns ? columns->rows() : fit->ndim() ? fit->shape()[0] : 0);
    start = std::clamp<qint64>(start, 0, n);
    stop = std::clamp<qint64>(stop, start, n);
    if (!columns)
        return arrayFitColumn(*fit, start, stop, column);
    checkFitColumn(column, 2);
    std::vector<double> out(std::size_t(stop - start));
    // Reads straight from the columns into the result, so a window costs only its own length.
    columns->readColumn(column, std::size_t(start), out.size(), out.data());
    return out;
}

// The range a to b must lie inside the array, as fitColumn() sees to. Three cases follow: doubles
// in columns are picked in place, a one-dimensional array is converted as it is, and other types
// are converted first and then picked.
std::vector<double> arrayFitColumn(const NdArray &fit, qint64 a, qint64 b, std::size_t c)
{
    const size_t cols = fit.ndim() < 2 ? 1 : fit.shape()[1];
    checkFitColumn(c, cols);
    const NdArray rows = fit.slice(a, b);
    if (fit.ndim() == 2 && rows.dtype() == DType::Float64) {
        // Read in place: a copy of all the columns first held, for the whole trace drawn,
        // twice the trace beside the column.
        const double *p = rows.data<double>();
        std::vector<double> out(rows.shape()[0]);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = p[i * cols + c];
        return out;
    }
    // Not const: a column of its own is handed back as it is (a constant one was copied
    // once more, the undo of a hand edit over a long window paying for it twice).
    std::vector<double> flat = rows.toDoubleVector();
    if (fit.ndim() < 2)
        return flat;
    std::vector<double> out;
    out.reserve(flat.size() / std::max<size_t>(cols, 1));
    // The values lie row by row, so a column is every cols-th value: from a0, b0, a1, b1 column 1
    // takes b0 and b1.
    for (size_t i = c; i < flat.size(); i += cols)
        out.push_back(flat[i]);
    return out;
}

// Shared storage alone is not enough: a part of the trace, or another reading of its bytes, would
// share it too. Place, shape and type must agree as well. A late fit counts as different without
// being made, so the test stays cheap.
bool SignalModel::fitIsTrace() const
{
    return !laterFit_ && fitdata_ && rawdata_ && fitdata_->sharesStorageWith(*rawdata_) && fitdata_->rawData() == rawdata_->rawData() &&
           fitdata_->shape() == rawdata_->shape() && fitdata_->dtype() == rawdata_->dtype();
}

// The one way to an array that may be written. There must be a fit trace; the callers test that
// first. Afterwards the model holds its fit as a plain array of its own, and references got from
// fitdata() before may be gone.
NdArray &SignalModel::writableFitdata()
{
    if (laterFit_) {
        // Made now if no reader has made it yet; the array made is the model's own, and
        // the compact form it may have been made from goes.
        fitdata_ = laterFit_->get();
        laterFit_->release();
        laterFit_.reset();
    }
    if (fitdata_->isReadOnly()) {
        // The copy is complete and checkSource() has passed before the old array is replaced. If
        // either throws, the model keeps the fit trace it had.
        NdArray own = copyTrace(*fitdata_);
        fitdata_->checkSource();
        fitdata_ = std::move(own);
    }
    return *fitdata_;
}

// The range is cut first and the count is compared afterwards. Ten values for rows 95 to 105 of a
// trace of 100 are therefore refused, since only five rows remain; a single value would fill those
// five.
void SignalModel::updatefitdata(qint64 start, qint64 stop, std::span<const double> newfits, std::size_t column)
{
    if (!fitdata())
        throw TypeError(QStringLiteral("the model holds no fit trace"));
    const qint64 n = qint64(fitdata()->ndim() ? fitdata()->shape()[0] : 0);
    start = std::clamp<qint64>(start, 0, n);
    stop = std::clamp<qint64>(stop, start, n);
    checkBroadcast(stop - start, newfits);   // a refused write copies nothing
    writeInto(writableFitdata(), start, stop, newfits, column);
}

// ---- header table ---------------------------------------------------------------------

std::vector<std::pair<QString, QString>> SignalModel::basehead() const { return headFor(unit); }

// Names and types are made from the base columns and the model's unit; loadmodelv2() falls back on
// these names for a file that stores none.
std::pair<QStringList, QStringList> SignalModel::infohead() const
{
    QStringList names;
    for (const auto &p : basehead())
        names << p.first;
    return {names, typesFor(names.size())};
}

// One column of text per result column, with four rows: name, the word None, unit and type.
// colnames() reads row 0, and readCommon() refuses a stored header with another number of rows.
// With 17 base columns the labels run from A to Q.
frame::DataFrame SignalModel::buildhtinfo() const
{
    const auto h = basehead();
    const QStringList types = typesFor(qsizetype(h.size()));
    const QStringList labels = iter_all_strings(qint64(h.size()));
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (size_t i = 0; i < h.size(); ++i)
        cols.emplace_back(frame::Scalar(labels[qsizetype(i)]),
                          frame::ColumnInput(QStringList{frame::NDArray::cutText(h[i].first, 20), QStringLiteral("None"),
                                                         frame::NDArray::cutText(h[i].second, 20),
                                                         frame::NDArray::cutText(types[qsizetype(i)], 20)}));   // 20 code points
    return frame::DataFrame::fromColumns(cols);
}

QStringList SignalModel::colnames() const
{
    // In manual mode the fixed base columns are the answer and the header table is not looked at.
    // For other modes the names are what row 0 of the header says, so it must have been set.
    if (fitmode_ == u"manual")
        return head();
    if (!htinfo || htinfo->rows() < 1)
        throw TypeError(QStringLiteral("the model holds no header table"));
    QStringList names;
    for (qint64 j = 0; j < htinfo->cols(); ++j)
        names << htinfo->iat(0, j).toText();
    return names;
}

// A rate or analysis record that is not set goes in as a null value, so the keys are there in
// either case. The file name is the one from attrinfo, not the member filename.
Record SignalModel::fetchdatainfo() const
{
    Record r;
    r.insert(QStringLiteral("fs"), fs_ ? Value(*fs_) : Value());
    r.insert(QStringLiteral("fitmode"), fitmode_);
    r.insert(QStringLiteral("fitparm"), fitparm_ ? Value(*fitparm_) : Value());
    if (!attrinfo.contains(QStringLiteral("filename")))
        throw KeyError(QStringLiteral("'filename'"));
    r.insert(QStringLiteral("filename"), attrinfo.at(QStringLiteral("filename")));
    return r;
}

// ---- result assembly ------------------------------------------------------------------

frame::DataFrame SignalModel::builtresult() const
{
    // The tables are joined in the order of the signals, and signals without one are passed over.
    // saveTo() counts on that order when it writes which signal each row belongs to. Callers look
    // at resultsize() first to avoid joining nothing.
    std::vector<frame::DataFrame> tables;
    for (const auto &e : entries_)
        if (e.second.signal())
            tables.push_back(*e.second.signal());
    return frame::concat(tables, true);
}

// Counts the signals that have a table, not the rows of the tables.
qint64 SignalModel::resultsize() const
{
    return std::count_if(entries_.begin(), entries_.end(), [](const auto &e) { return bool(e.second.signal()); });
}

frame::DataFrame SignalModel::buildinfotable() const
{
    std::vector<std::int64_t> name, start, stop;
    for (const auto &e : entries_) {
        const auto row = e.second.get_infotable();
        name.push_back(row[0]);
        start.push_back(row[1]);
        stop.push_back(row[2]);
    }
    return frame::DataFrame::fromColumns({{frame::Scalar("name"), frame::ColumnInput(std::move(name))},
                                          {frame::Scalar("startindex"), frame::ColumnInput(std::move(start))},
                                          {frame::Scalar("stopindex"), frame::ColumnInput(std::move(stop))}});
}

// ---- model file -----------------------------------------------------------------------

namespace {

// Types without a counterpart, such as text, end in the error below. Its text leaves out where the
// data came from, and readTrace() replaces it with one that names the path.
DType fromH5(h5::DType t)
{
    switch (t) {
    case h5::DType::Float32: return DType::Float32;
    case h5::DType::Float64: return DType::Float64;
    case h5::DType::Int8: return DType::Int8;
    case h5::DType::Int16: return DType::Int16;
    case h5::DType::Int32: return DType::Int32;
    case h5::DType::Int64: return DType::Int64;
    case h5::DType::UInt8: return DType::UInt8;
    case h5::DType::UInt16: return DType::UInt16;
    case h5::DType::UInt32: return DType::UInt32;
    case h5::DType::UInt64: return DType::UInt64;
    default: break;
    }
    throw FormatError(QStringLiteral("holds no numbers"));
}

// The array is written in one dimension whatever its shape. A fit trace of two columns thus
// becomes twice as long as the trace, and readCommon() knows it again by exactly that.
void writeTrace(const h5::Group &group, const QString &name, const NdArray &a)
{
    // Booleans are stored as doubles, since fromH5() reads no boolean type back. The branch below
    // leaves bool out at compile time for the same reason.
    if (a.dtype() == DType::Bool) {
        const std::vector<double> v = a.toDoubleVector();
        group.createArray(name, v);
        return;
    }
    visitDType(a.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (!std::is_same_v<T, bool>)
            group.createArray(name, a.data<T>(), h5::Shape{a.size()});
    });
}

// A compact fit trace as writeTrace writes its N x 2 array (the 2N values in one
// dimension, row by row), made and written a block of rows at a time.
void writeFitColumns(const h5::Group &group, const QString &name, const FitColumns &columns)
{
    const std::size_t n = columns.rows();
    // The size is known and fixed, so the dataset is created at its full length and then filled
    // block by block. The storage is contiguous, unlike that given by the filters of the group.
    const h5::Dataset d = group.createDataset(name, h5::DType::Float64, h5::Shape{2 * n}, h5::Storage::contiguous());
    // A block is 2^20 rows, 16 MiB for both columns. A fit of 2,500,000 rows goes out in blocks of
    // 1,048,576, 1,048,576 and 402,848 rows.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::vector<double> rows(2 * std::min(n, kBlock));
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t count = std::min(kBlock, n - first);
        interleaveFitColumns(columns, first, count, rows.data());
        // Offsets and lengths are in values, two per row: the second block starts at value
        // 2,097,152.
        d.writeSlice(h5::Shape{2 * first}, h5::Shape{2 * count}, rows.data());
    }
}

// Reads a stored trace in the number type it has in the file, without turning it into doubles.
// Only a single dimension is taken; readCommon() puts the two columns of a fit back together.
NdArray readTrace(const h5::File &hf, const QString &path)
{
    const h5::Dataset d = hf.dataset(path);
    const h5::Shape shape = d.shape();
    if (shape.size() != 1)
        throw FormatError(QStringLiteral("%1 is not a one-dimensional array").arg(path));
    DType t;
    try {
        t = fromH5(d.dtype());
    } catch (const FormatError &) {
        throw FormatError(QStringLiteral("%1 holds no numbers").arg(path));
    }
    NdArray a(t, {size_t(shape[0])});
    visitDType(t, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (!std::is_same_v<T, bool>)
            d.read(a.mutableData<T>(), a.size());
    });
    return a;
}

// The values of a table, all columns as doubles, row-major.
std::vector<double> tableValues(const frame::DataFrame &t)
{
    const qint64 rows = t.rows(), cols = t.cols();
    // Row i and column j go to i * cols + j, the order the HDF5, MATLAB and NumPy writers here
    // expect. Booleans become 0 and 1, and column names and row labels are not part of the result.
    std::vector<double> out(size_t(rows * cols));
    for (qint64 j = 0; j < cols; ++j) {
        const std::vector<double> c = t.columnAt(j)->toDoubles();
        for (qint64 i = 0; i < rows; ++i)
            out[size_t(i * cols + j)] = c[size_t(i)];
    }
    return out;
}

// A signal record as plain data (the older layout's /signal attributes).
Value recordValue(const SignalRecord &r)
{
    Record out;
    out.insert(QStringLiteral("startindex"), r.startindex);
    out.insert(QStringLiteral("stopindex"), r.stopindex);
    out.insert(QStringLiteral("name"), r.name);
    if (!r.signal) {
        out.insert(QStringLiteral("signal"), Value());
        return out;
    }
    const frame::DataFrame &t = *r.signal;
    Record table;
    QStringList columns, dtypes;
    List index, data;
    for (qint64 j = 0; j < t.cols(); ++j) {
        columns << t.columns().at(j).toText();
        const frame::DType dt = t.dtypeAt(j);
        // Column types other than bool and int64 are stored as float64, so decodeRecord() has just
        // these three to deal with.
        const bool isBool = dt == frame::DType::Bool;
        const bool isInt = dt == frame::DType::Int64;
        dtypes << (isBool ? QStringLiteral("bool") : isInt ? QStringLiteral("int64") : QStringLiteral("float64"));
        List column;
        for (qint64 i = 0; i < t.rows(); ++i) {
            const frame::Scalar v = t.iat(i, j);
            if (isBool)
                column.push_back(Value(v.toDouble() != 0));
            else if (isInt)
                column.push_back(Value(qint64(v.toDouble())));
            else
                column.push_back(Value(v.toDouble()));
        }
        data.push_back(Value(std::move(column)));
    }
    // Row labels are kept because lookups go by label: stepslice() and stepsize() ask for the row
    // labelled 0.
    for (qint64 i = 0; i < t.rows(); ++i)
        index.push_back(Value(qint64(t.index().at(i).toDouble())));
    table.insert(QStringLiteral("columns"), columns);
    table.insert(QStringLiteral("dtypes"), dtypes);
    table.insert(QStringLiteral("index"), Value(std::move(index)));
    table.insert(QStringLiteral("data"), Value(std::move(data)));
    out.insert(QStringLiteral("signal"), Value(std::move(table)));
    return out;
}

// The strict reader of a stored record: plain numbers, texts and lists of a fixed shape,
// nothing else.
std::shared_ptr<SignalRecord> decodeRecord(const Value &v, const QString &name)
{
    auto bad = [&](const QString &why) {
        return FormatError(QStringLiteral("the signal record %1 is not plain signal data: %2").arg(pyQuote(name), why));
    };
    if (!v.isRecord())
        throw bad(QStringLiteral("not a record"));
    const Record &r = v.toRecord();
    const QStringList keys{"startindex", "stopindex", "name", "signal"};
    // Four entries and all four names present together mean exactly these keys, with no others
    // beside them.
    if (r.size() != 4 || !std::all_of(keys.begin(), keys.end(), [&](const QString &k) { return r.contains(k); }))
        throw bad(QStringLiteral("its keys are not startindex, stopindex, name and signal"));
    // A whole number may also have been stored as a double, such as 250.0. The limit of 9e15 lies
    // just below 2^53, up to which a double holds each whole number exactly.
    auto integer = [&](const QString &k) {
        const Value &x = r.at(k);
        if (x.isInt())
            return x.toInt();
        if (x.isDouble() && std::isfinite(x.toDouble()) && x.toDouble() == std::trunc(x.toDouble()) &&
            std::abs(x.toDouble()) < 9e15)
            return qint64(x.toDouble());
        throw bad(QStringLiteral("%1 is not a whole number").arg(k));
    };
    auto rec = std::make_shared<SignalRecord>();
    rec->startindex = integer(QStringLiteral("startindex"));
    rec->stopindex = integer(QStringLiteral("stopindex"));
    rec->name = integer(QStringLiteral("name"));
    const Value &sig = r.at(QStringLiteral("signal"));
    // A null table is valid: it is a signal that has not been analysed.
    if (sig.isNull())
        return rec;
    if (!sig.isRecord())
        throw bad(QStringLiteral("its table is not a table"));
    const Record &t = sig.toRecord();
    for (const char *k : {"columns", "dtypes", "index", "data"})
        if (!t.contains(QString::fromLatin1(k)) || !t.at(QString::fromLatin1(k)).isList())
            throw bad(QStringLiteral("its table lacks %1").arg(QString::fromLatin1(k)));
    const List &columns = t.at(QStringLiteral("columns")).toList();
    const List &dtypes = t.at(QStringLiteral("dtypes")).toList();
    const List &index = t.at(QStringLiteral("index")).toList();
    const List &data = t.at(QStringLiteral("data")).toList();
    if (dtypes.size() != columns.size() || data.size() != columns.size())
        throw bad(QStringLiteral("its table's columns do not agree"));
    std::vector<frame::Scalar> labels;
    for (const Value &i : index) {
        if (!i.isInt())
            throw bad(QStringLiteral("a row label is not a whole number"));
        labels.emplace_back(i.toInt());
    }
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (size_t j = 0; j < columns.size(); ++j) {
        if (!columns[j].isText() || !dtypes[j].isText() || !data[j].isList())
            throw bad(QStringLiteral("column %1 is not plain").arg(j));
        const List &cells = data[j].toList();
        // With each column as long as the list of row labels, the columns also agree among
        // themselves, which the table built below needs.
        if (cells.size() != index.size())
            throw bad(QStringLiteral("column %1 has %2 rows, not %3").arg(j).arg(cells.size()).arg(index.size()));
        const QString type = dtypes[j].toString();
        frame::ColumnPtr col;
        // The stored type decides what a cell may be. A 1 in a bool column is refused, whereas a
        // float64 column takes whole numbers as well.
        if (type == u"bool") {
            std::vector<std::uint8_t> b;
            for (const Value &c : cells) {
                if (!c.isBool())
                    throw bad(QStringLiteral("a cell of %1 is not a boolean").arg(columns[j].toString()));
                b.push_back(c.toBool());
            }
            col = frame::Column::boolean(std::move(b));
        } else if (type == u"int64") {
            std::vector<std::int64_t> b;
            for (const Value &c : cells) {
                if (!c.isInt())
                    throw bad(QStringLiteral("a cell of %1 is not a whole number").arg(columns[j].toString()));
                b.push_back(c.toInt());
            }
            col = frame::Column::int64(std::move(b));
        } else if (type == u"float64") {
            std::vector<double> b;
            for (const Value &c : cells) {
                if (!c.isNumber())
                    throw bad(QStringLiteral("a cell of %1 is not a number").arg(columns[j].toString()));
                b.push_back(c.toDouble());
            }
            col = frame::Column::float64(std::move(b));
        } else {
            throw bad(QStringLiteral("the type %1 is not a number type").arg(pyQuote(type)));
        }
        cols.emplace_back(frame::Scalar(columns[j].toString()), frame::ColumnInput(col));
    }
    // The labels are handed over with the columns, so that the table gets the same row labels it
    // was saved with.
    frame::DataFrame frameOut = frame::DataFrame::fromColumns(cols, frame::Index(labels));
    rec->signal = frameOut;
    return rec;
}

// The signal records among the attributes of /signal: PyTables gives every group it
// writes attributes of its own (CLASS, TITLE, VERSION, FILTERS...), which are no signals.
// Taken for signal names they refused every older-layout file that PyTables wrote, one
// without signals included, as "invalid literal for int() with base 10: ''".
QStringList signalAttributeNames(const h5::Attributes &attrs)
{
    static const QStringList pytables = {"CLASS",     "VERSION",    "TITLE",      "NROWS",
                                         "EXTDIM",    "ENCODING",   "PYTABLES_FORMAT_VERSION",
                                         "FLAVOR",    "FILTERS",    "AUTO_INDEX", "DIRTY",
                                         "NODE_TYPE", "NODE_TYPE_VERSION",        "PSEUDOATOM"};
    QStringList names;
    for (const QString &n : attrs.names())
        if (!pytables.contains(n) && !n.startsWith(u"FIELD_"))
            names << n;
    return names;
}

// The number behind the first six letters, as addsignal() reads it. Those letters themselves are
// not looked at, so a name passing here is not yet known to begin with "signal".
qint64 keyNumber(const QString &key)
{
    bool ok = false;
    const qint64 n = key.mid(6).toLongLong(&ok);
    if (!ok)
        throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(key.mid(6))));
    return n;
}

} // namespace

// Writes what both layouts share: the two traces, the attributes and the header. Trace and fit are
// required before anything is created in the file.
void SignalModel::writeCommon(h5::File &file) const
{
    if (!rawdata_)
        throw ValueError(QStringLiteral("the model holds no trace"));
    // A compact fit trace is written from its columns, never made whole.
    const std::shared_ptr<const FitColumns> columns = compactFitdata();
    const std::optional<NdArray> &fit = columns ? fitdata_ : fitdata();
    if (!columns && !fit)
        throw ValueError(QStringLiteral("the model holds no fit trace"));
    // The compression set for the group applies to the arrays created in it without storage
    // settings of their own.
    const h5::Group raw = file.root().createGroup(QStringLiteral("rawdata"), h5::Filters::blosc(9));
    writeTrace(raw, QStringLiteral("rawdata"), *rawdata_);
    if (columns)
        writeFitColumns(raw, QStringLiteral("fitdata"), *columns);
    else
        writeTrace(raw, QStringLiteral("fitdata"), *fit);
    const auto attrs = raw.attrs();
    attrs.writeText(QStringLiteral("version"), version);
    attrs.writeDouble(QStringLiteral("fs"), fs_.value_or(std::numeric_limits<double>::quiet_NaN()));
    attrs.writeText(QStringLiteral("unit"), unit);
    attrs.writeText(QStringLiteral("fitmode"), fitmode_);
    attrs.writeText(QStringLiteral("filename"), filename);
    attrs.write(QStringLiteral("attrfilename"), attrinfo.value(QStringLiteral("filename"), QString()));
    attrs.write(QStringLiteral("attrRange"), attrinfo.value(QStringLiteral("Range"), List{Value(0), Value(-1)}));
    attrs.write(QStringLiteral("attrcomments"), attrinfo.value(QStringLiteral("comments"), QString()));
    // The record of the last analysis and the result header, so a file reopens as it was.
    if (fitparm_)
        attrs.writeJson(QStringLiteral("fitparm"), Value(*fitparm_));
    if (htinfo) {
        // The header goes in as a list of rows of text. Its column labels are left out, since
        // readCommon() makes the same ones again from the number of columns.
        List rows;
        for (qint64 r = 0; r < htinfo->rows(); ++r) {
            QStringList cells;
            for (qint64 c = 0; c < htinfo->cols(); ++c)
                cells << htinfo->iat(r, c).toText();
            rows.push_back(Value(cells));
        }
        attrs.writeJson(QStringLiteral("htinfo"), Value(rows));
    }
}

// False means stopped; a failure throws. The stop flag may be null. It is looked at between the
// steps and not inside them, so a stop takes effect once the step in work is done.
bool SignalModel::saveTo(const QString &savefilename, bool older, const std::atomic<bool> *stop) const
{
    // Written aside and renamed over the old file in one step: a save that fails, is
    // stopped or killed leaves the old file whole.
    AtomicFile out(savefilename);
    const QString &part = out.path();
    const auto stopped = [stop] { return stop && stop->load(); };
    {
        // Messages name the file saved, not its working file.
        h5::File file = h5::File::create(part, savefilename);
        writeCommon(file);
        if (stopped()) {
            file.close();
            return false;
        }
        if (older) {
            const h5::Group sig = file.root().createGroup(QStringLiteral("signal"), h5::Filters::blosc(9));
            // In the older layout each signal is one attribute of the group, named by its key and
            // holding range, number and table together.
            for (const auto &e : entries_)
                sig.attrs().write(e.first, recordValue(*e.second.data()));
        } else if (!entries_.empty()) {
            const h5::Group res = file.root().createGroup(QStringLiteral("resdata"), h5::Filters::blosc(9));
            // No signal with a table: an empty table of the header's columns.
            const frame::DataFrame table = resultsize() > 0 ? builtresult() : frame::DataFrame();
            // With no tables the array has zero rows but still the width of the base columns. The
            // reader compares the width with the number of names, and without stored names it
            // takes the same base columns.
            const qint64 cols = resultsize() > 0 ? table.cols() : qint64(head().size());
            const std::vector<double> values = tableValues(table);
            res.createArray(QStringLiteral("restable"), values.data(), h5::Shape{size_t(table.rows()), size_t(cols)});
            std::vector<std::int64_t> info;
            for (const auto &e : entries_)
                for (qint64 v : e.second.get_infotable())
                    info.push_back(v);
            res.createArray(QStringLiteral("infotable"), info.data(), h5::Shape{entries_.size(), 3});
            // Which signal each row belongs to and each signal's own columns: the tables
            // come back exactly, whatever their labels and columns.
            QStringList columns;
            for (qint64 c = 0; c < table.cols(); ++c)
                columns << table.columns().at(c).str();
            // The owner of a row is the signal's place in the list, not its number. If three
            // signals have two rows, no table and one row, the owners are 0, 0, 2 and the column
            // lists are a list, null and a list.
            std::vector<std::int64_t> rowsignal;
            List signalcolumns;
            for (size_t i = 0; i < entries_.size(); ++i) {
                const std::optional<frame::DataFrame> &t = entries_[i].second.signal();
                if (!t) {
                    signalcolumns.push_back(Value());
                    continue;
                }
                rowsignal.insert(rowsignal.end(), size_t(t->rows()), std::int64_t(i));
                QStringList own;
                for (qint64 c = 0; c < t->cols(); ++c)
                    own << t->columns().at(c).str();
                signalcolumns.push_back(Value(own));
            }
            if (resultsize() > 0) {
                res.createArray(QStringLiteral("rowsignal"), rowsignal);
                res.attrs().writeJson(QStringLiteral("columns"), Value(columns));
            }
            res.attrs().writeJson(QStringLiteral("signalcolumns"), Value(signalcolumns));
        }
        // Closed by hand, so that the file is complete before the last look at the stop flag and
        // the commit.
        file.close();
    }
    // The last chance to stop: after the commit the old file is gone.
    if (stopped())
        return false;
    out.commit();
    return true;
}

bool SignalModel::savemodelv2(const QString &savefilename, const std::atomic<bool> *stop) const
{
    return saveTo(savefilename, false, stop);
}

// Saves in the older layout. No stop flag is passed, so the returned value could only be true and
// is not used.
void SignalModel::savemodel(const QString &savefilename) const { saveTo(savefilename, true); }

namespace {

// PyTables keeps an attribute that is no number, text or array (a list, a tuple, None) as
// the text of its protocol-0 pickle: the source range [0, -1] of a model file written by
// PyTables reads "(lp0\nI0\naI-1\na.". The value of such a pickle of None, truth values,
// numbers, texts and lists or tuples of them; none for any other text.
std::optional<Value> protocol0Pickle(const QString &text)
{
    if (!text.endsWith(u'.'))
        return std::nullopt;
    std::vector<Value> stack;
    // Each mark is the height of the stack at the moment it was set. Taking the items from a mark
    // means taking what lies above that height.
    std::vector<size_t> marks;
    std::map<qint64, Value> memo;
    const QByteArray b = text.toUtf8();
    qsizetype at = 0;
    // Gives the rest of the current line and moves past its end. Without a line end the text is
    // cut off, and the caller gives up.
    auto line = [&](QByteArray &out) {
        const qsizetype end = b.indexOf('\n', at);
        if (end < 0)
            return false;
        out = b.mid(at, end - at);
        at = end + 1;
        return true;
    };
    // Moves the items above the last mark out of the stack and forgets the mark. It fails when
    // there is no open mark.
    auto fromMark = [&](List &items) {
        if (marks.empty())
            return false;
        const size_t m = marks.back();
        marks.pop_back();
        items.assign(stack.begin() + qsizetype(m), stack.end());
        stack.resize(m);
        return true;
    };
    // Works like pickle's own stack machine. For the range in the comment above: "(" sets a mark,
    // "l" makes a list of the nothing above it, "p0" remembers it, "I0" pushes 0, "a" appends it,
    // "I-1" and "a" add -1, and "." returns the list [0, -1].
    while (at < b.size()) {
        const char op = b[at++];
        QByteArray arg;
        bool ok = true;
        switch (op) {
        case '(': marks.push_back(stack.size()); break;
        case ']': stack.emplace_back(List{}); break;
        case ')': stack.push_back(Value::tuple({})); break;
        case 'l':
        case 't': {
            List items;
            if (!fromMark(items))
                return std::nullopt;
            stack.push_back(op == 'l' ? Value(std::move(items)) : Value::tuple(std::move(items)));
            break;
        }
        // One item or a run of items is added to the list lying beneath them on the stack;
        // anything other than a list there makes the text no valid pickle.
        case 'a':
        case 'e': {
            List items;
            if (op == 'a') {
                if (stack.size() < 2)
                    return std::nullopt;
                items.push_back(stack.back());
                stack.pop_back();
            } else if (!fromMark(items)) {
                return std::nullopt;
            }
            if (stack.empty() || stack.back().type() != Value::Type::List)
                return std::nullopt;
            for (Value &v : items)
                stack.back().list().push_back(std::move(v));
            break;
        }
        case 'p':
            if (!line(arg) || stack.empty())
                return std::nullopt;
            // The number sets ok, which is looked at after the switch: a malformed one makes the
            // whole text fail there.
            memo[arg.toLongLong(&ok)] = stack.back();
            break;
        case 'g': {
            if (!line(arg))
                return std::nullopt;
            const auto it = memo.find(arg.toLongLong(&ok));
            if (it == memo.end())
                return std::nullopt;
            stack.push_back(it->second);
            break;
        }
        case 'N': stack.emplace_back(); break;
        case 'I':
            if (!line(arg))
                return std::nullopt;
            // Protocol 0 writes truth values as the integers 01 and 00, with a leading zero. A
            // plain 1 or 0 stays a number.
            if (arg == "00" || arg == "01")
                stack.emplace_back(arg == "01");
            else
                stack.emplace_back(arg.toLongLong(&ok));
            break;
        case 'L':
            if (!line(arg))
                return std::nullopt;
            // Long integers carry a closing L in this protocol, which the number conversion would
            // not accept.
            if (arg.endsWith('L'))
                arg.chop(1);
            stack.emplace_back(arg.toLongLong(&ok));
            break;
        case 'F': {
            if (!line(arg))
                return std::nullopt;
            const QString t = QString::fromLatin1(arg);
            if (t == u"nan" || t == u"inf" || t == u"-inf")
                stack.emplace_back(t == u"nan" ? std::numeric_limits<double>::quiet_NaN()
                                               : (t == u"inf" ? 1 : -1) * std::numeric_limits<double>::infinity());
            else
                stack.emplace_back(arg.toDouble(&ok));
            break;
        }
        case 'V': {
            // raw-unicode-escape: \uXXXX and \UXXXXXXXX, every other byte a Latin-1 letter.
            if (!line(arg))
                return std::nullopt;
            QString t;
            for (qsizetype i = 0; i < arg.size(); ++i) {
                const int width = arg[i] == '\\' && i + 1 < arg.size() ? (arg[i + 1] == 'u' ? 4 : arg[i + 1] == 'U' ? 8 : 0) : 0;
                if (width && i + 2 + width <= arg.size()) {
                    const uint code = arg.mid(i + 2, width).toUInt(&ok, 16);
                    if (!ok)
                        return std::nullopt;
                    const char32_t c = code;
                    t += QString::fromUcs4(&c, 1);
                    i += 1 + width;
                } else {
                    t += QChar(uchar(arg[i]));
                }
            }
            stack.emplace_back(t);
            break;
        }
        case '.':
            // The end mark must be the last byte, with one value on the stack and no mark left
            // open. Otherwise the text only looked like a pickle.
            if (at != b.size() || stack.size() != 1 || !marks.empty())
                return std::nullopt;
            return stack.front();
        default: return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    // The bytes ran out before an end mark was met, for instance because the final dot belonged to
    // the argument of another code.
    return std::nullopt;
}

// A source attribute of the model: a fixed-length ASCII text (PyTables' form of a pickle;
// its texts are UTF-8 and this program's variable-length) that holds a pickle gives the
// pickled value.
Value sourceAttribute(const h5::Attributes &attrs, const QString &name)
{
    const Value v = attrs.readValue(name);
    // The test for ASCII keeps ordinary texts out. A comment "N." typed by the user is also a
    // valid pickle of None, and would come back as nothing if the form of storage were not looked
    // at.
    if (v.isText() && attrs.isAsciiText(name))
        if (std::optional<Value> p = protocol0Pickle(v.toString()))
            return *p;
    return v;
}

} // namespace

// The order counts: the rate must be known before setRawdata(), and the unit before buildhtinfo().
// The traces are read into local arrays and handed to the model only after their lengths have been
// compared.
void SignalModel::readCommon(const h5::File &hf)
{
    const h5::Group raw = hf.group(QStringLiteral("rawdata"));
    const auto attrs = raw.attrs();
    // Read without a fallback: a file that has no rate cannot be used, whereas the source
    // attributes further down may be missing.
    fs_ = attrs.readDouble(QStringLiteral("fs"));
    // A damaged file's rate would give every window, time and duration a wrong value (or
    // divide by zero) without a word: such a file is refused with its message.
    if (!std::isfinite(*fs_) || *fs_ <= 0)
        throw FormatError(QStringLiteral("the sampling rate %1 is not a positive number").arg(formatPyFloat(*fs_)));
    unit = attrs.readText(QStringLiteral("unit"));
    setFitmode(attrs.readText(QStringLiteral("fitmode")));
    // The source attributes are optional: what is missing keeps its default.
    // Those written by PyTables as pickles (the range [0, -1], a None) come back as the
    // values they were, where they were read as the pickle's text.
    try {
        // A file name stored as another kind than text (a number) is taken in its text
        // form: read as a text it ended the step, and the source attributes after it
        // were lost.
        filename = sourceAttribute(attrs, QStringLiteral("filename")).asString();
        attrinfo[QStringLiteral("filename")] = sourceAttribute(attrs, QStringLiteral("attrfilename"));
        attrinfo[QStringLiteral("Range")] = sourceAttribute(attrs, QStringLiteral("attrRange"));
        attrinfo[QStringLiteral("comments")] = sourceAttribute(attrs, QStringLiteral("attrcomments"));
    } catch (const IOError &) {
    }
    // The default header comes first and stays for a file that stores none; a stored one replaces
    // it below.
    htinfo = buildhtinfo();
    if (attrs.contains(QStringLiteral("fitparm"))) {
        const Value parm = attrs.readValue(QStringLiteral("fitparm"));
        if (!parm.isRecord())
            throw FormatError(QStringLiteral("the analysis record is not a record"));
        fitparm_ = parm.toRecord();
    }
    if (attrs.contains(QStringLiteral("htinfo"))) {
        const List rows = attrs.readList(QStringLiteral("htinfo"));
        if (rows.size() != 4)
            throw FormatError(QStringLiteral("the result header does not have four rows"));
        std::vector<QStringList> cells;
        for (const Value &row : rows) {
            // A row that is no list read as no cells: the model took a header of no
            // columns, and the file it saved next could not be opened again.
            if (!row.isList())
                throw FormatError(QStringLiteral("a row of the result header is not a list"));
            cells.push_back(row.asStringList());
        }
        if (cells[0].isEmpty())
            throw FormatError(QStringLiteral("the result header has no columns"));
        // The stored rows have no column labels, so they are made again as buildhtinfo() makes
        // them.
        const QStringList labels = iter_all_strings(qint64(cells[0].size()));
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (qsizetype c = 0; c < cells[0].size(); ++c) {
            QStringList column;
            for (const QStringList &row : cells) {
                // Each row is measured against the first before its cell is taken, so row[c]
                // cannot run past its end.
                if (row.size() != cells[0].size())
                    throw FormatError(QStringLiteral("the rows of the result header differ in length"));
                column << row[c];
            }
            cols.emplace_back(frame::Scalar(labels[c]), frame::ColumnInput(column));
        }
        htinfo = frame::DataFrame::fromColumns(cols);
    }
    NdArray trace = readTrace(hf, QStringLiteral("/rawdata/rawdata"));
    NdArray fit = readTrace(hf, QStringLiteral("/rawdata/fitdata"));
    // A two-column fit trace (the ADEPT and k-means models) is stored row by row, two
    // values a sample: such files used to be refused as a fit trace twice the trace's length.
    if (fit.size() == 2 * trace.size() && !trace.empty())
        fit.reshape({trace.size(), 2});
    // A fit trace of another length would be drawn and exported against the wrong samples.
    if (fit.shape()[0] != trace.size())
        throw FormatError(QStringLiteral("the fit trace has %1 samples, the trace %2").arg(fit.shape()[0]).arg(trace.size()));
    setRawdata(std::move(trace));
    setFitdata(std::move(fit));
}

// Reads and checks the whole signal table first, collects the signals in a list and puts them into
// the model at the end. An error on the way leaves the model without signals, though with its
// traces.
void SignalModel::loadmodelv2(const h5::File &hf)
{
    readCommon(hf);
    if (!hf.exists(QStringLiteral("/resdata")))
        return;
    const h5::Dataset rt = hf.dataset(QStringLiteral("/resdata/restable"));
    const h5::Dataset it = hf.dataset(QStringLiteral("/resdata/infotable"));
    auto [names, types] = infohead();
    const auto resattrs = hf.group(QStringLiteral("resdata")).attrs();
    // Names stored with the table win over the model's base columns: after an analysis the joined
    // table may have others.
    if (resattrs.contains(QStringLiteral("columns")))
        names = resattrs.readTexts(QStringLiteral("columns"));
    const h5::Shape rs = rt.shape(), is = it.shape();
    // The number of dimensions is tested first, since rs[1] exists only for a table of two.
    if (rs.size() != 2 || qsizetype(rs[1]) != names.size())
        throw FormatError(QStringLiteral("the result table has %1 columns, not the %2 of the result header")
                              .arg(rs.size() == 2 ? qint64(rs[1]) : -1)
                              .arg(names.size()));
    if (is.size() != 2 || is[1] != 3)
        throw FormatError(QStringLiteral("the signal table does not have three columns"));
    if (!h5::isNumeric(rt.dtype()) || !h5::isNumeric(it.dtype()))
        throw FormatError(QStringLiteral("the result tables hold no numbers"));
    // Whole numbers come back as doubles too. They are exact up to 2^53, which the limit of 9e15
    // on the signal number below stays within.
    const std::vector<double> values = rt.read<double>();
    const std::vector<double> info = it.read<double>();
    const qint64 rows = qint64(rs[0]), cols = qint64(rs[1]);
    const qint64 labelCol = names.indexOf(QStringLiteral("signalLabel"));
    const qint64 n = datasize();
    // A signal outside the trace (a damaged or foreign file) would be shown and exported
    // as a window of other samples: the file is refused before any signal is stored.
    for (size_t i = 0; i < is[0]; ++i) {
        // Each row has three numbers, so row i begins at i * 3. The end may lie up to baseindex
        // past the trace; a window is cut to the trace anyway. With a trace of 1000 and a margin
        // of 100, an end of 1100 is taken and 1101 is not.
        const double start = info[i * 3 + 1], stop = info[i * 3 + 2];
        if (!std::isfinite(info[i * 3]) || !std::isfinite(start) || !std::isfinite(stop) || start < 0 || stop < start ||
            stop > double(n) + double(baseindex))
            throw FormatError(QStringLiteral("signal row %1 of the signal table lies outside the trace").arg(i));
        // A number no whole number of 64 bits holds has no key.
        if (std::abs(info[i * 3]) >= 9e15)
            throw FormatError(QStringLiteral("signal row %1 of the signal table names the signal %2, which is no signal number")
                                  .arg(i)
                                  .arg(formatPyFloat(info[i * 3])));
    }
    // The rows of each signal: by the stored row owners when the file has them, else by
    // signal label (the rows of a label go to the signal of that number).
    std::vector<std::vector<qint64>> rowsOfSignal(is[0]);
    // Used only for files without row owners. The key is the label as it stands in the table,
    // compared with the signal's number as a double.
    QHash<double, std::vector<qint64>> byLabel;
    const bool owners = hf.exists(QStringLiteral("/resdata/rowsignal"));
    if (owners) {
        const std::vector<double> owner = hf.dataset(QStringLiteral("/resdata/rowsignal")).read<double>();
        if (qint64(owner.size()) != rows)
            throw FormatError(QStringLiteral("the result rows name %1 owners for %2 rows").arg(owner.size()).arg(rows));
        for (qint64 r = 0; r < rows; ++r) {
            const double o = owner[size_t(r)];
            // Written as a negated condition so that a NaN, for which each comparison is false, is
            // refused as well.
            if (!(o >= 0 && o < double(is[0])))
                throw FormatError(QStringLiteral("result row %1 names no signal").arg(r));
            rowsOfSignal[size_t(o)].push_back(r);
        }
    } else {
        if (labelCol < 0)
            throw FormatError(QStringLiteral("the result table has no column signalLabel"));
        for (qint64 r = 0; r < rows; ++r)
            byLabel[values[size_t(r * cols + labelCol)]].push_back(r);
    }
    // Each signal's own columns, when the file names them.
    List signalcolumns;
    if (resattrs.contains(QStringLiteral("signalcolumns"))) {
        signalcolumns = resattrs.readList(QStringLiteral("signalcolumns"));
        if (signalcolumns.size() != is[0])
            throw FormatError(QStringLiteral("the signal columns do not name one list per signal"));
        // An entry that is no list read as no columns, and its signal's rows were dropped.
        for (const Value &c : signalcolumns)
            if (!c.isNull() && !c.isList())
                throw FormatError(QStringLiteral("the signal columns do not name one list per signal"));
    }
    std::vector<std::pair<QString, SignalArray>> found;
    for (size_t i = 0; i < is[0]; ++i) {
        const double name = info[i * 3], start = info[i * 3 + 1], stop = info[i * 3 + 2];
        auto rec = std::make_shared<SignalRecord>();
        rec->name = qint64(name);
        rec->startindex = qint64(start);
        rec->stopindex = qint64(stop);
        const std::vector<qint64> *mine = nullptr;
        if (owners) {
            mine = &rowsOfSignal[i];
        } else if (const auto it = byLabel.constFind(name); it != byLabel.cend()) {
            mine = &*it;
        }
        // The joined table has the columns of all the tables. A signal gets only those it was
        // saved with, in their order; a null entry or a file without the lists means all columns.
        std::vector<qint64> own;   // the signal's columns among the stored ones
        if (!signalcolumns.empty() && !signalcolumns[i].isNull()) {
            for (const QString &c : signalcolumns[i].asStringList()) {
                const qint64 at = names.indexOf(c);
                if (at < 0)
                    throw FormatError(QStringLiteral("signal row %1 names the column %2, which is not stored").arg(i).arg(c));
                own.push_back(at);
            }
        } else {
            for (qint64 c = 0; c < cols; ++c)
                own.push_back(c);
        }
        // A signal without rows gets no table and counts as not analysed.
        if (mine && !mine->empty()) {
            std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cs;
            for (qint64 c : own) {
                std::vector<double> column;
                for (qint64 r : *mine)
                    column.push_back(values[size_t(r * cols + c)]);
                cs.emplace_back(frame::Scalar(names[c]), frame::ColumnInput(std::move(column)));
            }
            // The columns come back as doubles, marker included, and hasMark() therefore compares
            // with 1 instead of asking for a truth value.
            rec->signal = frame::DataFrame::fromColumns(cs);
        }
        // The key is made from the stored number. If two rows have the same number, the later
        // signal takes the earlier one's place in set().
        found.emplace_back(QStringLiteral("signal%1").arg(rec->name), SignalArray(rec));
    }
    for (auto &[key, sig] : found)
        set(key, sig);
}

// Reads the older layout, in which each signal is an attribute of /signal. As in loadmodelv2(),
// the signals go into the model only after the last one has passed its checks.
void SignalModel::loadmodelv1(const h5::File &hf)
{
    readCommon(hf);
    const h5::Group sig = hf.group(QStringLiteral("signal"));
    const QStringList keys = signalAttributeNames(sig.attrs());
    std::vector<std::pair<qint64, QString>> order;
    for (const QString &k : keys)
        order.emplace_back(keyNumber(k), k);
    // Sorted by number, since by text signal10 would come before signal2. Names with equal
    // numbers, such as signal1 and signal01, keep the order in which the file gives them.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::pair<QString, SignalArray>> found;
    const qint64 n = datasize();
    for (const auto &[num, key] : order) {
        // A signal's name is part of the names of the files written for it (the
        // frequency batches, the exports): a name holding a path ("../../7", which the
        // name's number lets through) wrote them outside the folder the user chose.
        if (key.contains(u'/') || key.contains(u'\\') || key.contains(QChar(0)))
            throw FormatError(QStringLiteral("the signal record %1 is named with a path, not a name").arg(pyQuote(key)));
        std::shared_ptr<SignalRecord> r = decodeRecord(sig.attrs().readValue(key), key);
        // As in the current layout: a signal outside the trace (a damaged or foreign
        // file) was shown and exported as a window of other samples without a word.
        if (r->startindex < 0 || r->stopindex < r->startindex || r->stopindex > n + baseindex)
            throw FormatError(QStringLiteral("the signal record %1 (samples %2 to %3) lies outside the trace of %4 samples")
                                  .arg(pyQuote(key))
                                  .arg(r->startindex)
                                  .arg(r->stopindex)
                                  .arg(n));
        found.emplace_back(key, SignalArray(std::move(r)));
    }
    for (auto &[key, s] : found)
        set(key, s);
}

// Makes a new model from samples and sample ranges handed over by another window. The record is
// taken by value, because the samples are moved out of it.
std::shared_ptr<SignalModel> initdata(Record signalinfo)
{
    auto m = std::make_shared<SignalModel>();
    const double fs = signalinfo.at(QStringLiteral("fs")).toDouble();
    if (!(fs > 0) || !std::isfinite(fs))
        throw ValueError(QStringLiteral("the sampling rate %1 is not a positive number").arg(formatPyFloat(fs)));
    const List pairs = signalinfo.at(QStringLiteral("signal")).toList();
    // Taken out of the record and moved on into the model, so a long trace is not held twice.
    Value samples = signalinfo.take(QStringLiteral("rawdata"));
    if (!samples.isArray())
        throw TypeError(QStringLiteral("the handed-over samples are not an array"));
    // Rate, then trace, then fit: setRawdata() throws without a rate, and resetfitdata() throws
    // without a trace. The unit has to be set before the header is built further down.
    m->setFs(fs);
    m->filename = signalinfo.value(QStringLiteral("filename"), QString()).asString();
    m->unit = signalinfo.at(QStringLiteral("unit")).toString();
    m->setRawdata(NdArray::fromVector(std::move(samples.array())));
    m->resetfitdata();
    m->setFitmode(QStringLiteral("manual"));
    m->htinfo = m->buildhtinfo();
    if (signalinfo.contains(QStringLiteral("attrinfo")))
        m->attrinfo.update(signalinfo.at(QStringLiteral("attrinfo")).toRecord());
    const qint64 n = m->datasize();
    qint64 number = 0;
    for (const Value &pair : pairs) {
        const List &p = pair.toList();
        if (p.size() != 2 || !p[0].isNumber() || !p[1].isNumber())
            throw ValueError(QStringLiteral("signal %1 is not a pair of sample positions").arg(number));
        auto rec = std::make_shared<SignalRecord>();
        rec->startindex = p[0].toInt();
        rec->stopindex = p[1].toInt();
        rec->name = number;
        // Stricter than for a model file: the end may not pass the last sample at all, not even by
        // the margin.
        if (rec->startindex < 0 || rec->stopindex < rec->startindex || rec->stopindex > n)
            throw ValueError(QStringLiteral("signal %1 (%2 to %3) does not lie in the trace of %4 samples")
                                 .arg(number)
                                 .arg(rec->startindex)
                                 .arg(rec->stopindex)
                                 .arg(n));
        // Key and record get the same number, counted from 0 in the order the pairs were given.
        m->set(QStringLiteral("signal%1").arg(number), SignalArray(rec));
        ++number;
    }
    return m;
}

// Reads only trace, rate and signals, without building a model, and does not ask for a version. No
// value means a file without the group /signal; errors in reading it are thrown.
std::optional<OlderLayoutSignals> readOlderLayoutSignals(const QString &path)
{
    const h5::File hf = h5::File::open(path);
    if (!hf.exists(QStringLiteral("/signal")))
        return std::nullopt;
    OlderLayoutSignals out;
    const h5::Group raw = hf.group(QStringLiteral("rawdata"));
    // The trace may be stored under either of two names; the second is tried only when the first
    // does not exist.
    out.rawdata = readTrace(hf, hf.exists(QStringLiteral("/rawdata/rawdata")) ? QStringLiteral("/rawdata/rawdata")
                                                                              : QStringLiteral("/rawdata/data"));
    out.fs = raw.attrs().readDouble(QStringLiteral("fs"));
    const h5::Group sig = hf.group(QStringLiteral("signal"));
    std::vector<std::pair<qint64, QString>> order;
    for (const QString &k : signalAttributeNames(sig.attrs()))
        order.emplace_back(keyNumber(k), k);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[number, key] : order)
        out.datalist.push_back(*decodeRecord(sig.attrs().readValue(key), key));
    return out;
}

// Does not throw for a file it cannot read: the reason goes into the message, and the model is set
// only on success. Callers therefore look at the model first and at noVersion and message when it
// is null.
ModelFileResult readModelFile(const QString &path)
{
    ModelFileResult out;
    auto model = std::make_shared<SignalModel>();
    const QString running = get_versions();
    try {
        const h5::File hf = h5::File::open(path);
        // An HDF5 file of no model at all (no /rawdata) cannot be read; only a model file
        // whose /rawdata names no version is one of before 2.3.0.
        if (!hf.exists(QStringLiteral("/rawdata")))
            throw FormatError(QStringLiteral("the file holds no group /rawdata"));
        if (!hf.group(QStringLiteral("rawdata")).attrs().contains(QStringLiteral("version"))) {
            out.noVersion = true;
            out.message = QCoreApplication::translate("DaraveveVidaZod", "Model version < 2.3.0. Pleause use the previous toolbox. ");
            return out;
        }
        const Value stored = hf.group(QStringLiteral("rawdata")).attrs().readValue(QStringLiteral("version"));
        out.version = stored.isText() ? stored.toString() : stored.repr();
        bool older = false;
        // The running version needs no comparison: its files have the current layout. Any other
        // text must be a version number that can be ordered against the first version of that
        // layout.
        if (out.version != running) {
            const std::optional<int> order = compareVersions(out.version, QString::fromLatin1(kCurrentLayoutVersion));
            if (!order) {
                out.message = QCoreApplication::translate("SignalModel", "The model file \"%1\" names the version %2, which is not a version number.")
                                  .arg(path, pyQuote(out.version));
                return out;
            }
            older = *order < 0;
        }
        // The older layout always has the group /signal and the current one never: where
        // the file says otherwise than its version (this program's own numbering lies
        // below 3.0.7), its layout decides.
        const bool hasSignalGroup = hf.exists(QStringLiteral("/signal"));
        const bool hasResults = hf.exists(QStringLiteral("/resdata"));
        // If only one of the two groups exists, it decides: /signal means the older layout,
        // /resdata the current one. With neither, the current layout is taken, whose reader
        // accepts a file without signals. Only with both does the version have the last word.
        if (hasSignalGroup != hasResults || !hasSignalGroup)
            older = hasSignalGroup;
        out.olderLayout = older;
        if (older)
            model->loadmodelv1(hf);
        else
            model->loadmodelv2(hf);
    } catch (const std::exception &e) {
        out.message = QCoreApplication::translate("SignalModel", "The model file \"%1\" cannot be read: %2").arg(path, errorMessage(e));
        const std::optional<int> newer = compareVersions(out.version, running);
        if (newer && *newer > 0)
            out.message += QCoreApplication::translate("SignalModel", " It was written by version %1, newer than this program (%2).").arg(out.version, running);
        return out;
    }
    // Handed over after the reader has returned, so a model filled halfway by a failed reading
    // does not get out.
    out.model = std::move(model);
    return out;
}

// ---- writers --------------------------------------------------------------------------

namespace {

using MatFile = std::unique_ptr<mat_t, int (*)(mat_t *)>;

// Lets a unique_ptr free a matio variable, also when the write in writeMat() throws.
struct MatVarDel {
    void operator()(matvar_t *v) const { Mat_VarFree(v); }
};

// A compressed MATLAB level-5 file of named double matrices (row-major input); a matrix
// given as bytes is written as uint8, as SciPy's savemat writes a uint8 array.
struct MatMatrix {
    const char *name;
    // Only a view: the caller's data must live until writeMat() returns. When bytes is given it is
    // written instead, and values is not read.
    std::span<const double> values;
    size_t rows, cols;
    std::span<const std::uint8_t> bytes = {};
};

// The exports below each write aside and rename over the old file in one step
// (AtomicFile), so that a failed or killed export leaves the old file whole.
void writeMat(const QString &path, const std::vector<MatMatrix> &vars)
{
    AtomicFile out(path);
    const QByteArray p = QFile::encodeName(out.path());
    // Cleared so that an error number found after closing comes from this write and not from
    // something earlier.
    errno = 0;
    MatFile mat(Mat_CreateVer(p.constData(), nullptr, MAT_FT_MAT5), Mat_Close);
    if (!mat)
        throw IOError(QStringLiteral("cannot write the MATLAB file \"%1\"").arg(path));
    for (const MatMatrix &m : vars) {
        const bool bytes = !m.bytes.empty();
        // MATLAB keeps matrices column by column while the data here comes row by row. In a 2 x 3
        // matrix the value of row 0, column 1 moves from place 1 to place 2. Only the buffer of
        // the type in use gets a size.
        std::vector<double> colMajor(bytes ? 0 : m.rows * m.cols);
        std::vector<std::uint8_t> colMajorBytes(bytes ? m.rows * m.cols : 0);
        for (size_t r = 0; r < m.rows; ++r)
            for (size_t c = 0; c < m.cols; ++c) {
                if (bytes)
                    colMajorBytes[c * m.rows + r] = m.bytes[r * m.cols + c];
                else
                    colMajor[c * m.rows + r] = m.values[r * m.cols + c];
            }
        size_t dims[2] = {m.rows, m.cols};
        // matio is told not to copy the data, so the buffer must outlive the variable. It does,
        // because it is declared earlier in the loop body and so destroyed later.
        std::unique_ptr<matvar_t, MatVarDel> var(
            bytes ? Mat_VarCreate(m.name, MAT_C_UINT8, MAT_T_UINT8, 2, dims, colMajorBytes.data(), MAT_F_DONT_COPY_DATA)
                  : Mat_VarCreate(m.name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, colMajor.data(), MAT_F_DONT_COPY_DATA));
        if (!var || Mat_VarWrite(mat.get(), var.get(), MAT_COMPRESSION_ZLIB) != 0)
            throw IOError(QStringLiteral("cannot write the MATLAB variable %1 into \"%2\"").arg(QString::fromLatin1(m.name), path));
    }
    // matio reports no failed write: the file is checked before it takes the old one's place.
    const bool closed = Mat_Close(mat.release()) == 0;
    // Kept at once, since the checks that follow may change errno.
    const int error = errno;
    if (!closed || !isWholeMatFile(out.path(), qsizetype(vars.size())))
        throw IOError(QStringLiteral("cannot write the MATLAB file \"%1\": %2").arg(path, matWriteFailure(out.path(), error)));
    out.commit();
}

// The type codes of NumPy: "<" for little-endian, "|" where byte order has no meaning, then the
// kind and the size in bytes. Float64 shares the last return.
QString npyDescr(DType t)
{
    switch (t) {
    case DType::Bool: return QStringLiteral("|b1");
    case DType::Int8: return QStringLiteral("|i1");
    case DType::UInt8: return QStringLiteral("|u1");
    case DType::Int16: return QStringLiteral("<i2");
    case DType::UInt16: return QStringLiteral("<u2");
    case DType::Int32: return QStringLiteral("<i4");
    case DType::UInt32: return QStringLiteral("<u4");
    case DType::Int64: return QStringLiteral("<i8");
    case DType::UInt64: return QStringLiteral("<u8");
    case DType::Float32: return QStringLiteral("<f4");
    case DType::Float64: break;
    }
    return QStringLiteral("<f8");
}

// NumPy's ".npy" format 1.0 (little-endian, C order).
QByteArray npyBytes(const QString &descr, const std::vector<size_t> &shape, const void *data, size_t nbytes)
{
    QString dims;
    for (size_t d : shape)
        dims += QString::number(d) + QStringLiteral(", ");
    // For one dimension the comma stays, giving "(5, )", because Python reads "(5)" as a plain
    // number. For two it is removed: "(2, 3)".
    if (shape.size() > 1)
        dims.chop(2);
    QByteArray header =
        QStringLiteral("{'descr': '%1', 'fortran_order': False, 'shape': (%2), }").arg(descr, dims).toLatin1();
    // Ten bytes stand before the header text, and a line end closes it; spaces fill up so that the
    // data starts at a multiple of 64. For five doubles the text has 58 characters, which makes
    // 69, and 59 spaces bring the start of the data to 128.
    const size_t total = 10 + size_t(header.size()) + 1;
    header.append(QByteArray(int((64 - total % 64) % 64), ' '));
    header.append('\n');
    // The length is given because the text holds a zero byte, at which it would otherwise end.
    QByteArray out("\x93NUMPY\x01\x00", 8);
    // Format 1.0 has two bytes for the header's length, low byte first. The count includes the
    // filling and the line end, but not the ten bytes in front.
    const quint16 len = quint16(header.size());
    out.append(char(len & 0xff));
    out.append(char(len >> 8));
    out.append(header);
    out.append(static_cast<const char *>(data), qsizetype(nbytes));
    return out;
}

QByteArray npyOf(std::span<const double> values, std::vector<size_t> shape)
{
    return npyBytes(QStringLiteral("<f8"), shape, values.data(), values.size_bytes());
}

QByteArray npyOf(const NdArray &a)
{
    return npyBytes(npyDescr(a.dtype()), {a.size()}, a.rawData(), a.nbytes());
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Written straight to the file, so that a failed write says why.
    writeFileAtomically(path, bytes);
}

// An uncompressed NumPy archive (numpy.savez): one ".npy" member per name.
void writeNpz(const QString &path, const std::vector<std::pair<QString, QByteArray>> &members)
{
    // The members are gathered by the writer, and only commit() finishes the archive.
    zip::Writer w(path);
    for (const auto &[name, bytes] : members)
        w.addData(name + QStringLiteral(".npy"), bytes);
    w.commit();
}

frame::DataFrame matrixFrame(std::span<const double> data, qint64 rows, qint64 cols, const QStringList &columns)
{
    // Checked before the loop, which takes a name for each column. The message has the wording
    // pandas uses.
    if (columns.size() != cols)
        throw ValueError(QStringLiteral("%1 columns passed, passed data had %2 columns").arg(columns.size()).arg(cols));
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cs;
    for (qint64 c = 0; c < cols; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (qint64 r = 0; r < rows; ++r)
            v[size_t(r)] = data[size_t(r * cols + c)];
        cs.emplace_back(frame::Scalar(columns[c]), frame::ColumnInput(std::move(v)));
    }
    return frame::DataFrame::fromColumns(cs);
}

// With dropOnStop, a stop asked for on this thread (dsp/stop.h) by the time the file is
// written drops it: the old file stays, and dsp::Stopped is thrown.
void writeFrame(const frame::DataFrame &t, const QString &suffix, const QString &path, bool dropOnStop = false)
{
    AtomicFile out(path);
    try {
        if (suffix == u".csv" || suffix == u".txt") {
            frame::CsvOptions o;
            o.index = false;
            t.to_csv(out.path(), o);
        } else {
            frame::ExcelWriter w(out.path());
            frame::ExcelOptions o;
            o.sheetName = QStringLiteral("sheet1");
            o.index = false;
            t.to_excel(w, o);
            // The workbook must be complete in the working file before that file is put in place.
            w.close();
        }
    } catch (const IOError &e) {
        // The frame's writers name the file they are given, here the hidden working
        // file: the user is told of the file chosen ("cannot write .x.csv.<pid>.<random>.part"
        // said nothing of it).
        QString text = e.message();
        text.replace(out.path(), path);
        throw IOError(text);
    }
    if (dropOnStop)
        dsp::stopPoint();
    out.commit();
}

// An export that writes nothing says why: reported as finished, it read as if the
// files had been written.
QString nothingWritten(const QString &suffix)
{
    return QCoreApplication::translate("SignalModel", "Nothing was written: the file type %1 is not one of .mat, .npy, .csv, .txt and .xlsx.")
        .arg(pyQuote(suffix));
}

bool hasMark(const SignalArray &s)
{
    if (!s.signal() || !s.signal()->contains(frame::Scalar("marker")))
        return false;
    // A marker column may be boolean or, read back from a file, of doubles. As doubles both show a
    // mark as 1.
    for (double v : (*s.signal())[frame::Scalar("marker")].column()->toDoubles())
        if (v == 1)
            return true;
    return false;
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

} // namespace

bool SignalModel::savedata(const QString &suffix, std::span<const double> data, qint64 rows, qint64 cols,
                           const QString &path, const QStringList &columns)
{
    // Compared up front, because the writers compute their places from rows and cols and rely on
    // the data being that long.
    if (qint64(data.size()) != rows * cols)
        throw ValueError(QStringLiteral("the matrix holds %1 values, not %2 x %3").arg(data.size()).arg(rows).arg(cols));
    if (suffix == u".mat") {
        writeMat(path, {{"f", data, size_t(rows), size_t(cols)}});
    } else if (suffix == u".npy") {
        writeBytes(path, npyOf(data, {size_t(rows), size_t(cols)}));
    } else if (suffix == u".csv" || suffix == u".txt" || suffix == u".xlsx") {
        writeFrame(matrixFrame(data, rows, cols, columns), suffix, path);
    } else {
        // False tells of an unknown file type; nothing has been written then. A write that fails
        // throws instead. The column names reach only the text and Excel formats.
        return false;
    }
    return true;
}

WriteReport SignalModel::exportTable(const Record &parm) const
{
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const QString path = parm.at(QStringLiteral("path")).toString();
    WriteReport report;
    // Having nothing to write is reported as a message, not thrown, and it keeps builtresult()
    // from joining an empty list.
    if (resultsize() == 0) {
        report.message = QCoreApplication::translate("SignalModel", "Nothing was written: no signal has a result table.");
        return report;
    }
    // Run behind a busy dialog: a stop asked for (dsp/stop.h) before the file takes the
    // old one's place writes no file and throws dsp::Stopped. The writers themselves run
    // to their end (an ".xlsx" of 10^5 rows about 2.5 s).
    const frame::DataFrame table = builtresult();
    dsp::stopPoint();
    if (suffix == u".csv" || suffix == u".txt" || suffix == u".xlsx") {
        writeFrame(table, suffix, path, true);
    } else if (suffix == u".npy" || suffix == u".mat") {
        // The NumPy and MATLAB files hold the bare numbers, without the column names that the
        // other formats carry.
        const std::vector<double> v = tableValues(table);
        dsp::stopPoint();
        if (suffix == u".npy")
            writeBytes(path, npyOf(v, {size_t(table.rows()), size_t(table.cols())}));
        else
            writeMat(path, {{"f", v, size_t(table.rows()), size_t(table.cols())}});
    } else {
        report.message = nothingWritten(suffix);
        return report;
    }
    report.written << path;
    return report;
}

WriteReport SignalModel::exportRawdata(const Record &parm) const
{
    WriteReport report;
    if (!rawdata_)
        throw ValueError(QStringLiteral("the model holds no trace"));
    if (fitColumnCount() == 0)
        throw ValueError(QStringLiteral("the model holds no fit trace"));
    // A two-column fit trace (ADEPT, k-means) gives its first column, the fitted curve
    // the view draws: it used to be read in storage order, two values a sample.
    std::vector<int> source;
    // The numbers name the columns to write: 0 the time, 1 the trace, 2 the fit. They are kept in
    // the order given, so 0 and 2 with the unit pA give the titles "Time/s" and "Fit Data/pA".
    for (const Value &v : parm.at(QStringLiteral("datasource")).toList()) {
        const qint64 k = v.toInt();
        if (k < 0 || k > 2)
            throw ValueError(QStringLiteral("%1 names no data column").arg(k));
        source.push_back(int(k));
    }
    const QStringList allTitles{QStringLiteral("Time/s"), QStringLiteral("Data/") + unit,
                                QStringLiteral("Fit Data/") + unit};
    QStringList titles;
    for (int k : source)
        titles << allTitles[k];
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const QString folder = parm.at(QStringLiteral("folder")).toString();
    const QString sel = parm.at(QStringLiteral("sel")).toString();
    const qint64 cols = qint64(source.size());

    // Long windows take seconds to gather and write: a stop asked for on this thread
    // (dsp/stop.h) ends the export before its next file, and a window being gathered.
    auto stopAsked = [] {
        const std::atomic<bool> *flag = dsp::stopFlag();
        return flag && flag->load(std::memory_order_relaxed);
    };
    // The rows of one signal window, in the chosen columns; false when stopped.
    auto cut = [&](const SignalArray &s, std::vector<double> &out) {
        // Appends to what is already in out. For a single file the windows of several signals pile
        // up that way, while the other mode passes an empty list for each signal.
        const Window w = window(s.startindex(), s.stopindex());
        const std::vector<double> fit = fitColumn(w.start, w.stop, 0);
        for (qint64 k = w.start; k < w.stop; ++k) {
            // Asked once every 65536 rows: often enough to react quickly, and rarely enough not to
            // slow the loop.
            if ((k - w.start) % 65536 == 0 && stopAsked())
                return false;
            for (int c : source)
                out.push_back(c == 0 ? timeAt(k) : c == 1 ? rawdata_->at(size_t(k)) : fit[size_t(k - w.start)]);
        }
        return true;
    };
    // s1 takes each signal, s2 those with a result table, s3 those with a marked row. Any other
    // text chooses nothing, and the report then says that no signal matches.
    auto chosen = [&](const SignalArray &s) {
        if (sel == u"radioButton_s1")
            return true;
        if (sel == u"radioButton_s2")
            return bool(s.signal());
        if (sel == u"radioButton_s3")
            return hasMark(s);
        return false;
    };
    const QStringList formats{".mat", ".npy", ".csv", ".txt", ".xlsx"};
    if (!formats.contains(suffix)) {
        report.message = nothingWritten(suffix);
        return report;
    }
    if (parm.at(QStringLiteral("savetype")).toString() == u"s") {
        // One file: the windows of the chosen found, one below the other.
        std::vector<double> rows;
        for (const auto &e : entries_)
            if (chosen(e.second) && !cut(e.second, rows)) {
                // In this mode the file is written after all windows are gathered, so a stop here
                // leaves nothing behind. In the mode below, files finished before the stop remain
                // and are listed in the report.
                report.stopped = true;
                return report;
            }
        if (stopAsked()) {
            report.stopped = true;
            return report;
        }
        if (rows.empty()) {
            report.message = QCoreApplication::translate("SignalModel", "Nothing was written: no signal matches the selection.");
            return report;
        }
        const QString filename = parm.at(QStringLiteral("filename")).toString();
        const QString path = joinPath(folder, filename);
        // The file is written in the format its name says when that is one written here:
        // the dialog's file chooser offers "run1.xlsx" (and takes "R.CSV") while its suffix
        // list stays at ".mat", and a MATLAB file named run1.xlsx was written.
        QString format = suffix;
        // A dot in first place does not begin an extension, so a name like ".csv" keeps the chosen
        // type. "R.CSV" is written as .csv, while "run1.v2" has no known ending and also keeps the
        // chosen type.
        if (const qsizetype dot = filename.lastIndexOf(u'.'); dot > 0) {
            const QString own = filename.mid(dot).toLower();
            if (formats.contains(own))
                format = own;
        }
        savedata(format, rows, qint64(rows.size()) / std::max<qint64>(cols, 1), cols, path, titles);
        report.written << path;
        return report;
    }
    for (const auto &e : entries_) {
        if (!chosen(e.second))
            continue;
        std::vector<double> rows;
        if (!cut(e.second, rows) || stopAsked()) {
            report.stopped = true;
            return report;
        }
        // Each signal gets a file of its own, named after its key, such as signal3.csv.
        const QString path = joinPath(folder, e.first + suffix);
        savedata(suffix, rows, qint64(rows.size()) / std::max<qint64>(cols, 1), cols, path, titles);
        report.written << path;
    }
    if (report.written.isEmpty())
        report.message = QCoreApplication::translate("SignalModel", "Nothing was written: no signal matches the selection.");
    return report;
}

// ---- PSD ------------------------------------------------------------------------------

QString SignalModel::psdUnit(const QString &unit, const QString &scaling)
{
    // Dollar signs mark the text as a formula for the plot: pA gives "$pA^2/Hz$" for a density and
    // "$pA^2$" otherwise.
    return scaling == u"density" ? QStringLiteral("$") + unit + QStringLiteral("^2/Hz$")
                                 : QStringLiteral("$") + unit + QStringLiteral("^2$");
}

namespace {

template <class T>
dsp::Spectrum periodogramOf(std::span<const T> x, double fs, const Record &p)
{
    // An unknown setting is an error instead of being passed over, so a misspelt one cannot
    // quietly leave the default in force. The scaling has no default and must be given.
    for (const auto &[key, v] : p)
        if (key != u"window" && key != u"nfft" && key != u"detrend" && key != u"scaling")
            throw TypeError(QStringLiteral("periodogram() got an unexpected keyword argument %1").arg(pyQuote(key)));
    const QString window = p.value(QStringLiteral("window"), QStringLiteral("boxcar")).toString();
    std::optional<std::size_t> nfft;
    if (p.contains(QStringLiteral("nfft")) && !p.at(QStringLiteral("nfft")).isNull()) {
        const qint64 n = p.at(QStringLiteral("nfft")).toInt();
        if (n <= 0)
            throw ValueError(QStringLiteral("nfft must be a positive whole number"));
        nfft = size_t(n);
    }
    const dsp::Detrend detrend = dsp::parseDetrend(p.value(QStringLiteral("detrend"), QStringLiteral("constant")).asString().toStdString());
    const dsp::Scaling scaling = dsp::parseScaling(p.at(QStringLiteral("scaling")).toString().toStdString());
    // An empty window gives an empty spectrum; the settings have been checked by then all the
    // same.
    if (x.empty())
        return {};
    return dsp::periodogram(x, fs, window.toStdString(), nfft, detrend, true, scaling);
}

std::vector<double> interleave(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> out;
    // Lays frequency and power side by side, f0, p0, f1, p1, as the rows of a table of two
    // columns. b must be at least as long as a.
    out.reserve(a.size() * 2);
    for (size_t i = 0; i < a.size(); ++i) {
        out.push_back(a[i]);
        out.push_back(b[i]);
    }
    return out;
}

} // namespace

dsp::Spectrum SignalModel::psdOf(const std::vector<double> &x, double fs, const Record &psdparam)
{
    return periodogramOf(std::span<const double>(x), fs, psdparam);
}

dsp::Spectrum SignalModel::psdOf(const NdArray &x, double fs, const Record &psdparam)
{
    // A long float trace is not copied into doubles first: that copy alone was twice the
    // recording.
    dsp::Spectrum s;
    if (x.dtype() == DType::Float32)
        s = periodogramOf(x.span<float>(), fs, psdparam);
    else if (x.dtype() == DType::Float64)
        s = periodogramOf(x.span<double>(), fs, psdparam);
    else
        return periodogramOf(std::span<const double>(x.toDoubleVector()), fs, psdparam);
    // Called once the samples have been read and before the result is given out, so a spectrum is
    // returned only if the array's source passes. The branch for other types returns earlier, from
    // a converted copy that lives until the transform is done.
    x.checkSource();
    return s;
}

bool SignalModel::savearrays(const QString &suffix, const QString &path, const std::vector<NamedArray> &arrays)
{
    if (suffix == u".mat") {
        // An array of one dimension becomes a single row, 1 x n, since a MATLAB matrix has at
        // least two dimensions.
        std::vector<MatMatrix> vars;
        for (const NamedArray &a : arrays)
            vars.push_back({a.name, a.values, a.shape.size() > 1 ? a.shape[0] : 1, a.shape.empty() ? 1 : a.shape.back(), a.bytes});
        writeMat(path, vars);
    } else if (suffix == u".npy") {
        std::vector<std::pair<QString, QByteArray>> members;
        for (const NamedArray &a : arrays)
            members.emplace_back(QString::fromLatin1(a.name),
                                 a.bytes.empty() ? npyOf(a.values, a.shape)
                                                 : npyBytes(QStringLiteral("|u1"), a.shape, a.bytes.data(), a.bytes.size()));
        // The ending is added to the full path: a path ending in ".npy" becomes ".npy.npz", the
        // form of name the analyses below use too.
        writeNpz(path + QStringLiteral(".npz"), members);
    } else {
        return false;
    }
    return true;
}

SignalModel::PsdResult SignalModel::psdanalysis(const Record &parm) const
{
    const Record &p = parm.at(QStringLiteral("psdparam")).toRecord();
    const QString psdunit = psdUnit(unit, p.at(QStringLiteral("scaling")).toString());
    PsdResult out;
    out.header = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(QStringList{"Frequency", "X", "Hz", "float64"})},
         {frame::Scalar("B"), frame::ColumnInput(QStringList{"PSD", "Y", frame::NDArray::cutText(psdunit, 20), "float64"})}});
    const QStringList columns{QStringLiteral("Frequenct(Hz)"), QStringLiteral("PSD(") + psdunit + u')'};
    const qint64 input = parm.at(QStringLiteral("input")).toInt();
    const bool tofile = parm.at(QStringLiteral("tofile")).toBool();
    const QString folder = parm.at(QStringLiteral("folder")).toString();
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    auto save = [&](const dsp::Spectrum &s, const QString &key) {
        const QString path = joinPath(folder, key + suffix);
        if (savedata(suffix, interleave(s.f, s.pxx), qint64(s.f.size()), 2, path, columns))
            out.report.written << path;
        else
            out.report.message = nothingWritten(suffix);
    };
    // Input 0 is the current signal, and only it gives the spectrum back for drawing in the
    // window. currentrawdata() throws when no signal is chosen, so the key can be used below
    // without a test.
    if (input == 0) {
        const dsp::Spectrum s = psdOf(currentrawdata(), fs_.value_or(1.0), p);
        // A stop asked for while the window waits for the transform writes no file.
        dsp::stopPoint();
        if (tofile)
            save(s, *currentindex_);
        if (parm.at(QStringLiteral("tofigure")).toBool())
            out.chart = std::make_pair(s.f, s.pxx);
        return out;
    }
    for (const auto &e : entries_) {
        // 1 takes each signal, 2 those with a result table, 3 those with a marked row.
        const bool take = input == 1 || (input == 2 && e.second.signal()) || (input == 3 && hasMark(e.second));
        if (!take)
            continue;
        const dsp::Spectrum s =
            psdOf(getrawdata(e.second.startindex(), e.second.stopindex()), fs_.value_or(1.0), p);
        if (tofile)
            save(s, e.first);
        if (parm.at(QStringLiteral("tofigure")).toBool()) {
            // For several signals the figure goes to an image file for each, also when no data
            // files were asked for, and the report lists it among the files written.
            const Window w = window(e.second.startindex(), e.second.stopindex());
            out.report.written << linechartpsd(s.f, s.pxx, rawtime(w.start, w.stop),
                                               rawdata_->slice(w.start, w.stop).toDoubleVector(), e.first, unit, folder);
        }
    }
    if (out.report.written.isEmpty() && out.report.message.isEmpty())
        out.report.message = QCoreApplication::translate("SignalModel", "Nothing was written: no signal matches the selection.");
    return out;
}

QString SignalModel::linechartpsd(const std::vector<double> &x, const std::vector<double> &y,
                                  const std::vector<double> &time, const std::vector<double> &current,
                                  const QString &key, const QString &unit, const QString &folder)
{
    plot::Figure fig;
    // The trace takes the upper quarter of the figure and the spectrum the lower three quarters.
    auto gs = fig.add_gridspec(2, 1, Record{{QStringLiteral("height_ratios"), List{Value(1), Value(3)}}});
    plot::Axes *top = fig.add_subplot((*gs)(0, 0));
    // Dots without a connecting line: the samples themselves are shown.
    top->plot(time, current, QString(),
              Record{{QStringLiteral("linestyle"), QStringLiteral("none")}, {QStringLiteral("marker"), QStringLiteral(".")},
                     {QStringLiteral("markersize"), 1}});
    top->set_xlabel(QStringLiteral("time (s)"));
    top->set_ylabel(QStringLiteral("Current (") + unit + u')');
    top->set_title(QStringLiteral("Origin Data"));
    plot::Axes *bottom = fig.add_subplot((*gs)(1, 0));
    bottom->plot(x, y);
    bottom->set_xscale(QStringLiteral("log"));
    bottom->set_yscale(QStringLiteral("log"));
    bottom->set_xlabel(QStringLiteral("Frequenct(Hz)"));
    bottom->set_ylabel(QStringLiteral("PSD(") + unit + u')');
    fig.tight_layout();
    // Named after the signal's key, for example signal3_psd.tif, so that it stands beside the data
    // file of the same signal.
    const QString path = joinPath(folder, key + QStringLiteral("_psd.tif"));
    fig.savefig(path, Record{{QStringLiteral("dpi"), 300}});
    return path;
}

// ---- STFT, recurrence plot, detrending ------------------------------------------------

SignalModel::StftMap SignalModel::stftOf(const std::vector<double> &x, double fs, const Record &sp)
{
    for (const auto &[key, v] : sp)
        if (key != u"window" && key != u"nperseg" && key != u"detrend")
            throw TypeError(QStringLiteral("stft() got an unexpected keyword argument %1").arg(pyQuote(key)));
    const QString window = sp.value(QStringLiteral("window"), QStringLiteral("hann")).toString();
    const qint64 nperseg = sp.value(QStringLiteral("nperseg"), 256).toInt();
    if (nperseg <= 0)
        throw ValueError(QStringLiteral("nperseg must be a positive integer"));
    // False, the default, means no detrending; a text names the method. True names none and is
    // refused.
    const Value det = sp.value(QStringLiteral("detrend"), false);
    const dsp::Detrend detrend = det.isBool() ? (det.toBool() ? throw ValueError(QStringLiteral("detrend True is not a method"))
                                                              : dsp::Detrend::None)
                                              : dsp::parseDetrend(det.toString().toStdString());
    const dsp::StftResult r = dsp::stft(x, fs, window.toStdString(), size_t(nperseg), {}, {}, detrend);
    StftMap out{r.f, r.t, std::vector<double>(r.z.size())};
    // Ten times the natural logarithm of the magnitude: 1 gives 0, 10 gives about 23.03, and a
    // magnitude of zero gives minus infinity.
    for (size_t i = 0; i < r.z.size(); ++i)
        out.amp[i] = 10.0 * std::log(std::abs(r.z[i]));
    return out;
}

SignalModel::StftResult SignalModel::stftanalysis(const Record &parm) const
{
    StftResult out;
    const NdArray x = currentrawdata();
    StftMap r = stftOf(x.toDoubleVector(), fs_.value_or(1.0), parm.at(QStringLiteral("stftparm")).toRecord());
    // A stop asked for while the window waits for the map writes no file.
    dsp::stopPoint();
    const QString name = *currentindex_;
    if (parm.at(QStringLiteral("tofile")).toBool()) {
        const QString folder = parm.at(QStringLiteral("folder")).toString();
        const QString suffix = parm.at(QStringLiteral("suffix")).toString();
        if (suffix == u".mat") {
            const QString path = joinPath(folder, name + suffix);
            // The map has one row per frequency and one column per time, which is the order in
            // which amp is stored.
            writeMat(path, {{"t", r.t, 1, r.t.size()}, {"f", r.f, 1, r.f.size()}, {"amp", r.amp, r.f.size(), r.t.size()}});
            out.report.written << path;
        } else if (suffix == u".npy") {
            const QString path = joinPath(folder, name + QStringLiteral(".npy.npz"));
            writeNpz(path, {{"t", npyOf(r.t, {r.t.size()})},
                            {"f", npyOf(r.f, {r.f.size()})},
                            {"amp", npyOf(r.amp, {r.f.size(), r.t.size()})},
                            {"rawdata", npyOf(x)}});
            out.report.written << path;
        } else {
            out.report.message = QCoreApplication::translate("SignalModel", "Nothing was written: the file type %1 is not .mat or .npy.").arg(pyQuote(suffix));
        }
    }
    // This comes after the files, because the map's vectors are moved out of r here and would be
    // empty for a writer that followed.
    if (parm.at(QStringLiteral("tofigure")).toBool()) {
        out.name = name;
        out.samples = x;
        out.f = std::move(r.f);
        out.t = std::move(r.t);
        out.amp = std::move(r.amp);
    }
    return out;
}

// 17 bytes for each pair of samples: two doubles and one byte. For 10,000 samples that is 1.7 GB.
// It is computed in doubles, so a long window gives a large number and no integer overflow.
double SignalModel::rcplotBytes(qint64 n)
{
    // The distances as doubles, a sorted copy for the percentile, and the image.
    return double(n) * double(n) * (2 * sizeof(double) + 1);
}

double SignalModel::rcplotLimit()
{
    // Assumed where the size of the memory cannot be asked. A quarter of it is allowed, here 2
    // GiB.
    double physical = 8.0 * 1024 * 1024 * 1024;
#if defined(__linux__)
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        physical = double(pages) * double(pageSize);
#endif
    return physical / 4;
}

// Settles the side of the image and refuses a window that is too long. It has to run before
// recurrenceImage(), which allocates without asking.
qint64 SignalModel::rcplotSide(const Value &pixel, qint64 n)
{
    qint64 side = 0;
    if (pixel.isText()) {
        bool ok = false;
        side = pixel.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(pixel.toString())));
    } else {
        side = pixel.toInt();
    }
    if (side < 0)
        throw ValueError(QStringLiteral("the image side %1 is negative").arg(side));
    // A side of 0 means one pixel per sample.
    if (side == 0)
        side = n;
    if (n == 0)
        throw ValueError(QStringLiteral("the signal window holds no samples"));
    // The plot holds all n x n distances: a window too long for memory is refused with
    // what it would need, where the allocation would end the program.
    const double need = rcplotBytes(n) + double(side) * double(side);
    if (need > rcplotLimit())
        throw ValueError(QCoreApplication::translate("SignalModel", "The recurrence plot of %1 samples needs %2 GB of memory, more "
                                                                   "than the %3 GB it may use; choose a shorter signal.")
                             .arg(n)
                             .arg(need / 1e9, 0, 'f', 1)
                             .arg(rcplotLimit() / 1e9, 0, 'f', 1));
    return side;
}

std::vector<std::uint8_t> SignalModel::recurrenceImage(const std::vector<double> &samples, qint64 side)
{
    std::vector<double> z = samples;
    const qint64 n = qint64(z.size());
    if (n == 0)
        throw ValueError(QStringLiteral("the signal window holds no samples"));
    // Mean and standard deviation summed as NumPy sums them. A recording's samples are
    // quantised, so many distances are equal and the threshold is one of them: a last bit
    // of the standard deviation other than NumPy's split such a tie differently and
    // turned some 5 % of the image's pixels (a sequential sum did).
    const double mean = frame::numpyPairwiseSum(z.data(), z.size()) / double(n);
    std::vector<double> squares(z.size());
    for (size_t i = 0; i < z.size(); ++i)
        squares[i] = (z[i] - mean) * (z[i] - mean);
    const double sd = std::sqrt(frame::numpyPairwiseSum(squares.data(), squares.size()) / double(n));
    // Gives the memory back now; the matrix of distances allocated next is by far the larger part.
    std::vector<double>().swap(squares);
    // A sample that is no number (a NaN or an infinity) makes the mean and spread none:
    // said as such, where it was said to make the samples all equal.
    if (!std::isfinite(mean) || !std::isfinite(sd))
        throw ValueError(QCoreApplication::translate("SignalModel", "The signal window holds samples that are not numbers (NaN or infinite); they have no recurrence plot."));
    if (!(sd > 0))
        throw ValueError(QCoreApplication::translate("SignalModel", "The samples of the signal window are all equal; they have no recurrence plot."));
    for (double &v : z)
        v = (v - mean) / sd;
    // Threshold: the 20th percentile (linear interpolation) of all n x n distances.
    const size_t nn = size_t(n) * size_t(n);
    // Each distance is the absolute difference of two samples in units of the standard deviation,
    // so the image does not depend on the scale or offset of the recording.
    std::vector<double> d(nn);
    for (qint64 i = 0; i < n; ++i)
        for (qint64 j = 0; j < n; ++j)
            d[size_t(i) * size_t(n) + size_t(j)] = std::abs(z[size_t(i)] - z[size_t(j)]);
    std::vector<double> sorted(d);
    // The percentile falls between two places of the sorted distances. For 10 samples there are
    // 100 distances and the position is 19.8: the threshold lies eight tenths of the way from
    // place 19 to place 20.
    const double pos = 0.2 * double(nn - 1);
    const size_t lo = size_t(std::floor(pos));
    // Puts only this one place in order, which is much cheaper than a full sort. What stands
    // behind it is not smaller, so the next value in order is the minimum of that part.
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(lo), sorted.end());
    const double a = sorted[lo];
    double b = a;
    if (lo + 1 < nn)
        b = *std::min_element(sorted.begin() + std::ptrdiff_t(lo) + 1, sorted.end());
    const double thr = a + (pos - double(lo)) * (b - a);
    std::vector<double>().swap(sorted);
    // Nearest-neighbour resize of the 0/255 image to side x side.
    std::vector<std::uint8_t> img(size_t(side) * size_t(side));
    for (qint64 r = 0; r < side; ++r) {
        // Takes the sample under the centre of the pixel. Reducing 4 samples to 2 pixels picks
        // samples 1 and 3; with one pixel per sample each gets its own. The upper limit keeps a
        // rounded value inside the matrix.
        const size_t sr = std::min<size_t>(size_t((double(r) + 0.5) * double(n) / double(side)), size_t(n - 1));
        for (qint64 c = 0; c < side; ++c) {
            const size_t sc = std::min<size_t>(size_t((double(c) + 0.5) * double(n) / double(side)), size_t(n - 1));
            // Strictly below the threshold is white. Distances equal to it stay black, which is
            // why the threshold has to be exact to the last bit.
            img[size_t(r) * size_t(side) + size_t(c)] = d[sr * size_t(n) + sc] < thr ? 255 : 0;
        }
    }
    return img;
}

SignalModel::RcplotResult SignalModel::rcplot(const Record &parm) const
{
    RcplotResult out;
    const NdArray x = currentrawdata();
    const qint64 n = qint64(x.size());
    // Before the samples are copied and the distances are made, so that a window too long is
    // refused while little memory is in use.
    const qint64 side = rcplotSide(parm.at(QStringLiteral("plotparm")).toRecord().at(QStringLiteral("pixel")), n);
    out.side = side;
    out.img = recurrenceImage(x.toDoubleVector(), side);
    // A stop asked for while the window waits for the image writes no file.
    dsp::stopPoint();
    const QString name = *currentindex_;
    if (parm.at(QStringLiteral("tofile")).toBool()) {
        const QString folder = parm.at(QStringLiteral("folder")).toString();
        const QString suffix = parm.at(QStringLiteral("suffix")).toString();
        // Fills the field for doubles only; writeMat() sees that bytes are given and writes those.
        std::vector<double> img(out.img.begin(), out.img.end());
        if (suffix == u".mat") {
            const QString path = joinPath(folder, name + suffix);
            const std::vector<double> raw = x.toDoubleVector();
            // "img" as uint8, as in the NumPy archive (it used to be written as doubles).
            writeMat(path, {{"img", img, size_t(side), size_t(side), out.img}, {"rawdata", raw, 1, raw.size()}});
            out.report.written << path;
        } else if (suffix == u".npy") {
            const QString path = joinPath(folder, name + QStringLiteral(".npy.npz"));
            writeNpz(path, {{"img", npyBytes(QStringLiteral("|u1"), {size_t(side), size_t(side)}, out.img.data(), out.img.size())},
                            {"rawdata", npyOf(x)}});
            out.report.written << path;
        } else {
            out.report.message = QCoreApplication::translate("SignalModel", "Nothing was written: the file type %1 is not .mat or .npy.").arg(pyQuote(suffix));
        }
    }
    if (parm.at(QStringLiteral("tofigure")).toBool()) {
        out.name = name;
        out.samples = x;
    } else {
        // Not needed without a figure. The side stays set in either case.
        out.img.clear();
    }
    return out;
}

// Takes the mean off three stretches separately: before the signal, the signal, and after it. Each
// is centred on zero, but a slope within a stretch stays. The result is a new list; the trace is
// not changed.
std::vector<double> SignalModel::detrendsignal(const QString &key) const
{
    const SignalArray s = at(key);
    const Window w = window(s.startindex(), s.stopindex());
    std::vector<double> d = rawdata_->slice(w.start, w.stop).toDoubleVector();
    const qint64 L = qint64(d.size());
    // Borders counted within the window, with the start sample still in the first stretch. For a
    // signal from 500 to 700 and a margin of 100 the window starts at 400, and the stretches are 0
    // to 100, 101 to 299 and 300 to 399.
    const qint64 p1 = std::clamp<qint64>(s.startindex() - w.start + 1, 0, L);
    const qint64 p2 = std::clamp<qint64>(s.stopindex() - w.start, 0, L);
    auto center = [&](qint64 a, qint64 b) {
        // A stretch may be empty when the signal touches an end of the trace; its mean would be a
        // division by zero.
        if (b <= a)
            return;
        double m = 0;
        for (qint64 i = a; i < b; ++i)
            m += d[size_t(i)];
        m /= double(b - a);
        for (qint64 i = a; i < b; ++i)
            d[size_t(i)] -= m;
    };
    center(0, p1);
    center(p1, p2);
    center(p2, L);
    return d;
}

// ---- ModelFileTask --------------------------------------------------------------------

struct ModelFileTask::Impl {
    QThread *thread = nullptr;
};

ModelFileTask::ModelFileTask(QObject *parent) : QObject(parent), d_(std::make_unique<Impl>())
{
    // The result travels as a signal argument, and Qt must know its type for connections that
    // queue it. The static makes this happen once for the program.
    static const int registered = qRegisterMetaType<velmora::nanoporestore::ModelFileResult>();
    Q_UNUSED(registered);
}

// Waits until the file has been read; the reading is not cut short. The worker holds a plain
// pointer to this object, so the object must not go away before the thread has ended.
ModelFileTask::~ModelFileTask()
{
    if (d_->thread) {
        d_->thread->wait();
        delete d_->thread;
    }
}

bool ModelFileTask::isRunning() const { return d_->thread && d_->thread->isRunning(); }

void ModelFileTask::wait()
{
    // The thread's end is not yet the delivery: the result is then waiting in the event queue.
    // Sending the posted events here means finished() has been emitted when this returns. It must
    // be called on the task's own thread.
    if (d_->thread)
        d_->thread->wait();
    QCoreApplication::sendPostedEvents(this);
}

void ModelFileTask::start(const QString &path)
{
    // One file at a time. A thread that has ended is only cleared away at the next start or in the
    // destructor.
    if (isRunning())
        throw ValueError(QStringLiteral("a model file is being read"));
    if (d_->thread) {
        d_->thread->wait();
        delete d_->thread;
    }
    QPointer<ModelFileTask> self(this);
    // The worker reads into a result of its own and touches no member of the task. The signal is
    // emitted from the queued call, so receivers run on the task's thread; the guarded pointer is
    // tested there in case the task is gone by then.
    d_->thread = QThread::create([self, path, target = this] {
        ModelFileResult result = readModelFile(path);
        // Delivered on the task's own thread, through its event queue.
        QMetaObject::invokeMethod(
            target,
            [self, path, result = std::move(result)] {
                if (self)
                    emit self->finished(path, result);
            },
            Qt::QueuedConnection);
    });
    d_->thread->start();
}

} // namespace velmora::nanoporestore
