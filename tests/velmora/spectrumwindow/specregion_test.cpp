// Regions of the spectrum window's image view and the pixels under them.
#include "velmora/utils/vlmbase/vlmspe.h"
#include "velmora/widget/vlmspewidget/specregion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QSignalSpy>

#include <cmath>

namespace velmora {
namespace {

// A region of interest rows x cols whose pixel (r, c) is value(r, c), wavelengths 500 + 2c.
template <class F> VlmROI image(qint64 rows, qint64 cols, F value)
{
    std::vector<double> v;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < cols; ++c) v.push_back(value(r, c));
    Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), cols}, {QStringLiteral("xBinning"), 1}};
    VlmROI roi(NdArray::fromVector(v, {size_t(rows), size_t(cols)}), info);
    std::vector<double> wl;
    for (qint64 c = 0; c < cols; ++c) wl.push_back(500 + 2.0 * double(c));
    roi.setWavelength(NdArray::fromVector(wl));
    return roi;
}

void expectPoint(QPointF got, QPointF want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
}

TEST(LineRegion, GeometryFromTheSegment)
{
    // The image view's start line on 50 columns, width 10.
    LineROI line(QPointF(0, 5), QPointF(50, 5), 10, QStringLiteral("lineROI"));
    expectPoint(line.state().pos, {0, 0});
    EXPECT_DOUBLE_EQ(line.state().size.width(), 50);
    EXPECT_DOUBLE_EQ(line.state().size.height(), 10);
    EXPECT_DOUBLE_EQ(line.state().angle, 0);
    expectPoint(line.handlePos(0), {0, 5});
    expectPoint(line.handlePos(1), {50, 5});
    expectPoint(line.handlePos(2), {25, 10});
    EXPECT_EQ(line.handles()[2].name, QStringLiteral("lineROI_r1"));
    EXPECT_EQ(line.handleSize, 6);

    // A vertical segment of width 2 covers x -1 to 1.
    LineROI vertical(QPointF(0, 0), QPointF(0, 10), 2);
    EXPECT_NEAR(vertical.state().angle, 90, 1e-9);
    expectPoint(vertical.state().pos, {1, 0});
    EXPECT_NEAR(vertical.boundingRect().left(), -1, 1e-9);
    EXPECT_NEAR(vertical.boundingRect().right(), 1, 1e-9);
    EXPECT_EQ(vertical.handles()[0].name, QStringLiteral("None_h1"));
}

TEST(Regions, HandleDragsStayInsideTheViewBound)
{
    QuadROI rect(QPointF(0, 0), QSizeF(50, 10), false, false, QStringLiteral("rectROI"));
    EXPECT_FALSE(rect.moveHandle(3, {20, 5})) << "no bound yet: every drag is refused";
    rect.viewbound = QRectF(0, 0, 50, 100);
    rect.maxBounds = rect.viewbound;
    QSignalSpy changed(&rect, &RegionOfInterest::sigRegionChanged);
    // h4 (the bottom-right corner) scales about the top-left corner.
    EXPECT_TRUE(rect.moveHandle(rect.hdict.at(QStringLiteral("h4")), {20, 6}));
    EXPECT_EQ(rect.state(), (RoiState{QPointF(0, 0), QSizeF(20, 6), 0}));
    EXPECT_EQ(changed.count(), 1);
    // On the border is inside; a hundredth outside is refused.
    EXPECT_TRUE(rect.moveHandle(3, {50, 100}));
    EXPECT_FALSE(rect.moveHandle(3, {50.01, 100}));
    EXPECT_EQ(rect.state().size, QSizeF(50, 100));
    // The translate handle is checked like the others; a body drag stays inside maxBounds.
    EXPECT_FALSE(rect.moveHandle(4, {25, -0.01}));
    rect.moveHandle(3, {30, 10});
    rect.translate({100, 200});
    EXPECT_EQ(rect.boundingRect(), QRectF(20, 90, 30, 10));
    EXPECT_EQ(rect.handles()[5].name, QStringLiteral("rectROI_h6"));
    // checkpos bounds x by the columns and y by the rows of dim, and traces each point
    // it is asked about as a line on standard output.
    rect.dim = {100, 50};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(rect.checkpos({50, 100}));
    EXPECT_FALSE(rect.checkpos({50.5, 0}));
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 2) << traced;
    EXPECT_NE(traced.find("50.5"), std::string::npos) << traced;
}

