// The contour-set and colour-mesh editors on their forms: the buttons in the cells the
// forms leave empty, the colour maps and tick lists, the locator and formatter fields
// that follow each choice, records loaded and read back, the contour line and label
// rows of line and filled contours, the label format check, the normalisation chooser,
// and settings applied through the element's dialog, drawn, kept by the figure file and
// read back unchanged by the reopened element's editor.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/contourconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"

#include "core/errors.h"
#include "plot/colorbar.h"
#include "plot/colors.h"
#include "plot/contour.h"
#include "plot/text.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::ColourMapControls;
using figureeditwidget::ContourEditer;
using figureeditwidget::PCMEditor;

// The texts in the order the box shows them, so a comparison checks the order as well as the
// content; an empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// A colour-mapped record as the elements hold it, with the locator and formatter given.
Record colourRecord(const QString &loc = "AutoLocator", const Record &lv = {}, const QString &fmt = "ScalarFormatter",
                    const Record &fv = {})
{
    // The limits are a List and the aspect a whole number here, while the tests expect a tuple and
    // a double back from the editor that still compare equal to these. The limits 1 and 19.5 are
    // the extremes of the values that rising() makes.
    return Record{{"legend", "qcs1"}, {"cmap", Record{{"name", "viridis"}, {"lut", 64}}}, {"clim", List{1, 19.5}},
                  {"alpha", 0.8}, {"ylocator", loc}, {"ylctvalue", lv}, {"color_yt", "#ff0000ff"}, {"length_yt", 3.5},
                  {"width_yt", 0.8}, {"pad_yt", 3.5}, {"yfmt", fmt}, {"yfmtvalue", fv},
                  {"fontname_ytl", "DejaVu Sans"}, {"fontstyle_ytl", "normal"}, {"fontweight_ytl", "normal"},
                  {"fontsize_ytl", 10.0}, {"color_ytl", "#000000ff"}, {"barvis", true}, {"location", "left"},
                  {"pad", 0.05}, {"fraction", 0.1}, {"aspect", 20}, {"ylabel", "Value"}, {"blloc", "center"},
                  {"fontname_yl", "DejaVu Sans"}, {"fontstyle_yl", "italic"}, {"fontweight_yl", "bold"},
                  {"fontsize_yl", 12.0}, {"fontcolor_yl", "#0000ffff"}, {"pad_yl", 4.0},
                  {"norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 19.5}, {"vmin", 1.0}}}}}};
}

// What a line contour holds on top of the colour settings: its line and its labels. The stored
// style "--" is the one the editor's box shows as "dashed".
Record lineRecord()
{
    Record r = colourRecord();
    r.insert("clineparm", Record{{"linewidth", 1.5}, {"linestyle", "--"}});
    r.insert("clabelparm", Record{{"fmt", "%1.2f"},
                                  {"font", Record{{"family", "DejaVu Sans"}, {"style", "normal"}, {"weight", "normal"}, {"size", 10.0}}},
                                  {"color", "#000000ff"}});
    return r;
}

// A filled contour's record is a line contour's without "clineparm". The editor tells the two
// apart by their records, as both kinds are built with the same class.
Record filledRecord()
{
    Record r = lineRecord();
    r.remove("clineparm");
    return r;
}

TEST(ContourEditer, FormCellsHoldTheButtonsAndTheListsTheirChoices)
{
    ContourEditer ed{Record()};
    // The object name is also the context under which the form's texts are translated, as the
    // language test at the end uses it, so a change of the name would lose the translations.
    EXPECT_EQ(ed.objectName(), "qcsedit");
    EXPECT_EQ(ed.formLayout->rowCount(), 20);
    // The colour settings are a part of their own, ColourMapControls, shared by this editor and
    // PCMEditor. The buttons checked next are its members, but they sit in the layouts of the
    // editor's form.
    ColourMapControls &c = *ed.colourmap;
    EXPECT_EQ(ed.gridLayout_33->itemAtPosition(0, 1)->widget(), c.bartickcolor);
    EXPECT_EQ(ed.gridLayout_8->itemAtPosition(0, 1)->widget(), c.ytfont);
    EXPECT_EQ(ed.gridLayout_8->itemAtPosition(1, 1)->widget(), c.ytcolor);
    // The cells are addressed by row number, so a row put into the form above these moves them and
    // has to be followed here.
    EXPECT_EQ(ed.formLayout->itemAt(14, QFormLayout::FieldRole)->widget(), c.ylfont);
    EXPECT_EQ(ed.formLayout->itemAt(15, QFormLayout::FieldRole)->widget(), c.ylcolor);
    EXPECT_EQ(ed.formLayout->itemAt(18, QFormLayout::FieldRole)->widget(), ed.clabelfont);
    EXPECT_EQ(ed.formLayout->itemAt(19, QFormLayout::FieldRole)->widget(), ed.clcolor);
    EXPECT_EQ(c.bartickcolor->height(), 25);

    EXPECT_EQ(items(ed.barlocator), (QStringList{"AutoLocator", "MaxNLocator", "LinearLocator", "LogLocator",
                                                 "SymmetricalLogLocator", "NullLocator"}));
    EXPECT_EQ(items(ed.barformatter), ColourMapControls::formatter() + ColourMapControls::logformatter());
    // The shown texts are compared letter by letter, mixed capitals included; other tests choose
    // styles by exactly these texts.
    EXPECT_EQ(items(ed.clinestyle), (QStringList{"Solid", "dashed", "Dash_dot", "Dotted", "None"}));
    EXPECT_EQ(items(ed.barpos), (QStringList{"right", "top", "bottom", "left"}));
    EXPECT_EQ(items(ed.barlabelpos), (QStringList{"top", "center", "bottom"}));
    // Colour maps by name, case aside: a name before its longer forms.
    const QStringList maps = items(ed.comboBox_cmap);
    const qsizetype at = maps.indexOf("PuBu");
    // Without the name, indexOf() gives -1 and the lines after it would compare the wrong part of
    // the list.
    ASSERT_GE(at, 0);
    // PuBuGn stands before PuBu_r because 'G' (71) sorts before '_' (95). A sort by lower-cased
    // names would turn this round, since 'g' is 103.
    EXPECT_EQ(maps.mid(at, 4), (QStringList{"PuBu", "PuBuGn", "PuBuGn_r", "PuBu_r"}));
    EXPECT_FALSE(ed.comboBox_cmap->itemIcon(int(at)).isNull());
    // Nothing chosen yet: the dependent fields are as the form made them.
    for (QWidget *f : {static_cast<QWidget *>(ed.barlocatorNum), static_cast<QWidget *>(ed.barvmax),
                       static_cast<QWidget *>(ed.barfmt)})
        EXPECT_TRUE(f->isEnabled());
    // The box ends at 10, so a value of 12 is cut to 10 and not refused.
    ed.clinewidth->setValue(12);
    EXPECT_EQ(ed.clinewidth->value(), 10.0);
    EXPECT_EQ(ed.label_126->text(), "BarLocator:");
    EXPECT_TRUE(ed.label_126->font().bold());
    // The captions of the form are not all bold: this one is checked to show that the bold font
    // above is the caption's own.
    EXPECT_FALSE(ed.label_10->font().bold());
    EXPECT_EQ(ed.label->text(), "lg Label");
}

TEST(ColourMapControls, LocatorAndFormatterChoicesEnableTheFieldsTheyTake)
{
    PCMEditor ed{Record()};
    EXPECT_EQ(ed.objectName(), "pcmedit");
    EXPECT_EQ(ed.formLayout->rowCount(), 16);
    // One choice and the state expected after it: "loc" sets the locator box, any other name the
    // formatter box. Then come the length of the formatter list, the formatter selected in it, and
    // which of the five dependent fields can be edited.
    struct Step {
        const char *box, *choice;
        int formatters;
        const char *selected;
        bool num, base, fmt, unit, vmax;
    };
    // All steps run on one editor, so each starts from the state the step before left, and their
    // order matters. PercentFormatter keeps the number field enabled because MaxNLocator is still
    // chosen. The AutoLocator after it then takes the selection back to ScalarFormatter and
    // disables the percent field. The two logarithmic locators cut the list to 3 formatters, and
    // leaving them brings the 9 back.
    const Step steps[] = {
        {"loc", "LogLocator", 3, "LogFormatterSciNotation", true, true, false, false, false},
        {"loc", "MaxNLocator", 9, "ScalarFormatter", true, false, false, false, false},
        {"fmt", "PercentFormatter", 9, "PercentFormatter", true, false, false, false, true},
        {"loc", "AutoLocator", 9, "ScalarFormatter", false, false, false, false, false},
        {"fmt", "StrMethodFormatter", 9, "StrMethodFormatter", false, false, true, false, false},
        {"fmt", "EngFormatter", 9, "EngFormatter", false, false, false, true, false},
        {"fmt", "LogFormatterMathtext", 9, "LogFormatterMathtext", false, false, false, false, false},
        {"loc", "SymmetricalLogLocator", 3, "LogFormatterSciNotation", true, true, false, false, false},
        {"loc", "NullLocator", 9, "ScalarFormatter", false, false, false, false, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.choice);
        (QString(s.box) == "loc" ? ed.barlocator : ed.barformatter)->setCurrentText(s.choice);
        EXPECT_EQ(ed.barformatter->count(), s.formatters);
        EXPECT_EQ(ed.barformatter->currentText(), s.selected);
        EXPECT_EQ(ed.barlocatorNum->isEnabled(), s.num);
        EXPECT_EQ(ed.barlocatorBase->isEnabled(), s.base);
        EXPECT_EQ(ed.barfmt->isEnabled(), s.fmt);
        EXPECT_EQ(ed.barunit->isEnabled(), s.unit);
        EXPECT_EQ(ed.barvmax->isEnabled(), s.vmax);
    }
}

TEST(ColourMapControls, RecordsLoadTheirTickFieldsAndReadBack)
{
    // The flags say which fields can be edited after the load, in the order of the test above. lv
    // and fv are the locator and formatter values expected back, which may differ from those that
    // were loaded.
    struct Case {
        const char *what;
        Record record;
        bool num, base, fmt, unit, vmax;
        Record lv, fv;
        const char *formatter;
    };
    // Only what the chosen locator takes comes back: MaxNLocator is loaded with nbins 7 and
    // numticks 3 and returns nbins alone. A percent of 150 is cut to 100 by its box. The symmetric
    // log case names ScalarFormatter, which its short list lacks, so LogFormatterSciNotation is
    // selected and takes the locator's base 2. A log formatter on linear ticks returns base 10
    // although its record gives none.
    const Case cases[] = {
        {"max-n and percent", colourRecord("MaxNLocator", {{"nbins", 7}, {"numticks", 3}}, "PercentFormatter", {{"xmax", 50}}),
         true, false, false, false, true, {{"nbins", 7}}, {{"xmax", 50}}, "PercentFormatter"},
        {"percent above the box", colourRecord("AutoLocator", {}, "PercentFormatter", {{"xmax", 150}}), false, false,
         false, false, true, {}, {{"xmax", 100}}, "PercentFormatter"},
        {"symmetric log", colourRecord("SymmetricalLogLocator", {{"numticks", 4}, {"base", 2}}), true, true, false, false,
         false, {{"numticks", 4}, {"base", 2}}, {{"base", 2}}, "LogFormatterSciNotation"},
        {"engineering", colourRecord("LinearLocator", {{"numticks", 6}}, "EngFormatter", {{"unit", "V"}}), true, false,
         false, true, false, {{"numticks", 6}}, {{"unit", "V"}}, "EngFormatter"},
        {"method", colourRecord("AutoLocator", {}, "StrMethodFormatter", {{"fmt", "{x:.1f}"}}), false, false, true,
         false, false, {}, {{"fmt", "{x:.1f}"}}, "StrMethodFormatter"},
        {"log formatter, linear ticks", colourRecord("AutoLocator", {}, "LogFormatterExponent"), false, false, false,
         false, false, {}, {{"base", 10}}, "LogFormatterExponent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PCMEditor ed(c.record);
        // Despite its name, writesetting() writes the record into the form; readsetting() makes a
        // record from the form. The constructor alone does not load the fields, so a test that
        // builds an editor itself has to call this first.
        ed.writesetting();
        EXPECT_EQ(ed.barlocatorNum->isEnabled(), c.num);
        EXPECT_EQ(ed.barlocatorBase->isEnabled(), c.base);
        EXPECT_EQ(ed.barfmt->isEnabled(), c.fmt);
        EXPECT_EQ(ed.barunit->isEnabled(), c.unit);
        EXPECT_EQ(ed.barvmax->isEnabled(), c.vmax);
        const Record back = ed.readsetting();
        EXPECT_EQ(back.at("ylctvalue"), c.lv);
        EXPECT_EQ(back.at("yfmtvalue"), c.fv);
        EXPECT_EQ(back.at("yfmt"), c.formatter);
        // The set of keys survives the trip, so the element gets a complete record back from the
        // editor.
        EXPECT_EQ(back.keys(), c.record.keys());
        // Entries with no dependence on the locator or formatter have to come back with the values
        // they were loaded with.
        for (const char *k : {"legend", "cmap", "clim", "alpha", "color_yt", "length_yt", "fontstyle_yl", "location",
                              "blloc", "norm", "fontcolor_yl", "aspect", "pad_yl"})
            EXPECT_EQ(back.at(k), c.record.at(k)) << k;
        EXPECT_TRUE(back.at("clim").isTuple()) << "a stored list comes back as a pair";
        // The record was given the whole number 20; its box returns a double that still equals it.
        EXPECT_TRUE(back.at("aspect").isDouble());
    }
    // A category locator or formatter keeps the box's item and disables it for good.
    PCMEditor ed(colourRecord("StrCategoryLocator", {}, "StrCategoryFormatter"));
    // The locator box has no StrCategoryLocator and so stays on AutoLocator, which is what is read
    // back. The formatter is in its list and comes back under its own name.
    ed.writesetting();
    EXPECT_FALSE(ed.barlocator->isEnabled());
    EXPECT_FALSE(ed.barformatter->isEnabled());
    EXPECT_EQ(ed.readsetting().at("ylocator"), "AutoLocator");
    EXPECT_EQ(ed.readsetting().at("yfmt"), "StrCategoryFormatter");
    // An ordinary record loaded into the same editor does not enable the locator box again.
    ed.setSettingparm(colourRecord());
    ed.writesetting();
    EXPECT_FALSE(ed.barlocator->isEnabled());
    // A missing key stops the load there; values out of range come back clamped.
    Record broken = colourRecord();
    // The alpha is loaded before the tick padding, so it has reached its box when the missing key
    // throws. It reads back as 1.0, cut from 1.5, which shows that the fields loaded up to the
    // error stay loaded.
    broken.remove("pad_yt");
    broken.insert("alpha", 1.5);
    PCMEditor bad(broken);
    EXPECT_THROW(bad.writesetting(), KeyError);
    EXPECT_EQ(bad.readsetting().at("alpha"), 1.0);
}

TEST(ContourEditer, LineAndFilledRecordsShowTheirRowsAndLabels)
{
    // isVisible() is true for a widget only when its parents are shown as well, hence the shared
    // host. It is declared first so that the editors are destroyed before it; a parent destroyed
    // first would delete these local objects itself.
    QWidget host;
    ContourEditer lines(lineRecord(), &host);
    ContourEditer filled(filledRecord(), &host);
    host.show();
    // The load sets isfill from the record and shows or hides the rows that belong to one kind
    // only, so the visibility can be checked only after it.
    lines.writesetting();
    filled.writesetting();
    EXPECT_FALSE(lines.isfill);
    EXPECT_TRUE(lines.clinestyle->isVisible());
    // The label colour has a row for filled contours only, the line style a row for line contours
    // only.
    EXPECT_FALSE(lines.clcolor->isVisible());
    EXPECT_EQ(lines.clinestyle->currentText(), "dashed");
    EXPECT_TRUE(filled.isfill);
    EXPECT_FALSE(filled.clinestyle->isVisible());
    EXPECT_FALSE(filled.label_18->isVisible());
    EXPECT_TRUE(filled.clcolor->isVisible());

    Record l = lines.readsetting();
    EXPECT_EQ(l.at("clineparm"), (Record{{"linewidth", 1.5}, {"linestyle", "--"}}));
    // A line contour's labels carry no colour.
    Record labels = lineRecord().at("clabelparm").toRecord();
    // The expected labels lose their colour before the comparison, because the record read from a
    // line contour's form has no "color" entry.
    labels.remove("color");
    EXPECT_EQ(l.at("clabelparm"), labels);
    const Record f = filled.readsetting();
    EXPECT_TRUE(l.at("clim").isTuple());
    EXPECT_TRUE(f.at("clim").isTuple());
    EXPECT_FALSE(f.contains("clineparm"));
    // On filled contours the whole label record comes back, colour included.
    EXPECT_EQ(f.at("clabelparm"), filledRecord().at("clabelparm"));
    // Unticking "Exist" drops the labels; a record without labels shows "%g".
    lines.checkBox_clabelexist->setChecked(false);
    EXPECT_FALSE(lines.readsetting().contains("clabelparm"));
    Record none = lineRecord();
    // A null value under "clabelparm" stands for a contour without labels. The key is present, so
    // the load finds it, and what is read back has no such key at all.
    none.insert("clabelparm", Value());
    ContourEditer bare(none);
    bare.writesetting();
    EXPECT_EQ(bare.clabel_fmt->text(), "%g");
    EXPECT_FALSE(bare.checkBox_clabelexist->isChecked());
    EXPECT_FALSE(bare.readsetting().contains("clabelparm"));
    // A line style the box does not hold is refused.
    Record odd = lineRecord();
    // The style has to match one the box knows: unlike numbers out of range, which are cut to fit,
    // an unknown style throws.
    odd.insert("clineparm", Record{{"linewidth", 1}, {"linestyle", "wavy"}});
    ContourEditer refused(odd);
    EXPECT_THROW(refused.writesetting(), ValueError);
    // No value is no style either (not the text "None").
    odd.insert("clineparm", Record{{"linewidth", 1}, {"linestyle", Value()}});
    ContourEditer none2(odd);
    EXPECT_THROW(none2.writesetting(), ValueError);
}

TEST(ContourEditer, TheLabelFormatTakesOneNumber)
{
    // A format passes with exactly one conversion that takes any number. "%%" is a literal percent
    // sign and counts as none, so "%5.2f%%" passes and "%%" alone fails. "%*d" takes its width
    // from a second value, "%(v)d" wants a named one, and "%x" cannot take a fraction.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"%g", true},     {"%1.3f", true},  {"%d", true},   {"%.2f m", true},  {"%5.2f%%", true},
                 {"%+08.3e", true}, {"%.1f", true}, {"%x", false},   {"%c", false},  {"", false},       {"abc", false},
                 {"%%", false},    {"%d %d", false}, {"%(v)d", false}, {"%5", false},  {"{:.2f}", false},
                 {"%*d", false}};
    for (const auto &c : cases) EXPECT_EQ(ContourEditer::isNumberFormat(c.text), c.valid) << c.text;
    // A typed text that is no such format is taken back when the edit ends; the check
    // writes what the format makes of 5, 0.25, -5 and -0.25 on the standard output, up
    // to the first number it cannot take.
    ContourEditer ed(lineRecord());
    ed.writesetting();
    // The editor has to be shown for the field to get the focus and the typed keys.
    ed.show();
    ed.clabel_fmt->setFocus();
    // Everything is selected first, so that the typed keys replace the loaded format instead of
    // adding to it.
    ed.clabel_fmt->selectAll();
    QTest::keyClicks(ed.clabel_fmt, "%.1f");
    ::testing::internal::CaptureStdout();
    // Return ends the edit and so starts the check.
    QTest::keyClick(ed.clabel_fmt, Qt::Key_Return);
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3; it is rounded to the even
    // digit, hence 0.2 and not 0.3.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "5.0\n0.2\n-5.0\n-0.2\n");
    EXPECT_EQ(ed.clabel_fmt->text(), "%.1f");
    ed.clabel_fmt->selectAll();
    QTest::keyClicks(ed.clabel_fmt, "%x");
    ::testing::internal::CaptureStdout();
    QTest::keyClick(ed.clabel_fmt, Qt::Key_Return);
    // "%x" writes 5 as "5" and fails at 0.25, so one line is printed before the check stops and
    // the former text returns.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "5\n");
    EXPECT_EQ(ed.clabel_fmt->text(), "%.1f");
    // A second conversion is taken back with the typing (the line edit's undo).
    QTest::keyClicks(ed.clabel_fmt, " %x");
    QTest::keyClick(ed.clabel_fmt, Qt::Key_Return);
    EXPECT_FALSE(ed.clabel_fmt->text().contains("%x"));
    EXPECT_TRUE(ContourEditer::isNumberFormat(ed.clabel_fmt->text()));
}

// Answers the normalisation chooser once it is up: picks the kind and accepts, or cancels.
void answerChooser(const QString &kind, bool accept)
{
    // The chooser is modal, and the click that opens it does not return until it is closed. The
    // answer is therefore queued before the click and runs inside the chooser's own event loop.
    // The arguments are captured by value because this function has returned by then. Without a
    // chooser on the screen the assertion fails and ends the lambda alone, not the test.
    QTimer::singleShot(0, [kind, accept] {
        auto *d = qobject_cast<figureeditwidget::Uniformdrawnorm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->comboBox_normype->setCurrentText(kind);
        if (accept) d->accept();
        else d->reject();
    });
}

TEST(ColourMapControls, TheNormalisationChosenIsTheOneReadBack)
{
    PCMEditor ed(colourRecord());
    ed.writesetting();
    // The kind is picked before the cancel, so this also checks that a choice in the box has no
    // effect on the editor until it is accepted.
    answerChooser("LogNorm", false);
    QTest::mouseClick(ed.norm_pbt, Qt::LeftButton);
    EXPECT_EQ(ed.normlineEdit->text(), "Normalize");
    EXPECT_EQ(ed.readsetting().at("norm"), colourRecord().at("norm"));
    answerChooser("LogNorm", true);
    ::testing::internal::CaptureStdout();
    QTest::mouseClick(ed.norm_pbt, Qt::LeftButton);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // A position of 0 means that the printed text begins with this; the limits after it are left
    // unchecked.
    EXPECT_EQ(printed.rfind("{'normtype': 'LogNorm', 'value': {", 0), 0u) << printed;
    EXPECT_EQ(ed.normlineEdit->text(), "LogNorm");
    EXPECT_EQ(ed.readsetting().at("norm").toRecord().at("normtype"), "LogNorm");
}

// The normalisation shown is the very record under "norm" of the settings (the
// elements keep it shared): two reads share it, one picked in the chooser is a new
// record of the editor's own and the settings' record stays as it was.
TEST(ColourMapControls, TheNormalisationIsTheVeryRecordOfTheSettingsUntilOneIsPicked)
{
    // The two editor classes share the base ArtistEditor, which does not give access to the colour
    // controls. Each case therefore brings a function that makes its editor and one that finds the
    // controls in it.
    struct Case {
        const char *what;
        Record record;
        std::function<std::unique_ptr<figureeditwidget::ArtistEditor>(const Record &)> make;
        std::function<ColourMapControls &(figureeditwidget::ArtistEditor &)> controls;
    };
    // A cast to a reference throws on the wrong editor type, so a mismatched case shows up here
    // and not as a null pointer later.
    const auto pcm = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<PCMEditor &>(e).colourmap; };
    const auto qcs = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<ContourEditer &>(e).colourmap; };
    const Case cases[] = {
        {"colour mesh", colourRecord(), [](const Record &r) { return std::make_unique<PCMEditor>(r); }, pcm},
        {"contour lines", lineRecord(), [](const Record &r) { return std::make_unique<ContourEditer>(r); }, qcs},
        {"filled contours", filledRecord(), [](const Record &r) { return std::make_unique<ContourEditer>(r); }, qcs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record r = c.record;
        // A plain copy is kept beside the shared value, so that the last check can compare the
        // content with what it was at the start.
        const Record normParm = r.at("norm").toRecord();
        // shared() gives the record an identity that copies of the value keep. sameObject()
        // compares that identity, whereas == compares contents and would also pass for an equal
        // copy.
        const Value norm = Value::shared(normParm);
        r.insert("norm", norm);
        auto ed = c.make(r);
        ed->writesetting();
        ColourMapControls &cm = c.controls(*ed);
        EXPECT_TRUE(Value::sameObject(cm.normparm.object(), norm));
        Record first = ed->readsetting();
        const Record second = ed->readsetting();
        EXPECT_EQ(first, second);
        EXPECT_TRUE(Value::sameObject(first.at("norm"), second.at("norm")));
        EXPECT_TRUE(Value::sameObject(first.at("norm"), norm));
        // Only the normalisation is shared between two reads. The records around it are separate,
        // so a change in the first must not be seen in the second.
        first.insert("alpha", 0.1);
        EXPECT_EQ(second.at("alpha"), r.at("alpha"));

        answerChooser("LogNorm", false);
        QTest::mouseClick(cm.norm_pbt, Qt::LeftButton);
        // Equal content would not be enough: a cancel that put back a copy would break the sharing
        // with the element.
        EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), norm)) << "a cancel keeps the very record";
        answerChooser("LogNorm", true);
        QTest::mouseClick(cm.norm_pbt, Qt::LeftButton);
        const Value chosen = ed->readsetting().at("norm");
        EXPECT_EQ(chosen.toRecord().at("normtype"), Value("LogNorm"));
        // The accepted choice is a record of its own, and the next read gives that one again
        // instead of building another.
        EXPECT_FALSE(Value::sameObject(chosen, norm));
        EXPECT_TRUE(Value::sameObject(chosen, ed->readsetting().at("norm")));
        // The settings still refer to the old record, and the next line checks that its content
        // was not written over.
        EXPECT_TRUE(Value::sameObject(r.at("norm"), norm));
        EXPECT_EQ(norm, Value(normParm)) << "the settings' record is not touched";
    }
}

