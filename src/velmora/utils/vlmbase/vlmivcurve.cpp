/*
 * Averages two channels of each sweep over one shared sample range into parallel vectors, so row i
 * of both columns belongs to sweep i. The vectors and a text header then become one sheet, which
 * moves into the result's workbook. The figure's columns are taken from that stored sheet last.
 */
#include "velmora/utils/vlmbase/vlmivcurve.h"

#include "core/errors.h"
#include "frame/ndarray.h"

namespace velmora {

using frame::Scalar;

IVCurve ivcurve(const VlmSamData &data, const QString &vch, const QString &Ich, const SampleRange &index)
{
    // Both channels use this one slice, so their means cover the same samples: {100, 200} averages
    // 100 to 199.
    const PySlice range{index.first, index.second, 1};
    std::vector<double> voltage, current;
    voltage.reserve(size_t(data.size()));
    current.reserve(size_t(data.size()));
    for (const auto &[name, sweep] : data) {
        // The channel's item access shares its samples: nothing is copied.
        voltage.push_back(arraymean(sweep[vch][range].data()));
        current.push_back(arraymean(sweep[Ich][range].data()));
    }
    // The loop above passes over an empty file; this check must come before begin() is
    // dereferenced below.
    if (data.empty()) throw IndexError("the file has no sweep to take the units of the IV curve from");
    const VlmDataSweep &first = data.begin()->second;
    // The first cell of each row describes column A, the second column B, so this order must match
    // the columns below.
    const std::vector<std::vector<Scalar>> header{{Scalar("Voltage"), Scalar("Current")},
                                                  {Scalar("X"), Scalar("Y")},
                                                  {Scalar(first[vch].unit()), Scalar(first[Ich].unit())},
                                                  {Scalar("float64"), Scalar("float64")}};
    const frame::DataFrame values = frame::DataFrame::fromColumns(
        {{Scalar("A"), frame::ColumnInput(std::move(voltage))}, {Scalar("B"), frame::ColumnInput(std::move(current))}});
    VlmArray sheet(values, frame::NDArray::textRows(header, 20));
    sheet.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("customized")},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("comments"), QString()},
                             {QStringLiteral("range"), 0}});

    IVCurve out;
    const QString name = *out.workbook.addsheet(QStringLiteral("IV"), std::move(sheet)).payload;
    // The local sheet has been moved from, so the stored one is looked up under the name addsheet
    // returned.
    const VlmArray &added = out.workbook[name];
    out.figure.insert(QStringLiteral("X"), {*added[QStringLiteral("A")]});
    out.figure.insert(QStringLiteral("Y"), {*added[QStringLiteral("B")]});
    return out;
}

} // namespace velmora
