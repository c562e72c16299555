// Figure sizes between inches and centimetres.
#include "velmora/apps/tools/sizetranslator.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

TEST(SizeTranslator, BothDirections)
{
    EXPECT_EQ(inchtocm(SizePair{1, 2}), (SizePair{2.54, 5.08}));
    EXPECT_EQ(cmtoinch(SizePair{2.54, 5.08}), (SizePair{1.0, 2.0}));
    const SizePair a4 = cmtoinch(SizePair{21, 15});
    EXPECT_EQ(a4.first, 8.26771653543307);
    EXPECT_EQ(a4.second, 5.905511811023622);
    // Only the first two elements are read; fewer is an error.
    const std::vector<double> three{1, 2, 99};
    EXPECT_EQ(inchtocm(three), (SizePair{2.54, 5.08}));
    EXPECT_THROW(cmtoinch(std::vector<double>{1}), IndexError);
}
