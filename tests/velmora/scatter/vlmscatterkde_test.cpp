// The density scatter element: densities and colours against SciPy, the colour bar,
// records applied, refused and kept, sizes, copies and the settings dialog.
//
// Reference values (Debian's SciPy 1.10.1): tests/velmora/scatter/reference.py.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colorbar.h"
#include "plot/figure.h"
#include "plot/stats.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::vlmfig::test {
namespace {

const std::vector<double> kX{0.0, 1.0, 2.0, 3.0, 0.5, 1.5, 2.5, 1.2, 0.8, 3.5};
const std::vector<double> kY{1.0, 3.0, 2.0, 5.0, 1.5, 2.5, 2.2, 2.8, 1.1, 4.0};
// gaussian_kde(vstack([x, y]))(vstack([x, y])), bw_method "scott" and "silverman" alike
const std::vector<double> kDensity{0.093921216070725,  0.0822774830424681, 0.0900732625359903, 0.0425277544833269,
                                   0.120268245931982,  0.10616593807104,   0.0751237706204392, 0.107376289714122,
                                   0.0911731656674706, 0.0472527057330283};
const std::vector<size_t> kOrder{3, 9, 6, 1, 2, 8, 0, 5, 7, 4};
const std::vector<double> kColor{0.0, 0.0607785101644496, 0.41929264312203, 0.511313059879412, 0.611592584079115,
                                 0.625740978448434, 0.661090001229817, 0.818597649716997, 0.834166777471746, 1.0};

void expectNear(const std::vector<double> &got, const std::vector<double> &want, double rel)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], rel * std::fabs(want[i]) + 1e-15) << i;
}

TEST(KernelDensity, EqualsScipyAtThePoints)
{
    expectNear(kdeAtPoints(kX, kY), kDensity, 1e-12);
    // Silverman's bandwidth is Scott's in two dimensions: the engine's estimate agrees
    for (const char *bw : {"scott", "silverman"})
        expectNear(plot::stats::GaussianKDE(std::vector<std::vector<double>>{kX, kY}, Value(bw))
                       .evaluate(std::vector<std::vector<double>>{kX, kY}),
                   kDensity, 1e-12);
    // many points, spread far: the pruned sum against the full one
    std::vector<double> x, y;
    for (int i = 0; i < 3000; ++i) {
        x.push_back(std::sin(i * 1.3) * 50 + (i % 7) * 0.01 * i);
        y.push_back(std::cos(i * 0.7) * 3 + std::sin(i * 0.11) * x.back() * 0.1);
    }
    expectNear(kdeAtPoints(x, y),
               plot::stats::GaussianKDE(std::vector<std::vector<double>>{x, y}).evaluate(std::vector<std::vector<double>>{x, y}),
               1e-11);
}

// The density of points in other units is the density divided by the square of the
// unit, as SciPy gives it from 1e-150 to 1e150 (points of values of 1e80 and of 1e-80
// were refused as lying on one line: the product of their variances overflowed or
// underflowed).
TEST(KernelDensity, FollowsTheUnitsOfThePointsOverTheRangeOfDoubles)
{
    for (double s : {1e-150, 1e-80, 1e-20, 1e20, 1e80, 1e150}) {
        SCOPED_TRACE(s);
        std::vector<double> x, y;
        for (size_t i = 0; i < kX.size(); ++i) x.push_back(kX[i] * s), y.push_back(kY[i] * s);
        std::vector<double> d;
        ASSERT_NO_THROW(d = kdeAtPoints(x, y));
        ASSERT_EQ(d.size(), kDensity.size());
        for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i] * s * s / kDensity[i], 1.0, 1e-12) << i;
    }
}

