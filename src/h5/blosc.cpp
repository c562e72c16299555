// Reads and whole-dataset writes of one-dimensional Blosc datasets on several
// threads.
//
// HDF5 runs a filter on one chunk at a time, so Blosc through the filter
// compresses on one core. Here the chunks are compressed and decompressed
// with Blosc's context functions on several threads and moved with HDF5's
// direct chunk I/O. The bytes in the file are exactly what the filter writes:
// a Blosc frame per chunk made with the dataset's filter parameters, or, for a
// chunk Blosc cannot shrink, the raw chunk with the filter marked as skipped.
// Every frame read is validated before Blosc decompresses it, so a damaged
// chunk is an error, never a read outside its buffer. Only the calling
// thread, which holds the library lock, calls HDF5: reads look every chunk up
// there first, and the worker threads then fetch the chunks' bytes themselves.
#include "h5/h5detail.h"

#include "core/errors.h"

#include <blosc_filter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora::h5::detail {

namespace {

const char *compressorName(unsigned code)
{
    switch (code) {
    case 0: return BLOSC_BLOSCLZ_COMPNAME;
    case 1: return BLOSC_LZ4_COMPNAME;
    case 2: return BLOSC_LZ4HC_COMPNAME;
    case 3: return BLOSC_SNAPPY_COMPNAME;
    case 4: return BLOSC_ZLIB_COMPNAME;
    case 5: return BLOSC_ZSTD_COMPNAME;
    default: return nullptr;
    }
}

struct Plan {
    size_t elementBytes = 0;
    std::uint64_t length = 0;       // elements
    std::uint64_t chunkLength = 0;  // elements per chunk
    size_t chunkBytes = 0;
    int level = 0;
    int shuffle = 0;
    const char *compressor = nullptr;
    std::uint64_t chunkCount() const { return (length + chunkLength - 1) / chunkLength; }
};

// The plan when the dataset is 1-D, chunked, filtered by Blosc alone, has no
// fill value of its own and stores exactly the in-memory type; else nullopt.
std::optional<Plan> planFor(const Handle &h, DType memory)
{
    if (!isNumeric(memory))
        return std::nullopt;
    TypeId ftype(H5Dget_type(h.id));
    TypeId mtype = memType(memory);
    if (!ftype.valid() || H5Tequal(ftype, mtype) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    SpaceId space(H5Dget_space(h.id));
    if (H5Sget_simple_extent_ndims(space) != 1)
        return std::nullopt;
    hsize_t dim = 0;
    H5Sget_simple_extent_dims(space, &dim, nullptr);
    PlistId dcpl(H5Dget_create_plist(h.id));
    if (!dcpl.valid() || H5Pget_layout(dcpl) != H5D_CHUNKED || H5Pget_nfilters(dcpl) != 1) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    unsigned flags = 0, cd[16] = {0}, config = 0;
    size_t ncd = 16;
    if (H5Pget_filter2(dcpl, 0, &flags, &ncd, cd, 0, nullptr, &config) != FILTER_BLOSC || ncd < 4) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    H5D_fill_value_t fill = H5D_FILL_VALUE_UNDEFINED;
    if (H5Pfill_value_defined(dcpl, &fill) < 0 || fill == H5D_FILL_VALUE_USER_DEFINED) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    hsize_t chunk = 0;
    if (H5Pget_chunk(dcpl, 1, &chunk) != 1 || chunk == 0)
        return std::nullopt;
    Plan p;
    p.elementBytes = H5Tget_size(ftype);
    p.length = dim;
    p.chunkLength = chunk;
    p.chunkBytes = size_t(chunk) * p.elementBytes;
    p.level = ncd > 4 ? int(cd[4]) : 5;
    p.shuffle = ncd > 5 ? int(cd[5]) : 1;
    p.compressor = compressorName(ncd > 6 ? cd[6] : 0);
    if (p.elementBytes > BLOSC_MAX_TYPESIZE || p.chunkBytes > size_t(BLOSC_MAX_BUFFERSIZE) || !p.compressor)
        return std::nullopt;
    return p;
}

int workerCount(std::uint64_t jobs)
{
    // Asked once: the library reads it from the system each time.
    static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min<std::uint64_t>({jobs, std::uint64_t(std::min(hw, 8u))}));
}

// Threads kept for the process to run the chunks of reads and writes: made
// when first needed instead of at every call (making eight threads takes a
// good part of the time of reading a few megabytes). Never destroyed: its
// threads only ever wait for work or run a caller's, which waits for them.
class Workers {
public:
    // The pool of this process (a child made by fork starts its own).
    static Workers &get()
    {
        static std::mutex made;
        static Workers *pool = nullptr;
        std::lock_guard<std::mutex> guard(made);
        if (!pool || pool->pid_ != ::getpid())
            pool = new Workers;
        return *pool;
    }

