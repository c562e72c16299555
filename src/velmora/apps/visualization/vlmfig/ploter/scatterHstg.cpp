#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/rcparams.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

namespace {

// The values of the first column of a role; none when the record has no such role,
// IndexError when its list is empty.
std::optional<std::vector<double>> firstColumn(const BuilderData &data, const QString &role)
{
    const std::vector<VlmSeriers> *columns = roleOf(data, role);
    if (!columns) return std::nullopt;
    if (columns->empty()) throw IndexError(QStringLiteral("list index out of range"));
    return columnValues(columns->front(), role);
}

} // namespace

MarginalBuilder::Marginal MarginalBuilder::marginalAxes()
{
    setupio().setGridspec(fig()->add_gridspec(
        2, 2, Record{{QStringLiteral("width_ratios"), List{7, 2}}, {QStringLiteral("height_ratios"), List{2, 7}}}));
    auto gs = setupio().gridspecs();
    Marginal m{};
    m.main = fig()->add_subplot((*gs)(1, 0));
    m.top = fig()->add_subplot((*gs)(0, 0), {}, m.main, nullptr);
    m.right = fig()->add_subplot((*gs)(1, 1), {}, nullptr, m.main);
    hideticklabels(m.top, QStringLiteral("x"));
    hideticklabels(m.right, QStringLiteral("y"));
    auto cell = [](int r, int c) { return Record{{QStringLiteral("row"), List{r, r}}, {QStringLiteral("col"), List{c, c}}}; };
    addaxs(m.main, QStringLiteral("ax0"), std::nullopt, cell(1, 0));
    addaxs(m.top, QStringLiteral("ax_twinx"), std::nullopt, cell(0, 0));
    addaxs(m.right, QStringLiteral("ax_twiny"), std::nullopt, cell(1, 1));
    return m;
}

QStringList MarginalBuilder::loadfig(const h5::File &hf, const h5::Group &figgroup)
{
    QStringList left = PlotBuilder::loadfig(hf, figgroup);
    // The records of the marginal axes hold no part of the axis they share, so nothing
    // in the file says that its tick labels are hidden there: without this a reopened
    // figure showed the main axes' x labels under the top histograms and its y labels
    // beside the right ones.
    // Nor does it keep the label a histogram gave the shared side (the column's name,
    // as the main axes shows it), which a reopened figure lost: the top histogram had no
    // name under it, the right one none beside it. A label that came back stays.
    const QString names[] = {QStringLiteral("ax_twinx"), QStringLiteral("ax_twiny")};
    for (const auto &[name, ax] : setupio().axs()) {
        if (name == names[0] && ax->shared_x()) {
            hideticklabels(ax, QStringLiteral("x"));
            if (ax->get_xlabel().isEmpty()) ax->set_xlabel(ax->shared_x()->get_xlabel());
        }
        if (name == names[1] && ax->shared_y()) {
            hideticklabels(ax, QStringLiteral("y"));
            if (ax->get_ylabel().isEmpty()) ax->set_ylabel(ax->shared_y()->get_ylabel());
        }
    }
    return left;
}

void MarginalBuilder::addHist(const QString &name, const std::vector<double> &v, plot::Axes *ax, const QString &longname,
                              const QString &unit, const QString &orientation, const QString &color)
{
    auto hist = std::make_shared<VlmHistPatch>(name, v, ax, longname, unit, Record(), orientation, color);
    hist->create();
    creatartist(ax, hist);
}

void MarginalBuilder::recordAxes(const Marginal &m)
{
    // The histograms keep the labels they gave their axes.
    setupio().addaxparm(m.main);
    AxParmParts noX, noY;
    noX.xaxis = false;
    noY.yaxis = false;
    setupio().addaxparm(m.top, std::nullopt, noX);
    setupio().addaxparm(m.right, std::nullopt, noY);
    getfigureparam();
}

ScatterHstg::ScatterHstg(QWidget *parent) : MarginalBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/schist_blue.svg"), QStringLiteral("ScatterHstg"), false, QStringLiteral("ScatterDist"));
}

void ScatterHstg::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    const Marginal m = marginalAxes();
    const QStringList colors = fig()->rc().color_cycle();
    // The first "color" and "size" columns go with every scatter.
    const std::optional<std::vector<double>> color = firstColumn(data, QStringLiteral("color"));
    const std::optional<std::vector<double>> size = firstColumn(data, QStringLiteral("size"));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const XYPair &p = pairs[i];
        auto xy = std::make_shared<XYData>(XYData{p.x, p.y, std::nullopt, color, size});
        auto sc = std::make_shared<VlmScatter>(QStringLiteral("sc0"), xy, m.main, QStringList{p.xname, p.yname},
                                               QStringList{p.xunit, p.yunit});
        sc->create();
        creatartist(m.main, sc);
        // Pairs beyond the colour cycle take its colours again: running out of colours
        // ended the figure with an IndexError after the first pairs were drawn.
        const QString color = colors.isEmpty() ? QStringLiteral("#1f77b4ff") : colors.at(int(i) % colors.size());
        addHist(QStringLiteral("histx"), p.x, m.top, p.xname, p.xunit, QStringLiteral("vertical"), color);
        addHist(QStringLiteral("histy"), p.y, m.right, p.yname, p.yunit, QStringLiteral("horizontal"), color);
    }
    recordAxes(m);
}

Scatterkdehistochart::Scatterkdehistochart(QWidget *parent) : MarginalBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/schist_blue.svg"), QStringLiteral("Scatterkdehist"), false, QStringLiteral("ScatterDist"));
}

void Scatterkdehistochart::_plot(const BuilderData &data)
{
    // A missing role, then an empty one, then more than one group.
    const RoleData *roles = std::get_if<RoleData>(&data);
    const std::vector<VlmSeriers> *xs = roleOf(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = roleOf(data, QStringLiteral("Y"));
    if (roles && !xs) throw KeyError(QStringLiteral("'X'"));
    if (roles && !ys) throw KeyError(QStringLiteral("'Y'"));
    if (xs && ys && !xs->empty() && !ys->empty() && (xs->size() > 1 || ys->size() > 1))
        throw ValueError(QCoreApplication::translate("Scatterkdehistochart", "This scatter plot only support one group of data!"));
    const std::vector<XYPair> pairs = xyPairs(data);
    const XYPair &p = pairs.front();
    std::optional<std::vector<double>> color = firstColumn(data, QStringLiteral("color"));
    std::optional<std::vector<double>> size = firstColumn(data, QStringLiteral("size"));
    const ScatterKDEDataPtr prepared =
        prepareDensities(this, {ScatterKDEData{p.x, p.y, std::move(color), std::move(size)}}).front();
    const Marginal m = marginalAxes();
    auto el = std::make_shared<VlmScatterKDE>(QStringLiteral("sckde0"), prepared, m.main, QStringList{p.xname, p.yname},
                                              QStringList{p.xunit, p.yunit});
    el->create();
    creatartist(m.main, el);
    addHist(QStringLiteral("histx"), p.x, m.top, p.xname, p.xunit, QStringLiteral("vertical"), QStringLiteral("#1f77b4ff"));
    addHist(QStringLiteral("histy"), p.y, m.right, p.yname, p.yunit, QStringLiteral("horizontal"), QStringLiteral("#1f77b4ff"));
    recordAxes(m);
}

} // namespace velmora::vlmfig
