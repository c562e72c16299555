// The box and violin editors on their forms: sections, rows and texts; the parts a
// box record holds decide what is read back; marker codes keep their kind;
// box, violin and event settings applied through the dialog are drawn, kept by the
// figure file and read back unchanged by the reopened element's editor.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"

#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/distributions.h"
#include "plot/lines.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::BoxEditor;
using figureeditwidget::ViolinEditor;

// Builds a fresh record for two boxes with all five parts filled, so a test may change its copy
// freely. The marker comes in as a Value and not as text, because the integer 1 and the text "1"
// are different marker codes.
Record boxRecord(const Value &marker = "^")
{
    // The key spellings differ on purpose between the parts: box and caps say "linewidth", medians
    // and whiskers say "lw". The tests compare what is read back with this record, so each
    // spelling has to survive the round trip. Only "fc" of the box is a list, with one colour for
    // each box.
    return Record{{"box", Record{{"linewidth", 1.5}, {"ec", "#000000ff"}, {"fc", List{"#ff0000ff", "#00ff00ff"}}}},
                  {"caps", Record{{"linewidth", 2.0}, {"lc", "#111111ff"}}},
                  {"means", Record{{"marker", marker}, {"markersize", 6.0}, {"ew", 1.0}, {"ec", "#222222ff"}, {"fc", "#333333ff"}}},
                  {"medians", Record{{"lw", 1.25}, {"lc", "#ff7f0eff"}}},
                  {"whiskers", Record{{"lw", 0.5}, {"lc", "#444444ff"}}}};
}

// The box plot's drawing question, answered with plain boxes and their means.
struct PlainBoxes {
    // The answer has to be in place before create() is called on a box element that was built
    // without drawing parameters of its own. Asking for means also matters to the test below,
    // which looks at means.front().
    PlainBoxes() { VlmBoxPatch::askInitparm() = [] { return std::optional<Record>(Record{{"notch", false}, {"showmeans", true}, {"vert", true}}); }; }
    // The hook is shared by the program and outlives a test. Clearing it in the destructor also
    // covers a failed ASSERT, which returns from the test body early.
    ~PlainBoxes() { VlmBoxPatch::askInitparm() = nullptr; }
};

// Gives the text of a row's label, or an empty string when the label widget is not a QLabel. The
// row must have a label item, as the result of itemAt is used unchecked.
QString labelText(QFormLayout *form, int row)
{
    auto *l = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    return l ? l->text() : QString();
}

// Looks at the form as the constructor leaves it; writesetting is not called here, so none of
// these checks depend on values from the record.
TEST(BoxEditor, TheFormSectionsRowsAndColourRows)
{
    BoxEditor ed(boxRecord());
    EXPECT_EQ(ed.objectName(), "FormBox");
    EXPECT_EQ(ed.size(), QSize(417, 601));
    // An ASSERT and not an EXPECT, because the loops below go through rows 0 to 18 and use their
    // items directly.
    ASSERT_EQ(ed.formLayout->rowCount(), 19);
    const QStringList texts{"boxs",      "linewidth", "edgecolor", "facecolor", "caps",    "linewidth", "linecolor",
                            "means",     "style",     "size",      "edgewidth", "edgecolor", "facecolor", "medians",
                            "linewidth", "linecolor", "whiskers",  "linewidth", "linecolor"};
    for (int row = 0; row < 19; ++row) EXPECT_EQ(labelText(ed.formLayout, row), texts[row]) << row;
    // These five rows are the section headings boxs, caps, means, medians and whiskers. They hold
    // a bold label and no field.
    for (int row : {0, 4, 7, 13, 16}) {
        EXPECT_FALSE(ed.formLayout->itemAt(row, QFormLayout::FieldRole)) << row;
        EXPECT_TRUE(ed.formLayout->itemAt(row, QFormLayout::LabelRole)->widget()->font().bold()) << row;
    }
    // Texts such as "linecolor" and "edgecolor" occur in several sections, so a right label does
    // not prove that the right colour widget stands beside it. Each widget is therefore tied to
    // its row by pointer.
    const std::pair<int, QWidget *> colours[] = {{2, ed.box_ec},    {3, ed.box_fc},     {6, ed.caps_lc},     {11, ed.means_ec},
                                                 {12, ed.means_fc}, {15, ed.medians_lc}, {18, ed.whiskers_lc}};
    for (const auto &[row, c] : colours) EXPECT_EQ(ed.formLayout->itemAt(row, QFormLayout::FieldRole)->widget(), c) << row;
    EXPECT_EQ(ed.comboBox_markerstyle->count(), 38);
    // Index 25 is checked along with the count, so that a reordered list of the same length is
    // noticed.
    EXPECT_EQ(ed.comboBox_markerstyle->itemText(25), "tickleft");
}

