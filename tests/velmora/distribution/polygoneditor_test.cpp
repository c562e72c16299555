// The pie and polygon editors on their forms: each record shown and read back, the
// values the controls clamp, the opacity taken from the face colour, the tabs of the
// polygon list, the rows a stacked area hides, a missing key, apply-to-all, and the pie
// chart's options form with its defaults and buttons.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"

#include "core/errors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::figureeditwidget::test {
namespace {

// Family and size are parameters, while italic and bold are fixed, so a read back that lost the
// style or weight would differ from this record.
Record textPart(const QString &color, const QString &family, double size)
{
    return Record{{"color", color}, {"fontname", family}, {"fontstyle", "italic"}, {"fontweight", "bold"}, {"fontsize", size}};
}

// The label and percentage parts differ in colour, family and size, so an editor that swapped the
// two would fail the comparison. The second wedge colour is half transparent, which shows that the
// alpha digits survive as well.
Record pieRecord()
{
    return Record{{"wedges", Record{{"color", List{"#1f77b4ff", "#ff7f0e80"}}}},
                  {"texts", textPart("#000000ff", "DejaVu Sans", 10)},
                  {"autotexts", textPart("#ffffffff", "DejaVu Serif", 8)}};
}

TEST(PieEditor, ShowsTheThreePartsAndReadsThemBackAsAWhole)
{
    Record r = pieRecord();
    // A key the editor has no control for: readsetting() leaves it out, so the result equals
    // pieRecord(), while settingparm() still returns the record with it.
    r.insert("extra", 1);
    PieEditor ed(r);
    EXPECT_EQ(ed.objectName(), "pieEditorForm");
    EXPECT_EQ(ed.labelfont->height(), 25);
    EXPECT_EQ(ed.pctfont->maximumHeight(), 25);
    ed.writesetting();
    EXPECT_EQ(ed.pctfont->font().at("family"), Value("DejaVu Serif"));
    EXPECT_EQ(ed.wedgecolor->count(), 2);
    const Record back = ed.readsetting();
    EXPECT_EQ(back, pieRecord());
    EXPECT_EQ(back.at("texts").toRecord().keys().front(), "color");
    EXPECT_EQ(ed.settingparm(), r);

    // The button emits the name the host gave and the record as shown.
    ed.setObjectName("pie0");
    // The colour is changed after writesetting(), so the signal checked below must carry what the
    // controls show now, not the record given at construction.
    ed.pctcolor->_initsetcolor(QStringLiteral("#00ff00ff"));
    QSignalSpy spy(&ed, &ArtistEditor::applyall);
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // The name is read when the button is pressed: it was "pieEditorForm" after construction and
    // is "pie0" since the host renamed the editor.
    EXPECT_EQ(spy.at(0).at(0).toString(), "pie0");
    EXPECT_EQ(spy.at(0).at(1).value<Record>().at("autotexts").toRecord().at("color"), Value("#00ff00ff"));

    Record odd = pieRecord();
    // The nested list is replaced in place through record(). A text that names no colour passes
    // through both writesetting() and readsetting() unchanged, because this editor leaves the
    // judgement to the element.
    odd["wedges"].record()["color"] = List{"#ff0000ff", "no colour"};
    PieEditor unchecked(odd);
    EXPECT_NO_THROW(unchecked.writesetting());
    EXPECT_EQ(unchecked.readsetting().at("wedges"), odd.at("wedges"));

    Record broken = pieRecord();
    broken.remove("autotexts");
    PieEditor bad(broken);
    // The parts are filled in turn and the missing one throws when it is reached, so the label
    // font is already set from the record. A caller that catches the error holds a half-filled
    // editor.
    EXPECT_THROW(bad.writesetting(), KeyError);
    EXPECT_EQ(bad.labelfont->font().at("family"), Value("DejaVu Sans"));
}

TEST(PieEditor, AWedgeColourListOfManyRowsScrollsWithEveryRowAtItsHeight)
{
    for (int n : {12, 40}) {
        SCOPED_TRACE(n);
        List colours;
        // The row number times six, as six hex digits with leading zeros, plus an opaque alpha:
        // row 11 gives 66, hex 42, so "#000042ff". The colours are distinct, so rows read back in
        // the wrong order would be noticed.
        for (int i = 0; i < n; ++i) colours.push_back(QStringLiteral("#%1ff").arg(i * 6, 6, 16, QLatin1Char('0')));
        Record r = pieRecord();
        r["wedges"].record().insert("color", colours);
        PieEditor ed(r);
        ed.writesetting();
        ed.resize(420, 480);
        ed.show();
        // Layout and scroll range are settled by events after show(), so heights and positions are
        // measured after these have run.
        QApplication::processEvents();
        ASSERT_EQ(ed.wedgecolor->count(), n);
        // The row's own minimum hint is the yardstick: a list that squeezed its rows to fit the
        // form, instead of scrolling, would give heights below it.
        const int full = ed.wedgecolor->row(0)->minimumSizeHint().height();
        for (int i = 0; i < n; ++i) EXPECT_GE(ed.wedgecolor->row(i)->height(), full) << i;
        // The last row is reached by scrolling.
        ColorLayout *last = ed.wedgecolor->row(n - 1);
        QScrollArea *area = ed.wedgecolor->findChild<QScrollArea *>();
        ASSERT_TRUE(area);
        // A maximum above zero means the content is taller than the view, which must hold for the
        // 12 rows as well as the 40.
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        area->ensureWidgetVisible(last);
        QApplication::processEvents();
        // Qt reports an empty visible region for a widget clipped away by its parents, so this
        // proves that the row is really in view and not merely marked visible.
        EXPECT_FALSE(last->visibleRegion().isEmpty());
        EXPECT_EQ(ed.readsetting().at("wedges").toRecord().at("color"), Value(colours));
    }
}

// A pie of thousands of wedges: its rows are there when scrolled to, one under the other
// at the right place, typed into and read back with the others, and Tab walks them in
// order; the list then shrinks and grows again.
TEST(PieEditor, ALongWedgeColourListShowsEveryRowWhereItIsScrolledTo)
{
    const int n = 20000;
    List colours;
    // The product stays below the modulus for this length: the last row gives 19999 * 37 = 739963,
    // hex b4a7b, so "#0b4a7bff". No two rows share a colour, and a row showing its neighbour's
    // entry is caught.
    for (int i = 0; i < n; ++i) colours.push_back(QStringLiteral("#%1ff").arg(i * 37 % 0xffffff, 6, 16, QLatin1Char('0')));
    Record r = pieRecord();
    r["wedges"].record().insert("color", colours);
    PieEditor ed(r);
    ed.writesetting();
    ed.resize(420, 480);
    ed.show();
    QApplication::processEvents();
    ASSERT_EQ(ed.wedgecolor->count(), n);
    // Read before anything is scrolled: the full list must come back whether or not a row has been
    // in view yet.
    EXPECT_EQ(ed.readsetting().at("wedges").toRecord().at("color"), Value(colours));

    QScrollArea *area = ed.wedgecolor->scrollArea();
    QScrollBar *bar = area->verticalScrollBar();
    // The distance from one row's top to the next, spacing included. The checks below rely on it
    // being the same down the whole list, with row i starting at i * step.
    const int step = ed.wedgecolor->row(1)->y() - ed.wedgecolor->row(0)->y();
    // For whole pixels this means the step is at least the row height, so neighbouring rows do not
    // overlap.
    ASSERT_GT(step, ed.wedgecolor->row(0)->height() - 1);
    for (const double at : {0.5, 1.0}) {
        SCOPED_TRACE(at);
        bar->setValue(int(bar->maximum() * at));
        QApplication::processEvents();
        // The row at the middle of the view.
        const int i = std::min(n - 1, (bar->value() + area->viewport()->height() / 2) / step);
        ColorLayout *row = ed.wedgecolor->row(i);
        EXPECT_FALSE(row->visibleRegion().isEmpty()) << i;
        // The position is relative to the scrolled content, not the view, so it does not depend on
        // the scroll bar's value.
        EXPECT_EQ(row->y(), i * step);
        EXPECT_EQ(row->color(), colours[size_t(i)].toString());
        EXPECT_EQ(row->width(), area->viewport()->width());
    }
    ColorLayout *last = ed.wedgecolor->row(n - 1);
    EXPECT_FALSE(last->visibleRegion().isEmpty());
    // QRect::bottom() is top + height - 1, hence the - 1 here: the content ends exactly with the
    // last row, leaving no gap and cutting nothing off.
    EXPECT_EQ(last->geometry().bottom(), area->widget()->height() - 1);

    // Typed into, far down the list.
    ColorLayout *typed = ed.wedgecolor->row(n - 3);
    // Selecting the old text first makes the typed word replace it, and Return finishes the edit.
    // The entry then reads back as "red", as typed and not turned into hex digits, with its
    // neighbours untouched.
    typed->lineedit->selectAll();
    QTest::keyClicks(typed->lineedit, "red");
    QTest::keyClick(typed->lineedit, Qt::Key_Return);
    List expected = colours;
    expected[size_t(n - 3)] = "red";
    EXPECT_EQ(ed.readsetting().at("wedges").toRecord().at("color"), Value(expected));

    // Tab from a row's swatch to the next row, also where the next row was made first.
    const auto nextTab = [](QWidget *w) {
        // Qt's focus chain is a ring that also holds widgets Tab passes over, such as containers,
        // so the walk goes on until one has the Tab bit in its focus policy. It needs at least one
        // such widget in the ring to end.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    // The declarators are evaluated from left to right, so row 6667 is asked for before row 6666.
    // Tab order must follow the position in the list and not the order in which rows were asked
    // for.
    ColorLayout *a = ed.wedgecolor->row(n / 3 + 1), *b = ed.wedgecolor->row(n / 3);
    EXPECT_EQ(nextTab(b->lineedit), b->button);
    EXPECT_EQ(nextTab(b->button), a->lineedit);
    EXPECT_EQ(nextTab(a->lineedit), a->button);
    // The same at the place typed into: row 19997 was fetched long before row 19996, yet still
    // follows it.
    EXPECT_EQ(nextTab(ed.wedgecolor->row(n - 4)->button), typed->lineedit);

    // Going from 20000 entries to two must also shrink the content: two rows fit the view, so the
    // scroll range drops to zero.
    ed.wedgecolor->setColors(List{"#00ff00ff", "#0000ff80"});
    QApplication::processEvents();
    EXPECT_EQ(ed.wedgecolor->colors(), (List{"#00ff00ff", "#0000ff80"}));
    EXPECT_EQ(bar->maximum(), 0);
    ed.wedgecolor->setColors(colours);
    QApplication::processEvents();
    EXPECT_EQ(ed.wedgecolor->colors(), colours);
    EXPECT_GT(bar->maximum(), 0);
    // Which end the view rests at after the list grows again is left open. The check fails only if
    // neither the first nor the last row can be seen, as when the view was left over an empty
    // stretch.
    EXPECT_FALSE(ed.wedgecolor->row(0)->visibleRegion().isEmpty() && ed.wedgecolor->row(n - 1)->visibleRegion().isEmpty());

    // A colour no row can show leaves the list as it was.
    List bad = colours;
    // Unlike a text that names no colour, a nested list cannot be put in a row's text field at
    // all. setColors() must throw without having replaced part of the list, so the earlier colours
    // are compared in full afterwards.
    bad[5] = List{1, 2};
    EXPECT_ANY_THROW(ed.wedgecolor->setColors(bad));
    EXPECT_EQ(ed.wedgecolor->colors(), colours);
}

Record polygonRecord(const Value &width = 1.5)
{
    return Record{{"label", "area"}, {"pygonfc", "#ff000080"}, {"edgewidth", width}, {"edgecolor", "#0000ffff"}};
}

TEST(PolygonEditorv2, ShowsOnePolygonAndClampsItsEdgeWidth)
{
    // The braces matter: with parentheses, fresh(Record()) would declare a function taking a
    // function, and no editor would be built.
    PolygonEditorv2 fresh{Record()};
    EXPECT_EQ(fresh.objectName(), "Form");
    EXPECT_EQ(fresh.readsetting().at("label"), Value(""));
    EXPECT_EQ(fresh.readsetting().at("edgewidth"), Value(0.0));
    EXPECT_EQ(fresh.formLayout->itemAt(1, QFormLayout::FieldRole)->widget(), fresh.polygonfccolor);
    EXPECT_EQ(fresh.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), fresh.polygonedgecolor);

    // Stored width, then width read back. The spin box clamps to 0 to 99.99 and rounds to two
    // decimals: 150 becomes 99.99, 1.234 becomes 1.23 and -2 becomes 0.
    const std::pair<double, double> widths[] = {{1.5, 1.5}, {150, 99.99}, {1.234, 1.23}, {-2, 0.0}};
    for (const auto &[width, back] : widths) {
        SCOPED_TRACE(width);
        Record r = polygonRecord(width);
        r.insert("hatch", "/");
        PolygonEditorv2 ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.readsetting(), polygonRecord(back));
        // The held record keeps both the key without a control and the width before clamping, so
        // showing and reading a record does not alter it.
        EXPECT_EQ(ed.settingparm(), r);
    }

