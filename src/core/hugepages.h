#pragma once
// Transparent huge pages for large buffers that have not been touched yet.
#include <cstddef>

namespace velmora {

// Asks the kernel for huge pages over the whole 2 MiB pages of [data, data + bytes), so
// that the first touch of a large block costs a few page faults instead of one per
// 4 KiB page (as numpy does for its arrays). Blocks under 4 MiB are left as they are.
void adviseHugePages(void *data, std::size_t bytes);

} // namespace velmora
