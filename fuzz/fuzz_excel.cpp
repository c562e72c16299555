// libFuzzer target: workbook bytes as .xlsx (from memory), every worksheet read and
// turned into a frame (fuzz_sheets.h); then the same archive with its members written
// again under right CRC-32s, so that changed part bytes reach the XML readers.
#include "fuzz_common.h"
#include "fuzz_sheets.h"
#include "fuzz_zip.h"

#include <cstring>
#include "tabular/excel.h"

namespace {
void book(const QByteArray &bytes)
{
    try {
        velmora::fuzz::frameSheets(*velmora::tabular::openXlsxBuffer(bytes));
    } catch (const std::exception &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    book(bytes);
    const QByteArray again = velmora::fuzz::rezipped(bytes);
    if (!again.isEmpty())
        book(again);
    return 0;
}
