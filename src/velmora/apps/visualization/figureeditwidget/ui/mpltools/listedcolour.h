#pragma once
// The listed colour form (listedcolour.ui, Ui_ListedColour): a 400 x 190 dialog with the
// row "Colormap" comboBox_cmap, "Segment" spinBox_lut (0 to 256, 256), "List Num" and the
// read-only lineEdit; the row "Alpha" slider_alpha (0 to 100, 100) and label_alpha; the
// exclusive radio buttons "From Start", "Evenly" (checked) and "From End" of
// buttonGroup; the empty verticalLayout_2 for a preview; OK and Cancel reaching the
// dialog's accept and reject. Texts are translated in the context "ListedColour".
#include "ui_listedcolour.h"
