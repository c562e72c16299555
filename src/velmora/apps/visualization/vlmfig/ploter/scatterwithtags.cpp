#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"

#include "core/errors.h"
#include "frame/ndarray.h"
#include "frame/scalar.h"
#include "plot/axes.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QScopeGuard>

#include <climits>
#include <memory>
#include <unordered_map>

namespace velmora::vlmfig {

namespace {
Q_LOGGING_CATEGORY(taglog, "velmora.apps.visualization.vlmfig.ploter.scatterwithtags")

// The values of a label column, each once in the order first met (a missing value equals
// nothing and makes no group), with the rows holding each.
struct LabelGroups {
    std::int64_t length = 0;
    std::vector<frame::Scalar> values;
    std::vector<std::vector<size_t>> rows;
};

LabelGroups labelGroups(const frame::NDArray &v)
{
    LabelGroups g;
    g.length = v.size();
    // Looked up by hash: a search of the values met so far took rows x values, seconds
    // for a clustering's thousands of groups.
    std::unordered_map<frame::Scalar, size_t, frame::ScalarHash, frame::ScalarSameLabel> index;
    for (std::int64_t r = 0; r < g.length; ++r) {
        const frame::Scalar u = v.at(r);
        if (u.isMissing()) continue;
        const auto [it, added] = index.try_emplace(u, g.values.size());
        if (added) {
            g.values.push_back(u);
            g.rows.emplace_back();
        }
        g.rows[it->second].push_back(size_t(r));
    }
    return g;
}
} // namespace

ScatterNlabel::ScatterNlabel(QWidget *parent) : PlotBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/sclabel_blue.svg"), QStringLiteral("Scatternlabel"), false, QStringLiteral("ScatterN"));
}

void ScatterNlabel::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    const std::vector<VlmSeriers> *labels = roleOf(data, QStringLiteral("label"));
    const size_t nlabels = labels ? labels->size() : 0;
    if (nlabels == 0)
        qCWarning(taglog).noquote() << "no label data is selected! Maybe you could use scatter to plot this datasets.";
    // A series is named, and labelled, after its label value: a value in math text the
    // parser cannot read ("$a^$") gave a series whose record the figure file could not
    // give back (reopened with a warning, and a legend over it stayed away). Refused,
    // naming the value, before anything is asked or drawn.
    std::vector<LabelGroups> groups;
    for (size_t i = 0; i < std::min(nlabels, pairs.size()); ++i) {
        groups.push_back(labelGroups((*labels)[i].values()));
        for (const frame::Scalar &u : groups.back().values) {
            const QString name = QStringLiteral("label_") + u.str();
            try {
                checkLabelText(name);
            } catch (const ValueError &e) {
                QString column;
                try {
                    column = (*labels)[i].longname();
                } catch (const Error &) {
                }
                throw ValueError(QCoreApplication::translate("PlotBuilder", "The label %1 of the column \"%2\" cannot name a series: %3")
                                     .arg(u.str(), column, e.message()));
            }
        }
    }
    const auto [rows, cols] = setaxesgrid(this, int(pairs.size()));
    setgrid(rows, cols);
    const size_t n = std::min(pairs.size(), size_t(rows * cols));
    // A label column of measurements (nearly every row a value of its own) gives a
    // series per row: 10^6 rows held the window for half a minute and more without a
    // word. Many series are built behind a progress dialog whose Cancel ends the figure.
    size_t series = 0;
    for (size_t i = 0; i < n; ++i) series += i < nlabels ? groups[i].values.size() : 1;
    std::unique_ptr<QProgressDialog> progress;
    if (cancellable && series >= kLabelDialogSeries) {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        progress = std::make_unique<QProgressDialog>(
            QCoreApplication::translate("ScatterNlabel", "Drawing the labelled series..."),
            QCoreApplication::translate("ScatterNlabel", "Cancel"), 0, int(std::min<size_t>(series, INT_MAX)), owner);
        progress->setWindowTitle(QCoreApplication::translate("ScatterNlabel", "Labelled scatter"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumWidth(360);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setMinimumDuration(0);
        progress->show();
        // The events handled between the series would draw the figure of all the series
        // made so far, each time: the canvas waits until the last one is made.
        canvas()->set_drawing_held(true);
        QCoreApplication::processEvents();
    }
    const auto release = qScopeGuard([&] {
        if (progress) canvas()->set_drawing_held(false);
    });
    size_t done = 0;
    for (size_t i = 0; i < n; ++i) {
        plot::Axes *ax = cellax(QStringLiteral("ax%1").arg(i), int(i) / cols, int(i) % cols);
        const XYPair &p = pairs[i];
        auto add = [&](const QString &name, std::vector<double> x, std::vector<double> y) {
            auto sc = std::make_shared<VlmScatter>(name, makeXYData(std::move(x), std::move(y)), ax,
                                                   QStringList{p.xname, p.yname}, QStringList{p.xunit, p.yunit});
            sc->create();
            creatartist(ax, sc);
            if (progress && ++done % 64 == 0) {
                progress->setValue(int(std::min<size_t>(done, size_t(progress->maximum()))));
                QCoreApplication::processEvents();
                if (progress->wasCanceled()) throw Cancelled();
            }
        };
        if (i < nlabels) {
            const LabelGroups &g = groups[i];
            // A label column of another length than its X and Y columns selects no
            // group: the first selection fails, as a boolean index of another length.
            if (g.length > 0 && g.length != std::int64_t(p.x.size()))
                throw IndexError(QStringLiteral("boolean index did not match indexed array along dimension 0; dimension "
                                                "is %1 but corresponding boolean dimension is %2")
                                     .arg(p.x.size())
                                     .arg(g.length));
            for (size_t k = 0; k < g.values.size(); ++k) {
                std::vector<double> x, y;
                for (size_t r : g.rows[k]) x.push_back(p.x[r]), y.push_back(p.y[r]);
                add(QStringLiteral("label_") + g.values[k].str(), std::move(x), std::move(y));
            }
        } else {
            add(QStringLiteral("sc%1").arg(i), p.x, p.y);
            ax->legend();
        }
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
