// libFuzzer target: .xls bytes (compound file, BIFF8), every worksheet read and turned
// into a frame (fuzz_sheets.h).
#include "fuzz_common.h"
#include "fuzz_sheets.h"

#include <cstring>
#include "tabular/excel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        velmora::fuzz::frameSheets(*velmora::tabular::openXlsBuffer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    } catch (const std::exception &) {
    }
    return 0;
}
