#pragma once
// The signal model of the nanopore toolbox (velmora.widget.daravevevidazod.nanoporestore):
// one sampled trace with its rate, unit and fit trace, and the signals (events or cut
// stretches) taken from it, each with its sample range and its table of fitted stages.
//
// - SignalRecord / SignalArray: the four-entry record of one signal and the thin, shared
//   handle over it (a change through the handle shows in the caller's record).
// - SignalModel: an insertion-ordered map from "signal<n>" to SignalArray plus the trace,
//   the header table of the result columns, the signal windows (the signal's range widened
//   by baseindex samples on each side), editing, result assembly, the ".vlmmd" model file
//   (current layout and the older one), exports, PSD, STFT, recurrence plot, detrending.
//
// Storage: the trace and the fit trace are NdArrays kept in their element type and handed
// out without copying; a window of either is a slice sharing its storage, so writes into a
// window of a fit trace with samples of its own reach the fit trace. A fit trace made from
// the trace (resetfitdata) is the trace's samples, read-only, until the model first writes
// it (setCurrentfitdata, updatefitdata), which gives it samples of its own: the trace is
// held once until then. A run's fit trace may be held as the way to make it
// (setFitdataLater, LaterFitdata): it is made by its first reader, on any thread, so a run
// hands its results over without an array of the trace's length, and the fit trace of the
// results a run replaces can be let go before the run and made again if it fails. One of
// two columns is then held compact (FitColumns: its first column, the second made from it
// in blocks); the toolbox's own readers go through fitColumn, compactFitdata and the saved
// file, which never make its N x 2 array; fitdata() still makes that for the others. The time
// axis is not stored: sample k lies at k * (n - 1) / fs / (n - 1) seconds, the last one
// exactly at (n - 1) / fs.
//
// Nothing here shows a message or touches a widget; the messages it hands its callers
// (model file reports, exports that wrote nothing, refused recurrence plots) are
// translated in the context "SignalModel". The model takes no lock: a worker
// reads a model only while nothing changes it, and builds a model of its own when it
// produces one (ModelFileTask hands a read model back through a queued signal).
#include "core/ndarray.h"
#include "core/record.h"
#include "dsp/spectral.h"
#include "frame/dataframe.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora::h5 {
class File;
}

namespace velmora::nanoporestore {

// The eight analysis model names, in order.
const QStringList &analysismodel();
// The 17 base result column names, their units for "pA" and their value types.
const QStringList &head();
const QStringList &unit();
const QStringList &dtype();
// Spreadsheet column labels "A".."Z", "AA".., the first num of them.
QStringList iter_all_strings(qint64 num);

// The version from which model files keep their signals in /resdata.
inline constexpr const char *kCurrentLayoutVersion = "3.0.7";

struct SignalRecord {
    qint64 startindex = 0;
    qint64 stopindex = 0;
    qint64 name = 0;
    std::optional<frame::DataFrame> signal;   // the signal's result table, one row per stage
};

class SignalArray {
public:
    // TypeError for a null record.
    explicit SignalArray(std::shared_ptr<SignalRecord> datalist);

