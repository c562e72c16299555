// libFuzzer target: .npy bytes, and the same bytes as a .npz archive.
#include "fuzz_common.h"
#include "tabular/npy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        velmora::tabular::readNpyBuffer(std::as_bytes(std::span(data, size)));
    } catch (const std::exception &) {
    }
    try {
        velmora::tabular::readNpzBuffer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const std::exception &) {
    }
    return 0;
}
