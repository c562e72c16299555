// Checks the messages of an object header before HDF5 decodes them.
//
// HDF5 1.10 checks that each message of an object header lies inside its chunk,
// but decodes a datatype, dataspace or attribute message trusting the lengths and
// counts inside it: a damaged one makes it read far outside the message (and the
// chunk). Object headers of the oldest format carry no checksum, so damage there
// reaches that code. So before a dataset is opened, and before the attributes of
// any node are first used, its header chunks are read from the file and parsed as
// HDF5 parses them, and every such message must hold what it claims within its own
// size.
#include "h5/h5detail.h"

#include "core/errors.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace velmora::h5::detail {

namespace {

constexpr unsigned kDataspaceMessage = 0x0001;
constexpr unsigned kDatatypeMessage = 0x0003;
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
            const size_t width = version < 3 ? 4 : std::min<size_t>(offsetBytes, 4);
            const std::uint64_t offset = c.take(width);
            std::uint64_t count = 1;
            if (version == 1) {
                const size_t dims = size_t(c.take(1));
                if (dims > 4)
                    throw Damaged{};
                c.skip(3 + 4 + 4);   // reserved, permutation, reserved
                for (size_t d = 0; d < 4; ++d) {
                    const std::uint64_t n = c.take(4);
                    if (d < dims)
                        count *= n;
                }
            }
            // HDF5 copies members by these sizes: each must lie inside the record.
            const std::uint64_t member = datatype(c, addressBytes, depth + 1);
            if (offset > size || (count != 0 && member > (size - offset) / count))
                throw Damaged{};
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
        // HDF5 keeps the values by the base's size and copies them by the
        // enumeration's own: the two must agree.
        if (baseSize != size || (baseSize != 0 && members > c.left() / baseSize))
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
        std::uint64_t count = 1;
        for (size_t d = 0; d < rank; ++d) {
            const std::uint64_t n = c.take(4);
            count = n != 0 && count > ~std::uint64_t(0) / n ? ~std::uint64_t(0) : count * n;
        }
        if (version < 3)
            c.skip(4 * rank);   // permutation
        const std::uint64_t base = datatype(c, addressBytes, depth + 1);
        if (base != 0 && count > size / base)
            throw Damaged{};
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

namespace {

// The stored bytes of h's file; kept with the file when it is read-only (its
// size and its way to the bytes do not change).
std::shared_ptr<const RawFile> rawFileOf(const Handle &h, const QString &whatText)
{
    if (h.file && h.file->raw)
        return h.file->raw;
    auto rf = std::make_shared<const RawFile>(rawFile(h.id, whatText));
    if (h.file && h.file->readOnly)
        h.file->raw = rf;
    return rf;
}

// The prefix of the object header at address (relative to the file's base): its
// version and its first chunk, which must lie inside the file (HDF5 allocates a
// buffer of the chunk's stated size before it reads it).
struct HeaderPrefix {
    int version = 0;
    bool creationOrder = false;
    Chunk first;
};
HeaderPrefix headerPrefix(const RawFile &rf, std::uint64_t address)
{
    if (rf.base > rf.size || address > rf.size - rf.base)
        throw Damaged{};
    const std::uint64_t room = rf.size - rf.base - address;
    unsigned char head[32] = {};
    const size_t got = size_t(std::min<std::uint64_t>(sizeof head, room));
    if (got > 0 && !rf.readAt(head, got, rf.base + address))
        throw Damaged{};
    HeaderPrefix p;
    size_t at = 0;
    if (got >= 16 && head[0] == 1) {
        p.version = 1;
        at = 16;
        p.first = {address + at, le(&head[8], 4), true};
    } else if (got >= 7 && std::memcmp(head, "OHDR", 4) == 0 && head[4] == 2) {
        p.version = 2;
        const unsigned flags = head[5];
        p.creationOrder = flags & 0x04;
        at = 6 + ((flags & 0x20) ? 16 : 0) + ((flags & 0x10) ? 4 : 0);
        const size_t sizeBytes = size_t(1) << (flags & 3);
        if (got < at + sizeBytes)
            throw Damaged{};
        const std::uint64_t length = le(&head[at], sizeBytes);
        at += sizeBytes;
        p.first = {address + at, length, true};
    } else {
        throw Damaged{};
    }
    if (p.first.length > room - at)
        throw Damaged{};
    return p;
}

// Parses the object header at address (relative to the file's base) with every
// chunk, and checks its datatype, dataspace and attribute messages (with messages
// false only that every chunk lies inside the file).
void checkHeader(const RawFile &rf, std::uint64_t address, bool messages = true)
{
    if (rf.addressBytes < 2 || rf.addressBytes > 8 || rf.lengthBytes < 2 || rf.lengthBytes > 8)
        throw Damaged{};
    const auto read = [&](std::uint64_t at, std::uint64_t length) {
        if (rf.base > rf.size || at > rf.size - rf.base || length > rf.size - rf.base - at)
            throw Damaged{};
        std::vector<unsigned char> bytes;
        bytes.resize(size_t(length));
        if (length > 0 && !rf.readAt(bytes.data(), bytes.size(), rf.base + at))
            throw Damaged{};
        return bytes;
    };
    const HeaderPrefix prefix = headerPrefix(rf, address);
    const int version = prefix.version;
    const bool creationOrder = prefix.creationOrder;
    std::vector<Chunk> chunks{prefix.first};
    std::set<std::uint64_t> seen;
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
            const bool shared = (version == 1 ? m[4] : m[3]) & 0x02;
            at += messageHead;
            if (end - at < size)
                throw Damaged{};
            const unsigned char *data = bytes.data() + at;
            if (!shared && messages) {
                Cursor c(data, size);
                switch (type) {
                case kDataspaceMessage: dataspace(c, rf.lengthBytes); break;
                case kDatatypeMessage: datatype(c, rf.addressBytes, 0); break;
                case kAttributeMessage: attributeMessage(data, size, rf); break;
                default: break;
                }
            }
            if (type == kContinuationMessage) {
                Cursor c(data, size);
                const std::uint64_t next = c.take(rf.addressBytes);
                const std::uint64_t length = c.take(rf.lengthBytes);
                if (seen.insert(next).second)
                    chunks.push_back({next, length, false});
            }
            at += size;
        }
    }
}

