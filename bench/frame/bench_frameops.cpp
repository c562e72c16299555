// bench_frameops: frame build, group-by, sort and merge against pandas (Debian's
// python3) in paired rounds of the same run, at 10^5, 10^6 and 10^7 rows.
//
//   bench_frameops [build|groupby|sort|merge|all] [max rows] [rounds]   (all, 10000000, 7)
//
// The same numbers go to both sides (a raw file read by NumPy). Each round times one
// call of ours and one of pandas, the order alternating; the ratio of each round is
// pandas' time over ours, and the best and median ratios are printed with the load, then
// every round (its ratio, both times and the load before it).
// Every result is compared with pandas' (a digest of the result's values, and the row
// count), so a faster run cannot give other numbers.
//
//  - build: a frame of 10 float64 columns (normal) the caller keeps, so both sides copy
//    them: pd.DataFrame({"c0": a0, ...}). Each side lets its frame go after its clock
//    stops. Beside it: the same copies made in one loop over the row ranges of all
//    columns (timed right after each of our builds), where each ColumnInput makes its
//    copy in a loop of its own.
//  - group-by: K (100 integer keys, in random order) and three float64 columns A, B, C
//    (normal); df.groupby("K")[["A", "B", "C"]].sum() and .mean(), grouping included.
//  - sort: a frame of key (int64, n/10 values), x (float64, normal), y (float64) and
//    z (int64) sorted by x, and by key (ours stable, pandas' default kind, which may
//    order rows of equal keys otherwise; pandas' stable sort is timed beside and
//    compared).
//  - merge: that frame (n rows) with a frame of n/10 rows (key 0..n/10-1 shuffled, w)
//    on key, inner: pd.merge(left, right, on="key").
//
// The memory limit of this machine is shown beside: ten threads writing the result's
// bytes into fresh memory (the least any of these operations that make new columns
// can take), and one pass over the input's bytes.
#include "pairedruns.h"

#include "frame/dataframe.h"
#include "frame/groupby.h"
#include "frame/parallel.h"
#include "frame/reshape.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

using namespace velmora;
using namespace velmora::frame;

namespace {

QString digestOf(const DataFrame &df)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        const ColumnPtr c = df.columnAt(j);
        if (c->dtype() == DType::Float64)
            h.addData(QByteArrayView(reinterpret_cast<const char *>(c->f64().data()), qsizetype(c->size() * 8)));
        else if (c->dtype() == DType::Int64)
            h.addData(QByteArrayView(reinterpret_cast<const char *>(c->i64().data()), qsizetype(c->size() * 8)));
    }
    return QString::fromLatin1(h.result().toHex());
}

const char *kPandas = R"(
import hashlib
import numpy as np, pandas as pd
raw, n = sys.argv[1], int(sys.argv[2])
def digest(df):
    h = hashlib.sha256()
    for c in df.columns:
        if df[c].dtype in (np.float64, np.int64):
            h.update(np.ascontiguousarray(df[c].to_numpy()).tobytes())
    return h.hexdigest()
def answer(t, r):
    return {"time": t, "rows": len(r), "digest": digest(r)}
frames = {}
def load(words):
    a = np.fromfile(raw, dtype=np.float64)
    if words[0] == "build":
        a = a.reshape(10, n)
        frames["cols"] = [a[j].copy() for j in range(10)]
    elif words[0] == "groupby":
        a = a.reshape(4, n)
        frames["g"] = pd.DataFrame({"K": a[0].astype(np.int64), "A": a[1], "B": a[2], "C": a[3]})
    else:
        m = n // 10
        left, right = a[:4 * n].reshape(4, n), a[4 * n:].reshape(2, m)
        frames["l"] = pd.DataFrame({"key": left[0].astype(np.int64), "x": left[1], "y": left[2], "z": left[3].astype(np.int64)})
        frames["r"] = pd.DataFrame({"key": right[0].astype(np.int64), "w": right[1]})
    return {}
