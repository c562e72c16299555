// The wavelength-labelled axis of the spectrum profile.
#include "velmora/widget/vlmspewidget/spectrumaxis.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One axis function, offset + slope * x, with the position to label, the spacing of its tick level
// and the text expected there.
struct LabelCase {
    double offset, slope, position, spacing;
    const char *label;
};

// A slope of 0.1 at spacing 0.05 steps by 0.005, so 532.55 is written with three decimals. At a
// step of 1, 0.001 becomes 0, yet 0.0005 and 12345.6 keep their digits.
TEST(SpectrumAxis, LabelsFollowTheFunctionWithTheDecimalsOfTheirStep)
{
    // The decimals follow the step between two labels in wavelengths (slope x spacing).
    const LabelCase cases[] = {
        {500, 1, 0, 10, "500"},         {500, 1, 20, 10, "520"},       {532.25, 0.1, 3, 0.05, "532.550"},
        {532.25, 0.1, 5, 5, "532.75"},  {0, 1, 0.0005, 1, "0.0005"},    {0, 1, 0, 1, "0"},
        {0, 1, 0.001, 1, "0"},          {0, 1, 0.001, 0.001, "0.001"}, {0, 1, 10000, 1, "10000"},
        {0, 1, 12345.6, 1, "12345.6"},  {650, 0.5, 3, 0.5, "651.5"},   {500, 0.12, 10, 10, "501.2"},
    };
    for (const LabelCase &c : cases) {
        SpectrumAxis axis;
        axis.setfunc([c](double x) { return c.offset + c.slope * x; }, {});
        EXPECT_EQ(axis.tickStrings({c.position}, 1, c.spacing).front(), QString::fromLatin1(c.label))
            << c.offset << " + " << c.slope << " x at " << c.position;
    }
}

// Labels of one level are formatted in a single call. With slope 0.06 and spacing 10 they step by
// 0.6, and whole numbers would read 500, 501, 501, 502.
TEST(SpectrumAxis, NeighbouringLabelsNeverReadAlike)
{
    struct LevelCase {
        double slope, spacing;
        QStringList labels;
    };
    const LevelCase cases[] = {
        {0.06, 10, {"500.0", "500.6", "501.2", "501.8"}},
        {0.06, 20, {"500.0", "501.2", "502.4", "503.6"}},
        {0.3, 5, {"500.0", "501.5", "503.0", "504.5"}},
        {2, 10, {"500", "520", "540", "560"}},
    };
    for (const LevelCase &c : cases) {
        SpectrumAxis axis;
        axis.setfunc([c](double x) { return 500 + c.slope * x; }, {});
        std::vector<double> positions;
        // Spacing 20 gives positions 0, 20, 40 and 60.
        for (int i = 0; i < 4; ++i) positions.push_back(i * c.spacing);
        EXPECT_EQ(axis.tickStrings(positions, 1, c.spacing), c.labels) << c.slope << " nm a column, " << c.spacing;
    }
}

TEST(SpectrumAxis, TicksOnMultiplesOfEachLevelWithoutRepeats)
{
    // No function is set, since ticks are placed by position.
    SpectrumAxis axis;
    const auto levels = axis.tickValues(3, 47, 500);
    // Both levels are indexed below, so a wrong count must stop the test.
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_DOUBLE_EQ(levels[0].first, 10);
    // 0 and 50 are multiples too, but lie outside 3 to 47.
    EXPECT_EQ(levels[0].second, (std::vector<double>{10, 20, 30, 40}));
    // The minor level leaves out the major positions.
    for (double x : levels[1].second)
        for (double major : levels[0].second) EXPECT_GT(std::abs(x - major), 0.01 * levels[1].first);
    EXPECT_DOUBLE_EQ(levels[1].second.front(), 4);
    // Reversed ends give the same ticks.
    EXPECT_EQ(axis.tickValues(47, 3, 500), levels);
}

} // namespace
} // namespace velmora
