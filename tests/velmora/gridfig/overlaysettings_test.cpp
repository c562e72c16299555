// The reference line's line record and the reference span's fill record: read back
// from what is drawn, applied and refused whole, kept through later drawings, the
// figure file, copies and the element clipboard, and the line's settings dialog.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "plot/colors.h"
#include "plot/lines.h"
#include "plot/patches.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace velmora::vlmfig::test {
namespace {

// Both factories add through the window, which returns the new element's name, and then look the
// element up by that name. The cast gives null for an element of another type, so the tests assert
// the pointer before they use it.
struct Overlays : DistFigure {
    std::shared_ptr<VlmInfLine> line()
    {
        const QString n = w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.5}, {"min", 0.0}, {"max", 1.0}}, "ax0");
        return std::dynamic_pointer_cast<VlmInfLine>(w->element("ax0", n));
    }
    // Created with an alpha of 0.5, which the span tests below rely on as their starting value.
    std::shared_ptr<VlmInfSpan> span()
    {
        const QString n = w->addinfspan(
            Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}, {"alpha", 0.5}}, "ax0");
        return std::dynamic_pointer_cast<VlmInfSpan>(w->element("ax0", n));
    }
    // Looks the artist up at each call, so a check made after a change reads what the element
    // holds by then and not an earlier pointer.
    static plot::Line2D *drawnLine(const VlmArtist &el) { return dynamic_cast<plot::Line2D *>(el.drawn()); }
};

// Works on its own copy, so the caller's record stays as it was. The keys not named here keep
// their values, which leaves the record complete; parmsetter() refuses one without "fillstyle".
Record restyled(Record r)
{
    r.insert("linewidth", 3.5);
    r.insert("linestyle", "--");
    r.insert("linecolor", "#00ff00ff");
    return r;
}

TEST_F(Overlays, TheLineRecordIsReadAppliedAndRefusedWhole)
{
    auto el = line();
    ASSERT_TRUE(el);
    const Record first = el->settings();
    // Compared as a list, so the order of the keys counts as well as their names.
    EXPECT_EQ(first.keys(), (QStringList{"linelabel", "linewidth", "linestyle", "drawstyle", "linecolor", "markerstyle",
                                         "markersize", "markeredgewidth", "markeredgecolor", "markerfacecolor", "fillstyle"}));
    // The true argument keeps the alpha digits, so colours are compared in the eight-digit form
    // that the record uses.
    EXPECT_EQ(first.at("linecolor"), plot::to_hex(drawnLine(*el)->get_color(), true));

    const Record green = restyled(first);
    ASSERT_TRUE(el->parmsetter(green));
    EXPECT_EQ(drawnLine(*el)->get_linewidth(), 3.5);
    // Whole records can be compared because the values set by restyled() are already in the form
    // in which settings() returns them.
    EXPECT_EQ(el->settings(), green);
    // A new drawing record (a drag, a pasted position) keeps the look.
    Record moved = el->drawparm();
    moved.insert("pos", 4.0);
    el->setPlotparm(moved);
    EXPECT_EQ(drawnLine(*el)->get_linewidth(), 3.5);
    // A vertical line has one x for both of its ends, so moving it from 1.5 to 4.0 changes the two
    // together.
    EXPECT_EQ(drawnLine(*el)->get_xdata(), (std::vector<double>{4.0, 4.0}));

    // Refused after some keys were applied: the former look comes back whole.
    Record nofill = restyled(first);
    // The width is valid and differs from the 3.5 on screen, so a record applied only in part
    // would show up as 8.0.
    nofill.insert("linewidth", 8.0);
    nofill.remove("fillstyle");
    Record badcolour = green;
    badcolour.insert("linecolor", "notacolour");
    for (const Record &bad : {nofill, badcolour}) {
        EXPECT_FALSE(el->parmsetter(bad));
        // The record and the drawn line are checked separately, as a restored record alone would
        // not prove that the artist was restored too.
        EXPECT_EQ(el->settings(), green);
        EXPECT_EQ(drawnLine(*el)->get_linewidth(), 3.5);
        EXPECT_EQ(drawnLine(*el)->get_linestyle(), "--");
        EXPECT_EQ(plot::to_hex(drawnLine(*el)->get_color(), true), "#00ff00ff");
    }
}

