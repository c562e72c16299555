#pragma once
// The box editor's module (velmora.apps.visualization.figureeditwidget.artistsetter.
// boxconfig): BoxEditor, the settings panel of one box-plot element on the form
// boxeditor.ui. The class is declared beside the violin editor, which shares its
// colour rows (boxviolinconfig.h); its option list and the filling of its marker box
// are defined here.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
