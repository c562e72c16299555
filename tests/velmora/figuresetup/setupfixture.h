#pragma once
// Small stand-ins for what a figure window hands the setup model: plot elements that
// keep their record, a canvas owner that remembers its size, and a figure with a grid.
#include "velmora/apps/visualization/vlmfig/base/figuresetuprw.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <memory>

namespace velmora::vlmfig::test {

// An element drawn as one line: its record holds the line's label, width and colour.
class LineElement : public FigureElement {
public:
    LineElement(plot::Axes *ax, QString name, QString kind = QStringLiteral("Line2d"))
        : name_(std::move(name)), kind_(std::move(kind)), ax_(ax)
    {
        line_ = ax->plot({0, 1, 2}, {0, 1, 4}, {}, Record{{QStringLiteral("label"), name_}});
        parm_ = Record{{QStringLiteral("label"), name_}, {QStringLiteral("lw"), 1.5}};
    }
    QString name() const override { return name_; }
    void setName(const QString &n) override { name_ = n; }
    QString artisttype() const override { return kind_; }
    void remove() override
    {
        if (line_) line_->remove();
        line_ = nullptr;
        ++removed;
    }
    Record plotparm() const override { return parm_; }
    bool acceptsPlotparm() const override { return !readOnly; }
    void setPlotparm(const Record &p) override
    {
        if (readOnly) throw TypeError(QStringLiteral("can't set attribute 'plotparm'"));
        if (line_) {
            line_->set_label(p.value(QStringLiteral("label")).asString());
            line_->set_linewidth(p.value(QStringLiteral("lw"), 1.0).asDouble());
        }
        parm_ = p;
    }
    plot::Line2D *line() const { return line_; }
    bool readOnly = false;
    int removed = 0;

private:
    QString name_, kind_;
    plot::Axes *ax_;
    plot::Line2D *line_ = nullptr;
    Record parm_;
};

class CanvasOwner : public FigureSetupOwner {
public:
    void resizeCanvas(int w, int h) override
    {
        width = w;
        height = h;
        ++resizes;
    }
    int width = 0, height = 0, resizes = 0;
};

// A figure of rows x cols subplots registered as ax0, ax1, ... with the grid spec set.
struct GridFigure {
    GridFigure(int rows, int cols)
    {
        fig = std::make_unique<plot::Figure>(Record{{QStringLiteral("figsize"), List{6.4, 4.8}}});
        model = std::make_unique<FigureSetupRw>(fig.get(), &owner);
        gs = fig->add_gridspec(rows, cols);
        model->setGridspec(gs);
        for (int i = 0; i < rows * cols; ++i) {
            plot::Axes *ax = fig->add_subplot(gs->cell(i));
            ax->plot({0, 1, 2}, {1, 3, 2}, {}, Record{{QStringLiteral("label"), QStringLiteral("data")}});
            model->addaxs(ax, QStringLiteral("ax0"), std::nullopt, List{i / cols, i % cols});
        }
    }
    plot::Axes *ax(int i) const { return model->axs().at(size_t(i)).second; }
    CanvasOwner owner;
    std::unique_ptr<plot::Figure> fig;
    std::unique_ptr<FigureSetupRw> model;
    std::shared_ptr<plot::GridSpec> gs;
};

} // namespace velmora::vlmfig::test
