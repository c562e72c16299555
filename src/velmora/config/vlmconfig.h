#pragma once
// The complete default content of the settings file sysconfig.ini: four sections
// (General, matplotlib, pyqtgraph, nanopore) with their keys in order.
#include "core/record.h"

#include <QString>

namespace velmora {

// The installation's settings folder (what holds the installed "mpl-data" and
// "vlmdata" folders): <program folder>/../share/velmora/config when that holds
// mpl-data/matplotlibrc, else the build tree's share/velmora/config (compiled in) when
// that does, so every program of a build finds the same folder from any build folder.
QString configModuleFolder();

// Section name -> (key -> default value); built once. Callers get a copy, so the
// defaults never change.
const Record &defaultconfig();

} // namespace velmora
