/*
 * Builds small regions, frames and spectrum-image items in memory and checks what they report
 * about shape, statistics, memory, wavelengths and copying. The helpers below supply the inputs:
 * counting values whose position can be read off, a region record and an evenly spaced wavelength
 * vector. A region takes an array and a record, a frame holds named regions, and the item holds
 * named frames along with file information and its own wavelength vector. Much of the checking
 * concerns sharing: which results are views of the same storage or record, and which copies are
 * cut loose.
 */
#include "velmora/utils/vlmbase/vlmspe.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace velmora;

namespace {

// rows x cols float64 values 0, 1, 2, ... row by row.
NdArray grid(size_t rows, size_t cols)
{
    // The cell at row r and column c holds r * cols + c, so a value tells where it came from: in a
    // 4 x 5 grid, 13 sits at row 2, column 3.
    std::vector<double> v(rows * cols);
    std::iota(v.begin(), v.end(), 0.0);
    return NdArray::fromVector(std::move(v), {rows, cols});
}

// Takes Value arguments so that a test can store integers, texts or floating-point numbers under
// the same three keys.
Record roiInfo(const Value &x, const Value &width, const Value &binning)
{
    return Record{{QStringLiteral("x"), x}, {QStringLiteral("width"), width}, {QStringLiteral("xBinning"), binning}};
}

// Wavelengths 500.0, 500.5, ... one per sensor column.
NdArray sensorWavelengths(size_t n)
{
    // The half steps are exact in binary, which lets the tests compare wavelengths with plain
    // equality.
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = 500 + 0.5 * double(i);
    return NdArray::fromVector(std::move(w));
}

VlmSpeFrame frameOf(const QString &name, std::vector<std::pair<QString, VlmROI>> regions)
{
    // Regions arrive as a list of pairs because their order matters: the map keeps insertion
    // order, and a frame lists its regions in it.
    RegionMap m;
    for (auto &r : regions)
        m.insert(r.first, r.second);
    return VlmSpeFrame(std::move(m), name);
}

} // namespace

// ---- region --------------------------------------------------------------------------

TEST(VlmROI, ShapeAndColumns)
{
    VlmROI r(grid(3, 5), roiInfo(0, 5, 1));
    EXPECT_EQ(r.dim(), (NdArray::Shape{3, 5}));
    EXPECT_EQ(r.roiheight(), 3);
    EXPECT_EQ(r.pixel(), (std::vector<qint64>{0, 1, 2, 3, 4}));
    EXPECT_EQ(r.max(), 14.0);
    EXPECT_EQ(r.min(), 0.0);
    EXPECT_EQ(r.mean(), 7.0);
    EXPECT_NEAR(r.std(), 4.320493798938574, 1e-15);   // numpy.arange(15).std()
    // numpy's sys.getsizeof of a 3 x 5 float64 array.
    EXPECT_EQ(r.memusage(), 248);

    // A single NaN among six values must spread to all four statistics. The checks use isnan
    // because NaN compares unequal to itself.
    std::vector<double> v(6, 1.0);
    v[4] = std::nan("");
    VlmROI nan(NdArray::fromVector(v, {2, 3}), Record{});
    EXPECT_TRUE(std::isnan(nan.max()) && std::isnan(nan.min()) && std::isnan(nan.mean()) && std::isnan(nan.std()));
    // Zero rows leave no elements: the maximum has no answer and throws, while the mean comes out
    // as NaN.
    VlmROI empty(NdArray(DType::Float32, {0, 4}), Record{});
    EXPECT_THROW(empty.max(), ValueError);
    EXPECT_TRUE(std::isnan(empty.mean()));
}