def build(words):
    cols = frames["cols"]
    t, d = timed(lambda: pd.DataFrame({"c%d" % j: cols[j] for j in range(10)}))
    out = {"time": t, "rows": len(d)}
    if words:
        out["digest"] = digest(d)
    d = None
    return out
def gsum(words):
    return answer(*timed(lambda: frames["g"].groupby("K")[["A", "B", "C"]].sum().reset_index()))
def gmean(words):
    return answer(*timed(lambda: frames["g"].groupby("K")[["A", "B", "C"]].mean().reset_index()))
def sortx(words):
    return answer(*timed(lambda: frames["l"].sort_values("x")))
def sortkey(words):
    return answer(*timed(lambda: frames["l"].sort_values("key")))
def sortkeystable(words):
    return answer(*timed(lambda: frames["l"].sort_values("key", kind="stable")))
def merge(words):
    return answer(*timed(lambda: pd.merge(frames["l"], frames["r"], on="key")))
serve({"load": load, "build": build, "sum": gsum, "mean": gmean, "sortx": sortx, "sortkey": sortkey,
       "sortkeystable": sortkeystable, "merge": merge})
)";

bool writeRaw(const QString &path, const std::vector<const std::vector<double> *> &cols)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const auto *c : cols) f.write(reinterpret_cast<const char *>(c->data()), qint64(c->size() * sizeof(double)));
    return true;
}

// `bytes` written into fresh memory (2 MiB aligned, advised huge pages) by the pool's
// threads over row ranges: the least a result of that size costs here.
double freshWrite(size_t bytes)
{
    constexpr size_t huge = size_t(2) << 20;
    const size_t rounded = (bytes + huge - 1) / huge * huge;
    double best = 1e300;
    for (int r = 0; r < 3; ++r) {
        char *out = static_cast<char *>(std::aligned_alloc(huge, rounded));
        madvise(out, rounded, MADV_HUGEPAGE);
        best = std::min(best, bench::secondsOf([&] {
            const auto chunks = frame::detail::workChunks(std::int64_t(bytes / 4096), 64);
            frame::detail::forEachChunk(chunks, [&](size_t, std::int64_t b, std::int64_t e) {
                std::memset(out + b * 4096, 1, size_t(e - b) * 4096);
            });
        }));
        std::free(out);
    }
    return best;
}

// One copy of the columns into frame arrays (kept ones, as the build's), all columns in
// one loop on the pool's threads, over the same row ranges as each column's copy and
// stored the same way, instead of a loop per column as each ColumnInput makes its copy:
// what a build that could copy its columns together would take. It runs right after a
// build, so its sources come from the caches more often than the build's do. The arrays
// are let go after the clock.
double oneLoopCopy(const std::vector<std::vector<double>> &cols)
{
    const std::int64_t n = cols.empty() ? 0 : std::int64_t(cols[0].size());
    std::vector<Array<double>> out;
    return bench::secondsOf([&] {
        for (size_t j = 0; j < cols.size(); ++j) out.push_back(Array<double>::unwritten(size_t(n)));
        const auto ranges = frame::detail::workChunks(n, frame::detail::copyRowsPerChunk<double>());
        const size_t count = ranges.size() * cols.size();
        const auto copy = [&](size_t t) {
            const size_t j = t / ranges.size();
            const auto [b, e] = ranges[t % ranges.size()];
            frame::detail::streamToFresh(out[j].data() + b, cols[j].data() + b, size_t(e - b) * sizeof(double));
        };
        if (!frame::detail::tryOnPool(count, copy))
            for (size_t t = 0; t < count; ++t) copy(t);
    });
}

struct Check {
    bool ok = true;
    void compare(const char *what, const DataFrame &ours, const QJsonObject &theirs)
    {
        const bool same = ours.rows() == theirs.value("rows").toInteger() && digestOf(ours) == theirs.value("digest").toString();
        if (!same) std::printf("  %s: result DIFFERS from pandas'\n", what);
        ok = ok && same;
    }
};

