// Files, groups, the library lock, error reporting and the type mapping.
#include "h5/h5detail.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/meminfo.h"
#include "core/pyformat.h"

#include <blosc_filter.h>
#include <hdf5.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <set>

#include <sys/stat.h>
#include <unistd.h>

VELMORA_LOGGER("velmora.h5")

namespace velmora::h5 {

namespace detail {

namespace {

bool g_bloscRegistered = false;
// Set once HDF5 holds an object it must not be asked to close again: a damaged
// file (see FileRef), or an object whose closing failed. HDF5 1.10 frees such an
// object while keeping its id, and its shutdown would close that id again.
std::atomic<bool> g_leaveLibraryOpen{false};
std::set<std::pair<std::uint64_t, std::uint64_t>> g_damagedFiles;   // device, inode; under the lock

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const QString &path)
{
    struct stat st;
    const QByteArray bytes = QFile::encodeName(path);
    if (::stat(bytes.constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
}
// The file a failure of this thread is charged to; weak, so that a file image
// is not held beyond its last handle.
thread_local std::weak_ptr<const FileRef> t_currentFile;

// File images that HDF5 may still read: those of files found damaged (HDF5
// keeps them open, see FileRef) and of opens that failed. Under the lock; never
// released.
std::vector<std::shared_ptr<const void>> g_keptImages;

// The mounted images of this thread (MountedImage), the latest last.
struct Mount {
    std::uint64_t serial;
    QString name;
    const void *data;
    std::size_t size;
    std::shared_ptr<const void> keepAlive;
};
thread_local std::vector<Mount> t_mounts;
std::atomic<std::uint64_t> g_mountSerial{0};

// The deferred writes of this thread (DeferredWrites), the latest last.
struct Deferral {
    std::uint64_t serial;
    QString name;
    std::vector<DeferredWrites::Range> *ranges;
};
thread_local std::vector<Deferral> t_deferrals;

// HDF5 closes every open file at exit; a damaged one, or one whose closing
// failed, must stay untouched, so the shutdown is skipped once there is one.
void closeLibraryAtExit()
{
    if (!g_leaveLibraryOpen)
        H5close();
}

// Errors that mean HDF5 could not make sense of the file's metadata.
bool stackShowsDamage();

void initLibrary()
{
    H5dont_atexit();
    H5open();
    std::atexit(closeLibraryAtExit);
    // Errors are reported through exceptions; HDF5 must not print its stack.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    g_bloscRegistered = register_blosc(nullptr, nullptr) >= 0 && H5Zfilter_avail(FILTER_BLOSC) > 0;
    H5Eclear2(H5E_DEFAULT);
    registerReferenceConversion();
    if (!g_bloscRegistered)
        qCWarning(logger) << "the Blosc filter could not be registered with HDF5";
}

struct StackEntry {
    QString desc;
    hid_t minor;
};

herr_t collectEntry(unsigned, const H5E_error2_t *err, void *data)
{
    auto *entries = static_cast<std::vector<StackEntry> *>(data);
    QString desc = err->desc ? QString::fromUtf8(err->desc) : QString();
    if (desc.isEmpty()) {
        char buf[256] = {0};
        if (H5Eget_msg(err->min_num, nullptr, buf, sizeof buf) > 0)
            desc = QString::fromUtf8(buf);
    }
    entries->push_back({desc, err->min_num});
    return 0;
}

std::vector<StackEntry> stackEntries()
{
    std::vector<StackEntry> entries;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, collectEntry, &entries);
    return entries;
}

bool stackShowsDamage()
{
    for (const StackEntry &e : stackEntries())
        if (e.minor == H5E_CANTDECODE || e.minor == H5E_BADMESG || e.minor == H5E_CANTLOAD)
            return true;
    return false;
}

} // namespace

std::unique_lock<std::recursive_mutex> lockLibrary()
{
    static std::recursive_mutex mutex;
    static std::once_flag once;
    std::unique_lock<std::recursive_mutex> lock(mutex);
    std::call_once(once, initLibrary);
    // A thread-safe build of HDF5 keeps one error stack, with printing on,
    // per thread.
    static thread_local bool quiet = false;
    if (!quiet) {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        quiet = true;
    }
    return lock;
}

FileRef::FileRef(QString p) : path(std::move(p)), shown(path)
{
    if (const auto id = fileIdentity(path)) {
        device = id->first;
        inode = id->second;
    }
}

FileRef::FileRef(QString p, const void *data, std::size_t size, std::shared_ptr<const void> imageBytes)
    : path(std::move(p)), shown(path), isImage(true), imageData(data), imageSize(size), image(std::move(imageBytes))
{
}

Handle::~Handle()
{
    if (id < 0 || (file && file->damaged))
        return;
    auto lock = lockLibrary();
    herr_t r = 0;
    switch (H5Iget_type(id)) {
    case H5I_FILE: r = H5Fclose(id); break;
    case H5I_GROUP: r = H5Gclose(id); break;
    case H5I_DATASET: r = H5Dclose(id); break;
    default: r = H5Oclose(id); break;
    }
    if (r < 0) {
        // HDF5 has freed the object but kept its id (a flush on the way failed:
        // a full disk, the file-size limit): the id is abandoned.
        g_leaveLibraryOpen = true;
        const QString detail = takeErrorDetail();
        qCWarning(logger).noquote() << "closing" << path << "of" << (file ? file->path : QString())
                                    << "failed:" << detail;
    }
}

void checkNoNul(const QString &text, const QString &whereText, qsizetype index)
{
    if (!text.contains(QChar(0)))
        return;
    const QString which = index < 0 ? QStringLiteral("the text %1").arg(pyQuote(text))
                                    : QStringLiteral("text %1 (%2)").arg(index).arg(pyQuote(text));
    throw ValueError(QStringLiteral("cannot write %1: %2 holds a NUL character, which an HDF5 text cannot keep")
                         .arg(whereText, which));
}

QString where(const Handle &h, const QString &child)
{
    const QString node = child.isEmpty() ? h.path : joinPath(h.path, child);
    return QStringLiteral("\"%1\" in \"%2\"").arg(node, h.file ? h.file->shown : QString());
}

QString joinPath(const QString &base, const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    if (path.isEmpty() || path == QLatin1String("."))
        return base;
    return base.endsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

namespace {
// The file driver's failures of a system call read "file write failed: time = ...,
// filename = '...', file descriptor = 7, errno = 28, error message = 'No space left
// on device', buf = ..., ...": what failed and the system's words are kept.
QString plainSystemFailure(const QString &desc)
{
    static const QRegularExpression pattern(QStringLiteral("^([^:]*): time = .*, errno = \\d+, error message = '([^']*)'"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(desc);
    return match.hasMatch() ? match.captured(1) + QStringLiteral(": ") + match.captured(2) : desc;
}
} // namespace

QString takeErrorDetail()
{
    const std::vector<StackEntry> entries = stackEntries();
    H5Eclear2(H5E_DEFAULT);
    // The innermost entry says what went wrong ("object 'x' doesn't exist",
    // "truncated file: eof = ..."); the outer ones only repeat the call chain.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!it->desc.isEmpty())
            return plainSystemFailure(it->desc);
    return {};
}

hid_t innermostMinor()
{
    const std::vector<StackEntry> entries = stackEntries();
    return entries.empty() ? -1 : entries.back().minor;
}

void raise(Kind kind, const QString &message, int systemError)
{
    const std::shared_ptr<const FileRef> current = t_currentFile.lock();
    if (current && stackShowsDamage()) {
        current->damaged = true;
        g_leaveLibraryOpen = true;
        if (current->isImage)
            g_keptImages.push_back(current->image);
        else
            g_damagedFiles.emplace(current->device, current->inode);
        kind = Kind::Format;
    }
    QString detail = takeErrorDetail();
    if (detail.isEmpty() && systemError != 0)
        detail = QString::fromLocal8Bit(std::strerror(systemError));
    const QString text = detail.isEmpty() ? message : message + QStringLiteral(": ") + detail;
    switch (kind) {
    case Kind::Format: throw FormatError(text);
    case Kind::Value: throw ValueError(text);
    case Kind::Index: throw IndexError(text);
    case Kind::IO: break;
    }
    throw IOError(text);
}

QByteArray nameBytes(const QString &name, const char *what)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        throw ValueError(QStringLiteral("invalid %1 name \"%2\"").arg(QLatin1String(what), name));
    return name.toUtf8();
}

void checkAllocation(double bytes, const QString &whatText)
{
    static const double limit = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    // Large allocations are also held against what is free now: a damaged shape
    // that would take all the memory left must not get the program killed.
    constexpr double large = double(std::uint64_t(1) << 30);
    const double available = bytes > large ? availableMemory() : -1;
    if (bytes > limit || (available >= 0 && bytes > available))
        throw IOError(QStringLiteral("cannot read %1: %2 bytes do not fit in memory")
                          .arg(whatText, QString::number(bytes, 'g', 4)));
}

PlistId fittedTransfer(std::uint64_t n, size_t elementBytes)
{
    constexpr std::uint64_t kDefault = std::uint64_t(1) << 20;   // HDF5's own size
    const std::uint64_t want = std::clamp<std::uint64_t>(n * std::max<size_t>(elementBytes, 16), 4096, kDefault);
    PlistId dxpl(H5Pcreate(H5P_DATASET_XFER));
    if (dxpl.valid() && want < kDefault)
        H5Pset_buffer(dxpl, size_t(want), nullptr, nullptr);
    return dxpl;
}

QStringList readStrings(hid_t object, hid_t type, hid_t space, size_t n,
                        const std::function<herr_t(hid_t, void *)> &read, const QString &whatText)
{
    QStringList out;
    if (n == 0)
        return out;
    // Each text also becomes a QString of its own in the list.
    constexpr double perText = sizeof(QString) + 32;
    TypeId mem(H5Tcopy(type));
    if (H5Tis_variable_str(type) > 0) {
        checkAllocation(double(n) * (sizeof(char *) + perText), whatText);
        // A text's characters are single bytes. HDF5 takes their size from the file
        // and sizes its conversion buffer by it: a damaged size asks for gigabytes.
        TypeId chars(H5Tget_super(type));
        if (!chars.valid() || H5Tget_size(chars) != 1)
            raise(Kind::Format, QStringLiteral("cannot read %1: the file is damaged (its characters are not single bytes)")
                                    .arg(whatText));
        checkVarTextHeap(object, n, read, whatText);
        std::vector<char *> ptrs(n, nullptr);
        if (read(mem, ptrs.data()) < 0)
            raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
        out.reserve(qsizetype(n));
        for (char *p : ptrs)
            out << (p ? QString::fromUtf8(p) : QString());
        H5Dvlen_reclaim(mem, space, H5P_DEFAULT, ptrs.data());
        return out;
    }
    const size_t width = H5Tget_size(type);
    if (width == 0)
        raise(Kind::Format, QStringLiteral("cannot read %1: texts of no width").arg(whatText));
    checkAllocation(double(n) * (double(width) + perText), whatText);
    std::vector<char> buf(n * width);
    if (read(mem, buf.data()) < 0)
        raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
    const bool spacePad = H5Tget_strpad(type) == H5T_STR_SPACEPAD;
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const char *p = buf.data() + i * width;
        size_t len = strnlen(p, width);
        if (spacePad)
            while (len > 0 && p[len - 1] == ' ')
                --len;
        out << QString::fromUtf8(p, qsizetype(len));
    }
    return out;
}

std::shared_ptr<Handle> valid(const std::shared_ptr<Handle> &h, const char *what)
{
    if (!h)
        throw IOError(QStringLiteral("no %1 (the handle is empty)").arg(QLatin1String(what)));
    if (h->file && h->file->damaged)
        throw FormatError(QStringLiteral("cannot use %1: the file is damaged (an earlier read failed)").arg(where(*h)));
    t_currentFile = h->file;
    return h;
}

void noCurrentFile() { t_currentFile.reset(); }

// ---- types ------------------------------------------------------------------

TypeId boolType(hid_t base)
{
    TypeId t(H5Tenum_create(base));
    signed char v = 0;
    H5Tenum_insert(t, "FALSE", &v);
    v = 1;
    H5Tenum_insert(t, "TRUE", &v);
    return t;
}

namespace {
hid_t stdType(DType t)
{
    switch (t) {
    case DType::Float32: return H5T_IEEE_F32LE;
    case DType::Float64: return H5T_IEEE_F64LE;
    case DType::Int8: return H5T_STD_I8LE;
    case DType::Int16: return H5T_STD_I16LE;
    case DType::Int32: return H5T_STD_I32LE;
    case DType::Int64: return H5T_STD_I64LE;
    case DType::UInt8: return H5T_STD_U8LE;
    case DType::UInt16: return H5T_STD_U16LE;
    case DType::UInt32: return H5T_STD_U32LE;
    case DType::UInt64: return H5T_STD_U64LE;
    default: return -1;
    }
}
hid_t nativeType(DType t)
{
    switch (t) {
    case DType::Float32: return H5T_NATIVE_FLOAT;
    case DType::Float64: return H5T_NATIVE_DOUBLE;
    case DType::Int8: return H5T_NATIVE_INT8;
    case DType::Int16: return H5T_NATIVE_INT16;
    case DType::Int32: return H5T_NATIVE_INT32;
    case DType::Int64: return H5T_NATIVE_INT64;
    case DType::UInt8: return H5T_NATIVE_UINT8;
    case DType::UInt16: return H5T_NATIVE_UINT16;
    case DType::UInt32: return H5T_NATIVE_UINT32;
    case DType::UInt64: return H5T_NATIVE_UINT64;
    default: return -1;
    }
}
} // namespace

TypeId fileType(DType t)
{
    if (t == DType::Bool)
        return boolType(H5T_STD_I8LE);
    const hid_t s = stdType(t);
    if (s < 0)
        throw ValueError(QStringLiteral("%1 is not a number type").arg(QLatin1String(dtypeName(t))));
    return TypeId(H5Tcopy(s));
}

TypeId memType(DType t)
{
    if (t == DType::Bool)
        return boolType(H5T_NATIVE_INT8);
    const hid_t s = nativeType(t);
    if (s < 0)
        throw ValueError(QStringLiteral("%1 is not a number type").arg(QLatin1String(dtypeName(t))));
    return TypeId(H5Tcopy(s));
}

TypeId varTextType(bool marked)
{
    TypeId t(H5Tcopy(H5T_C_S1));
    H5Tset_size(t, H5T_VARIABLE);
    H5Tset_cset(t, H5T_CSET_UTF8);
    H5Tset_strpad(t, marked ? H5T_STR_NULLPAD : H5T_STR_NULLTERM);
    return t;
}

namespace {
// Whether a stored type is the standard little- or big-endian form of t: a
// type with odd precision or bit offsets (or a damaged type message) is not
// one of ours, and HDF5's conversions of such types are not to be trusted.
bool isStandard(hid_t type, DType t)
{
    static const struct {
        DType t;
        hid_t (*le)();
        hid_t (*be)();
    } forms[] = {
        {DType::Float32, [] { return H5T_IEEE_F32LE; }, [] { return H5T_IEEE_F32BE; }},
        {DType::Float64, [] { return H5T_IEEE_F64LE; }, [] { return H5T_IEEE_F64BE; }},
        {DType::Int8, [] { return H5T_STD_I8LE; }, [] { return H5T_STD_I8BE; }},
        {DType::Int16, [] { return H5T_STD_I16LE; }, [] { return H5T_STD_I16BE; }},
        {DType::Int32, [] { return H5T_STD_I32LE; }, [] { return H5T_STD_I32BE; }},
        {DType::Int64, [] { return H5T_STD_I64LE; }, [] { return H5T_STD_I64BE; }},
        {DType::UInt8, [] { return H5T_STD_U8LE; }, [] { return H5T_STD_U8BE; }},
        {DType::UInt16, [] { return H5T_STD_U16LE; }, [] { return H5T_STD_U16BE; }},
        {DType::UInt32, [] { return H5T_STD_U32LE; }, [] { return H5T_STD_U32BE; }},
        {DType::UInt64, [] { return H5T_STD_U64LE; }, [] { return H5T_STD_U64BE; }},
    };
    for (const auto &f : forms)
        if (f.t == t)
            return H5Tequal(type, f.le()) > 0 || H5Tequal(type, f.be()) > 0;
    return false;
}
} // namespace

DType classify(hid_t type)
{
    const size_t size = H5Tget_size(type);
    switch (H5Tget_class(type)) {
    case H5T_FLOAT: {
        const DType t = size == 4 ? DType::Float32 : size == 8 ? DType::Float64 : DType::Other;
        return t != DType::Other && isStandard(type, t) ? t : DType::Other;
    }
    case H5T_INTEGER: {
        const bool isSigned = H5Tget_sign(type) == H5T_SGN_2;
        DType t = DType::Other;
        switch (size) {
        case 1: t = isSigned ? DType::Int8 : DType::UInt8; break;
        case 2: t = isSigned ? DType::Int16 : DType::UInt16; break;
        case 4: t = isSigned ? DType::Int32 : DType::UInt32; break;
        case 8: t = isSigned ? DType::Int64 : DType::UInt64; break;
        default: break;
        }
        return t != DType::Other && isStandard(type, t) ? t : DType::Other;
    }
    case H5T_BITFIELD:
        // PyTables writes booleans as an 8-bit bitfield.
        return H5Tequal(type, H5T_STD_B8LE) > 0 || H5Tequal(type, H5T_STD_B8BE) > 0 ? DType::Bool : DType::Other;
    case H5T_ENUM: {
        // h5py's booleans: an enum of FALSE = 0 and TRUE = 1.
        if (size != 1 || H5Tget_nmembers(type) != 2)
            return DType::Other;
        TypeId base(H5Tget_super(type));
        if (!isStandard(base, DType::Int8) && !isStandard(base, DType::UInt8))
            return DType::Other;
        TypeId nat(H5Tget_native_type(type, H5T_DIR_ASCEND));
        for (int i = 0; i < 2; ++i) {
            char *name = H5Tget_member_name(nat, unsigned(i));
            signed char value = -1;
            H5Tget_member_value(nat, unsigned(i), &value);
            const bool ok = name && ((std::strcmp(name, "FALSE") == 0 && value == 0)
                                     || (std::strcmp(name, "TRUE") == 0 && value == 1));
            H5free_memory(name);
            if (!ok)
                return DType::Other;
        }
        return DType::Bool;
    }
    case H5T_STRING:
        return H5Tis_variable_str(type) > 0 ? DType::VarText : DType::Text;
    default:
        return DType::Other;
    }
}

} // namespace detail

using namespace detail;

// ---- public helpers ---------------------------------------------------------

const char *dtypeName(DType t)
{
    switch (t) {
    case DType::Float32: return "float32";
    case DType::Float64: return "float64";
    case DType::Int8: return "int8";
    case DType::Int16: return "int16";
    case DType::Int32: return "int32";
    case DType::Int64: return "int64";
    case DType::UInt8: return "uint8";
    case DType::UInt16: return "uint16";
    case DType::UInt32: return "uint32";
    case DType::UInt64: return "uint64";
    case DType::Bool: return "bool";
    case DType::Text: return "text";
    case DType::VarText: return "vartext";
    case DType::Other: return "other";
    }
    return "other";
}

bool isNumeric(DType t)
{
    return t != DType::Bool && t != DType::Text && t != DType::VarText && t != DType::Other;
}

Filters Filters::blosc(int level, bool shuffle, BloscCompressor compressor)
{
    Filters f;
    f.codec = Codec::Blosc;
    f.level = std::clamp(level, 0, 9);
    f.shuffle = shuffle;
    f.compressor = compressor;
    return f;
}

Filters Filters::deflate(int level, bool shuffle)
{
    Filters f;
    f.codec = Codec::Deflate;
    f.level = std::clamp(level, 0, 9);
    f.shuffle = shuffle;
    return f;
}

Storage Storage::chunked(std::optional<Filters> filters, Shape chunks)
{
    Storage s;
    s.layout = Layout::Chunked;
    s.filters = std::move(filters);
    s.chunks = std::move(chunks);
    return s;
}

bool registerBlosc()
{
    auto lock = lockLibrary();
    if (!g_bloscRegistered) {
        g_bloscRegistered = register_blosc(nullptr, nullptr) >= 0 && H5Zfilter_avail(FILTER_BLOSC) > 0;
        H5Eclear2(H5E_DEFAULT);
    }
    return g_bloscRegistered;
}

bool filterAvailable(Filters::Codec codec)
{
    auto lock = lockLibrary();
    switch (codec) {
    case Filters::Codec::None: return true;
    case Filters::Codec::Blosc: return H5Zfilter_avail(FILTER_BLOSC) > 0;
    case Filters::Codec::Deflate: return H5Zfilter_avail(H5Z_FILTER_DEFLATE) > 0;
    }
    return false;
}

// ---- File -------------------------------------------------------------------

namespace {

PlistId fileAccess()
{
    PlistId fapl(H5Pcreate(H5P_FILE_ACCESS));
    // The 1.8 file format: checksummed metadata and attributes larger than
    // 64 KiB; every HDF5 since 1.8 (h5py, PyTables) reads it.
    H5Pset_libver_bounds(fapl, H5F_LIBVER_V18, H5F_LIBVER_V18);
    return fapl;
}

// A file with the HDF5 signature that fails to open is damaged, unless the
// innermost error says it could not be opened or locked at all.
Kind openFailureKind()
{
    const hid_t minor = innermostMinor();
    if (minor == H5E_CANTLOCKFILE || minor == H5E_FILEOPEN || minor == H5E_CANTOPENFILE)
        return Kind::IO;
    return Kind::Format;
}

} // namespace

File File::create(const QString &path, const QString &shownAs)
{
    const QString shown = shownAs.isEmpty() ? path : shownAs;
    auto lock = lockLibrary();
    noCurrentFile();
    const QByteArray bytes = QFile::encodeName(path);
    // A damaged file still held by HDF5 is unlinked first, so that the new
    // file is a new one to HDF5 as well.
    const auto identity = fileIdentity(path);
    if (identity && g_damagedFiles.count(*identity) && !QFile::remove(path))
        throw IOError(QStringLiteral("cannot create \"%1\": the damaged file there cannot be removed").arg(shown));
    PlistId fapl = fileAccess();
    const hid_t id = H5Fcreate(bytes.constData(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot create \"%1\"").arg(shown));
    auto ref = std::make_shared<FileRef>(path);
    ref->shown = shown;
    ref->created = true;
    File f;
    f.h_ = std::make_shared<Handle>(id, std::move(ref), QStringLiteral("/"));
    f.writable_ = true;
    return f;
}

File File::open(const QString &path, Mode mode)
{
    for (auto it = t_mounts.rbegin(); it != t_mounts.rend(); ++it) {
        if (it->name != path)
            continue;
        if (mode == Mode::ReadWrite)
            throw IOError(QStringLiteral("cannot open \"%1\" for writing: it is held in memory").arg(path));
        return openImage(it->data, it->size, it->keepAlive, path);
    }
    auto lock = lockLibrary();
    noCurrentFile();
    const QFileInfo info(path);
    if (!info.exists())
        throw IOError(QStringLiteral("cannot open \"%1\": no such file").arg(path));
    if (info.isDir())
        throw IOError(QStringLiteral("cannot open \"%1\": it is a folder").arg(path));
    const auto identity = fileIdentity(path);
    if (identity && g_damagedFiles.count(*identity))
        throw FormatError(QStringLiteral("cannot open \"%1\": the file was found damaged earlier; "
                                         "the program must be restarted to read it again").arg(path));
    const QByteArray bytes = QFile::encodeName(path);
    const htri_t isHdf5 = H5Fis_hdf5(bytes.constData());
    if (isHdf5 < 0)
        raise(Kind::IO, QStringLiteral("cannot open \"%1\"").arg(path));
    if (isHdf5 == 0) {
        H5Eclear2(H5E_DEFAULT);
        throw FormatError(QStringLiteral("\"%1\" is not an HDF5 file").arg(path));
    }
    // No format bounds: files of every HDF5 version open (a bound below the
    // file's own format would refuse it).
    const hid_t id = H5Fopen(bytes.constData(), mode == Mode::ReadWrite ? H5F_ACC_RDWR : H5F_ACC_RDONLY, H5P_DEFAULT);
    if (id < 0) {
        const Kind kind = openFailureKind();
        raise(kind, kind == Kind::Format
                        ? QStringLiteral("cannot open \"%1\": the file is damaged or truncated").arg(path)
                        : QStringLiteral("cannot open \"%1\"").arg(path));
    }
    auto ref = std::make_shared<FileRef>(path);
    ref->readOnly = mode == Mode::ReadOnly;
    File f;
    f.h_ = std::make_shared<Handle>(id, std::move(ref), QStringLiteral("/"));
    f.writable_ = mode == Mode::ReadWrite;
    return f;
}

namespace {

// The HDF5 signature at offset 0, 512, 1024, 2048, ... (after a user block).
bool hasSignature(const void *data, std::size_t size)
{
    static const char signature[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
    const auto *bytes = static_cast<const char *>(data);
    for (std::size_t at = 0; at < size && size - at >= sizeof signature; at = at == 0 ? 512 : 2 * at)
        if (std::memcmp(bytes + at, signature, sizeof signature) == 0)
            return true;
    return false;
}

// A file image that HDF5's core driver reads in place: the callbacks hand out the
// caller's bytes and never copy, grow or release them. Their data goes with the
// last of HDF5's copies of it (the property list's, the open file's). HDF5's
// high-level H5LTopen_file_image keeps a reference of its own to such data and
// never gives it up, leaking it with every open.
struct ImageBytes {
    const void *data;
    std::size_t size;
    int refs = 1;
};

void *imageMalloc(size_t size, H5FD_file_image_op_t op, void *udata)
{
    const auto *image = static_cast<const ImageBytes *>(udata);
    const bool sharing = op == H5FD_FILE_IMAGE_OP_PROPERTY_LIST_SET || op == H5FD_FILE_IMAGE_OP_PROPERTY_LIST_COPY
                         || op == H5FD_FILE_IMAGE_OP_FILE_OPEN;
    return sharing && size == image->size ? const_cast<void *>(image->data) : nullptr;
}
void *imageMemcpy(void *dest, const void *src, size_t, H5FD_file_image_op_t, void *) { return dest == src ? dest : nullptr; }
void *imageRealloc(void *, size_t, H5FD_file_image_op_t, void *) { return nullptr; }
herr_t imageFree(void *, H5FD_file_image_op_t, void *) { return 0; }
void *imageDataCopy(void *udata)
{
    ++static_cast<ImageBytes *>(udata)->refs;
    return udata;
}
herr_t imageDataFree(void *udata)
{
    auto *image = static_cast<ImageBytes *>(udata);
    if (--image->refs == 0)
        delete image;
    return 0;
}

// HDF5's id of the image opened read-only, or a negative one.
hid_t openImageFile(const void *data, std::size_t size)
{
    PlistId fapl(H5Pcreate(H5P_FILE_ACCESS));
    if (!fapl.valid() || H5Pset_fapl_core(fapl, std::max<std::size_t>(size, 65536), false) < 0)
        return -1;
    auto *image = new ImageBytes{data, size};
    H5FD_file_image_callbacks_t callbacks = {imageMalloc, imageMemcpy, imageRealloc, imageFree,
                                             imageDataCopy, imageDataFree, image};
    const bool set = H5Pset_file_image_callbacks(fapl, &callbacks) >= 0;
    imageDataFree(image);   // the property list holds its own reference now
    if (!set || H5Pset_file_image(fapl, const_cast<void *>(data), size) < 0)
        return -1;
    // Each open gets a name of its own inside HDF5, so no two opens share one
    // file (and none a damaged one left open).
    static std::atomic<std::uint64_t> serial{0};
    const QByteArray name = "velmora_file_image_" + QByteArray::number(++serial);
    return H5Fopen(name.constData(), H5F_ACC_RDONLY, fapl);
}

} // namespace

File File::openImage(const void *data, std::size_t size, std::shared_ptr<const void> keepAlive, const QString &name)
{
    auto lock = lockLibrary();
    noCurrentFile();
    if (!data || !hasSignature(data, size))
        throw FormatError(QStringLiteral("\"%1\" is not an HDF5 file").arg(name));
    // Read-only, neither copied nor released by HDF5.
    const hid_t id = openImageFile(data, size);
    if (id < 0) {
        g_keptImages.push_back(keepAlive);
        raise(Kind::Format, QStringLiteral("cannot open \"%1\": the file is damaged or truncated").arg(name));
    }
    auto ref = std::make_shared<FileRef>(name, data, size, std::move(keepAlive));
    ref->readOnly = true;
    File f;
    f.h_ = std::make_shared<Handle>(id, std::move(ref), QStringLiteral("/"));
    f.writable_ = false;
    return f;
}

std::vector<DeferredWrites::Range> *detail::deferredRanges(const QString &path)
{
    for (auto it = t_deferrals.rbegin(); it != t_deferrals.rend(); ++it)
        if (it->name == path)
            return it->ranges;
    return nullptr;
}

DeferredWrites::DeferredWrites(const QString &name) : serial_(++g_mountSerial)
{
    t_deferrals.push_back({serial_, name, &ranges_});
}

DeferredWrites::~DeferredWrites()
{
    for (auto it = t_deferrals.begin(); it != t_deferrals.end(); ++it) {
        if (it->serial == serial_) {
            t_deferrals.erase(it);
            return;
        }
    }
}

MountedImage::MountedImage(const QString &name, const void *data, std::size_t size,
                           std::shared_ptr<const void> keepAlive)
    : serial_(++g_mountSerial)
{
    t_mounts.push_back({serial_, name, data, size, std::move(keepAlive)});
}

MountedImage::~MountedImage()
{
    for (auto it = t_mounts.begin(); it != t_mounts.end(); ++it) {
        if (it->serial == serial_) {
            t_mounts.erase(it);
            return;
        }
    }
}

File &File::operator=(File &&o) noexcept
{
    if (this != &o) {
        h_ = std::move(o.h_);
        writable_ = o.writable_;
    }
    return *this;
}

File::~File() = default;   // the handle closes the file

QString File::path() const { return h_ ? h_->file->path : QString(); }

bool File::isWritable() const { return h_ && writable_; }

Group File::root() const
{
    auto h = valid(h_, "file");
    auto lock = lockLibrary();
    const hid_t id = H5Gopen2(h->id, "/", H5P_DEFAULT);
    if (id < 0)
        raise(Kind::Format, QStringLiteral("cannot open the root group of \"%1\"").arg(h->file->shown));
    return Group(std::make_shared<Handle>(id, h->file, QStringLiteral("/")));
}

Attributes File::attrs() const { return root().attrs(); }

void File::flush() const
{
    auto h = valid(h_, "file");
    auto lock = lockLibrary();
    if (H5Fflush(h->id, H5F_SCOPE_GLOBAL) < 0)
        raise(Kind::IO, QStringLiteral("cannot flush \"%1\"").arg(h->file->shown));
}

void File::close()
{
    if (!h_)
        return;
    auto lock = lockLibrary();
    if (h_->file->damaged) {
        h_.reset();   // left open: see FileRef
        return;
    }
    const std::shared_ptr<const FileRef> file = h_->file;   // held through the close, for raise()
    t_currentFile = file;
    const hid_t id = std::exchange(h_->id, -1);
    const QString path = file->shown;
    h_.reset();
    // HDF5 puts off the close, and the writes it makes, while another object of the
    // file is open (a group or an attribute set the writer still holds), and a failure
    // then comes only where that object goes, which cannot raise: a store left cut by
    // a full disk was taken for written. So everything is written now.
    if (H5Fflush(id, H5F_SCOPE_LOCAL) < 0) {
        std::exception_ptr failure;
        try {
            raise(Kind::IO, QStringLiteral("cannot close \"%1\"").arg(path));
        } catch (...) {
            failure = std::current_exception();
        }
        if (H5Fclose(id) < 0) {
            g_leaveLibraryOpen = true;
            H5Eclear2(H5E_DEFAULT);
        }
        std::rethrow_exception(failure);
    }
    if (H5Fclose(id) < 0) {
        // The file is gone for HDF5 but its id stays behind: abandoned (see
        // Handle::~Handle).
        g_leaveLibraryOpen = true;
        raise(Kind::IO, QStringLiteral("cannot close \"%1\"").arg(path));
    }
}

// ---- Group ------------------------------------------------------------------

namespace {

QStringList components(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

PlistId linkCreation()
{
    PlistId lcpl(H5Pcreate(H5P_LINK_CREATE));
    H5Pset_char_encoding(lcpl, H5T_CSET_UTF8);
    return lcpl;
}

// The kind of what a link leads to, without following external links (a file
// must not open other files behind its reader's back). Missing: nullopt. A
// link or object HDF5 cannot read is a FormatError.
std::optional<NodeKind> linkTarget(const Handle &h, const QByteArray &path)
{
    auto unreadable = [&] {
        raise(Kind::Format, QStringLiteral("cannot read the node %1").arg(where(h, QString::fromUtf8(path))));
    };
    const htri_t exists = H5Lexists(h.id, path.constData(), H5P_DEFAULT);
    if (exists < 0)
        unreadable();
    if (exists == 0)
        return std::nullopt;
    H5L_info_t linfo;
    if (H5Lget_info(h.id, path.constData(), &linfo, H5P_DEFAULT) < 0)
        unreadable();
    if (linfo.type != H5L_TYPE_HARD && linfo.type != H5L_TYPE_SOFT)
        return NodeKind::Other;
    const bool soft = linfo.type == H5L_TYPE_SOFT;
    if (!soft)
        checkLinkedHeader(h, linfo.u.address, QStringLiteral("the node %1").arg(where(h, QString::fromUtf8(path))));
    const htri_t target = H5Oexists_by_name(h.id, path.constData(), H5P_DEFAULT);
    if (target < 0 && !soft)
        unreadable();
    if (target <= 0) {
        // A soft link leading nowhere.
        H5Eclear2(H5E_DEFAULT);
        return soft ? std::optional<NodeKind>(NodeKind::Other) : std::nullopt;
    }
    H5O_info_t oinfo;
    if (H5Oget_info_by_name2(h.id, path.constData(), &oinfo, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
        unreadable();
    switch (oinfo.type) {
    case H5O_TYPE_GROUP: return NodeKind::Group;
    case H5O_TYPE_DATASET: return NodeKind::Dataset;
    default: return NodeKind::Other;
    }
}

// Walks a path component by component; nullopt when some part is missing or
// an inner part is not a group.
std::optional<NodeKind> resolve(const Handle &h, const QString &path)
{
    const QStringList parts = components(path);
    if (parts.isEmpty())
        return NodeKind::Group;   // "/" or "": the group itself (or the root)
    QString prefix = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        prefix += parts[i];
        const std::optional<NodeKind> k = linkTarget(h, prefix.toUtf8());
        if (!k)
            return std::nullopt;
        if (i + 1 < parts.size() && *k != NodeKind::Group)
            return std::nullopt;
        if (i + 1 == parts.size())
            return k;
        prefix += QLatin1Char('/');
    }
    return std::nullopt;
}

const char *kindText(NodeKind k)
{
    switch (k) {
    case NodeKind::Group: return "a group";
    case NodeKind::Dataset: return "a dataset";
    case NodeKind::Other: return "neither group nor dataset";
    }
    return "";
}

void checkChildName(const QString &name, const char *what)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        throw ValueError(QStringLiteral("invalid %1 name \"%2\": a name is one path component, not empty, "
                                        "\".\" or holding \"/\"")
                             .arg(QLatin1String(what), name));
}

struct ChildList {
    std::vector<QByteArray> names;
};

herr_t collectChild(hid_t, const char *name, const H5L_info_t *, void *data)
{
    static_cast<ChildList *>(data)->names.emplace_back(name);
    return 0;
}

std::uint64_t productOf(const Shape &s)
{
    std::uint64_t n = 1;
    for (std::uint64_t d : s)
        n *= d;
    return n;
}

// Chunks of about targetBytes: the trailing dimensions are kept whole as long
// as they fit, the leading ones are cut.
Shape chooseChunks(const Shape &shape, size_t elementBytes)
{
    constexpr std::uint64_t targetBytes = 1u << 20;
    Shape chunks(shape.size());
    std::uint64_t bytes = elementBytes;
    for (size_t i = shape.size(); i-- > 0;) {
        const std::uint64_t dim = std::max<std::uint64_t>(shape[i], 1);
        const std::uint64_t room = std::max<std::uint64_t>(targetBytes / bytes, 1);
        chunks[i] = std::min(dim, room);
        bytes *= chunks[i];
    }
    return chunks;
}

void applyFilters(hid_t dcpl, const Filters &f, const QString &whereText)
{
    switch (f.codec) {
    case Filters::Codec::None:
        if (f.shuffle)
            H5Pset_shuffle(dcpl);
        break;
    case Filters::Codec::Blosc: {
        if (H5Zfilter_avail(FILTER_BLOSC) <= 0)
            throw IOError(QStringLiteral("cannot create dataset %1: the Blosc filter is not available").arg(whereText));
        // The first four values are filled in by the filter itself (versions,
        // element size, chunk size); then level, shuffle and compressor.
        const unsigned cd[7] = {0, 0, 0, 0, unsigned(f.level), f.shuffle ? 1u : 0u, unsigned(f.compressor)};
        if (H5Pset_filter(dcpl, FILTER_BLOSC, H5Z_FLAG_OPTIONAL, 7, cd) < 0)
            raise(Kind::IO, QStringLiteral("cannot create dataset %1").arg(whereText));
        break;
    }
    case Filters::Codec::Deflate:
        if (f.shuffle)
            H5Pset_shuffle(dcpl);
        if (H5Pset_deflate(dcpl, unsigned(f.level)) < 0)
            raise(Kind::IO, QStringLiteral("cannot create dataset %1").arg(whereText));
        break;
    }
}

} // namespace

QString Group::path() const { return valid(h_, "group")->path; }

QString Group::name() const
{
    const QString p = path();
    return p == QLatin1String("/") ? QString() : p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Group::fileName() const { return valid(h_, "group")->file->path; }

Attributes Group::attrs() const { return Attributes(valid(h_, "group")); }

Filters Group::filters() const { return valid(h_, "group")->filters; }

bool Group::exists(const QString &path) const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    return resolve(*h, path).has_value();
}

NodeKind Group::kind(const QString &path) const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    const std::optional<NodeKind> k = resolve(*h, path);
    if (!k)
        throw IOError(QStringLiteral("no node %1").arg(where(*h, path)));
    return *k;
}

std::vector<Node> Group::children() const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    ChildList list;
    hsize_t idx = 0;
    if (H5Literate(h->id, H5_INDEX_NAME, H5_ITER_INC, &idx, collectChild, &list) < 0)
        raise(Kind::IO, QStringLiteral("cannot list group %1").arg(where(*h)));
    std::vector<Node> out;
    out.reserve(list.names.size());
    for (const QByteArray &n : list.names)
        out.push_back({QString::fromUtf8(n), linkTarget(*h, n).value_or(NodeKind::Other)});
    return out;
}

QStringList Group::childNames(NodeKind kind) const
{
    QStringList out;
    for (const Node &n : children())
        if (n.kind == kind)
            out << n.name;
    return out;
}

Group Group::group(const QString &path) const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    const std::optional<NodeKind> k = resolve(*h, path);
    if (!k)
        throw IOError(QStringLiteral("no group %1").arg(where(*h, path)));
    if (*k != NodeKind::Group)
        throw IOError(QStringLiteral("%1 is %2, not a group").arg(where(*h, path), QLatin1String(kindText(*k))));
    const QByteArray bytes = path.isEmpty() ? QByteArray(".") : path.toUtf8();
    const hid_t id = H5Gopen2(h->id, bytes.constData(), H5P_DEFAULT);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot open group %1").arg(where(*h, path)));
    auto g = std::make_shared<Handle>(id, h->file, joinPath(h->path, path));
    g->filters = h->filters;
    return Group(g);
}

Dataset Group::dataset(const QString &path) const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    const std::optional<NodeKind> k = resolve(*h, path);
    if (!k)
        throw IOError(QStringLiteral("no dataset %1").arg(where(*h, path)));
    if (*k != NodeKind::Dataset)
        throw IOError(QStringLiteral("%1 is %2, not a dataset").arg(where(*h, path), QLatin1String(kindText(*k))));
    const QByteArray bytes = path.toUtf8();
    const bool checked = checkObjectHeader(*h, bytes, QStringLiteral("dataset %1").arg(where(*h, path)));
    const hid_t id = H5Dopen2(h->id, bytes.constData(), H5P_DEFAULT);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot open dataset %1").arg(where(*h, path)));
    auto d = std::make_shared<Handle>(id, h->file, joinPath(h->path, path));
    d->attributesChecked = checked;
    return Dataset(d);
}

