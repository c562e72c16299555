#!/usr/bin/python3
# Reference labels of the clustering methods, computed once with Debian's
# scikit-learn 1.2 on the standardised points, as the engine standardises them; writes
# ../clustering_reference.h.
#   /usr/bin/python3 make_reference.py
import warnings

import numpy as np
import sklearn
from sklearn import cluster, datasets, mixture
from sklearn.preprocessing import StandardScaler

warnings.filterwarnings("ignore")


def data_sets():
    blobs, _ = datasets.make_blobs(n_samples=300, centers=3, cluster_std=[1.0, 1.8, 0.5], random_state=170)
    moons, _ = datasets.make_moons(n_samples=240, noise=0.05, random_state=3)
    aniso, _ = datasets.make_blobs(n_samples=260, centers=4, random_state=8)
    aniso = aniso @ np.array([[0.6, -0.6], [-0.4, 0.8]])
    rs = np.random.RandomState(11)
    noisy = np.vstack([rs.normal([0, 0], 0.3, (90, 2)), rs.normal([3, 2], 0.5, (110, 2)),
                       rs.uniform(-3, 6, (25, 2))])
    # Values in tens and thousands: only the standardisation makes them comparable.
    scaled = blobs * np.array([25.0, 4000.0]) + np.array([100.0, -3.0e5])
    # Enough rows for the spectral embedding's Krylov basis (more than 800).
    many, _ = datasets.make_blobs(n_samples=1200, centers=3, cluster_std=[0.5, 0.8, 0.6], random_state=4)
    return {"blobs": blobs, "moons": moons, "aniso": aniso, "noisy": noisy, "scaled": scaled, "many": many}


def std(x):
    return StandardScaler().fit_transform(x)


def cases(sets):
    out = []

    def add(name, data, method, parm, labels, value=None):
        out.append((name, data, method, parm, np.asarray(labels), value))

    for data in ("blobs", "aniso", "scaled"):
        x = std(sets[data])
        for init in ("k-means++", "random"):
            km = cluster.KMeans(n_clusters=3 if data != "aniso" else 4, init=init, n_init=10, max_iter=300,
                                algorithm="lloyd", random_state=0).fit(x)
            add("kmeans_%s_%s" % (data, init), data, "kmeans",
                '{"n_clusters": %d, "init": "%s", "max_iter": 300, "algorithm": "lloyd", "random_state": 0}' % (km.n_clusters, init),
                km.labels_, km.inertia_)
        for init in ("k-means++", "random"):
            mbk = cluster.MiniBatchKMeans(n_clusters=3, init=init, max_iter=300, batch_size=64, n_init=3,
                                          random_state=5).fit(x)
            add("mbk_%s_%s" % (data, init), data, "MiniBatchKMeans",
                '{"n_clusters": 3, "init": "%s", "max_iter": 300, "batch_size": 64, "random_state": 5}' % init,
                mbk.labels_, mbk.inertia_)
    for data, eps, ms in (("blobs", 0.3, 5), ("moons", 0.25, 5), ("noisy", 0.2, 8), ("aniso", 0.18, 4)):
        x = std(sets[data])
        db = cluster.DBSCAN(eps=eps, min_samples=ms, algorithm="auto").fit(x)
        add("dbscan_%s" % data, data, "DBSCAN", '{"eps": %r, "min_samples": %d, "algorithm": "auto"}' % (eps, ms),
            db.labels_)
        op = cluster.OPTICS(min_samples=ms, cluster_method="xi", xi=0.05, algorithm="auto").fit(x)
        lab = cluster.cluster_optics_dbscan(reachability=op.reachability_, core_distances=op.core_distances_,
                                            ordering=op.ordering_, eps=eps)
        add("optics_%s" % data, data, "OPTICS",
            '{"min_samples": %d, "cluster_method": "xi", "xi": 0.05, "eps": %r, "min_cluster_size": 0.0, '
            '"algorithm": "auto"}' % (ms, eps), lab)
    for data, bw in (("blobs", 0.6), ("noisy", 0.5), ("aniso", 0.45)):
        x = std(sets[data])
        ms = cluster.MeanShift(bandwidth=bw, max_iter=300).fit(x)
        add("meanshift_%s" % data, data, "MeanShift", '{"bandwidth": %r, "max_iter": 300}' % bw, ms.labels_)
    for data, k in (("blobs", 3), ("noisy", 2), ("many", 3)):
        x = std(sets[data])
        for assign in ("kmeans", "discretize"):
            sc = cluster.SpectralClustering(n_clusters=k, assign_labels=assign, random_state=2).fit(x)
            add("spectral_%s_%s" % (data, assign), data, "SpectralClustering",
                '{"n_clusters": %d, "assign_labels": "%s", "random_state": 2}' % (k, assign), sc.labels_)
    for data, k in (("blobs", 3), ("noisy", 3)):
        x = std(sets[data])
        for cov in ("full", "tied", "diag", "spherical"):
            for init in ("kmeans", "random"):
                parm = '{"n_components": %d, "covariance_type": "%s", "init_params": "%s", "max_iter": 300, "random_state": 0}' % (
                    k, cov, init)
                g = mixture.GaussianMixture(n_components=k, covariance_type=cov, init_params=init, max_iter=300,
                                            random_state=0).fit(x)
                add("gmm_%s_%s_%s" % (data, cov, init), data, "GaussianMixture", parm, g.predict(x), g.lower_bound_)
                b = mixture.BayesianGaussianMixture(n_components=k, covariance_type=cov, init_params=init,
                                                    max_iter=300, random_state=0).fit(x)
                add("bgm_%s_%s_%s" % (data, cov, init), data, "BayesianGaussianMixture", parm, b.predict(x),
                    b.lower_bound_)
    return out


def main():
    sets = data_sets()
    lines = ["#pragma once",
             "// Made by reference/make_reference.py (scikit-learn %s, NumPy %s); do not edit."
             % (sklearn.__version__, np.__version__),
             "#include <vector>", "", "namespace velmora::clustering::reference {", "",
             "struct DataSet {", "    const char *name;", "    std::vector<double> rows;   // x, y row after row", "};",
             "", "struct Case {", "    const char *name;", "    const char *data;", "    const char *method;",
             "    const char *parm;     // the keyword set as JSON", "    const char *labels;   // one label per row, blank separated",
             "    double value;         // inertia or lower bound; 0 where none", "};", ""]
    lines.append("inline const std::vector<DataSet> kDataSets = {")
    for name, x in sets.items():
        vals = ", ".join(repr(float(v)) for v in x.ravel())
        lines.append('    {"%s", {%s}},' % (name, vals))
    lines.append("};")
    lines.append("")
    lines.append("inline const std::vector<Case> kCases = {")
    for name, data, method, parm, labels, value in cases(sets):
        lines.append('    {"%s", "%s", "%s", R"(%s)", "%s", %r},' % (
            name, data, method, parm, " ".join(str(int(v)) for v in labels), float(value) if value is not None else 0.0))
    lines.append("};")
    lines.append("")
    lines.append("} // namespace velmora::clustering::reference")
    with open("../clustering_reference.h", "w") as f:
        f.write("\n".join(lines) + "\n")


main()
