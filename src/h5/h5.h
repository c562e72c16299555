#pragma once
// A small RAII layer over the HDF5 C library: files, groups, datasets and
// attributes, with Blosc, deflate and shuffle filters.
//
// - Every handle closes its HDF5 object when the last copy of it goes; copies
//   share the object. A File closes on destruction (close() reports errors).
// - Every failure is a velmora::IOError (FormatError for a file that is not
//   HDF5, damaged or truncated, or a value whose stored type is not the one
//   asked for) whose message names the file and the node.
// - The serial HDF5 library is not thread-safe: every call of this layer takes
//   one process-wide lock, so handles may be used from any thread, one call at
//   a time.
// - Blosc (filter 32001) is registered by the layer itself on first use.
//
// hdf5.h stays out of this header; see docs/h5.md for the on-disk conventions
// (booleans, texts, JSON attributes).
#include "core/hugepages.h"
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace velmora::h5 {

// Element types of datasets and attributes.
enum class DType {
    Float32, Float64,
    Int8, Int16, Int32, Int64,
    UInt8, UInt16, UInt32, UInt64,
    Bool,        // HDF5 enum {FALSE = 0, TRUE = 1} over int8 (PyTables' bitfield is read too)
    Text,        // fixed-length UTF-8 strings
    VarText,     // variable-length UTF-8 strings
    Other,       // anything else in a file written elsewhere (compound, float16, ...)
};
// numpy's names: "float32", "int64", "bool", "text", "vartext", "other".
const char *dtypeName(DType t);
bool isNumeric(DType t);   // the ten number types (not bool)

namespace detail {
template <class> inline constexpr bool alwaysFalse = false;
}

// The element type of a C++ number type.
template <class T>
constexpr DType dtypeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        static_assert(sizeof(bool) == 1, "bool must be one byte");
        return DType::Bool;
    } else if constexpr (std::is_same_v<U, float>) {
        return DType::Float32;
    } else if constexpr (std::is_same_v<U, double>) {
        return DType::Float64;
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        if constexpr (sizeof(U) == 1) return DType::Int8;
        else if constexpr (sizeof(U) == 2) return DType::Int16;
        else if constexpr (sizeof(U) == 4) return DType::Int32;
        else return DType::Int64;
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (sizeof(U) == 1) return DType::UInt8;
        else if constexpr (sizeof(U) == 2) return DType::UInt16;
        else if constexpr (sizeof(U) == 4) return DType::UInt32;
        else return DType::UInt64;
    } else {
        static_assert(detail::alwaysFalse<U>, "not an element type of the HDF5 layer");
    }
}

using Shape = std::vector<std::uint64_t>;   // empty: a scalar

// Compression of chunked datasets.
struct Filters {
    enum class Codec { None, Blosc, Deflate };
    // Blosc's compressor codes as stored in the filter's parameters.
    enum class BloscCompressor { BloscLZ = 0, LZ4 = 1, LZ4HC = 2, Snappy = 3, Zlib = 4, Zstd = 5 };

    Codec codec = Codec::None;
    int level = 0;          // 0..9
    bool shuffle = false;   // Blosc's byte shuffle, or HDF5's shuffle filter before deflate
    BloscCompressor compressor = BloscCompressor::BloscLZ;

    static Filters none() { return {}; }
    // PyTables' Filters(complib="blosc", complevel=level).
    static Filters blosc(int level = 9, bool shuffle = true,
                         BloscCompressor compressor = BloscCompressor::BloscLZ);
    static Filters deflate(int level = 6, bool shuffle = true);
    bool isNone() const { return codec == Codec::None && !shuffle; }
    bool operator==(const Filters &o) const = default;
};

// How a new dataset lays out its elements.
struct Storage {
    enum class Layout { Contiguous, Chunked };
    Layout layout = Layout::Contiguous;
    Shape chunks;                     // chunk shape; empty: about 1 MiB per chunk
    std::optional<Filters> filters;   // chunked only; absent: the group's filters

    static Storage contiguous() { return {}; }
    static Storage chunked(std::optional<Filters> filters = std::nullopt, Shape chunks = {});
};

enum class NodeKind { Group, Dataset, Other };   // Other: named types, external or dangling links
struct Node {
    QString name;
    NodeKind kind;
    bool operator==(const Node &o) const = default;
};

