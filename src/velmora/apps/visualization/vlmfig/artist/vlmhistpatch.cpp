#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/patches.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmhistpatch")

namespace velmora::vlmfig {

VlmHistPatch::VlmHistPatch(QString name, std::vector<double> y, plot::Axes *ax, QString longname, QString unit,
                           Record plotparm, QString orientation, QString initcolor, std::optional<std::vector<double>> weight)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), y_(std::move(y)), weight_(std::move(weight)),
      longname_(std::move(longname)), unit_(std::move(unit)), orientation_(std::move(orientation)),
      initcolor_(initcolor.isEmpty() ? QStringLiteral("#1f77b4ff") : std::move(initcolor))
{
}

const QLoggingCategory &VlmHistPatch::log() const { return logger(); }

std::optional<std::vector<double>> VlmHistPatch::weightdata() const
{
    if (!weight_) return std::nullopt;
    std::vector<double> out(weight_->size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::fabs((*weight_)[i]);
    return out;
}

QString VlmHistPatch::ylabel() const { return unit_.isEmpty() ? longname_ : QStringLiteral("%1/%2").arg(longname_, unit_); }

Record VlmHistPatch::firstrecord() const
{
    return Record{{QStringLiteral("bins"), weight_ ? Value(100) : Value(QStringLiteral("sqrt"))},
                  {QStringLiteral("density"), true},
                  {QStringLiteral("histtype"), QStringLiteral("barstacked")},
                  {QStringLiteral("facecolor"), initcolor_},
                  {QStringLiteral("edgecolor"), initcolor_},
                  {QStringLiteral("linewidth"), 0.2},
                  {QStringLiteral("rwidth"), 1},
                  {QStringLiteral("orientation"), orientation_},
                  {QStringLiteral("hatch"), Value()},
                  {QStringLiteral("label"), name()}};
}

Record VlmHistPatch::withRange(Record parm) const
{
    if (!parm.contains(QStringLiteral("range")) && bins_.size() >= 2)
        parm.insert(QStringLiteral("range"), List{bins_.front(), bins_.back()});
    return parm;
}

size_t VlmHistPatch::countable(const std::vector<double> &y, const std::vector<double> *weights, const QString &name)
{
    // Counted over stretches on all cores for long columns (10^8 values took 70 ms on one).
    constexpr size_t kParts = 64;
    const size_t step = (y.size() + kParts - 1) / kParts;
    std::vector<size_t> part(kParts, 0);
    diststats::parallelFor(
        kParts,
        [&](size_t p) {
            size_t n = 0;
            for (size_t i = p * step; i < std::min(y.size(), (p + 1) * step); ++i)
                n += std::isfinite(y[i]) && (!weights || (i < weights->size() && std::isfinite((*weights)[i]))) ? 1 : 0;
            part[p] = n;
        },
        diststats::threadsFor(y.size()));
    size_t kept = 0;
    for (size_t n : part) kept += n;
    // A column of no values draws an empty histogram (its bins laid over 0 to 1), as the
    // plotting library draws one: a summary of no events showed no figure at all. Values
    // that are all missing or infinite leave no range to lay the bins over.
    if (kept == 0 && !y.empty())
        throw ValueError(QCoreApplication::translate("PlotBuilder", "The column \"%1\" has no values to count.").arg(name));
    return kept;
}

void VlmHistPatch::prepare() const
{
    if (prepared_) return;
    if (weight_ && weight_->size() != y_.size())
        throw ValueError(QCoreApplication::translate("VlmHistPatch", "The weights of \"%1\" are %2 values for %3 values.")
                             .arg(longname_)
                             .arg(weight_->size())
                             .arg(y_.size()));
    finite_.clear();
    finiteWeight_.clear();
    const size_t kept = countable(y_, weight_ ? &*weight_ : nullptr, longname_);
    // A column of finite values is counted as it is; only one with gaps is copied.
    if (kept != y_.size() || weight_) {
        finite_.reserve(kept);
        for (size_t i = 0; i < y_.size(); ++i) {
            const double w = weight_ ? std::fabs((*weight_)[i]) : 1.0;
            if (!std::isfinite(y_[i]) || !std::isfinite(w)) continue;
            finite_.push_back(y_[i]);
            if (weight_) finiteWeight_.push_back(w);
        }
    }
    if (kept != y_.size())
        qCInfo(logger).noquote() << QStringLiteral("%1 of the %2 values of the column \"%3\" are missing or infinite and were left out")
                                        .arg(y_.size() - kept)
                                        .arg(y_.size())
                                        .arg(longname_);
    copied_ = kept != y_.size() || weight_;
    prepared_ = true;
}

std::vector<plot::Artist *> VlmHistPatch::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    prepare();
    const Record parm = given.empty() ? firstrecord() : given;
    const std::vector<double> *w = weight_ ? &finiteWeight_ : nullptr;
    const std::vector<double> &values = copied_ ? finite_ : y_;
    std::optional<std::pair<double, double>> range;
    if (parm.contains(QStringLiteral("range")) && !parm.at(QStringLiteral("range")).isNull()) {
        const std::vector<double> r = recordkit::numbers(parm, QStringLiteral("range"), 2);
        range = std::make_pair(r[0], r[1]);
    }
    // NumPy's bins and counts, computed here; the engine draws them from one weighted
    // value per bin, so its heights (and densities) are the same.
    const std::vector<double> edges = diststats::binEdges(values, parm.value(QStringLiteral("bins"), 10), range, w != nullptr);
    const std::vector<double> counts = diststats::binCounts(values, edges, w);
    std::vector<double> centres(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
        const double width = edges[k + 1] - edges[k];
        // Halves first where a bin is wider than the largest double.
        centres[k] = std::isfinite(width) ? edges[k] + width / 2 : edges[k] / 2 + edges[k + 1] / 2;
    }
    Record kw;
    for (const auto &[key, v] : parm)
        if (key != u"bins" && key != u"range" && key != u"weights" && !v.isNull()) kw.insert(key, v);
    if (kw.contains(QStringLiteral("linewidth"))) recordkit::size(kw, QStringLiteral("linewidth"));
    // A bar width or a fill pattern of another kind (a text width, a numeric pattern, as a
    // hand-edited figure file may carry) is refused, as the plotting library refuses it:
    // the width read as 0 drew the bars invisible and the record was taken as applied.
    if (kw.contains(QStringLiteral("rwidth"))) recordkit::number(kw, QStringLiteral("rwidth"));
    if (kw.contains(QStringLiteral("hatch"))) recordkit::text(kw, QStringLiteral("hatch"));
    if (kw.contains(QStringLiteral("label"))) checkLabelText(recordkit::text(kw, QStringLiteral("label")));   // drawn in the legend
    if (!kw.contains(QStringLiteral("color")) && kw.contains(QStringLiteral("facecolor")))
        kw.insert(QStringLiteral("color"), recordkit::color(kw, QStringLiteral("facecolor")));
    kw.insert(QStringLiteral("weights"), counts);
    plot::HistResult r = ax_->hist(centres, edges, kw);
    bins_ = r.bins;
    heights_ = r.n.empty() ? std::vector<double>{} : r.n.front();
    std::vector<plot::Artist *> out;
    for (const auto &set : r.patches)
        for (plot::Patch *p : set) out.push_back(p);
    return out;
}

