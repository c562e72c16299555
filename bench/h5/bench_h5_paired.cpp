// Paired rounds of the Blosc read of a freshly written file against PyTables
// (Debian's /usr/bin/python3 with python3-tables), on the 10^8-sample float32
// channel of bench_h5: every round each side writes its Blosc level 9 file anew
// (untimed, the old one removed first) and then reads it whole into newly
// allocated memory (timed), the order of the two sides alternating. Prints every
// round (ours, peer, ratio, load), the best and median ratios and the spread of
// our rounds (slowest / fastest) and the peak resident memory of this process;
// both results are compared with the samples.
//
//     bench_h5_paired [samples] [rounds] [fresh|touched|pooled|app] [pytables|h5py]
//
// The peer writes its file with PyTables and reads it with PyTables (the default) or
// h5py (Debian's python3-h5py, the Blosc filter through HDF5's plug-in).
//
// Where our read goes: "fresh" (the default) is memory allocated as numpy
// allocates it (2 MiB-aligned, huge pages advised, untouched), "touched" the same
// written once before the clock starts, "pooled" a frame library array
// (frame::Array<float>::unwritten), which is let go at the start of the next round
// like the fresh buffer, so that the library hands its kept pages out again; "app"
// the application's own read of a channel of a sampled-data file (readndarray: the
// array it makes is timed with the read, and let go at the start of the next round).
#include "../frame/pairedruns.h"

#include "h5signal.h"

#include "frame/array.h"
#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include <sys/mman.h>
#include <sys/resource.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

const char *kPeer = R"(
import os, sys, numpy as np, tables
raw, path = sys.argv[1], sys.argv[2]
x = np.fromfile(raw, dtype='<f4')
filters = tables.Filters(complib='blosc', complevel=9)
def write(words):
    if os.path.exists(path):
        os.remove(path)
    with tables.open_file(path, 'w') as f:
        g = f.create_group('/', 'Data1', filters=filters)
        f.create_carray(g, 'current', obj=x, filters=filters)
    return {}
def read(words):
    def fn():
        if os.environ.get('VELMORA_PEER_READER') == 'h5py':
            import h5py
            with h5py.File(path, 'r') as f:
                return f['Data1/current'][...]
        with tables.open_file(path) as f:
            return f.root.Data1.current.read()
    s, y = timed(fn)
    return {'s': s, 'ok': bool(np.array_equal(y, x))}
serve({'write': write, 'read': read})
)";

// Counters of /proc/vmstat, to tell what the kernel did during a timed read.
std::vector<long long> vmstat(const std::vector<QByteArray> &keys)
{
    std::vector<long long> out(keys.size(), 0);
    QFile f(QStringLiteral("/proc/vmstat"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() != 2) continue;
        for (size_t i = 0; i < keys.size(); ++i)
            if (kv[0] == keys[i]) out[i] = kv[1].toLongLong();
    }
    return out;
}

