// Spectra of a spectrum item into the workbook "result".
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/vlmspewidget/spectrumextract.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

// An item of n frames of rows x cols, pixel (f, r, c) = 100 f + 10 r + c, wavelengths wl0 + c.
std::shared_ptr<VlmSpeData> item(int n, qint64 rows, qint64 cols, double wl0 = 500)
{
    auto data = std::make_shared<VlmSpeData>();
    std::vector<double> wl;
    for (qint64 c = 0; c < cols; ++c) wl.push_back(wl0 + double(c));
    for (int f = 0; f < n; ++f) {
        std::vector<double> v;
        for (qint64 r = 0; r < rows; ++r)
            for (qint64 c = 0; c < cols; ++c) v.push_back(100.0 * f + 10.0 * double(r) + double(c));
        Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), cols}, {QStringLiteral("xBinning"), 1}};
        VlmROI roi(NdArray::fromVector(v, {size_t(rows), size_t(cols)}), info);
        roi.setWavelength(NdArray::fromVector(wl));
        RegionMap regions;
        regions.insert(QStringLiteral("roi0"), std::move(roi));
        data->insert(QStringLiteral("frame%1").arg(f), VlmSpeFrame(std::move(regions), QStringLiteral("frame%1").arg(f)));
    }
    return data;
}

SpectrumSource source(const VlmSpeData &data, const RegionOfInterest *region, const RegionOfInterest *background = nullptr)
{
    return SpectrumSource{&data, QStringLiteral("roi0"), &data[QStringLiteral("frame0")][QStringLiteral("roi0")], region,
                          background};
}

TEST(SpectrumExtraction, XUnits)
{
    ExtractionChoice raman;
    raman.xunit = 1;
    raman.laser = 785;
    const std::vector<double> shift = convertX({785, 800}, raman);
    EXPECT_NEAR(shift[0], 0, 1e-9);
    EXPECT_NEAR(shift[1], 238.8535, 1e-4);
    ExtractionChoice wavenumber;
    wavenumber.xunit = 2;
    wavenumber.laser = 0;
    EXPECT_DOUBLE_EQ(convertX({500}, wavenumber)[0], 20000);
    // Reported instead of dividing by zero.
    raman.laser = 0;
    EXPECT_THROW(convertX({800}, raman), ValueError);
    EXPECT_THROW(convertX({0, 500}, wavenumber), ValueError);
}

TEST(SpectrumExtraction, CurrentFrameRegionMinusBackground)
{
    const auto data = item(2, 20, 8);
    QuadROI band(QPointF(2, 0), QSizeF(4, 10));
    QuadROI below(QPointF(2, 5), QSizeF(4, 10));
    ExtractionChoice choice;
    choice.removeBackground = true;
    const auto spectra = extractSpectra(source(*data, &band, &below), choice);
    ASSERT_EQ(spectra.size(), 1u);
    EXPECT_EQ(spectra[0].x, (std::vector<double>{502, 503, 504, 505}));
    // Rows 0..9 average 45 + c, rows 5..14 average 95 + c.
    EXPECT_EQ(spectra[0].y, (std::vector<double>{-50, -50, -50, -50}));
    // Without a background region removal changes nothing; sum in place of mean.
    choice.mean = false;
    EXPECT_EQ(extractSpectra(source(*data, &band), choice)[0].y, (std::vector<double>{470, 480, 490, 500}));
    // No region, or a background of another length, is reported.
    EXPECT_THROW(extractSpectra(source(*data, nullptr), choice), ValueError);
    QuadROI narrow(QPointF(2, 5), QSizeF(3, 10));
    EXPECT_THROW(extractSpectra(source(*data, &band, &narrow), choice), ValueError);
}

