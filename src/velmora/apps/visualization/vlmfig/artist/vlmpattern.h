#pragma once
// The template of a line element: the element protocol on its smallest line, for
// whoever writes a new element kind. It draws y against x in the plotting library's
// default style and labels the axes, writes itself into an HDF5 group (a plain n x 2
// array "xydata" and the attributes "artistinfo" and "artisttype") and reads itself
// back. Its style reading gives nothing, its restyle only keeps the record and
// redraws, its removal does nothing and it offers no data to curve fitting.
//
// It carries the kind "Line2d" like the real line element, so it is kept out of the
// registry of element kinds: figure files name "Line2d" for the line element only.
//
// A stored "plotparm" that is no record, or one the redraw request fails on, does not
// cost the element on load: it is drawn, holds the stored value (written again as it
// was, handed to its copies) and loadrefusal() says why (logged too).
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::vlmfig::pattern {

class VlmLine2d : public VlmXYArtist {
public:
    static constexpr const char *kind = "Line2d";
    static constexpr bool fitenabled = false;

    explicit VlmLine2d(QString name, XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                       QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                       QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt);
    ~VlmLine2d() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Leaves the drawn line where it is.
    void remove() override {}

    void create();
    void plot();
    // IOError when the group already holds "xydata".
    void save(const h5::Group &itemgroup) const;
    void load(plot::Axes *ax, const h5::Group &itemgroup);
    void save(h5::File &, const h5::Group &group) const override { save(group); }
    void load(plot::Axes *ax, const h5::File &, const h5::Group &group) override { load(ax, group); }
    std::shared_ptr<VlmLine2d> copy(const QString &name, plot::Axes *ax) const;
    VlmArtistPtr copy(plot::Axes *ax) const override { return copy(name_, ax); }
    bool drew(const plot::Artist *a) const override { return a && a == line_; }

    // Reads nothing: the template keeps no style of its own.
    std::optional<Record> paramfetchter() const { return std::nullopt; }
    // Asks for a redraw and keeps the record (none accepted); applies no style.
    void parmsetter(const std::optional<Record> &newparm);
    // The stored "plotparm" read by load that is no record (kept as it was), or null.
    const Value &unreadparm() const { return unread_; }


    plot::Line2D *artist() const { return line_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    // The dialog and the editor start from the record given; the template has no other.
    std::optional<Record> editrecord() const override { return parm_; }
    plot::Line2D *line_ = nullptr;
    // A stored "plotparm" that is no record: written again until a record is applied.
    Value unread_;
};

} // namespace velmora::vlmfig::pattern