// One paired measurement: ours() makes a result, the peer answers `command`.
// An unstable sort of pandas may order equal keys otherwise: then only the row count
// is compared (`sameRows`).
void measure(const QString &label, const char *command, bench::Server &peer, int rounds,
             const std::function<DataFrame()> &ours, Check &check, bool sameRows = true)
{
    DataFrame result = ours();   // once before, for the comparison (and warm caches)
    const QJsonObject first = peer.ask(command);
    if (sameRows) check.compare(command, result, first);
    else check.ok = check.ok && result.rows() == first.value("rows").toInteger();
    result = DataFrame();
    bench::Pairs pairs;
    pairs.run(rounds,
              [&] {
                  const double t = bench::secondsOf([&] { result = ours(); });
                  result = DataFrame();
                  return t;
              },
              [&] { return peer.ask(command).value("time").toDouble(); });
    pairs.print(label);
    pairs.printRounds();
}

bool buildPart(const QString &dir, std::int64_t maxRows, int rounds)
{
    constexpr int k = 10;
    std::printf("\nframe built from %d float64 columns the caller keeps (copied), the frame let go after the clock\n", k);
    bench::Pairs::printHeader("step");
    Check check;
    for (std::int64_t n = 100'000; n <= maxRows; n *= 10) {
        std::mt19937_64 rng(99);
        std::normal_distribution<double> normal(0.0, 100.0);
        std::vector<std::vector<double>> cols(k, std::vector<double>(size_t(n)));
        for (auto &c : cols)
            for (auto &v : c) v = normal(rng);
        const QString raw = dir + "/build.f64";
        {
            std::vector<const std::vector<double> *> all;
            for (const auto &c : cols) all.push_back(&c);
            if (!writeRaw(raw, all)) return false;
        }
        bench::Server peer;
        if (!peer.start(QStringLiteral(VELMORA_PYTHON), {"-c", QString::fromUtf8(bench::kPythonServe) + kPandas, raw, QString::number(n)}))
            return false;
        peer.ask("load build");
        QFile::remove(raw);
        auto build = [&] {
            std::vector<std::pair<Scalar, ColumnInput>> in;
            for (int j = 0; j < k; ++j) in.emplace_back(QStringLiteral("c%1").arg(j), ColumnInput(cols[size_t(j)]));
            return DataFrame::fromColumns(in);
        };
        {
            const DataFrame first = build();
            check.compare("build", first, peer.ask("build digest"));
        }
        const int r = n >= 10'000'000 ? std::max(5, rounds) : 2 * rounds;
        bench::Pairs pairs;
        std::vector<double> together;   // right after each of our builds
        pairs.run(r,
                  [&] {
                      double t = 0;
                      {
                          DataFrame df;
                          t = bench::secondsOf([&] { df = build(); });
                      }
                      together.push_back(oneLoopCopy(cols));
                      return t;
                  },
                  [&] { return peer.ask("build").value("time").toDouble(); });
        pairs.print(QStringLiteral("build, %1 rows").arg(n));
        pairs.printRounds();
        std::printf("%-34s %11.3f %11.3f   (the same copies in one loop for all columns, after each build)\n", "",
                    *std::min_element(together.begin(), together.end()) * 1e3, bench::medianOf(together) * 1e3);
        std::printf("%-34s %11.3f   (the columns' bytes written into fresh memory on all threads)\n", "",
                    freshWrite(size_t(n) * 8 * k) * 1e3);
        peer.stop();
    }
    std::printf("built frames the same as pandas': %s\n", check.ok ? "yes" : "NO");
    return check.ok;
}

