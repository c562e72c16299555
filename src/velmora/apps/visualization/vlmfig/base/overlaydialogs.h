#pragma once
// The text dialog of the figure window's overlays: it returns the record of the text
// element (artistobj.h) when accepted, none when cancelled. The infinite line and span
// dialogs are InfinityLineparm (mpltool/inflineparam.h) and InfinitySpanparm
// (mpltool/infspanparam.h).
#include "core/record.h"

#include <QWidget>

#include <optional>

namespace velmora::vlmfig {

// The text dialog (drawtextset.h) on a new text clicked at the figure-fraction
// point: the dialog record {"model", "eventsite", "value"} when confirmed.
std::optional<Record> askText(QWidget *parent, std::pair<double, double> point);

} // namespace velmora::vlmfig
