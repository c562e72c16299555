#include "core/logging.h"
#include "testutil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

VELMORA_LOGGER("velmora.tests.logging")

namespace {
void reportSomething() { qCInfo(logger) << "hello"; }
void debugSomething() { qCDebug(logger) << "hidden"; }
}

TEST(Logging, LineFormatNamesLevelModuleFunctionAndLine)
{
    velmora::test::LogCapture capture;
    reportSomething();
    qCCritical(logger) << "broken";
    ASSERT_EQ(capture.lines().size(), 2);
    const QRegularExpression re(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] \[logging_test reportSomething\]\[line:\d+\]----hello$)");
    EXPECT_TRUE(re.match(capture.lines()[0]).hasMatch()) << capture.lines()[0].toStdString();
    EXPECT_TRUE(capture.lines()[1].contains("[ERROR]"));
}

TEST(Logging, DebugMessagesAreBelowTheRootLevel)
{
    velmora::test::LogCapture capture;
    debugSomething();
    EXPECT_TRUE(capture.lines().isEmpty());
}
