#pragma once
// ZIP archives with stored (uncompressed) entries and an archive comment.
// ZIP64 is used wherever an entry or the archive needs it; names outside ASCII are
// written as UTF-8 with the language-encoding flag (general purpose bit 11). Every
// failure raises IOError (or FormatError for a file that is not a readable ZIP
// archive) naming the file.
//
// The Writer is our own streaming writer: each entry goes to the file when it is
// added, in large writes, with its CRC-32 computed once per byte. The Reader is the
// general reader over libzip (any compression method). zip/view.h reads archives
// of stored entries in place, from memory.
#include "core/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::zip {

// The files of members of an archive entry no longer held what they held when they
// were added (MappedFile::damage): another program changed them, or their file
// system could not give a part of them (a full temporary file system). The entry
// is not whole; the archive is not to be committed.
class SourceError : public IOError {
public:
    struct Failure {
        QString member;
        QString damage;   // MappedFile::damageText of its file
    };
    SourceError(const QString &message, std::vector<Failure> failures)
        : IOError(message), failures_(std::move(failures))
    {
    }
    const std::vector<Failure> &failures() const { return failures_; }

private:
    std::vector<Failure> failures_;
};

// Writes a new archive. Nothing reaches `path` until commit() succeeds: the archive
// is written to a working file beside it and renamed into place, so a failed or
// abandoned write leaves a file that was there before untouched (the working file
// is removed). The new file takes the mode of the file it replaces.
//
// A `path` that is a symbolic link is written through it: the working file goes
// beside the file the link (or chain of links) leads to, and that file is replaced,
// the link kept. The constructor refuses, before anything is written, a target that
// exists and is read-only (no write permission bit, or not writable for this
// process) or is not a regular file.
//
// The working file is "<target>.<pid>.<random>.part", held with an exclusive
// flock(2) while the writer lives. A process killed while writing leaves it behind;
// the next writer of the same target removes such leftovers of that target: files of
// this pattern owned by the user, not locked, whose process is gone (or, should the
// number have been taken again, untouched for a minute). Working files of writers
// still running, in this process or another, are left alone.
//
// One writer is used by one thread at a time.
class Writer {
public:
    // Creates the working file (IOError, also for a refused target).
    explicit Writer(const QString &path);
    ~Writer();   // discards an uncommitted archive
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void setComment(const QByteArray &comment);   // at most 65535 bytes
    // Adds the file at sourcePath under name, stored, with the file's modification
    // time. Its bytes are copied now; the file must not shrink meanwhile.
    void addFile(const QString &name, const QString &sourcePath);
    void addData(const QString &name, const QByteArray &data);

    // One entry of an inner archive: its name there and the file it is made of,
    // with the given byte ranges of the file replaced by the bytes given for them
    // (which must lie inside the file, not overlap, and stay as they are until
    // addArchive returns).
    struct Patch {
        std::uint64_t offset;
        std::span<const std::byte> bytes;
    };
    struct Member {
        QString name;
        QString sourcePath;
        std::vector<Patch> patches = {};
    };
    // Adds under name an archive of its own (stored entries, ZIP64 where needed, no
    // comment) holding the files in the given order, each with its modification
    // time, streamed straight into this archive: no inner archive file is made, and
    // the entry's CRC-32 is joined from those of its pieces, so every byte is read
    // once. The entry carries the time it was added. SourceError naming every
    // member whose file was damaged meanwhile (checked also when a write failed).
    void addArchive(const QString &name, const std::vector<Member> &members);

    // Writes the central directory and the comment and moves the file into place.
    void commit();

    // The bytes written to the working file so far; may be read on any thread while
    // another adds (for a progress display).
    std::uint64_t bytesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

struct EntryInfo {
    QString name;
    qint64 size = 0;             // uncompressed
    qint64 compressedSize = 0;
    bool stored = true;          // compression method 0
    QDateTime modified;
};

// Reads an archive.
class Reader {
public:
    explicit Reader(const QString &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QString path() const;
    QByteArray comment() const;
    QList<EntryInfo> entries() const;   // archive order
    QStringList names() const;
    bool contains(const QString &name) const;
    // The whole entry; refuses entries larger than maxBytes (IOError).
    QByteArray read(const QString &name, qint64 maxBytes = qint64(1) << 31) const;
    // Streams the entry into a new file at destPath.
    void extract(const QString &name, const QString &destPath) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace velmora::zip
