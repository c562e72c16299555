#include "velmora/config/configparams.h"

#include "core/errors.h"
#include "velmora/_version.h"
#include "velmora/config/filelayout.h"
#include "velmora/config/vlmconfig.h"

#include "core/logging.h"

#include <QFile>
#include <QFileInfo>

#include <functional>


VELMORA_LOGGER("velmora.config.configparams")

namespace velmora {

VLMconfig::VLMconfig(const QString &filename) : filename_(filename), doc_(filename) {}

void VLMconfig::setFilename(const QString &path)
{
    filename_ = path;
    doc_.setFilename(path);
}

void VLMconfig::write(const QString &) const
{
    if (!keepFile_.isEmpty())
        throw IOError(keepFile_);
    if (!filename_.isEmpty() && QFileInfo::exists(filename_)
        && !(QFile::permissions(filename_) & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        throw IOError(QStringLiteral("cannot write %1: the file is read-only").arg(filename_));
    doc_.write();
}

Value *VLMconfig::item(const QString &name)
{
    if (!doc_.root().contains(name)) {
        logging::printLine(QStringLiteral("'%1'").arg(name));
        return nullptr;
    }
    return &doc_.root().at(name);
}

Record *VLMconfig::section(const QString &name)
{
    Value *v = item(name);
    return v && v->isRecord() ? &v->record() : nullptr;
}

void VLMconfig::setItem(const QString &key, const Value &value)
{
    doc_.root().insert(key, value);
    write();
}

namespace {
// A settings file that cannot be read is kept beside as "<name>.broken" and the
// settings start again from the defaults, so the program still starts. The reason
// and the file kept go with the settings (readProblem), so that the start says so:
// the user's settings otherwise went back to the defaults without a word.
struct Unreadable {
    QString problem, aside;
    bool keep = false;
};

VLMconfig openOrSetAside(const QString &path, Unreadable &unreadable)
{
    try {
        return VLMconfig(path);
    } catch (const Error &e) {
        const QString aside = path + QStringLiteral(".broken");
        QFile::remove(aside);
        const bool kept = QFile::rename(path, aside);
        qCWarning(logger).noquote() << "settings file unreadable, kept as" << (kept ? aside : path) << ":" << e.message();
        // The reader names the file first; the notice names it already.
        unreadable.problem = e.message().startsWith(path + QStringLiteral(": ")) ? e.message().mid(path.size() + 2)
                                                                                : e.message();
        if (kept)
            unreadable.aside = aside;
        // The file left where it was (a folder that refuses the rename) is not read
        // again, which would fail as before, nor written over.
        unreadable.keep = !kept;
        return kept ? VLMconfig(path) : VLMconfig();
    }
}
} // namespace

VLMconfig initConfig()
{
    const std::optional<QString> aimpath = getdefaultspath(QStringLiteral("sysconfig"));
    if (!aimpath)
        throw Error(QStringLiteral("no settings folder is known on %1").arg(platformSystem()));

    Unreadable unreadable;
    VLMconfig config = openOrSetAside(*aimpath, unreadable);
    const QString keepFile =
        unreadable.keep ? QStringLiteral("cannot write %1: it could not be read and is kept as it is").arg(*aimpath)
                        : QString();
    config.keepFile_ = keepFile;
    // Every change is made in memory first; a file that cannot be written keeps the
    // first reason, and the start goes on with what the settings hold.
    QString problem;
    const auto written = [&problem](const std::function<void()> &change) {
        try {
            change();
        } catch (const IOError &e) {
            if (problem.isEmpty())
                problem = e.message();
        }
    };
    const bool existed = !config.document().empty() || QFile::exists(*aimpath);
    if (existed) {
        const Record *general = config.section(QStringLiteral("General"));
        const Value stored = general ? general->value(QStringLiteral("version")) : Value();
        if (stored.isNull() || stored.asString() != get_versions()) {
            config = VLMconfig(keepFile.isEmpty() ? *aimpath : QString());
            config.keepFile_ = keepFile;
            for (const auto &[key, section] : defaultconfig())
                written([&] { config.setItem(key, section); });
            config.setFilename(*aimpath);
            written([&] { config.write(); });
        }
    } else {
        for (const auto &[key, section] : defaultconfig())
            written([&] { config.setItem(key, section); });
    }

    config.setFilename(*aimpath);
    const QString system = platformSystem();
    const QString folder = configModuleFolder();
    // A stored file that lacks these sections is repaired rather than refused.
    Record *matplotlib = config.section(QStringLiteral("matplotlib"));
    if (!matplotlib) {
        written([&] { config.setItem(QStringLiteral("matplotlib"), defaultconfig().at(QStringLiteral("matplotlib"))); });
        matplotlib = config.section(QStringLiteral("matplotlib"));
    }
    matplotlib->insert(QStringLiteral("mplrcpath"),
                       joinPath(system, {folder, QStringLiteral("mpl-data"), QStringLiteral("matplotlibrc")}));
    Record *general = config.section(QStringLiteral("General"));
    general->insert(QStringLiteral("modelpath"), joinPath(system, {folder, QStringLiteral("vlmdata"), QStringLiteral("model.vlm")}));
    written([&] { config.write(); });
    if (!problem.isEmpty())
        qCWarning(logger).noquote() << QStringLiteral("the settings cannot be saved (%1): the program runs with the "
                                                      "settings read, and changes to them are not kept")
                                           .arg(problem);
    config.writeProblem_ = problem;
    config.readProblem_ = unreadable.problem;
    config.readAside_ = unreadable.aside;
    return config;
}

VLMconfig &baseconfig()
{
    static VLMconfig config = initConfig();
    return config;
}

QString configText(const QString &section, const QString &key, const QString &fallback)
{
    const Record &doc = baseconfig().document();
    const Value sec = doc.value(section);
    if (!sec.isRecord() || !sec.toRecord().contains(key))
        return fallback;
    return sec.toRecord().at(key).asString();
}

} // namespace velmora
