#pragma once
// The scatter element (kind "scatter"): one y column against one x column drawn as
// unconnected markers on one axes of a figure window, styled through the marker
// record "scatterparm" (seven keys, in this order: linelabel, markerstyle,
// markersize, markeredgewidth, markeredgecolor, markerfacecolor, fillstyle). Every
// record applied leaves the line style "none".
//
// It follows the protocol of the line element (vlmline2d.h): create() draws and labels
// the axes, parmsetter() checks a record on a scratch line before touching the drawing
// (a record it cannot take changes nothing), save()/load() write and read the group
// {xydata, artistinfo, artisttype}, copy() draws the same data and record on other axes
// under the source's name. GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::vlmfig {

// The seven keys as the line holds them.
Record getscatterparm(const plot::Line2D &line);
// Applies the seven keys in that order (the line style "none" first); raises at the
// first key missing or refused.
void setscatterparm(plot::Line2D &line, const Record &parm);
// Raises what setscatterparm would raise, touching no drawing.
void checkscatterparm(const Record &parm);

class VlmScatter : public VlmXYArtist {
public:
    static constexpr const char *kind = "scatter";

    explicit VlmScatter(QString name = QStringLiteral("sc1"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                        QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                        QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt);
    ~VlmScatter() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    void remove() override;

    void create();
    // Markers only: line style "none", marker "o", labelled with the name. ValueError
    // without axes or data, or for x and y of unequal length.
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    // A new element on ax under the source's name (the window renames it when taken).
    VlmArtistPtr copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmScatter> copy(const QString &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    Record paramfetchter() const;
    // Applies, redraws and keeps newparm; false (logged, nothing changed) when it cannot
    // be applied. Raises only when there is no drawn line.
    bool parmsetter(const Record &newparm);


    plot::Line2D *artist() const { return line_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override { return parm_ ? *parm_ : paramfetchter(); }
    plot::Line2D *line_ = nullptr;
};

} // namespace velmora::vlmfig