TEST_F(Overlays, TheLooksGoThroughTheFigureFileCopiesAndTheClipboard)
{
    auto ln = line();
    auto sp = span();
    ASSERT_TRUE(ln && sp);
    const Record green = restyled(ln->settings());
    ASSERT_TRUE(ln->parmsetter(green));
    const Record red{{"fc", "#ff0000ff"}, {"alpha", 0.25}};
    ASSERT_TRUE(sp->parmsetter(red));

    // The guard filled by reopened() holds the second window, and the span is fetched from that
    // same window further down.
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmInfLine>(back, ln->name());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->settings(), green);
    EXPECT_EQ(again->drawparm(), ln->drawparm());
    EXPECT_EQ(drawnLine(*again)->get_linewidth(), 3.5);
    auto span2 = std::dynamic_pointer_cast<VlmInfSpan>((*back)->element("ax0", sp->name()));
    ASSERT_TRUE(span2);
    // The alpha is folded into the colour on reading: 0.25 * 255 = 63.75 rounds to 64, hex 40, in
    // place of the ff that was set.
    EXPECT_EQ(span2->paramfetchter(), (Record{{"fc", "#ff000040"}, {"alpha", 0.25}}));

    auto copied = std::dynamic_pointer_cast<VlmInfLine>(ln->copy(ax1));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->settings(), green);
    EXPECT_EQ(drawnLine(*copied)->get_linewidth(), 3.5);
    // The clipboard holds an undrawn copy that pastes with the look.
    VlmArtistPtr held = sp->detach();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->drawn(), nullptr);
    auto pasted = std::dynamic_pointer_cast<VlmInfSpan>(held->copy(ax1));
    ASSERT_TRUE(pasted);
    // The colour still ends in 40 after detaching and pasting. Had the alpha been folded in twice,
    // it would have shrunk to 10.
    EXPECT_EQ(pasted->paramfetchter(), (Record{{"fc", "#ff000040"}, {"alpha", 0.25}}));
}

TEST_F(Overlays, TheSpanRecordIsReadAndAppliedWhole)
{
    auto el = span();
    ASSERT_TRUE(el);
    const Record first = el->settings();
    EXPECT_EQ(first.at("alpha"), 0.5);
    // Half of 255 is 127.5, which rounds to 128, hex 80.
    EXPECT_TRUE(first.at("fc").toString().endsWith("80"));
    auto *band = dynamic_cast<plot::Patch *>(el->drawn());
    ASSERT_TRUE(band);
    // A record lacking a key or holding a wrong value changes nothing.
    const Record cases[] = {Record{{"fc", "#ff0000ff"}}, Record{{"alpha", 0.2}}, Record{{"fc", "nocolour"}, {"alpha", 0.2}},
                            Record{{"fc", "#ff0000ff"}, {"alpha", 2}}};
    // The first two records each lack one of the two keys. The third pairs a readable alpha with
    // an unreadable colour, and the fourth a good colour with an alpha above 1, so a valid half
    // must not be applied either.
    for (const Record &bad : cases) {
        SCOPED_TRACE(bad.repr().toStdString());
        EXPECT_FALSE(el->parmsetter(bad));
        EXPECT_EQ(el->settings(), first);
        EXPECT_EQ(el->paramfetchter(), first);
    }
    // Without an alpha of its own the colour's alpha counts.
    ASSERT_TRUE(el->parmsetter(Record{{"fc", "#0000ff80"}, {"alpha", Value()}}));
    // The empty alpha is read back as empty, not as the 0.5 the span was created with, and the
    // colour keeps its own 80.
    EXPECT_EQ(el->paramfetchter(), (Record{{"fc", "#0000ff80"}, {"alpha", Value()}}));
}

TEST_F(Overlays, TheLineSettingsDialogAppliesWhatItsEditorHolds)
{
    auto el = line();
    ASSERT_TRUE(el);
    ASSERT_TRUE(el->setterwidget(w.operator->()));
    // The dialog is found among the window's children, the window being what setterwidget() was
    // given. Exactly one is required before front() is taken.
    const QList<figureeditwidget::ArtistParmSetter *> dialogs = w->findChildren<figureeditwidget::ArtistParmSetter *>();
    ASSERT_EQ(dialogs.size(), 1);
    figureeditwidget::ArtistParmSetter *dialog = dialogs.front();
    EXPECT_EQ(dialog->windowTitle(), el->name() + " Parameter Setting");
    EXPECT_EQ(dialog->readsetting(), el->settings());
    // Nothing was edited, so this is a plain round trip from the editor to the element. The dialog
    // can still be read afterwards.
    dialog->apply();
    EXPECT_EQ(el->settings(), dialog->readsetting());
    QWidget *embedded = el->getuiparmsetter();
    ASSERT_TRUE(embedded);
    // The test disposes of the embedded editor itself, separately from the dialog.
    delete embedded;
    dialog->reject();
}

