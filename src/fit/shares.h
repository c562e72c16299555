#pragma once
// Work split into shares that the calling thread and a few helper threads take one at a
// time. The caller works through the shares itself and only waits for shares a helper
// has already begun, so a helper that starts late (every core busy with other work)
// costs nothing: it finds the shares gone. Splitting the same work in a fixed way and
// handing the pieces to threads that each must run before the call returns made a fit
// of 10^5 points two to three times slower on a loaded machine than on one thread.
//
// Results do not depend on which thread took which share. The first exception thrown by
// fn is rethrown on the calling thread once every begun share has ended.
#include <cstddef>
#include <functional>

namespace velmora::fit {

// Runs fn(i) for every i in [0, count), on the calling thread and up to `helpers` other
// threads of a pool of at most 7 (-1: as many as shareHelpers() gives). With one share,
// or helpers 0, all on the caller, in order.
void runShares(std::size_t count, const std::function<void(std::size_t)> &fn, int helpers = -1);

// The helpers worth calling now: the pool's threads, at most the cores that other work
// leaves idle (0 on a single core or a fully loaded machine).
int shareHelpers();

// Gives every later shareHelpers() this many helpers (at most the pool's), whatever the
// load; -1 lets the idle cores decide again. For checks that results do not depend on
// the threads.
void setShareHelpers(int helpers);

}  // namespace velmora::fit
