// The axes editor: which tabs and rows a record gives it, the record written into the
// controls and read back, edits reaching the record, the tick controls' handlers,
// the values it refuses, and the figure's own words behind translated lists.
#include "figfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QDoubleValidator>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::vlmfig::test;

namespace {

// The record the setup model reads from a plain 2-D axes, or from 3-D axes.
Record modelRecord(bool threeD = false)
{
    // The record is returned by value, so callers can use it after this window has gone at the end
    // of the function.
    FigureGuard w(newFigure());
    if (!threeD) return w->setupio().get_axparm(w->setupio().axes("ax0"));
    plot::Axes *ax = w->fig()->add_subplot(w->setupio().gridspecs()->span(0, 1, 0, 1), Record{{"projection", "3d"}});
    // The new axes has to be registered under a name with the window before its record is read
    // below; "ax0" is the one a new figure already has.
    w->addaxs(ax, "ax3", QStringLiteral("3d"));
    vlmfig::AxParmParts parts;
    // The z part has to be asked for. Without "zaxisparm" in the record the editor would leave its
    // z tab disabled, and the 3-D cases would test nothing more than the 2-D ones.
    parts.zaxis = true;
    return w->setupio().get_axparm(ax, parts);
}

// What the editor gives back of a model record: the tick-label prefix, suffix and
// label sides are not its settings.
Record withoutUnedited(Record r)
{
    // The same function serves 2-D and 3-D records; a part the record lacks is skipped, so it is
    // not created by the insert at the end of the loop.
    for (const char *part : {"xaxisparm", "yaxisparm", "zaxisparm"}) {
        if (!r.contains(part)) continue;
        Record a = r.at(part).toRecord();
        // The first letter of the part's name is the axis letter, which replaces the '@' in the
        // key patterns: "prefix_@tl" in "xaxisparm" becomes "prefix_xtl".
        const QChar l = QLatin1Char(part[0]);
        for (const char *k : {"prefix_@tl", "suffix_@tl", "@tl_show"})
            a.remove(QString::fromLatin1(k).replace(u'@', l));
        // The editor shows one tick width and hands it back for the minor ticks too.
        const QString major = QStringLiteral("width_major%1t").arg(l), minor = QStringLiteral("width_minor%1t").arg(l);
        // A record with a major width of 1.5 and a minor width of 0.6 is therefore expected back
        // with 1.5 in both. A record that lacks either key is left alone.
        if (a.contains(major) && a.contains(minor)) a.insert(minor, a.at(major));
        r.insert(part, a);
    }
    r.remove("type");
    return r;
}

// Returns a copy of the part. A test that changes it has to insert it into the record again, or
// the editor never sees the change.
Record part(const Record &r, const char *key) { return r.at(key).toRecord(); }

// The entries in which two records differ, one level deep.
std::string differences(const Record &a, const Record &b)
{
    // Builds the text shown when two records are not equal; it does not decide whether a test
    // passes. The first pass finds entries of a that b lacks or holds differently, the pass over
    // the keys of b finds those that a lacks.
    std::string out;
    for (const auto &[k, v] : a) {
        // Two records under the same key are compared entry by entry, so the message names the one
        // setting that differs and does not print two whole parts.
        if (v.isRecord() && b.value(k).isRecord()) {
            for (const auto &[kk, vv] : v.toRecord())
                if (b.value(k).toRecord().value(kk, Value("<missing>")) != vv)
                    out += (k + "." + kk + ": " + vv.repr() + " vs " + b.value(k).toRecord().value(kk).repr() + "\n").toStdString();
            for (const QString &kk : b.value(k).toRecord().keys())
                if (!v.toRecord().contains(kk)) out += (k + "." + kk + " missing\n").toStdString();
        } else if (b.value(k, Value("<missing>")) != v) {
            out += (k + ": " + v.repr() + " vs " + b.value(k).repr() + "\n").toStdString();
        }
    }
    for (const QString &k : b.keys())
        if (!a.contains(k)) out += (k + " missing\n").toStdString();
    return out;
}

// An editor already filled from a plain 2-D record, so a test can edit controls at once. The
// member order matters: members are initialised in the order of declaration, and e is built from
// config.
struct Edited {
    Record config = modelRecord();
    AxesEdit e{config, "ax0"};
    Edited() { e.writesetting(); }
    Record read() const { return e.readsetting(); }
};

QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

} // namespace

