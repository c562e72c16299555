/*
 * Reads a TDMS file or buffer into groups and channels in two passes. The first walks the
 * segments' lead-ins and metadata, carries the object list from one segment to the next, and works
 * out where each channel's values lie and how many there are. The arrays are then allocated at
 * their final length, and the second pass cuts the segments into copy jobs that run in batches on
 * several threads. After that the source is checked for changes, the filled buffers become the
 * channels' data, and scales are applied if asked for. The passes meet in `pending_`: its totals
 * size the arrays, and its running counts say where the next values are written.
 */
#include "tdms/tdms.h"

#include "core/errors.h"
#include "tdms/parallel.h"
#include "tdms/scaling.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora::tdms {

namespace {

using detail::inParallel;
using detail::kBytesPerThread;
using detail::kPiece;
using detail::kThreads;

// Bits of the table of contents in a segment's lead-in, tested in scan() and planRawData().
constexpr std::uint32_t kTocMetaData = 1u << 1;
constexpr std::uint32_t kTocNewObjList = 1u << 2;
constexpr std::uint32_t kTocRawData = 1u << 3;
constexpr std::uint32_t kTocInterleavedData = 1u << 5;
constexpr std::uint32_t kTocBigEndian = 1u << 6;
// These two tags stand where an ordinary raw data index has its length, so readMetadata() must
// test for them before it takes the number as a length.
constexpr std::uint32_t kFormatChangingScaler = 0x69120000u;
constexpr std::uint32_t kDigitalLineScaler = 0x69130000u;
// Tag (4 bytes), table of contents (4), version (4), next segment offset (8) and raw data offset
// (8).
constexpr std::uint64_t kLeadInSize = 28;
// A next segment offset with every bit set was not filled in by the writer; scan() then takes the
// segment to reach to the end of the file.
constexpr std::uint64_t kUnsetOffset = std::numeric_limits<std::uint64_t>::max();
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kEpochShift = 2082844800;

// One hook for the whole process, built on first use. It is empty until setDuringRead() stores
// one, and an empty hook is skipped in FileSource::reached().
std::function<void(const QString &, detail::ReadStage)> &duringRead()
{
    // A function-local static is constructed when first needed, so the hook does not depend on the
    // order in which static objects of different translation units are set up.
    static std::function<void(const QString &, detail::ReadStage)> hook;
    return hook;
}

// Random access to the bytes of a file or of a buffer.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly len bytes at offset into dst; the callers stay inside size().
    virtual void read(std::uint64_t offset, std::size_t len, void *dst) const = 0;
    // The reader has got this far.
    virtual void reached(detail::ReadStage) const {}
    // FileChanged when the bytes read may not be the ones there were at the start.
    virtual void verify() const {}
};

// A view of the caller's bytes, which must outlive the source. It keeps the empty reached() and
// verify() of the base class: no hook is called and no change is looked for.
class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::byte> b) : bytes_(b) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint64_t offset, std::size_t len, void *dst) const override
    {
        // The data pointer of an empty span may be null, and memcpy must not be given a null
        // pointer even for a length of 0.
        if (len)
            std::memcpy(dst, bytes_.data() + offset, len);
    }

private:
    std::span<const std::byte> bytes_;
};

// The file is read with pread, not mapped: another program that cuts it short makes a
// read come up short, one that writes over it in place goes unseen by the reads. Its
// size and modification time (of the open file, so a file renamed into its place, which
// leaves the open one as it was, is no change) are taken at the start and compared at
// the end and wherever a read fails. Shorter, or the same size at another time, is a
// change; a file that only grew is a recording still being written, read as the
// segments it held at the start.
class FileSource final : public Source {
public:
    explicit FileSource(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw openError(path);
        fd_ = file_.handle();
        // Taken before the first byte is read, so that verify() can notice a change made at any
        // time after it. The size is fixed here too: what is appended later lies beyond size() and
        // is not looked at.
        const std::optional<State> start = state();
        if (!start)
            throw IOError(QStringLiteral("read error in %1").arg(path));
        start_ = *start;
        size_ = std::uint64_t(start_.size);
        reached(detail::ReadStage::Opened);
    }
    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, std::size_t len, void *dst) const override
    {
        auto *out = static_cast<char *>(dst);
        while (len > 0) {
            // pread may return fewer bytes than asked for, so the loop goes on from where it
            // stopped; 0 means the file ended early. It takes the offset as an argument and leaves
            // the file position alone, which lets the job threads share one descriptor.
            const ssize_t got = ::pread(fd_, out, len, off_t(offset));
            if (got <= 0) {
                verify();   // a file cut short is told as such
                throw IOError(QStringLiteral("read error in %1").arg(file_.fileName()));
            }
            out += got;
            offset += std::uint64_t(got);
            len -= std::size_t(got);
        }
    }
    void reached(detail::ReadStage stage) const override
    {
        if (const auto &hook = duringRead())
            hook(file_.fileName(), stage);
    }
    void verify() const override
    {
        const std::optional<State> now = state();
        // Without a state there is nothing to compare, so no change is claimed and the caller's
        // own result or error stands.
        if (!now)
            return;
        if (now->size < start_.size || (now->size == start_.size && now->mtime != start_.mtime))
            throw FileChanged(QStringLiteral("%1 changed while it was read").arg(file_.fileName()));
    }

private:
    struct State {
        std::int64_t size = 0;
        std::int64_t mtime = 0;   // nanoseconds
    };
    // Asks the open descriptor, not the path, so the answer is about the file being read even if
    // the path now names another one.
    std::optional<State> state() const
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return std::nullopt;
        // Seconds and nanoseconds go into one number so that two writes within the same second can
        // be told apart, as finely as the file system records them.
        return State{std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    mutable QFile file_;
    std::uint64_t size_ = 0;
    State start_;
    // Belongs to `file_`, which closes it; it is not closed here.
    int fd_ = -1;
};

// Copies with memcpy because fields in the file are not aligned. The bytes are taken in the host's
// own order, so the result is the little-endian value on a little-endian host, which the rest of
// the reader relies on too.
template <class T> T loadLE(const std::byte *p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Reverses the bytes of the object and not its numeric value, so it serves floats as well as
// integers. The big-endian version bytes 00 00 12 68 load as 0x68120000 and come out as 0x1268,
// which is 4712.
template <class T> T byteswapped(T v)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&v, b, sizeof(T));
    return v;
}

// A text of the file: UTF-8, or Latin-1 when its bytes are no UTF-8 (names written in a
// Windows code page: "Temp \xB0C"). Each undecodable byte used to become U+FFFD, so
// two channels whose names differ only in such bytes ("x\xE4", "x\xF6") were one
// object: their samples were run together and the chunks of the segment misread.
QString fileText(const std::byte *p, std::size_t n)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(p), qsizetype(n));
    // Stateless makes a sequence that is cut off at the end of the text an error; otherwise the
    // decoder would hold it back for a next call, and hasError() would not send the text to
    // Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Bounds-checked reading of a metadata block.
class Cursor {
public:
    // Borrows the block, which must outlive the cursor. `pos_` stays at or below `n_`, since
    // take() and skipTo() check before they move, so remaining() cannot wrap round.
    Cursor(const std::byte *p, std::size_t n, bool bigEndian) : p_(p), n_(n), big_(bigEndian) {}
    std::size_t remaining() const { return n_ - pos_; }
    std::size_t pos() const { return pos_; }
    // Compares with what is left instead of adding to the position, so a huge length from the file
    // cannot overflow the test.
    void need(std::size_t k) const
    {
        if (k > remaining())
            throw FormatError(QStringLiteral("TDMS metadata ends inside a field"));
    }
    const std::byte *take(std::size_t k)
    {
        need(k);
        const std::byte *p = p_ + pos_;
        pos_ += k;
        return p;
    }
    // The byte order is that of the segment and so known only at run time; the value is loaded as
    // little-endian and turned round where needed.
    template <class T> T get()
    {
        T v = loadLE<T>(take(sizeof(T)));
        return big_ ? byteswapped(v) : v;
    }
    std::uint32_t u32() { return get<std::uint32_t>(); }
    std::uint64_t u64() { return get<std::uint64_t>(); }
    // A 32-bit byte count, then the bytes, without a terminator. take() checks the count before a
    // text is built, so a count beyond the block throws and allocates nothing.
    QString string()
    {
        const std::uint32_t len = u32();
        const std::byte *p = take(len);
        return fileText(p, len);
    }
    // Moves forward to an absolute position within the block. Going back is refused too: it would
    // read the same fields twice.
    void skipTo(std::size_t pos)
    {
        if (pos < pos_ || pos > n_)
            throw FormatError(QStringLiteral("TDMS metadata ends inside a field"));
        pos_ = pos;
    }
    bool bigEndian() const { return big_; }

private:
    const std::byte *p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    bool big_;
};

