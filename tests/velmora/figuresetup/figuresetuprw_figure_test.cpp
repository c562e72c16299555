// The figure record and the paste of setups between figures.
#include "setupfixture.h"

#include "core/errors.h"
#include "core/json.h"

#include "testutil.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// Passes a record through JSON text and back, giving what a reader of the written form would get.
Record viaJson(const Record &r)
{
    return json::readRecord(json::write(Value(r)));
}

TEST(FigureSetupFigureRecord, SizeIsRecordedInCentimetres)
{
    GridFigure g(1, 1);
    const Record r = g.model->getfigureparm();
    EXPECT_EQ(r.keys(), (QStringList{"figsize", "facecolor", "autolayout", "top", "bottom", "left", "right", "hspace",
                                     "wspace"}));
    // Figure sizes are in inches and the record in centimetres: 6.4 x 2.54 = 16.256 and 4.8 x 2.54
    // = 12.192.
    const List &size = r.at("figsize").toList();
    EXPECT_DOUBLE_EQ(size[0].toDouble(), 16.256);
    EXPECT_DOUBLE_EQ(size[1].toDouble(), 12.192);
    EXPECT_EQ(r.at("facecolor"), Value("#ffffffff"));
    // getfigureparm() does more than return the record: the model also holds it from then on, and
    // figureparam() gives that held record without reading the figure again.
    EXPECT_TRUE(g.model->figureparam().identical(r));

    Record bigger = r;
    // 8 cm is 3.1496 in, or 314.96 pixels at 100 dots per inch; 6 cm gives 236.2, which rounds to
    // 236. The owner window is resized to these numbers.
    bigger.insert("figsize", List{8.0, 6.0});
    g.model->setFigureParam(bigger);
    EXPECT_DOUBLE_EQ(g.fig->get_size_inches().first, 8.0 / 2.54);
    EXPECT_EQ(g.owner.width, 315);   // 314.96... pixels, rounded
    EXPECT_EQ(g.owner.height, 236);
    // The first record leads back to exactly 640 x 480, so the change to centimetres and back
    // loses no pixel.
    g.model->setFigureParam(r);
    EXPECT_EQ(std::make_pair(g.owner.width, g.owner.height), std::make_pair(640, 480));
}

TEST(FigureSetupFigureRecord, GridFiguresRoundTrip)
{
    GridFigure g(2, 2);
    // Uneven ratios that differ between the two directions, so that swapped or defaulted ratios
    // can't pass unnoticed.
    g.gs->set_width_ratios({1, 2});
    g.gs->set_height_ratios({3, 1});
    g.fig->suptitle("Events", Record{{"fontsize", 16}, {"color", "C1"}});
    g.fig->supxlabel("Time (s)");
    // A read record asks for the tight layout, which then sets the margins it holds.
    g.model->setFigureParam(g.model->getfigureparm());
    const Record first = g.model->getfigureparm();
    EXPECT_TRUE(first.contains("suptitle"));
    EXPECT_TRUE(first.contains("supxlabel"));
    EXPECT_FALSE(first.contains("supylabel"));   // absent, not null
    EXPECT_EQ(first.at("width_ratios"), Value(List{1.0, 2.0}));
    const Record stored = viaJson(first);
    // Has to hold before the record is applied; otherwise a difference found further down could
    // come from the JSON step as well as from the setter.
    ASSERT_TRUE(stored.identical(first));

    // A new grid of the same shape with neither texts nor ratios set, so whatever matches below
    // was brought by the record.
    GridFigure h(2, 2);
    h.model->setFigureParam(stored);
    const Record again = h.model->getfigureparm();
    EXPECT_TRUE(again.identical(first)) << again.repr().toStdString() << "\n" << first.repr().toStdString();
    EXPECT_EQ(h.fig->get_suptitle()->get_text(), "Events");
    EXPECT_EQ(h.gs->get_height_ratios(), (std::vector<double>{3, 1}));
}

