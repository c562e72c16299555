/*
 * Turns a matrix into one histogram per column and draws them as a colour mesh with a bar.
 * drawAll() checks the record, has preparedata() count the columns, adjusts limits and bar label
 * where they should follow the new cells, then builds mesh and bar. It receives its record as
 * const, so an adjusted one travels back through followed_, which setPlotparm() keeps once the
 * base class has finished. drawn_ remembers the extremes of the last successful drawing, against
 * which the next one decides whether limits followed the cells.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/cm.h"
#include "plot/image.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmframehstg")

namespace velmora::vlmfig {

// The matrix goes behind a shared pointer to const, so clones can use it without copying.
VlmFrmeHist::VlmFrmeHist(QString name, Matrix z, plot::Axes *ax, Record plotparm)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), zp_(std::make_shared<const Matrix>(std::move(z)))
{
}

const QLoggingCategory &VlmFrmeHist::log() const { return logger(); }

// Null while nothing is drawn, since the cast of a null pointer is null.
plot::QuadMesh *VlmFrmeHist::mesh() const { return dynamic_cast<plot::QuadMesh *>(drawn()); }

// Rows of the result are bins and its columns are frames. A range of 0 to 10 with 5 bins gives 6
// edges, 0, 2, 4, 6, 8, 10, and h has 5 rows; h[0][c] counts column c's values from 0 up to, but
// not including, 2.
std::pair<Matrix, std::vector<double>> VlmFrmeHist::preparedata(std::pair<double, double> range, int bins, bool density) const
{
    const size_t cols = (*zp_).empty() ? 0 : (*zp_).front().size();
    // The matrix is stored by rows, so it is turned into columns once, before the counting is
    // split up.
    std::vector<std::vector<double>> columns(cols);
    for (size_t c = 0; c < cols; ++c) {
        columns[c].reserve((*zp_).size());
        for (const auto &row : (*zp_)) columns[c].push_back(row.at(c));
    }
    std::vector<double> edges;
    {
        const std::vector<double> none;
        // The edges come from the range alone, hence the empty data. All columns share them, which
        // makes the strips comparable and lets one mesh hold them.
        edges = diststats::binEdges(none, Value(bins), range);
    }
    Matrix h(size_t(bins), std::vector<double>(cols, 0.0));
    // Each call writes only column c of h, whose size is fixed beforehand, so parallel calls touch
    // different cells and need no lock.
    diststats::parallelFor(cols, [&](size_t c) {
        const std::vector<double> values = diststats::finite(columns[c]);
        std::vector<double> counts = diststats::binCounts(values, edges);
        // Each column is normalised by itself, so frames with different numbers of counted values
        // stay comparable.
        if (density) counts = diststats::densities(counts, edges);
        for (size_t k = 0; k < counts.size(); ++k) h[k][c] = counts[k];
    });
    return {std::move(h), std::move(edges)};
}

std::vector<plot::Artist *> VlmFrmeHist::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if ((*zp_).empty() || (*zp_).front().empty())
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" is empty.").arg(name()));
    const plot::Grid2D grid((*zp_));   // refuses ragged rows
    const auto [zlo, zhi] = gridparm::finiteRange(grid.data);
    // A NaN lower limit is how finiteRange() reports that no finite value was found.
    if (std::isnan(zlo))
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" holds no finite value.").arg(name()));
    const bool first = given.empty();
    // The first drawing counts over the whole matrix' range: a missing or infinite value
    // anywhere leaves it without one (a given range skips such values).
    if (first)
        for (const auto &row : *zp_)
            for (double v : row)
                if (!std::isfinite(v))
                    throw ValueError(QCoreApplication::translate("VlmFrmeHist", "The matrix of \"%1\" holds missing or infinite values: its histograms have no range.")
                                         .arg(name()));
    // A first drawing has only these three settings; the colour settings are added further down,
    // once the mesh and bar exist to be read.
    Record parm = first ? Record{{QStringLiteral("range"), List{zlo, zhi}}, {QStringLiteral("bins"), 100},
                                 {QStringLiteral("density"), true}}
                        : given;
    const std::vector<double> r = recordkit::numbers(parm, QStringLiteral("range"), 2);
    if (r.size() != 2 || !std::isfinite(r[0]) || !std::isfinite(r[1]) || r[0] > r[1])
        throw ValueError(QCoreApplication::translate("VlmFrmeHist", "'range' must hold two finite numbers, the lower first"));
    const double b = recordkit::number(parm, QStringLiteral("bins"));
    // The negated comparison also refuses NaN. The product is taken in double, so it cannot
    // overflow an int: 10000 bins pass with 10000 columns and fail with 10001.
    if (!(b >= 1 && b <= 10000) || b != std::floor(b) || b * double(grid.cols) > 1e8)
        throw ValueError(QCoreApplication::translate("VlmFrmeHist", "'bins' must be a whole number from 1 to 10000 (at most 10^8 cells)"));
    const bool density = recordkit::flag(parm, QStringLiteral("density"));
    auto [h, edges] = preparedata({r[0], r[1]}, int(b), density);
    const auto [lo, hi] = gridparm::finiteRange(plot::Grid2D(h).data);
    const gridparm::Drawn now = gridparm::extremes(h);
    // Cleared on each drawing, so an adjustment left by an earlier one cannot be kept by mistake.
    followed_.reset();
    if (!first) {
        const Record held = plotparm();
        // Compares the new record with the held one and with the extremes of the previous cells,
        // so it must run before drawn_ is replaced below.
        followed_ = gridparm::followLimits(parm, held, drawn_, now);
        if (followed_) parm = *followed_;
        // As the 2-D histogram's: the "Density" or "Counts" the element gave names what
        // the bar shows after "density" switched; a label of the user's stays. The bar
        // read "Density" over counts.
        const Value label = parm.value(QStringLiteral("ylabel"));
        const QString shown = density ? QStringLiteral("Density") : QStringLiteral("Counts");
        // With "density" held as true and the label still "Density", a record that sets it to
        // false gets "Counts". A label that differs from the held one was edited in the same step
        // and is left alone.
        if (held.contains(QStringLiteral("density")) && held.at(QStringLiteral("density")).truthy() != density
            && label == held.value(QStringLiteral("ylabel")) && label.isText()
            && (label.toString() == u"Density" || label.toString() == u"Counts") && label.toString() != shown) {
            parm.insert(QStringLiteral("ylabel"), shown);
            // Takes the whole record, so limits adjusted just above are carried along with the
            // label.
            followed_ = parm;
        }
        // Runs after the adjustments, on the record that will really be drawn, and before the axes
        // get a new mesh.
        gridparm::check(parm, lo);
    }
    // A mesh needs one more edge than cells: 3 columns give -0.5, 0.5, 1.5, 2.5, which centres the
    // strips on 0, 1 and 2.
    std::vector<double> xedges(size_t(grid.cols) + 1);
    for (size_t i = 0; i < xedges.size(); ++i) xedges[i] = double(i) - 0.5;
    plot::QuadMesh *qm = ax_->pcolormesh(xedges, edges, plot::Grid2D(h),
                                         Record{{QStringLiteral("label"), QStringLiteral("qm1")}, {QStringLiteral("cmap"), QStringLiteral("jet")}});
    qm->set_cmap(first ? plot::get_cmap(QStringLiteral("jet"), 256) : gridparm::cmapOf(parm));
    if (!first) {
        qm->set_norm(gridparm::normOf(parm));
        qm->set_alpha(parm.at(QStringLiteral("alpha")).toDouble());
        qm->set_label(parm.value(QStringLiteral("legend"), QStringLiteral("qm1")).asString());
    }
    Record barparm = first ? gridparm::firstrecord(lo, hi) : parm;
    if (first) barparm.insert(QStringLiteral("ylabel"), QStringLiteral("Density"));
    bar_.make(ax_, qm, barparm);
    // Set only after mesh and bar were made, so a drawing that throws earlier leaves the previous
    // extremes for the next comparison.
    drawn_ = now;
    if (first) {
        for (const auto &[k, v] : gridparm::firstrecord(lo, hi)) parm.insert(k, v);
        // Inserted after the defaults, so where both have a key the value read from the mesh and
        // bar is the one kept.
        for (const auto &[k, v] : gridparm::readback(qm, qm->get_label(), bar_.bar(), {})) parm.insert(k, v);
        keep(gridparm::holdNorm(std::move(parm)));
    }
    return {qm};
}

void VlmFrmeHist::create()
{
    plot();
    ax_->set_xlabel(QStringLiteral("Frame"));
    ax_->set_ylabel(QStringLiteral("hist"));
    // Removes the padding around the data, so the outer strips and bins touch the axes' frame.
    ax_->margins(0.0, 0.0);
}

void VlmFrmeHist::remove()
{
    // The bar was made for the mesh, so it goes before the base class removes the mesh.
    bar_.drop();
    VlmDataArtist::remove();
}

void VlmFrmeHist::save(h5::File &, const h5::Group &group) const
{
    VlmContour::writeMatrix(group, QStringLiteral("zdata"), zdata());
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname")});
}

void VlmFrmeHist::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    // Puts a new matrix in place instead of changing the old one, so copies sharing the old one
    // are unaffected.
    zp_ = std::make_shared<const Matrix>(VlmContour::readMatrix(group, QStringLiteral("zdata")));
    // A stored record whose range, bins, density, colour map, normalisation or bar
    // placement the histograms cannot be drawn with leaves them out of the figure read;
    // one refused in its other settings keeps them, drawn as new ones.
    if (const Value &stored = info.at(QStringLiteral("plotparm")); stored.isRecord()) {
        try {
            const Record &r = stored.toRecord();
            const std::vector<double> range = recordkit::numbers(r, QStringLiteral("range"), 2);
            if (range.size() != 2 || !std::isfinite(range[0]) || !std::isfinite(range[1]) || range[0] > range[1])
                throw ValueError(QStringLiteral("'range' must hold two finite numbers, the lower first"));
            const double b = recordkit::number(r, QStringLiteral("bins"));
            if (!(b >= 1 && b <= 10000) || b != std::floor(b))
                throw ValueError(QStringLiteral("'bins' must be a whole number from 1 to 10000"));
            // Called only for its check; the result is not used.
            recordkit::flag(r, QStringLiteral("density"));
            gridparm::checkDrawingKeys(r);
        } catch (const Error &e) {
            // Turns a refused setting into a format error that names the group in the file.
            throw FormatError(QStringLiteral("%1: 'plotparm': %2").arg(group.path(), errorText(e)));
        }
    }
    loaddrawn(ax, info);
    // The record may have come from the file, so holdNorm() is applied to it as the constructor
    // does to its own.
    keep(gridparm::holdNorm(plotparm()));
}

void VlmFrmeHist::setPlotparm(const Record &parm)
{
    followed_.reset();
    try {
        // Drawing happens in here and may fill followed_ through drawAll().
        VlmDataArtist::setPlotparm(parm);
    } catch (...) {
        // A failed change must not leave an adjusted record behind.
        followed_.reset();
        throw;
    }
    // Kept after the base class is done, so the held record has the limits and label actually
    // drawn, not those asked for.
    if (followed_) keep(*followed_);
    followed_.reset();
    keep(gridparm::holdNorm(plotparm()));
}

std::shared_ptr<VlmDataArtist> VlmFrmeHist::clone() const
{
    // The copy draws from the same matrix: nothing is duplicated.
    auto out = std::make_shared<VlmFrmeHist>(name(), Matrix(), nullptr, plotparm());
    // Replaces the empty matrix given to the constructor. The last drawn extremes and the bar are
    // not shared; the copy gets its own when it is drawn.
    out->zp_ = zp_;
    return out;
}

} // namespace velmora::vlmfig