// Each refusal says why: a value that is not finite is named (it read "the points lie
// on one line" before, from the covariance it made NaN or inf).
TEST(KernelDensity, PointsWithoutADensityAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<double> x, y;
        const char *says;
    } table[] = {
        {{1, 2}, {1, 2}, "at least 3 points are needed for a density, not 2"},
        {{1, 2, 3, 4}, {2, 4, 6, 8}, "the points lie on one line: their covariance is singular"},
        {{1, 1, 1}, {1, 1, 1}, "the points lie on one line: their covariance is singular"},
        {{1, 2, 3, inf, 5}, {2, 1, 4, 3, 5}, "the values of point 4 of 5 are not finite (x = inf, y = 3.0): a density "
                                             "needs finite values"},
        {{1, 2, 3, 4, 5}, {2, 1, std::nan(""), 3, -inf}, "the values of point 3 of 5 are not finite (x = 3.0, y = nan)"},
        // spreads whose squares leave the doubles (SciPy refuses them too); they read
        // "the points lie on one line" though they lie on none
        {{1e200, -3e200, 2e200, 0.5e200}, {-1e200, 2e200, 3e200, 0}, "the spread of the points is too large for a "
                                                                     "density: their covariance overflows"},
        {{1e-200, -3e-200, 2e-200, 0.5e-200}, {-1e-200, 2e-200, 3e-200, 0}, "the spread of the points is too small for "
                                                                            "a density: their covariance underflows"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.says);
        try {
            kdeAtPoints(row.x, row.y);
            ADD_FAILURE() << "not refused";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(row.says))) << e.message().toStdString();
        }
    }
}

TEST(PrepareData, SortsByDensityAndScalesItWithoutTouchingTheInput)
{
    const ScatterKDEData in{kX, kY, std::nullopt, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    const ScatterKDEDataPtr p = preparedata(in);
    EXPECT_EQ(in.x, kX);
    ASSERT_TRUE(p->color && p->size);
    for (size_t i = 0; i < kOrder.size(); ++i) {
        EXPECT_EQ(p->x[i], kX[kOrder[i]]);
        EXPECT_EQ(p->y[i], kY[kOrder[i]]);
        EXPECT_EQ((*p->size)[i], double(kOrder[i] + 1));
    }
    expectNear(*p->color, kColor, 1e-10);
    EXPECT_EQ(p->color->front(), 0.0);
    EXPECT_EQ(p->color->back(), 1.0);
    // a colour column is used as it is, in the given order
    const ScatterKDEDataPtr c = preparedata(ScatterKDEData{kX, kY, kY, std::nullopt});
    EXPECT_EQ(c->x, kX);
    EXPECT_EQ(*c->color, kY);
}

TEST(PrepareData, EqualDensitiesGiveOneColour)
{
    // the corners of a square: one density, but for rounding
    const ScatterKDEDataPtr p = preparedata(ScatterKDEData{{0, 1, 0, 1}, {0, 0, 1, 1}, std::nullopt, std::nullopt});
    for (double c : *p->color) EXPECT_EQ(c, 0.0);
}

struct KDEOnAxes : ::testing::Test {
    void SetUp() override
    {
        registerscatterkinds();
        fig.set_draw_idle_callback([this] { ++redraws; });
    }
    std::shared_ptr<VlmScatterKDE> made(std::optional<std::vector<double>> color = std::nullopt,
                                        std::optional<std::vector<double>> size = std::nullopt)
    {
        auto el = std::make_shared<VlmScatterKDE>("sckde0", makeScatterKDEData(kX, kY, color, size), ax,
                                                  QStringList{"Time", "Current"}, QStringList{"s", ""});
        el->create();
        return el;
    }
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(111);
    int redraws = 0;
};

TEST_F(KDEOnAxes, CreateDrawsColouredPointsAndAColourBarAndRecordsThem)
{
    const plot::Bbox before = ax->get_position();
    auto el = made();
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "Current");
    ASSERT_TRUE(el->artist() && el->colorbar());
    expectNear(el->artist()->get_array(), kColor, 1e-10);
    EXPECT_EQ(el->artist()->get_sizes(), std::vector<double>{3});
    EXPECT_EQ(el->colorbar()->limits(), (std::pair<double, double>{0, 1}));
    EXPECT_LT(ax->get_position().width(), before.width());   // the bar took its room
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("s").toDouble(), 3);
    EXPECT_EQ(p.at("marker"), Value("o"));
    EXPECT_EQ(p.at("legend"), Value("sckde0"));
    EXPECT_EQ(p.at("barvis"), Value(true));
    EXPECT_EQ(p.at("location"), Value("right"));
    EXPECT_EQ(p.at("cmap").toRecord().at("name"), Value("jet_r"));
    EXPECT_EQ(p.at("norm").toRecord().at("value").toRecord().at("vmax").toDouble(), 1.0);
    // The first keys in the order of the first drawing, the scatter's read-out after
    // the placement: "clim", then "legend", then the colour bar's keys.
    EXPECT_EQ(p.keys().mid(0, 12), (QStringList{"s", "cmap", "marker", "norm", "alpha", "ishc", "location", "pad",
                                                "fraction", "aspect", "clim", "legend"}));
}

