#include "zip/archive.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "zip/view.h"
#include "zip/zipformat.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::zip {

namespace {

QString libzipError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct EntryCloser {
    void operator()(zip_file_t *f) const { if (f) zip_fclose(f); }
};

} // namespace

namespace {

using namespace detail;

constexpr std::uint16_t kMadeBy = 0x033f;                    // Unix, format version 6.3
constexpr std::uint32_t kFileAttributes = 0100644u << 16;    // a regular file, rw-r--r--
constexpr qsizetype kPendingBytes = qsizetype(1) << 20;      // headers and small entries gather up to this
constexpr std::size_t kDirectBytes = std::size_t(256) << 10; // entries from this size are written directly
constexpr std::size_t kMaxWrite = std::size_t(1) << 30;
// Written bytes are handed to the disk in pieces of this size while the archive
// is still being written, so that the flush of commit() finds little left to do.
constexpr std::uint64_t kWritebackBytes = std::uint64_t(8) << 20;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Reads a byte of every page of [p, p + n). write(2) answers EFAULT for a page of a
// mapped file that the kernel cannot give (cut off the file, or a hole on a full
// temporary file system); read here, the page faults in the process instead, where
// the mapping's guard (core/mappedfile.h) puts zeros in its place and marks the file
// damaged, which addArchive then reports by name.
void touchPages(const char *p, std::size_t n)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const volatile char *bytes = p;
    for (std::size_t at = 0; at < n; at += page) (void)bytes[at];
    if (n > 0) (void)bytes[n - 1];
}

// What the local header and the central record of one stored entry say.
struct Head {
    QByteArray name;   // as stored
    std::uint16_t flags = 0;
    DosTime time;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;   // of the local header
    bool wideSize() const { return size >= zip64Limit(); }
    bool wideOffset() const { return offset >= zip64Limit(); }
    std::uint16_t needed() const { return wideSize() || wideOffset() ? 45 : 10; }
};

Head headOf(const QString &name, const QString &archive, const QDateTime &modified)
{
    Head h;
    h.name = name.toUtf8();
    if (h.name.isEmpty() || h.name.size() > 0xffff)
        throw IOError(QStringLiteral("%1: cannot add an entry named \"%2\"").arg(archive, name));
    h.flags = isAscii(h.name) ? 0 : kUtf8Flag;
    h.time = dosTime(modified);
    return h;
}

QByteArray localHeader(const Head &h)
{
    QByteArray out;
    out.reserve(qsizetype(kLocalBytes) + h.name.size() + 20);
    const bool wide = h.wideSize();
    put32(out, kLocalSig);
    put16(out, h.needed());
    put16(out, h.flags);
    put16(out, 0);   // stored
    put16(out, h.time.time);
    put16(out, h.time.date);
    put32(out, h.crc);
    put32(out, wide ? 0xffffffffu : std::uint32_t(h.size));
    put32(out, wide ? 0xffffffffu : std::uint32_t(h.size));
    put16(out, std::uint16_t(h.name.size()));
    put16(out, wide ? 20 : 0);
    out += h.name;
    if (wide) {
        put16(out, kZip64ExtraId);
        put16(out, 16);
        put64(out, h.size);
        put64(out, h.size);
    }
    return out;
}

void appendCentralRecord(QByteArray &out, const Head &h)
{
    const bool wideSize = h.wideSize(), wideOffset = h.wideOffset();
    const std::uint16_t fields = std::uint16_t((wideSize ? 16 : 0) + (wideOffset ? 8 : 0));
    put32(out, kCentralSig);
    put16(out, kMadeBy);
    put16(out, h.needed());
    put16(out, h.flags);
    put16(out, 0);   // stored
    put16(out, h.time.time);
    put16(out, h.time.date);
    put32(out, h.crc);
    put32(out, wideSize ? 0xffffffffu : std::uint32_t(h.size));
    put32(out, wideSize ? 0xffffffffu : std::uint32_t(h.size));
    put16(out, std::uint16_t(h.name.size()));
    put16(out, fields ? std::uint16_t(fields + 4) : 0);
    put16(out, 0);   // comment
    put16(out, 0);   // disk
    put16(out, 0);   // internal attributes
    put32(out, kFileAttributes);
    put32(out, wideOffset ? 0xffffffffu : std::uint32_t(h.offset));
    out += h.name;
    if (fields) {
        put16(out, kZip64ExtraId);
        put16(out, fields);
        if (wideSize) {
            put64(out, h.size);
            put64(out, h.size);
        }
        if (wideOffset) put64(out, h.offset);
    }
}

