#include "velmora/apps/visualization/vlmfig/artist/vlmpattern.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/lines.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace velmora::vlmfig::pattern {

namespace {
Q_LOGGING_CATEGORY(patternlog, "velmora.apps.visualization.vlmfig.artist.vlmpattern")
}

VlmLine2d::VlmLine2d(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                     std::optional<Record> plotparm)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm))
{
}

VlmLine2d::~VlmLine2d() = default;

plot::Artist *VlmLine2d::draw(const Record &)
{
    throw TypeError(QStringLiteral("a line element is drawn from its data"));
}

void VlmLine2d::create()
{
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    parm_ = paramfetchter();
}

void VlmLine2d::plot()
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    plot::Line2D *line = ax_->plot(xdata(), ydata(), QString(), Record{{QStringLiteral("picker"), true}});
    line->set_label(name_);
    line_ = line;
}

void VlmLine2d::parmsetter(const std::optional<Record> &newparm)
{
    try {
        if (!ax_ || !ax_->get_figure()) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
        ax_->get_figure()->draw_idle();
        parm_ = newparm;
        unread_ = Value();
        loadrefusal_.clear();
    } catch (const Error &e) {
        logging::printLine(errorText(e));
        qCCritical(patternlog).noquote() << "newparm has error, return old parm";
    }
}

void VlmLine2d::save(const h5::Group &itemgroup) const
{
    const std::vector<double> &x = xdata();
    const std::vector<double> &y = ydata();
    if (x.size() != y.size()) throw ValueError(QStringLiteral("x and y must have the same length"));
    std::vector<double> xy(x.size() * 2);
    for (size_t i = 0; i < x.size(); ++i) {
        xy[2 * i] = x[i];
        xy[2 * i + 1] = y[i];
    }
    itemgroup.createArray(QStringLiteral("xydata"), xy.data(), h5::Shape{x.size(), 2});
    itemgroup.attrs().writeJson(QStringLiteral("artistinfo"),
                                Record{{QStringLiteral("objtype"), artisttype()},
                                       {QStringLiteral("name"), name_},
                                       {QStringLiteral("plotparm"), !unread_.isNull() ? unread_ : parm_ ? Value(*parm_) : Value()},
                                       {QStringLiteral("axobname"), axobname()}});
    itemgroup.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmLine2d::load(plot::Axes *ax, const h5::Group &itemgroup)
{
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : nullptr;
    const Record info = readartistinfo(itemgroup);
    // The whole group is read and checked before the line is drawn: a load failing after
    // the drawing left a line on the axes that no element holds and nothing removes.
    if (!info.contains(QStringLiteral("plotparm")))
        throw FormatError(QStringLiteral("%1: 'artistinfo' has no 'plotparm'").arg(itemgroup.path()));
    const Value parm = info.value(QStringLiteral("plotparm"));
    if (!itemgroup.exists(QStringLiteral("xydata")))
        throw FormatError(QStringLiteral("%1: the element has no 'xydata'").arg(itemgroup.path()));
    const h5::Dataset ds = itemgroup.dataset(QStringLiteral("xydata"));
    // x and y are its columns 0 and 1; further columns are not read.
    if (ds.rank() != 2 || ds.shape()[1] < 2)
        throw FormatError(QStringLiteral("%1/xydata is not an n x 2 array").arg(itemgroup.path()));
    const size_t width = ds.shape()[1];
    const std::vector<double> xy = ds.read<double>();
    std::vector<double> x(xy.size() / width), y(xy.size() / width);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = xy[width * i];
        y[i] = xy[width * i + 1];
    }
    name_ = info.at(QStringLiteral("name")).toString();
    data_ = makeXYData(std::move(x), std::move(y));
    plot();
    // A stored record that did not fit (no record, or a redraw that failed) used to fail
    // the load or be dropped, and the element was lost with it on the next save: it stays
    // now, drawn, holding the stored value.
    loadrefusal_.clear();
    unread_ = Value();
    parm_.reset();
    if (!parm.isNull() && !parm.isRecord()) {
        unread_ = parm;
        loadrefusal_ = QCoreApplication::translate("VlmPattern", "%1: 'plotparm' is no record: %2").arg(name_, parm.repr());
    } else {
        const std::optional<Record> stored = parm.isRecord() ? std::optional(parm.toRecord()) : std::nullopt;
        parmsetter(stored);
        if (parm_ == stored) return;
        parm_ = stored;
        loadrefusal_ = QCoreApplication::translate("VlmPattern", "%1: the stored settings cannot be drawn").arg(name_);
    }
    qCWarning(patternlog).noquote() << loadrefusal_;
    qCCritical(patternlog).noquote() << "newparm has error, return old parm";
}

std::shared_ptr<VlmLine2d> VlmLine2d::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::make_shared<VlmLine2d>(name, data_, ax, longnames_, units_, parm_);
    out->plot();
    out->parmsetter(parm_);
    // A held stored value the load refused goes with the copy as it is.
    if (!unread_.isNull() || !loadrefusal_.isEmpty()) {
        out->parm_ = parm_;
        out->unread_ = unread_;
        out->loadrefusal_ = loadrefusal_;
    }
    return out;
}

} // namespace velmora::vlmfig::pattern
