#pragma once
// The common part of the data elements of the line-family figures (stacked areas,
// event rasters, histograms, images): an element that keeps its own data arrays,
// writes them into its element group beside "artistinfo" and "artisttype", reads
// them back, and may draw more than one object of the engine (the first is the one
// the window picks and tags; the others go and come with it). GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

#include <QStringList>

#include <vector>

namespace velmora::vlmfig {

// Columns of equal length (one per layer, event row, ...).
using Columns = std::vector<std::vector<double>>;

class VlmDataArtist : public VlmArtist {
public:
    using VlmArtist::VlmArtist;
    void remove() override;
    bool drew(const plot::Artist *a) const override;
    // A new element of the same data, name and record, drawn on ax.
    VlmArtistPtr copy(plot::Axes *ax) const override;
    // The same, undrawn and on no axes (what the element clipboard holds).
    VlmArtistPtr detach() const override { return clone(); }

protected:
    // An undrawn element of the same kind, data, name and record, on no axes.
    virtual std::shared_ptr<VlmDataArtist> clone() const = 0;
    // Draws everything from parm: the objects made, the first one returned by draw().
    // Raises before anything of the former drawing is taken away.
    virtual std::vector<plot::Artist *> drawAll(const Record &parm) = 0;
    plot::Artist *draw(const Record &parm) final;

    // Data arrays in an element group: 1-D, or columns stored as a rows x columns
    // array. Reading raises FormatError for a missing or misshapen array.
    static void writeArray(const h5::Group &group, const QString &name, const std::vector<double> &v);
    static void writeColumns(const h5::Group &group, const QString &name, const Columns &c);
    static std::vector<double> readArray(const h5::Group &group, const QString &name);
    static Columns readColumns(const h5::Group &group, const QString &name);
    // The long names of the element's data in its group ("longnames" attribute).
    static void writeNames(const h5::Group &group, const QString &key, const QStringList &names);
    static QStringList readNames(const h5::Group &group, const QString &key);

private:
    std::vector<plot::Artist *> extras_;
};

} // namespace velmora::vlmfig

namespace velmora::vlmfig {
// Registers the kinds of the data elements (stacked areas, event rasters,
// histograms, images) in the process' element registry; later calls do nothing.
void registerDataElements();
} // namespace velmora::vlmfig
