// The scatter, ellipse and labelled-scatter editors on their forms: rows, texts and
// sizes; records shown and read back with their codes; refused values; the dialog of
// a drawn element applying a table of settings that the figure file keeps and the
// reopened element's editor reads back unchanged.
#include "builderfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/ellipseconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterhstgconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"

#include "velmora/lang/lang_resources.h"

#include "core/errors.h"
#include "plot/lines.h"
#include "plot/patches.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::ArtistEditor;
using figureeditwidget::ColorLayout;
using figureeditwidget::EllipseEditor;
using figureeditwidget::ScatterEditor;
using figureeditwidget::ScatterLabelEditor;

// The seven keys stand in the order readsetting gives them, which the ellipse test compares as a
// list. The marker is a Value and not a string because a marker code may be text such as "o" or an
// integer such as 5.
Record scatterRecord(const Value &marker = "o")
{
    return Record{{"linelabel", "points"},     {"markerstyle", marker},          {"markersize", 7.5},
                  {"markeredgewidth", 1.25},   {"markeredgecolor", "#ff0000ff"}, {"markerfacecolor", "#00ff0080"},
                  {"fillstyle", "left"}};
}

// The marker keys come first, then four for the outline and fill. That makes 11 keys, or 12 with
// nstd, and the caller chooses whether nstd is there, so both record shapes an EllipseEditor must
// handle can be built.
Record ellipseRecord(bool withNstd)
{
    Record r = scatterRecord();
    r.insert("linewidth", 2.0);
    r.insert("linestyle", "-.");
    r.insert("fc", "#0000ff40");
    r.insert("ec", "#123456ff");
    if (withNstd) r.insert("nstd", 2.5);
    return r;
}

// The label-role widget of a form row, and whether its field cell is empty.
QWidget *labelOf(QFormLayout *f, int row)
{
    QLayoutItem *it = f->itemAt(row, QFormLayout::LabelRole);
    // Null means either an empty label cell or one holding something other than a widget, so
    // callers must check before using the result.
    return it ? it->widget() : nullptr;
}
bool fieldEmpty(QFormLayout *f, int row) { return !f->itemAt(row, QFormLayout::FieldRole); }

