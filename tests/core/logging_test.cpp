/*
 * Sends messages through the logger and the print functions and checks the resulting lines, either
 * collected by a LogCapture or taken from the process's own stdout and stderr. The console switch
 * is shared by the whole process, so the test that changes it puts it back.
 */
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
    // The function name is part of the line, so renaming reportSomething breaks this pattern; the
    // line number is left open.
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

TEST(Logging, PrintedAndLoggedLinesAreUtf8OnTheirStreams)
{
    using velmora::logging::Console;
    const bool logConsole = qEnvironmentVariableIsSet("VELMORA_TEST_LOG");   // as the test main set it
    velmora::logging::setConsoleEnabled(false);   // printed lines stay
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    velmora::logging::printLine(QStringLiteral("基线 µA"));
    velmora::logging::printLine(QStringLiteral("Traceback (most recent call last):\nValueError: x"), Console::Err);
    velmora::logging::printLine(QString());
    velmora::logging::setConsoleEnabled(true);
    qCInfo(logger).noquote() << QStringLiteral("电流");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Restored before the checks, since a failing ASSERT_EQ leaves the test at once.
    velmora::logging::setConsoleEnabled(logConsole);
    // The literal is split before A, which would otherwise be read as another hex digit of \xB5.
    // The second newline comes from the null string, printed as an empty line.
    EXPECT_EQ(out, "\xE5\x9F\xBA\xE7\xBA\xBF \xC2\xB5" "A\n\n");
    const std::string printed = "Traceback (most recent call last):\nValueError: x\n";
    ASSERT_EQ(err.substr(0, printed.size()), printed);
    const std::string logged = err.substr(printed.size());
    EXPECT_NE(logged.find("[INFO]"), std::string::npos) << logged;
    EXPECT_EQ(logged.substr(logged.size() - 7), "\xE7\x94\xB5\xE6\xB5\x81\n") << logged;
}
