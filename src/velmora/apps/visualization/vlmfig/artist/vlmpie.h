#pragma once
// The pie element (kind "pie"): one pie of wedge sizes with their labels, drawn with
// the pie options chosen when the figure was made (initparm: explode, autopct,
// pctdistance, shadow, normalize, labeldistance, startangle, radius), which travel
// with the element into the figure file and its copies. The percentage texts are
// white.
//
// Record: {"wedges": {"color": one colour per wedge}, "texts": {color, fontname,
// fontstyle, fontweight, fontsize}, "autotexts": {the same five}}, read from the
// drawing (the first label and the first percentage text stand for all). A shorter
// colour list recolours the first wedges only; a record equal to the held one is not
// applied again by the settings dialog.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::plot {
class Text;
class Wedge;
} // namespace velmora::plot

namespace velmora::vlmfig {

class VlmPie : public VlmDataArtist {
public:
    static constexpr const char *kind = "pie";
    VlmPie(QString name = QStringLiteral("pie0"), QStringList labels = {}, std::vector<double> sizes = {},
           plot::Axes *ax = nullptr, Record plotparm = {}, Record initparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws the pie and reads the record from it. ValueError for options without
    // "autopct" (no percentage texts), sizes the pie cannot take, or no wedge.
    void create();
    const QStringList &xdata() const { return labels_; }
    const std::vector<double> &ydata() const { return sizes_; }
    const Record &initparm() const { return initparm_; }
    Record paramfetchter() const;
    const std::vector<plot::Wedge *> &wedges() const { return wedges_; }
    const std::vector<plot::Text *> &texts() const { return texts_; }
    const std::vector<plot::Text *> &autotexts() const { return autotexts_; }

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmPie> copy(const QString &name, plot::Axes *ax) const;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;
    // A stored look the pie cannot take leaves it out of the figure read: its former
    // look, none on a pie read back, cannot be applied either.
    bool keepsRefusedRecord() const override { return false; }

private:
    QStringList labels_;
    std::vector<double> sizes_;
    Record initparm_;
    std::vector<plot::Wedge *> wedges_;
    std::vector<plot::Text *> texts_, autotexts_;
};

} // namespace velmora::vlmfig
