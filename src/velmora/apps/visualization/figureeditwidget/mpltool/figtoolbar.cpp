#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include "ui_subplottool.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>

#include <functional>

namespace velmora::figureeditwidget {

namespace {

// The subplot margins and spacings of a figure, each change applied at once; Reset
// brings back what the figure had when the dialog was last opened. Margins set here
// stay: the figure stops laying itself out at every draw (which put its own margins
// back at once, so the boxes seemed to do nothing); "Tight layout", or Reset to a
// figure that laid itself out, hands the layout back to it. Each change is told to
// changed (true: the layout is the figure's own again).
class SubplotTool : public QDialog, public Ui_SubplotTool {
public:
    SubplotTool(plot::FigureCanvas *canvas, std::function<void(bool)> changed, QWidget *parent)
        : QDialog(parent), canvas_(canvas), changed_(std::move(changed))
    {
        setupUi(this);
        refresh();
        for (QDoubleSpinBox *b : boxes())
            connect(b, &QDoubleSpinBox::valueChanged, this, [this] { apply(); });
        connect(pbt_tight, &QPushButton::clicked, this, [this] { tight(); });
        connect(pbt_reset, &QPushButton::clicked, this, [this] {
            if (initialAuto_) {
                canvas_->figure()->set_tight_layout(true);
                tight();
                return;
            }
            showValues(initial_);
            apply();
        });
    }

    // The figure's margins now, shown and kept for Reset (each opening of the dialog:
    // what it showed from an earlier opening may no longer be the figure's).
    void refresh()
    {
        const plot::SubplotParams &sp = canvas_->figure()->subplotpars();
        initial_ = {sp.left, sp.bottom, sp.right, sp.top, sp.wspace, sp.hspace};
        initialAuto_ = canvas_->figure()->get_tight_layout();
        showValues(initial_);
    }

protected:
    // An open dialog follows a switch of the language, as every window does.
    void changeEvent(QEvent *event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::LanguageChange) retranslateUi(this);
    }

private:
    std::vector<QDoubleSpinBox *> boxes() const
    {
        return {spin_left, spin_bottom, spin_right, spin_top, spin_wspace, spin_hspace};
    }
    void showValues(const std::vector<double> &v)
    {
        const std::vector<QDoubleSpinBox *> b = boxes();
        for (size_t i = 0; i < b.size(); ++i) {
            const QSignalBlocker quiet(b[i]);
            b[i]->setValue(v[i]);
        }
    }
    void tight()
    {
        canvas_->figure()->tight_layout();
        const plot::SubplotParams &p = canvas_->figure()->subplotpars();
        showValues({p.left, p.bottom, p.right, p.top, p.wspace, p.hspace});
        canvas_->draw_idle();
        if (changed_) changed_(true);
    }
    void apply()
    {
        const double left = spin_left->value(), right = spin_right->value();
        const double bottom = spin_bottom->value(), top = spin_top->value();
        // A box turned inside out is not applied; the figure keeps its last margins.
        if (left >= right || bottom >= top) return;
        canvas_->figure()->set_tight_layout(false);
        canvas_->figure()->subplots_adjust(left, bottom, right, top, spin_wspace->value(), spin_hspace->value());
        canvas_->draw_idle();
        if (changed_) changed_(false);
    }
    plot::FigureCanvas *canvas_;
    std::function<void(bool)> changed_;
    std::vector<double> initial_;
    bool initialAuto_ = false;
};

} // namespace

FigToolbar::FigToolbar(plot::FigureCanvas *canvas, QWidget *parent) : QToolBar(parent), canvas_(canvas) {}

QLabel *FigToolbar::addlocallabel()
{
    if (locLabel) return locLabel;
    locLabel = new QLabel(this);
    locLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    locLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(locLabel);
    connect(canvas_, &plot::FigureCanvas::coordinatesChanged, locLabel, &QLabel::setText);
    return locLabel;
}

void FigToolbar::home() { canvas_->home(); }
void FigToolbar::back() { canvas_->back(); }
void FigToolbar::forward() { canvas_->forward(); }

void FigToolbar::pan()
{
    canvas_->set_mode(plot::FigureCanvas::Mode::Pan);
    updateChecks();
}

void FigToolbar::zoom()
{
    canvas_->set_mode(plot::FigureCanvas::Mode::Zoom);
    updateChecks();
}

void FigToolbar::updateChecks()
{
    if (QAction *a = _actions.value(QStringLiteral("Pan"))) a->setChecked(canvas_->mode() == plot::FigureCanvas::Mode::Pan);
    if (QAction *a = _actions.value(QStringLiteral("Zoom"))) a->setChecked(canvas_->mode() == plot::FigureCanvas::Mode::Zoom);
}

QDialog *FigToolbar::configure_subplots()
{
    if (!subplots_)
        subplots_ = new SubplotTool(canvas_, [this](bool automatic) { emit subplotsAdjusted(automatic); }, this);
    else
        static_cast<SubplotTool *>(subplots_.data())->refresh();
    subplots_->show();
    subplots_->raise();
    return subplots_;
}

void FigToolbar::save_figure() { plot::NavigationToolbar::save_figure(this, canvas_->figure()); }

} // namespace velmora::figureeditwidget
