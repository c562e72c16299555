#pragma once
// The heatmap set-up form (heatmapdlg.ui, Ui_heatmapDlglog): a 267 x 185 dialog whose
// form layout holds "XticksLabel" comboBox (Header, Name, First Row, None),
// "YticksLabel" comboBox_2 (RowIndex, First Column), the "transpose" checkBox_2, the
// "Show annotation" checkBox, "fmt" lineEdit (".2g") and OK and Cancel reaching the
// dialog's accept and reject; rows 1, 3 and 7 stay empty. Texts are translated in the
// context "heatmapDlglog".
#include "ui_heatmapdlg.h"