TEST(ScatterEditor, TheFormRowsTextsAndSizes)
{
    ScatterEditor ed(scatterRecord());
    EXPECT_EQ(ed.objectName(), "ScatterEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 320));
    EXPECT_EQ(ed.minimumWidth(), 400);
    EXPECT_EQ(ed.maximumSize(), QSize(450, 469));
    // Rows 0 to 7 are captioned and row 8 holds the button across both columns, hence nine rows
    // for eight captions.
    ASSERT_EQ(ed.formLayout->rowCount(), 9);
    const QStringList captions{"Label", "Marker", "style", "size", "edgewidth", "edgecolor", "facecolor", "fillstyle"};
    for (int row = 0; row < 8; ++row) {
        auto *label = qobject_cast<QLabel *>(labelOf(ed.formLayout, row));
        // The cast gives null for an empty cell or a widget that is no QLabel, so the test must
        // stop here before label is used.
        ASSERT_TRUE(label) << row;
        EXPECT_EQ(label->text(), captions[row]);
        // Only row 1, the "Marker" heading, is bold. It heads the rows below it and so has no
        // field of its own.
        EXPECT_EQ(label->font().bold(), row == 1) << row;
    }
    EXPECT_TRUE(fieldEmpty(ed.formLayout, 1));
    EXPECT_EQ(ed.formLayout->itemAt(5, QFormLayout::FieldRole)->widget(), ed.eccolor);
    EXPECT_EQ(ed.formLayout->itemAt(6, QFormLayout::FieldRole)->widget(), ed.fccolor);
    EXPECT_EQ(ed.formLayout->itemAt(8, QFormLayout::SpanningRole)->widget(), ed.pbt_applytoall);
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all scatter");
    EXPECT_EQ(ed.comboBox_markerstyle->count(), 38);
    EXPECT_EQ(ed.comboBox_fs->count(), 6);
    EXPECT_EQ(ed.markersize->maximumHeight(), 25);
}

TEST(ScatterEditor, ShowsARecordReadsItBackAndStopsAtARefusedMarker)
{
    // Stored marker code -> name shown; the code comes back of the same kind.
    const std::pair<Value, QString> markers[] = {{"o", "circle"}, {5, "caretright"}, {"8", "octagon"}, {8, "caretleftbase"},
                                                 {"None", "nothing"}};
    // The integer 8 and the text "8" are different markers, caretleftbase and octagon, so a read
    // that turned one kind into the other would change the drawn marker.
    for (const auto &[code, name] : markers) {
        SCOPED_TRACE(name.toStdString());
        Record r = scatterRecord(code);
        // A key the form has no control for is dropped: the record read back equals the one
        // without "color".
        r.insert("color", "extra");
        ScatterEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.comboBox_markerstyle->currentText(), name);
        EXPECT_TRUE(ed.readsetting().identical(scatterRecord(code))) << ed.readsetting().repr().toStdString();
    }

    ScatterEditor ed(scatterRecord());
    // A good record is shown first, so that the checks after the refused one can tell which
    // controls were reached: the size shown is 7.5 before the failed call.
    ed.writesetting();
    // Marker names are case-sensitive: "None" is a known code, shown as "nothing", while "none" is
    // refused.
    Record bad = scatterRecord("none");
    bad.insert("linelabel", "renamed");
    bad.insert("markersize", 3.0);
    ed.setSettingparm(bad);
    // The record is shown control by control with no rollback. The label is set before the marker
    // is looked up and the size after it, so the throw leaves the new "renamed" beside the old 7.5
    // instead of 3.0.
    EXPECT_THROW(ed.writesetting(), ValueError);
    EXPECT_EQ(ed.linelabeledit->text(), "renamed");
    EXPECT_EQ(ed.markersize->value(), 7.5);
    Record fill = scatterRecord();
    // An unknown fill style is handled differently from an unknown marker: nothing is thrown, the
    // list stays on "left" from the first record, and the following controls are still set.
    fill.insert("fillstyle", "diagonal");
    fill.insert("markersize", 150.0);
    ed.setSettingparm(fill);
    ed.writesetting();
    EXPECT_EQ(ed.comboBox_fs->currentText(), "left");
    // The size box limits what it is given, so 150.0 is shown and read back as 99.99.
    EXPECT_EQ(ed.readsetting().at("markersize"), Value(99.99));

    std::vector<std::pair<QString, Record>> sent;
    // The signal carries the form's object name along with the record, which lets a receiver tell
    // which kind of editor sent it.
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &n, const Record &p) { sent.emplace_back(n, p); });
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "ScatterEditorForm");
    // What is sent comes from the controls and not from the record handed in: the size is the
    // limited 99.99, not 150.0, and the fill style is "left", not "diagonal".
    EXPECT_TRUE(sent[0].second.identical(ed.readsetting()));
}