FormatError damagedHeader(const QString &whatText)
{
    return FormatError(QStringLiteral("cannot read %1: the file is damaged (a message of its object header claims "
                                      "more than it holds)")
                           .arg(whatText));
}

} // namespace

void checkAttributeMessages(const Handle &h)
{
    if (h.attributesChecked || (h.file && h.file->created))
        return;
    const QString whatText = QStringLiteral("the attributes of %1").arg(where(h));
    H5O_info_t info;
    if (H5Oget_info2(h.id, &info, H5O_INFO_BASIC) < 0)
        raise(Kind::Format, QStringLiteral("cannot read %1").arg(whatText));
    const std::shared_ptr<const RawFile> rf = rawFileOf(h, whatText);
    try {
        checkHeader(*rf, info.addr);
    } catch (const Damaged &) {
        throw damagedHeader(whatText);
    }
    h.attributesChecked = true;
}

void checkLinkedHeader(const Handle &group, std::uint64_t address, const QString &whatText)
{
    if (!group.file || !group.file->readOnly)
        return;
    const std::shared_ptr<const RawFile> rf = rawFileOf(group, whatText);
    try {
        checkHeader(*rf, address, false);
    } catch (const Damaged &) {
        throw damagedHeader(whatText);
    }
}

bool checkObjectHeader(const Handle &group, const QByteArray &path, const QString &whatText)
{
    if (group.file && group.file->created)
        return false;
    H5O_info_t info;
    if (H5Oget_info_by_name2(group.id, path.constData(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
        raise(Kind::Format, QStringLiteral("cannot read %1").arg(whatText));
    const std::shared_ptr<const RawFile> rf = rawFileOf(group, whatText);
    try {
        checkHeader(*rf, info.addr);
    } catch (const Damaged &) {
        throw damagedHeader(whatText);
    }
    return true;
}

} // namespace velmora::h5::detail