TEST_F(KDEOnAxes, ApplyingTheSameRecordChangesNothingDrawn)
{
    // sizes are areas: never squared again (3 stays 3, a size of 4 stays 4)
    for (bool withSize : {false, true}) {
        SCOPED_TRACE(withSize);
        auto el = withSize ? made(std::nullopt, std::vector<double>{-4, 1, 2, 3, 4, 5, 6, 7, 8, 9}) : made();
        const std::vector<double> sizes = el->artist()->get_sizes();
        const plot::Bbox place = ax->get_position();
        const plot::Bbox barPlace = el->colorbar()->ax()->get_position();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(el->parmsetter(el->plotparm()));
            EXPECT_EQ(el->artist()->get_sizes(), sizes);
            EXPECT_EQ(ax->get_position(), place);   // the axes does not shrink on every apply
            EXPECT_EQ(el->colorbar()->ax()->get_position(), barPlace);
        }
        if (withSize) {
            EXPECT_EQ(sizes, (std::vector<double>{3, 9, 6, 1, 2, 8, 4, 5, 7, 4}));   // |size|, in density order
        }
        auto copy = std::dynamic_pointer_cast<VlmScatterKDE>(el->copy(fig.add_subplot(222)));
        EXPECT_EQ(copy->artist()->get_sizes(), sizes);
        EXPECT_EQ(copy->plotparm(), el->plotparm());
        EXPECT_EQ(copy->name(), "sckde0");
        el->remove();
        copy->remove();
        fig.clear();
        ax = fig.add_subplot(111);
    }
}

TEST_F(KDEOnAxes, HidingAndShowingTheColourBarGivesTheRoomBack)
{
    const plot::Bbox full = ax->get_position();
    auto el = made();
    Record r = el->plotparm();
    r.insert("barvis", false);
    ASSERT_TRUE(el->parmsetter(r));
    EXPECT_FALSE(el->colorbar());
    EXPECT_EQ(ax->get_position(), full);
    EXPECT_EQ(fig.get_axes().size(), 1u);
    EXPECT_EQ(el->plotparm().at("barvis"), Value(false));
    r.insert("barvis", true);
    r.insert("location", "left");
    r.insert("fraction", 0.2);
    ASSERT_TRUE(el->parmsetter(r));
    ASSERT_TRUE(el->colorbar());
    EXPECT_LT(el->colorbar()->ax()->get_position().x0, ax->get_position().x0);
    EXPECT_EQ(el->plotparm().at("location"), Value("left"));
}

TEST_F(KDEOnAxes, ARefusedRecordLeavesDrawingAndRecordAsTheyWere)
{
    auto el = made();
    Record good = el->plotparm();
    good.insert("s", 20.0);
    ASSERT_TRUE(el->parmsetter(good));
    auto with = [&good](const char *key, Value v) {
        Record r = good;
        r.insert(key, std::move(v));
        return r;
    };
    const std::vector<std::pair<const char *, Record>> cases{
        {"unknown norm", with("norm", Record{{"normtype", "NoNorm"}, {"value", Record{}}})},
        {"norm value none", with("norm", Record{{"normtype", "Normalize"}, {"value", Value()}})},
        {"unknown marker", with("marker", "notamarker")},
        {"unknown colour map", with("cmap", Record{{"name", "nomap"}, {"lut", 256}})},
        {"no room for the bar", with("fraction", 0.97)},
        {"negative area", with("s", -1.0)},
        {"alpha above 1", with("alpha", 3.0)},
    };
    const plot::Colorbar *bar = el->colorbar();
    for (const auto &[what, r] : cases) {
        SCOPED_TRACE(what);
        const int before = redraws;
        EXPECT_FALSE(el->parmsetter(r));
        EXPECT_EQ(redraws, before);
        EXPECT_EQ(el->plotparm(), good);
        EXPECT_EQ(el->artist()->get_sizes(), std::vector<double>{20});
        EXPECT_EQ(el->colorbar(), bar);
        EXPECT_EQ(el->artist()->get_paths().size(), 1u);
    }
}

