// The marginal-axes editor: its tabs and rows, the settings of the main and both
// marginal axes shown and read back unchanged, refused settings, the locator and
// formatter lists keeping their fields in step, and apply-to-all.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::figureeditwidget;

namespace {

// The order of the entries counts, since the result is compared with whole lists such as
// e.formatter + e.logformatter.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Settings read from a fresh editor, with a value changed on every tab.
List editedSettings()
{
    AxesmarginalEdit blank{Value()};
    // The settings are three records in a set order: the main axes, then marginX, then marginY.
    // Starting from a fresh read gives each of them the keys the editor writes for it.
    List parts = blank.readsetting();
    // record() gives access to the record inside parts, so the assignments below change the list
    // that is returned.
    Record &main = parts[0].record();
    main["axfc"] = "#102030";
    // The four sides share one width and one colour, as the page has a single splinecolor picker
    // for them.
    for (const char *side : {"bottom", "top", "left", "right"}) {
        main[QString::fromLatin1(side) + "width"] = 2.5;
        main[QString::fromLatin1(side) + "color"] = "#aa0000";
    }
    main["lengedShow"] = true;
    main["lengedloc"] = 3;
    main["lgncol"] = 4;
    main["gridshow"] = true;
    // The record keeps the style code; the list shows "-." as Dash_dot.
    main["gridls"] = "-.";
    main["gridlw"] = 1.25;
    main["xlabel"] = "time (s)";
    main["xlabelloc"] = "right";
    main["xlim"] = List{-1.5, 8.25};
    main["xaxisPos"] = "top";
    main["direction_majorxt"] = "inout";
    main["direction_minorxt"] = "inout";   // the minor ticks follow the major ones
    // A locator and its values belong together: nbins goes with MaxNLocator, numticks with
    // LinearLocator, and numticks with base for LogLocator. A key that does not fit the name would
    // not be read back.
    main["xlocator"] = "MaxNLocator";
    main["xlctvalue"] = Record{{"nbins", 7}};
    main["xmlocator"] = "LinearLocator";
    main["xmlctvalue"] = Record{{"numticks", 3}};
    main["xfmt"] = "StrMethodFormatter";
    // The value is keyed by what the formatter needs: fmt here, base for a log formatter, xmax for
    // PercentFormatter and unit for EngFormatter.
    main["xfmtvalue"] = Record{{"fmt", "{x:.1f}"}};
    main["ylabel"] = "current (pA)";
    main["yaxisPos"] = "right";
    main["ylocator"] = "LogLocator";
    main["ylctvalue"] = Record{{"numticks", 6}, {"base", 2}};
    main["ymlocator"] = "LogLocator";
    main["yfmt"] = "LogFormatterMathtext";
    // The same base 2 stands in ylctvalue above. The two must agree, because the page has one base
    // field for the y axis.
    main["yfmtvalue"] = Record{{"base", 2}};
    main["ytl_deg"] = -45;

    // The record for marginX has limits, locator and formatter for its y axis only.
    Record &mx = parts[1].record();
    mx["axfc"] = "#eeeeee";
    mx["leftVis"] = false;
    // The pair is a kind and an amount; the kind is later expected as the text of mxbottompostype.
    mx["bottomloc"] = List{"data", 0.5};
    mx["ylabel"] = "count";
    mx["ylabelloc"] = "top";
    mx["ylim"] = List{0.0, 40.0};
    mx["ylocator"] = "LinearLocator";
    mx["ylctvalue"] = Record{{"numticks", 4}};
    mx["yfmt"] = "PercentFormatter";
    mx["yfmtvalue"] = Record{{"xmax", 50}};

    // The record for marginY is the counterpart of the one above: its limits, locator and
    // formatter are those of the x axis.
    Record &my = parts[2].record();
    my["toploc"] = List{"axes", 1.0};
    my["rightVis"] = true;
    my["xlabel"] = "density";
    // NullLocator takes no values, so xlctvalue is left as the fresh editor read it.
    my["xlocator"] = "NullLocator";
    my["xfmt"] = "EngFormatter";
    my["xfmtvalue"] = Record{{"unit", "A"}};
    my["gridls"] = ":";
    return parts;
}

} // namespace

