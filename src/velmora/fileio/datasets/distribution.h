#pragma once
// Random samples from named continuous distributions in their standard form
// (location 0, scale 1), with the shape parameters SciPy's distributions of the same
// names take, and the catalogue of 106 distribution names.
//
// Each draw fills an array of the instance's size (a count or a shape) from the
// instance's generator (GSL's MT19937): seeded from the system's entropy unless a seed
// is given, so successive draws differ and a given seed repeats its samples. Shape
// parameters outside a distribution's domain raise ValueError and draw nothing. One
// instance is used from one thread at a time.
#include "core/ndarray.h"
#include "core/record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class DistributionData {
public:
    explicit DistributionData(size_t size, std::optional<std::uint64_t> seed = std::nullopt);
    explicit DistributionData(NdArray::Shape size, std::optional<std::uint64_t> seed = std::nullopt);
    ~DistributionData();
    DistributionData(const DistributionData &) = delete;
    DistributionData &operator=(const DistributionData &) = delete;

    const NdArray::Shape &size() const { return size_; }

    // Name -> the same name, in catalogue order: "alpha" ... "wrapcauchy".
    static const Record &distributionlist();

    NdArray alpha(double a = 3.57);
    NdArray anglit();
    NdArray arcsine();
    NdArray argus(double chi);
    NdArray beta(double a, double b);
    NdArray betaprime(double a, double b);
    NdArray bradford(double c);
    NdArray burr(double c, double d);
    NdArray burr12(double c, double d);
    NdArray cauchy();
    NdArray chi(double df);
    NdArray chi2(double df);
    NdArray cosine();
    NdArray crystalball(double beta, double m);
    NdArray dgamma(double a);

private:
    template <class Draw> NdArray draw(Draw &&one);
    double uniform();   // in (0, 1)

    NdArray::Shape size_;
    struct Rng;
    std::unique_ptr<Rng> rng_;
};

} // namespace velmora
