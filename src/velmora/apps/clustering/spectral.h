#pragma once
// Spectral clustering with a radial basis affinity: scikit-learn's SpectralClustering
// with affinity "rbf".
//
// The affinity of two points is exp(-gamma * squared distance); with the affinities
// of the points to themselves left out, the embedding is the nClusters eigenvectors of
// least eigenvalue of the normalised graph Laplacian, each divided by the square root
// of its point's degree, with the sign that makes its largest entry positive. The
// rows of the embedding are labelled by k-means ("kmeans", nInit starts) or by
// rotating them onto the nearest partition matrix ("discretize"). The random numbers
// are drawn in scikit-learn's order (a start vector of rows uniform numbers first).
//
// The affinity matrix holds rows x rows doubles (800 MB for 10^4 rows, 7.2 GB for
// 3 x 10^4), so a fit runs when the memory it needs (spectralMemory) is free, and is
// refused with the memory it would need otherwise. Up to 800 rows it is decomposed
// whole; beyond, the eigenvectors are found in a block Krylov basis grown from the
// start vector.
//
// Errors: ValueError for settings out of range (fewer points than clusters) and for
// more rows than the free memory holds; Cancelled when stopped (the affinity is
// filled a block of columns at a time, and stops between blocks).
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <vector>

namespace velmora {
class LegacyRandom;
}

namespace velmora::clustering {

enum class AssignLabels { KMeans, Discretize };

struct SpectralOptions {
    int nClusters = 8;
    AssignLabels assign = AssignLabels::KMeans;
    double gamma = 1.0;
    int nInit = 10;
    std::size_t memoryLimit = 0;   // bytes a fit may take; 0: the memory the system has free
};

// The bytes a fit of `rows` points into nClusters clusters needs: the affinity matrix
// and the Krylov basis.
std::size_t spectralMemory(std::size_t rows, int nClusters);
// The memory the system has free now, in bytes (its available memory on Linux).
std::size_t freeMemory();

struct SpectralFit {
    std::vector<std::int32_t> labels;
    std::vector<double> embedding;   // rows x nClusters
};

SpectralFit spectralClustering(const Points &points, const SpectralOptions &options, LegacyRandom &random,
                               StopFlag stop = {});

// The discretisation of a spectral embedding (rows x k): labels 0 .. k - 1.
std::vector<std::int32_t> discretize(std::vector<double> vectors, std::size_t k, LegacyRandom &random,
                                     int maxSvdRestarts = 30, int maxIter = 20);

} // namespace velmora::clustering
