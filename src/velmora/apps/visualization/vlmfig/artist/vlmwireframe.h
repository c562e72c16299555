#pragma once
// The wireframe element (kind "wireframe3d"): the selected columns of a sheet drawn
// as a 3-D wireframe, read as the surface reads them (vlmsurface.h). A new wireframe
// has no record and draws in the engine's first colour without a colour bar; a
// colour-mapped record (gridparm.h) applied to it colours each line by its mean
// height and, with "barvis", adds a colour bar. The kind has no settings editor.
// GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmsurface.h"

namespace velmora::plot {
class Line3DCollection;
}

namespace velmora::vlmfig {

class Vlmwireframe : public VlmSheet3d {
public:
    static constexpr const char *kind = "wireframe3d";
    static constexpr bool fitenabled = false;
    explicit Vlmwireframe(QString name = QStringLiteral("wf1"), std::optional<MeshSheet> sheet = std::nullopt,
                          plot::Axes *ax = nullptr);
    Vlmwireframe(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm);
    QString artisttype() const override { return QString::fromLatin1(kind); }

    void create();
    plot::Line3DCollection *wireframe() const;
    // The kind has no settings dialog: nothing opens.
    bool setterwidget(QWidget *) override { return false; }

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    // A wireframe drawn without a record stores none.
    bool noneIsNoRecord() const override { return true; }
};

} // namespace velmora::vlmfig
