// The two-axis editor: its lists and rows, an axes record shown and read back
// unchanged, what loading does with the locator and formatter names a record holds,
// the handlers that keep the tick fields in step, the limit swaps and apply-to-all.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::figureeditwidget::axesconfig::AxesEdit;

namespace {

// Keeps the list order, so a comparison with a QStringList checks wording, order and count at
// once. An empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// A record read from a fresh editor, with values changed on every tab.
Record editedRecord()
{
    // An editor holding a null Value can still be read, and what it reads gives the record every
    // key the editor writes. That is why the key lists can later be compared for equality.
    AxesEdit blank{Value()};
    Record r = blank.readsetting();
    r["title"] = "Events";
    r["titleColor"] = "#336699";
    r["axfc"] = "#fafafa";
    r["aspecttype"] = "equal";
    r["aspectvalue"] = 1.5;
    // All four sides get the same width and colour. The editor has one splinecolor picker, so
    // sides of different colours could not come back unchanged.
    for (const char *side : {"bottom", "top", "left", "right"}) {
        r[QString::fromLatin1(side) + "width"] = 1.75;
        r[QString::fromLatin1(side) + "color"] = "#202020";
    }
    r["leftVis"] = false;
    // A spine place is a pair of a kind and an amount; this one is later looked for as entry 0 of
    // leftpostype and 10.0 in leftpossite.
    r["leftloc"] = List{"outward", 10.0};
    r["toploc"] = List{"axes", 0.5};
    r["lengedShow"] = true;
    // A legend place is an index into the list: 3 is shown as "lower left".
    r["lengedloc"] = 3;
    r["lgncol"] = 2;
    r["gridls"] = "--";
    r["xlabel"] = "dwell time (ms)";
    r["xlabelloc"] = "right";
    r["xlim"] = List{0.25, 12.5};
    r["xaxisPos"] = "top";
    // The keys in xlctvalue depend on the name in xlocator: nbins for MaxNLocator, numticks for
    // LinearLocator, numticks and base for LogLocator. Change the two together or the record will
    // not survive the round trip.
    r["xlocator"] = "MaxNLocator";
    r["xlctvalue"] = Record{{"nbins", 6}};
    r["xmlocator"] = "LinearLocator";
    r["xmlctvalue"] = Record{{"numticks", 3}};
    r["xfmt"] = "EngFormatter";
    r["xfmtvalue"] = Record{{"unit", "s"}};
    // Reading derives the minor length from the major one, so the two values must fit each other:
    // 7.0 goes with 4.0 here, as 3.5 goes with 2.0 in the test of derived values.
    r["length_majorxt"] = 7.0;
    r["length_minorxt"] = 4.0;
    r["ylabel"] = "blockade (pA)";
    r["yaxisPos"] = "right";
    r["ylocator"] = "LogLocator";
    r["ylctvalue"] = Record{{"numticks", 4}, {"base", 10}};
    // No ymlctvalue is set beside this name, because a log minor locator reads back with an empty
    // record.
    r["ymlocator"] = "LogLocator";
    r["yfmt"] = "LogFormatterMathtext";
    // This base has to equal the one in ylctvalue: a log formatter's base is read from the
    // locator's base field.
    r["yfmtvalue"] = Record{{"base", 10}};
    r["direction_majoryt"] = "out";
    r["direction_minoryt"] = "out";
    r["ytl_deg"] = 30;
    return r;
}

// The constructor only takes the record; writesetting moves it into the controls. The caller owns
// the returned editor and puts it in a unique_ptr.
AxesEdit *shown(const Record &r)
{
    auto *e = new AxesEdit(Value(r));
    e->writesetting();
    return e;
}

// A list is joined into one string so that a single comparison covers all its items. Other kinds
// of widget, and a null pointer, give an empty string.
QString shownText(const QObject *o)
{
    if (auto *w = qobject_cast<const QLabel *>(o)) return w->text();
    if (auto *w = qobject_cast<const QAbstractButton *>(o)) return w->text();
    if (auto *w = qobject_cast<const QComboBox *>(o)) return items(w).join(u'|');
    return QString();
}

} // namespace