bool VlmHistPatch::aloneOnAxes() const
{
    for (plot::Patch *p : ax_->get_patches())
        if (!drew(p)) return false;
    for (plot::Line2D *l : ax_->get_lines())
        if (!drew(l)) return false;
    for (plot::Collection *c : ax_->get_collections())
        if (!drew(c)) return false;
    return true;
}

namespace {
QString acrossLabel(const Record &parm)
{
    return parm.value(QStringLiteral("density")).truthy() ? QStringLiteral("Density") : QStringLiteral("Counts");
}
} // namespace

void VlmHistPatch::setPlotparm(const Record &parm)
{
    if (recordkit::same(Value(parm), Value(plotparm()))) return;   // nothing differs: nothing is drawn again
    const QString before = acrossLabel(plotparm());
    const bool wasHorizontal = plotparm().value(QStringLiteral("orientation")).asString() == u"horizontal";
    VlmDataArtist::setPlotparm(parm);
    if (!parm.contains(QStringLiteral("range"))) keep(withRange(parm));
    // The limits that follow the data (not set by the user) span the bars drawn now:
    // the data limits are measured again, so the bars taken away bound nothing (ticked
    // from counts back to densities, the bars kept the counts' limits, squashed).
    if (ax_ && (ax_->get_autoscalex_on() || ax_->get_autoscaley_on())) {
        ax_->relim();
        ax_->autoscale_view();
    }
    // The value axis names what the bars show, "Density" or "Counts", as long as it
    // still holds the name the element gave it (a label of the user's own stays).
    const QString after = acrossLabel(parm);
    const bool horizontal = parm.value(QStringLiteral("orientation")).asString() == u"horizontal";
    bool turned = false;
    if (ax_ && horizontal != wasHorizontal) {
        // Bars turned the other way: the names the element gave the two axes go with
        // them (left, horizontal bars stood along an axis named "Density" and measured
        // along one named after the column). Names of the user's own stay.
        const QString along = wasHorizontal ? ax_->get_ylabel() : ax_->get_xlabel();
        const QString across = wasHorizontal ? ax_->get_xlabel() : ax_->get_ylabel();
        // Read back from a figure file, the element no longer knows its column's name
        // (the file keeps none): the name along the bins goes with them while the value
        // axis holds the element's own "Density" or "Counts" and nothing else is drawn
        // on the axes (it stayed, and turned bars stood along the value axis's name).
        if ((along == ylabel() || (!namesKnown_ && aloneOnAxes())) && across == before) {
            ax_->set_xlabel(horizontal ? after : along);
            ax_->set_ylabel(horizontal ? along : after);
            turned = true;
        }
    }
    if (ax_ && !turned && after != before) {
        if (horizontal && ax_->get_xlabel() == before) ax_->set_xlabel(after);
        if (!horizontal && ax_->get_ylabel() == before) ax_->set_ylabel(after);
    }
}