// The central directory of heads at directoryOffset and the end records after it.
QByteArray directory(const std::vector<Head> &heads, std::uint64_t directoryOffset, const QByteArray &comment)
{
    QByteArray out;
    for (const Head &h : heads) appendCentralRecord(out, h);
    const std::uint64_t count = heads.size(), size = std::uint64_t(out.size());
    const std::uint64_t limit = zip64Limit();
    if (count >= 0xffff || size >= limit || directoryOffset >= limit) {
        const std::uint64_t recordOffset = directoryOffset + size;
        put32(out, kZip64EndSig);
        put64(out, kZip64EndBytes - 12);
        put16(out, kMadeBy);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, size);
        put64(out, directoryOffset);
        put32(out, kZip64LocatorSig);
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);
    }
    put32(out, kEndSig);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint16_t(std::min<std::uint64_t>(count, 0xffff)));
    put16(out, std::uint16_t(std::min<std::uint64_t>(count, 0xffff)));
    put32(out, std::uint32_t(std::min<std::uint64_t>(size, 0xffffffffu)));
    put32(out, std::uint32_t(std::min<std::uint64_t>(directoryOffset, 0xffffffffu)));
    put16(out, std::uint16_t(comment.size()));
    out += comment;
    return out;
}

// The file a path leads to: the path itself, or where the symbolic link (or chain of
// links) it names points, the last link's text taken relative to its own folder. A
// link to nothing gives the path where the file would be made.
QByteArray followLinks(QByteArray p, const QString &shown)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        QByteArray link(qsizetype(std::max<off_t>(st.st_size, 255)) + 1, Qt::Uninitialized);
        ssize_t n;
        while ((n = ::readlink(p.constData(), link.data(), std::size_t(link.size()))) == link.size())
            link.resize(link.size() * 2);
        if (n < 0) throw IOError(QStringLiteral("cannot write %1: %2").arg(shown, systemError(errno)));
        link.truncate(n);
        const qsizetype slash = p.lastIndexOf('/');
        p = link.startsWith('/') || slash < 0 ? link : p.left(slash + 1) + link;
    }
    throw IOError(QStringLiteral("cannot write %1: %2").arg(shown, systemError(ELOOP)));
}

// A target that may be replaced: none yet, or a regular file that this process may
// write. IOError otherwise, before anything is made.
void checkReplaceable(const QByteArray &target, const QString &shown)
{
    struct stat st;
    if (::stat(target.constData(), &st) != 0) return;   // a new file, or a failure shown on creation
    if (!S_ISREG(st.st_mode)) throw IOError(QStringLiteral("cannot write %1: it is not a regular file").arg(shown));
    // Root may write any file: a file without write permission bits is read-only
    // all the same.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        throw IOError(QStringLiteral("cannot write %1: the file is read-only").arg(shown));
}

// Working files are named "<target>.<pid>.<random>.part", the target's file name as
// workNameStem gives it (a long name cut short, so that the working name fits).
constexpr char kWorkSuffix[] = ".part";
// An unlocked working file of a process number that is in use again counts as
// left over once it has not been written for this long (a writer running now
// holds its lock from the moment after it made the file).
constexpr time_t kLeftoverAge = 60;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The process number of a working file name of the file named base, or 0 when the
// name is not one.
pid_t workOwner(const QByteArray &name, const QByteArray &base)
{
    const qsizetype suffix = qsizetype(sizeof(kWorkSuffix) - 1);
    if (name.size() <= base.size() + 1 + suffix || !name.startsWith(base) || name[base.size()] != '.'
        || !name.endsWith(kWorkSuffix))
        return 0;
    const QByteArray middle = name.mid(base.size() + 1, name.size() - base.size() - 1 - suffix);
    const qsizetype dot = middle.indexOf('.');
    if (dot <= 0 || dot == middle.size() - 1) return 0;
    for (qsizetype i = 0; i < middle.size(); ++i) {
        const char c = middle[i];
        const bool digit = c >= '0' && c <= '9';
        if (i < dot ? !digit : i > dot && !digit && !(c >= 'a' && c <= 'z')) return 0;
    }
    bool ok = false;
    const qlonglong pid = middle.left(dot).toLongLong(&ok);
    return ok && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : 0;
}

