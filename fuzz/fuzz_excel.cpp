// libFuzzer target: workbook bytes as .xlsx (from memory), every worksheet turned into
// a frame; then the same archive with its members written again under right CRC-32s,
// so that changed part bytes reach the XML readers.
#include "fuzz_common.h"
#include "fuzz_zip.h"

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

void book(const QByteArray &bytes)
{
    try {
        sheets(*velmora::tabular::openXlsxBuffer(bytes));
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
