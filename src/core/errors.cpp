/*
 * Sorts exceptions by their runtime type: one derived from Error answers with its own kind and
 * message, any other supplies only what(). openError builds its IOError from what QFileInfo says
 * of the path.
 */
#include "core/errors.h"

#include <QFileInfo>

namespace velmora {

QString errorText(const std::exception &e)
{
    if (auto *ours = dynamic_cast<const Error *>(&e))
        return QStringLiteral("%1: %2").arg(QLatin1String(ours->kind()), ours->message());
    return QString::fromLocal8Bit(e.what());
}

QString errorMessage(const std::exception &e)
{
    if (auto *ours = dynamic_cast<const Error *>(&e))
        return ours->message();
    return QString::fromUtf8(e.what());
}

QString whatOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

IOError openError(const QString &path)
{
    const QFileInfo info(path);
    // The order decides the wording: a missing path is not readable either, and would be called a
    // permission error if that test came first. The last return serves a path that passes all
    // three.
    if (!info.exists())
        return IOError(QStringLiteral("[Errno 2] No such file or directory: '%1'").arg(path));
    if (info.isDir())
        return IOError(QStringLiteral("[Errno 21] Is a directory: '%1'").arg(path));
    if (!info.isReadable())
        return IOError(QStringLiteral("[Errno 13] Permission denied: '%1'").arg(path));
    return IOError(QStringLiteral("cannot open '%1'").arg(path));
}

} // namespace velmora
