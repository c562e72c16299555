#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"

#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/colors.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"
#include "plot/text.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmcontour")

namespace velmora::vlmfig {

namespace {

const QString kClineparm = QStringLiteral("clineparm");
const QString kClabelparm = QStringLiteral("clabelparm");

// The labels of a first drawing: "%g" in black, 10 points.
Record firstLabels()
{
    return Record{{QStringLiteral("fmt"), QStringLiteral("%g")},
                  {QStringLiteral("font"), Record{{QStringLiteral("size"), 10}}},
                  {QStringLiteral("color"), QStringLiteral("#000000ff")}};
}

// Whether a normalisation's limits are those the first record writes: a "Normalize"
// from the smallest to the largest finite value of the matrix.
bool automaticLimits(const Record &norm, double lo, double hi)
{
    if (norm.value(QStringLiteral("normtype")).toString() != u"Normalize") return false;
    const Value value = norm.value(QStringLiteral("value"));
    if (!value.isRecord()) return false;
    const Value vmin = value.toRecord().value(QStringLiteral("vmin")), vmax = value.toRecord().value(QStringLiteral("vmax"));
    return vmin.isNumber() && vmax.isNumber() && vmin.toDouble() == lo && vmax.toDouble() == hi;
}

} // namespace

VlmContour::VlmContour(QString name, Matrix z, plot::Axes *ax, Record plotparm)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), z_(std::move(z))
{
}

void VlmContour::setPlotparm(const Record &parm)
{
    VlmDataArtist::setPlotparm(parm);
    keep(gridparm::holdNorm(plotparm()));
}

const QLoggingCategory &VlmContour::log() const { return logger(); }

plot::ContourSet *VlmContour::contourset() const { return dynamic_cast<plot::ContourSet *>(drawn()); }

void VlmContour::checkContourKeys(const Record &parm) const
{
    if (!filled()) {
        const Record &line = recordkit::part(parm, kClineparm);
        recordkit::size(line, QStringLiteral("linewidth"));
        // "None" is the last entry of the editor's line-style list: the lines are then
        // drawn without a stroke, as the engine draws a collection styled "None".
        static const QStringList styles{QStringLiteral("-"),      QStringLiteral("--"),     QStringLiteral("-."),
                                        QStringLiteral(":"),      QStringLiteral("solid"),  QStringLiteral("dashed"),
                                        QStringLiteral("dashdot"), QStringLiteral("dotted"), QStringLiteral("None")};
        if (!styles.contains(recordkit::text(line, QStringLiteral("linestyle"))))
            throw ValueError(QStringLiteral("'linestyle' must be one of %1").arg(styles.join(QStringLiteral(", "))));
    }
    const Value labels = parm.value(kClabelparm);
    if (labels.isNull()) return;
    if (!labels.isRecord()) throw TypeError(QStringLiteral("'clabelparm' must be a record or null"));
    const Record &l = labels.toRecord();
    recordkit::format(l, QStringLiteral("fmt"));
    if (l.contains(QStringLiteral("color")) && !l.at(QStringLiteral("color")).isNull()) recordkit::color(l, QStringLiteral("color"));
    if (!l.contains(QStringLiteral("font"))) return;
    const Record &font = recordkit::part(l, QStringLiteral("font"));
    for (const auto &[k, v] : font) {
        if (k == u"size") recordkit::size(font, k);
        else if (k == u"family" || k == u"style") recordkit::text(font, k);
        else if (k != u"weight") throw KeyError(QStringLiteral("the label font takes family, style, weight and size, not %1").arg(k));
    }
}

std::vector<plot::Text *> VlmContour::makeLabels(plot::ContourSet *cs, const Record &clabel) const
{
    Record kw{{QStringLiteral("inline"), false},
              {QStringLiteral("fontsize"), 10},
              {QStringLiteral("fmt"), clabel.at(QStringLiteral("fmt"))}};
    const Value color = clabel.value(QStringLiteral("color"));
    if (!color.isNull()) kw.insert(QStringLiteral("colors"), color);
    std::vector<plot::Text *> texts;
    if (filled()) {
        // Bands carry their labels on the lines between them.
        plot::ContourSet *lines = ax_->contour(plot::Grid2D(z_), List(cs->levels().begin(), cs->levels().end()),
                                               Record{{QStringLiteral("colors"), QStringLiteral("k")}});
        try {
            texts = lines->clabel({}, kw);
        } catch (...) {
            lines->remove();
            throw;
        }
        lines->remove();
    } else {
        texts = cs->clabel({}, kw);
    }
    // The labels are laid out only when drawn: math text the parser cannot read (a
    // format "$%g^$") made every later drawing of the figure fail, so the window went
    // blank. Refused here, the drawing that made them is taken off again.
    QString checked;
    for (const plot::Text *t : texts)
        if (t->get_text() != checked) {
            checked = t->get_text();
            plot::require_drawable_math(checked, QStringLiteral("contour label"), plot::RcParams::defaults());
        }
    if (clabel.contains(QStringLiteral("font"))) {
        const Record &font = clabel.at(QStringLiteral("font")).toRecord();
        for (plot::Text *t : texts) t->set_fontdict(font);
    }
    return texts;
}

