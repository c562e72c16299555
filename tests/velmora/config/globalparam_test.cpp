/*
 * Exercises the in-memory clipboards: Gvparm holds one parameter record and one setup object,
 * CopyObject holds one copied element. Objects go in as shared pointers and are asked for again by
 * type, and a new value replaces the one before it.
 */
#include "velmora/config/globalparam.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
struct FakeSetup {
    int marker = 0;
};
} // namespace

TEST(FigureClipboard, ParameterDictionaryAnswersOnlyItsOwnName)
{
    Gvparm clip;
    EXPECT_TRUE(clip.get_value("line").isNull());
    EXPECT_EQ(clip.get_value("line", 7).toInt(), 7);
    // The outer key is the name get_value looks for and the inner record is what it returns, so
    // asking for "line" gives the record holding lw = 2.
    clip.set_value("line", Record{{"line", Record{{"lw", 2}}}});
    EXPECT_EQ(clip.get_value("line").toRecord().at("lw").toInt(), 2);
    EXPECT_EQ(clip.get_value("scatter", "none").toString(), "none");
    clip.set_value("scatter", Record{{"scatter", 1}});
    EXPECT_TRUE(clip.get_value("line").isNull());   // only the second call remains
}

TEST(FigureClipboard, HeldSetupOutlivesItsWindowAndClearEmptiesAll)
{
    Gvparm clip;
    {
        auto window = std::make_shared<FakeSetup>();
        window->marker = 5;
        clip.setSetupio(window);
    }   // the window is gone
    ASSERT_TRUE(clip.setupio<FakeSetup>());
    EXPECT_EQ(clip.setupio<FakeSetup>()->marker, 5);
    clip.set_value("line", Record{{"line", 1}});
    clip.clear();
    EXPECT_FALSE(clip.setupio<FakeSetup>());
    EXPECT_TRUE(clip.get_value("line").isNull());
}

TEST(FigureClipboard, ElementClipboardHoldsTheLastCopy)
{
    CopyObject clip;
    EXPECT_FALSE(clip.hasCopyfunc());
    auto first = std::make_shared<FakeSetup>();
    auto second = std::make_shared<FakeSetup>();
    clip.setCopyfunc(first);
    clip.setCopyfunc(second);
    // Shared pointers compare by address, so this tells second from first although both hold
    // marker 0.
    EXPECT_EQ(clip.copyfunc<FakeSetup>(), second);
    // The type is spelled out because it cannot be deduced from nullptr.
    clip.setCopyfunc<FakeSetup>(nullptr);
    EXPECT_FALSE(clip.hasCopyfunc());
    // The process-wide instances exist and start empty.
    EXPECT_FALSE(copyobject().hasCopyfunc());
    // These two checks hold only if nothing run earlier in this process has stored into the shared
    // instances; the tests above use local objects.
    EXPECT_FALSE(glfigureparam().hasSetupio());
}
