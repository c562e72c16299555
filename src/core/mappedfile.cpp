#include "core/mappedfile.h"

#include "core/errors.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velmora {

namespace {

// The mappings guarded against SIGBUS: a fixed table the signal handler reads
// without locks. A slot is taken by storing its range last and freed by clearing
// its range first.
struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0}, end{0};
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
};
constexpr int kGuardSlots = 4096;
GuardSlot g_guards[kGuardSlots];
struct sigaction g_previousBus;
std::uintptr_t g_pageSize = 4096;

void onBus(int sig, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot &slot : g_guards) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        // The file no longer has this page: zeros from here to the end of the
        // mapping, and the read that faulted goes on over them.
        const std::uintptr_t from = address & ~(g_pageSize - 1);
        void *p = ::mmap(reinterpret_cast<void *>(from), end - from, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (p == MAP_FAILED)
            break;
        slot.cut.store(true, std::memory_order_release);
        return;
    }
    // Not ours: what would have happened without this handler.
    if (g_previousBus.sa_flags & SA_SIGINFO) {
        if (g_previousBus.sa_sigaction) {
            g_previousBus.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(sig);
        return;
    }
    // The faulting access runs again and ends the process, as a sent signal does.
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void installBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBus;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previousBus);
    });
}

int takeGuardSlot(const void *data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = (begin + size + g_pageSize - 1) & ~(g_pageSize - 1);
    for (int k = 0; k < kGuardSlots; ++k) {
        bool free = false;
        if (!g_guards[k].taken.compare_exchange_strong(free, true))
            continue;
        g_guards[k].cut.store(false);
        g_guards[k].end.store(end, std::memory_order_release);
        g_guards[k].begin.store(begin, std::memory_order_release);
        return k;
    }
    return -1;
}

void freeGuardSlot(int k)
{
    g_guards[k].begin.store(0, std::memory_order_release);
    g_guards[k].end.store(0, std::memory_order_release);
    g_guards[k].taken.store(false, std::memory_order_release);
}

std::mutex g_hookLock;
std::function<void(const QString &)> g_afterMapping;

void afterMapping(const QString &path)
{
    std::function<void(const QString &)> hook;
    {
        const std::lock_guard lock(g_hookLock);
        hook = g_afterMapping;
    }
    if (hook)
        hook(path);
}

std::int64_t nanoseconds(const struct timespec &t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

std::shared_ptr<const MappedFile> MappedFile::open(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) throw IOError(QStringLiteral("cannot open %1: no such file").arg(path));
        throw IOError(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::shared_ptr<MappedFile> file(new MappedFile());
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw IOError(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode)) throw IOError(QStringLiteral("cannot open %1: it is no regular file").arg(path));
    file->path_ = path;
    file->modified_ = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec));
    file->device_ = std::uint64_t(st.st_dev);
    file->inode_ = std::uint64_t(st.st_ino);
    file->sizeAtOpen_ = std::int64_t(st.st_size);
    file->mtimeAtOpen_ = nanoseconds(st.st_mtim);
    if (st.st_size <= 0) {
        afterMapping(path);
        return file;
    }
    const auto size = std::size_t(st.st_size);
    installBusHandler();
    void *p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        throw IOError(QStringLiteral("cannot map %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    file->data_ = static_cast<const std::byte *>(p);
    file->size_ = size;
    file->slot_ = takeGuardSlot(p, size);
    if (file->slot_ < 0) {
        // No guard left for another mapping: the bytes are read into memory
        // instead, where a file cut short is a short read.
        ::munmap(p, size);
        file->data_ = nullptr;
        file->size_ = 0;
        void *q = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (q == MAP_FAILED)
            throw IOError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        file->data_ = static_cast<const std::byte *>(q);
        file->size_ = size;
        auto *out = static_cast<char *>(q);
        for (std::size_t at = 0; at < size;) {
            const ssize_t got = ::pread(fd, out + at, size - at, off_t(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0)
                throw FormatError(QStringLiteral("cannot read %1: it became shorter while it was read").arg(path));
            at += std::size_t(got);
        }
        ::mprotect(q, size, PROT_READ);
        afterMapping(path);
        return file;
    }
    // Start reading ahead whatever is not in the page cache yet.
    ::madvise(p, size, MADV_WILLNEED);
    file->fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    afterMapping(path);
    return file;
}

namespace detail {

void setAfterMapping(std::function<void(const QString &path)> hook)
{
    const std::lock_guard lock(g_hookLock);
    g_afterMapping = std::move(hook);
}

} // namespace detail

MappedFile::~MappedFile()
{
    if (slot_ >= 0) freeGuardSlot(slot_);
    if (data_) ::munmap(const_cast<std::byte *>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
}

void MappedFile::readAt(std::size_t at, char *out, std::size_t len) const
{
    std::size_t got = 0;
    if (at < size_) {
        const std::size_t have = std::min(len, size_ - at);
        if (fd_ < 0) {
            std::memcpy(out, data_ + at, have);   // no descriptor left: through the mapping
            got = have;
        }
        while (got < have) {
            const ssize_t n = ::pread(fd_, out + got, have - got, off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && slot_ >= 0) g_guards[slot_].cut.store(true, std::memory_order_release);
            if (n <= 0) break;
            got += std::size_t(n);
        }
    }
    std::memset(out + got, 0, len - got);
}

MappedFile::Damage MappedFile::damage() const
{
    const bool cut = slot_ >= 0 && g_guards[slot_].cut.load(std::memory_order_acquire);
    struct stat st;
    const QByteArray native = QFile::encodeName(path_);
    const bool same = ::stat(native.constData(), &st) == 0 && std::uint64_t(st.st_dev) == device_
                      && std::uint64_t(st.st_ino) == inode_;
    if (same && (std::int64_t(st.st_size) != sizeAtOpen_ || nanoseconds(st.st_mtim) != mtimeAtOpen_))
        return Damage::Changed;
    if (!cut) return Damage::None;
    // A page the file still has could not be read: its file system failed to give
    // it. A file gone or replaced meanwhile was changed first.
    return same ? Damage::Unreadable : Damage::Changed;
}

QString MappedFile::damageText() const
{
    switch (damage()) {
    case Damage::None: return {};
    case Damage::Changed:
        return QStringLiteral("another program changed %1 (cut it short, wrote to it or extended it)").arg(path_);
    case Damage::Unreadable: break;
    }
    // A hole of a file on a full temporary file system has no page to be read into.
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path_).constData(), &fs) == 0 && fs.f_bavail == 0)
        return QStringLiteral("no space left on the device of %1: a part of it could not be read back").arg(path_);
    return QStringLiteral("a part of %1 could not be read (a fault of the disk or of its file system)").arg(path_);
}

} // namespace velmora
