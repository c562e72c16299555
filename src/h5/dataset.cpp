// Datasets: shape, type, layout and filters; whole and block reads and writes.
#include "h5/h5detail.h"

#include "core/errors.h"

#include <blosc_filter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora::h5 {

using namespace detail;

namespace {

// A scalar dataspace has rank 0 and gives an empty shape, whose product is 1. A negative rank is
// HDF5's failure value and is raised before it could size the vector.
Shape spaceDims(hid_t space)
{
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0)
        raise(Kind::Format, QStringLiteral("cannot read a dataspace"));
    // A null dataspace also reports rank 0 and would pass for a scalar of one element; the single
    // dimension of 0 keeps the two apart.
    if (H5Sget_simple_extent_type(space) == H5S_NULL)
        return Shape{0};
    std::vector<hsize_t> dims(size_t(rank), 0);
    if (rank > 0)
        H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    return Shape(dims.begin(), dims.end());
}

// What HDF5 says of one dataset at the time of the call. The space is more than a description:
// selectBlock sets its selection, and readRaw and writeRaw then hand that same space to HDF5.
struct Meta {
    TypeId type;
    SpaceId space;
    DType dtype;
    Shape dims;
    std::uint64_t points;
};

// Called with the library lock held, since it makes several HDF5 calls that belong together.
// Nothing is cached, so each call sees the dataset's present shape.
Meta meta(const Handle &h)
{
    Meta m;
    m.type = TypeId(H5Dget_type(h.id));
    m.space = SpaceId(H5Dget_space(h.id));
    if (!m.type.valid() || !m.space.valid())
        raise(Kind::Format, QStringLiteral("cannot read the type and shape of dataset %1").arg(where(h)));
    m.dtype = classify(m.type);
    m.dims = spaceDims(m.space);
    const hssize_t n = H5Sget_simple_extent_npoints(m.space);
    // A negative count means failure; it becomes 0 instead of wrapping to a huge unsigned number.
    m.points = n < 0 ? 0 : std::uint64_t(n);
    return m;
}

// A contiguous or compact dataset whose storage is allocated holds all its
// elements there: a shape claiming more (a damaged dataspace) is a FormatError
// before anything is allocated for it.
void checkStorage(const Handle &h, const Meta &m)
{
    PlistId dcpl(H5Dget_create_plist(h.id));
    if (!dcpl.valid())
        raise(Kind::Format, QStringLiteral("cannot read the layout of dataset %1").arg(where(h)));
    const H5D_layout_t layout = H5Pget_layout(dcpl);
    // Chunked storage may rightly hold fewer bytes than the shape claims, through compression or
    // chunks not stored, and external files keep the elements elsewhere. The comparison below
    // would be wrong for both.
    if ((layout != H5D_CONTIGUOUS && layout != H5D_COMPACT) || H5Pget_external_count(dcpl) != 0)
        return;
    const hsize_t storage = H5Dget_storage_size(h.id);
    const size_t element = H5Tget_size(m.type);
    if (storage == 0 || element == 0)
        return;   // never written: HDF5 gives the fill value
    // Dividing the storage avoids a product that a damaged shape could overflow. With 800 bytes of
    // 8-byte elements, 100 points pass and 101 are refused.
    if (m.points > storage / element)
        throw FormatError(QStringLiteral("cannot read dataset %1: the file is damaged (its shape claims %2 elements, "
                                         "its storage holds %3 bytes)")
                              .arg(where(h), QString::number(m.points), QString::number(storage)));
}

