#include "velmora/apps/clustering/vlmcluster.h"

#include "core/errors.h"
#include "core/hotloops.h"
#include "velmora/apps/clustering/dbscan.h"
#include "velmora/apps/clustering/hdbscan.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/apps/clustering/meanshift.h"
#include "velmora/apps/clustering/mixture.h"
#include "velmora/apps/clustering/optics.h"
#include "velmora/apps/clustering/spectral.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <optional>

namespace velmora {

using namespace clustering;

namespace {

// A method's keyword set, read setting by setting: names the method does not take
// are refused, and each setting is checked for its kind and range.
class Keywords {
public:
    Keywords(const Value &parm, const char *method, QStringList names) : method_(QString::fromLatin1(method))
    {
        if (!parm.isRecord())
            throw TypeError(engineText("The settings of %1 must be a record, not %2.")
                                .arg(method_, QString::fromLatin1(parm.typeName())));
        record_ = parm.toRecord();
        // The method's own check of its keyword names, as the estimators refuse a
        // keyword they do not take: a setting the method does not know would
        // otherwise be dropped without a word.
        for (const QString &key : record_.keys())
            if (!names.contains(key)) throw ValueError(engineText("%1 takes no setting '%2'.").arg(method_, key));
    }

    // The value of a setting as given (null included), or nothing when it is left out.
    // A null reaches the setting's reader: where the method takes None it is read as
    // None (isNone), elsewhere the reader refuses it like any value of the wrong kind.
    std::optional<Value> given(const char *name) const
    {
        const QString key = QString::fromLatin1(name);
        if (!record_.contains(key)) return std::nullopt;
        return record_.at(key);
    }
    // The setting is left out or null: the method's None.
    bool isNone(const char *name) const
    {
        const std::optional<Value> v = given(name);
        return !v || v->isNull();
    }

    qint64 integer(const char *name, qint64 fallback, qint64 least, qint64 most = std::numeric_limits<qint64>::max()) const
    {
        const std::optional<Value> v = given(name);
        if (!v) return fallback;
        if (!v->isInt())
            throw TypeError(engineText("%1 of %2 must be a whole number; got %3.")
                                .arg(QString::fromLatin1(name), method_, v->repr()));
        const qint64 i = v->toInt();
        if (i < least || i > most)
            throw ValueError(engineText("%1 of %2 must lie between %3 and %4; got %5.")
                                 .arg(QString::fromLatin1(name), method_)
                                 .arg(least)
                                 .arg(most)
                                 .arg(i));
        return i;
    }

    // A number; open tells whether the bound is excluded.
    double real(const char *name, double fallback, double least, bool openBelow = false,
                double most = std::numeric_limits<double>::infinity(), bool openAbove = false) const
    {
        const std::optional<Value> v = given(name);
        if (!v) return fallback;
        if (!v->isNumber())
            throw TypeError(engineText("%1 of %2 must be a number; got %3.").arg(QString::fromLatin1(name), method_, v->repr()));
        const double x = v->toDouble();
        const bool below = openBelow ? !(x > least) : !(x >= least);
        const bool above = openAbove ? !(x < most) : !(x <= most);
        if (below || above || std::isnan(x))
            throw ValueError(engineText("%1 of %2 must lie %3%4, %5%6; got %7.")
                                 .arg(QString::fromLatin1(name), method_, openBelow ? u"(" : u"[")
                                 .arg(least)
                                 .arg(most)
                                 .arg(openAbove ? u")" : u"]", v->repr()));
        return x;
    }

    QString choice(const char *name, const QString &fallback, const QStringList &options) const
    {
        const std::optional<Value> v = given(name);
        if (!v) return fallback;
        if (!v->isText() || !options.contains(v->toString()))
            throw ValueError(engineText("%1 of %2 must be one of %3; got %4.")
                                 .arg(QString::fromLatin1(name), method_, quoted(options), v->repr()));
        return v->toString();
    }

