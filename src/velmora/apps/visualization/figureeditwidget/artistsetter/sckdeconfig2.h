#pragma once
// The module of the density-scatter editor of the element kind "scatterkde2"
// (velmora.apps.visualization.figureeditwidget.artistsetter.sckdeconfig2): SCEditer2,
// whose marker area "s" is one number. It is declared with its twin SCEditer on their
// shared form in scatterkdeconfig.h.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