    Record partial = polygonRecord();
    // The edge width is filled between the label and the edge colour, so the label is already
    // shown when the error is thrown and the edge colour still has the value of a fresh editor.
    partial.remove("edgewidth");
    PolygonEditorv2 ed(partial);
    EXPECT_THROW(ed.writesetting(), KeyError);
    EXPECT_EQ(ed.lineEdit->text(), "area");
    EXPECT_EQ(ed.polygonedgecolor->color(), fresh.polygonedgecolor->color());

    PolygonEditorv2 named(polygonRecord());
    named.writesetting();
    QSignalSpy spy(&named, &ArtistEditor::applyall);
    named.applytoall();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Form");
    EXPECT_EQ(spy.at(0).at(1).value<Record>(), polygonRecord());
}

TEST(PolygonEditorlist, OneTabPerPolygonReadBackOverItsOwnCopy)
{
    Record a = polygonRecord();
    // The list merges its controls over a copy of the polygon's record, so a key without a control
    // comes back here. A single PolygonEditorv2 drops such a key.
    a.insert("zorder", 2);
    Record b = polygonRecord(3.0);
    b.insert("label", "second");
    const Record given{{"A", a}, {"B", b}};
    PolygonEditorlist list(given);
    ASSERT_EQ(list.tabwidget->count(), 2);
    EXPECT_EQ(list.tabwidget->tabText(0), "A");
    EXPECT_EQ(list.tabwidget->tabText(1), "B");
    EXPECT_EQ(list.bareditors.at("B")->lineEdit->text(), "second");

    // The text cursor stands at the end of the text the editor was filled with, so the typed mark
    // is appended and gives "second!".
    QTest::keyClicks(list.bareditors.at("B")->lineEdit, "!");
    list.bareditors.at("B")->edgewidth->setValue(4);
    const Record back = list.readsetting();
    EXPECT_EQ(back.at("A"), Value(a));
    Record bEdited = b;
    bEdited.insert("label", "second!");
    bEdited.insert("edgewidth", 4.0);
    EXPECT_EQ(back.at("B"), Value(bEdited));
    // The caller's record is not written through: the edit shows in the returned record only.
    EXPECT_EQ(given.at("B").toRecord().at("label"), Value("second"));

    QSignalSpy spy(&list, &PolygonEditorlist::applyall);
    list.applytoall();
    ASSERT_EQ(spy.count(), 1);
    // This signal carries the record as its first argument, without the name that
    // ArtistEditor::applyall puts before it.
    EXPECT_EQ(spy.at(0).at(0).value<Record>(), back);

    PolygonEditorlist none{Record()};
    EXPECT_EQ(none.tabwidget->count(), 0);
    EXPECT_TRUE(none.readsetting().empty());
    EXPECT_THROW(PolygonEditorlist(Record{{"A", 1}}), TypeError);
}

