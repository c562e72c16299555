#pragma once
// A pretend user environment for the settings tests: HOME, APPDATA and USERPROFILE
// point into a fresh temporary folder and the operating-system name is chosen by the
// test; everything is restored afterwards.
#include "testutil.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace velmora::test {

class FakeUserEnvironment {
public:
    explicit FakeUserEnvironment(const QString &system = QStringLiteral("Linux"));
    ~FakeUserEnvironment();
    QString home() const { return dir_.file("home"); }
    QString appdata() const { return dir_.file("AppData"); }
    QString userprofile() const { return dir_.file("User"); }
    void unset(const char *name);
private:
    TempDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> saved_;
};

} // namespace velmora::test
