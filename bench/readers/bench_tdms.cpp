// bench_tdms: TDMS reads of two float64 channels, contiguous and interleaved, at
// 10^5, 10^6 and 10^7 samples per channel and a 2 GB file, against memcpy of the same
// number of bytes into touched memory measured in the same run.
//
//   bench_tdms [gigabytes] [repeats]      (defaults 2 and 5)
//
// Each figure is the median of the repeats. "warm" reads from the page cache; "cold"
// drops the file's pages first (posix_fadvise DONTNEED), so it is bound by the disk.
// npTDMS is timed as well when python3 can import it.
//
// Then int16 counts with NI scales, 10^7 samples per channel: one channel with a
// linear scale, and two channels of DAQmx raw data sharing one raw buffer, each with
// a polynomial of its scaler (what acquisition programs write); each file is read
// scaled and raw (Values::Raw), warm, median of the repeats.
#include "tdms/tdms.h"
#include "tdms/tdmswriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace velmora;
namespace tw = velmora::tdms::test;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double medianSeconds(int repeat, const std::function<void()> &before, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < repeat; ++i) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return median(t);
}

// Two float64 channels "current" and "voltage" of perChannel samples each, in
// segments of at most 64 MB of raw data. Returns the raw bytes written.
std::uint64_t writeTdms(const QString &path, std::uint64_t perChannel, bool interleaved)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    const std::uint64_t perSegment = std::min<std::uint64_t>(perChannel, (64u << 20) / 16);
    QByteArray raw(qsizetype(perSegment * 16), '\0');
    auto *d = reinterpret_cast<double *>(raw.data());
    for (std::uint64_t i = 0; i < perSegment * 2; ++i)
        d[i] = double(i % 1000) * 0.5;
    std::uint64_t done = 0;
    std::optional<std::uint64_t> lastCount;
    while (done < perChannel) {
        const std::uint64_t n = std::min(perSegment, perChannel - done);
        tw::Segment s;
        s.interleaved = interleaved;
        if (lastCount == n) {
            s.metadata = false;
            s.newObjList = false;
        } else {
            for (const char *c : {"current", "voltage"})
                s.objects.push_back({tdms::objectPath("run", c), tw::Index{tdms::DataType::DoubleFloat, n, 0}, false,
                                     {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 2e-6)}});
        }
        s.raw = raw.left(qsizetype(n * 16));
        f.write(s.build());
        done += n;
        lastCount = n;
    }
    f.flush();
    ::fdatasync(f.handle());
    return perChannel * 16;
}

void dropCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// memcpy of bytes into memory whose pages were touched before.
double memcpyTouched(std::uint64_t bytes, int repeat)
{
    std::unique_ptr<char[]> src(new char[bytes]), dst(new char[bytes]);
    std::memset(src.get(), 1, bytes);
    std::memset(dst.get(), 0, bytes);
    const double t = medianSeconds(repeat, [] {}, [&] {
        std::memcpy(dst.get(), src.get(), bytes);
        volatile char sink = dst[bytes - 1];
        (void)sink;
    });
    return double(bytes) / t / 1e9;
}

// int16 counts with scales: `daqmx` false, one channel "c" with a linear scale;
// true, channels "ai0" and "ai1" of DAQmx raw data in one 4-byte raw buffer, each
// scale 1 a polynomial of its scaler. Segments of at most 64 MB of raw data.
void writeScaledInt16(const QString &path, std::uint64_t perChannel, bool daqmx)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const std::uint64_t channels = daqmx ? 2 : 1;
    const std::uint64_t perSegment = std::min<std::uint64_t>(perChannel, (64u << 20) / (2 * channels));
    QByteArray raw(qsizetype(perSegment * 2 * channels), '\0');
    auto *d = reinterpret_cast<std::int16_t *>(raw.data());
    for (std::uint64_t i = 0; i < perSegment * channels; ++i)
        d[i] = std::int16_t(i * 37 % 65536 - 32768);
    using tdms::DataType;
    auto scales = [&](bool polynomial) {
        std::vector<tw::Property> p{tw::prop<double>("wf_increment", DataType::DoubleFloat, 1e-5),
                                    tw::propString("NI_Scaling_Status", "unscaled"),
                                    tw::prop<std::uint32_t>("NI_Number_Of_Scales", DataType::U32, polynomial ? 2 : 1)};
        if (polynomial) {
            p.push_back(tw::propString("NI_Scale[1]_Scale_Type", "Polynomial"));
            p.push_back(tw::prop<std::int32_t>("NI_Scale[1]_Polynomial_Coefficients_Size", DataType::I32, 4));
            for (int k = 0; k < 4; ++k)
                p.push_back(tw::prop<double>(QStringLiteral("NI_Scale[1]_Polynomial_Coefficients[%1]").arg(k), DataType::DoubleFloat,
                                             k == 1 ? 3.05e-4 : 1e-9 * k));
            p.push_back(tw::prop<std::uint32_t>("NI_Scale[1]_Polynomial_Input_Source", DataType::U32, 0));
        } else {
            p.push_back(tw::propString("NI_Scale[0]_Scale_Type", "Linear"));
            p.push_back(tw::prop<double>("NI_Scale[0]_Linear_Slope", DataType::DoubleFloat, 3.05e-4));
            p.push_back(tw::prop<double>("NI_Scale[0]_Linear_Y_Intercept", DataType::DoubleFloat, -0.01));
        }
        return p;
    };
    std::uint64_t done = 0;
    std::optional<std::uint64_t> lastCount;
    while (done < perChannel) {
        const std::uint64_t n = std::min(perSegment, perChannel - done);
        tw::Segment s;
        if (lastCount == n) {
            s.metadata = false;
            s.newObjList = false;
        } else if (daqmx) {
            for (std::uint32_t c = 0; c < 2; ++c)
                s.objects.push_back({tdms::objectPath("Dev1", QStringLiteral("ai%1").arg(c)), std::nullopt, false, scales(true),
                                     tw::DaqmxIndex{n, {{3, 0, 2 * c, 0}}, {4}}});
        } else {
            s.objects.push_back({tdms::objectPath("run", "c"), tw::Index{DataType::I16, n, 0}, false, scales(false)});
        }
        s.raw = raw.left(qsizetype(n * 2 * channels));
        f.write(s.build());
        done += n;
        lastCount = n;
    }
    f.flush();
    ::fdatasync(f.handle());
}