// Runs the editor as the dialog does: writesetting puts the record into the widgets and
// readsetting makes a record from them again.
TEST(BoxEditor, EverySectionStaysOnViewAndThePartsOfTheRecordDecideWhatIsReadBack)
{
    // Marker codes keep their kind.
    const std::pair<Value, QString> markers[] = {{1, "tickright"}, {"1", "tri_down"}, {8, "caretleftbase"}, {"None", "nothing"}};
    // The pairs 1 and "1" differ only in type, yet stand for "tickright" and "tri_down". Turning
    // codes into text on the way would merge the two.
    for (const auto &[code, name] : markers) {
        BoxEditor ed(boxRecord(code));
        ed.writesetting();
        EXPECT_EQ(ed.comboBox_markerstyle->currentText(), name);
        EXPECT_TRUE(ed.readsetting().identical(boxRecord(code))) << ed.readsetting().repr().toStdString();
    }
    // Only the boxes: the other sections stay on view, keep what they showed and do
    // not come back.
    Record onlyBox{{"box", boxRecord().at("box")}};
    BoxEditor ed(onlyBox);
    // Set before writesetting, so that the value 3.5 would be lost if writing a record without
    // caps reset the widgets of that section.
    ed.cap_lw->setValue(3.5);
    ed.writesetting();
    // The 3.5 in the caps widget must not bring a "caps" part into the result: what is read back
    // follows the parts of the record, not the widgets on view.
    EXPECT_EQ(ed.readsetting(), onlyBox);
    for (int row = 0; row < 19; ++row) EXPECT_TRUE(ed.formLayout->isRowVisible(row)) << row;
    EXPECT_EQ(ed.cap_lw->value(), 3.5);
    // Sizes are held to the boxes' 0 to 99.99, two decimals.
    Record wide = boxRecord();
    // 150.0 is above the range and comes back as 99.99. The 1.234 below is within it but loses its
    // third decimal and comes back as 1.23.
    wide["box"].record()["linewidth"] = 150.0;
    wide["caps"].record()["linewidth"] = 1.234;
    BoxEditor clamp(wide);
    clamp.writesetting();
    EXPECT_EQ(clamp.readsetting().at("box").toRecord().at("linewidth"), Value(99.99));
    EXPECT_EQ(clamp.readsetting().at("caps").toRecord().at("linewidth"), Value(1.23));
    // The face colours go to their rows unchecked: a damaged one opens, to be mended.
    Record odd = boxRecord();
    odd["box"].record()["fc"] = List{"#ff0000ff", "no colour"};
    BoxEditor shown(odd);
    EXPECT_NO_THROW(shown.writesetting());
    // The unreadable text comes back as it was, next to the good colour, so opening the editor
    // neither drops the entry nor shifts the colours of the other boxes.
    EXPECT_EQ(shown.readsetting().at("box").toRecord().at("fc"), odd.at("box").toRecord().at("fc"));
}

