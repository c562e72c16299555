#pragma once
// What the system says of its memory.

namespace velmora {

// The memory the system could give now without swapping ("MemAvailable" of
// /proc/meminfo), in bytes, or -1 when it does not say.
double availableMemory();

} // namespace velmora
