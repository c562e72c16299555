// Frame benchmark: a 10^6-row x 10-column float64 frame (about 1 % missing values) is
// built, sorted by one column, cleared of rows with missing values and written as CSV;
// then pandas does the same on the same numbers in the same run, and the ratio pandas
// time / our time is printed for each step. Both CSV files are compared byte for byte.
// A second part runs the sheet operations on 10^6 rows (A, B uniform in [0, 1), a key K
// of 100 values, V normal): eval("C = A * 2 + B"), query("A > 0.5 and B < 0.2"),
// pivot_table of V by K (mean) and value_counts of K, against pandas on the same numbers;
// the results are compared too. A third part times the group-by mean of a value column
// by an integer key at 10^5, 10^6 and 10^7 rows (`bench_frame groupby` runs it alone).
// `bench_frame build` times the build from 10 columns alone at 10^5, 10^6 and 10^7 rows,
// beside the fastest copy of the same columns into fresh memory this machine allows.
#include "frame/dataframe.h"
#include "frame/expr.h"
#include "frame/groupby.h"
#include "frame/parallel.h"
#include "frame/reshape.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include <sys/mman.h>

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

const char *kPandasOps = R"(
import json, sys, time
import numpy as np, pandas as pd
n, raw = int(sys.argv[1]), sys.argv[2]
a = np.fromfile(raw, dtype=np.float64).reshape(4, n)
df = pd.DataFrame({"A": a[0], "B": a[1], "K": a[2].astype(np.int64), "V": a[3]})
def best(f, repeat=7):
    t = 1e300
    r = None
    for _ in range(repeat):
        t0 = time.perf_counter(); r = f(); t = min(t, time.perf_counter() - t0)
    return t, r
res = {}
d = df.copy()
res["eval"], _ = best(lambda: d.eval("C = A * 2 + B", inplace=True, engine="numexpr"))
res["evalsum"] = float(d["C"].sum())
res["query"], q = best(lambda: df.query("A > 0.5 and B < 0.2"))
res["queryrows"] = len(q)
res["pivot"], p = best(lambda: pd.pivot_table(df, values=["V"], index=["K"], aggfunc=np.mean).reset_index())
res["pivotsum"] = float(p["V"].sum())
res["vc"], v = best(lambda: df["K"].value_counts())
res["vcfirst"] = [int(v.index[0]), int(v.iloc[0])]
print(json.dumps(res))
)";

const char *kPandasGroupBy = R"(
import json, sys, time
import numpy as np, pandas as pd
n, raw = int(sys.argv[1]), sys.argv[2]
a = np.fromfile(raw, dtype=np.float64).reshape(2, n)
df = pd.DataFrame({"K": a[0].astype(np.int64), "V": a[1]})
times = []
for _ in range(int(sys.argv[3])):
    t0 = time.perf_counter(); m = df.groupby("K")["V"].mean(); times.append(time.perf_counter() - t0)