// A normalisation the chooser cannot show (its limits left to the data, as the engine
// takes them from a figure file) is said in a message and kept as it is: the click on
// the normalisation button ended the program.
TEST(ColourMapControls, ANormalisationTheChooserCannotShowIsSaidAndKept)
{
    const auto pcm = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<PCMEditor &>(e).colourmap; };
    const auto qcs = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<ContourEditer &>(e).colourmap; };
    // Each record lacks the limits its kind would show: vmin and vmax in the first two, halfrange
    // in the third. The message has to name such a key, which the search for "vm" or "halfrange"
    // below checks.
    const Record norms[] = {Record{{"normtype", "Normalize"}, {"value", Record{}}},
                            Record{{"normtype", "TwoSlopeNorm"}, {"value", Record{{"vcenter", 2.0}}}},
                            Record{{"normtype", "CenteredNorm"}, {"value", Record{{"vcenter", 1.0}}}}};
    for (const Record &norm : norms) {
        SCOPED_TRACE(Value(norm).repr().toStdString());
        // Makes sure of the starting point: the engine accepts the record, so the difficulty is
        // the chooser's alone.
        ASSERT_NO_THROW((void)figureeditwidget::makenorm(norm)) << "a normalisation the engine draws";
        Record mesh = colourRecord(), lines = lineRecord();
        mesh.insert("norm", norm);
        lines.insert("norm", norm);
        // An array is used because the pairs hold unique pointers, which cannot be copied out of
        // an initializer list into a vector.
        const std::pair<std::unique_ptr<figureeditwidget::ArtistEditor>, std::function<ColourMapControls &(figureeditwidget::ArtistEditor &)>> eds[] = {
            {std::make_unique<PCMEditor>(mesh), pcm}, {std::make_unique<ContourEditer>(lines), qcs}};
        for (const auto &[ed, controls] : eds) {
            ed->writesetting();
            QString said;
            // Queued before the click for the same reason as in answerChooser(). The text is
            // captured by reference, which is valid because the click returns only after the box
            // has been closed.
            QTimer::singleShot(0, [&said] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_TRUE(box);
                said = box->text();
                box->accept();
            });
            EXPECT_NO_THROW(QTest::mouseClick(controls(*ed).norm_pbt, Qt::LeftButton));
            EXPECT_TRUE(said.contains("vm") || said.contains("halfrange")) << said.toStdString();
            // Neither the record nor the name shown may change, so a later Apply hands over the
            // normalisation as it was.
            EXPECT_EQ(ed->readsetting().at("norm"), Value(norm));
            EXPECT_EQ(controls(*ed).normlineEdit->text(), norm.at("normtype").asString());
        }
    }
}

