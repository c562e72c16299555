// libFuzzer target: bytes of a .abf file through its reader.
#include "fuzz_common.h"
#include "velmora/fileio/datafileio/axonio.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{

    try {
        velmora::Abf_io(velmora::fuzz::scratchFile(".abf", data, size)).read();
    } catch (const std::exception &) {
    }
    return 0;
}