Record kdeRecord(bool density)
{
    Record r{{"label", QStringList{"a", "b"}}, {"fc", List{"#ff000080", "#00ff00ff"}}, {"edgewidth", 1.0}, {"ec", List{"#000000ff", "#111111ff"}}};
    // These two keys are what separates a density curve from a stacked area in the tests. Without
    // them the editor hides the method row and leaves both keys out of what it reads back.
    if (density) {
        r.insert("bw_method", "silverman");
        r.insert("num", 300);
    }
    return r;
}

TEST(KDEPolygonEditor, DensityCurvesAndStackedAreasReadBackTheirOwnKeys)
{
    KDEPolygonEditor fresh{Record()};
    EXPECT_EQ(fresh.objectName(), "KDEPGForm");
    EXPECT_EQ(fresh.spinBox_evnum->value(), 200);
    EXPECT_EQ(fresh.comboBox_method->currentText(), "scott");
    // An empty label field splits into one empty text, not into an empty list.
    EXPECT_EQ(fresh.readsetting().at("label"), Value(QStringList{""}));
    EXPECT_EQ(fresh.formLayout->rowCount(), 6);
    EXPECT_EQ(fresh.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), fresh.polygonfccolor);
    EXPECT_EQ(fresh.formLayout->itemAt(5, QFormLayout::FieldRole)->widget(), fresh.polygonedgecolor);

    KDEPolygonEditor kde(kdeRecord(true));
    kde.writesetting();
    EXPECT_EQ(kde.lineEdit->text(), "a,b");
    EXPECT_EQ(kde.comboBox_method->currentText(), "silverman");
    const Record back = kde.readsetting();
    EXPECT_EQ(back.keys(), (QStringList{"label", "fc", "edgewidth", "ec", "alpha", "bw_method", "num"}));
    EXPECT_EQ(back.at("label"), Value(QStringList{"a", "b"}));
    // The opacity is absent from the record given and is derived from the first face colour: hex
    // 80 is 128, and 128 / 255 is about 0.502. The second colour is opaque, so using it would give
    // 1.
    EXPECT_NEAR(back.at("alpha").toDouble(), 128.0 / 255, 1e-9);
    EXPECT_EQ(back.at("num"), Value(300));

    // Labels as typed: spaces kept, a comma splits, nothing gives one empty label.
    const std::pair<QString, QStringList> texts[] = {{"a, b", {"a", " b"}}, {"", {""}}, {"x,y,z", {"x", "y", "z"}}};
    for (const auto &[text, labels] : texts) {
        kde.lineEdit->setText(text);
        EXPECT_EQ(kde.readsetting().at("label"), Value(labels));
    }
    Record many = kdeRecord(true);
    many.insert("num", 5000);
    // setSettingparm() replaces the held record and writesetting() then refills the controls from
    // it. The count box stops at 1000, so a stored 5000 reads back as 1000.
    kde.setSettingparm(many);
    kde.writesetting();
    EXPECT_EQ(kde.readsetting().at("num"), Value(1000));

    KDEPolygonEditor stack(kdeRecord(false));
    // The form has to be shown first: children of a hidden window report isVisible() as false
    // anyway, and the two checks below would then prove nothing.
    stack.show();
    stack.writesetting();
    EXPECT_FALSE(stack.comboBox_method->isVisible());
    EXPECT_FALSE(stack.label_13->isVisible());
    EXPECT_EQ(stack.readsetting().keys(), (QStringList{"label", "fc", "edgewidth", "ec", "alpha"}));
    // A colour without alpha digits counts as opaque, so the derived opacity is 1.
    stack.polygonfccolor->setColors(List{"#00ff00"});
    EXPECT_EQ(stack.readsetting().at("alpha"), Value(1.0));
    // The colour lists go to their rows unchecked.
    Record odd = kdeRecord(false);
    odd.insert("ec", List{"#000000ff", "no colour"});
    KDEPolygonEditor unchecked(odd);
    EXPECT_NO_THROW(unchecked.writesetting());
    EXPECT_EQ(unchecked.readsetting().at("ec"), odd.at("ec"));

    QSignalSpy spy(&fresh, &ArtistEditor::applyall);
    fresh.applytoall();
    EXPECT_EQ(spy.at(0).at(0).toString(), "KDEPGForm");
}