TEST(ColourMapControls, ColourLimitsTheBoxesCannotShowAreGivenBackUntilEdited)
{
    // The limit boxes show four decimals within their range: limits of currents in
    // amperes, or of many decimals, come back as they were while left as shown.
    const auto pcm = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<PCMEditor &>(e).colourmap; };
    const auto qcs = [](figureeditwidget::ArtistEditor &e) -> ColourMapControls & { return *dynamic_cast<ContourEditer &>(e).colourmap; };
    // The first pair would show as 0.0000 in both boxes, the second would lose its digits after
    // the fourth decimal, and the third lies far outside the range of the boxes.
    const std::pair<double, double> limits[] = {{1.25e-10, 5.4321e-10}, {-0.123456789, 0.987654321}, {-1e40, 1e45}};
    for (const auto &[lo, hi] : limits) {
        SCOPED_TRACE(hi);
        Record mesh = colourRecord(), lines = lineRecord();
        mesh.insert("clim", List{lo, hi});
        lines.insert("clim", List{lo, hi});
        const std::pair<std::unique_ptr<figureeditwidget::ArtistEditor>, std::function<ColourMapControls &(figureeditwidget::ArtistEditor &)>> eds[] = {
            {std::make_unique<PCMEditor>(mesh), pcm}, {std::make_unique<ContourEditer>(lines), qcs}};
        for (const auto &[ed, controls] : eds) {
            ed->writesetting();
            EXPECT_EQ(ed->readsetting().at("clim"), Value(List{lo, hi}));
            // Only the upper limit is edited: it comes back as 2.5 while the lower one keeps its
            // stored value to the last digit, so the two are followed separately.
            controls(*ed).clim_max->setValue(2.5);
            EXPECT_EQ(ed->readsetting().at("clim"), Value(List{lo, 2.5}));
        }
    }
}

