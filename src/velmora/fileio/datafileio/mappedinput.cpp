#include "velmora/fileio/datafileio/mappedinput.h"

#include "core/errors.h"

#include <QFile>

namespace velmora {

std::shared_ptr<const MappedFile> mapInput(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(filename);
    file.close();
    return MappedFile::open(filename);
}

void checkUnchanged(const MappedFile &file)
{
    if (file.changed())
        throw IOError(QStringLiteral("%1 changed while it was read").arg(file.path()));
}

} // namespace velmora
