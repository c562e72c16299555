#include "velmora/apps/visualization/vlmfig/artist/vlmline3d.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes3d.h"
#include "plot/figure.h"

#include <QLoggingCategory>

namespace velmora::vlmfig {

namespace {
Q_LOGGING_CATEGORY(line3dlog, "velmora.apps.visualization.vlmfig.artist.vlmline3d")
} // namespace

XYZDataPtr makeXYZData(std::vector<double> x, std::vector<double> y, std::vector<double> z)
{
    // The columns are moved into the block, not copied again. Their lengths are not compared here;
    // xyzdata() does that.
    return std::make_shared<const XYZData>(XYZData{std::move(x), std::move(y), std::move(z)});
}

// Construction draws nothing: line_ stays null until plot() runs, and a null data or ax is
// accepted until something needs it.
VlmPoints3d::VlmPoints3d(QString name, XYZDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                         std::optional<Record> plotparm)
    : VlmRecordArtist(std::move(name), ax, std::move(longnames), std::move(units), std::move(plotparm), true),
      data_(std::move(data))
{
}

VlmPoints3d::~VlmPoints3d() = default;

plot::Artist *VlmPoints3d::draw(const Record &)
{
    // A record holds style but no points, so this inherited entry point refuses and plot() does
    // the drawing.
    throw TypeError(QStringLiteral("a 3-D point element is drawn from its data"));
}

plot::Axes3D *VlmPoints3d::axes3d() const
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    // Axes of another type give a null pointer here, so they end in a TypeError, while absent axes
    // end in the ValueError above.
    auto *a3 = dynamic_cast<plot::Axes3D *>(ax_);
    if (!a3) throw TypeError(QStringLiteral("the element %1 needs 3-D axes").arg(pyQuote(name_)));
    return a3;
}

const std::vector<double> &VlmPoints3d::xdata() const
{
    // make() builds elements with null data, so each column getter tests for it. The returned
    // reference points into data_ and must not be kept across load(), which replaces that block.
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    return data_->x;
}

const std::vector<double> &VlmPoints3d::ydata() const
{
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    return data_->y;
}

const std::vector<double> &VlmPoints3d::zdata() const
{
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    return data_->z;
}

std::vector<std::array<double, 3>> VlmPoints3d::xyzdata() const
{
    const std::vector<double> &x = xdata(), &y = ydata(), &z = zdata();
    // Sizes 3, 3 and 2 throw; three empty columns pass and give an empty result. With x = {1, 2},
    // y = {3, 4}, z = {5, 6} the rows are {1, 3, 5} and {2, 4, 6}.
    if (x.size() != y.size() || x.size() != z.size())
        throw ValueError(QStringLiteral("all the input array dimensions must match, but have %1, %2 and %3 points")
                             .arg(x.size())
                             .arg(y.size())
                             .arg(z.size()));
    std::vector<std::array<double, 3>> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = {x[i], y[i], z[i]};
    return out;
}

void VlmPoints3d::create()
{
    // Drawing comes first: if it throws, the axis labels are untouched, and paramfetchter() below
    // needs the line it leaves in line_.
    plot();
    plot::Axes3D *a3 = axes3d();
    a3->set_xlabel(xlabel());
    a3->set_ylabel(ylabel());
    a3->set_zlabel(zlabel());
    parm_ = paramfetchter();
}

void VlmPoints3d::plot()
{
    // Unsuitable axes, missing data and unequal columns all throw before plot3D is called, so a
    // refused element leaves the axes and line_ as they were.
    plot::Axes3D *a3 = axes3d();
    xyzdata();   // refuses columns of unequal length before anything is drawn
    // The three arrays alone: the line takes the axes' current style.
    plot::Line3D *line = a3->plot3D(xdata(), ydata(), zdata(), QString(), Record());
    firststyle(*line);
    line->set_label(name_);
    line_ = line;
}

Record VlmPoints3d::paramfetchter() const
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return readstyle(*line_);
}

bool VlmPoints3d::parmsetter(const Record &newparm)
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return checkedrestyle(
        newparm, log(), [this](const Record &r) { checkstyle(r); }, [this](const Record &r) { applystyle(*line_, r); },
        [this] {
            // plot() overwrites line_, so the earlier line is remembered here. It is removed last:
            // if drawing or styling throws, it is still on the axes. parm_ is dereferenced, so a
            // record must be held by then.
            plot::Line3D *old = line_;
            plot();
            applystyle(*line_, *parm_);
            if (old->has_remove_method()) old->remove();
        });
}