// 5 x 6 values from 1 up, or from -2 up (values a log normalisation cannot map).
Matrix rising(double from = 1)
{
    // Row r and column c hold from + r * r + 0.5 * c. From 1 the values end at 1 + 16 + 2.5 =
    // 19.5; from -2 the first row passes through 0 at column 4.
    Matrix z(5, std::vector<double>(6));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) z[r][c] = from + r * r + 0.5 * c;
    return z;
}

// The window w, the axes ax0 and ax1 and the folder dir come from DistFigure; this adds the steps
// that the contour tests repeat.
struct GridEditors : DistFigure {
    // The reopened window is handed to a guard of the caller's, which has to stay alive as long as
    // elements of that window are used.
    void roundTripInto(std::unique_ptr<WindowGuard> &into) { into = std::make_unique<WindowGuard>(roundTrip(*w, dir)); }
    using Edit = std::function<void(ContourEditer &)>;
    // Applies the edit through the element's dialog; what the editor then showed.
    template <class E>
    Record applied(const std::shared_ptr<E> &el, const Edit &edit)
    {
        // Goes the way a user does, from a double click on the element to its dialog and the
        // editor inside it. An empty record is returned when no dialog opens.
        auto *d = openByDoubleClick(*w, "ax0", el->name());
        if (!d) return {};
        auto *ed = qobject_cast<ContourEditer *>(d->setwidget);
        // EXPECT with a plain return is used because the fatal ASSERT macros return nothing and so
        // do not compile in a function that returns a record.
        EXPECT_TRUE(ed);
        if (!ed) return {};
        edit(*ed);
        // Read before the click on OK, while the dialog and its editor are sure to be there still.
        const Record shown = ed->readsetting();
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        return shown;
    }
};

