/*
 * Rescales an array linearly: both public functions compute a shift and a scale, and affine()
 * applies them while keeping the shape. The vector overloads go through a temporary NdArray and
 * back.
 */
#include "velmora/apps/preprocessing/normalization.h"

#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <type_traits>

namespace velmora {

namespace {

// (x - shift) / scale for every element, in the result type of the input.
NdArray affine(const NdArray &data, double shift, double scale)
{
    const size_t n = data.size();
    // Float32 input is computed and returned in single precision; every other type is converted to
    // double.
    if (data.dtype() == DType::Float32) {
        std::vector<float> out(n);
        const float *x = data.data<float>();
        const float s = float(shift), d = float(scale);
        for (size_t i = 0; i < n; ++i)
            out[i] = (x[i] - s) / d;
        return NdArray::fromVector(std::move(out), data.shape());
    }
    std::vector<double> out(n);
    // The tag only carries the element type; its value is not used.
    visitDType(data.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *x = data.data<T>();
        for (size_t i = 0; i < n; ++i)
            out[i] = (double(x[i]) - shift) / scale;
    });
    return NdArray::fromVector(std::move(out), data.shape());
}

} // namespace

NdArray normlization(const NdArray &data)
{
    const double xmin = arraymin(data);
    const double xmax = arraymax(data);
    // The values 2, 4, 6 become 0, 0.5, 1. If xmin equals xmax, the division is 0 / 0 and gives
    // NaN.
    return affine(data, xmin, xmax - xmin);
}

std::vector<double> normlization(const std::vector<double> &data)
{
    return normlization(NdArray::fromVector(data)).toDoubleVector();
}

NdArray standardization(const NdArray &data)
{
    const double mu = arraymean(data);
    const double sigma = arraystd(data);
    return affine(data, mu, sigma);
}

std::vector<double> standardization(const std::vector<double> &data)
{
    return standardization(NdArray::fromVector(data)).toDoubleVector();
}

} // namespace velmora
