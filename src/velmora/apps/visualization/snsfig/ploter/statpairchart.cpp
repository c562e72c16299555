/*
 * Draws a grid figure from a copy of a table sheet: _plot copies the sheet, asks for options when
 * none are stored, draws through the subclass's drawgrid and hands the finished figure over for
 * display. The options stay in drawparm, so a later _plot on the same object does not ask again.
 * Pairplot adds its grid call and an estimate of its axes, which _plot passes on with the row
 * count.
 */
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

namespace velmora::snsfig {

// Returns a reference to one static function object, so replacing it changes the question for the
// pair and the joint figure alike, until it is set back.
SheetGridChart::Ask &SheetGridChart::askOptions()
{
    static Ask ask = [](QWidget *parent, const Record &pairsetting) {
        figureeditwidget::StatPairEditor dialog(parent, pairsetting);
        return dialog.getValue();
    };
    return ask;
}

SheetGridChart::SheetGridChart(const Record &figkwargs, const QString &figtype, const QString &figlabel)
    : Fig2DCoreSNS(figkwargs)
{
    settag(figtype, figlabel);
}

List SheetGridChart::datalistparm() const { return columnLists(data); }

void SheetGridChart::prepareparm()
{
    const Record base{{QStringLiteral("hue"), Value()},          {QStringLiteral("hue_order"), Value()},
                      {QStringLiteral("palette"), QStringLiteral("tab10")}, {QStringLiteral("vars"), Value()},
                      {QStringLiteral("x_vars"), Value()},       {QStringLiteral("y_vars"), Value()},
                      {QStringLiteral("kind"), QStringLiteral("scatter")},  {QStringLiteral("diag_kind"), QStringLiteral("auto")},
                      {QStringLiteral("markers"), Value()},      {QStringLiteral("height"), 2.5},
                      {QStringLiteral("aspect"), 1},             {QStringLiteral("corner"), false},
                      {QStringLiteral("dropna"), false}};
    pairplotsetting = Record{{QStringLiteral("baseparm"), base}, {QStringLiteral("datalist"), Value(datalistparm())}};
}

void SheetGridChart::_plot(const vlmfig::BuilderData &d)
{
    // The copy is needed because the columns are renamed after drawing, which must not reach the
    // caller's sheet. It also has to precede prepareparm, which builds the dialog's column lists
    // from data.
    data = requestSheet(d, "pair figure").deepcopy();
    prepareparm();
    if (drawparm.isNull()) {
        const std::optional<Record> chosen = askOptions()(this, pairplotsetting);
        if (!chosen) throw ValueError(cancelPlotText());
        drawparm = *chosen;
    }
    if (!drawparm.isRecord()) throw TypeError(QStringLiteral("the drawing options must be a record, not %1").arg(drawparm.repr()));
    const QStringList names = displayNames(data);
    const Record options = drawparm.toRecord();
    std::unique_ptr<plot::Figure> f = newfigure();
    plot::sns::FacetGrid grid;
    // The table, the statistics and the artists: off the GUI thread for a long sheet or
    // a grid of many axes.
    drawOffThread(
        data.rowcount(),
        [&] {
            const plot::sns::DataTable table = snsTable(data, names);
            requireChosenValues(table, options);
            grid = drawgrid(*f, table, options);
            layoutdrawn(*f, grid.layout_right);
        },
        gridAxes(options, names.size()));
    // The sheet kept (and written to figure files) carries the long names.
    data.setColumns(data.names());
    fg = grid;
    // The axes are read while f still owns the figure; the move into showdrawn leaves f empty.
    axs = f->get_axes();
    showdrawn(std::move(f), fg.layout_right, true);
}

qint64 SheetGridChart::gridAxes(const Record &, qint64) const { return 1; }

Pairplot::Pairplot(const Record &figkwargs) : SheetGridChart(figkwargs, QStringLiteral("SNS_PAIR"), QStringLiteral("pairplot")) {}

plot::sns::FacetGrid Pairplot::drawgrid(plot::Figure &fig, const plot::sns::DataTable &table, const Record &options)
{
    return plot::sns::pairplot(fig, table, options);
}

qint64 Pairplot::gridAxes(const Record &options, qint64 columns) const
{
    const Value vars = options.value(QStringLiteral("vars"));
    // A vars that is not null stands for both sides. A list counts its entries, a single text is
    // one, anything else takes all columns: three vars give 3 * 3 = 9 axes; two x_vars with no
    // y_vars on a sheet of five columns give 2 * 5 = 10.
    const auto side = [&](const char *key) -> qint64 {
        const Value v = vars.isNull() ? options.value(QLatin1String(key)) : vars;
        if (v.isList()) return qint64(v.toList().size());
        return v.isText() ? 1 : columns;
    };
    return side("x_vars") * side("y_vars");
}

} // namespace velmora::snsfig
