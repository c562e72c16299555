#pragma once
// The Gaussian kernel density of 2-D points evaluated at the points themselves, as
// scipy.stats.gaussian_kde(vstack([x, y]))(vstack([x, y])) gives it (Scott's
// bandwidth, n^(-1/6), which in two dimensions equals Silverman's).
//
// Exact to double precision and fast: kernels are summed in the whitened space over
// the neighbouring cells of a grid only, leaving out the terms below 1e-20 of the
// point's own kernel, which cannot change a sum of at least 1 by more than n * 1e-20;
// the points are split over up to four threads.
//
// A long evaluation reports and stops: it counts the points done in a KdeProgress and
// looks at its cancel flag between blocks of points, throwing Cancelled once it is
// set. The densities do not depend on either.
#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

namespace velmora::vlmfig {

// A computation the user stopped: not a failure, nothing to report.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

struct KdeProgress {
    std::atomic<size_t> done{0};     // points whose density is known
    std::atomic<bool> cancel{false};  // set from any thread to stop
};

// Makes progress the KdeProgress of every kdeAtPoints call without one on this thread
// while it lives (for callers reached through code that knows nothing of progress).
class KdeProgressScope {
public:
    explicit KdeProgressScope(KdeProgress *progress);
    ~KdeProgressScope();
    KdeProgressScope(const KdeProgressScope &) = delete;
    KdeProgressScope &operator=(const KdeProgressScope &) = delete;
    static KdeProgress *current();

private:
    KdeProgress *previous_;
};

// ValueError for x and y of unequal length, fewer than 3 points, a value that is not
// finite (NaN or inf, naming the first such point), a spread whose squares overflow or
// underflow the doubles, or points whose covariance is singular (all on one line);
// Cancelled once progress->cancel is set.
// progress: none takes the thread's KdeProgressScope, if any.
std::vector<double> kdeAtPoints(const std::vector<double> &x, const std::vector<double> &y, KdeProgress *progress = nullptr);

} // namespace velmora::vlmfig