TEST(PolygonEditor, TheOpacityIsAlwaysTheFaceColours)
{
    const std::pair<QString, double> colours[] = {{"#ff000080", 128.0 / 255}, {"#ff0000", 1.0}, {"red", 1.0}};
    for (const auto &[fc, alpha] : colours) {
        SCOPED_TRACE(fc.toStdString());
        // The stored opacity of 0.1 contradicts the face colour on purpose. It must be ignored in
        // favour of the colour's own alpha, and zorder, which has no control, is dropped.
        PolygonEditor ed(Record{{"fc", fc}, {"alpha", 0.1}, {"zorder", 3}});
        ed.writesetting();
        const Record back = ed.readsetting();
        EXPECT_EQ(back.keys(), (QStringList{"fc", "alpha"}));
        EXPECT_EQ(back.at("fc"), Value(fc));
        EXPECT_NEAR(back.at("alpha").toDouble(), alpha, 1e-9);
    }
    PolygonEditor ed(Record{{"alpha", 0.5}});
    EXPECT_EQ(ed.objectName(), "PolygonEditorForm");
    EXPECT_EQ(ed.splinesLabel_7->text(), "Polygon");
    EXPECT_TRUE(ed.splinesLabel_7->font().bold());
    EXPECT_THROW(ed.writesetting(), KeyError);
    QSignalSpy spy(&ed, &ArtistEditor::applyall);
    // Reading the settings is free of side effects for listeners: applyall is not emitted by it.
    // It also still works after the failed filling above.
    ed.readsetting();
    EXPECT_EQ(spy.count(), 0);
}

