#pragma once
// Registers the scatter element kinds in the process' element registry and their
// editors in the editor table; later calls do nothing. Must run before figure files
// holding these kinds are read.
namespace velmora::vlmfig {
void registerscatterkinds();
} // namespace velmora::vlmfig
