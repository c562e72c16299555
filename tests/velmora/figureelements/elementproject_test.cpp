// Every line kind through a project: a figure holding a line, a band and stems, each
// restyled, is saved with the project and reopened with the same data and records.
#include "elementfixture.h"

#include "../app/apptest.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"
#include "velmora/widget/windowregistry.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// Creates the element, changes one setting through parmsetter and then puts the element on the
// named axes, so that the project is saved with a value that did not come from the constructor.
// The pointer passed in is handed back, and the test keeps it as the expected side of its
// comparisons.
template <class E>
std::shared_ptr<E> added(Fig2DCore &w, const QString &axname, std::shared_ptr<E> el, const QString &key,
                         const Value &value)
{
    el->create();
    Record r = el->plotparm();
    // A record with a nested lineparm takes the key inside it, any other at its top level, so one
    // helper serves both layouts.
    if (r.contains("lineparm")) r["lineparm"].record().insert(key, value);
    else r.insert(key, value);
    // A refused record is reported as a failure but does not stop the helper: the element is still
    // added.
    EXPECT_TRUE(el->parmsetter(r));
    w.addartist(w.setupio().axes(axname), el);
    return el;
}

// The first window saves, a second one loads the same path, and the elements made here stay alive
// in between to be compared with the reloaded ones.
TEST(ElementProject, EveryLineKindComesBackWithTheProject)
{
    registerlinekinds(artistobj());
    velmora::test::TempDir dir;
    const QString path = dir.file("lines.vlm");
    velmora::test::Window w;
    Fig2DCore *fig = emptyFigure("Graph1");
    plot::Axes *ax0 = fig->setupio().axes("ax0");
    plot::Axes *ax1 = fig->setupio().axes("ax1");
    const auto line = added(*fig, "ax0",
                            std::make_shared<VlmLine2d>("line0", makeXYData({0, 1, 2}, {3, 1, 2}), ax0), "linecolor",
                            "crimson");
    const auto band = added(*fig, "ax0",
                            std::make_shared<VlmLine2dfill>("errfill0", makeXYData({0, 1, 2}, {1, 2, 3}, std::vector<double>{0.1, 0.2, 0.3}),
                                                            ax0, QStringList{"t", "I"}, QStringList{"s", "pA"}),
                            "linestyle", ":");
    const auto stem = added(*fig, "ax1", std::make_shared<VlmStem>("stem0", makeXYData({1, 2}, {-1, 1}), ax1), "label",
                            "spikes");
    auto record = std::make_shared<FigureItem>();
    record->figtype = "LineChart1ax";
    record->figDM = "2D";
    const QString item = w->vlmmodel->addFigureItem(record, "Graph1");
    // The path uses the name addFigureItem returned, not the one asked for.
    w->openFigureWindow(fig, ItemPath{*w->vlmmodel->rootitem(), "Figure", item, std::nullopt});
    // Queued before the saving, because the second window loads exactly this path.
    w.dialogs->files.push_back(path);
    ASSERT_TRUE(w->saveproject());

    velmora::test::Window again;
    again->loadproject(path);
    auto *back = dynamic_cast<Fig2DCore *>(again->windows().window(ItemPath{"Folder1", "Figure", "Graph1", std::nullopt}));
    // The cast gives null both for a window that is not there and for one of another type, so the
    // test has to stop before using it.
    ASSERT_NE(back, nullptr);
    // The names are compared as a list, so the order in which the elements were added counts too.
    EXPECT_EQ(back->setupio().ax_artistlist("ax0"), (QStringList{"line0", "errfill0"}));
    const auto l = std::dynamic_pointer_cast<VlmLine2d>(back->element("ax0", "line0"));
    const auto b = std::dynamic_pointer_cast<VlmLine2dfill>(back->element("ax0", "errfill0"));
    const auto s = std::dynamic_pointer_cast<VlmStem>(back->element("ax1", "stem0"));
    // An element that came back as another kind is null here as well.
    ASSERT_TRUE(l && b && s);
    EXPECT_TRUE(l->plotparm().identical(line->plotparm()));
    EXPECT_EQ(l->ydata(), line->ydata());
    EXPECT_TRUE(b->plotparm().identical(band->plotparm()));
    EXPECT_EQ(*b->yerrdata(), *band->yerrdata());
    EXPECT_EQ(b->yunits(), "pA");
    EXPECT_TRUE(s->plotparm().identical(stem->plotparm()));
    // Looks at the drawn artist itself, since a label could be right in the record and still not
    // be applied.
    EXPECT_EQ(s->artist()->label, "spikes");
    EXPECT_EQ(s->xdata(), stem->xdata());
}

} // namespace
} // namespace velmora::vlmfig::test