// The record handed to the constructor fixes which tabs can be edited: a part that is missing or
// null leaves its tab disabled and its lists empty. Nothing is filled in here, so the checks see
// the state straight after construction.
TEST(AxesEditorTabs, FollowThePartsOfTheRecord)
{
    struct Case {
        const char *name;
        Record record;
        // In the order of the tabs: face, x axis, y axis, z axis. The fifth tab does not depend on
        // the record and is checked apart.
        std::array<bool, 4> tabs;
        // The sides offered for the y ticks change with the kind of axes: left and right in 2-D,
        // top and bottom as soon as there is a z part.
        QStringList ytickpos;
    };
    const Record full = modelRecord();
    const std::vector<Case> cases{
        {"2-D", full, {true, true, true, false}, {"left", "right"}},
        {"3-D", modelRecord(true), {true, true, true, true}, {"top", "bottom"}},
        {"null face", Record{{"faceparm", Value()}, {"xaxisparm", part(full, "xaxisparm")}}, {false, true, false, false},
         {"left", "right"}},
        {"nothing", Record{{"type", "default"}}, {false, false, false, false}, {"left", "right"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxesEdit e(c.record, "axA");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e.tabWidget->isTabEnabled(i), c.tabs[size_t(i)]) << i;
        EXPECT_TRUE(e.tabWidget->isTabEnabled(4));
        EXPECT_EQ(items(e.ytickpos), c.ytickpos);
        // Some controls are not created at all when their part is absent, so these pointers may be
        // null. Code that uses them has to ask first whether the tab is enabled.
        EXPECT_EQ(e.titlefont != nullptr, c.tabs[0]);
        EXPECT_EQ(e.gridls->count(), c.tabs[0] ? 5 : 0);
        EXPECT_EQ(e.xlfont != nullptr, c.tabs[1]);
        EXPECT_EQ(e.ztcolor != nullptr, c.tabs[3]);
        EXPECT_EQ(e.xtformatter->count(), c.tabs[1] ? 11 : 0);
        EXPECT_EQ(e.zmajorlocator->count(), c.tabs[3] ? 9 : 0);
        // The function list is filled in every case, even when the z tab is disabled, unlike the
        // locator and formatter lists above.
        EXPECT_EQ(items(e.comboBox_zfunc), (QStringList{"Scale Factor", "None"}));
        EXPECT_NE(e.allfont, nullptr);
        // No handler ran: no stack is hidden; x and y stacks lose their tab bars.
        for (QTabWidget *s : {e.tabWidget_2, e.tabWidget_3, e.tabWidget_4, e.tabWidget_5, e.tabWidget_6, e.tabWidget_7})
            EXPECT_FALSE(s->isHidden()) << s->objectName().toStdString();
        EXPECT_TRUE(e.tabWidget_2->tabBar()->isHidden());
        EXPECT_FALSE(e.tabWidget_6->tabBar()->isHidden());
        EXPECT_EQ(e.tabWidget_4->height(), 35);
        // The limits take four decimals, the x and y multiple bases two, the z base anything.
        EXPECT_EQ(static_cast<const QDoubleValidator *>(e.zlimmax->validator())->decimals(), 4);
        EXPECT_EQ(static_cast<const QDoubleValidator *>(e.lineEdit_yMultipleLocatorbase->validator())->decimals(), 2);
        EXPECT_EQ(e.lineEdit_zMultipleLocatorbase->validator(), nullptr);
    }
    // Parts merged in later do not change which tabs are edited.
    AxesEdit none(Record{});
    // Put into the editor's own record after construction. The z tab was left disabled then, so
    // neither filling nor reading may touch this part, and the record read back stays empty.
    none.axesconfig.insert("zaxisparm", Record{});
    none.writesetting();
    EXPECT_EQ(none.readsetting(), Record{});
    QSignalSpy spy(&none, &AxesEdit::applyall);
    none.applyaxset->click();
    // The button sends its signal even when no part can be edited; the first argument is the axes'
    // name, the second the record that was read.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "");
    EXPECT_EQ(spy.at(0).at(1).value<Record>(), Record{});
}

// Filling the controls and reading them back must give the same record, less what withoutUnedited
// takes out. A setting that gets lost or rounded on its way through a control shows up here, for
// 2-D and 3-D alike.
TEST(AxesEditorExchange, ReadsBackWhatItWasFilledWith)
{
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3-D" : "2-D");
        Record config = modelRecord(threeD);
        config.insert("colormap", "viridis");   // not the editor's: kept, never returned
        // Label places chosen before are shown, so reading back keeps them.
        for (const auto &[axis, place] : {std::pair{"x", "right"}, std::pair{"y", "bottom"}, std::pair{"z", "top"}}) {
            const QString key = QString::fromLatin1(axis) + QStringLiteral("axisparm");
            // A 2-D record has no z part. Without this test the loop would go on to a part that is
            // not there.
            if (!config.contains(key)) continue;
            Record a = config.at(key).toRecord();
            a.insert(QString::fromLatin1(axis) + QStringLiteral("labelloc"), place);
            config.insert(key, a);
        }
        AxesEdit e(config, "ax0");
        e.writesetting();
        const Record first = e.readsetting();
        Record expected = withoutUnedited(config);
        expected.remove("colormap");
        EXPECT_TRUE(first == expected) << differences(first, expected);
        EXPECT_EQ(first.keys(), threeD ? QStringList({"faceparm", "xaxisparm", "yaxisparm", "zaxisparm"})
                                       : QStringList({"faceparm", "xaxisparm", "yaxisparm"}));
        // The exact number of entries is fixed, so a key added to or dropped from what the editor
        // returns is noticed even if the model's record changes with it.
        EXPECT_EQ(part(first, "faceparm").size(), 38);
        EXPECT_EQ(part(first, "yaxisparm").size(), 31);
        // Reading is repeatable: a second read without an edit in between gives the same record.
        EXPECT_EQ(e.readsetting(), first);
        // Neither filling nor reading changes the record the editor holds, which still has the
        // "colormap" entry that is not returned.
        EXPECT_EQ(e.axesconfig, config);
        // The editor works on its own copy.
        config.insert("faceparm", Record{});
        EXPECT_NE(e.axesconfig, config);
    }
}

