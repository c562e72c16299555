// The table from element kind to editor: its rows in their order, the kinds that share
// an editor, the kinds it never has, and rows whose editor class a layer makes known
// later.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include "core/errors.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using namespace velmora::figureeditwidget;

namespace {

struct Probe : ArtistEditor {
    explicit Probe(const Record &r, QWidget *parent) : ArtistEditor(parent) { settingparm_ = r; }
    void writesetting() override {}
    Record readsetting() const override { return settingparm_; }
};

} // namespace

TEST(EditorTable, RowsInTheirOrderAndTheKindsThatShareAnEditor)
{
    const ArtistEditorTable &t = artristparamEditer();
    const QStringList keys = t.keys();
    ASSERT_EQ(keys.size(), 31);
    EXPECT_EQ(keys.front(), "SNS_DIS");
    EXPECT_EQ(keys.back(), "surface3d");
    EXPECT_EQ(keys.indexOf("barpatchsets"), 16);
    const std::vector<std::pair<QString, QStringList>> shared{
        {"PCMEditor", {"quadmesh", "colormesh", "heatmesh", "surface3d"}},
        {"LineEditor", {"Line2d", "line3d"}},
        {"ScatterEditor", {"scatter", "scatter3d"}},
        {"KDEPolygonEditor", {"kdePolygon", "stackpolygon"}},
        {"FrameHstgEditer", {"FrameHstg", "histmesh"}},
        {"ContourEditer", {"QuadContourSet", "QuadContourSetfill"}},
    };
    for (const auto &[cls, kinds] : shared) {
        for (const QString &k : kinds) EXPECT_EQ(t.editorClass(k), cls) << k.toStdString();
    }
    QSet<QString> classes;
    for (const auto &row : t.rows()) classes.insert(row.editorClass);
    EXPECT_EQ(classes.size(), 23);
    EXPECT_EQ(t.editorClass("Hist2d"), "Hist2dEditor");
    EXPECT_EQ(t.editorClass("polygon"), "PolygonEditor");
}

TEST(EditorTable, KindsWithoutAnEditorAreKeyErrors)
{
    const ArtistEditorTable &t = artristparamEditer();
    for (const char *kind : {"line2d", "wireframe3d", "InfLine", "InfSpan", "TextNote", "FigText"}) {
        EXPECT_FALSE(t.contains(kind)) << kind;
        EXPECT_TRUE(t.editorClass(kind).isEmpty()) << kind;
        EXPECT_THROW(t.make(kind, Record{}), KeyError) << kind;
    }
    // The editors this layer holds serve their rows, those of every kind that shares them.
    for (const char *kind : {"Line2d", "line3d", "Line2d_fill", "stem"}) EXPECT_TRUE(t.contains(kind)) << kind;
    EXPECT_THROW(addArtistEditor("wireframe3d", [](const Record &r, QWidget *p) { return new Probe(r, p); }), KeyError);
    EXPECT_THROW(addEditorClass("NoSuchEditor", [](const Record &r, QWidget *p) { return new Probe(r, p); }), KeyError);
}

TEST(EditorTable, AnEditorMadeKnownLaterServesEveryRowOfItsClass)
{
    // A class no layer has made known yet behaves as a kind without an editor.
    ASSERT_FALSE(artristparamEditer().contains("violin"));
    EXPECT_THROW(artristparamEditer().make("violin", Record{}), KeyError);
    ArtistEditorTable t;
    t.addClass("ContourEditer", [](const Record &r, QWidget *p) { return new Probe(r, p); });
    EXPECT_TRUE(t.contains("QuadContourSet"));
    EXPECT_TRUE(t.contains("QuadContourSetfill"));
    EXPECT_FALSE(t.contains("Line2d"));
    std::unique_ptr<ArtistEditor> e(t.make("QuadContourSetfill", Record{{"levels", 5}}));
    EXPECT_EQ(e->readsetting(), (Record{{"levels", 5}}));
}