TEST(ViolinEditor, TheFormSectionsRowsAndColourRows)
{
    // The first face colour is half transparent, so the comparison at the end also shows that the
    // alpha digits are kept.
    const Record r{{"pygonfc", List{"#ff000080", "#00ff00ff"}}, {"edgewidth", 1.5},   {"edgecolor", "#3f3f3fff"},
                   {"qlinewidth", 1.5},                          {"qlinecolor", "#3f3f3fff"}, {"clinewidth", 4.5},
                   {"clinecolor", "#3f3f3fff"},                  {"centercolor", "#ffffffff"}, {"centersize", 3.0}};
    ViolinEditor ed(r);
    EXPECT_EQ(ed.objectName(), "Form");
    EXPECT_EQ(ed.size(), QSize(440, 473));
    ASSERT_EQ(ed.formLayout->rowCount(), 11);
    const QStringList texts{"Polygon",    "facecolor",  "edgewidth",   "edgecolor",  "Line",      "qlinewidth",
                            "qlinecolor", "clinewidth", "clinecolor", "centercolor", "centersize"};
    for (int row = 0; row < 11; ++row) EXPECT_EQ(labelText(ed.formLayout, row), texts[row]) << row;
    // Rows 0 and 4 are missing here because they are the headings Polygon and Line.
    const std::pair<int, QWidget *> fields[] = {{1, ed.polygoncolor}, {2, ed.edgewidth},  {3, ed.polygonedgecolor},
                                                {5, ed.qlinewidth},   {6, ed.qlinecolor}, {7, ed.clinewidth},
                                                {8, ed.clinecolor},   {9, ed.centercolor}, {10, ed.centersize}};
    for (const auto &[row, w] : fields) EXPECT_EQ(ed.formLayout->itemAt(row, QFormLayout::FieldRole)->widget(), w) << row;
    EXPECT_TRUE(ed.splinesLabel_7->font().bold());
    ed.writesetting();
    EXPECT_EQ(ed.readsetting(), r);
}

// Follows one edit of each element through the whole chain: editor widgets, OK, drawn artists,
// saved figure, reopened figure and its editor.
TEST_F(DistFigure, BoxAndViolinSettingsAppliedAreDrawnSavedAndReadBack)
{
    // Stands before create() because the box element below gets no drawing parameters and has to
    // ask for them.
    PlainBoxes answers;
    const std::vector<double> a{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9}, b{1, 2, 2.5, 3, 7, 4, 4.5, 5};
    auto box = std::make_shared<VlmBoxPatch>("box1", Columns{a, b}, ax0, QStringList{"a", "b"});
    box->create();
    w->addartist(ax0, box);
    auto violin = std::make_shared<VlmViolin>("violin0", Columns{a, b}, ax1, Record(), QStringList{"a", "b"});
    violin->create();
    w->addartist(ax1, violin);

    auto *d = openByDoubleClick(*w, "ax0", "box1");
    ASSERT_TRUE(d);
    auto *be = qobject_cast<BoxEditor *>(d->setwidget);
    ASSERT_TRUE(be);
    be->medians_lw->setValue(3.5);
    be->comboBox_markerstyle->setCurrentText("diamond");
    // One colour for each of the columns a and b.
    be->box_fc->setColors(List{"#0000ffff", "#ff00ffff"});
    // Read before OK is clicked, so the comparison at the end does not depend on this dialog still
    // being there.
    const Record boxShown = be->readsetting();
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(box->artist().medians.front()->get_linewidth(), 3.5);
    // The combo box shows the name "diamond", while the artist is given the marker code "D".
    EXPECT_EQ(box->artist().means.front()->get_marker(), Value("D"));

    d = openByDoubleClick(*w, "ax1", "violin0");
    ASSERT_TRUE(d);
    auto *ve = qobject_cast<ViolinEditor *>(d->setwidget);
    ASSERT_TRUE(ve);
    ve->clinewidth->setValue(6);
    ve->centersize->setValue(8);
    const Record violinShown = ve->readsetting();
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(violin->artist().cline[0]->get_linewidth(), 6);

    // Owns the reopened window. It is declared out here because the elements and dialogs used
    // below belong to that window.
    std::unique_ptr<WindowGuard> back;
    auto loadedBox = reopened<VlmBoxPatch>(back, "box1");
    ASSERT_TRUE(loadedBox);
    // Taken from the window that is already open, so both elements are shown to come from the same
    // saved figure.
    auto loadedViolin = std::dynamic_pointer_cast<VlmViolin>((*back)->element("ax1", "violin0"));
    ASSERT_TRUE(loadedViolin);
    EXPECT_EQ(loadedBox->artist().medians.front()->get_linewidth(), 3.5);
    // The first violin's line was checked before saving and the second one's here: the one width
    // in the editor holds for every violin of the element.
    EXPECT_EQ(loadedViolin->artist().cline[1]->get_linewidth(), 6);
    auto *d2 = openByDoubleClick(**back, "ax0", "box1");
    ASSERT_TRUE(d2);
    EXPECT_TRUE(qobject_cast<BoxEditor *>(d2->setwidget)->readsetting().identical(boxShown));
    // Rejecting applies nothing, so the violin's editor is opened on the figure as it was loaded.
    d2->reject();
    d2 = openByDoubleClick(**back, "ax1", "violin0");
    ASSERT_TRUE(d2);
    EXPECT_TRUE(qobject_cast<ViolinEditor *>(d2->setwidget)->readsetting().identical(violinShown));
    d2->reject();
}

