// The scatter element: drawing and its record against matplotlib, restyling and its
// rollback, copies and the settings dialog.
//
// Reference values (Debian's matplotlib 3.6.3), from:
//   fig, ax = plt.subplots(); l, = ax.plot([0, 1, 2], [1, 3, 2], picker=True)
//   l.set_linestyle("none"); l.set_marker("o")
//   [l.get_marker(), l.get_markersize(), l.get_markeredgewidth(),
//    l.get_markeredgecolor(), l.get_markerfacecolor(), l.get_fillstyle()]
//   -> 'o' 6.0 1.0 '#1f77b4' '#1f77b4' 'full'
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/lines.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// The same three points as in the reference plot above. y rises and then falls, so it is in
// neither ascending nor descending order.
const std::vector<double> kX{0, 1, 2}, kY{1, 3, 2};

// Builds the seven-key record expected after a plain create(), with the element's name as the line
// label. Other tests change single keys of it to get a complete record, since a record lacking a
// key is refused.
Record drawnDefault(const QString &name)
{
    return Record{{"linelabel", name},          {"markerstyle", "o"},          {"markersize", 6.0},
                  {"markeredgewidth", 1.0},     {"markeredgecolor", "#1f77b4"}, {"markerfacecolor", "#1f77b4"},
                  {"fillstyle", "full"}};
}

// Each test gets a fresh figure with one axes and a redraw counter. Tests that use the counter
// compare it with its value just before the step, so redraws requested while the element was first
// drawn do not matter.
struct ScatterOnAxes : ::testing::Test {
    void SetUp() override
    {
        registerscatterkinds();
        fig.set_draw_idle_callback([this] { ++redraws; });
    }
    std::shared_ptr<VlmScatter> made(const QStringList &names = {"Time", "Current"}, const QStringList &units = {"s", ""})
    {
        // The record handed in holds one key, with a size of 40.0 that differs from the default
        // 6.0. A test can therefore tell a record read back from the line from one merely kept.
        auto sc = std::make_shared<VlmScatter>("sc0", makeXYData(kX, kY), ax, names, units,
                                               Record{{"markersize", 40.0}});
        sc->create();
        return sc;
    }
    plot::Figure fig;
    // Must stay declared after fig: members are initialised in declaration order, and this
    // initialiser already calls fig.
    plot::Axes *ax = fig.add_subplot(111);
    int redraws = 0;
};

TEST_F(ScatterOnAxes, CreateDrawsMarkersOnlyLabelsTheAxesAndReadsTheRecordBack)
{
    auto sc = made();
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "Current");   // no unit, no slash
    ASSERT_TRUE(sc->artist());
    EXPECT_EQ(sc->artist()->get_linestyle(), "None");
    EXPECT_EQ(sc->artist()->get_xdata(), kX);
    // the record handed in is replaced by what the line shows
    EXPECT_EQ(sc->plotparm(), drawnDefault("sc0"));
    // plotparm() gives the held record and paramfetchter() a fresh reading of the line; after
    // create() both must agree.
    EXPECT_EQ(sc->paramfetchter(), drawnDefault("sc0"));
}

TEST_F(ScatterOnAxes, ARecordIsAppliedWithTheLineStyleNone)
{
    auto sc = made();
    Record r = drawnDefault("points");
    r.insert("markerstyle", "s");
    r.insert("markersize", 9.5);
    r.insert("markerfacecolor", "red");
    r.insert("fillstyle", "left");
    // create() has already left the style at "None", so dashes are set first; otherwise the check
    // below would pass even if applyset() never touched the style.
    sc->artist()->set_linestyle("--");
    for (bool flag : {false, true}) {
        const int before = redraws;
        sc->applyset(r, flag);   // OK and Apply alike
        // One redraw for the whole record, however many keys changed. The second pass applies an
        // identical record and still requests one.
        EXPECT_EQ(redraws, before + 1);
        EXPECT_EQ(sc->plotparm(), r);   // held as given (colour names stay)
        EXPECT_EQ(sc->artist()->get_linestyle(), "None");
        EXPECT_EQ(sc->artist()->get_marker(), Value("s"));
        EXPECT_DOUBLE_EQ(sc->artist()->get_markersize(), 9.5);
        EXPECT_EQ(sc->artist()->get_fillstyle(), "left");
        EXPECT_EQ(sc->artist()->get_label(), "points");
    }
}

