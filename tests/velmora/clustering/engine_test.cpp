// The clustering engine against scikit-learn's labels, inertias and lower bounds on
// the reference data sets, the families' own rules on small hand-checked point sets,
// HDBSCAN on planted clusters, and the engine's requests and refusals.
#include "clustering_reference.h"

#include "core/errors.h"
#include "core/json.h"
#include "velmora/apps/clustering/dbscan.h"
#include "velmora/apps/clustering/hdbscan.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/apps/clustering/meanshift.h"
#include "velmora/apps/clustering/mixture.h"
#include "velmora/apps/clustering/neighbors.h"
#include "velmora/apps/clustering/optics.h"
#include "velmora/apps/clustering/spectral.h"
#include "velmora/apps/clustering/vlmcluster.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <tbb/global_control.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace velmora;
using namespace velmora::clustering;

namespace {

const std::vector<double> &dataSet(const char *name)
{
    for (const auto &d : reference::kDataSets)
        if (QLatin1String(d.name) == QLatin1String(name)) return d.rows;
    throw std::runtime_error(name);
}

std::vector<std::int64_t> labelsOf(const char *text)
{
    std::vector<std::int64_t> out;
    for (const QString &v : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) out.push_back(v.toLongLong());
    return out;
}

// Whether two labellings are the same partition, noise (-1) kept as noise: an
// adjusted Rand index of 1.
template <class A, class B>
::testing::AssertionResult samePartition(const A &got, const B &want)
{
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " labels, not " << want.size();
    std::map<std::int64_t, std::int64_t> forward, backward;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::int64_t g = got[i], w = want[i];
        const bool noise = (g == -1) != (w == -1);
        const auto f = forward.emplace(g, w).first, b = backward.emplace(w, g).first;
        if (noise || f->second != w || b->second != g) ++differ;
    }
    if (differ) return ::testing::AssertionFailure() << differ << " of " << got.size() << " points are grouped otherwise";
    return ::testing::AssertionSuccess();
}

Record request(const char *method, const Value &fitparm)
{
    return Record{{QStringLiteral("methods"), QString::fromLatin1(method)}, {QStringLiteral("fitparm"), fitparm}};
}

VLMCluster::Labels run(const std::vector<double> &rows, const char *method, const Value &fitparm, std::size_t cols = 2)
{
    VLMCluster engine(rows, cols, request(method, fitparm));
    return engine.run_fit();
}

// Points of `count` rows per centre, drawn around the centres with the given spread.
std::vector<double> planted(const std::vector<std::array<double, 3>> &groups, int count, unsigned seed)
{
    LegacyRandom random(seed);
    std::vector<double> out;
    for (const auto &g : groups)
        for (int i = 0; i < count; ++i) {
            out.push_back(g[0] + g[2] * random.gauss());
            out.push_back(g[1] + g[2] * random.gauss());
        }
    return out;
}

} // namespace

// ---- scikit-learn's labels ------------------------------------------------------------

TEST(ClusteringReference, EveryMethodGroupsTheReferencePointsAsScikitLearn)
{
    for (const auto &c : reference::kCases) {
        SCOPED_TRACE(c.name);
        const Value parm = json::read(QString::fromLatin1(c.parm));
        EXPECT_TRUE(samePartition(run(dataSet(c.data), c.method, parm), labelsOf(c.labels)));
    }
}

TEST(ClusteringReference, InertiaAndLowerBoundsAgreeToEightDigits)
{
    // The fits whose numbers scikit-learn reports, from the same seeds.
    for (const auto &c : reference::kCases) {
        if (c.value == 0) continue;
        SCOPED_TRACE(c.name);
        const std::vector<double> x = standardize(Points(dataSet(c.data), 2));
        const Record parm = json::read(QString::fromLatin1(c.parm)).toRecord();
        const QString method = QString::fromLatin1(c.method);
        double value = 0;
        std::vector<std::int32_t> labels;
        if (method == u"kmeans" || method == u"MiniBatchKMeans") {
            const int k = int(parm.at("n_clusters").toInt());
            const KMeansInit init = parm.at("init").toString() == u"random" ? KMeansInit::Random : KMeansInit::PlusPlus;
            KMeansFit fit;
            if (method == u"kmeans") {
                LegacyRandom random(0);
                fit = kmeans(Points(x, 2), KMeansOptions{k, init, {}, 10, 300, 1e-4}, random);
            } else {
                LegacyRandom random(5);
                MiniBatchOptions o;
                o.nClusters = k;
                o.init = init;
                o.maxIter = 300;
                o.batchSize = 64;
                fit = miniBatchKMeans(Points(x, 2), o, random);
            }
            value = fit.inertia;
            labels = fit.labels;
        } else {
            const QString cov = parm.at("covariance_type").toString();
            BayesianOptions o;
            o.nComponents = int(parm.at("n_components").toInt());
            o.covariance = cov == u"tied"   ? CovarianceType::Tied
                           : cov == u"diag" ? CovarianceType::Diag
                           : cov == u"spherical" ? CovarianceType::Spherical
                                                 : CovarianceType::Full;
            o.init = parm.at("init_params").toString() == u"random" ? MixtureInit::Random : MixtureInit::KMeans;
            o.maxIter = 300;
            LegacyRandom random(0);
            const MixtureFit fit = method == u"GaussianMixture" ? gaussianMixture(Points(x, 2), o, random)
                                                                : bayesianGaussianMixture(Points(x, 2), o, random);
            value = fit.lowerBound;
            labels = fit.labels;
        }
        EXPECT_NEAR(value, c.value, 1e-8 * std::abs(c.value));
        // From the same seeds the labels are the same numbers, not only the same groups.
        const std::vector<std::int64_t> want = labelsOf(c.labels);
        EXPECT_TRUE(std::equal(labels.begin(), labels.end(), want.begin(), want.end()));
    }
}

