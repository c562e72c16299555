/*
 * Passes the box editor's marker list and the filling of its marker box on to the shared
 * line-option helpers.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"

namespace velmora::figureeditwidget {

void BoxEditor::_initcontrol() { initMarkerCombo(comboBox_markerstyle); }

std::pair<List, QStringList> BoxEditor::markerstyle() { return figureeditwidget::markerstyle(); }

} // namespace velmora::figureeditwidget
