/*
 * Moves polygon settings between a Record and the controls of a Qt form. Each editor's constructor
 * builds the form and stores the record without showing it; writesetting() then fills the controls
 * from that stored record, and readsetting() builds a new record from the controls. The tabbed
 * list does both for a record of named polygons: it fills a tab for each name while it is being
 * built, and later lays what the tabs hold over its own copy.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "plot/colors.h"

#include <QTabWidget>

namespace velmora::figureeditwidget {


PolygonEditorv2::PolygonEditorv2(const Record &polygonconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = polygonconfig;
    polygonfccolor = fieldControl<ColorLayout>(formLayout, 1, this);
    polygonedgecolor = fieldControl<ColorLayout>(formLayout, 3, this);
}

void PolygonEditorv2::writesetting()
{
    const Record &p = settingparm_;
    lineEdit->setText(p.at(QStringLiteral("label")).asString());
    polygonfccolor->setColor(p.at(QStringLiteral("pygonfc")));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).toDouble());
    polygonedgecolor->setColor(p.at(QStringLiteral("edgecolor")));
}

Record PolygonEditorv2::readsetting() const
{
    return Record{{QStringLiteral("label"), lineEdit->text()},
                  {QStringLiteral("pygonfc"), polygonfccolor->color()},
                  {QStringLiteral("edgewidth"), edgewidth->value()},
                  {QStringLiteral("edgecolor"), polygonedgecolor->color()}};
}

PolygonEditorlist::PolygonEditorlist(const Record &settingparm, QWidget *parent)
    : QWidget(parent), tabwidget(new QTabWidget(this)), settingparm_(settingparm)
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(tabwidget);
    for (const auto &[name, polygon] : settingparm_) {
        // The tab starts without a parent; addTab() hands it to the tab widget, which deletes it,
        // so bareditors holds plain pointers that own nothing.
        auto *tab = new PolygonEditorv2(polygon.toRecord());
        tab->writesetting();
        bareditors[name] = tab;
        tabwidget->addTab(tab, name);
    }
}

Record PolygonEditorlist::readsetting()
{
    // The loop variable refers into settingparm_, so each merge changes the stored record and a
    // later call starts from it. With a polygon {label: "a", x: 2} and a tab now reading "b",
    // label becomes "b" and x stays 2.
    for (auto &[name, polygon] : settingparm_) {
        Record merged = polygon.toRecord();
        for (const auto &[key, value] : bareditors.at(name)->readsetting()) merged.insert(key, value);
        polygon = merged;
    }
    return settingparm_;
}

void PolygonEditorlist::applytoall() { emit applyall(readsetting()); }

KDEPolygonEditor::KDEPolygonEditor(const Record &polygonconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = polygonconfig;
    polygonfccolor = fieldControl<ColorList>(formLayout, 3, this);
    polygonedgecolor = fieldControl<ColorList>(formLayout, 5, this);
}

void KDEPolygonEditor::writesetting()
{
    const Record &p = settingparm_;
    // Kept so that readsetting() can tell an untouched text from a new one. Until this has run
    // shownText_ is empty and equals no text, so a read would split whatever the box holds.
    shownLabels_ = p.at(QStringLiteral("label")).asStringList();
    shownText_ = shownLabels_.join(u',');
    lineEdit->setText(*shownText_);
    polygonfccolor->setColors(colourList(p, QStringLiteral("fc")));
    edgewidth->setValue(p.at(QStringLiteral("edgewidth")).toDouble());
    polygonedgecolor->setColors(colourList(p, QStringLiteral("ec")));
    // The presence of bw_method, not its value, marks a density curve; readsetting() makes the
    // same test on the stored record, so the two keys go back exactly when they came in.
    if (p.contains(QStringLiteral("bw_method"))) {
        comboBox_method->setCurrentText(p.at(QStringLiteral("bw_method")).asString());
        spinBox_evnum->setValue(int(p.at(QStringLiteral("num")).toInt()));
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{comboBox_method, spinBox_evnum, label_14, label_13}) w->hide();
}

Record KDEPolygonEditor::readsetting() const
{
    const List fc = polygonfccolor->colors();
    // The elements give every polygon a colour; without one the polygons are opaque.
    const double alpha = fc.empty() ? 1.0 : plot::to_rgba(fc.front()).a;
    // A text left as shown keeps the labels it shows: split at the commas, a column
    // name holding one ("I (pA, raw)") became two labels, and an edit of any other
    // field renamed the curves. A text typed anew is split at every comma.
    const QString text = lineEdit->text();
    // An untouched box that showed no labels gives back the empty list, while emptying a box that
    // showed some gives a list with one empty label, as split() keeps empty parts.
    Record out{{QStringLiteral("label"), text == shownText_ ? shownLabels_ : text.split(u',')},
               {QStringLiteral("fc"), fc},
               {QStringLiteral("edgewidth"), edgewidth->value()},
               {QStringLiteral("ec"), polygonedgecolor->colors()},
               {QStringLiteral("alpha"), alpha}};
    if (settingparm_.contains(QStringLiteral("bw_method"))) {
        out.insert(QStringLiteral("bw_method"), comboBox_method->currentText());
        out.insert(QStringLiteral("num"), spinBox_evnum->value());
    }
    return out;
}

PolygonEditor::PolygonEditor(const Record &polygonconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = polygonconfig;
    pgfc = fieldControl<ColorLayout>(formLayout, 0, this);
}

void PolygonEditor::writesetting() { pgfc->_initsetcolor(settingparm_.at(QStringLiteral("fc"))); }

Record PolygonEditor::readsetting() const
{
    // Read once, so that the colour and the opacity taken from it cannot disagree.
    const QString fc = pgfc->color();
    return Record{{QStringLiteral("fc"), fc}, {QStringLiteral("alpha"), plot::to_rgba(fc).a}};
}

void PolygonEditorv2::retranslate()
{
    retranslateForm(this, [this] { polygoneditorv2::Ui_Form::retranslateUi(this); });
}

void KDEPolygonEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_KDEPGForm::retranslateUi(this); });
}

void PolygonEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_PolygonEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
