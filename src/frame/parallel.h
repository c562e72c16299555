#pragma once
// Column-parallel loops for large frames (internal to the frame library).
#include <cstdint>
#include <functional>

namespace velmora::frame::detail {

// Runs fn(j) for every j in [0, n). When the work (n columns of `rows` cells) is large,
// the columns are spread over a few threads; the first exception thrown is rethrown
// on the calling thread after all threads have finished.
void forEachColumn(std::int64_t n, std::int64_t rows, const std::function<void(std::int64_t)> &fn);

} // namespace velmora::frame::detail
