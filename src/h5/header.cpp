// Checks the attribute messages of an object header before HDF5 decodes them.
//
// HDF5 1.10 checks that each message of an object header lies inside its chunk,
// but decodes an attribute message trusting the lengths inside it: a damaged name
// length, datatype or dataspace makes it read far outside the message (and the
// chunk). Object headers of the oldest format carry no checksum, so damage there
// reaches that code. So before the attributes of an object are first used, its
// header chunks are read from the file and parsed as HDF5 parses them, and every
// attribute message must hold what it claims within its own size.
#include "h5/h5detail.h"

#include "core/errors.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace velmora::h5::detail {

namespace {

constexpr unsigned kAttributeMessage = 0x000c;
constexpr unsigned kContinuationMessage = 0x0010;
constexpr size_t kMaxChunks = 4096;
constexpr int kMaxTypeDepth = 16;

std::uint64_t le(const unsigned char *p, size_t bytes)
{
    std::uint64_t v = 0;
    for (size_t i = bytes; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

size_t align8(size_t n) { return (n + 7) / 8 * 8; }

struct Damaged {};

// Bytes of a message being parsed; every read is checked against its end.
class Cursor {
public:
    Cursor(const unsigned char *p, size_t n) : p_(p), n_(n) {}
    size_t left() const { return n_ - at_; }
    size_t at() const { return at_; }
    const unsigned char *here() const { return p_ + at_; }
    void need(size_t k) const
    {
        if (left() < k)
            throw Damaged{};
    }
    std::uint64_t take(size_t k)
    {
        need(k);
        const std::uint64_t v = le(p_ + at_, k);
        at_ += k;
        return v;
    }
    void skip(size_t k)
    {
        need(k);
        at_ += k;
    }
    // A NUL-terminated text; its length with the NUL.
    size_t text()
    {
        const void *nul = std::memchr(here(), 0, left());
        if (!nul)
            throw Damaged{};
        return size_t(static_cast<const unsigned char *>(nul) - here()) + 1;
    }

private:
    const unsigned char *p_;
    size_t n_;
    size_t at_ = 0;
};

// Parses an encoded datatype as HDF5's decoder reads it; returns the size of
// one element as stored.
std::uint64_t datatype(Cursor &c, size_t addressBytes, int depth)
{
    if (depth > kMaxTypeDepth)
        throw Damaged{};
    const unsigned head = unsigned(c.take(1));
    const unsigned cls = head & 0x0f, version = head >> 4;
    const std::uint64_t bits = c.take(3);
    const std::uint64_t size = c.take(4);
    if (version < 1 || version > 3)
        throw Damaged{};
    switch (cls) {
    case 0:   // fixed-point
    case 4:   // bitfield
        c.skip(4);
        return size;
    case 1:   // floating-point
        c.skip(12);
        return size;
    case 2:   // time
        c.skip(2);
        return size;
    case 3:   // string
    case 7:   // reference
        return size;
    case 5:   // opaque: a tag of the length the bits give
        c.skip(size_t(bits & 0xff));
        return size;
    case 6: {   // compound
        const size_t members = size_t(bits & 0xffff);
        size_t offsetBytes = 1;
        for (std::uint64_t s = size; s >= 256; s >>= 8)
            ++offsetBytes;
        for (size_t i = 0; i < members; ++i) {
            const size_t name = c.text();
            c.skip(version < 3 ? align8(name) : name);
            c.skip(version < 3 ? 4 : std::min<size_t>(offsetBytes, 4));
            if (version == 1) {
                c.need(1);
                if (*c.here() > 4)
                    throw Damaged{};
                c.skip(28);   // dimensions, reserved, permutation, sizes
            }
            datatype(c, addressBytes, depth + 1);
        }
        return size;
    }
    case 8: {   // enumeration: base type, names, values
        const size_t members = size_t(bits & 0xffff);
        const std::uint64_t baseSize = datatype(c, addressBytes, depth + 1);
        for (size_t i = 0; i < members; ++i) {
            const size_t name = c.text();
            c.skip(version < 3 ? align8(name) : name);
        }
        if (baseSize != 0 && members > c.left() / baseSize)
            throw Damaged{};
        c.skip(size_t(members * baseSize));
        return size;
    }
    case 9:   // variable length: stored as a heap reference
        datatype(c, addressBytes, depth + 1);
        return 4 + addressBytes + 4;
    case 10: {   // array
        const size_t rank = size_t(c.take(1));
        if (version < 3)
            c.skip(3);
        c.skip(4 * rank);
        if (version < 3)
            c.skip(4 * rank);   // permutation
        datatype(c, addressBytes, depth + 1);
        return size;
    }
    default:
        throw Damaged{};
    }
}

// Parses an encoded dataspace; returns its number of elements.
std::uint64_t dataspace(Cursor &c, size_t lengthBytes)
{
    const unsigned version = unsigned(c.take(1));
    const size_t rank = size_t(c.take(1));
    const unsigned flags = unsigned(c.take(1));
    if (version < 1 || version > 2 || rank > 32)
        throw Damaged{};
    bool none = false;
    if (version == 2) {
        none = c.take(1) == 2;   // the null dataspace
    } else {
        c.skip(1 + 4);
    }
    std::uint64_t points = 1;
    for (size_t i = 0; i < rank; ++i) {
        const std::uint64_t d = c.take(lengthBytes);
        points = d != 0 && points > ~std::uint64_t(0) / d ? ~std::uint64_t(0) : points * d;
    }
    if (flags & 1)
        c.skip(rank * lengthBytes);
    return none ? 0 : points;
}

// One attribute message (not shared): prefix, name, datatype, dataspace, data.
void attributeMessage(const unsigned char *p, size_t n, const RawFile &rf)
{
    Cursor c(p, n);
    const unsigned version = unsigned(c.take(1));
    if (version < 1 || version > 3)
        throw Damaged{};
    const unsigned flags = unsigned(c.take(1));
    const size_t nameLength = size_t(c.take(2));
    const size_t typeLength = size_t(c.take(2));
    const size_t spaceLength = size_t(c.take(2));
    if (version == 3)
        c.skip(1);   // character set of the name
    // The name: exactly nameLength bytes with its NUL.
    c.need(nameLength);
    if (nameLength == 0 || std::memchr(c.here(), 0, nameLength) != c.here() + nameLength - 1)
        throw Damaged{};
    c.skip(version == 1 ? align8(nameLength) : nameLength);
    c.need(typeLength);
    std::uint64_t element = 0;
    const bool sharedType = version >= 2 && (flags & 1);
    if (!sharedType) {
        Cursor t(c.here(), typeLength);
        element = datatype(t, rf.addressBytes, 0);
    }
    c.skip(version == 1 ? align8(typeLength) : typeLength);
    c.need(spaceLength);
    std::uint64_t points = 0;
    const bool sharedSpace = version >= 2 && (flags & 2);
    if (!sharedSpace) {
        Cursor s(c.here(), spaceLength);
        points = dataspace(s, rf.lengthBytes);
    }
    c.skip(version == 1 ? align8(spaceLength) : spaceLength);
    if (sharedType || sharedSpace)
        return;   // the rest lies in another object, which HDF5 checks
    if (element != 0 && points > c.left() / element)
        throw Damaged{};
}

struct Chunk {
    std::uint64_t address;   // relative to the file's base
    std::uint64_t length;
    bool first;
};

} // namespace

void checkAttributeMessages(const Handle &h)
{
    if (h.attributesChecked || (h.file && h.file->created))
        return;
    const QString whatText = QStringLiteral("the attributes of %1").arg(where(h));
    const auto damaged = [&] {
        return FormatError(QStringLiteral("cannot read %1: the file is damaged (an attribute claims more than its "
                                          "message holds)")
                               .arg(whatText));
    };
    H5O_info_t info;
    if (H5Oget_info2(h.id, &info, H5O_INFO_BASIC) < 0)
        raise(Kind::Format, QStringLiteral("cannot read %1").arg(whatText));
    const RawFile rf = rawFile(h.id, whatText);
    if (rf.addressBytes < 2 || rf.addressBytes > 8 || rf.lengthBytes < 2 || rf.lengthBytes > 8)
        throw damaged();
    const auto read = [&](std::uint64_t address, std::uint64_t length) {
        if (address > rf.size || rf.base > rf.size - address || length > rf.size - rf.base - address)
            throw Damaged{};
        std::vector<unsigned char> bytes;
        bytes.resize(size_t(length));
        if (length > 0 && !rf.readAt(bytes.data(), bytes.size(), rf.base + address))
            throw Damaged{};
        return bytes;
    };
    try {
        std::vector<Chunk> chunks;
        std::set<std::uint64_t> seen;
        // The header's prefix gives its version and the first chunk.
        int version = 0;
        bool creationOrder = false;
        {
            if (rf.base > rf.size || info.addr > rf.size - rf.base)
                throw Damaged{};
            const std::vector<unsigned char> head = read(info.addr, std::min<std::uint64_t>(32, rf.size - rf.base - info.addr));
            if (head.size() >= 16 && head[0] == 1) {
                version = 1;
                chunks.push_back({info.addr + 16, le(&head[8], 4), true});
            } else if (head.size() >= 7 && std::memcmp(head.data(), "OHDR", 4) == 0 && head[4] == 2) {
                version = 2;
                const unsigned flags = head[5];
                creationOrder = flags & 0x04;
                size_t at = 6 + ((flags & 0x20) ? 16 : 0) + ((flags & 0x10) ? 4 : 0);
                const size_t sizeBytes = size_t(1) << (flags & 3);
                if (head.size() < at + sizeBytes)
                    throw Damaged{};
                const std::uint64_t length = le(&head[at], sizeBytes);
                at += sizeBytes;
                chunks.push_back({info.addr + at, length, true});
            } else {
                throw Damaged{};
            }
        }
        const size_t messageHead = version == 1 ? 8 : 4 + (creationOrder ? 2 : 0);
        for (size_t k = 0; k < chunks.size(); ++k) {
            if (k >= kMaxChunks)
                throw Damaged{};
            const Chunk chunk = chunks[k];
            std::vector<unsigned char> bytes = read(chunk.address, chunk.length);
            size_t at = 0, end = bytes.size();
            if (version == 2 && !chunk.first) {
                if (end < 8 || std::memcmp(bytes.data(), "OCHK", 4) != 0)
                    throw Damaged{};
                at = 4;
                end -= 4;   // the checksum
            }
            while (end - at >= messageHead) {
                const unsigned char *m = bytes.data() + at;
                const unsigned type = unsigned(version == 1 ? le(m, 2) : m[0]);
                const size_t size = size_t(version == 1 ? le(m + 2, 2) : le(m + 1, 2));
                const unsigned flags = version == 1 ? m[4] : m[3];
                at += messageHead;
                if (end - at < size)
                    throw Damaged{};
                const unsigned char *data = bytes.data() + at;
                if (type == kAttributeMessage && !(flags & 0x02))
                    attributeMessage(data, size, rf);
                if (type == kContinuationMessage) {
                    Cursor c(data, size);
                    const std::uint64_t address = c.take(rf.addressBytes);
                    const std::uint64_t length = c.take(rf.lengthBytes);
                    if (seen.insert(address).second)
                        chunks.push_back({address, length, false});
                }
                at += size;
            }
        }
    } catch (const Damaged &) {
        throw damaged();
    }
    h.attributesChecked = true;
}

} // namespace velmora::h5::detail
