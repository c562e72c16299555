// libFuzzer target: TDMS bytes through the whole-file reader and the sampled-signal reader.
#include "fuzz_common.h"
#include "tdms/tdms.h"
#include "velmora/fileio/datafileio/tdmsrw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        velmora::tdms::readBuffer(std::as_bytes(std::span(data, size)));
    } catch (const std::exception &) {
    }
    try {
        velmora::Tdms_io(velmora::fuzz::scratchFile(".tdms", data, size)).read();
    } catch (const std::exception &) {
    }
    return 0;
}
