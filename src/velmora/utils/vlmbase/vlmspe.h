#pragma once
// The spectrum-image file as a project item: VlmSpeData holds named frames
// (VlmSpeFrame), each a named set of regions of interest (VlmROI): a two-dimensional
// intensity array (rows x columns, the columns along the spectral axis) with its
// information record and the file's wavelength vector.
//
// As with the sampled-signal file, arrays and records are held as given (copies of
// these objects share them; deepcopy() does not).
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

// One axis of a region selection: a single position (the axis goes) or a slice.
using RoiIndex = std::variant<qint64, PySlice>;

class VlmROI {
public:
    // Keeps data and info as given; no wavelength is stored yet.
    VlmROI(NdArray data, std::shared_ptr<Record> info);
    VlmROI(NdArray data, Record info);

    NdArray &data() { return data_; }
    const NdArray &data() const { return data_; }
    void setData(NdArray data);

    // The information record itself ("x", "width", "xBinning" and what the reader adds).
    Record &info() { return *info_; }
    const Record &info() const { return *info_; }
    std::shared_ptr<Record> sharedinfo() const { return info_; }

    // The wavelengths of the data columns: the stored vector at x, x + xBinning, ...
    // up to (not including) x + width, clamped to the vector. A view of the stored
    // vector when xBinning is 1, else a copy. Errors: a missing or non-integer
    // information value, no stored vector (TypeError), xBinning 0 (ValueError).
    NdArray wavelength() const;
    const std::optional<NdArray> &storedwavelength() const { return wavelength_; }
    void setWavelength(std::optional<NdArray> wavelength) { wavelength_ = std::move(wavelength); }

    NdArray::Shape dim() const { return data_.shape(); }
    // dim()[0]; IndexError for an array without dimensions.
    qint64 roiheight() const;
    // 0, 1, ..., dim()[1] - 1; IndexError for an array of fewer than two dimensions.
    std::vector<qint64> pixel() const;
    // (x, width, xBinning), each read as Python's int() reads it ("width" read first).
    std::tuple<qint64, qint64, qint64> xroi() const;

    double max() const { return arraymax(data_); }
    double min() const { return arraymin(data_); }
    double mean() const { return arraymean(data_); }
    double std() const { return arraystd(data_); }
    // Bytes of the array object: its header (numpy's: 96 + 16 per dimension) plus its
    // elements, or the header alone for a region made by indexing another (a view).
    qint64 memusage() const;

    // A selection per axis (columns: all when absent). The new region shares the
    // information record and has no wavelength. Row selections over whole rows share
    // the samples (a view); other selections copy the selected elements, since arrays
    // here are contiguous. IndexError for positions outside the array or more
    // selections than dimensions.
    VlmROI operator()(const RoiIndex &rows) const;
    VlmROI operator()(const RoiIndex &rows, const RoiIndex &columns) const;

    // Own array, own record, own wavelength vector.
    VlmROI deepcopy() const;

private:
    NdArray data_;
    std::shared_ptr<Record> info_;
    std::optional<NdArray> wavelength_;
    bool view_ = false;   // data is a view on the storage of the region it was cut from
};

using RegionMap = NamedMap<VlmROI>;

class VlmSpeFrame {
public:
    VlmSpeFrame(RegionMap channels, QString name);

    QString framename() const { return name_; }
    void setFramename(const QString &name) { name_ = name; }
    // Region names in order (a new list).
    QStringList rois() const { return regions_.keys(); }
    int roicounts() const { return regions_.size(); }
    int size() const { return regions_.size(); }
    // The stored region; KeyError for another name.
    VlmROI &operator[](const QString &name) { return regions_.at(name); }
    const VlmROI &operator[](const QString &name) const { return regions_.at(name); }
    RegionMap &regionmap() { return regions_; }
    const RegionMap &regionmap() const { return regions_; }
    // Sum of the regions' memusage.
    qint64 memusage() const;
    // The data of the only region (the array itself); nothing with none or several.
    std::optional<NdArray> fullimg() const;

    // One array per region and its record as the attribute of the region's name.
    void tosweepgroup(const h5::Group &sweepgroup) const;

    VlmSpeFrame deepcopy() const;

private:
    RegionMap regions_;
    QString name_;
};

class VlmSpeData : public VLMDict<VlmSpeFrame, VlmDataItem> {
public:
    VlmSpeData() = default;
    explicit VlmSpeData(std::vector<std::pair<QString, VlmSpeFrame>> entries) : VLMDict(std::move(entries)) {}

    QString vlmtype() const override { return QStringLiteral("speData"); }
    QStringList frames() const { return keys(); }
    qint64 nframes() const { return size(); }
    qint64 sweepcounts() const override { return size(); }
    // The region names of the first frame; IndexError without frames.
    QStringList rois() const { return first().second.rois(); }

    // The stored wavelength vector itself, or nothing.
    const std::optional<NdArray> &wavelength() const { return wavelength_; }
    void setWavelength(std::optional<NdArray> wavelength) { wavelength_ = std::move(wavelength); }

    Record &fileinfo() override { return info_; }
    const Record &fileinfo() const override { return info_; }
    using VlmDataItem::fileinfo;   // the write accessor
    // The information value under "senserPixel"; KeyError when absent.
    Value sensorsize() const { return info_.at(QStringLiteral("senserPixel")); }
    QString memusage() const override;

    // Writes "wavelength", "framelist" and one group per frame (with filters);
    // ValueError when no wavelength vector was set.
    void todf(const h5::Group &itemgroup, const h5::Filters &filters) const override;

    // Copies everything; regions that shared the item's wavelength vector share the
    // copy's.
    VlmSpeData deepcopy() const;
    // The same, frame by frame for a copy on another thread: done counts the frames
    // copied; once stop is true the frames not yet copied stay shared with this item
    // (the caller drops such a copy).
    VlmSpeData deepcopy(const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) const;
    std::unique_ptr<VlmDataItem> clone() const override;

private:
    Record info_;
    std::optional<NdArray> wavelength_;
};

// One spectrum-image item from its group of a data store: regions in the store's
// name order, each given the item's wavelength vector.
std::shared_ptr<VlmSpeData> loadspedataitem(const h5::Group &itemgroup, qint64 version = kListedStoreVersion);

} // namespace velmora
