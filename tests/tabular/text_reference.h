#pragma once
// The text reader's former character-by-character implementation, the reference of
// the differential tests.
#include "tabular/table.h"

namespace velmora::tabular::reference {

frame::DataFrame referenceParseText(const QString &text, const TextOptions &options);

} // namespace velmora::tabular::reference
