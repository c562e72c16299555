/*
 * Parses a ZIP archive from its end towards its start, then answers questions about it from the
 * parsed entries. The constructor finds the end record, lets a ZIP64 record override its values,
 * walks the central directory, and then visits each local header, which is where an entry's data
 * offset comes from. It finishes by proving that no two entries overlap. unlisted() and verify()
 * subtract offsets and take subspans without checking them again, so they depend on these checks
 * and on a failed one having thrown. They sort pointers to the entries and leave entries_ itself
 * in directory order.
 */
#include "zip/view.h"

#include "core/errors.h"
#include "zip/zipformat.h"


#include <algorithm>
#include <cstring>
#include <numeric>

namespace velmora::zip {

using namespace detail;

std::uint32_t crc32(std::span<const std::byte> bytes) { return crc32Bytes(bytes); }

// ---- ArchiveView -----------------------------------------------------------------

namespace {

// A field of all ones in a record says that the real value is in the ZIP64 extra field; the 16-bit
// form is used here for the disk number.
constexpr std::uint32_t kMark32 = 0xffffffffu;
constexpr std::uint16_t kMark16 = 0xffffu;

// The extra field with the given id, or an empty span; false when the fields
// do not tile the extra data exactly.
bool findExtra(std::span<const std::byte> extra, std::uint16_t id, std::span<const std::byte> &out)
{
    // Cleared first, so a true return with an empty span means that the field is absent or has no
    // bytes. Callers therefore still check the length.
    out = {};
    std::size_t q = 0;
    while (q < extra.size()) {
        // q stays at or below extra.size(), so this subtraction cannot wrap. A tail of one to
        // three bytes cannot hold a field's id and length and counts as damage.
        if (extra.size() - q < 4) return false;
        const std::uint16_t fieldId = get16(extra.data() + q);
        const std::uint16_t length = get16(extra.data() + q + 2);
        if (extra.size() - q - 4 < length) return false;
        // The first field of that id that has bytes wins. The walk goes on after it, because the
        // rest of the fields must fit too.
        if (fieldId == id && out.empty()) out = extra.subspan(q + 4, length);
        q += 4 + std::size_t(length);
    }
    return true;
}

} // namespace

// Fills the members step by step and throws at the first contradiction. Each length or offset read
// from the archive is compared with the room left before it is used to read further, mostly as a
// subtraction from a known larger value so that huge numbers cannot wrap.
ArchiveView::ArchiveView(std::span<const std::byte> bytes, const QString &name) : bytes_(bytes), name_(name)
{
    // Throws on each call, so the code after a failed check may take the checked condition as
    // given.
    const auto fail = [&](const QString &why) {
        throw FormatError(QStringLiteral("%1 is not a readable ZIP archive: %2").arg(name_, why));
    };
    const std::byte *b = bytes.data();
    const std::uint64_t n = bytes.size();
    // Must come before the subtractions of kEndBytes below, which are unsigned and would wrap for
    // shorter input.
    if (n < kEndBytes) fail(n == 0 ? QStringLiteral("it is empty") : QStringLiteral("it is too short"));

    // The end record: the last signature whose comment reaches exactly to the end.
    std::uint64_t end = n;
    bool signatureSeen = false;
    // The comment length is a 16-bit field, so the record starts at most 65535 bytes before its
    // latest possible place. With n = 100000 that place is 99978 and the search goes down to
    // 34443.
    const std::uint64_t lowest = n - kEndBytes > 0xffff ? n - kEndBytes - 0xffff : 0;
    // The test sees the value before the decrement, so the body runs from n - kEndBytes down to
    // lowest inclusive, also when lowest is 0.
    for (std::uint64_t at = n - kEndBytes + 1; at-- > lowest;) {
        if (get32(b + at) != kEndSig) continue;
        signatureSeen = true;
        // The signature's bytes may also occur inside the comment; a place whose comment length
        // does not lead exactly to n is passed over. As a found record starts before n, end == n
        // afterwards means none was found.
        if (at + kEndBytes + get16(b + at + 20) == n) {
            end = at;
            break;
        }
    }
    if (end == n)
        fail(signatureSeen ? QStringLiteral("its end record does not end it (it is cut short or has bytes after it)")
                           : QStringLiteral("it has no end of central directory record"));
    const std::byte *e = b + end;
    // Held wider than the fields of the end record, because the ZIP64 record may replace them with
    // 32-bit and 64-bit values.
    std::uint64_t disk = get16(e + 4), directoryDisk = get16(e + 6), diskCount = get16(e + 8), count = get16(e + 10);
    std::uint64_t directorySize = get32(e + 12), directoryOffset = get32(e + 16);
    comment_ = QByteArray(reinterpret_cast<const char *>(e + kEndBytes), qsizetype(get16(e + 20)));
    std::uint64_t directoryEnd = end;   // where the central directory must end

    // The locator is looked for only directly before the end record. Once it is there, the counts,
    // size and offset are all taken from the ZIP64 record, whether or not the end record marks
    // them.
    if (end >= kZip64LocatorBytes && get32(e - kZip64LocatorBytes) == kZip64LocatorSig) {
        const std::byte *l = e - kZip64LocatorBytes;
        const std::uint64_t locatorAt = end - kZip64LocatorBytes;
        if (get32(l + 4) != 0 || get32(l + 16) > 1) fail(QStringLiteral("it spans several disks"));
        const std::uint64_t recordAt = get64(l + 8);
        // The range tests come first, since they make the two reads at recordAt stay inside the
        // bytes. The record's own size field leaves out its first 12 bytes: a record of 56 bytes
        // directly before the locator must say 44.
        if (recordAt > locatorAt || locatorAt - recordAt < kZip64EndBytes || get32(b + recordAt) != kZip64EndSig
            || get64(b + recordAt + 4) != locatorAt - recordAt - 12)
            fail(QStringLiteral("its ZIP64 end record is damaged"));
        const std::byte *r = b + recordAt;
        disk = get32(r + 16);
        directoryDisk = get32(r + 20);
        diskCount = get64(r + 24);
        count = get64(r + 32);
        directorySize = get64(r + 40);
        directoryOffset = get64(r + 48);
        // The ZIP64 record now lies between the directory and the end record, so the directory has
        // to end where that record starts.
        directoryEnd = recordAt;
    }
    if (disk != 0 || directoryDisk != 0 || diskCount != count) fail(QStringLiteral("it spans several disks"));
    // Offsets count from the first byte of the span, so an archive with bytes put before it and
    // offsets left unadjusted is refused here.
    if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize)
        fail(QStringLiteral("its central directory does not lie right before its end record"));
    // Bounds the count before it sizes the two reserve() calls. Dividing avoids the overflow a
    // product could have: a directory of 100 bytes has room for 100 / 46 = 2 records.
    if (count > directorySize / kCentralBytes)
        fail(QStringLiteral("its central directory is too short for %1 entries").arg(count));