TEST_F(DistFigure, EventSettingsAppliedAreDrawnSavedAndReadBack)
{
    // Has to be set before create(), which needs an orientation for the events.
    VlmEvent::askOrientation() = [] { return std::optional<QString>(QStringLiteral("horizontal")); };
    auto ev = std::make_shared<VlmEvent>("ev1", Columns{{1, 2, 3}, {1.5, 2.5}}, ax0, QStringList{"a", "b"});
    ev->create();
    w->addartist(ax0, ev);
    auto *d = openByDoubleClick(*w, "ax0", "ev1");
    ASSERT_TRUE(d);
    auto *ee = qobject_cast<figureeditwidget::EventEditer *>(d->setwidget);
    ASSERT_TRUE(ee);
    ee->ls->setCurrentText("--");
    ee->lw->setValue(3);
    // One offset for each column, in order: the second row of events must be drawn at 7.0.
    ee->lineoffsetsedit->setDatalist(List{5.0, 7.0});
    ee->coloredit->setColors(List{"#ff0000ff", "#00ff00ff"});
    const Record shown = ee->readsetting();
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(ev->artist()[1]->get_lineoffset(), 7.0);
    EXPECT_EQ(ev->artist()[0]->get_linewidths().front(), 3.0);

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmEvent>(back, "ev1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->artist()[1]->get_lineoffset(), 7.0);
    auto *d2 = openByDoubleClick(**back, "ax0", "ev1");
    ASSERT_TRUE(d2);
    EXPECT_TRUE(qobject_cast<figureeditwidget::EventEditer *>(d2->setwidget)->readsetting().identical(shown));
    d2->reject();
    // Takes the answer out of the shared hook again, so that it does not reach other tests.
    VlmEvent::askOrientation() = nullptr;
}

// Two samples of eight values, used in turn as columns by the tests below.
const std::vector<double> kA{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9}, kB{1, 2, 2.5, 3, 7, 4, 4.5, 5};

// The violins set the x limits and take the x grid away when they are first drawn, as
// seaborn does; settings edited afterwards leave the view the user made of the axes
// (limits the wrong way round, a grid along x) as it is.
TEST_F(DistFigure, ViolinSettingsLeaveTheLimitsAndGridTheUserSet)
{
    auto el = std::make_shared<VlmViolin>("violin0", Columns{kA, kB, kA}, ax0, Record(), QStringList{"a", "b", "c"});
    el->create();
    w->addartist(ax0, el);
    // Three violins stand at 0, 1 and 2, and half a step is left free on either side: -0.5 to 2.5.
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>(-0.5, 2.5)));
    EXPECT_FALSE(ax0->xaxis->major_tick_kw().value("gridOn").truthy());
    ax0->set_xlim(1.5, -0.25);
    ax0->set_ylim(-2.0, 9.0);
    ax0->grid(true, "major", "x");
    // The reference is what the axes report after the calls above, not the numbers passed in.
    const auto x0 = ax0->get_xlim(), y0 = ax0->get_ylim();

    auto *d = openByDoubleClick(*w, "ax0", "violin0");
    ASSERT_TRUE(d);
    auto *ve = qobject_cast<ViolinEditor *>(d->setwidget);
    ASSERT_TRUE(ve);
    ve->clinewidth->setValue(6);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    // Proves that the edit reached the drawing. Without it, unchanged limits could just mean that
    // nothing was drawn again.
    ASSERT_DOUBLE_EQ(el->artist().cline[0]->get_linewidth(), 6);
    EXPECT_EQ(ax0->get_xlim(), x0);
    EXPECT_EQ(ax0->get_ylim(), y0);
    EXPECT_TRUE(ax0->xaxis->major_tick_kw().value("gridOn").truthy());
    // A copy drawn on other axes is a first drawing there.
    ax1->set_xlim(5.0, 9.0);
    auto pasted = el->copy(ax1);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(ax1->get_xlim(), (std::pair<double, double>(-0.5, 2.5)));
}

