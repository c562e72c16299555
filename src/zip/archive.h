#pragma once
// ZIP archives with stored (uncompressed) entries and an archive comment, over libzip.
// ZIP64 is used wherever an entry or the archive needs it; names outside ASCII are
// written as UTF-8 with the language-encoding flag. Every failure raises IOError (or
// FormatError for a file that is not a readable ZIP archive) naming the file.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::zip {

// Writes a new archive. Nothing reaches `path` until commit() succeeds: the archive
// is assembled beside it and moved into place, so a failed or abandoned write leaves
// a file that was there before untouched.
class Writer {
public:
    explicit Writer(const QString &path);
    ~Writer();   // discards an uncommitted archive
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void setComment(const QByteArray &comment);   // at most 65535 bytes
    // Adds the file at sourcePath under name, stored, with the file's modification time.
    // The file is read when commit() runs, so it must exist until then.
    void addFile(const QString &name, const QString &sourcePath);
    void addData(const QString &name, const QByteArray &data);
    void commit();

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