// HDF5 1.10 copies a chunk whose filters were all skipped (stored raw) by the
// chunk's full size, whatever its record says it holds: a damaged record (its
// size, or the mask of skipped filters, has no checksum in the oldest format)
// makes it read past the chunk. Before HDF5 reads a chunked dataset of a file
// written elsewhere, every stored chunk is looked up: one stored raw must hold a
// whole chunk.
void checkChunks(const Handle &h, const Meta &m)
{
    if (h.file->created || m.dims.empty())
        return;
    PlistId dcpl(H5Dget_create_plist(h.id));
    if (!dcpl.valid() || H5Pget_layout(dcpl) != H5D_CHUNKED) {
        H5Eclear2(H5E_DEFAULT);
        return;
    }
    const int rank = int(m.dims.size());
    std::vector<hsize_t> chunk(size_t(rank), 0);
    if (H5Pget_chunk(dcpl, rank, chunk.data()) != rank)
        raise(Kind::Format, QStringLiteral("cannot read the chunks of dataset %1").arg(where(h)));
    // Grows in the loop from the size of one element to the unfiltered size of a whole chunk:
    // 8-byte elements in chunks of 4 x 3 give 96 bytes.
    std::uint64_t chunkBytes = H5Tget_size(m.type);
    // Counts the chunk positions in the extent, stored or not. A 10 x 7 dataset in chunks of 4 x 3
    // has 3 x 3 = 9, the partial chunks at the edges included. A dimension of length 0 makes it 0.
    std::uint64_t places = 1;
    for (int d = 0; d < rank; ++d) {
        if (chunk[size_t(d)] == 0)
            raise(Kind::Format, QStringLiteral("cannot read the chunks of dataset %1").arg(where(h)));
        chunkBytes *= chunk[size_t(d)];
        const std::uint64_t along = (m.dims[size_t(d)] + chunk[size_t(d)] - 1) / chunk[size_t(d)];
        // The product stops at 2^40, tested by division first, so a huge extent cannot wrap round
        // to a small number of places and send the code below into the wrong branch.
        places = along != 0 && places > (std::uint64_t(1) << 40) / along ? (std::uint64_t(1) << 40) : places * along;
    }
    // HDF5 makes chunks no larger than a dimension of fixed size; the chunk shape
    // of the layout message (no checksum in the oldest format) must say so, or
    // HDF5 copies whole chunks of that shape out of the smaller ones the filters
    // give back.
    {
        SpaceId extent(H5Dget_space(h.id));
        std::vector<hsize_t> now(size_t(rank), 0), most(size_t(rank), 0);
        if (!extent.valid() || H5Sget_simple_extent_dims(extent, now.data(), most.data()) != rank)
            raise(Kind::Format, QStringLiteral("cannot read the shape of dataset %1").arg(where(h)));
        // The limit is the maximum dimension, not the current one, because an extendible dataset
        // may be shorter than its chunk for now. A fixed maximum of 100 refuses chunks of 128; a
        // maximum of 0 still admits chunks of 1.
        for (int d = 0; d < rank; ++d)
            if (most[size_t(d)] != H5S_UNLIMITED && chunk[size_t(d)] > std::max<hsize_t>(most[size_t(d)], 1))
                throw FormatError(QStringLiteral("cannot read dataset %1: the file is damaged (its chunks of %2 "
                                                 "exceed its dimension of %3)")
                                      .arg(where(h)).arg(chunk[size_t(d)]).arg(most[size_t(d)]));
    }
    const int filters = H5Pget_nfilters(dcpl);
    // One bit for each filter of the pipeline, as in a chunk's mask of skipped filters: two
    // filters give binary 11. A shift by 32 would be undefined, hence the separate case. Without
    // filters it is 0, and every stored chunk then counts as raw in check.
    const unsigned all = filters <= 0 ? 0u : filters >= 32 ? ~0u : (1u << filters) - 1u;
    // A pipeline of deflate with shuffle or Fletcher32 around it gives back
    // sizes that can be told from the stored bytes: each such chunk is inflated
    // here first, and must give exactly a chunk.
    int deflateAt = -1, fletcherAt = -1;
    // Stays true only for one deflate, any shuffles and a Fletcher32 in last place. A second
    // deflate, an earlier Fletcher32 or another filter falls to the last branch and clears it.
    // Shuffle, deflate, Fletcher32 gives deflateAt 1 and fletcherAt 2.
    bool sizesKnown = filters > 0;
    for (int i = 0; i < filters; ++i) {
        unsigned flags = 0, config = 0;
        size_t ncd = 0;
        const H5Z_filter_t id = H5Pget_filter2(dcpl, unsigned(i), &flags, &ncd, nullptr, 0, nullptr, &config);
        if (id == H5Z_FILTER_DEFLATE && deflateAt < 0)
            deflateAt = i;
        else if (id == H5Z_FILTER_FLETCHER32 && i == filters - 1)
            fletcherAt = i;
        else if (id != H5Z_FILTER_SHUFFLE)
            sizesKnown = false;
    }
    H5Eclear2(H5E_DEFAULT);
    sizesKnown = sizesKnown && deflateAt >= 0;
    // Bounds the buffer for stored bytes: a chunk record claiming more than the whole file is
    // refused before raw is resized to it.
    hsize_t fileSize = 0;
    if (sizesKnown) {
        const FileId fileId(H5Iget_file_id(h.id));
        if (!fileId.valid() || H5Fget_filesize(fileId, &fileSize) < 0)
            raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
        checkAllocation(double(chunkBytes), QStringLiteral("a chunk of dataset %1").arg(where(h)));
    }
    // Kept outside the lambda so that their memory is reused from chunk to chunk.
    std::vector<unsigned char> raw, inflated;
    // True means the chunk passes or cannot be judged here; false makes check throw a FormatError.
    // HDF5 errors met on the way are cleared, because the caller reports the damage in its own
    // words.
    const auto inflatesToAChunk = [&](const hsize_t *offset, unsigned mask, hsize_t) {
        // A set bit says the filter was skipped for this chunk, so with deflate's bit set there is
        // no stream to inflate.
        if (!sizesKnown || (mask & (1u << deflateAt)))
            return true;
        // Sized as the direct read below finds the chunk.
        hsize_t size = 0;
        if (H5Dget_chunk_storage_size(h.id, offset, &size) < 0) {
            H5Eclear2(H5E_DEFAULT);
            return false;
        }
        if (size == 0)
            return true;
        if (size > fileSize)
            return false;
        raw.resize(size_t(size));
        unsigned readMask = 0;
        if (H5Dread_chunk(h.id, H5P_DEFAULT, offset, &readMask, raw.data()) < 0) {
            H5Eclear2(H5E_DEFAULT);
            return false;
        }
        size_t in = raw.size();
        // Fletcher32 appends a 4-byte checksum after the deflate stream, unless this chunk skipped
        // it. It is cut off before inflating: 104 stored bytes leave a stream of 100.
        if (fletcherAt >= 0 && !(mask & (1u << fletcherAt))) {
            if (in < 4)
                return false;
            in -= 4;
        }
        // The spare byte lets a stream one byte too long finish and show itself: for a chunk of
        // 4096 bytes it ends with a total of 4097. A longer one runs out of room before
        // Z_STREAM_END. Both fail the test below.
        inflated.resize(size_t(chunkBytes) + 1);
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return true;   // no way to tell: HDF5 decides
        z.next_in = raw.data();
        z.avail_in = uInt(in);
        z.next_out = inflated.data();
        z.avail_out = uInt(inflated.size());
        // The whole input and all the room are given at once, so one call must reach the end of
        // the stream. Any other result means the stream is cut short, corrupt or too long.
        const int r = inflate(&z, Z_FINISH);
        const std::uint64_t out = z.total_out;
        inflateEnd(&z);
        return r == Z_STREAM_END && out == chunkBytes;
    };
    hsize_t stored = 0;
    SpaceId space(H5Dget_space(h.id));
    if (!space.valid() || H5Dget_num_chunks(h.id, space, &stored) < 0)
        raise(Kind::Format, QStringLiteral("cannot read the chunks of dataset %1").arg(where(h)));
    // Applied to each chunk that either loop below finds. The size test comes first as it needs
    // only the chunk's record, while inflatesToAChunk reads the stored bytes.
    const auto check = [&](const hsize_t *offset, unsigned mask, haddr_t address, hsize_t size) {
        if (address == HADDR_UNDEF)
            return;
        // Holds only when every filter was skipped. A raw chunk of 4096 bytes whose record says
        // 4000 is refused; a chunk with even one filter applied may be smaller.
        if ((mask & all) == all && size < chunkBytes)
            throw FormatError(QStringLiteral("cannot read dataset %1: the file is damaged (a chunk stored unfiltered "
                                             "holds %2 of its %3 bytes)")
                                  .arg(where(h), QString::number(size), QString::number(chunkBytes)));
        if (!inflatesToAChunk(offset, mask, size))
            throw FormatError(QStringLiteral("cannot read dataset %1: the file is damaged (a compressed chunk does "
                                             "not give back the %2 bytes of a chunk)")
                                  .arg(where(h)).arg(chunkBytes));
    };
    std::vector<hsize_t> at(size_t(rank), 0);
    unsigned mask = 0;
    haddr_t address = HADDR_UNDEF;
    hsize_t size = 0;
    // Walking the positions costs a lookup for each empty place too, so it is used only while
    // these stay in proportion to the stored chunks: with 100 stored, up to 1424 places are
    // walked.
    if (places <= 4 * std::uint64_t(stored) + 1024) {
        // Chunk by chunk of the extent, each looked up by its place.
        for (std::uint64_t k = 0; k < places; ++k) {
            // Splits k into one chunk number per dimension, the last dimension running fastest,
            // and scales each to an element offset. For 10 x 7 in chunks of 4 x 3, k = 5 gives
            // chunk (1, 2) and offset (4, 6). No divisor is 0 here, because an empty dimension
            // makes places 0.
            std::uint64_t rest = k;
            for (int d = rank; d-- > 0;) {
                const std::uint64_t along = (m.dims[size_t(d)] + chunk[size_t(d)] - 1) / chunk[size_t(d)];
                at[size_t(d)] = (rest % along) * chunk[size_t(d)];
                rest /= along;
            }
            if (H5Dget_chunk_info_by_coord(h.id, at.data(), &mask, &address, &size) < 0) {
                H5Eclear2(H5E_DEFAULT);
                continue;   // not stored: the fill value
            }
            check(at.data(), mask, address, size);
        }
    } else if (stored <= 4096) {
        // Few chunks in a large extent: by their index.
        for (hsize_t k = 0; k < stored; ++k) {
            if (H5Dget_chunk_info(h.id, space, k, at.data(), &mask, &address, &size) < 0)
                raise(Kind::Format, QStringLiteral("cannot read the chunks of dataset %1").arg(where(h)));
            check(at.data(), mask, address, size);
        }
    }
}

