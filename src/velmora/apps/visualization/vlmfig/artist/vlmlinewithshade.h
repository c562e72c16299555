#pragma once
// The line with an error band (kind "Line2d_fill"): one series drawn as a line and,
// when it carries a y error, a translucent band (alpha 0.2) from y - yerr to y + yerr.
// It follows the protocol of the line element (vlmline2d.h) with these differences:
// - the record "line2dfillparm" is {"lineparm": line record, "fillparm": {"exist":
//   whether there is a band, "pgparm": {"fc": #rrggbbaa, "alpha": 0 to 1}}}; without
//   a band "pgparm" is {"fc": the line colour, "alpha": 0.2} and nothing applies it;
// - its group holds the data under "savedata" (x, y and yerr when there is one) and
//   "artistinfo" also keeps "longnames", "units" and "datalabel" (the data keys in
//   column order), so that names and units come back when it is read;
// - its default name is "errfill1", and a copy keeps the source's name.
// A yerr of another length than x and y is refused before anything is drawn.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::plot {
class PolyCollection;
}

namespace velmora::figureeditwidget {
class ArtistParmSetter;
}

namespace velmora::vlmfig {

// The band record "polygonparm" of a drawn band.
Record getPolyCollectionparm(plot::PolyCollection &band);

class VlmLine2dfill : public VlmXYArtist {
public:
    static constexpr const char *kind = "Line2d_fill";
    static constexpr bool fitenabled = true;

    explicit VlmLine2dfill(QString name = QStringLiteral("errfill1"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                           QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                           QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt);
    ~VlmLine2dfill() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Takes the line and the band off their axes.
    void remove() override;

    void create();
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    VlmArtistPtr copy(plot::Axes *ax) const override;
    // name: the source's when none.
    std::shared_ptr<VlmLine2dfill> copy(const std::optional<QString> &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    Record paramfetchter() const;
    // As the line element's; the settings dialog applies every record it is sent.
    bool parmsetter(const Record &newparm);

    // The x and y columns with their long names (the y error is not among them).
    std::vector<FitColumn> getfitdata() const;

    plot::Line2D *line() const { return line_; }
    plot::PolyCollection *band() const { return band_; }
    // Whether the drawing has a band; ValueError before it is drawn.
    bool isfilled() const;
    const std::vector<double> *yerrdata() const;

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void apply(const Record &parm);
    void check(const Record &parm) const;
    void restyle(const Record &parm) override { parmsetter(parm); }
    // A record without a fill part gets the drawing's, which the editor needs to show.
    std::optional<Record> editrecord() const override;
    bool drawn_ = false;
    plot::Line2D *line_ = nullptr;
    plot::PolyCollection *band_ = nullptr;
};

} // namespace velmora::vlmfig