// The record may hold numbers or texts. Numbers are cut toward zero (20.9 gives 20) and texts may
// have blanks around them, but a text with a decimal point is refused.
TEST(VlmROI, InformationReadsAsIntegers)
{
    struct Case {
        Value x, width, binning;
        qint64 ex, ew, eb;
    };
    const Case cases[] = {
        {10, 20, 2, 10, 20, 2},
        {QStringLiteral("10"), QStringLiteral(" 20 "), QStringLiteral("2"), 10, 20, 2},
        {10.0, 20.9, 1.0, 10, 20, 1},
    };
    for (const Case &c : cases) {
        VlmROI r(grid(1, 1), roiInfo(c.x, c.width, c.binning));
        EXPECT_EQ(r.xroi(), std::make_tuple(c.ex, c.ew, c.eb));
    }
    EXPECT_THROW(VlmROI(grid(1, 1), roiInfo(QStringLiteral("10.5"), 1, 1)).xroi(), ValueError);
    // Regions can be built from an incomplete record, as the empty ones above show; the missing
    // width and binning surface when xroi() reads them.
    EXPECT_THROW(VlmROI(grid(1, 1), Record{{QStringLiteral("x"), 1}}).xroi(), KeyError);
}

TEST(VlmROI, WavelengthsOfTheDataColumns)
{
    const NdArray w = sensorWavelengths(100);
    // Start 10, width 10 and binning 2 pick sensor columns 10, 12, 14, 16 and 18, the first of
    // each bin. Column 10 gives 500 + 0.5 * 10 = 505 and column 18 gives 509.
    VlmROI binned(grid(2, 5), roiInfo(10, 10, 2));
    binned.setWavelength(w);
    EXPECT_EQ(binned.wavelength().toDoubleVector(), (std::vector<double>{505, 506, 507, 508, 509}));

    VlmROI plain(grid(2, 4), roiInfo(0, 4, 1));
    plain.setWavelength(w);
    const NdArray seq = plain.wavelength();
    EXPECT_EQ(seq.toDoubleVector(), (std::vector<double>{500, 500.5, 501, 501.5}));
    EXPECT_TRUE(seq.sharesStorageWith(w));   // a view of the stored vector

    // A region reaching the sensor's last column stops there.
    VlmROI edge(grid(1, 4), roiInfo(98, 4, 1));
    // Start 98 and width 4 ask for columns 98 to 101, but the vector ends at 99. Two wavelengths
    // come back for four data columns, so callers can't take the lengths as equal.
    edge.setWavelength(w);
    EXPECT_EQ(edge.wavelength().toDoubleVector(), (std::vector<double>{549, 549.5}));

    // One region goes through three failures in turn: no stored vector, then no binning in the
    // record, then a binning of zero. Each step mends the previous cause so that the next one is
    // reached.
    VlmROI none(grid(1, 4), roiInfo(0, 4, 1));
    EXPECT_THROW(none.wavelength(), TypeError);
    none.setWavelength(w);
    none.info().remove(QStringLiteral("xBinning"));
    EXPECT_THROW(none.wavelength(), KeyError);
    none.info().insert(QStringLiteral("xBinning"), 0);
    EXPECT_THROW(none.wavelength(), ValueError);
}

