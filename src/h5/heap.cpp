// Checks the global heap behind variable-length texts before HDF5 reads them.
//
// HDF5 1.10 keeps variable-length data in "global heap collections" that carry
// no checksum, and copies an object out of its collection with the size the
// collection claims, unchecked: a damaged collection makes it read and write
// outside its buffers. So before texts are read, their heap references are
// fetched raw (a conversion to an opaque type of the reference's size, which
// leaves the stored bytes as they are), every collection they point to is read
// from the file and parsed as HDF5 parses it, and each referenced object must
// lie inside its collection with exactly the referenced length.
#include "h5/h5detail.h"

#include "core/errors.h"

#include <cstring>
#include <functional>
#include <map>

#include <unistd.h>

namespace velmora::h5::detail {

namespace {

const char kRawTag[] = "velmora variable-length reference";

// Variable-length string -> opaque of the same size: a conversion that keeps
// the stored reference bytes.
herr_t keepReferences(hid_t src, hid_t dst, H5T_cdata_t *cdata, size_t, size_t, size_t, void *, void *, hid_t)
{
    if (cdata->command == H5T_CONV_INIT) {
        if (H5Tis_variable_str(src) <= 0 || H5Tget_class(dst) != H5T_OPAQUE || H5Tget_size(src) != H5Tget_size(dst))
            return -1;
        char *tag = H5Tget_tag(dst);
        const bool ours = tag && std::strcmp(tag, kRawTag) == 0;
        H5free_memory(tag);
        if (!ours)
            return -1;
        cdata->need_bkg = H5T_BKG_NO;
    }
    return 0;
}

std::uint64_t decode(const unsigned char *p, size_t bytes)
{
    std::uint64_t v = 0;
    for (size_t i = bytes; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

struct HeapObject {
    std::uint64_t begin = 0;   // offset of its header in the collection
    std::uint64_t size = 0;
};

struct Collection {
    bool valid = false;
    std::uint64_t size = 0;
    std::map<unsigned, HeapObject> objects;
};

Collection readCollection(const ReadAt &readAt, std::uint64_t at, std::uint64_t fileSize, size_t lengthBytes)
{
    Collection c;
    const size_t headerBytes = 8 + lengthBytes;   // "GCOL", version, 3 reserved, size
    const size_t objectHeaderBytes = 8 + lengthBytes;
    if (at >= fileSize || fileSize - at < headerBytes)
        return c;
    std::vector<unsigned char> head(headerBytes);
    if (!readAt(head.data(), headerBytes, at))
        return c;
    if (std::memcmp(head.data(), "GCOL", 4) != 0 || head[4] != 1)
        return c;
    c.size = decode(head.data() + 8, lengthBytes);
    if (c.size < headerBytes || c.size > fileSize - at)
        return c;
    std::vector<unsigned char> image(size_t(c.size));
    if (!readAt(image.data(), image.size(), at))
        return c;
    // Walk the objects as HDF5 does: a later object of the same index wins.
    std::uint64_t p = headerBytes;
    while (p < c.size) {
        if (c.size - p < objectHeaderBytes)
            break;   // too small for an object: free space
        const unsigned idx = unsigned(decode(&image[size_t(p)], 2));
        const std::uint64_t size = decode(&image[size_t(p) + 8], lengthBytes);
        c.objects[idx] = {p, size};
        const std::uint64_t need = idx > 0 ? objectHeaderBytes + (size + 7) / 8 * 8 : size;
        // The objects of a sound collection tile it exactly; a gap of zero
        // would loop HDF5's own walk for ever.
        if (need == 0 || size > c.size || need > c.size - p)
            return c;
        p += need;
    }
    c.valid = true;
    return c;
}

} // namespace

RawFile rawFile(hid_t object, const QString &whatText)
{
    RawFile rf;
    Id<H5Fclose> file(H5Iget_file_id(object));
    if (!file.valid())
        raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
    PlistId fcpl(H5Fget_create_plist(file));
    hsize_t base = 0;
    if (!fcpl.valid() || H5Pget_sizes(fcpl, &rf.addressBytes, &rf.lengthBytes) < 0 || H5Pget_userblock(fcpl, &base) < 0)
        raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
    rf.base = base;
    unsigned intent = 0;
    // What this process wrote may still sit in HDF5's cache.
    if (H5Fget_intent(file, &intent) >= 0 && (intent & H5F_ACC_RDWR))
        H5Fflush(file, H5F_SCOPE_LOCAL);
    hsize_t fileSize = 0;
    void *handle = nullptr;
    if (H5Fget_filesize(file, &fileSize) < 0 || H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || !handle)
        raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
    // The sec2 driver's handle is its file descriptor; that of the core driver
    // (file images, File::openImage) the address of its memory, whose size is
    // the file size.
    PlistId fapl(H5Fget_access_plist(file));
    if (fapl.valid() && H5Pget_driver(fapl) == H5FD_CORE) {
        const auto *memory = *static_cast<const unsigned char *const *>(handle);
        if (!memory)
            raise(Kind::IO, QStringLiteral("cannot read %1").arg(whatText));
        rf.readAt = [memory, fileSize](unsigned char *out, size_t n, std::uint64_t at) {
            if (at > fileSize || fileSize - at < n)
                return false;
            std::memcpy(out, memory + at, n);
            return true;
        };
    } else {
        const int fd = *static_cast<int *>(handle);
        rf.readAt = [fd](unsigned char *out, size_t n, std::uint64_t at) {
            return pread(fd, out, n, off_t(at)) == ssize_t(n);
        };
    }

    rf.size = fileSize;
    return rf;
}

void registerReferenceConversion()
{
    TypeId vl = varTextType(false);
    TypeId raw(H5Tcreate(H5T_OPAQUE, 16));
    H5Tset_tag(raw, kRawTag);
    H5Tregister(H5T_PERS_SOFT, "velmora raw references", vl, raw, keepReferences);
    H5Eclear2(H5E_DEFAULT);
}

void checkVarTextHeap(hid_t object, size_t n, const std::function<herr_t(hid_t, void *)> &read,
                      const QString &whatText)
{
    if (n == 0)
        return;
    auto damaged = [&] {
        throw FormatError(QStringLiteral("cannot read %1: the file is damaged (its texts lie outside their heap)")
                              .arg(whatText));
    };
    const RawFile rf = rawFile(object, whatText);
    if (rf.addressBytes > 8 || rf.lengthBytes > 8)
        damaged();
    const size_t addressBytes = rf.addressBytes, lengthBytes = rf.lengthBytes;
    const std::uint64_t fileSize = rf.size, base = rf.base;
    const ReadAt &readAt = rf.readAt;

    const size_t refBytes = 4 + addressBytes + 4;   // length, collection address, object index
    TypeId raw(H5Tcreate(H5T_OPAQUE, refBytes));
    H5Tset_tag(raw, kRawTag);
    checkAllocation(double(n) * double(refBytes), whatText);
    std::vector<unsigned char> refs(n * refBytes);
    if (read(raw, refs.data()) < 0)
        raise(Kind::Format, QStringLiteral("cannot read %1").arg(whatText));

    std::map<std::uint64_t, Collection> collections;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char *r = refs.data() + i * refBytes;
        const std::uint64_t length = decode(r, 4);
        const std::uint64_t address = decode(r + 4, addressBytes);
        const std::uint64_t index = decode(r + 4 + addressBytes, 4);
        // Only a null text has no heap object: HDF5 reads the object of a
        // reference with a collection address even when its length is zero.
        if (address == 0)
            continue;
        if (address > fileSize || base > fileSize - address)
            damaged();
        auto it = collections.find(address);
        if (it == collections.end())
            it = collections.emplace(address, readCollection(readAt, base + address, fileSize, lengthBytes)).first;
        const Collection &c = it->second;
        if (!c.valid || index == 0 || index > 0xffff)
            damaged();
        const auto obj = c.objects.find(unsigned(index));
        if (obj == c.objects.end() || obj->second.size != length
            || obj->second.begin + 8 + lengthBytes > c.size
            || length > c.size - obj->second.begin - 8 - lengthBytes)
            damaged();
    }
}

} // namespace velmora::h5::detail
