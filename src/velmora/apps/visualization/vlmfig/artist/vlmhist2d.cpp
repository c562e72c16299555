#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/cm.h"
#include "plot/image.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmhist2d")

namespace velmora::vlmfig {

namespace {

const QString kBins = QStringLiteral("bins"), kDensity = QStringLiteral("density"), kRange = QStringLiteral("range");

// The bin counts of a record, checked.
List binsOf(const Record &parm)
{
    const std::vector<double> b = recordkit::numbers(parm, kBins, 2);
    if (b.size() != 2) throw ValueError(QCoreApplication::translate("VlmHist2d", "'bins' must hold two numbers of bins"));
    for (double n : b)
        if (!(n >= 1 && n <= 10000) || n != std::floor(n))
            throw ValueError(QCoreApplication::translate("VlmHist2d", "'bins' must hold whole numbers from 1 to 10000"));
    return List{int(b[0]), int(b[1])};
}

// The range of a record (null: the data's), checked.
Value rangeOf(const Record &parm)
{
    const Value &r = parm.value(kRange);
    if (r.isNull()) return r;
    if (!r.isList() || r.toList().size() != 2) throw ValueError(QCoreApplication::translate("VlmHist2d", "'range' must hold two pairs of numbers"));
    for (const Value &pair : r.toList()) {
        const Record one{{kRange, pair}};
        const std::vector<double> p = recordkit::numbers(one, kRange, 2);
        // An empty span (low equal to high) is counted over low - 0.5 to high + 0.5, as
        // NumPy counts it; only a span the wrong way round is refused.
        if (p.size() != 2 || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !(p[0] <= p[1]))
            throw ValueError(QCoreApplication::translate("VlmHist2d", "'range' must hold two pairs of finite numbers, each low before high"));
    }
    return r;
}

} // namespace

VlmHist2d::VlmHist2d(QString name, std::vector<double> x, std::vector<double> y, plot::Axes *ax, Record plotparm,
                     QStringList longnames)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), xp_(std::make_shared<const std::vector<double>>(std::move(x))), yp_(std::make_shared<const std::vector<double>>(std::move(y))),
      longnames_(std::move(longnames))
{
}

const QLoggingCategory &VlmHist2d::log() const { return logger(); }

plot::QuadMesh *VlmHist2d::mesh() const { return dynamic_cast<plot::QuadMesh *>(drawn()); }

void VlmHist2d::prepare()
{
    if (prepared_) return;
    if ((*xp_).size() != (*yp_).size())
        throw ValueError(QCoreApplication::translate("VlmHist2d", "The columns \"%1\" and \"%2\" differ in length.")
                             .arg(longnames_.value(0), longnames_.value(1)));
    fx_.clear();
    fy_.clear();
    // One pass in blocks of pairs on a few threads: the finite pairs counted and their
    // extremes taken.
    constexpr size_t block = size_t(1) << 18;
    struct Part {
        size_t kept = 0;
        DataRange range;
    };
    std::vector<Part> parts(((*xp_).size() + block - 1) / block);
    diststats::parallelFor(parts.size(), [&](size_t b) {
        Part p;
        const size_t end = std::min((*xp_).size(), (b + 1) * block);
        for (size_t i = b * block; i < end; ++i) {
            const double x = (*xp_)[i], y = (*yp_)[i];
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            ++p.kept;
            p.range.take(x, y);
        }
        parts[b] = p;
    }, 4);
    size_t kept = 0;
    range_ = DataRange();
    for (const Part &p : parts) {
        kept += p.kept;
        range_.take(p.range);
    }
    allFinite_ = kept == (*xp_).size() && kept > 0;
    if (allFinite_) {
        prepared_ = true;
        return;
    }
    fx_.reserve(kept);
    fy_.reserve(kept);
    for (size_t i = 0; i < (*xp_).size(); ++i)
        if (std::isfinite((*xp_)[i]) && std::isfinite((*yp_)[i])) {
            fx_.push_back((*xp_)[i]);
            fy_.push_back((*yp_)[i]);
        }
    // Columns of no values draw an empty histogram over 0 to 1 on both axes, as the
    // plotting library draws one; pairs that are all missing or infinite leave no range.
    if (fx_.empty() && (*xp_).empty()) {
        range_ = DataRange{0, 1, 0, 1};
        prepared_ = true;
        return;
    }
    if (fx_.empty())
        throw ValueError(QCoreApplication::translate("VlmHist2d", "The columns \"%1\" and \"%2\" have no pair of values to count.")
                             .arg(longnames_.value(0), longnames_.value(1)));
    if (fx_.size() < (*xp_).size())
        qCInfo(logger).noquote() << QStringLiteral("%1 of the %2 pairs of \"%3\" and \"%4\" are missing or infinite and were left out")
                                        .arg((*xp_).size() - fx_.size())
                                        .arg((*xp_).size())
                                        .arg(longnames_.value(0), longnames_.value(1));
    prepared_ = true;
}

