// Writes and reads back a 10^8-sample float32 channel (a noisy, quantised
// current trace with blockade events) through the HDF5 layer, Blosc level 9
// chunked and as a plain contiguous array, then the same array with PyTables
// (Debian's python3-tables) and the same filter in the same run; prints MB/s
// for both and the ratio. Then both read a file that PyTables wrote (Blosc
// level 9, 65536-sample chunks), as users read files made elsewhere: median
// time, ratio and the peak memory each read adds.
//
//     bench_h5 [samples] [repetitions]
#include "h5signal.h"

#include "h5/h5.h"

#include "core/errors.h"
#include "core/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

using namespace velmora;
using velmora::bench::Buffer;
using velmora::bench::allocate;
using velmora::bench::makeSignal;

namespace {

// Uses the steady clock, so a change of the system time during a run can't distort the result.
// Whatever fn does counts, including opening and closing files, so untimed work belongs in a
// separate prepare step.
double seconds(const std::function<void()> &fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of reps runs; prepare runs untimed before each (removing the file of
// the previous run, so that no run times the truncation of an old file).
double best(int reps, const std::function<void()> &prepare, const std::function<void()> &fn)
{
    // Starts above any real duration, so the first run replaces it. With reps below 1 it would
    // come back unchanged; main() raises its count to at least 1.
    double b = 1e300;
    for (int r = 0; r < reps; ++r) {
        prepare();
        b = std::min(b, seconds(fn));
    }
    return b;
}

// Peak memory: the resident-set high-water mark is reset (clear_refs) before
// a run, and the run's cost is that mark less the resident set before it.
std::uint64_t statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    // An unreadable status file gives 0, the same as a missing key, and median() then reports 0 MB
    // instead of failing.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the match cover the whole field name, so a longer name that begins with key
    // isn't taken for it. For key "VmRSS" a line "VmRSS:   1234 kB" is cut after the colon,
    // trimmed to "1234 kB" and split, giving 1234.
    const QByteArray want = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(want))
            return line.mid(want.size()).trimmed().split(' ').front().toULongLong();
    return 0;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. If the file
// can't be opened nothing is reported, and VmHWM then still holds the highest value reached
// earlier in the process.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Median of reps runs, each after prepare (untimed); peakMB gets the largest
// memory any run added beyond what was resident before it.
double median(int reps, const std::function<void()> &prepare, const std::function<void()> &fn, double &peakMB)
{
    std::vector<double> t;
    peakMB = 0;
    for (int r = 0; r < reps; ++r) {
        // The order matters: prepare comes first, so memory it frees or makes resident is already
        // settled when the mark is reset and `before` is read. Pages of a new buffer that are
        // first touched inside fn count towards the run.
        prepare();
        resetPeak();
        const std::uint64_t before = statusKiB("VmRSS");
        t.push_back(seconds(fn));
        const std::uint64_t peak = statusKiB("VmHWM");
        // Both values are unsigned, so the comparison keeps a peak below `before` from wrapping to
        // a huge number. KiB become decimal megabytes: a growth of 390625 KiB gives 390625 * 1024
        // / 1e6 = 400 MB.
        peakMB = std::max(peakMB, peak > before ? double(peak - before) * 1024 / 1e6 : 0.0);
    }
    std::sort(t.begin(), t.end());
    // The middle element for an odd count and the upper of the two middle ones for an even count.
    // There must be at least one run; main() passes an odd number.
    return t[t.size() / 2];
}

// PyTables writes the file that both sides then read.
const char *kPyTablesForeign = R"(
import sys, numpy as np, tables
raw, path = sys.argv[1], sys.argv[2]
x = np.fromfile(raw, dtype='<f4')
filters = tables.Filters(complib='blosc', complevel=9)
with tables.open_file(path, 'w') as f:
    g = f.create_group('/', 'Data1', filters=filters)
    f.create_carray(g, 'current', obj=x, filters=filters, chunkshape=(min(65536, len(x)),))
)";

// The peer's half of the comparison. Its sys.argv order must match the argument list main()
// builds, and its keys (packed_, plain_ and foreign_ plus write, read, ok and so on) are looked up
// by name when the tables are printed. Standard output must hold nothing but the final JSON
// object, since main() parses all of it. Memory is measured as in median(), and the previous array
// is dropped before each foreign read so that it doesn't count as already resident.
const char *kPyTables = R"(
import os, sys, time, json, numpy as np, tables
raw, folder, reps, foreign, freps = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
x = np.fromfile(raw, dtype='<f4')
filters = tables.Filters(complib='blosc', complevel=9)
def best(fn, prepare=lambda: None):
    b = 1e300
    for _ in range(reps):
        prepare()
        t0 = time.perf_counter(); fn(); b = min(b, time.perf_counter() - t0)
    return b
def remover(path):
    def fn():
        if os.path.exists(path):
            os.remove(path)
    return fn
out = {}
packed, plain = folder + '/pytables-blosc.h5', folder + '/pytables-plain.h5'
def write_packed():
    with tables.open_file(packed, 'w') as f:
        g = f.create_group('/', 'Data1', filters=filters)
        f.create_carray(g, 'current', obj=x, filters=filters)
def write_plain():
    with tables.open_file(plain, 'w') as f:
        g = f.create_group('/', 'Data1', filters=filters)
        f.create_array(g, 'current', x)
got = {}
def read(path):
    def fn():
        with tables.open_file(path) as f:
            got['y'] = f.root.Data1.current.read()
    return fn
out['blosc_threads'] = int(tables.parameters.MAX_BLOSC_THREADS)
out['packed_write'] = best(write_packed, remover(packed))
out['packed_read'] = best(read(packed))
out['packed_ok'] = bool(np.array_equal(got.pop('y'), x))
with tables.open_file(packed) as f:
    out['packed_bytes'] = int(f.root.Data1.current.size_on_disk)
    out['packed_chunk'] = int(f.root.Data1.current.chunkshape[0])
def kib(key):
    with open('/proc/self/status') as s:
        for line in s:
            if line.startswith(key + ':'):
                return int(line.split()[1])
    return 0
times, peak = [], 0
for _ in range(freps):
    got.pop('y', None)
    with open('/proc/self/clear_refs', 'w') as c:
        c.write('5')
    before = kib('VmRSS')
    t0 = time.perf_counter(); read(foreign)(); times.append(time.perf_counter() - t0)
    peak = max(peak, (kib('VmHWM') - before) * 1024 / 1e6)
times.sort()
out['foreign_read'] = times[len(times) // 2]
out['foreign_peak'] = peak
out['foreign_ok'] = bool(np.array_equal(got.pop('y'), x))
out['plain_write'] = best(write_plain, remover(plain))
out['plain_read'] = best(read(plain))
out['plain_ok'] = bool(np.array_equal(got.pop('y'), x))
print(json.dumps(out))
)";

// One storage layout's results: write and read are the best times in seconds, turned into MB/s
// when printed, bytes is the size in the file and ok tells whether the data read back equal those
// written.
struct Figures {
    double write = 0, read = 0;
    std::uint64_t bytes = 0;
    bool ok = false;
};

} // namespace

