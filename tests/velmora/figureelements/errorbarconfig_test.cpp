// The error-bar editor and the x/y error-line editor: records shown and read back,
// codes kept by kind, refused values, extra keys, the tabs per error direction, their
// forms and the apply-to-all signal.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace velmora::figureeditwidget::test {
namespace {

// The complete record of one error direction, holding just the keys that readsetting returns, so
// it can stand as the expected value. The line, marker edge and marker face have three different
// colours, so a mix-up between the colour controls shows.
Record errorRecord(const Value &width = 1.5, const Value &marker = "o")
{
    return Record{{"exist", true},
                  {"errorline", Record{{"linewidth", width}, {"linestyle", "--"}, {"linecolor", "#ff0000ff"}}},
                  {"errormarker", Record{{"markerstyle", marker}, {"markersize", 3.0}, {"markeredgewidth", 0.5},
                                         {"markeredgecolor", "#00ff00ff"}, {"markerfacecolor", "#0000ffff"},
                                         {"fillstyle", "left"}}}};
}

// Just the keys the line editor returns: a record with an added key has to come back identical to
// this one.
Record lineRecord()
{
    return Record{{"linelabel", "line0"},   {"linewidth", 1.5},     {"linestyle", "-"},
                  {"drawstyle", "default"}, {"linecolor", "#1f77b4ff"}, {"markerstyle", "None"},
                  {"markersize", 6.0},      {"markeredgewidth", 1.0}, {"markeredgecolor", "#1f77b4ff"},
                  {"markerfacecolor", "#1f77b4ff"}, {"fillstyle", "full"}};
}

TEST(ErrorbarEditor, ShowsARecordAndReadsItBack)
{
    // Stored value -> what the controls show -> what comes back.
    const struct {
        Value width, marker;
        QString shownMarker;
        // A width of 150.0 comes back as 99.99, the most the box holds, and the integer 2 comes
        // back as the double 2.0. The marker keeps its type: the integer 8 is caretleftbase, while
        // the string "8" is octagon.
        double backWidth;
    } cases[] = {{1.5, "o", "circle", 1.5}, {150.0, 8, "caretleftbase", 99.99}, {2, "8", "octagon", 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marker.repr().toStdString());
        Record r = errorRecord(c.width, c.marker);
        // These three changes must not survive the reading: the expected record has exist true and
        // neither extra nor alpha.
        r.insert("exist", false);
        r.insert("extra", 1);
        r["errorline"].record().insert("alpha", 0.5);
        ErrorbarEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.comboBox_linestyle->currentText(), "dashed");
        EXPECT_EQ(ed.comboBox_markerstyle->currentText(), c.shownMarker);
        const Record back = ed.readsetting();
        Record expected = errorRecord(c.backWidth, c.marker);
        EXPECT_TRUE(back.identical(expected)) << back.repr().toStdString();
        // A second reading gives the same record, so reading has no effect on the controls.
        EXPECT_TRUE(ed.readsetting().identical(back));
        // The stored record is still the one passed in, with exist false, the extra keys and the
        // width before limiting; readsetting builds its result apart from it.
        EXPECT_TRUE(ed.settingparm().identical(r));
    }

    // Never written: the first items and zeros.
    ErrorbarEditor fresh(Record{{"errorline", Record()}, {"errormarker", Record()}});
    const Record f = fresh.readsetting();
    // The record passed in has no exist entry at all, yet the reading reports true.
    EXPECT_EQ(f.at("exist"), Value(true));
    EXPECT_EQ(f.at("errorline").toRecord().at("linestyle"), Value("-"));
    EXPECT_EQ(f.at("errorline").toRecord().at("linewidth"), Value(0.0));
    EXPECT_EQ(f.at("errormarker").toRecord().at("markerstyle"), Value("."));
    EXPECT_EQ(f.at("errormarker").toRecord().at("fillstyle"), Value("full"));
}

// Filling is not undone when a value is refused: controls set before the failure keep the new
// values, and those after it keep the old ones.
TEST(ErrorbarEditor, RefusedValuesStopTheFillingWhereTheyStand)
{
    // A missing errormarker part is already refused by the constructor, before anything is written
    // to the controls.
    EXPECT_THROW(ErrorbarEditor(Record{{"errorline", Record()}}), KeyError);

    ErrorbarEditor ed(errorRecord());
    ed.writesetting();
    // The marker "none" is the refused value. The width 4.0 and the style "-." are loaded before
    // it, and the marker size 9.0 would come after it, so the checks below can tell where the
    // filling stopped.
    Record bad = errorRecord(4.0, "none");
    bad["errorline"].record().insert("linestyle", "-.");
    bad["errormarker"].record().insert("markersize", 9.0);
    ed.setSettingparm(bad);
    EXPECT_THROW(ed.writesetting(), ValueError);
    EXPECT_EQ(ed.linewidth->value(), 4.0);                     // loaded before the marker
    EXPECT_EQ(ed.comboBox_linestyle->currentText(), "Dash_dot");
    EXPECT_EQ(ed.comboBox_markerstyle->currentText(), "circle");   // as it was
    EXPECT_EQ(ed.markersize->value(), 3.0);

    // A fill style outside the list leaves the box where it was, without failing.
    Record fs = errorRecord();
    fs["errormarker"].record().insert("fillstyle", "diagonal");
    ed.setSettingparm(fs);
    EXPECT_NO_THROW(ed.writesetting());
    // "left" is still there from the first writesetting.
    EXPECT_EQ(ed.comboBox_fs->currentText(), "left");
}