// Selects a block of the file space; IndexError when it leaves the dataset.
void selectBlock(const Handle &h, const Meta &m, const Shape &offset, const Shape &count)
{
    if (offset.size() != m.dims.size() || count.size() != m.dims.size())
        throw IndexError(QStringLiteral("a block of %1 dimensions of dataset %2, which has %3")
                             .arg(std::max(offset.size(), count.size())).arg(where(h)).arg(m.dims.size()));
    // The offset is tested first so that the subtraction cannot wrap, and offset plus count is
    // never compared, as it could overflow. In a dimension of 10, offset 8 with count 3 fails
    // since 3 > 2; offset 10 with count 0 is an allowed empty block.
    for (size_t i = 0; i < m.dims.size(); ++i)
        if (offset[i] > m.dims[i] || count[i] > m.dims[i] - offset[i])
            throw IndexError(QStringLiteral("the block %1..%2 of dimension %3 leaves dataset %4 of length %5")
                                 .arg(QString::number(offset[i]), QString::number(offset[i] + count[i]), QString::number(i), where(h),
                                      QString::number(m.dims[i])));
    // A scalar has no hyperslab to select; readRaw and writeRaw transfer it with H5S_ALL instead.
    if (m.dims.empty())
        return;
    // The selection stays in m.space, so the same Meta must be used for the transfer that follows.
    std::vector<hsize_t> start(offset.begin(), offset.end()), cnt(count.begin(), count.end());
    if (H5Sselect_hyperslab(m.space, H5S_SELECT_SET, start.data(), nullptr, cnt.data(), nullptr) < 0)
        raise(Kind::IO, QStringLiteral("cannot select a block of dataset %1").arg(where(h)));
}

