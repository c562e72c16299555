#pragma once
// Excel workbooks: ".xlsx" read by our own reader over libzip and QXmlStreamReader,
// ".xls" (BIFF8 in a compound file) by our own reader of the published layouts. Both
// give the worksheet names in workbook order and the
// cells of one worksheet as rows (see tabular/table.h for the frame made of them).
//
// Cells of ".xlsx": shared strings, inline strings, formula results ("str" and the
// cached values of other formulas), numbers, booleans, errors, ISO dates ("d"), and
// numbers shown through a date or time format of their style, which become
// timestamps (time-only values below one day: texts "HH:MM:SS"), taking the 1904
// date system into account. Integral numbers are integers, as pandas hands them over.
//
// Bounds: the archive's stated sizes are checked against deflate's largest ratio,
// every part read is checked against its CRC-32 (a damaged one is a FormatError
// naming it), the XML is read as a stream, and a worksheet whose cell references
// span far more cells than it holds is refused.
#include "tabular/table.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::tabular {

class Workbook {
public:
    virtual ~Workbook() = default;
    // Worksheet names in workbook order.
    virtual QStringList sheetNames() const = 0;
    // The cells of a worksheet (by position); ValueError or FormatError when the
    // worksheet cannot be read.
    virtual CellRows sheet(int index) const = 0;
};

// Opens an ".xlsx" (zip of XML parts) or ".xls" (BIFF) workbook, chosen by content.
// IOError when the file cannot be opened, FormatError when it is neither.
std::unique_ptr<Workbook> openWorkbook(const QString &path);
std::unique_ptr<Workbook> openXlsx(const QString &path);
std::unique_ptr<Workbook> openXlsxBuffer(const QByteArray &bytes);
std::unique_ptr<Workbook> openXls(const QString &path);
std::unique_ptr<Workbook> openXlsBuffer(const QByteArray &bytes);

} // namespace velmora::tabular