TEST_F(GridEditors, ContourSettingsAppliedAreDrawnSavedAndReadBack)
{
    const struct {
        const char *what;
        Edit edit;
    } cases[] = {
        {"colour map and bar",
         [](ContourEditer &e) {
             // The calls in each case change the form alone; the element hears of them when
             // applied() clicks OK.
             e.comboBox_cmap->setCurrentText("viridis");
             e.lut->setValue(12);
             e.coloralpha->setValue(0.5);
             e.barpos->setCurrentText("left");
             e.baryl->setText("Depth");
             e.barlabelpos->setCurrentText("top");
         }},
        {"ticks",
         [](ContourEditer &e) {
             e.barlocator->setCurrentText("MaxNLocator");
             e.barlocatorNum->setValue(4);
             e.barformatter->setCurrentText("StrMethodFormatter");
             e.barfmt->setText("{x:.1f}");
             e.barticklength->setValue(6);
         }},
        {"lines and labels",
         [](ContourEditer &e) {
             // Filled contours have no line row, so for them this case changes only the label
             // format.
             if (!e.isfill) {
                 e.clinewidth->setValue(2.5);
                 e.clinestyle->setCurrentText("Dotted");
             }
             e.clabel_fmt->setText("%.1f");
         }},
        {"no labels", [](ContourEditer &e) { e.checkBox_clabelexist->setChecked(false); }},
        // The list's last line style, which the element once refused.
        {"line style None",
         [](ContourEditer &e) {
             // For filled contours nothing is edited here, and the case becomes an OK without
             // change.
             if (!e.isfill) e.clinestyle->setCurrentText("None");
         }},
    };
    // The elements stay in ax0 from case to case, so each gets a name of its own, qcs1 to qcs10
    // for five cases in two kinds.
    int n = 0;
    for (bool fill : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fill ? ", filled" : ", lines"));
            const QString name = QStringLiteral("qcs%1").arg(++n);
            std::shared_ptr<VlmContour> el = fill ? std::make_shared<VlmContourShade>(name, rising(), ax0)
                                                  : std::make_shared<VlmContour>(name, rising(), ax0);
            el->create();
            w->addartist(ax0, el);
            const Record shown = applied(el, c.edit);
            // The element has to hold exactly what the editor showed, with nothing added, dropped
            // or rounded on the way.
            EXPECT_EQ(el->plotparm(), shown);
            // The drawing has to follow the record both ways: labels are drawn if the record has
            // them and absent if it does not.
            EXPECT_EQ(el->labels().empty(), !shown.contains("clabelparm"));
            // Declared outside the call because it keeps the reopened window, and with it the
            // element, alive for the checks below.
            std::unique_ptr<WindowGuard> back;
            auto again = reopened<VlmContour>(back, name);
            ASSERT_TRUE(again);
            auto *d2 = openByDoubleClick(**back, "ax0", name);
            ASSERT_TRUE(d2);
            // The dialog has loaded the editor already, so it can be read at once without
            // writesetting().
            const Record reread = qobject_cast<ContourEditer *>(d2->setwidget)->readsetting();
            EXPECT_EQ(reread, shown);
            // The editor's normalisation is the reopened element's very record.
            EXPECT_TRUE(Value::sameObject(reread.at("norm"), again->plotparm().at("norm")));
            d2->reject();
        }
}

// An Apply of the settings dialog as it opens changes nothing one sees: the labels of
// contour lines keep their colour (the editor names none for them) and the colour bar
// keeps its ticks at the level boundaries; the figure reopens so too. Labels taken off
// and ticked on again take their lines' colours on contour lines.
TEST_F(GridEditors, AnApplyKeepsTheLabelColoursAndTheBarTicksAtTheLevels)
{
    // The colours as drawn, with their opacity, and not those of the record: these are what an
    // Apply must not change.
    const auto colours = [](const VlmContour &el) {
        QStringList out;
        for (const plot::Text *t : el.labels()) out << plot::to_hex(t->get_color(), true);
        return out;
    };
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "filled" : "lines");
        const QString name = fill ? QStringLiteral("qcsf") : QStringLiteral("qcsl");
        std::shared_ptr<VlmContour> el = fill ? std::make_shared<VlmContourShade>(name, rising(), ax0)
                                              : std::make_shared<VlmContour>(name, rising(), ax0);
        el->create();
        w->addartist(ax0, el);
        // Without labels the colour comparisons below would compare empty lists and prove nothing.
        ASSERT_FALSE(el->labels().empty());
        const QStringList black(int(el->labels().size()), QStringLiteral("#000000ff"));
        EXPECT_EQ(colours(*el), black);
        const std::vector<double> ticks = el->colorbar()->get_ticks();
        const std::vector<double> levels = el->contourset()->levels();
        // The ticks need not cover the levels, but each has to lie exactly on one.
        for (double t : ticks) EXPECT_NE(std::find(levels.begin(), levels.end(), t), levels.end()) << t;

        auto *d = openByDoubleClick(*w, "ax0", name);
        ASSERT_TRUE(d);
        // Applied twice, as the second Apply starts from the record the first one left; a loss
        // that shows only then is caught too.
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        EXPECT_EQ(colours(*el), black);
        EXPECT_EQ(el->colorbar()->get_ticks(), ticks);
        d->reject();

        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmContour>(back, name);
        ASSERT_TRUE(again);
        EXPECT_EQ(colours(*again), black);
        EXPECT_EQ(again->colorbar()->get_ticks(), ticks);

        // Two separate dialogs are used, so the record really passes through the state without
        // labels before they are asked for again.
        applied(el, [](ContourEditer &e) { e.checkBox_clabelexist->setChecked(false); });
        applied(el, [](ContourEditer &e) { e.checkBox_clabelexist->setChecked(true); });
        ASSERT_FALSE(el->labels().empty());
        // The editor names no colour for the labels of lines, so new ones cannot be black
        // throughout. Filled contours have a row for the label colour, and nothing is asserted
        // about them here.
        if (!fill) {
            EXPECT_NE(colours(*el), black);
        }
    }
}