// Indexing returns a region over the same storage and the same record, but without the wavelength
// vector, since a cut may no longer match its columns.
TEST(VlmROI, IndexingGivesViewsThatShareTheRecord)
{
    VlmROI r(grid(4, 5), roiInfo(0, 5, 1));
    r.setWavelength(sensorWavelengths(5));
    VlmROI rows = r(PySlice{1, 3});
    EXPECT_EQ(rows.dim(), (NdArray::Shape{2, 5}));
    EXPECT_TRUE(rows.data().sharesStorageWith(r.data()));
    EXPECT_EQ(rows.data().at(0), 5.0);
    // The 4 x 5 region that owns its values counts 128 + 20 * 8 = 288 bytes; the cut owns none and
    // is left with 128.
    EXPECT_EQ(rows.memusage(), 128);   // the header only
    EXPECT_LT(rows.memusage(), r.memusage());
    EXPECT_FALSE(rows.storedwavelength().has_value());
    EXPECT_THROW(rows.wavelength(), TypeError);
    rows.info().insert(QStringLiteral("label"), QStringLiteral("cut"));
    EXPECT_TRUE(r.info().contains(QStringLiteral("label")));
    // The cut starts at row 1, so its element 0 is element 5 of the full region, and the write
    // shows there.
    rows.data().mutableData<double>()[0] = -1;
    EXPECT_EQ(r.data().at(5), -1.0);

    // A single row index drops a dimension. The height is the first dimension, here the 5 columns,
    // and pixel() throws because it needs a second one.
    VlmROI row = r(qint64(-1));
    EXPECT_EQ(row.dim(), (NdArray::Shape{5}));
    EXPECT_EQ(row.roiheight(), 5);
    EXPECT_THROW(row.pixel(), IndexError);
    EXPECT_EQ(row.data().at(0), 15.0);

    // The step of 2 takes rows 0 and 2, and the column slice takes columns 1 and 2: 0 * 5 + 1 = 1
    // up to 2 * 5 + 2 = 12.
    VlmROI block = r(PySlice{0, 4, 2}, PySlice{1, 3});
    EXPECT_EQ(block.dim(), (NdArray::Shape{2, 2}));
    EXPECT_EQ(block.data().toDoubleVector(), (std::vector<double>{1, 2, 11, 12}));
    VlmROI column = r(PySlice{}, qint64(4));
    EXPECT_EQ(column.data().toDoubleVector(), (std::vector<double>{4, 9, 14, 19}));
    // Every region made by indexing counts its header only, whichever selection made it.
    EXPECT_EQ(block.memusage(), 128);
    // The header of a one-dimensional array is 16 bytes smaller than the 128 of a two-dimensional
    // one.
    EXPECT_EQ(column.memusage(), 112);
    VlmROI cell = r(qint64(2), qint64(3));
    EXPECT_EQ(cell.data().at(0), 13.0);
    EXPECT_TRUE(cell.dim().empty());

    // These indexes lie just outside: rows run to 3, and negative columns reach down to -5. A
    // one-dimensional region also refuses a second selection.
    EXPECT_THROW(r(qint64(4)), IndexError);
    EXPECT_THROW(r(PySlice{}, qint64(-6)), IndexError);
    EXPECT_THROW(row(PySlice{}, PySlice{0, 1}), IndexError);
    EXPECT_EQ(row(PySlice{1, 3}).data().toDoubleVector(), (std::vector<double>{16, 17}));
}

TEST(VlmROI, DeepcopySharesNothing)
{
    VlmROI r(grid(2, 2), roiInfo(0, 2, 1));
    r.setWavelength(sensorWavelengths(2));
    VlmROI copy = r.deepcopy();
    // The writes go to the copy and the checks read the original, so storage or a record still
    // held in common would show.
    copy.data().mutableData<double>()[0] = 9;
    copy.info().insert(QStringLiteral("x"), 1);
    EXPECT_EQ(r.data().at(0), 0.0);
    EXPECT_EQ(r.info().at(QStringLiteral("x")), Value(0));
    EXPECT_FALSE(copy.storedwavelength()->sharesStorageWith(*r.storedwavelength()));
}

// ---- frame ---------------------------------------------------------------------------

TEST(VlmSpeFrame, RegionsAndShortcuts)
{
    VlmSpeFrame empty(RegionMap{}, QStringLiteral("frame0"));
    EXPECT_TRUE(empty.rois().isEmpty());
    EXPECT_EQ(empty.roicounts(), 0);
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.memusage(), 0);
    EXPECT_FALSE(empty.fullimg().has_value());

    // A frame with exactly one region offers that region's array as the full image, without
    // copying it. Adding a second region takes the shortcut away.
    VlmSpeFrame f = frameOf(QStringLiteral("frame0"), {{QStringLiteral("roi1"), VlmROI(grid(3, 5), Record{})}});
    ASSERT_TRUE(f.fullimg().has_value());
    EXPECT_TRUE(f.fullimg()->sharesStorageWith(f[QStringLiteral("roi1")].data()));
    f.regionmap().insert(QStringLiteral("roi0"), VlmROI(grid(1, 5), Record{}));
    EXPECT_FALSE(f.fullimg().has_value());
    EXPECT_EQ(f.rois(), (QStringList{"roi1", "roi0"}));
    // The 3 x 5 region counts 248 bytes, and the 1 x 5 one counts 5 * 8 = 40 for its values plus
    // 128 for its header.
    EXPECT_EQ(f.memusage(), 248 + 40 + 128);
    EXPECT_THROW(f[QStringLiteral("roi9")], KeyError);
    f.setFramename(QStringLiteral("renamed"));
    EXPECT_EQ(f.framename(), QStringLiteral("renamed"));
}

// ---- spectrum-image file -------------------------------------------------------------

