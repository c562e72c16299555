// The editor of one series of bars and the histogram-fit line editor on their forms:
// the records shown and read back, line styles by code or label, marker codes by kind,
// hatches, bounds, missing keys, the number format check, and the forms' rows and texts.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histlinefitconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velmora::figureeditwidget::test {
namespace {

const Record kFont{{"family", "Times New Roman"}, {"style", "normal"}, {"weight", "normal"}, {"size", 10}};

Record barRecord(const Value &style = "--", const Value &hatch = "x*", const Value &width = 0.5)
{
    return Record{{"barparm", Record{{"label", "Events"}, {"linewidth", 1.5}, {"linestyle", style}, {"fccolor", "#1f77b4ff"},
                                     {"egcolor", "#000000ff"}, {"hatch", hatch}, {"fill", true}, {"width", width}}},
                  {"barlabelparm", Record{{"exist", true}, {"label_type", "center"}, {"padding", 3.0}, {"color", "#ff0000ff"},
                                          {"fontdict", kFont}, {"fmt", "%.1f"}}},
                  {"errorparm", Record{{"lw", 1.0}}}};
}

TEST(BarPatchEditor, ShowsBothRecordsAndReadsThemBack)
{
    // Stored line style -> shown -> code read back.
    const std::tuple<Value, QString, Value> styles[] = {
        {"--", "dashed", "--"}, {"None", "None", "None"}, {"solid", "Solid", "-"}, {"Dotted", "Dotted", ":"}};
    for (const auto &[stored, shown, back] : styles) {
        SCOPED_TRACE(shown.toStdString());
        BarPatchEditor ed(barRecord(stored));
        ed.writesetting();
        EXPECT_EQ(ed.barls->currentText(), shown);
        const Record r = ed.readsetting();
        EXPECT_EQ(r.keys(), (QStringList{"barparm", "barlabelparm"}));
        Record expected = barRecord(back);
        expected.remove("errorparm");
        EXPECT_EQ(r, expected) << r.repr().toStdString();
    }
    // No hatch is the empty first entry, read back as its text ""; a width above 1 is
    // held at 1; a record without a width leaves the box as it was.
    Record r = barRecord("-", Value(), 3.0);
    BarPatchEditor ed(r);
    ed.writesetting();
    EXPECT_EQ(ed.barhatch->currentIndex(), 0);
    EXPECT_EQ(ed.readsetting().at("barparm").toRecord().at("hatch"), Value(""));
    EXPECT_EQ(ed.readsetting().at("barparm").toRecord().at("width"), Value(1.0));
    r["barparm"].record().remove("width");
    BarPatchEditor noWidth(r);
    noWidth.writesetting();
    EXPECT_EQ(noWidth.barwidth->value(), 0.8);

    Record missing = barRecord();
    missing["barlabelparm"].record().remove("padding");
    BarPatchEditor partial(missing);
    EXPECT_THROW(partial.writesetting(), KeyError);
    EXPECT_EQ(partial.barlabel->text(), "Events");
    EXPECT_EQ(partial.bltype->currentText(), "center");
}

TEST(BarPatchEditor, ANumberFormatThatFormatsNoSingleNumberIsTakenBack)
{
    // What a format makes of 5, 0.25, -5 and -0.25, as Python's % operator does, up to
    // the first number it cannot take.
    struct Case {
        const char *text;
        bool ok;
        QStringList lines;
    };
    const Case formats[] = {
        {"%g", true, {"5", "0.25", "-5", "-0.25"}},
        {"%f", true, {"5.000000", "0.250000", "-5.000000", "-0.250000"}},
        {"%d", true, {"5", "0", "-5", "0"}},
        {"%s", true, {"5", "0.25", "-5", "-0.25"}},
        {"%5s", true, {"    5", " 0.25", "   -5", "-0.25"}},
        {"%-4d|", true, {"5   |", "0   |", "-5  |", "0   |"}},
        {"%.2e", true, {"5.00e+00", "2.50e-01", "-5.00e+00", "-2.50e-01"}},
        {"%5.1f %%", true, {"  5.0 %", "  0.2 %", " -5.0 %", " -0.2 %"}},
        {"n=%i", true, {"n=5", "n=0", "n=-5", "n=0"}},
        {"", false, {}},
        {"none", false, {}},
        {"%g %g", false, {}},
        {"%x", false, {"5"}},
        {"%#x", false, {"0x5"}},
        {"%o", false, {"5"}},
        {"%c", false, {QString(QChar(5))}},
        {"%(a)s", false, {}},
        {"%*d", false, {}},
        {"%", false, {}},
        {"%%", false, {}},
    };
    for (const Case &c : formats) {
        bool all = true;
        EXPECT_EQ(formatSamples(QString::fromLatin1(c.text), &all), c.lines) << c.text;
        EXPECT_EQ(all, c.ok) << c.text;
        EXPECT_EQ(formatsOneNumber(QString::fromLatin1(c.text)), c.ok) << c.text;
    }

    // The check runs when an edit of the field ends: it writes the lines on the standard
    // output and takes an edit that is no format of one number back.
    BarPatchEditor ed(barRecord());
    ed.writesetting();
    ed.fmt->setFocus();
    ed.fmt->end(false);
    QTest::keyClicks(ed.fmt, "%g");   // "%.1f%g": two conversions
    ::testing::internal::CaptureStdout();
    QTest::keyClick(ed.fmt, Qt::Key_Return);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ed.fmt->text(), "%.1f");
    ed.fmt->selectAll();
    QTest::keyClicks(ed.fmt, "%.3g");
    ::testing::internal::CaptureStdout();
    QTest::keyClick(ed.fmt, Qt::Key_Return);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "5\n0.25\n-5\n-0.25\n");
    EXPECT_EQ(ed.readsetting().at("barlabelparm").toRecord().at("fmt"), Value("%.3g"));
}