// The integer types that may stand in for booleans: readRaw and writeRaw let them meet
// DType::Bool, while wider integers are refused.
bool isByte(DType t) { return t == DType::Int8 || t == DType::UInt8; }

// Reads below this size go through HDF5; from it on they go straight to the
// file's bytes, and are cut into pieces of kDirectPiece for several threads.
constexpr std::uint64_t kDirectBytes = std::uint64_t(64) << 10;
// A read of 10 MiB becomes pieces of 4, 4 and 2 MiB.
constexpr std::uint64_t kDirectPiece = std::uint64_t(4) << 20;
constexpr unsigned kDirectThreads = 8;
// Whole writes of contiguous datasets from twice this size on are deferred
// (DeferredWrites) but for this first part.
constexpr std::uint64_t kDeferHead = std::uint64_t(1) << 20;

// Runs piece(k) for every piece of [0, bytes) on up to kDirectThreads threads
// (the caller's among them); false when any piece failed.
template <class Piece>
bool inPieces(std::uint64_t bytes, const Piece &piece)
{
    // Rounded up so that a short last piece counts. With 0 bytes there are no pieces, no threads
    // are started and the result is true.
    const std::uint64_t count = (bytes + kDirectPiece - 1) / kDirectPiece;
    // Asked once: the library reads it from the system each time.
    static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t threads = std::min<std::uint64_t>({count, std::min(hw, kDirectThreads)});
    // Handing out piece numbers from one shared counter gives each piece to exactly one thread,
    // and a fast thread simply takes more of them.
    std::atomic<std::uint64_t> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&] {
        // A failed piece does not stop the others, and ok is only ever set to false, so the order
        // in which threads finish does not matter. The piece function must not throw: on a started
        // thread that would end the process.
        for (std::uint64_t k; (k = next.fetch_add(1)) < count;) {
            const std::uint64_t at = k * kDirectPiece;
            if (!piece(at, std::min(kDirectPiece, bytes - at)))
                ok = false;
        }
    };
    std::vector<std::thread> pool;
    try {
        for (std::uint64_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one do the rest.
    }
    work();
    // The threads use next, ok and the caller's piece by reference, so they must all have ended
    // before this frame goes.
    for (std::thread &t : pool)
        t.join();
    return ok;
}

} // namespace

