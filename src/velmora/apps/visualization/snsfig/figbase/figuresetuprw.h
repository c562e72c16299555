#pragma once
// The setup store of a statistical figure window
// (velmora.apps.visualization.snsfig.figbase.figuresetuprw), the window's `setupio`:
// - `parm`: the parameter record the window fills once its figure is drawn,
//   "figureparam" (the figure record) and "initdrawparm" (the options the figure was
//   drawn with); a figure file keeps the whole record;
// - the figure record of the drawn figure: its size in centimetres, face colour,
//   tight layout and subplot margins, the record the 2-D figure window keeps for a
//   figure without a grid. getfigureparam reads it, setFigureParam applies a stored
//   one to a figure drawn again (checked whole first: a record that fails changes
//   nothing and the error names the key). The statistics layer sizes a figure by its
//   grid, which may pass the largest size a typed record takes (500 cm a side); a
//   stored size that is the figure's own, drawn again, is kept without that check.
//
// Not the setup model of the 2-D figure window, which bears the same class name.
// GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/figuresetuprw.h"

#include "core/record.h"

namespace velmora::snsfig {

class FigureSetupRw {
public:
    // parent: the window, which resizes its canvas with the figure.
    FigureSetupRw(plot::Figure *fig, vlmfig::FigureSetupOwner *parent);

    Record parm;

    Record getfigureparam();
    void setFigureParam(const Record &figureparam);

private:
    plot::Figure *fig_;
    vlmfig::FigureSetupOwner *parent_;
    vlmfig::FigureSetupRw figure_;
};

} // namespace velmora::snsfig
