// The clustering engine against scikit-learn on the same points in the same run.
//
// Three Gaussian blobs of two columns (NumPy's legacy normal numbers from one seed,
// drawn by both sides, so both cluster the same points), clustered through VLMCluster
// (standardisation included) and by Debian's python3 with StandardScaler and the
// scikit-learn estimator of the same settings. Each side runs in a process of its
// own: the best of `repeats` seconds, and the process's peak resident memory. Prints
// per method and size the two times, the ratio scikit-learn / Velmora, the two peaks
// and whether the labels are the same partition.
//     bench_clustering [repeats=3] [method...]
// methods: kmeans, DBSCAN, GaussianMixture (10^4, 10^5 points), OPTICS, MeanShift
// (2000, 5000, 10^4 points).
//     bench_clustering --run <method> <rows> <repeats> <labels file>   (one side's process)
#include "velmora/apps/clustering/vlmcluster.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

using namespace velmora;

namespace {

// The settings of each method, as the engine takes them and as Python literals.
struct Setting {
    const char *method;
    Record engine;
    const char *python;   // the estimator, on x
    std::vector<int> sizes;
};

std::vector<Setting> settings()
{
    return {
        {"kmeans",
         Record{{"n_clusters", 3}, {"init", "k-means++"}, {"max_iter", 300}, {"algorithm", "lloyd"}},
         "cluster.KMeans(n_clusters=3, init='k-means++', n_init=10, max_iter=300, algorithm='lloyd', "
         "random_state=0).fit(x).labels_",
         {10000, 100000}},
        {"DBSCAN", Record{{"eps", 0.05}, {"min_samples", 10}, {"algorithm", "auto"}},
         "cluster.DBSCAN(eps=0.05, min_samples=10, algorithm='auto').fit(x).labels_", {10000, 100000}},
        {"GaussianMixture",
         Record{{"n_components", 3}, {"covariance_type", "full"}, {"init_params", "kmeans"}, {"max_iter", 300}},
         "mixture.GaussianMixture(n_components=3, covariance_type='full', init_params='kmeans', max_iter=300, "
         "random_state=0).fit(x).predict(x)",
         {10000, 100000}},
        {"OPTICS",
         Record{{"min_samples", 5}, {"cluster_method", "xi"}, {"xi", 0.05}, {"eps", 0.1}, {"algorithm", "auto"}},
         "optics(x)", {2000, 5000, 10000}},
        {"MeanShift", Record{{"bandwidth", 0.5}, {"max_iter", 300}},
         "cluster.MeanShift(bandwidth=0.5, max_iter=300).fit(x).labels_", {2000, 5000, 10000}},
    };
}

// The blobs: row i of group i % 3, centre plus spread times two normal numbers.
std::vector<double> blobs(int rows)
{
    LegacyRandom random(42);
    const double centres[3][3] = {{0, 0, 1.0}, {5, 1, 1.5}, {2, 6, 0.7}};
    std::vector<double> out(std::size_t(rows) * 2);
    for (int i = 0; i < rows; ++i) {
        const auto &c = centres[i % 3];
        out[std::size_t(i) * 2] = c[0] + c[2] * random.gauss();
        out[std::size_t(i) * 2 + 1] = c[1] + c[2] * random.gauss();
    }
    return out;
}

const char *kPython = R"(
import sys, time, resource, warnings
import numpy as np
from sklearn import cluster, mixture
from sklearn.preprocessing import StandardScaler
warnings.filterwarnings('ignore')
rows, repeats, out, expr = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
rs = np.random.RandomState(42)
z = rs.standard_normal((rows, 2))
c = np.array([[0, 0, 1.0], [5, 1, 1.5], [2, 6, 0.7]])[np.arange(rows) % 3]
raw = c[:, :2] + c[:, 2:] * z
def optics(x):
    o = cluster.OPTICS(min_samples=5, cluster_method='xi', xi=0.05, algorithm='auto').fit(x)
    return cluster.cluster_optics_dbscan(reachability=o.reachability_, core_distances=o.core_distances_,
                                         ordering=o.ordering_, eps=0.1)
best = None
for _ in range(repeats):
    t = time.perf_counter()
    x = StandardScaler().fit_transform(raw)
    labels = eval(expr)
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
np.asarray(labels, dtype=np.int64).tofile(out)
print(best, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

int runOne(const QString &method, int rows, int repeats, const QString &labelsFile)
{
    const std::vector<double> points = blobs(rows);
    Record fitparm;
    for (const Setting &s : settings())
        if (method == QLatin1String(s.method)) fitparm = s.engine;
    double best = 1e300;
    VLMCluster::Labels labels;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        VLMCluster engine(points, 2, Record{{"methods", method}, {"fitparm", fitparm}});
        labels = engine.run_fit();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    QFile f(labelsFile);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(reinterpret_cast<const char *>(labels.data()), qint64(labels.size() * sizeof(std::int64_t)));
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.17g %ld\n", best, u.ru_maxrss);
    return 0;
}

struct Side {
    double seconds = 0;
    double peakMib = 0;
    std::vector<std::int64_t> labels;
    bool ok = false;
};

Side collect(const QString &program, const QStringList &args, const QString &labelsFile)
{
    QProcess p;
    p.start(program, args);
    Side s;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return s;
    }
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    s.seconds = parts.value(0).toDouble();
    s.peakMib = parts.value(1).toDouble() / 1024.0;
    QFile f(labelsFile);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        s.labels.resize(std::size_t(bytes.size()) / sizeof(std::int64_t));
        std::memcpy(s.labels.data(), bytes.constData(), s.labels.size() * sizeof(std::int64_t));
    }
    s.ok = true;
    return s;
}