    // The undecoded names, index for index with entries_, for comparing bytes with the local
    // headers below.
    std::vector<QByteArray> names;
    entries_.reserve(std::size_t(count));
    names.reserve(std::size_t(count));
    std::uint64_t p = directoryOffset;
    for (std::uint64_t i = 0; i < count; ++i) {
        const QString which = QStringLiteral("central directory record %1").arg(i + 1);
        // p does not pass directoryEnd, as it advances only by record lengths that were checked to
        // fit. The fixed part is checked here, the whole record once its three variable lengths
        // are known.
        if (directoryEnd - p < kCentralBytes || get32(b + p) != kCentralSig) fail(which + QStringLiteral(" is damaged"));
        const std::byte *c = b + p;
        Entry entry;
        entry.flags = get16(c + 8);
        entry.method = get16(c + 10);
        const std::uint16_t time = get16(c + 12), date = get16(c + 14);
        entry.crc = get32(c + 16);
        std::uint64_t size = get32(c + 20), usize = get32(c + 24);
        const std::size_t nameLength = get16(c + 28), extraLength = get16(c + 30), commentLength = get16(c + 32);
        std::uint64_t startDisk = get16(c + 34);
        std::uint64_t offset = get32(c + 42);
        const std::uint64_t recordLength = kCentralBytes + nameLength + extraLength + commentLength;
        if (directoryEnd - p < recordLength) fail(which + QStringLiteral(" is damaged"));
        const QByteArray rawName(reinterpret_cast<const char *>(c + kCentralBytes), qsizetype(nameLength));
        const std::span<const std::byte> extra(c + kCentralBytes + nameLength, extraLength);
        std::span<const std::byte> zip64;
        if (!findExtra(extra, kZip64ExtraId, zip64)) fail(which + QStringLiteral(" has a damaged extra field"));
        // The ZIP64 field holds, in this order, the values marked in the record.
        std::size_t q = 0;
        // Takes the next value from the ZIP64 field and moves q past it. If only the uncompressed
        // size and the offset are marked, they come from bytes 0 to 7 and 8 to 15; an unmarked
        // value takes up no place. The order of the four calls below is therefore part of the
        // format.
        const auto wide = [&](std::uint64_t &value, std::size_t width) {
            if (zip64.size() - q < width) fail(which + QStringLiteral(" lacks its ZIP64 sizes"));
            value = width == 8 ? get64(zip64.data() + q) : get32(zip64.data() + q);
            q += width;
        };
        if (usize == kMark32) wide(usize, 8);
        if (size == kMark32) wide(size, 8);
        if (offset == kMark32) wide(offset, 8);
        if (startDisk == kMark16) wide(startDisk, 4);
        // Tested after widening, because a marked disk number may turn out to be 0.
        if (startDisk != 0) fail(QStringLiteral("it spans several disks"));
        // Decoded before the checks that follow, whose messages quote the name.
        if (!decodeName(rawName, entry.flags, entry.name)) fail(which + QStringLiteral(" has a name that is not UTF-8"));
        if (entry.flags & kEncryptedFlag) fail(QStringLiteral("entry \"%1\" is encrypted").arg(entry.name));
        // With equal sizes, data() of a stored entry is its full content.
        if (entry.method == 0 && size != usize)
            fail(QStringLiteral("stored entry \"%1\" has two different sizes").arg(entry.name));
        entry.size = size;
        entry.uncompressedSize = usize;
        entry.headerOffset = offset;
        entry.modified = fromDosTime(time, date);
        entries_.push_back(std::move(entry));
        names.push_back(rawName);
        p += recordLength;
    }
    if (p != directoryEnd) fail(QStringLiteral("its central directory holds more than its records"));
    // Kept for unlisted(), which searches for headers up to this offset.
    directoryOffset_ = directoryOffset;

