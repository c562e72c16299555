#include "velmora/apps/curveFitting/lmfparamtable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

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
    message = new QLabel;
    message->setObjectName(QStringLiteral("message"));
    message->setStyleSheet(QStringLiteral("color: #c0392b;"));
    message->setWordWrap(true);
    message->hide();
    layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(message);
    layout->addWidget(buttons);
    model = new LMFPModel(parms);
    model->setParent(this);
    connect(model, &LMFPModel::refused, this, [this](const QString &text) {
        message->setText(text);
        message->show();
    });
    view->setModel(model);
    view->resizeColumnsToContents();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

QString LMFitParmsWidget::fault() const
{
    for (const curvefit::Parameter &p : model->viewparm.items()) {
        if (p.isDerived()) continue;
        if (std::isnan(p.min) || std::isnan(p.max) || !(p.min < p.max))
            return tr("The lower bound of %1 must be below its upper bound.").arg(p.name);
        if (!std::isfinite(p.value)) return tr("Set a start value for %1.").arg(p.name);
        if (p.value < p.min || p.value > p.max) return tr("The start value of %1 must lie between its bounds.").arg(p.name);
    }
    return {};
}

// OK keeps the dialog open on a value the fit cannot start from (a start value that is
// not finite or lies outside its bounds, bounds that cross or meet), naming the
// parameter, so that the user corrects it without losing the other edits.
void LMFitParmsWidget::accept()
{
    const QString why = fault();
    if (!why.isEmpty()) {
        message->setText(why);
        message->show();
        return;   // the dialog stays open
    }
    QDialog::accept();
}

std::pair<bool, curvefit::Parameters> LMFitParmsWidget::getValue()
{
    if (exec() == QDialog::Accepted) return {true, model->viewparm};
    return {false, parmdata};
}

} // namespace velmora
