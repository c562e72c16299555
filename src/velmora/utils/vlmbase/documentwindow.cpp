/*
 * Defines both interfaces' virtual destructors, through which deleting by base pointer works.
 */
#include "velmora/utils/vlmbase/documentwindow.h"

namespace velmora {

DocumentWindow::~DocumentWindow() = default;
WindowDirectory::~WindowDirectory() = default;

} // namespace velmora
