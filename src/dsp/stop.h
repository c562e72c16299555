#pragma once
// Stopping long work that nobody waits for any more. A thread that runs such work
// installs a flag with a StopScope; from then on parallelFor, called on that thread,
// checks the flag before each chunk and in the chunks it hands to the pool, and
// kernels with long steps of their own call stopPoint() between them. Once the flag
// is set they throw Stopped, which leaves the work unfinished and its result unmade.
// A thread without a flag is never stopped.
#include <atomic>
#include <exception>

namespace velmora::dsp {

class Stopped : public std::exception {
public:
    const char *what() const noexcept override { return "the computation was stopped"; }
};

// Installs flag for the calling thread while the scope lives (the one before comes
// back after it).
class StopScope {
public:
    explicit StopScope(const std::atomic<bool> *flag);
    ~StopScope();
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

private:
    const std::atomic<bool> *previous_;
};

// The flag of the calling thread, or nullptr.
const std::atomic<bool> *stopFlag();

// Throws Stopped when the calling thread's flag is set.
inline void stopPoint()
{
    if (const std::atomic<bool> *flag = stopFlag(); flag && flag->load(std::memory_order_relaxed))
        throw Stopped();
}

} // namespace velmora::dsp