TEST(SpectrumExtraction, AllFramesIntoOneSheet)
{
    const auto data = item(30, 4, 5);
    ExtractionChoice choice;
    choice.allFrames = true;
    choice.fullImage = true;
    const auto spectra = extractSpectra(source(*data, nullptr), choice);
    ASSERT_EQ(spectra.size(), 30u);
    EXPECT_DOUBLE_EQ(spectra[29].y[0], 2915);   // 100 * 29 + mean of 0, 10, 20, 30
    const auto book = spectraWorkbook(spectra, choice);
    ASSERT_EQ(book->datalist(), QStringList{QStringLiteral("result")});
    const VlmArray &sheet = (*book)[QStringLiteral("result")];
    const QStringList columns = book->columns();
    ASSERT_EQ(columns.size(), 31);
    EXPECT_EQ(columns.front(), QStringLiteral("A"));
    EXPECT_EQ(columns.back(), QStringLiteral("AE"));
    EXPECT_EQ(sheet.attrinfo().at(QStringLiteral("model")).toString(), QStringLiteral("customized"));
    EXPECT_EQ(sheet.attrinfo().at(QStringLiteral("range")).toInt(), 0);
}

TEST(SpectrumExtraction, HeaderCellsAreCutTo20CharactersAndFramesKeepTheirWavelengths)
{
    auto data = item(2, 3, 4);
    // The second frame's own wavelengths.
    VlmROI &second = (*data)[QStringLiteral("frame1")][QStringLiteral("roi0")];
    second.setWavelength(NdArray::fromVector(std::vector<double>{600, 601, 602, 603}));
    ExtractionChoice choice;
    choice.allFrames = true;
    choice.fullImage = true;
    choice.xunitText = QStringLiteral("a rather long translated name / nm");
    const auto spectra = extractSpectra(source(*data, nullptr), choice);
    EXPECT_DOUBLE_EQ(spectra[1].x[0], 600);
    const auto book = spectraWorkbook(spectra, choice);
    const VlmArray &sheet = (*book)[QStringLiteral("result")];
    // x, spectrum, x, spectrum.
    const frame::DataFrame header = sheet.htinfo();
    EXPECT_EQ(book->columns().size(), 4);
    EXPECT_EQ(header.iat(0, 0).str(), QStringLiteral("a rather long transl"));
    EXPECT_EQ(header.iat(0, 1).str(), QStringLiteral("Intensity_frame0"));
    EXPECT_EQ(header.iat(1, 2).str(), QStringLiteral("X"));
    EXPECT_EQ(header.iat(2, 0).str(), QStringLiteral("$nm$"));
    EXPECT_DOUBLE_EQ(sheet.data().iat(0, 2).toDouble(), 600);
}

// Columns beyond the frame's wavelength table (a region wider than its calibration) have
// no wavelength: the whole image, a rectangle and a line alike give them NaN, where the
// drawn regions named them all with the table's last wavelength.
TEST(SpectrumExtraction, ColumnsWithoutAWavelengthGetNaN)
{
    auto data = item(1, 4, 4);
    VlmROI &roi = (*data)[QStringLiteral("frame0")][QStringLiteral("roi0")];
    roi.setWavelength(NdArray::fromVector(std::vector<double>{500, 501}));
    QuadROI band(QPointF(0, 0), QSizeF(4, 2));
    LineROI flat(QPointF(0, 1), QPointF(4, 1), 2);
    struct Case {
        const char *name;
        bool full;
        const RegionOfInterest *region;
    };
    for (const Case &c : {Case{"full", true, nullptr}, Case{"rectangle", false, &band}, Case{"line", false, &flat}}) {
        SCOPED_TRACE(c.name);
        ExtractionChoice choice;
        choice.fullImage = c.full;
        const auto spectra = extractSpectra(source(*data, c.region), choice);
        ASSERT_EQ(spectra.size(), 1u);
        ASSERT_EQ(spectra[0].x.size(), 4u);
        EXPECT_EQ(spectra[0].x[0], 500);
        EXPECT_EQ(spectra[0].x[1], 501);
        EXPECT_TRUE(std::isnan(spectra[0].x[2]));
        EXPECT_TRUE(std::isnan(spectra[0].x[3]));
    }
}