TEST(FigureSetupFigureRecord, SingleCellFiguresKeepNoSuperTexts)
{
    GridFigure g(1, 1);
    g.fig->suptitle("Not recorded");
    // For a 1 x 1 grid the read leaves out the super texts and the ratios, even though this figure
    // does have a title.
    const Record r = g.model->getfigureparm();
    EXPECT_FALSE(r.contains("suptitle"));
    EXPECT_FALSE(r.contains("width_ratios"));
    // A record that carries one still sets it.
    GridFigure grid(1, 2);
    grid.fig->suptitle("Pasted");
    Record withTitle = r;
    withTitle.insert("suptitle", grid.model->getfigureparm().at("suptitle"));
    withTitle.insert("supylabel", Value());   // null is skipped
    GridFigure h(1, 1);
    h.model->setFigureParam(withTitle);
    EXPECT_EQ(h.fig->get_suptitle()->get_text(), "Pasted");
    EXPECT_FALSE(h.fig->get_supylabel());
}

TEST(FigureSetupFigureRecord, MarginsApplyWithoutAutolayout)
{
    GridFigure g(1, 1);
    Record r = g.model->getfigureparm();
    EXPECT_EQ(r.at("autolayout"), Value(true));
    // With the tight layout on, the margins are computed at layout and a given "left" would not
    // stay.
    r.insert("autolayout", false);
    r.insert("left", 0.3);
    // A key the figure has no use for: it is accepted and stays in the held record until the next
    // read replaces that record.
    r.insert("extra", "kept");
    g.model->setFigureParam(r);
    EXPECT_DOUBLE_EQ(g.fig->subplotpars().left, 0.3);
    EXPECT_EQ(g.model->figureparam().at("extra"), Value("kept"));
    // The next read gives the figure's own record again.
    EXPECT_FALSE(g.model->getfigureparm().contains("extra"));
    // Layout alone.
    Record layout = g.model->subplotsparm();
    layout.insert("autolayout", false);
    layout.insert("bottom", 0.25);
    // Applies the layout part of the record alone, so margins can be changed without passing size,
    // colour or texts.
    g.model->setSubplotsparm(layout);
    EXPECT_DOUBLE_EQ(g.fig->subplotpars().bottom, 0.25);
}

// The switches count by their truth value; a super text's font may name only some of
// its keys, and its position is the first two items of "pos".
TEST(FigureSetupFigureRecord, SwitchesByTruthAndPartialSuperTextFonts)
{
    GridFigure g(2, 1);
    Record r = g.model->getfigureparm();
    // The switches are given as integers, 0 here and 1 for "alignedx", instead of booleans.
    r.insert("autolayout", 0);
    r.insert("left", 0.3);
    r.insert("alignedx", 1);
    // The font names a family but no size or weight, which must not be an error. Of "pos" the
    // third item is ignored, so the text sits at y 0.9.
    r.insert("suptitle", Record{{"label", "Events"},
                                {"font", Record{{"family", "DejaVu Sans"}}},
                                {"ha", "center"},
                                {"va", "top"},
                                {"pos", List{0.5, 0.9, 0.0}},
                                {"color", "#000000ff"}});
    g.model->setFigureParam(r);
    EXPECT_FALSE(g.fig->get_tight_layout());
    EXPECT_DOUBLE_EQ(g.fig->subplotpars().left, 0.3);
    ASSERT_TRUE(g.fig->get_suptitle());
    EXPECT_EQ(g.fig->get_suptitle()->get_text(), "Events");
    EXPECT_DOUBLE_EQ(g.fig->get_suptitle()->get_position().y, 0.9);
    Record layout = g.model->subplotsparm();
    layout.insert("autolayout", 1);
    g.model->setSubplotsparm(layout);
    EXPECT_TRUE(g.fig->get_tight_layout());
}

