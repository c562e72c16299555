// The 3-D line and 3-D scatter elements: labels from names and units, the record read
// back from the drawing, records applied and refused, the figure file and copies.
#include "fig3dfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmsurface.h"
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"

#include "core/errors.h"
#include "plot/text.h"

namespace velmora::vlmfig::test {
namespace {

// Four points with a different value in each coordinate and one negative y, so a swapped or
// shifted column shows. Every call builds new data, which is why the tests compare the columns by
// value.
XYZDataPtr points() { return makeXYZData({0, 1, 2, 3}, {0.5, -1.25, 2, 4}, {10, 20, 15, 30}); }

// One row for each points class. The tests loop over the rows and work through the common base, so
// both classes must meet the same checks except where a test looks at the kind name.
struct Kind {
    const char *kind;
    std::function<std::shared_ptr<VlmPoints3d>(QString, XYZDataPtr, plot::Axes *, QStringList, QStringList, std::optional<Record>)> make;
    // The keys plotparm() must give, in this order, since the lists are compared item by item.
    QStringList keys;
};

std::vector<Kind> kinds()
{
    // The line has eleven style keys. The scatter has seven: it lacks the width, style, draw style
    // and colour of a connecting line.
    return {
        {"line3d",
         [](QString n, XYZDataPtr d, plot::Axes *a, QStringList l, QStringList u, std::optional<Record> p) {
             return std::make_shared<VlmLine3d>(n, d, a, l, u, p);
         },
         {"linelabel", "linewidth", "linestyle", "drawstyle", "linecolor", "markerstyle", "markersize", "markeredgewidth",
          "markeredgecolor", "markerfacecolor", "fillstyle"}},
        {"scatter3d",
         [](QString n, XYZDataPtr d, plot::Axes *a, QStringList l, QStringList u, std::optional<Record> p) {
             return std::make_shared<VlmScatter3d>(n, d, a, l, u, p);
         },
         {"linelabel", "markerstyle", "markersize", "markeredgewidth", "markeredgecolor", "markerfacecolor", "fillstyle"}},
    };
}

using Points3d = Fig3d;

TEST_F(Points3d, DrawnLabelledAndReadBack)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.kind);
        // Clearing lets the second kind set its own labels. Otherwise those left by the first
        // would satisfy the checks below.
        ax0->clear();
        auto el = k.make("p0", points(), ax0, {"Time", "Current", "Count"}, {"s", "pA", ""}, Record{{"linelabel", "given"}});
        el->create();
        EXPECT_EQ(el->artisttype(), k.kind);
        // A name and its unit are joined by a slash. An empty unit adds no slash, so "Count" with
        // "" stays "Count".
        EXPECT_EQ(ax0->get_xlabel(), "Time/s");
        EXPECT_EQ(ax0->get_ylabel(), "Current/pA");
        EXPECT_EQ(ax0->get_zlabel(), "Count");
        // The record given is replaced by the one read from the line.
        const Record p = el->plotparm();
        EXPECT_EQ(p.keys(), k.keys);
        // The label is the element's name, although the record passed in said "given".
        EXPECT_EQ(p.at("linelabel"), "p0");
        ASSERT_TRUE(el->artist());
        EXPECT_EQ(el->artist()->get_zdata(), points()->z);
        EXPECT_EQ(el->xyzdata().size(), 4u);
        // The columns are turned into one triple for each point: index 1 takes 1, -1.25 and 20
        // from x, y and z.
        EXPECT_EQ(el->xyzdata()[1], (std::array<double, 3>{1, -1.25, 20}));
        if (std::string(k.kind) == "scatter3d") {
            // The scatter is a line artist as well, with its connecting line switched off and a
            // dot as marker.
            EXPECT_EQ(el->artist()->get_linestyle(), "None");
            EXPECT_EQ(el->artist()->get_marker(), ".");
        } else {
            // Nine characters are a hash and two hex digits each for red, green, blue and alpha.
            EXPECT_EQ(p.at("linecolor").toString().size(), 9);
        }
    }
    // Default names and units label the axes X, Y and Z.
    ax0->clear();
    VlmLine3d plain(QStringLiteral("line3d0"), points(), ax0);
    plain.create();
    EXPECT_EQ(ax0->get_xlabel(), "X");
    EXPECT_EQ(ax0->get_zlabel(), "Z");
}

