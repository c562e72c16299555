#pragma once
// The colour selector form (drawcolorform.ui, Ui_DrawColorForm): a panel 400 wide and
// at most 440 high with the empty swatch tables bctw ("Base Color"), tctw ("Tableau
// Color") and csstw ("CSS Color"), the selected colour lineEdit with the flat button
// pbt_rcolor, the alpha slider horizontalSlider (0 to 100, step 10) whose value label_5
// shows, and OK and Cancel, which the form leaves unconnected. Texts are translated in
// the context "DrawColorForm".
#include "ui_drawcolorform.h"