TEST(FigureSetupFigureRecord, BadRecordsChangeNothing)
{
    // With remove set, the key is taken out and value is not used; otherwise value replaces what
    // the record has under the key.
    struct Bad {
        const char *key;
        Value value;
        bool remove;
    };
    // The grid is 2 x 2, so each ratio list needs two positive items: {1.0} is too short, and
    // {1.0, -1.0} has the right length but a negative share. The size cases cover a huge width and
    // a missing height.
    const Bad cases[] = {
        {"width_ratios", Value(), true},
        {"width_ratios", List{1.0}, false},
        {"height_ratios", List{1.0, -1.0}, false},
        {"figsize", List{1e9, 10.0}, false},
        {"figsize", List{10.0}, false},
        {"facecolor", "nocolour", false},
        {"autolayout", Value(), true},   // any value counts by its truth, but it must be there
    };
    for (const Bad &b : cases) {
        SCOPED_TRACE(b.key);
        GridFigure g(2, 2);
        const Record before = g.model->getfigureparm();
        Record r = before;
        // A valid new size goes in beside the bad value, so a setter that resized before checking
        // the rest would be seen. The two "figsize" cases overwrite it just below.
        r.insert("figsize", List{5.0, 5.0});
        if (b.remove)
            r.remove(QLatin1String(b.key));
        else
            r.insert(QLatin1String(b.key), b.value);
        try {
            g.model->setFigureParam(r);
            ADD_FAILURE() << "applied";
        } catch (const Error &e) {
            // The message must name the offending key, so the user can find the wrong entry.
            EXPECT_TRUE(e.message().contains(QLatin1String(b.key))) << e.message().toStdString();
        }
        // Figure, window and held record are checked separately, since each could be changed
        // without the others.
        EXPECT_DOUBLE_EQ(g.fig->get_size_inches().first, 6.4);
        EXPECT_EQ(g.owner.resizes, 0);
        EXPECT_TRUE(g.model->figureparam().identical(before));
    }
}

TEST(FigureSetupFigureRecord, AnyWrongValueAppliesWholeOrNotAtAll)
{
    // Some of these values are valid for some keys, such as true for "autolayout". The test
    // therefore doesn't say which pairs must fail, just that a failing one leaves no trace.
    const Value wrong[] = {Value(), Value("x"), Value(-1e308), Value(List{}), Value(Record{}), Value(true),
                           Value(List{1.0, 2.0, 3.0})};
    // Supplies the keys to try; two cells and a title bring in the ratios and the super text,
    // which a single-cell record lacks.
    GridFigure probe(1, 2);
    probe.fig->suptitle("S");
    Record base = probe.model->getfigureparm();
    // Switched off so that the margins in the record are applied, and wrong margin values with
    // them.
    base.insert("autolayout", false);
    for (const QString &key : base.keys()) {
        for (const Value &v : wrong) {
            // A new figure for each pair of key and value, so that a record that did apply can't
            // influence the next one.
            GridFigure g(1, 2);
            g.fig->suptitle("S");
            const Record before = g.model->getfigureparm();
            Record r = base;
            r.insert("figsize", List{5.0, 5.0});
            r.insert(key, v);
            try {
                g.model->setFigureParam(r);
            } catch (const Error &) {
                EXPECT_DOUBLE_EQ(g.fig->get_size_inches().first, 6.4) << key.toStdString() << " " << v.repr().toStdString();
                // Reads the figure again instead of asking for the held record, so a change to the
                // figure itself is caught too.
                EXPECT_TRUE(g.model->getfigureparm().identical(before)) << key.toStdString() << " " << v.repr().toStdString();
            }
        }
    }
}

// --- paste