    const std::shared_ptr<SignalRecord> &data() const { return d_; }
    qint64 startindex() const { return d_->startindex; }
    void setStartindex(qint64 v) { d_->startindex = v; }
    qint64 stopindex() const { return d_->stopindex; }
    void setStopindex(qint64 v) { d_->stopindex = v; }
    qint64 name() const { return d_->name; }
    void setName(qint64 v) { d_->name = v; }
    const std::optional<frame::DataFrame> &signal() const { return d_->signal; }
    void setSignal(std::optional<frame::DataFrame> table) { d_->signal = std::move(table); }
    // "stageCount" of the table's first row; 0 without a table. KeyError without the column
    // or a row labelled 0.
    double stepsize() const;
    // [name, startindex, stopindex].
    std::array<qint64, 3> get_infotable() const;

private:
    std::shared_ptr<SignalRecord> d_;
};

// Bounds [start, stop) of a signal window in a series of n samples.
struct Window {
    qint64 start = 0;
    qint64 stop = 0;
    qint64 size() const { return stop - start; }
};

// What an export or analysis wrote.
struct WriteReport {
    QStringList written;   // the files, in the order they were written
    QString message;       // why nothing was written, when nothing was
    bool stopped = false;  // a stop asked for (dsp/stop.h) ended the writing before its end
};

// A fit trace of two columns held compact (the ADEPT and k-means models'): what it holds
// is the maker's affair (its first column whole, its second made from it in blocks), read
// a block of a column at a time from any thread.
class FitColumns {
public:
    virtual ~FitColumns() = default;
    virtual std::size_t rows() const = 0;
    // Rows [first, first + count) of column 0 or 1 into out.
    virtual void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const = 0;
};

// The N x 2 float64 array of a compact fit trace, filled on all cores.
NdArray wholeFitColumns(const FitColumns &columns);

// A fit trace given by the way to make it: made by the first get() (on any thread; readers
// meanwhile wait for it). An error of the maker reaches that reader and leaves the trace
// unmade, so a later get() tries again. release() lets the made trace go, to be made again
// by the next get(): the caller of a run does so before the run, so that the fit trace of
// the results held is not kept beside the run's (a run that fails or is stopped leaves the
// results whole, their fit trace made again when it is next read). Called on the thread
// that owns the model while no reader holds what get() returned.
//
// One of two columns is made compact (FitColumns): columns() makes and hands out that, and
// get() the whole N x 2 array from it, for the readers that want an array (kept until
// release, beside the compact form). What columns() handed out stays readable while its
// holder keeps it; release() lets go of the model's hold.
class LaterFitdata {
public:
    explicit LaterFitdata(std::function<NdArray()> make);
    explicit LaterFitdata(std::function<std::shared_ptr<const FitColumns>()> makeColumns);
    LaterFitdata(const LaterFitdata &) = delete;
    LaterFitdata &operator=(const LaterFitdata &) = delete;
    const std::optional<NdArray> &get();
    // The compact form, made now if it is not held; null for a fit trace of one column.
    std::shared_ptr<const FitColumns> columns();
    bool isCompact() const { return bool(makeColumns_); }
    bool isMade() const { return made_.load(); }
    void release();

private:
    std::shared_ptr<const FitColumns> columnsLocked();

    std::mutex mutex_;
    std::function<NdArray()> make_;
    std::function<std::shared_ptr<const FitColumns>()> makeColumns_;
    std::shared_ptr<const FitColumns> columns_;
    std::optional<NdArray> fit_;
    std::atomic<bool> made_{false};
};

class SignalModel {
public:
    SignalModel();

    QString version;   // the running program's version at construction

    // --- fields -----------------------------------------------------------------------
    const std::optional<double> &fs() const { return fs_; }
    void setFs(std::optional<double> fs) { fs_ = fs; }
    const std::optional<NdArray> &rawdata() const { return rawdata_; }
    // Stores the trace (1-D) and rebuilds the time axis; TypeError when fs is not set
    // (the trace is stored, the time axis keeps its previous length).
    void setRawdata(NdArray data);
    // Time of sample k of the current time axis, in seconds.
    double timeAt(qint64 k) const;
    qint64 rawtimeSize() const { return timeCount_; }
    // The time axis over [start, stop) (a new vector).
    std::vector<double> rawtime(qint64 start, qint64 stop) const;
    const std::optional<QString> &currentindex() const { return currentindex_; }
    void setCurrentindex(std::optional<QString> key) { currentindex_ = std::move(key); }
    // The fit trace; one given by the way to make it is made here when no reader has yet.
    const std::optional<NdArray> &fitdata() const;
    void setFitdata(std::optional<NdArray> data)
    {
        laterFit_.reset();
        fitdata_ = std::move(data);
    }
    // The fit trace becomes the one later makes, made by its first reader; the fit trace
    // held before is let go now.
    void setFitdataLater(std::shared_ptr<LaterFitdata> later)
    {
        fitdata_.reset();
        laterFit_ = std::move(later);
    }
    // The fit trace held as the way to make it, made or not (null for one held as an array,
    // as after a hand edit), for a caller that lets it go before a run (release).
    const std::shared_ptr<LaterFitdata> &laterFitdata() const { return laterFit_; }
    // A fit trace of two columns held compact, made here when no reader has yet; null for
    // a fit trace held otherwise (read fitdata()). The readers of a shown window, of the
    // whole trace drawn and of the saved file go through it, so that the whole N x 2 array
    // is never made for them.
    std::shared_ptr<const FitColumns> compactFitdata() const;
    // The columns of the fit trace (0 without one, 1 or 2), a compact one left unmade.
    std::size_t fitColumnCount() const;
    // Column `column` of fit rows [start, stop) (clamped) as doubles. TypeError without a
    // fit trace, IndexError for a column it does not have (1 of a one-column fit trace).
    std::vector<double> fitColumn(qint64 start, qint64 stop, std::size_t column) const;
    const QString &fitmode() const { return fitmode_; }
    void setFitmode(const QString &mode) { if (mode != fitmode_) fitmode_ = mode; }
    const std::optional<Record> &fitparm() const { return fitparm_; }
    void setFitparm(std::optional<Record> parm) { fitparm_ = std::move(parm); }

