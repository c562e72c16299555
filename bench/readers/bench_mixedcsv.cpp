// bench_mixedcsv: a CSV of mixed columns read by readTextFile and by pandas' read_csv
// (Debian's python3) at 10^5, 10^6 and 10^7 rows, in paired rounds of the same run.
//
//   bench_mixedcsv [max rows] [rounds]      (defaults 10000000 and 5; 3 rounds at 10^7)
//
// Columns: id (int64), value (float64, 5 % empty), name (one of 500 texts), day (a
// date text of 2000 days), flag (True/False) and note (a quoted text holding a comma,
// mostly distinct), about 74 bytes a row. Both readers stay up as processes of their
// own (this program started with --serve, and python3), so that each one's peak
// resident size is its own; every round reads the file once on each side, in
// alternating order, from the page cache, and lets the frame go after the clock
// stops. "added" is the peak less the resident size before the first read (so it also
// holds what the allocator keeps of the frames let go and the code first run); "a read
// adds" is the most any one read added to the resident size just before it (the
// high-water mark reset through /proc/self/clear_refs before each read). Before the
// timed rounds, in processes of their own, each side reads the file once and reports
// every column's type, number of missing values and a digest of its values (texts
// joined, numbers as their float64/int64/bool bytes), which must agree. Floats
// are compared with pandas' round-trip parser, which reads them as Python's float()
// does; its default parser is a unit in the last place off on some values.
//
// The machine's limit of a read that holds the whole file is shown beside: the
// file's bytes read into fresh memory by eight threads (pread), as the reader does.
#include "pairedruns.h"

#include "tabular/table.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>

using namespace velmora;

