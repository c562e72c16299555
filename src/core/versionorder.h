#pragma once
// The order of version texts such as "2.4.0": the dot-separated decimal numbers are
// compared one by one, so "2.10.0" comes after "2.9.9" and "3.0" after "2.9.9"
// (joining the digits would give 2100 > 299 but 30 < 299).
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace velmora {

// -1, 0, 1 as a is older than, equal to or newer than b; missing numbers count as 0
// (3.0 equals 3.0.0). nullopt when either text is not such a version (empty, a part
// that is empty or not all digits, more than 18 digits in a part).
inline std::optional<int> compareVersions(const QString &a, const QString &b)
{
    auto parse = [](const QString &text) -> std::optional<QList<qulonglong>> {
        if (text.isEmpty())
            return std::nullopt;
        QList<qulonglong> parts;
        for (const QString &piece : text.split(u'.')) {
            if (piece.isEmpty() || piece.size() > 18)
                return std::nullopt;
            for (QChar c : piece)
                if (c < u'0' || c > u'9')
                    return std::nullopt;
            parts << piece.toULongLong();
        }
        return parts;
    };
    const auto pa = parse(a);
    const auto pb = parse(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < pa->size() ? pa->at(i) : 0;
        const qulonglong y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace velmora
