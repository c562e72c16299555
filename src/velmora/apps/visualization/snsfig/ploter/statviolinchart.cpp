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
    const plot::sns::DataTable table = snsTable(data, displayNames(data));
    // The sheet kept (and written to figure files) carries the long names.
    data.setColumns(data.names());
    Record kw = drawparm.toRecord();
    requireChosenValues(table, kw);
    kw.remove(QStringLiteral("data"));
    kw.remove(QStringLiteral("ax"));
    violins = plot::sns::violinplot(ax, table, kw);
    showdrawn(std::move(pending_));
}

} // namespace velmora::snsfig
