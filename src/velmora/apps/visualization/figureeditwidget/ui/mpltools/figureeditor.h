#pragma once
// The figure editor form (figureeditor.ui, Ui_FigEditerForm): a panel 480 to 500 wide
// with the tab pages "Figax" (size model, width and height in centimetres, captions for
// the face colour and for the colour and font of the super title and the two super
// axis labels), "Axes" and "Curves" (each one empty tab widget, axestab and curvetab)
// above the buttons bt_ok, bt_cancel and bt_apply, which the form leaves unconnected.
// The places beside the captions are left for the panel that uses the form. Texts are
// translated in the context "FigEditerForm".
#include "ui_figureeditor.h"
