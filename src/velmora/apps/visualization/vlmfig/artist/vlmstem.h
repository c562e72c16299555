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

class VlmStem : public VlmArtist {
public:
    static constexpr const char *kind = "stem";
    static constexpr bool fitenabled = true;

    explicit VlmStem(QString name = QStringLiteral("stem0"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                     QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                     QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt,
                     std::optional<QString> linefmt = std::nullopt);
    ~VlmStem() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    QString name() const override { return name_; }
    void setName(const QString &name) override { name_ = name; }
    Record plotparm() const override { return parm_.value_or(Record()); }
    const std::optional<Record> &heldparm() const { return parm_; }
    void setPlotparm(const Record &parm) override;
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
    // Applies the record to the container's label and its three parts.
    bool parmsetter(const Record &newparm);

    // ---- editing hooks
    // The settings dialog over parent (titled "<name> Parameter Setting"), wired to
    // applyset and shown without blocking.
    bool setterwidget(QWidget *parent) override;
    // The dialog's receiver (OK and Apply alike): applies a record that differs from the
    // held one; an equal record changes and redraws nothing.
    void applyset(const Record &parms, bool flag);
    // An editor filled with the record, for a host that embeds it; parent owns it.
    QWidget *getuiparmsetter(QWidget *parent = nullptr);
    // The dialog opened last (none once it closed) and the editor handed out last.
    figureeditwidget::ArtistParmSetter *parmsetdialog() const;
    QWidget *editer() const { return editer_; }
    std::vector<FitColumn> getfitdata() const;

    plot::StemContainer *artist() const { return stem_; }
    const std::optional<QString> &linefmt() const { return linefmt_; }
    const XYDataPtr &data() const { return data_; }
    const std::vector<double> &xdata() const;
    const std::vector<double> &ydata() const;
    QString xname() const { return longnames_.value(0); }
    QString yname() const { return longnames_.value(1); }
    QString xunits() const { return units_.value(0); }
    QString yunits() const { return units_.value(1); }
    QString xlabel() const { return axisLabel(xname(), xunits()); }
    QString ylabel() const { return axisLabel(yname(), yunits()); }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void apply(const Record &parm);
    QString name_;
    XYDataPtr data_;
    std::optional<Record> parm_;
    QStringList longnames_;
    QStringList units_;
    std::optional<QString> linefmt_;
    plot::StemContainer *stem_ = nullptr;
    QPointer<figureeditwidget::ArtistParmSetter> dialog_;
    QPointer<QWidget> editer_;
};

// Raises what applying the stem record would raise, touching no drawing.
void checkstemparm(const Record &parm);

} // namespace velmora::vlmfig
