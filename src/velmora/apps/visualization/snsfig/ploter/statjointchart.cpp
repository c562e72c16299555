/*
 * Reduces the pair dialog's options to the few keywords of a joint grid and draws it.
 * SheetGridChart::_plot runs the flow and calls drawgrid within its drawing step, where
 * jointkwargs translates the options.
 */
#include "velmora/apps/visualization/snsfig/ploter/statjointchart.h"

#include "core/errors.h"

namespace velmora::snsfig {

JointPlot::JointPlot(const Record &figkwargs) : SheetGridChart(figkwargs, QStringLiteral("SNS_JOINT"), QStringLiteral("jointplot"))
{
}

Record JointPlot::jointkwargs(const Record &options)
{
    const QStringList vars = options.value(QStringLiteral("vars")).asStringList();
    QStringList xs = options.value(QStringLiteral("x_vars")).asStringList();
    QStringList ys = options.value(QStringLiteral("y_vars")).asStringList();
    if (xs.isEmpty()) xs = vars;
    // An x taken from vars uses up the first entry, so y starts at the second: vars [a, b] gives x
    // = a, y = b, while x_vars [c] with the same vars gives y = a.
    if (ys.isEmpty()) ys = vars.mid(xs == vars ? 1 : 0);
    Record kw;
    kw.insert(QStringLiteral("x"), xs.isEmpty() ? Value() : Value(xs.front()));
    kw.insert(QStringLiteral("y"), ys.isEmpty() ? Value() : Value(ys.front()));
    const Value hue = options.value(QStringLiteral("hue"));
    // A list must hold exactly one name, so an empty list is refused too; null or a plain name
    // passes unchanged.
    if (hue.isList() && hue.toList().size() != 1)
        throw ValueError(QStringLiteral("the joint figure colours by one hue column, not %1").arg(hue.repr()));
    kw.insert(QStringLiteral("hue"), hue.isList() ? hue.toList().front() : hue);
    for (const char *key : {"kind", "palette", "height", "dropna"})
        if (options.contains(QString::fromLatin1(key))) kw.insert(QString::fromLatin1(key), options.at(QString::fromLatin1(key)));
    return kw;
}

plot::sns::FacetGrid JointPlot::drawgrid(plot::Figure &fig, const plot::sns::DataTable &table, const Record &options)
{
    return plot::sns::jointplot(fig, table, jointkwargs(options));
}

} // namespace velmora::snsfig
