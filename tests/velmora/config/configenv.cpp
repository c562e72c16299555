/*
 * Redirects process-wide state, the environment and the platform override, for an instance's
 * lifetime, so instances must not overlap.
 */
#include "configenv.h"

#include "velmora/config/filelayout.h"

namespace velmora::test {

FakeUserEnvironment::FakeUserEnvironment(const QString &system)
{
    // The flag is saved too, since qgetenv returns an empty array for both unset and empty
    // variables.
    for (const char *name : {"HOME", "APPDATA", "USERPROFILE"})
        saved_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv("HOME", home().toLocal8Bit());
    qputenv("APPDATA", appdata().toLocal8Bit());
    qputenv("USERPROFILE", userprofile().toLocal8Bit());
    setPlatformSystemOverride(system);
}

FakeUserEnvironment::~FakeUserEnvironment()
{
    setPlatformSystemOverride(QString());
    for (const auto &[name, value] : saved_) {
        if (value.first)
            qputenv(name.constData(), value.second);
        else
            qunsetenv(name.constData());
    }
}

// The destructor undoes this only for the three names saved by the constructor.
void FakeUserEnvironment::unset(const char *name) { qunsetenv(name); }

} // namespace velmora::test