TEST_F(Points3d, RecordsAppliedOrRefusedWhole)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.kind);
        auto el = k.make("p0", points(), ax0, {"X", "Y", "Z"}, {"", "", ""}, std::nullopt);
        el->create();
        const Record before = el->plotparm();
        Record p = before;
        p.insert("markersize", 12.0);
        p.insert("markerfacecolor", "#00ff00");
        ASSERT_TRUE(el->parmsetter(p));
        // The record comes back exactly as set, with the six-digit colour not rewritten to the
        // eight-digit form.
        EXPECT_EQ(el->plotparm(), p);
        EXPECT_EQ(el->artist()->get_markersize(), 12.0);
        // A record without a key, or with a size out of range, changes nothing.
        for (const char *broken : {"drop", "huge"}) {
            // Each bad record starts from the accepted one and breaks a single key, so the refusal
            // can be put down to that key.
            Record bad = p;
            if (std::string(broken) == "drop") bad.remove("markersize");
            else bad.insert("markeredgewidth", 5000.0);
            // This change is valid by itself. If records were applied key by key, the new label
            // could reach the line before the bad key stopped the rest, and the label check below
            // would catch it.
            bad.insert("linelabel", "renamed");
            // The log is captured from before the call, as a refusal is told by a false return and
            // this log line, not by an exception.
            LogLines log;
            EXPECT_FALSE(el->parmsetter(bad));
            EXPECT_TRUE(log.contains("newparm has error, return old parm"));
            EXPECT_EQ(el->plotparm(), p);
            EXPECT_EQ(el->artist()->get_label(), "p0");
            EXPECT_EQ(el->artist()->get_markersize(), 12.0);
        }
        if (std::string(k.kind) == "scatter3d") {
            // Any record leaves the markers unconnected.
            EXPECT_EQ(el->artist()->get_linestyle(), "None");
        }
    }
}

// The check on column lengths has to come before drawing. The child count taken first proves that
// a throwing create() leaves no half-made line in the axes.
TEST_F(Points3d, UnequalColumnsAreRefusedBeforeAnythingIsDrawnOrWritten)
{
    const size_t children = ax0->get_children().size();
    // The y column has two values against three in x and z.
    VlmLine3d el(QStringLiteral("l"), makeXYZData({0, 1, 2}, {0, 1}, {0, 1, 2}), ax0);
    EXPECT_THROW(el.create(), ValueError);
    EXPECT_EQ(ax0->get_children().size(), children);
    // Reading the points out is refused too, rather than cut to the shortest column.
    EXPECT_THROW(el.xyzdata(), ValueError);
    // Without 3-D axes nothing is drawn either.
    WindowGuard flat(emptyFigure());
    // The data is good here and the axes are flat, so the error is a TypeError instead of the
    // ValueError for bad columns.
    VlmScatter3d sc(QStringLiteral("s"), points(), flat->setupio().axes("ax0"));
    EXPECT_THROW(sc.create(), TypeError);
}

TEST(Points3dFile, KeptThroughTheFigureFileAndCopied)
{
    // These tests do not use the fixture, whose SetUp would do this, so they register the kinds
    // themselves.
    registerElementKinds();
    velmora::test::TempDir dir;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.kind);
        // A window for each kind keeps the names apart: both elements are called "pts" in "ax0".
        WindowGuard w(empty3dFigure());
        auto *ax0 = dynamic_cast<plot::Axes3D *>(w->setupio().axes("ax0"));
        auto *ax1 = dynamic_cast<plot::Axes3D *>(w->setupio().axes("ax1"));
        auto el = k.make("pts", points(), ax0, {"Time", "Current", "Count"}, {"s", "pA", ""}, std::nullopt);
        el->create();
        w->addartist(ax0, el);
        Record p = el->plotparm();
        // The size is changed before saving, so that the comparison after reopening shows the
        // stored style was read and not a default one.
        p.insert("markersize", 9.0);
        ASSERT_TRUE(el->parmsetter(p));
        ax1->set_xlabel("kept");

        WindowGuard back(roundTrip(*w, dir));
        auto again = std::dynamic_pointer_cast<VlmPoints3d>(back->element("ax0", "pts"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->artisttype(), k.kind);
        EXPECT_EQ(again->plotparm(), p);
        EXPECT_EQ(again->xdata(), points()->x);
        EXPECT_EQ(again->ydata(), points()->y);
        EXPECT_EQ(again->zdata(), points()->z);
        // Names and units do not come back from the file: the element was made with "Time" in "s"
        // and reopens with the default name. The copy below gets the default as well.
        EXPECT_EQ(again->xname(), "X");
        EXPECT_EQ(again->zunits(), "");
        EXPECT_TRUE(again->artist());

        auto copy = std::dynamic_pointer_cast<VlmPoints3d>(el->copy(ax1));
        ASSERT_TRUE(copy);
        // Without a name given, the copy is called "line0" whichever of the two kinds it is.
        EXPECT_EQ(copy->name(), "line0");
        EXPECT_EQ(copy->data(), el->data());   // shared, not copied
        EXPECT_EQ(copy->plotparm(), p);
        EXPECT_EQ(copy->xname(), "X");
        EXPECT_EQ(ax1->get_xlabel(), "kept");   // a copy leaves the labels alone
        // Only the data is shared. Shrinking the copy's markers to 3 must leave the original's
        // record at 9.
        Record q = p;
        q.insert("markersize", 3.0);
        ASSERT_TRUE(copy->parmsetter(q));
        EXPECT_EQ(el->plotparm(), p);
        // A copy under a name of its own.
        auto named = std::dynamic_pointer_cast<VlmPoints3d>(el->copy(QStringLiteral("trace"), ax1));
        ASSERT_TRUE(named);
        EXPECT_EQ(named->name(), "trace");
        EXPECT_EQ(named->plotparm(), p);
    }
}