    std::optional<frame::DataFrame> resulttable;
    std::optional<frame::DataFrame> htinfo;
    QString unit = QStringLiteral("pA");
    qint64 baseindex = 200;
    Record attrinfo;   // "filename", "comments", "Range"
    QString filename;

    // --- the map of signals -----------------------------------------------------------
    qint64 size() const { return qint64(entries_.size()); }
    bool contains(const QString &key) const;
    // KeyError for a key the model does not hold.
    SignalArray at(const QString &key) const;
    // A new key goes to the end; an existing key keeps its place.
    void set(const QString &key, SignalArray value);
    // KeyError for an absent key.
    SignalArray pop(const QString &key);
    void clear()
    {
        entries_.clear();
        positions_.clear();
    }
    QStringList datalist() const;
    // The key at position i of the order; IndexError outside.
    const QString &keyAt(qint64 i) const;
    QStringList fetchdatalist() const { return datalist(); }
    std::vector<SignalArray> values() const;

    // --- reading ----------------------------------------------------------------------
    // (time axis, trace) and (time axis, fit trace), the console's getrawdata and
    // getfitdata; an empty array for a trace the model does not hold.
    std::pair<std::vector<double>, NdArray> readrawdata() const;
    std::pair<std::vector<double>, NdArray> readfitdata() const;
    qint64 datasize() const;                           // TypeError without a trace
    QString dataduration() const;
    SignalArray currentsignal() const;                 // KeyError without a current signal
    std::optional<frame::DataFrame> currentTable() const;
    Window window(qint64 s_index, qint64 end_index) const;
    Window currentWindow() const;
    NdArray currentrawdata() const;
    std::vector<double> currentrawtime() const;
    NdArray currentfitdata() const;
    // Copies values (window length, or one value filling it) into the fit trace over the
    // current window, into its column `column` when it has two; ValueError for another
    // length (the fit trace is unchanged).
    void setCurrentfitdata(std::span<const double> values, std::size_t column = 0);
    // Sets fit rows [start, stop) (clamped to the trace) of column `column` to value, as
    // setCurrentfitdata does over the window.
    void setFitRows(qint64 start, qint64 stop, double value, std::size_t column = 0);
    std::array<qint64, 2> sliceindex() const;
    NdArray getrawdata(qint64 s_index, qint64 end_index) const;
    std::vector<double> getrawtime(qint64 s_index, qint64 end_index) const;
    NdArray getfitdata(qint64 s_index, qint64 end_index) const;   // TypeError without a fit trace
    struct SignalWindows {
        std::vector<double> rawtime;
        NdArray rawdata;
        std::optional<NdArray> fitdata;
        std::optional<frame::DataFrame> fitresult;
    };
    SignalWindows readsignal(const QString &name) const;
    // One mask per part of the current signal (baseline before it, then the stages);
    // nothing when it has no result table.
    std::optional<std::vector<std::vector<std::uint8_t>>> stepslice() const;

    // --- editing ----------------------------------------------------------------------
    QString addsignal(std::shared_ptr<SignalRecord> newsig);
    bool deletesignal();
    std::optional<bool> resetsignal();
    void resetyallsignal();
    // The fit trace becomes the trace itself (shared until its first write).
    void resetfitdata();
    // Whether the fit trace is still the trace's own samples (nothing written to it).
    bool fitIsTrace() const;
    // Overwrites fit samples [start, stop) (of column `column` of a fit trace of two): one
    // value fills the stretch, else the lengths must agree (ValueError; nothing changes).
    void updatefitdata(qint64 start, qint64 stop, std::span<const double> newfits, std::size_t column = 0);

    // --- the header table ---------------------------------------------------------------
    std::vector<std::pair<QString, QString>> basehead() const;
    std::pair<QStringList, QStringList> infohead() const;
    frame::DataFrame buildhtinfo() const;
    QStringList colnames() const;
    Record fetchdatainfo() const;