TEST(TwoAxisEditor, ItsFormIsTheAxesEditorFormWithNumericLimitsAndLocatorFields)
{
    // These two structs set up the bare forms, so nothing an editor's constructor adds or refills
    // can hide a difference between them.
    struct AxesForm : QWidget, Ui_AxesEditorForm {
        AxesForm() { setupUi(this); }
    } axes;
    struct TwoAxisForm : QWidget, Ui_TwoAxisEditorForm {
        TwoAxisForm() { setupUi(this); }
    } two;
    // Every text of the axes editor form stands on this one under the same name, but
    // for the locator pages of the x and y tabs, the y tick sides, and the percent
    // formatters' maximum, named for this editor.
    const QWidgetList locatorPages = axes.tabWidget_2->findChildren<QWidget *>() + axes.tabWidget_3->findChildren<QWidget *>();
    // Counts the comparisons made, so that the loop cannot pass by skipping nearly everything.
    int compared = 0;
    for (const QWidget *o : axes.findChildren<QWidget *>()) {
        const QString name = o->objectName();
        // A widget without a name cannot be looked up in the other form. The two tab widgets are
        // skipped by name because findChildren returns the descendants of an object and not the
        // object itself, so locatorPages does not hold them.
        if (name.isEmpty() || name == u"ytickpos" || name == u"tabWidget_2" || name == u"tabWidget_3") continue;
        if (locatorPages.contains(o)) continue;
        // Only the percent maximum fields differ in name: "xtlxmax" becomes "x" + "tlvmax", which
        // is "xtlvmax".
        const bool renamed = name == u"xtlxmax" || name == u"ytlxmax";
        const QWidget *twin = two.findChild<QWidget *>(renamed ? name.left(1) + QStringLiteral("tlvmax") : name);
        // This has to come before the text comparison: shownText gives an empty string for null,
        // so a missing widget that shows no text would otherwise compare equal.
        ASSERT_TRUE(twin) << name.toStdString();
        EXPECT_EQ(shownText(twin), shownText(o)) << name.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 300);
    EXPECT_EQ(two.tabWidget->count(), axes.tabWidget->count());

    // The ends of the range are checked as bounds and not for equality, so a box may reach further
    // than these numbers.
    for (QDoubleSpinBox *lim : {two.xlimmin, two.xlimmax, two.ylimmin, two.ylimmax}) {
        EXPECT_EQ(lim->decimals(), 4);
        EXPECT_LE(lim->minimum(), -1e34);
        EXPECT_GE(lim->maximum(), 1e41);
    }
    // Later tests lean on these starting values: a count or base that fails to load is recognised
    // by the field still showing 5 or 10.
    EXPECT_EQ(two.ylocatorNum->value(), 5);
    EXPECT_EQ(two.ylocatorBase->value(), 10);
    EXPECT_EQ(two.xtlvmax->value(), 100);
    EXPECT_EQ(items(two.ytickpos), (QStringList{"left", "right"}));
}

