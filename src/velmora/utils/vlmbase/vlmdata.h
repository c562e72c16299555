#pragma once
// The sampled-signal file as a project item: VlmSamData holds named sweeps
// (VlmDataSweep), each an ordered set of named channels (VlmChannel), each channel a
// sample array with its information record. Also the writer of both measurement item
// kinds into a project folder's data store and its reader.
//
// Arrays and records are held as given, never copied: a channel's samples may be a
// read-only mapping of a raw file (NdArray never writes through it) or a view into a
// larger array, and its information record is shared with whoever holds the same
// record. Sample positions are zero-based and half-open and follow Python's slice
// rules; nothing reads outside an array. Whatever reads a channel's samples asks the
// array whether its mapped file changed meanwhile (NdArray::checkSource): a raw
// recording that another program overwrote, cut or extended after its import is
// refused by name instead of being read, copied or stored as the imported samples.
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class Vlmbaseline;

// (start, stop) of a sample range; an absent bound is the start or the end.
using SampleRange = std::pair<std::optional<qint64>, std::optional<qint64>>;

class VlmChannel {
public:
    // Keeps data and info as they are (the record shared, not copied).
    VlmChannel(NdArray data, std::shared_ptr<Record> info);
    // A channel owning a new record with the given entries.
    VlmChannel(NdArray data, Record info);

    // Information values; KeyError naming the key when it is absent.
    QString chname() const;          // "channelname" in its text form
    QString unit() const;            // "unit" in its text form
    Value offset() const;            // "offset", carried only
    double fs() const;               // "fs"; TypeError when it is not a number
    Value lowpassfilter() const;     // "lowpassfilter", null when absent

    // The information record itself; changes through it change the channel.
    Record &info() { return *info_; }
    const Record &info() const { return *info_; }
    std::shared_ptr<Record> sharedinfo() const { return info_; }

    // The sample array itself: writing into it edits the channel (a mapped array takes
    // its values into memory first).
    NdArray &data() { return data_; }
    const NdArray &data() const { return data_; }
    void setData(NdArray data) { data_ = std::move(data); }

    qint64 size() const { return qint64(data_.size()); }
    // n values from 0 to (n - 1) / fs, as numpy's linspace makes them; ValueError for a
    // rate of 0.
    std::vector<double> timeseq() const;
    double max() const { return arraymax(data_); }
    double min() const { return arraymin(data_); }
    double mean() const { return arraymean(data_); }
    double std() const { return arraystd(data_); }
    // Byte size of the samples (elements times element size).
    qint64 memusage() const { return qint64(data_.nbytes()); }

    // "key : value" per record entry, joined by "\n".
    QString info_totext() const;
    // "{chname}: {sample:.2f} {unit}"; IndexError outside the array.
    QString valuestr(qint64 index) const;

    // Removes samples start..end-1 (slice rules) and every NaN sample, leaving a new,
    // shorter array; the old array is not written. ValueError for arrays that cannot
    // hold NaN (integers, booleans); the channel is then unchanged.
    void dropdata(qint64 start, qint64 end);
    // The same for several ranges at once: all positions refer to the samples before
    // the call, the union of the ranges goes. An empty list still removes NaN samples.
    void dropmanydata(const std::vector<std::pair<qint64, qint64>> &index);
    // The same, also removing every position i below gaps.size() where gaps[i] is set
    // (a sample that another channel of the sweep lacks), for channels of any type.
    void dropmanydata(const std::vector<std::pair<qint64, qint64>> &index, const std::vector<bool> &gaps);

    // Item access: a new channel with the same record object. A plain range (step 1)
    // shares the samples; other steps, positions and masks give copied samples.
    VlmChannel operator[](const PySlice &item) const;
    // Positions may be negative; IndexError outside the array.
    VlmChannel take(const std::vector<qint64> &positions) const;
    // A mask of exactly size() entries; IndexError otherwise.
    VlmChannel compress(const std::vector<bool> &mask) const;

    // Own samples and own record.
    VlmChannel deepcopy() const;

    // ---- conditioning: results are new arrays, the channel is left as it is --------
    // Every record carries "index": true works on the section index = (start, end)
    // (slice rules) of the samples, read where they lie; false on the whole trace
    // (index ignored). KeyError without "index", ValueError for true without a section.

