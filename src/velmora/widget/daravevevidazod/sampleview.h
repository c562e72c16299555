#pragma once
// The samples of a trace as the event analysis reads them: float32 or float64 values
// read in place, each taken as a double when it is read. A float converts to a double
// exactly, so every sum, level and table made from a float32 recording is the one its
// samples as doubles give, bit for bit, without a copy of the recording in doubles.
// A view: the samples belong to the caller and must outlive it.
#include "core/errors.h"
#include "core/ndarray.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace velmora::stepreply {

class SampleView {
public:
    SampleView() = default;
    SampleView(std::span<const double> samples) : doubles_(samples.data()), size_(samples.size()) {}
    SampleView(std::span<const float> samples) : floats_(samples.data()), size_(samples.size()) {}
    SampleView(const std::vector<double> &samples) : SampleView(std::span<const double>(samples)) {}
    SampleView(const std::vector<float> &samples) : SampleView(std::span<const float>(samples)) {}
    // The samples of a float32 or float64 array; TypeError for another element type.
    static SampleView of(const NdArray &samples)
    {
        if (samples.dtype() == DType::Float32)
            return SampleView(samples.span<float>());
        if (samples.dtype() == DType::Float64)
            return SampleView(samples.span<double>());
        throw TypeError(QStringLiteral("the samples to analyse are %1, not float32 or float64").arg(samples.dtypeName()));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool isFloat32() const { return floats_ != nullptr; }
    double operator[](std::size_t i) const { return floats_ ? double(floats_[i]) : doubles_[i]; }

    // Calls f with the samples in their own element type: a span of const float or of
    // const double.
    template <class F> decltype(auto) visit(F &&f) const
    {
        if (floats_)
            return f(std::span<const float>(floats_, size_));
        return f(std::span<const double>(doubles_, size_));
    }

    // Samples [from, from + count) as doubles: the trace's own for float64 samples,
    // else converted into scratch (valid until scratch changes).
    std::span<const double> read(std::size_t from, std::size_t count, std::vector<double> &scratch) const
    {
        if (!floats_)
            return {doubles_ + from, count};
        scratch.assign(floats_ + from, floats_ + from + count);
        return scratch;
    }

private:
    const double *doubles_ = nullptr;
    const float *floats_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace velmora::stepreply
