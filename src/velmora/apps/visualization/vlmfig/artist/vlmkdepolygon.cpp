#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/font.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmkdepolygon")

namespace velmora::vlmfig {

using namespace recordkit;

namespace {

const Record kDefaults{{QStringLiteral("num"), 200}, {QStringLiteral("bw_method"), QStringLiteral("scott")}, {QStringLiteral("alpha"), 0.5}};

int pointCount(const Record &parm, int fallback)
{
    if (!parm.contains(QStringLiteral("num"))) return fallback;
    const Value &v = parm.at(QStringLiteral("num"));
    // One point is a curve of one row at the column's smallest value; no point at all
    // has nothing to fill, and more than a million points only make drawing crawl.
    if (!v.isNumber() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < 1 || v.toDouble() > 1e6)
        throw ValueError(QStringLiteral("'num' must be a whole number from 1 to 1000000, not %1").arg(v.repr()));
    return int(v.toDouble());
}

} // namespace

VlmKDEPolygons::VlmKDEPolygons(QString name, plot::Axes *ax, Columns z, QStringList longnames, QStringList units,
                               Record plotparm)
    : VlmDataArtist(std::move(name), ax, plotparm.empty() ? kDefaults : std::move(plotparm)), z_(std::move(z)),
      names_(std::move(longnames)), units_(std::move(units))
{
}

const QLoggingCategory &VlmKDEPolygons::log() const { return logger(); }

Columns VlmKDEPolygons::estimate(int num, const Value &bw) const
{
    // Every value of a column is taken: a column that holds a missing or infinite value
    // has no estimate, as scipy's gaussian_kde has none, and the figure is not drawn.
    Columns out(2 * z_.size());
    enum Fault : char { none, gap, flat, spread };
    std::vector<char> failed(z_.size(), none);
    diststats::parallelFor(z_.size(), [&](size_t i) {
        const std::vector<double> &v = z_[i];
        for (double x : v)
            if (!std::isfinite(x)) {
                failed[i] = gap;
                return;
            }
        const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
        if (v.empty() || *mn == *mx) {
            failed[i] = flat;
            return;
        }
        try {
            const diststats::Kde1d kde(v, bw);
            out[2 * i] = diststats::linspace(*mn, *mx, size_t(num));
            out[2 * i + 1] = kde.evaluate(out[2 * i]);
        } catch (const diststats::SpreadError &) {
            // Said of the column by name, where the estimator's text called the values equal.
            failed[i] = spread;
        }
    });
    for (size_t i = 0; i < failed.size(); ++i) {
        const QString column = names_.value(int(i), QString::number(i + 1));
        if (failed[i] == gap)
            throw ValueError(QCoreApplication::translate("VlmKDEPolygons", "The column \"%1\" holds missing or infinite values: it has no density.")
                                 .arg(column));
        if (failed[i] == spread)
            throw ValueError(QCoreApplication::translate("VlmKDEPolygons", "The values of the column \"%1\" are spread too far or too little for a density to be worked out.")
                                 .arg(column));
        if (failed[i] == flat)
            throw ValueError(QCoreApplication::translate("VlmKDEPolygons", "The column \"%1\" has no density: it needs at least two different values.")
                                 .arg(column));
    }
    return out;
}

std::vector<plot::Artist *> VlmKDEPolygons::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty()) throw ValueError(QStringLiteral("%1: the element has no columns to draw").arg(name()));
    if (size_t(names_.size()) < z_.size())
        throw ValueError(QStringLiteral("%1: %2 long names for %3 columns").arg(name()).arg(names_.size()).arg(z_.size()));
    const bool styled = parm.contains(QStringLiteral("fc"));
    // A first drawing labels the curves with the columns' names, which the record read
    // back keeps: a name in math text the parser cannot read ("$x^$") was drawn, but
    // the figure read back lost its curves and every record applied was refused.
    if (!styled)
        for (size_t i = 0; i < z_.size(); ++i) {
            const QString &label = names_[int(i)];
            if (!plot::is_math_text(label)) continue;
            try {
                (void)plot::layout_math(label, plot::FontProperties(), plot::RcParams::defaults(), 72);
            } catch (const Error &e) {
                throw ValueError(QCoreApplication::translate("VlmKDEPolygons", "The column \"%1\" cannot label its density curve: %2")
                                     .arg(label, e.message()));
            }
        }
    const int num = pointCount(parm, num_ ? num_ : 200);
    const Value bw = parm.value(QStringLiteral("bw_method"), bw_.isEmpty() ? Value(QStringLiteral("scott")) : Value(bw_));
    if (!bw.isText() || (bw.toString() != u"scott" && bw.toString() != u"silverman"))
        throw ValueError(QStringLiteral("'bw_method' must be 'scott' or 'silverman', not %1").arg(bw.repr()));
    // Another number of points or another bandwidth rule asks for a new estimate: the
    // curves drawn are always those of the rule the record names.
    const bool fresh = kde_.empty() || num != num_ || bw.toString() != bw_;
    const Columns kde = fresh ? estimate(num, bw) : kde_;
    const double alpha = parm.contains(QStringLiteral("alpha")) ? number(parm, QStringLiteral("alpha")) : 0.5;
    if (alpha < 0 || alpha > 1) throw ValueError(QStringLiteral("'alpha' must be a number from 0 to 1"));
    const size_t n = z_.size();
    List fc, ec;
    QStringList labels;
    double width = 0;
    if (styled) {
        fc = colors(parm, QStringLiteral("fc"), n);
        ec = colors(parm, QStringLiteral("ec"), n);
        labels = texts(parm, QStringLiteral("label"), n);
        for (const QString &l : labels) checkLabelText(l);   // drawn in the legend
        width = size(parm, QStringLiteral("edgewidth"));
    }
    std::vector<plot::PolyCollection *> polygons;
    for (size_t i = 0; i < n; ++i) {
        Record kw{{QStringLiteral("alpha"), alpha}};
        if (styled) kw.insert(QStringLiteral("facecolor"), fc[i]);
        plot::PolyCollection *p = ax_->fill_between(kde[2 * i], kde[2 * i + 1], 0.0, kw);
        p->set_label(names_[int(i)]);
        polygons.push_back(p);
    }
    // A new curve has no outline of its own: the record read back names its face colour
    // as "ec", and that outline is drawn once a record is applied. A record that is no
    // more than what these fresh curves read back leaves them without it, as first drawn:
    // outlined, a reopened or copied figure drew every curve half a line wider.
    if (styled && !(parm == readback(polygons, bw.toString(), num, alpha)))
        for (size_t i = 0; i < n; ++i) {
            plot::PolyCollection *p = polygons[i];
            p->set_label(labels[int(i)]);
            p->set_alpha(alpha);
            p->set_linewidths({width});
            p->set_edgecolor(ec[i]);
        }
    if (fresh) {
        kde_ = kde;
        num_ = num;
        bw_ = bw.toString();
    }
    polygons_ = polygons;
    return std::vector<plot::Artist *>(polygons.begin(), polygons.end());
}