namespace detail {

// Shared by directRead and bloscRead. A result of -1 is no error to report: it sends the caller to
// a path through HDF5, and the error stack is cleared for that reason.
int readOnlyDescriptor(const Handle &h)
{
    // Only when HDF5 holds the file read-only, so that no written bytes wait in
    // its caches, and through its own descriptor of the POSIX driver.
    const FileId fileId(H5Iget_file_id(h.id));
    if (!fileId.valid()) {
        H5Eclear2(H5E_DEFAULT);
        return -1;
    }
    unsigned intent = 0;
    if (H5Fget_intent(fileId, &intent) < 0 || (intent & H5F_ACC_RDWR)) {
        H5Eclear2(H5E_DEFAULT);
        return -1;
    }
    PlistId fapl(H5Fget_access_plist(fileId));
    if (!fapl.valid() || H5Pget_driver(fapl) != H5FD_SEC2) {
        H5Eclear2(H5E_DEFAULT);
        return -1;
    }
    void *handle = nullptr;
    if (H5Fget_vfd_handle(fileId, fapl, &handle) < 0 || !handle) {
        H5Eclear2(H5E_DEFAULT);
        return -1;
    }
    // The POSIX driver's handle points to its int descriptor. HDF5 still owns it: it must not be
    // closed here and is good only while the file stays open. Callers read with pread, which
    // leaves the descriptor's file position alone.
    return *static_cast<const int *>(handle);
}

// Returns false before touching out when HDF5 must do the read, true when out is filled, and
// throws when the bytes cannot be had. It covers whole datasets only, from the first element on.
// The lock comes in held and is held again on return.
bool directRead(const Handle &h, hid_t mem, void *out, std::uint64_t count, std::unique_lock<std::recursive_mutex> &lock)
{
    TypeId ftype(H5Dget_type(h.id));
    // The bytes are copied without conversion, so the stored type must equal the one in memory.
    // Big-endian numbers read on a little-endian machine, for example, go through HDF5.
    if (!ftype.valid() || H5Tequal(ftype, mem) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    const size_t element = H5Tget_size(ftype);
    if (element == 0 || count > std::numeric_limits<std::uint64_t>::max() / element)
        return false;
    const std::uint64_t bytes = count * element;
    if (bytes < kDirectBytes)
        return false;
    PlistId dcpl(H5Dget_create_plist(h.id));
    if (!dcpl.valid() || H5Pget_layout(dcpl) != H5D_CONTIGUOUS || H5Pget_external_count(dcpl) != 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    // Storage never allocated reads as the fill value: HDF5's own path does that.
    const haddr_t address = H5Dget_offset(h.id);
    if (address == HADDR_UNDEF) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    // The storage must be exactly the wanted elements, or the copy below would not correspond to
    // the whole dataset.
    if (H5Dget_storage_size(h.id) != bytes) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    // The offset counts from the start of the file, user block included.
    const auto outside = [&](std::uint64_t size) {
        return FormatError(QStringLiteral("cannot read dataset %1: its %2 bytes at offset %3 lie outside the file of "
                                          "%4 bytes (it is damaged or truncated)")
                               .arg(where(h), QString::number(bytes), QString::number(address), QString::number(size)));
    };
    auto *dest = static_cast<char *>(out);
    if (h.file->isImage) {
        const std::uint64_t size = h.file->imageSize;
        // Checked in this order so that size - address cannot wrap. In an image of 1000 bytes, 200
        // bytes at address 900 are refused since only 100 are left.
        if (!h.file->imageData || address > size || bytes > size - address)
            throw outside(size);
        const char *source = static_cast<const char *>(h.file->imageData) + address;
        // No HDF5 call meanwhile: other threads may use the library.
        lock.unlock();
        inPieces(bytes, [&](std::uint64_t at, std::uint64_t n) {
            std::memcpy(dest + at, source + at, size_t(n));
            return true;
        });
        // Taken back before returning, so that the HDF5 handles declared above and in readRaw
        // still end under the lock.
        lock.lock();
        return true;
    }
    // Files only when HDF5 holds them read-only (readOnlyDescriptor).
    const int fd = readOnlyDescriptor(h);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
    const auto size = std::uint64_t(st.st_size);
    if (address > size || bytes > size - address)
        throw outside(size);
    std::atomic<int> error{0};
    const bool whole = inPieces(bytes, [&](std::uint64_t at, std::uint64_t n) {
        // pread may give fewer bytes than asked for, so the loop moves on by what came until the
        // piece is full. A call interrupted by a signal is simply repeated.
        while (n > 0) {
            const ssize_t got = ::pread(fd, dest + at, size_t(n), off_t(address + at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // End of file is no system error and leaves 0 here, by which the code after
                // inPieces tells a shortened file from a failed read.
                error = got < 0 ? errno : 0;
                return false;
            }
            at += std::uint64_t(got);
            n -= std::uint64_t(got);
        }
        return true;
    });
    if (!whole) {
        if (error == 0)   // the file became shorter meanwhile
            throw outside(size);
        throw IOError(QStringLiteral("cannot read dataset %1: %2")
                          .arg(where(h), QString::fromLocal8Bit(std::strerror(error))));
    }
    return true;
}

// Must run before a write to the dataset, as writeRaw does. A range left in the list still holds
// older bytes for the same place in the file. For a whole write the ranges are dropped; for a
// block they are written first, so that the block lands on top of them.
void settleDeferred(const Handle &h, bool whole)
{
    std::vector<DeferredWrites::Range> *ranges = deferredRanges(h.file->path);
    if (!ranges || ranges->empty())
        return;
    const haddr_t address = H5Dget_offset(h.id);
    const hsize_t storage = H5Dget_storage_size(h.id);
    // A dataset without an address has no storage yet, so no recorded range can belong to it.
    if (address == HADDR_UNDEF) {
        H5Eclear2(H5E_DEFAULT);
        return;
    }
    for (auto it = ranges->begin(); it != ranges->end();) {
        // The list belongs to the file and may hold other datasets' ranges; a range is this one's
        // when it starts inside its storage. With address 2048 and 8000 bytes that means offsets
        // 2048 to 10047.
        if (it->offset < address || it->offset >= address + storage) {
            ++it;
            continue;
        }
        // Copied first because erase ends the iterator. The copy holds only the offset and a view
        // of the bytes.
        const DeferredWrites::Range r = *it;
        it = ranges->erase(it);
        if (whole)
            continue;   // the write replaces all of it
        // The deferred bytes go in now, through HDF5, before the write changes
        // part of them. They are of the stored type.
        TypeId type(H5Dget_type(h.id));
        const size_t element = type.valid() ? H5Tget_size(type) : 0;
        SpaceId fileSpace(H5Dget_space(h.id));
        if (element == 0 || !fileSpace.valid())
            raise(Kind::IO, QStringLiteral("cannot write dataset %1").arg(where(h)));
        // Turns the file offset back into elements. For 8-byte elements at address 2048, a range
        // at 1050624 starts at element 131072. The division is exact as deferWrite cuts between
        // elements.
        const hsize_t first = (r.offset - address) / element, length = r.bytes.size() / element;
        SpaceId memSpace(H5Screate_simple(1, &length, nullptr));
        if (H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, &first, nullptr, &length, nullptr) < 0
            || H5Dwrite(h.id, type, memSpace, fileSpace, H5P_DEFAULT, r.bytes.data()) < 0)
            raise(Kind::IO, QStringLiteral("cannot write dataset %1").arg(where(h)));
    }
}

// Writes the head of a large one-dimensional dataset at once and records the rest as a view of the
// caller's data, not a copy. That memory must therefore stay alive and unchanged until the range
// is written or dropped. False means nothing was written and the caller must write it all.
bool deferWrite(const Handle &h, hid_t mem, const void *data, std::uint64_t count)
{
    std::vector<DeferredWrites::Range> *ranges = deferredRanges(h.file->path);
    if (!ranges || h.file->isImage)
        return false;
    TypeId ftype(H5Dget_type(h.id));
    if (!ftype.valid() || H5Tequal(ftype, mem) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    const size_t element = H5Tget_size(ftype);
    if (element == 0 || count > std::numeric_limits<std::uint64_t>::max() / element)
        return false;
    // The first part goes through HDF5, which allocates the storage with it;
    // it is larger than HDF5's sieve buffer, so HDF5 writes it to the file and
    // keeps none of the dataset's bytes in memory, where they could later be
    // written over the rest.
    const std::uint64_t head = (kDeferHead + element - 1) / element;
    // With 8-byte elements the head is 131072 elements, so fewer than 262144 go through HDF5
    // whole.
    if (count < 2 * head)
        return false;
    PlistId dcpl(H5Dget_create_plist(h.id));
    // Only contiguous storage in the file itself puts the rest in one run right after the head, so
    // that a single offset describes it.
    if (!dcpl.valid() || H5Pget_layout(dcpl) != H5D_CONTIGUOUS || H5Pget_external_count(dcpl) != 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    const FileId fileId(H5Iget_file_id(h.id));
    if (!fileId.valid()) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    PlistId fapl(H5Fget_access_plist(fileId));
    size_t sieve = 0;
    if (!fapl.valid() || H5Pget_driver(fapl) != H5FD_SEC2 || H5Pget_sieve_buf_size(fapl, &sieve) < 0
        || sieve >= head * element) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    SpaceId fileSpace(H5Dget_space(h.id));
    if (!fileSpace.valid() || H5Sget_simple_extent_ndims(fileSpace) != 1) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    const hsize_t start = 0, length = head;
    SpaceId memSpace(H5Screate_simple(1, &length, nullptr));
    if (H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, &start, nullptr, &length, nullptr) < 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    // Cleared so that an old value is not reported for a failure that set none.
    errno = 0;
    if (H5Dwrite(h.id, mem, memSpace, fileSpace, H5P_DEFAULT, data) < 0) {
        // Saved before the message is built, which could change errno.
        const int error = errno;
        raise(Kind::IO, QStringLiteral("cannot write dataset %1").arg(where(h)), error);
    }
    const haddr_t address = H5Dget_offset(h.id);
    // The rest is placed by this address, so the storage must now exist at its full size, not just
    // for the head.
    if (address == HADDR_UNDEF || H5Dget_storage_size(h.id) != count * element)
        raise(Kind::IO, QStringLiteral("cannot write dataset %1: its storage was not allocated").arg(where(h)));
    // The offset counts from the start of the file.
    ranges->push_back({address + head * element,
                       std::span<const std::byte>(static_cast<const std::byte *>(data) + head * element,
                                                  size_t((count - head) * element))});
    // For 300000 elements of 8 bytes at address 2048, the recorded range starts at file offset
    // 1050624 and covers the last 168928 elements, 1351424 bytes.
    return true;
}

} // namespace detail

// An empty shape gives 1, the one element of a scalar, and a dimension of 0 gives 0. The product
// is not checked for overflow; readRaw and writeRaw call it only after selectBlock has held each
// count to its dimension.
std::uint64_t Dataset::product(const Shape &s)
{
    std::uint64_t n = 1;
    for (std::uint64_t d : s)
        n *= d;
    return n;
}

QString Dataset::path() const { return valid(h_, "dataset")->path; }

QString Dataset::name() const
{
    const QString p = path();
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path is the name.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Dataset::fileName() const { return valid(h_, "dataset")->file->path; }

Attributes Dataset::attrs() const { return Attributes(valid(h_, "dataset")); }

DType Dataset::dtype() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    return meta(*h).dtype;
}

Shape Dataset::shape() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    return meta(*h).dims;
}

// A scalar has rank 0, but a null dataspace has rank 1, because its shape is given as a single 0.
int Dataset::rank() const { return int(shape().size()); }

std::uint64_t Dataset::size() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    return meta(*h).points;
}

// An empty result from chunks() can only mean another layout, since a chunked dataset without a
// valid rank raises there.
bool Dataset::isChunked() const { return !chunks().empty(); }

Shape Dataset::chunks() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    PlistId dcpl(H5Dget_create_plist(h->id));
    if (!dcpl.valid())
        raise(Kind::Format, QStringLiteral("cannot read the layout of dataset %1").arg(where(*h)));
    if (H5Pget_layout(dcpl) != H5D_CHUNKED)
        return {};
    // The first call, with no room for dimensions, only asks for the rank; the second fills a
    // vector of that size.
    const int rank = H5Pget_chunk(dcpl, 0, nullptr);
    if (rank <= 0)
        raise(Kind::Format, QStringLiteral("cannot read the chunks of dataset %1").arg(where(*h)));
    std::vector<hsize_t> dims(size_t(rank), 0);
    H5Pget_chunk(dcpl, rank, dims.data());
    return Shape(dims.begin(), dims.end());
}

// Gathers the pipeline into one description. Filters it has no field for, such as Fletcher32,
// leave no trace in the result.
Filters Dataset::filters() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    PlistId dcpl(H5Dget_create_plist(h->id));
    if (!dcpl.valid())
        raise(Kind::Format, QStringLiteral("cannot read the filters of dataset %1").arg(where(*h)));
    Filters f;
    const int n = H5Pget_nfilters(dcpl);
    for (int i = 0; i < n; ++i) {
        unsigned flags = 0, cd[16] = {0};
        // Goes in as the room in cd and comes back as the number of values the filter has, so it
        // must be set anew for each filter.
        size_t ncd = 16;
        unsigned config = 0;
        const H5Z_filter_t id = H5Pget_filter2(dcpl, unsigned(i), &flags, &ncd, cd, 0, nullptr, &config);
        if (id == H5Z_FILTER_SHUFFLE) {
            f.shuffle = true;
        } else if (id == H5Z_FILTER_DEFLATE) {
            f.codec = Filters::Codec::Deflate;
            f.level = ncd > 0 ? int(cd[0]) : 0;
        } else if (id == FILTER_BLOSC) {
            f.codec = Filters::Codec::Blosc;
            // Level, shuffle and compressor are the filter's values 4 to 6. Any of them may be
            // absent, and the defaults, level 5, shuffle on and BloscLZ, are the same as in
            // planFor and must stay so.
            f.level = ncd > 4 ? int(cd[4]) : 5;
            f.shuffle = ncd > 5 ? cd[5] != 0 : true;
            f.compressor = ncd > 6 ? Filters::BloscCompressor(cd[6]) : Filters::BloscCompressor::BloscLZ;
        }
    }
    H5Eclear2(H5E_DEFAULT);
    return f;
}