TEST(LineRegion, EndHandlesTurnAndStretchTheSegment)
{
    LineROI line(QPointF(0, 5), QPointF(40, 5), 4);
    line.viewbound = QRectF(0, 0, 40, 40);
    ASSERT_TRUE(line.moveHandle(1, {30, 35}));   // the end moves, the start stays
    expectPoint(line.pos1(), {0, 5});
    expectPoint(line.pos2(), {30, 35});
    EXPECT_NEAR(line.state().size.width(), std::hypot(30, 30), 1e-9);
    EXPECT_DOUBLE_EQ(line.state().size.height(), 4);
    EXPECT_NEAR(line.state().angle, 45, 1e-9);
}

TEST(RegionPixels, RectangleReadsItsBoundingRows)
{
    const VlmROI data = image(12, 30, [](qint64 r, qint64 c) { return double(100 * r + c); });
    QuadROI rect(QPointF(10, 0), QSizeF(10, 5));
    const RegionValues v = cutRegion(rect, data);
    ASSERT_EQ(v.x.size(), 10u);
    EXPECT_DOUBLE_EQ(v.x.front(), 520);
    EXPECT_DOUBLE_EQ(v.x.back(), 538);
    ASSERT_EQ(v.values.rows, 5);
    ASSERT_EQ(v.values.cols, 10);
    EXPECT_DOUBLE_EQ(v.values.at(4, 9), 419);
    // Clipped to the image; outside it there is nothing to read.
    QuadROI beyond(QPointF(25, 10), QSizeF(20, 20));
    const ArraySlice s = getArraySlice(beyond, 12, 30);
    EXPECT_EQ((std::vector<qint64>{s.col0, s.col1, s.row0, s.row1}), (std::vector<qint64>{25, 30, 10, 12}));
    QuadROI off(QPointF(40, 0), QSizeF(5, 5));
    EXPECT_THROW(cutRegion(off, data), ValueError);
    // Background: mean or sum over the rows.
    const std::vector<double> mean = backgroundSpectrum(rect, data, true), sum = backgroundSpectrum(rect, data, false);
    EXPECT_DOUBLE_EQ(mean[0], 210);
    EXPECT_DOUBLE_EQ(sum[0], 1050);
}

TEST(RegionPixels, TiltedLineTakesTheWavelengthsOfTheColumnsItCrosses)
{
    // Pixel value = its column; a line of length 10 from (1, 1) to (7, 9), width 1: its
    // samples start half the width across, at column 1.4, and step 0.6 columns.
    const VlmROI data = image(12, 12, [](qint64, qint64 c) { return double(c); });
    LineROI line(QPointF(1, 1), QPointF(7, 9), 1);
    const RegionValues v = cutRegion(line, data);
    ASSERT_EQ(v.x.size(), 10u);
    ASSERT_EQ(v.values.cols, 10);
    ASSERT_EQ(v.values.rows, 1);
    for (int i = 0; i < 10; ++i) {
        const double column = 1.4 + 0.6 * i;   // where sample i lies
        EXPECT_NEAR(v.x[size_t(i)], 500 + 2 * column, 1e-9) << i;
        EXPECT_NEAR(v.values.at(0, i), column, 1e-9) << i;
    }
    // A horizontal line gives exactly the columns, like the rectangle over its rows.
    LineROI flat(QPointF(0, 2), QPointF(12, 2), 4);
    QuadROI band(QPointF(0, 0), QSizeF(12, 4));
    const RegionValues a = cutRegion(flat, data), b = cutRegion(band, data);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(reduceRows(a.values, true), reduceRows(b.values, true));
}

} // namespace
} // namespace velmora
