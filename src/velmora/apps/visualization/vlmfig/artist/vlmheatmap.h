#pragma once
// The heat-map element (kind "heatmesh"): the selected columns of a sheet drawn as a
// colour mesh, as the colour mesh draws them (vlmcolormesh.h), after the question
// "Heatmap Init" (no transposition), with each cell's value written on it when the
// answers ask for it ("annot" true): formatted by "fmt" (a number format such
// as ".2g"; empty: the value's shortest text), centred on the cell, black on light
// cells and white on dark ones, all in one font: the size asked, or the size at which
// every value fits its cell (worked out at drawing). Missing cells carry no text. "Header" labels the columns with
// their names and units ("Current/pA"; the name alone without a unit). A format that cannot
// write a number is refused when the question is answered or the figure is read.
// Record and figure group: those of the colour mesh. GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"

namespace velmora::vlmfig {

class VlmHeatmap : public VlmColormesh {
public:
    static constexpr const char *kind = "heatmesh";
    explicit VlmHeatmap(QString name = QStringLiteral("qm1"), std::optional<MeshSheet> sheet = std::nullopt,
                        plot::Axes *ax = nullptr);
    VlmHeatmap(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm);
    QString artisttype() const override { return QString::fromLatin1(kind); }
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

    // How "Heatmap Init" is asked (the default shows the dialog; tests replace it).
    static InitAsk &askInitparm();
    // Refuses answers whose "fmt" cannot write a number (ValueError naming it).
    static void checkInit(const Record &initparm);

protected:
    Record takeninit(const Value &init, QString &why) const override;
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::optional<Record> askInit() const override;
    // "Header" labels the columns with their header texts (name and unit).
    MeshData prepare(const MeshSheet &sheet, const Record &initparm) const override;
    std::vector<plot::Artist *> decorate(plot::QuadMesh *qm, const std::vector<double> &x,
                                         const std::vector<double> &y) override;
};

} // namespace velmora::vlmfig
