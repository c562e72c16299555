#pragma once
// What the benchmarks that run beside a Python peer print with their figures: the
// machine's load when a row starts, and fingerprints of results that a change of speed
// must leave as they are.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace velmora::bench {

// FNV-1a, fed value by value.
class Fingerprint {
public:
    void add(std::uint64_t bits)
    {
        for (int k = 0; k < 8; ++k) {
            h_ ^= (bits >> (8 * k)) & 0xffu;
            h_ *= 1099511628211ull;
        }
    }
    void add(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        add(bits);
    }
    void add(std::span<const double> v)
    {
        for (double d : v)
            add(d);
    }
    void add(std::span<const std::byte> bytes)
    {
        for (std::byte b : bytes) {
            h_ ^= std::to_integer<std::uint64_t>(b);
            h_ *= 1099511628211ull;
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// The median of a few values (NaN for none).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? std::nan("") : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The one-minute load average of the machine (NaN where it cannot be read).
inline double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble();
}

// A memory field of /proc/self/status ("VmHWM:", "VmRSS:", ...) in MiB (NaN where it
// cannot be read).
inline double statusMiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    const qsizetype n = qsizetype(std::strlen(field));
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(n).trimmed().split(' ').front().toDouble() / 1024.0;
    return std::nan("");
}

// This process' peak resident memory in MiB (NaN where it cannot be read).
inline double peakMiB() { return statusMiB("VmHWM:"); }

// What this process holds resident now, in MiB (NaN where it cannot be read).
inline double residentMiB() { return statusMiB("VmRSS:"); }

// Starts this process' peak resident memory afresh from what it holds now, so that
// peakMiB() gives the peak of what follows (where the kernel allows it).
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Seconds and peak MiB of a peer script run by Debian's Python: prelude (its imports),
// then body, which leaves its best time in `best`. NaN for both when it fails.
inline std::pair<double, double> runPythonPeer(const QString &prelude, const QString &body)
{
    const QString script = prelude + body +
                           QStringLiteral("hwm = [l for l in open('/proc/self/status') if l.startswith('VmHWM')][0]\n"
                                          "print(best, int(hwm.split()[1]) / 1024)\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!p.waitForFinished(3600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return {std::nan(""), std::nan("")};
    }
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    return {out.value(0).toDouble(), out.value(1).toDouble()};
}

} // namespace velmora::bench
