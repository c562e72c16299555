// The IV curve of a sampled-signal file: one row of channel means per sweep in a new
// workbook, and the figure data of the plot.
#include "velmora/utils/vlmbase/vlmivcurve.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace velmora;

namespace {

// Samples offset, offset + 1, ..., offset + n - 1.
NdArray ramp(qint64 n, double offset)
{
    std::vector<double> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), offset);
    return NdArray::fromVector(std::move(v));
}

VlmChannel channel(NdArray data, const QString &name, const QString &unit)
{
    return VlmChannel(std::move(data), Record{{"channelname", name}, {"unit", unit}, {"offset", 0}, {"fs", 1000.0}});
}

// Three sweeps of 1000 samples: channel "Vm" holds k*1000 + 0..999 in sweep k, channel
// "Im" 10*k + 0..999; the units of the later sweeps differ from the first one's.
VlmSamData threeSweeps()
{
    VlmSamData file;
    for (int k = 0; k < 3; ++k) {
        ChannelMap channels;
        channels.insert("Vm", channel(ramp(1000, 1000.0 * k), "Vm", k == 0 ? "mV" : "V"));
        channels.insert("Im", channel(ramp(1000, 10.0 * k), "Im", k == 0 ? "pA" : "nA"));
        const QString name = QStringLiteral("sweep%1").arg(k);
        file.insert(name, VlmDataSweep(std::move(channels), name));
    }
    return file;
}

std::vector<double> column(const VlmArray &sheet, int j)
{
    return sheet.data().columnAt(j)->toDoubles();
}

} // namespace

TEST(IVCurve, OneRowOfMeansPerSweep)
{
    const VlmSamData file = threeSweeps();
    IVCurve iv = ivcurve(file, "Vm", "Im", SampleRange{100, 200});
    EXPECT_EQ(iv.workbook.datalist(), QStringList{"IV"});
    EXPECT_EQ(iv.workbook.currentdataindex, QStringLiteral("IV"));
    const VlmArray &sheet = iv.workbook.viewdf();
    EXPECT_EQ(sheet.sheetname(), QStringLiteral("IV"));
    // Samples 100..199 of each sweep: means 149.5 + offset.
    EXPECT_EQ(column(sheet, 0), (std::vector<double>{149.5, 1149.5, 2149.5}));
    EXPECT_EQ(column(sheet, 1), (std::vector<double>{149.5, 159.5, 169.5}));
    EXPECT_EQ(sheet.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(sheet.names(), (QStringList{"Voltage", "Current"}));
    EXPECT_EQ(sheet.xylabel(), (QStringList{"X", "Y"}));
    // Units come from the first sweep only.
    EXPECT_EQ(sheet.units(), (QStringList{"mV", "pA"}));
    EXPECT_EQ(sheet.dtypes(), (QStringList{"float64", "float64"}));
    EXPECT_EQ(sheet.attrinfo().at("model"), Value("customized"));
    EXPECT_EQ(sheet.attrinfo().at("filename"), Value(QString()));
    EXPECT_EQ(sheet.attrinfo().at("comments"), Value(QString()));
    EXPECT_EQ(sheet.attrinfo().at("range"), Value(0));
    EXPECT_TRUE(sheet.attrinfo().at("range").isInt());

    // The figure data: the sheet's own columns under "X" and "Y".
    EXPECT_EQ(iv.figure.keys(), (QStringList{"X", "Y"}));
    ASSERT_EQ(iv.figure["X"].size(), 1u);
    ASSERT_EQ(iv.figure["Y"].size(), 1u);
    const VlmSeriers &x = iv.figure["X"].front();
    EXPECT_EQ(x.longname(), QStringLiteral("Voltage"));
    EXPECT_EQ(x.xylabel(), QStringLiteral("X"));
    EXPECT_EQ(iv.figure["Y"].front().unit(), QStringLiteral("pA"));
    EXPECT_TRUE(x.data().sharesValuesWith(sheet.data()[frame::Scalar("A")]));

    // The file is left as it was.
    EXPECT_EQ(file.sweeps(), (QStringList{"sweep0", "sweep1", "sweep2"}));
    EXPECT_EQ(file["sweep1"]["Vm"].size(), 1000);
    EXPECT_EQ(file["sweep1"]["Vm"].unit(), QStringLiteral("V"));
}

TEST(IVCurve, SampleRangesFollowTheSliceRules)
{
    const VlmSamData file = threeSweeps();
    struct Case {
        SampleRange range;
        double firstVoltage;   // NaN: every row NaN
    } cases[] = {
        {{std::nullopt, std::nullopt}, 499.5},   // whole sweeps
        {{-10, std::nullopt}, 994.5},            // the last ten samples
        {{990, 5000}, 994.5},                    // a stop past the end is clipped
        {{200, 200}, NAN},                       // no sample
        {{300, 100}, NAN},                       // stop before start
    };
    for (const Case &c : cases) {
        const IVCurve iv = ivcurve(file, "Vm", "Im", c.range);
        const std::vector<double> v = column(iv.workbook.viewdf(), 0);
        ASSERT_EQ(v.size(), 3u);
        if (std::isnan(c.firstVoltage)) {
            for (double d : v) EXPECT_TRUE(std::isnan(d));
        } else {
            EXPECT_EQ(v[0], c.firstVoltage);
            EXPECT_EQ(v[2], c.firstVoltage + 2000);
        }
    }
}

TEST(IVCurve, MissingSamplesNamesAndUnits)
{
    VlmSamData file = threeSweeps();
    // A NaN sample inside the range spoils only its own row.
    file["sweep1"]["Im"].data() = [] {
        std::vector<double> v(1000, 1.0);
        v[150] = NAN;
        return NdArray::fromVector(std::move(v));
    }();
    // Channels named otherwise still give "Voltage" and "Current"; a unit of 25
    // characters is cut to 20.
    file["sweep0"]["Vm"].info().insert("unit", QStringLiteral("millivolts_per_division__"));
    IVCurve iv = ivcurve(file, "Im", "Vm", SampleRange{100, 200});
    const VlmArray &sheet = iv.workbook.viewdf();
    const std::vector<double> voltage = column(sheet, 0);
    EXPECT_EQ(voltage[0], 149.5);
    EXPECT_TRUE(std::isnan(voltage[1]));
    EXPECT_EQ(voltage[2], 169.5);
    EXPECT_EQ(sheet.names(), (QStringList{"Voltage", "Current"}));
    EXPECT_EQ(sheet.units(), (QStringList{"pA", "millivolts_per_divis"}));
    // A float32 channel gives float64 means.
    file["sweep2"]["Vm"].data() = NdArray::fromVector(std::vector<float>(10, 0.5f));
    EXPECT_EQ(column(ivcurve(file, "Vm", "Im").workbook.viewdf(), 0)[2], 0.5);
}

TEST(IVCurve, Failures)
{
    VlmSamData file = threeSweeps();
    EXPECT_THROW(ivcurve(file, "Vm", "Ix"), KeyError);
    // A sweep without the channel fails too, whatever the others hold.
    file["sweep2"].channelmap().remove("Im");
    EXPECT_THROW(ivcurve(file, "Vm", "Im"), KeyError);
    // No sweep: no units to take.
    EXPECT_THROW(ivcurve(VlmSamData(), "Vm", "Im"), IndexError);
}
