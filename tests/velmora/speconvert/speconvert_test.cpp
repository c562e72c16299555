// The SPE converter on small SPE files built byte by byte: text tables, the driver's
// folders, names and messages, frame images, the spectral map, the readback into
// arrays (read back by NumPy) and the reference-spectra table. Reference values come
// from reference.py beside this file.
#include "core/errors.h"
#include "testutil.h"
#include "velmora/fileio/datafileio/speconvert.h"
#include "velmora/fileio/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using fixtures::Spe;

// The converter leaves the footer dump of version 3 files in the working folder: the
// tests run in a folder of their own, so the dump lands there.
class WorkingFolder : public ::testing::Environment {
public:
    // The old path is read before the switch so that TearDown can put it back. The ASSERT lines
    // stop the set-up at the first failure, and GoogleTest then skips the tests instead of letting
    // them write into whatever folder the program was started from.
    void SetUp() override
    {
        before_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    // The process must step out of the temporary folder before dir_ is destroyed, because its
    // destructor deletes the folder and some platforms refuse to delete the current one.
    void TearDown() override { QDir::setCurrent(before_); }

private:
    QTemporaryDir dir_;
    QString before_;
};
// The variable exists for its initializer: registration has to happen before RUN_ALL_TESTS, and a
// namespace-scope object is initialized before main. GoogleTest takes ownership of the environment
// and deletes it, so nothing here may.
const ::testing::Environment *const workingFolder = ::testing::AddGlobalTestEnvironment(new WorkingFolder);

// Copies the samples in the host's byte order, two bytes each: on a little-endian machine {1,
// 65535} becomes 01 00 FF FF. The QByteArray owns its copy, so a temporary vector may be passed.
QByteArray u16(const std::vector<std::uint16_t> &v) { return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * 2)); }

// A version 2 file of uint16 samples over the wavelengths 500 to 600 nm.
QByteArray spe2(std::uint16_t width, std::int32_t frames, const std::vector<std::uint16_t> &data, std::uint16_t height = 1)
{
    // Nothing checks data against width x height x frames. Several tests rely on that to announce
    // more frames than they supply; whoever wants a whole file must pass exactly that many values.
    // The fields not set here keep the defaults of Spe.
    Spe s;
    s.width = width;
    s.height = height;
    s.frames = frames;
    s.data = u16(data);
    return s.build();
}

// Tests that look only at names, tables or messages pass false first, which leaves out the frame
// images and their progress lines.
SpeConvertOptions flags(bool singleSpectra, bool spectralMap = false, bool referenzspektren = false)
{
    SpeConvertOptions o;
    o.singleSpectra = singleSpectra;
    o.spectralMap = spectralMap;
    o.referenzspektren = referenzspektren;
    return o;
}

QString text(const QString &path) { return QString::fromUtf8(test::readBytes(path)); }

// Lines printed on standard output while f runs.
template <class F> QStringList printed(F &&f)
{
    // GoogleTest allows one stdout capture at a time, so calls of printed must not be nested, and
    // f must not start a capture of its own.
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (...) {
        // Ends the capture before the exception leaves; otherwise the next CaptureStdout would
        // abort the test program. The text is dropped here, so a test that needs the output of a
        // failing call has to capture it by itself.
        testing::internal::GetCapturedStdout();
        // Passed on unchanged so that an EXPECT_THROW around printed still sees the original type.
        throw;
    }
    QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    // Removes just the final line end, so "a\n" gives {"a"} while a deliberate blank line stays
    // visible: "a\n\n" gives {"a", ""}. With no output at all the result is one empty string, not
    // an empty list.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out.split(u'\n');
}

// What the header option puts before the table for spe2(3, 2, ...): width, height and frame count
// come from that call, the other values from the defaults of Spe. A change to those defaults has
// to be repeated here.
const char *const kInfo2 = "#SPE version: 2.5\n#Frame width: 3\n#Frame height: 1\n#Number of frames: 2\n#Exposure (s): 1.5\n"
                           "#Laser Wavelength (nm): 632.8\n#Central Wavelength (nm): 550.0\n#Date collected: 2019-03-05\n"
                           "#Time collected (hhmmss): 14:30:05\n";

