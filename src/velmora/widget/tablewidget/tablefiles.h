#pragma once
// Workbooks made from files without a window, for the table window's stand-alone start
// (velmora_table, tablewindowmain.cpp).
//
// Each sheet is built as the importer builds one: the values lettered "A", "B", ...,
// the header table Name = the file's column label (text, at most 20 characters),
// Label "None", Unit empty, dtype the column's type name; it is added under the name
// "sheet1", which the workbook replaces by the next free "Sheet{n}" once taken, and the
// sheet added last is current.
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QString>

#include <memory>

namespace velmora {

// One sample sheet per worksheet of the Excel file (".xlsx" or ".xls"): 10000 rows of
// five columns "a" to "e" of standard normal numbers, new ones on every call. The
// worksheets' cells are not read. IOError or FormatError when the file cannot be
// opened as a workbook.
std::shared_ptr<VlmTbModel> readexcel(const QString &filename);

// A one-sheet workbook of a comma-separated text file whose first line holds the
// column labels (types inferred as pandas' read_csv infers them); null when the table
// has no cells. IOError when the file cannot be read, ValueError when it holds no
// columns at all.
std::shared_ptr<VlmTbModel> readcsv(const QString &filename);

} // namespace velmora