TEST(BarPatchEditor, TheFormRowsAndTexts)
{
    BarPatchEditor ed(barRecord());
    EXPECT_EQ(ed.objectName(), "barpatchEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 384));
    EXPECT_EQ(ed.maximumSize(), QSize(450, 648));
    const std::pair<int, QWidget *> pickers[] = {{3, ed.barec}, {4, ed.barfc}, {9, ed.blfont}, {10, ed.blcolor}};
    for (const auto &[row, w] : pickers) EXPECT_EQ(ed.formLayout_2->itemAt(row, QFormLayout::FieldRole)->widget(), w) << row;
    EXPECT_EQ(ed.formLayout_2->itemAt(6, QFormLayout::FieldRole)->layout(), ed.gridLayout);
    EXPECT_EQ(ed.formLayout_2->itemAt(8, QFormLayout::FieldRole)->layout(), ed.gridLayout_4);
    EXPECT_FALSE(ed.formLayout_2->itemAt(8, QFormLayout::LabelRole));
    EXPECT_EQ(ed.verticalLayout->itemAt(1)->widget(), ed.pbt_applytoall);
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all hist");
    EXPECT_EQ(ed.fmt->text(), "%g");
    EXPECT_EQ(ed.bltype->itemText(0), "edge");
    EXPECT_EQ(ed.bltype->itemText(1), "center");
    EXPECT_EQ(ed.barhatch->count(), 21);
    EXPECT_EQ(ed.barls->count(), 5);
    EXPECT_EQ(ed.blpad->maximum(), 50.0);

    std::vector<Record> sent;
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &n, const Record &p) {
        EXPECT_EQ(n, "barpatchEditorForm");
        sent.push_back(p);
    });
    ed.writesetting();
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ed.readsetting());
}

Record histfitRecord(const Value &marker = "o", const Value &drawstyle = "steps")
{
    Record bar = barRecord().at("barparm").toRecord();
    bar.remove("width");
    return Record{{"barparm", bar},
                  {"lineparm", Record{{"linelabel", "fit"}, {"linewidth", 2.0}, {"linestyle", "-."}, {"drawstyle", drawstyle},
                                      {"linecolor", "#d62728ff"}, {"markerstyle", marker}, {"markersize", 4.0},
                                      {"markeredgewidth", 0.5}, {"markeredgecolor", "#d62728ff"},
                                      {"markerfacecolor", "#ffffffff"}, {"fillstyle", "none"}}}};
}