TEST(EllipseEditor, TheFormRowsTextsAndSizes)
{
    EllipseEditor ed(ellipseRecord(true));
    EXPECT_EQ(ed.objectName(), "ellipseEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 579));
    EXPECT_EQ(ed.maximumSize(), QSize(450, 600));
    ASSERT_EQ(ed.formLayout->rowCount(), 22);
    // These rows have neither a caption nor a field. Row numbers in the checks below count them,
    // so removing one would shift each later row.
    for (int row : {1, 4, 6, 8, 12, 15, 17}) {
        EXPECT_FALSE(labelOf(ed.formLayout, row)) << row;
        EXPECT_TRUE(fieldEmpty(ed.formLayout, row)) << row;
    }
    // The form has two pairs of colour pickers: eccolor and fccolor belong to the markers,
    // eccolor2 and fccolor2 to the ellipse itself.
    const std::pair<int, ColorLayout *> colours[] = {{9, ed.eccolor}, {10, ed.fccolor}, {18, ed.eccolor2}, {19, ed.fccolor2}};
    for (const auto &[row, c] : colours) EXPECT_EQ(ed.formLayout->itemAt(row, QFormLayout::FieldRole)->widget(), c) << row;
    EXPECT_EQ(ed.formLayout->itemAt(13, QFormLayout::SpanningRole)->widget(), ed.splinesLabel_6);
    EXPECT_TRUE(ed.splinesLabel_5->font().bold());
    EXPECT_TRUE(ed.splinesLabel_6->font().bold());
    // Here the button sits in the field column with an empty label cell, unlike the scatter form,
    // where it spans the row.
    EXPECT_EQ(ed.formLayout->itemAt(21, QFormLayout::FieldRole)->widget(), ed.pbt_applytoall);
    EXPECT_FALSE(labelOf(ed.formLayout, 21));
    EXPECT_EQ(ed.label_5->text(), "n_std");
    EXPECT_EQ(ed.label_13->text(), "edgecolor");
    EXPECT_EQ(ed.label_12->text(), "facecolor");
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all scatter");
    // The constructor takes the record without showing it. Until writesetting runs, the controls
    // hold the form's defaults: 3.0 and not the record's 2.5, "Solid" and not the name for "-.".
    EXPECT_EQ(ed.nstd->value(), 3.0);
    EXPECT_EQ(ed.nstd->minimum(), 0.5);
    EXPECT_EQ(ed.nstd->singleStep(), 0.2);
    EXPECT_EQ(ed.comboBox_linestyle->currentText(), "Solid");
}

TEST(EllipseEditor, ElevenOrTwelveKeysAndLineStyleCodes)
{
    for (bool withNstd : {false, true}) {
        SCOPED_TRACE(withNstd);
        EllipseEditor ed(ellipseRecord(withNstd));
        ed.writesetting();
        EXPECT_EQ(ed.comboBox_linestyle->currentText(), "Dash_dot");
        const Record back = ed.readsetting();
        // The key list is compared in order, and nstd may appear only at the end and only if the
        // record handed in had it.
        EXPECT_EQ(back.keys(), (QStringList{"linelabel", "markerstyle", "markersize", "markeredgewidth", "markeredgecolor",
                                            "markerfacecolor", "fillstyle", "linewidth", "linestyle", "fc", "ec"}
                                + (withNstd ? QStringList{"nstd"} : QStringList{})));
        EXPECT_EQ(back, ellipseRecord(withNstd));
        // Without the key the box stays at its default of 3.0, yet readsetting must not report
        // that number as a setting, as the shorter key list above shows.
        EXPECT_EQ(ed.nstd->value(), withNstd ? 2.5 : 3.0);
        ed.comboBox_linestyle->setCurrentText("Dotted");
        // The list shows names while the record holds codes, so choosing "Dotted" must read back
        // as ":".
        EXPECT_EQ(ed.readsetting().at("linestyle"), Value(":"));
    }
    EllipseEditor ed(ellipseRecord(true));
    // Showing the good record first puts "#123456ff" in the picker, which the last check relies
    // on.
    ed.writesetting();
    Record bad = ellipseRecord(true);
    bad.insert("linestyle", "wiggly");
    bad.insert("linewidth", 4.0);
    bad.insert("ec", "#000000ff");
    ed.setSettingparm(bad);
    // The line width is set before the line style is looked up and the edge colour after it. The
    // refusal therefore leaves the new 4.0 in place, while the new black never reaches its picker.
    EXPECT_THROW(ed.writesetting(), ValueError);
    EXPECT_EQ(ed.linewidth->value(), 4.0);
    EXPECT_EQ(ed.eccolor2->color(), "#123456ff");   // after the refused line style: as it was
}

TEST(ScatterLabelEditor, OneTabPerLabelGroup)
{
    // An empty list is valid input: it gives no tabs and reads back as an empty list, with no
    // error.
    ScatterLabelEditor empty{List{}};
    EXPECT_EQ(empty.tabWidget->count(), 0);
    EXPECT_TRUE(empty.readsetting().empty());

    Record second = scatterRecord("s");
    second.insert("linelabel", "b");
    // The groups differ in marker, including an integer code, and the second also in label, so a
    // swap of tabs or a change of code kind would show in the comparison.
    const List groups{scatterRecord(), second, scatterRecord(3)};
    ScatterLabelEditor ed(groups);
    EXPECT_EQ(ed.objectName(), "ScatterLabelEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 480));
    EXPECT_EQ(ed.tabWidget->tabPosition(), QTabWidget::South);
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all labellines");
    ASSERT_EQ(ed.tabWidget->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ed.tabWidget->tabText(i), QStringLiteral("label%1").arg(i));
        // Each tab is a whole ScatterEditor with its own button, hidden because the outer form has
        // one for all groups. isHidden is asked since it reports an explicit hide; isVisible would
        // be false anyway in a window that was never shown.
        EXPECT_TRUE(ed.sclabelEditer[size_t(i)]->pbt_applytoall->isHidden());
    }
    EXPECT_EQ(ed.tabWidget->currentIndex(), 0);
    ed.writesetting();
    EXPECT_EQ(ed.readsetting(), groups);
    ed.sclabelEditer[1]->markersize->setValue(20);
    // An edit in a tab shows up in what is read, but the list handed in stays as it was until
    // someone sets a new one.
    const List edited = ed.readsetting();
    EXPECT_EQ(edited[1].toRecord().at("markersize"), Value(20.0));
    EXPECT_EQ(ed.settingparm(), groups);

    std::vector<List> sent;
    QObject::connect(&ed, &ScatterLabelEditor::applyall, [&](const QString &n, const List &l) {
        EXPECT_EQ(n, "ScatterLabelEditorForm");
        sent.push_back(l);
    });
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    // One click sends one list for all tabs, with the edited size of 20 in its second record.
    EXPECT_EQ(sent[0], edited);

    // Fewer records than tabs: the tabs before the gap are shown, then IndexError.
    ed.setSettingparm(List{second});
    // With one record for three tabs, tab 0 takes it and shows "b", then tab 1 finds no record and
    // the call throws. Tab 1 keeps the 20.0 typed earlier.
    EXPECT_THROW(ed.writesetting(), IndexError);
    EXPECT_EQ(ed.sclabelEditer[0]->linelabeledit->text(), "b");
    EXPECT_EQ(ed.sclabelEditer[1]->markersize->value(), 20.0);
}

// Opens the element's settings dialog, lets edit change its editor, applies with OK.
template <class Editor>
void editThroughDialog(VlmRecordArtist &el, QWidget *window, const std::function<void(Editor &)> &edit)
{
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function returning void. That is why this helper returns nothing.
    ASSERT_TRUE(el.setterwidget(window));
    figureeditwidget::ArtistParmSetter *d = el.parmsetdialog();
    ASSERT_TRUE(d);
    // The cast doubles as a check that the dialog built the editor type belonging to this element;
    // any other type gives null.
    auto *editor = qobject_cast<Editor *>(d->setwidget);
    ASSERT_TRUE(editor);
    edit(*editor);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
}

// Opens the dialog and reads its controls without calling writesetting, so a match also proves
// that the dialog had already shown the element's settings. Since it returns a Record it can't use
// ASSERT; a missing dialog gives an empty record, which then fails the caller's comparison.
template <class Editor>
Record readBackThroughDialog(VlmRecordArtist &el, QWidget *window)
{
    el.setterwidget(window);
    figureeditwidget::ArtistParmSetter *d = el.parmsetdialog();
    if (!d) return Record();
    // The record is taken before Cancel is clicked, because the editor belongs to the dialog being
    // dismissed.
    const Record r = qobject_cast<Editor *>(d->setwidget)->readsetting();
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
    return r;
}

const std::vector<double> kX{0, 1, 2, 3, 4}, kY{1, 4, 2, 8, 5};

// The scatter family's editors follow a switch of the interface language while open:
// captions, button texts and list items anew, what they show kept.
TEST(ScatterEditor, AnOpenEditorFollowsASwitchOfTheLanguageAndKeepsWhatItShows)
{
    ScatterEditor scatter(scatterRecord());
    scatter.writesetting();
    EllipseEditor ellipse(ellipseRecord(true));
    ellipse.writesetting();
    ScatterLabelEditor labels(List{scatterRecord(), scatterRecord("s")});
    labels.writesetting();
    // This text exists only in the control, not in the record, so a language switch that refilled
    // the form from its record would lose it.
    labels.sclabelEditer[1]->linelabeledit->setText("typed");
    figureeditwidget::SCEditer2 kde{Record()};
    // One text to watch. shown is a function and not a string because it must be asked again after
    // each switch, and an empty context marks a text that stays the same in both languages, such
    // as the tab title "label1".
    struct Text {
        const char *what;
        std::function<QString()> shown;
        const char *context, *source;
    };
    const std::vector<Text> texts{
        {"scatter heading", [&] { return scatter.splinesLabel_5->text(); }, "ScatterEditorForm", "Marker"},
        {"scatter fill style", [&] { return scatter.comboBox_fs->itemText(0); }, "LineOptions", "full"},
        {"ellipse caption", [&] { return ellipse.label_5->text(); }, "ellipseEditorForm", "n_std"},
        {"ellipse line style", [&] { return ellipse.comboBox_linestyle->itemText(0); }, "LineOptions", "Solid"},
        {"label groups button", [&] { return labels.pbt_applytoall->text(); }, "ScatterLabelEditorForm", "Applied to all labellines"},
        {"label group tab", [&] { return labels.tabWidget->tabText(1); }, "", "label1"},
        {"density caption", [&] { return kde.label_3->text(); }, "sckdeedit", "Marker Size"},
        {"density bar place", [&] { return kde.barpos->itemText(0); }, "sckdeedit", "right"},
    };
    const Record scatterBefore = scatter.readsetting(), ellipseBefore = ellipse.readsetting();
    const List labelsBefore = labels.readsetting();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    // Two passes: the first installs the translator, the second, marked by null, removes it, so
    // the texts are checked both going to Chinese and coming back to the source language.
    for (QTranslator *tr : {&chinese, static_cast<QTranslator *>(nullptr)}) {
        if (tr) QCoreApplication::installTranslator(tr);
        else QCoreApplication::removeTranslator(&chinese);
        // Widgets learn of the language change through posted events, so the event loop has to run
        // before their texts are read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (const Text &t : texts) {
            const QString want = tr && *t.context ? tr->translate(t.context, t.source) : QString::fromLatin1(t.source);
            // translate gives an empty string for an entry it lacks, so this separates a missing
            // translation from a caption that was not refreshed.
            EXPECT_FALSE(want.isEmpty()) << t.what;
            EXPECT_EQ(t.shown(), want) << t.what;
        }
        // The records hold codes and not list texts, so they must stay equal although the items
        // shown have been renamed.
        EXPECT_EQ(scatter.readsetting(), scatterBefore);
        EXPECT_EQ(ellipse.readsetting(), ellipseBefore);
        EXPECT_EQ(labels.readsetting(), labelsBefore);
        EXPECT_EQ(labels.sclabelEditer[1]->linelabeledit->text(), "typed");
    }
}