TEST(ClusteringReference, KMeansFromGivenCentresKeepsThemAsTheOnlyStart)
{
    // Centres given: one start from exactly those centres, whatever n_init says.
    const std::vector<double> x = standardize(Points(dataSet("blobs"), 2));
    LegacyRandom random(0);
    KMeansOptions o{3, KMeansInit::Given, {-1.0, 1.0, 0.0, 0.0, 1.0, -1.0}, 10, 1, 1e-4};
    const KMeansFit one = kmeans(Points(x, 2), o, random);
    // One Lloyd step: the centres are the means of the points nearest to the given ones.
    std::vector<std::int32_t> nearest;
    assignLabels(Points(x, 2), o.initCentres, nearest);
    std::vector<double> sums(6, 0.0), counts(3, 0.0);
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        sums[std::size_t(nearest[i]) * 2] += x[i * 2];
        sums[std::size_t(nearest[i]) * 2 + 1] += x[i * 2 + 1];
        counts[std::size_t(nearest[i])] += 1;
    }
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(one.centres[j], sums[j] / counts[j / 2], 1e-12);
    EXPECT_EQ(one.nIter, 1);
}

TEST(KMeansPaths, RowsOfFewColumnsClusterAsTheSameRowsPaddedWithZeroColumns)
{
    // One to three columns take paths of their own (several rows side by side in vector
    // registers, wider ones where the processor has them); padded with columns of zeros
    // the same points take the general path. Every distance is the same sum, so labels,
    // centres, inertia and iterations must be the same bits. Row counts leave blocks and
    // chunks part-filled; tol 0 runs until the labels stay.
    for (const std::size_t cols : {1u, 2u, 3u})
        for (const std::size_t n : {9u, 1001u, 30001u})
            for (const int k : {1, 3, 8}) {
                SCOPED_TRACE(testing::Message() << cols << " columns, " << n << " rows, " << k << " clusters");
                LegacyRandom draw(unsigned(n + cols));
                std::vector<double> x(n * cols), padded(n * (cols + 2), 0.0);
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t c = 0; c < cols; ++c)
                        padded[i * (cols + 2) + c] = x[i * cols + c] = draw.gauss() + double((i * 7 + c) % 3) * 3.0;
                KMeansOptions o;
                o.nClusters = k;
                o.nInit = 3;
                o.tol = 0;
                LegacyRandom r1(11), r2(11);
                const KMeansFit few = kmeans(Points(x, cols), o, r1);
                const KMeansFit wide = kmeans(Points(padded, cols + 2), o, r2);
                EXPECT_EQ(few.labels, wide.labels);
                EXPECT_EQ(few.nIter, wide.nIter);
                EXPECT_EQ(few.inertia, wide.inertia);
                for (int j = 0; j < k; ++j)
                    for (std::size_t c = 0; c < cols + 2; ++c)
                        EXPECT_EQ(wide.centres[std::size_t(j) * (cols + 2) + c],
                                  c < cols ? few.centres[std::size_t(j) * cols + c] : 0.0);
            }
}

TEST(KMeansPaths, MiniBatchLabelsWrittenWideOrOnOneThreadAreThoseOfThePlainPass)
{
    // The final labels may go straight into 64-bit storage, chunk by chunk through a
    // buffer of their own, and a pool held to one thread runs the chunks in order on
    // the caller: labels, inertia and centres must be those of the 32-bit pass. Row
    // counts leave the last chunk and block part-filled; from 2^17 distances the
    // pass runs in chunks.
    for (const std::size_t cols : {1u, 2u, 3u, 5u})
        for (const std::size_t n : {9u, 1001u, 50003u}) {
            const int k = 3;
            SCOPED_TRACE(testing::Message() << cols << " columns, " << n << " rows");
            LegacyRandom draw(unsigned(n + cols));
            std::vector<double> x(n * cols);
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = draw.gauss() + double((i / cols * 7 + i % cols) % 3) * 3.0;
            MiniBatchOptions o;
            o.nClusters = k;
            o.batchSize = 256;
            LegacyRandom r1(3);
            const KMeansFit plain = miniBatchKMeans(Points(x, cols), o, r1);
            for (const bool oneThread : {false, true}) {
                SCOPED_TRACE(oneThread ? "one thread" : "the pool");
                std::optional<tbb::global_control> limit;
                if (oneThread) limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
                std::vector<std::int64_t> wide(n, -7);
                LegacyRandom r2(3);
                const KMeansFit fit = miniBatchKMeans(Points(x, cols), o, r2, {}, wide.data());
                EXPECT_TRUE(fit.labels.empty());
                EXPECT_TRUE(std::equal(wide.begin(), wide.end(), plain.labels.begin(), plain.labels.end()));
                EXPECT_EQ(fit.inertia, plain.inertia);
                EXPECT_EQ(fit.centres, plain.centres);
                EXPECT_EQ(fit.nIter, plain.nIter);
            }
        }
}