namespace {

long long rssNow()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

// The high-water mark of the resident size since the start or the last reset.
long long peakRss()
{
    QFile f("/proc/self/status");
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long long>(u.ru_maxrss) * 1024;
}

// Sets the high-water mark back to the resident size now.
void resetPeakRss()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

qint64 writeCsv(const QString &path, std::int64_t rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    std::mt19937_64 rng(20240611);
    std::normal_distribution<double> normal(0.0, 1000.0);
    QByteArray block = "id,value,name,day,flag,note\n";
    char num[64];
    static const char *days[] = {"31", "28", "31", "30", "31", "30", "31", "31", "30", "31", "30", "31"};
    for (std::int64_t i = 0; i < rows; ++i) {
        auto res = std::to_chars(num, num + sizeof num, std::int64_t(rng() % 2000001) - 1000000);
        block.append(num, res.ptr - num).append(',');
        if (rng() % 20 != 0) {
            res = std::to_chars(num, num + sizeof num, normal(rng));
            block.append(num, res.ptr - num);
        }
        block.append(",sample_").append(QByteArray::number(qulonglong(rng() % 500)).rightJustified(3, '0')).append(',');
        // One of 2000 days from 2015-01-01.
        int d = int(rng() % 2000), year = 2015, month = 0;
        for (;;) {
            const int len = std::atoi(days[month]) + (month == 1 && year % 4 == 0 ? 1 : 0);
            if (d < len) break;
            d -= len;
            if (++month == 12) {
                month = 0;
                ++year;
            }
        }
        std::snprintf(num, sizeof num, "%04d-%02d-%02d,", year, month + 1, d + 1);
        block.append(num);
        block.append(rng() % 2 ? "True," : "False,");
        std::snprintf(num, sizeof num, "\"pore %d, run %d\"\n", int(rng() % 2048), int(rng() % 1000));
        block.append(num);
        if (block.size() > (8 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    return f.size();
}

// Each column's type, missing count and digest, as the Python side makes them.
QJsonArray summary(const frame::DataFrame &df)
{
    QJsonArray out;
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        const frame::ColumnPtr c = df.columnAt(j);
        QCryptographicHash h(QCryptographicHash::Sha256);
        std::int64_t missing = 0;
        const std::int64_t n = c->size();
        switch (c->dtype()) {
        case frame::DType::Float64: {
            std::vector<double> v(c->f64().begin(), c->f64().end());
            for (double &x : v)
                if (std::isnan(x)) {
                    x = std::numeric_limits<double>::quiet_NaN();
                    ++missing;
                }
            h.addData(QByteArrayView(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * sizeof(double))));
            break;
        }
        case frame::DType::Int64:
            h.addData(QByteArrayView(reinterpret_cast<const char *>(c->i64().data()), qsizetype(n * 8)));
            break;
        case frame::DType::Bool:
            h.addData(QByteArrayView(reinterpret_cast<const char *>(c->b().data()), qsizetype(n)));
            break;
        default: {
            QByteArray all;
            for (std::int64_t i = 0; i < n; ++i) {
                const frame::Scalar s = c->at(i);
                if (i) all += '\x1f';
                if (s.isMissing()) {
                    all += '\x1e';
                    ++missing;
                } else {
                    all += s.str().toUtf8();
                }
            }
            h.addData(all);
        }
        }
        out.append(QJsonArray{df.columns().at(j).str(), c->dtypeName(), qint64(missing), QString::fromLatin1(h.result().toHex())});
    }
    return out;
}

// The child: answers "read" (one timed read), "summary" and "peak".
int serve(const QString &path)
{
    const long long base = rssNow();
    long long peak = peakRss(), readPeak = 0;   // the most of all reads, the most one read added
    tabular::TextOptions options;
    options.comment.clear();   // as read_csv, which knows no comment lines unless asked
    std::string line;
    while (std::getline(std::cin, line)) {
        QJsonObject answer;
        if (line == "read") {
            // The frame is let go after the clock stops, as the peer's is.
            resetPeakRss();
            const long long before = rssNow();
            frame::DataFrame df;
            answer["time"] = bench::secondsOf([&] { df = tabular::readTextFile(path, options); });
            answer["rows"] = qint64(df.rows());
            const long long after = peakRss();
            peak = std::max(peak, after);
            readPeak = std::max(readPeak, after - before);
        } else if (line == "summary") {
            answer["columns"] = summary(tabular::readTextFile(path, options));
        } else if (line == "peak") {
            answer["peak"] = double(std::max(peak, peakRss()));
            answer["base"] = double(base);
            answer["read"] = double(readPeak);
        } else {
            break;
        }
        std::cout << QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    }
    return 0;
}

const char *kPandas = R"(
import hashlib, resource
import numpy as np, pandas as pd
path = sys.argv[1]
def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096
base = rss()
def hwm():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0
most = {"peak": 0, "read": 0}
def read(words):
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = rss()
    t, df = timed(lambda: pd.read_csv(path))
    rows = len(df); df = None
    after = hwm()
    most["peak"] = max(most["peak"], after)
    most["read"] = max(most["read"], after - before)
    return {"time": t, "rows": rows}
def summary(words):
    df = pd.read_csv(path)
    exact = pd.read_csv(path, float_precision="round_trip")
    out = []
    for name in df.columns:
        c = df[name]
        if c.dtype == np.float64:
            c = exact[name]
        miss = int(c.isna().sum())
        if c.dtype == object:
            data = "\x1f".join(c.astype(object).where(~c.isna(), "\x1e").map(str)).encode()
        elif c.dtype == np.float64:
            data = np.where(np.isnan(c.to_numpy()), np.nan, c.to_numpy()).tobytes()
        else:
            data = np.ascontiguousarray(c.to_numpy()).tobytes()
        out.append([name, str(c.dtype), miss, hashlib.sha256(data).hexdigest()])
    return {"columns": out}
def peak(words):
    return {"peak": max(most["peak"], hwm()), "base": base, "read": most["read"]}
serve({"read": read, "summary": summary, "peak": peak})
)";

// The file's bytes read into fresh memory by eight threads, as the reader reads them.
double freshRead(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return 0;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char *buf = static_cast<char *>(std::malloc(size_t(size)));
    const double t = bench::secondsOf([&] {
        std::vector<std::thread> threads;
        for (int k = 0; k < 8; ++k)
            threads.emplace_back([&, k] {
                off_t at = size * k / 8;
                const off_t end = size * (k + 1) / 8;
                while (at < end) {
                    const ssize_t r = ::pread(fd, buf + at, size_t(end - at), at);
                    if (r <= 0) break;
                    at += r;
                }
            });
        for (std::thread &th : threads) th.join();
    });
    std::free(buf);
    ::close(fd);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--serve") == 0) return serve(QString::fromLocal8Bit(argv[2]));
    if (argc > 3 && std::strcmp(argv[1], "--write") == 0)   // the file alone, for profiles
        return writeCsv(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3])) > 0 ? 0 : 1;
    const std::int64_t maxRows = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::printf("mixed CSV (int, float with missing values, text, date text, bool, quoted text): readTextFile against "
                "pandas read_csv, paired rounds\n");
    bool ok = true;
    for (std::int64_t rows = 100'000; rows <= maxRows && ok; rows *= 10) {
        const QString path = dir.filePath("mixed.csv");
        const qint64 bytes = writeCsv(path, rows);
        // The comparison in processes of their own, so that the peaks below are the
        // timed reads' alone.
        bench::Server ours, peer;
        auto startBoth = [&] {
            if (ours.start(QCoreApplication::applicationFilePath(), {"--serve", path}) &&
                peer.start(QStringLiteral(VELMORA_PYTHON), {"-c", QString::fromUtf8(bench::kPythonServe) + kPandas, path}))
                return true;
            std::printf("a reader did not start\n");
            return false;
        };
        if (!startBoth())
            return 2;
        const QJsonArray a = ours.ask("summary").value("columns").toArray();
        const QJsonArray b = peer.ask("summary").value("columns").toArray();
        ours.stop();
        peer.stop();
        if (!startBoth())
            return 2;
        const bool same = !a.isEmpty() && a == b;
        ok = ok && same;
        std::printf("\n%lld rows, %.1f MB; types, missing counts and values the same as pandas': %s\n",
                    static_cast<long long>(rows), double(bytes) / 1e6, same ? "yes" : "NO");
        for (qsizetype j = 0; j < std::max(a.size(), b.size()); ++j) {
            const QJsonArray x = a.at(j).toArray(), y = b.at(j).toArray();
            std::printf("  %-6s ours %-8s %8lld missing   pandas %-8s %8lld missing   %s\n", qPrintable(x.at(0).toString()),
                        qPrintable(x.at(1).toString()), static_cast<long long>(x.at(2).toInteger()),
                        qPrintable(y.at(1).toString()), static_cast<long long>(y.at(2).toInteger()),
                        x == y ? "same" : "DIFFERENT");
        }
        bench::Pairs pairs;
        auto timeOf = [&](bench::Server &s) {
            const QJsonObject o = s.ask("read");
            if (o.value("rows").toInteger() != rows) ok = false;
            return o.value("time").toDouble();
        };
        pairs.run(rows >= 10'000'000 ? std::min(rounds, 3) : rounds, [&] { return timeOf(ours); }, [&] { return timeOf(peer); });
        const QJsonObject po = ours.ask("peak"), pp = peer.ask("peak");
        ours.stop();
        peer.stop();
        bench::Pairs::printHeader("read");
        pairs.print(QStringLiteral("read_csv / readTextFile"));
        const double oursAdded = po.value("peak").toDouble() - po.value("base").toDouble();
        const double peerAdded = pp.value("peak").toDouble() - pp.value("base").toDouble();
        std::printf("peak added: ours %.0f MB (%.2fx the file), pandas %.0f MB (%.2fx the file)\n", oursAdded / 1e6,
                    oursAdded / double(bytes), peerAdded / 1e6, peerAdded / double(bytes));
        const double oursRead = po.value("read").toDouble(), peerRead = pp.value("read").toDouble();
        std::printf("a read adds at most: ours %.1f MB (%.2fx the file), pandas %.1f MB (%.2fx the file)\n", oursRead / 1e6,
                    oursRead / double(bytes), peerRead / 1e6, peerRead / double(bytes));
        double fresh = 1e300;
        for (int r = 0; r < 3; ++r) fresh = std::min(fresh, freshRead(path));
        std::printf("the file read into fresh memory by 8 threads: %.3f ms\n", fresh * 1e3);
        std::fflush(stdout);
        QFile::remove(path);
    }
    return ok ? 0 : 2;
}