// Boxes zoomed in to one of them: a setting edited afterwards draws them again without
// widening the view to take in every box's tick.
TEST_F(DistFigure, BoxSettingsLeaveTheLimitsTheUserSet)
{
    // The boxes stand along x when vertical and along y when horizontal, so the limits at risk are
    // on a different axis in each case.
    for (const bool vert : {true, false}) {
        SCOPED_TRACE(vert);
        plot::Axes *ax = vert ? ax0 : ax1;
        // The drawing parameters are passed in as the last argument, so this test needs no answer
        // in the askInitparm hook.
        auto box = std::make_shared<VlmBoxPatch>("box1", Columns{kA, kB, kA}, ax, QStringList{"a", "b", "c"}, Record(),
                                                 Record{{"notch", false}, {"showmeans", false}, {"vert", vert}});
        box->create();
        w->addartist(ax, box);
        // The range from 1.6 to 2.4 takes in position 2 alone. The horizontal case gives it in
        // reverse, so a turned axis has to survive as well.
        if (vert) ax->set_xlim(1.6, 2.4);
        else ax->set_ylim(2.4, 1.6);
        const auto x0 = ax->get_xlim(), y0 = ax->get_ylim();
        auto *d = openByDoubleClick(*w, vert ? "ax0" : "ax1", "box1");
        ASSERT_TRUE(d);
        auto *be = qobject_cast<BoxEditor *>(d->setwidget);
        ASSERT_TRUE(be);
        be->medians_lw->setValue(3.5);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        ASSERT_DOUBLE_EQ(box->artist().medians.front()->get_linewidth(), 3.5);
        EXPECT_EQ(ax->get_xlim(), x0);
        EXPECT_EQ(ax->get_ylim(), y0);
        // For vertical boxes all three ticks stay set, although the view holds only one of them.
        EXPECT_EQ(ax->get_xticks().size(), vert ? 3u : ax->get_xticks().size());
    }
}

