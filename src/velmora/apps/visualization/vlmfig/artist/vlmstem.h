#pragma once
// The stem element (kind "stem"): one x-y series drawn as a stem plot, a stem from
// the base line (y = 0) to each y value, a marker at each end and the base line under
// them. It follows the protocol of the line element (vlmline2d.h) with these
// differences:
// - the record "stemparm" is {"label", "markerparm" {markerstyle, markersize,
//   markeredgewidth, markeredgecolor, markerfacecolor, fillstyle}, "stemlineparm"
//   {linewidth, linestyle, linecolor}, "hlineparm" (the base line) {linewidth,
//   linestyle, linecolor}}; the colours are read as #rrggbbaa, the stem lines' width
//   is the first stem's and their style always reads "-";
// - a line format (linefmt, such as "C2-") chooses the stems' first look; it is kept
//   for copies but not saved;
// - the default name is "stem0", a copy keeps the source's name, and a record equal to
//   the held one is not applied again by the settings dialog.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::plot {
struct StemContainer;
}

namespace velmora::figureeditwidget {
class ArtistParmSetter;
}

namespace velmora::vlmfig {

class VlmStem : public VlmXYArtist {
public:
    static constexpr const char *kind = "stem";
    static constexpr bool fitenabled = true;

    explicit VlmStem(QString name = QStringLiteral("stem0"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                     QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                     QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt,
                     std::optional<QString> linefmt = std::nullopt);
    ~VlmStem() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Takes the markers, the stems and the base line off the axes.
    void remove() override;

    void create();
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    VlmArtistPtr copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmStem> copy(const std::optional<QString> &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    Record paramfetchter() const;
    // Applies the record to the container's label and its three parts, as the line
    // element's parmsetter; the settings dialog skips a record equal to the held one.
    bool parmsetter(const Record &newparm);

    std::vector<FitColumn> getfitdata() const;

    plot::StemContainer *artist() const { return stem_; }
    const std::optional<QString> &linefmt() const { return linefmt_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void apply(const Record &parm);
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override;
    std::optional<QString> linefmt_;
    plot::StemContainer *stem_ = nullptr;
};

// Raises what applying the stem record would raise, touching no drawing.
void checkstemparm(const Record &parm);

} // namespace velmora::vlmfig
