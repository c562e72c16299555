#pragma once
// Archives read in place: the entries of an archive held in memory (a mapped
// file, core/mappedfile.h, or the bytes of an entry of another archive). A stored
// entry is a plain byte range of the archive, so it is used where it lies, without
// extracting it.
//
// Everything the archive says is checked against its bytes before it is used:
// the end records, the central directory, every local header (it must agree with
// its central record), and the entries' ranges (inside the archive, not
// overlapping). A damaged, cut or foreign archive is a FormatError naming it, never
// a read outside its bytes.
#include "core/mappedfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::zip {

// The file mapping archives are read from (the guarded one of the core), by
// the name the archive code and its callers use.
using velmora::MappedFile;

// The entries of an archive held in memory. It refers to the bytes; they must
// outlive it.
class ArchiveView {
public:
    struct Entry {
        QString name;
        std::uint16_t method = 0;    // 0: stored
        std::uint16_t flags = 0;     // general purpose bits
        std::uint32_t crc = 0;       // CRC-32 of the uncompressed bytes
        std::uint64_t headerOffset = 0;   // of its local header
        std::uint64_t dataOffset = 0;     // of its bytes
        std::uint64_t size = 0;           // bytes in the archive
        std::uint64_t uncompressedSize = 0;
        QDateTime modified;
        bool stored() const { return method == 0; }
    };

    // Reads the archive that the whole of bytes holds (its end record ends them).
    // name is what messages call it ("/path/x.vlm", "the folder archive").
    ArchiveView(std::span<const std::byte> bytes, const QString &name);

    QString name() const { return name_; }
    std::span<const std::byte> bytes() const { return bytes_; }
    const QByteArray &comment() const { return comment_; }
    const std::vector<Entry> &entries() const { return entries_; }
    // The first entry of that name, or null.
    const Entry *find(const QString &name) const;
    // The entry's bytes as stored.
    std::span<const std::byte> data(const Entry &e) const { return bytes_.subspan(e.dataOffset, e.size); }

    // Entries whose local header lies in the archive but whose record its central
    // directory lacks (a damaged directory): found where the listed entries leave room
    // before the directory, in file order. A stretch that does not begin with a local
    // header (a data descriptor, other bytes) is not looked into further.
    struct Unlisted {
        QString name;
        std::uint64_t headerOffset = 0;
    };
    std::vector<Unlisted> unlisted() const;

    // Checks the CRC-32 of every stored entry in one pass over the archive's bytes
    // on several threads (FormatError naming the damaged entry), and returns the
    // CRC-32 of all its bytes, joined from the same pieces: the CRC that an outer
    // archive holding this one as an entry records for it.
    std::uint32_t verify() const;

private:
    std::span<const std::byte> bytes_;
    QString name_;
    QByteArray comment_;
    std::vector<Entry> entries_;
    std::uint64_t directoryOffset_ = 0;
};

// The CRC-32 of bytes, on several threads when they are many.
std::uint32_t crc32(std::span<const std::byte> bytes);

} // namespace velmora::zip