// A stored style the points cannot take leaves them out of the figure read: read back,
// they have no former style to fall back on. The figure opens with the rest.
TEST(Points3dFile, AStoredStyleThePointsCannotTakeLeavesThemOut)
{
    registerElementKinds();
    velmora::test::TempDir dir;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.kind);
        WindowGuard w(empty3dFigure());
        auto *ax0 = dynamic_cast<plot::Axes3D *>(w->setupio().axes("ax0"));
        auto el = k.make("pts", points(), ax0, {"X", "Y", "Z"}, {"", "", ""}, std::nullopt);
        el->create();
        w->addartist(ax0, el);
        // A second, unharmed element in the same axes shows that one bad record does not cost its
        // neighbours.
        auto other = k.make("kept", points(), ax0, {"X", "Y", "Z"}, {"", "", ""}, std::nullopt);
        other->create();
        w->addartist(ax0, other);
        const QString path = dir.file(k.kind + QStringLiteral(".vlmfig"));
        ASSERT_EQ(w->exportvlmfigAs(path), path);
        {
            // The file is edited in a block of its own, so this handle is closed before the file
            // is opened again for reading.
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            // The groups nest as figure, axes, element. The figure's group is taken as the first
            // one under the root, which holds because one figure was written.
            const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group("pts");
            Record info = g.attrs().readValue("artistinfo").toRecord();
            Record parm = info.at("plotparm").toRecord();
            parm.insert("markersize", "big");
            // The inner record was taken out as a value, so it has to be put back into the outer
            // one before that is written. Otherwise the file would keep the old size.
            info.insert("plotparm", parm);
            g.attrs().writeJson("artistinfo", info);
        }
        const h5::File hf = h5::File::open(path);
        WindowGuard back(new Fig2DCore);
        // loadfig() reports what it left out in the returned list, one entry here, and still loads
        // the rest.
        const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
        ASSERT_EQ(left.size(), 1) << left.join("; ").toStdString();
        EXPECT_EQ(back->setupio().ax_artistlist("ax0"), QStringList{"kept"});
        // One line in the axes means the refused element took its drawing away too, not just its
        // entry in the list.
        EXPECT_EQ(back->setupio().axes("ax0")->get_lines().size(), 1u);
    }
}

// Answers "Colormesh Init" in place of the dialog and counts the questions.
struct InitAnswer {
    // The hook holds a pointer to this object, so the object must stay in place and outlive any
    // drawing that may ask. An empty optional stands for a cancelled question.
    explicit InitAnswer(std::optional<Record> a)
    {
        VlmColormesh::askInitparm() = [this, a] {
            ++asked;
            return a;
        };
    }
    // Clearing the hook keeps a later test from calling into a destroyed object.
    ~InitAnswer() { VlmColormesh::askInitparm() = nullptr; }
    int asked = 0;
};

// Just the source of the X labels varies between the tests. The rest of the answer is fixed, with
// no transposing.
Record initAnswer(const char *x) { return Record{{"xlabel", x}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}}; }