// A stored side that the list lacks is added as a further entry when the controls are filled, and
// is selected. Without that the list would show one of its own entries, and reading back would
// change the side although nobody edited it.
TEST(AxesEditorExchange, TickSidesTheListsLackReadBackAsStored)
{
    // Sides the model reads that the x and y lists do not offer: ticks on both sides
    // ("default", every axes under a style with top and right ticks), on both sides
    // with labels on both ("both"), none, or a mix ("unknown").
    struct Case {
        const char *x, *y;
    };
    // The last pair is the counterpart: "top" and "right" are in the lists already, so nothing
    // needs to be added for them.
    for (const Case &c : {Case{"default", "default"}, Case{"both", "none"}, Case{"none", "unknown"}, Case{"top", "right"}}) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        Record config = modelRecord();
        Record x = part(config, "xaxisparm"), y = part(config, "yaxisparm");
        x.insert("xaxisPos", c.x);
        y.insert("yaxisPos", c.y);
        config.insert("xaxisparm", x);
        config.insert("yaxisparm", y);
        AxesEdit e(config, "ax0");
        e.writesetting();
        e.writesetting();   // shown again: the side is not offered twice
        EXPECT_EQ(e.xtickpos->currentText(), c.x);
        EXPECT_EQ(e.ytickpos->currentText(), c.y);
        // The list's own entries keep the first two places, with any added one behind them, so the
        // fixed indices 0 and 1 go on meaning the same sides.
        EXPECT_EQ(items(e.xtickpos).mid(0, 2), (QStringList{"bottom", "top"}));
        EXPECT_EQ(items(e.ytickpos).mid(0, 2), (QStringList{"left", "right"}));
        // One occurrence after two fills, whether the text is an added entry such as "default" or
        // the list's own "top".
        EXPECT_EQ(items(e.xtickpos).count(c.x), 1);
        const Record back = e.readsetting();
        EXPECT_EQ(part(back, "xaxisparm").at("xaxisPos"), Value(c.x));
        EXPECT_EQ(part(back, "yaxisparm").at("yaxisPos"), Value(c.y));
        // The side the user picks from the list's own entries goes out as picked.
        e.xtickpos->setCurrentIndex(1);
        EXPECT_EQ(part(e.readsetting(), "xaxisparm").at("xaxisPos"), Value("top"));
    }
}

// Both "auto" and a null count are shown as "auto", yet each goes back as it was stored. The text
// in the box is not enough to tell them apart, so the result also depends on the stored value.
TEST(AxesEditorExchange, ALogCountLeftToTheAxisReadsBackAsStored)
{
    // The model reads "auto" from every axes set to a log scale; the box shows it so,
    // and gives it back while it is left there. A count typed in goes out as typed.
    struct Case {
        Value numticks;
        QString shown;
        Value back;
    };
    for (const Case &c : {Case{"auto", "auto", "auto"}, Case{Value(), "auto", Value()}, Case{7, "7", 7}}) {
        SCOPED_TRACE(c.numticks.repr().toStdString());
        Record config = modelRecord();
        Record y = part(config, "yaxisparm");
        // Locator, locator values, formatter and limits are set together so that the record
        // describes a complete log axis; the limits are positive because a log scale has no place
        // for zero or less.
        y.insert("ylocator", "LogLocator");
        y.insert("ylctvalue", Record{{"base", 10.0}, {"numticks", c.numticks}});
        y.insert("yfmt", "LogFormatterSciNotation");
        y.insert("ylim", List{0.001, 1000.0});
        config.insert("yaxisparm", y);
        AxesEdit e(config, "ax0");
        e.writesetting();
        EXPECT_EQ(e.spinbox_yloglocator_numticks->text(), c.shown);
        EXPECT_EQ(part(part(e.readsetting(), "yaxisparm"), "ylctvalue").at("numticks"), c.back);
        // Once a number is set, it replaces the stored "auto" or null in what is read back.
        e.spinbox_yloglocator_numticks->setValue(5);
        EXPECT_EQ(part(part(e.readsetting(), "yaxisparm"), "ylctvalue").at("numticks"), Value(5));
        // Filled again with a count, the box shows the count, also at its lowest value.
        y.insert("ylctvalue", Record{{"base", 10.0}, {"numticks", 0}});
        // Changes the editor's own record directly, as it works on a copy and would not see a
        // change to config. The second fill must clear the "auto" state of the first: if the word
        // stayed tied to the lowest value, a real count of 0 would show as "auto".
        e.axesconfig.insert("yaxisparm", y);
        e.writesetting();
        EXPECT_EQ(e.spinbox_yloglocator_numticks->text(), "0");
        EXPECT_EQ(part(part(e.readsetting(), "yaxisparm"), "ylctvalue").at("numticks"), Value(0));
    }
}

