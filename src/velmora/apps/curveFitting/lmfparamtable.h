#pragma once
// LMFitParmsWidget (module lmfparamtable): the modal dialog "Curve Parms Setting" in
// which the user sets the start value and bounds of each parameter of a fit model
// before a fit (the table of LMFPModel). The table edits the caller's set in place;
// getValue() answers the edited set after OK and the set as it was before the dialog
// after Cancel. The dialog checks nothing: the fit says what it cannot start from.
// GUI thread only.
#include "velmora/apps/curveFitting/funcmodel/fitparams.h"
#include "velmora/apps/curveFitting/lmfparamsmodel.h"

#include <QDialog>

#include <utility>

class QDialogButtonBox;
class QTableView;
class QVBoxLayout;

namespace velmora {

class LMFitParmsWidget : public QDialog {
    Q_OBJECT
public:
    explicit LMFitParmsWidget(curvefit::Parameters &parmdata);

    curvefit::Parameters parmdata;   // the set as it was, for Cancel
    QTableView *view = nullptr;
    QDialogButtonBox *buttons = nullptr;
    QVBoxLayout *layout = nullptr;
    LMFPModel *model = nullptr;

    // Runs the dialog; (true, the edited set) after OK, (false, the old set) otherwise.
    std::pair<bool, curvefit::Parameters> getValue();
};

} // namespace velmora
