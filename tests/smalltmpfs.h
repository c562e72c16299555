#pragma once
// A test body run where a small temporary file system of its own is mounted at a
// folder: in a child process with a user and mount namespace of its own, so that
// nothing of the machine's file systems fills up. What the body returns comes back
// as text; without namespaces (a system that refuses them) there is no result and
// the test skips.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

inline std::optional<QString> inSmallTmpfs(const QString &folder, qint64 bytes, const std::function<QString()> &body)
{
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    // What this process has buffered would be written twice otherwise.
    std::fflush(stdout);
    std::fflush(stderr);
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(out[0]);
        const auto put = [](const char *file, const QByteArray &text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0) ::close(fd);
            return ok;
        };
        // The child is the one thread of its process, as a new user namespace needs.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny")
            || !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("velmora-test", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       ("size=" + QByteArray::number(bytes)).constData()) != 0)
            ::_exit(77);
        const QByteArray text = body().toUtf8();
        for (qsizetype at = 0; at < text.size();) {
            const ssize_t w = ::write(out[1], text.constData() + at, size_t(text.size() - at));
            if (w <= 0) ::_exit(1);
            at += w;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process ended with status %1").arg(status);
    return QString::fromUtf8(text);
}

} // namespace velmora::test