TEST(KdTreePaths, RowsOfFewColumnsBuildTheTreeOfTheSameRowsPaddedWithZeroColumns)
{
    // One to three columns build from rows that carry their coordinates; padded with
    // columns of zeros the same points take the general build. The splits, the order of
    // the points, the boxes and the sums (mean shift adds them) must be the same bits,
    // on quantised values full of ties as on distinct ones.
    for (const std::size_t cols : {1u, 2u, 3u})
        for (const std::size_t n : {17u, 1001u, 30001u})
            for (const bool ties : {false, true}) {
                SCOPED_TRACE(testing::Message() << cols << " columns, " << n << " rows" << (ties ? ", ties" : ""));
                LegacyRandom draw(unsigned(n + cols));
                std::vector<double> x(n * cols), padded(n * (cols + 2), 0.0);
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t c = 0; c < cols; ++c) {
                        const double v = draw.gauss() * 3.0;
                        padded[i * (cols + 2) + c] = x[i * cols + c] = ties ? std::round(v) : v;
                    }
                const KdTree few(Points(x, cols)), wide(Points(padded, cols + 2));
                ASSERT_EQ(few.nodeCount(), wide.nodeCount());
                for (std::uint32_t p = 0; p < n; ++p) ASSERT_EQ(few.indexAt(p), wide.indexAt(p)) << p;
                std::vector<double> a(cols), b(cols + 2);
                for (std::size_t id = 0; id < few.nodeCount(); ++id) {
                    ASSERT_EQ(few.nodeRange(id), wide.nodeRange(id));
                    ASSERT_EQ(few.children(id), wide.children(id));
                    ASSERT_EQ(few.spread(id), wide.spread(id));
                }
                for (std::size_t i = 0; i < n; i += 97) {
                    const std::size_t got = few.sumWithin(x.data() + i * cols, 2.5, a.data());
                    ASSERT_EQ(got, wide.sumWithin(padded.data() + i * (cols + 2), 2.5, b.data()));
                    for (std::size_t c = 0; c < cols; ++c) ASSERT_EQ(a[c], b[c]);
                }
            }
}

TEST(MixturePaths, TwoColumnsGiveTheLabelsOfTheSameRowsWithAConstantThirdColumn)
{
    // Two columns take a path of their own (four rows side by side, exponentials and
    // logarithms of their own); with a third column of zeros the rows take the plain
    // loop. The constant column adds the same log density to every component (its
    // variance is reg_covar in each), so the labels must be the same (the iterations
    // may end one or a few apart: the bound moves by less than tol in the last bits).
    const std::vector<double> &rows = dataSet("noisy");
    std::vector<double> padded;
    for (std::size_t i = 0; i < rows.size(); i += 2) padded.insert(padded.end(), {rows[i], rows[i + 1], 0.0});
    const std::vector<double> x = standardize(Points(rows, 2));
    std::vector<double> xp;
    for (std::size_t i = 0; i < x.size(); i += 2) xp.insert(xp.end(), {x[i], x[i + 1], 0.0});
    for (const CovarianceType type :
         {CovarianceType::Full, CovarianceType::Tied, CovarianceType::Diag, CovarianceType::Spherical})
        for (const MixtureInit init : {MixtureInit::KMeans, MixtureInit::Random}) {
            SCOPED_TRACE(testing::Message() << int(type) << " " << int(init));
            MixtureOptions o;
            o.nComponents = 3;
            o.covariance = type;
            o.init = init;
            o.maxIter = 300;
            LegacyRandom r1(4), r2(4);
            const MixtureFit two = gaussianMixture(Points(x, 2), o, r1);
            const MixtureFit three = gaussianMixture(Points(xp, 3), o, r2);
            EXPECT_EQ(two.labels, three.labels);
        }
}

TEST(SpectralProgress, TheRunSaysHowFarItHasComeAndEndsAtAHundred)
{
    const std::vector<double> x = standardize(Points(dataSet("blobs"), 2));
    std::atomic<bool> stop{false};
    std::atomic<int> progress{-1};
    LegacyRandom random(0);
    SpectralOptions o;
    o.nClusters = 3;
    spectralClustering(Points(x, 2), o, random, StopFlag(&stop, &progress));
    EXPECT_EQ(progress.load(), 100);
    // Without a place to say it, the run says nothing and gives the same labels.
    LegacyRandom again(0), third(0);
    EXPECT_EQ(spectralClustering(Points(x, 2), o, again).labels,
              spectralClustering(Points(x, 2), o, third, StopFlag(&stop, &progress)).labels);
}

// ---- the families' rules --------------------------------------------------------------

TEST(Dbscan, CountsThePointItselfTakesEpsInclusiveAndGivesBordersToTheEarlierCluster)
{
    // On a line: a border point at 3.25, chains 5..6.5 and 0..1.5 (steps of 0.5) whose
    // ends lie 1.75 from it, and an outlier at 20. With min_samples 4 (the point
    // itself counted) every chain point is a core point and the border point, with
    // three points within eps, is not; it joins the cluster of the chain listed first.
    // The grid and the tree find the same neighbours.
    const std::vector<double> line{3.25, 0, 5, 0, 5.5, 0, 6, 0, 6.5, 0, 0, 0, 0.5, 0, 1, 0, 1.5, 0, 20, 0};
    for (const DbscanIndex index : {DbscanIndex::Best, DbscanIndex::KdTree}) {
        SCOPED_TRACE(index == DbscanIndex::Best ? "grid" : "tree");
        EXPECT_EQ(dbscan(Points(line, 2), 2.0, 4, {}, index), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, -1}));
        EXPECT_EQ(dbscan(Points(line, 2), 1.75, 4, {}, index), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, -1}));
        EXPECT_EQ(dbscan(Points(line, 2), 1.7, 4, {}, index), (std::vector<std::int32_t>{-1, 0, 0, 0, 0, 1, 1, 1, 1, -1}));
        // min_samples 5: only the chain ends next to the border point are core points.
        EXPECT_EQ(dbscan(Points(line, 2), 2.0, 5, {}, index), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, -1}));
        EXPECT_EQ(dbscan(Points(line, 2), 2.0, 6, {}, index), (std::vector<std::int32_t>(10, -1)));
    }
}