TEST(PieOptionsForm, StartsOnTheDefaultsAndItsButtonsCloseIt)
{
    vlmfig::GetPieInitParm d(nullptr, 3);
    EXPECT_EQ(d.objectName(), "Dialog");
    EXPECT_EQ(d.size(), QSize(400, 321));
    EXPECT_TRUE(d.checkBox->isChecked());
    EXPECT_TRUE(d.checkBox_5->isChecked());
    EXPECT_FALSE(d.checkBox_4->isChecked());
    EXPECT_EQ(d.lineEdit->text(), "%1.1f%%");
    EXPECT_EQ(d.doubleSpinBox_3->maximum(), 360);
    EXPECT_EQ(d.doubleSpinBox_4->minimum(), 0.1);
    EXPECT_EQ(d.formLayout->rowCount(), 10);
    EXPECT_EQ(d.formLayout->itemAt(1, QFormLayout::FieldRole)->layout(), d.horizontalLayout);
    const Record v = d.value();
    // With nothing entered, explode is a null value rather than an empty list or a list of zeros.
    EXPECT_EQ(v.at("explode"), Value());
    EXPECT_EQ(v.at("pctdistance"), Value(0.6));
    EXPECT_EQ(v.at("labeldistance"), Value(1.1));
    EXPECT_EQ(v.at("startangle"), Value(90.0));
    EXPECT_EQ(v.at("radius"), Value(1.0));

    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Escape has hidden the dialog, so it is shown again before the OK button is tried.
    d.show();
    d.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace
} // namespace velmora::figureeditwidget::test

