// The clustering engine against scikit-learn on the same points, in paired rounds.
//
// Three Gaussian blobs of two columns (NumPy's legacy normal numbers from one seed,
// drawn by both sides, so both cluster the same points), clustered through VLMCluster
// (standardisation included) and by Debian's python3 with StandardScaler and the
// scikit-learn estimator of the same settings. Each side is a process of its own that
// stays up (bench/frame/pairedruns.h): every round times one fit of ours and one of
// scikit-learn's back to back, so both see the same load. Printed per method and size:
// best and median times and ratios (scikit-learn / ours), the load over the rounds, every
// round's ratio with both times and its load, the peak resident memory of each process
// and whether the labels are the same partition.
//
// With --one both sides run on one thread (ours through the worker pool's limit,
// scikit-learn's through OMP_NUM_THREADS and OPENBLAS_NUM_THREADS); with --all on
// every core; the default runs both.
//
// scikit-learn 1.2 has no HDBSCAN: its rows pair the k-d tree's spanning tree with the
// exact one over all pairs (up to 5 x 10^4 rows), which the labels must equal exactly;
// beyond, the k-d tree runs alone.
//     bench_clustering [rounds=5] [--one|--all] [method or row...]   (rows: DBSCAN-0.02)
//     bench_clustering --serve <method> <rows>      (our side's process)
#include "pairedruns.h"

#include "velmora/apps/clustering/hdbscan.h"
#include "velmora/apps/clustering/vlmcluster.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <tbb/global_control.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The settings of each method, as the engine takes them and as Python literals.
struct Setting {
    const char *method;
    Record engine;
    const char *python;   // the estimator on x; empty: no peer (HDBSCAN)
    std::vector<int> sizes;
    const char *name = nullptr;   // the row's name where a method has several rows (the method's otherwise)
    const char *row() const { return name ? name : method; }
};