// Labels taken off, then ticked on again: they are drawn, kept and shown again in the
// font the editor's font row showed, for line and filled contours.
TEST_F(GridEditors, LabelsTickedOnTakeTheFontTheEditorShows)
{
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "filled" : "lines");
        const QString name = fill ? QStringLiteral("qcsf") : QStringLiteral("qcsl");
        std::shared_ptr<VlmContour> el = fill ? std::make_shared<VlmContourShade>(name, rising(), ax0)
                                              : std::make_shared<VlmContour>(name, rising(), ax0);
        el->create();
        w->addartist(ax0, el);
        // A real click is made because it also emits the box's clicked signal; setChecked() emits
        // only the signals for the changed state.
        applied(el, [](ContourEditer &e) { QTest::mouseClick(e.checkBox_clabelexist, Qt::LeftButton); });
        ASSERT_TRUE(el->labels().empty());
        // Filled inside the edit below: applied() returns just the settings record, and the editor
        // should not be used after its dialog has been accepted.
        Record font;
        QString row;
        applied(el, [&](ContourEditer &e) {
            EXPECT_FALSE(e.checkBox_clabelexist->isChecked());
            QTest::mouseClick(e.checkBox_clabelexist, Qt::LeftButton);
            font = e.clabelfont->font();
            row = e.clabelfont->lineedit->text();
        });
        ASSERT_FALSE(el->labels().empty());
        // Family, style, weight and size, the four that are compared with the drawn labels one by
        // one below.
        EXPECT_EQ(font.size(), 4u);
        EXPECT_EQ(el->plotparm().at("clabelparm").toRecord().at("font"), font);
        for (const plot::Text *t : el->labels()) {
            EXPECT_EQ(t->get_fontname(), font.at("family").asString());
            EXPECT_EQ(t->get_fontstyle(), font.at("style").asString());
            EXPECT_EQ(t->get_fontweight(), font.at("weight"));
            EXPECT_EQ(t->get_fontsize(), font.at("size").toDouble());
        }
        // The next opening of the editor shows the same font.
        applied(el, [&](ContourEditer &e) { EXPECT_EQ(e.clabelfont->lineedit->text(), row); });
    }
}

TEST_F(GridEditors, ALogNormalisationOfValuesReachingZeroIsRefusedAndSaysWhy)
{
    // Values from -2 up cross 0, where a logarithm has no value.
    auto el = std::make_shared<VlmContour>(QStringLiteral("qcs1"), rising(-2), ax0);
    el->create();
    w->addartist(ax0, el);
    const Record held = el->plotparm();
    // The pointer is kept to show that the refusal comes before the old drawing is given up: the
    // element must still hold this very contour set.
    plot::ContourSet *before = el->contourset();
    LogLines log;
    answerChooser("LogNorm", true);
    applied(el, [](ContourEditer &e) { QTest::mouseClick(e.norm_pbt, Qt::LeftButton); });
    EXPECT_TRUE(log.contains("A logarithmic normalisation needs values above 0"));
    EXPECT_EQ(el->plotparm(), held);
    EXPECT_EQ(el->contourset(), before);
}

// Texts the contour and its colour bar only lay out when drawn: math text the parser
// cannot read in the label format or in a tick label format or unit is refused by name
// when applied, the record and the drawing stay, and the figure draws on (taken, every
// later drawing of the figure failed and the window went blank).
TEST_F(GridEditors, LabelAndTickChoicesThatCannotBeDrawnAreRefused)
{
    // The message text has a default, so the four cases of math text leave it out and only the
    // last one gives its own.
    const struct {
        const char *what;
        Edit edit;
        const char *said = "cannot be drawn";
    } cases[] = {
        {"label format as typed",
         [](ContourEditer &e) {
             // Typed by keys and left with Tab, so the field's own check runs first; the text
             // holds no number conversion, yet a message still has to come from the Apply.
             e.checkBox_clabelexist->setChecked(true);
             e.clabel_fmt->setFocus();
             e.clabel_fmt->selectAll();
             QTest::keyClicks(e.clabel_fmt, "$x^$");
             QTest::keyClick(e.clabel_fmt, Qt::Key_Tab);
         }},
        {"label format with a number",
         [](ContourEditer &e) {
             e.checkBox_clabelexist->setChecked(true);
             // setText() does not count as the end of an edit, so the field's check is passed by.
             // The text has a proper number conversion and can be refused only for its math text.
             e.clabel_fmt->setText("$%g^$");
         }},
        {"tick label format",
         [](ContourEditer &e) {
             e.barformatter->setCurrentText("StrMethodFormatter");
             e.barfmt->setText("${x}^$");
         }},
        {"tick label unit",
         [](ContourEditer &e) {
             e.barformatter->setCurrentText("EngFormatter");
             e.barunit->setText("$x^$");
         }},
        // offered by the list, with no categories to label on a colour bar
        {"tick categories", [](ContourEditer &e) { e.barformatter->setCurrentText("StrCategoryFormatter"); }, "a colour bar has none"},
    };
    for (const bool fill : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fill ? " filled" : " lines"));
            // The name is made of the kind and the position of the case in the table: qc1_3 is
            // filled contours with the fourth case.
            const QString name = QStringLiteral("qc%1_%2").arg(fill).arg(&c - cases);
            std::shared_ptr<VlmContour> el = fill ? std::make_shared<VlmContourShade>(name, rising(), ax0)
                                                  : std::make_shared<VlmContour>(name, rising(), ax0);
            el->create();
            w->addartist(ax0, el);
            const Record held = el->plotparm();
            auto *d = openByDoubleClick(*w, "ax0", name);
            ASSERT_TRUE(d);
            auto *ed = qobject_cast<ContourEditer *>(d->setwidget);
            ASSERT_TRUE(ed);
            c.edit(*ed);
            // Apply leaves the dialog open, so the refusal can be looked for among its children
            // and the dialog closed at the end.
            QTest::mouseClick(d->bt_apply, Qt::LeftButton);
            QString said;
            // The click has returned while the message is still open, so it is found among the
            // dialog's children here and not answered by a timer as in the tests above. Boxes that
            // are no longer visible are passed over.
            for (QMessageBox *b : d->findChildren<QMessageBox *>())
                if (b->isVisible()) {
                    said = b->text();
                    b->close();
                }
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
            EXPECT_EQ(el->plotparm(), held);
            // The texts are laid out only when the figure is drawn, so a bad one that had been
            // taken over would first show as an error here.
            EXPECT_NO_THROW(w->fig()->render_image());
            d->reject();
            // Each case takes its element away again, so the next one starts with only its own in
            // the axes.
            w->deleteartist("ax0", name);
        }
}

// The figure options hand every page over at once: a record the drawing refuses is said
// with the name of the element that refused it and the drawing's reason, and nothing
// changes (the reason alone, "minvalue must be less than or equal to maxvalue", did not
// tell which of the figure's elements it came from).
TEST_F(GridEditors, ARecordTheFigureOptionsHandOverAndTheDrawingRefusesNamesTheElement)
{
    const struct {
        const char *what;
        std::function<void(ContourEditer &)> edit;
        const char *said;
    } cases[] = {
        {"colour limits the wrong way round",
         [](ContourEditer &e) {
             // The lower limit 5 lies above the upper one, -5; both boxes accept their value, and
             // the pair is refused only when it is applied.
             e.colourmap->clim_min->setValue(5);
             e.colourmap->clim_max->setValue(-5);
         },
         "minvalue must be less than or equal to maxvalue"},
        {"a locator the bar cannot use", [](ContourEditer &e) { e.barlocator->setCurrentText("SymmetricalLogLocator"); },
         "linthresh"},
    };
    // The two kinds sit in different axes of one figure, so the dialog has a page for each and
    // hands both over at the same OK.
    std::shared_ptr<VlmContour> lines = std::make_shared<VlmContour>(QStringLiteral("qcs1"), rising(), ax0);
    std::shared_ptr<VlmContour> filled = std::make_shared<VlmContourShade>(QStringLiteral("qcs2"), rising(), ax1);
    for (const auto &[el, ax] : {std::pair{lines, ax0}, std::pair{filled, ax1}}) {
        el->create();
        w->addartist(ax, el);
    }
    for (const QString name : {"qcs1", "qcs2"})
        for (const auto &c : cases) {
            SCOPED_TRACE(name.toStdString() + ": " + c.what);
            // Both records are kept: the element that was not edited must stay as it was as well.
            const Record held[] = {lines->plotparm(), filled->plotparm()};
            figureeditwidget::FigureParamEditer d(&*w);
            d.show();
            auto *e = qobject_cast<ContourEditer *>(d.artistEditor(name));
            ASSERT_TRUE(e);
            c.edit(*e);
            QTest::mouseClick(d.bt_ok, Qt::LeftButton);
            QString said;
            for (QMessageBox *b : d.findChildren<QMessageBox *>())
                if (b->isVisible()) {
                    said = b->text();
                    b->close();
                }
            EXPECT_TRUE(said.contains(name)) << said.toStdString();
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
            // A refused OK leaves the dialog open, so what was entered is not lost.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(lines->plotparm(), held[0]);
            EXPECT_EQ(filled->plotparm(), held[1]);
            d.reject();
        }
}