namespace velmora::vlmfig::test {
namespace {

// A pie and a stacked area edited in their dialogs are saved with the figure and show
// the same settings when it is reopened.
TEST_F(DistFigure, EditedPiesAndAreasReopenWithTheSettingsApplied)
{
    auto pie = std::make_shared<VlmPie>("pie0", QStringList{"a", "b"}, std::vector<double>{1, 3}, ax0, Record(), Record{{"autopct", "%1.1f%%"}});
    pie->create();
    w->addartist(ax0, pie);
    auto area = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1}, Columns{{1, 2}, {2, 1}}, ax1, QStringList{"a", "b"});
    area->create();
    w->addartist(ax1, area);

    auto *d = openByDoubleClick(*w, "ax0", "pie0");
    ASSERT_TRUE(d);
    auto *pe = qobject_cast<figureeditwidget::PieEditor *>(d->setwidget);
    ASSERT_TRUE(pe);
    pe->wedgecolor->setColors(List{"#00ff00ff", "#0000ff80"});
    pe->pctfont->initFont("DejaVu Serif", "italic", "bold", 14.0);
    pe->labelcolor->_initsetcolor(QStringLiteral("#ff0000ff"));
    // Taken from the controls before accepting, so the later comparison is with what the dialog
    // showed, after any rounding or clamping by its controls.
    const Record pieShown = pe->readsetting();
    d->accept();