    // Every local header must be there and agree with its central record; the
    // entries lie before the central directory.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry &entry = entries_[i];
        const QString which = QStringLiteral("entry \"%1\"").arg(entry.name);
        const std::uint64_t at = entry.headerOffset;
        // Demands a whole fixed header before the directory, so that the reads from l stay in
        // range.
        if (at > directoryOffset || directoryOffset - at < kLocalBytes || get32(b + at) != kLocalSig)
            fail(which + QStringLiteral(" has no local header at its offset"));
        const std::byte *l = b + at;
        const std::uint16_t flags = get16(l + 6), method = get16(l + 8);
        const std::uint32_t crc = get32(l + 14);
        std::uint64_t size = get32(l + 18), usize = get32(l + 22);
        const std::size_t nameLength = get16(l + 26), extraLength = get16(l + 28);
        if (directoryOffset - at - kLocalBytes < nameLength + extraLength)
            fail(which + QStringLiteral(" has a damaged local header"));
        // Uses the lengths in the local header, since its extra data may differ in length from the
        // central record's. A header at 100 with a name of 8 bytes and 20 extra bytes puts the
        // data at 158.
        entry.dataOffset = at + kLocalBytes + nameLength + extraLength;
        if (directoryOffset - entry.dataOffset < entry.size)
            fail(which + QStringLiteral(" runs into the central directory (it is cut short or damaged)"));
        // The lengths are compared first, which keeps memcmp inside the central name.
        const bool sameName = nameLength == std::size_t(names[i].size())
                              && std::memcmp(l + kLocalBytes, names[i].constData(), nameLength) == 0;
        bool same = sameName && method == entry.method;
        // With the descriptor bit set, the sizes and CRC follow the data, so the local fields are
        // not compared and the central values stand.
        if (same && !(flags & kDescriptorFlag)) {
            // One marked size is enough to take both from the local ZIP64 field, which must hold
            // the uncompressed size and then the compressed one.
            if (size == kMark32 || usize == kMark32) {
                std::span<const std::byte> zip64;
                const std::span<const std::byte> extra(l + kLocalBytes + nameLength, extraLength);
                if (!findExtra(extra, kZip64ExtraId, zip64) || zip64.size() < 16)
                    fail(which + QStringLiteral(" has a damaged local header"));
                usize = get64(zip64.data());
                size = get64(zip64.data() + 8);
            }
            same = crc == entry.crc && size == entry.size && usize == entry.uncompressedSize;
        }
        if (!same) fail(which + QStringLiteral(" has a local header that does not match its central record"));
    }
    // Sorts indexes instead of entries_, whose directory order decides which of two equal names
    // find() returns.
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return entries_[x].headerOffset < entries_[y].headerOffset; });
    // Comparing neighbours is enough, because each entry must end before the next header starts.
    // Two records that point to the same local header fail here as well.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const Entry &before = entries_[order[k - 1]], &after = entries_[order[k]];
        if (after.headerOffset < before.dataOffset + before.size)
            fail(QStringLiteral("entries \"%1\" and \"%2\" overlap").arg(before.name, after.name));
    }
}

