/*
 * Opens measurement files for the readers, trying a plain open before mapping so that a failure
 * gets the translated message, and lets them refuse data from a file that changed meanwhile.
 */
#include "velmora/fileio/datafileio/mappedinput.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace velmora {

IOError readerOpenError(const QString &path)
{
    const QFileInfo info(path);
    // The first matching test wins, and a missing path has to come first, as it is not readable
    // either. The macro only marks each text; translate looks it up below.
    const char *text = !info.exists() ? QT_TRANSLATE_NOOP("DataLoad", "[Errno 2] No such file or directory: '%1'")
                       : info.isDir() ? QT_TRANSLATE_NOOP("DataLoad", "[Errno 21] Is a directory: '%1'")
                       : !info.isReadable() ? QT_TRANSLATE_NOOP("DataLoad", "[Errno 13] Permission denied: '%1'")
                                            : QT_TRANSLATE_NOOP("DataLoad", "cannot open '%1'");
    return IOError(QCoreApplication::translate("DataLoad", text).arg(path));
}

std::shared_ptr<const MappedFile> mapInput(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw readerOpenError(filename);
    file.close();
    return MappedFile::open(filename);
}

void checkUnchanged(const MappedFile &file)
{
    if (file.changed())
        throw IOError(QCoreApplication::translate("DataLoad", "%1 changed while it was read").arg(file.path()));
}

} // namespace velmora