Record VlmContour::firstrecord(plot::ContourSet *cs, double lo, double hi) const
{
    Record r = gridparm::firstrecord(lo, hi);
    Record place;
    for (const char *k : {"location", "pad", "fraction", "aspect"}) place.insert(QString::fromLatin1(k), r.at(QString::fromLatin1(k)));
    for (const auto &[k, v] : gridparm::readback(cs, name(), bar_.bar(), place)) r.insert(k, v);
    if (!filled()) {
        const double width = ax_->get_figure()->rc().number(QStringLiteral("lines.linewidth"));
        r.insert(kClineparm, Record{{QStringLiteral("linewidth"), width}, {QStringLiteral("linestyle"), QStringLiteral("-")}});
    }
    Record labels = firstLabels();
    if (!labels_.empty()) {
        const plot::Text *t = labels_.front();
        labels.insert(QStringLiteral("font"), Record{{QStringLiteral("family"), t->get_fontname()},
                                                     {QStringLiteral("style"), t->get_fontstyle()},
                                                     {QStringLiteral("weight"), t->get_fontweight()},
                                                     {QStringLiteral("size"), t->get_fontsize()}});
    }
    r.insert(kClabelparm, labels);
    return r;
}

std::vector<plot::Artist *> VlmContour::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty() || z_.front().empty())
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" is empty.").arg(name()));
    const plot::Grid2D grid(z_);
    const auto [lo, hi] = gridparm::finiteRange(grid.data);
    if (std::isnan(lo))
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" holds no finite value.").arg(name()));
    // Lines of one value have no level to follow: matplotlib draws none and its colour
    // bar then fails on a single boundary, which told the user only of the bar.
    if (!filled() && lo == hi)
        throw ValueError(QCoreApplication::translate("VlmContour", "Every value of the matrix of \"%1\" is %2: contour lines need values that differ.")
                             .arg(name(), QString::number(lo, 'g', 15)));
    const bool first = given.empty();
    if (!first) {
        gridparm::check(given, lo);
        checkContourKeys(given);
    }
    Record kw{{QStringLiteral("cmap"), QStringLiteral("jet")}};
    if (!first) {
        const Record &norm = recordkit::part(given, QStringLiteral("norm"));
        Record n = norm.at(QStringLiteral("value")).toRecord();
        // The record's first limits are the values' extremes, as its description has
        // them, while the first drawing (matplotlib's contour and contourf) scales its
        // colours to the range of the levels (1 to 8 for values 1 to 7.5). Applied as
        // limits, they re-coloured the contours at every reopen, copy and unchanged
        // OK or Apply (a filled contour of one value turned all the lowest colour).
        // Limits that are still the values' extremes therefore leave the scaling to
        // the levels, as drawn first; records written so before read the same way,
        // and any other limits are drawn as set.
        if (automaticLimits(norm, lo, hi)) {
            n.remove(QStringLiteral("vmin"));
            n.remove(QStringLiteral("vmax"));
        }
        n.insert(QStringLiteral("class"), norm.at(QStringLiteral("normtype")));
        kw.insert(QStringLiteral("norm"), n);
        kw.insert(QStringLiteral("alpha"), given.at(QStringLiteral("alpha")));
        if (!filled()) {
            const Record &line = given.at(kClineparm).toRecord();
            kw.insert(QStringLiteral("linewidths"), line.at(QStringLiteral("linewidth")));
            kw.insert(QStringLiteral("linestyles"), line.at(QStringLiteral("linestyle")));
        }
    }
    plot::ContourSet *cs = filled() ? ax_->contourf(grid, Value(), kw) : ax_->contour(grid, Value(), kw);
    cs->set_cmap(first ? plot::get_cmap(QStringLiteral("jet"), 256) : gridparm::cmapOf(given));
    cs->set_label(first ? name() : given.value(QStringLiteral("legend"), name()).toString());
    std::vector<plot::Artist *> made{cs};
    Value clabel = first ? Value(firstLabels()) : given.value(kClabelparm);
    if (clabel.isRecord() && !filled() && clabel.toRecord().value(QStringLiteral("color")).isNull()) {
        // The editor gives the labels of contour lines no colour. Labels that are there
        // keep theirs (they took the lines' colours at every Apply), an element drawn
        // from a record for the first time (a figure read, a copy) shows them black as
        // a new one does, and only labels made again after being taken away take the
        // colours of their lines.
        const bool drawnBefore = contourset() != nullptr;
        if (!labels_.empty() || !drawnBefore) {
            Record kept = clabel.toRecord();
            kept.insert(QStringLiteral("color"), labels_.empty() ? Value(firstLabels().at(QStringLiteral("color")))
                                                                 : Value(plot::to_hex(labels_.front()->get_color(), true)));
            clabel = kept;
        }
    }
    // Labels that are there stay where and as they stand when the record is applied
    // again on the same levels, as restyled labels do: made again, they were placed
    // in the layout of the moment (the colour bar beside the axes, the window's size),
    // so the first Apply that changed nothing moved and turned them.
    struct Standing {
        plot::Point at;
        double rotation;
    };
    std::vector<Standing> standing;
    const plot::ContourSet *former = contourset();
    if (clabel.isRecord() && former && !labels_.empty())
        for (const plot::Text *t : labels_) standing.push_back({t->get_position(), t->get_rotation()});
    std::vector<plot::Text *> texts;
    if (clabel.isRecord()) texts = makeLabels(cs, clabel.toRecord());
    if (!standing.empty() && standing.size() == texts.size() && former->levels() == cs->levels())
        for (size_t k = 0; k < texts.size(); ++k) {
            texts[k]->set_position(standing[k].at);
            texts[k]->set_rotation(standing[k].rotation);
        }
    made.insert(made.end(), texts.begin(), texts.end());
    Record barparm = first ? gridparm::firstrecord(lo, hi) : given;
    if (first) barparm.insert(QStringLiteral("ylabel"), QStringLiteral("Value"));
    bar_.make(ax_, cs, barparm);
    labels_ = std::move(texts);
    if (first) keep(gridparm::holdNorm(firstrecord(cs, lo, hi)));
    return made;
}