TEST(Dbscan, TheGridGivesTheLabelsOfTheTree)
{
    // One to three columns: blobs, and lattices whose neighbours lie exactly eps apart
    // (on the cells' edges), with duplicates; eps from a hundredth of the spread to all
    // of it. Labels, numbering included, must be the same.
    for (const std::size_t cols : {1u, 2u, 3u})
        for (const bool lattice : {false, true}) {
            LegacyRandom draw(unsigned(cols * 10 + lattice));
            const std::size_t n = 3000;
            std::vector<double> x(n * cols);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < cols; ++c)
                    x[i * cols + c] = lattice ? std::floor(draw.random_sample() * 12) * 0.25
                                              : double(i % 3) * 2.0 + draw.gauss() * 0.6;
            for (const double eps : {0.03, 0.25, 0.5, 0.7, 3.0})
                for (const std::size_t minSamples : {1u, 5u, 40u}) {
                    SCOPED_TRACE(testing::Message() << cols << " columns" << (lattice ? ", lattice" : "") << ", eps " << eps
                                                    << ", min_samples " << minSamples);
                    EXPECT_EQ(dbscan(Points(x, cols), eps, minSamples),
                              dbscan(Points(x, cols), eps, minSamples, {}, DbscanIndex::KdTree));
                }
        }
}

TEST(Hdbscan, SelectsTheMoreStableOfAParentAndItsChildren)
{
    struct Case {
        const char *what;
        std::vector<double> xs;
        std::vector<std::int32_t> groups;   // the expected partition (-1 noise)
    };
    const std::vector<Case> cases{
        // Two groups of three and an outlier: two clusters, the outlier noise.
        {"two groups and an outlier", {0, 1, 2, 10, 11, 12, 30}, {0, 0, 0, 1, 1, 1, -1}},
        // A parent whose two halves split late and end soon: the halves are less stable
        // (3 * (1 - 2/3) each) than the parent (6 * (2/3 - 1/196.5)).
        {"a parent more stable than its halves", {0, 1, 2, 3.5, 4.5, 5.5, 200, 201, 202, 203, 204, 205},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        // Halves that split early (gap 3): 3 * (1 - 1/3) each beats 6 * (1/3 - 1/193).
        {"halves more stable than their parent", {0, 1, 2, 5, 6, 7, 200, 201, 202, 203, 204, 205},
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> rows;
        for (double v : c.xs) rows.insert(rows.end(), {v, 0.0});
        const HdbscanFit fit = hdbscan(Points(rows, 2), 3, 1);
        EXPECT_TRUE(samePartition(fit.labels, c.groups));
    }
}

TEST(Hdbscan, TheEnginesMinSamplesCountsTheNeighboursBesidesThePointAsTheHdbscanLibraryDoes)
{
    // 4, 6, 11, 17, 20, 21 at min_cluster_size 3. With min_samples 1 the core distances
    // are those to the nearest other point (2, 2, 5, 3, 1, 1): the tree splits at 6 into
    // {4, 6, 11} and {17, 20, 21}. With min_samples 2, to the second other point
    // (7, 5, 6, 4, 3, 4): 4 leaves the root at 7, and below no split leaves two parts of
    // three, so there is only the root and every point is noise.
    std::vector<double> rows;
    for (double v : {4.0, 6.0, 11.0, 17.0, 20.0, 21.0}) rows.insert(rows.end(), {v, 0.0});
    struct Case {
        Value minSamples;
        std::vector<std::int64_t> labels;
    };
    const std::vector<Case> cases{
        {1, {0, 0, 0, 1, 1, 1}},
        {2, {-1, -1, -1, -1, -1, -1}},
        // More than the other points: held to them, as the library holds it.
        {20, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minSamples.repr().toStdString());
        const VLMCluster::Labels labels = run(rows, "HDBSCAN", Record{{"min_cluster_size", 3}, {"min_samples", c.minSamples}});
        EXPECT_TRUE(samePartition(labels, c.labels));
    }
}

TEST(Hdbscan, FindsPlantedClustersOfUnequalDensityAmongNoise)
{
    std::vector<double> rows = planted({{0, 0, 0.3}, {6, 0, 1.0}, {3, 7, 0.6}}, 120, 7);
    LegacyRandom random(9);
    for (int i = 0; i < 30; ++i) rows.insert(rows.end(), {random.uniform(-4, 11), random.uniform(-4, 11)});
    const VLMCluster::Labels labels = run(rows, "HDBSCAN", Record{{"min_cluster_size", 10}, {"min_samples", 5}});
    // Each planted cluster is one label, told apart from the others; most of the
    // scattered points are noise.
    std::vector<std::int64_t> labelOf;
    for (int g = 0; g < 3; ++g) {
        std::map<std::int64_t, int> votes;
        for (int i = 0; i < 120; ++i) ++votes[labels[std::size_t(g * 120 + i)]];
        auto top = std::max_element(votes.begin(), votes.end(), [](auto &a, auto &b) { return a.second < b.second; });
        EXPECT_GE(top->second, 108) << "cluster " << g;
        EXPECT_NE(top->first, -1);
        labelOf.push_back(top->first);
    }
    EXPECT_NE(labelOf[0], labelOf[1]);
    EXPECT_NE(labelOf[1], labelOf[2]);
    EXPECT_NE(labelOf[0], labelOf[2]);
    int noise = 0;
    for (std::size_t i = 360; i < labels.size(); ++i) noise += labels[i] == -1;
    EXPECT_GE(noise, 15);
}

TEST(Hdbscan, KdTreeGivesTheLabelsAndHierarchyOfTheTreeOverAllPairs)
{
    // Boruvka's rounds on the k-d tree against Prim's over all pairs: ties of weight
    // (core distances, grid points, duplicates) must be broken alike, or the condensed
    // trees and labels part.
    struct Case {
        const char *what;
        std::vector<double> rows;
        std::size_t minClusterSize, minSamples;
    };
    std::vector<double> grid, quantised, duplicates;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) grid.insert(grid.end(), {double(i) + (i > 14 ? 3 : 0), double(j)});
    LegacyRandom random(3);
    for (int i = 0; i < 1500; ++i)
        quantised.insert(quantised.end(), {std::round(4 * random.gauss()) / 4 + (i % 3) * 2.0, std::round(4 * random.gauss()) / 4});
    for (int i = 0; i < 300; ++i) duplicates.insert(duplicates.end(), {double(i % 7), double(i % 5)});
    const std::vector<Case> cases{
        {"blobs", planted({{0, 0, 0.3}, {4, 0, 1.0}, {2, 5, 0.6}, {8, 8, 2.0}}, 500, 11), 5, 5},
        {"blobs, min_samples 1", planted({{0, 0, 0.3}, {4, 0, 1.0}}, 400, 12), 8, 1},
        {"a grid in two parts", grid, 5, 4},
        {"quantised points", quantised, 10, 5},
        {"duplicates", duplicates, 5, 3},
        {"all points equal", std::vector<double>(100, 1.0), 5, 5},
        {"two points", {0, 0, 1, 1}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Points x(c.rows, 2);
        const HdbscanFit kd = hdbscan(x, c.minClusterSize, c.minSamples, {}, HdbscanTree::KdTree);
        const HdbscanFit all = hdbscan(x, c.minClusterSize, c.minSamples, {}, HdbscanTree::AllPairs);
        EXPECT_EQ(kd.labels, all.labels);
        EXPECT_EQ(kd.selected, all.selected);
        ASSERT_EQ(kd.condensed.size(), all.condensed.size());
        for (std::size_t i = 0; i < kd.condensed.size(); ++i) {
            EXPECT_EQ(kd.condensed[i].parent, all.condensed[i].parent);
            EXPECT_EQ(kd.condensed[i].child, all.condensed[i].child);
            EXPECT_EQ(kd.condensed[i].lambda, all.condensed[i].lambda);
        }
    }
}

TEST(MeanShift, KeepsTheMostPopulatedMeansAndLabelsByTheNearest)
{
    // Four points at -1..1 around 0 and two around 10: two means, the larger group first.
    const std::vector<double> rows{-1, 0, -0.5, 0, 0.5, 0, 1, 0, 9.5, 0, 10.5, 0};
    const MeanShiftFit fit = meanShift(Points(rows, 2), 3.0);
    EXPECT_EQ(fit.labels, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 1}));
    ASSERT_EQ(fit.centres.size(), 4u);
    EXPECT_DOUBLE_EQ(fit.centres[0], 0.0);
    EXPECT_DOUBLE_EQ(fit.centres[2], 10.0);
}

