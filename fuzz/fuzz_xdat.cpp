// libFuzzer target: bytes of a .xdat file through its reader.
#include "fuzz_common.h"
#include "velmora/fileio/datafileio/xdatrw.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{

    try {
        velmora::Xdat_io(velmora::fuzz::scratchFile(".xdat", data, size)).read();
    } catch (const std::exception &) {
    }
    return 0;
}