TEST(ScatterEditor, SettingsAppliedAreDrawnSavedAndReadBackAfterReopening)
{
    // One table row: edit changes the open editor, and drawn inspects the plotted line. drawn runs
    // twice, on the figure just edited and on the reopened one, so it should only test things the
    // file keeps.
    struct Case {
        const char *what;
        std::function<void(ScatterEditor &)> edit;
        std::function<void(const plot::Line2D &)> drawn;
    };
    const Case cases[] = {
        {"marker and size",
         [](ScatterEditor &e) {
             e.comboBox_markerstyle->setCurrentText("square");
             e.markersize->setValue(11.5);
         },
         [](const plot::Line2D &l) {
             EXPECT_EQ(l.get_marker(), Value("s"));
             EXPECT_EQ(l.get_markersize(), 11.5);
         }},
        {"colours, edge width, fill and label",
         [](ScatterEditor &e) {
             e.fccolor->setColor("#ff000080");
             e.markeredgewidth->setValue(2.5);
             e.comboBox_fs->setCurrentText("top");
             e.linelabeledit->setText("renamed");
         },
         [](const plot::Line2D &l) {
             EXPECT_EQ(l.get_fillstyle(), "top");
             EXPECT_EQ(l.get_markeredgewidth(), 2.5);
             EXPECT_EQ(l.get_label(), "renamed");
         }},
        {"integer marker code", [](ScatterEditor &e) { e.comboBox_markerstyle->setCurrentText("caretup"); },
         [](const plot::Line2D &l) { EXPECT_EQ(l.get_marker(), Value(6)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a newly plotted figure, so no setting carries over from the case
        // before.
        Built<Scattering> w;
        w->_plot(RoleData{{"X", {col(kX, "Time", "s", "X")}}, {"Y", {col(kY, "A", "pA")}}});
        auto sc = elementAs<VlmScatter>(*w, "ax0", "sc0");
        ASSERT_TRUE(sc);
        editThroughDialog<ScatterEditor>(*sc, &*w, c.edit);
        c.drawn(*sc->artist());
        // Taken after OK, this is the element's own record with the edit in it, and it is what the
        // reopened element's editor must read back.
        const Record applied = sc->plotparm();
        Built<Scattering> back;
        reopen(*w, back);
        auto b = elementAs<VlmScatter>(*back, "ax0", "sc0");
        ASSERT_TRUE(b);
        c.drawn(*b->artist());
        EXPECT_TRUE(readBackThroughDialog<ScatterEditor>(*b, &*back).identical(applied));
    }
}

TEST(EllipseEditor, SettingsAppliedAreDrawnSavedAndReadBackAfterReopening)
{
    Built<ConfidenceellipseChart> w;
    w->_plot(RoleData{{"X", {col(kX, "Time", "s", "X")}}, {"Y", {col(kY, "A", "pA")}}});
    auto el = elementAs<VlmEllipse>(*w, "ax0", "ellipse0");
    ASSERT_TRUE(el && el->ellipse());
    // The width grows in proportion to n_std. The ellipse is first drawn at 2, so setting 1.0
    // below must halve the width.
    const double width2 = el->ellipse()->get_width();
    editThroughDialog<EllipseEditor>(*el, &*w, [](EllipseEditor &e) {
        e.nstd->setValue(1.0);
        // The item text is "dashed" in lower case, unlike "Solid" or "Dotted". A fixed list
        // ignores setCurrentText for a text it doesn't hold, so the spelling has to match exactly;
        // the "--" checked below shows that it did.
        e.comboBox_linestyle->setCurrentText("dashed");
        e.linewidth->setValue(3.0);
        e.eccolor2->setColor("#ff0000ff");
        e.comboBox_markerstyle->setCurrentText("diamond");
    });
    EXPECT_NEAR(el->ellipse()->get_width(), width2 / 2, 1e-12);
    EXPECT_EQ(el->ellipse()->get_linewidth(), 3.0);
    const Record applied = el->plotparm();
    EXPECT_EQ(applied.at("linestyle"), Value("--"));
    EXPECT_EQ(applied.at("markerstyle"), Value("D"));
    Built<ConfidenceellipseChart> back;
    reopen(*w, back);
    auto b = elementAs<VlmEllipse>(*back, "ax0", "ellipse0");
    ASSERT_TRUE(b && b->ellipse());
    // The halved width is checked again after loading, which shows that the reopened figure
    // computes its ellipse from the saved n_std.
    EXPECT_NEAR(b->ellipse()->get_width(), width2 / 2, 1e-12);
    EXPECT_TRUE(readBackThroughDialog<EllipseEditor>(*b, &*back).identical(applied));
}


// Settings of one histogram. bins is a Value because it may be a rule named by text, such as
// "sqrt", or a number of bins, and the editor shows the two in different ways.
Record histPart(const Value &bins, const QString &orientation)
{
    return Record{{"bins", bins},           {"range", Value::tuple({0.0, 10.0})},  {"density", true},    {"histtype", "step"},
                  {"facecolor", "#1f77b4ff"}, {"edgecolor", "#000000ff"}, {"linewidth", 0.5},   {"label", "hx"},
                  {"stacked", false},        {"orientation", orientation}, {"rwidth", 0.8}};
}

Record scatterhstgRecord()
{
    // The two histograms take different paths on purpose: X has a binning rule and Y a count of
    // 20. The integer marker 4 again checks that the code's kind is kept.
    return Record{{"scaterparm", scatterRecord(4)}, {"histxparm", histPart("sqrt", "vertical")},
                  {"histyparm", histPart(20, "horizontal")}};
}

TEST(ScatterhstgEditor, ThreeTabsShowTheRecordAndReadItBack)
{
    figureeditwidget::ScatterhstgEditor ed(scatterhstgRecord());
    EXPECT_EQ(ed.objectName(), "ScatterhstgEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 469));
    ASSERT_EQ(ed.tabWidget->count(), 3);
    EXPECT_EQ(ed.tabWidget->tabText(0), "Scatter");
    EXPECT_EQ(ed.tabWidget->tabText(1), "HistX");
    EXPECT_EQ(ed.tabWidget->tabText(2), "HistY");
    EXPECT_EQ(ed.tabWidget->currentIndex(), 0);
    // Each entry gives a form, a row and the picker expected there. In the histogram forms the
    // pickers are one row lower than in the scatter form.
    const std::pair<QFormLayout *, std::pair<int, ColorLayout *>> pickers[] = {
        {ed.formLayout, {5, ed.eccolor}},        {ed.formLayout, {6, ed.fccolor}},
        {ed.formLayout_2, {6, ed.histXegcolor}}, {ed.formLayout_2, {7, ed.histXfccolor}},
        {ed.formLayout_3, {6, ed.histYegcolor}}, {ed.formLayout_3, {7, ed.histYfccolor}}};
    for (const auto &[form, at] : pickers) EXPECT_EQ(form->itemAt(at.first, QFormLayout::FieldRole)->widget(), at.second);
    EXPECT_EQ(ed.histxbinwidth->value(), -1.0);

    ed.writesetting();
    // A binning rule ticks the box and leaves the bin width at -1.0, as no fixed width is known
    // from the settings. A count clears the box and gives a width: the range 0 to 10 in 20 bins
    // makes 0.5.
    EXPECT_TRUE(ed.histxbincheck->isChecked());
    EXPECT_EQ(ed.histxbinwidth->value(), -1.0);
    EXPECT_FALSE(ed.histybincheck->isChecked());
    EXPECT_DOUBLE_EQ(ed.histybinwidth->value(), 0.5);
    // The slider counts in tenths, so an rwidth of 0.8 stands at 8.
    EXPECT_EQ(ed.histyrwSlider->value(), 8);
    EXPECT_EQ(ed.comboBox_markerstyle->currentText(), "caretleft");
    const Record back = ed.readsetting();
    EXPECT_EQ(back.keys(), (QStringList{"scaterparm", "histxparm", "histyparm"}));
    EXPECT_TRUE(back.identical(scatterhstgRecord())) << back.repr().toStdString();

    // The bin width follows the count and the range at once.
    ed.histxbincheck->setChecked(false);
    ed.histxbinnum->setValue(4);
    // The range is still 0 to 10, so 4 bins are 2.5 wide, and with the box cleared bins reads back
    // as the number 4 instead of "sqrt".
    EXPECT_DOUBLE_EQ(ed.histxbinwidth->value(), 2.5);
    EXPECT_EQ(ed.readsetting().at("histxparm").toRecord().at("bins"), Value(4));

    std::vector<Record> sent;
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &n, const Record &p) {
        EXPECT_EQ(n, "ScatterhstgEditorForm");
        sent.push_back(p);
    });
    ed.applytoall();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].identical(ed.readsetting()));

    // A range is read back as the pair it is; a longer sequence gives its first two.
    EXPECT_TRUE(back.at("histxparm").toRecord().at("range").isTuple());
    Record longer = scatterhstgRecord();
    longer["histxparm"].record().insert("range", List{1.0, 3.0, 9.0});
    figureeditwidget::ScatterhstgEditor three(longer);
    three.writesetting();
    // Only the first two entries count: from 1, 3 and 9 the range becomes the pair (1, 3), and a
    // list comes back as a tuple.
    EXPECT_EQ(three.readhistxsetting().at("range"), Value::tuple({1.0, 3.0}));
    // A range the boxes show rounded (three decimals) comes back exact while left as
    // shown; an edited end gives what its box shows.
    for (const auto &[lo, hi] : {std::pair{1.25e-10, 5.4321e-10}, std::pair{-0.123456789, 0.987654321}}) {
        Record fine = scatterhstgRecord();
        fine["histyparm"].record().insert("range", List{lo, hi});
        figureeditwidget::ScatterhstgEditor exact(fine);
        exact.writesetting();
        // With three decimals 1.25e-10 looks like 0 in its box, so reading the box alone would
        // lose the range. An end that was not touched must come from the record.
        EXPECT_EQ(exact.readhistysetting().at("range"), Value::tuple({lo, hi}));
        exact.histybinmax->setValue(2.5);
        // Each end is handled by itself: after only the maximum is edited, the minimum is still
        // the exact stored number.
        EXPECT_EQ(exact.readhistysetting().at("range"), Value::tuple({lo, 2.5}));
    }
    Record one = scatterhstgRecord();
    one["histxparm"].record().insert("range", List{1.0});
    // One entry is too few for a range, so the editor refuses it with ValueError when showing the
    // record. The constructor accepts it.
    EXPECT_THROW(figureeditwidget::ScatterhstgEditor(one).writesetting(), ValueError);

    Record broken = scatterhstgRecord();
    broken["histyparm"].record().remove("rwidth");
    figureeditwidget::ScatterhstgEditor partial(broken);
    // The record is shown tab by tab, and within the Y tab the edge width comes before rwidth. The
    // missing key therefore stops the call late, with the X tab and the Y edge width already set.
    EXPECT_THROW(partial.writesetting(), KeyError);
    EXPECT_TRUE(partial.histxbincheck->isChecked());   // the earlier tabs were shown
    EXPECT_EQ(partial.histyedgewidth->value(), 0.5);
}