// The settings dialog opens tall enough for its editor: every face colour of a box plot
// of three columns stands in its own row, none scrolled out of sight, as the violin's do.
TEST_F(DistFigure, TheSettingsDialogShowsEveryFaceColourRow)
{
    struct Case {
        const char *kind;
        int columns;
    };
    // Five columns are included to show that the height follows the number of colours and is not
    // merely enough for three.
    for (const Case &c : {Case{"box", 3}, Case{"box", 5}, Case{"violin", 3}}) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.kind).arg(c.columns).toStdString());
        Columns cols;
        QStringList names;
        for (int i = 0; i < c.columns; ++i) {
            cols.push_back(i % 2 ? kB : kA);
            names << QString(QChar(u'a' + i));
        }
        // Gives "box3", "box5" and "violin3". All three elements end up on ax0 of the same figure,
        // so they need different names to be opened one by one.
        const QString name = QStringLiteral("%1%2").arg(c.kind).arg(c.columns);
        if (QString(c.kind) == "box") {
            auto e = std::make_shared<VlmBoxPatch>(name, cols, ax0, names, Record(), Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
            e->create();
            w->addartist(ax0, e);
        } else {
            auto e = std::make_shared<VlmViolin>(name, cols, ax0, Record(), names);
            e->create();
            w->addartist(ax0, e);
        }
        auto *d = openByDoubleClick(*w, "ax0", name);
        ASSERT_TRUE(d);
        // The rows have their final places only once the window is on screen and the layout events
        // have run; measured earlier, the rectangles below would mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QApplication::processEvents();
        auto *list = d->setwidget->findChild<figureeditwidget::ColorList *>();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), c.columns);
        EXPECT_FALSE(list->scrollArea()->verticalScrollBar()->isVisible());
        const QRect shown = list->scrollArea()->viewport()->rect();
        for (int i = 0; i < c.columns; ++i) {
            // The row's rectangle is moved into the coordinates of the viewport. The check then
            // asks for the whole row, so one cut off at the edge fails too.
            const QRect row(list->row(i)->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)), list->row(i)->size());
            EXPECT_TRUE(shown.contains(row)) << i;
        }
        // Closes the dialog without applying anything before the next case opens its own.
        d->reject();
    }
}

// An element drawn again from an edited record keeps its place among the elements of its
// axes, as matplotlib's restyled artists do: the boxes drawn over the violins stay over
// them, and the curves of the first density element stay first in a legend made later.
TEST_F(DistFigure, AnEditedElementKeepsItsPlaceInTheDrawingOrder)
{
    auto violin = std::make_shared<VlmViolin>("violin0", Columns{kA, kB}, ax0, Record(), QStringList{"a", "b"});
    violin->create();
    w->addartist(ax0, violin);
    auto box = std::make_shared<VlmBoxPatch>("box1", Columns{kA, kB}, ax0, QStringList{"a", "b"}, Record(),
                                             Record{{"notch", false}, {"showmeans", false}, {"vert", true}});
    box->create();
    w->addartist(ax0, box);
    // The edit changes one key of the element's current record and goes straight to parmsetter,
    // without a dialog.
    Record recoloured = violin->plotparm();
    recoloured.insert("pygonfc", List{"#ff0000ff", "#00ff00ff"});
    ASSERT_TRUE(violin->parmsetter(recoloured));
    // Fetched after parmsetter, as drawing again may replace artists; a list taken earlier could
    // hold pointers that are no longer valid.
    const std::vector<plot::Artist *> children = ax0->get_children();
    // Gives the place in the drawing order. An artist that is not found gets the size of the list,
    // which makes the "less than" checks on the violin parts fail.
    const auto at = [&](const plot::Artist *a) { return std::find(children.begin(), children.end(), a) - children.begin(); };
    const auto firstBox = at(box->artist().boxes.front());
    for (const auto *part : {&violin->artist().qline, &violin->artist().cline, &violin->artist().cpoint})
        for (const plot::Line2D *l : *part) EXPECT_LT(at(l), firstBox);
    for (const plot::PolyCollection *p : violin->artist().pygons) EXPECT_LT(at(p), firstBox);

    auto first = std::make_shared<VlmKDEPolygons>("kde1", ax1, Columns{kA}, QStringList{"a"});
    first->create();
    w->addartist(ax1, first);
    auto second = std::make_shared<VlmKDEPolygons>("kde2", ax1, Columns{kB}, QStringList{"b"});
    second->create();
    w->addartist(ax1, second);
    // The first element is edited after the second was added. If its curves were put at the end
    // again, the labels would come out as b, a.
    Record wider = first->plotparm();
    wider.insert("edgewidth", 3.0);
    ASSERT_TRUE(first->parmsetter(wider));
    std::vector<plot::Artist *> handles;
    QStringList labels;
    ax1->get_legend_handles_labels(handles, labels);
    EXPECT_EQ(labels, (QStringList{"a", "b"}));
}

} // namespace
} // namespace velmora::vlmfig::test