std::uint64_t Dataset::storageBytes() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    // The space allocated in the file: compressed sizes for filtered chunks, and 0 when nothing
    // has been stored yet.
    return H5Dget_storage_size(h->id);
}

std::uint64_t Dataset::textWidth() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    Meta m = meta(*h);
    // Only fixed-length text has a width in its type; variable-length text gives 0 like the other
    // types.
    return m.dtype == DType::Text ? H5Tget_size(m.type) : 0;
}

// Gives the element count for sizing a buffer, after two checks. The shape is first held against
// the storage, then the total is computed in double, where it cannot wrap: 2^62 elements of 8
// bytes would come to 0 in 64 bits.
size_t Dataset::checkedSize(size_t elementBytes) const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    const Meta m = meta(*h);
    checkStorage(*h, m);
    const std::uint64_t n = m.points;
    checkAllocation(double(n) * double(elementBytes), QStringLiteral("dataset %1").arg(where(*h)));
    return size_t(n);
}

// Tries the fastest path first: Blosc chunks, then the file's plain bytes, then HDF5. Each of the
// first two declines by returning false. offset and blockCount are given together or both left
// null, which means the whole dataset.
void Dataset::readRaw(DType want, void *out, std::uint64_t count, const Shape *offset, const Shape *blockCount) const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    const QString whereText = where(*h);
    Meta m = meta(*h);
    std::uint64_t n = m.points;
    if (offset) {
        selectBlock(*h, m, *offset, *blockCount);
        n = product(*blockCount);
    }
    if (count != n)
        throw ValueError(QStringLiteral("a buffer of %1 elements to read %2 elements of dataset %3")
                             .arg(count).arg(n).arg(whereText));

    TypeId mem;
    bool normaliseBool = false;
    if (isNumeric(want) && isNumeric(m.dtype)) {
        mem = memType(want);
    } else if (m.dtype == DType::Bool && (want == DType::Bool || isByte(want))) {
        // The stored boolean type in its native form, so HDF5 hands over the stored values
        // unconverted in meaning; the loop at the end makes them valid bool objects when these are
        // wanted.
        mem = TypeId(H5Tget_native_type(m.type, H5T_DIR_ASCEND));
        normaliseBool = want == DType::Bool;
    } else if (want == DType::Bool && isByte(m.dtype)) {
        mem = memType(DType::UInt8);
        normaliseBool = true;
    } else {
        throw FormatError(QStringLiteral("dataset %1 holds %2, which cannot be read as %3")
                              .arg(whereText, QLatin1String(dtypeName(m.dtype)), QLatin1String(dtypeName(want))));
    }
    // Placed after the type check, so an impossible conversion is refused even for an empty read.
    if (n == 0)
        return;
    if (m.dims.size() == 1 && bloscRead(*h, want, out, offset ? offset->front() : 0, n, lock))
        return;
    // Whole reads only, as directRead has no notion of a block. Booleans are kept out because this
    // return would skip the loop that turns the bytes into 0 or 1.
    if (!offset && !normaliseBool && isNumeric(want) && directRead(*h, mem, out, n, lock))
        return;
    // Needed only once HDF5 itself is to decode the chunks; bloscRead validates its own frames.
    checkChunks(*h, m);
    herr_t r;
    // The block is picked by the selection in m.space, while memory is one flat run of n elements,
    // whatever the rank. A scalar takes the other branch even with an offset.
    if (offset && !m.dims.empty()) {
        const hsize_t memDims = n;
        SpaceId memSpace(H5Screate_simple(1, &memDims, nullptr));
        r = H5Dread(h->id, mem, memSpace, m.space, H5P_DEFAULT, out);
    } else {
        r = H5Dread(h->id, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, out);
    }
    if (r < 0)
        raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(whereText));
    if (normaliseBool) {
        // Only 0 and 1 are valid bool objects, whatever byte the file held.
        auto *bytes = static_cast<unsigned char *>(out);
        for (std::uint64_t i = 0; i < n; ++i)
            bytes[i] = bytes[i] != 0;
    }
}