    // Runs work on the calling thread and on up to helpers threads of the pool
    // at once; returns when every run has ended. work takes its share from a
    // counter of its own, so a run that starts late finds nothing left, and
    // runs still waiting for a thread when the caller's own run ends are
    // dropped.
    void run(int helpers, const std::function<void()> &work)
    {
        Job job{&work};
        {
            std::lock_guard<std::mutex> guard(m_);
            // No more threads or memory to be had: fewer help, or none.
            try {
                while (int(threads_.size()) < helpers)
                    threads_.emplace_back([this] { serve(); }).detach();
            } catch (const std::exception &) {
            }
            try {
                for (int i = 0; i < helpers && i < int(threads_.size()); ++i)
                    queue_.push_back(&job);
            } catch (const std::exception &) {
            }
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> guard(m_);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), &job), queue_.end());
        done_.wait(guard, [&] { return job.running == 0; });
    }

private:
    struct Job {
        const std::function<void()> *work;
        int running = 0;
    };

    void serve()
    {
        std::unique_lock<std::mutex> guard(m_);
        for (;;) {
            wake_.wait(guard, [&] { return !queue_.empty(); });
            Job *job = queue_.front();
            queue_.pop_front();
            ++job->running;
            guard.unlock();
            (*job->work)();
            guard.lock();
            --job->running;
            done_.notify_all();
        }
    }

    const pid_t pid_ = ::getpid();
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<Job *> queue_;
    std::vector<std::thread> threads_;   // detached; kept for their count
};

// Runs work on the caller's thread and threads - 1 of the pool's.
void onThreads(int threads, const std::function<void()> &work) { Workers::get().run(threads - 1, work); }

// Runs job(i) for i in [0, count) on up to threads threads (the caller's among them).
template <class Job>
void parallelFor(size_t count, int threads, const Job &job)
{
    std::atomic<size_t> next{0};
    onThreads(int(std::min<size_t>(size_t(threads), count)), [&] {
        for (size_t i = next++; i < count; i = next++)
            job(i);
    });
}

} // namespace

bool bloscWrite(const Handle &h, DType memory, const void *data, std::uint64_t count)
{
    const std::optional<Plan> plan = planFor(h, memory);
    if (!plan || plan->length != count)
        return false;
    const Plan &p = *plan;
    const std::uint64_t chunks = p.chunkCount();
    const int threads = workerCount(chunks);
    const size_t batch = size_t(threads) * 4;
    std::vector<std::vector<char>> out(std::min<std::uint64_t>(batch, chunks), std::vector<char>(p.chunkBytes));
    std::vector<int> sizes(out.size());
    // The last chunk is stored whole: its part beyond the end holds zeros.
    std::vector<char> tail;
    const auto *bytes = static_cast<const char *>(data);
    auto source = [&](std::uint64_t c) -> const char * {
        const std::uint64_t first = c * p.chunkLength;
        if (first + p.chunkLength <= p.length)
            return bytes + first * p.elementBytes;
        if (tail.empty()) {
            tail.assign(p.chunkBytes, 0);
            std::memcpy(tail.data(), bytes + first * p.elementBytes, size_t(p.length - first) * p.elementBytes);
        }
        return tail.data();
    };
    for (std::uint64_t b = 0; b < chunks; b += batch) {
        const size_t k = size_t(std::min<std::uint64_t>(batch, chunks - b));
        source(chunks - 1);   // the padded tail is made before the threads start
        parallelFor(k, threads, [&](size_t i) {
            // Room for the chunk's own size only, as the filter gives: a chunk
            // that does not shrink fails here and is stored raw.
            sizes[i] = blosc_compress_ctx(p.level, p.shuffle, p.elementBytes, p.chunkBytes, source(b + i),
                                          out[i].data(), p.chunkBytes, p.compressor, 0, 1);
        });
        for (size_t i = 0; i < k; ++i) {
            const hsize_t offset = (b + i) * p.chunkLength;
            errno = 0;
            const herr_t r = sizes[i] > 0
                                 ? H5Dwrite_chunk(h.id, H5P_DEFAULT, 0, &offset, size_t(sizes[i]), out[i].data())
                                 : H5Dwrite_chunk(h.id, H5P_DEFAULT, 1, &offset, p.chunkBytes, source(b + i));
            const int error = errno;
            if (r < 0)
                raise(Kind::IO, QStringLiteral("cannot write dataset %1").arg(where(h)), error);
        }
    }
    return true;
}

