#pragma once
// The colour-mesh element (kind "colormesh"): the selected columns of a sheet drawn as
// a colour-mapped cell grid with a colour bar labelled "Value" beside the axes.
//
// Before the first drawing it asks once, in "Colormesh Init", where the labels of the
// two axes come from and whether the grid is transposed (the answers, `initparm`
// {xlabel, ylabel, annot, fmt, trs}, travel with the element, so a reopened or copied
// mesh asks nothing; a cancelled question is a ValueError "Cancel plot"):
//   xlabel "Header" (column letters), "Name" (long names), "None" (0, 1, ...) or
//          "First Row" (the first row's values; the row is no cell);
//   ylabel "RowIndex" (the sheet's row labels) or "First Column" (the first column's
//          values; the column is no cell);
//   trs    the rows along the horizontal axis.
// Numeric labels place the cells at their values (cells centred on them); texts place
// them at 0, 1, ... and show as tick labels. Missing cells have no colour.
//
// Record: the colour-mapped settings of gridparm.h. The figure group holds "zdata"
// (rows x columns) and "xdata", "ydata" (numbers) or the attributes "xlabels",
// "ylabels" (texts), with initparm in "artistinfo". GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <functional>
#include <optional>

namespace velmora::plot {
class QuadMesh;
}

namespace velmora::vlmfig {

// The labels along one side of the mesh: numbers, or texts at 0, 1, ...
struct MeshLabels {
    std::vector<double> values;
    std::optional<QStringList> texts;
    size_t size() const { return texts ? size_t(texts->size()) : values.size(); }
    std::vector<double> positions() const;
};

// A sheet as the mesh reads it before its question: the numbers of its columns, their
// letters and long names, and the row labels.
struct MeshSheet {
    Columns columns;
    QStringList letters, names;
    MeshLabels rows;
    QStringList units;   // one per column where the sheet gives them
    // A first column of texts: they label the rows under "First Column"; as cells they
    // are refused with firstRefusal.
    std::optional<QStringList> firstTexts;
    QString firstRefusal;
};

// The mesh's matrix and its labels after the question.
struct MeshData {
    Matrix z;
    MeshLabels x, y;
};

// The matrix and labels a sheet gives for the answers (ValueError when nothing is left
// to draw, e.g. "First Row" of a one-row sheet).
MeshData preparemesh(const MeshSheet &sheet, const Record &initparm);
// The first sheet column that holds cells for the answers: 1 under "First Column",
// but 0 for a single column read under its letter or name.
size_t firstCellColumn(const MeshSheet &sheet, const Record &initparm);

class VlmColormesh : public VlmDataArtist {
public:
    static constexpr const char *kind = "colormesh";
    static constexpr bool fitenabled = false;
    explicit VlmColormesh(QString name = QStringLiteral("mesh1"), std::optional<MeshSheet> sheet = std::nullopt,
                          plot::Axes *ax = nullptr);
    VlmColormesh(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm);
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Asks the question (unless answered), prepares the data and draws.
    void preparedata();
    void create();

    const MeshData &data() const { return data_; }
    const Record &initparm() const { return initparm_; }
    plot::QuadMesh *mesh() const;
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    void remove() override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    void setPlotparm(const Record &parm) override;

    // The matrix and labels in an element group: "zdata", and "xdata"/"ydata" (numbers)
    // or the attributes "xlabels"/"ylabels" (texts). Reading raises FormatError for
    // labels that do not fit the matrix.
    static void writemesh(const h5::Group &group, const MeshData &data);
    static MeshData readmesh(const h5::Group &group);

    // How "Colormesh Init" is asked: the answers, none when cancelled. The default
    // shows the dialog; tests replace it.
    using InitAsk = std::function<std::optional<Record>()>;
    static InitAsk &askInitparm();

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    // The question's answers (none when cancelled).
    virtual std::optional<Record> askInit() const;
    // The matrix and labels of the sheet for the answers (preparemesh).
    virtual MeshData prepare(const MeshSheet &sheet, const Record &initparm) const;
    // The stored drawing options (a record) the mesh is drawn with on load; why says
    // what of them the kind draws without (the options are then kept as stored and
    // written again).
    virtual Record takeninit(const Value &init, QString &why) const;
    // What a kind draws over the mesh it drew (the cells' values, positions of the
    // drawn columns and rows); nothing here.
    virtual std::vector<plot::Artist *> decorate(plot::QuadMesh *qm, const std::vector<double> &x,
                                                 const std::vector<double> &y);

private:
    std::optional<MeshSheet> sheet_;
    MeshData data_;
    bool prepared_ = false;
    Record initparm_;
    gridparm::ColourBar bar_;
};

} // namespace velmora::vlmfig
