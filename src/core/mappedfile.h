#pragma once
// A whole file mapped read-only, guarded against the file being cut short.
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace velmora {

// A whole file mapped read-only. The mapping goes with the last reference.
//
// Another program may cut the file short or write to it while it is mapped. A
// page that can no longer be read (beyond the file's new end, or lost to a disk
// error) would end the process with SIGBUS on its first touch; instead, the
// process's handler of SIGBUS puts zeros in place of the mapping from that page
// on, and the file reports changed(). Whoever reads the bytes asks changed()
// once done and treats the bytes as damaged when it says so; damage() and
// damageText() tell another program's change from a page the file system could
// not give (a hole of a file on a full temporary file system, a disk error).
class MappedFile {
public:
    // IOError when the file cannot be opened or is no regular file.
    static std::shared_ptr<const MappedFile> open(const QString &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    QString path() const { return path_; }
    // True when the bytes are the file's pages (not read into memory): pages given
    // back (madvise) come back from the file when they are read again.
    bool mapsFile() const { return slot_ >= 0; }
    std::span<const std::byte> bytes() const { return {data_, size_}; }
    // Copies the file's bytes [at, at + len) into `out` as the file holds them now,
    // without touching the mapping (whose pages the system maps 2 MiB at a time):
    // for a reader that wants to hold only a small window of a large file. Bytes the
    // file no longer has, or that could not be read, come as zeros, as they would
    // through the mapping, and changed() then tells so. Only for mapsFile().
    void readAt(std::size_t at, char *out, std::size_t len) const;
    QDateTime modified() const { return modified_; }
    // What became of the mapped bytes since the file was mapped.
    enum class Damage {
        None,
        // Another program cut the file short, wrote to it or extended it: the file
        // at its path is still the mapped one and its size or modification time
        // differ (a file put in its place by a rename leaves the mapped one as it
        // was), or a page could not be read and the file is no longer there as
        // it was.
        Changed,
        // A page could not be read (it reads as zeros now) while the file stayed as
        // it was: its file system could not give it, for want of space (a hole of
        // a file on a full temporary file system) or by a fault of the disk.
        Unreadable,
    };
    Damage damage() const;
    bool changed() const { return damage() != Damage::None; }
    // What happened, as a clause naming the file: "another program changed <file>
    // (...)", "no space left on the device of <file>: ...", "a part of <file>
    // could not be read (...)"; empty for Damage::None.
    QString damageText() const;

private:
    MappedFile() = default;
    QString path_;
    const std::byte *data_ = nullptr;
    std::size_t size_ = 0;
    QDateTime modified_;
    std::uint64_t device_ = 0, inode_ = 0;
    std::int64_t sizeAtOpen_ = 0, mtimeAtOpen_ = 0;   // mtime in nanoseconds
    int slot_ = -1;   // in the table of guarded mappings; -1: read into memory
    int fd_ = -1;     // the mapped file, open while it is mapped (readAt)
};

namespace detail {
// Called with the path of every file MappedFile::open maps, once it is mapped and
// before its reader reads a byte of it (tests change the file there); empty: none.
void setAfterMapping(std::function<void(const QString &path)> hook);
} // namespace detail

} // namespace velmora