// An editor open in its dialog follows a switch of the interface language: tab titles,
// captions, the form's lists and the marker and fill names the editor put in, and the
// record read back is the same in either language.
TEST(ScatterhstgEditor, AnOpenEditorFollowsASwitchOfTheLanguage)
{
    figureeditwidget::ScatterhstgEditor ed(scatterhstgRecord());
    ed.writesetting();
    ed.show();
    const Record before = ed.readsetting();
    {
        // The translation file is a compiled-in resource; it must be registered before the load
        // below can find it by its path.
        lang_resources::qInitResources();
        QTranslator zh;
        ASSERT_TRUE(zh.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
        QCoreApplication::installTranslator(&zh);
        QCoreApplication::processEvents();
        EXPECT_EQ(ed.tabWidget->tabText(0), QString::fromUtf8("\u6563\u70b9"));             // "Scatter"
        EXPECT_EQ(ed.comboBox_markerstyle->currentText(), QString::fromUtf8("\u5de6\u7bad\u5934"));   // "caretleft"
        EXPECT_EQ(ed.comboBox_fs->itemText(0), QString::fromUtf8("\u5b9e\u5fc3"));          // "full"
        // The marker list now shows a Chinese name, yet the record must still hold the integer 4,
        // so reading may not depend on the text shown.
        EXPECT_TRUE(ed.readsetting().identical(before));
        // Removed while the translator still exists; the events run after the block then bring the
        // original texts back.
        QCoreApplication::removeTranslator(&zh);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ed.tabWidget->tabText(0), "Scatter");
    EXPECT_EQ(ed.comboBox_markerstyle->currentText(), "caretleft");
    EXPECT_TRUE(ed.readsetting().identical(before));
}

// The editor holds the record it is handed with whoever handed it: what the holder
// changes in it is what the next writesetting shows, and the editor writes nothing there.
TEST(EllipseEditor, TheRecordIsHeldWithTheCaller)
{
    auto held = std::make_shared<Record>(ellipseRecord(true));
    EllipseEditor ed(Record{});
    ed.shareSettingparm(held);
    // Pointers are compared here: the editor must hold the same object and not an equal copy, or
    // the changes made through held below would not reach it.
    EXPECT_EQ(ed.sharedSettingparm(), held);
    ed.writesetting();
    EXPECT_EQ(ed.readsetting().at("linewidth"), Value(2.0));
    // Changing the record does not touch the controls by itself; the new numbers appear only when
    // writesetting is called again.
    held->insert("linewidth", 4.5);
    held->insert("nstd", 1.5);
    ed.writesetting();
    EXPECT_EQ(ed.linewidth->value(), 4.5);
    EXPECT_EQ(ed.readsetting().at("nstd"), Value(1.5));
    // The expected record is the original plus the two changes made here, so anything the editor
    // wrote into the shared record would show up as a difference.
    EXPECT_EQ(*held, [] {
        Record r = ellipseRecord(true);
        r.insert("linewidth", 4.5);
        r.insert("nstd", 1.5);
        return r;
    }());
}

// A bin count or a bar width beyond its control is held at the control's limits: the
// count at 1 to 5000, the width at 0 to 1 (a count past the range of a whole number
// wrapped round, 10^12 bins came back as 1, and a width of 10^300 as 0).
TEST(ScatterhstgEditor, ABinCountOrBarWidthBeyondItsControlIsHeldAtItsLimits)
{
    // Pairs of a stored count and the count expected back. They cover whole numbers just past the
    // limit and past 32 bits, the same kind of excess as a floating-point value, and zero and a
    // large negative number at the lower end.
    const std::pair<Value, qint64> counts[] = {{6000, 5000},     {qint64(1) << 31, 5000}, {1e12, 5000},
                                               {qint64(1) << 40, 5000}, {0, 1}, {-(qint64(1) << 33), 1}};
    for (const auto &[bins, shown] : counts) {
        Record r = scatterhstgRecord();
        r["histyparm"].record().insert("bins", bins);
        figureeditwidget::ScatterhstgEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.readhistysetting().at("bins").repr(), Value(shown).repr()) << bins.repr().toStdString();
    }
    // The last pair is within the limits and checks rounding instead: the control moves in tenths,
    // so 0.85 becomes 0.9.
    const std::pair<double, double> widths[] = {{1.5, 1.0}, {1e300, 1.0}, {-0.3, 0.0}, {-1e300, 0.0}, {0.85, 0.9}};
    for (const auto &[rwidth, shown] : widths) {
        Record r = scatterhstgRecord();
        r["histxparm"].record().insert("rwidth", rwidth);
        figureeditwidget::ScatterhstgEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.readhistxsetting().at("rwidth"), Value(shown)) << rwidth;
    }
}

} // namespace
} // namespace velmora::vlmfig::test