TEST(VlmSpeData, EmptyItem)
{
    VlmSpeData d;
    EXPECT_TRUE(d.frames().isEmpty());
    EXPECT_EQ(d.nframes(), 0);
    EXPECT_EQ(d.sweepcounts(), 0);
    EXPECT_EQ(d.memusage(), QStringLiteral("0 B"));
    EXPECT_EQ(d.vlmtype(), QStringLiteral("speData"));
    EXPECT_FALSE(d.wavelength().has_value());
    EXPECT_THROW(d.rois(), IndexError);
    EXPECT_THROW(d.filename(), KeyError);
    // The catch form is needed to look at the message, which must name the missing key;
    // ADD_FAILURE reports a call that returns normally.
    try {
        d.sensorsize();
        ADD_FAILURE();
    } catch (const KeyError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("senserPixel")));
    }
}

TEST(VlmSpeData, FramesInformationAndWavelength)
{
    VlmSpeData d;
    d.insert(QStringLiteral("b"), frameOf(QStringLiteral("b"), {}));
    d.insert(QStringLiteral("a"), frameOf(QStringLiteral("a"), {{QStringLiteral("r"), VlmROI(grid(2, 2), Record{})}}));
    // Inserting a name again replaces the frame but keeps its place, so "b" stays first and
    // rois(), which reads the first frame, is empty.
    d.insert(QStringLiteral("b"), frameOf(QStringLiteral("b"), {}));
    EXPECT_EQ(d.frames(), (QStringList{"b", "a"}));
    EXPECT_EQ(d.sweepcounts(), d.nframes());
    EXPECT_TRUE(d.rois().isEmpty());   // the first frame has none
    EXPECT_EQ(d.memusage(), QStringLiteral("160 B"));

    // Passing a record merges it into the stored one: the second call leaves filename alone and
    // the third overwrites it. Without an argument, fileinfo() gives the stored record itself,
    // open to direct changes.
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("a.spe")}});
    d.fileinfo(Record{{QStringLiteral("senserPixel"), List{1340, 400}}});
    EXPECT_EQ(d.fileinfo().keys(), (QStringList{"filename", "senserPixel"}));
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("b.spe")}});
    EXPECT_EQ(d.sensorsize(), Value(List{1340, 400}));
    d.fileinfo().insert(QStringLiteral("filename"), QStringLiteral("c.spe"));
    EXPECT_EQ(d.filename(), Value(QStringLiteral("c.spe")));

    const NdArray w = sensorWavelengths(3);
    d.setWavelength(w);
    EXPECT_TRUE(d.wavelength()->sharesStorageWith(w));
    d.setWavelength(std::nullopt);
    EXPECT_FALSE(d.wavelength().has_value());
}

// Item and region hold one vector between them. The copy needs a new vector, but again a single
// one for both, so copying each holder separately would break this test.
TEST(VlmSpeData, DeepcopySharesNothingAndKeepsTheVectorShared)
{
    VlmSpeData d;
    const NdArray w = sensorWavelengths(4);
    d.setWavelength(w);
    VlmROI r(grid(2, 4), roiInfo(0, 4, 1));
    r.setWavelength(w);
    d.insert(QStringLiteral("f"), frameOf(QStringLiteral("f"), {{QStringLiteral("r"), r}}));
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("a.spe")}});

    VlmSpeData copy = d.deepcopy();
    const VlmROI &cr = copy[QStringLiteral("f")][QStringLiteral("r")];
    EXPECT_FALSE(copy.wavelength()->sharesStorageWith(w));
    EXPECT_TRUE(cr.storedwavelength()->sharesStorageWith(*copy.wavelength()));
    EXPECT_FALSE(cr.data().sharesStorageWith(r.data()));
    EXPECT_NE(cr.sharedinfo(), r.sharedinfo());
    EXPECT_EQ(cr.wavelength().toDoubleVector(), r.wavelength().toDoubleVector());
    // Cloning through the base class must keep the concrete type and the file information.
    std::unique_ptr<VlmDataItem> clone = d.clone();
    EXPECT_EQ(clone->vlmtype(), QStringLiteral("speData"));
    EXPECT_EQ(clone->filename(), Value(QStringLiteral("a.spe")));
}
