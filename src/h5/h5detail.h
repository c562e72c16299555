#pragma once
// Private parts of the HDF5 layer: the library lock, handles, owned ids, the
// type mapping and error reporting. Included only by the layer's .cpp files.
#include "h5/h5.h"

#include <hdf5.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace velmora::h5::detail {

// The one lock around the HDF5 library; taking it also initialises the layer
// (error printing off, Blosc registered) on first use.
std::unique_lock<std::recursive_mutex> lockLibrary();

// What the handles of one open file share. A file whose metadata HDF5 failed
// to decode is marked damaged: HDF5 1.10 can leave such metadata half-built
// in its cache and crash when it frees it, so the layer makes no further call
// on that file, not even to close it.
// HDF5 shares one open file among all opens of the same device and inode,
// so a damaged file stays damaged for this process even when opened anew.
// A file image (File::openImage) has no device and inode; it holds what keeps
// its bytes alive.
struct FileRef {
    explicit FileRef(QString p);
    FileRef(QString p, const void *data, std::size_t size, std::shared_ptr<const void> imageBytes);
    QString path;
    // What messages call the file: its path, or the file a working file stands for
    // (File::create's shownAs).
    QString shown;
    std::uint64_t device = 0, inode = 0;
    bool isImage = false;
    const void *imageData = nullptr;   // the image's bytes (files held in memory)
    std::size_t imageSize = 0;
    std::shared_ptr<const void> image;
    bool created = false;    // made by File::create: only this process wrote it
    bool readOnly = false;   // opened read-only (files and images)
    mutable std::shared_ptr<const struct RawFile> raw;   // its bytes (header.cpp), under the lock
    mutable std::atomic<bool> damaged{false};
};

// An open HDF5 object (file, group or dataset) with the file it belongs to
// and its path in that file, for messages.
struct Handle {
    hid_t id = -1;
    std::shared_ptr<const FileRef> file;
    QString path;
    Filters filters;   // groups: the filters for chunked datasets below them
    mutable bool attributesChecked = false;   // checkAttributeMessages passed (under the lock)
    Handle(hid_t i, std::shared_ptr<const FileRef> f, QString p) : id(i), file(std::move(f)), path(std::move(p)) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle();
};

// An owned id closed by Close when it goes.
template <herr_t (*Close)(hid_t)>
class Id {
public:
    Id() = default;
    explicit Id(hid_t id) : id_(id) {}
    Id(Id &&o) noexcept : id_(std::exchange(o.id_, -1)) {}
    Id &operator=(Id &&o) noexcept
    {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, -1);
        }
        return *this;
    }
    Id(const Id &) = delete;
    Id &operator=(const Id &) = delete;
    ~Id() { reset(); }
    hid_t get() const { return id_; }
    operator hid_t() const { return id_; }
    bool valid() const { return id_ >= 0; }
    void reset()
    {
        if (id_ >= 0)
            Close(id_);
        id_ = -1;
    }
    hid_t release() { return std::exchange(id_, -1); }

private:
    hid_t id_ = -1;
};
using TypeId = Id<H5Tclose>;
using SpaceId = Id<H5Sclose>;
using PlistId = Id<H5Pclose>;
using AttrId = Id<H5Aclose>;
using ObjId = Id<H5Oclose>;
using FileId = Id<H5Fclose>;

// "\"/a/b\" in \"/tmp/f.h5\"" for messages.
QString where(const Handle &h, const QString &child = {});
// Joins a group path and a relative or absolute path.
QString joinPath(const QString &base, const QString &path);

// The description of the innermost entry of HDF5's error stack (empty when the
// stack is empty), clearing the stack.
QString takeErrorDetail();
// The minor code of the innermost entry of HDF5's error stack (-1: empty).
hid_t innermostMinor();

enum class Kind { IO, Format, Value, Index };
// Raises an error of kind with message, followed by ": " and the HDF5 detail
// when the error stack holds one, else the system's words for systemError when it
// is not 0 (some of HDF5's write paths fail on a full disk with an empty stack; the
// caller clears errno before the call and passes it after).
[[noreturn]] void raise(Kind kind, const QString &message, int systemError = 0);

// UTF-8 bytes of a node or attribute name; ValueError for names HDF5 cannot hold.
QByteArray nameBytes(const QString &name, const char *what);

// Types: file and memory types of an element type (caller owns them), and the
// element type of a stored type.
TypeId fileType(DType t);
TypeId memType(DType t);
TypeId boolType(hid_t base);
DType classify(hid_t type);
TypeId varTextType(bool marked);   // variable-length UTF-8; marked: NULLPAD (JSON attributes)

// HDF5 keeps a text up to its first NUL character only, so a text holding one
// would come back cut short without a word: ValueError naming whereText (where it
// was to be written) and the text (index: its place in an array, -1 for one text).
void checkNoNul(const QString &text, const QString &whereText, qsizetype index = -1);

// Throws IOError (with the HDF5 detail) when an id or status is negative.
inline hid_t check(hid_t id, const QString &message)
{
    if (id < 0)
        raise(Kind::IO, message);
    return id;
}