TEST(SpeTextTable, LayoutsSeparatorsAndInformationLines)
{
    struct Case {
        const char *name;
        QString space;
        bool header, invert;
        QString expected;
    };
    const QString info = QString::fromLatin1(kInfo2);
    // Only the exact word "tab" selects tabs; "Tab" and the empty string both give "; ". The
    // heading row keeps its tabs, including the one at its end, whatever the choice. The sample
    // 65535 would show up as -1 if it were read as signed.
    const Case cases[] = {
        {"rows per frame", "tab", true, false,
         info + "Wavelength\t500.0\t550.0\t600.0\t\nFrame 1\t1\t2\t3\nFrame 2\t4\t5\t65535\n"},
        {"rows per wavelength, other separator", "Tab", true, true,
         info + "Wavelength\tFrame 1\tFrame 2\t\n500.0; 1; 4\n550.0; 2; 5\n600.0; 3; 65535\n"},
        {"no information lines", "tab", false, true, "Wavelength\tFrame 1\tFrame 2\t\n500.0\t1\t4\n550.0\t2\t5\n600.0\t3\t65535\n"},
        {"empty separator choice", "", false, false,
         "Wavelength\t500.0\t550.0\t600.0\t\nFrame 1; 1; 2; 3\nFrame 2; 4; 5; 65535\n"},
    };
    // The cases share one input file and write the same out.txt, so each case after the first also
    // checks that an earlier table is fully replaced.
    test::TempDir dir;
    test::writeBytes(dir.file("run.spe"), spe2(3, 2, {1, 2, 3, 4, 5, 65535}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList written;
        const QStringList lines = printed([&] {
            EXPECT_EQ(convert_txt(dir.file("run.spe"), dir.path(), "out", c.space, c.header, c.invert, &written),
                      dir.file("out.txt"));
        });
        // The table stage alone prints this one line; the "Processing frame number" lines belong
        // to the image and map stages.
        EXPECT_EQ(lines, QStringList{"Converting..."});
        EXPECT_EQ(written, QStringList{dir.file("out.txt")});
        EXPECT_EQ(text(dir.file("out.txt")), c.expected);
    }
}

TEST(SpeTextTable, SampleTypesTallFramesAndFooterWavelengths)
{
    test::TempDir dir;
    // 32-bit floats in their shortest 32-bit digits.
    Spe f;
    f.datatype = 0;
    f.frames = 1;
    // 0.1f widened to double would print as 0.10000000149011612, so the expected "0.1" proves that
    // the digits are chosen at 32-bit precision. The third value covers the exponent form.
    const float values[] = {0.1f, 2.5f, -1e-5f};
    f.data = QByteArray(reinterpret_cast<const char *>(values), sizeof values);
    test::writeBytes(dir.file("f.spe"), f.build());
    printed([&] { convert_txt(dir.file("f.spe"), dir.path(), "f", "tab", false, false); });
    EXPECT_EQ(text(dir.file("f.txt")).split('\n').value(1), "Frame 1\t0.1\t2.5\t-1e-05");

    // Frames two rows high: only the first row of each frame.
    test::writeBytes(dir.file("tall.spe"), spe2(2, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 2));
    // Each frame takes 2 x 2 = 4 values, so frame 2 starts at the fifth one. Row one of each frame
    // is 1 2 and 5 6; the values 3 4 and 7 8 must not appear, nor may 3 4 be taken for frame 2.
    printed([&] { convert_txt(dir.file("tall.spe"), dir.path(), "tall", "tab", false, false); });
    EXPECT_EQ(text(dir.file("tall.txt")).section('\n', 1), "Frame 1\t1\t2\nFrame 2\t5\t6\n");

    // Version 3: the footer's wavelengths and values as written there.
    Spe v3;
    v3.version = 3.0f;
    v3.width = 2;
    v3.frames = 1;
    v3.data = u16({7, 9});
    // The uneven decimals make the source of the axis visible: they can reach the table only
    // through the footer text.
    v3.footer = fixtures::speFooter(2, "500.123,500.456", "1500", 1);
    test::writeBytes(dir.file("v3.spe"), v3.build());
    printed([&] { convert_txt(dir.file("v3.spe"), dir.path(), "v3", "tab", true, true); });
    const QString t = text(dir.file("v3.txt"));
    EXPECT_TRUE(t.startsWith("#SPE version: 3.0\n#Frame width: 2\n")) << t.toStdString();
    // The version 2 files give 632.8 and 550.0 here, so these figures show that the footer, not
    // the binary header, is read for version 3.
    EXPECT_TRUE(t.contains("#Laser Wavelength (nm): 785\n#Central Wavelength (nm): 820.5\n"));
    EXPECT_TRUE(t.endsWith("Wavelength\tFrame 1\t\n500.123\t7\n500.456\t9\n")) << t.toStdString();

    // Images: a version 3 file is drawn over its footer's wavelengths, which are too few
    // for frames two rows high (no image then); a version 2 file has one per value.
    ASSERT_TRUE(QDir().mkpath(dir.file("img")));
    printed([&] { singleSpectra_plot(dir.file("v3.spe"), dir.file("img")); });
    EXPECT_FALSE(QImage(dir.file("img/Frame_1.png")).isNull());
    // The footer still lists two wavelengths while a frame now has 2 x 2 = 4 values, so the chart
    // has no x value for half of them.
    v3.height = 2;
    v3.data = u16({7, 9, 8, 6});
    test::writeBytes(dir.file("v3tall.spe"), v3.build());
    EXPECT_THROW(printed([&] { singleSpectra_plot(dir.file("v3tall.spe"), dir.file("img")); }), ValueError);
    // Removes the image of the version 3 file, since a leftover Frame_1.png would satisfy the
    // listing below even if tall.spe produced none.
    QFile::remove(dir.file("img/Frame_1.png"));
    printed([&] { singleSpectra_plot(dir.file("tall.spe"), dir.file("img")); });
    EXPECT_EQ(QDir(dir.file("img")).entryList(QDir::Files), (QStringList{"Frame_1.png", "Frame_2.png"}));
}

TEST(SpeTextTable, AFailedConversionLeavesTheEarlierTableAsItWas)
{
    test::TempDir dir;
    // The header counts three frames, the file holds one.
    test::writeBytes(dir.file("short.spe"), spe2(3, 3, {1, 2, 3}));
    // The earlier table is put in place first: the failure is found only once the data run out, so
    // the converter must not have touched the target by then.
    test::writeBytes(dir.file("short.txt"), "kept");
    EXPECT_THROW(printed([&] { convert_txt(dir.file("short.spe"), dir.path(), "short"); }), ValueError);
    EXPECT_EQ(test::readBytes(dir.file("short.txt")), "kept");
    // Frames of no values: as many rows as asked, up to what the file's size can
    // stand for.
    test::writeBytes(dir.file("empty.spe"), spe2(0, 2, {}));
    // With a width of zero the heading keeps its tab but has no wavelengths, and each frame row is
    // its label alone, with no separator after it.
    printed([&] { convert_txt(dir.file("empty.spe"), dir.path(), "empty", "tab", false, false); });
    EXPECT_EQ(text(dir.file("empty.txt")), "Wavelength\t\nFrame 1\nFrame 2\n");
    // Frames without values need no data, so comparing the data size with the header would accept
    // any count. The count itself has to be refused, or this tiny file would ask for a billion
    // rows.
    test::writeBytes(dir.file("huge.spe"), spe2(0, 1000000000, {}));
    EXPECT_THROW(printed([&] { convert_txt(dir.file("huge.spe"), dir.path(), "huge"); }), ValueError);
    // The image stage needs the same limit, as it would otherwise loop over the same count.
    EXPECT_THROW(printed([&] { singleSpectra_plot(dir.file("huge.spe"), dir.path()); }), ValueError);
    EXPECT_FALSE(QFile::exists(dir.file("huge.txt")));
    // A file that is no SPE file at all: no table appears.
    test::writeBytes(dir.file("tiny.spe"), "not an SPE file");
    // EXPECT_THROW also accepts types derived from Error, so this fixes the family of the
    // exception and not the exact one.
    EXPECT_THROW(printed([&] { convert_txt(dir.file("tiny.spe"), dir.path(), "tiny"); }), Error);
    EXPECT_FALSE(QFile::exists(dir.file("tiny.txt")));
}

TEST(SpeDriver, ConvertsIntoAFolderOfItsOwnAndReportsEachStep)
{
    test::TempDir dir;
    const QString spe = dir.file("run1.spe");
    test::writeBytes(spe, spe2(3, 2, {1, 2, 3, 4, 5, 6}));
    SpeConversion c;
    // printed returns the lines, so the conversion's own result leaves the lambda through the
    // captured c.
    const QStringList lines = printed([&] { c = spectra_from_spe(spe); });
    const QString folder = dir.file("run1");
    // The whole output is compared, so wording, order and blank lines are all fixed. The sequence
    // also shows the order of the stages: folder, header summary, images, text table, "done".
    const QStringList expected = {"Filename: " + spe, folder, "Data folder created", "",
                                  "------------- Important Informations -------------", "SPE-Version: 2.5", "Frames: 2",
                                  "Width: 3", "Height: 1", "Laser Wavelength (nm): 632.8", "Date: 2019-03-05",
                                  "Local Time: 14:30:05", "Exposuretime (s): 1.5", "Central Wavelength (nm): 550.0",
                                  "Grating: 1200.0", "BG: 1", "------------- End -------------", "",
                                  "Processing frame number  1", "Processing frame number  2", "Converting...", "done"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(c.folder, folder);
    EXPECT_EQ(c.baseName, "run1");
    EXPECT_EQ(c.textFile, folder + "/run1.txt");
    // The list is in the order of writing, images first and the table last.
    EXPECT_EQ(c.written, (QStringList{folder + "/Frame_1.png", folder + "/Frame_2.png", folder + "/run1.txt"}));
    // Inverted by default: one row per wavelength.
    EXPECT_TRUE(text(c.textFile).endsWith("Wavelength\tFrame 1\tFrame 2\t\n500.0\t1\t4\n550.0\t2\t5\n600.0\t3\t6\n"));

    // Each frame a 6.4 x 4.8 inch chart at 300 dpi with its line in the first cycle colour.
    const QImage image(folder + "/Frame_1.png");
    // A missing or unreadable PNG gives a null image; stopping here keeps the pixel loop from
    // reporting a misleading count.
    ASSERT_FALSE(image.isNull());
    // 6.4 x 300 = 1920 and 4.8 x 300 = 1440.
    EXPECT_EQ(image.size(), QSize(1920, 1440));
    // Counts pixels near the colour 1f77b4, looking at every second one in both directions, a
    // quarter of the image. The tolerance of 30 per channel admits slightly blended edge pixels.
    int blue = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            blue += qAbs(qRed(image.pixel(x, y)) - 0x1f) < 30 && qAbs(qGreen(image.pixel(x, y)) - 0x77) < 30 &&
                    qAbs(qBlue(image.pixel(x, y)) - 0xb4) < 30;
    // A low bound on purpose: it asks for a drawn line without depending on its exact width or
    // smoothing.
    EXPECT_GT(blue, 200);

    // Again: the folder is reused and its files replaced.
    const QStringList again = printed([&] { spectra_from_spe(spe, flags(false)); });
    // The third line, where the first run said "Data folder created".
    EXPECT_EQ(again.value(2), "Data-Folder already exist");
    EXPECT_EQ(again.last(), "done");
}

TEST(SpeDriver, NamesComeFromTheFilesOwnEnding)
{
    test::TempDir dir;
    // The folder's name has a dot too, so cutting the path at its first dot would give "data". The
    // upper-case ending must be recognised and removed as well.
    ASSERT_TRUE(QDir().mkpath(dir.file("data.spectra")));
    const QString spe = dir.file("data.spectra/run2.SPE");
    test::writeBytes(spe, spe2(3, 1, {1, 2, 3}));
    SpeConversion c;
    printed([&] { c = spectra_from_spe(spe, flags(false)); });
    EXPECT_EQ(c.baseName, "run2");
    EXPECT_EQ(c.textFile, dir.file("data.spectra/run2/run2.txt"));
    // With referenzspektren set, the table goes into a txt-Files folder beside the SPE file
    // instead of a folder named after it, so the tables of several files end up together.
    printed([&] { c = spectra_from_spe(spe, flags(false, false, true)); });
    EXPECT_EQ(c.textFile, dir.file("data.spectra/txt-Files/run2.txt"));
    EXPECT_TRUE(QFile::exists(c.textFile));
}

TEST(SpeDriver, RefusesWhatItCannotNameOrCreate)
{
    test::TempDir dir;
    // The content is a valid SPE file, so the name's ending is the only ground for refusal.
    test::writeBytes(dir.file("run.dat"), spe2(3, 1, {1, 2, 3}));
    EXPECT_THROW(printed([&] { spectra_from_spe(dir.file("run.dat")); }), ValueError);
    // The refusal has to come before anything is created: neither a folder nor a table may be left
    // beside the input.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"run.dat"});

    // A file where the folder should go: an error, not "already exist".
    test::writeBytes(dir.file("run.spe"), spe2(3, 1, {1, 2, 3}));
    // Occupies the very path the driver derives for its folder, run.spe without the ending.
    test::writeBytes(dir.file("run"), "a user's file");
    EXPECT_THROW(printed([&] { spectra_from_spe(dir.file("run.spe")); }), IOError);
    EXPECT_EQ(test::readBytes(dir.file("run")), "a user's file");
}

TEST(SpeDriver, AConversionThatFailsPartWaySaysWhatItWrote)
{
    test::TempDir dir;
    // Three frames announced, one and a half present: the first image is written.
    test::writeBytes(dir.file("cut.spe"), spe2(3, 3, {1, 2, 3, 4, 5}));
    QStringList lines;
    // The capture is done by hand because printed discards the text when its function throws, and
    // here that text is what is being tested. The inner catch saves the lines and rethrows for
    // EXPECT_THROW.
    EXPECT_THROW(
        {
            testing::internal::CaptureStdout();
            try {
                spectra_from_spe(dir.file("cut.spe"));
            } catch (...) {
                lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split('\n');
                throw;
            }
        },
        ValueError);
    // Frame 1 is complete, while frame 2 has two of its three values. So one image exists when the
    // reading fails, and the message has to name exactly that one.
    EXPECT_TRUE(lines.contains("Written before the failure: " + dir.file("cut/Frame_1.png"))) << lines.join('|').toStdString();
    EXPECT_FALSE(lines.contains("done"));
    EXPECT_TRUE(QFile::exists(dir.file("cut/Frame_1.png")));
    EXPECT_FALSE(QFile::exists(dir.file("cut/Frame_2.png")));
}

// 16 frames of 4 values: frame f holds 100 f + k, frame 15 the largest uint16 value.
QByteArray mapFile(int frames)
{
    // Example: frame 2 holds 200, 201, 202, 203. The special case applies from 16 frames on; the
    // file of 10 frames has only regular values.
    std::vector<std::uint16_t> data;
    for (int f = 0; f < frames; ++f)
        for (int k = 0; k < 4; ++k)
            data.push_back(f == 15 ? 65535 : std::uint16_t(100 * f + k));
    return spe2(4, frames, data);
}

TEST(SpeMap, SquareMapSumsAndImage)
{
    test::TempDir dir;
    test::writeBytes(dir.file("map.spe"), mapFile(16));
    SpectralMap map;
    QImage shown;
    QStringList written;
    const QStringList lines =
        printed([&] { map = spectralMap_integral(dir.file("map.spe"), dir.path(), [&](const QImage &i) { shown = i; }, &written); });
    EXPECT_EQ(lines.last(), "Processing frame number  16");
    // 16 frames make a 4 x 4 map, one cell per frame.
    EXPECT_EQ(map.side, 4);
    // reference.py: integer sums do not wrap.
    const std::vector<double> sums = {6, 406, 806, 1206, 1606, 2006, 2406, 2806, 3206, 3606, 4006, 4406, 4806, 5206, 5606, 262140};
    // Frame f sums to 400 f + 6, for example 406 for f = 1. The last is 4 x 65535 = 262140, which
    // 16-bit arithmetic would turn into 65532.
    EXPECT_EQ(map.sums, sums);
    EXPECT_EQ(map.file, dir.file("SpectralMap.png"));
    EXPECT_EQ(written, QStringList{map.file});
    EXPECT_FALSE(shown.isNull());

    // 640 x 480 at the default resolution; the smallest sum (frame 1, top left) in the
    // darkest colour of the map, the largest (frame 16, bottom right) in its brightest.
    const QImage image(map.file);
    ASSERT_EQ(image.size(), QSize(640, 480));
    // A negative x means "not found yet". The scan runs row by row from the top: dark keeps its
    // first match and bright is overwritten until its last, so the two points lie as far apart as
    // the colours allow.
    QPoint dark(-1, -1), bright(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (dark.x() < 0 && qAbs(qRed(p) - 68) < 4 && qAbs(qGreen(p) - 1) < 4 && qAbs(qBlue(p) - 84) < 4)
                dark = {x, y};
            if (qAbs(qRed(p) - 253) < 4 && qAbs(qGreen(p) - 231) < 4 && qAbs(qBlue(p) - 37) < 4)
                bright = {x, y};
        }
    // Both colours must have been found, or the comparison below would work with the -1 markers.
    ASSERT_GE(dark.x(), 0);
    ASSERT_GE(bright.x(), 0);
    // Fixes the orientation: a map drawn upside down or mirrored would put the darkest cell below
    // or to the right of the brightest.
    EXPECT_LT(dark.x(), bright.x());
    EXPECT_LT(dark.y(), bright.y());
}

TEST(SpeMap, ACountThatIsNoSquareIsReportedAndTheConversionGoesOn)
{
    test::TempDir dir;
    test::writeBytes(dir.file("ten.spe"), mapFile(10));
    SpeConversion c;
    // The map is on and the frame images are off, so the frame lines in the output come from the
    // map stage.
    const QStringList lines = printed([&] { c = spectra_from_spe(dir.file("ten.spe"), flags(false, true)); });
    EXPECT_TRUE(lines.contains("Processing frame number  10"));
    // The map stage's own message, and nothing more, after the last frame's line.
    const qsizetype last = lines.indexOf("Processing frame number  10");
    // indexOf gives -1 when the line is missing; these two checks keep lines[last + 1] within the
    // list.
    ASSERT_GE(last, 0);
    ASSERT_LT(last + 1, lines.size());
    EXPECT_EQ(lines[last + 1], "10 frames do not form a square map");
    EXPECT_EQ(lines.last(), "done");
    EXPECT_FALSE(QFile::exists(dir.file("ten/SpectralMap.png")));
    // The table is still written after the refused map, and the list names no file that was not
    // made.
    EXPECT_EQ(c.written, QStringList{dir.file("ten/ten.txt")});
}

TEST(SpeReadback, RelativeWavenumbers)
{
    // reference.py
    const std::pair<double, double> cases[] = {
        {550.0, 615.1742993848236}, {532.0, 0.0}, {500.0, -1203.007518796993}, {600.5, 2144.2031389881836}};
    // The value is 1e7 / laser - 1e7 / x in cm^-1 with both in nm: for 550 that is 18796.99 -
    // 18181.82 = 615.17. Wavelengths shorter than the laser's come out negative, the laser's own
    // as 0.
    for (const auto &[x, y] : cases)
        EXPECT_DOUBLE_EQ(rel_wavenumber(x, 532.0), y) << x;
    // The two overloads treat a wavelength of zero differently: the single value throws, while the
    // vector form keeps going and puts an infinity in that place.
    EXPECT_THROW(rel_wavenumber(0.0, 532.0), ValueError);
    const std::vector<double> v = rel_wavenumber(std::vector<double>{500.0, 0.0}, 532.0);
    EXPECT_DOUBLE_EQ(v[0], -1203.007518796993);
    EXPECT_TRUE(std::isinf(v[1]));
}

TEST(SpeReadback, InformationLines)
{
    test::TempDir dir;
    test::writeBytes(dir.file("t.txt"), "#SPE version: 3.0\r\n#Frame width: 512\n#Date collected: 2021-05-06\n"
                                        "#Time collected (hhmmss): 07:08:09\n#Laser Wavelength (nm): 532\nWavelength\tFrame 1\t\n");
    const Record r = read_infos(dir.file("t.txt"));
    // Keys come without the "#", in the order of the file; the wavelength row is no information
    // line and adds none.
    EXPECT_EQ(r.keys(), (QStringList{"SPE version", "Frame width", "Date collected", "Time collected (hhmmss)",
                                     "Laser Wavelength (nm)"}));
    // This line ends in \r\n in the table, so the carriage return must not keep the value from
    // being read as a number.
    EXPECT_TRUE(r.at("SPE version").isDouble());
    EXPECT_EQ(r.at("Frame width").toDouble(), 512.0);
    // Text that is no number is kept as it stands after the colon, with its leading space.
    EXPECT_EQ(r.at("Date collected").toString(), " 2021-05-06");
    // The value holds colons itself, and only the part up to the next one counts: "07:08:09" is
    // read as 7.
    EXPECT_EQ(r.at("Time collected (hhmmss)").toDouble(), 7.0);
    EXPECT_EQ(r.at("Laser Wavelength (nm)").toDouble(), 532.0);

    // Only the first 20 lines count.
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += "1 2\n";
    test::writeBytes(dir.file("late.txt"), many + "#Laser Wavelength (nm): 532\n");
    EXPECT_TRUE(read_infos(dir.file("late.txt")).empty());
    test::writeBytes(dir.file("bad.txt"), "#no colon here\n");
    EXPECT_THROW(read_infos(dir.file("bad.txt")), ValueError);
}

// A converted map table: `spectra` spectra over 4 wavelengths, spectrum s at row k
// holding 10 s + k.
QByteArray mapTable(int spectra, bool laser = true)
{
    // Without the laser line there is no reference for relative wavenumbers, which one of the
    // failing cases needs.
    QByteArray t = laser ? "#SPE version: 3.0\n#Laser Wavelength (nm): 532\n" : "#SPE version: 3.0\n";
    t += "Wavelength";
    for (int s = 0; s < spectra; ++s)
        t += "\tFrame " + QByteArray::number(s + 1);
    t += "\t\n";
    // One row per wavelength, 550 to 553 nm, as in an inverted table. Example: spectrum 2 has 23
    // in the row of 553 nm.
    for (int k = 0; k < 4; ++k) {
        t += QByteArray::number(550 + k);
        for (int s = 0; s < spectra; ++s)
            t += '\t' + QByteArray::number(10 * s + k);
        t += '\n';
    }
    return t;
}

TEST(SpeReadback, MapTablesBecomeArraysThatNumPyReads)
{
    test::TempDir dir;
    // As the driver writes it: <dir>/run/run.txt for <dir>/run.spe.
    ASSERT_TRUE(QDir().mkpath(dir.file("run")));
    const QString table = dir.file("run/run.txt");
    test::writeBytes(table, mapTable(9));

    // With true as second argument the arrays are returned and nothing is saved; without it the
    // files are written and the result is empty.
    const std::optional<SpectralArrays> a = convert_txtnpy(table, true);
    ASSERT_TRUE(a);
    // Nine spectra make a 3 x 3 map with 4 values in each cell.
    EXPECT_EQ(a->shape, (std::vector<size_t>{3, 3, 4}));
    // Spectrum 7 (frame 8) is element [2][1].
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(a->data[(2 * 3 + 1) * 4 + k], 70.0 + double(k));
    // 550 nm seen from the 532 nm laser, so the axis holds relative wavenumbers and not the
    // table's wavelengths.
    EXPECT_DOUBLE_EQ(a->wellenlaenge[0], 615.1742993848236);
    EXPECT_FALSE(QFile::exists(dir.file("data.npy")));

    const QStringList lines = printed([&] { EXPECT_FALSE(convert_txtnpy(table)); });
    // The arrays go one level above the table's folder, next to where run.spe would be. The empty
    // entry is a blank line printed at the end.
    EXPECT_EQ(lines, (QStringList{"Gespeichert als (3, 3, 4) Array", "Im Ordner " + dir.path(), ""}));
    // NumPy is an independent reader: it checks type, shape and element order of the saved files.
    // d[0, 2, 3] is spectrum 2 at row 3, hence 23.
    const QString out = test::runPython(
        "import sys, numpy as np\n"
        "d = np.load(sys.argv[1] + '/data.npy'); w = np.load(sys.argv[1] + '/wellenlaenge.npy')\n"
        "print(d.dtype, d.shape, w.shape, d[2, 1].tolist(), d[0, 2, 3], repr(float(w[0])))\n",
        {dir.path()});
    EXPECT_EQ(out.trimmed(), "float64 (3, 3, 4) (4,) [70.0, 71.0, 72.0, 73.0] 23.0 615.1742993848236");
}

TEST(SpeReadback, TablesThatMakeNoMapSaveNothing)
{
    test::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("run/txt")));
    struct Case {
        const char *name;
        QByteArray table;
    } cases[] = {{"12 spectra", mapTable(12)}, {"no laser line", mapTable(4, false)}, {"a field that is no number", mapTable(4) + "557\tx\t1\t2\t3\n"}};
    // Each table spoils one thing: 12 is no square number, the second lacks the laser line, and
    // the third adds a row with "x" to an otherwise usable 2 x 2 map.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(dir.file("run/txt/t.txt"), c.table);
        EXPECT_THROW(convert_txtnpy(dir.file("run/txt/t.txt")), Error);
        EXPECT_FALSE(QFile::exists(dir.file("data.npy")));
    }
}

