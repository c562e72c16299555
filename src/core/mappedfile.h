#pragma once
// A whole file mapped read-only, guarded against the file being cut short.
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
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

} // namespace velmora