std::vector<Setting> settings()
{
    return {
        {"kmeans",
         Record{{"n_clusters", 3}, {"init", "k-means++"}, {"max_iter", 300}, {"algorithm", "lloyd"}, {"random_state", 0}},
         "cluster.KMeans(n_clusters=3, init='k-means++', n_init=10, max_iter=300, algorithm='lloyd', "
         "random_state=0).fit(x).labels_",
         {10000, 100000}},
        {"MiniBatchKMeans", Record{{"n_clusters", 3}, {"init", "k-means++"}, {"random_state", 0}},
         "cluster.MiniBatchKMeans(n_clusters=3, init='k-means++', n_init=3, batch_size=1024, max_iter=100, "
         "random_state=0).fit(x).labels_",
         {10000, 100000}},
        {"GaussianMixture",
         Record{{"n_components", 3}, {"covariance_type", "full"}, {"init_params", "kmeans"}, {"max_iter", 300}, {"random_state", 0}},
         "mixture.GaussianMixture(n_components=3, covariance_type='full', init_params='kmeans', max_iter=300, "
         "random_state=0).fit(x).predict(x)",
         {10000, 100000}},
        {"BayesianGaussianMixture",
         Record{{"n_components", 3}, {"covariance_type", "full"}, {"init_params", "kmeans"}, {"max_iter", 300}, {"random_state", 0}},
         "mixture.BayesianGaussianMixture(n_components=3, covariance_type='full', init_params='kmeans', "
         "max_iter=300, random_state=0).fit(x).predict(x)",
         {10000, 100000}},
        {"HDBSCAN", Record{{"min_cluster_size", 5}}, "", {10000, 50000, 100000, 1000000}},
        {"SpectralClustering", Record{{"n_clusters", 3}, {"assign_labels", "kmeans"}, {"gamma", 1.0}, {"random_state", 0}},
         "cluster.SpectralClustering(n_clusters=3, assign_labels='kmeans', gamma=1.0, random_state=0).fit(x).labels_",
         {2000, 10000}},
        {"DBSCAN", Record{{"eps", 0.05}, {"min_samples", 10}, {"algorithm", "auto"}},
         "cluster.DBSCAN(eps=0.05, min_samples=10, algorithm='auto').fit(x).labels_", {10000, 100000}},
        {"DBSCAN", Record{{"eps", 0.02}, {"min_samples", 5}, {"algorithm", "auto"}},
         "cluster.DBSCAN(eps=0.02, min_samples=5, algorithm='auto').fit(x).labels_", {10000, 100000}, "DBSCAN-0.02"},
        {"OPTICS",
         Record{{"min_samples", 5}, {"cluster_method", "xi"}, {"xi", 0.05}, {"eps", 0.1}, {"algorithm", "auto"}},
         "optics(x)", {2000, 10000}},
        {"MeanShift", Record{{"bandwidth", 0.5}, {"max_iter", 300}},
         "cluster.MeanShift(bandwidth=0.5, max_iter=300).fit(x).labels_", {2000, 10000}},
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

// The peer: "fit" times one fit, "labels <file>" writes the last labels as int64,
// "peak" gives the peak resident memory in KiB.
const char *kPeer = R"(
import resource, warnings
import numpy as np
from sklearn import cluster, mixture
from sklearn.preprocessing import StandardScaler
warnings.filterwarnings('ignore')
rows, expr = int(sys.argv[1]), sys.argv[2]
rs = np.random.RandomState(42)
z = rs.standard_normal((rows, 2))
c = np.array([[0, 0, 1.0], [5, 1, 1.5], [2, 6, 0.7]])[np.arange(rows) % 3]
raw = c[:, :2] + c[:, 2:] * z
def optics(x):
    o = cluster.OPTICS(min_samples=5, cluster_method='xi', xi=0.05, algorithm='auto').fit(x)
    return cluster.cluster_optics_dbscan(reachability=o.reachability_, core_distances=o.core_distances_,
                                         ordering=o.ordering_, eps=0.1)
last = [None]
def fit(words):
    def run():
        x = StandardScaler().fit_transform(raw)
        return eval(expr)
    t, last[0] = timed(run)
    return {"time": t}
def labels(words):
    np.asarray(last[0], dtype=np.int64).tofile(words[0])
    return {}
def peak(words):
    return {"peak": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}
serve({"fit": fit, "labels": labels, "peak": peak})
)";

// Our side: the same commands; "exact" fits HDBSCAN on the spanning tree over all pairs.
int serve(const QString &method, int rows)
{
    if (const char *t = std::getenv("VELMORA_BENCH_THREADS"); t && std::atoi(t) > 0)
        static tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(std::atoi(t)));
    // Shared with each engine, as the window hands its points over: no copy per fit.
    const auto points = std::make_shared<const std::vector<double>>(blobs(rows));
    Record fitparm;
    QString key = method;
    for (const Setting &s : settings())
        if (method == QLatin1String(s.row())) fitparm = s.engine, key = QString::fromLatin1(s.method);
    VLMCluster::Labels labels;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words[0] == u"quit") break;
        QJsonObject answer;
        if (words[0] == u"fit") {
            answer["time"] = bench::secondsOf([&] {
                VLMCluster engine(points, 2, Record{{"methods", key}, {"fitparm", fitparm}});
                labels = engine.run_fit();
            });
        } else if (words[0] == u"exact") {
            answer["time"] = bench::secondsOf([&] {
                VLMCluster engine(points, 2, Record{{"methods", key}, {"fitparm", fitparm}});
                const auto fit = clustering::hdbscan(clustering::Points(engine.fitdata, 2), 5, 5, {},
                                                     clustering::HdbscanTree::AllPairs);
                labels.assign(fit.labels.begin(), fit.labels.end());
            });
        } else if (words[0] == u"labels" && words.size() > 1) {
            QFile f(words[1]);
            if (f.open(QIODevice::WriteOnly))
                f.write(reinterpret_cast<const char *>(labels.data()), qint64(labels.size() * sizeof(std::int64_t)));
        } else if (words[0] == u"peak") {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            answer["peak"] = double(u.ru_maxrss);
        }
        std::printf("%s\n", QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}

std::vector<std::int64_t> readLabels(const QString &path)
{
    std::vector<std::int64_t> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = f.readAll();
    out.resize(std::size_t(bytes.size()) / sizeof(std::int64_t));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(std::int64_t));
    return out;
}

bool samePartition(const std::vector<std::int64_t> &a, const std::vector<std::int64_t> &b)
{
    if (a.size() != b.size() || a.empty()) return false;
    std::map<std::int64_t, std::int64_t> f, g;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] == -1) != (b[i] == -1)) return false;
        if (f.emplace(a[i], b[i]).first->second != b[i] || g.emplace(b[i], a[i]).first->second != a[i]) return false;
    }
    return true;
}