// Each case changes controls as a user would and then looks at a few keys of one part. Keys that
// are not listed are not compared, so a case says nothing about side effects on other settings.
TEST(AxesEditorExchange, EditsReachTheRecord)
{
    struct Case {
        const char *what;
        std::function<void(AxesEdit &)> edit;
        const char *part;
        std::vector<std::pair<const char *, Value>> expected;
    };
    const std::vector<Case> cases{
        {"title", [](AxesEdit &e) { e.axtitleEdit->setText("Runs"); }, "faceparm", {{"title", "Runs"}}},
        {"aspect", [](AxesEdit &e) { e.aspecttype->setCurrentIndex(7); }, "faceparm", {{"aspecttype", "square"}}},
        {"one width for the spines", [](AxesEdit &e) { e.spWidth->setValue(2.5); }, "faceparm",
         {{"leftwidth", 2.5}, {"bottomwidth", 2.5}, {"rightwidth", 2.5}, {"topwidth", 2.5}}},
        {"a spine's place",
         [](AxesEdit &e) {
             // The kind and the number of the place come from two controls and are joined into one
             // list: entry 1 and the value 3 give {"data", 3.0}.
             e.bottompostype->setCurrentIndex(1);
             e.bottompossite->setValue(3);
             e.checkBox_spTop->setChecked(false);
         },
         "faceparm", {{"bottomloc", List{"data", 3.0}}, {"topVis", false}}},
        {"legend", [](AxesEdit &e) { e.comboBox_legendloc->setCurrentIndex(10); e.lgncol->setValue(3); }, "faceparm",
         {{"lengedloc", 10}, {"lgncol", 3}}},
        {"grid style", [](AxesEdit &e) { e.gridls->setCurrentIndex(3); e.gridshow->setChecked(true); }, "faceparm",
         {{"gridls", ":"}, {"gridshow", true}}},
        {"x label place", [](AxesEdit &e) { e.xlabelloc->setCurrentIndex(2); e.xlabeledit->setText("t/s"); }, "xaxisparm",
         {{"xlabelloc", "right"}, {"xlabel", "t/s"}}},
        {"y tick side", [](AxesEdit &e) { e.ytickpos->setCurrentIndex(1); }, "yaxisparm", {{"yaxisPos", "right"}}},
        {"tick marks",
         [](AxesEdit &e) {
             // One control serves major and minor ticks for the direction and for the width, so
             // both keys change. The length differs between them: with 7 set, the major length
             // reads 7.0 and the minor one 4.0.
             e.xtickstyle->setCurrentIndex(2);
             e.xticklength->setValue(7);
             e.xtickwidth->setValue(1.5);
         },
         "xaxisparm",
         {{"direction_majorxt", "inout"}, {"direction_minorxt", "inout"}, {"length_majorxt", 7.0},
          {"length_minorxt", 4.0}, {"width_minorxt", 1.5}}},
        {"limits",
         [](AxesEdit &e) {
             // Blanks around a number are accepted, so " -2 " reads as -2.0.
             e.xlimmin->setText(" -2 ");
             e.xlimmax->setText("3.5");
         },
         "xaxisparm", {{"xlim", List{-2.0, 3.5}}}},
        {"reversed limits",
         [](AxesEdit &e) {
             e.ylimmin->setText("0");
             e.ylimmax->setText("1e-05");
             // The button swaps the two texts and does not sort them: 0 and 1e-05 are read as
             // {1e-05, 0.0}, with the larger limit first, which turns the axis round. The order
             // must therefore be kept when reading.
             e.pbt_reverseY->click();
         },
         "yaxisparm", {{"ylim", List{1e-05, 0.0}}}},
        {"major locator",
         [](AxesEdit &e) {
             // The locator comes first, since choosing it switches the page and the other lists.
             // The minor locator follows to "MaxNLocator" as well, but its own count is not
             // touched by the major one: nbins is 7 for the major ticks and 0 for the minor ones.
             e.ymajorlocator->setCurrentText("MaxNLocator");
             e.spinBox_ymaxlocator_nbins->setValue(7);
             e.checkBox_ymaxlocator_int->setChecked(true);
         },
         "yaxisparm", {{"ylocator", "MaxNLocator"}, {"ylctvalue", Record{{"nbins", 7}, {"integer", true}}},
                       {"ymlocator", "MaxNLocator"}, {"ymlctvalue", Record{{"nbins", 0}}}}},
        {"minor count", [](AxesEdit &e) { e.xminorlocator->setCurrentText("LinearLocator"); e.xmlNum->setValue(4); },
         "xaxisparm", {{"xmlocator", "LinearLocator"}, {"xmlctvalue", Record{{"numticks", 4}}}}},
        {"percent labels",
         [](AxesEdit &e) {
             e.xtformatter->setCurrentText("PercentFormatter");
             e.xtlxmax->setValue(50);
             e.xtldecimals->setValue(1);
         },
         "xaxisparm", {{"xfmt", "PercentFormatter"}, {"xfmtvalue", Record{{"xmax", 50}, {"decimals", 1}}}}},
        {"log labels", [](AxesEdit &e) { e.ymajorlocator->setCurrentText("LogLocator"); e.spinbox_yloglocator_base->setValue(2); },
         "yaxisparm", {{"yfmt", "LogFormatterSciNotation"}, {"yfmtvalue", Record{{"base", 2}}}}},
        {"scale factor",
         [](AxesEdit &e) {
             // The function goes out under its name, and the factor as a number inside "parm": the
             // text "1e3" becomes 1000.0.
             e.xtformatter->setCurrentText("FuncFormatter");
             e.comboBox_xfunc->setCurrentIndex(0);
             e.lineEdit_xfuncparm->setText("1e3");
         },
         "xaxisparm",
         {{"xfmtvalue", Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", 1000.0}}}}}}},
        {"no function", [](AxesEdit &e) { e.xtformatter->setCurrentText("FuncFormatter"); e.comboBox_xfunc->setCurrentIndex(1); },
         "xaxisparm", {{"xfmtvalue", Record{{"func", Value()}}}}},
        {"tick labels", [](AxesEdit &e) { e.xtldeg->setValue(45); }, "xaxisparm", {{"xtl_deg", 45}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case keeps the edits of one from showing up in the next.
        Edited ed;
        c.edit(ed.e);
        const Record got = part(ed.read(), c.part);
        for (const auto &[key, value] : c.expected) EXPECT_EQ(got.at(key), value) << key << " " << got.at(key).repr().toStdString();
    }
}

// Covers stored face values that do not map one to one onto a control: legend places outside the
// list, four spines behind one width and one colour, and records whose fill stops half way.
TEST(AxesEditorFace, LegendPlacesGridStylesAndMissingKeys)
{
    struct Loc {
        Value stored;
        int index;
    };
    // The integers 3 and 0 select the entry with that index. A pair of coordinates, true, 2.0 and
    // 11 all select entry 11. So the kind counts and not just the value: 2.0 is not taken for
    // place 2.
    const std::vector<Loc> locs{{3, 3}, {List{0.2, 0.8}, 11}, {true, 11}, {2.0, 11}, {11, 11}, {0, 0}};
    for (const Loc &l : locs) {
        SCOPED_TRACE(l.stored.repr().toStdString());
        Record config = modelRecord();
        Record face = part(config, "faceparm");
        face.insert("lengedloc", l.stored);
        config.insert("faceparm", face);
        AxesEdit e(config);
        e.writesetting();
        EXPECT_EQ(e.comboBox_legendloc->currentIndex(), l.index);
        // Entry 11 cannot express which of those values was stored, so the stored one has to come
        // back unchanged, kind included.
        EXPECT_EQ(part(e.readsetting(), "faceparm").at("lengedloc"), l.stored);
    }
    // Spines: the left spine's width and colour stand for all four.
    Record config = modelRecord();
    Record face = part(config, "faceparm");
    // The left and bottom widths differ on purpose. All four sides are expected back as 1.0, so
    // the 2.0 of the bottom spine is replaced by the left one's value on a plain fill and read.
    face.insert("leftwidth", 1.0);
    face.insert("bottomwidth", 2.0);
    face.insert("leftcolor", "#ff0000ff");
    // The fill does not need the right and top entries, while reading back writes them all the
    // same.
    for (const char *k : {"rightwidth", "rightcolor", "topwidth", "topcolor"}) face.remove(k);
    face.insert("gridls", ":");
    config.insert("faceparm", face);
    AxesEdit e(config);
    e.writesetting();
    EXPECT_DOUBLE_EQ(e.spWidth->value(), 1.0);
    EXPECT_EQ(e.gridls->currentIndex(), 3);
    const Record back = part(e.readsetting(), "faceparm");
    for (const char *side : {"left", "bottom", "right", "top"}) {
        EXPECT_EQ(back.at(QString::fromLatin1(side) + "width"), Value(1.0)) << side;
        EXPECT_EQ(back.at(QString::fromLatin1(side) + "color"), Value("#ff0000ff")) << side;
    }
    EXPECT_EQ(back.at("gridls"), Value(":"));

    // A label for a code, or a missing key, ends the fill there; the controls before keep theirs.
    struct Broken {
        // Each entry damages a record in one way and gives the message that the fill is expected
        // to throw.
        const char *what;
        std::function<void(Record &)> change;
        const char *message;
    };
    const std::vector<Broken> broken{
        {"label for a code", [](Record &f) { f.insert("gridls", "dashed"); }, "'dashed' is not in list"},
        {"no grid colour", [](Record &f) { f.remove("gridlc"); }, "'gridlc'"},
    };
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.what);
        Record c = modelRecord();
        Record f = part(c, "faceparm");
        f.insert("title", "kept");
        f.insert("gridlw", 3.0);
        f.insert("gridlc", "#00ff00ff");
        b.change(f);
        c.insert("faceparm", f);
        AxesEdit ed(c);
        // A known colour put in before the fill. If the button still shows it afterwards, the fill
        // stopped before reaching the grid colour, even in the case where the record does hold a
        // valid one.
        ed.gridcolor->_initsetcolor(Value("#123456ff"));
        try {
            ed.writesetting();
            // Reached only when the fill did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "filled";
        } catch (const Error &err) {
            EXPECT_EQ(err.message(), b.message);
        }
        // The fill is not undone when it fails: the title set before the error stays in its field.
        // After a throw the controls hold a mixture of new and earlier values.
        EXPECT_EQ(ed.axtitleEdit->text(), "kept");
        EXPECT_EQ(ed.gridcolor->lineedit->text(), "#123456ff");
    }
}

// Choosing a major locator also decides the page beside it, the choice of formatters, the minor
// locator and whether the minor count can be edited. Each row states all of these, so a change to
// one handler shows what else moves with it.
TEST(AxesEditorTicks, AMajorLocatorSetsItsPageAndTheOtherLists)
{
    struct Row {
        const char *major;
        int page;
        // Each locator has a page index of its own, but the area is hidden for those without
        // settings, such as "AutoLocator" and "NullLocator". Index and visibility are thus checked
        // separately.
        bool pageShown;
        QString formatter;   // first and current entry of the formatter list
        int formatters;
        QString minor;
        int minors;
        bool minorEnabled, num;
    };
    // The two log locators cut the formatter list from 11 entries to 3 and the minor list from 9
    // to 2. The minor list is locked for them and also for category and fixed ticks, and the minor
    // count is open just for "LinearLocator" and "MaxNLocator".
    const std::vector<Row> rows{
        {"AutoLocator", 0, false, "ScalarFormatter", 11, "AutoLocator", 9, true, false},
        {"LinearLocator", 1, true, "ScalarFormatter", 11, "LinearLocator", 9, true, true},
        {"MultipleLocator", 2, true, "ScalarFormatter", 11, "MultipleLocator", 9, true, false},
        {"MaxNLocator", 3, true, "ScalarFormatter", 11, "MaxNLocator", 9, true, true},
        {"LogLocator", 4, true, "LogFormatterSciNotation", 3, "LogLocator", 2, false, false},
        {"SymmetricalLogLocator", 5, true, "LogFormatterSciNotation", 3, "SymmetricalLogLocator", 2, false, false},
        {"NullLocator", 6, false, "ScalarFormatter", 11, "NullLocator", 9, true, false},
        {"StrCategoryLocator", 7, false, "ScalarFormatter", 11, "StrCategoryLocator", 9, false, false},
        {"FixedLocator", 8, true, "ScalarFormatter", 11, "FixedLocator", 9, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.major);
        Edited ed;
        AxesEdit &e = ed.e;
        e.xtformatter->setCurrentText("FuncFormatter");   // shown before the change, hidden after
        // A combo box reports a change only when its index really changes. Moving to another entry
        // first makes sure that the handler runs for the row's locator, which for "AutoLocator"
        // means starting from "NullLocator".
        e.xmajorlocator->setCurrentText(r.major == QLatin1String("AutoLocator") ? "NullLocator" : "AutoLocator");
        e.xmajorlocator->setCurrentText(r.major);
        EXPECT_EQ(e.tabWidget_2->currentIndex(), r.page);
        EXPECT_EQ(!e.tabWidget_2->isHidden(), r.pageShown);
        EXPECT_EQ(e.xtformatter->currentText(), r.formatter);
        EXPECT_EQ(e.xtformatter->count(), r.formatters);
        EXPECT_EQ(e.xminorlocator->currentText(), r.minor);
        EXPECT_EQ(e.xminorlocator->count(), r.minors);
        EXPECT_EQ(e.xminorlocator->isEnabled(), r.minorEnabled);
        EXPECT_EQ(e.xmlNum->isEnabled(), r.num);
        EXPECT_FALSE(e.xmlBase->isEnabled());
        // Changing the locator puts the formatter back to the first entry of its list, which has
        // no settings, so the page opened by "FuncFormatter" has to be hidden again.
        EXPECT_TRUE(e.tabWidget_4->isHidden());
    }
}

TEST(AxesEditorTicks, FormatterPagesFunctionFieldAndReverse)
{
    Edited ed;
    AxesEdit &e = ed.e;
    e.xtformatter->setCurrentText("EngFormatter");
    EXPECT_EQ(e.tabWidget_4->currentWidget(), e.EngFormatter);
    EXPECT_FALSE(e.tabWidget_4->isHidden());
    e.xtformatter->setCurrentText("FixedFormatter");   // no page: the page stays, the area hides
    EXPECT_EQ(e.tabWidget_4->currentWidget(), e.EngFormatter);
    EXPECT_TRUE(e.tabWidget_4->isHidden());
    e.ytformatter->setCurrentText("PercentFormatter");
    EXPECT_EQ(e.tabWidget_5->currentWidget(), e.PercentFormatter_y);

    // "Scale Factor" gives the factor field a number validator of four decimals; "None" keeps it.
    e.comboBox_yfunc->setCurrentIndex(1);
    // The list was just moved to entry 1, so this is a real change and the handler that sets the
    // validator runs.
    e.comboBox_yfunc->setCurrentIndex(0);
    const QValidator *v = e.lineEdit_yfuncparm->validator();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<const QDoubleValidator *>(v)->decimals(), 4);
    e.lineEdit_yfuncparm->setText("2.5");
    e.comboBox_yfunc->setCurrentIndex(1);
    // The same validator object is still in place, so "None" neither removes nor replaces it, and
    // the factor typed before survives the way there and back.
    EXPECT_EQ(e.lineEdit_yfuncparm->validator(), v);
    e.comboBox_yfunc->setCurrentIndex(0);
    EXPECT_EQ(e.lineEdit_yfuncparm->text(), "2.5");

    // The reverse button swaps the texts as they stand, empty ones too.
    e.xlimmin->setText("0");
    e.xlimmax->clear();
    e.pbt_reverseX->click();
    EXPECT_EQ(e.xlimmin->text(), "");
    EXPECT_EQ(e.xlimmax->text(), "0");
    // A second click restores the first state, with the empty text back in the upper field, as the
    // swap does not read the texts as numbers.
    e.pbt_reverseX->click();
    EXPECT_EQ(e.xlimmin->text(), "0");
}

// Each case lays a few settings over the model's record, fills the editor, looks at the controls
// and compares what is read back. Several cases hold a null or an empty record, which the controls
// cannot show but which must still return as stored.
TEST(AxesEditorAxis, LocatorsAndFormattersLoadAndReadBack)
{
    struct Case {
        const char *what;
        // A '@' in a key stands for the axis letter, so one case serves both axes: "@locator"
        // becomes "xlocator" and "ylocator". What is read back is compared for x alone.
        std::vector<std::pair<const char *, Value>> set;   // over the model's x (and y) record
        std::function<void(AxesEdit &)> check;
        std::vector<std::pair<const char *, Value>> back;
    };
    const Record ticks{{"ticks", List{0.0, 1.0}}, {"labels", QStringList{"a", "b"}}};
    const std::vector<Case> cases{
        {"fixed ticks without a count",
         {{"@locator", "FixedLocator"}, {"@lctvalue", Record{{"nbins", Value()}}}, {"@ticks", ticks}},
         [](AxesEdit &e) {
             // The box shows 0 for a missing count, yet the record gets its null back. A count
             // that is set, such as 7 in the next case, goes out as a number.
             EXPECT_EQ(e.spinBox_xfixlocator_nbins->value(), 0);
             EXPECT_FALSE(e.xmajorlocator->isEnabled());
             EXPECT_TRUE(e.xminorlocator->isEnabled());   // the minor step enables it for "NullLocator"
         },
         {{"@lctvalue", Record{{"nbins", Value()}}}, {"@ticks", ticks}}},
        {"fixed ticks thinned", {{"@locator", "FixedLocator"}, {"@lctvalue", Record{{"nbins", 7}}}, {"@ticks", ticks}},
         [](AxesEdit &e) { EXPECT_EQ(e.spinBox_xfixlocator_nbins->value(), 7); }, {{"@lctvalue", Record{{"nbins", 7}}}}},
        {"categories", {{"@locator", "StrCategoryLocator"}, {"@lctvalue", Record{}}},
         [](AxesEdit &e) {
             EXPECT_FALSE(e.xmajorlocator->isEnabled());
             EXPECT_TRUE(e.xminorlocator->isEnabled());   // enabled again by the minor step
             EXPECT_FALSE(e.ymajorlocator->isEnabled());
         },
         {{"@lctvalue", Record{}}}},
        {"multiple base", {{"@locator", "MultipleLocator"}, {"@lctvalue", Record{{"base", 0.5}}}},
         [](AxesEdit &e) { EXPECT_EQ(e.lineEdit_xMultipleLocatorbase->text(), "0.5"); },
         {{"@lctvalue", Record{{"base", 0.5}}}}},
        {"symmetric log",
         {{"@locator", "SymmetricalLogLocator"}, {"@lctvalue", Record{{"base", 10}, {"linthresh", 0.5}, {"numticks", 7}}},
          {"@fmt", "LogFormatterMathtext"}, {"@fmtvalue", Record{{"base", 10}}}},
         [](AxesEdit &e) { EXPECT_EQ(e.xtformatter->count(), 3); },
         {{"@lctvalue", Record{{"numticks", 7}, {"base", 10}, {"linthresh", 0.5}}}, {"@fmt", "LogFormatterMathtext"},
          {"@fmtvalue", Record{{"base", 10}}}, {"@mlocator", "SymmetricalLogLocator"}}},
        {"engineering", {{"@fmt", "EngFormatter"}, {"@fmtvalue", Record{{"unit", "Hz"}, {"sep", " "}}}},
         [](AxesEdit &e) { EXPECT_FALSE(e.tabWidget_4->isHidden()); },
         {{"@fmtvalue", Record{{"unit", "Hz"}, {"sep", " "}}}}},
        {"scale factor",
         {{"@fmt", "FuncFormatter"}, {"@fmtvalue", Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", 2.5}}}}}},
         [](AxesEdit &e) { EXPECT_EQ(e.lineEdit_xfuncparm->text(), "2.5"); },
         {{"@fmtvalue", Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", 2.5}}}}}}},
        {"no function", {{"@fmt", "FuncFormatter"}, {"@fmtvalue", Record{{"func", Value()}}}},
         [](AxesEdit &e) {
             // A null function selects "None", the second entry, and disables the factor, as there
             // is nothing to scale.
             EXPECT_EQ(e.comboBox_xfunc->currentIndex(), 1);
             EXPECT_FALSE(e.comboBox_xfunc->isEnabled());   // the x tab locks the function list
             EXPECT_FALSE(e.lineEdit_xfuncparm->isEnabled());
             EXPECT_TRUE(e.comboBox_yfunc->isEnabled());    // the y tab only its factor
             EXPECT_FALSE(e.lineEdit_yfuncparm->isEnabled());
         },
         {{"@fmtvalue", Record{{"func", Value()}}}}},
        {"a minor kind without a count", {{"@mlocator", "MultipleLocator"}, {"@mlctvalue", Record{}}},
         [](AxesEdit &) {}, {{"@mlctvalue", Record{}}}},
        // Decimals left to the formatter (as every percent formatter made without a
        // count has) go back so while the box is left as it shows them; set, as set.
        {"percent, decimals left to the formatter",
         {{"@fmt", "PercentFormatter"}, {"@fmtvalue", Record{{"xmax", 100}, {"decimals", Value()}}}},
         [](AxesEdit &e) { EXPECT_EQ(e.xtldecimals->value(), 2); },
         {{"@fmtvalue", Record{{"xmax", 100}, {"decimals", Value()}}}}},
        {"percent, decimals left to the formatter, then set",
         {{"@fmt", "PercentFormatter"}, {"@fmtvalue", Record{{"xmax", 100}, {"decimals", Value()}}}},
         [](AxesEdit &e) { e.xtldecimals->setValue(3); }, {{"@fmtvalue", Record{{"xmax", 100}, {"decimals", 3}}}}},
        {"percent, one decimal", {{"@fmt", "PercentFormatter"}, {"@fmtvalue", Record{{"xmax", 1}, {"decimals", 1}}}},
         [](AxesEdit &e) { EXPECT_EQ(e.xtldecimals->value(), 1); },
         {{"@fmtvalue", Record{{"xmax", 1}, {"decimals", 1}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record config = modelRecord();
        for (const char *axis : {"xaxisparm", "yaxisparm"}) {
            Record a = part(config, axis);
            // Both axes get the settings so that a check can also look at the y controls, which do
            // not always behave like those of x.
            for (const auto &[k, v] : c.set) a.insert(QString::fromLatin1(k).replace(u'@', QLatin1Char(axis[0])), v);
            config.insert(axis, a);
        }
        AxesEdit e(config);
        e.writesetting();
        // Runs between filling and reading, so a case may also edit a control here, as the one
        // that sets three decimals does.
        c.check(e);
        const Record x = part(e.readsetting(), "xaxisparm");
        for (const auto &[k, v] : c.back) {
            const QString key = QString::fromLatin1(k).replace(u'@', u'x');
            EXPECT_EQ(x.value(key), v) << k << " " << x.value(key).repr().toStdString();
        }
        // The tick places and labels are returned only with "FixedLocator"; with any other locator
        // in these cases a leftover "xticks" entry would be an error.
        EXPECT_EQ(x.contains("xticks"), x.at("xlocator") == Value("FixedLocator"));
    }
}

// Text that is no number must never reach the figure. Reading throws an error that names the
// field, and the apply button turns the same error into a message box and sends no signal.
TEST(AxesEditorAxis, FieldsThatHoldNoNumberAreRefusedAndNothingIsSent)
{
    struct Case {
        const char *what;
        std::function<void(AxesEdit &)> edit;
        const char *message;
    };
    const std::vector<Case> cases{
        {"empty limit", [](AxesEdit &e) { e.xlimmin->clear(); }, "X limits: '' is not a number"},
        {"limit text", [](AxesEdit &e) { e.ylimmax->setText("nan"); }, "Y limits: 'nan' is not a number"},
        // A group separator is no part of a number: "1,000" meant as one with a decimal
        // comma was read as a thousand.
        {"grouped limit", [](AxesEdit &e) { e.xlimmax->setText("1,000"); }, "X limits: '1,000' is not a number"},
        {"grouped base",
         [](AxesEdit &e) {
             // The base is read only while its locator is chosen, so the case has to select
             // "MultipleLocator" before the bad text can matter.
             e.xmajorlocator->setCurrentText("MultipleLocator");
             // setText does not go through the field's validator, so text that could not be typed
             // still gets in this way. The check on reading is needed besides the validator.
             e.lineEdit_xMultipleLocatorbase->setText("2,500");
         },
         "X Multiple base: '2,500' is not a number"},
        {"multiple base",
         [](AxesEdit &e) {
             e.xmajorlocator->setCurrentText("MultipleLocator");
             e.lineEdit_xMultipleLocatorbase->clear();
         },
         "X Multiple base: '' is not a number"},
        {"scale factor",
         [](AxesEdit &e) {
             e.ytformatter->setCurrentText("FuncFormatter");
             e.comboBox_yfunc->setCurrentIndex(0);
             // The factor is read only for the "Scale Factor" function, so formatter and function
             // are chosen first.
             e.lineEdit_yfuncparm->setText("x2");
         },
         "Y scale factor: 'x2' is not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Edited ed;
        c.edit(ed.e);
        try {
            ed.e.readsetting();
            ADD_FAILURE() << "read";
        } catch (const ValueError &err) {
            EXPECT_EQ(err.message(), c.message);
        }
        QSignalSpy spy(&ed.e, &AxesEdit::applyall);
        // The click must not let the error escape: it is shown to the user, and the count below
        // confirms that no record went out.
        ed.e.applyaxset->click();
        EXPECT_EQ(spy.count(), 0);
        // The box is looked up as a child of the editor after the click has returned, so it must
        // not block while it is open. The test closes it itself.
        auto *box = ed.e.findChild<QMessageBox *>();
        ASSERT_NE(box, nullptr);
        // Only the end of the text is compared, which leaves room for words in front of the
        // message.
        EXPECT_TRUE(box->text().endsWith(QString::fromLatin1(c.message))) << box->text().toStdString();
        box->close();
    }
    // Nor does a limit field let a group separator be typed.
    {
        Edited ed;
        ed.e.xlimmax->clear();
        // Typed keys pass the validator one at a time: the comma is refused and the digits around
        // it are kept, which leaves "1000".
        QTest::keyClicks(ed.e.xlimmax, "1,000");
        EXPECT_EQ(ed.e.xlimmax->text(), "1000");
        QString grouped = QStringLiteral("1,000");
        int at = 0;
        // Anything but Acceptable will do, since a validator may also call such text unfinished.
        EXPECT_NE(ed.e.ylimmin->validator()->validate(grouped, at), QValidator::Acceptable);
    }
    // An empty multiple base matters only while that locator is chosen.
    Edited ed;
    ed.e.lineEdit_xMultipleLocatorbase->clear();
    EXPECT_NO_THROW(ed.e.readsetting());
}

// The lists show translated words while the record needs the figure's own. Every text of the form
// is marked here, so a word taken from a list's display text instead of the value behind it would
// show up in the record.
TEST(AxesEditorLanguage, TranslatedListsStillHandTheFigureItsOwnWords)
{
    // Puts a mark before each text of the editor's form. For other contexts it returns a null
    // string, which tells Qt that there is no translation, so their texts stay as they are.
    struct Marking : QTranslator {
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            return QLatin1String(context) == QLatin1String("AxesEditorForm") ? QStringLiteral("译") + QString::fromUtf8(source)
                                                                             : QString();
        }
        // A translator with no file loaded reports itself as empty by default. This one has no
        // file but does translate, so it has to say otherwise.
        bool isEmpty() const override { return false; }
    } marking;
    const Record config = modelRecord();
    // Installed before the editor is built, so that its lists are filled with marked texts from
    // the start.
    QCoreApplication::installTranslator(&marking);
    {
        // The inner block destroys the editor before the translator is taken out again.
        AxesEdit e(config);
        e.writesetting();
        EXPECT_EQ(e.ytickpos->itemText(0), "译left");
        EXPECT_EQ(e.gridls->itemText(0), "译Solid");
        EXPECT_EQ(e.comboBox_xfunc->itemText(0), "译Scale Factor");
        const Record back = e.readsetting();
        EXPECT_TRUE(back == withoutUnedited(config)) << differences(back, withoutUnedited(config));
        // Chosen by index, as the entry now shows a marked text. The formatter names are not
        // translated, so the next line can still select one by its name.
        e.comboBox_xfunc->setCurrentIndex(0);
        e.xtformatter->setCurrentText("FuncFormatter");
        e.lineEdit_xfuncparm->setText("3");
        EXPECT_EQ(part(e.readsetting(), "xaxisparm").at("xfmtvalue").toRecord().at("func"), Value("Scale Factor"));
    }
    // The translator applies to the whole application; left installed, it would mark the texts of
    // editors built afterwards.
    QCoreApplication::removeTranslator(&marking);
}
