/*
 * Works out per-user paths from the system name and environment variables, creating missing
 * folders on the way. platformSystem picks the branch in getdefaultspath, joinPath assembles the
 * pieces with that system's separator, and makeDirs turns a failed creation into an IOError. The
 * override is shared state read again on each call, so a change affects the next path asked for,
 * not those already returned.
 */
#include "velmora/config/filelayout.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace velmora {

namespace {
QString &systemOverride()
{
    static QString name;
    return name;
}
} // namespace

QString platformSystem()
{
    if (!systemOverride().isEmpty())
        return systemOverride();
    const QString kernel = QSysInfo::kernelType();
    if (kernel == u"linux") return QStringLiteral("Linux");
    if (kernel == u"darwin") return QStringLiteral("Darwin");
    if (kernel == u"winnt") return QStringLiteral("Windows");
    return kernel;
}

void setPlatformSystemOverride(const QString &name) { systemOverride() = name; }

// On Linux {"/home/u", ".Velmora", "setting"} gives "/home/u/.Velmora/setting". Empty pieces at
// the front leave no separator behind.
QString joinPath(const QString &system, const QStringList &parts)
{
    const bool windows = system == u"Windows";
    const QChar sep = windows ? u'\\' : u'/';
    QString out;
    for (const QString &part : parts) {
        if (out.isEmpty()) {
            out = part;
            continue;
        }
        const bool absolute = windows ? (part.startsWith(u'\\') || part.startsWith(u'/')) : part.startsWith(u'/');
        if (absolute) {   // as os.path.join: an absolute piece starts over
            out = part;
            continue;
        }
        const bool ends = out.endsWith(sep) || (windows && out.endsWith(u'/'));
        // An empty last piece therefore adds just a separator, "Documents" becoming "Documents\"
        // on Windows.
        out += ends ? part : sep + part;
    }
    return out;
}

QString requireEnvironment(const char *name)
{
    // A variable that is set but empty passes and returns an empty text.
    if (!qEnvironmentVariableIsSet(name))
        throw KeyError(QStringLiteral("'%1'").arg(QLatin1String(name)));
    return qEnvironmentVariable(name);
}

void makeDirs(const QString &path)
{
    if (!QDir().mkpath(path))
        throw IOError(QStringLiteral("cannot create the folder %1").arg(path));
}

std::optional<QString> getdefaultspath(const QString &ref)
{
    const QString system = platformSystem();
    const bool windows = system == u"Windows";
    // Checked before any variable is read, so an unsupported system gives nullopt rather than a
    // KeyError.
    if (!windows && system != u"Linux" && system != u"Darwin")
        return std::nullopt;

    if (ref == u"Doc") {
        QString path;
        if (windows) {
            path = joinPath(system, {requireEnvironment("USERPROFILE"), QStringLiteral("Documents"), QString()});
            path.replace(u'\\', u'/');
        } else {
            path = joinPath(system, {requireEnvironment("HOME"), QStringLiteral(".Velmora"), QStringLiteral("Documents")});
        }
        if (!QFileInfo::exists(path))
            makeDirs(path);
        return path;
    }
    if (ref == u"uiconfig" || ref == u"sysconfig") {
        const QString file = ref == u"uiconfig" ? QStringLiteral("VLMconfig.ini") : QStringLiteral("sysconfig.ini");
        const QString path = windows
            ? joinPath(system, {requireEnvironment("APPDATA"), QStringLiteral("Velmora"), file})
            : joinPath(system, {requireEnvironment("HOME"), QStringLiteral(".Velmora"), QStringLiteral("setting"), file});
        const QChar sep = windows ? u'\\' : u'/';
        // Only the folder is created, never the file: "/home/u/.Velmora/setting/sysconfig.ini" is
        // cut to "/home/u/.Velmora/setting".
        const QString folder = path.left(path.lastIndexOf(sep));
        if (!QFileInfo::exists(folder))
            makeDirs(folder);
        return path;
    }
    return std::nullopt;
}

QString buildfile(const QString &file)
{
    const std::optional<QString> doc = getdefaultspath();
    return doc.value_or(QString()) + u'/' + file;
}

} // namespace velmora
