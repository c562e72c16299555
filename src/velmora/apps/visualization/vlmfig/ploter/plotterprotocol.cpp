#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/largebuffer.h"
#include "plot/font.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"
#include "plot/text.h"

#include <QCoreApplication>
#include <QIcon>
#include <QInputDialog>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace velmora::vlmfig {

namespace {

QString trc(const char *text) { return QCoreApplication::translate("PlotBuilder", text); }

const std::vector<VlmSeriers> *roleColumns(const RoleData &data, const QString &role)
{
    for (const auto &[key, columns] : data)
        if (key == role) return &columns;
    return nullptr;
}

QString columnName(const VlmSeriers &column)
{
    try {
        return column.longname();
    } catch (const Error &) {
        return QString();
    }
}

QString headerText(const VlmSeriers &column, int which)
{
    try {
        return which == 0 ? column.longname() : column.unit();
    } catch (const Error &) {
        return QString();
    }
}

// The elements label their axes "name/unit" from the columns (the offset lines their
// ticks with the bare names). A name in math text the parser cannot read ("$x^$")
// made every drawing of the figure fail, so its window stayed blank, and the figure
// saved with it could not be read back: such a column is refused before anything is
// drawn, with the parser's reason.
void requireDrawableNames(const QString &role, const QString &name, const QString &unit)
{
    for (const QString &label : {name, unit.isEmpty() ? name : QStringLiteral("%1/%2").arg(name, unit)}) {
        if (!plot::is_math_text(label)) continue;
        try {
            (void)plot::layout_math(label, plot::FontProperties(), plot::RcParams::defaults(), 72);
        } catch (const Error &e) {
            throw ValueError(trc("The %1 column \"%2\" cannot label an axis: %3").arg(role, name, e.message()));
        }
    }
}

} // namespace

QString noXYMessage() { return trc("one X and Y must be selected at least!"); }

std::vector<double> columnValues(const VlmSeriers &column, const QString &role)
{
    try {
        const frame::NDArray values = column.values();
        const frame::DType t = values.dtype();
        if (t != frame::DType::Float64 && t != frame::DType::Float32 && t != frame::DType::Int64 && t != frame::DType::Bool
            && t != frame::DType::Object)
            throw TypeError(QStringLiteral("not numbers"));
        // A long column of floats is copied into memory that takes huge pages.
        if (t == frame::DType::Float64) {
            const auto &f = values.flat().f64();
            return plot::large_copy(f.data(), size_t(f.size()));
        }
        return values.toDoubles();
    } catch (const Error &) {
        throw ValueError(trc("The %1 column \"%2\" does not hold numbers.").arg(role, columnName(column)));
    }
}

const std::vector<VlmSeriers> &rolelist(const BuilderData &data, const QString &role)
{
    const RoleData *roles = std::get_if<RoleData>(&data);
    if (!roles) throw ValueError(noXYMessage());
    const std::vector<VlmSeriers> *columns = roleColumns(*roles, role);
    if (!columns) throw KeyError(QStringLiteral("'%1'").arg(role));
    return *columns;
}

