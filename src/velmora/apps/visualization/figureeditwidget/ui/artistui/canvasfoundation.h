#pragma once
// The form of a plain window whose content fills it from edge to edge
// (velmora.apps.visualization.figureeditwidget.ui.artistui.canvasfoundation,
// canvasfoundation.ui): a horizontal layout without margins or spacing holding one
// vertical layout without spacing, into which the window puts what it shows
// (verticalLayout). The window title "Form" is translated in the context "BaseForm".
#include "ui_canvasfoundation.h"
