#include "velmora/apps/visualization/snsfig/figbase/figuresetuprw.h"

namespace velmora::snsfig {

FigureSetupRw::FigureSetupRw(plot::Figure *fig, vlmfig::FigureSetupOwner *parent) : figure_(fig, parent) {}

Record FigureSetupRw::getfigureparam() { return figure_.getfigureparm(); }

void FigureSetupRw::setFigureParam(const Record &figureparam) { figure_.setFigureParam(figureparam); }

} // namespace velmora::snsfig
