#pragma once
// FFTW's planner is not thread-safe: every file of the kit that makes or destroys a
// plan holds this one lock meanwhile (running a plan needs no lock).
#include <mutex>

namespace velmora::dsp::detail {
std::mutex &fftwPlanMutex();
}
