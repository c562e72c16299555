#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colorbar.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/image.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

VlmImshow::VlmImshow(QString name, Columns z, plot::Axes *ax, Record plotparm, std::optional<std::array<double, 4>> extent)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), z_(std::move(z))
{
    if (VlmArtist::plotparm().empty()) {
        Value ext;
        if (extent) ext = List{(*extent)[0], (*extent)[1], (*extent)[2], (*extent)[3]};
        keep(Record{{QStringLiteral("cmap"), QStringLiteral("jet")},
                    {QStringLiteral("extent"), ext},
                    {QStringLiteral("vmin"), Value()},
                    {QStringLiteral("vmax"), Value()}});
    }
}

plot::AxesImage *VlmImshow::image() const { return dynamic_cast<plot::AxesImage *>(drawn()); }

void VlmImshow::create()
{
    plot();
    ax_->set_xlabel(QStringLiteral("xpixel"));
    ax_->set_ylabel(QStringLiteral("ypixel"));
    ax_->margins(0.0, 0.0);
}

void VlmImshow::dropColorbar()
{
    if (!colorbar_) return;
    if (plot::Figure *f = ax_ ? ax_->get_figure() : nullptr) f->delaxes(colorbar_->ax());
    if (spec_ && ax_) ax_->set_subplotspec(spec_);
    colorbar_ = nullptr;
}

void VlmImshow::remove()
{
    dropColorbar();
    VlmDataArtist::remove();
}

std::vector<plot::Artist *> VlmImshow::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty() || z_.front().empty()) throw ValueError(QCoreApplication::translate("PlotBuilder", "The amplitude map is empty."));
    Record kw{{QStringLiteral("origin"), QStringLiteral("lower")},
              {QStringLiteral("aspect"), QStringLiteral("auto")},
              {QStringLiteral("cmap"), parm.value(QStringLiteral("cmap"), QStringLiteral("jet"))}};
    const Value ext = parm.value(QStringLiteral("extent"));
    if (ext.isList()) {
        if (ext.toList().size() != 4) throw ValueError(QStringLiteral("'extent' must hold four numbers"));
        for (const Value &v : ext.toList())
            if (!v.isNumber()) throw ValueError(QStringLiteral("'extent' must hold four numbers"));
        kw.insert(QStringLiteral("extent"), ext);
    }
    for (const char *k : {"vmin", "vmax"})
        if (parm.contains(QLatin1String(k)) && parm.at(QLatin1String(k)).isNumber())
            kw.insert(QLatin1String(k), parm.at(QLatin1String(k)));
    plot::AxesImage *img = ax_->imshow(plot::Grid2D(z_), kw);
    try {
        dropColorbar();
        spec_ = ax_->get_subplotspec();
        colorbar_ = ax_->get_figure()->colorbar(img, ax_);
        colorbar_->set_label(QStringLiteral("Value"));
    } catch (...) {
        img->remove();
        throw;
    }
    return {img};
}

void VlmImshow::save(h5::File &hf, const h5::Group &group) const
{
    VlmArtist::save(hf, group);
    const size_t rows = z_.size(), cols = rows ? z_.front().size() : 0;
    std::vector<double> flat;
    flat.reserve(rows * cols);
    for (const auto &r : z_) flat.insert(flat.end(), r.begin(), r.end());
    if (group.exists(QStringLiteral("zdata"))) group.remove(QStringLiteral("zdata"));
    group.createArray(QStringLiteral("zdata"), flat.data(), h5::Shape{rows, cols});
}

void VlmImshow::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    Columns t = readColumns(group, QStringLiteral("zdata"));   // columns of the stored rows
    Columns rows(t.empty() ? 0 : t.front().size(), std::vector<double>(t.size()));
    for (size_t c = 0; c < t.size(); ++c)
        for (size_t r = 0; r < t[c].size(); ++r) rows[r][c] = t[c][r];
    z_ = std::move(rows);
    VlmArtist::load(ax, hf, group);
}

std::shared_ptr<VlmDataArtist> VlmImshow::clone() const
{
    return std::make_shared<VlmImshow>(name(), z_, nullptr, plotparm());
}

} // namespace velmora::vlmfig