TEST_F(GridEditors, TheColourMeshOpensItsEditorAndKeepsWhatItApplies)
{
    // create() gets its starting parameters from this function, so it is set before the element is
    // created. It belongs to the class and not to the element; it is cleared afterwards so that
    // the answer does not reach later tests.
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    // Three columns of three values, with a letter and a name for each column and a number for
    // each row. The heat map further down is made from the same sheet.
    MeshSheet sheet;
    sheet.columns = {{0, 10, 20}, {1, 5, 6}, {2, 7, 3}};
    sheet.letters = QStringList{"A", "B", "C"};
    sheet.names = QStringList{"t", "p1", "p2"};
    sheet.rows.values = {0, 1, 2};
    auto mesh = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet, ax0);
    mesh->create();
    VlmColormesh::askInitparm() = nullptr;
    w->addartist(ax0, mesh);
    // The image and the heat map open the same editor on the same record.
    auto image = std::make_shared<VlmImshow>(QStringLiteral("image1"), rising(), ax0, Record(), std::nullopt);
    image->create();
    w->addartist(ax0, image);
    VlmHeatmap::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", true}, {"fmt", ".2g"}});
    };
    auto heat = std::make_shared<VlmHeatmap>(QStringLiteral("qm1"), sheet, ax0);
    heat->create();
    VlmHeatmap::askInitparm() = nullptr;
    w->addartist(ax0, heat);
    for (const QString name : {"mesh1", "image1", "qm1"}) {
        SCOPED_TRACE(name.toStdString());
        auto el = std::dynamic_pointer_cast<VlmDataArtist>(w->element("ax0", name));
        auto *d = openByDoubleClick(*w, "ax0", name);
        // Both pointers are needed below: the dialog for its editor, the element for the record it
        // holds.
        ASSERT_TRUE(d && el);
        auto *ed = qobject_cast<PCMEditor *>(d->setwidget);
        ASSERT_TRUE(ed);
        // The normalisation shown is the element's very record.
        EXPECT_TRUE(Value::sameObject(ed->colourmap->normparm.object(), el->plotparm().at("norm")));
        EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), el->plotparm().at("norm")));
        ed->comboBox_cmap->setCurrentText("gray");
        // The locator is chosen first because the choice enables the number field and fills the
        // formatter list again.
        ed->barlocator->setCurrentText("LinearLocator");
        ed->barlocatorNum->setValue(3);
        ed->barvis->setChecked(false);
        const Record shown = ed->readsetting();
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        EXPECT_EQ(el->plotparm(), shown);
        std::unique_ptr<WindowGuard> back;
        // The whole figure is saved and opened again for each name, so the later rounds also carry
        // the changes applied to the elements before.
        roundTripInto(back);
        auto *d2 = openByDoubleClick(**back, "ax0", name);
        ASSERT_TRUE(d2);
        const Record reread = qobject_cast<PCMEditor *>(d2->setwidget)->readsetting();
        EXPECT_EQ(reread, shown);
        // After reopening, editor and element share a normalisation record again, this time one
        // that belongs to the reopened element.
        EXPECT_TRUE(Value::sameObject(reread.at("norm"), (*back)->element("ax0", name)->plotparm().at("norm")));
        d2->reject();
    }
    // Switching "barvis" off has to remove the bar itself, not just store the setting.
    EXPECT_FALSE(mesh->colorbar());
}


// What a contour set is drawn in: its normalisation's limits and the colour of each level.
struct Colours {
    // NaN stands for a limit that is not there. As NaN differs from itself, two states without
    // limits do not compare equal, so a lost contour set fails the comparisons below instead of
    // passing them.
    double vmin, vmax;
    std::vector<plot::Rgba> levels;
    // Limits and colours are compared exactly, without tolerance: the same record has to give the
    // same drawing to the last bit.
    bool operator==(const Colours &) const = default;
    // googletest finds this function by the type of its argument and uses it to print the values
    // of a failed comparison.
    friend void PrintTo(const Colours &c, std::ostream *os)
    {
        *os << "limits " << c.vmin << " to " << c.vmax;
        if (!c.levels.empty())
            *os << ", lowest level " << plot::to_hex(c.levels.front(), true).toStdString() << ", highest "
                << plot::to_hex(c.levels.back(), true).toStdString();
    }
};

Colours coloursOf(VlmContour &el)
{
    // The set is fetched anew at each call, since applying a record may have replaced it.
    plot::ContourSet *cs = el.contourset();
    if (!cs) return {NaN, NaN, {}};
    return {cs->get_norm().vmin().value_or(NaN), cs->get_norm().vmax().value_or(NaN), cs->tcolors()};
}