void VlmHist2d::DataRange::take(double x, double y)
{
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

void VlmHist2d::DataRange::take(const DataRange &o)
{
    x0 = std::min(x0, o.x0);
    x1 = std::max(x1, o.x1);
    y0 = std::min(y0, o.y0);
    y1 = std::max(y1, o.y1);
}

std::vector<plot::Artist *> VlmHist2d::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    prepare();
    const bool first = given.empty();
    const Record parm = first ? Record{{kBins, List{100, 100}}, {kDensity, true}} : given;
    const List bins = binsOf(parm);
    if (double(bins[0].toDouble()) * bins[1].toDouble() > 1e8) throw ValueError(QCoreApplication::translate("VlmHist2d", "'bins' asks for more than 10^8 bins"));
    const bool density = recordkit::flag(parm, kDensity);
    Record kw{{kDensity, density}, {QStringLiteral("cmap"), QStringLiteral("jet")}};
    // Without a range of its own, the record counts over the finite pairs' extremes,
    // found once for the columns.
    const Value range = rangeOf(parm);
    kw.insert(kRange, !range.isNull() ? range : List{List{range_.x0, range_.x1}, List{range_.y0, range_.y1}});
    plot::Hist2dResult r = ax_->hist2d(finiteX(), finiteY(), bins, kw);
    plot::QuadMesh *qm = r.mesh;
    // The values drawn: the smallest above 0 bounds a logarithmic normalisation.
    gridparm::Drawn now = gridparm::extremes(r.h);
    if (first && !now.any()) {
        // Nothing counted (the densities of no pair are NaN): the colours span 0 to 0, as
        // the plotting library's scaling of such a mesh gives them.
        now.lo = now.hi = 0;
        qm->set_clim(0.0, 0.0);
    }
    const double lo = now.lo, hi = now.hi, positive = std::isfinite(now.positive) ? now.positive : std::numeric_limits<double>::infinity();
    followed_.reset();
    if (!first) {
        // Limits and the bar's label follow what is drawn unless the user set them: the
        // record with them, kept by setPlotparm.
        const Record held = plotparm();
        const bool switched = held.contains(kDensity) && held.at(kDensity).truthy() != density;
        Record adjusted = parm;
        bool changed = false;
        if (std::optional<Record> f = gridparm::followLimits(parm, held, gridparm::extremes(h_), now)) {
            adjusted = std::move(*f);
            changed = true;
        }
        // A label the element gave ("Density", "Counts"; "Density" whatever was counted in
        // figures of earlier builds) names what the bar shows now; one of the user's stays.
        const Value label = parm.value(QStringLiteral("ylabel"));
        const QString shown = density ? QStringLiteral("Density") : QStringLiteral("Counts");
        if (switched && label == held.value(QStringLiteral("ylabel")) && label.isText()
            && (label.toString() == u"Density" || label.toString() == u"Counts") && label.toString() != shown) {
            adjusted.insert(QStringLiteral("ylabel"), shown);
            changed = true;
        }
        if (changed) followed_ = adjusted;
        const Record &used = followed_ ? *followed_ : parm;
        gridparm::check(used, std::isfinite(positive) ? positive : 0.0);
        // As matplotlib's logarithmic scaling: empty bins bound nothing.
        Record normed = used;
        Record norm = used.at(QStringLiteral("norm")).toRecord();
        if (norm.at(QStringLiteral("normtype")).toString() == u"LogNorm") {
            Record value = norm.at(QStringLiteral("value")).toRecord();
            if (!value.value(QStringLiteral("vmin")).isNumber()) value.insert(QStringLiteral("vmin"), positive);
            if (!value.value(QStringLiteral("vmax")).isNumber()) value.insert(QStringLiteral("vmax"), hi);
            norm.insert(QStringLiteral("value"), value);
            normed.insert(QStringLiteral("norm"), norm);
        }
        qm->set_norm(gridparm::normOf(normed));
        qm->set_cmap(gridparm::cmapOf(used));
        qm->set_alpha(used.at(QStringLiteral("alpha")).toDouble());
    } else {
        qm->set_cmap(plot::get_cmap(QStringLiteral("jet"), 256));
    }
    qm->set_label(first ? name() : parm.value(QStringLiteral("legend"), name()).asString());
    Record barparm = first ? gridparm::firstrecord(lo, hi) : followed_ ? *followed_ : parm;
    if (first) barparm.insert(QStringLiteral("ylabel"), density ? QStringLiteral("Density") : QStringLiteral("Counts"));
    bar_.make(ax_, qm, barparm);
    h_ = std::move(r.h);
    xedges_ = std::move(r.xedges);
    yedges_ = std::move(r.yedges);
    if (first) {
        Record rec{{kBins, bins}, {kDensity, density}};
        for (const auto &[k, v] : gridparm::firstrecord(lo, hi)) rec.insert(k, v);
        rec.insert(kRange, List{List{xedges_.front(), xedges_.back()}, List{yedges_.front(), yedges_.back()}});
        for (const auto &[k, v] : gridparm::readback(qm, qm->get_label(), bar_.bar(), {})) rec.insert(k, v);
        keep(gridparm::holdNorm(std::move(rec)));
    }
    return {qm};
}

