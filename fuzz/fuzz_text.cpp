// libFuzzer target: text tables under several option sets of the import wizard.
#include "fuzz_common.h"
#include "tabular/table.h"

// Decodes the input once and parses that same text under three option sets, covering separators,
// headers, transposing and skipped rows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString text = velmora::tabular::decodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    using velmora::tabular::TextOptions;
    TextOptions a;
    TextOptions b;
    b.columnSeparator = TextOptions::ColumnSeparator::Whitespace;
    b.header = std::nullopt;
    b.transpose = true;
    TextOptions c;
    c.rowEndOfLine = false;
    c.skipRows = 1;
    c.skipFooter = 1;
    c.otherColumn = QStringLiteral("::");
    // The try sits inside the loop, so text refused under one set is still parsed under the next.
    for (const TextOptions &o : {a, b, c}) {
        try {
            velmora::tabular::parseText(text, o);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
