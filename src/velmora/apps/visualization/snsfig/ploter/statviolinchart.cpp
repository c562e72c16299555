/*
 * Draws a violin plot of a table sheet on a single axes. _plot has loaddata copy the sheet and
 * make the figure, asks for options if drawparm is null, then draws and passes the figure on. The
 * figure exists before the question is asked, so a cancelled dialog leaves it in pending_ until
 * the next prepareax replaces it.
 */
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"

namespace velmora::snsfig {

StatViolinChart::Ask &StatViolinChart::askOptions()
{
    static Ask ask = [](QWidget *parent, const List &violinconfig) {
        figureeditwidget::StatViolinEditor dialog(parent, violinconfig);
        return dialog.getValue();
    };
    return ask;
}

StatViolinChart::StatViolinChart(const Record &figkwargs) : Fig2DCoreSNS(figkwargs)
{
    settag(QStringLiteral("SNS_Violin"), QStringLiteral("violinchart"));
}

List StatViolinChart::datalistparm() const { return columnLists(data); }

void StatViolinChart::prepareax()
{
    pending_ = createfig();
    gs = pending_->add_gridspec(1, 1);
    ax = pending_->add_subplot((*gs)(0, 0));
    ax->set_gid(QStringLiteral("ax0"));
}

void StatViolinChart::loaddata(const VlmArray &sheet)
{
    // A deep copy, because _plot later renames the columns of data and the caller's sheet has to
    // keep its own.
    data = sheet.deepcopy();
    prepareax();
}

void StatViolinChart::_plot(const vlmfig::BuilderData &d)
{
    loaddata(requestSheet(d, "violin figure"));
    if (drawparm.isNull()) {
        const std::optional<Record> chosen = askOptions()(this, datalistparm());
        if (!chosen) throw ValueError(cancelPlotText());
        drawparm = *chosen;
    }
    if (!drawparm.isRecord()) throw TypeError(QStringLiteral("the drawing options must be a record, not %1").arg(drawparm.repr()));
    const QStringList names = displayNames(data);
    Record kw = drawparm.toRecord();
    // The table and the axes are passed to violinplot as arguments of their own, so entries under
    // these two names are dropped. Only the copy kw loses them; drawparm keeps the record as it
    // was given.
    kw.remove(QStringLiteral("data"));
    kw.remove(QStringLiteral("ax"));
    plot::sns::ViolinPlot drawn;
    // The table, the statistics and the artists: off the GUI thread for a long sheet.
    drawOffThread(data.rowcount(), [&] {
        const plot::sns::DataTable table = snsTable(data, names);
        // Runs before violinplot, so a chosen number column without a finite value ends in a
        // ValueError naming it, with nothing drawn yet.
        requireChosenValues(table, kw);
        drawn = plot::sns::violinplot(ax, table, kw);
        layoutdrawn(*pending_, std::nullopt);
    });
    // The sheet kept (and written to figure files) carries the long names.
    data.setColumns(data.names());
    // The member is set only after the drawing step, which works on the local drawn.
    violins = drawn;
    showdrawn(std::move(pending_), std::nullopt, true);
}

} // namespace velmora::snsfig