void VlmHistPatch::create()
{
    if (plotparm().empty()) keep(firstrecord());
    plot();
    keep(withRange(plotparm()));
    const QString across = acrossLabel(plotparm());
    if (plotparm().value(QStringLiteral("orientation")).asString() == u"horizontal") {
        ax_->set_ylabel(ylabel());
        ax_->set_xlabel(across);
    } else {
        ax_->set_xlabel(ylabel());
        ax_->set_ylabel(across);
    }
}

std::optional<std::vector<FitColumn>> VlmHistPatch::fitobjdata() const
{
    const QString type = plotparm().value(QStringLiteral("histtype")).asString();
    if (type == u"step" || type == u"stepfilled" || bins_.size() < 2) return std::nullopt;
    // The bins are handed on as their centres, the bar's middle for vertical bars of the
    // default alignment. Horizontal bars start at the axis, and bars aligned "left" or
    // "right" (a record may carry align) are shifted from their bin: a bar's x plus half
    // its width would not place them on their bins there.
    auto centres = std::make_shared<std::vector<double>>(heights_.size());
    for (size_t k = 0; k < heights_.size(); ++k) (*centres)[k] = (bins_[k] + bins_[k + 1]) / 2;
    return std::vector<FitColumn>{{QStringLiteral("bins"), centres},
                                  {QStringLiteral("density"), std::make_shared<std::vector<double>>(heights_)}};
}

void VlmHistPatch::save(h5::File &, const h5::Group &group) const
{
    writeArray(group, QStringLiteral("ydata"), y_);
    if (weight_) writeArray(group, QStringLiteral("weightdata"), *weightdata());
    else if (group.exists(QStringLiteral("weightdata"))) group.remove(QStringLiteral("weightdata"));
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("initcolor")}, Record{{QStringLiteral("initcolor"), initcolor_}});
}

void VlmHistPatch::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    std::vector<double> y = readArray(group, QStringLiteral("ydata"));
    std::optional<std::vector<double>> w;
    if (group.exists(QStringLiteral("weightdata"))) w = readArray(group, QStringLiteral("weightdata"));
    // The long names, as the figures of an earlier build kept them beside the record.
    QStringList names = info.value(QStringLiteral("longnames")).asStringList();
    if (names.isEmpty()) names = readNames(group, QStringLiteral("longnames"));
    y_ = std::move(y);
    weight_ = std::move(w);
    prepared_ = false;
    initcolor_ = info.value(QStringLiteral("initcolor"), initcolor_).asString();
    longname_ = names.value(0, QStringLiteral("Y"));
    unit_ = names.value(1);
    namesKnown_ = !names.isEmpty();
    // A stored record that is none draws the histogram of a new one; one the histogram
    // cannot draw leaves it out of the figure read (keepsRefusedRecord).
    if (info.at(QStringLiteral("plotparm")).isNull()) {
        Record fresh = info;
        fresh.insert(QStringLiteral("plotparm"), Record());
        setName(info.at(QStringLiteral("name")).toString());   // the new record's label
        loaddrawn(ax, fresh);
        keep(withRange(firstrecord()));
        return;
    }
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmHistPatch::clone() const
{
    auto out = std::make_shared<VlmHistPatch>(name(), y_, nullptr, longname_, unit_, plotparm(), orientation_, initcolor_, weight_);
    out->namesKnown_ = namesKnown_;
    return out;
}

std::shared_ptr<VlmHistPatch> VlmHistPatch::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::static_pointer_cast<VlmHistPatch>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