// One-frame reference files over the same three wavelengths.
void writeReferences(const test::TempDir &dir)
{
    // A failing ASSERT leaves only this helper, not the test that called it. The files are written
    // out of alphabetical order, so sorted columns cannot be an accident of creation order.
    ASSERT_TRUE(QDir().mkpath(dir.file("refs")));
    test::writeBytes(dir.file("refs/b.spe"), spe2(3, 1, {4, 5, 6}));
    test::writeBytes(dir.file("refs/a.spe"), spe2(3, 1, {1, 2, 3}));
    test::writeBytes(dir.file("refs/c.spe"), spe2(3, 1, {7, 8, 65535}));
}

TEST(ReferenceSpectra, OneColumnPerFileOverRelativeWavenumbers)
{
    test::TempDir dir;
    writeReferences(dir);
    test::writeBytes(dir.file("refs/notes.txt"), "not a spectrum");
    // A table left by an earlier run of a file since removed is not collected.
    ASSERT_TRUE(QDir().mkpath(dir.file("refs/txt-Files")));
    test::writeBytes(dir.file("refs/txt-Files/old.txt"), mapTable(1));

    QString csv;
    const QStringList lines = printed([&] { csv = multiple_spectra(dir.file("refs")); });
    // notes.txt has another ending and old.txt lies in the output folder; neither is counted.
    EXPECT_EQ(lines.first(), "In the folder are 3 Files.");
    EXPECT_EQ(lines.last(), "Done");
    // Without a trailing slash the table lands beside the refs folder, not in it.
    EXPECT_EQ(csv, dir.file("Referenzspektren_alle.csv"));
    // reference.py: 500, 550 and 600 nm from 632.8 nm.
    EXPECT_EQ(text(csv), "rel. Wavenumber (cm^-1),a,b,c\n"
                         "-4197.218710493045,1.0,4.0,7.0\n"
                         "-2379.0368923112287,2.0,5.0,8.0\n"
                         "-863.8853771597123,3.0,6.0,65535.0\n");
    // Reading with the first column as index shows that the heading has one name per column, the
    // index included.
    const QString out = test::runPython("import sys, pandas as pd\n"
                                        "d = pd.read_csv(sys.argv[1], index_col=0)\n"
                                        "print(d.index.name, list(d.columns), d.shape)\n",
                                        {csv});
    EXPECT_EQ(out.trimmed(), "rel. Wavenumber (cm^-1) ['a', 'b', 'c'] (3, 3)");

    // A folder named with a trailing "/": the table goes into that folder itself.
    const QString inside = printed([&] { csv = multiple_spectra(dir.file("refs") + u'/'); }).isEmpty() ? QString() : csv;
    EXPECT_EQ(inside, dir.file("refs/Referenzspektren_alle.csv"));
    EXPECT_TRUE(QFile::exists(dir.file("refs/Referenzspektren_alle.csv")));
}