    d = openByDoubleClick(*w, "ax1", "stack0");
    ASSERT_TRUE(d);
    auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    ke->lineEdit->setText("first,second");
    ke->edgewidth->setValue(2.5);
    const Record areaShown = ke->readsetting();
    d->accept();
    // Accepting reaches the drawn artist too: the second area carries the second part of the typed
    // text.
    EXPECT_EQ(area->artist()[1]->get_label(), "second");

    // Owns the reopened window. It is declared outside the loop because the dialogs opened below
    // belong to that window and need it alive.
    std::unique_ptr<WindowGuard> again;
    ASSERT_TRUE(reopened<VlmPie>(again, "pie0"));
    const std::pair<const char *, const char *> where[] = {{"ax0", "pie0"}, {"ax1", "stack0"}};
    const Record shown[] = {pieShown, areaShown};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(where[i].second);
        auto *reopenedDialog = openByDoubleClick(**again, where[i].first, where[i].second);
        ASSERT_TRUE(reopenedDialog);
        EXPECT_EQ(reopenedDialog->setwidget->readsetting(), shown[i]);
        reopenedDialog->reject();
    }
}

// Column names holding a comma ("I (pA, raw)") name density curves and stacked areas:
// an edit of another field leaves every name as it was, a label text typed anew is
// split at its commas as before, and the names come back from the figure file.
TEST_F(DistFigure, NamesWithACommaStayWholeThroughAnEditOfAnotherField)
{
    const std::vector<double> a{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9}, b{1, 2, 2.5, 3, 7, 4, 4.5, 5};
    auto kde = std::make_shared<VlmKDEPolygons>("kde1", ax1, Columns{a, b}, QStringList{"I (pA, raw)", "b"});
    kde->create();
    w->addartist(ax1, kde);
    auto area = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1}, Columns{{1, 2}, {2, 1}}, ax0, QStringList{"x, y", "z,"});
    area->create();
    w->addartist(ax0, area);
    const std::pair<const char *, const char *> where[] = {{"ax1", "kde1"}, {"ax0", "stack0"}};
    // Names chosen to break a plain join and split: "I (pA, raw)" and "b" would come back as three
    // labels, and "x, y" and "z," as four with an empty last one, for two curves or areas.
    const QStringList names[] = {{"I (pA, raw)", "b"}, {"x, y", "z,"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(where[i].second);
        auto *d = openByDoubleClick(*w, where[i].first, where[i].second);
        ASSERT_TRUE(d);
        auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
        ASSERT_TRUE(ke);
        ke->edgewidth->setValue(2.5);
        // Apply stores the settings and leaves the dialog open, and the OK click further down
        // stores them once more, so the names have to survive two rounds from the same field.
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        EXPECT_EQ(w->element(where[i].first, where[i].second)->plotparm().at("label"), Value(names[i]));
        EXPECT_EQ(w->element(where[i].first, where[i].second)->plotparm().at("edgewidth"), Value(2.5));
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    }
    // The drawn artists are checked as well as the records, since a legend takes its texts from
    // them.
    EXPECT_EQ(kde->artist()[0]->get_label(), "I (pA, raw)");
    EXPECT_EQ(kde->artist()[1]->get_label(), "b");
    EXPECT_EQ(area->artist()[1]->get_label(), "z,");

    std::unique_ptr<WindowGuard> again;
    ASSERT_TRUE(reopened<VlmKDEPolygons>(again, "kde1", "ax1"));
    auto *d = openByDoubleClick(**again, "ax1", "kde1");
    ASSERT_TRUE(d);
    auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    EXPECT_EQ(ke->readsetting().at("label"), Value(names[0]));
    // Typed anew, the text is split at every comma.
    ke->lineEdit->setFocus();
    // End puts the cursor behind the last name, making the text "I (pA, raw),b,c". Once edited, it
    // is split at its three commas into four labels, so the whole names are given up.
    QTest::keyClick(ke->lineEdit, Qt::Key_End);
    QTest::keyClicks(ke->lineEdit, ",c");
    EXPECT_EQ(ke->readsetting().at("label"), Value(QStringList{"I (pA", " raw)", "b", "c"}));
    // Four labels for two curves are not applied; the dialog is dismissed.
    d->reject();
}