// Walks the gaps between the listed entries in file order. Names are not compared with the listed
// ones, so a result may carry the name of a listed entry.
std::vector<ArchiveView::Unlisted> ArchiveView::unlisted() const
{
    std::vector<const Entry *> order;
    order.reserve(entries_.size());
    for (const Entry &e : entries_) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entry *x, const Entry *y) { return x->headerOffset < y->headerOffset; });
    const std::byte *b = bytes_.data();
    std::vector<Unlisted> out;
    // The local headers one after another from `at` up to `end`.
    const auto scan = [&](std::uint64_t at, std::uint64_t end) {
        // at stays at or below end, because a step is taken only after the data was found to fit
        // before end.
        while (end - at >= kLocalBytes && get32(b + at) == kLocalSig) {
            const std::byte *l = b + at;
            const std::uint16_t flags = get16(l + 6);
            std::uint64_t size = get32(l + 18);
            const std::size_t nameLength = get16(l + 26), extraLength = get16(l + 28);
            if (end - at - kLocalBytes < nameLength + extraLength) return;
            const QByteArray rawName(reinterpret_cast<const char *>(l + kLocalBytes), qsizetype(nameLength));
            QString name;
            if (!decodeName(rawName, flags, name)) return;
            // Reported before its size is looked at, so an entry whose end cannot be determined is
            // still in the result, as the last one of its gap.
            out.push_back({name, at});
            // Where the next header would start: known only when the header holds the size.
            if (flags & kDescriptorFlag) return;
            if (size == kMark32) {
                std::span<const std::byte> zip64;
                if (!findExtra(std::span<const std::byte>(l + kLocalBytes + nameLength, extraLength), kZip64ExtraId, zip64)
                    || zip64.size() < 16)
                    return;
                size = get64(zip64.data() + 8);
            }
            const std::uint64_t data = at + kLocalBytes + nameLength + extraLength;
            if (end - data < size) return;
            at = data + size;
        }
    };
    // End of the listed entries passed so far. With entries at 0 to 500 and 900 to 1200 and the
    // directory at 1200, the only stretch scanned is 500 to 900.
    std::uint64_t at = 0;
    for (const Entry *e : order) {
        if (e->headerOffset > at) scan(at, e->headerOffset);
        at = std::max(at, e->dataOffset + e->size);
    }
    if (directoryOffset_ > at) scan(at, directoryOffset_);
    return out;
}

// A linear search with exact comparison. The pointer refers into entries_ and is valid only as
// long as this view keeps them.
const ArchiveView::Entry *ArchiveView::find(const QString &name) const
{
    for (const Entry &e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// Cuts the archive into gap, data, gap, data and a tail, which together cover each byte once. The
// CRCs of all pieces are computed before the first comparison, so a damaged entry does not shorten
// the work; the one named is the first in file order.
std::uint32_t ArchiveView::verify() const
{
    std::vector<const Entry *> order;
    order.reserve(entries_.size());
    for (const Entry &e : entries_) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entry *x, const Entry *y) { return x->dataOffset < y->dataOffset; });
    // The archive cut into the entries' bytes and what lies between them.
    std::vector<std::span<const std::byte>> pieces;
    std::vector<const Entry *> owner;
    std::uint64_t at = 0;
    for (const Entry *e : order) {
        // What lies before the entry's data, its local header included. The overlap check in the
        // constructor keeps this length from wrapping.
        pieces.push_back(bytes_.subspan(at, e->dataOffset - at));
        owner.push_back(nullptr);
        pieces.push_back(data(*e));
        owner.push_back(e);
        at = e->dataOffset + e->size;
    }
    // The directory and end records; for an archive without entries, the whole of it.
    pieces.push_back(bytes_.subspan(at));
    owner.push_back(nullptr);
    const std::vector<std::uint32_t> crcs = crc32Ranges(pieces);
    std::uint32_t whole = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // A compressed entry's recorded CRC covers its uncompressed bytes, so the CRC of its piece
        // counts only towards the whole.
        if (owner[k] && owner[k]->stored() && crcs[k] != owner[k]->crc)
            throw FormatError(QStringLiteral("%1 is damaged: the CRC-32 of its entry \"%2\" does not match")
                                  .arg(name_, owner[k]->name));
        // Joining depends on order and on the length of the piece being added, so this must run in
        // file order.
        whole = k == 0 ? crcs[k] : crc32Combine(whole, crcs[k], pieces[k].size());
    }
    return whole;
}

} // namespace velmora::zip
