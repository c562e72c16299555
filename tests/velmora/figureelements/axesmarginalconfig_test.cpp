// The marginal-axes editor: its tabs and rows, the settings of the main and both
// marginal axes shown and read back unchanged, refused settings, the locator and
// formatter lists keeping their fields in step, and apply-to-all.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::figureeditwidget;

namespace {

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
    List parts = blank.readsetting();
    Record &main = parts[0].record();
    main["axfc"] = "#102030";
    for (const char *side : {"bottom", "top", "left", "right"}) {
        main[QString::fromLatin1(side) + "width"] = 2.5;
        main[QString::fromLatin1(side) + "color"] = "#aa0000";
    }
    main["lengedShow"] = true;
    main["lengedloc"] = 3;
    main["lgncol"] = 4;
    main["gridshow"] = true;
    main["gridls"] = "-.";
    main["gridlw"] = 1.25;
    main["xlabel"] = "time (s)";
    main["xlabelloc"] = "right";
    main["xlim"] = List{-1.5, 8.25};
    main["xaxisPos"] = "top";
    main["direction_majorxt"] = "inout";
    main["direction_minorxt"] = "inout";   // the minor ticks follow the major ones
    main["xlocator"] = "MaxNLocator";
    main["xlctvalue"] = Record{{"nbins", 7}};
    main["xmlocator"] = "LinearLocator";
    main["xmlctvalue"] = Record{{"numticks", 3}};
    main["xfmt"] = "StrMethodFormatter";
    main["xfmtvalue"] = Record{{"fmt", "{x:.1f}"}};
    main["ylabel"] = "current (pA)";
    main["yaxisPos"] = "right";
    main["ylocator"] = "LogLocator";
    main["ylctvalue"] = Record{{"numticks", 6}, {"base", 2}};
    main["ymlocator"] = "LogLocator";
    main["yfmt"] = "LogFormatterMathtext";
    main["yfmtvalue"] = Record{{"base", 2}};
    main["ytl_deg"] = -45;

    Record &mx = parts[1].record();
    mx["axfc"] = "#eeeeee";
    mx["leftVis"] = false;
    mx["bottomloc"] = List{"data", 0.5};
    mx["ylabel"] = "count";
    mx["ylabelloc"] = "top";
    mx["ylim"] = List{0.0, 40.0};
    mx["ylocator"] = "LinearLocator";
    mx["ylctvalue"] = Record{{"numticks", 4}};
    mx["yfmt"] = "PercentFormatter";
    mx["yfmtvalue"] = Record{{"xmax", 50}};

    Record &my = parts[2].record();
    my["toploc"] = List{"axes", 1.0};
    my["rightVis"] = true;
    my["xlabel"] = "density";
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

    const QStringList styles{"Solid", "dashed", "Dash_dot", "Dotted", "None"};
    for (QComboBox *box : {e.gridls, e.mxgridls, e.mygridls}) EXPECT_EQ(items(box), styles);
    EXPECT_EQ(items(e.xmajorlocator), e.locator);
    EXPECT_EQ(items(e.ymajorlocator), e.locator.mid(0, 6));
    EXPECT_EQ(items(e.mxymajorlocator), e.locator.mid(0, 6));
    EXPECT_EQ(items(e.myxtformatter), e.formatter + e.logformatter);
    EXPECT_EQ(items(e.comboBox_legendloc).size(), 12);
    EXPECT_EQ(e.comboBox_legendloc->itemText(11), "customed");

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
        ASSERT_TRUE(r.picker);
        QLayoutItem *item = r.form->itemAt(r.row, QFormLayout::FieldRole);
        ASSERT_TRUE(item) << r.form->objectName().toStdString() << " row " << r.row;
        EXPECT_EQ(item->widget(), r.picker) << r.form->objectName().toStdString() << " row " << r.row;
    }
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

TEST(AxesmarginalEdit, SettingsOfAllThreeAxesAreShownAndReadBackUnchanged)
{
    const List edited = editedSettings();
    AxesmarginalEdit blank{Value()};
    const List fresh = blank.readsetting();
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[0].toRecord().size(), 84);
    EXPECT_EQ(fresh[1].toRecord().size(), 50);
    EXPECT_EQ(fresh[2].toRecord().size(), 50);

    AxesmarginalEdit e{Value(edited)};
    e.writesetting();
    EXPECT_EQ(e.gridls->currentText(), "Dash_dot");
    EXPECT_EQ(e.comboBox_legendloc->currentIndex(), 3);
    EXPECT_EQ(e.xlocatorNum->value(), 7);
    EXPECT_EQ(e.ylocatorBase->value(), 2);
    EXPECT_EQ(e.mxytlvmax->value(), 50);
    EXPECT_EQ(e.myxtlunit->text(), "A");
    EXPECT_EQ(e.mxbottompostype->currentText(), "data");

    const List back = e.readsetting();
    ASSERT_EQ(back.size(), 3u);
    for (int part = 0; part < 3; ++part) {
        const Record &want = edited[size_t(part)].toRecord();
        const Record &got = back[size_t(part)].toRecord();
        EXPECT_EQ(got.keys(), want.keys()) << "part " << part;
        for (const QString &key : want.keys())
            EXPECT_EQ(got.value(key), want.at(key))
                << "part " << part << " key " << key.toStdString() << ": " << got.value(key).repr().toStdString();
    }
}