// All checks of count, type and values come before settleDeferred, so a refused write leaves both
// the file and the deferred ranges as they were.
void Dataset::writeRaw(DType have, const void *data, std::uint64_t count, const Shape *offset,
                       const Shape *blockCount) const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    const QString whereText = where(*h);
    Meta m = meta(*h);
    std::uint64_t n = m.points;
    if (offset) {
        selectBlock(*h, m, *offset, *blockCount);
        n = product(*blockCount);
    }
    if (count != n)
        throw ValueError(QStringLiteral("a buffer of %1 elements to write %2 elements of dataset %3")
                             .arg(count).arg(n).arg(whereText));
    TypeId mem;
    if (isNumeric(have) && isNumeric(m.dtype)) {
        mem = memType(have);
    } else if (m.dtype == DType::Bool && (have == DType::Bool || isByte(have))) {
        // The values are checked over the whole buffer before anything is written. They are read
        // as unsigned, so an Int8 of -1 is refused and reported as 255.
        if (have != DType::Bool) {
            const auto *bytes = static_cast<const unsigned char *>(data);
            for (std::uint64_t i = 0; i < n; ++i)
                if (bytes[i] > 1)
                    throw ValueError(QStringLiteral("cannot write %1 to the boolean dataset %2: it is not 0 or 1")
                                         .arg(bytes[i]).arg(whereText));
        }
        mem = TypeId(H5Tget_native_type(m.type, H5T_DIR_ASCEND));
    } else {
        throw FormatError(QStringLiteral("dataset %1 holds %2, which cannot be written from %3")
                              .arg(whereText, QLatin1String(dtypeName(m.dtype)), QLatin1String(dtypeName(have))));
    }
    if (n == 0)
        return;
    // Comes before all three ways of writing below, and after the return for an empty write, which
    // changes nothing and so must not drop a range.
    settleDeferred(*h, !offset);
    // Whole writes only: bloscWrite compresses full chunks from the source and never merges a
    // block into chunks already stored.
    if (!offset && bloscWrite(*h, have, data, n))
        return;
    if (!offset && isNumeric(have) && deferWrite(*h, mem, data, n))
        return;
    herr_t r;
    errno = 0;
    if (offset && !m.dims.empty()) {
        const hsize_t memDims = n;
        SpaceId memSpace(H5Screate_simple(1, &memDims, nullptr));
        r = H5Dwrite(h->id, mem, memSpace, m.space, H5P_DEFAULT, data);
    } else {
        r = H5Dwrite(h->id, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
    }
    // Taken right after the write, before any other call can change it.
    const int error = errno;
    if (r < 0)
        raise(Kind::IO, QStringLiteral("cannot write dataset %1").arg(whereText), error);
}