// matplotlib 3.6 colours a first drawing over its levels' range (1 to 8 for values 1 to
// 7.5), while the record keeps the values' extremes as its limits. The record applied
// as it stands (a figure read back, a copy, an OK or Apply without change) draws in the
// colours of the first drawing; limits the user sets are drawn as set.
TEST_F(GridEditors, ContoursKeepTheColoursOfTheirFirstDrawing)
{
    Matrix rising(4, std::vector<double>(5));
    // Twenty values in equal steps from 1 to 1 + 6.5 * 19 / 19 = 7.5, laid out row by row. The
    // local matrix hides the function rising() in this test.
    for (int i = 0; i < 20; ++i) rising[i / 5][i % 5] = 1 + 6.5 * i / 19;
    const Matrix constant(4, std::vector<double>(5, 3.0));
    const struct {
        const char *what;
        bool filled;
        Matrix z;
        // These differ from the limits drawn: levels at 1, 2 .. 8 cover values that end at 7.5.
        // Lines take a colour for each of the 8 levels, filled contours one for each of the 7
        // bands between them.
        double lo, hi;   // the record's limits: the values' extremes
        // What matplotlib 3.6's contour/contourf draw: the limits and the levels' colours.
        std::optional<std::pair<double, double>> drawn;
        QStringList colours;
    } cases[] = {
        {"lines", false, rising, 1, 7.5, std::pair(1.0, 8.0),
         {"#000080ff", "#0010ffff", "#00a4ffff", "#40ffb7ff", "#b7ff40ff", "#ffb900ff", "#ff3000ff", "#800000ff"}},
        {"filled", true, rising, 1, 7.5, std::pair(1.0, 8.0),
         {"#0000d1ff", "#0058ffff", "#06ecf1ff", "#7dff7aff", "#f1fc06ff", "#ff7300ff", "#d10000ff"}},
        {"filled, one value", true, constant, 3, 3, std::nullopt, {"#0080ffff", "#ff9400ff"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<VlmContour> el = c.filled ? std::make_shared<VlmContourShade>(QStringLiteral("qscf1"), c.z, ax0)
                                                  : std::make_shared<VlmContour>(QStringLiteral("qcs1"), c.z, ax0);
        el->create();
        w->addartist(ax0, el);
        const Colours first = coloursOf(*el);
        // The single-valued field has no expected pair; for it the lower limit just has to lie
        // below the upper one.
        if (c.drawn) {
            EXPECT_EQ(first.vmin, c.drawn->first);
            EXPECT_EQ(first.vmax, c.drawn->second);
        } else {
            EXPECT_LT(first.vmin, first.vmax);   // one value is widened by a hair
        }
        QStringList colours;
        for (const plot::Rgba &rgba : first.levels) colours << plot::to_hex(rgba, true);
        EXPECT_EQ(colours, c.colours);
        const Record norm{{"normtype", "Normalize"}, {"value", Record{{"vmax", c.hi}, {"vmin", c.lo}}}};
        // The record keeps 1 to 7.5 although the drawing runs from 1 to 8. This difference is what
        // the steps below could lose, since applying the record literally would draw over 1 to
        // 7.5.
        EXPECT_EQ(el->plotparm().at("norm"), norm);

        EXPECT_TRUE(el->parmsetter(el->plotparm()));
        EXPECT_EQ(coloursOf(*el), first) << "the record applied again";
        // Apply comes first and its dialog is closed by hand; OK closes its own. Both have to
        // leave the first colours in place.
        for (const bool ok : {false, true}) {
            auto *d = openByDoubleClick(*w, "ax0", el->name());
            ASSERT_TRUE(d);
            QTest::mouseClick(ok ? d->bt_ok : d->bt_apply, Qt::LeftButton);
            if (!ok) d->reject();
            EXPECT_EQ(coloursOf(*el), first) << (ok ? "OK" : "Apply") << " without change";
        }
        // The copy goes to the other axes and is removed after the check, so that it is not saved
        // with the figure below.
        auto copy = std::dynamic_pointer_cast<VlmContour>(el->copy(ax1));
        ASSERT_TRUE(copy);
        EXPECT_EQ(coloursOf(*copy), first) << "copied";
        copy->remove();
        {
            std::unique_ptr<WindowGuard> back;
            auto again = reopened<VlmContour>(back, el->name());
            ASSERT_TRUE(again);
            EXPECT_EQ(coloursOf(*again), first) << "reopened";
            EXPECT_EQ(again->plotparm().at("norm"), norm);
        }
        // Limits of the user's own are drawn as set, also when read back.
        Record p = el->plotparm();
        // Two above and one below the values' extremes, 0 to 9.5 for the rising field and 2 to 5
        // for the constant one. They differ from the extremes, so they must be used as they are.
        p.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", c.hi + 2}, {"vmin", c.lo - 1}}}});
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_EQ(coloursOf(*el).vmin, c.lo - 1);
        EXPECT_EQ(coloursOf(*el).vmax, c.hi + 2);
        {
            std::unique_ptr<WindowGuard> back;
            auto again = reopened<VlmContour>(back, el->name());
            ASSERT_TRUE(again);
            EXPECT_EQ(coloursOf(*again), coloursOf(*el)) << "reopened with the user's limits";
        }
        // The second and third case both name their element qscf1, so the old one has to go before
        // the next is added.
        w->deleteartist(QStringLiteral("ax0"), el->name());
    }
}
} // namespace
// The contour editor's load chooses the stored formatter from the formatters of the
// stored locator also when that locator was shown already; the colour-mesh editor
// refills the list only on a change of locator and keeps the formatter shown.
TEST(ColourMapControls, ALoadOverTheSameLocatorRefillsTheFormattersOnlyInTheContourEditor)
{
    // first and second are loaded one after the other into the same editor; shown is the formatter
    // expected after the second.
    struct Case {
        const char *what;
        std::function<std::unique_ptr<figureeditwidget::ArtistEditor>(const Record &)> make;
        Record first, second;
        std::function<QComboBox *(figureeditwidget::ArtistEditor &)> formatters;
        const char *shown;
    };
    // Both records use LogLocator with equal values and differ only in the formatter, so the
    // second load brings no change of locator.
    const auto log = [](const Record &base, const char *fmt) {
        Record r = base;
        r.insert("ylocator", "LogLocator");
        r.insert("ylctvalue", Record{{"numticks", 4}, {"base", 10}});
        r.insert("yfmt", fmt);
        return r;
    };
    // ScalarFormatter is not among the three formatters of a logarithmic locator. The contour
    // editor, which fills its list again, therefore ends on LogFormatterSciNotation; the
    // colour-mesh editor stays on the LogFormatterExponent of the first load.
    const Case cases[] = {
        {"contour", [](const Record &r) { return std::make_unique<ContourEditer>(r); }, log(lineRecord(), "LogFormatterExponent"),
         log(lineRecord(), "ScalarFormatter"), [](figureeditwidget::ArtistEditor &e) { return dynamic_cast<ContourEditer &>(e).barformatter; },
         "LogFormatterSciNotation"},
        {"colour mesh", [](const Record &r) { return std::make_unique<PCMEditor>(r); }, log(colourRecord(), "LogFormatterExponent"),
         log(colourRecord(), "ScalarFormatter"), [](figureeditwidget::ArtistEditor &e) { return dynamic_cast<PCMEditor &>(e).barformatter; },
         "LogFormatterExponent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto ed = c.make(c.first);
        ed->writesetting();
        EXPECT_EQ(c.formatters(*ed)->currentText(), "LogFormatterExponent");
        // setSettingparm() puts in the new record, and the load that follows brings it into the
        // form.
        ed->setSettingparm(c.second);
        ed->writesetting();
        EXPECT_EQ(c.formatters(*ed)->count(), 3);
        EXPECT_EQ(c.formatters(*ed)->currentText(), c.shown);
    }
}

// An open editor shows its form and lists in the language switched to, and keeps what
// it shows: the choices (read by position), the typed texts.
TEST(ColourMapControls, AnOpenEditorFollowsASwitchOfTheLanguage)
{
    ContourEditer qcs(lineRecord());
    qcs.writesetting();
    PCMEditor pcm(colourRecord());
    pcm.writesetting();
    // Entered after the load, which would have written the record's own texts over them.
    pcm.baryl->setText("typed");
    qcs.clabel_fmt->setText("%.3f");
    // A place in a form, how to read its present text, and the context and source text under which
    // the translation is looked up.
    struct Text {
        const char *what;
        std::function<QString()> shown;
        const char *context, *source;
    };
    const std::vector<Text> texts{
        {"contour caption", [&] { return qcs.label->text(); }, "qcsedit", "lg Label"},
        {"contour bar place", [&] { return qcs.barpos->currentText(); }, "qcsedit", "left"},
        {"contour line style", [&] { return qcs.clinestyle->currentText(); }, "LineOptions", "dashed"},
        {"mesh caption", [&] { return pcm.label_14->text(); }, "pcmedit", "Color Alpha"},
        {"mesh bar place", [&] { return pcm.barpos->itemText(0); }, "pcmedit", "right"},
    };
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    // Taken after the texts were typed, so they are part of what has to survive the switch.
    const Record qcsBefore = qcs.readsetting(), pcmBefore = pcm.readsetting();
    // The first round installs the translator, the second, with a null pointer, removes it, so the
    // way back to the source texts is tested too.
    for (QTranslator *tr : {&chinese, static_cast<QTranslator *>(nullptr)}) {
        if (tr) QCoreApplication::installTranslator(tr);
        else QCoreApplication::removeTranslator(&chinese);
        // The change of language reaches the widgets as events. The second call delivers what
        // handling the first ones may have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (const Text &t : texts) {
            const QString want = tr ? tr->translate(t.context, t.source) : QString::fromLatin1(t.source);
            // translate() gives an empty text for an unknown source, so a missing translation is
            // reported as such.
            EXPECT_FALSE(want.isEmpty()) << t.what;
            EXPECT_EQ(t.shown(), want) << t.what;
        }
        // The lists now show other texts, yet the records have to be the same: a bar place shown
        // in Chinese is still stored as "left".
        EXPECT_EQ(qcs.readsetting(), qcsBefore);
        EXPECT_EQ(pcm.readsetting(), pcmBefore);
        EXPECT_EQ(pcm.baryl->text(), "typed");
        EXPECT_EQ(qcs.clabel_fmt->text(), "%.3f");
    }
}

} // namespace velmora::vlmfig::test