TEST(HistfitLineEditor, ShowsBarsAndLineAndReadsThemBack)
{
    HistfitLineEditor fresh{Record()};
    const Record f = fresh.readsetting();
    EXPECT_EQ(f.at("barparm").toRecord().at("linestyle"), Value("-"));
    EXPECT_EQ(f.at("barparm").toRecord().at("fill"), Value(false));
    EXPECT_EQ(f.at("lineparm").toRecord().at("drawstyle"), Value("default"));
    EXPECT_EQ(f.at("lineparm").toRecord().at("markerstyle"), Value("."));
    EXPECT_EQ(f.at("lineparm").toRecord().at("fillstyle"), Value("full"));
    EXPECT_EQ(f.at("barparm").toRecord().at("hatch"), Value(""));
    EXPECT_THROW(fresh.writesetting(), KeyError);
    // No hatch (null or "") selects the empty first entry, which reads back as "".
    for (const Value &none : {Value(), Value("")}) {
        Record r = histfitRecord();
        r["barparm"].record()["hatch"] = none;
        HistfitLineEditor ed(r);
        ed.barhatch->setCurrentIndex(5);
        ed.writesetting();
        EXPECT_EQ(ed.barhatch->currentIndex(), 0);
        EXPECT_EQ(ed.readsetting().at("barparm").toRecord().at("hatch"), Value(""));
    }

    const std::tuple<Value, QString> markers[] = {{1, "tickright"}, {"1", "tri_down"}, {"None", "nothing"}};
    for (const auto &[code, name] : markers) {
        Record r = histfitRecord(code);
        r.insert("extra", 1);
        HistfitLineEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.comboBox_markerstyle->currentText(), name);
        EXPECT_EQ(ed.comboBox_drawstyle->currentIndex(), 4);   // "steps", not "steps-post"
        EXPECT_TRUE(ed.readsetting().identical(histfitRecord(code))) << ed.readsetting().repr().toStdString();
    }
    Record lower = histfitRecord("none");
    HistfitLineEditor refused(lower);
    EXPECT_THROW(refused.writesetting(), ValueError);
    EXPECT_EQ(refused.barlabel->text(), "Events");   // the bars were shown first

    // The bars' line style is found by its code only: a shown name leaves the list as it
    // was (the bar editor takes the name too).
    Record named = histfitRecord();
    named["barparm"].record()["linestyle"] = "dashed";
    HistfitLineEditor byName(named);
    byName.writesetting();
    EXPECT_EQ(byName.barls->currentIndex(), 0);
    BarPatchEditor bars(barRecord("dashed"));
    bars.writesetting();
    EXPECT_EQ(bars.barls->currentIndex(), 1);

    // Widths are held at 99.99; a fill style of another case leaves its box.
    Record wide = histfitRecord();
    wide["lineparm"].record()["linewidth"] = 120.0;
    wide["lineparm"].record()["fillstyle"] = "None";
    HistfitLineEditor ed(wide);
    ed.writesetting();
    EXPECT_EQ(ed.readsetting().at("lineparm").toRecord().at("linewidth"), Value(99.99));
    EXPECT_EQ(ed.comboBox_fs->currentText(), "full");
}

TEST(HistfitLineEditor, TheFormRowsAndTexts)
{
    HistfitLineEditor ed(histfitRecord());
    EXPECT_EQ(ed.parent(), nullptr);
    EXPECT_EQ(ed.objectName(), "histfitlineEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 671));
    EXPECT_EQ(ed.maximumSize(), QSize(450, 671));
    EXPECT_EQ(ed.formLayout_2->itemAt(4, QFormLayout::FieldRole)->widget(), ed.bar->barec);
    EXPECT_EQ(ed.formLayout_2->itemAt(5, QFormLayout::FieldRole)->widget(), ed.bar->barfc);
    for (int row : {5, 10, 11})
        EXPECT_TRUE(qobject_cast<ColorLayout *>(ed.formLayout->itemAt(row, QFormLayout::FieldRole)->widget())) << row;
    EXPECT_EQ(ed.label->text(), "BarPatch     ");
    EXPECT_EQ(ed.splinesLabel_5->text(), "Marker        ");
    EXPECT_TRUE(ed.label->font().bold());
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all hist");
    EXPECT_EQ(ed.verticalLayout->itemAt(0)->widget(), ed.barwidget);
    EXPECT_EQ(ed.verticalLayout->itemAt(1)->widget(), ed.errlinewidget);

    std::vector<Record> sent;
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &n, const Record &p) {
        EXPECT_EQ(n, "histfitlineEditorForm");
        sent.push_back(p);
    });
    ed.writesetting();
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].identical(ed.readsetting()));
}

// The editor holds the record it is handed with whoever handed it: what the holder
// changes in it (the figure options' apply-to-all updates it so) is what the next
// writesetting shows, and the editor writes nothing there.
TEST(BarPatchEditor, TheRecordIsHeldWithTheCaller)
{
    auto held = std::make_shared<Record>(barRecord());
    BarPatchEditor ed(Record{});
    ed.shareSettingparm(held);
    EXPECT_EQ(ed.sharedSettingparm(), held);
    ed.writesetting();
    EXPECT_EQ(ed.blpad->value(), 3.0);
    Record label = held->at("barlabelparm").toRecord();
    label.insert("padding", 7.0);
    held->insert("barlabelparm", label);
    ed.writesetting();
    EXPECT_EQ(ed.blpad->value(), 7.0);
    EXPECT_EQ(ed.readsetting().at("barlabelparm").toRecord().at("padding"), Value(7.0));
    EXPECT_EQ(held->at("barlabelparm"), Value(label));
}

} // namespace
} // namespace velmora::figureeditwidget::test
