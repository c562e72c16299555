// bench_readers: reading a large TDMS file (contiguous and interleaved) and a large
// raw sample file against memcpy of the same number of bytes, in one run.
//
//   bench_readers [gigabytes]      (default 2; scaled down when the disk is short)
//
// Files are written into a temporary folder and removed afterwards; they are read
// back from the page cache, so the figures compare the readers' own work with a
// plain copy into fresh memory.
#include "tdms/tdms.h"
#include "tdms/tdmswriter.h"
#include "velmora/fileio/datafileio/puredatarw.h"

#include <QCoreApplication>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <tuple>

using namespace velmora;
namespace tw = velmora::tdms::test;

namespace {

// Runs f repeat times and keeps the shortest time, so a run slowed by other work on the machine
// doesn't count. What f allocates and frees inside its own body is timed too. With repeat at 0 the
// starting value 1e300 would come back.
double seconds(const std::function<void()> &f, int repeat = 3)
{
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// A TDMS file of two float64 channels in segments of about 128 MB.
qint64 writeTdms(const QString &path, qint64 bytes, bool interleaved)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    constexpr qint64 kSegment = 128 << 20;
    // 16 bytes hold one float64 of each channel: 134217728 / 16 = 8388608 samples per channel in a
    // segment.
    const std::uint64_t perChannel = std::uint64_t(kSegment / 16);
    QByteArray raw(qsizetype(perChannel * 16), '\0');
    // The same bytes serve both layouts; only the segment's interleaved flag says how they are
    // shared between the channels.
    auto *d = reinterpret_cast<double *>(raw.data());
    for (std::uint64_t i = 0; i < perChannel * 2; ++i)
        d[i] = double(i % 1000) * 0.5;
    qint64 written = 0;
    bool first = true;
    // Whole segments only, so the file can pass the size asked for: 2000000000 bytes become 15
    // segments, 2013265920 bytes.
    while (written < bytes) {
        tw::Segment s;
        s.interleaved = interleaved;
        if (first) {
            // Both channels go into one group, in this order; main reads them back as channels 0
            // and 1 of group 0.
            for (const char *c : {"current", "voltage"})
                s.objects.push_back({tdms::objectPath("run", c), tw::Index{tdms::DataType::DoubleFloat, perChannel, 0}, false,
                                     {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 2e-6)}});
        } else {
            // Later segments carry raw data alone and rely on the objects described in the first.
            // This holds because each segment has the same perChannel count.
            s.metadata = false;
            s.newObjList = false;
        }
        s.raw = raw;
        const QByteArray b = s.build();
        f.write(b);
        // Counts sample bytes without the segment's own headers, so that main can check the result
        // against samples * 8 and use it for the rates.
        written += raw.size();
        first = false;
    }
    return written;
}

// Writes whole blocks of 67108864 bytes and returns the total, so even a request for 1 byte gives
// one full block. main uses this for its small file.
qint64 writeRaw(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    QByteArray block(64 << 20, '\0');
    auto *v = reinterpret_cast<float *>(block.data());
    for (qsizetype i = 0; i < block.size() / 4; ++i)
        v[i] = float(i % 977);
    qint64 written = 0;
    while (written < bytes) {
        f.write(block);
        written += block.size();
    }
    return written;
}

