#pragma once
// Gaussian mixtures fitted by expectation maximisation, and their variational
// Bayesian form with a Dirichlet process (or Dirichlet distribution) prior on the
// weights: scikit-learn's GaussianMixture and BayesianGaussianMixture, step by step.
//
// - Start: responsibilities from one k-means run ("kmeans") or uniform random numbers
//   normalised per row ("random"), both drawn from the LegacyRandom in scikit-learn's
//   order; the parameters of the first M-step follow from them.
// - Covariance types "full", "tied", "diag", "spherical"; reg_covar is added to every
//   variance. A covariance that is not positive definite ends the fit with ValueError.
// - Each iteration is an E-step and an M-step; the fit ends when the lower bound (the
//   mean log-likelihood, or the variational bound) changes by less than tol. With
//   several starts the one of the highest bound is kept.
// - Labels are the components of highest weighted log probability under the kept
//   parameters.
//
// Errors: ValueError for settings out of range (fewer points than components among
// them); Cancelled when stopped.
#include "velmora/apps/clustering/points.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {
class LegacyRandom;
}

namespace velmora::clustering {

enum class CovarianceType { Full, Tied, Diag, Spherical };
enum class MixtureInit { KMeans, Random };

struct MixtureOptions {
    int nComponents = 1;
    CovarianceType covariance = CovarianceType::Full;
    MixtureInit init = MixtureInit::KMeans;
    double tol = 1e-3;
    double regCovar = 1e-6;
    int maxIter = 100;
    int nInit = 1;
};

struct BayesianOptions : MixtureOptions {
    bool dirichletProcess = true;   // false: a Dirichlet distribution over the weights
};

struct MixtureFit {
    std::vector<std::int32_t> labels;
    std::vector<double> weights;       // nComponents
    std::vector<double> means;         // nComponents x cols
    std::vector<double> covariances;   // per type: k x d x d, d x d, k x d or k values
    double lowerBound = 0;
    int nIter = 0;
    bool converged = false;
};

MixtureFit gaussianMixture(const Points &points, const MixtureOptions &options, LegacyRandom &random,
                           StopFlag stop = {});
MixtureFit bayesianGaussianMixture(const Points &points, const BayesianOptions &options, LegacyRandom &random,
                                   StopFlag stop = {});

// The digamma function (the derivative of log gamma), for x > 0.
double digamma(double x);

} // namespace velmora::clustering