struct SetupPair {
    // Builds two figures of the same shape, each with one "line0" per axes, then gives the source
    // its own titles, limits, labels and face colour. The target keeps its defaults, so any of
    // these values found there was pasted.
    SetupPair(int rows, int cols) : src(rows, cols), dst(rows, cols)
    {
        for (GridFigure *g : {&src, &dst})
            for (int i = 0; i < rows * cols; ++i) {
                auto line = std::make_shared<LineElement>(g->ax(i), "line0");
                g->model->addartist(g->ax(i), "line0", line);
                // Makes the model hold a record for this axes. The loop below starts from
                // axesparm(), which is null for an axes whose record was not read.
                g->model->get_axparm(g->ax(i));
            }
        for (int i = 0; i < rows * cols; ++i) {
            Record rec = src.model->axesparm(src.model->obname(src.ax(i))).toRecord();
            rec["faceparm"].record().insert("title", QStringLiteral("src %1").arg(i));
            // The upper limit depends on the axes, 5 for the first and 6 for the second, so
            // records pasted to the wrong axes are noticed.
            rec["xaxisparm"].record().insert("xlim", List{-1.0, double(i + 5)});
            src.model->axsetter(rec, src.model->obname(src.ax(i)));
            src.model->getartist(src.model->obname(src.ax(i)), "line0")
                ->setPlotparm(Record{{"label", QStringLiteral("pasted %1").arg(i)}, {"lw", 3.0}});
        }
        Record fr = src.model->getfigureparm();
        // Half-transparent red, which also shows whether the alpha travels.
        fr.insert("facecolor", "#ff000080");
        src.model->setFigureParam(fr);
        // The target holds a figure record of its own before any paste, as a figure in use would.
        dst.model->getfigureparm();
    }
    GridFigure src, dst;
};

TEST(FigureSetupPaste, WholeSetupTravels)
{
    SetupPair p(1, 2);
    p.dst.model->pasteallparm(*p.src.model);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.dst.ax(i)->get_title(), QStringLiteral("src %1").arg(i));
        EXPECT_EQ(p.dst.ax(i)->get_xlim(), std::make_pair(-1.0, double(i + 5)));
        auto el = std::static_pointer_cast<LineElement>(p.dst.model->getartist(p.dst.model->obname(p.dst.ax(i)), "line0"));
        EXPECT_EQ(el->line()->get_label(), QStringLiteral("pasted %1").arg(i));
    }
    // The true asks for the alpha digits; without them the "80" could not be compared.
    EXPECT_EQ(plot::to_hex(p.dst.fig->get_facecolor(), true), "#ff000080");
    // The two models share nothing: a refresh of the target's limits leaves the source.
    p.dst.ax(0)->set_xlim(0.0, 1.0);
    p.dst.model->updateaxlim("ax0");
    EXPECT_EQ(p.src.model->axesparm("ax0").toRecord().at("xaxisparm").toRecord().at("xlim"), Value(List{-1.0, 5.0}));
}

TEST(FigureSetupPaste, CopyOutlivesTheCopiedWindow)
{
    SetupPair p(1, 2);
    // The copy must own its records: model and figure of the source are both gone by the time it
    // is pasted. The model is reset first because it works on the figure.
    const FigureSetupCopy copy = p.src.model->copysetup();
    p.src.model.reset();   // the copied window is closed
    p.src.fig.reset();
    p.dst.model->pasteallparm(copy);
    EXPECT_EQ(p.dst.ax(1)->get_title(), "src 1");
}

