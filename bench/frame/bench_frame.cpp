// Frame benchmark: a 10^6-row x 10-column float64 frame (about 1 % missing values) is
// built, sorted by one column, cleared of rows with missing values and written as CSV;
// then pandas does the same on the same numbers in the same run, and the ratio pandas
// time / our time is printed for each step. Both CSV files are compared byte for byte.
#include "frame/dataframe.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace velmora::frame;

namespace {

double seconds(const std::function<void()> &f, int repeat)
{
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

const char *kPandas = R"(
import json, sys, time
import numpy as np, pandas as pd
n, k, raw, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
cols = np.fromfile(raw, dtype=np.float64).reshape(k, n)
def best(f, repeat):
    t = 1e300
    r = None
    for _ in range(repeat):
        r = None
        t0 = time.perf_counter(); r = f(); t = min(t, time.perf_counter() - t0)
    return t, r
res = {}
res["build"], df = best(lambda: pd.DataFrame({"c%d" % j: cols[j] for j in range(k)}), 5)
res["sortq"], _ = best(lambda: df.sort_values("c0"), 5)
res["sort"], s = best(lambda: df.sort_values("c0", kind="stable"), 5)
res["dropna"], d = best(lambda: s.dropna(), 5)
res["csv"], _ = best(lambda: d.to_csv(out), 1)
print(json.dumps(res))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::int64_t n = 1'000'000;
    const int k = 10;
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> normal(0.0, 100.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<double>> cols(k, std::vector<double>(size_t(n)));
    for (auto &c : cols)
        for (auto &v : c) v = u(rng) < 0.001 ? std::nan("") : normal(rng);

    QTemporaryDir dir;
    const QString raw = dir.filePath("cols.f64"), oursCsv = dir.filePath("ours.csv"), pandasCsv = dir.filePath("pandas.csv");
    {
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        for (const auto &c : cols) f.write(reinterpret_cast<const char *>(c.data()), qint64(c.size() * sizeof(double)));
    }

    DataFrame df, sorted, clean;
    const double tBuild = seconds([&] {
        df = DataFrame();
        std::vector<std::pair<Scalar, ColumnInput>> in;
        for (int j = 0; j < k; ++j) in.emplace_back(QStringLiteral("c%1").arg(j), ColumnInput(cols[size_t(j)]));
        df = DataFrame::fromColumns(in);
    }, 5);
    const double tSort = seconds([&] { sorted = DataFrame(); sorted = df.sort_values({"c0"}, true); }, 5);
    const double tDrop = seconds([&] { clean = DataFrame(); clean = sorted.dropna(); }, 5);
    const double tCsv = seconds([&] { clean.to_csv(oursCsv); }, 1);

    QProcess py;
    py.start(QStringLiteral(VELMORA_PYTHON), {"-c", kPandas, QString::number(n), QString::number(k), raw, pandasCsv});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "pandas run failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const QJsonObject p = QJsonDocument::fromJson(py.readAllStandardOutput()).object();

    std::printf("frame of %lld rows x %d float64 columns, %lld rows after dropna\n", (long long)n, k, (long long)clean.rows());
    std::printf("%-34s %12s %12s %10s\n", "step", "ours [s]", "pandas [s]", "ratio");
    auto row = [&](const char *name, const char *key, double ours) {
        const double theirs = p.value(QLatin1String(key)).toDouble();
        std::printf("%-34s %12.4f %12.4f %9.1fx\n", name, ours, theirs, theirs / ours);
    };
    row("build from 10 columns (copied)", "build", tBuild);
    row("sort_values by one column", "sort", tSort);
    row("  (pandas' default, unstable)", "sortq", tSort);
    row("dropna (any)", "dropna", tDrop);
    row("to_csv (pandas defaults)", "csv", tCsv);
    const bool same = digest(oursCsv) == digest(pandasCsv);
    std::printf("CSV files identical: %s\n", same ? "yes" : "NO");
    return same ? 0 : 2;
}