bool groupbyPart(const QString &dir, std::int64_t maxRows, int rounds)
{
    std::printf("\ngroup-by of A, B, C (float64) by K (100 int64 keys), grouping included\n");
    bench::Pairs::printHeader("step");
    Check check;
    for (std::int64_t n = 100'000; n <= maxRows; n *= 10) {
        std::mt19937_64 rng(4242);
        std::normal_distribution<double> normal(0.0, 100.0);
        std::vector<double> k(static_cast<size_t>(n)), a(static_cast<size_t>(n)), b(static_cast<size_t>(n)), c(static_cast<size_t>(n));
        std::vector<std::int64_t> keys(static_cast<size_t>(n));
        for (size_t i = 0; i < size_t(n); ++i) {
            keys[i] = std::int64_t(rng() % 100);
            k[i] = double(keys[i]);
            a[i] = normal(rng);
            b[i] = normal(rng);
            c[i] = normal(rng);
        }
        const QString raw = dir + "/groupby.f64";
        if (!writeRaw(raw, {&k, &a, &b, &c})) return false;
        const DataFrame df = DataFrame::fromColumns({{Scalar("K"), ColumnInput(std::move(keys))},
                                                     {Scalar("A"), ColumnInput(std::move(a))},
                                                     {Scalar("B"), ColumnInput(std::move(b))},
                                                     {Scalar("C"), ColumnInput(std::move(c))}});
        bench::Server peer;
        if (!peer.start(QStringLiteral(VELMORA_PYTHON), {"-c", QString::fromUtf8(bench::kPythonServe) + kPandas, raw, QString::number(n)}))
            return false;
        peer.ask("load groupby");
        QFile::remove(raw);
        const std::vector<Scalar> cols{Scalar("A"), Scalar("B"), Scalar("C")};
        const int r = n >= 10'000'000 ? std::max(3, rounds / 2) : rounds;
        measure(QStringLiteral("sum,  %1 rows").arg(n), "sum", peer, r,
                [&] { return GroupBy(df, {Scalar("K")}).agg(Agg::Sum, cols); }, check);
        measure(QStringLiteral("mean, %1 rows").arg(n), "mean", peer, r,
                [&] { return GroupBy(df, {Scalar("K")}).agg(Agg::Mean, cols); }, check);
        // One pass over the keys and values on all threads: what reading the input costs.
        double read = 1e300;
        for (int t = 0; t < 3; ++t) {
            std::vector<double> partial(64, 0.0);
            read = std::min(read, bench::secondsOf([&] {
                const auto chunks = frame::detail::workChunks(n, frame::detail::kPlainRowsPerThread);
                frame::detail::forEachChunk(chunks, [&](size_t q, std::int64_t lo, std::int64_t hi) {
                    double s = 0;
                    const std::int64_t *kk = df.columnAt(0)->i64().data();
                    for (int j = 1; j <= 3; ++j) {
                        const double *v = df.columnAt(j)->f64().data();
                        for (std::int64_t i = lo; i < hi; ++i) s += v[i] + double(kk[i]);
                    }
                    partial[q % 64] += s;
                });
            }));
        }
        std::printf("%-34s %11.3f   (one pass over K, A, B, C on all threads)\n", "", read * 1e3);
        peer.stop();
    }
    std::printf("group-by results the same as pandas': %s\n", check.ok ? "yes" : "NO");
    return check.ok;
}