    // parm: "method" ("savgol_filter", "wavelets", "lowess", "medfilt" or "nlm"),
    // "index" and "parm" (the method's own record). One value per working sample.
    std::vector<double> rundenoise(const Record &parm,
                                   const std::optional<std::pair<qint64, qint64>> &index = std::nullopt) const;
    // The filter dialog's record, handed whole to VlmFilter with the channel's rate.
    std::vector<double> runfilter(const Record &parm,
                                  const std::optional<std::pair<qint64, qint64>> &index = std::nullopt) const;
    // A baseline estimator over the time values and samples, not started and without a
    // parent: the caller moves it to a worker thread. Removes "index" from the caller's
    // record itself. The estimator owns what it reads: samples as double (the section of
    // a float64 channel is read in place), and the time values.
    std::unique_ptr<Vlmbaseline> runbaselineadjust(const std::shared_ptr<Record> &parm,
                                                   const std::optional<std::pair<qint64, qint64>> &index) const;

private:
    // The working samples of a conditioning record, and their first position.
    std::pair<NdArray, qint64> workingInput(const Record &parm,
                                            const std::optional<std::pair<qint64, qint64>> &index) const;
    // Time values of count samples from position first.
    std::vector<double> timevalues(qint64 first, qint64 count) const;
    void drop(const std::vector<std::pair<qint64, qint64>> &ranges, const std::vector<bool> *gaps = nullptr);
    NdArray data_;
    std::shared_ptr<Record> info_;
};

using ChannelMap = NamedMap<VlmChannel>;

// The answer of an evaluation over a sweep's channels: ok with the result array, or
// not ok with the failure's message.
struct EvalResult {
    bool ok = false;
    NdArray result;
    QString message;
};

class VlmDataSweep {
public:
    VlmDataSweep(ChannelMap channels, QString name);

    QString sweepname() const { return name_; }
    void setSweepname(const QString &name) { name_ = name; }
    // Channel names in order (a new list).
    QStringList channels() const { return channels_.keys(); }
    qint64 memusage() const;
    int chcounts() const { return channels_.size(); }
    int size() const { return channels_.size(); }
    // The rate of the first channel; IndexError without channels.
    double fs() const;

    // The stored channel; KeyError for another name.
    VlmChannel &operator[](const QString &name) { return channels_.at(name); }
    const VlmChannel &operator[](const QString &name) const { return channels_.at(name); }
    ChannelMap &channelmap() { return channels_; }
    const ChannelMap &channelmap() const { return channels_; }

    // Writes "channellist", one array per channel and its record as the attribute of
    // the channel's name into the sweep's group.
    void tosweepgroup(const h5::Group &sweepgroup) const;

    // The channels' value texts at index joined by " ".
    QString valuestrs(qint64 index) const;
    // Forwarded to every channel in order; stops at the first failing channel.
    void dropdata(qint64 start, qint64 end);
    // The ranges and the NaN samples go from every channel. Channels of one length stay
    // aligned: a position that is NaN in any of them goes from all of them. Ranges in a
    // sweep with a channel of whole numbers are refused before any channel changes.
    void dropmanydata(const std::vector<std::pair<qint64, qint64>> &index);
    // Evaluates exper (numexpr's language, see frame/expr.h) with each channel name
    // standing for its samples, or for samples index.first..index.second-1 (slice
    // rules) when index is given; the samples are read where they lie. Any failure of
    // the evaluation, no expression included, is answered with ok false and its
    // message. Changes nothing.
    EvalResult rundataeval(const std::optional<std::pair<qint64, qint64>> &index = std::nullopt,
                           const std::optional<QString> &exper = std::nullopt) const;

    VlmDataSweep deepcopy() const;

private:
    ChannelMap channels_;
    QString name_;
};

class VlmSamData : public VLMDict<VlmDataSweep, VlmDataItem> {
public:
    VlmSamData() = default;
    explicit VlmSamData(std::vector<std::pair<QString, VlmDataSweep>> entries)
        : VLMDict(std::move(entries))
    {
    }

    QString vlmtype() const override { return QStringLiteral("sampleData"); }
    QStringList sweeps() const { return keys(); }
    qint64 sweepcounts() const override { return size(); }
    Record &fileinfo() override { return info_; }
    const Record &fileinfo() const override { return info_; }
    using VlmDataItem::fileinfo;   // the write accessor
    // "key:value" per entry, joined by "\n".
    QString fileinfo_totext() const;
    // Memory-size text of all sweeps' samples, added up afresh.
    QString memusage() const override;

    // Writes "sweeplist" and one group per sweep (with filters) below itemgroup.
    void todf(const h5::Group &itemgroup, const h5::Filters &filters) const override;

    // Joins every sweep channel by channel into the single sweep "sweepAll" (channels
    // in the order first met, samples of the selected range of every sweep end to end,
    // a new record of channelname, unit, offset, fs and lowpassfilter from the first
    // sweep having the channel). No range: whole sweeps. The file changes only once
    // every joined channel is built. Returns true.
    bool concatsweep(const std::optional<SampleRange> &index);