// A legend label in math text the math parser cannot read would fail every drawing of
// the figure: the histogram, density-curve and stacked-area dialogs refuse it with the
// parser's reason and the figure draws on.
TEST_F(DistFigure, ALegendLabelInMathTextThatCannotBeDrawnIsRefused)
{
    const Columns cols{{1, 2, 2, 3, 5}, {2, 3, 3, 4, 6}};
    auto hist = std::make_shared<VlmHistPatch>("histpatch0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax0);
    hist->create();
    w->addartist(ax0, hist);
    auto kde = std::make_shared<VlmKDEPolygons>("kde1", ax1, cols, QStringList{"a", "b"}, QStringList{"", ""});
    kde->create();
    w->addartist(ax1, kde);
    auto area = std::make_shared<VlmStackPg>("pg1", std::vector<double>{1, 2, 3, 4, 5}, cols, ax1, QStringList{"a", "b"});
    area->create();
    w->addartist(ax1, area);
    // With legends on both axes the labels are part of the drawing, so the rendering at the end of
    // each case really has to set their text.
    ax0->legend();
    ax1->legend();
    // The density curve and the stacked area open the same editor type, so one accessor serves
    // both cases.
    const auto kdeField = [](QWidget *e) { return qobject_cast<figureeditwidget::KDEPolygonEditor *>(e)->lineEdit; };
    const struct {
        VlmArtist *el;
        const char *ax;
        std::function<QLineEdit *(QWidget *)> field;
        // The broken text is the only label, the second of two and the first of two in turn, so
        // checking just one label of a list would not pass. The faults differ too: a superscript
        // with nothing in it, an unclosed brace and an unknown command.
        const char *bad;
    } cases[] = {{hist.get(), "ax0", [](QWidget *e) { return qobject_cast<figureeditwidget::HistoEditor *>(e)->histlabeledit; }, "$x^$"},
                 {kde.get(), "ax1", kdeField, "a,$\\frac{1$"},
                 {area.get(), "ax1", kdeField, "$\\badcmd$,b"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.el->name().toStdString());
        auto *d = openByDoubleClick(*w, c.ax, c.el->name());
        ASSERT_TRUE(d);
        const Record before = c.el->plotparm();
        c.field(d->setwidget)->setText(c.bad);
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        QStringList said;
        // The click has returned with the message still open, so the box does not block.
        // findChildren() hands back a list of its own, which makes it fine to delete the boxes
        // while looping over it.
        for (auto *box : d->findChildren<QMessageBox *>()) {
            said << box->text();
            box->accept();
            delete box;
        }
        // Exactly one message is expected per refused Apply, even when the field holds two labels.
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().contains("cannot be drawn")) << said.front().toStdString();
        EXPECT_EQ(c.el->plotparm(), before);
        // Drawing the whole figure confirms that the bad text reached no artist, which the
        // unchanged record alone would not show.
        EXPECT_NO_THROW(w->fig()->render_image(40));
        d->reject();
        // Lets events left by the closed dialog run before the next case opens its own.
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace velmora::vlmfig::test