void benchScaled(const QString &dir, int repeat)
{
    const std::uint64_t perChannel = 10000000;
    std::printf("\nscaled int16, %llu samples per channel, warm, median of %d reads\n", static_cast<unsigned long long>(perChannel), repeat);
    std::printf("%-34s %10s %10s %9s %12s\n", "file", "raw", "scaled", "scaled/raw", "scaled MS/s");
    for (bool daqmx : {false, true}) {
        const QString path = dir + QStringLiteral("/scaled.tdms");
        writeScaledInt16(path, perChannel, daqmx);
        std::size_t samples = 0;
        auto reader = [&](tdms::Values values) {
            return [&, values] {
                const tdms::File f = tdms::readFile(path, values);
                samples = 0;
                for (const tdms::Channel &c : f.groups.at(0).channels)
                    samples += c.data.size();
            };
        };
        reader(tdms::Values::Raw)();   // into the page cache
        const double raw = medianSeconds(repeat, [] {}, reader(tdms::Values::Raw));
        const double scaled = medianSeconds(repeat, [] {}, reader(tdms::Values::Scaled));
        std::printf("%-34s %8.1f ms %8.1f ms %9.2fx %12.0f\n",
                    daqmx ? "DAQmx 2 channels, polynomial" : "1 channel, linear", raw * 1e3, scaled * 1e3, scaled / raw,
                    double(samples) / scaled / 1e6);
        std::fflush(stdout);
        QFile::remove(path);
    }
}

bool haveNptdms()
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import nptdms")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Median seconds of npTDMS reading the whole file (TdmsFile.read), or NaN.
double nptdmsSeconds(const QString &path, int repeat)
{
    const QString script = QStringLiteral(
        "import sys, time, statistics\n"
        "from nptdms import TdmsFile\n"
        "t = []\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    t0 = time.perf_counter(); f = TdmsFile.read(sys.argv[1]); t.append(time.perf_counter() - t0); del f\n"
        "print(statistics.median(t))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, QString::number(repeat)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return std::nan("");
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double gigabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const double freeGB = double(QStorageInfo(dir.path()).bytesAvailable()) / 1e9;
    if (freeGB < gigabytes * 1.25) {
        gigabytes = std::max(0.1, std::floor(freeGB / 1.25 * 10) / 10);
        std::printf("little disk space in %s: the large file scaled down to %.1f GB\n", qPrintable(dir.path()), gigabytes);
    }
    const bool python = haveNptdms();
    if (!python)
        std::printf("npTDMS cannot be imported by python3 (Debian does not package it): memcpy is the reference\n");
    std::printf("bench_tdms: 2 float64 channels, median of %d reads\n", repeat);
    std::printf("%-12s %-11s %10s %10s %10s %9s %10s\n", "layout", "per channel", "memcpy", "warm", "% memcpy", "cold",
                python ? "npTDMS" : "");

    std::vector<std::uint64_t> sizes{100000, 1000000, 10000000, std::uint64_t(gigabytes * 1e9 / 16)};
    for (std::uint64_t perChannel : sizes) {
        const std::uint64_t bytes = perChannel * 16;
        const double copy = memcpyTouched(bytes, repeat);
        for (bool interleaved : {false, true}) {
            const QString path = dir.filePath(QStringLiteral("bench.tdms"));
            writeTdms(path, perChannel, interleaved);
            std::size_t samples = 0;
            const auto read = [&] {
                const tdms::File f = tdms::readFile(path);
                samples = f.groups.at(0).channels.at(0).data.size() + f.groups.at(0).channels.at(1).data.size();
            };
            read();   // into the page cache
            const double warm = double(bytes) / medianSeconds(repeat, [] {}, read) / 1e9;
            const int coldRepeat = bytes > (1u << 30) ? std::min(repeat, 3) : repeat;
            const double cold = double(bytes) / medianSeconds(coldRepeat, [&] { dropCache(path); }, read) / 1e9;
            if (samples != perChannel * 2)
                std::printf("  (read %zu samples of %llu)\n", samples, static_cast<unsigned long long>(perChannel * 2));
            char peer[64] = "";
            if (python) {
                const double s = nptdmsSeconds(path, repeat);
                std::snprintf(peer, sizeof peer, "%6.2f GB/s (%.1fx)", double(bytes) / s / 1e9, double(bytes) / s / 1e9 > 0 ? warm / (double(bytes) / s / 1e9) : 0.0);
            }
            std::printf("%-12s %11.3g %5.2f GB/s %5.2f GB/s %9.0f%% %4.2f GB/s %s\n", interleaved ? "interleaved" : "contiguous",
                        double(perChannel), copy, warm, 100 * warm / copy, cold, peer);
            std::fflush(stdout);
            QFile::remove(path);
        }
    }
    benchScaled(dir.path(), repeat);
    return 0;
}