bool samePartition(const std::vector<std::int64_t> &a, const std::vector<std::int64_t> &b)
{
    if (a.size() != b.size()) return false;
    std::map<std::int64_t, std::int64_t> f, g;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] == -1) != (b[i] == -1)) return false;
        if (f.emplace(a[i], b[i]).first->second != b[i] || g.emplace(b[i], a[i]).first->second != a[i]) return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == u"--run") return runOne(args[2], args[3].toInt(), args[4].toInt(), args[5]);
    const int repeats = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const QStringList only = args.mid(2);
    QTemporaryDir dir;
    std::printf("%-16s %7s %11s %11s %8s %10s %10s %s\n", "method", "rows", "velmora/s", "sklearn/s", "ratio",
                "peak MiB", "sk MiB", "labels");
    for (const Setting &s : settings()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(s.method))) continue;
        for (int rows : s.sizes) {
            const QString ours = dir.filePath(QStringLiteral("ours.bin")), theirs = dir.filePath(QStringLiteral("theirs.bin"));
            const Side v = collect(app.applicationFilePath(),
                                   {"--run", QLatin1String(s.method), QString::number(rows), QString::number(repeats), ours},
                                   ours);
            // scikit-learn's slow runs are timed once.
            const int pyRepeats = rows >= 5000 && (s.method == std::string_view("OPTICS") || s.method == std::string_view("MeanShift")) ? 1 : repeats;
            const Side py = collect(QStringLiteral("/usr/bin/python3"),
                                    {"-c", QString::fromLatin1(kPython), QString::number(rows), QString::number(pyRepeats),
                                     theirs, QString::fromLatin1(s.python)},
                                    theirs);
            if (!v.ok || !py.ok) continue;
            std::printf("%-16s %7d %11.4f %11.4f %8.1f %10.1f %10.1f %s\n", s.method, rows, v.seconds, py.seconds,
                        py.seconds / v.seconds, v.peakMib, py.peakMib, samePartition(v.labels, py.labels) ? "same" : "differ");
            std::fflush(stdout);
        }
    }
    return 0;
}
