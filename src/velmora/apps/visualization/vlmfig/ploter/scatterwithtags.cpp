#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"

#include "core/errors.h"
#include "frame/ndarray.h"
#include "frame/scalar.h"
#include "plot/axes.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace velmora::vlmfig {

namespace {
Q_LOGGING_CATEGORY(taglog, "velmora.apps.visualization.vlmfig.ploter.scatterwithtags")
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
    for (size_t i = 0; i < std::min(nlabels, pairs.size()); ++i) {
        const frame::NDArray v = (*labels)[i].values();
        std::vector<frame::Scalar> seen;
        for (std::int64_t r = 0; r < v.size(); ++r) {
            const frame::Scalar u = v.at(r);
            if (u.isMissing() || std::find(seen.begin(), seen.end(), u) != seen.end()) continue;
            seen.push_back(u);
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
    for (size_t i = 0; i < n; ++i) {
        plot::Axes *ax = cellax(QStringLiteral("ax%1").arg(i), int(i) / cols, int(i) % cols);
        const XYPair &p = pairs[i];
        auto add = [&](const QString &name, std::vector<double> x, std::vector<double> y) {
            auto sc = std::make_shared<VlmScatter>(name, makeXYData(std::move(x), std::move(y)), ax,
                                                   QStringList{p.xname, p.yname}, QStringList{p.xunit, p.yunit});
            sc->create();
            creatartist(ax, sc);
        };
        if (i < nlabels) {
            const frame::NDArray v = (*labels)[i].values();
            // A label column of another length than its X and Y columns selects no
            // group: the first selection fails, as a boolean index of another length.
            if (v.size() > 0 && v.size() != std::int64_t(p.x.size()))
                throw IndexError(QStringLiteral("boolean index did not match indexed array along dimension 0; dimension "
                                                "is %1 but corresponding boolean dimension is %2")
                                     .arg(p.x.size())
                                     .arg(v.size()));
            const std::int64_t rowsN = v.size();
            std::vector<frame::Scalar> seen;
            std::vector<std::vector<size_t>> groups;
            for (std::int64_t r = 0; r < rowsN; ++r) {
                const frame::Scalar u = v.at(r);
                if (u.isMissing()) continue;   // NaN equals nothing: no empty group of its own
                auto it = std::find(seen.begin(), seen.end(), u);
                if (it == seen.end()) {
                    seen.push_back(u);
                    groups.emplace_back();
                    it = seen.end() - 1;
                }
                groups[size_t(it - seen.begin())].push_back(size_t(r));
            }
            for (size_t g = 0; g < seen.size(); ++g) {
                std::vector<double> x, y;
                for (size_t r : groups[g]) x.push_back(p.x[r]), y.push_back(p.y[r]);
                add(QStringLiteral("label_") + seen[g].str(), std::move(x), std::move(y));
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