void VlmHist2d::create()
{
    plot();
    ax_->set_xlabel(longnames_.value(0));
    ax_->set_ylabel(longnames_.value(1));
    ax_->margins(0.0, 0.0);
}

void VlmHist2d::setPlotparm(const Record &parm)
{
    followed_.reset();
    try {
        VlmDataArtist::setPlotparm(parm);
    } catch (...) {
        followed_.reset();
        throw;
    }
    if (followed_) keep(*followed_);
    followed_.reset();
    keep(gridparm::holdNorm(plotparm()));
}

void VlmHist2d::remove()
{
    bar_.drop();
    VlmDataArtist::remove();
}

void VlmHist2d::save(h5::File &, const h5::Group &group) const
{
    writeArray(group, QStringLiteral("xdata"), xdata());
    writeArray(group, QStringLiteral("ydata"), ydata());
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("longnames"), QStringLiteral("plotparm"), QStringLiteral("axobname")}, Record{{QStringLiteral("longnames"), longnames_}});
}

void VlmHist2d::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    xp_ = std::make_shared<const std::vector<double>>(readArray(group, QStringLiteral("xdata")));
    yp_ = std::make_shared<const std::vector<double>>(readArray(group, QStringLiteral("ydata")));
    const QStringList names = info.value(QStringLiteral("longnames")).asStringList();
    longnames_ = names.size() == 2 ? names : QStringList{QStringLiteral("X"), QStringLiteral("Y")};
    prepared_ = false;
    // A stored record whose bins, range, density, colour map, normalisation or bar
    // placement the histogram cannot be drawn with leaves it out of the figure read; one
    // refused in its other settings keeps it, drawn as a new one.
    if (const Value &stored = info.at(QStringLiteral("plotparm")); stored.isRecord()) {
        try {
            const Record &r = stored.toRecord();
            if (!r.contains(kRange)) throw KeyError(QStringLiteral("'range'"));
            binsOf(r);
            rangeOf(r);
            recordkit::flag(r, kDensity);
            gridparm::checkDrawingKeys(r);
        } catch (const Error &e) {
            throw FormatError(QStringLiteral("%1: 'plotparm': %2").arg(group.path(), errorText(e)));
        }
    }
    loaddrawn(ax, info);
    keep(gridparm::holdNorm(plotparm()));
}

std::shared_ptr<VlmDataArtist> VlmHist2d::clone() const
{
    // The copy draws from the same arrays: nothing is duplicated.
    auto out = std::make_shared<VlmHist2d>(name(), std::vector<double>(), std::vector<double>(), nullptr, plotparm(), longnames_);
    out->xp_ = xp_;
    out->yp_ = yp_;
    return out;
}

} // namespace velmora::vlmfig