    // --- result assembly ----------------------------------------------------------------
    frame::DataFrame builtresult() const;   // ValueError "No objects to concatenate" for none
    qint64 resultsize() const;
    frame::DataFrame buildinfotable() const;

    // --- the model file -----------------------------------------------------------------
    // Write the current (v2) or the older (v1) layout. The file is written beside the
    // target and moved over it only when complete, so a failed save leaves an existing
    // file as it was. A raised stop flag ends the save before the file is moved over the
    // target: nothing is written and false is returned.
    bool savemodelv2(const QString &savefilename, const std::atomic<bool> *stop = nullptr) const;
    void savemodel(const QString &savefilename) const;
    // Fill this (new, empty) model from an open file of either layout.
    void loadmodelv2(const h5::File &hf);
    void loadmodelv1(const h5::File &hf);

    // --- exports ------------------------------------------------------------------------
    WriteReport exportTable(const Record &parm) const;
    WriteReport exportRawdata(const Record &parm) const;
    // One rows x cols matrix (row-major) by suffix (".mat", ".npy", ".csv"/".txt",
    // ".xlsx"); false when the suffix names no format (nothing written).
    static bool savedata(const QString &suffix, std::span<const double> data, qint64 rows, qint64 cols,
                         const QString &path, const QStringList &columns);

    // Named arrays (row-major values with their shape) into a compressed MATLAB file
    // (".mat", vectors as 1 x N rows) or an uncompressed NumPy archive (".npy": the file
    // path + ".npz"); false for another suffix (nothing written). An array given as
    // bytes is stored as uint8 in the archive (its values, as doubles, in the MATLAB file).
    struct NamedArray {
        const char *name;
        std::span<const double> values;
        std::vector<size_t> shape;
        std::span<const std::uint8_t> bytes = {};
    };
    static bool savearrays(const QString &suffix, const QString &path, const std::vector<NamedArray> &arrays);

    // --- frequency analyses -------------------------------------------------------------
    // The periodogram of samples with the PSD record's "window", "nfft", "detrend" and
    // "scaling" (TypeError for another key, ValueError for a bad value, naming it).
    static dsp::Spectrum psdOf(const std::vector<double> &x, double fs, const Record &psdparam);
    // The same of an array's samples, read where they lie when they are float or double.
    static dsp::Spectrum psdOf(const NdArray &x, double fs, const Record &psdparam);
    // The STFT of samples with the record's "window", "nperseg" and "detrend" (false for
    // none): frequencies, segment times and 10 ln |Z| (row-major, f x t).
    struct StftMap {
        std::vector<double> f, t, amp;
    };
    static StftMap stftOf(const std::vector<double> &x, double fs, const Record &stftparm);
    struct PsdResult {
        std::optional<std::pair<std::vector<double>, std::vector<double>>> chart;   // (f, P) of input 0
        frame::DataFrame header;   // 4 x 2 header table of the PSD sheet
        WriteReport report;
    };
    PsdResult psdanalysis(const Record &parm) const;
    static QString psdUnit(const QString &unit, const QString &scaling);
    // The figure of one signal's PSD (its trace above, the spectrum on log-log axes
    // below), saved as <folder>/<key>_psd.tif at 300 dpi; returns the file. Uses no
    // model state and no window, so it may run on any thread.
    static QString linechartpsd(const std::vector<double> &x, const std::vector<double> &y,
                                const std::vector<double> &time, const std::vector<double> &current,
                                const QString &key, const QString &unit, const QString &folder);

    struct StftResult {
        QString name;
        NdArray samples;
        std::vector<double> f, t;
        std::vector<double> amp;   // row-major, f.size() x t.size()
        WriteReport report;
    };
    // The result's arrays are filled only when "tofigure" is true.
    StftResult stftanalysis(const Record &parm) const;

