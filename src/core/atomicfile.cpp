#include "core/atomicfile.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// The file a path leads to: the path itself, or where its symbolic link (or chain of
// links) points; a link to nothing gives the path where the file would be made.
QString finalPath(const QString &path)
{
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(at);
        if (!fi.isSymLink())
            return at;
        at = fi.symLinkTarget();
    }
    throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(path, qt_error_string(ELOOP)));
}

[[noreturn]] void failed(const QByteArray &from, const QString &to, int error)
{
    ::unlink(from.constData());
    throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(to, qt_error_string(error)));
}

// A device, pipe or socket under the target's name is refused: the rename put a regular
// file in its place and the save was reported done, so that a file chosen as
// "/dev/null" or "/dev/full" (run as root) lost the system's device, and a pipe its
// reader. A folder is left to the rename, which refuses it.
bool isSpecialFile(const struct stat &st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

[[noreturn]] void notRegular(const QString &to)
{
    throw IOError(QStringLiteral("cannot write \"%1\": it is not a regular file").arg(to));
}

} // namespace

QByteArray workNameStem(const QByteArray &fileName)
{
    // 255 bytes less what a working name adds at most: "." before, ".<pid>.<random>.part"
    // after (a process number of up to 10 digits, a random number of up to 7).
    constexpr qsizetype kMax = 224;
    if (fileName.size() <= kMax)
        return fileName;
    qsizetype end = kMax;
    while (end > 0 && (static_cast<unsigned char>(fileName[end]) & 0xC0) == 0x80)
        --end;   // not inside a character's bytes
    return fileName.left(end);
}

void replaceFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    QString real;
    try {
        real = finalPath(to);
    } catch (...) {
        ::unlink(source.constData());
        throw;
    }
    const QByteArray target = QFile::encodeName(real);
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failed(source, to, errno);
    // The new file keeps the permissions of the one it replaces.
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && isSpecialFile(st)) {
        ::close(fd);
        ::unlink(source.constData());
        notRegular(to);
    }
    if (exists && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    // On the disk before it takes the old file's place, so that a crash of the machine
    // leaves the old file or the whole new one, never an empty one under the old name.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        failed(source, to, error);
    }
    ::close(fd);
    // One rename: the old file stays under its name until the new one takes it over.
    if (::rename(source.constData(), target.constData()) != 0)
        failed(source, to, errno);
    // The rename itself, as far as the folder allows (best effort: the new file is in
    // place either way).
    const QByteArray folder = QFile::encodeName(QFileInfo(real).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0)
            error = errno;
        ::close(fd);
    }
    if (error != 0)
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(path, qt_error_string(error)));
}

int writeWholeFile(const QString &path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    for (qsizetype at = 0; error == 0 && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            at += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

void writeFileAtomically(const QString &target, QByteArrayView bytes)
{
    AtomicFile out(target);
    if (const int error = writeWholeFile(out.path(), bytes))
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(target, qt_error_string(error)));
    out.commit();
}

AtomicFile::AtomicFile(const QString &target) : target_(target)
{
    const QFileInfo real(finalPath(target));
    struct stat st;
    if (::stat(QFile::encodeName(real.filePath()).constData(), &st) == 0 && isSpecialFile(st))
        notRegular(target);
    const QDir folder = real.absoluteDir();
    const QString stem = QStringLiteral(".%1.%2.")
                             .arg(QFile::decodeName(workNameStem(QFile::encodeName(real.fileName()))))
                             .arg(QCoreApplication::applicationPid());
    int error = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
        const QString path = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            work_ = path;
            return;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(target, qt_error_string(error)));
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::commit()
{
    if (committed_ || work_.isEmpty())
        throw IOError(QStringLiteral("cannot write \"%1\": nothing is left to put in place").arg(target_));
    const QString work = std::exchange(work_, QString());
    replaceFile(work, target_);
    committed_ = true;
}

void AtomicFile::discard()
{
    if (!work_.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(work_, QString())).constData());
}

} // namespace velmora