// Takes 16 bytes. Both halves are swapped in a big-endian segment, and their order is turned round
// as well: seconds come first there, while little-endian data has the fractions first.
Timestamp readTimestamp(const std::byte *p, bool big)
{
    Timestamp t;
    if (big) {
        t.seconds = byteswapped(loadLE<std::int64_t>(p));
        t.fractions = byteswapped(loadLE<std::uint64_t>(p + 8));
    } else {
        t.fractions = loadLE<std::uint64_t>(p);
        t.seconds = loadLE<std::int64_t>(p + 8);
    }
    return t;
}

// Says which type codes an ordinary raw data index may carry. DAQmxRawData is left out because it
// is accepted only behind its own tags; Void passes here and is refused by the caller.
bool knownType(std::uint32_t t)
{
    switch (DataType(t)) {
    case DataType::Void:
    case DataType::I8:
    case DataType::I16:
    case DataType::I32:
    case DataType::I64:
    case DataType::U8:
    case DataType::U16:
    case DataType::U32:
    case DataType::U64:
    case DataType::SingleFloat:
    case DataType::DoubleFloat:
    case DataType::SingleFloatWithUnit:
    case DataType::DoubleFloatWithUnit:
    case DataType::String:
    case DataType::Boolean:
    case DataType::TimeStamp:
    case DataType::ComplexSingleFloat:
    case DataType::ComplexDoubleFloat:
        return true;
    default:
        return false;
    }
}

// Marked noreturn so that readPropertyValue() can end its default case with this call and needs no
// value to return.
[[noreturn]] void unsupportedType(std::uint32_t t)
{
    throw FormatError(QStringLiteral("unsupported TDMS data type 0x%1").arg(t, 0, 16));
}

