#pragma once
// Where the program keeps its per-user files: the working documents folder, the
// settings file sysconfig.ini and the window-state file VLMconfig.ini.
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The operating-system name: "Windows", "Linux", "Darwin" or another name.
QString platformSystem();
// Tests pretend to run on another system; an empty text restores the real one.
void setPlatformSystemOverride(const QString &name);

// Joins path pieces with the separator of the named system ("\" on Windows, "/"
// elsewhere), without doubling a separator a piece already ends in.
QString joinPath(const QString &system, const QStringList &parts);

// The path of the location named by ref ("Doc", "uiconfig" or "sysconfig"), creating
// the folder (for "Doc") or the file's folder when missing; nullopt for another ref
// or another operating system. Raises KeyError naming a missing environment
// variable, IOError when a folder cannot be created.
std::optional<QString> getdefaultspath(const QString &ref = QStringLiteral("Doc"));

// A file of that name in the working documents folder (the folder is created).
QString buildfile(const QString &file);

// The value of an environment variable; KeyError naming it when unset.
QString requireEnvironment(const char *name);
// Creates a folder with its parents; IOError when that fails.
void makeDirs(const QString &path);

} // namespace velmora