// The high-water mark of this process's resident memory.
long long peakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const size_t n = argc > 1 ? size_t(std::stod(argv[1])) : size_t(100'000'000);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const char *target = argc > 3 ? argv[3] : "fresh";
    const char *reader = argc > 4 ? argv[4] : "pytables";
    if (std::strcmp(reader, "pytables") != 0 && std::strcmp(reader, "h5py") != 0) {
        std::fprintf(stderr, "bench_h5_paired: the peer reads with pytables or h5py\n");
        return 1;
    }
    qputenv("VELMORA_PEER_READER", reader);
    const bool touched = std::strcmp(target, "touched") == 0, pooled = std::strcmp(target, "pooled") == 0,
               appRead = std::strcmp(target, "app") == 0;
    if (!touched && !pooled && !appRead && std::strcmp(target, "fresh") != 0) {
        std::fprintf(stderr, "bench_h5_paired: the target is fresh, touched, pooled or app\n");
        return 1;
    }
    const std::vector<QByteArray> counters{"compact_stall", "thp_fault_alloc", "thp_fault_fallback", "allocstall_normal",
                                           "allocstall_movable", "pgmajfault"};
    std::vector<long long> kernel(counters.size(), 0);
    std::pair<double, double> cpu;   // user and system seconds of our read, all threads
    long ourFaults = 0;              // page faults of our read, all threads
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-bench-h5p-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_h5_paired: cannot create a temporary folder\n");
        return 1;
    }
    Buffer signal = makeSignal(n);
    const QString raw = dir.filePath(QStringLiteral("signal.f32"));
    {
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char *>(signal.get()), qint64(n * 4)) != qint64(n * 4)) {
            std::fprintf(stderr, "bench_h5_paired: cannot write %s\n", qPrintable(raw));
            return 1;
        }
    }
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    Server peer;
    if (!peer.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPythonServe) + QString::fromUtf8(kPeer), raw,
                             dir.filePath(QStringLiteral("pytables.h5"))})) {
        std::fprintf(stderr, "bench_h5_paired: no PyTables peer\n");
        return 1;
    }
    const QString ours = dir.filePath(QStringLiteral("velmora.h5"));
    bool oursOk = true, peerOk = true;
    Buffer back;
    frame::Array<float> pooledBack;
    NdArray appBack;
    auto ourRound = [&]() -> double {
        back.reset();
        pooledBack = frame::Array<float>();
        appBack = NdArray();
        QFile::remove(ours);
        {
            h5::File f = h5::File::create(ours);
            h5::Group g = f.root().createGroup(QStringLiteral("Data1"), h5::Filters::blosc(9));
            g.createDataset(QStringLiteral("current"), signal.get(), {n}, h5::Storage::chunked());
            f.close();
        }
        float *out = nullptr;   // where the read goes (the app's read makes its own array)
        if (pooled) {
            pooledBack = frame::Array<float>::unwritten(n);
            out = pooledBack.data();
        } else if (!appRead) {
            back = allocate(n);
            out = back.get();
            if (touched) std::memset(out, 0, n * sizeof(float));
        }
        const std::vector<long long> before = vmstat(counters);
        struct rusage u0, u1;
        ::getrusage(RUSAGE_SELF, &u0);
        const double s = secondsOf([&] {
            h5::File f = h5::File::open(ours);
            const h5::Dataset current = f.dataset(QStringLiteral("/Data1/current"));
            if (appRead)
                appBack = readndarray(current);
            else
                current.read(out, n);
            f.close();
        });
        ::getrusage(RUSAGE_SELF, &u1);
        const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        cpu = {secs(u1.ru_utime) - secs(u0.ru_utime), secs(u1.ru_stime) - secs(u0.ru_stime)};
        ourFaults = (u1.ru_minflt - u0.ru_minflt) + (u1.ru_majflt - u0.ru_majflt);
        const std::vector<long long> after = vmstat(counters);
        for (size_t i = 0; i < counters.size(); ++i) kernel[i] = after[i] - before[i];
        const float *result = appRead ? appBack.data<float>() : out;
        oursOk = oursOk && std::memcmp(result, signal.get(), n * sizeof(float)) == 0;
        return s;
    };
    auto peerRound = [&]() -> double {
        peer.ask(QStringLiteral("write"));
        const QJsonObject r = peer.ask(QStringLiteral("read"));
        peerOk = peerOk && r.value(QStringLiteral("ok")).toBool();
        return r.value(QStringLiteral("s")).toDouble(1e300);
    };
    std::printf("bench_h5_paired: %zu float32 samples (%.1f MB), Blosc level 9, read of a freshly written file "
                "into %s memory; %d rounds; the peer reads with %s\n", n, double(n) * 4 / 1e6, target, rounds, reader);
    std::printf("%6s %10s %10s %8s %6s   %s\n", "round", "ours [s]", "peer [s]", "ratio", "load",
                "kernel during our read (machine-wide): compaction stalls, huge-page faults, fallbacks, "
                "reclaim stalls, major faults; our user / system CPU seconds, our page faults");
    // One round of each side before the timed ones, as the other paired benchmarks
    // run each side once first: the first read of a process also starts its threads
    // and takes its first memory.
    ourRound();
    peerRound();
    Pairs pairs;
    std::vector<double> ourTimes;
    pairs.run(rounds, ourRound, peerRound, [&](int r, double o, double t, double load) {
        ourTimes.push_back(o);
        std::printf("%6d %10.3f %10.3f %7.2fx %6.1f   %lld %lld %lld %lld %lld; %.3f / %.3f, %ld\n", r, o, t, t / o, load,
                    kernel[0], kernel[1], kernel[2], kernel[3] + kernel[4], kernel[5], cpu.first, cpu.second, ourFaults);
        std::fflush(stdout);
    });
    Pairs::printHeader("");
    pairs.print(QStringLiteral("Blosc 9 read, fresh file"));
    const auto [lo, hi] = std::minmax_element(ourTimes.begin(), ourTimes.end());
    std::printf("ours: fastest %.3f s, slowest %.3f s (spread %.2fx); results %s / %s; peak resident memory %.0f MB\n",
                *lo, *hi, *hi / *lo, oursOk ? "identical" : "MISMATCH", peerOk ? "identical" : "MISMATCH",
                double(peakResidentKiB()) * 1024 / 1e6);
    QFile::remove(ours);
    return oursOk && peerOk ? 0 : 1;
}
