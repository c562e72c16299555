/*
 * Draws the sheet's height grid as a 3-D wireframe, either plain or with one colour per line.
 * create() prepares the data before plotting it, and drawAll() builds the line collection from the
 * grids, then colours it and makes the bar only when given a record.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmwireframe.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes3d.h"
#include "plot/collections.h"

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmwireframe")

namespace velmora::vlmfig {

Vlmwireframe::Vlmwireframe(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax)
    : VlmSheet3d(std::move(name), std::move(sheet), ax)
{
}

Vlmwireframe::Vlmwireframe(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm)
    : VlmSheet3d(std::move(name), std::move(data), std::move(initparm), ax, std::move(plotparm))
{
}

const QLoggingCategory &Vlmwireframe::log() const { return logger(); }

// Null when nothing is drawn or the drawn object is another kind of artist.
plot::Line3DCollection *Vlmwireframe::wireframe() const { return dynamic_cast<plot::Line3DCollection *>(drawn()); }

void Vlmwireframe::create()
{
    preparedata();
    plot();
}

std::vector<plot::Artist *> Vlmwireframe::drawAll(const Record &given)
{
    plot::Axes3D *a3 = axes3d();
    Grids g = grids();
    // Checked before the collection is made, so a refused record adds no wireframe to the axes.
    if (!given.empty()) gridparm::check(given, g.lo);
    const Record kw{{QStringLiteral("label"), QStringLiteral("qm1")}};
    plot::Line3DCollection *wf = transposed() ? a3->plot_wireframe(g.xg, g.yg, data_.z, kw)
                                              : a3->plot_wireframe(g.yg, g.xg, data_.z, kw);
    textticks();
    if (given.empty()) {
        // A bar left from an earlier record would describe colours the plain lines no longer have.
        bar_.drop();
        return {wf};
    }
    // Coloured by the mean height of each line, so the map and its bar mean something.
    std::vector<double> means;
    // Means follow the order of the lines, since the array is matched to them by index. Heights 1,
    // NaN, 3 give s = 4, n = 2 and a mean of 2.
    for (const auto &line : wf->get_lines3d()) {
        double s = 0;
        size_t n = 0;
        for (const auto &p : line)
            if (std::isfinite(p[2])) s += p[2], ++n;
        // A line without finite heights still takes a NaN entry, or later lines would get their
        // neighbours' colours.
        means.push_back(n ? s / double(n) : std::nan(""));
    }
    wf->set_array(means);
    wf->set_cmap(gridparm::cmapOf(given));
    wf->set_norm(gridparm::normOf(given));
    const Value alpha = given.at(QStringLiteral("alpha"));
    // A null alpha unsets the opacity.
    wf->set_alpha(alpha.isNull() ? std::nullopt : std::optional<double>(alpha.asDouble()));
    wf->set_label(given.value(QStringLiteral("legend"), QStringLiteral("qm1")).asString());
    bar_.make(ax_, wf, given);
    return {wf};
}

std::shared_ptr<VlmDataArtist> Vlmwireframe::clone() const
{
    // The copy gets no axes, so it is not tied to this element's.
    return std::make_shared<Vlmwireframe>(name(), data_, initparm_, nullptr, plotparm());
}

} // namespace velmora::vlmfig