TEST(ReferenceSpectra, RefusesFoldersThatHoldNoCommonSpectra)
{
    struct Case {
        const char *name;
        QByteArray extra;   // refs/d.spe
    } cases[] = {{"two frames", spe2(3, 2, {1, 2, 3, 4, 5, 6})}, {"other wavelengths", [] {
                      Spe s;
                      s.frames = 1;
                      s.xstart = 501;
                      s.data = u16({1, 2, 3});
                      return s.build();
                  }()}};
    // Each round gets a fresh folder with three files that agree, so d.spe alone causes the
    // refusal.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        writeReferences(dir);
        test::writeBytes(dir.file("refs/d.spe"), c.extra);
        // A table from an earlier run has to survive the refusal, so the check of all files must
        // come before the CSV is replaced.
        test::writeBytes(dir.file("Referenzspektren_alle.csv"), "kept");
        EXPECT_THROW(printed([&] { multiple_spectra(dir.file("refs")); }), ValueError);
        EXPECT_EQ(test::readBytes(dir.file("Referenzspektren_alle.csv")), "kept");
    }
    // An existing folder without spectra and a folder that does not exist are told apart:
    // ValueError for the first, IOError for the second.
    test::TempDir empty;
    EXPECT_THROW(printed([&] { multiple_spectra(empty.path()); }), ValueError);
    EXPECT_THROW(printed([&] { multiple_spectra(empty.file("missing")); }), IOError);
}

} // namespace
} // namespace velmora
