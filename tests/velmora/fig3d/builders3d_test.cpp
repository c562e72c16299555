// The 3-D figure builders: their tags, the one 3-D axes "ax0", the elements and
// labels they make from a sheet or from X, Y and Z columns, and the figure file.
#include "builderfixture.h"
#include "fig3dfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmwireframe.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"

#include "core/errors.h"

namespace velmora::vlmfig::test {
namespace {

Record tagOf(const char *figtype, const char *label)
{
    return Record{{"widgettype", "figure"}, {"figtype", figtype}, {"fitenabled", false}, {"figlabel", label}};
}

// The one 3-D axes every 3-D builder lays out, with its recorded z part.
void expectOne3dAxes(Fig2DCore &w)
{
    EXPECT_EQ(axesNames(w), QStringList{"ax0"});
    plot::Axes *ax = w.setupio().axes("ax0");
    EXPECT_TRUE(dynamic_cast<plot::Axes3D *>(ax));
    EXPECT_EQ(w.setupio().axtype(ax), "3d");
    EXPECT_EQ(w.setupio().gsindexing(ax), Value(Record{{"row", List{0, 0}}, {"col", List{0, 0}}}));
    const Value parm = w.setupio().axesparm("ax0");
    ASSERT_TRUE(parm.isRecord());
    EXPECT_TRUE(parm.toRecord().contains("zaxisparm"));
}

TEST(Sheet3dBuilders, ASheetBecomesOneSurfaceOrWireframe)
{
    registerElementKinds();
    const BuilderData data = sheetOf({{0, 10, 20}, {1, 5, 6}, {3, 9, 8}}, {"t", "p1", "p2"});
    int asked = 0;
    VlmColormesh::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>(Record{{"xlabel", "Name"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    {
        Built<Surface3DChart> w;
        EXPECT_EQ(w->tag, tagOf("Surface3D", "Surface3D"));
        w->_plot(data);
        expectOne3dAxes(*w);
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"surface0"});
        auto *ax = static_cast<plot::Axes3D *>(w->setupio().axes("ax0"));
        // The builder's labels stand over the element's, whatever the columns are called.
        EXPECT_EQ(ax->get_xlabel(), "X");
        EXPECT_EQ(ax->get_ylabel(), "Y");
        EXPECT_EQ(ax->get_zlabel(), "Z");
        EXPECT_EQ(ax->get_margins(), (std::pair<double, double>{0, 0}));
        EXPECT_EQ(ax->get_zmargin(), 0);
        auto el = elementAs<VlmSurface>(*w, "ax0", "surface0");
        ASSERT_TRUE(el && el->colorbar());
        EXPECT_EQ(el->zdata(), (Matrix{{0, 1, 3}, {10, 5, 9}, {20, 6, 8}}));
        Built<Surface3DChart> back;
        reopen(*w, back);
        expectOne3dAxes(*back);
        ASSERT_TRUE(elementAs<VlmSurface>(*back, "ax0", "surface0"));
    }
    {
        Built<Wireframe3DChart> w;
        EXPECT_EQ(w->tag, tagOf("Wireframe3D", "Surface3D"));
        w->_plot(data);
        expectOne3dAxes(*w);
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"wf0"});
        Built<Wireframe3DChart> back;
        reopen(*w, back);
        ASSERT_TRUE(elementAs<Vlmwireframe>(*back, "ax0", "wf0"));
    }
    EXPECT_EQ(asked, 2);
    VlmColormesh::askInitparm() = nullptr;
    // Anything but a sheet of number columns is said before anything is asked.
    Built<Surface3DChart> none;
    EXPECT_THROW(none->_plot(BuilderData{}), ValueError);
    EXPECT_EQ(asked, 2);
}

RoleData triples(int nx, int ny, int nz)
{
    RoleData d;
    const auto cols = [](int n, const char *name, const char *unit, const char *role, double k) {
        std::vector<VlmSeriers> out;
        for (int i = 0; i < n; ++i)
            out.push_back(col({k * i, k * i + 1, k * i + 3}, QStringLiteral("%1%2").arg(name).arg(i), unit, role));
        return out;
    };
    d.emplace_back("X", cols(nx, "t", "s", "X", 1));
    d.emplace_back("Y", cols(ny, "I", "pA", "Y", 2));
    d.emplace_back("Z", cols(nz, "n", "", "Z", 3));
    return d;
}

template <class B, class E>
void expectTriples(const char *figtype, const char *prefix)
{
    SCOPED_TRACE(figtype);
    {
        Built<B> w;
        EXPECT_EQ(w->tag, tagOf(figtype, "Scatter3D"));
        w->_plot(triples(2, 2, 2));
        expectOne3dAxes(*w);
        const QStringList names{QStringLiteral("%1%2").arg(prefix).arg(0), QStringLiteral("%1%2").arg(prefix).arg(1)};
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), names);
        auto *ax = static_cast<plot::Axes3D *>(w->setupio().axes("ax0"));
        // The labels of the last triple.
        EXPECT_EQ(ax->get_xlabel(), "t1/s");
        EXPECT_EQ(ax->get_ylabel(), "I1/pA");
        EXPECT_EQ(ax->get_zlabel(), "n1");
        auto second = elementAs<E>(*w, "ax0", names[1]);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->zdata(), (std::vector<double>{3, 4, 6}));
        Built<B> back;
        reopen(*w, back);
        ASSERT_TRUE(elementAs<E>(*back, "ax0", names[1]));
    }
    {
        // Surplus columns of the longer roles are left out.
        Built<B> w;
        w->_plot(triples(3, 2, 1));
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{QStringLiteral("%1%2").arg(prefix).arg(0)});
    }
    {
        // No Z column: the empty axes, recorded all the same.
        Built<B> w;
        w->_plot(triples(1, 1, 0));
        expectOne3dAxes(*w);
        EXPECT_TRUE(w->setupio().ax_artistlist("ax0").isEmpty());
    }
    {
        // Without a Z role at all the lookup names it and nothing is laid out.
        RoleData noZ = triples(1, 1, 1);
        noZ.pop_back();
        Built<B> w;
        try {
            w->_plot(noZ);
            ADD_FAILURE() << "drawn without Z";
        } catch (const KeyError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'Z'"));
        }
        EXPECT_TRUE(axesNames(*w).isEmpty());
    }
    {
        // A column that is not numbers is named.
        RoleData texts = triples(1, 1, 1);
        texts[2].second[0] = textcol({"a", "b", "c"}, "label");
        Built<B> w;
        EXPECT_THROW(w->_plot(texts), ValueError);
    }
}

