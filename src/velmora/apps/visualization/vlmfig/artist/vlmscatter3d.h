#pragma once
// The 3-D scatter element (kind "scatter3d"): the points of an x, y and z column as
// markers "." without a connecting line on a 3-D axes, styled through the marker
// record of the scatter (linelabel, markerstyle, markersize, markeredgewidth,
// markeredgecolor, markerfacecolor, fillstyle). The rest of its protocol is that of
// the 3-D line (vlmline3d.h). GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmline3d.h"

namespace velmora::vlmfig {

class VlmScatter3d : public VlmPoints3d {
public:
    static constexpr const char *kind = "scatter3d";
    static constexpr bool fitenabled = true;
    explicit VlmScatter3d(QString name = QStringLiteral("sc3d0"), XYZDataPtr data = nullptr, plot::Axes *ax = nullptr,
                          QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                          QStringList units = {QString(), QString(), QString()},
                          std::optional<Record> plotparm = std::nullopt);
    QString artisttype() const override { return QString::fromLatin1(kind); }

protected:
    std::shared_ptr<VlmPoints3d> make(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                      std::optional<Record> plotparm) const override;
    Record readstyle(const plot::Line2D &line) const override;
    void applystyle(plot::Line2D &line, const Record &parm) const override;
    void checkstyle(const Record &parm) const override;
    void firststyle(plot::Line2D &line) const override;
    const QLoggingCategory &log() const override;
};

} // namespace velmora::vlmfig