TEST_F(Overlays, TheSpanSettingsDialogAppliesWhatItsEditorHolds)
{
    auto el = span();
    ASSERT_TRUE(el);
    ASSERT_TRUE(el->setterwidget(w.operator->()));
    const QList<figureeditwidget::ArtistParmSetter *> dialogs = w->findChildren<figureeditwidget::ArtistParmSetter *>();
    ASSERT_EQ(dialogs.size(), 1);
    figureeditwidget::ArtistParmSetter *dialog = dialogs.front();
    EXPECT_EQ(dialog->readsetting().at("fc"), el->settings().at("fc"));
    auto *editor = dialog->findChild<figureeditwidget::PolygonEditor *>();
    ASSERT_TRUE(editor);
    editor->pgfc->setColor(QStringLiteral("#00ff0040"));
    dialog->apply();
    // Hex 40 is 64, so the picked colour also sets the alpha to 64 / 255, about 0.251, replacing
    // the former 0.5.
    EXPECT_EQ(el->settings(), (Record{{"fc", "#00ff0040"}, {"alpha", 64 / 255.0}}));
    EXPECT_EQ(dynamic_cast<plot::Patch *>(el->drawn())->get_facecolor().g, 1.0);
    dialog->reject();
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// A span added from the figure menu without an opacity of its own is half transparent,
// so the data under it stays in sight.
// The set-up of a figure pasted onto another restyles its reference lines and spans
// with the source's looks; each stays where it lies.
TEST_F(Overlays, APastedSetupGivesReferenceLinesAndSpansTheirLookNotTheirPlace)
{
    const QString line = w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}, "ax0");
    // Unlike span(), this passes no alpha, so the opaque colour set below is read back with its ff
    // unchanged. The local names hide the fixture's line() and span() in this test.
    const QString span = w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}}, "ax1");
    auto al = std::dynamic_pointer_cast<VlmInfLine>(w->element("ax0", line));
    auto as = std::dynamic_pointer_cast<VlmInfSpan>(w->element("ax1", span));
    ASSERT_TRUE(al && as);
    Record look = al->settings();
    look.insert("linecolor", "#0000ffff");
    look.insert("linewidth", 4.0);
    ASSERT_TRUE(al->parmsetter(look));
    Record fill = as->settings();
    fill.insert("fc", "#00ff00ff");
    ASSERT_TRUE(as->parmsetter(fill));

    WindowGuard b(emptyFigure("b"));
    // The target's elements run the other way and lie elsewhere, so a place carried over with the
    // look would be noticed.
    const QString bline = b->addinfline(Record{{"linetype", "HLine"}, {"pos", 0.5}, {"min", 0.0}, {"max", 1.0}}, "ax0");
    const QString bspan = b->addinfspan(Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 0.2}, {"ymax", 0.4}}, "ax1");
    // getfigureparm() is called on both figures before the paste. The target is b, and the source
    // is passed as the argument.
    w->setupio().getfigureparm();
    b->setupio().getfigureparm();
    b->setupio().pasteallparm(w->setupio());
    auto bl = std::dynamic_pointer_cast<VlmInfLine>(b->element("ax0", bline));
    auto bs = std::dynamic_pointer_cast<VlmInfSpan>(b->element("ax1", bspan));
    ASSERT_TRUE(bl && bs);
    EXPECT_EQ(bl->linetype(), "HLine");
    EXPECT_EQ(bl->drawparm().at("pos"), Value(0.5));
    EXPECT_EQ(bl->settings().at("linecolor"), Value("#0000ffff"));
    EXPECT_DOUBLE_EQ(drawnLine(*bl)->get_linewidth(), 4.0);
    EXPECT_EQ(bs->plotparm().at("spantype"), Value("hspan"));
    EXPECT_EQ(bs->settings().at("fc"), Value("#00ff00ff"));
}

TEST_F(Overlays, ASpanFromTheMenuIsHalfTransparent)
{
    w->current_axobname = "ax0";
    // Queued before the action is triggered: the timer fires once an event loop runs, which is
    // while trigger() waits on the dialog. It accepts the dialog with its values untouched.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<figureeditwidget::InfinitySpanparm *>(top); d && d->isVisible()) d->accept();
    });
    w->actioncontainer.value("actionaddinfspan")->trigger();
    // The menu action returns no name, so the new span is searched for among the elements of the
    // axes made current above.
    std::shared_ptr<VlmInfSpan> span;
    for (const QString &name : w->setupio().ax_artistlist("ax0"))
        if (auto s = std::dynamic_pointer_cast<VlmInfSpan>(w->element("ax0", name))) span = s;
    ASSERT_TRUE(span);
    auto *band = dynamic_cast<plot::Patch *>(span->drawn());
    ASSERT_TRUE(band);
    // The opacity is checked on the drawn patch as well as in the record, since both must hold the
    // default.
    EXPECT_EQ(band->get_alpha(), std::optional<double>(0.5));
    EXPECT_EQ(span->settings().at("alpha"), Value(0.5));
}

} // namespace
} // namespace velmora::vlmfig::test