// Guards an allocation whose size comes from a file: IOError naming whatText
// when it is beyond the machine's memory (a damaged file claiming a huge shape).
void checkAllocation(double bytes, const QString &whatText);

// A transfer property list whose conversion buffers fit a read or write of n
// elements of elementBytes each. HDF5 otherwise makes and zeroes two buffers of 1 MiB
// (fresh pages each time) for every converted transfer, small or not: most of the time
// of saving and opening many small sheets went there.
PlistId fittedTransfer(std::uint64_t n, size_t elementBytes);

// Reads n texts of a string type (fixed or variable length) of object (an
// attribute or a dataset) through read, which is given the memory type and
// the buffer.
QStringList readStrings(hid_t object, hid_t type, hid_t space, size_t n,
                        const std::function<herr_t(hid_t, void *)> &read, const QString &whatText);

// Variable-length texts live in HDF5's global heap, which has no checksum
// and which HDF5 1.10 reads without bounds checks: FormatError unless every
// text of object lies inside its heap collection (heap.cpp).
void checkVarTextHeap(hid_t object, size_t n, const std::function<herr_t(hid_t, void *)> &read,
                      const QString &whatText);
void registerReferenceConversion();

// The stored bytes of the file an object belongs to, read past HDF5: through the
// descriptor of the POSIX driver or out of a file image's memory (after a flush
// of a file open for writing). IOError when HDF5 gives no way to them.
// Reads n bytes at an offset of the file; false when they cannot all be read.
using ReadAt = std::function<bool(unsigned char *out, size_t n, std::uint64_t at)>;
struct RawFile {
    ReadAt readAt;
    std::uint64_t size = 0;   // of the file
    std::uint64_t base = 0;   // where HDF5's addresses start (after a user block)
    size_t addressBytes = 8, lengthBytes = 8;
};
RawFile rawFile(hid_t object, const QString &whatText);

// HDF5 1.10 decodes the datatype, dataspace and attribute messages of an object
// header trusting the lengths they hold, so a damaged one makes it read outside
// its buffers (opening a dataset; every attribute call: lookups, listing,
// opening). FormatError unless every such message of the object's header holds,
// within its own size, what it claims (header.cpp). Files made by File::create
// are not checked.
// The header of the object h, once per handle, before its attributes are used.
void checkAttributeMessages(const Handle &h);
// The chunks of the object header a hard link below group leads to, before HDF5
// loads it: each must lie inside the file, which HDF5 does not check before it
// allocates a buffer of a chunk's stated size (a damaged size asks for petabytes).
// Files opened read-only only (the stores being read).
void checkLinkedHeader(const Handle &group, std::uint64_t address, const QString &whatText);
// The header of the object at path below group, before it is opened; true when
// it was checked.
bool checkObjectHeader(const Handle &group, const QByteArray &path, const QString &whatText);

// I/O of 1-D Blosc datasets on several threads (blosc.cpp): whole writes,
// reads of any range. False when the dataset does not qualify and HDF5's own
// path must do it.
bool bloscWrite(const Handle &h, DType memory, const void *data, std::uint64_t count);
// Reads run the decompression with lock (the caller's) released.
bool bloscRead(const Handle &h, DType memory, void *out, std::uint64_t start, std::uint64_t count,
               std::unique_lock<std::recursive_mutex> &lock);

// The deferred ranges of the file created under path on this thread, or null
// when no DeferredWrites of that name lives (h5.cpp).
std::vector<DeferredWrites::Range> *deferredRanges(const QString &path);
// A whole write of a contiguous dataset whose stored type is the memory type
// mem into a file whose writes are deferred: HDF5 writes the first part, which
// allocates the storage, and the rest is listed as deferred. False when the
// dataset or its file does not qualify and HDF5 must write it all.
bool deferWrite(const Handle &h, hid_t mem, const void *data, std::uint64_t count);
// Before any write of a dataset whose bytes are deferred: a whole write drops
// them (it replaces them all), another one writes them in first.
void settleDeferred(const Handle &h, bool whole);

// Whole reads of contiguous datasets whose stored type is the memory type mem,
// straight from the bytes of the file (dataset.cpp): copied out of a file image
// or read from a file opened read-only, on several threads. False when the
// dataset or its file does not qualify and HDF5's own path must do it;
// FormatError when the dataset's bytes lie outside the file. The copy out of a
// file image runs with lock (the caller's) released for its time; the bytes
// are held by the handle's file.
bool directRead(const Handle &h, hid_t mem, void *out, std::uint64_t count, std::unique_lock<std::recursive_mutex> &lock);
// The POSIX descriptor through which HDF5 holds the handle's file, when it holds
// it read-only with its POSIX driver (its caches then hold no bytes newer than
// the file's); else -1. Valid while the file is open.
int readOnlyDescriptor(const Handle &h);

// The handle, checked: IOError when empty, FormatError when its file is
// damaged. Also makes its file the one a failure of this thread is charged to.
std::shared_ptr<Handle> valid(const std::shared_ptr<Handle> &h, const char *what);
// No file to charge failures to (opening and creating files).
void noCurrentFile();

} // namespace velmora::h5::detail
