#pragma once
// The box-plot set-up form (boxchartinit.ui, Ui_BoxChartInitForm): 400 x 120 (400 to 450
// wide, at most 120 high) with the check boxes "notch" and "showmeans" above the
// caption "orientation" and the radio buttons "vertical" (checked) and "horizontal",
// and an OK and Cancel box the form leaves unconnected. Texts are translated in the
// context "BoxChartInitForm".
#include "ui_boxchartinit.h"