// Consumes exactly the bytes of the value, because the next property starts right behind it. A
// type that is not listed ends the read: its length is unknown, so the properties after it could
// not be found. Integer types widen to qint64, and both float types to double.
Value readPropertyValue(Cursor &c, std::uint32_t type)
{
    const bool big = c.bigEndian();
    switch (DataType(type)) {
    case DataType::I8: return Value(qint64(c.get<std::int8_t>()));
    case DataType::I16: return Value(qint64(c.get<std::int16_t>()));
    case DataType::I32: return Value(qint64(c.get<std::int32_t>()));
    case DataType::I64: return Value(qint64(c.get<std::int64_t>()));
    case DataType::U8: return Value(qint64(c.get<std::uint8_t>()));
    case DataType::U16: return Value(qint64(c.get<std::uint16_t>()));
    case DataType::U32: return Value(qint64(c.get<std::uint32_t>()));
    case DataType::U64: {
        const std::uint64_t v = c.get<std::uint64_t>();
        // Values above 2^63 - 1 do not fit qint64 and become doubles, which keep the magnitude but
        // not every digit: 2^64 - 1 comes out as 18446744073709551616.
        if (v <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return Value(qint64(v));
        return Value(double(v));
    }
    case DataType::SingleFloat:
    case DataType::SingleFloatWithUnit: return Value(double(c.get<float>()));
    case DataType::DoubleFloat:
    case DataType::DoubleFloatWithUnit: return Value(c.get<double>());
    case DataType::String: return Value(c.string());
    case DataType::Boolean: return Value(c.get<std::uint8_t>() != 0);
    case DataType::TimeStamp: return Value(timestampText(readTimestamp(c.take(16), big)));
    case DataType::ComplexSingleFloat: {
        // Declarators of one declaration are initialised in order, so the real part is read first.
        // As two arguments inside one call, the reads could happen in either order.
        const double re = c.get<float>(), im = c.get<float>();
        return Value(List{Value(re), Value(im)});
    }
    case DataType::ComplexDoubleFloat: {
        const double re = c.get<double>(), im = c.get<double>();
        return Value(List{Value(re), Value(im)});
    }
    default: unsupportedType(type);
    }
}

// Element type of a channel's array.
DType arrayType(DataType t)
{
    // For complex types this is the type of one part; allocate() adds a second dimension of 2 for
    // the pair. Float64 stands for both double types and for complex doubles, and also serves
    // channels that never had data.
    switch (t) {
    case DataType::I8: return DType::Int8;
    case DataType::I16: return DType::Int16;
    case DataType::I32: return DType::Int32;
    case DataType::I64: return DType::Int64;
    case DataType::U8: return DType::UInt8;
    case DataType::U16: return DType::UInt16;
    case DataType::U32: return DType::UInt32;
    case DataType::U64: return DType::UInt64;
    case DataType::SingleFloat:
    case DataType::SingleFloatWithUnit:
    case DataType::ComplexSingleFloat: return DType::Float32;
    case DataType::Boolean: return DType::Bool;
    // Used for the raw pairs (two 64-bit halves for each value) and for the microseconds that
    // finishChannels() makes of them.
    case DataType::TimeStamp: return DType::Int64;
    default: return DType::Float64;
    }
}

// Where one DAQmx scaler finds its values: in raw buffer `buffer`, `byteOffset`
// bytes into each of the buffer's samples (a digital line: bit `bit` of them).
struct ScalerIndex {
    DataType type = DataType::Void;
    std::uint32_t buffer = 0;
    std::uint32_t byteOffset = 0;
    // -1 marks a scaler that is no digital line; checkScalers() and runJob() test for `bit >= 0`.
    int bit = -1;
    // The number by which a scale names this scaler as its input; readDaqmxIndex() refuses two
    // scalers of one channel with the same id.
    std::uint32_t scaleId = 0;
};

// The raw-data description of one object in one segment.
struct IndexInfo {
    DataType type = DataType::Void;
    std::uint64_t count = 0;        // values per chunk
    std::uint64_t totalBytes = 0;   // strings: bytes per chunk
    // DAQmx raw data: the channel's scalers and the width in bytes of one sample of
    // each raw buffer of the segment.
    std::vector<ScalerIndex> scalers;
    // Every scaler's `buffer` is an index into this list, checked when the index is read.
    std::vector<std::uint32_t> widths;
};

// What is remembered of an object for the whole file, whatever the current segment lists. `group`
// and `channel` are indices into `out_`, not pointers, so they stay right while the vectors grow.
struct ObjectState {
    int group = -1;     // -1 for the file object
    int channel = -1;   // -1 for the file and group objects
    // Survives a new object list, so a later segment can still ask for the same index again with
    // an index length of 0.
    std::optional<IndexInfo> lastIndex;
};

// An entry of the list that says which objects have data in a segment and in which order. It holds
// its own copy of the index, so a segment without metadata can be laid out from the list as it
// stands.
struct ListEntry {
    int object = 0;
    bool hasData = false;
    IndexInfo index;
};

// One object's part of a segment's raw data, as placed in the file (for DAQmx raw
// data, one scaler's: index.type is then the scaler's value type).
struct Piece {
    int group = 0;
    int channel = 0;
    int scaler = 0;
    ScalerIndex where;   // DAQmx raw data
    IndexInfo index;
    std::uint64_t fullValues = 0;   // values in each whole chunk
    std::uint64_t partValues = 0;   // values in the final partial chunk
    std::uint64_t partBytes = 0;    // strings: bytes in the partial chunk
    // Used for contiguous data. Interleaved pieces are found by their column within a row, and
    // DAQmx pieces by `where`.
    std::uint64_t offsetInChunk = 0;
    std::uint64_t bytesPerChunk = 0;
};

// A chunk is one round of every channel's values, and the raw data repeats it until the segment
// ends. Stored segments have at least one piece and a `chunkBytes` above 0, since planRawData()
// drops the others.
struct SegmentData {
    std::uint64_t start = 0;       // first raw byte
    std::uint64_t chunkBytes = 0;
    std::uint64_t chunks = 0;      // whole chunks
    std::uint64_t partialBytes = 0;
    bool interleaved = false;
    bool bigEndian = false;
    bool daqmx = false;
    std::vector<std::uint32_t> widths;   // DAQmx: the raw buffers of each chunk
    std::vector<Piece> pieces;
};

// `values` is summed up while segments are planned in the first pass and is not changed
// afterwards; `filled` moves towards it in the second pass. Strings are appended to their list and
// leave `filled` at 0.
struct Pending {
    std::uint64_t values = 0;   // total values
    std::uint64_t filled = 0;   // values written so far
};

// Counts come from the file and may be any 64-bit number. Unchecked, 2^62 values of 8 bytes would
// wrap round to 0 bytes and pass every later comparison with the file size.
std::uint64_t checkedMul(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        throw FormatError(QStringLiteral("TDMS value count larger than the file"));
    return r;
}

// Good for one read: run() moves the result out. The source is held by reference and must outlive
// the reader.
class Reader {
public:
    Reader(const Source &src, Values values) : src_(src), values_(values) {}

    // allocate() needs the totals of all segments, so no segment's data can be placed before
    // scan() has ended. planSegment() already runs a batch whenever enough jobs are waiting; the
    // runJobs() after the loop does what is left.
    File run()
    {
        scan();
        src_.reached(detail::ReadStage::MetadataRead);
        allocate();
        for (const SegmentData &s : segments_)
            planSegment(s);
        runJobs();
        // Every byte is read: the scaling works on the arrays alone.
        src_.verify();
        finishChannels();
        if (values_ == Values::Scaled)
            scaleChannels();
        return std::move(out_);
    }

private:
    // ---- pass 1: lead-ins and metadata ------------------------------------------
    void scan()
    {
        // Each round reads one segment. A segment that is cut off can only be the last, and it
        // ends the loop with `complete` set to false; damage inside a segment that is all there
        // throws.
        const std::uint64_t fileSize = src_.size();
        out_.fileSize = fileSize;
        std::uint64_t pos = 0;
        // Lives outside the loop because a segment may leave out its metadata, or list only what
        // changed, and then builds on the list before it.
        std::vector<ListEntry> list;
        bool first = true;
        while (pos < fileSize) {
            // Fewer than 28 bytes are a lead-in cut off while it was written. The segments before
            // it are kept.
            if (fileSize - pos < kLeadInSize) {
                out_.complete = false;
                break;
            }
            std::byte lead[kLeadInSize];
            src_.read(pos, kLeadInSize, lead);
            if (std::memcmp(lead, "TDSm", 4) != 0) {
                // A missing tag at the very start means another kind of file; further on it means
                // that the offsets led to a wrong place, so the message gives the position.
                if (first)
                    throw FormatError(QStringLiteral("not a TDMS file (no TDSm tag)"));
                throw FormatError(QStringLiteral("broken TDMS segment at byte %1").arg(pos));
            }
            first = false;
            // The table of contents is always little-endian; the rest of the lead-in
            // is in the byte order of its segment.
            const std::uint32_t toc = loadLE<std::uint32_t>(lead + 4);
            const bool big = toc & kTocBigEndian;
            // The second argument only carries the type to load; its value is overwritten at once.
            auto field = [big](const std::byte *p, auto v) {
                v = loadLE<decltype(v)>(p);
                return big ? byteswapped(v) : v;
            };
            const std::uint32_t version = field(lead + 8, std::uint32_t());
            if (version != 4712 && version != 4713)
                throw FormatError(QStringLiteral("unknown TDMS version %1").arg(version));
            const std::uint64_t nextOffset = field(lead + 12, std::uint64_t());
            const std::uint64_t rawOffset = field(lead + 20, std::uint64_t());
            const std::uint64_t body = pos + kLeadInSize;
            const std::uint64_t available = fileSize - body;
            bool incomplete = false;
            std::uint64_t segLength = nextOffset;
            // The offset counts from the end of the lead-in. If a 3028-byte file starts with a
            // segment that announces 5000 bytes, 3000 are available: the segment is taken as 3000
            // bytes long and incomplete, and the announced size is 5028.
            if (nextOffset == kUnsetOffset || nextOffset > available) {
                incomplete = true;
                segLength = available;
                // The announced end is held at the largest 64-bit number where the sum would wrap
                // round.
                if (nextOffset != kUnsetOffset)
                    out_.announcedSize = nextOffset > ~std::uint64_t(0) - body ? ~std::uint64_t(0) : body + nextOffset;
            }
            const bool hasMeta = toc & kTocMetaData;
            const bool hasRaw = toc & kTocRawData;
            // The raw data offset is also the length of the metadata, so it has to fit the
            // segment. In an incomplete segment a larger offset just means that the cut fell
            // inside the metadata.
            if (rawOffset > segLength) {
                if (!incomplete)
                    throw FormatError(QStringLiteral("TDMS raw data offset beyond its segment"));
                out_.complete = false;   // metadata cut off: the segment is dropped
                break;
            }
            if (hasMeta) {
                // The check above bounds this allocation by the bytes present in the file.
                std::vector<std::byte> meta(rawOffset);
                src_.read(body, meta.size(), meta.data());
                Cursor c(meta.data(), meta.size(), toc & kTocBigEndian);
                try {
                    readMetadata(c, toc & kTocNewObjList, list);
                } catch (const FormatError &) {
                    // In an incomplete segment broken metadata counts as cut off, not as an error.
                    // Objects and properties read before the break stay in the result, but the
                    // segment's raw data is not planned.
                    if (!incomplete)
                        throw;
                    out_.complete = false;
                    break;
                }
            }
            // Runs without new metadata too: the list left by the earlier segments then describes
            // the data.
            if (hasRaw)
                planRawData(list, body + rawOffset, segLength - rawOffset, toc, incomplete);
            if (incomplete) {
                out_.complete = false;
                break;
            }
            // Moves on by at least the 28 bytes of the lead-in, so the loop ends even if segments
            // announce a length of 0.
            pos = body + nextOffset;
        }
    }

    // Gives the number of an object and creates it on first sight. A channel also creates its
    // group if that has not been listed yet, so the order of the objects in the file does not
    // matter. The path is split before anything is stored, so an invalid one leaves no trace.
    int objectFor(const QString &path)
    {
        auto it = byPath_.constFind(path);
        if (it != byPath_.constEnd())
            return it.value();
        const QStringList parts = splitObjectPath(path);
        ObjectState st;
        if (parts.size() >= 1)
            st.group = groupIndex(parts[0]);
        if (parts.size() == 2) {
            // Taken after groupIndex(), which may enlarge the vector and so move the groups.
            Group &g = out_.groups[size_t(st.group)];
            st.channel = int(g.channels.size());
            Channel ch;
            ch.name = parts[1];
            g.channels.push_back(std::move(ch));
            // `pending_` has the same shape as the groups and their channels, and both are looked
            // up with the same pair of indices; whatever adds a channel must add its counter.
            pending_[size_t(st.group)].emplace_back();
        }
        objects_.push_back(st);
        const int id = int(objects_.size()) - 1;
        byPath_.insert(path, id);
        return id;
    }

    // Groups are found by name, so a group's own object and the paths of its channels lead to the
    // same entry, in whichever order they come.
    int groupIndex(const QString &name)
    {
        auto it = groups_.constFind(name);
        if (it != groups_.constEnd())
            return it.value();
        Group g;
        g.name = name;
        out_.groups.push_back(std::move(g));
        pending_.emplace_back();
        const int idx = int(out_.groups.size()) - 1;
        groups_.insert(name, idx);
        return idx;
    }

    // The reference points into vectors that grow with new objects, so it must not be kept past
    // the next objectFor(); readMetadata() asks for it again for each property.
    Record &propertiesOf(const ObjectState &st)
    {
        if (st.group < 0)
            return out_.properties;
        Group &g = out_.groups[size_t(st.group)];
        if (st.channel < 0)
            return g.properties;
        return g.channels[size_t(st.channel)].properties;
    }

    // Brings `list` up to date with one metadata block and stores the properties. The order of the
    // list is the order of the channels' data in a chunk, so entries must not be sorted or moved.
    void readMetadata(Cursor &c, bool newList, std::vector<ListEntry> &list)
    {
        const std::uint32_t nObjects = c.u32();
        // Every object takes at least 12 bytes (path length, index, property count).
        if (std::uint64_t(nObjects) * 12 > c.remaining())
            throw FormatError(QStringLiteral("TDMS object count larger than the metadata"));
        // Only the list is emptied. The objects and their last indices stay, for an index length
        // of 0 to refer to.
        if (newList)
            list.clear();
        for (std::uint32_t i = 0; i < nObjects; ++i) {
            const QString path = c.string();
            const int id = objectFor(path);
            // Stays valid through the loop body, because objectFor() is the only place that adds
            // objects and it has already run.
            ObjectState &st = objects_[size_t(id)];
            const std::uint32_t indexLength = c.u32();
            ListEntry entry;
            entry.object = id;
            // The object has no raw data in this segment. Its last index is left alone and can be
            // reused later.
            if (indexLength == 0xFFFFFFFFu) {
                entry.hasData = false;
            } else if (indexLength == 0) {
                if (!st.lastIndex)
                    throw FormatError(QStringLiteral("TDMS object %1 reuses a raw data index it never had").arg(path));
                entry.hasData = true;
                entry.index = *st.lastIndex;
            } else if (indexLength == kFormatChangingScaler || indexLength == kDigitalLineScaler) {
                entry.hasData = true;
                entry.index = readDaqmxIndex(c, indexLength == kDigitalLineScaler, path);
                st.lastIndex = entry.index;
            } else {
                // The length counts its own four bytes, hence the step back. A numeric index is 4
                // + 4 + 4 + 8 = 20 bytes long, a string index 28.
                const std::size_t start = c.pos() - 4;
                IndexInfo info;
                const std::uint32_t type = c.u32();
                if (!knownType(type) || DataType(type) == DataType::Void)
                    unsupportedType(type);
                info.type = DataType(type);
                const std::uint32_t dim = c.u32();
                if (dim != 1)
                    throw FormatError(QStringLiteral("TDMS array dimension %1 (only 1 is valid)").arg(dim));
                info.count = c.u64();
                if (info.type == DataType::String)
                    info.totalBytes = c.u64();
                // A length below what was just read contradicts the fields. A greater one is
                // accepted, and the extra bytes are passed over by skipTo().
                if (std::uint64_t(indexLength) < c.pos() - start)
                    throw FormatError(QStringLiteral("TDMS raw data index too short"));
                c.skipTo(start + indexLength);
                entry.hasData = true;
                entry.index = info;
                st.lastIndex = info;
            }
            // planRawData() uses the channel number as an index without looking at it, so -1 has
            // to be stopped here.
            if (entry.hasData && st.channel < 0)
                throw FormatError(QStringLiteral("TDMS object %1 has raw data but is no channel").arg(path));
            const std::uint32_t nProps = c.u32();
            // A property takes at least 8 bytes, the length of its name and its type, so a count
            // that cannot fit is refused before the loop starts.
            if (std::uint64_t(nProps) * 8 > c.remaining())
                throw FormatError(QStringLiteral("TDMS property count larger than the metadata"));
            for (std::uint32_t k = 0; k < nProps; ++k) {
                const QString name = c.string();
                const std::uint32_t type = c.u32();
                Value v = readPropertyValue(c, type);
                propertiesOf(objects_[size_t(id)]).insert(name, std::move(v));
            }
            // An object that is already listed keeps its place and gets the new entry; a new one
            // goes to the end. With A and B listed, a segment that describes B and C gives the
            // order A, B, C.
            auto found = std::find_if(list.begin(), list.end(), [&](const ListEntry &e) { return e.object == id; });
            if (found != list.end())
                *found = entry;
            else
                list.push_back(entry);
        }
    }

    // The index of DAQmx raw data, after its 0x69120000 / 0x69130000 tag: data type
    // 0xFFFFFFFF, dimension 1, values per chunk, the scalers (format-changing: type,
    // buffer, byte offset, sample format bitmap, scale id, five uint32; digital-line:
    // the same with a bit offset and a one-byte bitmap) and the raw buffer widths.
    static IndexInfo readDaqmxIndex(Cursor &c, bool digital, const QString &path)
    {
        // Reads all fields in the order of the file and checks them against each other, so that
        // the planning and the copying can use buffers and offsets without testing them again.
        IndexInfo info;
        info.type = DataType::DAQmxRawData;
        const std::uint32_t type = c.u32();
        if (type != std::uint32_t(DataType::DAQmxRawData))
            throw FormatError(QStringLiteral("TDMS object %1: DAQmx raw data index of data type 0x%2").arg(path).arg(type, 0, 16));
        const std::uint32_t dim = c.u32();
        if (dim != 1)
            throw FormatError(QStringLiteral("TDMS array dimension %1 (only 1 is valid)").arg(dim));
        info.count = c.u64();
        const std::uint32_t nScalers = c.u32();
        // Four 32-bit fields and a one-byte bitmap make 17, five 32-bit fields make 20.
        const std::size_t scalerBytes = digital ? 17 : 20;
        // An index without scalers is refused because planDaqmxChannel() would add no piece for
        // it, while the planning takes the value count from the first piece.
        if (nScalers == 0 || std::uint64_t(nScalers) * scalerBytes > c.remaining())
            throw FormatError(QStringLiteral("TDMS object %1: DAQmx scaler count %2 does not fit its metadata").arg(path).arg(nScalers));
        for (std::uint32_t k = 0; k < nScalers; ++k) {
            ScalerIndex sc;
            const std::uint32_t code = c.u32();
            sc.type = daqmxType(code);
            if (sc.type == DataType::Void)
                throw FormatError(QStringLiteral("TDMS object %1: unknown DAQmx data type %2").arg(path).arg(code));
            sc.buffer = c.u32();
            const std::uint32_t offset = c.u32();
            if (digital) {
                // A single bit can be taken out of an integer only; keepBit() passes over
                // floating-point arrays.
                if (sc.type == DataType::SingleFloat || sc.type == DataType::DoubleFloat)
                    throw FormatError(QStringLiteral("TDMS object %1: a digital line of floating-point values").arg(path));
                // A digital line gives its offset in bits: 19 becomes byte 2, bit 3. The bit is
                // thus 0 to 7 and stays inside even a one-byte value.
                sc.byteOffset = offset / 8;
                sc.bit = int(offset % 8);
                c.take(1);   // sample format bitmap
            } else {
                sc.byteOffset = offset;
                c.u32();   // sample format bitmap
            }
            sc.scaleId = c.u32();
            // A scale picks its scaler by this id, so with two of the same id the input would be
            // ambiguous.
            for (const ScalerIndex &other : info.scalers)
                if (other.scaleId == sc.scaleId)
                    throw FormatError(QStringLiteral("TDMS object %1: two DAQmx scalers of scale id %2").arg(path).arg(sc.scaleId));
            info.scalers.push_back(sc);
        }
        const std::uint32_t nWidths = c.u32();
        if (std::uint64_t(nWidths) * 4 > c.remaining())
            throw FormatError(QStringLiteral("TDMS object %1: DAQmx raw buffer count %2 does not fit its metadata").arg(path).arg(nWidths));
        for (std::uint32_t k = 0; k < nWidths; ++k)
            info.widths.push_back(c.u32());
        // Each value must end within one sample of its buffer: a two-byte value at offset 2 needs
        // a width of at least 4. Without this, scatter() would read into the next sample, and past
        // the block for the last one.
        for (const ScalerIndex &sc : info.scalers)
            if (sc.buffer >= nWidths || std::uint64_t(sc.byteOffset) + typeSize(sc.type) > info.widths[sc.buffer])
                throw FormatError(QStringLiteral("TDMS object %1: DAQmx scaler outside its raw buffer").arg(path));
        return info;
    }

    // A DAQmx channel keeps its scalers (types and scale ids) from segment to segment.
    static void checkScalers(Channel &ch, const IndexInfo &index)
    {
        // The first segment with data sets the scalers. Later ones must agree in number, order,
        // type, scale id and kind, since scaler k of every segment is written to the same array.
        // The raw buffer and the byte offset may differ.
        if (ch.scalers.empty()) {
            for (const ScalerIndex &sc : index.scalers)
                ch.scalers.push_back({sc.type, sc.scaleId, sc.bit >= 0, NdArray()});
            return;
        }
        bool same = ch.scalers.size() == index.scalers.size();
        for (size_t k = 0; same && k < ch.scalers.size(); ++k)
            same = ch.scalers[k].type == index.scalers[k].type && ch.scalers[k].scaleId == index.scalers[k].scaleId
                   && ch.scalers[k].digitalLine == (index.scalers[k].bit >= 0);
        if (!same)
            throw FormatError(QStringLiteral("TDMS channel %1 changes its DAQmx scalers").arg(ch.name));
    }

    // Works out the layout of one segment's chunks and adds its values to the totals, reading no
    // sample. `cutOff` says that the segment itself is incomplete; then a partial chunk is
    // expected and not reported as `partialChunk`.
    void planRawData(const std::vector<ListEntry> &list, std::uint64_t start, std::uint64_t rawBytes, std::uint32_t toc, bool cutOff)
    {
        SegmentData seg;
        seg.start = start;
        seg.interleaved = toc & kTocInterleavedData;
        seg.bigEndian = toc & kTocBigEndian;
        std::uint64_t chunk = 0;
        for (const ListEntry &e : list) {
            if (!e.hasData)
                continue;
            const ObjectState &st = objects_[size_t(e.object)];
            Channel &ch = out_.groups[size_t(st.group)].channels[size_t(st.channel)];
            // Void means that the channel has had no data so far. From then on its type is fixed,
            // because all its segments fill one array.
            if (ch.dataType == DataType::Void)
                ch.dataType = e.index.type;
            else if (ch.dataType != e.index.type)
                throw FormatError(QStringLiteral("TDMS channel %1 changes its data type").arg(ch.name));
            Piece p;
            p.group = st.group;
            p.channel = st.channel;
            p.index = e.index;
            if (e.index.type == DataType::DAQmxRawData) {
                // DAQmx pieces do not add to `chunk` here: several scalers may share one raw
                // buffer, so the size comes from the buffer widths after the loop.
                planDaqmxChannel(seg, p, ch);
                continue;
            }
            if (seg.daqmx)
                throw FormatError(QStringLiteral("TDMS segment holds DAQmx raw data beside other raw data"));
            if (e.index.type == DataType::String) {
                // Interleaved data is found by a fixed number of bytes per row, and strings have
                // none.
                if (seg.interleaved)
                    throw FormatError(QStringLiteral("TDMS strings cannot be interleaved"));
                p.bytesPerChunk = e.index.totalBytes;
                // A string block starts with one 4-byte offset for each string, so it cannot be
                // smaller than that.
                if (checkedMul(e.index.count, 4) > e.index.totalBytes)
                    throw FormatError(QStringLiteral("TDMS string index larger than its bytes"));
            } else {
                p.bytesPerChunk = checkedMul(e.index.count, typeSize(e.index.type));
            }
            p.offsetInChunk = chunk;
            if (__builtin_add_overflow(chunk, p.bytesPerChunk, &chunk))
                throw FormatError(QStringLiteral("TDMS value count larger than the file"));
            seg.pieces.push_back(p);
        }
        if (seg.daqmx) {
            chunk = 0;
            for (std::uint32_t w : seg.widths)
                chunk += checkedMul(seg.pieces.front().index.count, w);
        }
        // A segment without values adds nothing, and the divisions below need a chunk size above
        // 0.
        if (seg.pieces.empty() || chunk == 0)
            return;
        if (seg.interleaved) {
            // Interleaved rows hold one value of each channel, so every channel must have as many
            // values as there are rows.
            const std::uint64_t n = seg.pieces.front().index.count;
            for (const Piece &p : seg.pieces)
                if (p.index.count != n)
                    throw FormatError(QStringLiteral("TDMS interleaved channels differ in length"));
        }
        seg.chunkBytes = chunk;
        // The file does not state the number of chunks; it follows from the length. 100 I16 and
        // 100 double values make a chunk of 200 + 800 = 1000 bytes, so 2500 raw bytes hold 2 whole
        // chunks and 500 bytes of a third.
        seg.chunks = rawBytes / chunk;
        seg.partialBytes = rawBytes % chunk;
        if (seg.partialBytes && !cutOff)
            out_.partialChunk = true;
        // What the final partial chunk still holds, value by whole value.
        if (seg.partialBytes) {
            if (seg.daqmx) {
                // The rows every raw buffer holds in full.
                const std::uint64_t rows = daqmxRows(seg, seg.partialBytes);
                for (Piece &p : seg.pieces)
                    p.partValues = rows;
            } else if (seg.interleaved) {
                std::uint64_t row = 0;
                for (const Piece &p : seg.pieces)
                    row += typeSize(p.index.type);
                // A row that is cut off is dropped for every channel, which keeps them equally
                // long. With rows of 10 bytes, 64 bytes give 6 rows.
                const std::uint64_t rows = seg.partialBytes / row;
                for (Piece &p : seg.pieces)
                    p.partValues = rows;
            } else {
                // The channels lie one after the other, so the first ones may be whole while later
                // ones are short or missing. Of 500 bytes left from a chunk of 100 I16 and 100
                // doubles, 200 go to the first channel, and the other 300 give the second 300 / 8
                // = 37 values.
                std::uint64_t left = seg.partialBytes;
                for (Piece &p : seg.pieces) {
                    if (p.index.type == DataType::String) {
                        // Only a whole string block counts.
                        if (left >= p.bytesPerChunk) {
                            p.partValues = p.index.count;
                            p.partBytes = p.bytesPerChunk;
                        }
                        // A block that is cut off uses up what is left, so the channels behind it
                        // get nothing.
                        left -= std::min(left, p.bytesPerChunk);
                        continue;
                    }
                    const std::uint64_t size = typeSize(p.index.type);
                    p.partValues = std::min(p.index.count, left / size);
                    left -= std::min(left, p.bytesPerChunk);
                }
            }
        }
        for (Piece &p : seg.pieces) {
            p.fullValues = p.index.count;
            // All scalers of a channel have the same number of values; counting each of them would
            // make the arrays too long.
            if (p.scaler > 0)
                continue;   // a channel's scalers share its count
            Pending &pend = pending_[size_t(p.group)][size_t(p.channel)];
            pend.values += checkedMul(p.fullValues, seg.chunks) + p.partValues;
        }
        segments_.push_back(std::move(seg));
    }

    // A DAQmx channel gives one piece per scaler. Every DAQmx channel of a segment
    // describes the same raw buffers with the same number of values.
    void planDaqmxChannel(SegmentData &seg, const Piece &base, Channel &ch)
    {
        // The first DAQmx channel of a segment sets the raw buffers and the count, and the others
        // must match. Together with the test in planRawData(), this refuses a mixture with
        // ordinary raw data whichever kind comes first.
        const bool first = !seg.daqmx;
        if (first && !seg.pieces.empty())
            throw FormatError(QStringLiteral("TDMS segment holds DAQmx raw data beside other raw data"));
        if (first) {
            seg.daqmx = true;
            seg.widths = base.index.widths;
        } else if (seg.widths != base.index.widths || seg.pieces.front().index.count != base.index.count) {
            throw FormatError(QStringLiteral("TDMS channels of one segment describe its DAQmx raw buffers differently"));
        }
        checkScalers(ch, base.index);
        for (size_t k = 0; k < base.index.scalers.size(); ++k) {
            // From here on the piece carries the scaler's own value type instead of DAQmxRawData,
            // so dest() and the copying treat it like any other column of numbers.
            Piece p = base;
            p.scaler = int(k);
            p.where = base.index.scalers[k];
            p.index.type = p.where.type;
            seg.pieces.push_back(p);
        }
    }

    // Whole samples present in every raw buffer of a DAQmx chunk of `bytes` bytes.
    static std::uint64_t daqmxRows(const SegmentData &seg, std::uint64_t bytes)
    {
        // Each buffer takes its full `count * w` bytes before the next begins, so a cut usually
        // leaves the last buffers short, and the shortest decides. With a count of 100, widths 4
        // and 2 and 500 bytes, the first holds 100 rows and the second 100 / 2 = 50: the result is
        // 50.
        const std::uint64_t count = seg.pieces.front().index.count;
        std::uint64_t rows = count, at = 0;
        for (std::uint32_t w : seg.widths) {
            if (w == 0)
                continue;
            // Holds at 0 where the buffer starts beyond the cut; the unsigned difference would
            // wrap round to a huge number.
            const std::uint64_t left = bytes > at ? bytes - at : 0;
            rows = std::min(rows, left / w);
            at += count * w;
        }
        return rows;
    }

    // ---- pass 2: the samples ----------------------------------------------------
    void allocate()
    {
        // Gives each array its final length at once. Jobs keep plain pointers into these buffers,
        // so they must not be replaced or resized until every job has run.
        for (size_t g = 0; g < out_.groups.size(); ++g) {
            for (size_t c = 0; c < out_.groups[g].channels.size(); ++c) {
                Channel &ch = out_.groups[g].channels[c];
                const std::uint64_t n = pending_[g][c].values;
                if (ch.dataType == DataType::String) {
                    // Only a reservation, held to the size of the source so that a wrong count
                    // cannot ask for endless memory.
                    ch.strings.reserve(qsizetype(std::min<std::uint64_t>(n, src_.size())));
                    continue;
                }
                if (ch.dataType == DataType::DAQmxRawData) {
                    for (size_t k = 0; k < ch.scalers.size(); ++k) {
                        // A value takes at least its own size out of a sample, so an honest count
                        // cannot need more bytes than the file has.
                        if (checkedMul(n, typeSize(ch.scalers[k].type)) > src_.size())
                            throw FormatError(QStringLiteral("TDMS value count larger than the file"));
                        raw_.emplace(Key{int(g), int(c), int(k)}, detail::freshArray(arrayType(ch.scalers[k].type), {std::size_t(n)}));
                    }
                    continue;
                }
                const std::size_t size = typeSize(ch.dataType);
                // The values were counted from bytes present in the file.
                if (size && checkedMul(n, size) > src_.size())
                    throw FormatError(QStringLiteral("TDMS value count larger than the file"));
                NdArray::Shape shape{std::size_t(n)};
                DType t = arrayType(ch.dataType);
                // One row for each value, with real and imaginary part as its two columns.
                if (ch.dataType == DataType::ComplexSingleFloat || ch.dataType == DataType::ComplexDoubleFloat)
                    shape = {std::size_t(n), 2};
                if (ch.dataType == DataType::TimeStamp)
                    shape = {std::size_t(n), 2};   // (fractions, seconds) until converted
                raw_.emplace(Key{int(g), int(c), 0}, detail::freshArray(t, std::move(shape)));
            }
        }
    }

    // An array being filled: group, channel and scaler (0 but for DAQmx raw data).
    struct Key {
        // Scaler numbers are positions in the channel's `scalers`, not scale ids.
        int g, c, s;
        bool operator==(const Key &o) const { return g == o.g && c == o.c && s == o.s; }
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const
        {
            // Keys that fall on the same number are still told apart by operator==, so the packing
            // needs no limits on the indices.
            return std::hash<std::uint64_t>()((std::uint64_t(unsigned(k.g)) << 40) ^ (std::uint64_t(unsigned(k.c)) << 16) ^ unsigned(k.s));
        }
    };

    // Where the next values of this piece go. It does not advance `filled`: the caller does so
    // after asking, and for DAQmx data only once all scalers of the chunk are placed, because they
    // share one counter.
    std::byte *dest(const Piece &p)
    {
        NdArray &buf = raw_.at(Key{p.group, p.channel, p.scaler});
        Pending &pend = pending_[size_t(p.group)][size_t(p.channel)];
        return static_cast<std::byte *>(buf.mutableRawData()) + pend.filled * typeSize(p.index.type);
    }

    // The samples are copied by jobs that run on several threads, in batches, after
    // their segments are planned: where each value lands is fixed by the order of
    // the segments, so the jobs are independent of each other. Strings are read
    // while planning, in file order, on the calling thread.
    struct Part {
        std::uint64_t at = 0;   // contiguous: offset in the chunk; interleaved: column
        std::uint64_t values = 0;
        // Points straight into an array of `raw_`. No two jobs are given the same stretch, so they
        // need no lock.
        std::byte *dst = nullptr;
        DataType type = DataType::Void;
        int bit = -1;   // a DAQmx digital line: the bit kept of each value
    };
    struct Job {
        // Direct reads into the array itself. Buffered reads a whole chunk and copies each
        // channel's block out of it. Interleaved reads whole rows and picks out one column for
        // each part.
        enum Kind { Direct, Buffered, Interleaved } kind = Direct;
        std::uint64_t offset = 0;   // in the file
        std::uint64_t bytes = 0;
        std::uint64_t rowBytes = 0;   // interleaved
        bool bigEndian = false;
        std::vector<Part> parts;      // Direct: exactly one
    };

    // Turns a segment into jobs; what follows the two special layouts is contiguous data, chunk by
    // chunk. Segments must be planned in file order, since the position in each array is the
    // number of values planned before.
    void planSegment(const SegmentData &s)
    {
        if (s.daqmx) {
            planDaqmx(s);
            return;
        }
        if (s.interleaved) {
            planInterleaved(s);
            return;
        }
        constexpr std::uint64_t kSmallChunk = 8u << 20;
        const std::uint64_t total = s.chunks + (s.partialBytes ? 1 : 0);
        for (std::uint64_t k = 0; k < total; ++k) {
            const bool partial = k == s.chunks;
            const std::uint64_t chunkStart = s.start + k * s.chunkBytes;
            const std::uint64_t chunkLen = partial ? s.partialBytes : s.chunkBytes;
            // A small chunk of several channels is read in one go: 1000 channels of 100 doubles
            // take one read of 800,000 bytes instead of 1000 small ones. A single channel goes the
            // direct way, where queue() can join neighbouring reads.
            const bool buffered = chunkLen <= kSmallChunk && s.pieces.size() > 1;
            Job chunkJob;
            chunkJob.kind = Job::Buffered;
            chunkJob.offset = chunkStart;
            chunkJob.bytes = chunkLen;
            chunkJob.bigEndian = s.bigEndian;
            for (const Piece &p : s.pieces) {
                const std::uint64_t n = partial ? p.partValues : p.fullValues;
                if (n == 0)
                    continue;
                if (p.index.type == DataType::String) {
                    const std::uint64_t len = partial ? p.partBytes : p.bytesPerChunk;
                    std::vector<std::byte> tmp(len);
                    // Read at once and not queued, because strings are appended to the list and
                    // must arrive in file order.
                    src_.read(chunkStart + p.offsetInChunk, len, tmp.data());
                    readStrings(p, n, tmp.data(), len, s.bigEndian);
                    continue;
                }
                const std::size_t size = typeSize(p.index.type);
                // The pointer has to be taken before `filled` moves on, or this chunk would land
                // behind its place and leave a gap.
                std::byte *d = dest(p);
                pending_[size_t(p.group)][size_t(p.channel)].filled += n;
                if (buffered) {
                    chunkJob.parts.push_back({p.offsetInChunk, n, d, p.index.type});
                    continue;
                }
                // Cut at whole values (kPiece is a multiple of every value size).
                const std::uint64_t len = n * size;
                for (std::uint64_t at = 0; at < len; at += kPiece) {
                    Job j;
                    j.offset = chunkStart + p.offsetInChunk + at;
                    j.bytes = std::min(kPiece, len - at);
                    j.bigEndian = s.bigEndian;
                    j.parts.push_back({0, j.bytes / size, d + at, p.index.type});
                    queue(std::move(j));
                }
            }
            // Nothing is queued for a chunk that held only strings or empty pieces.
            if (!chunkJob.parts.empty())
                queue(std::move(chunkJob));
        }
    }

    // A chunk is a whole number of rows, so the rows run on from one chunk to the next and the
    // segment can be treated as one long table. 3 chunks of 1000 rows and 200 rows of a partial
    // one make 3200 rows, cut into blocks without regard to chunk borders.
    void planInterleaved(const SegmentData &s)
    {
        std::uint64_t rowBytes = 0;
        for (const Piece &p : s.pieces)
            rowBytes += typeSize(p.index.type);
        const std::uint64_t rowsTotal = s.chunks * s.pieces.front().fullValues + s.pieces.front().partValues;
        // Blocks of about 1 MB: the block a thread scatters stays in its cache, and a
        // file of some megabytes is still shared out.
        constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
        // At least one row, even if a row is larger than a block. Rows of 10 bytes give 104857 to
        // a block.
        const std::uint64_t rowsPerBlock = std::max<std::uint64_t>(1, kBlock / rowBytes);
        for (std::uint64_t row = 0; row < rowsTotal; row += rowsPerBlock) {
            Job j;
            j.kind = Job::Interleaved;
            const std::uint64_t rows = std::min(rowsPerBlock, rowsTotal - row);
            j.rowBytes = rowBytes;
            j.offset = s.start + row * rowBytes;
            j.bytes = rows * rowBytes;
            j.bigEndian = s.bigEndian;
            std::uint64_t col = 0;
            for (const Piece &p : s.pieces) {
                // Each block advances `filled`, so dest() already points at the rows of this block
                // and no row offset is added.
                j.parts.push_back({col, rows, dest(p), p.index.type});
                pending_[size_t(p.group)][size_t(p.channel)].filled += rows;
                col += typeSize(p.index.type);
            }
            queue(std::move(j));
        }
    }

    // DAQmx raw data: each chunk holds its raw buffers one after the other, each of
    // `count` samples of its width; a scaler takes its values at its byte offset in
    // every sample of its buffer, as a column of interleaved data.
    void planDaqmx(const SegmentData &s)
    {
        const std::uint64_t count = s.pieces.front().index.count;
        const std::uint64_t total = s.chunks + (s.partialBytes ? 1 : 0);
        constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
        for (std::uint64_t k = 0; k < total; ++k) {
            // All pieces have the same count and, in a partial chunk, the same number of rows, so
            // the first one speaks for all.
            const std::uint64_t rows = k == s.chunks ? s.pieces.front().partValues : count;
            std::uint64_t bufferStart = s.start + k * s.chunkBytes;
            for (std::uint32_t b = 0; b < s.widths.size(); ++b) {
                const std::uint64_t width = s.widths[b];
                const std::uint64_t rowsPerBlock = std::max<std::uint64_t>(1, kBlock / std::max<std::uint64_t>(1, width));
                // A raw buffer of width 0 holds no bytes and gets no job. The inner maximum above
                // only keeps its division from being by 0.
                for (std::uint64_t row = 0; row < rows && width > 0; row += rowsPerBlock) {
                    Job j;
                    j.kind = Job::Interleaved;
                    j.rowBytes = width;
                    const std::uint64_t n = std::min(rowsPerBlock, rows - row);
                    j.offset = bufferStart + row * width;
                    j.bytes = n * width;
                    j.bigEndian = s.bigEndian;
                    // Several scalers may take their values from one buffer; they share the read.
                    // The row offset is added here because `filled` stays put until the whole
                    // chunk is planned.
                    for (const Piece &p : s.pieces)
                        if (p.where.buffer == b)
                            j.parts.push_back({p.where.byteOffset, n, dest(p) + row * typeSize(p.index.type), p.index.type, p.where.bit});
                    // A buffer that no scaler uses is not read at all.
                    if (!j.parts.empty())
                        queue(std::move(j));
                }
                // Advances by the full count even in a partial chunk, the same layout that
                // daqmxRows() counted with. With a count of 100 and widths 4 and 2, the second
                // buffer starts 400 bytes into its chunk.
                bufferStart += count * width;
            }
            // Once per channel, through its first scaler: the counter belongs to the channel.
            for (const Piece &p : s.pieces)
                if (p.scaler == 0)
                    pending_[size_t(p.group)][size_t(p.channel)].filled += rows;
        }
    }

    // Jobs wait in batches, so that a file of many tiny chunks costs no more memory
    // than a batch; a read that continues the previous one in the file and in the
    // array joins it.
    void queue(Job j)
    {
        constexpr std::size_t kBatch = 4096;
        if (!jobs_.empty() && j.kind == Job::Direct && jobs_.back().kind == Job::Direct) {
            Job &last = jobs_.back();
            Part &a = last.parts.front();
            const Part &b = j.parts.front();
            // Both the bytes in the file and their places in the array must follow on. The type
            // and byte order must match too, since the joined read is swapped as one. The size
            // limit keeps a job small enough to share out among threads.
            if (a.type == b.type && last.bigEndian == j.bigEndian && last.offset + last.bytes == j.offset
                && a.dst + last.bytes == b.dst && last.bytes + j.bytes <= kPiece) {
                last.bytes += j.bytes;
                a.values += b.values;
                jobBytes_ += j.bytes;
                return;
            }
        }
        jobBytes_ += j.bytes;
        jobs_.push_back(std::move(j));
        // May run in the middle of planning: the arrays exist by then, and each job already knows
        // its place.
        if (jobs_.size() >= kBatch)
            runJobs();
    }

    // Called from several threads at once. It is const and writes only to its parts' places and to
    // the buffer of its own worker.
    void runJob(const Job &j, std::vector<std::byte> &buf) const
    {
        if (j.kind == Job::Direct) {
            const Part &p = j.parts.front();
            // No buffer in between: the bytes are already as long and as dense as the array wants
            // them, and at most need swapping in place.
            src_.read(j.offset, std::size_t(j.bytes), p.dst);
            if (j.bigEndian)
                swapInPlace(p.dst, p.values, p.type);
            return;
        }
        // The buffer is used again for the worker's next job in the batch, so it seldom has to
        // grow.
        buf.resize(std::size_t(j.bytes));
        src_.read(j.offset, buf.size(), buf.data());
        for (const Part &p : j.parts) {
            const std::size_t size = typeSize(p.type);
            if (j.kind == Job::Buffered)
                std::memcpy(p.dst, buf.data() + p.at, std::size_t(p.values * size));
            else
                scatter(p.dst, buf.data() + p.at, std::size_t(p.values), size, std::size_t(j.rowBytes));
            // The swap has to come before the bit is picked, because `bit` counts within the value
            // and not within the bytes as stored.
            if (j.bigEndian)
                swapInPlace(p.dst, p.values, p.type);
            if (p.bit >= 0)
                keepBit(p.dst, p.values, p.type, p.bit);
        }
    }

    // A digital line's values: bit `bit` of each value, as 0 or 1.
    static void keepBit(std::byte *d, std::uint64_t n, DataType t, int bit)
    {
        // The shift works on the unsigned type so that no sign bits move in. The value 12 (binary
        // 1100) gives 1 for bit 3 and 0 for bit 4.
        visitDType(arrayType(t), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                using U = std::make_unsigned_t<T>;
                auto *v = reinterpret_cast<T *>(d);
                for (std::uint64_t i = 0; i < n; ++i)
                    v[i] = T((U(v[i]) >> bit) & 1u);
            }
        });
    }

    // Runs the jobs on several threads; small reads stay on the calling thread.
    void runJobs()
    {
        // One buffer for each possible worker, picked by the worker's number, so jobs running side
        // by side do not share one.
        std::vector<std::vector<std::byte>> buffers(kThreads);
        inParallel(jobs_.size(), std::max<std::uint64_t>(1, jobBytes_ / kBytesPerThread),
                   [&](std::size_t k, unsigned worker) { runJob(jobs_[k], buffers[worker]); });
        // Planning goes on after a full batch, so the list and its byte count have to start again
        // from empty.
        jobs_.clear();
        jobBytes_ = 0;
    }

    static void scatter(std::byte *d, const std::byte *src, std::size_t rows, std::size_t size, std::size_t stride)
    {
        // The width is a compile-time constant here, which lets the compiler turn each memcpy into
        // a plain load and store. For 3 rows of size 2 and a stride of 10, bytes 0-1, 10-11 and
        // 20-21 end up side by side.
        auto run = [&](auto width) {
            constexpr std::size_t W = decltype(width)::value;
            for (std::size_t i = 0; i < rows; ++i)
                std::memcpy(d + i * W, src + i * stride, W);
        };
        switch (size) {
        case 1: run(std::integral_constant<std::size_t, 1>()); break;
        case 2: run(std::integral_constant<std::size_t, 2>()); break;
        case 4: run(std::integral_constant<std::size_t, 4>()); break;
        case 8: run(std::integral_constant<std::size_t, 8>()); break;
        case 16: run(std::integral_constant<std::size_t, 16>()); break;
        default:
            for (std::size_t i = 0; i < rows; ++i)
                std::memcpy(d + i * size, src + i * stride, size);
        }
    }

    static void swapInPlace(std::byte *d, std::uint64_t n, DataType t)
    {
        // `unit` is the run of bytes to reverse. A complex single value of 8 bytes has units of 4,
        // so n values make 2n units; reversing all 8 would also exchange the two parts. The type
        // must have a fixed size, since the division below needs a unit above 0.
        std::size_t unit = typeSize(t);
        if (t == DataType::ComplexSingleFloat || t == DataType::ComplexDoubleFloat)
            unit /= 2;   // real and imaginary parts are swapped one by one
        // A big-endian timestamp (seconds, fractions) reversed as a whole is the
        // little-endian one (fractions, seconds).
        const std::uint64_t units = n * (typeSize(t) / unit);
        for (std::uint64_t i = 0; i < units; ++i)
            std::reverse(d + i * unit, d + (i + 1) * unit);
    }

    // The block holds n end offsets and then the texts without separators, each offset counted
    // from the start of the texts. "ab", "" and "cde" have the ends 2, 2 and 5.
    void readStrings(const Piece &p, std::uint64_t n, const std::byte *bytes, std::uint64_t len, bool big)
    {
        if (checkedMul(n, 4) > len)
            throw FormatError(QStringLiteral("TDMS string offsets larger than their block"));
        Channel &ch = out_.groups[size_t(p.group)].channels[size_t(p.channel)];
        const std::byte *text = bytes + n * 4;
        const std::uint64_t textLen = len - n * 4;
        std::uint64_t prev = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint32_t end = loadLE<std::uint32_t>(bytes + i * 4);
            if (big)
                end = byteswapped(end);
            // An end equal to the one before is an empty string. A smaller one would make the
            // length wrap round, and one past the text would read outside the block.
            if (end < prev || end > textLen)
                throw FormatError(QStringLiteral("TDMS string offsets out of order"));
            ch.strings << fileText(text + prev, std::size_t(end - prev));
            prev = end;
        }
    }

    void finishChannels()
    {
        // Moves each filled buffer out of `raw_` to its channel, so the samples are not held
        // twice. All jobs must have run by then.
        for (size_t g = 0; g < out_.groups.size(); ++g) {
            for (size_t c = 0; c < out_.groups[g].channels.size(); ++c) {
                Channel &ch = out_.groups[g].channels[c];
                if (ch.dataType == DataType::String || ch.dataType == DataType::Void) {
                    // Channels of strings and channels without data still get an array, an empty
                    // one.
                    ch.data = NdArray(DType::Float64, {0});
                    continue;
                }
                if (ch.dataType == DataType::DAQmxRawData) {
                    for (size_t k = 0; k < ch.scalers.size(); ++k) {
                        auto it = raw_.find(Key{int(g), int(c), int(k)});
                        ch.scalers[k].data = std::move(it->second);
                        raw_.erase(it);
                    }
                    // One scaler is the channel's data. With several there is no single raw array
                    // to show, so the data stays empty until the scales combine them.
                    ch.data = ch.scalers.size() == 1 ? ch.scalers[0].data : NdArray(DType::Float64, {0});
                    continue;
                }
                auto it = raw_.find(Key{int(g), int(c), 0});
                NdArray buf = std::move(it->second);
                raw_.erase(it);
                const std::uint64_t n = pending_[g][c].values;
                if (ch.dataType == DataType::TimeStamp) {
                    std::vector<std::int64_t> us(n);
                    const auto *bytes = static_cast<const std::byte *>(buf.rawData());
                    for (std::uint64_t i = 0; i < n; ++i)
                        us[i] = toUnixMicroseconds(readTimestamp(bytes + i * 16, false));
                    ch.data = NdArray::fromVector(std::move(us));
                    continue;
                }
                ch.data = std::move(buf);
            }
        }
    }

    // Channel by channel, so that the raw values of one are let go before the next
    // is scaled. A channel whose scales cannot be applied is refused on its own (left
    // out, its reason kept in `refused`): one such channel used to refuse the whole
    // file. Only when every channel is refused does the read fail, with the first
    // channel's reason.
    void scaleChannels()
    {
        // Must be the last step: leaving channels out shifts the indices that `pending_`, `raw_`
        // and the object states refer to.
        size_t kept = 0;
        for (Group &g : out_.groups) {
            std::vector<Channel> channels;
            channels.reserve(g.channels.size());
            for (Channel &ch : g.channels) {
                const QString where = objectPath(g.name, ch.name);
                try {
                    // Without a result no scaling is asked for, and the raw values stay as the
                    // data. That will do for one array; several scalers that nothing combines are
                    // refused below.
                    if (std::optional<NdArray> values = scaledValues(ch, where)) {
                        ch.data = std::move(*values);
                        ch.scaled = true;
                        // The scaled values replace the raw ones, so the scalers' arrays are let
                        // go. Their types and scale ids remain.
                        for (DaqmxScaler &sc : ch.scalers)
                            sc.data = NdArray();
                    } else if (ch.scalers.size() > 1) {
                        throw FormatError(QStringLiteral("TDMS channel %1 holds DAQmx raw data of %2 scalers and no scales that combine them")
                                              .arg(where)
                                              .arg(ch.scalers.size()));
                    }
                } catch (const FormatError &e) {
                    out_.refused.push_back({g.name, ch.name, e.message()});
                    continue;
                }
                channels.push_back(std::move(ch));
            }
            kept += channels.size();
            // A group stays in the result even if none of its channels do.
            g.channels = std::move(channels);
        }
        // A file without channels is no failure: nothing was kept, but nothing was refused either.
        if (kept == 0 && !out_.refused.empty())
            throw FormatError(out_.refused.front().reason);
    }

    const Source &src_;
    Values values_;
    File out_;
    // Indexed by the object numbers that `byPath_` gives out; entries are added but not removed.
    std::vector<ObjectState> objects_;
    QHash<QString, int> byPath_;
    QHash<QString, int> groups_;
    std::vector<std::vector<Pending>> pending_;
    std::vector<SegmentData> segments_;
    // Holds the arrays between allocate() and finishChannels(), apart from `out_`, because a
    // timestamp buffer is not yet the channel's final data.
    std::unordered_map<Key, NdArray, KeyHash> raw_;
    std::vector<Job> jobs_;
    // Bytes of the waiting jobs; runJobs() derives from it how many threads are worth using.
    std::uint64_t jobBytes_ = 0;
};

