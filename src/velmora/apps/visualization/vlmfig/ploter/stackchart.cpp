/*
 * Stacks several Y columns over one X column as a single element. _plot finds the two roles,
 * checks their counts, converts the columns while comparing lengths, and only then makes the axes,
 * so input refused by these checks draws nothing.
 */
#include "velmora/apps/visualization/vlmfig/ploter/stackchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "core/errors.h"
#include "plot/axes.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

StackChart::StackChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/stackchart_blue.svg"), QStringLiteral("StackChart"), true, QStringLiteral("StackChart"));
}

void StackChart::_plot(const BuilderData &data)
{
    // Data of another kind leaves roles, xs and ys null, so it passes both KeyError tests and ends
    // in the ValueError about column counts.
    const RoleData *roles = std::get_if<RoleData>(&data);
    const std::vector<VlmSeriers> *xs = nullptr, *ys = nullptr;
    if (roles)
        for (const auto &[role, cols] : *roles) {
            if (role == u"X") xs = &cols;
            if (role == u"Y") ys = &cols;
        }
    // A role the record does not hold is a lookup error naming it.
    if (roles && !xs) throw KeyError(QStringLiteral("'X'"));
    if (roles && !ys) throw KeyError(QStringLiteral("'Y'"));
    if (!xs || xs->empty() || !ys || ys->size() < 2)
        throw ValueError(QCoreApplication::translate("PlotBuilder", "one X and more than two Y column must be selected at least!"));
    if (xs->size() > 1)
        throw ValueError(QCoreApplication::translate("PlotBuilder", "Only one X column is supported for this plot!"));
    const std::vector<double> x = columnValues(xs->front(), QStringLiteral("X"));
    Columns y;
    QStringList names;
    for (const VlmSeriers &c : *ys) {
        y.push_back(columnValues(c, QStringLiteral("Y")));
        // The first column is compared with itself and passes; lengths 100, 100, 90 fail at the
        // third.
        if (y.back().size() != y.front().size())
            throw ValueError(QCoreApplication::translate("PlotBuilder", "The Y columns of a stack chart must have the same length."));
        names << c.longname();
    }
    plot::Axes *ax = creatax();
    auto element = std::make_shared<VlmStackPg>(QStringLiteral("stack0"), x, std::move(y), ax, names);
    element->create();
    creatartist(ax, element);
    // Set after create, so these labels replace any the element gave the axes; the Y label comes
    // from the first Y column alone.
    ax->set_xlabel(xs->front().label());
    ax->set_ylabel(ys->front().label());
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