enum class TextForm { Fixed, Variable };

namespace detail {
struct Handle;   // one open HDF5 object with its file and path (h5detail.h)
}

// The attributes of a group, a dataset or the root.
//
// Texts are scalar variable-length UTF-8 strings (h5py returns str), numbers
// are int64/float64 scalars, booleans the enum of DType::Bool, arrays 1-D.
// Lists and records are JSON texts (core/json.h) marked so that readValue
// returns them as lists and records again; outside readers see a str.
// Writing an attribute replaces one of the same name.
class Attributes {
public:
    QStringList names() const;   // in name order
    bool contains(const QString &name) const;
    void remove(const QString &name) const;   // IOError when it is not there

    void writeText(const QString &name, const QString &text) const;
    void writeInt(const QString &name, qint64 value) const;
    void writeDouble(const QString &name, double value) const;
    void writeBool(const QString &name, bool value) const;
    void writeTexts(const QString &name, const QStringList &texts) const;   // 1-D array of texts
    template <class T>
    void writeArray(const QString &name, std::span<const T> values) const
    {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "write a bool array as uint8 or a List");
        writeArrayRaw(name, dtypeOf<T>(), values.data(), values.size());
    }
    template <class T>
    void writeArray(const QString &name, const std::vector<T> &values) const
    {
        writeArray(name, std::span<const T>(values));
    }
    // The value as JSON text, whatever its kind.
    void writeJson(const QString &name, const Value &value) const;
    // By kind: bool, int, double, text and numeric array in their own form,
    // null, lists and records as JSON.
    void write(const QString &name, const Value &value) const;

    // Typed reads; FormatError when the stored kind differs.
    QString readText(const QString &name) const;
    qint64 readInt(const QString &name) const;       // any integer type
    double readDouble(const QString &name) const;    // any number type
    bool readBool(const QString &name) const;        // boolean or integer
    QStringList readTexts(const QString &name) const;   // array of texts, or a JSON list of texts
    template <class T>
    std::vector<T> readArray(const QString &name) const
    {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "read a bool array as uint8");
        std::vector<T> out(size_t(elementCount(name)));
        readArrayRaw(name, dtypeOf<T>(), out.data(), out.size());
        return out;
    }
    Record readRecord(const QString &name) const;    // a JSON object
    List readList(const QString &name) const;        // a JSON list or any 1-D array
    // Any attribute: texts as Text (marked JSON decoded), integer scalars as Int,
    // floating scalars as Double, booleans as Bool, floating arrays as Array,
    // integer and boolean arrays as Lists, arrays of texts as Lists of Text.
    Value readValue(const QString &name) const;

    // Number of elements of an attribute (1 for a scalar).
    std::uint64_t elementCount(const QString &name) const;
    // Whether an attribute is a fixed-length text of the ASCII character set, as PyTables
    // keeps the pickle of a value it has no HDF5 form for (its texts are UTF-8).
    bool isAsciiText(const QString &name) const;

private:
    friend class Group;
    friend class Dataset;
    friend class File;
    explicit Attributes(std::shared_ptr<detail::Handle> owner) : owner_(std::move(owner)) {}
    void writeArrayRaw(const QString &name, DType type, const void *data, size_t count) const;
    void readArrayRaw(const QString &name, DType type, void *out, size_t count) const;
    std::shared_ptr<detail::Handle> owner_;
};

class Dataset {
public:
    Dataset() = default;   // no dataset; every call but isValid raises IOError
    bool isValid() const { return bool(h_); }
    QString path() const;       // "/item/sweep0/current"
    QString name() const;       // "current"
    QString fileName() const;
    Attributes attrs() const;

    DType dtype() const;
    Shape shape() const;
    int rank() const;
    std::uint64_t size() const;         // number of elements
    bool isChunked() const;
    Shape chunks() const;               // empty when contiguous
    Filters filters() const;            // what the file's pipeline holds
    std::uint64_t storageBytes() const; // bytes the elements take in the file
    std::uint64_t textWidth() const;    // bytes per element of fixed-length texts, else 0