// A tilted line of width 3 over a 12 x 40 image with one NaN pixel: the column means and
// sums of its bilinear samples, as SciPy's map_coordinates (order 1, mode "nearest")
// gives them, and the wavelengths 500 + column at the line's middle.
TEST(SpectrumExtraction, TiltedLineMatchesSciPysBilinearSamples)
{
    std::vector<double> v;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 40; ++c) v.push_back(double((7 * r + 3 * c) % 23));
    v[4 * 40 + 9] = std::nan("");
    std::vector<double> wl;
    for (int c = 0; c < 40; ++c) wl.push_back(500 + c);
    Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}};
    VlmROI roi(NdArray::fromVector(v, {12, 40}), info);
    roi.setWavelength(NdArray::fromVector(wl));
    auto data = std::make_shared<VlmSpeData>();
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    data->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    const double nan = std::nan("");
    const std::vector<double> mean = {11.99360452687626, 8.56119645392088,  8.500462392898022, 11.075367631212893,
                                      13.556131996826144, 9.046654413146632, 11.621559651461505, nan, nan,
                                      12.167751671710114, 12.977344368358539, 8.742307520189195, 11.701752526801437,
                                      14.800705958302936, 11.966393467949217, 10.820152127992946, 9.769159022104938};
    LineROI line(QPointF(1.5, 2.25), QPointF(17.5, 8.25), 3);
    for (bool useMean : {true, false}) {
        SCOPED_TRACE(useMean ? "mean" : "sum");
        ExtractionChoice choice;
        choice.mean = useMean;
        const auto spectra = extractSpectra(source(*data, &line), choice);
        ASSERT_EQ(spectra.size(), 1u);
        ASSERT_EQ(spectra[0].y.size(), mean.size());
        EXPECT_NEAR(spectra[0].x.front(), 501.675561721, 1e-8);
        EXPECT_NEAR(spectra[0].x.back(), 516.656828562, 1e-8);
        for (size_t i = 0; i < mean.size(); ++i) {
            const double want = useMean ? mean[i] : 3 * mean[i];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(spectra[0].y[i])) << "at " << i;
            else
                EXPECT_NEAR(spectra[0].y[i], want, 1e-9) << "at " << i;
        }
    }
}

// A region that lies wholly off a smaller frame is told in an extraction of all frames,
// a line as a rectangle: the line's samples, held at the image's edge, took the frame's
// last rows for its spectrum.
TEST(SpectrumExtraction, ARegionOffASmallerFrameIsReported)
{
    auto data = item(2, 20, 8);
    Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 8}, {QStringLiteral("xBinning"), 1}};
    VlmROI small(NdArray::fromVector(std::vector<double>(3 * 8, 1.0), {3, 8}), info);
    small.setWavelength(NdArray::fromVector(std::vector<double>{500, 501, 502, 503, 504, 505, 506, 507}));
    (*data)[QStringLiteral("frame1")][QStringLiteral("roi0")] = std::move(small);
    QuadROI band(QPointF(0, 10), QSizeF(8, 4));
    LineROI line(QPointF(0, 12), QPointF(8, 12), 4);
    for (const RegionOfInterest *region : {static_cast<const RegionOfInterest *>(&band), static_cast<const RegionOfInterest *>(&line)}) {
        ExtractionChoice choice;
        EXPECT_EQ(extractSpectra(source(*data, region), choice).size(), 1u);
        choice.allFrames = true;
        EXPECT_THROW(extractSpectra(source(*data, region), choice), ValueError);
    }
}

// A frame whose region holds no image (an array of one or three dimensions, as a store
// file may hold) is told as such, whichever part of the image is asked for; the whole
// image of a one-dimensional array read past its shape.
class FrameWithoutImage : public ::testing::TestWithParam<std::tuple<std::vector<size_t>, bool>> {};

TEST_P(FrameWithoutImage, IsReportedInAnExtractionOfAllFrames)
{
    const auto &[shape, full] = GetParam();
    auto data = item(2, 3, 4);
    size_t n = 1;
    for (size_t d : shape) n *= d;
    Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 4}, {QStringLiteral("xBinning"), 1}};
    VlmROI odd(NdArray::fromVector(std::vector<double>(n, 1.0), shape), info);
    odd.setWavelength(NdArray::fromVector(std::vector<double>{500, 501, 502, 503}));
    (*data)[QStringLiteral("frame1")][QStringLiteral("roi0")] = std::move(odd);
    QuadROI band(QPointF(0, 0), QSizeF(4, 2));
    ExtractionChoice choice;
    choice.allFrames = true;
    choice.fullImage = full;
    EXPECT_THROW(extractSpectra(source(*data, &band), choice), ValueError);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FrameWithoutImage,
                         ::testing::Combine(::testing::Values(std::vector<size_t>{4}, std::vector<size_t>{2, 3, 4}),
                                            ::testing::Bool()));

} // namespace
} // namespace velmora