// Days since 1970-01-01 to (year, month, day) in the proleptic Gregorian calendar.
void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    // Shifts the count to start at 0000-03-01. Years that begin in March have the leap day at
    // their end, so it does not disturb the month lengths. Day 0 becomes 719468: era 4, day 135080
    // of it, year 369 of it, day 306 of that year, which gives 1970-01-01.
    z += 719468;
    // An era is 400 years or 146097 days. Integer division rounds towards zero, so negative days
    // are shifted first in order to round down.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; five of them take 153 days, which this line and the next turn
    // into month and day without a table.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year before, so the calendar year is one higher.
    y += m <= 2;
}

} // namespace

// Bytes of one value in the file. Strings, Void and DAQmxRawData have no fixed size and give 0, so
// code that divides by the result must deal with them first.
std::size_t typeSize(DataType t)
{
    switch (t) {
    case DataType::I8:
    case DataType::U8:
    case DataType::Boolean: return 1;
    case DataType::I16:
    case DataType::U16: return 2;
    case DataType::I32:
    case DataType::U32:
    case DataType::SingleFloat:
    case DataType::SingleFloatWithUnit: return 4;
    case DataType::I64:
    case DataType::U64:
    case DataType::DoubleFloat:
    case DataType::DoubleFloatWithUnit:
    case DataType::ComplexSingleFloat: return 8;
    case DataType::TimeStamp:
    case DataType::ComplexDoubleFloat: return 16;
    default: return 0;
    }
}