// Starts a server with the thread limit of the mode in its environment.
bool startWith(bench::Server &s, const QString &program, const QStringList &args, bool oneThread)
{
    const char *names[] = {"VELMORA_BENCH_THREADS", "OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"};
    for (const char *n : names)
        if (oneThread) qputenv(n, "1");
        else qunsetenv(n);
    const bool ok = s.start(program, args);
    for (const char *n : names) qunsetenv(n);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "--serve") == 0) return serve(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QStringList args = app.arguments().mid(1);
    int rounds = 5;
    if (!args.isEmpty() && args[0].toInt() > 0) rounds = args.takeFirst().toInt();
    std::vector<bool> modes{true, false};
    if (args.removeAll("--one")) modes = {true};
    if (args.removeAll("--all")) modes = {false};
    const QStringList only = args;
    QTemporaryDir dir;
    const QString ourLabels = dir.filePath("ours.bin"), peerLabels = dir.filePath("peer.bin");
    for (bool one : modes) {
        std::printf("\n%s\n", one ? "one thread each" : "all cores");
        bench::Pairs::printHeader("method, rows");
        for (const Setting &s : settings()) {
            if (!only.isEmpty() && !only.contains(QLatin1String(s.row())) && !only.contains(QLatin1String(s.method))) continue;
            for (int rows : s.sizes) {
                const bool hdbscan = !*s.python;
                bench::Server ours, peer;
                if (!startWith(ours, app.applicationFilePath(), {"--serve", s.row(), QString::number(rows)}, one))
                    return 2;
                const bool paired = !hdbscan || rows <= 50000;
                if (!hdbscan &&
                    !startWith(peer, QStringLiteral("/usr/bin/python3"),
                               {"-c", QString::fromUtf8(bench::kPythonServe) + kPeer, QString::number(rows),
                                QString::fromLatin1(s.python)},
                               one))
                    return 2;
                // The other side: scikit-learn, or for HDBSCAN our exact spanning tree.
                bench::Server &other = hdbscan ? ours : peer;
                const QString otherFit = hdbscan ? "exact" : "fit";
                // Slow peers (OPTICS, mean shift, spectral from 10^4 rows) get fewer rounds.
                const bool slow = rows >= 10000 && (std::strcmp(s.method, "OPTICS") == 0 ||
                                                    std::strcmp(s.method, "MeanShift") == 0 ||
                                                    std::strcmp(s.method, "SpectralClustering") == 0);
                const int r = slow || rows >= 1000000 ? std::min(rounds, 2) : rounds;
                bench::Pairs pairs;
                bool same = true;
                std::vector<QString> each;   // every round's ratio, and our time in ms
                if (paired) {
                    // Both sides answer once before the rounds: a peer still importing
                    // scikit-learn on the same core slowed our first round threefold.
                    ours.ask("peak");
                    other.ask("peak");
                    pairs.run(
                        r, [&] { return ours.ask("fit").value("time").toDouble(); },
                        [&] { return other.ask(otherFit).value("time").toDouble(); },
                        [&](int, double o, double t, double load) {
                            each.push_back(QStringLiteral("%1x (%2 / %3, %4)")
                                               .arg(t / o, 0, 'f', 2)
                                               .arg(o * 1e3, 0, 'f', 2)
                                               .arg(t * 1e3, 0, 'f', 2)
                                               .arg(load, 0, 'f', 1));
                        });
                    // The labels of the last fit of either side.
                    ours.ask("fit");
                    ours.ask("labels " + ourLabels);
                    other.ask(otherFit);
                    other.ask("labels " + peerLabels);
                    const auto a = readLabels(ourLabels), b = readLabels(peerLabels);
                    same = hdbscan ? !a.empty() && a == b : samePartition(a, b);
                    pairs.print(QStringLiteral("%1 %2").arg(s.row()).arg(rows));
                } else {
                    std::vector<double> t;
                    for (int i = 0; i < r; ++i) t.push_back(ours.ask("fit").value("time").toDouble());
                    std::printf("%-34s %11.3f %11.3f\n", qPrintable(QStringLiteral("%1 %2").arg(s.row()).arg(rows)),
                                *std::min_element(t.begin(), t.end()) * 1e3, bench::medianOf(t) * 1e3);
                }
                const double ourPeak = ours.ask("peak").value("peak").toDouble() / 1024;
                const double peerPeak = hdbscan ? 0 : peer.ask("peak").value("peak").toDouble() / 1024;
                if (paired)
                    std::printf("    rounds (ratio, ours / peer ms, load): %s\n",
                                qPrintable(QStringList(each.begin(), each.end()).join(u' ')));
                std::printf("    peak MiB: ours %.0f%s%s; labels %s\n", ourPeak,
                            hdbscan ? "" : qPrintable(QStringLiteral(", scikit-learn %1").arg(peerPeak, 0, 'f', 0)),
                            hdbscan && paired ? " (with the exact tree's runs)" : "",
                            !paired ? "-" : same ? (hdbscan ? "equal to the exact tree's" : "the same partition") : "DIFFER");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