TEST(Factories3d, EveryThreeDimensionalKindIsMadeByItsFactory)
{
    // The surface and wireframe factories below ask the question, so the answer must be in place
    // before they run.
    InitAnswer init(initAnswer("None"));
    registerElementKinds();
    for (const char *key : {"scatter3d", "line3d", "surface3d", "wireframe3d"}) {
        SCOPED_TRACE(key);
        const ElementClass &c = ArtistSets::get(QString::fromLatin1(key));
        ASSERT_TRUE(c.available());
        // An element constructed with no data already reports the key it was registered under.
        EXPECT_EQ(c.construct()->artisttype(), key);
    }
    WindowGuard w(empty3dFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    const Record xyz{{"x", List{0.0, 1.0, 2.0}}, {"y", List{1.0, 2.0, 3.0}}, {"z", List{5.0, 6.0, 4.0}}};
    // A unit on the third column alone lets the Z label "c/nm" show that names and units are
    // matched by position.
    const QStringList names{"a", "b", "c"}, units{"", "", "nm"};
    VlmArtistPtr line = ArtistSets::createline3d(xyz, ax, names, units);
    EXPECT_EQ(line->name(), "line3d0");
    EXPECT_EQ(ax->get_children().empty(), false);
    VlmArtistPtr sc = ArtistSets::createscatter3d(xyz, ax, names, units);
    EXPECT_EQ(sc->name(), "sc3d0");
    EXPECT_EQ(static_cast<plot::Axes3D *>(ax)->get_zlabel(), "c/nm");
    const Record grid{{"z", List{List{1.0, 2.0}, List{3.0, 4.0}}}};
    VlmArtistPtr surface = ArtistSets::createsurface(grid, w->setupio().axes("ax1"));
    EXPECT_EQ(surface->name(), "surface0");
    // The limits are the smallest and largest heights of the grid, 1 and 4.
    EXPECT_EQ(surface->plotparm().at("norm"), (Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 4.0}, {"vmin", 1.0}}}}));
    VlmArtistPtr wf = ArtistSets::createwireframe(grid, w->setupio().axes("ax1"));
    EXPECT_EQ(wf->name(), "wf0");
    // A wireframe starts without a colour record, unlike the surface made from the same grid.
    EXPECT_TRUE(wf->plotparm().empty());
}

// The grid factories ask "Colormesh Init" and read their rows by the answer; a cancelled
// question draws nothing and returns nothing.
TEST(GridFactories, TheColourMeshSurfaceAndWireframeAskColormeshInit)
{
    registerElementKinds();
    WindowGuard w3(empty3dFigure());
    Fig2DCore w2;
    plot::Axes *flat = w2.addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    const Record grid{{"z", List{List{1.0, 2.0}, List{3.0, 4.0}, List{5.0, 6.0}}}, {"y", List{10.0, 20.0, 30.0}}};
    using Factory = std::function<VlmArtistPtr(plot::Axes *)>;
    // The three factories draw into different axes, so the child counts of one case are not
    // disturbed by another.
    const struct {
        const char *what;
        Factory make;
        plot::Axes *ax;
    } cases[] = {
        {"createpcolor", [&](plot::Axes *ax) { return ArtistSets::createpcolor(grid, ax); }, flat},
        {"createsurface", [&](plot::Axes *ax) { return ArtistSets::createsurface(grid, ax); }, w3->setupio().axes("ax0")},
        {"createwireframe", [&](plot::Axes *ax) { return ArtistSets::createwireframe(grid, ax); }, w3->setupio().axes("ax1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            InitAnswer init(std::nullopt);
            const size_t drawn = c.ax->get_children().size();
            // The exception is caught by hand because its message is checked, which EXPECT_THROW
            // cannot do.
            try {
                c.make(c.ax);
                ADD_FAILURE() << "no error";
            } catch (const ValueError &e) {
                EXPECT_EQ(e.message(), "Cancel plot");
            }
            EXPECT_EQ(init.asked, 1);
            EXPECT_EQ(c.ax->get_children().size(), drawn);
        }
        // The cancelling answer is gone by now. Were it still alive, its destructor would later
        // clear the hook installed here.
        InitAnswer init(initAnswer("Header"));
        VlmArtistPtr el = c.make(c.ax);
        EXPECT_EQ(init.asked, 1);
        // The data is reached through two classes, the mesh and the 3-D sheet. One cast is
        // expected to succeed; if neither does, the pointers stay null and the assertion stops the
        // test.
        const MeshData *data = nullptr;
        const Record *initparm = nullptr;
        if (auto mesh = std::dynamic_pointer_cast<VlmColormesh>(el)) data = &mesh->data(), initparm = &mesh->initparm();
        if (auto sheet = std::dynamic_pointer_cast<VlmSheet3d>(el)) data = &sheet->data(), initparm = &sheet->initparm();
        ASSERT_TRUE(data && initparm);
        EXPECT_EQ(data->z, (Matrix{{1, 2}, {3, 4}, {5, 6}}));
        // The grid has no x, and the answer "Header" labels its two columns with letters. The y
        // values come from the grid itself.
        EXPECT_EQ(data->x.texts, (QStringList{"A", "B"}));
        EXPECT_EQ(data->y.values, (std::vector<double>{10, 20, 30}));
        EXPECT_EQ(*initparm, initAnswer("Header"));
    }
}

} // namespace
} // namespace velmora::vlmfig::test