void VlmKDEPolygons::create()
{
    plot();
    // The axis names in the interface's language.
    ax_->set_xlabel(QCoreApplication::translate("VlmKDEPolygons", "values"));
    ax_->set_ylabel(QCoreApplication::translate("VlmKDEPolygons", "Density"));
    keep(paramfetchter());
}

Record VlmKDEPolygons::paramfetchter() const
{
    if (polygons_.empty()) throw ValueError(QStringLiteral("%1: the element is not drawn").arg(name()));
    double alpha = 0.5;
    const std::vector<plot::Rgba> faces = polygons_.back()->get_facecolors();
    if (!faces.empty()) alpha = faces.front().a;
    return readback(polygons_, bw_, num_, plotparm().value(QStringLiteral("alpha"), alpha));
}

Record VlmKDEPolygons::readback(const std::vector<plot::PolyCollection *> &polygons, const QString &bw, int num,
                                const Value &alpha)
{
    List fc, ec, labels;
    for (plot::PolyCollection *p : polygons) {
        labels.push_back(p->get_label());
        const std::vector<plot::Rgba> faces = p->get_facecolors();
        const QString face = faces.empty() ? QStringLiteral("#00000000") : plot::to_hex(faces.front(), true);
        fc.push_back(face);
        const std::vector<plot::Rgba> edges = p->get_edgecolors();
        ec.push_back(edges.empty() ? face : plot::to_hex(edges.front(), true));
    }
    const std::vector<double> widths = polygons.back()->get_linewidths();
    return Record{{QStringLiteral("fc"), fc},
                  {QStringLiteral("ec"), ec},
                  {QStringLiteral("label"), labels},
                  {QStringLiteral("edgewidth"), widths.empty() ? 0.0 : widths.front()},
                  {QStringLiteral("bw_method"), bw},
                  {QStringLiteral("num"), num},
                  {QStringLiteral("alpha"), alpha}};
}