TEST(AxesmarginalEdit, RefusedSettingsSayWhyAndKeepWhatWasShownBefore)
{
    // Not a list of three records.
    for (const Value &bad : {Value(), Value(Record{}), Value(List{Record{}, Record{}})}) {
        AxesmarginalEdit e{bad};
        EXPECT_THROW(e.writesetting(), TypeError) << bad.repr().toStdString();
    }

    // A missing key ends the fill there: the rows filled before it keep their values.
    List parts = editedSettings();
    parts[0].record().remove("gridls");
    AxesmarginalEdit e{Value(parts)};
    try {
        e.writesetting();
        ADD_FAILURE() << "a missing key was not refused";
    } catch (const KeyError &err) {
        EXPECT_TRUE(QString::fromUtf8(err.what()).contains("gridls")) << err.what();
    }
    EXPECT_EQ(e.lgncol->value(), 4);
    EXPECT_EQ(e.xlabeledit->text(), "");

    // A limit that is no pair of numbers names its key.
    parts = editedSettings();
    parts[1].record()["ylim"] = List{0.0};
    AxesmarginalEdit f{Value(parts)};
    EXPECT_THROW(f.writesetting(), IndexError);
}

TEST(AxesmarginalEdit, APlaceOfItsOwnForTheLegendIsKeptAsLoaded)
{
    List parts = editedSettings();
    parts[0].record()["lengedloc"] = List{0.2, 0.8};
    AxesmarginalEdit e{Value(parts)};
    e.writesetting();
    EXPECT_EQ(e.comboBox_legendloc->currentIndex(), 11);
    EXPECT_EQ(e.readaxsetting().at("lengedloc"), Value(List{0.2, 0.8}));
    // A truth value is no place index.
    parts[0].record()["lengedloc"] = true;
    AxesmarginalEdit g{Value(parts)};
    g.writesetting();
    EXPECT_EQ(g.comboBox_legendloc->currentIndex(), 11);
}

TEST(AxesmarginalEdit, LocatorAndFormatterListsKeepTheirFieldsInStep)
{
    AxesmarginalEdit e{Value()};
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
    for (const auto &m : majors) {
        e.xmajorlocator->setCurrentText(QString::fromLatin1(m.major));
        SCOPED_TRACE(m.major);
        EXPECT_EQ(e.xlocatorNum->isEnabled(), m.num);
        EXPECT_EQ(e.xlocatorBase->isEnabled(), m.base);
        EXPECT_EQ(e.xminorlocator->isEnabled(), m.minorEnabled);
        EXPECT_EQ(items(e.xtformatter), m.formatters);
        EXPECT_EQ(e.xtformatter->currentText(), m.num && m.base ? "LogFormatterSciNotation" : "ScalarFormatter");
        EXPECT_EQ(e.xminorlocator->currentText(), QString::fromLatin1(m.major));
    }

    const struct {
        const char *fmt;
        bool fmtText, unit, vmax;
    } formatters[] = {
        {"StrMethodFormatter", true, false, false}, {"EngFormatter", false, true, false},
        {"PercentFormatter", false, false, true},   {"ScalarFormatter", false, false, false},
        {"NullFormatter", false, false, false},     {"LogFormatterExponent", false, false, false},
    };
    e.xmajorlocator->setCurrentText("AutoLocator");
    e.mxymajorlocator->setCurrentText("MaxNLocator");
    for (const auto &f : formatters) {
        SCOPED_TRACE(f.fmt);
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
    EXPECT_TRUE(e.xmlNum->isEnabled());
    EXPECT_FALSE(e.xmlBase->isEnabled());
    e.xminorlocator->setCurrentText("NullLocator");
    EXPECT_FALSE(e.xmlNum->isEnabled());

    // A marginal axes has no minor locator: its major list refills only the formatters.
    e.myxmajorlocator->setCurrentText("LogLocator");
    EXPECT_EQ(items(e.myxtformatter), e.logformatter);
    EXPECT_TRUE(e.myxlocatorBase->isEnabled());
    e.myxmajorlocator->setCurrentText("AutoLocator");
    EXPECT_FALSE(e.myxlocatorNum->isEnabled());
    EXPECT_EQ(e.myxtformatter->currentText(), "ScalarFormatter");
}

TEST(AxesmarginalEdit, ApplyToAllSendsTheThreeRecordsShown)
{
    const List edited = editedSettings();
    AxesmarginalEdit e{Value(edited)};
    e.writesetting();
    std::vector<List> sent;
    QObject::connect(&e, &AxesmarginalEdit::applyall, &e, [&](const List &parm) { sent.push_back(parm); });
    EXPECT_TRUE(e.applytoall());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], e.readsetting());
}