TEST(ErrorbarEditor, FormRowsAndSizes)
{
    ErrorbarEditor ed(errorRecord());
    EXPECT_EQ(ed.objectName(), "errorEditerForm");
    EXPECT_EQ(ed.size(), QSize(400, 469));
    // The form may grow from 400 to 450 in width, but its maximum height equals its height.
    EXPECT_EQ(ed.maximumSize(), QSize(450, 469));
    // findChild searches all descendants and matches subclasses too, so neither the form nor a
    // part nested in it has a push button.
    EXPECT_FALSE(ed.findChild<QPushButton *>());
    // Two headings, three line settings and six marker settings make the 11 rows.
    ASSERT_EQ(ed.formLayout->rowCount(), 11);
    EXPECT_EQ(ed.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), ed.linecolor);
    EXPECT_EQ(ed.formLayout->itemAt(8, QFormLayout::FieldRole)->widget(), ed.eccolor);
    EXPECT_EQ(ed.formLayout->itemAt(9, QFormLayout::FieldRole)->widget(), ed.fccolor);
    // Rows 0 and 4 are the headings: a bold label and no field beside it.
    for (int row : {0, 4}) {
        EXPECT_FALSE(ed.formLayout->itemAt(row, QFormLayout::FieldRole));
        EXPECT_TRUE(ed.formLayout->itemAt(row, QFormLayout::LabelRole)->widget()->font().bold());
    }
    EXPECT_EQ(ed.splinesLabel_4->text(), "ErrorLine");
    EXPECT_EQ(ed.splinesLabel_5->text(), "errorMarker");
    EXPECT_EQ(ed.comboBox_markerstyle->maxVisibleItems(), 10);
}

// The x width is 1.0 and the y width 2.0, so swapped directions would be noticed. The entries
// extra, zerr and other are there to be dropped when the editor is read.
Record xyRecord(bool x, bool y)
{
    Record xerr = errorRecord(1.0), yerr = errorRecord(2.0);
    xerr.insert("exist", x);
    yerr.insert("exist", y);
    Record line = lineRecord();
    line.insert("extra", "dropped");
    return Record{{"lineparm", line}, {"errorparm", Record{{"xerr", xerr}, {"yerr", yerr}, {"zerr", 0}}}, {"other", 1}};
}

TEST(LineXYerrEditer, OneTabPerErrorDirectionAndStoredPartsPassThrough)
{
    const struct {
        bool x, y;
        // yError stands before xError although the record names xerr first, so code that picks a
        // tab by index has to follow this order.
        QStringList tabs;
    } cases[] = {{true, true, {"Line", "yError", "xError"}}, {true, false, {"Line", "xError"}},
                 {false, false, {"Line"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tabs.join(",").toStdString());
        const Record r = xyRecord(c.x, c.y);
        // The constructor alone decides on the tabs, from the exist flags; writesetting comes only
        // after they are checked.
        LineXYerrEditer ed(r);
        QStringList tabs;
        for (int i = 0; i < ed.tabWidget->count(); ++i) tabs << ed.tabWidget->tabText(i);
        EXPECT_EQ(tabs, c.tabs);
        // The nested line editor's own button gives way to the one of the whole form. isHidden is
        // asked because the form is never shown here, and isVisible would be false for any child
        // of it.
        EXPECT_TRUE(ed.lineeditor->pbt_applytoall->isHidden());
        ed.writesetting();
        const Record back = ed.readsetting();
        EXPECT_EQ(back.keys(), (QStringList{"lineparm", "errorparm"}));
        EXPECT_TRUE(back.at("lineparm").toRecord().identical(lineRecord()));
        const Record &err = back.at("errorparm").toRecord();
        EXPECT_EQ(err.keys(), (QStringList{"xerr", "yerr"}));
        // A direction without bars comes back as stored; one with bars as its editor reads it.
        EXPECT_TRUE(err.at("xerr").toRecord().identical(c.x ? errorRecord(1.0) : r.at("errorparm").toRecord().at("xerr").toRecord()));
        // The stored record still has exist false, while errorRecord has it true, so the two
        // outcomes cannot be confused.
        EXPECT_TRUE(err.at("yerr").toRecord().identical(c.y ? errorRecord(2.0) : r.at("errorparm").toRecord().at("yerr").toRecord()));

        // The records are collected so that a click sending the signal twice would fail, and the
        // one sent must equal what readsetting gave before the click.
        std::vector<Record> sent;
        QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &name, const Record &p) {
            EXPECT_EQ(name, "LinexyerrorEditorForm");
            sent.push_back(p);
        });
        QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].identical(back));
    }
}

