/*
 * Converts DOS times and entry names for the ZIP layer and computes CRC-32 values with zlib. The
 * CRC work meets in crc32Ranges(), which cuts large input into pieces, lets threads pick them from
 * a shared counter and joins the results in order; crc32Bytes() is its case of a single range. The
 * state that outlasts a call is the ZIP64 limit, which is only held here, and the cached number of
 * processors.
 */
#include "zip/zipformat.h"

#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace velmora::zip::detail {

namespace {

// Atomic, so it may be set while other threads read it; relaxed access suffices as no other data
// is published through it.
std::atomic<std::uint64_t> g_zip64Limit{0xffffffffu};

// Code page 437, the encoding of names without bit 11 that are not UTF-8.
const char16_t kCp437High[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

// Below this many bytes the CRC is computed on the calling thread alone.
constexpr std::size_t kParallelBytes = std::size_t(2) << 20;
// Larger than the threshold above, so a single range of 3 MiB passes the threshold but makes one
// piece and starts no thread.
constexpr std::size_t kPieceBytes = std::size_t(4) << 20;

// crc32_z takes its length as size_t, so a range beyond 4 GiB needs no splitting here. The CRC of
// no bytes is 0.
std::uint32_t crcOf(const std::byte *p, std::size_t n, std::uint32_t crc = 0)
{
    return std::uint32_t(crc32_z(crc, reinterpret_cast<const Bytef *>(p), n));
}

} // namespace

std::uint64_t zip64Limit() { return g_zip64Limit.load(std::memory_order_relaxed); }
void setZip64Limit(std::uint64_t limit) { g_zip64Limit.store(limit, std::memory_order_relaxed); }

// Packs the fields into bits, with the year in seven of them, hence the limit of 1980 + 127 =
// 2107. Seconds are halved: 2024-03-15 13:45:31 gives date 0x586f and time 0x6daf, which reads
// back as 13:45:30. An invalid time gets the defaults of DosTime.
DosTime dosTime(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    const QDate d = local.date();
    const QTime c = local.time();
    DosTime out;
    if (!local.isValid() || d.year() < 1980) return out;
    const int year = std::min(d.year(), 2107);
    out.date = std::uint16_t(((year - 1980) << 9) | (d.month() << 5) | d.day());
    out.time = std::uint16_t((c.hour() << 11) | (c.minute() << 5) | (c.second() / 2));
    return out;
}

// Date and time fall back separately: a date of 0 has month 0 and becomes 1980-01-01 while a valid
// time is kept. The result is in local time, as dosTime() wrote it.
QDateTime fromDosTime(std::uint16_t time, std::uint16_t date)
{
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0f, date & 0x1f);
    const QTime c((time >> 11) & 0x1f, (time >> 5) & 0x3f, 2 * (time & 0x1f));
    return QDateTime(d.isValid() ? d : QDate(1980, 1, 1), c.isValid() ? c : QTime(0, 0));
}

bool isAscii(const QByteArray &bytes)
{
    // Without the cast, bytes from 0x80 on would be negative where char is signed and would pass
    // the test.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
}

bool decodeName(const QByteArray &bytes, std::uint16_t flags, QString &out)
{
    if (isAscii(bytes)) {
        out = QString::fromLatin1(bytes);
        return true;
    }
    // Stateless makes a sequence cut off at the end an error instead of waiting for more input;
    // the other flag keeps a leading byte order mark as part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // Meaningful only after the result was turned into a QString above, which is when the decoding
    // runs.
    if (!utf8.hasError()) {
        out = std::move(text);
        return true;
    }
    // Leaves out as the caller passed it.
    if (flags & kUtf8Flag) return false;
    out.clear();
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = (unsigned char)c;
        // One character for each byte: 0x81 is index 1 of the table, 0x00fc.
        out.append(b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]));
    }
    return true;
}

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes)
{
    return std::uint32_t(crc32_combine(first, second, z_off_t(secondBytes)));
}

std::uint32_t crc32Bytes(std::span<const std::byte> bytes) { return crc32Ranges({bytes}).front(); }

// The results stand in the order of the ranges, and an empty range gives 0.
std::vector<std::uint32_t> crc32Ranges(const std::vector<std::span<const std::byte>> &ranges)
{
    std::vector<std::uint32_t> out(ranges.size(), 0);
    std::size_t total = 0;
    for (const auto &r : ranges) total += r.size();
    if (total < kParallelBytes) {
        for (std::size_t i = 0; i < ranges.size(); ++i) out[i] = crcOf(ranges[i].data(), ranges[i].size());
        return out;
    }
    struct Piece {
        std::size_t range;
        const std::byte *data;
        std::size_t size;
        std::uint32_t crc = 0;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::span<const std::byte> r = ranges[i];
        std::size_t at = 0;
        // Runs at least once, so an empty range gets a piece of its own; a range of 10 MiB gets
        // pieces of 4, 4 and 2 MiB.
        do {
            const std::size_t n = std::min(kPieceBytes, r.size() - at);
            pieces.push_back({i, r.data() + at, n});
            at += n;
        } while (at < r.size());
    }
    // Asked once: the library reads it from the system each time.
    static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // At least 1, because reaching this point takes enough bytes for at least one piece; threads -
    // 1 below cannot wrap.
    const std::size_t threads = std::min<std::size_t>({8, hw, pieces.size()});
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // fetch_add gives each index to one thread only, so the pieces' crc fields are written
        // without a lock.
        for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();)
            pieces[k].crc = crcOf(pieces[k].data, pieces[k].size);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one do the rest.
    }
    // The calling thread takes pieces too, so the work is finished even if no other thread could
    // be started.
    work();
    // Needed before the CRCs are read, and because destroying a joinable thread ends the process.
    for (std::thread &t : pool) t.join();
    std::vector<bool> started(ranges.size(), false);
    for (const Piece &p : pieces) {
        // Pieces were added range by range in ascending offset, which is the order joining needs.
        // The first piece's CRC is taken as it is, and later ones are appended with their length.
        out[p.range] = started[p.range] ? crc32Combine(out[p.range], p.crc, p.size) : p.crc;
        started[p.range] = true;
    }
    return out;
}

} // namespace velmora::zip::detail