DataType daqmxType(std::uint32_t code)
{
    static constexpr DataType types[] = {DataType::U8,  DataType::I8,  DataType::U16, DataType::I16,         DataType::U32,
                                         DataType::I32, DataType::U64, DataType::I64, DataType::SingleFloat, DataType::DoubleFloat};
    // The code is the position in the table: 0 is U8, 3 is I16, 9 is a double. Void stands for an
    // unknown code, and readDaqmxIndex() refuses it.
    return code < std::size(types) ? types[code] : DataType::Void;
}

// Fractions count in units of 2^-64 s, so 2^63 of them are 500000 microseconds; what is below a
// microsecond is cut off. The fraction is added for times before 1970 as well: one second before
// it with a fraction of 2^63 is -500000.
std::int64_t toUnixMicroseconds(const Timestamp &t)
{
    // 128 bits, because fractions times a million needs more than 64, and so can the seconds times
    // a million.
    const __int128 seconds = __int128(t.seconds) - kEpochShift;
    const __int128 frac = (__int128(t.fractions) * 1000000) >> 64;
    const __int128 us = seconds * 1000000 + frac;
    // Times out of range are held at the ends. The lower end is one above the smallest 64-bit
    // number, so that number is never a result.
    if (us > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (us < std::numeric_limits<std::int64_t>::min() + 1)
        return std::numeric_limits<std::int64_t>::min() + 1;
    return std::int64_t(us);
}

QString timestampText(const Timestamp &t)
{
    const __int128 seconds = __int128(t.seconds) - kEpochShift;
    const std::int64_t us = std::int64_t((__int128(t.fractions) * 1000000) >> 64);
    __int128 days = seconds / 86400;
    __int128 rem = seconds % 86400;
    // The remainder has the sign of the seconds, so times before 1970 need one day less. One
    // second before it gives day 0 and remainder -1, corrected to day -1 and 86399:
    // 1969-12-31T23:59:59.
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(std::int64_t(days), y, m, d);
    const int hh = int(rem / 3600), mm = int(rem % 3600 / 60), ss = int(rem % 60);
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(hh, 2, 10, QLatin1Char('0'))
        .arg(mm, 2, 10, QLatin1Char('0'))
        .arg(ss, 2, 10, QLatin1Char('0'))
        .arg(us, 6, 10, QLatin1Char('0'));
}

// Quotes inside a name are doubled so that the end of the name can be told; it's becomes /'it''s'.
// splitObjectPath() undoes this.
QString objectPath(const QString &group)
{
    QString g = group;
    return QStringLiteral("/'%1'").arg(g.replace(QLatin1Char('\''), QStringLiteral("''")));
}

QString objectPath(const QString &group, const QString &channel)
{
    QString c = channel;
    return objectPath(group) + QStringLiteral("/'%1'").arg(c.replace(QLatin1Char('\''), QStringLiteral("''")));
}

// Gives no names for the file object "/", one for a group and two for a channel: /'a'/'b''c'
// yields a and b'c. Anything else is refused, an empty path included, but a name itself may be
// empty.
QStringList splitObjectPath(const QString &path)
{
    QStringList parts;
    if (path == QLatin1String("/"))
        return parts;
    qsizetype i = 0;
    const qsizetype n = path.size();
    if (n == 0)
        throw FormatError(QStringLiteral("invalid TDMS object path ''"));
    while (i < n) {
        // Each name must start with a slash and a quote. The length is tested before the second
        // character is looked at.
        if (path[i] != QLatin1Char('/') || i + 1 >= n || path[i + 1] != QLatin1Char('\''))
            throw FormatError(QStringLiteral("invalid TDMS object path %1").arg(path));
        i += 2;
        QString name;
        bool closed = false;
        while (i < n) {
            if (path[i] == QLatin1Char('\'')) {
                // Two quotes in a row are one quote of the name; a quote followed by anything
                // else, or by the end, closes it.
                if (i + 1 < n && path[i + 1] == QLatin1Char('\'')) {
                    name += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            name += path[i++];
        }
        if (!closed)
            throw FormatError(QStringLiteral("invalid TDMS object path %1").arg(path));
        parts << name;
    }
    if (parts.size() > 2)
        throw FormatError(QStringLiteral("invalid TDMS object path %1").arg(path));
    return parts;
}

// The source is made outside the try block so that the handler can still use it; an error on
// opening goes straight to the caller.
File readFile(const QString &path, Values values)
{
    FileSource src(path);
    try {
        return Reader(src, values).run();
    } catch (...) {
        // Whatever bytes another program changed made of the read (a broken segment,
        // a count past the end, a short read), the change is what is reported.
        src.verify();
        throw;
    }
}

// The bytes are needed only during the call, since numbers and texts are copied out of them.
File readBuffer(std::span<const std::byte> bytes, Values values)
{
    MemorySource src(bytes);
    return Reader(src, values).run();
}

namespace detail {

// Replaces the hook for all later file reads in the process; an empty function takes it away.
// Reads from a buffer do not call it.
void setDuringRead(std::function<void(const QString &path, ReadStage stage)> hook) { duringRead() = std::move(hook); }

} // namespace detail

} // namespace velmora::tdms
