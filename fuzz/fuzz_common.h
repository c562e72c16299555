#pragma once
// Shared pieces of the fuzz targets: a temporary file per process for the readers that
// take a path, and quiet standard output and log (some readers print a diagnostic
// line, the loading front end logs every refused file).
#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace velmora::fuzz {

inline QString scratchFile(const char *suffix, const std::uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    const QString path = QStringLiteral("/tmp/velmora-fuzz-%1%2").arg(::getpid()).arg(QLatin1String(suffix));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace velmora::fuzz
