#pragma once
// Columns and sheets as the table window hands them to the distribution builders.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "frame/dataframe.h"

namespace velmora::vlmfig::test {

// A column of texts with the role "X".
inline VlmSeriers textcol(const QStringList &v, const QString &name)
{
    std::vector<frame::Scalar> s;
    for (const QString &t : v) s.emplace_back(t);
    return VlmSeriers(frame::ColumnInput(s), QStringList{name, QStringLiteral("X"), QString(), QStringLiteral("object")});
}

// A sheet of number columns A, B, ... with the long names given, the role "Y" and the
// unit "pA".
inline VlmArray sheetOf(const std::vector<std::vector<double>> &cols, const QStringList &names)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> data;
    std::vector<std::vector<frame::Scalar>> header(4);
    for (size_t c = 0; c < cols.size(); ++c) {
        data.emplace_back(frame::Scalar(QString(QChar(u'A' + int(c)))), cols[c]);
        header[0].push_back(names[int(c)]);
        header[1].push_back(QStringLiteral("Y"));
        header[2].push_back(QStringLiteral("pA"));
        header[3].push_back(QStringLiteral("float64"));
    }
    return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(data)), frame::FrameInput(frame::DataFrame::fromRows(header)));
}

} // namespace velmora::vlmfig::test