TEST(AxesmarginalEdit, TabsListsAndPickersStandWhereTheFormLeavesThem)
{
    AxesmarginalEdit e{Value()};
    EXPECT_EQ(e.tabWidget->tabPosition(), QTabWidget::West);
    QStringList tabs;
    for (int i = 0; i < e.tabWidget->count(); ++i) tabs << e.tabWidget->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Frame", "Xaxis", "Yaxis", "marginX", "marginY"}));

    // These are the names shown in the lists; the records hold codes such as "-." instead.
    const QStringList styles{"Solid", "dashed", "Dash_dot", "Dotted", "None"};
    for (QComboBox *box : {e.gridls, e.mxgridls, e.mygridls}) EXPECT_EQ(items(box), styles);
    // The main x axis offers the whole locator list. The main y axis and the y axis of marginX
    // offer its first six entries, so a locator added to that list before the seventh place moves
    // what they show.
    EXPECT_EQ(items(e.xmajorlocator), e.locator);
    EXPECT_EQ(items(e.ymajorlocator), e.locator.mid(0, 6));
    EXPECT_EQ(items(e.mxymajorlocator), e.locator.mid(0, 6));
    // An untouched formatter list holds the linear formatters first and the log ones after them; a
    // log locator later cuts it down to the second group.
    EXPECT_EQ(items(e.myxtformatter), e.formatter + e.logformatter);
    EXPECT_EQ(items(e.comboBox_legendloc).size(), 12);
    // The tests rely on this index: 11 is what a legend place outside the list selects.
    EXPECT_EQ(e.comboBox_legendloc->itemText(11), "customed");

    // Each entry names a picker, its form layout and its row counted from 0. The rows are
    // positions on the page, so a row added to the form moves those after it.
    const struct {
        QWidget *picker;
        QFormLayout *form;
        int row;
    } rows[] = {
        {e.titlefont, e.formLayout_3, 1}, {e.titlecolor, e.formLayout_3, 2}, {e.axfc, e.formLayout_3, 3},
        {e.lgfont, e.formLayout_3, 13},   {e.lgcolor, e.formLayout_3, 14},   {e.gridcolor, e.formLayout_3, 19},
        {e.xlfont, e.formLayout_5, 2},    {e.xtlcolor, e.formLayout_5, 20},  {e.ylcolor, e.formLayout_4, 3},
        {e.ytlfont, e.formLayout_4, 19},  {e.mxfccolor, e.formLayout_9, 0},  {e.mxylfont, e.formLayout_9, 7},
        {e.mxytlcolor, e.formLayout_9, 23}, {e.myfccolor, e.formLayout_10, 0}, {e.myxlcolor, e.formLayout_10, 10},
        {e.myxtlfont, e.formLayout_10, 24},
    };
    for (const auto &r : rows) {
        // The picker itself is checked first: a null picker would otherwise be compared with
        // whatever stands in the cell.
        ASSERT_TRUE(r.picker);
        // An empty cell gives a null item, which the assertion below catches before widget() is
        // called on it.
        QLayoutItem *item = r.form->itemAt(r.row, QFormLayout::FieldRole);
        ASSERT_TRUE(item) << r.form->objectName().toStdString() << " row " << r.row;
        EXPECT_EQ(item->widget(), r.picker) << r.form->objectName().toStdString() << " row " << r.row;
    }
    // The pickers that stand in grids, given by row and column. Several sit at column 3 of row 0,
    // on the same line as other fields.
    const struct {
        QWidget *picker;
        QGridLayout *grid;
        int row, col;
    } cells[] = {{e.splinecolor, e.gridLayout_2, 1, 1}, {e.xtcolor, e.gridLayout_8, 1, 1},
                 {e.ytcolor, e.gridLayout_7, 1, 1},     {e.mxsplinecolor, e.gridLayout_57, 0, 3},
                 {e.mxgridcolor, e.gridLayout, 0, 3},   {e.mxytcolor, e.gridLayout_32, 1, 1},
                 {e.mysplinecolor, e.gridLayout_43, 0, 3}, {e.mygridcolor, e.gridLayout_16, 0, 3},
                 {e.myxtcolor, e.gridLayout_37, 1, 1}};
    for (const auto &c : cells) {
        QLayoutItem *item = c.grid->itemAtPosition(c.row, c.col);
        ASSERT_TRUE(item) << c.grid->objectName().toStdString();
        EXPECT_EQ(item->widget(), c.picker) << c.grid->objectName().toStdString();
    }
}

