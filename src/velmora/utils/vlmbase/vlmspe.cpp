/*
 * Cuts, measures, deep-copies and stores spectrum data held as an item of named frames, which in
 * turn hold named regions. A region pairs an array with a shared info record and may carry a
 * wavelength vector; frames and items do their work by looping over the level below. Storing runs
 * from todf down through tosweepgroup, and loadspedataitem reads the same layout back, so a change
 * to node names or attributes has to be made on both sides. Loading hands the item's wavelength
 * vector to every region, and the item's deep copy keeps that sharing.
 */
#include "velmora/utils/vlmbase/vlmspe.h"

#include "core/errors.h"
#include "h5/h5.h"

#include <QHash>

#include <cstring>

namespace velmora {

namespace {

// numpy's array object header: 96 bytes plus shape and strides, 8 bytes each per
// dimension.
qint64 arrayHeaderBytes(const NdArray &a) { return 96 + 16 * qint64(a.ndim()); }

struct AxisPick {
    bool keepsAxis = true;   // a slice keeps the axis, a single position drops it
    SliceRange range;
};

// Turns one index into a start, count and step on an axis of the given length. A negative position
// counts from the end: with length 5, -1 becomes 4, while -6 becomes -1 and raises IndexError. The
// message quotes the index as the caller gave it.
AxisPick pickAxis(const RoiIndex &index, qint64 length, int axis)
{
    AxisPick p;
    if (const qint64 *i = std::get_if<qint64>(&index)) {
        const qint64 k = *i < 0 ? *i + length : *i;
        if (k < 0 || k >= length)
            throw IndexError(QStringLiteral("index %1 is out of bounds for axis %2 with size %3")
                                 .arg(*i).arg(axis).arg(length));
        p.keepsAxis = false;
        // A single position is a run of one with step 1, so the contiguous paths of the selection
        // below serve it as well as slices.
        p.range = SliceRange{k, 1, 1};
    } else {
        p.range = adjustSlice(std::get<PySlice>(index), length);
    }
    return p;
}

} // namespace

// ---- VlmROI --------------------------------------------------------------------------

VlmROI::VlmROI(NdArray data, std::shared_ptr<Record> info)
    : data_(std::move(data)), info_(info ? std::move(info) : std::make_shared<Record>())
{
}

// The record moves into a new shared object, so the region starts with a record of its own; the
// other constructor joins the one it is handed.
VlmROI::VlmROI(NdArray data, Record info) : data_(std::move(data)), info_(std::make_shared<Record>(std::move(info))) {}

void VlmROI::setData(NdArray data)
{
    data_ = std::move(data);
    // The region now holds a whole array, so memusage has to count its elements again even if it
    // was a cut before.
    view_ = false;
}

// Picks the stretch of the stored vector that the info record describes, one value per binned
// column. With x 10, width 6 and xBinning 2, and a vector long enough, the slice 10:16:2 gives the
// elements 10, 12 and 14. The record is read first, so a fault in it is raised before a missing
// vector is.
NdArray VlmROI::wavelength() const
{
    const auto [x, width, xbinning] = xroi();
    if (!wavelength_)
        throw TypeError(QStringLiteral("'NoneType' object is not subscriptable: the region has no wavelength vector"));
    const NdArray &w = *wavelength_;
    const qint64 n = w.ndim() ? qint64(w.shape()[0]) : 0;
    const SliceRange r = adjustSlice(PySlice{x, x + width, xbinning}, n);
    if (r.step == 1)
        return w.slice(r.start, r.start + r.count);
    // With binning the wanted values are not adjacent, so they are gathered one by one into a new
    // array; copying bytes keeps this independent of the element type.
    NdArray out(w.dtype(), {size_t(r.count)});
    const size_t width_ = dtypeSize(w.dtype());
    const auto *src = static_cast<const std::byte *>(w.rawData());
    auto *dst = static_cast<std::byte *>(out.mutableRawData());
    for (qint64 k = 0; k < r.count; ++k)
        std::memcpy(dst + size_t(k) * width_, src + size_t(r.start + k * r.step) * width_, width_);
    return out;
}

qint64 VlmROI::roiheight() const
{
    if (data_.ndim() < 1)
        throw IndexError(QStringLiteral("tuple index out of range"));
    return qint64(data_.shape()[0]);
}

std::vector<qint64> VlmROI::pixel() const
{
    if (data_.ndim() < 2)
        throw IndexError(QStringLiteral("tuple index out of range: the region has %1 dimension(s)").arg(data_.ndim()));
    std::vector<qint64> out(data_.shape()[1]);
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = qint64(j);
    return out;
}

std::tuple<qint64, qint64, qint64> VlmROI::xroi() const
{
    const qint64 width = pyint(info_->at(QStringLiteral("width")));
    const qint64 x = pyint(info_->at(QStringLiteral("x")));
    const qint64 xbinning = pyint(info_->at(QStringLiteral("xBinning")));
    return {x, width, xbinning};
}

// A 100 by 200 array of 2-byte elements counts 128 + 40000 = 40128 bytes, and a view of the same
// shape only its 128-byte header.
qint64 VlmROI::memusage() const { return arrayHeaderBytes(data_) + (view_ ? 0 : qint64(data_.nbytes())); }

VlmROI VlmROI::operator()(const RoiIndex &rows) const { return (*this)(rows, PySlice{}); }

// Selects rows and columns in numpy's manner, a single position dropping its axis. The result
// shares the info record with this region, so a change to the record shows in both, and its x and
// width still describe the uncut region. The wavelength vector is not handed on.
VlmROI VlmROI::operator()(const RoiIndex &rows, const RoiIndex &columns) const
{
    const size_t nd = data_.ndim();
    if (nd < 1 || nd > 2)
        throw IndexError(QStringLiteral("a region selection needs a 1- or 2-dimensional array, not %1-dimensional")
                             .arg(nd));
    const qint64 nrows = qint64(data_.shape()[0]);
    const AxisPick r = pickAxis(rows, nrows, 0);
    if (nd == 1) {
        // One axis only: a selection of columns as well is one index too many, unless
        // it is the whole axis that the one-argument form passes.
        const PySlice *all = std::get_if<PySlice>(&columns);
        if (!all || all->start || all->stop || all->step != 1)
            throw IndexError(QStringLiteral("too many indices for array: array is 1-dimensional, but 2 were indexed"));
        // A contiguous run of a 1-dimensional region needs no element copy; a single position is
        // reshaped to zero dimensions. Other steps go on to the copying loop.
        if (r.range.step == 1) {
            NdArray v = data_.slice(r.range.start, r.range.start + r.range.count);
            if (!r.keepsAxis)
                v.reshape({});
            VlmROI out(v, info_);
            out.view_ = true;
            return out;
        }
    }
    const qint64 ncols = nd == 2 ? qint64(data_.shape()[1]) : 1;
    // A 1-dimensional region is treated as a table with one column whose axis is dropped, so the
    // flat offset row * ncols + col below is simply the row.
    const AxisPick c = nd == 2 ? pickAxis(columns, ncols, 1) : AxisPick{false, SliceRange{0, 1, 1}};

    NdArray::Shape shape;
    if (r.keepsAxis)
        shape.push_back(size_t(r.range.count));
    if (nd == 2 && c.keepsAxis)
        shape.push_back(size_t(c.range.count));

    // Whole rows in order stay in place: a view.
    const bool wholeRows = nd == 2 && c.keepsAxis && c.range.start == 0 && c.range.step == 1 && c.range.count == ncols;
    // Rows lie one after another in memory, so a run of complete rows is itself contiguous. The
    // reshape drops the row axis for a single row: row 2 of a 4 by 6 array is cut as 1 by 6 and
    // becomes 6.
    if (wholeRows && r.range.step == 1) {
        NdArray v = data_.slice(r.range.start, r.range.start + r.range.count).reshaped(shape);
        VlmROI out(v, info_);
        out.view_ = true;
        return out;
    }
    NdArray copied(data_.dtype(), shape);
    const size_t width = dtypeSize(data_.dtype());
    const auto *src = static_cast<const std::byte *>(data_.rawData());
    auto *dst = static_cast<std::byte *>(copied.mutableRawData());
    // Elements are written in row order, matching the shape built above. Rows 1 and 3 with columns
    // 1 and 2 of a 4 by 5 array are read from the flat positions 6, 7, 16 and 17.
    for (qint64 i = 0; i < r.range.count; ++i) {
        const qint64 row = r.range.start + i * r.range.step;
        for (qint64 j = 0; j < c.range.count; ++j) {
            const qint64 col = c.range.start + j * c.range.step;
            std::memcpy(dst, src + size_t(row * ncols + col) * width, width);
            dst += width;
        }
    }
    // Every selection is a view of the region it was cut from, as numpy's indexing gives
    // it, and counts as one in its memory figure (the header only), though its elements
    // are copied here: the arrays are contiguous, so a strided view cannot be held.
    VlmROI out(copied, info_);
    out.view_ = true;
    return out;
}

// Gives the copy its own elements, record and wavelength vector. The view mark is not carried
// over, since the copy holds its elements itself and memusage must count them.
VlmROI VlmROI::deepcopy() const
{
    VlmROI out(data_.copy(), std::make_shared<Record>(*info_));
    if (wavelength_)
        out.wavelength_ = wavelength_->copy();
    return out;
}

// ---- VlmSpeFrame ---------------------------------------------------------------------

VlmSpeFrame::VlmSpeFrame(RegionMap channels, QString name) : regions_(std::move(channels)), name_(std::move(name)) {}

qint64 VlmSpeFrame::memusage() const
{
    qint64 total = 0;
    for (const auto &[name, roi] : regions_)
        total += roi.memusage();
    return total;
}

std::optional<NdArray> VlmSpeFrame::fullimg() const
{
    // Only a frame with exactly one region has a full image; none or several give nullopt.
    if (regions_.size() != 1)
        return std::nullopt;
    return regions_.first().second.data();
}

void VlmSpeFrame::tosweepgroup(const h5::Group &sweepgroup) const
{
    const h5::Attributes attrs = sweepgroup.attrs();
    // The node names come in the order of the regions, and the loop pairs them by position, so
    // both must run over the same sequence.
    const QStringList nodes = storenodenames(rois());
    qsizetype index = 0;
    for (const auto &[name, roi] : regions_) {
        createndarray(sweepgroup, nodes[index++], roi.data());
        // The array goes under the encoded node name but its record under the plain region name.
        // The loader recovers the region names from these attributes, as the frame keeps no list
        // of them.
        attrs.write(name, Value(roi.info()));
    }
}

VlmSpeFrame VlmSpeFrame::deepcopy() const
{
    RegionMap copies;
    for (const auto &[name, roi] : regions_)
        copies.insert(name, roi.deepcopy());
    return VlmSpeFrame(std::move(copies), name_);
}

// ---- VlmSpeData ----------------------------------------------------------------------

QString VlmSpeData::memusage() const
{
    qint64 total = 0;
    for (const auto &[name, frame] : *this)
        total += frame.memusage();
    return memorysizetext(total);
}

void VlmSpeData::todf(const h5::Group &itemgroup, const h5::Filters &filters) const
{
    // Checked before the first write, so an item without the vector adds nothing to the group.
    if (!wavelength_)
        throw ValueError(QStringLiteral("cannot store spectrum item %1: it has no wavelength vector")
                             .arg(itemgroup.path()));
    createndarray(itemgroup, QStringLiteral("wavelength"), *wavelength_);
    const QStringList names = frames();
    // Keeps the plain frame names in order; the group names are encoded and the loader derives
    // them again from this list.
    itemgroup.attrs().write(QStringLiteral("framelist"), Value(names));
    const QStringList nodes = storenodenames(names);
    qsizetype index = 0;
    for (const auto &[name, frame] : *this) {
        const h5::Group framegroup = itemgroup.createGroup(nodes[index++], filters);
        frame.tosweepgroup(framegroup);
    }
}

VlmSpeData VlmSpeData::deepcopy() const
{
    // The plain form runs the stoppable one with a flag that is never set and a counter nobody
    // reads.
    const std::atomic<bool> never{false};
    std::atomic<std::int64_t> done{0};
    return deepcopy(never, done);
}

// Starts from an ordinary copy and replaces its frames with deep copies one at a time. When stop
// is set, the frames not yet reached stay as the ordinary copy left them, so a stopped result is
// not independent of its source. The flag is looked at between frames only, and done grows by one
// for each frame finished.
VlmSpeData VlmSpeData::deepcopy(const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) const
{
    VlmSpeData copy(*this);
    if (wavelength_)
        copy.wavelength_ = wavelength_->copy();
    for (auto &[name, frame] : copy) {
        if (stop.load())
            break;
        // Kept because the next line overwrites the frame, while the test below needs the original
        // regions: the new ones already have vectors with storage of their own.
        const VlmSpeFrame source = frame;
        frame = source.deepcopy();
        // Keep the one shared vector shared within the copy.
        for (auto &[rname, roi] : frame.regionmap()) {
            // A region takes the copy's common vector only if its original shared storage and
            // shape with the item's vector; one with a different vector keeps the separate copy
            // made by its own deepcopy.
            const auto &stored = source[rname].storedwavelength();
            if (stored && wavelength_ && stored->sharesStorageWith(*wavelength_) &&
                stored->shape() == wavelength_->shape())
                roi.setWavelength(copy.wavelength_);
        }
        done.fetch_add(1);
    }
    return copy;
}

std::unique_ptr<VlmDataItem> VlmSpeData::clone() const { return std::make_unique<VlmSpeData>(deepcopy()); }

// ---- the data store ------------------------------------------------------------------

std::shared_ptr<VlmSpeData> loadspedataitem(const h5::Group &itemgroup, qint64 version)
{
    auto item = std::make_shared<VlmSpeData>();
    const h5::Attributes attrs = itemgroup.attrs();
    item->fileinfo(attrs.readRecord(QStringLiteral("fileinfo")));
    const NdArray wavelength = readndarray(itemgroup.dataset(QStringLiteral("wavelength")));
    item->setWavelength(wavelength);
    // From kListedStoreVersion on, the frame names are read from the list that todf writes; for
    // lower versions they are taken from the child groups and ordered by numericorder.
    const QStringList framenames = version >= kListedStoreVersion
                                       ? attrs.readTexts(QStringLiteral("framelist"))
                                       : numericorder(itemgroup.childNames(h5::NodeKind::Group), 5);
    const QStringList framenodes = storenodenames(framenames);
    for (qsizetype f = 0; f < framenames.size(); ++f) {
        const QString &framename = framenames[f];
        const h5::Group framegroup = storedgroup(itemgroup, framename, framenodes[f], "frame");
        const h5::Attributes frameattrs = framegroup.attrs();
        // The frame lists no regions, but its records are kept under the regions' names:
        // their nodes are those of the records' names ("r%2F1" for the region "r/1", and
        // "a%2Fb%~1" for "a/b" beside a region "a%2Fb").
        const QStringList recordnames = frameattrs.names();
        const QStringList recordnodes = storenodenames(recordnames);
        // Maps each node name back to its region name, because decoding the node text alone cannot
        // undo the suffix given to clashing names.
        QHash<QString, QString> namesofnodes;
        for (qsizetype r = 0; r < recordnames.size(); ++r)
            namesofnodes.insert(recordnodes[r], recordnames[r]);
        RegionMap regions;
        // Every array of a frame group is a region, in the store's (name) order.
        for (const QString &node : framegroup.childNames(h5::NodeKind::Dataset)) {
            // For a node the table lacks, its own text is the name, unless a record exists under
            // the decoded text and none under the node's.
            const QString decoded = storednodetext(node);
            const QString name = namesofnodes.value(
                node, frameattrs.contains(node) || !frameattrs.contains(decoded) ? node : decoded);
            VlmROI roi(readndarray(framegroup.dataset(node)), frameattrs.readRecord(name));
            roi.setWavelength(wavelength);
            regions.insert(name, std::move(roi));
        }
        item->insert(framename, VlmSpeFrame(std::move(regions), framename));
    }
    return item;
}

} // namespace velmora
