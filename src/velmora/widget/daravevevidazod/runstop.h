#pragma once
// Stopping a run of the event analysis from outside it.
//
// The engine runs on its caller's thread; whoever started it (the extraction worker)
// may ask it to stop from another thread. A StopScope installs, for the thread that
// runs the analysis, the check that says whether a stop was asked for; the long
// loops of the analysis ask it: the progress reports of the detectors, the stages of
// the pre-processing, every residual evaluation of the ADEPT fits (and every state
// within one), every round of the k-means clustering. A fit asked to stop hands its
// solver residuals of 0, which ends it within a few evaluations, and then throws.
//
// RunStopped is no Error, so the detectors' handlers of failed fits let it through
// to the caller. Without a scope nothing ever stops.
#include <exception>
#include <functional>

namespace velmora::stepreply {

struct RunStopped : std::exception {
    const char *what() const noexcept override { return "the analysis was stopped"; }
};

class StopScope {
public:
    // check: true once the run should stop; called on this thread only. Empty: the
    // scope changes nothing.
    explicit StopScope(std::function<bool()> check);
    ~StopScope();
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

private:
    std::function<bool()> check_;
    const std::function<bool()> *previous_;
};

// Whether the innermost scope of this thread asks for a stop (false without one).
bool stopRequested();
// Throws RunStopped when a stop was asked for.
void throwIfStopped();

} // namespace velmora::stepreply
