#pragma once
// The workbook as the console's object (what getpj gives for a workbook): the project's
// VlmTbModel itself behind a bound Python object, never a copy.
//
// - Reading: the sheets' values frames by name (book['Sheet1'], list(book), len, in,
//   keys()), the sheet names, the current sheet and its accessors, the log, the version.
// - Changing: the log; the sheets (add, new, derived, delete, rename, make current,
//   concatenate, merge) and the current sheet's values and header table (viewdf and
//   viewdatainfos can be assigned); writing the workbook out (.vlmtb, Excel, CSV, MATLAB).
// - Sheets go in as pandas frames (copied into the sheet, with the header the sheet
//   builds for them) and come out as the sheet's own values frame.
// - Bad input (a name that is no sheet, something that is no frame) raises the Python
//   error of its kind and changes nothing.
// - After every change of the sheets `changed` runs, so that a window showing the
//   workbook follows: with true when sheets were added, removed, renamed or replaced
//   (or a header table), false when only another sheet became current. The project is
//   not marked as changed and there is no undo step.
//
// GUI thread only (the console hands every call there).
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/qtipython/consolevalue.h"

#include <functional>
#include <memory>

namespace velmora {

ConsoleValue consoleWorkbook(const std::shared_ptr<VlmTbModel> &book, std::function<void(bool sheetsChanged)> changed);

} // namespace velmora