TEST(FigureSetupPaste, OnlyMatchingShapesAndKindsArePasted)
{
    {   // different axes counts: nothing happens
        // Two axes against three: the paste returns without an error and leaves the target's
        // record as it was.
        GridFigure a(1, 2), b(1, 3);
        const Record before = b.model->getfigureparm();
        b.model->pasteallparm(*a.model);
        EXPECT_TRUE(b.model->figureparam().identical(before));
    }
    {   // element kinds paired by position: a different kind is skipped
        // Elements are paired by their place in the axes, not by name. Place 0 is "line0" on both
        // sides and is pasted; place 1 is a scatter against a stem and is skipped; "u" at place 2
        // has no partner.
        SetupPair p(1, 1);
        auto extraSrc = std::make_shared<LineElement>(p.src.ax(0), "s", "scatter");
        auto extraDst = std::make_shared<LineElement>(p.dst.ax(0), "t", "stem");
        auto third = std::make_shared<LineElement>(p.dst.ax(0), "u");
        p.src.model->addartist(p.src.ax(0), "s", extraSrc);
        p.dst.model->addartist(p.dst.ax(0), "t", extraDst);
        p.dst.model->addartist(p.dst.ax(0), "u", third);   // beyond the source's slot
        extraSrc->setPlotparm(Record{{"label", "from scatter"}});
        p.dst.model->pasteallparm(*p.src.model);
        // An untouched element still has its own name as label, so "t" and "u" show that nothing
        // was written to them.
        EXPECT_EQ(extraDst->plotparm().at("label"), Value("t"));
        EXPECT_EQ(third->plotparm().at("label"), Value("u"));
        EXPECT_EQ(p.dst.model->getartist("ax0", "line0")->plotparm().at("label"), Value("pasted 0"));
    }
    {   // axes of different kinds keep their records; their elements are pasted
        GridFigure a(1, 1);
        plot::Figure fig;
        // Built by hand instead of with GridFigure, because the axes has to be added under another
        // kind, "polar".
        FigureSetupRw m(&fig);
        plot::Axes *ax = fig.add_subplot();
        m.addaxs(ax, "ax0", QStringLiteral("polar"));
        auto el = std::make_shared<LineElement>(ax, "line0");
        m.addartist(ax, "line0", el);
        auto srcEl = std::make_shared<LineElement>(a.ax(0), "line0");
        a.model->addartist(a.ax(0), "line0", srcEl);
        srcEl->setPlotparm(Record{{"label", "x"}});
        // The source must hold an axes record here; without one there would be nothing to paste,
        // and the null check below would prove nothing.
        a.model->get_axparm(a.ax(0));
        a.model->getfigureparm();
        m.pasteallparm(*a.model);
        // The target's record was not read before the paste, so it is still null unless the paste
        // wrote one.
        EXPECT_TRUE(m.axesparm("ax0").isNull());
        EXPECT_EQ(el->plotparm().at("label"), Value("x"));
    }
}

TEST(FigureSetupPaste, RecordsThatCannotTravelStopItFirst)
{
    {   // a copied figure record that cannot be applied: nothing is pasted
        SetupPair p(1, 2);
        FigureSetupCopy copy = p.src.model->copysetup();
        // For a 1 x 2 grid the ratios are required, so this record can't be applied to the target.
        copy.figureparam.remove("width_ratios");
        EXPECT_THROW(p.dst.model->pasteallparm(copy), KeyError);
        // The axes titles and the element labels are untouched as well, which means the figure
        // record is checked before either of them is pasted.
        EXPECT_EQ(p.dst.ax(0)->get_title(), "");
        EXPECT_EQ(p.dst.model->getartist("ax0", "line0")->plotparm().at("label"), Value("line0"));
    }
    {   // a copied axes without a record gives none and the rest travels
        SetupPair p(1, 2);
        FigureSetupCopy copy = p.src.model->copysetup();
        // A null record skips this axes alone; the second axes and the figure colour still arrive.
        copy.axes[0].axesparm = Value();
        p.dst.model->pasteallparm(copy);
        EXPECT_EQ(p.dst.ax(0)->get_title(), "");
        EXPECT_EQ(p.dst.ax(1)->get_title(), "src 1");
        EXPECT_EQ(plot::to_hex(p.dst.fig->get_facecolor(), true), "#ff000080");
    }
}

TEST(FigureSetupPaste, ReadOnlyElementsArePassedOver)
{
    SetupPair p(1, 1);
    auto note = std::static_pointer_cast<LineElement>(p.dst.model->getartist("ax0", "line0"));
    // Set on the target's element: what counts is whether the receiving side can be written. Its
    // label therefore stays "line0" instead of becoming "pasted 0".
    note->readOnly = true;
    p.dst.model->pasteallparm(*p.src.model);
    EXPECT_EQ(note->plotparm().at("label"), Value("line0"));
    EXPECT_EQ(p.dst.ax(0)->get_title(), "src 0");   // the rest of the setup still travels
}

