#pragma once
// The distribution figure (velmora.apps.visualization.snsfig.ploter.statdischart), figure
// type "SNS_DIS": the statistics layer's displot of a table sheet, with the options of
// its settings dialog (SNSDISEditer), asked once; a figure file draws it again from the
// sheet and the stored options.
//
// The dialog offers each column under its long name, or its letter when the long name
// is empty; the column is drawn under that same name, so a chosen name always finds
// its column (of two columns with one long name, the first). The hue normalisation
// is kept as its record; a logarithmic value axis is drawn on a log scale. Rows whose
// category hue is missing are left out, and their number is logged.
// GUI thread only.
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "plot/seaborn.h"

namespace velmora::snsfig {

class Displot : public Fig2DCoreSNS {
    Q_OBJECT
public:
    explicit Displot(const Record &figkwargs = {});

    VlmArray data;
    Record displotsetting;
    plot::sns::FacetGrid fg;
    std::vector<plot::Axes *> axs;
    // Rows left out of the last drawing because their category hue is missing (logged).
    qint64 missingHue = 0;

    // [display names + "None", column keys + null] of the sheet drawn.
    List datalistparm() const;
    void prepareparm();
    void _plot(const vlmfig::BuilderData &data) override;

    // How the options are asked; the default runs the settings dialog, tests replace it.
    using Ask = std::function<std::optional<Record>(QWidget *parent, const Record &setting)>;
    static Ask &askOptions();

protected:
    const VlmArray &storedsheet() const override { return data; }
};

// The sheet's columns as the statistics layer takes them, under the given names:
// numbers, or category texts for any other column.
plot::sns::DataTable snsTable(const VlmArray &sheet, const QStringList &names);

// What the sheet-drawing builders share: the sheet a request or a figure file hands
// over (ValueError for anything else), the display names and the dialog's lists.
const VlmArray &requestSheet(const vlmfig::BuilderData &data, const char *figure);
QStringList displayNames(const VlmArray &sheet);
List columnLists(const VlmArray &sheet);
// Refuses options that name a column of numbers without one finite value (the
// columns the options leave out do not count); the ValueError names the column.
void requireChosenValues(const plot::sns::DataTable &table, const Record &options);

} // namespace velmora::snsfig