namespace {

// The wanted part of one chunk, from its stored bytes (a Blosc frame, or the
// raw chunk when mask says the filter was skipped) into out, which holds the
// elements from start on. A chunk wholly wanted goes straight to its place;
// the parts of the first and last chunks pass through their scratch buffer (a
// chunk's size). False when the stored bytes are damaged (checked before
// anything is decompressed).
bool decodeChunk(const Plan &p, const char *stored, size_t storedBytes, unsigned mask, std::uint64_t chunkStart,
                 std::uint64_t start, std::uint64_t end, char *out, char *scratch)
{
    const std::uint64_t lo = std::max(start, chunkStart);
    const std::uint64_t hi = std::min(end, chunkStart + p.chunkLength);
    const bool whole = lo == chunkStart && hi == chunkStart + p.chunkLength;
    char *target = whole ? out + (chunkStart - start) * p.elementBytes : scratch;
    if (mask & 1u) {
        if (storedBytes != p.chunkBytes)
            return false;
        if (!whole) {
            std::memcpy(out + (lo - start) * p.elementBytes, stored + (lo - chunkStart) * p.elementBytes,
                        size_t(hi - lo) * p.elementBytes);
            return true;
        }
        std::memcpy(target, stored, p.chunkBytes);
        return true;
    }
    size_t frameBytes = 0;
    if (blosc_cbuffer_validate(stored, storedBytes, &frameBytes) != 0 || frameBytes != p.chunkBytes
        || blosc_decompress_ctx(stored, target, p.chunkBytes, 1) != int(p.chunkBytes))
        return false;
    if (!whole)
        std::memcpy(out + (lo - start) * p.elementBytes, target + (lo - chunkStart) * p.elementBytes,
                    size_t(hi - lo) * p.elementBytes);
    return true;
}

FormatError damagedChunk(const Handle &h, std::uint64_t offset)
{
    return FormatError(QStringLiteral("cannot read dataset %1: the chunk at %2 is damaged").arg(where(h)).arg(offset));
}

// A frame is never larger than the chunk plus Blosc's header.
bool plausibleSize(const Plan &p, hsize_t stored) { return stored != 0 && stored <= p.chunkBytes + BLOSC_MAX_OVERHEAD; }

// Scratch for the first and the last chunk of a read, which may be wanted in
// part (made before the worker threads start, which must not throw).
struct EdgeScratch {
    std::vector<char> first, last;
    EdgeScratch(const Plan &p, std::uint64_t start, std::uint64_t end, std::uint64_t firstChunk, std::uint64_t chunks)
    {
        // The chunks between are wanted whole and lie inside the dataset.
        const auto partial = [&](std::uint64_t c) {
            const std::uint64_t chunkStart = (firstChunk + c) * p.chunkLength;
            return start > chunkStart || end < chunkStart + p.chunkLength;
        };
        if (partial(0))
            first.resize(p.chunkBytes);
        if (chunks > 1 && partial(chunks - 1))
            last.resize(p.chunkBytes);
    }
    char *forChunk(std::uint64_t c) { return c == 0 ? first.data() : last.data(); }
};

// Relocks the library when it goes.
struct Relock {
    std::unique_lock<std::recursive_mutex> &lock;
    ~Relock() { lock.lock(); }
};

// Files HDF5 holds for writing (or through another driver): batches of chunks
// read through HDF5's direct chunk read, then decompressed on several threads
// with the lock released.
void readThroughLibrary(const Handle &h, const Plan &p, char *dest, std::uint64_t start, std::uint64_t end,
                        std::uint64_t firstChunk, std::uint64_t chunks, std::unique_lock<std::recursive_mutex> &lock)
{
    const int threads = workerCount(chunks);
    const size_t batch = size_t(threads) * 4;
    const size_t slotCount = size_t(std::min<std::uint64_t>(batch, chunks));
    std::vector<std::vector<char>> in(slotCount);
    std::vector<size_t> inBytes(slotCount);
    std::vector<std::uint32_t> masks(slotCount);
    std::vector<char> failed(slotCount);
    EdgeScratch scratch(p, start, end, firstChunk, chunks);
    for (std::uint64_t b = 0; b < chunks; b += batch) {
        const size_t k = size_t(std::min<std::uint64_t>(batch, chunks - b));
        for (size_t i = 0; i < k; ++i) {
            const hsize_t offset = (firstChunk + b + i) * p.chunkLength;
            hsize_t stored = 0;
            if (H5Dget_chunk_storage_size(h.id, &offset, &stored) < 0)
                raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
            if (!plausibleSize(p, stored))
                throw damagedChunk(h, offset);
            inBytes[i] = size_t(stored);
            in[i].resize(inBytes[i]);
            masks[i] = 0;
            if (H5Dread_chunk(h.id, H5P_DEFAULT, &offset, &masks[i], in[i].data()) < 0)
                raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
        }
        // The frames are read; no HDF5 call while they are decompressed, so
        // other threads may use the library meanwhile.
        lock.unlock();
        {
            Relock relock{lock};
            parallelFor(k, threads, [&](size_t i) {
                failed[i] = !decodeChunk(p, in[i].data(), inBytes[i], masks[i], (firstChunk + b + i) * p.chunkLength,
                                         start, end, dest, scratch.forChunk(b + i));
            });
        }
        for (size_t i = 0; i < k; ++i)
            if (failed[i])
                throw damagedChunk(h, (firstChunk + b + i) * p.chunkLength);
    }
}

} // namespace