TEST(FigureSetupPaste, CanvasRecordBetweenGrids)
{
    {   // same shape: the whole record
        SetupPair p(1, 2);
        p.src.fig->suptitle("Title");
        // SetupPair read the source's record before there was a title, so it must be read again
        // for the held record to include it.
        p.src.model->getfigureparm();
        p.dst.model->pastecanvasparm(*p.src.model);
        EXPECT_EQ(p.dst.fig->get_suptitle()->get_text(), "Title");
        QStringList mine = p.dst.model->figureparam().keys(), theirs = p.src.model->figureparam().keys();
        // The keys may come in a different order on the two sides; sorting leaves just the
        // question whether the same ones are there.
        mine.sort();
        theirs.sort();
        EXPECT_EQ(mine, theirs);
    }
    {   // different shapes: size, colour and margins only, with a warning
        // Both grids have two cells, so the number of axes agrees and it is the arrangement that
        // differs.
        GridFigure a(1, 2), b(2, 1);
        a.fig->suptitle("Not pasted");
        Record r = a.model->getfigureparm();
        r.insert("figsize", List{10.0, 5.0});
        r.insert("left", 0.2);
        a.model->setFigureParam(r);
        // Kept for the end of this block: a paste between different shapes may change values but
        // must not add or drop keys.
        const QStringList keysBefore = b.model->getfigureparm().keys();
        velmora::test::LogCapture log;
        b.model->pastecanvasparm(*a.model);
        EXPECT_TRUE(log.contains("this two fig have different gridspec, some parm will lost"));
        EXPECT_FALSE(b.fig->get_suptitle());
        EXPECT_DOUBLE_EQ(b.fig->subplotpars().left, 0.2);
        // The margins stay although the source's autolayout is on: the next draw
        // does not lay the figure out over them.
        EXPECT_TRUE(r.at("autolayout").toBool());
        b.fig->set_tight_layout(true);   // as every figure window's figure starts
        b.model->pastecanvasparm(*a.model);
        b.fig->render_image(50);
        EXPECT_DOUBLE_EQ(b.fig->subplotpars().left, 0.2);
        // 10 cm is 393.7 pixels at 100 dots per inch, so the window becomes 394 wide; the 50 given
        // to the render call has no part in it.
        EXPECT_EQ(b.owner.width, int(std::lround(10.0 / 2.54 * 100)));
        EXPECT_EQ(b.model->figureparam().keys(), keysBefore);
        EXPECT_EQ(b.model->figureparam().at("figsize"), Value(List{10.0, 5.0}));
    }
    {   // without grid specs: refused before anything changes
        // Neither model knows a grid, so the shapes can't be compared and both kinds of paste
        // throw.
        plot::Figure f1, f2;
        FigureSetupRw m1(&f1), m2(&f2);
        EXPECT_THROW(m2.pastecanvasparm(m1), ValueError);
        EXPECT_THROW(m2.pasteallaxesparm(m1.copysetup()), ValueError);
    }
}

TEST(FigureSetupFigureRecord, ASuperTextTakesTheFontSizeAndWeightOfItsRecord)
{
    // The figure's own title size and weight must not override the record's font.
    GridFigure g(2, 1);
    g.fig->suptitle("Events");
    Record r = g.model->getfigureparm();
    // Title and font are copies, so each has to be inserted into its parent again after the
    // change: the font into the title, the title into the record.
    Record title = r.at("suptitle").toRecord();
    Record font = title.at("font").toRecord();
    font.insert("size", 22.0);
    font.insert("weight", "bold");
    title.insert("font", font);
    r.insert("suptitle", title);
    g.model->setFigureParam(r);
    EXPECT_DOUBLE_EQ(g.fig->get_suptitle()->get_fontsize(), 22.0);
    EXPECT_EQ(g.fig->get_suptitle()->get_fontweight(), Value("bold"));
    // Read from the figure once more, so the size is shown to survive the whole way from record to
    // text and back.
    const Record back = g.model->getfigureparm().at("suptitle").toRecord().at("font").toRecord();
    EXPECT_EQ(back.at("size"), Value(22.0));
}

} // namespace
} // namespace velmora::vlmfig::test