    // The seed of the method's random numbers: random_state when given, else (left out
    // or None) a fresh one, so that runs without it draw anew as the estimators do.
    std::uint32_t seed() const
    {
        if (isNone("random_state")) return QRandomGenerator::global()->generate();
        return std::uint32_t(integer("random_state", 0, 0, 4294967295LL));
    }

private:
    static QString quoted(const QStringList &options)
    {
        QStringList q;
        for (const QString &o : options) q << QStringLiteral("'%1'").arg(o);
        return q.join(QStringLiteral(", "));
    }
    QString method_;
    Record record_;
};

VELMORA_CLONED_LOOP void widenInto(std::int64_t *out, const std::int32_t *in,
                                                                                std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

VLMCluster::Labels widen(const std::vector<std::int32_t> &labels)
{
    VLMCluster::Labels out(labels.size());
    widenInto(out.data(), labels.data(), labels.size());
    return out;
}

// The settings the two k-means take alike.
template <class Options>
void readCentres(const Keywords &kw, Options &o)
{
    o.nClusters = int(kw.integer("n_clusters", 8, 1, 1 << 20));
    o.init = kw.choice("init", QStringLiteral("k-means++"), {"k-means++", "random"}) == u"random" ? KMeansInit::Random
                                                                                                    : KMeansInit::PlusPlus;
    o.tol = kw.real("tol", o.tol, 0);
}

CovarianceType covarianceType(const QString &name)
{
    if (name == u"tied") return CovarianceType::Tied;
    if (name == u"diag") return CovarianceType::Diag;
    if (name == u"spherical") return CovarianceType::Spherical;
    return CovarianceType::Full;
}

const QStringList kNeighbourAlgorithms{"auto", "ball_tree", "kd_tree", "brute"};
const QStringList kCovariances{"full", "tied", "diag", "spherical"};

void readMixture(const Keywords &kw, MixtureOptions &o)
{
    o.nComponents = int(kw.integer("n_components", 1, 1, 1 << 20));
    o.covariance = covarianceType(kw.choice("covariance_type", QStringLiteral("full"), kCovariances));
    o.init = kw.choice("init_params", QStringLiteral("kmeans"), {"kmeans", "random"}) == u"random" ? MixtureInit::Random
                                                                                                      : MixtureInit::KMeans;
    o.maxIter = int(kw.integer("max_iter", 100, 0, 1 << 30));
    o.tol = kw.real("tol", 1e-3, 0);
    o.regCovar = kw.real("reg_covar", 1e-6, 0);
    o.nInit = int(kw.integer("n_init", 1, 1, 1 << 20));
}

const QStringList kMixtureNames{"n_components", "covariance_type", "init_params", "max_iter", "tol",
                                "reg_covar",    "n_init",          "random_state"};

// A count that scikit-learn also takes as a fraction of the rows (a number in (0, 1]).
std::size_t countOrFraction(const Keywords &kw, const char *name, std::size_t fallback, std::size_t rows)
{
    const std::optional<Value> v = kw.given(name);
    if (!v) return fallback;
    if (v->isDouble()) {
        const double f = kw.real(name, 0, 0, true, 1);
        return std::max<std::size_t>(2, std::size_t(f * double(rows)));
    }
    return std::size_t(kw.integer(name, 0, 2));
}

} // namespace

VLMCluster::VLMCluster(Values data_, std::size_t cols_, const Record &parm, StopFlag stop)
    : data(std::move(data_)), cols(cols_), clusterparm(parm), stop_(stop)
{
    preparecluster();
}

void VLMCluster::preparecluster()
{
    const Value &method = clusterparm.at(QStringLiteral("methods"));
    if (!method.isText()) throw TypeError(engineText("The method key must be a text, not %1.").arg(method.repr()));
    methods = method.toString();
    fitparm = clusterparm.at(QStringLiteral("fitparm"));
    LongVector<double> standardised(data.size());
    standardizeInto(Points(data, cols), standardised.data());
    fitdata = std::move(standardised);
    // A column constant to within rounding keeps its deviations in its own units, and
    // beyond 2^480 their squares and sums overflow in every method. The methods then
    // work on fitdata divided by a power of two, their distance settings divided alike:
    // exact, so the labels are those of fitdata itself (the mixtures' log densities move
    // by a constant, and only their rounding with it).
    const double largest = clustering::largestMagnitude(fitdata);
    workExponent_ = 0;
    work_.clear();
    if (largest > 0x1p480) {
        int exponent = 0;
        std::frexp(largest, &exponent);
        workExponent_ = exponent - 480;
        work_.resize(fitdata.size());
        for (std::size_t i = 0; i < fitdata.size(); ++i) work_[i] = std::ldexp(fitdata[i], -workExponent_);
    }
}

double VLMCluster::distance(double v) const { return workExponent_ ? std::ldexp(v, -workExponent_) : v; }

double VLMCluster::squaredDistance(double v) const { return workExponent_ ? std::ldexp(v, -2 * workExponent_) : v; }

double VLMCluster::inverseSquaredDistance(double v) const
{
    // Beyond the largest double the affinity is 0 wherever two points differ, as there.
    return workExponent_ ? std::min(std::ldexp(v, 2 * workExponent_), std::numeric_limits<double>::max()) : v;
}

QStringList VLMCluster::methodKeys()
{
    return {"kmeans",          "MiniBatchKMeans", "DBSCAN",  "HDBSCAN",  "GaussianMixture", "BayesianGaussianMixture",
            "OPTICS",          "SpectralClustering", "MeanShift"};
}

std::vector<VLMCluster::Method> VLMCluster::clusterinfo() const
{
    return {{"kmeans", &VLMCluster::kmeansVLM},        {"MiniBatchKMeans", &VLMCluster::vlmMBK},
            {"DBSCAN", &VLMCluster::dbscanVLM},        {"HDBSCAN", &VLMCluster::vlmHDBSCAN},
            {"GaussianMixture", &VLMCluster::vlmGMM},  {"BayesianGaussianMixture", &VLMCluster::vlmBGM},
            {"OPTICS", &VLMCluster::vlmOPTICS},        {"SpectralClustering", &VLMCluster::vlmSPEC},
            {"MeanShift", &VLMCluster::vlmMSC}};
}

VLMCluster::Labels VLMCluster::run_fit()
{
    for (const Method &m : clusterinfo())
        if (m.key == methods) return (this->*m.call)(fitparm);
    throw KeyError(QStringLiteral("'%1'").arg(methods));
}

VLMCluster::Labels VLMCluster::kmeansVLM(const Value &parm)
{
    const Keywords kw(parm, "KMeans", {"n_clusters", "init", "n_init", "max_iter", "tol", "algorithm", "random_state"});
    KMeansOptions o;
    readCentres(kw, o);
    o.nInit = int(kw.integer("n_init", 10, 1, 1 << 30));
    o.maxIter = int(kw.integer("max_iter", 300, 1, 1 << 30));
    kw.choice("algorithm", QStringLiteral("lloyd"), {"lloyd", "elkan"});
    LegacyRandom random(kw.seed());
    return widen(kmeans(points(), o, random, stop_).labels);
}

VLMCluster::Labels VLMCluster::vlmMBK(const Value &parm)
{
    const Keywords kw(parm, "MiniBatchKMeans", {"n_clusters", "init", "max_iter", "batch_size", "n_init", "tol", "random_state"});
    MiniBatchOptions o;
    readCentres(kw, o);
    o.maxIter = int(kw.integer("max_iter", 100, 1, 1 << 30));
    o.batchSize = int(kw.integer("batch_size", 1024, 1, 1 << 30));
    o.nInit = int(kw.integer("n_init", 3, 1, 1 << 30));
    LegacyRandom random(kw.seed());
    Labels labels(fitdata.size() / cols);
    miniBatchKMeans(points(), o, random, stop_, labels.data());
    return labels;
}

VLMCluster::Labels VLMCluster::dbscanVLM(const Value &parm)
{
    const Keywords kw(parm, "DBSCAN", {"eps", "min_samples", "algorithm"});
    const double eps = kw.real("eps", 0.5, 0, true);
    const std::size_t minSamples = std::size_t(kw.integer("min_samples", 5, 1));
    kw.choice("algorithm", QStringLiteral("auto"), kNeighbourAlgorithms);
    return widen(dbscan(points(), distance(eps), minSamples, stop_));
}

VLMCluster::Labels VLMCluster::vlmHDBSCAN(const Value &parm)
{
    const Keywords kw(parm, "HDBSCAN", {"min_cluster_size", "min_samples", "algorithm"});
    const std::size_t minClusterSize = std::size_t(kw.integer("min_cluster_size", 5, 2));
    const std::size_t minSamples =
        kw.isNone("min_samples") ? minClusterSize : std::size_t(kw.integer("min_samples", qint64(minClusterSize), 1));
    kw.choice("algorithm", QStringLiteral("best"),
              {"best", "generic", "prims_kdtree", "prims_balltree", "boruvka_kdtree", "boruvka_balltree"});
    // The hdbscan library's min_samples counts the neighbours besides the point (its core
    // distance is to the min_samples-th other point, min_samples held below the rows),
    // where hdbscan() counts the point itself: one more. Passed on as it stood, the core
    // distances were those of min_samples - 1 and the labels often not the library's.
    const std::size_t rows = fitdata.size() / cols;
    const std::size_t others = std::max<std::size_t>(1, std::min(minSamples, rows > 0 ? rows - 1 : 0));
    return widen(hdbscan(points(), minClusterSize, others + 1, stop_).labels);
}

VLMCluster::Labels VLMCluster::vlmGMM(const Value &parm)
{
    const Keywords kw(parm, "GaussianMixture", kMixtureNames);
    MixtureOptions o;
    readMixture(kw, o);
    o.regCovar = squaredDistance(o.regCovar);
    LegacyRandom random(kw.seed());
    return widen(gaussianMixture(points(), o, random, stop_).labels);
}

VLMCluster::Labels VLMCluster::vlmBGM(const Value &parm)
{
    const Keywords kw(parm, "BayesianGaussianMixture", kMixtureNames + QStringList{"weight_concentration_prior_type"});
    BayesianOptions o;
    readMixture(kw, o);
    o.dirichletProcess = kw.choice("weight_concentration_prior_type", QStringLiteral("dirichlet_process"),
                                   {"dirichlet_process", "dirichlet_distribution"}) == u"dirichlet_process";
    o.regCovar = squaredDistance(o.regCovar);
    LegacyRandom random(kw.seed());
    return widen(bayesianGaussianMixture(points(), o, random, stop_).labels);
}

VLMCluster::Labels VLMCluster::vlmOPTICS(const Value &parm)
{
    if (!parm.isRecord())
        throw TypeError(engineText("The settings of %1 must be a record, not %2.")
                            .arg(QStringLiteral("OPTICS"), QString::fromLatin1(parm.typeName())));
    Record ordering = parm.toRecord();
    const Value eps = ordering.at(QStringLiteral("eps"));
    ordering.remove(QStringLiteral("eps"));
    const Keywords kw(Value(ordering), "OPTICS", {"min_samples", "cluster_method", "xi", "min_cluster_size", "algorithm", "max_eps"});
    const std::size_t rows = fitdata.size() / cols;
    const std::size_t minSamples = countOrFraction(kw, "min_samples", 5, rows);
    kw.choice("cluster_method", QStringLiteral("xi"), {"xi", "dbscan"});
    kw.real("xi", 0.05, 0, false, 1);
    if (const std::optional<Value> size = kw.given("min_cluster_size");
        size && !size->isNull() && !(size->isNumber() && size->toDouble() == 0))
        countOrFraction(kw, "min_cluster_size", 0, rows);
    kw.choice("algorithm", QStringLiteral("auto"), kNeighbourAlgorithms);
    const double maxEps = kw.real("max_eps", std::numeric_limits<double>::infinity(), 0, true);
    // The labels are the clusters cut at eps: without it there is no cut (at max_eps
    // instead, the default's infinity, every row came out as noise without a word).
    if (eps.isNull())
        throw TypeError(engineText("OPTICS needs eps, the distance at which its ordering is cut into clusters; "
                                   "got None."));
    const Keywords extraction(Value(Record{{QStringLiteral("eps"), eps}}), "OPTICS", {"eps"});
    const double cut = extraction.real("eps", maxEps, 0);
    return widen(opticsDbscanLabels(opticsGraph(points(), minSamples, distance(maxEps), stop_, workExponent_), distance(cut)));
}

VLMCluster::Labels VLMCluster::vlmSPEC(const Value &parm)
{
    const Keywords kw(parm, "SpectralClustering", {"n_clusters", "assign_labels", "random_state", "gamma", "n_init"});
    SpectralOptions o;
    o.nClusters = int(kw.integer("n_clusters", 8, 1, 1 << 20));
    o.assign = kw.choice("assign_labels", QStringLiteral("kmeans"), {"kmeans", "discretize"}) == u"discretize"
                   ? AssignLabels::Discretize
                   : AssignLabels::KMeans;
    o.gamma = inverseSquaredDistance(kw.real("gamma", 1.0, 0, true));
    o.nInit = int(kw.integer("n_init", 10, 1, 1 << 20));
    LegacyRandom random(kw.seed());
    return widen(spectralClustering(points(), o, random, stop_).labels);
}

VLMCluster::Labels VLMCluster::vlmMSC(const Value &parm)
{
    const Keywords kw(parm, "MeanShift", {"bandwidth", "max_iter"});
    const double bandwidth =
        kw.isNone("bandwidth") ? estimateBandwidth(points(), 0.3, stop_) : distance(kw.real("bandwidth", 0, 0, true));
    const int maxIter = int(kw.integer("max_iter", 300, 0, 1 << 30));
    return widen(meanShift(points(), bandwidth, maxIter, stop_).labels);
}

} // namespace velmora
