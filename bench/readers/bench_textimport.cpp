// bench_textimport: text/CSV import of 5 float64 columns at 10^5, 10^6 and 10^7 rows,
// against pandas' read_csv on the same file in the same run.
//
//   bench_textimport [max rows]      (default 10000000)
//
// Each reader runs in a process of its own (this program started again with --read,
// and Debian's python3), so that its peak resident memory is its own. Times are the
// median of several reads of the file from the page cache; the peak is the process's
// largest resident size, and "added" that peak less the resident size just before the
// first read (the Python interpreter with pandas imported, or this program).
#include "tabular/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace velmora;

namespace {

const char *kPandas = R"(
import json, resource, sys, time
import pandas as pd
path, repeat = sys.argv[1], int(sys.argv[2])
def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096
base = rss()
times = []
for _ in range(repeat):
    t0 = time.perf_counter(); df = pd.read_csv(path); times.append(time.perf_counter() - t0)
    rows = len(df); df = None
times.sort()
print(json.dumps({"time": times[len(times) // 2], "peak": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024,
                  "base": base, "rows": rows}))
)";

long long rssNow()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

// The child: reads the file `repeat` times and prints the figures as JSON.
int readMode(const QString &path, int repeat)
{
    const long long base = rssNow();
    std::vector<double> times;
    std::int64_t rows = 0;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        frame::DataFrame df = tabular::readTextFile(path, {});
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        rows = df.rows();
    }
    std::sort(times.begin(), times.end());
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("{\"time\": %.6f, \"peak\": %lld, \"base\": %lld, \"rows\": %lld}\n", times[times.size() / 2],
                static_cast<long long>(u.ru_maxrss) * 1024, base, static_cast<long long>(rows));
    return 0;
}

// A CSV of five columns of normal numbers written as Python writes floats (shortest
// repr), about 82 bytes a row.
qint64 writeCsv(const QString &path, std::int64_t rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    std::mt19937_64 rng(1234);
    std::normal_distribution<double> normal(0.0, 1.0);
    QByteArray block = "a,b,c,d,e\n";
    char num[32];
    for (std::int64_t i = 0; i < rows; ++i) {
        for (int j = 0; j < 5; ++j) {
            const auto res = std::to_chars(num, num + sizeof num, normal(rng));
            block.append(num, res.ptr - num);
            block.append(j < 4 ? ',' : '\n');
        }
        if (block.size() > (8 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    return f.size();
}

QJsonObject run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "--read") == 0)
        return readMode(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const std::int64_t maxRows = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("text import of 5 float64 columns: ours (readTextFile) against pandas read_csv, median times\n");
    std::printf("%10s %9s %10s %10s %8s %11s %11s %11s %11s\n", "rows", "file MB", "ours [s]", "pandas [s]", "ratio",
                "ours peak", "ours added", "pd peak", "pd added");
    bool ok = true;
    for (std::int64_t rows = 100'000; rows <= maxRows; rows *= 10) {
        const QString path = dir.filePath("table.csv");
        const qint64 bytes = writeCsv(path, rows);
        const int repeat = rows >= 10'000'000 ? 3 : 5;
        const QJsonObject o = run(QCoreApplication::applicationFilePath(), {"--read", path, QString::number(repeat)});
        const QJsonObject p = run(QStringLiteral(VELMORA_PYTHON), {"-c", kPandas, path, QString::number(repeat)});
        if (o.isEmpty() || p.isEmpty() || o.value("rows").toInteger() != rows || p.value("rows").toInteger() != rows) {
            std::printf("a reader failed at %lld rows\n", static_cast<long long>(rows));
            ok = false;
            break;
        }
        const double mb = 1e6;
        const double oursAdded = o.value("peak").toDouble() - o.value("base").toDouble();
        const double pdAdded = p.value("peak").toDouble() - p.value("base").toDouble();
        std::printf("%10lld %9.1f %10.4f %10.4f %7.2fx %8.0f MB %8.0f MB %8.0f MB %8.0f MB   (ours added %.2fx the file)\n",
                    static_cast<long long>(rows), double(bytes) / mb, o.value("time").toDouble(),
                    p.value("time").toDouble(), p.value("time").toDouble() / o.value("time").toDouble(),
                    o.value("peak").toDouble() / mb, oursAdded / mb, p.value("peak").toDouble() / mb, pdAdded / mb,
                    oursAdded / double(bytes));
        std::fflush(stdout);
        QFile::remove(path);
    }
    return ok ? 0 : 2;
}