void VlmPoints3d::remove()
{
    // line_ is cleared even when the line offers no remove method, so a second call does nothing.
    // data_ and parm_ stay, and plot() can draw the element again.
    if (line_ && line_->has_remove_method()) line_->remove();
    line_ = nullptr;
}

// The null test matters because an undrawn element has a null line_ and would otherwise claim a
// null artist.
bool VlmPoints3d::drew(const plot::Artist *a) const { return a && a == line_; }

void VlmPoints3d::save(h5::File &, const h5::Group &group) const
{
    const QString axname = axobname();
    if (axname.isEmpty()) throw ValueError(QStringLiteral("the element %1 lies on no named axes").arg(pyQuote(name_)));
    xyzdata();   // nothing is written for columns of unequal length
    // The column order is the contract with load(), which takes columns 0, 1 and 2 as x, y and z.
    writecolumns(group, QStringLiteral("xyzdata"), {&xdata(), &ydata(), &zdata()});
    const Record info{{QStringLiteral("objtype"), artisttype()},
                      {QStringLiteral("name"), name_},
                      {QStringLiteral("plotparm"), parm_ ? Value(*parm_) : Value()},
                      {QStringLiteral("axobname"), axname}};
    group.attrs().writeJson(QStringLiteral("artistinfo"), info);
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmPoints3d::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    // Everything is read before anything is drawn.
    const Record info = readartistinfo(group);
    const Value parm = info.value(QStringLiteral("plotparm"));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(group.path()));
    std::vector<std::vector<double>> cols = readcolumns(group, QStringLiteral("xyzdata"), 3);
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : nullptr;
    name_ = info.at(QStringLiteral("name")).toString();
    data_ = makeXYZData(std::move(cols[0]), std::move(cols[1]), std::move(cols[2]));
    // parmsetter() throws without a drawn line, so the points are drawn before the stored style is
    // applied.
    plot();
    // A stored style the points cannot take leaves them out of the figure read: the
    // element read back has no former style to fall back on.
    QString why;
    try {
        if (!parmsetter(parm.toRecord())) why = QStringLiteral("the stored settings cannot be drawn");
    } catch (const Error &e) {
        why = errorText(e);
    }
    // Both kinds of failure, a false result and a thrown Error, arrive here as a text in why. The
    // line just drawn is taken off before throwing, so a refused group leaves nothing on the axes.
    if (!why.isEmpty()) {
        remove();
        throw FormatError(QStringLiteral("%1: %2").arg(name_, why));
    }
}

VlmArtistPtr VlmPoints3d::copy(plot::Axes *ax) const { return copy(QStringLiteral("line0"), ax); }

VlmArtistPtr VlmPoints3d::copy(const QString &name, plot::Axes *ax) const
{
    // The copy gets the default long names and no units, unlike detach(), which passes on its own.
    // make() leaves the data null, so data_ has to be assigned before plot(), which throws without
    // it.
    std::shared_ptr<VlmPoints3d> out = make(name, ax, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                                            {QString(), QString(), QString()}, std::nullopt);
    out->data_ = data_;
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmPoints3d::detach() const
{
    // Without axes the result stays undrawn, and plot() on it would throw. It shares the points
    // and carries the names, units and held record.
    std::shared_ptr<VlmPoints3d> out = make(name_, nullptr, longnames_, units_, parm_);
    out->data_ = data_;
    keepheld(*out);
    return out;
}

// ---- VlmLine3d ------------------------------------------------------------------------

VlmLine3d::VlmLine3d(QString name, XYZDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                     std::optional<Record> plotparm)
    : VlmPoints3d(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm))
{
}

std::shared_ptr<VlmPoints3d> VlmLine3d::make(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                             std::optional<Record> plotparm) const
{
    // The data argument is null on purpose of the contract with copy() and detach(), which assign
    // the shared points themselves.
    return std::make_shared<VlmLine3d>(std::move(name), nullptr, ax, std::move(longnames), std::move(units),
                                       std::move(plotparm));
}

const QLoggingCategory &VlmLine3d::log() const { return line3dlog(); }

} // namespace velmora::vlmfig
