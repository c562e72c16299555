#pragma once
// Shared pieces of the fuzz targets: a temporary file per process for the readers that
// take a path (removed when the process ends normally), and quiet standard output and log (some readers print a diagnostic
// line, the loading front end logs every refused file).
#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace velmora::fuzz {

inline QString scratchFile(const char *suffix, const std::uint8_t *data, size_t size)
{
    static char made[128] = {};
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        std::atexit([] {
            if (made[0])
                ::unlink(made);
        });
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    const QString path = QStringLiteral("/tmp/velmora-fuzz-%1%2").arg(::getpid()).arg(QLatin1String(suffix));
    const QByteArray local = QFile::encodeName(path);
    std::strncpy(made, local.constData(), sizeof made - 1);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace velmora::fuzz