TEST_F(ScatterOnAxes, ARefusedRecordChangesNothingDrawnOrHeld)
{
    auto sc = made();
    // Each case starts from this record, and all run on the same element, so anything left behind
    // by one refusal also shows up in the cases after it.
    const Record good = sc->plotparm();
    struct Case {
        const char *what;
        Record parm;
    };
    Record noSize = good;
    noSize.remove("markersize");
    Record badColour = good;
    badColour.insert("markeredgecolor", "nocolour");
    Record badMarker = good;
    badMarker.insert("markerstyle", "notamarker");
    Record badSize = good;
    badSize.insert("markersize", -3.0);
    Record textSize = good;
    textSize.insert("markersize", "big");
    Record newLabel = good;   // a label is set before the missing key is found
    newLabel.insert("linelabel", "changed");
    newLabel.remove("fillstyle");
    const std::vector<Case> cases{{"no markersize", noSize},   {"bad edge colour", badColour},
                                  {"bad marker", badMarker},   {"negative size", badSize},
                                  {"size as text", textSize},  {"label then missing key", newLabel}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = redraws;
        // A refusal is reported as false, not thrown, and requests no redraw.
        EXPECT_FALSE(sc->parmsetter(c.parm));
        EXPECT_EQ(redraws, before);
        EXPECT_EQ(sc->plotparm(), good);
        // Comparing the held record alone would miss a half-applied change: in the last case the
        // label is already "changed" when fillstyle is found missing, so it has to be put back on
        // the line.
        EXPECT_EQ(sc->paramfetchter(), good);   // the drawing agrees with the record
    }
}

TEST_F(ScatterOnAxes, ACopyKeepsNameDataAndRecordAndLeavesTheTargetLabels)
{
    auto sc = made();
    Record r = drawnDefault("sc0");
    // 3.0 differs from the default 6.0, so a copy that was drawn afresh without taking over the
    // record would be noticed.
    r.insert("markersize", 3.0);
    ASSERT_TRUE(sc->parmsetter(r));
    plot::Axes *other = fig.add_subplot(212);
    // Set before copying, so that a copy writing its own "Time/s" onto the target axes would
    // overwrite it. The copy still carries that label itself, as xlabel() shows.
    other->set_xlabel("kept");
    auto copy = std::dynamic_pointer_cast<VlmScatter>(sc->copy(other));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "sc0");
    EXPECT_EQ(copy->plotparm(), r);
    EXPECT_EQ(copy->xlabel(), "Time/s");
    EXPECT_EQ(copy->artist()->get_ydata(), kY);
    EXPECT_EQ(other->get_xlabel(), "kept");
    EXPECT_EQ(sc->copy("renamed", other)->name(), "renamed");
    // the copy goes its own way
    Record r2 = r;
    r2.insert("markersize", 11.0);
    copy->parmsetter(r2);
    EXPECT_EQ(sc->plotparm(), r);
}

TEST_F(ScatterOnAxes, UnequalColumnsAreRefusedBeforeDrawing)
{
    // Three x values against two y values pass through the constructor; the refusal comes from
    // create(), and no line may be left on the axes.
    VlmScatter sc("sc0", makeXYData({1, 2, 3}, {1, 2}), ax);
    EXPECT_THROW(sc.create(), ValueError);
    EXPECT_TRUE(ax->get_lines().empty());
}

TEST_F(ScatterOnAxes, TheDialogShowsTheRecordAndApplyReachesTheElement)
{
    auto sc = made();
    QWidget parent;
    ASSERT_TRUE(sc->setterwidget(&parent));
    figureeditwidget::ArtistParmSetter *d = sc->parmsetdialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "sc0 Parameter Setting");
    auto *editor = qobject_cast<figureeditwidget::ScatterEditor *>(d->setwidget);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->linelabeledit->text(), "sc0");
    EXPECT_DOUBLE_EQ(editor->markersize->value(), 6.0);
    // Changing the spin box only edits the form; the click on Apply carries the 12 to the line and
    // to the held record.
    editor->markersize->setValue(12);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(sc->artist()->get_markersize(), 12);
    EXPECT_DOUBLE_EQ(sc->plotparm().at("markersize").toDouble(), 12);
    // Applying from the editor must neither add nor drop a key of the record.
    EXPECT_EQ(sc->plotparm().keys(), drawnDefault("sc0").keys());
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
}

TEST_F(ScatterOnAxes, ADialogThatCannotShowTheRecordIsSaidOnceAndOpensNothing)
{
    // Drawn but never read back: the held record lacks the keys the editor shows.
    auto sc = std::make_shared<VlmScatter>("sc0", makeXYData(kX, kY), ax, QStringList{"X", "Y"}, QStringList{"", ""},
                                           Record{{"markersize", 40.0}});
    // plot() is called instead of create(), so the held record still has markersize as its only
    // key.
    sc->plot();
    QWidget parent;
    // true: the kind has a settings editor, and the failure is already said, so the
    // window adds no "no settings editor" message of its own.
    EXPECT_TRUE(sc->setterwidget(&parent));
    EXPECT_EQ(sc->parmsetdialog(), nullptr);
    const QList<QMessageBox *> boxes = parent.findChildren<QMessageBox *>();
    // The message box is found as a child of the parent after setterwidget() has returned, so it
    // does not wait for an answer. ASSERT stops the test here because boxes[0] would be out of
    // range on an empty list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->text().startsWith("The settings of sc0 cannot be shown"));
}

} // namespace
} // namespace velmora::vlmfig::test