std::vector<XYPair> xyPairs(const BuilderData &data, bool withErrors)
{
    // A role the record does not hold is a lookup error naming it; a role without
    // columns is the user's selection, told as such.
    const std::vector<VlmSeriers> *xs = &rolelist(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = &rolelist(data, QStringLiteral("Y"));
    if (xs->empty() || ys->empty()) throw ValueError(noXYMessage());
    // Error columns go to the Y columns by position. A Y column without a usable one
    // (fewer error columns than Y columns, one that does not hold numbers or not one
    // value per point) is drawn without a band; the figure never fails for it.
    const std::vector<VlmSeriers> *errs = withErrors ? columnsOf(data, QStringLiteral("yerr")) : nullptr;

    std::vector<XYPair> out;
    out.reserve(ys->size());
    for (size_t i = 0; i < ys->size(); ++i) {
        const VlmSeriers &xc = i < xs->size() ? (*xs)[i] : xs->back();
        const VlmSeriers &yc = (*ys)[i];
        XYPair p;
        p.xname = headerText(xc, 0);
        p.yname = headerText(yc, 0);
        p.xunit = headerText(xc, 1);
        p.yunit = headerText(yc, 1);
        requireDrawableNames(QStringLiteral("X"), p.xname, p.xunit);
        requireDrawableNames(QStringLiteral("Y"), p.yname, p.yunit);
        p.x = columnValues(xc, QStringLiteral("X"));
        p.y = columnValues(yc, QStringLiteral("Y"));
        if (errs && i < errs->size()) {
            try {
                std::vector<double> e = columnValues((*errs)[i], QStringLiteral("yerr"));
                if (e.size() == p.y.size()) p.yerr = std::move(e);
            } catch (const ValueError &) {
                // Not numbers: no band for this line.
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

const std::vector<VlmSeriers> *columnsOf(const BuilderData &data, const QString &role)
{
    const RoleData *roles = std::get_if<RoleData>(&data);
    return roles ? roleColumns(*roles, role) : nullptr;
}

bool isNumericColumn(const VlmSeriers &column)
{
    const frame::DType t = column.values().dtype();
    return t == frame::DType::Float64 || t == frame::DType::Float32 || t == frame::DType::Int64;
}

QStringList columnTexts(const VlmSeriers &column)
{
    const frame::NDArray values = column.values();
    QStringList out;
    if (values.dtype() == frame::DType::Float32) {
        // A float32 number by its own shortest text ("0.3"), as NumPy writes it, not by
        // the full text of the double it widens to ("0.30000001192092896").
        const auto &f = values.flat().f32();
        for (size_t i = 0; i < size_t(f.size()); ++i) {
            const float v = f[i];
            if (std::isnan(v)) out << QStringLiteral("nan");
            else if (std::isinf(v)) out << (v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf"));
            else {
                char buf[48];
                const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
                std::string text;
                appendReprLayout(text, std::string_view(buf, size_t(res.ptr - buf)));
                out << QString::fromLatin1(text.data(), qsizetype(text.size()));
            }
        }
        return out;
    }
    for (std::int64_t i = 0; i < values.size(); ++i) out << values.at(i).str();
    return out;
}

SheetColumns sheetColumns(const BuilderData &data, bool firstMayBeTexts, const QString &role)
{
    const VlmArray *sheet = std::get_if<VlmArray>(&data);
    if (!sheet || !sheet->hasData() || sheet->colcount() == 0) throw ValueError(trc("no data selected"));
    SheetColumns out;
    // The columns by position (a lookup by letter reads the whole list of letters).
    const frame::DataFrame values = sheet->data(), header = sheet->htinfo();
    std::vector<VlmSeriers> cols;
    cols.reserve(size_t(values.cols()));
    for (std::int64_t j = 0; j < values.cols(); ++j) {
        const frame::Scalar letter = values.columns().at(j);
        const bool aligned = j < header.cols() && header.columns().at(j) == letter;
        cols.push_back(aligned ? VlmSeriers(values.icolumn(j), header.icolumn(j)) : *(*sheet)[letter.str()]);
    }
    // Long columns are read out side by side.
    out.values.resize(cols.size());
    std::vector<QString> failed(cols.size());
    size_t cells = 0;
    for (const VlmSeriers &c : cols) cells += size_t(std::max<qint64>(0, c.shape()));
    diststats::parallelFor(cols.size(), [&](size_t i) {
        try {
            out.values[i] = columnValues(cols[i], role);
        } catch (const ValueError &e) {
            failed[i] = QString::fromUtf8(e.what());
        }
    }, diststats::threadsFor(cells));
    if (firstMayBeTexts && cols.size() >= 2 && !failed[0].isEmpty()) {
        out.firstTexts = columnTexts(cols[0]);
        out.firstRefusal = failed[0];
        out.values[0].assign(size_t(out.firstTexts->size()), std::nan(""));
        failed[0].clear();
    }
    for (const QString &f : failed)
        if (!f.isEmpty()) throw ValueError(f);
    out.names = sheet->names();
    out.units = sheet->units();
    return out;
}

std::optional<int> PlotBuilder::gridColumnsDialog(QWidget *parent, int count)
{
    // No minimum of its own: a count the grid cannot take fails the figure when the grid
    // is laid out.
    return columnCountDialog(parent, trc("Set columns"), trc("Enter colum num:"), count);
}

std::optional<int> PlotBuilder::columnCountDialog(QWidget *parent, const QString &title, const QString &label, int maximum)
{
    // The toolkit's integer question, with the theme's style sheet on itself: the figure
    // window that asks is not on screen yet, so no theme reached the question and it
    // stayed light in the dark themes.
    QInputDialog dialog(parent);
    dialog.setStyleSheet(vlmtheme().readstyle());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(-2147483647, maximum);
    dialog.setIntValue(2);
    dialog.setIntStep(1);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.intValue();
}

PlotBuilder::ColumnsAsk &PlotBuilder::askGridColumns()
{
    static ColumnsAsk ask = gridColumnsDialog;
    return ask;
}

std::pair<int, int> PlotBuilder::gridshape(int count, bool zeroIsOne)
{
    int cols = 1;
    if (count > 1) {
        const std::optional<int> asked = askGridColumns() ? askGridColumns()(this, count) : std::nullopt;
        cols = asked ? std::min(*asked, count) : 2;
    }
    return gridrows(count, cols, zeroIsOne);
}

std::pair<int, int> PlotBuilder::gridrows(int count, int cols, bool zeroIsOne)
{
    if (cols == 0 && zeroIsOne) return {1, 1};
    // A count of columns the grid cannot take (0 where it does not stand for one axes, or
    // below 0) fails the figure in words in the interface language, where it failed with
    // "division by zero" or "Number of rows must be a positive integer, not -3".
    if (cols <= 0 && count > 0)
        throw ValueError(trc("The figure cannot be laid out on %1 grid columns: a grid needs at least one column.").arg(cols));
    // The rows are the count over the columns, taken up to the next whole number.
    const int rows = int(std::ceil(double(count) / double(cols)));
    if (rows <= 0) throw ValueError(QStringLiteral("Number of rows must be a positive integer, not %1").arg(rows));
    if (cols < 0) throw ValueError(QStringLiteral("Number of columns must be a positive integer, not %1").arg(cols));
    return {rows, cols};
}

PlotBuilder::PlotBuilder(QWidget *parent) : Fig2DCore(parent)
{
    // A saved figure is read into a fresh builder: the kinds it holds must be known.
    registerDataElements();
    if (!artistobj().contains(QStringLiteral("Line2d"))) registerlinekinds(artistobj());
}

void PlotBuilder::settag(const QString &icon, const QString &figtype, bool fitenabled, const QString &figlabel)
{
    setIconPath(icon);
    tag = Record{{QStringLiteral("widgettype"), QStringLiteral("figure")},
                 {QStringLiteral("figtype"), figtype},
                 {QStringLiteral("fitenabled"), fitenabled},
                 {QStringLiteral("figlabel"), figlabel}};
    info = Record();
}

plot::Axes *PlotBuilder::creatax(int rows, int cols)
{
    setgrid(rows, cols);
    return cellax(QStringLiteral("ax0"), 0, 0);
}

plot::Axes *PlotBuilder::cellax(const QString &obname, int row, int col, plot::Axes *sharex, plot::Axes *sharey)
{
    auto gs = setupio().gridspecs();
    plot::Axes *ax = fig()->add_subplot((*gs)(row, col), {}, sharex, sharey);
    addaxs(ax, obname, std::nullopt,
           Record{{QStringLiteral("row"), List{row, row}}, {QStringLiteral("col"), List{col, col}}});
    return ax;
}

void PlotBuilder::creatartist(plot::Axes *ax, const VlmArtistPtr &element) { addartist(ax, element); }

void PlotBuilder::hideticklabels(plot::Axes *ax, const QString &axis)
{
    const bool x = axis == u"x";
    ax->tick_params(axis, Record{{x ? QStringLiteral("labelbottom") : QStringLiteral("labelleft"), false}});
    for (bool minor : {false, true})
        for (plot::Text *t : x ? ax->get_xticklabels(minor) : ax->get_yticklabels(minor)) t->set_visible(false);
}

void PlotBuilder::getfigureparam() { setupio().getfigureparm(setupio().isgrid()); }

} // namespace velmora::vlmfig
