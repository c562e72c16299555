#pragma once
// What the benchmarks that run beside a Python peer print with their figures: the
// machine's load when a row starts, and fingerprints of results that a change of speed
// must leave as they are.
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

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
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// The one-minute load average of the machine (NaN where it cannot be read).
inline double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble();
}

} // namespace velmora::bench
