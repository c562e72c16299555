#pragma once
// The sheet elements of 3-D axes: the colour-mapped surface (kind "surface3d",
// VlmSurface) and the wireframe (kind "wireframe3d", Vlmwireframe, vlmwireframe.h),
// each drawing the selected columns of a sheet as heights over a grid.
//
// Before the first drawing the element asks "Colormesh Init" once, as the colour mesh
// does (VlmColormesh::askInitparm answers for tests), and reads the sheet by the
// answers with preparemesh (vlmcolormesh.h): where the tick values along the columns
// (x) and the rows (y) come from, and "trs". Without "trs" the rows run along the
// axes' X direction, with it the columns. Text labels (letters, long names) place the
// grid at 0, 1, ... and show as tick labels. The answers travel with the element
// (`initparm`), so a reopened or copied element asks nothing; a cancelled question
// is a ValueError "Cancel plot" and draws nothing.
//
// The figure group holds "zdata" (rows x columns), "xdata" and "ydata" (numbers) or
// the attributes "xlabels" and "ylabels" (texts), and initparm in "artistinfo".
// GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"

namespace velmora::plot {
class Axes3D;
class Poly3DCollection;
} // namespace velmora::plot

namespace velmora::vlmfig {

class VlmSheet3d : public VlmDataArtist {
public:
    // Asks the question (unless answered) and prepares the data; ValueError "Cancel
    // plot" when it is cancelled (nothing changes then).
    void preparedata();

    const MeshData &data() const { return data_; }
    const Matrix &zdata() const { return data_.z; }
    const Record &initparm() const { return initparm_; }
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    void remove() override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    void setPlotparm(const Record &parm) override;

protected:
    VlmSheet3d(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax);
    VlmSheet3d(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm);
    plot::Axes3D *axes3d() const;
    // The grids of the two tick rows, Xg[0][j] = x[j] and Yg[i][0] = y[i] (the 3-D
    // axes spread them over the heights' grid), and the heights; ValueError for an element that cannot be drawn. lo and hi: the smallest
    // and largest finite height.
    struct Grids {
        Matrix xg, yg;
        double lo, hi;
    };
    Grids grids() const;
    bool transposed() const;
    // The tick labels of texts along the axes' X and Y directions.
    void textticks();

    std::optional<MeshSheet> sheet_;
    MeshData data_;
    bool prepared_ = false;
    Record initparm_;
    gridparm::ColourBar bar_;
};

class VlmSurface : public VlmSheet3d {
public:
    static constexpr const char *kind = "surface3d";
    static constexpr bool fitenabled = false;
    explicit VlmSurface(QString name = QStringLiteral("surface1"), std::optional<MeshSheet> sheet = std::nullopt,
                        plot::Axes *ax = nullptr);
    VlmSurface(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm);
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Prepares, draws the surface with a colour bar "Value", labels the axes "column"
    // and "row index" and takes the margins away.
    void create();
    plot::Poly3DCollection *surface() const;

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
};

} // namespace velmora::vlmfig