Group Group::createGroup(const QString &name, std::optional<Filters> filters) const
{
    auto h = valid(h_, "group");
    checkChildName(name, "group");
    auto lock = lockLibrary();
    const QByteArray bytes = name.toUtf8();
    if (linkTarget(*h, bytes))
        throw IOError(QStringLiteral("cannot create group %1: the name is taken").arg(where(*h, name)));
    PlistId lcpl = linkCreation();
    const hid_t id = H5Gcreate2(h->id, bytes.constData(), lcpl, H5P_DEFAULT, H5P_DEFAULT);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot create group %1").arg(where(*h, name)));
    auto g = std::make_shared<Handle>(id, h->file, joinPath(h->path, name));
    g->filters = filters.value_or(h->filters);
    return Group(g);
}

Group Group::requireGroup(const QString &path) const
{
    auto h = valid(h_, "group");
    Group g = *this;
    if (path.startsWith(QLatin1Char('/'))) {
        auto lock = lockLibrary();
        const hid_t id = H5Gopen2(h->id, "/", H5P_DEFAULT);
        if (id < 0)
            raise(Kind::IO, QStringLiteral("cannot open the root group of \"%1\"").arg(h->file->shown));
        auto root = std::make_shared<Handle>(id, h->file, QStringLiteral("/"));
        root->filters = h->filters;
        g = Group(root);
    }
    for (const QString &part : components(path))
        g = g.exists(part) ? g.group(part) : g.createGroup(part);
    return g;
}