    VlmSamData deepcopy() const;
    std::unique_ptr<VlmDataItem> clone() const override;

private:
    Record info_;
};

// The arrays end to end in one new array of their common element type (numpy's
// concatenate with its type promotion).
NdArray concatenate(const std::vector<NdArray> &parts);

// ---- conditioning functions over samples of any element type -------------------------
// Each reads its samples only and returns a new array of as many values.

// SciPy's savgol_filter with "window_length", "polyorder", "deriv", "delta", "mode".
std::vector<double> savgol_filter(const NdArray &data, const Record &parm);
// wavedec with "wavelet", "mode" and "level" (null: the deepest), the two finest
// detail bands set to zero, waverec, cut to the input length. IndexError when the
// decomposition has fewer than two bands (level 0).
std::vector<double> wavelet_denoising(const NdArray &data, const Record &parm);
// statsmodels' lowess of data against time with "frac", 3 robustifying passes, every
// point fitted; one value per sample in input order.
std::vector<double> lowess(const NdArray &data, const std::vector<double> &time, const Record &parm);
// SciPy's medfilt with "kernel_size" (odd), zeros beyond the ends.
std::vector<double> medfilt(const NdArray &data, const Record &parm);
// Non-local-means denoising of the samples as a one-channel recording with
// "block_size_sec", "clip_size", "whitening_pctvar" and "denom_threshold"; writes
// "Traces done" to standard output after a successful run.
std::vector<double> nlmdenioise(const NdArray &data, double fs, const Record &parm);
// A fixed zero-phase elliptic low-pass (order 4, 0.01 dB ripple, 120 dB attenuation,
// edge at 0.125 of Nyquist); the record is not read.
std::vector<double> filtfilt(const NdArray &data, const Record &parm = {});
// Zero-phase Butterworth low-pass; cutoff, fs and order must be integers (TypeError
// naming the argument otherwise).
std::vector<double> butter_lowpass_filter(const NdArray &data, const Value &cutoff, const Value &fs,
                                          const Value &order = Value(5));

// ---- the data store of a project folder ----------------------------------------------

// A project folder's data items in order.
using DataItemList = std::vector<std::pair<QString, std::shared_ptr<VlmDataItem>>>;

// The sample arrays of an item (channels, regions, wavelength vectors) whose values
// are read from a mapped file (NdArray::mappedFile), in the item's order.
std::vector<NdArray> mappedArrays(const VlmDataItem &item);

// The whole number of a version text with its dots removed ("2.4.0" -> 240);
// ValueError when that is no number.
qint64 storeversion(const QString &version);

// Writes the data store of one folder as a new file at path: the root's "datalist",
// per item a group (Blosc level 9) with "fileinfo" and "vlmtype", then the item's own
// part. Errors reach the caller. It writes at path itself (the project's save stages it
// there, with deferred writes keyed by that name); a save over a user's file goes
// through VLMModel::savedatafolder, which writes aside and renames.
void savedatafolder(const QString &path, const DataItemList &items, const QString &shownAs = {});
// A stored item of a kind this program does not know ("vlmtype" neither
// "sampleData" nor "speData"), which a read leaves out.
struct LeftOutItem {
    QString name;
    QString vlmtype;
};

// Reads a data store back. version is the project's version number: from
// kListedStoreVersion on the lists decide the order, before it the numbers in the
// group names do. Items of an unknown kind are left out: each is logged as a
// warning and, given leftOut, added to it in store order.
DataItemList loaddatafolder(const QString &path, qint64 version = kListedStoreVersion,
                            std::vector<LeftOutItem> *leftOut = nullptr);
// The same, appending each item to into as it is read: when a later item fails, the
// items read before it stay in into.
void loaddatafolder(const QString &path, qint64 version, std::vector<LeftOutItem> *leftOut, DataItemList &into);
// One sampled-signal item from its group.
std::shared_ptr<VlmSamData> loadsampdataitem(const h5::Group &itemgroup, qint64 version = kListedStoreVersion);

// Runs read over a store of the program's (data, table or figure store) whose root is
// root. A FormatError of a store that PyTables wrote (pandas' HDF5 store is one: its
// root carries "PYTABLES_FORMAT_VERSION"), whose lists and records are Python pickles
// that this program does not read, is raised as a FormatError saying so, naming the
// store path; every other error passes as it is.
void readOwnStore(const h5::Group &root, const QString &path, const std::function<void()> &read);

} // namespace velmora
