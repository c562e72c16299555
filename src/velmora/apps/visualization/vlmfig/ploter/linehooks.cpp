#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/lines.h"

namespace velmora::vlmfig {

namespace {

QString label(const QString &name, const QString &unit)
{
    return unit.isEmpty() ? name : QStringLiteral("%1/%2").arg(name, unit);
}

class PairLine : public VlmDataArtist {
public:
    PairLine(QString kind, QString name, XYPair pair, plot::Axes *ax, QString linefmt = QString())
        : VlmDataArtist(std::move(name), ax, Record()), kind_(std::move(kind)), pair_(std::move(pair)),
          linefmt_(std::move(linefmt))
    {
    }
    QString artisttype() const override { return kind_; }
    void create()
    {
        plot();
        ax_->set_xlabel(label(pair_.xname, pair_.xunit));
        ax_->set_ylabel(label(pair_.yname, pair_.yunit));
    }

protected:
    std::vector<plot::Artist *> drawAll(const Record &) override
    {
        if (pair_.x.size() != pair_.y.size())
            throw ValueError(QStringLiteral("x and y must have same first dimension, but have shapes (%1,) and (%2,)")
                                 .arg(pair_.x.size())
                                 .arg(pair_.y.size()));
        if (kind_ == u"stem") {
            plot::StemContainer *s = ax_->stem(pair_.x, pair_.y, Record{{QStringLiteral("linefmt"), linefmt_}});
            return {s->markerline, s->stemlines, s->baseline};
        }
        std::vector<plot::Artist *> out{ax_->plot(pair_.x, pair_.y, QString(), Record{{QStringLiteral("label"), name()}})};
        if (kind_ == u"Line2d_fill" && pair_.yerr) {
            std::vector<double> lo(pair_.y.size()), hi(pair_.y.size());
            for (size_t i = 0; i < lo.size(); ++i) {
                lo[i] = pair_.y[i] - (*pair_.yerr)[i];
                hi[i] = pair_.y[i] + (*pair_.yerr)[i];
            }
            List l, h;
            for (size_t i = 0; i < lo.size(); ++i) {
                l.push_back(lo[i]);
                h.push_back(hi[i]);
            }
            out.push_back(ax_->fill_between(pair_.x, l, h, Record{{QStringLiteral("alpha"), 0.3}}));
        }
        return out;
    }

private:
    QString kind_;
    XYPair pair_;
    QString linefmt_;
};

VlmArtistPtr made(std::shared_ptr<PairLine> e)
{
    e->create();
    return e;
}

} // namespace

VlmArtistPtr makeLine(const QString &name, const XYPair &pair, plot::Axes *ax)
{
    return made(std::make_shared<PairLine>(QStringLiteral("Line2d"), name, pair, ax));
}

VlmArtistPtr makeBandLine(const QString &name, const XYPair &pair, plot::Axes *ax)
{
    return made(std::make_shared<PairLine>(QStringLiteral("Line2d_fill"), name, pair, ax));
}

VlmArtistPtr makeStem(const QString &name, const XYPair &pair, plot::Axes *ax, const QString &linefmt)
{
    return made(std::make_shared<PairLine>(QStringLiteral("stem"), name, pair, ax, linefmt));
}

} // namespace velmora::vlmfig
