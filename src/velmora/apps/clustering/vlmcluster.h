#pragma once
// The clustering engine (velmora.apps.clustering.vlmcluster): VLMCluster standardises
// the points of a request and runs one of nine clustering methods on them, giving one
// integer label per point.
//
// - The request is a record {"methods": method key, "fitparm": keyword set}; the
//   keyword set holds the method's settings by scikit-learn's names and reaches the
//   method unchanged: a setting left out takes the method's own default, and a null
//   one is passed on as None (read as None where the method takes it, refused where
//   it does not).
// - Method keys, in this order: "kmeans", "MiniBatchKMeans", "DBSCAN", "HDBSCAN",
//   "GaussianMixture", "BayesianGaussianMixture", "OPTICS", "SpectralClustering",
//   "MeanShift" (clusterinfo()).
// - Every method fits the standardised points (fitdata), never the raw ones. -1 marks
//   noise (DBSCAN, HDBSCAN, OPTICS). Where fitdata holds values beyond 2^480 (a column
//   constant to within rounding keeps its own units) the methods work on it divided by
//   a power of two, their distance settings alike, and give the labels of fitdata.
// - Methods that draw random numbers take "random_state" (a whole number 0 to
//   4294967295); left out or null, each run draws a fresh seed.
// - OPTICS takes "eps" (a number; None is refused) out of its settings and labels the
//   points by the DBSCAN-like extraction at eps from its reachability ordering; its own cluster extraction
//   ("cluster_method", "xi", "min_cluster_size") is checked but does not change the
//   labels, and a "min_cluster_size" of 0 stands for none.
// - "algorithm" of k-means, DBSCAN, OPTICS and HDBSCAN names how a library would search
//   or iterate; every named algorithm gives the same labels here.
//
// Errors (nothing is caught): KeyError for a request without "methods" or "fitparm",
// a method key outside the table, OPTICS settings without "eps"; TypeError for a
// keyword set that is not a record and for a setting of the wrong kind (OPTICS' eps
// of None among them); ValueError
// for settings the method refuses (an unknown name, a value out of range, fewer rows
// than clusters) and for points that are not finite. Cancelled when the stop flag
// is raised. One engine serves one request, on the caller's thread.
#include "core/longarrays.h"
#include "core/record.h"
#include "velmora/apps/clustering/points.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

class VLMCluster {
public:
    // The points as given, read only: the engine's own, or the caller's shared without
    // a copy (a caller that keeps its points for several fits hands them over once; the
    // copy of 10^5 rows into fresh pages took more than a mini-batch fit's batches).
    class Values {
    public:
        Values() = default;
        Values(std::vector<double> values) : values_(std::make_shared<const std::vector<double>>(std::move(values))) {}
        Values(std::shared_ptr<const std::vector<double>> values) : values_(std::move(values)) {}
        std::size_t size() const { return values_ ? values_->size() : 0; }
        bool empty() const { return size() == 0; }
        const double *data() const { return values_ ? values_->data() : nullptr; }
        const double *begin() const { return data(); }
        const double *end() const { return data() + size(); }
        double operator[](std::size_t i) const { return (*values_)[i]; }
        operator std::span<const double>() const { return {data(), size()}; }
        friend bool operator==(const Values &a, const std::vector<double> &b)
        {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        }

    private:
        std::shared_ptr<const std::vector<double>> values_;
    };

    // The engine's long arrays (the standardised points, the labels) keep their storage
    // for the next fit when given back (core/longarrays.h): a fit of 10^5 rows spent
    // more on the page faults of fresh storage than on its batches.
    using Labels = LongVector<std::int64_t>;
    using Runner = Labels (VLMCluster::*)(const Value &parm);
    struct Method {
        QString key;
        Runner call;
    };

    // data: rows x cols values, row after row.
    VLMCluster(Values data, std::size_t cols, const Record &parm, clustering::StopFlag stop = {});

    Values data;
    std::size_t cols = 0;
    Record clusterparm;
    QString methods;
    Value fitparm;
    LongVector<double> fitdata;

    // Reads the request again and standardises the points again.
    void preparecluster();
    // The labels of the requested method: one per row, in row order.
    Labels run_fit();
    // A new method table, in the order of the method keys.
    std::vector<Method> clusterinfo() const;
    // The method keys in their order.
    static QStringList methodKeys();

    Labels kmeansVLM(const Value &parm);
    Labels vlmMBK(const Value &parm);
    Labels dbscanVLM(const Value &parm);
    Labels vlmHDBSCAN(const Value &parm);
    Labels vlmGMM(const Value &parm);
    Labels vlmBGM(const Value &parm);
    Labels vlmOPTICS(const Value &parm);
    Labels vlmSPEC(const Value &parm);
    Labels vlmMSC(const Value &parm);

private:
    // The points the methods work on: fitdata, or fitdata divided by 2^workExponent_
    // where it holds values beyond 2^480 (see preparecluster).
    clustering::Points points() const { return clustering::Points(workExponent_ ? work_ : fitdata, cols); }
    // A distance, a squared distance and an inverse squared distance in the units of points().
    double distance(double v) const;
    double squaredDistance(double v) const;
    double inverseSquaredDistance(double v) const;
    int workExponent_ = 0;
    LongVector<double> work_;
    clustering::StopFlag stop_;
};

} // namespace velmora
