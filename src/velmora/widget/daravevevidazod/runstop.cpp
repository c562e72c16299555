#include "velmora/widget/daravevevidazod/runstop.h"

namespace velmora::stepreply {

namespace {

thread_local const std::function<bool()> *current = nullptr;

} // namespace

StopScope::StopScope(std::function<bool()> check) : check_(std::move(check)), previous_(current)
{
    if (check_)
        current = &check_;
}

StopScope::~StopScope()
{
    current = previous_;
}

bool stopRequested()
{
    return current && (*current)();
}

void throwIfStopped()
{
    if (stopRequested())
        throw RunStopped{};
}

} // namespace velmora::stepreply
