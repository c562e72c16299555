// libFuzzer target: .npy bytes, and the same bytes as a .npz archive, also with its
// members written again under right CRC-32s so that changed member bytes reach the
// array reader.
#include "fuzz_common.h"
#include "fuzz_zip.h"
#include "tabular/npy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        velmora::tabular::readNpyBuffer(std::as_bytes(std::span(data, size)));
    } catch (const std::exception &) {
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        velmora::tabular::readNpzBuffer(bytes);
    } catch (const std::exception &) {
    }
    const QByteArray again = velmora::fuzz::rezipped(bytes);
    if (!again.isEmpty()) {
        try {
            velmora::tabular::readNpzBuffer(again);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