// The line-kind editors follow a switch of the interface language while open: the x/y
// error-line editor's tab titles too, and what the editors show stays.
TEST(LineXYerrEditer, OpenEditorsFollowASwitchOfTheLanguage)
{
    LineXYerrEditer xy(xyRecord(true, true));
    xy.writesetting();
    // The chosen tab and the width 4.5 are changes made after the filling. If a language switch
    // filled the controls again from the stored record, the width would fall back to 1.0 and the
    // checks in the loop would fail.
    xy.tabWidget->setCurrentIndex(2);
    xy.xerrediter->linewidth->setValue(4.5);
    ErrorbarEditor bars(errorRecord());
    bars.writesetting();
    // These two are built from empty records and never filled; only their texts are compared.
    LineshadeEditor band{Record()};
    StemEditor stem{Record()};
    stem.comboBox_baselinestyle->setCurrentIndex(3);
    struct Text {
        const char *what;
        // A function rather than a string, so the text is read from the widget anew after each
        // switch.
        std::function<QString()> shown;
        const char *context, *source;
    };
    const std::vector<Text> texts{
        {"tab of the line", [&] { return xy.tabWidget->tabText(0); }, "LineXYerrEditer", "Line"},
        {"tab of y", [&] { return xy.tabWidget->tabText(1); }, "LineXYerrEditer", "yError"},
        {"tab of x", [&] { return xy.tabWidget->tabText(2); }, "LineXYerrEditer", "xError"},
        {"x/y button", [&] { return xy.pbt_applytoall->text(); }, "LinexyerrorEditorForm", "Applied to all Linexyerror"},
        {"error-bar heading", [&] { return bars.splinesLabel_4->text(); }, "errorEditerForm", "ErrorLine"},
        {"error-bar fill style", [&] { return bars.comboBox_fs->currentText(); }, "LineOptions", "left"},
        {"band heading", [&] { return band.splinesLabel_6->text(); }, "LineshadeEditorForm", "Polygon"},
        {"stem heading", [&] { return stem.splinesLabel_6->text(); }, "stemEditorForm", "stemline"},
        {"stem base line style", [&] { return stem.comboBox_baselinestyle->currentText(); }, "LineOptions", "Dotted"},
    };
    const Record xyBefore = xy.readsetting(), barsBefore = bars.readsetting();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    // The first turn installs the translator and the second, with null, removes it, so the way
    // back to English is checked as well.
    for (QTranslator *tr : {&chinese, static_cast<QTranslator *>(nullptr)}) {
        if (tr) QCoreApplication::installTranslator(tr);
        else QCoreApplication::removeTranslator(&chinese);
        // Widgets learn of the new language through events, so these have to be handled before the
        // texts are read; the second call takes what the first one may have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (const Text &t : texts) {
            const QString want = tr ? tr->translate(t.context, t.source) : QString::fromLatin1(t.source);
            // translate returns an empty string for a text it does not know, so a missing
            // translation is reported here under its own name.
            EXPECT_FALSE(want.isEmpty()) << t.what;
            EXPECT_EQ(t.shown(), want) << t.what;
        }
        EXPECT_EQ(xy.readsetting(), xyBefore);
        EXPECT_EQ(bars.readsetting(), barsBefore);
        EXPECT_EQ(xy.tabWidget->currentIndex(), 2);
    }
}

TEST(LineXYerrEditer, BrokenRecordsAndTheForm)
{
    Record noExist = xyRecord(true, true);
    noExist["errorparm"].record()["yerr"].record().remove("exist");
    // The first record has no lineparm, the second no yerr, and the third lacks only the exist
    // flag of yerr. The braces in the statement are needed: with parentheses it would declare a
    // variable named bad instead of building an editor from it.
    for (const Record &bad : {Record{{"errorparm", Record()}}, Record{{"lineparm", Record()}, {"errorparm", Record{{"xerr", Record()}}}}, noExist})
        EXPECT_THROW(LineXYerrEditer{bad}, KeyError) << bad.repr().toStdString();

    // An empty line part builds; showing it fails.
    const Record part{{"exist", true}, {"errorline", Record()}, {"errormarker", Record()}};
    // The exist flags are enough to build all three tabs; the empty parts are not looked into
    // until writesetting asks for their entries.
    LineXYerrEditer empty(Record{{"lineparm", Record()}, {"errorparm", Record{{"xerr", part}, {"yerr", part}}}});
    EXPECT_EQ(empty.tabWidget->count(), 3);
    EXPECT_THROW(empty.writesetting(), KeyError);

    EXPECT_EQ(empty.size(), QSize(400, 480));
    EXPECT_EQ(empty.maximumSize(), QSize(450, 480));
    EXPECT_EQ(empty.tabWidget->tabPosition(), QTabWidget::South);
    EXPECT_EQ(empty.pbt_applytoall->text(), "Applied to all Linexyerror");
    EXPECT_EQ(empty.pbt_applytoall->maximumHeight(), 25);
}

} // namespace
} // namespace velmora::figureeditwidget::test