bool sortMergePart(const QString &dir, std::int64_t maxRows, int rounds, bool sorts, bool merges)
{
    std::printf("\n%s: left of n rows (key int64 of n/10 values, x, y float64, z int64), right of n/10 rows (key, w)\n",
                sorts && merges ? "sort and merge" : sorts ? "sort" : "merge");
    bench::Pairs::printHeader("step");
    Check check;
    for (std::int64_t n = 100'000; n <= maxRows; n *= 10) {
        const std::int64_t m = n / 10;
        std::mt19937_64 rng(977);
        std::normal_distribution<double> normal(0.0, 1.0);
        std::vector<double> key(static_cast<size_t>(n)), x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), z(static_cast<size_t>(n)), rkey(static_cast<size_t>(m)), w(static_cast<size_t>(m));
        std::vector<std::int64_t> keyI(static_cast<size_t>(n)), zI(static_cast<size_t>(n)), rkeyI(static_cast<size_t>(m));
        for (size_t i = 0; i < size_t(n); ++i) {
            keyI[i] = std::int64_t(rng() % std::uint64_t(m));
            zI[i] = std::int64_t(rng() % 1000000);
            key[i] = double(keyI[i]);
            z[i] = double(zI[i]);
            x[i] = normal(rng);
            y[i] = std::uniform_real_distribution<double>(0, 1)(rng);
        }
        std::iota(rkeyI.begin(), rkeyI.end(), 0);
        std::shuffle(rkeyI.begin(), rkeyI.end(), rng);
        for (size_t i = 0; i < size_t(m); ++i) {
            rkey[i] = double(rkeyI[i]);
            w[i] = normal(rng);
        }
        const QString raw = dir + "/sortmerge.f64";
        if (!writeRaw(raw, {&key, &x, &y, &z, &rkey, &w})) return false;
        const DataFrame left = DataFrame::fromColumns({{Scalar("key"), ColumnInput(std::move(keyI))},
                                                       {Scalar("x"), ColumnInput(std::move(x))},
                                                       {Scalar("y"), ColumnInput(std::move(y))},
                                                       {Scalar("z"), ColumnInput(std::move(zI))}});
        const DataFrame right = DataFrame::fromColumns({{Scalar("key"), ColumnInput(std::move(rkeyI))},
                                                        {Scalar("w"), ColumnInput(std::move(w))}});
        bench::Server peer;
        if (!peer.start(QStringLiteral(VELMORA_PYTHON), {"-c", QString::fromUtf8(bench::kPythonServe) + kPandas, raw, QString::number(n)}))
            return false;
        peer.ask("load sortmerge");
        QFile::remove(raw);
        const int r = n >= 10'000'000 ? std::max(3, rounds / 2) : rounds;
        if (sorts) {
            measure(QStringLiteral("sort by x,   %1 rows").arg(n), "sortx", peer, r,
                    [&] { return left.sort_values({Scalar("x")}); }, check);
            measure(QStringLiteral("sort by key, %1 rows").arg(n), "sortkey", peer, r,
                    [&] { return left.sort_values({Scalar("key")}); }, check, false);
            measure(QStringLiteral("  (pandas stable)"), "sortkeystable", peer, r,
                    [&] { return left.sort_values({Scalar("key")}); }, check);
        }
        if (merges) {
            MergeOptions o;
            o.on = std::vector<Scalar>{Scalar("key")};
            measure(QStringLiteral("merge on key, %1 x %2").arg(n).arg(m), "merge", peer, r, [&] { return merge(left, right, o); },
                    check);
        }
        std::printf("%-34s %11.3f   (the %lld result rows' bytes written into fresh memory on all threads)\n", "",
                    freshWrite(size_t(n) * 40) * 1e3, static_cast<long long>(n));
        peer.stop();
    }
    std::printf("results the same as pandas': %s\n", check.ok ? "yes" : "NO");
    return check.ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const std::int64_t maxRows = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    std::printf("paired rounds against pandas, %d per size (fewer at 10^7); load = one-minute load average\n", rounds);
    bool ok = true;
    if (part == u"build" || part == u"all") ok = buildPart(dir.path(), maxRows, rounds) && ok;
    if (part == u"groupby" || part == u"all") ok = groupbyPart(dir.path(), maxRows, rounds) && ok;
    const bool sorts = part == u"sort" || part == u"all", merges = part == u"merge" || part == u"all";
    if (sorts || merges) ok = sortMergePart(dir.path(), maxRows, rounds, sorts, merges) && ok;
    return ok ? 0 : 2;
}