// Tab walks an axis page of the main axes in the form's order: the pad, the limits,
// the tick marks, the locators, the formatter and the rotation, then the label itself.
TEST(AxesmarginalEdit, TabGoesThroughAnAxisPageInTheFormsOrder)
{
    AxesmarginalEdit e{Value()};
    // The window has to be shown, since a hidden widget does not get the keyboard focus.
    e.show();
    // The two axis pages have the same fields under names that differ in the first letter, so one
    // list of names serves both. Page 0 is the frame page and is left out.
    for (const auto &[page, letter] : {std::pair{1, 'x'}, std::pair{2, 'y'}}) {
        SCOPED_TRACE(letter);
        e.tabWidget->setCurrentIndex(page);
        QStringList expected;
        // The @ stands for the axis letter: "@limmin" becomes "xlimmin" on page 1 and "ylimmin" on
        // page 2. Tab passes over disabled fields, so the walk also needs all of these to be
        // enabled in a fresh editor.
        for (const char *n : {"@lpad", "@limmin", "@limmax", "@tickstyle", "@tickwidth", "@tickpos", "@majorlocator",
                              "@locatorNum", "@ticklength", "@locatorBase", "@tickspad", "@minorlocator", "@mlNum",
                              "@mlBase", "@tformatter", "@tlunit", "@tlfmt", "@tlvmax", "@tldeg", "@labeledit", "@labelloc"})
            expected << QString::fromLatin1(n).replace(u'@', QLatin1Char(letter));
        auto *first = e.findChild<QWidget *>(expected.front());
        ASSERT_TRUE(first);
        e.activateWindow();
        // Focus is given only inside an active window. Without this wait focusWidget could still
        // be null and the walk would end before it began.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        first->setFocus();
        QStringList walked;
        // The walk stops after as many steps as there are expected names, because the Tab order is
        // a ring and would go on for ever. It also ends if nothing has the focus.
        for (QWidget *at = QApplication::focusWidget(); at && walked.size() < expected.size();
             at = QApplication::focusWidget()) {
            // The name is noted before Tab is pressed, so the first field is part of the walk.
            walked << at->objectName();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        // Joined into one line each, the two orders can be compared by eye when the test fails.
        EXPECT_EQ(walked.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

TEST(AxesmarginalEdit, SettingsOfAllThreeAxesAreShownAndReadBackUnchanged)
{
    const List edited = editedSettings();
    AxesmarginalEdit blank{Value()};
    const List fresh = blank.readsetting();
    // The size is asserted before the three parts are indexed.
    ASSERT_EQ(fresh.size(), 3u);
    // The main axes carry two full axis pages, a title and a legend, hence 84 keys. The marginal
    // axes have one axis each and match each other with 50.
    EXPECT_EQ(fresh[0].toRecord().size(), 84);
    EXPECT_EQ(fresh[1].toRecord().size(), 50);
    EXPECT_EQ(fresh[2].toRecord().size(), 50);

    AxesmarginalEdit e{Value(edited)};
    e.writesetting();
    // These checks look at the controls themselves: a round trip alone cannot tell whether a value
    // was shown or just passed through from the held settings.
    EXPECT_EQ(e.gridls->currentText(), "Dash_dot");
    EXPECT_EQ(e.comboBox_legendloc->currentIndex(), 3);
    EXPECT_EQ(e.xlocatorNum->value(), 7);
    // The base is shown from ylctvalue, which holds 2, and not left at what a fresh editor shows.
    EXPECT_EQ(e.ylocatorBase->value(), 2);
    EXPECT_EQ(e.mxytlvmax->value(), 50);
    EXPECT_EQ(e.myxtlunit->text(), "A");
    EXPECT_EQ(e.mxbottompostype->currentText(), "data");

    const List back = e.readsetting();
    ASSERT_EQ(back.size(), 3u);
    for (int part = 0; part < 3; ++part) {
        const Record &want = edited[size_t(part)].toRecord();
        const Record &got = back[size_t(part)].toRecord();
        // Comparing the keys first finds a missing or extra one; the values are then compared one
        // at a time so that a failure names the part and the key.
        EXPECT_EQ(got.keys(), want.keys()) << "part " << part;
        for (const QString &key : want.keys())
            EXPECT_EQ(got.value(key), want.at(key))
                << "part " << part << " key " << key.toStdString() << ": " << got.value(key).repr().toStdString();
    }
}

// The settings are held with the caller: what the caller changes in them after the
// editor was made is what the next writesetting shows; the editor writes nothing there.
TEST(AxesmarginalEdit, TheSettingsAreHeldWithTheCaller)
{
    auto held = std::make_shared<Value>(Value(editedSettings()));
    AxesmarginalEdit e{held};
    // This compares pointers: the editor must share the caller's Value and not hold an equal one
    // of its own.
    EXPECT_EQ(e.axesconfig, held);
    e.writesetting();
    EXPECT_EQ(e.xlocatorNum->value(), 7);

    // The list and the record are taken out, changed and put back, then assigned through the
    // pointer. Giving held a new pointer instead would leave the editor with the old settings.
    List parts = held->toList();
    Record main = parts[0].toRecord();
    const Record more{{"nbins", 9}};
    main.insert("xlctvalue", more);
    parts[0] = main;
    *held = Value(parts);
    e.writesetting();
    // The count goes from 7 to 9 without a new editor, since writesetting looks at the shared
    // settings anew.
    EXPECT_EQ(e.xlocatorNum->value(), 9);
    // The caller's record still holds what was inserted, so the load wrote nothing back.
    EXPECT_EQ(held->toList()[0].toRecord().at("xlctvalue"), Value(more));
}

TEST(AxesmarginalEdit, RefusedSettingsSayWhyAndKeepWhatWasShownBefore)
{
    // Not a list of three records.
    for (const Value &bad : {Value(), Value(Record{}), Value(List{Record{}, Record{}})}) {
        // Making the editor succeeds with each of these; the shape is checked when the settings
        // are written to the form. The last value is a list but has only two records.
        AxesmarginalEdit e{bad};
        EXPECT_THROW(e.writesetting(), TypeError) << bad.repr().toStdString();
    }

    // A missing key ends the fill there: the rows filled before it keep their values.
    List parts = editedSettings();
    // The key is removed from the main axes, the first record, so the fill stops on the first
    // page.
    parts[0].record().remove("gridls");
    AxesmarginalEdit e{Value(parts)};
    try {
        e.writesetting();
        ADD_FAILURE() << "a missing key was not refused";
    } catch (const KeyError &err) {
        EXPECT_TRUE(QString::fromUtf8(err.what()).contains("gridls")) << err.what();
    }
    // The legend columns come before the grid style and already show 4. The x label comes after it
    // and was not reached, so it is still empty.
    EXPECT_EQ(e.lgncol->value(), 4);
    EXPECT_EQ(e.xlabeledit->text(), "");

    // A limit that is no pair of numbers names its key.
    parts = editedSettings();
    // The list has a first number but no second, so the error is about the index and not about the
    // type.
    parts[1].record()["ylim"] = List{0.0};
    AxesmarginalEdit f{Value(parts)};
    EXPECT_THROW(f.writesetting(), IndexError);
}

TEST(AxesmarginalEdit, APlaceOfItsOwnForTheLegendIsKeptAsLoaded)
{
    List parts = editedSettings();
    // Both numbers are kept in the held settings only; the page has an entry for such a place but
    // no field that shows the pair.
    parts[0].record()["lengedloc"] = List{0.2, 0.8};
    AxesmarginalEdit e{Value(parts)};
    e.writesetting();
    EXPECT_EQ(e.comboBox_legendloc->currentIndex(), 11);
    // readaxsetting gives the record of the main axes alone, so the key can be looked up in it
    // directly.
    EXPECT_EQ(e.readaxsetting().at("lengedloc"), Value(List{0.2, 0.8}));
    // A truth value is no place index.
    parts[0].record()["lengedloc"] = true;
    AxesmarginalEdit g{Value(parts)};
    g.writesetting();
    // Taken as a number, true would be 1 and select "upper right"; entry 11 shows that it was not.
    EXPECT_EQ(g.comboBox_legendloc->currentIndex(), 11);
}

TEST(AxesmarginalEdit, LocatorAndFormatterListsKeepTheirFieldsInStep)
{
    AxesmarginalEdit e{Value()};
    // The expected state after each major locator: whether its count and base fields and the minor
    // list are enabled, and which formatters are on offer. Only the two log locators use a base,
    // and they lock the minor list.
    const struct {
        const char *major;
        bool num, base, minorEnabled;
        QStringList formatters;
    } majors[] = {
        {"LogLocator", true, true, false, e.logformatter},
        {"SymmetricalLogLocator", true, true, false, e.logformatter},
        {"MaxNLocator", true, false, true, e.formatter + e.logformatter},
        {"LinearLocator", true, false, true, e.formatter + e.logformatter},
        {"AutoLocator", false, false, true, e.formatter + e.logformatter},
        {"NullLocator", false, false, true, e.formatter + e.logformatter},
        {"StrCategoryLocator", false, false, true, e.formatter + e.logformatter},
    };
    // All rows run on one editor, so a step must also undo what the one before it did: going from
    // SymmetricalLogLocator to MaxNLocator turns the base off, and LinearLocator to AutoLocator
    // turns the count off.
    for (const auto &m : majors) {
        e.xmajorlocator->setCurrentText(QString::fromLatin1(m.major));
        SCOPED_TRACE(m.major);
        EXPECT_EQ(e.xlocatorNum->isEnabled(), m.num);
        EXPECT_EQ(e.xlocatorBase->isEnabled(), m.base);
        EXPECT_EQ(e.xminorlocator->isEnabled(), m.minorEnabled);
        EXPECT_EQ(items(e.xtformatter), m.formatters);
        // Count and base are both enabled only in the two log rows, so that condition picks the
        // log default; the other rows expect ScalarFormatter.
        EXPECT_EQ(e.xtformatter->currentText(), m.num && m.base ? "LogFormatterSciNotation" : "ScalarFormatter");
        // The minor list takes the name of the major one, even where it is disabled.
        EXPECT_EQ(e.xminorlocator->currentText(), QString::fromLatin1(m.major));
    }

    // Each formatter uses at most one of the three fields, and the fields it does not use have to
    // be disabled again.
    const struct {
        const char *fmt;
        bool fmtText, unit, vmax;
    } formatters[] = {
        {"StrMethodFormatter", true, false, false}, {"EngFormatter", false, true, false},
        {"PercentFormatter", false, false, true},   {"ScalarFormatter", false, false, false},
        {"NullFormatter", false, false, false},     {"LogFormatterExponent", false, false, false},
    };
    // A log locator would leave only log formatters in the list, and StrMethodFormatter could not
    // be chosen. A linear locator on each of these axes keeps the full list; the marginY locator
    // has not been touched yet.
    e.xmajorlocator->setCurrentText("AutoLocator");
    e.mxymajorlocator->setCurrentText("MaxNLocator");
    for (const auto &f : formatters) {
        SCOPED_TRACE(f.fmt);
        // The same table is run on the main x axis, the y axis of marginX and the x axis of
        // marginY, each with its own four controls.
        for (auto [box, text, unit, vmax] :
             {std::tuple{e.xtformatter, e.xtlfmt, e.xtlunit, e.xtlvmax},
              std::tuple{e.mxytformatter, e.mxytlfmt, e.mxytlunit, e.mxytlvmax},
              std::tuple{e.myxtformatter, e.myxtlfmt, e.myxtlunit, e.myxtlvmax}}) {
            box->setCurrentText(QString::fromLatin1(f.fmt));
            EXPECT_EQ(text->isEnabled(), f.fmtText) << box->objectName().toStdString();
            EXPECT_EQ(unit->isEnabled(), f.unit) << box->objectName().toStdString();
            EXPECT_EQ(vmax->isEnabled(), f.vmax) << box->objectName().toStdString();
        }
    }

    // The minor locator's fields.
    e.xminorlocator->setCurrentText("MaxNLocator");
    // MaxNLocator needs a count and no base, for the minor ticks as for the major ones.
    EXPECT_TRUE(e.xmlNum->isEnabled());
    EXPECT_FALSE(e.xmlBase->isEnabled());
    e.xminorlocator->setCurrentText("NullLocator");
    EXPECT_FALSE(e.xmlNum->isEnabled());

    // A marginal axes has no minor locator: its major list refills only the formatters.
    e.myxmajorlocator->setCurrentText("LogLocator");
    // After LogLocator the list holds the log formatters alone, in the same order as in
    // e.logformatter.
    EXPECT_EQ(items(e.myxtformatter), e.logformatter);
    EXPECT_TRUE(e.myxlocatorBase->isEnabled());
    e.myxmajorlocator->setCurrentText("AutoLocator");
    EXPECT_FALSE(e.myxlocatorNum->isEnabled());
    // Leaving the log locator refills the list and selects ScalarFormatter; the log formatter
    // chosen before is not kept.
    EXPECT_EQ(e.myxtformatter->currentText(), "ScalarFormatter");
}

TEST(AxesmarginalEdit, ApplyToAllSendsTheThreeRecordsShown)
{
    {
        // Settings that cannot be read reach the caller, and nothing is sent.
        AxesmarginalEdit blank{Value()};
        // Entry 11 takes its value from the held settings, and this editor holds none, so reading
        // must fail.
        blank.comboBox_legendloc->setCurrentIndex(11);
        int sent = 0;
        QObject::connect(&blank, &AxesmarginalEdit::applyall, &blank, [&] { ++sent; });
        try {
            // applytoall lets the error out to whoever called it, so a caller has to be ready for
            // a KeyError.
            blank.applytoall();
            ADD_FAILURE() << "sent";
        } catch (const KeyError &e) {
            EXPECT_TRUE(e.message().contains("lengedloc")) << e.message().toStdString();
        }
        EXPECT_EQ(sent, 0);
        // The editor itself puts up no message box; telling the user is left to the caller.
        EXPECT_EQ(blank.findChild<QMessageBox *>(), nullptr);
    }
    const List edited = editedSettings();
    AxesmarginalEdit e{Value(edited)};
    e.writesetting();
    std::vector<List> sent;
    QObject::connect(&e, &AxesmarginalEdit::applyall, &e, [&](const List &parm) { sent.push_back(parm); });
    e.applytoall();
    // One call must send exactly one signal, and the assertion guards the access to sent[0].
    ASSERT_EQ(sent.size(), 1u);
    // The signal carries all three records as they are shown, in the same form readsetting
    // returns.
    EXPECT_EQ(sent[0], e.readsetting());
}

namespace {

// What the form shows, object by object: captions, list items by index, tab texts by
// page, and the window title.
enum FormTextKind { Text, Item, Tab, Title };
// One expected text. The index counts only for an Item, where it is the place in the list; the
// other kinds leave it at 0. For a Tab the object is the page and not the tab widget.
struct FormText {
    FormTextKind kind;
    const char *object;
    int index;
    const char *text;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid and the test can go through it twice.
const std::vector<FormText> &marginalFormTexts()
{
    // The texts are compared character by character. The "Tick style" captions end in a full-width
    // colon while the others have a plain one, and the spine boxes show arrows, so keep these
    // characters and the file's UTF-8 encoding when editing.
    static const std::vector<FormText> t{
        {Title, "Form", 0, "Form"},
        {Text, "label_1", 0, "Title:"},
        {Text, "label", 0, "Font"},
        {Text, "label_2", 0, "Color"},
        {Text, "label_38", 0, "FaceColor"},
        {Text, "label_3", 0, "Splines:"},
        {Text, "label_4", 0, "LineWidth"},
        {Text, "label_5", 0, "LineColor"},
        {Text, "label_6", 0, "Legend:"},
        {Text, "legendshow", 0, "Show"},
        {Text, "label_7", 0, "Loc"},
        {Item, "comboBox_legendloc", 0, "best"},
        {Item, "comboBox_legendloc", 1, "upper right"},
        {Item, "comboBox_legendloc", 2, "upper left"},
        {Item, "comboBox_legendloc", 3, "lower left"},
        {Item, "comboBox_legendloc", 4, "lower right"},
        {Item, "comboBox_legendloc", 5, "right"},
        {Item, "comboBox_legendloc", 6, "center left"},
        {Item, "comboBox_legendloc", 7, "center right"},
        {Item, "comboBox_legendloc", 8, "lower center"},
        {Item, "comboBox_legendloc", 9, "upper center"},
        {Item, "comboBox_legendloc", 10, "center"},
        {Item, "comboBox_legendloc", 11, "customed"},
        {Text, "label_15", 0, "ncol"},
        {Text, "label_30", 0, "Frameon"},
        {Text, "frameonShow", 0, "Show"},
        {Text, "label_31", 0, "Font"},
        {Text, "label_136", 0, "Color"},
        {Text, "label_8", 0, "Grid:"},
        {Text, "gridshow", 0, "Show"},
        {Text, "label_27", 0, "LineWidth"},
        {Text, "label_28", 0, "LineStyle"},
        {Text, "label_29", 0, "LineColor"},
        {Tab, "frame", 0, "Frame"},
        {Text, "label_72", 0, "Xlabel:"},
        {Text, "label_73", 0, "Font"},
        {Text, "label_135", 0, "Color"},
        {Text, "label_137", 0, "Pad"},
        {Text, "label_26", 0, "Xlim:"},
        {Text, "label_39", 0, "From"},
        {Text, "label_41", 0, "To"},
        {Text, "label_51", 0, "Tick style："},
        {Item, "xtickstyle", 0, "in"},
        {Item, "xtickstyle", 1, "out"},
        {Item, "xtickstyle", 2, "inout"},
        {Text, "label_12", 0, "Position"},
        {Text, "splinesLabel_15", 0, "Width"},
        {Text, "splinesLabel_11", 0, "Style"},
        {Item, "xtickpos", 0, "bottom"},
        {Item, "xtickpos", 1, "top"},
        {Text, "label_52", 0, "Color"},
        {Text, "label_53", 0, "xMajorLocator:"},
        {Text, "label_54", 0, "Base"},
        {Text, "label_55", 0, "Num"},
        {Text, "label_56", 0, "Pad"},
        {Text, "splinesLabel_16", 0, "Length"},
        {Text, "label_57", 0, "xMinorLocator:"},
        {Text, "label_58", 0, "Xticks fmt:"},
        {Text, "label_59", 0, "labelFont"},
        {Text, "label_149", 0, "labelColor"},
        {Text, "label_60", 0, "Num"},
        {Text, "label_61", 0, "Base"},
        {Text, "label_62", 0, "Unit"},
        {Text, "label_63", 0, "fmt"},
        {Text, "label_9", 0, "Vmax"},
        {Text, "label_64", 0, "LabelRotation"},
        {Item, "xlabelloc", 0, "left"},
        {Item, "xlabelloc", 1, "center"},
        {Item, "xlabelloc", 2, "right"},
        {Tab, "xaxis", 0, "Xaxis"},
        {Text, "label_70", 0, "Ylabel:"},
        {Text, "label_71", 0, "Font"},
        {Text, "label_133", 0, "Color"},
        {Text, "label_134", 0, "Pad"},
        {Text, "label_25", 0, "Ylim:"},
        {Text, "label_32", 0, "From"},
        {Text, "label_33", 0, "To"},
        {Text, "label_34", 0, "Tick style："},
        {Item, "ytickstyle", 0, "in"},
        {Item, "ytickstyle", 1, "out"},
        {Item, "ytickstyle", 2, "inout"},
        {Text, "label_11", 0, "Position"},
        {Text, "splinesLabel_13", 0, "Width"},
        {Text, "splinesLabel_10", 0, "Style"},
        {Item, "ytickpos", 0, "left"},
        {Item, "ytickpos", 1, "right"},
        {Text, "label_35", 0, "Color"},
        {Text, "label_36", 0, "yMajorLocator:"},
        {Text, "label_37", 0, "Base"},
        {Text, "label_40", 0, "Num"},
        {Text, "label_42", 0, "Pad"},
        {Text, "splinesLabel_14", 0, "Length"},
        {Text, "label_43", 0, "yMinorLocator:"},
        {Text, "label_44", 0, "Yticks fmt:"},
        {Text, "label_45", 0, "labelFont"},
        {Text, "label_148", 0, "labelColor"},
        {Text, "label_46", 0, "Num"},
        {Text, "label_47", 0, "Base"},
        {Text, "label_49", 0, "fmt"},
        {Text, "label_48", 0, "Unit"},
        {Text, "label_13", 0, "Vmax"},
        {Text, "label_50", 0, "LabelRotation"},
        {Item, "ylabelloc", 0, "top"},
        {Item, "ylabelloc", 1, "center"},
        {Item, "ylabelloc", 2, "bottom"},
        {Tab, "yaxis", 0, "Yaxis"},
        {Text, "label_10", 0, "Facecolor:"},
        {Text, "label_223", 0, "Splines:"},
        {Text, "label_224", 0, "LineWidth"},
        {Text, "label_225", 0, "LineColor"},
        {Text, "label_182", 0, "Grid:"},
        {Text, "mxgridshow", 0, "Show"},
        {Text, "label_181", 0, "LineWidth"},
        {Text, "label_180", 0, "LineStyle"},
        {Text, "label_16", 0, "Linecolor"},
        {Text, "label_118", 0, "Ylabel:"},
        {Item, "mxylabelloc", 0, "top"},
        {Item, "mxylabelloc", 1, "center"},
        {Item, "mxylabelloc", 2, "bottom"},
        {Text, "label_119", 0, "Font"},
        {Text, "label_143", 0, "Color"},
        {Text, "label_144", 0, "Pad"},
        {Text, "label_120", 0, "Ylim:"},
        {Text, "label_121", 0, "From"},
        {Text, "label_122", 0, "To"},
        {Text, "label_123", 0, "Tick style："},
        {Item, "mxytickstyle", 0, "in"},
        {Item, "mxytickstyle", 1, "out"},
        {Item, "mxytickstyle", 2, "inout"},
        {Text, "label_124", 0, "Position"},
        {Text, "splinesLabel_22", 0, "Width"},
        {Text, "splinesLabel_23", 0, "Style"},
        {Item, "mxytickpos", 0, "left"},
        {Item, "mxytickpos", 1, "right"},
        {Text, "label_125", 0, "Color"},
        {Text, "label_126", 0, "yMajorLocator:"},
        {Text, "label_127", 0, "Base"},
        {Text, "label_128", 0, "Num"},
        {Text, "label_129", 0, "Pad"},
        {Text, "splinesLabel_24", 0, "Length"},
        {Text, "label_131", 0, "Yticks fmt:"},
        {Text, "label_147", 0, "fmt"},
        {Text, "label_153", 0, "Unit"},
        {Text, "label_154", 0, "Vmax"},
        {Text, "label_132", 0, "labelFont"},
        {Text, "label_152", 0, "labelColor"},
        {Text, "label_155", 0, "LabelRotation"},
        {Tab, "marginX", 0, "marginX"},
        {Text, "checkBox_mxspBottom", 0, "↓"},
        {Item, "mxbottompostype", 0, "outward"},
        {Item, "mxbottompostype", 1, "data"},
        {Item, "mxbottompostype", 2, "axes"},
        {Text, "checkBox_mxspRight", 0, "→"},
        {Item, "mxrightpostype", 0, "outward"},
        {Item, "mxrightpostype", 1, "data"},
        {Item, "mxrightpostype", 2, "axes"},
        {Text, "checkBox_mxspleft", 0, "←"},
        {Item, "mxleftpostype", 0, "outward"},
        {Item, "mxleftpostype", 1, "data"},
        {Item, "mxleftpostype", 2, "axes"},
        {Text, "checkBox_mxspTop", 0, "↑"},
        {Item, "mxtoppostype", 0, "outward"},
        {Item, "mxtoppostype", 1, "data"},
        {Item, "mxtoppostype", 2, "axes"},
        {Text, "checkBox_myspBottom", 0, "↓"},
        {Item, "mybottompostype", 0, "outward"},
        {Item, "mybottompostype", 1, "data"},
        {Item, "mybottompostype", 2, "axes"},
        {Text, "checkBox_myspRight", 0, "→"},
        {Item, "myrightpostype", 0, "outward"},
        {Item, "myrightpostype", 1, "data"},
        {Item, "myrightpostype", 2, "axes"},
        {Text, "checkBox_myspleft", 0, "←"},
        {Item, "myleftpostype", 0, "outward"},
        {Item, "myleftpostype", 1, "data"},
        {Item, "myleftpostype", 2, "axes"},
        {Text, "checkBox_myspTop", 0, "↑"},
        {Item, "mytoppostype", 0, "outward"},
        {Item, "mytoppostype", 1, "data"},
        {Item, "mytoppostype", 2, "axes"},
        {Text, "label_171", 0, "LineWidth"},
        {Text, "label_172", 0, "LineColor"},
        {Text, "label_130", 0, "Xlabel:"},
        {Item, "myxlabelloc", 0, "left"},
        {Item, "myxlabelloc", 1, "center"},
        {Item, "myxlabelloc", 2, "right"},
        {Text, "label_145", 0, "Font"},
        {Text, "label_146", 0, "Color"},
        {Text, "label_156", 0, "Pad"},
        {Text, "label_157", 0, "Xlim:"},
        {Text, "label_158", 0, "From"},
        {Text, "label_159", 0, "To"},
        {Item, "myxtickstyle", 0, "in"},
        {Item, "myxtickstyle", 1, "out"},
        {Item, "myxtickstyle", 2, "inout"},
        {Text, "label_161", 0, "Position"},
        {Text, "splinesLabel_25", 0, "Width"},
        {Text, "splinesLabel_26", 0, "Style"},
        {Item, "myxtickpos", 0, "bottom"},
        {Item, "myxtickpos", 1, "top"},
        {Text, "label_162", 0, "Color"},
        {Text, "label_163", 0, "xMajorLocator:"},
        {Text, "label_164", 0, "Base"},
        {Text, "label_165", 0, "Num"},
        {Text, "label_166", 0, "Pad"},
        {Text, "splinesLabel_27", 0, "Length"},
        {Text, "label_168", 0, "Xticks fmt:"},
        {Text, "label_173", 0, "Unit"},
        {Text, "label_174", 0, "fmt"},
        {Text, "label_175", 0, "Vmax"},
        {Text, "label_169", 0, "labelFont"},
        {Text, "label_170", 0, "labelColor"},
        {Text, "label_176", 0, "LabelRotation"},
        {Text, "label_177", 0, "Grid:"},
        {Text, "mygridshow", 0, "Show"},
        {Text, "label_178", 0, "LineWidth"},
        {Text, "label_14", 0, "Facecolor:"},
        {Text, "label_179", 0, "LineStyle"},
        {Text, "label_17", 0, "Linecolor"},
        {Tab, "marginY", 0, "marginY"},
        {Text, "label_167", 0, "Splines:"},
        {Text, "label_160", 0, "Tick style："}};
    return t;
}

} // namespace

TEST(AxesmarginalEdit, TheFormShowsEveryTextOfItsTable)
{
    // The bare form is set up without the editor, so the table describes only what the form itself
    // holds. Lists such as gridls, which are empty until the editor fills them, therefore have no
    // rows.
    struct Form : QWidget, Ui_AxesMarginalEditerForm {
        Form() { setupUi(this); }
    } form;
    for (const FormText &f : marginalFormTexts()) {
        const QString name = QString::fromLatin1(f.object);
        // The texts are decoded as UTF-8 because of the arrows and the full-width colons; object
        // names are plain ASCII, so Latin-1 is enough for them.
        const QString want = QString::fromUtf8(f.text);
        SCOPED_TRACE(f.object);
        switch (f.kind) {
        case Title:
            EXPECT_EQ(form.windowTitle(), want);
            break;
        case Tab: {
            // The caption belongs to the tab widget, so the page is found by name and its index
            // gives the text: the page "xaxis" must stand under "Xaxis".
            QWidget *page = form.findChild<QWidget *>(name);
            ASSERT_TRUE(page);
            EXPECT_EQ(form.tabWidget->tabText(form.tabWidget->indexOf(page)), want);
            break;
        }
        case Item: {
            auto *box = form.findChild<QComboBox *>(name);
            ASSERT_TRUE(box);
            // An index past the end gives an empty text and not a crash, so a list that is too
            // short fails this comparison.
            EXPECT_EQ(box->itemText(f.index), want) << "item " << f.index;
            break;
        }
        case Text: {
            // Labels and buttons have no common base class with a text, so the object is looked up
            // as a QObject and then cast to one or the other.
            QObject *o = form.findChild<QObject *>(name);
            ASSERT_TRUE(o);
            if (auto *l = qobject_cast<QLabel *>(o)) EXPECT_EQ(l->text(), want);
            else if (auto *b = qobject_cast<QAbstractButton *>(o)) EXPECT_EQ(b->text(), want);
            else ADD_FAILURE() << "neither a label nor a button";
            break;
        }
        }
    }
    // Every caption of the form is in the table, and the lists hold no more items.
    int captions = 0, items = 0;
    // The loop above goes from the table to the form. These counts check the other way round and
    // would reveal a caption or item in the form that has no row.
    for (const FormText &f : marginalFormTexts()) captions += f.kind == Text, items += f.kind == Item;
    // Only labels and check boxes are counted on the form's side, so a Text row for another kind
    // of button would upset this equality.
    EXPECT_EQ(int(form.findChildren<QLabel *>().size() + form.findChildren<QCheckBox *>().size()), captions);
    // The items are added up over all lists. Since each Item row was matched by its place, an
    // equal total leaves no room for an item that is not in the table.
    int formItems = 0;
    for (const QComboBox *box : form.findChildren<QComboBox *>()) formItems += box->count();
    EXPECT_EQ(formItems, items);
}

// The limit boxes of all three axes show four decimals: a limit left as shown comes back
// exact (a marginal histogram's density of 2e-05 per picoampere came back 0.0000), one
// edited gives what its box shows.
TEST(AxesmarginalEdit, LimitsLeftAsShownComeBackExact)
{
    List parts = editedSettings();
    // The limits the settings hold, as part and key: both for the main axes, only y for marginX
    // and only x for marginY.
    const std::pair<int, const char *> limits[] = {{0, "xlim"}, {0, "ylim"}, {1, "ylim"}, {2, "xlim"}};
    // At four decimals these show as 0.0000 and 0.0001, so values taken from the boxes would
    // differ clearly from the loaded ones.
    const List fine{2.5e-05, 7.654321e-05};
    for (const auto &[part, key] : limits) parts[size_t(part)].record()[QString::fromLatin1(key)] = fine;
    AxesmarginalEdit e{Value(parts)};
    e.writesetting();
    List back = e.readsetting();
    for (const auto &[part, key] : limits)
        EXPECT_EQ(back[size_t(part)].toRecord().at(QString::fromLatin1(key)), Value(fine))
            << part << " " << key << ": " << back[size_t(part)].toRecord().at(QString::fromLatin1(key)).repr().toStdString();
    // Only the upper limit of marginX is edited. Its lower limit must still come back as 2.5e-05,
    // so being left as shown is judged box by box and not for the pair.
    e.mxylimmax->setValue(0.5);
    back = e.readsetting();
    EXPECT_EQ(back[1].toRecord().at("ylim"), Value(List{2.5e-05, 0.5}));
    // An edit on one marginal axes must not disturb the exact limits of the other.
    EXPECT_EQ(back[2].toRecord().at("xlim"), Value(fine));
}
