// libFuzzer target: bytes of a .dat file through its reader.
#include "fuzz_common.h"
#include "velmora/fileio/datafileio/puredatarw.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{

    try {
        velmora::PureData_io(velmora::fuzz::scratchFile(".dat", data, size)).read();
    } catch (const std::exception &) {
    }
    return 0;
}
