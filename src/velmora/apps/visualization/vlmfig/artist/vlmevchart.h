#pragma once
// The event raster element (kind "ev"): one row of event marks per data column,
// each row in its own colour of the colour cycle, solid lines. The orientation is
// asked of the user on the first drawing when the record has none.
// Record: {"orientation": "horizontal" | "vertical", "colors", "linestyles"}.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <functional>
#include <optional>

namespace velmora::vlmfig {

class VlmEvent : public VlmDataArtist {
public:
    // z: one column per event row; missing values (NaN) mark no event.
    VlmEvent(QString name = QStringLiteral("ev1"), Columns z = {}, plot::Axes *ax = nullptr,
             QStringList longnames = {}, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("ev"); }
    // Draws the rows and labels the axes by the orientation ("Values" along the
    // events, "Items" across them).
    void create();
    const Columns &zdata() const { return z_; }
    QStringList longnames() const { return names_; }
    QString orientation() const;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

    // How the orientation is asked: the item chosen, none when cancelled (which
    // gives "horizontal"). The default shows a modal item dialog; tests replace it.
    using OrientationAsk = std::function<std::optional<QString>()>;
    static OrientationAsk &askOrientation();

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    Columns z_;
    QStringList names_;
};

} // namespace velmora::vlmfig
