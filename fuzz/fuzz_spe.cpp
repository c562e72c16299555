// libFuzzer target: bytes of a .spe file through its reader.
#include "fuzz_common.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/fileio/datafileio/specreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        velmora::fetchData(std::as_bytes(std::span(data, size)));
    } catch (const std::exception &) {
    }
    try {
        velmora::SpeFile(velmora::fuzz::scratchFile(".spe", data, size)).read();
    } catch (const std::exception &) {
    }
    return 0;
}
