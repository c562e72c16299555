#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/dtype.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.snsfig.ploter.statdischart")

namespace velmora::snsfig {

const VlmArray &requestSheet(const vlmfig::BuilderData &d, const char *figure)
{
    const auto *sheet = std::get_if<VlmArray>(&d);
    if (!sheet) throw ValueError(QStringLiteral("the %1 draws a whole sheet").arg(QString::fromLatin1(figure)));
    return *sheet;
}

QStringList displayNames(const VlmArray &sheet)
{
    const QStringList keys = sheet.columns(), names = sheet.names();
    QStringList out;
    for (int i = 0; i < keys.size(); ++i)
        out << (names.value(i).isEmpty() ? keys[i] : names[i]);
    return out;
}

void requireChosenValues(const plot::sns::DataTable &table, const Record &options)
{
    const auto check = [&table](const Value &v) {
        if (!v.isText()) return;
        const QString name = v.toString();
        if (!table.contains(name) || !table.is_numeric(name)) return;
        const std::vector<double> &values = table.numbers(name);
        if (std::none_of(values.begin(), values.end(), [](double d) { return std::isfinite(d); }))
            throw ValueError(QCoreApplication::translate("Visual2D", "The column \"%1\" holds no finite value to plot.").arg(name));
    };
    for (const auto &[key, v] : options) {
        if (v.isList())
            for (const Value &item : v.toList()) check(item);
        else
            check(v);
    }
}

namespace {

// The size in inches, without a legend, of the grid of facets the options ask for:
// a facet per distinct value of the row and col columns, height and aspect as the
// engine takes them. A lower bound of the drawn figure.
std::pair<double, double> facetGridInches(const plot::sns::DataTable &table, const Record &kw)
{
    const auto levels = [&table](const Value &v) -> qsizetype {
        if (!v.isText() || !table.contains(v.toString())) return 1;
        const QString name = v.toString();
        if (table.is_numeric(name)) {
            std::vector<double> values;
            for (double d : table.numbers(name))
                if (std::isfinite(d)) values.push_back(d);
            std::sort(values.begin(), values.end());
            return std::max<qsizetype>(1, std::unique(values.begin(), values.end()) - values.begin());
        }
        QSet<QString> texts;
        for (const QString &t : table.categories(name))
            if (!t.isEmpty()) texts.insert(t);
        return std::max<qsizetype>(1, texts.size());
    };
    const qsizetype nrow = levels(kw.value(QStringLiteral("row"))), nfacetCols = levels(kw.value(QStringLiteral("col")));
    qsizetype rows = nrow, cols = nfacetCols;
    const int wrap = kw.value(QStringLiteral("col_wrap")).isNumber() ? kw.value(QStringLiteral("col_wrap")).asInt(0) : 0;
    if (wrap > 0 && kw.value(QStringLiteral("row")).isNull() && !kw.value(QStringLiteral("col")).isNull()) {
        cols = std::min<qsizetype>(wrap, nfacetCols);
        rows = (nfacetCols + cols - 1) / cols;
    }
    const double height = kw.value(QStringLiteral("height")).isNumber() ? kw.value(QStringLiteral("height")).toDouble() : 5.0;
    const double aspect = kw.value(QStringLiteral("aspect")).isNumber() ? kw.value(QStringLiteral("aspect")).toDouble() : 1.0;
    return {double(cols) * height * aspect, double(rows) * height};
}

} // namespace

List columnLists(const VlmArray &sheet)
{
    List names, keys;
    for (const QString &n : displayNames(sheet))
        names.push_back(n);
    for (const QString &k : sheet.columns())
        keys.push_back(k);
    names.push_back(QStringLiteral("None"));
    keys.push_back(Value());
    return List{Value(names), Value(keys)};
}

namespace {

enum class ObjectKind { Texts, Truths, Integers, Floats };

// What an object column's cells are, missing ones aside: truth values only, numbers
// (floats when any is one), or anything else.
ObjectKind objectKind(const frame::Column &c)
{
    if (c.dtype() != frame::DType::Object) return ObjectKind::Texts;
    bool truths = true, floats = false, any = false;
    for (std::int64_t i = 0; i < c.size(); ++i) {
        const frame::Scalar v = c.at(i);
        if (v.isMissing()) continue;
        if (!v.isNumber() && !v.isBool()) return ObjectKind::Texts;
        any = true;
        truths = truths && v.isBool();
        floats = floats || v.isFloat();
    }
    if (!any) return ObjectKind::Texts;
    return truths ? ObjectKind::Truths : floats ? ObjectKind::Floats : ObjectKind::Integers;
}

} // namespace

plot::sns::DataTable snsTable(const VlmArray &sheet, const QStringList &names)
{
    plot::sns::DataTable t;
    const frame::DataFrame df = sheet.data();
    for (int j = 0; j < names.size(); ++j) {
        if (t.contains(names[j])) continue;
        const frame::ColumnPtr c = df.columnAt(j);
        const frame::DType dt = c->dtype();
        if (frame::isNumeric(dt)) {
            // Levels of a float column read as seaborn shows them ("1.0"), of a
            // whole-number column as integers.
            t.add(names[j], c->toDoubles(), dt == frame::DType::Float64 || dt == frame::DType::Float32);
        } else if (dt == frame::DType::Bool) {
            // seaborn takes truth values as the numbers 1 and 0 (bins, densities, the
            // pair grid's columns); as levels they read "False" and "True". They were
            // drawn as texts, their density refused as "categorical".
            t.add_truths(names[j], c->toDoubles());
        } else if (const ObjectKind kind = objectKind(*c); kind != ObjectKind::Texts) {
            // An object column of numbers and missing cells (a float column with a gap
            // once whole numbers were pasted into it) is numbers to seaborn as well.
            if (kind == ObjectKind::Truths)
                t.add_truths(names[j], c->toDoubles());
            else
                t.add(names[j], c->toDoubles(), kind == ObjectKind::Floats);
        } else {
            QStringList texts;
            for (std::int64_t i = 0; i < c->size(); ++i)
                texts << (c->isna(i) ? QString() : c->at(i).str());
            t.add(names[j], texts);
        }
    }
    return t;
}

Displot::Ask &Displot::askOptions()
{
    static Ask ask = [](QWidget *parent, const Record &setting) {
        figureeditwidget::SNSDISEditer dialog(parent, setting);
        return dialog.getValue();
    };
    return ask;
}

Displot::Displot(const Record &figkwargs) : Fig2DCoreSNS(figkwargs) { settag(QStringLiteral("SNS_DIS"), QStringLiteral("displot")); }

List Displot::datalistparm() const { return columnLists(data); }

void Displot::prepareparm()
{
    const Record base{{QStringLiteral("x"), QStringLiteral("A")},
                      {QStringLiteral("y"), Value()},
                      {QStringLiteral("hue"), Value()},
                      {QStringLiteral("row"), Value()},
                      {QStringLiteral("col"), Value()},
                      {QStringLiteral("kind"), QStringLiteral("hist")},
                      {QStringLiteral("rug"), false},
                      {QStringLiteral("color"), QStringLiteral("#1f77b4ff")},
                      // Held by reference: the settings dialog's normalisation is this record.
                      {QStringLiteral("hue_norm"),
                       Value::shared(Record{{QStringLiteral("normtype"), QStringLiteral("Normalize")},
                                            {QStringLiteral("value"), Record{{QStringLiteral("vmax"), 0}, {QStringLiteral("vmin"), 1}}}})},
                      {QStringLiteral("palette"), QStringLiteral("tab10")},
                      {QStringLiteral("log_scale"), false}};
    displotsetting = Record{{QStringLiteral("baseparm"), base}, {QStringLiteral("datalist"), Value(datalistparm())}};
}

void Displot::_plot(const vlmfig::BuilderData &d)
{
    data = requestSheet(d, "distribution figure").deepcopy();
    prepareparm();
    if (drawparm.isNull()) {
        const std::optional<Record> chosen = askOptions()(this, displotsetting);
        if (!chosen) throw ValueError(cancelPlotText());
        drawparm = *chosen;
    }
    if (!drawparm.isRecord()) throw TypeError(QStringLiteral("the drawing options must be a record, not %1").arg(drawparm.repr()));
    const QStringList names = displayNames(data);
    const Record options = drawparm.toRecord();
    std::unique_ptr<plot::Figure> f = newfigure();
    plot::sns::FacetGrid grid;
    int missing = 0;
    // The table, the statistics and the artists: off the GUI thread for a long sheet.
    // A cumulative density of two columns integrates every kernel over every grid point,
    // ten times the work of the plain density (4999 rows held the window 3 s): it counts
    // its rows tenfold.
    const bool cumulativeSurface = options.value(QStringLiteral("kind")).asString() == u"kde"
                                   && !options.value(QStringLiteral("x")).isNull()
                                   && !options.value(QStringLiteral("y")).isNull()
                                   && options.value(QStringLiteral("cumulative"), false).truthy();
    drawOffThread(data.rowcount() * (cumulativeSurface ? 10 : 1), [&] {
        const plot::sns::DataTable table = snsTable(data, names);
        requireChosenValues(table, options);
        Record kw = options;
        // The engine maps hue levels by category; the normalisation record stays with the options.
        kw.remove(QStringLiteral("hue_norm"));
        const bool logScale = kw.take(QStringLiteral("log_scale"), false).truthy();
        const bool bivariate = !kw.value(QStringLiteral("x")).isNull() && !kw.value(QStringLiteral("y")).isNull();
        // Texts have no logarithm: a column of them on a log axis drew bars of its category
        // positions with the categories' names lost (seaborn fails on it as well).
        if (logScale)
            for (const char *axis : {"x", "y"})
                if (const Value v = kw.value(QString::fromLatin1(axis)); !v.isNull() && table.contains(v.asString())
                                                                         && !table.is_numeric(v.asString()))
                    throw ValueError(QCoreApplication::translate("Visual2D", "The column \"%1\" holds texts, which have no logarithmic scale.")
                                         .arg(v.asString()));
        // The engine bins and estimates in the logarithms, as seaborn's log_scale does
        // (linear bins on the log axes crowded at their top).
        if (logScale)
            kw.insert(QStringLiteral("log_scale"), true);
        if (const Value hue = kw.value(QStringLiteral("hue")); !hue.isNull() && table.contains(hue.asString())
                                                                && !table.is_numeric(hue.asString())) {
            for (const QString &level : table.categories(hue.asString()))
                if (level.isEmpty()) ++missing;
        }
        // A grid that cannot be drawn is refused before its facets are drawn: a facet per
        // value of a numeric column of 4000 rows held the window for a minute before the
        // refusal of its figure of 2 million pixels.
        const auto [gridWidth, gridHeight] = facetGridInches(table, kw);
        refuseOversize(gridWidth, gridHeight, f->get_dpi());
        grid = plot::sns::displot(*f, table, kw);
        if (logScale) {
            const bool alongY = kw.value(QStringLiteral("x")).isNull();
            for (plot::Axes *ax : f->get_axes()) {
                if (bivariate || !alongY) ax->set_xscale(QStringLiteral("log"));
                if (bivariate || alongY) ax->set_yscale(QStringLiteral("log"));
            }
        }
        // The window's tight layout keeps the axes left of the hue legend.
        layoutdrawn(*f, grid.layout_right);
    });
    // The sheet kept (and written to figure files) carries the long names.
    data.setColumns(data.names());
    missingHue = missing;
    if (missing > 0)
        qCInfo(logger).noquote() << QStringLiteral("%1 rows without a value of %2 are left out of the figure")
                                        .arg(missing)
                                        .arg(options.value(QStringLiteral("hue")).asString());
    fg = grid;
    axs = f->get_axes();
    showdrawn(std::move(f), fg.layout_right, true);
}

} // namespace velmora::snsfig