// Removes the working files that writers of target killed before they finished
// left beside it (best effort: what cannot be checked or removed stays).
void removeLeftoverWork(const QByteArray &target)
{
    const QByteArray folder = folderOf(target);
    const QByteArray base = workNameStem(target.mid(target.lastIndexOf('/') + 1));
    DIR *dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const pid_t pid = workOwner(name, base);
        if (pid == 0) continue;
        const int fd = ::openat(dfd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, named;
        // The lock is free once its writer is gone; taken, it also keeps another
        // cleaner off the file.
        const bool leftover = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                              && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                              && ((::kill(pid, 0) != 0 && errno == ESRCH) || now - st.st_mtime > kLeftoverAge)
                              && ::fstatat(dfd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                              && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
        if (leftover) ::unlinkat(dfd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

std::shared_ptr<const MappedFile> mapSource(const QString &archive, const QString &name, const QString &sourcePath)
{
    if (!QFileInfo(sourcePath).isFile())
        throw IOError(QStringLiteral("%1: cannot add %2: no file %3").arg(archive, name, sourcePath));
    return MappedFile::open(sourcePath);
}

} // namespace

struct Writer::Impl {
    QString path;          // as given, for messages
    QByteArray target;     // the file replaced: path, its links followed
    QByteArray work;       // the working file beside it
    int fd = -1;
    std::uint64_t offset = 0;   // bytes written and pending
    std::uint64_t written = 0;  // bytes written to the file
    std::uint64_t handed = 0;   // bytes whose writeback has been started
    std::atomic<std::uint64_t> progress{0};   // written, for another thread to read
    QByteArray pending;
    QByteArray comment;
    std::vector<Head> heads;
    QSet<QString> names;
    bool committed = false;

    [[noreturn]] void writeFailed(int error) const
    {
        throw IOError(QStringLiteral("cannot write %1: %2").arg(path, systemError(error)));
    }
    void writeAll(const char *p, std::size_t n)
    {
        bool touched = false;
        while (n > 0) {
            const ssize_t w = ::write(fd, p, std::min(n, kMaxWrite));
            if (w < 0) {
                if (errno == EINTR) continue;
                if (errno == EFAULT && !touched) {
                    touchPages(p, std::min(n, kMaxWrite));
                    touched = true;
                    continue;
                }
                writeFailed(errno);
            }
            touched = false;
            p += w;
            n -= std::size_t(w);
            written += std::uint64_t(w);
            progress.store(written, std::memory_order_relaxed);
            startWriteback();
        }
    }
    // Starts the writeback of what was written since the last call, once it
    // is kWritebackBytes. It only starts it: the disk writes while the archive
    // goes on, and commit() still waits for all of it with fdatasync. Best
    // effort: a failure here shows there.
    void startWriteback()
    {
#ifdef __linux__
        if (written - handed < kWritebackBytes) return;
        ::sync_file_range(fd, off64_t(handed), off64_t(written - handed), SYNC_FILE_RANGE_WRITE);
        handed = written;
#endif
    }
    // Writes bytes again over bytes already written at the file offset at.
    void writeAt(std::uint64_t at, const QByteArray &bytes)
    {
        const char *p = bytes.constData();
        for (std::size_t n = std::size_t(bytes.size()); n > 0;) {
            const ssize_t w = ::pwrite(fd, p, n, off_t(at));
            if (w < 0) {
                if (errno == EINTR) continue;
                writeFailed(errno);
            }
            p += w;
            n -= std::size_t(w);
            at += std::uint64_t(w);
        }
    }
    void flush()
    {
        if (pending.isEmpty()) return;
        writeAll(pending.constData(), std::size_t(pending.size()));
        pending.clear();
    }
    void put(const QByteArray &bytes) { put(asBytes(bytes)); }
    void put(std::span<const std::byte> bytes)
    {
        if (bytes.size() >= kDirectBytes) {
            flush();
            // In pieces, each handed to the disk once written.
            const auto *p = reinterpret_cast<const char *>(bytes.data());
            for (std::size_t at = 0; at < bytes.size();) {
                const std::size_t n = std::min<std::size_t>(bytes.size() - at, std::size_t(kWritebackBytes));
                writeAll(p + at, n);
                at += n;
            }
        } else {
            pending.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
            if (pending.size() >= kPendingBytes) flush();
        }
        offset += bytes.size();
    }
    Head begin(const QString &name, const QDateTime &modified)
    {
        if (committed || fd < 0) throw IOError(QStringLiteral("%1: the archive is closed").arg(path));
        if (names.contains(name)) throw IOError(QStringLiteral("%1: cannot add %2 twice").arg(path, name));
        Head h = headOf(name, path, modified);
        h.offset = offset;
        return h;
    }
    void added(const QString &name, Head h)
    {
        names.insert(name);
        heads.push_back(std::move(h));
    }
    void addBytes(const QString &name, std::span<const std::byte> bytes, const QDateTime &modified)
    {
        Head h = begin(name, modified);
        h.crc = crc32Bytes(bytes);
        h.size = bytes.size();
        put(localHeader(h));
        put(bytes);
        added(name, std::move(h));
    }
};

Writer::Writer(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    d_->target = followLinks(QFile::encodeName(path), path);
    checkReplaceable(d_->target, path);
    removeLeftoverWork(d_->target);
    // A private name beside the target; the mode 0666 is narrowed by the umask.
    const qsizetype slash = d_->target.lastIndexOf('/');
    const QByteArray stem = d_->target.left(slash + 1) + workNameStem(d_->target.mid(slash + 1)) + '.'
                            + QByteArray::number(::getpid()) + '.';
    for (int attempt = 0; attempt < 64 && d_->fd < 0; ++attempt) {
        d_->work = stem + QByteArray::number(QRandomGenerator::system()->generate(), 36) + kWorkSuffix;
        d_->fd = ::open(d_->work.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // The file is written aside first: the folder, not the file, refused it (the
        // message named the file as if it could not be made, also when it was there).
        if (d_->fd < 0 && errno != EEXIST)
            throw IOError(QStringLiteral("cannot write %1: its folder takes no new file: %2").arg(path, systemError(errno)));
    }
    if (d_->fd < 0) throw IOError(QStringLiteral("cannot create %1: no free name for the working file").arg(path));
    // Held until the file is renamed into place or removed; best effort (a file
    // system without locks leaves the leftovers of killed writers in place). Waits
    // for a cleaner that holds it for a moment while it looks.
    while (::flock(d_->fd, LOCK_EX) != 0 && errno == EINTR) {}
}

Writer::~Writer()
{
    // Removed while still locked, so no cleaner takes it for a leftover meanwhile.
    if (!d_->committed) ::unlink(d_->work.constData());
    if (d_->fd >= 0) ::close(d_->fd);
}

std::uint64_t Writer::bytesWritten() const { return d_->progress.load(std::memory_order_relaxed); }

void Writer::setComment(const QByteArray &comment)
{
    if (comment.size() > 65535)
        throw IOError(QStringLiteral("%1: archive comment longer than 65535 bytes").arg(d_->path));
    d_->comment = comment;
}

void Writer::addFile(const QString &name, const QString &sourcePath)
{
    const auto source = mapSource(d_->path, name, sourcePath);
    d_->addBytes(name, source->bytes(), source->modified());
}

void Writer::addData(const QString &name, const QByteArray &data)
{
    d_->addBytes(name, asBytes(data), QDateTime::currentDateTime());
}

void Writer::addArchive(const QString &name, const std::vector<Member> &members)
{
    Head outer = d_->begin(name, QDateTime::currentDateTime());
    std::vector<std::shared_ptr<const MappedFile>> sources;
    // Each member's bytes in pieces: the file's own bytes between its patches.
    std::vector<std::vector<std::span<const std::byte>>> parts;
    std::vector<std::span<const std::byte>> pieces;
    for (const Member &m : members) {
        sources.push_back(mapSource(d_->path, m.name, m.sourcePath));
        const std::span<const std::byte> file = sources.back()->bytes();
        std::vector<Patch> patches = m.patches;
        std::sort(patches.begin(), patches.end(), [](const Patch &a, const Patch &b) { return a.offset < b.offset; });
        std::vector<std::span<const std::byte>> own;
        std::uint64_t at = 0;
        for (const Patch &p : patches) {
            if (p.offset < at || p.offset > file.size() || p.bytes.size() > file.size() - p.offset)
                throw IOError(QStringLiteral("%1: cannot add %2: a replaced range lies outside %3 or over another")
                                  .arg(d_->path, m.name, m.sourcePath));
            own.push_back(file.subspan(at, p.offset - at));
            own.push_back(p.bytes);
            at = p.offset + p.bytes.size();
        }
        own.push_back(file.subspan(at));
        pieces.insert(pieces.end(), own.begin(), own.end());
        parts.push_back(std::move(own));
    }
    // The CRCs are computed on other threads while the bytes are written: the
    // local headers go out with their CRC fields empty and are written again,
    // complete, once the CRCs are known (the headers' lengths do not depend on
    // them).
    std::future<std::vector<std::uint32_t>> pieceCrcs =
        std::async(std::launch::async, [&pieces] { return crc32Ranges(pieces); });
    std::vector<std::uint64_t> sizes;
    for (const auto &own : parts) {
        std::uint64_t size = 0;
        for (const std::span<const std::byte> &piece : own) size += piece.size();
        sizes.push_back(size);
    }

    // The inner archive's headers, with offsets from its own start.
    std::vector<Head> heads;
    QSet<QString> inner;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (inner.contains(members[i].name))
            throw IOError(QStringLiteral("%1: cannot add %2 twice to %3").arg(d_->path, members[i].name, name));
        inner.insert(members[i].name);
        Head h = headOf(members[i].name, d_->path, sources[i]->modified());
        h.size = sizes[i];
        h.offset = at;
        at += std::uint64_t(localHeader(h).size()) + h.size;
        heads.push_back(std::move(h));
    }
    outer.size = at + std::uint64_t(directory(heads, at, {}).size());

    const std::uint64_t outerAt = d_->offset;
    std::vector<std::uint64_t> localAt;
    // A write that fails still waits for the CRCs and the check of the sources
    // below, which name a damaged file rather than the failed write.
    std::exception_ptr writeError;
    try {
        d_->put(localHeader(outer));
        for (std::size_t i = 0; i < heads.size(); ++i) {
            localAt.push_back(d_->offset);
            d_->put(localHeader(heads[i]));
            for (const std::span<const std::byte> &piece : parts[i]) d_->put(piece);
        }
    } catch (const IOError &) {
        writeError = std::current_exception();
    }

    // Each member's CRC-32 and the entry's joined from those of their pieces.
    const std::vector<std::uint32_t> crcs = pieceCrcs.get();
    // A source cut short or rewritten by another program meanwhile gave zeros or
    // mixed bytes, as does one whose file system could not give a part of it: such
    // an archive is never committed.
    std::vector<SourceError::Failure> failures;
    QStringList texts;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (sources[i]->changed()) {
            failures.push_back({members[i].name, sources[i]->damageText()});
            texts << QStringLiteral("cannot add %1: %2").arg(members[i].name, failures.back().damage);
        }
    if (!failures.empty())
        throw SourceError(QStringLiteral("%1: %2").arg(d_->path, texts.join(QStringLiteral("; "))), std::move(failures));
    if (writeError) std::rethrow_exception(writeError);
    std::vector<QByteArray> locals;
    std::uint32_t crc = 0;
    for (std::size_t i = 0, k = 0; i < heads.size(); ++i) {
        std::uint32_t member = 0;
        for (const std::span<const std::byte> &piece : parts[i]) member = crc32Combine(member, crcs[k++], piece.size());
        heads[i].crc = member;
        locals.push_back(localHeader(heads[i]));
        crc = crc32Combine(crc, crc32Bytes(asBytes(locals[i])), std::uint64_t(locals[i].size()));
        crc = crc32Combine(crc, member, heads[i].size);
    }
    const QByteArray tail = directory(heads, at, {});
    crc = crc32Combine(crc, crc32Bytes(asBytes(tail)), std::uint64_t(tail.size()));
    outer.crc = crc;
    d_->put(tail);
    d_->flush();
    d_->writeAt(outerAt, localHeader(outer));
    for (std::size_t i = 0; i < heads.size(); ++i) d_->writeAt(localAt[i], locals[i]);
    d_->added(name, std::move(outer));
}

void Writer::commit()
{
    if (d_->committed || d_->fd < 0) throw IOError(QStringLiteral("%1: the archive is closed").arg(d_->path));
    d_->put(directory(d_->heads, d_->offset, d_->comment));
    d_->flush();
    // The new file takes the mode of the one it replaces.
    const QByteArray &target = d_->target;
    struct stat st;
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(d_->fd, st.st_mode & 07777);
    // On the disk before it takes the old file's place, so that a crash of the
    // machine leaves the old file or the whole new one.
    if (::fdatasync(d_->fd) != 0) d_->writeFailed(errno);
    // Renamed while its lock is held: a working file is never without it.
    if (::rename(d_->work.constData(), target.constData()) != 0) d_->writeFailed(errno);
    d_->committed = true;
    // The bytes are on the disk already; closing cannot lose them.
    ::close(std::exchange(d_->fd, -1));
    // The rename itself, as far as the folder allows (best effort: the new file is in
    // place either way).
    const int dir = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// ---------------------------------------------------------------------------

struct Reader::Impl {
    QString path;
    zip_t *archive = nullptr;
};

Reader::Reader(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    if (!QFileInfo(path).isFile())
        throw IOError(QStringLiteral("cannot open %1: no such file").arg(path));
    int code = 0;
    d_->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d_->archive)
        throw FormatError(QStringLiteral("%1 is not a readable ZIP archive: %2").arg(path, openError(code)));
}

Reader::~Reader()
{
    if (d_->archive)
        zip_discard(d_->archive);
}

QString Reader::path() const { return d_->path; }

QByteArray Reader::comment() const
{
    int length = 0;
    const char *text = zip_get_archive_comment(d_->archive, &length, ZIP_FL_ENC_RAW);
    return text ? QByteArray(text, length) : QByteArray();
}

QList<EntryInfo> Reader::entries() const
{
    QList<EntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(d_->archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(d_->archive, zip_uint64_t(i), 0, &st) < 0)
            throw FormatError(QStringLiteral("%1: bad entry %2: %3").arg(d_->path, QString::number(i), libzipError(d_->archive)));
        EntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = qint64(st.size);
        e.compressedSize = qint64(st.comp_size);
        e.stored = st.comp_method == ZIP_CM_STORE;
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        out << e;
    }
    return out;
}

QStringList Reader::names() const
{
    QStringList out;
    for (const EntryInfo &e : entries())
        out << e.name;
    return out;
}

bool Reader::contains(const QString &name) const
{
    return zip_name_locate(d_->archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
}

namespace {
template <class Sink>
void streamEntry(zip_t *archive, const QString &path, const QString &name, qint64 maxBytes, Sink &&sink)
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, utf8.constData(), ZIP_FL_ENC_UTF_8, &st) < 0)
        throw IOError(QStringLiteral("%1: no entry %2").arg(path, name));
    if (maxBytes >= 0 && qint64(st.size) > maxBytes)
        throw IOError(QStringLiteral("%1: entry %2 is too large (%3 bytes)").arg(path, name).arg(qint64(st.size)));
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen(archive, utf8.constData(), ZIP_FL_ENC_UTF_8));
    if (!file)
        throw FormatError(QStringLiteral("%1: cannot read entry %2: %3").arg(path, name, libzipError(archive)));
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    while (true) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            throw FormatError(QStringLiteral("%1: entry %2 is damaged: %3")
                                  .arg(path, name, QString::fromLocal8Bit(zip_file_strerror(file.get()))));
        if (got == 0)
            break;
        total += got;
        if (total > qint64(st.size))
            throw FormatError(QStringLiteral("%1: entry %2 is longer than its record").arg(path, name));
        sink(buffer.data(), qint64(got));
    }
    if (total != qint64(st.size))
        throw FormatError(QStringLiteral("%1: entry %2 is truncated").arg(path, name));
}
} // namespace

QByteArray Reader::read(const QString &name, qint64 maxBytes) const
{
    QByteArray out;
    streamEntry(d_->archive, d_->path, name, maxBytes, [&](const char *data, qint64 n) { out.append(data, n); });
    return out;
}

void Reader::extract(const QString &name, const QString &destPath) const
{
    // A plain file, removed again when the entry cannot be read whole: extracted
    // files are working copies, not worth a flush to disk each.
    QFile dest(destPath);
    if (!dest.open(QIODevice::WriteOnly))
        throw IOError(QStringLiteral("cannot create %1: %2").arg(destPath, dest.errorString()));
    try {
        streamEntry(d_->archive, d_->path, name, -1, [&](const char *data, qint64 n) {
            if (dest.write(data, n) != n)
                throw IOError(QStringLiteral("cannot write %1: %2").arg(destPath, dest.errorString()));
        });
        if (!dest.flush())
            throw IOError(QStringLiteral("cannot write %1: %2").arg(destPath, dest.errorString()));
        dest.close();
    } catch (...) {
        dest.remove();
        throw;
    }
}

} // namespace velmora::zip
