#pragma once
// The event raster element (kind "ev"): one row of event lines per data column, a
// line at each of the column's values, drawn with eventplot. The orientation
// ("horizontal": the values along x, the rows stacked up the y axis; "vertical") is
// asked of the user on the first drawing only; it travels with the element, so a
// reopened or copied element asks nothing. Missing and infinite values mark no event
// (and are counted in the log); a column without a value is an empty row.
//
// Record ("evparm"), as the element first draws it: {"linestyles": "solid",
// "colors": colour i of the cycle for row i, "lineoffsets": 2, 4, 6, ...,
// "linelengths": 1 per row, "linewidths": 1.5}; it is never read back from the drawing.
// Lists with more entries than rows are taken, shorter ones refused.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <functional>
#include <optional>

namespace velmora::plot {
class EventCollection;
}

namespace velmora::vlmfig {

class VlmEvent : public VlmDataArtist {
public:
    static constexpr const char *kind = "ev";
    // z: one column per event row.
    VlmEvent(QString name = QStringLiteral("ev1"), Columns z = {}, plot::Axes *ax = nullptr,
             QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")}, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Asks the orientation when there is none, draws the rows with the first record
    // and labels the axes: "Values" along the events, "Items" across them.
    void create();
    const Columns &zdata() const { return z_; }
    int colcount() const { return int(z_.size()); }
    QStringList longnames() const { return names_; }
    // Empty until the first drawing.
    QString orientation() const { return orientation_; }
    const std::vector<plot::EventCollection *> &artist() const { return rows_; }
    // The record of a first drawing of n rows.
    static Record firstrecord(int n);
    // Applies a record to drawn rows, row i in order: the whole "linestyles" and
    // "linewidths", then entry i of "linelengths", "lineoffsets" and "colors". No
    // redraw, nothing kept; a missing key, a short list or a value the rows refuse
    // raises, the rows before it changed.
    static void setevparm(const std::vector<plot::EventCollection *> &obj, const Record &newparm);
    // The record is the one drawn or applied last; nothing is read back from the rows.
    void paramfetchter() const {}

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmEvent> copy(const QString &name, plot::Axes *ax) const;

    // How the orientation is asked: the item chosen, none when cancelled (which
    // gives "horizontal"). The default shows a modal item dialog; tests replace it.
    using OrientationAsk = std::function<std::optional<QString>()>;
    static OrientationAsk &askOrientation();

protected:
    // The dialog's record is applied every time.
    bool skipsEqual() const override { return false; }
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;

private:
    Columns z_;
    QStringList names_;
    QString orientation_;
    Columns positions_;   // the finite values of each column
    std::vector<plot::EventCollection *> rows_;
};

} // namespace velmora::vlmfig
