#pragma once
// The 3-D point elements: a line through points (x[i], y[i], z[i]) (kind "line3d",
// VlmLine3d) and the same points as unconnected markers (kind "scatter3d",
// VlmScatter3d), each drawn with the 3-D axes' plot3D.
//
// Both follow the protocol of the line element (vlmline2d.h): create() draws, labels
// the three axes from the long names and units ("Current/pA", or "Current" without a
// unit) and reads the record back from the drawing; parmsetter() checks a record on
// a scratch line before it touches the drawing (a record it cannot take is logged
// "newparm has error, return old parm" and changes nothing); save() writes the group
// {xyzdata (n x 3 floats), artistinfo {objtype, name, plotparm, axobname},
// artisttype}; load() reads it back with the default names and units and leaves the
// axis labels alone; copy(name, ax) draws the same points and record on other axes
// under name, "line0" unless given (the window renames it when it takes it). plot3D
// gets the three arrays alone, so a new line takes the axes' current style.
//
// The line keeps the eleven keys of the line record (getline2dparm), the scatter the
// seven marker keys (getscatterparm), always without a connecting line. The points
// are shared, never changed, by an element, its copies and the clipboard. GUI thread
// only.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::plot {
class Axes3D;
class Line3D;
} // namespace velmora::plot

namespace velmora::vlmfig {

// The points of a 3-D element: three columns of one length (checked when drawn).
struct XYZData {
    std::vector<double> x, y, z;
};
using XYZDataPtr = std::shared_ptr<const XYZData>;
XYZDataPtr makeXYZData(std::vector<double> x, std::vector<double> y, std::vector<double> z);

class VlmPoints3d : public VlmRecordArtist {
public:
    ~VlmPoints3d() override;
    void remove() override;
    bool drew(const plot::Artist *a) const override;

    void create();
    // Draws a new line of the points, labelled with the name; an earlier one is no
    // longer tracked. ValueError without 3-D axes or data, or for columns of unequal
    // length.
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    // The same points and record on ax under the name "line0".
    VlmArtistPtr copy(plot::Axes *ax) const override;
    // The same under name.
    VlmArtistPtr copy(const QString &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;

    // The style of the drawn line.
    Record paramfetchter() const;
    // Applies, redraws and keeps newparm; false (logged, nothing changed) when it cannot
    // be applied. Raises only when there is no drawn line.
    bool parmsetter(const Record &newparm);

    const XYZDataPtr &data() const { return data_; }
    // ValueError for an element without data.
    const std::vector<double> &xdata() const;
    const std::vector<double> &ydata() const;
    const std::vector<double> &zdata() const;
    // The points as rows (x, y, z); ValueError for columns of unequal length.
    std::vector<std::array<double, 3>> xyzdata() const;
    QString zname() const { return longnames_.value(2); }
    QString zunits() const { return units_.value(2); }
    QString zlabel() const { return axisLabel(zname(), zunits()); }
    plot::Line3D *artist() const { return line_; }

protected:
    VlmPoints3d(QString name, XYZDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                std::optional<Record> plotparm);
    // An element of the same kind, undrawn.
    virtual std::shared_ptr<VlmPoints3d> make(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                              std::optional<Record> plotparm) const = 0;
    virtual Record readstyle(const plot::Line2D &line) const = 0;
    virtual void applystyle(plot::Line2D &line, const Record &parm) const = 0;
    virtual void checkstyle(const Record &parm) const = 0;
    // What plot() sets on a new line before its label.
    virtual void firststyle(plot::Line2D &line) const = 0;
    virtual const QLoggingCategory &log() const = 0;
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override { return parm_ ? *parm_ : paramfetchter(); }
    plot::Axes3D *axes3d() const;
    XYZDataPtr data_;
    plot::Line3D *line_ = nullptr;
};

class VlmLine3d : public VlmPoints3d {
public:
    static constexpr const char *kind = "line3d";
    static constexpr bool fitenabled = true;
    explicit VlmLine3d(QString name = QStringLiteral("line3d0"), XYZDataPtr data = nullptr, plot::Axes *ax = nullptr,
                       QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                       QStringList units = {QString(), QString(), QString()},
                       std::optional<Record> plotparm = std::nullopt);
    QString artisttype() const override { return QString::fromLatin1(kind); }

protected:
    std::shared_ptr<VlmPoints3d> make(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                      std::optional<Record> plotparm) const override;
    Record readstyle(const plot::Line2D &line) const override { return getline2dparm(line); }
    void applystyle(plot::Line2D &line, const Record &parm) const override { setline2dparm(line, parm); }
    void checkstyle(const Record &parm) const override { checkline2dparm(parm); }
    void firststyle(plot::Line2D &) const override {}
    const QLoggingCategory &log() const override;
};

} // namespace velmora::vlmfig