TEST(TwoAxisEditor, ListsAndRowsStandWhereTheFormLeavesThem)
{
    AxesEdit e{Value()};
    EXPECT_EQ(e.tabWidget->tabPosition(), QTabWidget::West);
    EXPECT_EQ(items(e.gridls), (QStringList{"Solid", "dashed", "Dash_dot", "Dotted", "None"}));
    // Eight entries is the state before any major locator is chosen. Once one is, the minor list
    // is refilled with five or two of them.
    for (QComboBox *box : {e.xmajorlocator, e.xminorlocator, e.ymajorlocator, e.yminorlocator}) {
        EXPECT_EQ(box->count(), 8) << box->objectName().toStdString();
        EXPECT_EQ(box->currentText(), "AutoLocator");
    }
    // NullFormatter is the entry of an untouched editor; a change of the major locator refills
    // this list and selects another formatter.
    for (QComboBox *box : {e.xtformatter, e.ytformatter}) {
        EXPECT_EQ(box->count(), 10);
        EXPECT_EQ(box->currentText(), "NullFormatter");
    }
    // A 2-D axes puts its y ticks on the left or the right.
    EXPECT_EQ(items(e.ytickpos), (QStringList{"left", "right"}));
    EXPECT_EQ(e.xlocatorNum->value(), 5);
    EXPECT_EQ(e.xlocatorBase->value(), 10);
    EXPECT_EQ(e.ytlvmax->maximum(), 100);

    // Each entry names a widget, the form layout it belongs in and its row there, counted from 0.
    // A row inserted in the form above one of these shifts the numbers below it.
    const struct {
        QWidget *row;
        QFormLayout *form;
        int at;
    } rows[] = {{e.titlefont, e.formLayout_3, 1}, {e.titlecolor, e.formLayout_3, 2}, {e.axfc, e.formLayout_3, 3},
                {e.splinecolor, e.formLayout_3, 8}, {e.lgfont, e.formLayout_3, 14}, {e.lgcolor, e.formLayout_3, 15},
                {e.gridcolor, e.formLayout_3, 20}, {e.xlfont, e.formLayout_5, 2},  {e.xlcolor, e.formLayout_5, 3},
                {e.xtlfont, e.formLayout_5, 19}, {e.xtlcolor, e.formLayout_5, 20}, {e.ylfont, e.formLayout_4, 2},
                {e.ylcolor, e.formLayout_4, 3},  {e.ytlfont, e.formLayout_4, 19}, {e.ytlcolor, e.formLayout_4, 20}};
    for (const auto &r : rows) {
        QLayoutItem *item = r.form->itemAt(r.at, QFormLayout::FieldRole);
        // itemAt gives null for an empty cell, so the test must stop here before item->widget() is
        // called.
        ASSERT_TRUE(item) << r.form->objectName().toStdString() << " row " << r.at;
        EXPECT_EQ(item->widget(), r.row) << r.form->objectName().toStdString() << " row " << r.at;
    }
    // The same check for widgets that stand in a grid, where r and c are the row and column of the
    // cell.
    for (const auto &[row, grid, r, c] : {std::tuple<QWidget *, QGridLayout *, int, int>{e.xtcolor, e.gridLayout_8, 1, 1},
                                          {e.ytcolor, e.gridLayout_7, 1, 1},
                                          {e.allfont, e.gridLayout, 1, 0}}) {
        QLayoutItem *item = grid->itemAtPosition(r, c);
        ASSERT_TRUE(item) << grid->objectName().toStdString();
        EXPECT_EQ(item->widget(), row) << grid->objectName().toStdString();
    }
}

TEST(TwoAxisEditor, AnAxesRecordIsShownAndReadBackUnchanged)
{
    AxesEdit blank{Value()};
    // A change in the number of keys the editor writes shows up here first, before any value is
    // compared.
    EXPECT_EQ(blank.readsetting().size(), 100);

    const Record edited = editedRecord();
    std::unique_ptr<AxesEdit> e(shown(edited));
    // The checks on single controls come before the record is read back. A round trip alone would
    // also pass if values were carried over from the held record without being shown.
    EXPECT_EQ(e->leftpostype->currentIndex(), 0);
    EXPECT_EQ(e->leftpossite->value(), 10.0);
    EXPECT_EQ(e->comboBox_legendloc->currentText(), "lower left");
    // The record holds the style as "--" while the list shows its name, so loading and reading
    // each translate between the two.
    EXPECT_EQ(e->gridls->currentText(), "dashed");
    EXPECT_EQ(e->xtlunit->text(), "s");
    // EngFormatter uses the unit alone, so its field is enabled and the format text stays
    // disabled.
    EXPECT_TRUE(e->xtlunit->isEnabled());
    EXPECT_FALSE(e->xtlfmt->isEnabled());
    EXPECT_EQ(e->ylocatorNum->value(), 4);

    const Record back = e->readsetting();
    // Comparing the keys first catches one that was added or dropped; the loop then compares key
    // by key so that a failure names the key and prints the value.
    EXPECT_EQ(back.keys(), edited.keys());
    for (const QString &key : edited.keys())
        EXPECT_EQ(back.value(key), edited.at(key)) << key.toStdString() << ": " << back.value(key).repr().toStdString();
    // Reading twice gives equal records and leaves the held one as it was.
    EXPECT_EQ(e->readsetting(), back);
    EXPECT_EQ(e->axesconfig, Value(edited));
}

