/*
 * Draws a matrix as a colour-mapped image with a colour bar, and writes it to and reads it from a
 * figure group. An empty record marks a first drawing: drawAll then chooses the defaults and keeps
 * the record read back from the image and its bar, while a filled record is checked and applied.
 * The extent is held apart from the record, so save, load and clone each carry it separately.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/cm.h"
#include "plot/image.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmimshow")

namespace velmora::vlmfig {

namespace {

Value extentValue(const VlmImshow::Extent &e)
{
    if (!e) return Value();
    return List{(*e)[0], (*e)[1], (*e)[2], (*e)[3]};
}

// Four finite numbers, or none for null.
VlmImshow::Extent extentOf(const Value &v)
{
    if (v.isNull()) return std::nullopt;
    const QString bad = QStringLiteral("'extent' must hold four finite numbers");
    // A list of three or five entries is refused as a whole, and so is one holding NaN or
    // infinity; nothing is padded or cut.
    if (!v.isList() || v.toList().size() != 4) throw ValueError(bad);
    std::array<double, 4> e{};
    for (size_t i = 0; i < 4; ++i) {
        const Value &n = v.toList()[i];
        if (!n.isNumber() || !std::isfinite(n.toDouble())) throw ValueError(bad);
        e[i] = n.toDouble();
    }
    return e;
}

} // namespace

VlmImshow::VlmImshow(QString name, Matrix z, plot::Axes *ax, Record plotparm, Extent extent)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), z_(std::move(z)), extent_(extent)
{
}

// The base class takes the record first; holdNorm then works on what it kept, not on parm itself.
void VlmImshow::setPlotparm(const Record &parm)
{
    VlmDataArtist::setPlotparm(parm);
    keep(gridparm::holdNorm(plotparm()));
}

const QLoggingCategory &VlmImshow::log() const { return logger(); }

// Null when nothing is drawn, since the cast of a null pointer is null.
plot::AxesImage *VlmImshow::image() const { return dynamic_cast<plot::AxesImage *>(drawn()); }

void VlmImshow::create()
{
    plot();
    ax_->set_xlabel(QStringLiteral("xpixel"));
    ax_->set_ylabel(QStringLiteral("ypixel"));
    ax_->margins(0.0, 0.0);
}

void VlmImshow::remove()
{
    // drawAll returns only the image to the base class, so the bar has to be dropped here.
    bar_.drop();
    VlmDataArtist::remove();
}

std::vector<plot::Artist *> VlmImshow::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty() || z_.front().empty()) throw ValueError(QCoreApplication::translate("PlotBuilder", "The amplitude map is empty."));
    const plot::Grid2D grid(z_);   // refuses ragged rows
    const auto [lo, hi] = gridparm::finiteRange(grid.data);
    // A NaN minimum is how finiteRange reports that no entry is finite.
    if (std::isnan(lo))
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" holds no finite value.").arg(name()));
    const bool first = given.empty();
    if (!first) gridparm::check(given, lo);
    Record kw{{QStringLiteral("origin"), QStringLiteral("lower")}, {QStringLiteral("aspect"), QStringLiteral("auto")}};
    // Passed only when set. Without it a matrix of 3 rows and 4 columns spans -0.5 to 3.5 across
    // and -0.5 to 2.5 up.
    if (extent_) kw.insert(QStringLiteral("extent"), extentValue(extent_));
    if (!first) kw.insert(QStringLiteral("alpha"), given.at(QStringLiteral("alpha")));
    plot::AxesImage *img = ax_->imshow(grid, kw);
    img->set_cmap(first ? plot::get_cmap(QStringLiteral("jet"), 256) : gridparm::cmapOf(given));
    if (!first) {
        img->set_norm(gridparm::normOf(given));
        img->set_label(given.value(QStringLiteral("legend"), img->get_label()).asString());
    }
    Record barparm = first ? gridparm::firstrecord(lo, hi) : given;
    if (first) barparm.insert(QStringLiteral("ylabel"), QStringLiteral("Value"));
    bar_.make(ax_, img, barparm);
    if (first) {
        // Starts from the defaults and lays the values read back over them, so a key that readback
        // does not return keeps its default.
        Record r = gridparm::firstrecord(lo, hi);
        for (const auto &[k, v] : gridparm::readback(img, img->get_label(), bar_.bar(), {})) r.insert(k, v);
        keep(gridparm::holdNorm(std::move(r)));
    }
    return {img};
}

void VlmImshow::save(h5::File &, const h5::Group &group) const
{
    VlmContour::writeMatrix(group, QStringLiteral("zdata"), z_);
    // "extent" after the common keys: without it a reopened image would lose the
    // coordinates it was drawn over.
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("extent")}, Record{{QStringLiteral("extent"), extentValue(extent_)}});
}

void VlmImshow::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    Record info = loadinfo(group);
    z_ = VlmContour::readMatrix(group, QStringLiteral("zdata"));
    const Value stored = info.at(QStringLiteral("plotparm"));
    const Record parm = stored.isRecord() ? stored.toRecord() : Record();
    try {
        // A colour map given as bare text marks the older record. Emptying that record leads to
        // the first drawing below, which takes its limits from the matrix and not from the stored
        // ones.
        if (parm.value(QStringLiteral("cmap")).isText()) {
            // The record of an earlier image: its extent, and a first drawing.
            extent_ = extentOf(parm.value(QStringLiteral("extent")));
            info.insert(QStringLiteral("plotparm"), Record());
        } else {
            extent_ = extentOf(info.value(QStringLiteral("extent")));
        }
    } catch (const Error &e) {
        throw FormatError(QStringLiteral("%1: %2").arg(group.path(), errorText(e)));
    }
    // z_ and extent_ must be set by now, because drawAll reads both.
    loaddrawn(ax, info);
    if (plotparm().empty()) plot();   // the first drawing keeps the record it read back
    keep(gridparm::holdNorm(plotparm()));
}

std::shared_ptr<VlmDataArtist> VlmImshow::clone() const
{
    // The copy has no axes and no bar of its own; its filled record makes a later drawing apply
    // the same settings.
    return std::make_shared<VlmImshow>(name(), z_, nullptr, plotparm(), extent_);
}

} // namespace velmora::vlmfig
