#include "core/errors.h"

namespace velmora {

QString errorText(const std::exception &e)
{
    if (auto *ours = dynamic_cast<const Error *>(&e))
        return QStringLiteral("%1: %2").arg(QLatin1String(ours->kind()), ours->message());
    return QString::fromLocal8Bit(e.what());
}

} // namespace velmora
