/*
 * Shows x/y points as unjoined markers with an ellipse around them, sized and turned from the
 * covariance of the data. confidenceEllipse works out the geometry, plot() adds both objects to
 * the axes, and paramfetchter reads their look back into a record. line_ and patch_ are set
 * together by plot() and cleared by remove(), so a record can be read or applied only between
 * those two calls. A new record is tried on a scratch ellipse before the drawn one is touched.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/lines.h"
#include "plot/patches.h"

#include <QLoggingCategory>

#include <cmath>

namespace velmora::vlmfig {

namespace {

Q_LOGGING_CATEGORY(ellipselog, "velmora.apps.visualization.vlmfig.artist.vlmellipse")

double number(const Record &r, const QString &key, double lo, double hi)
{
    const Value &v = r.at(key);
    // Booleans are refused by name, so true cannot pass as a width of 1.
    if (!v.isNumber() || v.isBool()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    const double d = v.toDouble();
    // Both bounds are allowed. NaN needs the isfinite test, since it would pass both comparisons.
    if (!std::isfinite(d) || d < lo || d > hi)
        throw ValueError(QStringLiteral("%1 must be a number from %2 to %3, not %4").arg(pyQuote(key)).arg(lo).arg(hi).arg(v.repr()));
    return d;
}

// Serves the scratch ellipse of checkellipseparm and the drawn one alike, so both accept the same
// values.
void setellipseparm(plot::Ellipse &e, const Record &parm)
{
    e.set_linewidth(number(parm, QStringLiteral("linewidth"), 0, 1000));
    e.set_linestyle(parm.at(QStringLiteral("linestyle")));
    e.set_edgecolor(parm.at(QStringLiteral("ec")));
    e.set_facecolor(parm.at(QStringLiteral("fc")));
}

// Throws on the first bad value and changes nothing drawn. "nstd" may be absent, as apply() then
// falls back to 2; when present it must lie in 0 to 100.
void checkellipseparm(const Record &parm)
{
    checkscatterparm(parm);
    plot::Ellipse scratch(plot::Point{0, 0}, 1, 1);
    setellipseparm(scratch, parm);
    plot::to_rgba(parm.at(QStringLiteral("ec")));
    plot::to_rgba(parm.at(QStringLiteral("fc")));
    if (parm.contains(QStringLiteral("nstd"))) number(parm, QStringLiteral("nstd"), 0, 100);
}

} // namespace

// Example: variances a = 5 and c = 2 with covariance b = 2 give mean 3.5 and r 2.5, so big is 6
// and small is 5/6 * 2 - 2/6 * 2 = 1. With nstd 2 the width is 4 * sqrt(6), about 9.8, the height
// 4 and the angle atan2(2, 4), about 26.6 degrees.
ConfidenceEllipse confidenceEllipse(const std::vector<double> &x, const std::vector<double> &y, double nstd)
{
    const size_t n = x.size();
    if (y.size() != n) throw ValueError(QStringLiteral("x and y must have one length"));
    if (n < 2) throw ValueError(QStringLiteral("a confidence ellipse needs at least 2 points, not %1").arg(n));
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
    mx /= double(n), my /= double(n);
    double a = 0, b = 0, c = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        a += dx * dx, b += dx * dy, c += dy * dy;
    }
    // Sample covariance divides by n - 1, which is why a single point is refused above.
    a /= double(n - 1), b /= double(n - 1), c /= double(n - 1);
    // eigenvalues of [[a, b], [b, c]]
    const double mean = (a + c) / 2, r = std::hypot((a - c) / 2, b);
    const double big = mean + r;
    // The smaller one as LAPACK's 2 x 2 solver (NumPy's eigh) forms it, from the larger
    // one without subtracting numbers of its size: mean - r came out 0 for quantities
    // many decades apart (seconds against amperes), and the ellipse was a line.
    const double hi = std::max(a, c), lo = std::min(a, c);
    // Identical points give big = 0, and the test avoids 0 / 0. The clamp keeps a slightly
    // negative rounding result out of the square root.
    const double small = big > 0 ? std::max(0.0, (hi / big) * lo - (b / big) * b) : 0.0;
    // Eigenvector of the larger one: (b, big - a), or an axis when b is 0. With a above c,
    // big - a is the difference of two numbers of a's size: the same direction is taken
    // as (big - c, b), turned half round when b is negative.
    double angle = 0;
    // Both forms leave vy positive, so the angle falls between 0 and 180 degrees. For a = 5, b =
    // -2, c = 2 the vector is (-4, 2), about 153.4 degrees; the half turn does not matter to an
    // ellipse.
    if (b != 0) {
        double vx = b, vy = big - a;
        if (a >= c) vx = b > 0 ? big - c : c - big, vy = b > 0 ? b : -b;
        angle = std::atan2(vy, vx) * 180 / M_PI;
    } else {
        angle = a >= c ? 0 : 90;
    }
    // Width and height are full axes, hence the factor 2, and the width always belongs to the
    // larger eigenvalue, which the angle describes.
    return {mx, my, 2 * nstd * std::sqrt(big), 2 * nstd * std::sqrt(small), angle};
}

VlmEllipse::VlmEllipse(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::nullopt)
{
}

VlmEllipse::~VlmEllipse() = default;

// A record alone holds no points, so this route is closed; plot() does the drawing.
plot::Artist *VlmEllipse::draw(const Record &) { throw TypeError(QStringLiteral("an ellipse element is drawn from its data")); }

void VlmEllipse::create()
{
    plot();
    ax_->set_xlabel(axisLabel(longnames_.value(0), units_.value(0)));
    ax_->set_ylabel(axisLabel(longnames_.value(1), units_.value(1)));
    // Must follow plot(), because the record is read from the drawn objects. "nstd" cannot be read
    // from them and is added by hand, with the value plot() uses when no record is held.
    parm_ = paramfetchter();
    parm_->insert(QStringLiteral("nstd"), 2.0);
}

// Takes only "nstd" from the held record; the other settings start at the defaults below and are
// applied afterwards by parmsetter. It does not take off an earlier drawing.
void VlmEllipse::plot()
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    // A held "nstd" that is no number (a stored record that was refused) draws the
    // ellipse as a new one is, at 2.
    const Value held = parm_ ? parm_->value(QStringLiteral("nstd"), 2.0) : Value(2.0);
    const double nstd = held.isNumber() && std::isfinite(held.toDouble()) ? held.toDouble() : 2.0;
    const ConfidenceEllipse e = confidenceEllipse(data_->x, data_->y, nstd);
    plot::Line2D *line = ax_->plot(data_->x, data_->y, QString(), Record{{QStringLiteral("picker"), true}});
    line->set_linestyle(QStringLiteral("none"));
    line->set_marker(QStringLiteral("o"));
    line->set_label(name_);
    auto patch = std::make_unique<plot::Ellipse>(plot::Point{e.cx, e.cy}, e.width, e.height, e.angle);
    patch->set_facecolor(QStringLiteral("none"));
    // The outline takes the colour the axes gave the markers, so the two read as one element.
    patch->set_edgecolor(line->get_color());
    // The axes own the patch from here on; patch_ only points to it.
    patch_ = static_cast<plot::Ellipse *>(ax_->add_patch(std::move(patch)));
    line_ = line;
}

Record VlmEllipse::paramfetchter() const
{
    if (!line_ || !patch_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    Record r = getscatterparm(*line_);
    r.insert(QStringLiteral("linewidth"), patch_->get_linewidth());
    r.insert(QStringLiteral("linestyle"), patch_->get_linestyle());
    r.insert(QStringLiteral("ec"), plot::to_hex(patch_->get_edgecolor(), true));
    r.insert(QStringLiteral("fc"), plot::to_hex(patch_->get_facecolor(), true));
    return r;
}

// Expects a drawn element and a record that passed checkellipseparm. Centre and angle depend on
// the data alone, so only the size is set: going from nstd 2 to 3 stretches both axes by 1.5.
void VlmEllipse::apply(const Record &parm)
{
    setscatterparm(*line_, parm);
    setellipseparm(*patch_, parm);
    const ConfidenceEllipse e = confidenceEllipse(data_->x, data_->y, parm.value(QStringLiteral("nstd"), 2.0).toDouble());
    patch_->set_width(e.width);
    patch_->set_height(e.height);
}

bool VlmEllipse::parmsetter(const Record &newparm)
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    try {
        // Checking comes before apply(), so a refused value leaves the drawn objects as they were,
        // and parm_ is replaced only once both have succeeded.
        checkellipseparm(newparm);
        apply(newparm);
    } catch (const Error &e) {
        logging::printLine(errorText(e));
        qCCritical(ellipselog).noquote() << "newparm has error, return old parm";
        refusal_ = errorText(e);
        return false;
    }
    parm_ = newparm;
    if (plot::Figure *f = ax_->get_figure()) f->draw_idle();
    return true;
}

// Clearing the pointers makes a second call harmless and makes parmsetter throw until the element
// is plotted again.
void VlmEllipse::remove()
{
    if (patch_ && patch_->has_remove_method()) patch_->remove();
    if (line_ && line_->has_remove_method()) line_->remove();
    patch_ = nullptr;
    line_ = nullptr;
}

// The null test matters after remove(), when a null argument would equal both cleared pointers.
bool VlmEllipse::drew(const plot::Artist *a) const { return a && (a == line_ || a == patch_); }

void VlmEllipse::save(h5::File &, const h5::Group &group) const
{
    const QString axname = axobname();
    if (axname.isEmpty()) throw ValueError(QStringLiteral("the element %1 lies on no named axes").arg(pyQuote(name_)));
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    // Always writes two entries per list, blank where one is lacking, because load() takes only
    // lists of exactly two.
    saveXY(group, axname,
           Record{{QStringLiteral("longnames"), List{longnames_.value(0), longnames_.value(1)}},
                  {QStringLiteral("units"), List{units_.value(0), units_.value(1)}}});
}

void VlmEllipse::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadXY(ax, group);
    for (const auto &[key, into] : {std::pair{QStringLiteral("longnames"), &longnames_}, std::pair{QStringLiteral("units"), &units_}}) {
        const Value v = info.value(key);
        // Any other shape leaves the names or units the element already has.
        if (v.isList() && v.toList().size() == 2) *into = QStringList{v.toList()[0].asString(), v.toList()[1].asString()};
    }
    const Record parm = info.at(QStringLiteral("plotparm")).toRecord();
    parm_ = parm;   // plot() draws the ellipse at its "nstd"
    plot();
    takestored(parm, ellipselog(), checkellipseparm, [this](const Record &r) { return parmsetter(r); });
}

VlmArtistPtr VlmEllipse::copy(plot::Axes *ax) const
{
    auto out = std::make_shared<VlmEllipse>(name_, data_, ax, longnames_, units_);
    // Set before plot() so that the copy's ellipse is drawn at the held "nstd".
    out->parm_ = parm_;
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmEllipse::detach() const
{
    // Without axes the result cannot be plotted, as plot() throws until it is given some.
    auto out = std::make_shared<VlmEllipse>(name_, data_, nullptr, longnames_, units_);
    keepheld(*out);
    return out;
}

} // namespace velmora::vlmfig
