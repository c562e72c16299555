/*
 * Edits a record of several bar series through one set of controls. writesetting() copies
 * settingparm_ into edited_ and shows the first series. A change in the series box runs
 * keepShown(), which folds the controls back into edited_, and then show() for the new key.
 * readsetting() does the same fold before it returns the copy, so the series on view is included.
 * shown_ names the series the controls belong to, and settingparm_ stays as it was given.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barpatcheditor.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

namespace velmora::figureeditwidget {

using vlmfig::recordkit::part;

namespace {

// Adds the text first when the list lacks it, because setCurrentText() on a box that is not
// editable ignores an unknown text and would leave the former series' choice standing. Added
// entries stay for later series.
void chooseText(QComboBox *box, const QString &text)
{
    if (box->findText(text) < 0) box->addItem(text);
    box->setCurrentText(text);
}

} // namespace

BarPatchSetsEditer::BarPatchSetsEditer(const Record &barconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = barconfig;
    fccolor = fieldControl<ColorLayout>(formLayout, 1, this);
    egcolor = fieldControl<ColorLayout>(formLayout, 2, this);
    labelfont = fieldControl<Fontlayout>(formLayout, 9, this);
    labelcolor = fieldControl<ColorLayout>(formLayout, 12, this);
    errcolor = fieldControl<ColorLayout>(formLayout, 15, this);
    comboBox_linestyle->addItems({"solid", "dashed", "dashdot", "dotted"});
    connect(comboBox_series, &QComboBox::currentTextChanged, this, [this](const QString &key) {
        if (key.isEmpty() || key == shown_) return;
        // The order matters: show() overwrites the controls, so edits to the old series have to be
        // folded in while shown_ still names it.
        keepShown();
        show(key);
    });
}

void BarPatchSetsEditer::writesetting()
{
    edited_ = settingparm_;
    // With no key on view keepShown() does nothing, so after an empty record, or a show() that
    // stops partway, old control values cannot get into the new copy.
    shown_.clear();
    // clear() and addItems() change the current text, which would otherwise run the handler in the
    // middle of the refill.
    const QSignalBlocker block(comboBox_series);
    comboBox_series->clear();
    comboBox_series->addItems(edited_.keys());
    if (!edited_.empty()) show(edited_.keys().front());
}

void BarPatchSetsEditer::show(const QString &key)
{
    const Record series = part(edited_, key);
    const Record bar = part(series, QStringLiteral("barparm"));
    fccolor->setColor(bar.at(QStringLiteral("fccolor")));
    egcolor->setColor(bar.at(QStringLiteral("egcolor")));
    linewidth->setValue(bar.at(QStringLiteral("linewidth")).asDouble());
    chooseText(comboBox_linestyle, bar.at(QStringLiteral("linestyle")).asString());
    // A null hatch is shown as the empty text, and keepShown() turns the empty text back into
    // null.
    chooseText(comboBox_hatch, bar.at(QStringLiteral("hatch")).isNull() ? QString() : bar.at(QStringLiteral("hatch")).asString());
    checkBox_fill->setChecked(bar.at(QStringLiteral("fill")).truthy());
    barwidth->setValue(bar.at(QStringLiteral("width")).asDouble());
    // Read back after setValue(), so the pair holds what the box made of the width. With three
    // decimals 0.0004 is shown as 0 and kept as (0, 0.0004): untouched it goes back as 0.0004,
    // while a typed 0.5 goes back as 0.5.
    shownWidth_ = {barwidth->value(), bar.at(QStringLiteral("width"))};
    const Record label = part(series, QStringLiteral("barlabelparm"));
    checkBox_label->setChecked(label.at(QStringLiteral("exist")).truthy());
    labelfont->setfont(part(label, QStringLiteral("fontdict")));
    chooseText(comboBox_labeltype, label.at(QStringLiteral("label_type")).asString());
    padding->setValue(label.at(QStringLiteral("padding")).asDouble());
    labelcolor->setColor(label.at(QStringLiteral("color")));
    lineEdit_fmt->setText(label.at(QStringLiteral("fmt")).asString());
    // Without errorparm the error rows are disabled and not refilled; keepShown() tests the same
    // key and does not read them.
    const bool err = series.contains(QStringLiteral("errorparm"));
    for (QWidget *w : std::initializer_list<QWidget *>{label_13, errwidth, label_14, errcolor, label_15, capsize, label_16, capwidth})
        w->setEnabled(err);
    if (err) {
        const Record e = part(series, QStringLiteral("errorparm"));
        const Record line = part(e, QStringLiteral("errorline"));
        const Value lw = line.at(QStringLiteral("linewidth"));
        // The line width may be a list or a plain number; of a list such as [1.5, 1.5] the first
        // entry, 1.5, is shown.
        errwidth->setValue(lw.isList() && !lw.toList().empty() ? lw.toList().front().asDouble() : lw.asDouble());
        errcolor->setColor(line.at(QStringLiteral("linecolor")));
        const Record marker = part(e, QStringLiteral("errormarker"));
        capsize->setValue(marker.at(QStringLiteral("markersize")).asDouble());
        capwidth->setValue(marker.at(QStringLiteral("markeredgewidth")).asDouble());
    }
    // Set only once the controls are filled, so that keepShown() cannot store a half-filled form
    // under this key.
    shown_ = key;
    const QSignalBlocker block(comboBox_series);
    comboBox_series->setCurrentText(key);
}

// Const so that readsetting() can call it, which is why edited_ is mutable. Each section is
// copied, changed and put back, inner record first, so keys without a control keep their values.
void BarPatchSetsEditer::keepShown() const
{
    if (shown_.isEmpty() || !edited_.contains(shown_)) return;
    Record series = part(edited_, shown_);
    Record bar = part(series, QStringLiteral("barparm"));
    bar.insert(QStringLiteral("fccolor"), fccolor->color());
    bar.insert(QStringLiteral("egcolor"), egcolor->color());
    bar.insert(QStringLiteral("linewidth"), linewidth->value());
    bar.insert(QStringLiteral("linestyle"), comboBox_linestyle->currentText());
    bar.insert(QStringLiteral("hatch"), comboBox_hatch->currentText().isEmpty() ? Value() : Value(comboBox_hatch->currentText()));
    bar.insert(QStringLiteral("fill"), checkBox_fill->isChecked());
    // Bars at numeric X values take the X spacing as their width, which the box may
    // show rounded to 0 or cut at its maximum: left as shown, the width stays exact.
    bar.insert(QStringLiteral("width"), barwidth->value() == shownWidth_.first ? shownWidth_.second : Value(barwidth->value()));
    series.insert(QStringLiteral("barparm"), bar);
    Record label = part(series, QStringLiteral("barlabelparm"));
    label.insert(QStringLiteral("exist"), checkBox_label->isChecked());
    label.insert(QStringLiteral("fontdict"), labelfont->font());
    label.insert(QStringLiteral("label_type"), comboBox_labeltype->currentText());
    label.insert(QStringLiteral("padding"), padding->value());
    label.insert(QStringLiteral("color"), labelcolor->color());
    label.insert(QStringLiteral("fmt"), lineEdit_fmt->text());
    series.insert(QStringLiteral("barlabelparm"), label);
    if (series.contains(QStringLiteral("errorparm"))) {
        Record e = part(series, QStringLiteral("errorparm"));
        Record line = part(e, QStringLiteral("errorline"));
        line.insert(QStringLiteral("linewidth"), List{errwidth->value()});
        line.insert(QStringLiteral("linecolor"), errcolor->color());
        Record marker = part(e, QStringLiteral("errormarker"));
        marker.insert(QStringLiteral("markersize"), capsize->value());
        marker.insert(QStringLiteral("markeredgewidth"), capwidth->value());
        // One colour control serves both the error line and the marker edge, so the two come back
        // equal.
        marker.insert(QStringLiteral("markeredgecolor"), errcolor->color());
        e.insert(QStringLiteral("errorline"), line);
        e.insert(QStringLiteral("errormarker"), marker);
        series.insert(QStringLiteral("errorparm"), e);
    }
    edited_.insert(shown_, series);
}

Record BarPatchSetsEditer::readsetting() const
{
    keepShown();
    return edited_;
}

void BarPatchSetsEditer::retranslate()
{
    retranslateForm(this, [this] { Ui_BarPatchEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
