// Numbered names and column letters.
#include "velmora/utils/func.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::func;

TEST(SplitStringByNumber, TrailingRunOfDigits)
{
    struct Case {
        QString text;
        QString head;
        std::optional<qint64> number;
    };
    // Only the last run of digits counts: "a12b34" keeps 12 in its head and gives 34. Without a
    // trailing run the head is the entire text, line feeds included. Leading zeros are lost in the
    // number, so head and number cannot always be joined back into the text.
    const Case cases[] = {
        {QStringLiteral("Sheet12"), QStringLiteral("Sheet"), 12},
        {QStringLiteral("123"), QString(), 123},
        {QStringLiteral("a1b"), QStringLiteral("a1b"), std::nullopt},
        {QStringLiteral("a12b34"), QStringLiteral("a12b"), 34},
        {QStringLiteral("x007"), QStringLiteral("x"), 7},
        {QString(), QString(), std::nullopt},
        // Any Unicode decimal digit counts (Arabic-Indic one and two).
        {QStringLiteral("n\u0661\u0662"), QStringLiteral("n"), 12},
        // Digits beyond U+FFFF too (mathematical bold one and two, Osmanya nine), each
        // two UTF-16 units; Python gives ('x', 12), ('', 9), ('r', 10).
        {QString::fromUtf8("x\U0001D7CF\U0001D7D0"), QStringLiteral("x"), 12},
        {QString::fromUtf8("\U000104A9"), QString(), 9},
        {QString::fromUtf8("r1\U0001D7CE"), QStringLiteral("r"), 10},
        {QString::fromUtf8("x\U0001D7CF\n"), QStringLiteral("x"), 1},
        // A high surrogate alone is no digit.
        {QStringLiteral("x") + QChar(0xD835), QStringLiteral("x") + QChar(0xD835), std::nullopt},
        // The end also stands before one final line feed.
        {QStringLiteral("a12\n"), QStringLiteral("a"), 12},
        {QStringLiteral("a12\n\n"), QStringLiteral("a12\n\n"), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto [head, number] = split_string_by_number(c.text);
        EXPECT_EQ(head, c.head) << c.text.toStdString();
        EXPECT_EQ(number, c.number) << c.text.toStdString();
    }
    // Twenty nines exceed the largest qint64, 9223372036854775807, and the split throws instead of
    // wrapping round or reporting no number.
    EXPECT_THROW(split_string_by_number(QStringLiteral("a99999999999999999999")), ValueError);
}

TEST(NextName, CountsOnOrAppendsZero)
{
    // The padding goes because the number is written afresh: 007 counts to 8 and 09 to 10. A final
    // line feed is dropped too, and digits of other scripts come back as ASCII: a bold zero
    // followed by 7 reads as 07 and gives "8".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")},
        {QStringLiteral("Sheet9"), QStringLiteral("Sheet10")},
        {QStringLiteral("a99"), QStringLiteral("a100")},
        {QStringLiteral("x09"), QStringLiteral("x10")},
        {QStringLiteral("x007"), QStringLiteral("x8")},
        {QString(), QStringLiteral("0")},
        {QStringLiteral("run"), QStringLiteral("run0")},
        {QStringLiteral("a12\n"), QStringLiteral("a13")},
        {QString::fromUtf8("a\U0001D7D7"), QStringLiteral("a10")},
        {QString::fromUtf8("\U0001D7CE7"), QStringLiteral("8")},
        // Beyond 64 bits the digits still count on.
        {QStringLiteral("a99999999999999999999"), QStringLiteral("a100000000000000000000")},
    };
    for (const auto &[name, next] : cases) EXPECT_EQ(nextname(name), next) << name.toStdString();
    // The default argument goes the same way as a name without digits, so a 0 is appended.
    EXPECT_EQ(nextname(), QStringLiteral("test0"));
}

TEST(IterAllStrings, BijectiveBase26)
{
    // A count of zero or below yields an empty sequence, not an error.
    EXPECT_TRUE(iter_all_strings(0).toList().isEmpty());
    EXPECT_TRUE(iter_all_strings(-3).toList().isEmpty());
    // There are 26 names of one letter and 26 * 26 = 676 of two, 702 together, so 703 is the
    // smallest count that reaches three letters. Indexes start at 0: "BA" follows 26 single
    // letters and the 26 names from "AA" to "AZ", hence 52.
    const QStringList names = iter_all_strings(703).toList();
    // A shorter list has to end the test here, since at() below must not be given an index outside
    // the list.
    ASSERT_EQ(names.size(), 703);
    EXPECT_EQ(names.at(0), QStringLiteral("A"));
    EXPECT_EQ(names.at(25), QStringLiteral("Z"));
    EXPECT_EQ(names.at(26), QStringLiteral("AA"));
    EXPECT_EQ(names.at(51), QStringLiteral("AZ"));
    EXPECT_EQ(names.at(52), QStringLiteral("BA"));
    EXPECT_EQ(names.at(701), QStringLiteral("ZZ"));
    EXPECT_EQ(names.at(702), QStringLiteral("AAA"));
}
