#include "velmora/apps/curveFitting/lmfparamtable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

LMFitParmsWidget::LMFitParmsWidget(curvefit::Parameters &parms) : QDialog(nullptr), parmdata(parms)
{
    resize(500, 500);
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setWindowTitle(QStringLiteral("Curve Parms Setting"));
    view = new QTableView;
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &LMFitParmsWidget::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LMFitParmsWidget::reject);
    layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(buttons);
    model = new LMFPModel(parms);
    model->setParent(this);
    view->setModel(model);
    view->resizeColumnsToContents();
    // The names keep the width of their contents (four equal stretched columns cut
    // "comp1_amplitude" to "comp1_amplitu…" in a dialog of 500 pixels); the three number
    // columns share the rest of the view's width.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

std::pair<bool, curvefit::Parameters> LMFitParmsWidget::getValue()
{
    if (exec() == QDialog::Accepted) return {true, model->viewparm};
    return {false, parmdata};
}

} // namespace velmora
