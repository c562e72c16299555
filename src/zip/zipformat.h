#pragma once
// Private parts of the ZIP layer: record signatures and sizes, little-endian
// encoding, DOS times, name encodings and the CRC-32 of several byte ranges on
// several threads. Included only by the layer's .cpp files.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::zip::detail {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;

constexpr std::size_t kLocalBytes = 30;      // fixed part of a local header
constexpr std::size_t kCentralBytes = 46;    // fixed part of a central directory record
constexpr std::size_t kEndBytes = 22;        // end of central directory, without comment
constexpr std::size_t kZip64EndBytes = 56;   // ZIP64 end of central directory record
constexpr std::size_t kZip64LocatorBytes = 20;

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUtf8Flag = 0x0800;        // general purpose bit 11
constexpr std::uint16_t kEncryptedFlag = 0x0001;   // bit 0
constexpr std::uint16_t kDescriptorFlag = 0x0008;  // bit 3: sizes and CRC after the data

// Sizes and offsets from this value on need the ZIP64 fields (0xffffffff itself
// marks a field held in the ZIP64 extra field). Lowered by tests only.
std::uint64_t zip64Limit();
void setZip64Limit(std::uint64_t limit);

inline void put16(QByteArray &out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}
inline void put32(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}
inline void put64(QByteArray &out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.append(char((v >> (8 * i)) & 0xff));
}
inline std::uint16_t get16(const std::byte *p)
{
    return std::uint16_t(std::uint16_t(p[0]) | std::uint16_t(std::uint16_t(p[1]) << 8));
}
inline std::uint32_t get32(const std::byte *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t get64(const std::byte *p) { return std::uint64_t(get32(p)) | (std::uint64_t(get32(p + 4)) << 32); }

// MS-DOS time and date of a local time (1980-01-01 00:00 for anything earlier),
// and back.
struct DosTime {
    std::uint16_t time = 0, date = 0x21;
};
DosTime dosTime(const QDateTime &t);
QDateTime fromDosTime(std::uint16_t time, std::uint16_t date);

// An entry name as the archive stores it: UTF-8, with bit 11 when it is not ASCII.
bool isAscii(const QByteArray &bytes);
// An entry name read from an archive into out: UTF-8 when bit 11 says so or
// the bytes are valid UTF-8, else code page 437. False: bit 11 set on bytes
// that are not UTF-8.
bool decodeName(const QByteArray &bytes, std::uint16_t flags, QString &out);

// The CRC-32 of each range, computed in pieces on up to eight threads (the
// caller's among them) and joined with crc32_combine, so every byte is read
// once.
std::vector<std::uint32_t> crc32Ranges(const std::vector<std::span<const std::byte>> &ranges);
std::uint32_t crc32Bytes(std::span<const std::byte> bytes);
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes);

inline std::span<const std::byte> asBytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::byte *>(b.constData()), std::size_t(b.size())};
}

} // namespace velmora::zip::detail