    // Whole dataset into a new vector, or into a caller's buffer of exactly
    // size() elements (no copy on the way). Numbers are converted as HDF5
    // converts them when T is not the stored type; a boolean dataset reads as
    // bool, int8 or uint8.
    template <class T>
    std::vector<T> read() const
    {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "read booleans with read(bool*, n)");
        const size_t n = checkedSize(sizeof(T));
        std::vector<T> out;
        out.reserve(n);
        velmora::adviseHugePages(out.data(), n * sizeof(T));   // before its pages are first touched
        out.resize(n);
        readRaw(dtypeOf<T>(), out.data(), out.size(), nullptr, nullptr);
        return out;
    }
    template <class T>
    void read(T *out, std::uint64_t count) const { readRaw(dtypeOf<T>(), out, count, nullptr, nullptr); }
    // size(), for a caller that makes the buffer of a whole read itself: MemoryError when
    // size() elements of elementBytes each would not fit in memory.
    size_t checkedSize(size_t elementBytes) const;
    // A block: offset and count per dimension (a hyperslab); IndexError when it
    // leaves the dataset.
    template <class T>
    std::vector<T> readSlice(const Shape &offset, const Shape &count) const
    {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "read booleans with readSlice(.., bool*)");
        std::vector<T> out(product(count));
        readRaw(dtypeOf<T>(), out.data(), out.size(), &offset, &count);
        return out;
    }
    template <class T>
    void readSlice(const Shape &offset, const Shape &count, T *out) const
    {
        readRaw(dtypeOf<T>(), out, product(count), &offset, &count);
    }
    // The texts of a text dataset (either form), in storage order.
    QStringList readTexts() const;

    // Whole dataset from a buffer of size() elements, or a block of it.
    template <class T>
    void write(const T *data, std::uint64_t count) const { writeRaw(dtypeOf<T>(), data, count, nullptr, nullptr); }
    template <class T>
    void writeSlice(const Shape &offset, const Shape &count, const T *data) const
    {
        writeRaw(dtypeOf<T>(), data, product(count), &offset, &count);
    }

private:
    friend class Group;
    explicit Dataset(std::shared_ptr<detail::Handle> h) : h_(std::move(h)) {}
    static std::uint64_t product(const Shape &s);
    void readRaw(DType type, void *out, std::uint64_t count, const Shape *offset, const Shape *blockCount) const;
    void writeRaw(DType type, const void *data, std::uint64_t count, const Shape *offset,
                  const Shape *blockCount) const;
    std::shared_ptr<detail::Handle> h_;
};

class Group {
public:
    Group() = default;   // no group; every call but isValid raises IOError
    bool isValid() const { return bool(h_); }
    QString path() const;       // "/" for the root
    QString name() const;       // "" for the root
    QString fileName() const;
    Attributes attrs() const;
    // The filters given when this group was created, else those of the group
    // it was reached from. They apply to chunked datasets created below it;
    // HDF5 does not store them with the group.
    Filters filters() const;

    // Paths are relative to this group ("a/b") or absolute ("/a/b").
    bool exists(const QString &path) const;
    NodeKind kind(const QString &path) const;   // IOError when missing
    std::vector<Node> children() const;         // in name order
    QStringList childNames(NodeKind kind) const;

    Group group(const QString &path) const;
    Dataset dataset(const QString &path) const;
    // A new group; name is one path component (ValueError for "", "." or a "/").
    Group createGroup(const QString &name, std::optional<Filters> filters = std::nullopt) const;
    // The group at path, creating the missing groups on the way.
    Group requireGroup(const QString &path) const;
    // Removes the link of a child node.
    void remove(const QString &name) const;