void VlmContour::create()
{
    plot();   // the first drawing keeps its record
}

void VlmContour::remove()
{
    bar_.drop();
    labels_.clear();
    VlmDataArtist::remove();
}

void VlmContour::writeMatrix(const h5::Group &group, const QString &name, const Matrix &z)
{
    // A frame of the matrix's rows and columns.
    const size_t rows = z.size(), cols = rows ? z.front().size() : 0;
    Columns c(cols, std::vector<double>(rows, std::nan("")));
    for (size_t r = 0; r < rows; ++r)
        for (size_t j = 0; j < cols && j < z[r].size(); ++j) c[j][r] = z[r][j];
    writeColumns(group, name, c);
}

Matrix VlmContour::readMatrix(const h5::Group &group, const QString &name)
{
    const Columns t = readColumns(group, name);   // columns of the stored rows
    Matrix rows(t.empty() ? 0 : t.front().size(), std::vector<double>(t.size()));
    for (size_t c = 0; c < t.size(); ++c)
        for (size_t r = 0; r < t[c].size(); ++r) rows[r][c] = t[c][r];
    return rows;
}

void VlmContour::save(h5::File &, const h5::Group &group) const
{
    writeMatrix(group, QStringLiteral("zdata"), z_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname")});
}

void VlmContour::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    z_ = readMatrix(group, QStringLiteral("zdata"));
    loaddrawn(ax, info);
    keep(gridparm::holdNorm(plotparm()));
}

std::shared_ptr<VlmDataArtist> VlmContour::clone() const
{
    return std::make_shared<VlmContour>(name(), z_, nullptr, plotparm());
}

std::shared_ptr<VlmDataArtist> VlmContourShade::clone() const
{
    return std::make_shared<VlmContourShade>(name(), zdata(), nullptr, plotparm());
}

} // namespace velmora::vlmfig
