/*
 * Edits a scatter and the histograms of its two axes as one record made of three nested ones. The
 * scatter part goes through the shared marker helper, and each histogram through a page object
 * that points at one tab's controls. The constructor must build the form, fill in the page
 * pointers and colour pickers and only then connect the signals; after that a change of count,
 * range or rule switch recomputes the shown bin width. Loading keeps the exact range beside the
 * rounded one, and reading uses it for an end that still shows the same value.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterhstgconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace velmora::figureeditwidget {

void HistPage::write(const Record &p)
{
    labeledit->setText(p.at(QStringLiteral("label")).asString());
    const Value &bins = p.at(QStringLiteral("bins"));
    // The type of bins picks the mode: a text ticks the box and selects a rule, a number unticks
    // it and sets the count. The control of the other mode keeps what it held.
    if (bins.isText()) {
        bincheck->setChecked(true);
        selectNamed(binstg, histBinRules(), bins.toString());
    } else {
        bincheck->setChecked(false);
        // Held in the whole numbers of the box before it takes the count: one past them
        // wrapped round (10^12 bins showed as 1).
        binnum->setValue(int(std::clamp<qint64>(bins.toInt(), binnum->minimum(), binnum->maximum())));
    }
    // The first two entries are the range; a longer sequence loads them too.
    const List &range = p.at(QStringLiteral("range")).toList();
    // Tested before the two ends are indexed; by now the label and bins are already loaded.
    if (range.size() < 2) throw ValueError(QStringLiteral("'range' must hold two numbers, not %1").arg(Value(range).repr()));
    binmin->setValue(range[0].toDouble());
    binmax->setValue(range[1].toDouble());
    // Taken from the boxes after setting them, since a box rounds and limits what it is given.
    // With three decimals, a range of 2e-9 to 5e-9 shows 0 and 0; if the upper end is then set to
    // 1, read() returns 2e-9 and 1.
    rangeShown = {binmin->value(), binmax->value()};
    rangeExact = {range[0].toDouble(), range[1].toDouble()};
    edgewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    // Held to the slider's tenths before rounding: a width far past them rounded to no
    // whole number and showed as 0.
    rwSlider->setValue(int(std::lround(std::clamp(p.at(QStringLiteral("rwidth")).toDouble() * 10,
                                                  double(rwSlider->minimum()), double(rwSlider->maximum())))));
    egcolor->_initsetcolor(p.at(QStringLiteral("edgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("facecolor")));
    density->setChecked(p.at(QStringLiteral("density")).truthy());
    selectNamed(type, histTypes(), p.at(QStringLiteral("histtype")).asString());
    selectNamed(orientation, histOrientations(), p.at(QStringLiteral("orientation")).asString());
    // The signals fire only when a value changes, so this last call settles the width also when
    // the record matched what was shown.
    updatebinwidth();
}

Record HistPage::read() const
{
    // The count goes out as a number and the rule as a text, which is what write() tests to choose
    // the mode.
    const Value bins = bincheck->isChecked() ? Value(namedValue(binstg, histBinRules())) : Value(qint64(binnum->value()));
    return Record{{QStringLiteral("bins"), bins},
                  // The boxes show three decimals: a range of currents in amperes showed
                  // as 0.000 and came back so. An end left as shown keeps its exact value.
                  {QStringLiteral("range"), Value::tuple({binmin->value() == rangeShown.first ? rangeExact.first : binmin->value(),
                                                          binmax->value() == rangeShown.second ? rangeExact.second : binmax->value()})},
                  {QStringLiteral("density"), density->isChecked()},
                  {QStringLiteral("histtype"), namedValue(type, histTypes())},
                  {QStringLiteral("facecolor"), fccolor->color()},
                  {QStringLiteral("edgecolor"), egcolor->color()},
                  {QStringLiteral("linewidth"), edgewidth->value()},
                  {QStringLiteral("label"), labeledit->text()},
                  {QStringLiteral("stacked"), false},
                  {QStringLiteral("orientation"), namedValue(orientation, histOrientations())},
                  {QStringLiteral("rwidth"), rwSlider->value() / 10.0}};
}

void HistPage::updatebinwidth()
{
    // A range of 0 to 10 in 20 bins shows 0.5.
    binwidth->setValue(bincheck->isChecked() ? -1.0 : (binmax->value() - binmin->value()) / binnum->value());
}

ScatterhstgEditor::ScatterhstgEditor(const Record &scatterhstgconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = scatterhstgconfig;
    scatter_ = std::make_unique<MarkerRows>(this, static_cast<Ui_ScatterhstgEditorForm &>(*this), 5, 6);
    eccolor = scatter_->eccolor;
    fccolor = scatter_->fccolor;
    // The controls are matched to the members by position. Neighbours such as binwidth, binmin and
    // binmax share a type, so a swapped pair would still compile and edit the wrong field.
    histx = HistPage{histxlabeledit, histxbincheck, histxbinstg, histxbinnum, histxbinwidth, histxbinmin, histxbinmax,
                     histxedgewidth, histxrwSlider, histxdensity, histxtype, comboBox_histxfs};
    histy = HistPage{histylabeledit, histybincheck, histybinstg, histybinnum, histybinwidth, histybinmin, histybinmax,
                     histyedgewidth, histyrwSlider, histydensity, histytype, comboBox_histyfs};
    const std::pair<HistPage *, QFormLayout *> pages[] = {{&histx, formLayout_2}, {&histy, formLayout_3}};
    for (const auto &[page, form] : pages) {
        page->egcolor = new ColorLayout(this);
        page->fccolor = new ColorLayout(this);
        form->setWidget(6, QFormLayout::FieldRole, page->egcolor);
        form->setWidget(7, QFormLayout::FieldRole, page->fccolor);
        // The lambda holds a pointer to histx or histy, members of this editor, so they must stay
        // in place while the connections below exist.
        const auto update = [page] { page->updatebinwidth(); };
        connect(page->binnum, &QSpinBox::valueChanged, this, update);
        connect(page->binmin, &QDoubleSpinBox::valueChanged, this, update);
        connect(page->binmax, &QDoubleSpinBox::valueChanged, this, update);
        connect(page->bincheck, &QCheckBox::toggled, this, update);
    }
    histXegcolor = histx.egcolor;
    histXfccolor = histx.fccolor;
    histYegcolor = histy.egcolor;
    histYfccolor = histy.fccolor;
}

void ScatterhstgEditor::writesetting()
{
    // The parts load in this order, so a missing key leaves the earlier tabs filled and the later
    // ones as they were.
    writescsetting(settingparm_.at(QStringLiteral("scaterparm")).toRecord());
    writehistxsetting(settingparm_.at(QStringLiteral("histxparm")).toRecord());
    writehistysetting(settingparm_.at(QStringLiteral("histyparm")).toRecord());
}

Record ScatterhstgEditor::readsetting() const
{
    return Record{{QStringLiteral("scaterparm"), readscsetting()},
                  {QStringLiteral("histxparm"), readhistxsetting()},
                  {QStringLiteral("histyparm"), readhistysetting()}};
}

void ScatterhstgEditor::writescsetting(const Record &settingparm) { scatter_->write(settingparm); }
void ScatterhstgEditor::writehistxsetting(const Record &settingparm) { histx.write(settingparm); }
void ScatterhstgEditor::writehistysetting(const Record &settingparm) { histy.write(settingparm); }
Record ScatterhstgEditor::readscsetting() const { return scatter_->read(); }
Record ScatterhstgEditor::readhistxsetting() const { return histx.read(); }
Record ScatterhstgEditor::readhistysetting() const { return histy.read(); }
void ScatterhstgEditor::updatexbinwidth() { histx.updatebinwidth(); }
void ScatterhstgEditor::updateybinwidth() { histy.updatebinwidth(); }
// The qualified name reaches the free function; without it the method would call itself.
std::pair<List, QStringList> ScatterhstgEditor::markerstyle() { return figureeditwidget::markerstyle(); }

void ScatterhstgEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_ScatterhstgEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