void VlmKDEPolygons::save(h5::File &, const h5::Group &group) const
{
    // "kdebw": the rule the stored curves were estimated with.
    writeColumns(group, QStringLiteral("zdata"), z_);
    writeColumns(group, QStringLiteral("kdedata"), kde_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("longnames"), QStringLiteral("units"), QStringLiteral("kdebw")},
             Record{{QStringLiteral("longnames"), names_}, {QStringLiteral("units"), units_}, {QStringLiteral("kdebw"), bw_}});
}

void VlmKDEPolygons::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    Columns z = readColumns(group, QStringLiteral("zdata"));
    // The file pads shorter columns with missing values to the longest. A curve's column
    // holds none of its own (such a column has no density and is refused), so they go
    // again here: kept, they refused every new estimate of the figure read back.
    for (std::vector<double> &c : z)
        while (!c.empty() && std::isnan(c.back())) c.pop_back();
    Columns kde = readColumns(group, QStringLiteral("kdedata"));
    if (kde.size() != 2 * z.size() || kde.empty() || kde.front().empty())
        throw FormatError(QStringLiteral("%1: the stored estimate does not fit the data").arg(group.path()));
    if (!info.at(QStringLiteral("plotparm")).isRecord())
        throw FormatError(QStringLiteral("%1: 'plotparm' is no record: %2").arg(group.path(), info.at(QStringLiteral("plotparm")).repr()));
    const Record parm = info.at(QStringLiteral("plotparm")).toRecord();
    z_ = std::move(z);
    kde_ = std::move(kde);
    num_ = int(kde_.front().size());
    // Files written before the rule of the curves was kept may hold curves of another
    // rule than their record names: those are estimated again from the stored data.
    bw_ = info.value(QStringLiteral("kdebw")).asString();
    names_ = info.value(QStringLiteral("longnames")).asStringList();
    units_ = info.value(QStringLiteral("units")).asStringList();
    // The stored record names its number of points: curves of the record's rule are drawn as they are.
    Record drawn = info;
    Record p = parm;
    p.insert(QStringLiteral("num"), num_);
    drawn.insert(QStringLiteral("plotparm"), p);
    loaddrawn(ax, drawn);
    keep(parm);
}

std::shared_ptr<VlmDataArtist> VlmKDEPolygons::clone() const
{
    auto out = std::make_shared<VlmKDEPolygons>(name(), nullptr, z_, names_, units_, plotparm());
    out->kde_ = kde_;
    out->num_ = num_;
    out->bw_ = bw_;
    return out;
}

std::shared_ptr<VlmKDEPolygons> VlmKDEPolygons::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::static_pointer_cast<VlmKDEPolygons>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