    // A contiguous, unfiltered dataset holding data (PyTables' create_array):
    // written straight from the caller's buffer.
    template <class T>
    Dataset createArray(const QString &name, const T *data, const Shape &shape) const
    {
        return createRaw(name, dtypeOf<T>(), shape, Storage::contiguous(), data);
    }
    template <class T>
    Dataset createArray(const QString &name, std::span<const T> data) const
    {
        return createRaw(name, dtypeOf<T>(), Shape{data.size()}, Storage::contiguous(), data.data());
    }
    template <class T>
    Dataset createArray(const QString &name, const std::vector<T> &data) const
    {
        return createArray(name, std::span<const T>(data));
    }
    // A dataset with the given storage, written from data.
    template <class T>
    Dataset createDataset(const QString &name, const T *data, const Shape &shape, const Storage &storage) const
    {
        return createRaw(name, dtypeOf<T>(), shape, storage, data);
    }
    // An empty dataset (zeros) to be filled with Dataset::write/writeSlice.
    Dataset createDataset(const QString &name, DType type, const Shape &shape, const Storage &storage) const
    {
        return createRaw(name, type, shape, storage, nullptr);
    }
    // A contiguous text dataset; shape defaults to {texts.size()}.
    Dataset createTextArray(const QString &name, const QStringList &texts,
                            TextForm form = TextForm::Variable, const Shape &shape = {}) const;

private:
    friend class File;
    explicit Group(std::shared_ptr<detail::Handle> h) : h_(std::move(h)) {}
    Dataset createRaw(const QString &name, DType type, const Shape &shape, const Storage &storage,
                      const void *data) const;
    std::shared_ptr<detail::Handle> h_;
};

class File {
public:
    enum class Mode { ReadOnly, ReadWrite };
    // A new, empty file; an existing one is replaced. shownAs (when not empty) is what
    // messages call the file: the file that a working file at path will replace.
    static File create(const QString &path, const QString &shownAs = QString());
    static File open(const QString &path, Mode mode = Mode::ReadOnly);
    // A read-only file held in memory (an HDF5 file image, such as a stored
    // member of an archive): HDF5 reads the bytes where they lie, never copying
    // them. They must stay unchanged while the file or any of its handles is
    // open; keepAlive (may be null) is held that long, and for the rest of the
    // process when HDF5 found the file damaged (HDF5 then keeps it open). name
    // stands for the file in messages and path(). Bytes without the HDF5
    // signature are a FormatError, as for open().
    static File openImage(const void *data, std::size_t size, std::shared_ptr<const void> keepAlive,
                          const QString &name);

    File() = default;
    File(File &&) noexcept = default;
    File &operator=(File &&o) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    bool isOpen() const { return bool(h_); }
    QString path() const;
    bool isWritable() const;

    Group root() const;
    Attributes attrs() const;   // the root's
    Group group(const QString &path) const { return root().group(path); }
    Dataset dataset(const QString &path) const { return root().dataset(path); }
    bool exists(const QString &path) const { return root().exists(path); }

    void flush() const;
    // Closes the file; groups and datasets still held keep it open underneath
    // until they go.
    void close();

private:
    std::shared_ptr<detail::Handle> h_;
    bool writable_ = false;
};

// While it lives, File::open(name) on the thread that made it opens the given
// file image (read-only, see File::openImage) instead of a file of that name, so
// readers written for paths read files held in memory. The latest mount of a
// name wins; a mount ends with its object.
class MountedImage {
public:
    MountedImage(const QString &name, const void *data, std::size_t size, std::shared_ptr<const void> keepAlive);
    ~MountedImage();
    MountedImage(const MountedImage &) = delete;
    MountedImage &operator=(const MountedImage &) = delete;

private:
    std::uint64_t serial_;
};

// While it lives, whole writes of large contiguous datasets (written from a
// buffer of their stored type, on this thread) into the file that File::create
// makes under name leave most of the dataset's bytes unwritten: HDF5 allocates
// the storage and writes its first part, and the rest is listed in ranges(),
// for the caller to put into the file, or into a copy of it, itself. The file
// on the disk lacks those bytes (zeros there), and the listed buffers must stay
// unchanged until the caller has used them. The latest of several of one name
// wins; the deferral ends with the object.
class DeferredWrites {
public:
    explicit DeferredWrites(const QString &name);
    ~DeferredWrites();
    DeferredWrites(const DeferredWrites &) = delete;
    DeferredWrites &operator=(const DeferredWrites &) = delete;

    struct Range {
        std::uint64_t offset;   // in the file
        std::span<const std::byte> bytes;
    };
    const std::vector<Range> &ranges() const { return ranges_; }

private:
    std::uint64_t serial_;
    std::vector<Range> ranges_;
};

// Registers the Blosc filter with HDF5 (done on first use of the layer; safe to
// call again). False when the filter library refused.
bool registerBlosc();
// Whether a filter is available for writing and reading.
bool filterAvailable(Filters::Codec codec);

} // namespace velmora::h5
