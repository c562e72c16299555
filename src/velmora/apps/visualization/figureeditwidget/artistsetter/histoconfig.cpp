#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <cmath>

#include <limits>

namespace velmora::figureeditwidget {

namespace {

QString trc(const char *text) { return QCoreApplication::translate("HistoEditor", text); }

List edgeList(const Value &v)
{
    if (v.isArray()) return List(v.toArray().begin(), v.toArray().end());
    return v.toList();
}

} // namespace

List HistoEditor::hatchstyle()
{
    return List{Value(), "/",  "\\", "|",  "-",  "+",  "x",  "o",  "O",  ".", "*",
                "/o",    "\\|", "|*", "-\\", "+o", "x*", "o-", "O|", "O.", "*-"};
}

HistoEditor::HistoEditor(const Record &histoconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = histoconfig;
    egcolor = new ColorLayout(this);
    fccolor = new ColorLayout(this);
    formLayout->setWidget(6, QFormLayout::FieldRole, egcolor);
    formLayout->setWidget(7, QFormLayout::FieldRole, fccolor);
    // The range boxes take every finite value, so that the range of any data shows and
    // can be edited (the form's limits stopped far short of the largest doubles).
    constexpr double largest = std::numeric_limits<double>::max();
    binmin->setRange(-largest, largest);
    binmax->setRange(-largest, largest);
    binwidth->setMaximum(largest);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
    connect(binnum, &QSpinBox::valueChanged, this, &HistoEditor::updatebinwidth);
    connect(binmax, &QDoubleSpinBox::valueChanged, this, &HistoEditor::updatebinwidth);
    connect(binmin, &QDoubleSpinBox::valueChanged, this, &HistoEditor::updatebinwidth);
    connect(bincheck, &QCheckBox::toggled, this, &HistoEditor::updatebinwidth);
    for (const Value &h : hatchstyle()) comboBox->addItem(h.isNull() ? QString() : h.toString());
}

void HistoEditor::writesetting()
{
    const Record &p = settingparm_;
    histlabeledit->setText(p.at(QStringLiteral("label")).asString());
    const Value &bins = p.at(QStringLiteral("bins"));
    List edges;
    if (bins.isText()) {
        bincheck->setChecked(true);
        selectNamed(binstg, histBinRules(), bins.toString());
    } else {
        bincheck->setChecked(false);
        // Edges show as their count.
        if (bins.isList() || bins.isArray()) edges = edgeList(bins);
        binnum->setValue(edges.empty() ? int(bins.toInt()) : int(edges.size()) - 1);
    }
    const Value &range = p.at(QStringLiteral("range"));
    shown_.reset();
    const List &r = range.isArray() ? edgeList(range) : range.toList();
    if (r.size() != 2) throw ValueError(QStringLiteral("'range' must hold two numbers, not %1").arg(range.repr()));
    binmin->setValue(r[0].toDouble());
    binmax->setValue(r[1].toDouble());
    shown_ = Shown{binmin->value(), binmax->value(), r[0].toDouble(), r[1].toDouble(), binnum->value(), edges};
    edgewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    rwSlider->setValue(int(std::lround(p.at(QStringLiteral("rwidth")).toDouble() * 10)));
    egcolor->_initsetcolor(p.at(QStringLiteral("edgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("facecolor")));
    density->setChecked(p.at(QStringLiteral("density")).truthy());
    const Value &hatch = p.at(QStringLiteral("hatch"));
    comboBox->setCurrentText(hatch.isNull() ? QString() : hatch.asString());
    selectNamed(histtype, histTypes(), p.at(QStringLiteral("histtype")).asString());
    selectNamed(comboBox_fs, histOrientations(), p.at(QStringLiteral("orientation")).asString());
    updatebinwidth();
}

Record HistoEditor::readsetting() const
{
    double lo = binmin->value(), hi = binmax->value();
    // Each end left as shown keeps its exact value.
    const bool loAsShown = shown_ && lo == shown_->lo, hiAsShown = shown_ && hi == shown_->hi;
    if (loAsShown) lo = shown_->rangeLo;
    if (hiAsShown) hi = shown_->rangeHi;
    const bool rangeAsShown = loAsShown && hiAsShown;
    // Said here, with the dialog left open, rather than by the histogram, which cannot
    // count into a range that ends before it starts. Two equal ends are taken: the
    // histogram counts round them, over a unit span, as NumPy does.
    if (!(hi >= lo)) throw ValueError(trc("The end of the range must be larger than its start."));
    Value bins;
    if (bincheck->isChecked()) {
        bins = namedValue(binstg, histBinRules());
    } else if (rangeAsShown && !shown_->edges.empty() && binnum->value() == shown_->count) {
        // Stored edges left as shown: the histogram keeps them.
        bins = shown_->edges;
    } else {
        bins = qint64(binnum->value());
    }
    // The hatch as the list shows it: the first entry (no hatch) reads back as "".
    const QString hatch = comboBox->currentText();
    return Record{{QStringLiteral("bins"), bins},
                  {QStringLiteral("range"), List{lo, hi}},
                  {QStringLiteral("density"), density->isChecked()},
                  {QStringLiteral("histtype"), namedValue(histtype, histTypes())},
                  {QStringLiteral("facecolor"), fccolor->color()},
                  {QStringLiteral("edgecolor"), egcolor->color()},
                  {QStringLiteral("linewidth"), edgewidth->value()},
                  {QStringLiteral("label"), histlabeledit->text()},
                  {QStringLiteral("stacked"), false},
                  {QStringLiteral("hatch"), hatch},
                  {QStringLiteral("orientation"), namedValue(comboBox_fs, histOrientations())},
                  {QStringLiteral("rwidth"), rwSlider->value() / 10.0}};
}

void HistoEditor::updatebinwidth()
{
    // Each end divided first: the difference of two ends near the largest doubles overflows.
    const double n = binnum->value();
    binwidth->setValue(bincheck->isChecked() ? -1.0 : binmax->value() / n - binmin->value() / n);
}

void HistoEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_HistoEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