QStringList Dataset::readTexts() const
{
    auto h = valid(h_, "dataset");
    auto lock = lockLibrary();
    const QString whereText = QStringLiteral("dataset %1").arg(where(*h));
    Meta m = meta(*h);
    if (m.dtype != DType::Text && m.dtype != DType::VarText)
        throw FormatError(QStringLiteral("%1 holds %2, not texts").arg(whereText, QLatin1String(dtypeName(m.dtype))));
    // Both checks come before readStrings is given the element count, so a damaged shape or chunk
    // is reported before the texts are read.
    checkStorage(*h, m);
    checkChunks(*h, m);
    const hid_t id = h->id;
    const PlistId dxpl = fittedTransfer(m.points, std::max<size_t>(H5Tget_size(m.type), sizeof(hvl_t)));
    // A bare id that does not keep the list alive; dxpl must last until readStrings has returned.
    // Without a valid list the default transfer is used.
    const hid_t transfer = dxpl.valid() ? hid_t(dxpl) : H5P_DEFAULT;
    // readStrings picks the memory type and the buffer and calls back for the transfer, which
    // covers the whole dataset.
    return readStrings(id, m.type, m.space, size_t(m.points),
                       [id, transfer](hid_t mem, void *buf) { return H5Dread(id, mem, H5S_ALL, H5S_ALL, transfer, buf); },
                       whereText);
}

} // namespace velmora::h5