times.sort()
print(json.dumps({"mean": times[len(times) // 2], "sum": float(m.sum()), "first": float(m.iloc[0]), "groups": len(m)}))
)";

double median(const std::function<void()> &f, int repeat)
{
    std::vector<double> t;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Group-by mean of V (normal) by K (100 integer keys) at 10^5, 10^6 and 10^7 rows,
// medians against pandas' df.groupby("K")["V"].mean() on the same numbers.
bool groupByPart(const QString &dir)
{
    std::printf("\ngroup-by mean of V by K (100 keys), medians\n");
    std::printf("%-12s %12s %12s %10s\n", "rows", "ours [s]", "pandas [s]", "ratio");
    bool agree = true;
    std::mt19937_64 rng(777);
    std::normal_distribution<double> normal(0.0, 100.0);
    for (std::int64_t n = 100'000; n <= 10'000'000; n *= 10) {
        std::vector<std::int64_t> keys(static_cast<size_t>(n));
        std::vector<double> v(static_cast<size_t>(n)), k(static_cast<size_t>(n));
        for (size_t i = 0; i < size_t(n); ++i) {
            keys[i] = std::int64_t(rng() % 100);
            k[i] = double(keys[i]);
            v[i] = normal(rng);
        }
        const QString raw = dir + "/groupby.f64";
        {
            QFile f(raw);
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write(reinterpret_cast<const char *>(k.data()), qint64(k.size() * sizeof(double)));
            f.write(reinterpret_cast<const char *>(v.data()), qint64(v.size() * sizeof(double)));
        }
        const DataFrame df = DataFrame::fromColumns({{Scalar("K"), ColumnInput(std::move(keys))}, {Scalar("V"), ColumnInput(std::move(v))}});
        DataFrame means;
        const int repeat = n >= 10'000'000 ? 7 : 15;
        const double ours = median([&] { means = GroupBy(df, {Scalar("K")}).agg(Agg::Mean, {Scalar("V")}); }, repeat);
        QProcess py;
        py.start(QStringLiteral(VELMORA_PYTHON), {"-c", kPandasGroupBy, QString::number(n), raw, QString::number(repeat)});
        if (!py.waitForFinished(600000) || py.exitCode() != 0) {
            std::fprintf(stderr, "pandas run failed: %s\n", py.readAllStandardError().constData());
            return false;
        }
        const QJsonObject p = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        double sum = 0;
        for (double x : means.columnAt(1)->f64()) sum += x;
        agree = agree && means.rows() == p.value("groups").toInteger() && means.columnAt(1)->f64().front() == p.value("first").toDouble()
                && std::fabs(sum - p.value("sum").toDouble()) <= 1e-12 * std::max(1.0, std::fabs(sum));
        std::printf("%-12lld %12.5f %12.5f %9.2fx\n", static_cast<long long>(n), ours, p.value("mean").toDouble(),
                    p.value("mean").toDouble() / ours);
        std::fflush(stdout);
        QFile::remove(raw);
    }
    std::printf("group means agree with pandas: %s\n", agree ? "yes" : "NO");
    return agree;
}

const char *kPandasBuild = R"(
import json, sys, time
import numpy as np, pandas as pd
n, k, raw = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
a = np.fromfile(raw, dtype=np.float64).reshape(k, n)
cols = [a[j].copy() for j in range(k)]
times = []
for _ in range(int(sys.argv[4])):
    t0 = time.perf_counter(); d = pd.DataFrame({"c%d" % j: cols[j] for j in range(k)}); times.append(time.perf_counter() - t0)
    del d
print(json.dumps({"build": min(times)}))
)";

// The columns copied into fresh buffers (2 MiB aligned, advised to take huge pages),
// each of the frame library's pool threads first touching and copying its own row
// ranges of every column: the fastest any column storage can take a copy here. The
// buffers are freed before the next copy, outside the time.
double freshAllThreads(const std::vector<std::vector<double>> &cols, int repeat)
{
    constexpr size_t huge = size_t(2) << 20;
    const std::int64_t n = cols.empty() ? 0 : std::int64_t(cols[0].size());
    const size_t bytes = (size_t(n) * sizeof(double) + huge - 1) / huge * huge;
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        std::vector<double *> out(cols.size());
        const auto t0 = std::chrono::steady_clock::now();
        for (double *&o : out) {
            o = static_cast<double *>(std::aligned_alloc(huge, bytes));
            madvise(o, bytes, MADV_HUGEPAGE);
        }
        const auto chunks = detail::workChunks(n, detail::kPlainRowsPerThread);
        detail::forEachChunk(chunks, [&](size_t, std::int64_t b, std::int64_t e) {
            for (size_t j = 0; j < cols.size(); ++j)
                std::memcpy(out[j] + b, cols[j].data() + b, size_t(e - b) * sizeof(double));
        });
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        for (double *o : out) std::free(o);
    }
    return best;
}

// The build from 10 float64 columns alone at 10^5, 10^6 and 10^7 rows: columns the
// caller keeps (copied), columns it gives up (moved), the copy's limits on one and on
// ten threads into touched memory and on all threads into fresh memory, and pandas'
// DataFrame of a dict of arrays (best of seven each). As in pandas' loop, the frame
// made by one round is let go before the next round's clock starts.
bool buildPart(const QString &dir)
{
    constexpr int k = 10, repeat = 7;
    std::printf("frame built from %d float64 columns, best of %d\n", k, repeat);
    std::printf("%10s %12s %12s %12s %12s %12s %12s %9s %9s %9s\n", "rows", "copied [s]", "moved [s]", "memcpy 1 [s]",
                "memcpy 10 [s]", "fresh all [s]", "pandas [s]", "copied", "moved", "fresh all");
    for (const std::int64_t n : {std::int64_t(100'000), std::int64_t(1'000'000), std::int64_t(10'000'000)}) {
        std::mt19937_64 rng(99);
        std::normal_distribution<double> normal(0.0, 100.0);
        std::vector<std::vector<double>> cols(k, std::vector<double>(size_t(n)));
        for (auto &c : cols)
            for (auto &v : c) v = normal(rng);
        const QString raw = dir + "/build.f64";
        {
            QFile f(raw);
            if (!f.open(QIODevice::WriteOnly)) return false;
            for (const auto &c : cols) f.write(reinterpret_cast<const char *>(c.data()), qint64(c.size() * sizeof(double)));
        }
        DataFrame df;
        double copied = 1e300;
        for (int r = 0; r < repeat; ++r) {
            df = DataFrame();
            copied = std::min(copied, seconds([&] {
                std::vector<std::pair<Scalar, ColumnInput>> in;
                for (int j = 0; j < k; ++j) in.emplace_back(QStringLiteral("c%1").arg(j), ColumnInput(cols[size_t(j)]));
                df = DataFrame::fromColumns(in);
            }, 1));
        }
        df = DataFrame();
        double moved = 1e300;
        for (int r = 0; r < repeat; ++r) {
            std::vector<std::vector<double>> given(cols.begin(), cols.end());
            moved = std::min(moved, seconds([&] {
                std::vector<std::pair<Scalar, ColumnInput>> in;
                for (int j = 0; j < k; ++j) in.emplace_back(QStringLiteral("c%1").arg(j), ColumnInput(std::move(given[size_t(j)])));
                df = DataFrame::fromColumns(in);
            }, 1));
            df = DataFrame();
        }
        const double fresh = freshAllThreads(cols, repeat);
        std::vector<std::vector<double>> warm(cols.size());
        for (size_t j = 0; j < cols.size(); ++j) warm[j].assign(cols[j].size(), 1.0);
        const double one = seconds([&] {
            for (size_t j = 0; j < cols.size(); ++j) std::memcpy(warm[j].data(), cols[j].data(), cols[j].size() * sizeof(double));
        }, repeat);
        const double ten = seconds([&] {
            std::vector<std::thread> threads;
            for (size_t j = 0; j < cols.size(); ++j)
                threads.emplace_back([&, j] { std::memcpy(warm[j].data(), cols[j].data(), cols[j].size() * sizeof(double)); });
            for (std::thread &t : threads) t.join();
        }, repeat);
        warm.clear();
        QProcess py;
        py.start(QStringLiteral(VELMORA_PYTHON), {"-c", kPandasBuild, QString::number(n), QString::number(k), raw,
                                                   QString::number(repeat)});
        if (!py.waitForFinished(600000) || py.exitCode() != 0) {
            std::fprintf(stderr, "pandas run failed: %s\n", py.readAllStandardError().constData());
            return false;
        }
        const double theirs = QJsonDocument::fromJson(py.readAllStandardOutput()).object().value("build").toDouble();
        std::printf("%10lld %12.5f %12.6f %12.5f %12.5f %12.5f %12.5f %8.2fx %8.0fx %8.2fx\n", (long long)n, copied, moved, one,
                    ten, fresh, theirs, theirs / copied, theirs / moved, theirs / fresh);
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "groupby") == 0) {
        QTemporaryDir only;
        return groupByPart(only.path()) ? 0 : 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "build") == 0) {
        QTemporaryDir only;
        return buildPart(only.path()) ? 0 : 2;
    }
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
    // The limit of a build whose columns the caller copies on its own thread: the same
    // bytes copied by one thread into memory it has touched before.
    std::vector<std::vector<double>> warm(cols.size());
    for (size_t j = 0; j < cols.size(); ++j) warm[j].assign(cols[j].size(), 1.0);
    const double tMemcpy = seconds([&] {
        for (size_t j = 0; j < cols.size(); ++j)
            std::memcpy(warm[j].data(), cols[j].data(), cols[j].size() * sizeof(double));
    }, 5);
    // The same copy on ten threads, one column each, into touched memory: what a build
    // at three times pandas' speed would need from a copy made while the caller waits.
    const double tMemcpyThreads = seconds([&] {
        std::vector<std::thread> threads;
        for (size_t j = 0; j < cols.size(); ++j)
            threads.emplace_back([&, j] { std::memcpy(warm[j].data(), cols[j].data(), cols[j].size() * sizeof(double)); });
        for (std::thread &t : threads) t.join();
    }, 5);
    warm.clear();
    // Columns the caller gives up (moved vectors) become the frame's arrays as they are.
    double tMoved = 1e300;
    for (int r = 0; r < 5; ++r) {
        std::vector<std::vector<double>> given(cols.begin(), cols.end());
        DataFrame moved;
        tMoved = std::min(tMoved, seconds([&] {
            std::vector<std::pair<Scalar, ColumnInput>> in;
            for (int j = 0; j < k; ++j) in.emplace_back(QStringLiteral("c%1").arg(j), ColumnInput(std::move(given[size_t(j)])));
            moved = DataFrame::fromColumns(in);
        }, 1));
    }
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
    std::printf("%-34s %12.4f\n", "  (memcpy of them, one thread)", tMemcpy);
    std::printf("%-34s %12.4f\n", "  (memcpy of them, ten threads)", tMemcpyThreads);
    row("build from 10 columns (moved)", "build", tMoved);
    row("sort_values by one column", "sort", tSort);
    row("  (pandas' default, unstable)", "sortq", tSort);
    row("dropna (any)", "dropna", tDrop);
    row("to_csv (pandas defaults)", "csv", tCsv);
    const bool same = digest(oursCsv) == digest(pandasCsv);
    std::printf("CSV files identical: %s\n", same ? "yes" : "NO");

    // ---- sheet operations: expressions, query, pivot table, value counts ----------
    const size_t rows = static_cast<size_t>(n);
    std::vector<double> A(rows), B(rows), K(rows), V(rows);
    std::vector<std::int64_t> keys(rows);
    for (std::int64_t i = 0; i < n; ++i) {
        A[size_t(i)] = u(rng);
        B[size_t(i)] = u(rng);
        keys[size_t(i)] = std::int64_t(u(rng) * 100);
        K[size_t(i)] = double(keys[size_t(i)]);
        V[size_t(i)] = normal(rng);
    }
    const QString rawOps = dir.filePath("ops.f64");
    {
        QFile f(rawOps);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        for (const auto *c : {&A, &B, &K, &V}) f.write(reinterpret_cast<const char *>(c->data()), qint64(c->size() * sizeof(double)));
    }
    const DataFrame ops = DataFrame::fromColumns({{Scalar("A"), ColumnInput(A)}, {Scalar("B"), ColumnInput(B)},
                                                  {Scalar("K"), ColumnInput(keys)}, {Scalar("V"), ColumnInput(V)}});
    DataFrame evaluated;
    const double tEval = seconds([&] {
        evaluated = ops.copy(false);
        eval(evaluated, "C = A * 2 + B", inplace);
    }, 7);
    DataFrame selected;
    const double tQuery = seconds([&] { selected = query(ops, "A > 0.5 and B < 0.2"); }, 7);
    DataFrame pivot;
    const double tPivot = seconds([&] { pivot = pivot_table(ops, {Scalar("V")}, {Scalar("K")}, {}, Agg::Mean); }, 7);
    ValueCounts counts;
    const double tCounts = seconds([&] { counts = value_counts(*ops.columnAt(2)); }, 7);

    QProcess pyOps;
    pyOps.start(QStringLiteral(VELMORA_PYTHON), {"-c", kPandasOps, QString::number(n), rawOps});
    if (!pyOps.waitForFinished(600000) || pyOps.exitCode() != 0) {
        std::fprintf(stderr, "pandas run failed: %s\n", pyOps.readAllStandardError().constData());
        return 1;
    }
    const QJsonObject po = QJsonDocument::fromJson(pyOps.readAllStandardOutput()).object();
    std::printf("\nsheet operations on %lld rows\n", (long long)n);
    std::printf("%-34s %12s %12s %10s\n", "step", "ours [s]", "pandas [s]", "ratio");
    auto rowOps = [&](const char *name, const char *key, double ours) {
        const double theirs = po.value(QLatin1String(key)).toDouble();
        std::printf("%-34s %12.4f %12.4f %9.1fx\n", name, ours, theirs, theirs / ours);
    };
    rowOps("eval(\"C = A * 2 + B\")", "eval", tEval);
    rowOps("query(\"A > 0.5 and B < 0.2\")", "query", tQuery);
    rowOps("pivot_table V by K (100 keys)", "pivot", tPivot);
    rowOps("value_counts of K", "vc", tCounts);
    double evalSum = 0, pivotSum = 0;
    for (double v : evaluated.columnAt(4)->f64()) evalSum += v;
    for (double v : pivot.columnAt(1)->f64()) pivotSum += v;
    const bool agree = std::fabs(evalSum - po.value("evalsum").toDouble()) < 1e-6 * std::fabs(evalSum)
                       && selected.rows() == po.value("queryrows").toInteger()
                       && std::fabs(pivotSum - po.value("pivotsum").toDouble()) < 1e-9 * std::max(1.0, std::fabs(pivotSum))
                       && counts.values->at(0).toInt() == po.value("vcfirst").toArray().at(0).toInteger()
                       && counts.counts->i64().front() == po.value("vcfirst").toArray().at(1).toInteger();
    std::printf("results agree with pandas: %s\n", agree ? "yes" : "NO");
    const bool groupsAgree = groupByPart(dir.path());
    return same && agree && groupsAgree ? 0 : 2;
}