void Group::remove(const QString &name) const
{
    auto h = valid(h_, "group");
    auto lock = lockLibrary();
    const QByteArray bytes = name.toUtf8();
    // Any link goes, dangling and external ones included.
    H5L_info_t linfo;
    if (name.isEmpty() || H5Lget_info(h->id, bytes.constData(), &linfo, H5P_DEFAULT) < 0) {
        H5Eclear2(H5E_DEFAULT);
        throw IOError(QStringLiteral("cannot remove %1: no such node").arg(where(*h, name)));
    }
    if (H5Ldelete(h->id, bytes.constData(), H5P_DEFAULT) < 0)
        raise(Kind::IO, QStringLiteral("cannot remove %1").arg(where(*h, name)));
}

Dataset Group::createRaw(const QString &name, DType type, const Shape &shape, const Storage &storage,
                         const void *data) const
{
    auto h = valid(h_, "group");
    checkChildName(name, "dataset");
    if (!isNumeric(type) && type != DType::Bool)
        throw ValueError(QStringLiteral("cannot create dataset %1 of %2: use createTextArray for texts")
                             .arg(where(*h, name), QLatin1String(dtypeName(type))));
    auto lock = lockLibrary();
    const QByteArray bytes = name.toUtf8();
    const QString whereText = where(*h, name);
    if (linkTarget(*h, bytes))
        throw IOError(QStringLiteral("cannot create dataset %1: the name is taken").arg(whereText));

    const bool chunked = storage.layout == Storage::Layout::Chunked;
    PlistId dcpl(H5Pcreate(H5P_DATASET_CREATE));
    SpaceId space;
    if (shape.empty()) {
        if (chunked)
            throw ValueError(QStringLiteral("cannot create dataset %1: a scalar cannot be chunked").arg(whereText));
        space = SpaceId(H5Screate(H5S_SCALAR));
    } else {
        std::vector<hsize_t> dims(shape.begin(), shape.end());
        std::vector<hsize_t> maxdims(dims);
        if (chunked) {
            // A chunked dataset with an empty dimension needs room to grow
            // for its chunks to fit.
            for (hsize_t &m : maxdims)
                if (m == 0)
                    m = H5S_UNLIMITED;
        }
        space = SpaceId(H5Screate_simple(int(dims.size()), dims.data(), maxdims.data()));
    }
    if (!space.valid())
        raise(Kind::Value, QStringLiteral("cannot create dataset %1: invalid shape").arg(whereText));

    TypeId ftype = fileType(type);
    if (chunked) {
        Shape chunks = storage.chunks.empty() ? chooseChunks(shape, H5Tget_size(ftype)) : storage.chunks;
        if (chunks.size() != shape.size())
            throw ValueError(QStringLiteral("cannot create dataset %1: the chunk shape has %2 dimensions, "
                                            "the dataset %3")
                                 .arg(whereText, QString::number(chunks.size()), QString::number(shape.size())));
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i] == 0)
                throw ValueError(QStringLiteral("cannot create dataset %1: a chunk dimension is 0").arg(whereText));
            if (shape[i] > 0)
                chunks[i] = std::min(chunks[i], shape[i]);
        }
        std::vector<hsize_t> cdims(chunks.begin(), chunks.end());
        if (H5Pset_chunk(dcpl, int(cdims.size()), cdims.data()) < 0)
            raise(Kind::Value, QStringLiteral("cannot create dataset %1").arg(whereText));
        applyFilters(dcpl, storage.filters.value_or(h->filters), whereText);
    }
    PlistId lcpl = linkCreation();
    const hid_t id = H5Dcreate2(h->id, bytes.constData(), ftype, space, lcpl, dcpl, H5P_DEFAULT);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot create dataset %1").arg(whereText));
    Dataset ds(std::make_shared<Handle>(id, h->file, joinPath(h->path, name)));
    if (data && productOf(shape) > 0) {
        try {
            ds.writeRaw(type, data, productOf(shape), nullptr, nullptr);
        } catch (...) {
            // No half-written dataset stays behind looking like data.
            ds = Dataset();
            H5Ldelete(h->id, bytes.constData(), H5P_DEFAULT);
            H5Eclear2(H5E_DEFAULT);
            throw;
        }
    }
    return ds;
}

