#pragma once
// The k-means family: k-means (Lloyd's iterations from k-means++ or random seeds, the
// run of least inertia of several kept) and mini-batch k-means.
//
// Both follow scikit-learn's estimators step by step and draw their random numbers
// from a LegacyRandom in the same order, so the same seed gives the same seeds,
// batches and labels: the points are centred first, a cluster left empty takes the
// point farthest from its centre, Lloyd's iterations end when no label changes or
// when the centres moved less than tol times the mean column variance (squared
// shifts summed), and the labels are then those of the final centres. Inertia is the
// sum of squared distances of the points to their centres.
//
// Errors: ValueError for settings out of range (fewer points than clusters among
// them); Cancelled when the stop flag is raised.
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <vector>

namespace velmora {
class LegacyRandom;
}

namespace velmora::clustering {

enum class KMeansInit { PlusPlus, Random, Given };

struct KMeansOptions {
    int nClusters = 8;
    KMeansInit init = KMeansInit::PlusPlus;
    std::vector<double> initCentres;   // nClusters x cols, for KMeansInit::Given (one start)
    int nInit = 10;
    int maxIter = 300;
    double tol = 1e-4;
};

struct MiniBatchOptions {
    int nClusters = 8;
    KMeansInit init = KMeansInit::PlusPlus;
    std::vector<double> initCentres;
    int nInit = 3;
    int maxIter = 100;
    int batchSize = 1024;
    double tol = 0.0;
    int maxNoImprovement = 10;   // 0: no early stop on the smoothed inertia
    int initSize = 0;            // 0: three batches (at least three points a cluster)
    double reassignmentRatio = 0.01;
};

struct KMeansFit {
    std::vector<std::int32_t> labels;   // one per point, 0 .. nClusters - 1
    std::vector<double> centres;        // nClusters x cols
    double inertia = 0;
    int nIter = 0;                      // iterations (Lloyd) or batches (mini-batch) run
};

KMeansFit kmeans(const Points &points, const KMeansOptions &options, LegacyRandom &random, StopFlag stop = {});
// labelsInto: room for one label per point, where the final labels are then written
// (fit.labels is left empty).
KMeansFit miniBatchKMeans(const Points &points, const MiniBatchOptions &options, LegacyRandom &random,
                          StopFlag stop = {}, std::int64_t *labelsInto = nullptr);

// The k-means++ seeds: indices of k points, the first uniformly drawn, each next one the
// best of 2 + log(k) candidates drawn in proportion to the squared distance to the
// nearest seed so far.
std::vector<std::size_t> kmeansPlusPlus(const Points &points, int k, LegacyRandom &random);

// The label of the nearest centre of every point (the lowest among equally near ones)
// and the inertia.
double assignLabels(const Points &points, const std::vector<double> &centres, std::vector<std::int32_t> &labels);

} // namespace velmora::clustering