// Returns 1 when our own side fails or the shared files can't be made. A failed PyTables
// comparison or a mismatch still ends with 0 and shows up in the printed tables.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Parsed as a floating-point number, so a count can be given as 1e7.
    const size_t n = argc > 1 ? size_t(std::stod(argv[1])) : size_t(100'000'000);
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Decimal megabytes of raw samples, the basis of every MB/s figure: 10^8 samples of 4 bytes
    // are 400 MB. Compressed size plays no part in the speeds.
    const double mb = double(n) * sizeof(float) / 1e6;

    // The folder and what is left in it are deleted when dir goes out of scope, on the early
    // returns too.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-bench-h5-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_h5: cannot create a temporary folder\n");
        return 1;
    }
    std::printf("bench_h5: %zu float32 samples (%.1f MB), noisy current with events; best of %d\n", n, mb, reps);
    std::fflush(stdout);
    Buffer signal = makeSignal(n);

    const QString packedPath = dir.filePath(QStringLiteral("velmora-blosc.h5"));
    const QString plainPath = dir.filePath(QStringLiteral("velmora-plain.h5"));
    Figures packed, plain;
    std::uint64_t packedChunk = 0;
    // Each read goes to newly allocated memory, as numpy's does.
    Buffer back;
    auto fresh = [&] {
        // Released before the next allocation, so two full-size buffers needn't exist at once.
        back.reset();
        back = allocate(n);
    };
    try {
        // The timed part runs from create to close, so data written out as late as close are paid
        // for within the run.
        packed.write = best(reps, [&] { QFile::remove(packedPath); }, [&] {
            h5::File f = h5::File::create(packedPath);
            h5::Group g = f.root().createGroup(QStringLiteral("Data1"), h5::Filters::blosc(9));
            g.createDataset(QStringLiteral("current"), signal.get(), {n}, h5::Storage::chunked());
            f.close();
        });
        packed.read = best(reps, fresh, [&] {
            h5::File f = h5::File::open(packedPath);
            f.dataset(QStringLiteral("/Data1/current")).read(back.get(), n);
            f.close();
        });
        // Checks the buffer of the last run, outside the timing. The comparison is by bits, so it
        // is stricter than comparing floats: 0.0 and -0.0 would differ.
        packed.ok = std::memcmp(back.get(), signal.get(), n * sizeof(float)) == 0;
        // Opened once more after the timing, to ask for the size on disk and the chunk length of
        // the one-dimensional dataset.
        const h5::Dataset stored = h5::File::open(packedPath).dataset(QStringLiteral("/Data1/current"));
        packed.bytes = stored.storageBytes();
        packedChunk = stored.chunks().at(0);

        plain.write = best(reps, [&] { QFile::remove(plainPath); }, [&] {
            h5::File f = h5::File::create(plainPath);
            h5::Group g = f.root().createGroup(QStringLiteral("Data1"), h5::Filters::blosc(9));
            // The group carries the same filter setting as in the packed case, as in the script's
            // write_plain; the array itself is made with createArray instead of chunked storage.
            g.createArray(QStringLiteral("current"), signal.get(), {n});
            f.close();
        });
        plain.read = best(reps, fresh, [&] {
            h5::File f = h5::File::open(plainPath);
            f.dataset(QStringLiteral("/Data1/current")).read(back.get(), n);
            f.close();
        });
        plain.ok = std::memcmp(back.get(), signal.get(), n * sizeof(float)) == 0;
        plain.bytes = n * sizeof(float);
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_h5: %s\n", e.what());
        return 1;
    }
    back.reset();
    QFile::remove(packedPath);
    QFile::remove(plainPath);

    // The same samples for PyTables.
    const QString raw = dir.filePath(QStringLiteral("signal.f32"));
    {
        // The enclosing block closes the file, and so flushes it, before a Python process opens
        // it. It has no header: the scripts read it as little-endian 32-bit floats and take the
        // length from the file size.
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char *>(signal.get()), qint64(n * sizeof(float))) != qint64(n * sizeof(float))) {
            std::fprintf(stderr, "bench_h5: cannot write %s\n", qPrintable(raw));
            return 1;
        }
    }
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // A file written by PyTables, read by both: the median of enough reads to
    // time small files too.
    const QString foreignPath = dir.filePath(QStringLiteral("pytables-foreign.h5"));
    // About 3e8 samples in total, capped at 1001 runs and never fewer than reps; `| 1` makes the
    // count odd so the median is a real middle value. 10^8 samples give 3 runs, 10^6 give 300 and
    // so 301, 1000 give 1001. The inner max avoids dividing by zero.
    const int foreignReps = std::max(reps, int(std::min(1001.0, 3e8 / double(std::max<size_t>(n, 1))))) | 1;
    double foreignRead = 0, foreignPeak = 0;
    bool foreignOk = false;
    {
        QProcess writer;
        writer.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPyTablesForeign), raw, foreignPath});
        // A Python that can't be started also ends up here, as waitForFinished() then returns
        // false. The limit is 30 minutes.
        if (!writer.waitForFinished(30 * 60 * 1000) || writer.exitCode() != 0) {
            std::fprintf(stderr, "bench_h5: PyTables could not write its file: %s\n",
                         writer.readAllStandardError().constData());
            return 1;
        }
        try {
            // `signal` is still held for the check below, but it is resident before each run and
            // so isn't part of foreignPeak.
            foreignRead = median(foreignReps, fresh, [&] {
                h5::File f = h5::File::open(foreignPath);
                f.dataset(QStringLiteral("/Data1/current")).read(back.get(), n);
                f.close();
            }, foreignPeak);
            foreignOk = std::memcmp(back.get(), signal.get(), n * sizeof(float)) == 0;
        } catch (const Error &e) {
            std::fprintf(stderr, "bench_h5: %s\n", e.what());
            return 1;
        }
        back.reset();
    }
    // The raw file now holds the samples, so our copy is freed before the PyTables run, which
    // loads its own.
    signal.reset();
    QProcess py;
    // With -c, sys.argv[0] is "-c", so raw arrives as sys.argv[1] and the others follow in this
    // order.
    py.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPyTables), raw, dir.path(), QString::number(reps),
                      foreignPath, QString::number(foreignReps)});
    // Stays empty if the script fails or its output can't be parsed. The printing below tests for
    // keys, so our figures still appear, with "(not run)" for the peer.
    Record ref;
    if (!py.waitForFinished(30 * 60 * 1000) || py.exitCode() != 0) {
        std::fprintf(stderr, "bench_h5: PyTables run failed: %s\n", py.readAllStandardError().constData());
    } else {
        try {
            ref = json::readRecord(py.readAllStandardOutput());
        } catch (const Error &e) {
            std::fprintf(stderr, "bench_h5: PyTables output: %s\n", e.what());
        }
    }

    // w and r are seconds: 400 MB written in 0.5 s prints as 800 MB/s.
    auto row = [&](const char *label, double w, double r, double bytes, bool ok) {
        std::printf("  %-22s %10.0f %10.0f %10.1f %s\n", label, mb / w, mb / r, bytes / 1e6, ok ? "" : "  (MISMATCH)");
    };
    auto section = [&](const char *title, const Figures &ours, const char *key) {
        std::printf("%s\n  %-22s %10s %10s %10s\n", title, "", "write MB/s", "read MB/s", "file MB");
        row("Velmora h5", ours.write, ours.read, double(ours.bytes), ours.ok);
        const QString k = QLatin1String(key);
        // The script prints its whole result at the end, so this one key stands for the others of
        // the section.
        if (!ref.contains(k + QStringLiteral("_write"))) {
            std::printf("  PyTables               (not run)\n");
            return;
        }
        const double pw = ref.at(k + QStringLiteral("_write")).toDouble();
        const double pr = ref.at(k + QStringLiteral("_read")).toDouble();
        // The script reports a size for the packed file but none for the plain one, which falls
        // back to the raw size of the samples, as plain.bytes does.
        const double pb = ref.value(k + QStringLiteral("_bytes"), Value(double(n * sizeof(float)))).toDouble();
        row("PyTables", pw, pr, pb, ref.at(k + QStringLiteral("_ok")).toBool());
        // Peer time over our time, so above 1 means Velmora is faster: 0.6 s against 0.3 s prints
        // 2.00.
        std::printf("  %-22s %10.2f %10.2f\n", "ratio Velmora/PyTables", pw / ours.write, pr / ours.read);
    };
    section("Blosc level 9 (blosclz, shuffle), chunked", packed, "packed");
    if (ref.contains(QStringLiteral("packed_chunk")))
        std::printf("  chunks: Velmora %llu samples, PyTables %lld samples\n", (unsigned long long)packedChunk,
                    ref.at(QStringLiteral("packed_chunk")).toInt());
    // -1 stands for a thread count that PyTables didn't report.
    std::printf("  Blosc threads: Velmora up to 8 (chunks in parallel, %u cores), PyTables %lld\n",
                std::thread::hardware_concurrency(), ref.value(QStringLiteral("blosc_threads"), Value(-1)).asInt());
    section("Plain contiguous array", plain, "plain");
    // The chunk length repeats the chunkshape expression in kPyTablesForeign; the two must be
    // changed together.
    std::printf("Written by PyTables (Blosc level 9, %llu-sample chunks), read; median of %d\n"
                "  %-22s %10s %10s %s\n",
                (unsigned long long)std::min<size_t>(65536, n), foreignReps, "", "read MB/s", "peak MB", "");
    std::printf("  %-22s %10.0f %10.1f%s\n", "Velmora h5", mb / foreignRead, foreignPeak, foreignOk ? "" : "  (MISMATCH)");
    if (ref.contains(QStringLiteral("foreign_read"))) {
        const double pr = ref.at(QStringLiteral("foreign_read")).toDouble();
        std::printf("  %-22s %10.0f %10.1f%s\n", "PyTables", mb / pr, ref.at(QStringLiteral("foreign_peak")).toDouble(),
                    ref.at(QStringLiteral("foreign_ok")).toBool() ? "" : "  (MISMATCH)");
        // Medians are divided here, where the sections above divide best times; above 1 again
        // means Velmora is faster.
        std::printf("  %-22s %10.2f\n", "ratio Velmora/PyTables", pr / foreignRead);
    } else {
        std::printf("  PyTables               (not run)\n");
    }
    return 0;
}
