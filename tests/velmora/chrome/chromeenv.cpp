// The process set-up of the chrome tests.
// - The settings read by the chrome (the installation page) live in a temporary home
//   folder, never in the user's.
// - The offscreen screen is 1920 x 1080 (set by the shared test main).
#include "chrometest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace velmora::test {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

namespace {

class ChromeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
    }
private:
    QTemporaryDir home_;
};

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new ChromeEnvironment);

} // namespace
} // namespace velmora::test
