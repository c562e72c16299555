/*
 * Pins down the colour lists by size, by chosen entries and by their exact spelling, then checks
 * the glasbey sets as a group for form, for repeats and for the openings some of them share.
 */
#include "velmora/ui/stylesheet/mplresource/palettes_colors.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace velmora::palettes_colors;

TEST(Palettes, ListsKeepTheirEntriesAndCase)
{
    EXPECT_EQ(npg.size(), 10);
    EXPECT_EQ(npg.front(), "#E64B35");
    EXPECT_EQ(npg.back(), "#B09C85");
    EXPECT_EQ(igv_alternating.size(), 2);
    ASSERT_EQ(igv.size(), 51);
    EXPECT_EQ(igv[22], "#CC9900");
    // The same colour as entry 22: repeats are part of the list, and removing them would shift the
    // later positions.
    EXPECT_EQ(igv[25], "#CC9900");
    EXPECT_EQ(igv[23], "#99CC00");
    EXPECT_EQ(igv[26], "#99CC00");
    EXPECT_EQ(tomnook, (QStringList{"#EF902E", "#8B534C", "#8B534C", "#7ACABB", "#7ACABB"}));
    EXPECT_EQ(economist.size(), 10);
    EXPECT_EQ(economist[6], "#91D1C2FF");
    EXPECT_EQ(mario, (QStringList{"#df281d", "#0058c7", "#602c18", "#FFFFFF", "#f0dbb6"}));
    EXPECT_EQ(rushmore1, rushmore2);
    // Equal in content but two separate objects, so neither name may become a reference to the
    // other.
    EXPECT_NE(&rushmore1, &rushmore2);
}

TEST(Palettes, GlasbeySetsHold256DistinctLowerCaseColours)
{
    const QRegularExpression form("^#[0-9a-f]{6}$");
    for (const QStringList *set : {&glasbey, &glasbey_bw, &glasbey_category10, &glasbey_cool, &glasbey_dark,
                                   &glasbey_hv, &glasbey_light, &glasbey_warm}) {
        ASSERT_EQ(set->size(), 256);
        // A set drops repeats, so a single colour listed twice would give 255.
        EXPECT_EQ(QSet<QString>(set->begin(), set->end()).size(), 256);
        for (const QString &c : *set)
            EXPECT_TRUE(form.match(c).hasMatch()) << c.toStdString();
    }
    EXPECT_EQ(glasbey.mid(0, 8), glasbey_bw.mid(0, 8));
    EXPECT_EQ(glasbey.mid(0, 4), glasbey_dark.mid(0, 4));
    EXPECT_EQ(glasbey_category10.front(), "#1f77b4");
}