// Every wanted chunk's address, size and filter mask are looked up once under
// the lock and checked against the file's size; then, with the lock released,
// the worker threads each read their chunks straight from the file (pread on
// HDF5's read-only descriptor, or out of the file image) and decompress them,
// so that reading and decompressing overlap across threads and no chunk passes
// through HDF5's buffers.
bool bloscRead(const Handle &h, DType memory, void *out, std::uint64_t start, std::uint64_t count,
               std::unique_lock<std::recursive_mutex> &lock)
{
    const std::optional<Plan> plan = planFor(h, memory);
    if (!plan || start > plan->length || count > plan->length - start)
        return false;
    // Chunks never written read as the fill value: HDF5's own path does that.
    hsize_t written = 0;
    SpaceId space(H5Dget_space(h.id));
    if (H5Dget_num_chunks(h.id, space, &written) < 0 || written != plan->chunkCount()) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    if (count == 0)
        return true;
    const Plan &p = *plan;
    const std::uint64_t end = start + count;
    const std::uint64_t firstChunk = start / p.chunkLength;
    const std::uint64_t chunks = (end - 1) / p.chunkLength - firstChunk + 1;
    auto *dest = static_cast<char *>(out);

    // Where the chunks' bytes can be had without HDF5.
    const char *image = nullptr;
    int fd = -1;
    std::uint64_t fileSize = 0;
    if (h.file->isImage) {
        image = static_cast<const char *>(h.file->imageData);
        fileSize = h.file->imageSize;
    } else if ((fd = readOnlyDescriptor(h)) >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
        fileSize = std::uint64_t(st.st_size);
    }
    if (!image && fd < 0) {
        readThroughLibrary(h, p, dest, start, end, firstChunk, chunks, lock);
        return true;
    }
    // HDF5 gives chunk addresses from the superblock on, past any user block.
    std::uint64_t base = 0;
    {
        const FileId fileId(H5Iget_file_id(h.id));
        PlistId fcpl(fileId.valid() ? H5Fget_create_plist(fileId) : H5I_INVALID_HID);
        hsize_t userblock = 0;
        if (!fcpl.valid() || H5Pget_userblock(fcpl, &userblock) < 0)
            raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
        base = userblock;
    }
    struct Stored {
        std::uint64_t at = 0;   // in the file
        size_t bytes = 0;
        unsigned mask = 0;
    };
    std::vector<Stored> stored(static_cast<size_t>(chunks));
    for (std::uint64_t c = 0; c < chunks; ++c) {
        const hsize_t offset = (firstChunk + c) * p.chunkLength;
        unsigned mask = 0;
        haddr_t address = HADDR_UNDEF;
        hsize_t size = 0;
        if (H5Dget_chunk_info_by_coord(h.id, &offset, &mask, &address, &size) < 0)
            raise(Kind::IO, QStringLiteral("cannot read dataset %1").arg(where(h)));
        // Its bytes must lie inside the file: a damaged chunk record is an
        // error, never a read beyond the file.
        if (address == HADDR_UNDEF || !plausibleSize(p, size) || address > fileSize || base > fileSize - address
            || size > fileSize - address - base)
            throw damagedChunk(h, offset);
        stored[size_t(c)] = {base + address, size_t(size), mask};
    }

    // No HDF5 call from here on: other threads may use the library meanwhile.
    lock.unlock();
    std::vector<char> failed(static_cast<size_t>(chunks), 0);
    std::atomic<int> readError{0};
    std::atomic<std::uint64_t> done{0};
    EdgeScratch scratch(p, start, end, firstChunk, chunks);
    {
        Relock relock{lock};
        const int threads = workerCount(chunks);
        std::atomic<std::uint64_t> next{0};
        const auto work = [&] {
            // Nothing here may throw: a run without memory for its buffer
            // leaves its chunks to the others.
            std::unique_ptr<char[]> in;
            if (!image) {
                in.reset(new (std::nothrow) char[p.chunkBytes + BLOSC_MAX_OVERHEAD]);
                if (!in)
                    return;
            }
            for (std::uint64_t c; (c = next.fetch_add(1)) < chunks;) {
                const Stored &s = stored[size_t(c)];
                const char *bytes = image ? image + s.at : in.get();
                if (!image) {
                    size_t got = 0;
                    while (got < s.bytes) {
                        const ssize_t r = ::pread(fd, in.get() + got, s.bytes - got, off_t(s.at + got));
                        if (r < 0 && errno == EINTR)
                            continue;
                        if (r <= 0) {
                            if (r < 0)
                                readError = errno;
                            break;
                        }
                        got += size_t(r);
                    }
                    if (got < s.bytes) {   // an error, or the file became shorter meanwhile
                        failed[size_t(c)] = 1;
                        ++done;
                        continue;
                    }
                }
                failed[size_t(c)] = !decodeChunk(p, bytes, s.bytes, s.mask, (firstChunk + c) * p.chunkLength, start,
                                                 end, dest, scratch.forChunk(c));
                ++done;
            }
        };
        onThreads(threads, work);
    }
    if (done.load() != chunks)   // no run had memory for its buffer
        throw std::bad_alloc();
    if (const int e = readError.load())
        throw IOError(QStringLiteral("cannot read dataset %1: %2").arg(where(h), QString::fromLocal8Bit(std::strerror(e))));
    for (std::uint64_t c = 0; c < chunks; ++c)
        if (failed[size_t(c)])
            throw damagedChunk(h, (firstChunk + c) * p.chunkLength);
    return true;
}

} // namespace velmora::h5::detail