// memcpy of the bytes into fresh memory (as a reader's new arrays are: the first
// touch of every page included) and into memory touched before.
std::pair<double, double> memcpyRates(qint64 bytes)
{
    std::unique_ptr<char[]> src(new char[size_t(bytes)]);
    // Writing the source first gives it pages of its own, so their first touch isn't timed as part
    // of the copy.
    std::memset(src.get(), 1, size_t(bytes));
    const double fresh = seconds([&] {
        // Allocated inside the timed function and left uninitialised, so the copy itself touches
        // the new pages first.
        std::unique_ptr<char[]> dst(new char[size_t(bytes)]);
        std::memcpy(dst.get(), src.get(), size_t(bytes));
        // The volatile store uses a copied byte, which keeps the optimizer from dropping the
        // memcpy.
        volatile char sink = dst[size_t(bytes) - 1];
        (void)sink;
    });
    std::unique_ptr<char[]> dst(new char[size_t(bytes)]);
    // Touches every page before the clock starts, leaving the copy alone to be timed.
    std::memset(dst.get(), 0, size_t(bytes));
    const double warm = seconds([&] {
        std::memcpy(dst.get(), src.get(), size_t(bytes));
        volatile char sink = dst[size_t(bytes) - 1];
        (void)sink;
    });
    return {double(bytes) / fresh / 1e9, double(bytes) / warm / 1e9};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double gigabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const double freeGB = double(QStorageInfo(dir.path()).bytesAvailable()) / 1e9;
    if (freeGB < gigabytes * 1.25) {
        // Rounds down to a tenth of a GB, with 0.1 as the least: with 2 GB asked for and 1.8 GB
        // free, 1.8 / 1.25 = 1.44 gives 1.4. Large files exist one at a time, so the room needed
        // is for one.
        const double scaled = std::max(0.1, std::floor(freeGB / 1.25 * 10) / 10);
        std::printf("only %.1f GB free in %s: files scaled down from %.1f GB to %.1f GB\n", freeGB,
                    qPrintable(dir.path()), gigabytes, scaled);
        gigabytes = scaled;
    }
    const qint64 bytes = qint64(gigabytes * 1e9);
    std::printf("bench_readers: %.2f GB per file\n", gigabytes);

    struct Row {
        const char *what;
        double gbps;
    };
    std::vector<Row> rows;
    double copyRate = 0, warmRate = 0;

    for (bool interleaved : {false, true}) {
        const QString path = dir.filePath(interleaved ? "interleaved.tdms" : "contiguous.tdms");
        const qint64 n = writeTdms(path, bytes, interleaved);
        // Measured once, on the first layout; the second file holds the same number of raw bytes,
        // so the rates serve both.
        if (copyRate == 0)
            std::tie(copyRate, warmRate) = memcpyRates(n);
        std::size_t samples = 0;
        const double t = seconds([&] {
            // The File is destroyed within the lambda, so letting its arrays go is part of the
            // read time.
            const tdms::File f = tdms::readFile(path);
            samples = f.groups.at(0).channels.at(0).data.size() + f.groups.at(0).channels.at(1).data.size();
        });
        if (samples * 8 != std::size_t(n))
            std::printf("  (read %zu samples of %lld bytes)\n", samples, static_cast<long long>(n));
        rows.push_back({interleaved ? "TDMS interleaved" : "TDMS contiguous", double(n) / t / 1e9});
        QFile::remove(path);
    }

    const QString rawPath = dir.filePath("samples.dat");
    const qint64 n = writeRaw(rawPath, bytes);
    std::shared_ptr<VlmSamData> data;
    // Opening is timed apart from going through the samples; data outlives the lambda because the
    // next measurement reads from it.
    const double open = seconds([&] { data = PureData_io(rawPath).read(); });
    double sum = 0;
    const double touch = seconds([&] {
        const auto s = (*data)["sweep0"]["Current"].data().span<float>();
        // The 0.0 makes the sum run in double although the samples are float.
        sum = std::accumulate(s.begin(), s.end(), 0.0);
    });
    const QString smallPath = dir.filePath("small.dat");
    writeRaw(smallPath, 1);
    // The same opening on a 64 MB file, to show beside the large one whether its time grows with
    // file size.
    const double openSmall = seconds([&] { PureData_io(smallPath).read(); });
    rows.push_back({"raw samples read through", double(n) / touch / 1e9});
    data.reset();
    QFile::remove(rawPath);
    QFile::remove(smallPath);

    std::printf("%-28s %8.2f GB/s\n", "memcpy into fresh memory", copyRate);
    std::printf("%-28s %8.2f GB/s\n", "memcpy into touched memory", warmRate);
    for (const Row &r : rows)
        std::printf("%-28s %8.2f GB/s   %5.0f %% of memcpy into fresh memory, %5.0f %% of memcpy into touched memory\n",
                    r.what, r.gbps, 100 * r.gbps / copyRate, 100 * r.gbps / warmRate);
    // Printing something that depends on sum keeps the summing loop from being optimized away; it
    // shows 1 for any positive sum.
    std::printf("%-28s %8.3f ms for %.2f GB, %.3f ms for 64 MB (sum %g)\n", "raw open (mapping)", open * 1e3,
                double(n) / 1e9, openSmall * 1e3, sum > 0 ? 1.0 : 0.0);
    return 0;
}
