#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::figureeditwidget {

namespace {

std::vector<double> numberList(const Value &v, const char *key)
{
    if (v.isArray()) return v.toArray();
    if (!v.isList()) throw TypeError(QStringLiteral("'%1' must be a list of numbers, not %2").arg(QLatin1String(key), v.repr()));
    std::vector<double> out;
    for (const Value &n : v.toList()) out.push_back(n.asDouble());
    return out;
}

List toList(const std::vector<double> &v)
{
    List out;
    for (double d : v) out.push_back(d);
    return out;
}

QString trc(const char *text) { return QCoreApplication::translate("HistoEditor", text); }

} // namespace

EventEditer::EventEditer(const Record &eventconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = eventconfig;
    colors = fieldControl<ColorList>(formLayout, 2, this);
    lineoffsets = fieldControl<ListTableEditor>(formLayout, 3, this);
    linelengths = fieldControl<ListTableEditor>(formLayout, 4, this);
}

void EventEditer::writesetting()
{
    const Record &p = settingparm_;
    const QString style = p.at(QStringLiteral("linestyles")).asString();
    if (comboBox_linestyle->findText(style) < 0) comboBox_linestyle->addItem(style);
    comboBox_linestyle->setCurrentText(style);
    linewidth->setValue(p.at(QStringLiteral("linewidths")).asDouble());
    colors->setColors(vlmfig::recordkit::colors(p, QStringLiteral("colors"), 0));
    lineoffsets->setDatalist(toList(numberList(p.at(QStringLiteral("lineoffsets")), "lineoffsets")));
    linelengths->setDatalist(toList(numberList(p.at(QStringLiteral("linelengths")), "linelengths")));
}

Record EventEditer::readsetting() const
{
    return Record{{QStringLiteral("linestyles"), comboBox_linestyle->currentText()},
                  {QStringLiteral("linewidths"), linewidth->value()},
                  {QStringLiteral("colors"), colors->colors()},
                  {QStringLiteral("lineoffsets"), lineoffsets->datalist()},
                  {QStringLiteral("linelengths"), linelengths->datalist()}};
}

std::vector<double> logbinedges(double lo, double hi, int count)
{
    if (!(lo > 0) || !(hi > lo) || count < 1 || !std::isfinite(hi))
        throw ValueError(trc("Log-spaced bins need a range above zero, from a smaller to a larger value."));
    // numpy.geomspace: 10 ** linspace(log10(lo), log10(hi)), the ends exact.
    const double a = std::log10(lo), b = std::log10(hi);
    const double step = (b - a) / count;
    std::vector<double> out(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) out[size_t(i)] = std::pow(10.0, double(i) * step + a);
    out.front() = lo;
    out.back() = hi;
    return out;
}

HistoEditor::HistoEditor(const Record &histconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = histconfig;
    facecolor = fieldControl<ColorLayout>(formLayout, 8, this);
    edgecolor = fieldControl<ColorLayout>(formLayout, 9, this);
}

void HistoEditor::writesetting()
{
    const Record &p = settingparm_;
    lineEdit_label->setText(p.at(QStringLiteral("label")).asString());
    const Value &bins = p.at(QStringLiteral("bins"));
    // Edges, as log-spaced bins leave them, show as their count.
    const bool edges = bins.isList() || bins.isArray();
    const QString binsText = edges ? QString::number(qint64(numberList(bins, "bins").size()) - 1) : bins.asString();
    comboBox_bins->setCurrentText(binsText);
    checkBox_logbins->setChecked(edges);
    const Value &range = p.value(QStringLiteral("range"));
    const std::vector<double> r = range.isNull() ? std::vector<double>{} : numberList(range, "range");
    if (r.size() == 2) {
        range_min->setValue(r[0]);
        range_max->setValue(r[1]);
        // The boxes show the range rounded: left as shown, it is read back exact.
        shownRange_ = {range_min->value(), range_max->value(), r[0], r[1]};
    }
    checkBox_density->setChecked(p.at(QStringLiteral("density")).truthy());
    comboBox_histtype->setCurrentText(p.at(QStringLiteral("histtype")).asString());
    comboBox_orientation->setCurrentText(p.at(QStringLiteral("orientation")).asString());
    facecolor->setColor(p.at(QStringLiteral("facecolor")));
    edgecolor->setColor(p.at(QStringLiteral("edgecolor")));
    linewidth->setValue(p.at(QStringLiteral("linewidth")).asDouble());
    rwidth->setValue(p.value(QStringLiteral("rwidth"), 1.0).asDouble(1.0));
    const Value &hatch = p.at(QStringLiteral("hatch"));
    comboBox_hatch->setCurrentText(hatch.isNull() ? QString() : hatch.asString());
}

Record HistoEditor::readsetting() const
{
    const QString binsText = comboBox_bins->currentText().trimmed();
    bool isCount = false;
    const qint64 count = binsText.toLongLong(&isCount);
    if (isCount && count < 1) throw ValueError(trc("The number of bins must be at least 1."));
    if (!isCount && comboBox_bins->findText(binsText) < 0)
        throw ValueError(trc("The bins must be a number of bins or one of the rules of the list."));
    double lo = range_min->value(), hi = range_max->value();
    if (lo == shownRange_[0]) lo = shownRange_[2];
    if (hi == shownRange_[1]) hi = shownRange_[3];
    if (!(hi > lo)) throw ValueError(trc("The end of the range must be larger than its start."));
    Value bins = isCount ? Value(count) : Value(binsText);
    if (checkBox_logbins->isChecked()) {
        if (!isCount) throw ValueError(trc("Log-spaced bins need a number of bins."));
        List edges;
        for (double e : logbinedges(lo, hi, int(count))) edges.push_back(e);
        bins = edges;
    }
    const QString hatch = comboBox_hatch->currentText();
    return Record{{QStringLiteral("bins"), bins},
                  {QStringLiteral("range"), List{lo, hi}},
                  {QStringLiteral("density"), checkBox_density->isChecked()},
                  {QStringLiteral("histtype"), comboBox_histtype->currentText()},
                  {QStringLiteral("facecolor"), facecolor->color()},
                  {QStringLiteral("edgecolor"), edgecolor->color()},
                  {QStringLiteral("linewidth"), linewidth->value()},
                  {QStringLiteral("label"), lineEdit_label->text()},
                  {QStringLiteral("stacked"), false},
                  {QStringLiteral("hatch"), hatch.isEmpty() ? Value() : Value(hatch)},
                  {QStringLiteral("orientation"), comboBox_orientation->currentText()},
                  {QStringLiteral("rwidth"), rwidth->value()}};
}

} // namespace velmora::figureeditwidget