TEST(TwoAxisEditor, LoadingFollowsTheLocatorAndFormatterNamesTheRecordHolds)
{
    // A case changes a copy of the edited record, which is then loaded into a new editor and
    // handed to check.
    struct Case {
        const char *what;
        std::function<void(Record &)> change;
        std::function<void(const AxesEdit &)> check;
    };
    const std::vector<Case> cases{
        {"a fixed locator disables its list and fields",
         [](Record &r) {
             // With a fixed locator the values are skipped: the plain string put in xlctvalue,
             // where a record belongs, must not make the load throw.
             r["xlocator"] = "FixedLocator";
             r["xlctvalue"] = "not read";
             r["ylocator"] = "FixedLocator";
         },
         [](const AxesEdit &e) {
             EXPECT_FALSE(e.xmajorlocator->isEnabled());
             EXPECT_FALSE(e.xlocatorNum->isEnabled());
             EXPECT_FALSE(e.xlocatorBase->isEnabled());
             EXPECT_FALSE(e.ymajorlocator->isEnabled());
             EXPECT_FALSE(e.ylocatorNum->isEnabled());
         }},
        {"a log locator without a base keeps the count it could load",
         [](Record &r) {
             // Only the base is missing. The count 7 is loaded, the base field stays at 10 and the
             // load goes on.
             r["xlocator"] = "LogLocator";
             r["xlctvalue"] = Record{{"numticks", 7}};
         },
         [](const AxesEdit &e) {
             EXPECT_EQ(e.xlocatorNum->value(), 7);
             EXPECT_EQ(e.xlocatorBase->value(), 10);
             EXPECT_TRUE(e.xlocatorNum->isEnabled());
             EXPECT_TRUE(e.xlocatorBase->isEnabled());
             // its minor list is enabled again by the minor step
             EXPECT_EQ(e.xminorlocator->currentText(), "LogLocator");
             EXPECT_TRUE(e.xminorlocator->isEnabled());
         }},
        {"a log locator count that is no number loads neither field",
         [](Record &r) {
             // The count is taken before the base. "many" stops the step there, so the base stays
             // at 10 although the record holds a usable 2.
             r["xlocator"] = "SymmetricalLogLocator";
             r["xlctvalue"] = Record{{"numticks", "many"}, {"base", 2}};
         },
         [](const AxesEdit &e) {
             EXPECT_EQ(e.xlocatorNum->value(), 5);
             EXPECT_EQ(e.xlocatorBase->value(), 10);
             EXPECT_TRUE(e.xlocatorBase->isEnabled());
         }},
        {"a minor MaxN locator loads its bins",
         [](Record &r) {
             // Of the two minor fields only the count applies to MaxNLocator, so the minor base
             // stays disabled.
             r["xmlocator"] = "MaxNLocator";
             r["xmlctvalue"] = Record{{"nbins", 4}};
         },
         [](const AxesEdit &e) {
             EXPECT_EQ(e.xmlNum->value(), 4);
             EXPECT_TRUE(e.xmlNum->isEnabled());
             EXPECT_FALSE(e.xmlBase->isEnabled());
         }},
        {"a percent formatter on the y axis reads xmax",
         [](Record &r) {
             // The edited record has a LogLocator on y, which leaves only log formatters in the
             // list. The locator is changed first so that PercentFormatter can be selected.
             r["ylocator"] = "AutoLocator";
             r["yfmt"] = "PercentFormatter";
             r["yfmtvalue"] = Record{{"xmax", 40}};
         },
         [](const AxesEdit &e) {
             EXPECT_EQ(e.ytlvmax->value(), 40);
             EXPECT_TRUE(e.ytlvmax->isEnabled());
         }},
        {"a function formatter disables its list and fields on both axes",
         [](Record &r) {
             r["xfmt"] = "FuncFormatter";
             r["ylocator"] = "AutoLocator";
             r["yfmt"] = "FuncFormatter";
         },
         [](const AxesEdit &e) {
             for (QWidget *w : std::initializer_list<QWidget *>{e.xtformatter, e.xtlfmt, e.xtlunit, e.xtlvmax, e.ytformatter,
                                                                e.ytlfmt, e.ytlunit, e.ytlvmax})
                 EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
         }},
        {"a linear formatter name after a log locator keeps the log formatter shown",
         [](Record &r) {
             // ScalarFormatter is not among the three entries a log locator leaves, so the
             // selection stays where the refill put it and none of the formatter's fields is
             // enabled.
             r["xlocator"] = "LogLocator";
             r["xlctvalue"] = Record{{"numticks", 3}, {"base", 2}};
             r["xfmt"] = "ScalarFormatter";
         },
         [](const AxesEdit &e) {
             EXPECT_EQ(e.xtformatter->currentText(), "LogFormatterSciNotation");
             EXPECT_FALSE(e.xtlfmt->isEnabled());
             EXPECT_FALSE(e.xtlunit->isEnabled());
             EXPECT_FALSE(e.xtlvmax->isEnabled());
         }},
        {"legend places: a pair and a truth value are places of their own",
         [](Record &r) { r["lengedloc"] = List{0.1, 0.9}; },
         [](const AxesEdit &e) {
             // Entry 11 stands for a place that is not in the list. No control shows the pair, so
             // reading takes it from the held record.
             EXPECT_EQ(e.comboBox_legendloc->currentIndex(), 11);
             EXPECT_EQ(e.readsetting().at("lengedloc"), Value(List{0.1, 0.9}));
         }},
        {"an aspect the list does not hold keeps the list and loads the value",
         [](Record &r) {
             r["aspecttype"] = "stretched";
             r["aspectvalue"] = 2.5;
         },
         [](const AxesEdit &e) {
             // An unknown aspect name is passed over without an exception, and the value next to
             // it is loaded all the same.
             EXPECT_EQ(e.aspecttype->currentIndex(), 0);
             EXPECT_EQ(e.acpectvalue->value(), 2.5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record r = editedRecord();
        c.change(r);
        // Each case gets its own editor, so controls disabled by one case cannot affect the next.
        std::unique_ptr<AxesEdit> e(shown(r));
        c.check(*e);
    }

    // A second load enables again what the first disabled.
    Record r = editedRecord();
    r["xlocator"] = "FixedLocator";
    r["ylocator"] = "FixedLocator";
    r["yfmt"] = "FuncFormatter";
    AxesEdit e{Value(r)};
    e.writesetting();
    r["xlocator"] = "AutoLocator";
    r["ylocator"] = "AutoLocator";
    r["yfmt"] = "ScalarFormatter";
    // The same editor is loaded again through its axesconfig field. With a new editor the controls
    // would start enabled and the check would prove nothing.
    e.axesconfig = Value(r);
    e.writesetting();
    EXPECT_TRUE(e.xmajorlocator->isEnabled());
    EXPECT_TRUE(e.ymajorlocator->isEnabled());
    EXPECT_TRUE(e.ytformatter->isEnabled());

    // A boolean is no place index.
    Record b = editedRecord();
    // Taken as a number, false would be 0 and select the first place in the list; entry 11 shows
    // that the boolean was kept apart from the integers.
    b["lengedloc"] = false;
    std::unique_ptr<AxesEdit> eb(shown(b));
    EXPECT_EQ(eb->comboBox_legendloc->currentIndex(), 11);
}

TEST(TwoAxisEditor, RefusedRecordsSayWhyAndKeepWhatWasShownBefore)
{
    // The constructor accepts each of these values; it is writesetting that insists on a record.
    for (const Value &bad : {Value(), Value(List{}), Value("axes")}) {
        AxesEdit e{bad};
        EXPECT_THROW(e.writesetting(), TypeError) << bad.repr().toStdString();
    }
    Record r = editedRecord();
    r.remove("gridlc");
    AxesEdit e{Value(r)};
    try {
        e.writesetting();
        ADD_FAILURE() << "a missing key was not refused";
    } catch (const KeyError &err) {
        EXPECT_TRUE(QString::fromUtf8(err.what()).contains("gridlc")) << err.what();
    }
    // The fill runs in order and is not rolled back. The title comes before the missing key and is
    // shown, while the x label comes after it and stays empty.
    EXPECT_EQ(e.axtitleEdit->text(), "Events");
    EXPECT_EQ(e.xlabeledit->text(), "");

    Record p = editedRecord();
    // A single number where a pair of limits belongs is refused by type.
    p["xlim"] = 4.0;
    AxesEdit f{Value(p)};
    EXPECT_THROW(f.writesetting(), TypeError);
    Record g = editedRecord();
    // A style outside the known ones is an error, unlike an unknown aspect name, which is passed
    // over.
    g["gridls"] = "~";
    AxesEdit h{Value(g)};
    EXPECT_THROW(h.writesetting(), ValueError);
}

TEST(TwoAxisEditor, TheMajorLocatorKeepsTheOtherTickControlsInStep)
{
    // Both fields start opposite to what the first row expects, so that row passes only if the
    // handler sets the two of them.
    AxesEdit e{Value()};
    e.xlocatorNum->setEnabled(false);
    e.xlocatorBase->setEnabled(true);
    // The rows run in order on one editor and build on each other, so keep the order: FixedLocator
    // expects the fields the log row left enabled. The first row must also differ from the
    // AutoLocator already selected, because choosing the current entry again emits no change.
    const struct {
        const char *major;
        int formatters;
        const char *formatter;
        int minors;
        const char *minor;
        bool minorList, num, base, mlNum;
    } rows[] = {
        {"MaxNLocator", 10, "ScalarFormatter", 5, "MaxNLocator", true, true, false, true},
        {"AutoLocator", 10, "ScalarFormatter", 5, "AutoLocator", true, false, false, false},
        {"LinearLocator", 10, "ScalarFormatter", 5, "LinearLocator", true, true, false, true},
        {"LogLocator", 3, "LogFormatterSciNotation", 2, "LogLocator", false, true, true, false},
        // a fixed locator leaves the count and base as the log locator left them
        {"FixedLocator", 10, "ScalarFormatter", 5, "AutoLocator", true, true, true, false},
        {"SymmetricalLogLocator", 3, "LogFormatterSciNotation", 2, "SymmetricalLogLocator", false, true, true, false},
        {"NullLocator", 10, "ScalarFormatter", 5, "NullLocator", true, false, false, false},
        {"StrCategoryLocator", 10, "ScalarFormatter", 5, "StrCategoryLocator", true, false, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.major);
        e.xmajorlocator->setCurrentText(QString::fromLatin1(r.major));
        EXPECT_EQ(e.xtformatter->count(), r.formatters);
        EXPECT_EQ(e.xtformatter->currentText(), r.formatter);
        EXPECT_EQ(e.xminorlocator->count(), r.minors);
        // The minor list takes the name of the major locator, except after FixedLocator, where it
        // shows AutoLocator.
        EXPECT_EQ(e.xminorlocator->currentText(), r.minor);
        EXPECT_EQ(e.xminorlocator->isEnabled(), r.minorList);
        EXPECT_EQ(e.xlocatorNum->isEnabled(), r.num);
        EXPECT_EQ(e.xlocatorBase->isEnabled(), r.base);
        EXPECT_EQ(e.xmlNum->isEnabled(), r.mlNum);
        // The minor base is disabled in all these rows, even where the minor count is enabled.
        EXPECT_FALSE(e.xmlBase->isEnabled());
        EXPECT_FALSE(e.xtlfmt->isEnabled());
        EXPECT_FALSE(e.xtlunit->isEnabled());
        EXPECT_FALSE(e.xtlvmax->isEnabled());
    }
    // The y page is on its own.
    EXPECT_EQ(e.ytformatter->count(), 10);
    EXPECT_EQ(e.yminorlocator->count(), 8);

    // A function formatter leaves the fields as they were.
    e.xmajorlocator->setCurrentText("AutoLocator");
    e.xtformatter->setCurrentText("StrMethodFormatter");
    EXPECT_TRUE(e.xtlfmt->isEnabled());
    // Choosing FuncFormatter by hand differs from loading it: a load disables the fields, while
    // the handler leaves xtlfmt enabled from StrMethodFormatter.
    e.xtformatter->setCurrentText("FuncFormatter");
    EXPECT_TRUE(e.xtlfmt->isEnabled());
    EXPECT_FALSE(e.xtlunit->isEnabled());
}

TEST(TwoAxisEditor, ReadingDerivesTheMinorTicksAndTheFormatterValues)
{
    AxesEdit e{Value()};
    e.xticklength->setValue(3.5);
    // The major locator has to be chosen before the formatter, because choosing it refills the
    // formatter list and selects a default.
    e.xmajorlocator->setCurrentText("LogLocator");
    e.xlocatorNum->setValue(4);
    e.xlocatorBase->setValue(2);
    e.xtformatter->setCurrentText("LogFormatterExponent");
    e.ymajorlocator->setCurrentText("AutoLocator");
    e.ytformatter->setCurrentText("PercentFormatter");
    e.ytlvmax->setValue(80);
    e.yminorlocator->setCurrentText("MaxNLocator");
    e.ymlNum->setValue(9);
    const Record r = e.readsetting();
    // The minor length comes from the major one: 3.5 was set and 2.0 is read.
    EXPECT_EQ(r.at("length_minorxt"), Value(2.0));
    EXPECT_EQ(r.at("xlctvalue"), Value(Record{{"numticks", 4}, {"base", 2}}));
    EXPECT_EQ(r.at("xmlctvalue"), Value(Record{}));
    // The formatter's base is the 2 typed for the locator; nothing was set for the formatter
    // itself.
    EXPECT_EQ(r.at("xfmtvalue"), Value(Record{{"base", 2}}));
    // AutoLocator takes no values, so its record is empty and not missing.
    EXPECT_EQ(r.at("ylctvalue"), Value(Record{}));
    EXPECT_EQ(r.at("ymlctvalue"), Value(Record{{"nbins", 9}}));
    EXPECT_EQ(r.at("yfmtvalue"), Value(Record{{"xmax", 80}}));
}

TEST(TwoAxisEditor, LimitSwapsAndApplyToAll)
{
    std::unique_ptr<AxesEdit> e(shown(editedRecord()));
    // The swap exchanges the two box values as they stand, so the minimum box may hold the larger
    // number, which gives a reversed axis.
    QTest::mouseClick(e->pbt_reverseX, Qt::LeftButton);
    EXPECT_EQ(e->xlimmin->value(), 12.5);
    EXPECT_EQ(e->xlimmax->value(), 0.25);
    QTest::mouseClick(e->pbt_reverseX, Qt::LeftButton);
    EXPECT_EQ(e->readsetting().at("xlim"), Value(List{0.25, 12.5}));
    e->ylimmin->setValue(3.0);
    e->ylimmax->setValue(8.0);
    QTest::mouseClick(e->pbt_reverseY, Qt::LeftButton);
    EXPECT_EQ(e->readsetting().at("ylim"), Value(List{8.0, 3.0}));

    std::vector<Record> sent;
    QObject::connect(e.get(), &AxesEdit::applyall, e.get(), [&](const Record &parm) { sent.push_back(parm); });
    QTest::mouseClick(e->applyaxset, Qt::LeftButton);
    // One click must give exactly one signal; the assertion also guards the access to sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], e->readsetting());
}

TEST(TwoAxisEditor, SettingsThatCannotBeReadAreSaidAndNothingIsSent)
{
    // A legend place of its own with no record that holds one.
    AxesEdit e{Value()};
    // Entry 11 has its value in the held record alone, and this editor holds a null Value, so
    // reading fails on lengedloc.
    e.comboBox_legendloc->setCurrentIndex(11);
    EXPECT_THROW(e.readsetting(), KeyError);
    int sent = 0;
    QObject::connect(&e, &AxesEdit::applyall, &e, [&] { ++sent; });
    // The button's handler deals with the error itself: it sends nothing and puts up a message box
    // that is a child of the editor. The box does not block, or the click would not return.
    QTest::mouseClick(e.applyaxset, Qt::LeftButton);
    EXPECT_EQ(sent, 0);
    auto *box = e.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("lengedloc")) << box->text().toStdString();
    box->close();
}

// The limit boxes show four decimals: limits of a current in amperes or of a time in
// seconds came back rounded (to 0.0000), and an Apply of any other field collapsed the
// axes. A limit left as shown comes back exact, also after a swap; one edited gives
// what its box shows; one beyond its box's range comes back clamped.
TEST(TwoAxisEditor, LimitsLeftAsShownComeBackExact)
{
    // The want lists are the limits expected from readsetting, which need not equal the loaded
    // ones.
    struct Case {
        const char *what;
        List xlim, ylim;
        QString edit;   // "": nothing edited; "swap": both swaps pressed; "xmax": 0.5 typed as the x maximum
        List wantX, wantY;
    };
    // At four decimals 1.25e-10 is shown as 0.0000, so a value read from the box would be 0. In
    // the last row both x boxes get 1e42 and only the minimum comes back as 1e41, because the
    // range belongs to each box.
    const Case cases[] = {
        {"amperes and seconds", {1.25e-10, 5.4321e-10}, {2.5e-05, 7.5e-05}, "", {1.25e-10, 5.4321e-10}, {2.5e-05, 7.5e-05}},
        {"more decimals than shown", {-0.123456789, 0.987654321}, {1.0, 2.0}, "", {-0.123456789, 0.987654321}, {1.0, 2.0}},
        {"swapped", {1.25e-10, 5.4321e-10}, {2.5e-05, 7.5e-05}, "swap", {5.4321e-10, 1.25e-10}, {7.5e-05, 2.5e-05}},
        {"one edited", {1.25e-10, 5.4321e-10}, {2.5e-05, 7.5e-05}, "xmax", {1.25e-10, 0.5}, {2.5e-05, 7.5e-05}},
        {"beyond the box", {1e42, 1e42}, {-1e35, 1.0}, "", {1e41, 1e42}, {-1e35, 1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record r = editedRecord();
        r["xlim"] = c.xlim;
        r["ylim"] = c.ylim;
        std::unique_ptr<AxesEdit> e(shown(r));
        if (c.edit == u"swap") {
            // The exact limits have to change places along with the boxes, or each would be
            // compared with a box showing the other one.
            QTest::mouseClick(e->pbt_reverseX, Qt::LeftButton);
            QTest::mouseClick(e->pbt_reverseY, Qt::LeftButton);
        } else if (c.edit == u"xmax") {
            // The old text must be cleared first, or the typed digits would be added to it. Enter
            // commits the entry, as it would for a user.
            e->xlimmax->clear();
            QTest::keyClicks(e->xlimmax, "0.5");
            QTest::keyClick(e->xlimmax, Qt::Key_Enter);
        }
        const Record back = e->readsetting();
        // In the edited case only the maximum becomes 0.5; the minimum must still be the exact
        // 1.25e-10, so the two ends are tracked separately.
        EXPECT_EQ(back.at("xlim"), Value(c.wantX)) << back.at("xlim").repr().toStdString();
        EXPECT_EQ(back.at("ylim"), Value(c.wantY)) << back.at("ylim").repr().toStdString();
    }
}
