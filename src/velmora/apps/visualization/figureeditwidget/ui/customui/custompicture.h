#pragma once
// The custom axes-layout wizard form (custompicture.ui, Ui_Wizard): a 471 x 406 wizard
// of four pages, id 0 the figure size (figwidth 20, figheight 15 cm) and the grid
// (spinBox_row, spinBox_col, 2 each), id 1 the grid table tableWidget (2 x 2, headers
// hidden) under the buttons pbt_set and pbt_reset, id 2 the empty formLayout for the
// axes kinds and id 3 the empty verticalLayout_3 for the preview. Texts are translated
// in the context "Wizard".
#include "ui_custompicture.h"