Dataset Group::createTextArray(const QString &name, const QStringList &texts, TextForm form, const Shape &shapeIn) const
{
    auto h = valid(h_, "group");
    checkChildName(name, "dataset");
    const Shape shape = shapeIn.empty() ? Shape{std::uint64_t(texts.size())} : shapeIn;
    const QString whereText = where(*h, name);
    if (productOf(shape) != std::uint64_t(texts.size()))
        throw ValueError(QStringLiteral("cannot create dataset %1: %2 texts do not fill the shape")
                             .arg(whereText, QString::number(texts.size())));
    auto lock = lockLibrary();
    const QByteArray bytes = name.toUtf8();
    if (linkTarget(*h, bytes))
        throw IOError(QStringLiteral("cannot create dataset %1: the name is taken").arg(whereText));

    std::vector<QByteArray> utf8;
    utf8.reserve(size_t(texts.size()));
    size_t width = 1;
    for (const QString &t : texts) {
        // Checked before the dataset is made: nothing half-written stays behind.
        checkNoNul(t, whereText, qsizetype(utf8.size()));
        utf8.push_back(t.toUtf8());
        width = std::max(width, size_t(utf8.back().size()));
    }
    TypeId type;
    if (form == TextForm::Variable) {
        type = varTextType(false);
    } else {
        type = TypeId(H5Tcopy(H5T_C_S1));
        H5Tset_size(type, width);
        H5Tset_cset(type, H5T_CSET_UTF8);
        H5Tset_strpad(type, H5T_STR_NULLPAD);   // numpy's fixed-width bytes
    }
    std::vector<hsize_t> dims(shape.begin(), shape.end());
    SpaceId space(H5Screate_simple(int(dims.size()), dims.data(), nullptr));
    PlistId lcpl = linkCreation();
    const hid_t id = H5Dcreate2(h->id, bytes.constData(), type, space, lcpl, H5P_DEFAULT, H5P_DEFAULT);
    if (id < 0)
        raise(Kind::IO, QStringLiteral("cannot create dataset %1").arg(whereText));
    Dataset ds(std::make_shared<Handle>(id, h->file, joinPath(h->path, name)));
    if (!texts.isEmpty()) {
        herr_t r;
        if (form == TextForm::Variable) {
            std::vector<const char *> ptrs;
            ptrs.reserve(utf8.size());
            for (const QByteArray &b : utf8)
                ptrs.push_back(b.constData());
            r = H5Dwrite(id, type, H5S_ALL, H5S_ALL, fittedTransfer(ptrs.size(), sizeof(hvl_t)), ptrs.data());
        } else {
            std::vector<char> buf(width * utf8.size(), '\0');
            for (size_t i = 0; i < utf8.size(); ++i)
                std::memcpy(buf.data() + i * width, utf8[i].constData(), size_t(utf8[i].size()));
            r = H5Dwrite(id, type, H5S_ALL, H5S_ALL, fittedTransfer(utf8.size(), width), buf.data());
        }
        if (r < 0) {
            const QString detail = takeErrorDetail();
            ds = Dataset();
            H5Ldelete(h->id, bytes.constData(), H5P_DEFAULT);
            H5Eclear2(H5E_DEFAULT);
            throw IOError(QStringLiteral("cannot write dataset %1: %2").arg(whereText, detail));
        }
    }
    return ds;
}

} // namespace velmora::h5
