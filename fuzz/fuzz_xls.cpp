// libFuzzer target: .xls bytes (compound file, BIFF8), every worksheet turned into a
// frame.
#include "fuzz_common.h"

#include <cstring>
#include "tabular/excel.h"

namespace {
void sheets(const velmora::tabular::Workbook &book)
{
    for (int i = 0; i < book.sheetNames().size(); ++i) {
        try {
            velmora::tabular::sheetFrame(book.sheet(i));
        } catch (const std::exception &) {
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        sheets(*velmora::tabular::openXlsBuffer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    } catch (const std::exception &) {
    }
    return 0;
}