    struct RcplotResult {
        QString name;
        NdArray samples;
        qint64 side = 0;
        std::vector<std::uint8_t> img;   // side x side, 0 or 255
        WriteReport report;
    };
    // ValueError for a window of equal samples, or one whose n x n plot would not fit in
    // memory (the message says how much it would need).
    RcplotResult rcplot(const Record &parm) const;
    // The memory the recurrence plot of n samples needs, in bytes, and the most it may use.
    // The recurrence image of samples: standardised, |z_i - z_j| below the 20th
    // percentile of all n x n distances is 255, else 0, resized to side x side by the
    // nearest sample. ValueError for samples that are all equal.
    // The side of the image for the dialog's "pixel" (text or number; 0 the n samples);
    // ValueError for a bad value or a plot that would not fit in memory.
    static qint64 rcplotSide(const Value &pixel, qint64 n);
    static std::vector<std::uint8_t> recurrenceImage(const std::vector<double> &samples, qint64 side);
    static double rcplotBytes(qint64 n);
    static double rcplotLimit();

    std::vector<double> detrendsignal(const QString &key) const;

private:
    std::optional<double> fs_;
    std::optional<NdArray> rawdata_;
    qint64 timeCount_ = 0;
    double timeStep_ = 0;
    double timeLast_ = 0;
    std::optional<QString> currentindex_;
    std::optional<NdArray> fitdata_;
    std::shared_ptr<LaterFitdata> laterFit_;   // set: the fit trace, made when first read
    QString fitmode_ = QStringLiteral("manual");
    std::optional<Record> fitparm_;
    std::vector<std::pair<QString, SignalArray>> entries_;
    QHash<QString, size_t> positions_;   // key -> position in entries_
    void reindex();
    // The fit trace with samples of its own, copied from what it shares before its first
    // write (a fit trace must be held).
    NdArray &writableFitdata();

    void readCommon(const h5::File &hf);
    void writeCommon(h5::File &file) const;
    bool saveTo(const QString &savefilename, bool older, const std::atomic<bool> *stop = nullptr) const;
};

// Column c of rows [a, b) (as NdArray::slice takes them) of a fit trace of one or two
// columns, as doubles; IndexError for a column it does not have.
std::vector<double> arrayFitColumn(const NdArray &fit, qint64 a, qint64 b, std::size_t c);

// A new model from the record the sampled-signal window hands over ("rawdata" the
// samples, "fs", "unit", "signal" a list of [first, last] sample pairs, and optionally
// "filename" and "attrinfo"): the trace (the record's samples are taken over, not
// copied), a fit trace that is the trace itself until its first write, fit mode "manual", the header table and one
// signal without a table per pair, numbered from 0. KeyError for a missing key,
// ValueError for a rate that is not positive or a pair that does not lie in the trace.
std::shared_ptr<SignalModel> initdata(Record signalinfo);

// The outcome of opening a model file: a new model, or why none was read.
struct ModelFileResult {
    std::shared_ptr<SignalModel> model;   // null when the file was refused
    QString version;                      // the stored version text
    bool olderLayout = false;
    bool noVersion = false;               // refused as a file of a version before 2.3.0
    QString message;                      // set when the file was refused
};

// What the stand-alone STFT program reads of a model file of the older layout: the signal
// records of /signal (its attributes "signal<n>") in the order of their numbers, the rate
// (attribute "fs" of /rawdata, as stored) and the whole trace (/rawdata/rawdata, where the
// model files keep it, or /rawdata/data). Nothing when the file has no /signal group (the
// current layout). Nothing else of the file is read or checked; its errors reach the
// caller (a record name without a number after "signal": ValueError).
struct OlderLayoutSignals {
    std::vector<SignalRecord> datalist;
    double fs = 0;
    NdArray rawdata;
};
std::optional<OlderLayoutSignals> readOlderLayoutSignals(const QString &path);

// Opens a ".vlmmd" file read-only and reads it with the reader its version chooses
// (version numbers are compared number by number: below 3.0.7 the older layout; the
// running program's own version always the current one; where the file's groups show
// its layout, /signal of the older one or /resdata of the current one, they decide).
// A file without a version,
// with a version that is not a dotted number, or that its reader cannot read, is
// refused with a message; nothing is thrown.
ModelFileResult readModelFile(const QString &path);

// Reads a model file on a worker thread and hands the result back on the thread the
// task was made on: the shown model is never touched by the worker.
class ModelFileTask : public QObject {
    Q_OBJECT
public:
    explicit ModelFileTask(QObject *parent = nullptr);
    ~ModelFileTask() override;
    void start(const QString &path);
    bool isRunning() const;
    // Blocks until a running read has ended (its result is still delivered).
    void wait();

signals:
    void finished(const QString &path, velmora::nanoporestore::ModelFileResult result);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace velmora::nanoporestore
