/*
 * Turns a sheet into heights over a grid and draws them on 3-D axes as a colour-mapped surface
 * with a colour bar. preparedata() reads the sheet by the answers in initparm_, and drawAll()
 * takes the checked grids from grids() and builds the surface, its norm, the tick labels and the
 * bar. An empty record means a first drawing, which makes up its own record and keeps it; any
 * other record is checked and applied. prepared_ guards the order: grids() refuses data that were
 * never prepared.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmsurface.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes3d.h"
#include "plot/cm.h"
#include "plot/collections.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmsurface")

namespace velmora::vlmfig {

VlmSheet3d::VlmSheet3d(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax)
    : VlmDataArtist(std::move(name), ax, Record()), sheet_(std::move(sheet))
{
}

// Takes data already read from a sheet, so it starts out prepared and preparedata() returns at
// once; clone() relies on this.
VlmSheet3d::VlmSheet3d(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), data_(std::move(data)), prepared_(true),
      initparm_(std::move(initparm))
{
}

void VlmSheet3d::setPlotparm(const Record &parm)
{
    // The base class stores the record first; what it then holds is passed through holdNorm and
    // kept in its place.
    VlmDataArtist::setPlotparm(parm);
    keep(gridparm::holdNorm(plotparm()));
}

void VlmSheet3d::preparedata()
{
    // Makes repeated calls harmless, and is also needed because sheet_ is emptied after the first
    // success.
    if (prepared_) return;
    if (!sheet_) throw ValueError(QStringLiteral("%1: the element has no data").arg(name()));
    Record answer = initparm_;
    // Only an empty initparm_ leads to the question. A function set through askInitparm() answers
    // in place of the dialog.
    if (answer.empty()) {
        std::optional<Record> given;
        if (VlmColormesh::askInitparm()) given = VlmColormesh::askInitparm()();
        else given = figureeditwidget::Coloemeshparm().getValue();
        // Thrown before a member is touched, so the element can be prepared again later.
        if (!given) throw ValueError(QCoreApplication::translate("PlotBuilder", "Cancel plot"));
        answer = *given;
    }
    // The answer is kept only once the sheet could be read by it.
    data_ = preparemesh(*sheet_, answer);
    initparm_ = std::move(answer);
    // The raw sheet is released, since from here on everything is drawn from data_.
    sheet_.reset();
    prepared_ = true;
}

plot::Axes3D *VlmSheet3d::axes3d() const
{
    // Two separate refusals: no axes at all is a ValueError, axes of another type a TypeError.
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    auto *a3 = dynamic_cast<plot::Axes3D *>(ax_);
    if (!a3) throw TypeError(QStringLiteral("%1: the element needs 3-D axes").arg(name()));
    return a3;
}

bool VlmSheet3d::transposed() const { return initparm_.value(QStringLiteral("trs")).truthy(); }

VlmSheet3d::Grids VlmSheet3d::grids() const
{
    if (!prepared_) throw ValueError(QStringLiteral("%1: the element's data are not prepared").arg(name()));
    const Matrix &z = data_.z;
    if (z.empty() || z.front().empty())
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" is empty.").arg(name()));
    // x counts columns and y counts rows: heights of 3 rows by 4 columns need 4 x ticks and 3 y
    // ticks. Only the first row's length is compared.
    if (data_.x.size() != z.front().size() || data_.y.size() != z.size())
        throw ValueError(QStringLiteral("%1: %2 x and %3 y ticks for %4 x %5 heights")
                             .arg(name())
                             .arg(data_.x.size())
                             .arg(data_.y.size())
                             .arg(z.size())
                             .arg(z.front().size()));
    Grids g;
    std::tie(g.lo, g.hi) = gridparm::finiteRange(z);
    // A NaN low end is how finiteRange shows that it found no finite height.
    if (std::isnan(g.lo))
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" holds no finite value.").arg(name()));
    const std::vector<double> xs = data_.x.positions(), ys = data_.y.positions();
    // One row of x and one column of y, which the 3-D axes spread over the grid.
    g.xg.assign(1, xs);
    g.yg.resize(z.size());
    // One single-element row per y tick: for 3 rows and 4 columns xg is 1 x 4 and yg is 3 x 1.
    for (size_t i = 0; i < z.size(); ++i) g.yg[i].assign(1, ys[i]);
    return g;
}

void VlmSheet3d::textticks()
{
    // Must follow the argument order of plot_surface in drawAll(): without "trs" the row ticks (y)
    // lie along the axes' X direction, with it the column ticks (x). Changing one without the
    // other would put labels on the wrong axis.
    const MeshLabels &alongX = transposed() ? data_.x : data_.y, &alongY = transposed() ? data_.y : data_.x;
    if (alongX.texts) ax_->set_xticks(alongX.positions(), *alongX.texts);
    if (alongY.texts) ax_->set_yticks(alongY.positions(), *alongY.texts);
}

void VlmSheet3d::remove()
{
    // The bar is not among the artists drawAll() returns, so it is dropped here, ahead of the
    // surface it was made for.
    bar_.drop();
    VlmDataArtist::remove();
}

void VlmSheet3d::save(h5::File &, const h5::Group &group) const
{
    // Tested before anything is written, so a refused element leaves no partial data in the group.
    if (axobname().isEmpty()) throw ValueError(QStringLiteral("%1: the element lies on no named axes").arg(name()));
    VlmColormesh::writemesh(group, data_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("initparm")}, Record{{QStringLiteral("initparm"), initparm_}});
}

void VlmSheet3d::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    // The sheet is drawn by its stored answers: a group without them, or with answers
    // that are no record, opens the figure without the element.
    needinfo(info, group, {QStringLiteral("initparm")});
    // Both checks on the answers come before any member changes, so a refused group leaves the
    // element as it was.
    const Value init = info.at(QStringLiteral("initparm"));
    if (!init.isRecord()) throw FormatError(QStringLiteral("%1: 'initparm' is no record: %2").arg(group.path(), init.repr()));
    data_ = VlmColormesh::readmesh(group);
    // Data, flag and answers have to be in place before loaddrawn(), because drawAll() reads all
    // three through grids() and transposed().
    prepared_ = true;
    sheet_.reset();
    initparm_ = init.toRecord();
    loaddrawn(ax, info);
    keep(gridparm::holdNorm(plotparm()));
}

// ---- VlmSurface -------------------------------------------------------------------------

VlmSurface::VlmSurface(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax)
    : VlmSheet3d(std::move(name), std::move(sheet), ax)
{
}

VlmSurface::VlmSurface(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm)
    : VlmSheet3d(std::move(name), std::move(data), std::move(initparm), ax, std::move(plotparm))
{
}

const QLoggingCategory &VlmSurface::log() const { return logger(); }

// Null when nothing is drawn, as the cast of a null pointer is null.
plot::Poly3DCollection *VlmSurface::surface() const { return dynamic_cast<plot::Poly3DCollection *>(drawn()); }

void VlmSurface::create()
{
    // Has to come before plot(), since grids() raises on unprepared data.
    preparedata();
    plot();
    ax_->set_xlabel(QStringLiteral("column"));
    ax_->set_ylabel(QStringLiteral("row index"));
    axes3d()->margins(0);
}

std::vector<plot::Artist *> VlmSurface::drawAll(const Record &given)
{
    // Axes, grids and a given record are checked before anything is drawn, so a refusal here adds
    // nothing to the axes.
    plot::Axes3D *a3 = axes3d();
    Grids g = grids();
    const bool first = given.empty();
    if (!first) gridparm::check(given, g.lo);
    Record kw{{QStringLiteral("label"), QStringLiteral("qm1")}, {QStringLiteral("cmap"), QStringLiteral("jet")}};
    if (!first) kw.insert(QStringLiteral("alpha"), given.at(QStringLiteral("alpha")));
    // The two calls swap the grids and leave the heights as they are: "trs" changes which
    // direction the columns run along, not the matrix.
    plot::Poly3DCollection *surf = transposed() ? a3->plot_surface(g.xg, g.yg, data_.z, kw)
                                                : a3->plot_surface(g.yg, g.xg, data_.z, kw);
    surf->set_cmap(first ? plot::get_cmap(QStringLiteral("jet"), 256) : gridparm::cmapOf(given));
    // A first drawing is normalised over the finite heights, the limits its record
    // stores and its editor shows, not over the faces' mean heights a limitless norm
    // would take: so the first OK or Apply of that record leaves the colours as drawn.
    surf->set_norm(first ? gridparm::normOf(gridparm::firstrecord(g.lo, g.hi)) : gridparm::normOf(given));
    if (!first) surf->set_label(given.value(QStringLiteral("legend"), QStringLiteral("qm1")).asString());
    textticks();
    // The z tick labels and the z label of a 3-D axes stand outside its box on the
    // right: a first colour bar keeps clear of them (the flat grids' 0.05 put it over them).
    constexpr double firstPad = 0.15;
    // A given record supplies the bar's label and pad itself; only a first drawing has them filled
    // in here.
    Record barparm = first ? gridparm::firstrecord(g.lo, g.hi) : given;
    if (first) {
        barparm.insert(QStringLiteral("ylabel"), QStringLiteral("Value"));
        barparm.insert(QStringLiteral("pad"), firstPad);
    }
    bar_.make(ax_, surf, barparm);
    if (first) {
        // Starts from the full first record and then inserts what the surface and the bar read
        // back, so entries that cannot be read from the drawing still have a value. The pad is
        // added by hand for the same bar as above.
        Record r = gridparm::firstrecord(g.lo, g.hi);
        r.insert(QStringLiteral("pad"), firstPad);
        for (const auto &[k, v] : gridparm::readback(surf, surf->get_label(), bar_.bar(), {})) r.insert(k, v);
        keep(gridparm::holdNorm(std::move(r)));
    }
    return {surf};
}

std::shared_ptr<VlmDataArtist> VlmSurface::clone() const
{
    // Carries the prepared data and the answers, so the clone can be drawn without a sheet or a
    // question; it has no axes yet.
    return std::make_shared<VlmSurface>(name(), data_, initparm_, nullptr, plotparm());
}

} // namespace velmora::vlmfig
