#pragma once
// The module of the density-scatter editor of the element kind "scatterkde"
// (velmora.apps.visualization.figureeditwidget.artistsetter.sckdeconfig): SCEditer,
// whose marker area "s" is a pair [size, factor]. It is declared with its twin SCEditer2
// on their shared form in scatterkdeconfig.h.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