// A colour map of one colour, the lowest count the editor's "Lut" box offers, paints
// every point in the colour matplotlib gives such a map (get_cmap(name, 1)); a count of
// 0 is no map and stays refused.
TEST_F(KDEOnAxes, AColourMapOfOneColourPaintsEveryPointInIt)
{
    auto el = made();
    const struct {
        const char *map;
        plot::Rgba colour;
    } cases[] = {{"jet_r", {0.0, 0.0, 0.5, 1.0}}, {"viridis", {0.267004, 0.004874, 0.329415, 1.0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.map);
        Record r = el->plotparm();
        r.insert("cmap", Record{{"name", c.map}, {"lut", 1}});
        ASSERT_TRUE(el->parmsetter(r)) << el->refusal().toStdString();
        EXPECT_EQ(el->plotparm().at("cmap"), r.at("cmap"));
        EXPECT_EQ(el->artist()->get_cmap().N(), 1);
        for (const plot::Rgba &got : el->artist()->to_rgba(kColor)) {
            EXPECT_NEAR(got.r, c.colour.r, 1e-6);
            EXPECT_NEAR(got.g, c.colour.g, 1e-6);
            EXPECT_NEAR(got.b, c.colour.b, 1e-6);
        }
        ASSERT_TRUE(el->colorbar());
        EXPECT_FALSE(fig.print_to_bytes(QStringLiteral("png")).isEmpty());   // the bar of one block draws
    }
    const Record held = el->plotparm();
    Record none = held;
    none.insert("cmap", Record{{"name", "jet_r"}, {"lut", 0}});
    EXPECT_FALSE(el->parmsetter(none));
    EXPECT_EQ(el->plotparm(), held);
}

TEST(DensityScatter, TheExtremePointsShowWhollyAsInThePlainScatterOfTheSameData)
{
    plot::Figure fig, other;
    plot::Axes *ax = fig.add_subplot(), *plainAx = other.add_subplot();
    auto el = std::make_shared<VlmScatterKDE>("sckde0", makeScatterKDEData(kX, kY), ax);
    el->create();
    auto plain = std::make_shared<VlmScatter>("sc0", makeXYData(kX, kY), plainAx);
    plain->create();
    EXPECT_EQ(ax->get_xlim(), plainAx->get_xlim());
    EXPECT_EQ(ax->get_ylim(), plainAx->get_ylim());
    // Every marker, the ones at the smallest and largest x and y included, lies inside
    // the axes box with its whole radius.
    const double radius = std::sqrt(el->plotparm().at("s").toDouble()) / 2 * fig.get_dpi() / 72;
    const plot::Bbox box = ax->bbox();
    for (size_t i = 0; i < kX.size(); ++i) {
        const plot::Point p = ax->transData()->transform(plot::Point{kX[i], kY[i]});
        EXPECT_GT(p.x - radius, box.x0) << i;
        EXPECT_LT(p.x + radius, box.x1) << i;
        EXPECT_GT(p.y - radius, box.y0) << i;
        EXPECT_LT(p.y + radius, box.y1) << i;
    }
}

TEST_F(KDEOnAxes, EqualColourValuesGiveOneColour)
{
    auto el = made(std::vector<double>(kX.size(), 2.5));
    const std::vector<plot::Rgba> faces = el->artist()->get_facecolors();
    ASSERT_FALSE(faces.empty());
    for (const plot::Rgba &c : faces) {
        EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
        EXPECT_EQ(c.r, faces.front().r);
        EXPECT_EQ(c.b, faces.front().b);
    }
}

TEST_F(KDEOnAxes, TheDialogEditsAndApplyReachesTheElement)
{
    auto el = made();
    QWidget parent;
    ASSERT_TRUE(el->setterwidget(&parent));
    figureeditwidget::ArtistParmSetter *d = el->parmsetdialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "sckde0 Parameter Setting");
    auto *editor = qobject_cast<figureeditwidget::SCEditer2 *>(d->setwidget);
    ASSERT_TRUE(editor);
    EXPECT_DOUBLE_EQ(editor->mksize->value(), 3);
    EXPECT_TRUE(editor->barvis->isChecked());
    editor->mksize->setValue(12);
    editor->barvis->setChecked(false);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(el->artist()->get_sizes(), std::vector<double>{12});
    EXPECT_FALSE(el->colorbar());
    EXPECT_EQ(el->plotparm().at("barvis"), Value(false));
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
}

} // namespace
} // namespace velmora::vlmfig::test