TEST(Optics, OrdersByReachabilityAndCutsAtEps)
{
    // 0, 1, 2 then a gap to 5, 6: reachability (min_samples 2) is the core distance of
    // the nearer processed neighbour; the cut at 1.5 starts a cluster at 5.
    const std::vector<double> rows{0, 0, 1, 0, 2, 0, 5, 0, 6, 0};
    const OpticsGraph g = opticsGraph(Points(rows, 2), 2);
    EXPECT_EQ(g.ordering, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g.coreDistances, (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(std::isinf(g.reachability[0]));
    EXPECT_EQ(std::vector<double>(g.reachability.begin() + 1, g.reachability.end()), (std::vector<double>{1, 1, 3, 1}));
    EXPECT_EQ(opticsDbscanLabels(g, 1.5), (std::vector<std::int32_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(opticsDbscanLabels(g, 0.5), (std::vector<std::int32_t>{-1, -1, -1, -1, -1}));
    // The same points in units of 2^1000 (distances near 1e301): rounding them to 15
    // decimals overflows, and they have none to round; they stayed infinite.
    const OpticsGraph huge = opticsGraph(Points(rows, 2), 2, std::numeric_limits<double>::infinity(), {}, 1000);
    EXPECT_EQ(huge.coreDistances, g.coreDistances);
    EXPECT_EQ(huge.reachability, g.reachability);
    EXPECT_EQ(huge.ordering, g.ordering);
}

TEST(Mixture, ACollapsedComponentIsRefusedWithScikitLearnsAdvice)
{
    // Two distinct points repeated: without the added variance a component collapses.
    std::vector<double> rows;
    for (int i = 0; i < 10; ++i) rows.insert(rows.end(), {0.0, 0.0, 1.0, 1.0});
    MixtureOptions o;
    o.nComponents = 2;
    o.regCovar = 0;
    LegacyRandom random(0);
    try {
        gaussianMixture(Points(rows, 2), o, random);
        ADD_FAILURE() << "no error";
    } catch (const ValueError &e) {
        EXPECT_TRUE(e.message().contains("ill-defined empirical covariance")) << e.message().toStdString();
    }
    // SciPy's digamma.
    EXPECT_NEAR(digamma(1.0), -0.5772156649015329, 1e-15);
    EXPECT_NEAR(digamma(0.25), -4.2274535333762655, 1e-14);
    EXPECT_NEAR(digamma(3.7), 1.1671535393615113, 1e-15);
    EXPECT_NEAR(digamma(150.5), 5.010637145933704, 1e-14);
}

// ---- the engine ----------------------------------------------------------------------

TEST(VLMClusterEngine, KeysTheMethodsInTheWindowsOrder)
{
    const std::vector<double> rows = dataSet("blobs");
    VLMCluster engine(rows, 2, request("kmeans", Record{}));
    QStringList keys;
    for (const auto &m : engine.clusterinfo()) keys << m.key;
    EXPECT_EQ(keys, VLMCluster::methodKeys());
    EXPECT_EQ(keys.first(), "kmeans");
    EXPECT_EQ(keys.last(), "MeanShift");
    EXPECT_EQ(keys.size(), 9);
}

TEST(VLMClusterEngine, StandardisesEachColumnSoScalingAColumnChangesNoLabel)
{
    std::vector<double> rows = dataSet("blobs");
    const VLMCluster::Labels before = run(rows, "DBSCAN", Record{{"eps", 0.3}, {"min_samples", 5}});
    for (std::size_t i = 0; i < rows.size(); i += 2) rows[i] *= 1000.0;
    VLMCluster engine(rows, 2, request("DBSCAN", Record{{"eps", 0.3}, {"min_samples", 5}}));
    EXPECT_EQ(engine.run_fit(), before);
    // The fit data has mean 0 and variance 1 per column; the points stay as given.
    double mean = 0, squares = 0;
    for (std::size_t i = 0; i < engine.fitdata.size(); i += 2) mean += engine.fitdata[i], squares += engine.fitdata[i] * engine.fitdata[i];
    EXPECT_NEAR(mean, 0, 1e-9);
    EXPECT_NEAR(squares / double(engine.fitdata.size() / 2), 1, 1e-12);
    EXPECT_EQ(engine.data, rows);
}

TEST(VLMClusterEngine, SharedPointsAreReadWhereTheCallerKeepsThem)
{
    const auto rows = std::make_shared<const std::vector<double>>(dataSet("blobs"));
    VLMCluster shared(rows, 2, request("MiniBatchKMeans", Record{{"n_clusters", 3}, {"random_state", 0}}));
    EXPECT_EQ(shared.data.data(), rows->data());
    EXPECT_EQ(shared.run_fit(), run(*rows, "MiniBatchKMeans", Record{{"n_clusters", 3}, {"random_state", 0}}));
}

// Points of magnitude 1e300 are finite: scikit-learn takes them, and what its steps give
// in exact arithmetic are the labels of the same points unscaled (its own StandardScaler
// overflows into NaN there). The sums and squares of the standardisation overflowed
// here too, and the points were refused as "missing or infinite". Points of magnitude
// 1e-20 are standardised as scikit-learn standardises them, to a deviation of 1; they
// were only centred (a deviation below 10 eps taken for a constant column), and so
// counted for nothing in the distances.
TEST(VLMClusterEngine, HugeAndTinyFiniteValuesAreStandardisedAsScikitLearnDoes)
{
    for (const double factor : {1e300, 1e-20})
        for (const auto &c : reference::kCases) {
            if (QLatin1String(c.data) != QLatin1String("blobs")) continue;
            SCOPED_TRACE(std::string(c.name) + " x " + QString::number(factor).toStdString());
            std::vector<double> rows = dataSet(c.data);
            for (double &v : rows) v *= factor;
            const Value parm = json::read(QString::fromLatin1(c.parm));
            EXPECT_TRUE(samePartition(run(rows, c.method, parm), labelsOf(c.labels)));
        }
    // Columns near the largest double, one of them constant.
    const std::vector<double> edge{1.7e308, -1.7e308, 1.6e308, -1.7e308, 1.7e308, -1.7e308, -1.7e308, -1.7e308};
    VLMCluster engine(edge, 2, request("kmeans", Record{{"n_clusters", 2}}));
    for (double v : engine.fitdata) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(engine.fitdata[1], 0.0);
    EXPECT_TRUE(samePartition(engine.run_fit(), std::vector<int>{0, 0, 0, 1}));
}

// X = 1e300 + x 1e286 is constant to within rounding (scikit-learn's bound), so it is
// only centred, and its deviations of some 1e286 dwarf the standardised Y. Centred in
// the units of 2^997 they shrank to some 1e-14, and the labels followed Y alone; their
// squares in the column's units overflow, and every method then works in units of a
// power of two. The labels must be those of the same points scaled exactly by 2^-900,
// where X comes out 2^-900 times as large and Y the same (whose squares near 1e-542
// vanish: it was taken for a constant). Distance settings of the size of X's deviations are
// scaled with them.
TEST(VLMClusterEngine, AColumnConstantToWithinRoundingKeepsItsOwnUnits)
{
    const std::vector<double> &blobs = dataSet("blobs");
    std::vector<double> huge(blobs), scaled(blobs.size());
    for (std::size_t i = 0; i < huge.size(); i += 2) huge[i] = 1e300 + blobs[i] * 1e286;
    for (std::size_t i = 0; i < huge.size(); ++i) scaled[i] = std::ldexp(huge[i], -900);
    {
        const VLMCluster a(huge, 2, request("kmeans", Record{})), b(scaled, 2, request("kmeans", Record{}));
        for (std::size_t i = 0; i < a.fitdata.size(); ++i)
            ASSERT_EQ(a.fitdata[i], i % 2 ? b.fitdata[i] : std::ldexp(b.fitdata[i], 900)) << i;
        EXPECT_GT(std::abs(a.fitdata[0]), 1e285);
    }
    const double near = 3e285, nearScaled = std::ldexp(near, -900);
    struct Case {
        const char *method;
        Record huge, scaled;
    };
    const Record seeded{{"n_clusters", 3}, {"random_state", 0}}, mixture{{"n_components", 3}, {"random_state", 0}};
    const std::vector<Case> cases{
        {"kmeans", seeded, seeded},
        {"MiniBatchKMeans", seeded, seeded},
        {"DBSCAN", {{"eps", 0.3}}, {{"eps", 0.3}}},
        {"DBSCAN", {{"eps", near}}, {{"eps", nearScaled}}},
        {"HDBSCAN", {}, {}},
        {"GaussianMixture", mixture, mixture},
        {"BayesianGaussianMixture", mixture, mixture},
        {"OPTICS", {{"eps", 0.3}}, {{"eps", 0.3}}},
        {"OPTICS", {{"eps", near}}, {{"eps", nearScaled}}},
        {"SpectralClustering", {{"n_clusters", 3}, {"random_state", 2}}, {{"n_clusters", 3}, {"random_state", 2}}},
        {"MeanShift", {}, {}},
        {"MeanShift", {{"bandwidth", 0.6}}, {{"bandwidth", 0.6}}},
        {"MeanShift", {{"bandwidth", near}}, {{"bandwidth", nearScaled}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + json::writeText(Value(c.huge)).toStdString());
        const VLMCluster::Labels want = run(scaled, c.method, c.scaled);
        EXPECT_TRUE(samePartition(run(huge, c.method, c.huge), want));
        // Not all one cluster, nor all noise, at a distance of the size of X.
        if (c.huge.contains("eps") && c.huge.at("eps") == Value(near)) {
            EXPECT_GT(std::set<std::int64_t>(want.begin(), want.end()).size(), 2u);
        }
    }
}

// Mean shift with its bandwidth left to the estimate on constant data: the estimate is
// 0, and scikit-learn gives one cluster (the engine refused "bandwidth must be a number
// above 0; got 0", a value nobody had set). Where most points coincide the clusters are
// the distinct points, the most frequent first.
TEST(MeanShift, AnEstimatedBandwidthOfZeroGroupsEqualPoints)
{
    for (const Record &parm : {Record{}, Record{{"bandwidth", Value()}}})   // left out, or None
        EXPECT_EQ(run(std::vector<double>(24, 0.1), "MeanShift", parm), VLMCluster::Labels(12, 0));
    const std::vector<double> rows{0, 0, 1, 1, 0, 0, 3, 0, 1, 1, 0, 0, 3, 0, 0, 0};
    EXPECT_DOUBLE_EQ(estimateBandwidth(Points(rows, 2)), 0.0);
    const MeanShiftFit fit = meanShift(Points(rows, 2), 0.0);
    EXPECT_EQ(fit.labels, (std::vector<std::int32_t>{0, 2, 0, 1, 2, 0, 1, 0}));
    EXPECT_EQ(fit.centres, (std::vector<double>{0, 0, 3, 0, 1, 1}));
    // A bandwidth of 0 given by the user is refused, as scikit-learn refuses it.
    EXPECT_THROW(run(rows, "MeanShift", Record{{"bandwidth", 0}}), ValueError);
    EXPECT_THROW(meanShift(Points(rows, 2), -1.0), ValueError);
}

TEST(VLMClusterEngine, AnEmptyKeywordSetRunsTheDefaultsAndOnlyAGivenSeedRepeatsTheLabels)
{
    const std::vector<double> rows = dataSet("noisy");
    const QStringList seeded{"kmeans", "MiniBatchKMeans", "GaussianMixture", "BayesianGaussianMixture", "SpectralClustering"};
    for (const QString &method : VLMCluster::methodKeys()) {
        if (method == u"OPTICS") continue;   // needs its eps
        SCOPED_TRACE(method.toStdString());
        const QByteArray key = method.toLatin1();
        EXPECT_EQ(run(rows, key.constData(), Record{}).size(), rows.size() / 2);
        if (seeded.contains(method)) {
            EXPECT_EQ(run(rows, key.constData(), Record{{"random_state", 7}}),
                      run(rows, key.constData(), Record{{"random_state", 7}}));
        }
    }
    // Without a seed, left out or None, every run draws its own: random starts then
    // give more than one labelling over a few runs.
    for (const bool null : {false, true}) {
        Record parm{{"n_clusters", 8}, {"init", "random"}, {"n_init", 1}, {"max_iter", 1}};
        if (null) parm.insert("random_state", Value());
        std::set<VLMCluster::Labels> seen;
        for (int i = 0; i < 8; ++i) seen.insert(run(rows, "kmeans", parm));
        EXPECT_GT(seen.size(), 1u) << (null ? "None" : "left out");
    }
}

TEST(VLMClusterEngine, ANullSettingIsPassedOnAsNone)
{
    const std::vector<double> rows = dataSet("noisy");
    // Where the method takes None, it is None: HDBSCAN's min_samples follows
    // min_cluster_size, MeanShift estimates its bandwidth, OPTICS has no least cluster size.
    EXPECT_EQ(run(rows, "HDBSCAN", Record{{"min_cluster_size", 6}, {"min_samples", Value()}}),
              run(rows, "HDBSCAN", Record{{"min_cluster_size", 6}, {"min_samples", 6}}));
    EXPECT_EQ(run(rows, "MeanShift", Record{{"bandwidth", Value()}}), run(rows, "MeanShift", Record{}));
    EXPECT_EQ(run(rows, "OPTICS", Record{{"eps", 0.3}, {"min_cluster_size", Value()}}),
              run(rows, "OPTICS", Record{{"eps", 0.3}}));
    // Where it does not, the None is refused, not taken for the default.
    const std::pair<const char *, const char *> refused[] = {
        {"kmeans", "n_clusters"}, {"DBSCAN", "eps"}, {"GaussianMixture", "covariance_type"}, {"SpectralClustering", "gamma"}};
    for (const auto &[method, setting] : refused) {
        SCOPED_TRACE(setting);
        try {
            run(rows, method, Record{{QString::fromLatin1(setting), Value()}});
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(setting))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("None")) << e.message().toStdString();
        }
    }
}

TEST(VLMClusterEngine, OpticsLabelsFollowEpsWhateverItsClusterMethod)
{
    const std::vector<double> rows = dataSet("noisy");
    auto optics = [&](double eps) {
        return run(rows, "OPTICS",
                   Record{{"min_samples", 5}, {"cluster_method", "xi"}, {"xi", 0.05}, {"eps", eps},
                          {"min_cluster_size", 0.0}, {"algorithm", "auto"}});
    };
    const VLMCluster::Labels narrow = optics(0.05), wide = optics(0.3);
    EXPECT_GT(std::count(narrow.begin(), narrow.end(), -1), std::count(wide.begin(), wide.end(), -1));
}

TEST(VLMClusterEngine, RefusesRequestsItCannotRun)
{
    const std::vector<double> rows = dataSet("blobs");
    struct Case {
        const char *what;
        Record parm;
        const char *kind;
        const char *says;
    };
    const std::vector<Case> cases{
        {"the class name of k-means", request("KMeans", Record{}), "KeyError", "'KMeans'"},
        {"OPTICS without eps", request("OPTICS", Record{{"min_samples", 5}}), "KeyError", "eps"},
        // The labels are the clusters cut at eps: with None there is no cut (every row
        // came out as noise without a word).
        {"OPTICS with eps None", request("OPTICS", Record{{"eps", Value()}}), "TypeError",
         "OPTICS needs eps, the distance at which its ordering is cut into clusters; got None."},
        {"OPTICS with eps None and a max_eps", request("OPTICS", Record{{"eps", Value()}, {"max_eps", 0.3}}), "TypeError",
         "OPTICS needs eps"},
        {"a keyword set that is no record", request("DBSCAN", Value(3)), "TypeError", "record"},
        {"a setting the method does not take", request("DBSCAN", Record{{"n_clusters", 3}}), "ValueError",
         "takes no setting 'n_clusters'"},
        {"more clusters than rows", request("kmeans", Record{{"n_clusters", 400}}), "ValueError",
         "There are 300 rows to cluster, fewer than the 400 clusters asked for."},
        {"more components than rows", request("GaussianMixture", Record{{"n_components", 301}}), "ValueError",
         "fewer than the 301 components"},
        {"an unknown choice", request("kmeans", Record{{"algorithm", "full"}}), "ValueError", "'lloyd', 'elkan'"},
        {"a bandwidth of 0", request("MeanShift", Record{{"bandwidth", 0}}), "ValueError", "bandwidth"},
        {"a real count", request("DBSCAN", Record{{"min_samples", 2.5}}), "TypeError", "whole number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            VLMCluster engine(rows, 2, c.parm);
            engine.run_fit();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_STREQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.says))) << e.message().toStdString();
        }
    }
    // Spectral clustering holds the affinity of every pair: it runs beyond 10^4 rows
    // where the memory is free, and is refused with the memory it needs where not.
    EXPECT_EQ(spectralMemory(30000, 3), std::size_t(8) * (30000ull * 30000 + 2 * 30000 * 320 + 4 * 30000 * 3));
    {
        std::vector<double> many(2 * 10001);
        for (std::size_t i = 0; i < many.size(); ++i) many[i] = double(i % 97);
        SpectralOptions o;
        o.nClusters = 2;
        o.memoryLimit = std::size_t(700) << 20;
        LegacyRandom random(0);
        try {
            spectralClustering(Points(many, 2), o, random);
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains("10001 rows need 845.6 MB of memory, and 734.0 MB are free"))
                << e.message().toStdString();
        }
    }
    // Points that are not finite are refused when the engine is made.
    std::vector<double> holes = rows;
    holes[5] = std::nan("");
    EXPECT_THROW(VLMCluster(holes, 2, request("kmeans", Record{})), ValueError);
    EXPECT_THROW(VLMCluster(rows, 2, Record{{"methods", "kmeans"}}), KeyError);
}

TEST(VLMClusterEngine, ARaisedStopFlagEndsEveryMethodWithoutLabels)
{
    const std::vector<double> rows = dataSet("blobs");
    std::atomic<bool> stop{true};
    for (const QString &method : VLMCluster::methodKeys()) {
        SCOPED_TRACE(method.toStdString());
        const Record fitparm = method == u"OPTICS" ? Record{{"eps", 0.3}} : Record{};
        VLMCluster engine(rows, 2, request(method.toLatin1().constData(), fitparm), StopFlag(&stop));
        EXPECT_THROW(engine.run_fit(), Cancelled);
    }
}
