/*
 * Draws four kinds of 3-D figure through two shared templates: plotSheet turns one sheet into one
 * element, plotTriples turns matching X, Y and Z columns into one element per triple. Both create
 * each element, hand it to the builder's creatartist through a callback and end in finish3d, which
 * records the axes. The _plot methods choose the element type and its name, and call
 * getfigureparam once the axes is recorded. An unusable sheet or a missing role is refused before
 * creatax3d adds anything to the figure.
 */
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmwireframe.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"

#include "core/errors.h"
#include "plot/axes3d.h"
#include "plot/figure.h"
#include "plot/gridspec.h"


namespace velmora::vlmfig {

plot::Axes *creatax3d(Fig2DCore &window, int rows, int cols)
{
    std::shared_ptr<plot::GridSpec> gs = window.setgrid(rows, cols);
    plot::Axes *ax = window.fig()->add_subplot((*gs)(0, 0), Record{{QStringLiteral("projection"), QStringLiteral("3d")}});
    // The row and col pairs repeat the grid cell used above, so they must change together with it
    // if the axes ever moves to another cell.
    window.addaxs(ax, QStringLiteral("ax0"), QStringLiteral("3d"),
                  Record{{QStringLiteral("row"), List{0, 0}}, {QStringLiteral("col"), List{0, 0}}});
    return ax;
}

namespace {

// The builders' last steps: the fixed labels, no margins, the axes with their z part.
void finish3d(PlotBuilder &w, plot::Axes *ax, bool labels)
{
    // The cast is unchecked, so ax must have been made with the "3d" projection, as creatax3d
    // does.
    auto *a3 = static_cast<plot::Axes3D *>(ax);
    // Triple plots pass false: their elements are given the column names and units, and fixed
    // letters set here would replace labels taken from those.
    if (labels) {
        a3->set_xlabel(QStringLiteral("X"));
        a3->set_ylabel(QStringLiteral("Y"));
        a3->set_zlabel(QStringLiteral("Z"));
        a3->margins(0);
    }
    AxParmParts parts;
    parts.zaxis = true;
    w.setupio().addaxparm(ax, std::nullopt, parts);
}

template <class Element>
void plotSheet(PlotBuilder &w, const BuilderData &data, const QString &name, const std::function<plot::Axes *()> &creatax,
               const std::function<void(plot::Axes *, const VlmArtistPtr &)> &add)
{
    // The sheet is read before creatax is called; that is why the axes comes in as a callable,
    // since a ready-made one would already be in the figure when meshSheet throws.
    MeshSheet sheet = meshSheet(data);
    plot::Axes *ax = creatax();
    auto el = std::make_shared<Element>(name, std::move(sheet), ax);
    el->create();
    add(ax, el);
    finish3d(w, ax, true);
}

// The i-th X, Y and Z columns of a request, as one element each.
template <class Element>
void plotTriples(PlotBuilder &w, const BuilderData &data, const QString &prefix, plot::Axes *ax,
                 const std::function<void(plot::Axes *, const VlmArtistPtr &)> &add)
{
    const std::vector<VlmSeriers> *xs = &rolelist(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = &rolelist(data, QStringLiteral("Y"));
    const std::vector<VlmSeriers> *zs = &rolelist(data, QStringLiteral("Z"));
    // The shortest role sets the count: 3 X, 2 Y and 4 Z columns give n = 2, with elements
    // numbered 0 and 1. An empty role gives 0, and finish3d still records the bare axes.
    const size_t n = std::min({xs->size(), ys->size(), zs->size()});
    for (size_t i = 0; i < n; ++i) {
        const VlmSeriers &x = (*xs)[i], &y = (*ys)[i], &z = (*zs)[i];
        auto el = std::make_shared<Element>(
            prefix + QString::number(i),
            makeXYZData(columnValues(x, QStringLiteral("X")), columnValues(y, QStringLiteral("Y")),
                        columnValues(z, QStringLiteral("Z"))),
            ax, QStringList{x.longname(), y.longname(), z.longname()}, QStringList{x.unit(), y.unit(), z.unit()});
        el->create();
        add(ax, el);
    }
    finish3d(w, ax, false);
}

// A record without "X", "Y" or "Z" is the lookup error naming the first one missing,
// before the axes is made.
void requireXYZ(const BuilderData &data)
{
    // Called only for the error it raises; the order decides the name reported, so a request
    // lacking both Y and Z names Y.
    for (const char *role : {"X", "Y", "Z"}) (void)rolelist(data, QString::fromLatin1(role));
}

} // namespace

Surface3DChart::Surface3DChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/surface3d_blue.svg"), QStringLiteral("Surface3D"), false, QStringLiteral("Surface3D"));
}

void Surface3DChart::_plot(const BuilderData &data)
{
    plotSheet<VlmSurface>(*this, data, QStringLiteral("surface0"), [this] { return creatax3d(*this); },
                          [this](plot::Axes *ax, const VlmArtistPtr &el) { creatartist(ax, el); });
    getfigureparam();
}

Wireframe3DChart::Wireframe3DChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/wireframe_blue.svg"), QStringLiteral("Wireframe3D"), false, QStringLiteral("Surface3D"));
}

void Wireframe3DChart::_plot(const BuilderData &data)
{
    plotSheet<Vlmwireframe>(*this, data, QStringLiteral("wf0"), [this] { return creatax3d(*this); },
                            [this](plot::Axes *ax, const VlmArtistPtr &el) { creatartist(ax, el); });
    getfigureparam();
}

Line3D::Line3D(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/scatter3d_blue.svg"), QStringLiteral("3DLine"), false, QStringLiteral("Scatter3D"));
}

void Line3D::_plot(const BuilderData &data)
{
    // Has to stand before plotTriples, because creatax3d is evaluated as its argument, before the
    // template's body looks at any role.
    requireXYZ(data);
    plotTriples<VlmLine3d>(*this, data, QStringLiteral("line3d"), creatax3d(*this),
                           [this](plot::Axes *ax, const VlmArtistPtr &el) { creatartist(ax, el); });
    getfigureparam();
}

Scattering3D::Scattering3D(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/scatter3d_blue.svg"), QStringLiteral("3DScattering"), false, QStringLiteral("Scatter3D"));
}

void Scattering3D::_plot(const BuilderData &data)
{
    requireXYZ(data);
    plotTriples<VlmScatter3d>(*this, data, QStringLiteral("sc3d"), creatax3d(*this),
                              [this](plot::Axes *ax, const VlmArtistPtr &el) { creatartist(ax, el); });
    getfigureparam();
    // Comes after the triples are drawn, since the layout is fitted to the labels and ticks the
    // axes has at that moment.
    fig()->tight_layout();
}

} // namespace velmora::vlmfig