// A selected column of texts is named as a "Z" column, the role these figures give the
// columns of their sheet (it was called a "Y" column), before anything is asked.
TEST(Sheet3dBuilders, AColumnOfTextsIsNamedAsAZColumn)
{
    registerElementKinds();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("A"), std::vector<double>{1, 4, 7}},
        {frame::Scalar("B"), frame::Column::texts(QStringList{"r1", "r2", "r3"})},
        {frame::Scalar("C"), std::vector<double>{2, 5, 8}}};
    std::vector<std::vector<frame::Scalar>> header{{QStringLiteral("a"), QStringLiteral("lab"), QStringLiteral("b")},
                                                   {QStringLiteral("Z"), QStringLiteral("Z"), QStringLiteral("Z")},
                                                   {QString(), QString(), QString()},
                                                   {QStringLiteral("float64"), QStringLiteral("object"), QStringLiteral("float64")}};
    const BuilderData data(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)), frame::FrameInput(frame::DataFrame::fromRows(header))));
    int asked = 0;
    VlmColormesh::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>();
    };
    Built<Surface3DChart> surface;
    EXPECT_THROW(
        try { surface->_plot(data); } catch (const ValueError &e) {
            EXPECT_STREQ(e.what(), "The Z column \"lab\" does not hold numbers.");
            throw;
        },
        ValueError);
    Built<Wireframe3DChart> wireframe;
    EXPECT_THROW(
        try { wireframe->_plot(data); } catch (const ValueError &e) {
            EXPECT_STREQ(e.what(), "The Z column \"lab\" does not hold numbers.");
            throw;
        },
        ValueError);
    EXPECT_EQ(asked, 0);
    VlmColormesh::askInitparm() = nullptr;
}

TEST(Points3dBuilders, OneElementPerTripleOfColumns)
{
    registerElementKinds();
    expectTriples<Line3D, VlmLine3d>("3DLine", "line3d");
    expectTriples<Scattering3D, VlmScatter3d>("3DScattering", "sc3d");
}

// A double-click on a 3-D line's or scatter's node opens its kind's editor on its
// record; Apply restyles the element on the 3-D axes.
template <class B, class E, class Editor>
void expectEditedThroughItsDialog(const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    Built<B> w;
    w->show();
    w->_plot(triples(1, 1, 1));
    auto *d = openByDoubleClick(*w, "ax0", name);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), name + " Parameter Setting");
    auto *editor = qobject_cast<Editor *>(d->setwidget);
    ASSERT_TRUE(editor);
    editor->markersize->setValue(14);
    d->apply();
    auto el = elementAs<E>(*w, "ax0", name);
    ASSERT_TRUE(el && el->artist());
    EXPECT_EQ(el->artist()->get_markersize(), 14);
    EXPECT_EQ(el->plotparm().at("markersize"), 14);
    d->reject();
}

TEST(Points3dBuilders, TheirElementsAreEditedThroughTheirDialogs)
{
    registerElementKinds();
    expectEditedThroughItsDialog<Line3D, VlmLine3d, figureeditwidget::LineEditor>("line3d0");
    expectEditedThroughItsDialog<Scattering3D, VlmScatter3d, figureeditwidget::ScatterEditor>("sc3d0");
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

TEST(Points3dBuilders, ALineSetToStepsInItsDialogIsDrawnStepped)
{
    // The line editor's draw styles reach the 3-D line: a stepped line covers other
    // pixels than the straight one.
    registerElementKinds();
    Built<Line3D> w;
    w->show();
    w->_plot(triples(1, 1, 1));
    const QImage straight = w->fig()->render_image();
    auto *d = openByDoubleClick(*w, "ax0", "line3d0");
    ASSERT_TRUE(d);
    auto *editor = qobject_cast<figureeditwidget::LineEditor *>(d->setwidget);
    ASSERT_TRUE(editor);
    const int steps = editor->comboBox_drawstyle->findText(QStringLiteral("steps-mid"));
    ASSERT_GE(steps, 0);
    editor->comboBox_drawstyle->setCurrentIndex(steps);
    d->apply();
    auto el = elementAs<VlmLine3d>(*w, "ax0", "line3d0");
    ASSERT_TRUE(el && el->artist());
    EXPECT_EQ(el->artist()->get_drawstyle(), "steps-mid");
    EXPECT_EQ(el->plotparm().at("drawstyle"), "steps-mid");
    EXPECT_NE(w->fig()->render_image(), straight);
    d->reject();
}

} // namespace
} // namespace velmora::vlmfig::test
