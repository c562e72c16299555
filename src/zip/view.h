#pragma once
// Archives read in place: a file mapped read-only into memory, and the entries of
// an archive held in memory (a mapped file, or the bytes of an entry of another
// archive). A stored entry is a plain byte range of the archive, so it is used
// where it lies, without extracting it.
//
// Everything the archive says is checked against its bytes before it is used:
// the end records, the central directory, every local header (it must agree with
// its central record), and the entries' ranges (inside the archive, not
// overlapping). A damaged, cut or foreign archive is a FormatError naming it, never
// a read outside its bytes.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::zip {

// A whole file mapped read-only. The mapping goes with the last reference.
//
// Another program may cut the file short or write to it while it is mapped. A
// page that can no longer be read (beyond the file's new end, or lost to a disk
// error) would end the process with SIGBUS on its first touch; instead, the
// process's handler of SIGBUS puts zeros in place of the mapping from that page
// on, and the file reports changed(). Whoever reads the bytes asks changed()
// once done and treats the bytes as damaged when it says so.
class MappedFile {
public:
    // IOError when the file cannot be opened or is no regular file.
    static std::shared_ptr<const MappedFile> open(const QString &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    QString path() const { return path_; }
    std::span<const std::byte> bytes() const { return {data_, size_}; }
    QDateTime modified() const { return modified_; }
    // Whether the file changed since it was mapped: a page could not be read (it
    // reads as zeros now), or the file at its path is still the mapped one and its
    // size or modification time differ. (A file put in its place by a rename
    // leaves the mapped one as it was.)
    bool changed() const;

private:
    MappedFile() = default;
    QString path_;
    const std::byte *data_ = nullptr;
    std::size_t size_ = 0;
    QDateTime modified_;
    std::uint64_t device_ = 0, inode_ = 0;
    std::int64_t sizeAtOpen_ = 0, mtimeAtOpen_ = 0;   // mtime in nanoseconds
    int slot_ = -1;   // in the table of guarded mappings; -1: read into memory
};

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
};

// The CRC-32 of bytes, on several threads when they are many.
std::uint32_t crc32(std::span<const std::byte> bytes);

} // namespace velmora::zip
